// The plug-in's one entry. A host loads the library by name (dlopen, Python's ctypes) and calls
// lorvish(columns, rows); what the call does depends on the Qt application the host already runs:
//   - a QApplication: the table opens and the call returns (from another thread the opening is
//     queued to the application's thread, the only one that may create widgets);
//   - a Qt application without widgets: one line on standard output, nothing opens;
//   - none, and no display to open a window on: one line on standard output (creating a
//     QApplication there would abort the host);
//   - none: the call makes its own application, opens the table and runs the event loop until the
//     last window is closed.

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "Table.h"

extern "C" __attribute__((visibility("default"))) void lorvish(int columns, int rows);

namespace {

// The window owns itself: closing it deletes it.
void OpenTable(int columns, int rows) { new Table(nullptr, 400, 200, columns, rows); }

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

void Say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void lorvish(int columns, int rows) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(app)) {
      Say("lorvish: the running Qt application has no widgets; the table cannot open");
      return;
    }
    if (QThread::currentThread() == app->thread()) {
      OpenTable(columns, rows);
    } else {
      QMetaObject::invokeMethod(app, [columns, rows] { OpenTable(columns, rows); }, Qt::QueuedConnection);
    }
    return;
  }
  if (!HasDisplay()) {
    Say("lorvish: no display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM); the table cannot open");
    return;
  }
  // The application keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "lorvish";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  OpenTable(columns, rows);
  app.exec();  // ends when the last window is closed, after deleting the closed tables
}

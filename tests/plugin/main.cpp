// The plug-in's tests run inside a QApplication on the offscreen platform: there the entry opens the
// table and returns, and the tests look at the widgets it built.
//
// Started as `test_plugin --host MODE`, the program is instead a bare host of the library, for the
// paths that need a process of their own:
//   plain  no Qt application: the call must make one, run it while the table is open and return once
//          the table is closed. A thread of the host waits for that application and then, through
//          Qt's thread-safe queued invocation, reports the open windows and closes them all, as the
//          window manager's close would. Two calls in a row.
//   core   a QCoreApplication runs: the call cannot open a window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "PluginSupport.h"

namespace {

// One call of the entry from a host without a Qt application, closed from the host's own thread.
void CallAndClose(plugintest::EntryFn lorvish) {
  std::atomic<bool> returned{false};
  std::thread closer([&returned] {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!QCoreApplication::instance()) {
      if (returned || std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) std::printf("open %dx%d\n", w->width(), w->height());
          }
          std::fflush(stdout);
          QApplication::closeAllWindows();
        },
        Qt::QueuedConnection);
  });
  lorvish(3, 4);
  returned = true;
  closer.join();
  std::printf("returned, %s\n", QCoreApplication::instance() ? "application left" : "no application");
  std::fflush(stdout);
}

int RunAsHost(const char* mode, int argc, char** argv) {
  const plugintest::EntryFn lorvish = plugintest::Lorvish();
  if (!lorvish) return 2;
  if (std::strcmp(mode, "plain") == 0) {
    CallAndClose(lorvish);
    CallAndClose(lorvish);
    return 0;
  }
  if (std::strcmp(mode, "core") == 0) {
    QCoreApplication app(argc, argv);
    lorvish(3, 4);
    std::printf("returned\n");
    return 0;
  }
  std::fprintf(stderr, "unknown host mode %s\n", mode);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--host") == 0) return RunAsHost(argv[2], argc, argv);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

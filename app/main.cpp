// Velquin2: the program's entry. Qt removes its own options from the command line; every other
// argument is the program's. The one window is never deleted: it ends the program itself.

#include <QApplication>
#include <QLocale>
#include <clocale>

#include "window/VQGUI.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Numbers are read and written with a decimal point whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  new VQGUI(nullptr, 1000, 1000, QCoreApplication::arguments());
  app.exec();
  return 0;
}

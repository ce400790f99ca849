#pragma once
// Starting the window in a working folder of its own, with the console captured.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "settings/Console.h"
#include "support/ConsoleCapture.h"
#include "window/IdCombo.h"
#include "window/VQGUI.h"

namespace windowtest {

// A fresh working folder with sensors/data/, entered for the life of the object.
class WorkFolder {
 public:
  WorkFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("velquin-window-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ / "sensors" / "data");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(path_ / relative) << text;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

using Console = vqtest::ConsoleCapture;

inline std::unique_ptr<VQGUI> StartWindow(const QStringList& arguments = {"velquin"}) {
  return std::make_unique<VQGUI>(nullptr, 1000, 1000, arguments);
}

// A user's pick of the entry with this id.
inline void Pick(IdCombo* combo, int id) {
  const int index = combo->findData(id);
  ASSERT_GE(index, 0) << "no entry " << id;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Typing into a line edit and, with finish, pressing Return.
inline void Type(QLineEdit* edit, const QString& text, bool finish) {
  edit->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(edit, &del);
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
  if (finish) {
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &ret);
  }
}

}  // namespace windowtest

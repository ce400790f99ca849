#pragma once
// Windows in a working folder that holds sensors/data/, sensors/graph/ and sensors/plots/, with the
// console captured, and the steps a user takes to solve, save and load a sensor.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/PermissionsHold.h"
#include "window/PotentialFixture.h"
#include "window/NumberEntry.h"

namespace filestest {

namespace fs = std::filesystem;
using windowtest::Console;
using windowtest::FindLine;
using windowtest::StartWindow;
using vqtest::PermissionsHold;

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// "Potentials" pressed; true when the run ended with "Done".
inline bool Solve(VQGUI& gui) {
  gui.potentialsButton->click();
  return gui.statusLabel->text() == "Done";
}

// The name typed and "Save" (or "Load") pressed.
inline void SaveAs(VQGUI& gui, const std::string& name) {
  gui.dataNameEntry->setText(QString::fromStdString(name));
  gui.saveButton->click();
}
inline void LoadFrom(VQGUI& gui, const std::string& name) {
  gui.dataNameEntry->setText(QString::fromStdString(name));
  gui.loadButton->click();
}

// Files left behind by an interrupted write in a folder.
inline int TemporaryFiles(const fs::path& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(".vq-", 0) == 0) ++n;
  return n;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("sensors/graph");
    fs::create_directories("sensors/plots");
    gui = StartWindow();
    console.Clear();
  }
  windowtest::WorkFolder folder;
  Console console;
  std::unique_ptr<VQGUI> gui;
};

}  // namespace filestest

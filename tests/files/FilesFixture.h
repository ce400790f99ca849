#pragma once
// Windows in a working folder that holds sensors/data/, sensors/graph/ and sensors/plots/, with the
// console captured, and the steps a user takes to solve, save and load a sensor.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "window/PotentialFixture.h"
#include "window/NumberEntry.h"

namespace filestest {

namespace fs = std::filesystem;
using windowtest::Console;
using windowtest::FindLine;
using windowtest::StartWindow;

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

// While it lives, file permissions hold for the calling thread even when the tests run as root (which
// may otherwise write into any folder): the thread gives up its right to override them.
class PermissionsHold {
 public:
  PermissionsHold() {
    if (::geteuid() != 0) {
      holds_ = true;
      return;
    }
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    holds_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    dropped_ = holds_;
  }
  ~PermissionsHold() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsHold(const PermissionsHold&) = delete;
  PermissionsHold& operator=(const PermissionsHold&) = delete;
  bool Holds() const { return holds_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool holds_ = false;
  bool dropped_ = false;
};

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

#pragma once
// Current runs driven through the window's buttons: a window on the start-up defaults with its
// potentials solved, the energy-loss data file in its working folder, and a wait for the worker.

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <string>
#include <thread>
#include <vector>

#include "PotentialFixture.h"

namespace windowtest {

inline void CopyEnergyLossFile() {
  std::filesystem::copy_file(std::string(VQ_SOURCE_DIR) + "/data/Geant_Tesk.h5", "Geant_Tesk.h5",
                             std::filesystem::copy_options::overwrite_existing);
}

// Serves the event loop until the run's worker has been joined, then lets the posted copies arrive.
// False when it took longer than the limit.
inline bool WaitForRun(VQGUI& gui, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (gui.GetRunActive() || gui.currentsThread.joinable()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
  return true;
}

// The number after `prefix` on the first line at or after `from` that starts with it.
inline double ValueAfter(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  const int at = FindLine(lines, prefix, from);
  if (at < 0) return std::nan("");
  return std::strtod(lines[static_cast<std::size_t>(at)].c_str() + prefix.size(), nullptr);
}

// The buttons a current run locks.
inline std::vector<QPushButton*> RunButtons(const VQGUI& gui) {
  std::vector<QPushButton*> b = CutRowButtons(gui);
  for (QPushButton* p : {gui.setButton, gui.potentialsButton, gui.currentsButton, gui.loadButton}) b.push_back(p);
  return b;
}

class CurrentWindow : public PotentialWindow {
 protected:
  void SetUp() override {
    PotentialWindow::SetUp();
    CopyEnergyLossFile();
    gui->injectedSeed = 20240611;
    Press(gui->setButton);
    Press(gui->potentialsButton);
    ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
  }
  // "Currents" as the user presses it, waited for; the console holds the run's lines only, printed
  // at the stream's default precision.
  void RunCurrents() {
    vq::Line() << std::setprecision(6) << "";
    console.Clear();
    Press(gui->currentsButton);
    ASSERT_TRUE(WaitForRun(*gui)) << "the run did not end";
  }
  void Batch(double start, double count) {
    gui->batchCheck->setChecked(true);
    gui->batchStartEntry->SetNumber(start);
    gui->batchCountEntry->SetNumber(count);
  }
  // The numbers n of the lines "Processing event n", in order.
  std::vector<int> Events() const {
    std::vector<int> n;
    for (const std::string& line : console.Lines())
      if (line.rfind("Processing event ", 0) == 0) n.push_back(std::stoi(line.substr(17)));
    return n;
  }
  std::uint32_t Background() const { return gui->statusLabel->property("vqBackground").toUInt(); }
};

}  // namespace windowtest

#pragma once
// Potential runs driven through the window's buttons, with every status text recorded on its way
// to the window (the run keeps the GUI thread busy, so the label itself only shows the last one).

#include <malloc.h>

#include <QPushButton>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "settings/Display.h"
#include "window/NumberEntry.h"
#include "window/WindowDisplay.h"

namespace windowtest {

using Status = std::pair<std::string, std::uint32_t>;

// Records what a calculation shows and passes it on to the window.
class StatusRecorder final : public vq::Display {
 public:
  explicit StatusRecorder(std::shared_ptr<vq::Display> next) : next_(std::move(next)) {}
  void ShowStatus(const std::string& text, std::uint32_t rgb) override {
    statuses.emplace_back(text, rgb);
    if (onStatus) onStatus(text);
    next_->ShowStatus(text, rgb);
  }
  void ShowCharges(const std::string (&values)[9]) override { next_->ShowCharges(values); }
  void ShowAngles(const std::string& e, const std::string& h) override { next_->ShowAngles(e, h); }
  void ShowLifetimes(const std::string& e, const std::string& h) override { next_->ShowLifetimes(e, h); }
  void CanvasChanged(const std::string& name) override { next_->CanvasChanged(name); }

  std::vector<Status> statuses;
  std::function<void(const std::string&)> onStatus;

 private:
  std::shared_ptr<vq::Display> next_;
};

// The ten buttons of the two cut rows.
inline std::vector<QPushButton*> CutRowButtons(const VQGUI& gui) {
  return {gui.driftOnStripsButton,
          gui.driftBetweenStripsButton,
          gui.driftDrawButton,
          gui.driftExButton,
          gui.driftEyButton,
          gui.weightOnStripsButton,
          gui.weightBetweenStripsButton,
          gui.weightDrawButton,
          gui.weightExButton,
          gui.weightEyButton};
}

// A 50 um sensor with a boron gain implant of 5e16 cm^-3 (the deep profile the species selects)
// and the Massey model, otherwise the start-up defaults.
inline void MakeGainSensor(VQGUI& gui) {
  gui.detectHeightEntry->SetNumber(50);
  Pick(gui.gainKindCombo, kMassey);
  Pick(gui.gainDopingCombo, kBoron);
  gui.dopLevEntry->SetNumber(5);
}

// Index of the first line at or after `from` that starts with `prefix`, or -1.
inline int FindLine(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return -1;
}

// The process's resident memory (kB) after the allocator has returned what it can.
inline long ResidentKilobytes() {
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A window started without a parameter file, its statuses recorded, the console cleared.
class PotentialWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gui = StartWindow();
    recorder = std::make_shared<StatusRecorder>(gui->GetWindowDisplay());
    gui->SetDisplay(recorder);
    console.Clear();
  }
  void TearDown() override { gui->Setstopped(false); }
  // A button press as the user makes it.
  void Press(QPushButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    recorder->statuses.clear();
    button->click();
  }
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    for (const Status& s : recorder->statuses) texts.push_back(s.first);
    return texts;
  }
  bool Contains(const std::string& status) const {
    for (const Status& s : recorder->statuses)
      if (s.first == status) return true;
    return false;
  }

  WorkFolder folder;
  Console console;
  std::unique_ptr<VQGUI> gui;
  std::shared_ptr<StatusRecorder> recorder;
};

}  // namespace windowtest

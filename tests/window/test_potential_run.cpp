// "Set" and "Potentials": the set-up of the grid with its refusals, a whole potential run with its
// status texts, printed lines and button states, the y-step rule for sensors with gain, the stop
// flag, the lock-out during a current run, and the field grids that each run replaces.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "PotentialFixture.h"
#include "solver/PotentialDriver.h"

namespace {

using windowtest::CutRowButtons;
using windowtest::FindLine;
using windowtest::ResidentKilobytes;
using windowtest::Status;
constexpr std::uint32_t kRed = statuscolor::kRed;
constexpr std::uint32_t kGreen = statuscolor::kGreen;

class PotentialRun : public windowtest::PotentialWindow {
 protected:
  // The statuses of a run that ends with `last`, for a grid of the given level count.
  static std::vector<Status> RunStatuses(int levels, const Status& last) {
    std::vector<Status> s = {{"Calculating  Fields ...", kRed}, {"Calculating Potentials ...", kRed}};
    for (int k = 2; k <= levels + 1; ++k)
      s.push_back(
          {"Calculating Potentials: grid number: " + std::to_string(k) + "/" + std::to_string(levels + 1), kRed});
    s.push_back({"Calculating E Field ...", kRed});
    s.push_back({"Done with potential", kRed});
    s.push_back({"Drawing...", kRed});
    s.push_back(last);
    return s;
  }
  void ExpectRunButtons(bool plotButtons, bool currents, bool potentials) {
    for (QPushButton* b : CutRowButtons(*gui)) EXPECT_EQ(b->isEnabled(), plotButtons) << b->text().toStdString();
    EXPECT_EQ(gui->currentsButton->isEnabled(), currents);
    EXPECT_EQ(gui->potentialsButton->isEnabled(), potentials);
    EXPECT_TRUE(gui->setButton->isEnabled());
    EXPECT_TRUE(gui->stopButton->isEnabled());
  }
};

TEST_F(PotentialRun, SetThenPotentialsOnTheDefaultsAndOnAGainSensor) {
  const struct {
    const char* name;
    bool gain;
    const char* verdict;
  } cases[] = {{"defaults", false, "Detector without internal gain."},
               {"gain sensor", true, "Detector with internal gain. Gain region extends from y = "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) SetUp();
    if (c.gain) windowtest::MakeGainSensor(*gui);

    Press(gui->setButton);
    EXPECT_TRUE(recorder->statuses.empty());
    EXPECT_EQ(gui->driftCutEntry->GetNumber(), 452);  // half of 903 um, rounded half up
    EXPECT_EQ(gui->weightCutEntry->GetNumber(), 452);
    EXPECT_EQ(gui->xPositionEntry->GetNumber(), 452);
    ExpectRunButtons(false, false, true);
    EXPECT_EQ(gui->driftPCanvas->NumberOfPads() + gui->driftPCanvas->NumberOfItems(), 0);
    EXPECT_EQ(gui->weightPCanvas->NumberOfPads() + gui->weightPCanvas->NumberOfItems(), 0);
    EXPECT_FALSE(gui->gainon);

    console.Clear();
    Press(gui->potentialsButton);
    EXPECT_EQ(recorder->statuses, RunStatuses(gui->sensorGrid.Getlevels(), {"Done", kGreen}));
    EXPECT_EQ(gui->statusLabel->text().toStdString(), "Done");
    ExpectRunButtons(true, true, true);
    EXPECT_EQ(gui->GetLastSolve(), SolveStatus::kDone);
    EXPECT_TRUE(gui->gridSolved);

    const std::vector<std::string> lines = console.Lines();
    int at = FindLine(lines, "Plotting the field cutting in x  at 452");
    for (const char* next : {"Total field = ", "Field due to Bias: ", "Electron gain length = ", c.verdict,
                             "===== Finished DrawAllGraph ======"}) {
      const int found = FindLine(lines, next, at + 1);
      EXPECT_GT(found, at) << next << "\n" << console.Text();
      at = found;
    }
    EXPECT_EQ(gui->gainon, c.gain);
    if (c.gain) {
      // The implant lies under the strips, 0.8 um below the strip face of 50 um.
      EXPECT_GT(gui->ygainlow, 48.0f);
      EXPECT_LT(gui->ygainlow, 49.3f);
      EXPECT_GT(gui->ygainhigh, gui->ygainlow);
      EXPECT_LE(gui->ygainhigh, 50.0f);
      // The run started from 0.011 and the set-up stored the bin size it gave.
      EXPECT_GT(gui->stepYEntry->GetNumber(), 0);
      EXPECT_LE(gui->stepYEntry->GetNumber(), 0.02);
    } else {
      EXPECT_EQ(gui->ygainlow, 0.0f);
      EXPECT_EQ(gui->ygainhigh, 0.0f);
      EXPECT_EQ(gui->stepYEntry->GetNumber(), 0.09);
    }
  }
}

TEST_F(PotentialRun, BiasBelowTheGainRegionDepletionIsRefusedAndChangesNothing) {
  windowtest::MakeGainSensor(*gui);
  Press(gui->potentialsButton);
  ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
  const int xmax = gui->sensorGrid.GetXMAX(), ymax = gui->sensorGrid.GetYMAX();
  const auto fields = gui->driftFieldGrid;
  const float low = gui->ygainlow;
  const double vBias = gui->GetVBias();
  gui->biasVoltageEntry->SetNumber(20);  // the region needs 25.7 V

  for (QPushButton* button : {gui->setButton, gui->potentialsButton}) {
    SCOPED_TRACE(button->text().toStdString());
    console.Clear();
    Press(button);
    const std::vector<Status> refused = {{"Not enough Bias, program stops", kRed}};
    EXPECT_EQ(recorder->statuses, refused);
    const std::vector<std::string> lines = console.Lines();
    const int region = FindLine(lines, "Gain layer region V depletion: 25.7 [V]");
    const int warning = FindLine(lines, "Warning: underdepleted sensor");
    ASSERT_GE(region, 0) << console.Text();
    ASSERT_GT(warning, region) << console.Text();
    ASSERT_LT(warning + 2, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[warning + 1], "Not enough Vbias to deplete the gain layer");
    EXPECT_EQ(lines[warning + 2], "The program stops");
    EXPECT_EQ(FindLine(lines, "Bulk doping"), -1) << "the doping handlers ran";
    EXPECT_EQ(gui->sensorGrid.GetXMAX(), xmax);
    EXPECT_EQ(gui->sensorGrid.GetYMAX(), ymax);
    EXPECT_EQ(gui->driftFieldGrid, fields);
    EXPECT_TRUE(gui->gainon);
    EXPECT_EQ(gui->ygainlow, low);
    EXPECT_EQ(gui->GetVBias(), vBias);
    EXPECT_EQ(gui->driftCutEntry->GetNumber(), 452);
    ExpectRunButtons(true, true, true);
  }
  EXPECT_EQ(gui->CallBoundaryConditions(), 1);

  // Without the species nothing is left of its depletion voltage: 20 V are enough.
  windowtest::Pick(gui->gainDopingCombo, kNoImplant);
  EXPECT_EQ(gui->CallBoundaryConditions(), 0);
  EXPECT_EQ(gui->GetGainRegionVdepletion(), 0);
  EXPECT_EQ(gui->GetVBias(), 20);
}

TEST_F(PotentialRun, GeometryRefusalsNameTheirCauseAndChangeNothing) {
  Press(gui->potentialsButton);
  ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
  const int xmax = gui->sensorGrid.GetXMAX(), ymax = gui->sensorGrid.GetYMAX();
  const struct {
    const char* name;
    NumberEntry* VQGUI::*entry;
    double value;
    const char* cause;  // empty: accepted
  } cases[] = {
      {"thickness 0", &VQGUI::detectHeightEntry, 0, "the thickness gives fewer than three rows of nodes"},
      {"width above the pitch", &VQGUI::strWidthEntry, 400, "the strip width is greater than the pitch"},
      {"bias 0", &VQGUI::biasVoltageEntry, 0, "the bias is 0 V"},
      {"width equal to the pitch", &VQGUI::strWidthEntry, 300, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NumberEntry* entry = (*gui).*c.entry;
    const double before = entry->GetNumber();
    entry->SetNumber(c.value);
    recorder->statuses.clear();
    const int result = gui->CallBoundaryConditions();
    if (*c.cause) {
      EXPECT_EQ(result, 1);
      const std::vector<Status> refused = {{SetupRefusalText(c.cause), kRed}};
      EXPECT_EQ(recorder->statuses, refused);
      EXPECT_EQ(gui->sensorGrid.GetXMAX(), xmax);
      EXPECT_EQ(gui->sensorGrid.GetYMAX(), ymax);
      EXPECT_TRUE(gui->FieldsFitGrid());
      ExpectRunButtons(true, true, true);
    } else {
      EXPECT_EQ(result, 0);
      // The status the refusals replaced comes back.
      const std::vector<Status> restored = {{"Done", kGreen}};
      EXPECT_EQ(recorder->statuses, restored);
    }
    entry->SetNumber(before);
  }
}

TEST_F(PotentialRun, GainWithACoarseYStepAsksForANewRun) {
  // 20 um at 300 V reach about 150 kV/cm: gain without a gain implant. One narrow strip keeps the
  // level count of the set-up low, so its rows stay more than 0.1 um apart.
  gui->detectHeightEntry->SetNumber(20);
  gui->stripNumbEntry->SetNumber(1);
  gui->strPitchEntry->SetNumber(50);
  gui->strWidthEntry->SetNumber(20);
  gui->biasVoltageEntry->SetNumber(300);
  windowtest::Pick(gui->gainKindCombo, kVanOverstraeten);
  gui->stepYEntry->SetNumber(0.1);
  Press(gui->potentialsButton);
  EXPECT_EQ(recorder->statuses, RunStatuses(gui->sensorGrid.Getlevels(), {"Calculate the potential again", kRed}));
  EXPECT_TRUE(gui->gainon);
  const std::vector<std::string> lines = console.Lines();
  const int at = FindLine(lines, "Calculation done with step in y = 0.11");
  ASSERT_GE(at, 0) << console.Text();
  EXPECT_EQ(lines[at + 1], "Sensor with gain layer, y-step has to be < 0.1 micron");
  EXPECT_EQ(lines[at + 2], "Calculate the potential again");
  EXPECT_EQ(gui->stepYEntry->GetNumber(), 0.08);
  ExpectRunButtons(false, false, true);

  Press(gui->potentialsButton);
  EXPECT_EQ(recorder->statuses.back(), Status("Done", kGreen));
  EXPECT_LE(gui->sensorGrid.GetBinSizey(), 0.09);
  ExpectRunButtons(true, true, true);
}

TEST_F(PotentialRun, AStopPressedWhileIdleDoesNotCutTheNextSolveShort) {
  Press(gui->stopButton);
  ASSERT_TRUE(gui->Getstopped());
  Press(gui->potentialsButton);
  EXPECT_FALSE(Contains("Calculation has been stopped."));
  EXPECT_EQ(recorder->statuses.back(), Status("Done", kGreen));
  EXPECT_FALSE(gui->Getstopped());
}

TEST_F(PotentialRun, ASolveCutShortIsNeitherDrawnNorUsable) {
  recorder->onStatus = [this](const std::string& text) {
    if (text.rfind("Calculating Potentials: grid number: 3/", 0) == 0) gui->Setstopped(true);
  };
  Press(gui->potentialsButton);
  EXPECT_EQ(recorder->statuses.back(), Status("Calculation has been stopped.", kRed));
  EXPECT_FALSE(Contains("Drawing..."));
  EXPECT_FALSE(Contains("Done"));
  EXPECT_EQ(gui->GetLastSolve(), SolveStatus::kStopped);
  EXPECT_FALSE(gui->gridSolved);
  ExpectRunButtons(false, false, true);
}

TEST_F(PotentialRun, SetAndPotentialsAreRefusedWhileCurrentsAreCalculated) {
  Press(gui->potentialsButton);
  const int xmax = gui->sensorGrid.GetXMAX();
  const auto fields = gui->driftFieldGrid;
  gui->detectHeightEntry->SetNumber(100);
  gui->SetRunActive(true);
  EXPECT_FALSE(gui->setButton->isEnabled());
  EXPECT_FALSE(gui->potentialsButton->isEnabled());
  gui->Setstopped(true);  // a stop meant for the current run
  recorder->statuses.clear();
  EXPECT_EQ(gui->CallBoundaryConditions(), 1);
  EXPECT_EQ(gui->ThreadstartPotential(), 0);
  EXPECT_TRUE(recorder->statuses.empty());
  EXPECT_TRUE(gui->Getstopped());
  EXPECT_EQ(gui->sensorGrid.GetXMAX(), xmax);
  EXPECT_EQ(gui->driftFieldGrid, fields);
  gui->SetRunActive(false);
  gui->Setstopped(false);
  ExpectRunButtons(true, true, true);
}

TEST_F(PotentialRun, EachRunReplacesTheFieldGridsAndFreesTheOldOnes) {
  Press(gui->potentialsButton);
  const std::weak_ptr<const FieldGrid> drift = gui->driftFieldGrid, weighting = gui->weightingFieldGrid;
  const long afterFirst = ResidentKilobytes();
  Press(gui->potentialsButton);
  const long afterSecond = ResidentKilobytes();
  EXPECT_TRUE(drift.expired());
  EXPECT_TRUE(weighting.expired());
  EXPECT_TRUE(gui->FieldsFitGrid());
  // Both field grids of the default sensor hold about 100 MB. AddressSanitizer keeps freed memory
  // in quarantine, so only the expiry above tells there whether they were freed.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(afterSecond - afterFirst, 20 * 1024) << afterFirst << " kB, then " << afterSecond << " kB";
#else
  (void)afterFirst;
  (void)afterSecond;
#endif

  // A set-up drops them: they belong to the grid it replaces.
  const std::weak_ptr<const FieldGrid> last = gui->driftFieldGrid;
  Press(gui->setButton);
  EXPECT_TRUE(last.expired());
  EXPECT_FALSE(gui->FieldsFitGrid());
  EXPECT_FALSE(gui->gridSolved);
}

TEST_F(PotentialRun, MapsOfACurrentRunTakeTheRunGrid) {
  // The set-up grid has 513 columns, the run's (from the rewritten x step) 1025.
  gui->detectHeightEntry->SetNumber(300);
  gui->stripNumbEntry->SetNumber(1);
  gui->strPitchEntry->SetNumber(100);
  gui->strWidthEntry->SetNumber(50);
  Press(gui->setButton);
  ASSERT_EQ(gui->sensorGrid.GetXMAX(), 513);
  EXPECT_EQ(gui->chist->GetNbinsX(), 513);
  gui->equipotentialCheck->setChecked(true);
  Press(gui->potentialsButton);
  ASSERT_EQ(gui->sensorGrid.GetXMAX(), 1025);
  ASSERT_EQ(gui->sensorGrid.GetYMAX(), 3073);
  for (const auto& h : {gui->dfhist, gui->chist, gui->chhist, gui->ctothist, gui->exthist}) {
    EXPECT_EQ(h->GetNbinsX(), 1025) << h->GetName();
    EXPECT_EQ(h->GetNbinsY(), 3073) << h->GetName();
  }
  // The field overlay covers the whole grid, its last node included.
  EXPECT_FLOAT_EQ(gui->dfhist->GetBinContent(1025, 3073), (*gui->driftFieldGrid)(3072, 1024).Getabs() / 1e5);
  EXPECT_EQ(gui->driftCutEntry->GetMaximum(), 101 - 2);
  EXPECT_EQ(gui->xPositionEntry->GetMaximum(), 101);
}

TEST_F(PotentialRun, TheMiddleOfAWideSensorIsNotHeldAtOldLimits) {
  // Three strips of 1301 um: 3903 um, where the particle entry started with limits 0 to 1000.
  gui->detectHeightEntry->SetNumber(50);
  gui->strPitchEntry->SetNumber(1300);
  gui->strWidthEntry->SetNumber(1290);
  Press(gui->setButton);
  EXPECT_EQ(gui->xPositionEntry->GetNumber(), 1952);
  EXPECT_EQ(gui->driftCutEntry->GetNumber(), 1952);
}

TEST_F(PotentialRun, RecessTooCloseToTheGapIsShortened) {
  const struct {
    double recess, pitch, width, stored;
    bool line;
  } cases[] = {{10, 50, 45, 3, true}, {0, 50, 45, 0, false}, {10, 50, 49, 0, true}, {10, 300, 200, 10, false}};
  gui->detectHeightEntry->SetNumber(20);
  gui->stepYEntry->SetNumber(0.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    gui->gainLyrRssEntry->SetNumber(c.recess);
    gui->strPitchEntry->SetNumber(c.pitch);
    gui->strWidthEntry->SetNumber(c.width);
    console.Clear();
    Press(gui->potentialsButton);
    EXPECT_EQ(gui->gainLyrRssEntry->GetNumber(), c.stored);
    EXPECT_EQ(gui->GetGainRecess(), c.stored);
    const std::string line = "Gain recess too close to interstrip distance, moved to a shorter recess: " +
                             std::to_string(static_cast<int>(c.stored)) + " micron";
    EXPECT_EQ(FindLine(console.Lines(), line) >= 0, c.line) << console.Text();
  }
}

}  // namespace

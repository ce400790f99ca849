// "Set" and "Potentials": the set-up of the grid with its refusals, a whole potential run with its
// status texts, printed lines and button states, the y-step rule for sensors with gain, the stop
// flag, the lock-out during a current run, and the field grids that each run replaces.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>

#include "PotentialFixture.h"
#include "support/DataLimit.h"
#include "window/Look.h"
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
  const double stepY = gui->stepYEntry->GetNumber(), stepYStored = gui->GetStepy();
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
    // The y step that "Potentials" sets for a gain implant goes back too.
    EXPECT_EQ(gui->stepYEntry->GetNumber(), stepY);
    EXPECT_EQ(gui->GetStepy(), stepYStored);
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
      {"thickness above 2^31 um", &VQGUI::detectHeightEntry, 3e9, "the thickness of 3e+09 um is more than a grid can hold"},
      {"thickness 1e10 um", &VQGUI::detectHeightEntry, 1e10, "the thickness of 1e+10 um is more than a grid can hold"},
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

// Potentials or fields that the maps cannot hold never end "Done": a bias beyond single precision
// is refused before anything changes, fields beyond it end the solve on red with "Currents" off.
TEST_F(PotentialRun, ValuesBeyondSinglePrecisionEndTheRunOnRed) {
  const struct {
    double bias;
    const char* status;  // the start of the last status
    bool refused;
  } cases[] = {
      {1e35, "Fields not computed: the drift field is ", false},
      {4e38, "Sensor not set up: the bias of 4e+38 V is more than the potential maps can hold", true},
      {1e150, "Sensor not set up: the bias of 1e+150 V is more than the potential maps can hold", true},
  };
  gui->detectHeightEntry->SetNumber(20);
  gui->stepYEntry->SetNumber(0.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bias);
    gui->biasVoltageEntry->SetNumber(200);
    Press(gui->potentialsButton);
    ASSERT_EQ(recorder->statuses.back(), Status("Done", kGreen));
    const auto fields = gui->driftFieldGrid;
    gui->biasVoltageEntry->SetNumber(c.bias);
    for (QPushButton* button : {gui->setButton, gui->potentialsButton}) {
      if (!c.refused && button == gui->setButton) continue;
      SCOPED_TRACE(button->text().toStdString());
      Press(button);
      ASSERT_FALSE(recorder->statuses.empty());
      EXPECT_EQ(recorder->statuses.back().first.rfind(c.status, 0), 0u) << recorder->statuses.back().first;
      EXPECT_EQ(recorder->statuses.back().second, kRed);
      EXPECT_FALSE(Contains("Done"));
      if (c.refused) {
        EXPECT_EQ(gui->driftFieldGrid, fields);
        ExpectRunButtons(true, true, true);
      } else {
        EXPECT_FALSE(gui->driftFieldGrid);
        EXPECT_NE(gui->GetLastSolve(), SolveStatus::kDone);
        ExpectRunButtons(false, false, true);
      }
    }
  }
}

// A limit on the grid's memory while it lives.
class MemoryLimitOverride {
 public:
  explicit MemoryLimitOverride(double bytes) { OverrideMemoryLimit(bytes); }
  ~MemoryLimitOverride() { OverrideMemoryLimit(0); }
};

// A sensor whose first set-up fits and whose solve, on the steps the set-up writes back, does not:
// the refusal names the grid, its need, the limit and the y step that fits, and that step gives a
// run that ends "Done". The label gets back what it showed before the refusal.
TEST_F(PotentialRun, AGridBeyondTheMemoryIsRefusedWithTheStepThatFits) {
  const MemoryLimitOverride limit(16.0 * 1024 * 1024);
  gui->detectHeightEntry->SetNumber(50);
  gui->stripNumbEntry->SetNumber(1);
  gui->strPitchEntry->SetNumber(100);
  gui->strWidthEntry->SetNumber(66);
  const Status start = {"Press 'Potential' and then 'Currents' ", kGreen};

  Press(gui->setButton);
  EXPECT_TRUE(recorder->statuses.empty());
  ASSERT_EQ(gui->sensorGrid.GetXMAX(), 129);
  Press(gui->potentialsButton);
  const std::string refusal =
      "Sensor not set up: the grid of 257 x 513 nodes needs about 23.8 MB, more than 16 MB (the memory limit); "
      "a y step of ";
  ASSERT_FALSE(recorder->statuses.empty());
  const Status last = recorder->statuses.back();
  EXPECT_EQ(last.first.rfind(refusal, 0), 0u) << last.first;
  EXPECT_EQ(last.second, kRed);
  ExpectRunButtons(false, false, true);
  const double step = std::stod(last.first.substr(refusal.size()));
  EXPECT_EQ(last.first, refusal + NumberEntry::Format(step, NumberEntry::kReal).toStdString() + " um or more fits");

  // The steps written back keep every later set-up out of the memory, each saying so.
  const int rows = gui->sensorGrid.GetYMAX();
  Press(gui->setButton);
  ASSERT_EQ(recorder->statuses.size(), 1u);
  EXPECT_EQ(recorder->statuses[0].first.rfind("Sensor not set up: the grid of 257 x 513 nodes", 0), 0u);
  EXPECT_EQ(gui->sensorGrid.GetYMAX(), rows);

  gui->stepYEntry->SetNumber(step);
  Press(gui->setButton);
  EXPECT_EQ(recorder->statuses, std::vector<Status>{start});
  EXPECT_EQ(gui->statusLabel->text().toStdString(), start.first);
  Press(gui->potentialsButton);
  EXPECT_EQ(recorder->statuses.back(), Status("Done", kGreen));
}

// After refusals, the next successful set-up gives the label the text and colour it had before the
// first of them; a successful set-up without a refusal before it shows nothing.
TEST_F(PotentialRun, ASuccessfulSetUpGivesBackTheStatusARefusalReplaced) {
  const Status start = {"Press 'Potential' and then 'Currents' ", kGreen};
  const Status done = {"Done", kGreen};
  const struct {
    const char* name;
    bool solvedFirst;
    std::vector<double> biases;  // pressed "Set" with each; the last one is accepted
    std::vector<Status> shown;   // what the accepted set-up shows
  } cases[] = {
      {"no refusal", false, {200}, {}},
      {"one refusal", false, {0, 200}, {start}},
      {"two refusals", false, {0, 0, 200}, {start}},
      {"after a solve", true, {0, 200}, {done}},
  };
  gui->detectHeightEntry->SetNumber(20);
  gui->stepYEntry->SetNumber(0.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      TearDown();
      SetUp();
      gui->detectHeightEntry->SetNumber(20);
      gui->stepYEntry->SetNumber(0.5);
    }
    if (c.solvedFirst) Press(gui->potentialsButton);
    for (double bias : c.biases) {
      gui->biasVoltageEntry->SetNumber(bias);
      Press(gui->setButton);
    }
    EXPECT_EQ(recorder->statuses, c.shown);
    const Status label = c.shown.empty() ? (c.solvedFirst ? done : start) : c.shown.back();
    EXPECT_EQ(gui->statusLabel->text().toStdString(), label.first);
    EXPECT_EQ(look::LabelBackground(gui->statusLabel), static_cast<long>(label.second));
  }
}

#if VQTEST_DATA_LIMIT
using PotentialRunDeathTest = PotentialRun;

// Under a data-size limit a set-up whose grid cannot be had is refused, naming the memory, and
// leaves the solved grid, its field grids, "Currents" and the y step as they were.
TEST_F(PotentialRunDeathTest, SetAndPotentialsWithoutTheMemoryChangeNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto scenario = [this]() -> int {
    int wrong = 0;
    auto check = [&wrong](bool ok, const std::string& what) {
      if (!ok) {
        std::fprintf(stderr, "wrong: %s\n", what.c_str());
        ++wrong;
      }
    };
    windowtest::MakeGainSensor(*gui);
    gui->potentialsButton->click();
    if (recorder->statuses.empty() || recorder->statuses.back() != Status("Done", kGreen)) return 100;
    const int xmax = gui->sensorGrid.GetXMAX(), ymax = gui->sensorGrid.GetYMAX();
    const auto fields = gui->driftFieldGrid;
    const double stepY = gui->stepYEntry->GetNumber(), stepYStored = gui->GetStepy();
    OverrideMemoryLimit(1e15);
    gui->detectHeightEntry->SetNumber(500);
    if (!vqtest::LimitDataTo(16.0 * 1024 * 1024)) return 101;
    for (QPushButton* button : {gui->setButton, gui->potentialsButton}) {
      const std::string name = button->text().toStdString() + ": ";
      recorder->statuses.clear();
      button->click();
      const Status last = recorder->statuses.empty() ? Status() : recorder->statuses.back();
      check(last.first.rfind("Sensor not set up: the memory for the grid of ", 0) == 0 &&
                last.first.find(" is not to be had") != std::string::npos && last.second == kRed,
            name + last.first);
      check(gui->sensorGrid.GetXMAX() == xmax && gui->sensorGrid.GetYMAX() == ymax, name + "grid size");
      check(gui->driftFieldGrid == fields && gui->FieldsFitGrid() && gui->gridSolved, name + "field grids");
      check(gui->currentsButton->isEnabled() && gui->potentialsButton->isEnabled(), name + "run buttons");
      check(gui->stepYEntry->GetNumber() == stepY && gui->GetStepy() == stepYStored, name + "y step");
    }
    vqtest::LiftDataLimit();
    OverrideMemoryLimit(0);
    return wrong;
  };
  EXPECT_EXIT(std::_Exit(scenario()), ::testing::ExitedWithCode(0), "");
}
#endif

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

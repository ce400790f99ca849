// The potential calculation: the set-up of the sensor grid ("Set"), and the run of "Potentials"
// (set-up, multigrid solve, fields, drawing, and the y-step rule for sensors with gain). Everything
// runs on the GUI thread inside the button's slot; the status texts are painted as they are shown.

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <sstream>
#include <new>
#include <system_error>

#include "settings/Console.h"
#include "solver/GainLayer.h"
#include "solver/PotentialDriver.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {
constexpr std::uint32_t kRed = statuscolor::kRed;
constexpr std::uint32_t kGreen = statuscolor::kGreen;
}  // namespace

bool VQGUI::RefusedDuringRun(const char* what) {
  if (!runActive_) return false;
  vq::Line() << what << " refused: currents are being calculated";
  return true;
}

VQGUI::StatusState VQGUI::CurrentStatus() const {
  const long rgb = look::LabelBackground(statusLabel);
  return {statusLabel->text().toStdString(), rgb < 0 ? kGreen : static_cast<std::uint32_t>(rgb)};
}

void VQGUI::RefuseSetUp(const std::string& text) {
  if (!statusBeforeRefusal_) statusBeforeRefusal_ = statusAtRunStart_ ? *statusAtRunStart_ : CurrentStatus();
  Show().ShowStatus(text, kRed);
}

bool VQGUI::RunGuarded(const char* what, const std::function<void()>& stage) {
  std::string cause;
  try {
    stage();
    return true;
  } catch (const std::bad_alloc&) {
    cause = "the memory it needs is not to be had";
  } catch (const std::system_error& e) {
    cause = std::string("a thread could not be started (") + e.what() + ")";
  }
  // What was built so far belongs to no complete set-up or solve.
  gridSolved = false;
  if (!FieldsFitGrid()) {
    driftFieldGrid.reset();
    weightingFieldGrid.reset();
  }
  SetAllButton(0);
  SetButtonEnabled(potentialsButton, true);
  const std::string text = std::string(what) + ": " + cause;
  vq::Line() << text;
  Show().ShowStatus(text, kRed);
  return false;
}

void VQGUI::SetBothCuts(double x) {
  driftCutEntry->SetNumber(x);
  weightCutEntry->SetNumber(x);
}

void VQGUI::SetCutLimits(double w) {
  driftCutEntry->SetLimits(2, std::max(2.0, w - 2));
  weightCutEntry->SetLimits(2, std::max(2.0, w - 2));
  xPositionEntry->SetLimits(0, w);
}

void VQGUI::RebinRunMaps() {
  const int xmax = sensorGrid.GetXMAX();
  const int ymax = sensorGrid.GetYMAX();
  const double w = xmax * sensorGrid.GetBinSizex();
  const double t = ymax * sensorGrid.GetBinSizey();
  for (const auto& h : {dfhist, chist, chhist, ctothist, exthist}) {
    if (h->GetNbinsX() == xmax && h->GetNbinsY() == ymax) continue;
    h->SetBins(xmax, 0, w, ymax, 0, t);
  }
}

bool VQGUI::FieldsFitGrid() const {
  return driftFieldGrid && weightingFieldGrid && !sensorGrid.IsEmpty() && driftFieldGrid->Fits(sensorGrid) &&
         weightingFieldGrid->Fits(sensorGrid);
}

void VQGUI::SetButton() {
  RunGuarded("Sensor not set up", [this] { CallBoundaryConditions(); });
}

int VQGUI::ThreadstartPotential() {
  if (RefusedDuringRun("Potential calculation")) return 0;
  // A " Stop " pressed while nothing ran is no reason to cut this solve short.
  Setstopped(false);
  statusAtRunStart_ = CurrentStatus();
  const double stepyBefore = stepy, stepYEntryBefore = stepYEntry->GetNumber();
  if (GetGainDoping() > 0) {
    SetStepy(kGainImplantStepYEntry);
    stepYEntry->SetNumber(kGainImplantStepYEntry);
  }
  int setUp = 1;
  if (RunGuarded("Sensor not set up", [&] { setUp = CallBoundaryConditions(); }) && setUp == 0) {
    RunGuarded("Potentials not solved", [this] { StartPotentialCalcTh(this); });
  } else if (setUp != 0) {
    // A refused set-up changes nothing, the y step of a gain implant included.
    stepy = stepyBefore;
    stepYEntry->SetNumber(stepYEntryBefore);
  }
  statusAtRunStart_.reset();
  return 0;
}

int VQGUI::CallBoundaryConditions() {
  if (RefusedDuringRun("Set-up")) return 1;

  const SensorCounts counts = CheckedSensorCounts(GetYMax(), GetNStrips());
  const int thickness = counts.thickness;
  const int strips = counts.strips;
  const double pitch = strPitchEntry->GetNumber();
  const double width = strWidthEntry->GetNumber();
  const double bias = biasVoltageEntry->GetNumber();
  const double dopLev = dopLevEntry->GetNumber();

  // Both checks look at what the set-up is about to store, worked out on a copy: a refused set-up
  // leaves the grid, the fields, the members, the entries and the buttons as they were.
  Settings trial = static_cast<const Settings&>(*this);
  trial.dopingBulk = bulkNRadio->isChecked() ? kNType : kPType;
  trial.dopingStrip = stripNRadio->isChecked() ? kNType : kPType;
  trial.SetFluence(fluenceEntry->GetNumber());
  if (!(initialDopRemoval || acceptorCreation || gainQuenching || cceOn)) trial.SetFluence(0);
  trial.SetStepx(stepXEntry->GetNumber());
  trial.SetStepy(stepYEntry->GetNumber());
  if (PreviewGainLayer(trial, dopLev, bias, trial.GetFluence()).vBias < 0) {
    // The lines the set-up prints up to its check, then the refusal.
    SetUpGainLayer(trial, dopLev);
    trial.SetVBias(bias);
    vq::Line() << "Not enough Vbias to deplete the gain layer";
    vq::Line() << "The program stops";
    RefuseSetUp("Not enough Bias, program stops");
    return 1;
  }
  const std::string cause =
      counts.refusal.empty() ? SetupRefusal(trial, thickness, strips, pitch, width, bias) : counts.refusal;
  if (!cause.empty()) {
    const std::string text = SetupRefusalText(cause);
    vq::Line() << text;
    RefuseSetUp(text);
    return 1;
  }
  // The new grid's memory first: a set-up that cannot have it changes nothing. A grid of the size
  // the old one has is zeroed in place later.
  const GridSizing sizing = SizeGrid(thickness, strips, pitch, width, trial.GetStepx(), trial.GetStepy());
  const std::size_t nodes = static_cast<std::size_t>(sizing.xmax) * static_cast<std::size_t>(sizing.ymax);
  const bool reusable = !sensorGrid.IsEmpty() && nodes == sensorGrid.FinestNodes() &&
                        sensorGrid.GetXMAX() == sensorGrid.GetFinestXMAX() &&
                        sensorGrid.GetYMAX() == sensorGrid.GetFinestYMAX();
  Potentials::Arrays arrays;
  if (sizing.refusal.empty() && !reusable) arrays = Potentials::AllocateArrays(nodes);
  if (!sizing.refusal.empty() || (!reusable && !arrays.ok)) {
    std::ostringstream os;
    os << "the memory for the grid of " << sizing.xmax << " x " << sizing.ymax << " nodes (about "
       << DescribeMemory(sizing.needBytes) << ") is not to be had";
    const std::string text = SetupRefusalText(sizing.refusal.empty() ? os.str() : sizing.refusal);
    vq::Line() << text;
    RefuseSetUp(text);
    return 1;
  }

  SetVDepl(deplVoltageEntry->GetNumber());
  gainon = false;
  SetYGain(gainSclEntry->GetNumber());
  ygainlow = 0;
  ygainhigh = 0;
  SetGainRecess(static_cast<int>(gainLyrRssEntry->GetNumber()));

  Settings::SetFluence(fluenceEntry->GetNumber());
  SetQuenchCoef(quenchEntry->GetNumber());
  if (!(initialDopRemoval || acceptorCreation || gainQuenching || cceOn)) Settings::SetFluence(0);
  if (!gainQuenching) SetQuenchCoef(0);

  SetDJValue(doubleJunctionEntry->GetNumber());
  SetDJehValue(naOverNdEntry->GetNumber());
  SetStepx(stepXEntry->GetNumber());
  SetStepy(stepYEntry->GetNumber());
  SetBiasEntry(bias);

  CallSetDopingBulk();
  CallSetDopingStrip();
  SetUpGainLayer(*this, dopLev);
  SetVBias(bias);
  SetSWidth(width);

  // The old field grids belong to the old grid; nothing can use them once it is replaced.
  driftFieldGrid.reset();
  weightingFieldGrid.reset();
  gridSolved = false;
  // With its memory in hand (or the old grid's to zero) this cannot fail; if it did, the guard of
  // the slot reports it.
  if (sensorGrid.SetPitchWidthXY(thickness, strips, pitch, width, GetStepx(), GetStepy(), std::move(arrays)) != 0)
    throw std::bad_alloc();
  sensorGrid.SetV(bias, GetVDepl());
  sensorGrid.SetDoping(dopingStrip, dopingBulk);
  dhist->Reset();
  whist->Reset();

  const int xmax = sensorGrid.GetXMAX();
  const int ymax = sensorGrid.GetYMAX();
  const double binx = sensorGrid.GetBinSizex();
  const double biny = sensorGrid.GetBinSizey();
  vq::Line() << "Sensor thickness = " << ymax * biny << " micron. Number of bins = " << ymax
             << " Bin size on y = " << biny << " micron";
  vq::Line() << "Sensor total width = " << xmax * binx << " micron. Number of bins = " << xmax
             << " Bin size on x = " << binx << " micron";

  // The next run builds its grid from the bin sizes truncated to two decimals.
  stepXEntry->SetNumber(NextStepEntry(binx));
  stepYEntry->SetNumber(NextStepEntry(biny));
  SetStepx(stepXEntry->GetNumber());
  SetStepy(stepYEntry->GetNumber());

  const double w = xmax * binx;
  const double t = ymax * biny;
  for (const auto& h : {dhist, whist, dfhist, chist, chhist, ctothist, exthist}) h->SetBins(xmax, 0, w, ymax, 0, t);
  // The limits first, so that the middle of a wide sensor is not held at old limits.
  SetCutLimits(w);
  SetBothCuts(w / 2);

  sensorGrid.SetBoundaryConditions(CallGetReadOut());
  for (bool drift : {true, false}) {
    kit::Hist2F& h = drift ? *dhist : *whist;
    auto e = h.Edit();
    float* d = e.Data();
    for (int j = 0; j < ymax; ++j) {
      float* row = d + e.Index(1, j + 1);
      for (int i = 0; i < xmax; ++i)
        row[i] = static_cast<float>(drift ? sensorGrid.Getdpot(j, i) : sensorGrid.Getwpot(j, i));
    }
  }
  xPositionEntry->SetNumber(w / 2);

  for (QPushButton* b :
       {driftOnStripsButton, driftBetweenStripsButton, driftExButton, driftEyButton, weightOnStripsButton,
        weightBetweenStripsButton, weightExButton, weightEyButton, driftDrawButton, weightDrawButton}) {
    SetButtonEnabled(b, false);
  }
  DrawAllGraph(-1);
  // A set-up that succeeds after a refusal gives the status back; inside a potential run the run's
  // own texts follow.
  if (statusBeforeRefusal_ && !statusAtRunStart_) Show().ShowStatus(statusBeforeRefusal_->first, statusBeforeRefusal_->second);
  statusBeforeRefusal_.reset();
  return 0;
}

void* VQGUI::StartPotentialCalcTh(void* window) {
  auto* gui = static_cast<VQGUI*>(window);
  gui->Show().ShowStatus("Calculating  Fields ...", kRed);
  gui->SetAllButton(0);
  gui->CallCalculatePotentials();
  if (gui->lastSolve_ != SolveStatus::kDone) {
    // Potentials that were cut short or did not converge are neither drawn nor used.
    gui->SetButtonEnabled(gui->potentialsButton, true);
    return nullptr;
  }
  gui->gridSolved = true;

  gui->Show().ShowStatus("Drawing...", kRed);
  gui->FillHist();
  gui->DrawAllGraph(1);

  if (gui->gainon && gui->GetStepy() - 0.1 > 0) {
    vq::Line() << "Calculation done with step in y = " << gui->GetStepy();
    gui->SetStepy(0.08);
    gui->stepYEntry->SetNumber(0.08);
    vq::Line() << "Sensor with gain layer, y-step has to be < 0.1 micron";
    vq::Line() << "Calculate the potential again";
    gui->SetButtonEnabled(gui->currentsButton, false);
    gui->SetButtonEnabled(gui->potentialsButton, true);
    gui->Show().ShowStatus("Calculate the potential again", kRed);
  } else {
    gui->SetAllButton(1);
    gui->Show().ShowStatus("Done", kGreen);
  }
  return nullptr;
}

void VQGUI::CallCalculatePotentials() {
  dhist->Reset();
  whist->Reset();
  twtothist->Reset();
  bbtwtothist->Reset();
  twtothist->SetStats(false);
  bbtwtothist->SetStats(false);
  tvthhist->Reset();
  bbtvthhist->Reset();
  jhist->Reset();
  bbjhist->Reset();

  SetDJValue(doubleJunctionEntry->GetNumber());
  SetDJehValue(naOverNdEntry->GetNumber());
  Settings::SetFluence(fluenceEntry->GetNumber());
  SetQuenchCoef(quenchEntry->GetNumber());
  SetBetaElectrons(betaElectronsEntry->GetNumber());
  SetBetaHoles(betaHolesEntry->GetNumber());
  sensorGrid.SetDoping(dopingStrip, dopingBulk);
  Show().ShowStatus("Calculating Potentials ...", kRed);

  // The recess of the gain implant from the strip edges must leave the implant inside the gap.
  const double recess = gainLyrRssEntry->GetNumber();
  const double pitch = strPitchEntry->GetNumber();
  const double width = strWidthEntry->GetNumber();
  if (recess > 0 && recess > pitch - width - 1) {
    gainLyrRssEntry->SetNumber(std::max(0.0, pitch - width - 2));
    vq::Line() << "Gain recess too close to interstrip distance, moved to a shorter recess: "
               << gainLyrRssEntry->GetNumber() << " micron";
  }
  SetGainRecess(static_cast<int>(gainLyrRssEntry->GetNumber()));

  // The solve sizes the grid again from the steps the set-up wrote back; a grid that cannot be had
  // is a refusal like the set-up's.
  const SensorCounts counts = CheckedSensorCounts(GetYMax(), GetNStrips());
  const std::string cause = counts.refusal.empty()
                                ? SetupRefusal(*this, counts.thickness, counts.strips, pitch, width, GetBiasEntry())
                                : counts.refusal;
  if (!cause.empty()) {
    const std::string text = SetupRefusalText(cause);
    vq::Line() << text;
    RefuseSetUp(text);
    lastSolve_ = SolveStatus::kFailed;
    return;
  }
  lastSolve_ = SolvePotentials(*this, sensorGrid, counts.thickness, counts.strips, pitch, width);
  SetCutLimits(sensorGrid.GetXMAX() * sensorGrid.GetBinSizex());
  RebinRunMaps();
  if (lastSolve_ == SolveStatus::kFailed) return;

  Show().ShowStatus("Calculating E Field ...", kRed);
  if (!CallCalculateFields()) {
    lastSolve_ = SolveStatus::kFailed;
    return;
  }
  if (Getstopped()) lastSolve_ = SolveStatus::kStopped;
  Show().ShowStatus(lastSolve_ == SolveStatus::kStopped ? "Calculation has been stopped." : "Done with potential",
                    kRed);
}

bool VQGUI::CallCalculateFields() {
  // Released first, so that the process holds one pair of field grids at a time.
  driftFieldGrid.reset();
  weightingFieldGrid.reset();
  CheckedFieldGrids checked = CalculateCheckedFieldGrids(sensorGrid);
  if (!checked.failure.empty()) {
    const std::string text = "Fields not computed: " + checked.failure;
    vq::Line() << text;
    Show().ShowStatus(text, kRed);
    return false;
  }
  driftFieldGrid = std::move(checked.grids.drift);
  weightingFieldGrid = std::move(checked.grids.weighting);
  return true;
}

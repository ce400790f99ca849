#include "window/VQGUI.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "kit/view/CanvasView.h"
#include "settings/Console.h"
#include "signal/FrontEndSettings.h"
#include "signal/SignalFile.h"
#include "window/IdCombo.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/WindowDisplay.h"

namespace {
const char* const kRunLocked = "vqRunLocked";
const char* const kOwnEnabled = "vqOwnEnabled";
}  // namespace

VQGUI::VQGUI(QWidget* parent, int w, int h, const QStringList& arguments)
    : QWidget(parent), sensorGrid(300, -1, 200.0, 30.0) {
  resize(w, h);

  // The start-up parameter file: the first argument, else "parameters.dat", through the name rules.
  const std::string startName = arguments.size() < 2 ? std::string("parameters.dat") : arguments[1].toStdString();
  const SensorFileNames names = SensorFilesFor(startName);
  const ParameterMap startMap = GetParameters(names.paramPath.c_str());
  parameterMap = startMap;

  particleSource = kSourceMipUniform;
  batchOn = false;
  fileName.clear();

  display_ = std::make_shared<WindowDisplay>(this);
  SetDisplay(display_);

  // The plot pages at the left, the control panel at its right.
  auto* top = new QHBoxLayout(this);
  top->setContentsMargins(2, 2, 2, 2);
  top->setSpacing(2);
  BuildPlotPages();
  top->addWidget(plotTab, 1);

  controlPanel = new QWidget(this);
  auto* columns = new QHBoxLayout(controlPanel);
  columns->setContentsMargins(1, 1, 1, 1);
  columns->setSpacing(3);
  auto* leftColumn = look::Frame(false, controlPanel);
  auto* rightColumn = look::Frame(false, controlPanel);
  BuildLeftColumn(leftColumn, startMap);
  columns->addWidget(leftColumn, 0, Qt::AlignTop);
  BuildRightColumn(rightColumn, startMap, names.name);
  columns->addWidget(rightColumn, 0, Qt::AlignTop);
  top->addWidget(controlPanel, 0, Qt::AlignHCenter | Qt::AlignTop);

  SetCanvasMargins();
  CreatePlotObjects();

  // Cut positions: the middle of the grid, which has no geometry yet.
  driftPlotPosition = sensorGrid.GetXMAX() * sensorGrid.GetBinSizex() / 2 + 1;
  weightPlotPosition = driftPlotPosition;
  driftCutEntry->SetNumber(driftPlotPosition);
  weightCutEntry->SetNumber(weightPlotPosition);

  Setstopped(false);
  bField = 0;

  // The gain choices of the file, each through its handler, then the file's values of what the
  // handlers overwrite (peak doping, y step, time step).
  const double stepyBefore = stepy;
  SelectGainChoices(startMap);
  ApplyNoSpeciesRule();
  dopLevEntry->SetNumber(startMap.at("DOP_LEV"));
  stepy = stepyBefore;
  stepYEntry->SetNumber(startMap.at("STEPY"));
  samplingEntry->SetNumber(startMap.at("SAMPLING"));

  CallSetCSA(kDNCSA);
  CallSetCSA(kDNTI);

  setWindowTitle(QStringLiteral("Velquin2  Build 5.16"));
  plotTab->setCurrentIndex(0);
  resize(sizeHint());
  show();

  CallSetPart(1);

  if (arguments.size() == 2) LoadData();
}

VQGUI::~VQGUI() {
  display_->Detach();
  if (currentsThread.joinable()) {
    Setstopped(true);
    currentsThread.join();
  }
  // The controls go while the handlers they are connected to still exist.
  delete plotTab;
  delete controlPanel;
}

// --- Gain choices of a parameter map ------------------------------------------------------------

void VQGUI::SelectGainChoices(const ParameterMap& map) {
  const std::pair<IdCombo*, const char*> choices[] = {
      {gainKindCombo, "KIND_GL"}, {gainDopingCombo, "DOPING_GL"}, {gainShapeCombo, "SHAPE_GL"}};
  for (const auto& [combo, key] : choices) {
    const auto found = map.find(key);
    if (found == map.end()) continue;
    const double value = found->second;
    // Truncated toward zero; a value that is not a code of the list changes nothing.
    const bool inRange = std::isfinite(value) && std::fabs(value) < 2147483647.0;
    if (!inRange || !combo->HasEntry(static_cast<int>(value))) {
      vq::Line() << "***WARNING: " << key << " " << value << " is not one of its choices; it is ignored";
      continue;
    }
    // A species without a profile takes the profile its choice selects: profile 0 would take the
    // species back to none.
    if (combo == gainShapeCombo && static_cast<int>(value) == kGainShapeNone && gainDoping != kNoImplant) continue;
    combo->Select(static_cast<int>(value), true);
  }
}

void VQGUI::ApplyNoSpeciesRule() {
  if (gainDoping != kNoImplant) return;
  gainShapeCombo->Select(kGainShapeNone, true);
  gainShapeCombo->setEnabled(false);
}

// --- Run buttons --------------------------------------------------------------------------------

void VQGUI::SetButtonEnabled(QPushButton* button, bool enabled) {
  button->setProperty(kOwnEnabled, enabled);
  const bool locked = runActive_ && button->property(kRunLocked).toBool();
  button->setEnabled(enabled && !locked);
}

bool VQGUI::IsButtonEnabled(const QPushButton* button) const {
  const QVariant own = button->property(kOwnEnabled);
  return own.isValid() ? own.toBool() : button->isEnabled();
}

void VQGUI::SetRunActive(bool active) {
  runActive_ = active;
  for (QPushButton* b : {setButton, potentialsButton, currentsButton, loadButton, driftOnStripsButton,
                         driftBetweenStripsButton, driftDrawButton, driftExButton, driftEyButton, weightOnStripsButton,
                         weightBetweenStripsButton, weightDrawButton, weightExButton, weightEyButton}) {
    b->setProperty(kRunLocked, true);
    SetButtonEnabled(b, IsButtonEnabled(b));
  }
}

void VQGUI::SetAllButton(int mode) {
  const bool on = mode == 1;
  for (QPushButton* b : {driftOnStripsButton, driftBetweenStripsButton, driftExButton, driftEyButton, weightOnStripsButton,
                         weightBetweenStripsButton, weightExButton, weightEyButton, driftDrawButton, weightDrawButton}) {
    SetButtonEnabled(b, on);
  }
  SetButtonEnabled(currentsButton, on);
  SetButtonEnabled(potentialsButton, on);
  if (on) look::SetTextColor(potentialsButton, 0x000001);
}

void VQGUI::EnableCurrentsAndPotentials() {
  SetButtonEnabled(currentsButton, true);
  SetButtonEnabled(potentialsButton, true);
  look::SetTextColor(potentialsButton, 0x000001);
}

// --- Runs -----------------------------------------------------------------------------------------

// No potential calculation runs on a thread of its own.
int VQGUI::ThreadstopPotential() { return 1; }

// --- Stop and close -------------------------------------------------------------------------------

int VQGUI::SetStopOn() {
  // A running worker sees the flag at its next step and ends its run; its thread is joined when it
  // has told the GUI thread so, never cut off here.
  ThreadstopCurrents();
  ThreadstopPotential();
  if (Getstopped()) return 1;
  Setstopped(true);
  return 0;
}

void VQGUI::CloseWindow() {
  if (closing_) return;
  closing_ = true;
  SetStopOn();
  if (currentsThread.joinable()) currentsThread.join();
  QCoreApplication::exit(0);
}

void VQGUI::closeEvent(QCloseEvent* event) {
  event->accept();
  CloseWindow();
}

// --- Calls posted to the GUI thread -------------------------------------------------------------

void VQGUI::PostToGui(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(call));
  if (postedScheduled_) return;
  postedScheduled_ = true;
  QMetaObject::invokeMethod(this, "RunPostedCalls", Qt::QueuedConnection);
}

void VQGUI::RunPostedCalls() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    calls.swap(posted_);
    postedScheduled_ = false;
  }
  for (const std::function<void()>& call : calls) call();
}

// --- Result labels ------------------------------------------------------------------------------

void VQGUI::SetQLabel(const char* q1, const char* q2, const char* q3, const char* q4, const char* q5,
                      const char* q6, const char* q7, const char* q8, const char* q9) {
  const std::string values[9] = {q1, q2, q3, q4, q5, q6, q7, q8, q9};
  Show().ShowCharges(values);
}

void VQGUI::SetAngleLabel(const char* e, const char* h) { Show().ShowAngles(e, h); }

void VQGUI::SetLTLabel(const char* e, const char* h) { Show().ShowLifetimes(e, h); }

void VQGUI::ApplyStatus(const std::string& text, std::uint32_t rgb) {
  statusLabel->setText(QString::fromStdString(text));
  look::SetBackground(statusLabel, rgb);
  // A potential run keeps the GUI thread busy: painting now (which runs no events) shows each stage
  // as it is reached.
  if (statusLabel->isVisible()) statusLabel->repaint();
}

void VQGUI::ApplyCharges(const std::array<std::string, 9>& values) {
  for (int i = 0; i < 9; ++i) chargeValueLabels[i]->setText(QString::fromStdString(values[i]));
}

void VQGUI::ApplyAngles(const std::string& e, const std::string& h) {
  lorentzAngleLabels[0]->setText(QString::fromStdString(e));
  lorentzAngleLabels[1]->setText(QString::fromStdString(h));
}

void VQGUI::ApplyLifetimes(const std::string& e, const std::string& h) {
  lifetimeLabels[0]->setText(QString::fromStdString(e));
  lifetimeLabels[1]->setText(QString::fromStdString(h));
}

void VQGUI::ApplyCanvasChanged(const std::string& canvasName) {
  for (kit::CanvasView* view : {driftCanvasView, driftPCanvasView, weightCanvasView, weightPCanvasView,
                                 currentsCanvasView, oscilloscopeCanvasView, electronicsIICanvasView}) {
    if (view->objectName().toStdString() == canvasName) view->NotifyChanged();
  }
}

void VQGUI::SetHStyle(kit::Hist1F* h, double size) {
  const double s = static_cast<float>(size);
  h->SetTitleSize(s, 'Y');
  h->SetTitleSize(s, 'X');
  h->SetTitleOffset(0.9, 'X');
  h->SetTitleOffset(0.6, 'Y');
  h->SetLabelSize(s, 'Y');
  h->SetLabelSize(s, 'X');
  h->SetNdivisions(4, 'Y', true);
}

// --- Signal files ---------------------------------------------------------------------------------

const std::string& VQGUI::CallSetFileName() {
  fileName = ::CallSetFileName(SignalFileNameInputsFrom(*this, FrontEndSettingsFrom(*this)), GetFileNameOn());
  return fileName;
}

void VQGUI::SetPrintSampling(int n) { Settings::SetPrintSampling(::SetPrintSampling(n, GetSampling())); }

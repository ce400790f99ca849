#pragma once
// The one main window: the plot pages at the left, the control panel at the right. It is the
// settings store of the program (it derives from Settings and keeps it current from its controls),
// owns the sensor grid and the field grids, and answers every control with its handler.
//
// Threads: only the GUI thread touches the widgets. A calculation on another thread reports
// through the Display the window installs (it posts copies to the GUI thread); the result-label
// setters below post the same way and may be called from any thread.

#include <QStringList>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/Canvas.h"
#include "kit/Ellipse.h"
#include "kit/Function.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "settings/Settings.h"
#include "signal/RunSnapshot.h"
#include "solver/Field.h"
#include "solver/Potentials.h"

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class IdCombo;
class NumberEntry;
class WindowDisplay;
namespace kit {
class CanvasView;
}

class VQGUI : public QWidget, public Settings {
  Q_OBJECT

 public:
  // parent: normally none; w x h: the size asked for before the window takes its natural size;
  // arguments: the command line without Qt's own options, the program name first.
  VQGUI(QWidget* parent, int w, int h, const QStringList& arguments);
  ~VQGUI() override;
  VQGUI(const VQGUI&) = delete;
  VQGUI& operator=(const VQGUI&) = delete;

  // The accessors of the store and the slots below share some names.
  using Settings::SetBField;

  // --- Runs -----------------------------------------------------------------------------------
  // Potential and current runs; a start refused or a stop with nothing to stop returns 1.
  // A potential run ("Potentials") happens on the GUI thread inside the call: set-up, solve,
  // fields, drawing and the y-step rule for sensors with gain. It always returns 0.
  virtual int ThreadstartPotential();
  virtual int ThreadstopPotential();
  // "Currents": takes the run's snapshot, disables the buttons of a run and starts the worker,
  // which runs CallCalculateCurrents. Returns 1, doing nothing, while a worker exists.
  virtual int ThreadstartCurrents();
  // Joins a worker that has ended, releases its handle and gives the buttons back: 0. Returns 1
  // when there is no worker or it is still running (it is never cut off).
  virtual int ThreadstopCurrents();

  // --- Current run (worker thread) -------------------------------------------------------------
  // The worker's entry; `window` is the VQGUI. Returns nullptr.
  static void* StartCurrentsCalcTh(void* window);
  // The run driver: one event or a batch, with the run's snapshot; prints, draws and shows its
  // texts through copies posted to the GUI thread.
  void CallCalculateCurrents();
  // The run's settings from the verified entries and the members (GUI thread): the one place a
  // current run takes its settings from.
  RunSnapshot TakeRunSnapshot();
  // The seed of the next run's generator; 0 draws one from the clock. Tests inject one.
  std::uint32_t injectedSeed = 0;
  // Wall time of the last run's events, summed [s] (read after the worker ended).
  struct RunTimings {
    int events = 0, failed = 0;
    double setup = 0, deposition = 0, transport = 0, electronics = 0, drawing = 0, total = 0;
  };
  RunTimings GetLastRunTimings() const { return lastRunTimings_; }

  // --- Potential calculation (GUI thread) ---------------------------------------------------------
  // The set-up ("Set", and the first stage of "Potentials" and "Load"): copies the sensor settings,
  // checks the bias against the gain layer and the geometry, builds the grid with its electrodes
  // and rebins the maps to it. Returns 1, with nothing changed, when it refuses (and while a current
  // run is active).
  int CallBoundaryConditions();
  // One potential run after a set-up; `window` is the VQGUI. Returns nullptr.
  static void* StartPotentialCalcTh(void* window);
  // The solve of one run; its outcome is GetLastSolve().
  void CallCalculatePotentials();
  // New drift and weighting field grids from the grid's potentials; the old ones are released.
  // Returns false, with a red status text naming the cause and no field grids, when their memory is
  // not to be had or a field is not finite or beyond single precision.
  bool CallCalculateFields();
  SolveStatus GetLastSolve() const { return lastSolve_; }
  // Whenever the grid changes: the cut entries and the particle x entry take the limits of a grid
  // of width w (um), and the maps a current run fills take the grid's binning.
  void SetCutLimits(double w);
  void RebinRunMaps();
  // True while the grid holds potentials of a completed solve (or of a load); a set-up clears it.
  bool gridSolved = false;

  // --- Potential and field plots (GUI thread; DrawStrips from any thread) -----------------------
  void FillHist();
  // color: -1 the maps of a fresh set-up; 1, 2 or 4 a full redraw with the profiles in that colour.
  void DrawAllGraph(int color);
  void SetStyle();
  void DrawStrips();
  void DrawCutGraph(int color);
  void DrawDopDensGraph(int color);
  void DrawFieldHist();
  // The field and gain analysis along the drift cut: sets gainon and the gain region, prints the
  // summary and draws the field, gain and weighting-field plots.
  void DrawFieldsAbs(int color);
  // Whether both field grids exist and fit the grid.
  bool FieldsFitGrid() const;

  // While a current run is active the buttons that would rebuild what it reads ("Set",
  // "Potentials", "Load", "Currents" and the ten cut-row buttons) are disabled whatever their own
  // state; they show their own state again when the run ends. Handlers keep setting that own
  // state through SetButtonEnabled.
  void SetRunActive(bool active);
  bool GetRunActive() const { return runActive_; }
  void SetButtonEnabled(QPushButton* button, bool enabled);
  // The button's own state (what it shows when no run is active).
  bool IsButtonEnabled(const QPushButton* button) const;

  // A call to run on the GUI thread, carrying its copies; from any thread, never waiting for the GUI
  // thread. Calls run in the order posted; while some wait, a new one joins them instead of adding
  // to the event queue.
  void PostToGui(std::function<void()> call);

  // --- Result labels and plot style (any thread) -------------------------------------------------
  void SetQLabel(const char* q1, const char* q2, const char* q3, const char* q4, const char* q5,
                 const char* q6, const char* q7, const char* q8, const char* q9);
  void SetAngleLabel(const char* e, const char* h);
  void SetLTLabel(const char* e, const char* h);
  // The common axis style of the one-dimensional histograms of a run.
  static void SetHStyle(kit::Hist1F* h, double size);

  // --- Objects ------------------------------------------------------------------------------------
  // The window's own plot objects; callers draw into them and never replace them.
  std::shared_ptr<kit::Canvas> Getcanvasp() const { return driftCanvas; }
  std::shared_ptr<kit::Canvas> Getcanvaspc() const { return driftPCanvas; }
  std::shared_ptr<kit::Canvas> Getcanvasw() const { return weightCanvas; }
  std::shared_ptr<kit::Canvas> Getcurcanvas() const { return currentsCanvas; }
  std::shared_ptr<kit::Canvas> Getosccanvas() const { return oscilloscopeCanvas; }
  std::shared_ptr<kit::Hist2F> Getdhist() const { return dhist; }
  std::shared_ptr<kit::Hist2F> Getwhist() const { return whist; }
  std::shared_ptr<kit::Hist2F> Getchist() const { return chist; }
  std::shared_ptr<kit::Hist2F> Getchhist() const { return chhist; }
  std::shared_ptr<kit::Hist2F> Getctothist() const { return ctothist; }
  std::shared_ptr<kit::Hist2F> GetExhist() const { return exthist; }
  std::shared_ptr<kit::Hist1F> GetEnhist() const { return enhist; }
  std::shared_ptr<kit::Hist1F> GetMeasEnhist() const { return measEnhist; }
  std::shared_ptr<kit::Ellipse> GetEllipse() const { return ellipse; }
  QLabel* GetCalculatingLabel() const { return statusLabel; }
  // The window's Display, for calculations on this window's settings.
  std::shared_ptr<WindowDisplay> GetWindowDisplay() const { return display_; }

  // --- Signal files -------------------------------------------------------------------------------
  // The automatic base name of the signal files from the entries and settings as they stand, kept
  // in `fileName` ("Creating output file: " and the name printed with the file option on).
  const std::string& CallSetFileName();
  // The signal-file row sampling (held at 1 GS/s or more), stored and reported with the spacing it
  // gives.
  void SetPrintSampling(int n);

  // With no gain species the profile choice is "none" and cannot be changed: start-up and "Load"
  // apply this after selecting the three gain choices.
  void ApplyNoSpeciesRule();
  // Selects the three gain choices (model, species, profile) from a parameter map, each with its
  // handler; a code that names no entry of its list is reported and left alone, and profile 0 with
  // a species chosen keeps the profile the species selected.
  void SelectGainChoices(const ParameterMap& map);

  // --- Owned objects ---------------------------------------------------------------------------------
  Potentials sensorGrid;
  std::shared_ptr<const FieldGrid> driftFieldGrid;
  std::shared_ptr<const FieldGrid> weightingFieldGrid;
  std::thread currentsThread;  // the worker of a current run; joined by the GUI thread only
  int hitX = 0;                // um, x of the present event's hit
  // The Landau fit functions of the batch pair histograms, made at a batch's event 1.
  std::shared_ptr<kit::Function> fitLandau, fitLandau1;
  double driftPlotPosition = 0;   // um
  double weightPlotPosition = 0;  // um
  // The parameter file that the overwrite question of "Save" was asked for (with overwritePending).
  std::string overwritePendingPath;

  // Canvases and plot objects that live as long as the window.
  std::shared_ptr<kit::Canvas> driftCanvas, driftPCanvas, weightCanvas, weightPCanvas, currentsCanvas;
  std::shared_ptr<kit::Canvas> oscilloscopeCanvas, electronicsIICanvas;
  std::shared_ptr<kit::Ellipse> ellipse;
  std::shared_ptr<kit::Hist2F> dhist, whist, dfhist, chist, chhist, ctothist, exthist;
  std::shared_ptr<kit::Hist1F> jhist, enhist, bbjhist, tvthhist, bbtvthhist, measEnhist;
  std::shared_ptr<kit::Hist2F> twtothist, bbtwtothist;
  std::shared_ptr<kit::Graph> driftCutGraph, weightCutGraph, dopingGraph;
  // The other curves of the potential pages, each replaced by the next drawing.
  std::shared_ptr<kit::Graph> fieldGraph, breakdownGraph, gainElectronsGraph, gainHolesGraph, weightAcrossGraph;
  std::shared_ptr<kit::Graph> driftComponentGraph, weightComponentGraph;

  // --- Plot pages ----------------------------------------------------------------------------------
  QTabWidget* plotTab = nullptr;
  // The views of the seven canvases.
  kit::CanvasView *driftCanvasView = nullptr, *driftPCanvasView = nullptr, *weightCanvasView = nullptr;
  kit::CanvasView *weightPCanvasView = nullptr, *currentsCanvasView = nullptr, *oscilloscopeCanvasView = nullptr;
  kit::CanvasView* electronicsIICanvasView = nullptr;
  QPushButton *driftOnStripsButton = nullptr, *driftBetweenStripsButton = nullptr, *driftDrawButton = nullptr;
  QPushButton *driftExButton = nullptr, *driftEyButton = nullptr;
  QPushButton *weightOnStripsButton = nullptr, *weightBetweenStripsButton = nullptr, *weightDrawButton = nullptr;
  QPushButton *weightExButton = nullptr, *weightEyButton = nullptr;
  NumberEntry *driftCutEntry = nullptr, *weightCutEntry = nullptr;
  QWidget* currentsInfoPanel = nullptr;
  std::array<QLabel*, 9> chargeValueLabels{};
  std::array<QLabel*, 2> lorentzAngleLabels{};
  std::array<QLabel*, 2> lifetimeLabels{};

  // --- Control panel, left column -------------------------------------------------------------------
  QWidget* controlPanel = nullptr;
  QLabel* statusLabel = nullptr;
  QPushButton *setButton = nullptr, *potentialsButton = nullptr, *currentsButton = nullptr;
  QPushButton *stopButton = nullptr, *exitButton = nullptr;
  NumberEntry *precisionEntry = nullptr, *samplingEntry = nullptr, *stepXEntry = nullptr, *stepYEntry = nullptr;
  QCheckBox* outputFilesCheck = nullptr;
  QLabel *nameLabel = nullptr, *gsPerSecondLabel = nullptr;
  QLineEdit* outputNameEntry = nullptr;
  NumberEntry* printEntry = nullptr;
  QCheckBox* batchCheck = nullptr;
  QLabel *batchStartLabel = nullptr, *batchCountLabel = nullptr;
  NumberEntry *batchStartEntry = nullptr, *batchCountEntry = nullptr;
  IdCombo* particleCombo = nullptr;
  QLabel *ehPerUmLabel = nullptr, *rangeLabel = nullptr, *durationLabel = nullptr, *energyLabel = nullptr;
  NumberEntry* particleValueEntry = nullptr;
  QLabel *xAngleLabel = nullptr, *yPositionLabel = nullptr, *numberPLabel = nullptr;
  NumberEntry *xPositionEntry = nullptr, *angleEntry = nullptr, *yPositionEntry = nullptr, *numberPEntry = nullptr;
  QCheckBox* randomCheck = nullptr;
  NumberEntry* fluenceEntry = nullptr;
  QRadioButton *neutronsRadio = nullptr, *protonsRadio = nullptr;
  QCheckBox *cceCheck = nullptr, *acceptorCreationCheck = nullptr, *gainQuenchingCheck = nullptr;
  QCheckBox *lnAcceptorCheck = nullptr, *dopingRemovalCheck = nullptr, *allOnCheck = nullptr, *djCheck = nullptr;
  NumberEntry *betaElectronsEntry = nullptr, *betaHolesEntry = nullptr, *quenchEntry = nullptr;
  QRadioButton *djLinearRadio = nullptr, *djStepRadio = nullptr;
  NumberEntry *doubleJunctionEntry = nullptr, *naOverNdEntry = nullptr;
  QLabel *djNeffLabel = nullptr, *djRatioLabel = nullptr;
  QCheckBox *equipotentialCheck = nullptr, *absCurrentCheck = nullptr, *ehMotionCheck = nullptr;
  QCheckBox *bFieldCheck = nullptr, *diffusionCheck = nullptr, *chargeCloudCheck = nullptr;
  NumberEntry *bFieldEntry = nullptr, *temperatureEntry = nullptr;

  // --- Control panel, right column -------------------------------------------------------------------
  QPushButton *saveButton = nullptr, *loadButton = nullptr, *saveGraphButton = nullptr;
  QLineEdit* dataNameEntry = nullptr;
  QRadioButton *siRadio = nullptr, *diamondRadio = nullptr, *sicRadio = nullptr;
  QRadioButton *stripNRadio = nullptr, *stripPRadio = nullptr, *bulkNRadio = nullptr, *bulkPRadio = nullptr;
  NumberEntry *stripNumbEntry = nullptr, *detectHeightEntry = nullptr, *strWidthEntry = nullptr, *strPitchEntry = nullptr;
  IdCombo *gainDopingCombo = nullptr, *gainShapeCombo = nullptr, *gainKindCombo = nullptr;
  NumberEntry *dopLevEntry = nullptr, *gainSclEntry = nullptr, *gainLyrRssEntry = nullptr;
  QCheckBox* forceGainCheck = nullptr;
  NumberEntry *biasVoltageEntry = nullptr, *deplVoltageEntry = nullptr;
  QRadioButton *readoutTopRadio = nullptr, *readoutBackRadio = nullptr;
  QCheckBox* electronicsCheck = nullptr;
  IdCombo* electronicsCombo = nullptr;
  QLabel *cdetLabel = nullptr, *scopeBwLabel = nullptr, *csaImpLabel = nullptr, *csaTimeLabel = nullptr;
  QLabel *csaNoiseLabel = nullptr, *tiImpLabel = nullptr, *tiNoiseLabel = nullptr;
  NumberEntry *capacitanceEntry = nullptr, *inductanceEntry = nullptr, *oscopeBwEntry = nullptr;
  NumberEntry *impedanceEntry = nullptr, *shprTransEntry = nullptr, *shprIntTimeEntry = nullptr;
  NumberEntry *shprDcyTimeEntry = nullptr, *shprNoiseEntry = nullptr, *vthEntry = nullptr;
  NumberEntry *bbImpEntry = nullptr, *bbBwEntry = nullptr, *bbGainEntry = nullptr, *bbNoiseEntry = nullptr;
  NumberEntry* bbVthEntry = nullptr;

 public slots:
  // Particle source and front-end presets.
  void CallSetPart(int id);
  void CallSetCSA(int id);
  void SetTL48On(bool on);
  void SetDN_CSAOn(bool on);

  // Sensor and gain-layer choices.
  void CallSetDetType();
  void CallSetDopingStrip();
  void CallSetDopingBulk();
  void CallSetReadOut();
  void CallSetParticleIrr();
  void CallSetDJType();
  void SetGainDoping(int species);
  void SetGainShape(int profile);
  void SetGainKind(int model);
  void CallSetDopingGL(int species);

  // Option switches.
  void SetBField(bool on);
  void SetOscOn(bool on);
  void SetFileNameOn(bool on);
  void SetBatchOn(bool on);
  void SetBatchRandomOn(bool on);
  void SetForceGain(bool on);
  void SetCCEOn(bool on);
  void SetAllOn(bool on);
  void SetAcceptorCreation(bool on);
  void SetInitialDopRemoval(bool on);
  void SetLnAcceptorCreation(bool on);
  void SetGainQuenching(bool on);
  void SetDJOn(bool on);
  void SetAllButton(int mode);

  // Stop and close.
  int SetStopOn();
  void CloseWindow();

  // Slots whose work belongs to the solver, the current run and the sensor files (SaveData,
  // LoadData and SaveGraph are defined in files/).
  void SetButton();
  void SaveData();
  void LoadData();
  void SaveGraph();
  void SetCutOnStrips();
  void SetCutBetweenStrips();
  void DrawAll();
  void DrawAllw();
  void DrawFieldsAbsX();
  void DrawFieldsAbsY();

 public:
  // GUI-thread side of the Display: what the posted calls apply.
  void ApplyStatus(const std::string& text, std::uint32_t rgb);
  void ApplyCharges(const std::array<std::string, 9>& values);
  void ApplyAngles(const std::string& e, const std::string& h);
  void ApplyLifetimes(const std::string& e, const std::string& h);
  void ApplyCanvasChanged(const std::string& canvasName);

 private slots:
  // Runs the calls posted with PostToGui (invoked by name, so that nothing the worker made travels
  // through Qt's queue).
  void RunPostedCalls();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPlotPages();
  QWidget* BuildCutRow(QWidget* page, bool drift);
  QWidget* BuildInfoPanel(QWidget* page);
  void BuildLeftColumn(QWidget* column, const ParameterMap& map);
  void BuildRightColumn(QWidget* column, const ParameterMap& map, const std::string& dataName);
  void CreatePlotObjects();
  kit::CanvasView* MakeCanvasView(std::shared_ptr<kit::Canvas>& canvas, const char* name, int w, int h,
                                  QWidget* parent);
  void SetCanvasMargins();
  NumberEntry* MirroredEntry(NumberEntry* entry, std::atomic<double>& live);
  // The fluence entry goes off (and the stored fluence to 0) unless another option keeps it.
  void FluenceOff();
  void EnableCurrentsAndPotentials();
  void PrintGainDepth();

  // The set-up and the potential run are refused while a current run is active.
  bool RefusedDuringRun(const char* what);
  // A set-up refused: its red status text, after the label's state has been kept for the next
  // successful set-up to give back.
  using StatusState = std::pair<std::string, std::uint32_t>;
  StatusState CurrentStatus() const;
  void RefuseSetUp(const std::string& text);
  // Runs one stage of "Set" or "Potentials": memory or threads that are not to be had end it on red
  // (`what` names the stage) with "Currents" off, instead of ending the program.
  bool RunGuarded(const char* what, const std::function<void()>& stage);
  // Both cut entries show x (um).
  void SetBothCuts(double x);
  // The x-component ('x') or y-component ('y') profiles of both fields along the drift cut.
  void DrawFieldComponent(char component);
  // pad n of "DriftPCanvas" and of "weightPCanvas".
  std::shared_ptr<kit::Pad> DriftCutPad(int n);
  std::shared_ptr<kit::Pad> WeightCutPad(int n);

  // One event of the current run and the batch statistics after it (worker).
  struct CurrentRunState;
  int RunEvent(CurrentRunState& state, int n);
  void BatchStatistics(CurrentRunState& state, int n);

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  bool postedScheduled_ = false;

  std::shared_ptr<WindowDisplay> display_;
  // The running run's settings, settings store and field grids, taken before the worker starts.
  RunSnapshot runSnapshot_;
  Settings runSettings_;
  std::shared_ptr<const FieldGrid> runDriftField_, runWeightingField_;
  std::atomic<bool> workerEnded_{false};
  RunTimings lastRunTimings_;
  // The status label before a set-up refusal, and as a potential run found it.
  std::optional<StatusState> statusBeforeRefusal_;
  std::optional<StatusState> statusAtRunStart_;
  SolveStatus lastSolve_ = SolveStatus::kFailed;
  bool runActive_ = false;
  bool closing_ = false;
};

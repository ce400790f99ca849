// "Currents" end to end on the start-up defaults: one event with its printed lines, labels, plot and
// status; batches with their event numbers, histograms and fits; stop, close and a second run; the
// seed that makes a run repeatable; and the faults a run used to show (0 K, a missing energy-loss
// file, the motion display's leftovers).

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "CurrentFixture.h"
#include "kit/Canvas.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "signal/CurrentPhaseResult.h"
#include "signal/RunSnapshot.h"
#include "solver/Potentials.h"
#include "window/RunObserver.h"

namespace {

using windowtest::CurrentWindow;
using windowtest::FindLine;
using windowtest::ValueAfter;
constexpr std::uint32_t kGreen = statuscolor::kGreen;
constexpr std::uint32_t kRed = statuscolor::kRed;

TEST_F(CurrentWindow, OneMipThroughTheReadOutStrip) {
  vq::Line() << std::setprecision(6) << "";
  console.Clear();
  Press(gui->currentsButton);
  // The run locks what would rebuild the grid it reads.
  for (QPushButton* b : windowtest::RunButtons(*gui)) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_TRUE(gui->stopButton->isEnabled());
  EXPECT_EQ(gui->ThreadstartCurrents(), 1);  // a second start while it runs
  ASSERT_TRUE(windowtest::WaitForRun(*gui));
  for (QPushButton* b : windowtest::RunButtons(*gui)) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

  const std::vector<std::string> lines = console.Lines();
  // The input summary, then the seed, then the event.
  int at = FindLine(lines, " ========= Inputs to Simulation =================");
  ASSERT_GE(at, 0);
  const char* summary[] = {"Time step in simulation = 1 ps ", "Space mesh in simulation x = ",
                           "Space mesh in simulation y = ", "Temperature set to = 300 Kelvin", "Detector Type: 0",
                           "Random seed: 20240611", "Processing event 1"};
  for (const char* line : summary) {
    const int next = FindLine(lines, line, at + 1);
    EXPECT_EQ(next, at + 1) << line;
    at = std::max(at, next);
  }
  std::ostringstream mesh;
  mesh << "Space mesh in simulation y = " << gui->sensorGrid.GetBinSizey() << " micron ";
  EXPECT_EQ(lines[static_cast<std::size_t>(FindLine(lines, "Space mesh in simulation y = "))], mesh.str());
  // The event's own lines, in their order.
  for (const char* line : {"Particle hits at 452 micron on the x axis", "Lorentz angle for electrons: ",
                           "Gain starts at = 0 and ends at = 0", "Maximum time limit simulated 30 nanoseconds ",
                           " ========= Results =================", "Done: Current = 0 at Time = ",
                           "Gain in simulation = 1", "Undersampling for display = 2", "Integral of current: ",
                           "Total number of e-h pair simulated = ", "Total number of e-h pair  = ",
                           "================================================================="}) {
    const int next = FindLine(lines, line, at + 1);
    EXPECT_GT(next, at) << line;
    at = std::max(at, next);
  }
  EXPECT_EQ(FindLine(lines, "Run finished: "), -1);

  // Without trapping every pair induces one elementary charge on the strip it crosses (electrons
  // arrive at the n-type strip: the charge is negative).
  const double pairs = ValueAfter(lines, "Total number of e-h pair  = ");
  const double induced = gui->chargeValueLabels[8]->text().toDouble();
  EXPECT_GT(pairs, 10000);
  EXPECT_NEAR(-induced / pairs, 1, 0.01);
  EXPECT_NEAR(std::fabs(ValueAfter(lines, "Integral of current: ")) * 1e-15 / 1.602177e-19 / pairs, 1, 0.01);
  // Electrons and holes share it; nothing comes from gain.
  const double e = gui->chargeValueLabels[0]->text().toDouble(), h = gui->chargeValueLabels[1]->text().toDouble();
  EXPECT_NEAR((e + h) / induced, 1, 1e-3);
  EXPECT_GT(e / induced, 0.2);
  EXPECT_GT(h / induced, 0.2);
  for (int i : {3, 4, 5}) EXPECT_EQ(gui->chargeValueLabels[i]->text(), "0");
  EXPECT_EQ(gui->chargeValueLabels[6]->text(), gui->chargeValueLabels[0]->text());
  EXPECT_EQ(gui->lorentzAngleLabels[0]->text(), "-0.00");
  EXPECT_EQ(gui->lorentzAngleLabels[1]->text(), "0.00");

  EXPECT_EQ(gui->statusLabel->text().toStdString().rfind("Done: Current = 0 at Time = ", 0), 0u);
  EXPECT_TRUE(gui->statusLabel->text().endsWith(" ns "));
  EXPECT_EQ(Background(), kGreen);

  // Total, holes and electrons on the currents page, the total in green, width 5.
  const std::vector<kit::DrawItem> items = gui->currentsCanvas->Items();
  ASSERT_EQ(items.size(), 3u);
  const auto total = std::dynamic_pointer_cast<kit::Graph>(items[0].object);
  ASSERT_TRUE(total);
  EXPECT_EQ(items[0].option, "AL");
  EXPECT_EQ(total->GetLine().color, 3);
  EXPECT_EQ(total->GetLine().width, 5);
  EXPECT_GT(total->GetN(), 1000);
  EXPECT_EQ(std::dynamic_pointer_cast<kit::Graph>(items[1].object)->GetLine().color, 4);
  EXPECT_EQ(std::dynamic_pointer_cast<kit::Graph>(items[2].object)->GetLine().color, 2);
  // The generated pairs per micron on the drift page.
  EXPECT_EQ(gui->enhist->GetTitle(), "Initial # of e/h per micron ");
  EXPECT_GT(gui->enhist->GetEntries(), 100);
}

TEST_F(CurrentWindow, BatchesRunTheirNumberedEvents) {
  const struct {
    double start, count;
    std::vector<int> events;
    const char* end;
  } cases[] = {{1, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Run finished: 10 events"},
               {1, 0, {}, "Run finished: 0 events"},
               {3, 2.5, {3, 4}, "Run finished: 2.5 events"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    Batch(c.start, c.count);
    RunCurrents();
    EXPECT_EQ(Events(), c.events);
    EXPECT_TRUE(console.Has(c.end));
    EXPECT_EQ(gui->statusLabel->text().toStdString(), "Done running in batch.");
    EXPECT_EQ(Background(), kGreen);
    // In batch mode the events print neither the mobilities nor the results header.
    EXPECT_FALSE(console.Contains("Mobility e = "));
    EXPECT_FALSE(console.Contains(" ========= Results ================="));
    for (QPushButton* b : windowtest::RunButtons(*gui)) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
  // Every batch starts both pair histograms anew; the last one's two events are drawn on the drift page.
  EXPECT_EQ(gui->enhist->GetEntries(), 2);
  EXPECT_EQ(gui->measEnhist->GetEntries(), 2);
  EXPECT_EQ(gui->driftPCanvas->NumberOfPads(), 2);
}

TEST_F(CurrentWindow, StopEndsABatchAfterItsEventAndTheNextRunRuns) {
  Batch(1, 1000);
  std::atomic<bool> secondEvent{false};
  recorder->onStatus = [&](const std::string& text) {
    if (text == " Event  #  2 ") secondEvent = true;
  };
  console.Clear();
  Press(gui->currentsButton);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!secondEvent && std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(secondEvent);
  gui->stopButton->click();
  ASSERT_TRUE(windowtest::WaitForRun(*gui));
  recorder->onStatus = nullptr;
  // The event under way when " Stop " came ended the run.
  const std::vector<int> events = Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_LE(events.size(), 4u);
  EXPECT_TRUE(console.Has("Run finished: 1e+03 events") || console.Has("Run finished: 1000 events"));
  EXPECT_FALSE(gui->Getstopped());
  EXPECT_TRUE(gui->currentsButton->isEnabled());

  gui->batchCheck->setChecked(false);
  RunCurrents();
  EXPECT_EQ(Events(), std::vector<int>{1});
  EXPECT_TRUE(console.Contains("Total number of e-h pair simulated = "));
  EXPECT_EQ(Background(), kGreen);
}

TEST_F(CurrentWindow, AStrayStopDoesNotCutTheNextRun) {
  gui->stopButton->click();
  RunCurrents();
  // The event ran to its own end, not to the stop.
  EXPECT_TRUE(console.Contains(" ========= Results ================="));
  EXPECT_FALSE(gui->Getstopped());
}

TEST_F(CurrentWindow, TheSameSeedRepeatsARunAndTheMotionDisplayChangesNothing) {
  // Random hits, a Landau deposit and diffusion: every kind of draw of the run matters.
  windowtest::Pick(gui->particleCombo, 3);
  gui->randomCheck->setChecked(true);
  gui->diffusionCheck->setChecked(true);
  gui->precisionEntry->SetNumber(50);
  Batch(1, 2);
  RunCurrents();
  const std::string first = console.Text();
  RunCurrents();
  EXPECT_EQ(console.Text(), first);
  // With the motion display the run draws every step of its carriers, and computes the same.
  gui->ehMotionCheck->setChecked(true);
  RunCurrents();
  EXPECT_EQ(console.Text(), first);
  EXPECT_EQ(gui->driftPCanvas->NumberOfPads(), 2);
  EXPECT_GT(gui->chist->Integral() + gui->chhist->Integral(), 0);
  gui->injectedSeed = 7;
  RunCurrents();
  EXPECT_NE(console.Text(), first);
}

TEST_F(CurrentWindow, LandauBatchFitsOverTheDisplayedRangeWithinTheLimits) {
  windowtest::Pick(gui->particleCombo, 3);
  gui->precisionEntry->SetNumber(50);
  Batch(1, 22);
  RunCurrents();
  ASSERT_TRUE(gui->fitLandau && gui->fitLandau1);
  // "Enhist" shows 0..500: the curve of its fit spans that, and its MPV keeps to 30..200.
  const std::vector<kit::Function> onEnhist = gui->enhist->GetFunctions();
  ASSERT_EQ(onEnhist.size(), 1u);
  EXPECT_EQ(onEnhist[0].GetName(), "FitLandau");
  EXPECT_DOUBLE_EQ(onEnhist[0].GetXmin(), 0);
  EXPECT_DOUBLE_EQ(onEnhist[0].GetXmax(), 500);
  EXPECT_GE(gui->fitLandau->GetParameter(1), 30);
  EXPECT_LE(gui->fitLandau->GetParameter(1), 200);
  // The width's limits become 0..10 RMS of the data, whatever the run asked for.
  EXPECT_GE(gui->fitLandau->GetParameter(2), 0);
  EXPECT_LE(gui->fitLandau->GetParameter(2), 10 * gui->enhist->GetRMS() + 1e-9);
  // Without gain "MeasEnhist" shows 0..500 and peaks near 75 pairs per micron, below its MPV limits:
  // the MPV stays at 100 or above.
  const std::vector<kit::Function> onMeas = gui->measEnhist->GetFunctions();
  ASSERT_EQ(onMeas.size(), 1u);
  EXPECT_DOUBLE_EQ(onMeas[0].GetXmax(), 500);
  EXPECT_LT(gui->measEnhist->GetBinCenter(gui->measEnhist->GetMaximumBin()), 100);
  EXPECT_GE(gui->fitLandau1->GetParameter(1), 100);
  EXPECT_EQ(gui->enhist->GetEntries(), 22);
}

TEST_F(CurrentWindow, TheTimingHistogramOfOneBinIsNotFitted) {
  // With the electronics on the batch fills the timing histograms; with thresholds that no output
  // reaches every event lands in the bin at 0, too few for a "gaus" fit at event 10.
  gui->electronicsCheck->setChecked(true);
  gui->vthEntry->SetNumber(1000);
  gui->bbVthEntry->SetNumber(1000);
  gui->precisionEntry->SetNumber(100);
  Batch(1, 10);
  RunCurrents();
  EXPECT_EQ(gui->tvthhist->GetEntries(), 10);
  EXPECT_TRUE(gui->tvthhist->GetFunctions().empty());
  EXPECT_EQ(gui->oscilloscopeCanvas->NumberOfPads(), 2);
}

TEST_F(CurrentWindow, ZeroKelvinRunsAtOneKelvin) {
  gui->temperatureEntry->SetNumber(0);
  gui->chargeCloudCheck->setChecked(true);
  gui->precisionEntry->SetNumber(50);
  RunCurrents();
  EXPECT_TRUE(console.Has("Temperature set to = 1 Kelvin"));
  const double q = ValueAfter(console.Lines(), "Integral of current: ");
  EXPECT_TRUE(std::isfinite(q));
  EXPECT_GT(std::fabs(q), 0) << console.Text();
  EXPECT_EQ(gui->chargeValueLabels[8]->text().toStdString().find("nan"), std::string::npos);
}

TEST_F(CurrentWindow, WithoutTheEnergyLossFileTheSourcesThatNeedItRefuse) {
  std::filesystem::remove("Geant_Tesk.h5");
  RunCurrents();
  EXPECT_TRUE(Events().empty());
  EXPECT_NE(gui->statusLabel->text().toStdString().find("Geant_Tesk.h5"), std::string::npos);
  EXPECT_EQ(Background(), kRed);
  EXPECT_TRUE(console.Contains("Geant_Tesk.h5"));
  for (QPushButton* b : windowtest::RunButtons(*gui)) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  // The current pulse needs no such file.
  windowtest::Pick(gui->particleCombo, 7);
  RunCurrents();
  EXPECT_EQ(Events(), std::vector<int>{1});
  EXPECT_TRUE(console.Has("Electronic pulse"));
  EXPECT_FALSE(console.Contains("Particle hits at"));
  EXPECT_EQ(Background(), kGreen);
}

// The run's settings come from the entries with their units and holds.
TEST(RunSnapshot, TakenFromTheEntriesWithTheirUnits) {
  windowtest::WorkFolder folder;
  windowtest::Console console;
  auto gui = windowtest::StartWindow();
  gui->samplingEntry->SetNumber(0.5);
  gui->precisionEntry->SetNumber(7.9);
  gui->bbGainEntry->SetNumber(4.7);
  gui->oscopeBwEntry->SetNumber(0);
  gui->temperatureEntry->SetNumber(0);
  gui->bFieldEntry->SetNumber(2);
  gui->particleValueEntry->SetNumber(12);
  RunSnapshot r = gui->TakeRunSnapshot();
  EXPECT_DOUBLE_EQ(r.transport.timeStepS, 0.5e-12);
  EXPECT_EQ(r.transport.pairsPerCarrier, 7);
  EXPECT_DOUBLE_EQ(gui->GetBBGain(), 4700);
  EXPECT_EQ(r.frontEnd.scopeBandwidth_GHz, 1);  // 0 GHz would make the time constants infinite
  EXPECT_EQ(r.sensor.temperatureK, 1);         // 0 K is held at 1 K
  EXPECT_EQ(r.sensor.magneticFieldT, 0);       // the B-field check is off
  EXPECT_EQ(r.source.alphaRangeUm, 12);
  EXPECT_EQ(r.source.xRayRangeUm, 16);
  EXPECT_FALSE(r.batch.batchOn);
  EXPECT_EQ(r.batch.firstEvent, 1);
  EXPECT_EQ(r.batch.lastEvent, 1);
  gui->bFieldCheck->setChecked(true);
  gui->batchCheck->setChecked(true);
  gui->batchStartEntry->SetNumber(3);
  gui->batchCountEntry->SetNumber(2.5);
  r = gui->TakeRunSnapshot();
  EXPECT_EQ(r.sensor.magneticFieldT, 2);
  EXPECT_EQ(r.batch.firstEvent, 3);
  EXPECT_EQ(r.batch.lastEvent, 4);
  EXPECT_EQ(r.batch.countEntry, 2.5);
}

// The motion display shows one step: the first step of an event shows nothing of the last event.
TEST(RunObserver, TheMotionDisplayStartsEachEventEmpty) {
  windowtest::Console console;
  Potentials grid(200, 3, 300, 200);
  RunPages pages;
  pages.pairCanvas = kit::Canvas::Create("DriftPCanvas", "", 600, 400);
  for (auto* h : {&pages.chist, &pages.chhist, &pages.ctothist})
    *h = std::make_shared<kit::Hist2F>("h", "", grid.GetXMAX(), 0, grid.GetXMAX() * grid.GetBinSizex(),
                                       grid.GetYMAX(), 0, grid.GetYMAX() * grid.GetBinSizey());
  CanvasUpdates updates(nullptr, std::chrono::milliseconds(0));
  RunObserver observer(pages, nullptr, updates);
  RunSnapshot run;
  run.transport.motionDisplayOn = true;
  EventSetup event;
  const std::vector<CarrierPoint> first = {{100, 50, 0}, {200, 60, 1}}, second = {{400, 150, 0}};
  observer.EventStarted(grid, run, event);
  ASSERT_TRUE(observer.WantsMotion());
  observer.Motion(0, 0, first, 5);
  EXPECT_EQ(pages.chist->Integral(), 5);
  EXPECT_EQ(pages.chhist->Integral(), 5);
  observer.EventStarted(grid, run, event);
  observer.Motion(0, 0, second, 5);
  EXPECT_EQ(pages.chist->Integral(), 5);
  EXPECT_EQ(pages.chist->GetBinContent(pages.chist->FindBin(400, 150)), 5);
  EXPECT_EQ(pages.chhist->Integral(), 0);
  EXPECT_EQ(pages.ctothist->Integral(), -5);
  EXPECT_EQ(pages.pairCanvas->NumberOfPads(), 2);
}

// A canvas drawn into at every event reaches its view at most once per interval, and the last
// drawing always does.
TEST(CanvasUpdates, ACanvasReachesItsViewAtMostOncePerInterval) {
  class Count final : public vq::Display {
   public:
    void ShowStatus(const std::string&, std::uint32_t) override {}
    void ShowCharges(const std::string (&)[9]) override {}
    void ShowAngles(const std::string&, const std::string&) override {}
    void ShowLifetimes(const std::string&, const std::string&) override {}
    void CanvasChanged(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
  };
  auto shown = std::make_shared<Count>();
  auto canvas = kit::Canvas::Create("CurrentsCanvas", "", 600, 400);
  CanvasUpdates updates(shown, std::chrono::milliseconds(60));
  const std::uint64_t before = canvas->Version();
  for (int i = 0; i < 1000; ++i) updates.Changed(canvas, "CurrentsCanvas");
  EXPECT_EQ(shown->names, std::vector<std::string>{"CurrentsCanvas"});
  EXPECT_EQ(canvas->Version(), before + 1);
  updates.Flush();
  EXPECT_EQ(shown->names.size(), 2u);
  updates.Flush();  // nothing new
  EXPECT_EQ(shown->names.size(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(70));
  updates.Changed(canvas, "CurrentsCanvas");
  EXPECT_EQ(shown->names.size(), 3u);
}

// Closing the window during a batch ends the program with status 0 before the event under way
// would have ended.
void CloseDuringBatch(bool byButton) {
  windowtest::WorkFolder folder;
  windowtest::Console console;
  windowtest::CopyEnergyLossFile();
  auto gui = windowtest::StartWindow();
  gui->setButton->click();
  gui->potentialsButton->click();
  gui->batchCheck->setChecked(true);
  gui->batchCountEntry->SetNumber(1000);
  using Clock = std::chrono::steady_clock;
  std::atomic<int> events{0};
  std::atomic<Clock::rep> firstEventAt{0}, secondEventAt{0};
  class Watch final : public vq::Display {
   public:
    explicit Watch(std::function<void(const std::string&)> f) : f_(std::move(f)) {}
    void ShowStatus(const std::string& t, std::uint32_t) override { f_(t); }
    void ShowCharges(const std::string (&)[9]) override {}
    void ShowAngles(const std::string&, const std::string&) override {}
    void ShowLifetimes(const std::string&, const std::string&) override {}
    void CanvasChanged(const std::string&) override {}

   private:
    std::function<void(const std::string&)> f_;
  };
  gui->SetDisplay(std::make_shared<Watch>([&](const std::string& t) {
    if (t.rfind(" Event  #  ", 0) != 0) return;
    const int n = ++events;
    if (n == 1) firstEventAt = Clock::now().time_since_epoch().count();
    if (n == 2) secondEventAt = Clock::now().time_since_epoch().count();
  }));
  gui->currentsButton->click();
  Clock::time_point closedAt;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, gui.get(), [&] {
    if (events < 2) return;
    poll.stop();
    closedAt = Clock::now();
    if (byButton) gui->exitButton->click();
    else gui->close();
  });
  poll.start(1);
  const int status = QApplication::exec();
  const double closing = std::chrono::duration<double>(Clock::now() - closedAt).count();
  const double event = static_cast<double>(secondEventAt - firstEventAt) * Clock::period::num / Clock::period::den;
  std::_Exit(status == 0 && !gui->currentsThread.joinable() && closing < event ? 0 : 3);
}

TEST(CloseDeathTest, ClosingDuringABatchEndsWithinOneEvent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CloseDuringBatch(false), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CloseDuringBatch(true), ::testing::ExitedWithCode(0), "");
}

}  // namespace

// One whole event with a settings store, as the run driver calls it: what a stop during the
// transport leaves with the electronics on and off, what a complete event hands on (timing results,
// signal file, electronics for the plots), and a signal file that fails while its rows are written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ElectronicsTestSupport.h"
#include "SignalTestSupport.h"
#include "signal/Transport.h"
#include "signal/TransportObserver.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;
using signaltest::ConsoleCapture;

namespace {

// What the plots would be given.
class PlotRecorder final : public TransportObserver {
 public:
  void EventCompleted(const CurrentPhaseResult&, const ElectronicsResult* e, const RunSnapshot&,
                      const EventSetup&) override {
    ++events;
    withElectronics = e != nullptr;
  }
  int events = 0;
  bool withElectronics = false;
};

// 200 pairs in the middle of a 50 um pad at 50 V, with the start-up front end at 2 ps steps and the
// signal files going to a folder of the test's own.
class Event : public testing::Test {
 protected:
  Event() : pad(200, 21, 0.25, 1.0, 50), rng(5), run(rng, 1) {
    folder = fs::temp_directory_path() / ("vq_event_" + std::to_string(::getpid()) + "_" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    store = electronicsref::StartUpSettings();
    store.SetSampling(2);
    store.fileNameOn = true;
    store.SetPrintSampling(1000);
    store.Live().SetOutputName((folder / "vq").string());
    store.SetDisplay(display);
    run.snapshot = signaltest::PlainSnapshot();
    run.display = display;
    run.settings = &store;
    run.observer = &plots;
    run.stop = store.StopFlag();
  }
  ~Event() override { fs::remove_all(folder); }

  int Run() {
    signaltest::PlacePoint(pad.grid, carriers, 200, 10.5, 25);
    ConsoleCapture console;
    const int rc = CalculateCurrents(pad.grid, *pad.drift, *pad.weighting, carriers, run, 1);
    lines = console.Text();
    return rc;
  }
  fs::path File() const { return store.fileName + "_1.txt"; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  }
  bool Printed(const std::string& text) const { return lines.find(text) != std::string::npos; }

  signaltest::UniformPad pad;
  kit::Random rng;
  RunContext run;
  Settings store;
  std::shared_ptr<signaltest::RecordingDisplay> display = std::make_shared<signaltest::RecordingDisplay>();
  PlotRecorder plots;
  std::vector<Carriers> carriers = std::vector<Carriers>(10000);
  fs::path folder;
  std::string lines;
};

}  // namespace

TEST_F(Event, AStopDuringTheTransport) {
  const struct {
    bool electronics;
    bool summary;    // the event goes on to its summary and plots
    bool fileRows;
  } cases[] = {{true, false, false}, {false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.electronics ? "electronics on" : "electronics off");
    store.oscOn = c.electronics;
    store.SetCSATVth(-1);  // what an earlier event left
    plots.events = 0;
    store.Setstopped(true);
    EXPECT_EQ(Run(), 0);
    store.Setstopped(false);
    EXPECT_TRUE(run.currents.stoppedDuringLoop);
    EXPECT_EQ(Printed("Exiting currents calculation"), c.electronics);
    // With the electronics on the whole response still ran: its area is printed before the stop.
    EXPECT_EQ(Printed("Signal Area = "), c.electronics);
    EXPECT_FALSE(Printed("CSA Vth = "));
    EXPECT_EQ(Printed("Total number of e-h pair simulated = "), c.summary);
    EXPECT_EQ(plots.events, c.summary ? 1 : 0);
    EXPECT_EQ(store.GetCSATVth(), -1);
    // The file is in place, empty after a stop with the electronics on.
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(fs::file_size(File()) > 0, c.fileRows);
    EXPECT_EQ(Files().size(), 1u);
    fs::remove(File());
  }
}

TEST_F(Event, ACompleteEventHandsOnItsElectronics) {
  store.oscOn = true;
  store.SetCSATVth(-1);
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Printed("Creating output file: " + store.fileName + "\n"));
  EXPECT_EQ(File().parent_path(), folder);
  // The timing results wait in the store for the batch statistics, and the plots get the outputs.
  ASSERT_TRUE(run.electronics);
  EXPECT_NEAR(store.GetCSATVth(), run.electronics->timing.csaRise_ns, 1e-12);
  EXPECT_GT(store.GetCSATVth(), 0);
  EXPECT_EQ(plots.events, 1);
  EXPECT_TRUE(plots.withElectronics);
  // One row per sample of the electronics window, after the five header lines.
  std::ifstream in(File());
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  EXPECT_EQ(n, 5 + run.electronics->windowSamples);
  // The next event starts without the last one's electronics.
  store.oscOn = false;
  ASSERT_EQ(Run(), 0);
  EXPECT_FALSE(run.electronics);
  EXPECT_FALSE(plots.withElectronics);
}

TEST_F(Event, AFileThatFailsWhileItsRowsAreWrittenFailsTheEvent) {
  store.oscOn = true;
  int rc = 0;
  {
    const vqtest::FileSizeLimit full(4096);
    ASSERT_TRUE(full.Holds());
    rc = Run();
  }
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(run.currents.failed);
  const std::string unable = "Unable to write " + File().string() + " file";
  EXPECT_TRUE(Printed(unable + "\n"));
  EXPECT_EQ(display->status, unable);
  EXPECT_EQ(display->color, statuscolor::kRed);
  EXPECT_FALSE(Printed("Total number of e-h pair simulated = "));
  EXPECT_EQ(plots.events, 0);
  EXPECT_TRUE(Files().empty());
}

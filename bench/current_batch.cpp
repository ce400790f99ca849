// A batch of 100 minimum-ionising events on the start-up default sensor, run through the window as a
// user runs it ("Set", "Potentials", batch mode on, "Currents"), on the offscreen platform. Reports
// the split of an event's wall time (transport set-up, deposition, transport, electronics, hand-off
// to drawing, and the rest of the driver), and how long the GUI thread was busy at a time while the
// batch ran: the longest gap between two turns of its event loop. With the electronics off, with
// the page of the currents and then the drift page (with the batch histograms) in front; then with
// the electronics on, the currents page in front, for the two windows the electronics meet: the
// generic CSA (4/6 ns), whose window fills the 30 ns of 2 ps samples (N_sh = 15000), and a current
// pulse longer than the window at 1 ps (N_sh = 30000).
//
// A timed run, not a Google Benchmark: bench_current_batch [events]

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "settings/Console.h"
#include "window/IdCombo.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

#include <QCheckBox>

namespace {

struct Gaps {
  double longestMs = 0;
  double meanMs = 0;
  long turns = 0;
};

// Runs "Currents" and serves the event loop until the worker has been joined, timing each turn.
Gaps RunAndWatch(VQGUI& gui) {
  Gaps g;
  QElapsedTimer clock;
  clock.start();
  double last = 0, sum = 0;
  QTimer turn;
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const double now = clock.nsecsElapsed() * 1e-6;
    g.longestMs = std::max(g.longestMs, now - last);
    sum += now - last;
    ++g.turns;
    last = now;
  });
  gui.currentsButton->click();
  turn.start(0);
  last = clock.nsecsElapsed() * 1e-6;
  while (gui.GetRunActive()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  turn.stop();
  g.meanMs = g.turns ? sum / g.turns : 0;
  return g;
}

void Report(const char* page, const VQGUI::RunTimings& t, const Gaps& g) {
  const double n = std::max(1, t.events);
  const double perEvent = t.total / n;
  const double rest = t.total - t.setup - t.deposition - t.transport - t.electronics - t.drawing;
  auto line = [&](const char* what, double s) {
    std::printf("  %-28s %9.2f ms  %6.2f %%\n", what, 1e3 * s / n, 100 * s / t.total);
  };
  std::printf("%s in front: %d events (%d failed), %.2f s, %.1f ms per event\n", page, t.events, t.failed, t.total,
              1e3 * perEvent);
  line("transport set-up", t.setup);
  line("deposition", t.deposition);
  line("transport", t.transport);
  line("electronics", t.electronics);
  line("hand-off to drawing", t.drawing);
  line("rest of the driver", rest);
  std::printf("  everything but the transport: %.2f %% of the event's time\n",
              100 * (t.total - t.transport) / t.total);
  std::printf("  GUI thread: longest busy stretch %.1f ms, mean turn %.3f ms over %ld turns\n", g.longestMs, g.meanMs,
              g.turns);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int events = argc > 1 ? std::atoi(argv[1]) : 100;
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");

  // A working folder of its own, with the energy-loss data.
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "velquin-bench-batch";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work / "sensors" / "data");
  const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
  std::filesystem::copy_file(data / "Geant_Tesk.h5", work / "Geant_Tesk.h5");
  std::filesystem::current_path(work);

  std::ostringstream quiet;
  vq::CaptureConsole(&quiet);
  VQGUI gui(nullptr, 1000, 1000, QStringList{"velquin"});
  gui.setButton->click();
  gui.potentialsButton->click();
  gui.batchCheck->setChecked(true);
  gui.batchStartEntry->SetNumber(1);
  gui.batchCountEntry->SetNumber(events);
  for (int page : {2, 0}) {
    gui.plotTab->setCurrentIndex(page);
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
    const Gaps g = RunAndWatch(gui);
    quiet.str("");
    Report(page == 2 ? "\"Currents and Oscilloscope\"" : "\"Drift Potential\"", gui.GetLastRunTimings(), g);
  }

  // The electronics on, with the currents page in front.
  gui.electronicsCheck->setChecked(true);
  gui.plotTab->setCurrentIndex(2);
  const struct {
    const char* what;
    int preset, combo;   // the front-end preset and the particle source's combo id
    double value;        // the source's value entry (0: as the source sets it)
  } runs[] = {{"Electronics on, generic CSA (N_sh = 15000)", kGenericCSA, 1, 0},
              {"Electronics on, a 40 ns current pulse (N_sh = 30000)", kDNCSA, 7, 40}};
  for (const auto& r : runs) {
    gui.electronicsCombo->Select(r.preset, true);
    gui.particleCombo->Select(r.combo, true);
    if (r.value > 0) gui.particleValueEntry->SetNumber(r.value);
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
    const Gaps g = RunAndWatch(gui);
    const bool window = quiet.str().find(r.combo == 7 ? "Imaxsh = 30000" : "Imaxsh = 15000") != std::string::npos;
    quiet.str("");
    Report(r.what, gui.GetLastRunTimings(), g);
    if (!window) std::printf("  (the electronics window was not the one named)\n");
  }
  vq::CaptureConsole(nullptr);
  std::filesystem::current_path(work.parent_path());
  std::filesystem::remove_all(work);
  return 0;
}

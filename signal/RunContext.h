#pragma once
// What one current run keeps from event to event for its physics: the run's settings (fixed when it
// starts) and the present event's setup, the run's random generator, the energy-loss tables, the
// stop flag, where status texts go, the observer that shows what an event does, the plot objects
// the deposition marks, the transport tables built once per run, and the present event's currents
// and electronics.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "settings/Display.h"
#include "signal/CurrentPhaseResult.h"
#include "signal/Electronics.h"
#include "signal/EnergyLoss.h"
#include "signal/RunSnapshot.h"

namespace kit {
class Canvas;
class Ellipse;
class Hist1F;
class Pad;
class Random;
}  // namespace kit

class Settings;
class TransportObserver;
class TransportTables;

// The window's plot objects that the deposition draws into and that an event fills. Any of them may
// be empty; nothing is then drawn there. After changing a canvas the physics calls Update() on it
// and Display::CanvasChanged with its name.
struct SignalPlots {
  std::shared_ptr<kit::Canvas> driftCanvas;  // "DriftCanvas": the deposit marked on the drift map
  std::shared_ptr<kit::Hist1F> enhist;       // "Enhist": generated pairs per micron
  std::shared_ptr<kit::Hist1F> measEnhist;   // "MeasEnhist": measured pairs per micron
  std::shared_ptr<const kit::Ellipse> ellipse;  // the window's marker of deposited charge
  // Draws the drift-potential map on a pad: the potential palette, "dhist" with "COLZ", the strips.
  std::function<void(kit::Pad&)> drawMap;
};

struct RunContext {
  // The generator must outlive the context; runPrecision is the PRECISION entry copied at the
  // start of the run (the alpha sources use 50 times it).
  RunContext(kit::Random& random, int runPrecision);
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  bool Stopped() const { return stop->load(std::memory_order_relaxed); }
  vq::Display& Show() const { return *display; }

  kit::Random& random;
  int runPrecision;
  RunSnapshot snapshot;  // the run's settings
  EventSetup event;      // the present event
  EnergyLossData energyLoss;  // LoadEnergyLossFile(kEnergyLossFile) by the driver, once per run
  SignalPlots plots;
  // " Stop ": shared with the settings store the run was started from (Settings::StopFlag).
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  // Status texts and lifetimes; never null.
  std::shared_ptr<vq::Display> display = std::make_shared<vq::NullDisplay>();
  // What the event shows; none: nothing is drawn.
  TransportObserver* observer = nullptr;
  // The run's copy of the settings store: each event takes its front-end settings and the entries of
  // its signal-file name from it, and leaves its timing results there for the batch statistics.
  // Without it an event uses the snapshot's front end and writes no signal file.
  Settings* settings = nullptr;
  CurrentPhaseResult currents;  // the present event's currents and charges
  // The present event's electronics, when they ran (the electronics on).
  std::optional<ElectronicsResult> electronics;
  std::unique_ptr<TransportTables> tables;
};

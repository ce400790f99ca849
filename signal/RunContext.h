#pragma once
// What one current run keeps from event to event for its physics: the run's settings (fixed when it
// starts) and the present event's setup, the run's random generator, the energy-loss tables, the
// stop flag, where status texts go, the observer that shows what an event does, the plot objects
// the deposition marks, and the transport tables built once per run.

#include <atomic>
#include <functional>
#include <memory>

#include "settings/Display.h"
#include "signal/EnergyLoss.h"
#include "signal/CurrentPhaseResult.h"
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
  // The run's copy of the settings store, for what still takes one (the front-end set-up below, and
  // the timing results the electronics leave there for the batch statistics).
  Settings* settings = nullptr;
  // The front-end set-up that runs inside the transport's set-up, after its information lines
  // (capacitance, noise and time constants); returns the CSA input time constant [s]. It is given
  // the run's settings store. Without it, or without that store, the transport uses
  // CsaInputTimeConstant.
  std::function<double(const Settings&)> frontEndSetup;
  CurrentPhaseResult currents;  // the present event's currents and charges
  std::unique_ptr<TransportTables> tables;
};

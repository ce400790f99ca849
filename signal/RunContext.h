#pragma once
// What one current run keeps from event to event for its physics: the run's random generator, the
// precision of the run, the energy-loss tables, the plot objects the window lends, and the
// transport tables built once per run.

#include <functional>
#include <memory>

#include "signal/EnergyLoss.h"

namespace kit {
class Canvas;
class Ellipse;
class Hist1F;
class Hist2F;
class Pad;
class Random;
}  // namespace kit

class Settings;
class TransportTables;

// The window's plot objects that deposition and transport draw into. Any of them may be empty;
// nothing is then drawn there. After changing a canvas the physics calls Update() on it and
// Settings::Show().CanvasChanged with its name.
struct SignalPlots {
  std::shared_ptr<kit::Canvas> driftCanvas;  // "DriftCanvas"
  std::shared_ptr<kit::Canvas> pairCanvas;   // "DriftPCanvas"
  std::shared_ptr<kit::Hist1F> enhist;       // "Enhist"
  std::shared_ptr<kit::Hist1F> measEnhist;   // "MeasEnhist"
  std::shared_ptr<kit::Hist2F> chist;        // electron positions of the motion display
  std::shared_ptr<kit::Hist2F> chhist;       // hole positions
  std::shared_ptr<kit::Hist2F> ctothist;     // net charge
  std::shared_ptr<kit::Hist2F> exthist;      // field of the charge cloud at the end of an event
  std::shared_ptr<const kit::Ellipse> ellipse;  // the window's marker of deposited charge
  // Draws the drift-potential map on a pad: the potential palette, "dhist" with "COLZ", the strips.
  std::function<void(kit::Pad&)> drawMap;
  // The common axis style of the run's one-dimensional histograms.
  std::function<void(kit::Hist1F&, double)> setHStyle;
};

struct RunContext {
  // The generator must outlive the context; runPrecision is the PRECISION entry copied at the
  // start of the run (the alpha sources use 50 times it).
  RunContext(kit::Random& random, int runPrecision);
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  kit::Random& random;
  int runPrecision;
  EnergyLossData energyLoss;  // LoadEnergyLossFile(kEnergyLossFile) by the driver, once per run
  SignalPlots plots;
  // The front-end set-up that runs inside the transport's set-up, after its information lines
  // (capacitance, noise and time constants); returns the CSA input time constant [s]. Without it
  // the transport uses CsaInputTimeConstant.
  std::function<double(const Settings&)> frontEndSetup;
  std::unique_ptr<TransportTables> tables;
};

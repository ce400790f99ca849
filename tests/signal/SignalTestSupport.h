#pragma once
// Grids, settings and recorders shared by the tests of the signal simulation.

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Random.h"
#include "settings/Console.h"
#include "support/ConsoleCapture.h"
#include "settings/Display.h"
#include "settings/Settings.h"
#include "signal/Carriers.h"
#include "signal/EnergyLoss.h"
#include "signal/RunContext.h"
#include "signal/RunSnapshot.h"
#include "solver/Field.h"
#include "solver/Potentials.h"

// Direct access to a grid's members, for grids of chosen steps that the sizing rule would not give.
struct PotentialsAccess {
  static Potentials Make(int columns, int rows, double binx, double biny, int strips, int pitchColumns,
                         int widthColumns) {
    Potentials g(rows, columns);
    g.binx = binx;
    g.biny = biny;
    g.nstrips = strips;
    g.pitch = pitchColumns;
    g.width = widthColumns;
    g.levels = 0;
    return g;
  }
};

namespace signaltest {

inline std::string DataFile() { return std::string(VQ_SOURCE_DIR) + "/data/Geant_Tesk.h5"; }

using vqtest::ConsoleCapture;

// What a calculation showed.
class RecordingDisplay final : public vq::Display {
 public:
  void ShowStatus(const std::string& text, std::uint32_t rgb) override {
    status = text;
    color = rgb;
  }
  void ShowCharges(const std::string (&)[9]) override {}
  void ShowAngles(const std::string&, const std::string&) override {}
  void ShowLifetimes(const std::string& e, const std::string& h) override {
    lifetimeE = e;
    lifetimeH = h;
  }
  void CanvasChanged(const std::string& name) override { canvases.push_back(name); }
  std::string status, lifetimeE, lifetimeH;
  std::uint32_t color = 0;
  std::vector<std::string> canvases;
};

// A pad sensor with a uniform drift field: rows x columns nodes at steps biny, binx (um), the
// potential rising linearly by `volts` from the back face to the strip face, which is also the
// read-out electrode (weighting potential y / thickness). Electrons drift up, holes down.
struct UniformPad {
  UniformPad(int rows, int columns, double biny, double binx, double volts)
      : grid(PotentialsAccess::Make(columns, rows, binx, biny, 1, columns, columns)) {
    const double T = rows * biny;
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        grid.SetdPotential(j, i, volts * j * biny / T);
        grid.SetwPotential(j, i, j * biny / T);
      }
    }
    FieldGrids f = CalculateFieldGrids(grid);
    drift = f.drift;
    weighting = f.weighting;
  }
  double Thickness() const { return grid.GetYMAX() * grid.GetBinSizey(); }
  double Width() const { return grid.GetXMAX() * grid.GetBinSizex(); }
  Potentials grid;
  std::shared_ptr<const FieldGrid> drift, weighting;
};

// Silicon at 300 K with a 2 ps step, one particle, precision 1 and nothing else switched on.
inline Settings PlainRun(std::shared_ptr<RecordingDisplay> display = nullptr) {
  Settings s;
  s.SetSampling(2);
  s.SetT(300);
  s.detType = kSilicon;
  s.SetPrecision(1);
  s.SetNumberP(1);
  s.SetOscBW(2);
  s.SetCSAImp(50);
  s.SetCDet(2);
  s.Live().temperature = 300;
  s.Live().detectHeight = 300;
  s.Live().stripNumb = 1;
  if (display) s.SetDisplay(display);
  return s;
}

// The same run as a snapshot: silicon at 300 K, a 2 ps step, precision 1, one particle, nothing
// else switched on, the start-up front end (2 GHz scope, 50 Ohm, 2 pF).
inline RunSnapshot PlainSnapshot() {
  RunSnapshot r;
  r.sensor.detType = kSilicon;
  r.sensor.temperatureK = 300;
  r.transport.timeStepS = 2e-12;
  r.transport.pairsPerCarrier = 1;
  r.transport.particlesPerEvent = 1;
  r.frontEnd.scopeBandwidth_GHz = 2;
  r.frontEnd.csaImpedance_ohm = 50;
  r.frontEnd.detectorCapacitance_pF = 2;
  return r;
}

// n pairs at (x, y), electron i in slot i and its hole in slot n + i.
inline void PlacePoint(Potentials& grid, std::vector<Carriers>& carriers, int n, double x, double y) {
  for (int i = 0; i < 2 * n; ++i) {
    Carriers c;
    c.Setx(x);
    c.Sety(y);
    c.Setinside(kDrifting);
    c.SetCharge(i < n ? -1 : +1);
    carriers[static_cast<std::size_t>(i)] = c;
  }
  grid.Setmipcharge(n);
}

}  // namespace signaltest

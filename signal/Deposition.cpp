#include "signal/Deposition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Canvas.h"
#include "kit/Ellipse.h"
#include "kit/Hist.h"
#include "kit/Random.h"
#include "material/Material.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Carriers.h"
#include "signal/RunContext.h"
#include "solver/Potentials.h"

double WrapX(double x, double W) {
  if (!(W > 0)) return 0;
  // One period away is the common case; fmod is exact, so both ways give the same value.
  if (x >= 0 && x < W) return x;
  if (x < 0 && x >= -W) {
    const double w = x + W;
    return w < W ? w : 0;
  }
  if (x >= W && x < 2 * W) return x - W;
  double w = std::fmod(x, W);
  if (w < 0) w += W;
  if (w >= W) w = 0;  // rounding of a tiny negative x
  return w;
}

namespace {

constexpr double kPi = std::numbers::pi;

double Thickness(const Potentials& g) { return g.GetYMAX() * g.GetBinSizey(); }
double Width(const Potentials& g) { return g.GetXMAX() * g.GetBinSizex(); }

// Depths of the horizontal tracks and the X-ray conversion, kept inside the sensor.
double ClampDepth(double y, double T) { return std::clamp(y, 0.3, std::nextafter(T - 0.3, 0.0)); }

int Precision(const Settings& s) { return std::max(1, s.GetPrecision()); }

// A value rounded to single precision, as the model rounds its entries and draws; a value beyond
// the single-precision range is held at its largest value (such a deposit never fits an array).
float Single(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (!(v == v)) return 0;
  return static_cast<float>(std::clamp(v, -kMax, kMax));
}
int Particles(const Settings& s) { return std::max(1, s.GetNumberP()); }

// The pair energy [eV] that turns deposited energy into pairs: the energy-loss material's.
double PairEnergy(int det) {
  const material::Material* m = material::EnergyLossMaterialOf(det);
  return (m ? *m : material::kSilicon).pairEnergyEv;
}

// Carrier slots the deposit may fill: the array, and no more than the run's capacity when it is set.
std::size_t Capacity(std::span<Carriers> carriers, const Settings& s) {
  std::size_t c = carriers.size();
  if (s.GetDimMaxCarriers() > 0) c = std::min(c, static_cast<std::size_t>(s.GetDimMaxCarriers()));
  return std::min<std::size_t>(c, 2 * static_cast<std::size_t>(std::numeric_limits<int>::max()));
}

// The count of a deposit too large to count: beyond 1e18 pairs.
constexpr std::int64_t kUncountable = std::numeric_limits<std::int64_t>::max();

bool Fits(std::int64_t tracked, std::size_t capacity) {
  return tracked >= 0 && static_cast<std::uint64_t>(tracked) <= capacity / 2;
}

// A deposit that does not fit the carrier array, refused before anything is placed or allocated:
// the array keeps its state, the grid's pair count is 0, and the event fails on red.
int RefuseDeposit(Potentials& grid, Settings& s, std::int64_t tracked, std::size_t capacity) {
  vq::Line() << " Warning: ";
  vq::Line() << " Carriers array at the limit, the program stops";
  vq::Line() << " You created more than " << capacity << " particles";
  if (tracked == kUncountable) {
    vq::Line() << "The deposit holds more than 1e18 pairs, the carrier array holds " << capacity
               << ": nothing is placed";
  } else {
    vq::Line() << "The deposit of " << tracked << " tracked pairs (" << tracked * Precision(s) << " pairs) needs "
               << 2 * tracked << " carrier slots, the carrier array holds " << capacity
               << ": nothing is placed; raise the precision";
  }
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << "More than " << capacity << " particles, the program stops";
  s.Show().ShowStatus(os.str(), statuscolor::kRed);
  grid.Setmipcharge(0);
  return 1;
}

// An event of a source that needs the energy-loss data when there are none: it fails on red,
// naming the file.
int RefuseWithoutEnergyLoss(Potentials& grid, Settings& s, const EnergyLossData& data) {
  const std::string why = data.error.empty()
                              ? std::string("The energy-loss data file ") + kEnergyLossFile + " is not loaded"
                              : data.error;
  vq::Line() << why;
  s.Show().ShowStatus(why, statuscolor::kRed);
  grid.Setmipcharge(0);
  return 1;
}

// Whole pairs and tracked pairs of each slice of a track. The remainders are carried from slice to
// slice, so a track of A real pairs places floor(floor(A) / P) tracked pairs, less than one tracked
// pair short of its deposit whatever the precision, and no slice loses its fraction of a pair.
struct SliceCounts {
  std::vector<std::int64_t> pairs;    // whole real pairs of each slice
  std::vector<std::int64_t> tracked;  // tracked pairs of each slice
  std::int64_t totalTracked = 0;      // the deposit's tracked pairs, or kUncountable
};

SliceCounts CountSlices(const std::vector<double>& amounts, int P) {
  // Beyond this the count comes near the end of 64 bits (and no carrier array holds it).
  constexpr double kLargest = 1e18;
  SliceCounts c;
  c.pairs.resize(amounts.size());
  c.tracked.resize(amounts.size());
  double cumulative = 0;
  std::int64_t pairsSoFar = 0, trackedSoFar = 0;
  for (std::size_t j = 0; j < amounts.size(); ++j) {
    // A negative or undefined amount deposits nothing.
    if (amounts[j] > 0) cumulative += amounts[j];
    if (!(cumulative < kLargest)) {
      c.totalTracked = kUncountable;
      return c;
    }
    const std::int64_t pairs = static_cast<std::int64_t>(std::floor(cumulative));
    const std::int64_t tracked = pairs / P;
    c.pairs[j] = pairs - pairsSoFar;
    c.tracked[j] = tracked - trackedSoFar;
    pairsSoFar = pairs;
    trackedSoFar = tracked;
  }
  c.totalTracked = trackedSoFar;
  return c;
}

// Writes pair i: its electron in slot i, its hole in slot N + i.
void PlacePair(std::span<Carriers> carriers, std::size_t N, std::size_t i, double xe, double xh, double y) {
  Carriers& e = carriers[i];
  e = Carriers();
  e.Setx(xe);
  e.Sety(y);
  e.Setinside(kDrifting);
  e.SetCharge(-1);
  Carriers& h = carriers[N + i];
  h = Carriers();
  h.Setx(xh);
  h.Sety(y);
  h.Setinside(kDrifting);
  h.SetCharge(+1);
}

// The drift-potential map on pad 0 of the drift canvas; the pad the ellipses go to.
std::shared_ptr<kit::Pad> DrawMap(RunContext& run) {
  if (!run.plots.driftCanvas) return nullptr;
  std::shared_ptr<kit::Pad> pad = run.plots.driftCanvas->cd(0);
  if (run.plots.drawMap) run.plots.drawMap(*pad);
  return pad;
}

// A hollow circle of radius r in data units.
void DrawMarker(const std::shared_ptr<kit::Pad>& pad, const RunContext& run, double x, double y, double r) {
  if (!pad) return;
  kit::Ellipse e = run.plots.ellipse ? *run.plots.ellipse : kit::Ellipse();
  e.SetFillStyle(0);
  e.DrawEllipse(*pad, x, y, r, r, 0, 360, 0, "");
}

void UpdateDriftCanvas(RunContext& run, Settings& s) {
  if (!run.plots.driftCanvas) return;
  run.plots.driftCanvas->Update();
  s.Show().CanvasChanged("DriftCanvas");
}

}  // namespace

int CreateCharges(Potentials& grid, std::span<Carriers> carriers, int x0, Settings& s, RunContext& run) {
  kit::Random& rng = run.random;
  const double T = Thickness(grid), W = Width(grid);
  const bool batch = s.GetBatchOn();
  const bool constQ = s.GetConstQFlag(), uniformQ = s.GetUniformQFlag(), userQ = s.GetUserUniformQFlag();
  const int P = Precision(s);
  const int particles = Particles(s);
  const int det = s.CallGetDetType();
  vq::Line() << "Tracking one e/h pair for every " << P << " pairs";

  const double g = s.GetAngle();
  double a;
  if (g < 45) {
    a = g * kPi / 180;
    if (s.GetBatchRandomOn()) a = g * (kPi / 180 * rng.Gaus());
  } else {
    vq::Line() << "Angle set at = 45 deg";
    a = 45 * kPi / 180;
  }
  // A random angle is limited like an entered one: a steeper track would leave the sensor sideways.
  a = std::clamp(a, -kPi / 4, kPi / 4);
  vq::Line() << "Incidente Angle = " << g << " Degrees ";
  if (a == kPi / 2) a = 1.5;
  const double cosA = std::cos(a), tanA = std::tan(a);
  const float L = static_cast<float>(T / cosA);

  // Every source of this function reads the energy-loss data: without them the event fails.
  if (!run.energyLoss.ok) {
    if (!batch) vq::Line() << "Total number of pairs = " << 0;
    return RefuseWithoutEnergyLoss(grid, s, run.energyLoss);
  }
  const EnergyLossTable& table = det == kDiamond ? run.energyLoss.diamond : run.energyLoss.silicon;
  const double eV = PairEnergy(det);
  const float q = Single(det == kDiamond ? material::kDiamondMipPairsPerUm : s.GetChargeEntry());

  if (!batch) {
    if (!constQ && !uniformQ && !userQ) vq::Line() << "MIP non-uniform charge deposition and Landau amplitude ";
    if (constQ && !uniformQ && !userQ) vq::Line() << "MIP non-uniform charge deposition and Fixed amplitude ";
    if (constQ && uniformQ && !userQ) vq::Line() << "MIP uniform charge deposition ";
    if (userQ) vq::Line() << "MIP uniform charge deposition with User Charge = " << s.GetChargeEntry() << " pairs/micron";
    if (run.plots.enhist) run.plots.enhist->Reset();
    if (run.plots.measEnhist) run.plots.measEnhist->Reset();
  }

  // Real pairs of the slices s = 0, 1, ... while s <= L, summed over the event's particles; the last
  // slice is partial.
  const int slices = static_cast<int>(std::floor(L)) + 1;
  const float phiLast = static_cast<float>(L - (slices - 1));
  std::vector<double> amounts(static_cast<std::size_t>(slices), 0.0);
  std::vector<double> particle(static_cast<std::size_t>(slices), 0.0);
  const double entryPath = T / std::cos(g * kPi / 180);
  for (int p = 0; p < particles; ++p) {
    double sum = 0;
    for (int j = 0; j < slices; ++j) {
      double amount = 0;
      if (!uniformQ) {
        const float d = Single(table.Sample(rng) / 1.0);
        amount = d * 1e6 / eV;
      } else if (constQ && !userQ) {
        amount = q * 1;
      } else if (userQ) {
        // The top laser at 1064 nm: 1 mm absorption length in silicon, entering at the strip face.
        amount = q * 1 * std::exp(-(L - j) / 1000);
      }
      if (j + 1 > L) amount *= phiLast;
      particle[static_cast<std::size_t>(j)] = amount;
      sum += amount;
    }
    // A particle whose slices hold no pair deposits nothing, whatever the scale.
    double k = 1;
    if (constQ && !uniformQ) {
      k = sum > 0 ? Single((q * T / std::cos(g * kPi / 180)) / sum) : 0.0;
    } else if (!constQ && !uniformQ) {
      const double mpv = material::ThinSiliconMostProbableLoss(entryPath);
      const double w = material::ThinSiliconLossWidth(entryPath);
      const double sigma = w / 4;
      if (p == 0) {
        vq::Line() << "# of particles from Landau MPV per micron MPV  = " << mpv * 1000 / eV
                   << ",  FWHM = " << w * 1000 / eV;
      }
      // The law gives the most probable loss: Landau's density peaks 0.22278 sigma below its location.
      double E = rng.LandauAtMode(mpv, sigma);
      if (E > 5 * mpv) E = rng.LandauAtMode(mpv, sigma);
      k = sum > 0 ? 1000 * E * entryPath / eV / sum : 0.0;
    }
    for (int j = 0; j < slices; ++j) amounts[static_cast<std::size_t>(j)] += particle[static_cast<std::size_t>(j)] * k;
  }

  // Count first: a deposit that does not fit is refused before anything is drawn or placed.
  const SliceCounts counts = CountSlices(amounts, P);
  const std::size_t capacity = Capacity(carriers, s);
  if (!Fits(counts.totalTracked, capacity)) return RefuseDeposit(grid, s, counts.totalTracked, capacity);
  const std::size_t N = static_cast<std::size_t>(counts.totalTracked);

  std::shared_ptr<kit::Pad> pad = DrawMap(run);
  const int type = s.GetParticleType();
  const bool fillEnhist = !batch && run.plots.enhist && type != kAlphaTop && type != kAlphaBottom;
  std::int64_t largest = 0;
  std::size_t slot = 0;
  for (int k = 0; k < slices; ++k) {
    const std::int64_t pairs = counts.pairs[static_cast<std::size_t>(k)];
    const bool last = k == slices - 1;
    if (fillEnhist && !last) {
      run.plots.enhist->Fill(static_cast<double>(pairs));
      largest = std::max(largest, pairs);
    }
    const std::int64_t nk = counts.tracked[static_cast<std::size_t>(k)];
    double lastX = 0, lastY = 0;
    for (std::int64_t u = 0; u < nk; ++u) {
      const double f = static_cast<double>(u) / static_cast<double>(nk);
      double y = last ? 0.001 + k * cosA + f * cosA * phiLast : k * cosA + f * cosA;
      // Pairs within 0.3 um of a face are placed 0.3 um from it: the deposit keeps its charge.
      y = std::clamp(y, 0.3, T - 0.3);
      const double x = WrapX(x0 + rng.Gaus() - y * tanA, W);
      PlacePair(carriers, N, slot++, x, x, y);
      lastX = x;
      lastY = y;
    }
    const double r = 2 * static_cast<double>(nk) * 0.003 * P / (0.5 * particles);
    if (nk > 0) DrawMarker(pad, run, lastX, lastY - 0.5, r);
  }
  if (fillEnhist && largest > 0) run.plots.enhist->SetRangeUser(0, 1.5 * static_cast<double>(largest));

  UpdateDriftCanvas(run, s);
  if (!batch) vq::Line() << "Total number of pairs = " << counts.totalTracked * P;
  grid.Setmipcharge(static_cast<int>(N));
  return 0;
}

namespace {

enum class Burst { kAlphaTop, kAlphaBottom, kXRay };

int CreateBurst(Burst kind, Potentials& grid, std::span<Carriers> carriers, int x0, int yc, Settings& s,
                RunContext& run) {
  kit::Random& rng = run.random;
  const double T = Thickness(grid), W = Width(grid);
  const double limit = kind == Burst::kAlphaBottom ? 45 : 85;
  const double g = s.GetAngle();
  double a;
  if (g < limit) {
    a = g * kPi / 180;
  } else {
    vq::Line() << "Maximum angle = 45 deg";
    a = limit * kPi / 180;
  }
  if (kind == Burst::kAlphaBottom) vq::Line() << "Angle = " << a;
  const double sinA = std::sin(a);

  std::shared_ptr<kit::Pad> pad = DrawMap(run);
  const double spread = kind == Burst::kXRay ? 3 : 1;
  const double xc = x0 + rng.Gaus() * spread;
  if (kind != Burst::kXRay) s.SetPrecision(50 * std::max(1, run.runPrecision));
  const int P = Precision(s);
  const int generated = std::max(grid.Getmipcharge(), 0) / P;
  const double range = s.GetAlphaRange();
  const double depth = ClampDepth(yc, T);

  // Depth of generated pair i along the line, and whether it lies inside the sensor.
  auto depthOf = [&](int i) {
    const double f = static_cast<double>(i) / generated;
    if (kind == Burst::kAlphaTop) return Single(T - f * range);
    if (kind == Burst::kAlphaBottom) return Single(f * range);
    return Single(depth <= 2 ? depth : depth + 1 - 2 * f);
  };
  auto inside = [&](float y) { return !(y >= T - 0.3 || y < 0.3); };

  // Count the pairs placed before placing any, unless all of them would fit anyway.
  const std::size_t capacity = Capacity(carriers, s);
  std::int64_t placed = generated;
  if (!Fits(generated, capacity)) {
    placed = 0;
    for (int i = 0; i < generated && Fits(placed, capacity); ++i) placed += inside(depthOf(i));
    if (!Fits(placed, capacity)) return RefuseDeposit(grid, s, placed, capacity);
  } else {
    placed = 0;
    for (int i = 0; i < generated; ++i) placed += inside(depthOf(i));
  }
  const std::size_t N = static_cast<std::size_t>(placed);

  std::size_t slot = 0;
  for (int i = 0; i < generated; ++i) {
    const float y = depthOf(i);
    if (!inside(y)) continue;
    const double lever = kind == Burst::kAlphaBottom ? y : T - y;
    const double xe = WrapX(xc + lever * sinA + rng.Gaus(), W);
    const double xh = WrapX(xc + lever * sinA + rng.Gaus(), W);
    PlacePair(carriers, N, slot++, xe, xh, y);
  }

  if (!s.GetBatchOn() && N >= 2) {
    if (kind == Burst::kXRay) {
      vq::Line() << "X-Ray range from " << carriers[1].Gety() << " to " << carriers[N - 1].Gety();
    } else {
      vq::Line() << "Alpha range from " << carriers[1].Gety() << " to " << carriers[N - 1].Gety() << "Alpha Energy "
                 << 5 << " MeV";
    }
  }

  if (kind == Burst::kXRay) {
    DrawMarker(pad, run, xc, depth, 0.05 * generated);
    vq::Line() << "Updating Canvas, Drawing Ellipses ";
  } else {
    if (run.plots.driftCanvas) pad = run.plots.driftCanvas->cd(0);
    for (int c = 0; c < range; c += 5) {
      if (kind == Burst::kAlphaTop) DrawMarker(pad, run, xc + (c - 2.5) * sinA, T - c - 2.5, 2.25);
      else DrawMarker(pad, run, xc + (c + 2.5) * sinA, c + 2.5, 2.25);
    }
    vq::Line() << (kind == Burst::kAlphaTop ? "Updating Canvas, Drawing Ellipses " : "Updating canvas, Drawing Ellipses ");
  }
  UpdateDriftCanvas(run, s);
  grid.Setmipcharge(static_cast<int>(N));
  return 0;
}

int CreateSide(bool mip, Potentials& grid, std::span<Carriers> carriers, int yd, Settings& s, RunContext& run) {
  kit::Random& rng = run.random;
  const double T = Thickness(grid), W = Width(grid);
  const bool batch = s.GetBatchOn();
  const int det = s.CallGetDetType();
  const EnergyLossTable* table = nullptr;
  if (mip) {
    vq::Line() << "MIP SIDE";
    if (!run.energyLoss.ok) {
      vq::Line() << " Problem in opening the file Silicon_Tesk";
      return RefuseWithoutEnergyLoss(grid, s, run.energyLoss);
    }
    table = det == kDiamond ? &run.energyLoss.diamond : &run.energyLoss.silicon;
  }
  std::shared_ptr<kit::Pad> pad = DrawMap(run);

  const double depth = ClampDepth(yd, T);
  const double eV = PairEnergy(det);
  const double q = s.GetChargeEntry();
  const int P = Precision(s);
  const int particles = Particles(s);
  const int slices = static_cast<int>(std::floor(W / 5)) + 1;  // s = 0, 5, ... while s <= W
  std::vector<double> amounts(static_cast<std::size_t>(slices), 0.0);
  for (int k = 0; k < slices; ++k) {
    const double x = 5.0 * k;
    double amount;
    if (mip) {
      // Five 1 um draws make one 5 um slice.
      float e = 0;
      for (int d = 0; d < 5; ++d) e = Single(e + static_cast<double>(Single(table->Sample(rng))));
      amount = e * 1e6 / eV;
      vq::Line() << " Pairs = " << e * 1e6 / eV << " " << e;
    } else {
      // 1064 nm light entering at the left edge: 1 mm absorption length in silicon.
      amount = q * 5 * std::exp(-x / 1000);
    }
    amounts[static_cast<std::size_t>(k)] = amount;
  }
  if (!batch && run.plots.enhist) run.plots.enhist->Reset();

  const SliceCounts counts = CountSlices(amounts, P);
  const std::size_t capacity = Capacity(carriers, s);
  if (!Fits(counts.totalTracked, capacity)) return RefuseDeposit(grid, s, counts.totalTracked, capacity);
  const std::size_t N = static_cast<std::size_t>(counts.totalTracked);

  std::int64_t largest = 0;
  std::size_t slot = 0;
  for (int k = 0; k < slices; ++k) {
    const std::int64_t pairs = counts.pairs[static_cast<std::size_t>(k)];
    if (!batch && run.plots.enhist) {
      if (k != slices - 1) run.plots.enhist->Fill(static_cast<double>(pairs));
      if (pairs > largest) {
        largest = pairs;
        run.plots.enhist->SetRangeUser(0, 1.5 * static_cast<double>(pairs));
      }
    }
    const std::int64_t nk = counts.tracked[static_cast<std::size_t>(k)];
    double lastX = 0;
    for (std::int64_t u = 0; u < nk; ++u) {
      double x = static_cast<float>(5 * k + (static_cast<double>(u) / static_cast<double>(nk)) * 5);
      if (x > W - 2) x = W - 2;
      if (x < 1) x = 2;
      PlacePair(carriers, N, slot++, x, x, depth);
      lastX = x;
    }
    const double r = (mip ? 1 : 2) * static_cast<double>(nk) * 0.003 * P / (0.5 * particles);
    if (nk > 0) DrawMarker(pad, run, lastX, depth, r);
  }
  vq::Line() << "Updating Canvas, Drawing Ellipses ";
  UpdateDriftCanvas(run, s);
  grid.Setmipcharge(static_cast<int>(N));
  return 0;
}

}  // namespace

int CreateChargesAlphaTop(Potentials& grid, std::span<Carriers> carriers, int x0, Settings& s, RunContext& run) {
  return CreateBurst(Burst::kAlphaTop, grid, carriers, x0, 0, s, run);
}

int CreateChargesAlphaBottom(Potentials& grid, std::span<Carriers> carriers, int x0, Settings& s, RunContext& run) {
  return CreateBurst(Burst::kAlphaBottom, grid, carriers, x0, 0, s, run);
}

int CreateChargesXRay(Potentials& grid, std::span<Carriers> carriers, int x0, int yc, Settings& s, RunContext& run) {
  return CreateBurst(Burst::kXRay, grid, carriers, x0, yc, s, run);
}

int CreateChargesLaserSide(Potentials& grid, std::span<Carriers> carriers, int yd, Settings& s, RunContext& run) {
  return CreateSide(false, grid, carriers, yd, s, run);
}

int CreateChargesMipSide(Potentials& grid, std::span<Carriers> carriers, int yd, Settings& s, RunContext& run) {
  return CreateSide(true, grid, carriers, yd, s, run);
}

#include "signal/Deposition.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

struct Pair {
  double xe, y, xh;  // the two carriers of a pair share y; x may differ
};

double Thickness(const Potentials& g) { return g.GetYMAX() * g.GetBinSizey(); }
double Width(const Potentials& g) { return g.GetXMAX() * g.GetBinSizex(); }

// Depths of the horizontal tracks and the X-ray conversion, kept inside the sensor.
double ClampDepth(double y, double T) { return std::clamp(y, 0.3, std::nextafter(T - 0.3, 0.0)); }

int Precision(const Settings& s) { return std::max(1, s.GetPrecision()); }
int Particles(const Settings& s) { return std::max(1, s.GetNumberP()); }

// The pair energy [eV] that turns deposited energy into pairs: the energy-loss material's.
double PairEnergy(int det) {
  const material::Material* m = material::EnergyLossMaterialOf(det);
  return (m ? *m : material::kSilicon).pairEnergyEv;
}

// Writes the pairs into the array, electrons first. A deposit that does not fit places nothing.
int PlacePairs(Potentials& grid, std::span<Carriers> carriers, const std::vector<Pair>& pairs, Settings& s) {
  const std::size_t n = pairs.size();
  if (2 * n > carriers.size()) {
    vq::Line() << "The deposit of " << n << " pairs needs " << 2 * n << " carrier slots, the carrier array holds "
               << carriers.size() << ": nothing is placed";
    s.Show().ShowStatus("Deposit too large for the carrier array: raise the precision", statuscolor::kRed);
    grid.Setmipcharge(0);
    return 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Carriers& e = carriers[i];
    e = Carriers();
    e.Setx(pairs[i].xe);
    e.Sety(pairs[i].y);
    e.Setinside(kDrifting);
    e.SetCharge(-1);
    Carriers& h = carriers[n + i];
    h = Carriers();
    h.Setx(pairs[i].xh);
    h.Sety(pairs[i].y);
    h.Setinside(kDrifting);
    h.SetCharge(+1);
  }
  grid.Setmipcharge(static_cast<int>(n));
  return 0;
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
  if (!run.energyLoss.ok) vq::Line() << run.energyLoss.error;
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

  std::vector<Pair> pairs;
  if (run.energyLoss.ok) {
    const EnergyLossTable& table = det == kDiamond ? run.energyLoss.diamond : run.energyLoss.silicon;
    const double eV = PairEnergy(det);
    const float q = static_cast<float>(det == kDiamond ? material::kDiamondMipPairsPerUm : s.GetChargeEntry());

    if (!batch) {
      if (!constQ && !uniformQ && !userQ) vq::Line() << "MIP non-uniform charge deposition and Landau amplitude ";
      if (constQ && !uniformQ && !userQ) vq::Line() << "MIP non-uniform charge deposition and Fixed amplitude ";
      if (constQ && uniformQ && !userQ) vq::Line() << "MIP uniform charge deposition ";
      if (userQ) vq::Line() << "MIP uniform charge deposition with User Charge = " << s.GetChargeEntry() << " pairs/micron";
      if (run.plots.enhist) run.plots.enhist->Reset();
      if (run.plots.measEnhist) run.plots.measEnhist->Reset();
    }

    // Slices s = 0, 1, ... while s <= L; the last one is partial.
    const int slices = static_cast<int>(std::floor(L)) + 1;
    const float phiLast = static_cast<float>(L - (slices - 1));
    std::vector<int> counts(static_cast<std::size_t>(slices), 0);
    std::vector<int> totals(static_cast<std::size_t>(slices), 0);
    const double entryPath = T / std::cos(g * kPi / 180);
    for (int p = 0; p < particles; ++p) {
      long long sum = 0;
      for (int j = 0; j < slices; ++j) {
        int count = 0;
        if (!uniformQ) {
          const float d = static_cast<float>(table.Sample(rng) / 1.0);
          count = static_cast<int>(d * 1e6 / eV);
        } else if (constQ && !userQ) {
          count = static_cast<int>(q * 1);
        } else if (userQ) {
          // The top laser at 1064 nm: 1 mm absorption length in silicon, entering at the strip face.
          count = static_cast<int>(q * 1 * std::exp(-(L - j) / 1000));
        }
        if (j + 1 > L) count = static_cast<int>(count * phiLast);
        counts[static_cast<std::size_t>(j)] = count;
        sum += count;
      }
      // A particle whose slices hold no pair deposits nothing, whatever the scale.
      double k = 1;
      if (constQ && !uniformQ) {
        k = sum > 0 ? static_cast<float>((q * T / std::cos(g * kPi / 180)) / static_cast<double>(sum)) : 0.0;
      } else if (!constQ && !uniformQ) {
        const double mpv = material::ThinSiliconMostProbableLoss(entryPath);
        const double w = material::ThinSiliconLossWidth(entryPath);
        const double sigma = w / 4;
        if (p == 0) {
          vq::Line() << "# of particles from Landau MPV per micron MPV  = " << mpv * 1000 / eV
                     << ",  FWHM = " << w * 1000 / eV;
        }
        double E = rng.Landau(mpv, sigma);
        if (E > 5 * mpv) E = rng.Landau(mpv, sigma);
        k = sum > 0 ? 1000 * E * entryPath / eV / static_cast<double>(sum) : 0.0;
      }
      for (int j = 0; j < slices; ++j) {
        totals[static_cast<std::size_t>(j)] += static_cast<int>(static_cast<float>(counts[static_cast<std::size_t>(j)] * k));
        counts[static_cast<std::size_t>(j)] = 0;
      }
    }

    std::shared_ptr<kit::Pad> pad = DrawMap(run);
    const int type = s.GetParticleType();
    const bool fillEnhist = !batch && run.plots.enhist && type != kAlphaTop && type != kAlphaBottom;
    int largest = 0;
    for (int k = 0; k < slices; ++k) {
      const int total = totals[static_cast<std::size_t>(k)];
      const bool last = k == slices - 1;
      if (fillEnhist && !last) {
        run.plots.enhist->Fill(total);
        largest = std::max(largest, total);
      }
      const int nk = total / P;
      double lastX = 0, lastPlacedY = 0;
      bool placed = false;
      for (int u = 0; u < nk; ++u) {
        const double f = static_cast<double>(u) / nk;
        const double y = last ? 0.001 + k * cosA + f * cosA * phiLast : k * cosA + f * cosA;
        const double x = WrapX(x0 + rng.Gaus() - y * tanA, W);
        lastX = x;
        if (y >= 0.3 && y < T - 0.3) {
          pairs.push_back({x, y, x});
          lastPlacedY = y;
          placed = true;
        }
      }
      const double r = 2 * nk * 0.003 * P / (0.5 * particles);
      if (nk > 0) DrawMarker(pad, run, lastX, placed ? lastPlacedY - 0.5 : 10, r);
    }
    if (fillEnhist && largest > 0) run.plots.enhist->SetRangeUser(0, 1.5 * largest);
  }

  UpdateDriftCanvas(run, s);
  if (!batch) vq::Line() << "Total number of pairs = " << static_cast<long long>(pairs.size()) * P;
  return PlacePairs(grid, carriers, pairs, s);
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

  std::vector<Pair> pairs;
  for (int i = 0; i < generated; ++i) {
    const double f = static_cast<double>(i) / generated;
    float y;
    if (kind == Burst::kAlphaTop) y = static_cast<float>(T - f * range);
    else if (kind == Burst::kAlphaBottom) y = static_cast<float>(f * range);
    else y = static_cast<float>(depth <= 2 ? depth : depth + 1 - 2 * f);
    if (y >= T - 0.3 || y < 0.3) continue;
    const double lever = kind == Burst::kAlphaBottom ? y : T - y;
    const double xe = WrapX(xc + lever * sinA + rng.Gaus(), W);
    const double xh = WrapX(xc + lever * sinA + rng.Gaus(), W);
    pairs.push_back({xe, y, xh});
  }

  const std::size_t n = pairs.size();
  if (!s.GetBatchOn() && n >= 2) {
    if (kind == Burst::kXRay) {
      vq::Line() << "X-Ray range from " << pairs[1].y << " to " << pairs[n - 1].y;
    } else {
      vq::Line() << "Alpha range from " << pairs[1].y << " to " << pairs[n - 1].y << "Alpha Energy " << 5 << " MeV";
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
  return PlacePairs(grid, carriers, pairs, s);
}

int CreateSide(bool mip, Potentials& grid, std::span<Carriers> carriers, int yd, Settings& s, RunContext& run) {
  kit::Random& rng = run.random;
  const double T = Thickness(grid), W = Width(grid);
  const bool batch = s.GetBatchOn();
  const int det = s.CallGetDetType();
  const EnergyLossTable* table = nullptr;
  if (mip) {
    vq::Line() << "MIP SIDE";
    if (run.energyLoss.ok) {
      table = det == kDiamond ? &run.energyLoss.diamond : &run.energyLoss.silicon;
    } else {
      vq::Line() << run.energyLoss.error;
      vq::Line() << " Problem in opening the file Silicon_Tesk";
    }
  }
  std::shared_ptr<kit::Pad> pad = DrawMap(run);
  std::vector<Pair> pairs;
  if (mip && !table) {
    UpdateDriftCanvas(run, s);
    return PlacePairs(grid, carriers, pairs, s);
  }

  const double depth = ClampDepth(yd, T);
  const double eV = PairEnergy(det);
  const double q = s.GetChargeEntry();
  const int P = Precision(s);
  const int particles = Particles(s);
  const int slices = static_cast<int>(std::floor(W / 5)) + 1;  // s = 0, 5, ... while s <= W
  std::vector<int> counts(static_cast<std::size_t>(slices), 0);
  for (int k = 0; k < slices; ++k) {
    const double x = 5.0 * k;
    int count;
    if (mip) {
      // Five 1 um draws make one 5 um slice.
      float e = 0;
      for (int d = 0; d < 5; ++d) e += static_cast<float>(table->Sample(rng));
      count = static_cast<int>(e * 1e6 / eV);
      vq::Line() << " Pairs = " << e * 1e6 / eV << " " << e;
    } else {
      // 1064 nm light entering at the left edge: 1 mm absorption length in silicon.
      count = static_cast<int>(q * 5 * std::exp(-x / 1000));
    }
    counts[static_cast<std::size_t>(k)] = count;
  }
  if (!batch && run.plots.enhist) run.plots.enhist->Reset();

  int largest = 0;
  for (int k = 0; k < slices; ++k) {
    const int count = counts[static_cast<std::size_t>(k)];
    if (!batch && run.plots.enhist) {
      if (k != slices - 1) run.plots.enhist->Fill(count);
      if (count > largest) {
        largest = count;
        run.plots.enhist->SetRangeUser(0, 1.5 * count);
      }
    }
    const int nk = count / P;
    double lastX = 0;
    for (int u = 0; u < nk; ++u) {
      double x = static_cast<float>(5 * k + (static_cast<double>(u) / nk) * 5);
      if (x > W - 2) x = W - 2;
      if (x < 1) x = 2;
      pairs.push_back({x, depth, x});
      lastX = x;
    }
    const double r = (mip ? 1 : 2) * nk * 0.003 * P / (0.5 * particles);
    if (nk > 0) DrawMarker(pad, run, lastX, depth, r);
  }
  vq::Line() << "Updating Canvas, Drawing Ellipses ";
  UpdateDriftCanvas(run, s);
  return PlacePairs(grid, carriers, pairs, s);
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

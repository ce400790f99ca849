// The solve of both potentials: coarse to fine over the grid's levels, each relaxed to convergence
// and interpolated as the starting state of the next; then the gain implant's potential and space
// charge, and the rescale of the drift potential to the applied bias.

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <new>
#include <sstream>
#include <system_error>

#include "material/Material.h"
#include "settings/Console.h"
#include "settings/Display.h"
#include "settings/Settings.h"
#include "solver/GainLayer.h"
#include "solver/LevelSolver.h"
#include "solver/Parallel.h"
#include "solver/Potentials.h"

namespace {

SolveStatus Worse(SolveStatus a, SolveStatus b) {
  if (a == SolveStatus::kFailed || b == SolveStatus::kFailed) return SolveStatus::kFailed;
  if (a == SolveStatus::kStopped || b == SolveStatus::kStopped) return SolveStatus::kStopped;
  return SolveStatus::kDone;
}

}  // namespace

SolveStatus Potentials::Iteration(Settings& settings) {
  LevelSolver solver;
  report = SolveReport{};
  report.threads = solver.Threads();
  LevelReport level;
  const SolveStatus status = solver.Relax(*this, settings, level, report.failure);
  report.levels.push_back(level);
  report.status = status;
  return status;
}

SolveStatus Potentials::Multigrid(Settings& settings, bool readoutTop) {
  report = SolveReport{};
  if (IsEmpty()) {
    report.status = SolveStatus::kFailed;
    report.failure = "the sensor grid has not been set up";
    settings.Show().ShowStatus("Potentials not solved: " + report.failure, statuscolor::kRed);
    return report.status;
  }
  const int finestColumns = finestXmax, finestRows = finestYmax;
  SolveStatus status = SolveStatus::kFailed;
  try {
    status = SolveLevels(settings, readoutTop);
  } catch (const std::bad_alloc&) {
    std::ostringstream os;
    os << "the memory for the solve of the " << finestColumns << " x " << finestRows << " grid is not to be had";
    report.failure = os.str();
  } catch (const std::system_error& e) {
    report.failure = std::string("the solve could not start its threads: ") + e.what();
  }
  if (status == SolveStatus::kFailed && report.failure.empty()) report.failure = "the solve failed";
  if (status == SolveStatus::kFailed && ref != 0) {
    // Cut short on a coarser level: what the grid holds is no potential of the sensor; the grid
    // is left set up, with zeroed potentials of its finest size, as far as the memory allows.
    try {
      ClearPotentials();
    } catch (const std::bad_alloc&) {
    }
  }
  report.status = status;
  if (status == SolveStatus::kFailed) {
    vq::Line() << "Potential calculation failed: " << report.failure;
    settings.Show().ShowStatus("Potentials not solved: " + report.failure, statuscolor::kRed);
  }
  return status;
}

SolveStatus Potentials::SolveLevels(Settings& settings, bool readoutTop) {
  LevelSolver solver;
  report.threads = solver.Threads();
  SolveStatus status = SolveStatus::kDone;
  auto relax = [&] {
    LevelReport level;
    // After a failure the remaining levels are only interpolated, so that the grid ends at its finest
    // size; after a stop every relaxation returns at once, as the stop flag says.
    if (status != SolveStatus::kFailed) status = Worse(status, solver.Relax(*this, settings, level, report.failure));
    level.columns = xmax;
    level.rows = ymax;
    report.levels.push_back(level);
  };

  solver.Reserve(xmax, ymax);
  for (int i = 0; i < levels; ++i) Restriktor(solver.Pool());
  SetDopingProfile(settings, 0);
  relax();
  for (int i = 0; i < levels; ++i) {
    char text[96];
    std::snprintf(text, sizeof text, "Calculating Potentials: grid number: %d/%d", i + 2, levels + 1);
    Prolongation(readoutTop, solver.Pool());
    settings.Show().ShowStatus(text, statuscolor::kRed);
    SetDopingProfile(settings, 1);
    relax();
  }

  if (status != SolveStatus::kFailed) {
    if (settings.GetGainDoping() != 0 && settings.GetGainShape() != 0) AddGainLayer(settings);
    if (!Rescale(settings)) status = SolveStatus::kFailed;
  }
  if (status == SolveStatus::kDone && !PotentialsFitTheMaps()) status = SolveStatus::kFailed;
  if (status != SolveStatus::kFailed && settings.GetInitialDopRemoval()) {
    const double sign = bulkType == kPType ? -1.0 : 1.0;
    const double T = GetThicknessUm();
    const double rho0 = sign * 2 * vdepl / (T * T * 1e-12);
    constexpr double kQ = material::kElementaryChargeCoulomb, kEps = material::kSolverPermittivityFPerM;
    double f = InitialDopingRem(settings, kEps * rho0 / kQ * 1e-6, settings.GetFluence(), 2);
    if (f < 1e-5) f = 0;
    vq::Line() << "Fraction of inital doping in the bulk still present = " << f
               << " Final bulk doping: " << f * rho0 * kEps / kQ * 1e-6 << "  N/cm^3 ";
  }
  return status;
}

bool Potentials::PotentialsFitTheMaps() {
  // The maps, the plots and the graph file hold the potentials in single precision.
  for (const auto& [name, values] : {std::pair{"drift", &dpot}, std::pair{"weighting", &wpot}}) {
    for (std::size_t k = 0; k < values->size(); ++k) {
      const double v = (*values)[k];
      if (std::fabs(v) <= FLT_MAX) continue;
      std::ostringstream os;
      os << "the " << name << " potential is " << v << (std::isfinite(v) ? " V, beyond what the maps hold," : "")
         << " at row " << k / static_cast<std::size_t>(xmax) << ", column " << k % static_cast<std::size_t>(xmax);
      report.failure = os.str();
      return false;
    }
  }
  return true;
}

void Potentials::ClearPotentials() {
  const std::size_t n = static_cast<std::size_t>(finestXmax) * static_cast<std::size_t>(finestYmax);
  solver::RawVector<double> d, w;
  solver::ParallelAssign(d, n, 0.0);
  solver::ParallelAssign(w, n, 0.0);
  dpot.swap(d);
  wpot.swap(w);
  xmax = finestXmax;
  ymax = finestYmax;
  ref = 0;
}

void Potentials::AddGainLayer(Settings& s) {
  // The implant's potential is added analytically: each row of the implant contributes the
  // potential of a sheet of charge, accumulated as (depth / L)^(e + 2) for a profile (depth / L)^e,
  // and continued linearly beyond the implant.
  const double Vg = s.GetGainLayerVdepletion();
  double f = 1.0;
  if (s.GetInitialDopRemoval()) {
    f = InitialDopingRem(s, s.GetDopinggainlayerValue() * 1e-6, s.GetFluence(), 1);
    vq::Line() << "Fraction of inital acceptor in the gain implant still present = " << f
               << " Final gain implant doping: " << f * s.GetDopinggainlayerValue() * 1e-6 << " [N/cm^3] ";
    SetGainLayerVdepletion(s, std::fabs(s.GetDopinggainlayerValue()));
  }
  vq::Line() << "Gain implant V depletion: " << std::setprecision(4) << s.GetGainLayerVdepletion() << " V ";
  const float ylow = Getygainlayerlow(s, *this);
  const float yhigh = Getygainlayerhigh(s, *this);
  vq::Line() << "Gain implant region: " << std::setprecision(4) << ylow << " - " << yhigh << " micron ";

  const int R = static_cast<int>(s.GetGainRecess() / binx);
  const double L = s.GetGainLength();
  const double e = s.GetGainExp();
  const double T = GetThicknessUm();
  const double N = s.GetDopinggainlayerValue();

  int implantRows = 0;
  for (int j = 0; j < ymax; ++j)
    if (ylow <= j * biny && j * biny < yhigh) ++implantRows;
  const double a = biny * implantRows;
  const double scale = ((yhigh - ylow) / a) * ((yhigh - ylow) / a);
  vq::Line() << "Actual gain layer thickness: " << a << " Requested = " << yhigh - ylow
             << " Doping scaled by = " << scale;

  double depth = 0, sum = 0, p2 = 0, p1 = 0, last = 0, prev = 0, g = 0;
  auto accumulate = [&](bool inImplant) {
    g = 0;
    if (inImplant) {
      g = scale * f * N;
      depth += biny;
    }
    p2 = std::pow(depth / L, e + 2);
    p1 = std::pow(depth / L, e);
    if (p2 != last) {
      prev = last;
      last = p2;
    }
  };
  auto resetRow = [&] { g = 0; };

  const int top = ymax - 1;
  const double* topRow = dpot.data() + Index(top, 0);
  if (stripType != bulkType) {
    // Junction at the strips: only under a strip, at least R columns inside its edges. A column
    // whose test reaches beyond the grid lies less than R columns inside the strip.
    const double stripV = bulkType == kPType ? vbias : 0.0;
    const double sign = bulkType == kPType ? 1.0 : -1.0;
    std::vector<std::uint8_t> under(xmax, 0), onStrip(xmax, 0);
    for (int k = 0; k < xmax; ++k) {
      onStrip[k] = topRow[k] == stripV;
      under[k] = k - R >= 0 && k + R < xmax && topRow[k] == stripV && topRow[k - R] == stripV && topRow[k + R] == stripV;
    }
    for (int j = 0; j < ymax; ++j) {
      const double y = j * biny;
      resetRow();
      if (y >= ylow) accumulate(y < yhigh);
      if (y >= yhigh && y <= T - 0.3) sum += p2 - prev;
      const double dv = sign * Vg * (p2 + sum);
      double* d = dpot.data() + Index(j, 0);
      double* rho = dopyx.data() + FinestIndex(j, 0);
      if (j < top) {
        for (int k = 0; k < xmax; ++k)
          if (under[k]) {
            d[k] += dv;
            if (y < yhigh) rho[k] += g * p1;
          }
      } else {
        for (int k = 0; k < xmax; ++k)
          if (onStrip[k]) d[k] += dv;
      }
    }
  } else {
    // Junction at the back: the implant lies over the whole back plane.
    const double sign = bulkType == kPType ? 1.0 : -1.0;
    for (int j = top; j >= 0; --j) {
      const double y = j * biny;
      resetRow();
      if (y < yhigh) accumulate(y >= ylow);
      if (y <= ylow && y > 0) sum += p2 - prev;
      const double dv = sign * Vg * (p2 + sum);
      double* d = dpot.data() + Index(j, 0);
      double* rho = dopyx.data() + FinestIndex(j, 0);
      for (int k = 0; k < xmax; ++k) {
        d[k] += dv;
        if (y < yhigh) rho[k] += g * p1;
      }
    }
  }
}

bool Potentials::Rescale(const Settings& s) {
  const int top = ymax - 1;
  const int mid = xmax / 2;
  const double delta = dpot[Index(top, mid)] - dpot[Index(0, mid)];
  if (delta == 0 || !std::isfinite(delta)) {
    report.failure = "the drift potential spans no voltage between the strips and the back plane";
    return false;
  }
  const double factor = s.GetBiasEntry() / std::fabs(delta);
  vq::Line() << "Vmax = " << std::fabs(delta) << " Vbias = " << s.GetBiasEntry()
             << " V Scaling factor = " << std::setprecision(4) << factor;
  float offset = 0;
  if (bulkType == kNType) offset = static_cast<float>(stripType == kPType ? dpot[Index(top, mid)] : dpot[Index(0, mid)]);
  for (double& v : dpot) v = (v - offset) * factor;
  return true;
}

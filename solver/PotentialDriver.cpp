/*
 * Guards and runs one potential calculation without needing a window. The sensor entries are first
 * converted to counts, then checked against the bias range, the grid sizing and the memory limit;
 * a refusal travels as text, and an empty string means go ahead. Where memory is the obstacle, a
 * search over larger step entries adds advice to that text. The solve repeats the checks before it
 * resizes the caller's grid, stores voltages, doping and electrodes in it, and hands over to its
 * multigrid solve. Field grids are computed afterwards from the solved grid and scanned node by
 * node before they are released.
 */
#include "solver/PotentialDriver.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <new>
#include <sstream>
#include <system_error>

#include "settings/Console.h"
#include "settings/Display.h"
#include "settings/Settings.h"

// Capping before the cast keeps the product within int. A bin of 0.0149 um gives 1.49, truncated
// to 1, hence 0.01; one of 0.004 truncates to 0 and is lifted to the smallest entry.
double NextStepEntry(double binSize) {
  const double v = 0.01 * static_cast<int>(100 * std::min(binSize, kLargestStepEntry));
  return std::max(kSmallestStepEntry, v);
}

// The comparisons are negated so that NaN is refused too, before any cast to int. With a 32-bit
// int the thickness limit is 2147483647 / 75 = 28633115 um. On a refusal both counts stay 0.
SensorCounts CheckedSensorCounts(double thickness, double strips) {
  SensorCounts c;
  auto describe = [](const char* what, double v, const char* unit) {
    std::ostringstream os;
    os << what << v << unit << " is more than a grid can hold";
    return os.str();
  };
  // Both entries are whole and never negative. The grid holds its pair count, 75 per micrometre of
  // thickness, as an int.
  if (!(thickness <= static_cast<double>(INT_MAX / 75))) {
    c.refusal = describe("the thickness of ", thickness, " um");
  } else if (!(strips < static_cast<double>(INT_MAX))) {
    c.refusal = describe("the strip count of ", strips, "");
  } else {
    c.thickness = static_cast<int>(thickness);
    c.strips = static_cast<int>(strips);
  }
  return c;
}

namespace {

// Whether a potential run started with these step entries fits the limit: the set-up's grid, and
// the solve's grid sized again from the steps the set-up writes back.
bool RunFits(Settings& trial, double xEntry, double yEntry, int thickness, int strips, double pitch, double width,
             const MemoryLimit& limit) {
  // Both entries are overwritten on every call, so nothing left in `trial` by an earlier candidate
  // affects this one.
  trial.SetStepx(xEntry);
  trial.SetStepy(yEntry);
  const GridSizing setUp = SizeGrid(thickness, strips, pitch, width, trial.GetStepx(), trial.GetStepy(), limit);
  if (!setUp.refusal.empty()) return false;
  // Truncation can make the second grid finer than the first: a bin of 0.0149 um comes back as
  // 0.01, about half as many nodes again along that axis. A candidate that passes the first sizing
  // alone could therefore still fail in the solve.
  trial.SetStepx(NextStepEntry(setUp.binx));
  trial.SetStepy(NextStepEntry(setUp.biny));
  return SizeGrid(thickness, strips, pitch, width, trial.GetStepx(), trial.GetStepy(), limit).refusal.empty();
}

// The smallest entry above `current`, in steps of 0.01 up to the entry's limit, for which `fits`
// holds, or 0.
template <class Fits>
double SmallestFittingEntry(double current, Fits fits) {
  // The 1e-6 absorbs binary rounding: 100 * 0.29 falls just below 29, and without it the search
  // would try 0.29 again instead of starting at 0.30. Counting in whole hundredths keeps errors
  // from building up along the scan.
  const int first = static_cast<int>(std::floor(100 * std::max(current, kSmallestStepEntry) + 1e-6)) + 1;
  for (int k = first; k <= static_cast<int>(100 * kLargestStepEntry + 1e-6); ++k)
    if (fits(k / 100.0)) return k / 100.0;
  return 0;
}

// Works on a copy of the settings because the trials write step entries, and reads the memory
// limit once so that all candidates are measured against the same figure.
std::string WayOut(const Settings& s, int thickness, int strips, double pitch, double width) {
  const MemoryLimit limit = CurrentMemoryLimit();
  Settings trial = s;
  const bool yOfTheRun = s.GetGainDoping() > 0;
  const double x = s.stepx, y = yOfTheRun ? kGainImplantStepYEntry : s.stepy;
  std::ostringstream os;
  // With a gain implant `e` is 0, which skips the y search and goes straight to x.
  if (double e = yOfTheRun ? 0.0
                           : SmallestFittingEntry(y, [&](double v) {
                               return RunFits(trial, x, v, thickness, strips, pitch, width, limit);
                             });
      e > 0) {
    os << "; a y step of " << e << " um or more fits";
  } else if (double ex = SmallestFittingEntry(
                 x, [&](double v) { return RunFits(trial, v, y, thickness, strips, pitch, width, limit); });
             ex > 0) {
    os << "; an x step of " << ex << " um or more fits";
  } else {
    os << "; no step up to " << kLargestStepEntry << " um fits: the sensor must be thinner or narrower";
  }
  return os.str();
}

}  // namespace

std::string SetupRefusal(const Settings& s, int thickness, int strips, double pitch, double width, double bias) {
  if (bias == 0) return "the bias is 0 V";
  // Written as a negation so that a NaN bias is refused as well.
  if (!(std::fabs(bias) <= FLT_MAX)) {
    // The maps, the plots and the graph file hold potentials in single precision.
    std::ostringstream os;
    os << "the bias of " << bias << " V is more than the potential maps can hold";
    return os.str();
  }
  const GridSizing g = SizeGrid(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy());
  // Larger steps are searched for only when memory is the cause; other refusals, and the empty
  // text of a grid that fits, are returned as they are.
  if (!g.overMemory) return g.refusal;
  return g.refusal + WayOut(s, thickness, strips, pitch, width);
}

std::string SetupRefusalText(const std::string& cause) { return "Sensor not set up: " + cause; }

SolveStatus SolvePotentials(Settings& s, Potentials& grid, int thickness, int strips, double pitch, double width) {
  std::string cause = SetupRefusal(s, thickness, strips, pitch, width, s.GetBiasEntry());
  // The short circuit matters: the grid is not touched once a cause is known.
  if (cause.empty() && grid.SetPitchWidthXY(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy()) != 0) {
    // Sized again just to quote the node counts and memory need in the message.
    const GridSizing g = SizeGrid(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy());
    std::ostringstream os;
    os << "the memory for the grid of " << g.xmax << " x " << g.ymax << " nodes (about "
       << DescribeMemory(g.needBytes) << ") is not to be had";
    cause = os.str();
  }
  if (!cause.empty()) {
    const std::string text = SetupRefusalText(cause);
    vq::Line() << text;
    s.Show().ShowStatus(text, statuscolor::kRed);
    return SolveStatus::kFailed;
  }
  vq::Line() << "VBias = " << s.GetVBias() << " VDepl = " << s.GetVDepl();
  // Voltages, doping and electrodes must be in place before Multigrid, which starts by coarsening
  // the grid as it stands.
  grid.SetV(s.GetVBias(), s.GetVDepl());
  grid.SetDoping(s.CallGetDopingStrip(), s.CallGetDopingBulk());
  grid.SetBoundaryConditions(s.CallGetReadOut());
  return grid.Multigrid(s, s.CallGetReadOut());
}

// A non-empty `failure` always comes with empty grids, so callers must test it before using them.
CheckedFieldGrids CalculateCheckedFieldGrids(const Potentials& grid) {
  CheckedFieldGrids out;
  try {
    out.grids = CalculateFieldGrids(grid);
  } catch (const std::bad_alloc&) {
    std::ostringstream os;
    os << "the memory for the field grids of " << grid.GetXMAX() << " x " << grid.GetYMAX() << " nodes is not to be had";
    out.failure = os.str();
    return out;
  } catch (const std::system_error& e) {
    out.failure = std::string("the field grids could not be computed: ") + e.what();
    return out;
  }
  // The field maps and plots hold single precision: a field beyond it cannot be shown or checked.
  auto shown = [](double v) { return std::fabs(v) <= FLT_MAX; };
  for (const auto& [name, g] : {std::pair{"drift", out.grids.drift.get()}, std::pair{"weighting", out.grids.weighting.get()}}) {
    for (int j = 0; j < g->GetRows(); ++j) {
      const Field* row = g->Row(j);
      for (int i = 0; i < g->GetColumns(); ++i) {
        // The components are tested along with the magnitude, and NaN fails the comparison too.
        // The scan ends at the first bad node, drift before weighting.
        if (shown(row[i].Getabs()) && shown(row[i].GetFieldx()) && shown(row[i].GetFieldy())) continue;
        std::ostringstream os;
        os << "the " << name << " field is " << row[i].Getabs() << " at row " << j << ", column " << i
           << ", beyond single precision";
        out.failure = os.str();
        out.grids = {};
        return out;
      }
    }
  }
  return out;
}

/*
 * Picks the grid rows and columns to show and reads curves, cut positions and strip boxes off a
 * solved grid. A list of indices fixes the rows, and AlongCut walks it with a small function that
 * gives the value at one row. Nothing is kept between calls, and the grids are only read. The
 * profile functions pass their column on unchecked, so it has to lie inside the grid, as the
 * result of CutColumn does for a non-empty one.
 */
#include "solver/CutProfiles.h"

#include <algorithm>
#include <cmath>

#include "solver/Field.h"
#include "solver/Potentials.h"

namespace {
constexpr int kDisplaySamples = 600;
constexpr double kFaceBand = 5.0;  // um

// Integer division keeps the step at 1 up to 1199 nodes; 1500 nodes give step 2 and so 750
// samples.
int Thinning(int n) { return std::max(n / kDisplaySamples, 1); }

template <class Value>
Profile AlongCut(const Potentials& grid, const std::vector<int>& rows, Value value) {
  Profile p;
  p.x.reserve(rows.size());
  p.y.reserve(rows.size());
  for (int row : rows) {
    const double v = value(row);
    p.x.push_back(row * grid.GetBinSizey());
    p.y.push_back(v);
    p.lo = std::min(p.lo, v);
    p.hi = std::max(p.hi, v);
  }
  return p;
}

std::vector<int> AllRows(int ymax) {
  std::vector<int> rows(std::max(0, ymax));
  for (int j = 0; j < ymax; ++j) rows[j] = j;
  return rows;
}

double Component(const Field& f, char component) {
  return component == 'x' || component == 'X' ? f.GetFieldx() : f.GetFieldy();
}
}  // namespace

int CutColumn(const Potentials& grid, double x) {
  const int last = std::max(0, grid.GetXMAX() - 1);
  const double binx = grid.GetBinSizex();
  // Written as a negation so that a NaN bin size is caught too.
  if (!(binx > 0) || !std::isfinite(x)) return 0;
  const double c = std::trunc(x / binx);
  // Clamping comes before the conversion, because converting a double too large for int is
  // undefined.
  return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(last)));
}

std::vector<int> MapColumns(int xmax) {
  std::vector<int> columns;
  const int s = Thinning(xmax);
  for (int i = 0; i < xmax; i += s) columns.push_back(i);
  return columns;
}

std::vector<int> MapRows(int ymax, double biny, double thickness) {
  std::vector<int> rows;
  const int s = Thinning(ymax);
  for (int j = 0; j < ymax;) {
    rows.push_back(j);
    const double y = j * biny;
    // The step depends on the row just stored: with 1200 rows of 0.25 um, row 19 at 4.75 um is
    // followed by row 20, but row 20 at 5 um by row 22.
    j += (y < kFaceBand || y > thickness - kFaceBand) ? 1 : s;
  }
  return rows;
}

std::vector<int> ProfileRows(int ymax) {
  const int s = Thinning(ymax);
  // The remainder is dropped: 1201 rows give step 2 and 600 samples, ending at row 1198.
  const int n = ymax / s;
  std::vector<int> rows(std::max(0, n));
  for (int k = 0; k < n; ++k) rows[k] = k * s;
  return rows;
}

Profile DriftPotentialProfile(const Potentials& grid, int column) {
  return AlongCut(grid, ProfileRows(grid.GetYMAX()), [&](int row) { return grid.Getdpot(row, column); });
}

// Reads the stored magnitudes, so CalculateAbsFields must have run on the grid first.
Profile WeightingFieldProfile(const Potentials& grid, const FieldGrid& weighting, int column) {
  return AlongCut(grid, ProfileRows(grid.GetYMAX()), [&](int row) { return weighting(row, column).Getabs() * 1e-3; });
}

DopingProfile EffectiveDopingProfile(const Potentials& grid, int column, double thickness) {
  const std::vector<int> rows = MapRows(grid.GetYMAX(), grid.GetBinSizey(), thickness);
  DopingProfile d;
  // Assigns the curve part alone; absMax and lastDopedRow keep their defaults for the loop below.
  static_cast<Profile&>(d) = AlongCut(grid, rows, [&](int row) { return grid.Getdopyx(row, column) * 1e-18; });
  for (std::size_t k = 0; k < rows.size(); ++k) {
    d.absMax = std::max(d.absMax, std::fabs(d.y[k]));
    if (d.y[k] != 0) d.lastDopedRow = rows[k];
  }
  if (d.lastDopedRow < 0 && !rows.empty()) d.lastDopedRow = rows.back();
  return d;
}

Profile DriftComponentProfile(const Potentials& grid, const FieldGrid& drift, int column, char component) {
  return AlongCut(grid, AllRows(grid.GetYMAX()),
                  [&](int row) { return Component(drift(row, column), component) / 1e5; });
}

Profile WeightingComponentProfile(const Potentials& grid, const FieldGrid& weighting, int column, char component) {
  return AlongCut(grid, AllRows(grid.GetYMAX()), [&](int row) {
    const double a = std::fabs(Component(weighting(row, column), component));
    return a > 0.1 ? a * 1e-3 : 0.0;
  });
}

Profile WeightingFieldAcross(const Potentials& grid, const FieldGrid& weighting) {
  Profile p;
  const int row = static_cast<int>(0.8 * grid.GetYMAX());
  const int n = std::max(0, grid.GetXMAX() - 1);
  p.x.reserve(n);
  p.y.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double v = weighting(row, i).GetFieldx() * 1e-3;
    p.x.push_back(i * grid.GetBinSizex());
    p.y.push_back(v);
    p.lo = std::min(p.lo, v);
    p.hi = std::max(p.hi, v);
  }
  return p;
}

std::vector<StripBox> StripBoxes(const Potentials& grid, double thickness, int nStrips) {
  const double binx = grid.GetBinSizex();
  const double top = grid.GetYMAX() * grid.GetBinSizey() - 1;
  const double h = std::trunc(std::max(1.0, thickness / 50));
  const int c = grid.GetXMAX() / 2 + 1;
  const double half = grid.Getwidth() / 2;
  const double shift = grid.Getpitch() * binx;
  // Edges are cut to whole um. With 300 columns of 1 um, width 40 and pitch 100, c is 151, the
  // central box spans 131 to 171 and its neighbours 31 to 71 and 231 to 271.
  const int x1 = static_cast<int>((c - half) * binx);
  const int x2 = static_cast<int>((c + half) * binx);
  std::vector<StripBox> boxes{{static_cast<double>(x1), top, static_cast<double>(x2), top + h}};
  if (nStrips >= 2) {
    boxes.push_back({static_cast<double>(static_cast<int>(x1 - shift)), top,
                     static_cast<double>(static_cast<int>(x2 - shift)), top + h});
    boxes.push_back({static_cast<double>(static_cast<int>(x1 + shift)), top,
                     static_cast<double>(static_cast<int>(x2 + shift)), top + h});
  }
  return boxes;
}

double OnStripsPosition(const Potentials& grid) { return (grid.GetXMAX() / 2 + 1) * grid.GetBinSizex(); }

double BetweenStripsPosition(const Potentials& grid) {
  const int xmax = std::max(1, grid.GetXMAX());
  // With 100 columns and a pitch of 100, 51 + 50 = 101 wraps to column 1.
  const int column = (grid.GetXMAX() / 2 + 1 + static_cast<int>(grid.Getpitch() / 2)) % xmax;
  return column * grid.GetBinSizex();
}

#include "solver/Potentials.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <sstream>

#include "settings/Console.h"
#include "settings/Settings.h"
#include "solver/Parallel.h"
#include "solver/ThreadPool.h"

namespace {

// Adds 1 when the whole-number part is even: strip pitch and width are always odd.
double MakeOdd(double v) {
  const double whole = std::trunc(v);
  if (std::fmod(whole, 2.0) == 0.0) return v + 1;
  return v;
}

std::string Describe(double bytes) {
  std::ostringstream os;
  os.precision(3);
  os << bytes / (1024.0 * 1024.0 * 1024.0) << " GB";
  return os.str();
}

}  // namespace

double GridMemoryEstimate(double nodes) {
  // Per node: the grid (dpot, wpot, dopyx as double, fix as a byte) 25 B; the solver's work arrays
  // (correction and right-hand side of both potentials on the coarser rows, plus the level being
  // replaced during a refinement) about 40 B; the drift and weighting field grids 48 B; the two
  // rotated grids of a current run 48 B; the seven float maps of the window 28 B.
  constexpr double kBytesPerNode = 25 + 40 + 48 + 48 + 28;
  return nodes * kBytesPerNode;
}

double PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<double>(pages) * static_cast<double>(pageSize);
}

namespace {

// What a sizing of xmax x ymax nodes gives for this geometry: the bin sizes, the strips in columns,
// and the refusals that do not depend on how the sizes were found.
void FinishSizing(GridSizing& g, int thickness) {
  g.biny = thickness / static_cast<double>(g.ymax);
  g.binx = g.nstrips * g.pitch / static_cast<double>(g.xmax);
  g.pitchColumns = static_cast<int>(g.pitch / g.binx);
  g.widthColumns = static_cast<int>(g.width / g.binx);

  if (g.pitchColumns < 3) {
    g.refusal = "the strip pitch gives fewer than three columns of nodes";
    return;
  }
  if (g.widthColumns < 3) {
    g.refusal = "the strip width gives fewer than three columns of nodes";
    return;
  }
  const double nodes = static_cast<double>(g.xmax) * static_cast<double>(g.ymax);
  const double need = GridMemoryEstimate(nodes);
  const double limit = 0.5 * PhysicalMemoryBytes();
  if (limit > 0 && need > limit) {
    std::ostringstream os;
    os << "the grid of " << g.xmax << " x " << g.ymax << " nodes needs about " << Describe(need)
       << ", more than half of the memory (" << Describe(limit) << ")";
    g.refusal = os.str();
  }
}

// The geometry checks every sizing starts with; false (with the refusal set) when they fail.
bool SizeGeometry(GridSizing& g, int strips, double pitch, double width) {
  g.pitch = MakeOdd(pitch);
  g.width = MakeOdd(width);
  g.nstrips = strips % 2 == 0 ? strips + 1 : strips;
  if (!(pitch >= 0) || !(width >= 0) || !std::isfinite(pitch) || !std::isfinite(width)) {
    g.refusal = "the strip pitch and width must be finite and not negative";
    return false;
  }
  if (g.width > g.pitch) {
    g.refusal = "the strip width is greater than the pitch";
    return false;
  }
  return true;
}

// Sizes beyond this cannot be held anyway; refusing them keeps the integer arithmetic safe.
constexpr double kLargest = 1 << 28;

}  // namespace

GridSizing SizeGrid(int thickness, int strips, double pitch, double width, double stepX, double stepY) {
  GridSizing g;
  g.pitch = MakeOdd(pitch);
  g.width = MakeOdd(width);
  g.nstrips = strips % 2 == 0 ? strips + 1 : strips;

  if (!(stepX > 0) || !(stepY > 0) || !std::isfinite(stepX) || !std::isfinite(stepY)) {
    g.refusal = "the grid steps must be positive";
    return g;
  }
  if (!SizeGeometry(g, strips, pitch, width)) return g;
  const double rawX = std::trunc(g.pitch * g.nstrips / stepX);
  const double rawY = std::trunc(thickness / stepY);
  if (rawY > kLargest || rawX > kLargest || rawX * rawY > 1e12) {
    g.refusal = "the grid would have more nodes than the memory can hold";
    return g;
  }
  std::int64_t xmax = static_cast<std::int64_t>(rawX);
  std::int64_t ymax = static_cast<std::int64_t>(rawY);
  if (ymax % 2 == 0) ymax -= 1;
  if (xmax % 2 == 0) xmax -= 1;
  if (ymax < 3) {
    g.refusal = "the thickness gives fewer than three rows of nodes";
    return g;
  }
  if (xmax < 3) {
    g.refusal = "the strips give fewer than three columns of nodes";
    return g;
  }

  // The rule as the program has always applied it: a decimal logarithm over ln 2.
  const std::int64_t q = (ymax * xmax) / 3;
  const int levels = static_cast<int>(std::log10(static_cast<double>(q)) / std::log(2.0)) + 1;

  // Every size of the chain n -> n / 2 + 1 down to the coarsest level must be odd.
  std::int64_t cx = xmax;
  std::int64_t cy = ymax;
  for (int p = 1; p <= levels; ++p) {
    cx = cx / 2 + 1;
    cy = cy / 2 + 1;
    if (cx % 2 == 0) xmax += std::int64_t{1} << p;
    if (cy % 2 == 0) ymax += std::int64_t{1} << p;
  }
  if (static_cast<double>(xmax) * static_cast<double>(ymax) > 1e12 || xmax > kLargest || ymax > kLargest) {
    g.refusal = "the grid would have more nodes than the memory can hold";
    return g;
  }

  g.xmax = static_cast<int>(xmax);
  g.ymax = static_cast<int>(ymax);
  g.levels = levels;
  FinishSizing(g, thickness);
  return g;
}

GridSizing SizeGridNodes(int thickness, int strips, double pitch, double width, int xmax, int ymax, int levels) {
  GridSizing g;
  if (!SizeGeometry(g, strips, pitch, width)) return g;
  if (thickness < 1 || strips < 1) {
    g.refusal = "a sensor needs a thickness and at least one strip";
    return g;
  }
  if (xmax < 3 || ymax < 3 || xmax > kLargest || ymax > kLargest ||
      static_cast<double>(xmax) * static_cast<double>(ymax) > 1e12) {
    g.refusal = "the sizes " + std::to_string(xmax) + " x " + std::to_string(ymax) + " are not those of a grid";
    return g;
  }
  if (levels < 1 || levels > 40) {
    g.refusal = "the multigrid level count " + std::to_string(levels) + " is not that of a grid";
    return g;
  }
  // As a sizing would have made them: every size of the chain n -> n / 2 + 1 is odd.
  std::int64_t cx = xmax;
  std::int64_t cy = ymax;
  for (int p = 0; p <= levels; ++p) {
    if (cx % 2 == 0 || cy % 2 == 0) {
      g.refusal = "the sizes " + std::to_string(xmax) + " x " + std::to_string(ymax) + " do not coarsen over " +
                  std::to_string(levels) + " multigrid levels";
      return g;
    }
    cx = cx / 2 + 1;
    cy = cy / 2 + 1;
  }
  g.xmax = xmax;
  g.ymax = ymax;
  g.levels = levels;
  FinishSizing(g, thickness);
  return g;
}

Potentials::Potentials() = default;

Potentials::Potentials(int rows, int columns)
    : xmax(columns),
      ymax(rows),
      fix(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0),
      wpot(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0),
      dpot(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0),
      finestXmax(columns),
      finestYmax(rows),
      mipcharge(rows * 75) {}

Potentials::Potentials(int thickness, int strips, double pitchUm, double widthUm) {
  if (strips == -1) return;
  SetPitchWidthXY(thickness, strips, pitchUm, widthUm, 0.1, 0.1);
}

int Potentials::SetPitchWidthXY(int thickness, int strips, double pitchUm, double widthUm, double stepX,
                                double stepY) {
  return Allocate(SizeGrid(thickness, strips, pitchUm, widthUm, stepX, stepY), thickness);
}

int Potentials::SetPitchWidthNodes(int thickness, int strips, double pitchUm, double widthUm, int columns, int rows,
                                   int levelCount) {
  return Allocate(SizeGridNodes(thickness, strips, pitchUm, widthUm, columns, rows, levelCount), thickness);
}

int Potentials::Allocate(const GridSizing& g, int thickness) {
  if (!g.refusal.empty()) return 1;

  const std::size_t n = static_cast<std::size_t>(g.xmax) * static_cast<std::size_t>(g.ymax);
  solver::RawVector<double> newW, newD, newDop;
  solver::RawVector<std::uint8_t> newFix;
  try {
    solver::ParallelAssign(newW, n, 0.0);
    solver::ParallelAssign(newD, n, 0.0);
    solver::ParallelAssign(newDop, n, 0.0);
    solver::ParallelAssign(newFix, n, std::uint8_t{0});
  } catch (const std::bad_alloc&) {
    return 1;
  }

  vq::Line() << "Number of multigrid for potential calculation = " << g.levels;
  ref = 0;
  nstrips = g.nstrips;
  xmax = g.xmax;
  ymax = g.ymax;
  levels = g.levels;
  biny = g.biny;
  binx = g.binx;
  finestXmax = xmax;
  finestYmax = ymax;
  thicknessUm = thickness;
  pitchUm = g.pitch;
  widthUm = g.width;
  // From here on pitch and width count columns.
  pitch = g.pitchColumns;
  width = g.widthColumns;
  vq::Line() << "Bin size y = " << biny << " micron ";
  vq::Line() << "Number of bin: X = " << xmax << ", Y =  " << ymax;
  mipcharge = thickness * 75;
  wpot.swap(newW);
  dpot.swap(newD);
  dopyx.swap(newDop);
  fix.swap(newFix);
  report = SolveReport{};
  return 0;
}

void Potentials::SetV(double vbiasV, double vdeplV) {
  vbias = vbiasV;
  vdepl = vdeplV;
}

void Potentials::SetDoping(unsigned char strip, unsigned char bulk) {
  stripType = strip;
  bulkType = bulk;
}

void Potentials::SetBoundaryConditions(bool readoutTop) {
  if (IsEmpty()) return;
  const double backD = stripType == kPType ? vbias : 0.0;
  const double backW = readoutTop ? 0.0 : 1.0;
  for (int i = 0; i < xmax; ++i) {
    dpot[Index(0, i)] = backD;
    wpot[Index(0, i)] = backW;
    fix[FinestIndex(0, i)] = kElectrodeNode;
  }

  const int top = ymax - 1;
  const int P = static_cast<int>(pitch);
  const int W = static_cast<int>(width);
  const double stripD = stripType == kNType ? vbias : 0.0;
  const int central = nstrips / 2;
  for (int k = 0; k < nstrips; ++k) {
    const int first = (xmax - P * nstrips) / 2 + k * P + P / 2 - W / 2;
    for (int c = 0; c < W; ++c) {
      const int i = first + c;
      if (i < 0 || i >= xmax) continue;  // cannot happen for a sized grid (width <= pitch)
      dpot[Index(top, i)] = stripD;
      if (k == central) {
        fix[FinestIndex(top, i)] = kReadoutStripNode;
        wpot[Index(top, i)] = readoutTop ? 1.0 : 0.0;
      } else {
        fix[FinestIndex(top, i)] = kElectrodeNode;
        wpot[Index(top, i)] = 0.0;
      }
    }
  }
}

void Potentials::FixRestriktor(std::vector<std::uint8_t>& out) const {
  out.resize(static_cast<std::size_t>(xmax) * static_cast<std::size_t>(ymax));
  const int s = 1 << ref;
  for (int r = 0; r < ymax; ++r)
    for (int c = 0; c < xmax; ++c) out[Index(r, c)] = fix[FinestIndex(r * s, c * s)];
}

void Potentials::Restriktor() {
  solver::ThreadPool alone(1);
  Restriktor(alone);
}

void Potentials::Prolongation(bool readoutTop) {
  solver::ThreadPool alone(1);
  Prolongation(readoutTop, alone);
}

namespace {
constexpr long kParallelNodes = 65536;
}

void Potentials::Restriktor(solver::ThreadPool& pool) {
  const int ox = xmax;
  const int nx = xmax / 2 + 1;
  const int ny = ymax / 2 + 1;
  solver::RawVector<double> d, w;
  d.resize(static_cast<std::size_t>(nx) * ny);
  w.resize(static_cast<std::size_t>(nx) * ny);
  pool.For(ny, static_cast<long>(nx) * ny >= kParallelNodes, [&](int, int b, int e) {
    for (int r = b; r < e; ++r) {
      const double* od = dpot.data() + static_cast<std::size_t>(2 * r) * ox;
      const double* ow = wpot.data() + static_cast<std::size_t>(2 * r) * ox;
      double* nd = d.data() + static_cast<std::size_t>(r) * nx;
      double* nw = w.data() + static_cast<std::size_t>(r) * nx;
      for (int c = 0; c < nx; ++c) {
        nd[c] = od[2 * c];
        nw[c] = ow[2 * c];
      }
    }
  });
  ++ref;
  xmax = nx;
  ymax = ny;
  dpot.swap(d);
  wpot.swap(w);
}

void Potentials::Prolongation(bool readoutTop, solver::ThreadPool& pool) {
  const int ox = xmax;
  const int oy = ymax;
  const int nx = 2 * ox - 1;
  const int ny = 2 * oy - 1;
  solver::RawVector<double> oldD, oldW;
  oldD.swap(dpot);
  oldW.swap(wpot);
  --ref;
  xmax = nx;
  ymax = ny;
  // Every node is written below, so the new arrays need no zeroing.
  dpot.resize(static_cast<std::size_t>(nx) * ny);
  wpot.resize(static_cast<std::size_t>(nx) * ny);
  const bool par = static_cast<long>(nx) * ny >= kParallelNodes;
  const int s = 1 << ref;
  double* D = dpot.data();
  double* W = wpot.data();

  // Injection, and the centres of the coarse cells from their four corners.
  pool.For(oy, par, [&](int, int b, int e) {
    for (int r = b; r < e; ++r) {
      const double* od = oldD.data() + static_cast<std::size_t>(r) * ox;
      const double* ow = oldW.data() + static_cast<std::size_t>(r) * ox;
      double* nd = D + Index(2 * r, 0);
      double* nw = W + Index(2 * r, 0);
      for (int c = 0; c < ox; ++c) {
        nd[2 * c] = od[c];
        nw[2 * c] = ow[c];
      }
    }
  });
  pool.For(oy - 1, par, [&](int, int b, int e) {
    for (int r = b; r < e; ++r) {
      const int j = 2 * r + 1;
      for (int k = 1; k < nx - 1; k += 2) {
        D[Index(j, k)] = 0.25 * (D[Index(j - 1, k - 1)] + D[Index(j - 1, k + 1)] + D[Index(j + 1, k - 1)] +
                                 D[Index(j + 1, k + 1)]);
        W[Index(j, k)] = 0.25 * (W[Index(j - 1, k - 1)] + W[Index(j - 1, k + 1)] + W[Index(j + 1, k - 1)] +
                                 W[Index(j + 1, k + 1)]);
      }
    }
  });
  const double backD = stripType == kPType ? vbias : 0.0;
  const double backW = readoutTop ? 0.0 : 1.0;
  for (int i = 0; i < nx; ++i) {
    D[Index(0, i)] = backD;
    W[Index(0, i)] = backW;
  }
  // Edge midpoints: electrode values, or the mean of the four neighbours, periodic with nx - 1.
  const double stripD = stripType == kNType ? vbias : 0.0;
  const int period = nx - 1;
  pool.For(ny - 1, par, [&](int, int b, int e) {
    for (int j = 1 + b; j < 1 + e; ++j) {
      // The strip face has no row above: the row below stands in for it, as in the relaxation.
      const int up = j + 1 < ny ? j + 1 : j - 1;
      for (int k = (j + 1) % 2; k < nx; k += 2) {
        const std::size_t at = Index(j, k);
        const int flag = fix[FinestIndex(j * s, k * s)];
        if (flag == kElectrodeNode) {
          D[at] = stripD;
          W[at] = 0.0;
        } else if (flag == kReadoutStripNode) {
          D[at] = stripD;
          W[at] = readoutTop ? 1.0 : 0.0;
        } else {
          const int west = (k - 1 + period) % period;
          const int east = (k + 1) % period;
          D[at] = 0.25 * (D[Index(j, west)] + D[Index(up, k)] + D[Index(j - 1, k)] + D[Index(j, east)]);
          W[at] = 0.25 * (W[Index(j, west)] + W[Index(up, k)] + W[Index(j - 1, k)] + W[Index(j, east)]);
        }
      }
    }
  });
}

#include "solver/Potentials.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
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

// bytes in the unit of `scale` (GB from 1 GB on, MB below), with `digits` significant digits.
std::string InUnits(double bytes, double scale, int digits) {
  const bool gb = scale >= 1024.0 * 1024.0 * 1024.0;
  std::ostringstream os;
  os.precision(digits);
  os << bytes / (gb ? 1024.0 * 1024.0 * 1024.0 : 1024.0 * 1024.0) << (gb ? " GB" : " MB");
  return os.str();
}

std::atomic<double> memoryLimitOverride{0};

// A field of /proc/self/status in bytes ("VmSize", "VmData"), or -1.
double ProcessStatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
    std::istringstream in(line.substr(field.size() + 1));
    double kilobytes = -1;
    in >> kilobytes;
    return kilobytes >= 0 ? kilobytes * 1024 : -1;
  }
  return -1;
}

// The room a resource limit leaves beside what the process uses of it now, or -1 without a limit.
double RoomUnder(int resource, const std::string& usedField) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return -1;
  const double used = ProcessStatusBytes(usedField);
  return std::max(0.0, static_cast<double>(r.rlim_cur) - std::max(0.0, used));
}

}  // namespace

std::string DescribeMemory(double bytes) { return InUnits(bytes, bytes, 3); }

std::string DescribeMemoryPair(double need, double limit) {
  const double scale = std::max(need, limit);
  int digits = 3;
  while (digits < 12 && InUnits(need, scale, digits) == InUnits(limit, scale, digits)) ++digits;
  return InUnits(need, scale, digits) + ", more than " + InUnits(limit, scale, digits);
}

void OverrideMemoryLimit(double bytes) { memoryLimitOverride = bytes > 0 ? bytes : 0; }

MemoryLimit CurrentMemoryLimit() {
  if (const double b = memoryLimitOverride; b > 0) return {b, "the memory limit"};
  MemoryLimit limit{0.5 * PhysicalMemoryBytes(), "half of the memory"};
  const struct {
    int resource;
    const char* used;
    const char* what;
  } limits[] = {{RLIMIT_AS, "VmSize", "the address space left under the process limit"},
                {RLIMIT_DATA, "VmData", "the data size left under the process limit"}};
  for (const auto& l : limits) {
    const double room = RoomUnder(l.resource, l.used);
    if (room >= 0 && (limit.bytes <= 0 || room < limit.bytes)) limit = {room, l.what};
  }
  return limit;
}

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
void FinishSizing(GridSizing& g, int thickness, const MemoryLimit& limit) {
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
  g.needBytes = GridMemoryEstimate(nodes);
  if (limit.bytes > 0 && g.needBytes > limit.bytes) {
    std::ostringstream os;
    os << "the grid of " << g.xmax << " x " << g.ymax << " nodes needs about "
       << DescribeMemoryPair(g.needBytes, limit.bytes) << " (" << limit.what << ")";
    g.refusal = os.str();
    g.overMemory = true;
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
  return SizeGrid(thickness, strips, pitch, width, stepX, stepY, CurrentMemoryLimit());
}

GridSizing SizeGrid(int thickness, int strips, double pitch, double width, double stepX, double stepY,
                    const MemoryLimit& limit) {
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
  auto tooMany = [&g](double columns, double rows) {
    std::ostringstream os;
    os << "the grid of " << columns << " x " << rows << " nodes is more than the memory can hold";
    g.refusal = os.str();
    g.overMemory = true;
    g.needBytes = GridMemoryEstimate(columns * rows);
    return g;
  };
  if (rawY > kLargest || rawX > kLargest || rawX * rawY > 1e12) return tooMany(rawX, rawY);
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
  if (static_cast<double>(xmax) * static_cast<double>(ymax) > 1e12 || xmax > kLargest || ymax > kLargest)
    return tooMany(static_cast<double>(xmax), static_cast<double>(ymax));

  g.xmax = static_cast<int>(xmax);
  g.ymax = static_cast<int>(ymax);
  g.levels = levels;
  FinishSizing(g, thickness, limit);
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
  FinishSizing(g, thickness, CurrentMemoryLimit());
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

Potentials::Arrays Potentials::AllocateArrays(std::size_t n) {
  Arrays a;
  try {
    solver::ParallelAssign(a.wpot, n, 0.0);
    solver::ParallelAssign(a.dpot, n, 0.0);
    solver::ParallelAssign(a.dopyx, n, 0.0);
    solver::ParallelAssign(a.fix, n, std::uint8_t{0});
    a.ok = true;
  } catch (const std::bad_alloc&) {
    a = Arrays{};
  }
  return a;
}

int Potentials::SetPitchWidthXY(int thickness, int strips, double pitchUm, double widthUm, double stepX,
                                double stepY) {
  return Allocate(SizeGrid(thickness, strips, pitchUm, widthUm, stepX, stepY), thickness, Arrays{});
}

int Potentials::SetPitchWidthNodes(int thickness, int strips, double pitchUm, double widthUm, int columns, int rows,
                                   int levelCount) {
  return Allocate(SizeGridNodes(thickness, strips, pitchUm, widthUm, columns, rows, levelCount), thickness, Arrays{});
}

int Potentials::SetPitchWidthXY(int thickness, int strips, double pitchUm, double widthUm, double stepX,
                                double stepY, Arrays&& arrays) {
  // The caller has made sure of the memory: the arrays it holds are counted in the process's use.
  return Allocate(SizeGrid(thickness, strips, pitchUm, widthUm, stepX, stepY, MemoryLimit{}), thickness,
                  std::move(arrays));
}

int Potentials::Allocate(const GridSizing& g, int thickness, Arrays&& arrays) {
  if (!g.refusal.empty()) return 1;
  const std::size_t n = static_cast<std::size_t>(g.xmax) * static_cast<std::size_t>(g.ymax);
  Arrays fresh = std::move(arrays);
  if (!fresh.ok || fresh.wpot.size() != n) {
    const bool sameSize = n == wpot.size() && n == dpot.size() && n == dopyx.size() && n == fix.size();
    if (sameSize) {
      // Zeroed where it is: no second grid in memory.
      fresh.wpot.swap(wpot);
      fresh.dpot.swap(dpot);
      fresh.dopyx.swap(dopyx);
      fresh.fix.swap(fix);
      solver::ParallelAssign(fresh.wpot, n, 0.0);
      solver::ParallelAssign(fresh.dpot, n, 0.0);
      solver::ParallelAssign(fresh.dopyx, n, 0.0);
      solver::ParallelAssign(fresh.fix, n, std::uint8_t{0});
    } else {
      // Allocated in full before the old grid goes, so that a failure leaves it as it was.
      fresh = AllocateArrays(n);
      if (!fresh.ok) return 1;
    }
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
  wpot.swap(fresh.wpot);
  dpot.swap(fresh.dpot);
  dopyx.swap(fresh.dopyx);
  fix.swap(fresh.fix);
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
  // Every node is written below, so the new arrays need no zeroing. They are allocated before
  // anything changes: a failed allocation leaves the grid on its level.
  solver::RawVector<double> newD, newW;
  newD.resize(static_cast<std::size_t>(nx) * ny);
  newW.resize(static_cast<std::size_t>(nx) * ny);
  solver::RawVector<double> oldD, oldW;
  oldD.swap(dpot);
  oldW.swap(wpot);
  dpot.swap(newD);
  wpot.swap(newW);
  --ref;
  xmax = nx;
  ymax = ny;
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

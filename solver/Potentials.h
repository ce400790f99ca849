#pragma once
// The sensor grid: drift potential, weighting potential, signed space charge and node kind on a
// regular grid across the strips (x, columns) and through the thickness (y, rows).
//
// Node (row j, column i) stands at x = i * binx, y = j * biny micrometres; row 0 is the back face,
// row ymax - 1 the strip face; x is periodic. Every accessor takes (row, column) in that order.
// The arrays are contiguous and row-major. `dpot` and `wpot` have the size of the current multigrid
// level; `fix` and `dopyx` always have the finest size (a coarser level uses the block of its own
// size at the array's origin, with the finest row stride).
//
// A Potentials is an ordinary value: it may be copied (a current run keeps its own copy, or shares a
// const one), and nothing in it is shared between copies.

#include <cstdint>
#include <string>
#include <vector>

#include "solver/RawVector.h"

class Settings;
namespace solver {
class ThreadPool;
}

// How a solve ended.
enum class SolveStatus {
  kDone,     // every level converged
  kStopped,  // the stop flag cut the relaxation short
  kFailed,   // a level did not converge (cycle cap, non-finite residual) or the rescale was undefined
};

// What one level of a solve did, for the console, the benchmark and the tests.
struct LevelReport {
  int columns = 0;
  int rows = 0;
  int cycles = 0;                // multigrid cycles (each: coarse correction + smoothing sweeps)
  int sweeps = 0;                // line-relaxation sweeps on this level itself
  double startResidualD = 0;     // max |residual| over free nodes at the start, drift (V)
  double startResidualW = 0;     // the same for the weighting potential (dimensionless)
  double finalResidualD = 0;
  double finalResidualW = 0;
  double seconds = 0;
};

struct SolveReport {
  SolveStatus status = SolveStatus::kDone;
  std::string failure;  // the cause, when status is kFailed
  int threads = 1;
  std::vector<LevelReport> levels;  // coarsest first, in the order they were solved
};

// The sizes a set-up would give, computed without touching any grid.
struct GridSizing {
  int xmax = 0;
  int ymax = 0;
  int levels = 0;
  int nstrips = 0;
  double pitch = 0;  // um, whole-number part made odd
  double width = 0;  // um, whole-number part made odd
  double binx = 0;   // um
  double biny = 0;   // um
  int pitchColumns = 0;
  int widthColumns = 0;
  std::string refusal;      // why this grid cannot be built; empty when it can
  bool overMemory = false;  // refused because it needs more memory than the limit
  double needBytes = 0;     // GridMemoryEstimate of the grid (when sized)
};

// The most memory a sensor grid may take: half of the machine's physical memory, or less where the
// process's own limits (address space, data size) leave less room beside what it holds already.
struct MemoryLimit {
  double bytes = 0;  // 0: unknown, no limit is applied
  std::string what;  // names the limit, as in "half of the memory"
};
MemoryLimit CurrentMemoryLimit();
// Tests and benchmarks may stand in a limit of their own (bytes > 0) and take it back (bytes 0).
void OverrideMemoryLimit(double bytes);

// Sizes the grid of a sensor of `strips` strips of the given pitch and width (um) on a slab of the
// given thickness (um) with the requested steps (um). Refuses (sets `refusal`) when the thickness,
// pitch or width give fewer than three nodes, when the width exceeds the pitch, and when the memory
// a solved grid needs exceeds the limit (CurrentMemoryLimit() unless one is given).
GridSizing SizeGrid(int thickness, int strips, double pitch, double width, double stepX, double stepY);
GridSizing SizeGrid(int thickness, int strips, double pitch, double width, double stepX, double stepY,
                    const MemoryLimit& limit);
// The same for a grid whose sizes are already known (a stored grid): the geometry checks, the
// column counts and the memory check of SizeGrid; refuses sizes that no sizing gives (even, fewer
// than three, or not odd along the chain of `levels` coarsenings).
GridSizing SizeGridNodes(int thickness, int strips, double pitch, double width, int xmax, int ymax, int levels);

// Bytes a solved sensor of this many nodes holds: grid, solver work arrays, the two field grids,
// the rotated field grids of a current run and the window's maps.
double GridMemoryEstimate(double nodes);
// The machine's physical memory in bytes.
double PhysicalMemoryBytes();
// An amount of memory in GB (from 1 GB on) or MB, with three digits; and "a GB, more than b GB",
// both in one unit, with as many digits as it takes to tell the two apart.
std::string DescribeMemory(double bytes);
std::string DescribeMemoryPair(double need, double limit);

class Potentials {
 public:
  Potentials();
  // A scratch grid: zeroed `wpot`, `dpot` and `fix`, no `dopyx`.
  Potentials(int rows, int columns);
  // SetPitchWidthXY(thickness, strips, pitch, width, 0.1, 0.1); strips = -1 gives the empty grid.
  Potentials(int thickness, int strips, double pitch, double width);

  // --- Set-up ---------------------------------------------------------------------------------
  // Sizes the grid, prints its three lines and allocates zeroed arrays. Returns 0; returns 1 and
  // changes nothing (prints nothing) when SizeGrid refuses or the arrays cannot be allocated. A grid
  // of the size it has already is zeroed in place; any other is allocated before the old one goes.
  int SetPitchWidthXY(int thickness, int strips, double pitch, double width, double stepX, double stepY);
  // The same with the sizes given instead of the steps (SizeGridNodes): a stored grid sized again.
  int SetPitchWidthNodes(int thickness, int strips, double pitch, double width, int xmax, int ymax, int levels);
  // The zeroed arrays of a grid of n nodes, allocated ahead of the set-up that takes them, so that
  // a set-up can make sure of its memory before it changes anything. `ok` is false when the memory
  // is not to be had.
  struct Arrays {
    solver::RawVector<double> wpot, dpot, dopyx;
    solver::RawVector<std::uint8_t> fix;
    bool ok = false;
  };
  static Arrays AllocateArrays(std::size_t n);
  // The number of nodes of the finest grid.
  std::size_t FinestNodes() const {
    return static_cast<std::size_t>(finestXmax) * static_cast<std::size_t>(finestYmax);
  }
  // SetPitchWidthXY with arrays from AllocateArrays for this sizing (taken over), without a second
  // memory check; arrays that are not ok are allocated here as SetPitchWidthXY does.
  int SetPitchWidthXY(int thickness, int strips, double pitch, double width, double stepX, double stepY,
                      Arrays&& arrays);
  void SetV(double vbias, double vdepl);
  void SetDoping(unsigned char strip, unsigned char bulk);
  // Writes the electrode nodes: the back plane and the strips of the top row.
  void SetBoundaryConditions(bool readoutTop);

  // --- Node accessors (unchecked; callers keep row < ymax and column < xmax) ---------------------
  int GetXMAX() const { return xmax; }
  int GetYMAX() const { return ymax; }
  double GetBinSizex() const { return binx; }
  double GetBinSizey() const { return biny; }
  double Getpitch() const { return pitch; }
  double Getwidth() const { return width; }
  double Getdpot(int row, int column) const { return dpot[Index(row, column)]; }
  double Getwpot(int row, int column) const { return wpot[Index(row, column)]; }
  double Getdopyx(int row, int column) const { return dopyx[FinestIndex(row, column)]; }
  void SetdPotential(int row, int column, double v) { dpot[Index(row, column)] = v; }
  void SetwPotential(int row, int column, double v) { wpot[Index(row, column)] = v; }
  int Getmipcharge() const { return mipcharge; }
  void Setmipcharge(int v) { mipcharge = v; }

  // Further read access for the drivers, the files and the tests.
  int Getfix(int row, int column) const { return fix[FinestIndex(row, column)]; }
  int Getnstrips() const { return nstrips; }
  int Getlevels() const { return levels; }
  int Getref() const { return ref; }
  int GetFinestXMAX() const { return finestXmax; }
  int GetFinestYMAX() const { return finestYmax; }
  // The set-up's geometry: thickness, and pitch and width with their whole-number parts made odd (um).
  // The thickness is the one owner of the sensor's thickness for the physics (for a grid sized by
  // hand, its rows times their height).
  double GetThicknessUm() const { return thicknessUm > 0 ? thicknessUm : ymax * biny; }
  double GetPitchUm() const { return pitchUm; }
  double GetWidthUm() const { return widthUm; }
  // The finest level's arrays, row-major [ymax][xmax], for whole-grid copies (valid while the grid
  // holds its finest level, as it does after a set-up or a solve).
  const double* GetdpotData() const { return dpot.data(); }
  const double* GetwpotData() const { return wpot.data(); }
  const double* GetdopyxData() const { return dopyx.data(); }
  double* GetdpotData() { return dpot.data(); }
  double* GetwpotData() { return wpot.data(); }
  double* GetdopyxData() { return dopyx.data(); }
  double Getvbias() const { return vbias; }
  double Getvdepl() const { return vdepl; }
  double GetvdeplEff() const { return vdeplEff; }
  double GetrhoOverEps() const { return rhoOverEps; }
  unsigned char GetStripType() const { return stripType; }
  unsigned char GetBulkType() const { return bulkType; }
  bool IsEmpty() const { return xmax == 0 || ymax == 0; }
  // The report of the last Multigrid (or Iteration) call.
  const SolveReport& GetSolveReport() const { return report; }

  // Makes the potential colour palette (999 colours, blue - cyan - green - yellow - red) and 999
  // colour levels current in the global plot style. Safe from any thread.
  static void DriftPal();

  // --- Space charge ------------------------------------------------------------------------------
  // Fills `rhoOverEps`, `vdeplEff` and the `dopyx` block of the current level from the doping and
  // radiation settings; quiet = 0 prints the bulk lines.
  void SetDopingProfile(const Settings& settings, int quiet);

  // --- Solver -------------------------------------------------------------------------------------
  // The whole solve, coarse to fine, then the gain layer and the rescale to the bias entry. Shows
  // the per-level status text through settings.Show(). Ends at the finest level. kStopped: the stop
  // flag cut the relaxation short (the gain layer and the rescale still ran); kFailed: a level did
  // not converge, the rescale was undefined, a potential is not finite or beyond single precision,
  // or the memory or the threads of the solve were not to be had; a red status text naming the
  // cause has been shown, and the potentials must not be used.
  SolveStatus Multigrid(Settings& settings, bool readoutTop);
  // One coarsening step: sizes n / 2 + 1, potentials injected from the even nodes.
  void Restriktor();
  // One refinement step: sizes 2 n - 1, injection, interpolation and electrode values.
  void Prolongation(bool readoutTop);
  // Relaxes the current level until its residual meets the convergence rule, the stop flag is set,
  // or the level fails.
  SolveStatus Iteration(Settings& settings);
  // out = the FixFlag of every node of the current level, sampled from the finest `fix`.
  void FixRestriktor(std::vector<std::uint8_t>& out) const;

 private:
  friend class LevelSolver;
  friend struct PotentialsAccess;  // tests and benchmarks only

  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(xmax) + static_cast<std::size_t>(column);
  }
  std::size_t FinestIndex(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(finestXmax) + static_cast<std::size_t>(column);
  }
  // The set-up of a sized grid (refused: 1, nothing changed) with arrays of its size or, when they
  // are not ok, its own.
  int Allocate(const GridSizing& g, int thickness, Arrays&& arrays);
  void Restriktor(solver::ThreadPool& pool);
  void Prolongation(bool readoutTop, solver::ThreadPool& pool);
  void AddGainLayer(Settings& settings);
  bool Rescale(const Settings& settings);
  // The levels of Multigrid, coarse to fine, the gain layer, the rescale and the range check.
  SolveStatus SolveLevels(Settings& settings, bool readoutTop);
  // Whether every potential is finite and within single precision; otherwise report.failure names
  // the first node that is not.
  bool PotentialsFitTheMaps();
  // Zeroed potentials of the finest size, the grid at its finest level.
  void ClearPotentials();

  int xmax = 0;
  int ymax = 0;
  double binx = 0;
  double biny = 0;
  double pitch = 0;  // columns
  double width = 0;  // columns
  double thicknessUm = 0;
  double pitchUm = 0;
  double widthUm = 0;
  int nstrips = 0;
  double vbias = 0;
  double vdepl = 0;
  double vdeplEff = 0;
  double rhoOverEps = 0;
  solver::RawVector<std::uint8_t> fix;
  int ref = 0;
  solver::RawVector<double> wpot;
  solver::RawVector<double> dpot;
  solver::RawVector<double> dopyx;
  unsigned char stripType = 0;  // DopingType
  unsigned char bulkType = 1;   // DopingType
  int levels = 0;
  int finestXmax = 0;
  int finestYmax = 0;
  int mipcharge = 0;
  SolveReport report;
};

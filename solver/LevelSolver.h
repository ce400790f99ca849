#pragma once
// Relaxation of one level of the sensor grid to convergence.
//
// Both potentials obey the same five-point operator on the level's actual steps hx, hy:
//   (V_E + V_W - 2 V) / hx^2 + (V_N + V_S - 2 V) / hy^2 = -S,
// with S = rho q / eps for the drift potential of silicon and silicon carbide and S = 0 otherwise;
// x is periodic with the level's column count, row 0 and the electrodes are fixed, the free nodes of
// the strip face take the mirror value V_N = V_S, and undepleted rows hold the potential of the
// electrode they touch. Multiplied by hy^2 the equation reads
//   (2 + 2 kx) V - kx (V_E + V_W) - V_N - V_S = hy^2 S,   kx = (hy / hx)^2.
//
// The level is solved by multigrid cycles over grids coarsened in y only (rows n -> n / 2 + 1, the
// columns kept), smoothed by zebra line relaxation along x: each row is one periodic tridiagonal
// system, solved exactly. x-line relaxation with y-semicoarsening is robust for any ratio of the
// steps (U. Trottenberg, C. W. Oosterlee, A. Schueller, Multigrid, Academic Press, 2001, sec. 5.1),
// and since x is never coarsened, the periodic seam and the strip edges are the same on every grid.
// An undepleted band's edge need not fall on a row of a coarser grid; the row next to it then uses
// the true distance to the edge (the Shortley-Weller stencil), and the corrections are interpolated
// to the true edge, so that every grid describes the same problem.
//
// Convergence: the residual at a free node, (rhs - A V) / (2 + 2 kx), is in volts (dimensionless for
// the weighting potential). A level ends when, for both potentials, its maximum over the free nodes
// has fallen to 1e-8 of its value at the start of the level or to 1e-9 of the bias (of 1 for the
// weighting potential), whichever comes first.

#include <cstdint>
#include <string>
#include <vector>

#include "solver/Potentials.h"
#include "solver/RawVector.h"
#include "solver/ThreadPool.h"

class Settings;

class LevelSolver {
 public:
  // threads <= 0: every CPU the process may use.
  explicit LevelSolver(int threads = 0);

  // Relaxes the current level of `grid`. Reads the stop flag once per cycle.
  SolveStatus Relax(Potentials& grid, const Settings& settings, LevelReport& report, std::string& failure);

  int Threads() const { return pool_.Size(); }
  solver::ThreadPool& Pool() { return pool_; }
  // Makes room for the work arrays of a level of this size, so that the levels up to it allocate
  // nothing more.
  void Reserve(int nx, int ny);

 private:
  // Factors of the x-systems of the rows that share one diagonal 2 kx + dy.
  struct Factors {
    double diag = 0;
    // Periodic rows (Sherman-Morrison on a modified tridiagonal matrix).
    // Forward: y_i = d_i minv_i + low_i y_(i-1); back: x_i = y_i + up_i x_(i+1).
    std::vector<double> minv, low, up, z;
    double smScale = 0;
    double smLast = 0;
    // The strip face, in an order that starts at a fixed node: a plain tridiagonal system.
    std::vector<double> tMinv, tLow, tUp;
  };
  struct Level {
    int nx = 0;
    int ny = 0;
    int stride = 1;  // level-0 rows per row of this grid
    double kx = 0;   // (hy / hx)^2
    // Per row: the coefficients of the rows below and above on the right-hand side (0 where the
    // neighbour is an undepleted band's edge), and the factors of its x-system.
    std::vector<double> cs, cn;
    std::vector<int> set;
    std::vector<Factors> sets;  // sets[0]: the ordinary rows, dy = 2
    bool topCyclic = true;      // the strip face has no fixed node
    std::vector<int> topCol;
    std::vector<std::uint8_t> topFixed;  // by column
    std::vector<std::uint8_t> held;      // by row: every node fixed (row 0 and undepleted rows)
    // Unknowns and right-hand sides. Level 0 solves for the grid's potentials with the per-row source;
    // coarser levels for the corrections with the restricted residuals.
    double* D = nullptr;
    double* W = nullptr;
    solver::RawVector<double> eD, eW, fD, fW;
    std::vector<double> srcD;  // level 0 only: hy^2 S of each row for the drift potential
  };

  void Build(int nx, int ny, double kx0, const std::vector<std::uint8_t>& topFixed,
             const std::vector<std::uint8_t>& heldRows);
  void Factor(const Level& L, double dy, bool stripFace, Factors& f) const;
  template <bool kFine>
  void PeriodicRows(Level& L, int r1, int r2);  // r2 < 0: r1 alone
  template <bool kFine>
  void StripFaceRow(Level& L);
  template <bool kFine>
  void ResidualRow(const Level& L, int r, double* rD, double* rW, double& maxD, double& maxW) const;
  void Smooth(int k, int sweeps);
  // Residual of level k restricted into the right-hand side of level k + 1 (when k + 1 exists);
  // returns the maximum residual of level k in volts in maxD, maxW.
  void Restrict(int k, double& maxD, double& maxW);
  void ProlongAdd(int k);  // correction of level k + 1 added to level k
  void Cycle(int k);
  void Zero(int k);
  bool Parallel(const Level& L) const;

  solver::ThreadPool pool_;
  std::vector<Level> levels_;
  int depth_ = 0;  // levels in use
  // Level-0 rows: the nearest held row at or below, and at or above (ny0 where there is none).
  std::vector<int> heldBelow_, heldAbove_;
  std::vector<double> scratch_;  // per participant: six rows of residuals
  std::size_t scratchStride_ = 0;
  std::vector<double> partMax_;  // per participant: the largest residual of each potential
};

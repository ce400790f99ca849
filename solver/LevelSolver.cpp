/*
 * Relaxes dpot and wpot of one grid together, in place, by multigrid that thins out the rows from
 * level to level but keeps every column. The unit of work is a whole row, which Smooth solves as
 * one tridiagonal system with factors that Build has prepared through Factor. Relax drives the
 * rest: it fills the undepleted rows, calls Build, then repeats cycles until both residuals are
 * small. Restrict measures the residual and also writes the right-hand side of the next coarser
 * level, so it must run before Cycle on that level; ProlongAdd then brings the correction back.
 * Level 0 works on the caller's arrays, while coarser levels own theirs and hold corrections,
 * which stay 0 on electrodes and held rows.
 */
#include "solver/LevelSolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "material/Material.h"
#include "settings/Settings.h"

namespace {

// Sweeps of the coarse-grid smoothing before and after the correction, of the level itself after
// each correction, and on the coarsest grid (three rows: cheap, and solved well enough by them).
// Each cycle reduces the residual about tenfold.
constexpr int kPreSweeps = 1;
constexpr int kPostSweeps = 1;
constexpr int kTopSweeps = 1;
constexpr int kCoarsestSweeps = 8;
constexpr int kCoarsestCap = 20000;
// Grids below this many nodes are relaxed by the calling thread alone.
constexpr long kParallelNodes = 16384;
// Cycles allowed per level before it counts as failed; a grid that cannot be coarsened is relaxed by
// plain sweeps and gets more of them.
constexpr int kCycleCap = 200;
constexpr int kSweepCap = 200000;

}  // namespace

// A thread count of 0 or less takes the number that AvailableCpus() gives. partMax_ has two slots
// per thread, one for the largest D residual and one for W.
LevelSolver::LevelSolver(int threads)
    : pool_(threads > 0 ? threads : solver::AvailableCpus()), partMax_(2 * static_cast<std::size_t>(pool_.Size()), 0.0) {}

// Sets storage aside for a grid of this size so that a later Build need not grow the level arrays.
// The depth rule must match the one in Build: 17 rows give levels of 17, 9, 5 and 3 rows, while an
// even row count stops the coarsening. Level 0 is left out because its arrays belong to the
// caller.
void LevelSolver::Reserve(int nx, int ny) {
  int depth = 1;
  for (int rows = ny; rows >= 5 && rows % 2 == 1; rows = rows / 2 + 1) ++depth;
  if (static_cast<int>(levels_.size()) < depth) levels_.resize(depth);
  int rows = ny;
  for (int k = 0; k < depth; ++k) {
    if (k > 0) {
      const std::size_t size = static_cast<std::size_t>(nx) * rows;
      for (auto* v : {&levels_[k].eD, &levels_[k].eW, &levels_[k].fD, &levels_[k].fW}) v->reserve(size);
    }
    rows = rows / 2 + 1;
  }
}

bool LevelSolver::Parallel(const Level& L) const { return static_cast<long>(L.nx) * L.ny >= kParallelNodes; }

// Prepares the elimination of one row whose y-coupling adds dy to the diagonal, so that a sweep
// needs no divisions. The diagonal dy + 2 kx exceeds the sum of its two neighbours' weights, hence
// no pivoting. With stripFace set it also factors the row that is cut at fixed nodes, which needs
// a topCol that starts at one.
void LevelSolver::Factor(const Level& L, double dy, bool stripFace, Factors& f) const {
  const int n = L.nx;
  const double kx = L.kx;
  const double b = dy + 2 * kx;
  f.diag = b;
  // Periodic rows: A = T + u v^T with u = (gamma, 0, ..., 0, -kx), v = (1, 0, ..., 0, -kx / gamma),
  // gamma = -b (W. H. Press et al., Numerical Recipes, 3rd ed., 2007, sec. 2.7.2).
  f.minv.assign(n, 0.0);
  f.low.assign(n, 0.0);
  f.up.assign(n, 0.0);
  f.z.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double t = b;
    if (i == 0) t = 2 * b;
    if (i == n - 1) t = b + kx * kx / b;
    const double m = i == 0 ? t : t - kx * f.up[i - 1];
    f.minv[i] = 1.0 / m;
    f.low[i] = kx / m;
    f.up[i] = i < n - 1 ? kx / m : 0.0;
  }
  // z solves T z = u by the same forward and backward passes the rows use later. It depends on the
  // matrix alone, so it is computed once, and each row then only subtracts a multiple of it.
  double y = -b * f.minv[0];
  f.z[0] = y;
  for (int i = 1; i < n; ++i) {
    const double u = i == n - 1 ? -kx : 0.0;
    y = (u + kx * y) * f.minv[i];
    f.z[i] = y;
  }
  for (int i = n - 2; i >= 0; --i) f.z[i] += f.up[i] * f.z[i + 1];
  f.smLast = kx / b;
  f.smScale = 1.0 / (1.0 + f.z[0] + f.smLast * f.z[n - 1]);
  if (!stripFace) return;

  // Strip face, in the order L.topCol that starts at a fixed node.
  f.tMinv.assign(n, 1.0);
  f.tLow.assign(n, 0.0);
  f.tUp.assign(n, 0.0);
  for (int k = 1; k < n; ++k) {
    // A fixed node keeps tUp = 0, so elimination restarts behind it and each stretch between
    // electrodes is solved on its own.
    if (L.topFixed[L.topCol[k]]) continue;
    const double m = b - kx * f.tUp[k - 1];
    f.tMinv[k] = 1.0 / m;
    f.tLow[k] = kx;
    f.tUp[k] = k < n - 1 ? kx / m : 0.0;
  }
}

// Sets up every level for the given electrodes and held rows. It leaves D, W and srcD of level 0
// to the caller, who must set them before any sweep.
void LevelSolver::Build(int nx, int ny, double kx0, const std::vector<std::uint8_t>& topFixed,
                        const std::vector<std::uint8_t>& heldRows) {
  // For each row of level 0, the nearest held row at or below it, with row 0 as the fallback, and
  // the nearest at or above it. The value ny means there is none above; it lies too far from an
  // interior row of any level to be taken for a close edge.
  heldBelow_.assign(ny, 0);
  heldAbove_.assign(ny, ny);
  for (int p = 0, last = 0; p < ny; ++p) {
    if (heldRows[p]) last = p;
    heldBelow_[p] = last;
  }
  for (int p = ny - 2, next = ny; p >= 0; --p) {
    if (heldRows[p] && p > 0) next = p;
    heldAbove_[p] = next;
  }

  int depth = 1;
  for (int rows = ny; rows >= 5 && rows % 2 == 1; rows = rows / 2 + 1) ++depth;
  if (static_cast<int>(levels_.size()) < depth) levels_.resize(depth);
  depth_ = depth;
  int rows = ny;
  double kx = kx0;
  int first = -1;
  for (int i = 0; i < nx && first < 0; ++i)
    if (topFixed[i]) first = i;
  for (int k = 0; k < depth; ++k) {
    Level& L = levels_[k];
    L.nx = nx;
    L.ny = rows;
    L.stride = 1 << k;
    L.kx = kx;
    L.topFixed = topFixed;
    L.topCyclic = first < 0;
    L.topCol.resize(nx);
    // The column order starts at the first fixed node and wraps round: with 5 columns and the
    // first fixed node at 2 it is 2, 3, 4, 0, 1. This cuts the periodic row at a known value.
    // Without a fixed node the row stays cyclic.
    for (int c = 0; c < nx; ++c) L.topCol[c] = (std::max(first, 0) + c) % nx;
    L.held.assign(rows, 0);
    for (int r = 0; r < rows; ++r) L.held[r] = heldRows[static_cast<std::size_t>(r) * L.stride];
    L.held[0] = 1;

    // The y-coupling of every row: an ordinary row has its neighbours one row away; a row next to an
    // undepleted band's edge that falls between rows of this grid has that edge closer.
    L.cs.assign(rows, 1.0);
    L.cn.assign(rows, 1.0);
    L.set.assign(rows, 0);
    // Set 0 holds the factors shared by all ordinary rows (dy = 2). Rows with a closer edge and
    // the strip face add sets of their own, and Smooth relies on a non-zero set number to tell
    // them apart.
    L.sets.resize(1);
    Factor(L, 2.0, false, L.sets[0]);
    const double s = L.stride;
    for (int R = 1; R < rows; ++R) {
      if (L.held[R]) continue;
      const int p = R * L.stride;
      const int below = heldBelow_[p - 1];
      const bool edgeBelow = p - below < L.stride;
      // Distances are in rows of this level. With stride 4, rows 1 to 5 held and R = 2, p is 8 and
      // the edge is row 5, so ds = 3/4. With dn = 1, cS = 1.52, cN = 1.14 and dy = 2.67.
      const double ds = edgeBelow ? (p - below) / s : 1.0;
      double dy;
      if (R == rows - 1) {  // the strip face: mirror value in place of the row above
        dy = 2 / (ds * ds);
        L.cs[R] = edgeBelow ? 0.0 : 2.0;
        L.cn[R] = 0.0;
        L.set[R] = static_cast<int>(L.sets.size());
        L.sets.emplace_back();
        Factor(L, dy, !L.topCyclic, L.sets.back());
        continue;
      }
      const int above = heldAbove_[p + 1];
      const bool edgeAbove = above - p < L.stride;
      const double dn = edgeAbove ? (above - p) / s : 1.0;
      const double cS = 2 / (ds * (ds + dn));
      const double cN = 2 / (dn * (ds + dn));
      dy = cS + cN;
      // The coupling to a close edge is dropped because the correction is 0 there, but dy keeps
      // its share, so the edge still pulls the row towards 0. On level 0 no edge is closer than
      // one row, and held neighbours enter with their real values.
      L.cs[R] = edgeBelow ? 0.0 : cS;
      L.cn[R] = edgeAbove ? 0.0 : cN;
      if (edgeBelow || edgeAbove) {
        L.set[R] = static_cast<int>(L.sets.size());
        L.sets.emplace_back();
        Factor(L, dy, false, L.sets.back());
      }
    }
    if (k > 0) {
      const std::size_t size = static_cast<std::size_t>(nx) * rows;
      L.eD.resize(size);
      L.eW.resize(size);
      L.fD.resize(size);
      L.fW.resize(size);
      // Taken only after the resize, which may move the storage.
      L.D = L.eD.data();
      L.W = L.eW.data();
    }
    rows = rows / 2 + 1;
    kx *= 4;  // hy doubles
  }
  scratchStride_ = static_cast<std::size_t>(nx);
  // Six rows for each thread: the D and W residuals of the three fine rows that Restrict combines
  // into one coarse row.
  const std::size_t need = 6 * scratchStride_ * static_cast<std::size_t>(pool_.Size());
  if (scratch_.size() < need) scratch_.resize(need);
}

// Solves one or two periodic rows for D and W, with the rows above and below as given. r2 = -1
// means a single row. Both rows must share a factor set, since that of r1 serves both, and must
// not be neighbours, since each reads the rows next to it.
template <bool kFine>
void LevelSolver::PeriodicRows(Level& L, int r1, int r2) {
  // Two rows of the same factors at once: four independent recurrences keep the core busy, where one
  // row alone would wait on each multiply-add of its chain.
  const int n = L.nx;
  const int count = r2 >= 0 ? 2 : 1;
  const Factors& F = L.sets[L.set[r1]];
  double* x[4];
  const int rows[2] = {r1, r2};
  for (int q = 0; q < count; ++q) {
    const int r = rows[q];
    const std::size_t at = static_cast<std::size_t>(r) * n;
    double* xd = L.D + at;
    double* xw = L.W + at;
    const bool top = r == L.ny - 1;
    const double* dd = xd - n;
    const double* dw = xw - n;
    const double* ud = top ? dd : xd + n;  // cn is 0 at the strip face
    const double* uw = top ? dw : xw + n;
    const double cs = L.cs[r], cn = L.cn[r];
    const double* minv = F.minv.data();
    if constexpr (kFine) {
      const double sD = L.srcD[r];
      for (int i = 0; i < n; ++i) {
        // The right-hand side is multiplied by minv here already, which is why the forward pass
        // below uses low = kx / m and leaves element 0 alone.
        xd[i] = (sD + cs * dd[i] + cn * ud[i]) * minv[i];
        xw[i] = (cs * dw[i] + cn * uw[i]) * minv[i];
      }
    } else {
      const double* fd = L.fD.data() + at;
      const double* fw = L.fW.data() + at;
      for (int i = 0; i < n; ++i) {
        xd[i] = (fd[i] + cs * dd[i] + cn * ud[i]) * minv[i];
        xw[i] = (fw[i] + cs * dw[i] + cn * uw[i]) * minv[i];
      }
    }
    x[2 * q] = xd;
    x[2 * q + 1] = xw;
  }
  const double* low = F.low.data();
  const double* up = F.up.data();
  if (count == 2) {
    double* a = x[0];
    double* b = x[1];
    double* c = x[2];
    double* d = x[3];
    for (int i = 1; i < n; ++i) {
      a[i] += low[i] * a[i - 1];
      b[i] += low[i] * b[i - 1];
      c[i] += low[i] * c[i - 1];
      d[i] += low[i] * d[i - 1];
    }
    for (int i = n - 2; i >= 0; --i) {
      a[i] += up[i] * a[i + 1];
      b[i] += up[i] * b[i + 1];
      c[i] += up[i] * c[i + 1];
      d[i] += up[i] * d[i + 1];
    }
  } else {
    double* a = x[0];
    double* b = x[1];
    for (int i = 1; i < n; ++i) {
      a[i] += low[i] * a[i - 1];
      b[i] += low[i] * b[i - 1];
    }
    for (int i = n - 2; i >= 0; --i) {
      a[i] += up[i] * a[i + 1];
      b[i] += up[i] * b[i + 1];
    }
  }
  const double* z = F.z.data();
  for (int q = 0; q < 2 * count; ++q) {
    double* v = x[q];
    // Sherman-Morrison step: subtracting this multiple of z restores the coupling between the
    // first and last column that the tridiagonal passes left out.
    const double sm = (v[0] + F.smLast * v[n - 1]) * F.smScale;
    for (int i = 0; i < n; ++i) v[i] -= sm * z[i];
  }
}

// Solves the strip face between its fixed nodes, whose values are read but never written. It is
// only for a row with at least one fixed node, because topCol[0] has to be one.
template <bool kFine>
void LevelSolver::StripFaceRow(Level& L) {
  const int n = L.nx;
  const int r = L.ny - 1;
  const Factors& F = L.sets[L.set[r]];
  const std::size_t at = static_cast<std::size_t>(r) * n;
  double* xd = L.D + at;
  double* xw = L.W + at;
  const double* dd = xd - n;
  const double* dw = xw - n;
  const double cs = L.cs[r];
  const double sD = kFine ? L.srcD[r] : 0.0;
  const double* fd = kFine ? nullptr : L.fD.data() + at;
  const double* fw = kFine ? nullptr : L.fW.data() + at;
  const double kx = L.kx;
  const int* col = L.topCol.data();
  const std::uint8_t* fixed = L.topFixed.data();
  const int c0 = col[0];
  // The running value starts from the fixed node, so the first free node receives kx times the
  // electrode's value as a known neighbour. The same happens after every later fixed node.
  double yd = xd[c0], yw = xw[c0];
  for (int k = 1; k < n; ++k) {
    const int c = col[k];
    if (fixed[c]) {
      yd = xd[c];
      yw = xw[c];
      continue;
    }
    double rd = (kFine ? sD : fd[c]) + cs * dd[c];
    double rw = (kFine ? 0.0 : fw[c]) + cs * dw[c];
    if (k == n - 1) {  // its other neighbour is the fixed node the order starts from
      rd += kx * xd[c0];
      rw += kx * xw[c0];
    }
    yd = (rd + F.tLow[k] * yd) * F.tMinv[k];
    yw = (rw + F.tLow[k] * yw) * F.tMinv[k];
    xd[c] = yd;
    xw[c] = yw;
  }
  for (int k = n - 2; k >= 1; --k) {
    const int c = col[k];
    if (fixed[c]) continue;
    // If the next column is fixed, this adds its electrode value; that is how the right-hand end
    // of a stretch gets its boundary condition.
    xd[c] += F.tUp[k] * xd[col[k + 1]];
    xw[c] += F.tUp[k] * xw[col[k + 1]];
  }
}

// Writes right-hand side minus operator for one row and raises the two maxima. Held rows and fixed
// nodes have no equation to satisfy and give 0.
template <bool kFine>
void LevelSolver::ResidualRow(const Level& L, int r, double* rD, double* rW, double& maxD, double& maxW) const {
  const int n = L.nx;
  if (L.held[r]) {
    std::fill(rD, rD + n, 0.0);
    std::fill(rW, rW + n, 0.0);
    return;
  }
  const std::size_t at = static_cast<std::size_t>(r) * n;
  const double* xd = L.D + at;
  const double* xw = L.W + at;
  const bool top = r == L.ny - 1;
  const double* dd = xd - n;
  const double* dw = xw - n;
  const double* ud = top ? dd : xd + n;
  const double* uw = top ? dw : xw + n;
  const double cs = L.cs[r], cn = L.cn[r];
  const double sD = kFine ? L.srcD[r] : 0.0;
  const double* fd = kFine ? nullptr : L.fD.data() + at;
  const double* fw = kFine ? nullptr : L.fW.data() + at;
  const double kx = L.kx;
  const double diag = L.sets[L.set[r]].diag;
  auto node = [&](int i, int west, int east) {
    rD[i] = (kFine ? sD : fd[i]) + cs * dd[i] + cn * ud[i] + kx * (xd[west] + xd[east]) - diag * xd[i];
    rW[i] = (kFine ? 0.0 : fw[i]) + cs * dw[i] + cn * uw[i] + kx * (xw[west] + xw[east]) - diag * xw[i];
  };
  node(0, n - 1, 1);
  for (int i = 1; i < n - 1; ++i) node(i, i - 1, i + 1);
  node(n - 1, n - 2, 0);
  if (top && !L.topCyclic) {
    const std::uint8_t* fixed = L.topFixed.data();
    for (int i = 0; i < n; ++i)
      if (fixed[i]) {
        rD[i] = 0;
        rW[i] = 0;
      }
  }
  double md = 0, mw = 0;
  // Comparisons with NaN are false, so std::max would drop a NaN; the flag keeps track of it
  // separately.
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    md = std::max(md, std::fabs(rD[i]));
    mw = std::max(mw, std::fabs(rW[i]));
    finite = finite && std::isfinite(rD[i]) && std::isfinite(rW[i]);
  }
  // A non-finite residual is carried on as infinity, which max() keeps and the caller reports.
  if (!finite) md = mw = HUGE_VAL;
  // Dividing by the diagonal turns the residual into the change the node itself would need, in the
  // unit of the potential. This makes rows with different diagonals comparable with one tolerance.
  maxD = std::max(maxD, md / diag);
  maxW = std::max(maxW, mw / diag);
}

// Each sweep solves the even rows and then the odd ones. Rows of one colour read only rows of the
// other, so they can be shared among threads in any split, provided the first colour is finished
// before the second starts.
void LevelSolver::Smooth(int k, int sweeps) {
  Level& L = levels_[k];
  const bool par = Parallel(L);
  auto periodic = [&](int r1, int r2) {
    if (k == 0)
      PeriodicRows<true>(L, r1, r2);
    else
      PeriodicRows<false>(L, r1, r2);
  };
  for (int s = 0; s < sweeps; ++s) {
    for (int colour = 0; colour < 2; ++colour) {
      // Even rows (the coarse rows) first, odd rows last: the odd rows then carry no residual into
      // the restriction.
      const int first = colour == 0 ? 2 : 1;
      // Row 0 is always held, so the even rows start at 2. With 9 rows the count is 4 for both
      // colours: 2, 4, 6, 8 and 1, 3, 5, 7.
      const int count = first <= L.ny - 1 ? (L.ny - 1 - first) / 2 + 1 : 0;
      pool_.For(count, par, [&](int, int b, int e) {
        int pending = -1;  // an ordinary row waiting for its partner
        for (int idx = b; idx < e; ++idx) {
          const int r = first + 2 * idx;
          if (L.held[r]) continue;
          if (r == L.ny - 1 && !L.topCyclic) {
            if (k == 0)
              StripFaceRow<true>(L);
            else
              StripFaceRow<false>(L);
          } else if (L.set[r] != 0) {
            // A row with its own factors is solved alone, since a pair would apply the factors of
            // its first row to both.
            periodic(r, -1);
          } else if (pending < 0) {
            pending = r;
          } else {
            periodic(pending, r);
            pending = -1;
          }
        }
        if (pending >= 0) periodic(pending, -1);
      });
    }
  }
}

// Returns the largest residuals of level k and, unless k is the coarsest, fills fD and fW of level
// k + 1 in the same pass. On the coarsest level it only measures.
void LevelSolver::Restrict(int k, double& maxD, double& maxW) {
  Level& F = levels_[k];
  const int n = F.nx;
  const bool par = Parallel(F);
  const int parts = pool_.Size();
  std::vector<double>& partMax = partMax_;
  // Clears the slots left from the last call, since a part that gets no rows this time would
  // otherwise keep an old maximum.
  std::fill(partMax.begin(), partMax.end(), 0.0);
  auto residual = [&](int r, double* rd, double* rw, double& md, double& mw) {
    if (k == 0)
      ResidualRow<true>(F, r, rd, rw, md, mw);
    else
      ResidualRow<false>(F, r, rd, rw, md, mw);
  };

  if (k + 1 >= depth_) {
    pool_.For(F.ny - 1, par, [&](int part, int b, int e) {
      double* rd = scratch_.data() + 6 * scratchStride_ * part;
      double* rw = rd + scratchStride_;
      double md = 0, mw = 0;
      for (int r = 1 + b; r < 1 + e; ++r) residual(r, rd, rw, md, mw);
      partMax[2 * part] = std::max(partMax[2 * part], md);
      partMax[2 * part + 1] = std::max(partMax[2 * part + 1], mw);
    });
  } else {
    Level& C = levels_[k + 1];
    const int topc = C.ny - 1;
    pool_.For(C.ny - 1, par, [&](int part, int b, int e) {
      double* base = scratch_.data() + 6 * scratchStride_ * part;
      double* prevD = base;
      double* prevW = base + scratchStride_;
      double* curD = base + 2 * scratchStride_;
      double* curW = base + 3 * scratchStride_;
      double* nextD = base + 4 * scratchStride_;
      double* nextW = base + 5 * scratchStride_;
      double md = 0, mw = 0;
      const int R0 = 1 + b;
      // Coarse row R needs fine rows 2R - 1, 2R and 2R + 1. The first is computed here for the
      // start of the part; later it is the previous row's upper one, handed on by the swap at the
      // end of the loop.
      residual(2 * R0 - 1, prevD, prevW, md, mw);
      for (int R = R0; R < 1 + e; ++R) {
        residual(2 * R, curD, curW, md, mw);
        if (R < topc) residual(2 * R + 1, nextD, nextW, md, mw);
        double* fd = C.fD.data() + static_cast<std::size_t>(R) * n;
        double* fw = C.fW.data() + static_cast<std::size_t>(R) * n;
        if (C.held[R]) {
          std::fill(fd, fd + n, 0.0);
          std::fill(fw, fw + n, 0.0);
        } else if (R == topc) {
          // Full weighting of the residual mirrored about the strip face, times (H / h)^2 = 4.
          for (int i = 0; i < n; ++i) {
            fd[i] = 2 * (prevD[i] + curD[i]);
            fw[i] = 2 * (prevW[i] + curW[i]);
          }
          if (!C.topCyclic)
            for (int i = 0; i < n; ++i)
              if (C.topFixed[i]) fd[i] = fw[i] = 0;
        } else {
          for (int i = 0; i < n; ++i) {
            // Weights 1, 2, 1 are full weighting (a quarter of that) times 4, because the
            // equations are scaled by the square of the row spacing. A uniform residual of 1
            // becomes 4.
            fd[i] = prevD[i] + 2 * curD[i] + nextD[i];
            fw[i] = prevW[i] + 2 * curW[i] + nextW[i];
          }
        }
        std::swap(prevD, nextD);
        std::swap(prevW, nextW);
      }
      partMax[2 * part] = std::max(partMax[2 * part], md);
      partMax[2 * part + 1] = std::max(partMax[2 * part + 1], mw);
    });
    std::fill(C.fD.begin(), C.fD.begin() + n, 0.0);
    std::fill(C.fW.begin(), C.fW.begin() + n, 0.0);
  }
  maxD = 0;
  maxW = 0;
  for (int p = 0; p < parts; ++p) {
    maxD = std::max(maxD, partMax[2 * p]);
    maxW = std::max(maxW, partMax[2 * p + 1]);
  }
}

// Adds the correction of level k + 1 to level k. Held rows are skipped, and fixed nodes do not
// change because their correction is 0.
void LevelSolver::ProlongAdd(int k) {
  Level& F = levels_[k];
  const Level& C = levels_[k + 1];
  const int n = F.nx;
  pool_.For(F.ny - 1, Parallel(F), [&](int, int b, int e) {
    for (int r = 1 + b; r < 1 + e; ++r) {
      if (F.held[r]) continue;
      double* xd = F.D + static_cast<std::size_t>(r) * n;
      double* xw = F.W + static_cast<std::size_t>(r) * n;
      const int R = r / 2;
      const double* cd = C.D + static_cast<std::size_t>(R) * n;
      const double* cw = C.W + static_cast<std::size_t>(R) * n;
      if (r % 2 == 0) {
        for (int i = 0; i < n; ++i) {
          xd[i] += cd[i];
          xw[i] += cw[i];
        }
        continue;
      }
      // Linear in y between the coarse rows, or between a coarse row and the edge of an undepleted
      // band (where the correction is 0), at their true positions in rows of level 0.
      const int at = r * F.stride;
      // Example with rows 1 to 5 held, F.stride = 2 and r = 3: the row lies at 6, between coarse
      // rows at 4 (held) and 8. The lower point is the edge at 5, so w = (6 - 5) / (8 - 5) = 1/3,
      // and a third of the upper correction is added. The row itself is not held, so the divisor
      // is never 0.
      const double lowPos = C.held[R] ? heldBelow_[at] : 2.0 * R * F.stride;
      const double highPos = C.held[R + 1] ? heldAbove_[at] : 2.0 * (R + 1) * F.stride;
      const double w = (at - lowPos) / (highPos - lowPos);
      const double wl = C.held[R] ? 0.0 : 1 - w;
      const double wh = C.held[R + 1] ? 0.0 : w;
      for (int i = 0; i < n; ++i) {
        xd[i] += wl * cd[i] + wh * cd[i + n];
        xw[i] += wl * cw[i] + wh * cw[i + n];
      }
    }
  });
}

void LevelSolver::Zero(int k) {
  Level& L = levels_[k];
  const std::size_t n = static_cast<std::size_t>(L.nx);
  pool_.For(L.ny, Parallel(L), [&](int, int b, int e) {
    std::fill(L.D + b * n, L.D + e * n, 0.0);
    std::fill(L.W + b * n, L.W + e * n, 0.0);
  });
}

// One V-cycle for the correction on level k, starting from 0. Use it for k of 1 and up only: on
// level 0 the clearing would wipe the potentials and the electrode values.
void LevelSolver::Cycle(int k) {
  Zero(k);
  if (k == depth_ - 1) {
    Smooth(k, kCoarsestSweeps);
    // The grids of a sensor end in three rows, which these sweeps solve; a grid of another shape
    // may stop coarsening early and is swept until its residual has fallen a hundredfold.
    if (levels_[k].ny > 5) {
      double r0d = 0, r0w = 0, rd = 0, rw = 0;
      Restrict(k, r0d, r0w);
      for (int sweeps = 0; sweeps < kCoarsestCap; sweeps += kCoarsestSweeps) {
        Smooth(k, kCoarsestSweeps);
        Restrict(k, rd, rw);
        if (rd <= 1e-2 * r0d && rw <= 1e-2 * r0w) break;
      }
    }
    return;
  }
  Smooth(k, kPreSweeps);
  double md = 0, mw = 0;
  Restrict(k, md, mw);
  Cycle(k + 1);
  ProlongAdd(k);
  Smooth(k, kPostSweeps);
}

// Improves the potentials of g in place and reports how it ended; failure is written only with
// kFailed. The checks on size and electrodes come before any change to g, but a later stop or
// failure leaves the partly relaxed values there.
SolveStatus LevelSolver::Relax(Potentials& g, const Settings& s, LevelReport& rep, std::string& failure) {
  const auto t0 = std::chrono::steady_clock::now();
  const int nx = g.xmax;
  const int ny = g.ymax;
  rep = LevelReport{};
  rep.columns = nx;
  rep.rows = ny;
  if (nx < 3 || ny < 3) {
    failure = "the grid is too small to relax";
    return SolveStatus::kFailed;
  }

  // Electrodes lie on the back plane and the strip face only.
  const int stride = 1 << g.ref;
  bool interiorFree = true;
  {
    // One byte per row, so threads never write the same element; the results are combined after
    // the loop.
    std::vector<std::uint8_t> rowOk(ny, 1);
    pool_.For(ny - 2, static_cast<long>(nx) * ny >= kParallelNodes, [&](int, int b, int e) {
      for (int r = 1 + b; r < 1 + e; ++r) {
        const std::uint8_t* f = g.fix.data() + g.FinestIndex(r * stride, 0);
        for (int i = 0; i < nx; ++i)
          if (f[static_cast<std::size_t>(i) * stride] != kFreeNode) {
            rowOk[r] = 0;
            break;
          }
      }
    });
    for (int r = 1; r < ny - 1; ++r) interiorFree = interiorFree && rowOk[r];
  }
  if (!interiorFree) {
    failure = "electrode nodes inside the sensor cannot be relaxed";
    return SolveStatus::kFailed;
  }
  std::vector<std::uint8_t> topFixed(nx);
  for (int i = 0; i < nx; ++i) topFixed[i] = g.fix[g.FinestIndex((ny - 1) * stride, i * stride)] != kFreeNode;

  // The level's actual node spacing: coarse node r is fine node 2^ref r.
  const double scale = static_cast<double>(1 << g.ref);
  const double hx = g.binx * scale;  // um
  const double hy = g.biny * scale;  // um
  // All equations are multiplied by hy squared, so the y-coupling is 1 and the x-coupling is this
  // ratio. For hy = 0.5 and hx = 1 it is 0.25.
  const double kx0 = (hy / hx) * (hy / hx);

  // Undepleted rows hold the potential of the electrode they touch.
  std::vector<std::uint8_t> held(ny, 0);
  held[0] = 1;
  double* D = g.dpot.data();
  double* W = g.wpot.data();
  auto row = [&](double* a, int r) { return a + static_cast<std::size_t>(r) * nx; };
  const double T = static_cast<float>(g.GetThicknessUm());
  if (std::fabs(g.vdeplEff) > g.vbias && !s.GetDJOn()) {
    // The depleted depth grows with the square root of the bias: T = 300, a bias of 25 and a
    // depletion voltage of 100 give 150 um. A negative bias counts as 0.
    const double depleted = T * std::sqrt(std::max(0.0, g.vbias)) / std::sqrt(std::fabs(g.vdeplEff));
    if (g.stripType != g.bulkType) {
      // Junction at the strips: the undepleted layer lies on the back plane.
      const double startD = std::max(0.0, T - depleted) / hy;
      // The limit keeps the strip face out of the held rows, even when nothing is depleted.
      const int start = static_cast<int>(std::min(startD, static_cast<double>(ny - 1)));
      for (int r = 1; r < start; ++r) {
        held[r] = 1;
        std::copy(row(D, 0), row(D, 0) + nx, row(D, r));
        std::copy(row(W, 0), row(W, 0) + nx, row(W, r));
      }
    } else {
      // Junction at the back: the undepleted layer lies under the strips. Under the read-out strip it
      // holds that strip's weighting potential, elsewhere that of the other electrodes, 0.
      const double end = depleted / hy;
      const double stripD = g.stripType == kNType ? g.vbias : 0.0;
      for (int r = 1; r < ny - 1; ++r) {
        if (r < end - 1) continue;
        held[r] = 1;
        std::fill(row(D, r), row(D, r) + nx, stripD);
        for (int i = 0; i < nx; ++i) row(W, r)[i] = topFixed[i] ? row(W, ny - 1)[i] : 0.0;
      }
    }
  }

  Build(nx, ny, kx0, topFixed, held);
  // Build may resize levels_, so the reference is taken after it.
  Level& L0 = levels_[0];
  L0.D = D;
  L0.W = W;
  L0.srcD.assign(ny, 0.0);
  if (s.CallGetDetType() != kDiamond && !g.dopyx.empty()) {
    const double hyM = hy * 1e-6;
    constexpr double kQ = material::kElementaryChargeCoulomb, kEps = material::kSolverPermittivityFPerM;
    // The factor hy squared, in metres, matches the scaling of the equations. Column 0 stands for
    // the whole row, and W has no source term.
    for (int r = 0; r < ny; ++r) L0.srcD[r] = hyM * hyM * g.Getdopyx(r, 0) * kQ / kEps;
  }

  double bias = std::fabs(s.GetBiasEntry());
  if (bias == 0) bias = std::fabs(g.vbias);
  double rD = 0, rW = 0;
  // Besides the starting residual, this prepares the right-hand side of level 1 for the first
  // Cycle(1).
  Restrict(0, rD, rW);
  rep.startResidualD = rD;
  rep.startResidualW = rW;
  // The target is relative to the start, with a floor set by the bias: a start of 1 V at a bias of
  // 100 V gives 1e-7 V.
  const double tD = std::max(1e-8 * rD, 1e-9 * bias);
  const double tW = std::max(1e-8 * rW, 1e-9);
  const int cap = depth_ > 1 ? kCycleCap : kSweepCap;
  SolveStatus status = SolveStatus::kDone;
  for (;;) {
    if (!std::isfinite(rD) || !std::isfinite(rW)) {
      std::ostringstream os;
      os << "the relaxation of the " << nx << " x " << ny << " grid gave a non-finite residual";
      failure = os.str();
      status = SolveStatus::kFailed;
      break;
    }
    // Tested before the stop request, so a grid that has converged is reported as done even if a
    // stop came in meanwhile.
    if (rD <= tD && rW <= tW) break;
    if (s.Getstopped()) {
      status = SolveStatus::kStopped;
      break;
    }
    if (rep.cycles >= cap) {
      std::ostringstream os;
      os.precision(3);
      os << "the " << nx << " x " << ny << " grid did not converge in " << cap << " cycles (residual " << rD
         << " V, " << rW << ")";
      failure = os.str();
      status = SolveStatus::kFailed;
      break;
    }
    if (depth_ > 1) {
      Cycle(1);
      ProlongAdd(0);
      Smooth(0, kTopSweeps);
      rep.sweeps += kTopSweeps;
    } else {
      Smooth(0, 1);
      rep.sweeps += 1;
    }
    ++rep.cycles;
    // Measures the new residual and at the same time renews the right-hand side of level 1;
    // without this the next cycle would apply the old correction again.
    Restrict(0, rD, rW);
  }
  rep.finalResidualD = rD;
  rep.finalResidualW = rW;
  rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return status;
}

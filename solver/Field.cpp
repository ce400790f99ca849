/*
 * Stores field grids in raw memory and fills them from the potentials of a solved grid.
 * CalculateFieldGrids shows the required order: allocate both grids, compute the components, then
 * the magnitudes, which are read from those components. The heavy loops are split by ParallelPass
 * into index ranges, and each range writes only its own records, so the threads need no locking
 * among themselves.
 */
#include "solver/Field.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

#include "solver/Parallel.h"
#include "solver/Potentials.h"

// Release frees the memory without running destructors, which is correct only while Field has a
// trivial one.
static_assert(std::is_trivially_destructible_v<Field>);

void FieldGrid::Release::operator()(Field* p) const noexcept { ::operator delete(static_cast<void*>(p)); }

void FieldGrid::Allocate(int rows, int columns, const FieldGrid* copyFrom) {
  // The grid is made empty before anything can throw, so a failed allocation leaves zero counts
  // and no storage. The old block is also freed before the new one is requested, which keeps two
  // large blocks from existing at once.
  rows_ = 0;
  columns_ = 0;
  data_.reset();
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  if (n == 0) return;
  Field* p = static_cast<Field*>(::operator new(n * sizeof(Field)));
  data_.reset(p);
  solver::ParallelPass(static_cast<long>(n), static_cast<double>(n), [&](long b, long e) {
    if (copyFrom)
      for (long i = b; i < e; ++i) ::new (static_cast<void*>(p + i)) Field(copyFrom->data_[i]);
    else
      for (long i = b; i < e; ++i) ::new (static_cast<void*>(p + i)) Field();
  });
  // The counts are set last, once every record has been constructed.
  rows_ = rows;
  columns_ = columns;
}

FieldGrid::FieldGrid(int rows, int columns) { Allocate(rows, columns, nullptr); }

FieldGrid::FieldGrid(const FieldGrid& other) { Allocate(other.rows_, other.columns_, &other); }

FieldGrid& FieldGrid::operator=(const FieldGrid& other) {
  // Without the self check, Allocate would release the very records it is about to copy.
  if (this != &other) Allocate(other.rows_, other.columns_, &other);
  return *this;
}

FieldGrid::FieldGrid(FieldGrid&& other) noexcept
    : rows_(std::exchange(other.rows_, 0)), columns_(std::exchange(other.columns_, 0)), data_(std::move(other.data_)) {}

// The source's counts drop to 0 along with its storage, so it remains a valid empty grid.
FieldGrid& FieldGrid::operator=(FieldGrid&& other) noexcept {
  rows_ = std::exchange(other.rows_, 0);
  columns_ = std::exchange(other.columns_, 0);
  data_ = std::move(other.data_);
  return *this;
}

bool FieldGrid::Fits(const Potentials& grid) const {
  return rows_ == grid.GetYMAX() && columns_ == grid.GetXMAX();
}

void CalculateFields(const Potentials& grid, FieldGrid& weighting, FieldGrid& drift) {
  assert(weighting.Fits(grid) && drift.Fits(grid));
  // Keeps the size check in builds where assert is compiled out.
  if (!weighting.Fits(grid) || !drift.Fits(grid)) return;
  const int ny = grid.GetYMAX();
  const int nx = grid.GetXMAX();
  // The differences need a row below and the faces copy from an interior row, so with fewer than
  // three rows both grids stay as they were.
  if (ny < 3 || nx < 1) return;
  const double dx = grid.GetBinSizex() * 1e-6;
  const double dy = grid.GetBinSizey() * 1e-6;

  // Backward differences towards the lower column (periodic) and the lower row: E = -grad V.
  solver::ParallelPass(ny - 2, static_cast<double>(nx) * ny, [&](long b, long e) {
    // The pass counts from 0, so this covers rows 1 to ny - 2; the two face rows are filled by the
    // copies below.
    for (long j = 1 + b; j < 1 + e; ++j) {
      Field* w = weighting.Row(j);
      Field* d = drift.Row(j);
      for (int i = 0; i < nx; ++i) {
        const int west = i == 0 ? nx - 1 : i - 1;
        const double wc = grid.Getwpot(j, i);
        w[i].SetField(-(wc - grid.Getwpot(j, west)) / dx, -(wc - grid.Getwpot(j - 1, i)) / dy);
        const double vc = grid.Getdpot(j, i);
        d[i].SetField(-(vc - grid.Getdpot(j, west)) / dx, -(vc - grid.Getdpot(j - 1, i)) / dy);
      }
    }
  });

  // Near either face the drift field takes the value just inside a band of about half a micrometre;
  // the bands never overlap, so the result does not depend on the order of the copies.
  const int perMicron = static_cast<int>(1.0 / grid.GetBinSizey());
  // With 0.25 um rows perMicron is 4 and h is 2: rows 0 to 2 take row 3, and the last two rows
  // take row ny - 3. The second limit protects thin grids: 5 rows allow h = 1 at most, with source
  // rows 2 and 3.
  const int h = std::min(perMicron / 2, (ny - 3) / 2);
  auto copyRow = [&](FieldGrid& f, int to, int from) {
    for (int i = 0; i < nx; ++i) {
      const Field& src = f(from, i);
      // Components only; the magnitudes of the copied rows come from CalculateAbsFields, which
      // must therefore run afterwards.
      f(to, i).SetField(src.GetFieldx(), src.GetFieldy());
    }
  };
  for (int j = 0; j <= h; ++j) copyRow(drift, j, h + 1);
  // For h = 0 the loop in the other branch would copy nothing and leave the last row unset.
  if (h == 0)
    copyRow(drift, ny - 1, ny - 2);
  else
    for (int j = ny - h; j <= ny - 1; ++j) copyRow(drift, j, ny - h - 1);
  copyRow(weighting, 0, 1);
  copyRow(weighting, ny - 1, ny - 2);
}

void CalculateAbsFields(const Potentials& grid, FieldGrid& weighting, FieldGrid& drift) {
  assert(weighting.Fits(grid) && drift.Fits(grid));
  if (!weighting.Fits(grid) || !drift.Fits(grid)) return;
  const int ny = grid.GetYMAX();
  const int nx = grid.GetXMAX();
  solver::ParallelPass(ny, static_cast<double>(nx) * ny, [&](long b, long e) {
    for (long j = b; j < e; ++j)
      for (FieldGrid* g : {&weighting, &drift}) {
        Field* f = g->Row(j);
        for (int i = 0; i < nx; ++i)
          f[i].Setabs(std::sqrt(f[i].GetFieldx() * f[i].GetFieldx() + f[i].GetFieldy() * f[i].GetFieldy()));
      }
  });
}

void RotateField(const Potentials& grid, FieldGrid& out, const FieldGrid& in, double angle) {
  assert(&out != &in);
  const int ny = grid.GetYMAX();
  const int nx = grid.GetXMAX();
  if (in.GetRows() != ny || in.GetColumns() != nx) return;
  // A replaced grid starts with abs at 0; one that already fits keeps its earlier magnitudes.
  if (out.GetRows() != ny || out.GetColumns() != nx) out = FieldGrid(ny, nx);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  solver::ParallelPass(ny, static_cast<double>(nx) * ny, [&](long b, long e) {
    for (long j = b; j < e; ++j) {
      const Field* src = in.Row(j);
      Field* dst = out.Row(j);
      for (int i = 0; i < nx; ++i) {
        const double fx = src[i].GetFieldx();
        const double fy = src[i].GetFieldy();
        // The outer factor c does the shortening: at 45 degrees the field (0, 1) becomes (-0.5,
        // 0.5), of length 0.707 = cos(45 degrees).
        dst[i].SetField(c * (c * fx - s * fy), c * (s * fx + c * fy));
      }
    }
  });
}

FieldGrids CalculateFieldGrids(const Potentials& grid) {
  auto drift = std::make_shared<FieldGrid>(grid.GetYMAX(), grid.GetXMAX());
  auto weighting = std::make_shared<FieldGrid>(grid.GetYMAX(), grid.GetXMAX());
  CalculateFields(grid, *weighting, *drift);
  CalculateAbsFields(grid, *weighting, *drift);
  // From here on the grids are reachable only through pointers to const, so they can be shared
  // between readers.
  return FieldGrids{std::move(drift), std::move(weighting)};
}

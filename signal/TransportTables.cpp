/*
 * Fills and keeps the per-node tables a run's carriers read at each step. An Ensure call must come
 * before the lookups it serves: it compares the stored key or field and drops the entries only on
 * a change. The Make functions then compute a node on its first lookup and store it. The charge
 * cloud's grids are instead emptied on every EnsureCloud call.
 */
#include "signal/TransportTables.h"

#include <cmath>

#include "kit/Random.h"
#include "signal/Mobility.h"
#include "signal/RunContext.h"
#include "solver/Potentials.h"

RunContext::RunContext(kit::Random& r, int precision)
    : random(r), runPrecision(precision), tables(std::make_unique<TransportTables>()) {}
RunContext::~RunContext() = default;

// The key compares the grids by address, not by content. With theta 0 the table keeps a pointer to
// the caller's drift field, which must therefore outlive its use here.
void TransportTables::EnsureDrift(int type, const DriftKey& key, const Potentials& grid, const FieldGrid& drift) {
  DriftTable& t = drift_[type];
  if (t.key == key && t.field) return;
  t.key = key;
  t.rows = key.rows;
  // Without a magnetic field the rotation is the identity, so the drift field is used as it is.
  if (key.theta != 0) {
    RotateField(grid, t.rotated, drift, key.theta);
    t.field = &t.rotated;
  } else {
    t.rotated = FieldGrid();
    t.field = &drift;
  }
  t.table.Reset(static_cast<std::size_t>(key.rows) * static_cast<std::size_t>(key.columns));
}

const TransportTables::Node& TransportTables::MakeDrift(int type, int row, int column, std::size_t i) {
  DriftTable& t = drift_[type];
  const Field& f = (*t.field)(row, column);
  // The mobility follows the field along y alone.
  const Node n{CaugheyThomasMobility(t.key.mu0, t.key.vsat, t.key.beta, std::fabs(f.GetFieldy())), f.GetFieldx(),
               f.GetFieldy()};
  return t.table.Put(i, n);
}

void TransportTables::EnsureWeighting(const Potentials& grid, const FieldGrid& weighting) {
  const int rows = grid.GetYMAX(), cols = grid.GetXMAX();
  if (weightingField_ == &weighting && weightingRows_ == rows && weightingColumns_ == cols) return;
  weightingField_ = &weighting;
  weightingRows_ = rows;
  weightingColumns_ = cols;
  weighting_.Reset(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
}

const TransportTables::Weight& TransportTables::MakeWeighting(int row, int column, std::size_t i) {
  const Field& f = (*weightingField_)(row, column);
  return weighting_.Put(i, Weight{f.GetFieldx(), f.GetFieldy()});
}

void TransportTables::EnsureGain(const GainKey& key, const Potentials& grid, const FieldGrid& drift) {
  if (gainValid_ && gainKey_ == key) return;
  gainKey_ = key;
  gainValid_ = true;
  gainField_ = &drift;
  gainStep_ = grid.GetBinSizey() * 1e-6;
  for (LazyTable<double>& g : gain_) g.Reset(static_cast<std::size_t>(key.rows) * static_cast<std::size_t>(key.columns));
}

// The signed fields are averaged before the absolute value, so 3e5 and -1e5 V/m give 1e5. With 2
// um rows and an alpha of 1e5 per m, the factor is exp(0.2), about 1.22.
double TransportTables::MakeGain(int type, int row, int column, std::size_t i) {
  const FieldGrid& d = *gainField_;
  // Row 0 has no row below it: its own field stands for the crossing.
  const double mean = std::fabs((d(row, column).GetFieldy() + d(row > 0 ? row - 1 : 0, column).GetFieldy()) / 2);
  const double alpha = GetGainvalue(gainKey_.params, mean, type == 0 ? -1 : +1, gainKey_.model);
  return gain_[type].Put(i, std::exp(alpha * gainStep_));
}

// At an unchanged size only the listed cells are zeroed, which costs less than clearing the whole
// grid. Whoever writes a cell must therefore list it, or its value carries over into the next
// event.
void TransportTables::EnsureCloud(int cells) {
  const std::size_t n = static_cast<std::size_t>(cells);
  if (net.size() != n) {
    net.assign(n, 0.0f);
    field.assign(n, 0.0f);
    netMark.assign(n, 0);
    fieldMark.assign(n, 0);
    netCells.clear();
    fieldCells.clear();
    return;
  }
  // A new event starts without the cloud of the last one.
  for (int c : netCells) {
    net[static_cast<std::size_t>(c)] = 0;
    netMark[static_cast<std::size_t>(c)] = 0;
  }
  for (int c : fieldCells) {
    field[static_cast<std::size_t>(c)] = 0;
    fieldMark[static_cast<std::size_t>(c)] = 0;
  }
  netCells.clear();
  fieldCells.clear();
}

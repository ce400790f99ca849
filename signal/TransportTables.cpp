#include "signal/TransportTables.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "kit/Random.h"
#include "signal/Mobility.h"
#include "signal/RunContext.h"
#include "solver/Field.h"
#include "solver/Potentials.h"

RunContext::RunContext(kit::Random& r, int precision)
    : random(r), runPrecision(precision), tables(std::make_unique<TransportTables>()) {}
RunContext::~RunContext() = default;

namespace {

// Runs f(begin, end) over contiguous blocks of rows, on up to `threads` threads. Each node's value
// depends on that node alone, so the tables do not depend on the number of threads.
template <class F>
void ForRows(int rows, int threads, F&& f) {
  int n = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  n = std::clamp(n, 1, std::max(1, rows / 16));
  if (n == 1) {
    f(0, rows);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(n - 1));
  for (int t = 1; t < n; ++t) {
    pool.emplace_back([&, t] { f(static_cast<int>(static_cast<long long>(rows) * t / n),
                                 static_cast<int>(static_cast<long long>(rows) * (t + 1) / n)); });
  }
  f(0, rows / n);
  for (std::thread& t : pool) t.join();
}

}  // namespace

void TransportTables::EnsureDrift(int type, const DriftKey& key, const Potentials& grid, const FieldGrid& drift,
                                  int threads) {
  if (driftKey_[type] == key && !drift_[type].empty()) return;
  const int rows = key.rows, cols = key.columns;
  std::vector<Node>& table = drift_[type];
  table.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), Node{});
  // Without a magnetic field the rotation is the identity, so the drift field is used as it is.
  FieldGrid rotated;
  const FieldGrid* field = &drift;
  if (key.theta != 0) {
    RotateField(grid, rotated, drift, key.theta);
    field = &rotated;
  }
  ForRows(rows, threads, [&](int b, int e) {
    for (int j = b; j < e; ++j) {
      const Field* src = field->Row(j);
      Node* dst = table.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(cols);
      for (int i = 0; i < cols; ++i) {
        dst[i].ex = src[i].GetFieldx();
        dst[i].ey = src[i].GetFieldy();
        // The mobility follows the field along y alone.
        dst[i].mu = CaugheyThomasMobility(key.mu0, key.vsat, key.beta, std::fabs(dst[i].ey));
      }
    }
  });
  driftKey_[type] = key;
}

void TransportTables::EnsureGain(const GainKey& key, const Potentials& grid, const FieldGrid& drift, int threads) {
  if (gainValid_ && gainKey_ == key) return;
  const int rows = key.rows, cols = key.columns;
  const double step = grid.GetBinSizey() * 1e-6;  // m
  for (std::vector<double>& g : gain_) g.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 1.0);
  ForRows(rows, threads, [&](int b, int e) {
    for (int k = b; k < e; ++k) {
      const Field* row = drift.Row(k);
      // Row 0 has no row below it: its own field stands for the crossing.
      const Field* below = k > 0 ? drift.Row(k - 1) : row;
      for (int i = 0; i < cols; ++i) {
        const double mean = std::fabs((row[i].GetFieldy() + below[i].GetFieldy()) / 2);
        const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(i);
        gain_[0][at] = std::exp(GetGainvalue(key.params, mean, -1, key.model) * step);
        gain_[1][at] = std::exp(GetGainvalue(key.params, mean, +1, key.model) * step);
      }
    }
  });
  gainKey_ = key;
  gainValid_ = true;
}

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

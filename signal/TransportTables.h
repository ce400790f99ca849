#pragma once
// Tables that the transport keeps for a whole run rather than computing per step: the
// field-dependent mobility and the Lorentz-rotated field of every node for each carrier type, the
// weighting field, the per-row gain factors, and the grids of the charge cloud. Private to signal/.
//
// A node's entry is computed the first time a carrier reaches it and kept for the run. A run's
// carriers visit a small part of a large grid, so the first event does not pay for nodes no carrier
// ever reaches; the storage is zero pages of the system until it is written. An entry depends on its
// node alone, so the tables are the same whichever order the nodes are reached in.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "solver/Field.h"
#include "solver/ImpactIonisation.h"

class Potentials;

// Entries of trivially copyable type T for n nodes, each with a flag that says it has been set.
template <class T>
class LazyTable {
 public:
  void Reset(std::size_t n) {
    values_.reset(static_cast<T*>(std::calloc(n ? n : 1, sizeof(T))));
    set_.reset(static_cast<std::uint8_t*>(std::calloc(n ? n : 1, 1)));
    size_ = n;
  }
  std::size_t Size() const { return size_; }
  bool Has(std::size_t i) const { return set_[i] != 0; }
  T& Put(std::size_t i, const T& v) {
    values_[i] = v;
    set_[i] = 1;
    return values_[i];
  }
  const T& Get(std::size_t i) const { return values_[i]; }

 private:
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> values_;
  std::unique_ptr<std::uint8_t[], Free> set_;
  std::size_t size_ = 0;
};

// What the mobility table of one carrier type depends on.
struct DriftKey {
  const Potentials* grid = nullptr;
  const FieldGrid* drift = nullptr;
  int rows = 0, columns = 0;
  double mu0 = 0, vsat = 0, beta = 0, theta = 0;
  bool operator==(const DriftKey&) const = default;
};

struct GainKey {
  const Potentials* grid = nullptr;
  const FieldGrid* drift = nullptr;
  int rows = 0, columns = 0;
  int model = 0;
  GainParams params;
  bool operator==(const GainKey& o) const {
    return grid == o.grid && drift == o.drift && rows == o.rows && columns == o.columns && model == o.model &&
           params.temperature == o.params.temperature && params.quenchOn == o.params.quenchOn &&
           params.quenchCoef == o.params.quenchCoef && params.fluence == o.params.fluence;
  }
};

// Entries are stored column by column (index column x rows + row): the carriers of a track lie along
// y, so one track's nodes are contiguous and share a few memory pages.
class TransportTables {
 public:
  static std::size_t Index(int row, int column, int rows) {
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row);
  }

  // The rotated field a carrier drifts in at a node, and its mobility there.
  struct Node {
    double mu;      // m^2/(V s), from |Ey| of the rotated field
    double ex, ey;  // V/m
  };
  // Prepares the table of one carrier type (0 electrons, 1 holes) unless it already fits the key.
  void EnsureDrift(int type, const DriftKey& key, const Potentials& grid, const FieldGrid& drift);
  const Node& Drift(int type, int row, int column) {
    const std::size_t i = Index(row, column, drift_[type].rows);
    return drift_[type].table.Has(i) ? drift_[type].table.Get(i) : MakeDrift(type, row, column, i);
  }

  // The weighting field of a node, 1/m.
  struct Weight {
    double x, y;
  };
  void EnsureWeighting(const Potentials& grid, const FieldGrid& weighting);
  const Weight& Weighting(int row, int column) {
    const std::size_t i = Index(row, column, weightingRows_);
    return weighting_.Has(i) ? weighting_.Get(i) : MakeWeighting(row, column, i);
  }

  // Gain factor exp(alpha biny 1e-6) of crossing row k at column i for a carrier type.
  void EnsureGain(const GainKey& key, const Potentials& grid, const FieldGrid& drift);
  double Gain(int type, int row, int column) {
    const std::size_t i = Index(row, column, gainKey_.rows);
    return gain_[type].Has(i) ? gain_[type].Get(i) : MakeGain(type, row, column, i);
  }

  // Net charge and cloud field of the charge cloud (row by row, as the field spreads along x), with
  // their lists of non-zero cells.
  void EnsureCloud(int cells);
  std::vector<float> net, field;
  std::vector<std::uint8_t> netMark, fieldMark;
  std::vector<int> netCells, fieldCells;

 private:
  struct DriftTable {
    DriftKey key;
    int rows = 0;
    FieldGrid rotated;  // the Lorentz-rotated field when there is a magnetic field
    const FieldGrid* field = nullptr;
    LazyTable<Node> table;
  };
  const Node& MakeDrift(int type, int row, int column, std::size_t i);
  const Weight& MakeWeighting(int row, int column, std::size_t i);
  double MakeGain(int type, int row, int column, std::size_t i);

  DriftTable drift_[2];
  const FieldGrid* weightingField_ = nullptr;
  int weightingRows_ = 0, weightingColumns_ = 0;
  LazyTable<Weight> weighting_;
  GainKey gainKey_;
  bool gainValid_ = false;
  const FieldGrid* gainField_ = nullptr;
  double gainStep_ = 0;  // m, the row height
  LazyTable<double> gain_[2];
};

#pragma once
// Tables that the transport builds once per run rather than per step: the field-dependent mobility
// and the Lorentz-rotated field of every node for each carrier type, the per-row gain factors, and
// the grids of the charge cloud. Private to signal/.

#include <cstdint>
#include <vector>

#include "solver/ImpactIonisation.h"

class FieldGrid;
class Potentials;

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

class TransportTables {
 public:
  // Per node (row-major): the rotated field the carrier drifts in and its mobility there.
  struct Node {
    double mu = 0;  // m^2/(V s), from |Ey| of the rotated field
    double ex = 0, ey = 0;  // V/m
  };

  // Builds the table of one carrier type (0 electrons, 1 holes) unless it already fits the key.
  void EnsureDrift(int type, const DriftKey& key, const Potentials& grid, const FieldGrid& drift, int threads);
  const std::vector<Node>& Drift(int type) const { return drift_[type]; }

  // Gain factor exp(alpha biny 1e-6) of crossing row k at column i, for both carrier types.
  void EnsureGain(const GainKey& key, const Potentials& grid, const FieldGrid& drift, int threads);
  const std::vector<double>& Gain(int type) const { return gain_[type]; }

  // Net charge and cloud field of the charge cloud, with their lists of non-zero cells.
  void EnsureCloud(int cells);
  std::vector<float> net, field;
  std::vector<std::uint8_t> netMark, fieldMark;
  std::vector<int> netCells, fieldCells;

 private:
  DriftKey driftKey_[2];
  std::vector<Node> drift_[2];
  GainKey gainKey_;
  bool gainValid_ = false;
  std::vector<double> gain_[2];
};

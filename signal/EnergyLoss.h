#pragma once
// The energy-loss data file: distributions of the energy [MeV] that a minimum-ionising particle
// deposits in a 1 um slice, one for silicon ("Silicon_Tesk", also used for silicon carbide) and
// one for diamond ("Diamond_Tesk"). data/make_geant_tesk.cpp generates the file and names its model.
//
// Each histogram is a group holding "edges" (float64, n + 1, MeV, increasing from >= 0) and
// "contents" (float64, n, finite, >= 0, with a positive finite sum). A run loads the file once;
// draws then cost one binary search.

#include <string>
#include <vector>

namespace kit {
class Random;
}

// One distribution, ready to draw from.
class EnergyLossTable {
 public:
  // Checks and takes the histogram; on failure the table stays empty and `error` says why.
  bool Set(const std::vector<double>& edges, const std::vector<double>& contents, std::string& error);
  bool Empty() const { return cdf_.empty(); }
  // A value distributed as the contents: the bin by the cumulative distribution, linear inside it
  // (the rule of the toolkit's histogram sampling). An empty table gives 0.
  double Sample(kit::Random& random) const;
  // The same for a given u in [0, 1).
  double Quantile(double u) const;
  // Mean of the distribution (bin centres weighted by contents), MeV.
  double Mean() const;
  const std::vector<double>& Edges() const { return edges_; }

 private:
  std::vector<double> edges_;
  std::vector<double> cdf_;  // n + 1, from 0 to 1
};

struct EnergyLossData {
  bool ok = false;
  std::string error;  // names the file and the cause when not ok
  EnergyLossTable silicon;
  EnergyLossTable diamond;
};

// The name of the file in the working directory.
inline constexpr const char* kEnergyLossFile = "Geant_Tesk.h5";

// Reads and checks both histograms. A missing file, one that is not a regular file (a pipe would
// block the reader), a missing histogram, one that declares more bins than the file holds or than a
// table needs, or one that breaks the rules above (a sum of the contents that overflows included)
// gives ok = false with the cause, naming the file.
EnergyLossData LoadEnergyLossFile(const std::string& path);

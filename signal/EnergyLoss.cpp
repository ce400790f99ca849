/*
 * Turns binned energy-loss histograms into normalised cumulative tables and draws random values
 * from them by inverting the cumulative distribution. Loading passes each histogram through the
 * table's checks, and drawing and averaging then use only the stored edges and cumulative values.
 * A table without accepted data yields 0, so the load result has to be checked before drawing.
 */
#include "signal/EnergyLoss.h"

#include <algorithm>
#include <cmath>

#include "kit/ObjectFile.h"
#include "kit/Random.h"

bool EnergyLossTable::Set(const std::vector<double>& edges, const std::vector<double>& contents, std::string& error) {
  edges_.clear();
  cdf_.clear();
  if (contents.empty() || edges.size() != contents.size() + 1) {
    error = "edges and contents do not match (" + std::to_string(edges.size()) + " edges, " +
            std::to_string(contents.size()) + " bins)";
    return false;
  }
  // The negated comparison also rejects NaN, which a plain test for a value below 0 would let
  // through.
  if (!(edges[0] >= 0)) {
    error = "the first edge is negative";
    return false;
  }
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    if (!(edges[i + 1] > edges[i]) || !std::isfinite(edges[i + 1])) {
      error = "the edges do not increase at edge " + std::to_string(i + 1);
      return false;
    }
  }
  // The sum is built in a local vector, so a bad bin found halfway leaves the members empty.
  std::vector<double> cdf(contents.size() + 1, 0.0);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (!(contents[i] >= 0) || !std::isfinite(contents[i])) {
      error = "bin " + std::to_string(i + 1) + " holds a negative or non-finite content";
      return false;
    }
    cdf[i + 1] = cdf[i] + contents[i];
  }
  if (!std::isfinite(cdf.back())) {
    error = "the contents sum beyond the range of a double";
    return false;
  }
  if (!(cdf.back() > 0)) {
    error = "the histogram is empty";
    return false;
  }
  const double total = cdf.back();
  for (double& c : cdf) c /= total;
  cdf.back() = 1.0;
  edges_ = edges;
  cdf_ = std::move(cdf);
  return true;
}

double EnergyLossTable::Quantile(double u) const {
  if (cdf_.empty()) return 0;
  // The bin k with cdf[k] <= u < cdf[k + 1]; empty bins (equal cdf values) are never chosen.
  const auto it = std::upper_bound(cdf_.begin(), cdf_.end(), u);
  // With edges 0, 1, 3 and contents 1, 3 the cdf is 0, 0.25, 1. For u = 0.5 the search stops at
  // index 2, so k = 1, f = 0.25 / 0.75 and the result is about 1.67. The clamp keeps k + 1 inside
  // the table when u reaches 1.
  std::size_t k = static_cast<std::size_t>(it - cdf_.begin());
  k = k == 0 ? 0 : std::min(k - 1, cdf_.size() - 2);
  const double lo = cdf_[k], hi = cdf_[k + 1];
  const double f = hi > lo ? (u - lo) / (hi - lo) : 0.0;
  return edges_[k] + f * (edges_[k + 1] - edges_[k]);
}

double EnergyLossTable::Sample(kit::Random& random) const {
  // Returning here leaves the random sequence unadvanced for an empty table.
  if (cdf_.empty()) return 0;
  return Quantile(random.Rndm());
}

// Differences of the cdf are weights that already sum to 1, so no division follows.
double EnergyLossTable::Mean() const {
  double m = 0;
  // The centre as a sum of halves: edges near the top of the double range do not overflow.
  for (std::size_t k = 0; k + 1 < cdf_.size(); ++k) m += (cdf_[k + 1] - cdf_[k]) * (0.5 * edges_[k] + 0.5 * edges_[k + 1]);
  return m;
}

namespace {
// Far more bins than a table of 1 um energy losses needs (a few thousand), far fewer than would
// strain the memory.
constexpr std::size_t kLongestEnergyLossTable = std::size_t{1} << 20;
}  // namespace

EnergyLossData LoadEnergyLossFile(const std::string& path) {
  EnergyLossData data;
  kit::ObjectReader reader;
  if (kit::FileResult r = reader.Open(path); !r) {
    data.error = "Cannot read the energy-loss data file " + path + ": " + r.message;
    return data;
  }
  for (const char* name : {"Silicon_Tesk", "Diamond_Tesk"}) {
    std::vector<double> edges, contents;
    kit::FileResult r = reader.ReadVector(std::string(name) + "/edges", edges, true, kLongestEnergyLossTable + 1);
    if (r) r = reader.ReadVector(std::string(name) + "/contents", contents, true, kLongestEnergyLossTable);
    if (!r) {
      data.error = "Energy-loss data file " + path + ", histogram " + name + ": " + r.message;
      return data;
    }
    std::string why;
    // A failure in the diamond histogram leaves silicon already filled; only ok tells that both
    // are usable.
    EnergyLossTable& table = std::string(name) == "Silicon_Tesk" ? data.silicon : data.diamond;
    if (!table.Set(edges, contents, why)) {
      data.error = "Energy-loss data file " + path + ", histogram " + name + ": " + why;
      return data;
    }
  }
  data.ok = true;
  return data;
}

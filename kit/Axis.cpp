/*
 * Maps coordinates to bin numbers and back. Bins run from 1 to n_, with 0 below the axis and n_ +
 * 1 above; an empty edges_ means equal widths, worked out from lo_ and hi_. Both Set methods drop
 * the shown range, which is otherwise rounded to whole bins.
 */
#include "kit/Axis.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Bad input is replaced, not refused: n 0 becomes 1, and limits 5 and 2 become 5 and 6.
void Axis::Set(int n, double lo, double hi) {
  n_ = std::max(1, n);
  if (!std::isfinite(lo)) lo = 0.0;
  if (!std::isfinite(hi) || hi <= lo) hi = lo + 1.0;
  lo_ = lo;
  hi_ = hi;
  edges_.clear();
  style.rangeSet = false;
}

bool Axis::Set(const std::vector<double>& edges) {
  // The whole list is checked before a member changes, so a refused one leaves the axis as it was.
  if (edges.size() < 2) return false;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!std::isfinite(edges[i])) return false;
    if (i > 0 && !(edges[i] > edges[i - 1])) return false;
  }
  n_ = static_cast<int>(edges.size()) - 1;
  lo_ = edges.front();
  hi_ = edges.back();
  edges_ = edges;
  style.rangeSet = false;
  return true;
}

int Axis::FindBin(double x) const {
  if (!(x >= lo_)) return 0;  // also NaN
  if (x >= hi_) return n_ + 1;
  if (edges_.empty()) {
    const int bin = 1 + static_cast<int>((x - lo_) / (hi_ - lo_) * n_);
    // Rounding could push an x just under hi_ to n_ + 1; the clamp keeps it in the last bin.
    return std::clamp(bin, 1, n_);
  }
  // For edges 0, 1, 3 and x = 1 this finds index 2, so a bin owns its low edge.
  const auto it = std::upper_bound(edges_.begin(), edges_.end(), x);
  return std::clamp(static_cast<int>(it - edges_.begin()), 1, n_);
}

double Axis::GetBinLowEdge(int bin) const {
  if (edges_.empty()) return lo_ + (bin - 1) * (hi_ - lo_) / n_;
  // Outside the edges a variable axis continues with the width of its end bins.
  if (bin < 1) return edges_.front() - (1 - bin) * (edges_[1] - edges_[0]);
  if (bin > n_ + 1) return edges_.back() + (bin - n_ - 1) * (edges_[n_] - edges_[n_ - 1]);
  return edges_[bin - 1];
}

std::vector<double> Axis::AllEdges() const {
  if (!edges_.empty()) return edges_;
  std::vector<double> e(n_ + 1);
  for (int i = 0; i <= n_; ++i) e[i] = GetBinLowEdge(i + 1);
  return e;
}

int Axis::FirstShown() const {
  if (!style.rangeSet) return 1;
  return std::clamp(FindBin(style.rangeLo), 1, n_);
}

int Axis::LastShown() const {
  if (!style.rangeSet) return n_;
  // A range that ends on an edge does not show the bin above it.
  int bin = FindBin(style.rangeHi);
  // With 10 bins on 0 to 10, an end at 5 falls in bin 6 and is moved back to bin 5.
  if (bin >= 1 && bin <= n_ && style.rangeHi <= GetBinLowEdge(bin) && bin > FirstShown()) --bin;
  return std::clamp(bin, FirstShown(), n_);
}

double Axis::ShownLo() const { return GetBinLowEdge(FirstShown()); }
double Axis::ShownHi() const { return GetBinUpEdge(LastShown()); }

}  // namespace kit

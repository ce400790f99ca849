#pragma once
// One axis of a histogram: its binning (fixed or variable edges) and how it is drawn.
// Plain data, guarded by the histogram that holds it.

#include <string>
#include <vector>

namespace kit {

struct AxisStyle {
  std::string title;
  double titleSize = 0.035;   // fraction of the pad height
  double titleOffset = 1.0;
  double labelSize = 0.035;
  double labelOffset = 0.005;
  int ndivisions = 510;       // primary + 100 * secondary (+ 10000 * tertiary)
  bool optimizeDivisions = true;
  // Range shown (SetRangeUser); when not set the whole binned range is shown.
  bool rangeSet = false;
  double rangeLo = 0.0;
  double rangeHi = 0.0;
};

class Axis {
 public:
  Axis() = default;
  Axis(int n, double lo, double hi) { Set(n, lo, hi); }

  // Fixed bins; n < 1 is taken as 1 and hi <= lo as lo + 1 so the axis is always usable.
  // Rebinning forgets the range shown.
  void Set(int n, double lo, double hi);
  // Variable bins from n + 1 edges; edges that are not strictly increasing are refused (false).
  bool Set(const std::vector<double>& edges);

  int GetNbins() const { return n_; }
  double GetXmin() const { return lo_; }
  double GetXmax() const { return hi_; }
  bool IsVariable() const { return !edges_.empty(); }
  const std::vector<double>& Edges() const { return edges_; }  // empty for fixed bins
  // The n + 1 edges, fixed or variable.
  std::vector<double> AllEdges() const;

  // 0 underflow, n + 1 overflow; NaN counts as underflow.
  int FindBin(double x) const;
  double GetBinLowEdge(int bin) const;
  double GetBinUpEdge(int bin) const { return GetBinLowEdge(bin + 1); }
  double GetBinCenter(int bin) const { return 0.5 * (GetBinLowEdge(bin) + GetBinUpEdge(bin)); }
  double GetBinWidth(int bin) const { return GetBinUpEdge(bin) - GetBinLowEdge(bin); }

  // First and last bin of the range shown.
  int FirstShown() const;
  int LastShown() const;
  double ShownLo() const;
  double ShownHi() const;

  AxisStyle style;

 private:
  int n_ = 1;
  double lo_ = 0.0;
  double hi_ = 1.0;
  std::vector<double> edges_;  // empty for fixed bins
};

}  // namespace kit

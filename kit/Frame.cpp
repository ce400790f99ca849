/*
 * Derives the axis ranges, titles and axis styles of a pad from one of the objects in its
 * snapshot. ComputeFrame() walks the items in order and hands the first one of a type it knows to
 * the routine for that type, which fills the Frame. The histogram and graph routines take the
 * extremes of the data first and then let a minimum or maximum set on the object replace them. The
 * smallest positive value is tracked alongside, because a log axis needs it when the lower end is
 * zero or negative.
 */
#include "kit/Frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/DrawOption.h"
#include "kit/Function.h"
#include "kit/Graph.h"
#include "kit/Hist.h"

namespace kit {

// A single value is widened by half its size on each side: 4..4 becomes 2..6, and 0..0 becomes
// -0.5..0.5. A reversed range is swapped, and a NaN or infinite end gives 0..1.
void SaneRange(double& lo, double& hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    lo = 0.0;
    hi = 1.0;
    return;
  }
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) {
    const double d = lo == 0.0 ? 0.5 : 0.5 * std::fabs(lo);
    lo -= d;
    hi += d;
  }
}

// hi is settled first because lo may be derived from it. With lo = 0, hi = 50 and 3 as the
// smallest positive value, lo becomes 1.5; with 0 passed for "none known" it becomes hi / 1000 =
// 0.05. The negated comparisons catch NaN as well.
void SaneLogRange(double& lo, double& hi, double smallestPositive) {
  if (!(hi > 0.0) || !std::isfinite(hi)) hi = smallestPositive > 0 ? 10 * smallestPositive : 1.0;
  if (!(lo > 0.0) || !std::isfinite(lo))
    lo = (smallestPositive > 0 && smallestPositive < hi) ? 0.5 * smallestPositive : 1e-3 * hi;
  if (!(hi > lo)) hi = lo * 10.0;
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

void HistFrame(const Hist1F& h, const DrawOption& opt, const PadSnapshot& pad, Frame& f) {
  const Hist1F c(h);  // one consistent copy
  const Axis ax = c.GetAxis('X');
  f.xlo = ax.ShownLo();
  f.xhi = ax.ShownHi();
  f.xaxis = ax.style;
  f.yaxis = c.GetAxis('Y').style;
  f.title = c.GetTitle();
  double lo = kInf, hi = -kInf, minPos = kInf;
  for (int i = ax.FirstShown(); i <= ax.LastShown(); ++i) {
    const double v = c.GetBinContent(i);
    const double e = opt.errors ? std::sqrt(std::fabs(v)) : 0.0;
    // The running value is the first argument, so a NaN content loses the comparison and leaves
    // the range as it was.
    lo = std::min(lo, v - e);
    hi = std::max(hi, v + e);
    if (v > 0) minPos = std::min(minPos, v);
  }
  if (!(hi >= lo)) lo = hi = 0.0;
  if (pad.logy) {
    hi *= 2.0;
    lo = minPos < kInf ? 0.5 * minPos : 0.0;
  } else {
    // Contents of -20..80 give a margin of 5 and the range -25..85; contents of 10..100 start at 0
    // and end at 104.5.
    const double margin = 0.05 * (hi - lo);
    hi += margin;
    lo = lo >= 0.0 ? 0.0 : lo - margin;
  }
  // Set limits come after the margins, so they are shown exactly as given.
  if (c.HasMaximum()) hi = c.GetMaximumSet();
  if (c.HasMinimum()) lo = c.GetMinimumSet();
  f.ylo = lo;
  f.yhi = hi;
  if (pad.logy) SaneLogRange(f.ylo, f.yhi, minPos < kInf ? minPos : 0.0);
  // A histogram with only zero contents arrives here as 0..0 on a linear scale and leaves as
  // -0.5..0.5.
  if (f.yhi <= f.ylo) SaneRange(f.ylo, f.yhi);
}

void Hist2Frame(const Hist2F& h, const DrawOption& opt, const PadSnapshot& pad, Frame& f) {
  const bool hasMax = h.HasMaximum(), hasMin = h.HasMinimum();
  const double setMax = h.GetMaximumSet(), setMin = h.GetMinimumSet();
  f.title = h.GetTitle();
  const Axis za = h.GetAxis('Z');
  f.zaxis = za.style;
  // The getters of h are done by now; from here on everything comes from r.
  auto r = h.Read();
  const Axis& xa = r.XAxis();
  const Axis& ya = r.YAxis();
  f.xlo = xa.ShownLo();
  f.xhi = xa.ShownHi();
  f.ylo = ya.ShownLo();
  f.yhi = ya.ShownHi();
  f.xaxis = xa.style;
  f.yaxis = ya.style;
  f.hasZ = opt.col || opt.cont >= 0;
  double lo = kInf, hi = -kInf, minPos = kInf;
  const float* d = r.Data();
  for (int iy = ya.FirstShown(); iy <= ya.LastShown(); ++iy) {
    const float* row = d + r.Index(0, iy);
    for (int ix = xa.FirstShown(); ix <= xa.LastShown(); ++ix) {
      const double v = row[ix];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      if (v > 0) minPos = std::min(minPos, v);
    }
  }
  if (!(hi >= lo)) lo = hi = 0.0;
  if (hasMax) hi = setMax;
  if (hasMin) lo = setMin;
  if (pad.logz) SaneLogRange(lo, hi, minPos < kInf ? minPos : 0.0);
  f.zlo = lo;
  f.zhi = hi;
}

void GraphFrame(const Graph& g, const PadSnapshot& pad, Frame& f) {
  const Graph c(g);
  std::vector<double> x, y;
  c.GetPoints(x, y);
  f.title = c.GetTitle();
  f.xaxis = c.GetXAxisStyle();
  f.yaxis = c.GetYAxisStyle();
  double xlo = kInf, xhi = -kInf, ylo = kInf, yhi = -kInf, xPos = kInf, yPos = kInf;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A point with one bad coordinate is left out of both axes.
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    xlo = std::min(xlo, x[i]);
    xhi = std::max(xhi, x[i]);
    ylo = std::min(ylo, y[i]);
    yhi = std::max(yhi, y[i]);
    if (x[i] > 0) xPos = std::min(xPos, x[i]);
    if (y[i] > 0) yPos = std::min(yPos, y[i]);
  }
  if (!(xhi >= xlo)) xlo = 0.0, xhi = 1.0;
  if (!(yhi >= ylo)) ylo = 0.0, yhi = 1.0;
  SaneRange(xlo, xhi);
  SaneRange(ylo, yhi);
  // The toolkit leaves a tenth of the data range free on each side, but never crosses zero.
  auto pad10 = [](double& lo, double& hi) {
    // A lone point at x = 4 was widened to 2..6 above, so d = 0.4 and the axis runs from 1.6 to
    // 6.4. Data from 0.5 to 10.5 would start at -0.5 and is held at 0.
    const double d = 0.1 * (hi - lo);
    const bool nonNegative = lo >= 0.0;
    lo -= d;
    hi += d;
    if (nonNegative && lo < 0.0) lo = 0.0;
  };
  pad10(xlo, xhi);
  pad10(ylo, yhi);
  if (f.xaxis.rangeSet) {
    // A user range cannot reach beyond the axis the data set.
    const double lo = std::max(xlo, f.xaxis.rangeLo), hi = std::min(xhi, f.xaxis.rangeHi);
    // A user range that misses the data axis altogether is ignored: 20..30 changes nothing on an
    // axis of 0..12.
    if (hi > lo) xlo = lo, xhi = hi;
  }
  if (c.HasMinimum()) ylo = c.GetMinimumSet();
  if (c.HasMaximum()) yhi = c.GetMaximumSet();
  if (pad.logx) SaneLogRange(xlo, xhi, xPos < kInf ? xPos : 0.0);
  if (pad.logy) SaneLogRange(ylo, yhi, yPos < kInf ? yPos : 0.0);
  f.xlo = xlo;
  f.xhi = xhi;
  f.ylo = ylo;
  f.yhi = yhi;
}

void FunctionFrame(const Function& fn, const PadSnapshot& pad, Frame& f) {
  std::vector<double> x, y;
  fn.Sample(x, y);
  f.title = fn.GetTitle();
  f.xlo = fn.GetXmin();
  f.xhi = fn.GetXmax();
  double lo = kInf, hi = -kInf, pos = kInf;
  for (double v : y) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    if (v > 0) pos = std::min(pos, v);
  }
  if (!(hi >= lo)) lo = 0.0, hi = 1.0;
  // Values of 1..101 become -4..106. On a log scale the negative end is then replaced by half the
  // smallest positive sample, 0.5.
  const double m = 0.05 * (hi - lo);
  lo -= m;
  hi += m;
  if (pad.logy) SaneLogRange(lo, hi, pos < kInf ? pos : 0.0);
  f.ylo = lo;
  f.yhi = hi;
}

}  // namespace

Frame ComputeFrame(const PadSnapshot& pad) {
  Frame f;
  f.logx = pad.logx;
  f.logy = pad.logy;
  f.logz = pad.logz;
  for (std::size_t i = 0; i < pad.items.size() && !f.valid; ++i) {
    const DrawItem& it = pad.items[i];
    Object* o = it.object.get();
    if (auto* h1 = dynamic_cast<Hist1F*>(o)) {
      HistFrame(*h1, ParseHistOption(it.option, false), pad, f);
    } else if (auto* h2 = dynamic_cast<Hist2F*>(o)) {
      Hist2Frame(*h2, ParseHistOption(it.option, true), pad, f);
    } else if (auto* g = dynamic_cast<Graph*>(o)) {
      GraphFrame(*g, pad, f);
    } else if (auto* fn = dynamic_cast<Function*>(o)) {
      FunctionFrame(*fn, pad, f);
    } else {
      // A null object fails all the casts too and is passed over here.
      continue;
    }
    f.valid = true;
    f.owner = static_cast<int>(i);
  }
  if (f.valid) {
    // Passing 0 means no smallest positive x is known, so an x range of 0..10 starts at 0.01 on a
    // log scale.
    if (f.logx) SaneLogRange(f.xlo, f.xhi, 0.0);
    else SaneRange(f.xlo, f.xhi);
    if (!f.logy) SaneRange(f.ylo, f.yhi);
  }
  return f;
}

}  // namespace kit

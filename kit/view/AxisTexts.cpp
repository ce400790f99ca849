#include "kit/view/AxisTexts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "kit/view/RichText.h"

namespace kit::view {

namespace {

// A title offset of 1 leaves this many title sizes between the labels' outer edge and the title.
constexpr double kTitleGap = 0.3;
// Pixels kept free at the pad's edge.
constexpr double kEdge = 1.0;
// Smallest text size (pixels) tried before giving up on fitting.
constexpr double kSmallestPx = 2.0;
constexpr int kSearchSteps = 8;  // enough for a fraction of a pixel

bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

QRectF Inner(const QRectF& pad) { return pad.adjusted(kEdge, kEdge, -kEdge, -kEdge); }

// The box moved by the least amount that puts it inside the area (as far as it fits).
QPointF ShiftInto(const QRectF& box, const QRectF& area) {
  double dx = 0.0, dy = 0.0;
  if (box.right() > area.right()) dx = area.right() - box.right();
  if (box.left() + dx < area.left()) dx = area.left() - box.left();
  if (box.bottom() > area.bottom()) dy = area.bottom() - box.bottom();
  if (box.top() + dy < area.top()) dy = area.top() - box.top();
  return {dx, dy};
}

// The anchor that puts a text's box with its top-right corner at the given point.
AxisText PlaceTopRight(const std::string& text, int align, double angle, const QFont& font,
                       QPointF topRight) {
  AxisText t{text, {}, align, angle, true, {}};
  const QRectF at0 = TextBox(text, QPointF(0, 0), align, angle, font, true);
  t.anchor = topRight - at0.topRight();
  t.box = at0.translated(t.anchor);
  return t;
}

// Where an axis title goes: beyond the labels (rotated beside the y axis, below the x labels), in
// the x labels' row, or, for a y axis whose margin is too narrow for labels and title side by
// side, level above the axis' top end.
enum class TitlePlace { kBeyondLabels, kBesideLabels, kAboveAxis };

struct Trial {
  AxisTextLayout layout;
  bool fits = false;
};

std::string TitleText(const std::string& title, int exponent) {
  std::string t = Blank(title) ? std::string() : title;
  if (exponent != 0) t += (t.empty() ? "" : "  ") + std::string("\u00D710^{") + std::to_string(exponent) + "}";
  return t;
}

// Largest size of any text of the axis at the style's sizes.
double FullSize(const AxisTextRequest& r) { return std::max(r.labelPx, r.titlePx); }

// The texts laid out with their sizes capped at `cap` pixels: the larger of labels and title
// shrinks first, so the two stay equally legible in a tight margin.
Trial Place(const AxisTextRequest& r, int exponent, double cap, TitlePlace where) {
  Trial out;
  AxisTextLayout& l = out.layout;
  l.exponent = exponent;
  l.scale = std::min(1.0, cap / FullSize(r));
  l.labelFont = ToolkitFont(42, std::min(r.labelPx, cap));
  l.titleFont = ToolkitFont(42, std::min(r.titlePx, cap));
  const double gap = std::max(1.0, r.labelGapPx * std::min(1.0, cap / r.labelPx));
  const double titleGap = kTitleGap * r.titleOffset * l.titleFont.pixelSize();
  const QRectF& fr = r.frame;
  const QRectF inner = Inner(r.pad);

  // Labels: right-aligned left of the frame, or centred below it, at the label offset.
  double outer = r.vertical ? fr.left() - gap : fr.bottom() + gap;  // their far edge
  double near = outer;                                             // below the frame: top edge
  const std::vector<std::string> logLabels = r.log ? LogTickLabels(r.ticks) : std::vector<std::string>();
  for (std::size_t i = 0; i < r.ticks.size(); ++i) {
    const double at = r.tickPixels[i];
    const bool inside = r.vertical ? at >= fr.top() - 1 && at <= fr.bottom() + 1
                                   : at >= fr.left() - 1 && at <= fr.right() + 1;
    if (!inside) continue;
    AxisText t;
    t.text = r.log ? logLabels[i] : LinearTickLabel(r.ticks[i], exponent);
    t.formula = r.log;
    t.align = r.vertical ? 32 : 23;
    t.anchor = r.vertical ? QPointF(fr.left() - gap, at) : QPointF(at, fr.bottom() + gap);
    t.box = TextBox(t.text, t.anchor, t.align, 0.0, l.labelFont, t.formula);
    if (r.vertical) {
      outer = std::min(outer, t.box.left());
    } else {
      outer = std::max(outer, t.box.bottom());
      near = std::min(near, t.box.top());
    }
    l.labels.push_back(std::move(t));
  }

  const std::string title = TitleText(r.title, exponent);
  bool fits = r.vertical ? outer >= inner.left() : outer <= inner.bottom();
  if (!title.empty()) {
    if (r.vertical && where == TitlePlace::kAboveAxis) {
      // Level, starting at the labels' outer edge, clear above the top label and the frame.
      double top = fr.top();
      for (const AxisText& t : l.labels) top = std::min(top, t.box.top());
      const double gap = kTitleGap * l.titleFont.pixelSize();
      AxisText t{title, {}, 11, 0.0, true, {}};
      const QRectF at0 = TextBox(title, QPointF(0, 0), 11, 0.0, l.titleFont, true);
      t.anchor = QPointF(std::max(outer, inner.left()), top - gap) - at0.bottomLeft();
      t.box = at0.translated(t.anchor);
      l.title = t;
      fits = outer >= inner.left() && t.box.top() >= inner.top() && t.box.right() <= inner.right() &&
             (r.keepClear.isNull() || !t.box.intersects(r.keepClear));
    } else if (r.vertical) {
      // Rotated a quarter turn, running upwards and ending at the top of the axis.
      l.title = PlaceTopRight(title, 32, 90.0, l.titleFont, QPointF(outer - titleGap, fr.top()));
      fits = l.title.box.left() >= inner.left() && l.title.box.bottom() <= inner.bottom();
    } else {
      // Right-aligned at the end of the axis: below the labels, or in their row when it meets
      // none of them there.
      const double top = where == TitlePlace::kBeyondLabels ? outer + titleGap : near;
      l.title = PlaceTopRight(title, 33, 0.0, l.titleFont, QPointF(fr.right(), top));
      fits = outer <= inner.bottom() && l.title.box.bottom() <= inner.bottom() &&
             l.title.box.left() >= inner.left();
      if (where == TitlePlace::kBesideLabels) {
        const QRectF keepOut = l.title.box.adjusted(-titleGap, 0, 0, 0);
        for (const AxisText& t : l.labels) fits = fits && !keepOut.intersects(t.box);
      }
    }
  }
  out.fits = fits;
  return out;
}

// The texts at the largest size cap at which they fit.
Trial Fit(const AxisTextRequest& r, int exponent, TitlePlace where) {
  Trial full = Place(r, exponent, FullSize(r), where);
  if (full.fits || !(FullSize(r) > kSmallestPx)) return full;
  Trial best = Place(r, exponent, kSmallestPx, where);
  if (!best.fits) return best;
  double lo = kSmallestPx, hi = FullSize(r);
  for (int k = 0; k < kSearchSteps; ++k) {
    const double mid = 0.5 * (lo + hi);
    Trial t = Place(r, exponent, mid, where);
    if (t.fits) {
      lo = mid;
      best = std::move(t);
    } else {
      hi = mid;
    }
  }
  return best;
}

// The power of ten that would leave one digit before the point in the largest label.
int LeadingExponent(const std::vector<double>& ticks) {
  double m = 0.0;
  for (double t : ticks) m = std::max(m, std::fabs(t));
  if (!(m > 0) || !std::isfinite(m)) return 0;
  return static_cast<int>(std::floor(std::log10(m) + 1e-9));
}

}  // namespace

std::string LinearTickLabel(double tick, int exponent) {
  double v = tick / std::pow(10.0, exponent);
  if (std::fabs(v) < 1e-9) v = 0.0;
  return QLocale::c().toString(v, 'g', 6).toStdString();
}

std::vector<std::string> LogTickLabels(const std::vector<double>& ticks) {
  auto decade = [](double t) {
    const double e = std::log10(t);
    return std::fabs(e - std::lround(e)) <= 1e-6;
  };
  const bool decades = std::all_of(ticks.begin(), ticks.end(), decade);
  std::vector<std::string> labels;
  for (double t : ticks) {
    const long n = std::lround(std::log10(t));
    if (!decades) labels.push_back(QLocale::c().toString(t, 'g', 4).toStdString());
    else if (n == 0) labels.push_back("1");
    else if (n == 1) labels.push_back("10");
    else labels.push_back("10^{" + std::to_string(n) + "}");
  }
  return labels;
}

AxisTextLayout LayOutAxisTexts(const AxisTextRequest& r) {
  std::vector<Trial> trials;
  trials.push_back(Fit(r, r.exponent, TitlePlace::kBeyondLabels));
  // A y title that squeezes the labels below a legible size may go above the axis instead.
  const bool squeezed = trials.front().layout.scale < 1.0 &&
                        trials.front().layout.labelFont.pixelSize() < kLegibleTextPx &&
                        !TitleText(r.title, r.exponent).empty();
  // The second place tried: above the axis for a y title, in the labels' row for an x title.
  const TitlePlace second = r.vertical ? TitlePlace::kAboveAxis : TitlePlace::kBesideLabels;
  const bool trySecond = r.vertical ? squeezed : trials.front().layout.scale < 1.0;
  if (trySecond) trials.push_back(Fit(r, r.exponent, second));
  // Labels of four or more digits that do not fit are written with a power of ten factored out.
  const int leading = LeadingExponent(r.ticks);
  if (!r.log && r.exponent == 0 && leading >= 3 && trials.front().layout.scale < 1.0) {
    trials.push_back(Fit(r, leading, TitlePlace::kBeyondLabels));
    if (trySecond) trials.push_back(Fit(r, leading, second));
  }
  // The first of the largest scales: the labels as they are unless factoring makes them larger.
  const Trial* best = &trials.front();
  for (const Trial& t : trials)
    if (t.layout.scale > best->layout.scale + 1e-3) best = &t;
  AxisTextLayout l = best->layout;

  // Whatever still reaches beyond the pad (a pad too small for any size) is moved inside it.
  const QRectF inner = Inner(r.pad);
  auto keepInside = [&inner](AxisText& t) {
    const QPointF d = ShiftInto(t.box, inner);
    t.anchor += d;
    t.box.translate(d);
  };
  for (AxisText& t : l.labels) keepInside(t);
  if (!l.title.text.empty()) keepInside(l.title);
  return l;
}

void SeparateCornerLabels(AxisTextLayout& x, AxisTextLayout& y) {
  // A clear gap of a fifth of the smaller label size between the two texts.
  const double gap = 0.2 * std::min(x.labelFont.pixelSize(), y.labelFont.pixelSize());
  auto meets = [gap](const AxisText& a, const AxisText& b) {
    return a.box.adjusted(-gap, -gap, gap, gap).intersects(b.box);
  };
  for (std::size_t iy = 0; iy < y.labels.size();) {
    const auto hit = std::find_if(x.labels.begin(), x.labels.end(),
                                  [&](const AxisText& t) { return meets(t, y.labels[iy]); });
    if (hit == x.labels.end()) {
      ++iy;
    } else if (y.labels.size() > 2 || x.labels.size() <= 2) {
      y.labels.erase(y.labels.begin() + static_cast<std::ptrdiff_t>(iy));
    } else {
      x.labels.erase(hit);
    }
  }
}

}  // namespace kit::view

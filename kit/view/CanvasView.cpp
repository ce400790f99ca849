/*
 * Draws a canvas of nested pads into a Qt widget through QCustomPlot. A timer compares the canvas
 * version and the plot size with those of the last build; on a difference Refresh takes a snapshot
 * and Build replaces the whole plot content, with one axis rect per non-empty pad, plottables for
 * curves and PadLayer painters for the rest. The painters run later, at replot, so they carry
 * copies of their data and guarded axis pointers, and read the axis ranges of that moment;
 * dragging and zooming therefore need no rebuild. Colour map images and contour segments are
 * cached by object id across builds. Rendering to an image goes through the same Build and then
 * marks the widget for a rebuild at its own size.
 */
#include "kit/view/CanvasView.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "kit/Box.h"
#include "kit/Canvas.h"
#include "kit/Colors.h"
#include "kit/Contours.h"
#include "kit/DrawOption.h"
#include "kit/Ellipse.h"
#include "kit/Frame.h"
#include "kit/Function.h"
#include "kit/Gaxis.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "kit/Line.h"
#include "kit/StatsBox.h"
#include "kit/Text.h"
#include "kit/view/AxisTexts.h"
#include "kit/view/MapImage.h"
#include "kit/view/PadLayer.h"
#include "kit/view/RichText.h"
#include "kit/view/StatsLayout.h"

namespace kit {

namespace {

using view::PadLayer;

// Stands for "no value yet" in PadCtx::statsBottom and for a position that cannot be computed in
// ToPixel.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Several canvas changes within one interval cost a single rebuild.
constexpr int kPollMs = 40;
// Largest grid the contour lines are traced on; bigger maps are sampled down to it.
constexpr int kContourGrid = 1500;

QColor ColorOf(int index) {
  const Rgb c = colors::ToRgb(index);
  return QColor(c.r, c.g, c.b);
}

// Qt counts dash patterns in pen widths, not pixels, so the dashes grow with the line: {6, 4} at
// width 2 draws 12 pixels and skips 8.
QPen PenOf(const LineAttributes& a) {
  QPen pen(ColorOf(a.color));
  pen.setWidthF(std::max(1, a.width));
  // Flat caps keep the dashes at their pattern length; square caps would lengthen each by one pen
  // width and eat into the gaps.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  switch (a.style) {
    case 1: pen.setStyle(Qt::SolidLine); break;
    case 2: pen.setDashPattern({6, 4}); break;
    case 3: pen.setDashPattern({1, 3}); break;
    case 4: pen.setDashPattern({6, 3, 1, 3}); break;
    case 5: pen.setDashPattern({6, 3, 1, 3, 1, 3}); break;
    case 6: pen.setDashPattern({9, 3, 1, 3, 1, 3, 1, 3}); break;
    case 7: pen.setDashPattern({9, 4}); break;
    case 8: pen.setDashPattern({9, 3, 1, 3, 1, 3}); break;
    case 9: pen.setDashPattern({16, 4}); break;
    case 10: pen.setDashPattern({16, 4, 4, 4}); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  // Tests the attribute, since the pen's own width was raised to at least 1 above, and comes after
  // the switch, which would otherwise set a visible style again.
  if (a.width <= 0) pen.setStyle(Qt::NoPen);
  return pen;
}

// Style 0 and 4000 to 4100 are hollow, 3000 to 3999 cycle through the seven hatches, and the rest
// is solid: 3004 takes index 4, the vertical hatch, and 3007 wraps to index 0. DrawShape relies on
// Qt::NoBrush to tell a hollow box from a filled one.
QBrush BrushOf(const FillAttributes& f) {
  if (f.style == 0 || (f.style >= 4000 && f.style <= 4100)) return Qt::NoBrush;
  const QColor c = ColorOf(f.color);
  if (f.style >= 3000 && f.style < 4000) {
    static const Qt::BrushStyle hatches[] = {Qt::Dense4Pattern, Qt::BDiagPattern,
                                             Qt::FDiagPattern, Qt::HorPattern, Qt::VerPattern,
                                             Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(c, hatches[(f.style - 3000) % 7]);
  }
  return QBrush(c);
}

QCPScatterStyle ScatterOf(const MarkerAttributes& m) {
  const MarkerInfo info = colors::Marker(m.style);
  const QColor c = ColorOf(m.color);
  const double px = std::max(1.0, colors::MarkerPixels(m.size));
  const QBrush fill = info.filled ? QBrush(c) : Qt::NoBrush;
  QCPScatterStyle::ScatterShape shape = QCPScatterStyle::ssDisc;
  switch (info.shape) {
    case MarkerShape::kDot:
      // A dot ignores the marker's size: up to one pixel it is a single point, above that a disc
      // of dotPixels across.
      return info.dotPixels <= 1.0 ? QCPScatterStyle(QCPScatterStyle::ssDot, c, c, 1)
                                   : QCPScatterStyle(QCPScatterStyle::ssDisc, c, c, info.dotPixels);
    case MarkerShape::kPlus: shape = QCPScatterStyle::ssPlus; break;
    case MarkerShape::kAsterisk: shape = QCPScatterStyle::ssStar; break;
    case MarkerShape::kCircle: shape = info.filled ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssCircle; break;
    case MarkerShape::kCross: shape = QCPScatterStyle::ssCross; break;
    case MarkerShape::kSquare: shape = QCPScatterStyle::ssSquare; break;
    case MarkerShape::kTriangleUp: shape = QCPScatterStyle::ssTriangle; break;
    case MarkerShape::kTriangleDown: shape = QCPScatterStyle::ssTriangleInverted; break;
    case MarkerShape::kDiamond: shape = QCPScatterStyle::ssDiamond; break;
    // Star and asterisk share one QCustomPlot shape, as do plus and cross shape below, so the
    // members of a pair look the same.
    case MarkerShape::kStar: shape = QCPScatterStyle::ssStar; break;
    case MarkerShape::kCrossShape: shape = QCPScatterStyle::ssPlus; break;
  }
  return QCPScatterStyle(shape, QPen(c, 1), fill, px);
}

// An empty string counts as blank too, because all_of holds on an empty range.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Primary divisions of a linear axis: at most the asked number, each a round step (1, 2, 2.5 or 5
// times a power of ten) when optimised, as the toolkit chooses them; exactly that many otherwise.
// The labels are written by the view (AxisTexts), not by the ticker.
class DivisionTicker : public QCPAxisTicker {
 public:
  DivisionTicker(int divisions, bool optimize) : divisions_(std::max(1, divisions)), optimize_(optimize) {}

 protected:
  // Rounding the raw step up keeps the number of divisions at or below the asked one: 0 to 7 in 5
  // divisions gives raw 1.4, which becomes 2, with ticks at 0, 2, 4 and 6.
  double getTickStep(const QCPRange& range) override {
    const double raw = range.size() / divisions_;
    // An empty or NaN range gets a step of 1, so that the logarithm below never sees zero.
    if (!(raw > 0) || !optimize_) return raw > 0 ? raw : 1.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    // The tolerance lets a raw step that lies above a round value only by rounding error keep that
    // value; without it 0.2 plus a last-digit error would jump to 0.25.
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
      if (nice * mag >= raw * (1 - 1e-9)) return nice * mag;
    return 10.0 * mag;
  }

 private:
  int divisions_;
  bool optimize_;
};

// Ticks of a log axis at the powers of ten; on an axis that holds fewer than two of them (a field
// profile over a decade and a half), at 1, 2 and 5 times the powers of ten, so that it still
// carries a few labels. Minor ticks at every integer multiple of a power of ten between them.
class LogTicker : public QCPAxisTickerLog {
 protected:
  QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
    QVector<double> decades = QCPAxisTickerLog::createTickVector(tickStep, range);
    // The base class may return decades beyond the ends of the range, so only those inside are
    // counted.
    const auto inside = std::count_if(decades.begin(), decades.end(),
                                      [&](double t) { return range.contains(t); });
    // A range of 2 to 60 holds only the decade 10 and goes fine: n runs from 0 to 2 and gives 1,
    // 2, 5, 10 and so on up to 500. Ticks outside the range are cut by QCPAxisTicker::generate.
    // The other two tests keep log10 away from zero and negative limits.
    fine_ = inside < 2 && range.lower > 0 && range.upper > range.lower;
    if (!fine_) return decades;
    QVector<double> ticks;
    const int n0 = int(std::floor(std::log10(range.lower))), n1 = int(std::ceil(std::log10(range.upper)));
    for (int n = n0; n <= n1; ++n)
      for (double k : {1.0, 2.0, 5.0}) ticks << k * std::pow(10.0, n);
    return ticks;
  }
  // Depends on fine_ as createTickVector left it; generate calls that one first.
  QVector<double> createSubTickVector(int subTickCount, const QVector<double>& ticks) override {
    if (!fine_ || ticks.size() < 2) return QCPAxisTickerLog::createSubTickVector(subTickCount, ticks);
    QVector<double> sub;
    const double lo = ticks.front(), hi = ticks.back();
    for (int n = int(std::floor(std::log10(lo))); n <= int(std::ceil(std::log10(hi))); ++n)
      for (int k = 1; k <= 9; ++k) {
        const double v = k * std::pow(10.0, n);
        // The multiples 1, 2 and 5 are already main ticks, which leaves 3, 4, 6, 7, 8 and 9
        // strictly between the first and last main tick.
        if (v > lo && v < hi && k != 1 && k != 2 && k != 5) sub << v;
      }
    return sub;
  }

 private:
  bool fine_ = false;
};

// The power of ten factored out of an axis' labels, 0 when the labels read well as they are.
int CommonExponent(double lo, double hi) {
  // The larger end decides: 250000 gives exponent 5 and 0.004 gives -3, while 0.05 gives -2 and
  // stays as it is, hence 0. A range of zeros or with an infinite end also yields 0.
  const double m = std::max(std::fabs(lo), std::fabs(hi));
  if (!(m > 0) || !std::isfinite(m)) return 0;
  const int e = static_cast<int>(std::floor(std::log10(m)));
  return (e >= 5 || e <= -3) ? e : 0;
}

// What the layout of one axis' texts needs, from the axis' style and where its ticks fall.
view::AxisTextRequest AxisRequest(const AxisStyle& s, bool vertical, bool log, double lo, double hi,
                                  const QRectF& pad, const QRectF& frame, double px) {
  // Ticks and their pixels stay empty here. ReadableDivisions fills them with trial ticks before
  // the plot has a layout, DrawAxisTexts with the ticks the axis really shows.
  view::AxisTextRequest r;
  r.vertical = vertical;
  r.pad = pad;
  r.frame = frame;
  r.log = log;
  r.exponent = log ? 0 : CommonExponent(lo, hi);
  r.labelPx = s.labelSize * px;
  r.labelGapPx = s.labelOffset * px;
  r.titlePx = s.titleSize * px;
  r.titleOffset = s.titleOffset;
  r.title = s.title;
  return r;
}

// The number of primary divisions of a linear axis whose labels read largest in the pad's margin:
// the asked number, unless a coarser round step gives labels of fewer digits that can be drawn
// clearly larger (a gain layer's doping reads -1, 0, 1 x10^4 rather than -1.5 .. 1.5 in tiny
// print). At least three labels stay.
int ReadableDivisions(const view::AxisTextRequest& base, int asked, bool optimize, double lo,
                      double hi) {
  // An empty range would divide by zero when the ticks are placed below.
  if (!(hi > lo)) return asked;
  const double from = base.vertical ? base.frame.bottom() : base.frame.left();
  // Pixel y grows downwards, so a vertical axis starts at the frame's bottom and has a negative
  // length: bottom 400, height 300 and range 0 to 10 put the value 5 at 250.
  const double length = base.vertical ? -base.frame.height() : base.frame.width();
  int best = asked;
  double bestScale = -1.0, lastStep = 0.0;
  for (int n = asked; n >= 2; --n) {
    DivisionTicker ticker(n, optimize);
    QVector<double> ticks;
    ticker.generate(QCPRange(lo, hi), QLocale::c(), 'g', 6, ticks, nullptr, nullptr);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0.0;
    // Neighbouring division counts often round to the same step, whose layout is already known, so
    // they are skipped, as are steps that leave fewer than three ticks.
    if (ticks.size() < 3 || (lastStep > 0 && std::fabs(step - lastStep) < 1e-9 * lastStep)) continue;
    lastStep = step;
    view::AxisTextRequest r = base;
    for (double t : ticks) {
      r.ticks.push_back(t);
      r.tickPixels.push_back(from + (t - lo) / (hi - lo) * length);
    }
    const double scale = view::LayOutAxisTexts(r).scale;
    // A coarser step must win by more than 15 percent, so ticks are not given up for a hardly
    // visible gain: against 0.60, a scale of 0.66 loses and 0.75 wins. If no step qualifies, the
    // asked number is returned.
    if (bestScale < 0 || scale > 1.15 * bestScale) {
      best = n;
      bestScale = scale;
    }
    // The search stops at full scale even when this step did not beat the best one by the margin.
    if (scale >= 1.0) break;
  }
  return best;
}

// The pad's title: centred at the style's x, hanging from its y, at the style's size or smaller
// where the title box is fixed and narrower.
struct PadTitle {
  // While this is false the other members are left unset, so users test it before they take the
  // box.
  bool shown = false;
  std::string text;
  QFont font;
  QPointF at;
  QRectF box;
};

// BuildPad calls this before it draws the items, because the palette bar and the axis texts need
// the title's box.
PadTitle LayOutPadTitle(const StyleData& s, const QRectF& r, double px, const std::string& title) {
  PadTitle t;
  if (s.optTitle == 0 || Blank(title)) return t;
  t.shown = true;
  t.text = title;
  double size = s.titleFontSize * px;
  // With a fixed box height the text takes at most three quarters of it: a titleH of 0.1 on a pad
  // 400 pixels high caps the size at 30.
  if (s.titleH > 0) size = std::min(size, 0.75 * s.titleH * r.height());
  t.font = view::ToolkitFont(s.titleFont, size);
  QSizeF ts = view::MeasureText(title, t.font, true);
  // A title box of fixed width takes the text at the size that fits it.
  if (s.titleW > 0 && ts.width() > s.titleW * r.width()) {
    // Width is taken as proportional to size: text 300 pixels wide at size 30 goes to size 20 in a
    // box of 200. It is measured again since the position below depends on its height.
    t.font = view::ToolkitFont(s.titleFont, size * s.titleW * r.width() / ts.width());
    ts = view::MeasureText(title, t.font, true);
  }
  // The style counts y from the pad's bottom and pixels count from its top, hence the 1 - titleY.
  const double top = r.top() + (1.0 - s.titleY) * r.height();
  t.at = QPointF(r.left() + s.titleX * r.width(), top + 0.15 * ts.height());
  // Alignment and angle must stay the same as in DrawTitle, or the box would not cover the text
  // that is painted.
  t.box = view::TextBox(title, t.at, 23, 0.0, t.font, true);
  return t;
}

// Everything one pad's painters need.
struct PadCtx {
  // Borrowed from the snapshot given to Build, so it is valid only while building. Painters must
  // not use it later; DrawGaxis and DrawAxisTexts copy the pad's path for that reason.
  const PadSnapshot* pad = nullptr;
  QRectF rect;       // pixels
  double px = 1.0;   // the pad's text unit: the smaller of its width and height in pixels
  Frame frame;
  QCPAxisRect* axisRect = nullptr;
  // These turn null when the axis is deleted, which ToPixel and the painters check before use.
  QPointer<QCPAxis> x, y;
  StyleData style;
  double statsBottom = kNaN;  // where the next statistics box of the pad starts, NaN for the first
  PadTitle titleText;
};

// NDC positions are fractions of the pad with y upwards: (0.5, 0.25) in a pad of 800 by 600 lies
// 400 pixels from the left and 450 from the top. Other positions go through the axes' current
// ranges, so shapes follow a zoom.
QPointF ToPixel(const PadCtx& c, double x, double y, bool ndc) {
  if (ndc) return {c.rect.left() + x * c.rect.width(), c.rect.bottom() - y * c.rect.height()};
  if (!c.x || !c.y) return {kNaN, kNaN};
  return {c.x->coordToPixel(x), c.y->coordToPixel(y)};
}

// Lowest value shown on a log axis for what would fall below it.
double Floor(const PadCtx& c, double v) {
  // The negated test also catches NaN. A positive value below ylo passes through unchanged.
  if (c.frame.logy && !(v > 0)) return c.frame.ylo;
  return v;
}

}  // namespace

// The maps and contours caches survive from one build to the next; layers, axisTexts, statsBoxes
// and used are emptied by each Build.
struct CanvasView::Impl {
  CanvasView* self = nullptr;
  std::shared_ptr<Canvas> canvas;
  QCustomPlot* plot = nullptr;
  QTimer timer;
  // Version of the snapshot last built; Poll compares it with the canvas.
  std::uint64_t builtVersion = 0;
  // Forces a rebuild at the next Poll whatever the version says, and starts true so that the first
  // one builds.
  bool pending = true;
  QSize builtSize;
  double lastMs = 0.0;
  // Guarded pointers, because a layer may already have been deleted by the plot when Clear comes
  // to it; deleting null does nothing.
  std::vector<QPointer<QCPLayerable>> layers;

  // The image is reused only while the version, the palette and the whole request agree, and the
  // request includes the axis ranges and the frame's size in pixels.
  struct MapCache {
    std::uint64_t version = 0;
    std::uint64_t paletteId = 0;
    view::MapRequest req;
    QImage image;
  };
  std::unordered_map<std::uint64_t, MapCache> maps;
  // Segments are kept in axis coordinates, so a zoom redraws them without tracing again, unlike
  // the map image.
  struct ContourCache {
    std::uint64_t version = 0;
    std::vector<double> levels;
    std::vector<ContourSegment> segments;
  };
  std::unordered_map<std::uint64_t, ContourCache> contours;
  // Ids of the maps met during the current build; DrawHist2 adds them and Build drops the cache
  // entries that are not among them.
  std::unordered_set<std::uint64_t> used;
  // What the last paint put where, per pad path and axis.
  std::map<std::pair<std::string, char>, AxisTextBoxes> axisTexts;
  // Filled while building, whereas the x, y and g entries of axisTexts appear only once the plot
  // is painted.
  std::vector<StatsBoxTexts> statsBoxes;

  void Clear();
  void Build(const CanvasSnapshot& snap, QSize size);
  void BuildPad(const PadSnapshot& pad, const StyleData& style, QCPLayoutInset* inset, QSize size);
  void SetupAxes(PadCtx& c);
  void AddLayer(const QString& layer, QRectF clip, PadLayer::Painter f, QCPAxisRect* ar = nullptr);

  void DrawHist1(PadCtx& c, const std::shared_ptr<Hist1F>& h, const DrawOption& opt, bool owner);
  void DrawHist2(PadCtx& c, const std::shared_ptr<Hist2F>& h, const DrawOption& opt);
  void DrawGraph(PadCtx& c, const std::shared_ptr<Graph>& g, const DrawOption& opt);
  void DrawFunctionCurve(PadCtx& c, const Function& f, double xlo, double xhi);
  void DrawShape(PadCtx& c, const std::shared_ptr<Object>& o);
  void DrawGaxis(PadCtx& c, const Gaxis::Data& a);
  void DrawAxisTexts(PadCtx& c);
  void DrawTitle(PadCtx& c);
  void DrawStats(PadCtx& c, std::vector<StatsLine> lines);
  void DrawPaletteBar(PadCtx& c, double zlo, double zhi, bool logz, int ncont);
};

// The layout goes last, since the plottables refer to axes that belong to the axis rects in it.
void CanvasView::Impl::Clear() {
  for (auto& l : layers) delete l.data();
  layers.clear();
  plot->clearItems();
  plot->clearPlottables();
  plot->plotLayout()->clear();
}

// The painter is stored and run at replot, after the calling Draw method has returned, so it must
// not capture that method's locals or its PadCtx by reference.
void CanvasView::Impl::AddLayer(const QString& layer, QRectF clip, PadLayer::Painter f,
                                QCPAxisRect* ar) {
  layers.emplace_back(new PadLayer(plot, layer, clip, std::move(f), ar));
}

void CanvasView::Impl::Build(const CanvasSnapshot& snap, QSize size) {
  Clear();
  used.clear();
  axisTexts.clear();
  statsBoxes.clear();
  // An inset layout places its children at free fractional rectangles and lets them overlap, so a
  // nested pad can lie on top of its parent.
  auto* inset = new QCPLayoutInset;
  plot->plotLayout()->addElement(0, 0, inset);
  // BuildPad works out pad pixels from the full size, so a layout margin would shift the axis
  // rects away from the texts and shapes.
  plot->plotLayout()->setMargins(QMargins(0, 0, 0, 0));
  for (const PadSnapshot* p : FlattenPads(snap.pad)) BuildPad(*p, snap.style, inset, size);
  // Caches of objects no longer drawn are dropped, so big maps do not linger.
  for (auto it = maps.begin(); it != maps.end();) it = used.count(it->first) ? std::next(it) : maps.erase(it);
  for (auto it = contours.begin(); it != contours.end();)
    it = used.count(it->first) ? std::next(it) : contours.erase(it);
  // Taken from the snapshot, not the canvas, so a change made during the build still differs from
  // it and is picked up by the next Poll.
  builtVersion = snap.version;
  builtSize = size;
}

void CanvasView::Impl::SetupAxes(PadCtx& c) {
  QCPAxisRect* ar = c.axisRect;
  const Frame& f = c.frame;
  const QRectF r = c.rect;
  const double l = c.pad->leftMargin * r.width(), rm = c.pad->rightMargin * r.width();
  const double t = c.pad->topMargin * r.height(), b = c.pad->bottomMargin * r.height();
  // Automatic margins would move the frame to make room for labels; here the pad's own margins fix
  // its place.
  ar->setAutoMargins(QCP::msNone);
  ar->setMinimumMargins(QMargins(0, 0, 0, 0));
  ar->setMinimumSize(0, 0);
  // A pad without a frame, holding just shapes or text, gets hidden axes from 0 to 1 over its
  // whole area, so that ToPixel still has coordinates to work with.
  if (!f.valid) {
    ar->setMargins(QMargins(0, 0, 0, 0));
    for (QCPAxis* a : ar->axes()) a->setVisible(false);
    c.x->setRange(0, 1);
    c.y->setRange(0, 1);
    return;
  }
  ar->setMargins(QMargins(int(std::lround(l)), int(std::lround(t)), int(std::lround(rm)),
                          int(std::lround(b))));
  const double frameW = std::max(1.0, r.width() - l - rm), frameH = std::max(1.0, r.height() - t - b);
  // The axis rect has no pixel geometry before the first replot, so the frame is predicted here
  // with the same rounding as the margins set above.
  const QRectF frame(r.left() + std::lround(l), r.top() + std::lround(t), frameW, frameH);
  struct Side {
    QCPAxis* axis;
    const AxisStyle* style;
    bool log;
    double lo, hi;
    // Tick length in pixels, 3 percent of the frame side the ticks run along: its height for the x
    // axis and its width for the y axis.
    double tick;
  };
  const Side sides[2] = {{c.x, &f.xaxis, f.logx, f.xlo, f.xhi, 0.03 * frameH},
                         {c.y, &f.yaxis, f.logy, f.ylo, f.yhi, 0.03 * frameW}};
  for (const Side& s : sides) {
    QCPAxis* a = s.axis;
    a->setVisible(true);
    a->setLabel(QString());
    if (s.log) {
      a->setScaleType(QCPAxis::stLogarithmic);
      a->setTicker(QSharedPointer<QCPAxisTicker>(new LogTicker));
    } else {
      // As many primary divisions as asked for, but never so many that the labels collide.
      const double labelPx = s.style->labelSize * c.px;
      // An x label is given 3.5 times the label size and a y label 1.8 times: at 20 pixels, a
      // frame 700 wide or 360 high has room for 10.
      const double room = s.axis == c.x ? frameW / (3.5 * labelPx) : frameH / (1.8 * labelPx);
      // The last two digits of ndivisions are the primary count, so 510 asks for 10, and with room
      // for 6 becomes 6. The upper limit is at least 2 because std::clamp needs it not to lie
      // below the lower one.
      int divisions = std::clamp(s.style->ndivisions % 100, 1, std::max(2, int(room)));
      const view::AxisTextRequest texts =
          AxisRequest(*s.style, s.axis == c.y, false, s.lo, s.hi, r, frame, c.px);
      divisions = ReadableDivisions(texts, divisions, s.style->optimizeDivisions, s.lo, s.hi);
      a->setTicker(QSharedPointer<QCPAxisTicker>(
          new DivisionTicker(divisions, s.style->optimizeDivisions)));
    }
    a->setRange(s.lo, s.hi);
    const int tick = std::max(2, int(std::lround(s.tick)));
    // The second argument is the outward length, so ticks point into the frame and leave the
    // margin to the labels.
    a->setTickLength(tick, 0);
    a->setSubTickLength(tick / 2, 0);
    // The hundreds of ndivisions ask for secondary divisions: 510 has 5 and shows sub ticks, 110
    // has 1 and shows none. A log axis shows them in either case.
    a->setSubTicks((s.style->ndivisions / 100) % 100 > 1 || s.log);
    a->setTickLabels(false);  // written with the titles, see DrawAxisTexts
    a->setBasePen(QPen(Qt::black, 1));
    a->setTickPen(QPen(Qt::black, 1));
    a->setSubTickPen(QPen(Qt::black, 1));
    a->grid()->setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
    a->grid()->setSubGridVisible(false);
    a->grid()->setZeroLinePen(Qt::NoPen);
  }
  c.x->grid()->setVisible(c.pad->gridx);
  c.y->grid()->setVisible(c.pad->gridy);
  // The frame is closed by the top and right axes, without ticks or labels.
  for (QCPAxis::AxisType type : {QCPAxis::atTop, QCPAxis::atRight}) {
    QCPAxis* a = ar->axis(type);
    a->setVisible(true);
    a->setTicks(false);
    a->setTickLabels(false);
    a->setBasePen(QPen(Qt::black, 1));
    a->grid()->setVisible(false);
  }
  // The mouse changes only the axis ranges, which Poll does not watch, so a zoom lasts until the
  // next Build sets the ranges afresh.
  ar->setRangeDrag(Qt::Horizontal | Qt::Vertical);
  ar->setRangeZoom(Qt::Horizontal | Qt::Vertical);
  ar->setRangeDragAxes(c.x, c.y);
  ar->setRangeZoomAxes(c.x, c.y);
}

void CanvasView::Impl::BuildPad(const PadSnapshot& pad, const StyleData& style,
                                QCPLayoutInset* inset, QSize size) {
  if (pad.items.empty()) return;
  PadCtx c;
  c.pad = &pad;
  c.style = style;
  const double W = size.width(), H = size.height();
  // Pads count y from the bottom: ylow 0 and yup 0.5 on a height of 600 give a top of 300 and a
  // height of 300.
  c.rect = QRectF(pad.rect.xlow * W, (1.0 - pad.rect.yup) * H, (pad.rect.xup - pad.rect.xlow) * W,
                  (pad.rect.yup - pad.rect.ylow) * H);
  if (c.rect.width() < 2 || c.rect.height() < 2) return;
  c.px = std::min(c.rect.width(), c.rect.height());
  c.frame = ComputeFrame(pad);
  c.axisRect = new QCPAxisRect(plot, true);
  // Must describe the same rectangle as c.rect, here as fractions, since painters use one and the
  // axes the other.
  inset->addElement(c.axisRect, QRectF(pad.rect.xlow, 1.0 - pad.rect.yup,
                                       pad.rect.xup - pad.rect.xlow, pad.rect.yup - pad.rect.ylow));
  c.x = c.axisRect->axis(QCPAxis::atBottom);
  c.y = c.axisRect->axis(QCPAxis::atLeft);
  SetupAxes(c);
  if (c.frame.valid) c.titleText = LayOutPadTitle(style, c.rect, c.px, c.frame.title);

  for (std::size_t i = 0; i < pad.items.size(); ++i) {
    const DrawItem& it = pad.items[i];
    // The owner is the item the frame was computed from; the others are overlays on its axes.
    const bool owner = static_cast<int>(i) == c.frame.owner;
    if (auto h1 = std::dynamic_pointer_cast<Hist1F>(it.object)) {
      const DrawOption opt = ParseHistOption(it.option, false);
      DrawHist1(c, h1, opt, owner);
      // The owner gets a statistics box unless it was drawn with "same", an overlay only with
      // "sames". DrawStats moves c.statsBottom on, so that further boxes follow the earlier ones.
      if ((owner && !opt.same) || opt.sames) DrawStats(c, StatsLines(*h1, style));
    } else if (auto h2 = std::dynamic_pointer_cast<Hist2F>(it.object)) {
      const DrawOption opt = ParseHistOption(it.option, true);
      DrawHist2(c, h2, opt);
      if ((owner && !opt.same) || opt.sames) DrawStats(c, StatsLines(*h2, style));
    } else if (auto g = std::dynamic_pointer_cast<Graph>(it.object)) {
      // The flag is true when another item already owns the frame, which makes this graph an
      // overlay.
      DrawGraph(c, g, ParseGraphOption(it.option, c.frame.owner >= 0 && !owner));
    } else if (auto fn = std::dynamic_pointer_cast<Function>(it.object)) {
      DrawFunctionCurve(c, *fn, fn->GetXmin(), fn->GetXmax());
    } else {
      DrawShape(c, it.object);
    }
  }
  if (c.frame.valid) {
    DrawAxisTexts(c);
    DrawTitle(c);
  }
}

void CanvasView::Impl::DrawHist1(PadCtx& c, const std::shared_ptr<Hist1F>& hp,
                                 const DrawOption& opt, bool owner) {
  if (opt.axisOnly || !c.frame.valid) return;
  const Hist1F h(*hp);
  const Axis ax = h.GetAxis('X');
  // The owner's shown bin range is what the frame was made for; an overlay offers all its bins and
  // the axes cut them.
  const int first = owner ? ax.FirstShown() : 1, last = owner ? ax.LastShown() : ax.GetNbins();
  const LineAttributes line = h.GetLine();
  const FillAttributes fill = h.GetFill();
  // On a linear axis the outline rests on zero or on the frame edge nearest to it: a frame from 5
  // to 20 gives 5, one from -20 to -5 gives -5.
  const double base = c.frame.logy ? c.frame.ylo : std::clamp(0.0, c.frame.ylo, c.frame.yhi);
  // The step outline is also the default when the options ask for no other form.
  const bool steps = opt.hist || opt.bars ||
                     (!opt.errors && !opt.markers && !opt.line && !opt.curve);
  if (steps) {
    QVector<double> xs, ys;
    // Two points per bin plus the start and end on the base line; bars take four per bin and let
    // the vectors grow.
    xs.reserve(2 * (last - first + 1) + 2);
    ys.reserve(xs.capacity());
    xs.push_back(ax.GetBinLowEdge(first));
    ys.push_back(base);
    for (int b = first; b <= last; ++b) {
      const double v = Floor(c, h.GetBinContent(b));
      if (opt.bars) {
        xs << ax.GetBinLowEdge(b) << ax.GetBinLowEdge(b) << ax.GetBinUpEdge(b) << ax.GetBinUpEdge(b);
        ys << base << v << v << base;
      } else {
        // Contents 3 and 5 on edges 0, 1, 2 give (0, base), (0, 3), (1, 3), (1, 5), (2, 5), (2,
        // base), an outline that starts and ends on the base so the brush fills down to it.
        xs << ax.GetBinLowEdge(b) << ax.GetBinUpEdge(b);
        ys << v << v;
      }
    }
    xs.push_back(ax.GetBinUpEdge(last));
    ys.push_back(base);
    // QCPCurve joins the points in the order given, which the vertical edges need, having two
    // points at one x. The constructor registers the curve with the plot, which owns it from then
    // on and frees it in clearPlottables.
    auto* curve = new QCPCurve(c.x, c.y);
    curve->setData(xs, ys);
    curve->setPen(PenOf(line));
    if (fill.color != 0 && fill.style != 0) curve->setBrush(BrushOf(fill));
  }
  if (opt.errors || opt.markers || opt.line || opt.curve) {
    QVector<double> xs, ys, es;
    for (int b = first; b <= last; ++b) {
      const double v = h.GetBinContent(b);
      // A point has no place on a log axis at zero or below, so it is left out here, while the
      // step outline is lifted to the frame's floor.
      if (c.frame.logy && !(v > 0)) continue;
      xs << ax.GetBinCenter(b);
      ys << v;
      // The error is the square root of the absolute content, 5 for a content of 25. Values and
      // errors are filled together because QCPErrorBars matches them to the graph's points by
      // index.
      es << std::sqrt(std::fabs(v));
    }
    auto* graph = new QCPGraph(c.x, c.y);
    // The flag says the keys are already sorted, which holds as the bins are taken in rising
    // order.
    graph->setData(xs, ys, true);
    graph->setPen(PenOf(line));
    graph->setLineStyle(opt.line || opt.curve ? QCPGraph::lsLine : QCPGraph::lsNone);
    if (opt.markers || opt.errors) graph->setScatterStyle(ScatterOf(h.GetMarker()));
    if (opt.errors) {
      auto* bars = new QCPErrorBars(c.x, c.y);
      bars->setDataPlottable(graph);
      bars->setData(es);
      bars->setPen(PenOf(line));
    }
  }
  for (const Function& f : h.GetFunctions()) DrawFunctionCurve(c, f, f.GetXmin(), f.GetXmax());
}

void CanvasView::Impl::DrawFunctionCurve(PadCtx& c, const Function& f, double xlo, double xhi) {
  if (!c.frame.valid) return;
  // The range is narrowed on a copy, so the caller's function keeps its own.
  Function g(f);
  // Samples are spent only inside the frame as built; zooming in shows the same points until the
  // next build, and zooming out does not lengthen the curve.
  g.SetRange(std::max(xlo, c.frame.xlo), std::min(xhi, c.frame.xhi));
  if (!(g.GetXmax() > g.GetXmin())) return;
  std::vector<double> x, y;
  g.Sample(x, y);
  QVector<double> xs, ys;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A dropped point leaves no gap: the curve joins its neighbours with a straight line.
    if (!std::isfinite(y[i]) || (c.frame.logy && !(y[i] > 0))) continue;
    xs << x[i];
    ys << y[i];
  }
  auto* curve = new QCPCurve(c.x, c.y);
  curve->setData(xs, ys);
  curve->setPen(PenOf(g.GetLine()));
}

void CanvasView::Impl::DrawGraph(PadCtx& c, const std::shared_ptr<Graph>& gp,
                                 const DrawOption& opt) {
  if (!c.frame.valid) return;
  const Graph g(*gp);
  std::vector<double> x, y;
  g.GetPoints(x, y);
  QVector<double> xs, ys;
  xs.reserve(static_cast<int>(x.size()));
  ys.reserve(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    if ((c.frame.logx && !(x[i] > 0)) || (c.frame.logy && !(y[i] > 0))) continue;
    xs << x[i];
    ys << y[i];
  }
  // A curve rather than a QCPGraph, which orders its data by x; the points here may run backwards
  // or form loops.
  auto* curve = new QCPCurve(c.x, c.y);
  curve->setData(xs, ys);
  curve->setPen(PenOf(g.GetLine()));
  // A fill switches the line on as well; with markers alone the points stay unconnected.
  curve->setLineStyle(opt.line || opt.curve || opt.fill ? QCPCurve::lsLine : QCPCurve::lsNone);
  if (opt.markers) curve->setScatterStyle(ScatterOf(g.GetMarker()));
  if (opt.fill) curve->setBrush(BrushOf(g.GetFill()));
}

void CanvasView::Impl::DrawHist2(PadCtx& c, const std::shared_ptr<Hist2F>& h,
                                 const DrawOption& opt) {
  if (opt.axisOnly || !c.frame.valid) return;
  const std::uint64_t id = h->Id();
  // Marks the id before anything is drawn, so that Build keeps this map's cache entries.
  used.insert(id);
  // The map's own value range: the frame's for the map that set it, its own for an overlay.
  double zlo = c.frame.zlo, zhi = c.frame.zhi;
  // Compared by object, so a map listed twice in the pad uses the frame's range both times.
  const bool isOwner = c.frame.owner >= 0 && c.pad->items[c.frame.owner].object == h;
  if (!isOwner) {
    // The starting values are infinite so that the first bin replaces them. NaN contents fail the
    // comparisons and leave the range alone.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, minPos = lo;
    {
      auto r = h->Read();
      for (int iy = 1; iy <= r.Ny(); ++iy) {
        // Points at column 0 of the row, so the bin number, which starts at 1, indexes it
        // directly.
        const float* row = r.Data() + r.Index(0, iy);
        for (int ix = 1; ix <= r.Nx(); ++ix) {
          lo = std::min<double>(lo, row[ix]);
          hi = std::max<double>(hi, row[ix]);
          if (row[ix] > 0) minPos = std::min<double>(minPos, row[ix]);
        }
      }
    }
    if (h->HasMaximum()) hi = h->GetMaximumSet();
    if (h->HasMinimum()) lo = h->GetMinimumSet();
    // A log scale needs a positive lower end; the smallest positive content is handed over, or 0
    // when there is none. Limits fixed on the map have already replaced the found ones.
    if (c.frame.logz) SaneLogRange(lo, hi, std::isfinite(minPos) ? minPos : 0.0);
    zlo = lo;
    zhi = hi;
  }
  const int ncont = h->GetContour() > 0 ? h->GetContour() : c.style.numberContours;
  const bool logz = c.frame.logz;
  const Palette palette = c.style.palette;

  if (opt.col) {
    QPointer<QCPAxis> xa = c.x, ya = c.y;
    QCPAxisRect* ar = c.axisRect;
    // The request is made from the axis ranges at paint time, so a zoom or a new frame size asks
    // for a new image, while a plain repaint reuses the old one. The captured this is valid
    // because the plot is deleted before the caches.
    AddLayer("main", c.rect, [this, h, xa, ya, ar, zlo, zhi, logz, ncont, palette](QCPPainter& p) {
      if (!xa || !ya) return;
      const QRect frame = ar->rect();
      view::MapRequest req;
      req.xlo = xa->range().lower;
      req.xhi = xa->range().upper;
      req.ylo = ya->range().lower;
      req.yhi = ya->range().upper;
      req.logx = xa->scaleType() == QCPAxis::stLogarithmic;
      req.logy = ya->scaleType() == QCPAxis::stLogarithmic;
      req.logz = logz;
      req.zlo = zlo;
      req.zhi = zhi;
      req.ncontours = ncont;
      req.width = frame.width();
      req.height = frame.height();
      MapCache& mc = maps[h->Id()];
      if (mc.image.isNull() || mc.version != h->Version() || mc.paletteId != palette.Id() ||
          !(mc.req == req)) {
        mc.version = h->Version();
        mc.paletteId = palette.Id();
        mc.req = req;
        mc.image = view::BuildMapImage(*h, palette, req);
      }
      p.drawImage(frame.topLeft(), mc.image);
    }, ar);
    if (opt.colz) DrawPaletteBar(c, zlo, zhi, logz, ncont);
  }

  if (opt.cont >= 0) {
    const std::vector<double> levels = ContourLevels(zlo, zhi, ncont);
    ContourCache& cc = contours[id];
    if (cc.version != h->Version() || cc.levels != levels) {
      std::vector<float> grid;
      std::vector<double> xs, ys;
      {
        auto r = h->Read();
        // The step is rounded up so that at most kContourGrid points remain: 4000 bins give a step
        // of 3 and 1334 points, and 1500 bins or fewer give 1.
        const int sx = std::max(1, (r.Nx() + kContourGrid - 1) / kContourGrid);
        const int sy = std::max(1, (r.Ny() + kContourGrid - 1) / kContourGrid);
        for (int ix = 1; ix <= r.Nx(); ix += sx) xs.push_back(r.XAxis().GetBinCenter(ix));
        for (int iy = 1; iy <= r.Ny(); iy += sy) ys.push_back(r.YAxis().GetBinCenter(iy));
        grid.reserve(xs.size() * ys.size());
        // Has to visit the bins in the same steps as xs and ys above, with x running fastest, or
        // values and coordinates would no longer belong together.
        for (int iy = 1; iy <= r.Ny(); iy += sy) {
          const float* row = r.Data() + r.Index(0, iy);
          for (int ix = 1; ix <= r.Nx(); ix += sx) grid.push_back(row[ix]);
        }
      }
      cc.version = h->Version();
      cc.levels = levels;
      cc.segments = MarchingSquares(grid.data(), static_cast<int>(xs.size()),
                                    static_cast<int>(ys.size()), xs.data(), ys.data(), levels);
    }
    const int variant = opt.cont;
    const LineAttributes line = h->GetLine();
    QPointer<QCPAxis> xa = c.x, ya = c.y;
    AddLayer("main", c.rect, [this, id, xa, ya, variant, line, palette, ncont](QCPPainter& p) {
      if (!xa || !ya) return;
      // Looked up at paint time instead of keeping a reference, since Build can erase the entry.
      const auto it = contours.find(id);
      if (it == contours.end()) return;
      const ContourCache& cc = it->second;
      const int nl = static_cast<int>(cc.levels.size());
      // Lines grouped by pen: one pen per level for the palette and styled variants.
      const int groups = (variant == 0 || variant == 1) ? nl : 1;
      std::vector<QVector<QLineF>> byGroup(std::max(1, groups));
      for (const ContourSegment& s : cc.segments) {
        const int g = groups == 1 ? 0 : s.level;
        byGroup[g].push_back(QLineF(xa->coordToPixel(s.x1), ya->coordToPixel(s.y1),
                                    xa->coordToPixel(s.x2), ya->coordToPixel(s.y2)));
      }
      for (int g = 0; g < static_cast<int>(byGroup.size()); ++g) {
        if (byGroup[g].isEmpty()) continue;
        LineAttributes a = line;
        if (variant == 0) {
          // Spreads the levels over the whole palette when there are fewer of them than contours
          // asked for: level 3 of 10 with ncont 20 takes colour step 6.
          const Rgb col = palette.Color(palette.ColorIndexOfLevel(g * ncont / std::max(1, nl), ncont));
          QPen pen(QColor(col.r, col.g, col.b));
          pen.setWidthF(std::max(1, line.width));
          p.setPen(pen);
        } else {
          // Cycles through line styles 1 to 5, so level 5 looks like level 0 again.
          if (variant == 1) a.style = 1 + g % 5;
          p.setPen(PenOf(a));
        }
        p.drawLines(byGroup[g]);
      }
    }, c.axisRect);
  }

  if (opt.scat || opt.box) {
    const MarkerAttributes marker = h->GetMarker();
    const LineAttributes line = h->GetLine();
    const bool box = opt.box;
    QPointer<QCPAxis> xa = c.x, ya = c.y;
    AddLayer("main", c.rect, [h, xa, ya, marker, line, box](QCPPainter& p) {
      if (!xa || !ya) return;
      const Hist2F copy(*h);
      auto r = copy.Read();
      double cmax = 0.0;
      for (int iy = 1; iy <= r.Ny(); ++iy)
        for (int ix = 1; ix <= r.Nx(); ++ix) cmax = std::max<double>(cmax, r.Data()[r.Index(ix, iy)]);
      // With no positive bin there is nothing to scale by, as both forms divide by the largest
      // content.
      if (!(cmax > 0)) return;
      const QCPScatterStyle ss = ScatterOf(marker);
      if (box) p.setPen(PenOf(line));
      else ss.applyTo(&p, QPen(ColorOf(marker.color)));
      for (int iy = 1; iy <= r.Ny(); ++iy) {
        for (int ix = 1; ix <= r.Nx(); ++ix) {
          const double v = r.Data()[r.Index(ix, iy)];
          if (!(v > 0)) continue;
          const double x0 = r.XAxis().GetBinLowEdge(ix), w = r.XAxis().GetBinWidth(ix);
          const double y0 = r.YAxis().GetBinLowEdge(iy), hgt = r.YAxis().GetBinWidth(iy);
          if (box) {
            // Half the side as a fraction of the bin, so the box's area is proportional to the
            // content: a quarter of the maximum gives 0.25, a box half as wide and half as high as
            // the bin.
            const double s = 0.5 * std::sqrt(v / cmax);
            const double cx = x0 + 0.5 * w, cy = y0 + 0.5 * hgt;
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(QPointF(xa->coordToPixel(cx - s * w), ya->coordToPixel(cy + s * hgt)),
                              QPointF(xa->coordToPixel(cx + s * w), ya->coordToPixel(cy - s * hgt))));
            continue;
          }
          // The number of markers grows with the content; their places inside the bin are a
          // fixed pseudo-random pattern, so a repaint does not make them jump.
          const int n = std::max(1, static_cast<int>(std::lround(10.0 * v / cmax)));
          // Seeding from the bin numbers makes the pattern depend on the bin alone and not on the
          // order of painting.
          std::uint32_t seed = static_cast<std::uint32_t>(ix * 73856093u ^ iy * 19349663u);
          for (int k = 0; k < n; ++k) {
            // A linear congruential step that relies on 32-bit wraparound. The upper 24 bits are
            // used, as the low bits of such a generator repeat quickly, and give a fraction from 0
            // up to but not including 1.
            seed = seed * 1664525u + 1013904223u;
            const double u = (seed >> 8) / double(1 << 24);
            seed = seed * 1664525u + 1013904223u;
            const double v2 = (seed >> 8) / double(1 << 24);
            ss.drawShape(&p, xa->coordToPixel(x0 + u * w), ya->coordToPixel(y0 + v2 * hgt));
          }
        }
      }
    }, c.axisRect);
  }
}

void CanvasView::Impl::DrawPaletteBar(PadCtx& c, double zlo, double zhi, bool logz, int ncont) {
  if (!(zhi > zlo)) return;
  const QRectF r = c.rect;
  const double frameRight = r.right() - c.pad->rightMargin * r.width();
  const double top = r.top() + c.pad->topMargin * r.height();
  const double bottom = r.bottom() - c.pad->bottomMargin * r.height();
  // The bar stands in the right margin: a pad 800 wide with a margin of 0.1 has the frame end at
  // 720 and the bar run from 724 to 760.
  QRectF bar(frameRight + 0.005 * r.width(), top, 0.045 * r.width(), bottom - top);
  const Palette palette = c.style.palette;
  const AxisStyle zs = c.frame.zaxis;

  QVector<double> ticks;
  QVector<QString> qtLabels;
  const QCPRange range(zlo, zhi);
  if (logz) {
    QCPAxisTickerLog ticker;
    ticker.generate(range, QLocale::c(), 'g', 6, ticks, nullptr, &qtLabels);
  } else {
    QCPAxisTicker ticker;
    ticker.setTickCount(std::max(1, zs.ndivisions % 100));
    ticker.generate(range, QLocale::c(), 'g', 6, ticks, nullptr, &qtLabels);
  }
  const std::vector<std::string> logLabels =
      logz ? view::LogTickLabels(std::vector<double>(ticks.begin(), ticks.end())) : std::vector<std::string>();
  struct Label {
    std::string text;
    double y;
  };
  std::vector<Label> labels;
  for (int i = 0; i < ticks.size(); ++i) {
    // Height of the tick as a fraction of the bar: on a log scale from 1 to 1000 the tick 10
    // stands at one third. Ticks outside the bar are skipped below, with a tolerance for those
    // exactly at an end.
    const double f = logz ? (std::log10(ticks[i]) - std::log10(zlo)) / (std::log10(zhi) - std::log10(zlo))
                          : (ticks[i] - zlo) / (zhi - zlo);
    if (f < -1e-9 || f > 1 + 1e-9) continue;
    labels.push_back({logz ? logLabels[i] : qtLabels[i].toStdString(), bar.bottom() - f * bar.height()});
  }
  // The labels stand right of the bar in what is left of the pad. Where a narrow right margin
  // leaves too little room they are drawn smaller, down to a legible size, then the bar gives up
  // to half its width, and only then do they shrink further: cut at the pad's edge, 10^{-1} would
  // read 10.
  QFont font = view::ToolkitFont(42, zs.labelSize * c.px);
  // Measured once with the starting font, so the gap does not close up while the labels shrink.
  const double gap = 0.4 * QFontMetricsF(font).averageCharWidth();
  auto widest = [&labels](const QFont& f) {
    double w = 0.0;
    for (const Label& l : labels) w = std::max(w, view::MeasureText(l.text, f, true).width());
    return w;
  };
  const double room = r.right() - 1.0;
  // Pixels by which the widest label passes the pad's edge. The bar is captured by reference, so
  // once it has been narrowed the second shrinkTo counts with its new width.
  auto overflow = [&](const QFont& f) { return bar.right() + gap + widest(f) - room; };
  auto shrinkTo = [&](double floorPx) {
    while (font.pixelSize() > floorPx && overflow(font) > 0) font = view::ToolkitFont(42, font.pixelSize() - 1);
  };
  shrinkTo(view::kLegibleTextPx);
  // Gives up just what is missing, but at most half: a bar of 36 becomes 26 for an overflow of 10,
  // and 18 for one of 30.
  if (overflow(font) > 0) bar.setWidth(std::max(0.5 * bar.width(), bar.width() - overflow(font)));
  shrinkTo(1);
  const double labelLeft = bar.right() + gap;
  // Recorded while building, since the bar's scale is fixed then and does not follow a zoom.
  AxisTextBoxes& record = axisTexts[{c.pad->path, 'z'}];
  record = AxisTextBoxes{c.pad->path, 'z', r, {}, {}, c.titleText.shown ? c.titleText.box : QRectF()};
  for (const Label& l : labels)
    record.labels.push_back(view::TextBox(l.text, QPointF(labelLeft, l.y), 12, 0.0, font, true));

  AddLayer("axes", r, [bar, palette, ncont, labels, font, labelLeft](QCPPainter& p) {
    const int n = std::max(1, ncont);
    // One pixel per colour step, stretched over the bar by drawImage; step 0 goes to the bottom
    // row because image rows count from the top.
    QImage strip(1, n, QImage::Format_RGB32);
    for (int k = 0; k < n; ++k) {
      const Rgb col = palette.Color(palette.ColorIndexOfLevel(k, n));
      strip.setPixel(0, n - 1 - k, qRgb(col.r, col.g, col.b));
    }
    p.drawImage(bar, strip);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar);
    for (const Label& l : labels) {
      p.drawLine(QPointF(bar.right() - 0.3 * bar.width(), l.y), QPointF(bar.right(), l.y));
      view::PaintText(p, l.text, QPointF(labelLeft, l.y), 12, 0.0, font, Qt::black, true);
    }
  });
}

// Each shape's data is fetched now and painted later, so a change to the shape shows after the
// next build. An object of another type draws nothing.
void CanvasView::Impl::DrawShape(PadCtx& c, const std::shared_ptr<Object>& o) {
  PadCtx ctx = c;  // the painters keep their own copy of the geometry
  const QRectF clip = c.rect;
  if (auto line = std::dynamic_pointer_cast<Line>(o)) {
    const Line::Data d = line->Get();
    AddLayer("main", clip, [ctx, d](QCPPainter& p) {
      p.setPen(PenOf(d.line));
      p.drawLine(ToPixel(ctx, d.x1, d.y1, d.ndc), ToPixel(ctx, d.x2, d.y2, d.ndc));
    });
  } else if (auto box = std::dynamic_pointer_cast<Box>(o)) {
    const Box::Data d = box->Get();
    AddLayer("main", clip, [ctx, d](QCPPainter& p) {
      // The larger user y has the smaller pixel y, so the corners may come out reversed;
      // normalized puts them in order.
      const QRectF r = QRectF(ToPixel(ctx, d.x1, d.y1, false), ToPixel(ctx, d.x2, d.y2, false)).normalized();
      const QBrush brush = BrushOf(d.fill);
      if (brush.style() != Qt::NoBrush) {
        // A filled box is drawn in its fill only, a hollow one as its outline.
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
      } else {
        p.setPen(PenOf(d.line));
        p.setBrush(Qt::NoBrush);
      }
      p.drawRect(r);
    });
  } else if (auto el = std::dynamic_pointer_cast<Ellipse>(o)) {
    const Ellipse::Data d = el->Get();
    AddLayer("main", clip, [ctx, d](QCPPainter& p) {
      std::vector<double> xs, ys;
      Ellipse::Outline(d, 120, xs, ys);
      QPolygonF poly;
      // The outline is computed in user coordinates and mapped point by point, so on a log axis
      // the ellipse bends with the scale.
      for (std::size_t i = 0; i < xs.size(); ++i) poly << ToPixel(ctx, xs[i], ys[i], false);
      p.setBrush(BrushOf(d.fill));
      p.setPen(PenOf(d.line));
      p.drawPolygon(poly);
    });
  } else if (auto text = std::dynamic_pointer_cast<Text>(o)) {
    const Text::Data d = text->Get();
    AddLayer("main", clip, [ctx, d](QCPPainter& p) {
      const QFont font = view::ToolkitFont(d.font, d.size * ctx.px);
      view::PaintText(p, d.text, ToPixel(ctx, d.x, d.y, d.ndc), d.align, d.angle, font,
                      ColorOf(d.color), d.formula);
    });
  } else if (auto ax = std::dynamic_pointer_cast<Gaxis>(o)) {
    DrawGaxis(c, ax->Get());
  }
}

void CanvasView::Impl::DrawGaxis(PadCtx& c, const Gaxis::Data& a) {
  PadCtx ctx = c;
  const std::string path = c.pad->path;
  AddLayer("axes", c.rect, [this, ctx, a, path](QCPPainter& p) {
    const QPointF p1 = ToPixel(ctx, a.x1, a.y1, false), p2 = ToPixel(ctx, a.x2, a.y2, false);
    // Stops when ToPixel had no axes to use, and when both ends carry the same value, which would
    // divide by zero in the tick positions.
    if (!std::isfinite(p1.x()) || !std::isfinite(p2.x()) || !(a.wmax != a.wmin)) return;
    const QColor col = ColorOf(a.color);
    p.setPen(QPen(col, 1));
    p.drawLine(p1, p2);
    QCPAxisTicker ticker;
    ticker.setTickCount(std::max(1, a.ndivisions % 100));
    QVector<double> ticks;
    QVector<QString> labels;
    // QCPRange wants its lower end first, so a reversed axis is sorted for the ticker only. The
    // signed difference below restores the direction: from 10 to 0, the tick 2.5 lies at 0.75 of
    // the way.
    ticker.generate(QCPRange(std::min(a.wmin, a.wmax), std::max(a.wmin, a.wmax)), QLocale::c(), 'g',
                    6, ticks, nullptr, &labels);
    const QPointF along = p2 - p1;
    const double len = std::hypot(along.x(), along.y());
    if (len <= 0) return;
    // Normal pointing to the right of the direction from p1 to p2 (screen y grows down).
    QPointF normal(-along.y() / len, along.x() / len);
    // A vertical axis has its labels on the right whichever way it was given. For a horizontal one
    // the x part is zero, so the side still depends on the direction: left to right puts them
    // below.
    if (normal.x() < 0) normal = -normal;
    const bool plus = a.option.find('+') != std::string::npos;
    const double tick = 0.03 * ctx.rect.width() * 0.5;
    const QFont font = view::ToolkitFont(42, a.labelSize * ctx.px);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double labelGap = a.labelOffset * ctx.rect.width();
    double widest = 0.0;
    AxisTextBoxes& record = axisTexts[{path, 'g'}];
    record = AxisTextBoxes{path, 'g', ctx.rect, {}, QRectF(), QRectF()};
    for (int i = 0; i < ticks.size(); ++i) {
      const double f = (ticks[i] - a.wmin) / (a.wmax - a.wmin);
      if (f < -1e-9 || f > 1 + 1e-9) continue;
      const QPointF at = p1 + f * along;
      // Ticks point to the side of the labels by default, and to the other side with '+'.
      p.drawLine(at, at + (plus ? -tick : tick) * normal);
      const double w = fm.horizontalAdvance(labels[i]);
      widest = std::max(widest, w);
      // drawText takes the baseline, so it is lowered by about a third of the ascent to centre the
      // label on its tick.
      const QPointF base = at + labelGap * normal + QPointF(0, 0.35 * fm.ascent());
      p.drawText(base, labels[i]);
      record.labels.push_back(QRectF(base.x(), base.y() - fm.ascent(), w, fm.ascent() + fm.descent()));
    }
    if (!a.title.empty()) {
      const QFont tf = view::ToolkitFont(42, a.titleSize * ctx.px);
      const QPointF end = p1.y() < p2.y() ? p1 : p2;  // the upper end
      // The title stands beyond the widest label, so its place is known only after the loop over
      // the ticks.
      const QPointF at = end + (labelGap + widest + 0.25 * a.titleOffset * tf.pixelSize() +
                                0.5 * tf.pixelSize()) * normal;
      // Read from bottom to top and ending at the upper end, as a vertical axis' title does, so
      // it runs down along the axis and stays beside it.
      view::PaintText(p, a.title, at, 33, 90.0, tf, col, true);
      record.title = view::TextBox(a.title, at, 33, 90.0, tf, true);
    }
  });
}

void CanvasView::Impl::DrawAxisTexts(PadCtx& c) {
  const Frame f = c.frame;
  QCPAxisRect* ar = c.axisRect;
  const QPointer<QCPAxis> xa = c.x, ya = c.y;
  const double px = c.px;
  const QRectF pr = c.rect;
  const std::string path = c.pad->path;
  const QRectF titleBox = c.titleText.shown ? c.titleText.box : QRectF();
  // Laid out at paint time from the ticks the axes show then, so zooming keeps them apart too.
  AddLayer("axes", pr, [this, ar, xa, ya, f, px, pr, path, titleBox](QCPPainter& p) {
    if (!xa || !ya) return;
    view::AxisTextRequest requests[2];
    view::AxisTextLayout layouts[2];
    for (const bool vertical : {false, true}) {
      QCPAxis* a = vertical ? ya.data() : xa.data();
      // The bool serves as index: 0 is the x axis, 1 the y axis.
      view::AxisTextRequest& r = requests[vertical];
      r = AxisRequest(vertical ? f.yaxis : f.xaxis, vertical, a->scaleType() == QCPAxis::stLogarithmic,
                      a->range().lower, a->range().upper, pr, QRectF(ar->rect()), px);
      r.keepClear = titleBox;
      for (double t : a->tickVector()) {
        r.ticks.push_back(t);
        r.tickPixels.push_back(a->coordToPixel(t));
      }
      layouts[vertical] = view::LayOutAxisTexts(r);
    }
    // Works on both layouts together, which is why laying out and painting are two separate loops.
    view::SeparateCornerLabels(layouts[0], layouts[1]);
    for (const bool vertical : {false, true}) {
      const view::AxisTextRequest& r = requests[vertical];
      const view::AxisTextLayout& l = layouts[vertical];
      const char axis = vertical ? 'y' : 'x';
      AxisTextBoxes& record = axisTexts[{path, axis}];
      record = AxisTextBoxes{path, axis, pr, {}, {}, titleBox};
      // Each label on the pad's white across the whole column (or row) of labels, so that a line
      // drawn into the margin (a zero line starting left of the axis) neither strikes a label
      // through nor stands beside it like a sign; never over the frame's own lines.
      double outer = vertical ? r.frame.left() : r.frame.bottom();
      for (const view::AxisText& t : l.labels)
        outer = vertical ? std::min(outer, t.box.left()) : std::max(outer, t.box.bottom());
      outer = vertical ? std::floor(outer) - 1 : std::ceil(outer) + 1;  // whole pixels, however rounded
      for (const view::AxisText& t : l.labels) {
        // The patch reaches from the outermost label edge to one pixel short of the frame. A label
        // that leaves no room there gives an invalid rectangle and gets no patch.
        const QRectF back = vertical ? QRectF(QPointF(outer, t.box.top()), QPointF(r.frame.left() - 1, t.box.bottom()))
                                     : QRectF(QPointF(t.box.left(), r.frame.bottom() + 1), QPointF(t.box.right(), outer));
        if (back.isValid()) p.fillRect(back, Qt::white);
        view::PaintText(p, t.text, t.anchor, t.align, t.angle, l.labelFont, Qt::black, t.formula);
        record.labels.push_back(t.box);
      }
      if (!l.title.text.empty()) {
        view::PaintText(p, l.title.text, l.title.anchor, l.title.align, l.title.angle, l.titleFont,
                        Qt::black, l.title.formula);
        record.title = l.title.box;
      }
    }
  });
}

void CanvasView::Impl::DrawTitle(PadCtx& c) {
  if (!c.titleText.shown) return;
  const PadTitle t = c.titleText;
  const QColor color = ColorOf(c.style.titleTextColor);
  AddLayer("legend", c.rect, [t, color](QCPPainter& p) {
    view::PaintText(p, t.text, t.at, 23, 0.0, t.font, color, true);
  });
}

void CanvasView::Impl::DrawStats(PadCtx& c, std::vector<StatsLine> lines) {
  if (lines.empty()) return;
  const StyleData s = c.style;
  // The bottom of the previous box, or NaN for the pad's first, tells the layout where this one
  // starts; the line after passes the new bottom on to the next call.
  const view::StatsLayout l = view::LayOutStatsBox(lines, s, c.rect, c.px, c.statsBottom);
  c.statsBottom = l.box.bottom();
  const int n = static_cast<int>(lines.size());
  // The reference holds only until the next emplace_back on statsBoxes, so it must not be kept
  // beyond this call.
  StatsBoxTexts& record = statsBoxes.emplace_back(StatsBoxTexts{c.pad->path, c.rect, l.box, double(l.font.pixelSize()), {}});
  // Where each line's texts go, so the record holds what the paint draws.
  struct Placed {
    std::string text;
    QPointF at;
    int align;
    bool formula;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < n; ++i) {
    // Centre of the line: with a line height of 20 the lines sit 10, 30 and 50 pixels below the
    // box's top.
    const double y = l.box.top() + (i + 0.5) * l.lineHeight;
    const std::size_t first = placed.size();
    // A line without a value is a heading and is centred; the others have the key at the left edge
    // and the value at the right one.
    if (lines[i].value.empty()) {
      placed.push_back({lines[i].key, QPointF(l.box.center().x(), y), 22, false});
    } else {
      placed.push_back({lines[i].key, QPointF(l.box.left() + l.inset, y), 12, true});
      placed.push_back({lines[i].value, QPointF(l.box.right() - l.inset, y), 32, false});
    }
    std::vector<QRectF>& texts = record.lines.emplace_back();
    for (std::size_t k = first; k < placed.size(); ++k)
      texts.push_back(view::TextBox(placed[k].text, placed[k].at, placed[k].align, 0.0, l.font, placed[k].formula));
  }
  AddLayer("legend", c.rect, [placed, s, l](QCPPainter& p) {
    p.setPen(s.statBorderSize > 0 ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    p.setBrush(ColorOf(s.statColor));
    p.drawRect(l.box);
    const QColor col = ColorOf(s.statTextColor);
    for (const Placed& t : placed) view::PaintText(p, t.text, t.at, t.align, 0.0, l.font, col, t.formula);
  });
}

// ---------------------------------------------------------------- the widget

CanvasView::CanvasView(std::shared_ptr<Canvas> canvas, QWidget* parent)
    : QWidget(parent), d_(std::make_unique<Impl>()) {
  d_->self = this;
  d_->canvas = std::move(canvas);
  d_->plot = new QCustomPlot(this);
  d_->plot->setBackground(Qt::white);
  d_->plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Dragging repaints at each mouse move, and leaving out antialiasing meanwhile keeps it quick.
  d_->plot->setNoAntialiasingOnDrag(true);
  // Removes the axis rect that QCustomPlot creates by itself; Build adds its own.
  d_->plot->plotLayout()->clear();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(d_->plot);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(&d_->timer, &QTimer::timeout, this, &CanvasView::Poll);
  d_->timer.start(kPollMs);
}

CanvasView::~CanvasView() {
  // Stopped first, so that no Poll can start a build while the plot is being taken down.
  d_->timer.stop();
  d_->Clear();
  delete d_->plot;  // before the caches its painters refer to
  d_->plot = nullptr;
}

std::shared_ptr<Canvas> CanvasView::GetCanvas() const { return d_->canvas; }

void CanvasView::SetCanvas(std::shared_ptr<Canvas> canvas) {
  d_->canvas = std::move(canvas);
  // Needed because the new canvas may happen to have the version number of the old one. A hidden
  // view waits for showEvent.
  d_->pending = true;
  updateGeometry();
  if (isVisible()) Refresh();
}

QSize CanvasView::sizeHint() const {
  if (!d_->canvas) return QSize(600, 400);
  return QSize(d_->canvas->GetWw(), d_->canvas->GetWh());
}

QSize CanvasView::minimumSizeHint() const { return QSize(50, 40); }

QCustomPlot* CanvasView::Plot() const { return d_->plot; }

double CanvasView::LastBuildMs() const { return d_->lastMs; }

// Gives the state of the last paint, ordered by pad path and then axis letter. After Refresh the
// painted entries are missing until the queued replot has run; after RenderImage they are there.
std::vector<CanvasView::AxisTextBoxes> CanvasView::AxisTexts() const {
  std::vector<AxisTextBoxes> out;
  for (const auto& [key, boxes] : d_->axisTexts) out.push_back(boxes);
  return out;
}

std::vector<CanvasView::StatsBoxTexts> CanvasView::StatsBoxes() const { return d_->statsBoxes; }

void CanvasView::NotifyChanged() { d_->pending = true; }

// A hidden view keeps its pending state and builds nothing, so the timer costs little until it is
// shown.
void CanvasView::Poll() {
  if (!d_->canvas) return;
  const bool changed = d_->pending || d_->canvas->Version() != d_->builtVersion ||
                       d_->builtSize != d_->plot->size();
  if (changed && isVisible()) Refresh();
}

void CanvasView::Refresh() {
  QElapsedTimer t;
  t.start();
  // Cleared before the build, so a request made during it leads to another one.
  d_->pending = false;
  if (!d_->canvas) {
    d_->Clear();
    d_->plot->replot();
    return;
  }
  QSize size = d_->plot->size();
  // Before the first layout the plot may have no usable size, and the canvas' own size is used.
  if (size.width() < 2 || size.height() < 2) size = sizeHint();
  d_->Build(d_->canvas->Snapshot(), size);
  // The queued replot paints once control returns to the event loop, so the time taken below
  // covers the build but not the painting, unlike in RenderImage.
  d_->plot->replot(QCustomPlot::rpQueuedReplot);
  d_->lastMs = t.nsecsElapsed() * 1e-6;
}

void CanvasView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  d_->pending = true;
  // Left to the event loop, so the plot has its new size by then. When several resizes queue up,
  // the first Poll builds and clears pending, and the rest find nothing to do.
  if (isVisible()) QTimer::singleShot(0, this, &CanvasView::Poll);
}

void CanvasView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QTimer::singleShot(0, this, &CanvasView::Poll);
}

QImage CanvasView::RenderImage(int width, int height) {
  // One missing dimension discards both: 800 by 0 renders at the canvas' own size.
  if (width <= 0 || height <= 0) {
    const QSize s = sizeHint();
    width = s.width();
    height = s.height();
  }
  if (!d_->canvas) {
    QImage blank(width, height, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  QElapsedTimer t;
  t.start();
  d_->Build(d_->canvas->Snapshot(), QSize(width, height));
  // toPixmap paints at once, so the painters have run and the text records are filled when it
  // returns.
  const QImage image = d_->plot->toPixmap(width, height).toImage();
  d_->lastMs = t.nsecsElapsed() * 1e-6;
  // The widget itself is rebuilt for its own size at the next poll.
  d_->pending = true;
  return image;
}

QByteArray CanvasView::RenderPngBytes(int width, int height) {
  const QImage image = RenderImage(width, height);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding gives an empty array, which callers can test for.
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

bool CanvasView::RenderPng(const QString& path, int width, int height) {
  const QImage image = RenderImage(width, height);
  // The format is given outright, so the path's extension has no influence; the result is false
  // when the file cannot be written.
  return image.save(path, "PNG");
}

QByteArray CanvasView::RenderCanvasPng(const std::shared_ptr<Canvas>& canvas, int width,
                                       int height) {
  // A temporary widget that is never shown, which works because RenderImage does not ask for
  // visibility. As a QWidget it still needs a running QApplication and the GUI thread.
  CanvasView view(canvas);
  return view.RenderPngBytes(width, height);
}

}  // namespace kit

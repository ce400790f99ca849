/*
 * Splits a text into pieces with their own font and baseline shift, then sums them into an extent
 * around the anchor. Measuring, boxing and painting share these steps, so TextBox and PaintText
 * agree when given the same arguments.
 */
#include "kit/view/RichText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/Text.h"

namespace kit::view {

namespace {

struct Piece {
  QString text;
  QFont font;
  double dy;  // baseline shift, pixels, negative upwards
  double width;
};

constexpr double kScriptScale = 0.7;

std::vector<Piece> Layout(const std::string& text, const QFont& base, bool formula) {
  std::vector<TextRun> runs;
  if (formula) runs = ParseFormula(text);
  else runs.push_back({text, 0});
  std::vector<Piece> out;
  // pixelSize() is -1 for a font set in points; the point size then serves as the pixel size.
  const double basePx = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF();
  for (const TextRun& r : runs) {
    QFont f = base;
    const int depth = std::abs(r.level);
    const double px = std::max(1.0, basePx * std::pow(kScriptScale, depth));
    f.setPixelSize(static_cast<int>(std::lround(px)));
    // Each level moves the baseline by a part of the size of the level it comes from.
    double dy = 0.0, size = basePx;
    // With a 20 pixel base, level 2 shifts by -9 and then -6.3, so -15.3 in total, and level -1
    // shifts by +5.
    for (int i = 0; i < depth; ++i) {
      dy += (r.level > 0 ? -0.45 : 0.25) * size;
      size *= kScriptScale;
    }
    const QString s = QString::fromStdString(r.text);
    out.push_back({s, f, dy, QFontMetricsF(f).horizontalAdvance(s)});
  }
  return out;
}

// Where a text's box lies relative to its anchor, before rotation: x from x0 over width, y from
// baseline - up to baseline + down (y downwards).
struct Extent {
  double x0, width, baseline, up, down;
};

Extent ExtentOf(const std::vector<Piece>& pieces, const QFont& font, int align) {
  const QFontMetricsF fm(font);
  double w = 0.0, up = fm.ascent(), down = fm.descent();
  for (const Piece& pc : pieces) {
    w += pc.width;
    const QFontMetricsF m(pc.font);
    // A superscript's dy is negative, so subtracting it raises the top; a subscript's positive dy
    // lowers the bottom.
    up = std::max(up, m.ascent() - pc.dy);
    down = std::max(down, m.descent() + pc.dy);
  }
  // 23 splits into h 2 and v 3. Other h values fall back to left, other v values to the baseline
  // at the anchor.
  const int h = align / 10, v = align % 10;
  const double x0 = h == 2 ? -0.5 * w : (h == 3 ? -w : 0.0);
  // The toolkit puts a bottom-aligned text's baseline at the anchor, a top-aligned text's cap.
  const double base = v == 3 ? fm.ascent() * 0.85 : (v == 2 ? 0.5 * fm.ascent() * 0.85 : 0.0);
  return {x0, w, base, up, down};
}

QTransform Placement(QPointF at, double angle) {
  QTransform t;
  t.translate(at.x(), at.y());
  // Qt's positive angles turn clockwise on a y-down surface, hence the minus. Translating first
  // makes the anchor the pivot.
  if (angle != 0.0) t.rotate(-angle);
  return t;
}

}  // namespace

QFont ToolkitFont(int font, double pixelSize) {
  // Drops the last digit: 42 gives 4, 132 gives 13.
  const int family = font / 10;
  QFont f(family == 1 || family == 13 ? "DejaVu Serif" : "DejaVu Sans");
  f.setStyleHint(family == 1 || family == 13 ? QFont::Serif : QFont::SansSerif);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  if (family == 2 || family == 6 || family == 8) f.setBold(true);
  if (family == 5 || family == 7) f.setItalic(true);
  return f;
}

QSizeF MeasureText(const std::string& text, const QFont& font, bool formula) {
  // Alignment moves the box without resizing it, so any value would do here.
  const Extent e = ExtentOf(Layout(text, font, formula), font, 11);
  return {e.width, e.up + e.down};
}

QRectF TextBox(const std::string& text, QPointF at, int align, double angle, const QFont& font,
               bool formula) {
  const Extent e = ExtentOf(Layout(text, font, formula), font, align);
  const QRectF local(e.x0, e.baseline - e.up, e.width, e.up + e.down);
  // For a rotated text this is the upright rectangle enclosing the turned box.
  return Placement(at, angle).mapRect(local);
}

void PaintText(QPainter& p, const std::string& text, QPointF at, int align, double angle,
               const QFont& font, const QColor& color, bool formula) {
  const std::vector<Piece> pieces = Layout(text, font, formula);
  if (pieces.empty()) return;
  const Extent e = ExtentOf(pieces, font, align);
  p.save();
  // Passing true combines the placement with the painter's current transform instead of replacing
  // it.
  p.setTransform(Placement(at, angle), true);
  p.setPen(color);
  double x = e.x0;
  for (const Piece& pc : pieces) {
    p.setFont(pc.font);
    p.drawText(QPointF(x, e.baseline + pc.dy), pc.text);
    x += pc.width;
  }
  p.restore();
}

}  // namespace kit::view

#include "kit/view/StatsLayout.h"

#include <algorithm>
#include <cmath>


namespace kit::view {

namespace {

// Text size against the line height in a box of the style's size.
constexpr double kFill = 0.7;
// Line height against the text size in a box grown for legibility: no more room than reading needs.
constexpr double kPitch = 1.25;

// Width of the widest line at this text size: key, a gap of half the size, value.
double WidestAt(const std::vector<StatsLine>& lines, int font, double px) {
  const QFont f = ToolkitFont(font, px);
  double widest = 0.0;
  for (const StatsLine& l : lines)
    widest = std::max(widest, MeasureText(l.key, f, true).width() + MeasureText(l.value, f, false).width() +
                                  0.5 * f.pixelSize());
  return widest;
}

}  // namespace

StatsLayout LayOutStatsBox(const std::vector<StatsLine>& lines, const StyleData& s, const QRectF& pad,
                           double textUnitPx, double top) {
  StatsLayout out;
  const int n = std::max<int>(1, static_cast<int>(lines.size()));
  const double w0 = s.statW * pad.width();
  const double h0 = s.statH * pad.height() * std::max(1.0, n / 4.0);
  const double right = pad.left() + s.statX * pad.width();
  if (std::isnan(top)) top = pad.top() + (1.0 - s.statY) * pad.height();
  const double inset0 = 0.04 * w0;

  // The style's box, its text as large as the line height and the width allow.
  double size = kFill * h0 / n;
  if (s.statFontSize > 0) size = std::min(size, s.statFontSize * textUnitPx);
  const double probe = 100.0;
  const double widestProbe = WidestAt(lines, s.statFont, probe);
  if (widestProbe > 0) size = std::min(size, probe * (w0 - 2 * inset0) / widestProbe);
  if (size >= kLegibleTextPx) {
    out.box = QRectF(right - w0, top, w0, h0);
    out.font = ToolkitFont(s.statFont, size);
    out.lineHeight = h0 / n;
    out.inset = inset0;
    return out;
  }

  // Grown from the top-right corner for legible text, as far as the pad reaches.
  const double roomW = std::max(1.0, right - (pad.left() + 1.0));
  const double roomH = std::max(1.0, pad.bottom() - 1.0 - top);
  auto widthFor = [&](double px) {
    return WidestAt(lines, s.statFont, px) + 2 * std::max(inset0, 0.25 * px);
  };
  double px = kLegibleTextPx;
  if (widthFor(px) > roomW || n * kPitch * px > roomH) {
    // Whole pixel sizes, from the legible one down, until the text fits the room.
    px = std::floor(std::min(px, roomH / (n * kPitch)));
    while (px > 1.0 && widthFor(px) > roomW) px -= 1.0;
    px = std::max(1.0, px);
  }
  const double inset = std::max(inset0, 0.25 * px);
  const double w = std::min(roomW, std::max(w0, widthFor(px)));
  const double lineH = std::min(roomH / n, std::max(h0 / n, kPitch * px));
  out.box = QRectF(right - w, top, w, n * lineH);
  out.font = ToolkitFont(s.statFont, px);
  out.lineHeight = lineH;
  out.inset = inset;
  return out;
}

}  // namespace kit::view

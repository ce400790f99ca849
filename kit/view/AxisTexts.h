#pragma once
// Where a pad's tick labels and axis titles go. The labels stand beside the frame at the label
// offset, the title beyond the outer edge of the labels at the title offset, and all of them
// inside the pad's margin: when they do not fit at the style's sizes, a power of ten is factored
// out of long labels (and written after the title) if that makes them shorter, and the texts are
// drawn smaller until they fit, the larger of labels and title first. A y title that would squeeze
// the labels below a legible size stands level above the axis instead, where the top margin has
// room for it beside the pad's title. The margins never move. Labels of the two axes never touch at
// the corner they share.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <string>
#include <vector>

namespace kit::view {

struct AxisTextRequest {
  bool vertical = false;  // the y axis at the frame's left, else the x axis below the frame
  QRectF pad, frame;      // pixels
  std::vector<double> ticks, tickPixels;  // primary tick values and their pixels along the axis
  bool log = false;
  int exponent = 0;       // power of ten the labels are divided by when they fit as they are
  double labelPx = 10.0, labelGapPx = 1.0;  // label size and its distance from the frame
  double titlePx = 10.0, titleOffset = 1.0;
  std::string title;      // with markup; blank for none
  QRectF keepClear;       // what a y title above the axis must not touch (the pad's title), or null
};

struct AxisText {
  std::string text;
  QPointF anchor;  // PaintText's anchor, alignment and angle
  int align = 11;
  double angle = 0.0;
  bool formula = false;
  QRectF box;      // what it covers, as TextBox gives it
};

struct AxisTextLayout {
  QFont labelFont, titleFont;
  std::vector<AxisText> labels;
  AxisText title;  // empty text when the axis has neither title nor factored power of ten
  int exponent = 0;
  double scale = 1.0;  // size of the largest text against the style's
};

AxisTextLayout LayOutAxisTexts(const AxisTextRequest& request);

// Where the first labels of the two axes meet at the frame's lower-left corner and would read as
// one text (the "0" of each), the y axis' label is left out: the x axis' one names the corner.
// When that would leave the y axis a single label, the x axis gives up its label instead, as long
// as it keeps two.
void SeparateCornerLabels(AxisTextLayout& x, AxisTextLayout& y);

// The label of a linear-axis tick divided by 10^exponent, as "%g" with six digits.
std::string LinearTickLabel(double tick, int exponent);
// The labels of log-axis ticks: 1, 10, then powers of ten in markup ("10^{3}") when every tick
// is a power of ten, else all as plain numbers (50, 100, 150 on an axis of less than a decade).
std::vector<std::string> LogTickLabels(const std::vector<double>& ticks);

}  // namespace kit::view

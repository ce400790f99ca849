#pragma once
// Where a statistics or fit box goes and how large its text is. The style gives the box's
// top-right corner and its size as fractions of the pad (the height grows by a quarter of it per
// line beyond four); the text fills the line height, shrunk until the widest line fits. When that
// leaves the text smaller than can be read, the box grows from its top-right corner, to the left
// and down, just enough for the smallest legible text, and never beyond the pad: a pad too small
// for that gets the largest text the pad has room for.

#include <QFont>
#include <QRectF>
#include <string>
#include <vector>

#include "kit/StatsBox.h"
#include "kit/Style.h"
#include "kit/view/RichText.h"

namespace kit::view {

struct StatsLayout {
  QRectF box;
  QFont font;
  double lineHeight = 0.0;  // pixels between the centres of two lines
  double inset = 0.0;       // between the box's sides and its text
};

// top: the box's top edge in pixels, or a NaN for the style's place (a second box of the same
// pad goes under the first).
StatsLayout LayOutStatsBox(const std::vector<StatsLine>& lines, const StyleData& style, const QRectF& pad,
                           double textUnitPx, double top);

}  // namespace kit::view

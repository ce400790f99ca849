/*
 * Builds the colour table of the potential maps on the first request and installs it in the global
 * style, which is shared with other users of that style.
 */
#include "solver/DriftPal.h"

#include "kit/Palette.h"
#include "kit/Style.h"
#include "solver/Potentials.h"

const kit::Palette& DriftPalette() {
  static const kit::Palette palette = kit::Palette::Gradient({0.00, 0.25, 0.50, 0.75, 1.00},  // stops
                                                             {0.00, 0.00, 0.00, 1.00, 1.00},  // red
                                                             {0.00, 1.00, 1.00, 1.00, 0.00},  // green
                                                             {1.00, 1.00, 0.00, 0.00, 0.00},  // blue
                                                             999);
  return palette;
}

void Potentials::DriftPal() {
  kit::Style& style = kit::Style::Global();
  // One contour level per palette colour: keep the two counts of 999 equal.
  style.SetNumberContours(999);
  style.SetPalette(DriftPalette());
}

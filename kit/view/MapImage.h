#pragma once
// The picture of a colour map ("COL", "COLZ") for one frame: one pixel per screen pixel of the
// frame, each taking the colour of the bin under it, so variable bins and maps of millions of
// cells cost the same. Cells holding exactly 0 are left transparent when the map has no negative
// range, as the toolkit leaves them unpainted.

#include <QImage>
#include <cstdint>

#include "kit/Hist.h"
#include "kit/Palette.h"

namespace kit::view {

struct MapRequest {
  double xlo = 0, xhi = 1, ylo = 0, yhi = 1;  // the frame's visible range
  bool logx = false, logy = false, logz = false;
  double zlo = 0, zhi = 1;
  int ncontours = 20;
  int width = 1, height = 1;  // pixels of the frame
  bool operator==(const MapRequest&) const = default;
};

// Reads the map under its lock. A flat or empty z range gives a transparent image.
QImage BuildMapImage(const Hist2F& h, const Palette& palette, const MapRequest& r);

}  // namespace kit::view

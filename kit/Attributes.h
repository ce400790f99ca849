#pragma once
// Line, marker, fill and text attributes as the toolkit's colour and style indices (see Colors.h).

namespace kit {

struct LineAttributes {
  int color = 1;  // colour index
  int style = 1;  // 1 solid, 2 dashed, 3 dotted, 4 dash-dotted
  int width = 1;  // pixels
  bool operator==(const LineAttributes&) const = default;
};

struct MarkerAttributes {
  int color = 1;
  int style = 1;  // marker style index 1-34
  double size = 1.0;
  bool operator==(const MarkerAttributes&) const = default;
};

struct FillAttributes {
  int color = 0;     // colour index; a histogram with fill colour 0 is not filled
  int style = 1001;  // 0 hollow, 1001 solid
  bool operator==(const FillAttributes&) const = default;
};

}  // namespace kit

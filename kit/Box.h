#pragma once
// A rectangle between two corners in frame coordinates, filled (solid, colour 1 unless set) and
// outlined. Drawn clipped to its pad, not to the frame: the strip boxes stand above the frame.

#include "kit/Attributes.h"
#include "kit/Object.h"

namespace kit {

struct BoxData {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  LineAttributes line;
  FillAttributes fill{1, 1001};
};

class Box : public DataObject<BoxData> {
 public:
  Box() = default;
  Box(double x1, double y1, double x2, double y2);

  const char* ClassName() const override { return "Box"; }

  void SetCoordinates(double x1, double y1, double x2, double y2);
  void SetX1(double v);
  void SetX2(double v);
  void SetY1(double v);
  void SetY2(double v);
  void SetFillColor(int c);
  void SetFillStyle(int s);
  void SetLineColor(int c);
  void SetLineStyle(int s);
  void SetLineWidth(int w);
};

}  // namespace kit

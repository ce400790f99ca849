#pragma once
// A straight line in the coordinates of the frame it is drawn over (or of the pad, with NDC on).

#include "kit/Attributes.h"
#include "kit/Object.h"

namespace kit {

struct LineData {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  LineAttributes line;
  bool ndc = false;
};

class Line : public DataObject<LineData> {
 public:
  Line() = default;
  Line(double x1, double y1, double x2, double y2);

  const char* ClassName() const override { return "Line"; }

  void SetCoordinates(double x1, double y1, double x2, double y2);
  void SetLineColor(int c);
  void SetLineStyle(int s);
  void SetLineWidth(int w);
  void SetNDC(bool on = true);
};

}  // namespace kit

#pragma once
// A straight line in the coordinates of the frame it is drawn over (or of the pad, with NDC on).

#include "kit/Attributes.h"
#include "kit/Object.h"

namespace kit {

class Line : public Object {
 public:
  struct Data {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    LineAttributes line;
    bool ndc = false;
  };

  Line() = default;
  Line(double x1, double y1, double x2, double y2);
  Line(const Line& o);
  Line& operator=(const Line& o);

  const char* ClassName() const override { return "Line"; }

  Data Get() const;
  void SetCoordinates(double x1, double y1, double x2, double y2);
  void SetLineColor(int c);
  void SetLineStyle(int s);
  void SetLineWidth(int w);
  void SetNDC(bool on = true);

 private:
  Data d_;
};

}  // namespace kit

#pragma once
// An ellipse or elliptic arc in frame coordinates: centre, two radii, the angles of the arc and
// the tilt of its first axis, in degrees. Defaults: centre (0, 0), radii 1 and 1, 0 to 360, tilt 0,
// white solid fill.

#include <memory>
#include <string>
#include <vector>

#include "kit/Attributes.h"
#include "kit/Object.h"

namespace kit {

class Pad;

struct EllipseData {
  double x = 0, y = 0, r1 = 1, r2 = 1;
  double phimin = 0, phimax = 360, theta = 0;
  LineAttributes line;
  FillAttributes fill{0, 1001};
};

class Ellipse : public DataObject<EllipseData> {
 public:
  Ellipse() = default;
  Ellipse(double x, double y, double r1, double r2 = -1, double phimin = 0, double phimax = 360,
          double theta = 0);  // r2 < 0: a circle of radius r1

  const char* ClassName() const override { return "Ellipse"; }

  void Set(double x, double y, double r1, double r2, double phimin, double phimax, double theta);
  void SetX1(double x);
  void SetY1(double y);
  void SetR1(double r);
  void SetR2(double r);
  void SetFillColor(int c);
  void SetFillStyle(int s);
  void SetLineColor(int c);
  void SetLineStyle(int s);
  void SetLineWidth(int w);

  // A new ellipse with this one's attributes and the given shape, drawn into pad (the toolkit's
  // DrawEllipse). Returns it.
  std::shared_ptr<Ellipse> DrawEllipse(Pad& pad, double x, double y, double r1, double r2,
                                       double phimin, double phimax, double theta,
                                       const std::string& option = "") const;

  // Outline points, n + 1 along the arc (the centre is added for a partial arc, closing it).
  static void Outline(const Data& d, int n, std::vector<double>& x, std::vector<double>& y);
};

}  // namespace kit

/*
 * Holds an ellipse's shape and attributes, changed under the mutex, and turns a shape into outline
 * points. Outline is static and works on the data passed in, so it takes no lock.
 */
#include "kit/Ellipse.h"

#include <cmath>
#include <numbers>

#include "kit/Pad.h"

namespace kit {

Ellipse::Ellipse(double x, double y, double r1, double r2, double phimin, double phimax,
                 double theta) {
  // A negative r2 is resolved here, before Set(), which stores the radii as given.
  Set(x, y, r1, r2 < 0 ? r1 : r2, phimin, phimax, theta);
}

void Ellipse::Set(double x, double y, double r1, double r2, double phimin, double phimax,
                  double theta) {
  std::lock_guard lock(mutex_);
  d_.x = x;
  d_.y = y;
  d_.r1 = r1;
  d_.r2 = r2;
  d_.phimin = phimin;
  d_.phimax = phimax;
  d_.theta = theta;
  Touch();
}

#define KIT_SETTER(Name, member, Type) \
  void Ellipse::Name(Type v) {         \
    std::lock_guard lock(mutex_);      \
    member = v;                        \
    Touch();                           \
  }
// SetX1 and SetY1 move the centre, not a corner.
KIT_SETTER(SetX1, d_.x, double)
KIT_SETTER(SetY1, d_.y, double)
KIT_SETTER(SetR1, d_.r1, double)
KIT_SETTER(SetR2, d_.r2, double)
KIT_SETTER(SetFillColor, d_.fill.color, int)
KIT_SETTER(SetFillStyle, d_.fill.style, int)
KIT_SETTER(SetLineColor, d_.line.color, int)
KIT_SETTER(SetLineStyle, d_.line.style, int)
KIT_SETTER(SetLineWidth, d_.line.width, int)
#undef KIT_SETTER

std::shared_ptr<Ellipse> Ellipse::DrawEllipse(Pad& pad, double x, double y, double r1, double r2,
                                              double phimin, double phimax, double theta,
                                              const std::string& option) const {
  // The copy brings the attributes along and Set() then replaces the whole shape; this object
  // stays unchanged.
  auto e = std::make_shared<Ellipse>(*this);
  e->Set(x, y, r1, r2, phimin, phimax, theta);
  pad.Draw(e, option);
  return e;
}

// Points are computed on the untilted axes, then rotated by theta and shifted to the centre. With
// r1 = 2, theta = 90 and phi = 0 the point is (x, y + 2). At least 4 steps are used.
void Ellipse::Outline(const Data& d, int n, std::vector<double>& x, std::vector<double>& y) {
  constexpr double kDeg = std::numbers::pi / 180.0;
  n = n < 4 ? 4 : n;
  x.clear();
  y.clear();
  const double ct = std::cos(d.theta * kDeg), st = std::sin(d.theta * kDeg);
  const double span = d.phimax - d.phimin;
  for (int i = 0; i <= n; ++i) {
    const double phi = (d.phimin + span * i / n) * kDeg;
    const double u = d.r1 * std::cos(phi), v = d.r2 * std::sin(phi);
    x.push_back(d.x + u * ct - v * st);
    y.push_back(d.y + u * st + v * ct);
  }
  // A partial arc gets two more points, the centre and the first point again: n = 4 from 0 to 90
  // degrees gives 5 + 2 = 7.
  if (std::fabs(span) < 360.0) {
    x.push_back(d.x);
    y.push_back(d.y);
    x.push_back(x.front());
    y.push_back(y.front());
  }
}

}  // namespace kit

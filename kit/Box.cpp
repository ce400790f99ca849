/*
 * The setters change corners and attributes under the object's mutex and call Touch() before
 * releasing it, so the new values and the change mark appear together.
 */
#include "kit/Box.h"

namespace kit {

// No lock or Touch() is needed: no other thread can know the object while it is being constructed.
Box::Box(double x1, double y1, double x2, double y2) {
  d_.x1 = x1;
  d_.y1 = y1;
  d_.x2 = x2;
  d_.y2 = y2;
}

void Box::SetCoordinates(double x1, double y1, double x2, double y2) {
  std::lock_guard lock(mutex_);
  d_.x1 = x1;
  d_.y1 = y1;
  d_.x2 = x2;
  d_.y2 = y2;
  Touch();
}

#define KIT_SETTER(Name, member, Type) \
  void Box::Name(Type v) {             \
    std::lock_guard lock(mutex_);      \
    member = v;                        \
    Touch();                           \
  }
KIT_SETTER(SetX1, d_.x1, double)
KIT_SETTER(SetX2, d_.x2, double)
KIT_SETTER(SetY1, d_.y1, double)
KIT_SETTER(SetY2, d_.y2, double)
KIT_SETTER(SetFillColor, d_.fill.color, int)
KIT_SETTER(SetFillStyle, d_.fill.style, int)
KIT_SETTER(SetLineColor, d_.line.color, int)
KIT_SETTER(SetLineStyle, d_.line.style, int)
KIT_SETTER(SetLineWidth, d_.line.width, int)
#undef KIT_SETTER

}  // namespace kit

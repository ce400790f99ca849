/*
 * Changes a line's data under the object's mutex and bumps the version before unlocking, so Get()
 * returns whole updates and a view notices each one.
 */
#include "kit/Line.h"

namespace kit {

// No lock or Touch() here: no other thread can reach the object yet.
Line::Line(double x1, double y1, double x2, double y2) {
  d_.x1 = x1;
  d_.y1 = y1;
  d_.x2 = x2;
  d_.y2 = y2;
}

void Line::SetCoordinates(double x1, double y1, double x2, double y2) {
  std::lock_guard lock(mutex_);
  d_.x1 = x1;
  d_.y1 = y1;
  d_.x2 = x2;
  d_.y2 = y2;
  Touch();
}

void Line::SetLineColor(int c) {
  std::lock_guard lock(mutex_);
  d_.line.color = c;
  Touch();
}

void Line::SetLineStyle(int s) {
  std::lock_guard lock(mutex_);
  d_.line.style = s;
  Touch();
}

void Line::SetLineWidth(int w) {
  std::lock_guard lock(mutex_);
  d_.line.width = w;
  Touch();
}

void Line::SetNDC(bool on) {
  std::lock_guard lock(mutex_);
  d_.ndc = on;
  Touch();
}

}  // namespace kit

#pragma once
// The frame of a pad: which of its objects sets the axes and what ranges they show, worked out
// from a pad snapshot the way the toolkit paints it. The view draws with it; the object file
// stores its ranges with the pad's data.

#include <string>

#include "kit/Axis.h"
#include "kit/Pad.h"

namespace kit {

struct Frame {
  bool valid = false;  // something in the pad draws a frame
  int owner = -1;      // index into the pad's items of the object that sets it
  double xlo = 0.0, xhi = 1.0, ylo = 0.0, yhi = 1.0;
  bool hasZ = false;   // a colour map with a colour axis
  double zlo = 0.0, zhi = 1.0;
  bool logx = false, logy = false, logz = false;
  std::string title;   // of the owner, with its markup
  AxisStyle xaxis, yaxis, zaxis;
};

// Reads every object it needs under that object's own lock; call it without the canvas lock.
Frame ComputeFrame(const PadSnapshot& pad);

// Frame-range helpers, also used by the view: a non-finite or empty range becomes a unit range
// around its value, and a log range gets a positive lower end.
void SaneRange(double& lo, double& hi);
void SaneLogRange(double& lo, double& hi, double smallestPositive);

}  // namespace kit

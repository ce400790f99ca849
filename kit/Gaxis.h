#pragma once
// A free-standing axis from (x1, y1) to (x2, y2) in frame coordinates, labelled linearly from wmin
// to wmax: the extra voltage axis at the right of the currents plot.

#include <string>

#include "kit/Object.h"

namespace kit {

struct GaxisData {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 1;
  double wmin = 0, wmax = 1;
  int ndivisions = 510;
  std::string option;  // "+": ticks on the inner side, labels outside
  std::string title;
  double labelOffset = 0.005, titleOffset = 1.0;
  double labelSize = 0.035, titleSize = 0.035;
  int color = 1;
};

class Gaxis : public DataObject<GaxisData> {
 public:
  Gaxis() = default;
  Gaxis(double x1, double y1, double x2, double y2, double wmin, double wmax, int ndiv = 510,
        const std::string& option = "");

  const char* ClassName() const override { return "Gaxis"; }

  void SetTitle(const std::string& t);
  void SetLabelOffset(double o);
  void SetTitleOffset(double o);
  void SetLabelSize(double s);
  void SetTitleSize(double s);
  void SetLineColor(int c);
};

}  // namespace kit

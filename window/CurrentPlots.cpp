#include "window/CurrentPlots.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include "kit/Canvas.h"
#include "kit/Graph.h"
#include "settings/Display.h"
#include "signal/CurrentPhaseResult.h"

namespace {

constexpr double kElementaryCharge = 1.602177e-19;  // C
constexpr double kPi = 3.141592653589793;

std::shared_ptr<kit::Graph> Curve(const CurrentPhaseResult& r, const std::vector<double>& y, int color, int width) {
  const int n = std::min({r.IMax, static_cast<int>(r.time.size()), static_cast<int>(y.size())});
  auto g = std::make_shared<kit::Graph>(n, r.time.data(), y.data());
  g->SetLineColor(color);
  g->SetLineWidth(width);
  return g;
}

std::string Format(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

void DrawCurrentsPlot(kit::Canvas& canvas, const CurrentPhaseResult& r, bool gainOn) {
  // The plot's range: every component over the event's samples, from 0 at least, in single precision.
  float lo = 0, hi = 0;
  const std::vector<double>* parts[] = {&r.Itot, &r.Ih, &r.Ie, &r.Ihg, &r.Ieg};
  for (const std::vector<double>* a : parts) {
    const int n = std::min(r.IMax, static_cast<int>(a->size()));
    for (int i = 0; i < n; ++i) {
      lo = std::min(lo, static_cast<float>((*a)[static_cast<std::size_t>(i)]));
      hi = std::max(hi, static_cast<float>((*a)[static_cast<std::size_t>(i)]));
    }
  }
  const double tEnd = r.IMax * r.dt;

  std::shared_ptr<kit::Graph> total = Curve(r, r.Itot, 3, 5);
  total->SetTitle(" ");
  total->SetXTitle("Time [s]");
  total->SetYTitle("Current [A]");
  for (char axis : {'X', 'Y'}) {
    total->SetTitleSize(0.05, axis);
    total->SetLabelSize(0.045, axis);
  }
  total->SetAxisRange(0, 1.1 * tEnd, 'X');
  total->SetAxisRange(1.1 * lo, 1.1 * hi, 'Y');
  canvas.cd(0)->Draw(total, "AL");
  canvas.cd(0)->Draw(Curve(r, r.Ih, 4, 2), "L");
  canvas.cd(0)->Draw(Curve(r, r.Ie, 2, 2), "L");
  if (gainOn) {
    canvas.cd(0)->Draw(Curve(r, r.Ieg, 6, 2), "L");
    canvas.cd(0)->Draw(Curve(r, r.Ihg, 7, 2), "L");
  }
}

void ShowEventResults(vq::Display& display, const CurrentPhaseResult& r) {
  const double charges[9] = {r.Qe, r.Qh, r.Qeh, r.Qeg, r.Qhg, r.Qegh, r.Qee, r.Qhh, r.Qtot};
  std::string labels[9];
  for (int i = 0; i < 9; ++i) labels[i] = Format("%.0lf", charges[i] / kElementaryCharge);
  display.ShowCharges(labels);
  display.ShowAngles(Format("%.2lf", r.lorentzElectrons * 180 / kPi), Format("%.2lf", r.lorentzHoles * 180 / kPi));
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << "Done: Current = 0 at Time = " << r.timeSpan * 1e9 << " ns ";
  display.ShowStatus(os.str(), statuscolor::kGreen);
}

#include "window/CurrentPlots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Canvas.h"
#include "kit/Gaxis.h"
#include "kit/Graph.h"
#include "settings/Display.h"
#include "signal/CurrentPhaseResult.h"
#include "signal/Electronics.h"

namespace {

constexpr double kElementaryCharge = 1.602177e-19;  // C
constexpr double kPi = 3.141592653589793;
// Right margins of the currents plot: the window's own, and with the oscilloscope's voltage axis,
// whose labels stand 7 % of the width right of the plot and whose title stands right of them.
constexpr double kRightMargin = 0.15;
constexpr double kRightMarginWithVoltageAxis = 0.22;

// The first n points of (x, y), never more than both hold.
std::shared_ptr<kit::Graph> Points(int n, const std::vector<double>& x, const std::vector<double>& y, int color,
                                   int width) {
  n = std::max(0, std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size())}));
  auto g = std::make_shared<kit::Graph>(n, x.data(), y.data());
  g->SetLineColor(color);
  g->SetLineWidth(width);
  return g;
}

// A current against the event's time axis.
std::shared_ptr<kit::Graph> Curve(const CurrentPhaseResult& r, const std::vector<double>& y, int color, int width) {
  return Points(r.IMax, r.time, y, color, width);
}

std::string Format(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

std::optional<VoltageAxis> VoltageAxisOf(float lo, float hi, double scopeMax_V, double peakCurrent_A) {
  if (lo == 0 && hi == 0) return std::nullopt;
  const double ylo = lo, yhi = hi;
  VoltageAxis a;
  if (ylo >= 0) {
    a.from = 0.11 * yhi;
    a.to = 1.1 * yhi;
  } else if (yhi <= 0) {
    a.from = 0.99 * ylo;
    a.to = 0;
  } else {
    a.from = 0.99 * ylo;
    a.to = 1.1 * yhi;
  }
  // The labels follow the scaling of the curve: the peak current is the largest scope voltage. A
  // component larger than the total current must not stretch them.
  const double peak = peakCurrent_A > 0 ? peakCurrent_A : std::max(std::fabs(ylo), std::fabs(yhi));
  a.labelFrom_mV = 1000 * scopeMax_V * a.from / peak;
  a.labelTo_mV = 1000 * scopeMax_V * a.to / peak;
  return a;
}

void DrawCurrentsPlot(kit::Canvas& canvas, const CurrentPhaseResult& r, const ElectronicsResult* el, bool gainOn) {
  // The plot's range: every component over the event's samples, from 0 at least, in single precision.
  float lo = 0, hi = 0;
  std::vector<const std::vector<double>*> parts = {&r.Itot, &r.Ih, &r.Ie, &r.Ihg, &r.Ieg};
  if (el) parts.push_back(&el->scopeCurve_A);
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
  // The voltage axis needs room for its labels and title right of the plot.
  const std::optional<VoltageAxis> volts = el ? VoltageAxisOf(lo, hi, el->scopeMax_V, r.peak) : std::nullopt;
  canvas.SetRightMargin(volts ? kRightMarginWithVoltageAxis : kRightMargin);
  if (!el) return;
  std::shared_ptr<kit::Graph> scope = Curve(r, el->scopeCurve_A, 1, 1);
  scope->SetLineStyle(1);
  canvas.cd(0)->Draw(scope, "L");
  if (volts) {
    const double x = 1.1 * tEnd;
    auto axis =
        std::make_shared<kit::Gaxis>(x, volts->from, x, volts->to, volts->labelFrom_mV, volts->labelTo_mV, 510, "+");
    axis->SetTitle("Voltage [mV]");
    axis->SetLabelOffset(0.07);
    axis->SetTitleOffset(1.35);
    canvas.cd(0)->Draw(axis, "");
  }
}

void DrawElectronicsPads(kit::Canvas& canvas, const CurrentPhaseResult& r, const ElectronicsResult& e) {
  const int n = e.windowSamples;
  canvas.Clear();
  canvas.Divide(1, 2, 0.002, 0.002);

  // The two amplifiers' outputs.
  auto csa = Points(n, e.time_s, e.csaOutput_mV, 4, 3);
  csa->SetTitle("CSA (blue) and BB Amplifier (red)");
  csa->SetXTitle("Time [s]");
  csa->SetYTitle("Amplitude [mV]");
  for (char axis : {'X', 'Y'}) {
    csa->SetTitleSize(0.05, axis);
    csa->SetLabelSize(0.045, axis);
  }
  csa->SetAxisRange(1.1 * std::min(e.csa.min, e.ti.min), 1.1 * std::max(e.csa.max, e.ti.max), 'Y');
  std::shared_ptr<kit::Pad> outputs = canvas.cd(1);
  outputs->Draw(csa, "AL");
  outputs->Draw(Points(n, e.time_s, e.tiOutput_mV, 2, 2), "L");

  std::shared_ptr<kit::Pad> lower = canvas.cd(2);
  lower->Divide(2, 1, 0.01, 0.01);
  for (int p = 1; p <= 2; ++p) {
    std::shared_ptr<kit::Pad> pad = lower->GetPad(p);
    pad->SetLeftMargin(0.15);
    pad->SetRightMargin(0.15);
  }

  // The rising edges: slope against the fraction of the peak, up to each peak.
  auto csaEdge = Points(e.csa.peakIndex, e.csaFraction, e.csaSlope_mVperns, 4, 2);
  csaEdge->SetTitle("Rising edge derivative");
  csaEdge->SetNdivisions(4, 'X', true);
  csaEdge->SetXTitle("Amplitude fraction");
  csaEdge->SetYTitle("dV/dt [mV/ns]");
  csaEdge->SetTitleOffset(1.5, 'Y');
  const double sLo = std::fabs(e.ti.slopeMin) > std::fabs(e.csa.slopeMin) ? e.ti.slopeMin : e.csa.slopeMin;
  const double sHi = std::fabs(e.ti.slopeMax) > std::fabs(e.csa.slopeMax) ? e.ti.slopeMax : e.csa.slopeMax;
  csaEdge->SetAxisRange(1.2 * sLo, 1.2 * sHi, 'Y');
  std::shared_ptr<kit::Pad> edges = lower->cd(1);
  edges->Draw(csaEdge, "AL");
  edges->Draw(Points(e.ti.peakIndex, e.tiFraction, e.tiSlope_mVperns, 2, 2), "L");

  // The collected charge, as far as the current and the window both reach.
  auto charge = Points(std::min(r.IMax, n), e.time_s, e.charge_fC, 3, 2);
  charge->SetTitle("Charge ");
  charge->SetNdivisions(4, 'X', true);
  charge->SetXTitle("Time [s]");
  charge->SetYTitle("Charge [fC]");
  charge->SetTitleOffset(1.5, 'Y');
  lower->cd(2)->Draw(charge, "AL");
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

#pragma once
// The plots and texts of one event of a current run: the induced currents on a canvas (total,
// electrons, holes and, for a sensor with gain, the gain components; with the electronics on the
// oscilloscope's curve scaled to the current and a voltage axis for it), the electronics pads (the
// CSA and TI outputs, their rising-edge slopes, the collected charge), and the charge and
// Lorentz-angle labels with the final status text.

#include <optional>

namespace kit {
class Canvas;
}
namespace vq {
class Display;
}
struct CurrentPhaseResult;
struct ElectronicsResult;

// The voltage axis at the right of the currents plot: it runs from `from` to `to` in the plot's
// current units [A] and is labelled `labelFrom` to `labelTo` [mV]. The scope curve is scaled so
// that the peak current stands for the largest scope voltage, so a current y stands for
// 1000 V_S y / peak mV. `lo` and `hi` are the plot's current range (lo <= 0 <= hi). None when the
// plot has no current at all.
struct VoltageAxis {
  double from = 0, to = 0;
  double labelFrom_mV = 0, labelTo_mV = 0;
};
std::optional<VoltageAxis> VoltageAxisOf(float lo, float hi, double scopeMax_V, double peakCurrent_A);

// The currents of the event on the canvas's main pad, replacing what it showed; `electronics` is
// null with the electronics off.
void DrawCurrentsPlot(kit::Canvas& canvas, const CurrentPhaseResult& result, const ElectronicsResult* electronics,
                      bool gainOn);
// The electronics of the event on "OscilloscopeCanvas": the CSA and TI outputs above, the rising
// edges' slopes against the fraction of their peaks and the collected charge below.
void DrawElectronicsPads(kit::Canvas& canvas, const CurrentPhaseResult& result, const ElectronicsResult& electronics);
// The nine charges (in elementary charges), the two Lorentz angles (degrees) and the status
// "Done: Current = 0 at Time = ..." on green.
void ShowEventResults(vq::Display& display, const CurrentPhaseResult& result);

#pragma once
// The plots and texts of one event of a current run: the induced currents on a canvas (total,
// electrons, holes and, for a sensor with gain, the gain components), and the charge and
// Lorentz-angle labels with the final status text.

namespace kit {
class Canvas;
}
namespace vq {
class Display;
}
struct CurrentPhaseResult;

// The currents of the event on the canvas's main pad, replacing what it showed.
void DrawCurrentsPlot(kit::Canvas& canvas, const CurrentPhaseResult& result, bool gainOn);
// The nine charges (in elementary charges), the two Lorentz angles (degrees) and the status
// "Done: Current = 0 at Time = ..." on green.
void ShowEventResults(vq::Display& display, const CurrentPhaseResult& result);

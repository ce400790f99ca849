#pragma once
// The window-free parts of a potential calculation, for the window's drivers to forward to: the
// checks a set-up makes before it changes anything, the solve of one potential run, and the field
// grids.

#include <string>

#include "solver/Field.h"
#include "solver/Potentials.h"

class Settings;

// The limits of the grid-step entries (um).
inline constexpr double kSmallestStepEntry = 0.01;
inline constexpr double kLargestStepEntry = 2;
// The y-step entry a potential run (and a load) takes for a sensor with a gain implant.
inline constexpr double kGainImplantStepYEntry = 0.011;
// What a set-up writes back into a step entry for the next run: the grid's bin size truncated to
// two decimals, within the entry's limits.
double NextStepEntry(double binSize);

// The thickness (um) and strip count as the grid takes them, truncated toward zero; converted only
// when they fit, else `refusal` says which does not.
struct SensorCounts {
  int thickness = 0;
  int strips = 0;
  std::string refusal;
};
SensorCounts CheckedSensorCounts(double thickness, double strips);

// Why a grid of this sensor cannot be set up with the steps GetStepx() and GetStepy() and this bias
// entry, or "" when it can: fewer than three nodes from thickness, pitch or width, a width greater
// than the pitch, a bias of 0 or one beyond single precision, or a memory need above the limit. A grid beyond the memory is named
// with its size, its need and the limit, and with the smallest step entry that fits (first the y
// step, then the x step, each with the steps the set-up writes back for the solve that follows; with
// a gain implant the run sets the y step itself, so only the x step is named).
std::string SetupRefusal(const Settings& s, int thickness, int strips, double pitch, double width, double bias);
// The status text of a refusal, naming its cause.
std::string SetupRefusalText(const std::string& cause);

// The solve of one potential run (the set-up has run before): the grid sized again with the current
// steps, "VBias = " ... printed, the reduced bias GetVBias() and GetVDepl() stored in the grid, the
// electrodes written, and Multigrid. A grid that cannot be built (refused, or its memory not to be
// had) is refused with a red status text and leaves `grid` unchanged (kFailed); a failed solve
// shows its own red text (kFailed). The caller shows the texts that follow ("Calculating E Field
// ...", "Done with potential" or "Calculation has been stopped.").
SolveStatus SolvePotentials(Settings& s, Potentials& grid, int thickness, int strips, double pitch, double width);

// The field grids of a solved grid, or the reason they cannot be used: memory that is not to be had,
// or a field that is not finite or beyond single precision (named with its node).
struct CheckedFieldGrids {
  FieldGrids grids;
  std::string failure;  // empty when the grids are usable
};
CheckedFieldGrids CalculateCheckedFieldGrids(const Potentials& grid);

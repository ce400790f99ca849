#pragma once
// The window-free parts of a potential calculation, for the window's drivers to forward to: the
// checks a set-up makes before it changes anything, the solve of one potential run, and the field
// grids.

#include <string>

#include "solver/Field.h"
#include "solver/Potentials.h"

class Settings;

// Why a grid of this sensor cannot be set up with the steps GetStepx() and GetStepy() and this bias
// entry, or "" when it can: fewer than three nodes from thickness, pitch or width, a width greater
// than the pitch, a bias of 0, or a memory need above half of the physical memory.
std::string SetupRefusal(const Settings& s, int thickness, int strips, double pitch, double width, double bias);
// The status text of a refusal, naming its cause.
std::string SetupRefusalText(const std::string& cause);

// The solve of one potential run (the set-up has run before): the grid sized again with the current
// steps, "VBias = " ... printed, the reduced bias GetVBias() and GetVDepl() stored in the grid, the
// electrodes written, and Multigrid. A grid that cannot be built is refused with a red status text
// and leaves `grid` unchanged (kFailed); a failed solve shows its own red text (kFailed). The caller
// shows the texts that follow ("Calculating E Field ...", "Done with potential" or "Calculation has
// been stopped.").
SolveStatus SolvePotentials(Settings& s, Potentials& grid, int thickness, int strips, double pitch, double width);

#pragma once
// One event after its deposition: the carriers move in fixed time steps through the drift field
// (field-dependent mobility, Lorentz drift, diffusion, trapping, impact ionisation, the field of the
// charge cloud) and induce currents on the read-out electrode through the weighting field (Ramo's
// theorem). The currents are then corrected for a forced gain and resampled for display, or, for
// the calibration source, replaced by a rectangular current pulse; the front end, the signal file,
// the event summary and the plots follow.
//
// Units: positions in um, fields in V/m (weighting fields in 1/m), velocities in m/s, times in s,
// currents in A, charges in C.

#include <span>

#include "signal/CurrentPhaseResult.h"

class Carriers;
class FieldGrid;
class Potentials;
struct RunContext;

// The event `event` of the run: reads run.snapshot and run.event, leaves its results in
// run.currents and shows what it does through run.display and run.observer. `carriers` holds the
// deposit (2 x grid.Getmipcharge() slots in use) and receives the pairs made by impact ionisation;
// it is never written past its end (nor past the run's carrier capacity). The two field grids are
// the unrotated drift and weighting fields of the grid. Returns 0, or 1 for a failed event
// (breakdown, full carrier array, field grids that do not fit); a stop shows in the stop flag.
int CalculateCurrents(const Potentials& grid, const FieldGrid& drift, const FieldGrid& weighting,
                      std::span<Carriers> carriers, RunContext& run, int event);

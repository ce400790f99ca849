#pragma once
// Charge deposition: one function per kind of source places the event's electron-hole pairs in the
// carrier array (electron of pair i in slot i, its hole in slot N + i), stores the number N of
// pairs placed with Potentials::Setmipcharge, marks the deposit on the drift-potential map and
// fills the histogram of generated pairs.
//
// Pair counts are divided by the precision in integers. Every x is wrapped into [0, W) and every
// depth kept inside the sensor. A deposit that does not fit the array places nothing, stores 0,
// shows why on red and returns 1 (a failed event); otherwise the functions return 0.

#include <span>

class Carriers;
class Potentials;
class Settings;
struct RunContext;

// Minimum-ionising particles (uniform, non-uniform and Landau charge) and the top laser: a straight
// track from the back face to the strip face entering at x0 [um], inclined by the incidence angle,
// cut into 1 um slices.
int CreateCharges(Potentials& grid, std::span<Carriers> carriers, int x0, Settings& settings, RunContext& run);
// Alpha particles entering at the strip face or at the back face at x0; the run driver presets the
// grid's pair count (real pairs). They track one pair for 50 times the run's precision.
int CreateChargesAlphaTop(Potentials& grid, std::span<Carriers> carriers, int x0, Settings& settings, RunContext& run);
int CreateChargesAlphaBottom(Potentials& grid, std::span<Carriers> carriers, int x0, Settings& settings,
                             RunContext& run);
// An X-ray converting at depth yc [um] below x0; the driver presets the pair count.
int CreateChargesXRay(Potentials& grid, std::span<Carriers> carriers, int x0, int yc, Settings& settings,
                      RunContext& run);
// A laser from the left edge and a minimum-ionising particle along x, both at depth yd [um], cut into
// 5 um slices.
int CreateChargesLaserSide(Potentials& grid, std::span<Carriers> carriers, int yd, Settings& settings,
                           RunContext& run);
int CreateChargesMipSide(Potentials& grid, std::span<Carriers> carriers, int yd, Settings& settings, RunContext& run);

// x wrapped into [0, W): the sensor is periodic across the strips.
double WrapX(double x, double W);

#pragma once
// Charge deposition: one function per kind of source places the event's electron-hole pairs in the
// carrier array (electron of pair i in slot i, its hole in slot N + i), stores the number N of
// pairs placed with Potentials::Setmipcharge, marks the deposit on the drift-potential map and
// fills the histogram of generated pairs.
//
// A track's slices carry the remainders of their pair counts and of their tracked pairs (pairs
// divided by the precision in integers) to the next slice, so the track places its whole deposit
// within one tracked pair; pairs that fall within 0.3 um of a face are placed 0.3 um from it. Every x
// is wrapped into [0, W) and every depth kept inside the sensor.
//
// A deposit is counted, in 64-bit integers, before anything is placed: one that does not fit the
// array places nothing, stores 0, shows why on red and returns 1 (a failed event). So does an event
// of a source that needs the energy-loss data (the front MIPs, the top laser, the edge MIP) when
// the run has none. Otherwise the functions return 0.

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

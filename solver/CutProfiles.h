#pragma once
// What the potential pages show of a solved sensor, as plain numbers: the nodes the thinned maps
// keep, the profiles along a cut column and across the sensor, the strip boxes, and the cut
// positions of "On Strips" and "Between Strips". The window draws them; a current run can draw the
// strip boxes of its own grid.
//
// Maps and profiles are thinned to about 600 samples per axis, with every row within 5 um of either
// face kept; the component profiles take every row.

#include <vector>

class FieldGrid;
class Potentials;

// The column of a cut at x (um): x / binx truncated, held inside the grid.
int CutColumn(const Potentials& grid, double x);

// Columns 0, s, 2 s, ... below xmax with s = max(xmax / 600, 1).
std::vector<int> MapColumns(int xmax);
// Rows from 0 below ymax: the next row is the following one while a row lies within 5 um of either
// face of a sensor `thickness` um thick, else s = max(ymax / 600, 1) rows on.
std::vector<int> MapRows(int ymax, double biny, double thickness);
// Rows k s for k = 0 .. ymax / s - 1, s = max(ymax / 600, 1).
std::vector<int> ProfileRows(int ymax);

// A curve, with the smallest and largest value of y, each starting from 0.
struct Profile {
  std::vector<double> x, y;
  double lo = 0, hi = 0;
};

// Drift potential (V) along the cut at ProfileRows, against y (um).
Profile DriftPotentialProfile(const Potentials& grid, int column);
// |weighting field| x 1e-3 (10^3/m) along the cut at ProfileRows, against y (um).
Profile WeightingFieldProfile(const Potentials& grid, const FieldGrid& weighting, int column);

// Space charge x 1e-18 (10^12 cm^-3, positive n-type) along the cut at MapRows, against y (um).
struct DopingProfile : Profile {
  double absMax = 0;      // largest |value| (from 0)
  int lastDopedRow = -1;  // grid row of the last sample with non-zero doping; the last sample's row when none
};
DopingProfile EffectiveDopingProfile(const Potentials& grid, int column, double thickness);

// Every row of the cut against y (um): the signed drift-field component ('x' or 'y') / 1e5 (kV/cm).
Profile DriftComponentProfile(const Potentials& grid, const FieldGrid& drift, int column, char component);
// The same for |weighting-field component| x 1e-3 (10^3/m), 0 where it is 0.1 1/m or less.
Profile WeightingComponentProfile(const Potentials& grid, const FieldGrid& weighting, int column, char component);

// The x component of the weighting field x 1e-3 (10^3/m) at row int(0.8 ymax), columns 0 .. xmax - 2,
// against x (um).
Profile WeightingFieldAcross(const Potentials& grid, const FieldGrid& weighting);

// The strip boxes over the strip face of the drift map (um): the central strip, then, with more than
// one strip, its left and right neighbours. `thickness` um sets their height.
struct StripBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::vector<StripBox> StripBoxes(const Potentials& grid, double thickness, int nStrips);

// Cut positions (um): the column xmax / 2 + 1 taken as the central strip's centre, and the column
// half a pitch further on, wrapped into the grid.
double OnStripsPosition(const Potentials& grid);
double BetweenStripsPosition(const Potentials& grid);

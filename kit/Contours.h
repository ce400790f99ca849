#pragma once
// Contour lines of a map sampled at the bin centres (marching squares), for the CONT drawings.

#include <vector>

namespace kit {

struct ContourSegment {
  float x1, y1, x2, y2;
  int level;  // index into the levels
};

// Equally spaced levels zlo + k (zhi - zlo) / n, k = 0 .. n - 1, with n capped at 103 as the
// toolkit caps contour requests. Empty when zhi <= zlo.
std::vector<double> ContourLevels(double zlo, double zhi, int n);

// Segments of every level through a grid of nx * ny values (row-major, row iy after row iy - 1)
// at positions xs[ix], ys[iy]. Each cell emits only the levels between its corner values, so a
// large map with many levels costs little more than one pass. Levels must increase.
std::vector<ContourSegment> MarchingSquares(const float* values, int nx, int ny, const double* xs,
                                            const double* ys, const std::vector<double>& levels);

}  // namespace kit

/*
 * Chooses contour heights and traces them through a grid one cell at a time. ContourLevels gives
 * the increasing list that MarchingSquares needs for its binary search and early exits. Segments
 * come out cell by cell, not joined into lines, each tagged with its level index.
 */
#include "kit/Contours.h"

#include <algorithm>
#include <cmath>

namespace kit {

std::vector<double> ContourLevels(double zlo, double zhi, int n) {
  std::vector<double> levels;
  // The negated comparison also rejects NaN limits. For 0 to 10 with n = 5 the levels are 0, 2, 4,
  // 6, 8; the top itself is not a level.
  if (!(zhi > zlo) || !std::isfinite(zlo) || !std::isfinite(zhi)) return levels;
  n = std::clamp(n, 1, 103);
  for (int k = 0; k < n; ++k) levels.push_back(zlo + k * (zhi - zlo) / n);
  return levels;
}

std::vector<ContourSegment> MarchingSquares(const float* v, int nx, int ny, const double* xs,
                                            const double* ys, const std::vector<double>& levels) {
  std::vector<ContourSegment> out;
  if (nx < 2 || ny < 2 || levels.empty()) return out;
  const int nl = static_cast<int>(levels.size());
  for (int iy = 0; iy + 1 < ny; ++iy) {
    const float* r0 = v + static_cast<std::size_t>(iy) * nx;
    const float* r1 = r0 + nx;
    const double y0 = ys[iy], y1 = ys[iy + 1];
    for (int ix = 0; ix + 1 < nx; ++ix) {
      // Corners counter-clockwise from the lower left.
      const double a = r0[ix], b = r0[ix + 1], c = r1[ix + 1], d = r1[ix];
      if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) continue;
      const double lo = std::min(std::min(a, b), std::min(c, d));
      const double hi = std::max(std::max(a, b), std::max(c, d));
      if (hi < levels.front() || lo > levels.back()) continue;
      // Starts at the first level not below the lowest corner, so lower levels cost no loop steps.
      int k0 = static_cast<int>(std::lower_bound(levels.begin(), levels.end(), lo) - levels.begin());
      const double x0 = xs[ix], x1 = xs[ix + 1];
      for (int k = k0; k < nl && levels[k] <= hi; ++k) {
        const double z = levels[k];
        // One bit per corner strictly above z. Codes 0 and 15 mean no crossing, so a flat cell
        // lying exactly on a level draws nothing.
        const int code = (a > z) | ((b > z) << 1) | ((c > z) << 2) | ((d > z) << 3);
        if (code == 0 || code == 15) continue;
        // Crossing points on the four edges: bottom (a-b), right (b-c), top (d-c), left (a-d).
        auto lerp = [z](double p, double q, double u, double w) {
          // All four edges are computed even when only two are crossed; the p == q case avoids
          // dividing by zero on a flat edge.
          return q == p ? 0.5 * (u + w) : u + (z - p) / (q - p) * (w - u);
        };
        const float bx = float(lerp(a, b, x0, x1)), by = float(y0);
        const float rx = float(x1), ry = float(lerp(b, c, y0, y1));
        const float tx = float(lerp(d, c, x0, x1)), ty = float(y1);
        const float lx = float(x0), ly = float(lerp(a, d, y0, y1));
        auto seg = [&](float p, float q, float s, float t) { out.push_back({p, q, s, t, k}); };
        switch (code) {
          case 1: case 14: seg(lx, ly, bx, by); break;
          case 2: case 13: seg(bx, by, rx, ry); break;
          case 3: case 12: seg(lx, ly, rx, ry); break;
          case 4: case 11: seg(rx, ry, tx, ty); break;
          case 6: case 9: seg(bx, by, tx, ty); break;
          case 7: case 8: seg(lx, ly, tx, ty); break;
          case 5: case 10: {
            // Saddle: the mean of the corners decides which pairs connect.
            const bool centreHigh = 0.25 * (a + b + c + d) > z;
            // With a = c = 3, b = d = 0 and z = 1 the mean is 1.5, so a and c join through the
            // centre and the segments cut off d and b.
            if ((code == 5) == centreHigh) {
              seg(lx, ly, tx, ty);
              seg(bx, by, rx, ry);
            } else {
              seg(lx, ly, bx, by);
              seg(rx, ry, tx, ty);
            }
            break;
          }
          default: break;
        }
      }
    }
  }
  return out;
}

}  // namespace kit

/*
 * Turns colour indices into 8-bit RGB and marker style numbers into drawing recipes. ToRgb tries
 * the basic table, the rainbow, the greys and then the wheel; each branch yields fractions of full
 * intensity that FromFrac converts in one place. The functions depend on nothing but their
 * argument and constant tables, so they need no lock.
 */
#include "kit/Colors.h"

#include <algorithm>
#include <cmath>

namespace kit::colors {

namespace {

struct Frac {
  double r, g, b;
};

// Basic colours 0-50 as fractions of full intensity.
constexpr Frac kBasic[51] = {
    {1, 1, 1},          {0, 0, 0},          {1, 0, 0},          {0, 1, 0},
    {0, 0, 1},          {1, 1, 0},          {1, 0, 1},          {0, 1, 1},
    {0.35, 0.83, 0.33}, {0.35, 0.33, 0.85}, {0.999, 0.999, 0.999}, {0.754, 0.715, 0.676},
    {0.3, 0.3, 0.3},    {0.4, 0.4, 0.4},    {0.5, 0.5, 0.5},    {0.6, 0.6, 0.6},
    {0.7, 0.7, 0.7},    {0.8, 0.8, 0.8},    {0.9, 0.9, 0.9},    {0.95, 0.95, 0.95},
    {0.8, 0.78, 0.67},  {0.8, 0.78, 0.67},  {0.76, 0.75, 0.66}, {0.73, 0.71, 0.64},
    {0.7, 0.65, 0.59},  {0.72, 0.64, 0.61}, {0.68, 0.6, 0.55},  {0.61, 0.56, 0.51},
    {0.53, 0.4, 0.34},  {0.69, 0.81, 0.78}, {0.52, 0.76, 0.64}, {0.54, 0.66, 0.63},
    {0.51, 0.62, 0.55}, {0.68, 0.74, 0.78}, {0.48, 0.56, 0.6},  {0.46, 0.54, 0.57},
    {0.41, 0.51, 0.59}, {0.43, 0.48, 0.52}, {0.49, 0.6, 0.82},  {0.5, 0.5, 0.61},
    {0.67, 0.65, 0.75}, {0.83, 0.81, 0.53}, {0.87, 0.73, 0.53}, {0.74, 0.62, 0.51},
    {0.78, 0.6, 0.49},  {0.75, 0.51, 0.47}, {0.81, 0.37, 0.38}, {0.67, 0.56, 0.58},
    {0.65, 0.47, 0.48}, {0.58, 0.41, 0.44}, {0.83, 0.35, 0.33},
};

// The colour wheel: base index and its full colour.
struct Wheel {
  int base;
  Frac c;
};
// Bases are far enough apart that their -10 .. +4 ranges do not overlap, so at most one entry
// matches an index. A new base has to keep that distance, or the earlier entry hides part of the
// later one.
constexpr Wheel kWheel[] = {
    {632, {1, 0, 0}},   {416, {0, 1, 0}},     {600, {0, 0, 1}},   {400, {1, 1, 0}},
    {616, {1, 0, 1}},   {432, {0, 1, 1}},     {800, {1, 0.8, 0}}, {820, {0.8, 1, 0}},
    {840, {0, 1, 0.8}}, {860, {0, 0.8, 1}},   {880, {0.8, 0, 1}}, {900, {1, 0, 0.8}},
};

// Clamps before scaling so that the cast to 8 bits cannot wrap, and rounds to nearest: 0.8 gives
// 204.
Rgb FromFrac(Frac f) {
  auto c = [](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  return {c(f.r), c(f.g), c(f.b)};
}

// The old default palette 51-99: a rainbow from violet to red.
Frac Rainbow(int i) {
  // Index 51 gives hue 0.8, sector 4 and f = 0.8, so (0.8, 0, 1), violet; 75 gives h6 = 2.4 and
  // (0, 1, 0.4); 99 gives hue 0, pure red. Hue stops at 0.8, so sector 5 is not reached.
  const double t = (i - 51) / 48.0;  // 0..1
  const double hue = (1.0 - t) * 0.8;  // violet to red
  const double h6 = hue * 6.0;
  const int sector = static_cast<int>(h6) % 6;
  const double f = h6 - std::floor(h6);
  switch (sector) {
    case 0: return {1, f, 0};
    case 1: return {1 - f, 1, 0};
    case 2: return {0, 1, f};
    case 3: return {0, 1 - f, 1};
    case 4: return {f, 0, 1};
    default: return {1, 0, 1 - f};
  }
}

}  // namespace

Rgb ToRgb(int index) {
  if (index >= 0 && index <= 50) return FromFrac(kBasic[index]);
  if (index >= 51 && index <= 99) return FromFrac(Rainbow(index));
  if (index >= 920 && index <= 924) {
    // Steps down by 0.1 per index: 920 is 0.8 (204) and 924 is 0.4 (102).
    const double grey = 0.8 - 0.1 * (index - 920);
    return FromFrac({grey, grey, grey});
  }
  for (const Wheel& w : kWheel) {
    const int off = index - w.base;
    if (off < -10 || off > 4) continue;
    Frac c = w.c;
    if (off > 0) {
      // Darker shades: +1 .. +4.
      const double k = 1.0 - 0.2 * off;
      // Scales each channel towards black: 634 is red + 2, so k = 0.6 and red becomes 153.
      c = {c.r * k, c.g * k, c.b * k};
    } else if (off < 0) {
      // Lighter shades towards white: -1 .. -10.
      const double k = -off / 11.0;
      // Dividing by 11 keeps the lightest shade short of white: 622 is red - 10, k = 10/11, giving
      // (255, 232, 232).
      c = {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k};
    }
    return FromFrac(c);
  }
  return {0, 0, 0};
}

// The third value is a pixel size for kDot shapes; the other shapes carry 0 there because it does
// not apply to them.
MarkerInfo Marker(int style) {
  switch (style) {
    case 2: return {MarkerShape::kPlus, false, 0};
    case 3: return {MarkerShape::kAsterisk, false, 0};
    case 4: return {MarkerShape::kCircle, false, 0};
    case 5: return {MarkerShape::kCross, false, 0};
    case 6: return {MarkerShape::kDot, true, 2.0};
    case 7: return {MarkerShape::kDot, true, 3.0};
    case 8: case 20: return {MarkerShape::kCircle, true, 0};
    case 21: return {MarkerShape::kSquare, true, 0};
    case 22: return {MarkerShape::kTriangleUp, true, 0};
    case 23: return {MarkerShape::kTriangleDown, true, 0};
    case 24: return {MarkerShape::kCircle, false, 0};
    case 25: return {MarkerShape::kSquare, false, 0};
    case 26: return {MarkerShape::kTriangleUp, false, 0};
    case 27: return {MarkerShape::kDiamond, false, 0};
    case 28: return {MarkerShape::kCrossShape, false, 0};
    case 29: return {MarkerShape::kStar, true, 0};
    case 30: return {MarkerShape::kStar, false, 0};
    case 31: return {MarkerShape::kAsterisk, false, 0};
    case 32: return {MarkerShape::kTriangleDown, false, 0};
    case 33: return {MarkerShape::kDiamond, true, 0};
    case 34: return {MarkerShape::kCrossShape, true, 0};
    default: return {MarkerShape::kDot, true, 1.0};  // 1 and the unassigned 9-19
  }
}

}  // namespace kit::colors

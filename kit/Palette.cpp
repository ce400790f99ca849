/*
 * Builds colour tables and maps a value to one of their entries in two steps: LevelOf turns the
 * value into a contour level, and ColorIndexOfLevel spreads the levels over the table. Bad
 * gradient input or an empty index list falls back to the default table.
 */
#include "kit/Palette.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kit {

namespace {
std::uint64_t NextPaletteId() {
  static std::atomic<std::uint64_t> counter{1};
  // Relaxed order is enough: the ids need only differ, and order no other memory.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

std::vector<Rgb> GradientColors(const std::vector<double>& stops, const std::vector<double>& r,
                                const std::vector<double>& g, const std::vector<double>& b,
                                int n) {
  std::vector<Rgb> out;
  out.reserve(n);
  auto byte = [](double v) {
    // Clamping before the conversion keeps a component outside 0..1 from wrapping round in the
    // byte.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  for (int k = 0; k < n; ++k) {
    // A single colour takes the first stop, which avoids dividing by n - 1 = 0.
    const double t = n == 1 ? 0.0 : stops.front() + (stops.back() - stops.front()) * k / (n - 1);
    // s ends as the upper stop of the segment holding t and never passes the last one. With the
    // default stops, t = 0.3 gives s = 3 and f = (0.3 - 0.25) / 0.125 = 0.4.
    std::size_t s = 1;
    while (s + 1 < stops.size() && t > stops[s]) ++s;
    const double span = stops[s] - stops[s - 1];
    const double f = span > 0 ? std::clamp((t - stops[s - 1]) / span, 0.0, 1.0) : 0.0;
    out.push_back({byte(r[s - 1] + f * (r[s] - r[s - 1])), byte(g[s - 1] + f * (g[s] - g[s - 1])),
                   byte(b[s - 1] + f * (b[s] - b[s - 1]))});
  }
  return out;
}
}  // namespace

Palette::Palette() : Palette(Default()) {}

Palette::Palette(std::vector<Rgb> colors) : colors_(std::move(colors)), id_(NextPaletteId()) {}

Palette Palette::Gradient(const std::vector<double>& stops, const std::vector<double>& red,
                          const std::vector<double>& green, const std::vector<double>& blue,
                          int ncolors) {
  const std::size_t n = stops.size();
  bool ok = n >= 2 && red.size() == n && green.size() == n && blue.size() == n && ncolors >= 1;
  // A NaN stop fails this comparison too, so it also leads to the default table.
  for (std::size_t i = 1; ok && i < n; ++i) ok = stops[i] > stops[i - 1];
  if (!ok) return Default();
  return Palette(GradientColors(stops, red, green, blue, ncolors));
}

const Palette& Palette::Default() {
  static const Palette bird(GradientColors(
      {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0},
      {0.2082, 0.0592, 0.0780, 0.0232, 0.1802, 0.5301, 0.8186, 0.9956, 0.9764},
      {0.1664, 0.3599, 0.5041, 0.6419, 0.7178, 0.7492, 0.7328, 0.7862, 0.9832},
      {0.5293, 0.8684, 0.8385, 0.7914, 0.6425, 0.4662, 0.3499, 0.1968, 0.0539}, 255));
  return bird;
}

Palette Palette::FromIndices(const std::vector<int>& indices) {
  if (indices.empty()) return Default();
  std::vector<Rgb> c;
  c.reserve(indices.size());
  for (int i : indices) c.push_back(colors::ToRgb(i));
  return Palette(std::move(c));
}

Rgb Palette::Color(int i) const {
  if (colors_.empty()) return {};
  return colors_[std::clamp(i, 0, Size() - 1)];
}

// For z = 5 in 0..10 with 20 contours, f is 0.5 and 10.01 truncates to level 10; z = 10 gives
// 20.01 and is capped at 19. Values below the range, and empty ranges, give level 0.
int Palette::LevelOf(double z, double zmin, double zmax, int ncontours, bool logScale) {
  ncontours = std::max(1, ncontours);
  double f;
  if (logScale) {
    if (!(z > 0) || !(zmin > 0) || !(zmax > zmin)) return 0;
    f = (std::log10(z) - std::log10(zmin)) / (std::log10(zmax) - std::log10(zmin));
  } else {
    if (!(zmax > zmin)) return 0;
    f = (z - zmin) / (zmax - zmin);
  }
  if (!(f > 0)) return 0;  // also NaN
  const double level = 0.01 + ncontours * f;
  // The cap is tested on the double, so a huge or infinite level never reaches the cast to int,
  // where it would be undefined.
  if (level >= ncontours) return ncontours - 1;
  return static_cast<int>(level);
}

int Palette::ColorIndexOfLevel(int level, int ncontours) const {
  ncontours = std::max(1, ncontours);
  const int n = Size();
  if (n == 0) return 0;
  // The 0.99 lets the top level reach the end of the table: with 255 colours and 20 contours,
  // level 19 gives 254.87, entry 254, while level 0 gives entry 12.
  const int idx = static_cast<int>((level + 0.99) * n / ncontours);
  return std::clamp(idx, 0, n - 1);
}

}  // namespace kit

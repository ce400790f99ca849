#pragma once
// A colour table for colour maps and palette bars: a list of colours from the lowest to the
// highest value. Immutable once built, so one table can be shared between threads.

#include <cstdint>
#include <vector>

#include "kit/Colors.h"

namespace kit {

class Palette {
 public:
  Palette();  // the toolkit's default palette (Palette::Default())

  // Linear gradient through the given stops (positions 0..1, increasing) with components 0..1,
  // as the toolkit's CreateGradientColorTable builds it, with ncolors entries. Invalid stops
  // (fewer than two, not increasing, mismatched sizes) give the default palette.
  static Palette Gradient(const std::vector<double>& stops, const std::vector<double>& red,
                          const std::vector<double>& green, const std::vector<double>& blue,
                          int ncolors);
  // The default table: the toolkit's 255-colour "bird" gradient.
  static const Palette& Default();
  // A table from colour indices (the toolkit's SetPalette(n, colors)).
  static Palette FromIndices(const std::vector<int>& indices);

  int Size() const { return static_cast<int>(colors_.size()); }
  Rgb Color(int i) const;
  const std::vector<Rgb>& Colors() const { return colors_; }
  // Distinct for every table built; equal tables share it when copied.
  std::uint64_t Id() const { return id_; }

  // The colour of z in [zmin, zmax] with ncontours colour levels, as the toolkit picks it:
  // level = int(0.01 + ncontours * f) capped at ncontours - 1, then the palette entry of that
  // level. f is the linear (or, with logScale, logarithmic) fraction of z in the range.
  static int LevelOf(double z, double zmin, double zmax, int ncontours, bool logScale);
  int ColorIndexOfLevel(int level, int ncontours) const;

  bool operator==(const Palette& o) const { return colors_ == o.colors_; }

 private:
  explicit Palette(std::vector<Rgb> colors);
  std::vector<Rgb> colors_;
  std::uint64_t id_;
};

}  // namespace kit

#pragma once
// The toolkit's colour indices and marker styles, so the plots can name colours and markers by the
// numbers the physics code uses (1 black, 2 red, 3 green, 4 blue, ...).

#include <cstdint>

namespace kit {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  std::uint32_t Packed() const { return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b; }
};

enum class MarkerShape {
  kDot,           // fixed-size point, does not scale with the marker size
  kPlus,
  kAsterisk,
  kCircle,
  kCross,         // x
  kSquare,
  kTriangleUp,
  kTriangleDown,
  kDiamond,
  kStar,
  kCrossShape,    // the thick plus sign of styles 28 and 34
};

struct MarkerInfo {
  MarkerShape shape = MarkerShape::kDot;
  bool filled = false;
  double dotPixels = 1.0;  // size of the fixed-size dots (styles 1, 6, 7)
};

namespace colors {

inline constexpr int kWhite = 0, kBlack = 1, kRed = 2, kGreen = 3, kBlue = 4, kYellow = 5,
                     kMagenta = 6, kCyan = 7;

// RGB of a colour index: 0-50 the basic table, 51-99 the old default palette, the named colour
// wheel (kRed = 632 ... with offsets -10..+4) and the greys 920-924. Unknown indices give black.
Rgb ToRgb(int index);

// How a marker style 1-34 is drawn; unknown styles draw as style 1.
MarkerInfo Marker(int style);

// Pixel diameter of a scalable marker of the given size (size 1 is about 8 pixels).
inline double MarkerPixels(double size) { return 8.0 * size; }

}  // namespace colors
}  // namespace kit

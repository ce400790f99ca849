// Colour indices, marker styles, gradient palettes and the colour of a value.
#include <gtest/gtest.h>

#include "kit/Colors.h"
#include "kit/Palette.h"

namespace {

using kit::Rgb;

TEST(Colors, BasicIndices) {
  // Channels run from 0 to 255. The last two rows, -3 and 100000, pin the fallback: an index with
  // no colour gives black rather than an error.
  struct Case {
    int index;
    Rgb rgb;
  } cases[] = {
      {0, {255, 255, 255}}, {1, {0, 0, 0}},     {2, {255, 0, 0}},    {3, {0, 255, 0}},
      {4, {0, 0, 255}},     {5, {255, 255, 0}}, {6, {255, 0, 255}},  {7, {0, 255, 255}},
      {8, {89, 212, 84}},   {9, {89, 84, 217}}, {632, {255, 0, 0}},  {600, {0, 0, 255}},
      {602, {0, 0, 153}},   {-3, {0, 0, 0}},    {100000, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::colors::ToRgb(c.index), c.rgb) << c.index;
  // Black is also the answer for an unknown index, so "not black" shows that each index from 10 to
  // 50 has a colour of its own.
  for (int i = 10; i <= 50; ++i) EXPECT_NE(kit::colors::ToRgb(i), (Rgb{0, 0, 0})) << i;
}

TEST(Colors, MarkerStyles) {
  using kit::MarkerShape;
  // Shape and fill are checked separately because styles share shapes: 4 and 20 are both circles,
  // 25 and 21 both squares, differing only in fill. Style 99 gives the same filled dot as style 1.
  struct Case {
    int style;
    MarkerShape shape;
    bool filled;
  } cases[] = {
      {1, MarkerShape::kDot, true},      {2, MarkerShape::kPlus, false},
      {3, MarkerShape::kAsterisk, false}, {4, MarkerShape::kCircle, false},
      {5, MarkerShape::kCross, false},   {20, MarkerShape::kCircle, true},
      {21, MarkerShape::kSquare, true},  {25, MarkerShape::kSquare, false},
      {29, MarkerShape::kStar, true},    {33, MarkerShape::kDiamond, true},
      {34, MarkerShape::kCrossShape, true}, {99, MarkerShape::kDot, true},
  };
  for (const Case& c : cases) {
    const kit::MarkerInfo m = kit::colors::Marker(c.style);
    EXPECT_EQ(m.shape, c.shape) << c.style;
    EXPECT_EQ(m.filled, c.filled) << c.style;
  }
  EXPECT_NEAR(kit::colors::MarkerPixels(0.4), 3.2, 1e-12);
}

TEST(Palette, DriftGradientThroughItsStops) {
  // The lists are stop positions, then red, green and blue at each stop: blue, cyan, green,
  // yellow, red. With 999 colours the last index is 998, so the stop at 0.5 falls exactly on index
  // 499; an even count would have no entry there.
  const kit::Palette p = kit::Palette::Gradient({0, 0.25, 0.5, 0.75, 1}, {0, 0, 0, 1, 1},
                                                {0, 1, 1, 1, 0}, {1, 1, 0, 0, 0}, 999);
  ASSERT_EQ(p.Size(), 999);
  EXPECT_EQ(p.Color(0), (Rgb{0, 0, 255}));
  EXPECT_EQ(p.Color(998), (Rgb{255, 0, 0}));
  EXPECT_EQ(p.Color(499), (Rgb{0, 255, 0}));  // the middle stop
  EXPECT_EQ(p.Color(-5), p.Color(0)) << "indices are clamped";
  EXPECT_EQ(p.Color(5000), p.Color(998));
  // A copy keeps the id, so equal ids do not mean the same object.
  const kit::Palette copy = p;
  EXPECT_EQ(copy.Id(), p.Id());
}

TEST(Palette, InvalidStopsGiveTheDefault) {
  // Both stops sit at 0, leaving no span to blend over. The requested 10 colours are dropped too,
  // and the default's 255 come back.
  const kit::Palette bad = kit::Palette::Gradient({0, 0}, {0, 1}, {0, 1}, {0, 1}, 10);
  EXPECT_EQ(bad.Size(), kit::Palette::Default().Size());
  EXPECT_EQ(kit::Palette::Default().Size(), 255);
  EXPECT_EQ(kit::Palette().Size(), 255);
}

TEST(Palette, LevelOfAValue) {
  // Values outside the range go to the nearest end level: 2.0 in 0..1 gives 998, not 999. An empty
  // range (1..1) gives level 0. On the log scale 10 is halfway through the two decades 1..100,
  // hence level 10 of 20, while 0, which has no logarithm, gives level 0.
  struct Case {
    double z, zmin, zmax;
    int n;
    bool log;
    int level;
  } cases[] = {
      {0.0, 0, 1, 999, false, 0},      {1.0, 0, 1, 999, false, 998},
      {0.5, 0, 1, 999, false, 499},    {2.0, 0, 1, 999, false, 998},
      {-1.0, 0, 1, 999, false, 0},     {0.5, 1, 1, 999, false, 0},
      {10.0, 1, 100, 20, true, 10},    {0.0, 1, 100, 20, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit::Palette::LevelOf(c.z, c.zmin, c.zmax, c.n, c.log), c.level) << c.z;
  // With as many levels as colours each level has its own colour.
  const kit::Palette p = kit::Palette::Gradient({0, 1}, {0, 1}, {0, 1}, {0, 1}, 999);
  EXPECT_EQ(p.ColorIndexOfLevel(0, 999), 0);
  EXPECT_EQ(p.ColorIndexOfLevel(998, 999), 998);
  // Fewer levels than colours spread over the table.
  EXPECT_EQ(kit::Palette::Default().ColorIndexOfLevel(19, 20), 254);
}

}  // namespace

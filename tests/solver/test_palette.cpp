// The colour table of the potential maps.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kit/Palette.h"
#include "kit/Style.h"
#include "solver/DriftPal.h"
#include "solver/Potentials.h"

namespace {

// Checks that the colour table runs from blue through green at its middle entry, 499, to red, and
// that concurrent DriftPal calls leave it current in the global style.
TEST(DriftPal, BlueToRedIn999ColoursMadeCurrentWith999Levels) {
  const kit::Palette& p = DriftPalette();
  ASSERT_EQ(p.Size(), 999);
  EXPECT_EQ(p.Color(0), (kit::Rgb{0, 0, 255}));
  EXPECT_EQ(p.Color(998).r, 255);
  EXPECT_EQ(p.Color(998).b, 0);
  EXPECT_EQ(p.Color(499), (kit::Rgb{0, 255, 0}));
  EXPECT_EQ(&DriftPalette(), &p) << "built once";

  // The style is shared by the whole process; clearing it first shows that the 999 levels come
  // from these calls.
  kit::Style::Global().Reset();
  std::vector<std::thread> callers;  // the current run's worker calls it too
  for (int i = 0; i < 4; ++i) callers.emplace_back([] { Potentials::DriftPal(); });
  for (auto& t : callers) t.join();
  EXPECT_EQ(kit::Style::Global().GetNumberContours(), 999);
  EXPECT_TRUE(kit::Style::Global().GetPalette() == p);
  kit::Style::Global().Reset();
}

}  // namespace

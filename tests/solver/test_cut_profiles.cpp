// What the potential pages show: the thinning of maps and profiles, the profiles along a cut, the
// strip boxes and the cut positions of the cut-row buttons.

#include <gtest/gtest.h>

#include <cmath>

#include "SolverTestSupport.h"
#include "solver/CutProfiles.h"
#include "solver/Field.h"

namespace {

// The steps in the table equal xmax / 600 in whole numbers: 1199 columns still give 1, while 1200
// give 2. The two widths on either side of that change pin down where thinning sets in.
TEST(MapThinning, ColumnsByGridWidth) {
  const struct {
    int xmax, step, bins;
  } cases[] = {{1025, 1, 1024}, {1199, 1, 1198}, {1200, 2, 599}, {1201, 2, 600}, {2049, 3, 682}, {4097, 6, 682}};
  for (const auto& c : cases) {
    const std::vector<int> columns = MapColumns(c.xmax);
    ASSERT_GE(columns.size(), 2u);
    // The columns are bin edges, so there is one bin fewer than columns: 1200 at step 2 gives the
    // edges 0, 2, ... 1198, which are 600 edges and 599 bins.
    EXPECT_EQ(static_cast<int>(columns.size()) - 1, c.bins) << c.xmax;
    EXPECT_EQ(columns[1] - columns[0], c.step) << c.xmax;
    EXPECT_LT(columns.back(), c.xmax);
  }
}

// For 2049 rows over 200 um, rows 0 to 51 lie below 5 um and are left one at a time. From row 52
// there are 649 steps of 3 up to row 1999, then 49 single steps to row 2048: 52 + 649 + 49 = 750
// bins.
TEST(MapThinning, RowsKeepBothFaceBandsWhole) {
  const struct {
    int ymax;
    double thickness;
    int bulkStep, bins;
  } cases[] = {{2049, 200, 3, 750}, {10241, 200, 17, 1072}, {3073, 300, 5, 696}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ymax);
    const double biny = c.thickness / c.ymax;
    const std::vector<int> rows = MapRows(c.ymax, biny, c.thickness);
    EXPECT_EQ(static_cast<int>(rows.size()) - 1, c.bins);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      const double y = rows[k - 1] * biny;
      // The row a step starts from decides its length, so the last long step may end inside the
      // upper band, as 1996 to 1999 does.
      const int expected = (y < 5 || y > c.thickness - 5) ? 1 : c.bulkStep;
      ASSERT_EQ(rows[k] - rows[k - 1], expected) << "after row " << rows[k - 1];
    }
    EXPECT_EQ(rows.back(), c.ymax - 1);
  }
}

// The number of points is ymax / step in whole numbers. For 3073 rows that is 3073 / 5 = 614, so
// even steps from row 0 end at row 3065 and leave out row 3070. A grid of 65 rows would give a
// step of 0 by the division by 600 and is held at 1.
TEST(MapThinning, ProfileRows) {
  const struct { int ymax, step, points; } cases[] = {{2049, 3, 683}, {3073, 5, 614}, {10241, 17, 602}, {65, 1, 65}};
  for (const auto& c : cases) {
    const std::vector<int> rows = ProfileRows(c.ymax);
    EXPECT_EQ(static_cast<int>(rows.size()), c.points) << c.ymax;
    EXPECT_EQ(rows[1] - rows[0], c.step) << c.ymax;
    EXPECT_LT(rows.back(), c.ymax);
  }
}

TEST(CutPositions, OnAndBetweenStrips) {
  const struct {
    int xmax;
    double binx;
    int pitch;  // columns
    double on, between;
  } cases[] = {
      {201, 1.0, 50, 101, 126},
      {1025, 0.88098, 341, 513 * 0.88098, (513 + 170) * 0.88098},
      // One strip as wide as the grid: the column beyond the grid wraps to 0.
      {513, 0.58674, 513, 257 * 0.58674, 0},
  };
  // The strip position is column xmax / 2 + 1 times the step, and the gap lies pitch / 2 columns
  // further. For 1025 columns and pitch 341 these are columns 513 and 513 + 170 = 683. With 513
  // columns, 257 + 256 = 513 is one past the last index.
  for (const auto& c : cases) {
    const Potentials g = PotentialsAccess::Make(c.xmax, 5, c.binx, 1.0, 1, c.pitch, 3);
    EXPECT_NEAR(OnStripsPosition(g), c.on, 1e-9) << c.xmax;
    EXPECT_NEAR(BetweenStripsPosition(g), c.between, 1e-9) << c.xmax;
  }
  const Potentials g = PotentialsAccess::Make(1025, 5, 0.88098, 1.0, 3, 341, 228);
  EXPECT_EQ(CutColumn(g, 452), 513);
  EXPECT_EQ(CutColumn(g, -5), 0);
  EXPECT_EQ(CutColumn(g, 5000), 1024);
}

TEST(StripBoxes, CentralStripAloneOrWithItsNeighbours) {
  // The defaults: 1025 columns of 0.88098 um, pitch 341 and width 228 columns, 200 um thick.
  const Potentials g = PotentialsAccess::Make(1025, 2049, 0.88098, 200.0 / 2049, 3, 341, 228);
  // The boxes start 1 um below the strip face.
  const double top = 200 - 1;
  const std::vector<StripBox> one = StripBoxes(g, 200, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x1, static_cast<int>((513 - 114) * 0.88098));
  EXPECT_EQ(one[0].x2, static_cast<int>((513 + 114) * 0.88098));
  EXPECT_NEAR(one[0].y1, top, 1e-9);
  EXPECT_NEAR(one[0].y2, top + 4, 1e-9);  // thickness / 50
  const std::vector<StripBox> three = StripBoxes(g, 200, 3);
  ASSERT_EQ(three.size(), 3u);
  // A neighbour is shifted from the central edge after that was cut to a whole number: 399 *
  // 0.88098 = 351.5 becomes 351, and 351 - 300.4 = 50.6 becomes 50. Shifting the uncut edge would
  // give 51. The central box comes first, then the left and the right one.
  EXPECT_EQ(three[1].x1, static_cast<int>(one[0].x1 - 341 * 0.88098));
  EXPECT_EQ(three[2].x2, static_cast<int>(one[0].x2 + 341 * 0.88098));
  // Thin sensors still get boxes one micrometre high.
  EXPECT_NEAR(StripBoxes(g, 20, 1)[0].y2 - StripBoxes(g, 20, 1)[0].y1, 1, 1e-12);
}

class CutColumnProfiles : public ::testing::Test {
 protected:
  static constexpr int kRows = 21, kColumns = 7, kCut = 3;
  CutColumnProfiles()
      : grid(PotentialsAccess::Make(kColumns, kRows, 1.0, 0.5, 1, 3, 3)),
        drift(kRows, kColumns),
        weighting(kRows, kColumns) {
    for (int j = 0; j < kRows; ++j) {
      for (int i = 0; i < kColumns; ++i) {
        grid.SetdPotential(j, i, 10.0 * j - (i == kCut ? 20 : 0));
        drift(j, i).SetField(1e5 * (i - kCut), 1e5 * (j - 10));
        // The cut column gets 0.05 1/m, below the threshold under which a weighting component
        // shows as 0; its neighbours get multiples of 400 1/m.
        weighting(j, i).SetField(i == kCut ? 0.05 : -400.0 * (i - kCut), -2000.0 * j);
        // This magnitude deliberately disagrees with the components above, so a profile that
        // computed it from them would not give the expected 7.0 at row 7.
        weighting(j, i).Setabs(1000.0 * j);
      }
      PotentialsAccess::SetDopyx(grid, j, kCut, j < 15 ? -3e17 : 0);
    }
  }
  Potentials grid;
  FieldGrid drift, weighting;
};

TEST_F(CutColumnProfiles, AlongTheCut) {
  const Profile v = DriftPotentialProfile(grid, kCut);
  ASSERT_EQ(v.x.size(), static_cast<std::size_t>(kRows));
  EXPECT_DOUBLE_EQ(v.x[4], 2.0);
  EXPECT_DOUBLE_EQ(v.y[0], -20);
  EXPECT_DOUBLE_EQ(v.lo, -20);
  EXPECT_DOUBLE_EQ(v.hi, 180);

  const Profile w = WeightingFieldProfile(grid, weighting, kCut);
  EXPECT_DOUBLE_EQ(w.y[7], 7.0);
  EXPECT_DOUBLE_EQ(w.lo, 0);

  const DopingProfile d = EffectiveDopingProfile(grid, kCut, 10);
  EXPECT_DOUBLE_EQ(d.y[0], -0.3);
  EXPECT_DOUBLE_EQ(d.absMax, 0.3);
  EXPECT_EQ(d.lastDopedRow, 14);

  const Profile ey = DriftComponentProfile(grid, drift, kCut, 'y');
  EXPECT_DOUBLE_EQ(ey.y[0], -10);
  EXPECT_DOUBLE_EQ(ey.lo, -10);
  EXPECT_DOUBLE_EQ(ey.hi, 10);
  EXPECT_DOUBLE_EQ(DriftComponentProfile(grid, drift, kCut + 1, 'x').y[5], 1);

  // Weighting components of 0.1 1/m or less show as 0; the others as magnitudes.
  const Profile wx = WeightingComponentProfile(grid, weighting, kCut, 'x');
  for (double value : wx.y) EXPECT_EQ(value, 0);
  EXPECT_DOUBLE_EQ(WeightingComponentProfile(grid, weighting, kCut, 'y').y[3], 6);
  EXPECT_DOUBLE_EQ(WeightingComponentProfile(grid, weighting, kCut - 1, 'x').y[3], 0.4);
}

TEST_F(CutColumnProfiles, UndopedCutEndsItsDopingRangeAtTheLastSample) {
  // Column 0 has no doping because the fixture dopes the cut column alone.
  const DopingProfile d = EffectiveDopingProfile(grid, 0, 10);
  EXPECT_EQ(d.absMax, 0);
  EXPECT_EQ(d.lastDopedRow, kRows - 1);
}

TEST_F(CutColumnProfiles, WeightingFieldAcrossNearTheStrips) {
  const Profile p = WeightingFieldAcross(grid, weighting);
  ASSERT_EQ(p.x.size(), static_cast<std::size_t>(kColumns - 1));
  EXPECT_DOUBLE_EQ(p.x[2], 2.0);
  EXPECT_DOUBLE_EQ(p.y[0], 1.2);
  EXPECT_DOUBLE_EQ(p.hi, 1.2);
  // Column 5 gives -400 * (5 - 3) = -800 1/m, shown as -0.8. The last column would give -1.2, so
  // this bound also shows that it is left out.
  EXPECT_DOUBLE_EQ(p.lo, -0.8);
}

}  // namespace

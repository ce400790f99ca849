// Contour lines of a map, and the lines of the statistics and fit boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/Contours.h"
#include "kit/Function.h"
#include "kit/Hist.h"
#include "kit/StatsBox.h"
#include "kit/Style.h"

namespace {

using namespace kit;

TEST(Contours, LevelsAreCappedAsTheToolkitCapsThem) {
  EXPECT_EQ(ContourLevels(0, 1, 999).size(), 103u);
  const std::vector<double> l = ContourLevels(0, 10, 5);
  ASSERT_EQ(l.size(), 5u);
  EXPECT_DOUBLE_EQ(l[1], 2.0);
  EXPECT_TRUE(ContourLevels(1, 1, 10).empty());
  EXPECT_TRUE(ContourLevels(0, NAN, 10).empty());
}

TEST(Contours, SegmentsLieOnTheirLevel) {
  // f = distance from (10, 10): every segment end must sit on its circle.
  const int n = 41;
  std::vector<double> xs(n), ys(n);
  std::vector<float> v(n * n);
  for (int i = 0; i < n; ++i) xs[i] = ys[i] = i * 0.5;
  for (int iy = 0; iy < n; ++iy)
    for (int ix = 0; ix < n; ++ix) v[iy * n + ix] = float(std::hypot(xs[ix] - 10, ys[iy] - 10));
  const std::vector<double> levels = {2.0, 5.0, 8.0};
  const std::vector<ContourSegment> segs = MarchingSquares(v.data(), n, n, xs.data(), ys.data(), levels);
  ASSERT_FALSE(segs.empty());
  int perLevel[3] = {0, 0, 0};
  for (const ContourSegment& s : segs) {
    ++perLevel[s.level];
    // Linear interpolation of a cone between nodes 0.5 apart is good to a few hundredths.
    EXPECT_NEAR(std::hypot(s.x1 - 10, s.y1 - 10), levels[s.level], 0.05);
    EXPECT_NEAR(std::hypot(s.x2 - 10, s.y2 - 10), levels[s.level], 0.05);
  }
  // Longer circles take more segments.
  EXPECT_LT(perLevel[0], perLevel[1]);
  EXPECT_LT(perLevel[1], perLevel[2]);
  EXPECT_TRUE(MarchingSquares(v.data(), 1, n, xs.data(), ys.data(), levels).empty());
}

TEST(StatsBox, FormatNumber) {
  struct Case {
    double v;
    const char* format;
    const char* text;
  } cases[] = {{2000, "6.4g", "2000"}, {79.9712, "6.4g", "79.97"}, {0.000123456, "6.4g", "0.0001235"},
               {12345678, "6.4g", "1.235e+07"}, {3.5, "5.4g%n", "3.5"}};
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.v, c.format), c.text) << c.v;
}

TEST(StatsBox, LinesFollowTheStyleOptions) {
  Hist1F h("tvthhist", "", 10, 0, 10);
  h.Fill(2.5);
  h.Fill(4.5);
  StyleData s;  // defaults: name, entries, mean, std dev; no fit lines
  std::vector<StatsLine> lines = StatsLines(h, s);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].key, "tvthhist");
  EXPECT_EQ(lines[1].key, "Entries");
  EXPECT_EQ(lines[1].value, "2");
  EXPECT_EQ(lines[2].value, "3.5");
  EXPECT_EQ(lines[3].key, "Std Dev");

  Function f("gaus", "gaus", 0, 10);
  f.SetParameters({10, 3.5, 1});
  f.SetParError(1, 0.25);
  f.SetChisquare(4.5);
  f.SetNDF(3);
  h.AddFunction(f);
  s.optFit = 1;  // as 111: chi2/ndf, then values with errors
  lines = StatsLines(h, s);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4].key, "#chi^{2} / ndf");
  EXPECT_EQ(lines[4].value, "4.5 / 3");
  EXPECT_EQ(lines[6].key, "Mean");
  EXPECT_EQ(lines[6].value, "3.5 \u00B1 0.25");
  s.optStat = 0;
  s.optFit = 1001;  // values and the probability
  lines = StatsLines(h, s);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].key, "Prob");
  EXPECT_EQ(lines[1].value, "10");
  h.SetStats(false);
  EXPECT_TRUE(StatsLines(h, s).empty());

  Hist2F m("twtothist", "", 10, 0, 10, 10, 0, 10);
  m.Fill(1, 2);
  lines = StatsLines(m, StyleData{});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2].key, "Mean x");
  EXPECT_EQ(lines[3].value, "2");
}

}  // namespace

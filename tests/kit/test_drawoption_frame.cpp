// Draw options as the toolkit reads them, and the frame ranges a pad shows.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/Canvas.h"
#include "kit/DrawOption.h"
#include "kit/Frame.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "kit/Style.h"

namespace {

using namespace kit;

// Parsing ignores case and accepts keywords run together, so "SAMESCONT2" yields same, sames and
// contour style 2 at once. SAMES sets both flags, while plain SAME leaves sames false. An empty
// option means scat for a map but sets no flag for a one-dimensional histogram, which is why twoD
// is an input of the parser.
TEST(DrawOption, HistogramOptions) {
  struct Case {
    const char* option;
    bool twoD, same, sames, col, colz, scat, hist, errors;
    // -1 stands for no contour lines; plain CONT gives 0 and CONT1 or CONT2 the digit. CONT4 is
    // the exception: it is reported as col and leaves cont at -1.
    int cont;
  } cases[] = {
      {"COLZ", true, false, false, true, true, false, false, false, -1},
      {"colz", true, false, false, true, true, false, false, false, -1},
      {"COLZ BB FB", true, false, false, true, true, false, false, false, -1},
      {"SAMESCONT2", true, true, true, false, false, false, false, false, 2},
      {"CONT", true, false, false, false, false, false, false, false, 0},
      {"SAME CONT1", true, true, false, false, false, false, false, false, 1},
      {"CONT4", true, false, false, true, false, false, false, false, -1},
      {"", true, false, false, false, false, true, false, false, -1},
      {"", false, false, false, false, false, false, false, false, -1},
      {"HIST", false, false, false, false, false, false, true, false, -1},
      {"E SAME", false, true, false, false, false, false, false, true, -1},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, with the option text
  // naming the row. The two rows with an empty option print the same label and differ only in
  // twoD.
  for (const Case& c : cases) {
    const DrawOption o = ParseHistOption(c.option, c.twoD);
    EXPECT_EQ(o.same, c.same) << c.option;
    EXPECT_EQ(o.sames, c.sames) << c.option;
    EXPECT_EQ(o.col, c.col) << c.option;
    EXPECT_EQ(o.colz, c.colz) << c.option;
    EXPECT_EQ(o.scat, c.scat) << c.option;
    EXPECT_EQ(o.hist, c.hist) << c.option;
    EXPECT_EQ(o.errors, c.errors) << c.option;
    EXPECT_EQ(o.cont, c.cont) << c.option;
  }
}

// The hasFrame input decides what an empty option means: axes, line and markers on an empty pad,
// but only a line over an existing frame. With letters given, axes come from A alone, so "L" draws
// none. A without L or P still gets a line, as the last row shows.
TEST(DrawOption, GraphOptions) {
  struct Case {
    const char* option;
    bool hasFrame, axis, line, markers;
  } cases[] = {
      {"AL", false, true, true, false},   {"L", true, false, true, false},
      {"", false, true, true, true},      // an empty pad: axes, line and markers
      {"", true, false, true, false},     // over a frame: a line
      {"AP", false, true, false, true},   {"PL", true, false, true, true},
      {"A", false, true, true, false},
  };
  for (const Case& c : cases) {
    const DrawOption o = ParseGraphOption(c.option, c.hasFrame);
    EXPECT_EQ(o.axis, c.axis) << c.option;
    EXPECT_EQ(o.line, c.line) << c.option;
    EXPECT_EQ(o.markers, c.markers) << c.option;
  }
}

class FrameTest : public ::testing::Test {
 protected:
  // The global style is shared by the whole process, so settings left by an earlier test would
  // otherwise carry over into this one.
  void SetUp() override { Style::Global().Reset(); }
  // Draws one object on a fresh canvas and returns the pad part of its snapshot by value, so the
  // result outlives the canvas. ComputeFrame works from that snapshot, and the tests therefore
  // call this again after each change to the drawn object.
  PadSnapshot PadWith(std::shared_ptr<Object> o, const char* option, bool logy = false) {
    auto c = Canvas::Create("c", "", 100, 100);
    c->SetLogy(logy);
    c->Draw(std::move(o), option);
    return c->Snapshot().pad;
  }
};

TEST_F(FrameTest, HistogramRanges) {
  auto h = std::make_shared<Hist1F>("Enhist", "Generated;x;y", 100, 0, 1000);
  h->Fill(55);
  h->Fill(55);
  h->SetRangeUser(0, 500);
  Frame f = ComputeFrame(PadWith(h, ""));
  ASSERT_TRUE(f.valid);
  // The owner is an index into the pad's drawn objects, and 0 is the first one.
  EXPECT_EQ(f.owner, 0);
  EXPECT_DOUBLE_EQ(f.xlo, 0);
  EXPECT_DOUBLE_EQ(f.xhi, 500);
  EXPECT_DOUBLE_EQ(f.ylo, 0);
  // Both fills land in the bin from 50 to 60, so the highest content is 2, and 5 % of headroom
  // puts the top at 2.1.
  EXPECT_DOUBLE_EQ(f.yhi, 2.1);
  EXPECT_EQ(f.title, "Generated");
  EXPECT_EQ(f.xaxis.title, "x");
  // A maximum set by hand is used as it stands, without the 5 % added to a computed one.
  h->SetMaximum(35);
  f = ComputeFrame(PadWith(h, ""));
  EXPECT_DOUBLE_EQ(f.yhi, 35);
  // Log y: the lower end is positive however the contents are.
  auto empty = std::make_shared<Hist1F>("e", "", 10, 0, 1);
  // Nothing was filled, so the contents offer neither a positive minimum nor a maximum. The
  // logarithm needs ylo above 0, and the axis needs a span that is not zero.
  f = ComputeFrame(PadWith(empty, "", true));
  EXPECT_GT(f.ylo, 0);
  EXPECT_GT(f.yhi, f.ylo);
}

TEST_F(FrameTest, GraphRanges) {
  // Both coordinates span 10, so the margin is 1: x from 2 to 12 becomes 1 to 13, and y from -5 to
  // 5 becomes -6 to 6.
  auto g = std::make_shared<Graph>(std::vector<double>{2, 12}, std::vector<double>{-5, 5});
  Frame f = ComputeFrame(PadWith(g, "AL"));
  EXPECT_DOUBLE_EQ(f.xlo, 1);  // a tenth of the data range each side
  EXPECT_DOUBLE_EQ(f.xhi, 13);
  EXPECT_DOUBLE_EQ(f.ylo, -6);
  EXPECT_DOUBLE_EQ(f.yhi, 6);
  // The upper end 1000 is cut back to 13, the end of the padded axis, while 2 lies inside it and
  // is taken. The y limits set next are not held to the padded range: -6.5 lies below -6 and is
  // still used.
  g->SetRangeUser(2, 1000);  // a user range stays inside the data's axis
  g->SetMinimum(-1.3 * 5);
  g->SetMaximum(1.3 * 5);
  f = ComputeFrame(PadWith(g, "AL"));
  EXPECT_DOUBLE_EQ(f.xlo, 2);
  EXPECT_DOUBLE_EQ(f.xhi, 13);
  EXPECT_DOUBLE_EQ(f.ylo, -6.5);
  // Non-negative data never get a negative padded lower end.
  auto pos = std::make_shared<Graph>(std::vector<double>{0, 10}, std::vector<double>{0, 1});
  // A tenth of the span would start x at -1 and y at -0.1; both are raised to 0 because no value
  // is negative.
  f = ComputeFrame(PadWith(pos, "AL"));
  EXPECT_DOUBLE_EQ(f.xlo, 0);
  EXPECT_DOUBLE_EQ(f.ylo, 0);
}

TEST_F(FrameTest, DegenerateAndEmptyGraphsGetUsableRanges) {
  struct Case {
    std::vector<double> x, y;
  } cases[] = {
      {{}, {}},
      {{1}, {1}},
      {{0, 0}, {0, 0}},
      {{NAN, 1, 2}, {1, INFINITY, 3}},
  };
  // The rows cover no points, a single point, points without any spread, and points with a
  // coordinate that is not finite. Only the properties every frame must have are checked: finite
  // ends and a strictly positive span, since a zero span cannot be mapped onto a pad.
  for (const Case& c : cases) {
    const Frame f = ComputeFrame(PadWith(std::make_shared<Graph>(c.x, c.y), "AL"));
    EXPECT_TRUE(std::isfinite(f.xlo) && std::isfinite(f.xhi) && f.xhi > f.xlo);
    EXPECT_TRUE(std::isfinite(f.ylo) && std::isfinite(f.yhi) && f.yhi > f.ylo);
  }
  auto g = std::make_shared<Graph>(std::vector<double>{0, 1, 2}, std::vector<double>{0, 0, 0});
  g->SetMinimum(0.5 * 0);  // the field plot of a zero field on a log scale
  g->SetMaximum(2 * 0);
  // Both limits were explicitly set to 0, which a log axis cannot show, so here the frame must
  // depart from the values the user gave.
  const Frame f = ComputeFrame(PadWith(g, "", true));
  EXPECT_GT(f.ylo, 0);
  EXPECT_GT(f.yhi, f.ylo);
}

TEST_F(FrameTest, MapRangesAndTheFirstObjectOwnsTheFrame) {
  auto c = Canvas::Create("DriftCanvas", "", 600, 140);
  auto d = std::make_shared<Hist2F>("dhist", " ; x [um]; y [um]", 10, 0, 100, 5, 0, 50);
  // The z range is the exact lowest and highest content, -200 to 10, with no margin added. The
  // untouched cells hold 0 and lie in between.
  d->SetBinContent(3, 3, -200);
  d->SetBinContent(4, 3, 10);
  auto overlay = std::make_shared<Hist2F>("dfhist", " ", 2, 0, 1, 2, 0, 1);
  c->Draw(d, "COLZ");
  // The overlay spans only 0 to 1 on both axes. The frame keeps 100 by 50, so an object drawn with
  // SAMES does not change the ranges.
  c->Draw(overlay, "SAMESCONT2");
  const Frame f = ComputeFrame(c->Snapshot().pad);
  EXPECT_EQ(f.owner, 0);
  EXPECT_TRUE(f.hasZ);
  EXPECT_DOUBLE_EQ(f.zlo, -200);
  EXPECT_DOUBLE_EQ(f.zhi, 10);
  EXPECT_DOUBLE_EQ(f.xhi, 100);
  EXPECT_DOUBLE_EQ(f.yhi, 50);
  // With nothing drawn there is no owner, so valid must be checked before the ranges are used.
  const Frame none = ComputeFrame(Canvas::Create("e", "", 10, 10)->Snapshot().pad);
  EXPECT_FALSE(none.valid);
}

}  // namespace

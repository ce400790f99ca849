// Histograms: binning, fills and statistics as the toolkit keeps them, sampling, titles, bounds,
// bulk edits and use from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "kit/Hist.h"
#include "support/DataLimit.h"

namespace {

using kit::Hist1F;
using kit::Hist2F;

// Bin 0 is the underflow, 1 to n are the real bins and n + 1 is the overflow. A bin includes its
// lower edge but not its upper one, so the axis end itself already counts as overflow: 1.0 goes to
// bin 11 of the fixed axis and 2.0 to bin 4 of the variable one. A value that is not a number goes
// to bin 0.
TEST(Hist1F, FindBinOnFixedAndVariableEdges) {
  const Hist1F fixed("f", "", 10, 0.0, 1.0);
  const Hist1F variable("v", "", std::vector<double>{0.0, 0.1, 0.5, 2.0});
  struct Case {
    const Hist1F* h;
    double x;
    int bin;
  } cases[] = {
      {&fixed, -0.01, 0},  {&fixed, 0.0, 1},   {&fixed, 0.0999, 1}, {&fixed, 0.1, 2},
      {&fixed, 0.95, 10},  {&fixed, 1.0, 11},  {&fixed, NAN, 0},    {&variable, 0.05, 1},
      {&variable, 0.1, 2}, {&variable, 0.49, 2}, {&variable, 1.99, 3}, {&variable, 2.0, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.h->FindBin(c.x), c.bin) << "x = " << c.x;
  EXPECT_DOUBLE_EQ(variable.GetBinWidth(3), 1.5);
  EXPECT_DOUBLE_EQ(variable.GetBinCenter(2), 0.3);
  EXPECT_DOUBLE_EQ(fixed.GetBinLowEdge(4), 0.3);
  // There is one edge more than there are bins, since the upper end of the last bin is included.
  EXPECT_EQ(variable.GetAxis('X').AllEdges(), (std::vector<double>{0.0, 0.1, 0.5, 2.0}));
  const std::vector<double> e = fixed.GetAxis('X').AllEdges();
  ASSERT_EQ(e.size(), 11u);
  EXPECT_DOUBLE_EQ(e[10], 1.0);
}

TEST(Hist1F, BinWidthsOfThePersistentHistograms) {
  // The batch histograms' bins: 0.002 ns, 0.01 ns, 10 and 50 pairs per micron.
  struct Case {
    int n;
    double lo, hi, width;
  } cases[] = {{250, 0, 0.5, 0.002}, {800, 0, 8, 0.01}, {600, 0, 6, 0.01},
               {100, 0, 1000, 10},   {100, 0, 5000, 50}};
  // The first and the last bin are both checked, so a width that drifts along the axis would show.
  for (const Case& c : cases) {
    const Hist1F h("h", "", c.n, c.lo, c.hi);
    EXPECT_NEAR(h.GetBinWidth(1), c.width, 1e-12);
    EXPECT_NEAR(h.GetBinWidth(c.n), c.width, 1e-12);
  }
}

// Equal neighbours are refused as well as falling ones, and a single edge encloses no bin. SetBins
// reports this by returning false and keeps the old binning; the constructor has no earlier state
// to fall back on and throws.
TEST(Hist1F, RefusesEdgesThatDoNotIncrease) {
  Hist1F h("h", "", 4, 0, 4);
  h.Fill(1.5);
  EXPECT_FALSE(h.SetBins(std::vector<double>{0, 1, 1, 2}));
  EXPECT_FALSE(h.SetBins(std::vector<double>{0}));
  EXPECT_EQ(h.GetNbinsX(), 4) << "a refused rebinning changes nothing";
  EXPECT_EQ(h.GetBinContent(2), 1.0);
  EXPECT_THROW(Hist1F("bad", "", std::vector<double>{2, 1}), std::invalid_argument);
}

TEST(Hist1F, FillsCountEntriesButStatisticsOnlyInRange) {
  Hist1F h("h", "", 10, 0, 10);
  // Fill returns the bin it hit, under- and overflow included. Entries count calls and not
  // weights, so the four fills give 4 although the weights add up to 6.
  EXPECT_EQ(h.Fill(2.5), 3);
  EXPECT_EQ(h.Fill(4.5, 3.0), 5);
  EXPECT_EQ(h.Fill(-3), 0);   // underflow: a time over threshold of -T
  EXPECT_EQ(h.Fill(20), 11);  // overflow
  EXPECT_EQ(h.GetEntries(), 4);
  EXPECT_EQ(h.GetBinContent(0), 1);
  EXPECT_EQ(h.GetBinContent(11), 1);
  // Mean and spread of the values filled (not of bin centres): (2.5 + 3 * 4.5) / 4.
  EXPECT_DOUBLE_EQ(h.GetMean(), 4.0);
  // With the weights this is sqrt(67 / 4 - 16) = sqrt(0.75), a division by the sum of weights and
  // not by one less. The values -3 and 20 take no part.
  EXPECT_NEAR(h.GetRMS(), std::sqrt((2.5 * 2.5 + 3 * 4.5 * 4.5) / 4 - 16.0), 1e-12);
  // Only bins 1 to n are summed: 1 in bin 3 and 3 in bin 5.
  EXPECT_DOUBLE_EQ(h.Integral(), 4.0);
  EXPECT_DOUBLE_EQ(h.GetMaximum(), 3.0);
  EXPECT_EQ(h.GetMaximumBin(), 5);
  EXPECT_DOUBLE_EQ(h.GetMinimum(), 0.0);
  EXPECT_DOUBLE_EQ(h.Integral(3, 3), 1.0);
  EXPECT_DOUBLE_EQ(h.Integral(-5, 50), 4.0) << "bin limits are clamped to 1..n";
}

TEST(Hist1F, SetContentsGiveStatisticsFromBinCentres) {
  Hist1F h("h", "", 4, 0, 4);
  h.Fill(0.1);  // a fill first: its value stops counting once contents are set directly
  h.SetBinContent(1, 1.0);
  h.SetBinContent(3, 3.0);
  // Each content now counts at its bin centre, giving (0.5 + 7.5) / 4 = 2. The entry count of 3
  // checked next is the one fill plus the two direct sets.
  EXPECT_DOUBLE_EQ(h.GetMean(), (0.5 * 1 + 2.5 * 3) / 4.0);
  EXPECT_EQ(h.GetEntries(), 3) << "each SetBinContent counts one entry";
}

// Three bins leave 0 to 4 as valid indices, so 5 is the first one past the overflow. An ignored
// write must not raise the entry count either.
TEST(Hist1F, OutOfRangeIndicesAreIgnored) {
  Hist1F h("h", "", 3, 0, 3);
  h.SetBinContent(-1, 5);
  h.SetBinContent(5, 5);
  h.AddBinContent(100, 1);
  EXPECT_EQ(h.GetBinContent(-1), 0.0);
  EXPECT_EQ(h.GetBinContent(5), 0.0);
  EXPECT_EQ(h.Integral(), 0.0);
  EXPECT_EQ(h.GetEntries(), 0);
}

// Reset and SetBins both drop contents and statistics but differ in what survives. Reset keeps the
// binning and the shown range; SetBins forgets the range, since bin numbers chosen for the old
// axis mean nothing on the new one.
TEST(Hist1F, ResetAndRebinClearContentsStatisticsAndFits) {
  Hist1F h("h", "t;x;y", 10, 0, 10);
  h.Fill(3);
  h.AddFunction(kit::Function("FitLandau", "landau", 0, 10));
  h.SetAxisRange(0, 5);
  h.Reset();
  EXPECT_EQ(h.GetEntries(), 0);
  EXPECT_EQ(h.Integral(), 0);
  EXPECT_EQ(h.GetMean(), 0);
  EXPECT_TRUE(h.GetFunctions().empty()) << "no earlier fit curve after a reset";
  EXPECT_EQ(h.GetAxis('X').GetBinUpEdge(h.GetAxis('X').LastShown()), 5.0) << "range stays";
  h.Fill(3);
  h.SetBins(5, 0, 1);
  EXPECT_EQ(h.GetNbinsX(), 5);
  EXPECT_EQ(h.GetEntries(), 0);
  EXPECT_FALSE(h.GetAxis('X').style.rangeSet) << "rebinning forgets the shown range";
  EXPECT_EQ(h.GetTitle(), "t") << "rebinning keeps the titles";
}

TEST(Hist1F, ShownRangeWorksInBins) {
  // 0..500 on 10-wide bins shows bins 1-50, i.e. [0, 500).
  Hist1F h("Enhist", "", 100, 0, 1000);
  h.SetRangeUser(0, 500);
  kit::Axis a = h.GetAxis('X');
  EXPECT_EQ(a.FirstShown(), 1);
  EXPECT_EQ(a.LastShown(), 50);
  // A bin that is only partly covered is shown whole: 15 lies in bin 2, from 10 to 20, and 505 in
  // bin 51, from 500 to 510.
  h.SetRangeUser(15, 505);
  a = h.GetAxis('X');
  EXPECT_EQ(a.FirstShown(), 2);
  EXPECT_EQ(a.LastShown(), 51);
  // Bin 0 is the underflow and cannot be shown, so the range starts at bin 1.
  h.SetBinRange(0, 30);
  a = h.GetAxis('X');
  EXPECT_EQ(a.FirstShown(), 1);
  EXPECT_EQ(a.LastShown(), 30);
}

TEST(Hist1F, GetRandomInvertsTheCumulativeLinearlyInsideTheBin) {
  Hist1F h("h", "", 4, 0, 4);
  h.SetBinContent(1, 1);
  h.SetBinContent(2, 0);  // an empty bin is never chosen
  h.SetBinContent(3, 3);
  h.SetBinContent(4, -2);  // negative contents carry no probability
  // Only bins 1 and 3 carry weight, 1 and 3 of a total of 4, so bin 1 takes u up to 0.25. For u =
  // 0.5 the fraction inside bin 3 is (0.5 - 0.25) / 0.75 = 1/3. At u = 0.25 the result jumps over
  // the empty bin to 2.0, and u = 1 ends at 3.0 without entering the negative bin.
  struct Case {
    double u, x;
  } cases[] = {{0.0, 0.0}, {0.125, 0.5}, {0.25, 2.0}, {0.5, 2.0 + 1.0 / 3}, {1.0, 3.0}};
  for (const Case& c : cases) EXPECT_NEAR(h.GetRandom(c.u), c.x, 1e-12) << "u = " << c.u;
  // The weights are now 1 and 1, so u = 0.75 is halfway through bin 3. A cumulative kept from
  // before the change would give a different value.
  h.SetBinContent(3, 1);  // the cached cumulative follows a change
  EXPECT_NEAR(h.GetRandom(0.75), 2.5, 1e-12);
  // Variable widths: the fraction is spread over the chosen bin's own width.
  Hist1F v("v", "", std::vector<double>{0, 1, 5});
  // Bin 2 runs from 1 to 5 and holds everything, so u = 0.25 gives 1 + 0.25 * 4 = 2.
  v.SetBinContent(2, 2);
  EXPECT_NEAR(v.GetRandom(0.25), 2.0, 1e-12);
}

// With no positive content in the real bins the cumulative has no total to scale by, so the call
// throws instead of returning a number that looks like a draw.
TEST(Hist1F, GetRandomRefusesAHistogramWithNothingToDraw) {
  Hist1F h("Silicon_Tesk", "", 5, 0, 1);
  EXPECT_THROW(h.GetRandom(0.5), std::runtime_error);
  h.SetBinContent(0, 5);  // under- and overflow do not count
  h.SetBinContent(6, 5);
  EXPECT_THROW(h.GetRandom(0.5), std::runtime_error);
}

TEST(HistTitle, SplitsAtSemicolonsKeepingBlanks) {
  struct Case {
    const char* full;
    const char* title;
    const char* x;
    const char* y;
  } cases[] = {
      {" ; x [um]; y [um]", " ", " x [um]", " y [um]"},
      {"Entries; # of e-h pairs;", "Entries", " # of e-h pairs", ""},
      {" CSA Time Resolution; Time [ns]; Entries  ", " CSA Time Resolution", " Time [ns]",
       " Entries  "},
      {" BB Time Resolution; Time [ns]; Entries ", " BB Time Resolution", " Time [ns]", " Entries "},
      {"CSA Jitter; Time [ns]; ", "CSA Jitter", " Time [ns]", " "},
      {" ", " ", "", ""},
  };
  // Parts that are absent come back empty, while a part made of blanks stays as it is. The full
  // title must return the exact input, including a trailing semicolon, so it cannot be rebuilt
  // from the non-empty parts alone.
  for (const Case& c : cases) {
    const Hist1F h("h", c.full, 1, 0, 1);
    EXPECT_EQ(h.GetTitle(), c.title) << c.full;
    EXPECT_EQ(h.GetAxis('X').style.title, c.x) << c.full;
    EXPECT_EQ(h.GetAxis('Y').style.title, c.y) << c.full;
    EXPECT_EQ(h.GetFullTitle(), c.full);
  }
  // A map reads a fourth part as its z title.
  const Hist2F tw("twtothist", "CSA Time Over Threshold; Time over Threshold [ns];  T_arrival;  ",
                  250, 0, 20, 250, 0, 5);
  EXPECT_EQ(tw.GetAxis('Y').style.title, "  T_arrival");
  EXPECT_EQ(tw.GetAxis('Z').style.title, "  ");
  EXPECT_EQ(tw.GetFullTitle(), "CSA Time Over Threshold; Time over Threshold [ns];  T_arrival;  ");
}

TEST(HistAxes, StyleSettersReachTheNamedAxis) {
  // What the window's SetHStyle(h, 0.06) does.
  Hist1F h("h", "", 10, 0, 1);
  h.SetTitleSize(0.06, 'Y');
  h.SetTitleSize(0.06, 'X');
  h.SetTitleOffset(0.9, 'X');
  h.SetTitleOffset(0.6, 'Y');
  h.SetLabelSize(0.06, 'Y');
  // The axis letter is accepted in lower case too.
  h.SetLabelSize(0.06, 'x');
  // The third argument sets optimizeDivisions. The x axis keeps its default of 510, so the call
  // reaches the y axis alone.
  h.SetNdivisions(4, 'Y', true);
  const kit::AxisStyle x = h.GetAxis('X').style, y = h.GetAxis('Y').style;
  EXPECT_EQ(x.titleSize, 0.06);
  EXPECT_EQ(y.titleSize, 0.06);
  EXPECT_EQ(x.titleOffset, 0.9);
  EXPECT_EQ(y.titleOffset, 0.6);
  EXPECT_EQ(x.labelSize, 0.06);
  EXPECT_EQ(y.labelSize, 0.06);
  EXPECT_EQ(y.ndivisions, 4);
  EXPECT_TRUE(y.optimizeDivisions);
  EXPECT_EQ(x.ndivisions, 510);
}

TEST(Hist2F, IndexingUnderflowOverflowAndVariableAxes) {
  Hist2F h("m", " ; x [um]; y [um]", 1, 0, 1, 1, 0, 1);
  // The map starts with a single cell and gets its real binning here, with equal bins in x and
  // given edges in y.
  ASSERT_TRUE(h.SetBins(4, 0.0, 4.0, std::vector<double>{0, 1, 3}));
  EXPECT_EQ(h.GetNbinsX(), 4);
  EXPECT_EQ(h.GetNbinsY(), 2);
  // Each row holds the four bins plus under- and overflow, so the stride is 6 and cell (2, 1) has
  // index 8.
  EXPECT_EQ(h.GetBin(2, 1), 1 * 6 + 2);
  h.Fill(1.5, 2.0, 2.0);
  EXPECT_EQ(h.GetBinContent(2, 2), 2.0);
  EXPECT_EQ(h.GetBinContent(h.GetBin(2, 2)), 2.0);
  // This is underflow in x and overflow in y, so it lands in cell (0, 3).
  h.Fill(-1, 5);
  EXPECT_EQ(h.GetBinContent(0, 3), 1.0);
  h.SetBinContent(5, 3, 7);  // the overflow corner
  EXPECT_EQ(h.GetBinContent(5, 3), 7.0);
  // Each index has to be checked by itself: with a stride of 6, cell (6, 1) would have index 12,
  // which is the valid cell (0, 2).
  h.SetBinContent(6, 1, 9);  // beyond the overflow: ignored
  h.SetBinContent(1, -1, 9);
  EXPECT_EQ(h.GetBinContent(6, 1), 0.0);
  // The 1 and the 7 in the border cells are left out of the sum.
  EXPECT_DOUBLE_EQ(h.Integral(), 2.0);
  int ix = 0, iy = 0;
  h.GetMaximumBin(ix, iy);
  EXPECT_EQ(ix, 2);
  EXPECT_EQ(iy, 2);
  // One bad axis refuses the whole call, although the x edges alone would be acceptable.
  EXPECT_FALSE(h.SetBins(std::vector<double>{0, 1}, std::vector<double>{1, 0}));
  EXPECT_EQ(h.GetNbinsX(), 4) << "a refused rebinning keeps the old binning";
}

TEST(Hist2F, MeansFromFillsOrFromCellCentres) {
  Hist2F h("m", "", 10, 0, 10, 10, 0, 10);
  h.Fill(1.0, 2.0);
  h.Fill(3.0, 4.0);
  // The filled values give (1 + 3) / 2 = 2. Both lie on lower edges, so cell centres would have
  // given 2.5 and the two sources can be told apart.
  EXPECT_DOUBLE_EQ(h.GetMean(1), 2.0);
  EXPECT_DOUBLE_EQ(h.GetMean(2), 3.0);
  EXPECT_DOUBLE_EQ(h.GetRMS(1), 1.0);
  h.Reset();
  h.SetBinContent(2, 3, 1.0);  // centre (1.5, 2.5)
  EXPECT_DOUBLE_EQ(h.GetMean(1), 1.5);
  EXPECT_DOUBLE_EQ(h.GetMean(2), 2.5);
}

TEST(Hist2F, EditScopeWritesRawContents) {
  Hist2F h("chist", "", 100, 0, 100, 50, 0, 50);
  {
    // The inner block closes the edit scope before h is read again. The raw array includes the
    // border cells, so positions must come from Index and the loops run from 1 to Nx and Ny.
    auto e = h.Edit();
    float* d = e.Data();
    for (int iy = 1; iy <= e.Ny(); ++iy)
      for (int ix = 1; ix <= e.Nx(); ++ix) d[e.Index(ix, iy)] = 1.0f;
    e.SetBinContent(200, 1, 5);  // checked access ignores bins outside
    // The fill adds to the raw 1 already in cell (11, 11), which makes 3.
    e.Fill(10.5, 10.5, 2.0);
  }
  EXPECT_DOUBLE_EQ(h.Integral(), 100 * 50 + 2.0);
  EXPECT_EQ(h.GetBinContent(11, 11), 3.0);
  // The 5000 ones average to 50 in x, and the extra weight of 2 sits at 10.5, the centre of its
  // cell.
  EXPECT_NEAR(h.GetMean(1), (50.0 * 5000 + 2 * 10.5) / 5002, 1e-9)
      << "after a raw write the statistics come from the contents";
  const auto before = h.Version();
  { auto e = h.Edit(); }
  // The version rises even though this scope wrote nothing, so a higher version does not prove
  // that the contents differ.
  EXPECT_GT(h.Version(), before) << "closing an edit scope tells the view";
}

TEST(Hist2F, GetRandom2PicksCellsByContent) {
  Hist2F h("m", "", 2, 0, 2, 2, 0, 2);
  h.SetBinContent(2, 1, 1.0);
  h.SetBinContent(1, 2, 3.0);
  double x = 0, y = 0;
  // The first number picks the cell and the other two place the point inside it. Cell (2, 1) comes
  // first with 1 of the total 4, so 0.1 selects it and the halves give its middle. The later 0.9
  // falls into cell (1, 2), where fractions 0 and 1 give its left and upper edges.
  h.GetRandom2(0.1, 0.5, 0.5, x, y);
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 0.5);
  h.GetRandom2(0.9, 0.0, 1.0, x, y);
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_DOUBLE_EQ(y, 2.0);
  h.Reset();
  EXPECT_THROW(h.GetRandom2(0.5, 0.5, 0.5, x, y), std::runtime_error);
}

TEST(HistCopies, AreIndependentSnapshots) {
  Hist1F h("h", "a;b;c", 5, 0, 5);
  h.Fill(1.5);
  h.SetLineColor(4);
  Hist1F copy(h);
  h.Fill(1.5);
  EXPECT_EQ(copy.GetBinContent(2), 1.0);
  EXPECT_EQ(copy.GetLine().color, 4);
  EXPECT_EQ(copy.GetName(), "h");
  // Contents, style and name are copied, but the copy gets an identity of its own.
  EXPECT_NE(copy.Id(), h.Id());
  copy = h;
  EXPECT_EQ(copy.GetBinContent(2), 2.0);
}

// Copying a map must not see a half-written edit. The worker gives all cells the same value within
// one edit scope, so a copy holding two different values would reveal a torn read.
TEST(HistThreads, AWorkerFillsWhileAReaderCopies) {
  Hist2F h("ctothist", "", 200, 0, 200, 100, 0, 100);
  std::atomic<bool> done{false};
  std::atomic<bool> readerStarted{false};
  std::thread worker([&] {
    // Start filling only once the reader copies, so the two really overlap on a busy machine.
    while (!readerStarted) std::this_thread::yield();
    for (int step = 0; step < 200; ++step) {
      // The scope is opened anew in each step and ends with it, so a reader can get its copy
      // between two steps.
      auto e = h.Edit();
      float* d = e.Data();
      for (int iy = 1; iy <= e.Ny(); ++iy)
        for (int ix = 1; ix <= e.Nx(); ++ix) d[e.Index(ix, iy)] = static_cast<float>(step);
    }
    done = true;
  });
  int copies = 0;
  // The body runs at least once, which guarantees one copy and releases the waiting worker;
  // testing done first could skip both.
  do {
    readerStarted = true;
    const Hist2F snap(h);
    // Every snapshot is one whole step: all cells hold the same value.
    auto r = snap.Read();
    const float first = r.Data()[r.Index(1, 1)];
    // Strides of 7 and 13 sample cells across the whole map while keeping each pass short, so more
    // copies fit in while the worker runs.
    for (int iy = 1; iy <= r.Ny(); iy += 7)
      for (int ix = 1; ix <= r.Nx(); ix += 13) ASSERT_EQ(r.Data()[r.Index(ix, iy)], first);
    ++copies;
  } while (!done);
  worker.join();
  EXPECT_GT(copies, 0);
  // The worker has been joined, so the map holds its last step, 199, up to the far corner.
  EXPECT_EQ(h.GetBinContent(200, 100), 199.0);
}

}  // namespace

#if VQTEST_DATA_LIMIT
// A rebinning whose cells cannot be had leaves the map as it was: no binning that its contents do
// not match.
TEST(Hist2FDeathTest, ARebinWithoutTheMemoryKeepsTheMap) {
  // This style runs the child as a fresh start of the test program, so it does not inherit threads
  // from earlier tests. The memory limit is applied in that child and leaves the other tests
  // alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent sees only the exit code, so the outcome is packed into it: 0 when the map survived,
  // 1 when it did not, and 100 when the limit could not be set. The map is built and filled before
  // the limit takes hold.
  auto scenario = [] {
    kit::Hist2F map("m", "", 100, 0, 100, 50, 0, 50);
    map.Fill(10.5, 20.5, 3);
    if (!vqtest::LimitDataTo(1024 * 1024)) return 100;
    bool thrown = false;
    try {
      map.SetBins(20000, 0, 1, 20000, 0, 1);  // 1.6 GB of cells
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    vqtest::LiftDataLimit();
    // Both bin counts and a filled cell are compared, because a new binning over old cells would
    // be as wrong as lost contents.
    return thrown && map.GetNbinsX() == 100 && map.GetNbinsY() == 50 && map.GetBinContent(11, 21) == 3 ? 0 : 1;
  };
  // _Exit ends the child at once, without exit handlers or static destructors, so the code from
  // the scenario is what the parent gets.
  EXPECT_EXIT(std::_Exit(scenario()), ::testing::ExitedWithCode(0), "");
}
#endif

// The sensor grid: sizing, electrodes, level changes, and the set-up's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/Parallel.h"
#include "solver/PotentialDriver.h"
#include "solver/Potentials.h"
#include "solver/ThreadPool.h"
#include "support/DataLimit.h"

namespace {

// The pitch of 300 um is first made 301, so three strips span 903 um. At 1.05 um that is 860
// columns, made odd as 859 and raised to 1025; 200 / 0.11 gives 1818, then 1817, then 2049 rows.
TEST(GridSizing, DefaultSensorPrintsItsLevelsAndSizes) {
  ConsoleCapture console;
  Potentials g;
  ASSERT_EQ(g.SetPitchWidthXY(200, 3, 300, 200, 1.05, 0.11), 0);
  EXPECT_TRUE(console.Has("Number of multigrid for potential calculation = 9")) << console.Text();
  EXPECT_TRUE(console.Has("Bin size y = 0.0976086 micron ")) << console.Text();
  EXPECT_TRUE(console.Has("Number of bin: X = 1025, Y =  2049")) << console.Text();
  EXPECT_EQ(g.Getlevels(), 9);
  // The step is the extent divided by the number of nodes, not by the number of intervals between
  // them.
  EXPECT_NEAR(g.GetBinSizex(), 903.0 / 1025, 1e-12);
  EXPECT_NEAR(g.GetBinSizey(), 200.0 / 2049, 1e-12);
  // Pitch and width are counted in whole columns of the final step: 301 / 0.88098 = 341.7 becomes
  // 341, and 201 / 0.88098 = 228.2 becomes 228.
  EXPECT_EQ(g.Getpitch(), 341);
  EXPECT_EQ(g.Getwidth(), 228);
  EXPECT_EQ(g.Getmipcharge(), 200 * 75);
}

// The first six members are the request, the last three the grid expected from it.
struct SizingCase {
  int thickness, strips;
  double pitch, width, stepX, stepY;
  int xmax, ymax, levels;
};

TEST(GridSizing, SizesOfKnownSensors) {
  // One level count serves both directions, so a short side is raised too. The 50 um sensor needs
  // 453 rows but gets 1025, because nine levels require size - 1 to be a multiple of 1024.
  const SizingCase cases[] = {
      {200, 3, 300, 200, 1.05, 0.11, 1025, 2049, 9},    // defaults
      {200, 3, 300, 200, 0.93, 0.10, 1025, 2049, 9},    // the run after the step entries are rewritten
      {200, 3, 300, 200, 1.05, 0.021, 2049, 10241, 10}, // with a gain-implant species
      {300, 3, 300, 200, 1.05, 0.11, 1025, 3073, 9},
      {50, 3, 1300, 1200, 1.05, 0.11, 4097, 1025, 9},
      {20, 1, 50, 20, 1.05, 0.51, 65, 65, 5},
  };
  for (const auto& c : cases) {
    const GridSizing g = SizeGrid(c.thickness, c.strips, c.pitch, c.width, c.stepX, c.stepY);
    SCOPED_TRACE(testing::Message() << c.thickness << " um, steps " << c.stepX << " x " << c.stepY);
    EXPECT_EQ(g.refusal, "");
    EXPECT_EQ(g.xmax, c.xmax);
    EXPECT_EQ(g.ymax, c.ymax);
    EXPECT_EQ(g.levels, c.levels);
  }
}

// Each size is the smallest not below the odd raw size whose chain n -> n / 2 + 1 stays odd down to
// the coarsest level, i.e. with (size - 1) divisible by 2^(levels + 1).
TEST(GridSizing, EverySizeOfTheLevelChainIsOdd) {
  for (int thickness = 3; thickness <= 400; thickness += 7) {
    for (double stepY : {0.021, 0.11, 0.5}) {
      const GridSizing g = SizeGrid(thickness, 3, 101, 51, 1.05, stepY);
      // Refused combinations have no usable size and are passed over.
      if (!g.refusal.empty()) continue;
      int raw = static_cast<int>(thickness / stepY);
      if (raw % 2 == 0) --raw;
      const int unit = 1 << (g.levels + 1);
      // Searching upwards one by one finds the smallest fitting size without repeating the
      // sizing's own arithmetic. With nine levels the unit is 1024, so a raw size of 1817 leads to
      // 2049.
      int expect = raw;
      while ((expect - 1) % unit != 0) ++expect;
      ASSERT_EQ(g.ymax, expect) << thickness << " um at " << stepY;
      // The walk covers the finest size and one more for each level. From 2049 with nine levels it
      // runs 2049, 1025, 513 and so on down to 5.
      for (int n = g.ymax, k = 0; k <= g.levels; ++k, n = n / 2 + 1) ASSERT_EQ(n % 2, 1);
    }
  }
}

TEST(GridSizing, PitchWidthAndStripCountAreMadeOdd) {
  struct {
    double in, out;
  } parity[] = {{300, 301}, {300.5, 301.5}, {301, 301}, {200, 201}};
  // The whole part decides the parity and the fraction is kept: 300.5 counts as even and becomes
  // 301.5. Pitch and width are tried separately, the width under a pitch of 1001 um so that it
  // stays below it.
  for (const auto& p : parity) {
    const GridSizing g = SizeGrid(200, 3, p.in, 1, 1.05, 0.11);
    EXPECT_EQ(g.pitch, p.out) << p.in;
    EXPECT_EQ(SizeGrid(200, 3, 1001, p.in, 1.05, 0.11).width, p.out) << p.in;
  }
  EXPECT_EQ(SizeGrid(200, 4, 301, 201, 1.05, 0.11).nstrips, 5);
  EXPECT_EQ(SizeGrid(200, 3, 301, 201, 1.05, 0.11).nstrips, 3);
}

// A grid sized again from the sizes a sizing gave is the same grid, whatever steps gave them.
TEST(GridSizing, StoredSizesGiveTheGridTheyCameFrom) {
  const SizingCase cases[] = {
      {200, 3, 300, 200, 0.93, 0.10, 1025, 2049, 9},
      {200, 3, 300, 200, 1.05, 0.021, 2049, 10241, 10},
      {20, 1, 50, 20, 1.05, 0.51, 65, 65, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thickness << " um, steps " << c.stepX << " x " << c.stepY);
    ConsoleCapture console;
    Potentials run, stored;
    ASSERT_EQ(run.SetPitchWidthXY(c.thickness, c.strips, c.pitch, c.width, c.stepX, c.stepY), 0);
    const std::string runLines = console.Text();
    console.Clear();
    // This grid is given the node counts and the level count in place of the steps. The original
    // pitch and width are passed again, so they have to be made odd here as well.
    ASSERT_EQ(stored.SetPitchWidthNodes(c.thickness, c.strips, c.pitch, c.width, c.xmax, c.ymax, c.levels), 0);
    EXPECT_EQ(console.Text(), runLines);
    EXPECT_EQ(stored.GetXMAX(), run.GetXMAX());
    EXPECT_EQ(stored.GetYMAX(), run.GetYMAX());
    EXPECT_EQ(stored.Getlevels(), run.Getlevels());
    // The steps must agree exactly, not nearly: both grids divide the same extent by the same
    // number of nodes.
    EXPECT_EQ(stored.GetBinSizex(), run.GetBinSizex());
    EXPECT_EQ(stored.GetBinSizey(), run.GetBinSizey());
    EXPECT_EQ(stored.Getpitch(), run.Getpitch());
    EXPECT_EQ(stored.Getwidth(), run.Getwidth());
    EXPECT_EQ(stored.Getnstrips(), run.Getnstrips());
    EXPECT_EQ(stored.Getmipcharge(), run.Getmipcharge());
    // Making the pitch odd does not depend on the steps, so a sizing at 1 um gives the same 301 um
    // for a pitch of 300.
    EXPECT_EQ(stored.GetPitchUm(), SizeGrid(c.thickness, c.strips, c.pitch, c.width, 1, 1).pitch);
    EXPECT_EQ(stored.GetThicknessUm(), c.thickness);
  }
}

TEST(GridSizing, StoredSizesThatNoSizingGivesAreRefused) {
  const struct {
    int strips, xmax, ymax, levels;
    const char* cause;
  } cases[] = {
      {3, 1024, 2049, 9, "not odd"},
      {3, 1025, 2049, 10, "the chain 3 -> 2 after nine levels"},
      {3, 1, 2049, 9, "too few columns"},
      {3, 1025, 2049, 0, "no level"},
      {3, 1025, 2049, 1000, "absurd level count"},
      {3, 1 << 30, 2049, 9, "too many columns"},
      {3, 5, 2049, 1, "the strips get fewer than three columns"},
      {0, 1025, 2049, 9, "no strip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    // For 5 columns over 903 um the step is 180.6 um, so a pitch of 301 um covers a single column.
    // For ten levels, 1025 shrinks to 3 after nine halvings and then to 3 / 2 + 1 = 2, which is
    // even.
    EXPECT_NE(SizeGridNodes(200, c.strips, 300, 200, c.xmax, c.ymax, c.levels).refusal, "");
    ConsoleCapture console;
    Potentials g;
    // The grid first gets a valid size, so that a refusal has something to leave untouched.
    ASSERT_EQ(g.SetPitchWidthXY(200, 3, 300, 200, 1.05, 0.11), 0);
    console.Clear();
    EXPECT_EQ(g.SetPitchWidthNodes(200, c.strips, 300, 200, c.xmax, c.ymax, c.levels), 1);
    EXPECT_EQ(g.GetXMAX(), 1025);
    EXPECT_EQ(console.Text(), "");
  }
  EXPECT_NE(SizeGridNodes(200, 3, 300, 400, 1025, 2049, 9).refusal, "") << "width above the pitch";
  EXPECT_NE(SizeGridNodes(0, 3, 300, 200, 1025, 2049, 9).refusal, "") << "no thickness";
}

TEST(GridSizing, MinusOneStripsGiveTheEmptyGrid) {
  // A strip count of -1 is accepted by the constructor as a request for no grid, and everything
  // read from it is 0.
  const Potentials g(300, -1, 200, 30);
  EXPECT_TRUE(g.IsEmpty());
  EXPECT_EQ(g.GetXMAX(), 0);
  EXPECT_EQ(g.GetYMAX(), 0);
  EXPECT_EQ(g.GetBinSizex(), 0);
  EXPECT_EQ(g.GetBinSizey(), 0);
  EXPECT_EQ(g.Getlevels(), 0);
  EXPECT_EQ(g.Getmipcharge(), 0);
}

// The electrodes of a freshly sized grid, for each read-out side and strip type.
TEST(BoundaryConditions, ElectrodesByReadoutSideAndStripType) {
  // With n strips the bias of 50 V lies on the strips and the back is at 0; with p strips it is
  // the other way round. The weighting potential is 1 on the side that is read out and 0 on the
  // remaining electrodes, whatever the strip type.
  struct Case {
    bool readoutTop;
    unsigned char strip;
    double back, readStripW, backW, readStripD, otherStripW;
  } cases[] = {
      {true, kNType, 0, 1, 0, 50, 0},
      {false, kNType, 0, 0, 1, 50, 0},
      {true, kPType, 50, 1, 0, 0, 0},
      {false, kPType, 50, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    Potentials g;
    ASSERT_EQ(g.SetPitchWidthXY(200, 3, 300, 200, 1.05, 0.11), 0);
    // Voltages and doping types come before the boundary conditions, which turn them into node
    // values.
    g.SetV(50, 10);
    g.SetDoping(c.strip, c.strip == kNType ? kPType : kNType);
    g.SetBoundaryConditions(c.readoutTop);
    const int top = g.GetYMAX() - 1;
    SCOPED_TRACE(testing::Message() << "top read-out " << c.readoutTop << ", strip type " << int(c.strip));
    for (int i : {0, 500, 1024}) {
      EXPECT_EQ(g.Getdpot(0, i), c.back);
      EXPECT_EQ(g.Getwpot(0, i), c.backW);
      EXPECT_EQ(g.Getfix(0, i), kElectrodeNode);
    }
    // Strips at columns 57-284, 398-625 (read out) and 739-966.
    for (int i : {398, 511, 625}) {
      // The central strip keeps its own node kind even when the back is read out; then its
      // weighting potential alone changes, to 0.
      EXPECT_EQ(g.Getfix(top, i), kReadoutStripNode);
      EXPECT_EQ(g.Getwpot(top, i), c.readStripW);
      EXPECT_EQ(g.Getdpot(top, i), c.readStripD);
    }
    for (int i : {57, 284, 739, 966}) {
      EXPECT_EQ(g.Getfix(top, i), kElectrodeNode);
      EXPECT_EQ(g.Getwpot(top, i), c.otherStripW);
      EXPECT_EQ(g.Getdpot(top, i), c.readStripD);
    }
    // These are the columns just outside the six strip edges, so a strip one column too wide on
    // either side is caught.
    for (int i : {56, 285, 397, 626, 738, 967})
      EXPECT_EQ(g.Getfix(top, i), kFreeNode) << i;
    // Electrodes lie on the face row alone; the node right below the strip is free.
    EXPECT_EQ(g.Getfix(top - 1, 511), kFreeNode);
  }
}

TEST(BoundaryConditions, WithOneStripItIsTheReadoutStrip) {
  Potentials g;
  ASSERT_EQ(g.SetPitchWidthXY(100, 1, 51, 21, 1.05, 0.11), 0);
  g.SetV(10, 1);
  g.SetDoping(kNType, kPType);
  g.SetBoundaryConditions(true);
  const int top = g.GetYMAX() - 1;
  int readout = 0, other = 0;
  for (int i = 0; i < g.GetXMAX(); ++i) {
    readout += g.Getfix(top, i) == kReadoutStripNode;
    other += g.Getfix(top, i) == kElectrodeNode;
  }
  // The strip covers exactly as many nodes as the width in columns says, and no node of the top
  // row belongs to another electrode.
  EXPECT_EQ(readout, static_cast<int>(g.Getwidth()));
  EXPECT_EQ(other, 0);
}

// Every refusal names its cause and leaves the grid as it was.
TEST(SetupRefusal, EachCauseLeavesTheGridAsItWas) {
  struct Case {
    const char* what;
    int thickness, strips;
    double pitch, width, bias, stepY;
    const char* cause;
  } cases[] = {
      {"thickness 0", 0, 3, 300, 200, 200, 0.1, "thickness"},
      {"thickness below the step", 1, 3, 300, 200, 200, 2, "thickness"},
      {"thickness of two steps", 2, 3, 300, 200, 200, 1, "thickness"},
      {"width greater than the pitch", 200, 3, 101, 151, 200, 0.1, "greater than the pitch"},
      {"width under three columns", 200, 3, 301, 1, 200, 0.1, "width"},
      {"pitch under three columns", 200, 1, 3, 1, 200, 0.1, "columns"},
      {"bias 0", 200, 3, 300, 200, 0, 0.1, "bias"},
      {"a grid beyond the memory", 4000, 101, 3001, 201, 200, 0.1, "memory"},
  };
  Settings s = PlainSensor(200, 200, 10);
  s.SetStepx(1);
  Potentials g;
  // A small valid grid of 65 x 65 nodes with its electrodes set stands in place before the
  // refusals, so that changes to its sizes, steps or potentials would show.
  ASSERT_EQ(g.SetPitchWidthXY(20, 1, 51, 21, 1.05, 0.51), 0);
  g.SetV(20, 1);
  g.SetDoping(kNType, kPType);
  g.SetBoundaryConditions(true);
  const int xmax = g.GetXMAX(), ymax = g.GetYMAX();
  const double binx = g.GetBinSizex(), biny = g.GetBinSizey();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.SetStepy(c.stepY);
    const std::string cause = SetupRefusal(s, c.thickness, c.strips, c.pitch, c.width, c.bias);
    EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
    ConsoleCapture console;
    // The bias is no argument of the sizing, so a zero bias can be refused by the set-up check but
    // not by this call.
    if (c.bias != 0) {
      EXPECT_EQ(g.SetPitchWidthXY(c.thickness, c.strips, c.pitch, c.width, s.GetStepx(), s.GetStepy()), 1);
    }
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(g.GetXMAX(), xmax);
    EXPECT_EQ(g.GetYMAX(), ymax);
    EXPECT_EQ(g.GetBinSizex(), binx);
    EXPECT_EQ(g.GetBinSizey(), biny);
    // The middle of the top row is on the strip, which still holds the 20 V set before the loop.
    EXPECT_EQ(g.Getdpot(g.GetYMAX() - 1, g.GetXMAX() / 2), 20);
  }
  s.SetStepy(0.1);
  EXPECT_EQ(SetupRefusal(s, 200, 3, 301, 301, 200), "") << "a width equal to the pitch is accepted";
}

TEST(SetupRefusal, TheSolveOfARefusedGridShowsTheCauseOnRedAndChangesNothing) {
  auto display = std::make_shared<RecordingDisplay>();
  Settings s = PlainSensor(200, 200, 10);
  s.SetDisplay(display);
  s.SetStepx(1);
  s.SetStepy(0.1);
  Potentials g;
  ASSERT_EQ(g.SetPitchWidthXY(20, 1, 51, 21, 1.05, 0.51), 0);
  ConsoleCapture console;
  // The width of 151 um exceeds the pitch of 101 um, so the solve stops before it sizes anew. It
  // reports one status and leaves the 65 x 65 grid in place.
  EXPECT_EQ(SolvePotentials(s, g, 200, 3, 101, 151), SolveStatus::kFailed);
  ASSERT_EQ(display->statuses.size(), 1u);
  EXPECT_NE(display->statuses[0].first.find("width is greater than the pitch"), std::string::npos);
  EXPECT_EQ(display->statuses[0].second, statuscolor::kRed);
  EXPECT_EQ(g.GetXMAX(), 65);
  EXPECT_EQ(g.GetYMAX(), 65);
}

TEST(LevelChanges, RestrictionInjectsAndRefinementRestoresTheElectrodes) {
  Potentials g;
  ASSERT_EQ(g.SetPitchWidthXY(20, 1, 51, 21, 1.05, 0.51), 0);  // 65 x 65, 5 levels
  g.SetV(20, 1);
  g.SetDoping(kNType, kPType);
  g.SetBoundaryConditions(true);
  // The two face rows are skipped because they hold the electrode values, which the checks after
  // the refinement expect to find again.
  for (int j = 1; j < g.GetYMAX() - 1; ++j)
    for (int i = 0; i < g.GetXMAX(); ++i) g.SetdPotential(j, i, 0.5 * j);
  g.Restriktor();
  EXPECT_EQ(g.Getref(), 1);
  EXPECT_EQ(g.GetXMAX(), 33);
  EXPECT_EQ(g.GetYMAX(), 33);
  // Injection copies every second node without averaging: coarse node (5, 7) is fine node (10,
  // 14), whose value is 0.5 * 10.
  EXPECT_EQ(g.Getdpot(5, 7), 0.5 * 10);
  g.Prolongation(true);
  EXPECT_EQ(g.Getref(), 0);
  EXPECT_EQ(g.GetXMAX(), 65);
  EXPECT_EQ(g.GetYMAX(), 65);
  const int top = g.GetYMAX() - 1;
  for (int i = 0; i < g.GetXMAX(); ++i) {
    EXPECT_EQ(g.Getdpot(0, i), 0);
    EXPECT_EQ(g.Getwpot(0, i), 0);
    // Between the strips the top row is free, so fixed values are expected on the strip nodes
    // alone.
    if (g.Getfix(top, i) == kReadoutStripNode) {
      EXPECT_EQ(g.Getdpot(top, i), 20) << i;
      EXPECT_EQ(g.Getwpot(top, i), 1) << i;
    }
  }
  // A potential linear in y and constant in x is interpolated exactly below the strip face.
  for (int j = 1; j < top - 2; ++j)
    for (int i : {20, 21}) EXPECT_DOUBLE_EQ(g.Getdpot(j, i), 0.5 * j) << j << ", " << i;
}

}  // namespace

namespace {

// A memory limit that holds while it lives.
class MemoryLimitOverride {
 public:
  // The limit is global to the process. The destructor ends the override even when a failed
  // assertion leaves the test early, but it does not bring back an enclosing override, so these
  // objects should not be nested.
  explicit MemoryLimitOverride(double bytes) { OverrideMemoryLimit(bytes); }
  ~MemoryLimitOverride() { OverrideMemoryLimit(0); }
};

// The messages write GB for this binary unit, as in 1.5 * kGiB giving "1.5 GB".
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// The first number after `prefix` in text, or -1.
double NumberAfter(const std::string& text, const std::string& prefix) {
  // The number may be followed by other text, since std::stod stops at the first character that
  // does not belong to it. The -1 for a missing prefix fails the checks for a positive step.
  const auto at = text.find(prefix);
  return at == std::string::npos ? -1 : std::stod(text.substr(at + prefix.size()));
}

// Whether a potential run started with these step entries fits: its set-up grid and the grid of
// its solve, sized from the steps the set-up writes back.
bool RunFits(int thickness, int strips, double pitch, double width, double xEntry, double yEntry) {
  Settings s;
  s.SetStepx(xEntry);
  s.SetStepy(yEntry);
  // The steps are read back from the settings instead of using the arguments, so the sizing sees
  // the entries as the settings hold them.
  const GridSizing setUp = SizeGrid(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy());
  if (!setUp.refusal.empty()) return false;
  // The written-back steps differ from the first ones and can lead to a larger grid, so a first
  // grid that fits is not enough.
  s.SetStepx(NextStepEntry(setUp.binx));
  s.SetStepy(NextStepEntry(setUp.biny));
  return SizeGrid(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy()).refusal.empty();
}

}  // namespace

// A grid beyond the memory is named with its size, its need and the limit, with the smallest step
// that fits the whole potential run.
TEST(SetupRefusal, AGridBeyondTheMemoryNamesTheWayOut) {
  const struct {
    const char* what;
    int thickness, strips;
    double pitch, width, xEntry, yEntry, limit;
    bool gainImplant;  // the run then takes its own y step, so only an x step can help
    const char* grid;
    const char* wayOut;  // "y", "x" or "none"
  } cases[] = {
      // 2000 um at the steps its first set-up writes back: 14.8 GB against 11.8 GB.
      {"thick sensor", 2000, 3, 300, 200, 0.44, 0.10, 11.8 * kGiB, false, "the grid of 4097 x 20481 nodes", "y"},
      {"wide sensor", 10, 3, 1000, 200, 0.1, 0.1, 200e6, false, "the grid of 20481 x 1025 nodes", "x"},
      {"gain implant", 20, 3, 300, 200, 1, kGainImplantStepYEntry, 100e6, true, "the grid of 1025 x 1025 nodes", "x"},
      {"nothing fits", 200, 3, 300, 200, 1, 0.1, 1e6, false, "the grid of 1025 x 2049 nodes", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own limit, which ends with the pass through the loop.
    const MemoryLimitOverride limit(c.limit);
    Settings s;
    s.SetStepx(c.xEntry);
    s.SetStepy(c.yEntry);
    if (c.gainImplant) s.gainDoping = kBoron;
    const std::string cause = SetupRefusal(s, c.thickness, c.strips, c.pitch, c.width, 200);
    // Searching backwards from position 0 finds the text only at the very start, so the message
    // must open with the grid's size.
    EXPECT_EQ(cause.rfind(c.grid, 0), 0u) << cause;
    EXPECT_NE(cause.find(" (the memory limit)"), std::string::npos) << cause;
    const double need = NumberAfter(cause, "needs about ");
    const double held = NumberAfter(cause, ", more than ");
    EXPECT_GT(need, held) << cause;
    const std::string w = c.wayOut;
    if (w == "none") {
      EXPECT_NE(cause.find("; no step up to 2 um fits: the sensor must be thinner or narrower"), std::string::npos)
          << cause;
      continue;
    }
    const double step = NumberAfter(cause, w == "y" ? "; a y step of " : "; an x step of ");
    ASSERT_GT(step, 0) << cause;
    // The step named fits the run, and a step 0.01 um smaller does not.
    const double x = w == "x" ? step : c.xEntry, y = w == "y" ? step : c.yEntry;
    EXPECT_TRUE(RunFits(c.thickness, c.strips, c.pitch, c.width, x, y)) << cause;
    // Together with the line before, this brackets the named step: it fits, and 0.01 um less does
    // not. Only the direction the message names is changed; the other keeps its entry.
    EXPECT_FALSE(RunFits(c.thickness, c.strips, c.pitch, c.width, w == "x" ? x - 0.01 : x, w == "y" ? y - 0.01 : y))
        << cause;
  }
  // Named under the machine's own limit.
  Settings s;
  s.SetStepx(0.01);
  s.SetStepy(0.01);
  // 200000 um at 0.01 um are 20 million rows by some 900000 columns, too many without any
  // override. This refusal has its own wording, without a comparison of two amounts.
  const std::string cause = SetupRefusal(s, 200000, 3, 3000, 200, 200);
  EXPECT_NE(cause.find("is more than the memory can hold"), std::string::npos) << cause;
}

TEST(SetupRefusal, MemoryAmountsShowTheDigitsThatTellThemApart) {
  const struct {
    double need, limit;
    const char* text;
  } cases[] = {
      {14.77 * kGiB, 11.8 * kGiB, "14.8 GB, more than 11.8 GB"},
      {11.84 * kGiB, 11.81 * kGiB, "11.84 GB, more than 11.81 GB"},
      {11.8123 * kGiB, 11.8121 * kGiB, "11.8123 GB, more than 11.8121 GB"},
      {1.5 * kGiB, 0.5 * kGiB, "1.5 GB, more than 0.5 GB"},
      {24.0 * 1024 * 1024, 16.0 * 1024 * 1024, "24 MB, more than 16 MB"},
  };
  // Both amounts get as many decimals as it takes to make them differ. 11.84 and 11.81 would both
  // read 11.8 and get two; 11.8123 and 11.8121 still agree at three and get four.
  for (const auto& c : cases) EXPECT_EQ(DescribeMemoryPair(c.need, c.limit), c.text);
  EXPECT_EQ(DescribeMemory(2.5 * kGiB), "2.5 GB");
  EXPECT_EQ(DescribeMemory(300.0 * 1024 * 1024), "300 MB");
}

// Thickness and strip count are converted to whole numbers only when they fit.
TEST(SetupRefusal, CountsBeyondWhatAGridHoldsAreNamed) {
  const struct {
    double thickness, strips;
    const char* refusal;  // "": converted
    int t, n;
  } cases[] = {
      {200.7, 3, "", 200, 3},
      {28633115, 3, "", 28633115, 3},  // 75 pairs per um still fit the grid's pair count
      {28633116, 3, "the thickness of 2.86331e+07 um is more than a grid can hold", 0, 0},
      {3e9, 3, "the thickness of 3e+09 um is more than a grid can hold", 0, 0},
      {1e10, 3, "the thickness of 1e+10 um is more than a grid can hold", 0, 0},
      {200, 1e10, "the strip count of 1e+10 is more than a grid can hold", 0, 0},
  };
  for (const auto& c : cases) {
    // The limit follows from 75 pairs per um in a 32-bit int: 28633115 * 75 = 2147483625 just fits
    // under 2147483647, and one um more does not. A refusal sets both counts to 0, even if the
    // other one was fine.
    const SensorCounts counts = CheckedSensorCounts(c.thickness, c.strips);
    EXPECT_EQ(counts.refusal, c.refusal);
    EXPECT_EQ(counts.thickness, c.t);
    EXPECT_EQ(counts.strips, c.n);
  }
}

#if VQTEST_DATA_LIMIT
namespace {

// Runs in the child of the death test below; the exit status counts what went wrong.
int GridAndThreadsUnderADataLimit() {
  int wrong = 0;
  auto check = [&wrong](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "wrong: %s\n", what);
      ++wrong;
    }
  };
  // Threads first, before any pass has started one whose stack could be used again: no stack fits.
  std::vector<char> marks(1000000, 0);
  // The buffer is allocated before the limit, so the pass needs no memory for its data. The status
  // 100 keeps a limit that could not be set apart from a count of failed checks.
  if (!vqtest::LimitDataTo(512 * 1024)) return 100;
  // The increments take no lock, which relies on the ranges not overlapping. A mark other than 1
  // means an element was skipped or visited twice.
  solver::ParallelPass(static_cast<long>(marks.size()), 1e7, [&](long b, long e) {
    for (long i = b; i < e; ++i) ++marks[i];
  });
  check(std::all_of(marks.begin(), marks.end(), [](char m) { return m == 1; }), "a pass covers its range once");
  {
    solver::ThreadPool pool(8);
    // Eight threads are asked for, but none can start, so the caller does the work alone.
    check(pool.Size() == 1, "a pool without threads has the caller only");
    std::vector<int> seen(100, 0);
    pool.For(100, true, [&](int, int b, int e) {
      for (int i = b; i < e; ++i) ++seen[i];
    });
    check(std::all_of(seen.begin(), seen.end(), [](int m) { return m == 1; }), "the pool covers its range once");
  }
  vqtest::LiftDataLimit();

  // A grid that cannot be had leaves the old one as it was; a solve without memory fails and says so.
  ConsoleCapture console;
  // A huge allowance lets the grid pass the check of its estimated need, so that the allocation
  // itself is what fails.
  OverrideMemoryLimit(1e15);
  Potentials small;
  check(small.SetPitchWidthXY(20, 1, 51, 21, 1.05, 0.51) == 0, "the small grid is set up");
  small.SetV(20, 1);
  small.SetDoping(kNType, kPType);
  small.SetBoundaryConditions(true);
  Potentials large;
  // The large grid is allocated before the data limit returns; its solve then has a grid but
  // cannot get its working memory.
  check(large.SetPitchWidthXY(200, 3, 300, 200, 1.05, 0.11) == 0, "the default grid is set up");
  if (!vqtest::LimitDataTo(8 * 1024 * 1024)) return 100;
  check(small.SetPitchWidthXY(200, 3, 300, 200, 1.05, 0.11) == 1, "a grid beyond the limit is refused");
  check(small.GetXMAX() == 65 && small.GetYMAX() == 65, "the refused grid keeps its size");
  check(small.Getdpot(64, 32) == 20, "the refused grid keeps its electrodes");
  Settings s = PlainSensor(200, 200, 10);
  auto display = std::make_shared<RecordingDisplay>();
  s.SetDisplay(display);
  large.SetV(200, 10);
  large.SetDoping(kNType, kPType);
  large.SetBoundaryConditions(true);
  check(large.Multigrid(s, true) == SolveStatus::kFailed, "a solve without memory fails");
  check(large.GetSolveReport().failure.find("memory") != std::string::npos, "the failure names the memory");
  check(!display->statuses.empty() && display->statuses.back().second == statuscolor::kRed, "it ends on red");
  // Both limits are lifted before returning, while the grids and settings are still alive.
  vqtest::LiftDataLimit();
  OverrideMemoryLimit(0);
  return wrong;
}

}  // namespace

TEST(DataLimitDeathTest, GridsThatCannotBeHadAndThreadsThatCannotStart) {
  // This style runs the test binary anew for the child, so no earlier test has started threads in
  // it, as the first part requires. The limits also stay out of the parent process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child leaves through std::_Exit, which runs no static destructors or exit handlers. Status
  // 0 means that no check failed.
  EXPECT_EXIT(std::_Exit(GridAndThreadsUnderADataLimit()), ::testing::ExitedWithCode(0), "");
}
#endif

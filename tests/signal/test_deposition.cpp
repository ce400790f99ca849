// Charge deposition: the pairs placed by the integer rules, the array layout, the array bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "SignalTestSupport.h"
#include "kit/Canvas.h"
#include "kit/Hist.h"
#include "signal/Deposition.h"

using signaltest::ConsoleCapture;

namespace {

// A sensor 300 um thick (2400 rows of 0.125 um, exact in binary) and 101 um wide.
class Deposition : public testing::Test {
 protected:
  Deposition() : grid(PotentialsAccess::Make(101, 2400, 1.0, 0.125, 1, 101, 51)), rng(4242), run(rng, 1) {
    run.energyLoss = LoadEnergyLossFile(signaltest::DataFile());
    s = signaltest::PlainRun();
    UseSource(kMipUniform, 75);
  }
  void UseSource(int type, double value) {
    s.SetParticleType(type);
    s.Live().particleValue = value;
    s.SetConstQFlag(type == kMipUniform || type == kMipNonUniform || type == kLaserTop);
    s.SetUniformQFlag(type == kMipUniform || type == kLaserTop);
    s.SetUserUniformQFlag(type == kLaserTop);
  }
  int Placed() const { return grid.Getmipcharge(); }
  double T() const { return grid.GetYMAX() * grid.GetBinSizey(); }

  Potentials grid;
  kit::Random rng;
  RunContext run;
  Settings s;
  std::vector<Carriers> carriers = std::vector<Carriers>(200000);
};

}  // namespace

TEST_F(Deposition, UniformTrackPlacesTheIntegerCounts) {
  struct Case {
    double pairsPerMicron;
    int precision;
    int placed;
  };
  // 75/um at P 1: slices 0 and 299 lose 23 and 22 pairs to the 0.3 um margins.
  // 49/um at P 49: one tracked pair per slice; slice 0's, at y = 0, is dropped.
  // 245/um at P 49: five per slice; those at y = 0, 0.2 and 299.8 are dropped.
  const Case cases[] = {{75, 1, 22455}, {49, 49, 299}, {245, 49, 1497}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairsPerMicron);
    UseSource(kMipUniform, c.pairsPerMicron);
    s.SetPrecision(c.precision);
    ConsoleCapture console;
    ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
    const int n = Placed();
    EXPECT_EQ(n, c.placed);
    EXPECT_TRUE(console.Has("Total number of pairs = " + std::to_string(static_cast<long long>(n) * c.precision)));
    EXPECT_TRUE(console.Has("MIP uniform charge deposition "));
    for (int i = 0; i < n; ++i) {
      const Carriers& e = carriers[i];
      const Carriers& h = carriers[n + i];
      ASSERT_EQ(e.Getinside(), kDrifting);
      ASSERT_EQ(h.Getinside(), kDrifting);
      ASSERT_EQ(e.GetCharge(), -1);
      ASSERT_EQ(h.GetCharge(), +1);
      ASSERT_EQ(e.Gety(), h.Gety());
      ASSERT_EQ(e.Getx(), h.Getx());
      ASSERT_GE(e.Gety(), 0.3);
      ASSERT_LT(e.Gety(), T() - 0.3);
      ASSERT_FALSE(e.GetGainPart());
    }
    EXPECT_EQ(carriers[2 * n].Getinside(), kUnused);
    carriers.assign(carriers.size(), Carriers());
  }
}

TEST_F(Deposition, FixedChargeScalesTheDrawsToTheEntry) {
  UseSource(kMipNonUniform, 75);
  ConsoleCapture console;
  ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
  EXPECT_TRUE(console.Has("MIP non-uniform charge deposition and Fixed amplitude "));
  // 75 pairs/um over 300 um, less the truncation of 301 slice totals and the margins.
  EXPECT_GT(Placed(), 22500 - 301 - 60);
  EXPECT_LE(Placed(), 22500);
}

TEST_F(Deposition, LandauAmplitudeFollowsTheThinLayerLaw) {
  UseSource(kMipLandau, 75);
  std::vector<int> totals;
  for (int event = 0; event < 101; ++event) {
    ConsoleCapture console;
    // A draw far in Landau's tail may not fit the array: it counts as a large deposit.
    const bool fits = CreateCharges(grid, carriers, 50, s, run) == 0;
    if (event == 0) {
      EXPECT_TRUE(console.Contains("# of particles from Landau MPV per micron MPV  = 77.77"));
      EXPECT_TRUE(console.Has("MIP non-uniform charge deposition and Landau amplitude "));
    }
    totals.push_back(fits ? Placed() : std::numeric_limits<int>::max());
  }
  std::sort(totals.begin(), totals.end());
  // Location 0.28 keV/um and width 0.0262 keV/um over 300 um at 3.6 eV: 23333 and 2185 pairs. The
  // median of Landau's distribution lies 1.36 widths above the location.
  const double median = totals[50];
  EXPECT_GT(median, 23333 + 0.3 * 2185);
  EXPECT_LT(median, 23333 + 3.0 * 2185);
}

TEST_F(Deposition, ADepositThatDoesNotFitPlacesNothing) {
  auto display = std::make_shared<signaltest::RecordingDisplay>();
  s.SetDisplay(display);
  std::vector<Carriers> storage(1100);
  std::span<Carriers> small(storage.data(), 1000);
  ConsoleCapture console;
  EXPECT_EQ(CreateCharges(grid, small, 50, s, run), 1);
  EXPECT_EQ(Placed(), 0);
  for (const Carriers& c : storage) ASSERT_EQ(c.Getinside(), kUnused);
  EXPECT_EQ(display->color, statuscolor::kRed);
  EXPECT_TRUE(console.Contains("the carrier array holds 1000"));
}

TEST_F(Deposition, TracksStayInsideTheSensor) {
  struct Case {
    double angle;
    bool randomAngle;
    int x0;
  };
  const Case cases[] = {{30, false, 1}, {-30, false, 100}, {50, false, 0}, {40, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    s.Live().angle = c.angle;
    s.batchRandomOn = c.randomAngle;
    ConsoleCapture console;
    ASSERT_EQ(CreateCharges(grid, carriers, c.x0, s, run), 0);
    EXPECT_EQ(console.Has("Angle set at = 45 deg"), c.angle >= 45);
    const int n = Placed();
    EXPECT_GT(n, 0);
    for (int i = 0; i < 2 * n; ++i) {
      ASSERT_GE(carriers[i].Getx(), 0);
      ASSERT_LT(carriers[i].Getx(), 101);
    }
  }
}

TEST_F(Deposition, LongPathsGetTheirSlices) {
  Potentials thick = PotentialsAccess::Make(11, 4000, 1.0, 0.125, 1, 11, 5);  // 500 um
  ConsoleCapture console;
  ASSERT_EQ(CreateCharges(thick, carriers, 5, s, run), 0);
  // 500 full slices of 75 pairs, the margins taking 23 + 22.
  EXPECT_EQ(thick.Getmipcharge(), 500 * 75 - 45);
}

TEST_F(Deposition, MissingDataFilePlacesNothing) {
  run.energyLoss = LoadEnergyLossFile("missing/Geant_Tesk.h5");
  {
    ConsoleCapture console;
    ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
    EXPECT_TRUE(console.Has("Total number of pairs = 0"));
    EXPECT_EQ(Placed(), 0);
  }
  {
    ConsoleCapture console;
    ASSERT_EQ(CreateChargesMipSide(grid, carriers, 100, s, run), 0);
    EXPECT_TRUE(console.Has(" Problem in opening the file Silicon_Tesk"));
    EXPECT_EQ(Placed(), 0);
  }
}

TEST_F(Deposition, EdgeSourcesFillTheSlicesAlongX) {
  // Edge laser, 10 pairs/um at P 3: slice k holds int(50 exp(-5k/1000)) pairs, int(that / 3) tracked.
  s.SetPrecision(3);
  s.Live().particleValue = 10;
  s.SetParticleType(kLaserEdge);
  ConsoleCapture console;
  ASSERT_EQ(CreateChargesLaserSide(grid, carriers, 100, s, run), 0);
  int expected = 0;
  for (int k = 0; k * 5 <= 101; ++k) expected += static_cast<int>(10 * 5 * std::exp(-5.0 * k / 1000)) / 3;
  const int n = Placed();
  EXPECT_EQ(n, expected);
  EXPECT_EQ(carriers[0].Getx(), 2);
  for (int i = 0; i < 2 * n; ++i) {
    ASSERT_LE(carriers[i].Getx(), 101 - 2);
    ASSERT_EQ(carriers[i].Gety(), 100);
  }
  EXPECT_EQ(carriers[2 * n].Getinside(), kUnused);

  // Edge MIP: five 1 um draws per 5 um slice, about the most probable 3 x 75 pairs/um... over 5 um.
  s.SetPrecision(1);
  ASSERT_EQ(CreateChargesMipSide(grid, carriers, 100000, s, run), 0);
  EXPECT_TRUE(console.Has("MIP SIDE"));
  const int mip = Placed();
  // 21 slices of 5 um, about 95 pairs/um on average; the depth is kept inside the sensor.
  EXPECT_GT(mip, 21 * 5 * 40);
  EXPECT_LT(mip, 21 * 5 * 400);
  EXPECT_LT(carriers[0].Gety(), T() - 0.3);
}

TEST_F(Deposition, AlphaUsesFiftyTimesTheRunPrecision) {
  RunContext alpha(rng, 5);
  alpha.energyLoss = run.energyLoss;
  s.SetAlphaRange(30);
  s.SetParticleType(kAlphaTop);
  for (int event = 0; event < 2; ++event) {
    grid.Setmipcharge(static_cast<int>(5000000 / 3.6 * 30 / 30));  // 1388888 real pairs
    ConsoleCapture console;
    ASSERT_EQ(CreateChargesAlphaTop(grid, carriers, 50, s, alpha), 0);
    EXPECT_EQ(s.GetPrecision(), 250);
    // 5555 generated; those within 0.3 um of the strip face (i / N <= 0.01) are dropped.
    EXPECT_EQ(Placed(), 5555 - 56);
    EXPECT_TRUE(console.Contains("Alpha range from "));
    EXPECT_TRUE(console.Has("Updating Canvas, Drawing Ellipses "));
  }
  // A range of 0 places nothing and prints no range line.
  s.SetAlphaRange(0);
  grid.Setmipcharge(0);
  ConsoleCapture console;
  ASSERT_EQ(CreateChargesAlphaBottom(grid, carriers, 50, s, alpha), 0);
  EXPECT_EQ(Placed(), 0);
  EXPECT_FALSE(console.Contains("Alpha range from "));
  EXPECT_TRUE(console.Has("Updating canvas, Drawing Ellipses "));
}

TEST_F(Deposition, XRayDepthIsKeptInsideTheSensor) {
  s.SetParticleType(kXRay);
  grid.Setmipcharge(2777);  // 10 keV in silicon
  ConsoleCapture console;
  ASSERT_EQ(CreateChargesXRay(grid, carriers, 50, 5000, s, run), 0);
  const int n = Placed();
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 2777);
  for (int i = 0; i < 2 * n; ++i) {
    ASSERT_LT(carriers[i].Gety(), T() - 0.3);
    ASSERT_GE(carriers[i].Gety(), T() - 0.3 - 2);
    ASSERT_GE(carriers[i].Getx(), 0);
    ASSERT_LT(carriers[i].Getx(), 101);
  }
}

TEST_F(Deposition, DrawsTheDepositOnTheDriftMap) {
  run.plots.driftCanvas = kit::Canvas::Create("DriftCanvas", "", 600, 400);
  run.plots.enhist = std::make_shared<kit::Hist1F>("Enhist", "", 100, 0, 1000);
  int maps = 0;
  run.plots.drawMap = [&](kit::Pad&) { ++maps; };
  auto display = std::make_shared<signaltest::RecordingDisplay>();
  s.SetDisplay(display);
  ConsoleCapture console;
  ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
  EXPECT_EQ(maps, 1);
  // One hollow marker per slice holding pairs, and every slice but the last in "Enhist".
  EXPECT_EQ(run.plots.driftCanvas->NumberOfItems(), 300);
  EXPECT_EQ(run.plots.enhist->GetEntries(), 300);
  EXPECT_EQ(run.plots.enhist->GetBinContent(run.plots.enhist->FindBin(75)), 300);
  ASSERT_FALSE(display->canvases.empty());
  EXPECT_EQ(display->canvases.back(), "DriftCanvas");
}

TEST(WrapX, KeepsEveryXInsideThePeriod) {
  struct Case {
    double x, wrapped;
  };
  const Case cases[] = {{0, 0}, {5, 5}, {-1, 99}, {100, 0}, {250, 50}, {-250, 50}, {-1e-18, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(WrapX(c.x, 100), c.wrapped) << c.x;
}

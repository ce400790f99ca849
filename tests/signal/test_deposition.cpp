// Charge deposition: the pairs placed by the integer rules, the array layout, the array bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "AllocationProbe.h"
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

// Whatever the precision and however the pairs divide among the slices, a track places its whole
// deposit less at most one tracked pair (the remainders carry from slice to slice), with the pairs
// near the faces placed 0.3 um from them.
TEST_F(Deposition, TracksPlaceTheirWholeDeposit) {
  struct Case {
    int type;
    double pairsPerMicron;
    int precision;
    double angle;
  };
  const Case cases[] = {
      {kMipUniform, 75, 1, 0},  {kMipUniform, 49, 49, 0}, {kMipUniform, 245, 49, 0},
      {kMipUniform, 75.3, 7, 0}, {kMipUniform, 77, 5, 30}, {kMipNonUniform, 75, 5, 20},
      {kLaserTop, 75, 3, 0},    {kLaserTop, 10.5, 50, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << ": " << c.pairsPerMicron << "/um at precision " << c.precision
                                    << ", " << c.angle << " deg");
    UseSource(c.type, c.pairsPerMicron);
    s.SetPrecision(c.precision);
    s.Live().angle = c.angle;
    ConsoleCapture console;
    ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
    const int n = Placed();

    // The deposit the source asks for, in real pairs.
    const float L = static_cast<float>(T() / std::cos(c.angle * std::numbers::pi / 180));
    const float q = static_cast<float>(c.pairsPerMicron);
    double deposit = 0;
    if (c.type == kLaserTop) {
      for (int j = 0; j <= static_cast<int>(L); ++j) {
        const double slice = q * std::exp(-(L - j) / 1000);
        deposit += j + 1 > L ? slice * static_cast<float>(L - j) : slice;
      }
    } else {
      deposit = q * static_cast<double>(L);
    }
    EXPECT_GE(deposit - static_cast<double>(n) * c.precision, -1e-6 * deposit);
    EXPECT_LT(deposit - static_cast<double>(n) * c.precision, c.precision);
    EXPECT_TRUE(console.Has("Total number of pairs = " + std::to_string(static_cast<long long>(n) * c.precision)));

    int atBack = 0, atFront = 0;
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
      ASSERT_LE(e.Gety(), T() - 0.3);
      ASSERT_FALSE(e.GetGainPart());
      atBack += e.Gety() == 0.3;
      atFront += e.Gety() == T() - 0.3;
    }
    EXPECT_EQ(carriers[2 * n].Getinside(), kUnused);
    // 75 pairs per um at normal incidence: the first 23 of the first slice and the last 22 of the
    // last full one lie within 0.3 um of a face.
    if (c.type == kMipUniform && c.pairsPerMicron == 75) {
      EXPECT_EQ(n, 22500);
      EXPECT_EQ(atBack, 23);
      EXPECT_EQ(atFront, 22);
      EXPECT_TRUE(console.Has("MIP uniform charge deposition "));
    }
    carriers.assign(carriers.size(), Carriers());
  }
}

TEST_F(Deposition, FixedChargeScalesTheDrawsToTheEntry) {
  UseSource(kMipNonUniform, 75);
  ConsoleCapture console;
  ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
  EXPECT_TRUE(console.Has("MIP non-uniform charge deposition and Fixed amplitude "));
  // 75 pairs/um over 300 um: the draws of the slices rescaled to 22500 pairs, all of them placed
  // (one may go to the single-precision scale).
  EXPECT_GE(Placed(), 22499);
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
  // Most probable 0.28 keV/um and width 0.0262 keV/um over 300 um at 3.6 eV: 23333 and 2185 pairs.
  // The median of Landau's distribution lies 1.58 widths above its most probable value.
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
  EXPECT_EQ(display->status, "More than 1000 particles, the program stops");
  EXPECT_TRUE(console.Contains("the carrier array holds 1000"));
}

// Deposits too large for the carrier array are counted in 64 bits and refused before anything is
// placed or allocated: the array keeps its state, the grid's count is 0, the event fails on red.
TEST_F(Deposition, DepositsThatDoNotFitAreRefusedBeforeAllocation) {
  EnergyLossTable huge;  // every 1 um slice takes 999 to 1000 MeV: 1.4e12 pairs per 5 um
  std::string why;
  ASSERT_TRUE(huge.Set({999, 1000}, {1}, why)) << why;
  Potentials thin = PotentialsAccess::Make(101, 64, 1.0, 0.125, 1, 101, 51);  // 8 um
  struct Case {
    const char* what;
    int type;
    double value;    // pairs per um
    Potentials* sensor;
    bool hugeLoss;   // deposit from the table of huge energies
    bool edge;       // the edge MIP instead of a front track
    std::size_t slots;
  };
  const Case cases[] = {
      {"1e8 pairs per um", kMipUniform, 1e8, &grid, false, false, 200000},
      {"1e30 pairs per um", kMipUniform, 1e30, &grid, false, false, 200000},
      {"huge energies along the edge", kMipLandau, 0, &grid, true, true, 200000},
      // 2^32 + 1000 pairs: in 32 bits the count would wrap to 1000, which fits.
      {"a count past 32 bits", kMipUniform, 536870912 + 125, &thin, false, false, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseSource(c.type, c.value);
    auto display = std::make_shared<signaltest::RecordingDisplay>();
    s.SetDisplay(display);
    RunContext local(rng, 1);
    local.energyLoss = run.energyLoss;
    if (c.hugeLoss) local.energyLoss.silicon = huge;
    std::vector<Carriers> storage(c.slots + 100);
    std::span<Carriers> array(storage.data(), c.slots);
    c.sensor->Setmipcharge(12345);
    ConsoleCapture console;
    signaltest::LargestAllocation probe;
    const int rc = c.edge ? CreateChargesMipSide(*c.sensor, array, 100, s, local)
                          : CreateCharges(*c.sensor, array, 50, s, local);
    EXPECT_LT(probe.Largest(), std::size_t{1} << 20);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(c.sensor->Getmipcharge(), 0);
    for (const Carriers& k : storage) ASSERT_EQ(k.Getinside(), kUnused);
    EXPECT_EQ(display->color, statuscolor::kRed);
    EXPECT_EQ(display->status, "More than " + std::to_string(c.slots) + " particles, the program stops");
    EXPECT_TRUE(console.Has(" Carriers array at the limit, the program stops"));
    EXPECT_TRUE(console.Contains("the carrier array holds " + std::to_string(c.slots)));
  }
  // Huge energies in the table do not matter where the deposit is scaled to the entry: the fixed
  // charge still places 75 pairs per um.
  UseSource(kMipNonUniform, 75);
  run.energyLoss.silicon = huge;
  ConsoleCapture console;
  ASSERT_EQ(CreateCharges(grid, carriers, 50, s, run), 0);
  EXPECT_GE(Placed(), 22499);
  EXPECT_LE(Placed(), 22500);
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
  // 500 full slices of 75 pairs.
  EXPECT_EQ(thick.Getmipcharge(), 500 * 75);
}

// Without the energy-loss data every source that reads them fails its event on red, naming the
// file; the edge laser does not read them and still deposits.
TEST_F(Deposition, MissingDataFileFailsTheEventNamingTheFile) {
  struct Case {
    const char* path;  // nullptr: the run never loaded the file
    int type;
    bool edge;
  };
  const Case cases[] = {
      {"missing/Geant_Tesk.h5", kMipUniform, false}, {"missing/Geant_Tesk.h5", kMipNonUniform, false},
      {"missing/Geant_Tesk.h5", kMipLandau, false},  {"missing/Geant_Tesk.h5", kLaserTop, false},
      {"missing/Geant_Tesk.h5", kMipLandau, true},   {nullptr, kMipUniform, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.edge ? " along the edge" : ""));
    run.energyLoss = c.path ? LoadEnergyLossFile(c.path) : EnergyLossData();
    UseSource(c.type, 75);
    auto display = std::make_shared<signaltest::RecordingDisplay>();
    s.SetDisplay(display);
    grid.Setmipcharge(12345);
    ConsoleCapture console;
    const int rc = c.edge ? CreateChargesMipSide(grid, carriers, 100, s, run) : CreateCharges(grid, carriers, 50, s, run);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(Placed(), 0);
    EXPECT_EQ(carriers[0].Getinside(), kUnused);
    EXPECT_EQ(display->color, statuscolor::kRed);
    const std::string file = c.path ? c.path : kEnergyLossFile;
    EXPECT_NE(display->status.find(file), std::string::npos) << display->status;
    EXPECT_TRUE(console.Contains(file));
    EXPECT_EQ(console.Has(" Problem in opening the file Silicon_Tesk"), c.edge);
  }
  s.SetParticleType(kLaserEdge);
  s.Live().particleValue = 10;
  ConsoleCapture console;
  EXPECT_EQ(CreateChargesLaserSide(grid, carriers, 100, s, run), 0);
  EXPECT_GT(Placed(), 0);
}

TEST_F(Deposition, EdgeSourcesFillTheSlicesAlongX) {
  // Edge laser, 10 pairs/um at P 3: slice k holds 50 exp(-5k/1000) pairs, the fractions carried
  // from slice to slice, so the track places a third of the whole sum.
  s.SetPrecision(3);
  s.Live().particleValue = 10;
  s.SetParticleType(kLaserEdge);
  ConsoleCapture console;
  ASSERT_EQ(CreateChargesLaserSide(grid, carriers, 100, s, run), 0);
  double sum = 0;
  for (int k = 0; k * 5 <= 101; ++k) sum += 10 * 5 * std::exp(-5.0 * k / 1000);
  const int expected = static_cast<int>(std::floor(sum)) / 3;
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

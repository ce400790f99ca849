// The solve of the drift and weighting potentials, against answers known in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SolverTestSupport.h"
#include "material/Material.h"
#include "solver/GainLayer.h"
#include "solver/PotentialDriver.h"

namespace {

constexpr double kQ = material::kElementaryChargeCoulomb;
constexpr double kEps = material::kSolverPermittivityFPerM;

// Solves a sensor through the driver, as a potential run does, with the console captured.
SolveStatus Solve(Settings& s, Potentials& g, int thickness, int strips, double pitch, double width) {
  ConsoleCapture console;
  return SolvePotentials(s, g, thickness, strips, pitch, width);
}

// The discrete equation's imbalance (in volts, as the relaxation measures it) at the worst free node.
struct Residuals {
  double drift = 0, weighting = 0;
};
Residuals MaxResidual(const Potentials& g, bool withSpaceCharge) {
  const int nx = g.GetXMAX(), ny = g.GetYMAX();
  const double hx = g.GetBinSizex() * 1e-6, hy = g.GetBinSizey() * 1e-6;
  const double ax = 1 / (hx * hx), ay = 1 / (hy * hy), diag = 2 * ax + 2 * ay;
  Residuals r;
  for (int j = 1; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (g.Getfix(j, i) != kFreeNode) continue;
      const int w = (i + nx - 1) % nx, e = (i + 1) % nx;
      const int up = j == ny - 1 ? j - 1 : j + 1;  // the strip face mirrors the row below
      const double S = withSpaceCharge ? g.Getdopyx(j, i) * kQ / kEps : 0.0;
      const double rd = (ax * (g.Getdpot(j, e) + g.Getdpot(j, w)) + ay * (g.Getdpot(up, i) + g.Getdpot(j - 1, i)) + S) / diag -
                        g.Getdpot(j, i);
      const double rw = (ax * (g.Getwpot(j, e) + g.Getwpot(j, w)) + ay * (g.Getwpot(up, i) + g.Getwpot(j - 1, i))) / diag -
                        g.Getwpot(j, i);
      r.drift = std::max(r.drift, std::fabs(rd));
      r.weighting = std::max(r.weighting, std::fabs(rw));
    }
  return r;
}

// A pad diode, fully depleted: V'' = -rho / eps = -s 2 V_fd / T^2 between the back plane and the
// pad, so the drift potential is a parabola, and the weighting potential is linear.
TEST(Solver, FullyDepletedPadDiodeFollowsTheParabola) {
  struct Case {
    unsigned char bulk, strip;
  } cases[] = {{kPType, kNType}, {kNType, kPType}};
  const double bias = 100, vdepl = 50, T = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulk == kPType ? "p bulk" : "n bulk");
    Settings s = PlainSensor(T, bias, vdepl);
    s.dopingBulk = c.bulk;
    s.dopingStrip = c.strip;
    s.SetStepx(1);
    s.SetStepy(0.1);
    Potentials g;
    ASSERT_EQ(Solve(s, g, static_cast<int>(T), 1, 51, 51), SolveStatus::kDone);
    const int top = g.GetYMAX() - 1, mid = g.GetXMAX() / 2;
    const double Tp = top * g.GetBinSizey();  // the electrodes' distance
    const double V0 = c.strip == kPType ? bias : 0, V1 = bias - V0;
    const double curvature = (c.bulk == kPType ? 1 : -1) * vdepl / (T * T);  // V'' / 2, per um^2
    for (int j = 0; j <= top; ++j) {
      const double y = j * g.GetBinSizey();
      const double V = V0 + (V1 - V0 - curvature * Tp * Tp) * y / Tp + curvature * y * y;
      ASSERT_NEAR(g.Getdpot(j, mid), V, 0.005 * bias) << "row " << j;
      ASSERT_NEAR(g.Getwpot(j, mid), y / Tp, 0.005) << "row " << j;
    }
    EXPECT_NEAR(std::fabs(g.Getdpot(top, mid) - g.Getdpot(0, mid)), bias, 1e-9) << "spans the bias";
  }
}

// Under-depleted: the depleted layer of a uniform bulk is T sqrt(V_bias / V_fd) deep; beyond it the
// bulk holds the potential of the electrode it touches.
TEST(Solver, PartlyDepletedDiodeDepletesToTheExpectedDepth) {
  struct Case {
    unsigned char bulk, strip;
  } cases[] = {{kPType, kNType}, {kNType, kPType}, {kNType, kNType}, {kPType, kPType}};
  const double bias = 25, vdepl = 100, T = 100;
  const double depth = T * std::sqrt(bias / vdepl);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bulk " << int(c.bulk) << ", strips " << int(c.strip));
    Settings s = PlainSensor(T, bias, vdepl);
    s.dopingBulk = c.bulk;
    s.dopingStrip = c.strip;
    s.SetStepx(1);
    s.SetStepy(0.1);
    Potentials g;
    ASSERT_EQ(Solve(s, g, static_cast<int>(T), 1, 51, 51), SolveStatus::kDone);
    const int top = g.GetYMAX() - 1, mid = g.GetXMAX() / 2;
    const bool junctionAtStrips = c.bulk != c.strip;
    // The undepleted bulk is at the potential of the electrode on its side.
    const double held = junctionAtStrips ? g.Getdpot(0, mid) : g.Getdpot(top, mid);
    int depleted = 0;
    for (int j = 0; j <= top; ++j) depleted += g.Getdpot(j, mid) != held;
    EXPECT_NEAR(depleted * g.GetBinSizey(), depth, 2 * g.GetBinSizey());

    // The depleted layer follows the parabola that starts with zero field at its edge.
    const double Vj = junctionAtStrips ? g.Getdpot(top, mid) : g.Getdpot(0, mid);
    double junctionField = 0, edgeField = 0;
    for (int j = 0; j <= top; ++j) {
      const double fromJunction = junctionAtStrips ? (top - j) * g.GetBinSizey() : j * g.GetBinSizey();
      if (fromJunction > depth) continue;
      const double u = 1 - fromJunction / depth;
      EXPECT_NEAR(g.Getdpot(j, mid), held + (Vj - held) * u * u, 0.005 * bias) << "row " << j;
    }
    const int edge = junctionAtStrips ? top - depleted + 1 : depleted - 1;  // first depleted row
    const int step = junctionAtStrips ? -1 : 1;                            // towards the bulk
    edgeField = std::fabs(g.Getdpot(edge, mid) - g.Getdpot(edge + step, mid));
    junctionField = junctionAtStrips ? std::fabs(g.Getdpot(top, mid) - g.Getdpot(top - 1, mid))
                                     : std::fabs(g.Getdpot(1, mid) - g.Getdpot(0, mid));
    EXPECT_LT(edgeField, 0.01 * junctionField);
  }
}

// The weighting potential of a strip does not depend on the aspect of the grid's cells: the
// discretisation weighs both directions by their own steps.
Potentials SolvedStrip(double binx, double biny) {
  // 3 strips, pitch 50 um, width 15.625 um, on a 50 um sensor; the strip edges lie on nodes of every
  // grid below, and the rows are 2^k + 1 as the sizing rule makes them.
  const int P = static_cast<int>(std::lround(50 / binx));
  const int W = static_cast<int>(std::lround(15.625 / binx)) + 1;
  const int rows = static_cast<int>(std::lround(50 / biny)) + 1;
  Potentials g = PotentialsAccess::Make(3 * P, rows, binx, biny, 3, P, W);
  g.SetV(1, 0);
  g.SetDoping(kNType, kPType);
  g.SetBoundaryConditions(true);
  Settings s = PlainSensor(50, 1, 0);
  ConsoleCapture console;
  EXPECT_EQ(g.Iteration(s), SolveStatus::kDone);
  return g;
}

double WeightingAt(const Potentials& g, double x, double y) {
  return g.Getwpot(static_cast<int>(std::lround(y / g.GetBinSizey())), static_cast<int>(std::lround(x / g.GetBinSizex())));
}

// The largest difference of two solutions over the nodes they share (x every 0.78125 um, y every
// 0.390625 um), up to the height `yMax`.
double LargestDifference(const Potentials& a, const Potentials& b, double yMax) {
  double d = 0;
  for (int xi = 0; xi < 192; ++xi)
    for (int yi = 0; yi * 0.390625 <= yMax; ++yi)
      d = std::max(d, std::fabs(WeightingAt(a, xi * 0.78125, yi * 0.390625) - WeightingAt(b, xi * 0.78125, yi * 0.390625)));
  return d;
}

TEST(Solver, WeightingPotentialIsTheSameOnCellsOfAnyAspect) {
  const double u = 0.390625;
  const Potentials flat = SolvedStrip(u, u / 8);       // steps of 0.39 x 0.049 um
  const Potentials square = SolvedStrip(u / 2, u / 2);  // 0.195 x 0.195 um
  const Potentials finer = SolvedStrip(u / 2, u / 16);  // both steps halved
  // The maximum of the weighting potential is 1, on the read-out strip.
  EXPECT_LT(LargestDifference(flat, square, 50), 0.01);
  // Within the last micrometre under the strips the field of a strip edge diverges like r^(-1/2), so
  // that any grid converges there like the square root of its step only; elsewhere halving the steps
  // changes the potential by less than half a percent.
  EXPECT_LT(LargestDifference(flat, finer, 49), 0.005);
  EXPECT_NEAR(WeightingAt(flat, 75, 25), WeightingAt(square, 75, 25), 0.002);
}

// The relaxation ends with the discrete equations solved, whatever the space charge.
TEST(Solver, SolutionSatisfiesTheDiscreteEquations) {
  Settings s = PlainSensor(20, 50, 20);
  s.djOn = true;
  s.djValue = 2;
  s.djehValue = 0.5;
  s.djType = kDJStep;
  s.SetStepx(0.3);
  s.SetStepy(0.1);
  Potentials g;
  ASSERT_EQ(Solve(s, g, 20, 3, 31, 11), SolveStatus::kDone);
  const Residuals r = MaxResidual(g, true);
  EXPECT_LT(r.drift, 1e-7 * 50) << "volts";
  EXPECT_LT(r.weighting, 1e-7);
  for (const auto& level : g.GetSolveReport().levels) {
    EXPECT_LE(level.finalResidualD, std::max(1e-8 * level.startResidualD, 1e-9 * 50)) << level.columns;
    EXPECT_LE(level.finalResidualW, std::max(1e-8 * level.startResidualW, 1e-9)) << level.columns;
  }
}

TEST(Solver, AConvergedLevelEndsAtOnce) {
  Settings s = PlainSensor(20, 50, 20);
  s.SetStepx(0.3);
  s.SetStepy(0.1);
  Potentials g;
  ASSERT_EQ(Solve(s, g, 20, 3, 31, 11), SolveStatus::kDone);
  ConsoleCapture console;
  ASSERT_EQ(g.Iteration(s), SolveStatus::kDone);
  EXPECT_EQ(g.GetSolveReport().levels.at(0).cycles, 0);

  Potentials empty = PotentialsAccess::Make(9, 9, 1, 1, 1, 3, 3);  // nothing to solve: residual 0
  ASSERT_EQ(empty.Iteration(s), SolveStatus::kDone);
  EXPECT_EQ(empty.GetSolveReport().levels.at(0).startResidualD, 0);
  EXPECT_EQ(empty.GetSolveReport().levels.at(0).cycles, 0);
}

TEST(Solver, DiamondHasNoSpaceCharge) {
  Potentials a, b;
  for (auto* g : {&a, &b}) {
    Settings s = PlainSensor(20, 50, g == &a ? 5 : 40);
    s.detType = kDiamond;
    s.SetStepx(0.3);
    s.SetStepy(0.1);
    ASSERT_EQ(Solve(s, *g, 20, 3, 31, 11), SolveStatus::kDone);
  }
  for (int j = 0; j < a.GetYMAX(); ++j)
    for (int i = 0; i < a.GetXMAX(); i += 7) ASSERT_EQ(a.Getdpot(j, i), b.Getdpot(j, i)) << j << ", " << i;
}

// The default sensor of the parameter file: 1025 x 2049 nodes in ten levels.
TEST(Solver, DefaultSensorShowsEveryLevelAndSpansTheBias) {
  auto display = std::make_shared<RecordingDisplay>();
  Settings s = PlainSensor(200, 200, 10);
  s.SetDisplay(display);
  s.SetStepx(1);
  s.SetStepy(0.1);
  Potentials g;
  ASSERT_EQ(Solve(s, g, 200, 3, 300, 200), SolveStatus::kDone);
  ASSERT_EQ(display->statuses.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(display->statuses[i].first, "Calculating Potentials: grid number: " + std::to_string(i + 2) + "/10");
    EXPECT_EQ(display->statuses[i].second, statuscolor::kRed);
  }
  EXPECT_EQ(g.Getref(), 0);
  EXPECT_EQ(g.GetXMAX(), 1025);
  EXPECT_EQ(g.GetYMAX(), 2049);
  EXPECT_EQ(g.GetSolveReport().levels.size(), 10u);
  EXPECT_NEAR(g.Getdpot(2048, 512) - g.Getdpot(0, 512), 200, 1e-9);
  // Half-way through the sensor under the read-out strip; an independent fine solution of this
  // geometry gives 0.4208.
  EXPECT_NEAR(g.Getwpot(1024, 512), 0.4208, 0.001);
}

TEST(Solver, AStopDuringTheSolveEndsItAtTheFinestLevel) {
  auto display = std::make_shared<RecordingDisplay>();
  Settings s = PlainSensor(20, 50, 20);
  s.SetDisplay(display);
  s.SetStepx(0.3);
  s.SetStepy(0.1);
  display->onStatus = [&](const std::string& text) {
    if (text.find("grid number: 3/") != std::string::npos) s.Setstopped(true);
  };
  Potentials g;
  EXPECT_EQ(Solve(s, g, 20, 3, 31, 11), SolveStatus::kStopped);
  EXPECT_EQ(g.Getref(), 0);
  EXPECT_EQ(g.GetXMAX(), g.GetFinestXMAX());
  const auto& levels = g.GetSolveReport().levels;
  ASSERT_EQ(static_cast<int>(levels.size()), g.Getlevels() + 1);
  EXPECT_GT(levels[1].cycles, 0);
  for (std::size_t k = 2; k < levels.size(); ++k) EXPECT_EQ(levels[k].cycles, 0) << k;
}

TEST(Solver, ANonFiniteSourceFailsOnRedInsteadOfHanging) {
  auto display = std::make_shared<RecordingDisplay>();
  Settings s = PlainSensor(20, 50, std::nan(""));
  s.SetDisplay(display);
  s.SetStepx(0.3);
  s.SetStepy(0.1);
  Potentials g;
  EXPECT_EQ(Solve(s, g, 20, 3, 31, 11), SolveStatus::kFailed);
  ASSERT_FALSE(display->statuses.empty());
  EXPECT_NE(display->statuses.back().first.find("non-finite"), std::string::npos) << display->statuses.back().first;
  EXPECT_EQ(display->statuses.back().second, statuscolor::kRed);
  EXPECT_EQ(g.GetXMAX(), g.GetFinestXMAX());
}

// The gain implant of an LGAD: p-type bulk, n-type strips, boron at 0.5 - 1 um under the strips.
class GainImplant : public testing::Test {
 protected:
  GainImplant() : s(PlainSensor(20, 200, 10)) {
    s.gainDoping = kBoron;
    s.gainShape = 2;
    s.SetGainExp(0);
    s.SetGainLength(0.5);
    s.SetGainDepth(0.5);
    s.dopingGLScale = 0.85f;
    s.SetStepx(0.3);
    s.SetStepy(0.011);
  }
  void SetUp(double dopLev, int recess) {
    s.gainRecess = recess;
    ConsoleCapture console;
    SetUpGainLayer(s, dopLev);
    s.SetVBias(s.GetBiasEntry());
  }
  Settings s;
};

TEST_F(GainImplant, AddsItsSpaceChargeAndPotentialUnderTheStripsOnly) {
  SetUp(1.2, 2);
  Potentials g;
  ASSERT_EQ(Solve(s, g, 20, 3, 31, 21), SolveStatus::kDone);
  const int top = g.GetYMAX() - 1, mid = g.GetXMAX() / 2;
  const double hy = g.GetBinSizey();
  const float low = Getygainlayerlow(s, g), high = Getygainlayerhigh(s, g);
  EXPECT_NEAR(low, 20 - 0.8 - 0.5, 1e-5);
  const double bulk = g.Getdopyx(0, mid);
  int edge = 0;  // a column between two strips
  while (g.Getfix(top, edge) != kFreeNode) ++edge;
  int below = -1, above = -1;  // the last row below and the first row above the implant
  double charge = 0;           // added charge per area over eps, V/m
  for (int j = 0; j < top; ++j) {
    const double y = j * hy;
    if (low <= y && y < high) {
      EXPECT_LT(g.Getdopyx(j, mid), bulk - 1e21) << "acceptors of the implant, row " << j;
      charge += (g.Getdopyx(j, mid) - bulk) * kQ / kEps * hy * 1e-6;
    } else {
      EXPECT_EQ(g.Getdopyx(j, mid), bulk) << j;
      if (y < low) below = j;
      if (y >= high && above < 0) above = j;
    }
    EXPECT_EQ(g.Getdopyx(j, edge), bulk) << "between the strips, row " << j;
  }
  ASSERT_GT(above - below, 10);
  EXPECT_NEAR(g.Getdpot(top, mid) - g.Getdpot(0, mid), 200, 1e-9) << "rescaled to the bias";
  // Gauss's law across the implant: the field grows by the implant's charge over eps (the rescale to
  // the bias changes it by well under a percent).
  auto field = [&](int j) { return (g.Getdpot(j + 1, mid) - g.Getdpot(j, mid)) / (hy * 1e-6); };
  const double bulkSlope = bulk * kQ / kEps * (above - below) * hy * 1e-6;
  EXPECT_NEAR(field(above) - field(below - 1), -(charge + bulkSlope), 0.02 * std::fabs(charge));
}

TEST_F(GainImplant, ARecessReachingBeyondTheGridAddsNothingThere) {
  SetUp(1.2, 100);  // wider than any strip of this sensor
  Potentials g;
  ASSERT_EQ(Solve(s, g, 20, 1, 31, 29), SolveStatus::kDone);
  for (int j = 0; j < g.GetYMAX(); ++j)
    for (int i = 0; i < g.GetXMAX(); ++i) ASSERT_EQ(g.Getdopyx(j, i), g.Getdopyx(0, 0)) << j << ", " << i;
}

TEST_F(GainImplant, AProfileWithoutSpeciesAddsNothing) {
  SetUp(1.2, 2);
  s.gainDoping = kNoImplant;
  Potentials g;
  ASSERT_EQ(Solve(s, g, 20, 3, 31, 21), SolveStatus::kDone);
  const int mid = g.GetXMAX() / 2;
  for (int j = 0; j < g.GetYMAX(); ++j) ASSERT_EQ(g.Getdopyx(j, mid), g.Getdopyx(0, mid)) << j;
}

}  // namespace

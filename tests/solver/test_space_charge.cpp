// The space charge of the bulk and the gain-implant model.

#include <gtest/gtest.h>

#include <cmath>

#include "SolverTestSupport.h"
#include "material/Material.h"
#include "solver/GainLayer.h"

namespace {

// Checks how a depletion voltage, fluence, a double junction and a gain implant turn into space
// charge and voltages. The grid tests fill a Potentials from a Settings with SetDopingProfile and
// read densities back per m^3; kQ / kEps converts such a density to the V/m^2 that GetrhoOverEps
// reports. The implant tests set the profile in the Settings first, then call SetUpGainLayer or
// SetGainLayerVdepletion, which store their voltages there. Acceptor densities are negative,
// whereas the implant's voltages are magnitudes.
constexpr double kQ = material::kElementaryChargeCoulomb;
constexpr double kEps = material::kSolverPermittivityFPerM;

class SpaceCharge : public testing::Test {
 protected:
  // A p-type bulk of 300 um with a full-depletion voltage of 100 V on a grid of 101 rows.
  SpaceCharge() : s(PlainSensor(300, 200, 100)), g(PotentialsAccess::Make(5, 101, 1, 3, 1, 3, 3)) {
    // The 100 row steps of 3 um span the same 300 um; the thickness enters the depletion voltage
    // as its square, so the two have to agree.
    PotentialsAccess::SetThickness(g, 300);
    g.SetV(200, 100);
    g.SetDoping(kNType, kPType);
  }
  double Row(int j) const { return g.Getdopyx(j, 2); }
  Settings s;
  Potentials g;
};

TEST_F(SpaceCharge, BulkDopingFromTheDepletionVoltage) {
  ConsoleCapture console;
  g.SetDopingProfile(s, 0);
  // -2 V_fd / T^2 = -200 V / (300e-6 m)^2 = -2.2222e9 V/m^2, negative for a p-type bulk.
  EXPECT_NEAR(g.GetrhoOverEps(), -2.2222e9, 1e5);
  EXPECT_DOUBLE_EQ(g.GetvdeplEff(), -100);
  EXPECT_TRUE(console.Has("Bulk doping = -1.5e+12[N/cm^3]; V depletion = -1e+02 [V]; ")) << console.Text();
  EXPECT_EQ(console.Text().find("After irradiation"), std::string::npos);
  EXPECT_EQ(vq::ConsolePrecision(), 2) << "the precision of the bulk line stays set";
  for (int j = 0; j < g.GetYMAX(); ++j)
    for (int i = 0; i < g.GetXMAX(); ++i) ASSERT_DOUBLE_EQ(g.Getdopyx(j, i), Row(0));
  EXPECT_NEAR(Row(0), -1.4614e12 * 1e6, 1e15);
}

TEST_F(SpaceCharge, QuietFillPrintsNothing) {
  ConsoleCapture console;
  g.SetDopingProfile(s, 1);
  EXPECT_EQ(console.Text(), "");
}

TEST_F(SpaceCharge, AcceptorCreationByFluence) {
  struct {
    double fluence;
    bool logarithmic;
    double g;  // V/m^2
  } cases[] = {
      {1e15, false, -3.0413e10},
      {1e15, true, -3.0413e10},  // the logarithmic law starts above 5e15
      {1e16, true, -2.0963e11},
  };
  s.acceptorCreation = true;
  for (const auto& c : cases) {
    s.fluence = c.fluence;
    s.lnAcceptorCreation = c.logarithmic;
    ConsoleCapture console;
    g.SetDopingProfile(s, 0);
    // GetrhoOverEps keeps the value before irradiation, so subtracting it leaves the created
    // acceptors: 2e13 per cm^3 at 1e15. At 1e16 the linear law would reach -3.0413e11, while the
    // logarithmic one gives -2.0963e11.
    const double created = Row(0) * kQ / kEps - g.GetrhoOverEps();
    EXPECT_NEAR(created, c.g, 1e-4 * std::fabs(c.g)) << c.fluence << (c.logarithmic ? " log" : "");
    EXPECT_NE(console.Text().find("After irradiation: Bulk doping = "), std::string::npos);
    EXPECT_NEAR(g.GetvdeplEff(), (g.GetrhoOverEps() + created) * 300 * 300 * 1e-12 / 2, 1e-6);
  }
}

TEST_F(SpaceCharge, DepletedFractionIsPrintedForAnUnderdepletedBulk) {
  s.acceptorCreation = true;
  s.fluence = 1e15;
  s.SetVBias(200);
  ConsoleCapture console;
  g.SetDopingProfile(s, 0);
  // The total of about -3.26e10 V/m^2 over 300 um needs some 1470 V, far above the 200 V bias.
  ASSERT_GT(std::fabs(g.GetvdeplEff()), 200);
  EXPECT_NE(console.Text().find("Fraction of depleted bulk: "), std::string::npos) << console.Text();
}

TEST_F(SpaceCharge, DoubleJunctionProfiles) {
  s.djOn = true;
  s.djValue = 1;
  s.djehValue = 0.5;
  s.djType = kDJStep;
  g.SetDopingProfile(s, 1);
  const double bulk = g.GetrhoOverEps() * kEps / kQ;
  const int n = g.GetYMAX();
  for (int j = 0; j < n; ++j) {
    // std::pow with a fractional exponent returns NaN for a negative base; a cube root taken that
    // way below the band would show up here.
    ASSERT_TRUE(std::isfinite(Row(j))) << j;
    if (j > 0.4 * n && j < 0.6 * n) {
      EXPECT_DOUBLE_EQ(Row(j), bulk) << j;
    }
  }
  EXPECT_NE(Row(0), bulk);
  EXPECT_NE(Row(n - 1), bulk);
  // Below the band the cube root of a negative row difference is negative: the extra charge has the
  // sign opposite to that above the band.
  EXPECT_LT((Row(0) - bulk) * (Row(n - 1) - bulk), 0);

  s.djType = kDJLinear;
  g.SetDopingProfile(s, 1);
  EXPECT_NE(Row(10), Row(0)) << "the profile varies along y";
  EXPECT_NE(Row(n - 1), Row(n - 2));
  EXPECT_LT((Row(0) - bulk) * (Row(n - 1) - bulk), 0);
}

TEST(DopingRemoval, SurvivingFractions) {
  // The fractions follow exp(-c * fluence). In mode 2, donors under neutrons have c = 1e-13, so
  // 1e13 gives exp(-1). In mode 1, c goes inversely with the scale: 0.85 gives 4.567e-16 and a
  // fraction of 0.6334, 1.7944 gives 2.163e-16 and 0.8055. A density of zero must give exactly 1,
  // as its tolerance of 0 demands.
  struct {
    double N, fluence;
    int mode, particle;
    double scale, fraction, tolerance;
  } cases[] = {
      {-1.4614e12, 1e12, 2, kNeutrons, 0, 0.9005, 1e-4},
      {-1.4614e12, 1e14, 2, kNeutrons, 0, 2.81e-5, 1e-7},
      {1e12, 1e13, 2, kNeutrons, 0, std::exp(-1.0), 1e-12},
      {-1.4614e12, 1e14, 2, kProtonsPions, 0, 0.02722, 1e-5},
      {1e12, 1e14, 2, kProtonsPions, 0, 1.0, 0},
      {-5e16, 1e15, 1, kNeutrons, 0.85, 0.6334, 1e-4},
      {-5e16, 1e15, 1, kProtonsPions, 0.85, 0.6334, 1e-4},
      {-5e16, 1e15, 1, kNeutrons, 1.7944, 0.8055, 1e-4},
      {-5e16, 1e15, 1, kNeutrons, 0.612, 0.5303, 1e-4},
      {0, 1e15, 1, kNeutrons, 0.85, 1.0, 0},
      {0, 1e15, 2, kNeutrons, 0, 1.0, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DopingSurvivalFraction(c.N, c.fluence, c.mode, c.particle, c.scale), c.fraction, c.tolerance)
        << c.N << " at " << c.fluence << ", mode " << c.mode;
}

TEST(DopingRemoval, GainImplantModePrintsItsRemovalConstant) {
  Settings s;
  s.dopingGLScale = 0.85f;
  ConsoleCapture console;
  const double f = InitialDopingRem(s, -5e16, 1e15, 1);
  EXPECT_NEAR(f, 0.6334, 1e-4);
  const std::string text = console.Text();
  ASSERT_EQ(text.rfind("Density = -5e+16 [n/cm3];  c = ", 0), 0u) << text;
  // The + 4 skips the label itself; the constant agrees with -ln(0.6334) / 1e15.
  EXPECT_NEAR(std::stod(text.substr(text.find("c = ") + 4)), 4.567e-16, 1e-19);
}

class GainLayer : public testing::Test {
 protected:
  GainLayer() : s(PlainSensor(50, 200, 10)) { s.gainDoping = kBoron; }
  // The depth argument is not the depth itself: the implant starts 0.3 um deeper, 0.5 giving 0.8
  // um and 0.7 giving 1.0 um.
  void Profile(double exponent, double length, double depthArgument) {
    s.SetGainExp(exponent);
    s.SetGainLength(length);
    s.SetGainDepth(depthArgument);
  }
  Settings s;
};

TEST_F(GainLayer, DepletionVoltagesOfTheImplantAndTheRegion) {
  struct {
    double dopLev, exponent, length, depth;
    // The layer voltage is q N L^2 / (2 eps): 1.2e22 per m^3 over 0.5 um gives 2.281 V, and 5e22
    // gives 9.504 V in proportion.
    double layer, region;
    const char* regionLine;
  } cases[] = {
      {1.2, 0, 0.5, 0.5, 2.281, 6.159, "Gain layer region V depletion: 6.16 [V]"},
      {5, 0, 0.5, 0.5, 9.504, 25.66, "Gain layer region V depletion: 25.7 [V]"},
      {1.2, 1, 2.5, 0, 28.512, 25.66, "Gain layer region V depletion: 25.7 [V]"},  // doping halved
  };
  for (const auto& c : cases) {
    Profile(c.exponent, c.length, c.depth);
    ConsoleCapture console;
    SetUpGainLayer(s, c.dopLev);
    SCOPED_TRACE(c.dopLev);
    EXPECT_DOUBLE_EQ(s.GetDopinggainlayerValue(), -c.dopLev * 1e22) << "signed: acceptors in a p-type bulk";
    EXPECT_NEAR(s.GetGainLayerVdepletion(), c.layer, 1e-3);
    EXPECT_NEAR(s.GetGainRegionVdepletion(), c.region, 1e-2);
    EXPECT_TRUE(console.Has(c.regionLine)) << console.Text();
  }
}

TEST_F(GainLayer, TheModelsOwnExampleAndItsTail) {
  Profile(0, 0.5, 0.7);  // D = 1.0 um
  ConsoleCapture console;
  SetGainLayerVdepletion(s, 5e22);
  // Same value as for the shallower implant above, since the depth does not enter the layer
  // voltage; the region voltage grows with it, from 25.66 to 32.50 V.
  EXPECT_NEAR(s.GetGainLayerVdepletion(), 9.504, 1e-3);
  EXPECT_NEAR(s.GetGainRegionVdepletion(), 32.50, 1e-2);
  EXPECT_TRUE(console.Has("Gain layer region V depletion: 32.5 [V]")) << console.Text();
  EXPECT_TRUE(console.Has("Bias for tail depletion: 0.559 [V]")) << console.Text();
  EXPECT_EQ(vq::ConsolePrecision(), 3);
}

TEST_F(GainLayer, DepletionVoltagesAreMagnitudes) {
  Profile(0, 0.5, 0.5);
  SetGainLayerVdepletion(s, -1.2e22);
  EXPECT_NEAR(s.GetGainLayerVdepletion(), 2.281, 1e-3);
  EXPECT_NEAR(s.GetGainRegionVdepletion(), 6.159, 1e-2);
}

TEST_F(GainLayer, WithoutSpeciesBothVoltagesAreZero) {
  Profile(0, 0.5, 0.5);
  SetUpGainLayer(s, 5);
  // Makes sure there is an old 25.66 V for the second call to clear; left in place, it would
  // exceed the 20 V bias set below.
  ASSERT_GT(s.GetGainRegionVdepletion(), 0);
  s.gainDoping = kNoImplant;
  SetUpGainLayer(s, 5);
  EXPECT_EQ(s.GetGainLayerVdepletion(), 0);
  EXPECT_EQ(s.GetGainRegionVdepletion(), 0);
  s.SetVBias(20);
  EXPECT_EQ(s.GetVBias(), 20) << "a sensor without implant is not refused for an old implant's depletion";
}

TEST_F(GainLayer, RemovalReducesTheImplantsDepletion) {
  Profile(0, 0.5, 0.5);
  s.initialDopRemoval = true;
  s.fluence = 1e15;
  s.dopingGLScale = 0.85f;
  SetUpGainLayer(s, 5);
  // 5e22 per m^3 is the 5e16 per cm^3 of the removal table, of which 0.6334 survives 1e15: about
  // 6.02 V.
  EXPECT_NEAR(s.GetGainLayerVdepletion(), 9.504 * 0.6334, 2e-3);
}

TEST_F(GainLayer, PreviewComputesTheSameSilently) {
  Profile(0, 0.5, 0.5);
  s.initialDopRemoval = true;
  s.dopingGLScale = 0.85f;
  for (double dopLev : {1.2, 5.0}) {
    GainLayerPreview p;
    {
      ConsoleCapture console;
      p = PreviewGainLayer(s, dopLev, 20, 1e15);
      EXPECT_EQ(console.Text(), "");
    }
    EXPECT_EQ(s.GetGainLayerVdepletion(), 0) << "nothing is stored";
    // The stored results go into a copy, so that s still holds zeros for the next doping level.
    Settings t = s;
    t.fluence = 1e15;
    ConsoleCapture console;
    SetUpGainLayer(t, dopLev);
    EXPECT_DOUBLE_EQ(p.dopinggainlayerValue, t.GetDopinggainlayerValue());
    EXPECT_DOUBLE_EQ(p.gainLayerVdepletion, t.GetGainLayerVdepletion());
    EXPECT_DOUBLE_EQ(p.gainRegionVdepletion, t.GetGainRegionVdepletion());
    EXPECT_DOUBLE_EQ(p.vBias, 20 - t.GetGainRegionVdepletion());
  }
  // Without fluence nothing is removed and the region needs 25.66 V, which leaves about -5.7 V;
  // the negative value is reported, not clamped.
  EXPECT_LT(PreviewGainLayer(s, 5, 20, 0).vBias, 0) << "20 V cannot deplete DOP_LEV 5";
}

TEST_F(GainLayer, DepthRangeOfTheImplantByJunctionSide) {
  Profile(0, 0.5, 0.5);
  Potentials g;
  ASSERT_EQ(g.SetPitchWidthXY(50, 1, 51, 21, 1.05, 0.021), 0);
  // y counts from the back plane and the strips are at 50 um, so the implant lies between 48.7 and
  // 49.2 um.
  EXPECT_NEAR(Getygainlayerlow(s, g), 50 - 0.8 - 0.5, 1e-5);
  EXPECT_NEAR(Getygainlayerhigh(s, g), 50 - 0.8, 1e-5);
  s.dopingStrip = kPType;  // bulk and strips of one type: the junction is at the back
  EXPECT_NEAR(Getygainlayerlow(s, g), 0.8, 1e-6);
  EXPECT_NEAR(Getygainlayerhigh(s, g), 1.3, 1e-6);
}

}  // namespace

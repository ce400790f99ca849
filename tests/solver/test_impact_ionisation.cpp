// The four impact-ionisation models.

#include <gtest/gtest.h>

#include <cmath>

#include "settings/Settings.h"
#include "solver/ImpactIonisation.h"

namespace {

// Checks the impact-ionisation coefficients through both forms of GetGainvalue, one fed from a
// GainParams and one from a Settings. Fields go in as V/m and coefficients come back per metre,
// while VanOverstraetenDeMan works in V/cm; charge -1 selects electrons and +1 holes. Reference
// numbers pin the models at 300 K, and further tests check the temperature trend, the quenching
// and the limits at extreme input.
GainParams At(double T) {
  GainParams p;
  p.temperature = T;
  return p;
}

TEST(ImpactIonisation, ReferenceCoefficientsAt300KAnd300kVPerCm) {
  struct {
    int model;
    double electron, hole;  // 1/m
  } cases[] = {
      {kVanOverstraeten, 1.151e6, 1.756e5},
      {kMassey, 1.277e6, 1.271e5},
      {kOkutoCrowell, 9.681e5, 1.153e5},
      {kBologna, 7.738e5, 1.382e5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(GetGainvalue(At(300), 3e7, -1, c.model), c.electron, 1e-3 * c.electron) << c.model;
    EXPECT_NEAR(GetGainvalue(At(300), 3e7, +1, c.model), c.hole, 1e-3 * c.hole) << c.model;
  }
}

TEST(ImpactIonisation, VanOverstraetenTemperatureFactorIsOneAt298K) {
  for (double E : {1e5, 3e5, 5e5}) {  // V/cm
    EXPECT_DOUBLE_EQ(VanOverstraetenDeMan(E, -1, 298), 7.03e5 * std::exp(-1.231e6 / E));
    EXPECT_DOUBLE_EQ(VanOverstraetenDeMan(E, +1, 298), 1.582e6 * std::exp(-2.036e6 / E));
  }
  // At 5e5 V/cm the hole pair above gives 1.582e6 * exp(-4.072) = 2.70e4 per cm, or 2.70e6 per
  // metre, at 298 K; two kelvin more lower it to 2.67e6.
  EXPECT_NEAR(GetGainvalue(At(300), 5e7, +1, kVanOverstraeten), 2.67e6, 0.01e6);
}

TEST(ImpactIonisation, CoefficientsFallWithTemperature) {
  for (int model = kVanOverstraeten; model <= kBologna; ++model)
    for (int charge : {-1, +1})
      for (double E = 1e7; E <= 5e7; E += 1e7)
        EXPECT_GT(GetGainvalue(At(250), E, charge, model), GetGainvalue(At(350), E, charge, model))
            << "model " << model << ", charge " << charge << ", " << E << " V/m";
}

TEST(ImpactIonisation, QuenchingByFluenceLowersMasseyOnly) {
  GainParams quenched = At(300);
  quenched.quenchOn = true;
  quenched.quenchCoef = 2e-11;  // QUENCH 1
  quenched.fluence = 1e15;
  EXPECT_NEAR(GetGainvalue(quenched, 3e7, -1, kMassey), 1.214e6, 2e3);
  EXPECT_NEAR(GetGainvalue(quenched, 3e7, +1, kMassey), 1.189e5, 2e2);
  for (int model : {kVanOverstraeten, kOkutoCrowell, kBologna})
    EXPECT_EQ(GetGainvalue(quenched, 3e7, -1, model), GetGainvalue(At(300), 3e7, -1, model));
  quenched.quenchOn = false;
  EXPECT_EQ(GetGainvalue(quenched, 3e7, -1, kMassey), GetGainvalue(At(300), 3e7, -1, kMassey));
}

TEST(ImpactIonisation, EveryCoefficientIsFiniteAndNotNegative) {
  // Runs past both ends of the valid models 1 to 4; the fields include infinity, where the result
  // must still be finite.
  for (int model = -1; model <= 5; ++model)
    for (int charge : {-1, +1})
      for (double field : {-1e7, 0.0, 1.0, 1e5, 7.42e7, 8e7, 2e8, HUGE_VAL}) {
        const double a = GetGainvalue(At(300), field, charge, model);
        EXPECT_TRUE(std::isfinite(a) && a >= 0) << model << " " << charge << " " << field << ": " << a;
        if (field <= 0 || model < 1 || model > 4) {
          EXPECT_EQ(a, 0);
        }
      }
  // Massey electrons: the parametrisation crosses zero at exp(7.8 / 0.577) V/cm = 742.8 kV/cm.
  EXPECT_NEAR(GetGainvalue(At(300), 7.42e7, -1, kMassey), 1.47e4, 0.02e4);
  // 800 kV/cm lies beyond the crossing, so the result is held at 0 instead of turning negative.
  EXPECT_EQ(GetGainvalue(At(300), 8e7, -1, kMassey), 0);
}

TEST(ImpactIonisation, SettingsSupplyTemperatureQuenchingAndFluence) {
  Settings s;
  s.Live().temperature = 300;
  s.gainQuenching = true;
  // Entry 1 has to act like the raw coefficient 2e-11 used above, since the same 1.214e6 is
  // expected.
  s.SetQuenchCoef(1);
  s.fluence = 1e15;
  EXPECT_NEAR(GetGainvalue(s, 3e7, -1, kMassey), 1.214e6, 2e3);
  EXPECT_EQ(GetGainvalue(s, 3e7, -1, kGainOff), 0);
}

}  // namespace

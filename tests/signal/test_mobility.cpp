// Carrier record, mobility, saturation velocity, diffusion and Lorentz angles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SignalTestSupport.h"
#include "signal/Carriers.h"
#include "signal/Mobility.h"

using signaltest::ConsoleCapture;

// The zero defaults matter outside this test too: the Lorentz test below takes an angle of 0 as
// proof that a slot was not written.
TEST(Carriers, NewRecordIsAnEmptySlot) {
  const Carriers c;
  EXPECT_EQ(c.Getinside(), kUnused);
  EXPECT_EQ(c.Getx(), 0);
  EXPECT_EQ(c.Gety(), 0);
  EXPECT_EQ(c.GetCharge(), 0);
  EXPECT_EQ(c.GetVx(), 0);
  EXPECT_EQ(c.GetVy(), 0);
  EXPECT_EQ(c.Getetheta(), 0);
  EXPECT_EQ(c.Geththeta(), 0);
  EXPECT_FALSE(c.GetGainPart());
  EXPECT_EQ(c.GetLeftovergain(), 0);
}

TEST(Mobility, MaterialValues) {
  struct Case {
    double T;
    int det;
    double mue, muh, vse, vsh;
  };
  // The silicon mobilities follow a power law in temperature: at 250 K the electrons get 0.1417 *
  // (300/250)^2.5 = 0.2235. The diamond rows do not change with temperature, and material code 3
  // matches no material and gives zeros.
  const Case cases[] = {
      {300, kSilicon, 0.1417, 0.047, 107000, 83700},
      {250, kSilicon, 0.223523, 0.0701935, 125392.46875, 92023.703125},
      {350, kSilicon, 0.0963835, 0.0334823, 93570.7421875, 77252.6015625},
      {300, kSiC, 0.08, 0.0115, 270000, 270000},
      {300, kDiamond, 0.18, 0.15, 270000, 270000},
      {200, kDiamond, 0.18, 0.15, 270000, 270000},
      {300, 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "T " << c.T << " det " << c.det);
    EXPECT_NEAR(Mu_e(c.T, c.det, 0), c.mue, 1e-6);
    EXPECT_NEAR(Mu_h(c.T, c.det, 0), c.muh, 1e-6);
    // Rounded to single precision.
    EXPECT_FLOAT_EQ(Vsat_e(c.T, c.det), c.vse);
    EXPECT_FLOAT_EQ(Vsat_h(c.T, c.det), c.vsh);
    // Exact equality holds only if the result is already a float value; EXPECT_FLOAT_EQ alone
    // would also accept an unrounded double.
    EXPECT_EQ(Vsat_e(c.T, c.det), static_cast<float>(Vsat_e(c.T, c.det)));
  }
}

TEST(Mobility, FluenceReduction) {
  struct Case {
    double fluence, factor;
    bool printed;
  };
  // A power law through the last two rows reaches a factor of 1 near 3.8e15, so the third row sits
  // just below the onset, where neither a reduction nor a message may appear.
  const Case cases[] = {{0, 1, false}, {1.00000001e15, 1, false}, {3.8e15, 1, false}, {1e16, 0.643126, true},
                        {2e16, 0.467544, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fluence);
    // A fresh capture per row keeps the message of one fluence from counting for the next.
    ConsoleCapture console;
    EXPECT_NEAR(Mu_e(300, kSilicon, c.fluence), 0.1417 * c.factor, 1e-6);
    EXPECT_NEAR(Mu_h(300, kSilicon, c.fluence), 0.047 * c.factor, 1e-6);
    EXPECT_EQ(console.Contains("Electron/holes mobility reduced due to fluence by = "), c.printed);
  }
}

// v = mu(E) E of the saturation law: the low-field limit mu0 E, the saturation velocity, and the
// values in between.
TEST(Mobility, DriftVelocityOfSilicon) {
  const double mue = Mu_e(300, kSilicon, 0), muh = Mu_h(300, kSilicon, 0);
  const double vse = Vsat_e(300, kSilicon), vsh = Vsat_h(300, kSilicon);
  const double be = SaturationExponentElectrons(300), bh = SaturationExponentHoles(300);
  // Fields are in V/m and velocities in m/s. At 1e5 V/m, mu0 E is 14170 m/s, 0.13 of saturation,
  // and the law bends it down to 12937 m/s.
  auto ve = [&](double E) { return CaugheyThomasMobility(mue, vse, be, E) * E; };
  auto vh = [&](double E) { return CaugheyThomasMobility(muh, vsh, bh, E) * E; };

  struct Case {
    double E, ve, vh;
  };
  const Case values[] = {{1e5, 1.2937e4, 4.585e3}, {1e6, 6.519e4, 3.371e4}, {3e6, 8.966e4, 5.891e4},
                         {3e7, 1.054e5, 8.152e4}};
  for (const Case& c : values) {
    SCOPED_TRACE(c.E);
    EXPECT_NEAR(ve(c.E), c.ve, 1e-3 * c.ve);
    EXPECT_NEAR(vh(c.E), c.vh, 1e-3 * c.vh);
  }
  // Ohmic within 5 %: holes at 1 kV/cm; the electrons' exponent bends their curve earlier, so
  // they are ohmic within 5 % only below about 0.6 kV/cm (at 1 kV/cm they run 8.7 % below mu0 E).
  EXPECT_NEAR(vh(1e5) / (muh * 1e5), 1, 0.05);
  EXPECT_NEAR(ve(5e4) / (mue * 5e4), 1, 0.05);
  EXPECT_LT(ve(1e3) / (mue * 1e3), 1.0);
  EXPECT_GT(ve(1e3) / (mue * 1e3), 0.999);
  // Saturated within 2 %: electrons at 300 kV/cm, holes (smaller exponent) at 1000 kV/cm.
  EXPECT_NEAR(ve(3e7) / vse, 1, 0.02);
  EXPECT_NEAR(vh(1e8) / vsh, 1, 0.02);
  // The law approaches saturation from below: at 1e9 V/m the electrons are still about 0.03 %
  // short of it.
  EXPECT_LT(ve(1e9), vse);
  EXPECT_LT(vh(1e9), vsh);
}

TEST(Mobility, ExponentsDiffusionAndTrapping) {
  EXPECT_NEAR(SaturationExponentElectrons(250), 0.98327, 1e-5);
  EXPECT_NEAR(SaturationExponentHoles(250), 1.17598, 1e-5);
  // The spread is sqrt(2 mu (kT/q) t) in um: with kT/q near 0.0259 V, 1 ps gives the electrons
  // about 0.0857 um.
  EXPECT_NEAR(DiffusionSigma(0.1417, 300, 1e-12), 0.085653, 1e-6);
  EXPECT_NEAR(DiffusionSigma(0.047, 300, 1e-12), 0.049329, 1e-6);
  EXPECT_NEAR(TrappingBetaElectrons(4.9, 300), 0.0437771, 1e-7);
  EXPECT_NEAR(TrappingBetaHoles(6.2, 300), 0.0508015, 1e-7);
  EXPECT_NEAR(ElectronTrappingTime(1e16), 0.54, 1e-12);
  // A tenth of the fluence lengthens the trapping time by 10^0.62, from 0.54 to 2.251.
  EXPECT_NEAR(ElectronTrappingTime(1.00000001e15), 2.25109, 1e-5);
}

TEST(Carriers, SetLorentzWritesTheDepositedSlotsOnly) {
  Potentials grid(3, 3);
  // Two pairs fill four slots, electrons in 0 and 1 and holes in 2 and 3, which leaves 4 and 5
  // untouched.
  grid.Setmipcharge(2);
  std::vector<Carriers> carriers(6);
  ConsoleCapture console;
  SetLorentz(grid, carriers, 4, 300, kSilicon, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(carriers[i].Getetheta(), -0.577654, 1e-6);
    EXPECT_EQ(carriers[i].Geththeta(), 0);
    EXPECT_EQ(carriers[2 + i].Getetheta(), 0);
    EXPECT_NEAR(carriers[2 + i].Geththeta(), 0.134542, 1e-6);
  }
  EXPECT_EQ(carriers[4].Getetheta(), 0);
  EXPECT_EQ(carriers[5].Geththeta(), 0);
  // A pair count beyond the array is held to what the array holds.
  grid.Setmipcharge(10);
  // Four slots hold two pairs, so the holes must start at slot 2, not at slot 10 as the pair count
  // would put them.
  std::vector<Carriers> small(4);
  SetLorentz(grid, small, 4, 300, kSilicon, 0);
  EXPECT_NEAR(small[1].Getetheta(), -0.577654, 1e-6);
  EXPECT_NEAR(small[3].Geththeta(), 0.134542, 1e-6);
}

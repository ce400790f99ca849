// Transport and induced currents, on pads with a uniform field where the answers are known.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "SignalTestSupport.h"
#include "kit/Canvas.h"
#include "kit/Hist.h"
#include "material/Material.h"
#include "signal/Deposition.h"
#include "signal/Mobility.h"
#include "signal/Transport.h"
#include "solver/ImpactIonisation.h"

using signaltest::ConsoleCapture;
using signaltest::PlacePoint;
using signaltest::UniformPad;

namespace {

constexpr double kQ = material::kElementaryChargeCoulomb;

// 300 um thick (1200 rows of 0.25 um), 41 um wide, 300 V: 1e6 V/m.
class Transport : public testing::Test {
 protected:
  Transport() : pad(1200, 41, 0.25, 1.0, 300), rng(99), run(rng, 1) {
    s = signaltest::PlainRun(display);
    run.energyLoss = LoadEnergyLossFile(signaltest::DataFile());
  }
  int Run(CurrentPhaseResult& r) {
    ConsoleCapture console;
    const int rc = CalculateCurrents(pad.grid, *pad.drift, *pad.weighting, carriers, s, run, 1, r);
    lines = console.Text();
    return rc;
  }
  double VelocityE(double E) const {
    return CaugheyThomasMobility(Mu_e(300, kSilicon, 0), Vsat_e(300, kSilicon), SaturationExponentElectrons(300), E) * E;
  }
  double VelocityH(double E) const {
    return CaugheyThomasMobility(Mu_h(300, kSilicon, 0), Vsat_h(300, kSilicon), SaturationExponentHoles(300), E) * E;
  }
  // Index of the last sample of a that is not 0.
  static int LastNonZero(const std::vector<double>& a) {
    for (int k = static_cast<int>(a.size()) - 1; k >= 0; --k) {
      if (a[k] != 0) return k;
    }
    return -1;
  }

  UniformPad pad;
  std::shared_ptr<signaltest::RecordingDisplay> display = std::make_shared<signaltest::RecordingDisplay>();
  kit::Random rng;
  RunContext run;
  Settings s;
  std::vector<Carriers> carriers = std::vector<Carriers>(100000);
  std::string lines;
};

}  // namespace

TEST_F(Transport, InducedChargeEqualsTheDepositAndPulsesEndAtTheDriftTimes) {
  // Pairs at three depths: each pair induces one elementary charge in all.
  struct Case {
    double y0;
  };
  const Case cases[] = {{60}, {150}, {240}};
  const double E = 1e6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y0);
    PlacePoint(pad.grid, carriers, 500, 20.5, c.y0);
    CurrentPhaseResult r;
    ASSERT_EQ(Run(r), 0);
    EXPECT_FALSE(r.failed);
    const double deposit = 500 * kQ;
    EXPECT_NEAR(std::fabs(r.Qtot) / deposit, 1, 0.005);
    EXPECT_NEAR(std::fabs(r.Qe + r.Qh) / deposit, 1, 0.005);
    // Electrons travel to the strip face, holes to the back face, each stopping 0.3 um short.
    const double T = pad.Thickness();
    EXPECT_NEAR(std::fabs(r.Qe) / deposit, (T - c.y0) / T, 0.005);
    const double te = (T - 0.3 - c.y0) * 1e-6 / VelocityE(E);
    const double th = (c.y0 - 0.3) * 1e-6 / VelocityH(E);
    EXPECT_NEAR((LastNonZero(r.Ie) + 1) * r.dt, te, 1.5 * r.dt);
    EXPECT_NEAR((LastNonZero(r.Ih) + 1) * r.dt, th, 1.5 * r.dt);
    // Without gain the gain currents stay empty and the simulated gain is 1.
    EXPECT_EQ(LastNonZero(r.Ieg), -1);
    EXPECT_EQ(LastNonZero(r.Ihg), -1);
    EXPECT_NEAR(r.gain, 1, 1e-12);
    // Every carrier ends stopped at a face.
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(carriers[i].Getinside(), kStopped);
      ASSERT_NEAR(carriers[i].Gety(), i < 500 ? T - 0.33 : 0.33, 1e-12);
    }
  }
}

TEST_F(Transport, TrappingReducesTheChargeAsTheLifetimeSays) {
  // Electrons from 20 um cross 280 um in t_e; trapped with lifetime tau they induce
  // Q0 (tau / t_e)(1 - exp(-t_e / tau)).
  s.cceOn = true;
  s.fluence = 1.2e15;
  s.SetBetaElectrons(4.9);
  s.SetBetaHoles(0);
  const double tau = ElectronTrappingTime(s.fluence) * 1e-9;
  const int n = 20000;
  PlacePoint(pad.grid, carriers, n, 20.5, 20);
  CurrentPhaseResult r;
  ASSERT_EQ(Run(r), 0);
  const double T = pad.Thickness();
  const double te = (T - 0.3 - 20) * 1e-6 / VelocityE(1e6);
  const double free = n * kQ * (T - 0.3 - 20) / T;
  const double expected = free * tau / te * (1 - std::exp(-te / tau));
  EXPECT_NEAR(std::fabs(r.Qe) / expected, 1, 0.02);
  // Holes have no trapping constant: they are not trapped, and their lifetime shows as inf.
  EXPECT_NEAR(std::fabs(r.Qh) / (n * kQ * (20 - 0.3) / T), 1, 0.01);
  EXPECT_EQ(display->lifetimeH, "inf");
  char label[32];
  std::snprintf(label, sizeof label, "%.2lf", tau * 1e9);
  EXPECT_EQ(display->lifetimeE, label);
}

TEST_F(Transport, DiffusionSpreadsAPointAsTheEinsteinRelationSays) {
  // Holes from 200 um drift down for (200 - 0.3) um and diffuse along x all the way:
  // sigma = sqrt(2 D t) with D = mu(E) k T / q.
  s.diffusionOn = true;
  const int n = 4000;
  PlacePoint(pad.grid, carriers, n, 20.5, 200);
  CurrentPhaseResult r;
  ASSERT_EQ(Run(r), 0);
  const double E = 1e6;
  const double mu = VelocityH(E) / E;
  const double t = (200 - 0.3) * 1e-6 / VelocityH(E);
  const double expected = std::sqrt(2 * mu * 1.38065e-23 * 300 / 1.6e-19 * t) * 1e6;
  double sum = 0, sum2 = 0;
  for (int i = n; i < 2 * n; ++i) {
    const double dx = carriers[i].Getx() - 20.5;
    sum += dx;
    sum2 += dx * dx;
  }
  const double spread = std::sqrt(sum2 / n - (sum / n) * (sum / n));
  EXPECT_NEAR(spread / expected, 1, 0.05);
}

TEST_F(Transport, TimeBaseAndEmptyEvent) {
  struct Case {
    double ps;
    int steps, factor, imax;
  };
  // An empty event stops after n = 101 at 1 ps (n dt must pass 0.1 ns), then the 3 tau_in
  // extension of 127.78 ps adds 191.67 samples of 2 ps.
  const Case cases[] = {{1, 30000, 2, 241}, {0.5, 60000, 4, 241}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ps);
    s.SetSampling(c.ps);
    pad.grid.Setmipcharge(0);
    CurrentPhaseResult r;
    ASSERT_EQ(Run(r), 0);
    EXPECT_EQ(r.Nsteps, c.steps);
    EXPECT_EQ(r.resampling, c.factor);
    EXPECT_NEAR(r.dt, 2e-12, 1e-24);
    EXPECT_EQ(r.IMax, c.imax);
    EXPECT_EQ(r.gain, 1);
    EXPECT_EQ(r.Qtot, 0);
    EXPECT_EQ(static_cast<int>(r.time.size()), r.IMax);
    EXPECT_NE(lines.find("Gain in simulation = 1\n"), std::string::npos);
  }
  EXPECT_NEAR(CsaInputTimeConstant(s), 127.78e-12, 0.01e-12);
}

TEST_F(Transport, CalibrationPulse) {
  struct Case {
    double ns;
    int imax;
    double fC;
  };
  // A pulse longer than the window keeps every sample.
  const Case cases[] = {{2, 4000, 2}, {28, 30000, 28}, {29, 30000, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ns);
    s.SetSampling(1);
    s.SetCalibFlag(true);
    s.Live().particleValue = c.ns;
    CurrentPhaseResult r;
    ASSERT_EQ(Run(r), 0);
    EXPECT_EQ(r.IMax, c.imax);
    EXPECT_NEAR(r.Qtot * 1e15, c.fC, 1e-9);
    EXPECT_EQ(r.peak, 1e-6);
    EXPECT_EQ(r.resampling, 1);
    EXPECT_EQ(r.Itot[999], 0);
    EXPECT_EQ(r.Itot[1000], 1e-6);
    EXPECT_EQ(display->color, statuscolor::kGreen);
  }
  EXPECT_EQ(display->status, " Done: Current pulse is 29 ns long ");
}

TEST_F(Transport, CarriersInAFieldFreePadStopWhereTheyAre) {
  UniformPad still(200, 41, 0.25, 1.0, 0);
  PlacePoint(still.grid, carriers, 10, 0.0, 25);
  CurrentPhaseResult r;
  ConsoleCapture console;
  ASSERT_EQ(CalculateCurrents(still.grid, *still.drift, *still.weighting, carriers, s, run, 1, r), 0);
  EXPECT_EQ(r.Qtot, 0);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(carriers[i].Getinside(), kStopped);
    EXPECT_EQ(carriers[i].Getx(), 0.0);
    EXPECT_EQ(carriers[i].Gety(), 25.0);
  }
}

TEST_F(Transport, ElectronsMultiplyInAGainBand) {
  // A band of 2 um at 250 kV/cm around y = 200 um; 1e6 V/m elsewhere. Electrons from 100 um cross
  // it: their gain lies between exp(alpha_e d) and that times the holes' share exp(alpha_h d).
  UniformPad gainPad(1200, 41, 0.25, 1.0, 0);
  auto potential = [&](double y) {
    const double lo = 199, hi = 201, Elow = 1.0, Ehigh = 25.0;  // V/um
    if (y < lo) return Elow * y;
    if (y < hi) return Elow * lo + Ehigh * (y - lo);
    return Elow * lo + Ehigh * (hi - lo) + Elow * (y - hi);
  };
  for (int j = 0; j < 1200; ++j) {
    for (int i = 0; i < 41; ++i) gainPad.grid.SetdPotential(j, i, potential(j * 0.25));
  }
  FieldGrids f = CalculateFieldGrids(gainPad.grid);
  s.gainon = true;
  s.gainKind = kVanOverstraeten;
  s.ygainlow = 199;
  s.ygainhigh = 201;
  const int n = 2000;
  PlacePoint(gainPad.grid, carriers, n, 20.5, 100);
  CurrentPhaseResult r;
  ConsoleCapture console;
  ASSERT_EQ(CalculateCurrents(gainPad.grid, *f.drift, *f.weighting, carriers, s, run, 1, r), 0);
  // The gain of one electron crossing the band, by the rule: rows k crossed upwards, each with
  // exp(alpha(|E_k + E_k-1| / 2) biny), and the holes' factor the same way downwards.
  const GainParams params = GainParamsFrom(s);
  double ge = 1, gh = 1;
  for (int k = 1; k < 1200; ++k) {
    const double E = std::fabs((*f.drift)(k, 20).GetFieldy() + (*f.drift)(k - 1, 20).GetFieldy()) / 2;
    if (k * 0.25 > 100) ge *= std::exp(GetGainvalue(params, E, -1, kVanOverstraeten) * 0.25e-6);
    gh *= std::exp(GetGainvalue(params, E, +1, kVanOverstraeten) * 0.25e-6);
  }
  // Gain electrons and holes are appended after the primary slots.
  EXPECT_GT(r.nC, 2 * n);
  EXPECT_TRUE(carriers[2 * n].GetGainPart());
  EXPECT_EQ(carriers[2 * n].GetCharge(), -1);
  EXPECT_EQ(carriers[2 * n + 1].GetCharge(), +1);
  const double electrons = 1 + (r.nC - 2 * n) / 2.0 / n;  // pairs per primary electron
  EXPECT_GT(electrons, ge * 0.97);
  EXPECT_LT(electrons, ge * gh * 1.03);
  EXPECT_GT(r.gain, 1.2);
}

TEST_F(Transport, BreakdownAndAFullArrayFailTheEvent) {
  // 1000 kV/cm across the whole pad with 10 ps steps: one step multiplies far beyond 21.
  UniformPad hot(1200, 41, 0.25, 1.0, 30000);
  s.gainon = true;
  s.gainKind = kVanOverstraeten;
  s.SetSampling(10);
  PlacePoint(hot.grid, carriers, 10, 20.5, 150);
  CurrentPhaseResult r;
  {
    ConsoleCapture console;
    EXPECT_EQ(CalculateCurrents(hot.grid, *hot.drift, *hot.weighting, carriers, s, run, 1, r), 1);
    EXPECT_TRUE(console.Has("The diode is in breakdown!"));
    EXPECT_TRUE(console.Has("Reduce the gain to continue"));
  }
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(display->status, "The diode is in breakdown! the program stops ");
  EXPECT_EQ(display->color, statuscolor::kRed);

  // A gentler field that still multiplies, in an array with room for few gain pairs.
  UniformPad warm(1200, 41, 0.25, 1.0, 6000);  // 200 kV/cm
  s.SetSampling(1);
  std::vector<Carriers> storage(400);
  std::span<Carriers> array(storage.data(), 300);
  PlacePoint(warm.grid, storage, 100, 20.5, 150);
  {
    ConsoleCapture console;
    EXPECT_EQ(CalculateCurrents(warm.grid, *warm.drift, *warm.weighting, array, s, run, 1, r), 1);
    EXPECT_TRUE(console.Has(" Carriers array at the limit, the program stops"));
  }
  EXPECT_TRUE(r.failed);
  EXPECT_NE(display->status.find("particles, the program stops"), std::string::npos);
  for (int i = 300; i < 400; ++i) ASSERT_EQ(storage[i].Getinside(), kUnused);
  EXPECT_LE(r.nC, 300);
}

TEST_F(Transport, StopEndsTheLoopAndCompletesTheCurrentPhase) {
  PlacePoint(pad.grid, carriers, 100, 20.5, 150);
  s.Setstopped(true);
  CurrentPhaseResult r;
  ASSERT_EQ(Run(r), 0);
  EXPECT_TRUE(r.stoppedDuringLoop);
  EXPECT_EQ(r.steps, 0);
  EXPECT_NE(lines.find("Integral of current: 0 [fC] "), std::string::npos);
  s.Setstopped(false);
}

TEST_F(Transport, EventsRepeatWithoutLeftoversAndTheCloudIgnoresTheDisplay) {
  // The same deposit twice: the second event's currents hold nothing of the first.
  PlacePoint(pad.grid, carriers, 200, 20.5, 150);
  CurrentPhaseResult first, second;
  ASSERT_EQ(Run(first), 0);
  PlacePoint(pad.grid, carriers, 200, 20.5, 150);
  ASSERT_EQ(Run(second), 0);
  EXPECT_EQ(first.IMax, second.IMax);
  EXPECT_EQ(first.Itot, second.Itot);

  // The charge cloud is computed whether the motion display is on or not.
  s.chargeCloud = true;
  s.diffusionOn = true;
  CurrentPhaseResult withoutDisplay, withDisplay;
  {
    kit::Random a(5);
    RunContext ra(a, 1);
    PlacePoint(pad.grid, carriers, 300, 20.5, 150);
    ConsoleCapture console;
    ASSERT_EQ(CalculateCurrents(pad.grid, *pad.drift, *pad.weighting, carriers, s, ra, 1, withoutDisplay), 0);
  }
  {
    kit::Random b(5);
    RunContext rb(b, 1);
    rb.plots.pairCanvas = kit::Canvas::Create("DriftPCanvas", "", 600, 400);
    rb.plots.chist = std::make_shared<kit::Hist2F>("chist", "", 41, 0, 41, 1200, 0, 300);
    rb.plots.chhist = std::make_shared<kit::Hist2F>("chhist", "", 41, 0, 41, 1200, 0, 300);
    rb.plots.ctothist = std::make_shared<kit::Hist2F>("ctothist", "", 41, 0, 41, 1200, 0, 300);
    s.showCur = true;
    PlacePoint(pad.grid, carriers, 300, 20.5, 150);
    ConsoleCapture console;
    ASSERT_EQ(CalculateCurrents(pad.grid, *pad.drift, *pad.weighting, carriers, s, rb, 1, withDisplay), 0);
    s.showCur = false;
    EXPECT_EQ(rb.plots.pairCanvas->NumberOfPads(), 2);
  }
  EXPECT_EQ(withoutDisplay.Itot, withDisplay.Itot);
}

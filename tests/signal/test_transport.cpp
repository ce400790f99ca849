// Transport and induced currents, on pads with a uniform field where the answers are known.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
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
#include "signal/TransportObserver.h"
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
    run.snapshot = signaltest::PlainSnapshot();
    run.display = display;
  }
  // The event on `grid`, its results copied into r.
  int Run(CurrentPhaseResult& r, const UniformPad& on) { return Run(r, on.grid, *on.drift, *on.weighting, carriers); }
  int Run(CurrentPhaseResult& r) { return Run(r, pad); }
  int Run(CurrentPhaseResult& r, const Potentials& grid, const FieldGrid& drift, const FieldGrid& weighting,
          std::span<Carriers> array) {
    ConsoleCapture console;
    const int rc = CalculateCurrents(grid, drift, weighting, array, run, 1);
    lines = console.Text();
    r = run.currents;
    return rc;
  }
  SensorRunSettings& sensor() { return run.snapshot.sensor; }
  TransportRunSettings& transport() { return run.snapshot.transport; }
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
  sensor().trappingOn = true;
  sensor().fluenceNeqPerCm2 = 1.2e15;
  sensor().betaElectrons = 4.9;
  sensor().betaHoles = 0;
  const double tau = ElectronTrappingTime(sensor().fluenceNeqPerCm2) * 1e-9;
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
  transport().diffusionOn = true;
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
    transport().timeStepS = c.ps * 1e-12;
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
  EXPECT_NEAR(run.currents.tauIn, 127.78e-12, 0.01e-12);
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
    transport().timeStepS = 1e-12;
    run.event.currentPulse = true;
    run.event.particleType = kCurrentPulse;
    run.event.pulseLengthNs = c.ns;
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
  ASSERT_EQ(Run(r, still), 0);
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
  sensor().gainOn = true;
  sensor().gainModel = kVanOverstraeten;
  sensor().gainLowUm = 199;
  sensor().gainHighUm = 201;
  const int n = 2000;
  PlacePoint(gainPad.grid, carriers, n, 20.5, 100);
  CurrentPhaseResult r;
  ASSERT_EQ(Run(r, gainPad.grid, *f.drift, *f.weighting, carriers), 0);
  // The gain of one electron crossing the band, by the rule: rows k crossed upwards, each with
  // exp(alpha(|E_k + E_k-1| / 2) biny), and the holes' factor the same way downwards.
  GainParams params;
  params.temperature = 300;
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
  sensor().gainOn = true;
  sensor().gainModel = kVanOverstraeten;
  transport().timeStepS = 10e-12;
  PlacePoint(hot.grid, carriers, 10, 20.5, 150);
  CurrentPhaseResult r;
  EXPECT_EQ(Run(r, hot), 1);
  EXPECT_NE(lines.find("The diode is in breakdown!\n"), std::string::npos);
  EXPECT_NE(lines.find("Reduce the gain to continue\n"), std::string::npos);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(display->status, "The diode is in breakdown! the program stops ");
  EXPECT_EQ(display->color, statuscolor::kRed);

  // A gentler field that still multiplies, in an array with room for few gain pairs.
  UniformPad warm(1200, 41, 0.25, 1.0, 6000);  // 200 kV/cm
  transport().timeStepS = 1e-12;
  std::vector<Carriers> storage(400);
  std::span<Carriers> array(storage.data(), 300);
  PlacePoint(warm.grid, storage, 100, 20.5, 150);
  EXPECT_EQ(Run(r, warm.grid, *warm.drift, *warm.weighting, array), 1);
  EXPECT_NE(lines.find(" Carriers array at the limit, the program stops\n"), std::string::npos);
  EXPECT_TRUE(r.failed);
  EXPECT_NE(display->status.find("particles, the program stops"), std::string::npos);
  for (int i = 300; i < 400; ++i) ASSERT_EQ(storage[i].Getinside(), kUnused);
  EXPECT_LE(r.nC, 300);
}

TEST_F(Transport, StopEndsTheLoopAndCompletesTheCurrentPhase) {
  PlacePoint(pad.grid, carriers, 100, 20.5, 150);
  run.stop->store(true);
  CurrentPhaseResult r;
  ASSERT_EQ(Run(r), 0);
  EXPECT_TRUE(r.stoppedDuringLoop);
  EXPECT_EQ(r.steps, 0);
  EXPECT_NE(lines.find("Integral of current: 0 [fC] "), std::string::npos);
  // A stopped event still ends with its summary.
  EXPECT_NE(lines.find("Total number of e-h pair simulated = 100\n"), std::string::npos);
}

namespace {

// Records what the transport shows; asks for the positions of every step.
class MotionRecorder final : public TransportObserver {
 public:
  bool WantsMotion() const override { return true; }
  void Motion(int, double, std::span<const CarrierPoint> points, int) override {
    ++steps;
    carriers += static_cast<long long>(points.size());
  }
  void EventCompleted(const CurrentPhaseResult&, const ElectronicsResult*, const RunSnapshot&,
                      const EventSetup&) override {
    ++events;
  }
  int steps = 0, events = 0;
  long long carriers = 0;
};

}  // namespace

TEST_F(Transport, TheCurrentsAreTheSameWithOrWithoutAnObserver) {
  // A read-out electrode whose weighting potential also varies across x, so that the sideways push
  // of the charge cloud changes the induced current.
  UniformPad strip(1200, 41, 0.25, 1.0, 300);
  const double T = strip.Thickness(), W = strip.Width();
  for (int j = 0; j < 1200; ++j)
    for (int i = 0; i < 41; ++i) strip.grid.SetwPotential(j, i, j * 0.25 / T * (0.5 + 0.5 * i / W));
  FieldGrids f = CalculateFieldGrids(strip.grid);
  transport().diffusionOn = true;
  auto event = [&](bool cloud, TransportObserver* observer) {
    transport().chargeCloudOn = cloud;
    kit::Random seeded(5);
    RunContext r(seeded, 1);
    r.snapshot = run.snapshot;
    r.observer = observer;
    PlacePoint(strip.grid, carriers, 300, 20.5, 150);
    ConsoleCapture console;
    EXPECT_EQ(CalculateCurrents(strip.grid, *f.drift, *f.weighting, carriers, r, 1), 0);
    return r.currents;
  };
  MotionRecorder recorder;
  const CurrentPhaseResult plain = event(true, nullptr);
  const CurrentPhaseResult watched = event(true, &recorder);
  EXPECT_EQ(plain.Itot, watched.Itot);
  EXPECT_EQ(plain.IMax, watched.IMax);
  EXPECT_EQ(recorder.steps, watched.steps);
  EXPECT_GT(recorder.carriers, 600);
  EXPECT_EQ(recorder.events, 1);
  // The cloud does reach the current here, so the comparison above can see a difference.
  EXPECT_NE(event(false, nullptr).Itot, plain.Itot);
}

TEST_F(Transport, PositionsOutsideTheGridStayInItsCells) {
  // Carriers at positions that are not numbers, or beyond the faces and the width, are taken in the
  // nearest cell and stop; nothing is read outside the tables, with gain and the cloud on.
  sensor().gainOn = true;
  sensor().gainModel = kVanOverstraeten;
  transport().chargeCloudOn = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double positions[][2] = {{nan, 150}, {20.5, nan}, {-1e300, 150}, {1e300, 1e300}, {41.0, -5}};
  for (const auto& p : positions) {
    SCOPED_TRACE(p[0]);
    PlacePoint(pad.grid, carriers, 2, p[0], p[1]);
    CurrentPhaseResult r;
    EXPECT_EQ(Run(r), 0);
    EXPECT_TRUE(std::isfinite(r.Qtot));
  }
}

TEST_F(Transport, SummaryAndBatchHistogramsCountTheTrackOverItsLength) {
  // 150 pairs of a track: per micron over the thickness (300 um), or over the width (41 um) for the
  // edge sources, once the event has run.
  run.plots.enhist = std::make_shared<kit::Hist1F>("Enhist", "", 100, 0, 1000);
  run.plots.measEnhist = std::make_shared<kit::Hist1F>("MeasEnhist", "", 100, 0, 5000);
  run.event.batch = true;
  const struct {
    int source, type;
    double length;
  } cases[] = {{kSourceMipUniform, kMipUniform, 300}, {kSourceLaserEdge, kLaserEdge, 41},
               {kSourceEdgeMipLandau, kMipLandau, 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    run.plots.enhist->Reset();
    run.plots.measEnhist->Reset();
    run.event.particleSource = c.source;
    run.event.particleType = c.type;
    run.event.pairsPerCarrier = 4;
    PlacePoint(pad.grid, carriers, 150, 20.5, 150);
    CurrentPhaseResult r;
    ASSERT_EQ(Run(r), 0);
    EXPECT_NE(lines.find("\n\nTotal number of e-h pair simulated = 150\nTotal number of e-h pair  = 600\n" +
                         std::string(65, '=') + "\n"),
              std::string::npos);
    EXPECT_EQ(run.plots.enhist->GetEntries(), 1);
    EXPECT_NEAR(run.plots.enhist->GetMean(), 600 / c.length, 1e-3);
    EXPECT_NEAR(run.plots.measEnhist->GetMean(), 600 / c.length, 1e-3);
  }
  // A failed event adds nothing.
  UniformPad hot(1200, 41, 0.25, 1.0, 30000);
  sensor().gainOn = true;
  sensor().gainModel = kVanOverstraeten;
  transport().timeStepS = 10e-12;
  PlacePoint(hot.grid, carriers, 10, 20.5, 150);
  CurrentPhaseResult r;
  EXPECT_EQ(Run(r, hot), 1);
  EXPECT_EQ(run.plots.enhist->GetEntries(), 1);
  EXPECT_EQ(run.plots.measEnhist->GetEntries(), 1);
}

TEST_F(Transport, TheActiveCarriersPrintAsACount) {
  // Carriers that induce nothing (no weighting field) end the loop by the quiet rule with 250 still
  // active; at a console precision of 2 the count stays a whole number.
  UniformPad blind(1200, 41, 0.25, 1.0, 300);
  for (int j = 0; j < 1200; ++j)
    for (int i = 0; i < 41; ++i) blind.grid.SetwPotential(j, i, 0);
  FieldGrids f = CalculateFieldGrids(blind.grid);
  PlacePoint(blind.grid, carriers, 125, 20.5, 150);
  CurrentPhaseResult r;
  ConsoleCapture console;
  vq::Line() << std::setprecision(2) << "";
  ASSERT_EQ(CalculateCurrents(blind.grid, *f.drift, *f.weighting, carriers, run, 1), 0);
  EXPECT_TRUE(console.Contains("nanoseconds. Still active carriers = 250\n")) << console.Text();
}

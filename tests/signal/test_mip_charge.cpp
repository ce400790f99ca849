// The most probable charge that minimum-ionising particles leave on the readout strip, against the
// thin-silicon law the deposition draws from.
//
// Without trapping, gain or diffusion a carrier's induced charge depends only on where it starts
// and ends, so the charge an event collects is a fixed fraction of the pairs it placed. The test
// measures that fraction event by event through the transport, shows that it is the same for every
// event, and applies it to the deposits of many more events: the Landau distribution is wide (its
// FWHM is 37 to 64 % of its peak at these thicknesses), and only many thousand events pin its peak
// to a few per mille.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SignalTestSupport.h"
#include "kit/Fit.h"
#include "kit/Hist.h"
#include "material/Material.h"
#include "signal/Deposition.h"
#include "signal/Transport.h"
#include "signal/TransportTables.h"
#include "solver/PotentialDriver.h"

using signaltest::ConsoleCapture;

namespace {

// A silicon sensor of three strips of 101 um pitch and 81 um width, p bulk, over-depleted, on a
// coarse grid (2 um across, 0.25 um through the thickness).
struct StripSensor {
  Settings s;
  Potentials grid;
  FieldGrids fields;
};

std::unique_ptr<StripSensor> SolveStripSensor(int thickness) {
  auto x = std::make_unique<StripSensor>();
  Settings& s = x->s;
  s.Live().detectHeight = thickness;
  s.Live().temperature = 300;
  s.Live().stripNumb = 3;
  s.SetBiasEntry(2.0 * thickness);
  s.SetVDepl(0.2 * thickness);
  s.SetVBias(2.0 * thickness);
  s.dopingBulk = kPType;
  s.dopingStrip = kNType;
  s.readOut = true;
  s.SetStepx(1.95);
  s.SetStepy(0.24);
  ConsoleCapture console;
  if (SolvePotentials(s, x->grid, thickness, 3, 101, 81) != SolveStatus::kDone) return nullptr;
  x->fields = CalculateFieldGrids(x->grid);
  // The run's copies: Landau MIPs, one particle, a 2 ps step, 300 K, nothing else switched on.
  s.SetT(300);
  s.SetSampling(2);
  s.SetNumberP(1);
  s.SetOscBW(2);
  s.SetCSAImp(50);
  s.SetCDet(2);
  s.SetParticleType(kMipLandau);
  s.SetConstQFlag(false);
  s.SetUniformQFlag(false);
  s.SetUserUniformQFlag(false);
  s.batchOn = true;
  return x;
}

// The law's most probable number of pairs [real pairs] along a path of t um of silicon.
double LawPairs(double t) {
  return material::ThinSiliconMostProbableLoss(t) * t * 1000 / material::kSilicon.pairEnergyEv;
}
// The width of the law's Landau (a quarter of its FWHM) in pairs.
double LawSigmaPairs(double t) {
  return material::ThinSiliconLossWidth(t) / 4 * t * 1000 / material::kSilicon.pairEnergyEv;
}

// The most probable value of the sample: a Landau fitted around its peak, whose most probable value
// lies 0.22278 widths below its location.
double FittedMostProbable(const std::vector<double>& values, double law, double sigma) {
  // Bins a multiple of 10 pairs wide, so that counts in steps of the precision (1 or 5) alias none.
  const double width = 10 * std::max(1.0, std::floor(sigma / 40));
  const double lo = width * std::floor((law - 4 * sigma) / width);
  const int bins = static_cast<int>(std::ceil(16 * sigma / width));
  kit::Hist1F h("mpv", "", bins, lo, lo + bins * width);
  for (double v : values) h.Fill(v);
  const kit::FitResult fit = kit::Fit(h, "landau", law - 2 * sigma, law + 4 * sigma);
  EXPECT_TRUE(fit.Ok()) << fit.message;
  if (fit.parameters.size() < 3) return 0;
  return fit.parameters[1] - kit::kLandauModeOffset * fit.parameters[2];
}

}  // namespace

struct MipCase {
  int thickness;  // um
  int precision;
  int events;     // deposits: enough that the fitted peak is known to about 0.3 %
};

class MipCharge : public testing::TestWithParam<MipCase> {};

TEST_P(MipCharge, MostProbableCollectedChargeFollowsTheLaw) {
  const MipCase c = GetParam();
  std::unique_ptr<StripSensor> sensor = SolveStripSensor(c.thickness);
  ASSERT_TRUE(sensor);
  const double T = sensor->grid.GetYMAX() * sensor->grid.GetBinSizey();
  const int x0 = static_cast<int>(sensor->grid.GetXMAX() * sensor->grid.GetBinSizex() / 2);
  const double law = LawPairs(T), sigma = LawSigmaPairs(T);
  const int P = c.precision;
  Settings s = sensor->s;
  s.SetPrecision(P);
  kit::Random rng(1000 + 10 * c.thickness + P);
  RunContext run(rng, P);
  run.energyLoss = LoadEnergyLossFile(signaltest::DataFile());
  run.tables = std::make_unique<TransportTables>();
  // The transport's settings are those of the run above: 2 ps, 300 K, silicon, nothing else on.
  run.snapshot = signaltest::PlainSnapshot();
  run.snapshot.transport.pairsPerCarrier = P;
  run.event.particleSource = kSourceMipLandau;
  run.event.particleType = kMipLandau;
  run.event.pairsPerCarrier = P;
  run.event.batch = true;
  // Room for ten times the most probable deposit; the rare deposit beyond it is refused and counts
  // as one far in the tail.
  std::vector<Carriers> carriers(static_cast<std::size_t>(2 * 10 * law / P));
  ConsoleCapture console;

  // Collected charge per placed pair, event by event, through the transport.
  double lowest = 1e9, highest = 0;
  for (int e = 0; e < 2; ++e) {
    carriers.assign(carriers.size(), Carriers());
    ASSERT_EQ(CreateCharges(sensor->grid, carriers, x0, s, run), 0);
    const double placed = static_cast<double>(sensor->grid.Getmipcharge()) * P;
    ASSERT_EQ(CalculateCurrents(sensor->grid, *sensor->fields.drift, *sensor->fields.weighting, carriers, run, e + 1),
              0);
    const CurrentPhaseResult& r = run.currents;
    const double fraction = std::fabs(r.Qtot) / material::kElementaryChargeCoulomb / placed;
    lowest = std::min(lowest, fraction);
    highest = std::max(highest, fraction);
  }
  EXPECT_LT(highest - lowest, 2e-3);
  const double collected = (lowest + highest) / 2;
  EXPECT_NEAR(collected, 1, 0.01);

  std::vector<double> charges;
  charges.reserve(static_cast<std::size_t>(c.events));
  int refused = 0;
  for (int e = 0; e < c.events; ++e) {
    if (CreateCharges(sensor->grid, carriers, x0, s, run) != 0) {
      ++refused;
      charges.push_back(1e30);
      continue;
    }
    charges.push_back(collected * sensor->grid.Getmipcharge() * P);
  }
  EXPECT_LT(refused, c.events / 100);
  const double mpv = FittedMostProbable(charges, law, sigma);
  RecordProperty("collected_fraction", std::to_string(collected));
  RecordProperty("deviation_percent", std::to_string(100 * (mpv / law - 1)));
  EXPECT_NEAR(mpv / law, 1, 0.02) << "most probable " << mpv << " pairs, the law " << law << " pairs";
}

// Each thickness at precision 1 and 5.
INSTANTIATE_TEST_SUITE_P(ThinSilicon, MipCharge,
                         testing::Values(MipCase{50, 1, 16000}, MipCase{50, 5, 16000}, MipCase{100, 1, 8000},
                                         MipCase{100, 5, 8000}, MipCase{200, 1, 5000}, MipCase{200, 5, 5000},
                                         MipCase{300, 1, 4000}, MipCase{300, 5, 4000}),
                         [](const testing::TestParamInfo<MipCase>& i) {
                           return std::to_string(i.param.thickness) + "um_precision" +
                                  std::to_string(i.param.precision);
                         });

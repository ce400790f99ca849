// The field and gain analysis along a cut column, on grids with chosen field columns.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SolverTestSupport.h"
#include "solver/CutAnalysis.h"
#include "solver/Field.h"

namespace {

constexpr int kColumns = 5;
constexpr int kCut = 2;

// A grid of `rows` rows of step biny (um) whose cut column has the field magnitude field(row) V/m.
struct Column {
  Column(int rows, double biny, const std::function<double(int)>& field)
      : grid(PotentialsAccess::Make(kColumns, rows, 1.0, biny, 1, 3, 3)), drift(rows, kColumns) {
    for (int j = 0; j < rows; ++j) drift(j, kCut).Setabs(field(j));
  }
  CutAnalysis Analyse(int model, GainRegion prior = {}, double implantLow = 0) const {
    GainParams p;
    p.temperature = 300;
    return AnalyseCut(grid, drift, kCut, model, p, static_cast<float>(implantLow), prior);
  }
  Potentials grid;
  FieldGrid drift;
};

// 300 kV/cm over rows 30 to 39 of 50, 1 kV/cm elsewhere, steps of 0.1 um.
double Implant(int row) { return row >= 30 && row <= 39 ? 3e7 : 1e5; }

TEST(BreakdownField, DopingTable) {
  const struct {
    double N;    // cm^-3
    double ebd;  // kV/cm
  } cases[] = {{1e12, 171.43}, {1e16, 400}, {1e17, 600}, {1e18, 1200}, {1e19, 400}, {2e19, 400}, {0, 0}, {-1e17, 600}};
  for (const auto& c : cases) EXPECT_NEAR(BreakdownField(c.N), c.ebd, 0.01) << c.N;
}

TEST(GainLength, MasseyEstimateAt300K) {
  const struct {
    double E;  // kV/cm
    double L;  // um
  } cases[] = {{200, 4.97}, {300, 0.735}, {400, 0.390}, {500, 0.350}, {700, 1.33}, {750, -7.50}};
  for (const auto& c : cases) EXPECT_NEAR(ElectronGainLength(c.E, 300, 0), c.L, 0.005 * std::fabs(c.L)) << c.E;
  // Quenching lengthens it.
  EXPECT_GT(ElectronGainLength(300, 300, 2e-11 * 1e15), ElectronGainLength(300, 300, 0));
  EXPECT_NEAR(LocalGain(1.28e6, 1.28e6, 0.1), 1.13655, 1e-5);
}

TEST(CutAnalysis, WithTheGainMechanismOffEveryGainIsExactlyOne) {
  const Column c(50, 0.1, Implant);
  const CutAnalysis a = c.Analyse(kGainOff);
  ASSERT_EQ(a.y.size(), 49u);  // the strip row is not analysed
  for (std::size_t i = 0; i < a.y.size(); ++i) {
    EXPECT_EQ(a.gainElectrons[i], 1.0) << i;
    EXPECT_EQ(a.gainHoles[i], 1.0) << i;
  }
  EXPECT_FALSE(a.region.gainon);
  EXPECT_EQ(a.region.ygainlow, 0.0f);
  EXPECT_EQ(a.region.ygainhigh, 0.0f);
  EXPECT_DOUBLE_EQ(a.emax, 300);
  EXPECT_DOUBLE_EQ(a.emin, 1);
  ConsoleCapture console;
  PrintCutAnalysis(a, false);
  EXPECT_TRUE(console.Has("Detector without internal gain.")) << console.Text();
}

TEST(CutAnalysis, GainRegionEdgesAndFlag) {
  const Column c(50, 0.1, Implant);
  const CutAnalysis a = c.Analyse(kVanOverstraeten);
  // Row 29 is the first whose step reaches into the implant; row 39 the last that still grows.
  EXPECT_LE(a.gainElectrons[28], 1.01);
  EXPECT_GT(a.gainElectrons[29], 1.01);
  EXPECT_FLOAT_EQ(a.region.ygainlow, 2.8f);
  EXPECT_FLOAT_EQ(a.region.ygainhigh, 4.0f);
  // Ten full steps at 1.151e6 1/m over 0.1 um.
  EXPECT_NEAR(a.lastGainElectrons, std::exp(1.151e6 * 1e-6), 0.01);
  EXPECT_GT(a.lastGainHoles, 1.0);
  EXPECT_LT(a.lastGainHoles, a.lastGainElectrons);
  EXPECT_DOUBLE_EQ(a.gmax, a.lastGainElectrons);
  EXPECT_TRUE(a.region.gainon);
  ConsoleCapture console;
  PrintCutAnalysis(a, false);
  EXPECT_TRUE(console.Has("Detector with internal gain. Gain region extends from y = 2.8 to 4 micron"))
      << console.Text();
}

TEST(CutAnalysis, RegionFromRowOneTakesTheBinAsItsLowerEdge) {
  // Row 1 exceeds 1.01 and stores 0, which row 2 takes for an unset edge.
  const Column c(50, 0.1, [](int row) { return row <= 10 ? 3e7 : 1e5; });
  const CutAnalysis a = c.Analyse(kVanOverstraeten);
  EXPECT_GT(a.gainElectrons[1], 1.01);
  EXPECT_FLOAT_EQ(a.region.ygainlow, 0.1f);
}

TEST(CutAnalysis, GrowthBelowSinglePrecisionDoesNotMoveTheUpperEdge) {
  // Past the implant a field whose growth per row is real in double but lost in float.
  const double weak = 5.42e6;
  GainParams p;
  p.temperature = 300;
  const double growth =
      LocalGain(GetGainvalue(p, weak, -1, kVanOverstraeten), GetGainvalue(p, weak, -1, kVanOverstraeten), 0.1) - 1;
  ASSERT_GT(growth, 0);
  ASSERT_LT(growth, 1e-8);
  const Column c(50, 0.1, [&](int row) { return row >= 40 ? weak : Implant(row); });
  const CutAnalysis a = c.Analyse(kVanOverstraeten);
  EXPECT_GT(a.gainElectrons[47], a.gainElectrons[41]);
  EXPECT_FLOAT_EQ(a.region.ygainhigh, 4.0f);
}

TEST(CutAnalysis, StateIsStickyAcrossAnalyses) {
  const Column gain(50, 0.1, Implant);
  const Column flat(50, 0.1, [](int) { return 1e5; });
  // A flat cut after a gain cut keeps everything.
  const GainRegion first = gain.Analyse(kVanOverstraeten).region;
  const GainRegion kept = flat.Analyse(kVanOverstraeten, first).region;
  EXPECT_TRUE(kept.gainon);
  EXPECT_EQ(kept.ygainlow, first.ygainlow);
  EXPECT_EQ(kept.ygainhigh, first.ygainhigh);
  // A later gain cut keeps the lower edge found earlier and moves the upper edge.
  const Column deeper(50, 0.1, [](int row) { return row >= 10 && row <= 44 ? 3e7 : 1e5; });
  const GainRegion moved = deeper.Analyse(kVanOverstraeten, first).region;
  EXPECT_EQ(moved.ygainlow, first.ygainlow);
  EXPECT_FLOAT_EQ(moved.ygainhigh, 4.5f);
}

TEST(CutAnalysis, LocalGainAboveOneHundredIsReportedAndCountedAsOne) {
  // Steps of 10 um at 300 kV/cm: exp(11.5) per step.
  const Column c(9, 10.0, [](int row) { return row == 4 ? 3e7 : 1e5; });
  const CutAnalysis a = c.Analyse(kVanOverstraeten);
  ASSERT_EQ(a.warnings.size(), 2u);  // rows 3 and 4 touch the hot row; the holes stay below 100
  EXPECT_DOUBLE_EQ(a.warnings[0].y, 30);
  EXPECT_FALSE(a.warnings[0].hole);
  EXPECT_DOUBLE_EQ(a.warnings[1].y, 40);
  EXPECT_DOUBLE_EQ(a.gainElectrons[4], a.gainElectrons[2]);
  ConsoleCapture console;
  PrintCutAnalysis(a, false);
  EXPECT_TRUE(console.Has(" Problem in computing Gain for electrons at  position = 30 micron, LocalGain set to 1 "))
      << console.Text();
}

TEST(CutAnalysis, ZeroFieldRowsAreReportedAndGiveNoNaNWithMassey) {
  const Column c(50, 0.1, [](int row) { return row < 20 ? 0.0 : Implant(row); });
  const CutAnalysis a = c.Analyse(kMassey);
  EXPECT_EQ(a.emin, 0);
  for (std::size_t i = 0; i < a.y.size(); ++i) {
    EXPECT_TRUE(std::isfinite(a.gainElectrons[i])) << i;
    EXPECT_TRUE(std::isfinite(a.gainHoles[i])) << i;
  }
  EXPECT_GT(a.lastGainElectrons, 1.05);
  ConsoleCapture console;
  PrintCutAnalysis(a, false);
  EXPECT_TRUE(console.Has(" Drift Field Amplitude = 0 !! Decrease DJ Current or Increase Bias")) << console.Text();
}

TEST(CutAnalysis, BiasFieldIsThatOfTheHighestRowBelowTheImplant) {
  const Column c(50, 0.1, [](int row) { return row < 30 ? 1e5 + 1e3 * row : 3e7; });
  EXPECT_DOUBLE_EQ(c.Analyse(kVanOverstraeten, {}, 2.95).ebias, (1e5 + 1e3 * 29) / 1e5);
  EXPECT_DOUBLE_EQ(c.Analyse(kVanOverstraeten, {}, 0).ebias, 0);
}

TEST(CutAnalysis, BreakdownCurveTakesRowOnesDopingForTheBackRow) {
  Column c(10, 0.1, [](int) { return 1e5; });
  PotentialsAccess::SetDopyx(c.grid, 0, kCut, 0);
  PotentialsAccess::SetDopyx(c.grid, 1, kCut, -1e23);  // 1e17 cm^-3
  const CutAnalysis a = c.Analyse(kGainOff);
  EXPECT_NEAR(a.breakdown[0], 600, 1e-9);
  EXPECT_NEAR(a.breakdown[1], 600, 1e-9);
  EXPECT_EQ(a.breakdown[2], 0);
}

TEST(CutAnalysis, CutColumnIsHeldInsideTheGrid) {
  const Column c(10, 0.1, [](int) { return 1e5; });
  GainParams p;
  EXPECT_EQ(AnalyseCut(c.grid, c.drift, -5, kGainOff, p, 0, {}).column, 0);
  EXPECT_EQ(AnalyseCut(c.grid, c.drift, 5000, kGainOff, p, 0, {}).column, kColumns - 1);
}

TEST(CutAnalysisLines, SummaryInOrderAndThreeDigitsLeftSet) {
  const Column c(50, 0.1, [](int row) { return row == 20 ? 3e7 : 1.5e7; });
  const CutAnalysis a = c.Analyse(kGainOff, {}, 1.05);
  ConsoleCapture console;
  PrintCutAnalysis(a, false);
  EXPECT_EQ(console.Text(),
            "Total field = 300Fraction due to Bias = 0.5\n"
            "Field due to Bias: 150 kV/cm. Field due to gain layer: 150 kV/cm. Fraction of field due to doping: 0.5\n"
            "Electron gain length = 0.735 [um] at E field: 300 [kV/cm]\n"
            "Detector without internal gain.\n");
  EXPECT_EQ(vq::ConsolePrecision(), 3);
  // Batch mode keeps the summary and drops the verdict.
  ConsoleCapture batch;
  PrintCutAnalysis(a, true);
  EXPECT_EQ(batch.Text().find("Detector"), std::string::npos);
  EXPECT_NE(batch.Text().find("Electron gain length = "), std::string::npos);

  const CutLabels l = LabelsOf(a);
  EXPECT_EQ(l.maxField, " Max E =  300 [kV/cm]");
  EXPECT_EQ(l.bulkField, "Bulk E =  150 [kV/cm]");
  EXPECT_EQ(l.gainLength, "El. gain length =  0.735 [um]");
  EXPECT_EQ(l.gainElectrons, " Gain_electron =  1");
  EXPECT_EQ(l.gainHoles, " Gain_holes =  1");
}

TEST(CutAnalysisLines, NoFieldAtAllPrintsTheRatiosAsTheyCome) {
  const Column c(10, 0.1, [](int) { return 0.0; });
  const CutAnalysis a = c.Analyse(kMassey);
  EXPECT_EQ(a.emax, 0);
  EXPECT_FALSE(std::isfinite(a.gainLength));
  ConsoleCapture console;
  PrintCutAnalysis(a, false);
  EXPECT_TRUE(console.Has("Total field = 0Fraction due to Bias = -nan") ||
              console.Has("Total field = 0Fraction due to Bias = nan"))
      << console.Text();
}

}  // namespace

// "gaus" and "landau" fits of histograms: recovery of known parameters with honest errors, the
// start values, limits and fit range of an empty fit option, and the cases where no fit can run.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/Fit.h"
#include "kit/Function.h"
#include "kit/Hist.h"
#include "kit/Random.h"

namespace {

using Status = kit::FitResult::Status;

kit::Hist1F GaussianDraws(int n, double mean, double sigma, int bins, double lo, double hi,
                          std::uint32_t seed) {
  kit::Hist1F h("g", "", bins, lo, hi);
  kit::Random r(seed);
  for (int i = 0; i < n; ++i) h.Fill(r.Gaus(mean, sigma));
  return h;
}

kit::Hist1F LandauDraws(int n, double mpv, double sigma, int bins, double lo, double hi,
                        std::uint32_t seed) {
  kit::Hist1F h("l", "", bins, lo, hi);
  kit::Random r(seed);
  for (int i = 0; i < n; ++i) h.Fill(r.Landau(mpv, sigma));
  return h;
}

// Over several seeds the fitted mean and sigma lie within 4 errors of the truth, the errors are
// the statistical ones (sigma/sqrt(N) for the mean, sigma/sqrt(2N) for the width), and the
// chi-square is what a good fit gives.
TEST(Fit, GausRecoversMeanAndSigmaWithinTheirErrors) {
  const int n = 10000;
  const double mean = 5.0, sigma = 0.8;
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    kit::Hist1F h = GaussianDraws(n, mean, sigma, 100, 0.0, 10.0, seed);
    const kit::FitResult r = kit::Fit(h, "gaus");
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_NEAR(r.parameters[1], mean, 4 * r.errors[1]) << seed;
    EXPECT_NEAR(r.parameters[2], sigma, 4 * r.errors[2]) << seed;
    EXPECT_NEAR(r.errors[1], sigma / std::sqrt(n), 0.1 * sigma / std::sqrt(n));
    EXPECT_NEAR(r.errors[2], sigma / std::sqrt(2.0 * n), 0.15 * sigma / std::sqrt(2.0 * n));
    // Amplitude of N draws in bins of width 0.1.
    EXPECT_NEAR(r.parameters[0], n * 0.1 / (std::sqrt(2 * M_PI) * sigma), 4 * r.errors[0]);
    EXPECT_EQ(r.ndf, r.points - 3);
    EXPECT_NEAR(r.chi2 / r.ndf, 1.0, 5 * std::sqrt(2.0 / r.ndf));
  }
}

TEST(Fit, GausCurveIsAttachedUnderItsNamesOverTheFitRange) {
  kit::Hist1F h = GaussianDraws(2000, 3.0, 0.5, 80, 0.0, 8.0, 11);
  h.AddFunction(kit::Function("old", "pol0", 0, 8));
  const kit::FitResult r = kit::Fit(h, "gaus");
  ASSERT_TRUE(r.Ok()) << r.message;
  const auto fs = h.GetFunctions();
  ASSERT_EQ(fs.size(), 1u);  // a fit replaces what was attached before
  const kit::Function& g = fs[0];
  EXPECT_EQ(g.GetName(), "gaus");
  EXPECT_EQ(g.GetParName(0), "Constant");
  EXPECT_EQ(g.GetParName(1), "Mean");
  EXPECT_EQ(g.GetParName(2), "Sigma");
  EXPECT_DOUBLE_EQ(g.GetParameter(1), r.parameters[1]);
  EXPECT_DOUBLE_EQ(g.GetParError(1), r.errors[1]);
  EXPECT_DOUBLE_EQ(g.GetChisquare(), r.chi2);
  EXPECT_EQ(g.GetNDF(), r.ndf);
  EXPECT_DOUBLE_EQ(g.GetXmin(), 0.0);
  EXPECT_DOUBLE_EQ(g.GetXmax(), 8.0);
  // The width is limited to [0, 10 RMS].
  double lo, hi;
  g.GetParLimits(2, lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_NEAR(hi, 10 * 0.5, 0.5);
}

TEST(Fit, LandauRecoversItsLocation) {
  const double mpv = 74.0, sigma = 6.0;
  for (std::uint32_t seed : {7u, 8u, 9u}) {
    kit::Hist1F h = LandauDraws(10000, mpv, sigma, 100, 0.0, 500.0, seed);
    const kit::FitResult r = kit::Fit(h, "landau");
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_NEAR(r.parameters[1], mpv, 4 * r.errors[1]) << seed;
    EXPECT_NEAR(r.parameters[2], sigma, 4 * r.errors[2]) << seed;
    EXPECT_LT(r.errors[1], 0.5);
    EXPECT_EQ(h.GetFunctions().at(0).GetParName(1), "MPV");
  }
}

// The batch run's Landau function: width limits 10..100 that exclude the true width of 6 are
// replaced by [0, 10 RMS], while the location limits are honoured; the result is written back into
// it.
TEST(Fit, LandauWithTheRunsFunctionReplacesTheWidthLimitsOnly) {
  kit::Hist1F h = LandauDraws(10000, 74.0, 6.0, 100, 0.0, 1000.0, 21);
  h.SetRangeUser(0, 500);
  kit::Function f("FitLandau", "landau", 20, 1000);
  f.SetParameter(1, 65);
  f.SetParLimits(1, 30, 200);
  f.SetParameter(2, 50);
  f.SetParLimits(2, 10, 100);
  const kit::FitResult r = kit::Fit(h, f);
  ASSERT_TRUE(r.Ok()) << r.message;
  EXPECT_NEAR(r.parameters[1], 74.0, 4 * r.errors[1]);
  EXPECT_NEAR(r.parameters[2], 6.0, 4 * r.errors[2]);
  EXPECT_DOUBLE_EQ(f.GetParameter(1), r.parameters[1]);
  EXPECT_DOUBLE_EQ(f.GetParError(2), r.errors[2]);
  EXPECT_EQ(f.GetNDF(), r.ndf);
  double lo, hi;
  f.GetParLimits(1, lo, hi);
  EXPECT_EQ(lo, 30);
  EXPECT_EQ(hi, 200);
  // The function's own range stays; the curve is drawn over the fit range.
  EXPECT_EQ(f.GetXmin(), 20);
  EXPECT_EQ(f.GetXmax(), 1000);
  ASSERT_EQ(h.GetFunctions().size(), 1u);
  EXPECT_EQ(h.GetFunctions()[0].GetName(), "FitLandau");
  EXPECT_DOUBLE_EQ(h.GetFunctions()[0].GetXmax(), 500.0);
}

// "MeasEnhist" without gain: the data sit near 74 while the location is limited to 100..2000, so
// it starts at the midpoint and cannot end below 100.
TEST(Fit, LocationLimitsBelowTheDataHoldTheLocation) {
  kit::Hist1F h = LandauDraws(3000, 74.0, 6.0, 100, 0.0, 500.0, 5);
  kit::Function f("FitLandau1", "landau", 20, 5000);
  f.SetParameter(1, 1000);
  f.SetParLimits(1, 100, 2000);
  const kit::FitResult r = kit::Fit(h, f);
  ASSERT_TRUE(r.Stored()) << r.message;
  EXPECT_GE(r.parameters[1], 100.0);
  EXPECT_LE(r.parameters[1], 2000.0);
}

TEST(Fit, TheDisplayedRangeOrTheGivenRangeIsTheFitRange) {
  struct Case {
    const char* name;
    double shownLo, shownHi;  // displayed range (lo >= hi: all)
    double lo, hi;            // range given to the fit
    int first, last;
  };
  const Case cases[] = {
      {"whole axis", 0, 0, 0, 0, 1, 100},
      {"displayed range", 3.05, 6.95, 0, 0, 31, 70},
      {"given range beats the displayed one", 3.05, 6.95, 4.25, 5.75, 43, 58},
      {"given range past the axis", 0, 0, -5, 50, 1, 100},
  };
  for (const Case& c : cases) {
    kit::Hist1F h = GaussianDraws(10000, 5.0, 0.8, 100, 0.0, 10.0, 3);
    if (c.shownLo < c.shownHi) h.SetRangeUser(c.shownLo, c.shownHi);
    const kit::FitResult r = kit::Fit(h, "gaus", c.lo, c.hi);
    ASSERT_TRUE(r.Ok()) << c.name << ": " << r.message;
    EXPECT_EQ(r.firstBin, c.first) << c.name;
    EXPECT_EQ(r.lastBin, c.last) << c.name;
    int nonEmpty = 0;
    for (int b = c.first; b <= c.last; ++b) nonEmpty += h.GetBinContent(b) != 0;
    EXPECT_EQ(r.points, nonEmpty) << c.name;
    // A model that holds everywhere is recovered from any part of the data.
    EXPECT_NEAR(r.parameters[1], 5.0, 4 * r.errors[1]) << c.name;
    EXPECT_NEAR(r.parameters[2], 0.8, 4 * r.errors[2]) << c.name;
    EXPECT_DOUBLE_EQ(r.function.GetXmin(), h.GetBinLowEdge(c.first)) << c.name;
  }
}

TEST(Fit, FitsThatCannotRunSayWhyAndTouchNothing) {
  struct Case {
    const char* name;
    void (*fill)(kit::Hist1F&);
    double lo, hi;
    Status expected;
  };
  const Case cases[] = {
      {"empty histogram", [](kit::Hist1F&) {}, 0, 0, Status::kSkipped},
      {"one filled bin", [](kit::Hist1F& h) { h.Fill(2.5, 40); }, 0, 0, Status::kSkipped},
      {"two filled bins",
       [](kit::Hist1F& h) {
         h.Fill(2.5, 40);
         h.Fill(3.5, 10);
       },
       0, 0, Status::kSkipped},
      {"data only outside the range",
       [](kit::Hist1F& h) {
         for (int i = 0; i < 9; ++i) h.Fill(8.5 + 0.1 * i);
       },
       1, 5, Status::kSkipped},
      {"range beside the axis", [](kit::Hist1F& h) { h.Fill(2.5, 40); }, 20, 30, Status::kSkipped},
      {"only overflow",
       [](kit::Hist1F& h) {
         for (int i = 0; i < 100; ++i) h.Fill(50);
       },
       0, 0, Status::kSkipped},
      {"not-a-number content",
       [](kit::Hist1F& h) {
         for (int i = 1; i <= 10; ++i) h.SetBinContent(i, 5);
         h.SetBinContent(4, NAN);
       },
       0, 0, Status::kFailed},
      {"negative total",
       [](kit::Hist1F& h) {
         for (int i = 1; i <= 10; ++i) h.SetBinContent(i, -5);
       },
       0, 0, Status::kFailed},
  };
  for (const Case& c : cases) {
    kit::Hist1F h("h", "", 10, 0.0, 10.0);
    c.fill(h);
    h.AddFunction(kit::Function("earlier", "gaus", 0, 10));
    kit::Function f("mine", "gaus", 0, 10);
    f.SetParameters({1, 2, 3});
    const kit::FitResult r = kit::Fit(h, f, c.lo, c.hi);
    EXPECT_EQ(r.status, c.expected) << c.name << ": " << ToString(r.status);
    EXPECT_FALSE(r.Ok()) << c.name;
    EXPECT_FALSE(r.Stored()) << c.name;
    EXPECT_FALSE(r.message.empty()) << c.name;
    ASSERT_EQ(h.GetFunctions().size(), 1u) << c.name;
    EXPECT_EQ(h.GetFunctions()[0].GetName(), "earlier") << c.name;
    EXPECT_EQ(f.GetParameter(2), 3.0) << c.name;
    EXPECT_EQ(f.GetNDF(), 0) << c.name;
  }
}

TEST(Fit, OtherFormulasAreRefused) {
  kit::Hist1F h = GaussianDraws(1000, 5.0, 0.8, 100, 0.0, 10.0, 3);
  EXPECT_EQ(kit::Fit(h, "pol1").status, Status::kFailed);
  kit::Function expo("e", "expo", 0, 10);
  EXPECT_EQ(kit::Fit(h, expo).status, Status::kFailed);
  EXPECT_TRUE(h.GetFunctions().empty());
}

// Three filled bins leave no degree of freedom: the curve goes through them.
TEST(Fit, AsManyPointsAsParametersFitExactly) {
  kit::Hist1F h("h", "", 10, 0.0, 10.0);
  for (int b : {4, 5, 6}) h.SetBinContent(b, 100 * kit::GaussShape(h.GetBinCenter(b), 1, 5.0, 1.2));
  const kit::FitResult r = kit::Fit(h, "gaus");
  ASSERT_TRUE(r.Stored()) << r.message;
  EXPECT_EQ(r.ndf, 0);
  EXPECT_NEAR(r.parameters[1], 5.0, 1e-4);
  EXPECT_NEAR(r.parameters[2], 1.2, 1e-4);
  EXPECT_LT(r.chi2, 1e-6);
}

}  // namespace

// The run's random generator: reproducibility from the seed, the distributions and their
// conventions, and sampling from a histogram.

#include <gsl/gsl_integration.h>
#include <gsl/gsl_randist.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kit/Fit.h"
#include "kit/Hist.h"
#include "kit/Random.h"

namespace {

constexpr int kDraws = 200000;

TEST(Random, SameSeedSameStreamOtherSeedOtherStream) {
  kit::Random a(12345), b(12345), c(12346);
  int same = 0, differ = 0;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.Rndm(), y = b.Rndm(), z = c.Rndm();
    same += x == y;
    differ += x != z;
  }
  EXPECT_EQ(same, 1000);
  EXPECT_GT(differ, 990);
  EXPECT_EQ(a.GetSeed(), 12345u);
}

TEST(Random, MovedGeneratorContinuesTheStream) {
  kit::Random a(7), reference(7);
  a.Rndm();
  reference.Rndm();
  kit::Random b(std::move(a));
  EXPECT_EQ(b.Rndm(), reference.Rndm());
  kit::Random c(1);
  c = std::move(b);
  EXPECT_EQ(c.Rndm(), reference.Rndm());
  EXPECT_EQ(c.GetSeed(), 7u);
}

TEST(Random, ClockSeedsAreNonZeroAndChange) {
  const std::uint32_t s1 = kit::Random::ClockSeed();
  std::uint32_t s2 = s1;
  for (int i = 0; i < 1000 && s2 == s1; ++i) s2 = kit::Random::ClockSeed();
  EXPECT_NE(s1, 0u);
  EXPECT_NE(s1, s2);
}

// Mean and standard deviation of many draws against the distribution's, within 5 standard errors;
// every draw must also lie inside the distribution's support.
TEST(Random, DistributionsHaveTheirMomentsAndSupport) {
  struct Case {
    std::string name;
    std::function<double(kit::Random&)> draw;
    double mean, sd, lo, hi;  // support [lo, hi]
    bool openLo, openHi;
  };
  const double inf = INFINITY;
  const Case cases[] = {
      {"Rndm", [](kit::Random& r) { return r.Rndm(); }, 0.5, std::sqrt(1.0 / 12), 0, 1, true, true},
      {"Uniform(2,5)", [](kit::Random& r) { return r.Uniform(2, 5); }, 3.5, 3 / std::sqrt(12.0), 2,
       5, true, true},
      {"Uniform(4)", [](kit::Random& r) { return r.Uniform(4); }, 2, 4 / std::sqrt(12.0), 0, 4,
       true, true},
      {"Gaus(3,0.5)", [](kit::Random& r) { return r.Gaus(3, 0.5); }, 3, 0.5, -inf, inf, false,
       false},
      {"Gaus()", [](kit::Random& r) { return r.Gaus(); }, 0, 1, -inf, inf, false, false},
      {"Poisson(4.2)", [](kit::Random& r) { return r.Poisson(4.2); }, 4.2, std::sqrt(4.2), 0, inf,
       false, false},
      {"Poisson(250)", [](kit::Random& r) { return r.Poisson(250); }, 250, std::sqrt(250.0), 0, inf,
       false, false},
      {"Exp(2.5)", [](kit::Random& r) { return r.Exp(2.5); }, 2.5, 2.5, 0, inf, false, false},
      {"Integer(7)", [](kit::Random& r) { return r.Integer(7); }, 3, 2, 0, 6, false, false},
  };
  for (const Case& c : cases) {
    kit::Random r(2024);
    double sum = 0, sum2 = 0;
    int outside = 0, integerMiss = 0;
    for (int i = 0; i < kDraws; ++i) {
      const double x = c.draw(r);
      sum += x;
      sum2 += x * x;
      const bool belowLo = c.openLo ? !(x > c.lo) : !(x >= c.lo);
      const bool aboveHi = c.openHi ? !(x < c.hi) : !(x <= c.hi);
      outside += belowLo || aboveHi;
      if (c.name.rfind("Integer", 0) == 0 || c.name.rfind("Poisson", 0) == 0)
        integerMiss += x != std::floor(x);
    }
    const double mean = sum / kDraws;
    const double sd = std::sqrt(sum2 / kDraws - mean * mean);
    EXPECT_NEAR(mean, c.mean, 5 * c.sd / std::sqrt(kDraws)) << c.name;
    EXPECT_NEAR(sd, c.sd, 0.02 * c.sd) << c.name;
    EXPECT_EQ(outside, 0) << c.name;
    EXPECT_EQ(integerMiss, 0) << c.name;
  }
}

TEST(Random, DegenerateArgumentsGiveZero) {
  kit::Random r(1);
  EXPECT_EQ(r.Poisson(0), 0u);
  EXPECT_EQ(r.Poisson(-3), 0u);
  EXPECT_EQ(r.Poisson(NAN), 0u);
  EXPECT_EQ(r.Integer(0), 0u);
  EXPECT_EQ(r.Integer(1), 0u);
}

double LandauCdf(double u) {
  gsl_integration_workspace* w = gsl_integration_workspace_alloc(1000);
  gsl_function f;
  f.function = [](double x, void*) { return gsl_ran_landau_pdf(x); };
  f.params = nullptr;
  double result = 0, error = 0;
  // The left tail falls off as exp(-exp(-x)): nothing is left below -10.
  gsl_integration_qags(&f, -10.0, u, 1e-12, 1e-9, 1000, w, &result, &error);
  gsl_integration_workspace_free(w);
  return result;
}

// Landau(mpv, sigma) is mpv + sigma * (standard Landau): the fraction of draws below
// mpv + k * sigma is the standard Landau's distribution function at k. A location taken as the
// mode, or a width that scales differently, moves these fractions by far more than the tolerance.
TEST(Random, LandauHasLocationAndWidthOfTheToolkitsConvention) {
  const double mpv = 74.0, sigma = 6.5;
  kit::Random r(99);
  const double ks[] = {-2.0, -0.22278, 0.0, 1.0, 3.0, 20.0};
  int below[6] = {};
  for (int i = 0; i < kDraws; ++i) {
    const double x = r.Landau(mpv, sigma);
    for (int k = 0; k < 6; ++k) below[k] += x <= mpv + ks[k] * sigma;
  }
  for (int k = 0; k < 6; ++k) {
    const double p = LandauCdf(ks[k]);
    EXPECT_NEAR(below[k] / double(kDraws), p, 5 * std::sqrt(p * (1 - p) / kDraws) + 1e-4)
        << "k = " << ks[k];
  }
}

// The mode of Landau's density: GSL's density falls on both sides of -kLandauModeOffset, and draws
// made to peak at a value peak there (the histogram's highest bin, for a narrow bin around the
// mode, as a Landau fit of the draws would find it).
TEST(Random, LandauAtModePeaksAtTheRequestedValue) {
  const double m = -kit::kLandauModeOffset;
  EXPECT_GT(gsl_ran_landau_pdf(m), gsl_ran_landau_pdf(m - 1e-4));
  EXPECT_GT(gsl_ran_landau_pdf(m), gsl_ran_landau_pdf(m + 1e-4));

  struct Case {
    double mode, sigma;
  };
  // The thin-silicon law at 300 um and at 50 um, pairs/um.
  const Case cases[] = {{77.778, 7.2836}, {64.340, 10.245}};
  for (const Case& c : cases) {
    kit::Random r(2718);
    kit::Hist1F h("landau", "", 400, c.mode - 4 * c.sigma, c.mode + 16 * c.sigma);
    for (int i = 0; i < 8 * kDraws; ++i) h.Fill(r.LandauAtMode(c.mode, c.sigma));
    const kit::FitResult fit = kit::Fit(h, "landau", c.mode - 3 * c.sigma, c.mode + 10 * c.sigma);
    ASSERT_TRUE(fit.Ok()) << fit.message;
    const double mode = fit.parameters[1] - kit::kLandauModeOffset * fit.parameters[2];
    EXPECT_NEAR(mode / c.mode, 1, 0.005) << c.mode;
    EXPECT_NEAR(fit.parameters[2] / c.sigma, 1, 0.01) << c.mode;
  }
}

TEST(Random, SamplesFollowTheHistogramContents) {
  // Bin 2 holds three times bin 1; bins 3 and 4 are empty, and the overflow never counts.
  kit::Hist1F h("h", "", 4, 0.0, 4.0);
  h.SetBinContent(1, 1);
  h.SetBinContent(2, 3);
  h.SetBinContent(5, 100);
  kit::Random r(5);
  int inFirst = 0, inSecond = 0, elsewhere = 0, firstHalf = 0;
  for (int i = 0; i < kDraws; ++i) {
    const auto x = r.Sample(h);
    ASSERT_TRUE(x.has_value());
    if (*x >= 0 && *x < 1) {
      ++inFirst;
      firstHalf += *x < 0.5;
    } else if (*x >= 1 && *x <= 2) {
      ++inSecond;
    } else {
      ++elsewhere;
    }
  }
  EXPECT_EQ(elsewhere, 0);
  const double p1 = 0.25;
  EXPECT_NEAR(inFirst / double(kDraws), p1, 5 * std::sqrt(p1 * (1 - p1) / kDraws));
  // Uniform inside the bin.
  EXPECT_NEAR(firstHalf / double(inFirst), 0.5, 5 * std::sqrt(0.25 / inFirst));
  EXPECT_EQ(inFirst + inSecond, kDraws);
}

TEST(Random, SamplingAnEmptyHistogramGivesNoValue) {
  kit::Hist1F empty("empty", "", 10, 0.0, 1.0);
  kit::Hist1F negative("negative", "", 10, 0.0, 1.0);
  negative.SetBinContent(3, -2);
  kit::Random r(5);
  EXPECT_FALSE(r.Sample(empty).has_value());
  EXPECT_FALSE(r.Sample(negative).has_value());
}

}  // namespace

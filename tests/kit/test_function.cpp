// Functions: the named formulas, callables, and the parameter bookkeeping a fit writes into.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "kit/Function.h"

namespace {

using kit::Function;

TEST(Function, NamedFormulasEvaluate) {
  struct Case {
    const char* formula;
    std::vector<double> p;
    double x, value;
  } cases[] = {
      {"gaus", {2, 1, 0.5}, 1.0, 2.0},
      {"gaus", {2, 1, 0.5}, 1.5, 2.0 * std::exp(-0.5)},
      {"landau", {1, 0, 1}, 0.0, 0.178854},        // phi(0)
      {"landau", {1, 0, 1}, -0.22278, 0.180656},   // the density's maximum
      {"landau", {10, 65, 5}, 65.0, 1.78854},      // unnormalised: no 1/sigma
      {"expo", {1, -2}, 0.5, 1.0},
      {"pol2", {1, 2, 3}, 2.0, 17.0},
      {"pol0", {4}, 100.0, 4.0},
  };
  // By hand, expo gives exp(1 - 2 * 0.5) = 1 and pol2 gives 1 + 2 * 2 + 3 * 4 = 17. The pol0 row
  // is evaluated at 100, outside the range of -10 to 10, so Eval does not cut at the function's
  // range.
  for (const Case& c : cases) {
    Function f("f", c.formula, -10, 10);
    f.SetParameters(c.p);
    EXPECT_NEAR(f.Eval(c.x), c.value, 1e-5) << c.formula << " at " << c.x;
  }
  EXPECT_EQ(kit::LandauShape(1.0, 0.0, 0.0), 0.0) << "no width, no density";
}

// The parameter names follow the formula, not the function's own name: "FitLandau" still has an
// MPV. A polynomial of degree N has N + 1 parameters, named p0 upwards.
TEST(Function, ParameterNamesOfTheFormulas) {
  const Function g("g", "gaus", 0, 1), l("FitLandau", "landau", 20, 1000), p("p", "pol1", 0, 1);
  EXPECT_EQ(g.GetParName(0), "Constant");
  EXPECT_EQ(g.GetParName(1), "Mean");
  EXPECT_EQ(g.GetParName(2), "Sigma");
  EXPECT_EQ(l.GetParName(1), "MPV");
  EXPECT_EQ(p.GetNpar(), 2);
  EXPECT_EQ(p.GetParName(1), "p1");
  EXPECT_EQ(g.GetParName(7), "") << "an index outside gives nothing";
  EXPECT_THROW(Function("f", "sin", 0, 1), std::invalid_argument);
}

TEST(Function, LimitsFixingAndFitResults) {
  Function f("FitLandau", "landau", 20, 1000);
  f.SetParameter(1, 65);
  f.SetParLimits(1, 30, 200);
  f.SetParLimits(2, 10, 100);  // moves the start value 0 into the limits
  double lo = 0, hi = 0;
  f.GetParLimits(1, lo, hi);
  EXPECT_EQ(lo, 30);
  EXPECT_EQ(hi, 200);
  EXPECT_EQ(f.GetParameter(2), 10);
  EXPECT_TRUE(f.HasParLimits(2));
  // Equal limits remove the earlier 10 to 100 instead of pinning the value; pinning is what
  // FixParameter is for.
  f.SetParLimits(2, 1, 1);
  EXPECT_FALSE(f.HasParLimits(2));
  f.FixParameter(0, 3);
  EXPECT_TRUE(f.IsFixed(0));
  f.ReleaseParameter(0);
  EXPECT_FALSE(f.IsFixed(0));
  f.SetParameter(9, 1);  // ignored
  f.SetParError(1, 0.5);
  f.SetChisquare(10.0);
  f.SetNDF(10);
  EXPECT_EQ(f.GetParError(1), 0.5);
  // This is the chance of a chi-square of at least 10 with 10 degrees of freedom. Without degrees
  // of freedom it is undefined, and 0 is returned.
  EXPECT_NEAR(f.GetProb(), 0.4405, 1e-4);
  f.SetNDF(0);
  EXPECT_EQ(f.GetProb(), 0.0);
}

TEST(Function, CallablesAndSampling) {
  // The trailing 2 is the parameter count, which cannot be read off a callable.
  Function f("line", [](double x, const double* p) { return p[0] + p[1] * x; }, 0, 10, 2);
  f.SetParameters({1, 2});
  EXPECT_EQ(f(3), 7);
  // EvalPar uses the array it is handed, giving 0 + 1 * 3 = 3, in place of the stored parameters.
  const double other[2] = {0, 1};
  EXPECT_EQ(f.EvalPar(3, other), 3);
  // Ten steps need eleven points, because both ends of the range are sampled; the last value is 1
  // + 2 * 10 = 21.
  f.SetNpx(10);
  std::vector<double> x, y;
  f.Sample(x, y);
  ASSERT_EQ(x.size(), 11u);
  EXPECT_EQ(x.front(), 0);
  EXPECT_EQ(x.back(), 10);
  EXPECT_EQ(y.back(), 21);
  const Function copy(f);
  EXPECT_EQ(copy(1), 3) << "a copy keeps the callable and its parameters";
}

}  // namespace

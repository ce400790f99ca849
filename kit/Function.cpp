/*
 * Evaluates a parametrised curve, either from a named formula or from a callable, and stores the
 * fit results that belong to it. Parameter values are held twice: in params_ with name, error,
 * limits and fixed flag, and in values_ as a plain array that the evaluation can point into. The
 * two must keep the same length and the same values, so a method that changes a value writes both
 * under the mutex. Methods ending in Locked do not lock by themselves, which lets Eval(),
 * EvalPar() and Sample() share EvalLocked() under one lock. Setters finish with Touch() once they
 * have changed something.
 */
#include "kit/Function.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_randist.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kit {

// sigma enters squared, so its sign does not matter; only zero has to be kept out of the division.
// One sigma from the mean the result is about 0.607 * constant.
double GaussShape(double x, double constant, double mean, double sigma) {
  if (sigma == 0.0) return 0.0;
  const double u = (x - mean) / sigma;
  return constant * std::exp(-0.5 * u * u);
}

// The density is not divided by sigma, so the area under the curve grows in proportion to sigma.
// phi itself peaks near -0.22, which puts the maximum slightly below mpv, at about mpv - 0.22 *
// sigma. The negated test turns away a NaN width too.
double LandauShape(double x, double mpv, double sigma) {
  if (!(sigma > 0.0)) return 0.0;
  return gsl_ran_landau_pdf((x - mpv) / sigma);
}

namespace {

// Only one digit is accepted: "pol3" gives 3, while "pol12" has five characters and gives -1, the
// mark for "not a polynomial".
int PolOrderOf(const std::string& formula) {
  if (formula.size() == 4 && formula.compare(0, 3, "pol") == 0 && formula[3] >= '0' &&
      formula[3] <= '9')
    return formula[3] - '0';
  return -1;
}

}  // namespace

bool Function::IsKnownFormula(const std::string& name) {
  return name == "gaus" || name == "landau" || name == "expo" || PolOrderOf(name) >= 0;
}

// Gives a function that can be evaluated at once: one parameter p0 = 0, hence zero everywhere.
Function::Function() : Object("") {
  SetupFormula("pol0");
}

Function::Function(const std::string& name, const std::string& formula, double xmin, double xmax)
    : Object(name), xmin_(xmin), xmax_(xmax) {
  // The check has to come before SetupFormula(), which treats any name it does not match as a
  // polynomial.
  if (!IsKnownFormula(formula))
    throw std::invalid_argument("kit::Function \"" + name + "\": unknown formula \"" + formula +
                                "\"");
  SetupFormula(formula);
}

// formula_ stays empty here and polOrder_ stays -1; evaluation tests callable_ first, so neither
// is used. A negative npar counts as 0.
Function::Function(const std::string& name, Callable f, double xmin, double xmax, int npar)
    : Object(name), callable_(std::move(f)), xmin_(xmin), xmax_(xmax) {
  if (!callable_) throw std::invalid_argument("kit::Function \"" + name + "\": empty callable");
  params_.resize(std::max(0, npar));
  for (std::size_t i = 0; i < params_.size(); ++i) params_[i].name = "p" + std::to_string(i);
  values_.assign(params_.size(), 0.0);
}

// Takes no lock, as it is called from constructors only. All parameters start afresh at 0, without
// limits and not fixed. For "pol2" the loop makes p0, p1 and p2, one more than the order.
void Function::SetupFormula(const std::string& formula) {
  formula_ = formula;
  polOrder_ = PolOrderOf(formula);
  std::vector<std::string> names;
  if (formula == "gaus") {
    names = {"Constant", "Mean", "Sigma"};
  } else if (formula == "landau") {
    names = {"Constant", "MPV", "Sigma"};
  } else if (formula == "expo") {
    names = {"Constant", "Slope"};
  } else {
    for (int i = 0; i <= polOrder_; ++i) names.push_back("p" + std::to_string(i));
  }
  params_.assign(names.size(), Param{});
  for (std::size_t i = 0; i < names.size(); ++i) params_[i].name = names[i];
  values_.assign(params_.size(), 0.0);
}

// Locking the source is enough, since no other thread can hold the object under construction yet.
Function::Function(const Function& other) : Object(other) {
  std::lock_guard lock(other.mutex_);
  CopyLocked(other);
}

// Both locks are held by the caller.
void Function::CopyLocked(const Function& other) {
  // A new data member has to be added to this list, or copies and assignments lose it without
  // notice.
  formula_ = other.formula_;
  polOrder_ = other.polOrder_;
  callable_ = other.callable_;
  params_ = other.params_;
  values_ = other.values_;
  xmin_ = other.xmin_;
  xmax_ = other.xmax_;
  npx_ = other.npx_;
  chi2_ = other.chi2_;
  ndf_ = other.ndf_;
  title_ = other.title_;
  line_ = other.line_;
}

// scoped_lock takes both mutexes without deadlock even if another thread assigns the other way
// round. Self-assignment must leave first, because it would lock one mutex twice.
Function& Function::operator=(const Function& other) {
  if (this == &other) return *this;
  Object::operator=(other);
  std::scoped_lock lock(mutex_, other.mutex_);
  CopyLocked(other);
  return *this;
}

std::string Function::GetFormula() const {
  std::lock_guard lock(mutex_);
  return formula_;
}

// p must hold a value for each parameter of the formula. A callable runs with the mutex held, so a
// slow one delays other threads that use this function. In "expo" the constant sits inside the
// exponent: p[0] = 0 gives 1 at x = 0, not 0.
double Function::EvalLocked(double x, const double* p) const {
  if (callable_) return callable_(x, p);
  if (formula_ == "gaus") return GaussShape(x, p[0], p[1], p[2]);
  if (formula_ == "landau") return p[0] * LandauShape(x, p[1], p[2]);
  if (formula_ == "expo") return std::exp(p[0] + p[1] * x);
  double sum = 0.0;  // Horner's scheme
  // For "pol2" with p = {1, 2, 3} at x = 2, sum goes 3, 8, 17, which is 1 + 2*2 + 3*4.
  for (int i = polOrder_; i >= 0; --i) sum = sum * x + p[i];
  return sum;
}

double Function::Eval(double x) const {
  std::lock_guard lock(mutex_);
  return EvalLocked(x, values_.data());
}

// The trial values in p are used for this call and not stored; a null p falls back to the stored
// ones.
double Function::EvalPar(double x, const double* p) const {
  std::lock_guard lock(mutex_);
  return EvalLocked(x, p ? p : values_.data());
}

int Function::GetNpar() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(params_.size());
}

// Neither limits nor the fixed flag are consulted, so a value outside the limits is stored as
// given.
void Function::SetParameter(int i, double value) {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  params_[i].value = value;
  values_[i] = value;
  Touch();
}

// A shorter list leaves the remaining parameters alone, and surplus values are dropped: two values
// given to "gaus" keep Sigma.
void Function::SetParameters(const std::vector<double>& values) {
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(values.size(), params_.size());
  for (std::size_t i = 0; i < n; ++i) {
    params_[i].value = values[i];
    values_[i] = values[i];
  }
  Touch();
}

double Function::GetParameter(int i) const {
  std::lock_guard lock(mutex_);
  return (i < 0 || i >= static_cast<int>(params_.size())) ? 0.0 : params_[i].value;
}

std::vector<double> Function::GetParameters() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void Function::SetParError(int i, double error) {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  params_[i].error = error;
  Touch();
}

double Function::GetParError(int i) const {
  std::lock_guard lock(mutex_);
  return (i < 0 || i >= static_cast<int>(params_.size())) ? 0.0 : params_[i].error;
}

std::vector<double> Function::GetParErrors() const {
  std::lock_guard lock(mutex_);
  std::vector<double> e;
  for (const Param& p : params_) e.push_back(p.error);
  return e;
}

void Function::SetParName(int i, const std::string& name) {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  params_[i].name = name;
  Touch();
}

std::string Function::GetParName(int i) const {
  std::lock_guard lock(mutex_);
  return (i < 0 || i >= static_cast<int>(params_.size())) ? std::string() : params_[i].name;
}

// With limits 0..10 a value of -3 moves to 0 and 12 moves to 10, fixed or not. Otherwise, also for
// a NaN limit, both ends become 0, which HasParLimits() reads as unlimited, and the value stays.
void Function::SetParLimits(int i, double lo, double hi) {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  Param& p = params_[i];
  if (lo < hi) {
    p.lo = lo;
    p.hi = hi;
    p.value = std::clamp(p.value, lo, hi);
    values_[i] = p.value;
  } else {
    p.lo = p.hi = 0.0;
  }
  Touch();
}

bool Function::HasParLimits(int i) const {
  std::lock_guard lock(mutex_);
  return i >= 0 && i < static_cast<int>(params_.size()) && params_[i].lo < params_[i].hi;
}

// 0 and 0 stand for an unlimited parameter as well as for a bad index.
void Function::GetParLimits(int i, double& lo, double& hi) const {
  std::lock_guard lock(mutex_);
  lo = hi = 0.0;
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  lo = params_[i].lo;
  hi = params_[i].hi;
}

// Existing limits are kept but not applied to the value. ReleaseParameter() clears only the flag,
// so the value given here remains.
void Function::FixParameter(int i, double value) {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  params_[i].fixed = true;
  params_[i].value = value;
  values_[i] = value;
  Touch();
}

void Function::ReleaseParameter(int i) {
  std::lock_guard lock(mutex_);
  if (i < 0 || i >= static_cast<int>(params_.size())) return;
  params_[i].fixed = false;
  Touch();
}

bool Function::IsFixed(int i) const {
  std::lock_guard lock(mutex_);
  return i >= 0 && i < static_cast<int>(params_.size()) && params_[i].fixed;
}

void Function::SetRange(double xmin, double xmax) {
  std::lock_guard lock(mutex_);
  xmin_ = xmin;
  xmax_ = xmax;
  Touch();
}

double Function::GetXmin() const {
  std::lock_guard lock(mutex_);
  return xmin_;
}

double Function::GetXmax() const {
  std::lock_guard lock(mutex_);
  return xmax_;
}

void Function::SetNpx(int n) {
  std::lock_guard lock(mutex_);
  // The lower bound also keeps Sample() from dividing by zero.
  npx_ = std::clamp(n, 4, 100000);
  Touch();
}

int Function::GetNpx() const {
  std::lock_guard lock(mutex_);
  return npx_;
}

void Function::SetChisquare(double chi2) {
  std::lock_guard lock(mutex_);
  chi2_ = chi2;
  Touch();
}

double Function::GetChisquare() const {
  std::lock_guard lock(mutex_);
  return chi2_;
}

void Function::SetNDF(int ndf) {
  std::lock_guard lock(mutex_);
  ndf_ = std::max(0, ndf);
  Touch();
}

int Function::GetNDF() const {
  std::lock_guard lock(mutex_);
  return ndf_;
}

// For 2 degrees of freedom the result is exp(-chi2 / 2), so chi2 = 2 gives about 0.37. A negative
// or NaN chi-square gives 0.
double Function::GetProb() const {
  std::lock_guard lock(mutex_);
  if (ndf_ <= 0 || !(chi2_ >= 0.0)) return 0.0;
  return gsl_cdf_chisq_Q(chi2_, ndf_);
}

void Function::SetTitle(const std::string& title) {
  std::lock_guard lock(mutex_);
  title_ = title;
  Touch();
}

std::string Function::GetTitle() const {
  std::lock_guard lock(mutex_);
  return title_;
}

void Function::SetLineColor(int c) {
  std::lock_guard lock(mutex_);
  line_.color = c;
  Touch();
}

void Function::SetLineStyle(int s) {
  std::lock_guard lock(mutex_);
  line_.style = s;
  Touch();
}

void Function::SetLineWidth(int w) {
  std::lock_guard lock(mutex_);
  line_.width = w;
  Touch();
}

LineAttributes Function::GetLine() const {
  std::lock_guard lock(mutex_);
  return line_;
}

// One lock covers the whole loop, so all points belong to the same parameters and range. With 100
// intervals over 0..1 there are 101 points and x[50] = 0.5; both ends are included. Values that
// are not finite are passed on as they are.
void Function::Sample(std::vector<double>& x, std::vector<double>& y) const {
  std::lock_guard lock(mutex_);
  x.resize(npx_ + 1);
  y.resize(npx_ + 1);
  for (int i = 0; i <= npx_; ++i) {
    x[i] = xmin_ + (xmax_ - xmin_) * i / npx_;
    y[i] = EvalLocked(x[i], values_.data());
  }
}

}  // namespace kit

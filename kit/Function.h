#pragma once
// A one-dimensional function of x with parameters: a named formula ("gaus", "landau", "expo",
// "pol0" ... "pol9") or a C++ callable. It carries what a fit writes back (parameter values and
// errors, chi-square and degrees of freedom) so the fit box can show them, and is drawn as a curve.
// Every public member takes the object's mutex, so the worker may fit while the view draws.

#include <functional>
#include <string>
#include <vector>

#include "kit/Attributes.h"
#include "kit/Object.h"

namespace kit {

class Function : public Object {
 public:
  // f(x, parameters)
  using Callable = std::function<double(double x, const double* p)>;

  Function();
  // Named formula. An unknown formula is refused with std::invalid_argument naming it.
  Function(const std::string& name, const std::string& formula, double xmin, double xmax);
  // A callable with npar parameters, named "p0", "p1", ... until renamed.
  Function(const std::string& name, Callable f, double xmin, double xmax, int npar);
  Function(const Function& other);
  Function& operator=(const Function& other);

  const char* ClassName() const override { return "Function"; }

  // The formula's name ("gaus", "landau", ...), empty for a callable.
  std::string GetFormula() const;
  // Whether name is one of the named formulas.
  static bool IsKnownFormula(const std::string& name);

  double Eval(double x) const;
  double operator()(double x) const { return Eval(x); }
  // The function with other parameter values (as many as GetNpar()); for the fitter's loops.
  double EvalPar(double x, const double* p) const;

  int GetNpar() const;
  // Out-of-range parameter indices are ignored by the setters and give 0 or "" from the getters.
  void SetParameter(int i, double value);
  void SetParameters(const std::vector<double>& values);
  double GetParameter(int i) const;
  std::vector<double> GetParameters() const;
  void SetParError(int i, double error);
  double GetParError(int i) const;
  std::vector<double> GetParErrors() const;
  void SetParName(int i, const std::string& name);
  std::string GetParName(int i) const;
  // Limits for a fit; lo >= hi removes them. With limits set, the parameter is put into them.
  void SetParLimits(int i, double lo, double hi);
  bool HasParLimits(int i) const;
  void GetParLimits(int i, double& lo, double& hi) const;
  void FixParameter(int i, double value);
  void ReleaseParameter(int i);
  bool IsFixed(int i) const;

  void SetRange(double xmin, double xmax);
  double GetXmin() const;
  double GetXmax() const;
  // Points along the range for drawing.
  void SetNpx(int n);
  int GetNpx() const;

  // Written by the fit, shown by the fit box.
  void SetChisquare(double chi2);
  double GetChisquare() const;
  void SetNDF(int ndf);
  int GetNDF() const;
  // Upper-tail probability of the chi-square for the NDF (0 when NDF is 0).
  double GetProb() const;

  void SetTitle(const std::string& title);
  std::string GetTitle() const;

  void SetLineColor(int c);
  void SetLineStyle(int s);
  void SetLineWidth(int w);
  LineAttributes GetLine() const;

  // Values at Npx + 1 equally spaced points over the range, for drawing.
  void Sample(std::vector<double>& x, std::vector<double>& y) const;

 private:
  void CopyLocked(const Function& other);
  struct Param {
    std::string name;
    double value = 0.0;
    double error = 0.0;
    double lo = 0.0;
    double hi = 0.0;  // lo < hi: limited
    bool fixed = false;
  };
  double EvalLocked(double x, const double* p) const;
  void SetupFormula(const std::string& formula);

  std::string formula_;
  int polOrder_ = -1;
  Callable callable_;
  std::vector<Param> params_;
  std::vector<double> values_;  // parameter values, contiguous for evaluation
  double xmin_ = 0.0;
  double xmax_ = 1.0;
  int npx_ = 100;
  double chi2_ = 0.0;
  int ndf_ = 0;
  std::string title_;
  LineAttributes line_{2, 1, 2};
};

// Gaussian shape c*exp(-(x-mean)^2/(2 sigma^2)) (C. F. Gauss, Theoria motus, 1809), in the units of x.
double GaussShape(double x, double constant, double mean, double sigma);
// Landau's energy-loss density with location mpv and width sigma, phi((x-mpv)/sigma), as the
// toolkit's landau(x, mpv, sigma) gives it (L. Landau, J. Phys. USSR 8, 1944); phi is GSL's
// gsl_ran_landau_pdf. Units of x; sigma <= 0 gives 0.
double LandauShape(double x, double mpv, double sigma);

}  // namespace kit

/*
 * Fits a "gaus" or "landau" function to histogram bins by least squares with GSL. Both public
 * overloads lead to FitWith, which copies the histogram, collects the non-empty bins, estimates
 * start values and runs the minimiser. The minimiser works on unbounded internal parameters q, and
 * Problem maps them to the model's parameters p, keeping limits and fixed values. Results are
 * stored on the histogram, and on the caller's function if there is one, after the last check has
 * passed, so a skipped or failed fit leaves both as they were.
 */
#include "kit/Fit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace kit {

const char* ToString(FitResult::Status s) {
  switch (s) {
    case FitResult::Status::kConverged:
      return "converged";
    case FitResult::Status::kNotConverged:
      return "not converged";
    case FitResult::Status::kSkipped:
      return "skipped";
    case FitResult::Status::kFailed:
      return "failed";
  }
  return "?";
}

namespace {

constexpr std::size_t kMaxIterations = 500;
// sqrt(2 pi): the area of a unit Gaussian per unit height and width.
constexpr double kSqrtTwoPi = 2.506628;

// GSL's default handler aborts the program; every status is checked here instead.
void SilenceGsl() {
  // The handler is global to the process, so this affects other GSL use in the program too; from
  // then on errors arrive as return codes.
  static std::once_flag once;
  std::call_once(once, [] { gsl_set_error_handler_off(); });
}

// lo and hi count when limited is set. A fixed parameter gets no internal counterpart and keeps
// its value.
struct Param {
  double value = 0.0;
  double lo = 0.0, hi = 0.0;
  bool limited = false;
  bool fixed = false;
};

// What the residual function needs: the data, the model and the map from the minimiser's free
// internal parameters q to the model's parameters p.
struct Problem {
  Function model;  // a private copy: evaluating it never waits for the view
  std::vector<double> x, y, invSigma;
  std::vector<Param> par;
  std::vector<int> freeIndex;  // model parameter of each internal one
  // ToExternal writes just the free entries, so the fixed ones must be filled in before the first
  // evaluation.
  std::vector<double> p;       // model parameters, scratch for the residuals

  void ToExternal(const gsl_vector* q) {
    for (std::size_t k = 0; k < freeIndex.size(); ++k) {
      const Param& a = par[freeIndex[k]];
      const double v = gsl_vector_get(q, k);
      // The sine keeps p within its limits for any q, so the minimiser needs no bounds: with
      // limits 0 and 10, q = 0 gives 5 and q = pi/2 gives 10.
      p[freeIndex[k]] = a.limited ? a.lo + (a.hi - a.lo) * 0.5 * (std::sin(v) + 1.0) : v;
    }
  }
  // dp/dq of internal parameter k at q.
  double Slope(std::size_t k, double q) const {
    const Param& a = par[freeIndex[k]];
    return a.limited ? 0.5 * (a.hi - a.lo) * std::cos(q) : 1.0;
  }
};

double ToInternal(const Param& a) {
  if (!a.limited) return a.value;
  // A start exactly on a limit would sit where dp/dq vanishes and never move; start just inside.
  const double s =
      std::clamp(2.0 * (a.value - a.lo) / (a.hi - a.lo) - 1.0, -1.0 + 1e-8, 1.0 - 1e-8);
  // Inverse of the mapping in ToExternal: 2.5 within 0 to 10 gives s = -0.5 and q = -0.524, which
  // maps back to 2.5.
  return std::asin(s);
}

// Called by GSL with the Problem as data. Each residual is already divided by its bin error, so
// the sum of squares is the chi-square. It overwrites pr.p, so a Problem cannot serve two
// minimisations at once.
int Residuals(const gsl_vector* q, void* data, gsl_vector* r) {
  Problem& pr = *static_cast<Problem*>(data);
  pr.ToExternal(q);
  for (std::size_t i = 0; i < pr.x.size(); ++i) {
    const double v = pr.model.EvalPar(pr.x[i], pr.p.data());
    if (!std::isfinite(v)) return GSL_EBADFUNC;
    gsl_vector_set(r, i, (pr.y[i] - v) * pr.invSigma[i]);
  }
  return GSL_SUCCESS;
}

struct GslFree {
  void operator()(gsl_vector* v) const { gsl_vector_free(v); }
  void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
  void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};

// Bins of the fit range: the displayed range when lo >= hi, else the bins from the one holding lo
// to the one holding hi, less that one when hi lies on its lower edge. False when nothing is left.
bool FitBins(const Axis& axis, double lo, double hi, int& first, int& last) {
  const int n = axis.GetNbins();
  // Written as a negation so that a NaN limit also selects the displayed range.
  if (!(lo < hi)) {
    first = axis.FirstShown();
    last = axis.LastShown();
    return first <= last;
  }
  if (hi <= axis.GetXmin() || lo >= axis.GetXmax()) return false;
  // The clamps drop underflow and overflow: on 10 unit bins from 0, a range of -3 to 20 finds bins
  // 0 and 11 and becomes 1 to 10.
  first = std::max(1, axis.FindBin(lo));
  last = std::min(n, axis.FindBin(hi));
  if (last > first && hi <= axis.GetBinLowEdge(last)) --last;
  return first <= last;
}

FitResult Failed(FitResult::Status status, std::string message) {
  FitResult r;
  r.status = status;
  r.message = std::move(message);
  return r;
}

// f is read for its formula, fixed flags, limits and fixed values, and is changed only with
// writeBack. A fit that does not converge is still stored, so callers must look at the status.
FitResult FitWith(Hist1F& h, Function& f, double xmin, double xmax, bool writeBack) {
  SilenceGsl();
  const std::string formula = f.GetFormula();
  if (formula != "gaus" && formula != "landau")
    return Failed(FitResult::Status::kFailed,
                  "only \"gaus\" and \"landau\" fits are supported, not \"" +
                      (formula.empty() ? std::string("a callable") : formula) + "\"");

  // One consistent copy: the worker may refill or rebin the histogram meanwhile.
  const Hist1F snapshot(h);
  const Axis axis = snapshot.GetAxis('X');
  const std::vector<float> contents = snapshot.GetContents();
  FitResult result;
  if (!FitBins(axis, xmin, xmax, result.firstBin, result.lastBin))
    return Failed(FitResult::Status::kSkipped, "no bins in the fit range");

  Problem pr{Function(f), {}, {}, {}, {}, {}, {}};
  for (int b = result.firstBin; b <= result.lastBin; ++b) {
    const double c = contents[b];
    if (!std::isfinite(c))
      return Failed(FitResult::Status::kFailed,
                    "bin " + std::to_string(b) + " of \"" + h.GetName() + "\" is not finite");
    // An empty bin would have error 0 and infinite weight, so it is left out. Elsewhere the error
    // is the square root of the content: 25 gives 5 and a weight factor of 0.2.
    if (c == 0.0) continue;
    pr.x.push_back(axis.GetBinCenter(b));
    pr.y.push_back(c);
    pr.invSigma.push_back(1.0 / std::sqrt(std::abs(c)));
  }
  const int npar = f.GetNpar();
  pr.par.resize(npar);
  for (int i = 0; i < npar; ++i) {
    Param& a = pr.par[i];
    a.value = f.GetParameter(i);
    a.fixed = f.IsFixed(i);
    a.limited = f.HasParLimits(i);
    f.GetParLimits(i, a.lo, a.hi);
    if (!a.fixed) pr.freeIndex.push_back(i);
  }
  const std::size_t n = pr.x.size(), nfree = pr.freeIndex.size();
  result.points = static_cast<int>(n);
  // Fewer points than free parameters cannot determine them; an equal number is accepted and gives
  // ndf 0. The n == 0 test matters when everything is fixed, as pr.y[0] is read next.
  if (n == 0 || n < nfree)
    return Failed(FitResult::Status::kSkipped, std::to_string(n) + " non-empty bins in range for " +
                                                   std::to_string(nfree) + " free parameters");

  // Moment estimates over the fitted points.
  double sumy = 0, sumyx = 0, sumyx2 = 0, maxy = pr.y[0];
  // Becomes the smallest gap between neighbouring points, which skipped empty bins can widen but
  // not shrink. A single point has no gap, so 1 is used.
  double w = n > 1 ? std::numeric_limits<double>::infinity() : 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    sumy += pr.y[i];
    sumyx += pr.y[i] * pr.x[i];
    sumyx2 += pr.y[i] * pr.x[i] * pr.x[i];
    maxy = std::max(maxy, pr.y[i]);
    if (i > 0) w = std::min(w, pr.x[i] - pr.x[i - 1]);
  }
  // The mean and variance divide by this sum; negative contents can make it zero or less.
  if (!(sumy > 0.0))
    return Failed(FitResult::Status::kFailed, "the contents in the fit range of \"" + h.GetName() +
                                                  "\" do not sum to a positive number");
  const double mean = sumyx / sumy;
  const double var = sumyx2 / sumy - mean * mean;
  // A single point, or rounding, can leave no positive variance; the fallback keeps the width
  // above zero, for example 0.25 for one point.
  const double rms = var > 0.0 ? std::sqrt(var) : w * static_cast<double>(n) / 4.0;
  // The height averages the tallest bin and the height of a Gaussian with the same area. Contents
  // 1, 2, 1 at x = 0, 1, 2 give mean 1, rms 0.707, area height 2.26 and a start of 2.13.
  const double start[3] = {0.5 * (maxy + w * sumy / (kSqrtTwoPi * rms)), mean, rms};
  // A free width gets the limits 0 to 10 rms, replacing any the caller had set for parameter 2.
  const bool widthFree = !pr.par[2].fixed;
  if (widthFree) {
    pr.par[2].limited = true;
    pr.par[2].lo = 0.0;
    pr.par[2].hi = 10.0 * rms;
  }
  for (int i = 0; i < 3; ++i) {
    Param& a = pr.par[i];
    if (a.fixed) continue;
    // Estimates replace the caller's values for free parameters. If one falls outside its limits,
    // the middle of the limits is used.
    a.value = start[i];
    if (a.limited && (a.value < a.lo || a.value > a.hi)) a.value = 0.5 * (a.lo + a.hi);
  }
  pr.p.resize(npar);
  for (int i = 0; i < npar; ++i) pr.p[i] = pr.par[i].value;

  if (nfree > 0) {
    gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
    params.trs = gsl_multifit_nlinear_trs_lm;
    // Central differences cost two residual passes per free parameter for each Jacobian.
    params.fdtype = GSL_MULTIFIT_NLINEAR_CTRDIFF;
    std::unique_ptr<gsl_multifit_nlinear_workspace, GslFree> ws(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, n, nfree));
    std::unique_ptr<gsl_vector, GslFree> q0(gsl_vector_alloc(nfree));
    std::unique_ptr<gsl_matrix, GslFree> covar(gsl_matrix_alloc(nfree, nfree));
    if (!ws || !q0 || !covar)
      return Failed(FitResult::Status::kFailed, "out of memory for the fit");
    for (std::size_t k = 0; k < nfree; ++k)
      gsl_vector_set(q0.get(), k, ToInternal(pr.par[pr.freeIndex[k]]));

    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = Residuals;
    fdf.df = nullptr;  // finite differences: the Landau density has no closed-form derivative
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = nfree;
    fdf.params = &pr;
    // Evaluates the model at the start values, so a non-finite result there ends the fit with its
    // own message.
    int status = gsl_multifit_nlinear_init(q0.get(), &fdf, ws.get());
    if (status != GSL_SUCCESS)
      return Failed(FitResult::Status::kFailed,
                    std::string("the model cannot be evaluated at the start values: ") +
                        gsl_strerror(status));
    int info = 0;
    status = gsl_multifit_nlinear_driver(kMaxIterations, 1e-8, 1e-8, 0.0, nullptr, nullptr, &info,
                                         ws.get());
    result.iterations = static_cast<int>(gsl_multifit_nlinear_niter(ws.get()));
    if (status == GSL_SUCCESS) {
      result.status = FitResult::Status::kConverged;
    } else if (status == GSL_EMAXITER || status == GSL_ENOPROG) {
      // Not an early return: the position reached still goes through the steps below and is
      // reported with errors and chi-square.
      result.status = FitResult::Status::kNotConverged;
      result.message = info == GSL_ENOPROG ? "no progress from the start values"
                                           : "not converged after " +
                                                 std::to_string(result.iterations) + " iterations";
    } else {
      return Failed(FitResult::Status::kFailed,
                    std::string("the minimiser failed: ") + gsl_strerror(status));
    }

    const gsl_vector* q = gsl_multifit_nlinear_position(ws.get());
    // pr.p still holds whatever point was evaluated last, perhaps a rejected trial or a difference
    // step, so it is recomputed from the accepted position.
    pr.ToExternal(q);
    const gsl_vector* res = gsl_multifit_nlinear_residual(ws.get());
    gsl_blas_ddot(res, res, &result.chi2);
    result.errors.assign(npar, 0.0);
    if (gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(ws.get()), 0.0, covar.get()) ==
        GSL_SUCCESS) {
      for (std::size_t k = 0; k < nfree; ++k) {
        const double sq = std::sqrt(std::max(0.0, gsl_matrix_get(covar.get(), k, k)));
        // The covariance belongs to q, so each error is scaled by |dp/dq|: with limits 0 to 10 and
        // q = 0 the slope is 5, and an internal error of 0.1 becomes 0.5. Fixed parameters keep
        // error 0.
        result.errors[pr.freeIndex[k]] = std::abs(pr.Slope(k, gsl_vector_get(q, k))) * sq;
      }
    } else if (result.message.empty()) {
      result.message = "the covariance could not be computed; errors are 0";
    }
  } else {
    // Everything fixed: nothing to minimise, only the chi-square to report.
    result.status = FitResult::Status::kConverged;
    result.errors.assign(npar, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double r = (pr.y[i] - pr.model.EvalPar(pr.x[i], pr.p.data())) * pr.invSigma[i];
      result.chi2 += r * r;
    }
  }
  for (double v : pr.p)
    if (!std::isfinite(v))
      return Failed(FitResult::Status::kFailed, "the fit ended on non-finite parameters");
  if (!std::isfinite(result.chi2))
    return Failed(FitResult::Status::kFailed, "the fit ended on a non-finite chi-square");

  result.parameters = pr.p;
  // Fixed parameters do not reduce it: 20 points with 3 free parameters give 17, with one of them
  // fixed 18.
  result.ndf = static_cast<int>(n - nfree);
  auto store = [&](Function& g) {
    if (widthFree) g.SetParLimits(2, pr.par[2].lo, pr.par[2].hi);
    g.SetParameters(result.parameters);
    for (int i = 0; i < npar; ++i) g.SetParError(i, result.errors[i]);
    g.SetChisquare(result.chi2);
    g.SetNDF(result.ndf);
  };
  result.function = f;
  store(result.function);
  // The stored copy covers exactly the bins fitted; the caller's f keeps its own range.
  result.function.SetRange(axis.GetBinLowEdge(result.firstBin), axis.GetBinUpEdge(result.lastBin));
  if (writeBack) store(f);
  // Cleared first so that repeated fits do not pile up on the histogram.
  h.ClearFunctions();
  h.AddFunction(result.function);
  return result;
}

}  // namespace

FitResult Fit(Hist1F& h, const std::string& formula, double xmin, double xmax) {
  if (formula != "gaus" && formula != "landau")
    return Failed(FitResult::Status::kFailed,
                  "only \"gaus\" and \"landau\" fits are supported, not \"" + formula + "\"");
  const Axis axis = h.GetAxis('X');
  Function f(formula, formula, axis.GetXmin(), axis.GetXmax());
  // No write-back, since f is local; the fitted copy is in the result and on the histogram.
  return FitWith(h, f, xmin, xmax, false);
}

FitResult Fit(Hist1F& h, Function& f, double xmin, double xmax) {
  return FitWith(h, f, xmin, xmax, true);
}

}  // namespace kit

#pragma once
// Least-squares fits of a 1-D histogram with "gaus" or "landau", as the toolkit fits with an empty
// option:
//  - chi-square at the bin centres with errors sqrt(|content|); empty bins are skipped;
//  - the bins of the range given, or of the histogram's displayed range when none is given (the
//    function's own range plays no part);
//  - start values are moment estimates over the fitted bins (whatever the function held): the
//    constant from the peak and the area, the centre from the mean, the width from the RMS; the
//    width is limited to [0, 10 RMS], other limits the function carries are kept, and a start value
//    outside its limits starts at their midpoint; fixed parameters stay as they are;
//  - errors are the square roots of the covariance diagonal (chi-square errors, not rescaled by
//    chi2/NDF).
// The minimiser is GSL's trust-region Levenberg-Marquardt (gsl_multifit_nlinear); limits go through
// the sine transform p = lo + (hi - lo) (sin q + 1) / 2, errors carried back with dp/dq.
//
// A fit that runs (converged, or stopped at the iteration cap with its last parameters) replaces
// the functions attached to the histogram by the fitted curve over the fit range, and writes
// parameters, errors, chi-square and NDF back into the function given. A fit that does not run
// leaves both untouched.
//
// The histogram is read through its own locked members, so the view may draw it meanwhile.
// The first fit switches GSL's abort-on-error handler off for the whole process (gsl_set_error_
// handler_off): GSL failures come back as status codes, which the fits check.

#include <string>
#include <vector>

#include "kit/Function.h"
#include "kit/Hist.h"

namespace kit {

struct FitResult {
  enum class Status {
    kConverged,     // the minimiser met its tolerances
    kNotConverged,  // stopped without meeting them; the last parameters are kept and drawn
    kSkipped,       // fewer non-empty bins in range than free parameters: nothing fitted
    kFailed,        // the fit could not run (unknown formula, bad contents, minimiser error)
  };
  Status status = Status::kSkipped;
  std::string message;  // why, for every status but kConverged
  std::vector<double> parameters;
  std::vector<double> errors;
  double chi2 = 0.0;
  int ndf = 0;
  int points = 0;  // non-empty bins used
  int iterations = 0;
  int firstBin = 0, lastBin = 0;  // the bins of the fit range
  Function function;              // the fitted curve as attached to the histogram (when Stored())

  bool Ok() const { return status == Status::kConverged; }
  // Whether the histogram now carries the fitted curve.
  bool Stored() const { return status == Status::kConverged || status == Status::kNotConverged; }
};

// formula "gaus" or "landau"; the curve is attached under the formula's name. xmin < xmax gives the
// range (bins from the one holding xmin to the one holding xmax, less that one when xmax lies on
// its lower edge); otherwise the displayed range is used.
FitResult Fit(Hist1F& h, const std::string& formula, double xmin = 0.0, double xmax = 0.0);
// The same with a function of formula "gaus" or "landau", whose limits on parameters other than the
// width and whose fixed parameters are honoured; the curve is attached under the function's name.
FitResult Fit(Hist1F& h, Function& f, double xmin = 0.0, double xmax = 0.0);

const char* ToString(FitResult::Status s);

}  // namespace kit

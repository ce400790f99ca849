#pragma once
// The front-end responses as the direct sum over all pairs of samples, written term by term from the
// model: for every sample i below the last of the window that brings a charge, and every later
// sample j = i + k, the charge times the impulse response at t = k dt. O(N^2): the reference the
// recursive filters are checked and timed against.

#include <algorithm>
#include <cmath>
#include <vector>

#include "signal/Electronics.h"

namespace electronicsref {

struct DirectResponses {
  std::vector<double> scopeVoltage_V, tiOutput_mV, csaRaw;
  double rawPeak = 0;  // largest |raw[i]| over the samples the outer sum visits, with its sign
};

inline DirectResponses DirectSum(const std::vector<double>& q, int n, double dt, const FrontEndTimes& t,
                                 double tiGain_ohm, bool tl48) {
  const std::size_t N = static_cast<std::size_t>(n);
  DirectResponses d;
  d.scopeVoltage_V.assign(N, 0.0);
  d.tiOutput_mV.assign(N, 0.0);
  d.csaRaw.assign(N, 0.0);
  std::vector<double> scopeCurrent(N, 0.0), tiCurrent(N, 0.0);
  const double G = std::trunc(tiGain_ohm);
  const double tauS = t.tauScope_s, tauTI = t.tauTI_s, tauR = t.tauRise_s, tauF = t.tauFall_s;
  const double a = 5.6e-9, b = 1.8e-9, c = 4.7e-8;
  for (int i = 0; i <= n - 2; ++i) {
    const double qi = q[static_cast<std::size_t>(i)];
    if (static_cast<float>(qi) != 0) {
      for (int k = 0; k <= n - 1 - i; ++k) {
        const double tt = k * dt;
        const std::size_t j = static_cast<std::size_t>(i + k);
        scopeCurrent[j] += qi / tauS * std::exp(-tt / tauS);
        d.scopeVoltage_V[j] = 50 * scopeCurrent[j];
        tiCurrent[j] += qi / tauTI * std::exp(-tt / tauTI);
        d.tiOutput_mV[j] = std::clamp(1000 * G * tiCurrent[j], -800.0, 800.0);
        if (!tl48) {
          d.csaRaw[j] += tauF / (tauF + tauR) * qi * (std::exp(-tt / tauF) - std::exp(-tt / tauR));
        } else {
          d.csaRaw[j] += -qi * c * a *
                         (-c * std::exp(-tt / c) / ((c - b) * (c - b) * (c - a)) +
                          a * std::exp(-tt / a) / ((b - a) * (b - a) * (c - a)) +
                          std::exp(-tt / b) * (b * b * b + tt * (c - b) * (b - a) - c * b * a) /
                              ((c - b) * (c - b) * b * (b - a) * (b - a)));
        }
      }
    }
    const double raw = d.csaRaw[static_cast<std::size_t>(i)];
    if (std::fabs(raw) > std::fabs(d.rawPeak)) d.rawPeak = raw;
  }
  return d;
}

// Largest |x - y| over the largest |y|.
inline double RelativeDeviation(const std::vector<double>& x, const std::vector<double>& y) {
  double dev = 0, scale = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    dev = std::max(dev, std::fabs(x[i] - y[i]));
    scale = std::max(scale, std::fabs(y[i]));
  }
  return scale > 0 ? dev / scale : dev;
}

}  // namespace electronicsref

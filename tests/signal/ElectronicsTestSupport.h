#pragma once
// What the tests and the benchmark of the electronics share: the start-up front end, the currents
// they feed it, and the front-end responses as the direct sum over all pairs of samples.

#include <algorithm>
#include <cmath>
#include <vector>

#include "settings/Settings.h"
#include "signal/Electronics.h"
#include "signal/Transport.h"

namespace electronicsref {

// The front end the window starts with: the DN CSA values (0.4/0.4 ns, 30 ohm, 6 mV/fC) and the DN
// TI (25 ohm, 0.7 GHz, 4.7 kOhm) on 2 pF, scope at 2 GHz, 1 ps steps, no noise, 200 um silicon
// strips, thresholds at half the peaks.
inline Settings StartUpSettings() {
  Settings s;
  s.detType = kSilicon;
  s.SetSWidth(200);
  s.SetOscBW(2);
  s.SetCDet(2);
  s.SetLDet(2);
  s.Live().tRise = 0.4;
  s.Live().tFall = 0.4;
  s.SetShTrans(6);
  s.SetCSAImp(30);
  s.SetShNoise(0);
  s.SetCSAVth(0.5);
  s.SetBBImp(25);
  s.SetBBGain(4.7 * 1000);
  s.SetBBBW(0.7);
  s.SetBBNoise(0);
  s.SetBBVth(0.5);
  s.SetSampling(1);
  s.oscOn = true;
  return s;
}

// Current arrays of the 30 ns window at step dt, all 0.
inline CurrentPhaseResult EmptyCurrents(double dt, int resampling = 1) {
  CurrentPhaseResult r;
  r.resampling = resampling;
  r.dt = dt;
  r.simulationDt = dt / resampling;
  r.Nsteps = static_cast<int>((30 * 1e-9) / r.simulationDt);
  for (std::vector<double>* a : {&r.Itot, &r.Ie, &r.Ih, &r.Ieg, &r.Ihg, &r.charge}) a->assign(r.Nsteps, 0.0);
  return r;
}

// The running charge and the peak current of the total current.
inline void Integrate(CurrentPhaseResult& r) {
  r.Qtot = r.peak = 0;
  for (std::size_t k = 0; k < r.Itot.size(); ++k) {
    r.Qtot += r.Itot[k] * r.dt;
    r.charge[k] = r.Qtot;
    r.peak = std::max(r.peak, std::fabs(r.Itot[k]));
  }
}

// A current of `amplitude` A from 1 ns for `length_ns`, at step dt, as the calibration source forms
// it: the samples end at the first time from 2 ns + length on, or with the window.
inline CurrentPhaseResult Pulse(double dt, double length_ns, double amplitude = 1e-6) {
  CurrentPhaseResult r = EmptyCurrents(dt);
  r.IMax = r.Nsteps;
  for (int k = 0; k < r.Nsteps; ++k) {
    const double t = k * dt * 1e9;
    r.Itot[k] = (t >= 1 && t < 1 + length_ns) ? amplitude : 0.0;
    r.Qtot += r.Itot[k] * dt;
    r.charge[k] = r.Qtot;
    if (t >= 2 + length_ns) {
      r.IMax = k;
      break;
    }
  }
  r.peak = std::fabs(amplitude);
  return r;
}

// A MIP-like current in a thin gain sensor at 1 ps steps resampled to 2 ps, about 6 fC: a fast
// primary electron spike, slower primary holes, gain electrons and the gain holes that carry most
// of it, followed for `samples` samples.
inline CurrentPhaseResult MipLike(int samples = 2000) {
  CurrentPhaseResult r = EmptyCurrents(2e-12, 2);
  for (int k = 0; k < 1200; ++k) {
    const double t = k * r.dt;
    r.Ie[k] = 1.5e-6 * std::exp(-t / 0.15e-9);
    r.Ih[k] = 0.5e-6 * std::exp(-t / 0.6e-9);
    r.Ieg[k] = 1e-6 * std::exp(-t / 0.05e-9);
    r.Ihg[k] = 8e-6 * (t / 0.35e-9) * std::exp(1 - t / 0.35e-9);
    r.Itot[k] = r.Ie[k] + r.Ih[k] + r.Ieg[k] + r.Ihg[k];
  }
  Integrate(r);
  r.IMax = samples;
  return r;
}

// The direct sum, written term by term from the model: for every sample i below the last of the
// window that brings a charge, and every later sample j = i + k, the charge times the impulse
// response at t = k dt. O(N^2): the reference the recursive filters are checked and timed against.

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

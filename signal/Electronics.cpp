#include "signal/Electronics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iomanip>
#include <string>

#include "kit/Random.h"
#include "settings/Console.h"
#include "signal/Transport.h"

namespace {

constexpr double kWindow_s = 30 * 1e-9;  // the 30 ns window of the current arrays
constexpr double kScopeInput_ohm = 50;
constexpr double kTiClamp_mV = 800;           // the TI output saturates here
constexpr double kCsaInputCapacitance_F = 3.5e-11;  // the gain of a CSA drops as 1 / (1 + C_det / 35 pF)
constexpr double kTL48MinimumWindow_s = 10e-9;  // about twice the peak time of the TL48 response

// A whole number of samples: not a number or below 0 gives 0, beyond `cap` gives `cap`.
int SampleCount(double v, int cap) {
  if (!(v > 0)) return 0;
  if (!(v < cap)) return cap;
  return static_cast<int>(v);
}

double Sign(double v) { return (v > 0) - (v < 0); }

// First-order low pass: its 10-90 % rise 0.35 / f(-3 dB) is 2.2 tau (H. Spieler, Semiconductor
// Detector Systems, Oxford University Press 2005, ch. 4).
double BandwidthTimeConstant(double bandwidth_GHz) { return 0.35 / (bandwidth_GHz * 1e9) / 2.2; }

// Two time constants of one input in series add in quadrature.
double InQuadrature(double a, double b) { return std::sqrt(a * a + b * b); }

// Detector capacitance [fF] of a square pad of side w over a sensor of thickness d [um]: the
// parallel plate (eps0 = 0.008854 fF/um), an edge term of 0.017 eps_r fF per um of perimeter and 50 fF
// of stray capacitance.
double PadCapacitance_fF(double w_um, double d_um, double epsR) {
  const double plate = d_um > 0 ? w_um * w_um / d_um * epsR * 0.008854 : 0.0;
  return plate + epsR * 0.017 * 4 * w_um + 50;
}

// Equivalent noise charge [electrons] of a CSA of rise time t_r [ns] on C [fF]: series noise, 2 e per
// fF over the square root of the shaping time.
double CsaNoiseCharge(double c_fF, double tRise_ns) { return 2 * c_fF / std::sqrt(tRise_ns); }

// CR-RC shaper of poles tau_r, tau_f: peak time and the height of its response to a unit step of
// charge (the ballistic deficit of an instantaneous current), in float as the design figures are
// (H. Spieler, Semiconductor Detector Systems, OUP 2005, ch. 4).
float CrRcPeakTime(float tauR, float tauF) { return tauR / (1 - tauR / tauF) * std::log(tauF / tauR); }
float CrRcBallisticDeficit(double tauR, double tauF) {
  return std::pow(static_cast<float>(tauR / tauF), static_cast<float>(tauR / (tauF - tauR)));
}

// --- Impulse responses as sums of poles ------------------------------------------------------------
// A response h(t) = sum_m A_m e^(-t/tau_m) + B t e^(-t/tau_b) to charges q_i in samples i is
// y_j = sum_(i<=j) q_i h((j - i) dt). Each pole is then the recursion x_j = r x_(j-1) + q_j with
// r = e^(-dt/tau), and the double pole adds z_j = r (z_(j-1) + x_(j-1)) = sum q_i (j - i) r^(j - i).

class PoleFilter {
 public:
  PoleFilter(double tau, double dt) : r_(tau > 0 ? std::exp(-dt / tau) : 0.0) {}
  // Adds q and returns sum_(i<=j) q_i r^(j-i); Ramp() is then sum q_i (j - i) r^(j - i).
  double Step(double q) {
    ramp_ = r_ * (ramp_ + x_);
    x_ = r_ * x_ + q;
    return x_;
  }
  double Ramp() const { return ramp_; }

 private:
  double r_;
  double x_ = 0, ramp_ = 0;
};

// TL48 preset: impulse response of s / ((1 + a s)(1 + b s)^2 (1 + c s)) scaled by -c a, with
// a = 5.6 ns, b = 1.8 ns (double pole), c = 47 ns: the partial fractions of the bracket
//   -c e^(-t/c) / ((c-b)^2 (c-a)) + a e^(-t/a) / ((b-a)^2 (c-a))
//   + e^(-t/b) (b^3 + t (c-b)(b-a) - c b a) / ((c-b)^2 b (b-a)^2).
struct TL48Response {
  static constexpr double a = 5.6e-9, b = 1.8e-9, c = 4.7e-8;
  static constexpr double scale = -c * a;
  static constexpr double poleC = -c / ((c - b) * (c - b) * (c - a));
  static constexpr double poleA = a / ((b - a) * (b - a) * (c - a));
  static constexpr double poleB = (b * b * b - c * b * a) / ((c - b) * (c - b) * b * (b - a) * (b - a));
  static constexpr double rampB = (c - b) * (b - a) / ((c - b) * (c - b) * b * (b - a) * (b - a));
};

}  // namespace

FrontEndTimes FrontEndSetUp(const FrontEndSettings& fe, double gridThickness_um) {
  FrontEndTimes t;
  t.relativePermittivity = (fe.detType == kSilicon || fe.detType == kSiC) ? 11.9f : 5.7f;
  t.capacitanceEstimate_fF = PadCapacitance_fF(fe.stripWidth_um, gridThickness_um, t.relativePermittivity);
  t.noiseCharge_electrons = CsaNoiseCharge(t.capacitanceEstimate_fF, fe.csaRiseTime_ns);
  t.riseTime_s = fe.csaRiseTime_ns * 1e-9;
  t.fallTime_s = fe.csaFallTime_ns * 1e-9;
  t.tauRise_s = t.riseTime_s / 2.2;
  t.tauFall_s = t.fallTime_s / 2.2;
  // Equal poles would make the CR-RC difference vanish.
  if (t.tauRise_s == t.tauFall_s) t.tauRise_s = 0.9 * t.tauRise_s;
  const double cDet = fe.detectorCapacitance_pF;
  t.tauScope_s = InQuadrature(kScopeInput_ohm * cDet * 1e-12, BandwidthTimeConstant(fe.scopeBandwidth_GHz));
  t.tauTI_s = InQuadrature(fe.tiImpedance_ohm * 1e-12 * cDet, BandwidthTimeConstant(fe.tiBandwidth_GHz));
  t.tauCsaInput_s = CsaInputTimeConstant(fe);
  t.peakTime_s = CrRcPeakTime(static_cast<float>(t.tauRise_s), static_cast<float>(t.tauFall_s));
  t.ballisticDeficit = CrRcBallisticDeficit(t.tauRise_s, t.tauFall_s);
  t.integrationSteps = 0;
  if (fe.electronicsOn && fe.simulationStep_s > 0) {
    constexpr int kCap = INT_MAX / 4;  // keeps N_I + N_int inside an int
    const double dt = fe.simulationStep_s;
    t.integrationSteps = SampleCount(std::max(3 * t.tauTI_s, 2 * (t.riseTime_s + t.fallTime_s)) / dt, kCap);
    // The TL48 response has its own fixed time constants, which the rise and fall entries do not
    // describe: follow it long enough to contain its peak.
    if (fe.tl48On) t.integrationSteps = std::max(t.integrationSteps, SampleCount(kTL48MinimumWindow_s / dt, kCap));
    if (!fe.batchOn) {
      vq::Line() << "Oscilloscope  BW = " << fe.scopeBandwidth_GHz << " GHz";
      vq::Line() << "Noise (Assuming square pixel) = " << t.noiseCharge_electrons << " ENC";
    }
  }
  return t;
}

double CsaInputTimeConstant(const FrontEndSettings& fe) {
  return InQuadrature(BandwidthTimeConstant(fe.scopeBandwidth_GHz),
                      fe.csaImpedance_ohm * 1e-12 * fe.detectorCapacitance_pF);
}

ElectronicsInput ElectronicsInputOf(const CurrentPhaseResult& r) {
  ElectronicsInput in;
  in.current = r.Itot;
  in.charge = r.charge;
  in.dt_s = r.dt;
  in.currentSamples = r.IMax;
  in.totalCharge_C = r.Qtot;
  in.peakCurrent_A = r.peak;
  in.stoppedDuringLoop = r.stoppedDuringLoop;
  in.arrayLength = r.Nsteps;
  return in;
}

FrontEndResponses FrontEndResponse(std::span<const double> q, int samples, double dt, const FrontEndTimes& t,
                                   double tiGain_ohm, bool tl48On) {
  const std::size_t n = static_cast<std::size_t>(std::max(samples, 0));
  FrontEndResponses out;
  out.scopeVoltage_V.assign(n, 0.0);
  out.tiOutput_mV.assign(n, 0.0);
  out.csaRaw.assign(n, 0.0);
  const double gain = std::trunc(tiGain_ohm);  // whole ohms
  PoleFilter scope(t.tauScope_s, dt), ti(t.tauTI_s, dt);
  // CR-RC: tau_f / (tau_f + tau_r) (e^(-t/tau_f) - e^(-t/tau_r)).
  const double crrc = t.tauFall_s / (t.tauFall_s + t.tauRise_s);
  PoleFilter fall(tl48On ? TL48Response::c : t.tauFall_s, dt);
  PoleFilter rise(tl48On ? TL48Response::a : t.tauRise_s, dt);
  PoleFilter dbl(TL48Response::b, dt);
  for (std::size_t j = 0; j < n; ++j) {
    const double qj = j < q.size() ? q[j] : 0.0;
    // Scope and TI: q / tau e^(-t/tau).
    const double scopeCurrent = scope.Step(qj) / t.tauScope_s;
    const double tiCurrent = ti.Step(qj) / t.tauTI_s;
    out.scopeVoltage_V[j] = kScopeInput_ohm * scopeCurrent;
    out.tiOutput_mV[j] = std::clamp(1000 * gain * tiCurrent, -kTiClamp_mV, kTiClamp_mV);
    const double xf = fall.Step(qj), xr = rise.Step(qj);
    if (tl48On) {
      const double xb = dbl.Step(qj);
      out.csaRaw[j] = TL48Response::scale * (TL48Response::poleC * xf + TL48Response::poleA * xr +
                                             TL48Response::poleB * xb + TL48Response::rampB * dt * dbl.Ramp());
    } else {
      out.csaRaw[j] = crrc * (xf - xr);
    }
  }
  return out;
}

namespace {

// The central slope [mV/ns] of v at i.
double CentralSlope(const std::vector<double>& v, std::size_t i, double dt) {
  return (v[i + 1] - v[i - 1]) / (2 * dt * 1e9);
}

// Jitter of a crossing: noise over the slope, 0 for a flat crossing, and the crossing time smeared
// by a normal draw of that width (no draw for a flat crossing).
struct Smeared {
  double jitter_ns, time_ns;
};
Smeared SmearCrossing(double t_ns, float noise_mV, double slope, kit::Random& random) {
  if (slope == 0) return {0.0, t_ns};
  const double j = noise_mV / slope;
  return {j, t_ns + random.Gaus(0, j)};
}

void FindPeaks(const ElectronicsResult& e, AmplifierPeaks& csa, AmplifierPeaks& ti, double& scopeMax, double& earlyMax,
               int& earlyMaxIndex, double& earlyMin, int& earlyMinIndex) {
  const int n = e.windowSamples;
  for (int i = 1; i <= n - 3; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (e.csaOutput_mV[k] > csa.max) {
      csa.max = e.csaOutput_mV[k];
      csa.maxIndex = i;
    }
    if (e.csaOutput_mV[k] < csa.min) {
      csa.min = e.csaOutput_mV[k];
      csa.minIndex = i;
    }
    scopeMax = std::max(scopeMax, std::fabs(e.scopeVoltage_V[k]));
    // The early TI extremes: the running extreme when it is updated between 0.37 and 0.4 ns.
    const double t_ns = i * e.dt_s * 1e9;
    const bool early = t_ns > 0.37 && t_ns < 0.4;
    if (e.tiOutput_mV[k] > ti.max) {
      ti.max = e.tiOutput_mV[k];
      ti.maxIndex = i;
      if (early) {
        earlyMax = ti.max;
        earlyMaxIndex = i;
      }
    }
    if (e.tiOutput_mV[k] < ti.min) {
      ti.min = e.tiOutput_mV[k];
      ti.minIndex = i;
      if (early) {
        earlyMin = ti.min;
        earlyMinIndex = i;
      }
    }
  }
  for (AmplifierPeaks* p : {&csa, &ti}) {
    const bool up = std::fabs(p->max) > std::fabs(p->min);
    p->peak = up ? p->max : p->min;
    p->peakIndex = up ? p->maxIndex : p->minIndex;
  }
}

// Slope extremes of the rising edge: from index 2 on, slopes of the sign of the first non-zero one.
struct EdgeSlopes {
  double sign = 0;
  void Add(AmplifierPeaks& p, double s, int i) {
    if (sign == 0) sign = Sign(s);
    if (sign == 0 || Sign(s) != sign) return;
    if (s > p.slopeMax) {
      p.slopeMax = s;
      p.slopeMaxIndex = i;
    }
    if (s < p.slopeMin) {
      p.slopeMin = s;
      p.slopeMinIndex = i;
    }
  }
};

// The fraction rows of one amplifier at sample i; each acts at the first sample that meets it, that
// is while its marker is still 0.
void CsaFractions(FractionCrossings& c, const std::vector<double>& v, std::size_t i, int peakIndex, double peak,
                  double t_ns, double dt) {
  const double a = std::fabs(v[i]), p = std::fabs(peak);
  const int idx = static_cast<int>(i);
  if (a > 0.1 * p && c.t10 == 0) c.t10 = t_ns;
  if (a > 0.2 * p && c.v20 == 0) {
    c.t20 = t_ns;
    c.v20 = v[i];
    c.slope20 = CentralSlope(v, i, dt);
  }
  if (a > 0.5 * p && c.slope50 == 0) c.slope50 = CentralSlope(v, i, dt);
  if (a > 0.5 * p && idx < peakIndex && c.t50Rise == 0) c.t50Rise = t_ns;
  if (0.5 * p > a && idx > peakIndex && c.t50Fall == 0) c.t50Fall = t_ns;
  if (a > 0.8 * p && c.v80 == 0) {
    c.t80 = t_ns;
    c.v80 = v[i];
  }
  if (a > 0.9 * p && c.t90 == 0) c.t90 = t_ns;
}

void TiFractions(FractionCrossings& c, const std::vector<double>& v, std::size_t i, int peakIndex, double peak,
                 double t_ns, double dt) {
  const double a = std::fabs(v[i]), p = std::fabs(peak);
  const int idx = static_cast<int>(i);
  if (a > 0.2 * p && c.v20 == 0) {
    c.t20 = t_ns;
    c.v20 = v[i];
    c.slope20 = CentralSlope(v, i, dt);
  }
  if (a > 0.5 * p && c.slope50 == 0) {
    c.slope50 = CentralSlope(v, i, dt);
    c.t50Rise = t_ns;
  }
  if (a > 0.5 * p && idx < peakIndex && c.t50Rise == 0) c.t50Rise = t_ns;
  if (0.5 * p > a && idx > peakIndex && c.t50Fall == 0) c.t50Fall = t_ns;
  if (a > 0.8 * p && c.v80 == 0) {
    c.t80 = t_ns;
    c.v80 = v[i];
  }
  if (a > 0.1 * p && c.v10 == 0) {
    c.t10 = t_ns;
    c.v10 = v[i];
  }
  if (a > 0.9 * p && c.v90 == 0) {
    c.t90 = t_ns;
    c.v90 = v[i];
  }
}

void PrintResults(const ElectronicsResult& e, const FrontEndSettings& fe, const FrontEndTimes& t) {
  const double dt = e.dt_s;
  const FractionCrossings& c = e.csaCross;
  const FractionCrossings& b = e.tiCross;
  const float csaNoise = fe.csaNoise_mV, tiNoise = fe.tiNoise_mV;
  const double csa8020 = (c.v80 - c.v20) / (c.t80 - c.t20);
  const double ti8020 = (b.v80 - b.v20) / (b.t80 - b.t20);
  auto f = [](double v) { return static_cast<float>(v); };

  vq::Line();
  vq::Line() << "Charge Sensitive Amplifier:";
  vq::Line() << "CSA dV/dt  = " << e.csaDvDt << " [mV/ns] ";
  vq::Line() << "CSA dV/dt (80-20)% = " << f(csa8020) << " [mV/ns]";
  vq::Line() << "CSA dV/dt at Vth Crossing = " << f(e.csaSlopeAtThreshold) << " [mV/ns] (including the effect of noise)";
  vq::Line() << "CSA dV/dt at 20%  = " << f(c.slope20) << " [mV/ns]";
  vq::Line() << "CSA dV/dt at 50%  = " << f(c.slope50) << " [mV/ns]";
  vq::Line() << "CSA width at 50% = " << f(c.t50Fall - c.t50Rise) << " [ns]";
  vq::Line() << "CSA Jitter (80-20)% = " << f(std::fabs(csaNoise / csa8020)) << " [ns] ";
  vq::Line() << "CSA Jitter at Vth = " << f(std::fabs(csaNoise / e.csaSlopeAtThreshold)) << " [ns] ";
  vq::Line() << "CSA VTh Time Crossing =  " << e.timing.csaRise_ns << " and " << e.timing.csaFall_ns << " [ns]";
  vq::Line() << "CSA peak at = " << e.csa.peakIndex * dt * 1e9 << " [ns]";
  vq::Line() << "CSA Maximum = " << e.csa.peak << " [mV]";
  vq::Line() << "CSA Area = " << std::fabs(e.csaArea * 1e9) << " [pVs]";
  vq::Line() << "CSA measured Rise Time (20-80 %) = " << f(c.t80 - c.t20) << " ns";
  vq::Line() << "CSA measured Rise Time (10-90 %) = " << f(c.t90 - c.t10) << " ns";
  vq::Line() << "CSA design Rise Time (10-90 %) = " << t.riseTime_s * 1e9 << " ns";
  vq::Line() << "CSA design Fall Time (10-90 %) = " << t.fallTime_s * 1e9 << " ns";
  vq::Line() << "CSA design Rise Tau = " << t.tauRise_s * 1e9 << " ns ";
  vq::Line() << "CSA design Peak Time = " << t.peakTime_s * 1e9 << " ns";
  vq::Line() << "CSA Ballistic Deficit = " << t.ballisticDeficit;

  vq::Line();
  vq::Line() << "Trans Impedance Amplifier:";
  vq::Line() << "TI+Det tau = " << t.tauTI_s * 1e9 << " [ns] ";
  vq::Line() << "TI+Det BW = " << 0.35 / (t.tauTI_s * 1e9) / 2.2 << " [GHz] ";
  vq::Line() << "TI dV/dt = " << e.tiDvDt << " [mV/ns] ";
  vq::Line() << "TI dV/dt (80-20)% = " << f(ti8020) << " [mV/ns]";
  vq::Line() << "TI dV/dt (t < 0.4 ns) = " << e.tiEarlyDvDt << " [mV/ns] ";
  vq::Line() << "TI dV/dt at Vth Crossing = " << f(e.tiSlopeAtThreshold) << " [mV/ns]  (including the effect of noise)";
  vq::Line() << "TI dV/dt at 20% = " << f(b.slope20) << " [mV/ns]";
  vq::Line() << "TI dV/dt at 50% = " << f(b.slope50) << " [mV/ns]";
  vq::Line() << "TI width at 50% = " << f(b.t50Fall - b.t50Rise) << " [ns]";
  vq::Line() << "TI measured Rise Time (20-80 %) = " << f(b.t80 - b.t20) << " ns";
  // From here on every number of the program prints with three significant digits.
  vq::Line() << "TI measured Rise Time (10-90 %) = " << std::setprecision(3) << f(b.t90 - b.t10) << " ns";
  vq::Line() << "TI Jitter (t < 0.4 ns) = " << f(std::fabs(tiNoise / e.tiEarlyDvDt)) << " [ns] ";
  vq::Line() << "TI Jitter (80-20)% = " << f(std::fabs(tiNoise / ti8020)) << " [ns] ";
  vq::Line() << "TI Jitter at Vth = " << f(std::fabs(tiNoise / e.tiSlopeAtThreshold)) << " [ns] ";
  vq::Line() << "TI VTh Time Crossing =  " << e.timing.bbRise_ns << " and " << e.timing.bbFall_ns << " [ns]";
  vq::Line() << "TI peak at = " << e.ti.peakIndex * dt * 1e9 << " [ns]";
  vq::Line() << "TI Maximum = " << e.ti.peak << " [mV]";
  vq::Line() << "TI Area = " << std::fabs(e.tiArea * 1e9) << " [pVs]";
  vq::Line() << "TI Charge = " << std::fabs(e.tiArea * 1e9) * 1000 / fe.tiGain_ohm << " [fC]";
  const bool up = std::fabs(e.ti.slopeMax) > std::fabs(e.ti.slopeMin);
  const double steepest = up ? e.ti.slopeMax : e.ti.slopeMin;
  const int steepestIndex = up ? e.ti.slopeMaxIndex : e.ti.slopeMinIndex;
  vq::Line() << "TI Maximun derivative = " << f(steepest) << " at CFD = "
             << static_cast<float>(steepestIndex) / static_cast<float>(e.ti.peakIndex);
}

}  // namespace

ElectronicsResult SimulateElectronics(const ElectronicsInput& in, const FrontEndSettings& fe, const FrontEndTimes& t,
                                      kit::Random& random) {
  ElectronicsResult e;
  const double dt = in.dt_s;
  e.dt_s = dt;
  e.integrationSteps = t.integrationSteps;
  // The current samples, never more than the arrays hold.
  const int nI = static_cast<int>(std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(in.currentSamples, 0)), in.current.size(), in.charge.size()}));
  const int window = dt > 0 ? SampleCount(kWindow_s / dt, INT_MAX / 4) : 0;
  const int n = std::min(nI + t.integrationSteps, window);
  e.windowSamples = n;
  const std::size_t N = static_cast<std::size_t>(n);

  vq::Line() << "Imax = " << nI * dt * 1e9 << " IintTime = " << t.integrationSteps * dt * 1e9 << " [ns] ";
  vq::Line() << "Number of steps Imaxsh = " << n << " for a total simulation of = " << n * dt * 1e9 << " [ns] ";

  e.time_s.resize(N);
  e.charge_fC.resize(N);
  e.stepCharge_C.assign(N, 0.0);
  for (std::size_t i = 0; i < N; ++i) {
    e.time_s[i] = static_cast<double>(i) * dt;
    const bool measured = static_cast<int>(i) < nI && (in.charge[i] != 0 || fe.currentPulse);
    e.charge_fC[i] = std::fabs(measured ? in.charge[i] : in.totalCharge_C) * 1e15;
  }
  vq::Line() << "Starting simulation of electronics";
  vq::Line() << "TIMEUNIT = " << dt * 1e12 << " [ps] " << " Electronic current calculated in step of = " << dt * 1e12
             << " [ps] ";

  // The charge entering in each sample, q_i = I_i dt for 0 < i < N_I - 1, and only within the window
  // up to its last but one sample. A charge too small for a float counts as none.
  const int last = std::min(nI - 1, n - 1);
  for (int i = 1; i < last; ++i) {
    const double q = in.current[static_cast<std::size_t>(i)] * dt;
    if (static_cast<float>(q) != 0) e.stepCharge_C[static_cast<std::size_t>(i)] = q;
  }

  FrontEndResponses r = FrontEndResponse(e.stepCharge_C, n, dt, t, fe.tiGain_ohm, fe.tl48On);
  e.scopeVoltage_V = std::move(r.scopeVoltage_V);
  e.tiOutput_mV = std::move(r.tiOutput_mV);
  e.csaRaw = std::move(r.csaRaw);

  // CSA scaling: the peak is the trans-impedance times the collected charge, reduced by the
  // detector capacitance unless the DN preset is on. The raw peak is looked for up to the last but
  // one sample, as far as the charges of the window reach.
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (std::fabs(e.csaRaw[i]) > std::fabs(e.rawPeak)) e.rawPeak = e.csaRaw[i];
  }
  double scale = e.rawPeak != 0 ? fe.csaTransimpedance_mVperfC * in.totalCharge_C * 1e15 / e.rawPeak : 0.0;
  if (!fe.dnCsaOn) scale *= 1 / (1 + fe.detectorCapacitance_pF * 1e-12 / kCsaInputCapacitance_F);
  e.csaOutput_mV.resize(N);
  for (std::size_t i = 0; i < N; ++i) e.csaOutput_mV[i] = e.csaRaw[i] * scale;

  double earlyMax = 0, earlyMin = 0;
  int earlyMaxIndex = 0, earlyMinIndex = 0;
  FindPeaks(e, e.csa, e.ti, e.scopeMax_V, earlyMax, earlyMaxIndex, earlyMin, earlyMinIndex);

  e.csaFraction.assign(N, 0.0);
  e.tiFraction.assign(N, 0.0);
  const double csaAtPeak = N > 0 ? e.csaOutput_mV[static_cast<std::size_t>(e.csa.peakIndex)] : 0.0;
  const double tiAtPeak = N > 0 ? e.tiOutput_mV[static_cast<std::size_t>(e.ti.peakIndex)] : 0.0;
  for (std::size_t i = 0; i < N; ++i) {
    if (csaAtPeak != 0) e.csaFraction[i] = e.csaOutput_mV[i] / csaAtPeak;
    if (tiAtPeak != 0) e.tiFraction[i] = e.tiOutput_mV[i] / tiAtPeak;
  }

  // First half of the window: the scope curve for the currents plot, the scope area and the slopes.
  e.scopeCurve_A.assign(std::max(N, static_cast<std::size_t>(std::max(in.arrayLength, 0))), 0.0);
  e.csaSlope_mVperns.assign(N, 0.0);
  e.tiSlope_mVperns.assign(N, 0.0);
  float area = 0;
  EdgeSlopes csaEdge, tiEdge;
  const double toScope = e.scopeMax_V != 0 ? in.peakCurrent_A / e.scopeMax_V : 0.0;
  for (int i = 0; i <= n / 2 - 3; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    e.scopeCurve_A[k] = e.scopeVoltage_V[k] * toScope;
    area += e.scopeVoltage_V[k];
    if (i == 1) {
      e.csaSlope_mVperns[k] = (e.csaOutput_mV[1] - e.csaOutput_mV[0]) / (dt * 1e9);
      e.tiSlope_mVperns[k] = (e.tiOutput_mV[1] - e.tiOutput_mV[0]) / (dt * 1e9);
    } else if (i >= 2) {
      e.csaSlope_mVperns[k] = CentralSlope(e.csaOutput_mV, k, dt);
      e.tiSlope_mVperns[k] = CentralSlope(e.tiOutput_mV, k, dt);
      csaEdge.Add(e.csa, e.csaSlope_mVperns[k], i);
      tiEdge.Add(e.ti, e.tiSlope_mVperns[k], i);
    }
  }
  e.csaDvDt = static_cast<float>(e.csa.peak / (e.csa.peakIndex * dt * 1e9));
  e.tiDvDt = static_cast<float>(e.ti.peak / (e.ti.peakIndex * dt * 1e9));
  e.tiEarlyDvDt = static_cast<float>(std::fabs(earlyMax) > std::fabs(earlyMin)
                                         ? earlyMax / (earlyMaxIndex * dt * 1e9)
                                         : earlyMin / (earlyMinIndex * dt * 1e9));

  e.scopeArea_Vs = area * dt;
  vq::Line() << "Signal Area = " << std::fabs(e.scopeArea_Vs * 1e12) << " [pVs] ";
  vq::Line() << "Integral Oscilloscope current = " << (e.scopeArea_Vs / 50) * 1e15 << " [fC] ";

  if (in.stoppedDuringLoop) {
    vq::Line() << "Exiting currents calculation";
    e.stopped = true;
    return e;
  }

  // Noise: one constant offset per amplifier and crossing kind for the whole event.
  e.tiNoiseRise_mV = random.Gaus() * fe.tiNoise_mV;
  e.tiNoiseFall_mV = random.Gaus() * fe.tiNoise_mV;
  e.csaNoiseRise_mV = random.Gaus() * fe.csaNoise_mV;
  e.csaNoiseFall_mV = random.Gaus() * fe.csaNoise_mV;

  // Thresholds: below 1 a fraction of the signed peak (constant-fraction discrimination), else mV.
  e.tiThreshold_mV = fe.tiThreshold_mV < 1 ? fe.tiThreshold_mV * e.ti.peak : fe.tiThreshold_mV;
  e.csaThreshold_mV = fe.csaThreshold_mV < 1 ? fe.csaThreshold_mV * e.csa.peak : fe.csaThreshold_mV;
  vq::Line() << "BB Vth = " << e.tiThreshold_mV << " mV";
  vq::Line() << "CSA Vth = " << e.csaThreshold_mV << " mV";

  const double vthCsa = std::fabs(e.csaThreshold_mV), vthTi = std::fabs(e.tiThreshold_mV);
  bool csaArmed = true, tiArmed = true;
  for (int i = 2; i <= n - 3; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const double t_ns = i * dt * 1e9;
    const double csa = e.csaOutput_mV[k], ti = e.tiOutput_mV[k];
    const double sCsa = std::fabs(CentralSlope(e.csaOutput_mV, k, dt));
    const double sTi = std::fabs(CentralSlope(e.tiOutput_mV, k, dt));
    e.tiArea += ti * dt;
    e.csaArea += csa * dt;
    // A rising crossing counts only clear of the peak: 20 samples for the CSA, 5 for the TI; a
    // falling one 20 samples after it, and only after a rising one.
    if (std::fabs(csa) + e.csaNoiseRise_mV > vthCsa && csaArmed && i < e.csa.peakIndex - 20) {
      csaArmed = false;
      const Smeared s = SmearCrossing(t_ns, fe.csaNoise_mV, sCsa, random);
      e.timing.csaRise_ns = s.time_ns;
      e.timing.jitter_ns = s.jitter_ns;
      e.csaSlopeAtThreshold = sCsa;
    }
    if (std::fabs(ti) + e.tiNoiseRise_mV > vthTi && tiArmed && i < e.ti.peakIndex - 5) {
      tiArmed = false;
      const Smeared s = SmearCrossing(t_ns, fe.tiNoise_mV, sTi, random);
      e.timing.bbRise_ns = s.time_ns;
      e.tiSlopeAtThreshold = sTi;
    }
    if (vthCsa > std::fabs(csa) + e.csaNoiseFall_mV && !csaArmed && i > e.csa.peakIndex + 20) {
      csaArmed = true;
      e.timing.csaFall_ns = SmearCrossing(t_ns, fe.csaNoise_mV, sCsa, random).time_ns;
    }
    if (vthTi > std::fabs(ti) + e.tiNoiseFall_mV && !tiArmed && i > e.ti.peakIndex + 20) {
      tiArmed = true;
      e.timing.bbFall_ns = SmearCrossing(t_ns, fe.tiNoise_mV, sTi, random).time_ns;
    }
    CsaFractions(e.csaCross, e.csaOutput_mV, k, e.csa.peakIndex, e.csa.peak, t_ns, dt);
    TiFractions(e.tiCross, e.tiOutput_mV, k, e.ti.peakIndex, e.ti.peak, t_ns, dt);
  }

  PrintResults(e, fe, t);
  return e;
}

void StoreTimingResults(const TimingResults& timing, Settings& s) {
  s.SetCSATVth(timing.csaRise_ns);
  s.SetCSAFTVth(timing.csaFall_ns);
  s.SetBBTVth(timing.bbRise_ns);
  s.SetBBFTVth(timing.bbFall_ns);
  if (timing.jitter_ns) s.SetJitter(*timing.jitter_ns);
}

double MeasuredTrackLength_um(int particleSource, double gridThickness_um, double gridWidth_um) {
  const bool edge = particleSource == kSourceLaserEdge || particleSource == kSourceEdgeMipLandau;
  return edge ? gridWidth_um : gridThickness_um;
}

std::optional<double> PrintEventSummary(int trackedCarriers, int pairsPerCarrier, bool currentPulse,
                                        double trackLength_um) {
  std::optional<double> perMicron;
  vq::Line();
  if (currentPulse) {
    vq::Line() << "Electronic pulse";
  } else {
    const long long tracked = trackedCarriers / 2;
    const long long pairs = tracked * pairsPerCarrier;
    vq::Line() << "Total number of e-h pair simulated = " << tracked;
    vq::Line() << "Total number of e-h pair  = " << pairs;
    if (trackLength_um > 0) perMicron = static_cast<double>(pairs) / trackLength_um;
  }
  vq::Line() << std::string(65, '=');
  return perMicron;
}

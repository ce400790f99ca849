// Front-end electronics: time constants and noise estimate, responses against the direct sum over
// all pairs of samples, peaks, thresholds, jitter and the result lines, with the start-up front end
// (DN CSA and DN TI on 2 pF) unless a test says otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ElectronicsTestSupport.h"
#include "kit/Random.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Electronics.h"
#include "signal/FrontEndSettings.h"
#include "signal/Transport.h"
#include "support/ConsoleCapture.h"

namespace {

using electronicsref::MipLike;
using electronicsref::Pulse;
using electronicsref::StartUpSettings;
using vqtest::ConsoleCapture;

FrontEndSettings StartUp() { return FrontEndSettingsFrom(StartUpSettings()); }

// Every entry finite.
bool AllFinite(const std::vector<double>& v) {
  for (double x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

struct Event {
  ElectronicsResult e;
  std::string text;
};

Event RunEvent(const CurrentPhaseResult& currents, const FrontEndSettings& fe, std::uint32_t seed = 1) {
  ConsoleCapture console;
  kit::Random random(seed);
  const FrontEndTimes times = FrontEndSetUp(fe, 200);
  Event ev{SimulateElectronics(ElectronicsInputOf(currents), fe, times, random), ""};
  ev.text = console.Text();
  return ev;
}

}  // namespace

TEST(FrontEndSetUp, StartUpTimeConstants) {
  ConsoleCapture console;
  const FrontEndTimes t = FrontEndSetUp(StartUp(), 200);
  EXPECT_NEAR(t.tauRise_s, 0.163636e-9, 1e-15);  // equal rise and fall: 0.9 of the fall pole
  EXPECT_NEAR(t.tauFall_s, 0.181818e-9, 1e-15);
  EXPECT_NEAR(t.peakTime_s, 0.172408e-9, 1e-15);
  EXPECT_NEAR(t.ballisticDeficit, 0.387420, 1e-6);
  EXPECT_NEAR(t.tauScope_s, 0.127779e-9, 1e-15);
  EXPECT_NEAR(t.tauTI_s, 0.232708e-9, 1e-15);
  EXPECT_NEAR(t.tauCsaInput_s, 0.0996367e-9, 1e-16);
  EXPECT_EQ(t.integrationSteps, 1600);  // 2 (t_r + t_f) beats 3 tau_TI
  // The CSA input time constant alone, as the transport takes it, is the same.
  EXPECT_DOUBLE_EQ(CsaInputTimeConstant(FrontEndSettingsFrom(StartUpSettings())), t.tauCsaInput_s);
  EXPECT_TRUE(console.Has("Oscilloscope  BW = 2 GHz"));
  EXPECT_TRUE(console.Contains("Noise (Assuming square pixel) = 736.5"));
}

TEST(FrontEndSetUp, GenericCsaOnAFastTI) {
  Settings s = StartUpSettings();
  s.Live().tRise = 4;
  s.Live().tFall = 6;
  s.SetBBImp(50);
  s.SetBBBW(2.5);
  ConsoleCapture console;
  const FrontEndTimes t = FrontEndSetUp(FrontEndSettingsFrom(s), 200);
  EXPECT_NEAR(t.tauRise_s, 1.818182e-9, 1e-15);
  EXPECT_NEAR(t.tauFall_s, 2.727273e-9, 1e-15);
  EXPECT_NEAR(t.peakTime_s, 2.211628e-9, 1e-14);
  EXPECT_NEAR(t.ballisticDeficit, 0.444444, 1e-6);
  EXPECT_NEAR(t.tauTI_s, 0.118531e-9, 1e-15);
  EXPECT_EQ(t.integrationSteps, 20000);
}

TEST(FrontEndSetUp, CapacitanceAndNoiseEstimate) {
  struct Case {
    int det;
    double width, thickness, rise_ns, cEst, enc;
  } cases[] = {
      {kSilicon, 200, 200, 0.4, 232.913, 736.5},
      {kSilicon, 200, 200, 3.5, 232.913, 249.0},
      {kDiamond, 50, 50, 1.0, 71.903, 143.8},
  };
  for (const Case& c : cases) {
    FrontEndSettings fe = StartUp();
    fe.detType = c.det;
    fe.stripWidth_um = c.width;
    fe.csaRiseTime_ns = c.rise_ns;
    ConsoleCapture console;
    const FrontEndTimes t = FrontEndSetUp(fe, c.thickness);
    EXPECT_NEAR(t.capacitanceEstimate_fF, c.cEst, 1e-3) << c.det << " " << c.rise_ns;
    EXPECT_NEAR(t.noiseCharge_electrons, c.enc, 0.05) << c.det << " " << c.rise_ns;
  }
}

TEST(FrontEndSetUp, PrintedOnlyWithTheElectronicsOnOutsideBatches) {
  struct Case {
    bool electronics, batch, printed;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    FrontEndSettings fe = StartUp();
    fe.electronicsOn = c.electronics;
    fe.batchOn = c.batch;
    ConsoleCapture console;
    const FrontEndTimes t = FrontEndSetUp(fe, 200);
    EXPECT_EQ(console.Contains("Oscilloscope  BW = "), c.printed);
    EXPECT_EQ(console.Contains("Noise (Assuming square pixel) = "), c.printed);
    EXPECT_EQ(t.integrationSteps > 0, c.electronics);
  }
}

TEST(FrontEndSetUp, ZeroBandwidthsAndTimesAreHeld) {
  Settings s = StartUpSettings();
  s.SetOscBW(0);
  s.SetBBBW(0);
  s.Live().tRise = 0;
  s.Live().tFall = 0;
  const FrontEndSettings fe = FrontEndSettingsFrom(s);
  EXPECT_EQ(fe.scopeBandwidth_GHz, 1);
  EXPECT_EQ(fe.tiBandwidth_GHz, 1);
  EXPECT_EQ(fe.csaRiseTime_ns, 0.1);
  ConsoleCapture console;
  const FrontEndTimes t = FrontEndSetUp(fe, 200);
  for (double v : {t.tauScope_s, t.tauTI_s, t.tauCsaInput_s, t.peakTime_s, t.ballisticDeficit, t.noiseCharge_electrons}) {
    EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_TRUE(console.Has("Oscilloscope  BW = 1 GHz"));
  const Event ev = RunEvent(Pulse(1e-12, 2), fe);
  for (const std::vector<double>* a : {&ev.e.scopeVoltage_V, &ev.e.tiOutput_mV, &ev.e.csaOutput_mV}) {
    EXPECT_TRUE(AllFinite(*a));
  }
}

TEST(FrontEndSetUp, TL48IsFollowedPastItsPeak) {
  FrontEndSettings fe = StartUp();
  fe.tl48On = true;
  ConsoleCapture console;
  EXPECT_EQ(FrontEndSetUp(fe, 200).integrationSteps, 10000);  // 10 ns of 1 ps, not 1.6 ns
  // A short current: the CSA window still holds the response's peak, about 4.9 ns after the charge.
  const Event ev = RunEvent(Pulse(1e-12, 0.2), fe);
  EXPECT_GT(ev.e.csa.peakIndex, 5000);
  EXPECT_LT(ev.e.csa.peakIndex, ev.e.windowSamples - 1000);
}

TEST(Electronics, TwoNanosecondPulseThroughTheWholeChain) {
  const CurrentPhaseResult pulse = Pulse(1e-12, 2);
  ASSERT_EQ(pulse.IMax, 4000);
  FrontEndSettings fe = StartUp();
  fe.currentPulse = true;
  const Event ev = RunEvent(pulse, fe);
  const ElectronicsResult& e = ev.e;
  EXPECT_EQ(e.windowSamples, 5600);
  EXPECT_NEAR(e.csa.peak, 11.3514, 1e-4);  // 6 mV/fC x 2 fC x 0.945946
  EXPECT_EQ(e.csa.peakIndex, 3000);
  EXPECT_NEAR(e.ti.peak, 4.70923, 1e-5);
  EXPECT_EQ(e.ti.peakIndex, 2999);
  EXPECT_NEAR(e.scopeMax_V, 5.01959e-05, 1e-10);
  // The scope area covers the first half of the window only.
  EXPECT_NEAR(std::fabs(e.scopeArea_Vs * 1e12), 0.083863, 1e-6);
  EXPECT_NEAR(e.scopeArea_Vs / 50 * 1e15, 1.6773, 1e-4);
  EXPECT_TRUE(ev.text.find("Signal Area = 0.0838") != std::string::npos);
  EXPECT_TRUE(ev.text.find("Integral Oscilloscope current = 1.677") != std::string::npos);
  EXPECT_TRUE(ev.text.find("\nTI+Det BW = 0.683651 [GHz] \n") != std::string::npos);
  EXPECT_TRUE(ev.text.find("Number of steps Imaxsh = 5600 for a total simulation of = 5.6 [ns] \n") != std::string::npos);
  // The scaled scope curve reaches the peak current and is 0 after the first half of the window.
  double top = 0;
  for (double v : e.scopeCurve_A) top = std::max(top, std::fabs(v));
  EXPECT_NEAR(top, 1e-6, 1e-12);
  EXPECT_EQ(e.scopeCurve_A.size(), 30000u);
  EXPECT_EQ(e.scopeCurve_A[2800], 0);
  // The calibration pulse has no charge before it starts; the charge then rises to 2 fC. Other
  // sources show the total where no charge has arrived yet.
  EXPECT_EQ(e.charge_fC[500], 0);
  EXPECT_NEAR(e.charge_fC[5599], 2, 1e-9);
  EXPECT_NEAR(e.csaFraction[3000], 1, 1e-12);
  EXPECT_NEAR(RunEvent(pulse, StartUp()).e.charge_fC[500], 2, 1e-9);
}

TEST(Electronics, RecursiveResponsesMatchTheDirectSum) {
  FrontEndSettings mip = StartUp();
  mip.simulationStep_s = 1e-12;
  FrontEndSettings tl48 = mip;
  tl48.tl48On = true;
  FrontEndSettings generic = mip;
  generic.csaRiseTime_ns = 4;
  generic.csaFallTime_ns = 6;
  struct Case {
    const char* name;
    CurrentPhaseResult currents;
    FrontEndSettings fe;
  } cases[] = {
      {"2 ns pulse", Pulse(1e-12, 2), StartUp()},
      {"MIP-like", MipLike(), mip},
      {"MIP-like, generic CSA", MipLike(), generic},
      {"MIP-like, TL48", MipLike(), tl48},
      {"2 ns pulse, TL48", Pulse(1e-12, 2), tl48},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    const FrontEndTimes t = FrontEndSetUp(c.fe, 200);
    kit::Random random(1);
    const ElectronicsResult e = SimulateElectronics(ElectronicsInputOf(c.currents), c.fe, t, random);
    // The charges of the direct sum, formed as the model says.
    std::vector<double> q(static_cast<std::size_t>(e.windowSamples), 0.0);
    for (int i = 1; i < std::min(c.currents.IMax - 1, e.windowSamples); ++i) q[i] = c.currents.Itot[i] * c.currents.dt;
    const electronicsref::DirectResponses d =
        electronicsref::DirectSum(q, e.windowSamples, c.currents.dt, t, c.fe.tiGain_ohm, c.fe.tl48On);
    EXPECT_LT(electronicsref::RelativeDeviation(e.scopeVoltage_V, d.scopeVoltage_V), 1e-6) << c.name;
    EXPECT_LT(electronicsref::RelativeDeviation(e.tiOutput_mV, d.tiOutput_mV), 1e-6) << c.name;
    EXPECT_LT(electronicsref::RelativeDeviation(e.csaRaw, d.csaRaw), 1e-6) << c.name;
    EXPECT_NEAR(e.rawPeak, d.rawPeak, 1e-6 * std::fabs(d.rawPeak)) << c.name;
  }
}

TEST(Electronics, IsolatedStepCharge) {
  // 1 fC in one sample: the scope and the TI jump to q/tau through their input.
  CurrentPhaseResult r = Pulse(1e-12, 0);
  r.Itot.assign(r.Nsteps, 0.0);
  r.Itot[100] = 1e-15 / r.dt;
  r.Qtot = 1e-15;
  for (int k = 0; k < r.Nsteps; ++k) r.charge[k] = k >= 100 ? 1e-15 : 0.0;
  r.IMax = 300;
  r.peak = r.Itot[100];
  const Event ev = RunEvent(r, StartUp());
  EXPECT_NEAR(ev.e.scopeMax_V * 1e3, 0.3913, 1e-4);
  EXPECT_NEAR(ev.e.ti.max, 20.197, 1e-3);
  EXPECT_EQ(ev.e.ti.maxIndex, 100);
  EXPECT_EQ(ev.e.csa.peak, ev.e.csa.max);
  EXPECT_NEAR(ev.e.csa.max, 6 * 0.945946, 1e-5);
}

TEST(Electronics, TL48KernelLobes) {
  // The impulse response per unit charge: a main lobe at 4.9 ns, a small opposite lobe near 31.5 ns,
  // and no net area (the response passes no direct current).
  ConsoleCapture console;
  FrontEndTimes t = FrontEndSetUp(StartUp(), 200);
  const double dt = 10e-12;
  const int n = 200000;  // 2 us
  std::vector<double> q(1, 1.0);
  const FrontEndResponses r = FrontEndResponse(q, n, dt, t, 0, true);
  const auto lo = std::min_element(r.csaRaw.begin(), r.csaRaw.end());
  const auto hi = std::max_element(r.csaRaw.begin(), r.csaRaw.end());
  EXPECT_NEAR(*lo, -0.4694, 1e-4);
  EXPECT_NEAR((lo - r.csaRaw.begin()) * dt * 1e9, 4.909, 0.01);
  EXPECT_NEAR(*hi, 0.0659, 1e-4);
  EXPECT_NEAR((hi - r.csaRaw.begin()) * dt * 1e9, 31.5, 0.2);
  EXPECT_NEAR(r.csaRaw[3000], 0.0656, 1e-4);  // 30 ns
  double area = 0;
  for (double v : r.csaRaw) area += v * dt * 1e9;  // ns per unit charge
  EXPECT_LT(std::fabs(area), 1e-3);
}

TEST(Electronics, CsaPeakScalingOfThePresets) {
  struct Case {
    const char* name;
    bool tl48, dn;
    double factor;
  } cases[] = {
      {"CR-RC", false, false, 1 / (1 + 2e-12 / 3.5e-11)},
      {"TL48", true, false, 1 / (1 + 2e-12 / 3.5e-11)},
      {"DN", false, true, 1},
  };
  for (const Case& c : cases) {
    FrontEndSettings fe = StartUp();
    fe.tl48On = c.tl48;
    fe.dnCsaOn = c.dn;
    // Followed over the whole window, as a current still flowing at its end would be.
    CurrentPhaseResult pulse = Pulse(1e-12, 2);
    pulse.IMax = pulse.Nsteps;
    const Event ev = RunEvent(pulse, fe);
    EXPECT_NEAR(ev.e.csa.peak, 6 * 2 * c.factor, 1e-9) << c.name;
    if (c.tl48) {
      EXPECT_LT(ev.e.csa.min, -0.1 * ev.e.csa.peak) << "the TL48 output is bipolar";
    }
  }
}

TEST(Electronics, TIHeldAt800mV) {
  for (double amplitude : {1e-3, -1e-3}) {
    const Event ev = RunEvent(Pulse(1e-12, 2, amplitude), StartUp());
    EXPECT_EQ(ev.e.ti.peak, std::copysign(800.0, amplitude));
    for (double v : ev.e.tiOutput_mV) ASSERT_LE(std::fabs(v), 800);
  }
}

TEST(Electronics, ThresholdsAreFractionsBelowOneAndMillivoltsFromOne) {
  // A negative 5 fC pulse on the DN preset: a CSA peak of -30 mV.
  FrontEndSettings fe = StartUp();
  fe.dnCsaOn = true;
  fe.csaThreshold_mV = 0.5;
  fe.tiThreshold_mV = 3;
  Event ev = RunEvent(Pulse(1e-12, 2, -2.5e-6), fe);
  EXPECT_NEAR(ev.e.csa.peak, -30, 1e-9);
  EXPECT_TRUE(ev.text.find("\nCSA Vth = -15 mV\n") != std::string::npos);
  EXPECT_TRUE(ev.text.find("\nBB Vth = 3 mV\n") != std::string::npos);
  // Without noise the crossings are the first samples beyond the thresholds, and their jitter is 0.
  auto firstBeyond = [](const std::vector<double>& v, double vth) {
    for (std::size_t i = 2; i < v.size(); ++i) {
      if (std::fabs(v[i]) > vth) return static_cast<double>(i);
    }
    return 0.0;
  };
  EXPECT_NEAR(ev.e.timing.csaRise_ns, firstBeyond(ev.e.csaOutput_mV, 15) * 1e-3, 1e-12);
  EXPECT_NEAR(ev.e.timing.bbRise_ns, firstBeyond(ev.e.tiOutput_mV, 3) * 1e-3, 1e-12);
  ASSERT_TRUE(ev.e.timing.jitter_ns.has_value());
  EXPECT_EQ(*ev.e.timing.jitter_ns, 0);
  // The falling crossings come after the peaks. The TI, one pole on a rectangular current of length
  // L and plateau P, stays beyond V for L + tau ln(P / V) + tau ln(1 - V / P).
  EXPECT_GT(ev.e.timing.csaFall_ns, ev.e.csa.peakIndex * 1e-3);
  const double tau = 0.232708, P = std::fabs(ev.e.ti.peak);
  EXPECT_NEAR(ev.e.timing.BbTimeOverThreshold_ns(), 2 + tau * std::log(P / 3) + tau * std::log(1 - 3 / P), 0.003);
}

TEST(Electronics, NoRisingCrossingCloseBeforeThePeak) {
  // A short charge on the fast CSA reaches 99.9 % of its peak less than 20 samples before it: no
  // crossing counts, the threshold times stay 0 and the jitter of an earlier event stays.
  FrontEndSettings fe = StartUp();
  fe.csaThreshold_mV = 0.999;
  fe.csaNoise_mV = 1e-5f;  // far below the 0.1 % margin, but a jitter line of noise over no slope
  const Event ev = RunEvent(Pulse(1e-12, 0.01, 1e-4), fe);
  EXPECT_GT(ev.e.csa.peak, 0);
  EXPECT_EQ(ev.e.timing.csaRise_ns, 0);
  EXPECT_EQ(ev.e.timing.csaFall_ns, 0);
  EXPECT_FALSE(ev.e.timing.jitter_ns.has_value());
  EXPECT_TRUE(ev.text.find("\nCSA Jitter at Vth = inf [ns] \n") != std::string::npos);
  Settings s;
  s.SetJitter(0.25);
  s.SetCSATVth(7);
  StoreTimingResults(ev.e.timing, s);
  EXPECT_EQ(s.GetJitter(), 0.25);
  EXPECT_EQ(s.GetCSATVth(), 0);
}

TEST(Electronics, NoiseSpreadsTheCrossingTimeBySqrtTwoNoiseOverSlope) {
  // The noise offset moves the threshold and the jitter smears the time: each adds noise / slope,
  // so the crossing times of many events spread by sqrt(2) noise / slope.
  FrontEndSettings fe = StartUp();
  fe.csaRiseTime_ns = 4;
  fe.csaFallTime_ns = 6;
  fe.csaTransimpedance_mVperfC = 10;
  fe.csaThreshold_mV = 20;
  const CurrentPhaseResult pulse = Pulse(1e-12, 2, 5e-6);
  const double slope = RunEvent(pulse, fe).e.csaSlopeAtThreshold;
  ASSERT_GT(slope, 0);
  fe.csaNoise_mV = 1.5f;
  ConsoleCapture console;
  const FrontEndTimes t = FrontEndSetUp(fe, 200);
  kit::Random random(20240611);
  double sum = 0, sum2 = 0;
  const int events = 400;
  for (int k = 0; k < events; ++k) {
    const ElectronicsResult e = SimulateElectronics(ElectronicsInputOf(pulse), fe, t, random);
    sum += e.timing.csaRise_ns;
    sum2 += e.timing.csaRise_ns * e.timing.csaRise_ns;
    ASSERT_NEAR(*e.timing.jitter_ns, 1.5 / slope, 0.1 * 1.5 / slope);
    console.Clear();
  }
  const double mean = sum / events;
  const double spread = std::sqrt(sum2 / events - mean * mean);
  EXPECT_NEAR(spread, std::sqrt(2.0) * 1.5 / slope, 0.12 * std::sqrt(2.0) * 1.5 / slope);
}

TEST(Electronics, EdgeCasesGiveNoNotANumber) {
  // No current at all, and a pulse longer than the window; at 2 ps a current extended past the
  // window (the transport's extension by three CSA input time constants).
  CurrentPhaseResult zero = Pulse(1e-12, 2);
  zero.Itot.assign(zero.Nsteps, 0.0);
  zero.charge.assign(zero.Nsteps, 0.0);
  zero.Qtot = zero.peak = 0;
  CurrentPhaseResult extended = MipLike(15148);
  struct Case {
    const char* name;
    CurrentPhaseResult currents;
    int window;
  } cases[] = {
      {"zero current", zero, 5600},
      {"pulse longer than the window", Pulse(1e-12, 40), 30000},
      {"current past the window", extended, 15000},
  };
  for (const Case& c : cases) {
    const Event ev = RunEvent(c.currents, StartUp());
    const ElectronicsResult& e = ev.e;
    EXPECT_EQ(e.windowSamples, c.window) << c.name;
    for (const std::vector<double>* a :
         {&e.scopeVoltage_V, &e.tiOutput_mV, &e.csaRaw, &e.csaOutput_mV, &e.csaSlope_mVperns, &e.tiSlope_mVperns,
          &e.csaFraction, &e.tiFraction, &e.charge_fC, &e.scopeCurve_A}) {
      EXPECT_TRUE(AllFinite(*a)) << c.name;
    }
    for (double v : {e.timing.csaRise_ns, e.timing.csaFall_ns, e.timing.bbRise_ns, e.timing.bbFall_ns}) {
      EXPECT_TRUE(std::isfinite(v)) << c.name;
    }
  }
}

TEST(Electronics, StopEndsAfterTheScopeArea) {
  CurrentPhaseResult pulse = Pulse(1e-12, 2);
  pulse.stoppedDuringLoop = true;
  const Event ev = RunEvent(pulse, StartUp());
  EXPECT_TRUE(ev.e.stopped);
  EXPECT_TRUE(ev.text.find("Integral Oscilloscope current = ") != std::string::npos);
  EXPECT_TRUE(ev.text.find("\nExiting currents calculation\n") != std::string::npos);
  EXPECT_EQ(ev.text.find("CSA Vth = "), std::string::npos);
  EXPECT_EQ(ev.text.find("Charge Sensitive Amplifier:"), std::string::npos);
}

TEST(Electronics, ResultBlocksAndTheirStickyPrecision) {
  ConsoleCapture console;
  kit::Random random(1);
  const FrontEndSettings fe = StartUp();
  const FrontEndTimes t = FrontEndSetUp(fe, 200);
  SimulateElectronics(ElectronicsInputOf(Pulse(1e-12, 2)), fe, t, random);
  const std::vector<std::string> lines = console.Lines();
  auto at = [&](const std::string& start) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  };
  const int csa = at("Charge Sensitive Amplifier:"), ti = at("Trans Impedance Amplifier:");
  ASSERT_GT(csa, 0);
  EXPECT_EQ(lines[csa - 1], "");
  EXPECT_EQ(lines[ti - 1], "");
  EXPECT_EQ(ti - csa, 21);  // the 19 CSA lines and an empty one
  EXPECT_EQ(lines.size() - ti, 21u);
  EXPECT_EQ(lines[at("CSA Maximum = ")], "CSA Maximum = 11.3514 [mV]");
  EXPECT_EQ(lines[at("CSA peak at = ")], "CSA peak at = 3 [ns]");
  EXPECT_EQ(lines[at("CSA design Rise Tau = ")], "CSA design Rise Tau = 0.163636 ns ");
  EXPECT_EQ(lines[at("CSA Ballistic Deficit = ")], "CSA Ballistic Deficit = 0.38742");
  EXPECT_EQ(lines[at("TI+Det tau = ")], "TI+Det tau = 0.232708 [ns] ");
  // From the TI rise time on, three significant digits, also for what is printed later.
  EXPECT_EQ(lines[at("TI Maximum = ")], "TI Maximum = 4.71 [mV]");
  EXPECT_EQ(lines.back().rfind("TI Maximun derivative = ", 0), 0u);
  EXPECT_EQ(vq::ConsolePrecision(), 3);
  vq::Line() << 1000.0;
  EXPECT_EQ(console.Lines().back(), "1e+03");
}

TEST(EventSummary, PairsAndMeasuredPairsPerMicron) {
  struct Case {
    int source;
    bool pulse;
    int carriers, precision;
    std::vector<std::string> lines;
    std::optional<double> perMicron;
  } cases[] = {
      {kSourceMipUniform, false, 5921, 5,
       {"", "Total number of e-h pair simulated = 2960", "Total number of e-h pair  = 14800"}, 14800 / 200.0},
      {kSourceLaserEdge, false, 200, 5, {"", "Total number of e-h pair simulated = 100", "Total number of e-h pair  = 500"},
       500 / 900.0},
      {kSourceCurrentPulse, true, 0, 5, {"", "Electronic pulse"}, std::nullopt},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    const std::optional<double> v =
        PrintEventSummary(c.carriers, c.precision, c.pulse, MeasuredTrackLength_um(c.source, 200, 900));
    std::vector<std::string> expected = c.lines;
    expected.push_back(std::string(65, '='));
    EXPECT_EQ(console.Lines(), expected);
    EXPECT_EQ(v.has_value(), c.perMicron.has_value());
    if (v && c.perMicron) {
      EXPECT_DOUBLE_EQ(*v, *c.perMicron);
    }
  }
}

#pragma once
// The front-end electronics of one event: the total current of the read-out strip goes into an
// oscilloscope with a 50 ohm input, a broadband trans-impedance amplifier (TI, "BB" in threshold
// lines) and a charge-sensitive amplifier (CSA). Each output is sampled at the step of the current.
// From the outputs come the peaks, slopes, constant-fraction and fixed thresholds with noise and
// jitter, the time over threshold and the result lines.
//
// The responses are linear filters of the charge entering in each sample: one pole for the scope and
// the TI, the CR-RC difference of two poles for the CSA, and for the TL48 preset a fixed response
// with three poles, one of them double. They run as recursions, O(N) in the samples, and equal the
// sum over all pairs of samples of charge x impulse response to rounding.
//
// One event, as the event calls it (the signal file is SignalFile.h):
//
//   FrontEndSettings fe = FrontEndSettingsFrom(settings);          // at the start of the event
//   FrontEndTimes times = FrontEndSetUp(fe, gridThickness_um);     // before the transport
//   ... transport; the CSA input time constant is times.tauCsaInput_s ...
//   if (fe.electronicsOn) {                                        // after "Integral of current: "
//     settings.Show().ShowStatus("Calculating electronic response...", statuscolor::kRed);
//     ElectronicsResult e = SimulateElectronics(ElectronicsInputOf(currents), fe, times, random);
//     if (e.stopped) end the event;
//     StoreTimingResults(e.timing, settings);
//   }
//   ... signal-file rows ...
//   if (auto perMicron = PrintEventSummary(...)) fill "MeasEnhist" with *perMicron;
//
// Units: times in s unless the name says ns, voltages as named, charges in C unless the name says fC.

#include <optional>
#include <span>
#include <vector>

#include "signal/FrontEndSettings.h"

namespace kit {
class Random;
}
struct CurrentPhaseResult;

// --- Before the transport ------------------------------------------------------------------------

// The detector capacitance and noise estimate (only printed) and the time constants of the three
// front ends.
struct FrontEndTimes {
  float relativePermittivity = 0;
  double capacitanceEstimate_fF = 0;  // C_est of a square pad of the strip width
  double noiseCharge_electrons = 0;   // ENC of the CSA at its rise time
  double riseTime_s = 0, fallTime_s = 0;  // CSA 10-90 %
  double tauRise_s = 0, tauFall_s = 0;    // CSA poles; equal times give tauRise = 0.9 tauFall
  double tauScope_s = 0;                  // scope: 50 ohm x C_det and its bandwidth
  double tauTI_s = 0;                     // TI: input impedance x C_det and its bandwidth
  double tauCsaInput_s = 0;               // CSA input: the scope bandwidth and impedance x C_det
  double peakTime_s = 0;                  // CR-RC design peak time
  double ballisticDeficit = 0;            // CR-RC design peak of a unit step, in float
  int integrationSteps = 0;               // samples of the simulation step the response is followed
};

// The table of time constants, and with the electronics on and batch mode off the lines
// "Oscilloscope  BW = " and "Noise (Assuming square pixel) = ". `gridThickness_um` is the sensor
// grid's thickness. With the electronics off the integration steps are 0.
FrontEndTimes FrontEndSetUp(const FrontEndSettings& fe, double gridThickness_um);

// The CSA input time constant [s] alone, as FrontEndSetUp gives it.
double CsaInputTimeConstant(const FrontEndSettings& fe);

// --- After the current phase ---------------------------------------------------------------------

// What the electronics read of the current phase, after its resampling.
struct ElectronicsInput {
  std::span<const double> current;  // total current [A], at least `currentSamples` entries
  std::span<const double> charge;   // running integral of the current [C], as many
  double dt_s = 0;                  // step of both (the resampled step)
  int currentSamples = 0;           // N_I, extended by three CSA input time constants
  double totalCharge_C = 0;         // Q_tot
  double peakCurrent_A = 0;         // largest |current|
  bool stoppedDuringLoop = false;   // the transport ended on a stop request
  int arrayLength = 0;              // N_steps, the length of the current arrays
};
ElectronicsInput ElectronicsInputOf(const CurrentPhaseResult& currents);

// The threshold times the batch driver reads [ns]; 0 when the crossing did not happen. The jitter
// [ns] changes only at a rising CSA crossing; without one the earlier event's value stays.
struct TimingResults {
  double csaRise_ns = 0, csaFall_ns = 0;
  double bbRise_ns = 0, bbFall_ns = 0;
  std::optional<double> jitter_ns;
  double CsaTimeOverThreshold_ns() const { return csaFall_ns - csaRise_ns; }
  double BbTimeOverThreshold_ns() const { return bbFall_ns - bbRise_ns; }
};

// Peaks and slope extremes of one amplifier. Maximum and minimum start from 0; the peak is the one
// of larger magnitude. The slope extremes are those of the rising edge: slopes of the sign of the
// first non-zero slope, over the first half of the window; both start from 0.
struct AmplifierPeaks {
  double max = 0, min = 0;
  int maxIndex = 0, minIndex = 0;
  double peak = 0;
  int peakIndex = 0;
  double slopeMax = 0, slopeMin = 0;  // mV/ns
  int slopeMaxIndex = 0, slopeMinIndex = 0;
};

// Times [ns], values [mV] and slopes [mV/ns] where an output first passes a fraction of its peak.
struct FractionCrossings {
  double t10 = 0, t20 = 0, t50Rise = 0, t50Fall = 0, t80 = 0, t90 = 0;
  double v10 = 0, v20 = 0, v80 = 0, v90 = 0;
  double slope20 = 0, slope50 = 0;
};

struct ElectronicsResult {
  int windowSamples = 0;     // N_sh: samples of every array below, at the step dt_s
  int integrationSteps = 0;  // N_int
  double dt_s = 0;
  bool stopped = false;      // stopped during the transport: the event ends after the scope area

  std::vector<double> time_s;          // i dt
  std::vector<double> stepCharge_C;    // charge entering the electronics in sample i
  std::vector<double> scopeVoltage_V;  // 50 ohm x the scope current
  std::vector<double> tiOutput_mV;     // held within +-800 mV
  std::vector<double> csaRaw;          // the CSA response before its scaling
  std::vector<double> csaOutput_mV;
  std::vector<double> csaSlope_mVperns, tiSlope_mVperns;  // first half of the window, else 0
  std::vector<double> csaFraction, tiFraction;            // output / output at its peak
  std::vector<double> charge_fC;                          // collected charge
  // The scope voltage scaled so that its largest magnitude is the peak current [A]: N_steps entries,
  // of which the first half of the window is written, for the plot of the currents.
  std::vector<double> scopeCurve_A;
  double scopeMax_V = 0;  // V_S, the largest |scope voltage|
  double rawPeak = 0;     // the CSA raw value of largest magnitude, with its sign

  AmplifierPeaks csa, ti;
  double scopeArea_Vs = 0;  // over the first half of the window
  // Average slopes [mV/ns] from the start of the window to the peak, and the TI's up to 0.4 ns.
  float csaDvDt = 0, tiDvDt = 0, tiEarlyDvDt = 0;

  // From here on only when not stopped.
  double tiNoiseRise_mV = 0, tiNoiseFall_mV = 0, csaNoiseRise_mV = 0, csaNoiseFall_mV = 0;
  double tiThreshold_mV = 0, csaThreshold_mV = 0;  // signed, after the fraction rule
  double csaSlopeAtThreshold = 0, tiSlopeAtThreshold = 0;  // mV/ns
  float csaArea = 0, tiArea = 0;                            // mV s
  FractionCrossings csaCross, tiCross;
  TimingResults timing;
};

// Step responses of the three front ends to the charges q[i] entering in sample i (C), for
// `samples` samples of step dt: what the result's scope voltage, TI output and CSA raw arrays hold.
struct FrontEndResponses {
  std::vector<double> scopeVoltage_V, tiOutput_mV, csaRaw;
};
FrontEndResponses FrontEndResponse(std::span<const double> stepCharge_C, int samples, double dt_s,
                                   const FrontEndTimes& times, double tiGain_ohm, bool tl48On);

// The whole electronics after the current phase: prints "Imax = " ... up to the TI result block
// (or up to "Exiting currents calculation" after a stop), draws the four noise offsets and the
// jitter smearings from `random`. The TI block ends with the console at three significant digits.
ElectronicsResult SimulateElectronics(const ElectronicsInput& in, const FrontEndSettings& fe,
                                      const FrontEndTimes& times, kit::Random& random);

// Writes the threshold times and, after a rising CSA crossing, the jitter into the settings store,
// where the batch driver reads them.
void StoreTimingResults(const TimingResults& timing, Settings& settings);

// --- Event summary -------------------------------------------------------------------------------

// The track length [um] the measured pairs are counted over: the grid's width for the two edge
// sources, its thickness otherwise.
double MeasuredTrackLength_um(int particleSource, double gridThickness_um, double gridWidth_um);

// An empty line, the pair totals (or "Electronic pulse") and the closing line of equals signs.
// Returns the measured pairs per micrometre for "MeasEnhist", none for the current pulse.
std::optional<double> PrintEventSummary(int trackedCarriers, int pairsPerCarrier, bool currentPulse,
                                        double trackLength_um);

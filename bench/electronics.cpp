// The electronics of one event, from the current to the result lines (responses, peaks, slopes,
// thresholds, jitter), at the two window lengths a run meets: N_sh = 15000 (2 ps resampled steps)
// and 30000 (1 ps steps, a current pulse longer than the window). Both currents flow over the whole
// window, the worst case of the direct sum over all pairs of samples, which is timed beside them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "kit/Random.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Electronics.h"
#include "signal/Transport.h"
#include "tests/signal/ElectronicsTestSupport.h"

namespace {

// A MIP-like current in a thin gain sensor with a slow tail that still flows when the window ends.
// At 1 ps steps resampled to 2 ps it fills the whole 15000-sample window; at 1 ps without resampling
// (a current pulse of 40 ns) the 30000-sample window.
CurrentPhaseResult Current(int windowSamples) {
  if (windowSamples != 15000) return electronicsref::Pulse(1e-12, 40);
  CurrentPhaseResult r = electronicsref::EmptyCurrents(2e-12, 2);
  for (int k = 0; k < r.Nsteps; ++k) {
    const double t = k * r.dt;
    r.Itot[k] = 8e-6 * (t / 0.35e-9) * std::exp(1 - t / 0.35e-9) + 5e-8 * std::exp(-t / 20e-9);
  }
  electronicsref::Integrate(r);
  r.IMax = 15148;  // extended past the window by three CSA input time constants
  return r;
}

// The start-up front end with the generic CSA (4/6 ns), which follows the current longest.
FrontEndSettings FrontEnd() {
  Settings s = electronicsref::StartUpSettings();
  s.Live().tRise = 4;
  s.Live().tFall = 6;
  s.SetShTrans(10);
  s.SetShNoise(1.3);
  s.SetCSAImp(60);
  s.SetBBNoise(1.5);
  return FrontEndSettingsFrom(s);
}

void Electronics(benchmark::State& state) {
  const int window = static_cast<int>(state.range(0));
  const CurrentPhaseResult currents = Current(window);
  const FrontEndSettings fe = FrontEnd();
  std::ostringstream console;
  std::ostringstream* previous = vq::CaptureConsole(&console);
  const FrontEndTimes times = FrontEndSetUp(fe, 200);
  kit::Random random(1);
  int samples = 0;
  for (auto _ : state) {
    const ElectronicsResult e = SimulateElectronics(ElectronicsInputOf(currents), fe, times, random);
    samples = e.windowSamples;
    benchmark::DoNotOptimize(e.csa.peak);
    console.str("");
  }
  vq::CaptureConsole(previous);
  state.counters["N_sh"] = samples;
}

void DirectSum(benchmark::State& state) {
  const int window = static_cast<int>(state.range(0));
  const CurrentPhaseResult currents = Current(window);
  const FrontEndSettings fe = FrontEnd();
  std::ostringstream console;
  std::ostringstream* previous = vq::CaptureConsole(&console);
  const FrontEndTimes times = FrontEndSetUp(fe, 200);
  vq::CaptureConsole(previous);
  std::vector<double> q(static_cast<std::size_t>(window), 0.0);
  for (int i = 1; i < std::min(currents.IMax - 1, window); ++i) q[i] = currents.Itot[i] * currents.dt;
  for (auto _ : state) {
    const electronicsref::DirectResponses d = electronicsref::DirectSum(q, window, currents.dt, times, fe.tiGain_ohm, false);
    benchmark::DoNotOptimize(d.rawPeak);
  }
  state.counters["N_sh"] = window;
}

}  // namespace

BENCHMARK(Electronics)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectSum)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

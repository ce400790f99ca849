// One minimum-ionising event, deposition and current phase, on solved sensors: the start-up default
// (200 um silicon, 3 strips of 300 um pitch and 200 um width, 200 V, 1 x 0.1 um steps, 1 ps,
// precision 5, uniform charge of GetMPV() pairs/um) and a 50 um sensor with a boron gain layer
// (250 V, 3 strips of 101 um pitch, 0.5 x 0.021 um steps, van Overstraeten - de Man).
// The first event of a run also builds the per-run tables; the benchmark reports it apart.
//
// Counters: carrier-steps per second of the time loop, tracked carriers (slots in use at the end,
// gain pairs included) and simulated steps.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <memory>
#include <sstream>
#include <vector>

#include "kit/Random.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Carriers.h"
#include "signal/Deposition.h"
#include "signal/RunContext.h"
#include "signal/Transport.h"
#include "solver/Field.h"
#include "solver/GainLayer.h"
#include "solver/PotentialDriver.h"
#include "solver/Potentials.h"

namespace {

struct Sensor {
  Settings settings;
  Potentials grid;
  FieldGrids fields;
  bool ok = false;
};

Settings RunSettings(double thickness, double bias, double vdepl) {
  Settings s;
  s.Live().detectHeight = thickness;
  s.Live().temperature = 300;
  s.Live().stripNumb = 3;
  s.Live().angle = 0;
  s.SetBiasEntry(bias);
  s.SetVDepl(vdepl);
  s.SetVBias(bias);
  s.dopingBulk = kPType;
  s.dopingStrip = kNType;
  s.readOut = true;
  s.SetStepx(1);
  s.SetStepy(0.1);
  // The run's copies, as the current-run driver makes them.
  s.SetT(300);
  s.SetSampling(1);
  s.SetPrecision(5);
  s.SetNumberP(1);
  s.SetOscBW(2);
  s.SetCSAImp(50);
  s.SetCDet(2);
  s.SetParticleType(kMipUniform);
  s.SetConstQFlag(true);
  s.SetUniformQFlag(true);
  s.SetUserUniformQFlag(false);
  s.batchOn = false;
  return s;
}

// The console of the benchmark stays quiet.
struct Quiet {
  Quiet() { previous = vq::CaptureConsole(&sink); }
  ~Quiet() { vq::CaptureConsole(previous); }
  std::ostringstream sink;
  std::ostringstream* previous;
};

Sensor& DefaultSensor() {
  static Sensor* sensor = [] {
    auto* x = new Sensor;
    x->settings = RunSettings(200, 200, 10);
    Quiet quiet;
    x->ok = SolvePotentials(x->settings, x->grid, 200, 3, 300, 200) == SolveStatus::kDone;
    if (x->ok) x->fields = CalculateFieldGrids(x->grid);
    x->settings.Live().particleValue = x->settings.GetMPV();
    return x;
  }();
  return *sensor;
}

Sensor& GainSensor() {
  static Sensor* sensor = [] {
    auto* x = new Sensor;
    Settings& s = x->settings;
    s = RunSettings(50, 250, 25);
    s.gainDoping = kBoron;
    s.gainShape = 2;
    s.SetGainExp(0);
    s.SetGainLength(0.5);
    s.SetGainDepth(0.5);
    s.dopingGLScale = 0.85f;
    s.gainKind = kVanOverstraeten;
    s.SetStepx(0.5);
    s.SetStepy(0.011);
    s.gainRecess = 5;
    Quiet quiet;
    SetUpGainLayer(s, 4.4);  // 4.4e16 /cm^3 of boron: a gain of about 10
    s.SetVBias(s.GetBiasEntry());
    x->ok = SolvePotentials(s, x->grid, 50, 3, 101, 81) == SolveStatus::kDone;
    if (x->ok) {
      x->fields = CalculateFieldGrids(x->grid);
      // The gain region as the analysis along the cut finds it: the implant up to the strip face.
      s.SetGainon(true);
      s.Setygainlow(Getygainlayerlow(s, x->grid));
      s.Setygainhigh(static_cast<float>(x->grid.GetYMAX() * x->grid.GetBinSizey()));
      s.SetYGain(10);
    }
    s.Live().particleValue = s.GetMPV();
    return x;
  }();
  return *sensor;
}

// The energy-loss data file of the source tree.
std::string DataFile() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "Geant_Tesk.h5").string();
}

// The run's snapshot of these settings, as the window takes it.
RunSnapshot SnapshotOf(const Settings& s) {
  RunSnapshot r;
  r.sensor.detType = s.CallGetDetType();
  r.sensor.pairEnergyEV = 3.6;
  r.sensor.temperatureK = s.GetT();
  r.sensor.gainOn = s.GetGainon();
  r.sensor.gainLowUm = s.Getygainlow();
  r.sensor.gainHighUm = s.Getygainhigh();
  r.sensor.gainModel = s.GetGainKind();
  r.sensor.requestedGain = s.GetYGain();
  r.transport.timeStepS = s.GetSampling();
  r.transport.pairsPerCarrier = s.GetPrecision();
  r.transport.particlesPerEvent = s.GetNumberP();
  r.transport.carrierCapacity = s.GetDimMaxCarriers();
  r.frontEnd = FrontEndSettingsFrom(s);
  return r;
}

void OneEvent(benchmark::State& state, Sensor& sensor, bool firstEvent) {
  if (!sensor.ok) {
    state.SkipWithError("the sensor could not be solved");
    return;
  }
  Settings s = sensor.settings;
  const int capacity = 2 * sensor.grid.Getmipcharge() + 2000000;
  s.SetDimMaxCarriers(capacity);
  std::vector<Carriers> carriers(static_cast<std::size_t>(capacity));
  kit::Random rng(2024);
  auto makeRun = [&] {
    auto r = std::make_unique<RunContext>(rng, s.GetPrecision());
    r->energyLoss = LoadEnergyLossFile(DataFile());
    r->snapshot = SnapshotOf(s);
    r->event.particleType = kMipUniform;
    r->event.pairsPerCarrier = s.GetPrecision();
    return r;
  };
  auto run = makeRun();
  Potentials grid = sensor.grid;
  const int x0 = static_cast<int>(grid.GetXMAX() / 2 * grid.GetBinSizex());
  Quiet quiet;
  // A run's tables are built by its first event; a steady run has them already.
  if (!firstEvent) {
    CreateCharges(grid, carriers, x0, s, *run);
    CalculateCurrents(grid, *sensor.fields.drift, *sensor.fields.weighting, carriers, *run, 1);
  }
  long long steps = 0;
  double loopSeconds = 0;
  for (auto _ : state) {
    if (firstEvent) {
      state.PauseTiming();
      run = makeRun();
      state.ResumeTiming();
    }
    for (int i = 0; i < run->currents.nC; ++i) carriers[static_cast<std::size_t>(i)] = Carriers();
    s.SetPrecision(5);
    CreateCharges(grid, carriers, x0, s, *run);
    const auto t0 = std::chrono::steady_clock::now();
    CalculateCurrents(grid, *sensor.fields.drift, *sensor.fields.weighting, carriers, *run, 1);
    loopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    steps += run->currents.carrierSteps;
    if (run->currents.failed) state.SkipWithError(run->currents.failure.c_str());
  }
  state.counters["carrier_steps_per_s"] = benchmark::Counter(static_cast<double>(steps) / loopSeconds);
  state.counters["tracked_carriers"] = run->currents.nC;
  state.counters["carrier_steps"] = static_cast<double>(run->currents.carrierSteps);
  state.counters["time_steps"] = run->currents.steps;
  state.counters["gain"] = run->currents.gain;
}

void BM_DefaultSensorEvent(benchmark::State& state) { OneEvent(state, DefaultSensor(), false); }
void BM_DefaultSensorFirstEvent(benchmark::State& state) { OneEvent(state, DefaultSensor(), true); }
void BM_GainSensorEvent(benchmark::State& state) { OneEvent(state, GainSensor(), false); }
void BM_GainSensorFirstEvent(benchmark::State& state) { OneEvent(state, GainSensor(), true); }

}  // namespace

BENCHMARK(BM_DefaultSensorEvent)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DefaultSensorFirstEvent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GainSensorEvent)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GainSensorFirstEvent)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

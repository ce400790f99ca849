// The complete solve of both potentials over all levels (Potentials::Multigrid, after the set-up of
// the grid and its electrodes), and the field grids, on the default sensor of the parameter file and
// on the same sensor with a gain-implant species (y step 0.011). Prints, per level, the cycles, the
// sweeps of the level itself and the final residuals of the last solve.
//
//   bench_solver                       every CPU the process may use
//   taskset -c 0-7 bench_solver        eight of them

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

#include "settings/Console.h"
#include "settings/Settings.h"
#include "solver/Field.h"
#include "solver/GainLayer.h"
#include "solver/Potentials.h"

namespace {

struct Sensor {
  const char* name;
  double stepY;  // entered y step
  bool species;
};
const Sensor kSensors[] = {{"default 1025 x 2049", 0.1, false}, {"gain species 2049 x 10241", 0.011, true}};

// The settings of the parameter-file defaults: 200 um, 3 strips of pitch 300 and width 200, steps 1 and
// the given y step, bias 200 V, depletion 10 V, p-type bulk, n-type strips read out at the top.
Settings DefaultSettings(const Sensor& sensor) {
  Settings s;
  s.Live().detectHeight = 200;
  s.Live().stripNumb = 3;
  s.Live().temperature = 300;
  s.SetStepx(1);
  s.SetStepy(sensor.stepY);
  s.SetBiasEntry(200);
  s.SetVDepl(10);
  s.dopingBulk = kPType;
  s.dopingStrip = kNType;
  s.readOut = true;
  if (sensor.species) {
    s.gainDoping = kBoron;
    s.gainShape = 2;  // uniform 0.5 - 1 um
    s.SetGainExp(0);
    s.SetGainLength(0.5);
    s.SetGainDepth(0.5);
    s.dopingGLScale = 0.85f;
    s.gainRecess = 10;
    SetUpGainLayer(s, 1.2);
  }
  s.SetVBias(200);
  return s;
}

void SetUp(Potentials& g, const Settings& s) {
  g.SetPitchWidthXY(200, 3, 300, 200, s.GetStepx(), s.GetStepy());
  g.SetV(s.GetVBias(), s.GetVDepl());
  g.SetDoping(s.CallGetDopingStrip(), s.CallGetDopingBulk());
  g.SetBoundaryConditions(s.CallGetReadOut());
}

void PrintReport(const Sensor& sensor, const Potentials& g) {
  const SolveReport& r = g.GetSolveReport();
  std::printf("\n%s: %d threads, status %d\n", sensor.name, r.threads, static_cast<int>(r.status));
  std::printf("%7s %7s %7s %7s %13s %13s %9s\n", "columns", "rows", "cycles", "sweeps", "residual V", "residual w", "seconds");
  for (const LevelReport& l : r.levels)
    std::printf("%7d %7d %7d %7d %13.3g %13.3g %9.4f\n", l.columns, l.rows, l.cycles, l.sweeps, l.finalResidualD,
                l.finalResidualW, l.seconds);
}

void BM_Solve(benchmark::State& state) {
  const Sensor& sensor = kSensors[state.range(0)];
  Settings s = DefaultSettings(sensor);
  std::ostringstream sink;
  std::ostringstream* previous = vq::CaptureConsole(&sink);
  Potentials g;
  for (auto _ : state) {
    state.PauseTiming();
    SetUp(g, s);
    sink.str("");
    state.ResumeTiming();
    g.Multigrid(s, s.CallGetReadOut());
  }
  vq::CaptureConsole(previous);
  state.SetLabel(sensor.name);
  PrintReport(sensor, g);
}

void BM_Fields(benchmark::State& state) {
  const Sensor& sensor = kSensors[state.range(0)];
  Settings s = DefaultSettings(sensor);
  std::ostringstream sink;
  std::ostringstream* previous = vq::CaptureConsole(&sink);
  Potentials g;
  SetUp(g, s);
  g.Multigrid(s, s.CallGetReadOut());
  vq::CaptureConsole(previous);
  for (auto _ : state) {
    FieldGrids f = CalculateFieldGrids(g);
    benchmark::DoNotOptimize(f.drift.get());
  }
  state.SetLabel(sensor.name);
}

}  // namespace

BENCHMARK(BM_Solve)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Solve)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fields)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fields)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

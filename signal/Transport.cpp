/*
 * Follows the charge carriers of one event through the sensor in fixed time steps and turns their
 * motion into currents, then into electronics signals, a signal file and plots. An Event object
 * carries the grids, constants and counters from stage to stage, while the results gather in the
 * run's CurrentPhaseResult. Set-up sizes the arrays and prepares the tables that the time loop
 * indexes without further checks. The loop's charges give the gain scale, and resampling then
 * applies it and rewrites the same arrays at a coarser step. The calibration pulse replaces these
 * three stages with a rectangular current. Electronics, file rows and summary follow in that order
 * because each reads what came before.
 */
#include "signal/Transport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>

#include "kit/Hist.h"
#include "kit/Random.h"
#include "material/Material.h"
#include "settings/Console.h"
#include "signal/Carriers.h"
#include "signal/Deposition.h"
#include "signal/Electronics.h"
#include "signal/Mobility.h"
#include "signal/RunContext.h"
#include "signal/SignalFile.h"
#include "signal/TransportObserver.h"
#include "signal/TransportTables.h"
#include "solver/Field.h"
#include "solver/ImpactIonisation.h"
#include "solver/Potentials.h"

namespace {

constexpr double kQ = material::kElementaryChargeCoulomb;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Clock = std::chrono::steady_clock;
// The steady clock does not jump when the system time is changed, so durations cannot come out
// negative.
double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A fresh stream for status texts: six significant digits whatever the console holds.
std::ostringstream Text() {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  return os;
}

std::string Format2f(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2lf", v);
  return buf;
}

// A time step held at a whole number of samples that a double can hold.
int SampleCount(double v, int cap) {
  // Written as a negation so that NaN gives 0 as well; the next line sends values at or above the
  // cap, infinity included, to the cap. Both keep the cast defined.
  if (!(v > 0)) return 0;
  if (!(v < cap)) return cap;
  return static_cast<int>(v);
}

// The cell of a coordinate along an axis of n cells of the given step, inside 0..n-1 whatever the
// coordinate (a position that is not a number falls in cell 0).
int Cell(double v, double step, int n) {
  const double c = v / step;
  // Example with a step of 2 and 100 cells: 5 falls in cell 2, -1 in cell 0 and 200 in cell 99. A
  // carrier exactly on the far face thus still has a valid index.
  if (!(c >= 1)) return 0;
  if (!(c < n)) return n - 1;
  return static_cast<int>(c);
}

// Records the failure and shows it, but does not end the event: the caller has to return 1 itself.
void Fail(CurrentPhaseResult& r, RunContext& run, const std::string& status) {
  r.failed = true;
  r.failure = status;
  run.Show().ShowStatus(status, statuscolor::kRed);
}

// The carriers being moved, as contiguous arrays in ascending slot order.
struct WorkingSet {
  // Index of the carrier's record in the event's carrier array. The arrays here run in parallel,
  // so index i means the same carrier in all of them and they must change length together.
  std::vector<int> slot;
  std::vector<double> x, y, vx, vy;
  std::vector<signed char> type;  // 0 electron, 1 hole
  std::vector<unsigned char> gain;
  void Clear() {
    slot.clear();
    x.clear();
    y.clear();
    vx.clear();
    vy.clear();
    type.clear();
    gain.clear();
  }
  // The velocity starts at zero and is set when the carrier is first moved.
  void Add(int s, double px, double py, int t, bool g) {
    slot.push_back(s);
    x.push_back(px);
    y.push_back(py);
    vx.push_back(0);
    vy.push_back(0);
    type.push_back(static_cast<signed char>(t));
    gain.push_back(g ? 1 : 0);
  }
  void Resize(std::size_t n) {
    slot.resize(n);
    x.resize(n);
    y.resize(n);
    vx.resize(n);
    vy.resize(n);
    type.resize(n);
    gain.resize(n);
  }
  std::size_t Size() const { return slot.size(); }
};

// What the stages of one event share: the grids, the event's time base and carrier bookkeeping, the
// material constants of the run, the front end and the signal file.
struct Event {
  const Potentials& grid;
  const FieldGrid& drift;
  const FieldGrid& weighting;
  std::span<Carriers> carriers;
  RunContext& run;
  CurrentPhaseResult& r;

  int XM = 0, YM = 0;
  double binx = 0, biny = 0, T = 0, W = 0;
  double dt = 0;  // s, the transport's step
  // Samples in the 30 ns window, which is also the length of the result arrays.
  int Nsteps = 0;
  std::size_t capacity = 0;
  // Slots of the carrier array in use, including carriers that have already stopped; new pairs are
  // placed from here on.
  int nC = 0;
  // Electron-hole pairs that one tracked pair stands for; it multiplies the current of each
  // carrier.
  int P = 1;
  double mue0 = 0, muh0 = 0, vse = 0, vsh = 0, be = 0, bh = 0;
  double trapE = 0, trapH = 0;  // probability of being trapped in one step
  bool trapping = false;
  double tauIn = 0;

  FrontEndSettings fe{};            // the front end of this event
  FrontEndTimes times{};            // its time constants
  std::optional<SignalFile> file{};  // with the file option on, until its rows are written
};

// --- Start: the event's front-end settings, and nothing left of the last event ---------------------
void StartEvent(Event& e) {
  RunContext& run = e.run;
  CurrentPhaseResult& r = e.r;
  const EventSetup& ev = run.event;
  // The store holds the entries copied when the run started and the live CSA rise and fall times.
  e.fe = run.settings ? FrontEndSettingsFrom(*run.settings) : run.snapshot.frontEnd;
  // These three are read anew for each event, so they replace what the store or the snapshot holds
  // from the start of the run.
  e.fe.batchOn = ev.batch;
  e.fe.currentPulse = ev.currentPulse;
  e.fe.particleSource = ev.particleSource;
  // Dropped at the start so that an event that fails or runs without electronics does not show the
  // results of the one before.
  run.electronics.reset();
  r.failed = false;
  r.failure.clear();
  r.setupSeconds = r.transportSeconds = r.electronicsSeconds = r.afterSeconds = 0;
}

// --- The signal file: the automatic name, and with the file option on the event's file -------------
int OpenSignalFile(Event& e) {
  RunContext& run = e.run;
  // Without a store there are no entries to build a name from, so the event goes on without a
  // file.
  if (!run.settings) return 0;
  Settings& s = *run.settings;
  // The store keeps the base name even when no file is written.
  s.fileName = CallSetFileName(SignalFileNameInputsFrom(s, e.fe), e.fe.fileOn);
  if (!e.fe.fileOn) return 0;
  const std::string name = SignalFileName(s.fileName, run.event.number);
  // Opened before any transport, so an unusable path ends the event before the long calculation.
  e.file = SignalFile::Open(name);
  if (e.file) return 0;
  Fail(e.r, run, "Unable to open " + name + " file");
  return 1;
}

// --- Set-up: time base and arrays, material, Lorentz rotation, front end, trapping ----------------
int SetUp(Event& e) {
  RunContext& run = e.run;
  CurrentPhaseResult& r = e.r;
  const RunSnapshot& snap = run.snapshot;
  const SensorRunSettings& sensor = snap.sensor;
  const bool batch = run.event.batch;
  r.failed = false;
  r.failure.clear();
  r.stoppedDuringLoop = false;
  r.carrierSteps = 0;
  r.steps = 0;

  e.XM = e.grid.GetXMAX();
  e.YM = e.grid.GetYMAX();
  e.binx = e.grid.GetBinSizex();
  e.biny = e.grid.GetBinSizey();
  e.T = e.YM * e.biny;
  e.W = e.XM * e.binx;
  // The later stages index both field grids with the sensor's rows and columns, so a mismatch has
  // to end the event here.
  if (e.XM < 1 || e.YM < 1 || !e.drift.Fits(e.grid) || !e.weighting.Fits(e.grid)) {
    vq::Line() << "The field grids do not fit the sensor grid: no currents calculated";
    Fail(r, run, "The field grids do not fit the sensor grid");
    return 1;
  }

  e.dt = snap.transport.timeStepS;
  // The negated form also refuses NaN, which would otherwise reach the division below.
  if (!(e.dt > 0)) {
    vq::Line() << "The time step must be positive: no currents calculated";
    Fail(r, run, "The time step must be positive");
    return 1;
  }
  // A step of 1 ps gives about 30000 samples. The cap keeps a tiny step from overflowing the
  // integer.
  e.Nsteps = SampleCount((30 * 1e-9) / e.dt, std::numeric_limits<int>::max() / 2);
  r.Nsteps = e.Nsteps;
  r.simulationDt = e.dt;
  r.resampling = 1;
  // Zeroed over the full length: the loop usually ends early, and the samples behind its end must
  // read as no current.
  for (std::vector<double>* a : {&r.Itot, &r.Ie, &r.Ih, &r.Ieg, &r.Ihg, &r.electronTotal, &r.holeTotal, &r.charge,
                                 &r.electronicsA, &r.electronicsB}) {
    a->assign(static_cast<std::size_t>(e.Nsteps), 0.0);
  }
  r.time.clear();
  r.Qe = r.Qh = r.Qeh = r.Qeg = r.Qhg = r.Qegh = r.Qee = r.Qhh = r.Qtot = 0;
  r.peak = 0;
  r.IMax = 0;
  r.gain = 1;
  r.gainScale = 1;

  e.capacity = e.carriers.size();
  if (snap.transport.carrierCapacity > 0)
    e.capacity = std::min<std::size_t>(e.capacity, static_cast<std::size_t>(snap.transport.carrierCapacity));
  // Two slots per pair. Clearing the lowest bit makes the limit even, so no pair is split: 700
  // pairs need 1400 slots, and with a capacity of 1001 the first 1000 are used. A negative pair
  // count is taken as 0.
  e.nC = static_cast<int>(std::min<std::size_t>(2 * static_cast<std::size_t>(std::max(e.grid.Getmipcharge(), 0)),
                                                e.capacity & ~std::size_t{1}));
  r.initialSlots = e.nC;
  e.P = std::max(1, run.event.pairsPerCarrier);
  r.P = e.P;

  // Material.
  const double Tk = sensor.temperatureK;
  const int det = sensor.detType;
  const double fluence = sensor.fluenceNeqPerCm2;
  e.be = SaturationExponentElectrons(Tk);
  e.bh = SaturationExponentHoles(Tk);
  e.mue0 = Mu_e(Tk, det, fluence);
  e.muh0 = Mu_h(Tk, det, fluence);
  e.vse = Vsat_e(Tk, det);
  e.vsh = Vsat_h(Tk, det);

  // One Lorentz angle per carrier type, from the field at the centre of the sensor.
  const double B = sensor.magneticFieldT;
  // The field grid is indexed row first, y before x. The absolute value is taken because the
  // mobility law needs only the strength of the field; the direction of the rotation comes from
  // the signs below.
  const double E0 = std::fabs(e.drift(e.YM / 2, e.XM / 2).GetFieldy());
  const double muE = material::kTransportHallFactorElectrons * CaugheyThomasMobility(e.mue0, e.vse, e.be, E0);
  const double muH = material::kHallFactorHoles * CaugheyThomasMobility(e.muh0, e.vsh, e.bh, E0);
  // Electrons and holes turn in opposite senses, hence the minus sign. Without a magnetic field
  // both angles are 0.
  const double thetaE = std::atan(-muE * B);
  const double thetaH = std::atan(muH * B);
  r.lorentzElectrons = thetaE;
  r.lorentzHoles = thetaH;
  TransportTables& tables = *run.tables;
  // Table 0 is for electrons and table 1 for holes, the numbering of WorkingSet::type, so the loop
  // can pass a carrier's type straight to the lookup. The Lorentz angle is part of the key, so it
  // has to be known before this call.
  tables.EnsureDrift(0, DriftKey{&e.grid, &e.drift, e.YM, e.XM, e.mue0, e.vse, e.be, thetaE}, e.grid, e.drift);
  tables.EnsureDrift(1, DriftKey{&e.grid, &e.drift, e.YM, e.XM, e.muh0, e.vsh, e.bh, thetaH}, e.grid, e.drift);
  tables.EnsureWeighting(e.grid, e.weighting);
  vq::Line() << "Lorentz angle for electrons: " << thetaE * 360 / 6.28 << " and for Holes: " << thetaH * 360 / 6.28
             << " degrees";

  vq::Line() << "Gain starts at = " << sensor.gainLowUm << " and ends at = " << sensor.gainHighUm;
  if (!batch) {
    vq::Line() << "Mobility e = " << e.mue0 << " [m2/(V*s)]" << " Mobility h = " << e.muh0 << " [m2/(V*s)]";
    vq::Line() << "V Saturation:  e = " << e.vse << " [m/s]" << "  h = " << e.vsh << " [m/s]";
    vq::Line() << "Maximum time limit simulated " << e.Nsteps * e.dt * 1e9 << " nanoseconds ";
  }
  // The front end: capacitance and noise estimate, time constants.
  e.times = FrontEndSetUp(e.fe, e.T);
  e.tauIn = e.times.tauCsaInput_s;
  r.tauIn = e.tauIn;

  // Trapping: a carrier type is trapped when the fluence and its own trapping constant are not zero.
  const double betaE = sensor.betaElectrons, betaH = sensor.betaHoles;
  e.trapE = e.trapH = 0;
  if (fluence != 0 && (betaE != 0 || betaH != 0)) {
    const double bE = TrappingBetaElectrons(betaE, Tk);
    const double bH = TrappingBetaHoles(betaH, Tk);
    // Fluence in units of 1e14, which together with the scaled constants makes 1 / (b phi) a time
    // in nanoseconds: 1e15 gives 10.
    const double phi = fluence * 1e-14;
    vq::Line() << "Trapping: tau_e = 0.54 ns (phi/1e16)^-0.62, tau_h = tau_e beta_e/beta_h; beta(T) of Kramberger "
                  "et al., NIM A 481 (2002) 297";
    const double inf = std::numeric_limits<double>::infinity();
    const double tauE0 = ElectronTrappingTime(fluence);
    // A type without a trapping constant gets an infinite lifetime, which turns into a probability
    // of exactly 0 below.
    const double tauE = betaE != 0 ? tauE0 : inf;
    // Without an electron constant the hole time has no ratio to follow: the linear law 1/(beta phi).
    const double tauH = betaH == 0 ? inf : (bE != 0 ? tauE0 * bE / bH : 1 / (bH * phi));
    vq::Line() << "Electron lifetime: " << tauE << " [ns] " << "Holes lifetime: " << tauH << " [ns] ";
    vq::Line() << "(it was tau_e = " << 1 / (bE * phi) << " tau_h = " << 1 / (bH * phi) << ")";
    const double pE = (e.dt / 1e-9) / tauE, pH = (e.dt / 1e-9) / tauH;
    // This is 1 - exp(-p), computed without losing digits when p is small. A 1 ps step and a
    // lifetime of 0.5 ns give p = 0.002 and a probability of 0.001998.
    e.trapE = -std::expm1(-pE);
    e.trapH = -std::expm1(-pH);
    run.Show().ShowLifetimes(Format2f((e.dt / 1e-9) / pE), Format2f((e.dt / 1e-9) / pH));
  }
  // With the option off, or with both probabilities at 0, the loop skips trapping and draws no
  // random numbers for it.
  e.trapping = sensor.trappingOn && (e.trapE > 0 || e.trapH > 0);
  return 0;
}

// --- The current pulse of the calibration source: 1 uA for L ns from 1 ns on ----------------------
void CurrentPulse(Event& e) {
  CurrentPhaseResult& r = e.r;
  const double L = e.run.event.pulseLengthNs;
  r.IMax = e.Nsteps;  // a pulse longer than the window keeps every sample
  for (int k = 0; k < e.Nsteps; ++k) {
    const std::size_t sk = static_cast<std::size_t>(k);
    const double t = k * e.dt * 1e9;
    // For L = 5 the current is 1 uA from 1 ns up to 6 ns, which adds up to 5 fC. The loop ends at
    // 7 ns, leaving 1 ns of zero current behind the pulse.
    r.Itot[sk] = (t >= 1 && t < 1 + L) ? 1e-6 : 0.0;
    r.Qtot += r.Itot[sk] * e.dt;
    r.charge[sk] = r.Qtot;
    if (t >= 2 + L) {
      r.IMax = k;
      break;
    }
  }
  r.peak = 1e-6;
  std::ostringstream os = Text();
  os << " Done: Current pulse is " << L << " ns long ";
  e.run.Show().ShowStatus(os.str(), statuscolor::kGreen);
}

// --- The time loop ----------------------------------------------------------------------------------
int TransportLoop(Event& e) {
  // Each step takes every drifting carrier through field and velocity, diffusion, induced current,
  // movement, multiplication and trapping, in that order. Survivors are packed to the front of the
  // working arrays and new pairs are appended after the pass. Returns 1 on breakdown or a full
  // carrier array, and 0 otherwise, also when the user stops the run.
  RunContext& run = e.run;
  CurrentPhaseResult& r = e.r;
  const RunSnapshot& snap = run.snapshot;
  const SensorRunSettings& sensor = snap.sensor;
  const EventSetup& ev = run.event;
  kit::Random& rng = run.random;
  TransportTables& tables = *run.tables;
  const std::span<Carriers> carriers = e.carriers;
  const int XM = e.XM, YM = e.YM;
  const double binx = e.binx, biny = e.biny, T = e.T, W = e.W, dt = e.dt;
  const int P = e.P;
  const bool batch = ev.batch;

  TransportObserver* observer = run.observer;
  if (observer) observer->EventStarted(e.grid, snap, ev);
  // True only with an observer, which is why the call at the end of each step needs no null check.
  const bool motion = observer && observer->WantsMotion();
  std::vector<CarrierPoint> points;

  const bool cloud = snap.transport.chargeCloudOn;
  // For the two alpha types the cloud field is still built and handed to the observer, but it does
  // not push the carriers.
  const bool cloudTerm = cloud && ev.particleType != kAlphaTop && ev.particleType != kAlphaBottom;
  const bool diffusion = snap.transport.diffusionOn;
  const bool gainOn = sensor.gainOn;
  const bool absCur = snap.transport.absoluteCurrentOn;
  const double ylow = sensor.gainLowUm, yhigh = sensor.gainHighUm;
  // Turns a velocity in m/s into a path in um per step: 1e5 m/s over 1 ps is 0.1 um.
  const double stepUm = dt * 1e6;
  // Distances from the far face in um: electrons diffuse only up to 1.3, carriers stop within 0.3,
  // and a carrier that passes that limit is set back to 0.33. The near face uses the same numbers
  // directly.
  const double T13 = T - 1.3, T03 = T - 0.3, T033 = T - 0.33;
  const double yLowDiff = ylow - 1, yHighDiff = yhigh + 1;
  double sigmaFactor = DiffusionSigma(1.0, sensor.temperatureK, dt);  // sigma = sigmaFactor sqrt(mu)
  if (!std::isfinite(sigmaFactor)) sigmaFactor = 0;
  // Number of cells within 50 um. The small addition keeps a ratio that rounding leaves just below
  // a whole number from losing a cell; cells of 2 um give 25.
  const int cloudReach = static_cast<int>(std::floor(50 / binx + 1e-9));
  if (cloud) tables.EnsureCloud(XM * YM);
  if (gainOn) {
    GainParams params;
    params.temperature = sensor.temperatureK;
    params.quenchOn = sensor.quenchingOn;
    params.quenchCoef = sensor.quenchCoefficient;
    params.fluence = sensor.fluenceNeqPerCm2;
    tables.EnsureGain(GainKey{&e.grid, &e.drift, YM, XM, sensor.gainModel, params}, e.grid, e.drift);
  }

  int nC = e.nC;
  const std::size_t capacity = e.capacity;
  // New carriers wait in their own set, because adding them to the working arrays during the pass
  // would mix them with the entries being packed. They move from the next step on.
  WorkingSet work, born;
  for (int i = 0; i < nC; ++i) {
    const Carriers& c = carriers[static_cast<std::size_t>(i)];
    if (c.Getinside() == kDrifting) {
      // Positions are brought inside the sensor first. The type comes from the sign of the charge:
      // negative is 0, an electron.
      work.Add(i, WrapX(c.Getx(), W), std::clamp(c.Gety(), 0.0, T), c.GetCharge() < 0 ? 0 : 1, c.GetGainPart());
    }
  }
  long long stoppedCount = 0;
  long long previousActive = 0;
  // Copies a carrier from the working arrays to its record. Inside the pass it must run before
  // entry i is overwritten; this holds because the packing index never passes i.
  auto writeBack = [&](std::size_t i, double x, double y, int state) {
    Carriers& c = carriers[static_cast<std::size_t>(work.slot[i])];
    c.Setx(x);
    c.Sety(y);
    c.SetVx(work.vx[i]);
    c.SetVy(work.vy[i]);
    c.Setinside(state);
  };

  int n = 0;
  for (; n < e.Nsteps; ++n) {
    // Checked once per step, so a stop leaves whole samples behind, and the stages after the loop
    // still run on them.
    if (run.Stopped()) {
      r.stoppedDuringLoop = true;
      break;
    }
    points.clear();

    // Taken before the pass, so pairs created in this step are not yet in the active count at its
    // end.
    const long long nCStart = nC;
    double ie = 0, ih = 0, ieg = 0, ihg = 0;
    std::size_t keep = 0;
    const std::size_t count = work.Size();
    r.carrierSteps += static_cast<long long>(count);
    for (std::size_t i = 0; i < count; ++i) {
      double x = work.x[i], y = work.y[i];
      const int t = work.type[i];
      // The cell is fixed here for the whole step: field, weighting field and the start of the
      // gain path use it even if diffusion moves the carrier afterwards.
      const int ix = Cell(x, binx, XM);
      const int iy = Cell(y, biny, YM);

      double Ec = 0;
      if (cloudTerm) {
        // The cloud's field, built at the end of the step before, acts at a random angle: the
        // cosine gives a factor between -1 and 1 that averages to zero.
        const double u = rng.Uniform(-1, 1);
        const std::size_t cell = static_cast<std::size_t>(iy) * static_cast<std::size_t>(XM) + static_cast<std::size_t>(ix);
        Ec = static_cast<double>(tables.field[cell]) * std::cos(kTwoPi * u);
      }
      const TransportTables::Node& nd = tables.Drift(t, iy, ix);
      const double Ex = nd.ex + Ec, Ey = nd.ey;
      const double mu = nd.mu;
      // Electrons move against the field and holes along it.
      const double Vx = t == 0 ? -mu * Ex : mu * Ex;
      const double Vy = t == 0 ? -mu * Ey : mu * Ey;
      work.vx[i] = Vx;
      work.vy[i] = Vy;

      if (diffusion) {
        // Diffusion is switched off in the gain region and 1 um around it. Electrons must also be
        // more than 1.3 um from both faces; holes have no such limit.
        const bool outsideGain = y < yLowDiff || y > yHighDiff;
        const bool diffuses = t == 0 ? outsideGain && y > 1.3 && y < T13 : outsideGain;
        if (diffuses) {
          const double sigma = sigmaFactor * std::sqrt(mu);
          x = WrapX(x + sigma * rng.Gaus(), W);
          // The jump in y is taken only if it ends away from the faces and outside the gain
          // region; otherwise y stays as it was while the jump in x is kept. A random jump thus
          // cannot carry a carrier into the gain region.
          const double yd = y + sigma * rng.Gaus();
          if (yd > 1.3 && yd < T13 && (yd < ylow || yd > yhigh)) y = yd;
        }
      }

      // Ramo's theorem: i = q v . E_w, with the weighting field of the cell the step started in.
      const TransportTables::Weight& ew = tables.Weighting(iy, ix);
      const double w = ew.x * Vx + ew.y * Vy;
      // The opposite signs make up for the opposite velocities, so in the same field electrons and
      // holes add current of the same sign. Each tracked carrier counts for P real ones.
      const double di = t == 0 ? P * kQ * w : -P * kQ * w;
      // Carriers made by multiplication are summed apart, because a forced gain later scales their
      // currents and leaves the primary ones alone.
      if (work.gain[i]) (t == 0 ? ieg : ihg) += di;
      else (t == 0 ? ie : ih) += di;

      double yn = y + Vy * stepUm;
      double xn = x + Vx * stepUm;
      // The sensor repeats in x: a carrier leaving at one side comes back at the other.
      if (!(xn >= 0 && xn < W)) xn = WrapX(xn, W);
      bool stopped = false;
      // A carrier stops within 0.3 um of a face or where the field is below 100 V/m; comparing the
      // square with 1e4 saves a root. Its current for this step is already counted. The negated
      // range test also stops a carrier whose position is NaN.
      if (!(yn > 0.3 && yn < T03) || Ex * Ex + Ey * Ey < 1e4) {
        stopped = true;
        ++stoppedCount;
      }
      if (yn < 0.3) yn = 0.33;
      if (yn > T03) yn = T033;

      if (motion) points.push_back({xn, yn, t});
      if (cloud) {
        const std::size_t c = static_cast<std::size_t>(Cell(yn, biny, YM)) * static_cast<std::size_t>(XM) +
                              static_cast<std::size_t>(Cell(xn, binx, XM));
        // Cells that hold charge are listed once each, so that the clearing after the pass visits
        // these and not the whole grid.
        if (!tables.netMark[c]) {
          tables.netMark[c] = 1;
          tables.netCells.push_back(static_cast<int>(c));
        }
        // Counted at the new position, so the field built from it fits the next step. Electrons
        // and holes in one cell cancel.
        tables.net[c] += static_cast<float>(t == 0 ? -P : P);
      }

      if (gainOn) {
        const int iyn = Cell(yn, biny, YM);
        double g = 1;
        const int k0 = std::min(iy, iyn), k1 = std::max(iy, iyn);
        // The gain of the path is the product over the rows crossed: from row 10 to 13, or back,
        // rows 10, 11 and 12 are multiplied. A step that stays in its row leaves g at 1.
        for (int k = k0; k < k1; ++k) g *= tables.Gain(t, k, ix);
        if (g > 1.001) {
          const double m = g - 1;
          // More than 20 new pairs per carrier in one step is taken as breakdown and ends the
          // event. The limit also bounds the pairs created below.
          if (m > 20) {
            const int k = std::max(k1 - 1, 0);
            const double Ebar = (e.drift(k, ix).GetFieldy() + e.drift(k > 0 ? k - 1 : 0, ix).GetFieldy()) / 2;
            vq::Line() << "Local E = " << Ebar * 1e-5 << " [kV/cm] " << "  Gain = " << m;
            vq::Line() << "The diode is in breakdown!";
            vq::Line() << "Reduce the gain to continue";
            Fail(r, run, "The diode is in breakdown! the program stops ");
            // Set here because the stage that normally stores the slot count is skipped after a
            // failure.
            r.nC = nC;
            return 1;
          }
          // The whole part is certain and the rest is drawn, so the mean comes out right: g = 3.4
          // gives two pairs, and a third in 40% of the cases.
          int pairs = static_cast<int>(m);
          if (m - pairs > rng.Rndm()) ++pairs;
          // The breakdown limit allows at most 20 pairs, or 40 slots, per carrier and step, so 50
          // free slots are enough for the writes below to stay inside the array.
          if (static_cast<long long>(capacity) - nC < 50) {
            vq::Line() << " Warning: ";
            vq::Line() << " Carriers array at the limit, the program stops";
            vq::Line() << " Reduce your Gain Scale ";
            vq::Line() << " You created more than " << nC << " particles";
            std::ostringstream os = Text();
            os << "More than " << nC << " particles, the program stops";
            Fail(r, run, os.str());
            r.nC = nC;
            return 1;
          }
          for (int p = 0; p < pairs; ++p) {
            // Both carriers of a pair share one position, spread by 0.5 um in x around the parent
            // and placed at the parent's new depth.
            const double px = WrapX(x + rng.Gaus() * 0.5, W);
            for (int c = 0; c < 2; ++c) {
              Carriers& rec = carriers[static_cast<std::size_t>(nC + c)];
              // The slot is reset first, since it may still hold a carrier of an earlier event.
              rec = Carriers();
              rec.Setx(px);
              rec.Sety(yn);
              rec.Setinside(kDrifting);
              rec.SetCharge(c == 0 ? -1 : +1);
              rec.SetGainPart(true);
              born.Add(nC + c, px, yn, c, true);
            }
            nC += 2;
          }
        }
      }

      bool trapped = false;
      if (e.trapping) {
        const double p = t == 0 ? e.trapE : e.trapH;
        // Testing p > 0 first means a type that cannot be trapped uses up no random number, and a
        // draw of exactly 0 cannot trap it.
        if (p > 0 && p >= rng.Rndm()) {
          trapped = true;
          ++stoppedCount;
        }
      }
      if (trapped) {
        // A trapped carrier is recorded where it was before the drift of this step, and trapping
        // takes precedence over stopping at a face.
        writeBack(i, x, y, kStopped);
      } else if (stopped) {
        writeBack(i, xn, yn, kStopped);
      } else {
        // Still drifting: keep it, in slot order, for the next step.
        work.slot[keep] = work.slot[i];
        // Writing in place is possible because keep is never larger than i, so no entry is
        // overwritten before it has been read.
        work.x[keep] = xn;
        work.y[keep] = yn;
        work.vx[keep] = work.vx[i];
        work.vy[keep] = work.vy[i];
        work.type[keep] = work.type[i];
        work.gain[keep] = work.gain[i];
        ++keep;
      }
    }
    // Cut to the survivors before the new pairs are added. New slots are higher than all existing
    // ones, so the arrays stay in ascending slot order.
    work.Resize(keep);
    for (std::size_t b = 0; b < born.Size(); ++b) work.Add(born.slot[b], born.x[b], born.y[b], born.type[b], true);
    born.Clear();

    // The field of the charge cloud for the next step: 12000 V/m per net carrier at 1 um, falling
    // as 1/distance, along x within 50 um (the program's own model of the cloud's repulsion).
    if (cloud) {
      // The old field is cleared through the list of cells it touched, and the list itself only
      // after that.
      for (int c : tables.fieldCells) {
        tables.field[static_cast<std::size_t>(c)] = 0;
        tables.fieldMark[static_cast<std::size_t>(c)] = 0;
      }
      tables.fieldCells.clear();
      for (int c : tables.netCells) {
        const std::size_t cu = static_cast<std::size_t>(c);
        const int q = static_cast<int>(tables.net[cu]);
        tables.net[cu] = 0;
        tables.netMark[cu] = 0;
        if (q == 0) continue;
        const int cx = c % XM;
        const double xc = cx * binx;
        for (int m = 1; m <= cloudReach; ++m) {
          // Example: a net charge of 3 in cells of 1 um gives 18000 V/m two cells away. The side
          // factor makes the field point away from positive charge and toward negative.
          const float f = static_cast<float>(50.0 * 240.0 * q / (m * binx));
          for (int side = -1; side <= 1; side += 2) {
            const double xm = xc + side * m * binx;
            // Also keeps the index in the same row: beyond either edge, c + side * m would land in
            // a neighbouring row.
            if (!(xm > 0 && xm < W)) continue;
            const std::size_t at = static_cast<std::size_t>(c + side * m);
            if (!tables.fieldMark[at]) {
              tables.fieldMark[at] = 1;
              tables.fieldCells.push_back(static_cast<int>(at));
            }
            tables.field[at] += side * f;
          }
        }
      }
      tables.netCells.clear();
    }
    if (motion) observer->Motion(n, n * dt, points, P);

    if (absCur) {
      // Taken on the sums of each group, not on single carriers, so opposite contributions within
      // a group still cancel.
      ie = std::fabs(ie);
      ih = std::fabs(ih);
      ieg = std::fabs(ieg);
      ihg = std::fabs(ihg);
    }
    const std::size_t sn = static_cast<std::size_t>(n);
    r.Ie[sn] = ie;
    r.Ih[sn] = ih;
    r.Ieg[sn] = ieg;
    r.Ihg[sn] = ihg;
    r.Itot[sn] = ie + ih + ieg + ihg;
    r.Qtot += r.Itot[sn] * dt;
    r.Qe += ie * dt;
    r.Qh += ih * dt;
    r.Qeg += ieg * dt;
    r.Qhg += ihg * dt;
    // Index of the last sample written, not a count; Resample relies on this when it adds 1.
    r.IMax = n;
    const long long active = nCStart - stoppedCount;

    const double small = 5e-9;
    // All four parts must be small as well as the total, since large currents of opposite sign
    // could cancel in the sum.
    const bool quiet = std::fabs(r.Itot[sn]) < small && std::fabs(ie) < small && std::fabs(ih) < small &&
                       std::fabs(ieg) < small && std::fabs(ihg) < small;
    // Ends the loop early once more than 0.1 ns and 10 steps have passed and the current is quiet.
    // Below 300 active carriers that is enough; below 500 their number must also have changed by
    // less than 1%, as from 403 to 400. With none left the first test decides, so nothing is
    // divided by zero.
    if (n * dt > 0.1 * 1e-9 && quiet && n > 10 &&
        (active < 300 ||
         (active < 500 && std::fabs(static_cast<double>(active - previousActive)) / static_cast<double>(active) < 0.01))) {
      if (!batch) vq::Line() << " ========= Results =================";
      vq::Line() << "Current at 0 in  = " << r.IMax * dt * 1e9 << " nanoseconds. Still active carriers = " << active;
      // The break skips the loop's own increment, so the finished step is counted here.
      ++n;
      break;
    }
    previousActive = active;
    if (!batch && n % 20 == 0) {
      std::ostringstream os = Text();
      os << " Calculating current: Time   " << n * dt * 1e9 << " [ns] " << " Active carriers = " << active;
      run.Show().ShowStatus(os.str(), statuscolor::kRed);
    }
  }
  r.steps = n;
  e.nC = nC;

  // Carriers still drifting keep their last position and velocity in their records.
  for (std::size_t i = 0; i < work.Size(); ++i) writeBack(i, work.x[i], work.y[i], kDrifting);
  if (cloud && observer) observer->CloudField(tables.fieldCells, tables.field, XM);

  vq::Line() << "Done: Current = 0 at Time = " << r.IMax * dt * 1e9 << " ns; Current steps IMax = " << r.IMax;
  run.Show().ShowStatus("Done with current, now drawing currents...", statuscolor::kRed);
  if (observer) observer->LoopEnded(ev);
  return 0;
}

// --- Forced gain: the gain currents scaled so that the event's gain is the requested one ----------
void ForcedGain(Event& e) {
  CurrentPhaseResult& r = e.r;
  const SensorRunSettings& sensor = e.run.snapshot.sensor;
  // An event without primary charge has gain 1.
  const double primary = r.Qe + r.Qh;
  // All collected charge over that of the primary carriers. This is the gain found, and it is
  // stored unchanged even when a scale is applied.
  const double G = primary != 0 ? r.Qtot / primary : 1.0;
  double scale = 1;
  if (sensor.forceGain && std::fabs(G - 1) >= 0.1) {
    // Example: requested 10 and found 4 give (10 - 1) / (4 - 1) = 3, so the extra charge grows
    // from 3 to 9 times the primary. A gain within 0.1 of 1 is left alone because the divisor
    // would be close to zero.
    scale = static_cast<float>((sensor.requestedGain - 1) / (static_cast<float>(G) - 1));
  }
  r.gain = G;
  // Only stored here; Resample multiplies the gain currents by it.
  r.gainScale = scale;
  if (sensor.forceGain) {
    const double corrected = primary != 0 ? scale * (r.Qeg + r.Qhg) / primary + 1 : 1.0;
    vq::Line() << "Forced gain: Gain in simulation = " << G << " Gain after corrections  = " << corrected
               << " Gain requested = " << sensor.requestedGain;
  }
  vq::Line() << "Gain in simulation = " << G;
  if (e.run.observer) e.run.observer->GainFound(G, r.Qtot, sensor.forceGain);
}

// --- Resampling for display: every f-th sample, at a step of at least 2 ps --------------------------
void Resample(Event& e) {
  CurrentPhaseResult& r = e.r;
  const double scale = r.gainScale;
  // The loop's sums are unscaled and at the fine step, so the charges are added up again from the
  // samples that are kept.
  r.Qe = r.Qh = r.Qeh = r.Qeg = r.Qhg = r.Qegh = r.Qee = r.Qhh = r.Qtot = 0;
  const std::size_t valid = static_cast<std::size_t>(r.IMax) + 1;
  // A copy is needed because the result is packed into the arrays it is read from: total,
  // electrons, holes, gain electrons, gain holes.
  std::vector<double> stage[5];
  for (std::vector<double>& v : stage) v.assign(valid, 0.0);
  for (std::size_t k = 0; k < valid; ++k) {
    stage[1][k] = r.Ie[k];
    stage[2][k] = r.Ih[k];
    stage[3][k] = r.Ieg[k] * scale;
    stage[4][k] = r.Ihg[k] * scale;
    stage[0][k] = stage[1][k] + stage[2][k] + stage[3][k] + stage[4][k];
    // Cleared so that nothing of the fine samples remains behind the shorter resampled ones.
    r.Itot[k] = r.Ie[k] = r.Ih[k] = r.Ieg[k] = r.Ihg[k] = 0;
  }
  // A step of 0.5 ps gives 4 and 1 ps gives 2; from 2 ps on every sample is kept.
  const int f = static_cast<int>(std::max(2e-12, e.dt) / e.dt);
  r.resampling = f;
  vq::Line() << "Undersampling for display = " << f;
  const double dt = f * e.dt;
  std::size_t j = 0;
  // Samples are picked, not averaged, and each one stands for f steps in the charge sums.
  for (std::size_t k = 0; k < valid; k += static_cast<std::size_t>(f), ++j) {
    r.Itot[j] = stage[0][k];
    r.Ie[j] = stage[1][k];
    r.Ih[j] = stage[2][k];
    r.Ieg[j] = stage[3][k];
    r.Ihg[j] = stage[4][k];
    r.electronTotal[j] = r.Ie[j] + r.Ieg[j];
    r.holeTotal[j] = r.Ih[j] + r.Ihg[j];
    r.Qe += r.Ie[j] * dt;
    r.Qh += r.Ih[j] * dt;
    r.Qeh += (r.Ie[j] + r.Ih[j]) * dt;
    r.Qeg += r.Ieg[j] * dt;
    r.Qhg += r.Ihg[j] * dt;
    r.Qegh += (r.Ieg[j] + r.Ihg[j]) * dt;
    r.Qee += r.electronTotal[j] * dt;
    r.Qhh += r.holeTotal[j] * dt;
    r.Qtot += r.Itot[j] * dt;
    r.charge[j] = r.Qtot;
    r.peak = std::max(r.peak, std::fabs(r.Itot[j]));
  }
  r.dt = dt;
  r.IMax = r.IMax / f;
  // The current is followed for three input time constants of the CSA after it ends.
  const double extended = r.IMax + 3 * e.tauIn / dt;
  // From here on IMax is a number of samples to follow. With 500, a time constant of 100 ps and a
  // 2 ps step it becomes 650; it is held at the array length, and the added samples are zero
  // current.
  r.IMax = std::isfinite(extended) ? std::min(SampleCount(extended, e.Nsteps), e.Nsteps) : e.Nsteps;
}

// --- End of the current phase: the integral and the time axis ---------------------------------------
void EndCurrentPhase(Event& e) {
  CurrentPhaseResult& r = e.r;
  // The pulse skips Resample, which otherwise sets this step, so it is still at the transport's
  // step.
  if (e.run.event.currentPulse) r.dt = e.dt;
  r.nC = e.nC;
  r.timeSpan = r.IMax * r.dt;
  vq::Line() << "Integral of current: " << r.Qtot * 1e15 << " [fC] ";
  r.time.resize(static_cast<std::size_t>(r.IMax));
  for (int k = 0; k < r.IMax; ++k) r.time[static_cast<std::size_t>(k)] = k * r.dt;
}

// --- The front end: responses, thresholds and result lines (electronics on) -----------------------
// Returns whether the event goes on (with the electronics on, a stopped event ends after them).
bool FrontEnd(Event& e) {
  if (!e.fe.electronicsOn) return true;
  RunContext& run = e.run;
  const Clock::time_point t0 = Clock::now();
  run.Show().ShowStatus("Calculating electronic response...", statuscolor::kRed);
  const ElectronicsResult& el =
      run.electronics.emplace(SimulateElectronics(ElectronicsInputOf(e.r), e.fe, e.times, run.random));
  e.r.electronicsSeconds = SecondsSince(t0);
  // The result stays stored in the run, but its timing is not passed on to the batch statistics.
  if (el.stopped) return false;
  if (run.settings) StoreTimingResults(el.timing, *run.settings);
  return true;
}

// --- The signal file's rows, and the file renamed into place ----------------------------------------
// An event that ends before its rows leaves the file without them. False when the file failed.
bool FinishSignalFile(Event& e, bool withRows) {
  if (!e.file) return true;
  RunContext& run = e.run;
  // Taken out of the event, so the local object closes the file. Moving from an optional does not
  // empty it, hence the reset.
  SignalFile file = std::move(*e.file);
  e.file.reset();
  const ElectronicsResult* el = run.electronics ? &*run.electronics : nullptr;
  const Settings& s = *run.settings;  // a file is opened only with a store
  // A failed write has already removed the file, so Finish is skipped and only the event's failure
  // is recorded.
  const bool ok =
      (!withRows || file.WriteRows(SignalFileRowsOf(e.r, el, e.fe, s.GetXEntry(), s.GetAngle()))) && file.Finish();
  if (!ok) Fail(e.r, run, "Unable to write " + file.Name() + " file");
  return ok;
}

// --- Event summary: the pairs tracked and the measured pairs per micron ------------------------------
void EventSummary(Event& e) {
  RunContext& run = e.run;
  CurrentPhaseResult& r = e.r;
  const EventSetup& ev = run.event;
  const double length = MeasuredTrackLength_um(ev.particleSource, e.T, e.W);
  // The batch histogram of generated pairs takes the deposit once the event has come this far.
  if (ev.batch && r.steps > 0 && run.plots.enhist)
    run.plots.enhist->Fill(static_cast<double>(r.initialSlots / 2) * r.P / length);
  // Without a value, nothing is filled into the histogram of measured pairs.
  const std::optional<double> perMicron = PrintEventSummary(r.nC, r.P, ev.currentPulse, length);
  if (perMicron && run.plots.measEnhist) run.plots.measEnhist->Fill(*perMicron);
}

// --- Plots, result labels and the final status: the observer's ---------------------------------------
void Plots(Event& e) {
  RunContext& run = e.run;
  const ElectronicsResult* el = run.electronics ? &*run.electronics : nullptr;
  if (run.observer) run.observer->EventCompleted(e.r, el, run.snapshot, run.event);
}

}  // namespace

// Runs one event from start to end. Returns 0 when it completes or is stopped by the user and 1 on
// failure, with the reason in run.currents. The run's tables must exist already, since set-up
// dereferences them.
int CalculateCurrents(const Potentials& grid, const FieldGrid& drift, const FieldGrid& weighting,
                      std::span<Carriers> carriers, RunContext& run, int event) {
  // Set first, because the name of the signal file contains it.
  run.event.number = event;
  Event e{grid, drift, weighting, carriers, run, run.currents};
  StartEvent(e);
  if (OpenSignalFile(e) != 0) return 1;
  const Clock::time_point t0 = Clock::now();
  // On this and the later failure returns, an open signal file is finished without rows when e
  // goes out of scope.
  if (SetUp(e) != 0) return 1;
  e.r.setupSeconds = SecondsSince(t0);

  const Clock::time_point t1 = Clock::now();
  if (run.event.currentPulse) {
    CurrentPulse(e);
  } else {
    if (TransportLoop(e) != 0) {
      e.r.transportSeconds = SecondsSince(t1);
      return 1;
    }
    ForcedGain(e);
    Resample(e);
  }
  EndCurrentPhase(e);
  e.r.transportSeconds = SecondsSince(t1);

  // A stopped event still closes its file, without rows, and counts as a success unless that
  // fails.
  if (!FrontEnd(e)) return FinishSignalFile(e, false) ? 0 : 1;
  const Clock::time_point t2 = Clock::now();
  if (!FinishSignalFile(e, true)) return 1;
  EventSummary(e);
  Plots(e);
  e.r.afterSeconds = SecondsSince(t2);
  return 0;
}

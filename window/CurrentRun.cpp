// The current run: "Currents" starts a worker thread that runs one event or a numbered batch with
// the settings taken when it started. The worker prints through the console writer, draws into the
// window's plot objects (data, locked) and hands every text and widget change to the GUI thread as
// a posted copy; it never waits for the GUI thread. " Stop " only sets the flag; the GUI thread
// joins the worker once it has said it ended, and then gives the run's buttons back.

#include <pthread.h>

#include <QLabel>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <locale>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

#include "kit/Canvas.h"
#include "kit/Fit.h"
#include "kit/Random.h"
#include "kit/Style.h"
#include "settings/Console.h"
#include "signal/Carriers.h"
#include "signal/Deposition.h"
#include "signal/RunContext.h"
#include "signal/Transport.h"
#include "solver/Potentials.h"
#include "window/NumberEntry.h"
#include "window/RunObserver.h"
#include "window/VQGUI.h"

namespace {

constexpr std::uint32_t kRed = statuscolor::kRed;
constexpr std::uint32_t kGreen = statuscolor::kGreen;
// A canvas reaches its view at most this often while a run draws into it.
constexpr std::chrono::milliseconds kDrawInterval{60};

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The sources whose deposit is drawn from the energy-loss data file.
bool NeedsEnergyLossFile(int source) {
  return source == kSourceMipUniform || source == kSourceMipNonUniform || source == kSourceMipLandau ||
         source == kSourceLaserTop || source == kSourceEdgeMipLandau;
}

// The sources with a pairs-per-micron histogram.
bool HasPairHistograms(int type) {
  return type == kMipUniform || type == kMipNonUniform || type == kMipLandau || type == kLaserTop ||
         type == kLaserEdge;
}

// A count or number entry as an int, for values the entries hold within their limits.
int Truncated(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? std::numeric_limits<int>::max() : 0;
  return static_cast<int>(v);
}

}  // namespace

// What one run keeps on the worker from event to event.
struct VQGUI::CurrentRunState {
  CurrentRunState(std::uint32_t seed, const RunSnapshot& snapshot, const Settings& store, RunPages pages)
      : rng(seed),
        run(rng, snapshot.transport.pairsPerCarrier),
        settings(store),
        updates(store.DisplayHandle(), kDrawInterval),
        observer(std::move(pages), store.DisplayHandle(), updates) {
    run.snapshot = snapshot;
    run.stop = store.StopFlag();
    run.display = store.DisplayHandle();
    run.observer = &observer;
    run.settings = &settings;
  }
  kit::Random rng;
  RunContext run;
  Settings settings;  // the run's copy of the store: what the deposition reads and the driver sets per event
  std::vector<Carriers> carriers;
  std::size_t usedSlots = 0;  // slots the last event wrote, reset before the next
  CanvasUpdates updates;
  RunObserver observer;
  RunTimings timings;
};

// --- Start, end and stop (GUI thread) ---------------------------------------------------------------

RunSnapshot VQGUI::TakeRunSnapshot() {
  // The members the run's settings are kept in, through their setters.
  SetAlphaRange(particleValueEntry->GetNumber());
  SetXRayRange(16);
  SetPrecision(Truncated(precisionEntry->GetNumber()));
  SetSampling(samplingEntry->GetNumber());
  if (GetFileNameOn()) SetPrintSampling(Truncated(printEntry->GetNumber()));
  Settings::SetFluence(fluenceEntry->GetNumber());
  SetQuenchCoef(quenchEntry->GetNumber());
  if (GetGainon()) SetYGain(gainSclEntry->GetNumber());
  SetBetaElectrons(betaElectronsEntry->GetNumber());
  SetBetaHoles(betaHolesEntry->GetNumber());
  SetNumberP(Truncated(numberPEntry->GetNumber()));
  SetShNoise(shprNoiseEntry->GetNumber());
  SetBBNoise(bbNoiseEntry->GetNumber());
  SetBBVth(bbVthEntry->GetNumber());
  // A bandwidth of 0 would make every time constant infinite: it counts as 1 GHz.
  SetBBBW(bbBwEntry->GetNumber() > 0 ? bbBwEntry->GetNumber() : 1);
  SetBBGain(bbGainEntry->GetNumber() * 1000);
  SetBBImp(bbImpEntry->GetNumber());
  SetCSAImp(impedanceEntry->GetNumber());
  SetOscBW(oscopeBwEntry->GetNumber() > 0 ? oscopeBwEntry->GetNumber() : 1);
  SetCDet(capacitanceEntry->GetNumber());
  SetLDet(inductanceEntry->GetNumber());
  SetCSAVth(vthEntry->GetNumber());
  SetShTrans(shprTransEntry->GetNumber());
  Settings::SetBField(bFieldOn ? bFieldEntry->GetNumber() : 0);
  // The mobility and saturation laws have the temperature in powers and quotients: 0 K is held at 1 K.
  SetT(std::max(1.0, temperatureEntry->GetNumber()));

  RunSnapshot r;
  SensorRunSettings& sensor = r.sensor;
  sensor.detType = CallGetDetType();
  sensor.pairEnergyEV = GetEion();
  sensor.stripWidthUm = GetSWidth();
  sensor.temperatureK = GetT();
  sensor.fluenceNeqPerCm2 = GetFluence();
  sensor.magneticFieldT = GetBField();
  sensor.trappingOn = GetCCEOn();
  sensor.betaElectrons = GetBetaElectrons();
  sensor.betaHoles = GetBetaHoles();
  sensor.gainOn = GetGainon();
  sensor.gainLowUm = Getygainlow();
  sensor.gainHighUm = Getygainhigh();
  sensor.gainModel = GetGainKind();
  sensor.quenchingOn = GetGainQuenching();
  sensor.quenchCoefficient = GetQuenchCoef();
  sensor.requestedGain = GetYGain();
  sensor.forceGain = GetForceGain();

  TransportRunSettings& transport = r.transport;
  transport.timeStepS = GetSampling();
  transport.pairsPerCarrier = GetPrecision();
  transport.particlesPerEvent = GetNumberP();
  transport.diffusionOn = Getdiffusionon();
  transport.chargeCloudOn = GetChargeCloud();
  transport.absoluteCurrentOn = Getabscuron();
  transport.motionDisplayOn = GetShowCur();

  r.source.alphaRangeUm = GetAlphaRange();
  r.source.xRayRangeUm = GetXRayRange();

  BatchRunSettings& batch = r.batch;
  batch.batchOn = GetBatchOn();
  if (batch.batchOn) {
    const double start = batchStartEntry->GetNumber();
    batch.countEntry = batchCountEntry->GetNumber();
    batch.firstEvent = Truncated(start);
    batch.lastEvent = Truncated(start + batch.countEntry) - 1;
  }

  r.frontEnd = FrontEndSettingsFrom(*this);
  return r;
}

int VQGUI::ThreadstartCurrents() {
  if (currentsThread.joinable()) return 1;
  if (!FieldsFitGrid()) {
    vq::Line() << "No potentials for this sensor: press \"Potentials\" first";
    Show().ShowStatus("No potentials: press 'Potentials' first", kRed);
    return 1;
  }
  runSnapshot_ = TakeRunSnapshot();
  runSettings_ = static_cast<const Settings&>(*this);
  runDriftField_ = driftFieldGrid;
  runWeightingField_ = weightingFieldGrid;
  lastRunTimings_ = RunTimings();
  // A " Stop " pressed while nothing ran is no reason to cut this run short.
  Setstopped(false);
  workerEnded_ = false;
  SetRunActive(true);
  try {
    currentsThread = std::thread(StartCurrentsCalcTh, this);
  } catch (const std::system_error& e) {
    SetRunActive(false);
    vq::Line() << "The current run could not start its thread: " << e.what();
    Show().ShowStatus("Currents: no thread could be started", kRed);
    return 1;
  }
  pthread_setname_np(currentsThread.native_handle(), "memberfunction");
  return 0;
}

int VQGUI::ThreadstopCurrents() {
  if (!currentsThread.joinable() || !workerEnded_) return 1;
  currentsThread.join();
  runDriftField_.reset();
  runWeightingField_.reset();
  SetRunActive(false);
  return 0;
}

void* VQGUI::StartCurrentsCalcTh(void* window) {
  if (!window) {
    vq::Line() << " gui pointer null";
    return nullptr;
  }
  auto* gui = static_cast<VQGUI*>(window);
  gui->CallCalculateCurrents();
  gui->workerEnded_ = true;
  gui->PostToGui([gui] { gui->ThreadstopCurrents(); });
  return nullptr;
}

// --- The run driver (worker) ------------------------------------------------------------------------

void VQGUI::CallCalculateCurrents() {
  const Clock::time_point runStart = Clock::now();
  const RunSnapshot& snap = runSnapshot_;
  Settings& store = runSettings_;
  vq::Display& show = store.Show();
  show.ShowStatus("Calculating Currents ...", kRed);
  for (const auto& h : {jhist, bbjhist, tvthhist, bbtvthhist}) h->Reset();

  // The deposits of most sources are drawn from the energy-loss data: without it they cannot run.
  EnergyLossData energyLoss = LoadEnergyLossFile(kEnergyLossFile);
  if (!energyLoss.ok && NeedsEnergyLossFile(Live().particleSource)) {
    vq::Line() << energyLoss.error;
    show.ShowStatus(energyLoss.error, kRed);
    return;
  }

  vq::Line() << " ========= Inputs to Simulation =================";
  vq::Line() << "Time step in simulation = " << snap.transport.timeStepS * 1e12 << " ps ";
  vq::Line() << "Space mesh in simulation x = " << sensorGrid.GetBinSizex() << " micron ";
  vq::Line() << "Space mesh in simulation y = " << sensorGrid.GetBinSizey() << " micron ";
  vq::Line() << "Temperature set to = " << snap.sensor.temperatureK << " Kelvin";
  vq::Line() << "Detector Type: " << snap.sensor.detType;

  const std::uint32_t seed = injectedSeed != 0 ? injectedSeed : kit::Random::ClockSeed();
  vq::Line() << "Random seed: " << seed;

  // Twice the pairs the grid holds (its thickness x 75 after a set-up, else the last deposit) and
  // room for the pairs that gain makes.
  const long long capacity = 2LL * std::max(sensorGrid.Getmipcharge(), 0) + 2000000;
  RunPages pages{driftCanvas, driftPCanvas, currentsCanvas, oscilloscopeCanvas, chist, chhist, ctothist, exthist,
                 enhist, [](kit::Hist1F& h, double size) { SetHStyle(&h, size); }};
  CurrentRunState st(seed, snap, store, std::move(pages));
  st.run.energyLoss = std::move(energyLoss);
  st.run.plots.driftCanvas = driftCanvas;
  st.run.plots.enhist = enhist;
  st.run.plots.measEnhist = measEnhist;
  st.run.plots.ellipse = ellipse;
  st.run.plots.drawMap = [this](kit::Pad& pad) {
    Potentials::DriftPal();
    pad.Draw(dhist, "COLZ");
    DrawStrips();
  };
  try {
    if (capacity > std::numeric_limits<int>::max()) throw std::bad_alloc();
    st.carriers.assign(static_cast<std::size_t>(capacity), Carriers());
  } catch (const std::bad_alloc&) {
    vq::Line() << "Not enough memory for a carrier array of " << capacity << " records: the run stops";
    show.ShowStatus("Not enough memory for the carrier array", kRed);
    return;
  }
  st.settings.SetDimMaxCarriers(static_cast<int>(capacity));
  st.run.snapshot.transport.carrierCapacity = static_cast<int>(capacity);

  for (const auto& c : {oscilloscopeCanvas, electronicsIICanvas}) {
    c->Clear();
    c->Divide(1, 2, 0.002, 0.002);
  }

  const int first = snap.batch.batchOn ? snap.batch.firstEvent : 1;
  const int last = snap.batch.batchOn ? snap.batch.lastEvent : 1;
  if (snap.batch.batchOn) {
    enhist->Reset();
    measEnhist->Reset();
  }

  for (int n = first; n <= last; ++n) {
    const int rc = RunEvent(st, n);
    if (Getstopped()) {
      Setstopped(false);
      break;
    }
    if (!Live().batchOn) break;
    if (rc == 0) {
      const Clock::time_point t0 = Clock::now();
      BatchStatistics(st, n);
      st.timings.drawing += SecondsSince(t0);
    }
  }

  if (Live().batchOn) {
    vq::Line() << "Run finished: " << snap.batch.countEntry << " events";
    if (st.timings.failed == 0) {
      show.ShowStatus("Done running in batch.", kGreen);
    } else {
      std::ostringstream os;
      os.imbue(std::locale::classic());
      os << "Done running in batch. Failed events: " << st.timings.failed;
      show.ShowStatus(os.str(), kRed);
    }
  } else {
    st.updates.Changed(currentsCanvas, "CurrentsCanvas");
    st.updates.Changed(oscilloscopeCanvas, "OscilloscopeCanvas");
  }
  if (st.timings.failed != 0) vq::Line() << "Events that failed: " << st.timings.failed;
  st.updates.Flush();
  PostToGui([this] {
    currentsInfoPanel->updateGeometry();
    chargeValueLabels[0]->adjustSize();
  });
  st.timings.total = SecondsSince(runStart);
  lastRunTimings_ = st.timings;
}

int VQGUI::RunEvent(CurrentRunState& st, int n) {
  Settings& s = st.settings;
  RunContext& run = st.run;
  kit::Random& rng = st.rng;
  const LiveValues& live = Live();
  const Potentials& grid = sensorGrid;
  const std::span<Carriers> carriers(st.carriers.data(), st.carriers.size());

  std::fill_n(st.carriers.begin(), std::min(st.usedSlots, st.carriers.size()), Carriers());
  st.usedSlots = 0;
  vq::Line() << "Processing event " << n;

  // What the window holds now: the batch and "Rnd" checks, the source and its entries.
  const int source = live.particleSource.load();
  s.batchOn = live.batchOn.load();
  s.batchRandomOn = live.batchRandomOn.load();
  s.particleSource = source;
  EventSetup& ev = run.event;
  ev = EventSetup();
  ev.number = n;
  ev.batch = s.batchOn;
  ev.particleSource = source;

  // The hit: x within one pitch around the x entry in random mode, at the x entry otherwise; y at
  // random inside the sensor, or at the Y entry when that lies inside it, else at the middle row.
  const double T = grid.GetYMAX() * grid.GetBinSizey();
  const double W = grid.GetXMAX() * grid.GetBinSizex();
  const double P = grid.Getpitch();
  const double xRange = run.snapshot.source.xRayRangeUm;
  const double xEntry = live.xPosition.load();
  const double u1 = rng.Rndm();
  const bool edge = source == kSourceLaserEdge || source == kSourceEdgeMipLandau;
  double x, y;
  bool rewriteY = false;
  if (s.batchRandomOn) {
    x = static_cast<int>(xEntry - static_cast<int>(P / 2) + static_cast<int>(P * u1));
    y = (T - xRange - 0.3) * rng.Rndm() + xRange;
  } else {
    x = static_cast<int>(xEntry);
    const double yEntry = live.yPosition.load();
    if (T > yEntry) {
      y = yEntry;
    } else {
      y = (grid.GetYMAX() / 2) * grid.GetBinSizey();
      rewriteY = true;
    }
  }
  if (edge && s.batchRandomOn) y = 0.3 + (T - 0.6) * rng.Rndm();
  // Inside the grid: x periodic, y off both faces.
  y = std::clamp(y, 0.3, std::nextafter(T - 0.3, 0.0));
  if (edge && s.batchRandomOn) vq::Line() << "Hit y position = " << y;
  if (rewriteY) PostToGui([this, y] { yPositionEntry->SetNumber(y); });
  hitX = static_cast<int>(WrapX(x, W));
  s.SetXEntry(hitX);
  ev.hitXUm = hitX;
  ev.hitYUm = y;

  // The source: its type, the charge flags (calib / constQ / uniformQ / userUniformQ) and its deposit.
  auto flags = [&s](bool calib, bool constQ, bool uniformQ, bool userQ) {
    s.SetCalibFlag(calib);
    s.SetConstQFlag(constQ);
    s.SetUniformQFlag(uniformQ);
    s.SetUserUniformQFlag(userQ);
  };
  const double eion = run.snapshot.sensor.pairEnergyEV;
  const int yDepth = static_cast<int>(y);
  const Clock::time_point t0 = Clock::now();
  int rc = 0;
  switch (source) {
    case kSourceMipUniform:
    case kSourceMipNonUniform:
    case kSourceMipLandau:
    case kSourceLaserTop:
      s.SetParticleType(source == kSourceMipUniform      ? kMipUniform
                        : source == kSourceMipNonUniform ? kMipNonUniform
                        : source == kSourceMipLandau     ? kMipLandau
                                                         : kLaserTop);
      flags(false, source != kSourceMipLandau, source == kSourceMipUniform || source == kSourceLaserTop,
            source == kSourceLaserTop);
      rc = CreateCharges(sensorGrid, carriers, hitX, s, run);
      break;
    case kSourceAlphaTop:
    case kSourceAlphaBottom:
      s.SetParticleType(source == kSourceAlphaTop ? kAlphaTop : kAlphaBottom);
      s.SetCalibFlag(false);
      sensorGrid.Setmipcharge(static_cast<int>(5000000 / eion * s.GetAlphaRange() / 30));
      rc = source == kSourceAlphaTop ? CreateChargesAlphaTop(sensorGrid, carriers, hitX, s, run)
                                     : CreateChargesAlphaBottom(sensorGrid, carriers, hitX, s, run);
      break;
    case kSourceCurrentPulse:
      s.SetParticleType(kCurrentPulse);
      flags(true, false, false, false);
      break;
    case kSourceLaserEdge:
      s.SetParticleType(kLaserEdge);
      flags(false, false, false, false);
      rc = CreateChargesLaserSide(sensorGrid, carriers, yDepth, s, run);
      break;
    case kSourceXRay:
      s.SetParticleType(kXRay);
      flags(false, false, false, false);
      sensorGrid.Setmipcharge(Truncated(live.particleValue.load() * 1000 / eion));
      rc = CreateChargesXRay(sensorGrid, carriers, hitX, yDepth, s, run);
      break;
    case kSourceEdgeMipLandau:
      s.SetParticleType(kMipLandau);
      flags(false, false, false, false);
      // The edge MIP deposits 70 pairs per micron, and the entry says so from now on.
      Live().particleValue.store(70);
      PostToGui([this] { particleValueEntry->SetNumber(70); });
      rc = CreateChargesMipSide(sensorGrid, carriers, yDepth, s, run);
      break;
    default:
      break;
  }
  st.timings.deposition += SecondsSince(t0);
  ev.particleType = s.GetParticleType();
  ev.currentPulse = s.GetCalibFlag();
  ev.pulseLengthNs = live.particleValue.load();
  ev.pairsPerCarrier = s.GetPrecision();
  st.usedSlots = std::min(st.carriers.size(), 2 * static_cast<std::size_t>(std::max(grid.Getmipcharge(), 0)));
  ++st.timings.events;
  if (rc != 0) {
    // The deposition said why, on red.
    ++st.timings.failed;
    return 1;
  }

  if (ev.particleType != kCurrentPulse) vq::Line() << "Particle hits at " << hitX << " micron on the x axis";
  const SensorRunSettings& sensor = run.snapshot.sensor;
  SetLorentz(grid, carriers, sensor.magneticFieldT, sensor.temperatureK, sensor.detType, sensor.fluenceNeqPerCm2);
  if (n % 100 == 0) vq::Line() << "Event Number: " << n;

  rc = CalculateCurrents(grid, *runDriftField_, *runWeightingField_, carriers, run, n);
  const CurrentPhaseResult& r = run.currents;
  st.usedSlots = std::max(st.usedSlots, std::min(st.carriers.size(), static_cast<std::size_t>(std::max(r.nC, 0))));
  st.timings.setup += r.setupSeconds;
  st.timings.transport += r.transportSeconds;
  st.timings.electronics += r.electronicsSeconds;
  st.timings.drawing += r.afterSeconds;
  if (rc != 0) ++st.timings.failed;
  if (!ev.batch) st.updates.Flush();
  return rc;
}

void VQGUI::BatchStatistics(CurrentRunState& st, int n) {
  const RunContext& run = st.run;
  const EventSetup& ev = run.event;
  std::ostringstream status;
  status.imbue(std::locale::classic());
  status << " Event  #  " << n << " ";
  st.settings.Show().ShowStatus(status.str(), kRed);

  if (run.snapshot.frontEnd.electronicsOn) {
    if (n == 1) {
      for (const auto& c : {oscilloscopeCanvas, electronicsIICanvas}) {
        c->Clear();
        c->Divide(1, 2, 0.002, 0.002);
      }
    }
    // The timing results the event's electronics left in the run's store.
    const Settings& t = st.settings;
    jhist->Fill(t.GetJitter());
    tvthhist->Fill(t.GetCSATVth());
    bbtvthhist->Fill(t.GetBBTVth());
    twtothist->Fill(t.GetCSAFTVth() - t.GetCSATVth(), t.GetCSATVth());
    bbtwtothist->Fill(t.GetBBFTVth() - t.GetBBTVth(), t.GetBBTVth());
    const struct {
      std::shared_ptr<kit::Canvas> canvas;
      const char* name;
      std::shared_ptr<kit::Hist1F> times;
      std::shared_ptr<kit::Hist2F> overThreshold;
    } pages[] = {{oscilloscopeCanvas, "OscilloscopeCanvas", tvthhist, twtothist},
                 {electronicsIICanvas, "ElectronicsIICanvas", bbtvthhist, bbtwtothist}};
    for (const auto& p : pages) {
      std::shared_ptr<kit::Pad> pad = p.canvas->cd(1);
      SetHStyle(p.times.get(), 0.05);
      pad->Draw(p.times);
      if (n % 10 == 0) kit::Fit(*p.times, "gaus");
      kit::Style::Global().SetOptFit(1);
      p.canvas->cd(2)->Draw(p.overThreshold);
      kit::Style::Global().SetOptFit(1);
      st.updates.Changed(p.canvas, p.name);
    }
  }

  driftPCanvas->Clear();
  if (HasPairHistograms(ev.particleType)) {
    driftPCanvas->Divide(1, 2, 0.004, 0.004);
    driftPCanvas->cd(1);
    if (n == 1) {
      SetHStyle(enhist.get(), run.snapshot.batch.lastEvent > 1 ? 0.08 : 0.04);
      enhist->SetRangeUser(0, 500);
      enhist->SetTitle("Generated average # of e-h per micron");
      enhist->SetXTitle("<#> of e-h per micron");
      enhist->SetYTitle("Events");
      SetHStyle(measEnhist.get(), 0.08);
      measEnhist->SetTitle("Measured average  # of e-h per micron");
      measEnhist->SetXTitle("<#> of e-h per micron");
      measEnhist->SetYTitle("Events");
      measEnhist->SetRangeUser(0, run.snapshot.sensor.gainOn ? 5000 : 500);
      kit::Style::Global().SetOptFit(1);
      fitLandau = std::make_shared<kit::Function>("FitLandau", "landau", 20, 1000);
      fitLandau1 = std::make_shared<kit::Function>("FitLandau1", "landau", 20, 5000);
    }
    // The Landau fits, over the histograms' displayed ranges, once a batch has some events; a batch
    // that never passed event 1 has no fit functions and fits nothing.
    const bool fit = n > 20 && n % 2 == 0 && ev.particleType == kMipLandau;
    const struct {
      int pad;
      std::shared_ptr<kit::Hist1F> h;
      std::shared_ptr<kit::Function> f;
      double mpv, mpvLo, mpvHi, sigma, sigmaLo, sigmaHi;
    } pads[] = {{1, enhist, fitLandau, 65, 30, 200, 50, 10, 100},
                {2, measEnhist, fitLandau1, 1000, 100, 2000, 500, 100, 1000}};
    for (const auto& p : pads) {
      std::shared_ptr<kit::Pad> pad = driftPCanvas->cd(p.pad);
      pad->SetTopMargin(0.1);
      pad->SetBottomMargin(0.2);
      pad->Draw(p.h);
      if (fit && p.f) {
        kit::Style::Global().SetOptFit(1);
        p.f->SetParameter(1, p.mpv);
        p.f->SetParLimits(1, p.mpvLo, p.mpvHi);
        p.f->SetParameter(2, p.sigma);
        p.f->SetParLimits(2, p.sigmaLo, p.sigmaHi);
        kit::Fit(*p.h, *p.f);
      }
    }
  }
  st.updates.Changed(driftPCanvas, "DriftPCanvas");
  st.updates.Changed(currentsCanvas, "CurrentsCanvas");
}

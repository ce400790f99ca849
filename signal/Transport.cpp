#include "signal/Transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <numbers>
#include <sstream>

#include "kit/Box.h"
#include "kit/Canvas.h"
#include "kit/Hist.h"
#include "kit/Random.h"
#include "kit/Text.h"
#include "material/Material.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Carriers.h"
#include "signal/Deposition.h"
#include "signal/Mobility.h"
#include "signal/RunContext.h"
#include "signal/TransportTables.h"
#include "solver/Field.h"
#include "solver/ImpactIonisation.h"
#include "solver/Potentials.h"

namespace {

constexpr double kQ = material::kElementaryChargeCoulomb;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A fresh stream for status and canvas texts: six significant digits whatever the console holds.
std::ostringstream Text() {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  return os;
}

std::string Format3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

std::string Format2f(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2lf", v);
  return buf;
}

// A time step held at a whole number of samples that a double can hold.
int SampleCount(double v, int cap) {
  if (!(v > 0)) return 0;
  if (!(v < cap)) return cap;
  return static_cast<int>(v);
}

void Fail(CurrentPhaseResult& r, Settings& s, const std::string& status) {
  r.failed = true;
  r.failure = status;
  s.Show().ShowStatus(status, statuscolor::kRed);
}

// The carriers being moved, as contiguous arrays in ascending slot order.
struct WorkingSet {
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
  void Add(int s, double px, double py, int t, bool g) {
    slot.push_back(s);
    x.push_back(px);
    y.push_back(py);
    vx.push_back(0);
    vy.push_back(0);
    type.push_back(static_cast<signed char>(t));
    gain.push_back(g ? 1 : 0);
  }
  std::size_t Size() const { return slot.size(); }
};

// The motion display: positions of the present step on "chist" (electrons) and "chhist" (holes), the
// net charge on "ctothist"; the bins written are cleared at the next step.
struct MotionDisplay {
  struct Fill {
    double x, y;
    signed char type;
  };
  std::vector<Fill> fills;
  std::vector<int> touched[3];
  int boxMinX = 1000, boxMinY = 1000, boxMaxX = 0, boxMaxY = 0;
  double zoomLo = 0, zoomHi = 0;
  std::shared_ptr<kit::Box> boxes[3];
  std::shared_ptr<kit::Text> time;

  void StartStep() {
    fills.clear();
    boxMinX = boxMinY = 1000;
    boxMaxX = boxMaxY = 0;
  }
  void Add(double x, double y, int type) {
    fills.push_back({x, y, static_cast<signed char>(type)});
    boxMinX = std::min(boxMinX, static_cast<int>(x));
    boxMaxX = std::max(boxMaxX, static_cast<int>(x));
    boxMinY = std::min(boxMinY, static_cast<int>(y));
    boxMaxY = std::max(boxMaxY, static_cast<int>(y));
  }
  // Clears what the last step wrote and fills this step's positions, weight P each.
  void Flush(const SignalPlots& plots, double P) {
    kit::Hist2F* h[3] = {plots.chist.get(), plots.chhist.get(), plots.ctothist.get()};
    for (int k = 0; k < 3; ++k) {
      if (!h[k]) continue;
      kit::Hist2F::Editor e = h[k]->Edit();
      float* data = e.Data();
      for (int b : touched[k]) data[b] = 0;
      touched[k].clear();
      for (const Fill& f : fills) {
        double w;
        if (k == 2) w = f.type == 0 ? -P : P;
        else if ((k == 0) == (f.type == 0)) w = P;
        else continue;
        const int bx = e.FindBinX(f.x), by = e.FindBinY(f.y);
        if (bx < 0 || by < 0 || bx > e.Nx() + 1 || by > e.Ny() + 1) continue;
        const int b = e.Index(bx, by);
        if (data[b] == 0) touched[k].push_back(b);
        data[b] += static_cast<float>(w);
      }
    }
  }
};

}  // namespace

double CsaInputTimeConstant(const Settings& s) {
  const double bw = s.GetOscBW() > 0 ? s.GetOscBW() : 1.0;
  // Bandwidth limit 0.35 / BW as a 10-90 % rise (2.2 tau), and the input RC.
  const double scope = 0.35 / (bw * 1e9) / 2.2;
  const double rc = s.GetCSAImp() * 1e-12 * s.GetCDet();
  return std::sqrt(scope * scope + rc * rc);
}

int CalculateCurrents(const Potentials& grid, const FieldGrid& drift, const FieldGrid& weighting,
                      std::span<Carriers> carriers, Settings& s, RunContext& run, int event, CurrentPhaseResult& r) {
  (void)event;
  kit::Random& rng = run.random;
  SignalPlots& plots = run.plots;
  const bool batch = s.GetBatchOn();
  r.failed = false;
  r.failure.clear();
  r.stoppedDuringLoop = false;
  r.carrierSteps = 0;
  r.steps = 0;

  const int XM = grid.GetXMAX(), YM = grid.GetYMAX();
  const double binx = grid.GetBinSizex(), biny = grid.GetBinSizey();
  const double T = YM * biny, W = XM * binx;
  if (XM < 1 || YM < 1 || drift.GetRows() != YM || drift.GetColumns() != XM || weighting.GetRows() != YM ||
      weighting.GetColumns() != XM) {
    vq::Line() << "The field grids do not fit the sensor grid: no currents calculated";
    Fail(r, s, "The field grids do not fit the sensor grid");
    return 1;
  }

  // --- Time base and arrays ----------------------------------------------------------------------
  double dt = s.GetSampling();
  if (!(dt > 0)) {
    vq::Line() << "The time step must be positive: no currents calculated";
    Fail(r, s, "The time step must be positive");
    return 1;
  }
  const int Nsteps = SampleCount((30 * 1e-9) / dt, std::numeric_limits<int>::max() / 2);
  r.Nsteps = Nsteps;
  r.simulationDt = dt;
  r.resampling = 1;
  for (std::vector<double>* a : {&r.Itot, &r.Ie, &r.Ih, &r.Ieg, &r.Ihg, &r.electronTotal, &r.holeTotal, &r.charge,
                                 &r.electronicsA, &r.electronicsB}) {
    a->assign(static_cast<std::size_t>(Nsteps), 0.0);
  }
  r.time.clear();
  r.Qe = r.Qh = r.Qeh = r.Qeg = r.Qhg = r.Qegh = r.Qee = r.Qhh = r.Qtot = 0;
  r.peak = 0;
  r.IMax = 0;
  r.gain = 1;
  r.gainScale = 1;

  std::size_t capacity = carriers.size();
  if (s.GetDimMaxCarriers() > 0) capacity = std::min<std::size_t>(capacity, static_cast<std::size_t>(s.GetDimMaxCarriers()));
  int nC = static_cast<int>(std::min<std::size_t>(2 * static_cast<std::size_t>(std::max(grid.Getmipcharge(), 0)),
                                                  capacity & ~std::size_t{1}));
  const int P = std::max(1, s.GetPrecision());
  r.P = P;

  // --- Material ------------------------------------------------------------------------------------
  const double Tk = s.GetT();
  const int det = s.CallGetDetType();
  const double fluence = s.GetFluence();
  const double B = s.GetBField();
  const double be = SaturationExponentElectrons(Tk);
  const double bh = SaturationExponentHoles(Tk);
  const double mue0 = Mu_e(Tk, det, fluence);
  const double muh0 = Mu_h(Tk, det, fluence);
  const double vse = Vsat_e(Tk, det);
  const double vsh = Vsat_h(Tk, det);

  // One Lorentz angle per carrier type, from the field at the centre of the sensor.
  const double E0 = std::fabs(drift(YM / 2, XM / 2).GetFieldy());
  const double muE = material::kTransportHallFactorElectrons * CaugheyThomasMobility(mue0, vse, be, E0);
  const double muH = material::kHallFactorHoles * CaugheyThomasMobility(muh0, vsh, bh, E0);
  const double thetaE = std::atan(-muE * B);
  const double thetaH = std::atan(muH * B);
  r.lorentzElectrons = thetaE;
  r.lorentzHoles = thetaH;
  TransportTables& tables = *run.tables;
  tables.EnsureDrift(0, DriftKey{&grid, &drift, YM, XM, mue0, vse, be, thetaE}, grid, drift);
  tables.EnsureDrift(1, DriftKey{&grid, &drift, YM, XM, muh0, vsh, bh, thetaH}, grid, drift);
  tables.EnsureWeighting(grid, weighting);
  vq::Line() << "Lorentz angle for electrons: " << thetaE * 360 / 6.28 << " and for Holes: " << thetaH * 360 / 6.28
             << " degrees";

  const float ylow = s.Getygainlow(), yhigh = s.Getygainhigh();
  vq::Line() << "Gain starts at = " << ylow << " and ends at = " << yhigh;
  if (!batch) {
    vq::Line() << "Mobility e = " << mue0 << " [m2/(V*s)]" << " Mobility h = " << muh0 << " [m2/(V*s)]";
    vq::Line() << "V Saturation:  e = " << vse << " [m/s]" << "  h = " << vsh << " [m/s]";
    vq::Line() << "Maximum time limit simulated " << Nsteps * dt * 1e9 << " nanoseconds ";
  }
  const double tauIn = run.frontEndSetup ? run.frontEndSetup(s) : CsaInputTimeConstant(s);
  r.tauIn = tauIn;

  // --- Trapping ------------------------------------------------------------------------------------
  // A carrier type is trapped when the fluence and its own trapping constant are not zero.
  double trapE = 0, trapH = 0;  // probability of being trapped in one step
  const double betaE = s.GetBetaElectrons(), betaH = s.GetBetaHoles();
  if (fluence != 0 && (betaE != 0 || betaH != 0)) {
    const double bE = TrappingBetaElectrons(betaE, Tk);
    const double bH = TrappingBetaHoles(betaH, Tk);
    const double phi = fluence * 1e-14;
    vq::Line() << "Trapping: tau_e = 0.54 ns (phi/1e16)^-0.62, tau_h = tau_e beta_e/beta_h; beta(T) of Kramberger "
                  "et al., NIM A 481 (2002) 297";
    const double inf = std::numeric_limits<double>::infinity();
    const double tauE0 = ElectronTrappingTime(fluence);
    const double tauE = betaE != 0 ? tauE0 : inf;
    // Without an electron constant the hole time has no ratio to follow: the linear law 1/(beta phi).
    const double tauH = betaH == 0 ? inf : (bE != 0 ? tauE0 * bE / bH : 1 / (bH * phi));
    vq::Line() << "Electron lifetime: " << tauE << " [ns] " << "Holes lifetime: " << tauH << " [ns] ";
    vq::Line() << "(it was tau_e = " << 1 / (bE * phi) << " tau_h = " << 1 / (bH * phi) << ")";
    const double pE = (dt / 1e-9) / tauE, pH = (dt / 1e-9) / tauH;
    trapE = -std::expm1(-pE);
    trapH = -std::expm1(-pH);
    s.Show().ShowLifetimes(Format2f((dt / 1e-9) / pE), Format2f((dt / 1e-9) / pH));
  }
  const bool trapping = s.GetCCEOn() && (trapE > 0 || trapH > 0);

  if (plots.chist) {
    plots.chist->SetMarkerColor(2);
    plots.chist->SetMarkerStyle(2);
    plots.chist->SetMarkerSize(0.1);
  }
  if (plots.chhist) {
    plots.chhist->SetMarkerColor(4);
    plots.chhist->SetMarkerStyle(4);
    plots.chhist->SetMarkerSize(0.1);
  }
  if (plots.ctothist) {
    plots.ctothist->SetMarkerColor(3);
    plots.ctothist->SetMarkerStyle(3);
    plots.ctothist->SetMarkerSize(0.1);
  }

  const int type = s.GetParticleType();
  if (s.GetCalibFlag()) {
    // --- Calibration: a rectangular current pulse of L ns starting at 1 ns ----------------------
    const double L = s.GetCalibEntry();
    r.IMax = Nsteps;  // a pulse longer than the window keeps every sample
    for (int k = 0; k < Nsteps; ++k) {
      const double t = k * dt * 1e9;
      r.Itot[static_cast<std::size_t>(k)] = (t >= 1 && t < 1 + L) ? 1e-6 : 0.0;
      r.Qtot += r.Itot[static_cast<std::size_t>(k)] * dt;
      r.charge[static_cast<std::size_t>(k)] = r.Qtot;
      if (t >= 2 + L) {
        r.IMax = k;
        break;
      }
    }
    r.peak = 1e-6;
    std::ostringstream os = Text();
    os << " Done: Current pulse is " << L << " ns long ";
    s.Show().ShowStatus(os.str(), statuscolor::kGreen);
  } else {
    // --- Time loop -------------------------------------------------------------------------------
    const bool display = s.GetShowCur() && plots.pairCanvas;
    const bool cloud = s.GetChargeCloud();
    const bool cloudTerm = cloud && type != kAlphaTop && type != kAlphaBottom;
    const bool diffusion = s.Getdiffusionon();
    const bool gainOn = s.GetGainon();
    const bool absCur = s.Getabscuron();
    const double stepUm = dt * 1e6;
    const double T13 = T - 1.3, T03 = T - 0.3, T033 = T - 0.33;
    const double yLowDiff = ylow - 1, yHighDiff = yhigh + 1;
    double sigmaFactor = DiffusionSigma(1.0, Tk, dt);  // sigma = sigmaFactor sqrt(mu)
    if (!std::isfinite(sigmaFactor)) sigmaFactor = 0;
    const int cloudReach = static_cast<int>(std::floor(50 / binx + 1e-9));
    if (cloud) tables.EnsureCloud(XM * YM);

    WorkingSet work, born;
    work.Clear();
    born.Clear();
    for (int i = 0; i < nC; ++i) {
      const Carriers& c = carriers[static_cast<std::size_t>(i)];
      if (c.Getinside() == kDrifting) {
        work.Add(i, WrapX(c.Getx(), W), std::clamp(c.Gety(), 0.0, T), c.GetCharge() < 0 ? 0 : 1, c.GetGainPart());
      }
    }
    MotionDisplay motion;
    const int displayEvery = static_cast<int>(T / 30 + 1);
    long long stoppedCount = 0;
    double previousActive = 0;
    int gainModel = s.GetGainKind();
    const double yGain = s.GetYGain();
    auto writeBack = [&](std::size_t i, double x, double y, int state) {
      Carriers& c = carriers[static_cast<std::size_t>(work.slot[i])];
      c.Setx(x);
      c.Sety(y);
      c.SetVx(work.vx[i]);
      c.SetVy(work.vy[i]);
      c.Setinside(state);
    };

    int n = 0;
    for (; n < Nsteps; ++n) {
      if (s.Getstopped()) {
        r.stoppedDuringLoop = true;
        break;
      }
      motion.StartStep();
      gainModel = s.GetGainKind();
      // The gain models read the temperature entry as it is now: a change takes effect at the next step.
      if (gainOn) tables.EnsureGain(GainKey{&grid, &drift, YM, XM, gainModel, GainParamsFrom(s)}, grid, drift);
      if (n == 0 && batch && plots.enhist) {
        const bool alongX = type == kLaserEdge || s.GetParticleSource() == kSourceEdgeMipLandau;
        plots.enhist->Fill(static_cast<double>(nC / 2) * P / (alongX ? W : T));
      }

      const int nCStart = nC;
      double ie = 0, ih = 0, ieg = 0, ihg = 0;
      std::size_t keep = 0;
      const std::size_t count = work.Size();
      r.carrierSteps += static_cast<long long>(count);
      for (std::size_t i = 0; i < count; ++i) {
        double x = work.x[i], y = work.y[i];
        const int t = work.type[i];
        const int ix = std::min(static_cast<int>(x / binx), XM - 1);
        const int iy = std::min(static_cast<int>(y / biny), YM - 1);

        double Ec = 0;
        if (cloudTerm) {
          const double u = rng.Uniform(-1, 1);
          const std::size_t cell = static_cast<std::size_t>(iy) * static_cast<std::size_t>(XM) + static_cast<std::size_t>(ix);
          Ec = static_cast<double>(tables.field[cell]) * std::cos(kTwoPi * u);
        }
        const TransportTables::Node& nd = tables.Drift(t, iy, ix);
        const double Ex = nd.ex + Ec, Ey = nd.ey;
        const double mu = nd.mu;
        const double Vx = t == 0 ? -mu * Ex : mu * Ex;
        const double Vy = t == 0 ? -mu * Ey : mu * Ey;
        work.vx[i] = Vx;
        work.vy[i] = Vy;

        if (diffusion) {
          const bool outsideGain = y < yLowDiff || y > yHighDiff;
          const bool diffuses = t == 0 ? outsideGain && y > 1.3 && y < T13 : outsideGain;
          if (diffuses) {
            const double sigma = sigmaFactor * std::sqrt(mu);
            x = WrapX(x + sigma * rng.Gaus(), W);
            const double yd = y + sigma * rng.Gaus();
            if (yd > 1.3 && yd < T13 && (yd < ylow || yd > yhigh)) y = yd;
          }
        }

        // Ramo's theorem: i = q v . E_w, with the weighting field of the cell the step started in.
        const TransportTables::Weight& ew = tables.Weighting(iy, ix);
        const double w = ew.x * Vx + ew.y * Vy;
        const double di = t == 0 ? P * kQ * w : -P * kQ * w;
        if (work.gain[i]) (t == 0 ? ieg : ihg) += di;
        else (t == 0 ? ie : ih) += di;

        double yn = y + Vy * stepUm;
        double xn = x + Vx * stepUm;
        if (!(xn >= 0 && xn < W)) xn = WrapX(xn, W);
        bool stopped = false;
        if (!(yn > 0.3 && yn < T03) || Ex * Ex + Ey * Ey < 1e4) {
          stopped = true;
          ++stoppedCount;
        }
        if (yn < 0.3) yn = 0.33;
        if (yn > T03) yn = T033;

        if (display) motion.Add(xn, yn, t);
        if (cloud) {
          const int cx = std::min(static_cast<int>(xn / binx), XM - 1);
          const int cy = std::min(static_cast<int>(yn / biny), YM - 1);
          const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(XM) + static_cast<std::size_t>(cx);
          if (!tables.netMark[c]) {
            tables.netMark[c] = 1;
            tables.netCells.push_back(static_cast<int>(c));
          }
          tables.net[c] += static_cast<float>(t == 0 ? -P : P);
        }

        if (gainOn) {
          const int iyn = std::min(static_cast<int>(yn / biny), YM - 1);
          double g = 1;
          const int k0 = std::min(iy, iyn), k1 = std::max(iy, iyn);
          for (int k = k0; k < k1; ++k) g *= tables.Gain(t, k, ix);
          if (g > 1.001) {
            const double m = g - 1;
            if (m > 20) {
              const int k = std::max(k1 - 1, 0);
              const double Ebar = (drift(k, ix).GetFieldy() + drift(k > 0 ? k - 1 : 0, ix).GetFieldy()) / 2;
              vq::Line() << "Local E = " << Ebar * 1e-5 << " [kV/cm] " << "  Gain = " << m;
              vq::Line() << "The diode is in breakdown!";
              vq::Line() << "Reduce the gain to continue";
              Fail(r, s, "The diode is in breakdown! the program stops ");
              r.nC = nC;
              return 1;
            }
            int pairs = static_cast<int>(m);
            if (m - pairs > rng.Rndm()) ++pairs;
            if (static_cast<long long>(capacity) - nC < 50) {
              vq::Line() << " Warning: ";
              vq::Line() << " Carriers array at the limit, the program stops";
              vq::Line() << " Reduce your Gain Scale ";
              vq::Line() << " You created more than " << nC << " particles";
              std::ostringstream os = Text();
              os << "More than " << nC << " particles, the program stops";
              Fail(r, s, os.str());
              r.nC = nC;
              return 1;
            }
            for (int p = 0; p < pairs; ++p) {
              const double px = WrapX(x + rng.Gaus() * 0.5, W);
              for (int c = 0; c < 2; ++c) {
                Carriers& rec = carriers[static_cast<std::size_t>(nC + c)];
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
        if (trapping) {
          const double p = t == 0 ? trapE : trapH;
          if (p > 0 && p >= rng.Rndm()) {
            trapped = true;
            ++stoppedCount;
          }
        }
        if (trapped) {
          writeBack(i, x, y, kStopped);
        } else if (stopped) {
          writeBack(i, xn, yn, kStopped);
        } else {
          // Still drifting: keep it, in slot order, for the next step.
          work.slot[keep] = work.slot[i];
          work.x[keep] = xn;
          work.y[keep] = yn;
          work.vx[keep] = work.vx[i];
          work.vy[keep] = work.vy[i];
          work.type[keep] = work.type[i];
          work.gain[keep] = work.gain[i];
          ++keep;
        }
      }
      work.slot.resize(keep);
      work.x.resize(keep);
      work.y.resize(keep);
      work.vx.resize(keep);
      work.vy.resize(keep);
      work.type.resize(keep);
      work.gain.resize(keep);
      if (born.Size() > 0) {
        for (std::size_t b = 0; b < born.Size(); ++b) {
          work.Add(born.slot[b], born.x[b], born.y[b], born.type[b], true);
        }
        born.Clear();
      }

      // The field of the charge cloud for the next step: 12000 V/m per net carrier at 1 um, falling
      // as 1/distance, along x within 50 um (the program's own model of the cloud's repulsion).
      if (cloud) {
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
            const float f = static_cast<float>(50.0 * 240.0 * q / (m * binx));
            for (int side = -1; side <= 1; side += 2) {
              const double xm = xc + side * m * binx;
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
      if (display) motion.Flush(plots, P);

      if (absCur) {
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
      r.IMax = n;
      const double active = static_cast<double>(nCStart) - static_cast<double>(stoppedCount);

      const double small = 5e-9;
      const bool quiet = std::fabs(r.Itot[sn]) < small && std::fabs(ie) < small && std::fabs(ih) < small &&
                         std::fabs(ieg) < small && std::fabs(ihg) < small;
      if (n * dt > 0.1 * 1e-9 && quiet && n > 10 &&
          (active < 300 || (active < 500 && std::fabs(active - previousActive) / active < 0.01))) {
        if (!batch) vq::Line() << " ========= Results =================";
        vq::Line() << "Current at 0 in  = " << r.IMax * dt * 1e9 << " nanoseconds. Still active carriers = " << active;
        ++n;
        break;
      }
      previousActive = active;
      if (!batch && n % 20 == 0) {
        std::ostringstream os = Text();
        os << " Calculating current: Time   " << n * dt * 1e9 << " [ns] " << " Active carriers = " << active;
        s.Show().ShowStatus(os.str(), statuscolor::kRed);
      }

      if (display && n % displayEvery == 0) {
        kit::Canvas& canvas = *plots.pairCanvas;
        if (n == 0) {
          canvas.Clear();
          canvas.Divide(2, 1, 0.004, 0.004);
          for (int p = 1; p <= 2; ++p) {
            if (std::shared_ptr<kit::Pad> pad = canvas.GetPad(p)) {
              pad->SetLogy(0);
              pad->SetLogz(1);
              if (p == 2) pad->SetRightMargin(0.1);
            }
          }
          const double pitchUm = grid.Getpitch() / 10 * binx;
          const double z = pitchUm > 30 ? pitchUm : 30;
          motion.zoomLo = motion.boxMinX - z;
          motion.zoomHi = motion.boxMaxX + z;
          kit::Hist2F* maps[2] = {plots.chist.get(), plots.chhist.get()};
          const char* titles[2] = {" e^{-} Charge Distribution", "h^{+} Charge Distribution"};
          for (int h = 0; h < 2; ++h) {
            if (!maps[h]) continue;
            maps[h]->SetTitle(titles[h]);
            maps[h]->SetStats(false);
            for (char axis : {'X', 'Y'}) {
              maps[h]->SetTitleSize(0.05, axis);
              maps[h]->SetLabelSize(0.045, axis);
            }
            maps[h]->SetMaximum(35 * yGain);
            maps[h]->SetAxisRange(motion.zoomLo, motion.zoomHi, 'X');
            maps[h]->SetBinRange(0, YM, 'Y');
          }
          const double height = static_cast<int>(std::max(1.0, s.GetYMax() / 50));
          const double left = (XM / 2 + 1 - grid.Getwidth() / 2) * binx;
          const double right = (XM / 2 + 1 + grid.Getwidth() / 2) * binx;
          const double shift[3] = {0, -grid.Getpitch() * binx, grid.Getpitch() * binx};
          for (int b = 0; b < 3; ++b) {
            const double x1 = std::clamp(left + shift[b], motion.zoomLo, motion.zoomHi);
            const double x2 = std::clamp(right + shift[b], motion.zoomLo, motion.zoomHi);
            motion.boxes[b] = std::make_shared<kit::Box>(x1, T - 1, x2, T - 1 + height);
            motion.boxes[b]->SetFillColor(1);
          }
          motion.time = std::make_shared<kit::Text>(motion.zoomLo + 5, 10, "");
        }
        std::ostringstream os = Text();
        os << " Time = " << n * dt * 1e9 << " [ns]";
        motion.time->SetText(os.str());
        const bool neighbours = s.GetNStrips() >= 2;
        for (int p = 1; p <= 2; ++p) {
          std::shared_ptr<kit::Pad> pad = canvas.cd(p);
          std::shared_ptr<kit::Hist2F> map = p == 1 ? plots.chist : plots.chhist;
          if (map) pad->Draw(map, p == 1 ? "COLZ BB FB" : "COLZ");
          pad->Draw(motion.boxes[0]);
          if (neighbours) {
            pad->Draw(motion.boxes[1]);
            pad->Draw(motion.boxes[2]);
          }
          if (p == 1) pad->Draw(motion.time);
        }
        canvas.Update();
        s.Show().CanvasChanged("DriftPCanvas");
      }
    }
    r.steps = n;

    // Carriers still drifting keep their last position and velocity in their records.
    for (std::size_t i = 0; i < work.Size(); ++i) writeBack(i, work.x[i], work.y[i], kDrifting);
    if (cloud && plots.exthist) {
      kit::Hist2F::Editor e = plots.exthist->Edit();
      e.Reset();
      float* data = e.Data();
      for (int c : tables.fieldCells) {
        const int bx = c % XM + 1, by = c / XM + 1;
        if (bx <= e.Nx() && by <= e.Ny()) data[e.Index(bx, by)] = tables.field[static_cast<std::size_t>(c)];
      }
    }

    vq::Line() << "Done: Current = 0 at Time = " << r.IMax * dt * 1e9 << " ns; Current steps IMax = " << r.IMax;
    s.Show().ShowStatus("Done with current, now drawing currents...", statuscolor::kRed);

    if (!batch && plots.pairCanvas && plots.enhist &&
        (type == kMipUniform || type == kMipNonUniform || type == kMipLandau || type == kLaserTop ||
         type == kLaserEdge)) {
      kit::Canvas& canvas = *plots.pairCanvas;
      canvas.Clear();
      std::shared_ptr<kit::Pad> pad = canvas.cd(1);
      pad->SetLogy(0);
      plots.enhist->SetTitle("Initial # of e/h per micron ");
      plots.enhist->SetXTitle("# of e/h per micron");
      plots.enhist->SetRangeUser(0, 500);
      plots.enhist->SetYTitle("Entries");
      if (plots.setHStyle) plots.setHStyle(*plots.enhist, 0.05);
      pad->Draw(plots.enhist);
      canvas.Update();
      s.Show().CanvasChanged("DriftPCanvas");
    }

    // --- Gain correction -------------------------------------------------------------------------
    // An event without primary charge has gain 1.
    const double primary = r.Qe + r.Qh;
    const double G = primary != 0 ? r.Qtot / primary : 1.0;
    double scale = 1;
    if (s.GetForceGain() && std::fabs(G - 1) >= 0.1) {
      scale = static_cast<float>((s.GetYGain() - 1) / (static_cast<float>(G) - 1));
    }
    r.gain = G;
    r.gainScale = scale;
    std::shared_ptr<kit::Pad> driftPad = plots.driftCanvas ? plots.driftCanvas->cd(0) : nullptr;
    if (s.GetForceGain()) {
      const double corrected = primary != 0 ? scale * (r.Qeg + r.Qhg) / primary + 1 : 1.0;
      vq::Line() << "Forced gain: Gain in simulation = " << G << " Gain after corrections  = " << corrected
                 << " Gain requested = " << s.GetYGain();
      if (driftPad) {
        std::ostringstream os = Text();
        os << "Un-forced Gain = " << G;
        driftPad->Draw(std::make_shared<kit::Text>(20, s.GetYMax() / 3, os.str()));
        plots.driftCanvas->Update();
      }
    }
    vq::Line() << "Gain in simulation = " << G;
    if (driftPad) {
      driftPad->Draw(std::make_shared<kit::Text>(20, s.GetYMax() / 3, " Gain = " + Format3(G)));
      driftPad->Draw(std::make_shared<kit::Text>(20, s.GetYMax() / 4, " Q = " + Format3(r.Qtot * 1e15) + " [fQ]"));
      plots.driftCanvas->Update();
      s.Show().CanvasChanged("DriftCanvas");
    }

    // --- Resampling for display ------------------------------------------------------------------
    r.Qe = r.Qh = r.Qeh = r.Qeg = r.Qhg = r.Qegh = r.Qee = r.Qhh = r.Qtot = 0;
    const std::size_t valid = static_cast<std::size_t>(r.IMax) + 1;
    std::vector<double> stage[5];
    for (std::vector<double>& v : stage) v.assign(valid, 0.0);
    for (std::size_t k = 0; k < valid; ++k) {
      stage[1][k] = r.Ie[k];
      stage[2][k] = r.Ih[k];
      stage[3][k] = r.Ieg[k] * scale;
      stage[4][k] = r.Ihg[k] * scale;
      stage[0][k] = stage[1][k] + stage[2][k] + stage[3][k] + stage[4][k];
      r.Itot[k] = r.Ie[k] = r.Ih[k] = r.Ieg[k] = r.Ihg[k] = 0;
    }
    const int f = static_cast<int>(std::max(2e-12, dt) / dt);
    r.resampling = f;
    vq::Line() << "Undersampling for display = " << f;
    dt = f * dt;
    std::size_t j = 0;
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
    r.IMax = r.IMax / f;
    const double extended = r.IMax + 3 * tauIn / dt;
    r.IMax = std::isfinite(extended) ? std::min(SampleCount(extended, Nsteps), Nsteps) : Nsteps;
  }
  r.dt = dt;
  r.nC = nC;
  r.timeSpan = r.IMax * dt;

  vq::Line() << "Integral of current: " << r.Qtot * 1e15 << " [fC] ";
  r.time.resize(static_cast<std::size_t>(r.IMax));
  for (int k = 0; k < r.IMax; ++k) r.time[static_cast<std::size_t>(k)] = k * dt;
  return 0;
}

#include "solver/CutAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "settings/Console.h"
#include "solver/Field.h"
#include "solver/Potentials.h"

// Critical field of avalanche breakdown in silicon, E = 400 / (1 - log10(N / 1e16 cm^-3) / 3) kV/cm
// (S. M. Sze, K. K. Ng, Physics of Semiconductor Devices, 3rd ed., Wiley, 2007). N in cm^-3.
double BreakdownField(double N) {
  const double denominator = 1.0 - (1.0 / 3.0) * std::log10(std::fabs(N) / 1e16);
  if (denominator <= 0) return 400;
  const double e = 400 / denominator;
  return e < 0 ? 400 : e;
}

// Multiplication of a carrier over a path: M = exp(integral of alpha dy), the integral taken by the
// trapezoidal rule over one step (S. M. Sze, K. K. Ng, Physics of Semiconductor Devices, 3rd ed.,
// Wiley, 2007). alpha in 1/m, step in um.
double LocalGain(double alphaA, double alphaB, double stepUm) {
  return std::exp((alphaA + alphaB) / 2 * stepUm * 1e-6);
}

// Electron impact ionisation after W. S. Massey, S. A. David, G. J. Rees, IEEE Trans. Electron
// Devices 53 (2006) 2328, with the program's logarithmic field terms: alpha in 1/cm at F V/cm, the
// length 1/alpha returned in um. E in kV/cm, T in K, qPhi in V/cm.
double ElectronGainLength(double E, double T, double qPhi) {
  const double F = 1000 * E;
  const double lnF = std::log(F);
  const double alpha =
      443000 * (7.8 - 0.577 * lnF) * std::exp(-(5.58 - 0.382 * lnF) * (966000 + 499 * T + qPhi) / F) * 1e-4;
  return 1 / alpha;
}

CutAnalysis AnalyseCut(const Potentials& grid, const FieldGrid& drift, int column, int gainKind,
                       const GainParams& params, float implantLow, GainRegion prior) {
  CutAnalysis a;
  a.region = prior;
  const int xmax = grid.GetXMAX();
  const int ymax = grid.GetYMAX();
  const double biny = grid.GetBinSizey();
  const int ix = std::clamp(column, 0, std::max(0, xmax - 1));
  a.column = ix;
  const int rows = std::max(0, ymax - 1);
  a.y.resize(rows);
  a.field.resize(rows);
  a.breakdown.resize(rows);
  a.gainElectrons.resize(rows);
  a.gainHoles.resize(rows);

  auto fieldAt = [&](int row) { return drift(row, ix).Getabs(); };
  double ge = 1, gh = 1;
  for (int i = 0; i < rows; ++i) {
    const double y = i * biny;
    // The back row is an electrode: its doping is that of the row above.
    const double N = std::fabs(grid.Getdopyx(i == 0 ? std::min(1, ymax - 1) : i, ix));
    const double ebd = BreakdownField(N * 1e-6);
    const double E = fieldAt(i) / 1e5;

    double lge = LocalGain(GetGainvalue(params, fieldAt(i), -1, gainKind),
                           GetGainvalue(params, fieldAt(i + 1), -1, gainKind), biny);
    double lgh = LocalGain(GetGainvalue(params, fieldAt(i), +1, gainKind),
                           GetGainvalue(params, fieldAt(i + 1), +1, gainKind), biny);
    if (lge > 100) {
      a.warnings.push_back({y, false});
      lge = 1;
    }
    if (lgh > 100) {
      a.warnings.push_back({y, true});
      lgh = 1;
    }
    const double geBefore = ge;
    if (i >= 1) {
      ge = lge * ge;
      gh = lgh * gh;
    }
    if (ge > 1.01 && a.region.ygainlow == 0) a.region.ygainlow = static_cast<float>((i - 1) * biny);
    // Growth below single precision does not count as growth.
    if (ge > 1.01 && static_cast<float>(ge) > static_cast<float>(geBefore))
      a.region.ygainhigh = static_cast<float>((i + 1) * biny);
    if (y < implantLow) a.ebias = E;
    a.emax = std::max(a.emax, E);
    a.emin = std::min(a.emin, E);
    a.gmax = std::max(a.gmax, ge);

    a.y[i] = y;
    a.field[i] = E;
    a.breakdown[i] = ebd;
    a.gainElectrons[i] = ge;
    a.gainHoles[i] = gh;
  }
  a.lastGainElectrons = ge;
  a.lastGainHoles = gh;
  const double qPhi = params.quenchOn ? params.quenchCoef * params.fluence : 0.0;
  a.gainLength = ElectronGainLength(a.emax, params.temperature, qPhi);
  if (a.lastGainElectrons > 1.05) a.region.gainon = true;
  return a;
}

void PrintCutAnalysis(const CutAnalysis& a, bool batchOn) {
  for (const GainWarning& w : a.warnings) {
    if (w.hole) {
      vq::Line() << " Problem in computing Gain for holes at  position = " << w.y << " micron, LocalGain_h set to 1 ";
    } else {
      vq::Line() << " Problem in computing Gain for electrons at  position = " << w.y << " micron, LocalGain set to 1 ";
    }
  }
  if (a.emin == 0) vq::Line() << " Drift Field Amplitude = 0 !! Decrease DJ Current or Increase Bias";
  vq::Line() << "Total field = " << a.emax << "Fraction due to Bias = " << a.ebias / a.emax;
  vq::Line() << "Field due to Bias: " << a.ebias << " kV/cm. Field due to gain layer: " << (a.emax - a.ebias)
             << " kV/cm. Fraction of field due to doping: " << (1 - a.ebias / a.emax);
  vq::Line() << "Electron gain length = " << std::setprecision(3) << a.gainLength << " [um] at E field: " << a.emax
             << " [kV/cm]";
  if (batchOn) return;
  if (a.region.gainon) {
    vq::Line() << "Detector with internal gain. Gain region extends from y = " << a.region.ygainlow << " to "
               << a.region.ygainhigh << " micron";
  } else {
    vq::Line() << "Detector without internal gain.";
  }
}

namespace {
std::string ThreeDigits(double v) {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << std::setprecision(3) << v;
  return os.str();
}

// "%g" in the C locale.
std::string G(double v) {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << v;
  return os.str();
}
}  // namespace

CutLabels LabelsOf(const CutAnalysis& a) {
  CutLabels l;
  l.maxField = " Max E =  " + ThreeDigits(a.emax) + " [kV/cm]";
  l.bulkField = "Bulk E =  " + ThreeDigits(a.ebias) + " [kV/cm]";
  l.gainLength = "El. gain length =  " + ThreeDigits(a.gainLength) + " [um]";
  l.gainElectrons = " Gain_electron =  " + G(a.lastGainElectrons);
  l.gainHoles = " Gain_holes =  " + G(a.lastGainHoles);
  return l;
}

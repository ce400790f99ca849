#include "solver/GainLayer.h"

#include <cmath>
#include <iomanip>

#include "material/Material.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "solver/Potentials.h"

namespace {
constexpr double kQ = material::kElementaryChargeCoulomb;
constexpr double kEps = material::kSolverPermittivityFPerM;
}  // namespace

double DopingRemovalConstant(double N, int mode, int particleIrr, double speciesScale) {
  if (N == 0) return 0.0;
  const double aN = std::fabs(N);
  if (mode == 1) {
    // Acceptor removal in the gain implant: c0 = sigma * N_Si * f(N) / N with N_Si = 5e22 cm^-3, the
    // removal cross-section 7.5e-22 cm^2 and the fraction f of dopant atoms that can be deactivated,
    // divided by the removal scale of the species (carbon co-implantation slows the removal). Empirical
    // fit to LGAD data, cf. M. Ferrero et al., Nucl. Instrum. Meth. A 919 (2019) 16. Units: cm^-3, cm^2.
    const double f = 1.0 / (1.0 + std::pow(4.5e16 / aN, 2.0 / 3.0));
    const double c0 = 5e22 * 7.5e-22 * f / aN;
    return c0 / (speciesScale > 0 ? speciesScale : 1.0);
  }
  if (particleIrr == kNeutrons) {
    // Bulk: acceptor removal, c = 9e-7 N^-0.57 (empirical fit of this program), and donor removal
    // c N = 0.1 cm^-1 (M. Moll, PhD thesis, Universitaet Hamburg, 1999). Units: cm^-3, cm^2.
    return N < 0 ? 9e-7 * std::pow(aN, -0.57) : 0.1 / aN;
  }
  if (particleIrr == kProtonsPions) {
    // Charged hadrons remove acceptors only, c = 2e-9 N^-0.39 (empirical fit of this program).
    return N < 0 ? 2e-9 * std::pow(aN, -0.39) : 0.0;
  }
  return 0.0;
}

double DopingSurvivalFraction(double N, double fluence, int mode, int particleIrr, double speciesScale) {
  return std::exp(-DopingRemovalConstant(N, mode, particleIrr, speciesScale) * fluence);
}

double InitialDopingRem(const Settings& s, double N, double fluence, int mode) {
  const double c = DopingRemovalConstant(N, mode, s.CallGetParticleIrr(), s.GetDopingGLScale());
  if (mode == 1) vq::Line() << "Density = " << N << " [n/cm3];  c = " << c;
  return std::exp(-c * fluence);
}

void SetDopinggainlayerValue(Settings& s, double value) {
  const double sign = s.CallGetDopingBulk() == kPType ? -1.0 : 1.0;
  s.SetDopinggainlayerValue(sign * value * 1e16 * 1e6);
}

double UniformLayerDepletionVoltage(double N, double lengthUm) {
  // Full-depletion voltage of a uniformly doped layer, V = q N L^2 / (2 eps) (S. M. Sze, Physics of
  // Semiconductor Devices, Wiley, 1981). N in m^-3, L in um, V in volts.
  return kQ * N / (2 * kEps) * 1e-12 * lengthUm * lengthUm;
}

double GainRegionDepletionVoltage(double layerVoltage, double depthUm, double lengthUm) {
  // The implant plus the undoped layer of depth d = D - 0.3 um above it: V_layer (1 + 2 d / L) for a
  // uniform layer (the same abrupt-junction relation), times an empirical 0.9 for the implant's tails.
  const double d = depthUm - 0.3;
  const double extra = lengthUm > 0 ? 2.0 * d / lengthUm : 0.0;
  return 0.9 * layerVoltage * (1.0 + extra);
}

void SetGainLayerVdepletion(Settings& s, double N) {
  // A depletion voltage is a magnitude, whatever the sign convention of the doping passed in.
  N = std::fabs(N);
  const double v = UniformLayerDepletionVoltage(N, s.GetGainLength());
  double f = 1.0;
  if (N != 0 && s.GetInitialDopRemoval())
    f = InitialDopingRem(s, s.GetDopinggainlayerValue() * 1e-6, s.GetFluence(), 1);
  s.SetGainLayerVdepletion(v * f);
  SetGainRegionVdepletion(s, N);
}

void SetGainRegionVdepletion(Settings& s, double N) {
  N = std::fabs(N);
  const double D = s.GetGainDepth();
  const double L = s.GetGainLength();
  const double tail = 0.03 * N * kQ / (2 * kEps) * 1e-12 * (D - 0.3) * (D - 0.3);
  s.SetGainRegionVdepletion(GainRegionDepletionVoltage(s.GetGainLayerVdepletion(), D, L));
  vq::Line() << "Gain layer region V depletion: " << std::setprecision(3) << s.GetGainRegionVdepletion() << " [V]";
  vq::Line() << "Bias for tail depletion: " << std::setprecision(3) << tail << " [V]";
}

namespace {
// The doping whose depletion a set-up computes: the peak, halved for a profile that falls off.
double SetUpDepletionDoping(const Settings& s, double peak) {
  return s.GetGainExp() == 0 ? std::fabs(peak) : std::fabs(peak) / 2;
}
}  // namespace

void SetUpGainLayer(Settings& s, double dopLevEntry) {
  SetDopinggainlayerValue(s, dopLevEntry);
  if (s.GetGainDoping() != 0) {
    SetGainLayerVdepletion(s, SetUpDepletionDoping(s, s.GetDopinggainlayerValue()));
  } else {
    s.SetGainLayerVdepletion(0);
    s.SetGainRegionVdepletion(0);
  }
}

GainLayerPreview PreviewGainLayer(const Settings& s, double dopLevEntry, double biasEntry, double fluence) {
  GainLayerPreview p;
  const double sign = s.CallGetDopingBulk() == kPType ? -1.0 : 1.0;
  p.dopinggainlayerValue = sign * dopLevEntry * 1e16 * 1e6;
  if (s.GetGainDoping() != 0) {
    const double N = SetUpDepletionDoping(s, p.dopinggainlayerValue);
    double f = 1.0;
    if (N != 0 && s.GetInitialDopRemoval())
      f = DopingSurvivalFraction(p.dopinggainlayerValue * 1e-6, fluence, 1, s.CallGetParticleIrr(),
                                 s.GetDopingGLScale());
    p.gainLayerVdepletion = UniformLayerDepletionVoltage(N, s.GetGainLength()) * f;
    p.gainRegionVdepletion = GainRegionDepletionVoltage(p.gainLayerVdepletion, s.GetGainDepth(), s.GetGainLength());
  }
  p.vBias = biasEntry - p.gainRegionVdepletion;
  return p;
}

namespace {
bool JunctionAtStrips(const Settings& s) {
  return s.CallGetDopingStrip() != s.CallGetDopingBulk();
}
}  // namespace

float Getygainlayerlow(const Settings& s, const Potentials& grid) {
  const double T = grid.GetThicknessUm();
  const double D = s.GetGainDepth();
  const double L = s.GetGainLength();
  if (JunctionAtStrips(s)) {
    if (!(T > 0)) return 0.0f;
    return static_cast<float>((T - D - L) * grid.GetYMAX() * grid.GetBinSizey() / T);
  }
  return static_cast<float>(D);
}

float Getygainlayerhigh(const Settings& s, const Potentials& grid) {
  const double T = grid.GetThicknessUm();
  const double D = s.GetGainDepth();
  const double L = s.GetGainLength();
  if (JunctionAtStrips(s)) {
    if (!(T > 0)) return 0.0f;
    return static_cast<float>((T - D) * grid.GetYMAX() * grid.GetBinSizey() / T);
  }
  return static_cast<float>(D + L);
}

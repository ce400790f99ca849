#include "solver/ImpactIonisation.h"

#include <cmath>

#include "material/ImpactIonisationCoefficients.h"
#include "settings/Settings.h"

GainParams GainParamsFrom(const Settings& s) {
  GainParams p;
  p.temperature = s.GetTemperatureEntry();
  p.quenchOn = s.GetGainQuenching();
  p.quenchCoef = s.GetQuenchCoef();
  p.fluence = s.GetFluence();
  return p;
}

// R. van Overstraeten, H. de Man, Solid-State Electronics 13 (1970) 583, with the temperature factor
// gamma of the optical-phonon energy. E in V/cm, alpha in 1/cm.
double VanOverstraetenDeMan(double E, int charge, double T) {
  using namespace material;
  const double hw = kOpticalPhononEnergyEv, kT0 = kThermalEnergyAt298KEv;
  const double gamma = std::tanh(hw / (2 * kT0)) / std::tanh(hw / (2 * kT0 * T / kVanOverstraetenReferenceK));
  const VanOverstraetenDeManCoefficients& c = charge < 0 ? kVanOverstraetenElectrons : kVanOverstraetenHoles;
  return gamma * c.aPerCm * std::exp(-gamma * c.bVPerCm / E);
}

// Massey model: D. J. Massey, J. P. R. David, G. J. Rees, IEEE Trans. Electron Devices 53 (2006)
// 2328; holes as published, electrons with the field-dependent prefactor and exponent of this
// program's LGAD variant; qPhi is the quenching of the threshold field by fluence. E in V/cm, alpha in
// 1/cm.
double Massey(double E, int charge, double T, double qPhi) {
  if (charge > 0) {
    const material::MasseyHoleCoefficients& h = material::kMasseyHoles;
    return h.aPerCm * std::exp(-(h.bVPerCm + h.cVPerCmK * T + qPhi) / E);
  }
  const material::MasseyElectronCoefficients& e = material::kMasseyElectrons;
  const double lnE = std::log(E);
  return e.aPerCm * (e.a0 + e.a1 * lnE) * std::exp(-(e.s0 + e.s1 * lnE) * (e.bVPerCm + e.cVPerCmK * T + qPhi) / E);
}

// Y. Okuto, C. R. Crowell, Solid-State Electronics 18 (1975) 161, with exponent m = 2 applied to the
// exponential factor as a whole. E in V/cm, alpha in 1/cm.
double OkutoCrowell(double E, int charge, double T) {
  const double dT = T - material::kOkutoCrowellReferenceK;
  const material::OkutoCrowellCoefficients& c =
      charge < 0 ? material::kOkutoCrowellElectrons : material::kOkutoCrowellHoles;
  const double x = std::exp(-c.bVPerCm * (1 + c.dPerK * dT) / E);
  return c.aPerV * (1 + c.cPerK * dT) * E * x * x;
}

// Bologna model: M. Valdinoci et al., SISPAD 1999, alpha = E / (A + B exp(D / (E + C))), A and B in
// V, C and D in V/cm, E in V/cm, alpha in 1/cm.
double Bologna(double E, int charge, double T) {
  double A, B, C, D;
  if (charge < 0) {
    const material::BolognaElectronCoefficients& e = material::kBolognaElectrons;
    A = e.a0 + e.a1 * std::pow(T, e.aExp);
    B = e.b0;
    C = e.c0 + e.c1 * T + e.c2 * T * T;
    D = e.d0 + e.d1 * T + e.d2 * T * T;
  } else {
    const material::BolognaHoleCoefficients& h = material::kBolognaHoles;
    A = h.a0 + h.a1 * T;
    B = h.b0 * std::exp(h.b1 * T);
    C = h.c0 * std::pow(T, h.cExp);
    D = h.d0 + h.d1 * T + h.d2 * T * T;
  }
  return E / (A + B * std::exp(D / (E + C)));
}

double GetGainvalue(const GainParams& p, double field, int charge, int model) {
  const double E = 0.01 * field;  // V/cm
  if (!(E > 0) || !std::isfinite(E)) return 0.0;
  const double T = p.temperature;
  double alpha = 0;
  switch (model) {
    case kVanOverstraeten:
      alpha = VanOverstraetenDeMan(E, charge, T);
      break;
    case kMassey:
      alpha = Massey(E, charge, T, p.quenchOn ? p.quenchCoef * p.fluence : 0.0);
      break;
    case kOkutoCrowell:
      alpha = OkutoCrowell(E, charge, T);
      break;
    case kBologna:
      alpha = Bologna(E, charge, T);
      break;
    default:
      return 0.0;
  }
  // Beyond their range some parametrisations turn negative (Massey electrons above 743 kV/cm).
  if (!(alpha > 0) || !std::isfinite(alpha)) return 0.0;
  return 100 * alpha;
}

double GetGainvalue(const Settings& s, double field, int charge, int model) {
  return GetGainvalue(GainParamsFrom(s), field, charge, model);
}

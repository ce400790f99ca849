#include "solver/ImpactIonisation.h"

#include <cmath>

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
// gamma of the optical-phonon energy 0.063 eV (kT = 0.0257 eV at 298 K); one set of constants over the
// whole field range. E in V/cm, alpha in 1/cm.
double VanOverstraetenDeMan(double E, int charge, double T) {
  const double gamma = std::tanh(0.063 / (2 * 0.0257)) / std::tanh(0.063 / (2 * 0.0257 * T / 298));
  const double a = charge < 0 ? 7.03e5 : 1.582e6;  // 1/cm
  const double b = charge < 0 ? 1.231e6 : 2.036e6;  // V/cm
  return gamma * a * std::exp(-gamma * b / E);
}

// Massey model: D. J. Massey, J. P. R. David, G. J. Rees, IEEE Trans. Electron Devices 53 (2006)
// 2328; holes as published, electrons with the field-dependent prefactor and exponent of this
// program's LGAD variant; qPhi is the quenching of the threshold field by fluence. E in V/cm, alpha in
// 1/cm.
double Massey(double E, int charge, double T, double qPhi) {
  if (charge > 0) return 1.13e6 * std::exp(-(1.71e6 + 1090 * T + qPhi) / E);
  const double lnE = std::log(E);
  return 4.43e5 * (7.8 - 0.577 * lnE) * std::exp(-(5.58 - 0.382 * lnE) * (841250 + 998 * T + qPhi) / E);
}

// Y. Okuto, C. R. Crowell, Solid-State Electronics 18 (1975) 161, with exponent m = 2 applied to the
// exponential factor as a whole. E in V/cm, alpha in 1/cm.
double OkutoCrowell(double E, int charge, double T) {
  const double dT = T - 298;
  const double a = charge < 0 ? 0.8 : 0.3;            // 1/V
  const double b = charge < 0 ? 4.81e5 : 6.53e5;      // V/cm
  const double c = charge < 0 ? 3.05e-4 : 5.35e-4;    // 1/K
  const double d = charge < 0 ? 6.86e-4 : 5.67e-4;    // 1/K
  const double x = std::exp(-b * (1 + d * dT) / E);
  return a * (1 + c * dT) * E * x * x;
}

// Bologna model: M. Valdinoci et al., SISPAD 1999, alpha = E / (A + B exp(D / (E + C))), A and B in
// V, C and D in V/cm, E in V/cm, alpha in 1/cm.
double Bologna(double E, int charge, double T) {
  double A, B, C, D;
  if (charge < 0) {
    A = 4.3383 - 2.42e-12 * std::pow(T, 4.1233);
    B = 0.235;
    C = 16800 + 4.3796 * T + 0.13 * T * T;
    D = 1.233e6 + 1203.9 * T + 0.567 * T * T;
  } else {
    A = 2.376 + 0.01033 * T;
    B = 0.177 * std::exp(-0.002178 * T);
    C = 0.00947 * std::pow(T, 2.49);
    D = 1.4043e6 + 2974.4 * T + 1.48 * T * T;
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

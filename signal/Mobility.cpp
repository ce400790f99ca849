#include "signal/Mobility.h"

#include <cmath>

#include "settings/Console.h"
#include "settings/Settings.h"

double Vsat_e(double T, int det) {
  double v = 0;
  // Silicon: Canali et al., IEEE Trans. Electron Devices 22 (1975) 1045 (1.07e7 cm/s at 300 K).
  if (det == kSilicon) v = 1.07e5 * std::pow(300.0 / T, 0.87);
  // Diamond and 4H-SiC: the program's own value (measured diamond: about 0.96e5 m/s, Pernegger et
  // al., J. Appl. Phys. 97 (2005) 073704; 4H-SiC electrons about 2.0e5 m/s).
  if (det == kDiamond || det == kSiC) v = 2.7e5;
  return static_cast<float>(v);
}

double Vsat_h(double T, int det) {
  double v = 0;
  // Silicon: Canali et al., IEEE Trans. Electron Devices 22 (1975) 1045 (8.37e6 cm/s at 300 K).
  if (det == kSilicon) v = 8.37e4 * std::pow(300.0 / T, 0.52);
  // Diamond and SiC: the program's own value (measured diamond holes about 1.4e5 m/s, Pernegger 2005).
  if (det == kDiamond || det == kSiC) v = 2.7e5;
  return static_cast<float>(v);
}

double FluenceMobilityFactor(double fluence) {
  // The program's own parametrisation, min(1, 1.8548 (phi/1e15)^-0.46); no published source is known.
  const double r = 0.35 / std::pow(fluence / 1e15, 0.46) / 0.18869999999999998;
  return r < 1 ? r : 1.0;
}

double Mu_e(double T, int det, double fluence) {
  const double f = FluenceMobilityFactor(fluence);
  if (f < 1) vq::Line() << "Electron/holes mobility reduced due to fluence by = " << f;
  double mu0 = 0;
  // Silicon lattice mobility 1417 cm^2/Vs with T^-2.5 (as in common device simulation).
  if (det == kSilicon) mu0 = 0.1417 * std::pow(T, -2.5) / std::pow(300.0, -2.5);
  // Diamond: the program's own value (single crystal measures 0.17-0.18, Pernegger 2005).
  if (det == kDiamond) mu0 = 0.18;
  // 4H-SiC: 800 cm^2/Vs with silicon's temperature law.
  if (det == kSiC) mu0 = 0.08 * std::pow(T, -2.5) / std::pow(300.0, -2.5);
  return mu0 * f;
}

double Mu_h(double T, int det, double fluence) {
  const double f = FluenceMobilityFactor(fluence);
  double mu0 = 0;
  // Silicon lattice mobility 470 cm^2/Vs with T^-2.2.
  if (det == kSilicon) mu0 = 0.047 * std::pow(T, -2.2) / std::pow(300.0, -2.2);
  // Diamond: the program's own value (single crystal measures 0.20-0.21, Pernegger 2005).
  if (det == kDiamond) mu0 = 0.15;
  // 4H-SiC: 115 cm^2/Vs with silicon's temperature law.
  if (det == kSiC) mu0 = 0.0115 * std::pow(T, -2.2) / std::pow(300.0, -2.2);
  return mu0 * f;
}

// Jacoboni et al., Solid-State Electron. 20 (1977) 77: beta_e = 2.57e-2 T^0.66, beta_h = 0.46 T^0.17.
double SaturationExponentElectrons(double T) { return 1.109 * std::pow(T / 300.0, 0.66); }
double SaturationExponentHoles(double T) { return 1.213 * std::pow(T / 300.0, 0.17); }

// Caughey and Thomas, Proc. IEEE 55 (1967) 2192: mu(E) = mu0 / (1 + (mu0 E / vsat)^beta)^(1/beta).
double CaugheyThomasMobility(double mu0, double vsat, double beta, double E) {
  return mu0 / std::pow(1.0 + std::pow(mu0 / vsat * E, beta), 1.0 / beta);
}

// Einstein relation D = mu k T / q, sigma = sqrt(2 D dt), in um (k = 1.38065e-23 J/K, q = 1.6e-19 C).
double DiffusionSigma(double mu, double T, double dt) {
  return std::sqrt(2 * mu * 1.38065e-23 * T / 1.6e-19 * dt) * 1e6;
}

// Kramberger et al., NIM A 481 (2002) 297: beta(T) = beta(263.15 K) (T / 263.15 K)^kappa,
// kappa = -0.86 for electrons and -1.52 for holes.
double TrappingBetaElectrons(double betaEntry, double T) { return betaEntry * 1e-2 * std::pow(T / 263.15, -0.86); }
double TrappingBetaHoles(double betaEntry, double T) { return betaEntry * 1e-2 * std::pow(T / 263.15, -1.52); }

// The program's own law for the electron trapping time, 0.54 ns at 1e16 neq/cm^2 falling as
// phi^-0.62 (flatter than the linear 1/(beta phi) of Kramberger 2002 at high fluence).
double ElectronTrappingTime(double fluence) { return 540 / std::pow(fluence / 1e16, 0.62) / 1000; }

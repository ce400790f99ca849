#include "signal/Mobility.h"

#include <cmath>

#include "material/Material.h"
#include "settings/Console.h"
#include "settings/Settings.h"

namespace {

// vsat(T) = v300 (300 / T)^k, rounded to single precision; 0 for an unknown material.
double SaturationVelocity(const material::SaturationVelocityLaw* law, double T) {
  if (!law) return 0;
  return static_cast<float>(law->at300KMPerS * std::pow(300.0 / T, law->temperatureExponent));
}

// mu0(T) = mu300 T^k / 300^k; 0 for an unknown material.
double LowFieldMobility(const material::MobilityLaw* law, double T) {
  if (!law) return 0;
  if (law->temperatureExponent == 0) return law->at300KM2PerVs;
  return law->at300KM2PerVs * std::pow(T, law->temperatureExponent) / std::pow(300.0, law->temperatureExponent);
}

}  // namespace

double Vsat_e(double T, int det) {
  const material::Material* m = material::MaterialOf(det);
  return SaturationVelocity(m ? &m->electronVsat : nullptr, T);
}

double Vsat_h(double T, int det) {
  const material::Material* m = material::MaterialOf(det);
  return SaturationVelocity(m ? &m->holeVsat : nullptr, T);
}

double FluenceMobilityFactor(double fluence) {
  // The program's own parametrisation, min(1, 1.8548 (phi/1e15)^-0.46); no published source is known.
  const double r = 0.35 / std::pow(fluence / 1e15, 0.46) / 0.18869999999999998;
  return r < 1 ? r : 1.0;
}

double Mu_e(double T, int det, double fluence) {
  const double f = FluenceMobilityFactor(fluence);
  if (f < 1) vq::Line() << "Electron/holes mobility reduced due to fluence by = " << f;
  const material::Material* m = material::MaterialOf(det);
  return LowFieldMobility(m ? &m->electronMobility : nullptr, T) * f;
}

double Mu_h(double T, int det, double fluence) {
  const material::Material* m = material::MaterialOf(det);
  return LowFieldMobility(m ? &m->holeMobility : nullptr, T) * FluenceMobilityFactor(fluence);
}

// beta(T) = beta300 (T / 300)^k, silicon's for every material.
double SaturationExponentElectrons(double T) {
  const material::SaturationExponentLaw& b = material::kElectronSaturationExponent;
  return b.at300K * std::pow(T / 300.0, b.temperatureExponent);
}
double SaturationExponentHoles(double T) {
  const material::SaturationExponentLaw& b = material::kHoleSaturationExponent;
  return b.at300K * std::pow(T / 300.0, b.temperatureExponent);
}

// Caughey and Thomas, Proc. IEEE 55 (1967) 2192: mu(E) = mu0 / (1 + (mu0 E / vsat)^beta)^(1/beta).
double CaugheyThomasMobility(double mu0, double vsat, double beta, double E) {
  return mu0 / std::pow(1.0 + std::pow(mu0 / vsat * E, beta), 1.0 / beta);
}

// Einstein relation D = mu k T / q, sigma = sqrt(2 D dt), in um.
double DiffusionSigma(double mu, double T, double dt) {
  return std::sqrt(2 * mu * material::kBoltzmannJoulePerKelvin * T / material::kDiffusionChargeCoulomb * dt) * 1e6;
}

// Kramberger et al., NIM A 481 (2002) 297: beta(T) = beta(263.15 K) (T / 263.15 K)^kappa,
// kappa = -0.86 for electrons and -1.52 for holes.
double TrappingBetaElectrons(double betaEntry, double T) { return betaEntry * 1e-2 * std::pow(T / 263.15, -0.86); }
double TrappingBetaHoles(double betaEntry, double T) { return betaEntry * 1e-2 * std::pow(T / 263.15, -1.52); }

// The program's own law for the electron trapping time, 0.54 ns at 1e16 neq/cm^2 falling as
// phi^-0.62 (flatter than the linear 1/(beta phi) of Kramberger 2002 at high fluence).
double ElectronTrappingTime(double fluence) { return 540 / std::pow(fluence / 1e16, 0.62) / 1000; }

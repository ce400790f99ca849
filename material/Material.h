#pragma once
// The sensor materials and the physical constants the simulation uses: one place for each value,
// with its unit in its name and its published source beside it. Plain data; nothing here reads
// settings or knows a grid.
//
// The program's models were made for silicon. Where it applies silicon's parameters to diamond and
// silicon carbide as well (the saturation exponents, the Hall factors, the impact-ionisation
// coefficients, the permittivity of the solver, the energy loss of a minimum-ionising particle), the
// value lives once, with silicon, and says so.

namespace material {

// --- Physical constants ----------------------------------------------------------------------------

// Elementary charge, C (CODATA 2018: 1.602176634e-19 C), in the currents, the solver and the space charge.
inline constexpr double kElementaryChargeCoulomb = 1.602177e-19;
// The charge that the diffusion constant D = mu k T / q divides by, C: rounded to 1.6e-19 there.
inline constexpr double kDiffusionChargeCoulomb = 1.6e-19;
// Boltzmann constant, J/K (CODATA 2018: 1.380649e-23 J/K).
inline constexpr double kBoltzmannJoulePerKelvin = 1.38065e-23;

// --- Temperature laws ------------------------------------------------------------------------------

// Low-field mobility mu0(T) = at300K x T^exponent / 300^exponent (T in K).
struct MobilityLaw {
  double at300KM2PerVs;  // m^2/(V s)
  double temperatureExponent;
};
// Saturation velocity vsat(T) = at300K x (300 / T)^exponent (T in K).
struct SaturationVelocityLaw {
  double at300KMPerS;  // m/s
  double temperatureExponent;
};
// Exponent of the Caughey-Thomas saturation law, beta(T) = at300K x (T / 300)^exponent.
struct SaturationExponentLaw {
  double at300K;
  double temperatureExponent;
};

// --- The three materials ---------------------------------------------------------------------------

struct Material {
  const char* name;
  double pairEnergyEv;       // mean energy to make one electron-hole pair, eV
  double permittivityFPerM;  // static permittivity, F/m
  double bandGapEv;          // at 300 K, eV
  double densityGPerCm3;
  double chargeToMass;       // Z / A, mol/g
  MobilityLaw electronMobility;
  MobilityLaw holeMobility;
  SaturationVelocityLaw electronVsat;
  SaturationVelocityLaw holeVsat;
};

inline constexpr Material kSilicon{
    .name = "Silicon",
    // 3.6 eV per pair (Particle Data Group, Review of Particle Physics, semiconductor detectors).
    .pairEnergyEv = 3.6,
    // 11.9 eps0 with eps0 = 8.854e-12 F/m (S. M. Sze, K. K. Ng, Physics of Semiconductor Devices, Wiley 2007).
    .permittivityFPerM = 1.053626e-10,
    // 1.12 eV at 300 K (Sze and Ng 2007).
    .bandGapEv = 1.12,
    // 2.329 g/cm^3, Z/A 0.49848 (Particle Data Group, atomic and nuclear properties of materials).
    .densityGPerCm3 = 2.329,
    .chargeToMass = 0.4985,
    // Lattice mobility 1417 cm^2/Vs x (T/300)^-2.5 (C. Lombardi et al., IEEE Trans. CAD 7 (1988) 1164).
    .electronMobility = {0.1417, -2.5},
    // Lattice mobility 470 cm^2/Vs x (T/300)^-2.2 (Lombardi et al. 1988 give 470.5).
    .holeMobility = {0.047, -2.2},
    // 1.07e7 cm/s at 300 K, 1.53e9 T^-0.87 (C. Canali et al., IEEE Trans. Electron Devices 22 (1975) 1045).
    .electronVsat = {1.07e5, 0.87},
    // 8.37e6 cm/s at 300 K, 1.62e8 T^-0.52 (Canali et al. 1975).
    .holeVsat = {8.37e4, 0.52},
};

inline constexpr Material kDiamond{
    .name = "Diamond",
    // About 13 eV measured (C. Canali et al., Nucl. Instrum. Methods 160 (1979) 73); the program uses 13.6 eV.
    .pairEnergyEv = 13.6,
    // 5.7 eps0 (Sze and Ng 2007).
    .permittivityFPerM = 5.047e-11,
    // 5.47 eV, indirect (Sze and Ng 2007).
    .bandGapEv = 5.47,
    // 3.520 g/cm^3, Z/A 0.49955 (Particle Data Group, atomic and nuclear properties of materials).
    .densityGPerCm3 = 3.52,
    .chargeToMass = 0.4996,
    // The program's value; single crystals measure about 0.17-0.18 (H. Pernegger et al., J. Appl. Phys. 97 (2005) 073704).
    .electronMobility = {0.18, 0},
    // The program's value; single crystals measure about 0.20-0.21 (Pernegger et al. 2005).
    .holeMobility = {0.15, 0},
    // The program's value; single crystals measure about 0.96e5 m/s (Pernegger et al. 2005).
    .electronVsat = {2.7e5, 0},
    // The program's value; single crystals measure about 1.4e5 m/s (Pernegger et al. 2005).
    .holeVsat = {2.7e5, 0},
};

inline constexpr Material kSiliconCarbide{
    .name = "Silicon Carbide",
    // The program's value; 4H-SiC measures 7.78 eV (F. Nava et al., Meas. Sci. Technol. 19 (2008) 102001).
    .pairEnergyEv = 8.0,
    // 4H-SiC, 9.7 eps0 (Nava et al. 2008).
    .permittivityFPerM = 8.588e-11,
    // 4H-SiC, about 3.26 eV (Nava et al. 2008).
    .bandGapEv = 3.26,
    // 4H-SiC, 3.21 g/cm^3 (Nava et al. 2008); Z/A = 20 / 40.10 from the atomic masses.
    .densityGPerCm3 = 3.21,
    .chargeToMass = 0.4988,
    // The program's value, 800 cm^2/Vs for 4H-SiC electrons, with silicon's temperature law.
    .electronMobility = {0.08, -2.5},
    // The program's value, 115 cm^2/Vs for 4H-SiC holes, with silicon's temperature law.
    .holeMobility = {0.0115, -2.2},
    // The program's value; 4H-SiC electrons saturate near 2.0-2.2e5 m/s (Nava et al. 2008).
    .electronVsat = {2.7e5, 0},
    // The program's value.
    .holeVsat = {2.7e5, 0},
};

// The material of a DetType code (0 silicon, 1 diamond, 2 silicon carbide); nullptr for any other.
const Material* MaterialOf(int det);

// The material whose energy loss a minimum-ionising particle deposits: the energy-loss data and the
// pair energy of silicon stand for silicon carbide too (the model knows no loss table of its own
// for it); nullptr for an unknown code.
const Material* EnergyLossMaterialOf(int det);

// Pairs per um that a minimum-ionising particle leaves in diamond in the fixed-charge deposit: the
// program's value, the yield commonly quoted for diamond detectors.
inline constexpr double kDiamondMipPairsPerUm = 36;

// --- Silicon's parameters, used for every material -------------------------------------------------

// Caughey-Thomas exponents, 2.57e-2 T^0.66 and 0.46 T^0.17 (C. Jacoboni et al., Solid-State Electron. 20 (1977) 77).
inline constexpr SaturationExponentLaw kElectronSaturationExponent{1.109, 0.66};
inline constexpr SaturationExponentLaw kHoleSaturationExponent{1.213, 0.17};

// Hall factors mu_Hall / mu_drift of silicon, the values commonly used for its Lorentz angle (no
// single source): 1.15 for the electrons of the carrier records, 1.1 for the transport's one
// electron angle per event, 0.72 for holes in both.
inline constexpr double kHallFactorElectrons = 1.15;
inline constexpr double kTransportHallFactorElectrons = 1.1;
inline constexpr double kHallFactorHoles = 0.72;

// The permittivity of the field solver and the space-charge model, F/m: silicon's, for every material.
inline constexpr double kSolverPermittivityFPerM = kSilicon.permittivityFPerM;

// Most probable energy loss [keV/um] of a minimum-ionising particle along a path of t um of thin
// silicon, and the full width at half maximum [keV/um] of that loss.
double ThinSiliconMostProbableLoss(double t);
double ThinSiliconLossWidth(double t);

}  // namespace material

#pragma once
// The coefficients of the four impact-ionisation models of silicon (solver/ImpactIonisation.cpp
// holds the formulas). Fields in V/cm, coefficients alpha in 1/cm, temperatures in K. The program
// applies silicon's coefficients to every material.

namespace material {

// R. van Overstraeten, H. de Man, Solid-State Electronics 13 (1970) 583: alpha = gamma a exp(-gamma b / E),
// one set of constants over the whole field range.
struct VanOverstraetenDeManCoefficients {
  double aPerCm;
  double bVPerCm;
};
inline constexpr VanOverstraetenDeManCoefficients kVanOverstraetenElectrons{7.03e5, 1.231e6};
inline constexpr VanOverstraetenDeManCoefficients kVanOverstraetenHoles{1.582e6, 2.036e6};
// The temperature factor gamma = tanh(E_op / 2kT0) / tanh(E_op / 2kT): optical-phonon energy of
// silicon and kT at T0 = 298 K, eV (van Overstraeten and de Man 1970).
inline constexpr double kOpticalPhononEnergyEv = 0.063;
inline constexpr double kThermalEnergyAt298KEv = 0.0257;
inline constexpr double kVanOverstraetenReferenceK = 298;

// D. J. Massey, J. P. R. David, G. J. Rees, IEEE Trans. Electron Devices 53 (2006) 2328. Holes as
// published, alpha = a exp(-(b + c T) / E); electrons with the field-dependent prefactor and
// exponent of this program's LGAD variant,
// alpha = a (a0 + a1 ln E) exp(-(s0 + s1 ln E)(b + c T) / E).
struct MasseyHoleCoefficients {
  double aPerCm;
  double bVPerCm;
  double cVPerCmK;
};
inline constexpr MasseyHoleCoefficients kMasseyHoles{1.13e6, 1.71e6, 1090};
struct MasseyElectronCoefficients {
  double aPerCm;
  double a0, a1;  // prefactor a0 + a1 ln(E / (V/cm))
  double s0, s1;  // exponent scale s0 + s1 ln(E / (V/cm))
  double bVPerCm;
  double cVPerCmK;
};
inline constexpr MasseyElectronCoefficients kMasseyElectrons{4.43e5, 7.8, -0.577, 5.58, -0.382, 841250, 998};

// Y. Okuto, C. R. Crowell, Solid-State Electronics 18 (1975) 161:
// alpha = a (1 + c dT) E exp(-(b (1 + d dT) / E)^2), dT = T - 298 K (exponent m = 2 on the whole
// exponential factor).
struct OkutoCrowellCoefficients {
  double aPerV;
  double bVPerCm;
  double cPerK;
  double dPerK;
};
inline constexpr OkutoCrowellCoefficients kOkutoCrowellElectrons{0.8, 4.81e5, 3.05e-4, 6.86e-4};
inline constexpr OkutoCrowellCoefficients kOkutoCrowellHoles{0.3, 6.53e5, 5.35e-4, 5.67e-4};
inline constexpr double kOkutoCrowellReferenceK = 298;

// Bologna model, M. Valdinoci et al., SISPAD 1999: alpha = E / (A + B exp(D / (E + C))), A and B in
// V, C and D in V/cm, each a function of T.
// Electrons: A = a0 + a1 T^aExp, B = b0, C = c0 + c1 T + c2 T^2, D = d0 + d1 T + d2 T^2.
struct BolognaElectronCoefficients {
  double a0, a1, aExp;
  double b0;
  double c0, c1, c2;
  double d0, d1, d2;
};
inline constexpr BolognaElectronCoefficients kBolognaElectrons{
    4.3383, -2.42e-12, 4.1233, 0.235, 16800, 4.3796, 0.13, 1.233e6, 1203.9, 0.567};
// Holes: A = a0 + a1 T, B = b0 exp(b1 T), C = c0 T^cExp, D = d0 + d1 T + d2 T^2.
struct BolognaHoleCoefficients {
  double a0, a1;
  double b0, b1;
  double c0, cExp;
  double d0, d1, d2;
};
inline constexpr BolognaHoleCoefficients kBolognaHoles{
    2.376, 0.01033, 0.177, -0.002178, 0.00947, 2.49, 1.4043e6, 2974.4, 1.48};

}  // namespace material

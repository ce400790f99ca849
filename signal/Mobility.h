#pragma once
// Material models of charge transport: low-field mobility, saturation velocity, the field
// dependence that joins them, diffusion and trapping. Temperatures in kelvin, fields in V/m,
// mobilities in m^2/(V s), velocities in m/s, fluence in neq/cm^2.

// Saturation velocities of electrons and holes; `det` is a DetType. Silicon depends on T, diamond
// and silicon carbide do not; any other material gives 0. Rounded to single precision.
double Vsat_e(double T, int det);
double Vsat_h(double T, int det);

// Low-field mobilities, reduced by radiation damage (FluenceMobilityFactor). Mu_e prints the
// reduction factor when there is one.
double Mu_e(double T, int det, double fluence);
double Mu_h(double T, int det, double fluence);

// Fraction of the low-field mobility left after a fluence, at most 1.
double FluenceMobilityFactor(double fluence);

// Exponents of the saturation law for electrons and holes.
double SaturationExponentElectrons(double T);
double SaturationExponentHoles(double T);

// Mobility at field E from the low-field mobility mu0, the saturation velocity vsat and the
// exponent beta.
double CaugheyThomasMobility(double mu0, double vsat, double beta, double E);

// Spread [um] of one diffusion step of dt seconds for mobility mu at temperature T.
double DiffusionSigma(double mu, double T, double dt);

// Trapping: the trapping constants scaled to temperature T, from the entries in 1e-16 cm^2/ns to
// units of 1e-14 cm^2/ns, so that 1 / (b phi) with phi = fluence / 1e14 is a trapping time in ns;
// and the electron trapping time [ns] at a fluence.
double TrappingBetaElectrons(double betaEntry, double T);
double TrappingBetaHoles(double betaEntry, double T);
double ElectronTrappingTime(double fluence);

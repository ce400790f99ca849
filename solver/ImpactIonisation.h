#pragma once
// Impact-ionisation coefficients of electrons and holes in silicon, for the four models the window
// offers (GainKind: 1 van Overstraeten - de Man, 2 Massey, 3 Okuto - Crowell, 4 Bologna).

class Settings;

// What the models read besides the field: the temperature, and for Massey the gain quenching by
// fluence.
struct GainParams {
  double temperature = 300;  // K
  bool quenchOn = false;
  double quenchCoef = 0;  // the QUENCH entry x 2e-11
  double fluence = 0;     // neq/cm^2
};
// The parameters as the settings hold them now (the temperature entry, the quenching option, its
// coefficient and the fluence).
GainParams GainParamsFrom(const Settings& s);

// The four models; field E in V/cm, temperature T in K, result alpha in 1/cm; charge -1 an electron,
// +1 a hole. qPhi is the quenching term (coefficient x fluence, V/cm) of the Massey model.
double VanOverstraetenDeMan(double E, int charge, double T);
double Massey(double E, int charge, double T, double qPhi);
double OkutoCrowell(double E, int charge, double T);
double Bologna(double E, int charge, double T);

// The coefficient (1/m) at a field magnitude (V/m) for the carrier of that charge and the model of
// that code; any other code, 0 included, gives 0. Always finite and never negative. No side effects.
double GetGainvalue(const GainParams& p, double field, int charge, int model);
double GetGainvalue(const Settings& s, double field, int charge, int model);

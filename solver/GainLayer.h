#pragma once
// The gain implant and the radiation damage of the doping: the signed peak doping, the depletion
// voltages of the implant and of the whole gain region, the fraction of a doping that survives a
// fluence, and the depth range of the implant. They read and write the settings store; the window's
// members of the same names forward to them.
//
// Note: Settings has plain setters of the same names (SetDopinggainlayerValue(double) and so on) that
// store a value as given. The free functions below are the model: they convert, compute and print.

class Settings;
class Potentials;

// Surviving fraction of a doping N (carriers per cm^3, negative for acceptors) after a fluence
// (neq/cm^2): exp(-c * fluence). Mode 1 is the gain implant (removal constant from the implant's
// own density and the species scale), mode 2 the bulk (constant by irradiating particle). Prints
// nothing. N = 0 gives 1.
double DopingSurvivalFraction(double N, double fluence, int mode, int particleIrr, double speciesScale);
// The removal constant c (cm^2) of that fraction; 0 for N = 0.
double DopingRemovalConstant(double N, int mode, int particleIrr, double speciesScale);
// The same, reading the particle and species scale from the settings; mode 1 prints its
// "Density = " line.
double InitialDopingRem(const Settings& s, double N, double fluence, int mode);

// dopinggainlayerValue = (-1 for a p-type bulk, else +1) x value x 1e16 x 1e6 (value in 1e16/cm^3).
void SetDopinggainlayerValue(Settings& s, double value);
// Depletion voltage of the implant for a doping N (m^-3; its magnitude is used), reduced by the
// surviving fraction when doping removal is on; then SetGainRegionVdepletion(N).
void SetGainLayerVdepletion(Settings& s, double N);
// Depletion voltage of the whole gain region; prints it and the tail's bias.
void SetGainRegionVdepletion(Settings& s, double N);

// Depletion voltage (V) of a uniformly doped layer of doping N (m^-3) and length L (um).
double UniformLayerDepletionVoltage(double N, double lengthUm);
// Depletion voltage of the gain region from that of the implant: the implant plus the layer
// between it and the surface, depth D (um, including the 0.3 um offset) and length L (um).
double GainRegionDepletionVoltage(double layerVoltage, double depthUm, double lengthUm);

// The set-up's gain-layer steps: the signed peak doping from the entry, and with a gain-implant
// species both depletion voltages (from the peak doping, halved for a profile with a non-zero
// exponent); without a species both voltages are 0.
void SetUpGainLayer(Settings& s, double dopLevEntry);

// What SetUpGainLayer and SetVBias(bias) would store, computed without printing or storing anything:
// the bias check of a set-up runs on these before anything changes.
struct GainLayerPreview {
  double dopinggainlayerValue = 0;
  double gainLayerVdepletion = 0;
  double gainRegionVdepletion = 0;
  double vBias = 0;
};
// `fluence` is the value the set-up is about to store (neq/cm^2).
GainLayerPreview PreviewGainLayer(const Settings& s, double dopLevEntry, double biasEntry, double fluence);

// Lower and upper y (um, from the back face) of the gain implant on this grid.
float Getygainlayerlow(const Settings& s, const Potentials& grid);
float Getygainlayerhigh(const Settings& s, const Potentials& grid);

#pragma once
// The field and gain analysis of a solved sensor along one column (the drift cut), from the back
// face upwards: the field magnitude, the breakdown field, the cumulative impact-ionisation gain of
// electrons and holes, whether the sensor multiplies charge and where its gain region lies, and the
// summary the program prints. Plain numbers: the window draws them.
//
// The gain state (gainon, ygainlow, ygainhigh) is sticky: an analysis starts from the state left by
// the analyses since the last set-up and can only set the flag, fill the lower edge while it is
// still 0, and move the upper edge to its own last growing row.

#include <string>
#include <vector>

#include "solver/ImpactIonisation.h"

class FieldGrid;
class Potentials;

// Breakdown field (kV/cm) of silicon at a doping of N carriers per cm^3 (its magnitude is used).
// Zero doping gives 0; where the formula's denominator reaches zero or below (about 1e19 cm^-3 and
// above) the field is 400 kV/cm.
double BreakdownField(double N);

// Gain of a carrier crossing one step of `stepUm` micrometres, with impact-ionisation coefficients
// alphaA and alphaB (1/m) at the two ends of the step.
double LocalGain(double alphaA, double alphaB, double stepUm);

// Impact-ionisation length (um) of electrons at a field of E kV/cm, by the program's Massey-type
// estimate (independent of the chosen model): T in K, qPhi the quenching term (V/cm).
double ElectronGainLength(double E, double T, double qPhi);

struct GainRegion {
  bool gainon = false;
  float ygainlow = 0;   // um
  float ygainhigh = 0;  // um
};

// A local gain above 100 over one row step, counted as 1.
struct GainWarning {
  double y = 0;  // um
  bool hole = false;
};

struct CutAnalysis {
  int column = 0;
  // One entry per analysed row, rows 0 .. ymax - 2 (the strip row is not analysed).
  std::vector<double> y;              // um
  std::vector<double> field;          // |E|, kV/cm
  std::vector<double> breakdown;      // kV/cm
  std::vector<double> gainElectrons;  // cumulative from row 0
  std::vector<double> gainHoles;
  double emax = 0;    // largest field (from 0), kV/cm
  double emin = 100;  // smallest field (from 100), kV/cm
  double ebias = 0;   // field of the highest analysed row below the gain implant, kV/cm
  double gmax = 0;    // largest cumulative electron gain (from 0)
  double lastGainElectrons = 1;
  double lastGainHoles = 1;
  double gainLength = 0;              // um, at emax
  std::vector<GainWarning> warnings;  // in row order, electrons before holes
  GainRegion region;                  // the state after this analysis
};

// Analyses column `column` (held inside the grid) of a solved grid with its drift-field grid (V/m).
// `implantLow` is the lower edge of the gain implant (um); `prior` the gain state so far.
CutAnalysis AnalyseCut(const Potentials& grid, const FieldGrid& drift, int column, int gainKind,
                       const GainParams& params, float implantLow, GainRegion prior);

// The lines of an analysis, in order: the local-gain warnings, the zero-field warning, the two field
// lines, the gain length (which leaves the console at three significant digits) and, unless in
// batch mode, the verdict on gain.
void PrintCutAnalysis(const CutAnalysis& a, bool batchOn);

// The texts of the field and gain plots.
struct CutLabels {
  std::string maxField;       // " Max E =  ..."
  std::string bulkField;      // "Bulk E =  ..."
  std::string gainLength;     // "El. gain length =  ..."
  std::string gainElectrons;  // " Gain_electron =  ..."
  std::string gainHoles;      // " Gain_holes =  ..."
};
CutLabels LabelsOf(const CutAnalysis& a);

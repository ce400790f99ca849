#pragma once
// Carrier transport and induced currents of one event, up to the end of its current phase: the
// carriers move in fixed time steps through the drift field (field-dependent mobility, Lorentz
// drift, diffusion, trapping, impact ionisation, the field of the charge cloud) and induce currents
// on the read-out electrode through the weighting field (Ramo's theorem). The currents are then
// corrected for a forced gain and resampled for display, or, for the calibration source, replaced by
// a rectangular current pulse.
//
// Units: positions in um, fields in V/m (weighting fields in 1/m), velocities in m/s, times in s,
// currents in A, charges in C.

#include <span>
#include <string>
#include <vector>

class Carriers;
class FieldGrid;
class Potentials;
class Settings;
struct RunContext;

// What the current phase hands on to the electronics, the signal file and the plots.
struct CurrentPhaseResult {
  // Nsteps samples each; the first IMax are the event's, the rest are 0.
  std::vector<double> Itot, Ie, Ih, Ieg, Ihg;  // total, primary e/h, gain e/h
  std::vector<double> electronTotal;           // Ie + Ieg
  std::vector<double> holeTotal;               // Ih + Ihg
  std::vector<double> charge;                  // running integral of Itot
  std::vector<double> electronicsA, electronicsB;  // the two electronics arrays, all 0
  std::vector<double> time;                    // IMax samples, t_k = k dt

  double simulationDt = 0;  // s, the transport's step
  int resampling = 1;       // factor from the transport's step to dt
  double dt = 0;            // s, the step of the arrays above
  int Nsteps = 0;
  int IMax = 0;
  double timeSpan = 0;      // IMax dt

  // Charges [C]: primary e, h, e+h; gain e, h, e+h; all electrons, all holes; total.
  double Qe = 0, Qh = 0, Qeh = 0, Qeg = 0, Qhg = 0, Qegh = 0, Qee = 0, Qhh = 0, Qtot = 0;
  double peak = 0;            // largest |Itot|
  double gain = 1;            // Qtot / (Qe + Qh) of the simulation
  double gainScale = 1;       // factor of the gain currents under "Force Gain"
  double lorentzElectrons = 0, lorentzHoles = 0;  // rad
  double tauIn = 0;           // s, the CSA input time constant that extended IMax
  int nC = 0;                 // carrier slots in use at the end (primary and gain)
  int P = 1;                  // real pairs per tracked carrier
  bool stoppedDuringLoop = false;

  bool failed = false;        // breakdown or a full carrier array: the event ends here
  std::string failure;

  // For the benchmark: carrier visits of the time loop and the steps simulated.
  long long carrierSteps = 0;
  int steps = 0;
};

// The event's transport. `carriers` holds the deposit (2 x grid.Getmipcharge() slots in use) and
// receives the pairs made by impact ionisation; it is never written past its end (nor past
// GetDimMaxCarriers() slots when that is set). The two field grids are the unrotated drift and
// weighting fields of the grid. Returns 0, or 1 for a failed event (breakdown, full carrier array).
int CalculateCurrents(const Potentials& grid, const FieldGrid& drift, const FieldGrid& weighting,
                      std::span<Carriers> carriers, Settings& settings, RunContext& run, int event,
                      CurrentPhaseResult& result);

// The time constant of the CSA input [s]: the oscilloscope's bandwidth limit and the input RC
// (impedance x detector capacitance) in quadrature. A bandwidth that is not positive counts as 1 GHz.
double CsaInputTimeConstant(const Settings& settings);

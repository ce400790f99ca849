#pragma once
// The currents and charges of one event, as its current phase hands them on to the front end, the
// signal file, the summary and the plots.

#include <string>
#include <vector>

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
  int initialSlots = 0;       // carrier slots of the deposit, at the start of the loop
  int P = 1;                  // real pairs per tracked carrier
  bool stoppedDuringLoop = false;

  bool failed = false;        // the event ended here (breakdown, full carrier array, signal file)
  std::string failure;

  // For the benchmark: carrier visits of the time loop, the steps simulated, and the wall time of
  // the set-up, of the loop (or the pulse) with the gain correction and resampling, of the
  // electronics, and of what follows (signal file, summary and the observer's drawing).
  long long carrierSteps = 0;
  int steps = 0;
  double setupSeconds = 0, transportSeconds = 0, electronicsSeconds = 0, afterSeconds = 0;
};

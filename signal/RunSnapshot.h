#pragma once
// What one current run works with: the settings copied once, when the run starts, from the
// window's verified entries (RunSnapshot, fixed for the whole run), and what each event adds to them
// (EventSetup: the source, the hit and the pairs per tracked carrier). The physics of an event reads
// these and the grid, never the live settings store. Every quantity carries its unit in its name.

#include "settings/Settings.h"
#include "signal/FrontEndSettings.h"

// The sensor as the run sees it, besides its grid.
struct SensorRunSettings {
  int detType = kSilicon;         // DetType
  double pairEnergyEV = 3.6;      // energy per electron-hole pair
  double stripWidthUm = 0;        // of the read-out strip
  double temperatureK = 300;      // held at 1 K or more: the mobility law has T in a power
  double fluenceNeqPerCm2 = 0;    // 0 unless a radiation option is on
  double magneticFieldT = 0;      // 0 unless the B-field check is on
  bool trappingOn = false;        // the CCE option
  double betaElectrons = 0;       // trapping constants [1e-16 cm^2/ns]; 0 without trapping
  double betaHoles = 0;
  bool gainOn = false;            // the sensor multiplies (found by the analysis along the cut)
  float gainLowUm = 0;            // the gain region
  float gainHighUm = 0;
  int gainModel = kGainOff;       // GainKind
  bool quenchingOn = false;
  double quenchCoefficient = 0;   // the QUENCH entry x 2e-11
  double requestedGain = 1;       // the gain scale entry, in single precision
  bool forceGain = false;
};

// The simulation of the run.
struct TransportRunSettings {
  double timeStepS = 1e-12;
  int pairsPerCarrier = 1;        // the PRECISION entry (the alpha sources track 50 times as many)
  int particlesPerEvent = 1;
  int carrierCapacity = 0;        // dimMaxCarriers: slots of the carrier array; 0 is the array's size
  bool diffusionOn = false;
  bool chargeCloudOn = false;
  bool absoluteCurrentOn = false;
  bool motionDisplayOn = false;
};

// The source entries copied at the start (the source itself and its value entry are read again for
// every event, see EventSetup).
struct SourceRunSettings {
  double alphaRangeUm = 0;
  double xRayRangeUm = 16;
};

// The event numbers of the run.
struct BatchRunSettings {
  bool batchOn = false;           // at the start; each event reads the check again
  int firstEvent = 1;
  int lastEvent = 1;
  double countEntry = 1;          // the " for events:" entry as typed (the end line prints it)
};

struct RunSnapshot {
  SensorRunSettings sensor;
  TransportRunSettings transport;
  SourceRunSettings source;
  BatchRunSettings batch;
  // The front end and the signal files as the run starts: the transport takes the CSA input time
  // constant from it (it sets how long the current is followed). The electronics take their
  // settings for each event from the run's copy of the store (the CSA rise and fall times are read
  // live).
  FrontEndSettings frontEnd;
};

// One event of the run.
struct EventSetup {
  int number = 1;
  int particleSource = kSourceMipUniform;  // ParticleSource, read for this event
  int particleType = kMipUniform;          // ParticleType derived from it
  bool currentPulse = false;               // the calibration source: a rectangular pulse, no carriers
  double pulseLengthNs = 0;                // the value entry, for the current pulse
  int pairsPerCarrier = 1;                 // as the deposition left it (50 x PRECISION for alphas)
  bool batch = false;                      // the batch check, read for this event
  int hitXUm = 0;
  double hitYUm = 0;
};

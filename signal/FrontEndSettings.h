#pragma once
// The front-end settings of one event: what the electronics response, the timing results, the event
// summary and the signal file read, each with its unit. FrontEndSettingsFrom is the one place these
// values are copied from the settings store.
//
// Fill it once per event from the run's copy of the settings: that copy holds the entries copied
// when the run started and shares the live CSA rise and fall times with the window, so each event
// sees the rise and fall times of its start and one event never mixes two front ends.

#include <algorithm>
#include <cmath>

#include "settings/Settings.h"

struct FrontEndSettings {
  // Sensor, for the capacitance estimate.
  int detType = kSilicon;
  double stripWidth_um = 0;

  // Oscilloscope with its 50 ohm input, and the detector.
  double scopeBandwidth_GHz = 1;
  double detectorCapacitance_pF = 0;
  double detectorInductance = 0;  // the entry has no unit; it only enters the signal-file name

  // Charge-sensitive amplifier (CSA).
  double csaRiseTime_ns = 0.1;  // 10-90 %, without detector capacitance
  double csaFallTime_ns = 0.1;
  double csaTransimpedance_mVperfC = 0;
  double csaImpedance_ohm = 0;
  float csaNoise_mV = 0;
  double csaThreshold_mV = 0;  // below 1: that fraction of the signed CSA peak
  bool tl48On = false;         // the fixed three-pole response of the TL48 preset
  bool dnCsaOn = false;        // the DN preset: no loss of gain to the detector capacitance

  // Broadband trans-impedance amplifier (TI, "BB" in threshold lines and file columns).
  double tiBandwidth_GHz = 1;
  double tiImpedance_ohm = 0;
  double tiGain_ohm = 0;
  float tiNoise_mV = 0;
  double tiThreshold_mV = 0;  // below 1: that fraction of the signed TI peak

  // Run.
  bool electronicsOn = false;
  bool batchOn = false;
  bool currentPulse = false;  // the calibration source: a rectangular current, no carriers
  int particleSource = kSourceMipUniform;
  double simulationStep_s = 0;  // the transport's time step, before resampling for display

  // Signal file.
  bool fileOn = false;
  int printSampling_GSps = 1;  // rows per nanosecond wanted in the file
};

// A value the formulas divide by, or take the logarithm of: held at `floor` when it is below it or
// not a number.
inline double HeldAtLeast(double v, double floor) { return std::isnan(v) ? floor : std::max(v, floor); }

inline FrontEndSettings FrontEndSettingsFrom(const Settings& s) {
  FrontEndSettings fe;
  fe.detType = s.CallGetDetType();
  fe.stripWidth_um = s.GetSWidth();
  // A bandwidth of 0 would make every time constant infinite: it counts as 1 GHz, in the formulas,
  // the printed lines and the signal-file name alike.
  fe.scopeBandwidth_GHz = s.GetOscBW() > 0 ? s.GetOscBW() : 1.0;
  fe.detectorCapacitance_pF = s.GetCDet();
  fe.detectorInductance = s.GetLDet();
  // The rise and fall entries go down to 0.1 ns; a zero from code would divide by zero.
  fe.csaRiseTime_ns = HeldAtLeast(s.GetTRise(), 0.1);
  fe.csaFallTime_ns = HeldAtLeast(s.GetTFall(), 0.1);
  fe.csaTransimpedance_mVperfC = s.GetShTrans();
  fe.csaImpedance_ohm = s.GetCSAImp();
  fe.csaNoise_mV = static_cast<float>(s.GetShNoise());
  fe.csaThreshold_mV = s.GetCSAVth();
  fe.tl48On = s.GetTL48On();
  fe.dnCsaOn = s.GetDN_CSAOn();
  fe.tiBandwidth_GHz = s.GetBBBW() > 0 ? s.GetBBBW() : 1.0;
  fe.tiImpedance_ohm = s.GetBBImp();
  fe.tiGain_ohm = s.GetBBGain();
  fe.tiNoise_mV = static_cast<float>(s.GetBBNoise());
  fe.tiThreshold_mV = s.GetBBVth();
  fe.electronicsOn = s.GetOscOn();
  fe.batchOn = s.GetBatchOn();
  fe.currentPulse = s.GetCalibFlag();
  fe.particleSource = s.GetParticleSource();
  fe.simulationStep_s = s.GetSampling();
  fe.fileOn = s.GetFileNameOn();
  // Below 1 GS/s the row spacing would divide by zero.
  fe.printSampling_GSps = std::max(1, s.GetPrintSampling());
  return fe;
}

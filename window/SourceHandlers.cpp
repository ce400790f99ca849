// The particle-source choice and the front-end presets.

#include <QCheckBox>
#include <QLabel>
#include <cmath>

#include "settings/Console.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {
// Where a user finds the absorption probability of an X-ray of a given energy.
constexpr const char* kXRayAbsorptionCalculator = "https://henke.lbl.gov/optical_constants/atten2.html";
constexpr std::uint32_t kBlack = 0x000001;

// Noise of the VEXO low-gain trans-impedance preset (mV) against the detector capacitance (pF): the
// preset's own parametrisation 0.96 (2.98 + 0.17 ln C), rounded down to a tenth of a millivolt
// before the 0.96 scale. The capacitance entry holds C >= 0.1 pF.
double VexoLowGainNoise(double capacitance) {
  // The cast drops the fraction, which is rounding down only because the value is positive for
  // every allowed C. For 10 pF, 2.98 + 0.17 * 2.303 is about 3.371, so tenths is 33 and the result
  // 3.168 mV; at 0.1 pF tenths is 25 and the result 2.4 mV.
  const int tenths = static_cast<int>(10 * (2.98 + 0.17 * std::log(capacitance)));
  // Multiplying by 0.96 first makes the division a floating-point one; tenths / 10 on its own
  // would lose the tenth.
  return 0.96 * tenths / 10;
}
}  // namespace

// Works in two stages: the lines before the switch put the shared controls into a common state,
// then the chosen case changes what differs. An unknown id therefore leaves the common state and
// keeps the previous source.
void VQGUI::CallSetPart(int id) {
  yPositionEntry->setEnabled(false);
  numberPEntry->setEnabled(false);
  yPositionLabel->setEnabled(false);
  xPositionEntry->setEnabled(true);
  angleEntry->setEnabled(true);
  randomCheck->setEnabled(true);
  // All four unit captions go off first, so at most the one enabled by the chosen case describes
  // the value entry.
  for (QLabel* unit : {ehPerUmLabel, rangeLabel, durationLabel, energyLabel}) unit->setEnabled(false);

  auto unit = [](QLabel* label, bool black) {
    label->setEnabled(true);
    if (black) look::SetTextColor(label, kBlack);
  };
  auto value = [this](double v, bool enabled) {
    particleValueEntry->SetNumber(v);
    particleValueEntry->setEnabled(enabled);
  };
  auto count = [this](bool on) {
    numberPEntry->setEnabled(on);
    numberPLabel->setEnabled(on);
  };
  auto noPosition = [this] {
    xPositionEntry->setEnabled(false);
    angleEntry->setEnabled(false);
    xAngleLabel->setEnabled(false);
  };
  auto depth = [this] {
    yPositionEntry->setEnabled(true);
    yPositionLabel->setEnabled(true);
  };

  switch (id) {
    case 1:
      particleSource = kSourceMipUniform;
      unit(ehPerUmLabel, true);
      value(GetMPV(), true);
      count(true);
      vq::Line() << "Selecting MIP uniform distributed";
      break;
    case 2:
      particleSource = kSourceMipNonUniform;
      unit(ehPerUmLabel, true);
      value(GetMPV(), true);
      count(true);
      vq::Line() << "Selecting MIP non uniform distributed with fixed total amplitude";
      break;
    case 3:
      particleSource = kSourceMipLandau;
      // The only source whose value entry is closed: it shows 0 and no unit caption is enabled.
      value(0, false);
      count(true);
      vq::Line() << "Selecting MIP Landau distributed";
      break;
    case 4:
      particleSource = kSourceLaserTop;
      unit(ehPerUmLabel, true);
      value(65, true);
      count(true);
      vq::Line() << "Selecting Laser (1064 nm)";
      break;
    case 5:
    // Both alpha directions share one setup, a range of 10 with the count closed; only the source
    // code and the message depend on the id.
    case 6:
      vq::Line() << (id == 5 ? "Selecting Alpha from top" : "Selecting Alpha from bottom");
      particleSource = id == 5 ? kSourceAlphaTop : kSourceAlphaBottom;
      unit(rangeLabel, true);
      value(10, true);
      count(false);
      break;
    case 7:
      particleSource = kSourceCurrentPulse;
      unit(durationLabel, true);
      value(4, true);
      count(false);
      // A pulse has no track, so position, angle and the random choice are all closed.
      noPosition();
      randomCheck->setEnabled(false);
      vq::Line() << "Selecting Electronic Pulse";
      break;
    case 8:
      particleSource = kSourceLaserEdge;
      unit(ehPerUmLabel, true);
      value(65, true);
      numberPEntry->setEnabled(false);
      noPosition();
      depth();
      vq::Line() << "Selecting Edge Laser";
      break;
    case 9:
      particleSource = kSourceXRay;
      unit(energyLabel, false);
      value(10, true);
      count(true);
      // Unlike the two edge sources, an X-ray keeps its x position and angle open in addition to
      // the depth.
      depth();
      vq::Line() << "Selecting X-Ray";
      vq::Line() << " For the absorption probability see: " << kXRayAbsorptionCalculator;
      break;
    case 10:
      particleSource = kSourceEdgeMipLandau;
      unit(ehPerUmLabel, true);
      value(0, true);
      numberPEntry->setEnabled(false);
      noPosition();
      depth();
      vq::Line() << "Selecting Edge MIP Landau";
      break;
    default:
      break;
  }
  // Runs for an unknown id too, where it repeats the previous source.
  Live().particleSource = particleSource;
}

void VQGUI::CallSetCSA(int id) {
  // Both special responses are dropped before the switch, so at most one is on afterwards. This
  // also reopens the two time-constant entries that TL48 closes. The CSA cases write only the shpr
  // and impedance entries and the TI cases only the bb ones, so numbers of both kinds can stand
  // side by side. No preset changes a threshold.
  SetTL48On(false);
  SetDN_CSAOn(false);
  switch (id) {
    case kGenericCSA:
      shprTransEntry->SetNumber(10);
      shprNoiseEntry->SetNumber(1.3);
      shprIntTimeEntry->SetNumber(4);
      shprDcyTimeEntry->SetNumber(6);
      impedanceEntry->SetNumber(60);
      break;
    case kKessarCSA:
      impedanceEntry->SetNumber(200);
      shprTransEntry->SetNumber(7.3);
      shprNoiseEntry->SetNumber(1.6);
      shprIntTimeEntry->SetNumber(3);
      shprDcyTimeEntry->SetNumber(6);
      break;
    case kTL48CSA:
      SetTL48On(true);
      break;
    case kDNCSA:
      SetDN_CSAOn(true);
      break;
    case kVexoLowGain:
      // Computed once, from the capacitance shown at this moment. A later change of capacitance
      // does not update the noise until the preset is selected again.
      bbNoiseEntry->SetNumber(VexoLowGainNoise(capacitanceEntry->GetNumber()));
      vq::Line() << "TI selected: VEXO Rask low gain";
      bbImpEntry->SetNumber(90);
      bbGainEntry->SetNumber(25);
      bbBwEntry->SetNumber(0.66);
      break;
    case kVexoMidGain:
      vq::Line() << "TI selected: VEXO Rask mid gain";
      bbImpEntry->SetNumber(165);
      bbGainEntry->SetNumber(55);
      bbBwEntry->SetNumber(0.48);
      bbNoiseEntry->SetNumber(2.7);
      break;
    case kVexoHighGain:
      vq::Line() << "TI selected: VEXO Rask high gain";
      bbImpEntry->SetNumber(490);
      bbGainEntry->SetNumber(146);
      bbBwEntry->SetNumber(0.23);
      bbNoiseEntry->SetNumber(2.7);
      break;
    case kDNTI:
      vq::Line() << "TI selected: Dunmere";
      bbImpEntry->SetNumber(25);
      bbGainEntry->SetNumber(4.7);
      bbBwEntry->SetNumber(0.7);
      bbNoiseEntry->SetNumber(1.5);
      break;
    default:
      break;
  }
}

// Switching off clears the flag and reopens the time entries, but leaves the numbers last written.
void VQGUI::SetTL48On(bool on) {
  tl48On = on;
  if (on) {
    shprTransEntry->SetNumber(75);
    shprNoiseEntry->SetNumber(1.6);
    impedanceEntry->SetNumber(50);
  }
  // The TL48 response has fixed time constants.
  shprIntTimeEntry->setEnabled(!on);
  shprDcyTimeEntry->setEnabled(!on);
}

void VQGUI::SetDN_CSAOn(bool on) {
  dnCSAOn = on;
  // Switching off clears only the flag. CallSetCSA does this on every selection, so resetting
  // numbers here would overwrite what the user had entered.
  if (!on) return;
  shprTransEntry->SetNumber(6);
  shprNoiseEntry->SetNumber(1.3);
  shprIntTimeEntry->SetNumber(0.4);
  shprDcyTimeEntry->SetNumber(0.4);
  impedanceEntry->SetNumber(30);
}

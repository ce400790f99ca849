// Sensor material, doping types, readout side, irradiation particle, double-junction profile and
// the three gain-layer choices (species, profile, impact-ionisation model).

#include <QPushButton>
#include <QRadioButton>

#include "material/Material.h"
#include "settings/Console.h"
#include "solver/GainProfiles.h"
#include "window/IdCombo.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

// The material code and its pair energy change together; with no radio checked both keep their
// values. BuildRightColumn calls this once itself, because it checks the default radio before
// connecting the signal.
void VQGUI::CallSetDetType() {
  if (siRadio->isChecked()) {
    detType = kSilicon;
    eion = material::kSilicon.pairEnergyEv;
    vq::Line() << "Bulk material set to Silicon";
  } else if (diamondRadio->isChecked()) {
    detType = kDiamond;
    eion = material::kDiamond.pairEnergyEv;
    vq::Line() << "Bulk material set to Diamond";
  } else if (sicRadio->isChecked()) {
    detType = kSiC;
    eion = material::kSiliconCarbide.pairEnergyEv;
    vq::Line() << "Bulk material set to Silicon Carbide";
  }
}

void VQGUI::CallSetDopingBulk() {
  if (bulkNRadio->isChecked()) {
    dopingBulk = kNType;
    vq::Line() << "Bulk doping  = n";
  } else {
    dopingBulk = kPType;
    vq::Line() << "Bulk doping  = p";
  }
  // A doping change switches the currents button off until other code enables it again.
  // SetButtonEnabled also records this as the button's own state, so the end of a run does not
  // bring it back.
  SetButtonEnabled(currentsButton, false);
}

void VQGUI::CallSetDopingStrip() {
  if (stripNRadio->isChecked()) {
    dopingStrip = kNType;
    vq::Line() << "Strip doping  = n";
  } else {
    dopingStrip = kPType;
  }
  SetButtonEnabled(currentsButton, false);
}

void VQGUI::CallSetReadOut() {
  readOut = readoutTopRadio->isChecked();
  SetButtonEnabled(currentsButton, false);
}

void VQGUI::CallSetParticleIrr() {
  SetButtonEnabled(currentsButton, false);
  particleIrr = neutronsRadio->isChecked() ? kNeutrons : kProtonsPions;
}

void VQGUI::CallSetDJType() {
  if (djLinearRadio->isChecked()) djType = kDJLinear;
  if (djStepRadio->isChecked()) djType = kDJStep;
  if (djType == kDJLinear) {
    vq::Line() << "Linear doping density for the Double Junction computation  ";
  } else {
    vq::Line() << "Step doping density for the Double Junction computation  ";
  }
}

void VQGUI::SetGainKind(int model) {
  gainKind = model;
  SetButtonEnabled(currentsButton, false);
  switch (model) {
    case kGainOff:
      dopLevEntry->SetNumber(0);
      vq::Line() << "Gain mechanism off";
      break;
    case kVanOverstraeten:
      vq::Line() << "Impact ionization simulation: van Overstraeten \xE2\x80\x93 de Man model";
      break;
    case kMassey:
      vq::Line() << "Impact ionization simulation: Massey LGAD model";
      break;
    case kOkutoCrowell:
      vq::Line() << "Impact ionization simulation: Okuto - Crowell modell";
      break;
    case kBologna:
      vq::Line() << "Impact ionization simulation: Bologna model";
      break;
    default:
      break;
  }
}

void VQGUI::SetGainShape(int profile) {
  SetButtonEnabled(currentsButton, false);
  // Stored before SetGainDoping runs below, because CallSetDopingGL reads gainShape to pick the
  // Boron + Carbon scale.
  gainShape = profile;

  // A code without a profile record leaves exponent, length and depth alone; the species step
  // below still runs for it.
  if (const GainProfile* g = GainProfileOf(profile)) {
    SetGainExp(g->exponent);
    SetGainLength(g->lengthUm);
    SetGainDepth(g->depthUm);
    if (profile == kGainShapeNone) {
      dopLevEntry->SetNumber(0);
      SetGainDoping(kNoImplant);
    } else {
      // Every implanted profile needs the fine time step.
      samplingEntry->SetNumber(0.1);
    }
    vq::Line() << g->line;
  }
  if (gainDoping != kNoImplant) PrintGainDepth();
  // Passing the current species back in recomputes dopingGLScale for the new profile: with Boron +
  // Carbon, going from profile 2 to profile 8 raises it by the factor 1.5.
  SetGainDoping(gainDoping);
}

void VQGUI::PrintGainDepth() {
  vq::Line() << "Gain implant Depth = " << GetGainDepth() << " Gain Layer Length = " << GetGainLength();
}

void VQGUI::SetGainDoping(int species) {
  // Both tests look at the species chosen before this call: the nested calls that the
  // selections below make end after one level.
  if (species == kNoImplant && gainDoping != kNoImplant) {
    // With true, Select also runs the combo's handler: SetGainShape zeroes the peak doping and
    // calls back into this method.
    gainShapeCombo->Select(kGainShapeNone, true);
    gainShapeCombo->setEnabled(false);
    gainDopingCombo->Select(kNoImplant, true);
    samplingEntry->SetNumber(0.3);
    samplingEntry->setEnabled(true);
  }
  if (species > kNoImplant && gainDoping == kNoImplant) {
    SetButtonEnabled(currentsButton, false);
    gainShapeCombo->setEnabled(true);
    // A first species needs a profile, so profile 2 is the starting one. The time step entry is
    // then locked while an implant is present. Start-up writes the file's STEPY and SAMPLING over
    // these numbers after its selections.
    gainShapeCombo->Select(2, true);
    samplingEntry->SetNumber(0.1);
    samplingEntry->setEnabled(false);
    SetStepy(0.2);
    stepYEntry->SetNumber(0.2);
  }
  SetButtonEnabled(currentsButton, false);
  // Assigned after the selections, so it replaces what the nested calls stored. Going from none to
  // Boron, Select(2) runs SetGainShape, which calls back with kNoImplant and stores that; Boron
  // becomes the species only here.
  gainDoping = species;
  switch (species) {
    case kNoImplant:
      vq::Line() << "No Gain layer ";
      break;
    case kBoron:
      vq::Line() << "Gain implant doping: Boron";
      break;
    case kBoronCarbon:
      vq::Line() << "Gain implant doping: Boron + Carbon";
      break;
    case kGallium:
      vq::Line() << "Gain implant doping: Gallium ";
      break;
    case kGalliumCarbon:
      vq::Line() << "Gain implant doping: Gallium + Carbon";
      break;
    case kCarbonLowDiffusion:
      vq::Line() << "Gain implant doping: Carbon Low Diffusion";
      break;
    default:
      break;
  }
  CallSetDopingGL(gainDoping);
}

void VQGUI::CallSetDopingGL(int species) {
  // Acceptor-removal scale of the implant species relative to the removal constant of the doping
  // model, kept in single precision after every factor.
  const float base = 0.85f;
  auto f = [](double v) { return static_cast<float>(v); };
  switch (species) {
    case kBoron:
    case kCarbonLowDiffusion:
      dopingGLScale = base;
      break;
    case kBoronCarbon:
      // 0.85 * 1.9 / 0.9 gives about 1.794, and profile 8 raises it to about 2.692. Each step is
      // rounded to float, so merging the factors could change the last digits.
      dopingGLScale = f(f(base * 1.9) / 0.9);
      if (gainShape == 8) dopingGLScale = f(dopingGLScale * 1.5);
      break;
    case kGallium:
      dopingGLScale = f(0.72 * base);
      break;
    case kGalliumCarbon:
      // 2.1 * 0.72 * 0.85 gives about 1.285, against 0.612 for Gallium alone.
      dopingGLScale = f(f(2.1 * 0.72) * base);
      break;
    default:
      break;
  }
}

// The option switches and what they enable: B field, electronics, signal files, batch mode, the
// radiation-damage options, the double junction and "Force Gain".

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "window/IdCombo.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {
constexpr std::uint32_t kBlack = 0x000001;

// With its signals blocked the check box runs no connected slot. A caller that wants the option's
// effects has to call its handler as well, as SetAllOn does.
void SetSilently(QCheckBox* check, bool on) {
  const QSignalBlocker blocker(check);
  check->setChecked(on);
}
}  // namespace

void VQGUI::SetBField(bool on) {
  bFieldOn = on;
  bFieldEntry->setEnabled(on);
}

void VQGUI::SetOscOn(bool on) {
  oscOn = on;
  for (NumberEntry* e : {oscopeBwEntry, impedanceEntry, capacitanceEntry, shprIntTimeEntry, shprDcyTimeEntry,
                         shprTransEntry, shprNoiseEntry, bbVthEntry, bbNoiseEntry, bbBwEntry, bbGainEntry, bbImpEntry,
                         vthEntry}) {
    e->setEnabled(on);
  }
  // Stays disabled whichever way the switch goes.
  inductanceEntry->setEnabled(false);
  for (QLabel* l : {scopeBwLabel, csaImpLabel, cdetLabel, csaTimeLabel, csaNoiseLabel, tiNoiseLabel, tiImpLabel}) {
    l->setEnabled(on);
  }
  electronicsCombo->setEnabled(on);
}

void VQGUI::SetFileNameOn(bool on) {
  // Both values are taken from their entries before the flag changes, on switching off as well as
  // on.
  SetSampling(samplingEntry->GetNumber());
  SetPrintSampling(static_cast<int>(printEntry->GetNumber()));
  fileNameOn = on;
  outputNameEntry->setEnabled(on);
  printEntry->setEnabled(on);
  nameLabel->setEnabled(on);
  gsPerSecondLabel->setEnabled(on);
}

void VQGUI::SetBatchOn(bool on) {
  batchOn = on;
  // The flag is held both here and in the object Live() returns, so the two must be written
  // together.
  Live().batchOn = on;
  batchCountEntry->setEnabled(on);
  batchStartEntry->setEnabled(on);
  batchStartLabel->setEnabled(on);
  batchCountLabel->setEnabled(on);
}

void VQGUI::SetBatchRandomOn(bool on) {
  batchRandomOn = on;
  Live().batchRandomOn = on;
  angleEntry->setEnabled(!on);
  xPositionEntry->setEnabled(!on);
  xAngleLabel->setEnabled(!on);
}

// Sets the fluence to 0 but leaves the entry's number alone, so the next option switched on reads
// the same fluence back.
void VQGUI::FluenceOff() {
  fluenceEntry->setEnabled(false);
  Settings::SetFluence(0);
}

void VQGUI::SetCCEOn(bool on) {
  // Read before anything changes: this handler and SetGainQuenching renew a button that was
  // usable, while the acceptor, doping removal and double junction handlers switch it off.
  const bool currentsWasEnabled = IsButtonEnabled(currentsButton);
  cceOn = on;
  if (on) {
    fluenceEntry->setEnabled(true);
    betaElectronsEntry->setEnabled(true);
    betaHolesEntry->setEnabled(true);
    look::SetTextColor(cceCheck, kBlack);
    // Collected charge efficiency settings and a forced gain exclude each other. The check is
    // cleared silently so that SetForceGain does not run in the middle of this change.
    forceGain = false;
    SetSilently(forceGainCheck, false);
    forceGainCheck->setEnabled(false);
    Settings::SetFluence(fluenceEntry->GetNumber());
    SetBetaElectrons(betaElectronsEntry->GetNumber());
    SetBetaHoles(betaHolesEntry->GetNumber());
  } else {
    // The fluence is shared between options. With doping removal still on, for instance, switching
    // this one off leaves both the entry and the fluence as they are.
    if (!(initialDopRemoval || acceptorCreation || gainQuenching)) FluenceOff();
    betaElectronsEntry->setEnabled(false);
    betaHolesEntry->setEnabled(false);
    // The double junction locks the same check, so it is released only when both options are off;
    // SetDJOn makes the matching test on cceOn.
    if (!djOn) forceGainCheck->setEnabled(true);
  }
  if (currentsWasEnabled) EnableCurrentsAndPotentials();
}

void VQGUI::SetAcceptorCreation(bool on) {
  SetButtonEnabled(currentsButton, false);
  acceptorCreation = on;
  if (on) {
    fluenceEntry->setEnabled(true);
    Settings::SetFluence(fluenceEntry->GetNumber());
  } else if (!(initialDopRemoval || cceOn || gainQuenching)) {
    FluenceOff();
    // acceptorCreation is already false here, so the call also reaches FluenceOff; the repeat
    // changes nothing.
    SetLnAcceptorCreation(false);
    SetSilently(lnAcceptorCheck, false);
  }
}

void VQGUI::SetInitialDopRemoval(bool on) {
  SetButtonEnabled(currentsButton, false);
  initialDopRemoval = on;
  if (on) {
    fluenceEntry->setEnabled(true);
    Settings::SetFluence(fluenceEntry->GetNumber());
  } else if (!(acceptorCreation || cceOn || gainQuenching)) {
    FluenceOff();
  }
}

void VQGUI::SetLnAcceptorCreation(bool on) {
  SetButtonEnabled(currentsButton, false);
  lnAcceptorCreation = on;
  if (on) {
    fluenceEntry->setEnabled(true);
    Settings::SetFluence(fluenceEntry->GetNumber());
    // The ln option brings acceptor creation with it. The check is set silently and the handler
    // called directly; its "on" branch does not call back, so there is no recursion.
    SetSilently(acceptorCreationCheck, true);
    SetAcceptorCreation(true);
  } else if (!(initialDopRemoval || cceOn || gainQuenching || acceptorCreation)) {
    FluenceOff();
  }
}

void VQGUI::SetGainQuenching(bool on) {
  const bool currentsWasEnabled = IsButtonEnabled(currentsButton);
  gainQuenching = on;
  if (on) {
    fluenceEntry->setEnabled(true);
    quenchEntry->setEnabled(true);
    Settings::SetFluence(fluenceEntry->GetNumber());
    SetQuenchCoef(quenchEntry->GetNumber());
  } else {
    quenchEntry->setEnabled(false);
    // The coefficient goes to 0 while the entry keeps its number for the next switching on.
    SetQuenchCoef(0);
    if (!(initialDopRemoval || cceOn || acceptorCreation)) FluenceOff();
  }
  if (currentsWasEnabled) EnableCurrentsAndPotentials();
}

// Each check is set silently and its handler then called once. When all options are on and go off
// together, the fluence survives until the last step: gainQuenching is still true in the earlier
// handlers' tests, and SetGainQuenching(false) then finds no other option on and calls FluenceOff.
void VQGUI::SetAllOn(bool on) {
  allOn = on;
  SetSilently(cceCheck, on);
  SetCCEOn(on);
  SetSilently(acceptorCreationCheck, on);
  SetAcceptorCreation(on);
  SetSilently(dopingRemovalCheck, on);
  SetInitialDopRemoval(on);
  SetSilently(lnAcceptorCheck, on);
  SetLnAcceptorCreation(on);
  SetSilently(gainQuenchingCheck, on);
  SetGainQuenching(on);
}

void VQGUI::SetDJOn(bool on) {
  SetButtonEnabled(currentsButton, false);
  djOn = on;
  doubleJunctionEntry->setEnabled(on);
  naOverNdEntry->setEnabled(on);
  djNeffLabel->setEnabled(on);
  djRatioLabel->setEnabled(on);
  if (on) {
    look::SetTextColor(djCheck, kBlack);
    // Same exclusion as in SetCCEOn: a double junction drops the forced gain and locks its check.
    forceGain = false;
    SetSilently(forceGainCheck, false);
    forceGainCheck->setEnabled(false);
    SetDJValue(doubleJunctionEntry->GetNumber());
    SetDJehValue(naOverNdEntry->GetNumber());
  } else if (!cceOn) {
    forceGainCheck->setEnabled(true);
  }
}

void VQGUI::SetForceGain(bool on) {
  // The radiation and double-junction checks are locked while the gain is forced, but keep
  // showing what their options are; nothing is switched on or off here.
  gainSclEntry->setEnabled(on);
  // The two arrays are matched by index and the loop bound is their length, so a new option needs
  // an entry in both and a larger bound.
  QCheckBox* locked[] = {cceCheck, djCheck, acceptorCreationCheck, dopingRemovalCheck, allOnCheck, gainQuenchingCheck};
  const bool flags[] = {cceOn, djOn, acceptorCreation, initialDopRemoval, allOn, gainQuenching};
  for (int i = 0; i < 6; ++i) {
    SetSilently(locked[i], flags[i]);
    locked[i]->setEnabled(!on);
  }
  look::SetTextColor(cceCheck, kBlack);
  // Releasing the gain gives back just the entries whose options are on: with doping removal
  // alone, the fluence entry is enabled and the two beta entries stay disabled.
  const bool radiation = initialDopRemoval || acceptorCreation || gainQuenching || cceOn || lnAcceptorCreation;
  fluenceEntry->setEnabled(!on && radiation);
  betaElectronsEntry->setEnabled(!on && cceOn);
  betaHolesEntry->setEnabled(!on && cceOn);
  // The list type is spelled out because entries and labels mixed give no common pointer type to
  // deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{doubleJunctionEntry, naOverNdEntry, djNeffLabel, djRatioLabel}) {
    w->setEnabled(!on && djOn);
  }
  forceGain = on;
}

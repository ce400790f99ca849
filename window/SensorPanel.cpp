// The right column of the control panel: sensor files, detector properties (material, doping,
// dimensions, gain layer, voltages), readout side and the electronics.

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "window/IdCombo.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

using look::Label;
using look::LayoutOf;

namespace {
constexpr NumberEntry::Style kInt = NumberEntry::kInteger;
constexpr NumberEntry::Style kReal = NumberEntry::kReal;
// Passed to every number entry of this column, integer or real.
constexpr NumberEntry::Attribute kNonNeg = NumberEntry::kNonNegative;

// A horizontal button group of radios; the first given is checked before anything is connected.
QGroupBox* RadioGroup(const QString& title, QWidget* parent, std::initializer_list<QRadioButton**> radios,
                      std::initializer_list<const char*> captions) {
  QGroupBox* box = look::Group(title, true, parent);
  // The button group makes the radios exclusive. It is a child of the box, so it is deleted with
  // it.
  auto* group = new QButtonGroup(box);
  // Captions are matched to radios by position and the iterator is not checked against the end, so
  // a caller must give at least as many captions as radios.
  auto caption = captions.begin();
  // The radios come in as addresses of the member pointers, which are filled here; a caller can
  // use a member such as siRadio only after this call returns.
  for (QRadioButton** r : radios) {
    *r = new QRadioButton(*caption++, box);
    group->addButton(*r);
    LayoutOf(box)->addWidget(*r);
  }
  return box;
}
}  // namespace

// Creates the controls that the gain, source and preset handlers write to, so the constructor runs
// those only after this has returned. The doping and readout handlers called during the build
// switch currentsButton off; that button is not created here and must already exist.
void VQGUI::BuildRightColumn(QWidget* column, const ParameterMap& map, const std::string& dataName) {
  QBoxLayout* col = LayoutOf(column);
  // at() throws std::out_of_range for a missing key, so the map must hold every name asked for
  // below; there is no fallback value.
  auto key = [&map](const char* k) { return map.at(k); };
  auto connectRadios = [this](std::initializer_list<QRadioButton*> radios, void (VQGUI::*handler)()) {
    for (QRadioButton* r : radios) {
      // A change of choice toggles two radios, the one going off and the one coming on. Testing on
      // makes the handler run once per change, after the new radio is checked. The handler pointer
      // is captured by value because the connection outlives this function.
      connect(r, &QRadioButton::toggled, this, [this, handler](bool on) {
        if (on) (this->*handler)();
      });
    }
  };

  // Files in sensors/data && sensors/graph.
  QGroupBox* files = look::Group("Files in sensors/data && sensors/graph", true, column);
  saveButton = new QPushButton("Save", files);
  loadButton = new QPushButton("Load", files);
  dataNameEntry = new QLineEdit(files);
  saveGraphButton = new QPushButton("SaveGraph", files);
  dataNameEntry->setText(QString::fromStdString(dataName));
  // The limit is set after the text, and QLineEdit cuts text that is already longer, so a start-up
  // name beyond 2000 characters is shortened here.
  dataNameEntry->setMaxLength(2000);
  dataNameEntry->setAlignment(Qt::AlignLeft);
  dataNameEntry->setMinimumWidth(160);
  dataNameEntry->resize(160, 22);
  for (QPushButton* b : {saveButton, loadButton, saveGraphButton}) look::PaintButton(b, 0x00ff00, 0x000001);
  connect(saveButton, &QPushButton::clicked, this, &VQGUI::SaveData);
  connect(loadButton, &QPushButton::clicked, this, &VQGUI::LoadData);
  connect(saveGraphButton, &QPushButton::clicked, this, &VQGUI::SaveGraph);
  // Load is among the buttons that SetRunActive locks during a run. Going through SetButtonEnabled
  // records enabled as its own state, which is what it returns to afterwards. Save and SaveGraph
  // are not in that list and are not locked by it.
  SetButtonEnabled(loadButton, true);
  LayoutOf(files)->addWidget(saveButton);
  LayoutOf(files)->addWidget(loadButton);
  LayoutOf(files)->addWidget(dataNameEntry, 1);
  LayoutOf(files)->addWidget(saveGraphButton);
  col->addWidget(files);

  // Detector Properties.
  QGroupBox* detector = look::Group("Detector Properties", false, column);

  QGroupBox* type = RadioGroup("Type", detector, {&siRadio, &diamondRadio, &sicRadio}, {"Si", "Diamond", "SiC"});
  // Checked before the connection is made, so this runs no handler. The direct call of
  // CallSetDetType below then brings detType and eion into line with the radio. The doping and
  // readout groups follow the same order.
  siRadio->setChecked(true);
  connectRadios({siRadio, diamondRadio, sicRadio}, &VQGUI::CallSetDetType);
  CallSetDetType();
  LayoutOf(detector)->addWidget(type);

  QGroupBox* doping = look::Group("Doping type", true, detector);
  QGroupBox* strips = RadioGroup("Strips", doping, {&stripNRadio, &stripPRadio}, {"n", "p"});
  QGroupBox* bulk = RadioGroup("Bulk", doping, {&bulkNRadio, &bulkPRadio}, {"n", "p"});
  stripNRadio->setChecked(true);
  bulkPRadio->setChecked(true);
  connectRadios({stripNRadio, stripPRadio}, &VQGUI::CallSetDopingStrip);
  connectRadios({bulkNRadio, bulkPRadio}, &VQGUI::CallSetDopingBulk);
  // Called by hand for the same reason as the material handler: the defaults, n strips in p bulk,
  // were checked while nothing was connected.
  CallSetDopingBulk();
  CallSetDopingStrip();
  LayoutOf(doping)->addWidget(strips, 1);
  LayoutOf(doping)->addWidget(bulk, 1);
  LayoutOf(detector)->addWidget(doping);

  QGroupBox* dimensions = look::Group("Dimensions", true, detector);
  auto* dimGrid = new QGridLayout();
  dimGrid->setContentsMargins(0, 0, 0, 0);
  dimGrid->setVerticalSpacing(1);
  LayoutOf(dimensions)->addLayout(dimGrid);
  // The map supplies the starting number, and MirroredEntry is also given the Live() field that
  // belongs to the entry. Entries built without it, such as dopLevEntry, have no such field
  // attached here.
  stripNumbEntry = MirroredEntry(new NumberEntry(dimensions, key("STRIP_NUMB"), 3, kInt, kNonNeg), Live().stripNumb);
  detectHeightEntry =
      MirroredEntry(new NumberEntry(dimensions, key("DETECT_HEIGHT"), 3, kInt, kNonNeg), Live().detectHeight);
  strWidthEntry = MirroredEntry(new NumberEntry(dimensions, key("STR_WIDTH"), 4, kInt, kNonNeg), Live().strWidth);
  strPitchEntry = MirroredEntry(new NumberEntry(dimensions, key("STR_PITCH"), 4, kInt, kNonNeg), Live().strPitch);
  // Pitch and width share one grid cell, so they are packed into a frame of their own first.
  QWidget* widthPitch = look::Frame(true, dimensions);
  look::PackRow(LayoutOf(widthPitch), {}, {strPitchEntry, strWidthEntry});
  dimGrid->addWidget(Label("# of strips (1,3,5..):", dimensions), 0, 0);
  dimGrid->addWidget(stripNumbEntry, 0, 1, Qt::AlignRight);
  dimGrid->addWidget(Label("Thickness[um]:", dimensions), 1, 0);
  dimGrid->addWidget(detectHeightEntry, 1, 1, Qt::AlignRight);
  dimGrid->addWidget(Label("Width[um), Pitch[um)]:", dimensions), 2, 0);
  dimGrid->addWidget(widthPitch, 2, 1, Qt::AlignRight);
  // Spare width goes to the caption column, which keeps the entries at the right edge.
  dimGrid->setColumnStretch(0, 1);
  LayoutOf(detector)->addWidget(dimensions);

  QGroupBox* gain = look::Group("Gain", false, detector);
  // All three lists are created before any is connected, because the handlers reach across them:
  // SetGainDoping selects in the profile list and SetGainShape can call SetGainDoping.
  gainDopingCombo = new IdCombo(gain);
  gainShapeCombo = new IdCombo(gain);
  gainKindCombo = new IdCombo(gain);
  // The number in each pair is the code handed to the handler and compared with DOPING_GL from a
  // parameter file. SelectGainChoices ignores, with a warning, a code that is not in the list.
  const std::pair<int, const char*> species[] = {
      {0, "No gain layer implant"}, {1, "Boron"}, {2, "Boron + Carbon"}, {3, "Gallium"}, {4, "Gallium + Carbon"}};
  // Listed in display order, not code order. Rows may be moved freely, but the codes must stay:
  // SetGainDoping selects 2 for a first implant, CallSetDopingGL tests for 8, and SHAPE_GL in a
  // parameter file refers to them.
  const std::pair<int, const char*> profiles[] = {{0, " - "},
                                                  {1, "Shallow: Decreasing linearly from Junction"},
                                                  {2, "Uniform 0.5 - 1. micron"},
                                                  {4, "LD uniform 0.6 - 0.9 micron"},
                                                  {5, "3.1 Deep uniform 1.3 - 1.9 micron"},
                                                  {7, "1.2 Deep LD uniform 1.1 - 1.5 micron"},
                                                  {6, "3.2 Quelt Very deep LD uniform 1.8 - 2.2 micron"},
                                                  {8, "3.2 Xolt Very deep LD uniform 1.6 - 2.1 micron"},
                                                  {3, "Epi: 3 micron deep"}};
  const std::pair<int, const char*> models[] = {{0, "Gain Mechanism = OFF"},
                                                {1, "van Overstraeten \xE2\x80\x93 de Man model"},
                                                {2, "Massey  - LGAD model"},
                                                {3, "Okuto - Crowell model"},
                                                {4, "Bologna model"}};
  for (const auto& [id, text] : species) gainDopingCombo->AddEntry(QString::fromUtf8(text), id);
  for (const auto& [id, text] : profiles) gainShapeCombo->AddEntry(QString::fromUtf8(text), id);
  // One model name holds UTF-8 bytes written as escapes, hence fromUtf8.
  for (const auto& [id, text] : models) gainKindCombo->AddEntry(QString::fromUtf8(text), id);
  // No choice is shown until start-up selects the file's.
  for (IdCombo* c : {gainDopingCombo, gainShapeCombo, gainKindCombo}) {
    c->ClearSelection();
    c->setMinimumHeight(c->sizeHint().height() + 10);
    LayoutOf(gain)->addWidget(c);
  }
  // Connected after the lists are filled and cleared, so none of that can run a handler. The
  // handlers write to dopLevEntry, which is created only below, and to samplingEntry and
  // stepYEntry, which are not created in this function.
  connect(gainDopingCombo, &IdCombo::Selected, this, &VQGUI::SetGainDoping);
  connect(gainShapeCombo, &IdCombo::Selected, this, &VQGUI::SetGainShape);
  connect(gainKindCombo, &IdCombo::Selected, this, &VQGUI::SetGainKind);
  auto* gainGrid = new QGridLayout();
  gainGrid->setContentsMargins(0, 0, 0, 0);
  gainGrid->setVerticalSpacing(1);
  // Switching the gain off or choosing the empty profile zeroes this entry. The constructor
  // therefore writes DOP_LEV from the file once more after its start-up selections.
  dopLevEntry = new NumberEntry(gain, key("DOP_LEV"), 4, kReal, kNonNeg, 0, 500);
  forceGainCheck = new QCheckBox("Force Gain", gain);
  gainSclEntry = MirroredEntry(new NumberEntry(gain, key("GAIN_SCL"), 3, kReal, kNonNeg, 1, 500), Live().gainScale);
  gainLyrRssEntry = new NumberEntry(gain, key("GAIN_LYR_RSS"), 3, kInt, kNonNeg, 0, 100);
  // The Force Gain box starts unchecked, and the scale entry starts disabled to match.
  gainSclEntry->setEnabled(false);
  connect(forceGainCheck, &QCheckBox::toggled, this, &VQGUI::SetForceGain);
  gainGrid->addWidget(Label("Gain implant peak doping [10^16/cm^3]", gain), 0, 0);
  gainGrid->addWidget(dopLevEntry, 0, 1, Qt::AlignRight);
  gainGrid->addWidget(forceGainCheck, 1, 0, Qt::AlignRight);
  gainGrid->addWidget(gainSclEntry, 1, 1, Qt::AlignRight);
  gainGrid->addWidget(Label("Gain recess (um):", gain), 2, 0);
  gainGrid->addWidget(gainLyrRssEntry, 2, 1, Qt::AlignRight);
  gainGrid->setColumnStretch(0, 1);
  LayoutOf(gain)->addLayout(gainGrid);
  LayoutOf(detector)->addWidget(gain);

  QGroupBox* voltage = look::Group("Voltage", true, detector);
  biasVoltageEntry =
      MirroredEntry(new NumberEntry(voltage, key("BIAS_VOLTAGE"), 4, kInt, kNonNeg), Live().biasVoltage);
  deplVoltageEntry =
      MirroredEntry(new NumberEntry(voltage, key("DEPL_VOLTAGE"), 4, kInt, kNonNeg), Live().deplVoltage);
  look::PackRow(LayoutOf(voltage), {Label("Bias [V], Depletion (when new) [V]:", voltage)},
                {deplVoltageEntry, biasVoltageEntry});
  LayoutOf(detector)->addWidget(voltage);
  col->addWidget(detector);

  // Readout.
  QGroupBox* readout = look::Group("Readout", true, column);
  QGroupBox* side = RadioGroup("Side", readout, {&readoutTopRadio, &readoutBackRadio}, {"Top ", "Back "});
  readoutTopRadio->setChecked(true);
  connectRadios({readoutTopRadio, readoutBackRadio}, &VQGUI::CallSetReadOut);
  // Sets readOut to true for the default top side, which was checked before the connection.
  CallSetReadOut();
  look::PackRow(LayoutOf(readout), {side}, {});
  col->addWidget(readout);

  // Electronics.
  QGroupBox* electronics = look::Group(" Electronics", false, column);
  auto* eGrid = new QGridLayout();
  eGrid->setContentsMargins(0, 0, 0, 0);
  eGrid->setVerticalSpacing(1);
  LayoutOf(electronics)->addLayout(eGrid);
  electronicsCheck = new QCheckBox("ON", electronics);
  electronicsCombo = new IdCombo(electronics);
  const std::pair<int, const char*> presets[] = {{kNoPreset, "Select Cdet first"}, {kGenericCSA, "Generic CSA"},
                                                 {kKessarCSA, "CSA: KESSAR"},      {kTL48CSA, "CSA: TL48"},
                                                 {kDNCSA, "CSA: DN"},              {kVexoLowGain, "TI: VEXO low gain"},
                                                 {kVexoMidGain, "TI: VEXO mid gain"},
                                                 {kVexoHighGain, "TI: VEXO high gain"},
                                                 {kDNTI, "TI: DN"}};
  for (const auto& [id, text] : presets) electronicsCombo->AddEntry(text, id);
  // Selected with false and before the connection, so showing the placeholder applies no preset.
  // The constructor fills the front-end numbers later with its own calls of CallSetCSA, which do
  // not move this list.
  electronicsCombo->Select(kNoPreset, false);
  connect(electronicsCombo, &IdCombo::Selected, this, &VQGUI::CallSetCSA);
  connect(electronicsCheck, &QCheckBox::toggled, this, &VQGUI::SetOscOn);
  electronicsCombo->setMinimumHeight(electronicsCombo->sizeHint().height() + 10);
  electronicsCheck->setMinimumHeight(electronicsCheck->sizeHint().height() + 10);

  cdetLabel = Label("Detector Cdet [pF]:", electronics);
  scopeBwLabel = Label("Scope (50 [Ohm]) BW[GHz]:", electronics);
  csaImpLabel = Label("CSA:Imp[Ohm],Tr.Imp[mV/fC]:", electronics);
  csaTimeLabel = Label("CSA(Cdet=0)T_r,f(10-90%)[ns]:", electronics);
  csaNoiseLabel = Label("CSA:Noise,Vth[mV,CFD if<1]:", electronics);
  tiImpLabel = Label("TI:Imp[Ohm],BW[GHz],Gain [kOhm]:", electronics);
  tiNoiseLabel = Label("TI:Noise,Vth[mV,CFD if<1]:", electronics);
  // The lower limit of 0.1 pF also protects a calculation: VexoLowGainNoise takes the logarithm of
  // this number, which has no finite value at zero.
  capacitanceEntry = new NumberEntry(electronics, key("CAPACITANCE"), 3, kReal, kNonNeg, 0.1, 40);
  inductanceEntry = new NumberEntry(electronics, key("INDUCTANCE"), 3, kReal, kNonNeg, 1, 40);
  oscopeBwEntry = new NumberEntry(electronics, key("OSCOPE_BW"), 3, kReal, kNonNeg);
  impedanceEntry = new NumberEntry(electronics, key("IMPEDANCE"), 3, kReal, kNonNeg);
  shprTransEntry = new NumberEntry(electronics, key("SHPR_TRANS"), 3, kReal, kNonNeg);
  shprIntTimeEntry =
      MirroredEntry(new NumberEntry(electronics, key("SHPR_INT_TIME"), 3, kReal, kNonNeg, 0.1, 60), Live().tRise);
  shprDcyTimeEntry =
      MirroredEntry(new NumberEntry(electronics, key("SHPR_DCY_TIME"), 3, kReal, kNonNeg, 0.1, 40), Live().tFall);
  shprNoiseEntry = new NumberEntry(electronics, key("SHPR_NOISE"), 3, kReal, kNonNeg);
  vthEntry = new NumberEntry(electronics, key("VTH"), 3, kReal, kNonNeg);
  bbImpEntry = new NumberEntry(electronics, key("BB_IMP"), 3, kReal, kNonNeg);
  bbBwEntry = new NumberEntry(electronics, key("BBBW"), 4, kReal, kNonNeg);
  bbGainEntry = new NumberEntry(electronics, key("BBGAIN"), 3, kReal, kNonNeg);
  bbNoiseEntry = new NumberEntry(electronics, key("BB_NOISE"), 3, kReal, kNonNeg);
  bbVthEntry = new NumberEntry(electronics, key("BBVTH"), 3, kReal, kNonNeg);
  for (NumberEntry* e : {capacitanceEntry, inductanceEntry, oscopeBwEntry, impedanceEntry, shprTransEntry,
                         shprIntTimeEntry, shprDcyTimeEntry, shprNoiseEntry, vthEntry, bbImpEntry, bbBwEntry,
                         bbGainEntry, bbNoiseEntry, bbVthEntry}) {
    // The ON box starts unchecked, so the entries start disabled. Presets can still write numbers
    // into them in this state.
    e->setEnabled(false);
  }
  // One table ties each caption to its entries and sets the order of the rows. A new front-end
  // entry must be added here to get a place in the grid, and to the list above to start disabled.
  const std::pair<QLabel*, std::vector<QWidget*>> rows[] = {
      {cdetLabel, {capacitanceEntry, inductanceEntry}},
      {scopeBwLabel, {oscopeBwEntry}},
      {csaImpLabel, {impedanceEntry, shprTransEntry}},
      {csaTimeLabel, {shprIntTimeEntry, shprDcyTimeEntry}},
      {csaNoiseLabel, {shprNoiseEntry, vthEntry}},
      {tiImpLabel, {bbImpEntry, bbBwEntry, bbGainEntry}},
      {tiNoiseLabel, {bbNoiseEntry, bbVthEntry}}};
  eGrid->addWidget(electronicsCheck, 0, 0, Qt::AlignLeft);
  eGrid->addWidget(electronicsCombo, 0, 1);
  // Row 0 holds the ON box and the preset list, so the seven table rows take grid rows 1 to 7.
  int r = 1;
  for (const auto& [caption, entries] : rows) {
    caption->setEnabled(false);
    eGrid->addWidget(caption, r, 0);
    QWidget* entryRow = look::Frame(true, electronics);
    // The stretch in front pushes the entries to the right, so rows of one, two or three entries
    // end at the same edge.
    LayoutOf(entryRow)->addStretch(1);
    for (QWidget* e : entries) LayoutOf(entryRow)->addWidget(e);
    eGrid->addWidget(entryRow, r, 1, Qt::AlignRight);
    ++r;
  }
  eGrid->setColumnStretch(0, 1);
  col->addWidget(electronics);
  // Takes up the height left over, so the groups stay together at the top of the column.
  col->addStretch(1);
}

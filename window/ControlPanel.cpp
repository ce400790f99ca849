// The left column of the control panel: status, run buttons, precision, signal files, batch mode,
// particle source, irradiation, plot and current settings.

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "solver/PotentialDriver.h"
#include "window/IdCombo.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

using look::Label;
using look::LayoutOf;

namespace {
// Builds the left column of the window group by group and connects its controls to the settings.
// Many numbers start from the parameter map, while buttons and check boxes call members of VQGUI
// or Settings. Some entries are also mirrored into atomics, so their current number can be read
// without touching a widget. The order of steps matters: start values are mostly set before the
// signals are connected, and where a setting must follow them its handler is then called once by
// hand. Widgets are given a parent, which owns them in Qt.
constexpr NumberEntry::Style kInt = NumberEntry::kInteger;
constexpr NumberEntry::Style kReal = NumberEntry::kReal;
constexpr NumberEntry::Attribute kAny = NumberEntry::kAnyNumber;
constexpr NumberEntry::Attribute kNonNeg = NumberEntry::kNonNegative;
}  // namespace

// Stores the entry's number at once, because ValueChanged reports only later changes, and then
// copies each change into the atomic. The connection keeps a reference to live, so the atomic must
// last as long as the entry and the window do. The entry is returned so that it can be created and
// mirrored in one expression.
NumberEntry* VQGUI::MirroredEntry(NumberEntry* entry, std::atomic<double>& live) {
  live.store(entry->GetNumber());
  connect(entry, &NumberEntry::ValueChanged, this, [&live](double v) { live.store(v); });
  return entry;
}

// Runs once through the column from top to bottom and fills the widget members that the handlers
// use. A handler triggered during the build can count only on widgets made above that point, so
// moving a group or a connection needs care.
void VQGUI::BuildLeftColumn(QWidget* column, const ParameterMap& map) {
  QBoxLayout* col = LayoutOf(column);
  // Holds the map by reference and is meant for use within this call only. With a standard map,
  // at() throws on a missing key instead of quietly giving 0.
  auto key = [&map](const char* k) { return map.at(k); };

  // The stop and close tests compare this text in full, including the space at its end, so a
  // change here has to be made there too.
  statusLabel = Label("Press 'Potential' and then 'Currents' ", column);
  look::SetBackground(statusLabel, 0x00ff00);
  // A long refusal (the grid, its memory, the limit and the step that fits) wraps within the column
  // instead of widening the window.
  statusLabel->setWordWrap(true);
  col->addWidget(statusLabel);

  // Run.
  QGroupBox* run = look::Group("Run", true, column);
  setButton = new QPushButton("Set", run);
  potentialsButton = new QPushButton("Potentials", run);
  currentsButton = new QPushButton("Currents", run);
  stopButton = new QPushButton(" Stop ", run);
  exitButton = new QPushButton(" Exit ", run);
  look::SetTextColor(setButton, 0x000001);
  connect(setButton, &QPushButton::clicked, this, &VQGUI::SetButton);
  SetButtonEnabled(setButton, true);
  look::SetTextColor(potentialsButton, 0x000001);
  // The clicked signal carries a bool; the lambda leaves it out, so the start function is called
  // without arguments.
  connect(potentialsButton, &QPushButton::clicked, this, [this] { ThreadstartPotential(); });
  SetButtonEnabled(potentialsButton, true);
  look::SetTextColor(currentsButton, 0x000001);
  connect(currentsButton, &QPushButton::clicked, this, [this] { ThreadstartCurrents(); });
  // Currents starts disabled, in keeping with the status text, which asks for the potentials
  // first.
  SetButtonEnabled(currentsButton, false);
  look::PaintButton(stopButton, 0xff0000, 0x000000);
  // SetStopOn returns 0 the first time and 1 if the flag was already on. The button has no use for
  // the result, so it is dropped here.
  connect(stopButton, &QPushButton::clicked, this, [this] { SetStopOn(); });
  look::PaintButton(exitButton, 0x66cc66, 0x000000);
  // The tests expect the same outcome from this button as from the window manager's close: the
  // event loop returns 0 and the currents thread has been joined.
  connect(exitButton, &QPushButton::clicked, this, &VQGUI::CloseWindow);
  for (QPushButton* b : {setButton, potentialsButton, currentsButton, stopButton, exitButton}) {
    LayoutOf(run)->addWidget(b, 0, Qt::AlignHCenter);
  }
  col->addWidget(run);

  // Precision.
  QGroupBox* precision = look::Group("Precision", false, column);
  // The arguments after the style and sign rule are the limits, and they apply to the start value
  // too: a PRECISION of 0.5 in the map would start as 1.
  precisionEntry = new NumberEntry(precision, key("PRECISION"), 3, kReal, kNonNeg, 1, 100);
  samplingEntry = new NumberEntry(precision, key("SAMPLING"), 4, kReal, kNonNeg, 0.1, 100);
  // Both steps use the same pair of named limits, so x and y accept the same range.
  stepXEntry = new NumberEntry(precision, key("STEPX"), 4, kReal, kNonNeg, kSmallestStepEntry, kLargestStepEntry);
  stepYEntry = new NumberEntry(precision, key("STEPY"), 4, kReal, kNonNeg, kSmallestStepEntry, kLargestStepEntry);
  QWidget* precisionRow = look::Frame(true, precision);
  look::PackRow(LayoutOf(precisionRow), {Label("eh pairs followed (1= Most precise, 100 = Fastest):", precisionRow)},
                {precisionEntry});
  QWidget* stepRow = look::Frame(true, precision);
  look::PackRow(LayoutOf(stepRow), {Label("Time Step [ps]:", stepRow), samplingEntry},
                {stepYEntry, stepXEntry, Label("Step x,y [micron]: ", stepRow)});
  LayoutOf(precision)->addWidget(precisionRow);
  LayoutOf(precision)->addWidget(stepRow);
  col->addWidget(precision);

  // Output files for signals.
  QGroupBox* output = look::Group("Output files for signals", true, column);
  outputFilesCheck = new QCheckBox("ON", output);
  nameLabel = Label("Name:", output);
  outputNameEntry = new QLineEdit(output);
  gsPerSecondLabel = Label("GS/s", output);
  printEntry = new NumberEntry(output, key("PRINT"), 4, kReal, kNonNeg, 0.1, 10000);
  // The check box starts unticked and sends no toggled signal for that, so the matching disabled
  // state is set by hand.
  nameLabel->setEnabled(false);
  gsPerSecondLabel->setEnabled(false);
  printEntry->setEnabled(false);
  connect(outputFilesCheck, &QCheckBox::toggled, this, &VQGUI::SetFileNameOn);
  // The list type is spelled out because the pointers have different types, from which a plain
  // braced list can't deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{outputFilesCheck, gsPerSecondLabel, printEntry, nameLabel}) {
    LayoutOf(output)->addWidget(w);
  }
  // Connected before the text is set below, so that the first name, "vq", also reaches the
  // settings through textChanged. In the other order the settings would not get it until the user
  // edited the field.
  connect(outputNameEntry, &QLineEdit::textChanged, this,
          [this](const QString& text) { Live().SetOutputName(text.toStdString()); });
  outputNameEntry->setText("vq");
  outputNameEntry->setMaxLength(4096);
  outputNameEntry->setAlignment(Qt::AlignLeft);
  outputNameEntry->setMinimumWidth(104);
  outputNameEntry->resize(150, 22);
  outputNameEntry->setEnabled(false);
  // The stretch factor gives the row's spare width to the name field.
  LayoutOf(output)->addWidget(outputNameEntry, 1);
  col->addWidget(output);

  // Batch mode.
  QGroupBox* batch = look::Group("Batch Mode", true, column);
  batchCheck = new QCheckBox("ON", batch);
  batchStartLabel = Label("Starting at event:", batch);
  // Both batch numbers start from a fixed 1 rather than from the map, and they have no limits
  // beyond refusing negative input.
  batchStartEntry = new NumberEntry(batch, 1, 3, kReal, kNonNeg);
  batchCountLabel = Label(" for events:", batch);
  batchCountEntry = new NumberEntry(batch, 1, 3, kReal, kNonNeg);
  batchStartLabel->setEnabled(false);
  batchStartEntry->setEnabled(false);
  batchCountLabel->setEnabled(false);
  batchCountEntry->setEnabled(false);
  connect(batchCheck, &QCheckBox::toggled, this, &VQGUI::SetBatchOn);
  look::PackRow(LayoutOf(batch), {batchCheck, batchStartLabel, batchStartEntry, batchCountLabel, batchCountEntry}, {});
  col->addWidget(batch);

  // Select Particles.
  QGroupBox* particles = look::Group("Select Particles", false, column);
  particleCombo = new IdCombo(particles);
  // The ids are neither in order nor equal to the positions: id 8 is in fifth place and id 5 in
  // seventh. Rows can be moved to change what the user sees, but an id must stay with its source,
  // because the handler receives the id.
  const std::pair<int, const char*> sources[] = {
      {1, "MIP: uniform Q, Qtot = q*[#eh/um]*Height"},
      {2, "MIP: NON uniform Q, Qtot = q*[#eh/um]*Height"},
      {3, "MIP Landau"},
      {4, "Laser (1064 nm): Top-TCT, Q = q*[#eh/um]*Height"},
      {8, "Laser (1064 nm): Edge-TCT, Q = q*[#eh/um]*Height"},
      {10, "Edge MIP Landau"},
      {5, "Laser (4-600 nm)/Alpha from top: E = 5MeV"},
      {6, "Laser (4-600 nm)/Alpha from bottom: E = 5MeV"},
      {9, "X-Ray"},
      {7, "Current pulse"}};
  for (const auto& [id, text] : sources) particleCombo->AddEntry(text, id);
  // Selected silently and before the connection, so CallSetPart doesn't run while the value and
  // position rows below have yet to be made.
  particleCombo->Select(1, false);
  // A pick by the user is reported even if that entry is already shown, so CallSetPart must cope
  // with being called again for the current source.
  connect(particleCombo, &IdCombo::Selected, this, &VQGUI::CallSetPart);
  particleCombo->setMinimumHeight(particleCombo->sizeHint().height() + 10);
  LayoutOf(particles)->addWidget(particleCombo);

  QWidget* valueRow = look::Frame(true, particles);
  ehPerUmLabel = Label("#eh/um", valueRow);
  rangeLabel = Label("Range [um]", valueRow);
  durationLabel = Label("Duration [ns]", valueRow);
  energyLabel = Label(" E [keV]", valueRow);
  // One entry serves four quantities, each with its own unit label in this row. The labels and the
  // entry all start disabled.
  particleValueEntry = MirroredEntry(new NumberEntry(valueRow, 0, 3, kReal, kNonNeg), Live().particleValue);
  for (QLabel* unit : {ehPerUmLabel, rangeLabel, durationLabel, energyLabel}) {
    unit->setEnabled(false);
    unit->setContentsMargins(0, 2, 0, 2);
  }
  particleValueEntry->setEnabled(false);
  LayoutOf(valueRow)->setSpacing(6);
  look::PackRow(LayoutOf(valueRow), {ehPerUmLabel, rangeLabel, durationLabel, energyLabel}, {particleValueEntry});
  LayoutOf(particles)->addWidget(valueRow);

  QWidget* positionRow = look::Frame(true, particles);
  xAngleLabel = Label("X[um],Angle[D]", positionRow);
  yPositionLabel = Label("Y[um]:", positionRow);
  // kAny lets a minus sign be typed, and the limits then bring the number back into range: -5 is
  // held as 0.
  xPositionEntry = MirroredEntry(new NumberEntry(positionRow, 0, 3, kInt, kAny, 0, 1000), Live().xPosition);
  // The mirrored value follows each key that gives a number. Typing 120 stores 1, then 12, then
  // the clamped 45, all before Return is pressed, so a reader can catch the steps in between.
  angleEntry = MirroredEntry(new NumberEntry(positionRow, 0, 3, kInt, kAny, -45, 45), Live().angle);
  // Unlike x and the angle, which start at 0, y takes its start value from the map.
  yPositionEntry = MirroredEntry(new NumberEntry(positionRow, key("YPOSITION"), 3, kInt, kAny, 0, 1000), Live().yPosition);
  randomCheck = new QCheckBox("Rnd", positionRow);
  yPositionLabel->setEnabled(false);
  yPositionEntry->setEnabled(false);
  connect(randomCheck, &QCheckBox::toggled, this, &VQGUI::SetBatchRandomOn);
  look::PackRow(LayoutOf(positionRow), {xAngleLabel, yPositionLabel}, {randomCheck, yPositionEntry, angleEntry, xPositionEntry});
  // Has to come after PackRow, because indexOf finds the entry only once it is in the layout.
  // Otherwise it gives -1, and Qt would add the space at the end of the row.
  LayoutOf(positionRow)->insertSpacing(LayoutOf(positionRow)->indexOf(yPositionEntry), 8);
  LayoutOf(particles)->addWidget(positionRow);

  QWidget* countRow = look::Frame(true, particles);
  numberPLabel = Label("Number of Particles: ", countRow);
  numberPEntry = new NumberEntry(countRow, key("NUMBERP"), 3, kReal, kNonNeg, 1, 100);
  look::PackRow(LayoutOf(countRow), {numberPLabel}, {numberPEntry});
  LayoutOf(particles)->addWidget(countRow);
  col->addWidget(particles);

  // Irradiation.
  QGroupBox* irradiation = look::Group("Irradiation", false, column);
  QWidget* fluenceRow = look::Frame(true, irradiation);
  // The label gives the unit as 10^14 neq/cm^2, so an entry of 50 means 5E15 and the upper limit
  // of 10000 means 1E18.
  fluenceEntry = new NumberEntry(fluenceRow, key("IRRADIATION"), 3, kReal, kNonNeg, 0, 10000);
  fluenceEntry->setEnabled(false);
  QGroupBox* irrWith = look::Group("Irradiation with: ", true, fluenceRow);
  neutronsRadio = new QRadioButton("neutrons ", irrWith);
  protonsRadio = new QRadioButton("protons/pions", irrWith);
  // The group makes the two buttons exclusive, so ticking one always clears the other.
  auto* irrGroup = new QButtonGroup(irrWith);
  irrGroup->addButton(neutronsRadio);
  irrGroup->addButton(protonsRadio);
  // Ticked before the connections below are made, so no handler runs for it.
  neutronsRadio->setChecked(true);
  for (QRadioButton* r : {neutronsRadio, protonsRadio}) {
    // A switch toggles both buttons, one off and one on. Acting only on the one that goes on runs
    // the handler once for each switch.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) CallSetParticleIrr();
    });
    LayoutOf(irrWith)->addWidget(r);
  }
  // Called by hand because ticking neutrons above sent nothing to a handler; this brings the
  // settings into line with the buttons.
  CallSetParticleIrr();
  look::PackRow(LayoutOf(fluenceRow), {Label("Fluence [10^14 neq /cm^2]:", fluenceRow), fluenceEntry, irrWith}, {});
  LayoutOf(irradiation)->addWidget(fluenceRow);

  QWidget* optionGrid = new QWidget(irradiation);
  auto* grid = new QGridLayout(optionGrid);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  // Qt's default Tab order follows the order of creation, not the place in the grid, so moving
  // these lines changes how the keyboard steps through the options.
  cceCheck = new QCheckBox("CCE beta e/h:", optionGrid);
  acceptorCreationCheck = new QCheckBox("Acceptor creation", optionGrid);
  gainQuenchingCheck = new QCheckBox("Gain quenching due to fluence", optionGrid);
  betaElectronsEntry = new NumberEntry(optionGrid, key("BETA_ELECTRONS"), 3, kReal, kNonNeg, 0, 10000);
  lnAcceptorCheck = new QCheckBox("ln(phi>5E15)", optionGrid);
  quenchEntry = new NumberEntry(optionGrid, key("QUENCH"), 3, kReal, kNonNeg, 0, 10000);
  betaHolesEntry = new NumberEntry(optionGrid, key("BETA_HOLES"), 3, kReal, kNonNeg, 0, 10000);
  dopingRemovalCheck = new QCheckBox("Doping rem.", optionGrid);
  allOnCheck = new QCheckBox("All On/Off", optionGrid);
  // The boxes start unticked, so the entries that go with them start disabled.
  for (NumberEntry* e : {betaElectronsEntry, quenchEntry, betaHolesEntry}) e->setEnabled(false);
  connect(cceCheck, &QCheckBox::toggled, this, &VQGUI::SetCCEOn);
  connect(acceptorCreationCheck, &QCheckBox::toggled, this, &VQGUI::SetAcceptorCreation);
  connect(gainQuenchingCheck, &QCheckBox::toggled, this, &VQGUI::SetGainQuenching);
  connect(lnAcceptorCheck, &QCheckBox::toggled, this, &VQGUI::SetLnAcceptorCreation);
  connect(dopingRemovalCheck, &QCheckBox::toggled, this, &VQGUI::SetInitialDopRemoval);
  connect(allOnCheck, &QCheckBox::toggled, this, &VQGUI::SetAllOn);
  grid->addWidget(cceCheck, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(betaElectronsEntry, 0, 1, Qt::AlignRight);
  grid->addWidget(betaHolesEntry, 0, 2, Qt::AlignRight);
  grid->addWidget(acceptorCreationCheck, 1, 0, Qt::AlignLeft);
  grid->addWidget(lnAcceptorCheck, 1, 1, Qt::AlignLeft);
  grid->addWidget(dopingRemovalCheck, 1, 2, Qt::AlignLeft);
  grid->addWidget(gainQuenchingCheck, 2, 0, Qt::AlignLeft);
  grid->addWidget(quenchEntry, 2, 1, Qt::AlignLeft);
  grid->addWidget(allOnCheck, 2, 2, Qt::AlignLeft);
  // Column 1 takes the spare width, which leaves columns 0 and 2 at the width of their contents.
  grid->setColumnStretch(1, 1);
  LayoutOf(irradiation)->addWidget(optionGrid);

  QWidget* djRow = look::Frame(true, irradiation);
  djCheck = new QCheckBox("DJ ON ", djRow);
  connect(djCheck, &QCheckBox::toggled, this, &VQGUI::SetDJOn);
  QGroupBox* djProfile = look::Group(" ", true, djRow);
  djLinearRadio = new QRadioButton("Linear", djProfile);
  djStepRadio = new QRadioButton("Step", djProfile);
  auto* djGroup = new QButtonGroup(djProfile);
  djGroup->addButton(djLinearRadio);
  djGroup->addButton(djStepRadio);
  djLinearRadio->setChecked(true);
  for (QRadioButton* r : {djLinearRadio, djStepRadio}) {
    // As with the irradiation buttons, only the button that goes on acts, so one switch makes one
    // call.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) CallSetDJType();
    });
    LayoutOf(djProfile)->addWidget(r);
  }
  // Linear was ticked before the connections, so the type is passed on by hand. The N_Eff and
  // N_A/N_D widgets are made only after this line, so CallSetDJType can't rely on them here.
  CallSetDJType();
  QWidget* djValues = new QWidget(djRow);
  auto* djGrid = new QGridLayout(djValues);
  djGrid->setContentsMargins(0, 0, 0, 0);
  djGrid->setVerticalSpacing(1);
  djNeffLabel = Label("   N_{Eff}[0-100]:", djValues);
  doubleJunctionEntry = new NumberEntry(djValues, key("DOUBLEJUNCTION"), 3, kReal, kNonNeg, 0, 100);
  djRatioLabel = Label("  N_A/N_D:", djValues);
  naOverNdEntry = new NumberEntry(djValues, key("NA_OVER_ND"), 3, kReal, kNonNeg, 0, 100);
  // DJ starts unticked, so both values and their labels start disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{djNeffLabel, doubleJunctionEntry, djRatioLabel, naOverNdEntry}) {
    w->setEnabled(false);
  }
  djGrid->addWidget(djNeffLabel, 0, 0);
  djGrid->addWidget(doubleJunctionEntry, 0, 1, Qt::AlignRight);
  djGrid->addWidget(djRatioLabel, 1, 0);
  djGrid->addWidget(naOverNdEntry, 1, 1, Qt::AlignRight);
  look::PackRow(LayoutOf(djRow), {djCheck, djProfile, djValues}, {});
  LayoutOf(irradiation)->addWidget(djRow);
  col->addWidget(irradiation);

  // Plot Settings.
  QGroupBox* plots = look::Group("Plot Settings", false, column);
  equipotentialCheck = new QCheckBox("Draw Equipotential Lines", plots);
  absCurrentCheck = new QCheckBox("Draw Current Absolute Value", plots);
  ehMotionCheck = new QCheckBox("Draw e-h Motion", plots);
  // The qualified name calls the Settings version directly, even if the window class has a member
  // of the same name.
  connect(equipotentialCheck, &QCheckBox::toggled, this, [this](bool on) { Settings::SetPlotFieldHist(on); });
  connect(absCurrentCheck, &QCheckBox::toggled, this, [this](bool on) { Settings::SetAbsCur(on); });
  connect(ehMotionCheck, &QCheckBox::toggled, this, [this](bool on) { Settings::SetShowCur(on); });
  for (QCheckBox* c : {equipotentialCheck, absCurrentCheck, ehMotionCheck}) LayoutOf(plots)->addWidget(c);
  col->addWidget(plots);

  // Current Settings.
  QGroupBox* current = look::Group("Current Settings", false, column);
  QWidget* bRow = look::Frame(true, current);
  bFieldCheck = new QCheckBox("B-Field on. Tesla (Positive = entering the plot) =", bRow);
  // The sign carries the direction, positive being into the plot, so this entry has to accept
  // negative numbers.
  bFieldEntry = new NumberEntry(bRow, 0, 3, kReal, kAny);
  bFieldEntry->setEnabled(false);
  // SetBField is overloaded, and its plain address would be ambiguous; qOverload picks the version
  // that takes the check box's bool.
  connect(bFieldCheck, &QCheckBox::toggled, this, qOverload<bool>(&VQGUI::SetBField));
  look::PackRow(LayoutOf(bRow), {bFieldCheck}, {bFieldEntry});
  LayoutOf(current)->addWidget(bRow);
  diffusionCheck = new QCheckBox("Diffusion", current);
  chargeCloudCheck = new QCheckBox("Charge Cloud Dispersion (no Alpha)", current);
  connect(diffusionCheck, &QCheckBox::toggled, this, [this](bool on) { Settings::SetDiffusion(on); });
  connect(chargeCloudCheck, &QCheckBox::toggled, this, [this](bool on) { Settings::SetChargeCloud(on); });
  LayoutOf(current)->addWidget(diffusionCheck);
  LayoutOf(current)->addWidget(chargeCloudCheck);
  QWidget* tRow = look::Frame(true, current);
  // Mirrored like the position entries. No limits are given, so the sign rule is the only
  // restriction on the number.
  temperatureEntry = MirroredEntry(new NumberEntry(tRow, key("TEMPERATURE"), 3, kReal, kNonNeg), Live().temperature);
  look::PackRow(LayoutOf(tRow), {Label("Temperature [K]:", tRow)}, {temperatureEntry});
  LayoutOf(current)->addWidget(tRow);
  col->addWidget(current);
  // The stretch at the end takes up the height left over, so the groups stay together at the top
  // when the window grows.
  col->addStretch(1);
}

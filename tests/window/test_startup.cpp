// Start-up: what the program prints, the states and values the window starts with, and how the
// start-up parameter file reaches the controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "WindowFixture.h"
#include "window/IdCombo.h"
#include "window/Look.h"
#include "window/NumberEntry.h"

namespace {

using windowtest::Console;
using windowtest::StartWindow;
using windowtest::WorkFolder;

// The folder is left without a parameter file and no argument is given, so the window falls back
// to its built-in defaults. Locals are destroyed in reverse order, so gui goes first, then
// console, then folder; keep the declarations in this order in each test.
TEST(StartUp, WithoutArgumentOrFilePrintsTheWarningAndEveryHandlerOnce) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  // The whole text is compared at once, so a message that is added, lost, repeated or moved fails
  // the test. The repeated "No Gain layer" lines are part of the expectation: one handler running
  // once more or once less changes their number.
  EXPECT_EQ(console.Text(),
            "\n"
            "***WARNING: Could not open parameter file sensors/data/parameters.dat\n"
            "using DEFAULT values\n"
            "\n"
            "Linear doping density for the Double Junction computation  \n"
            "Bulk material set to Silicon\n"
            "Bulk doping  = p\n"
            "Strip doping  = n\n"
            "Gain mechanism off\n"
            "No Gain layer \n"
            "No Gain layer \n"
            "Sensor without Gain layer has been selected\n"
            "No Gain layer \n"
            "TI selected: Dunmere\n"
            "Selecting MIP uniform distributed\n");
}

// Start-up has to apply the gain keys in a fixed order, model first, then species, then profile,
// because each handler prints as it runs and later ones change what earlier ones set. The printed
// text shows the order, and the checks after it show the state left behind.
TEST(StartUp, GainKeysOfTheFileRunModelSpeciesAndProfileHandlersInOrder) {
  WorkFolder folder;
  // The file has to be in place before StartWindow, since start-up is when it is read. The peak
  // doping of 3.5 differs from the default 1.2, so finding 3.5 later shows that the value came
  // from the file.
  folder.Write("sensors/data/gain.dat", "KIND_GL 2.9\nDOPING_GL 1\nSHAPE_GL 1\nDOP_LEV 3.5\n");
  Console console;
  // The bare name "gain" leads to sensors/data/gain.dat, as the first expected line shows.
  auto gui = StartWindow({"velquin", "gain"});
  EXPECT_EQ(console.Text(),
            "Loading file sensors/data/gain.dat\n"
            "Linear doping density for the Double Junction computation  \n"
            "Bulk material set to Silicon\n"
            "Bulk doping  = p\n"
            "Strip doping  = n\n"
            "Impact ionization simulation: Massey LGAD model\n"
            // Species from none: the deep profile is chosen first, which reports no species yet.
            "Deep gain profile has been selected\n"
            "No Gain layer \n"
            "Gain implant doping: Boron\n"
            "Shallow gain profile has been selected\n"
            "Gain implant Depth = 0.3 Gain Layer Length = 2.5\n"
            "Gain implant doping: Boron\n"
            "TI selected: Dunmere\n"
            "Selecting MIP uniform distributed\n"
            // One argument: the sensor is loaded, with the choices it already shows; it has no
            // graph file.
            "Loading file sensors/data/gain.dat\n"
            "Loading data from file sensors/data/gain.dat\n"
            "File sensors/graph/gain.h5 does not exist\n");
  // Rounding instead of truncating would give 3, which is the Okuto - Crowell entry of the gain
  // box.
  EXPECT_EQ(gui->GetGainKind(), kMassey);  // 2.9 truncated
  EXPECT_EQ(gui->GetGainDoping(), kBoron);
  EXPECT_EQ(gui->GetGainShape(), 1);
  EXPECT_TRUE(gui->gainShapeCombo->isEnabled());
  // The handlers' time step 0.1 and y step 0.2 give way to the file's (here the defaults).
  EXPECT_EQ(gui->samplingEntry->GetNumber(), 1);
  // The entry is locked for typing here, yet it has to show 1, not the 0.1 the handlers put in, so
  // the value must be restored whether or not the entry is enabled.
  EXPECT_FALSE(gui->samplingEntry->isEnabled());
  EXPECT_EQ(gui->stepYEntry->GetNumber(), 0.1);
  // 0.85 has no exact binary form, and its float and double versions differ; the float comparison
  // accepts a difference of a few last digits where EXPECT_EQ with a double literal could fail.
  EXPECT_FLOAT_EQ(gui->GetDopingGLScale(), 0.85f);
  EXPECT_EQ(gui->dopLevEntry->GetNumber(), 3.5);
  EXPECT_EQ(gui->dataNameEntry->text(), "gain.dat");
}

// The gain handlers rewrite the profile, the peak doping and the two steps; what the file says wins.
TEST(StartUp, TheFileValuesSurviveTheGainHandlers) {
  // Each row gives the file text and the state expected after start-up. With only DOPING_GL 1 the
  // species is Boron, the profile becomes 2 though the file names none, and peak doping, y step
  // and time step stay at 1.2, 0.1 and 1. SHAPE_GL 0 together with a species also ends at profile
  // 2, while SHAPE_GL 4 without a species ends at none.
  const struct {
    const char* file;
    int species, profile;
    double dopLev, stepY, sampling;
  } cases[] = {
      {"DOPING_GL 1\n", kBoron, 2, 1.2, 0.1, 1},
      {"KIND_GL 2\nDOPING_GL 2\nDOP_LEV 4\nSTEPY 0.05\nSAMPLING 0.5\n", kBoronCarbon, 2, 4, 0.05, 0.5},
      {"DOPING_GL 3\nSHAPE_GL 5\nSTEPY 0.02\nSAMPLING 0.1\n", kGallium, 5, 1.2, 0.02, 0.1},
      {"DOPING_GL 1\nSHAPE_GL 0\nSTEPY 0.3\n", kBoron, 2, 1.2, 0.3, 1},
      {"SHAPE_GL 4\nSTEPY 0.3\nSAMPLING 2\n", kNoImplant, kGainShapeNone, 1.2, 0.3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new folder, console and window are made for each row, so no state of one start-up reaches
    // the next.
    WorkFolder folder;
    folder.Write("sensors/data/g.dat", c.file);
    Console console;
    auto gui = StartWindow({"velquin", "g", "x"});
    // The stored code and the choice shown in the box are checked separately, here and for the
    // profile, because one can change without the other.
    EXPECT_EQ(gui->GetGainDoping(), c.species);
    EXPECT_EQ(gui->gainDopingCombo->GetSelected(), c.species);
    EXPECT_EQ(gui->GetGainShape(), c.profile);
    EXPECT_EQ(gui->gainShapeCombo->GetSelected(), c.profile);
    // The profile can be picked exactly when there is a species: the four rows with DOPING_GL
    // expect an enabled box, the last row a locked one.
    EXPECT_EQ(gui->gainShapeCombo->isEnabled(), c.species != kNoImplant);
    EXPECT_EQ(gui->dopLevEntry->GetNumber(), c.dopLev);
    // EXPECT_EQ on doubles is exact, so the entry must give back the same double as the literal
    // 0.05 or 0.02, with no rounding error from passing through the control.
    EXPECT_EQ(gui->stepYEntry->GetNumber(), c.stepY);
    EXPECT_EQ(gui->samplingEntry->GetNumber(), c.sampling);
  }
}

// Each combo box's entries, position by position: text and the id its pick reports.
TEST(StartUp, EveryComboListsItsEntriesInOrder) {
  using Entries = std::vector<std::pair<int, std::string>>;
  // A pointer to member lets a row name its box before a window exists. The entries stand in
  // display order, which is not the order of the ids: in the source box id 8 comes fifth, between
  // 4 and 10, and in the profile box id 3 comes last. Code that took the position for the id would
  // pick the wrong choice.
  const struct {
    IdCombo* VQGUI::*combo;
    Entries entries;
  } cases[] = {
      {&VQGUI::particleCombo,
       {{1, "MIP: uniform Q, Qtot = q*[#eh/um]*Height"},
        {2, "MIP: NON uniform Q, Qtot = q*[#eh/um]*Height"},
        {3, "MIP Landau"},
        {4, "Laser (1064 nm): Top-TCT, Q = q*[#eh/um]*Height"},
        {8, "Laser (1064 nm): Edge-TCT, Q = q*[#eh/um]*Height"},
        {10, "Edge MIP Landau"},
        {5, "Laser (4-600 nm)/Alpha from top: E = 5MeV"},
        {6, "Laser (4-600 nm)/Alpha from bottom: E = 5MeV"},
        {9, "X-Ray"},
        {7, "Current pulse"}}},
      {&VQGUI::electronicsCombo,
       {{20, "Select Cdet first"},
        {0, "Generic CSA"},
        {1, "CSA: KESSAR"},
        {2, "CSA: TL48"},
        {3, "CSA: DN"},
        {4, "TI: VEXO low gain"},
        {5, "TI: VEXO mid gain"},
        {6, "TI: VEXO high gain"},
        {7, "TI: DN"}}},
      {&VQGUI::gainDopingCombo,
       {{0, "No gain layer implant"}, {1, "Boron"}, {2, "Boron + Carbon"}, {3, "Gallium"}, {4, "Gallium + Carbon"}}},
      {&VQGUI::gainShapeCombo,
       {{0, " - "},
        {1, "Shallow: Decreasing linearly from Junction"},
        {2, "Uniform 0.5 - 1. micron"},
        {4, "LD uniform 0.6 - 0.9 micron"},
        {5, "3.1 Deep uniform 1.3 - 1.9 micron"},
        {7, "1.2 Deep LD uniform 1.1 - 1.5 micron"},
        {6, "3.2 Quelt Very deep LD uniform 1.8 - 2.2 micron"},
        {8, "3.2 Xolt Very deep LD uniform 1.6 - 2.1 micron"},
        {3, "Epi: 3 micron deep"}}},
      {&VQGUI::gainKindCombo,
       {{0, "Gain Mechanism = OFF"},
        {1, "van Overstraeten \u2013 de Man model"},
        {2, "Massey  - LGAD model"},
        {3, "Okuto - Crowell model"},
        {4, "Bologna model"}}},
  };
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  for (const auto& c : cases) {
    // The member pointer is applied to this window here, which gives the actual box of the row.
    IdCombo* combo = (*gui).*c.combo;
    // The rows carry no name, so the text of the first entry tells which box failed.
    SCOPED_TRACE(combo->itemText(0).toStdString());
    Entries shown;
    for (int i = 0; i < combo->count(); ++i)
      shown.emplace_back(combo->itemData(i).toInt(), combo->itemText(i).toStdString());
    EXPECT_EQ(shown, c.entries);
  }
}

// Nothing is pressed or typed in this test, so it describes the window purely as start-up leaves
// it, with no parameter file to read. A changed default or a handler with a new side effect shows
// up here first.
TEST(StartUp, ControlsStartInTheirStates) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();

  EXPECT_EQ(gui->windowTitle(), "Velquin2  Build 5.16");
  EXPECT_EQ(gui->size(), gui->sizeHint());
  // ASSERT ends the test on another page count, since the titles that follow are matched by
  // position.
  ASSERT_EQ(gui->plotTab->count(), 5);
  const char* pages[] = {"Drift Potential", "Weighting Potential", "Currents and Oscilloscope", "Electronics I",
                         "Electronics II"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gui->plotTab->tabText(i), pages[i]);
  EXPECT_EQ(gui->plotTab->currentIndex(), 0);

  EXPECT_EQ(gui->statusLabel->text(), "Press 'Potential' and then 'Currents' ");
  // The colour is kept as a number in a dynamic property. A missing property would convert to 0,
  // which differs from 0x00ff00, so this also fails when the property was not set.
  EXPECT_EQ(gui->statusLabel->property("vqBackground").toLongLong(), 0x00ff00);
  // This agrees with the status text, which asks for the potentials before the currents.
  EXPECT_FALSE(gui->currentsButton->isEnabled());
  for (QPushButton* b : {gui->setButton, gui->potentialsButton, gui->stopButton, gui->exitButton, gui->saveButton,
                         gui->loadButton, gui->saveGraphButton}) {
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
  EXPECT_EQ(look::ButtonBackground(gui->stopButton), 0xff0000);
  EXPECT_EQ(look::ButtonBackground(gui->exitButton), 0x66cc66);
  for (QPushButton* b : {gui->saveButton, gui->loadButton, gui->saveGraphButton}) {
    EXPECT_EQ(look::ButtonBackground(b), 0x00ff00);
    EXPECT_EQ(look::TextColor(b), 0x000001);
  }
  // These are the five view buttons of the drift page and the five of the weighting page; all ten
  // start locked, before any press of "Potentials".
  for (QPushButton* b : {gui->driftOnStripsButton, gui->driftBetweenStripsButton, gui->driftDrawButton,
                         gui->driftExButton, gui->driftEyButton, gui->weightOnStripsButton,
                         gui->weightBetweenStripsButton, gui->weightDrawButton, gui->weightExButton,
                         gui->weightEyButton}) {
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  }
  EXPECT_EQ(gui->driftExButton->text(), "Ex");
  EXPECT_EQ(gui->weightEyButton->text(), "|Ey|");
  // Unlike the buttons of its page, the cut position can already be entered.
  EXPECT_TRUE(gui->driftCutEntry->isEnabled());
  EXPECT_EQ(gui->driftCutEntry->GetNumber(), 1);
  EXPECT_EQ(gui->weightCutEntry->GetNumber(), 1);
  for (QLabel* l : gui->chargeValueLabels) EXPECT_EQ(l->text(), "0");
  // Only a lower bound is checked, so a wider label passes as well.
  EXPECT_GE(gui->chargeValueLabels[0]->minimumWidth(), 220);
  for (QLabel* l : gui->lorentzAngleLabels) EXPECT_EQ(l->text(), "0");
  for (QLabel* l : gui->lifetimeLabels) EXPECT_EQ(l->text(), "0");

  // Radios and the codes their handlers stored.
  for (QRadioButton* r : {gui->neutronsRadio, gui->djLinearRadio, gui->siRadio, gui->stripNRadio, gui->bulkPRadio,
                          gui->readoutTopRadio}) {
    EXPECT_TRUE(r->isChecked()) << r->text().toStdString();
  }
  // A checked radio button alone does not show that its handler ran; these getters return the
  // stored codes, which have to agree with the buttons.
  EXPECT_EQ(gui->CallGetParticleIrr(), kNeutrons);
  EXPECT_EQ(gui->CallGetDJType(), kDJLinear);
  EXPECT_EQ(gui->CallGetDetType(), kSilicon);
  EXPECT_EQ(gui->GetEion(), 3.6);
  EXPECT_EQ(gui->CallGetDopingBulk(), kPType);
  EXPECT_EQ(gui->CallGetDopingStrip(), kNType);
  EXPECT_TRUE(gui->CallGetReadOut());

  // The source and its controls.
  EXPECT_EQ(gui->particleCombo->GetSelected(), 1);
  EXPECT_EQ(gui->GetParticleSource(), kSourceMipUniform);
  EXPECT_EQ(gui->particleValueEntry->GetNumber(), 74);  // 200 um at 0 degrees
  EXPECT_TRUE(gui->particleValueEntry->isEnabled());
  EXPECT_TRUE(gui->xPositionEntry->isEnabled());
  EXPECT_TRUE(gui->angleEntry->isEnabled());
  // For the starting source the x position and the angle are open while y is locked, label
  // included. The locked entry still holds its value of 100.
  EXPECT_FALSE(gui->yPositionEntry->isEnabled());
  EXPECT_FALSE(gui->yPositionLabel->isEnabled());
  EXPECT_EQ(gui->yPositionEntry->GetNumber(), 100);
  EXPECT_EQ(gui->xPositionEntry->GetMaximum(), 1000);
  EXPECT_EQ(gui->angleEntry->GetMinimum(), -45);

  // Output files, batch and radiation options start off with their entries.
  EXPECT_EQ(gui->outputNameEntry->text(), "vq");
  EXPECT_EQ(gui->outputNameEntry->maxLength(), 4096);
  // The list type is spelled out because entries and labels have different pointer types, and a
  // plain braced list of mixed types cannot be deduced in a range-for.
  for (QWidget* w : std::initializer_list<QWidget*>{
           gui->outputNameEntry, gui->printEntry, gui->nameLabel, gui->gsPerSecondLabel, gui->batchStartEntry,
           gui->batchCountEntry, gui->batchStartLabel, gui->batchCountLabel, gui->fluenceEntry,
           gui->betaElectronsEntry, gui->betaHolesEntry, gui->quenchEntry, gui->doubleJunctionEntry,
           gui->naOverNdEntry, gui->djNeffLabel, gui->djRatioLabel, gui->bFieldEntry, gui->gainSclEntry}) {
    // The list mixes widget classes with no common text getter, so the failure message names the
    // class instead.
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  }
  // The braces and the underscore are shown as they stand; plain text format keeps Qt from
  // interpreting the label as rich text.
  EXPECT_EQ(gui->djNeffLabel->text(), "   N_{Eff}[0-100]:");
  EXPECT_EQ(gui->djNeffLabel->textFormat(), Qt::PlainText);

  // Electronics: all off except the rise and fall times, which the start-up presets enable.
  EXPECT_EQ(gui->electronicsCombo->GetSelected(), kNoPreset);
  EXPECT_TRUE(gui->electronicsCombo->isEnabled());
  EXPECT_FALSE(gui->electronicsCheck->isChecked());
  for (NumberEntry* e : {gui->capacitanceEntry, gui->inductanceEntry, gui->oscopeBwEntry, gui->impedanceEntry,
                         gui->shprTransEntry, gui->shprNoiseEntry, gui->vthEntry, gui->bbImpEntry, gui->bbBwEntry,
                         gui->bbGainEntry, gui->bbNoiseEntry, gui->bbVthEntry}) {
    EXPECT_FALSE(e->isEnabled());
  }
  // These two stand apart from the twelve locked entries above, so a loop that locks all
  // electronics entries would break this check.
  EXPECT_TRUE(gui->shprIntTimeEntry->isEnabled());
  EXPECT_TRUE(gui->shprDcyTimeEntry->isEnabled());
  for (QLabel* l : {gui->cdetLabel, gui->scopeBwLabel, gui->csaImpLabel, gui->csaTimeLabel, gui->csaNoiseLabel,
                    gui->tiImpLabel, gui->tiNoiseLabel}) {
    EXPECT_FALSE(l->isEnabled());
  }
  EXPECT_FALSE(gui->GetTL48On());
  EXPECT_FALSE(gui->GetDN_CSAOn());

  // No species: the profile is "none" and locked; the file's peak doping survives the gain choices.
  EXPECT_EQ(gui->gainShapeCombo->GetSelected(), 0);
  EXPECT_FALSE(gui->gainShapeCombo->isEnabled());
  EXPECT_EQ(gui->gainDopingCombo->GetSelected(), 0);
  EXPECT_EQ(gui->gainKindCombo->GetSelected(), 0);
  EXPECT_EQ(gui->dopLevEntry->GetNumber(), 1.2);
  // The name is shown even though no such file could be opened in this folder.
  EXPECT_EQ(gui->dataNameEntry->text(), "parameters.dat");
  EXPECT_EQ(gui->dataNameEntry->maxLength(), 2000);
  EXPECT_FALSE(gui->Getstopped());
}

// The values come from two sources: the defaults of the parameters and the amplifier presets
// applied after them. The table holds the final result, so a change in the order of the two steps
// shows up in the preset rows.
TEST(StartUp, EntriesShowTheDefaultsAndTheStartUpPresets) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  const struct {
    NumberEntry* VQGUI::*entry;
    double value;
  } cases[] = {
      {&VQGUI::precisionEntry, 5}, {&VQGUI::samplingEntry, 1},    {&VQGUI::stepXEntry, 1},
      {&VQGUI::stepYEntry, 0.1},   {&VQGUI::printEntry, 40},      {&VQGUI::numberPEntry, 1},
      {&VQGUI::yPositionEntry, 100}, {&VQGUI::fluenceEntry, 10},  {&VQGUI::betaElectronsEntry, 4.9},
      {&VQGUI::betaHolesEntry, 6.2}, {&VQGUI::quenchEntry, 1},    {&VQGUI::doubleJunctionEntry, 1},
      {&VQGUI::naOverNdEntry, 0.5}, {&VQGUI::temperatureEntry, 300}, {&VQGUI::batchStartEntry, 1},
      {&VQGUI::batchCountEntry, 1}, {&VQGUI::xPositionEntry, 0},  {&VQGUI::angleEntry, 0},
      {&VQGUI::bFieldEntry, 0},    {&VQGUI::stripNumbEntry, 3},   {&VQGUI::detectHeightEntry, 200},
      {&VQGUI::strWidthEntry, 200}, {&VQGUI::strPitchEntry, 300}, {&VQGUI::gainSclEntry, 1.3},
      {&VQGUI::gainLyrRssEntry, 10}, {&VQGUI::biasVoltageEntry, 200}, {&VQGUI::deplVoltageEntry, 10},
      {&VQGUI::capacitanceEntry, 2}, {&VQGUI::inductanceEntry, 2}, {&VQGUI::oscopeBwEntry, 2},
      {&VQGUI::vthEntry, 10},      {&VQGUI::bbVthEntry, 10},
      // The DN amplifier presets overwrite the file's values of these keys.
      {&VQGUI::shprTransEntry, 6}, {&VQGUI::shprNoiseEntry, 1.3}, {&VQGUI::shprIntTimeEntry, 0.4},
      {&VQGUI::shprDcyTimeEntry, 0.4}, {&VQGUI::impedanceEntry, 30}, {&VQGUI::bbImpEntry, 25},
      {&VQGUI::bbGainEntry, 4.7},  {&VQGUI::bbBwEntry, 0.7},      {&VQGUI::bbNoiseEntry, 1.5},
  };
  for (const auto& c : cases) {
    const NumberEntry* e = (*gui).*c.entry;
    // The message adds the text on display, because the table does not say which entry a failing
    // row belongs to.
    EXPECT_EQ(e->GetNumber(), c.value) << e->text().toStdString() << " expected " << c.value;
  }
  // What calculations read live follows the entries.
  EXPECT_EQ(gui->GetYMax(), 200);
  // 3 is already odd, so the getter returns it as the entry shows it.
  EXPECT_EQ(gui->GetNStrips(), 3);
  EXPECT_EQ(gui->GetTRise(), 0.4);
  EXPECT_EQ(gui->GetTFall(), 0.4);
  EXPECT_EQ(gui->GetTemperatureEntry(), 300);
  EXPECT_EQ(gui->GetChargeEntry(), 74);
  // Both entries are changed on the running window and nothing else is called before GetMPV, so
  // the result must follow the new 300 and 45 and not the values from start-up. At the original
  // 200 and 0 the charge entry showed 74.
  gui->detectHeightEntry->SetNumber(300);
  gui->angleEntry->SetNumber(45);
  EXPECT_EQ(gui->GetMPV(), 80);
}

TEST(StartUp, AFileValueReachesOnlyItsEntryAndIsHeldWithinTheEntryLimits) {
  // Values outside the limits move to the nearest limit: PRECISION 0.5 becomes 1, STEPX -0.05
  // becomes 0.01 and YPOSITION 2000 becomes 1000. Whole-number entries round rather than truncate,
  // so 3.6 strips show as 4 and a height of 200.5 as 201. PRINT 0.5 lies within its limits and
  // passes unchanged.
  const struct {
    const char* line;
    NumberEntry* VQGUI::*entry;
    double shown;
  } cases[] = {
      {"PRECISION 7", &VQGUI::precisionEntry, 7},
      {"PRECISION 0.5", &VQGUI::precisionEntry, 1},
      {"SAMPLING 0", &VQGUI::samplingEntry, 0.1},
      {"STEPX -0.05", &VQGUI::stepXEntry, 0.01},
      {"PRINT 0.5", &VQGUI::printEntry, 0.5},
      {"NUMBERP 0", &VQGUI::numberPEntry, 1},
      {"STRIP_NUMB -3", &VQGUI::stripNumbEntry, 0},
      {"STRIP_NUMB 3.6", &VQGUI::stripNumbEntry, 4},
      {"DETECT_HEIGHT 200.5", &VQGUI::detectHeightEntry, 201},
      {"CAPACITANCE 0", &VQGUI::capacitanceEntry, 0.1},
      {"SHPR_DCY_TIME 0", &VQGUI::shprDcyTimeEntry, 0.4},  // preset value whatever the file says
      {"YPOSITION 2000", &VQGUI::yPositionEntry, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WorkFolder folder;
    folder.Write("sensors/data/one.dat", std::string(c.line) + "\n");
    Console console;
    // With a second argument this is not the one-argument start, which also loads the sensor.
    auto gui = StartWindow({"velquin", "one.dat", "second"});
    // The outer parentheses are needed because -> binds more tightly than .* in C++.
    EXPECT_EQ(((*gui).*c.entry)->GetNumber(), c.shown);
    // Every other entry keeps its default.
    if (c.entry != &VQGUI::precisionEntry) {
      EXPECT_EQ(gui->precisionEntry->GetNumber(), 5);
    }
    // The height, like the precision above, is looked at only when the row does not set it: the
    // SAMPLING row checks both, the PRECISION rows check only the height, and the DETECT_HEIGHT
    // row checks only the precision.
    if (c.entry != &VQGUI::detectHeightEntry) {
      EXPECT_EQ(gui->detectHeightEntry->GetNumber(), 200);
    }
  }
}

// The entry first limits and rounds the file's value, then the getter raises an even count to the
// next odd one. So -3 shows as 0 and reads as 1, 3.6 shows as 4 and reads as 5, and 4 reads as 5.
TEST(StartUp, StripCountsReadFromTheEntryAreOdd) {
  const struct {
    const char* line;
    double strips;
  } cases[] = {{"STRIP_NUMB -3", 1}, {"STRIP_NUMB 3.6", 5}, {"STRIP_NUMB 4", 5}};
  for (const auto& c : cases) {
    WorkFolder folder;
    folder.Write("sensors/data/s.dat", std::string(c.line) + "\n");
    Console console;
    auto gui = StartWindow({"velquin", "s", "x"});
    // The loop sets no trace, so the file line goes into the message to identify the failing row.
    EXPECT_EQ(gui->GetNStrips(), c.strips) << c.line;
  }
}

// The presets change only what the entries show. For the same key the map keeps the number from
// the file, so the two may differ after start-up: 6 against 9, and 4.7 against 33.
TEST(StartUp, ThePresetKeysOfTheFileStayInTheParameterMap) {
  WorkFolder folder;
  folder.Write("sensors/data/p.dat", "SHPR_TRANS 9\nBBGAIN 33\n");
  Console console;
  auto gui = StartWindow({"velquin", "p"});
  EXPECT_EQ(gui->shprTransEntry->GetNumber(), 6);
  EXPECT_EQ(gui->bbGainEntry->GetNumber(), 4.7);
  // at() throws for a missing key, where operator[] would insert a 0, so a key dropped from the
  // map cannot go unnoticed.
  EXPECT_EQ(gui->parameterMap.at("SHPR_TRANS"), 9);
  EXPECT_EQ(gui->parameterMap.at("BBGAIN"), 33);
}

// KIND_GL 1e30 does not fit an int, and converting it would be undefined in C++, so the range has
// to be checked on the double. DOPING_GL 5 is one past the last species id, 4. SHAPE_GL 2 is a
// valid profile but has no species to go with it.
TEST(StartUp, GainCodesThatNameNoChoiceAreReportedAndIgnored) {
  WorkFolder folder;
  folder.Write("sensors/data/g.dat", "KIND_GL 1e30\nDOPING_GL 5\nSHAPE_GL 2\n");
  Console console;
  auto gui = StartWindow({"velquin", "g"});
  const std::string out = console.Text();
  // Only the warnings are searched for, so other start-up messages may change without breaking
  // this test. The number is printed in short form, as 1e+30.
  EXPECT_NE(out.find("***WARNING: KIND_GL 1e+30 is not one of its choices; it is ignored\n"), std::string::npos);
  EXPECT_NE(out.find("***WARNING: DOPING_GL 5 is not one of its choices; it is ignored\n"), std::string::npos);
  // Ignoring the code also means that the handler for "off" does not run in its place.
  EXPECT_EQ(out.find("Gain mechanism off"), std::string::npos);
  // With an unknown code the box has no selection, -1, while the stored model remains off. Code
  // that needs the model has to ask GetGainKind and not the box.
  EXPECT_EQ(gui->gainKindCombo->GetSelected(), -1);
  EXPECT_EQ(gui->GetGainKind(), kGainOff);
  EXPECT_EQ(gui->gainDopingCombo->GetSelected(), -1);
  EXPECT_EQ(gui->GetGainDoping(), kNoImplant);
  // The profile of the file without a species is taken back to none.
  EXPECT_EQ(gui->GetGainShape(), kGainShapeNone);
  EXPECT_EQ(gui->gainShapeCombo->GetSelected(), 0);
  EXPECT_FALSE(gui->gainShapeCombo->isEnabled());
  EXPECT_EQ(gui->dopLevEntry->GetNumber(), 1.2);
}

TEST(StartUp, TheArgumentNamesTheParameterFile) {
  // A bare name gets the folder and .dat added, a name with an extension gets only the folder, and
  // a path to an existing file is used unchanged. The name entry leaves out the folder in the
  // first two cases but shows the full path in the third.
  const struct {
    QStringList arguments;
    const char* file;  // written before start-up
    const char* loaded;
    const char* shownName;
  } cases[] = {
      {{"velquin", "s1"}, "sensors/data/s1.dat", "Loading file sensors/data/s1.dat\n", "s1.dat"},
      {{"velquin", "s1.txt", "more"}, "sensors/data/s1.txt", "Loading file sensors/data/s1.txt\n", "s1.txt"},
      // An argument naming an existing file is the parameter file like any other.
      {{"velquin", "sensors/data/x.dat"}, "sensors/data/x.dat", "Loading file sensors/data/x.dat\n",
       "sensors/data/x.dat"},
  };
  for (const auto& c : cases) {
    WorkFolder folder;
    // 250 differs from the default of 300, so the temperature check below proves that the file was
    // read and not merely announced.
    folder.Write(c.file, "TEMPERATURE 250\n");
    Console console;
    auto gui = StartWindow(c.arguments);
    // Only the first printed line matters here; the line break is added back to match the text in
    // the table.
    EXPECT_EQ(console.Lines().at(0) + "\n", c.loaded);
    EXPECT_EQ(gui->dataNameEntry->text().toStdString(), c.shownName);
    EXPECT_EQ(gui->temperatureEntry->GetNumber(), 250);
  }
}

}  // namespace

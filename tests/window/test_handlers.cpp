// The handlers of the controls, driven through the widgets: particle source and presets, sensor
// and gain choices, option switches and the enabling rules between them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "WindowFixture.h"
#include "window/IdCombo.h"
#include "window/Look.h"
#include "window/NumberEntry.h"

namespace {

using windowtest::Console;
using windowtest::Pick;
using windowtest::StartWindow;
using windowtest::WorkFolder;
using Lines = std::vector<std::string>;

// A window started without a parameter file, with the console captured after start-up.
class Handlers : public ::testing::Test {
 protected:
  // Runs before each test body. Clearing the console after the window is up drops whatever
  // start-up printed, so a test can compare the complete captured output with the lines its own
  // actions should give.
  void SetUp() override {
    gui = StartWindow();
    console.Clear();
  }
  // The order of these three members matters. C++ destroys members in reverse order, so the window
  // goes first, while the console capture and the folder it was started in still exist.
  WorkFolder folder;
  Console console;
  std::unique_ptr<VQGUI> gui;
};

// --- Particle source ---------------------------------------------------------------------------

TEST(ParticleSource, EachChoiceSetsItsCodeValueControlsAndLine) {
  using L = QLabel* VQGUI::*;
  // One row for each source id. The expected states are those reached straight from a fresh
  // window, not from a previous choice, because the handlers leave some controls as they were.
  const struct {
    int id;
    int source;
    double value;
    bool valueEnabled;
    L unit;  // the one unit caption made plain, or none
    // Expected enabled states. The entry for the count and its caption are separate because the
    // two edge sources, 8 and 10, lock the entry while the caption stays plain. The x and angle
    // entries share one flag, and so do the y entry and its caption.
    bool count, countCaption, position, positionCaption, depth, random;
    Lines lines;
  } cases[] = {
      {1, kSourceMipUniform, 74, true, &VQGUI::ehPerUmLabel, true, true, true, true, false, true,
       {"Selecting MIP uniform distributed"}},
      {2, kSourceMipNonUniform, 74, true, &VQGUI::ehPerUmLabel, true, true, true, true, false, true,
       {"Selecting MIP non uniform distributed with fixed total amplitude"}},
      {3, kSourceMipLandau, 0, false, nullptr, true, true, true, true, false, true, {"Selecting MIP Landau distributed"}},
      {4, kSourceLaserTop, 65, true, &VQGUI::ehPerUmLabel, true, true, true, true, false, true,
       {"Selecting Laser (1064 nm)"}},
      {5, kSourceAlphaTop, 10, true, &VQGUI::rangeLabel, false, false, true, true, false, true,
       {"Selecting Alpha from top"}},
      {6, kSourceAlphaBottom, 10, true, &VQGUI::rangeLabel, false, false, true, true, false, true,
       {"Selecting Alpha from bottom"}},
      {7, kSourceCurrentPulse, 4, true, &VQGUI::durationLabel, false, false, false, false, false, false,
       {"Selecting Electronic Pulse"}},
      {8, kSourceLaserEdge, 65, true, &VQGUI::ehPerUmLabel, false, true, false, false, true, true,
       {"Selecting Edge Laser"}},
      {9, kSourceXRay, 10, true, &VQGUI::energyLabel, true, true, true, true, true, true,
       {"Selecting X-Ray",
        " For the absorption probability see: https://henke.lbl.gov/optical_constants/atten2.html"}},
      {10, kSourceEdgeMipLandau, 0, true, &VQGUI::ehPerUmLabel, false, true, false, false, true, true,
       {"Selecting Edge MIP Landau"}},
  };
  // A new window for each row keeps one choice from preparing the next. Landau, for example, would
  // leave the value locked, and a following row could no longer show that its own choice starts
  // from the normal state.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    WorkFolder folder;
    Console console;
    auto gui = StartWindow();
    console.Clear();
    Pick(gui->particleCombo, c.id);
    EXPECT_EQ(console.Lines(), c.lines);
    EXPECT_EQ(gui->GetParticleSource(), c.source);
    // The number shown and the value the simulation getter returns are checked separately, because
    // a handler could update one without the other. The values are whole numbers, so exact
    // comparison is sound.
    EXPECT_EQ(gui->particleValueEntry->GetNumber(), c.value);
    EXPECT_EQ(gui->GetChargeEntry(), c.value);
    EXPECT_EQ(gui->particleValueEntry->isEnabled(), c.valueEnabled);
    // At most one of the four captions may be plain. For Landau the expected pointer is null,
    // which equals none of the four, so the same line then demands that they are all grey.
    for (L unit : {&VQGUI::ehPerUmLabel, &VQGUI::rangeLabel, &VQGUI::durationLabel, &VQGUI::energyLabel}) {
      EXPECT_EQ(((*gui).*unit)->isEnabled(), unit == c.unit) << ((*gui).*unit)->text().toStdString();
    }
    // The caption that is made plain is also black, except the X-ray energy.
    if (c.unit) {
      // Reached only with a caption in the row: applying the null member pointer of the Landau row
      // to the window would be undefined behaviour.
      EXPECT_EQ(look::TextColor((*gui).*c.unit), c.unit == &VQGUI::energyLabel ? -1 : 0x000001);
    }
    EXPECT_EQ(gui->numberPEntry->isEnabled(), c.count);
    EXPECT_EQ(gui->numberPLabel->isEnabled(), c.countCaption);
    EXPECT_EQ(gui->xPositionEntry->isEnabled(), c.position);
    EXPECT_EQ(gui->angleEntry->isEnabled(), c.position);
    EXPECT_EQ(gui->xAngleLabel->isEnabled(), c.positionCaption);
    EXPECT_EQ(gui->yPositionEntry->isEnabled(), c.depth);
    EXPECT_EQ(gui->yPositionLabel->isEnabled(), c.depth);
    EXPECT_EQ(gui->randomCheck->isEnabled(), c.random);
  }
}

// Follows one window through several choices, so it covers what the table of single choices
// cannot: state that one choice leaves behind for the next. The steps depend on each other and
// must stay in this order.
TEST_F(Handlers, SourceChoicesThatLeaveCaptionsAndChecksAsTheyWere) {
  // Landau zeroes and locks the value; the uniform MIP takes the most probable value again.
  Pick(gui->particleCombo, 3);
  // The height changes while the value is locked at 0. The next pick gives 77, where the start-up
  // height gives 74 in the table above, so the value is computed from the height at the time of
  // the pick and not restored from an earlier one.
  gui->detectHeightEntry->SetNumber(300);
  Pick(gui->particleCombo, 1);
  EXPECT_EQ(gui->particleValueEntry->GetNumber(), 77);
  EXPECT_TRUE(gui->particleValueEntry->isEnabled());

  // The pulse locks "Rnd"; the next source frees it with its check mark as it was.
  gui->randomCheck->click();
  // "Rnd" was just switched on. Source 7 is the one choice that locks it, and a locked box must
  // keep its check mark for the source that follows.
  Pick(gui->particleCombo, 7);
  EXPECT_FALSE(gui->randomCheck->isEnabled());
  Pick(gui->particleCombo, 9);
  EXPECT_TRUE(gui->randomCheck->isEnabled());
  EXPECT_TRUE(gui->randomCheck->isChecked());
  // Only "Rnd" switched off makes the position caption plain again, not a source choice.
  EXPECT_FALSE(gui->xAngleLabel->isEnabled());
  // A source choice frees the x and angle entries even while "Rnd" is on.
  EXPECT_TRUE(gui->xPositionEntry->isEnabled());
  // This click has an effect only because source 9 has freed the box: click() on a disabled Qt
  // button does nothing.
  gui->randomCheck->click();
  EXPECT_TRUE(gui->xAngleLabel->isEnabled());

  // An id of no source changes only what every choice changes first.
  gui->CallSetPart(42);
  // The stored source stays X-ray, yet the energy caption that X-ray had made plain is grey. The
  // handler therefore greys the unit captions before it looks at the id, and stores a source only
  // for an id it knows.
  EXPECT_EQ(gui->GetParticleSource(), kSourceXRay);
  EXPECT_FALSE(gui->energyLabel->isEnabled());
}

// --- Front-end presets -------------------------------------------------------------------------

TEST(FrontEndPresets, EachPresetWritesItsEntriesFlagsAndLine) {
  using E = NumberEntry* VQGUI::*;
  // A row lists the entries its preset is expected to write, in no fixed order. An entry missing
  // from a row is not checked, so a new side effect on another entry would need its own pair here.
  const struct {
    int id;
    std::vector<std::pair<E, double>> entries;
    bool tl48, dn;
    Lines lines;
  } cases[] = {
      {kNoPreset, {{&VQGUI::shprTransEntry, 6}}, false, false, {}},
      {kGenericCSA,
       {{&VQGUI::shprTransEntry, 10}, {&VQGUI::shprNoiseEntry, 1.3}, {&VQGUI::shprIntTimeEntry, 4},
        {&VQGUI::shprDcyTimeEntry, 6}, {&VQGUI::impedanceEntry, 60}},
       false, false, {}},
      {kKessarCSA,
       {{&VQGUI::impedanceEntry, 200}, {&VQGUI::shprTransEntry, 7.3}, {&VQGUI::shprNoiseEntry, 1.6},
        {&VQGUI::shprIntTimeEntry, 3}, {&VQGUI::shprDcyTimeEntry, 6}},
       false, false, {}},
      {kTL48CSA, {{&VQGUI::shprTransEntry, 75}, {&VQGUI::shprNoiseEntry, 1.6}, {&VQGUI::impedanceEntry, 50}}, true,
       false, {}},
      {kDNCSA,
       {{&VQGUI::shprTransEntry, 6}, {&VQGUI::shprNoiseEntry, 1.3}, {&VQGUI::shprIntTimeEntry, 0.4},
        {&VQGUI::shprDcyTimeEntry, 0.4}, {&VQGUI::impedanceEntry, 30}},
       false, true, {}},
      {kVexoLowGain,
       {{&VQGUI::bbNoiseEntry, 2.88}, {&VQGUI::bbImpEntry, 90}, {&VQGUI::bbGainEntry, 25}, {&VQGUI::bbBwEntry, 0.66}},
       false, false, {"TI selected: VEXO Rask low gain"}},
      {kVexoMidGain,
       {{&VQGUI::bbImpEntry, 165}, {&VQGUI::bbGainEntry, 55}, {&VQGUI::bbBwEntry, 0.48}, {&VQGUI::bbNoiseEntry, 2.7}},
       false, false, {"TI selected: VEXO Rask mid gain"}},
      {kVexoHighGain,
       {{&VQGUI::bbImpEntry, 490}, {&VQGUI::bbGainEntry, 146}, {&VQGUI::bbBwEntry, 0.23}, {&VQGUI::bbNoiseEntry, 2.7}},
       false, false, {"TI selected: VEXO Rask high gain"}},
      {kDNTI,
       {{&VQGUI::bbImpEntry, 25}, {&VQGUI::bbGainEntry, 4.7}, {&VQGUI::bbBwEntry, 0.7}, {&VQGUI::bbNoiseEntry, 1.5}},
       false, false, {"TI selected: Dunmere"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    WorkFolder folder;
    Console console;
    auto gui = StartWindow();
    // Gives the no-preset row something to hold on to: it expects this 6 back, so that pick must
    // leave the entry alone. The generic row, in contrast, must move it to 10. It is set before
    // the console is cleared, so that any output of it stays out of the comparison.
    gui->shprTransEntry->SetNumber(6);
    console.Clear();
    Pick(gui->electronicsCombo, c.id);
    EXPECT_EQ(console.Lines(), c.lines);
    // The comparison allows a few units in the last place, as values such as 1.3 or 0.66 have no
    // exact binary form.
    for (const auto& [entry, value] : c.entries) EXPECT_DOUBLE_EQ(((*gui).*entry)->GetNumber(), value);
    // Both flags are checked for each preset, so a preset that sets one of them by mistake is
    // caught as well as one that fails to set its own.
    EXPECT_EQ(gui->GetTL48On(), c.tl48);
    EXPECT_EQ(gui->GetDN_CSAOn(), c.dn);
    // Only the TL48 response locks the rise and fall times.
    EXPECT_EQ(gui->shprIntTimeEntry->isEnabled(), !c.tl48);
    EXPECT_EQ(gui->shprDcyTimeEntry->isEnabled(), !c.tl48);
  }
}

// The expected values are 2.4 times a factor that grows with the capacitance: 1.12 at 0.5 pF gives
// 2.688, 1.2 at 2 pF gives 2.88 and 1.44 at 40 pF gives 3.456. The last row goes from 40 down to
// the lower limit, so a noise that could only grow would fail.
TEST_F(Handlers, LowGainNoiseFollowsTheCapacitanceWhenPicked) {
  const struct {
    double c, noise;
  } cases[] = {{0.1, 2.4}, {0.5, 2.688}, {1, 2.784}, {2, 2.88}, {3.5, 2.976}, {10, 3.168}, {40, 3.456}, {0, 2.4}};
  for (const auto& c : cases) {
    // The capacitance has to be in place before the pick, since the pick is what computes the
    // noise.
    gui->capacitanceEntry->SetNumber(c.c);  // 0 is held at the entry's 0.1
    Pick(gui->electronicsCombo, kVexoLowGain);  // picked again, it computes again
    EXPECT_DOUBLE_EQ(gui->bbNoiseEntry->GetNumber(), c.noise) << c.c << " pF";
  }
}

// Leaves TL48 by two routes. The generic preset writes its own rise and fall times, while the
// no-preset choice writes nothing but must still release the two entries.
TEST_F(Handlers, AnyPresetAfterTL48FreesTheRiseAndFallTimes) {
  Pick(gui->electronicsCombo, kTL48CSA);
  EXPECT_TRUE(gui->GetTL48On());
  Pick(gui->electronicsCombo, kGenericCSA);
  EXPECT_FALSE(gui->GetTL48On());
  EXPECT_TRUE(gui->shprIntTimeEntry->isEnabled());
  Pick(gui->electronicsCombo, kTL48CSA);
  Pick(gui->electronicsCombo, kNoPreset);
  EXPECT_TRUE(gui->shprDcyTimeEntry->isEnabled());
  // None of the presets used here reports a line, so the console is still as empty as the fixture
  // left it.
  EXPECT_TRUE(console.Lines().empty());
}

// --- Sensor radios -----------------------------------------------------------------------------

TEST(SensorRadios, EachRadioStoresItsCodeOncePerClick) {
  using R = QRadioButton* VQGUI::*;
  // The getters return different types, so each row carries a small function that brings its code
  // to int. Lambdas without captures convert to the plain function pointer, which also keeps the
  // table free of any particular window.
  const struct {
    R radio;
    int (*code)(const VQGUI&);
    int expected;
    Lines lines;
    bool currentsAfter;  // with "Currents" enabled before the click
  } cases[] = {
      {&VQGUI::diamondRadio, [](const VQGUI& g) { return g.CallGetDetType(); }, kDiamond,
       {"Bulk material set to Diamond"}, true},
      {&VQGUI::sicRadio, [](const VQGUI& g) { return g.CallGetDetType(); }, kSiC,
       {"Bulk material set to Silicon Carbide"}, true},
      {&VQGUI::stripPRadio, [](const VQGUI& g) { return int(g.CallGetDopingStrip()); }, kPType, {}, false},
      {&VQGUI::bulkNRadio, [](const VQGUI& g) { return int(g.CallGetDopingBulk()); }, kNType, {"Bulk doping  = n"},
       false},
      {&VQGUI::readoutBackRadio, [](const VQGUI& g) { return int(g.CallGetReadOut()); }, 0, {}, false},
      {&VQGUI::protonsRadio, [](const VQGUI& g) { return g.CallGetParticleIrr(); }, kProtonsPions, {}, false},
      {&VQGUI::djStepRadio, [](const VQGUI& g) { return g.CallGetDJType(); }, kDJStep,
       {"Step doping density for the Double Junction computation  "}, true},
  };
  for (const auto& c : cases) {
    WorkFolder folder;
    Console console;
    auto gui = StartWindow();
    // "Currents" has to be on before the click. Otherwise the rows that expect it off, such as the
    // bulk doping, would pass without the handler doing anything.
    gui->SetAllButton(1);
    console.Clear();
    QRadioButton* radio = (*gui).*c.radio;
    SCOPED_TRACE(radio->text().toStdString());
    // The first click changes the selection and the second does not. A handler that ran on each
    // click would print its line twice, so the rows with a line would differ from the expected
    // output.
    radio->click();
    radio->click();  // a click on the radio already on reports nothing
    EXPECT_EQ(c.code(*gui), c.expected);
    EXPECT_EQ(console.Lines(), c.lines);
    EXPECT_EQ(gui->currentsButton->isEnabled(), c.currentsAfter);
  }
}

// Silicon comes after the other two, so its click is a real change whichever radio was on at the
// start. The exact comparison also requires the energies to be kept as double: 13.6 held as float
// is a slightly different number.
TEST_F(Handlers, MaterialsStoreTheirPairEnergies) {
  gui->diamondRadio->click();
  EXPECT_EQ(gui->GetEion(), 13.6);
  gui->sicRadio->click();
  EXPECT_EQ(gui->GetEion(), 8.0);
  gui->siRadio->click();
  EXPECT_EQ(gui->GetEion(), 3.6);
  // Puts the p radio on first, so that the click on n is a change and runs its handler. The
  // console is cleared in between to drop the lines of the three materials.
  gui->stripPRadio->click();
  console.Clear();
  gui->stripNRadio->click();
  EXPECT_EQ(console.Lines(), Lines{"Strip doping  = n"});
}

// --- Gain layer ---------------------------------------------------------------------------------

TEST_F(Handlers, ASpeciesChosenFromNoneTakesTheDeepProfileAndTheFineSteps) {
  // Enables "Currents" so that the last check of this test can see the species choice switch it
  // off.
  gui->SetAllButton(1);
  Pick(gui->gainDopingCombo, kBoron);
  // The order of the lines is part of the check: the profile is reported before the species, which
  // shows that the profile is already chosen when the species handler gives its own report.
  EXPECT_EQ(console.Lines(),
            (Lines{"Deep gain profile has been selected", "No Gain layer ", "Gain implant doping: Boron"}));
  EXPECT_EQ(gui->GetGainDoping(), kBoron);
  // The stored profile and the combo must agree. A stored 2 with another entry on display would
  // mislead the user, and the next pick would start from the wrong entry.
  EXPECT_EQ(gui->GetGainShape(), 2);
  EXPECT_EQ(gui->gainShapeCombo->GetSelected(), 2);
  EXPECT_TRUE(gui->gainShapeCombo->isEnabled());
  // The sampling is both set and locked, so the fine step cannot be edited while the gain layer is
  // there. Going back to no species must release it again.
  EXPECT_EQ(gui->samplingEntry->GetNumber(), 0.1);
  EXPECT_FALSE(gui->samplingEntry->isEnabled());
  EXPECT_EQ(gui->stepYEntry->GetNumber(), 0.2);
  // The stored step is 0.01 larger than the number in the entry: 0.2 is shown and 0.21 is stored.
  // The two must not be compared with each other.
  EXPECT_DOUBLE_EQ(gui->GetStepy(), 0.21);
  // The scale is compared at float precision because 0.85 is kept as a float, which reads back as
  // about 0.8500000238.
  EXPECT_FLOAT_EQ(gui->GetDopingGLScale(), 0.85f);
  EXPECT_DOUBLE_EQ(gui->GetGainDepth(), 0.8);
  EXPECT_DOUBLE_EQ(gui->GetGainLength(), 0.5);
  EXPECT_FALSE(gui->currentsButton->isEnabled());
}

// The species combo and the profile combo each lead to the same state without a gain layer. The
// two handlers act on each other, so this also shows that the chain ends, with both combos at 0
// and the profile locked until a species is picked.
TEST_F(Handlers, NoSpeciesTakesTheProfileBackToNoneAndLocksIt) {
  const struct {
    const char* what;
    IdCombo* VQGUI::*combo;
    // Both routes print the same four lines, but the sensor line is second when the species starts
    // the chain and third when the profile does. A change in the order of the calls between the
    // handlers shows up here.
    Lines lines;
  } cases[] = {
      {"species none", &VQGUI::gainDopingCombo,
       {"No Gain layer ", "Sensor without Gain layer has been selected", "No Gain layer ", "No Gain layer "}},
      {"profile none", &VQGUI::gainShapeCombo,
       {"No Gain layer ", "No Gain layer ", "Sensor without Gain layer has been selected", "No Gain layer "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed in each pass: the previous one ends with no species and a locked profile combo.
    // Picking boron brings back the deep profile and frees the combo that the second row uses.
    Pick(gui->gainDopingCombo, kBoron);
    // A peak doping other than 0, so that its return to 0 below is the work of the handler.
    gui->dopLevEntry->SetNumber(2.5);
    console.Clear();
    Pick((*gui).*c.combo, 0);
    EXPECT_EQ(console.Lines(), c.lines);
    EXPECT_EQ(gui->GetGainDoping(), kNoImplant);
    EXPECT_EQ(gui->gainDopingCombo->GetSelected(), 0);
    EXPECT_EQ(gui->GetGainShape(), kGainShapeNone);
    EXPECT_EQ(gui->gainShapeCombo->GetSelected(), 0);
    EXPECT_FALSE(gui->gainShapeCombo->isEnabled());
    EXPECT_EQ(gui->dopLevEntry->GetNumber(), 0);
    // The sampling goes from the 0.1 of the gain layer back to 0.3 and can be edited again, which
    // undoes both effects of choosing a species.
    EXPECT_EQ(gui->samplingEntry->GetNumber(), 0.3);
    EXPECT_TRUE(gui->samplingEntry->isEnabled());
  }
}

// The removal scale depends on the species and the profile together, so a new profile has to run
// the species part again. That is why the species line appears although the species did not
// change.
TEST_F(Handlers, AProfileChangeReportsItsDepthAndTheSpeciesAgain) {
  Pick(gui->gainDopingCombo, kBoronCarbon);
  console.Clear();
  Pick(gui->gainShapeCombo, 8);
  EXPECT_EQ(console.Lines(), (Lines{"Xolt Very deep LD gain profile has been selected",
                                    "Gain implant Depth = 1.7 Gain Layer Length = 0.4",
                                    "Gain implant doping: Boron + Carbon"}));
  // For boron with carbon, profile 8 has 1.5 times the scale of the other profiles tried here:
  // 1.7944 becomes 2.6917.
  EXPECT_NEAR(gui->GetDopingGLScale(), 2.6916666031, 1e-6);
  Pick(gui->gainShapeCombo, 3);  // the last entry of the list is profile 3
  EXPECT_EQ(gui->GetGainShape(), 3);
  // Back at the smaller scale, which shows that it is computed afresh from the profile and not
  // multiplied onto the previous value.
  EXPECT_NEAR(gui->GetDopingGLScale(), 1.7944444418, 1e-6);
}

TEST_F(Handlers, ProfilesSetTheirImplantGeometry) {
  const struct {
    int profile;
    double exponent, length, depth;
    const char* line;
  } cases[] = {
      {1, 1, 2.5, 0.3, "Shallow gain profile has been selected"},
      {2, 0, 0.5, 0.8, "Deep gain profile has been selected"},
      {3, 0, 3, 0.3, "Epi - 3 micron has been selected"},
      {4, 0, 0.35, 0.9, "Low diffusion deep gain profile has been selected"},
      {5, 0, 0.6, 1.6, "Very deep gain LD profile has been selected"},
      {6, 0, 0.4, 2.2, "Very Very deep LD gain profile has been selected"},
      {7, 0, 0.4, 1.4, "Very deep LD gain profile has been selected"},
      {8, 0, 0.4, 1.7, "Xolt Very deep LD gain profile has been selected"},
  };
  // A species must be chosen first, because without one the profile combo is locked and the
  // profile stays at none.
  Pick(gui->gainDopingCombo, kGallium);
  for (const auto& c : cases) {
    // Moves the sampling away from 0.1 before each pick. Without this, the first profile would set
    // it and the rows after it would pass even if they set nothing.
    gui->samplingEntry->SetNumber(5);
    console.Clear();
    Pick(gui->gainShapeCombo, c.profile);
    // Stops the test when nothing was printed, since calling front() on an empty vector is
    // undefined behaviour. An EXPECT would record the failure and carry on into that call.
    ASSERT_FALSE(console.Lines().empty());
    // Only the first line is compared, as the geometry and species lines that follow are covered
    // by the profile change test.
    EXPECT_EQ(console.Lines().front(), c.line);
    EXPECT_EQ(gui->GetGainExp(), c.exponent);
    EXPECT_EQ(gui->GetGainLength(), c.length);
    EXPECT_DOUBLE_EQ(gui->GetGainDepth(), c.depth);
    EXPECT_EQ(gui->samplingEntry->GetNumber(), 0.1) << c.profile;
  }
}

TEST_F(Handlers, RemovalScaleOfEachSpecies) {
  const struct {
    int species, profile;
    double scale;
  } cases[] = {{kBoron, 2, 0.8500000238},       {kCarbonLowDiffusion, 2, 0.8500000238},
               {kBoronCarbon, 2, 1.7944444418}, {kBoronCarbon, 8, 2.6916666031},
               {kGallium, 2, 0.6119999886},     {kGalliumCarbon, 2, 1.2851999998}};
  for (const auto& c : cases) {
    // The profile goes in before the species call because the handler reads it. Boron with carbon
    // gives 1.794 with profile 2 and 2.692 with profile 8.
    gui->gainShape = c.profile;
    gui->CallSetDopingGL(c.species);
    // The tolerance is relative, one part in a million of the expected scale, so small and large
    // scales are held to the same precision.
    EXPECT_NEAR(gui->GetDopingGLScale(), c.scale, 1e-6 * c.scale) << c.species << " " << c.profile;
  }
  gui->CallSetDopingGL(kNoImplant);  // no species keeps the last scale
  // This is the scale of the last row in the table. A row added after it changes the number
  // expected here.
  EXPECT_NEAR(gui->GetDopingGLScale(), 1.2851999998, 1e-6);
}

// Model 0 stands last in the table on purpose of the checks after the loop: they show that
// switching the mechanism off clears the peak doping but leaves the species and the profile.
TEST_F(Handlers, ModelsReportTheirNamesAndModelOffClearsThePeakDoping) {
  const struct {
    int model;
    const char* line;
  } cases[] = {{1, "Impact ionization simulation: van Overstraeten \xE2\x80\x93 de Man model"},
               {2, "Impact ionization simulation: Massey LGAD model"},
               {3, "Impact ionization simulation: Okuto - Crowell modell"},
               {4, "Impact ionization simulation: Bologna model"},
               {0, "Gain mechanism off"}};
  Pick(gui->gainDopingCombo, kBoron);
  for (const auto& c : cases) {
    // Both starting states are renewed for each model, as the pick before has switched "Currents"
    // off and model 0 sets the peak doping to 0.
    gui->dopLevEntry->SetNumber(2);
    gui->SetAllButton(1);
    console.Clear();
    Pick(gui->gainKindCombo, c.model);
    EXPECT_EQ(console.Lines(), Lines{c.line});
    EXPECT_EQ(gui->GetGainKind(), c.model);
    EXPECT_FALSE(gui->currentsButton->isEnabled());
    EXPECT_EQ(gui->dopLevEntry->GetNumber(), c.model == 0 ? 0 : 2);
  }
  EXPECT_EQ(gui->GetGainDoping(), kBoron);
  EXPECT_EQ(gui->GetGainShape(), 2);
  // A selection by code of the entry shown runs nothing; a user's pick of it runs the handler.
  console.Clear();
  // Entry 0 is on display because the last row of the loop picked it, so this selection changes
  // nothing.
  gui->gainKindCombo->Select(0, true);
  EXPECT_TRUE(console.Lines().empty());
  Pick(gui->gainKindCombo, 0);
  EXPECT_EQ(console.Lines(), Lines{"Gain mechanism off"});
}

// --- Option switches ------------------------------------------------------------------------------

TEST_F(Handlers, DisplayAndRunOptionsEnableTheirControls) {
  using W = std::function<QWidget*(VQGUI&)>;
  // The controls have different widget types, so pointers to members could not share one list.
  // Functions that return the common QWidget base can. The second list is for "random", which
  // works the other way round: switching it on locks its controls.
  const struct {
    const char* what;
    QCheckBox* VQGUI::*check;
    bool (*flag)(const VQGUI&);
    std::vector<W> enabledWhenOn;
    std::vector<W> disabledWhenOn;
  } cases[] = {
      {"B field", &VQGUI::bFieldCheck, [](const VQGUI& g) { return g.bFieldOn; }, {[](VQGUI& g) { return g.bFieldEntry; }},
       {}},
      {"batch", &VQGUI::batchCheck, [](const VQGUI& g) { return g.GetBatchOn(); },
       {[](VQGUI& g) { return g.batchStartEntry; }, [](VQGUI& g) { return g.batchCountEntry; },
        [](VQGUI& g) { return g.batchStartLabel; }, [](VQGUI& g) { return g.batchCountLabel; }},
       {}},
      {"random", &VQGUI::randomCheck, [](const VQGUI& g) { return g.GetBatchRandomOn(); }, {},
       {[](VQGUI& g) { return g.xPositionEntry; }, [](VQGUI& g) { return g.angleEntry; },
        [](VQGUI& g) { return g.xAngleLabel; }}},
      {"signal files", &VQGUI::outputFilesCheck, [](const VQGUI& g) { return g.GetFileNameOn(); },
       {[](VQGUI& g) { return g.outputNameEntry; }, [](VQGUI& g) { return g.printEntry; },
        [](VQGUI& g) { return g.nameLabel; }, [](VQGUI& g) { return g.gsPerSecondLabel; }},
       {}},
      {"electronics", &VQGUI::electronicsCheck, [](const VQGUI& g) { return g.GetOscOn(); },
       {[](VQGUI& g) { return g.oscopeBwEntry; }, [](VQGUI& g) { return g.impedanceEntry; },
        [](VQGUI& g) { return g.capacitanceEntry; }, [](VQGUI& g) { return g.shprIntTimeEntry; },
        [](VQGUI& g) { return g.shprDcyTimeEntry; }, [](VQGUI& g) { return g.shprTransEntry; },
        [](VQGUI& g) { return g.shprNoiseEntry; }, [](VQGUI& g) { return g.bbVthEntry; },
        [](VQGUI& g) { return g.bbNoiseEntry; }, [](VQGUI& g) { return g.bbBwEntry; },
        [](VQGUI& g) { return g.bbGainEntry; }, [](VQGUI& g) { return g.bbImpEntry; },
        [](VQGUI& g) { return g.vthEntry; }, [](VQGUI& g) { return g.scopeBwLabel; },
        [](VQGUI& g) { return g.csaImpLabel; }, [](VQGUI& g) { return g.cdetLabel; },
        [](VQGUI& g) { return g.csaTimeLabel; }, [](VQGUI& g) { return g.csaNoiseLabel; },
        [](VQGUI& g) { return g.tiNoiseLabel; }, [](VQGUI& g) { return g.tiImpLabel; },
        [](VQGUI& g) { return g.electronicsCombo; }},
       {}},
  };
  // Turns "Currents" on once for the whole loop. Since it is checked after each option and not
  // renewed, the first option that touched it would fail.
  gui->SetAllButton(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QCheckBox* check = (*gui).*c.check;
    check->click();
    EXPECT_TRUE(c.flag(*gui));
    for (const W& w : c.enabledWhenOn) EXPECT_TRUE(w(*gui)->isEnabled());
    for (const W& w : c.disabledWhenOn) EXPECT_FALSE(w(*gui)->isEnabled());
    // The second click checks the way back and also returns the option to off, so the next row
    // starts from the same state.
    check->click();
    EXPECT_FALSE(c.flag(*gui));
    for (const W& w : c.enabledWhenOn) EXPECT_FALSE(w(*gui)->isEnabled());
    for (const W& w : c.disabledWhenOn) EXPECT_TRUE(w(*gui)->isEnabled());
    // None of these options touches "Currents".
    EXPECT_TRUE(gui->currentsButton->isEnabled());
  }
  // The inductance is never edited.
  gui->electronicsCheck->click();
  // The electronics option is on again at this point, after its third click, and this entry still
  // stays locked while its neighbours are free.
  EXPECT_FALSE(gui->inductanceEntry->isEnabled());
}

// The interval in ps is 1000 divided by the print rate, and the number of steps is that interval
// divided by the time step. At 20 GS/s this is 50 ps, and with a step of 0.5 ps it is 100 steps.
TEST_F(Handlers, SignalFileSwitchCopiesTheSamplingAndReportsIt) {
  const struct {
    // The print rate is in GS/s and the time step in ps. The 0.5 row lies below the smallest rate
    // of 1, so it is reported and stored as 1, which gives 1000 ps.
    double print, timeStep;
    Lines lines;
  } cases[] = {
      {40, 1, {"Print sampling set to 40 [GS/s]", "Saving current each 25 ps; every 25 time steps"}},
      {0.5, 1, {"Print sampling set to 1 [GS/s]", "Saving current each 1000 ps; every 1000 time steps"}},
      {20, 0.5, {"Print sampling set to 20 [GS/s]", "Saving current each 50 ps; every 100 time steps"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.print);
    gui->printEntry->SetNumber(c.print);
    gui->samplingEntry->SetNumber(c.timeStep);
    for (int i = 0; i < 2; ++i) {  // on and off both copy and report
      console.Clear();
      gui->outputFilesCheck->click();
      EXPECT_EQ(console.Lines(), c.lines);
      // The entry is in ps and the stored step in seconds, so 0.5 is stored as 5e-13.
      EXPECT_DOUBLE_EQ(gui->GetSampling(), c.timeStep * 1e-12);
      // The rate is cut to a whole number and then held at 1 or more: 0.5 becomes 0 and then 1.
      // Without the lower limit the interval would be a division by zero.
      EXPECT_EQ(gui->GetPrintSampling(), std::max(1, int(c.print)));
    }
  }
}

TEST_F(Handlers, RadiationOptionsKeepTheFluenceWhileAnyNeedsIt) {
  // The stored fluence is the number in the entry plus 1e-6, in units of 1e14. The start-up entry
  // of 10 therefore gives 1.0000001e15, not exactly 1e15.
  const double fluence = (10 + 1e-6) * 1e14;
  // The logarithmic option brings acceptor creation with it.
  gui->lnAcceptorCheck->click();
  EXPECT_TRUE(gui->GetAcceptorCreation());
  EXPECT_TRUE(gui->acceptorCreationCheck->isChecked());
  EXPECT_TRUE(gui->fluenceEntry->isEnabled());
  EXPECT_DOUBLE_EQ(gui->GetFluence(), fluence);
  // With nothing else on, creation off takes the logarithmic option and the fluence with it.
  gui->acceptorCreationCheck->click();
  EXPECT_FALSE(gui->GetLnAcceptorCreation());
  EXPECT_FALSE(gui->lnAcceptorCheck->isChecked());
  EXPECT_FALSE(gui->fluenceEntry->isEnabled());
  // With no option left that needs it, the stored fluence is exactly 0, although the locked entry
  // may go on showing its number.
  EXPECT_EQ(gui->GetFluence(), 0);

  // With doping removal on, creation off leaves the fluence and the logarithmic option.
  gui->dopingRemovalCheck->click();
  // Brings acceptor creation back on as well, so the next click on that box switches it off.
  // Doping removal has to be on by then, as it is what keeps the fluence in use.
  gui->lnAcceptorCheck->click();
  gui->acceptorCreationCheck->click();
  EXPECT_TRUE(gui->fluenceEntry->isEnabled());
  EXPECT_TRUE(gui->GetLnAcceptorCreation());
  EXPECT_TRUE(gui->lnAcceptorCheck->isChecked());
  EXPECT_DOUBLE_EQ(gui->GetFluence(), fluence);

  // Quenching off clears the coefficient even while the fluence stays.
  gui->gainQuenchingCheck->click();
  EXPECT_TRUE(gui->quenchEntry->isEnabled());
  EXPECT_DOUBLE_EQ(gui->GetQuenchCoef(), 2e-11);
  gui->gainQuenchingCheck->click();
  EXPECT_FALSE(gui->quenchEntry->isEnabled());
  EXPECT_EQ(gui->GetQuenchCoef(), 0);
  // Doping removal is still on, so quenching may lock its own entry but not the fluence.
  EXPECT_TRUE(gui->fluenceEntry->isEnabled());
}

TEST_F(Handlers, TrappingAndDoubleJunctionLockForceGainBetweenThem) {
  // Set before the trapping option is switched on, because that click is what copies the entry
  // into the stored fluence: 3 becomes 3.000001e14.
  gui->fluenceEntry->SetNumber(3);
  gui->cceCheck->click();
  EXPECT_TRUE(gui->GetCCEOn());
  EXPECT_DOUBLE_EQ(gui->GetBetaElectrons(), 4.9);
  EXPECT_DOUBLE_EQ(gui->GetBetaHoles(), 6.2);
  EXPECT_DOUBLE_EQ(gui->GetFluence(), (3 + 1e-6) * 1e14);
  EXPECT_TRUE(gui->betaElectronsEntry->isEnabled());
  EXPECT_EQ(look::TextColor(gui->cceCheck), 0x000001);
  EXPECT_FALSE(gui->forceGainCheck->isEnabled());

  // From here two options hold the lock on "Force Gain". Switching either one off must look at the
  // other before it releases the lock, so the test takes them off one at a time.
  gui->djCheck->click();
  EXPECT_TRUE(gui->GetDJOn());
  EXPECT_EQ(gui->GetDJValue(), 1);
  EXPECT_EQ(gui->GetDJehValue(), 0.5);
  EXPECT_TRUE(gui->djNeffLabel->isEnabled());
  gui->cceCheck->click();  // the double junction still locks "Force Gain"
  EXPECT_FALSE(gui->forceGainCheck->isEnabled());
  EXPECT_FALSE(gui->betaHolesEntry->isEnabled());
  // The double junction is still on here, so it does not count among the options that keep the
  // fluence editable.
  EXPECT_FALSE(gui->fluenceEntry->isEnabled());
  gui->djCheck->click();
  EXPECT_TRUE(gui->forceGainCheck->isEnabled());
  EXPECT_FALSE(gui->naOverNdEntry->isEnabled());
  EXPECT_FALSE(gui->djRatioLabel->isEnabled());
}

// The options affect one another: the logarithmic one switches creation on, and with doping
// removal on, creation off leaves the logarithmic one set. "All on" must therefore end with the
// boxes and the flags in agreement, whatever order it works in.
TEST_F(Handlers, AllOnSwitchesTheFiveRadiationOptions) {
  gui->allOnCheck->click();
  QCheckBox* checks[] = {gui->cceCheck, gui->acceptorCreationCheck, gui->dopingRemovalCheck, gui->lnAcceptorCheck,
                         gui->gainQuenchingCheck};
  for (QCheckBox* c : checks) EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
  EXPECT_TRUE(gui->GetCCEOn() && gui->GetAcceptorCreation() && gui->GetInitialDopRemoval() &&
              gui->GetLnAcceptorCreation() && gui->GetGainQuenching() && gui->GetAllOn());
  EXPECT_GT(gui->GetFluence(), 0);
  gui->allOnCheck->click();
  // The logarithmic box is the critical one: switching creation off clears it only when nothing
  // else needs the fluence, so it must be cleared here in any case.
  for (QCheckBox* c : checks) EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
  EXPECT_FALSE(gui->GetCCEOn() || gui->GetAcceptorCreation() || gui->GetInitialDopRemoval() ||
               gui->GetLnAcceptorCreation() || gui->GetGainQuenching());
  EXPECT_EQ(gui->GetFluence(), 0);
  EXPECT_FALSE(gui->fluenceEntry->isEnabled());
}

// Options that change the doping make the computed potentials out of date, so the currents must
// not be run on them. Trapping, quenching, diffusion and the lines drawn leave the potentials as
// they are.
TEST(CurrentsRule, ChangesThatInvalidateThePotentialsDisableCurrents) {
  const struct {
    const char* what;
    QCheckBox* VQGUI::*check;
    bool disables;
  } cases[] = {
      {"acceptor creation", &VQGUI::acceptorCreationCheck, true},
      {"doping removal", &VQGUI::dopingRemovalCheck, true},
      {"logarithmic acceptors", &VQGUI::lnAcceptorCheck, true},
      {"double junction", &VQGUI::djCheck, true},
      {"trapping", &VQGUI::cceCheck, false},
      {"gain quenching", &VQGUI::gainQuenchingCheck, false},
      {"diffusion", &VQGUI::diffusionCheck, false},
      {"equipotential lines", &VQGUI::equipotentialCheck, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    Console console;
    auto gui = StartWindow();
    QCheckBox* check = (*gui).*c.check;
    for (int i = 0; i < 2; ++i) {  // switching on and switching off
      // Renewed in each pass, since switching the option on may have disabled "Currents" and would
      // hide what switching it off does.
      gui->SetAllButton(1);
      check->click();
      EXPECT_EQ(gui->currentsButton->isEnabled(), !c.disables) << (i == 0 ? "on" : "off");
    }
    // No switch enables "Currents" or "Potentials" that were off.
    for (int i = 0; i < 2; ++i) {
      // The opposite start: with the buttons off, a handler that set them from its own state
      // instead of only switching "Currents" off would enable a run without potentials.
      gui->SetAllButton(0);
      check->click();
      EXPECT_FALSE(gui->currentsButton->isEnabled()) << (i == 0 ? "on" : "off");
      EXPECT_FALSE(gui->potentialsButton->isEnabled()) << (i == 0 ? "on" : "off");
    }
  }
}

// These options store a flag, checked after a click on and a click off. Both directions are
// needed, as a handler that only ever sets the flag would pass the first check.
TEST_F(Handlers, PlainFlagSwitchesStoreTheirFlag) {
  const struct {
    QCheckBox* VQGUI::*check;
    bool (*flag)(const VQGUI&);
  } cases[] = {
      {&VQGUI::diffusionCheck, [](const VQGUI& g) { return g.Getdiffusionon(); }},
      {&VQGUI::chargeCloudCheck, [](const VQGUI& g) { return g.GetChargeCloud(); }},
      {&VQGUI::equipotentialCheck, [](const VQGUI& g) { return g.GetPlotFieldHist(); }},
      {&VQGUI::absCurrentCheck, [](const VQGUI& g) { return g.Getabscuron(); }},
      {&VQGUI::ehMotionCheck, [](const VQGUI& g) { return g.GetShowCur(); }},
  };
  for (const auto& c : cases) {
    ((*gui).*c.check)->click();
    EXPECT_TRUE(c.flag(*gui));
    ((*gui).*c.check)->click();
    EXPECT_FALSE(c.flag(*gui));
  }
}

// Two options are switched on beforehand, so the test can tell a lock from a reset: check marks
// and stored flags must survive the lock and its release.
TEST_F(Handlers, ForceGainLocksTheRadiationChecksWithoutChangingThem) {
  gui->acceptorCreationCheck->click();
  gui->dopingRemovalCheck->click();
  // Must follow the two clicks above, because both options switch "Currents" off. The last check
  // then shows that "Force Gain" itself leaves the button on in both directions.
  gui->SetAllButton(1);
  gui->forceGainCheck->click();
  EXPECT_TRUE(gui->GetForceGain());
  EXPECT_TRUE(gui->gainSclEntry->isEnabled());
  for (QCheckBox* c : {gui->cceCheck, gui->djCheck, gui->acceptorCreationCheck, gui->dopingRemovalCheck,
                       gui->allOnCheck, gui->gainQuenchingCheck}) {
    EXPECT_FALSE(c->isEnabled()) << c->text().toStdString();
  }
  EXPECT_TRUE(gui->acceptorCreationCheck->isChecked());
  EXPECT_TRUE(gui->dopingRemovalCheck->isChecked());
  EXPECT_TRUE(gui->GetAcceptorCreation() && gui->GetInitialDopRemoval());
  // Locked even though two options that need the fluence are still on: "Force Gain" takes
  // precedence while it is active. On release the entry is free again because of those two
  // options.
  EXPECT_FALSE(gui->fluenceEntry->isEnabled());
  EXPECT_FALSE(gui->doubleJunctionEntry->isEnabled());
  // The logarithmic box is not part of the lock.
  EXPECT_TRUE(gui->lnAcceptorCheck->isEnabled());

  gui->forceGainCheck->click();
  EXPECT_FALSE(gui->GetForceGain());
  EXPECT_FALSE(gui->gainSclEntry->isEnabled());
  for (QCheckBox* c : {gui->cceCheck, gui->djCheck, gui->acceptorCreationCheck, gui->dopingRemovalCheck,
                       gui->allOnCheck, gui->gainQuenchingCheck}) {
    EXPECT_TRUE(c->isEnabled()) << c->text().toStdString();
  }
  // Nothing the user did not switch on is on afterwards.
  EXPECT_TRUE(gui->acceptorCreationCheck->isChecked() && gui->dopingRemovalCheck->isChecked());
  // The release may enable the boxes but not check them, and the flags have to agree with the
  // boxes.
  EXPECT_FALSE(gui->cceCheck->isChecked() || gui->djCheck->isChecked() || gui->gainQuenchingCheck->isChecked());
  EXPECT_FALSE(gui->GetCCEOn() || gui->GetDJOn() || gui->GetGainQuenching() || gui->GetAllOn());
  EXPECT_TRUE(gui->fluenceEntry->isEnabled());
  // Trapping is off, so its coefficients stay locked. The release follows the state of each option
  // and does not free the entries as a group.
  EXPECT_FALSE(gui->betaElectronsEntry->isEnabled());
  EXPECT_TRUE(gui->forceGainCheck->isEnabled());
  EXPECT_TRUE(gui->currentsButton->isEnabled());
}

// --- Run and plot buttons -------------------------------------------------------------------------

TEST_F(Handlers, SetAllButtonSwitchesTheRunAndPlotButtonsTogether) {
  // The group that the call switches together. A button added to the group in the window belongs
  // in this list too.
  const std::vector<QPushButton*> together = {
      gui->driftOnStripsButton, gui->driftBetweenStripsButton, gui->driftExButton, gui->driftEyButton,
      gui->weightOnStripsButton, gui->weightBetweenStripsButton, gui->weightExButton, gui->weightEyButton,
      gui->driftDrawButton, gui->weightDrawButton, gui->currentsButton, gui->potentialsButton};
  gui->SetAllButton(1);
  for (QPushButton* b : together) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  EXPECT_EQ(look::TextColor(gui->potentialsButton), 0x000001);
  gui->SetAllButton(0);
  for (QPushButton* b : together) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  // Set, stop and exit are outside the group and stay usable when it is switched off.
  for (QPushButton* b : {gui->setButton, gui->stopButton, gui->exitButton}) EXPECT_TRUE(b->isEnabled());
}

// The end of a run cannot simply put back the states saved at its start, because handlers still
// work during the run and may have decided otherwise in the meantime.
TEST_F(Handlers, ARunLocksWhatItReadsAndKeepsWhatHandlersDecideMeanwhile) {
  gui->SetAllButton(1);
  gui->SetRunActive(true);
  for (QPushButton* b : {gui->setButton, gui->potentialsButton, gui->currentsButton, gui->loadButton,
                         gui->driftDrawButton, gui->weightExButton}) {
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  }
  // Stop and exit must work while a run is on, and saving stays possible as well.
  for (QPushButton* b : {gui->stopButton, gui->exitButton, gui->saveButton}) EXPECT_TRUE(b->isEnabled());
  // A handler that invalidates the potentials during the run.
  gui->bulkNRadio->click();
  gui->SetRunActive(false);
  // "Currents" was on before the run, but the bulk doping changed during it. Restoring the earlier
  // state would allow currents on potentials that no longer match, so this button stays off while
  // the others come back.
  EXPECT_FALSE(gui->currentsButton->isEnabled());
  for (QPushButton* b : {gui->setButton, gui->potentialsButton, gui->loadButton, gui->driftDrawButton}) {
    EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
}

}  // namespace

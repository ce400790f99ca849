// What "Save" writes into the parameter file: the value notation, and every one of the 45 keys read
// back through the start-up reader to the value the window held.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <limits>
#include <sstream>

#include "FilesFixture.h"
#include "files/ParameterFile.h"
#include "settings/ParameterMap.h"

namespace {

using filestest::FilesTest;
using filestest::StartWindow;
using filestest::ReadAll;
using filestest::SaveAs;

TEST(ParameterFileText, ValuesInTheStreamsDefaultNotation) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1.3, "1.3"},       {200, "200"},     {0.5, "0.5"},         {999999, "999999"},   {1000000, "1e+06"},
               {1234567, "1.23457e+06"}, {0.0001, "0.0001"}, {0.00005, "5e-05"}, {-2.5, "-2.5"}, {0, "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParameterFileText({{"KEY", c.value}}), std::string("KEY  ") + c.text + "\n") << c.value;
  }
  // Byte order of the keys: an underscore sorts after the capital letters.
  EXPECT_EQ(ParameterFileText({{"BB_IMP", 1}, {"BBVTH", 2}, {"AC", 3}}), "AC  3\nBBVTH  2\nBB_IMP  1\n");
}

constexpr double kSame = std::numeric_limits<double>::quiet_NaN();

// One row per key, in the order "Save" writes them.
struct KeyCase {
  const char* key;
  double partDefault;               // the built-in default of the key
  double afterStart;                // what a Save right after a start without file writes; kSame: the default
  NumberEntry* VQGUI::*entry;       // the key's own entry, or nullptr
  double changed;                   // a new value for that entry
};

const KeyCase kKeys[] = {
    {"AC", 0.1, kSame, nullptr, 0},
    {"BBBW", 2.5, 0.7, &VQGUI::bbBwEntry, 1.8},
    {"BBGAIN", 100, 4.7, &VQGUI::bbGainEntry, 55},
    {"BBVTH", 10, kSame, &VQGUI::bbVthEntry, 12},
    {"BB_IMP", 50, 25, &VQGUI::bbImpEntry, 45},
    {"BB_NOISE", 2, 1.5, &VQGUI::bbNoiseEntry, 2.5},
    {"BETA_ELECTRONS", 4.9, kSame, &VQGUI::betaElectronsEntry, 5.5},
    {"BETA_HOLES", 6.2, kSame, &VQGUI::betaHolesEntry, 7.1},
    {"BIAS_VOLTAGE", 200, kSame, &VQGUI::biasVoltageEntry, 350},
    {"CALIB", 5, 74, nullptr, 0},
    {"CAPACITANCE", 2, kSame, &VQGUI::capacitanceEntry, 3.5},
    {"DEPL_VOLTAGE", 10, kSame, &VQGUI::deplVoltageEntry, 25},
    {"DETECT_HEIGHT", 200, kSame, &VQGUI::detectHeightEntry, 120},
    {"DOPING_GL", 0, kSame, nullptr, 0},
    {"DOP_LEV", 1.2, kSame, &VQGUI::dopLevEntry, 2.25},
    {"DOUBLEJUNCTION", 1, kSame, &VQGUI::doubleJunctionEntry, 3},
    {"GAIN_LYR_RSS", 10, kSame, &VQGUI::gainLyrRssEntry, 12},
    {"GAIN_SCL", 1.3, kSame, &VQGUI::gainSclEntry, 4.5},
    {"HE_GAIN_RAT", 0, kSame, nullptr, 0},
    {"IMPEDANCE", 50, 30, &VQGUI::impedanceEntry, 40},
    {"INDUCTANCE", 2, kSame, &VQGUI::inductanceEntry, 5},
    {"IRRADIATION", 10, kSame, &VQGUI::fluenceEntry, 1e-05},
    {"KIND_GL", 0, kSame, nullptr, 0},
    {"NA_OVER_ND", 0.5, kSame, &VQGUI::naOverNdEntry, 0.75},
    {"NUMBERP", 1, kSame, &VQGUI::numberPEntry, 4},
    {"OSCOPE_BW", 2, kSame, &VQGUI::oscopeBwEntry, 2.5},
    {"PRECISION", 5, kSame, &VQGUI::precisionEntry, 20},
    {"PRINT", 40, kSame, &VQGUI::printEntry, 80},
    {"QUENCH", 1, kSame, &VQGUI::quenchEntry, 1.5},
    {"SAMPLING", 1, kSame, &VQGUI::samplingEntry, 2},
    {"SET_RANGE", 3, 10, nullptr, 0},
    {"SHAPE_GL", 0, kSame, nullptr, 0},
    {"SHPR_DCY_TIME", 5, 0.4, &VQGUI::shprDcyTimeEntry, 6},
    {"SHPR_INT_TIME", 3.5, 0.4, &VQGUI::shprIntTimeEntry, 2.5},
    {"SHPR_NOISE", 1, 1.3, &VQGUI::shprNoiseEntry, 0.8},
    {"SHPR_TRANS", 4, 6, &VQGUI::shprTransEntry, 9},
    {"STEPX", 1, kSame, &VQGUI::stepXEntry, 0.75},
    {"STEPY", 0.1, kSame, &VQGUI::stepYEntry, 0.35},
    {"STRIP_NUMB", 3, kSame, &VQGUI::stripNumbEntry, 5},
    {"STR_PITCH", 300, kSame, &VQGUI::strPitchEntry, 250},
    {"STR_WIDTH", 200, kSame, &VQGUI::strWidthEntry, 150},
    {"TEMPERATURE", 300, kSame, &VQGUI::temperatureEntry, 253.5},
    {"USERQ", 70, 74, nullptr, 0},
    {"VTH", 10, kSame, &VQGUI::vthEntry, 15},
    {"YPOSITION", 100, kSame, &VQGUI::yPositionEntry, 60},
};

// The keys of the file's lines, in order; every line "KEY  value".
std::vector<std::string> LineKeys(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto gap = line.find("  ");
    EXPECT_NE(gap, std::string::npos) << line;
    EXPECT_EQ(line.find_first_of(" ", gap + 2), std::string::npos) << line;
    keys.push_back(line.substr(0, gap));
  }
  return keys;
}

class SavedKeys : public FilesTest {
 protected:
  // Saves under name and reads the file back as start-up reads its parameter file.
  ParameterMap SaveAndRead(const std::string& name) {
    SaveAs(*gui, name);
    const std::string path = "sensors/data/" + name + ".dat";
    const std::vector<std::string> keys = LineKeys(ReadAll(path));
    EXPECT_EQ(keys.size(), std::size(kKeys));
    for (std::size_t i = 0; i < keys.size() && i < std::size(kKeys); ++i) EXPECT_EQ(keys[i], kKeys[i].key);
    return GetParameters(path.c_str());
  }
};

TEST_F(SavedKeys, EveryKeyReadsBackAsTheWindowHeldIt) {
  // A start without parameter file: the defaults, less what start-up itself changes (the two
  // front-end presets, the particle entry's pair count and the fixed range).
  const ParameterMap fresh = SaveAndRead("fresh");
  for (const KeyCase& k : kKeys) {
    const double expected = std::isnan(k.afterStart) ? k.partDefault : k.afterStart;
    EXPECT_EQ(fresh.at(k.key), expected) << k.key;
  }

  // A start from a file with its own AC and PRINT, then every setting changed.
  filestest::WriteAll("sensors/data/parameters.dat", "AC 0.3\nPRINT 20\n");
  gui = StartWindow();
  windowtest::Pick(gui->gainKindCombo, kMassey);
  windowtest::Pick(gui->gainDopingCombo, kBoron);
  gui->particleValueEntry->SetNumber(90);
  gui->angleEntry->SetNumber(45);
  for (const KeyCase& k : kKeys)
    if (k.entry) ((*gui).*k.entry)->SetNumber(k.changed);
  const ParameterMap saved = SaveAndRead("changed");

  const std::map<std::string, double> held = {
      {"AC", 0.3},           {"PRINT", 20},  // the start-up values: never refreshed
      {"CALIB", gui->GetCalibEntry()},       {"USERQ", gui->GetMPV()},
      {"KIND_GL", gui->GetGainKind()},       {"DOPING_GL", gui->GetGainDoping()},
      {"SHAPE_GL", gui->GetGainShape()},     {"HE_GAIN_RAT", 0},
      {"SET_RANGE", 10},
  };
  for (const KeyCase& k : kKeys) {
    SCOPED_TRACE(k.key);
    const auto special = held.find(k.key);
    const double expected = special != held.end() ? special->second : ((*gui).*k.entry)->GetNumber();
    EXPECT_EQ(saved.at(k.key), expected);
    if (std::string(k.key) != "HE_GAIN_RAT" && std::string(k.key) != "SET_RANGE") {
      EXPECT_NE(saved.at(k.key), fresh.at(k.key)) << "the value did not change";
    }
  }
  EXPECT_EQ(gui->printEntry->GetNumber(), 80);
}

}  // namespace

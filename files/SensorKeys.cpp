/*
 * Ties parameter keys to the window's controls through one table of key and entry pointer.
 * EntryOfKey searches it for a single key, while RefreshParameterMap walks it to copy the window's
 * values into parameterMap and then adds the keys whose values come from elsewhere.
 */
#include "files/SensorKeys.h"

#include <utility>
#include <vector>

#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {

// The 37 keys with a number entry of their own, in the map's order.
std::vector<std::pair<const char*, NumberEntry*>> EntryKeys(VQGUI& g) {
  return {
      {"BBBW", g.bbBwEntry},
      {"BBGAIN", g.bbGainEntry},
      {"BBVTH", g.bbVthEntry},
      {"BB_IMP", g.bbImpEntry},
      {"BB_NOISE", g.bbNoiseEntry},
      {"BETA_ELECTRONS", g.betaElectronsEntry},
      {"BETA_HOLES", g.betaHolesEntry},
      {"BIAS_VOLTAGE", g.biasVoltageEntry},
      {"CAPACITANCE", g.capacitanceEntry},
      {"DEPL_VOLTAGE", g.deplVoltageEntry},
      {"DETECT_HEIGHT", g.detectHeightEntry},
      {"DOP_LEV", g.dopLevEntry},
      {"DOUBLEJUNCTION", g.doubleJunctionEntry},
      {"GAIN_LYR_RSS", g.gainLyrRssEntry},
      {"GAIN_SCL", g.gainSclEntry},
      {"IMPEDANCE", g.impedanceEntry},
      {"INDUCTANCE", g.inductanceEntry},
      {"IRRADIATION", g.fluenceEntry},
      {"NA_OVER_ND", g.naOverNdEntry},
      {"NUMBERP", g.numberPEntry},
      {"OSCOPE_BW", g.oscopeBwEntry},
      {"PRECISION", g.precisionEntry},
      {"PRINT", g.printEntry},
      {"QUENCH", g.quenchEntry},
      {"SAMPLING", g.samplingEntry},
      {"SHPR_DCY_TIME", g.shprDcyTimeEntry},
      {"SHPR_INT_TIME", g.shprIntTimeEntry},
      {"SHPR_NOISE", g.shprNoiseEntry},
      {"SHPR_TRANS", g.shprTransEntry},
      {"STEPX", g.stepXEntry},
      {"STEPY", g.stepYEntry},
      {"STRIP_NUMB", g.stripNumbEntry},
      {"STR_PITCH", g.strPitchEntry},
      {"STR_WIDTH", g.strWidthEntry},
      {"TEMPERATURE", g.temperatureEntry},
      {"VTH", g.vthEntry},
      {"YPOSITION", g.yPositionEntry},
  };
}

}  // namespace

// LoadData uses the result of EntryOfKey for each of these without testing it, so a key listed
// here must also stand in the table above.
const char* const kLoadedEntryKeys[11] = {"DOP_LEV",     "BIAS_VOLTAGE",   "DEPL_VOLTAGE", "DETECT_HEIGHT",
                                          "STRIP_NUMB",  "STR_PITCH",      "STR_WIDTH",    "TEMPERATURE",
                                          "BETA_ELECTRONS", "BETA_HOLES", "QUENCH"};

NumberEntry* EntryOfKey(VQGUI& gui, const std::string& key) {
  // The table is built anew on each call from the window's current pointers. The match is exact,
  // case included; a key such as "CALIB" finds nothing and gives nullptr.
  for (const auto& [name, entry] : EntryKeys(gui))
    if (key == name) return entry;
  return nullptr;
}

void RefreshParameterMap(VQGUI& gui) {
  ParameterMap& map = gui.parameterMap;
  for (const auto& [name, entry] : EntryKeys(gui)) {
    // The print sampling is not saved: the file keeps the value the program started with.
    if (std::string(name) == "PRINT") continue;
    // Adds the key or replaces its value; keys not named here, "AC" for one, keep what the map
    // held.
    map[name] = entry->GetNumber();
  }
  map["CALIB"] = gui.GetCalibEntry();
  map["USERQ"] = gui.GetMPV();
  map["KIND_GL"] = gui.GetGainKind();
  map["DOPING_GL"] = gui.gainDoping;
  map["SHAPE_GL"] = gui.GetGainShape();
  // These two are constants: whatever the map held for them is overwritten on each refresh.
  map["HE_GAIN_RAT"] = 0;
  map["SET_RANGE"] = 10;
}

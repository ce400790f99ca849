#include "settings/ParameterMap.h"

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "settings/Console.h"

const std::vector<std::pair<std::string, double>>& ParameterDefaults() {
  static const std::vector<std::pair<std::string, double>> defaults = {
      {"STRIP_NUMB", 3},      {"DETECT_HEIGHT", 200}, {"STR_PITCH", 300},     {"STR_WIDTH", 200},
      {"GAIN_SCL", 1.3},      {"AC", 0.1},            {"DOP_LEV", 1.2},       {"HE_GAIN_RAT", 0},
      {"GAIN_LYR_RSS", 10},   {"YPOSITION", 100},     {"IRRADIATION", 10},    {"BETA_ELECTRONS", 4.9},
      {"BETA_HOLES", 6.2},    {"DOUBLEJUNCTION", 1},  {"NA_OVER_ND", 0.5},    {"QUENCH", 1},
      {"PRINT", 40},          {"BIAS_VOLTAGE", 200},  {"DEPL_VOLTAGE", 10},   {"CAPACITANCE", 2},
      {"INDUCTANCE", 2},      {"IMPEDANCE", 50},      {"OSCOPE_BW", 2},       {"SHPR_INT_TIME", 3.5},
      {"SHPR_DCY_TIME", 5},   {"SHPR_TRANS", 4},      {"SHPR_NOISE", 1},      {"VTH", 10},
      {"BBBW", 2.5},          {"BBGAIN", 100},        {"BBVTH", 10},          {"BB_NOISE", 2},
      {"BB_IMP", 50},         {"PRECISION", 5},       {"SAMPLING", 1},        {"STEPX", 1},
      {"STEPY", 0.1},         {"SET_RANGE", 3},       {"CALIB", 5},           {"USERQ", 70},
      {"NUMBERP", 1},         {"TEMPERATURE", 300},   {"DOPING_GL", 0},       {"KIND_GL", 0},
      {"SHAPE_GL", 0},
  };
  return defaults;
}

namespace {

// The value word of a line: the second word, cut at a "#" that starts a trailing comment.
// Returns false when the line holds no value.
bool ValueWord(std::istringstream& line, std::string& word) {
  if (!(line >> word)) return false;
  const auto hash = word.find('#');
  if (hash != std::string::npos) word.erase(hash);
  return !word.empty();
}

// Standard formatted input of a double, accepted only when it reads the whole word.
bool ParseDouble(const std::string& word, double& value) {
  std::istringstream in(word);
  in.imbue(std::locale::classic());
  double v = 0;
  if (!(in >> v)) return false;
  if (in.peek() != std::char_traits<char>::eof()) return false;
  value = v;
  return true;
}

}  // namespace

ParameterMap GetParameters(const char* path) {
  ParameterMap map;
  for (const auto& [key, value] : ParameterDefaults()) map[key] = value;

  std::error_code ec;
  std::ifstream file;
  if (std::filesystem::is_regular_file(path, ec)) file.open(path);
  if (!file.is_open()) {
    vq::Line() << "\n***WARNING: Could not open parameter file " << path << "\nusing DEFAULT values\n";
    return map;
  }
  file.imbue(std::locale::classic());
  vq::Line() << "Loading file " << path;

  std::string text;
  int lineNumber = 0;
  while (std::getline(file, text)) {
    ++lineNumber;
    std::istringstream line(text);
    line.imbue(std::locale::classic());
    std::string key;
    if (!(line >> key)) continue;
    if (key[0] == '#') continue;
    auto entry = map.find(key);
    if (entry == map.end()) continue;
    std::string word;
    if (!ValueWord(line, word)) continue;
    double value = 0;
    if (ParseDouble(word, value)) {
      entry->second = value;
    } else {
      vq::Line() << "***WARNING: " << path << " line " << lineNumber << ": value \"" << word
                 << "\" of " << key << " is not a number; keeping " << entry->second;
    }
  }
  return map;
}

SensorFileNames SensorFilesFor(const std::string& typedName) {
  SensorFileNames names;
  // ".dat" rule: a first "." at positions 1 to 100 keeps the name's own extension.
  std::string name = typedName;
  const auto dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 100) name += ".dat";
  names.name = name;
  // Folder rule: a name whose "ta/" starts at position 10, as in "sensors/data/...", is a path.
  names.paramPath = name.find("ta/") == 10 ? name : "sensors/data/" + name;
  // The graph file keeps the whole name below the data folder, less a ".dat" ending, so that
  // different parameter files never share one graph file.
  const std::string dataFolder = "sensors/data/";
  std::string rel = names.paramPath.compare(0, dataFolder.size(), dataFolder) == 0
                        ? names.paramPath.substr(dataFolder.size())
                        : names.paramPath;
  if (rel.size() >= 4 && rel.compare(rel.size() - 4, 4, ".dat") == 0) rel.resize(rel.size() - 4);
  names.graphPath = "sensors/graph/" + rel + ".h5";
  return names;
}

#include "settings/ParameterMap.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <vector>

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

// A parameter file holds 45 short lines; anything near this size is not one, and reading it whole
// would take several times its size.
constexpr std::uintmax_t kLargestParameterFile = 1024 * 1024;

// Bytes that no text file holds: NUL (every other byte of a UTF-16 file) and the control characters
// other than tab, line feed, vertical tab, form feed and carriage return.
bool IsText(const std::string& bytes) {
  if (bytes.size() >= 2) {
    const unsigned char a = bytes[0], b = bytes[1];
    if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) return false;  // UTF-16 byte-order marks
  }
  for (unsigned char c : bytes) {
    if (c >= 0x20 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
    return false;
  }
  return true;
}

void Refuse(const char* path, const std::string& why) {
  vq::Line() << "\n***WARNING: Parameter file " << path << " " << why << "\nusing DEFAULT values\n";
}

// The lines of a text: a line ends at LF, CR or CR LF; a last line without an end is a line too.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

ParameterMap GetParameters(const char* path, bool* read) {
  ParameterMap map;
  for (const auto& [key, value] : ParameterDefaults()) map[key] = value;
  if (read) *read = false;

  std::error_code ec;
  std::ifstream file;
  if (std::filesystem::is_regular_file(path, ec)) file.open(path, std::ios::binary);
  if (!file.is_open()) {
    vq::Line() << "\n***WARNING: Could not open parameter file " << path << "\nusing DEFAULT values\n";
    return map;
  }
  // One byte more than the largest file read, so that a file that grew since is refused too.
  std::string bytes(kLargestParameterFile + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (file.bad()) {
    vq::Line() << "\n***WARNING: Could not open parameter file " << path << "\nusing DEFAULT values\n";
    return map;
  }
  if (bytes.size() > kLargestParameterFile) {
    Refuse(path, "is larger than 1 MiB; it is not read");
    return map;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);  // UTF-8 byte-order mark
  if (!IsText(bytes)) {
    Refuse(path, "is not a text file; it is not read");
    return map;
  }
  if (read) *read = true;
  vq::Line() << "Loading file " << path;

  int lineNumber = 0;
  for (const std::string& text : SplitLines(bytes)) {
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

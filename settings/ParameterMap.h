#pragma once
// Parameter files: one "KEY value" line per setting, "#" comments, 45 known keys.

#include <map>
#include <string>
#include <utility>
#include <vector>

// Ordered by the bytes of the key: the order in which a parameter file is written.
using ParameterMap = std::map<std::string, double>;

// The 45 known keys with their built-in defaults, in the order in which they are listed.
const std::vector<std::pair<std::string, double>>& ParameterDefaults();

// Reads the file at path (used as given) over the defaults. Never fails: a file that cannot be read,
// that is not text (UTF-16, binary) or that is larger than 1 MiB gives the defaults with one warning.
// Lines end at LF, CR or CR LF; a UTF-8 byte-order mark is skipped. A value that does not parse as a
// number keeps the key's previous value and is reported with the file, line number and key.
// `read`, when given, tells whether the file's lines were read.
ParameterMap GetParameters(const char* path, bool* read = nullptr);

// The two name rules that turn a name typed by the user (or given on the command line) into the
// names of the sensor's files.
struct SensorFileNames {
  std::string name;       // the name after the ".dat" rule, as the name entry shows it
  std::string paramPath;  // the parameter file, under "sensors/data/" unless already there
  std::string graphPath;  // the graph file: "sensors/graph/" + the name less ".dat" + ".h5"
};
SensorFileNames SensorFilesFor(const std::string& typedName);

#include "files/ParameterFile.h"

#include <locale>
#include <sstream>

std::string ParameterFileText(const ParameterMap& map) {
  // A fresh stream: the console's sticky precision and the user's locale never reach the file.
  std::ostringstream os;
  os.imbue(std::locale::classic());
  for (const auto& [key, value] : map) os << key << "  " << value << '\n';
  return os.str();
}

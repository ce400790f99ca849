#pragma once
// Captures the console lines written while it lives, starting from the stream's default precision.

#include <sstream>
#include <string>
#include <vector>

#include "settings/Console.h"

namespace vqtest {

class ConsoleCapture {
 public:
  ConsoleCapture() {
    vq::ResetConsolePrecision();
    previous_ = vq::CaptureConsole(&text_);
  }
  ~ConsoleCapture() { vq::CaptureConsole(previous_); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string Text() const { return text_.str(); }
  // True when one whole line reads `line`.
  bool Has(const std::string& line) const { return ("\n" + text_.str()).find("\n" + line + "\n") != std::string::npos; }
  bool Contains(const std::string& part) const { return text_.str().find(part) != std::string::npos; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(text_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void Clear() { text_.str(""); }

 private:
  std::ostringstream text_;
  std::ostringstream* previous_ = nullptr;
};

}  // namespace vqtest

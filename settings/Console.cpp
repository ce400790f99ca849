/*
 * Each line copies the shared precision into a private stream, then its destructor hands text and
 * precision back, under the mutex that guards both globals.
 */
#include "settings/Console.h"

#include <iostream>
#include <locale>
#include <mutex>

namespace vq {
namespace {
std::mutex& ConsoleMutex() {
  static std::mutex m;
  return m;
}
int stickyPrecision = 6;
// Not owned; the stream must outlive its capture.
std::ostringstream* capture = nullptr;
}  // namespace

Line::Line() {
  // Numbers keep a decimal point and no digit grouping, whatever the global locale.
  os_.imbue(std::locale::classic());
  std::lock_guard<std::mutex> lock(ConsoleMutex());
  os_.precision(stickyPrecision);
}

Line::~Line() {
  if (newline_) os_ << '\n';
  std::lock_guard<std::mutex> lock(ConsoleMutex());
  if (setPrecision_) stickyPrecision = static_cast<int>(os_.precision());
  if (capture) {
    *capture << os_.str();
  } else {
    std::cout << os_.str() << std::flush;
  }
}

std::ostringstream* CaptureConsole(std::ostringstream* c) {
  std::lock_guard<std::mutex> lock(ConsoleMutex());
  // Passing this back later restores the outer capture.
  std::ostringstream* old = capture;
  capture = c;
  return old;
}

int ConsolePrecision() {
  std::lock_guard<std::mutex> lock(ConsoleMutex());
  return stickyPrecision;
}

void ResetConsolePrecision() {
  std::lock_guard<std::mutex> lock(ConsoleMutex());
  stickyPrecision = 6;
}

}  // namespace vq

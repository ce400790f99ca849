#pragma once
// The one writer of console lines. Both threads print through it: a line is assembled privately and
// written whole under a mutex. The stream precision is sticky across lines, as the program's output
// relies on ("setprecision(3)" in one message holds for every later number until changed). A line
// passes on only a precision it set itself, so a line assembled while another thread's line sets a
// precision does not undo that setting.
// Use: vq::Line() << "Loading file " << path;

#include <iomanip>
#include <ios>
#include <sstream>
#include <string>

namespace vq {

class Line {
 public:
  Line();
  ~Line();  // writes the assembled text followed by a newline
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  template <class T>
  Line& operator<<(const T& value) {
    os_ << value;
    return *this;
  }
  Line& operator<<(std::ostream& (*manip)(std::ostream&)) {
    os_ << manip;
    return *this;
  }
  Line& operator<<(std::ios_base& (*manip)(std::ios_base&)) {
    os_ << manip;
    return *this;
  }
  Line& operator<<(decltype(std::setprecision(0)) manip) {
    os_ << manip;
    setPrecision_ = true;
    return *this;
  }
  // Ends the text without the newline of the destructor (for output that continues a line).
  Line& NoNewline() {
    newline_ = false;
    return *this;
  }

 private:
  std::ostringstream os_;
  bool newline_ = true;
  bool setPrecision_ = false;
};

// The line writer's target; tests capture it. Returns the previous capture (nullptr: std::cout).
std::ostringstream* CaptureConsole(std::ostringstream* capture);
// The sticky precision, and its reset to the stream default of 6 (for tests).
int ConsolePrecision();
void ResetConsolePrecision();

}  // namespace vq


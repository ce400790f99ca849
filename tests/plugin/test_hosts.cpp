// The entry in hosts of its own: a program without a Qt application, one with a QCoreApplication,
// one without a display, and Python's ctypes.

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <string>
#include <vector>

#include "PluginSupport.h"

namespace {

using Lines = std::vector<std::string>;

QProcessEnvironment Offscreen() {
  QProcessEnvironment environment = plugintest::EnvironmentWithoutDisplay();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

const std::string kOpen = "open 400x200";
const std::string kReturned = "returned, no application";

// Without an application the call makes one, shows the table, returns once it is closed and leaves
// no application behind; a second call does the same. In a sanitizer build the host checks for
// leaks at its exit: what the table allocated must be gone with it.
TEST(Hosts, WithoutApplicationTheCallRunsOneUntilTheTableCloses) {
  QProcessEnvironment environment = Offscreen();
#ifdef __SANITIZE_ADDRESS__
  environment.insert("ASAN_OPTIONS", "detect_leaks=1");
#endif
  const plugintest::HostRun run = plugintest::RunSelfAsHost("plain", environment);
  ASSERT_TRUE(run.finished) << "the call did not return after the close\n" << run.Report();
  EXPECT_EQ(run.exitCode, 0) << run.Report();
  EXPECT_EQ(run.lines, (Lines{kOpen, kReturned, kOpen, kReturned})) << run.Report();
}

struct RefusalCase {
  const char* host;
  QProcessEnvironment environment;
  Lines lines;
};

// Where no window can open, the call says so in one line and returns.
TEST(Hosts, NoWindowWithoutDisplayOrWidgets) {
  const std::string noDisplay =
      "lorvish: no display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM); the table cannot open";
  const std::vector<RefusalCase> cases = {
      {"plain", plugintest::EnvironmentWithoutDisplay(), {noDisplay, kReturned, noDisplay, kReturned}},
      {"core", Offscreen(), {"lorvish: the running Qt application has no widgets; the table cannot open", "returned"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const plugintest::HostRun run = plugintest::RunSelfAsHost(c.host, c.environment);
    ASSERT_TRUE(run.finished) << run.Report();
    EXPECT_EQ(run.exitCode, 0) << run.Report();
    EXPECT_EQ(run.lines, c.lines) << run.Report();
  }
}

// Python's ctypes as the host, on the offscreen platform. The call blocks in the event loop of the
// application it makes; the script's own thread closes the table from outside (see open_table.py).
TEST(Hosts, PythonCtypesCallReturnsWhenTheTableIsClosed) {
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not on PATH: the ctypes host is not tested";
  QProcessEnvironment environment = Offscreen();
  QString interpreter = python;
  const QString preload = plugintest::SanitizerPreload();
  if (!preload.isEmpty()) {
    // The interpreter is not built with the sanitizers that the library needs: they load first.
    const plugintest::HostRun where =
        plugintest::RunHost(python, {"-c", "import sys; print(sys.executable)"}, environment);
    ASSERT_TRUE(where.finished && where.exitCode == 0 && where.lines.size() == 1) << where.Report();
    interpreter = QString::fromStdString(where.lines[0]);
    environment.insert("LD_PRELOAD", preload);
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
  }
  const plugintest::HostRun run = plugintest::RunHost(
      interpreter, {VQ_SOURCE_DIR "/tests/plugin/open_table.py", plugintest::LibraryPath()}, environment);
  ASSERT_TRUE(run.finished) << "the call did not return after the close\n" << run.Report();
  EXPECT_EQ(run.exitCode, 0) << run.Report();
  EXPECT_EQ(run.lines, (Lines{"call 1 returned after the close", "call 2 returned after the close"})) << run.Report();
}

}  // namespace

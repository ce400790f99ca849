/*
 * Runs a program as a child process and gathers its exit code and output into a HostRun for tests
 * to compare and print. RunSelfAsHost takes the same path with this executable, started in a host
 * mode. The remaining helpers prepare a child's environment: one strips the display variables, the
 * other finds sanitizer libraries to preload.
 */
#include "PluginSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <fstream>

namespace plugintest {

HostRun RunHost(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  HostRun run;
  // Also false when the program cannot be started; timeoutMs counts from the start.
  run.finished = process.waitForStarted() && process.waitForFinished(timeoutMs);
  if (!run.finished) {
    process.kill();
    // Lets the killed child end before its output is read and process is destroyed.
    process.waitForFinished();
  }
  // A crash gives -1 while finished stays true.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    run.lines.push_back(line.toStdString());
  }
  run.errors = process.readAllStandardError().toStdString();
  return run;
}

std::string HostRun::Report() const {
  std::string report = "standard output:\n";
  for (const std::string& line : lines) report += "  " + line + "\n";
  return report + "standard error:\n" + errors;
}

HostRun RunSelfAsHost(const QString& mode, const QProcessEnvironment& environment) {
  return RunHost(QCoreApplication::applicationFilePath(), {"--host", mode}, environment);
}

QProcessEnvironment EnvironmentWithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  return environment;
}

QString SanitizerPreload() {
  // AddressSanitizer's runtime must be the first library of the process.
  QString asan, ubsan;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // Mappings without a path are skipped; a library mapped in several pieces sets the same path
    // again, so it is listed once.
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const QString path = QString::fromStdString(line.substr(slash));
    const QString file = path.section('/', -1);
    if (file.startsWith("libasan.so")) asan = path;
    if (file.startsWith("libubsan.so")) ubsan = path;
  }
  QStringList runtimes;
  for (const QString& path : {asan, ubsan}) {
    if (!path.isEmpty()) runtimes << path;
  }
  return runtimes.join(':');
}

}  // namespace plugintest

#pragma once
// The plug-in as its hosts see it: a library found by path, opened with dlopen, and one function
// looked up by name. The library stays loaded for the whole test program, since its windows run
// its code.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace plugintest {

using EntryFn = void (*)(int columns, int rows);

inline const char* LibraryPath() { return VQ_LORVISH_PATH; }

// The entry point, or nullptr (with a test failure naming the loader's message).
inline EntryFn Lorvish() {
  static EntryFn entry = [] {
    void* handle = dlopen(LibraryPath(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      ADD_FAILURE() << "dlopen " << LibraryPath() << ": " << dlerror();
      return EntryFn{};
    }
    auto fn = reinterpret_cast<EntryFn>(dlsym(handle, "lorvish"));
    if (!fn) ADD_FAILURE() << "dlsym lorvish: " << dlerror();
    return fn;
  }();
  return entry;
}

struct HostRun {
  bool finished = false;            // false: still running at the deadline, and killed
  int exitCode = -1;
  std::vector<std::string> lines;   // standard output
  std::string errors;               // standard error: Qt's warnings, a sanitizer's report
  std::string Report() const;       // both, for a failure message
};

// Runs `program` with `arguments` in `environment`; waits at most `timeoutMs`.
HostRun RunHost(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                int timeoutMs = 60000);

// This test program started in one of its host modes (see main.cpp).
HostRun RunSelfAsHost(const QString& mode, const QProcessEnvironment& environment);

// The environment of this process without anything that names a display.
QProcessEnvironment EnvironmentWithoutDisplay();

// The sanitizer runtimes this program runs with, for a host that was built without them (empty in
// a plain build).
QString SanitizerPreload();

}  // namespace plugintest

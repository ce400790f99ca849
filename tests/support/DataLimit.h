#pragma once
// A limit on the process's data size (heap, and private writable mappings such as thread stacks),
// for tests of what happens when memory or threads are not to be had. Meant for a child process of
// a death test: the limit holds for the whole process. AddressSanitizer and ThreadSanitizer end the
// process on a failed allocation instead of reporting it, so these tests do not run under them:
// they are built only where VQTEST_DATA_LIMIT is 1.

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VQTEST_DATA_LIMIT 0
#else
#define VQTEST_DATA_LIMIT 1
#endif

#include <fstream>
#include <string>

namespace vqtest {

// The process's data size now (VmData), in bytes, or -1.
inline double DataBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) return std::stod(line.substr(7)) * 1024;
  return -1;
}

// Leaves room for `room` more bytes of data; false when the limit cannot be set.
inline bool LimitDataTo(double room) {
  rlimit r{};
  if (getrlimit(RLIMIT_DATA, &r) != 0 || DataBytes() < 0) return false;
  r.rlim_cur = static_cast<rlim_t>(DataBytes() + room);
  return setrlimit(RLIMIT_DATA, &r) == 0;
}

// Back to the hard limit.
inline void LiftDataLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_DATA, &r) != 0) return;
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_DATA, &r);
}

}  // namespace vqtest

#pragma once
// A limit on the size of the files the process writes, for tests of writes that fail as on a full
// disk: while it lives, a write past the limit fails (the signal it would raise is ignored).

#include <signal.h>
#include <sys/resource.h>

namespace vqtest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = bytes;
    holds_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (holds_) setrlimit(RLIMIT_FSIZE, &old_);
    if (previous_ != SIG_ERR) ::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Holds() const { return holds_; }

 private:
  rlimit old_{};
  sighandler_t previous_ = SIG_ERR;
  bool holds_ = false;
};

}  // namespace vqtest

#pragma once
// Holding file permissions for the calling thread, also when the tests run as root.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vqtest {

// While it lives, file permissions hold for the calling thread even when the tests run as root (which
// may otherwise write into any folder): the thread gives up its right to override them.
class PermissionsHold {
 public:
  PermissionsHold() {
    if (::geteuid() != 0) {
      holds_ = true;
      return;
    }
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    holds_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    dropped_ = holds_;
  }
  ~PermissionsHold() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsHold(const PermissionsHold&) = delete;
  PermissionsHold& operator=(const PermissionsHold&) = delete;
  bool Holds() const { return holds_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool holds_ = false;
  bool dropped_ = false;
};

}  // namespace vqtest

#pragma once
// A named pipe for tests of readers that must refuse it. While the object lives, a helper thread
// keeps opening the pipe for writing and closing it again, so that a reader that opened it anyway
// sees an empty stream and returns instead of blocking the test for ever.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace vqtest {

class Fifo {
 public:
  explicit Fifo(std::string path) : path_(std::move(path)) {
    ok_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (ok_) releaser_ = std::thread([this] { Release(); });
  }
  ~Fifo() {
    done_ = true;
    if (releaser_.joinable()) releaser_.join();
    ::unlink(path_.c_str());
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool Made() const { return ok_; }
  const std::string& Path() const { return path_; }

 private:
  void Release() {
    while (!done_) {
      // Succeeds only while a reader has the pipe open; closing it ends that reader's stream.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string path_;
  bool ok_ = false;
  std::atomic<bool> done_{false};
  std::thread releaser_;
};

}  // namespace vqtest

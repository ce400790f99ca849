/*
 * Writes a file through a temporary beside it, with Open, Write and Commit called in that order.
 * An fd_ of 0 or more means a write is in progress, a non-empty temp_ that a temporary may need
 * removing; Drop, reached from Fail and the destructor, clears both.
 */
#include "files/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::atomic<unsigned> tempCounter{0};

// A short name of its own in the target's folder, so that a long target name still fits.
std::string TempNameFor(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string name = ".vq-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) + ".tmp";
  return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

}  // namespace

SafeFile::~SafeFile() { Drop(); }

bool SafeFile::Fail(const std::string& what) {
  // The message is built first, because close and unlink in Drop may change errno.
  error_ = what + ": " + std::strerror(errno);
  Drop();
  return false;
}

void SafeFile::Drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool SafeFile::Open(const std::string& path) {
  Drop();
  error_.clear();
  path_ = path;
  temp_ = TempNameFor(path);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    // With O_EXCL a name already taken makes open fail; clearing temp_ keeps Drop from deleting
    // that other file.
    temp_.clear();
    return Fail("cannot create a file in its folder");
  }
  // A file that is replaced keeps its permissions.
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool SafeFile::Write(const void* data, std::size_t n) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write it");
    }
    // write may take fewer bytes than asked: 4 of 10 leave 6 for the next round.
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool SafeFile::Commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0) return Fail("cannot flush it to disk");
  const int fd = fd_;
  // Given up before close, so that Drop cannot close the same descriptor number again after a
  // failure.
  fd_ = -1;
  if (::close(fd) != 0) return Fail("cannot close it");
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return Fail("cannot put it in place");
  // The temporary is now the target, so the destructor has nothing left to unlink.
  temp_.clear();
  return true;
}

bool WriteFileSafely(const std::string& path, const void* data, std::size_t n, std::string& error) {
  SafeFile f;
  const bool ok = f.Open(path) && f.Write(data, n) && f.Commit();
  error = f.Error();
  return ok;
}

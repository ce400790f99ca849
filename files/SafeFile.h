#pragma once
// A file written so that nothing is lost: the bytes go to a temporary file in the target's folder,
// which is flushed to disk and renamed over the target only when every write succeeded. Until then
// (and on any failure) the target keeps what it held; an uncommitted temporary is removed. A
// replaced file keeps its permissions.

#include <cstddef>
#include <string>

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Creates the temporary for path. False when it cannot be created (the folder is missing or
  // cannot be written); Error() says why.
  bool Open(const std::string& path);
  // Appends n bytes; false once any write has failed.
  bool Write(const void* data, std::size_t n);
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
  // Flushes, closes and renames into place. False, with the target untouched, on any failure.
  bool Commit();

  // The first failure, without the file's name ("cannot create a file in its folder: No such file
  // or directory").
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what);
  void Drop();

  std::string path_, temp_, error_;
  int fd_ = -1;
};

// The whole file in one call: Open, Write and Commit.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t n, std::string& error);

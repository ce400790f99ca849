#pragma once
// Base of every plot-model object: a name, its own mutex and a version that grows with every
// change, so a view can tell whether what it cached is still current. The worker of a current run
// writes these objects while the GUI thread reads them; each public member takes the mutex.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kit {

class Object {
 public:
  virtual ~Object() = default;

  std::string GetName() const;
  void SetName(const std::string& name);

  // Distinct for every object ever made (copies included): the key of a view's caches.
  std::uint64_t Id() const { return id_; }
  // Grows with every change of content or attributes.
  std::uint64_t Version() const { return version_.load(std::memory_order_acquire); }

  virtual const char* ClassName() const = 0;

 protected:
  Object();
  explicit Object(std::string name);
  // Copies take the source's name under its lock; the mutex and the id are never copied.
  Object(const Object& other);
  Object& operator=(const Object& other);

  void Touch() { version_.fetch_add(1, std::memory_order_acq_rel); }

  mutable std::mutex mutex_;
  std::string name_;

 private:
  static std::uint64_t NextId();
  std::uint64_t id_;
  std::atomic<std::uint64_t> version_{1};
};

// An object whose whole state is one plain struct D (the shapes, texts and free axes): copies and
// Get() take the lock once and see a consistent state.
template <class D>
class DataObject : public Object {
 public:
  using Data = D;
  Data Get() const {
    std::lock_guard lock(mutex_);
    return d_;
  }

 protected:
  DataObject() = default;
  DataObject(const DataObject& o) : Object(o) {
    std::lock_guard lock(o.mutex_);
    d_ = o.d_;
  }
  DataObject& operator=(const DataObject& o) {
    if (this == &o) return *this;
    Object::operator=(o);
    std::scoped_lock lock(mutex_, o.mutex_);
    d_ = o.d_;
    return *this;
  }

  D d_;
};

}  // namespace kit

/*
 * Hands out process-wide ids and copies or changes names under the mutex; a copy gets a fresh id.
 */
#include "kit/Object.h"

namespace kit {

std::uint64_t Object::NextId() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

Object::Object() : id_(NextId()) {}

Object::Object(std::string name) : name_(std::move(name)), id_(NextId()) {}

Object::Object(const Object& other) : id_(NextId()) {
  std::lock_guard lock(other.mutex_);
  name_ = other.name_;
}

Object& Object::operator=(const Object& other) {
  // scoped_lock avoids a deadlock when two threads assign in opposite directions; the self test
  // keeps one mutex from being locked twice.
  if (this != &other) {
    std::scoped_lock lock(mutex_, other.mutex_);
    name_ = other.name_;
  }
  Touch();
  return *this;
}

std::string Object::GetName() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void Object::SetName(const std::string& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
  Touch();
}

}  // namespace kit

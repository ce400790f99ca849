// The test program's operator new, which records the largest single request while a probe is armed
// on the calling thread (signaltest::LargestAllocation).

#include <cstdlib>
#include <new>

#include "AllocationProbe.h"

namespace {
thread_local bool armed = false;
thread_local std::size_t largest = 0;
}  // namespace

namespace signaltest {
LargestAllocation::LargestAllocation() {
  largest = 0;
  armed = true;
}
LargestAllocation::~LargestAllocation() { armed = false; }
std::size_t LargestAllocation::Largest() const { return largest; }
}  // namespace signaltest

void* operator new(std::size_t size) {
  if (armed && size > largest) largest = size;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#pragma once
// The largest single memory request made on this thread while the probe lives.

#include <cstddef>

namespace signaltest {
class LargestAllocation {
 public:
  LargestAllocation();
  ~LargestAllocation();
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;
  std::size_t Largest() const;
};
}  // namespace signaltest

#pragma once
// A small fixed pool for the solver's passes. A pass is cut into a few chunks per participant (the
// calling thread included), which the participants claim one by one, so a participant that the
// system deschedules delays the pass by one chunk only. Workers spin briefly between passes, so the
// many short passes of a multigrid cycle do not pay for a wake-up each.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace solver {

// The number of CPUs this process may run on (its affinity mask), at least 1.
int AvailableCpus();

class ThreadPool {
 public:
  explicit ThreadPool(int participants);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int Size() const { return size_; }

  // Calls f(part, begin, end) on disjoint contiguous parts of [0, n); part < Size() numbers the
  // participant, so that it can index per-participant scratch space. In parallel when `parallel`
  // and the pool has more than one participant; returns when all parts are done.
  template <class F>
  void For(int n, bool parallel, F&& f) {
    if (n <= 0) return;
    const int chunks = parallel && size_ > 1 ? (n < 4 * size_ ? n : 4 * size_) : 1;
    if (chunks == 1) {
      f(0, 0, n);
      return;
    }
    auto body = [&](int participant, int chunk) {
      const long long b = static_cast<long long>(n) * chunk / chunks;
      const long long e = static_cast<long long>(n) * (chunk + 1) / chunks;
      if (b < e) f(participant, static_cast<int>(b), static_cast<int>(e));
    };
    Dispatch(chunks, [](void* ctx, int participant, int chunk) {
      (*static_cast<decltype(body)*>(ctx))(participant, chunk);
    }, &body);
  }

 private:
  using Task = void (*)(void*, int participant, int chunk);
  void Dispatch(int chunks, Task fn, void* ctx);
  // Claims and runs chunks of the pass `generation` until none is left.
  void RunChunks(std::uint64_t generation, int participant);
  void Work(int participant);

  // The state word: generation (24 bits) | chunks of the pass (20 bits) | next chunk (20 bits).
  static constexpr int kChunkBits = 20;
  static std::uint64_t Pack(std::uint64_t gen, std::uint64_t chunks, std::uint64_t next) {
    return (gen << (2 * kChunkBits)) | (chunks << kChunkBits) | next;
  }

  int size_ = 1;
  std::vector<std::thread> threads_;
  // Written by the caller before the pass is published, read by a participant only after it has
  // claimed a chunk of that pass; the next pass waits until every chunk is done.
  Task fn_ = nullptr;
  void* ctx_ = nullptr;
  std::atomic<std::uint64_t> state_{0};
  std::atomic<int> remaining_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> quit_{false};
  std::uint64_t generation_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace solver

/*
 * Spreads each pass over the calling thread and the workers through one packed atomic word, which
 * a participant advances by compare-and-swap to claim a chunk. Dispatch sets the task and the
 * count of unfinished chunks before it publishes that word, then claims chunks itself as
 * participant 0 and spins until the count is zero. Workers watch the generation in the word, at
 * first by polling and later asleep on the condition variable. The task fields are shared, so
 * passes must be dispatched one at a time.
 */
#include "solver/ThreadPool.h"

#include <sched.h>

#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VQ_PAUSE() _mm_pause()
#else
#define VQ_PAUSE() ((void)0)
#endif

namespace solver {

int AvailableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned h = std::thread::hardware_concurrency();
  return h > 0 ? static_cast<int>(h) : 1;
}

ThreadPool::ThreadPool(int participants) : size_(participants < 1 ? 1 : participants) {
  threads_.reserve(static_cast<std::size_t>(size_ - 1));
  // A thread that cannot be started leaves the pool smaller: the passes only need one participant.
  try {
    for (int i = 1; i < size_; ++i) threads_.emplace_back([this, i] { Work(i); });
  } catch (const std::system_error&) {
    // Participant numbers stay contiguous: if the third start fails, two workers are running and
    // the size becomes 3.
    size_ = static_cast<int>(threads_.size()) + 1;
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_.store(true);
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::RunChunks(std::uint64_t generation, int participant) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << kChunkBits) - 1;
  std::uint64_t s = state_.load(std::memory_order_acquire);
  for (;;) {
    if ((s >> (2 * kChunkBits)) != generation) return;
    const std::uint64_t chunks = (s >> kChunkBits) & kMask;
    const std::uint64_t next = s & kMask;
    if (next >= chunks) return;
    // The exchange compares the whole word, so a claim cannot succeed on another generation. On
    // failure s receives the current word and the checks above run again. With 8 chunks and next
    // at 3, success stores 4 and runs chunk 3.
    if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      fn_(ctx_, participant, static_cast<int>(next));
      remaining_.fetch_sub(1, std::memory_order_acq_rel);
      s = state_.load(std::memory_order_acquire);
    }
  }
}

void ThreadPool::Dispatch(int chunks, Task fn, void* ctx) {
  // Wrapped to 24 bits, so that it equals what shifting the state word gives back.
  generation_ = (generation_ + 1) & ((std::uint64_t{1} << 24) - 1);
  fn_ = fn;
  ctx_ = ctx;
  remaining_.store(chunks, std::memory_order_relaxed);
  {
    // Under the lock, so that a worker about to sleep sees either the new pass or the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    state_.store(Pack(generation_, static_cast<std::uint64_t>(chunks), 0), std::memory_order_release);
  }
  if (sleepers_.load(std::memory_order_acquire) > 0) wake_.notify_all();
  RunChunks(generation_, 0);
  while (remaining_.load(std::memory_order_acquire) > 0) VQ_PAUSE();
}

void ThreadPool::Work(int participant) {
  std::uint64_t seen = 0;
  auto current = [&] { return state_.load(std::memory_order_acquire) >> (2 * kChunkBits); };
  for (;;) {
    // Spin for a while (the next pass usually follows within microseconds), then sleep.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    int polls = 0;
    while (current() == seen && !quit_.load(std::memory_order_relaxed)) {
      VQ_PAUSE();
      if (++polls % 64 == 0 && std::chrono::steady_clock::now() > spinUntil) {
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1, std::memory_order_acq_rel);
        wake_.wait(lock, [&] { return current() != seen || quit_.load(); });
        sleepers_.fetch_sub(1, std::memory_order_acq_rel);
        break;
      }
    }
    if (quit_.load()) return;
    seen = current();
    RunChunks(seen, participant);
  }
}

}  // namespace solver

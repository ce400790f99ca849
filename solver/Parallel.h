#pragma once
// Helpers for the one-off passes over large arrays.

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "solver/RawVector.h"
#include "solver/ThreadPool.h"

namespace solver {

// Calls f(begin, end) on parts of [0, n); on several threads when `work` (elements touched) is large.
template <class F>
void ParallelPass(long n, double work, F&& f) {
  if (n <= 0) return;
  int threads = work >= 4e5 ? std::min(AvailableCpus(), 16) : 1;
  threads = static_cast<int>(std::max(1L, std::min<long>(threads, n)));
  if (threads == 1) {
    f(0L, n);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  // A thread that cannot be started (the system's limit, or no memory for its stack) leaves its
  // part, and those after it, to the calling thread: the pass still covers [0, n).
  int started = 1;
  try {
    for (; started < threads; ++started)
      pool.emplace_back([&, t = started] { f(n * t / threads, n * (t + 1) / threads); });
  } catch (const std::system_error&) {
  }
  f(0L, n / threads);
  for (int t = started; t < threads; ++t) f(n * t / threads, n * (t + 1) / threads);
  for (auto& th : pool) th.join();
}

// Resizes v without initialising it, then fills it with `value` on several threads.
template <class T>
void ParallelAssign(RawVector<T>& v, std::size_t n, T value) {
  v.resize(n);
  ParallelPass(static_cast<long>(n), static_cast<double>(n), [&](long b, long e) {
    std::fill(v.begin() + b, v.begin() + e, value);
  });
}

}  // namespace solver

// The best of `rounds` timed runs of `f`, in milliseconds: on a shared,
// loaded machine the fastest run is the one least disturbed.
#ifndef BROVAN_BENCH_BEST_OF_H_
#define BROVAN_BENCH_BEST_OF_H_

#include <algorithm>
#include <chrono>

template <typename F>
double best_ms(int rounds, F&& f) {
  double best = 1e18;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

#endif  // BROVAN_BENCH_BEST_OF_H_

// Two loops timed in turn, sweep by sweep, so a change in the machine's load
// falls on both alike; each side's fastest sweep stands for it (other work
// only ever adds time). The steadier figure on a busy machine.
#pragma once
#include <algorithm>
#include <chrono>
#include <utility>

namespace benchrun {

// Nanoseconds of one call of f.
template <class F>
double sweepns(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// The fastest of `sweeps` sweeps of a and of b, taken in turn after one
// sweep of each to warm the caches: {a ns, b ns}.
template <class A, class B>
std::pair<double, double> paired(A&& a, B&& b, int sweeps) {
  a(), b();
  double ta = 1e300, tb = 1e300;
  for (int i = 0; i < sweeps; i++) {
    ta = std::min(ta, sweepns(a));
    tb = std::min(tb, sweepns(b));
  }
  return {ta, tb};
}

}  // namespace benchrun

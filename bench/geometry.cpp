// Benchmarks of the geometry library's hot routines: the contact classes and
// distances that the checker's sweep runs for every pair of neighbouring
// shapes, on fixed sets of random shapes (the same seed every run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/agarc.h"
#include "geometry/agpoly.h"
#include "geometry/agprim.h"
#include "geometry/agspan.h"
#include "console/sys/sys.h"

namespace {

// Each benchmark times one geometry routine on shapes drawn before its timed loop, so generating
// them costs nothing in the figures. Segments and arcs come from pools of 1024, a power of two,
// which lets a mask wrap the running index; a second index with an odd stride picks the partner
// shape. Star supplies the polygon cases, and the spanning-tree case makes its own table of rows.
// Results go to DoNotOptimize so that the calls are not dropped.
struct Seg {
  int16_t x1, y1, x2, y2;
};

// Starts lie within span of the origin on both axes, and the other end within 100 of the start, so
// span 300 keeps coordinates within 400. The generator is seeded anew in each call, so equal
// arguments give equal segments.
std::vector<Seg> segs(size_t n, int span) {
  std::mt19937 rng(7);
  std::vector<Seg> v(n);
  for (auto& s : v) {
    // The remainder is made int before span is taken off; in unsigned arithmetic a value below
    // span would wrap.
    s.x1 = int16_t(int(rng() % (2 * span + 1)) - span);
    s.y1 = int16_t(int(rng() % (2 * span + 1)) - span);
    s.x2 = int16_t(s.x1 + int(rng() % 201) - 100);
    s.y2 = int16_t(s.y1 + int(rng() % 201) - 100);
  }
  return v;
}

void BM_agxlsls(benchmark::State& st) {
  auto v = segs(1024, 300);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    // The odd stride reaches every segment once in 1024 steps: i = 0 takes 3, i = 200 takes 1403 -
    // 1024 = 379. No segment meets itself, since 6i + 3 is odd and so never a multiple of 1024.
    const Seg& b = v[(i * 7 + 3) & 1023];
    benchmark::DoNotOptimize(agxlsls(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2));
    i++;
  }
}
BENCHMARK(BM_agxlsls);

void BM_agdlsls(benchmark::State& st) {
  auto v = segs(1024, 300);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    const Seg& b = v[(i * 7 + 3) & 1023];
    benchmark::DoNotOptimize(agdlsls(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2));
    i++;
  }
}
BENCHMARK(BM_agdlsls);

void BM_agclsci(benchmark::State& st) {
  auto v = segs(1024, 300);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    const Seg& b = v[(i * 5 + 1) & 1023];
    benchmark::DoNotOptimize(agclsci(a.x1, a.y1, a.x2, a.y2, 8, b.x1, b.y1, 40));
    i++;
  }
}
BENCHMARK(BM_agclsci);

void BM_agolsci(benchmark::State& st) {
  auto v = segs(1024, 300);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    const Seg& b = v[(i * 5 + 1) & 1023];
    benchmark::DoNotOptimize(agolsci(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, 60));
    i++;
  }
}
BENCHMARK(BM_agolsci);

void BM_agdrtls(benchmark::State& st) {
  auto v = segs(1024, 300);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    const Seg& b = v[(i * 3 + 2) & 1023];
    // Segment b serves as the diagonal of a box, its corners put in ascending order: ends (50,
    // -20) and (-10, 30) give -10, -20, 50, 30. An upright or level b gives a box without area.
    int16_t x0 = b.x1 < b.x2 ? b.x1 : b.x2, x1 = b.x1 < b.x2 ? b.x2 : b.x1;
    int16_t y0 = b.y1 < b.y2 ? b.y1 : b.y2, y1 = b.y1 < b.y2 ? b.y2 : b.y1;
    benchmark::DoNotOptimize(agdrtls(x0, y0, x1, y1, a.x1, a.y1, a.x2, a.y2));
    i++;
  }
}
BENCHMARK(BM_agdrtls);

// A 64-vertex star with a ring void, against points and circles.
struct Star {
  // Coordinates as x, y in turn. The nodes point into these vectors and node.next at voidn, so a
  // copied Star would still refer to the original.
  std::vector<int16_t> outer, hole;
  Agnode node{}, voidn{};
  Star() {
    for (int k = 0; k < 64; k++) {
      // Even vertices lie at radius 250 and odd ones at 400, which leaves the void's corners,
      // about 71 from the centre, well inside.
      double a = k * 6.283185307179586 / 64, r = k % 2 ? 400 : 250;
      outer.push_back(int16_t(r * std::cos(a)));
      outer.push_back(int16_t(r * std::sin(a)));
    }
    hole = {-50, -50, 50, -50, 50, 50, -50, 50};
    // The pointers are taken once the vectors are full, as growth could move their storage; count
    // is in vertices, half the numbers stored.
    node.type = PEPOLY, node.count = 64, node.points = outer.data(), node.next = &voidn;
    voidn.type = PEPGVOID, voidn.count = 4, voidn.points = hole.data();
    agbbnode(&node);
    agbbnode(&voidn);
  }
};

void BM_agoptpg(benchmark::State& st) {
  Star s;
  // Span 450 exceeds the star's outer radius of 400, so points can fall outside it as well as in
  // the copper or the void.
  auto v = segs(1024, 450);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    benchmark::DoNotOptimize(agoptpg(a.x1, a.y1, &s.node));
    i++;
  }
}
BENCHMARK(BM_agoptpg);

void BM_agocipg(benchmark::State& st) {
  Star s;
  auto v = segs(1024, 450);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = v[i & 1023];
    benchmark::DoNotOptimize(agocipg(a.x1, a.y1, 30, &s.node));
    i++;
  }
}
BENCHMARK(BM_agocipg);

// Arcs with centres within 300 of the origin and radii from 20 to 119. Ends are cut to whole
// units, so they lie only roughly on one circle; fields not set here stay zero.
std::vector<Agarc> arcs(size_t n) {
  std::mt19937 rng(11);
  std::vector<Agarc> v(n);
  for (auto& a : v) {
    a = Agarc{};
    a.cx = int16_t(int(rng() % 601) - 300);
    a.cy = int16_t(int(rng() % 601) - 300);
    double r = 20 + rng() % 100, t0 = (rng() % 628) / 100.0, t1 = (rng() % 628) / 100.0;
    a.x1 = int16_t(a.cx + r * std::cos(t0)), a.y1 = int16_t(a.cy + r * std::sin(t0));
    a.x2 = int16_t(a.cx + r * std::cos(t1)), a.y2 = int16_t(a.cy + r * std::sin(t1));
    a.width = 10;
  }
  return v;
}

void BM_agdlsar(benchmark::State& st) {
  auto v = arcs(1024);
  auto s = segs(1024, 300);
  size_t i = 0;
  for (auto _ : st) {
    const Seg& a = s[i & 1023];
    benchmark::DoNotOptimize(agdlsar(a.x1, a.y1, a.x2, a.y2, &v[(i * 3) & 1023]));
    i++;
  }
}
BENCHMARK(BM_agdlsar);

void BM_agcarar(benchmark::State& st) {
  auto v = arcs(1024);
  size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(agcarar(&v[i & 1023], &v[(i * 7 + 5) & 1023]));
    i++;
  }
}
BENCHMARK(BM_agcarar);

void BM_agminspn(benchmark::State& st) {
  std::mt19937 rng(3);
  const int n = int(st.range(0));
  std::vector<int16_t> rows(3 * n);
  for (int i = 0; i < n; i++) {
    rows[3 * i] = int16_t(rng() % 5000);
    rows[3 * i + 1] = int16_t(rng() % 5000);
    // Numbers the rows in n / 2 groups: with n = 20, rows 0 and 10 share group 0; with n = 99,
    // group 0 has rows 0, 49 and 98 and the others two each. n must be at least 2, or the
    // remainder divides by zero.
    rows[3 * i + 2] = int16_t(i % (n / 2));
  }
  for (auto _ : st) {
    Aglinks* l = agminspn(rows.data(), n, 0, 1, 2, 3);
    benchmark::DoNotOptimize(l);
    if (l) {
      // The links go first because their pointer is held in l. Each iteration gets a new result,
      // so this freeing is part of the measured time.
      if (l->links) syfree(l->links);
      syfree(l);
    }
  }
}
BENCHMARK(BM_agminspn)->Arg(20)->Arg(99);

}  // namespace

BENCHMARK_MAIN();

// agdlsls and agclsls against their plain definition: 0 when agxlsls says the
// segments meet, else the least of the four agdlspt end-to-segment
// distances (agclsls that less the widths as agclear takes them). The pairs
// are seeded and aimed at what the quick form decides from reals: crossing
// and touching pairs, axis-parallel and point segments, collinear runs that
// overlap, touch or stop short, ends at an exact integer distance from an
// oblique segment and ends one unit off it (the least distance then lies
// within a hair of an integer), and coordinates across the whole 16-bit
// range, where long segments far apart take the exact keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>

#include "geometry/agprim.h"

namespace {

int16_t reference_dlsls(const int16_t* a, const int16_t* b) {
  if (agxlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3])) return 0;
  int16_t m = agdlspt(a[0], a[1], a[2], a[3], b[0], b[1]);
  m = std::min(m, agdlspt(a[0], a[1], a[2], a[3], b[2], b[3]));
  m = std::min(m, agdlspt(b[0], b[1], b[2], b[3], a[0], a[1]));
  m = std::min(m, agdlspt(b[0], b[1], b[2], b[3], a[2], a[3]));
  return m;
}

struct Gen {
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  int in(int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); }
  static int16_t clamp16(int64_t v) { return int16_t(std::min<int64_t>(32767, std::max<int64_t>(-32768, v))); }
  // A coordinate near c at one of three spans, or anywhere in the range.
  int16_t near(int c, int scale) {
    switch (scale) {
      case 0: return clamp16(c + in(-4, 4));
      case 1: return clamp16(c + in(-300, 300));
      case 2: return clamp16(c + in(-3000, 3000));
      default: return int16_t(in(-32768, 32767));
    }
  }
  // Segment a at random; b at random near it, then shaped by one of the kinds.
  void pair(int kind, int16_t* a, int16_t* b) {
    int scale = in(0, 3);
    int cx = scale == 3 ? 0 : in(-32768, 32767), cy = scale == 3 ? 0 : in(-32768, 32767);
    for (int i = 0; i < 4; i++) a[i] = near(i % 2 ? cy : cx, scale);
    for (int i = 0; i < 4; i++) b[i] = near(i % 2 ? cy : cx, scale);
    switch (kind) {
      case 0: break;                                        // at random
      case 1: a[2] = a[0], b[3] = b[1]; break;              // vertical against horizontal
      case 2: a[3] = a[1], b[3] = b[1]; break;              // both horizontal
      case 3: a[2] = a[0], b[2] = b[0]; break;              // both vertical
      case 4: b[2] = b[0], b[3] = b[1]; break;              // b a point
      case 5: a[2] = a[0], a[3] = a[1], b[2] = b[0], b[3] = b[1]; break;  // two points
      case 6: b[0] = clamp16(a[2] + in(-1, 1)), b[1] = clamp16(a[3] + in(-1, 1)); break;  // an end on or by a's
      case 7: collinear(a, b); break;
      case 8: offline(a, b); break;
      case 9: hair(a, b); break;
    }
    if (in(0, 1)) std::swap_ranges(a, a + 4, b);
    if (in(0, 1)) std::swap(a[0], a[2]), std::swap(a[1], a[3]);
  }
  // b's ends on a's line at whole steps of a's primitive direction: before,
  // on or beyond a (overlapping, touching at an end or apart).
  void collinear(int16_t* a, int16_t* b) {
    int dx = a[2] - a[0], dy = a[3] - a[1];
    int g = std::gcd(dx, dy);
    if (g == 0) return;
    int sx = dx / g, sy = dy / g;
    for (int e = 0; e < 2; e++) {
      int t = in(-g - 20, 2 * g + 20);
      if (in(0, 3) == 0) t = in(0, 1) ? -in(0, 3) : g + in(0, 3);
      b[2 * e] = clamp16(a[0] + int64_t(t) * sx), b[2 * e + 1] = clamp16(a[1] + int64_t(t) * sy);
    }
  }
  // a along a Pythagorean direction (or any), b's first end a whole number
  // of direction lengths off a's line beside a's interior or beyond an end,
  // maybe moved one unit; b runs away from a or is a point.
  void offline(int16_t* a, int16_t* b) {
    static const int dirs[][2] = {{3, 4}, {5, 12}, {8, 15}, {7, 24}, {20, 21}, {119, 120}, {1, 1}, {2, 1}, {0, 1}};
    const int* d = dirs[in(0, 8)];
    int p = d[0], q = d[1];
    if (in(0, 1)) std::swap(p, q);
    if (in(0, 1)) p = -p;
    if (in(0, 1)) q = -q;
    int span = std::max(std::abs(p), std::abs(q));
    int m = in(1, std::max(1, 60000 / span));
    int x0 = in(-32768, 32767 - 0), y0 = in(-32768, 32767);
    a[0] = clamp16(x0), a[1] = clamp16(y0);
    a[2] = clamp16(x0 + int64_t(m) * p), a[3] = clamp16(y0 + int64_t(m) * q);
    int t = in(-3, m + 3), j = in(-20000 / span - 1, 20000 / span + 1);
    if (in(0, 2) == 0) j = in(-3, 3);
    int64_t px = x0 + int64_t(t) * p - int64_t(j) * q, py = y0 + int64_t(t) * q + int64_t(j) * p;
    if (in(0, 1)) px += in(-1, 1), py += in(-1, 1);
    b[0] = clamp16(px), b[1] = clamp16(py);
    int k = in(0, 3);
    b[2] = clamp16(px - int64_t(k) * j * q / std::max(1, std::abs(j))), b[3] = clamp16(py + int64_t(k) * j * p / std::max(1, std::abs(j)));
    if (in(0, 3) == 0) b[2] = clamp16(px + in(-5, 5)), b[3] = clamp16(py + in(-5, 5));
  }
  // a along a primitive Pythagorean direction (its length L a whole
  // number), b's first end beside a's interior with its orientation n L or
  // n L +- 1: the distance is n exactly or lies 1 / L off it.
  void hair(int16_t* a, int16_t* b) {
    int m, n;
    do m = in(2, 170), n = in(1, m - 1);
    while (std::gcd(m, n) != 1 || (m - n) % 2 == 0 || m * m + n * n > 28000);
    int64_t p = m * m - n * n, q = 2 * m * n, len = m * m + n * n;
    if (in(0, 1)) std::swap(p, q);
    if (in(0, 1)) p = -p;
    if (in(0, 1)) q = -q;
    // p X + q Y = 1.
    int64_t r0 = p, r1 = q, x0 = 1, x1 = 0, y0 = 0, y1 = 1;
    while (r1 != 0) {
      int64_t t = r0 / r1;
      std::swap(r0, r1), r1 -= t * r0;
      std::swap(x0, x1), x1 -= t * x0;
      std::swap(y0, y1), y1 -= t * y0;
    }
    if (r0 < 0) x0 = -x0, y0 = -y0;
    int64_t c = int64_t(in(0, 15000)) * len * (in(0, 1) ? 1 : -1) + in(-1, 1);
    int64_t lx = -c * y0, ly = c * x0;  // p ly - q lx = c
    int64_t dot = p * lx + q * ly, l2 = len * len;
    int64_t t = (dot >= 0 ? -(dot / l2) : (-dot + l2 - 1) / l2) + (in(0, 1) ? 0 : 0);
    lx += t * p, ly += t * q;  // the foot now on a: 0 <= dot < L^2
    int64_t lo_x = -32768 - std::min<int64_t>({0, p, lx}), hi_x = 32767 - std::max<int64_t>({0, p, lx});
    int64_t lo_y = -32768 - std::min<int64_t>({0, q, ly}), hi_y = 32767 - std::max<int64_t>({0, q, ly});
    if (lo_x > hi_x || lo_y > hi_y) return;  // does not fit: the random pair stays
    int64_t sx = lo_x + int64_t(rng() % uint64_t(hi_x - lo_x + 1)), sy = lo_y + int64_t(rng() % uint64_t(hi_y - lo_y + 1));
    a[0] = int16_t(sx), a[1] = int16_t(sy), a[2] = int16_t(sx + p), a[3] = int16_t(sy + q);
    b[0] = int16_t(sx + lx), b[1] = int16_t(sy + ly);
    int64_t away = c >= 0 ? 1 : -1, k = in(0, 2);
    if (k == 0) b[2] = b[0], b[3] = b[1];
    else b[2] = clamp16(b[0] - away * q / k), b[3] = clamp16(b[1] + away * p / k);
  }
};

std::string s8(const int16_t* a, const int16_t* b) {
  std::string s;
  for (int i = 0; i < 4; i++) s += std::to_string(a[i]) + " ";
  for (int i = 0; i < 4; i++) s += std::to_string(b[i]) + " ";
  return s;
}

TEST(Agdlsls, EqualsTheLeastEndDistanceOrZeroWhereTheSegmentsMeet) {
  Gen g(4242);
  int meets = 0, kinds[10] = {};
  for (int k = 0; k < 300000; k++) {
    int kind = k % 10;
    int16_t a[4], b[4];
    g.pair(kind, a, b);
    int16_t want = reference_dlsls(a, b);
    ASSERT_EQ(agdlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]), want) << "kind " << kind << ": " << s8(a, b);
    ASSERT_EQ(agdlsls(b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3]), want) << "swapped " << s8(a, b);
    int16_t wa = int16_t(g.in(-40, 200)), wb = int16_t(g.in(0, 200));
    if (g.in(0, 15) == 0) wa = int16_t(g.in(-32768, 32767)), wb = int16_t(g.in(-32768, 32767));
    ASSERT_EQ(agclsls(a[0], a[1], a[2], a[3], wa, b[0], b[1], b[2], b[3], wb), agclear(want, wa, wb))
        << s8(a, b) << wa << " " << wb;
    meets += want == 0;
    kinds[kind] += want > 0;
  }
  // Every kind gives pairs apart as well as meeting ones.
  EXPECT_GT(meets, 20000);
  for (int n : kinds) EXPECT_GT(n, 5000);
}

TEST(Agdlsls, KnownDistances) {
  EXPECT_EQ(agdlsls(0, 0, 300, 400, 200, 150, 200, 150), 70);        // perpendicular 35000 / 500, exact
  EXPECT_EQ(agdlsls(0, 0, 300, 400, 199, 150, 199, 150), 69);        // 69.2
  EXPECT_EQ(agdlsls(0, 0, 0, 0, 3, 4, 3, 4), 5);                     // two points
  EXPECT_EQ(agdlsls(-32768, 0, 32767, 0, 0, 32767, 1, 32767), 32767);
  EXPECT_EQ(agdlsls(-32768, -32768, -32768, -32768, 32767, 32767, 32767, 32767), 32767);  // saturated
  EXPECT_EQ(agdlsls(0, 0, 10, 0, 10, 0, 20, 5), 0);                  // shared end
  EXPECT_EQ(agdlsls(0, 0, 10, 0, 11, 0, 20, 0), 1);                  // collinear, a unit apart
  // Directions and offsets at and beyond the bounds of 16 bits.
  const struct { int16_t a[4], b[4]; } edges[] = {
      {{0, 0, -32768, -32768}, {-32768, -32767, -32000, -32000}},
      {{32767, 32767, -1, -1}, {100, 90, 200, 180}},
      {{32767, 32767, -32768, -32768}, {-5, 7, 3, 9}},
      {{-32768, 0, 0, -32768}, {-32768, -32768, -100, -200}},
      {{0, 0, 10, 10}, {-32768, -32768, 32767, -32768}},
      {{32767, -32768, 32767, -32700}, {-32768, 32767, -32768, 32700}},
  };
  for (auto& c : edges) {
    EXPECT_EQ(agdlsls(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), reference_dlsls(c.a, c.b))
        << s8(c.a, c.b);
    EXPECT_EQ(agdlsls(c.b[0], c.b[1], c.b[2], c.b[3], c.a[0], c.a[1], c.a[2], c.a[3]), reference_dlsls(c.a, c.b))
        << s8(c.a, c.b);
  }
}

}  // namespace

// The quick forms of the hot routines must give exactly what the routines
// they stand for give: agxlsls what agixlsls's kind says, agdlspt what its
// nearest-point classification and the distances it names give, agdlsls the
// least of the four end distances, agdpyci the least agdlsci over the edges.
// Small coordinates make ends, collinear runs, axis-parallel and degenerate
// segments common; wide ones reach the saturated range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/agpoly.h"
#include "geometry/agprim.h"

namespace {

struct Rnd {
  std::mt19937 rng{777};
  int16_t c(int span) { return int16_t(int(rng() % unsigned(2 * span + 1)) - span); }
  // A coordinate at one of three scales.
  int16_t any(int scale) { return scale == 0 ? c(4) : scale == 1 ? c(300) : c(32767) - (rng() % 2); }
};

int16_t reference_dlspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py) {
  int16_t dist = 0;
  switch (agfootls(x1, y1, x2, y2, px, py, &dist)) {
    case 1: return agdptpt(x1, y1, px, py);
    case 2: return agdptpt(x2, y2, px, py);
    case 3: return dist;
    default: return agdprpt(px, py, x1, y1, x2, y2);
  }
}

TEST(Agfast, SegmentRoutinesMatchTheirDefinitions) {
  Rnd r;
  int meets = 0;
  for (int k = 0; k < 60000; k++) {
    int scale = k % 3;
    int16_t a[4], b[4];
    for (int16_t& v : a) v = r.any(scale);
    for (int16_t& v : b) v = r.any(scale);
    if (r.rng() % 8 == 0) b[0] = a[2], b[1] = a[3];    // shared end
    if (r.rng() % 8 == 0) a[2] = a[0];                 // vertical
    if (r.rng() % 8 == 0) b[3] = b[1];                 // horizontal
    if (r.rng() % 16 == 0) b[2] = b[0], b[3] = b[1];   // a point
    int which = 0;
    int16_t x = 0, y = 0;
    int kind = agixlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], 0, &which, &x, &y);
    int meet = agxlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
    ASSERT_EQ(meet, kind < AGXNONE) << k;
    meets += meet;
    int16_t want = 0;
    if (!meet) {
      want = reference_dlspt(a[0], a[1], a[2], a[3], b[0], b[1]);
      want = std::min(want, reference_dlspt(a[0], a[1], a[2], a[3], b[2], b[3]));
      want = std::min(want, reference_dlspt(b[0], b[1], b[2], b[3], a[0], a[1]));
      want = std::min(want, reference_dlspt(b[0], b[1], b[2], b[3], a[2], a[3]));
    }
    ASSERT_EQ(agdlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]), want) << k;
    ASSERT_EQ(agdlspt(a[0], a[1], a[2], a[3], b[0], b[1]), reference_dlspt(a[0], a[1], a[2], a[3], b[0], b[1])) << k;
  }
  EXPECT_GT(meets, 5000);
}

TEST(Agfast, RingToCircleDistanceIsTheLeastEdgeDistance) {
  Rnd r;
  for (int k = 0; k < 20000; k++) {
    int scale = k % 3;
    int n = 1 + int(r.rng() % 10);  // down to one vertex (a single point edge)
    std::vector<int16_t> v(2 * size_t(n));
    for (int16_t& c : v) c = r.any(scale);
    int16_t cx = r.any(scale), cy = r.any(scale);
    int16_t d = int16_t(r.rng() % (scale == 0 ? 12 : scale == 1 ? 700 : 32767));
    int16_t want = AGDMAX;
    for (int i = 0; i < n; i++) {
      int j = (i + 1) % n;
      want = std::min(want, agdlsci(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], cx, cy, d));
    }
    ASSERT_EQ(agdpyci(n, v.data(), cx, cy, d), want) << k;
  }
}

// agocipy as first written: the box test, then every edge against the
// circle, then the centre against the ring.
int reference_ocipy(int16_t cx, int16_t cy, int16_t d, int n, const int16_t* v,
                    int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  int32_t h = (int32_t(d) + 1) >> 1;
  int32_t bx0 = cx - h, bx1 = cx + h, by0 = cy - h, by1 = cy + h;
  if (std::max(bx0, bx1) < xmin || std::min(bx0, bx1) > xmax || std::max(by0, by1) < ymin ||
      std::min(by0, by1) > ymax)
    return 0;
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    if (agolsci(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], cx, cy, d) != 0) return 1;
  }
  return agoptpy(cx, cy, n, v, xmin, ymin, xmax, ymax);
}

// Rings of random vertices (often crossing themselves, with repeated and
// collinear vertices at the small scale) and rings of a star's shape,
// against circles near them, at three scales up to the whole 16-bit range.
TEST(Agfast, CircleAgainstRingIsTheEdgeTestsThenThePointTest) {
  Rnd r;
  int classes[3] = {0, 0, 0};
  for (int k = 0; k < 60000; k++) {
    int scale = k % 3;
    int n = 1 + int(r.rng() % 12);
    std::vector<int16_t> v(2 * size_t(n));
    int16_t cx = r.any(scale), cy = r.any(scale);
    if (k % 2) {
      for (int16_t& c : v) c = r.any(scale);
    } else {
      int span = scale == 0 ? 6 : scale == 1 ? 400 : 16000;
      int x = r.c(scale == 2 ? 16000 : span), y = r.c(scale == 2 ? 16000 : span);
      for (int i = 0; i < n; i++) {
        double t = 6.283185307179586 * i / n, rr = (i % 2 ? 1.0 : 0.5) * span;
        v[2 * size_t(i)] = int16_t(std::lround(x + rr * std::cos(t)));
        v[2 * size_t(i) + 1] = int16_t(std::lround(y + rr * std::sin(t)));
      }
      if (r.rng() % 2) cx = int16_t(x + r.c(span / 3)), cy = int16_t(y + r.c(span / 3));  // inside, mostly
    }
    int16_t xmin = v[0], xmax = v[0], ymin = v[1], ymax = v[1];
    for (int i = 1; i < n; i++) {
      xmin = std::min(xmin, v[2 * size_t(i)]), xmax = std::max(xmax, v[2 * size_t(i)]);
      ymin = std::min(ymin, v[2 * size_t(i) + 1]), ymax = std::max(ymax, v[2 * size_t(i) + 1]);
    }
    if (r.rng() % 8 == 0) cx = v[0], cy = v[1];  // the centre on a vertex
    int16_t d = int16_t(r.rng() % (scale == 0 ? 6 : scale == 1 ? 300 : 32767));
    if (r.rng() % 16 == 0) d = int16_t(-d);
    int want = reference_ocipy(cx, cy, d, n, v.data(), xmin, ymin, xmax, ymax);
    ASSERT_EQ(agocipy(cx, cy, d, n, v.data(), xmin, ymin, xmax, ymax), want) << k;
    classes[want]++;
  }
  EXPECT_GT(classes[0], 5000);
  EXPECT_GT(classes[1], 5000);
  EXPECT_GT(classes[2], 4000);
}

}  // namespace

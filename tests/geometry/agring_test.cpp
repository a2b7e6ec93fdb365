// The circle walks over rings (agocipy, agdpyci) against their rules taken
// edge by edge: agdpyci is the least agdlsci over the edges (32767 for no
// edges), agocipy is the box test, then 1 when any edge's agolsci is not 0,
// else agoptpy's class of the centre. Rings run from one vertex to a few
// hundred (the walks take the vertices in runs of 63 and vectors of four and
// eight), with repeated vertices (point edges), collinear runs and spikes, at
// coordinates up to the ends of the 16-bit range, against circles of
// diameter 0 and 1 as well as wide ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/agpoly.h"
#include "geometry/agprim.h"

namespace {

int16_t plain_dpyci(const std::vector<int16_t>& v, int16_t cx, int16_t cy, int16_t d) {
  int n = int(v.size() / 2);
  int16_t best = AGDMAX;
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    best = std::min(best, agdlsci(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], cx, cy, d));
  }
  return best;
}

struct Box {
  int16_t xmin, ymin, xmax, ymax;
};

Box boxof(const std::vector<int16_t>& v) {
  Box b{v[0], v[1], v[0], v[1]};
  for (size_t i = 2; i < v.size(); i += 2) {
    b.xmin = std::min(b.xmin, v[i]), b.xmax = std::max(b.xmax, v[i]);
    b.ymin = std::min(b.ymin, v[i + 1]), b.ymax = std::max(b.ymax, v[i + 1]);
  }
  return b;
}

int plain_ocipy(const std::vector<int16_t>& v, const Box& b, int16_t cx, int16_t cy, int16_t d) {
  int n = int(v.size() / 2);
  int32_t h = (int32_t(d) + 1) >> 1;
  int32_t x0 = std::min(cx - h, cx + h), x1 = std::max(cx - h, cx + h);
  int32_t y0 = std::min(cy - h, cy + h), y1 = std::max(cy - h, cy + h);
  if (x1 < b.xmin || x0 > b.xmax || y1 < b.ymin || y0 > b.ymax) return 0;
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    if (agolsci(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], cx, cy, d) != 0) return 1;
  }
  return agoptpy(cx, cy, n, v.data(), b.xmin, b.ymin, b.xmax, b.ymax);
}

struct Gen {
  std::mt19937 rng{4711};
  int pick(int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); }
  int16_t clamp(int64_t a) { return int16_t(std::clamp<int64_t>(a, -32768, 32767)); }

  // A ring of n vertices round (x, y) of radius up to span: a star, random
  // points, or a star whose points reach the ends of the range; then point
  // edges, collinear midpoints and a vertex pushed to a corner of the range.
  std::vector<int16_t> ring(int n, int x, int y, int span) {
    std::vector<int16_t> v;
    int kind = pick(0, 2);
    for (int i = 0; i < n; i++) {
      if (kind == 1) {
        v.push_back(clamp(x + pick(-span, span)));
        v.push_back(clamp(y + pick(-span, span)));
      } else {
        double t = 6.283185307179586 * i / n, r = (i % 2 ? 1.0 : 0.4 + 0.5 * (rng() % 2)) * span;
        if (kind == 2) r *= 4;
        v.push_back(clamp(std::lround(x + r * std::cos(t))));
        v.push_back(clamp(std::lround(y + r * std::sin(t))));
      }
    }
    for (int k = pick(0, 3); k > 0 && n > 1; k--) {  // a repeated vertex
      int i = pick(0, n - 1);
      int j = (i + 1) % n;
      v[2 * size_t(j)] = v[2 * size_t(i)], v[2 * size_t(j) + 1] = v[2 * size_t(i) + 1];
    }
    if (n > 2 && pick(0, 3) == 0) {  // a vertex halfway along its neighbours' line
      int i = pick(1, n - 2);
      v[2 * size_t(i)] = int16_t((int32_t(v[2 * size_t(i) - 2]) + v[2 * size_t(i) + 2]) / 2);
      v[2 * size_t(i) + 1] = int16_t((int32_t(v[2 * size_t(i) - 1]) + v[2 * size_t(i) + 3]) / 2);
    }
    if (pick(0, 7) == 0) {  // a vertex at a corner of the range
      int i = pick(0, n - 1);
      v[2 * size_t(i)] = pick(0, 1) ? 32767 : -32768;
      v[2 * size_t(i) + 1] = pick(0, 1) ? 32767 : -32768;
    }
    return v;
  }
};

TEST(Agwalk, CircleWalksMatchTheirEdgeRules) {
  Gen g;
  const int sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24, 31, 33, 62, 63, 64, 65, 66, 127, 128, 129, 200};
  int classes[3] = {0, 0, 0}, gaps = 0;
  for (int k = 0; k < 24000; k++) {
    int n = sizes[k % (sizeof sizes / sizeof sizes[0])];
    int scale = (k / 23) % 4;  // 0 small, 1 board, 2 wide, 3 whole range
    int span = scale == 0 ? 6 : scale == 1 ? 500 : scale == 2 ? 12000 : 32767;
    int x = scale == 3 ? g.pick(-32768, 32767) : g.pick(-20000, 20000);
    int y = scale == 3 ? g.pick(-32768, 32767) : g.pick(-20000, 20000);
    std::vector<int16_t> v = g.ring(n, x, y, span);
    Box b = boxof(v);
    int16_t cx, cy;
    switch (g.pick(0, 4)) {
      case 0: cx = v[0], cy = v[1]; break;  // on a vertex
      case 1: cx = g.clamp(x), cy = g.clamp(y); break;
      case 2: cx = int16_t(g.pick(-32768, 32767)), cy = int16_t(g.pick(-32768, 32767)); break;
      default: cx = g.clamp(x + g.pick(-span - 20, span + 20)), cy = g.clamp(y + g.pick(-span - 20, span + 20));
    }
    int16_t d;
    switch (g.pick(0, 5)) {
      case 0: d = 0; break;
      case 1: d = 1; break;
      case 2: d = int16_t(g.pick(2, 12)); break;
      case 3: d = 32767; break;
      default: d = int16_t(g.pick(0, std::min(32767, 2 * span)));
    }
    int16_t want = plain_dpyci(v, cx, cy, d);
    ASSERT_EQ(agdpyci(n, v.data(), cx, cy, d), want) << "k " << k << " n " << n;
    gaps += want > 0;
    if (g.pick(0, 15) == 0) d = int16_t(-d);
    int c = plain_ocipy(v, b, cx, cy, d);
    ASSERT_EQ(agocipy(cx, cy, d, n, v.data(), b.xmin, b.ymin, b.xmax, b.ymax), c) << "k " << k << " n " << n;
    classes[c]++;
  }
  EXPECT_GT(classes[0], 2000);
  EXPECT_GT(classes[1], 2000);
  EXPECT_GT(classes[2], 2000);
  EXPECT_GT(gaps, 5000);
  EXPECT_EQ(agdpyci(0, nullptr, 0, 0, 10), AGDMAX);
}

// Circles whose outline passes within a few units of an edge's line, on
// either side: where the walks' quick rejections of far edges end and the
// exact edge tests begin.
TEST(Agwalk, CirclesGrazingAnEdgeMatchTheirEdgeRules) {
  Gen g;
  const int sizes[] = {2, 3, 5, 8, 9, 17, 31, 33, 64, 65, 129};
  int classes[3] = {0, 0, 0};
  for (int k = 0; k < 20000; k++) {
    int n = sizes[k % (sizeof sizes / sizeof sizes[0])];
    int span = (k / 11) % 3 == 0 ? 300 : (k / 11) % 3 == 1 ? 5000 : 30000;
    int x = g.pick(-20000, 20000), y = g.pick(-20000, 20000);
    std::vector<int16_t> v = g.ring(n, x, y, span);
    Box b = boxof(v);
    int i = g.pick(0, n - 1), j = (i + 1) % n;
    double ax = v[2 * size_t(i)], ay = v[2 * size_t(i) + 1], bx = v[2 * size_t(j)], by = v[2 * size_t(j) + 1];
    double len = std::hypot(bx - ax, by - ay);
    if (len == 0) continue;
    int16_t d = int16_t(g.pick(0, 3) == 0 ? g.pick(0, 12) : g.pick(0, 4000));
    double t = g.pick(-200, 1200) / 1000.0;             // along the edge, a little past its ends too
    double off = d / 2.0 + g.pick(-2000, 3000) / 1000.0;  // from the line, about the radius
    if (g.pick(0, 1)) off = -off;
    int16_t cx = g.clamp(std::lround(ax + t * (bx - ax) - off * (by - ay) / len));
    int16_t cy = g.clamp(std::lround(ay + t * (by - ay) + off * (bx - ax) / len));
    ASSERT_EQ(agdpyci(n, v.data(), cx, cy, d), plain_dpyci(v, cx, cy, d)) << "k " << k << " n " << n;
    int c = plain_ocipy(v, b, cx, cy, d);
    ASSERT_EQ(agocipy(cx, cy, d, n, v.data(), b.xmin, b.ymin, b.xmax, b.ymax), c) << "k " << k << " n " << n;
    classes[c]++;
  }
  EXPECT_GT(classes[0], 1000);
  EXPECT_GT(classes[1], 1000);
}

}  // namespace

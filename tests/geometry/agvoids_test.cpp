// Point against a polygon with voids, over every integer point of small
// concave polygons with ring and circle voids (and a margin around their
// boxes): agoptpg must give exactly what a brute-force test in exact integer
// arithmetic gives -- 1 on the outline or a void's outline, 0 inside a void or
// outside, 2 in copper. Hand-drawn shapes pin the awkward places (vertices on
// the ray's side, voids touching nothing but sharing rows and columns with
// the outline's vertices); seeded random ones add variety.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geometry/agpoly.h"

namespace {

// One void: a ring (radius 0) or a circle of the given centre and radius.
struct Hole {
  std::vector<int16_t> v;  // ring vertices, or the circle's centre
  int16_t radius = 0;      // 0 for a ring
};

// A polygon with voids as Agnode list over vectors it owns.
struct Pg {
  std::vector<int16_t> outline;
  std::vector<Hole> holes;
  std::vector<Agnode> nodes;
  const Agnode* link() {
    nodes.assign(1 + holes.size(), Agnode{});
    nodes[0].type = PEPOLY;
    nodes[0].count = int16_t(outline.size() / 2);
    nodes[0].points = outline.data();
    for (size_t k = 0; k < holes.size(); k++) {
      Agnode& n = nodes[k + 1];
      if (holes[k].radius) {
        n.type = PECIVOID;
        n.count = holes[k].radius;
      } else {
        n.type = PEPGVOID;
        n.count = int16_t(holes[k].v.size() / 2);
      }
      n.points = holes[k].v.data();
    }
    for (size_t k = 0; k < nodes.size(); k++) {
      if (k + 1 < nodes.size()) nodes[k].next = &nodes[k + 1];
      agbbnode(&nodes[k]);
    }
    return nodes.data();
  }
};

// Exact tests in 64-bit integers.
bool onedge(int64_t px, int64_t py, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  if ((bx - ax) * (py - ay) != (by - ay) * (px - ax)) return false;
  return px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) && py <= std::max(ay, by);
}
bool onring(int64_t px, int64_t py, const std::vector<int16_t>& v) {
  size_t n = v.size() / 2;
  for (size_t i = 0; i < n; i++) {
    size_t j = (i + 1) % n;
    if (onedge(px, py, v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1])) return true;
  }
  return false;
}
// Crossing number of a horizontal ray to +x, for a point off the ring.
bool inring(int64_t px, int64_t py, const std::vector<int16_t>& v) {
  size_t n = v.size() / 2;
  bool in = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    int64_t xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
    if ((yi > py) != (yj > py)) {
      // The edge's x at py lies right of px: (px - xi)(yj - yi) < (xj - xi)(py - yi), sign-corrected.
      int64_t lhs = (px - xi) * (yj - yi), rhs = (xj - xi) * (py - yi);
      if ((yj - yi) > 0 ? lhs < rhs : lhs > rhs) in = !in;
    }
  }
  return in;
}

int brute(int64_t px, int64_t py, const Pg& p) {
  if (onring(px, py, p.outline)) return 1;
  for (const Hole& h : p.holes) {
    if (h.radius) {
      int64_t s = (px - h.v[0]) * (px - h.v[0]) + (py - h.v[1]) * (py - h.v[1]);
      if (s == int64_t(h.radius) * h.radius) return 1;
    } else if (onring(px, py, h.v)) {
      return 1;
    }
  }
  if (!inring(px, py, p.outline)) return 0;
  for (const Hole& h : p.holes) {
    if (h.radius) {
      int64_t s = (px - h.v[0]) * (px - h.v[0]) + (py - h.v[1]) * (py - h.v[1]);
      if (s < int64_t(h.radius) * h.radius) return 0;
    } else if (inring(px, py, h.v)) {
      return 0;
    }
  }
  return 2;
}

// Every integer point of the outline's box and a margin of 2; returns the
// number of points of each class so a caller can see all three occur.
void sweep(Pg& p, const char* name, int* seen) {
  const Agnode* list = p.link();
  ASSERT_EQ(agchkpg(list), AGPGOK) << name << ": the fixture must be a valid polygon";
  int bad = 0;
  for (int32_t y = list->ymin - 2; y <= list->ymax + 2; y++)
    for (int32_t x = list->xmin - 2; x <= list->xmax + 2; x++) {
      int want = brute(x, y, p);
      int got = agoptpg(int16_t(x), int16_t(y), list);
      seen[want]++;
      if (got != want && bad++ < 5) ADD_FAILURE() << name << " at " << x << "," << y << ": " << got << " want " << want;
    }
  EXPECT_EQ(bad, 0) << name;
}

TEST(Agvoids, EveryIntegerPointOfHandDrawnPolygons) {
  std::vector<Pg> shapes(4);
  // A comb: three teeth, a ring void in the back, a circle void in the middle
  // tooth's root.
  shapes[0].outline = {0, 0, 30, 0, 30, 24, 25, 24, 25, 10, 18, 10, 18, 24, 12, 24, 12, 10, 5, 10, 5, 24, 0, 24};
  shapes[0].holes = {{{2, 2, 10, 2, 10, 7, 6, 4, 2, 7}, 0}, {{21, 5}, 2}};
  // A concave arrow with a diamond void whose corners sit on the rows and
  // columns of outline vertices.
  shapes[1].outline = {-12, 0, 0, -12, 12, 0, 4, 0, 4, 14, -4, 14, -4, 0};
  shapes[1].holes = {{{0, -8, 4, -4, 0, 0, -4, -4}, 0}};
  // An L with two circle voids and a triangular void in its foot.
  shapes[2].outline = {-20, -20, 10, -20, 10, -10, -10, -10, -10, 20, -20, 20};
  shapes[2].holes = {{{-15, -15}, 3}, {{-15, 12}, 4}, {{0, -18, 6, -18, 3, -12}, 0}};
  // A star with a concave (arrow-head) void.
  shapes[3].outline = {0, -16, 4, -4, 16, 0, 4, 4, 0, 16, -4, 4, -16, 0, -4, -4};
  shapes[3].holes = {{{-3, -2, 3, -2, 0, 0, 3, 2, -3, 2}, 0}};
  int seen[3] = {0, 0, 0};
  for (size_t k = 0; k < shapes.size(); k++) sweep(shapes[k], ("shape " + std::to_string(k)).c_str(), seen);
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

// Random star-shaped outlines about the origin with up to three voids placed
// at random; only the ones agchkpg accepts are swept.
TEST(Agvoids, EveryIntegerPointOfRandomPolygons) {
  std::mt19937 rng(4242);
  auto in = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
  int swept = 0, withvoids = 0, seen[3] = {0, 0, 0};
  for (int tries = 0; swept < 60 && tries < 5000; tries++) {
    Pg p;
    int n = in(4, 11);
    std::vector<double> ang(n);
    for (double& a : ang) a = in(0, 35999) / 36000.0 * 6.283185307179586;
    std::sort(ang.begin(), ang.end());
    int big = in(8, 24);
    for (int i = 0; i < n; i++) {
      double r = in(big / 3, big);
      p.outline.push_back(int16_t(std::lround(r * std::cos(ang[i]))));
      p.outline.push_back(int16_t(std::lround(r * std::sin(ang[i]))));
    }
    int nh = in(0, 3);
    for (int k = 0; k < nh; k++) {
      int16_t hx = int16_t(in(-big / 2, big / 2)), hy = int16_t(in(-big / 2, big / 2));
      if (rng() % 2) {
        p.holes.push_back({{hx, hy}, int16_t(in(1, 4))});
      } else {
        int s = in(1, 4);
        p.holes.push_back({{hx, int16_t(hy - s), int16_t(hx + s), hy, hx, int16_t(hy + s), int16_t(hx - in(1, 4)), hy}, 0});
      }
    }
    if (agchkpg(p.link()) != AGPGOK) continue;
    swept++;
    withvoids += !p.holes.empty();
    sweep(p, ("random " + std::to_string(tries)).c_str(), seen);
  }
  EXPECT_EQ(swept, 60);
  EXPECT_GE(withvoids, 15);
  EXPECT_GT(seen[1], 0);
}

}  // namespace

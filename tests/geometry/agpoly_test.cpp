// Tests of the polygon and circle layer: the node store (with failing
// allocations), the ring and void walks, the circle classes and distances, the
// validity codes, and the point-in-ring parity against an exact oracle.
#include "geometry/agpoly.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

// A shape list built from plain vectors; freed with agfrplls.
struct Shape {
  Agnode* head = nullptr;
  Agnode* tail = nullptr;
  ~Shape() { agfrplls(head); }
  Shape& ring(int16_t type, std::initializer_list<int16_t> xy) {
    Agnode* n;
    EXPECT_EQ(agalnode(type, &n), 0);
    n->count = int16_t(xy.size() / 2);
    EXPECT_EQ(agalpnts(n->count, &n->points), 0);
    int i = 0;
    for (int16_t v : xy) n->points[i++] = v;
    agbbnode(n);
    link(n);
    return *this;
  }
  Shape& circle(int16_t type, int16_t cx, int16_t cy, int16_t r) {
    Agnode* n;
    EXPECT_EQ(agalnode(type, &n), 0);
    n->count = r;
    EXPECT_EQ(agalpnts(1, &n->points), 0);
    n->points[0] = cx;
    n->points[1] = cy;
    agbbnode(n);
    link(n);
    return *this;
  }
  void link(Agnode* n) {
    if (tail) tail->next = n; else head = n;
    tail = n;
  }
};

int optpy(int16_t x, int16_t y, const std::vector<int16_t>& v) {
  int16_t x0 = v[0], y0 = v[1], x1 = v[0], y1 = v[1];
  for (size_t i = 0; i < v.size(); i += 2) {
    x0 = std::min(x0, v[i]), x1 = std::max(x1, v[i]);
    y0 = std::min(y0, v[i + 1]), y1 = std::max(y1, v[i + 1]);
  }
  return agoptpy(x, y, int(v.size() / 2), v.data(), x0, y0, x1, y1);
}

TEST(Agnode, StoreAllocatesZeroedAndBoxes) {
  Agnode* n = nullptr;
  ASSERT_EQ(agalnode(PEPOLY, &n), 0);
  EXPECT_EQ(n->type, PEPOLY);
  EXPECT_EQ(n->count, 0);
  EXPECT_EQ(n->points, nullptr);
  EXPECT_EQ(n->next, nullptr);
  EXPECT_EQ(n->xmin | n->ymin | n->xmax | n->ymax, 0);
  int16_t* p = reinterpret_cast<int16_t*>(1);
  EXPECT_EQ(agalpnts(0, &p), 0);  // nothing to hold is not a failure
  EXPECT_EQ(p, nullptr);
  ASSERT_EQ(agalpnts(3, &n->points), 0);
  const int16_t xy[] = {5, -2, -7, 4, 3, 9};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(n->points[i], 0);
    n->points[i] = xy[i];
  }
  n->count = 3;
  agbbnode(n);
  EXPECT_EQ(n->xmin, -7);
  EXPECT_EQ(n->ymin, -2);
  EXPECT_EQ(n->xmax, 5);
  EXPECT_EQ(n->ymax, 9);
  n->type = PECIVOID;
  n->count = 4;  // radius about the first pair
  agbbnode(n);
  EXPECT_EQ(n->xmin, 1);
  EXPECT_EQ(n->ymin, -6);
  EXPECT_EQ(n->xmax, 9);
  EXPECT_EQ(n->ymax, 2);
  EXPECT_EQ(agfrplls(n), 0);
  EXPECT_EQ(agfrplls(nullptr), 0);
}

TEST(Agnode, CopyIsDeepAndFailsPartway) {
  Shape s;
  s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).ring(PEPGVOID, {10, 10, 20, 10, 20, 20}).circle(PECIVOID, 50, 50, 5);
  Agnode* c = nullptr;
  ASSERT_EQ(agcpplls(s.head, &c), 0);
  const Agnode* a = s.head;
  for (const Agnode* b = c; a || b; a = a->next, b = b->next) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->count, b->count);
    EXPECT_NE(a->points, b->points);
    int np = a->type == PECIVOID ? 1 : a->count;
    for (int i = 0; i < 2 * np; i++) EXPECT_EQ(a->points[i], b->points[i]);
    EXPECT_EQ(a->xmin, b->xmin);
    EXPECT_EQ(a->ymax, b->ymax);
  }
  c->points[0] = 77;
  EXPECT_EQ(s.head->points[0], 0);
  EXPECT_EQ(agfrplls(c), 0);

  // Memory runs out at the fourth block (node, points, node, points...): the
  // two nodes copied so far stay linked to the out-value.
  pftestfailalloc(3);
  Agnode* part = nullptr;
  EXPECT_EQ(agcpplls(s.head, &part), -99);
  pftestfailalloc(-1);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->next, nullptr);
  EXPECT_EQ(part->next->points, nullptr);
  EXPECT_EQ(part->next->next, nullptr);
  EXPECT_EQ(agfrplls(part), 0);

  pftestfailalloc(0);
  Agnode* n = reinterpret_cast<Agnode*>(1);
  EXPECT_EQ(agalnode(PEPOLY, &n), -99);
  EXPECT_EQ(n, nullptr);
  int16_t* p = nullptr;
  EXPECT_EQ(agalpnts(2, &p), -99);
  pftestfailalloc(-1);
}

TEST(Agnode, DeleteNodeCodes) {
  Shape s;
  s.ring(PEPOLY, {0, 0, 9, 0, 9, 9}).circle(PECIVOID, 3, 3, 1).circle(PECIVOID, 6, 6, 1);
  Agnode* second = s.head->next;
  Agnode stranger{};
  EXPECT_EQ(agdlnode(nullptr, second), -3);
  EXPECT_EQ(agdlnode(s.head, nullptr), -3);
  EXPECT_EQ(agdlnode(s.head, s.head), -2);
  EXPECT_EQ(agdlnode(s.head, &stranger), -1);
  int16_t* pts = second->points;
  EXPECT_EQ(agdlnode(s.head, second), 0);  // frees the node alone
  EXPECT_EQ(s.head->next, s.tail);
  EXPECT_EQ(agfrpnts(pts), 0);
  EXPECT_EQ(agfrpnts(nullptr), -3);
}

// A concave ring (a U shape) and points on, in and out of it.
const std::vector<int16_t> kU = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};

TEST(Agring, PointClasses) {
  const struct { int16_t x, y; int want; } cases[] = {
      {5, 5, 2}, {15, 5, 2}, {15, 20, 0}, {25, 25, 2}, {0, 0, 1}, {15, 10, 1}, {20, 20, 1},
      {10, 30, 1}, {31, 5, 0}, {-1, -1, 0}, {15, 30, 0}, {5, 30, 1}, {30, 15, 1},
  };
  for (auto& c : cases) EXPECT_EQ(optpy(c.x, c.y, kU), c.want) << c.x << "," << c.y;
  EXPECT_EQ(agptonpy(20, 20, 8, kU.data()), 1);
  EXPECT_EQ(agptonpy(21, 20, 8, kU.data()), 0);
}

// Exact parity of a point strictly off the outline, in 64-bit integers.
int exactinside(int64_t px, int64_t py, const std::vector<int16_t>& v) {
  int n = int(v.size() / 2), in = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    int64_t xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
    if ((yi > py) != (yj > py)) {
      // x of the edge at py compared with px, without division
      int64_t lhs = (px - xi) * (yj - yi), rhs = (xj - xi) * (py - yi);
      if ((yj - yi) > 0 ? lhs < rhs : lhs > rhs) in ^= 1;
    }
  }
  return in;
}

TEST(Agring, RayParityMatchesExactOracle) {
  // Small concave rings, every integer point of their boxes and a margin.
  const std::vector<std::vector<int16_t>> rings = {
      kU,
      {0, 0, 12, 3, 5, 6, 14, 11, 1, 13},
      {-5, -5, 5, -5, 5, 5, 0, 0, -5, 5},
      {-20, -3, -2, -3, -2, 4, -9, 1, -20, 4},
      {0, -7, 2, -1, 8, 0, 2, 1, 0, 7, -2, 1, -8, 0, -2, -1},
  };
  for (size_t r = 0; r < rings.size(); r++) {
    const auto& v = rings[r];
    int16_t x0 = v[0], y0 = v[1], x1 = v[0], y1 = v[1];
    for (size_t i = 0; i < v.size(); i += 2) {
      x0 = std::min(x0, v[i]), x1 = std::max(x1, v[i]);
      y0 = std::min(y0, v[i + 1]), y1 = std::max(y1, v[i + 1]);
    }
    int n = int(v.size() / 2);
    for (int16_t y = y0 - 2; y <= y1 + 2; y++)
      for (int16_t x = x0 - 2; x <= x1 + 2; x++) {
        int c = agoptpy(x, y, n, v.data(), x0, y0, x1, y1);
        if (agptonpy(x, y, n, v.data())) {
          bool inbox = x >= x0 && x <= x1 && y >= y0 && y <= y1;
          EXPECT_EQ(c, inbox ? 1 : 0);
          continue;
        }
        EXPECT_EQ(c, exactinside(x, y, v) ? 2 : 0) << "ring " << r << " at " << x << "," << y;
      }
  }
}

TEST(Agring, RayEndOutsideTheRangeDoesNotWrap) {
  // A ring spanning the whole range: the ray leaves far beyond 32767.
  const std::vector<int16_t> big = {-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767};
  EXPECT_EQ(optpy(0, 0, big), 2);
  EXPECT_EQ(optpy(32766, -32767, big), 2);
  EXPECT_EQ(optpy(-32767, 32766, big), 2);
  EXPECT_EQ(optpy(32767, 0, big), 1);
  const std::vector<int16_t> tall = {32000, -32768, 32767, -32768, 32767, 32767, 32000, 32767};
  EXPECT_EQ(optpy(32500, 100, tall), 2);
  EXPECT_EQ(optpy(32500, -100, tall), 2);
}

TEST(Agring, SegmentAndRingClasses) {
  const int n = 8;
  const int16_t* v = kU.data();
  const struct { int16_t s[4]; int want; } cases[] = {
      {{2, 2, 8, 25}, 2},      // inside a leg
      {{5, 5, 25, 5}, 2},      // across the bottom, inside
      {{5, 20, 25, 20}, 1},    // through the gap: meets the inner edges
      {{12, 15, 18, 28}, 0},   // wholly in the gap
      {{-5, -5, -1, 40}, 0},   // beside
      {{-5, 5, 5, 5}, 1},      // enters
      {{0, 0, 30, 0}, 1},      // along an edge
  };
  for (auto& c : cases)
    EXPECT_EQ(agolspy(c.s[0], c.s[1], c.s[2], c.s[3], n, v, 0, 0, 30, 30), c.want) << c.s[0] << "," << c.s[1];
}

TEST(Agring, CircleAndRingHalveDifferently) {
  // A small ring wholly inside a large circle: its edges lie inside the
  // circle, so the circle-first test says 1 and the ring-first test says 2.
  const std::vector<int16_t> sq = {-2, -2, 2, -2, 2, 2, -2, 2};
  EXPECT_EQ(agocipy(0, 0, 40, 4, sq.data(), -2, -2, 2, 2), 1);
  EXPECT_EQ(agopyci(4, sq.data(), -2, -2, 2, 2, 0, 0, 40), 2);
  // agopyci halves the diameter down: a diamond whose vertices lie 5 from
  // the centre is on both sides of a circle of diameter 11 (h = 5) ...
  const std::vector<int16_t> dia = {5, 0, 0, 5, -5, 0, 0, -5};
  EXPECT_EQ(agopyci(4, dia.data(), -5, -5, 5, 5, 0, 0, 11), 1);
  // ... and inside one of diameter 12 (h = 6).
  EXPECT_EQ(agopyci(4, dia.data(), -5, -5, 5, 5, 0, 0, 12), 2);
  // A circle inside the ring.
  const std::vector<int16_t> big = {-50, -50, 50, -50, 50, 50, -50, 50};
  EXPECT_EQ(agocipy(0, 0, 10, 4, big.data(), -50, -50, 50, 50), 2);
  EXPECT_EQ(agopyci(4, big.data(), -50, -50, 50, 50, 0, 0, 10), 1);
  // Beside the right edge: 5 away is beyond d = 9 (R = 21), 4 away is not.
  EXPECT_EQ(agocipy(55, 0, 9, 4, big.data(), -50, -50, 50, 50), 0);
  EXPECT_EQ(agocipy(54, 0, 9, 4, big.data(), -50, -50, 50, 50), 1);  // S = 16 < R = 21
  EXPECT_EQ(agopyci(4, big.data(), -50, -50, 50, 50, 200, 0, 10), 0);
  // Ring against ring: B's edge inside A gives 1; A inside B gives 2.
  EXPECT_EQ(agopypy(4, sq.data(), -2, -2, 2, 2, 4, big.data(), -50, -50, 50, 50), 2);
  EXPECT_EQ(agopypy(4, big.data(), -50, -50, 50, 50, 4, sq.data(), -2, -2, 2, 2), 1);
  const std::vector<int16_t> far = {100, 0, 110, 0, 110, 10};
  EXPECT_EQ(agopypy(4, big.data(), -50, -50, 50, 50, 3, far.data(), 100, 0, 110, 10), 0);
}

TEST(Agpg, VoidWalks) {
  Shape s;
  s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100})
      .ring(PEPGVOID, {10, 10, 40, 10, 40, 40, 10, 40})
      .circle(PECIVOID, 70, 70, 10);
  const Agnode* pg = s.head;
  EXPECT_EQ(agoptpg(50, 50, pg), 2);   // copper
  EXPECT_EQ(agoptpg(10, 20, pg), 1);   // on the void's outline
  EXPECT_EQ(agoptpg(20, 20, pg), 0);   // inside the void
  EXPECT_EQ(agoptpg(70, 60, pg), 1);   // on the circle void
  EXPECT_EQ(agoptpg(70, 70, pg), 0);   // inside the circle void
  EXPECT_EQ(agoptpg(0, 50, pg), 1);    // on the outline
  EXPECT_EQ(agoptpg(150, 50, pg), 0);

  EXPECT_EQ(agolspg(50, 50, 55, 45, pg), 2);
  EXPECT_EQ(agolspg(20, 20, 30, 30, pg), 0);   // inside the void
  EXPECT_EQ(agolspg(20, 20, 50, 50, pg), 1);   // crosses the void's edge
  EXPECT_EQ(agolspg(68, 68, 72, 72, pg), 0);   // inside the circle void
  EXPECT_EQ(agolspg(50, 70, 90, 70, pg), 1);   // through the circle void
  EXPECT_EQ(agolspg(20, 20, 20, 20, pg), 0);   // a point, tested as a point
  EXPECT_EQ(agolspg(10, 20, 10, 20, pg), 1);

  EXPECT_EQ(agocipg(50, 50, 10, pg), 2);
  EXPECT_EQ(agocipg(25, 25, 10, pg), 0);       // inside the void
  EXPECT_EQ(agocipg(25, 25, 40, pg), 1);       // wider than the void
  EXPECT_EQ(agocipg(70, 70, 6, pg), 0);        // inside the circle void
  EXPECT_EQ(agocipg(70, 70, 40, pg), 1);
  EXPECT_EQ(agocipg(-30, 50, 10, pg), 0);
}

TEST(Agpg, PolygonAgainstPolygon) {
  Shape p, q, inq, inhole, far;
  p.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).ring(PEPGVOID, {10, 10, 40, 10, 40, 40, 10, 40});
  q.ring(PEPOLY, {50, 50, 150, 50, 150, 150, 50, 150});
  inq.ring(PEPOLY, {60, 60, 70, 60, 70, 70});
  inhole.ring(PEPOLY, {20, 20, 30, 20, 30, 30});
  far.ring(PEPOLY, {500, 500, 510, 500, 510, 510});
  EXPECT_EQ(agopgpg(p.head, q.head), 1);        // crossing
  EXPECT_EQ(agopgpg(inq.head, p.head), 2);      // inside P's copper
  EXPECT_EQ(agopgpg(p.head, inq.head), 1);      // Q inside P
  EXPECT_EQ(agopgpg(inhole.head, p.head), 0);   // inside P's void
  EXPECT_EQ(agopgpg(p.head, inhole.head), 0);   // Q inside a void of P
  EXPECT_EQ(agopgpg(p.head, far.head), 0);
  Shape c;
  c.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).circle(PECIVOID, 50, 50, 20);
  Shape inc;
  inc.ring(PEPOLY, {45, 45, 55, 45, 55, 55});
  EXPECT_EQ(agopgpg(inc.head, c.head), 0);
  EXPECT_EQ(agopgpg(c.head, inc.head), 0);
}

TEST(Agpg, UnknownVoidKindsAreReportedAndSkipped) {
  Shape s;
  s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).circle(PECIRCLE, 50, 50, 10);
  Shape t;
  t.ring(PEPOLY, {40, 40, 60, 40, 60, 60});
  pffflush(pfstdout());
  testing::internal::CaptureStdout();
  EXPECT_EQ(agoptpg(50, 50, s.head), 2);
  EXPECT_EQ(agolspg(45, 45, 55, 55, s.head), 2);
  EXPECT_EQ(agocipg(50, 50, 4, s.head), 2);
  EXPECT_EQ(agopgpg(t.head, s.head), 2);
  pffflush(pfstdout());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "In agoptpg: void type -32643 not supported.\nVoid ignored."
            "In agolspg: void type -32643 not supported.\nVoid ignored.\n"
            "In agocipg: void type -32643 not supported.\nVoid ignored.\n"
            "In agopgpg: void type -32643 not supported.\nVoid ignored.\n");
}

TEST(Agcircle, Classes) {
  // d = 10: R = (100 + 3) / 4 = 25.
  EXPECT_EQ(agoptci(3, 3, 0, 0, 10), 2);
  EXPECT_EQ(agoptci(3, 4, 0, 0, 10), 1);
  EXPECT_EQ(agoptci(4, 4, 0, 0, 10), 0);
  // d = 11: R = 31, nothing lies exactly on it.
  EXPECT_EQ(agoptci(5, 2, 0, 0, 11), 2);
  EXPECT_EQ(agoptci(5, 3, 0, 0, 11), 0);

  const struct { int16_t a[3], b[3]; int want; } cases[] = {
      {{0, 0, 20}, {0, 0, 20}, 1},    // equal at one centre
      {{0, 0, 10}, {0, 0, 40}, 2},    // small in large
      {{0, 0, 40}, {0, 0, 10}, 1},    // reversed
      {{0, 0, 10}, {10, 0, 10}, 1},   // touching: (10 + 10) >> 1 = 10
      {{0, 0, 10}, {11, 0, 10}, 0},
      {{0, 0, 10}, {14, 0, 9}, 0},    // (10 + 9) >> 1 = 9 < 14; boxes apart
      {{0, 0, 10}, {7, 7, 10}, 1},    // D = 9 (9.9 rounded down)
      {{0, 0, 10}, {14, 0, 19}, 1},
      {{3, 0, 10}, {0, 0, 40}, 2},    // 3 < 15
      {{15, 0, 10}, {0, 0, 40}, 1},   // 15 = 15: touches inside
  };
  for (auto& c : cases)
    EXPECT_EQ(agocici(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.want)
        << c.a[0] << "," << c.a[1] << " d" << c.a[2] << " / " << c.b[0] << "," << c.b[1] << " d" << c.b[2];
}

TEST(Agcircle, Distances) {
  EXPECT_EQ(agdcici(0, 0, 10, 17, 0, 10), 7);
  EXPECT_EQ(agdcici(0, 0, 10, 0, 0, 40), 15);
  EXPECT_EQ(agdcici(0, 0, 40, 0, 0, 10), 15);
  EXPECT_EQ(agdcici(0, 0, 10, 5, 0, 10), 0);
  EXPECT_EQ(agdcici(0, 0, 11, 20, 0, 10), 10);  // 20 - 21 / 2
  EXPECT_EQ(agdcici(-32768, -32768, 2, 32767, 32767, 2), 32767);

  // Segment to the outline: r = (d + 1) / 2.
  EXPECT_EQ(agdlsci(20, 5, 30, 5, 0, 0, 10), 15);    // outside: 20 - 5
  EXPECT_EQ(agdlsci(-20, 8, 20, 8, 0, 0, 10), 3);
  EXPECT_EQ(agdlsci(1, 0, -2, 0, 0, 0, 10), 3);      // inside: 5 - 2
  EXPECT_EQ(agdlsci(0, 0, 0, 0, 0, 0, 11), 6);
  EXPECT_EQ(agdlsci(1, 0, 9, 0, 0, 0, 10), 0);       // leaves the circle
  // A segment from outside that enters the circle crosses its outline: 0,
  // never a negative value, whichever end comes first.
  EXPECT_EQ(agdlsci(20, 0, 5, 0, 0, 0, 20), 0);
  EXPECT_EQ(agdlsci(5, 0, 20, 0, 0, 0, 20), 0);
  EXPECT_EQ(agdlsci(20, 0, 0, 0, 0, 0, 20), 0);
  EXPECT_EQ(agdlsci(-20, 1, 20, 1, 0, 0, 20), 0);

  const std::vector<int16_t> sq = {20, -5, 30, -5, 30, 5, 20, 5};
  EXPECT_EQ(agdpyci(4, sq.data(), 0, 0, 10), 15);
  EXPECT_EQ(agdpyci(0, sq.data(), 0, 0, 10), 32767);
  EXPECT_EQ(agdrtci(20, -5, 30, 5, 0, 0, 10), 15);
  EXPECT_EQ(agdrtci(-2, -2, 2, 2, 0, 0, 20), 8);     // 10 - 2 (corner at 2.83)
}

TEST(Agcircle, CollapsedBoxes) {
  EXPECT_EQ(agobxci(3, 3, 3, 3, 0, 0, 10), 2);
  EXPECT_EQ(agobxci(3, 4, 3, 4, 0, 0, 10), 1);
  EXPECT_EQ(agobxci(-20, 0, 20, 0, 0, 0, 10), 1);
  EXPECT_EQ(agobxci(-2, 1, 2, 1, 0, 0, 10), 2);
  EXPECT_EQ(agobxci(-2, -2, 2, 2, 0, 0, 20), 2);    // box inside the circle
  EXPECT_EQ(agobxci(-20, -20, 20, 20, 0, 0, 10), 1);  // circle inside the box
  EXPECT_EQ(agobxci(20, 20, 30, 30, 0, 0, 10), 0);
}

TEST(Agvalid, FoldsAndRings) {
  EXPECT_EQ(agfoldpt(0, 0, 5, 0, 10, 0), 0);   // straight on
  EXPECT_EQ(agfoldpt(0, 0, 5, 0, 2, 0), 1);    // back over itself
  EXPECT_EQ(agfoldpt(0, 0, 5, 0, 5, 0), 1);    // repeated vertex
  EXPECT_EQ(agfoldpt(0, 0, 5, 0, 5, 5), 0);
  int16_t b[4] = {0, 0, 0, 0};
  const int16_t tri[] = {0, 0, 10, 0, 5, 8};
  EXPECT_EQ(agchkpy(3, tri, &b[0], &b[1], &b[2], &b[3]), 0);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 10);
  EXPECT_EQ(b[3], 8);
  // A pentagon: its last edge shares vertex 0 with edge 0, so that pair is
  // not tested for a meeting.
  const int16_t ok5[] = {0, 0, 10, 0, 10, 10, 5, 15, 0, 10};
  EXPECT_EQ(agchkpy(5, ok5, &b[0], &b[1], &b[2], &b[3]), 0);
  const int16_t fold[] = {0, 0, 10, 0, 10, 10, 10, 5};  // spike back along an edge
  EXPECT_EQ(agchkpy(4, fold, &b[0], &b[1], &b[2], &b[3]), 2);
}

TEST(Agvalid, PolygonCodes) {
  struct Case {
    const char* what;
    int want;
    void (*build)(Shape&);
  };
  const Case cases[] = {
      {"triangle", 0, [](Shape& s) { s.ring(PEPOLY, {0, 0, 10, 0, 5, 8}); }},
      {"square with voids", 0, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100})
             .ring(PEPGVOID, {10, 10, 30, 10, 30, 30})
             .circle(PECIVOID, 70, 70, 10)
             .circle(PECIVOID, 30, 70, 10);
       }},
      {"two vertices", 1, [](Shape& s) { s.ring(PEPOLY, {0, 0, 10, 0}); }},
      {"repeated vertex", 2, [](Shape& s) { s.ring(PEPOLY, {0, 0, 10, 0, 10, 0, 10, 10, 0, 10}); }},
      {"bow tie", 2, [](Shape& s) { s.ring(PEPOLY, {0, 0, 10, 10, 10, 0, 0, 10}); }},
      {"edges touch", 2, [](Shape& s) { s.ring(PEPOLY, {0, 0, 20, 0, 20, 20, 10, 0, 0, 20}); }},
      {"void of kind PECIRCLE", 3, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).circle(PECIRCLE, 50, 50, 5);
       }},
      {"void ring of two vertices", 3, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).ring(PEPGVOID, {10, 10, 20, 20});
       }},
      {"two voids touch", 4, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100})
             .ring(PEPGVOID, {10, 10, 30, 10, 30, 30, 10, 30})
             .ring(PEPGVOID, {30, 20, 50, 20, 50, 40});
       }},
      {"voids nest", 4, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100})
             .ring(PEPGVOID, {10, 10, 60, 10, 60, 60, 10, 60})
             .ring(PEPGVOID, {20, 20, 30, 20, 30, 30});
       }},
      {"circle voids overlap", 4, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100})
             .circle(PECIVOID, 40, 50, 10)
             .circle(PECIVOID, 55, 50, 10);
       }},
      {"circle void in a ring void", 4, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100})
             .ring(PEPGVOID, {10, 10, 60, 10, 60, 60, 10, 60})
             .circle(PECIVOID, 30, 30, 5);
       }},
      {"void shares a point with the outline", 5, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).ring(PEPGVOID, {0, 0, 20, 10, 10, 20});
       }},
      {"circle void crosses an edge", 5, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).circle(PECIVOID, 95, 50, 10);
       }},
      {"void outside", 6, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).ring(PEPGVOID, {200, 0, 220, 0, 210, 10});
       }},
      {"circle void outside", 6, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).circle(PECIVOID, 300, 50, 10);
       }},
      {"outline code wins over a bad void", 2, [](Shape& s) {
         s.ring(PEPOLY, {0, 0, 10, 10, 10, 0, 0, 10}).circle(PECIRCLE, 5, 5, 1);
       }},
  };
  for (auto& c : cases) {
    Shape s;
    c.build(s);
    EXPECT_EQ(agchkpg(s.head), c.want) << c.what;
  }
}

}  // namespace

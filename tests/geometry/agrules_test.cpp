// Values that pin single rules of the contact, distance and meeting tests:
// each input is one where a plausible other rule (a radius taken for a
// diameter, < for <=, a floor for a truncation, a tie broken the other way)
// gives another answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "boarddb/elements.h"
#include "geometry/agarc.h"
#include "geometry/agpoly.h"

namespace {

Agarc arc(int16_t sx, int16_t sy, int16_t ex, int16_t ey, int16_t cx, int16_t cy, int16_t w = 0) {
  Agarc a{};
  a.x1 = sx, a.y1 = sy, a.x2 = ex, a.y2 = ey, a.cx = cx, a.cy = cy, a.width = w;
  return a;
}

// A shape list from plain vectors; freed with agfrplls.
struct Shape {
  Agnode* head = nullptr;
  Agnode* tail = nullptr;
  ~Shape() { agfrplls(head); }
  Shape& ring(int16_t type, std::initializer_list<int16_t> xy) {
    Agnode* n = nullptr;
    EXPECT_EQ(agalnode(type, &n), 0);
    n->count = int16_t(xy.size() / 2);
    EXPECT_EQ(agalpnts(n->count, &n->points), 0);
    int i = 0;
    for (int16_t v : xy) n->points[i++] = v;
    agbbnode(n);
    link(n);
    return *this;
  }
  Shape& circle(int16_t type, int16_t cx, int16_t cy, int16_t count) {
    Agnode* n = nullptr;
    EXPECT_EQ(agalnode(type, &n), 0);
    n->count = count;
    EXPECT_EQ(agalpnts(1, &n->points), 0);
    n->points[0] = cx;
    n->points[1] = cy;
    agbbnode(n);
    link(n);
    return *this;
  }
  void link(Agnode* n) {
    if (tail) tail->next = n;
    else head = n;
    tail = n;
  }
};

TEST(Agrules, PolygonsCirclesAndRings) {
  // A small triangle 12 to 14 from the centre of a circle void of count 20
  // in a square.
  Shape tri, sq;
  tri.ring(PEPOLY, {62, 50, 64, 50, 63, 52});
  sq.ring(PEPOLY, {0, 0, 100, 0, 100, 100, 0, 100}).circle(PECIVOID, 50, 50, 20);
  EXPECT_EQ(agopgpg(tri.head, sq.head), 0);
  // A ring whose nearest point (4, 4) is 5.66 from the centre of a circle
  // of diameter 11 (half 5.5): distance within the half diameter counts.
  const int16_t ring[6] = {4, 4, 5, 3, 3, 5};
  EXPECT_EQ(agopyci(3, ring, 3, 3, 5, 5, 0, 0, 11), 1);
  // Circle classes: diameters 20 and 5, centres 13 apart (10 + 2 < 13).
  EXPECT_EQ(agocicx(0, 0, 20, 13, 0, 5), 0);
}

TEST(Agrules, Arcs) {
  // Quarter circles of radius 10 and width 3 whose ends are 3 apart.
  Agarc a3 = arc(0, 10, 10, 0, 0, 0, 3), b3 = arc(13, 0, 23, 10, 23, 0, 3);
  EXPECT_EQ(agoarar(&a3, &b3), 1);
  // Tangent circles: one meeting point.
  Agarc a = arc(0, 10, 10, 0, 0, 0), b = arc(20, -10, 20, 10, 20, 0);
  int32_t p[4] = {0, 0, 0, 0};
  EXPECT_EQ(agxarar(&a, &b, &p[0], &p[1], &p[2], &p[3]), 1);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 0);
  // A segment from the centre to a point of the arc meets it there.
  Agarc a0 = arc(0, 10, 10, 0, 0, 0);
  EXPECT_EQ(agxlsar(0, 0, 6, 8, &a0, &p[0], &p[1], &p[2], &p[3]), 1);
  EXPECT_EQ(p[0], 6);
  EXPECT_EQ(p[1], 8);
  // Width 4 against the circle (5, 5) of diameter 30.
  Agarc a4 = arc(0, 10, 10, 0, 0, 0, 4);
  EXPECT_EQ(agdarci(&a4, 5, 5, 30), 8);
  EXPECT_EQ(agociar(&a4, 5, 5, 30), 2);
  EXPECT_EQ(agcrtar(-20, -20, 20, 20, &a4), 0);
  EXPECT_EQ(agoptar(12, 0, &a4), 3);
  EXPECT_EQ(aginsum(3, 3, 3), 1);
  // Two whole circles of radius 10, centres 10 apart.
  Agarc c1 = arc(10, 0, 10, 0, 0, 0), c2 = arc(20, 0, 20, 0, 10, 0);
  EXPECT_EQ(agxarar(&c1, &c2, &p[0], &p[1], &p[2], &p[3]), 3);
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[1], 9);
  EXPECT_EQ(p[2], 5);
  EXPECT_EQ(p[3], -9);
  // (8, 6) lies on the circle but outside the sweep from (10, 0) to (0, 10).
  Agarc back = arc(10, 0, 0, 10, 0, 0);
  EXPECT_EQ(agptonar(8, 6, &back), 0);
}

// The point (0, 0) against the widest arc: centre (32767, -32768), radius
// 65535, from due west of the centre to due north of it; (0, 0) lies
// north-west of the centre, inside the sweep, at the whole distance 46340
// (agdptpt of 46340.26), so the distance to the centre line is
// 65535 - 46340 = 19195.
TEST(Agrules, DistanceToTheWidestArc) {
  Agarc a = arc(-32768, -32768, 32767, 32767, 32767, -32768);
  EXPECT_EQ(agdptar(0, 0, &a), 19195);
}

}  // namespace

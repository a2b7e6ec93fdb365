// Table tests of the arc layer: the quadrant walk of the box over every start
// quadrant (against an angle oracle), sweep membership, circle classes,
// meeting points, distances, contact tests and the fatal path.
#include "geometry/agarc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

Agarc arc(int16_t sx, int16_t sy, int16_t ex, int16_t ey, int16_t cx, int16_t cy, int16_t w = 0) {
  Agarc a{};
  a.x1 = sx, a.y1 = sy, a.x2 = ex, a.y2 = ey, a.cx = cx, a.cy = cy, a.width = w;
  a.flags = 0;
  return a;
}

// Clockwise angle from direction s to direction v, in [0, 2 pi).
double cwangle(double sx, double sy, double vx, double vy) {
  double d = std::atan2(sy, sx) - std::atan2(vy, vx);
  while (d < 0) d += 2 * M_PI;
  while (d >= 2 * M_PI) d -= 2 * M_PI;
  if (d > 2 * M_PI - 1e-9) d = 0;
  return d;
}

// The twelve points of radius 10 with integer coordinates, covering all
// eight start codes (axes and the four quadrants).
const int16_t kRing10[12][2] = {{10, 0}, {8, 6},  {6, 8},    {0, 10},  {-6, 8}, {-8, 6},
                                {-10, 0}, {-8, -6}, {-6, -8}, {0, -10}, {6, -8}, {8, -6}};

TEST(Agarc, BoxWalksTheQuadrantsFromEveryStart) {
  const int16_t cx = 100, cy = -50;
  for (auto& s : kRing10)
    for (auto& e : kRing10) {
      Agarc a = arc(cx + s[0], cy + s[1], cx + e[0], cy + e[1], cx, cy);
      agarcbox(&a);
      ASSERT_TRUE(a.flags & AGARCBOX);
      // Oracle: the box of the ends and of every axis direction the
      // clockwise sweep passes (all four for a full circle).
      bool full = s[0] == e[0] && s[1] == e[1];
      double sweep = full ? 2 * M_PI : cwangle(s[0], s[1], e[0], e[1]);
      int32_t x0 = std::min(s[0], e[0]), x1 = std::max(s[0], e[0]);
      int32_t y0 = std::min(s[1], e[1]), y1 = std::max(s[1], e[1]);
      const int axes[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
      for (auto& ax : axes)
        if (cwangle(s[0], s[1], ax[0], ax[1]) <= sweep + 1e-9) {
          x0 = std::min(x0, 10 * ax[0]), x1 = std::max(x1, 10 * ax[0]);
          y0 = std::min(y0, 10 * ax[1]), y1 = std::max(y1, 10 * ax[1]);
        }
      EXPECT_EQ(a.xmin, cx + x0) << s[0] << "," << s[1] << " -> " << e[0] << "," << e[1];
      EXPECT_EQ(a.ymin, cy + y0) << s[0] << "," << s[1] << " -> " << e[0] << "," << e[1];
      EXPECT_EQ(a.xmax, cx + x1) << s[0] << "," << s[1] << " -> " << e[0] << "," << e[1];
      EXPECT_EQ(a.ymax, cy + y1) << s[0] << "," << s[1] << " -> " << e[0] << "," << e[1];
    }
}

TEST(Agarc, BoxAndSweepEdgeCases) {
  Agarc a = arc(10, 0, 0, 10, 0, 0);  // three quarters through -y and -x
  agarcbox(&a);
  EXPECT_EQ(a.xmin, -10);
  EXPECT_EQ(a.ymin, -10);
  EXPECT_EQ(a.xmax, 10);
  EXPECT_EQ(a.ymax, 10);
  EXPECT_EQ(aginswdr(0, -1, &a), 1);
  EXPECT_EQ(aginswdr(1, 1, &a), 0);
  Agarc b = arc(0, 10, 10, 0, 0, 0);  // the first quadrant
  agarcbox(&b);
  EXPECT_EQ(b.xmin, 0);
  EXPECT_EQ(b.ymin, 0);
  EXPECT_EQ(b.xmax, 10);
  EXPECT_EQ(b.ymax, 10);
  EXPECT_EQ(aginswdr(1, 1, &b), 1);
  EXPECT_EQ(aginswdr(0, 1, &b), 1);   // the ends are included
  EXPECT_EQ(aginswdr(1, 0, &b), 1);
  EXPECT_EQ(aginswdr(-1, 1, &b), 0);
  Agarc f = arc(6, 8, 6, 8, 0, 0);    // full circle
  agarcbox(&f);
  EXPECT_EQ(f.xmin, -10);
  EXPECT_EQ(f.ymin, -10);
  EXPECT_EQ(f.xmax, 10);
  EXPECT_EQ(f.ymax, 10);
  for (int vx = -2; vx <= 2; vx++)
    for (int vy = -2; vy <= 2; vy++) EXPECT_EQ(aginswdr(vx, vy, &f), 1);
  Agarc h = arc(10, 0, -10, 0, 0, 0);  // half turn through -y
  EXPECT_EQ(aginswdr(0, -1, &h), 1);
  EXPECT_EQ(aginswdr(0, 1, &h), 0);
  EXPECT_EQ(aginswdr(-1, 0, &h), 1);
  // agbbarc grows the centre line's box by (width + 1) >> 1.
  Agarc w = arc(0, 10, 10, 0, 0, 0, 5);
  int32_t x0, y0, x1, y1;
  agbbarc(&w, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, -3);
  EXPECT_EQ(y0, -3);
  EXPECT_EQ(x1, 13);
  EXPECT_EQ(y1, 13);
  // The record is completed lazily and kept.
  Agarc r = arc(3, 4, -4, 3, 0, 0);
  EXPECT_EQ(agarcrad(&r), 5);
  EXPECT_EQ(r.flags, AGARCBOX | AGARCRAD);
  EXPECT_EQ(r.r2, 25);
  EXPECT_EQ(r.cross, 3 * 3 - (-4) * 4);
}

TEST(Agarc, SweepMatchesTheAngleOracle) {
  for (auto& s : kRing10)
    for (auto& e : kRing10) {
      Agarc a = arc(s[0], s[1], e[0], e[1], 0, 0);
      bool full = s[0] == e[0] && s[1] == e[1];
      double sweep = full ? 2 * M_PI : cwangle(s[0], s[1], e[0], e[1]);
      for (int vx = -3; vx <= 3; vx++)
        for (int vy = -3; vy <= 3; vy++) {
          if (!vx && !vy) continue;
          bool in = cwangle(s[0], s[1], vx, vy) <= sweep + 1e-9;
          EXPECT_EQ(aginswdr(vx, vy, &a), in ? 1 : 0)
              << s[0] << "," << s[1] << " -> " << e[0] << "," << e[1] << " v " << vx << "," << vy;
        }
    }
}

TEST(Agarc, WideRecordsAtTheRangeEnds) {
  // Vectors and radius of an arc whose ends lie at opposite corners.
  Agarc a = arc(-32768, -32768, 32767, 32767, 32767, -32768);
  EXPECT_EQ(agarcrad(&a), 65535);
  EXPECT_EQ(a.dx1, -65535);
  EXPECT_EQ(a.dy2, 65535);
  EXPECT_EQ(a.xmin, -32768);
  EXPECT_EQ(a.ymax, 32767);
  EXPECT_EQ(agdptar(0, 0, &a), 19195);  // 65535 - 46340 (see agrules_test)
}

TEST(Agarc, FatalPrintsAndWaitsOnlyWhenInteractive) {
  static int waits;
  waits = 0;
  Agkeywait counter = [] { return ++waits; };
  pffflush(pfstdout());
  testing::internal::CaptureStdout();
  Agarc a = arc(5, 5, 10, 5, 5, 5);  // start at the centre: twice
  agarcbox(&a);
  EXPECT_EQ(a.xmin, 5);
  EXPECT_EQ(a.xmax, 10);
  EXPECT_EQ(waits, 0);  // a command-line run never waits
  agsetfatal(0, counter);
  Agarc b = arc(5, 5, 5, 5, 5, 5);  // also the end: once
  agarcbox(&b);
  EXPECT_EQ(waits, 0);
  agsetfatal(1, counter);
  EXPECT_EQ(agfatal(), 1);
  EXPECT_EQ(waits, 1);
  agsetfatal(1, nullptr);  // no key source installed
  EXPECT_EQ(agfatal(), 1);
  agsetfatal(0, nullptr);
  pffflush(pfstdout());
  std::string out = testing::internal::GetCapturedStdout();
  std::string line = "\nFATAL error in AG library.";
  EXPECT_EQ(out, line + line + line + line + line);
}

TEST(Agarc, CircleClasses) {
  EXPECT_EQ(agocicx(0, 0, 20, 0, 0, 21), 6);
  EXPECT_EQ(agocicx(0, 0, 21, 0, 0, 20), 6);
  EXPECT_EQ(agocicx(0, 0, 20, 0, 0, 24), 2);
  EXPECT_EQ(agocicx(0, 0, 24, 0, 0, 20), 5);
  EXPECT_EQ(agocicx(0, 0, 20, 15, 0, 20), 1);
  EXPECT_EQ(agocicx(0, 0, 20, 20, 0, 20), 1);  // touching
  EXPECT_EQ(agocicx(0, 0, 20, 21, 0, 20), 0);
  EXPECT_EQ(agocicx(0, 0, 20, 14, 14, 7), 0);  // boxes overlap, (27 >> 1) < 19
  EXPECT_EQ(agocicx(1, 0, 10, 0, 0, 20), 2);
  EXPECT_EQ(agocicx(1, 0, 20, 0, 0, 10), 5);
  EXPECT_EQ(agolscr(-20, 0, 20, 0, 0, 0, 100), 1);
  EXPECT_EQ(agolscr(-3, 0, 3, 0, 0, 0, 100), 2);
  EXPECT_EQ(agolscr(-20, 10, 20, 10, 0, 0, 100), 1);
  EXPECT_EQ(agolscr(-20, 11, 20, 11, 0, 0, 100), 0);
}

TEST(Agarc, MeetingPoints) {
  int32_t p[4] = {0, 0, 0, 0};
  // Same circle, overlapping over the quarter from +x to -y: A's end lies
  // on B (8), B's start on A (0x10); no crossing point.
  Agarc a = arc(0, 10, 0, -10, 0, 0), b = arc(10, 0, -10, 0, 0, 0);
  EXPECT_EQ(agxarar(&a, &b, &p[0], &p[1], &p[2], &p[3]), AGXAEND | AGXBSTART);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], -10);
  // Circles crossing at (5, +-8.66); only the upper point lies in both sweeps.
  Agarc c = arc(0, 10, 10, 0, 0, 0), d = arc(0, 0, 10, 10, 10, 0);
  EXPECT_EQ(agxarar(&c, &d, &p[0], &p[1], &p[2], &p[3]), AGXPT1);
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[1], 9);
  EXPECT_EQ(agtarar(&c, &d), 1);
  Agarc far = arc(100, 110, 110, 100, 100, 100);
  EXPECT_EQ(agtarar(&c, &far), 0);
  // A line crossing the circle twice, once inside the sweep.
  EXPECT_EQ(agxlsar(-20, 5, 20, 5, &c, &p[0], &p[1], &p[2], &p[3]), AGXPT1);
  EXPECT_EQ(p[0], 9);
  EXPECT_EQ(p[1], 5);
  // Both crossings inside a half-circle sweep.
  Agarc top = arc(-10, 0, 10, 0, 0, 0);
  EXPECT_EQ(agxlsar(-20, 5, 20, 5, &top, &p[0], &p[1], &p[2], &p[3]), AGXPT1 | AGXPT2);
  EXPECT_EQ(p[0], -9);
  EXPECT_EQ(p[2], 9);
  // The crossings lie beyond the segment's ends.
  EXPECT_EQ(agtlsar(-5, 5, 5, 5, &top), 0);
  EXPECT_EQ(agtlsar(-20, 15, 20, 15, &top), 0);
}

TEST(Agarc, PointsAndDistances) {
  Agarc a = arc(0, 10, 10, 0, 0, 0, 4);  // first quadrant, width 4
  EXPECT_EQ(agptonar(0, 10, &a), 1);
  EXPECT_EQ(agptonar(10, 0, &a), 2);
  EXPECT_EQ(agptonar(6, 8, &a), 3);
  EXPECT_EQ(agptonar(7, 7, &a), 0);     // 9.9 rounds down to 9
  EXPECT_EQ(agptonar(-6, 8, &a), 0);
  EXPECT_EQ(agoptar(7, 7, &a), 3);      // within 4 >> 1
  EXPECT_EQ(agoptar(12, 12, &a), 0);
  EXPECT_EQ(agoptar(30, 30, &a), 0);
  EXPECT_EQ(agsqptpt(1, 2, 4, 6), 25);
  EXPECT_EQ(agsqptar(0, 0, &a), 100);   // the centre: radius squared
  EXPECT_EQ(agsqptar(20, 20, &a), 324); // (10 - 28)^2
  EXPECT_EQ(agsqptar(0, -20, &a), 500); // beyond the sweep: the nearer end
  EXPECT_EQ(agdptar(0, -20, &a), 22);
  // A segment facing the middle of the arc: the normal path.
  EXPECT_EQ(agsqlsar(21, 0, 0, 21, &a), 16);  // (14 - 10)^2
  EXPECT_EQ(agdlsar(21, 0, 0, 21, &a), 4);
  EXPECT_EQ(agsqlsar(-5, 20, 5, 20, &a), 100);  // over the start
  EXPECT_EQ(agsqlsar(0, 0, 20, 0, &a), 0);      // through the end
  // A segment whose ends coincide is the point: the nearer end, not the
  // distance to the whole circle.
  EXPECT_EQ(agdlsar(0, -20, 0, -20, &a), 22);
  // Arc to arc on disjoint circles facing each other.
  Agarc b = arc(30, -10, 30, 10, 30, 0);
  EXPECT_EQ(agsqarar(&a, &b), 100);
  EXPECT_EQ(agdarar(&a, &b), 10);
  Agarc inner = arc(0, 5, 5, 0, 0, 0);  // concentric, inside
  EXPECT_EQ(agdarar(&a, &inner), 5);
  // Arc to circle.
  EXPECT_EQ(agdarci(&a, 20, 20, 10), 13);   // 28 - 10 - 5
  EXPECT_EQ(agdtarci(&a, 20, 20, 10), 13);
  EXPECT_EQ(agdarci(&a, 2, 2, 4), 6);       // small circle inside: 10 - 2 - 2
  EXPECT_EQ(agdtarci(&a, 2, 2, 4), 6);
  EXPECT_EQ(agdarci(&a, 0, 0, 40), 10);     // arc inside the circle
  EXPECT_EQ(agdtarci(&a, 0, 0, 40), 0);
  EXPECT_EQ(agdtarci(&a, 10, 10, 6), 1);    // 14 - 10 - 3
  EXPECT_EQ(agdtarci(&a, 7, 7, 6), 0);      // crossing
  // A ring with no edges has no nearest edge: the largest distance.
  const int16_t none[2] = {0, 0};
  EXPECT_EQ(agdpyar(&a, 0, none), 32767);
  const int16_t sq[8] = {20, -5, 30, -5, 30, 5, 20, 5};
  EXPECT_EQ(agdpyar(&a, 4, sq), 10);
}

TEST(Agarc, HalfWidths) {
  EXPECT_EQ(agclhalf(10, 5), 8);
  EXPECT_EQ(agclhalf(1, 5), 0);
  EXPECT_EQ(aginhalf(2, 4), 1);
  EXPECT_EQ(aginhalf(3, 4), 0);
  EXPECT_EQ(aginhalf(2, 5), 1);
  EXPECT_EQ(aginhalf(3, 5), 0);
  EXPECT_EQ(aginsum(7, 7, 8), 1);
  EXPECT_EQ(aginsum(8, 7, 8), 0);
  EXPECT_EQ(aginsum(3, 3, 4), 1);
  EXPECT_EQ(aginsum(4, 3, 4), 0);
  Agarc a = arc(0, 10, 10, 0, 0, 0, 4), b = arc(30, -10, 30, 10, 30, 0, 6);
  EXPECT_EQ(agcarar(&a, &b), 5);              // 10 - (4 + 6) / 2
  EXPECT_EQ(agclsar(21, 0, 0, 21, 3, &a), 1); // 4 - (3 + 4) / 2
  EXPECT_EQ(agcarci(&a, 20, 20, 10), 11);     // 13 - 2
  EXPECT_EQ(agcrtar(20, -5, 30, 5, &a), 8);   // 10 - 2
  EXPECT_EQ(agcrtar(-5, -5, 5, 5, &a), 1);    // corner (5, 5): 3 - 2
  EXPECT_EQ(agcrtar(5, 5, 15, 15, &a), 0);    // the arc meets the rectangle
}

TEST(Agarc, ContactTests) {
  Agarc a = arc(0, 10, 10, 0, 0, 0, 4);
  EXPECT_EQ(agolsar(21, 0, 0, 21, &a), 0);    // 4 > 2
  EXPECT_EQ(agolsar(19, 0, 0, 19, &a), 0);    // 13.4 rounds to 13: 3 > 2
  EXPECT_EQ(agolsar(17, 0, 0, 17, &a), 1);    // 12.0: 2 <= 2
  EXPECT_EQ(agoarci(&a, 20, 20, 10), 0);
  EXPECT_EQ(agoarci(&a, 10, 10, 6), 0);
  EXPECT_EQ(agoarci(&a, 7, 7, 6), 1);
  EXPECT_EQ(agoarci(&a, 0, 0, 40), 2);
  EXPECT_EQ(agoarci(&a, 0, 0, 20), 6);
  EXPECT_EQ(agoarci(&a, 2, 2, 4), 0);         // inside the arc's circle
  EXPECT_EQ(agociar(&a, 2, 2, 4), 0);
  EXPECT_EQ(agociar(&a, 0, 0, 14), 0);        // 10 - 7 = 3 beyond the half width
  EXPECT_EQ(agociar(&a, 0, 0, 16), 1);        // 10 - 8 = 2 within it
  EXPECT_EQ(agociar(&a, 0, 0, 40), 2);
  EXPECT_EQ(agociar(&a, 0, 0, 20), 6);
  const int16_t big[8] = {-50, -50, 50, -50, 50, 50, -50, 50};
  const int16_t cut[8] = {5, -5, 15, -5, 15, 5, 5, 5};
  const int16_t side[8] = {12, -5, 20, -5, 20, 5, 12, 5};
  EXPECT_EQ(agopyar(&a, 4, big, -50, -50, 50, 50), 2);
  EXPECT_EQ(agopyar(&a, 4, cut, 5, -5, 15, 5), 1);
  EXPECT_EQ(agopyar(&a, 4, side, 12, -5, 20, 5), 0);
  EXPECT_EQ(agopyarw(&a, 4, side, 12, -5, 20, 5), 1);  // 2 away, half width 2
  Agarc thin = arc(0, 10, 10, 0, 0, 0, 2);
  EXPECT_EQ(agopyarw(&thin, 4, side, 12, -5, 20, 5), 0);
  Agarc b = arc(30, -10, 30, 10, 30, 0, 6);
  EXPECT_EQ(agoarar(&a, &b), 0);
  b.width = 16;
  EXPECT_EQ(agoarar(&a, &b), 1);              // 10 <= (4 + 16) / 2
}

TEST(Agarc, ArcAgainstPolygonWithVoids) {
  // Outline +-50 with a circle void of radius 10 and a ring void.
  Agnode ring{}, civ{}, pv{};
  int16_t outline[8] = {-50, -50, 50, -50, 50, 50, -50, 50};
  int16_t centre[2] = {0, 0};
  int16_t hole[8] = {20, 20, 40, 20, 40, 40, 20, 40};
  ring.type = PEPOLY, ring.count = 4, ring.points = outline, ring.next = &civ;
  civ.type = PECIVOID, civ.count = 10, civ.points = centre, civ.next = &pv;
  pv.type = PEPGVOID, pv.count = 4, pv.points = hole;
  agbbnode(&ring);
  agbbnode(&civ);
  agbbnode(&pv);
  Agarc in = arc(0, 25, 25, 0, 0, 0, 2);      // in the copper
  EXPECT_EQ(agoarpg(&in, &ring), 2);
  Agarc cut = arc(0, 30, 30, 0, 0, 0, 2);     // crosses the ring void
  EXPECT_EQ(agoarpg(&cut, &ring), 1);
  Agarc inv = arc(0, 5, 5, 0, 0, 0, 2);       // inside the circle void
  EXPECT_EQ(agoarpg(&inv, &ring), 0);
  Agarc out = arc(0, 60, 60, 0, 0, 0, 2);
  EXPECT_EQ(agoarpg(&out, &ring), 1);         // crosses the outline
  // An arc lying on the circle void's outline is concentric with it (6),
  // which the void walk leaves as inside (2).
  Agarc on = arc(0, 10, 10, 0, 0, 0, 2);
  EXPECT_EQ(agociar(&on, 0, 0, 20), 6);
  EXPECT_EQ(agoarpg(&on, &ring), 2);
}

}  // namespace

// Clearances to polygons with voids and to arcs: the cases worked by hand,
// each pair put to chkpair as the sweep puts it (the first shape first),
// with the error records it writes.
#include <gtest/gtest.h>

#include "swpfix.h"

namespace chktest {
namespace {

// Tests queue two shapes, put them to chkpair in queueing order through pair, and compare the
// records with shapes built by ln and cc. Records and shapes are kept apart: clearing or popping
// shapes leaves the earlier records in place, so a second pair call in the same test returns the
// old records followed by the new ones, and sizes and indexes count on.
class Pgar : public Sweep {
 protected:
  // The pair of the first two shapes; the records written.
  std::vector<Errdef> pair(int16_t rule, int* result = nullptr) {
    const int r = chkpair(shapes[0], shapes[1], rule);
    if (result) *result = r;
    return records();
  }
  // The low byte of the width tells the two line forms apart: with width 8, spacing gives 0x0801
  // and the other form 0x0800. Polygon edges are expected in the second form with width 0, hence
  // the defaults.
  static Gsp ln(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w = 0, bool spacing = false) {
    Gsp g;
    if (spacing) mvln2gsp(x1, y1, x2, y2, w, &g);
    else mvlf2gsp(x1, y1, x2, y2, w, &g);
    return g;
  }
  static Gsp cc(int16_t x, int16_t y, int16_t r) {
    Gsp g;
    mvcc2gsp(x, y, r, &g);
    return g;
  }
  static bool same(const Gsp& a, const Gsp& b) {
    return a.shptyp == b.shptyp && a.width == b.width && a.sx == b.sx && a.sy == b.sy && a.ex == b.ex && a.ey == b.ey;
  }
  // Vertex order matters: a record names an edge by its end points in walking order, so the right
  // side is (100, 0) to (100, 100), not the reverse.
  const Pts square{0, 0, 100, 0, 100, 100, 0, 100};
};

TEST_F(Pgar, TraceNearCopperEdge) {
  poly(DRC_SHAPE, -1, square);
  line(DRC_TRACE, 1, 110, 50, 200, 50, 8);
  const std::vector<Errdef> r = pair(10);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 6);  // 10 - 4
  EXPECT_EQ(r[0].enttyp1, DRC_SHAPE);
  EXPECT_EQ(r[0].enttyp2, DRC_TRACE);
  EXPECT_TRUE(same(r[0].shape1, ln(100, 0, 100, 100))) << show(r[0]);
  EXPECT_TRUE(same(r[0].shape2, ln(110, 50, 200, 50, 8, true))) << pen(r[0]);
  shapes.clear();
  poly(DRC_SHAPE, -1, square);
  // The gap is now 20 - 4 = 16, above the rule of 10, so the count stays at the one record left
  // from the first pair.
  line(DRC_TRACE, 1, 120, 50, 200, 50, 8);
  EXPECT_EQ(pair(10).size(), 1u);  // nothing more
}

// The circle is 50 - 10 = 40 from each side, well clear of the rule, yet it lies in the copper.
// That is recorded once, with value 0, against the polygon's first edge.
TEST_F(Pgar, CircleInsideCopper) {
  poly(DRC_SHAPE, -1, square);
  circle(DRC_PAD, 1, 50, 50, 10);
  const std::vector<Errdef> r = pair(10);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 0);
  EXPECT_TRUE(same(r[0].shape1, ln(0, 0, 100, 0))) << show(r[0]);
  EXPECT_TRUE(same(r[0].shape2, cc(50, 50, 10)));
}

TEST_F(Pgar, RectangleInCopperAndInAVoid) {
  const Pts hole{60, 60, 90, 60, 90, 90, 60, 90};
  poly(DRC_SHAPE, -1, square, {hole});
  rect(DRC_PAD, 1, {10, 10, 20, 20});
  std::vector<Errdef> r = pair(10);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 0);
  EXPECT_TRUE(same(r[0].shape1, ln(0, 0, 100, 0))) << show(r[0]);
  // Inside the void: only its edges 5 away are recorded.
  shapes.pop_back();
  // The left and bottom sides are 65 - 60 = 5 from the void, the right and top 90 - 80 = 10. A gap
  // equal to the rule is no error, so two records join the earlier one, in the order of the void's
  // edges.
  rect(DRC_PAD, 1, {65, 65, 80, 80});
  r = pair(10);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].value, 5);
  EXPECT_TRUE(same(r[1].shape1, ln(60, 60, 90, 60))) << show(r[1]);
  EXPECT_EQ(r[2].value, 5);
  EXPECT_TRUE(same(r[2].shape1, ln(60, 90, 60, 60))) << show(r[2]);
  Gsp box;
  mvrc2gsp({65, 65, 80, 80}, &box);
  EXPECT_TRUE(same(r[2].shape2, box));
}

TEST_F(Pgar, TraceInACircleVoid) {
  const Pts big{0, 0, 200, 0, 200, 200, 0, 200};
  poly(DRC_SHAPE, -1, big, {}, {{{100, 100, 50}}});
  line(DRC_TRACE, 1, 90, 100, 110, 100, 10);  // 40 from the outline
  EXPECT_TRUE(pair(10).empty());
  shapes.pop_back();
  line(DRC_TRACE, 1, 90, 100, 140, 100, 10);  // the far end 10 from it
  std::vector<Errdef> r = pair(10);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 5);
  EXPECT_TRUE(same(r[0].shape1, cc(100, 100, 50))) << show(r[0]);
  shapes.pop_back();
  line(DRC_TRACE, 1, 90, 100, 160, 100, 10);  // crossing the void's outline
  r = pair(10);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].value, 0);
  EXPECT_TRUE(same(r[1].shape1, cc(100, 100, 50))) << show(r[1]);
}

TEST_F(Pgar, WideArcNearCopperEdge) {
  setrules(8, 8, 8, 8, 8);
  arc(DRC_TRACE, 1, 300, 50, 10, 350, 50, 300, 100);  // clockwise from (300, 100) to (350, 50)
  poly(DRC_SHAPE, -1, {362, 0, 462, 0, 462, 100, 362, 100});
  const std::vector<Errdef> r = pair(8);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 7);  // 12 - 5
  EXPECT_EQ(r[0].shape1.shptyp, GSP_ARC);
  // The arc's record holds its extent, not its centre or ends: 300 - 5 and 100 + 5, with half the
  // width of 10. The arc's coordinate record is reached through id1; the polygon edge has id 0.
  EXPECT_EQ(r[0].shape1.sx, 295);
  EXPECT_EQ(r[0].shape1.ey, 105);
  EXPECT_EQ(r[0].id1, shapes[0].pcpair);
  EXPECT_EQ(r[0].id2, 0);
  EXPECT_TRUE(same(r[0].shape2, ln(362, 100, 362, 0))) << show(r[0]);
}

TEST_F(Pgar, ArcClearances) {
  uint8_t a[ARCRECSIZ];
  crdarc(a, 0, 0, 4, 100, 0, 0, 100);
  EXPECT_EQ(dsccar({120, 0, 5}, a), 13);  // 20 - 5 - 2
  EXPECT_EQ(dstrar({106, -50, 106, 50, 4}, a), 2);  // 6 - (4 + 4) / 2
  EXPECT_EQ(dsrcar({110, -10, 120, 10}, a), 8);
  uint8_t b[ARCRECSIZ];
  crdarc(b, 0, 0, 6, 110, 0, 0, 110);
  EXPECT_EQ(dsarar(a, b), 5);  // 10 - (4 + 6) / 2
}

// The outlines cross at (100, 50) and (50, 100), and each crossing gives one record with the two
// edges that meet there. That a corner of each square lies inside the other adds no further
// record.
TEST_F(Pgar, OverlappingCopperOfTwoKinds) {
  poly(DRC_SHAPE, -1, square);
  poly(DRC_TRACE, 1, {50, 50, 150, 50, 150, 150, 50, 150});
  const std::vector<Errdef> r = pair(10);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(same(r[0].shape1, ln(100, 0, 100, 100))) << show(r[0]);
  EXPECT_TRUE(same(r[0].shape2, ln(50, 50, 150, 50))) << show(r[0]);
  EXPECT_TRUE(same(r[1].shape1, ln(100, 100, 0, 100))) << show(r[1]);
  EXPECT_TRUE(same(r[1].shape2, ln(50, 150, 50, 50))) << show(r[1]);
  EXPECT_EQ(r[1].enttyp1, DRC_SHAPE);
  EXPECT_EQ(r[1].enttyp2, DRC_TRACE);
}

TEST_F(Pgar, CopperCrossingAVoidIsRecordedOnce) {
  // Records against a void end the walk: no value-0 record on the first
  // edges follows them.
  poly(DRC_SHAPE, -1, {0, 0, 300, 0, 300, 300, 0, 300}, {{100, 100, 200, 100, 200, 200, 100, 200}});
  poly(DRC_TRACE, 1, {150, 150, 250, 150, 250, 250, 150, 250});
  const std::vector<Errdef> r = pair(10);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(same(r[0].shape1, ln(200, 100, 200, 200))) << show(r[0]);
  EXPECT_TRUE(same(r[0].shape2, ln(150, 150, 250, 150))) << show(r[0]);
  EXPECT_TRUE(same(r[1].shape1, ln(200, 200, 100, 200))) << show(r[1]);
  EXPECT_TRUE(same(r[1].shape2, ln(150, 250, 150, 150))) << show(r[1]);
}

TEST_F(Pgar, ArcCrossingAnEdgeGivesOneRecord) {
  arc(DRC_TRACE, 1, 0, 0, 10, 100, 0, 0, 100);
  // The arc has radius 100, so it passes y = 20 at an x of about 98, on the top edge. At x = 80 it
  // is at y = 60, above the polygon, so the left edge is not crossed.
  poly(DRC_SHAPE, -1, {80, -100, 200, -100, 200, 20, 80, 20});
  int c = 0;
  std::vector<Errdef> r = pair(10, &c);
  EXPECT_EQ(c, PAIRERR);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 0);
  EXPECT_EQ(r[0].shape1.shptyp, GSP_ARC);
  EXPECT_TRUE(same(r[0].shape2, ln(200, 20, 80, 20))) << show(r[0]);
  // A limit reached there stops the sweep.
  drcercnt = 400;
  // The crossing is the same as before, but with 400 errors counted its record is refused, and the
  // result changes from PAIRERR to PAIRSTOP.
  pair(10, &c);
  EXPECT_EQ(c, PAIRSTOP);
  EXPECT_EQ(maxerror, 1);
}

TEST_F(Pgar, LimitInsideAPolygonWalkIsKept) {
  poly(DRC_SHAPE, -1, square);
  poly(DRC_TRACE, 1, {50, 50, 150, 50, 150, 150, 50, 150});
  drcstat.sert2t = 74;  // room for one more trace to shape record
  int c = 0;
  // The squares cross twice. The first record takes the counter to 75, the second is refused, and
  // the walk ends without taking back the first.
  EXPECT_EQ(pair(10, &c).size(), 1u);
  EXPECT_EQ(c, PAIRSTOP);
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("Too many trace to trace or shape spacing errors:\n"
                                    "  Maximum allowed: 75  (Question TRACE TO TRACE SPACING rule).\n"));
}

TEST_F(Pgar, BoardLineIntoAPadPolygon) {
  const Pts pad{100, 0, 200, 0, 200, 100, 100, 100};
  poly(DRC_PAD, 1, pad);
  line(DRC_LINE, -1, 0, 50, 150, 50, 10);  // its end inside: exempt
  int c = 0;
  EXPECT_TRUE(pair(10, &c).empty());
  EXPECT_EQ(c, PAIREXEMPT);
  // Its start inside and its end outside: measured (crossing the edge).
  shapes.pop_back();
  line(DRC_LINE, -1, 150, 50, 300, 50, 10);
  const std::vector<Errdef> r = pair(10, &c);
  EXPECT_EQ(c, PAIRERR);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 0);
  EXPECT_EQ(r[0].enttyp2, DRC_LINE);
  EXPECT_TRUE(same(r[0].shape1, ln(200, 0, 200, 100))) << show(r[0]);
  // The arc joined end to end.
  shapes.clear();
  arc(DRC_TRACE, 1, 0, 0, 10, 100, 0, 0, 100);
  line(DRC_LINE, -1, 100, 0, 200, 0, 10);
  // The line starts where the arc starts, at (100, 0), which exempts the pair; the one record
  // counted is the crossing from before.
  EXPECT_TRUE(pair(10, &c).size() == 1u && c == PAIREXEMPT);
}

}  // namespace
}  // namespace chktest

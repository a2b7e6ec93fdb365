// Table tests of the segment, point and rectangle primitives: the integer
// rules (floors, truncations, halvings) and the boundaries of each class.
#include "geometry/agprim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// The result has to fit an int16_t, so the largest accepted input is 32767 squared. A negative
// input, or anything above that square, gives -1, which no real root can be.
TEST(Agprim, IsqrtFloorsAndRefusesOutOfRange) {
  // The pairs around 32767 * 32767 pin the upper limit: the square itself gives 32767, one less
  // drops to 32766 and one more is refused.
  const struct { int64_t n; int16_t want; } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4},
      {int64_t(32767) * 32767, 32767}, {int64_t(32767) * 32767 - 1, 32766},
      {int64_t(32767) * 32767 + 1, -1}, {-1, -1}, {INT64_MIN, -1}, {INT64_MAX, -1},
  };
  for (auto& c : cases) EXPECT_EQ(agisqrt(c.n), c.want) << c.n;
  // Floor property over a sweep of values, squares and their neighbours.
  for (int64_t r = 0; r <= 32767; r += 97) {
    // Steps of 97 end at r = 32689, so the sweep stays inside the accepted range. The very top is
    // covered by the table above.
    EXPECT_EQ(agisqrt(r * r), r);
    // At r = 0 the lower neighbour is -1, a refused input and not a floor case.
    if (r > 0) {
      EXPECT_EQ(agisqrt(r * r - 1), r - 1);
    }
    // r * r + r still lies below (r + 1) squared, which is r * r + 2r + 1, so the floor must stay
    // at r.
    EXPECT_EQ(agisqrt(r * r + r), r);
  }
}

// Ties are symmetric about zero: 2.5 goes to 3 and -2.5 to -3, where adding 0.5 and flooring would
// give -2 for the second.
TEST(Agprim, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(aground(2.5), 3);
  EXPECT_EQ(aground(-2.5), -3);
  EXPECT_EQ(aground(2.49), 2);
  EXPECT_EQ(aground(-2.49), -2);
  EXPECT_EQ(aground(-0.4), 0);
  EXPECT_EQ(aground(0.0), 0);
  // Values beyond int32_t are held at its ends. A plain C++ conversion of such a double would be
  // undefined.
  EXPECT_EQ(aground(1e300), INT32_MAX);
  EXPECT_EQ(aground(-1e300), INT32_MIN);
}

TEST(Agprim, PointDistanceRoundsDownAndSaturates) {
  EXPECT_EQ(agdptpt(0, 0, 3, 4), 5);
  EXPECT_EQ(agdptpt(0, 0, 1, 1), 1);
  EXPECT_EQ(agdptpt(0, 0, 2, 2), 2);  // 2.83
  EXPECT_EQ(agdptpt(7, -3, 7, 10), 13);
  EXPECT_EQ(agdptpt(-5, 2, 9, 2), 14);
  // Wide differences: a true distance, held at 32767, never -1 or wrapped.
  EXPECT_EQ(agdptpt(0, 0, 20000, 20000), 28284);
  // The true distance is about 42426, more than an int16_t can hold.
  EXPECT_EQ(agdptpt(0, 0, 30000, 30000), 32767);
  // The x difference alone is 65535, so it must be formed in a type wider than the coordinates.
  EXPECT_EQ(agdptpt(-32768, 0, 32767, 0), 32767);
  EXPECT_EQ(agdptpt(-32768, -32768, 32767, 32767), 32767);
  EXPECT_EQ(agdptpt(-16000, 0, 16000, 0), 32000);
}

// Result codes: 1 and 2 are the first and second end, 3 is the interior of an axis-parallel
// segment, 4 the interior of an oblique one, 5 is off the segment. A point on the line but past an
// end, such as (15, 30) for (0, 0)-(10, 20), is also 5. For a zero-length segment the first end
// wins.
TEST(Agprim, PointOnSegment) {
  const struct { int16_t s[4]; int16_t px, py; int want; } cases[] = {
      {{0, 0, 10, 0}, 0, 0, 1},     {{0, 0, 10, 0}, 10, 0, 2},   {{0, 0, 10, 0}, 5, 0, 3},
      {{0, 0, 10, 0}, 11, 0, 5},    {{0, 0, 10, 0}, 5, 1, 5},    {{3, -4, 3, 9}, 3, 0, 3},
      {{0, 0, 10, 20}, 5, 10, 4},   {{0, 0, 10, 20}, 5, 9, 5},   {{0, 0, 10, 20}, 15, 30, 5},
      {{0, 0, 0, 0}, 0, 0, 1},      {{-32768, -32768, 32767, 32767}, 0, 0, 4},
      {{-32768, -32768, 32767, 32767}, 0, 1, 5},
  };
  for (auto& c : cases)
    EXPECT_EQ(agptonls(c.s[0], c.s[1], c.s[2], c.s[3], c.px, c.py), c.want)
        << c.s[0] << "," << c.s[1] << " " << c.s[2] << "," << c.s[3] << " @ " << c.px << "," << c.py;
}

TEST(Agprim, RangeAxisAndLineAt) {
  int16_t lo, hi, fixc;
  int run, fixed;
  // The letter selects which coordinate of the two points is used, and the results come back
  // sorted: x values 9 and -3 give lo = -3, hi = 9.
  agrange(9, 2, -3, 7, 'x', &lo, &hi);
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 9);
  agrange(9, 2, -3, 7, 'y', &lo, &hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 7);
  // Both ends have x = 4, so the segment runs in y and x is the fixed axis. The run limits are
  // sorted although the ends are given high to low.
  agaxisls(4, 10, 4, -2, &run, &fixed, &lo, &hi, &fixc);
  EXPECT_EQ(run, 'y');
  EXPECT_EQ(fixed, 'x');
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(fixc, 4);
  agaxisls(8, 3, -1, 3, &run, &fixed, &lo, &hi, &fixc);
  EXPECT_EQ(run, 'x');
  EXPECT_EQ(fixed, 'y');
  EXPECT_EQ(fixc, 3);
  int32_t x, y;
  // y = 0 + (5 - 0) * 7 / 3 = 11 (35 / 3 truncated)
  ASSERT_EQ(aglnat(0, 0, 3, 7, 'x', 5, &x, &y), 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 11);
  // truncation toward zero for a negative quotient: -35 / 3 = -11
  aglnat(0, 0, 3, 7, 'x', -5, &x, &y);
  // Rounding down would give -12 here, so this separates truncation from a floor.
  EXPECT_EQ(y, -11);
  aglnat(0, 0, 3, 7, 'y', 10, &x, &y);
  EXPECT_EQ(x, 4);  // 30 / 7
  // A vertical line has no single y for a given x, and its x difference of 0 would be the divisor,
  // so the call reports -1.
  EXPECT_EQ(aglnat(2, 0, 2, 7, 'x', 5, &x, &y), -1);
  // A line value beyond the 16-bit range is given, not wrapped.
  aglnat(0, 0, 1, 2, 'x', 32767, &x, &y);
  EXPECT_EQ(y, 65534);
}

// Foot codes: 1 is before the first end, 2 is past the second, 3 is within an axis-parallel
// segment, 4 is within an oblique one. The distance is checked only for code 3. A zero-length
// segment gives 1.
TEST(Agprim, FootAndDistancePointSegment) {
  int16_t d = -1;
  EXPECT_EQ(agfootls(3, 3, 3, 3, 9, 9, &d), 1);
  EXPECT_EQ(agfootls(0, 0, 10, 0, 5, 5, &d), 3);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(agfootls(0, 0, 10, 0, -1, 5, &d), 1);
  EXPECT_EQ(agfootls(0, 0, 10, 0, 11, 5, &d), 2);
  // The ends are not sorted: this segment runs downward from y = 10, so a point at y = 12 lies
  // before the first end.
  EXPECT_EQ(agfootls(0, 10, 0, 0, 3, 12, &d), 1);
  EXPECT_EQ(agfootls(0, 0, 10, 10, -1, -2, &d), 1);  // dot < 0
  // The dot product is 11 * 10 + 10 * 10 = 210 against a squared length L of 200.
  EXPECT_EQ(agfootls(0, 0, 10, 10, 11, 10, &d), 2);  // dot > L
  EXPECT_EQ(agfootls(0, 0, 10, 10, 10, 0, &d), 4);   // dot = L / 2
  EXPECT_EQ(agfootls(0, 0, 10, 10, 20, 0, &d), 4);   // dot = L: still inside
  // Axis distance is wide: opposite ends of the range saturate.
  EXPECT_EQ(agfootls(-32768, -32768, 32767, -32768, 0, 32767, &d), 3);
  EXPECT_EQ(d, 32767);

  EXPECT_EQ(agdlspt(0, 0, 10, 0, 5, 5), 5);
  EXPECT_EQ(agdlspt(0, 0, 10, 0, 15, 0), 5);
  EXPECT_EQ(agdlspt(0, 0, 10, 0, -3, 4), 5);
  EXPECT_EQ(agdlspt(3, 3, 3, 3, 6, 7), 5);  // a point
  // The dot product 36 is within the squared length 45, so the foot is inside and the distance is
  // 18 / sqrt(45).
  EXPECT_EQ(agdlspt(0, 0, 3, 6, 0, 6), 2);  // perpendicular 2.68 truncated
  EXPECT_EQ(agdlspt(0, 0, 1, 2, 0, 6), 4);  // beyond the end: (1, 2) is 4.12 away
}

// The point comes first here, and the distance is to the endless line, not the segment. Point (0,
// 6) gives 2 here, while agdlspt gives 4 for the same points because the foot lies past the end.
TEST(Agprim, PerpendicularDistanceTruncates) {
  // Line through (0, 0) and (1, 2): |py - 2 px| / sqrt 5.
  EXPECT_EQ(agdprpt(0, 6, 0, 0, 1, 2), 2);  // 2.683
  EXPECT_EQ(agdprpt(0, 2, 0, 0, 1, 2), 0);  // 0.894
  EXPECT_EQ(agdprpt(0, 7, 0, 0, 1, 2), 3);  // 3.130
  EXPECT_EQ(agdprpt(3, 4, 0, 0, 0, 0), 5);  // degenerate: the point
  // 64-bit cross terms near the range's corners.
  EXPECT_EQ(agdprpt(32767, -32768, -32768, -32768, 32767, 32767), 32767);
  // The cross term is 65535 * 65535 = 4294836225, beyond a signed 32-bit value. The true distance
  // of about 46340 is then held at 32767.
  EXPECT_EQ(agdprpt(-32768, 32767, -32768, -32768, 32767, 32767), 32767);
}

TEST(Agprim, SquaredDistanceToSegment) {
  EXPECT_EQ(agsqlspt(0, 0, 10, 0, 5, 3), 9);
  EXPECT_EQ(agsqlspt(0, 0, 10, 0, 13, 4), 25);
  EXPECT_EQ(agsqlspt(0, 0, 10, 0, -3, -4), 25);
  EXPECT_EQ(agsqlspt(2, 2, 2, 2, 5, 6), 25);
  EXPECT_EQ(agsqlspt(0, 0, 10, 10, 10, 0), 50);
  // The cross product is 15 and the squared length 10, so 225 / 10 = 22.5 loses its fraction.
  EXPECT_EQ(agsqlspt(0, 0, 3, 1, 0, 5), 22);  // 22.5 truncated
  // Unlike the plain distances, the squared one is not held at 32767; this value needs more than
  // 32 bits.
  EXPECT_EQ(agsqlspt(-32768, -32768, -32768, -32768, 32767, 32767), int64_t(65535) * 65535 * 2);
}

// Box tests count touching as overlap and accept ends in either order. The crossing test also
// counts touching, but overlapping boxes alone are not enough, as the parallel oblique pair shows.
TEST(Agprim, BoxAndCrossingTests) {
  EXPECT_EQ(agbblsls(0, 0, 10, 10, 10, 10, 20, 30), 1);  // corners touch
  EXPECT_EQ(agbblsls(0, 0, 10, 10, 11, 0, 20, 30), 0);
  EXPECT_EQ(agbblsls(0, 10, 10, 0, 0, 11, 10, 20), 0);
  EXPECT_EQ(agbblsls(0, 0, 10, 10, 5, -5, 6, 20), 1);

  const struct { int16_t a[4], b[4]; int want; } cross[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 0}, 1},   // X
      {{0, 0, 10, 0}, {5, 0, 5, 9}, 1},      // T: an end on the other
      {{0, 0, 10, 0}, {5, 1, 5, 9}, 0},      // T missing by one
      {{0, 0, 10, 10}, {5, 5, 20, 20}, 1},   // collinear overlapping
      {{0, 0, 10, 10}, {11, 11, 20, 20}, 0}, // collinear disjoint: box apart
      {{0, 0, 10, 0}, {0, 1, 10, 1}, 0},     // parallel
      {{0, 0, 10, 10}, {10, 10, 20, 0}, 1},  // shared end
      {{0, 0, 10, 10}, {1, 0, 11, 10}, 0},   // parallel oblique
  };
  for (auto& c : cross) {
    EXPECT_EQ(agcrsls(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.want);
    // Swapping the segments and reversing both must not change the answer.
    EXPECT_EQ(agcrsls(c.b[2], c.b[3], c.b[0], c.b[1], c.a[0], c.a[1], c.a[2], c.a[3]), c.want);
  }
  // agcrspt has no box test: collinear disjoint segments still count.
  int16_t x = 0, y = 0;
  // A caller that needs a real meeting must check the boxes as well; agcrsls gives 0 for this same
  // pair.
  EXPECT_EQ(agcrspt(0, 0, 10, 10, 11, 11, 20, 20, 0, &x, &y), 1);
}

TEST(Agprim, CrossingPointDoesNotDependOnOrder) {
  // (0,0)-(7,3) and (1,5)-(6,-2) cross near (3.66, 1.57).
  const int16_t s[2][4] = {{0, 0, 7, 3}, {1, 5, 6, -2}};
  int16_t x0 = 0, y0 = 0;
  ASSERT_EQ(agcrspt(s[0][0], s[0][1], s[0][2], s[0][3], s[1][0], s[1][1], s[1][2], s[1][3], 1, &x0, &y0), 1);
  // The lines meet at exactly (3.5, 1.5), the middle of both segments, so both coordinates are
  // ties. Rounding an offset from an end would depend on order: 0 + 4 = 4 from one end but 7 - 4 =
  // 3 from the other.
  EXPECT_EQ(x0, 4);
  EXPECT_EQ(y0, 2);
  // Eight orderings: which segment comes first, and each segment forward or reversed.
  for (int swap = 0; swap < 2; swap++)
    for (int ra = 0; ra < 2; ra++)
      for (int rb = 0; rb < 2; rb++) {
        const int16_t* a = s[swap];
        const int16_t* b = s[1 - swap];
        int16_t ax1 = ra ? a[2] : a[0], ay1 = ra ? a[3] : a[1], ax2 = ra ? a[0] : a[2], ay2 = ra ? a[1] : a[3];
        int16_t bx1 = rb ? b[2] : b[0], by1 = rb ? b[3] : b[1], bx2 = rb ? b[0] : b[2], by2 = rb ? b[1] : b[3];
        int16_t x = 0, y = 0;
        ASSERT_EQ(agcrspt(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, 1, &x, &y), 1);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
      }
  // Without the flag the point is not written.
  int16_t x = 99, y = 99;
  agcrspt(0, 0, 7, 3, 1, 5, 6, -2, 0, &x, &y);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 99);
}

// Kinds: 1 shared end, 2 an end inside an axis-parallel segment, 3 an end inside an oblique one, 4
// two obliques crossing, 5 axis-parallel with oblique, 6 horizontal with vertical, 7 no meeting.
// The point is written without the flag for kinds 1, 2, 3 and 6, only with it for 4 and 5, and not
// at all for 7.
TEST(Agprim, SevenMeetingKinds) {
  // An output still holding this value was not written, so the table also fixes which results a
  // caller may read for each kind.
  const int16_t U = 12345;  // untouched marker
  const struct {
    const char* what;
    int16_t a[4], b[4];
    // The meaning of which depends on the kind. For 1 it numbers the pair of ends, for 2 and 3 the
    // touching end (a1, a2, b1, b2 as 1 to 4), for 5 it is 1 when A is the axis-parallel one and 2
    // when B is. Kinds 4, 6 and 7 leave it alone.
    int flag, kind, which;
    int16_t x, y;
  } cases[] = {
      {"a1 = b1", {0, 0, 5, 5}, {0, 0, 9, 1}, 0, 1, 1, 0, 0},
      {"a1 = b2", {0, 0, 5, 5}, {9, 1, 0, 0}, 0, 1, 2, 0, 0},
      {"a2 = b1", {5, 5, 0, 0}, {0, 0, 9, 1}, 0, 1, 3, 0, 0},
      {"a2 = b2", {5, 5, 0, 0}, {9, 1, 0, 0}, 0, 1, 4, 0, 0},
      {"a1 inside axis B", {4, 0, 9, 9}, {0, 0, 10, 0}, 0, 2, 1, 4, 0},
      {"a1 inside oblique B", {2, 2, 9, 0}, {0, 0, 10, 10}, 0, 3, 1, 2, 2},
      {"a2 inside axis B", {9, 9, 0, 4}, {0, 0, 0, 10}, 0, 2, 2, 0, 4},
      {"a2 inside oblique B", {9, 0, 3, 3}, {0, 0, 10, 10}, 0, 3, 2, 3, 3},
      {"b1 inside axis A", {0, 0, 10, 0}, {6, 0, 9, 9}, 0, 2, 3, 6, 0},
      {"b2 inside oblique A", {0, 0, 10, 10}, {9, 0, 7, 7}, 0, 3, 4, 7, 7},
      {"oblique cross, no flag", {0, 0, 10, 10}, {0, 10, 10, 0}, 0, 4, U, U, U},
      {"oblique cross, flag", {0, 0, 10, 10}, {0, 10, 10, 0}, 1, 4, U, 5, 5},
      {"A axis, B oblique", {5, -5, 5, 5}, {0, -3, 10, 4}, 1, 5, 1, 5, 1},
      {"A oblique, B axis", {0, -3, 10, 4}, {5, -5, 5, 5}, 1, 5, 2, 5, 1},
      {"A axis, B oblique, no flag", {5, -5, 5, 5}, {0, -3, 10, 4}, 0, 5, 1, U, U},
      {"plus", {5, -5, 5, 5}, {-3, 2, 8, 2}, 0, 6, U, 5, 2},
      {"plus reversed", {-3, 2, 8, 2}, {5, -5, 5, 5}, 0, 6, U, 5, 2},
      {"parallel", {0, 0, 10, 10}, {1, 0, 11, 10}, 1, 7, U, U, U},
      {"boxes apart", {0, 0, 1, 1}, {5, 5, 6, 7}, 1, 7, U, U, U},
      {"point not on B", {3, 4, 3, 4}, {0, 0, 10, 10}, 1, 7, U, U, U},
      {"point on B", {3, 3, 3, 3}, {0, 0, 10, 10}, 1, 3, 1, 3, 3},
      {"near miss", {0, 0, 10, 10}, {6, 5, 20, 0}, 1, 7, U, U, U},
  };
  for (auto& c : cases) {
    int which = U;
    int16_t x = U, y = U;
    int kind = agixlsls(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], c.flag, &which, &x, &y);
    EXPECT_EQ(kind, c.kind) << c.what;
    EXPECT_EQ(which, c.which) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    // The yes/no test must agree with the classification: anything but kind 7 is a meeting.
    EXPECT_EQ(agxlsls(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.kind < 7) << c.what;
  }
}

TEST(Agprim, SegmentDistance) {
  EXPECT_EQ(agdlsls(0, 0, 10, 10, 0, 10, 10, 0), 0);
  EXPECT_EQ(agdlsls(0, 0, 10, 0, 0, 3, 10, 3), 3);
  EXPECT_EQ(agdlsls(0, 0, 10, 0, 13, 4, 20, 9), 5);
  EXPECT_EQ(agdlsls(0, 0, 0, 0, 3, 4, 3, 4), 5);
  // Far apart across the whole range: saturated, never -1.
  EXPECT_EQ(agdlsls(-32768, -32768, -32000, -32768, 32000, 32767, 32767, 32767), 32767);
  // The clearance starts from the saturated distance: 32767 - (10 + 10) / 2 = 32757.
  EXPECT_EQ(agclsls(-32768, -32768, -32000, -32768, 10, 32000, 32767, 32767, 32767, 10), 32757);
}

TEST(Agprim, SegmentAndRectangle) {
  const struct { int16_t s[4]; int x, d; } cases[] = {
      {{5, 5, 50, 60}, 1, 0},      // start inside
      {{-5, 5, 50, 5}, 1, 0},      // axis-parallel through
      {{-5, 20, 20, -5}, 1, 0},    // crosses a corner region
      {{-5, 5, 3, 2}, 1, 0},       // enters through the left side
      {{-5, 5, 3, -20}, 0, 3},     // passes below-left of the corner (0, 0)
      {{12, 0, 20, -8}, 0, 2},     // beside the corner (10, 0): box apart
      {{8, -5, 15, 2}, 0, 2},      // beside the corner: boxes overlap, no meeting
      {{-10, 15, 20, 15}, 1, 5},   // axis-parallel with boxes apart in y
      {{14, 13, 20, 21}, 0, 5},    // corner (10, 10) to (14, 13)
  };
  for (auto& c : cases) {
    EXPECT_EQ(agdrtls(0, 0, 10, 10, c.s[0], c.s[1], c.s[2], c.s[3]), c.d) << c.s[0] << "," << c.s[1];
    // A distance of 0 must go with a reported meeting. Segments that stay clear of the rectangle
    // are checked separately after the loop.
    if (c.d == 0) {
      EXPECT_EQ(agxrtls(0, 0, 10, 10, c.s[0], c.s[1], c.s[2], c.s[3]), 1) << c.s[0] << "," << c.s[1];
    }
  }
  EXPECT_EQ(agxrtls(0, 0, 10, 10, 12, 0, 20, -8), 0);
  // The boxes overlap here, yet the line y = x - 13 passes below the corner (10, 0), so a box test
  // alone would answer wrongly.
  EXPECT_EQ(agxrtls(0, 0, 10, 10, 8, -5, 15, 2), 0);
  EXPECT_EQ(agxrtls(0, 0, 10, 10, -10, 15, 20, 15), 0);
  EXPECT_EQ(agcrtls(0, 0, 10, 10, 14, 13, 20, 21, 5), 3);  // 5 - 5 / 2
}

TEST(Agprim, ClearancesHalveTheSumTowardZero) {
  EXPECT_EQ(agclear(10, 3, 4), 7);
  // The half widths exceed the distance, 2 - 5 = -3, and the clearance is held at 0.
  EXPECT_EQ(agclear(2, 5, 5), 0);
  // The widths are added before halving: 6 / 2 = 3 leaves 7, while halving each 3 on its own would
  // take off only 2 and leave 8.
  EXPECT_EQ(agclear(10, 3, 3), 7);
  EXPECT_EQ(agclear(10, 0, 0), 10);
  // The sum 65534 does not fit an int16_t, so it has to be formed in a wider type.
  EXPECT_EQ(agclear(32767, 32767, 32767), 0);
  EXPECT_EQ(agclsci(0, 0, 10, 0, 3, 5, 10, 4), 7);     // 10 - (3 + 4) / 2
  EXPECT_EQ(agclsls(0, 0, 10, 0, 3, 0, 10, 10, 10, 4), 7);
}

// Classes: 0 apart, 1 meets the outline, 2 wholly inside. S is the squared distance from the
// centre and R = (d * d + 3) / 4, so d = 7 gives 13 where the exact value is 12.25. Class 2 needs
// both ends strictly inside; an end with S = R gives 1.
TEST(Agprim, SegmentAgainstCircleClasses) {
  const struct { const char* what; int16_t s[4]; int16_t cx, cy, d; int want; } cases[] = {
      {"S = R touches (d even)", {-10, 5, 10, 5}, 0, 0, 10, 1},
      {"S > R apart", {-10, 6, 10, 6}, 0, 0, 10, 0},
      {"short inside", {-3, 0, 3, 0}, 0, 0, 10, 2},
      {"end on outline", {-3, 0, 5, 0}, 0, 0, 10, 1},
      {"start on outline", {5, 0, -3, 0}, 0, 0, 10, 1},
      {"through, ends outside", {-20, 1, 20, 1}, 0, 0, 10, 1},
      {"start outside, end inside", {-20, 1, 0, 1}, 0, 0, 10, 1},
      {"S = R touches (d odd, R = 13)", {2, 3, 5, 10}, 0, 0, 7, 1},
      {"S > R (d odd)", {3, 3, 5, 10}, 0, 0, 7, 0},
      {"just beyond the outline (d odd)", {4, 0, 9, 0}, 0, 0, 7, 0},
      {"point inside", {1, 1, 1, 1}, 0, 0, 10, 2},
      {"far ends of the range", {-32768, -32768, 32767, 32767}, 0, 0, 2, 1},
      {"far corner circle", {-32768, -32768, -32768, 32767}, 32767, 0, 100, 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(agolsci(c.s[0], c.s[1], c.s[2], c.s[3], c.cx, c.cy, c.d), c.want) << c.what;
}

}  // namespace

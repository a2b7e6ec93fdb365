// Orientation codes, box placement and the table sine of whole degrees.
#include "boarddb/orient.h"

#include "boarddb/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Sixteen-bit members match what orrotxy reads and writes, so a wrapped result reaches the checks
// unchanged.
struct Pt {
  int16_t x, y;
};

Pt turned(int16_t x, int16_t y, int code) {
  // orrotxy works in place, and here it changes the by-value copies, so one start point can be
  // turned with several codes.
  orrotxy(&x, &y, code);
  return {x, y};
}

// Comparing the bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(Orrotxy, EveryCodeOfTheTable) {
  struct Case {
    int code;
    int16_t x, y;
  } cases[] = {
      {0, 3, 5}, {1, -5, 3}, {2, -3, -5}, {3, 5, -3},
      {4, -3, 5}, {5, -5, -3}, {6, 3, -5}, {7, 5, 3},
  };
  // 3 and 5 differ in size, so a missed swap shows as clearly as a wrong sign. Code 1 maps (x, y)
  // to (-y, x), giving (-5, 3); code 5 first negates x to (-3, 5) and then makes that same turn,
  // giving (-5, -3).
  for (const auto& c : cases) {
    Pt p = turned(3, 5, c.code);
    EXPECT_EQ(p.x, c.x) << "code " << c.code;
    EXPECT_EQ(p.y, c.y) << "code " << c.code;
  }
}

TEST(Orrotxy, CodesOutsideZeroToSevenLeaveThePoint) {
  // Cutting the code to three bits would go unnoticed for 8, which becomes 0, but not for 9: that
  // would act as code 1 and give (-5, 3).
  for (int code : {-1, 8, 9, 12, -100, 255}) {
    Pt p = turned(3, 5, code);
    EXPECT_EQ(p.x, 3) << code;
    EXPECT_EQ(p.y, 5) << code;
  }
}

TEST(Orrotxy, NegationWrapsInSixteenBits) {
  // Negating -32768 gives 32768, which does not fit in 16 bits and comes back as -32768.
  Pt p = turned(-32768, 0, 4);
  EXPECT_EQ(p.x, -32768);
  EXPECT_EQ(p.y, 0);
  p = turned(-32768, -32768, 2);
  EXPECT_EQ(p.x, -32768);
  EXPECT_EQ(p.y, -32768);
  p = turned(0, -32768, 1);
  EXPECT_EQ(p.x, -32768);
  EXPECT_EQ(p.y, 0);
  // Code 5 maps (x, y) to (-y, -x), so this point lands on itself without wrapping.
  p = turned(32767, -32767, 5);
  EXPECT_EQ(p.x, 32767);
  EXPECT_EQ(p.y, -32767);
}

TEST(Orrotxy, FourQuarterTurnsComeBackAndMirrorTwiceIsIdentity) {
  // The steps pass through 0 on both axes as well as both signs.
  for (int16_t x = -7; x <= 7; x += 7) {
    for (int16_t y = -9; y <= 9; y += 3) {
      Pt p{x, y};
      for (int i = 0; i < 4; ++i) orrotxy(&p.x, &p.y, 1);
      EXPECT_EQ(p.x, x);
      EXPECT_EQ(p.y, y);
      // Code 4 then code 4 again: mirror twice.
      orrotxy(&p.x, &p.y, 4);
      orrotxy(&p.x, &p.y, 4);
      EXPECT_EQ(p.x, x);
      EXPECT_EQ(p.y, y);
      // A mirrored turn equals the mirror followed by the plain turn.
      for (int q = 0; q < 4; ++q) {
        Pt a = turned(x, y, 4 + q);
        Pt m = turned(x, y, 4);
        Pt b = turned(m.x, m.y, q);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
      }
    }
  }
}

TEST(Orcmpxy, EveryRowOfTheTable) {
  // Box (10, 20)-(60, 120), point (5, 7).
  struct Case {
    int mirror, turns;
    int16_t x, y;
  } cases[] = {
      {0, 0, 15, 27}, {0, 1, 53, 25}, {0, 2, 55, 113}, {0, 3, 17, 115},
      {4, 0, 55, 27}, {4, 1, 53, 115}, {4, 2, 15, 113}, {4, 3, 17, 25},
      // Any non-zero mirror value mirrors.
      {1, 1, 53, 115}, {-1, 3, 17, 25},
      // Turns outside 0-3 give (0, 0), mirrored or not.
      {0, 5, 0, 0}, {0, -1, 0, 0}, {4, 4, 0, 0},
  };
  // Worked row: one plain turn gives x = 60 - 7 = 53 and y = 20 + 5 = 25. With the mirror, y
  // counts from the other edge: 120 - 5 = 115.
  for (const auto& c : cases) {
    int16_t x = 5, y = 7;
    // The status is 0 even for turns outside 0-3; there the zeroed point is the sole sign of a bad
    // value.
    EXPECT_EQ(orcmpxy(10, 20, 60, 120, c.mirror, c.turns, &x, &y), 0);
    EXPECT_EQ(x, c.x) << "mirror " << c.mirror << " turns " << c.turns;
    EXPECT_EQ(y, c.y) << "mirror " << c.mirror << " turns " << c.turns;
  }
}

TEST(Orcmpxy, EqualsTheTurnPlusTheCornerOfTheCode) {
  // Corner chosen by the code: 0/7 (x1,y1), 1/4 (x2,y1), 2/5 (x2,y2), 3/6 (x1,y2).
  const int16_t x1 = -300, y1 = 40, x2 = 1250, y2 = 977;
  // The corners are int so that the sums below are formed in full and narrowed once by the cast,
  // as a 16-bit wrap would do.
  const int cornerx[8] = {x1, x2, x2, x1, x2, x2, x1, x1};
  const int cornery[8] = {y1, y1, y2, y2, y1, y2, y2, y1};
  uint32_t seed = 12345;
  auto next = [&seed] {
    // A fixed seed and unsigned wraparound give the same 200 points on each run; the remainder
    // less 2000 lies in -2000 to 2000.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int16_t>((seed >> 16) % 4001) - 2000;
  };
  for (int i = 0; i < 200; ++i) {
    const int16_t px = next(), py = next();
    for (int code = 0; code < 8; ++code) {
      int16_t x = px, y = py;
      // Code 6 splits into mirror 4 and two turns, the two arguments orcmpxy takes in place of one
      // code.
      orcmpxy(x1, y1, x2, y2, code & 4, code & 3, &x, &y);
      Pt t = turned(px, py, code);
      EXPECT_EQ(x, static_cast<int16_t>(t.x + cornerx[code])) << code;
      EXPECT_EQ(y, static_cast<int16_t>(t.y + cornery[code])) << code;
    }
  }
}

TEST(Orcmpxy, SumsWrapInSixteenBits) {
  // One turn: x := x2 - Y = 32000 + 1000 wraps; y := y1 + X.
  int16_t x = 0, y = -1000;
  orcmpxy(0, 0, 32000, 0, 0, 1, &x, &y);
  EXPECT_EQ(x, static_cast<int16_t>(32000 + 1000 - 65536));
  EXPECT_EQ(y, 0);
  x = 32767;
  y = 1;
  // Both sums come to 32768, one past the top, and wrap to -32768.
  orcmpxy(1, 32767, 0, 0, 0, 0, &x, &y);
  EXPECT_EQ(x, -32768);
  EXPECT_EQ(y, -32768);
}

TEST(Dmsintab, EachEntryIsTheNearestFloatOfTheSine) {
  EXPECT_EQ(dmsintab[0], 0.0f);
  EXPECT_EQ(dmsintab[30], 0.5f);
  for (int k = 0; k < 90; ++k) {
    // The reference is computed in long double so that its own error stays far below half a float
    // step, which is what the neighbour test has to resolve.
    const long double exact = std::sin(static_cast<long double>(k) * 3.14159265358979323846264338327950288L / 180.0L);
    const float f = dmsintab[k];
    const long double err = std::fabs(static_cast<long double>(f) - exact);
    // Neither neighbour of the entry is nearer to the sine.
    EXPECT_LE(err, std::fabs(static_cast<long double>(std::nextafter(f, 2.0f)) - exact)) << k;
    EXPECT_LE(err, std::fabs(static_cast<long double>(std::nextafter(f, -2.0f)) - exact)) << k;
  }
}

TEST(Dmsindeg, ExactValuesAndQuadrants) {
  struct Case {
    int16_t deg;
    double want;
  } cases[] = {
      {0, 0.0},     {90, 1.0},    {180, 0.0},   {270, -1.0},  {360, 0.0},
      {-90, -1.0},  {-270, 1.0},  {450, 1.0},   {30, 0.5},    {150, 0.5},
      {210, -0.5},  {330, -0.5},  {-30, -0.5},  {-210, 0.5},  {720 + 30, 0.5},
      {45, static_cast<double>(0.70710677f)},   {135, static_cast<double>(0.70710677f)},
      {225, -static_cast<double>(0.70710677f)}, {-45, -static_cast<double>(0.70710677f)},
      {91, static_cast<double>(dmsintab[89])},  {179, static_cast<double>(dmsintab[1])},
      {181, -static_cast<double>(dmsintab[1])}, {359, -static_cast<double>(dmsintab[1])},
  };
  for (const auto& c : cases) {
    // Exact comparison works because the results are widened floats. At 180 and 360 a zero of
    // either sign passes.
    EXPECT_EQ(dmsindeg(c.deg), c.want) << c.deg;
  }
  // 45 degrees is the float value widened, not the double sine.
  EXPECT_EQ(bits(dmsindeg(45)), bits(static_cast<double>(0.70710677f)));
  EXPECT_NE(dmsindeg(45), std::sin(std::acos(-1.0) / 4));
}

TEST(Dmsindeg, FollowsTheSineAllRound) {
  const double pi = std::acos(-1.0);
  // Three full turns each way. The tolerance covers float rounding: just below 1 half a step is
  // about 3e-8.
  for (int a = -1080; a <= 1080; ++a) {
    const double s = dmsindeg(static_cast<int16_t>(a));
    EXPECT_NEAR(s, std::sin(a * pi / 180), 1e-7) << a;
    // Always a table entry, widened.
    const float f = static_cast<float>(std::fabs(s));
    // Narrowing to float and widening again keeps the value only if it was a float to begin with.
    EXPECT_EQ(static_cast<double>(f), std::fabs(s)) << a;
    const double c = dmcosdeg(static_cast<int16_t>(a));
    EXPECT_NEAR(c, std::cos(a * pi / 180), 1e-7) << a;
    EXPECT_EQ(c, dmsindeg(static_cast<int16_t>(a + 90))) << a;
  }
}

TEST(Dmcosdeg, ExactValues) {
  EXPECT_EQ(dmcosdeg(0), 1.0);
  EXPECT_EQ(dmcosdeg(90), 0.0);
  EXPECT_EQ(dmcosdeg(180), -1.0);
  EXPECT_EQ(dmcosdeg(-90), 0.0);
  EXPECT_EQ(dmcosdeg(60), 0.5);
  EXPECT_EQ(dmcosdeg(45), static_cast<double>(0.70710677f));
}

TEST(Dmsindeg, AnglesAtTheEndsOfTheSixteenBitRange) {
  // 32768 = 91 * 360 + 8 and 32767 = 91 * 360 + 7.
  EXPECT_EQ(dmsindeg(-32768), -static_cast<double>(dmsintab[8]));
  EXPECT_EQ(dmsindeg(32767), static_cast<double>(dmsintab[7]));
  // The cosine near the top keeps the true value rather than a wrapped sum.
  EXPECT_EQ(dmcosdeg(32767), static_cast<double>(dmsintab[83]));
  // cos(a) is read as sin(a + 90). For 32767 that is 32857 = 91 * 360 + 97, and sin 97 equals sin
  // 83; a sum wrapped to -32679 would land on entry 81. Here -32678 + 91 * 360 = 82.
  EXPECT_EQ(dmcosdeg(-32768), static_cast<double>(dmsintab[82]));
}

TEST(Dmorient, GetAndSetKeepTheBitsAboveTheCode) {
  Cmprec c{};
  int code = -1;
  // 0x0D is bit 3 plus code 5. Setting code 3 replaces the low three bits and leaves bit 3, giving
  // 0x0B.
  c.orient = 0x0D;
  EXPECT_EQ(dmgetorn(&c, &code), 0);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(dmsetorn(&c, 3), 0);
  EXPECT_EQ(c.orient, 0x0B);
  c.orient = 0xF8;
  dmgetorn(&c, &code);
  EXPECT_EQ(code, 0);
  for (int k = 0; k < 8; ++k) {
    dmsetorn(&c, k);
    EXPECT_EQ(c.orient, 0xF8 + k);
    dmgetorn(&c, &code);
    EXPECT_EQ(code, k);
  }
}

TEST(Dmorient, AddingTheMirrorToAMirroredCodeDoesNotCarry) {
  // A mirrored holder whose name is not shown: code 5, bit 3 clear.
  Cmprec c{};
  c.orient = 0x05;
  int code = 0;
  dmgetorn(&c, &code);
  // The sum is 5 + 4 = 9, which has bit 3 set. dmsetorn keeps its low three bits, so code 1 is
  // stored.
  dmsetorn(&c, code + ORMIRROR);
  EXPECT_EQ(c.orient & 0xF8, 0) << "bit 3 (name shown) must stay clear";
  EXPECT_EQ(c.orient, 0x01);
  // Bits above the code are kept exactly, whatever the code passed.
  c.orient = 0x80 | 0x06;
  dmsetorn(&c, 6 + ORMIRROR);
  EXPECT_EQ(c.orient, 0x82);
}

}  // namespace

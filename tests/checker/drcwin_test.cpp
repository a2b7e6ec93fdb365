// Miniboards and work files: the shape record's bytes, the window routines,
// the cut of a board extent into miniboards (against a plain twin of the
// cut), the distribution of shapes into the work files, and the board
// extent of a board's own pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "boarddb/elements.h"
#include "checker/drcfile.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/drcwin.h"
#include "checker/kravo.h"
#include "chktmp.h"
#include "tests/support/fixwriter.h"

namespace chktest {
namespace {

// Only an eqlwin result of exactly 1 counts as equal; another nonzero value would fail the tests.
bool operator==(const Drcwin& a, const Drcwin& b) { return eqlwin(a, b) == 1; }

// The record is packed low byte first: one byte each for type and shape code, two for -2 (FE FF),
// two for winflg, four for pcpair (04 03 02 01), then four 16-bit window values, 18 bytes in all.
TEST(Drcwin, ShapeRecordBytes) {
  Shpdef s{24, SHP_AR, -2, 0x0023, 0x01020304, {-1, 2, 0x7FFF, -32768}};
  uint8_t b[SHPDEFSIZE];
  shpput(b, s);
  const uint8_t want[SHPDEFSIZE] = {24, 6, 0xFE, 0xFF, 0x23, 0x00, 0x04, 0x03, 0x02,
                                    0x01, 0xFF, 0xFF, 0x02, 0x00, 0xFF, 0x7F, 0x00, 0x80};
  EXPECT_EQ(std::memcmp(b, want, SHPDEFSIZE), 0);
  // Reads the literal bytes, not the output of shpput, so the same mistake in both routines can't
  // cancel out.
  const Shpdef back = shpget(want);
  EXPECT_EQ(back.enttype, 24);
  EXPECT_EQ(back.winflg, 0x23);
  EXPECT_EQ(back.pcpair, 0x01020304);
  EXPECT_TRUE(back.window == s.window);
}

TEST(Drcwin, WindowRoutines) {
  EXPECT_EQ(ovlwin({0, 0, 10, 10}, {5, 5, 15, 15}), 1);
  EXPECT_EQ(ovlwin({0, 0, 10, 10}, {10, 0, 20, 10}), 0);  // touching only
  EXPECT_EQ(ovlwin({0, 0, 10, 10}, {0, 10, 10, 20}), 0);
  EXPECT_EQ(ovlwin({0, 0, 10, 10}, {-5, -5, 1, 1}), 1);
  Drcwin w;
  // Half the width is rounded up: width 5 widens the window by 3, width 4 by 2. The second call
  // gives its end points in falling order and must still put the minimum first.
  EXPECT_EQ(trwin(0, 0, 0, 10, 5, &w), 3);
  EXPECT_TRUE(w == (Drcwin{-3, -3, 3, 13}));
  EXPECT_EQ(trwin(10, 10, 0, 0, 4, &w), 1);
  EXPECT_TRUE(w == (Drcwin{-2, -2, 12, 12}));
  // Sums beyond 16 bits are held at the limits.
  ccwin(32760, -32760, 20, &w);
  // 32760 + 20 = 32780 is held at 32767 and -32760 - 20 = -32780 at -32768; wrapping instead would
  // put a maximum below its minimum.
  EXPECT_TRUE(w == (Drcwin{32740, -32768, 32767, -32740}));
  trwin(32767, 0, 32767, 0, 255, &w);
  EXPECT_EQ(w.xmax, 32767);
  Drcwin a{0, 0, 1, 1};
  // A side moves only outward: xmin goes to -5 and ymax to 9, while the 3 leaves ymin at 0 and the
  // 0 leaves xmax at 1.
  lrgwin(&a, {-5, 3, 0, 9});
  EXPECT_TRUE(a == (Drcwin{-5, 0, 1, 9}));
}

// The text length runs along x for orientations 0, 2 and 4. For orientation 1 it runs along y: the
// 300 units go up from y 2000 and the height of 100 lies left of x 1000.
TEST(Drcwin, TextWindows) {
  struct Case {
    int orn, jus, siz, count;
    Drcwin want;
  };
  // L = 100 * 4 * 3 / 4 = 300, half 150, hs 50.
  const Case cases[] = {
      {0, 25, 100, 4, {850, 1900, 1150, 2000}},   // centred, below
      {0, 34, 100, 4, {1000, 2000, 1300, 2100}},  // from the position, above
      {0, 43, 100, 4, {700, 1950, 1000, 2050}},   // ending there, centred
      {1, 34, 100, 4, {900, 2000, 1000, 2300}},   // upward
      {2, 25, 100, 4, {850, 2000, 1150, 2100}},   // half turn: 25 reads as 26
      {4, 33, 100, 4, {700, 1900, 1000, 2000}},   // mirrored: 33 reads as 41
  };
  for (const Case& c : cases) {
    Drcwin w;
    gettxwin(1000, 2000, c.orn, c.jus, c.siz, c.count, &w);
    EXPECT_TRUE(w == c.want) << c.orn << " " << c.jus << ": " << w.xmin << " " << w.ymin << " " << w.xmax << " "
                             << w.ymax;
  }
}

// The cut as its steps read, for layouts of at most 16 miniboards.
std::vector<Drcwin> twin(Drcwin e, int sp) {
  auto mn = [](long a, long b) { return a < b ? a : b; };
  // Each side is divided by 4 on its own, so the step can fall short of a quarter of the extent:
  // -1001..1001 gives 250 + 250 = 500, and four steps cover 2000 of 2002. One step, the larger of
  // the two axes, serves both directions.
  const long ws = std::max(std::labs(e.xmin) / 4 + std::labs(e.xmax) / 4, std::labs(e.ymin) / 4 + std::labs(e.ymax) / 4);
  const long left = e.xmin - sp, right = e.xmax + sp, top = e.ymax + sp;
  std::vector<Drcwin> m;
  auto add = [&](long a, long b, long c, long d) {
    m.push_back({static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c), static_cast<int16_t>(d)});
  };
  // The first miniboard has the margin sp on both sides of its step: -800..800 with sp 20 and step
  // 400 gives x -820..-380.
  add(e.xmin - sp, e.ymin - sp, mn(e.xmin + sp + ws, right), mn(e.ymin + sp + ws, top));
  for (;;) {
    while (m.back().xmax < e.xmax) {
      // The size limit also ends layouts that make no progress: an extent 0..3 has step 0, so xmax
      // would stay at 0 forever. The empty result tells the caller that the layout needs more than
      // 16.
      if (m.size() == 17) return {};
      const Drcwin p = m.back();
      // Starting sp before the previous end makes neighbours share a strip sp wide, here
      // -400..-380 in the example above.
      add(p.xmax - sp, p.ymin, mn(p.xmax + ws, right), p.ymax);
    }
    const Drcwin p = m.back();
    if (p.ymax >= e.ymax) break;
    if (m.size() == 17) return {};
    // A new row goes back to the left edge and reuses the right end of the first miniboard, which
    // keeps the columns of all rows in line.
    add(left, p.ymax - sp, m[0].xmax, mn(p.ymax + ws, top));
  }
  if (m.size() > 16) return {};
  return m;
}

// Runs drccut on a given extent. Its input goes in through the globals bvboard and maxsp, set
// after iniglobl so that the initialisation can't undo them, and the result is read from minibrd,
// actbrd, rowbrd and colbrd.
class Cut : public Chktmp {
 protected:
  void cut(Drcwin e, int sp) {
    iniglobl();
    bvboard = e;
    maxsp = static_cast<int16_t>(sp);
    drccut();
  }
  // Every point of the extent lies in a miniboard.
  void covered(Drcwin e) {
    // Samples a grid instead of each point; the step is at least 1, so spans under 37 don't stall
    // the loop. Points on an edge count as inside.
    for (int x = e.xmin; x <= e.xmax; x += std::max(1, (e.xmax - e.xmin) / 37))
      for (int y = e.ymin; y <= e.ymax; y += std::max(1, (e.ymax - e.ymin) / 37)) {
        bool in = false;
        for (int i = 0; i < actbrd && !in; ++i) {
          const Drcwin& a = minibrd[i].area;
          in = a.xmin <= x && x <= a.xmax && a.ymin <= y && y <= a.ymax;
        }
        // In a helper this assertion leaves only the helper, so the calling test carries on after
        // a failure.
        ASSERT_TRUE(in) << x << " " << y;
      }
  }
};

TEST_F(Cut, LayoutsOfTheEdgeCases) {
  cut({-800, -800, 800, 800}, 20);
  EXPECT_EQ(actbrd, 16);
  EXPECT_EQ(rowbrd, 4);
  EXPECT_EQ(colbrd, 4);
  EXPECT_TRUE(minibrd[0].area == (Drcwin{-820, -820, -380, -380}));
  EXPECT_TRUE(minibrd[1].area == (Drcwin{-400, -820, 20, -380}));
  EXPECT_TRUE(minibrd[2].area == (Drcwin{0, -820, 420, -380}));
  EXPECT_TRUE(minibrd[3].area == (Drcwin{400, -820, 820, -380}));
  // The longer side sets the step, 20000 / 4 = 5000, so the shorter side of 10000 needs just two
  // rows of four.
  cut({0, 0, 20000, 10000}, 125);
  EXPECT_EQ(actbrd, 8);
  EXPECT_EQ(rowbrd, 2);
  // The inverted extent of an empty board still yields one miniboard, because its end is already
  // past xmax and ymax.
  cut({29500, 29500, -29500, -29500}, 10);
  EXPECT_EQ(actbrd, 1);
  // With sp 2 the first column ends at -1001 + 2 + 500 = -499 and the fourth reaches 1001, so the
  // margin makes up for the rounded step. With sp 0 the fourth ends at 999.
  cut({-1001, -1001, 1001, 1001}, 2);
  EXPECT_EQ(actbrd, 16);
}

// When the layout needs more than 16, the last one is stretched to the right and top edges and
// also starts at the left edge. For -7..7 with sp 0 a row holds seven, so index 15 would otherwise
// be the second in its row.
TEST_F(Cut, SeventeenthMiniboardStretchesTheLast) {
  for (const auto& [e, sp] : std::vector<std::pair<Drcwin, int>>{{{-1001, -1001, 1001, 1001}, 0},
                                                                 {{0, 0, 3, 3}, 0},
                                                                 {{-7, -7, 7, 7}, 0},
                                                                 {{-7, -7, 7, 7}, 1}}) {
    cut(e, sp);
    EXPECT_EQ(actbrd, 16);
    EXPECT_EQ(abortflg, 0);
    const Drcwin& last = minibrd[15].area;
    EXPECT_EQ(last.xmin, e.xmin - sp);
    EXPECT_EQ(last.xmax, e.xmax + sp);
    EXPECT_EQ(last.ymax, e.ymax + sp);
    covered(e);
  }
}

TEST_F(Cut, AgreesWithTheTwinUpToSixteen) {
  std::mt19937 rng(5);
  int compared = 0;
  for (int k = 0; k < 3000; ++k) {
    // Corners stay within 30000 and sp within 2000, so the widened extent stays within 32000 and
    // fits 16 bits. The fixed seed makes a failing k repeatable.
    const int x0 = static_cast<int>(rng() % 60001) - 30000, y0 = static_cast<int>(rng() % 60001) - 30000;
    const int x1 = std::min(30000, x0 + static_cast<int>(rng() % 30000)),
              y1 = std::min(30000, y0 + static_cast<int>(rng() % 30000));
    const int sp = static_cast<int>(rng() % 2001);
    const Drcwin e{static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                   static_cast<int16_t>(y1)};
    cut(e, sp);
    const std::vector<Drcwin> m = twin(e, sp);
    // Coverage is checked before the twin's result, so it also holds for layouts that the twin
    // gives up on.
    covered(e);
    if (m.empty()) continue;
    ++compared;
    ASSERT_EQ(actbrd, static_cast<int>(m.size()));
    for (size_t i = 0; i < m.size(); ++i) ASSERT_TRUE(minibrd[i].area == m[i]) << k << " " << i;
  }
  // Keeps the test from passing with nearly all layouts skipped.
  EXPECT_GT(compared, 1000);
}

// Sets up two rows of four miniboards by hand, 100 apart and 110 wide, so neighbours share a strip
// of 10. Miniboard i lies in column i % 4 and row i / 4.
class Distribute : public Chktmp {
 protected:
  void SetUp() override {
    Chktmp::SetUp();
    iniglobl();
    actbrd = 8;
    for (int i = 0; i < 8; ++i)
      minibrd[i].area = {static_cast<int16_t>(100 * (i % 4)), static_cast<int16_t>(100 * (i / 4)),
                         static_cast<int16_t>(100 * (i % 4) + 110), static_cast<int16_t>(100 * (i / 4) + 110)};
  }
  void TearDown() override {
    clstmpfi();
    dbgclose();
    Chktmp::TearDown();
  }
};

TEST_F(Distribute, ShapeGoesToEveryMiniboardItOverlapsAndNoOther) {
  // Overlaps 0 and 1 (x 100..110 shared) and, reaching y 105, 4 and 5.
  Shpdef s{DRC_TRACE, SHP_TR, 7, 0, 0, {95, 50, 105, 105}};
  putshape(&s);
  Shpdef pad{20, SHP_CC, -1, 0, 6, {350, 150, 360, 160}};  // an ignored pad in 7 only
  putshape(&pad);
  Shpdef nowhere{DRC_EDGE, SHP_RC, -1, 0, -1, {1000, 1000, 1010, 1010}};
  putshape(&nowhere);
  // The work files must be closed before their bytes are read back.
  clswrkfi();
  auto rec = [](const Shpdef& x, uint16_t flg) {
    Shpdef y = x;
    y.winflg = flg;
    uint8_t b[SHPDEFSIZE];
    shpput(b, y);
    return std::string(reinterpret_cast<char*>(b), SHPDEFSIZE);
  };
  // Bit i of winflg stands for miniboard i, and a record carries the bits set up to its own file:
  // 0x01, then 0x03, 0x13 and 0x33 for 0, 1, 4 and 5. Only the last copy shows the full set.
  EXPECT_EQ(get("DRCW00.TMP"), rec(s, 0x01));
  EXPECT_EQ(get("DRCW01.TMP"), rec(s, 0x03));
  EXPECT_EQ(get("DRCW04.TMP"), rec(s, 0x13));
  EXPECT_EQ(get("DRCW05.TMP"), rec(s, 0x33));
  EXPECT_EQ(get("DRCW07.TMP"), rec(pad, 0x80));
  // A work file comes into being with its first shape, so miniboards without shapes have none.
  for (const char* n : {"DRCW02.TMP", "DRCW03.TMP", "DRCW06.TMP"}) EXPECT_EQ(get(n), "<missing>") << n;
  EXPECT_EQ(minibrd[5].numshape, 1);
  EXPECT_EQ(minibrd[7].numshape, 1);
  // The counters count shapes, not records: the trace went into four files and still counts once.
  EXPECT_EQ(drcstat.trccnt, 1);
  EXPECT_EQ(drcstat.padcnt, 1);
  EXPECT_EQ(drcstat.shpcnt, 1);
}

TEST_F(Distribute, AtMostSixWorkFilesAreOpen) {
  actbrd = 0;
  for (int i = 0; i < 7; ++i) getwrkfi(i);
  EXPECT_EQ(numwopen, 1);  // the seventh closed the six
  EXPECT_EQ(workfile[0].fstatus, 0);
  EXPECT_EQ(workfile[6].fstatus, 1);
  // Leaves miniboard 0 alone in the distribution. Its file was closed by the seventh open, so
  // putshape has to reopen it without truncating; otherwise one record would be left instead of
  // two.
  actbrd = 1;
  minibrd[0].area = {0, 0, 10, 10};
  Shpdef s{DRC_PAD, SHP_CC, 1, 0, 0, {1, 1, 2, 2}};
  putshape(&s);
  putshape(&s);  // appended to the reopened file
  clswrkfi();
  EXPECT_EQ(get("DRCW00.TMP").size(), 2u * SHPDEFSIZE);
  EXPECT_EQ(numwopen, 0);
}

class Extent : public Chktmp {
 protected:
  void SetUp() override {
    Chktmp::SetUp();
    setenv("ORVA_EMS_PAGES", "0", 1);
    pftestreset();
    batchflg = 1;
    iniglobl();
    std::strcpy(bvfname, "BOARD.PCB");
    std::memset(spclayer, 0, sizeof spclayer);
  }
  void TearDown() override {
    // drcstop may throw Drcstop; catching it lets the remaining cleanup run, so the environment
    // and the global flags don't leak into the next test.
    try {
      drcstop();
    } catch (const Drcstop&) {
    }
    dbgclose();
    unsetenv("ORVA_EMS_PAGES");
    batchflg = 0;
    usewin = 0;
    Chktmp::TearDown();
  }
  void board(const Fixboard& b) {
    const std::vector<uint8_t> v = fixwrite103(b);
    put("BOARD.PCB", std::string(v.begin(), v.end()));
  }
};

// The minima start above the maxima, so the first window merged in would set all four sides.
TEST_F(Extent, EmptyBoardKeepsTheEmptyExtent) {
  board(fixempty());
  getbdext();
  EXPECT_TRUE(bvboard == (Drcwin{29500, 29500, -29500, -29500}));
}

TEST_F(Extent, BoardPicturesOnThePassLayers) {
  Fixboard b = fixempty();
  // The size goes into the high byte of the second word.
  const auto op = [](int16_t code, int size) { return Fixword{code, static_cast<int16_t>(size << 8)}; };
  fixnewpic(b, 10, 0, 1,
            {op(PEWLINE, 10), {0, 0}, {1000, 0}, op(PEWCIRC, 4), {2000, 0}, {100, 0},
             // a polygon that folds back: reported, grows nothing
             {PEPOLY, 0}, {5000, 5000}, {6000, 5000}, {5000, 5000}, {PESHPEND, 0}});
  fixnewpic(b, 10, 0, 2, {op(PEWLINE, 0), {-9000, -9000}, {9000, 9000}});  // not on the pass's layers
  board(b);
  spclayer[1] = 1;
  getbdext();
  // Line (-5, -5, 1005, 5); circle radius 100 + 2 around (2000, 0).
  EXPECT_TRUE(bvboard == (Drcwin{-505, -602, 2602, 602})) << bvboard.xmin << " " << bvboard.ymin << " "
                                                          << bvboard.xmax << " " << bvboard.ymax;
  EXPECT_EQ(usrerror, 1);
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("Illegal Polygon at Location: \n (5000  5000) , (6000  5000)\n"));
}

TEST_F(Extent, WindowFileReplacesTheExtent) {
  board(fixempty());
  maxsp = 20;
  usewin = 1;
  put("kravo.win", "-800,-800\n");
  // The file gives two numbers, so xmax and ymax keep the values of the empty extent.
  setupwin();
  EXPECT_TRUE(bvboard == (Drcwin{-800, -800, -29500, -29500}));
  put("kravo.win", "+7 , 8\n");  // no comma right after the number: only xmin
  setupwin();
  // ymin is 29500 and not the -800 of the call before: each setupwin starts again from the board's
  // own extent.
  EXPECT_TRUE(bvboard == (Drcwin{7, 29500, -29500, -29500}));
  put("kravo.win", "-800,-800,800,800\n");
  // The same window and spacing as the 16-miniboard layout above, so setupwin also makes the cut.
  setupwin();
  EXPECT_EQ(actbrd, 16);
  put("kravo.win", " -800, 99999999999999,800,800\n");
  EXPECT_THROW(setupwin(), Drcstop);
  // Cleared by hand after the stop, so the next setupwin and the teardown don't start with an
  // abort pending.
  abortflg = 0;
  put("kravo.win", "-800,-800,800,30001\n");
  EXPECT_THROW(setupwin(), Drcstop);
  abortflg = 0;
}

}  // namespace
}  // namespace chktest

// The sweep of a miniboard by hand-made cases: the cache and its sort, the
// filters of a pair, the touch exemptions, the per-shape and per-pass
// limits, and one pass with one SPACE error of each pair kind through the
// report and the error layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "boarddb/records.h"
#include "checker/drcmsg.h"
#include "checker/drcrun.h"
#include "checker/kravo.h"
#include "swpfix.h"
#include "tests/support/boardbuilder.h"
#include "tests/support/fixwriter.h"

namespace chktest {
namespace {

// lsqrt() cuts the root down and does not round it: 2 gives 1 and 99 gives 9. The last number,
// 65535 squared twice, is 8589672450 and needs more than 32 bits; it is the squared diagonal
// between the two corners of the 16-bit range that the final window case measures.
TEST(Drcsweep, SquareRootAndWindowDistance) {
  const std::pair<int64_t, int32_t> roots[] = {{0, 0}, {1, 1}, {2, 1}, {99, 9}, {100, 10}, {0x7FFFFFFF, 46340},
                                               {int64_t{65535} * 65535 * 2, 92680}};
  for (const auto& [n, r] : roots) EXPECT_EQ(lsqrt(n), r) << n;
  // Windows that overlap have distance 0, not a negative one.
  EXPECT_EQ(dsrcrc({0, 0, 10, 10}, {5, 5, 20, 20}), 0);
  EXPECT_EQ(dsrcrc({0, 0, 10, 10}, {13, 14, 20, 20}), 5);   // 3 in x, 4 in y
  EXPECT_EQ(dsrcrc({0, 10, 10, 20}, {13, -20, 20, 6}), 5);  // B below
  // The x ranges overlap, so only the gap in y counts: 17 - 10 = 7.
  EXPECT_EQ(dsrcrc({0, 0, 10, 10}, {0, 17, 20, 20}), 7);
  // Windows at the two ends of the 16-bit range are measured wide.
  EXPECT_EQ(dsrcrc({-32768, -32768, -32768, -32768}, {32767, 32767, 32767, 32767}), 92680);
}

// A circle is given as centre and radius, a trace as its two ends and its full width, and a window
// as its lower and upper corner. Each clearance is the distance between the nearest points of the
// bodies, so radii and half widths come off the centre distance.
TEST(Drcsweep, SimpleClearances) {
  EXPECT_EQ(dscccc({0, 0, 30}, {65, 0, 30}), 5);
  // The centres are 50 apart (30, 40), less the radii 30 and 10: 10.
  EXPECT_EQ(dscccc({0, 0, 30}, {30, 40, 10}), 10);
  // Bodies that overlap give 0: 10 - 60 is not handed on as a negative clearance.
  EXPECT_EQ(dscccc({0, 0, 30}, {10, 0, 30}), 0);
  EXPECT_EQ(dsccrc({0, 0, 5}, {10, -3, 20, 3}), 5);
  EXPECT_EQ(dsccrc({0, 0, 5}, {3, 4, 20, 20}), 0);   // corner at 5
  EXPECT_EQ(dsccrc({0, 0, 5}, {6, 8, 20, 20}), 5);   // corner at 10
  EXPECT_EQ(dsccrc({15, 0, 5}, {10, -3, 20, 3}), 0);  // centre inside
  // The pad is 30 from the centre line of the trace. Half the width, 5, and the radius, 20, come
  // off: 5.
  EXPECT_EQ(dstrcc({0, 0, 0, 100, 10}, {30, 50, 20}), 5);
  EXPECT_EQ(dstrtr({0, 0, 0, 100, 10}, {18, 0, 18, 100, 10}), 8);
  EXPECT_EQ(dstrrc({0, 0, 0, 100, 10}, {20, 0, 30, 10}), 15);
  // Touching wire uses the full width.
  EXPECT_EQ(tchtrcc({0, 0, 100, 0, 10}, {125, 0, 15}), 1);
  // The wire ends at 100 and reaches its full width further, to 110. The circle above, 125 - 15 =
  // 110, still touches it, while this one starts at 111 and does not. With the half width of the
  // clearance routines both would be apart.
  EXPECT_EQ(tchtrcc({0, 0, 100, 0, 10}, {126, 0, 15}), 0);
  EXPECT_EQ(tchtrrc({0, 0, 100, 0, 10}, {110, -5, 120, 5}), 1);
  EXPECT_EQ(tchtrrc({0, 0, 100, 0, 10}, {111, -5, 120, 5}), 0);
  EXPECT_EQ(tchtrtr({0, 0, 100, 0, 10}, {100, 0, 200, 0, 10}), 1);
  // The ends are 11 apart, which is already too far for two wires of width 10, so the two full
  // widths are not added up to a reach of 20.
  EXPECT_EQ(tchtrtr({0, 0, 100, 0, 10}, {111, 0, 200, 0, 10}), 0);
}

// The five values differ so that each result tells which rule was picked. A pair without a rule
// gives -1, a value the sweep takes as "do not compare"; 0 or more is a spacing to check. The
// order of the two kinds must not matter to callers, hence EDGE is also asked for as the first
// one.
TEST_F(Sweep, SpacingTableMapsLinesToTraces) {
  setrules(1, 2, 3, 4, 5);
  EXPECT_EQ(getminsp(DRC_LINE, DRC_PAD), 2);
  EXPECT_EQ(getminsp(DRC_LINE, DRC_LINE), 3);
  EXPECT_EQ(getminsp(DRC_EDGE, DRC_LINE), 5);
  EXPECT_EQ(getminsp(DRC_SHAPE, DRC_SHAPE), -1);
  EXPECT_EQ(getminsp(DRC_EDGE, DRC_EDGE), -1);
  // With islintrc at 0 a line has no rule against copper any more, but it keeps 2 against a pad
  // and 5 against the edge.
  islintrc = 0;
  EXPECT_EQ(getminsp(DRC_LINE, DRC_PAD), 2);
  EXPECT_EQ(getminsp(DRC_LINE, DRC_SHAPE), -1);
  EXPECT_EQ(getminsp(DRC_LINE, DRC_EDGE), 5);
}

// The sort is not stable, and this pins the exact order it leaves. Another gap sequence, or an
// exchange on equal keys, would still sort the keys but fail here, and it would also change which
// shape comes first in a pair and thus in the error records.
TEST_F(Sweep, ShellSortOrderWithEqualKeys) {
  // Keys (xmin, ymin) 3, 1, 3, 2, 1 (ymin 0); ids 0 to 4 tell them apart.
  const int16_t xs[5] = {3, 1, 3, 2, 1};
  // The fourth argument ends up in pcpair. Shapes with real geometry refer to their coordinates
  // through it; here it is just a label to follow a record by.
  for (int i = 0; i < 5; ++i) add(DRC_PAD, SHP_RC, 1, i, {xs[i], 0, int16_t(xs[i] + 1), 1});
  // The order of calls matters: distribute() writes the shapes to the work files of the
  // miniboards, getboard() loads one of them into the cache, and srtboard() sorts what is loaded.
  distribute();
  ASSERT_EQ(getboard(), 0);
  srtboard();
  std::vector<int32_t> order;
  for (uint32_t i = 0; i < cshpcnt; ++i) order.push_back(shpget(getcrec(i)).pcpair);
  // gap 2 sinks record 4 twice, gap 1 moves record 3 before 0; the equal
  // keys 1 come out reversed, the equal keys 3 not.
  EXPECT_EQ(order, (std::vector<int32_t>{4, 1, 3, 0, 2}));
}

// A cache block holds 3500 records. The first miniboard fills one block exactly and the third
// needs one record more, which covers both sides of the block limit. The x values repeat every 90
// shapes, so the sort also meets long runs of equal keys across the two blocks.
TEST_F(Sweep, CacheBlocksAndTheMiniboardLoop) {
  actbrd = 3;
  minibrd[0].area = {0, 0, 100, 100};
  minibrd[1].area = {200, 0, 300, 100};  // no shape
  minibrd[2].area = {400, 0, 500, 100};
  for (int i = 0; i < 3500; ++i) add(DRC_PAD, SHP_RC, 1, i, {int16_t(i % 90), 1, int16_t(i % 90 + 1), 2});
  for (int i = 0; i < 3501; ++i) add(DRC_PAD, SHP_RC, 1, i, {int16_t(400 + i % 90), 1, int16_t(401 + i % 90), 2});
  distribute();
  // 0xFFFF stands for "no miniboard loaded"; getboard() goes on from there to the first one with
  // shapes.
  EXPECT_EQ(curmini, 0xFFFF);
  ASSERT_EQ(getboard(), 0);
  EXPECT_EQ(curmini, 0);
  EXPECT_EQ(cshpcnt, 3500u);
  EXPECT_EQ(numblk, 1);
  ASSERT_EQ(getboard(), 0);
  EXPECT_EQ(curmini, 2);  // the empty one is skipped
  EXPECT_EQ(cshpcnt, 3501u);
  EXPECT_EQ(numblk, 2);
  // nshpblk counts the records in the last block: 3501 - 3500 = 1.
  EXPECT_EQ(nshpblk, 1);
  // Index 3500 is the first record of the second block, so this checks the step from one block to
  // the next.
  EXPECT_EQ(shpget(getcrec(3500)).pcpair, 3500);
  srtboard();
  for (uint32_t i = 1; i < cshpcnt; ++i) ASSERT_LE(crxmin(getcrec(i - 1)), crxmin(getcrec(i)));
  // After the last miniboard getboard() returns -1, frees the cache and puts curmini back to its
  // start value, ready for another pass.
  EXPECT_EQ(getboard(), -1);
  EXPECT_EQ(curmini, 0xFFFF);
  EXPECT_EQ(cache, nullptr);
  // Sorting without a loaded cache is an internal error and stops the check.
  EXPECT_THROW(srtboard(), Drcstop);
  // The stop was expected, so its flag is cleared by hand before anything else runs.
  abortflg = 0;
}

TEST_F(Sweep, MiniboardOfMoreThan65535Shapes) {
  // The counters are wide: every record of a large miniboard is read.
  for (int i = 0; i < 70000; ++i) add(DRC_PAD, SHP_RC, 1, i, {int16_t(i % 1000), 0, int16_t(i % 1000 + 1), 1});
  distribute();
  // A 16-bit counter would have wrapped to 70000 - 65536 = 4464 here, and the rest of the shapes
  // would be missed without a message.
  EXPECT_EQ(minibrd[0].numshape, 70000u);
  ASSERT_EQ(getboard(), 0);
  EXPECT_EQ(cshpcnt, 70000u);
  // 70000 / 3500 = 20 full blocks, with no block begun in vain.
  EXPECT_EQ(numblk, 20);
  // The last record is number 3499 of block 19, the far end of the cache.
  EXPECT_EQ(shpget(getcrec(69999)).pcpair, 69999);
}

TEST_F(Sweep, MissingWorkFileStopsTheCheck) {
  actbrd = 1;
  // The count is set by hand and distribute() is not called, so getboard() expects two shapes in a
  // work file that does not exist. With a count of 0 it would skip the miniboard and not open a
  // file.
  minibrd[0].numshape = 2;
  EXPECT_THROW(getboard(), Drcstop);
  abortflg = 0;
  // The debug file has to be closed before its text is read back.
  dbgclose();
  EXPECT_NE(get("KRAVO.DBG").find("Message: Failed to open workfile: DRCW00.TMP \r\nCaller : getboard"),
            std::string::npos);
}

TEST_F(Sweep, FailuresWhileLoadingStopTheCheck) {
  struct Case {
    long allocs;      // allocations that succeed, -1 none fails
    size_t cut;       // bytes cut off the work file
    const char* msg;  // the stop's message
  };
  // The order of the allocations is part of the test: the first one is for the block table and the
  // second for the block itself, so 0 and 1 each hit one of them. Five bytes less leave the last
  // record incomplete.
  const Case cases[] = {
      {0, 0, "Failed to allocate aryshape record. "},
      {1, 0, "Failed to allocate heap. "},
      {-1, 5, "Failed to read file properly for miniboard: 0"},
  };
  for (int i = 0; i < 4; ++i) rect(DRC_PAD, int16_t(i), {int16_t(10 * i), 0, int16_t(10 * i + 5), 5});
  distribute();
  // The complete file is kept in memory, because each case writes it anew with its own cut.
  const std::string full = get("DRCW00.TMP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    put("DRCW00.TMP", full.substr(0, full.size() - c.cut));
    // Each case has to start before the first miniboard again, or getboard() would look for the
    // next one and find none.
    curmini = 0xFFFF;
    pftestfailalloc(c.allocs);
    EXPECT_THROW(getboard(), Drcstop);
    // The failing allocator is switched off right after the call, so that the checks below and the
    // next case get their memory.
    pftestfailalloc(-1);
    abortflg = 0;
    dbgclose();
    EXPECT_NE(get("KRAVO.DBG").find(std::string("Message: ") + c.msg + " \r\nCaller : getboard"), std::string::npos)
        << get("KRAVO.DBG");
    // What was allocated is freed again, and the work file is closed.
    EXPECT_EQ(frecache(), 0);
    EXPECT_EQ(cache, nullptr);
  }
}

// Which pairs are compared: one pair of shapes with every combination of
// the filters.
TEST_F(Sweep, PairFilters) {
  struct Case {
    uint8_t ent1;
    int16_t net1;
    uint8_t ent2;
    int16_t net2;
    // The number of errors expected. The two shapes are 15 - 10 = 5 apart and the rules ask for
    // 10, so a pair that passes the filters gives one error, and 0 means that it was filtered out.
    size_t want;
  };
  // Entity 20 is a pad, kind 0, with 20 added as the mark of an ignored part.
  const Case cases[] = {
      {DRC_PAD, 1, DRC_PAD, 1, 0},      // same net
      {DRC_PAD, 1, DRC_PAD, 2, 1},
      {DRC_PAD, -1, DRC_PAD, -1, 0},    // no net counts as one net
      {DRC_PAD, -1, DRC_EDGE, -1, 1},   // the edge is compared whatever the net
      {20, 1, DRC_EDGE, -1, 0},         // an ignored pad never with the edge
      {DRC_EDGE, -1, 20, 1, 0},
      {20, 1, DRC_TRACE, 2, 1},         // but with everything else
      {DRC_SHAPE, 1, DRC_SHAPE, 2, 0},  // rule -1
      {DRC_EDGE, -1, DRC_EDGE, -2, 0},
      {DRC_LINE, -1, DRC_SHAPE, -1, 1},  // a line is compared on any net
  };
  setrules(10, 10, 10, 10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.ent1) << "/" << c.net1 << " " << int(c.ent2) << "/" << c.net2);
    // Each case is a pass of its own: temporary files closed, globals reset, files opened again.
    // iniglobl() comes before the rules, the miniboard and the shapes, since these have to be set
    // on top of the reset state.
    clstmpfi();
    iniglobl();
    crdunt = openfile("DRCCRD.TMP", 3);
    erfunt = openfile("DRCERF.TMP", 2);
    setrules(10, 10, 10, 10, 10);
    actbrd = 1;
    minibrd[0].area = {-1000, -1000, 1000, 1000};
    shapes.clear();
    rect(c.ent1, c.net1, {0, 0, 10, 10});
    rect(c.ent2, c.net2, {15, 0, 25, 10});
    // The work file of the case before is removed, so that only the two shapes of this case are
    // swept.
    delefile("DRCW00.TMP");
    EXPECT_EQ(run().size(), c.want);
  }
}

TEST_F(Sweep, PairInTwoMiniboardsIsComparedInTheFirstOnly) {
  actbrd = 4;
  for (int i = 0; i < 4; ++i) minibrd[i].area = {int16_t(100 * i - 50), -100, int16_t(100 * i + 60), 100};
  // Both overlap miniboards 2 and 3 (x 200..210).
  rect(DRC_PAD, 1, {195, 0, 202, 10});
  rect(DRC_PAD, 2, {204, 0, 209, 10});
  const std::vector<Errdef> r = run();
  ASSERT_EQ(r.size(), 1u);
  // The gap is 204 - 202 = 2, and one record means that the pair was compared once. shape1 is the
  // shape with the lower sort key, here xmin 195.
  EXPECT_EQ(r[0].value, 2);
  EXPECT_EQ(r[0].shape1.sx, 195);
}

// Both board lines are on net -1 and the traces on net 3, so the nets exempt nothing. Only the
// touch test tells the two pairs apart: the first ends meet at x 100, while the second pair has 11
// between its ends and 11 - 5 - 5 = 1 between its bodies.
TEST_F(Sweep, BoardLineTouchingATraceIsExempt) {
  line(DRC_LINE, -1, 0, 0, 100, 0, 10);
  line(DRC_TRACE, 3, 100, 0, 200, 0, 10);  // end to end
  line(DRC_LINE, -1, 0, 500, 100, 500, 10);
  line(DRC_TRACE, 3, 111, 500, 200, 500, 10);  // 11 apart: clearance 1
  const std::vector<Errdef> r = run();
  ASSERT_EQ(r.size(), 1u) << show(r[0]);
  EXPECT_EQ(r[0].value, 1);
  EXPECT_EQ(r[0].enttyp1, DRC_LINE);
  EXPECT_EQ(r[0].shape2.sx, 111);
}

// The pads are 12 - 5 - 5 = 2 away from the point, which would be an error for a real trace. One
// pad sorts before the trace and the other after it, so the trace is met once as the second and
// once as the first shape of a pair. Both times a message replaces the error record.
TEST_F(Sweep, ZeroLengthTraceIsReportedOncePerPair) {
  line(DRC_TRACE, 1, 50, 50, 50, 50, 10);
  circle(DRC_PAD, 2, 62, 50, 5);
  circle(DRC_PAD, 3, 38, 50, 5);
  EXPECT_TRUE(run().empty());
  // usrerror is a flag, not a count: it stays at 1 after two messages.
  EXPECT_EQ(usrerror, 1);
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("A zero length line/trace was found.\n  Location:  50, 50   \n"
                                    "A zero length line/trace was found.\n  Location:  50, 50   \n"));
}

// The 17 small pads stand 7.5 degrees apart on an arc around the large one, each about 108 - 100 -
// 5 = 3 away from it. They share net 2, so they give no errors among themselves. The large pad has
// the lowest xmin and is the first shape of every pair, so all the errors count against it.
TEST_F(Sweep, FifteenthErrorOfAShapeEndsItsComparisons) {
  circle(DRC_PAD, 1, 0, 0, 100);
  for (int k = 0; k < 17; ++k) {
    const double a = (k - 8) * M_PI / 24;
    circle(DRC_PAD, 2, int16_t(std::lround(108 * std::cos(a))), int16_t(std::lround(108 * std::sin(a))), 5);
  }
  const std::vector<Errdef> r = run();
  // The fifteenth error is still recorded; the two pads left over are not compared.
  EXPECT_EQ(r.size(), 15u);
  EXPECT_EQ(maxerror, 1);
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("Too many spacing errors caused by this shape:\n"
                                    "  PAD at (-100 -100) (100 100)\n"
                                    "  Maximum allowed: 15  (Correct listed errors first).\n"));
}

TEST_F(Sweep, ErrorLimitStopsTheSweep) {
  // 80 pairs of pads: the 76th pad to pad error is refused and ends the
  // pass's sweep, miniboard 1 is never loaded.
  actbrd = 2;
  minibrd[0].area = {-100, -100, 8000, 100};
  minibrd[1].area = {-100, 200, 8000, 400};
  // Pads of one pair are 45 - 40 = 5 apart. The next pair starts 100 - 45 - 40 = 15 further on,
  // which is no error, so each k gives exactly one.
  for (int k = 0; k < 80; ++k) {
    circle(DRC_PAD, 1, int16_t(100 * k), 0, 20);
    circle(DRC_PAD, 2, int16_t(100 * k + 45), 0, 20);
  }
  // This pair lies in miniboard 1 only and would be an error if the sweep went on to it.
  circle(DRC_PAD, 1, 0, 300, 20);
  circle(DRC_PAD, 2, 45, 300, 20);
  distribute();
  EXPECT_EQ(sweep(), -1);
  EXPECT_EQ(curmini, 0);
  EXPECT_EQ(records().size(), 75u);
  EXPECT_EQ(maxerror, 1);
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("Too many pad to pad spacing errors:\n"
                                    "  Maximum allowed: 75  (Question PAD TO PAD SPACING rule).\n"));
}

TEST_F(Sweep, TraceDumpsOfTheSweep) {
  // The value is a set of bits: 1 for the entry lines, 2 for the exit lines, and 31 sets the five
  // lowest together, so that arguments and results are written too.
  put("DRCDBG.INP", "all 31\n");
  dbginit();
  dbgtofile();
  circle(DRC_PAD, 2, 165, 100, 30);  // written after its partner in the sort: one exchange
  circle(DRC_PAD, 1, 100, 100, 30);
  ASSERT_EQ(run().size(), 1u);
  dbgclose();
  const std::string t = get("KRAVO.DBG");
  for (const char* s : {">> getboard \r\n", ">> srtboard \r\n", ">> swpshape \r\n", ">> getcrec \r\n",
                        ">> drcboard \r\n", ">> chkpair \r\n", ">> distfine \r\n", ">> dscccc \r\n",
                        "      -< winnum  : 00000001\r\n", "      -< cache[1]  : \r\n", "     < Fncval : 0 \r\n"})
    EXPECT_NE(t.find(s), std::string::npos) << s;
  // The sorted cache is dumped without the miniboard mask, the exchange
  // with it.
  const size_t c1 = t.find("      -< cache[1]  : \r\n");
  ASSERT_NE(c1, std::string::npos);
  // 23 is the length of the heading searched for above, line end included, so the text compared is
  // the one line that follows it.
  EXPECT_EQ(t.substr(c1 + 23, t.find("\r\n", c1 + 23) - c1 - 23).find("Winflg"), std::string::npos);
  // The record on net 2 was added first and has to move, so it is the one seen in the exchange.
  // Its mask 0001 is the bit of miniboard 0.
  EXPECT_NE(t.find("     >   Enttype: 0  Shptype: 0  Connect: 2  Winflg: 0001"), std::string::npos);
  // The routines without arguments write the no-args line among their
  // outputs too: between the last exit of a routine they call and their own.
  for (const char* name : {"frecache", "getboard", "srtboard", "drcboard"}) {
    const size_t end = t.find(std::string("<< ") + name + "\r\n");
    ASSERT_NE(end, std::string::npos) << name;
    // The search runs backwards from the routine's own exit to the exit before it. If there is
    // none, the text is taken from the start of the file.
    const size_t inner = t.rfind("<< ", end - 1);
    const size_t from = inner == std::string::npos ? 0 : inner;
    EXPECT_NE(t.substr(from, end - from).find("     < No args to this module \r\n"), std::string::npos) << name;
  }
}

// Orders picture blocks word by word. Expected and found blocks are both sorted with it, so the
// comparison does not depend on the order of the pictures but still notices a missing or doubled
// block.
bool blockless(const Bbblock& a, const Bbblock& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const Pelword& x, const Pelword& y) {
    return x.first != y.first ? x.first < y.first : x.second < y.second;
  });
}

// A whole pass's end: the error table of the report and the pictures on
// $DRC, from a board holding one SPACE error of each pair kind.
class Pass : public Sweep {
 protected:
  // The clock is fixed because the report prints the time of its end, and pftestreset() follows so
  // that the new setting is taken up. The board file gets a $DRC layer and is named in bvfname,
  // since prcerror() opens it to draw the errors.
  void SetUp() override {
    Sweep::SetUp();
    setenv("ORVA_EMS_PAGES", "0", 1);
    setenv("ORVA_CLOCK", "2024-01-05 13:05:09", 1);
    pftestreset();
    batchflg = 1;
    std::strcpy(erfname, "R.DRC");
    std::strcpy(bvfname, "BOARD.PCB");
    std::strcpy(phylnam, "PASS_1");
    Fixboard fb = fixempty();
    fixaddlay(fb, "$DRC", 3, 0);
    const std::vector<uint8_t> v = fixwrite103(fb);
    put("BOARD.PCB", std::string(v.begin(), v.end()));
    errlay = 45;
  }
  void TearDown() override {
    // drcstop() cleans up and then leaves by throwing Drcstop. It is caught here so that the rest
    // of the teardown still runs.
    try {
      drcstop();
    } catch (const Drcstop&) {
    }
    unsetenv("ORVA_EMS_PAGES");
    batchflg = 0;
    Sweep::TearDown();
  }
  // The picture blocks on $DRC of the board left open by prcerror.
  std::vector<Bbblock> drcpictures() {
    // The pictures form a list from firstpic through nxtpic that ends at a negative number. If the
    // board cannot be read the result stays empty or short, and the comparison in the test fails.
    std::vector<Bbblock> got;
    Cmprec* board = nullptr;
    if (dmgetcmp(0, &board) != 0) return got;
    Defrec* def = nullptr;
    if (dmgetdef(board->cmpdef, &def) != 0) return got;
    for (int16_t it = def->firstpic; it >= 0;) {
      Picrec* pic = nullptr;
      if (dmgetpic(it, &pic) != 0) break;
      // The link is read before bbblocks() is called, so the walk does not rely on pic staying
      // valid across that call.
      const int16_t next = pic->nxtpic;
      if (pic->pickind == 10 && pic->piclayer == 45)
        for (const Bbblock& b : bbblocks(it)) got.push_back(b);
      it = next;
    }
    std::sort(got.begin(), got.end(), blockless);
    return got;
  }
};

// The groups lie some hundred units apart in x, far beyond the largest rule of 20, so each one
// gives its own error and no other. As the sweep goes by xmin, the errors are numbered from left
// to right.
TEST_F(Pass, OneErrorOfEachPairKind) {
  setrules(10, 10, 10, 20, 20);
  circle(DRC_PAD, 1, 100, 100, 30);  // pad - pad, 65 apart: 5
  circle(DRC_PAD, 2, 165, 100, 30);
  circle(DRC_PAD, 1, 500, 100, 20);  // pad - trace: 30 - 25 = 5
  line(DRC_TRACE, 2, 530, 60, 530, 140, 10);
  line(DRC_TRACE, 1, 900, 60, 900, 140, 10);  // trace - trace: 18 - 10 = 8
  line(DRC_TRACE, 2, 918, 60, 918, 140, 10);
  line(DRC_EDGE, -1, 1300, 0, 1300, 400, 0);  // trace - edge: 10 - 5 = 5
  line(DRC_TRACE, 3, 1310, 100, 1310, 200, 10);
  poly(DRC_SHAPE, -1, {1700, 50, 1800, 50, 1800, 150, 1700, 150});  // copper - pad: 15 - 10 = 5
  circle(DRC_PAD, 1, 1815, 100, 10);
  arc(DRC_TRACE, 1, 2200, 100, 10, 2250, 100, 2200, 150);  // arc - trace: 68 - 50 - 10 = 8
  line(DRC_TRACE, 2, 2268, 0, 2268, 200, 10);
  poly(DRC_SHAPE, 5, {2600, 0, 2800, 0, 2800, 200, 2600, 200}, {}, {{{2700, 100, 50}}});  // via in a
  circle(DRC_VIA, 1, 2700, 122, 20);  // circle void: 50 - 22 - 20 = 8
  const int32_t arcid = shapes[10].pcpair;
  distribute();
  ASSERT_EQ(sweep(), 0);
  prcerror();
  const std::string rep = get("R.DRC");
  const std::string table = crlf(
      "        TYPE     VALUE      ITEM          X1       Y1       X2       Y2\n"
      "        ----     -----      ----          --       --       --       --\n"
      "\n"
      "    1   SPACE        5      PAD          100      100\n"
      "                            PAD          165      100\n"
      "    2   SPACE        5      PAD          500      100\n"
      "                            TRACE        530       60      530      140\n"
      "    3   SPACE        8      TRACE        900       60      900      140\n"
      "                            TRACE        918       60      918      140\n"
      "    4   SPACE        5      EDGE        1300        0     1300      400\n"
      "                            TRACE       1310      100     1310      200\n"
      "    5   SPACE        5      SHAPE       1800       50     1800      150\n"
      "                            PAD         1815      100\n"
      "    6   SPACE        8      TRACE       2195       95     2255      155\n"
      "                            TRACE       2268        0     2268      200\n"
      "    7   SPACE        8      SHAPE       2700      100\n"
      "                            VIA         2700      122\n"
      "\n\n\nSTATISTICS: \n");
  EXPECT_EQ(rep.substr(0, table.size()), table) << rep;
  // The via counts as a pad: errors 2, 5 and 7 make the three of pad to trace or shape, errors 3
  // and 6 the two between traces, and error 4 is the one at the edge.
  for (const char* line : {"Number of pad to pad errors                       1\n",
                           "Number of pad to trace or shape errors            3\n",
                           "Number of trace to trace or shape errors          2\n",
                           "Number of pad to board edge errors                0\n",
                           "Number of trace or shape to board edge errors     1\n",
                           "Total number of spacing violations                7\n"})
    EXPECT_NE(rep.find(crlf(line)), std::string::npos) << line;
  EXPECT_EQ(rep.find("incomplete"), std::string::npos);
  (void)arcid;
  // Two blocks for each of the seven errors. A circle has its radius in the third pair; a line or
  // arc has its width in the high byte, so 0x0A is the 10 of the traces and 0 the width of the
  // edge. Of the copper only the side next to the pad is drawn, and for the void only its circle.
  std::vector<Bbblock> want = {
      {{PEWCIRC, 0}, {100, 100}, {30, 0}},
      {{PEWCIRC, 0}, {165, 100}, {30, 0}},
      {{PEWCIRC, 0}, {500, 100}, {20, 0}},
      {{PEWLINE, 0x0A01}, {530, 60}, {530, 140}},
      {{PEWLINE, 0x0A01}, {900, 60}, {900, 140}},
      {{PEWLINE, 0x0A01}, {918, 60}, {918, 140}},
      {{PEWLINE, 0x0001}, {1300, 0}, {1300, 400}},
      {{PEWLINE, 0x0A01}, {1310, 100}, {1310, 200}},
      {{PEWLINE, 0}, {1800, 50}, {1800, 150}},
      {{PEWCIRC, 0}, {1815, 100}, {10, 0}},
      {{PEARC3, 0x0A00}, {2200, 100}, {2250, 100}, {2200, 150}},
      {{PEWLINE, 0x0A01}, {2268, 0}, {2268, 200}},
      {{PEWCIRC, 0}, {2700, 100}, {50, 0}},
      {{PEWCIRC, 0}, {2700, 122}, {20, 0}},
  };
  std::sort(want.begin(), want.end(), blockless);
  EXPECT_EQ(drcpictures(), want);
}

TEST_F(Pass, MoreErrorsThanTheLimit) {
  for (int k = 0; k < 80; ++k) {
    circle(DRC_PAD, 1, int16_t(100 * k), 0, 20);
    circle(DRC_PAD, 2, int16_t(100 * k + 45), 0, 20);
  }
  distribute();
  ASSERT_EQ(sweep(), -1);
  prcerror();
  const std::string rep = get("R.DRC");
  // The 75th pair has k = 74, hence x = 7400.
  EXPECT_NE(rep.find(crlf("   75   SPACE        5      PAD         7400        0\n")), std::string::npos);
  EXPECT_EQ(rep.find("   76   SPACE"), std::string::npos);
  // The message file is taken over into the report, numbered and indented, between the error table
  // and the statistics.
  EXPECT_NE(rep.find(crlf("\n\n\nMESSAGES: \n--------- \n"
                          "  1. Too many pad to pad spacing errors:\n"
                          "     Maximum allowed: 75  (Question PAD TO PAD SPACING rule).\n"
                          "\n\n\nSTATISTICS: \n")),
            std::string::npos)
      << rep;
  EXPECT_NE(rep.find(crlf("Number of pad to pad errors                      75\n")), std::string::npos);
  // The time is the fixed clock's 13:05:09 in 12-hour form.
  EXPECT_NE(rep.find(crlf("Warning: Check is incomplete (too many errors).\nTime finished:  1:05:09 PM\n")),
            std::string::npos) << rep.substr(rep.size() > 1500 ? rep.size() - 1500 : 0);
}

}  // namespace
}  // namespace chktest

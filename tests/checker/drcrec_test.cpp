// Error shapes and error records: their bytes, the error writer's limits and
// the too-many-errors notice.
#include <gtest/gtest.h>

#include <string>

#include "checker/drcfile.h"
#include "checker/drcrec.h"
#include "checker/drcrun.h"
#include "checker/drccrd.h"
#include "checker/drcstate.h"
#include "checker/drcwin.h"
#include "checker/drctrace.h"
#include "chktmp.h"
#include "console/sys/sys.h"

namespace chktest {
namespace {

// Appends byte by byte, so zero bytes stay in the string and values above 0x7F keep their bit
// pattern.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST(Drcrec, ErrorRecordBytes) {
  Errdef e{};
  e.count = 0x0102;
  e.type = ERR_SPACE;
  e.value = -2;
  e.enttyp1 = 6;
  e.shape1 = {GSP_ARC, 0x0C01, 100, -100, 0x1234, 7};
  e.enttyp2 = 3;
  e.shape2 = {GSP_LINE, 0x0A01, 1, 2, 3, 4};
  e.id1 = 0x01020304;
  e.id2 = -1;
  uint8_t rec[ERRDEFSIZE];
  errput(rec, e);
  // Numbers are stored low byte first and without gaps: 2 + 1 + 2 + 1 = 6 bytes before shape1, 11
  // for each shape, one for enttyp2 and 8 for the ids, 37 in total. A width of 0x0C01 thus becomes
  // 01 0C.
  const std::string want = bytes({0x02, 0x01, 0x01, 0xFE, 0xFF, 0x06,
                                  // shape1 at 6
                                  0x06, 0x01, 0x0C, 0x64, 0x00, 0x9C, 0xFF, 0x34, 0x12, 0x07, 0x00,
                                  // enttyp2 at 17, shape2 at 18
                                  0x03, 0x01, 0x01, 0x0A, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,
                                  // ids at 29 and 33
                                  0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(want.size(), 37u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 37), want);
  // Read back and written again: equal bytes show that errget restores what errput stored, the
  // negative value and id included.
  const Errdef back = errget(rec);
  uint8_t again[ERRDEFSIZE];
  errput(again, back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(again), 37), want);
}

TEST(Drcrec, ErrorShapes) {
  Gsp g;
  // A filled circle is kept as a ring of half the radius, 25 / 2 = 12, with a pen as wide as the
  // radius, 25 in the high byte, so that the stroke covers the disc. The plain circle below keeps
  // radius 25 and width 0.
  mvcf2gsp(10, 20, 25, &g);
  EXPECT_EQ(g.shptyp, GSP_CIRCLE);
  EXPECT_EQ(g.width, 0x1900);
  EXPECT_EQ(g.ex, 12);
  EXPECT_EQ(g.ey, 0);
  mvcc2gsp(10, 20, 25, &g);
  EXPECT_EQ(g.width, 0);
  EXPECT_EQ(g.ex, 25);
  mvln2gsp(1, 2, 3, 4, 0x10C, &g);  // the pen keeps the low byte of the width
  EXPECT_EQ(g.width, 0x0C01);
  mvlf2gsp(1, 2, 3, 4, 12, &g);
  EXPECT_EQ(g.width, 0x0C00);
  mvrf2gsp({-5, -6, 7, 8}, &g);
  uint8_t b[GSPSIZE];
  gspput(b, g);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 11),
            bytes({0x04, 0x00, 0x00, 0xFB, 0xFF, 0xFA, 0xFF, 0x07, 0x00, 0x08, 0x00}));
  mvrc2gsp({-5, -6, 7, 8}, &g);
  EXPECT_EQ(g.shptyp, GSP_RECT);
}

// puterror works on globals, so the fixture resets them and opens the error file it writes
// through. records tells how much reached that file; the return value, the counters in drcstat and
// DRCMSG.TMP tell what was refused.
class Puterror : public Chktmp {
 protected:
  void SetUp() override {
    Chktmp::SetUp();
    iniglobl();
    islintrc = 1;
    // Has to follow iniglobl, which would forget the unit. Mode 2 starts the file empty.
    erfunt = openfile("DRCERF.TMP", 2);
    ASSERT_GT(erfunt, 0);
  }
  void TearDown() override {
    clstmpfi();
    Chktmp::TearDown();
  }
  static Errdef size(uint8_t ent) {
    Errdef e{};
    e.type = ERR_SIZE;
    e.enttyp1 = ent;
    return e;
  }
  static Errdef space(uint8_t a, uint8_t b) {
    Errdef e{};
    e.type = ERR_SPACE;
    e.enttyp1 = a;
    e.enttyp2 = b;
    return e;
  }
  // Closes the unit before the file is read, then reopens it with mode 3, since mode 2 would empty
  // it, and seeks to the end so that a later puterror appends. A partial record at the end drops
  // out in the division.
  size_t records() {
    closeunt(erfunt);
    const size_t n = get("DRCERF.TMP").size() / ERRDEFSIZE;
    erfunt = openfile("DRCERF.TMP", 3);
    sylseek(erfunt, 0, 2);
    return n;
  }
};

TEST_F(Puterror, ClassLimits) {
  for (int i = 0; i < 50; ++i) {
    Errdef e = size(DRC_PAD);
    ASSERT_EQ(puterror(&e), 0);
    EXPECT_EQ(e.count, i + 1);
  }
  // The limit for pads is 50, so the 51st is refused, each time with a message but with no record
  // and no change to zerpad. The other classes still have room.
  Errdef pad = size(DRC_PAD);
  EXPECT_EQ(puterror(&pad), -1);
  EXPECT_EQ(puterror(&pad), -1);
  Errdef via = size(DRC_VIA), trc = size(DRC_TRACE), edge = size(DRC_EDGE);
  EXPECT_EQ(puterror(&via), 0);
  EXPECT_EQ(puterror(&trc), 0);
  EXPECT_EQ(puterror(&edge), 0);  // not counted
  EXPECT_EQ(drcstat.zerpad, 50);
  EXPECT_EQ(drcstat.zervia, 1);
  EXPECT_EQ(drcstat.zertrc, 1);
  EXPECT_EQ(maxerror, 1);
  EXPECT_EQ(drcerr, 1);
  // 50 pads and one each of via, trace and edge.
  EXPECT_EQ(records(), 53u);
  const std::string m = "Too many pad size errors:\n  Maximum allowed: 50  (Question PAD SIZE rule).\n";
  EXPECT_EQ(get("DRCMSG.TMP"), crlf(m + m));
}

TEST_F(Puterror, SpacingClasses) {
  struct Case {
    int a, b;
    int32_t Drcstat::*counter;  // null: not counted
  };
  // The class does not depend on the order of the two kinds: shape with trace and trace with shape
  // share a counter. A via counts as a pad, and a shape or line as a trace, except that shape with
  // shape is written but not counted.
  const Case cases[] = {
      {DRC_PAD, DRC_VIA, &Drcstat::serp2p},    {DRC_VIA, DRC_TRACE, &Drcstat::serp2t},
      {DRC_SHAPE, DRC_PAD, &Drcstat::serp2t},  {DRC_LINE, DRC_PAD, &Drcstat::serp2t},
      {DRC_EDGE, DRC_VIA, &Drcstat::serp2e},   {DRC_TRACE, DRC_SHAPE, &Drcstat::sert2t},
      {DRC_SHAPE, DRC_TRACE, &Drcstat::sert2t}, {DRC_LINE, DRC_LINE, &Drcstat::sert2t},
      {DRC_EDGE, DRC_SHAPE, &Drcstat::sert2e}, {DRC_EDGE, DRC_EDGE, nullptr},
      {DRC_SHAPE, DRC_SHAPE, nullptr},         {5, DRC_PAD, nullptr},
  };
  const int16_t unit = erfunt;  // the reset forgets the unit
  for (const Case& c : cases) {
    iniglobl();
    erfunt = unit;
    islintrc = 1;
    Errdef e = space(static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.b));
    EXPECT_EQ(puterror(&e), 0);
    // Sums twelve neighbouring counters from padcnt on, to show that no other one of them moved.
    // This relies on their being adjacent int32_t members of Drcstat; a counter added or moved
    // there changes what the loop covers.
    const int32_t* all = &drcstat.padcnt;
    int32_t sum = 0;
    for (int i = 0; i < 12; ++i) sum += all[i];
    EXPECT_EQ(sum, c.counter ? 1 : 0) << c.a << " " << c.b;
    if (c.counter) {
      EXPECT_EQ(drcstat.*c.counter, 1) << c.a << " " << c.b;
    }
  }
  // Without islintrc a line counts as a shape: line with line is uncounted.
  iniglobl();
  erfunt = unit;
  islintrc = 0;
  Errdef e = space(DRC_LINE, DRC_LINE);
  EXPECT_EQ(puterror(&e), 0);
  EXPECT_EQ(drcstat.sert2t, 0);
}

TEST_F(Puterror, PassLimit) {
  for (int i = 0; i < 400; ++i) {
    // Edge with edge belongs to no class, so no class limit cuts in before the limit of 400 for
    // the whole pass.
    Errdef e = space(DRC_EDGE, DRC_EDGE);
    ASSERT_EQ(puterror(&e), 0);
  }
  Errdef e = space(DRC_EDGE, DRC_EDGE);
  EXPECT_EQ(puterror(&e), -1);
  EXPECT_EQ(puterror(&e), -1);
  EXPECT_EQ(records(), 400u);
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("Too many errors (see report for messages)\nToo many errors (see report for messages)\n"));
}

TEST_F(Puterror, TooManyErrorsOfOneShape) {
  // The first argument picks the name: 24 gives SHAPE, 1 gives VIA. The notice sets maxerror as a
  // refused record does, but leaves the error file empty.
  maxermsg(24, {1, 2, 3, 4});
  maxermsg(1, {-1, -2, -3, -4});
  maxermsg(26, {0, 0, 5, 5});  // an ignored line, with islintrc a trace
  EXPECT_EQ(maxerror, 1);
  const std::string head = "Too many spacing errors caused by this shape:\n";
  const std::string tail = "  Maximum allowed: 15  (Correct listed errors first).\n";
  EXPECT_EQ(get("DRCMSG.TMP"), crlf(head + "  SHAPE at (1 2) (3 4)\n" + tail + head + "  VIA at (-1 -2) (-3 -4)\n" +
                                    tail + head + "  TRACE at (0 0) (5 5)\n" + tail));
  EXPECT_EQ(records(), 0u);
}

}  // namespace
}  // namespace chktest

namespace chktest {
namespace {

// A call that ends in Drcstop can leave abortflg set. It is a global like the trace stream, so
// both are put back before the next test.
class Units : public Chktmp {
 protected:
  void TearDown() override {
    dbgclose();
    abortflg = 0;
    Chktmp::TearDown();
  }
};

TEST_F(Units, OpenModesDeletesAndLongReads) {
  put("A.TMP", "old");
  const int16_t r = openfile("A.TMP", 1);
  ASSERT_GT(r, 0);
  EXPECT_EQ(wrtefile(r, "x", 1), -1);  // read only
  closeunt(r);
  const int16_t w = openfile("A.TMP", 2);  // truncated
  EXPECT_EQ(get("A.TMP"), "");
  closeunt(w);
  const int16_t rw = openfile("NEW.TMP", 3);  // created
  ASSERT_GT(rw, 0);
  // 65634 bytes, more than two blocks of 32767, so the length does not fit a 16-bit count. The 10
  // spare bytes of the buffer below show that lread stops at the end of the file and returns what
  // it got.
  std::string big(2 * 32767 + 100, 'q');
  EXPECT_EQ(wrtefile(rw, big.data(), 30000), 30000);
  closeunt(rw);
  put("BIG.TMP", big);
  const int16_t b = openfile("BIG.TMP", 1);
  std::string back(big.size() + 10, '\0');
  EXPECT_EQ(lread(b, back.data(), static_cast<int32_t>(back.size())), static_cast<int32_t>(big.size()));
  EXPECT_EQ(back.substr(0, big.size()), big);
  closeunt(b);
  EXPECT_EQ(openfile("MISSING.TMP", 1), -1);
  EXPECT_EQ(delefile("MISSING.TMP"), 0);
  EXPECT_EQ(delefile("BIG.TMP"), 0);
  EXPECT_EQ(get("BIG.TMP"), "<missing>");
  EXPECT_EQ(closeunt(-1), 0);
  EXPECT_EQ(exstfile("A.TMP"), 0);
  EXPECT_EQ(exstfile("_A.TMP"), -1);
  EXPECT_EQ(get("KRAVO.DBG"), "<missing>");  // no warning for any of these
}

// A pass that ends without its error processing (its layers could not be
// mapped) leaves its temporary files open; the next pass's start closes
// them before it makes them anew, so no file handle is lost.
TEST_F(Units, NextPassStartClosesTheFilesOfTheLastOne) {
  auto openfds = [] {
    size_t n = 0;
    // The iterator's own descriptor is counted too, but alike each time, so the counts still
    // compare.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  drcstart();
  ASSERT_GT(crdunt, 0);
  ASSERT_GT(erfunt, 0);
  const size_t first = openfds();
  for (int pass = 0; pass < 3; ++pass) drcstart();
  EXPECT_EQ(openfds(), first);
  EXPECT_EQ(get("DRCCRD.TMP"), "");
  deltmpfi();
  iniglobl();
  EXPECT_EQ(names(), std::set<std::string>{});
}

// Warnings go to the trace stream, each followed by a line naming the
// routine; nothing stops.
TEST_F(Units, WarningsAreLinesOfTheirOwn) {
  put("DRCDBG.INP", "putshape 16\n");
  dbginit();
  // Set by hand after dbginit, so that the warnings land in T.OUT, where the test reads them.
  dbgfp = pffopen("T.OUT", "wt");
  EXPECT_EQ(closeunt(999), -1);
  EXPECT_EQ(exstfile("NOPE.TMP"), -1);  // tried, and the open fails
  EXPECT_EQ(exstfile("-NOPE.TMP"), -1);  // not tried
  iniglobl();  // no miniboards: the shape reaches none
  Shpdef s{};
  s.window = {1, 2, 3, 4};
  EXPECT_EQ(putshape(&s), 0);
  dbgclose();
  EXPECT_EQ(get("T.OUT"), crlf("[Warning]: Failed to close unit: 999\n"
                               "     (closeunt) \n"
                               "[Warning]: Failed to check existence of: NOPE.TMP\n"
                               "     (exstfile) \n"
                               "      - [WARN]: No matching window for: \n"
                               "                shape: (1, 2) (3, 4)\n"));
}

TEST_F(Units, RefusedArgumentsStopTheCheck) {
  const char* want[] = {"Message: Bad parameter.  \r\nCaller : openfile \r\n",
                        "Message: File unit must be greater than 0. \r\nCaller : readfile \r\n",
                        "Message: Numbytes must be greater than 0. \r\nCaller : wrtefile \r\n",
                        "Message: Bad layer number specified: 127.  \r\nCaller : drclayer \r\n"};
  for (int k = 0; k < 4; ++k) {
    char buf[4];
    try {
      if (k == 0) openfile("X.TMP", 4);
      if (k == 1) readfile(0, buf, 4);
      if (k == 2) wrtefile(5, buf, 0);
      if (k == 3) drclayer(127);
      // Reached only when the call came back without stopping the check.
      ADD_FAILURE() << k;
    } catch (const Drcstop&) {
    }
    dbgclose();
    EXPECT_NE(get("KRAVO.DBG").find(want[k]), std::string::npos) << k;
  }
}

}  // namespace
}  // namespace chktest

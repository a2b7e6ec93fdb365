// The report's parts of a pass from hand-made error and message files: the
// pass header, the error table with its drawing on $DRC, the messages
// section and the statistics; and the coordinate records of DRCCRD.TMP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/records.h"
#include "checker/dcignore.h"
#include "checker/drccrd.h"
#include "checker/drcfile.h"
#include "checker/drcrec.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "checker/rules.h"
#include "chktmp.h"
#include "geometry/agpoly.h"
#include "boarddb/elements.h"
#include "tests/support/boardbuilder.h"
#include "tests/support/fixwriter.h"

namespace chktest {
namespace {

// The report tests fill the globals and temporary files that a pass would leave, call a part of
// the report and compare R.DRC with the expected text; the coordinate tests write and read
// DRCCRD.TMP through the same globals. ORVA_CLOCK pins the date and time, and a test that changes
// it calls pftestreset again for the new time. Report parts append to R.DRC, so a second call in a
// test either expects both outputs or removes the file first.
class Report : public Chktmp {
 protected:
  void SetUp() override {
    Chktmp::SetUp();
    setenv("ORVA_EMS_PAGES", "0", 1);
    setenv("ORVA_CLOCK", "2024-01-05 13:05:09", 1);
    pftestreset();
    batchflg = 1;
    // Resets the globals, so the names and flags below have to come after it.
    iniglobl();
    std::strcpy(erfname, "R.DRC");
    std::strcpy(bvfname, "BOARD.PCB");
    std::strcpy(phylnam, "PASS_1");
    fsthed = 1;
    islintrc = 1;
  }
  void TearDown() override {
    try {
      // Can throw Drcstop, which is caught here so that the rest of the cleanup still runs.
      drcstop();
    } catch (const Drcstop&) {
    }
    dbgclose();
    unsetenv("ORVA_EMS_PAGES");
    batchflg = 0;
    Chktmp::TearDown();
  }
  void putbytes(const std::string& name, const std::vector<uint8_t>& v) {
    put(name, std::string(v.begin(), v.end()));
  }
};

// Matches padcnt 3, trccnt 12, shpcnt 1, zerpad 1 and sert2t 1, which the tests set: 3 + 0 + 12 +
// 1 = 16 entities, 1 size and 1 spacing violation, 2 in total. Other counter values need another
// text.
const std::string kStats0 =
    "\n\n\nSTATISTICS: \n----------- \n"
    "Number of pads processed                          3\n"
    "Number of vias processed                          0\n"
    "Number of traces processed                       12\n"
    "Number of other shapes processed                  1\n\n"
    "Number of pad size errors                         1\n"
    "Number of via size errors                         0\n"
    "Number of trace width errors                      0\n\n"
    "Number of pad to pad errors                       0\n"
    "Number of pad to trace or shape errors            0\n"
    "Number of trace to trace or shape errors          1\n"
    "Number of pad to board edge errors                0\n"
    "Number of trace or shape to board edge errors     0\n\n\n"
    "Total number of entities processed               16\n"
    "Total number of size violations                   1\n"
    "Total number of spacing violations                1\n"
    "Total number of violations                        2\n\n";

TEST_F(Report, PassHeaders) {
  Layname b{nullptr, nullptr, "PADCOM"};
  Layname a{nullptr, &b, "COMP"};
  // putphead lists from the layer it is given to the end of the chain: from a it prints COMP and
  // PADCOM, from b just PADCOM.
  b.prev = &a;
  rulptr = dcrslfnd("orva") ? dcrslfnd("orva")->rules : nullptr;
  ASSERT_EQ(dcrread("none.rul"), 0);  // the built-in rules
  // Looked up again now that dcrread has provided the rules. getrules follows because the header
  // prints the values it takes from them, so the order of reading, lookup and getrules has to
  // stay.
  rulptr = dcrslfnd("orva")->rules;
  getrules();
  putphead(&a);
  // An hour of 0 is printed as 0:05:09 AM, not as 12, while 13 in the first header becomes 1 PM.
  setenv("ORVA_CLOCK", "2024-01-05 00:05:09", 1);
  pftestreset();
  putphead(&b);
  EXPECT_EQ(rpfptr, nullptr);
  const std::string body =
      "*                                                                     *\n"
      "*      Program  :   KRAVO  V4.03                                      *\n";
  const std::string tail =
      "*      Database :   BOARD.PCB                                         *\n"
      "*      Pass     :   PASS_1                                            *\n"
      "*                                                                     *\n"
      "***********************************************************************\n"
      "\n\n"
      "LAYERS GROUPED: \n"
      "--------------- \n";
  const std::string rules =
      "\n\n"
      "DESIGN RULES SET:\n"
      "-----------------\n"
      "Pad size....................................  60\n"
      "Nonround pad size...........................  60\n"
      "Via size....................................  50\n"
      "Trace width.................................  12\n"
      "Pad to pad spacing..........................  10\n"
      "Pad to trace spacing........................  10\n"
      "Trace to trace spacing......................  10\n"
      "Pad to board edge spacing................... 125\n"
      "Trace to board edge spacing................. 125\n"
      "\n\n\n";
  const std::string star = "***********************************************************************\n";
  // The first header starts with an empty line, the later one with a form feed before it; fsthed
  // marks the first and is cleared by then.
  EXPECT_EQ(get("R.DRC"),
            crlf("\n" + star + body + "*      Date     :   Jan 05 2024  1:05:09 PM                           *\n" + tail +
                 "COMP\nPADCOM\n" + rules + "\f\n" + star + body +
                 "*      Date     :   Jan 05 2024  0:05:09 AM                           *\n" + tail + "PADCOM\n" +
                 rules));
  EXPECT_EQ(fsthed, 0);
}

TEST_F(Report, PassHeaderListsTheIgnoredPartTypes) {
  Layname a{nullptr, nullptr, "COMP"};
  ASSERT_EQ(dcrread("none.rul"), 0);
  rulptr = dcrslfnd("orva")->rules;
  getrules();
  // The header lists these last first, SIP8 before DIP14, so the order in the file is not the
  // order in the report.
  put("KRAVO.IGN", "DIP14.PRT\nSIP8.PRT\n");
  ASSERT_EQ(dcreadig(), 0);
  putphead(&a);
  dcfreeig();
  const std::string rep = get("R.DRC");
  EXPECT_NE(rep.find(crlf("Trace to board edge spacing................. 125\n"
                          "\n\n"
                          "IGNORED PART TYPES:\n"
                          "-------------------\n"
                          "SIP8.PRT\n"
                          "DIP14.PRT\n"
                          "\n\n\n")),
            std::string::npos)
      << rep;
}

TEST_F(Report, PassWithoutErrorsGivesMessageOneAndTheStatistics) {
  drcstat.padcnt = 3;
  drcstat.trccnt = 12;
  drcstat.shpcnt = 1;
  drcstat.zerpad = 1;
  drcstat.sert2t = 1;
  // The counters alone do not make this a pass with errors: drcerr was not set, so the line about
  // no errors is printed although the statistics show two violations.
  prcerror();
  EXPECT_EQ(get("R.DRC"), crlf("No DRC errors were found on this pass.\n" + kStats0 + "Time finished:  1:05:09 PM\n"));
  // With messages about the board: message 10 and the messages section.
  fs::remove(dir / "R.DRC");
  usrerror = 1;
  put("DRCMSG.TMP", crlf("Layers not found:\n  COMP\n"));
  setenv("ORVA_CLOCK", "2024-01-05 00:05:09", 1);
  pftestreset();
  prcerror();
  EXPECT_EQ(get("R.DRC"), crlf("No SIZE and SPACE errors were found on this pass.\n"
                               "\n\n\nMESSAGES: \n--------- \n"
                               "  1. Layers not found:\n"
                               "     COMP\n" +
                               kStats0 + "Time finished:  0:05:09 AM\n"));
  // prcerror uses the messages up: the flag is cleared and the file deleted, so they do not turn
  // up again in the next pass.
  EXPECT_EQ(usrerror, 0);
  EXPECT_EQ(get("DRCMSG.TMP"), "<missing>");
}

TEST_F(Report, ErrorTableMessagesStatisticsAndDrawing) {
  Fixboard fb = fixempty();
  fixaddlay(fb, "$DRC", 3, 0);
  putbytes("BOARD.PCB", fixwrite103(fb));
  errlay = 45;
  // DRCCRD.TMP holds one arc at id 0.
  uint8_t arc[ARCRECSIZ];
  crdarc(arc, 50, 50, 8, 60, 50, 50, 60);
  put("DRCCRD.TMP", std::string(reinterpret_cast<char*>(arc), ARCRECSIZ));
  // Two error records as the engine writes them.
  Errdef size{};
  size.count = 1;
  size.type = ERR_SIZE;
  size.value = 8;
  size.enttyp1 = DRC_PAD;
  mvcf2gsp(100, 200, 25, &size.shape1);
  Errdef space{};
  space.count = 2;
  space.type = ERR_SPACE;
  space.value = 5;
  space.enttyp1 = DRC_TRACE;
  mvln2gsp(0, 0, 10, 0, 12, &space.shape1);
  space.enttyp2 = DRC_LINE;
  // The rectangle call merely fills in four coordinates, which the table prints as 1 2 3 4. With
  // the type changed to arc, the drawing takes its geometry from the coordinate record at id2
  // instead, the arc around (50, 50).
  mvrc2gsp({1, 2, 3, 4}, &space.shape2);
  space.shape2.shptyp = GSP_ARC;
  space.id2 = 0;
  std::string erf(2 * ERRDEFSIZE + 5, '\0');  // a short tail is not a record
  errput(reinterpret_cast<uint8_t*>(erf.data()), size);
  errput(reinterpret_cast<uint8_t*>(erf.data()) + ERRDEFSIZE, space);
  put("DRCERF.TMP", erf);
  // A line without indent starts a numbered message, and one with two blanks continues it. The
  // line with a tab and the empty line are left out of the report and take no number.
  put("DRCMSG.TMP", crlf("Layers not found:\n  COMP\nToo many pad size errors:\n"
                         "  Maximum allowed: 50  (Question PAD SIZE rule).\n"
                         "\tskipped\n\nNo special symbol for via found.\n"));
  // drcerr brings the error table, maxerror the warning about an incomplete check.
  drcerr = 1;
  maxerror = 1;
  drcstat.padcnt = 3;
  drcstat.trccnt = 12;
  drcstat.shpcnt = 1;
  drcstat.zerpad = 1;
  drcstat.sert2t = 1;
  prcerror();
  EXPECT_EQ(get("R.DRC"), crlf("        TYPE     VALUE      ITEM          X1       Y1       X2       Y2\n"
                               "        ----     -----      ----          --       --       --       --\n"
                               "\n"
                               "    1   SIZE         8      PAD          100      200\n"
                               "    2   SPACE        5      TRACE          0        0       10        0\n"
                               "                            LINE           1        2        3        4\n"
                               "\n\n\nMESSAGES: \n--------- \n"
                               "  1. Layers not found:\n"
                               "     COMP\n"
                               "  2. Too many pad size errors:\n"
                               "     Maximum allowed: 50  (Question PAD SIZE rule).\n"
                               "  3. No special symbol for via found.\n" +
                               kStats0 +
                               "Warning: Check is incomplete (too many errors).\n"
                               "Time finished:  1:05:09 PM\n"));
  // The board is open and holds the three pictures on $DRC.
  ASSERT_EQ(dbinit, 1);
  Cmprec* board = nullptr;
  ASSERT_EQ(dmgetcmp(0, &board), 0);
  Defrec* def = nullptr;
  ASSERT_EQ(dmgetdef(board->cmpdef, &def), 0);
  std::vector<Bbblock> got;
  for (int16_t it = def->firstpic; it >= 0;) {
    Picrec* pic = nullptr;
    ASSERT_EQ(dmgetpic(it, &pic), 0);
    // Copied before bbblocks reads the elements, so that the walk does not depend on pic still
    // being valid afterwards.
    const int16_t next = pic->nxtpic;
    if (pic->pickind == 10 && pic->piclayer == 45)
      for (const Bbblock& b : bbblocks(it)) got.push_back(b);
    it = next;
  }
  // The high byte is the pen width and the low byte its style: 25 is 0x19, 12 with style 1 gives
  // 0x0C01, and the arc's 8 gives 0x0800. The arc's points are centre, start and end.
  std::vector<Bbblock> want = {
      {{PEWCIRC, 0x1900}, {100, 200}, {12, 0}},
      {{PEWLINE, 0x0C01}, {0, 0}, {10, 0}},
      {{PEARC3, 0x0800}, {50, 50}, {60, 50}, {50, 60}},
  };
  // The order of the pictures is left open: both lists are sorted by element and width, which
  // differ between the three.
  auto less = [](const Bbblock& a, const Bbblock& b) { return a[0].first < b[0].first; };
  std::sort(got.begin(), got.end(), less);
  std::sort(want.begin(), want.end(), less);
  EXPECT_EQ(got, want);
}

TEST_F(Report, FullDiskInTheStatisticsTakesTheDiskFullStop) {
  // Writes to /dev/full fail as on a full disk, while opening it succeeds, so the error turns up
  // only once report text is written out.
  fs::create_symlink("/dev/full", dir / "R.DRC");
  EXPECT_THROW(putstats(), Drcstop);
  EXPECT_EQ(abortflg, 1);
  EXPECT_EQ(rpfptr, nullptr);
  // Asks about the link itself; following it would find /dev/full, which still exists.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "R.DRC")));
  dbgclose();
  EXPECT_EQ(get("KRAVO.DBG"), crlf(" \n***** DRC PROGRAM ABORTED ***** \n\nMessage: Error writing file R.DRC.  Disk full. \n \n"));
  abortflg = 0;
}

TEST_F(Report, CoordinateRecords) {
  crdunt = openfile("DRCCRD.TMP", 3);
  ASSERT_GT(crdunt, 0);
  uint8_t c[CIRRECSIZ], l[LINRECSIZ], a[ARCRECSIZ];
  crdcirc(c, 1, -2, 3);
  crdline(l, 10, 20, -30, 40, 5);
  crdarc(a, 100, 200, 7, 110, 200, 100, 210);
  int32_t id0, id1, id2, id3;
  // An id is the byte offset of its record: 6 bytes for the circle, 10 for the line and 16 for the
  // arc give the ids 0, 6, 16 and 32.
  putcoord(&id0, c, CIRRECSIZ);
  putcoord(&id1, l, LINRECSIZ);
  putcoord(&id2, a, ARCRECSIZ);
  // One outline of 4 vertices and one circle void.
  Agnode* outline = nullptr;
  Agnode* hole = nullptr;
  ASSERT_EQ(agalnode(PEPOLY, &outline), 0);
  ASSERT_EQ(agalnode(PECIVOID, &hole), 0);
  outline->count = 4;
  ASSERT_EQ(agalpnts(4, &outline->points), 0);
  const int16_t v[8] = {0, 0, 100, 0, 100, 100, 0, 100};
  std::copy(v, v + 8, outline->points);
  // Has to run before putcrdpg, which writes the box along with the points.
  agbbnode(outline);
  // For a circle void count holds the radius and points the centre, so one point is enough.
  hole->count = 10;
  ASSERT_EQ(agalpnts(1, &hole->points), 0);
  hole->points[0] = 50;
  hole->points[1] = 60;
  agbbnode(hole);
  outline->next = hole;
  putcrdpg(&id3, outline);
  EXPECT_EQ(id0, 0);
  EXPECT_EQ(id1, 6);
  EXPECT_EQ(id2, 16);
  EXPECT_EQ(id3, 32);
  // 2 bytes for the number of parts, then type and count, box and points of each: 4 + 8 + 16 = 28
  // for the outline and 4 + 8 + 4 = 16 for the void, 46 together.
  EXPECT_EQ(nxcrdid, 32 + 46);
  auto w = [](int v16) { return std::string{static_cast<char>(v16 & 0xFF), static_cast<char>((v16 >> 8) & 0xFF)}; };
  std::string want = w(1) + w(-2) + w(3) + w(10) + w(20) + w(-30) + w(40) + w(5) + w(100) + w(200) + w(0) + w(7) +
                     w(110) + w(200) + w(100) + w(210) + w(2) + w(PEPOLY) + w(4) + w(0) + w(0) + w(100) + w(100) +
                     w(0) + w(0) + w(100) + w(0) + w(100) + w(100) + w(0) + w(100) + w(PECIVOID) + w(10) + w(40) +
                     w(50) + w(60) + w(70) + w(50) + w(60);
  EXPECT_EQ(get("DRCCRD.TMP"), want);
  // Read back through the window.
  uint8_t back[ARCRECSIZ];
  getcoord(id2, back, ARCRECSIZ);
  EXPECT_EQ(std::memcmp(back, a, ARCRECSIZ), 0);
  Agnode* list = nullptr;
  getcrdpg(id3, &list);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->type, PEPOLY);
  EXPECT_EQ(std::vector<int16_t>(list->points, list->points + 8), std::vector<int16_t>(v, v + 8));
  EXPECT_EQ(list->next->type, PECIVOID);
  EXPECT_EQ(list->next->count, 10);
  EXPECT_EQ(list->next->points[1], 60);
  EXPECT_EQ(list->next->xmax, 60);
  EXPECT_EQ(list->next->next, nullptr);
  // getcrdpg built a list of its own, so there are two to free, each from its head with the void
  // following the outline.
  agfrplls(list);
  agfrplls(outline);
  // A record past the end stops the check.
  EXPECT_THROW(getcoord(id3 + 40, back, 10), Drcstop);
  dbgclose();
  EXPECT_NE(get("KRAVO.DBG").find("Message: Not enough bytes in coord file. \r\nCaller : getcoord \r\n"),
            std::string::npos);
  abortflg = 0;
}

TEST_F(Report, PolygonLongerThanTheReadWindow) {
  crdunt = openfile("DRCCRD.TMP", 3);
  Agnode* big = nullptr;
  ASSERT_EQ(agalnode(PEPOLY, &big), 0);
  big->count = 3000;  // 12000 bytes of points
  ASSERT_EQ(agalpnts(3000, &big->points), 0);
  // The values run from -20000 to 5999 * 7 - 20000 = 21993, within int16_t, and no two are equal,
  // so a block read twice or put in the wrong place would show.
  for (int i = 0; i < 6000; ++i) big->points[i] = static_cast<int16_t>(i * 7 - 20000);
  agbbnode(big);
  int32_t id;
  putcrdpg(&id, big);
  Agnode* back = nullptr;
  getcrdpg(id, &back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->count, 3000);
  EXPECT_EQ(std::vector<int16_t>(back->points, back->points + 6000),
            std::vector<int16_t>(big->points, big->points + 6000));
  agfrplls(back);
  agfrplls(big);
}

}  // namespace
}  // namespace chktest

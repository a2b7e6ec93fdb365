// The check engine's tracer, its stops and messages, and the front end's
// text helpers (report name, star box, date and time).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "checker/drccrd.h"
#include "checker/drcmsg.h"
#include "checker/drcrec.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "checker/rules.h"
#include "checker/drcwin.h"
#include "geometry/agpoly.h"
#include "chktmp.h"
#include "tests/console/child.h"
#include "tests/support/fixwriter.h"

namespace chktest {
namespace {

class Tracer : public Chktmp {
 protected:
  // The trace file is closed and the hook taken out before the base class cleans up, so that
  // neither reaches into the next test.
  void TearDown() override {
    dbgclose();
    drctesthk = nullptr;
    Chktmp::TearDown();
  }
  // Reads DRCDBG.INP with the text given and sends the trace into T.OUT.
  void start(const std::string& inp) {
    put("DRCDBG.INP", inp);
    dbginit();
    // dbgfp is set after dbginit() because dbginit() chooses an output of its own, as the test
    // without a settings file shows.
    dbgfp = pffopen("T.OUT", "wt");
  }
  std::string trace() {
    dbgclose();
    return get("T.OUT");
  }
};

// Keeps all its scopes open until the deepest call returns, so the depth really grows by the
// number of levels.
void nest(int levels) {
  if (levels == 0) return;
  Dbgscope t("x");
  nest(levels - 1);
}

// Bit 1 of a routine's value writes the entry line and bit 2 the exit line. The two digits in
// front are the depth, which also counts routines that are not traced themselves: with "inner 2"
// the single line still says 01.
TEST_F(Tracer, FlagsFromTheSettingsFile) {
  struct Case {
    const char* inp;
    const char* out;
  };
  const Case cases[] = {
      {"all 1\n", "00>> outer \n01>> setdev \n01>> inner \n"},
      {"all 3\nsetdev 0\n", "00>> outer \n01>> inner \n01<< inner\n00<< outer\n"},
      {"ALL 3\nSETDEV 0\n", "00>> outer \n01>> inner \n01<< inner\n00<< outer\n"},
      {"inner 2\n", "01<< inner\n"},
      // all only counts as the first entry; the first matching entry wins.
      {"inner 1\nall 3\ninner 2\n", "01>> inner \n"},
      // Names are kept to 9 characters: a longer name never matches.
      {"outerouterouter 1\n", ""},
      {"setdev x inner 1\n", "01>> inner \n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    start(c.inp);
    {
      // The scopes end at the closing brace, inner before outer, and that has to happen before
      // trace() closes the file. setdev() has returned by the time inner starts, so both are at
      // level 1.
      Dbgscope o("outer");
      setdev(5);
      Dbgscope i("inner");
    }
    EXPECT_EQ(trace(), crlf(c.out)) << c.inp;
    EXPECT_EQ(dbgdepth(), 0);
  }
}

// The window routines and the error-shape makers are engine routines like
// every other: each one traces under its own name.
TEST_F(Tracer, WindowRoutinesAndErrorShapeMakersAreTraced) {
  // The expected text is compared as a whole, so it also shows that none of these routines calls
  // another traced one: that would add lines at level 01.
  start("all 3\n");
  const Drcwin a{0, 0, 10, 10}, b{5, 5, 20, 20};
  Drcwin w{};
  Gsp g{};
  ovlwin(a, b);
  ccwin(1, 2, 3, &w);
  trwin(0, 0, 10, 0, 4, &w);
  uint8_t arc[ARCRECSIZ];
  // The record is filled here because arwin() reads the arc from it.
  crdarc(arc, 0, 0, 2, 10, 0, 0, 10);
  arwin(arc, &w);
  Agnode node{};
  pgwin(&node, &w);
  eqlwin(a, b);
  // lrgwin() grows the window it is given, so w needs a proper start value.
  w = a;
  lrgwin(&w, b);
  mvcc2gsp(1, 2, 3, &g);
  mvcf2gsp(1, 2, 3, &g);
  mvln2gsp(0, 0, 1, 1, 2, &g);
  mvlf2gsp(0, 0, 1, 1, 2, &g);
  mvrc2gsp(a, &g);
  mvrf2gsp(a, &g);
  std::string want;
  for (const char* n : {"ovlwin", "ccwin", "trwin", "arwin", "pgwin", "eqlwin", "lrgwin", "mvcc2gsp", "mvcf2gsp",
                        "mvln2gsp", "mvlf2gsp", "mvrc2gsp", "mvrf2gsp"})
    want += std::string("00>> ") + n + " \n00<< " + n + "\n";
  EXPECT_EQ(trace(), crlf(want));
  EXPECT_EQ(dbgdepth(), 0);
}

// Without the file the tracer stays quiet, but it must still keep count: dbgenter() overwrites the
// 99 with 0, meaning no lines for this routine, and the matching dbgexit() brings the depth back.
TEST_F(Tracer, MissingSettingsFileTracesNothing) {
  dbginit();
  EXPECT_EQ(dbgfp, pfstdout());
  int16_t f = 99;
  dbgenter("setdev", &f);
  EXPECT_EQ(f, 0);
  dbgexit("setdev", &f);
  EXPECT_EQ(dbgdepth(), 0);
}

// The stack has 50 places. top takes level 0 and 49 of the nested scopes take 1 to 49, so 55 - 49
// = 6 are refused, each with a message.
TEST_F(Tracer, DepthStaysWithinTheStack) {
  start("all 1\n");
  {
    Dbgscope top("top");
    nest(55);  // 49 levels fit below top, six are refused
    // A refused scope must not lower the depth when it ends. 55 exits against 49 entries would
    // otherwise take top off the stack as well.
    EXPECT_EQ(dbgdepth(), 1);
    Dbgscope again("again");
    EXPECT_EQ(dbgdepth(), 2);
  }
  EXPECT_EQ(dbgdepth(), 0);
  const std::string t = trace();
  EXPECT_NE(t.find(crlf("49>> x \nNo room in tracelist for: x [50].\n")), std::string::npos);
  size_t n = 0;
  for (size_t at = 0; (at = t.find("No room", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 6u);
  EXPECT_NE(t.find(crlf("01>> again \n")), std::string::npos);
  // Exits beyond the entries never take the depth below 0.
  int16_t f = 0;
  // An exit without an entry is ignored, not counted as -1.
  dbgexit("stray", &f);
  EXPECT_EQ(dbgdepth(), 0);
}

TEST_F(Tracer, Traceback) {
  // An empty settings file switches off the entry and exit lines, so the output is the traceback
  // alone. It lists the innermost routine first and cuts names to 9 characters.
  start("");
  Dbgscope a("dodrc");
  Dbgscope b("initerly");
  Dbgscope c("averylongname");
  dbgtrbk();
  EXPECT_EQ(trace(), crlf("Traceback:  Modules      Levels \n"
                          "            -------      ------ \n"
                          "            averylong       2 \n"
                          "            initerly        1 \n"
                          "            dodrc           0 \n"));
}

// Follows a stop from a nested routine to the end of the process. It needs a child process because
// the stop exits instead of returning to dodrc().
TEST_F(Tracer, InternalErrorInANestedRoutineStopsTheCheck) {
  std::vector<uint8_t> v = fixwrite103(fixempty());
  put("BOARD.PCB", std::string(v.begin(), v.end()));
  // "all 0" turns the debugger on, which gives the warning on the screen, but traces no routine.
  // KRAVO.DBG then holds only the account of the stop.
  put("DRCDBG.INP", "all 0\n");
  const drvtest::Childrun r = drvtest::runchild(dir.string(), {{"ORVA_EMS_PAGES", "0"}}, [] {
    batchflg = 1;
    dclplfr();  // no passes
    // The hook is handed the scope of a routine and stops the check from inside savebvdb, as an
    // error in that routine would. At that point dodrc and initerly are still open, which gives
    // the three levels of the traceback.
    drctesthk = [](Dbgscope* s) {
      if (std::strcmp(s->name, "savebvdb") == 0) s->abort("Test stop. ");
    };
    dodrc("BOARD.PCB", "BOARD.DRC", 1000);
    return 7;  // not reached: the stop ends the process
  });
  // The process ends with status 0 even after an abort, so a caller has to read the outcome from
  // the screen or the report.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[Warning] Debugger is turned on.\nSetting up database...\n*** DRC ABORTED DUE TO INTERNAL ERROR ***\n");
  EXPECT_EQ(get("KRAVO.DBG"), crlf(" \n"
                                   "***** DRC PROGRAM ABORTED ***** \n\n"
                                   "Message: Test stop.  \n"
                                   "Caller : savebvdb \n"
                                   " \n"
                                   "Traceback:  Modules      Levels \n"
                                   "            -------      ------ \n"
                                   "            savebvdb        2 \n"
                                   "            initerly        1 \n"
                                   "            dodrc           0 \n"
                                   " \n"
                                   "Exiting parameters: \n"
                                   "      -< Errlay : 45\n"
                                   "\nLast Component Processed <   : \n"
                                   "Last Net Processed       <       \n"));
  EXPECT_EQ(get("BOARD.DRC"), crlf("*** DRC ABORTED DUE TO INTERNAL ERROR ***\n"));
  EXPECT_EQ(get("BOARD.PCB"), std::string(v.begin(), v.end()));  // stopped before the save
  // The stop also removes the temporary files.
  for (const std::string& n : names()) EXPECT_EQ(n.find(".TMP"), std::string::npos) << n;
}

TEST_F(Tracer, MessagesGoWhereTheirBitsSay) {
  const drvtest::Childrun r = drvtest::runchild(dir.string(), {}, [] {
    batchflg = 1;
    // Two of the messages have names filled in: 7 shows the pass from phylnam and 17 the report
    // file from erfname.
    std::strcpy(erfname, "R.DRC");
    std::strcpy(phylnam, "PASS_1");
    writemsg(7, "", WM_SCREEN);
    // A number outside the table, such as -1, 99 or -7, writes just the text passed in.
    // WM_SAMELINE then puts two blanks in front of it.
    writemsg(-1, "No Check Passes found", WM_SCREEN | WM_REPORT | WM_SAMELINE);
    writemsg(3, "", WM_MSGFILE);
    writemsg(-1, "  COMP", WM_MSGFILE);
    // With two target bits the same text goes to both files.
    writemsg(12, "U1-3", WM_MSGFILE | WM_REPORT);
    writemsg(99, "beyond the table", WM_REPORT);
    writemsg(-7, "below the table", WM_REPORT | WM_SAMELINE);
    writemsg(26, "", WM_MSGFILE);
    // Here the text lands in the middle of the message, between its heading and the line with the
    // limit.
    writemsg(36, "PAD at 10 20", WM_MSGFILE);
    writemsg(4, "", WM_REPORT);
    writemsg(17, "", WM_SCREEN);
    writemsg(0, "", WM_SCREEN);
    return rpfptr || msfptr ? 1 : 0;  // every file opened by a call is closed by it
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Converting PASS_1 layer group to DRC format...\n  No Check Passes found\n"
                   "Check report file R.DRC for messages...\n ");
  EXPECT_EQ(get("R.DRC"), crlf("  No Check Passes found\n"
                               "No special symbol found - (uncommitted pin):\nU1-3\n"
                               "beyond the table\n"
                               "  below the table\n"
                               "        TYPE     VALUE      ITEM          X1       Y1       X2       Y2\n"
                               "        ----     -----      ----          --       --       --       --\n"
                               "\n"));
  EXPECT_EQ(get("DRCMSG.TMP"), crlf("Layers not found:\n"
                                    "  COMP\n"
                                    "No special symbol found - (uncommitted pin):\nU1-3\n"
                                    "Too many pad size errors:\n"
                                    "  Maximum allowed: 50  (Question PAD SIZE rule).\n"
                                    "Too many spacing errors caused by this shape:\n"
                                    "  PAD at 10 20\n"
                                    "  Maximum allowed: 15  (Correct listed errors first).\n"));
}

// The extension starts at the last dot after the last path separator. A dot in a directory name is
// therefore kept: DIR.X/BOARD gets .drc added, and A.B.C loses only its .C.
TEST_F(Tracer, ReportNames) {
  const char* const cases[][2] = {
      {"BOARD.PCB", "BOARD.drc"},  {"board", "board.drc"},          {"A.B.C", "A.B.drc"},
      {"..\\B.PCB", "..\\B.drc"},  {"DIR.X/BOARD", "DIR.X/BOARD.drc"}, {"C:X.PCB", "C:X.drc"},
  };
  for (const auto& c : cases) {
    char out[KVNAMSIZ];
    dcrptnam(c[0], out);
    EXPECT_STREQ(out, c[1]) << c[0];
  }
  // Cut to the buffer, never past it.
  char small[8];
  // The buffer is filled first so that a missing end mark would show. Of 8 bytes 7 hold text,
  // which leaves no room for the extension here.
  std::memset(small, 'z', sizeof small);
  dcrptnam("ABCDEFGHIJ.PCB", small, sizeof small);
  EXPECT_STREQ(small, "ABCDEFG");
}

// The hour is written in 12-hour form with two digits, but the hour after midnight stays 00 and is
// not turned into 12: 00:30 gives 00:30AM, while 12:05 gives 12:05PM and 13:07 gives 01:07PM.
TEST_F(Tracer, DatesAndTimesOfTheStarBox) {
  const char* const cases[][3] = {
      {"2024-01-05 00:30:00", "Jan 05 2024", "00:30AM"}, {"2024-12-31 12:05:00", "Dec 31 2024", "12:05PM"},
      {"1990-06-09 13:07:59", "Jun 09 1990", "01:07PM"}, {"2000-02-29 23:59:00", "Feb 29 2000", "11:59PM"},
      {"2000-03-01 11:00:00", "Mar 01 2000", "11:00AM"},
  };
  for (const auto& c : cases) {
    setenv("ORVA_CLOCK", c[0], 1);
    // The reset makes the new clock setting count; it is needed after each setenv().
    pftestreset();
    char date[32], time[16];
    dcdattim(date, sizeof date, time, sizeof time);
    EXPECT_STREQ(date, c[1]) << c[0];
    EXPECT_STREQ(time, c[2]) << c[0];
  }
  setenv("ORVA_CLOCK", "2024-01-05 13:07:09", 1);
  pftestreset();
  Pfile* f = pffopen("BOX.TXT", "wt");
  const char* labels[2] = {"Database", "Output"};
  const char* values[2] = {"BOARD.PCB", "BOARD.DRC"};
  // The 2 is the number of label and value pairs, which follow the fixed rows for program, date
  // and time. The V before the version is added by the box itself.
  dcbanner(f, "*", "*", "KRAVO", "4.03", 2, labels, values);
  pffclose(f);
  EXPECT_EQ(get("BOX.TXT"),
            crlf("************************************************************************\n"
                 "*                                                                      *\n"
                 "*         Program   :   KRAVO      V4.03                               *\n"
                 "*         Date      :   Jan 05 2024                                    *\n"
                 "*         Time      :   01:07PM                                        *\n"
                 "*         Database  :   BOARD.PCB                                      *\n"
                 "*         Output    :   BOARD.DRC                                      *\n"
                 "*                                                                      *\n"
                 "************************************************************************\n"));
  unsetenv("ORVA_CLOCK");
}

}  // namespace
}  // namespace chktest

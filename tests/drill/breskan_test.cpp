// Whole command-line runs of breskan on small boards of the fixture writer:
// the drill file, the report, the error file and the plot file byte for
// byte against texts worked out by hand, the command line's refusals and
// the names that must not reach one file.
#include "drfixture.h"

namespace drtest {
namespace {

// The tests run the whole program: they lay out a board, a tool table and sometimes a
// configuration file, start a run, and compare its exit status, console text and output files with
// expected text. The helpers below build the fixed header boxes with plain newlines, and the tests
// pass whole expected files through crlf before comparing. Boards are small enough to work out
// hole order and path length by hand, except for three that need thousands of holes to pass a
// limit. The headers hold a fixed date and time, so the runs must see that same clock.
const std::string kBanner = "BRESKAN: NC Drill Output\nVersion V4.01\n";

// The header box of a drill file.
std::string drlhead(const std::string& in, const std::string& out, const std::string& lay1 = "<ALL>",
                    const std::string& lay2 = "") {
  // The first layer name is padded to seven columns so that a second name starts at a fixed place:
  // "INT2" gets three blanks and the line reads "INT2   INT1". A name longer than seven characters
  // would be cut by the resize. Without a layer pair the box shows <ALL>.
  std::string l1 = lay1;
  l1.resize(7, ' ');
  return "\n\n" + stars() + "\n" + boxline("") + "\n" + boxline("") + "\n" +
         boxline("     Program     :   BRESKAN VERSION 4.01") + "\n" +
         boxline("     Date        :   Jan 05 1990") + "\n" + boxline("     Time        :   03:07:09 PM") + "\n" +
         boxline("     File In     :   " + in) + "\n" + boxline("     File Out    :   " + out) + "\n" +
         boxline("     Format      :   BRESKAN OUTPUT LIST") + "\n" +
         boxline("     Layer Names :   " + l1 + lay2) + "\n" + boxline("") + "\n" + stars() + "\n\n\n";
}

std::string errhead() {
  // Unlike the other two boxes, this one names no input or output file. The board's drill file is
  // named later, in the "Database Errors" line that follows the box.
  return "\n\n" + stars() + "\n" + boxline("") + "\n" + boxline("") + "\n" +
         boxline("     Program     :   BRESKAN VERSION 4.01") + "\n" +
         boxline("     Date        :   Jan 05 1990") + "\n" + boxline("     Time        :   03:07:09 PM") + "\n" +
         boxline("     Format      :   BRESKAN ERROR FILE") + "\n" + boxline("") + "\n" + stars() + "\n\n\n";
}

// The report's header box (the shared report header, 18 columns of labels).
std::string mfghead(const std::string& in, const std::string& out) {
  // Pads the text with blanks to 70 characters before the closing star, so a box line is 71
  // characters long. Longer text would be cut without notice.
  auto line = [](const std::string& t) {
    std::string s = "/%" + t;
    s.resize(70, ' ');
    return s + "*\n";
  };
  return "\n\n" + stars() + "\n" + line("") + line("     Program  :   BRESKAN VERSION 4.01") +
         line("     Date     :   Jan 05 1990") + line("     Time     :   03:07:09 PM") +
         line("     File In  :   " + in) + line("     File Out :   " + out) +
         line("     Format   :   BRESKAN MANUFACTURING REPORT") + line("") + stars() + "\n\n\n" +
         "TOOL    COUNT    SIZE     PATH LENGTH\n\n";
}

// Two tools sharing out pin types and the through vias, a tool whose pin
// type no pin has, a surface-mount part, a turned component.
Fixboard mixed() {
  // Grid 1 and unit code 2: a board coordinate of 130 is expected as X001300 in the drill file,
  // ten times the board value, while the report's path lengths stay in board units.
  Fixboard b = drboard(1, 2, 0, 0);
  const int th = fixnewdef(b);
  const int smd = fixnewdef(b);
  // This flag keeps the part's pin out of the drill file. The pin has type 1, which tool 1 drills,
  // yet (5, 5) is missing from the expected T1 block and from its count of 2.
  b.defs[static_cast<size_t>(smd)].defflags = 1;
  const int c1 = fixnewcmp(b, th, 100, 200, 300, 400);
  fixnewpin(b, c1, "1", 10, 20, 1, 0);
  fixnewpin(b, c1, "2", 30, 20, 2, 0);
  fixnewpin(b, c1, "3", 50, 50, 1, 0);
  const int c2 = fixnewcmp(b, smd, 0, 0, 10, 10);
  fixnewpin(b, c2, "1", 5, 5, 1, 0);
  const int c3 = fixnewcmp(b, th, 1000, 1000, 1200, 1200);
  // Turning maps a pin offset (10, 20) to the box's right edge minus 20 and its lower edge plus
  // 10: 1200 - 20 = 1180 and 1000 + 10 = 1010, which is the hole X011800Y010100. Without the turn
  // it would lie at (1010, 1020).
  b.cmps[static_cast<size_t>(c3)].orient = 1;
  fixnewpin(b, c3, "1", 10, 20, 2, 0);
  const int n = fixnewnet(b, "N1");
  // The two vias use type 0, so table entry 0 gives them tool 2, the same tool as pin type 2.
  fixnewpic(b, 11, n, 23, viarun(0, {{500, 500}, {600, 500}}));
  return b;
}

// An entry is pin or via type, tool, size. Tool 2 stands first at type 0, so its block comes
// before that of tool 1 in both the drill file and the report: blocks follow the table's order,
// not the tool number. Type 7 matches no pin and leads to the line in the error file.
const std::vector<Tblent> kMixedTools = {{0, 2, 0.040f}, {1, 1, 0.035f}, {2, 2, 0.040f}, {7, 5, 0.050f}};

// The empty subclass gives the suite its name; the working directory helpers and run come from the
// base.
class Breskan : public Breskanrun {};

// An unused tool is logged but is no failure, so the status stays 0.
TEST_F(Breskan, EnglishBoardGivesDrillFileReportAndErrorFile) {
  board("BOARD.PCB", mixed());
  put("BRESKAN.TBL", tblfile(kMixedTools));
  const Runres r = run({"board"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kBanner +
                       "\nGenerating BRESKAN preliminary ASCII File...\n"
                       "\nSorting BRESKAN ASCII File...\n"
                       "\nBRESKAN Output File saved as BOARD.DRL.\n");
  EXPECT_EQ(get("BOARD.DRL"), crlf(drlhead("BOARD.PCB", "BOARD.DRL") +
                                   "/DBGRID 1\n/DBUNIT 2\nM72\n"
                                   "T2C0.040\nX001300Y002200\nX005000Y005000\nX006000Y005000\nX011800Y010100\n"
                                   "T1C0.035\nX001100Y002200\nX001500Y002500\n"
                                   "M30\n"));
  // A step counts as the larger of its x and y distances, starting at (0, 0) and leaving out the
  // way back. Tool 2: 220 + 370 + 100 + 580 = 1270. Tool 1: 220 to (110, 220), then 40 to (150,
  // 250), gives 260.
  EXPECT_EQ(get("BOARD.MFG"), crlf(mfghead("BOARD.PCB", "BOARD.MFG") +
                                   "   2        4    0.040           1270\n"
                                   "   1        2    0.035            260\n"
                                   "\n\nTOTAL                            1530\n"));
  EXPECT_EQ(get("BRESKAN.ERR"), crlf(errhead() +
                                     "**** BOARD.DRL Database Errors ****\n"
                                     "** No pins of type 7 were found for tool 5.\n"));
  // The unsorted work file must be gone once the sorted drill file is saved.
  EXPECT_FALSE(has("BOARD.DRU"));
}

TEST_F(Breskan, MetricBoardWithOriginAndGrid) {
  // Grid 2, unit code 7 and origin (50, -30). Unit code 7 gives M71, where the board with code 2
  // gave M72, and coordinates are written without the factor of ten.
  Fixboard b = drboard(2, 7, 50, -30);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 100, 100, 200, 200);
  fixnewpin(b, c, "1", 0, 0, 1, 0);
  fixnewpin(b, c, "2", 10, -150, 1, 0);
  board("M.PCB", b);
  put("BRESKAN.TBL", tblfile({{1, 4, 1.5f}}));
  const Runres r = run({"m", "out.nc"});
  EXPECT_EQ(r.status, 0) << r.out;
  // (100, 100) - (50, -30) = (50, 130), twice: (100, 260); (110, -50) gives (120, -40).
  EXPECT_EQ(get("OUT.NC"), crlf(drlhead("M.PCB", "OUT.NC") +
                                "/DBGRID 2\n/DBUNIT 7\nM71\nT4C1.500\nX000100Y000260\nX000120Y-000040\nM30\n"));
  // The path is 260 to (100, 260) and then 300, the y distance down to -40: 560. The report takes
  // its name from the given output file, so it is OUT.MFG and not M.MFG.
  EXPECT_NE(get("OUT.MFG").find(crlf("   4        2    1.500            560\n")), std::string::npos);
  // With nothing to log, a run leaves no error file behind.
  EXPECT_FALSE(has("BRESKAN.ERR"));
  EXPECT_FALSE(has("OUT.DRU"));
}

// Three holes where nearest neighbour and the exhaustive order part ways.
TEST_F(Breskan, SortSettingChoosesExhaustiveOrNearestNeighbour) {
  Fixboard b = drboard(1, 2, 0, 0);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 0, 0, 0, 0);
  fixnewpin(b, c, "1", -12, 0, 1, 0);
  fixnewpin(b, c, "2", 100, 0, 1, 0);
  fixnewpin(b, c, "3", 10, 0, 1, 0);
  board("B.PCB", b);
  put("BRESKAN.TBL", tblfile({{1, 1, 0.02f}}));
  // The third number in the configuration picks the order: 1 for exhaustive, 0 for nearest
  // neighbour. From (0, 0) the exhaustive order goes -12, 10, 100 and travels 12 + 22 + 90 = 124.
  // Nearest neighbour takes 10 first, then -12, then 100: 10 + 22 + 112 = 144. The fourth number,
  // the cluster constant, is 8 or 5, and three holes fit in one cluster either way.
  struct Case {
    const char* cfg;
    const char* holes;
    const char* mfg;
  } cases[] = {
      {"0 0 1 8 0", "X-000120Y000000\nX000100Y000000\nX001000Y000000\n", "   1        3    0.020            124\n"},
      {"0 0 0 5 0", "X000100Y000000\nX-000120Y000000\nX001000Y000000\n", "   1        3    0.020            144\n"},
  };
  for (const Case& k : cases) {
    put("BRESKAN.CFG", k.cfg);
    const Runres r = run({"b"});
    EXPECT_EQ(r.status, 0) << k.cfg;
    const std::string drl = get("B.DRL");
    EXPECT_NE(drl.find(crlf(std::string("T1C0.020\n") + k.holes + "M30\n")), std::string::npos) << k.cfg << drl;
    EXPECT_NE(get("B.MFG").find(crlf(k.mfg)), std::string::npos) << k.cfg;
  }
}

// An interstitial via type between INT1 and INT2 and a through via type:
// the first only in a file made for its layer pair (either order), each once.
TEST_F(Breskan, InterstitialViasOnlyForTheirLayerPair) {
  // Types 51 and 52 are added on top of the fixture's table, and high must be raised to 52 to take
  // them in.
  Fixsst sst = fixrstsst(20);
  sst.ent[51] = {0, 25, 26, -2};
  sst.ent[52] = {0, 126, 126, -1};
  sst.high = 52;
  Fixboard b = drboard(1, 7, 0, 0, &sst);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 0, 0, 0, 0);
  fixnewpin(b, c, "1", 5, 5, 1, 0);
  fixnewpin(b, c, "2", 9, 5, 1, 0);
  const int n = fixnewnet(b, "N");
  // Two runs of type 51 stand on either side of a run of type 52, so the search has to go on past
  // a run of another type to find both vias.
  fixnewpic(b, 11, n, 23, fixcat({viarun(51, {{40, 40}}), viarun(52, {{70, 70}}), viarun(51, {{-40, 40}})}));
  board("V.PCB", b);
  put("BRESKAN.TBL", tblfile({{1, 1, 0.02f}, {51, 1, 0.02f}, {52, 3, 0.03f}}));
  // The pair is given as int2 int1, the reverse of the order in which the via type lists its
  // layers, and the header keeps the order typed.
  Runres r = run({"v", "-l", "int2", "int1"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::string drl = get("V.DRL");
  EXPECT_NE(drl.find(crlf(boxline("     Layer Names :   INT2   INT1") + "\n")), std::string::npos);
  // Tool 1: the two pins and both vias of type 51 in one cluster, ordered
  // from (0, 0) back to (0, 0): the list order (-40, 5, 9, 40) is among the
  // shortest (164).
  EXPECT_NE(drl.find(crlf("M71\nT1C0.020\nX-000040Y000040\nX000005Y000005\nX000009Y000005\nX000040Y000040\n"
                          "T3C0.030\nX000070Y000070\nM30\n")),
            std::string::npos)
      << drl;
  // Without a layer pair both type 51 vias drop out, while the pins sharing tool 1 and the through
  // via of tool 3 stay.
  r = run({"v"});
  EXPECT_EQ(r.status, 0);
  drl = get("V.DRL");
  EXPECT_NE(drl.find(crlf("M71\nT1C0.020\nX000005Y000005\nX000009Y000005\nT3C0.030\nX000070Y000070\nM30\n")),
            std::string::npos)
      << drl;
}

TEST_F(Breskan, RefusedCommandLines) {
  // Messages show the arguments in capitals. A layer pair option needs two names after it: the
  // message gives the last word read, COMP if nothing follows it and -Q if another option stands
  // in the second place. Asking for help takes the same way out, with an empty message.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-x"}, "\nIllegal option -X\n"},
      {{"a", "b", "c"}, "\nIllegal argument C\n"},
      {{"a", "-l", "comp"}, "\nIncomplete layer pair option COMP\n"},
      {{"a", "-l", "comp", "-q"}, "\nIncomplete layer pair option -Q\n"},
      {{"-t", "t.tbl"}, "\nNo input filename is specified.\n"},
      {{"-help"}, ""},
  };
  for (const Case& k : cases) {
    const Runres r = run(k.args);
    EXPECT_EQ(r.status, 255) << k.args[0];
    // rfind with position 0 tests whether the output starts with this text, so the rest of the
    // usage text is left open.
    EXPECT_EQ(r.out.rfind(kBanner + "\n" + k.message + "\nUSAGE IS  : BRESKAN <pcb_in> [-h] [-r] [drl_out]", 0), 0u)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
    // A refused command line must end before an error file is made.
    EXPECT_FALSE(has("BRESKAN.ERR"));
  }
}

TEST_F(Breskan, MissingBoardAndToolTableAreReportedFailures) {
  // The table is written first, so that the missing board is all that can stop this run.
  put("BRESKAN.TBL", tblfile({{1, 1, 0.02f}}));
  Runres r = run({"none"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n** NONE.PCB does not exist...or\n\n** CONFIG.SYS does not have FILE=20.\n"),
            std::string::npos);
  fs::remove(work() / "BRESKAN.TBL");
  board("B.PCB", mixed());
  r = run({"b"});
  EXPECT_EQ(r.status, 1);
  // The comparison is with the whole output: the run ends without even printing the banner.
  EXPECT_EQ(r.out, "\n** Tool table does not exist.\n");
  // A table file that is present but assigns no tool gets further than a missing one: the error
  // file now names the drill file and the routines that failed, and neither the drill file nor the
  // work file may remain.
  put("BRESKAN.TBL", tblfile({}));
  r = run({"b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n** No tool table data is specified.\n"), std::string::npos);
  EXPECT_NE(get("BRESKAN.ERR").find(crlf("**** B.DRL Database Errors ****\n** No tool table data is specified.\n"
                                         "error message    : >> DRNXTTOL FAILED (DRFRST) \n"
                                         "failure location : >> DRDRILLM \n\n")),
            std::string::npos);
  EXPECT_FALSE(has("B.DRL"));
  EXPECT_FALSE(has("B.DRU"));
}

// The second argument clashes in turn with the board, the unsorted work file and the report. The
// first case also shows that "./b.pcb" is matched to B.PCB despite its path and lower case.
TEST_F(Breskan, NamesThatReachOneFileAreRefused) {
  board("B.PCB", mixed());
  put("BRESKAN.TBL", tblfile(kMixedTools));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"b", "./b.pcb"}, "** Input and output filenames must be different."},
      {{"b", "out.dru"}, "** OUT.DRU and OUT.DRU must be different files."},
      {{"b", "out.mfg"}, "** OUT.MFG and OUT.MFG must be different files."},
  };
  // Kept so that the loop can prove the board was not overwritten by a refused run.
  const std::string before = get("B.PCB");
  for (const Case& k : cases) {
    const Runres r = run(k.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\n" + k.message + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(get("B.PCB"), before);
    EXPECT_FALSE(has("OUT.DRU"));
    EXPECT_FALSE(has("OUT.MFG"));
  }
  // A plot named like the report.
  put("BRESKAN.CFG", "0 2 1 8 0");
  const Runres r = run({"b", "p.mfg"});
  EXPECT_EQ(r.status, 1);
}

TEST_F(Breskan, HoleBeyondTheDrillFilesRangeIsLoggedNotWrapped) {
  // With grid 100 the pin at 300 becomes 30000, which a signed 16-bit coordinate can hold, while
  // 400 becomes 40000 and passes its limit of 32767. Wrapped, it would be drilled at -25536. The
  // hole is left out and logged, and the run still ends with status 0.
  Fixboard b = drboard(100, 7, 0, 0);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 0, 0, 0, 0);
  fixnewpin(b, c, "1", 300, 1, 1, 0);
  fixnewpin(b, c, "2", 400, 1, 1, 0);
  board("B.PCB", b);
  put("BRESKAN.TBL", tblfile({{1, 1, 0.02f}}));
  const Runres r = run({"b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(get("B.DRL").find(crlf("T1C0.020\nX030000Y000100\nM30\n")), std::string::npos);
  EXPECT_NE(get("BRESKAN.ERR").find(crlf("error message    : >> HOLE OUT OF RANGE AT X 40000 Y 100 \n"
                                         "failure location : >> DRPUTPIN \n")),
            std::string::npos);
}

// Two tool blocks of two and one holes drawn into the plot file.
TEST_F(Breskan, PlotFileDrawsEachToolInDrillingOrder) {
  Fixboard b = drboard(1, 7, 0, 0);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 0, 0, 0, 0);
  fixnewpin(b, c, "1", 10, 0, 1, 0);
  fixnewpin(b, c, "2", -5, 3, 2, 0);
  fixnewpin(b, c, "3", 20, 0, 1, 0);
  board("B.PCB", b);
  put("BRESKAN.TBL", tblfile({{1, 1, 0.02f}, {2, 2, 0.03f}}));
  put("BRESKAN.CFG", "0 2 1 8 0");
  const Runres r = run({"b"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nGenerating BRESKAN Plot File...\n"), std::string::npos);
  EXPECT_NE(get("B.DRL").find(crlf("T1C0.020\nX000010Y000000\nX000020Y000000\nT2C0.030\nX-000005Y000003\nM30\n")),
            std::string::npos);
  // Words three to six are the bounds of the holes widened by 1000 on each side: x from -5 to 20
  // gives -1005 and 1020, y from 0 to 3 gives -1000 and 1003.
  std::vector<int> w = {0x804E, 2, -1005, -1000, 1020, 1003, 7, 1, 2, 0};
  auto words = [](std::initializer_list<int> l) { return std::vector<int>(l); };
  std::string want;
  // Appends the low byte first, then the high byte, so negative coordinates come out as 16-bit
  // two's complement.
  auto add = [&](const std::vector<int>& v) {
    for (int x : v) {
      want.push_back(static_cast<char>(x & 0xff));
      want.push_back(static_cast<char>((x >> 8) & 0xff));
    }
  };
  add(w);
  // The length 8 is given because the names are followed by zero bytes, at which a plain literal
  // would end.
  want += std::string("DR000\0\1\0", 8) + std::string("DR001\0\2\1", 8);
  auto line = [&](int x1, int y1, int x2, int y2) { add(words({0x80A8, 0x0100, x1, y1, x2, y2})); };
  add(words({0x80A9, 0x0100}));
  // A hole is a cross reaching one unit to each side, a horizontal stroke and then a vertical one.
  // The line from (10, 0) to (20, 0) is the travel between the holes of tool 1. No line leads from
  // (0, 0) to the first hole or from one tool to the next.
  line(9, 0, 11, 0);
  line(10, -1, 10, 1);
  line(10, 0, 20, 0);
  line(19, 0, 21, 0);
  line(20, -1, 20, 1);
  add(words({0x80A9, 0x0200}));
  line(-6, 3, -4, 3);
  line(-5, 2, -5, 4);
  EXPECT_EQ(get("B.PLT"), want);
}


// More holes in one tool than the clustering sorts: the clustered ordering
// fails, the second call orders without clustering, and the unsorted file
// becomes the drill file.
TEST_F(Breskan, ToolBeyondTheClusteringFallsBackToTheUnsortedFile) {
  Fixboard b = drboard(1, 7, 0, 0);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 0, 0, 0, 0);
  std::string body;
  // Remainder and quotient by 71 give 5001 different positions. The expected body is built in pin
  // order with six-digit zero padding, because the unsorted file should come through unchanged.
  for (int i = 0; i < 5001; i++) {
    fixnewpin(b, c, "P", i % 71, i / 71, 1, 0);
    body += "X" + std::string(6 - std::to_string(i % 71).size(), '0') + std::to_string(i % 71) + "Y" +
            std::string(6 - std::to_string(i / 71).size(), '0') + std::to_string(i / 71) + "\n";
  }
  board("B.PCB", b);
  put("BRESKAN.TBL", tblfile({{1, 1, 0.02f}}));
  const Runres r = run({"b"});
  // A drill file is produced, but the run reports status 1 because its holes are not ordered.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n** BRESKAN Unsorted Output File is unsorted.\n\n** Warning: Check BRESKAN.ERR file.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(get("B.DRL"), crlf(drlhead("B.PCB", "B.DRL") + "/DBGRID 1\n/DBUNIT 7\nM71\nT1C0.020\n" + body + "M30\n"));
  EXPECT_NE(get("BRESKAN.ERR").find(crlf("error message    : >> MEMORY ALLOCATION ERROR \nfailure location : >> DRSRTPTS \n\n")),
            std::string::npos);
  EXPECT_NE(get("BRESKAN.ERR").find(crlf("error message    : >> DRPTORDR FAILED >>RENAMED DRU TO DRL \n"
                                         "failure location : >> DRBATINP \n\n")),
            std::string::npos);
  // The report of the second call: one line, not one per call.
  const std::string mfg = get("B.MFG");
  // The first and last places found are the same, so the line does not stand twice.
  EXPECT_EQ(mfg.find("   1     5001"), mfg.rfind("   1     5001"));
  EXPECT_FALSE(has("B.DRU"));
}

// A tool of more holes than 16 bits count (through vias of many nets): the
// report gives the count as it is.
TEST_F(Breskan, ReportCountsMoreHolesThanSixteenBitsHold) {
  Fixboard b = drboard(1, 7, 0, 0);
  // 34 nets of 1000 vias make 34000 holes, above the signed 16-bit limit of 32767; a wrapped count
  // would read -31536. This is also more than the clustering takes, hence status 1.
  for (int k = 0; k < 34; k++) {
    std::vector<std::pair<int, int>> at;
    for (int i = 0; i < 1000; i++) at.push_back({i, k});
    fixnewpic(b, 11, fixnewnet(b, "N" + std::to_string(k)), 23, viarun(0, at));
  }
  board("B.PCB", b);
  put("BRESKAN.TBL", tblfile({{0, 5, 0.05f}}));
  const Runres r = run({"b"});
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string mfg = get("B.MFG");
  // The text stops before the path length, so only the count and size are checked.
  EXPECT_NE(mfg.find(crlf("TOOL    COUNT    SIZE     PATH LENGTH\n\n   5    34000    0.050    ")), std::string::npos)
      << mfg;
}

// A travel beyond 32 bits (vias going to and fro across the board, ordered
// without clustering): the report gives it as it is, fraction dropped.
TEST_F(Breskan, ReportGivesATravelBeyondThirtyTwoBits) {
  Fixboard b = drboard(1, 7, 0, 0);
  std::vector<std::pair<int, int>> at;
  // Even positions lie at -30000 and odd ones at 30000, so neighbours in the list are 60000 apart,
  // in reverse order too. The list is cut into 36 nets of 1000 vias that keep this sequence.
  for (int i = 0; i < 36000; i++) at.push_back({i % 2 ? 30000 : -30000, 0});
  for (int k = 0; k < 36; k++)
    fixnewpic(b, 11, fixnewnet(b, "N" + std::to_string(k)), 23,
              viarun(0, std::vector<std::pair<int, int>>(at.begin() + 1000 * k, at.begin() + 1000 * (k + 1))));
  board("B.PCB", b);
  put("BRESKAN.TBL", tblfile({{0, 5, 0.05f}}));
  const Runres r = run({"b"});
  EXPECT_EQ(r.status, 1) << r.out;
  // The drilling order is the reverse of the file order: 30000 from (0, 0),
  // then 60000 for every further hole, summed as the 32-bit float it is.
  float travel = 30000;
  // The sum is built step by step because a float rounds on the way once it grows large, so the
  // printed value can differ from the exact 30000 + 35999 * 60000 = 2159970000.
  for (int i = 1; i < 36000; i++) travel += 60000;
  const std::string t = std::to_string(static_cast<long long>(travel));
  // Makes sure the example still passes the 32-bit limit after rounding; otherwise the test would
  // prove nothing.
  ASSERT_GT(static_cast<double>(travel), 2147483647.0);
  const std::string mfg = get("B.MFG");
  EXPECT_NE(mfg.find(crlf("   5    36000    0.050     " + t + "\n")), std::string::npos) << mfg;
  EXPECT_NE(mfg.find(crlf("\n\nTOTAL                      " + t + "\n")), std::string::npos) << mfg;
}

TEST_F(Breskan, FullDiskDeletesTheUnsortedFileAndTheReport) {
  board("B.PCB", mixed());
  put("BRESKAN.TBL", tblfile(kMixedTools));
  // On Linux /dev/full can be opened, but writes to it fail with "no space left", so the link
  // makes the unsorted file hit a full disk without filling one.
  fs::create_symlink("/dev/full", work() / "B.DRU");
  const Runres r = run({"b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nDISK IS FULL!!!\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n** BRESKAN Unsorted Output File is incomplete.\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n** Insufficient disk space, execution aborted.\n"), std::string::npos);
  // The link itself is tested, since an ordinary existence check would follow it to the device,
  // which is still there.
  EXPECT_FALSE(fs::is_symlink(work() / "B.DRU"));
  EXPECT_FALSE(has("B.MFG"));
  EXPECT_FALSE(has("B.DRL"));
}

TEST_F(Breskan, ErrorFileHeaderThatCannotBeWrittenEndsWith255) {
  board("B.PCB", mixed());
  put("BRESKAN.TBL", tblfile(kMixedTools));
  // Here the error file is the one that cannot be written. The exact output below shows that the
  // run stops before the banner, with status 255 instead of the 1 given for a full disk later on.
  fs::create_symlink("/dev/full", work() / "BRESKAN.ERR");
  const Runres r = run({"b"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "\nDISK IS FULL!!!\n");
  EXPECT_FALSE(has("B.DRL"));
}

}  // namespace
}  // namespace drtest

// Whole runs of the teskamun program on small boards of the fixture writer:
// the insertion file and TESKAMUN.LOG byte for byte, the refused command
// lines, the failures with their messages and exit statuses.
#include <tuple>

#include "aifixture.h"

namespace aitest {
namespace {

const char* const kCfgKeys = "TESKAMUN-CFG 400\nCurrent . . C N D\nVALUE+TOL . . .\n. . .";

// Board A: origin (100, 200), MIL units, the four sections, a type group
// of code 0 with three targets, a component without designator.
Aiboard boarda() {
  Aiboard a;
  a.outline(fixelm(0x80a7, 0, {fixpt(0, 0), fixpt(5000, 4000)}));
  const int res = a.def("RES.PRT", 3);
  a.cmp(res, 1000, 1000, 1200, 1100, 0, "R10");
  a.cmp(res, 2000, 1000, 2100, 1201, 1, "R2");
  const int r1 = a.cmp(res, 3000, 3000, 3201, 3101, 2, "R1");
  a.attr(r1, {{"VALUE", "10K"}, {"TOL", "5%"}});
  a.cmp(res, 4000, 1000, 4100, 1100, 3, "");
  const int cap = a.def("CAP.PRT", 4, 2);
  a.cmp(cap, 1500, 2500, 1600, 2600, 4, "C1");
  const int sot = a.def("SOT23", 5, 1);
  a.cmp(sot, 500, 500, 600, 560, 0, "U1");
  const int so8 = a.def("SO8.SMD", 6, 3);
  a.cmp(so8, 700, 700, 800, 800, 5, "U2");
  const int fid = a.def("FIDUCIAL", 0, 0, 0, 10, 10);
  a.attr(a.cmp(fid, 4500, 3500, 4520, 3520, 0, ""), {{"TARGET", "FID1"}});
  a.attr(a.cmp(fid, 100, 100, 120, 120, 0, ""), {{"TARGET", "FID10"}});
  a.attr(a.cmp(fid, 4500, 100, 4520, 120, 0, ""), {{"TARGET", "FID2"}});
  const int ax = a.def("AXIAL", 7);
  a.cmp(ax, 200, 3000, 400, 3040, 0, "D3");
  return a;
}

const std::string kBodyA =
    "$FORMAT\n"
    "  REFDES   CENTX   CENTY ANGLE      TYPE\n"
    "        VALUE\n"
    "        TOL\n"
    "$UNITS\n"
    "     MIL\n"
    "$BOARD-EXTENT\n"
    "               0    4000    5000       0\n"
    "$BOARD-ORIGIN\n"
    "             100     200\n"
    "$TARGET\n"
    "            4410    3310\n"
    "            4410     -90\n"
    "              10     -90\n"
    "$THROUGH-TOP\n"
    "      D3     200    2820     0     AXIAL\n"
    "        *\n"
    "        *\n"
    "      R1    3000    2850   180       RES\n"
    "        10K\n"
    "        5%\n"
    "      R2    1950     900    90       RES\n"
    "        *\n"
    "        *\n"
    "     R10    1000     850     0       RES\n"
    "        *\n"
    "        *\n"
    "       *    3950     850   270       RES\n"
    "        *\n"
    "        *\n"
    "$THROUGH-BOTTOM\n"
    "      C1   -1450    2350     0       CAP\n"
    "        *\n"
    "        *\n"
    "$SMD-TOP\n"
    "      U1     450     330     0     SOT23\n"
    "        *\n"
    "        *\n"
    "$SMD-BOTTOM\n"
    "      U2    -650     550    90       SO8\n"
    "        *\n"
    "        *\n"
    "$END\n";

const std::string kRunA =
    "Accessing PCB database (BOARD.PCB) ...\n"
    "** Part RES.PRT at (4000,1000) has no reference designator\n";

class Teskamun : public Aiprog {};

TEST_F(Teskamun, CommandLineRunWritesInsertionFileAndLog) {
  putboard("BOARD.PCB", boarda());
  put("TESKAMUN.CFG", kCfgKeys);
  const Airun r = run({"board"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(get("BOARD.INS"), crlf(inshead("BOARD.PCB", "BOARD.INS") + kBodyA));
  EXPECT_EQ(get("TESKAMUN.LOG"), crlf(loghead() + "\nSetting database environment...\n\n\n" + kRunA +
                                      "\nGenerating ASCII output file (BOARD.INS) ...\n"));
  EXPECT_EQ(r.out, outhead() + "\n" + kRunA + "\nGenerating ASCII output file (BOARD.INS) ...\n");
}

TEST_F(Teskamun, OutputNamesAndAppendedLog) {
  putboard("BOARD.PCB", boarda());
  put("TESKAMUN.CFG", kCfgKeys);
  ASSERT_EQ(run({"BOARD.PCB", "out"}).status, 0);
  EXPECT_EQ(get("OUT.INS"), crlf(inshead("BOARD.PCB", "OUT.INS") + kBodyA));
  EXPECT_FALSE(has("BOARD.INS"));
  const std::string first = get("TESKAMUN.LOG");
  // Options after the name, in either case; -l appends without a banner.
  ASSERT_EQ(run({"board", "-L", "-q"}).status, 0);
  EXPECT_EQ(get("TESKAMUN.LOG"), first + crlf("\n\n\nSetting database environment...\n\n\n" + kRunA +
                                              "\nGenerating ASCII output file (BOARD.INS) ...\n"));
  EXPECT_TRUE(has("BOARD.INS"));
}

TEST_F(Teskamun, PinOneModeWithExtentsAtEveryQuarterTurn) {
  Aiboard b;
  const int p8 = b.def("P8", 1);
  for (int k = 0; k < 8; k++) {
    const int c = b.cmp(p8, 1000 * k + 1000, 1000, 1000 * k + 1200, 1100, k, "Q" + std::to_string(k));
    b.pin(c, "2", 150, 30);
    b.pin(c, "1", 20, 30);
  }
  // Pin 1 by the lowest name: numbers by value, or in natural order.
  const int num = b.def("NUM", 1);
  const int n1 = b.cmp(num, 0, 0, 100, 100, 0, "N1");
  b.pin(n1, "10", 5, 5);
  b.pin(n1, "2", 7, 9);
  b.pin(n1, "3", 7, 9);
  const int aln = b.def("ALNUM", 1, 4);
  const int a1 = b.cmp(aln, 0, 0, 100, 100, 0, "A1");
  b.pin(a1, "A10", 5, 5);
  b.pin(a1, "A2", 11, 13);
  b.pin(a1, "B1", 1, 1);
  // No pin at all: no location.
  b.cmp(num, 500, 500, 600, 600, 0, "N2");
  putboard("B.PCB", b);
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . P Y D\n. . . .\n. . .");
  const Airun r = run({"b"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(get("B.INS"),
            crlf(inshead("B.PCB", "B.INS") +
                 "$FORMAT\n"
                 "  REFDES   PIN1X   PIN1Y ANGLE      TYPE   EXT1X   EXT1Y   EXT2X   EXT2Y\n"
                 "$UNITS\n"
                 "     MIL\n"
                 "$BOARD-EXTENT\n"
                 "$BOARD-ORIGIN\n"
                 "             100     200\n"
                 "$TARGET\n"
                 "$THROUGH-TOP\n"
                 "      A1     -89    -187     0     ALNUM    -100    -100       0    -200\n"
                 "      N1     -93    -191     0       NUM    -100    -100       0    -200\n"
                 "      N2      **      **    **       NUM      **      **      **      **\n"
                 "      Q0     920     830     0        P8     900     900    1100     800\n"
                 "      Q1    2070     820    90        P8    2050     990    2150     790\n"
                 "      Q2    3080     870   180        P8    3060     940    3260     840\n"
                 "      Q3    3930     880   270        P8    3910    1050    4010     850\n"
                 "      Q4    5080     830     0        P8    5060     900    5260     800\n"
                 "      Q5    6070     880    90        P8    6050    1050    6150     850\n"
                 "      Q6    6920     870   180        P8    6900     940    7100     840\n"
                 "      Q7    7930     820   270        P8    7910     990    8010     790\n"
                 "$THROUGH-BOTTOM\n"
                 "$SMD-TOP\n"
                 "$SMD-BOTTOM\n"
                 "$END\n"));
  EXPECT_NE(r.out.find("** Part N2 has no pin\n"), std::string::npos) << r.out;
}

TEST_F(Teskamun, UnitConversions) {
  struct Case {
    int units;
    const char* format;
    const char* unitline;
    const char* line;
  };
  // Centres (254, -127) and (25, -25): CMM to MIL, MIL to CMM with halves
  // away from zero, and the board's own units.
  const Case cases[] = {
      {7, "E", "     MIL", "      C1     100     -50     0       CAP\n      C2      10     -10     0       CAP\n"},
      {2, "M", "     CMM", "      C1     645    -323     0       CAP\n      C2      64     -64     0       CAP\n"},
      {7, "D", "     CMM", "      C1     254    -127     0       CAP\n      C2      25     -25     0       CAP\n"},
  };
  for (const Case& c : cases) {
    Aiboard b(0, 0, c.units);
    const int d = b.def("CAP", 2);
    b.cmp(d, 204, -177, 304, -77, 0, "C1");
    b.cmp(d, 20, -30, 30, -20, 0, "C2");
    putboard("U.PCB", b);
    put("TESKAMUN.CFG", std::string("TESKAMUN-CFG 400\nCurrent . . C N ") + c.format + "\n. . . .\n. . .");
    ASSERT_EQ(run({"u"}).status, 0) << c.format;
    EXPECT_EQ(get("U.INS"), crlf(inshead("U.PCB", "U.INS") + "$FORMAT\n  REFDES   CENTX   CENTY ANGLE      TYPE\n" +
                                 "$UNITS\n" + c.unitline + "\n$BOARD-EXTENT\n$BOARD-ORIGIN\n" +
                                 "               0       0\n$TARGET\n$THROUGH-TOP\n" + c.line +
                                 "$THROUGH-BOTTOM\n$SMD-TOP\n$SMD-BOTTOM\n$END\n"))
        << c.format;
  }
}

TEST_F(Teskamun, PartFileAtAFineAngleAndAPartNotFound) {
  Aiboard b(0, 0);
  const int chip = b.def("CHIP.PRT", 2, 0, 30);
  b.cmp(chip, 2000, 1000, 2160, 1060, 0, "K1");
  const int odd = b.def("ODD.PRT", 2, 0, 45);
  b.cmp(odd, 3000, 1000, 3100, 1100, 0, "K2");
  b.cmp(odd, 3000, 2000, 3100, 2100, 0, "");
  putboard("F.PCB", b);
  // The part file in the second directory path, named without a trailing '\'.
  fs::create_directory(work() / "PARTS");
  ASSERT_TRUE(fixsave(fixwriteprt(fixbare(), fixsamplepart()), (work() / "PARTS" / "CHIP.PRT").string()));
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nNOWHERE; PARTS . C Y D\n. . . .\n. . .");
  const Airun r = run({"f"});
  EXPECT_EQ(r.status, 0) << r.out;
  // Centre (80, 30) of the placed part turned by 30 degrees: (54.28, 65.98).
  // Extents: offsets of the untouched box, (80, -30) and (-80, 30).
  EXPECT_EQ(get("F.INS"),
            crlf(inshead("F.PCB", "F.INS") +
                 "$FORMAT\n"
                 "  REFDES   CENTX   CENTY ANGLE      TYPE   EXT1X   EXT1Y   EXT2X   EXT2Y\n"
                 "$UNITS\n     MIL\n$BOARD-EXTENT\n$BOARD-ORIGIN\n               0       0\n$TARGET\n"
                 "$THROUGH-TOP\n"
                 "      K1    2054    1066    30      CHIP    1974    1096    2134    1036\n"
                 "      K2      **      **    **       ODD      **      **      **      **\n"
                 "       *      **      **    **       ODD      **      **      **      **\n"
                 "$THROUGH-BOTTOM\n$SMD-TOP\n$SMD-BOTTOM\n$END\n"));
  EXPECT_NE(r.out.find("** Part ODD.PRT is not found;\n   The suspect data will not be output for part K2\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("** Part ODD.PRT is not found;\n   The data won't be output for part at (3000,2000)\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Teskamun, PartFileAtEveryTurnOnBothSidesAtFineAngles) {
  // The part file's box (0, 0)-(160, 60) with pin 1 at (20, 30) and origin
  // (0, 0), placed for every orientation code: bottom parts at a fine angle
  // of 30 (one quarter turn back, then 60 degrees), top parts at 200 (the
  // angle not reduced). B0: pin 1 (20, 30) turned by code 3 is (30, -20),
  // by 60 degrees (32.32, 15.98); with the corner (1000, 1000) that is
  // (1032, 1016), written as 100 - 1032 and 1016 - 200.
  Aiboard b;
  for (const auto& [flags, kind, tag] : {std::tuple{2, 30, "B"}, std::tuple{0, 200, "T"}}) {
    const int d = b.def("CHIP.PRT", 2, flags, kind);
    for (int o = 0; o < 8; o++) b.cmp(d, 1000 + 300 * o, 1000, 1160 + 300 * o, 1060, o, tag + std::to_string(o));
  }
  putboard("R.PCB", b);
  ASSERT_TRUE(fixsave(fixwriteprt(fixbare(), fixsamplepart()), (work() / "CHIP.PRT").string()));
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . P Y D\n. . . .\n. . .");
  const Airun r = run({"r"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(get("R.INS").find(crlf("$THROUGH-TOP\n"
                                   "      T0     891     765   200      CHIP     871     795    1031     735\n"
                                   "      T1    1395     791   290      CHIP    1375     821    1535     761\n"
                                   "      T2    1669     895   380      CHIP    1649     925    1809     865\n"
                                   "      T3    1765     869   470      CHIP    1745     899    1905     839\n"
                                   "      T4    2289     779   200      CHIP    2269     809    2429     749\n"
                                   "      T5    2581     889   290      CHIP    2561     919    2721     859\n"
                                   "      T6    2671     881   380      CHIP    2651     911    2811     851\n"
                                   "      T7    2979     771   470      CHIP    2959     801    3119     741\n"
                                   "$THROUGH-BOTTOM\n"
                                   "      B0    -932     816   330      CHIP    -912     846   -1072     786\n"
                                   "      B1   -1344     832    60      CHIP   -1324     862   -1484     802\n"
                                   "      B2   -1628     844   150      CHIP   -1608     874   -1768     814\n"
                                   "      B3   -1816     828   240      CHIP   -1796     858   -1956     798\n"
                                   "      B4   -2258     836   330      CHIP   -2238     866   -2398     806\n"
                                   "      B5   -2524     858    60      CHIP   -2504     888   -2664     828\n"
                                   "      B6   -2702     824   150      CHIP   -2682     854   -2842     794\n"
                                   "      B7   -3036     802   240      CHIP   -3016     832   -3176     772\n"
                                   "$SMD-TOP\n")),
            std::string::npos)
      << get("R.INS");
}

TEST_F(Teskamun, BottomPartAtAFineAngle) {
  // Bottom, quarter turn 0, fine angle 30: angle 330; no part file, so no
  // location. Top with a fine angle of 100: the angle is not reduced.
  Aiboard b(0, 0);
  const int d = b.def("BOT", 2, 2, 30);
  b.cmp(d, 0, 0, 10, 10, 0, "B1");
  const int t = b.def("TOP", 2, 0, 100);
  b.cmp(t, 0, 0, 10, 10, 1, "T1");
  putboard("G.PCB", b);
  ASSERT_EQ(run({"g"}).status, 0);
  const std::string ins = get("G.INS");
  EXPECT_NE(ins.find(crlf("$THROUGH-TOP\n      T1      **      **    **       TOP\n$THROUGH-BOTTOM\n"
                          "      B1      **      **    **       BOT\n$SMD-TOP\n")),
            std::string::npos)
      << ins;
}

TEST_F(Teskamun, RefusedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* echo;  // the command line echoed into the log, "" none
    const char* msg;   // the message on standard output
  };
  const Case cases[] = {
      {{"-x"}, "TESKAMUN -x\n", "** Invalid syntax\n"},
      {{"a", "b", "c"}, "TESKAMUN a b c\n", "** Invalid syntax\n"},
      {{"-r"}, "", ""},
      {{"-l", "-q", "-h"}, "", ""},
  };
  for (const Case& c : cases) {
    fs::remove(work() / "TESKAMUN.LOG");
    const Airun r = run(c.args);
    if (c.args[0] == "-r") {
      // -r alone keeps the run interactive: the menu's run loop asks for
      // the board at once and the key script runs out.
      EXPECT_EQ(r.status, 3);
      continue;
    }
    const bool help = c.args.back() == "-h";
    EXPECT_EQ(r.status, help ? 0 : 255) << c.echo;
    EXPECT_EQ(r.out.substr(0, 48), "TESKAMUN: Auto Insertion Program\nVersion V4.02\n\n");
    EXPECT_NE(r.out.find(std::string(c.msg) + (help ? "" : "\n") + "The program is invoked"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("                  are appended to the existing log file.\n\n"), std::string::npos);
    const std::string log = get("TESKAMUN.LOG");
    if (help) EXPECT_EQ(log.substr(0, 4), "\r\n\r\n") << "-l appends without a banner";
    else EXPECT_EQ(log.substr(0, crlf(loghead()).size()), crlf(loghead()));
    EXPECT_NE(log.find(crlf(std::string(c.echo) + c.msg)), std::string::npos) << log;
  }
}

TEST_F(Teskamun, FailuresGiveMessagesAndStatuses) {
  struct Case {
    std::vector<std::string> args;
    const char* msg;
    int status;
  };
  putboard("BOARD.PCB", boarda());
  const std::string board = get("BOARD.PCB");
  Aiboard noorg(-32767, 0);
  putboard("NOORG.PCB", noorg);
  put("JUNK.PCB", "not a board");
  const Case cases[] = {
      {{"BOARD", "BOARD.PCB"}, "** Input and output file names are the same\n", 255},
      {{"BOARD", ".\\board.pcb"}, "** Input and output file names are the same\n", 255},
      {{"BOARD", "..\\w\\board.pcb"}, "** Input and output file names are the same\n", 255},
      {{"X.WKF"}, "**** Extension \".WKF\" is not allowed on filename\n", 255},
      {{"BOARD", "OUT.WKF"}, "**** Extension \".WKF\" is not allowed on filename\n", 255},
      {{"NONE"}, "** NONE.PCB not found\n", 255},
      {{"JUNK"}, "** Error condition detected when loading JUNK.PCB\n", 255},
      {{"NOORG"}, "** The board NOORG.PCB doesn't have origin\n", 255},
      {{"A23456789012345678901234567890123456"}, "** File name A23456789012345678901234567890123456 is too long\n",
       255},
  };
  for (const Case& c : cases) {
    const Airun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.msg;
    EXPECT_NE(r.out.find(c.msg), std::string::npos) << r.out;
    EXPECT_NE(get("TESKAMUN.LOG").find(crlf(c.msg)), std::string::npos) << c.msg;
    EXPECT_FALSE(has("BOARD.INS")) << c.msg;
    EXPECT_FALSE(has("OUT.WKF")) << c.msg;
    EXPECT_EQ(get("BOARD.PCB"), board) << c.msg;
  }
}

TEST_F(Teskamun, BadConfigurationAndMissingKeywordFile) {
  putboard("BOARD.PCB", boarda());
  // Two library names where three belong: every setting back to its default.
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . P Y D\nVALUE . . .\nL1 L2");
  Airun r = run({"board"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 97),
            "TESKAMUN: Auto Insertion Program\nVersion V4.02\n\n** Configuration file error; using default value\n");
  std::string ins = get("BOARD.INS");
  EXPECT_NE(ins.find(crlf("$FORMAT\n  REFDES   CENTX   CENTY ANGLE      TYPE\n$UNITS\n")), std::string::npos);
  EXPECT_NE(ins.find(crlf("      R1    3000    2850   180       RES\n      R2")), std::string::npos);
  // A keyword file that does not open: no keyword and no attribute lines.
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . C N D\n@KEYS.TXT . . .\n. . .");
  r = run({"board"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("** Failed to open KEYS.TXT. Attribute(s) will not be listed\n"), std::string::npos);
  ins = get("BOARD.INS");
  EXPECT_NE(ins.find(crlf("  REFDES   CENTX   CENTY ANGLE      TYPE\n$UNITS\n")), std::string::npos);
  EXPECT_NE(ins.find(crlf("      R1    3000    2850   180       RES\n      R2")), std::string::npos);
  // The keyword file: one line per text, a long keyword cut to 8 characters
  // that still finds its value.
  put("KEYS.TXT", "value tol\npartnumber+tol\n");
  Aiboard b(0, 0);
  const int d = b.def("RES", 3);
  b.attr(b.cmp(d, 0, 0, 10, 10, 0, "R1"), {{"VALUE", "4K7"}, {"PARTNUMB", "CR-0805"}, {"TOL", "1%"}});
  putboard("K.PCB", b);
  r = run({"k"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("** Warning: Keyword PARTNUMB is truncated to 8 chars\n"), std::string::npos) << r.out;
  EXPECT_NE(get("K.INS").find(crlf("        VALUE\n        PARTNUMB\n        TOL\n$UNITS\n")), std::string::npos);
  EXPECT_NE(get("K.INS").find(crlf("      R1       5       5     0       RES\n        4K7\n        CR-0805\n"
                                   "        1%\n$THROUGH-BOTTOM\n")),
            std::string::npos)
      << get("K.INS");
}

TEST_F(Teskamun, FullDiskDeletesTheInsertionFile) {
  putboard("BOARD.PCB", boarda());
  fs::create_symlink("/dev/full", work() / "BOARD.INS");
  const Airun r = run({"board"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("**** Disk is Full -- Program Terminated \n"), std::string::npos) << r.out;
  EXPECT_FALSE(has("BOARD.INS"));
}

TEST_F(Teskamun, EscapeAbortsAndKeepsAFileNotWritten) {
  putboard("BOARD.PCB", boarda());
  put("BOARD.INS", "kept");
  const Airun r = run({"board"}, "<Esc>");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("**** Program Aborted by User\n"), std::string::npos);
  EXPECT_EQ(get("BOARD.INS"), "kept");
}

TEST_F(Teskamun, APartThatFailsToLoadWritesNoListing) {
  Aiboard b(0, 0);
  const int d = b.def("BAD.PRT", 2);
  b.cmp(d, 0, 0, 10, 10, 0, "X1");
  b.cmp(d, 20, 0, 30, 10, 0, "X2");
  putboard("E.PCB", b);
  put("BAD.PRT", "not a part file");
  const Airun r = run({"e"});
  // No listing for the caller of a command-line run: a failure.
  EXPECT_EQ(r.status, 255);
  EXPECT_FALSE(has("E.INS"));
  EXPECT_NE(r.out.find("** Error condition detected when loading BAD.PRT\n"
                       "** Error condition detected when loading BAD.PRT\n"
                       "\n** Failed to generate ASCII listing\n** Check TESKAMUN.LOG file\n"),
            std::string::npos)
      << r.out;
  const std::string log = get("TESKAMUN.LOG");
  EXPECT_NE(log.find(crlf("BAD.PRT\n\n** Failed to generate ASCII listing\n")), std::string::npos) << log;
  EXPECT_EQ(log.find("Check TESKAMUN.LOG"), std::string::npos);
}

TEST_F(Teskamun, LogAndOutputThatCannotBeWritten) {
  putboard("BOARD.PCB", boarda());
  // The log cannot be opened.
  fs::create_directory(work() / "TESKAMUN.LOG");
  Airun r = run({"board"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("** Failed to open Log File\n   Press Any Key To Exit\n"), std::string::npos) << r.out;
  EXPECT_FALSE(has("BOARD.INS"));
  fs::remove(work() / "TESKAMUN.LOG");
  // The log on a full disk.
  fs::create_symlink("/dev/full", work() / "TESKAMUN.LOG");
  r = run({"board"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("**** Disk is Full -- Program Terminated \n"), std::string::npos) << r.out;
  EXPECT_FALSE(has("BOARD.INS"));
  fs::remove(work() / "TESKAMUN.LOG");
  // The insertion file cannot be created: a failure, nothing deleted.
  fs::create_directory(work() / "BOARD.INS");
  r = run({"board"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("** Failed to open output file BOARD.INS\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_directory(work() / "BOARD.INS"));
}

TEST_F(Teskamun, WideCentresAndPinNamesThatAreNoNumbers) {
  Aiboard b(0, 0);
  const int d = b.def("BIG", 2);
  // The box centre of corners beyond 16383 computed wide: (32350, -32350).
  b.cmp(d, 32000, -32700, 32700, -32000, 0, "W1");
  putboard("W.PCB", b);
  ASSERT_EQ(run({"w"}).status, 0);
  EXPECT_NE(get("W.INS").find(crlf("      W1   32350  -32350     0       BIG\n")), std::string::npos) << get("W.INS");
  // Pin 1 mode, bit 2 clear: numbers before other names, those by bytes.
  Aiboard p(0, 0);
  const int m = p.def("MIX", 2);
  const int c = p.cmp(m, 0, 0, 100, 100, 0, "M1");
  p.pin(c, "X", 1, 1);
  p.pin(c, "12", 2, 2);
  p.pin(c, "+7", 3, 3);
  const int c2 = p.cmp(m, 0, 0, 100, 100, 0, "M2");
  p.pin(c2, "X", 1, 1);
  p.pin(c2, "B", 2, 2);
  putboard("P.PCB", p);
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . P N D\n. . . .\n. . .");
  ASSERT_EQ(run({"p"}).status, 0);
  EXPECT_NE(get("P.INS").find(crlf("      M1       3       3     0       MIX\n      M2       2       2     0       MIX\n")),
            std::string::npos)
      << get("P.INS");
}

TEST_F(Teskamun, ManyPartsPlacedFromALibraryInOneWalk) {
  // Every component's part is placed and deleted in the middle of the walk
  // over the components: the walk must go on past each of them.
  Aiboard b(0, 0);
  const int d = b.def("R0805", 8, 1);
  const int n = 300;
  for (int k = 0; k < n; k++) {
    const int c = b.cmp(d, 1000 + 10 * k, 1000, 1080 + 10 * k, 1200, 1, "U" + std::to_string(k + 1));
    b.pin(c, "1", 20, 30);
    b.pin(c, "2", 140, 30);
  }
  putboard("M.PCB", b);
  Fixboard body = fixempty();
  const int part = fixaddpart(body, fixsamplepart());
  ASSERT_TRUE(fixsave(fixwritelib(body, {{"R0805", "", static_cast<uint16_t>(part)}}), (work() / "L.PLB").string()));
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . C N D\n. . . .\nL . .");
  ASSERT_EQ(run({"m"}).status, 0);
  std::string want = "$SMD-TOP\n";
  for (int k = 0; k < n; k++) {
    char line[64];
    std::snprintf(line, sizeof line, "%8s%8d%8d%6d%10s\n", ("U" + std::to_string(k + 1)).c_str(), 1050 + 10 * k, 1080,
                  90, "R0805");
    want += line;
  }
  want += "$SMD-BOTTOM\n$END\n";
  const std::string ins = get("M.INS");
  EXPECT_NE(ins.find(crlf(want)), std::string::npos) << ins.substr(0, 2000);
}

TEST_F(Teskamun, ALibraryOfAnotherFormatLeavesTheBoardsDefinition) {
  Aiboard b(0, 0);
  const int d = b.def("R0805", 8, 1);
  b.cmp(d, 0, 0, 10, 20, 0, "U1");
  b.cmp(d, 0, 0, 10, 20, 0, "U2");
  putboard("M.PCB", b);
  put("L.PLB", "not a library");
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . C N D\n. . . .\nL . .");
  const Airun r = run({"m"});
  EXPECT_EQ(r.status, 0);
  // One message per component, and the box centres of the board.
  EXPECT_NE(r.out.find("** library L.PLB has an incompatible database format\n"
                       "** library L.PLB has an incompatible database format\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(get("M.INS").find(crlf("$SMD-TOP\n      U1       5      10     0     R0805\n"
                                   "      U2       5      10     0     R0805\n$SMD-BOTTOM\n")),
            std::string::npos);
}

}  // namespace
}  // namespace aitest

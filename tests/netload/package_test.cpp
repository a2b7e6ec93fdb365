// The packaged board: a net list, a starting board with preplaced parts,
// part files and a library become a board that an independent reading of
// the saved file accepts; the placement rules, case by case.
#include <algorithm>

#include "dvfixture.h"
#include "pinlist/plparts.h"
#include "pkgread.h"

namespace dvtest {
namespace {

class Package : public Dovrirun {
 protected:
  // A part file of n pins named 1 to n, 20 + 40 n wide and 60 high (pin k
  // at (20 + 40 (k - 1), 30)), of the placement class and origin given.
  void putpart(const std::string& name, int pins, int attr = 3, int originx = 1000, int originy = 2000) {
    std::vector<std::string> names;
    for (int i = 1; i <= pins; i++) names.push_back(std::to_string(i));
    Fixpart p = pltest::plpart(names);
    p.def.defattr = static_cast<int16_t>(attr);
    p.def.originx = static_cast<int16_t>(originx);
    p.def.originy = static_cast<int16_t>(originy);
    const std::vector<uint8_t> b = fixwriteprt(fixbare(), p);
    put(name, std::string(b.begin(), b.end()));
  }
  // The sample board with R1's box replaced (R2 stays at (3000,2000)-(3160,2060)).
  void putboardwith(const std::string& name, int x1, int y1, int x2, int y2, int grid = 50) {
    Fixboard b = fixsample();
    for (Fixcmp& c : b.cmps)
      if (c.x1 == 1000 && c.y1 == 2000) {
        c.x1 = static_cast<int16_t>(x1);
        c.y1 = static_cast<int16_t>(y1);
        c.x2 = static_cast<int16_t>(x2);
        c.y2 = static_cast<int16_t>(y2);
      }
    fixset16(b.parms.data(), 12, grid);
    fixset16(b.parms.data(), 14, grid);
    fixsave(fixwrite103(b), (work() / name).string());
  }
  struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const Box& b) {
      return o << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
    }
  };
  static Box box(const Pkcmp* c) { return c ? Box{c->x1, c->y1, c->x2, c->y2} : Box{-1, -1, -1, -1}; }
};



TEST_F(Package, NetListPartsAndNetsBecomeTheSavedBoard) {
  putboard("START.PKG");
  putpart("DIP14.PRT", 14);
  std::filesystem::create_directory(work() / "LIB");
  putpart("LIB/RES.PRT", 2);
  put("NET.ALT",
      "PATH LIB;\nBOARD START;\nPARTS\nDIP14 7/GND = U1 U2 U3;\nRES = R1;\nNETS\nCLK = U1/1 U2/1 R1/1;\nU3/2 R1/2;\n");
  const Runres r = run({"net", "-o", "out"});
  EXPECT_EQ(r.out, kBanner +
                       "Setting database environment.\n\nCompiling the ASCII Net List...\n"
                       "Updating data base...\nData base OUT.PKG is updated...\n\nPlacing packages...\n\n"
                       "Saving database...\n...database saved as OUT.PKG\nNo errors in ASCII net list ...\n");
  const Pkboard b(get("OUT.PKG"));
  ASSERT_EQ(b.cmps.size(), 5u);
  // One placement of DIP14 and two copies: the copies take U1 and U2, the
  // first placed component the last reference, U3.
  EXPECT_EQ(b.cmps[1].ref, "U3");
  EXPECT_EQ(b.cmps[2].ref, "U1");
  EXPECT_EQ(b.cmps[3].ref, "U2");
  EXPECT_EQ(b.cmps[4].ref, "R1");
  EXPECT_EQ(b.cmps[1].def, b.cmps[2].def);
  EXPECT_NE(b.cmps[1].def, b.cmps[4].def);
  // Side by side from (0, 0), two widths apart: 600 wide, then 1200 on.
  EXPECT_EQ(box(b.byref("U3")), (Box{0, 0, 600, 60}));
  EXPECT_EQ(box(b.byref("U1")), (Box{1200, 0, 1800, 60}));
  EXPECT_EQ(box(b.byref("U2")), (Box{2400, 0, 3000, 60}));
  EXPECT_EQ(box(b.byref("R1")), (Box{3600, 0, 3720, 60}));
  // The nets with their pins and extents (absolute pin positions).
  ASSERT_EQ(b.nets.size(), 3u);
  auto sorted = [&](const Pknet& n) {
    std::vector<std::string> v = b.netpins(n);
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(b.nets[0].name, "GND");
  EXPECT_EQ(sorted(b.nets[0]), (std::vector<std::string>{"U1/7", "U2/7", "U3/7"}));
  EXPECT_EQ(b.nets[1].name, "CLK");
  EXPECT_EQ(sorted(b.nets[1]), (std::vector<std::string>{"R1/1", "U1/1", "U2/1"}));
  EXPECT_EQ(b.nets[2].name, "UN001000");
  EXPECT_EQ(sorted(b.nets[2]), (std::vector<std::string>{"R1/2", "U3/2"}));
  EXPECT_EQ(b.nets[0].r8, ' ');  // the ninth byte of a short name: a blank
  EXPECT_EQ(b.nets[2].r8, 0);    // of an 8-character one: its NUL
  EXPECT_EQ((std::vector<int>{b.nets[0].xmin, b.nets[0].ymin, b.nets[0].xmax, b.nets[0].ymax}),
            (std::vector<int>{260, 30, 2660, 30}));
  EXPECT_EQ((std::vector<int>{b.nets[1].xmin, b.nets[1].xmax}), (std::vector<int>{1220, 3620}));
  EXPECT_EQ((std::vector<int>{b.nets[2].xmin, b.nets[2].xmax}), (std::vector<int>{60, 3660}));
  // Connected pins carry bit 1, the others no loader bits.
  for (const Pkpin& p : b.pins) {
    if (p.self < 0) continue;
    EXPECT_EQ(p.flags & 0x06, p.net >= 0 ? 0x02 : 0) << b.cmps[static_cast<size_t>(p.cmp)].ref << "/" << p.name;
  }
  // The view: extent 0..3720 x 0..60 grown by 500.
  EXPECT_EQ((std::vector<int>{b.parm(0), b.parm(52), b.parm(40), b.parm(42), b.parm(44)}),
            (std::vector<int>{470, 0, 17, 1860, 30}));
  // The name item of U3: (0x8098, 0), (0, 0), (0, 0), "U3" packed.
  const std::vector<int16_t> w = b.blockwords(b.cmps[1].namepic);
  EXPECT_EQ(w, (std::vector<int16_t>{static_cast<int16_t>(0x8098), 0, 0, 0, 0, 0, 0x5533, 0}));
}

TEST_F(Package, PreplacedPartsKeepTheirPlaceGetFixedAndArePlacedAround) {
  // R1 stands where the first packages would go.
  putboardwith("START.PKG", 0, 0, 1000, 500);
  putpart("DIP14.PRT", 14);
  put("NET.ALT", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 R1/1;\nVCC = U1/14 R2/2;\n");
  const Runres r = run({"net", "-o", "out"});
  EXPECT_NE(r.out.find("** START.PKG already has nets! Nets are deleted."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("...database saved as OUT.PKG"), std::string::npos) << r.out << get("DOVRI.LOG");
  const Pkboard b(get("OUT.PKG"));
  EXPECT_EQ(box(b.byref("R1")), (Box{0, 0, 1000, 500}));
  EXPECT_EQ(box(b.byref("R2")), (Box{3000, 2000, 3160, 2060}));
  // Clear of R1 grown by 100: x steps of 50 until x - 100 passes 1000.
  EXPECT_EQ(box(b.byref("U1")), (Box{1150, 0, 1750, 60}));
  // Each preplaced component got one FIXED attribute item on layer 126.
  const std::vector<int16_t> fixed = {static_cast<int16_t>(0x810C), 0, 0x4649, 0x5845, 0x4400, 0, 50, 50,
                                      0x3200, 0x1B00, 0x3100, 0};
  for (const char* ref : {"R1", "R2"}) {
    const Pkcmp* c = b.byref(ref);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::count(c->items.begin(), c->items.end(), fixed), 1) << ref;
  }
  // The board's own nets are gone: the live nets are the net list's.
  std::vector<std::string> live;
  for (const Pknet& n : b.nets)
    if (n.self >= 0) live.push_back(n.name);
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, (std::vector<std::string>{"UN001000", "VCC"}));
}

TEST_F(Package, PlacementRules) {
  struct Case {
    const char* name;
    Box pre;         // R1's box on the starting board
    int grid;
    int attr1, attr2;  // classes of parts A (U1) and B (U2)
    int originx;     // origin of part A relative to its box
    Box u1, u2;      // expected places
  };
  const Case cases[] = {
      // Class 12000 goes before 10000; the next class starts a new row 4
      // grid steps plus the row height up, rounded up to the grid.
      {"two classes", {20000, 30000, 20100, 30100}, 50, 10000, 12000, 1000, {0, 300, 600, 360}, {0, 0, 600, 60}},
      // An origin 30 right of the corner moves the part right by 20.
      {"origin off the grid", {20000, 30000, 20100, 30100}, 50, 3, 3, 1030, {20, 0, 620, 60}, {1200, 0, 1800, 60}},
      // A box crossing the candidate like a '+' (no corner inside) is met.
      {"crossing overlap", {200, -1000, 300, 1000}, 50, 3, 3, 1000, {450, 0, 1050, 60}, {1650, 0, 2250, 60}},
      // The bands right of 0 are full: the first band left of 0 is used,
      // the off-grid origin snapped with the floor remainder.
      {"negative band", {-50, -50, 30000, 25200}, 50, 3, 3, 1030, {-3980, 0, -3380, 60}, {-2800, 0, -2200, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putboardwith("START.PKG", c.pre.x1, c.pre.y1, c.pre.x2, c.pre.y2, c.grid);
    putpart("A.PRT", 14, c.attr1, c.originx);
    putpart("B.PRT", 14, c.attr2);
    put("NET.ALT", "BOARD START;\nPARTS\nA = U1;\nB = U2;\nNETS\nU1/1 U2/1;\n");
    const Runres r = run({"net", "-o", "out"});
    ASSERT_NE(r.out.find("...database saved as OUT.PKG"), std::string::npos) << r.out << get("DOVRI.LOG");
    const Pkboard b(get("OUT.PKG"));
    EXPECT_EQ(box(b.byref("U1")), c.u1);
    EXPECT_EQ(box(b.byref("U2")), c.u2);
    if (std::string(c.name) == "negative band") {
      // The extent -4480..30500 is wider than 16 bits hold: worked in 32.
      EXPECT_EQ((std::vector<int>{b.parm(40), b.parm(42), b.parm(44)}), (std::vector<int>{145, 13010, 12575}));
    }
    std::filesystem::remove(work() / "OUT.PKG");
  }
}

TEST_F(Package, PlacementThatCannotEndFailsAndSavesNothing) {
  putpart("DIP14.PRT", 14);
  put("NET.ALT", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 R1/1;\n");
  for (const int grid : {50, 0}) {
    SCOPED_TRACE(grid);
    // With grid 50 the board is full everywhere; grid 0 cannot be placed on.
    if (grid == 50) putboardwith("START.PKG", -32000, -32000, 32000, 32000, grid);
    else putboardwith("START.PKG", 0, 0, 100, 100, grid);
    const Runres r = run({"net", "-o", "out"});
    EXPECT_NE(r.out.find("Placing packages...\n** Failed to place packages.\n** Check DOVRI.LOG file.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("No errors"), std::string::npos);
    EXPECT_FALSE(has("OUT.PKG"));
  }
}

TEST_F(Package, MissingPartsAndPinsFailTheUpdate) {
  putboard("START.PKG");
  putpart("DIP14.PRT", 14);
  struct Case {
    const char* text;
    const char* log;
  };
  const Case cases[] = {
      {"BOARD START;\nPARTS\nXYZ = U1;\nNETS\nU1/1;\n", "** Part XYZ.PRT is not found.\n"},
      {"BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/A1;\n",
       "** Illegal pin reference U1/A1. No such pin in part U1\n"},
      {"BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/15;\n",
       "** Illegal pin reference U1/15. No such pin in part U1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put("NET.ALT", c.text);
    const Runres r = run({"net", "-o", "out"});
    EXPECT_NE(r.out.find("** Failed to enter components to data base \n** Failed to update the data base OUT.PKG\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(get("DOVRI.LOG").find(crlf(c.log)), std::string::npos) << get("DOVRI.LOG");
    EXPECT_FALSE(has("OUT.PKG"));
  }
}

TEST_F(Package, AFailedSaveIsReportedAsSuchAndKeepsTheLogAndReports) {
  putboard("START.PKG");
  putpart("DIP14.PRT", 14);
  put("NET.ALT", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\n");
  const Runres r = run({"net", "-o", "nodir\\out", "a"});
  EXPECT_NE(r.out.find("Saving database...\n** Failed to save the data base NODIR\\OUT.PKG\n** Check DOVRI.LOG file.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Disk is Full"), std::string::npos);
  EXPECT_TRUE(has("DOVRI.LOG"));
  EXPECT_TRUE(has("A.RP1"));
}

TEST_F(Package, ASaveStoppedByAFullDiskKeepsTheBoardItDidNotReplace) {
  putboard("START.PKG");
  putpart("DIP14.PRT", 14);
  put("NET.ALT", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\n");
  put("OUT.PKG", "the board of an earlier run");
  // Files of the run may reach 2048 bytes: the log and the report fit, the
  // packaged board does not.
  fsizemax_ = 2048;
  const Runres r = run({"net", "-o", "out", "a"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Saving database...\n** Failed to save the data base OUT.PKG\n"
                       "**** Disk is Full -- Program Terminated \n"),
            std::string::npos)
      << r.out;
  // The save never replaced OUT.PKG, so the full-disk stop leaves it.
  EXPECT_EQ(get("OUT.PKG"), "the board of an earlier run");
  EXPECT_FALSE(has("OUT.PKG.$$$"));
  EXPECT_FALSE(has("A.RP1"));
  EXPECT_FALSE(has("DOVRI.LOG"));
}

TEST_F(Package, AFullDiskAfterASaveOverTheStartingBoardKeepsIt) {
  putboard("BRD.PKG");
  putpart("DIP14.PRT", 14);
  // Repeated search paths are warnings of the log: they make it longer than
  // the board, so that a file-size limit can fall inside its last lines.
  std::string paths = "PATH";
  for (int i = 0; i < 150; i++) paths += " C:;";
  put("NET.ALT", paths + "\nBOARD BRD;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\n");
  // A run into OUT.PKG (a name as long as BRD's) measures the log and board.
  Runres r = run({"net", "-o", "out"});
  ASSERT_NE(r.out.find("...database saved as OUT.PKG\nNo errors"), std::string::npos) << r.out;
  const long logsize = static_cast<long>(get("DOVRI.LOG").size());
  const long boardsize = static_cast<long>(get("OUT.PKG").size());
  // The limit falls inside "...database saved as BRD.PKG", the line before
  // "No errors in ASCII net list ..." (33 bytes with its CR LF).
  fsizemax_ = logsize - 33 - 10;
  ASSERT_LT(boardsize, fsizemax_);
  r = run({"net", "-o", "brd"});
  EXPECT_NE(r.out.find("...database saved as BRD.PKG\n**** Disk is Full -- Program Terminated \n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(has("DOVRI.LOG"));
  // The starting board, saved over by this run, is not deleted.
  ASSERT_TRUE(has("BRD.PKG"));
  const Pkboard b(get("BRD.PKG"));
  EXPECT_NE(b.byref("U1"), nullptr);
}

}  // namespace
}  // namespace dvtest

// The continuity check: boards built through the database and saved, the
// check run in a child process as the program runs it, then the report,
// the progress lines and the $CONT pictures of the saved board read back;
// the pin positions; the stops; and a property test of the links against
// an independent spanning tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/kruskal_min_spanning_tree.hpp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "boarddb/vmem/vmem.h"
#include "checker/dcdonb.h"
#include "checker/dcignore.h"
#include "checker/nbcont.h"
#include "tests/checker/chktmp.h"
#include "tests/console/child.h"
#include "tests/support/boardbuilder.h"

namespace {

using chktest::crlf;
using Link = std::tuple<int, int, int, int>;

struct Contboard : chktest::Chktmp {
  int comp = -1, sold = -1;  // layers COMP and SOLDER

  void SetUp() override {
    Chktmp::SetUp();
    setenv("ORVA_EMS_PAGES", "0", 1);
    pftestreset();
    vmtestreset();
    dmlaytestreset();
    dcfreeig();
    ASSERT_EQ(dminit(DBTYPLAY), 0);
    comp = nblayidx("COMP");
    sold = nblayidx("SOLDER");
    ASSERT_GE(comp, 0);
    ASSERT_GE(sold, 0);
  }
  void TearDown() override {
    dmend();
    dcfreeig();
    dmlaytestreset();
    unsetenv("ORVA_EMS_PAGES");
    Chktmp::TearDown();
  }

  // A definition with the flag byte.
  int16_t def(const char* name, int flags) {
    const int16_t d = bbdef(name);
    Defrec* r = nullptr;
    EXPECT_EQ(dmgetdef(d, &r), 0);
    r->defflags = uint8_t(flags);
    return d;
  }
  // A component at the origin, so its pins stand at their offsets.
  int16_t cmp(int16_t d, const char* refdes) { return bbcmp(d, 0, 0, 10, 10, refdes); }
  void trace(int16_t net, int layer, std::vector<std::pair<int, int>> pts) {
    Bbblock b{{PETRACE, 0}};
    for (auto [x, y] : pts) b.push_back({int16_t(x), int16_t(y)});
    bbitem(11, net, layer, {b});
  }
  void vias(int16_t net, int type, std::vector<std::pair<int, int>> pts) {
    Bbblock b{{PEVIAS, int16_t(type)}};
    for (auto [x, y] : pts) b.push_back({int16_t(x), int16_t(y)});
    bbitem(11, net, comp, {b});
  }
  void setvia(int type, int l1, int l2, int kind) {
    Ssymtabl[type][0] = 0, Ssymtabl[type][1] = int16_t(l1), Ssymtabl[type][2] = int16_t(l2),
    Ssymtabl[type][3] = int16_t(kind);
  }
  // Saves the board with the symbol table as the test set it.
  void save() {
    Cmprec* b = nullptr;
    ASSERT_EQ(dmgetcmp(0, &b), 0);
    dmsetsthi(255);
    ASSERT_EQ(dmdelsst(b), 0);
    ASSERT_EQ(dmputsst(), 0);
    ASSERT_EQ(dmsavall("BOARD.PCB"), 0);
    ASSERT_EQ(dmend(), 0);
  }

  // Runs the check as a command-line run does: KRAVO.IGN read, the report
  // already made by the front end.
  drvtest::Childrun run() {
    return drvtest::runchild(dir.string(), {}, [] {
      batchflg = 1;
      dcreadig();
      return dcdonb("BOARD.PCB", "BOARD.DRC", 1000);
    });
  }

  // The saved board's $CONT pictures per net name, and the layer's colour.
  std::map<std::string, std::multiset<Link>> contpics(int* color) {
    std::map<std::string, std::multiset<Link>> out;
    EXPECT_EQ(dminit(DBTYPLAY), 0);
    EXPECT_EQ(dmlodall("BOARD.PCB"), 0);
    const int cont = nblayidx("$CONT");
    EXPECT_GE(cont, 0);
    if (cont < 0) return out;
    *color = laytab[cont].laycolor;
    Netrec* net = nullptr;
    for (int rc = dm1stnet(&net); rc == 0; rc = dmnxtnet(&net)) {
      char name[9] = {};
      std::memcpy(name, net->netname, 8);
      int lay = cont, count = 0;
      Pelword* w = nullptr;
      for (int r = dm1snpic(net, DMDIRLYR, &lay, &count, &w); r == 0; r = dmnxnpic(net, DMDIRLYR, &lay, &count, &w)) {
        EXPECT_EQ(count, 3);
        const int16_t op = w[0].first, parm = w[0].second;
        EXPECT_EQ(op, PEWLINE);
        EXPECT_EQ(parm, 0);
        out[name].insert({int(w[1].first), int(w[1].second), int(w[2].first), int(w[2].second)});
      }
    }
    return out;
  }
};

const char HEAD[] =
    "\n\n                       Disjoint Subnets \n\n"
    "NET       COMP      PIN  COORDINATES   COMP      PIN  COORDINATES\n\n";

TEST_F(Contboard, NetsOfOneTwoAndThreeSubnets) {
  const int16_t thru = def("DIP.PRT", 0), smd = def("SO.PRT", 1), flip = def("SOB.PRT", 3),
                joined = def("JOIN.PRT", 8);
  const int padcom = nblayidx("PADCOM");
  setvia(51, comp, sold, -2);
  setvia(52, comp, padcom, -2);

  // N1: two through pins on one trace.
  int16_t n = bbnet("N1");
  bbpin(cmp(thru, "U1"), "1", 100, 100, n);
  bbpin(cmp(thru, "U2"), "1", 500, 100, n);
  trace(n, comp, {{100, 100}, {500, 100}});
  // N2: surface pins on both sides, the trace on the solder side only.
  n = bbnet("N2");
  bbpin(cmp(smd, "U3"), "1", 100, 300, n);
  bbpin(cmp(flip, "U4"), "1", 400, 300, n);
  trace(n, sold, {{100, 300}, {400, 300}});
  // N3: three through pins, no copper.
  n = bbnet("N3");
  const int16_t u5 = cmp(thru, "U5");
  bbpin(u5, "1", 0, 1000, n);
  bbpin(u5, "2", 300, 1000, n);
  bbpin(cmp(thru, "U6"), "1", 0, 1400, n);
  // N4: surface pins on both sides joined by a via between COMP and SOLDER.
  n = bbnet("N4");
  bbpin(cmp(smd, "U7"), "1", 1000, 100, n);
  bbpin(cmp(flip, "U8"), "1", 1400, 100, n);
  trace(n, comp, {{1000, 100}, {1200, 100}});
  vias(n, 51, {{1200, 100}});
  trace(n, sold, {{1200, 100}, {1400, 100}});
  // N5: a trace ending on the middle of another.
  n = bbnet("N5");
  bbpin(cmp(thru, "U13"), "1", 0, 2000, n);
  bbpin(cmp(thru, "U14"), "1", 200, 2400, n);
  trace(n, comp, {{0, 2000}, {400, 2000}});
  trace(n, comp, {{200, 2400}, {200, 2000}});
  // N6: as N4, but the via joins COMP to PADCOM: two subnets.
  n = bbnet("N6");
  bbpin(cmp(smd, "U11"), "1", 1000, 600, n);
  bbpin(cmp(flip, "U12"), "1", 1400, 600, n);
  trace(n, comp, {{1000, 600}, {1200, 600}});
  vias(n, 52, {{1200, 600}});
  trace(n, sold, {{1200, 600}, {1400, 600}});
  // N7: apart, but skipped as "N7." in KRAVO.IGN.
  n = bbnet("N7");
  bbpin(cmp(thru, "U15"), "1", 0, 5000, n);
  bbpin(cmp(thru, "U16"), "1", 900, 5000, n);
  // N8: the pins of a joined-pin part count as one subnet.
  n = bbnet("N8");
  const int16_t u9 = cmp(joined, "U9");
  bbpin(u9, "1", 0, 3000, n);
  bbpin(u9, "2", 500, 3000, n);
  bbpin(cmp(thru, "U10"), "1", 0, 3500, n);
  save();
  put("KRAVO.IGN", "N7.\n");
  put("BOARD.DRC", "HEAD\n");

  drvtest::Childrun r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Preparing for continuity check...\n"
            "Performing continuity check...\n"
            "SKIPPING net      7) netname:  N7\n"
            "Saving continuity check results...\n");
  // The pins of a net come in the net's pin order (the last linked first);
  // the spanning tree lists its longest link first.
  EXPECT_EQ(get("BOARD.DRC"),
            "HEAD\n" + crlf(std::string(HEAD) +
                            "N2        U3        1    100    300    U4        1    400    300    \n"
                            "N3        U5        1    0      1000   U6        1    0      1400   \n"
                            "N3        U5        1    0      1000   U5        2    300    1000   \n"
                            "N6        U11       1    1000   600    U12       1    1400   600    \n"
                            "\n SKIPPING net      7) netname:  N7\n"
                            "N8        U9        1    0      3000   U10       1    0      3500   \n"
                            "\n\n    Total Number of Disjoint Subnets:  5\n"));
  int color = 0;
  const auto pics = contpics(&color);
  EXPECT_EQ(color, 3);
  const std::map<std::string, std::multiset<Link>> want = {
      {"N2", {{100, 300, 400, 300}}},
      {"N3", {{0, 1000, 0, 1400}, {0, 1000, 300, 1000}}},
      {"N6", {{1000, 600, 1400, 600}}},
      {"N8", {{0, 3000, 0, 3500}}},
  };
  EXPECT_EQ(pics, want);
  // The net's extent takes in the link ends.
  Netrec* net = nullptr;
  for (int rc = dm1stnet(&net); rc == 0; rc = dmnxtnet(&net))
    if (std::string(net->netname, 2) == "N3") {
      EXPECT_LE(net->xmin, 0);
      EXPECT_GE(net->xmax, 300);
      EXPECT_LE(net->ymin, 1000);
      EXPECT_GE(net->ymax, 1400);
    }
}

TEST_F(Contboard, OldContPicturesGoAndARunTwiceGivesTheSame) {
  const int16_t thru = def("DIP.PRT", 0);
  const int16_t n = bbnet("N1");
  bbpin(cmp(thru, "U1"), "1", 0, 0, n);
  bbpin(cmp(thru, "U2"), "1", 70, 0, n);
  bbpin(cmp(thru, "U3"), "1", 0, 50, n);
  save();
  put("BOARD.DRC", "");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    drvtest::Childrun r = run();
    ASSERT_EQ(r.status, 0) << r.err;
    int color = 0;
    const auto pics = contpics(&color);
    EXPECT_EQ(pics, (std::map<std::string, std::multiset<Link>>{{"N1", {{0, 0, 0, 50}, {0, 0, 70, 0}}}}));
    EXPECT_EQ(dmend(), 0);
  }
  dminit(DBTYPLAY);
}

TEST_F(Contboard, SkippedNetsDoNotAdvanceTheCounter) {
  const int16_t thru = def("DIP.PRT", 0);
  for (const char* name : {"A", "GND", "B"}) {
    const int16_t n = bbnet(name);
    bbpin(cmp(thru, "U1"), "1", 0, 0, n);
    bbpin(cmp(thru, "U2"), "1", 70, 0, n);
  }
  save();
  // Only the form with the point skips a net; the part name form does not.
  put("KRAVO.IGN", "GND.\nB.\nA.PRT\n");
  put("BOARD.DRC", "");
  drvtest::Childrun r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("BOARD.DRC"), crlf(std::string(HEAD) +
                                   "A         U1        1    0      0      U2        1    70     0      \n"
                                   "\n SKIPPING net      2) netname:  GND\n"
                                   "\n SKIPPING net      2) netname:  B\n"
                                   "\n\n    Total Number of Disjoint Subnets:  1\n"));
}

TEST_F(Contboard, LongNetsAreChained) {
  // Three joined-pin parts of 34 pins each: 102 pins, so the links chain the
  // first pins of the renumbered subnets instead of a spanning tree.
  const int16_t joined = def("JOIN.PRT", 8);
  const int16_t n = bbnet("BIG");
  const char* names[3] = {"A", "B", "C"};
  for (int c = 0; c < 3; ++c) {
    const int16_t u = cmp(joined, names[c]);
    for (int k = 1; k <= 34; ++k) bbpin(u, std::to_string(k).c_str(), k * 10, c * 1000, n);
  }
  save();
  put("BOARD.DRC", "");
  drvtest::Childrun r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("BOARD.DRC"), crlf(std::string(HEAD) +
                                   "BIG       C         34   340    2000   B         34   340    1000   \n"
                                   "BIG       B         34   340    1000   A         34   340    0      \n"
                                   "\n\n    Total Number of Disjoint Subnets:  2\n"));
}

TEST_F(Contboard, PlanePadsJoinWithoutTraces) {
  // Pin type 7 uses the pad stack held by component P; its pad picture on
  // INT1 flashes aperture 12, one of the board's plane apertures. U1 and U2
  // share the plane's subnet; the one link joins U3 (row 0, the last pin
  // linked) to the nearer of them, U1 (row 2), listed row 2 first.
  const int int1 = nblayidx("INT1");
  const int16_t holddef = def("PAD.PRT", 0);
  const int16_t holder = bbcmp(holddef, 0, 0, 10, 10, "P");
  const Bbblock pad{{PEFLASH, 0x0A0C}, {0, 0}};
  bbitem(18, holddef, int1, {pad});
  Ssymtabl[7][0] = holder, Ssymtabl[7][1] = holder, Ssymtabl[7][2] = holder, Ssymtabl[7][3] = holder;
  // The aperture list in the board's table item on layer 126.
  Dmptnode* apl = nullptr;
  for (auto [x, y] : {std::pair<int, int>{PECAPLS, 3}, {5, 12}, {40, 0}}) ASSERT_EQ(dmaddpt(&apl, x, y), 0);
  Cmprec* b = nullptr;
  ASSERT_EQ(dmgetcmp(0, &b), 0);
  ASSERT_EQ(dmnewpic(17, b, 3, apl, DMLAYNONE), 0);
  dmfrepts(&apl);
  const int16_t thru = def("DIP.PRT", 0);
  const int16_t n = bbnet("GND");
  int16_t pins[3] = {bbpin(cmp(thru, "U1"), "1", 0, 0, n), bbpin(cmp(thru, "U2"), "1", 900, 0, n),
                     bbpin(cmp(thru, "U3"), "1", 0, 900, n)};
  for (int k = 0; k < 2; ++k) {  // the third pin has another pad type
    Pinrec* p = nullptr;
    ASSERT_EQ(dmgetpin(pins[k], &p), 0);
    p->pintype = 7;
    dmdirpin(pins[k]);
  }
  save();
  put("BOARD.DRC", "");
  drvtest::Childrun r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("BOARD.DRC"), crlf(std::string(HEAD) +
                                   "GND       U1        1    0      0      U3        1    0      900    \n"
                                   "\n\n    Total Number of Disjoint Subnets:  1\n"));
}

TEST_F(Contboard, NoRoomForCont) {
  // 126 layers in use: layer 126 means "no layer", so $CONT finds no room.
  for (int layers : {126, 127}) {
    SCOPED_TRACE(layers);
    for (int i = DMLAYDEF; i < layers; ++i) std::snprintf(laytab[i].layname, 7, "L%d", static_cast<uint8_t>(i));
    dbpset(DBPLAYCNT, layers);
    save();
    put("BOARD.DRC", "");
    drvtest::Childrun r = run();
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "drc ABORT  from: dcdonb  offender: nbeinit  rc=7\n");
    dmlaytestreset();
    ASSERT_EQ(dminit(DBTYPLAY), 0);
  }
}

TEST_F(Contboard, StopsOfTheDriver) {
  save();
  // No report: it cannot be opened for appending in a missing directory.
  drvtest::Childrun r = drvtest::runchild(dir.string(), {}, [] {
    batchflg = 1;
    return dcdonb("BOARD.PCB", "NODIR\\BOARD.DRC", 1000);
  });
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "drc ABORT  from: dcdonb  offender: Pfopen  rc=0\n");
  // No board.
  put("BOARD.DRC", "");
  r = drvtest::runchild(dir.string(), {}, [] {
    batchflg = 1;
    return dcdonb("NONE.PCB", "BOARD.DRC", 1000);
  });
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "drc ABORT  from: dcdonb  offender: dmlodall  rc=-1\n");
  EXPECT_EQ(r.out, "Preparing for continuity check...\n");
  ASSERT_EQ(dminit(DBTYPLAY), 0);
}

// ---- pin positions ------------------------------------------------------------

TEST_F(Contboard, PinPositionsLayersAndModes) {
  struct Case {
    int orient, flags;
    int x, y, layer, mode, side;
    bool keyed;
  };
  const Case cases[] = {
      {0, 0, 1010, 2020, -1, NBTHRU, 0, false}, {1, 0, 1080, 2010, -1, NBTHRU, 0, false},
      {2, 0, 1090, 2280, -1, NBTHRU, 0, false}, {3, 0, 1020, 2290, -1, NBTHRU, 0, false},
      {4, 0, 1090, 2020, -1, NBTHRU, 0, false}, {5, 0, 1080, 2290, -1, NBTHRU, 0, false},
      {6, 0, 1010, 2280, -1, NBTHRU, 0, false}, {7, 0, 1020, 2010, -1, NBTHRU, 0, false},
      {0, 1, 1010, 2020, 0, NBSURF, 0, false},  {0, 3, 1010, 2020, 1, NBSURF, 1, false},
      {0, 2, 1010, 2020, -1, NBTHRU, 1, false}, {0, 8, 1010, 2020, -1, NBTHRU, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orient * 100 + c.flags);
    const int16_t d = def("X.PRT", c.flags);
    const int16_t u = bbcmp(d, 1000, 2000, 1100, 2300, "U");
    Cmprec* cr = nullptr;
    ASSERT_EQ(dmgetcmp(u, &cr), 0);
    cr->orient = uint8_t(c.orient);
    const int16_t pin = bbpin(u, "1", 10, 20);
    Pinrec* p = nullptr;
    ASSERT_EQ(dmgetpin(pin, &p), 0);
    const Pinrec copy = *p;
    int16_t x, y, layer, mode, key, side;
    ASSERT_EQ(nbpinpos(&copy, pin, comp, sold, &x, &y, &layer, &mode, &key, &side), NB_OK);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(layer, c.layer < 0 ? -1 : c.layer == 0 ? comp : sold);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(key, c.keyed ? u : NBNOKEY);
  }
}

TEST_F(Contboard, PinPositionSumsDoNotWrap) {
  const int16_t u = bbcmp(def("X.PRT", 0), 30000, -30000, 30010, -29990, "U");
  const int16_t pin = bbpin(u, "1", 30000, -30000);
  Pinrec* p = nullptr;
  ASSERT_EQ(dmgetpin(pin, &p), 0);
  const Pinrec copy = *p;
  int16_t x, y, layer, mode, key, side;
  ASSERT_EQ(nbpinpos(&copy, pin, comp, sold, &x, &y, &layer, &mode, &key, &side), NB_OK);
  EXPECT_EQ(x, 32767);
  EXPECT_EQ(y, -32768);
}

// ---- reading blocks ----------------------------------------------------------------

TEST_F(Contboard, BlockElementsBecomeItems) {
  setvia(51, comp, sold, -2);
  const int16_t n = bbnet("N");
  const Bbblock block{{PEARC3, 0}, {0, 0}, {10, 0}, {0, 10}, {5, 5},            // one arc, a leftover record
           {PETRACE, 0}, {1, 1}, {2, 2}, {3, 3},                      // one line of three points
           {PEVIAS, 0}, {7, 7}, {8, 8},                               // two through vias
           {PEVIAS, 51}, {9, 9},                                      // one via COMP-SOLDER
           {PEVIAS, 300}, {4, 4},                                     // a type beyond the table
           {PETEXT, 0}, {1, 1}, {0, 0},                               // skipped
           {PEPOLY, 0}, {0, 0}, {50, 0}, {50, 50}, {PESHPEND, 0},     // a polygon
           {PETRACE, 0}, {6, 6}};
  bbitem(11, n, comp, {block});
  Netrec* net = nullptr;
  ASSERT_EQ(dmgetnet(n, &net), 0);
  ASSERT_EQ(nbipcint(), 0);
  ASSERT_EQ(nbnetrd(net), NB_OK);
  ASSERT_EQ(nbst.arcs.size(), 1u);
  EXPECT_EQ(nbst.arcs[0].arc.cx, 0);
  EXPECT_EQ(nbst.arcs[0].arc.x2, 10);   // end: the second point
  EXPECT_EQ(nbst.arcs[0].arc.y1, 10);   // start: the third point
  ASSERT_EQ(nbst.lines.size(), 2u);
  EXPECT_EQ(nbst.lines[0].pts, (std::vector<int16_t>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(nbst.lines[0].xmax, 3);
  EXPECT_EQ(nbst.lines[1].pts, (std::vector<int16_t>{6, 6}));
  ASSERT_EQ(nbst.pts.size(), 4u);
  EXPECT_EQ(nbst.pts[0].mode, NBVIA);
  EXPECT_EQ(nbst.pts[1].mode, NBVIA);
  EXPECT_NE(nbst.pts[0].id, nbst.pts[1].id);
  EXPECT_EQ(nbst.pts[2].mode, NBVIA2);
  EXPECT_EQ(nbst.pts[2].lay1, comp);
  EXPECT_EQ(nbst.pts[2].lay2, sold);
  EXPECT_EQ(nbst.pts[3].mode, NBVIA);
  ASSERT_EQ(nbst.polys.size(), 1u);
  EXPECT_EQ(nbst.polys[0].shape->count, 3);
  // Ids in reading order: arc 0, line 1, vias 2 3 4 5, polygon 6, line 7.
  EXPECT_EQ(nbst.idcount, 8);
  EXPECT_EQ(nbst.polys[0].id, 6);
  EXPECT_EQ(nbneten(), 0);
}

// ---- property: the links against an independent spanning tree -------------------

struct Uf {
  std::vector<int> p;
  explicit Uf(int n) : p(size_t(n)) {
    for (int i = 0; i < n; ++i) p[size_t(i)] = i;
  }
  int find(int a) { return p[size_t(a)] == a ? a : p[size_t(a)] = find(p[size_t(a)]); }
  void join(int a, int b) { p[size_t(find(a))] = find(b); }
};

bool onseg(int px, int py, int x1, int y1, int x2, int y2) {
  const long long cr = (long long)(x2 - x1) * (py - y1) - (long long)(y2 - y1) * (px - x1);
  return cr == 0 && std::min(x1, x2) <= px && px <= std::max(x1, x2) && std::min(y1, y2) <= py &&
         py <= std::max(y1, y2);
}

TEST_F(Contboard, LinksAreAMinimumSpanningTreeOfTheSubnets) {
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, long>>;
  using Edge = boost::graph_traits<Graph>::edge_descriptor;
  const int16_t thru = def("DIP.PRT", 0);
  ASSERT_EQ(nbipcint(), 0);
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const int npins = 2 + int(rng() % 40);
    const int ntraces = int(rng() % (npins + 1));
    // Coordinates up to 30000 apart, so lengths pass 32767.
    std::uniform_int_distribution<int> coord(-15000, 15000);
    const int16_t n = bbnet(("R" + std::to_string(seed)).c_str());
    std::vector<std::pair<int, int>> pos;
    const int16_t u = cmp(thru, "U");
    for (int k = 0; k < npins; ++k) {
      pos.push_back({coord(rng), coord(rng)});
      ASSERT_GE(bbpin(u, std::to_string(k + 1).c_str(), pos.back().first, pos.back().second, n), 0);
    }
    // Each trace joins two pins on a layer of its own, so traces never meet.
    Uf truth(npins);
    for (int t = 0; t < ntraces; ++t) {
      const int a = int(rng() % unsigned(npins)), b = int(rng() % unsigned(npins));
      trace(n, t, {pos[size_t(a)], pos[size_t(b)]});
      for (int k = 0; k < npins; ++k)
        if (onseg(pos[size_t(k)].first, pos[size_t(k)].second, pos[size_t(a)].first, pos[size_t(a)].second,
                  pos[size_t(b)].first, pos[size_t(b)].second))
          truth.join(k, a);
    }
    std::set<int> roots;
    for (int k = 0; k < npins; ++k) roots.insert(truth.find(k));
    const int subnets = int(roots.size());

    Netrec* net = nullptr;
    ASSERT_EQ(dmgetnet(n, &net), 0);
    ASSERT_EQ(nbnetrd(net), NB_OK);
    nbmerge();
    int disjoint = 0;
    std::vector<int16_t> counts;
    ASSERT_EQ(nbnetchk(&disjoint, &counts), NB_OK);
    EXPECT_EQ(disjoint, subnets > 1);
    if (!disjoint) {
      nbneten();
      continue;
    }
    Aglinks* links = nullptr;
    ASSERT_EQ(nbminspn(counts, 100, &links), NB_OK);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->count, subnets - 1);

    // The pin items in list order (the net's pin order is the reverse of
    // creation), their subnet by the truth and by our ids.
    std::vector<int> tsub;
    for (const Nbpt& p : nbst.pts) {
      int k = 0;
      while (pos[size_t(k)] != std::make_pair(int(p.x), int(p.y))) ++k;
      tsub.push_back(truth.find(k));
    }
    for (size_t i = 0; i < nbst.pts.size(); ++i)
      for (size_t j = 0; j < nbst.pts.size(); ++j)
        EXPECT_EQ(tsub[i] == tsub[j], nbst.pts[i].id == nbst.pts[j].id);

    // Boost's Kruskal over all pins, pins of one subnet joined at no cost.
    const size_t np = nbst.pts.size();
    Graph g(np);
    auto man = [&](size_t i, size_t j) {
      return long(std::abs(nbst.pts[i].x - nbst.pts[j].x)) + long(std::abs(nbst.pts[i].y - nbst.pts[j].y));
    };
    for (size_t i = 0; i < np; ++i)
      for (size_t j = 0; j < i; ++j) boost::add_edge(i, j, tsub[i] == tsub[j] ? 0 : man(i, j), g);
    std::vector<Edge> tree;
    boost::kruskal_minimum_spanning_tree(g, std::back_inserter(tree));
    long want = 0;
    for (const Edge& e : tree) want += boost::get(boost::edge_weight, g, e);
    long got = 0;
    std::vector<std::pair<int, int>> ends;  // subnet roots of each link
    auto subat = [&](int x, int y) {
      for (size_t i = 0; i < np; ++i)
        if (nbst.pts[i].x == x && nbst.pts[i].y == y) return tsub[i];
      ADD_FAILURE() << "link end is no pin";
      return -1;
    };
    for (int k = 0; k < links->count; ++k) {
      const int16_t* l = links->links + 4 * k;
      got += long(std::abs(l[0] - l[2])) + long(std::abs(l[1] - l[3]));
      ends.push_back({subat(l[0], l[1]), subat(l[2], l[3])});
    }
    EXPECT_EQ(got, want);
    // Each link is the shortest connection across the cut it makes in the tree.
    for (size_t cut = 0; cut < ends.size(); ++cut) {
      std::map<int, int> idx;
      for (int r : roots) idx.emplace(r, int(idx.size()));
      Uf side(int(idx.size()));
      for (size_t k = 0; k < ends.size(); ++k)
        if (k != cut) side.join(idx[ends[k].first], idx[ends[k].second]);
      ASSERT_NE(side.find(idx[ends[cut].first]), side.find(idx[ends[cut].second]));
      const int16_t* l = links->links + 4 * cut;
      const long len = long(std::abs(l[0] - l[2])) + long(std::abs(l[1] - l[3]));
      long best = -1;
      for (size_t i = 0; i < np; ++i)
        for (size_t j = 0; j < np; ++j)
          if (side.find(idx[tsub[i]]) == side.find(idx[ends[cut].first]) &&
              side.find(idx[tsub[j]]) != side.find(idx[ends[cut].first]) && (best < 0 || man(i, j) < best))
            best = man(i, j);
      EXPECT_EQ(len, best);
    }
    EXPECT_EQ(nbfremin(links), NB_OK);
    EXPECT_EQ(nbneten(), 0);
  }
}

}  // namespace

// The conversion of a board into shape records: boards made by the test
// board builder go through convrtdb, and the work file, the coordinate file,
// the error file, the message file and the report are read back: through the
// record codecs and, for a few records, byte by byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "checker/dcignore.h"
#include "console/sys/sys.h"
#include "checker/drcconv.h"
#include "checker/drcfile.h"
#include "checker/drcmsg.h"
#include "checker/drcrec.h"
#include "checker/drcrules.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "checker/rules.h"
#include "tests/support/boardbuilder.h"

namespace {

// An opcode word: the code goes in the first half and the size in the high byte of the second
// half, so size 10 is stored as 2560 and the low byte stays 0.
Pelword op(int16_t code, int size = 0) { return Pelword{code, static_cast<int16_t>(size << 8)}; }
Pelword pt(int x, int y) { return Pelword{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }
// An opcode whose parameter fills the whole second half instead of its high byte. Via types,
// aperture counts and flash numbers use it; a via type such as 300 would not fit into one byte.
Pelword opp(int16_t code, int parm) { return Pelword{code, static_cast<int16_t>(parm)}; }
// The placement word of a text: orientation, size below 127, justification.
Pelword place(int orn, int siz, int jus) {
  return Pelword{static_cast<int16_t>((siz << 8) | orn), static_cast<int16_t>(jus << 8)};
}
// The packed words of a text, its NUL word included.
Bbblock packed(const char* s) {
  // Four characters go into a word, and the loop runs to n / 4 inclusive so that the NUL has a
  // place. "ABCDE" gives two words, "ABCD" also two (the second holds just the NUL), and the empty
  // text gives one.
  Bbblock b;
  const size_t n = std::strlen(s);
  for (size_t w = 0; w <= n / 4; ++w) b.push_back(dmtxtwrd(s, n, w));
  return b;
}
// Joins opcode words written out in a test with the result of packed(), whose length is known only
// at run time and so cannot stand inside one braced list.
Bbblock cat(std::initializer_list<Bbblock> parts) {
  Bbblock r;
  for (const Bbblock& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

bool sameWin(const Drcwin& a, Drcwin b) { return eqlwin(a, b) == 1; }

// Reads in binary mode so that the carriage returns of the report survive. A file that cannot be
// opened gives the text "<missing>", which the readers below tell apart from an empty file.
std::string slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a 16-bit value stored low byte first at a byte offset. The bytes go through uint8_t so
// that a high bit is not extended into the upper half; the final cast restores the sign of
// negative coordinates. The caller must keep off + 1 inside the string.
int16_t g16(const std::string& s, size_t off) {
  return static_cast<int16_t>(static_cast<uint8_t>(s[off]) | (static_cast<uint8_t>(s[off + 1]) << 8));
}

// Fixture for a conversion on an empty test board. A test adds items, runs convert() and then
// reads the closed files through shapes(), errors(), crd() and msgs(). The limits and layer flags
// are globals of the engine, so SetUp assigns them anew for each test, and a test may change them
// before converting.
class Conv : public Bbboard {
 protected:
  int comp = -1, solder = -1, padcom = -1, brdout = -1;
  std::vector<Layname> names;

  void SetUp() override {
    Bbboard::SetUp();
    dmlaytestreset();
    dbpset(DBPDBTYPE, DBTYPLAY);
    dbpset(DBPLAYCNT, DMLAYDEF);
    ASSERT_EQ(dmalcsst(), 0);
    batchflg = 1;
    std::strcpy(erfname, "REPORT.TXT");
    drcstart();
    // The size limits that the tests work against: round pads are measured by diameter against 60,
    // other pads by their size against 30, vias against 50, and traces by width against 12.
    minpdi = 60;
    minpsz = 30;
    minvdi = minvsz = 50;
    mintrz = 12;
    islintrc = 1;
    comp = getlyn2l("COMP");
    solder = getlyn2l("SOLDER");
    padcom = getlyn2l("PADCOM");
    brdout = getlyn2l("BRDOUT");
    std::memset(spclayer, 0, sizeof spclayer);
    // These flags choose the layers of the pass. SOLDER stays 0, which is why pictures and pads
    // placed there yield no shapes in the tests below.
    spclayer[comp] = spclayer[padcom] = spclayer[125] = 1;
    actbrd = 1;
    minibrd[0].area = {-30000, -30000, 30000, 30000};
    dbinit = 1;
  }
  void TearDown() override {
    dbinit = 0;
    // drcstop may end by throwing Drcstop. It is caught here so that the trace file is still
    // closed and the board still released before the next test.
    try {
      drcstop();
    } catch (const Drcstop&) {
    }
    dbgclose();
    dmfresst();
    batchflg = 0;
    Bbboard::TearDown();
  }
  // Runs the conversion and closes the engine's files for reading.
  void convert() {
    // The files are closed after the conversion so that what was written can be read back. Tests
    // that expect a stop call convrtdb directly, because the exception would skip the close.
    convrtdb();
    clstmpfi();
  }
  std::vector<Shpdef> shapes() {
    const std::string s = slurp("DRCW00.TMP");
    std::vector<Shpdef> v;
    // Decodes whole records; a partial one at the end would be left out. A missing work file gives
    // an empty vector, so a test that expects no shapes passes whether the file is empty or
    // absent.
    for (size_t i = 0; i + SHPDEFSIZE <= s.size() && s != "<missing>"; i += SHPDEFSIZE)
      v.push_back(shpget(reinterpret_cast<const uint8_t*>(s.data() + i)));
    return v;
  }
  std::vector<Errdef> errors() {
    const std::string s = slurp("DRCERF.TMP");
    std::vector<Errdef> v;
    for (size_t i = 0; i + ERRDEFSIZE <= s.size() && s != "<missing>"; i += ERRDEFSIZE)
      v.push_back(errget(reinterpret_cast<const uint8_t*>(s.data() + i)));
    return v;
  }
  std::string crd() { return slurp("DRCCRD.TMP"); }
  // Drops the carriage returns so that expected texts can be written with plain line feeds. A
  // missing message file counts as no messages. The text accumulates over a test, so a later call
  // returns the earlier messages too.
  std::string msgs() {
    std::string s = slurp("DRCMSG.TMP");
    if (s == "<missing>") return "";
    std::string r;
    for (char c : s)
      if (c != '\r') r += c;
    return r;
  }
  // A pad stack: a holder component whose definition holds the pad-shape
  // elements on the layer.
  int16_t padstack(int layer, const Bbblock& elems, const char* name = "PAD60") {
    // The shapes belong to the definition (item type 18), while the value returned is the number
    // of the holder component. That number is what setsym puts into the symbol table; passing the
    // definition's number instead would name the wrong thing.
    const int16_t def = bbdef(name);
    const int16_t holder = bbcmp(def, 0, 0, 0, 0, nullptr, 0x80);
    bbitem(18, def, layer, {elems});
    return holder;
  }
  void pintype(int16_t pin, int type) {
    Pinrec* p = nullptr;
    // A failed ASSERT in a helper leaves just the helper, not the test that called it. The test
    // then goes on with the pin's type unchanged.
    ASSERT_EQ(dmgetpin(pin, &p), 0);
    p->pintype = static_cast<uint8_t>(type);
    dmdirpin(pin);
  }
  // Fills one row of the symbol table. For a pin type the four values are pad stacks: top with a
  // net, top without, bottom with a net, bottom without. For a via type the first is the pad
  // stack, the next two are layers, and the last is -1 for a through via or -2 for a blind one.
  void setsym(int entry, int16_t a, int16_t b, int16_t c, int16_t d) {
    Ssymtabl[entry][0] = a;
    Ssymtabl[entry][1] = b;
    Ssymtabl[entry][2] = c;
    Ssymtabl[entry][3] = d;
  }
  // Builds the doubly linked list that maplayer walks. The vector gets its full length before any
  // pointer is taken, so the links stay valid; the next call reuses the storage, so an earlier
  // result must not be kept.
  const Layname* layers(std::initializer_list<const char*> list) {
    names.assign(list.size(), Layname{});
    size_t i = 0;
    for (const char* n : list) {
      std::strcpy(names[i].name, n);
      names[i].prev = i ? &names[i - 1] : nullptr;
      names[i].next = i + 1 < names.size() ? &names[i + 1] : nullptr;
      ++i;
    }
    return names.data();
  }
};

TEST_F(Conv, LayerMapOfThePass) {
  // The names are matched with regard to case, so "comp" is reported although COMP is found.
  // BRDOUT is a special case: it is not listed as missing, but it sets no flag either.
  EXPECT_EQ(maplayer(layers({"COMP", "FOO", "BRDOUT", "BAR", "comp"})), 0);
  // PADCOM was flagged in SetUp and must be 0 now: the mapping starts from a clean table instead
  // of adding to the old one.
  for (int l = 0; l < 127; ++l) EXPECT_EQ(spclayer[l], l == comp || l == 125 ? 1 : 0) << l;
  EXPECT_EQ(msgs(), "Layers not found:\n  FOO\n  BAR\n  comp\n");
  EXPECT_EQ(usrerror, 1);
  // BRDOUT does not count as a layer found, so a group holding nothing else fails in the same way
  // as an empty list, though with another message.
  EXPECT_EQ(maplayer(layers({"BRDOUT"})), -1);
  EXPECT_EQ(maplayer(nullptr), -1);
  EXPECT_EQ(msgs(),
            "Layers not found:\n  FOO\n  BAR\n  comp\nNone of the layers in the group were found.\n"
            "No names specified in the layer group.\n");
}

// On the edge layer a rectangle is split into its four sides, each a line shape of its own. The
// edge shapes come first in the work file, followed by the board picture on COMP.
TEST_F(Conv, BoardEdgeRectangleArcAndLines) {
  bbitem(10, 0, brdout, {{op(PERECTS, 10), pt(0, 0), pt(1000, 500), op(PEARC3, 4), pt(0, 0), pt(100, 0), pt(0, 100),
                          op(PEWLINE, 6), pt(0, 0), pt(0, 300)}});
  bbitem(10, 0, comp, {{op(PEWLINE, 20), pt(5, 5), pt(9, 5)}});  // a board picture, later
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 7u);
  // Half the line width of 10 is added on every side. The left side from (0, 0) to (0, 500)
  // therefore has the window (-5, -5)-(5, 505).
  const Drcwin want[] = {{-5, -5, 5, 505}, {-5, -5, 1005, 5}, {995, -5, 1005, 505}, {-5, 495, 1005, 505}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].enttype, DRC_EDGE);
    EXPECT_EQ(s[i].shptype, SHP_TR);
    EXPECT_EQ(s[i].connect, -1);
    // pcpair is a byte offset into the coordinate file. Four line records of 10 bytes put the arc
    // at 40, and the arc's 16 bytes put the next line at 56.
    EXPECT_EQ(s[i].pcpair, 10 * i);
    EXPECT_TRUE(sameWin(s[i].window, want[i])) << i;
  }
  const std::string c = crd();
  // Line records: (x1, y1)-(x1, y2), (x1, y1)-(x2, y1), ... each 10 bytes.
  const int16_t lines[4][5] = {{0, 0, 0, 500, 10}, {0, 0, 1000, 0, 10}, {1000, 0, 1000, 500, 10}, {0, 500, 1000, 500, 10}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(g16(c, 10 * i + 2 * k), lines[i][k]) << i << " " << k;
  EXPECT_EQ(s[4].shptype, SHP_AR);
  EXPECT_EQ(s[4].pcpair, 40);
  // An arc record has eight 16-bit values: the centre, a zero, the width 4, and then the start and
  // end points.
  const int16_t arc[8] = {0, 0, 0, 4, 100, 0, 0, 100};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(g16(c, 40 + 2 * k), arc[k]) << k;
  EXPECT_EQ(s[5].enttype, DRC_EDGE);
  EXPECT_EQ(s[5].pcpair, 56);
  EXPECT_EQ(s[6].enttype, DRC_LINE);  // the board picture on COMP
  EXPECT_EQ(msgs(), "");
}

TEST_F(Conv, BoardEdgeMessages) {
  convert();
  EXPECT_EQ(msgs(), "No board edge defined. (Use layer: BRDOUT)\n");
  EXPECT_TRUE(shapes().empty());
}

// Neither the circle nor the polygon gives an edge shape, and only the circle has a message. Yet
// their presence is enough to suppress the message that no board edge is defined.
TEST_F(Conv, BoardEdgeCirclesOnlyCountAsEdge) {
  bbitem(10, 0, brdout, {{op(PEWCIRC, 2), pt(0, 0), pt(50, 0), op(PEPOLY), pt(0, 0), pt(9, 0), pt(9, 9), op(PESHPEND)}});
  convert();
  EXPECT_EQ(msgs(), "Cirles are not checked in board edge spacing.\n");
  EXPECT_TRUE(shapes().empty());
}

TEST_F(Conv, SecondRectangleInOneEdgeElementStops) {
  // After the two corners of a rectangle the reader expects an opcode. It finds the point (20, 20)
  // instead and takes its x as the code, hence the 20 in the expected trace text.
  bbitem(10, 0, brdout, {{op(PERECTS, 2), pt(0, 0), pt(10, 10), pt(20, 20), pt(30, 30)}});
  EXPECT_THROW(convrtdb(), Drcstop);
  // The flag left by the stop is cleared for the teardown, and the trace file is closed first so
  // that its text is complete when it is read.
  abortflg = 0;
  dbgclose();
  EXPECT_NE(slurp("KRAVO.DBG").find("No opcode: 20  in DM 1st Cpic. "), std::string::npos);
}

// Outside the edge layer an outlined rectangle stays one shape, its window widened by half the
// line width: (0, 0)-(10, 20) with width 4 becomes (-2, -2)-(12, 22). The four shapes are the
// circle, the two rectangles and the text box; the flashes give none.
TEST_F(Conv, BoardPicturesOfEveryKind) {
  bbitem(10, 0, comp,
         {{op(PEWCIRC, 5), pt(100, 100), pt(20, 0), op(PEFRECT), pt(0, 0), pt(10, 20), op(PERECTS, 4), pt(0, 0),
           pt(10, 20), op(PEFLASH), pt(1, 1), op(PEFLASH), pt(2, 2), op(PETEXT), pt(100, 200), place(0, 40, 34),
           packed("ABCDE")[0], packed("ABCDE")[1]}});
  bbitem(10, 0, solder, {{op(PEWLINE, 20), pt(0, 0), pt(10, 0)}});  // not in the group
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].shptype, SHP_CC);
  // Half of the width 5 is rounded up to 3, so the outer radius is 23 and the window runs from 77
  // to 123.
  EXPECT_TRUE(sameWin(s[0].window, {77, 77, 123, 123}));  // radius 20 + 3
  EXPECT_EQ(g16(crd(), s[0].pcpair + 4), 23);
  EXPECT_EQ(s[1].shptype, SHP_RC);
  // A filled rectangle has no coordinate record: the window describes it completely, and pcpair is
  // -1.
  EXPECT_EQ(s[1].pcpair, -1);
  EXPECT_TRUE(sameWin(s[1].window, {0, 0, 10, 20}));
  EXPECT_TRUE(sameWin(s[2].window, {-2, -2, 12, 22}));
  // A text is three quarters of its size wide per character: 5 * 40 * 3 / 4 = 150, so x runs from
  // 100 to 250 and y from 200 to 240.
  EXPECT_TRUE(sameWin(s[3].window, {100, 200, 250, 240}));  // 5 characters of size 40
  for (const Shpdef& x : s) EXPECT_EQ(x.enttype, DRC_SHAPE);
  EXPECT_EQ(msgs(), "No board edge defined. (Use layer: BRDOUT)\nFLASH not implemented.\n");  // once for two
}

// One net item holds several kinds of elements. Copper shapes carry the number of the net, while
// the box of the net's name is a plain shape with connect -1. The void makes no shape of its own
// but becomes a second node of the polygon's record.
TEST_F(Conv, NetTracesArcsPolygonsAndNameBoxes) {
  const int16_t net = bbnet("CLK");
  bbitem(11, net, comp,
         {{op(PETRACE, 8), pt(0, 0), pt(100, 0), pt(100, 100), op(PEARC3, 20), pt(0, 0), pt(50, 0), pt(0, 50),
           op(PEPOLY), pt(0, 0), pt(400, 0), pt(400, 400), pt(0, 400), op(PEPGVOID), pt(100, 100), pt(200, 100),
           pt(200, 200), op(PESHPEND), op(PENETTXT), pt(500, 500), place(0, 40, 34)}});
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].enttype, DRC_TRACE);
    EXPECT_EQ(s[i].connect, net);
  }
  EXPECT_EQ(s[0].shptype, SHP_TR);
  EXPECT_TRUE(sameWin(s[0].window, {-4, -4, 104, 4}));
  EXPECT_EQ(s[2].shptype, SHP_AR);
  EXPECT_EQ(s[3].shptype, SHP_PG);
  EXPECT_TRUE(sameWin(s[3].window, {0, 0, 400, 400}));
  // The polygon record: two nodes, the outline then the void.
  const std::string c = crd();
  EXPECT_EQ(g16(c, s[3].pcpair), 2);
  EXPECT_EQ(g16(c, s[3].pcpair + 2), PEPOLY);
  EXPECT_EQ(g16(c, s[3].pcpair + 4), 4);
  // A node has a 12-byte header and 4 bytes for each vertex, after the 2-byte node count. The
  // outline's four vertices take 16 bytes, so the void's header begins at 2 + 12 + 16 = 30.
  EXPECT_EQ(g16(c, s[3].pcpair + 2 + 12 + 16), PEPGVOID);
  // The name box: 3 characters of size 40.
  EXPECT_EQ(s[4].enttype, DRC_SHAPE);
  EXPECT_EQ(s[4].connect, -1);
  EXPECT_TRUE(sameWin(s[4].window, {500, 500, 590, 540}));
  // Two trace segments and the arc narrower than 12: each error before its
  // segment's shape, the arc's after its shape.
  const std::vector<Errdef> e = errors();
  // The two records come from the segments of the trace, which is 8 wide. The arc is 20 wide,
  // above the limit of 12, and adds none.
  ASSERT_EQ(e.size(), 2u);
  for (const Errdef& x : e) {
    EXPECT_EQ(x.type, ERR_SIZE);
    EXPECT_EQ(x.value, 8);
    EXPECT_EQ(x.enttyp1, DRC_TRACE);
  }
  EXPECT_EQ(e[1].shape1.sx, 100);
  EXPECT_EQ(e[1].shape1.ey, 100);
}

TEST_F(Conv, NarrowArcOfANetRecordsItsWindow) {
  const int16_t net = bbnet("N1");
  bbitem(11, net, comp, {{op(PEARC3, 4), pt(0, 0), pt(50, 0), pt(0, 50)}});
  convert();
  const std::vector<Errdef> e = errors();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].shape1.shptyp, GSP_ARC);
  // The error names the arc by its offset in the coordinate file, so both must refer to the same
  // record.
  EXPECT_EQ(e[0].id1, shapes()[0].pcpair);
  EXPECT_EQ(e[0].value, 4);
}

// Pad stacks at pins and vias.
// The message of a board without an edge, first in every pad test's messages.
const std::string kNoEdge = "No board edge defined. (Use layer: BRDOUT)\n";

// Adds two pad stacks on PADCOM, which lies in the pass. Both are below the limits set in SetUp
// (diameter 50 against 60, short side 20 against 30), so a test that uses them gets size errors as
// well unless it changes a limit.
class Pads : public Conv {
 protected:
  int16_t round = -1, rect = -1;
  void SetUp() override {
    Conv::SetUp();
    round = padstack(padcom, {op(PEWCIRC, 0), pt(0, 0), pt(25, 0)});            // radius 25
    rect = padstack(padcom, {op(PEFRECT), pt(-20, -10), pt(20, 10)}, "RECT");   // 40 by 20
  }
};

TEST_F(Pads, RoundAndRectangularPadsWithTheirSizeErrors) {
  setsym(1, round, round, round, round);
  setsym(2, rect, rect, rect, rect);
  const int16_t net = bbnet("GND");
  const int16_t def = bbdef("DIP");
  const int16_t c = bbcmp(def, 1000, 2000, 1200, 2100);
  const int16_t p1 = bbpin(c, "1", 0, 0, net);
  const int16_t p2 = bbpin(c, "2", 100, 0);
  const int16_t p3 = bbpin(c, "3", 0, 50);
  pintype(p1, 1);
  pintype(p2, 1);
  pintype(p3, 2);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].enttype, DRC_PAD);
  EXPECT_EQ(s[0].shptype, SHP_CC);
  EXPECT_EQ(s[0].connect, net);
  EXPECT_TRUE(sameWin(s[0].window, {975, 1975, 1025, 2025}));
  EXPECT_EQ(s[1].connect, -1);
  EXPECT_TRUE(sameWin(s[1].window, {1075, 1975, 1125, 2025}));
  EXPECT_EQ(s[2].shptype, SHP_RC);
  EXPECT_EQ(s[2].pcpair, -1);
  EXPECT_TRUE(sameWin(s[2].window, {980, 2040, 1020, 2060}));
  // The first record as bytes: PAD, circle, net, miniboard 0, id 0, window.
  const std::string w0 = slurp("DRCW00.TMP");
  // The net is written as one byte followed by a zero byte, so this comparison holds for net
  // numbers below 256.
  const uint8_t want0[SHPDEFSIZE] = {0, 0, static_cast<uint8_t>(net), 0, 1, 0, 0, 0, 0, 0,
                                     0xCF, 0x03, 0xB7, 0x07, 0x01, 0x04, 0xE9, 0x07};
  ASSERT_GE(w0.size(), size_t{SHPDEFSIZE});
  EXPECT_EQ(std::memcmp(w0.data(), want0, SHPDEFSIZE), 0);
  // The circle records: centre and radius, 6 bytes each.
  const std::string cr = crd();
  // Two circles of 6 bytes each. The rectangular pad adds nothing to the coordinate file.
  ASSERT_EQ(cr.size(), 12u);
  const int16_t want[6] = {1000, 2000, 25, 1100, 2000, 25};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(g16(cr, 2 * k), want[k]);
  // One error per pad block and pass: the round one (50 against 60) and the
  // rectangle (20 against 30).
  const std::vector<Errdef> e = errors();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].value, 50);
  EXPECT_EQ(e[0].enttyp1, DRC_PAD);
  EXPECT_EQ(e[0].shape1.shptyp, GSP_CIRCLE);
  // Pins 1 and 2 share the round pad, and the one error for it is placed at the first of them, at
  // x = 1000.
  EXPECT_EQ(e[0].shape1.sx, 1000);
  EXPECT_EQ(e[1].value, 20);
  EXPECT_EQ(e[1].shape1.shptyp, GSP_FILLRECT);
  EXPECT_EQ(e[1].shape1.sx, 980);
  EXPECT_EQ(msgs(), kNoEdge);
}

// The orientation moves the pin inside the component's box of 200 by 100. For orientation 1 the
// offset (30, 10) is counted as x = 1200 - 10 and y = 2000 + 30, for orientation 2 as x = 1200 -
// 30 and y = 2100 - 10. The pad itself keeps its 40 by 20 throughout, as DBPPADROT is not set to 1
// here.
TEST_F(Pads, OrientationsPlaceThePinsFromTheirCorner) {
  setsym(1, rect, rect, rect, rect);
  const int16_t def = bbdef("DIP");
  // Pin at (30, 10) of a component box (1000, 2000)-(1200, 2100).
  struct Case {
    int orient;
    int x, y;  // the pin's position
  };
  const Case cases[] = {{0, 1030, 2010}, {1, 1190, 2030}, {2, 1170, 2090}, {3, 1010, 2070},
                        {4, 1170, 2010}, {5, 1190, 2070}, {6, 1030, 2090}, {7, 1010, 2030}};
  for (const Case& k : cases) {
    const int16_t c = bbcmp(def, 1000, 2000, 1200, 2100);
    Cmprec* cr = nullptr;
    ASSERT_EQ(dmgetcmp(c, &cr), 0);
    cr->orient = static_cast<uint8_t>(k.orient);
    pintype(bbpin(c, "1", 30, 10), 1);
  }
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 8u);
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(sameWin(s[i].window, {static_cast<int16_t>(cases[i].x - 20), static_cast<int16_t>(cases[i].y - 10),
                                      static_cast<int16_t>(cases[i].x + 20), static_cast<int16_t>(cases[i].y + 10)}))
        << "orientation " << i << ": " << s[i].window.xmin << " " << s[i].window.ymin;
}

TEST_F(Pads, PadTurningFollowsTheBoardSetting) {
  setsym(1, rect, rect, rect, rect);
  const int16_t def = bbdef("DIP");
  const int16_t c = bbcmp(def, 0, 0, 100, 100);
  Cmprec* cr = nullptr;
  ASSERT_EQ(dmgetcmp(c, &cr), 0);
  cr->orient = 1;
  pintype(bbpin(c, "1", 0, 0), 1);
  // With this setting the pad turns together with its component. The orientation test above leaves
  // it alone and sees unturned pads.
  dbpset(DBPPADROT, 1);
  convert();
  std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  // A quarter turn: 40 by 20 becomes 20 by 40 around the corner (100, 0).
  EXPECT_TRUE(sameWin(s[0].window, {90, -20, 110, 20}));
}

TEST_F(Pads, FineAngleTurnsARectangularPadIntoAPolygon) {
  setsym(1, rect, rect, rect, rect);
  const int16_t def = bbdef("DIP");
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(def, &d), 0);
  // The fine angle in degrees is kept in the definition. Even at 90 the corners are computed by
  // rotation and the pad becomes a polygon, whereas the quarter turn by orientation in the test
  // above swaps the sides.
  d->defkind = 90;
  const int16_t c = bbcmp(def, 500, 500, 600, 600);
  pintype(bbpin(c, "1", 0, 0), 1);
  dbpset(DBPPADROT, 1);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].shptype, SHP_PG);
  // Turned by 90 degrees (the factor slightly above pi / 180 truncates the
  // corners by at most one unit).
  EXPECT_NEAR(s[0].window.xmin, 490, 1);
  EXPECT_NEAR(s[0].window.xmax, 510, 1);
  EXPECT_NEAR(s[0].window.ymin, 480, 1);
  EXPECT_NEAR(s[0].window.ymax, 520, 1);
  EXPECT_EQ(g16(crd(), 0), 1);  // one node
}

TEST_F(Pads, OffsetRoundPadKeepsItsCentre) {
  const int16_t off = padstack(padcom, {op(PEWCIRC, 0), pt(50, 0), pt(20, 0)}, "OFF");
  setsym(1, off, off, off, off);
  const int16_t c = bbcmp(bbdef("DIP"), 1000, 1000, 1100, 1100);
  pintype(bbpin(c, "1", 0, 0), 1);
  // The pad's diameter is 40, so the limit is lifted to keep a size error out of this test.
  minpdi = 0;
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(g16(crd(), 0), 1050);
  EXPECT_TRUE(sameWin(s[0].window, {1030, 980, 1070, 1020}));
}

// Two pins of each type have the same trouble, and one message appears for each type, with the
// place of the first such pin. Whether it says committed or uncommitted follows from that first
// pin having a net or not.
TEST_F(Pads, MissingAndUndefinedPadStacksAreReportedOnce) {
  const int16_t elsewhere = padstack(solder, {op(PEWCIRC, 0), pt(0, 0), pt(40, 0)}, "SLD");
  setsym(3, 0, 0, 0, 0);                                  // no pad stack
  setsym(4, elsewhere, elsewhere, elsewhere, elsewhere);  // none on the pass's layers
  const int16_t net = bbnet("N");
  const int16_t c = bbcmp(bbdef("DIP"), 0, 0, 100, 100);
  pintype(bbpin(c, "1", 10, 20, net), 3);
  pintype(bbpin(c, "2", 30, 40), 3);
  pintype(bbpin(c, "3", 50, 60), 4);
  pintype(bbpin(c, "4", 70, 80, net), 4);
  convert();
  EXPECT_TRUE(shapes().empty());
  EXPECT_EQ(msgs(),
            kNoEdge + "No special symbol found - (committed pin):\n  Location: 10, 20   Type: 3\n"
            "Pad undefined on layer group - (uncommitted pin):\n  Location: 50, 60   Type: 4\n");
  EXPECT_EQ(usrerror, 1);
}

TEST_F(Pads, BoardPinsAndTheirMessages) {
  setsym(1, round, round, round, round);
  setsym(5, 0, 0, 0, 0);
  // Owner 0 makes a pin of the board itself, and its coordinates are board coordinates. Such pins
  // have a message layout of their own, with different spacing before the type.
  pintype(bbpin(0, "T1", 300, 400), 1);
  pintype(bbpin(0, "T2", 7, 8), 5);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(sameWin(s[0].window, {275, 375, 325, 425}));
  EXPECT_EQ(msgs(), kNoEdge + "No special symbol found - (uncommitted pin):\n  Location: 7, 8  Type:  5\n");
}

TEST_F(Pads, IgnoredPartTypesGiveIgnoredEntities) {
  setsym(1, round, round, round, round);
  const int16_t def = bbdef("IGN.PRT");
  bbitem(9, def, comp, {{op(PEFRECT), pt(0, 0), pt(10, 10)}});
  const int16_t c = bbcmp(def, 0, 0, 100, 100);
  pintype(bbpin(c, "1", 0, 0), 1);
  // Allocated as the list allocates its entries, so that dcfreeig frees it.
  dcighead = static_cast<Ignpart*>(sycalloc(1, sizeof(Ignpart)));
  std::strcpy(dcighead->name, "IGN.PRT");
  convert();
  // The list is freed before the assertions, since a failed ASSERT would leave the test and pass
  // the list on to later ones.
  dcfreeig();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 2u);
  // An ignored part is still converted. Its shapes carry DRC_IGNORED added to the usual entity
  // type, for pads as well as for the part's own copper.
  EXPECT_EQ(s[0].enttype, int{DRC_IGNORED} + int{DRC_PAD});
  EXPECT_EQ(s[1].enttype, int{DRC_IGNORED} + int{DRC_SHAPE});
  EXPECT_EQ(s[1].connect, 0 - 1);
}

// A run is a via opcode followed by points up to the next opcode. The blind via of type 51 lies on
// SOLDER and is passed over without a message; type 52 touches COMP but has no pad stack, and its
// two runs are reported once, at the first place.
TEST_F(Pads, ViaRunsThroughAndBlind) {
  const int16_t small = padstack(padcom, {op(PEWCIRC, 0), pt(0, 0), pt(20, 0)}, "VIA");
  setsym(0, small, 126, 126, -1);           // the through via
  setsym(51, small, solder, solder, -2);    // a blind via outside the group
  setsym(52, 0, comp, comp, -2);            // no pad stack
  const int16_t net = bbnet("V");
  bbitem(11, net, comp,
         {{opp(PEVIAS, 0), pt(0, 0), pt(100, 0), pt(200, 0), pt(300, 0), pt(400, 0), opp(PEVIAS, 51), pt(9, 9),
           opp(PEVIAS, 52), pt(5, 6), opp(PEVIAS, 52), pt(7, 8)}});
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[i].enttype, DRC_VIA);
    EXPECT_EQ(s[i].connect, net);
    EXPECT_EQ(s[i].window.xmin, 100 * i - 20);
  }
  const std::vector<Errdef> e = errors();
  ASSERT_EQ(e.size(), 1u);  // 40 against 50, once for the run
  EXPECT_EQ(e[0].value, 40);
  EXPECT_EQ(e[0].enttyp1, DRC_VIA);
  EXPECT_EQ(msgs(), kNoEdge + "No special symbol for via found.\n  Location: 5, 6  Type: 52\n");
}

TEST_F(Pads, ViaTypeOutsideTheTableStops) {
  const int16_t net = bbnet("V");
  // The symbol table has 256 rows, so type 300 is past its end. The conversion stops instead of
  // indexing with it.
  bbitem(11, net, comp, {{opp(PEVIAS, 300), pt(0, 0)}});
  EXPECT_THROW(convrtdb(), Drcstop);
  abortflg = 0;
  dbgclose();
  EXPECT_NE(slurp("KRAVO.DBG").find("Bad viatype: 300  found. index: -1"), std::string::npos);
}

TEST_F(Pads, PinTypeNamingNoSymbolStopsWithIndexMinusOne) {
  // A symbol -1 is not looked for among the list's unused entries.
  setsym(7, -1, -1, -1, -1);
  pintype(bbpin(0, "T1", 0, 0), 7);
  EXPECT_THROW(convrtdb(), Drcstop);
  abortflg = 0;
  dbgclose();
  EXPECT_NE(slurp("KRAVO.DBG").find("Bad pintype: 7  found. index: -1 "), std::string::npos);
}

TEST_F(Pads, PadStackOnTwoLayersKeepsEveryShape) {
  // One pad stack with a shape on each of the pass's two layers: both are
  // placed, and the stack is not reported as undefined.
  const int16_t def = bbdef("TWO");
  const int16_t two = bbcmp(def, 0, 0, 0, 0, nullptr, 0x80);
  bbitem(18, def, comp, {{op(PEWCIRC, 0), pt(0, 0), pt(40, 0)}});
  bbitem(18, def, padcom, {{op(PEFRECT), pt(-40, -40), pt(40, 40)}});
  setsym(1, two, two, two, two);
  pintype(bbpin(bbcmp(bbdef("DIP"), 0, 0, 10, 10), "1", 0, 0), 1);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].shptype, SHP_CC);
  EXPECT_EQ(s[1].shptype, SHP_RC);
  EXPECT_EQ(msgs(), kNoEdge);
}

TEST_F(Pads, PolygonPadsAreMeasuredByTheirSize) {
  const int16_t poly = padstack(padcom, {op(PEPOLY), pt(-10, -10), pt(10, -10), pt(10, 10), pt(-10, 10), op(PESHPEND)},
                                "POLY");
  setsym(1, poly, poly, poly, poly);
  pintype(bbpin(bbcmp(bbdef("DIP"), 100, 100, 200, 200), "1", 0, 0), 1);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].shptype, SHP_PG);
  EXPECT_TRUE(sameWin(s[0].window, {90, 90, 110, 110}));
  const std::vector<Errdef> e = errors();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].value, 20);  // its size against the nonround 30
}

// Flash pads make no shapes. Their nets are collected by aperture number and printed when the run
// is stopped. GND has two pins on aperture 12 but appears once, and the net met last stands first.
// The values 15 and 40 have no flash and keep an empty net column.
TEST_F(Pads, FlashPadsFileTheirNetsForTheInnerPlaneTable) {
  const int16_t fl = padstack(padcom, {opp(PEFLASH, 12), pt(0, 0)}, "FLASH");
  setsym(1, fl, fl, fl, fl);
  // The aperture values are packed two to a word. The count 3 says that the last half word is
  // filler, so no row for 0 is printed.
  bbitem(17, 0, DMLAYNONE, {{opp(PECAPLS, 3), pt(12, 15), pt(40, 0)}});
  const int16_t gnd = bbnet("GND"), vcc = bbnet("VCC");
  const int16_t c = bbcmp(bbdef("DIP"), 0, 0, 10, 10);
  pintype(bbpin(c, "1", 0, 0, gnd), 1);
  pintype(bbpin(c, "2", 5, 0, vcc), 1);
  pintype(bbpin(c, "3", 9, 0, gnd), 1);
  convert();
  EXPECT_TRUE(shapes().empty());
  EXPECT_EQ(msgs(), kNoEdge + "Flash not implemented - (committed pin):\n  Location: 0, 0   Type: 1\n");
  dbinit = 0;
  stopbvdb();
  EXPECT_EQ(slurp("REPORT.TXT"),
            "Inner Plane Connectivity:\r\n-------------------------\r\nAperture Values      Nets\r\n"
            "---------------      ----  \r\n       12            VCC  GND  \r\n       15            "
            "\r\n       40            \r\n\r\n\r\n\r\n\r\n");
}

// Component pictures and texts.
TEST_F(Conv, ComponentCopperTakesTheNetOfThePinItTouches) {
  const int16_t def = bbdef("CU");
  bbitem(9, def, comp,
         {{op(PEWLINE, 10), pt(0, 0), pt(50, 0), op(PEWLINE, 10), pt(0, 1), pt(50, 1), op(PEFRECT), pt(40, -5),
           pt(60, 5)}});
  const int16_t net = bbnet("N5");
  const int16_t c = bbcmp(def, 1000, 1000, 1100, 1100);
  bbpin(c, "1", 50, 0, net);  // no pad stack: type 0, reported once
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].connect, net);
  EXPECT_EQ(s[1].connect, -1);  // one unit beside the pin
  EXPECT_EQ(s[2].connect, net);
  EXPECT_EQ(s[0].enttype, DRC_SHAPE);
  const std::string c1 = crd();
  const int16_t line[5] = {1000, 1000, 1050, 1000, 10};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(g16(c1, 2 * k), line[k]);
}

TEST_F(Conv, ReferenceDesignatorOnlyWhenShown) {
  const int16_t def = bbdef("R");
  const int16_t shown = bbcmp(def, 0, 0, 100, 100);
  bbitem(16, shown, comp, {cat({{op(PEREFDES), pt(10, 20), place(0, 40, 34)}, packed("R1")})});
  const int16_t hidden = bbcmp(def, 0, 0, 100, 100);
  bbitem(16, hidden, comp, {cat({{op(PEREFDES), pt(10, 20), place(0, 40, 34)}, packed("R2")})});
  Cmprec* cr = nullptr;
  ASSERT_EQ(dmgetcmp(shown, &cr), 0);
  // The value 8 in the orientation byte marks the designator as shown, while the lower three bits
  // still hold the orientation, here 0. The box is 2 * 40 * 3 / 4 = 60 wide.
  cr->orient = 8;
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(sameWin(s[0].window, {10, 20, 70, 60}));
}

TEST_F(Conv, TextBoxesByOrientationAndFineAngle) {
  const int16_t def = bbdef("T");
  // The second text follows without a new opcode, as one text opcode may head several texts. Its
  // single NUL word must be consumed although no shape results, or the line after it would be read
  // from the wrong place.
  bbitem(9, def, comp, {cat({{op(PETEXT), pt(100, 200), place(0, 40, 34)}, packed("ABCDE"), {pt(7, 7), place(0, 40, 34)},
                              packed(""), {op(PEWLINE, 2), pt(0, 0), pt(1, 0)}})});
  // The anchor moves like a pin in a box of 300 by 400, and the text turns with it. For
  // orientation 1 the anchor (100, 200) lands at x = 1300 - 200 = 1100 and y = 2000 + 100 = 2100,
  // and the 150 by 40 box then stands upright to the left of it.
  const Drcwin want[8] = {{1100, 2200, 1250, 2240}, {1060, 2100, 1100, 2250}, {1050, 2160, 1200, 2200},
                          {1200, 2150, 1240, 2300}, {1050, 2200, 1200, 2240}, {1060, 2150, 1100, 2300},
                          {1100, 2160, 1250, 2200}, {1200, 2100, 1240, 2250}};
  for (int o = 0; o < 8; ++o) {
    const int16_t c = bbcmp(def, 1000, 2000, 1300, 2400);
    Cmprec* cr = nullptr;
    ASSERT_EQ(dmgetcmp(c, &cr), 0);
    cr->orient = static_cast<uint8_t>(o);
  }
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 16u);  // the empty text makes none; the line after it is read
  for (int o = 0; o < 8; ++o) {
    EXPECT_TRUE(sameWin(s[2 * o].window, want[o])) << o << ": " << s[2 * o].window.xmin << " " << s[2 * o].window.ymin
                                                   << " " << s[2 * o].window.xmax << " " << s[2 * o].window.ymax;
    EXPECT_EQ(s[2 * o + 1].shptype, SHP_TR);
  }
}

TEST_F(Conv, MirroredFineAngleWritesTurnedPolygons) {
  const int16_t def = bbdef("T");
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(def, &d), 0);
  d->defkind = 30;
  bbitem(9, def, comp, {cat({{op(PETEXT), pt(0, 0), place(0, 40, 34)}, packed("ABCD")})});
  const int16_t c = bbcmp(def, 0, 0, 1000, 1000);
  Cmprec* cr = nullptr;
  ASSERT_EQ(dmgetcmp(c, &cr), 0);
  cr->orient = 4;
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].shptype, SHP_PG);
  // Txtorn 0 becomes 3 (vertical, a half turn: code 34 reads as 41): the
  // text's box (0, -120)-(40, 0), at the mirrored corner (960, -120)-(1000, 0),
  // turned by 90 - 30 = 60 degrees about its centre (980, -60).
  const std::string c1 = crd();
  EXPECT_EQ(g16(c1, 0), 1);
  EXPECT_EQ(g16(c1, 4), 4);
  // First vertex (-20, -60) turned by 60 degrees: (-20 c + 60 s, -20 s - 60 c)
  // = (41.96, -47.32), truncated toward zero, plus the centre.
  EXPECT_EQ(g16(c1, 14), 980 + 41);
  EXPECT_EQ(g16(c1, 16), -60 - 47);
}

TEST_F(Conv, LongTextLengthIsNotWrapped) {
  Drcwin w;
  // 100 characters of size 200: 200 * 100 * 3 = 60000 wraps 16 bits.
  gettxwin(0, 0, 0, 34, 200, 100, &w);
  EXPECT_TRUE(sameWin(w, {0, 0, 15000, 200}));
}

TEST_F(Conv, ErrorLimitEndsTheConversionEarly) {
  const int16_t net = bbnet("N");
  Bbblock b{op(PETRACE, 2)};
  // 120 points make 119 segments of width 2, each narrower than 12, so there are more errors than
  // the limit of 100 allows. The conversion then returns normally with maxerror set, and the
  // hundredth segment still has its shape.
  for (int i = 0; i < 120; ++i) b.push_back(pt(10 * i, 0));
  bbitem(11, net, comp, {b});
  convrtdb();
  clstmpfi();
  EXPECT_EQ(errors().size(), 100u);
  EXPECT_EQ(maxerror, 1);
  EXPECT_EQ(shapes().size(), 100u);
  EXPECT_NE(dbgfp, pfstdout());  // the trace went to KRAVO.DBG
}

}  // namespace

namespace {

// A board with an item of every kind the conversion reads: edge, board
// pictures, pad stacks of every shape kind, board and component pins, turned
// and mirrored components with copper and texts, nets with traces, arcs,
// polygons, vias and name placements, and an aperture list.
class Rich : public Pads {
 protected:
  // Puts every kind of item on one board. Both tests of this class call it before they convert or
  // save.
  void build() {
    bbitem(10, 0, brdout, {{op(PERECTS, 10), pt(-2000, -2000), pt(6000, 6000)}});
    bbitem(10, 0, comp, {cat({{op(PETEXT), pt(10, 10), place(1, 30, 27)}, packed("BOARD"), {op(PEWCIRC, 2), pt(0, 0), pt(9, 0)}})});
    const int16_t arcs = padstack(padcom, {op(PEARC3, 6), pt(0, 0), pt(30, 0), pt(0, 30)}, "ARC");
    const int16_t poly = padstack(padcom, {op(PEPOLY), pt(-10, -10), pt(10, -10), pt(10, 10), pt(-10, 10), op(PESHPEND),
                                           op(PEWLINE, 8), pt(0, 0), pt(40, 0), op(PETEXT), pt(0, 0), place(0, 10, 34),
                                           packed("X")[0]},
                                  "POLY");
    const int16_t fl = padstack(padcom, {opp(PEFLASH, 7), pt(0, 0)}, "FL");
    // Four different pad stacks in one row, so that the choice by net and by side also changes the
    // kind of shape: circle, rectangle, arc, or a polygon with a line and a text.
    setsym(1, round, rect, arcs, poly);
    setsym(2, fl, fl, fl, fl);
    setsym(0, round, 126, 126, -1);
    setsym(60, rect, comp, solder, -2);
    bbitem(17, 0, DMLAYNONE, {{opp(PECAPLS, 2), pt(7, 8)}});
    const int16_t gnd = bbnet("GND"), sig = bbnet("SIG");
    pintype(bbpin(0, "B1", 3000, 3000, gnd), 1);
    for (int o = 0; o < 8; ++o) {
      const int16_t def = bbdef(o % 2 ? "DIP" : "SOIC");
      Defrec* d = nullptr;
      dmgetdef(def, &d);
      d->defkind = static_cast<uint8_t>(o == 5 ? 30 : 0);
      d->defflags = static_cast<uint8_t>(o == 3 ? 2 : 0);
      bbitem(9, def, comp,
             {cat({{op(PEWLINE, 10), pt(0, 0), pt(50, 0), op(PEARC3, 4), pt(0, 0), pt(20, 0), pt(0, 20), op(PEFRECT), pt(0, 0),
                    pt(5, 5), op(PEPOLY), pt(0, 0), pt(60, 0), pt(60, 60), op(PESHPEND), op(PETEXT), pt(5, 5),
                    place(o, 20, 43)},
                   packed("U1")})});
      const int16_t c = bbcmp(def, 400 * o, 100, 400 * o + 200, 300);
      bbitem(16, c, comp, {cat({{op(PEREFDES), pt(10, 20), place(o, 40, 25)}, packed("U1")})});
      Cmprec* cr = nullptr;
      dmgetcmp(c, &cr);
      // The value 8 shows the reference designator; the low bits run through the eight
      // orientations.
      cr->orient = static_cast<uint8_t>(o | 8);
      // Pin 1 of the last component is the one pin with the flash type 2. As 7 is odd its net is
      // GND, which is why the report must list GND at aperture 7.
      pintype(bbpin(c, "1", 50, 0, o % 2 ? gnd : sig), o == 7 ? 2 : 1);
      pintype(bbpin(c, "2", 0, 50), 1);
    }
    bbitem(11, gnd, comp,
           {{op(PETRACE, 20), pt(0, 0), pt(500, 0), op(PEARC3, 20), pt(0, 0), pt(50, 0), pt(0, 50), opp(PEVIAS, 0),
             pt(100, 100), pt(200, 200), opp(PEVIAS, 60), pt(300, 300), op(PENETTXT), pt(40, 40), place(0, 30, 34), op(PEPOLY),
             pt(0, 0), pt(400, 0), pt(400, 400), op(PEPGVOID), pt(100, 100), pt(200, 100), pt(200, 200), op(PESHPEND)}});
    bbitem(11, sig, padcom, {{op(PETRACE, 4), pt(9, 9), pt(90, 9)}});
    dbpset(DBPPADROT, 1);
  }
};

TEST_F(Rich, EveryKindConvertsWithoutAStop) {
  build();
  // The exception is caught so that the trace file, which says where the conversion stopped,
  // becomes the failure message.
  try {
    convert();
  } catch (const Drcstop&) {
    abortflg = 0;
    dbgclose();
    FAIL() << slurp("KRAVO.DBG");
  }
  EXPECT_GT(shapes().size(), 40u);
  dbinit = 0;
  stopbvdb();
  EXPECT_NE(slurp("REPORT.TXT").find("\r\n        7            GND  "), std::string::npos);
}

// Seed for the conversion's fuzz target: with ORVA_WRITE_SEEDS=<dir> set,
// the board above is saved there; without it the test does nothing.
TEST_F(Rich, WriteSeed) {
  const char* dir = std::getenv("ORVA_WRITE_SEEDS");
  if (!dir || !*dir) GTEST_SKIP() << "ORVA_WRITE_SEEDS not set";
  build();
  // Saved here (a leading "\\" would start at the drive root), then copied.
  ASSERT_EQ(dmsavall("rich.brd"), 0);
  // Overwriting is asked for because copy_file would otherwise fail when an earlier run has
  // already left a seed there.
  std::filesystem::copy_file("rich.brd", std::filesystem::path(dir) / "rich.brd",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

namespace {

TEST_F(Conv, FullPadListStopsInsteadOfRunningPastItsEnd) {
  // 1024 distinct pad-stack symbols: with entry 0 they need 1025 entries.
  for (int e = 0; e < 256; ++e)
    for (int k = 0; k < 4; ++k) Ssymtabl[e][k] = static_cast<int16_t>(1 + 4 * e + k);
  EXPECT_THROW(convrtdb(), Drcstop);
  abortflg = 0;
  dbgclose();
  EXPECT_NE(slurp("KRAVO.DBG").find("Pad list full, pad stack: 1024. "), std::string::npos);
}

TEST_F(Conv, ShortApertureListGivesTheValuesItHolds) {
  // The count promises 9 values, but the item ends after one word with two of them. What is
  // present sets numaper, so nothing beyond the item is read.
  bbitem(17, 0, DMLAYNONE, {{opp(PECAPLS, 9), pt(21, 22)}});
  convert();
  EXPECT_EQ(numaper, 2);
  dbinit = 0;
  stopbvdb();
  EXPECT_EQ(slurp("REPORT.TXT"),
            "Inner Plane Connectivity:\r\n-------------------------\r\nAperture Values      Nets\r\n"
            "---------------      ----  \r\n       21            \r\n       22            \r\n\r\n\r\n\r\n\r\n");
}

}  // namespace

namespace {

TEST_F(Pads, FlippedPartsTakeTheBottomPadStacks) {
  // Top with a net, top without, bottom with, bottom without.
  const int16_t a = padstack(padcom, {op(PEWCIRC, 0), pt(0, 0), pt(31, 0)}, "A");
  const int16_t b = padstack(padcom, {op(PEWCIRC, 0), pt(0, 0), pt(32, 0)}, "B");
  setsym(1, round, rect, a, b);
  const int16_t net = bbnet("N");
  const int16_t def = bbdef("FLIP");
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(def, &d), 0);
  // The value 2 in the definition's flags puts the part on the bottom side.
  d->defflags = 2;
  const int16_t c = bbcmp(def, 0, 0, 100, 100);
  pintype(bbpin(c, "1", 0, 0, net), 1);
  pintype(bbpin(c, "2", 50, 0), 1);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 2u);
  const std::string cr = crd();
  // The radius is the third value of a 6-byte circle record, so the two radii lie at offsets 4 and
  // 10.
  EXPECT_EQ(g16(cr, 4), 31);  // committed: the bottom twin with a net
  EXPECT_EQ(g16(cr, 10), 32);
}

TEST_F(Pads, BlindViaWithALayerInTheGroupIsConverted) {
  // One of the via's two layers in the pass is enough: COMP is, SOLDER is not. The rectangle is
  // measured by its short side.
  setsym(53, rect, solder, comp, -2);
  bbitem(11, bbnet("B"), comp, {{opp(PEVIAS, 53), pt(1000, 1000)}});
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].enttype, DRC_VIA);
  EXPECT_EQ(s[0].shptype, SHP_RC);
  EXPECT_TRUE(sameWin(s[0].window, {980, 990, 1020, 1010}));
  EXPECT_EQ(errors().size(), 1u);  // 20 against the via size 50
}

}  // namespace

namespace {

TEST_F(Pads, InvalidPolygonAndArcPadsKeepTheirSizeValues) {
  // The outline goes out and back along one line and encloses no area. It gives no shape, but the
  // pad's size error is still recorded, with a negative value. The message shows the pad's own
  // points, not their place on the board.
  const int16_t bad = padstack(padcom, {op(PEPOLY), pt(0, 0), pt(10, 0), pt(0, 0), op(PESHPEND)}, "BAD");
  const int16_t arc = padstack(padcom, {op(PEARC3, 6), pt(0, 0), pt(30, 0), pt(0, 30)}, "ARC");
  setsym(1, bad, bad, bad, bad);
  setsym(2, arc, arc, arc, arc);
  const int16_t c = bbcmp(bbdef("DIP"), 100, 100, 200, 200);
  pintype(bbpin(c, "1", 0, 0), 1);
  pintype(bbpin(c, "2", 50, 0), 2);
  convert();
  const std::vector<Shpdef> s = shapes();
  ASSERT_EQ(s.size(), 1u);  // the arc; the invalid polygon has no shape
  EXPECT_EQ(s[0].shptype, SHP_AR);
  const std::vector<Errdef> e = errors();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].value, -4);
  EXPECT_EQ(e[1].value, -6);
  EXPECT_EQ(msgs(), kNoEdge + "Illegal Polygon at Location: \n (0  0) , (10  0)\n");
}

}  // namespace

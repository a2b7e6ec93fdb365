// Version conversion: boards written by the fixture writer in every older
// version load into the database the current-version fixture of the same
// board gives; the single steps (record indices and deletion marks, layer
// pairs, special symbols, pin types, pin tables, value and group elements,
// arcs) against words assembled here; hostile counts; and conversions that
// cannot store their result keeping the old data.
#include "boarddb/convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "dbdump.h"
#include "dbfix.h"
#include "support/boardbuilder.h"
#include "support/chaincheck.h"
#include "support/fixwriter.h"

using namespace dbtest;

namespace {

// Tests that load older files.
struct Convert : Dbdir {
  // Writes the description at the version and loads it.
  ::testing::AssertionResult load(const Fixboard& b, int version, const char* name = "B.PCB") {
    spit(dir / name, fixwrite(b, version));
    const int rc = dmlodall(name);
    if (rc != 0) return ::testing::AssertionFailure() << "load gave " << rc << ": " << dmlderr();
    return ::testing::AssertionSuccess();
  }
};

// The words of the first element with the opcode in the component's
// definition parameters on layer 126; empty when there is none.
std::vector<Pelword> parmelm(int cmp, int opcode) {
  Cmprec* c = nullptr;
  if (dmgetcmp(cmp, &c) != 0) return {};
  int layer = 126, n = 0, index = 0;
  Pelword* w = nullptr;
  if (dmfndopc(17, c, opcode, "", &layer, &n, &w, &index) != 0) return {};
  Pelword* el = nullptr;
  int len = 0;
  if (dmelmext(w, n, index + 1, &el, &len) != 0) return {};
  return std::vector<Pelword>(el, el + len);
}

// How many elements with the opcode the definition's parameters hold.
int parmcount(int cmp, int opcode) {
  Cmprec* c = nullptr;
  if (dmgetcmp(cmp, &c) != 0) return -1;
  int k = 0, layer = 0, n = 0;
  Pelword* w = nullptr;
  for (int rc = dm1sppic(17, c, DMDIRALL, &layer, &n, &w); rc == 0; rc = dmnxppic(17, c, DMDIRALL, &layer, &n, &w))
    for (int i = 0; i < n; i++) k += w[i].first == static_cast<int16_t>(opcode);
  return k;
}

// The blocks of the definition pictures of a kind.
std::vector<std::vector<Pelword>> defpics(int cmp, int kind) {
  Cmprec* c = nullptr;
  if (dmgetcmp(cmp, &c) != 0) return {};
  return dbtest::defpics(c, kind);
}

std::vector<int> pintypes(int cmp) {
  std::vector<int> out;
  Cmprec* c = nullptr;
  if (dmgetcmp(cmp, &c) != 0) return out;
  int16_t pi = -1;
  Pinrec* p = nullptr;
  for (int rc = dm1stpin(DMSELCMP, c, nullptr, &pi, &p); rc == 0; rc = dmnxtpin(DMSELCMP, c, nullptr, &pi, &p))
    out.push_back(p->pintype);
  return out;
}

// ---- the same board in every version ---------------------------------------

// The sample board with arcs in definition pictures of kinds 10, 9 and 18
// and a pin table in the resistor's parameters; old forms for the version.
Fixboard richboard(int version) {
  Fixboard b = fixsample();
  const bool oldarcs = version <= 102, oldtab = version <= 101;
  // Resistor pins: (20, 30) and (140, 30); R = 2 rows of C = 5 cells.
  const Fixword p0 = fixpt(20, 30), p1 = fixpt(140, 30);
  std::vector<Fixword> carried = {fixpt(1, 2), fixpt(3, 4), fixpt(5, 6), fixpt(7, 8), fixpt(9, 10),
                                  fixpt(11, 12), fixpt(13, 14), fixpt(15, 16), fixpt(17, 18), fixpt(19, 20)};
  std::vector<Fixword> tab = {fixop(0x8094, oldtab ? 0 : 1), fixpt(2, 5)};
  tab.insert(tab.end(), carried.begin(), carried.end());
  if (oldtab) {
    for (Fixword w : {p0, p1, p0, p1, p0, p1, p1, p1, p0, p0}) tab.push_back(w);
  } else {
    for (Fixword w : {fixpt(0x4100, 0), fixpt(0, 1), fixpt(0, 1), fixpt(0, 0), fixpt(0x4200, 0), fixpt(1, 1),
                      fixpt(1, 0), fixpt(0, 0)})
      tab.push_back(w);
  }
  fixnewpic(b, 17, b.cmps[1].cmpdef, 126, tab);

  const int d = fixnewdef(b);
  b.defs[d].originx = 0;
  b.defs[d].originy = 0;
  fixputdnm(b, d, "ARCS");
  auto arcs = [&](int cx, int cy) {
    return oldarcs ? fixelm(0x80a4, 0x0300,
                            {fixpt(cx, cy), fixpt(50, 0), fixpt(0, 90), fixpt(cx, cy), fixpt(100, 0), fixpt(45, 180)})
                   : fixelm(0x807a, 0x0300,
                            {fixpt(cx, cy), fixpt(cx + 50, cy), fixpt(cx, cy + 50), fixpt(cx, cy),
                             fixpt(cx + 70, cy + 70), fixpt(cx - 100, cy)});
  };
  fixnewpic(b, 10, d, 23, arcs(100, 100));
  fixnewpic(b, 9, d, 39, fixcat({fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(10, 10)}), arcs(-200, 300)}));
  fixnewpic(b, 18, d, 24, arcs(0, 0));
  const int c = fixnewcmp(b, d, 5000, 5000, 5400, 5400);
  fixnewpin(b, c, "1", 100, 100, 7, 23);
  return b;
}

class Versions : public Convert, public ::testing::WithParamInterface<int> {};

TEST_P(Versions, OldFileLoadsAsTheCurrentFixtureOfTheSameBoard) {
  Fixboard current = richboard(103);
  if (GetParam() == 100 || GetParam() == 3) {
    // Settings bytes 176..275 were the pad table: they come out zero.
    fixset16(current.parms.data(), 186, 0);
    fixset16(current.parms.data(), 196, 0);
  }
  ASSERT_TRUE(load(current, 103, "NEW.PCB"));
  const std::vector<std::string> want = dumpdb();
  ASSERT_TRUE(load(richboard(GetParam()), GetParam(), "OLD.PCB"));
  const std::vector<std::string> got = dumpdb();
  EXPECT_TRUE(got == want) << dumpdiff(got, want);
  EXPECT_TRUE(ccclean());
  // A save writes the current version, and loading it gives the same again.
  ASSERT_EQ(dmsavall("SAVED.PCB"), 0);
  EXPECT_EQ(rd16(slurp(dir / "SAVED.PCB"), 320), 103);
  ASSERT_EQ(dmlodall("SAVED.PCB"), 0) << dmlderr();
  EXPECT_TRUE(dumpdb() == want) << dumpdiff(dumpdb(), want);
}

INSTANTIATE_TEST_SUITE_P(Old, Versions, ::testing::Values(3, 100, 101, 102),
                         [](const ::testing::TestParamInfo<int>& i) { return "V" + std::to_string(i.param); });

TEST_F(Convert, Version3LoadsExactlyAsVersion100) {
  Fixboard b = richboard(100);
  ASSERT_TRUE(load(b, 100));
  ASSERT_EQ(dmsavall("A.PCB"), 0);
  ASSERT_TRUE(load(b, 3));
  ASSERT_EQ(dmsavall("A3.PCB"), 0);
  std::vector<uint8_t> a = slurp(dir / "A.PCB"), a3 = slurp(dir / "A3.PCB");
  // Only the saved-as line of the header differs.
  EXPECT_EQ(fixcmp(a, a3, 320), -1);
}

// ---- record indices and deletion marks -------------------------------------

TEST_F(Convert, Version102MarksDeletedRecordsByTheirFields) {
  Fixboard b = fixsample();
  b.cmps[0].x1 = b.cmps[0].y1 = b.cmps[0].x2 = b.cmps[0].y2 = 0;  // the board stays live
  const int gone = fixnewcmp(b, b.cmps[1].cmpdef, 0, 0, 0, 0);
  b.cmps[gone].selfidx = static_cast<int16_t>(gone | 0x8000);
  const int dgone = fixnewdef(b);
  b.defs[dgone].selfidx = static_cast<int16_t>(dgone | 0x8000);
  const int pgone = fixnewpin(b, 1, "9", 1, 1, 5, 0);
  b.pins[pgone].selfidx = static_cast<int16_t>(pgone | 0x8000);
  for (Fixpin& p : b.pins)
    if (p.nxtcpin == pgone) p.nxtcpin = -1;
  const int igone = fixnewpic(b, 6, 2, 21, fixelm(0x80a6, 0, {fixpt(1, 1)}));
  b.items[igone].selfidx = static_cast<int16_t>(igone | 0x8000);
  b.items[igone].blocks.clear();
  b.cmps[2].firstpic = -1;
  // A live pin with a type that only versions 101 and below shift.
  b.pins[0].type = 5;
  ASSERT_TRUE(load(b, 102));
  Cmprec* c = nullptr;
  EXPECT_EQ(dmgetcmp(0, &c), 0);
  EXPECT_EQ(dmgetcmp(gone, &c), -99);
  Defrec* d = nullptr;
  EXPECT_EQ(dmgetdef(dgone, &d), -99);
  Pinrec* p = nullptr;
  EXPECT_EQ(dmgetpin(pgone, &p), -99);
  Picrec* it = nullptr;
  EXPECT_EQ(dmgetpic(igone, &it), -99);
  Netrec* n = nullptr;
  EXPECT_EQ(dmgetnet(0, &n), -99);  // the net OLD: extent 0x7fff
  EXPECT_EQ(dmgetnet(1, &n), 0);
  EXPECT_EQ(dbcget(DBCCMPS), 3);
  EXPECT_EQ(dbcget(DBCNETS), 2);
  EXPECT_EQ(pintypes(1), (std::vector<int>{5, 1}));
  EXPECT_TRUE(ccclean());
}

// Only -99 marks a deleted pin in an old file; any other stored index word,
// the current deletion mark's bit pattern included, is a live pin.
TEST_F(Convert, OldPinIndexWordsOtherThanMinus99AreLive) {
  for (int32_t word : {-1, 0x8000, 12345, -98}) {
    Fixmap m;
    std::vector<uint8_t> f = fixwrite(fixsample(), 102, &m);
    const size_t pin = 1;  // the second pin of the first component
    fixput16(f, m.pins + 30 * pin + 28, word == 0x8000 ? static_cast<int32_t>(pin | 0x8000) : word);
    spit(dir / "P.PCB", f);
    ASSERT_EQ(dmlodall("P.PCB"), 0) << word << ": " << dmlderr();
    Pinrec* p = nullptr;
    ASSERT_EQ(dmgetpin(static_cast<int>(pin), &p), 0) << word;
    EXPECT_EQ(p->selfidx, static_cast<int16_t>(pin)) << word;
    EXPECT_EQ(dbcget(DBCPINS), static_cast<int>(fixsample().pins.size())) << word;
    EXPECT_TRUE(ccclean()) << word;
  }
}

TEST_F(Convert, MissingLayerPairElementResetsTheMapFromTheNames) {
  Fixboard b = fixsample();
  // Drop the board tables' layer-pair block.
  for (Fixitem& it : b.items)
    if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks.erase(it.blocks.begin());
  for (int v : {102, 100}) {
    dmlaytestreset();
    ASSERT_TRUE(load(b, v));
    for (int i = 0; i < dmlaycnt(); i++) {
      EXPECT_EQ(laypair[i].partner, i) << v << " " << i;
      EXPECT_EQ(laypair[i].signal, dmsiglay(i) ? i : 126) << v << " " << i;
    }
    Pelword* w = nullptr;
    int n = 0;
    ASSERT_EQ(dmgetlpm(&w, &n), 0) << v;
    EXPECT_EQ(w[0].second, 65);
    EXPECT_TRUE(ccclean());
  }
}

// ---- layer pairs and special symbols ---------------------------------------

TEST_F(Convert, Version101LayerPairElementBecomesTheMap) {
  Fixboard b = fixsample();
  Fixlpm lpm = fixlpmstart();
  lpm[29] = {30, 126};
  lpm[23] = {24, 23};
  for (Fixitem& it : b.items)
    if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks[0].elems = fixlpmelm(lpm);
  ASSERT_TRUE(load(b, 101));
  EXPECT_EQ(laypair[29].partner, 30);
  EXPECT_EQ(laypair[29].signal, 126);
  EXPECT_EQ(laypair[23].partner, 24);
  EXPECT_EQ(laypair[23].signal, 23);
  Pelword* w = nullptr;
  int n = 0;
  ASSERT_EQ(dmgetlpm(&w, &n), 0);
  EXPECT_EQ(w[0].second, 65);
  Cmprec* board = nullptr;
  ASSERT_EQ(dmgetcmp(0, &board), 0);
  EXPECT_EQ(parmcount(0, 0x8170), 1);
  EXPECT_TRUE(ccclean());
}

TEST_F(Convert, HostileOldLayerPairCountsStayInsideTheMapAndElement) {
  for (int count : {1000, 200, -5, 0}) {
    Fixboard b = fixsample();
    std::vector<Fixword> old = {fixop(0x8170, count)};
    for (int i = 0; i < 10; i++) old.push_back(fixpt((i + 1) * 256 + i, 0));
    for (Fixitem& it : b.items)
      if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks[0].elems = old;
    dmlaytestreset();
    // Not of the current form's length: the writer leaves the element as given.
    std::vector<uint8_t> f = fixwrite(b, 101);
    spit(dir / "H.PCB", f);
    const int rc = dmlodall("H.PCB");
    if (count > 0) {
      ASSERT_EQ(rc, 0) << count << dmlderr();
      EXPECT_EQ(laypair[9].partner, 10) << count;
      EXPECT_EQ(laypair[10].partner, 10) << count;  // beyond the element: kept
    } else {
      EXPECT_EQ(rc, 0) << count << dmlderr();
      EXPECT_EQ(laypair[1].partner, 1) << count;
    }
    EXPECT_TRUE(ccclean());
  }
}

// The old element's words, one a layer: the partner from the high byte
// whatever it is, the signal 126 from a low byte of 126 and otherwise the
// layer itself, whatever the low byte held.
TEST_F(Convert, Version101LayerPairWordsGivePartnerAndSignal) {
  Fixboard b = fixsample();
  std::vector<Fixword> old = {fixop(0x8170, 8)};
  const int words[8] = {0x0000, 0x0700 + 99, 126 * 256 + 126, 0x0300 + 126, 0x0005, 0x2a00 + 3, 0x0000, 0x0107};
  for (int w : words) old.push_back(fixpt(w, 0));
  for (Fixitem& it : b.items)
    if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks[0].elems = old;
  dmlaytestreset();
  ASSERT_TRUE(load(b, 101));
  const int partner[8] = {0, 7, 126, 3, 0, 42, 0, 1};
  const int signal[8] = {0, 1, 126, 126, 4, 5, 6, 7};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(laypair[i].partner, partner[i]) << i;
    EXPECT_EQ(laypair[i].signal, signal[i]) << i;
  }
  EXPECT_TRUE(ccclean());
}

// A layer-pair element that cannot be fetched (the board's parameter chain
// starts at an item of another owner) gives the reset map, not the map the
// previous board left.
TEST_F(Convert, UnfetchableLayerPairElementResetsTheMap) {
  Cmprec* board = nullptr;
  ASSERT_EQ(dmgetcmp(0, &board), 0);
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(board->cmpdef, &d), 0);
  Picrec* it = nullptr;
  ASSERT_EQ(dmgetpic(d->parmpic, &it), 0);
  const int16_t keep = it->picowner;
  it->picowner = 77;
  for (int i = 0; i < DMLAYERS; i++) laypair[i] = Laypair{5, 5};
  ASSERT_EQ(dmconvrt(101, 0), 0);
  for (int i = 0; i < dmlaycnt(); i++) {
    EXPECT_EQ(laypair[i].partner, i) << i;
    EXPECT_EQ(laypair[i].signal, dmsiglay(i) ? i : 126) << i;
  }
  ASSERT_EQ(dmgetpic(d->parmpic, &it), 0);
  it->picowner = keep;
}

TEST_F(Convert, Version100SymbolTableComesFromTheSettingsPairs) {
  Fixboard b = fixsample();
  Fixsst s = fixrstsst(20);
  s.ent[0] = {0, 126, 126, -1};
  s.ent[3] = {1, 2, 0, 0};   // holders: the resistors, not surface-mounted
  s.ent[7] = {0, 9, 0, 0};
  s.high = 7;
  for (Fixitem& it : b.items)
    if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks[1].elems = fixsstelm(s);
  fixset16(b.parms.data(), 182, 7);
  ASSERT_TRUE(load(b, 100));
  EXPECT_EQ(std::vector<int>(Ssymtabl[0], Ssymtabl[0] + 4), (std::vector<int>{0, 126, 126, -1}));
  EXPECT_EQ(std::vector<int>(Ssymtabl[3], Ssymtabl[3] + 4), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(std::vector<int>(Ssymtabl[7], Ssymtabl[7] + 2), (std::vector<int>{0, 9}));
  EXPECT_EQ(std::vector<int>(Ssymtabl[51], Ssymtabl[51] + 4), (std::vector<int>{0, 126, 126, -1}));
  EXPECT_EQ(dmssthi(), 7);
  for (int off = 176; off < 276; off += 2) {
    if (off != 182) {
      EXPECT_EQ(dbpget(off), 0) << off;
    }
  }
  Pelword* w = nullptr;
  int n = 0;
  ASSERT_EQ(dmgetsst(&w, &n), 0);
  EXPECT_EQ(w[0].second, 7);
  EXPECT_EQ(parmcount(0, 0x816f), 1);
  EXPECT_TRUE(ccclean());
}

TEST_F(Convert, Version101ViasAreSettledByTheirLayerNamesAndPinTypesShifted) {
  Fixboard b = fixsample();
  Fixsst s = fixrstsst(20);
  s.ent[51] = {0, 23, 24, 0};   // COMP, SOLDER
  s.ent[52] = {0, 24, 23, 0};   // SOLDER, COMP
  s.ent[53] = {0, 25, 24, 0};   // INT1, SOLDER
  s.ent[54] = {0, 126, 126, 5};  // no layers: kind kept
  s.ent[55] = {0, 23, 200, 0};  // a layer beyond the table
  s.ent[0] = {0, 1, 2, 3};
  s.high = 55;
  for (Fixitem& it : b.items)
    if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks[1].elems = fixsstelm(s);
  fixset16(b.parms.data(), 182, 55);
  b.pins[0].type = 2;     // stored as 8
  b.pins[1].type = 0x3f;  // stored as 0xfc
  ASSERT_TRUE(load(b, 101));
  EXPECT_EQ(Ssymtabl[51][3], -1);
  EXPECT_EQ(Ssymtabl[52][3], -1);
  EXPECT_EQ(Ssymtabl[53][3], -2);
  EXPECT_EQ(Ssymtabl[54][3], 5);
  EXPECT_EQ(Ssymtabl[55][3], -2);
  EXPECT_EQ(std::vector<int>(Ssymtabl[0], Ssymtabl[0] + 4), (std::vector<int>{0, 126, 126, -1}));
  EXPECT_EQ(parmcount(0, 0x816f), 1);
  EXPECT_EQ(pintypes(1), (std::vector<int>{2, 0x3f}));
  EXPECT_EQ(pintypes(2), (std::vector<int>{1, 1}));
  EXPECT_TRUE(ccclean());
}

// ---- pin tables ------------------------------------------------------------

// A layout board with one component of the pins and a parameter element.
Fixboard tabboard(const std::vector<std::pair<int, int>>& pins, const std::vector<Fixword>& elem, int comps = 1) {
  Fixboard b = fixempty();
  const int d = fixnewdef(b);
  b.defs[d].originx = 0;
  b.defs[d].originy = 0;
  fixputdnm(b, d, "TAB");
  fixnewpic(b, 9, d, 0, fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(10, 10)}));
  fixnewpic(b, 17, d, 126, elem);
  for (int k = 0; k < comps; k++) {
    const int c = fixnewcmp(b, d, 100 + 1000 * k, 100, 600 + 1000 * k, 600);
    int i = 1;
    for (auto [x, y] : pins) fixnewpin(b, c, std::to_string(i++), x, y, 1, 0);
  }
  return b;
}

std::vector<Fixword> oldtab(int rows, int cols, const std::vector<Fixword>& cells) {
  std::vector<Fixword> e = {fixop(0x8094, 0), fixpt(rows, cols)};
  for (int i = 0; i < 2 * cols; i++) e.push_back(fixpt(i, -i));
  e.insert(e.end(), cells.begin(), cells.end());
  return e;
}

TEST_F(Convert, PinTableCellsBecomeRowNamesAndPinOrdinals) {
  const std::vector<std::pair<int, int>> pins = {{0, 0}, {10, 0}, {20, 0}, {10, 0}};
  // Two rows of three: the second (10, 0) never wins over the first.
  Fixboard b = tabboard(pins, oldtab(2, 3, {fixpt(20, 0), fixpt(0, 0), fixpt(10, 0), fixpt(10, 0), fixpt(10, 0),
                                            fixpt(20, 0)}));
  ASSERT_TRUE(load(b, 101));
  std::vector<Fixword> want = {fixop(0x8094, 1), fixpt(2, 3)};
  for (int i = 0; i < 6; i++) want.push_back(fixpt(i, -i));
  for (Fixword w : {fixpt(0x4100, 0), fixpt(2, 0), fixpt(1, 0), fixpt(0x4200, 0), fixpt(1, 1), fixpt(2, 0)})
    want.push_back(w);
  EXPECT_EQ(parmelm(1, 0x8094), pws(want));
  EXPECT_EQ(parmcount(1, 0x8094), 1);
  EXPECT_TRUE(ccclean());
}

TEST_F(Convert, ThirtyRowsOfFiveCells) {
  std::vector<Fixword> cells;
  for (int r = 0; r < 30; r++)
    for (int c = 0; c < 5; c++) cells.push_back(fixpt(10 * ((r + c) % 3), 0));
  Fixboard b = tabboard({{0, 0}, {10, 0}, {20, 0}}, oldtab(30, 5, cells), 2);
  ASSERT_TRUE(load(b, 100));
  const std::vector<Pelword> got = parmelm(1, 0x8094);
  ASSERT_EQ(got.size(), static_cast<size_t>((3 + 1) * 30 + 10 + 2));
  for (int r = 0; r < 30; r++) {
    const Pelword* row = &got[12 + 4 * static_cast<size_t>(r)];
    const std::string name = fixrowname(r + 1);
    EXPECT_EQ(row[0], pws(fixtext(name))[0]) << name;
    EXPECT_EQ(row[1], (Pelword{static_cast<int16_t>(r % 3), static_cast<int16_t>((r + 1) % 3)})) << r;
    EXPECT_EQ(row[3], (Pelword{static_cast<int16_t>((r + 4) % 3), 0})) << r;
  }
  EXPECT_EQ(got[12 + 4 * 26].first, 0x4141);  // AA
  EXPECT_EQ(got[12 + 4 * 29].first, 0x4144);  // AD
  // The second component of the definition finds it converted.
  EXPECT_EQ(parmcount(2, 0x8094), 1);
  EXPECT_TRUE(ccclean());
}

TEST_F(Convert, PinTablesThatCannotBeConverted) {
  struct Case {
    const char* what;
    std::vector<Fixword> elem;
    std::vector<Fixword> after;  // the element after the load, empty when removed
  };
  std::vector<Fixword> current = {fixop(0x8094, 1), fixpt(1, 2), fixpt(0, 0), fixpt(0, 0), fixpt(0, 0), fixpt(0, 0),
                                  fixpt(0x4100, 0), fixpt(0, 1)};
  std::vector<Fixword> three = oldtab(1, 3, {fixpt(0, 0), fixpt(10, 0), fixpt(0, 0)});
  three[0] = fixop(0x8094, 1);  // current form of C = 3: same length as the old one
  const Case cases[] = {
      {"CellWithoutPin", oldtab(1, 2, {fixpt(0, 0), fixpt(5, 5)}), {}},
      {"CurrentForm", current, current},
      {"CurrentFormOfThreeColumns", three, three},
      {"OtherLength", fixcat({oldtab(1, 2, {fixpt(0, 0), fixpt(10, 0)}), {fixpt(1, 1)}}), {}},
      {"HugeCounts", oldtab(0x7fff, 0x7fff, {fixpt(0, 0)}), {}},
      {"NegativeRows", oldtab(-1, 2, {fixpt(0, 0), fixpt(10, 0)}), {}},
      {"NoCountWord", {fixop(0x8094, 0)}, {}},
  };
  for (const Case& k : cases) {
    // The element shares its block with another, which stays.
    Fixboard b = tabboard({{0, 0}, {10, 0}}, fixcat({fixelm(0x808f, 0, {fixpt(1, 1)}), k.elem}));
    ASSERT_TRUE(load(b, 101)) << k.what;
    EXPECT_EQ(parmelm(1, 0x8094), pws(k.after)) << k.what;
    EXPECT_EQ(parmcount(1, 0x808f), 1) << k.what;
    EXPECT_TRUE(ccclean()) << k.what;
  }
}

// The conversion of one component, made in memory: a failure to store the
// new table keeps the old one.
struct Convmem : Dbdir {
  // A component 100 by 100 with a definition of its own, in *c.
  static void newcmp(Cmprec** c) {
    Defrec* d = nullptr;
    ASSERT_EQ(dmnewdef(&d), 0);
    const int def = d->selfidx;
    ASSERT_EQ(dmnewcmp(c), 0);
    (*c)->cmpdef = static_cast<int16_t>(def);
    (*c)->cmpx2 = (*c)->cmpy2 = 100;
  }
  // The words as the component's parameter item (kind 17 on layer 126).
  static void putparms(Cmprec* c, const std::vector<Pelword>& words) {
    Dmptnode* list = nullptr;
    for (Pelword w : words) ASSERT_EQ(dmaddpt(&list, w.first, w.second), 0);
    ASSERT_EQ(dmnewpic(17, c, static_cast<int>(words.size()), list, 126), 0);
    dmfrepts(&list);
  }
};

TEST_F(Convmem, PinTableThatCannotBeStoredIsKept) {
  Cmprec* c = nullptr;
  ASSERT_NO_FATAL_FAILURE(newcmp(&c));
  const int ci = c->selfidx;
  for (int i = 0; i < 2; i++) {
    int16_t pi = -1;
    Pinrec* p = nullptr;
    ASSERT_EQ(dmnewpin(c, &pi, &p), 0);
    p->pinx = static_cast<int16_t>(10 * i);
    p->piny = 0;
  }
  const std::vector<Pelword> old = pws(oldtab(3, 2, {fixpt(0, 0), fixpt(10, 0), fixpt(10, 0), fixpt(0, 0), fixpt(0, 0),
                                                     fixpt(0, 0)}));
  ASSERT_NO_FATAL_FAILURE(putparms(c, old));
  bool done = false;
  for (long n = 0; n < 100 && !done; n++) {
    pftestfailalloc(n);
    EXPECT_EQ(dmconvrt(101, ci), 0);
    pftestfailalloc(-1);
    const std::vector<Pelword> now = parmelm(ci, 0x8094);
    ASSERT_FALSE(now.empty()) << n;
    EXPECT_EQ(parmcount(ci, 0x8094), 1) << n;
    if (now[0].second == 1) {
      done = true;
      EXPECT_EQ(now.size(), 2u + 4u + 3u * 2u);
    } else {
      EXPECT_EQ(now, old) << n;
    }
    EXPECT_TRUE(ccclean()) << n;
  }
  EXPECT_TRUE(done);
}

// ---- schematic elements ----------------------------------------------------

struct Schem : Convert {
  void SetUp() override {
    Convert::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dmend();
    ASSERT_EQ(dminit(10), 0);
  }
};

// A schematic board whose definition VALS (two components) has a version-100
// value element: c = 2 columns, d = 1 row, the values 7 and -12345.
Fixboard valboard(const std::vector<Fixword>& values, int32_t cd = (2 << 16) | 1) {
  Fixboard b = fixempty({}, 10);
  const int d = fixnewdef(b);
  b.defs[d].originx = 0;
  b.defs[d].originy = 0;
  fixputdnm(b, d, "  LIB\\VALS.SYM ");
  fixnewpic(b, 9, d, 0, fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(10, 10)}));
  std::vector<Fixword> e = {fixop(0x8091, 0x0102), fixpt(cd >> 16, static_cast<int16_t>(cd & 0xffff)), fixpt(5, 6),
                            fixplace(0, 20, 0), fixpt(7, 8), fixplace(0, 20, 0)};
  e.insert(e.end(), values.begin(), values.end());
  fixnewpic(b, 17, d, 126, e);
  fixnewcmp(b, d, 10, 10, 100, 100);
  fixnewcmp(b, d, 200, 10, 300, 100);
  return b;
}

TEST_F(Schem, Version100ValuesBecomeTextsAndGroupsAreNamed) {
  ASSERT_TRUE(load(valboard({fixpt(7, -12345)}), 100));
  const std::vector<Pelword> v = parmelm(1, 0x8091);
  std::vector<Fixword> want = {fixop(0x8091, 0x0102), fixpt(2, 1), fixpt(5, 6), fixplace(0, 20, 0), fixpt(7, 8),
                               fixplace(0, 20, 0), fixpt(0x3700, 0), fixpt(0, 0), fixpt(0x2d31, 0x3233), fixpt(0x3435, 0)};
  EXPECT_EQ(v, pws(want));
  int flags = 0;
  Cmprec* c = nullptr;
  ASSERT_EQ(dmgetcmp(1, &c), 0);
  ASSERT_EQ(dmgetatr(c, DMATRFLAGS, &flags), 0);
  EXPECT_EQ(flags & 8, 8);
  // The group element: the definition's base name in four words, then A, B.
  std::vector<Fixword> groups = {fixop(0x808e, 0)};
  for (Fixword w : fixtext("VALS")) groups.push_back(w);
  while (groups.size() < 5) groups.push_back(fixpt(0, 0));
  groups.push_back(fixpt(0x4100, 0));
  groups.push_back(fixpt(0x4200, 0));
  EXPECT_EQ(parmelm(1, 0x808e), pws(groups));
  // Converted once for the definition both components share.
  EXPECT_EQ(parmcount(2, 0x8091), 1);
  EXPECT_EQ(parmcount(2, 0x808e), 1);
  EXPECT_TRUE(ccclean());
}

TEST_F(Schem, Version101GetsGroupsOnly) {
  std::vector<Fixword> texts = {fixpt(0x3100, 0), fixpt(0, 0), fixpt(0x3200, 0), fixpt(0, 0)};
  ASSERT_TRUE(load(valboard(texts), 101));
  EXPECT_EQ(parmelm(1, 0x8091).size(), 10u);
  EXPECT_EQ(parmelm(1, 0x808e).size(), 7u);
  EXPECT_TRUE(ccclean());
  // A value element of the wrong length goes; a longer one stays without groups.
  ASSERT_TRUE(load(valboard({fixpt(0x3100, 0)}), 101));
  EXPECT_TRUE(parmelm(1, 0x8091).empty());
  EXPECT_TRUE(parmelm(1, 0x808e).empty());
  ASSERT_TRUE(load(valboard(fixcat({texts, {fixpt(1, 1)}})), 101));
  EXPECT_EQ(parmelm(1, 0x8091).size(), 11u);
  EXPECT_TRUE(parmelm(1, 0x808e).empty());
  EXPECT_TRUE(ccclean());
}

TEST_F(Schem, HostileValueCountsConvertNothing) {
  for (int32_t cd : {(0x7fff << 16) | 0x7fff, (2 << 16) | 0xffff, static_cast<int32_t>(0xffff0001u)}) {
    ASSERT_TRUE(load(valboard({fixpt(7, 8)}, cd), 100)) << cd;
    EXPECT_TRUE(ccclean()) << cd;
    EXPECT_TRUE(parmelm(1, 0x808e).empty()) << cd;
  }
}

TEST_F(Schem, LongDefinitionNamesAreCutToFourWords) {
  Fixboard b = valboard({fixpt(7, 8)});
  b.items[static_cast<size_t>(b.defs[1].namepic)].blocks[0].elems = fixpename("ABCDEFGHIJKLMNOPQRSTU");
  ASSERT_TRUE(load(b, 100));
  std::vector<Fixword> groups = {fixop(0x808e, 0)};
  for (Fixword w : fixtext("ABCDEFGHIJKLMNO")) groups.push_back(w);
  groups.push_back(fixpt(0x4100, 0));
  groups.push_back(fixpt(0x4200, 0));
  EXPECT_EQ(parmelm(1, 0x808e), pws(groups));
}

// ---- arcs ------------------------------------------------------------------

TEST_F(Convert, ArcsBecomeEndPointsAndShortTriplesStay) {
  Fixboard b = tabboard({{0, 0}}, {fixop(0x808f, 0)});
  const int d = b.cmps[1].cmpdef;
  fixnewpic(b, 10, d, 23,
            fixcat({fixelm(0x80a4, 0x0a00, {fixpt(100, 100), fixpt(0, 0), fixpt(30, 60), fixpt(-10, 0), fixpt(100, 7),
                                            fixpt(270, -90)}),
                    fixelm(0x80a4, 0, {fixpt(1, 2), fixpt(3, 4)})}));
  ASSERT_TRUE(load(b, 102));
  const auto pics = defpics(1, 10);
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0], pws(fixcat({fixelm(0x807a, 0x0a00, {fixpt(100, 100), fixpt(100, 100), fixpt(100, 100),
                                                         fixpt(-10, 0), fixpt(-10, -100), fixpt(-10, -100)}),
                                 fixelm(0x807a, 0, {fixpt(1, 2), fixpt(3, 4)})})));
  EXPECT_TRUE(ccclean());
}

// Negative products with a fraction are truncated towards zero, not
// floored: radius 100 at 135 degrees is (-70.7, 70.7), at 200 degrees
// (-93.97, -34.2).
TEST_F(Convert, ArcEndPointsTruncateNegativeProductsTowardsZero) {
  Fixboard b = tabboard({{0, 0}}, {fixop(0x808f, 0)});
  const int d = b.cmps[1].cmpdef;
  fixnewpic(b, 9, d, 23, fixelm(0x80a4, 0, {fixpt(10, 20), fixpt(100, 0), fixpt(135, 200)}));
  ASSERT_TRUE(load(b, 102));
  const auto pics = defpics(1, 9);
  ASSERT_FALSE(pics.empty());
  EXPECT_EQ(pics.back(), pws(fixelm(0x807a, 0, {fixpt(10, 20), fixpt(10 - 70, 20 + 70), fixpt(10 - 93, 20 - 34)})));
}

// ---- small routines --------------------------------------------------------

TEST(Dmpicoff, OldDataPositions) {
  Picrec it{};
  uint8_t* raw = reinterpret_cast<uint8_t*>(&it);
  raw[4] = 0x01;
  raw[5] = 0x80;  // 0x8001
  raw[2] = 10;
  ASSERT_EQ(dmpicoff(&it, 5000), 0);
  EXPECT_EQ(int32_t{it.dataoff}, 5000 + 4 * 32777);
  std::memset(&it, 0, sizeof it);
  raw[4] = 5;
  raw[2] = 99;  // not read
  ASSERT_EQ(dmpicoff(&it, 2198), 0);
  EXPECT_EQ(int32_t{it.dataoff}, 2198 + 20);
  EXPECT_EQ(dmpicoff(nullptr, 0), -99);
}

TEST_F(Convmem, AddTextAndPutAttribute) {
  Dmptnode* list = nullptr;
  ASSERT_EQ(dmaddtxt(&list, "ABCD"), 0);
  ASSERT_EQ(dmaddtxt(&list, "xyz"), 0);
  std::vector<std::pair<int, int>> got;
  for (Dmptnode* n = list; n; n = n->next) got.emplace_back(n->x, n->y);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0x4142, 0x4344}, {0, 0}, {0x7879, 0x7a00}}));
  dmfrepts(&list);
  pftestfailalloc(0);
  EXPECT_EQ(dmaddtxt(&list, "A"), -99);
  pftestfailalloc(-1);
  dmfrepts(&list);

  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  EXPECT_EQ(dmputatr(c, 15, 9), -1);
  Defrec* d = nullptr;
  ASSERT_EQ(dmnewdef(&d), 0);
  c->cmpdef = d->selfidx;
  EXPECT_EQ(dmputatr(c, 13, -300), 0);
  EXPECT_EQ(dmputatr(c, 14, 45), 0);
  EXPECT_EQ(dmputatr(c, 15, 0x108), 0);
  EXPECT_EQ(dmputatr(c, 16, 1), -99);
  int v = 0;
  ASSERT_EQ(dmgetatr(c, 13, &v), 0);
  EXPECT_EQ(v, -300);
  ASSERT_EQ(dmgetatr(c, 14, &v), 0);
  EXPECT_EQ(v, 45);
  ASSERT_EQ(dmgetatr(c, 15, &v), 0);
  EXPECT_EQ(v, 8);
  d->selfidx = static_cast<int16_t>(d->selfidx | 0x8000);
  EXPECT_EQ(dmputatr(c, 13, 1), -99);
  d->selfidx = static_cast<int16_t>(d->selfidx & 0x7fff);
  // The current version and unknown ones convert nothing.
  EXPECT_EQ(dmconvrt(103, 0), 0);
  EXPECT_EQ(dmconvrt(99, 0), 0);
}

}  // namespace

namespace {

// The value texts of a schematic definition made in memory: when the texts
// cannot be stored the numbers stay.
TEST_F(Convmem, ValueTextsThatCannotBeStoredKeepTheNumbers) {
  dmend();
  ASSERT_EQ(dminit(10), 0);
  Cmprec* c = nullptr;
  ASSERT_NO_FATAL_FAILURE(newcmp(&c));
  const int ci = c->selfidx;
  ASSERT_EQ(dmputdnm(c, "VALS"), 0);
  const std::vector<Pelword> old = pws({fixop(0x8091, 0), fixpt(2, 1), fixpt(5, 6), fixplace(0, 20, 0), fixpt(7, 8),
                                        fixplace(0, 20, 0), fixpt(7, -12345)});
  ASSERT_NO_FATAL_FAILURE(putparms(c, old));
  bool done = false;
  for (long n = 0; n < 100 && !done; n++) {
    pftestfailalloc(n);
    EXPECT_EQ(dmconvrt(100, ci), 0);
    pftestfailalloc(-1);
    const std::vector<Pelword> now = parmelm(ci, 0x8091);
    EXPECT_EQ(parmcount(ci, 0x8091), 1) << n;
    int flags = 0;
    ASSERT_EQ(dmgetatr(c, DMATRFLAGS, &flags), 0);
    if (flags & 8) {
      done = true;
      EXPECT_EQ(now.size(), 10u) << n;
    } else {
      EXPECT_EQ(now, old) << n;
    }
    EXPECT_TRUE(ccclean()) << n;
  }
  EXPECT_TRUE(done);
  // The group names may have failed with the last try: a further run makes
  // them and leaves the texts alone.
  const std::vector<Pelword> texts = parmelm(ci, 0x8091);
  EXPECT_EQ(dmconvrt(100, ci), 0);
  EXPECT_EQ(parmcount(ci, 0x808e), 1);
  EXPECT_EQ(parmelm(ci, 0x8091), texts);
  EXPECT_TRUE(ccclean());
}

}  // namespace

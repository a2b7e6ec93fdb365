// The database file: the bytes of a saved board, load and save round trips
// against the fixture writer, refusals of damaged files, the backup rotation,
// net pruning, definition names, the probes and the Ctrl-Break handler.
#include "boarddb/dbfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "dbfix.h"
#include "support/chaincheck.h"
#include "support/fixwriter.h"

using namespace dbtest;

namespace {

// The data words of every block of an item, in link order.
std::vector<std::vector<Pelword>> itemblocks(int item) {
  std::vector<std::vector<Pelword>> out;
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return out;
  for (int h = it->firstblk; h != -1 && out.size() < 1000;) {
    Pelword* w = nullptr;
    if (dmgetblk(h, &w) != 0) break;
    const int n = w[0].second;
    out.emplace_back(w, w + n);
    h = w[n - 1].first == PEBLKLNK ? w[n - 1].second : -1;
  }
  return out;
}

int livecount(int type) {
  int n = 0;
  void* p = nullptr;
  for (int rc = dm1strec(type, &p); rc == 0; rc = dmnxtrec(type, &p)) n++;
  return n;
}

// The header line texts, padded, for the clock of the fixture.
std::string line(const std::string& text, int width) {
  std::string s = text.substr(0, static_cast<size_t>(width));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

struct Dbfile : Dbdir {};

// ---- the bytes of an empty board --------------------------------------------

struct Dbempty : Dbdir {
  const char* clock() const override { return "1990-01-05 00:05:00"; }
  // The header a save as `path` writes under this clock, as the fixture writer has it.
  static Fixhdr savedas(const char* path) {
    Fixhdr h;
    h.path = path;
    h.year = 1990;
    h.month = 1;
    h.day = 5;
    h.hour = 0;
    h.minute = 5;
    return h;
  }
};

TEST_F(Dbempty, SavedEmptyBoardIsTheTablesByteForByte) {
  ASSERT_EQ(dmsavall("E.PCB"), 0);
  const std::vector<uint8_t> f = slurp(dir / "E.PCB");
  ASSERT_EQ(f.size(), 2550u);

  std::vector<uint8_t> want;
  auto text = [&](const std::string& s, int width, bool last) {
    std::string l = line(s, width);
    want.insert(want.end(), l.begin(), l.end());
    want.push_back(10);
    want.push_back(13);
    if (last) want.push_back(26);
  };
  text("ORVA board database", 78, false);
  text("BORVENTA Database file version : 1.03", 78, false);
  text("Database saved as : E.PCB", 78, false);
  text("Jan. 5, 1990         0:05 a.m.", 77, true);
  ASSERT_EQ(want.size(), 320u);
  auto w16 = [&](int v) {
    want.push_back(static_cast<uint8_t>(v));
    want.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
  };
  auto w32 = [&](int32_t v) {
    w16(v & 0xffff);
    w16((v >> 16) & 0xffff);
  };
  w16(103);
  // Counts block.
  std::vector<int> cnt(31, 0);
  cnt[24 / 2] = -1;
  cnt[26 / 2] = 1;  // components
  cnt[28 / 2] = 1;  // definitions
  cnt[30 / 2] = 1;  // items: both board tables in one item
  cnt[40 / 2] = 1500;
  cnt[42 / 2] = 400;
  cnt[44 / 2] = 2500;
  cnt[46 / 2] = cnt[50 / 2] = cnt[54 / 2] = 0x7fff;
  for (int v : cnt) w16(v);
  // Settings block.
  std::vector<int> prm(145, 0);
  const int defaults[][2] = {{0, 470}, {2, 23},   {4, 45},  {10, 12},  {12, 50},  {14, 50}, {16, 10},
                             {18, 10}, {20, 1},   {22, 1},  {34, 1},   {36, 2},   {40, 10}, {46, 140},
                             {48, 1},  {50, 20},  {52, 9},  {54, 80},  {56, 2},   {58, 4},  {172, 1},
                             {174, 1}, {186, -1}, {196, 20}};
  for (const auto& d : defaults) prm[static_cast<size_t>(d[0] / 2)] = d[1];
  for (int v : prm) w16(v);
  // Layer table.
  const std::vector<Fixlayer> layers = fixdeflayers();
  for (int i = 0; i < 127; i++) {
    char name[7] = {};
    if (i < 45) std::strncpy(name, layers[static_cast<size_t>(i)].name.c_str(), 6);
    want.insert(want.end(), name, name + 7);
    w16(i < 45 ? layers[static_cast<size_t>(i)].color : 0);
    w16(i < 45 ? layers[static_cast<size_t>(i)].cls : 0);
    want.push_back(0);
  }
  ASSERT_EQ(want.size(), 2198u);
  // Component 0: no name, definition 0, zero box, no pins or items.
  for (int v : {-1, 0, 0, 0, 0, 0}) w16(v);
  want.push_back(0);
  want.push_back(0);
  for (int v : {-1, -1, 0}) w16(v);
  // Definition 0: attribute 255, scales 100, parameters in item 0, origin unset.
  for (int v : {255, 100, 100}) w16(v);
  want.push_back(0);
  want.push_back(0);
  for (int v : {-1, -1, 0, -32767, -32767, 0}) w16(v);
  // Item 0: first block 1, data at 2254, layer 126, kind 17, two blocks.
  w16(1);
  w32(2254);
  want.push_back(126);
  want.push_back(17);
  for (int v : {2, 0, -1, 0}) w16(v);
  ASSERT_EQ(want.size(), 2254u);
  // The layer-pair map block (stored last, so first in the chain).
  for (int v : {0x8003, 68, 0x8006, 2, 0x8170, 65}) w16(v);
  auto half = [](int i) {
    if (i >= 127) return 0;
    int partner = i;
    if (i >= 29 && i <= 44) partner = i % 2 ? i + 1 : i - 1;
    const int signal = i >= 23 && i <= 26 ? i : 126;
    return partner * 256 + signal;
  };
  for (int k = 1; k <= 64; k++) {
    w16(half(2 * k - 2));
    w16(half(2 * k - 1));
  }
  for (int v : {0x8004, 0}) w16(v);
  // The special symbol table block: entry 0 only (a through via).
  for (int v : {0x8003, 6, 0x8006, 1, 0x816f, 0, 0, 126, 126, -1, 0x8005, 0}) w16(v);
  ASSERT_EQ(want.size(), 2550u);
  EXPECT_EQ(fixcmp(f, want), -1) << "first difference at " << fixcmp(f, want);

  // The fixture writer's reading of the same board agrees.
  EXPECT_EQ(fixcmp(f, fixemptybytes(savedas("E.PCB"))), -1);
  EXPECT_EQ(dmfilsiz(), 2550);
}

TEST_F(Dbempty, SavedEmptySchematicBoardHasNoLayerPairMap) {
  dmend();
  started = false;
  ASSERT_EQ(dminit(10), 0);
  started = true;
  ASSERT_EQ(dmsavall("Q.PCB"), 0);
  const std::vector<uint8_t> f = slurp(dir / "Q.PCB");
  const std::vector<uint8_t> want = fixemptybytes(savedas("Q.PCB"), 10);
  EXPECT_EQ(fixcmp(f, want), -1) << "first difference at " << fixcmp(f, want);
  // One item with the special symbol table's block alone: (0x816f, 0) and
  // entry 0 all zero.
  EXPECT_EQ(f.size(), 2254u + 4 * 6);
  EXPECT_EQ(std::string(f.begin() + 80, f.begin() + 117), "QUENDAL  Database file version : 1.03");
  ASSERT_EQ(dmlodall("Q.PCB"), 0) << dmlderr();
  EXPECT_EQ(dmsstsiz, 64);
  EXPECT_TRUE(ccclean());
  dmend();
  started = false;
  dmdbtestreset();
}

// ---- the header's clock lines ---------------------------------------------

struct Hdrcase {
  const char* clock;  // ORVA_CLOCK
  const char* line4;  // expected fourth line text
};
void PrintTo(const Hdrcase& c, std::ostream* os) { *os << c.clock; }
struct Dbhdr : ::testing::TestWithParam<Hdrcase> {};

TEST_P(Dbhdr, DateLineUsesATwelveHourClock) {
  setenv("ORVA_CLOCK", GetParam().clock, 1);
  pftestreset();
  uint8_t h[320];
  dmhdrtxt("X.PCB", h);
  unsetenv("ORVA_CLOCK");
  pftestreset();
  const std::string l4(reinterpret_cast<char*>(h) + 240, 80);
  EXPECT_EQ(l4, line(GetParam().line4, 77) + "\n\r\x1a");
}
INSTANTIATE_TEST_SUITE_P(Clock, Dbhdr,
                         ::testing::Values(Hdrcase{"1990-01-05 00:05:00", "Jan. 5, 1990         0:05 a.m."},
                                           Hdrcase{"1991-03-14 12:30:00", "Mar. 14, 1991        12:30 p.m."},
                                           Hdrcase{"1999-12-31 13:07:00", "Dec. 31, 1999         1:07 p.m."},
                                           Hdrcase{"2001-07-04 11:59:00", "Jul. 4, 2001        11:59 a.m."}));

TEST(Dbhdrpath, ThirdLineIsCutTo78) {
  dmdbtestreset();  // a layout database's settings, whatever ran before
  const std::string longname(120, 'A');
  uint8_t h[320];
  dmhdrtxt(longname.c_str(), h);
  const std::string l3(reinterpret_cast<char*>(h) + 160, 80);
  EXPECT_EQ(l3, ("Database saved as : " + longname).substr(0, 78) + "\n\r");
  const std::string l2(reinterpret_cast<char*>(h) + 80, 80);
  EXPECT_EQ(l2, line("BORVENTA Database file version : 1.03", 78) + "\n\r");
}

// ---- round trips -------------------------------------------------------------

TEST_F(Dbfile, FixtureFileLoadsAndSavesAsTheLoadLeavesIt) {
  Fixhdr h;
  Fixboard sample = fixsample(h);
  spit(dir / "S.PCB", fixwrite103(sample));
  ASSERT_EQ(dmlodall("S.PCB"), 0) << dmlderr();
  EXPECT_TRUE(ccclean());
  // The deleted net slot before live ones stays a deleted slot.
  EXPECT_EQ(dbcget(DBCNETS), 2);
  EXPECT_EQ(dbcget(DBCCMPS), 3);
  ASSERT_EQ(dmsavall("T.PCB"), 0);

  Fixhdr ht = h;
  ht.path = "T.PCB";
  Fixboard expect = fixsample(ht);
  fixasloaded(expect);
  Fixmap m;
  const std::vector<uint8_t> want = fixwrite103(expect, &m);
  const std::vector<uint8_t> got = slurp(dir / "T.PCB");
  const long at = fixcmp(got, want);
  EXPECT_EQ(at, -1) << "first difference at " << at << " (" << (at >= 0 ? fixwhere(m, at) : "") << ")";

  // A second load and save gives the same bytes again.
  ASSERT_EQ(dmlodall("T.PCB"), 0) << dmlderr();
  ASSERT_EQ(dmsavall("U.PCB"), 0);
  EXPECT_EQ(fixcmp(slurp(dir / "U.PCB"), got, 320), -1);
  EXPECT_TRUE(ccclean());
}

TEST_F(Dbfile, EmptyFixtureBoardLoadsAndSavesUnchanged) {
  Fixhdr h;
  h.path = "E.PCB";
  const std::vector<uint8_t> e = fixemptybytes(h);
  spit(dir / "E.PCB", e);
  ASSERT_EQ(dmlodall("E.PCB"), 0) << dmlderr();
  ASSERT_EQ(dmsavall("E.PCB"), 0);
  // The load renumbers the two blocks of the board tables' item.
  Fixboard b = fixempty(h);
  fixasloaded(b);
  const std::vector<uint8_t> first = slurp(dir / "E.PCB");
  EXPECT_EQ(fixcmp(first, fixwrite103(b)), -1);
  EXPECT_FALSE(fs::exists(dir / "E.$BK"));
  EXPECT_EQ(rd16(first, 2238), 0);
  // From then on a load and save keeps the bytes.
  ASSERT_EQ(dmlodall("E.PCB"), 0) << dmlderr();
  ASSERT_EQ(dmsavall("E.PCB"), 0);
  EXPECT_EQ(fixcmp(slurp(dir / "E.PCB"), first), -1);
}

// A board edited in memory: live and deleted slots of every type, nets with
// pins, items with several blocks.
struct Edited {
  int16_t def, c1, c2, c3, n1, n2, n3, p1, p2, p3, p4, it1, it2;
};

Edited buildedited() {
  Edited e{};
  Defrec* d = nullptr;
  EXPECT_EQ(dmnewdef(&d), 0);
  e.def = d->selfidx;
  Cmprec* c = nullptr;
  EXPECT_EQ(dmnewcmp(&c), 0);
  c->cmpdef = e.def;
  e.c1 = c->selfidx;
  EXPECT_EQ(dmputdnm(c, "DIP14"), 0);
  EXPECT_EQ(dmnewcmp(&c), 0);
  c->cmpdef = e.def;
  e.c2 = c->selfidx;
  EXPECT_EQ(dmnewcmp(&c), 0);
  c->cmpdef = e.def;
  e.c3 = c->selfidx;
  Netrec* n = nullptr;
  for (int16_t* slot : {&e.n1, &e.n2, &e.n3}) {
    EXPECT_EQ(dmnewnet(&n), 0);
    dmcpynam(n->netname, slot == &e.n1 ? "A" : slot == &e.n2 ? "B" : "C", 8);
    *slot = n->selfidx;
  }
  Cmprec* c1 = nullptr;
  dmgetcmp(e.c1, &c1);
  Pinrec* p = nullptr;
  for (int16_t* slot : {&e.p1, &e.p2, &e.p3, &e.p4}) {
    EXPECT_EQ(dmnewpin(c1, slot, &p), 0);
    dmcpynam(p->pinname, "1", 8);
    p->pinx = static_cast<int16_t>(10 * *slot);
    p->piny = 5;
    p->pinlayer = 29;
  }
  for (auto [pin, net] : {std::pair{e.p1, e.n1}, {e.p2, e.n1}, {e.p3, e.n3}, {e.p4, e.n3}}) {
    Netrec* nn = nullptr;
    dmgetnet(net, &nn);
    EXPECT_EQ(dmlnkpin(nn, pin), 0);
  }
  // Items with several blocks: three kind-6 blocks on layer 19, one on 20.
  for (int k = 0; k < 3; k++) {
    std::vector<Pelword> w = {pw(0x80a8, 0x0a00)};
    for (int i = 0; i < 20 + 7 * k; i++) w.push_back(pw(i, k));
    Plist l(w);
    EXPECT_EQ(dmnewpic(6, c1, static_cast<int>(w.size()), l.head, 19), 0);
  }
  {
    std::vector<Pelword> w = {pw(0x80a6, 0), pw(1, 2), pw(3, 4)};
    Plist l(w);
    EXPECT_EQ(dmnewpic(6, c1, 3, l.head, 20), 0);
  }
  e.it1 = c1->firstpic;
  Picrec* it = nullptr;
  dmgetpic(e.it1, &it);
  e.it2 = it->nxtpic;
  // A trace on net C.
  Netrec* nc = nullptr;
  dmgetnet(e.n3, &nc);
  const Pelword tr[3] = {pw(0x809e, 12 << 8), pw(0, 0), pw(100, 0)};
  EXPECT_EQ(dmadnpic(nc, 3, tr, 23), 0);
  // Deleted in the middle: component c2, pin p2, net n2; at the end: the
  // last pin is deleted after the others.
  Cmprec* c2 = nullptr;
  dmgetcmp(e.c2, &c2);
  EXPECT_EQ(dmdelcmp(c2), 0);
  EXPECT_EQ(dmdelpin(c1, e.p2), 0);
  EXPECT_EQ(dmdelpin(c1, e.p4), 0);
  Netrec* n2 = nullptr;
  dmgetnet(e.n2, &n2);
  EXPECT_EQ(dmdelnet(n2), 0);
  return e;
}

TEST_F(Dbfile, EditedBoardSurvivesSaveAndLoad) {
  const Edited e = buildedited();
  ASSERT_TRUE(ccclean());
  const std::vector<std::vector<Pelword>> blocks1 = itemblocks(e.it1);
  ASSERT_EQ(blocks1.size(), 3u);
  ASSERT_EQ(dmsavall("ED.PCB"), 0);
  ASSERT_EQ(dmlodall("ED.PCB"), 0) << dmlderr();
  EXPECT_TRUE(ccclean());

  // The live records come back under their indices.
  Cmprec* c = nullptr;
  EXPECT_EQ(dmgetcmp(e.c1, &c), 0);
  EXPECT_EQ(c->cmpdef, e.def);
  EXPECT_EQ(dmgetcmp(e.c3, &c), 0);
  EXPECT_NE(dmgetcmp(e.c2, &c), 0);
  char name[32];
  Cmprec* c1 = nullptr;
  dmgetcmp(e.c1, &c1);
  EXPECT_EQ(dmgexnam(c1, name, sizeof name), 0);
  EXPECT_STREQ(name, "DIP14");
  Pinrec* p = nullptr;
  EXPECT_EQ(dmgetpin(e.p1, &p), 0);
  EXPECT_EQ(p->pinnet, e.n1);
  EXPECT_EQ(p->pinx, 10 * e.p1);
  EXPECT_EQ(dmgetpin(e.p3, &p), 0);
  EXPECT_EQ(p->pinnet, e.n3);
  // Trailing deleted slots are gone; the middle ones are on the free list.
  EXPECT_EQ(dmtctl[DMPIN].used, e.p3 + 1);
  EXPECT_EQ(livecount(DMPIN), 2);
  EXPECT_EQ(dbcget(DBCPINS), 2);
  EXPECT_EQ(dbcget(DBCNETS), 2);
  EXPECT_EQ(dbcget(DBCCMPS), 3);
  Netrec* nn = nullptr;
  EXPECT_EQ(dmnewnet(&nn), 0);
  EXPECT_EQ(nn->selfidx, e.n2);
  Cmprec* nc = nullptr;
  EXPECT_EQ(dmnewcmp(&nc), 0);
  EXPECT_EQ(nc->selfidx, e.c2);
  int16_t pi;
  EXPECT_EQ(dmnewpin(c1, &pi, &p), 0);
  EXPECT_EQ(pi, e.p2);

  // The item's blocks keep their words; sequence numbers run 1, 2, 3.
  const std::vector<std::vector<Pelword>> blocks2 = itemblocks(e.it1);
  ASSERT_EQ(blocks2.size(), 3u);
  for (size_t k = 0; k < 3; k++) {
    EXPECT_EQ(blocks2[k][1].first, PEBLKSEQ);
    EXPECT_EQ(blocks2[k][1].second, static_cast<int>(k + 1));
    ASSERT_EQ(blocks2[k].size(), blocks1[k].size());
    for (size_t i = 2; i + 1 < blocks1[k].size(); i++) {
      EXPECT_EQ(blocks2[k][i].first, blocks1[k][i].first);
      EXPECT_EQ(blocks2[k][i].second, blocks1[k][i].second);
    }
  }
  EXPECT_TRUE(ccclean());
}

TEST_F(Dbfile, LongStoredBlockIsSplitAtOpcodeWords) {
  // One stored block of 2000 words: runs of small elements.
  Fixboard b = fixempty();
  std::vector<Fixword> elems;
  int k = 0;
  while (elems.size() < 1997) {
    elems.push_back(fixop(0x80a6, 0));
    elems.push_back(fixpt(k, 1));
    elems.push_back(fixpt(k + 5, 6));
    if (elems.size() + 4 <= 1997) {
      elems.push_back(fixop(0x80a8, 0x0100));
      elems.push_back(fixpt(k, 2));
      elems.push_back(fixpt(k, 3));
      elems.push_back(fixpt(k, 4));
    }
    k++;
  }
  elems.resize(1997);
  const int item = fixnewpic(b, 6, 0, 19, elems);
  spit(dir / "L.PCB", fixwrite103(b));
  ASSERT_EQ(dmlodall("L.PCB"), 0) << dmlderr();
  EXPECT_TRUE(ccclean());
  const std::vector<std::vector<Pelword>> blocks = itemblocks(item);
  ASSERT_GE(blocks.size(), 2u);
  std::vector<Pelword> joined;
  for (size_t i = 0; i < blocks.size(); i++) {
    const std::vector<Pelword>& w = blocks[i];
    EXPECT_LE(w.size(), 1050u);
    EXPECT_EQ(w[0].first, PEBLKHD);
    EXPECT_EQ(w[0].second, static_cast<int>(w.size()));
    EXPECT_EQ(w[1].second, static_cast<int>(i + 1));
    EXPECT_EQ(w.back().first, i + 1 < blocks.size() ? PEBLKLNK : PEBLKEND);
    EXPECT_TRUE(dmisopc(w[2].first)) << "block " << i << " does not start at an opcode word";
    joined.insert(joined.end(), w.begin() + 2, w.end() - 1);
  }
  ASSERT_EQ(joined.size(), elems.size());
  for (size_t i = 0; i < elems.size(); i++) {
    EXPECT_EQ(joined[i].first, elems[i].a) << i;
    EXPECT_EQ(joined[i].second, elems[i].b) << i;
  }
  // Saved and loaded again: the same element list.
  ASSERT_EQ(dmsavall("L2.PCB"), 0);
  ASSERT_EQ(dmlodall("L2.PCB"), 0) << dmlderr();
  size_t total = 0;
  for (const auto& w : itemblocks(item)) total += w.size() - 3;
  EXPECT_EQ(total, elems.size());
}

// A long stored block whose only word with a first half of -32000 or
// below stands at word 600: -32001 is an opcode word and the block is split
// there; -32000 is not, no opcode is found and the load refuses the file.
// A load that runs out of memory while it stores an item's blocks says so;
// the file itself is whole, so no failure calls it damaged.
TEST_F(Dbfile, LoadOutOfBlockMemorySaysSo) {
  Fixboard b = fixempty();
  std::vector<Fixword> elems = {fixop(0x80a8, 0x0100)};
  for (int i = 1; i < 1000; i++) elems.push_back(fixpt(i, 7));
  fixnewpic(b, 6, 0, 19, elems);
  spit(dir / "M.PCB", fixwrite103(b));
  int memory = 0;
  bool loaded = false;
  for (long n = 0; n < 2000 && !loaded; n++) {
    pftestfailalloc(n);
    const int rc = dmlodall("M.PCB");
    pftestfailalloc(-1);
    if (rc == 0) {
      loaded = true;
      break;
    }
    const std::string why = dmlderr();
    EXPECT_EQ(why.find("damaged"), std::string::npos) << n << ": " << why;
    if (why.find("more block data than memory holds") != std::string::npos) memory++;
  }
  EXPECT_TRUE(loaded);
  EXPECT_GT(memory, 0);
}

TEST_F(Dbfile, SplitSearchTakesOnlyWordsBelowMinus32000AsOpcodes) {
  for (const int half : {-32001, -32000}) {
    SCOPED_TRACE(half);
    Fixboard b = fixempty();
    std::vector<Fixword> elems = {fixop(0x80a8, 0x0100)};
    for (int i = 1; i < 1200; i++) elems.push_back(fixpt(i == 600 ? half : i, 7));
    const int item = fixnewpic(b, 6, 0, 19, elems);
    spit(dir / "S.PCB", fixwrite103(b));
    if (half == -32000) {
      EXPECT_EQ(dmlodall("S.PCB"), -99);
      continue;
    }
    ASSERT_EQ(dmlodall("S.PCB"), 0) << dmlderr();
    const std::vector<std::vector<Pelword>> blocks = itemblocks(item);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1][2].first, -32001);
    EXPECT_EQ(blocks[0].size(), 600u + 3);
  }
}

// ---- refusals ----------------------------------------------------------------

struct Refusal {
  const char* what;                                        // case name
  std::function<void(std::vector<uint8_t>&, const Fixmap&)> harm;  // damage done to the sample file
  int status;                                              // dmlodall's result
};

std::vector<Refusal> refusals() {
  auto version = [](int v) { return [v](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 320, v); }; };
  auto cut = [](size_t n) { return [n](std::vector<uint8_t>& f, const Fixmap&) { f.resize(n); }; };
  auto cutat = [](std::function<size_t(const Fixmap&)> at) {
    return [at](std::vector<uint8_t>& f, const Fixmap& m) { f.resize(at(m)); };
  };
  // The first stored block of the sample's first board-tables item.
  auto blockcount = [](int n) {
    return [n](std::vector<uint8_t>& f, const Fixmap& m) { wr16(f, m.blocks[0][0] + 2, n); };
  };
  return {
      {"Version104", version(104), -99},
      {"Version99", version(99), -99},
      {"CurrentLayoutMarkedVersion102", version(102), -99},
      {"CurrentLayoutMarkedVersion3", version(3), -99},
      {"SchematicType", [](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 384 + 50, 10); }, -2},
      {"TooManyComponents", [](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 322 + 26, 1501); }, -3},
      {"TooManyNets", [](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 322 + 34, 2501); }, -3},
      {"NegativePinCount", [](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 322 + 36, -4); }, -99},
      {"Empty", cut(0), -99},
      {"CutInHeader", cut(100), -99},
      {"CutAfterVersion", cut(322), -99},
      {"CutInSettings", cut(500), -99},
      {"CutInLayers", cut(1000), -99},
      {"CutAtRecords", cut(2198), -99},
      {"CutInItems", cutat([](const Fixmap& m) { return m.items + 7; }), -99},
      {"CutInPins", cutat([](const Fixmap& m) { return m.pins + 31; }), -99},
      {"CutInFirstBlock", cutat([](const Fixmap& m) { return m.data + 10; }), -99},
      {"CutBeforeLastWord", cutat([](const Fixmap& m) { return m.end - 2; }), -99},
      {"BlockCount0", blockcount(0), -99},
      {"BlockCount1", blockcount(1), -99},
      {"BlockCount2", blockcount(2), -99},
      {"BlockCountNegative", blockcount(-5), -99},
      {"BlockHeaderNotAHeader",
       [](std::vector<uint8_t>& f, const Fixmap& m) { wr16(f, m.blocks[0][0], 0x8005); }, -99},
      {"LayerCount200", [](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 384 + 4, 200); }, -99},
      {"LayerCountNegative", [](std::vector<uint8_t>& f, const Fixmap&) { wr16(f, 384 + 4, -1); }, -99},
      {"LayerNameUnterminated",
       [](std::vector<uint8_t>& f, const Fixmap&) { std::memcpy(f.data() + 674 + 12 * 3, "ABCDEFG", 7); }, -99},
      {"CyclicPictureChain",
       [](std::vector<uint8_t>& f, const Fixmap& m) {
         // The board definition's parameter item 0 links to itself.
         wr16(f, m.items + 0 * 16 + 12, 0);
       },
       -99},
      {"LinkPastTheItems",
       [](std::vector<uint8_t>& f, const Fixmap& m) { wr16(f, m.items + 0 * 16 + 12, 999); }, -99},
      {"ComponentPinChainCycle",
       [](std::vector<uint8_t>& f, const Fixmap& m) {
         // Component 1's second pin points back at its first.
         const size_t p = m.pins + 30 * 1;
         wr16(f, p + 24, 0);
       },
       -99},
      {"PinsLeftOffTheChainOfTheirNet",
       [](std::vector<uint8_t>& f, const Fixmap& m) {
         // Net GND (slot 1) loses its pin chain; pins 0 and 2 still name it.
         wr16(f, m.nets + 26 * 1 + 12, -1);
       },
       -99},
      {"PinOnTheChainOfAnotherNet",
       [](std::vector<uint8_t>& f, const Fixmap& m) {
         // Pin 0 stays on GND's chain but names VCC (slot 2).
         wr16(f, m.pins + 30 * 0 + 18, 2);
       },
       -99},
      {"SelfIndexWrong", [](std::vector<uint8_t>& f, const Fixmap& m) { wr16(f, m.nets + 26 * 2 + 24, 1); }, -99},
      {"ItemLayer200", [](std::vector<uint8_t>& f, const Fixmap& m) { f[m.items + 16 * 1 + 6] = 200; }, -99},
      {"BoardDeleted", [](std::vector<uint8_t>& f, const Fixmap& m) { wr16(f, m.cmps + 18, 0x8000); }, -99},
  };
}

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

struct Dbrefuse : Dbdir, ::testing::WithParamInterface<Refusal> {};

TEST_P(Dbrefuse, DamagedFileIsRefusedAndLeavesTheEmptyBoard) {
  Fixmap m;
  std::vector<uint8_t> f = fixwrite103(fixsample(), &m);
  GetParam().harm(f, m);
  spit(dir / "BAD.PCB", f);
  EXPECT_EQ(dmlodall("BAD.PCB"), GetParam().status);
  EXPECT_STRNE(dmlderr(), "");
  // The empty database: the board, its definition and the board tables.
  EXPECT_EQ(dbcget(DBCCMPS), 1);
  EXPECT_EQ(dbcget(DBCDEFS), 1);
  EXPECT_EQ(dbcget(DBCITEMS), 1);
  EXPECT_EQ(dbcget(DBCNETS), 0);
  EXPECT_EQ(dbcget(DBCPINS), 0);
  EXPECT_TRUE(ccclean());
  Cmprec* b = nullptr;
  ASSERT_EQ(dmgetcmp(0, &b), 0);
  char name[64];
  EXPECT_EQ(dmgexnam(b, name, sizeof name), 0);
  EXPECT_STREQ(name, "BAD.PCB");
  EXPECT_LE(dmlaycnt(), 127);
  // The database still works: a good file loads afterwards.
  spit(dir / "GOOD.PCB", fixwrite103(fixsample()));
  EXPECT_EQ(dmlodall("GOOD.PCB"), 0) << dmlderr();
}
INSTANTIATE_TEST_SUITE_P(Table, Dbrefuse, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.what); });

// A special symbol count beyond the table at settings offset 182: the
// board's valid element gives the count instead; without an element the
// file is refused.
TEST_F(Dbfile, SymbolElementCountReplacesABadStoredCount) {
  Fixboard fb = fixsample();
  std::vector<uint8_t> f = fixwrite103(fb);
  wr16(f, 384 + 182, 256);
  spit(dir / "S.PCB", f);
  ASSERT_EQ(dmlodall("S.PCB"), 0) << dmlderr();
  EXPECT_EQ(dmssthi(), 0);
  ASSERT_EQ(dmsavall("S2.PCB"), 0);
  EXPECT_EQ(rd16(slurp(dir / "S2.PCB"), 384 + 182), 0);
  for (Fixitem& it : fb.items)
    if (it.kind == 17 && it.layer == 126 && it.owner == 0) it.blocks.pop_back();
  f = fixwrite103(fb);
  wr16(f, 384 + 182, 256);
  spit(dir / "N.PCB", f);
  EXPECT_EQ(dmlodall("N.PCB"), -99);
  EXPECT_NE(std::string(dmlderr()).find("special symbol count 256"), std::string::npos) << dmlderr();
  wr16(f, 384 + 182, 255);
  spit(dir / "N.PCB", f);
  EXPECT_EQ(dmlodall("N.PCB"), 0) << dmlderr();
  EXPECT_EQ(dmssthi(), 255);
}

TEST_F(Dbfile, PadTableOfOldVersionsIsNotTakenForTheSymbolCount) {
  // Versions 100 and 3 keep a pad table at settings 176..275; its word at
  // 182 is a pad-stack holder, not the special symbol count of later files.
  for (int version : {100, 3}) {
    std::vector<uint8_t> f = fixwrite(fixsample(), version);
    wr16(f, 384 + 182, 0);
    spit(dir / "P0.PCB", f);
    const int rc0 = dmlodall("P0.PCB");
    const std::string why0 = dmlderr();
    wr16(f, 384 + 182, 300);
    spit(dir / "P300.PCB", f);
    EXPECT_EQ(dmlodall("P300.PCB"), rc0) << version;
    EXPECT_EQ(dmlderr(), why0) << version;
    // Loaded, or refused after its settings were read (cut short in its
    // data blocks): what the database then holds saves and loads.
    for (bool cut : {false, true}) {
      if (cut) {
        f.resize(f.size() - 2);
        spit(dir / "P300.PCB", f);
        EXPECT_EQ(dmlodall("P300.PCB"), -99) << version;
      }
      EXPECT_GE(dmssthi(), 0) << version << " cut " << cut;
      EXPECT_LT(dmssthi(), 256) << version << " cut " << cut;
      ASSERT_EQ(dmsavall("P.PCB"), 0) << version << " cut " << cut;
      EXPECT_EQ(dmlodall("P.PCB"), 0) << version << " cut " << cut << ": " << dmlderr();
    }
  }
}

TEST_F(Dbfile, MissingFileGivesMinusOne) {
  EXPECT_EQ(dmlodall("NONE.PCB"), -1);
  EXPECT_EQ(dmlodall(""), -1);
  EXPECT_EQ(dbcget(DBCCMPS), 1);
}

TEST_F(Dbfile, ComponentCapacityOfConventionalMemory) {
  // 701 components: refused in conventional memory before any record is read.
  std::vector<uint8_t> f = fixwrite103(fixempty());
  wr16(f, 322 + 26, 701);
  f.resize(2198);
  spit(dir / "C701.PCB", f);
  setenv("ORVA_EMS_PAGES", "0", 1);
  restart();
  EXPECT_EQ(dbcget(DBCCMPCAP), 700);
  EXPECT_EQ(dmlodall("C701.PCB"), -3);
  unsetenv("ORVA_EMS_PAGES");
}

TEST_F(Dbfile, HostileBoardTableElementsAreRefused) {
  // PESSYM with 300 entries, PELPAIR naming layer 200, PELPAIR cut short.
  auto board = [](int sstn, int lpmbyte, int lpmwords) {
    Fixsst s = fixrstsst(20);
    Fixboard b = fixbare();
    b.cmps.push_back(Fixcmp{});
    const int d = fixnewdef(b);
    b.cmps[0].cmpdef = static_cast<int16_t>(d);
    std::vector<Fixword> se = fixsstelm(s);
    se[0].b = static_cast<int16_t>(sstn);
    fixnewpic(b, 17, d, 126, se);
    std::vector<Fixword> le = fixlpmelm(fixlpmstart());
    le[3].a = static_cast<int16_t>(lpmbyte << 8 | 126);
    le.resize(static_cast<size_t>(lpmwords));
    fixnewpic(b, 17, d, 126, le);
    return fixwrite103(b);
  };
  spit(dir / "OK.PCB", board(0, 6, 65));
  EXPECT_EQ(dmlodall("OK.PCB"), 0) << dmlderr();
  EXPECT_EQ(laypair[4].partner, 6);
  dmdbtestreset();
  spit(dir / "S300.PCB", board(300, 6, 65));
  EXPECT_EQ(dmlodall("S300.PCB"), -99);
  spit(dir / "S5.PCB", board(5, 6, 65));  // entries beyond the element
  EXPECT_EQ(dmlodall("S5.PCB"), -99);
  spit(dir / "L200.PCB", board(0, 200, 65));
  EXPECT_EQ(dmlodall("L200.PCB"), -99);
  spit(dir / "LSHORT.PCB", board(0, 6, 30));
  EXPECT_EQ(dmlodall("LSHORT.PCB"), -99);
  EXPECT_EQ(laypair[4].partner, 4);
  EXPECT_TRUE(ccclean());
}

TEST_F(Dbfile, RefusedFileWithOnlyItsBoardComponentLeavesTheEmptyBoard) {
  // Counts of 1, 0, 0, 0, 0 make the database look empty once the counts
  // are read, while the slots hold the refused file's records.
  struct Case {
    const char* what;
    int16_t selfidx;  // component 0's own index as stored
    int16_t cmpdef;   // its definition
  } cases[] = {{"claims index 5", 5, -1}, {"deleted", static_cast<int16_t>(0x8000), -1},
               {"definition 3", 0, 3}};
  for (const Case& c : cases) {
    Fixboard b = fixbare();
    b.cmps.push_back(Fixcmp{});
    b.cmps[0].selfidx = c.selfidx;
    b.cmps[0].cmpdef = c.cmpdef;
    spit(dir / "B1.PCB", fixwrite103(b));
    EXPECT_EQ(dmlodall("B1.PCB"), -99) << c.what;
    EXPECT_EQ(dbcget(DBCCMPS), 1) << c.what;
    EXPECT_EQ(dbcget(DBCDEFS), 1) << c.what;
    EXPECT_EQ(dbcget(DBCITEMS), 1) << c.what;
    EXPECT_TRUE(ccclean()) << c.what;
    Pelword* w = nullptr;
    int n = 0;
    EXPECT_EQ(dmgetsst(&w, &n), 0) << c.what;
    EXPECT_EQ(dmgetlpm(&w, &n), 0) << c.what;
  }
}

TEST_F(Dbfile, BoardWithoutDefinitionAndNoRoomForOneIsRefusedWithAReason) {
  // Every definition slot taken and the board without one: the load cannot
  // give the board its definition.
  Fixboard b = fixbare();
  b.cmps.push_back(Fixcmp{});
  for (int i = 0; i < 400; i++) fixnewdef(b);
  spit(dir / "D400.PCB", fixwrite103(b));
  EXPECT_EQ(dmlodall("D400.PCB"), -99);
  EXPECT_STRNE(dmlderr(), "");
  EXPECT_EQ(dbcget(DBCDEFS), 1);
  EXPECT_TRUE(ccclean());
}

// ---- probes ------------------------------------------------------------------

TEST_F(Dbfile, ProbesReportTheVersion) {
  std::vector<uint8_t> f = fixwrite103(fixsample());
  spit(dir / "G.PCB", f);
  int v = 0, second = 0;
  EXPECT_EQ(dmgetver("G.PCB", &v), 0);
  EXPECT_EQ(v, 103);
  EXPECT_EQ(dmchkfil("G.PCB", &v, &second), 0);
  EXPECT_EQ(v, 103);
  EXPECT_EQ(second, 1000);
  EXPECT_EQ(dmfilhnd(), -1);
  for (int accepted : {3, 100, 101, 102}) {
    wr16(f, 320, accepted);
    spit(dir / "O.PCB", f);
    EXPECT_EQ(dmgetver("O.PCB", &v), 0);
    EXPECT_EQ(v, accepted);
    ASSERT_EQ(dmopnfil("O.PCB"), 0);
    EXPECT_EQ(dmdsksiz(DMCMP), 18);
    EXPECT_EQ(dmdsksiz(DMDEF), 18);
    EXPECT_EQ(dmdsksiz(DMNET), 24);
    EXPECT_EQ(dmdsksiz(DMPIC), 16);
    EXPECT_EQ(dmdsksiz(DMPIN), 30);
    dmclsfil();
  }
  for (int refused : {104, 99, 2, 0, -103}) {
    wr16(f, 320, refused);
    spit(dir / "R.PCB", f);
    v = 5;
    second = 7;
    EXPECT_EQ(dmgetver("R.PCB", &v), -2);
    EXPECT_EQ(v, -1);
    v = 5;
    EXPECT_EQ(dmchkfil("R.PCB", &v, &second), -2);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(second, 7);
  }
  EXPECT_EQ(dmgetver("", &v), -1);
  EXPECT_EQ(dmgetver("MISSING.PCB", &v), -1);
  EXPECT_EQ(dmchkfil("MISSING.PCB", &v, &second), -1);
}

// ---- save: backup, full disk, refusal ---------------------------------------

TEST_F(Dbfile, SaveOverAnExistingBoardLeavesOnlyTheNewFile) {
  ASSERT_EQ(dmsavall("X.PCB"), 0);
  buildedited();
  ASSERT_EQ(dmsavall("X.PCB"), 0);
  EXPECT_TRUE(fs::exists(dir / "X.PCB"));
  EXPECT_FALSE(fs::exists(dir / "X.$BK"));
  EXPECT_FALSE(fs::exists(dir / "X.PCB.$$$"));
  EXPECT_GT(fs::file_size(dir / "X.PCB"), 2550u);
  EXPECT_EQ(dmwrtall(""), -1);
  EXPECT_EQ(dmsavall(""), -1);
}

TEST_F(Dbfile, FailedSavesLoseNeitherTheBoardNorItsBackup) {
  ASSERT_EQ(dmsavall("X.PCB"), 0);
  const std::vector<uint8_t> old = slurp(dir / "X.PCB");
  const std::vector<uint8_t> backup = {'o', 'l', 'd'};
  spit(dir / "X.$BK", backup);
  buildedited();
  for (long limit : {0L, 100L, 2300L, 2600L}) {
    pftestfilelimit(limit);
    EXPECT_EQ(dmsavall("X.PCB"), -2) << limit;
    pftestfilelimit(-1);
    EXPECT_EQ(slurp(dir / "X.PCB"), old) << limit;
    EXPECT_EQ(slurp(dir / "X.$BK"), backup) << limit;
    EXPECT_FALSE(fs::exists(dir / "X.PCB.$$$")) << limit;
  }
  // The database in memory is unchanged and saves once there is room; the
  // backup file this save did not make stays as it was.
  EXPECT_TRUE(ccclean());
  ASSERT_EQ(dmsavall("X.PCB"), 0);
  EXPECT_EQ(slurp(dir / "X.$BK"), backup);
  EXPECT_FALSE(fs::exists(dir / "X.PCB.$$$"));
  ASSERT_EQ(dmlodall("X.PCB"), 0) << dmlderr();
  EXPECT_EQ(dbcget(DBCPINS), 2);
}

// Watches a save at every call into the platform where a Ctrl-Break can
// run: the break routine puts the break back each time, so it runs again at
// the next call, and checks that the name (or, where there was no board
// under the name, its backup) holds the old or the new board whole. A break
// never runs while the names are being changed: the backup that the save
// makes by a link comes and goes unseen.
struct Watch {
  static inline bool active = false;
  static inline bool hadname = false;
  static inline bool hadbackup = false;
  static inline std::vector<uint8_t> oldb, newb;
  static inline int calls = 0, bad = 0, midrename = 0;
  static bool whole(const fs::path& p) {
    if (!fs::exists(p)) return false;
    const std::vector<uint8_t> b = slurp(p);
    return b == oldb || b == newb;
  }
  static int routine() {
    if (!active) return 0;
    calls++;
    if (hadname ? !whole("K.PCB") : !whole("K.PCB") && !whole("K.$BK")) bad++;
    if (!hadbackup && fs::exists("K.$BK")) midrename++;
    pfraisebreak();
    return 0;
  }
};

TEST_F(Dbfile, SaveKeepsALoadableBoardOrBackupAtEveryStep) {
  // The previous board under the name only, under its backup only (a save
  // that an earlier version of the program could not finish), or both.
  struct Case {
    const char* what;
    bool name, backup;
  } cases[] = {{"name only", true, false}, {"backup only", false, true}, {"both", true, true}};
  ASSERT_EQ(dmsavall("OLD.PCB"), 0);
  Watch::oldb = slurp(dir / "OLD.PCB");
  buildedited();
  ASSERT_EQ(dmsavall("NEW.PCB"), 0);
  Watch::newb = slurp(dir / "NEW.PCB");
  std::vector<uint8_t> hdr(Watch::newb.begin(), Watch::newb.begin() + 320);
  dmhdrtxt("K.PCB", hdr.data());
  std::copy(hdr.begin(), hdr.end(), Watch::newb.begin());
  for (const Case& c : cases) {
    fs::remove(dir / "K.PCB");
    fs::remove(dir / "K.$BK");
    if (c.name) spit(dir / "K.PCB", Watch::oldb);
    if (c.backup) spit(dir / "K.$BK", Watch::oldb);
    Watch::calls = Watch::bad = Watch::midrename = 0;
    Watch::hadname = c.name;
    Watch::hadbackup = c.backup;
    dmbrkset(Watch::routine);
    Watch::active = true;
    pfraisebreak();
    const int rc = dmsavall("K.PCB");
    Watch::active = false;
    pfpoll();
    dmbrkset(dmbrkend);
    EXPECT_EQ(rc, 0) << c.what;
    EXPECT_GT(Watch::calls, 10) << c.what;
    EXPECT_EQ(Watch::bad, 0) << c.what << ": steps without a whole board";
    EXPECT_EQ(Watch::midrename, 0) << c.what << ": a break ran while the names were changed";
    EXPECT_EQ(slurp(dir / "K.PCB"), Watch::newb) << c.what;
    // A backup the save found is left alone; the one it made is gone.
    if (c.backup) {
      EXPECT_EQ(slurp(dir / "K.$BK"), Watch::oldb) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(dir / "K.$BK")) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir / "K.PCB.$$$")) << c.what;
  }
}

// What a save killed between the renames of an earlier program left: the
// name missing, the previous board as the backup, a complete new board as
// the temporary file. A save keeps the backup it did not make and writes
// the board under its name; the temporary file is replaced, and a link
// planted under its name does not lead the save to write into the file it
// points at.
TEST_F(Dbfile, SaveAfterAnInterruptedSaveKeepsTheBackupItDidNotMake) {
  ASSERT_EQ(dmsavall("OLD.PCB"), 0);
  const std::vector<uint8_t> oldb = slurp(dir / "OLD.PCB");
  buildedited();
  ASSERT_EQ(dmsavall("NEW.PCB"), 0);
  const std::vector<uint8_t> newb = slurp(dir / "NEW.PCB");
  spit(dir / "K.$BK", oldb);
  spit(dir / "K.PCB.$$$", newb);
  ASSERT_EQ(dmsavall("K.PCB"), 0);
  EXPECT_EQ(slurp(dir / "K.$BK"), oldb);
  EXPECT_EQ(fixcmp(slurp(dir / "K.PCB"), newb, 320), -1);
  EXPECT_FALSE(fs::exists(dir / "K.PCB.$$$"));
  // A second save: the backup is still the one it found.
  ASSERT_EQ(dmsavall("K.PCB"), 0);
  EXPECT_EQ(slurp(dir / "K.$BK"), oldb);

  const std::vector<uint8_t> user = {'k', 'e', 'e', 'p'};
  spit(dir / "USER.DAT", user);
  fs::create_symlink(dir / "USER.DAT", dir / "L.PCB.$$$");
  ASSERT_EQ(dmsavall("L.PCB"), 0);
  EXPECT_EQ(slurp(dir / "USER.DAT"), user);
  EXPECT_FALSE(fs::is_symlink(dir / "L.PCB"));
  EXPECT_EQ(fixcmp(slurp(dir / "L.PCB"), newb, 320), -1);
  EXPECT_FALSE(fs::exists(dir / "L.$BK"));
}

// A disk that fills during the save keeps the previous board under its own
// name and leaves no backup and no temporary file.
TEST_F(Dbfile, DiskFullDuringASaveKeepsThePreviousBoardUnderItsName) {
  ASSERT_EQ(dmsavall("X.PCB"), 0);
  const std::vector<uint8_t> old = slurp(dir / "X.PCB");
  buildedited();
  pftestfilelimit(2600);
  EXPECT_EQ(dmsavall("X.PCB"), -2);
  pftestfilelimit(-1);
  EXPECT_EQ(slurp(dir / "X.PCB"), old);
  EXPECT_FALSE(fs::exists(dir / "X.$BK"));
  EXPECT_FALSE(fs::exists(dir / "X.PCB.$$$"));
}

struct Seen {
  static inline bool active = false;
  static inline int calls = 0, late = 0;
  static int routine() {
    if (!active) return 0;
    calls++;
    if (fs::exists("B.PCB.$$$") && fs::exists("B.$BK")) late++;
    pfraisebreak();
    return 0;
  }
};

// A Ctrl-Break pending at every call into the platform: its routine runs
// while the save writes, but never while the names are changed (the backup
// link and the temporary file are never seen side by side).
TEST_F(Dbfile, CtrlBreakDuringTheRenamesWaitsUntilTheyAreDone) {
  ASSERT_EQ(dmsavall("B.PCB"), 0);
  buildedited();
  dmbrkset(Seen::routine);
  Seen::active = true;
  pfraisebreak();
  ASSERT_EQ(dmsavall("B.PCB"), 0);
  Seen::active = false;
  pfpoll();
  dmbrkset(dmbrkend);
  EXPECT_GT(Seen::calls, 10);
  EXPECT_EQ(Seen::late, 0);
  EXPECT_FALSE(fs::exists(dir / "B.$BK"));
  ASSERT_EQ(dmlodall("B.PCB"), 0) << dmlderr();
  EXPECT_EQ(dbcget(DBCPINS), 2);
}

TEST_F(Dbfile, BoardBeyondTheNetCapacityIsRefusedAtSave) {
  Netrec* n = nullptr;
  for (int i = 0; i < 2501; i++) {
    ASSERT_EQ(dmnewnet(&n), 0);
    dmcpynam(n->netname, ("N" + std::to_string(i)).c_str(), 8);
  }
  // Every net needs a pin to survive the pruning.
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  for (int i = 0; i < 2501; i++) {
    int16_t pi;
    Pinrec* p = nullptr;
    ASSERT_EQ(dmnewpin(c, &pi, &p), 0);
    ASSERT_EQ(dmgetnet(i, &n), 0);
    ASSERT_EQ(dmlnkpin(n, pi), 0);
  }
  EXPECT_EQ(dmsavall("NETS.PCB"), -3);
  EXPECT_FALSE(fs::exists(dir / "NETS.PCB"));
  // One net fewer is saved and loads again.
  ASSERT_EQ(dmgetnet(2500, &n), 0);
  ASSERT_EQ(dmdelnet(n), 0);
  ASSERT_EQ(dmsavall("NETS.PCB"), 0);
  EXPECT_EQ(dmlodall("NETS.PCB"), 0) << dmlderr();
  EXPECT_EQ(dbcget(DBCNETS), 2500);
}

TEST_F(Dbfile, BlockThatALoadCannotSplitIsRefusedAtSave) {
  Cmprec* b = nullptr;
  ASSERT_EQ(dmgetcmp(0, &b), 0);
  // One polyline element of 1100 words: no opcode word to split at.
  std::vector<Pelword> w = {pw(0x80a8, 0x0100)};
  for (int i = 0; i < 1099; i++) w.push_back(pw(i, i));
  Plist l(w);
  ASSERT_EQ(dmnewpic(6, b, static_cast<int>(w.size()), l.head, 19), 0);
  EXPECT_EQ(dmsavall("BIG.PCB"), -3);
  EXPECT_FALSE(fs::exists(dir / "BIG.PCB"));
  EXPECT_FALSE(fs::exists(dir / "BIG.PCB.$$$"));
}

TEST_F(Dbfile, BoardTheLoadWouldRefuseIsRefusedAtSave) {
  struct Case {
    const char* what;
    std::function<void()> harm;  // the change made in memory
    std::function<void()> mend;  // its undoing
  };
  int16_t item = -1;
  Layrec keep = laytab[5];
  const Case cases[] = {
      {"item on layer 200",
       [&] {
         Cmprec* c = nullptr;
         ASSERT_EQ(dmnewcmp(&c), 0);
         std::vector<Pelword> w = {pw(0x80a6, 0), pw(1, 2), pw(3, 4)};
         Plist l(w);
         ASSERT_EQ(dmnewpic(6, c, 3, l.head, 19), 0);
         item = c->firstpic;
         Picrec* p = nullptr;
         ASSERT_EQ(dmgetpic(item, &p), 0);
         p->piclayer = 200;
         ASSERT_EQ(dmdirpic(item), 0);
       },
       [&] {
         Picrec* p = nullptr;
         ASSERT_EQ(dmgetpic(item, &p), 0);
         p->piclayer = 19;
         ASSERT_EQ(dmdirpic(item), 0);
       }},
      {"layer count 128", [] { dbpset(DBPLAYCNT, 128); }, [] { dbpset(DBPLAYCNT, 45); }},
      {"layer count -1", [] { dbpset(DBPLAYCNT, -1); }, [] { dbpset(DBPLAYCNT, 45); }},
      {"unterminated layer name", [] { std::memcpy(laytab[5].layname, "ABCDEFG", 7); },
       [&] { laytab[5] = keep; }},
      {"special symbol count 256", [] { dmsetsthi(256); }, [] { dmsetsthi(0); }},
  };
  for (const Case& c : cases) {
    c.harm();
    EXPECT_EQ(dmsavall("R.PCB"), -3) << c.what;
    EXPECT_FALSE(fs::exists(dir / "R.PCB")) << c.what;
    EXPECT_FALSE(fs::exists(dir / "R.PCB.$$$")) << c.what;
    c.mend();
    ASSERT_EQ(dmsavall("R.PCB"), 0) << c.what;
    EXPECT_EQ(dmlodall("R.PCB"), 0) << c.what << ": " << dmlderr();
    fs::remove(dir / "R.PCB");
  }
}

TEST_F(Dbfile, LiveItemWithoutBlocksIsSavedWithAnEmptyBlock) {
  // An item record made but never given a block, between two items with data.
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  const int16_t ci = c->selfidx;
  int16_t bare = -1;
  ASSERT_EQ(dmnewitm(&bare), 0);
  std::vector<Pelword> w = {pw(0x80a6, 0), pw(1, 2), pw(3, 4)};
  Plist l(w);
  ASSERT_EQ(dmgetcmp(ci, &c), 0);
  ASSERT_EQ(dmnewpic(6, c, 3, l.head, 19), 0);
  const int16_t after = c->firstpic;
  ASSERT_GT(after, bare);
  ASSERT_EQ(dmsavall("NB.PCB"), 0);
  const std::vector<uint8_t> f = slurp(dir / "NB.PCB");
  // The bare item's data: header 3, sequence 1, end word naming it.
  const int32_t off = rd16(f, 2198 + 20 * 2 + 20 + 16 * bare + 2) | (rd16(f, 2198 + 20 * 2 + 20 + 16 * bare + 4) << 16);
  const std::vector<int> want = {0x8003 - 65536, 3, 0x8006 - 65536, 1, 0x8005 - 65536, bare};
  for (size_t k = 0; k < want.size(); k++) EXPECT_EQ(rd16(f, static_cast<size_t>(off) + 2 * k), want[k]) << k;
  ASSERT_EQ(dmlodall("NB.PCB"), 0) << dmlderr();
  // The item after it keeps its own words.
  const std::vector<std::vector<Pelword>> blocks = itemblocks(after);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].size(), 6u);
  EXPECT_EQ(blocks[0][2].first, static_cast<int16_t>(0x80a6));
  EXPECT_EQ(blocks[0][4].second, 4);
  EXPECT_EQ(itemblocks(bare).size(), 1u);
  // From the first load on, a load and save keeps the bytes.
  ASSERT_EQ(dmsavall("NB2.PCB"), 0);
  ASSERT_EQ(dmlodall("NB2.PCB"), 0) << dmlderr();
  ASSERT_EQ(dmsavall("NB3.PCB"), 0);
  EXPECT_EQ(fixcmp(slurp(dir / "NB3.PCB"), slurp(dir / "NB2.PCB"), 320), -1);
}

// ---- pruning and names -------------------------------------------------------

TEST_F(Dbfile, NetsWithOnlyTheirNameArePrunedOnLoadAndSave) {
  Fixboard fb = fixempty();
  const int named = fixnewnet(fb, "NAMEONLY");
  const int traced = fixnewnet(fb, "TRACED");
  const int bare = fixnewnet(fb, "BARE");
  fixnewpic(fb, 11, named, 23, fixelm(0x809f, 0, {fixpt(10, 10), fixplace(0, 50, 0)}));
  fixnewpic(fb, 11, traced, 23, fixelm(0x809e, 12 << 8, {fixpt(0, 0), fixpt(10, 0)}));
  spit(dir / "N.PCB", fixwrite103(fb));
  ASSERT_EQ(dmlodall("N.PCB"), 0) << dmlderr();
  Netrec* n = nullptr;
  EXPECT_NE(dmgetnet(named, &n), 0);
  EXPECT_NE(dmgetnet(bare, &n), 0);
  EXPECT_EQ(dmgetnet(traced, &n), 0);
  EXPECT_EQ(dbcget(DBCNETS), 1);
  EXPECT_TRUE(ccclean());
  // A name-only net made in memory goes at the save.
  ASSERT_EQ(dmnewnet(&n), 0);
  const Pelword nt[3] = {pw(0x809f, 0), pw(1, 1), pw(0x3200, 0)};
  ASSERT_EQ(dmadnpic(n, 3, nt, 23), 0);
  EXPECT_EQ(dbcget(DBCNETS), 2);
  ASSERT_EQ(dmsavall("N2.PCB"), 0);
  EXPECT_EQ(dbcget(DBCNETS), 1);

  const Pelword mixed[5] = {pw(0x809f, 0), pw(1, 1), pw(2, 2), pw(0x809e, 0), pw(3, 3)};
  EXPECT_EQ(dmnamonl(mixed, 3), 1);
  EXPECT_EQ(dmnamonl(mixed, 5), 0);
  EXPECT_EQ(dmnamonl(mixed, 0), 1);
}

// Pins that name a net without being on its pin chain: the net looks pinless,
// is pruned, and its pins would be left naming a free slot, so the board
// saved afterwards would not load. The load refuses such a file; with the
// pins on the chain the same board loads, saves and loads again.
TEST_F(Dbfile, PinsNamingANetOffItsChainAreRefused) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked" : "named only");
    Fixboard fb = fixempty();
    const int d = fixnewdef(fb);
    const int c1 = fixnewcmp(fb, d, 0, 0, 100, 100);
    const int c2 = fixnewcmp(fb, d, 200, 0, 300, 100);
    const int p1 = fixnewpin(fb, c1, "1", 10, 10, 1, 0);
    const int p2 = fixnewpin(fb, c2, "1", 10, 10, 1, 0);
    const int net = fixnewnet(fb, "SIG");
    if (linked) {
      fixlnkpin(fb, net, p1);
      fixlnkpin(fb, net, p2);
    } else {
      fb.pins[static_cast<size_t>(p1)].net = static_cast<int16_t>(net);
      fb.pins[static_cast<size_t>(p2)].net = static_cast<int16_t>(net);
    }
    spit(dir / "IN.PCB", fixwrite103(fb));
    if (!linked) {
      EXPECT_EQ(dmlodall("IN.PCB"), -99);
      EXPECT_STRNE(dmlderr(), "");
      EXPECT_EQ(dbcget(DBCPINS), 0);
      continue;
    }
    ASSERT_EQ(dmlodall("IN.PCB"), 0) << dmlderr();
    ASSERT_EQ(dmsavall("A.PCB"), 0);
    ASSERT_EQ(dmlodall("A.PCB"), 0) << dmlderr();
    EXPECT_EQ(dbcget(DBCNETS), 1);
    EXPECT_EQ(dbcget(DBCPINS), 2);
    Pinrec* p = nullptr;
    ASSERT_EQ(dmgetpin(p1, &p), 0);
    EXPECT_EQ(p->pinnet, net);
    EXPECT_TRUE(ccclean());
  }
}

void buildlarge(int ncmp);

// A pin whose component is not the one whose chain holds it, or a pin on no
// component's chain, is refused as the net's twin is: deleting the component
// it names would leave it naming a free slot, and the next save would write
// a board the load refuses.
TEST_F(Dbfile, PinsNamingAComponentOffItsChainAreRefused) {
  enum Harm { kNone, kOtherOwner, kNoChain };
  for (const Harm harm : {kOtherOwner, kNoChain, kNone}) {
    SCOPED_TRACE(harm == kNone ? "consistent" : harm == kOtherOwner ? "other owner" : "no chain");
    Fixboard fb = fixempty();
    const int d = fixnewdef(fb);
    const int c1 = fixnewcmp(fb, d, 0, 0, 100, 100);
    const int c2 = fixnewcmp(fb, d, 200, 0, 300, 100);
    const int p1 = fixnewpin(fb, c1, "1", 10, 10, 1, 0);
    const int p2 = fixnewpin(fb, c2, "1", 10, 10, 1, 0);
    const int net = fixnewnet(fb, "SIG");
    fixlnkpin(fb, net, p1);
    fixlnkpin(fb, net, p2);
    if (harm == kOtherOwner) fb.pins[static_cast<size_t>(p1)].cmp = static_cast<int16_t>(c2);
    if (harm == kNoChain) fb.cmps[static_cast<size_t>(c2)].firstpin = -1;
    spit(dir / "IN.PCB", fixwrite103(fb));
    if (harm != kNone) {
      EXPECT_EQ(dmlodall("IN.PCB"), -99);
      EXPECT_NE(std::string(dmlderr()).find("component"), std::string::npos) << dmlderr();
      EXPECT_EQ(dbcget(DBCPINS), 0);
      continue;
    }
    // The consistent board: deleting the second component takes its pin
    // along, and what is saved loads again.
    ASSERT_EQ(dmlodall("IN.PCB"), 0) << dmlderr();
    Cmprec* c = nullptr;
    ASSERT_EQ(dmgetcmp(c2, &c), 0);
    ASSERT_EQ(dmdelcmp(c), 0);
    ASSERT_EQ(dmsavall("A.PCB"), 0);
    ASSERT_EQ(dmlodall("A.PCB"), 0) << dmlderr();
    EXPECT_EQ(dbcget(DBCPINS), 1);
    EXPECT_TRUE(ccclean());
  }
}

// An item on a chain whose owner field names another record is refused:
// the picture walks refuse it, so the net below, once its pin is deleted,
// could not be pruned and every later save would fail.
TEST_F(Dbfile, ItemsOwnedByAnotherRecordAreRefused) {
  enum Harm { kNone, kNetItem, kCmpItem, kDefItem };
  for (const Harm harm : {kNetItem, kCmpItem, kDefItem, kNone}) {
    SCOPED_TRACE(static_cast<int>(harm));
    Fixboard fb = fixempty();
    const int d = fixnewdef(fb);
    fixnewpic(fb, 9, d, 23, fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(10, 10)}));
    const int c1 = fixnewcmp(fb, d, 0, 0, 100, 100);
    const int c2 = fixnewcmp(fb, d, 200, 0, 300, 100);
    fixnewpic(fb, 6, c1, 21, fixelm(0x80a6, 0, {fixpt(1, 1), fixpt(2, 2)}));
    const int p1 = fixnewpin(fb, c1, "1", 10, 10, 1, 0);
    const int p2 = fixnewpin(fb, c2, "1", 10, 10, 1, 0);
    const int sig = fixnewnet(fb, "SIG"), gnd = fixnewnet(fb, "GND");
    fixlnkpin(fb, sig, p1);
    fixlnkpin(fb, gnd, p2);
    const int trace = fixnewpic(fb, 11, sig, 23, fixelm(0x809e, 12 << 8, {fixpt(0, 0), fixpt(10, 0)}));
    for (Fixitem& it : fb.items) {
      if (harm == kNetItem && it.selfidx == trace) it.owner = static_cast<int16_t>(gnd);
      if (harm == kCmpItem && it.kind == 6) it.owner = static_cast<int16_t>(c2);
      if (harm == kDefItem && it.kind == 9) it.owner = 0;
    }
    spit(dir / "IN.PCB", fixwrite103(fb));
    if (harm != kNone) {
      EXPECT_EQ(dmlodall("IN.PCB"), -99);
      EXPECT_NE(std::string(dmlderr()).find("owned by"), std::string::npos) << dmlderr();
      continue;
    }
    ASSERT_EQ(dmlodall("IN.PCB"), 0) << dmlderr();
    Cmprec* c = nullptr;
    ASSERT_EQ(dmgetcmp(c1, &c), 0);
    ASSERT_EQ(dmdelpin(c, p1), 0);
    ASSERT_EQ(dmsavall("A.PCB"), 0);
    ASSERT_EQ(dmlodall("A.PCB"), 0) << dmlderr();
    EXPECT_EQ(dbcget(DBCNETS), 2);  // SIG keeps its trace
    // Another owner made in memory is refused by the save.
    ASSERT_EQ(dmgetcmp(c1, &c), 0);
    Picrec* it = nullptr;
    ASSERT_EQ(dmgetpic(c->firstpic, &it), 0);
    it->picowner = static_cast<int16_t>(c2);
    EXPECT_EQ(dmsavall("B.PCB"), -3);
    EXPECT_FALSE(fs::exists(dir / "B.PCB"));
  }
}

// The same disagreements made in memory are refused by the save, which
// writes nothing.
TEST_F(Dbfile, SaveRefusesPinsOffTheirComponentsChain) {
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  const int16_t c1 = c->selfidx;
  ASSERT_EQ(dmnewcmp(&c), 0);
  const int16_t c2 = c->selfidx;
  ASSERT_EQ(dmgetcmp(c1, &c), 0);
  int16_t pi = -1;
  Pinrec* p = nullptr;
  ASSERT_EQ(dmnewpin(c, &pi, &p), 0);
  ASSERT_EQ(dmsavall("OK.PCB"), 0);
  p->pincmp = c2;
  ASSERT_EQ(dmdirpin(pi), 0);
  EXPECT_EQ(dmsavall("BAD.PCB"), -3);
  EXPECT_FALSE(fs::exists(dir / "BAD.PCB"));
  ASSERT_EQ(dmgetpin(pi, &p), 0);
  p->pincmp = c1;
  ASSERT_EQ(dmdirpin(pi), 0);
  ASSERT_EQ(dmgetcmp(c1, &c), 0);
  c->firstpin = -1;
  ASSERT_EQ(dmdircmp(c1), 0);
  EXPECT_EQ(dmsavall("BAD.PCB"), -3);
  EXPECT_FALSE(fs::exists(dir / "BAD.PCB"));
}

// Rounds of edits (components, nets and pins deleted, pins unlinked and
// relinked, components duplicated), each followed by a save and a load: the
// save always succeeds, the load takes back what was saved, and the chains
// stay whole.
TEST_F(Dbfile, EditsBetweenSavesAlwaysGiveALoadableBoard) {
  buildlarge(60);
  ASSERT_EQ(dmsavall("E.PCB"), 0);
  ASSERT_EQ(dmlodall("E.PCB"), 0) << dmlderr();
  std::mt19937 rng(1414);
  auto pick = [&](int type) {
    // A live record of the type, -1 when there is none.
    std::vector<int> live;
    for (int i = type == DMCMP ? 1 : 0; i < dmtctl[type].used; i++) {
      void* r = nullptr;
      if (dmgetrec(type, i, &r) == 0 && dmgetsix(type, r) >= 0) live.push_back(i);
    }
    if (live.empty()) return -1;
    return live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng)];
  };
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int e = 0; e < 4; e++) {
      const int what = std::uniform_int_distribution<int>(0, 5)(rng);
      if (what == 0) {
        const int i = pick(DMCMP);
        Cmprec* c = nullptr;
        if (i > 0 && dmgetcmp(i, &c) == 0) {
          ASSERT_EQ(dmdelcmp(c), 0);
        }
      } else if (what == 1) {
        const int i = pick(DMNET);
        Netrec* n = nullptr;
        if (i >= 0 && dmgetnet(i, &n) == 0) {
          ASSERT_EQ(dmdelnet(n), 0);
        }
      } else if (what == 2) {
        const int i = pick(DMPIN);
        Pinrec* p = nullptr;
        Cmprec* c = nullptr;
        if (i >= 0 && dmgetpin(i, &p) == 0 && dmgetcmp(p->pincmp, &c) == 0) {
          ASSERT_EQ(dmdelpin(c, i), 0);
        }
      } else if (what == 3) {
        const int i = pick(DMPIN);
        if (i >= 0) {
          ASSERT_EQ(dmunlpin(i), 0);
        }
      } else if (what == 4) {
        const int i = pick(DMPIN), k = pick(DMNET);
        Pinrec* p = nullptr;
        Netrec* n = nullptr;
        if (i >= 0 && k >= 0 && dmgetpin(i, &p) == 0 && p->pinnet < 0 && dmgetnet(k, &n) == 0) {
          ASSERT_EQ(dmlnkpin(n, i), 0);
        }
      } else {
        const int i = pick(DMCMP);
        int16_t ni = -1;
        if (i > 0) {
          ASSERT_EQ(dmdupcmp(i, &ni), 0);
        }
      }
    }
    ASSERT_TRUE(ccclean());
    const int cmps = dbcget(DBCCMPS), pins = dbcget(DBCPINS);
    ASSERT_EQ(dmsavall("E.PCB"), 0);
    const int nets = dbcget(DBCNETS);  // after the save's pruning
    ASSERT_EQ(dmlodall("E.PCB"), 0) << dmlderr();
    EXPECT_EQ(dbcget(DBCCMPS), cmps);
    EXPECT_EQ(dbcget(DBCPINS), pins);
    EXPECT_EQ(dbcget(DBCNETS), nets);
    ASSERT_TRUE(ccclean());
  }
}

// The sample board of every version (the fuzz seeds): each component,
// net and pin in turn is deleted, and the board saves and loads again after
// every deletion.
TEST_F(Dbfile, SampleBoardsTakeEveryDeletionBetweenSaves) {
  Fixboard fb = fixsample();
  fixasloaded(fb);
  for (const int version : {103, 102, 101, 100, 3}) {
    for (const int type : {DMCMP, DMNET, DMPIN}) {
      SCOPED_TRACE("version " + std::to_string(version) + ", type " + std::to_string(type));
      spit(dir / "S.PCB", fixwrite(fb, version));
      ASSERT_EQ(dmlodall("S.PCB"), 0) << dmlderr();
      for (int round = 0; round < 200; round++) {
        int victim = -1;
        for (int i = type == DMCMP ? 1 : 0; i < dmtctl[type].used && victim < 0; i++) {
          void* r = nullptr;
          if (dmgetrec(type, i, &r) == 0 && dmgetsix(type, r) >= 0) victim = i;
        }
        if (victim < 0) break;
        SCOPED_TRACE("record " + std::to_string(victim));
        if (type == DMCMP) {
          Cmprec* c = nullptr;
          ASSERT_EQ(dmgetcmp(victim, &c), 0);
          ASSERT_EQ(dmdelcmp(c), 0);
        } else if (type == DMNET) {
          Netrec* n = nullptr;
          ASSERT_EQ(dmgetnet(victim, &n), 0);
          ASSERT_EQ(dmdelnet(n), 0);
        } else {
          Pinrec* p = nullptr;
          Cmprec* c = nullptr;
          ASSERT_EQ(dmgetpin(victim, &p), 0);
          ASSERT_EQ(dmgetcmp(p->pincmp, &c), 0);
          ASSERT_EQ(dmdelpin(c, victim), 0);
        }
        ASSERT_TRUE(ccclean());
        ASSERT_EQ(dmsavall("S2.PCB"), 0);
        ASSERT_EQ(dmlodall("S2.PCB"), 0) << dmlderr();
      }
    }
  }
}

TEST_F(Dbfile, DefinitionNamesLoseTheirDirectoryWhenUsed) {
  Fixboard fb = fixempty();
  const int used = fixnewdef(fb);
  const int unused = fixnewdef(fb);
  fixputdnm(fb, used, "c:\\lib\\r1206");
  fixputdnm(fb, unused, "c:\\lib\\c0603");
  fixnewcmp(fb, used, 0, 0, 10, 10);
  spit(dir / "D.PCB", fixwrite103(fb));
  ASSERT_EQ(dmlodall("D.PCB"), 0) << dmlderr();
  char name[64];
  EXPECT_EQ(dmgetdnm(used, name, sizeof name), 0);
  EXPECT_STREQ(name, "R1206");
  EXPECT_EQ(dmgetdnm(unused, name, sizeof name), 0);
  EXPECT_STREQ(name, "c:\\lib\\c0603");
  EXPECT_TRUE(ccclean());
}

// Every definition a live component uses has its name shortened, also when
// its only user is a pad-stack holder; a name without a NUL is taken from
// its element's words only.
TEST_F(Dbfile, DefinitionNamesOfPadStackHoldersAndUnterminatedNamesAreShortened) {
  Fixboard fb = fixempty();
  const int held = fixnewdef(fb);
  fixputdnm(fb, held, "c:\\pads\\via30");
  const int holder = fixnewcmp(fb, held, 0, 0, 10, 10);
  fb.cmps[static_cast<size_t>(holder)].flags = 0x80;
  // A name item of two full words and a text element after them.
  const int bare = fixnewdef(fb);
  const int nameitem = fixputdnm(fb, bare, "A:\\XYZWQ");
  std::vector<Fixword> words = fixbytes("A:\\XYZWQ");
  words.pop_back();  // the word that holds the NUL
  fb.items[static_cast<size_t>(nameitem)].blocks[0].elems =
      fixcat({fixelm(0x80a0, 0, words), fixelm(0x80a2, 0, {fixpt(1, 1)})});
  fixnewcmp(fb, bare, 0, 0, 10, 10);
  spit(dir / "D.PCB", fixwrite103(fb));
  ASSERT_EQ(dmlodall("D.PCB"), 0) << dmlderr();
  char name[64];
  EXPECT_EQ(dmgetdnm(held, name, sizeof name), 0);
  EXPECT_STREQ(name, "VIA30");
  EXPECT_EQ(dmgetdnm(bare, name, sizeof name), 0);
  EXPECT_STREQ(name, "XYZWQ");
  EXPECT_TRUE(ccclean());
}

TEST(Dbsplit, PathsSplitAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* base;
    const char* dir;
    const char* ext;
  };
  const Case cases[] = {
      {"X.PCB", "X", "", ".PCB"},
      {"C:\\BRD\\X.PCB", "X", "C:\\BRD\\", ".PCB"},
      {"a/b.c/x", "x", "a/b.c/", ""},
      {"D:BOARD", "BOARD", "D:", ""},
      {"dir\\x.tar.pcb", "x.tar", "dir\\", ".pcb"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string b, d, e;
    EXPECT_EQ(dmsplpth(c.path, &b, &d, &e), 0);
    EXPECT_EQ(b, c.base) << c.path;
    EXPECT_EQ(d, c.dir) << c.path;
    EXPECT_EQ(e, c.ext) << c.path;
  }
}

// ---- start and end -------------------------------------------------------------

TEST_F(Dbfile, EndReportsAnEmptyStatusAndClearingKeepsTheTables) {
  EXPECT_EQ(dbcget(DBCCMPCAP), 1500);
  EXPECT_EQ(dbcget(DBCMAX1), 0x7fff);
  buildedited();
  ASSERT_EQ(dmclrall(), 0);
  EXPECT_EQ(dbcget(DBCCMPS), 1);
  EXPECT_EQ(dbcget(DBCDEFS), 1);
  EXPECT_EQ(dbcget(DBCPINS), 0);
  Pelword* w = nullptr;
  int n = 0;
  EXPECT_EQ(dmgetsst(&w, &n), 0);
  EXPECT_EQ(dmgetlpm(&w, &n), 0);
  EXPECT_TRUE(ccclean());
  msstatclr();
  EXPECT_EQ(dmend(), 0);
  started = false;
  EXPECT_EQ(msstatcnt(""), 1);
  EXPECT_EQ(Ssymtabl, nullptr);
}

// ---- Ctrl-Break ------------------------------------------------------------------

TEST_F(Dbfile, CtrlBreakWhileABoardIsOpenEndsWithStatus1AndNoSwapFile) {
  dmend();
  started = false;
  setenv("ORVA_EMS_PAGES", "0", 1);
  std::ofstream(dir / "ORVAMEM.$$M") << "DOS 12\n";
  pftestreset();
  vmtestreset();
  EXPECT_EXIT(
      {
        pftestexitthrows(false);
        if (dminit(20) != 0) std::_Exit(10);
        Cmprec* c = nullptr;
        dmgetcmp(0, &c);
        for (int i = 0; i < 2000; i++) {
          int16_t pi;
          Pinrec* p = nullptr;
          if (dmnewpin(c, &pi, &p) != 0) std::_Exit(11);
        }
        if (!fs::exists(dir / "WRKFIL_@.WRK")) std::_Exit(12);
        pfraisebreak();
        pfpoll();
        std::_Exit(13);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(fs::exists(dir / "WRKFIL_@.WRK"));
  // After dmend a break ends the program at once with status 1.
  EXPECT_EXIT(
      {
        pftestexitthrows(false);
        if (dminit(20) != 0 || dmend() != 0) std::_Exit(10);
        pfraisebreak();
        pfpoll();
        std::_Exit(13);
      },
      ::testing::ExitedWithCode(1), "");
  unsetenv("ORVA_EMS_PAGES");
}

TEST_F(Dbfile, BreakRoutinesInstallAndRestore) {
  dmend();
  started = false;
  dmbrkset(nullptr);
  Pfbreak before = pfgetbreak();
  EXPECT_EQ(dmbrkset(nullptr), -1);
  static int calls = 0;
  calls = 0;
  EXPECT_EQ(dmbrkset([]() {
              calls++;
              return 0;
            }),
            0);
  EXPECT_NE(pfgetbreak(), before);
  pfraisebreak();
  pfpoll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dmbrkset(nullptr), 0);
  EXPECT_EQ(pfgetbreak(), before);
}

// ---- killed saves ----------------------------------------------------------------

// A large board: components with pins in nets and items with blocks.
void buildlarge(int ncmp) {
  Defrec* d = nullptr;
  ASSERT_EQ(dmnewdef(&d), 0);
  const int16_t def = d->selfidx;
  Netrec* n = nullptr;
  for (int i = 0; i < 400; i++) {
    ASSERT_EQ(dmnewnet(&n), 0);
    dmcpynam(n->netname, ("N" + std::to_string(i)).c_str(), 8);
  }
  for (int k = 0; k < ncmp; k++) {
    Cmprec* c = nullptr;
    ASSERT_EQ(dmnewcmp(&c), 0);
    c->cmpdef = def;
    for (int j = 0; j < 8; j++) {
      int16_t pi;
      Pinrec* p = nullptr;
      ASSERT_EQ(dmnewpin(c, &pi, &p), 0);
      p->pinx = static_cast<int16_t>(j);
      ASSERT_EQ(dmgetnet((k * 8 + j) % 400, &n), 0);
      ASSERT_EQ(dmlnkpin(n, pi), 0);
    }
    std::vector<Pelword> w = {pw(0x80a8, 0x0100)};
    for (int i = 0; i < 40; i++) w.push_back(pw(k, i));
    Plist l(w);
    ASSERT_EQ(dmnewpic(6, c, static_cast<int>(w.size()), l.head, 19), 0);
  }
}

TEST_F(Dbfile, KilledSavesAlwaysLeaveALoadableBoardOrBackup) {
  buildlarge(1200);
  ASSERT_EQ(dmsavall("K.PCB"), 0);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(dmsavall("K.PCB"), 0);
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  const int pins = dbcget(DBCPINS);
  std::mt19937 rng(20240517);
  std::uniform_int_distribution<long> delay(0, 2 * us + 200);
  int killed = 0;
  for (int round = 0; round < 24; round++) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      char go = 1;
      if (write(fds[1], &go, 1) != 1) _exit(2);
      for (;;)
        if (dmsavall("K.PCB") != 0) _exit(3);
    }
    close(fds[1]);
    char go = 0;
    ASSERT_EQ(read(fds[0], &go, 1), 1);
    close(fds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    if (WIFSIGNALED(st)) killed++;
    else ADD_FAILURE() << "child ended by itself, status " << WEXITSTATUS(st);
    // The board under its name loads whole: the name is never missing. A
    // backup left by a kill between the link and its removal is the same
    // board; a stale temporary file is all else that may be left.
    ASSERT_TRUE(fs::exists(dir / "K.PCB")) << "round " << round;
    ASSERT_EQ(dmlodall("K.PCB"), 0) << "round " << round << ": " << dmlderr();
    EXPECT_EQ(dbcget(DBCPINS), pins) << "round " << round;
    if (fs::exists(dir / "K.$BK")) {
      ASSERT_EQ(dmlodall("K.$BK"), 0) << "round " << round << ": " << dmlderr();
      EXPECT_EQ(dbcget(DBCPINS), pins) << "round " << round;
      fs::remove(dir / "K.$BK");
    }
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "K.PCB" || n == "K.PCB.$$$") << "round " << round << ": " << n;
    }
  }
  EXPECT_GE(killed, 20);
  // The next save replaces a stale temporary file and leaves nothing else.
  ASSERT_EQ(dmsavall("K.PCB"), 0);
  EXPECT_FALSE(fs::exists(dir / "K.PCB.$$$"));
  EXPECT_FALSE(fs::exists(dir / "K.$BK"));
}

}  // namespace

// Walks and queries over boards built by the test board builder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "support/boardbuilder.h"
#include "support/chaincheck.h"

namespace {


bool sameblock(const Bbblock& want, int count, const Pelword* words) {
  if (static_cast<int>(want.size()) != count) return false;
  for (int i = 0; i < count; i++)
    if (want[i].first != words[i].first || want[i].second != words[i].second) return false;
  return true;
}

Cmprec* cmp(int i) {
  Cmprec* c = nullptr;
  dmgetcmp(i, &c);
  return c;
}

Netrec* net(int i) {
  Netrec* n = nullptr;
  dmgetnet(i, &n);
  return n;
}

// A delivered block: its layer and data words.
struct Got {
  int layer;
  Bbblock words;
};

// Every block a picture walk delivers, with the first and next calls given.
template <class First, class Next>
std::vector<Got> drain(First first, Next next, int* last) {
  std::vector<Got> got;
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  int rc = first(&layer, &count, &w);
  while (rc == 0) {
    got.push_back({layer, Bbblock(w, w + count)});
    rc = next(&layer, &count, &w);
  }
  *last = rc;
  return got;
}

// ---- components and nets ---------------------------------------------------

using QueryWalks = Bbtest;

TEST_P(QueryWalks, BoardAloneHasNoComponentsOrNets) {
  Cmprec* c = reinterpret_cast<Cmprec*>(1);
  EXPECT_EQ(dm1stcmp(&c), -1);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(dmnxtcmp(&c), -1);
  EXPECT_EQ(dmsetcmp(cmp(0)), -1);
  Netrec* n = reinterpret_cast<Netrec*>(1);
  EXPECT_EQ(dm1stnet(&n), -1);
  EXPECT_EQ(n, nullptr);
}

TEST_P(QueryWalks, ComponentsInSlotOrderSkippingDeletedAndPadStackHolders) {
  const int16_t d = bbdef("R0805");
  std::vector<int16_t> c;
  for (int i = 0; i < 6; i++) c.push_back(bbcmp(d, 0, 0, 10, 10, nullptr, i == 3 ? 0x80 : 0));
  ASSERT_EQ(dmdelcmp(cmp(c[1])), 0);
  // Deleted slot 1 of the list, pad-stack holder at 3: walk gives 0, 2, 4, 5.
  std::vector<int> seen;
  Cmprec* p = nullptr;
  for (int rc = dm1stcmp(&p); rc == 0; rc = dmnxtcmp(&p)) seen.push_back(p->selfidx);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{c[0], c[2], c[4], c[5]}));
  EXPECT_EQ(dmcurs.cmpcur, -1);
  EXPECT_EQ(dmnxtcmp(&p), -1);  // a cursor at -1 stays at the end

  // dmsetcmp: continue after a given component; refused on holders and deleted ones.
  ASSERT_EQ(dmsetcmp(cmp(c[2])), 0);
  ASSERT_EQ(dmnxtcmp(&p), 0);
  EXPECT_EQ(p->selfidx, c[4]);
  EXPECT_EQ(dmcurs.cmpprv, c[2]);
  EXPECT_EQ(dmsetcmp(cmp(c[3])), -1);
  EXPECT_EQ(dmcurs.cmpcur, -1);
  Cmprec* dead = nullptr;
  dmgetcmp(c[1], &dead);
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(dmsetcmp(dead), -1);
  EXPECT_EQ(dmsetcmp(nullptr), -99);
}

TEST_P(QueryWalks, NetsInSlotOrderSkippingDeleted) {
  std::vector<int16_t> n;
  for (const char* name : {"GND", "VCC", "A0", "A1", "CLK"}) n.push_back(bbnet(name));
  ASSERT_EQ(dmdelnet(net(n[1])), 0);
  ASSERT_EQ(dmdelnet(net(n[4])), 0);
  std::vector<std::string> seen;
  Netrec* p = nullptr;
  for (int rc = dm1stnet(&p); rc == 0; rc = dmnxtnet(&p)) seen.emplace_back(p->netname, strnlen(p->netname, 8));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"GND", "A0", "A1"}));
  // After the end the cursor is -1 again, so a further step starts over.
  ASSERT_EQ(dmnxtnet(&p), 0);
  EXPECT_EQ(p->selfidx, n[0]);
}

// ---- pins ------------------------------------------------------------------

TEST_P(QueryWalks, PinChainsOfComponentsAndNets) {
  const int16_t a = bbcmp(-1, 0, 0, 10, 10);
  const int16_t b = bbcmp(-1, 0, 0, 10, 10);
  const int16_t n = bbnet("SIG");
  const int16_t a1 = bbpin(a, "1", 0, 0, n);
  const int16_t b1 = bbpin(b, "1", 5, 0, n);
  const int16_t a2 = bbpin(a, "2", 10, 0);
  const int16_t a3 = bbpin(a, "3", 20, 0, n);
  ASSERT_TRUE(ccclean());

  // Component pins in the order they were added; net pins last linked first.
  auto walk = [](int sel, const Cmprec* c, const Netrec* nt) {
    std::vector<int> got;
    int16_t i;
    Pinrec* p = nullptr;
    for (int rc = dm1stpin(sel, c, nt, &i, &p); rc == 0; rc = dmnxtpin(sel, c, nt, &i, &p)) {
      EXPECT_EQ(p->selfidx, i);
      got.push_back(i);
    }
    return got;
  };
  EXPECT_EQ(walk(DMSELCMP, cmp(a), nullptr), (std::vector<int>{a1, a2, a3}));
  EXPECT_EQ(walk(DMSELNET, nullptr, net(n)), (std::vector<int>{a3, b1, a1}));
  EXPECT_TRUE(walk(DMSELCMP, cmp(0), nullptr).empty());

  // A component pin walk nested in a net pin walk: each keeps its own cursor.
  std::vector<std::pair<int, int>> pairs;
  int16_t ni, ci;
  Pinrec* p = nullptr;
  for (int rn = dm1stpin(DMSELNET, nullptr, net(n), &ni, &p); rn == 0;
       rn = dmnxtpin(DMSELNET, nullptr, net(n), &ni, &p)) {
    const int owner = p->pincmp;
    for (int rc = dm1stpin(DMSELCMP, cmp(owner), nullptr, &ci, &p); rc == 0;
         rc = dmnxtpin(DMSELCMP, cmp(owner), nullptr, &ci, &p))
      pairs.emplace_back(ni, ci);
  }
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{a3, a1}, {a3, a2}, {a3, a3}, {b1, b1}, {a1, a1}, {a1, a2}, {a1, a3}}));
}

TEST_P(QueryWalks, PinWalkRefusals) {
  const int16_t a = bbcmp(-1, 0, 0, 10, 10);
  const int16_t n = bbnet("N1");
  const int16_t m = bbnet("N2");
  const int16_t a1 = bbpin(a, "1", 0, 0, n);
  bbpin(a, "2", 0, 0, n);
  int16_t i;
  Pinrec* p = nullptr;
  EXPECT_EQ(dm1stpin(6, cmp(a), net(n), &i, &p), -99);
  EXPECT_EQ(dm1stpin(DMSELCMP, nullptr, net(n), &i, &p), -99);
  EXPECT_EQ(dmnxtpin(DMSELNET, nullptr, net(n), &i, &p), -1);  // no cursor yet

  // The cursor's pin moved to another net between two steps.
  ASSERT_EQ(dm1stpin(DMSELNET, nullptr, net(n), &i, &p), 0);
  const int16_t first = i;
  ASSERT_EQ(dmunlpin(first), 0);  // unlinking resets the walk that stood on it
  EXPECT_EQ(dmnxtpin(DMSELNET, nullptr, net(n), &i, &p), -1);
  ASSERT_EQ(dm1stpin(DMSELNET, nullptr, net(n), &i, &p), 0);
  Pinrec* q = nullptr;
  ASSERT_EQ(dmgetpin(i, &q), 0);
  q->pinnet = m;  // moved behind the walk's back
  EXPECT_EQ(dmnxtpin(DMSELNET, nullptr, net(n), &i, &p), -99);

  // The owner of a pin; a pin that cannot be fetched.
  Cmprec* o = nullptr;
  ASSERT_EQ(dmowncmp(a1, &o), 0);
  EXPECT_EQ(o->selfidx, a);
  EXPECT_EQ(dmowncmp(999, &o), -99);
}

TEST_P(QueryWalks, CyclicPinChainEndsTheWalk) {
  const int16_t a = bbcmp(-1, 0, 0, 10, 10);
  const int16_t p1 = bbpin(a, "1", 0, 0);
  bbpin(a, "2", 0, 0);
  const int16_t p3 = bbpin(a, "3", 0, 0);
  Pinrec* q = nullptr;
  ASSERT_EQ(dmgetpin(p3, &q), 0);
  q->nxtcpin = p1;  // a damaged board: the chain loops
  int16_t i;
  Pinrec* p = nullptr;
  int rc = dm1stpin(DMSELCMP, cmp(a), nullptr, &i, &p);
  int steps = 0;
  while (rc == 0 && steps < 100000) {
    rc = dmnxtpin(DMSELCMP, cmp(a), nullptr, &i, &p);
    steps++;
  }
  EXPECT_EQ(rc, -99);
  EXPECT_LE(steps, dmtctl[DMPIN].used);
  q = nullptr;
  ASSERT_EQ(dmgetpin(p3, &q), 0);
  q->nxtcpin = -1;
}

// ---- pictures --------------------------------------------------------------

TEST_P(QueryWalks, NetPicturesAllLayersInChainOrderAndOneLayer) {
  const int16_t n = bbnet("SIG");
  const Bbblock b1 = bbpoints(PETRACE, 4, 100), b2 = bbpoints(PETRACE, 20, 200);
  const Bbblock b3 = bbpoints(PEVIAS, 2, 300), b4 = bbpoints(PETRACE, 1, 400);
  bbitem(11, n, 3, {b1, b2});
  bbitem(11, n, 5, {b3, b4});
  ASSERT_TRUE(ccclean());
  int last = 0;
  auto all = drain([&](int* l, int* c, Pelword** w) { return dm1snpic(net(n), DMDIRALL, l, c, w); },
                   [&](int* l, int* c, Pelword** w) { return dmnxnpic(net(n), DMDIRALL, l, c, w); }, &last);
  EXPECT_EQ(last, -1);
  ASSERT_EQ(all.size(), 4u);
  const Bbblock* want[] = {&b1, &b2, &b3, &b4};
  const int layers[] = {3, 3, 5, 5};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(all[i].layer, layers[i]);
    EXPECT_TRUE(sameblock(*want[i], static_cast<int>(all[i].words.size()), all[i].words.data())) << i;
  }
  EXPECT_EQ(dmcurs.netpic.item, -1);

  int layer = 5;
  auto one = drain([&](int* l, int* c, Pelword** w) { *l = layer; return dm1snpic(net(n), DMDIRLYR, l, c, w); },
                   [&](int* l, int* c, Pelword** w) { return dmnxnpic(net(n), DMDIRLYR, l, c, w); }, &last);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_TRUE(sameblock(b3, static_cast<int>(one[0].words.size()), one[0].words.data()));
  EXPECT_TRUE(sameblock(b4, static_cast<int>(one[1].words.size()), one[1].words.data()));

  int l = 7, c = 0;
  Pelword* w = nullptr;
  EXPECT_EQ(dm1snpic(net(n), DMDIRLYR, &l, &c, &w), -1);  // nothing on layer 7
  EXPECT_EQ(dm1snpic(net(n), 0, &l, &c, &w), -99);
  EXPECT_EQ(dm1snpic(net(n), 2, &l, &c, &w), -99);
}

TEST_P(QueryWalks, DefinitionPicturesKeepToTheirKind) {
  const int16_t d = bbdef("DIP8");
  const int16_t a = bbcmp(d, 0, 0, 100, 100);
  const Bbblock k9a = bbpoints(PEWLINE, 3, 10), k18 = bbpoints(PEPOLY, 4, 20), k9b = bbpoints(PETEXT, 2, 30);
  bbitem(9, d, 1, {k9a});
  bbitem(18, d, 1, {k18});
  bbitem(9, d, 2, {k9b});
  int last = 0;
  auto nine = drain([&](int* l, int* c, Pelword** w) { return dm1scpic(9, cmp(a), DMDIRALL, l, c, w); },
                    [&](int* l, int* c, Pelword** w) { return dmnxcpic(9, cmp(a), DMDIRALL, l, c, w); }, &last);
  EXPECT_EQ(last, -1);
  ASSERT_EQ(nine.size(), 2u);
  EXPECT_EQ(nine[0].layer, 1);
  EXPECT_TRUE(sameblock(k9a, static_cast<int>(nine[0].words.size()), nine[0].words.data()));
  EXPECT_EQ(nine[1].layer, 2);
  EXPECT_TRUE(sameblock(k9b, static_cast<int>(nine[1].words.size()), nine[1].words.data()));

  int l = 1, c = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dm1scpic(18, cmp(a), DMDIRLYR, &l, &c, &w), 0);
  EXPECT_TRUE(sameblock(k18, c, w));
  EXPECT_EQ(dmnxcpic(18, cmp(a), DMDIRLYR, &l, &c, &w), -1);
  EXPECT_EQ(dm1scpic(11, cmp(a), DMDIRALL, &l, &c, &w), -99);
  EXPECT_EQ(dm1scpic(6, cmp(a), DMDIRALL, &l, &c, &w), -99);
  const int16_t bare = bbcmp(-1, 0, 0, 1, 1);
  EXPECT_EQ(dm1scpic(9, cmp(bare), DMDIRALL, &l, &c, &w), -1);

  // A step for another definition than the one the walk started on.
  const int16_t d2 = bbdef("SO8");
  const int16_t b = bbcmp(d2, 0, 0, 1, 1);
  ASSERT_EQ(dm1scpic(9, cmp(a), DMDIRALL, &l, &c, &w), 0);
  EXPECT_EQ(dmnxcpic(9, cmp(b), DMDIRALL, &l, &c, &w), -99);
}

TEST_P(QueryWalks, ComponentItemsAndParameters) {
  const int16_t d = bbdef("CONN");
  const int16_t a = bbcmp(d, 0, 0, 100, 100, "J1");
  const Bbblock i1 = bbpoints(PEATTR, 5, 1), i2 = bbpoints(PEATTR, 17, 2), i3 = bbpoints(PEATTR, 1, 3);
  const Bbblock pp = bbpoints(PECPARM, 4, 9);
  bbitem(6, a, 126, {i1, i2});
  bbitem(6, a, 4, {i3});
  bbitem(17, d, 126, {pp});
  int last = 0;
  auto six = drain([&](int* l, int* c, Pelword** w) { return dm1sppic(6, cmp(a), DMDIRALL, l, c, w); },
                   [&](int* l, int* c, Pelword** w) { return dmnxppic(6, cmp(a), DMDIRALL, l, c, w); }, &last);
  ASSERT_EQ(six.size(), 3u);
  EXPECT_TRUE(sameblock(i2, static_cast<int>(six[1].words.size()), six[1].words.data()));
  EXPECT_EQ(six[2].layer, 4);

  // The kind-17 walk runs beside a kind-6 walk: one cursor per kind.
  int l6 = 0, c6 = 0, l17 = 0, c17 = 0;
  Pelword *w6 = nullptr, *w17 = nullptr;
  ASSERT_EQ(dm1sppic(6, cmp(a), DMDIRALL, &l6, &c6, &w6), 0);
  ASSERT_EQ(dm1sppic(17, cmp(a), DMDIRALL, &l17, &c17, &w17), 0);
  EXPECT_TRUE(sameblock(pp, c17, w17));
  ASSERT_EQ(dmnxppic(6, cmp(a), DMDIRALL, &l6, &c6, &w6), 0);
  EXPECT_TRUE(sameblock(i2, c6, w6));
  EXPECT_EQ(dmnxppic(17, cmp(a), DMDIRALL, &l17, &c17, &w17), -1);

  EXPECT_EQ(dm1sppic(7, cmp(a), DMDIRALL, &l6, &c6, &w6), -1);
  EXPECT_EQ(dm1sppic(8, cmp(a), DMDIRALL, &l6, &c6, &w6), -1);
  EXPECT_EQ(dm1sppic(9, cmp(a), DMDIRALL, &l6, &c6, &w6), -99);

  // dmwlkpic: one step at a time along the chain the kind selects.
  int16_t idx;
  Picrec* it = nullptr;
  ASSERT_EQ(dmwlkpic(6, a, -1, &idx, &it), 0);
  const int16_t firstitem = idx;
  ASSERT_EQ(dmwlkpic(6, a, firstitem, &idx, &it), 0);
  EXPECT_EQ(it->piclayer, 4);
  EXPECT_EQ(dmwlkpic(6, a, idx, &idx, &it), -1);
  ASSERT_EQ(dmwlkpic(17, d, -1, &idx, &it), 0);
  EXPECT_EQ(it->pickind, 17);
  EXPECT_EQ(dmwlkpic(7, a, -1, &idx, &it), -1);
  EXPECT_EQ(dmwlkpic(12, d, -1, &idx, &it), -99);
  EXPECT_EQ(dmwlkpic(6, 0, -1, &idx, &it), -1);  // the board has no items
}

TEST_P(QueryWalks, DeletingTheItemUnderAWalkResetsIt) {
  const int16_t n = bbnet("SIG");
  bbitem(11, n, 3, {bbpoints(PETRACE, 2, 1), bbpoints(PETRACE, 2, 2)});
  int l = 0, c = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dm1snpic(net(n), DMDIRALL, &l, &c, &w), 0);
  ASSERT_EQ(dmdelnps(net(n)), 0);
  EXPECT_EQ(dmcurs.netpic.item, -1);
  EXPECT_EQ(dmnxnpic(net(n), DMDIRALL, &l, &c, &w), -1);
  EXPECT_TRUE(ccclean());
}

INSTANTIATE_TEST_SUITE_P(Modes, QueryWalks, ::testing::ValuesIn(bbmodes()), bbmodename);

// ---- names and attributes --------------------------------------------------

using NameQueries = Bbboard;

TEST_F(NameQueries, ReferenceDesignatorAndDefinitionName) {
  const int16_t d = bbdef("R1206");
  const int16_t a = bbcmp(d, 0, 0, 10, 10, "R12");
  const int16_t b = bbcmp(-1, 0, 0, 10, 10);
  char name[16];
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(dmgacnam(cmp(a), name, sizeof name), 0);
  EXPECT_STREQ(name, "R12");
  EXPECT_EQ(std::string(name, 8), std::string("R12\0    ", 8));  // the 8-character field
  EXPECT_EQ(dmgacnam(cmp(b), name, sizeof name), -1);
  EXPECT_EQ(std::string(name, 8), std::string("\0       ", 8));

  int layer = -1, count = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dmgtcnam(cmp(a), &layer, &count, &w), 0);
  EXPECT_EQ(w[0].first, PEREFDES);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(dmgtcnam(cmp(b), &layer, &count, &w), -1);

  char text[32];
  ASSERT_EQ(dmgexnam(cmp(a), text, sizeof text), 0);
  EXPECT_STREQ(text, "R1206");
  ASSERT_EQ(dmgetdnm(d, text, sizeof text), 0);
  EXPECT_STREQ(text, "R1206");
  EXPECT_EQ(dmgexnam(cmp(b), text, sizeof text), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(dmgetdnm(0, text, sizeof text), -1);  // the board's definition has no name
  EXPECT_EQ(dmgetdnm(-1, text, sizeof text), -99);
  EXPECT_EQ(dmgetdnm(DMDEFCAP, text, sizeof text), -99);
  EXPECT_EQ(dmgetdnm(DMDEFCAP - 1, text, sizeof text), -99);  // beyond the slots in use

  // The board: the current file name.
  EXPECT_EQ(dmgexnam(cmp(0), text, sizeof text), -1);
  ASSERT_EQ(dmputdnm(cmp(0), "x.pcb"), 0);
  ASSERT_EQ(dmgexnam(cmp(0), text, sizeof text), 0);
  EXPECT_STREQ(text, "x.pcb");
}

// Long names into small buffers: never a byte past the size, always ended.
TEST_F(NameQueries, NameQueriesKeepToTheBufferSize) {
  const std::string longname(300, 'Q');
  const int16_t d = bbdef(longname.c_str());
  const int16_t a = bbcmp(d, 0, 0, 10, 10, "U1234567890ABCDEFGHIJ");
  ASSERT_EQ(dmputdnm(cmp(0), ("C:\\BOARDS\\" + longname + ".PCB").c_str()), 0);

  struct Case {
    const char* what;
    int (*call)(const Cmprec*, char*, int);
    int cmpidx;
    std::string want;  // the full text
  } cases[] = {
      {"dmgacnam", dmgacnam, a, "U1234567890ABCDEFGHIJ"},
      {"dmgexnam def", dmgexnam, a, longname},
      {"dmgexnam board", dmgexnam, 0, "C:\\BOARDS\\" + longname + ".PCB"},
  };
  for (const Case& k : cases) {
    for (int size : {1, 2, 5, 8, 9, 22, 400}) {
      std::vector<char> buf(static_cast<size_t>(size) + 16, '#');
      ASSERT_EQ(k.call(cmp(k.cmpidx), buf.data(), size), 0) << k.what;
      const size_t keep = std::min(k.want.size(), static_cast<size_t>(size - 1));
      EXPECT_EQ(std::string(buf.data()), k.want.substr(0, keep)) << k.what << " size " << size;
      for (size_t i = static_cast<size_t>(size); i < buf.size(); i++) ASSERT_EQ(buf[i], '#') << k.what << " size " << size;
    }
  }
  std::vector<char> buf(40, '#');
  ASSERT_EQ(dmgetdnm(d, buf.data(), 10), 0);
  EXPECT_EQ(std::string(buf.data()), longname.substr(0, 9));
  EXPECT_EQ(buf[10], '#');
  EXPECT_EQ(dmgacnam(cmp(a), buf.data(), 0), 0);  // size 0: nothing written
  EXPECT_EQ(buf[0], 'Q');
}

// A name read back compares equal with its field however the field is padded
// (blanks or NULs after the text), and unequal with another name.
TEST_F(NameQueries, NamesReadBackMatchPaddedFields) {
  const int16_t n = bbnet("CLK");
  bbcmp(bbdef("R0603"), 0, 0, 1, 1, "C7");
  const int16_t c = bbcmp(bbdef("C0603"), 0, 0, 1, 1, "C8");
  const char* fields[] = {"C8\0\0\0\0\0\0", "C8      ", "C8\0     "};
  // Finding a component by its reference designator by walking the components.
  for (const char* f : fields) {
    int found = -1;
    Cmprec* p = nullptr;
    char name[9];
    for (int rc = dm1stcmp(&p); rc == 0; rc = dmnxtcmp(&p))
      if (dmgacnam(p, name, sizeof name) == 0 && dmcmpnam(name, f, 8) == 0) found = p->selfidx;
    EXPECT_EQ(found, c);
  }
  int found = -1;
  Cmprec* p = nullptr;
  char name[9];
  for (int rc = dm1stcmp(&p); rc == 0; rc = dmnxtcmp(&p))
    if (dmgacnam(p, name, sizeof name) == 0 && dmcmpnam(name, "C9", 8) == 0) found = p->selfidx;
  EXPECT_EQ(found, -1);
  // A net's name field against a blank-padded key.
  EXPECT_EQ(dmcmpnam(net(n)->netname, "CLK     ", 8), 0);
}

// Name items that are not what their owner expects are failures, not names.
TEST_F(NameQueries, MalformedNameItemsFail) {
  const int16_t d = bbdef("GOOD");
  const int16_t a = bbcmp(d, 0, 0, 1, 1, "R1");
  const int16_t b = bbcmp(d, 0, 0, 1, 1);
  char text[16];
  Picrec* it = nullptr;
  ASSERT_EQ(dmgetpic(cmp(a)->namepic, &it), 0);
  it->picowner = b;  // another component's name item
  EXPECT_EQ(dmgacnam(cmp(a), text, sizeof text), -99);
  EXPECT_STREQ(text, "");
  it->picowner = a;
  it->pickind = 6;  // not a name item
  EXPECT_EQ(dmgacnam(cmp(a), text, sizeof text), -99);
  it->pickind = 16;
  ASSERT_EQ(dmgacnam(cmp(a), text, sizeof text), 0);

  // A definition name item whose element is not PENAME.
  const int16_t e = bbdef(nullptr);
  bbitem(12, e, 0, {bbpoints(PETEXT, 2, 1)});
  std::strcpy(text, "junk");
  EXPECT_EQ(dmgetdnm(e, text, sizeof text), -99);
  EXPECT_STREQ(text, "");
}

// A name that fills its data words without a NUL ends with its element: the
// opcode word of the element after it is not part of the name.
TEST_F(NameQueries, DefinitionNameEndsWithItsElement) {
  const int16_t e = bbdef(nullptr);
  Bbblock b = {Pelword{PENAME, 0}};
  Pelword w;
  std::memcpy(&w, "ABCD", 4);
  b.push_back(w);
  std::memcpy(&w, "EFGH", 4);
  b.push_back(w);
  const Bbblock next = bbpoints(PETEXT, 2, 1);
  b.insert(b.end(), next.begin(), next.end());
  bbitem(12, e, 0, {b});
  char text[64];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(dmgetdnm(e, text, sizeof text), 0);
  EXPECT_STREQ(text, "ABCDEFGH");
  const int16_t a = bbcmp(e, 0, 0, 1, 1);
  ASSERT_EQ(dmgexnam(cmp(a), text, sizeof text), 0);
  EXPECT_STREQ(text, "ABCDEFGH");
  // A name whose element is the block's last: its words, nothing after them.
  const int16_t f = bbdef(nullptr);
  bbitem(12, f, 0, {Bbblock(b.begin(), b.begin() + 3)});
  ASSERT_EQ(dmgetdnm(f, text, sizeof text), 0);
  EXPECT_STREQ(text, "ABCDEFGH");
}

TEST_F(NameQueries, DefinitionAttributes) {
  const int16_t d = bbdef("X");
  Defrec* dr = dmdefptr(d);
  dr->defattr = 12000;
  dr->defkind = 45;
  dr->defflags = 0x05;
  const int16_t a = bbcmp(d, 0, 0, 1, 1);
  const int16_t b = bbcmp(-1, 0, 0, 1, 1);
  const std::tuple<int, int, int> rows[] = {{DMATRATTR, 0, 12000}, {DMATRKIND, 0, 45}, {DMATRFLAGS, 0, 5},
                                            {16, -99, 7}, {12, -99, 7}};
  for (auto [sel, rc, value] : rows) {
    int v = 7;
    EXPECT_EQ(dmgetatr(cmp(a), sel, &v), rc) << sel;
    EXPECT_EQ(v, value) << sel;
  }
  int v = 7;
  EXPECT_EQ(dmgetatr(cmp(b), DMATRATTR, &v), -1);
  EXPECT_EQ(v, -1);
}

}  // namespace

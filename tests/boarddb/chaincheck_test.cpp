// The chain checker must see each kind of damage it promises to report: one
// small board per row, damaged in one place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "support/boardbuilder.h"
#include "support/chaincheck.h"

namespace {

// What the rows damage.
struct Board {
  // Record indices rather than pointers, so each damage function fetches its record afresh through
  // pin, cmp or item.
  int16_t d, a, b, n, p1, p2, p3, item, name;
};

// Pins 1 and 2 share net N so that a net chain can be cut between them; pin 3 gets no net. The
// item is given two blocks, which makes a stored nblocks of 1 wrong. The name item is read back
// from the component record.
Board build() {
  Board k;
  k.d = bbdef("DEF");
  k.a = bbcmp(k.d, 0, 0, 1, 1, "A1");
  k.b = bbcmp(k.d, 0, 0, 1, 1);
  k.n = bbnet("N");
  k.p1 = bbpin(k.a, "1", 0, 0, k.n);
  k.p2 = bbpin(k.a, "2", 0, 0, k.n);
  k.p3 = bbpin(k.a, "3", 0, 0);
  k.item = bbitem(6, k.a, 126, {bbpoints(PEATTR, 3, 1), bbpoints(PEATTR, 20, 2)});
  Cmprec* c = nullptr;
  dmgetcmp(k.a, &c);
  k.name = c->namepic;
  return k;
}

// The status is dropped and the result is used unchecked by the rows, so the index must name a
// live pin.
Pinrec* pin(int i) {
  Pinrec* p = nullptr;
  dmgetpin(i, &p);
  return p;
}
Cmprec* cmp(int i) {
  Cmprec* c = nullptr;
  dmgetcmp(i, &c);
  return c;
}
Picrec* item(int i) {
  Picrec* p = nullptr;
  dmgetpic(i, &p);
  return p;
}

using ChainCheck = Bbboard;

TEST_F(ChainCheck, CleanBoardHasNoFindings) {
  build();
  EXPECT_TRUE(ccclean());
}

TEST_F(ChainCheck, EachDamageIsReported) {
  struct Row {
    const char* want;  // a piece of the expected finding
    std::function<void(const Board&)> damage;
  };
  // Each row writes record fields, counters or the free list directly, or frees a record that is
  // still linked, leaving the other side of the relation unchanged.
  const Row rows[] = {
      {"pin link to freed pin", [](const Board& k) { dmfrepin(k.p3); }},
      {"names component", [](const Board& k) { pin(k.p2)->pincmp = k.b; }},
      {"reached again", [](const Board& k) { pin(k.p3)->nxtcpin = k.p1; }},
      {"on no component chain", [](const Board& k) { pin(k.p2)->nxtcpin = -1; }},
      {"not on the chain of its net", [](const Board& k) { pin(k.p2)->nxtnpin = -1; }},
      {"count of nets", [](const Board&) { dbcset(DBCNETS, dbcget(DBCNETS) + 1); }},
      {"count of pins", [](const Board&) { dbcset(DBCPINS, dbcget(DBCPINS) - 1); }},
      {"cmpdef", [](const Board& k) { cmp(k.b)->cmpdef = 77; }},
      {"owned by", [](const Board& k) { item(k.item)->picowner = k.b; }},
      {"of kind", [](const Board& k) { item(k.name)->pickind = 6; }},
      {"on no chain", [](const Board& k) { cmp(k.a)->firstpic = -1; }},
      {"item link to freed item", [](const Board& k) { dmfrepic(k.item); }},
      {"nblocks", [](const Board& k) { item(k.item)->nblocks = 1; }},
      {"ends naming item", [](const Board& k) {
         // The first word's second half serves as the block's word count: with 12 there, w[11] is
         // the last word, whose second half is overwritten with another item's index.
         Pelword* w = nullptr;
         dmgetblk(item(k.name)->firstblk, &w);
         w[w[0].second - 1].second = k.item;
         dmbcdirt(item(k.name)->firstblk);
       }},
      {"selfidx", [](const Board& k) { pin(k.p3)->selfidx = 5000; }},
      {"free list", [](const Board& k) { dmtctl[DMPIN].freehead = k.p3; }},
  };
  for (const Row& r : rows) {
    // Damage would carry over into the next row, so each row starts from a new board.
    bbend();
    ASSERT_TRUE(bbstart());
    const Board k = build();
    // Shows that the findings below come from the damage alone.
    ASSERT_TRUE(ccclean());
    r.damage(k);
    const std::vector<std::string> f = ccfind();
    bool hit = false;
    // One damage may yield several findings; a single match is enough.
    for (const auto& s : f) hit |= s.find(r.want) != std::string::npos;
    EXPECT_TRUE(hit) << "no finding with \"" << r.want << "\"; findings: " << ::testing::PrintToString(f);
  }
}

}  // namespace

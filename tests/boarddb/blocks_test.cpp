// The block cache, block and word editing, item contents and the part
// routines of element lists, on a record store started directly (memory
// manager and board component made by hand), in both memory modes. Pieces
// are read back raw through the record store and checked word for word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "vmfixture.h"

namespace {

using vmtest::get16;
using vmtest::Mode;

Pelword W(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

std::string hex(const std::vector<Pelword>& v) {
  std::string s;
  char buf[32];
  for (Pelword w : v) {
    std::snprintf(buf, sizeof buf, "(%04x,%04x)", static_cast<uint16_t>(w.first), static_cast<uint16_t>(w.second));
    s += buf;
  }
  return s;
}

#define EXPECT_WORD(a, b) EXPECT_EQ(hex({a}), hex({b}))

struct Pts {
  Dmptnode* head = nullptr;
  Pts() = default;
  explicit Pts(const std::vector<Pelword>& v) {
    for (Pelword w : v) EXPECT_EQ(0, dmaddpt(&head, w.first, w.second));
  }
  ~Pts() { dmfrepts(&head); }
};

struct Blocks : vmtest::VmMode {
  Cmprec* board = nullptr;

  void SetUp() override {
    VmMode::SetUp();
    ASSERT_EQ(0, vminit(0));
    ASSERT_EQ(0, dmnewcmp(&board));
    ASSERT_EQ(0, board->selfidx);
    ASSERT_EQ(0, dmbcinit());
    dmrstcur();
  }
  void TearDown() override {
    dmbcfree();
    VmMode::TearDown();
  }

  // A new block holding the data words; its handle.
  int16_t mkblock(const std::vector<Pelword>& data) {
    int16_t h = -1;
    Pelword* w = nullptr;
    EXPECT_EQ(0, dmnewblk(static_cast<int>(data.size()) + 3, &h, &w));
    if (w) std::copy(data.begin(), data.end(), w + 2);
    return h;
  }
  // The block's words as the cache gives them.
  std::vector<Pelword> content(int h) {
    Pelword* w = nullptr;
    EXPECT_EQ(0, dmgetblk(h, &w));
    if (!w) return {};
    return std::vector<Pelword>(w, w + w[0].second);
  }
  // Pushes every cached block out by loading three fresh blocks.
  void evictall() {
    for (int k = 0; k < DMBCNODES; k++) mkblock({W(0, 0)});
  }
  // The pieces of a block read raw: their words in order and their counts.
  std::vector<Pelword> pieces(int h, std::vector<int>* counts = nullptr) {
    std::vector<Pelword> out;
    for (int i = h, steps = 0; i != -1 && steps < 40000; steps++) {
      void* p = nullptr;
      EXPECT_EQ(0, dmgetrec(DMBLK, i, &p));
      if (!p) break;
      const auto* b = static_cast<const Blkrec*>(p);
      EXPECT_GE(b->selfidx, 0);
      if (counts) counts->push_back(b->count);
      for (int k = 0; k < b->count; k++) out.push_back(b->words[k]);
      i = b->next;
    }
    return out;
  }
  static std::vector<Pelword> framed(const std::vector<Pelword>& data, int seq = 0, Pelword end = W(0x8005, -1)) {
    std::vector<Pelword> b{W(0x8003, static_cast<int>(data.size()) + 3), W(0x8006, seq)};
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(end);
    return b;
  }
  static std::vector<Pelword> seqdata(int n, int base) {
    std::vector<Pelword> d;
    for (int k = 0; k < n; k++) d.push_back(W(base + k, -(base + k)));
    return d;
  }
  // Live pieces in the store.
  static int livepieces() {
    int n = 0;
    for (int i = 0; i < dmtctl[DMBLK].used; i++) {
      void* p = nullptr;
      if (dmgetrec(DMBLK, i, &p) == 0 && static_cast<const Blkrec*>(p)->selfidx >= 0) n++;
    }
    return n;
  }
  // Cache nodes that hold the handle.
  static int nodesholding(int h) {
    int n = 0;
    Blkcache* c = dmbcs.head;
    for (int k = 0; c && k < DMBCNODES; k++, c = c->next) n += c->handle == h;
    return n;
  }
  Picrec item(int i) {
    Picrec* p = nullptr;
    EXPECT_EQ(0, dmgetpic(i, &p));
    return p ? *p : Picrec{};
  }
  // Hangs a new item of the kind, owner and layer with one block of the data
  // words in front of the chain at *head.
  int16_t hang(int16_t* head, int kind, int owner, int layer, const std::vector<Pelword>& data) {
    int16_t it = -1;
    EXPECT_EQ(0, dmnewitm(&it));
    const int16_t h = mkblock(data);
    Pelword* w = nullptr;
    EXPECT_EQ(0, dmgetblk(h, &w));
    w[1] = W(0x8006, 1);
    w[w[0].second - 1] = W(0x8005, it);
    dmbcdirt(h);
    Picrec* p = nullptr;
    EXPECT_EQ(0, dmgetpic(it, &p));
    p->firstblk = h;
    p->pickind = static_cast<uint8_t>(kind);
    p->picowner = static_cast<int16_t>(owner);
    p->piclayer = static_cast<uint8_t>(layer);
    p->nblocks = 1;
    p->nxtpic = *head;
    dmdirpic(it);
    *head = it;
    return it;
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, Blocks, ::testing::Values(Mode::ems, Mode::conv), vmtest::modename);

// ---- cache -----------------------------------------------------------------

TEST_P(Blocks, NewBlockFrameAndItsPiecesByteForByte) {
  const int16_t h = mkblock(seqdata(13, 1));  // n = 16: pieces of 15 and 1 words
  EXPECT_EQ(hex(framed(seqdata(13, 1))), hex(content(h)));
  evictall();
  void* p = nullptr;
  ASSERT_EQ(0, dmgetrec(DMBLK, h, &p));
  const auto* b = static_cast<const uint8_t*>(p);
  const int16_t second = get16(b, 0);
  EXPECT_EQ(h, get16(b, 2));
  EXPECT_EQ(15, get16(b, 4));
  const uint8_t head[8] = {0x03, 0x80, 0x10, 0x00, 0x06, 0x80, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(b + 6, head, 8));
  EXPECT_EQ(1, get16(b, 6 + 8));   // first data word (1, -1)
  EXPECT_EQ(-1, get16(b, 6 + 10));
  ASSERT_GE(second, 0);
  ASSERT_EQ(0, dmgetrec(DMBLK, second, &p));
  const auto* c = static_cast<const uint8_t*>(p);
  EXPECT_EQ(-1, get16(c, 0));
  EXPECT_EQ(1, get16(c, 4));
  const uint8_t end[4] = {0x05, 0x80, 0xff, 0xff};
  EXPECT_EQ(0, std::memcmp(c + 6, end, 4));
}

TEST_P(Blocks, FourthLoadReusesTheLeastRecentlyUsedBuffer) {
  const int16_t a = mkblock(seqdata(4, 10)), b = mkblock(seqdata(4, 20));
  const int16_t c = mkblock(seqdata(4, 30)), d = mkblock(seqdata(4, 40));
  evictall();
  dmsetmod(1);  // read-only: loads do not mark dirty
  Pelword *wa, *wb, *wc, *wd;
  ASSERT_EQ(0, dmgetblk(a, &wa));
  ASSERT_EQ(0, dmgetblk(b, &wb));
  ASSERT_EQ(0, dmgetblk(c, &wc));
  // A changed and marked dirty: its pieces are rewritten when D takes its buffer.
  wa[2] = W(777, 778);
  ASSERT_EQ(0, dmbcdirt(a));
  EXPECT_EQ(a, dmbclast());
  ASSERT_EQ(0, dmgetblk(d, &wd));
  EXPECT_EQ(wa, wd);
  EXPECT_EQ(d, dmblkhnd(wd + 2));
  EXPECT_EQ(b, dmblkhnd(wb + 2));
  EXPECT_EQ(c, dmblkhnd(wc + 2));
  EXPECT_WORD(W(777, 778), pieces(a)[2]);
  // B is now the least recently used; a change to it without the mark is lost.
  wb[2] = W(555, 556);
  ASSERT_EQ(0, dmgetblk(a, &wa));
  EXPECT_EQ(wa, wb);
  EXPECT_WORD(W(20, -20), pieces(b)[2]);
  EXPECT_WORD(W(20, -20), content(b)[2]);
  // In mark-on-fetch mode every load marks dirty: the change survives.
  dmsetmod(0);
  ASSERT_EQ(0, dmgetblk(c, &wc));
  wc[3] = W(333, 334);
  evictall();
  EXPECT_WORD(W(333, 334), pieces(c)[3]);
}

TEST_P(Blocks, BufferPointersAreRecognisedOnlyAtWordTwo) {
  const int16_t h = mkblock(seqdata(3, 1));
  Pelword* w = nullptr;
  ASSERT_EQ(0, dmgetblk(h, &w));
  EXPECT_EQ(h, dmblkhnd(w + 2));
  EXPECT_EQ(-1, dmblkhnd(w));
  EXPECT_EQ(-1, dmblkhnd(w + 3));
  EXPECT_EQ(0, dmdirblk(w + 2));
  EXPECT_EQ(-99, dmdirblk(w + 3));
  EXPECT_EQ(-99, dmdirblk(nullptr));
  EXPECT_EQ(-99, dmdelwrd(w + 3, 0, 1));
  Pts one({W(1, 1)});
  EXPECT_EQ(-99, dminswrd(w, 0, 1, one.head));
  // A header that is not PEBLKHD is refused too.
  w[0].first = 0;
  EXPECT_EQ(-99, dmdirblk(w + 2));
  w[0].first = PEBLKHD;
  EXPECT_EQ(-99, dmbcdirt(9999));
}

TEST_P(Blocks, HandlesOutsideThePiecesInUseAndOversizedBlocks) {
  Pelword* w = reinterpret_cast<Pelword*>(0x1);
  EXPECT_EQ(-99, dmgetblk(-1, &w));
  EXPECT_EQ(nullptr, w);
  EXPECT_EQ(-99, dmgetblk(dmtctl[DMBLK].used, &w));
  int16_t h = 5;
  EXPECT_EQ(-99, dmnewblk(16382, &h, &w));
  EXPECT_EQ(-1, h);
  EXPECT_EQ(nullptr, w);
  EXPECT_EQ(-99, dmnewblk(2, &h, &w));
  const int16_t small = mkblock(seqdata(2, 1));
  EXPECT_EQ(-99, dmbcload(small, 16382, &w));
  EXPECT_EQ(hex(framed(seqdata(2, 1))), hex(content(small)));
}

TEST_P(Blocks, LargestBlockSpansMorePiecesThanAPage) {
  const auto data = seqdata(16378, 1);  // n = 16381
  const int16_t h = mkblock(data);
  ASSERT_GE(h, 0);
  evictall();
  std::vector<int> counts;
  const auto got = pieces(h, &counts);
  EXPECT_EQ(hex(framed(data)), hex(got));
  ASSERT_EQ(1093u, counts.size());  // 1092 full pieces and 1 word
  EXPECT_EQ(1, counts.back());
  EXPECT_EQ(hex(framed(data)), hex(content(h)));
}

TEST_P(Blocks, InitMakesWhatNodesItCanAndFreeEmptiesTheRing) {
  dmbcfree();
  EXPECT_EQ(nullptr, dmbcs.head);
  pftestfailalloc(0);
  EXPECT_EQ(-99, dmbcinit());
  Pelword* w = nullptr;
  EXPECT_EQ(-99, dmgetblk(0, &w));
  pftestfailalloc(3);  // node, buffer, node: the second buffer fails
  ASSERT_EQ(0, dmbcinit());
  pftestfailalloc(-1);
  ASSERT_NE(nullptr, dmbcs.head);
  EXPECT_EQ(dmbcs.head, dmbcs.head->next);
  // One buffer still serves, one block at a time.
  int16_t a = -1, b = -1;
  Pelword *wa, *wb;
  ASSERT_EQ(0, dmnewblk(4, &a, &wa));
  wa[2] = W(1, 2);
  ASSERT_EQ(0, dmnewblk(4, &b, &wb));
  EXPECT_WORD(W(1, 2), content(a)[2]);
  // A second init with the ring in place only empties it.
  Blkcache* head = dmbcs.head;
  ASSERT_EQ(0, dmbcinit());
  EXPECT_EQ(head, dmbcs.head);
  EXPECT_EQ(-1, head->handle);
}

// ---- words -----------------------------------------------------------------

TEST_P(Blocks, DeleteWordsRefusals) {
  const int16_t h = mkblock(seqdata(5, 1));
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(h, &w, &count));
  ASSERT_EQ(5, count);
  struct Case { int index, count, rc; } cases[] = {
      {0, 5, -99}, {0, -1, -99}, {-1, 1, -99}, {5, 1, -99}, {3, 3, -99}, {4, 1, 0}, {0, 0, 0},
  };
  const auto before = content(h);
  for (auto c : cases) {
    ASSERT_EQ(0, dmblkdat(h, &w, &count));
    EXPECT_EQ(c.rc, dmdelwrd(w, c.index, c.count)) << c.index << "," << c.count;
    if (c.rc != 0) {
      EXPECT_EQ(hex(before), hex(content(h)));
    }
  }
  EXPECT_EQ(hex(framed(seqdata(4, 1))), hex(content(h)));
}

TEST_P(Blocks, InsertRefusalsChangeNothing) {
  const int16_t h = mkblock(seqdata(3, 1));
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(h, &w, &count));
  Pts two({W(7, 7), W(8, 8)});
  EXPECT_EQ(-99, dminswrd(w, 4, 1, two.head));   // past the data
  EXPECT_EQ(-99, dminswrd(w, -1, 1, two.head));
  EXPECT_EQ(-99, dminswrd(w, 0, 3, two.head));   // list shorter than count
  EXPECT_EQ(-99, dminswrd(w, 0, 1, nullptr));
  EXPECT_EQ(-99, dminswrd(w, 0, -1, two.head));
  EXPECT_EQ(hex(framed(seqdata(3, 1))), hex(content(h)));
  ASSERT_EQ(0, dmblkdat(h, &w, &count));
  ASSERT_EQ(0, dminswrd(w, 3, 2, two.head));      // at the end of the data
  EXPECT_EQ(hex(framed({W(1, -1), W(2, -2), W(3, -3), W(7, 7), W(8, 8)})), hex(content(h)));
}

TEST_P(Blocks, SixteenWordBlockGrowsToThreePieces) {
  const int16_t h = mkblock(seqdata(13, 1));
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(h, &w, &count));
  std::vector<Pelword> ins = seqdata(15, 100);
  Pts list(ins);
  ASSERT_EQ(0, dminswrd(w, 5, 15, list.head));
  std::vector<Pelword> model = seqdata(13, 1);
  model.insert(model.begin() + 5, ins.begin(), ins.end());
  EXPECT_EQ(hex(framed(model)), hex(content(h)));
  evictall();
  std::vector<int> counts;
  EXPECT_EQ(hex(framed(model)), hex(pieces(h, &counts)));
  EXPECT_EQ((std::vector<int>{15, 15, 1}), counts);
  // Deleting across the piece boundary shrinks it back; the surplus piece is
  // freed: one live piece fewer in the store.
  const int live3 = livepieces();
  ASSERT_EQ(0, dmblkdat(h, &w, &count));
  ASSERT_EQ(0, dmdelwrd(w, 10, 12));
  model.erase(model.begin() + 10, model.begin() + 22);
  evictall();
  counts.clear();
  EXPECT_EQ(hex(framed(model)), hex(pieces(h, &counts)));
  EXPECT_EQ((std::vector<int>{15, 4}), counts);
  EXPECT_EQ(live3 - 1 + DMBCNODES, livepieces());  // evictall made three one-piece blocks
}

TEST_P(Blocks, RandomEditsUnderCachePressureMatchAModel) {
  std::mt19937 rng(12345);
  std::vector<int16_t> hs;
  std::vector<std::vector<Pelword>> model;
  for (int k = 0; k < 4; k++) {
    model.push_back(seqdata(10 + 7 * k, 1000 * k));
    hs.push_back(mkblock(model.back()));
  }
  int next = 50000 % 30000;
  for (int step = 0; step < 400; step++) {
    const int k = static_cast<int>(rng() % 4);
    Pelword* w = nullptr;
    int count = 0;
    ASSERT_EQ(0, dmblkdat(hs[k], &w, &count));
    ASSERT_EQ(static_cast<int>(model[k].size()), count);
    if (rng() % 2 == 0 || count < 3) {
      const int at = static_cast<int>(rng() % (count + 1));
      const int n = 1 + static_cast<int>(rng() % 20);
      std::vector<Pelword> ins;
      for (int j = 0; j < n; j++, next++) ins.push_back(W(next % 30000, step));
      Pts list(ins);
      ASSERT_EQ(0, dminswrd(w, at, n, list.head));
      model[k].insert(model[k].begin() + at, ins.begin(), ins.end());
    } else {
      const int at = static_cast<int>(rng() % count);
      const int n = 1 + static_cast<int>(rng() % std::min(count - at, count - 1));
      if (at + n > count || n >= count) continue;
      ASSERT_EQ(0, dmdelwrd(w, at, n));
      model[k].erase(model[k].begin() + at, model[k].begin() + at + n);
    }
    // Touch the other blocks so that the edited one is pushed out now and then.
    for (int j = 0; j < 4; j++) {
      if (rng() % 3 == 0) {
        ASSERT_EQ(hex(framed(model[j])), hex(content(hs[j])));
      }
    }
  }
  evictall();
  for (int k = 0; k < 4; k++) {
    std::vector<int> counts;
    EXPECT_EQ(hex(framed(model[k])), hex(pieces(hs[k], &counts)));
    const int n = static_cast<int>(model[k].size()) + 3;
    ASSERT_EQ(static_cast<size_t>((n + 14) / 15), counts.size());
    for (size_t j = 0; j + 1 < counts.size(); j++) EXPECT_EQ(15, counts[j]);
  }
}

TEST_P(Blocks, ElementExtent) {
  const std::vector<Pelword> d = {W(0x80a3, 0), W(1, 1), W(2, 2), W(0x8080, 0), W(0x80a8, 0x0100), W(3, 3)};
  Pelword words[6];
  std::copy(d.begin(), d.end(), words);
  Pelword* el = nullptr;
  int len = 0;
  struct Case { int pos, at, len; } cases[] = {{1, 0, 3}, {3, 0, 3}, {4, 3, 1}, {5, 4, 2}, {6, 4, 2}, {9, 4, 2}};
  for (auto c : cases) {
    ASSERT_EQ(0, dmelmext(words, 6, c.pos, &el, &len)) << c.pos;
    EXPECT_EQ(words + c.at, el) << c.pos;
    EXPECT_EQ(c.len, len) << c.pos;
  }
  // Counted within the first count words.
  ASSERT_EQ(0, dmelmext(words, 2, 1, &el, &len));
  EXPECT_EQ(2, len);
  EXPECT_EQ(-99, dmelmext(words, 6, 0, &el, &len));
  EXPECT_EQ(-99, dmelmext(words + 1, 2, 2, &el, &len));  // no opcode before
}

// ---- allocation failure ----------------------------------------------------

// A buffer grown for n words records the capacity n, also when the wider
// buffer of n + (n - capacity) words was obtained; a later block of up to n
// words fits without growing again.
TEST_P(Blocks, GrownBufferRecordsTheCapacityAsked) {
  const int16_t a = mkblock(seqdata(20, 1));  // 23 words in a buffer of 15
  ASSERT_NE(nullptr, dmbcs.head);
  EXPECT_EQ(a, dmbcs.head->handle);
  EXPECT_EQ(23, dmbcs.head->capacity);
  // The same node for a block of 24 words: grown again, to 24.
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(a, &w, &count));
  Pts one(seqdata(1, 9));
  ASSERT_EQ(0, dminswrd(w, 0, 1, one.head));
  EXPECT_EQ(a, dmbcs.head->handle);
  EXPECT_EQ(24, dmbcs.head->capacity);
}

TEST_P(Blocks, FailedGrowthKeepsTheBlockItsChangesAndTheOtherBuffers) {
  const int16_t a = mkblock(seqdata(20, 1));
  const int16_t b = mkblock(seqdata(4, 50));
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(a, &w, &count));
  w[3] = W(999, 998);  // a change not yet in the pieces
  ASSERT_EQ(0, dmdirblk(w));
  Pts big(seqdata(200, 300));
  pftestfailalloc(0);
  EXPECT_EQ(-99, dminswrd(w, 0, 200, big.head));
  pftestfailalloc(-1);
  std::vector<Pelword> model = seqdata(20, 1);
  model[3] = W(999, 998);
  EXPECT_EQ(hex(framed(model)), hex(content(a)));
  EXPECT_EQ(hex(framed(seqdata(4, 50))), hex(content(b)));
  // A block too large for any buffer when memory is short: -99, nothing lost.
  const int16_t c = mkblock(seqdata(300, 7));
  evictall();
  Pelword* wb = nullptr;
  ASSERT_EQ(0, dmgetblk(b, &wb));
  pftestfailalloc(0);
  Pelword* wc = reinterpret_cast<Pelword*>(0x1);
  EXPECT_EQ(-99, dmgetblk(c, &wc));
  EXPECT_EQ(nullptr, wc);
  EXPECT_EQ(b, dmblkhnd(wb + 2));
  pftestfailalloc(-1);
  EXPECT_EQ(hex(framed(seqdata(300, 7))), hex(content(c)));
  EXPECT_EQ(hex(framed(model)), hex(content(a)));
}

TEST_P(Blocks, WriteBackWithoutPieceSlotsKeepsTheDirtyBufferAndTheOldPieces) {
  const int16_t a = mkblock(seqdata(13, 1));  // two pieces
  const int16_t b = mkblock(seqdata(3, 40)), c = mkblock(seqdata(3, 50)), d = mkblock(seqdata(3, 60));
  evictall();
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(a, &w, &count));
  Pts ins(seqdata(30, 200));
  ASSERT_EQ(0, dminswrd(w, 13, 30, ins.head));  // 46 words: four pieces at the next write-back
  std::vector<Pelword> model = seqdata(13, 1);
  const auto extra = seqdata(30, 200);
  model.insert(model.end(), extra.begin(), extra.end());
  ASSERT_EQ(0, dmblkdat(a, &w, &count));
  const std::vector<Pelword> old = framed(seqdata(13, 1));
  // Take every remaining piece slot.
  std::vector<int16_t> grabbed;
  for (int16_t i; dmallblk(&i) == 0;) grabbed.push_back(i);
  ASSERT_FALSE(grabbed.empty());
  Pelword* x = nullptr;
  ASSERT_EQ(0, dmgetblk(b, &x));
  ASSERT_EQ(0, dmgetblk(c, &x));
  EXPECT_EQ(-99, dmgetblk(d, &x));  // A's buffer cannot be written back
  EXPECT_EQ(a, dmblkhnd(w));        // still holding A, still dirty
  EXPECT_EQ(hex(old), hex(pieces(a)));
  std::vector<int> counts;
  pieces(a, &counts);
  EXPECT_EQ((std::vector<int>{15, 1}), counts);
  // Room again: the write-back goes through and nothing was lost.
  for (int k = 0; k < 10; k++) ASSERT_EQ(0, dmfrerec(DMBLK, grabbed[k]));
  ASSERT_EQ(0, dmgetblk(d, &x));
  evictall();
  EXPECT_EQ(hex(framed(model)), hex(pieces(a)));
  EXPECT_EQ(hex(framed(model)), hex(content(a)));
}

TEST_P(Blocks, DamagedPieceChainsFailInsteadOfOverrunningOrHanging) {
  const int16_t h = mkblock(seqdata(13, 1));  // pieces of 15 and 1 words
  evictall();
  void* p = nullptr;
  ASSERT_EQ(0, dmgetrec(DMBLK, h, &p));
  auto* first = static_cast<Blkrec*>(p);
  const int16_t second = first->next;
  ASSERT_EQ(0, dmgetrec(DMBLK, second, &p));
  auto* sec = static_cast<Blkrec*>(p);
  Pelword* w = nullptr;
  // Pieces holding more words than the header says.
  sec->count = 15;
  EXPECT_EQ(-99, dmgetblk(h, &w));
  // A piece count past 15.
  sec->count = 16;
  EXPECT_EQ(-99, dmgetblk(h, &w));
  // A chain that runs back to its start.
  sec->count = 1;
  sec->next = h;
  EXPECT_EQ(-99, dmgetblk(h, &w));
  sec->next = -1;
  EXPECT_EQ(hex(framed(seqdata(13, 1))), hex(content(h)));
  // A block whose end word links back to itself.
  ASSERT_EQ(0, dmgetblk(h, &w));
  w[15] = W(0x8004, h);
  int16_t owner, hh;
  EXPECT_EQ(-99, dmblkown(w + 2, &owner, &hh));
}

// ---- block storage: copies, deletion, searches, the cache's reset --------------

// The target of a copy may be cached in another buffer: that copy is dropped,
// so no buffer holds its old words and a load gives the copied ones.
TEST_P(Blocks, CopyDropsTheTargetsCachedBuffer) {
  const int16_t s = mkblock(seqdata(5, 1));
  const int16_t t = mkblock(seqdata(5, 90));
  ASSERT_EQ(1, nodesholding(t));
  ASSERT_EQ(1, nodesholding(s));
  ASSERT_EQ(0, dmcpyblk(t, s));
  EXPECT_EQ(1, nodesholding(t));
  EXPECT_EQ(hex(framed(seqdata(5, 1))), hex(content(t)));
  evictall();
  EXPECT_EQ(hex(framed(seqdata(5, 1))), hex(pieces(t)));
}

// Deleting an item resets every walk that stood on one of its blocks, by
// handle as well as by item.
TEST_P(Blocks, DeletedItemResetsWalksStandingOnItsBlocks) {
  Pts a(seqdata(3, 1)), b(seqdata(3, 20));
  ASSERT_EQ(0, dmnewpic(6, board, 3, a.head, 4));
  ASSERT_EQ(0, dmnewpic(6, board, 3, b.head, 4));  // the item's second block, in front
  const int16_t it = board->firstpic;
  const int16_t first = item(it).firstblk;
  const int16_t second = content(first).back().second;
  dmcurs.netpic.item = 99;
  dmcurs.netpic.handle = second;
  dmcurs.defpic.item = 98;
  dmcurs.defpic.handle = first;
  dmcurs.parms.item = 97;
  dmcurs.parms.handle = 12345;
  int16_t next = 0;
  ASSERT_EQ(0, dmdelitm(it, &next));
  EXPECT_EQ(-1, dmcurs.netpic.handle);
  EXPECT_EQ(-1, dmcurs.netpic.item);
  EXPECT_EQ(-1, dmcurs.defpic.handle);
  EXPECT_EQ(12345, dmcurs.parms.handle);  // another block: untouched
  EXPECT_EQ(97, dmcurs.parms.item);
  dmrstcur();
}

// With a layer given, the search looks only at the first item on that
// layer: an opcode in a later item of the same layer is not found.
TEST_P(Blocks, FindOpcodeOnALayerSearchesItsFirstItemOnly) {
  Pts a({W(0x80a3, 0), W(1, 1)}), b({W(0x8102, 3), W(4, 4)});
  ASSERT_EQ(0, dmnewpic(6, board, 2, a.head, 5));
  // A second item on layer 5 holding the opcode, hung behind the first.
  int16_t head = -1;
  const int16_t second = hang(&head, 6, 0, 5, {W(0x8102, 7), W(8, 8)});
  Picrec* p = nullptr;
  ASSERT_EQ(0, dmgetpic(board->firstpic, &p));
  p->nxtpic = second;
  dmdirpic(board->firstpic);
  int layer = 5, count = 0, index = -1;
  Pelword* w = nullptr;
  EXPECT_EQ(-1, dmfndopc(6, board, 0x8102, "", &layer, &count, &w, &index));
  layer = -1;  // every layer: the second item is searched too
  ASSERT_EQ(0, dmfndopc(6, board, 0x8102, "", &layer, &count, &w, &index));
  EXPECT_EQ(7, w[index].second);
}

// Starting the cache again forgets the block last marked dirty.
TEST_P(Blocks, CacheResetForgetsTheLastDirtyBlock) {
  const int16_t a = mkblock(seqdata(3, 1));
  ASSERT_EQ(0, dmbcdirt(a));
  ASSERT_EQ(a, dmbclast());
  ASSERT_EQ(0, dmbcinit());
  EXPECT_EQ(-1, dmbclast());
  EXPECT_EQ(0, nodesholding(a));
}

// ---- blocks ----------------------------------------------------------------

TEST_P(Blocks, CopyAndFree) {
  const int16_t s = mkblock(seqdata(20, 1));
  const int16_t t = mkblock(seqdata(2, 90));
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(s, &w, &count));
  w[0] = W(4242, 4243);
  dmdirblk(w);
  ASSERT_EQ(0, dmcpyblk(t, s));
  EXPECT_EQ(t, dmblkhnd(w));  // the buffer now holds the target
  evictall();
  std::vector<Pelword> model = seqdata(20, 1);
  model[0] = W(4242, 4243);
  EXPECT_EQ(hex(framed(model)), hex(pieces(s)));
  EXPECT_EQ(hex(framed(model)), hex(pieces(t)));
  EXPECT_EQ(-99, dmcpyblk(-1, s));
  // Freeing marks every piece deleted and drops the cached copy.
  std::vector<int16_t> chain;
  for (int i = t; i != -1;) {
    void* p = nullptr;
    ASSERT_EQ(0, dmgetrec(DMBLK, i, &p));
    chain.push_back(static_cast<int16_t>(i));
    i = static_cast<Blkrec*>(p)->next;
  }
  ASSERT_EQ(2u, chain.size());
  ASSERT_EQ(0, dmgetblk(t, &w));
  ASSERT_EQ(0, dmfreblk(t));
  EXPECT_EQ(-1, dmblkhnd(w + 2));
  for (int16_t i : chain) {
    void* p = nullptr;
    ASSERT_EQ(0, dmgetrec(DMBLK, i, &p));
    EXPECT_LT(static_cast<Blkrec*>(p)->selfidx, 0);
  }
}

// ---- items -----------------------------------------------------------------

TEST_P(Blocks, FirstPictureOnLayerZeroOfAnOwnerWithoutItems) {
  Pts list({W(1, 2), W(3, 4)});
  ASSERT_EQ(0, dmnewpic(6, board, 2, list.head, 0));
  const int16_t it = board->firstpic;
  ASSERT_GE(it, 0);
  EXPECT_EQ(1, dbcget(DBCITEMS));
  void* p = nullptr;
  ASSERT_EQ(0, dmgetrec(DMPIC, it, &p));
  const auto* r = static_cast<const uint8_t*>(p);
  const int16_t h = get16(r, 0);
  EXPECT_EQ(0, r[6]);             // piclayer
  EXPECT_EQ(6, r[7]);             // pickind
  EXPECT_EQ(1, get16(r, 8));      // nblocks
  EXPECT_EQ(0, get16(r, 10));     // picowner: the board
  EXPECT_EQ(-1, get16(r, 12));    // nxtpic
  EXPECT_EQ(it, get16(r, 14));    // selfidx
  evictall();
  std::vector<Pelword> raw = pieces(h);
  ASSERT_EQ(5u, raw.size());
  uint8_t bytes[20];
  std::memcpy(bytes, raw.data(), sizeof bytes);
  const uint8_t want[20] = {0x03, 0x80, 0x05, 0x00, 0x06, 0x80, 0x01, 0x00, 0x01, 0x00,
                            0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x80,
                            static_cast<uint8_t>(it & 0xff), static_cast<uint8_t>(it >> 8)};
  EXPECT_EQ(0, std::memcmp(bytes, want, sizeof want));
  // The walk meets it.
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(0, dm1sppic(6, board, DMDIRALL, &layer, &count, &w));
  EXPECT_EQ(2, count);
  EXPECT_EQ(-1, dmnxppic(6, board, DMDIRALL, &layer, &count, &w));
}

TEST_P(Blocks, NewPictureGoesInFrontOnItsLayerAndAtTheEndOnANewLayer) {
  Pts a({W(1, 1)}), b({W(2, 2), W(2, 3)}), c({W(3, 3)});
  ASSERT_EQ(0, dmnewpic(6, board, 1, a.head, 4));
  const int16_t first = board->firstpic;
  const int16_t oldblk = item(first).firstblk;
  ASSERT_EQ(0, dmnewpic(6, board, 1, c.head, 9));   // new layer: appended
  ASSERT_EQ(0, dmnewpic(6, board, 2, b.head, 4));   // layer 4 again: in front
  const Picrec f = item(first);
  EXPECT_EQ(2, f.nblocks);
  EXPECT_NE(oldblk, f.firstblk);
  const auto blk = content(f.firstblk);
  EXPECT_EQ(hex(framed({W(2, 2), W(2, 3)}, 2, W(0x8004, oldblk))), hex(blk));
  EXPECT_EQ(hex(framed({W(1, 1)}, 1, W(0x8005, first))), hex(content(oldblk)));
  const Picrec second = item(f.nxtpic);
  EXPECT_EQ(9, second.piclayer);
  EXPECT_EQ(-1, second.nxtpic);
  EXPECT_EQ(3, dbcget(DBCITEMS) + 1);  // two items
  // A walk of layer 4 meets the new block first.
  int layer = 4, count = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(0, dm1sppic(6, board, DMDIRLYR, &layer, &count, &w));
  EXPECT_EQ(2, count);
  EXPECT_WORD(W(2, 2), w[0]);
  ASSERT_EQ(0, dmnxppic(6, board, DMDIRLYR, &layer, &count, &w));
  EXPECT_WORD(W(1, 1), w[0]);
}

TEST_P(Blocks, NewPictureRefusals) {
  Pts a({W(1, 1)});
  const int items = dbcget(DBCITEMS);
  EXPECT_EQ(0, dmnewpic(7, board, 1, a.head, 0));
  EXPECT_EQ(0, dmnewpic(8, board, 1, a.head, 0));
  EXPECT_EQ(-99, dmnewpic(5, board, 1, a.head, 0));
  EXPECT_EQ(-99, dmnewpic(6, board, 0, a.head, 0));
  EXPECT_EQ(-99, dmnewpic(6, board, 1, nullptr, 0));
  EXPECT_EQ(-99, dmnewpic(6, board, 2, a.head, 0));  // the list holds one point
  // Layers outside 0 to 126: their low byte (0, 126) must not be stored.
  for (int layer : {-1, 127, 256, 382}) EXPECT_EQ(-99, dmnewpic(6, board, 1, a.head, layer)) << layer;
  EXPECT_EQ(-99, dmnewpic(17, board, 1, a.head, 127));
  EXPECT_EQ(-1, board->cmpdef);  // refused before a definition was made
  EXPECT_EQ(items, dbcget(DBCITEMS));
  EXPECT_EQ(-1, board->firstpic);
  // An item that holds 0x7fff blocks takes no more.
  ASSERT_EQ(0, dmnewpic(6, board, 1, a.head, 0));
  Picrec* p = nullptr;
  ASSERT_EQ(0, dmgetpic(board->firstpic, &p));
  p->nblocks = 0x7fff;
  EXPECT_EQ(-99, dmnewpic(6, board, 1, a.head, 0));
  EXPECT_EQ(0x7fff, item(board->firstpic).nblocks);
}

TEST_P(Blocks, ParameterPictureMakesTheDefinition) {
  Cmprec* cmp = nullptr;
  ASSERT_EQ(0, dmnewcmp(&cmp));
  ASSERT_LT(cmp->cmpdef, 0);
  Pts a({W(0x816f, 0), W(5, 5)});
  ASSERT_EQ(0, dmnewpic(17, cmp, 2, a.head, 126));
  ASSERT_GE(cmp->cmpdef, 0);
  Defrec* d = nullptr;
  ASSERT_EQ(0, dmgetdef(cmp->cmpdef, &d));
  const Picrec it = item(d->parmpic);
  EXPECT_EQ(17, it.pickind);
  EXPECT_EQ(cmp->cmpdef, it.picowner);
  EXPECT_EQ(126, it.piclayer);
}

TEST_P(Blocks, ChainOfManyBlocksInOneItem) {
  const int kBlocks = 60;
  for (int k = 0; k < kBlocks; k++) {
    Pts list(seqdata(1 + k % 20, 100 * k));
    ASSERT_EQ(0, dmnewpic(6, board, 1 + k % 20, list.head, 3));
  }
  const int16_t it = board->firstpic;
  const Picrec r = item(it);
  EXPECT_EQ(kBlocks, r.nblocks);
  EXPECT_EQ(-1, r.nxtpic);
  // Newest first; sequence words count down; the last block ends the item.
  int16_t h = r.firstblk;
  for (int k = kBlocks - 1; k >= 0; k--) {
    const auto blk = content(h);
    ASSERT_EQ(static_cast<size_t>(1 + k % 20 + 3), blk.size());
    EXPECT_EQ(k + 1, blk[1].second);
    EXPECT_WORD(W(100 * k, -100 * k), blk[2]);
    if (k > 0) {
      ASSERT_EQ(PEBLKLNK, blk.back().first);
      h = blk.back().second;
    } else {
      EXPECT_WORD(W(0x8005, it), blk.back());
    }
  }
  // The owner of the first block is found through every link.
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(r.firstblk, &w, &count));
  int16_t owner = -5, hh = -5;
  ASSERT_EQ(0, dmblkown(w, &owner, &hh));
  EXPECT_EQ(it, owner);
  EXPECT_EQ(r.firstblk, hh);
  // A walk over all layers delivers every block once.
  int layer = 0, n = 0;
  for (int rc = dm1sppic(6, board, DMDIRALL, &layer, &count, &w); rc == 0;
       rc = dmnxppic(6, board, DMDIRALL, &layer, &count, &w))
    n++;
  EXPECT_EQ(kBlocks, n);
}

TEST_P(Blocks, DeleteBlocksOfAnItem) {
  Pts a({W(1, 1)}), b({W(2, 2)}), c({W(3, 3)});
  ASSERT_EQ(0, dmnewpic(6, board, 1, a.head, 2));
  ASSERT_EQ(0, dmnewpic(6, board, 1, b.head, 2));
  ASSERT_EQ(0, dmnewpic(6, board, 1, c.head, 2));  // chain: c, b, a
  const int16_t it = board->firstpic;
  const int16_t hc = item(it).firstblk;
  const int16_t hb = content(hc).back().second;
  const int16_t ha = content(hb).back().second;
  Pelword* w = nullptr;
  int count = 0;
  // Another owner or kind is refused.
  Cmprec* other = nullptr;
  ASSERT_EQ(0, dmnewcmp(&other));
  ASSERT_EQ(0, dmblkdat(hb, &w, &count));
  EXPECT_EQ(-99, dmdelblk(6, other, w));
  EXPECT_EQ(0, dmdelblk(17, other, w));  // kind 17 without a definition: nothing
  EXPECT_EQ(0, dmdelblk(7, board, w));
  // The middle block: its predecessor takes its link.
  ASSERT_EQ(0, dmblkdat(hb, &w, &count));
  dmcurs.cmpitm.handle = hb;
  dmcurs.cmpitm.item = it;
  ASSERT_EQ(0, dmdelblk(6, board, w));
  EXPECT_EQ(-1, dmcurs.cmpitm.item);  // the walk that stood on it is reset
  EXPECT_WORD(W(0x8004, ha), content(hc).back());
  EXPECT_EQ(3, item(it).nblocks);  // not lowered while blocks remain
  // The first block: the item's firstblk moves on.
  ASSERT_EQ(0, dmblkdat(hc, &w, &count));
  ASSERT_EQ(0, dmdelblk(6, board, w));
  EXPECT_EQ(ha, item(it).firstblk);
  // The only block: the item goes too.
  const int items = dbcget(DBCITEMS);
  ASSERT_EQ(0, dmblkdat(ha, &w, &count));
  ASSERT_EQ(0, dmdelblk(6, board, w));
  EXPECT_EQ(-1, board->firstpic);
  EXPECT_EQ(items - 1, dbcget(DBCITEMS));
  Picrec* p = nullptr;
  EXPECT_EQ(-99, dmgetpic(it, &p));
}

TEST_P(Blocks, DeletingTheOnlyBlockOfAMiddleItemRelinksThePredecessor) {
  Pts a({W(1, 1)}), b({W(2, 2)}), c({W(3, 3)});
  ASSERT_EQ(0, dmnewpic(6, board, 1, a.head, 1));
  ASSERT_EQ(0, dmnewpic(6, board, 1, b.head, 2));
  ASSERT_EQ(0, dmnewpic(6, board, 1, c.head, 3));
  const int16_t i1 = board->firstpic, i2 = item(i1).nxtpic, i3 = item(i2).nxtpic;
  Pelword* w = nullptr;
  int count = 0;
  ASSERT_EQ(0, dmblkdat(item(i2).firstblk, &w, &count));
  ASSERT_EQ(0, dmdelblk(6, board, w));
  EXPECT_EQ(i1, board->firstpic);
  EXPECT_EQ(i3, item(i1).nxtpic);
}

TEST_P(Blocks, DeleteItemsFreesBlocksAndResetsWalks) {
  Pts a(seqdata(20, 1)), b({W(2, 2)});
  ASSERT_EQ(0, dmnewpic(6, board, 20, a.head, 1));
  ASSERT_EQ(0, dmnewpic(6, board, 1, b.head, 1));
  ASSERT_EQ(0, dmnewpic(6, board, 1, b.head, 2));
  const int16_t i1 = board->firstpic, i2 = item(i1).nxtpic;
  const int16_t h1 = item(i1).firstblk;
  const int16_t h0 = content(h1).back().second;
  dmcurs.cmpitm.item = i1;
  int16_t next = -5;
  ASSERT_EQ(0, dmdelitm(i1, &next));
  EXPECT_EQ(i2, next);
  EXPECT_EQ(-1, dmcurs.cmpitm.item);
  for (int16_t h : {h1, h0}) {
    void* p = nullptr;
    ASSERT_EQ(0, dmgetrec(DMBLK, h, &p));
    EXPECT_LT(static_cast<Blkrec*>(p)->selfidx, 0);
  }
  EXPECT_EQ(0, dmdelitm(-1, &next));
  EXPECT_EQ(1, dbcget(DBCITEMS));
  ASSERT_EQ(0, dmdelits(i2));
  EXPECT_EQ(0, dbcget(DBCITEMS));
}

TEST_P(Blocks, FindOpcode) {
  Pts a({W(0x80a3, 0), W(1, 1), W(0x8102, 3), W(4, 4)}), b({W(0x8102, 9)});
  ASSERT_EQ(0, dmnewpic(6, board, 4, a.head, 5));
  ASSERT_EQ(0, dmnewpic(6, board, 1, b.head, 126));
  int layer = -1, count = 0, index = -1;
  Pelword* w = nullptr;
  ASSERT_EQ(0, dmfndopc(6, board, 0x8102, "", &layer, &count, &w, &index));
  EXPECT_EQ(5, layer);
  EXPECT_EQ(4, count);
  EXPECT_EQ(2, index);
  EXPECT_EQ(3, w[index].second);
  layer = 126;
  ASSERT_EQ(0, dmfndopc(6, board, 0x8102, nullptr, &layer, &count, &w, &index));
  EXPECT_EQ(9, w[index].second);
  layer = 7;
  EXPECT_EQ(-1, dmfndopc(6, board, 0x8102, "", &layer, &count, &w, &index));
  layer = -1;
  EXPECT_EQ(-1, dmfndopc(6, board, 0x8102, "X", &layer, &count, &w, &index));
  EXPECT_EQ(-1, dmfndopc(6, board, 0x8170, "", &layer, &count, &w, &index));
  EXPECT_EQ(-1, dmfndopc(17, board, 0x8102, "", &layer, &count, &w, &index));  // no definition
}

TEST_P(Blocks, DeleteOpcodeTakesItsWordsOrItsWholeBlockAndItem) {
  Cmprec* cmp = nullptr;
  ASSERT_EQ(0, dmnewcmp(&cmp));
  Pts pair({W(0x8170, 2), W(1, 2), W(3, 4), W(0x80a8, 0x0100), W(5, 5)});
  Pts sym({W(0x816f, 4), W(6, 6)});
  Pts other({W(0x80a3, 0), W(7, 7)});
  ASSERT_EQ(0, dmnewpic(17, cmp, 5, pair.head, 126));
  ASSERT_EQ(0, dmnewpic(17, cmp, 2, sym.head, 100));
  ASSERT_EQ(0, dmnewpic(17, cmp, 2, other.head, 101));
  Defrec* d = nullptr;
  ASSERT_EQ(0, dmgetdef(cmp->cmpdef, &d));
  const int16_t i1 = d->parmpic, i2 = item(i1).nxtpic, i3 = item(i2).nxtpic;
  // Part of a block: only its words.
  ASSERT_EQ(0, dmdelopc(17, cmp, 0x8170, "", -1));
  EXPECT_EQ(hex(framed({W(0x80a8, 0x0100), W(5, 5)}, 1, W(0x8005, i1))), hex(content(item(i1).firstblk)));
  // All of its block: the block and the item go, the chain is relinked.
  const int items = dbcget(DBCITEMS);
  ASSERT_EQ(0, dmdelopc(17, cmp, 0x816f, "", -1));
  EXPECT_EQ(items - 1, dbcget(DBCITEMS));
  EXPECT_EQ(i3, item(i1).nxtpic);
  Picrec* p = nullptr;
  EXPECT_EQ(-99, dmgetpic(i2, &p));
  // Found but not of the removable kinds, or not found: -1, nothing changed.
  EXPECT_EQ(-1, dmdelopc(17, cmp, 0x80a3, "", -1));
  EXPECT_EQ(-1, dmdelopc(17, cmp, 0x816f, "", -1));
  EXPECT_EQ(hex(framed({W(0x80a3, 0), W(7, 7)}, 1, W(0x8005, i3))), hex(content(item(i3).firstblk)));
}

TEST_P(Blocks, DeleteOpcodeReportsAFailedRemoval) {
  Cmprec* cmp = nullptr;
  ASSERT_EQ(0, dmnewcmp(&cmp));
  Pts sym({W(0x816f, 4), W(6, 6)});
  ASSERT_EQ(0, dmnewpic(17, cmp, 2, sym.head, 126));
  Defrec* d = nullptr;
  ASSERT_EQ(0, dmgetdef(cmp->cmpdef, &d));
  // A damaged item (another kind) refuses the block's deletion: the failure
  // must show, or a caller repeating until none is found would never stop.
  Picrec* p = nullptr;
  ASSERT_EQ(0, dmgetpic(d->parmpic, &p));
  p->pickind = 9;
  EXPECT_EQ(-99, dmdelopc(17, cmp, 0x816f, "", -1));
  EXPECT_EQ(-99, dmdelopc(17, cmp, 0x816f, "", -1));
}

TEST_P(Blocks, PointLists) {
  Dmptnode* head = nullptr;
  for (int k = 0; k < 5; k++) ASSERT_EQ(0, dmaddpt(&head, k, -k));
  int k = 0;
  const Dmptnode* prev = nullptr;
  for (const Dmptnode* n = head; n; n = n->next, k++) {
    EXPECT_EQ(k, n->x);
    EXPECT_EQ(-k, n->y);
    EXPECT_EQ(prev, n->prev);
    prev = n;
  }
  EXPECT_EQ(5, k);
  pftestfailalloc(0);
  EXPECT_EQ(-99, dmaddpt(&head, 9, 9));
  pftestfailalloc(-1);
  EXPECT_EQ(0, dmfrepts(&head));
  EXPECT_EQ(nullptr, head);
}

// ---- part routines ---------------------------------------------------------

struct Part : Blocks {
  Cmprec* cmp = nullptr;
  Defrec* def = nullptr;
  void SetUp() override {
    Blocks::SetUp();
    ASSERT_EQ(0, dmnewcmp(&cmp));
    ASSERT_EQ(0, dmnewdef(&def));
    cmp->cmpdef = def->selfidx;
  }
};
INSTANTIATE_TEST_SUITE_P(Modes, Part, ::testing::Values(Mode::ems, Mode::conv), vmtest::modename);

TEST_P(Part, RenameTextToALongerOne) {
  const Pelword pl = W(0x3200, 0x1b00);
  int16_t head = def->firstpic;
  const int16_t it = hang(&head, 9, def->selfidx, 1,
                          {W(0x80a2, 0), W(10, 10), pl, W(0x5231, 0), W(0x80a8, 0x0100), W(5, 5),
                           W(0x80a2, 0), W(20, 20), pl, W(0x5232, 0)});
  hang(&head, 18, def->selfidx, 1, {W(0x80a2, 0), W(1, 1), pl, W(0x5231, 0)});
  def->firstpic = head;
  EXPECT_EQ(-1, dmrentxt(cmp, "R1", "RESISTOR"));
  // "RESISTOR" takes 3 words where "R1" took 1: the block grows by 2.
  EXPECT_EQ(hex(framed({W(0x80a2, 0), W(10, 10), pl, W(0x5245, 0x5349), W(0x5354, 0x4f52), W(0, 0),
                        W(0x80a8, 0x0100), W(5, 5), W(0x80a2, 0), W(20, 20), pl, W(0x5232, 0)},
                       1, W(0x8005, it))),
            hex(content(item(it).firstblk)));
  // Kind 18 is not renamed.
  EXPECT_WORD(W(0x5231, 0), content(item(head).firstblk)[5]);
  // And back to a shorter text.
  EXPECT_EQ(-1, dmrentxt(cmp, "RESISTOR", "R9"));
  EXPECT_EQ(hex(framed({W(0x80a2, 0), W(10, 10), pl, W(0x5239, 0), W(0x80a8, 0x0100), W(5, 5),
                        W(0x80a2, 0), W(20, 20), pl, W(0x5232, 0)},
                       1, W(0x8005, it))),
            hex(content(item(it).firstblk)));
}

TEST_P(Part, SchematicTextGoesIntoAnEmptyTextElementOnly) {
  const int16_t oldtype = dbpget(DBPDBTYPE);
  // A layout database: nothing to do, whatever the definition holds.
  dbpset(DBPDBTYPE, DBTYPLAY);
  EXPECT_EQ(0, dmsettl(cmp, "74LS00"));
  dbpset(DBPDBTYPE, DBTYPSCH);
  EXPECT_EQ(-1, dmsettl(cmp, "74LS00"));  // no parameter items
  Pts parm({W(0x8091, 0), W(0, 1), W(0x808e, 0), W(0, 0), W(0, 0), W(0, 0), W(0, 0), W(0x4100, 0)});
  ASSERT_EQ(0, dmnewpic(17, cmp, 8, parm.head, 126));
  const int16_t b = item(def->parmpic).firstblk;
  EXPECT_EQ(0, dmsettl(cmp, "A-LONG-PART-NAME-CUT"));
  evictall();  // the text reached the block's pieces
  std::vector<Pelword> got = content(b);
  EXPECT_EQ(hex({W(0x808e, 0), W(0x412d, 0x4c4f), W(0x4e47, 0x2d50), W(0x4152, 0x542d), W(0x4e41, 0x4d45),
                 W(0x4100, 0)}),
            hex(std::vector<Pelword>(got.begin() + 4, got.begin() + 10)));
  // Not empty any more: kept.
  EXPECT_EQ(0, dmsettl(cmp, "OTHER"));
  EXPECT_WORD(W(0x412d, 0x4c4f), content(b)[5]);
  // A short text is padded with zero bytes.
  Pelword* w = nullptr;
  ASSERT_EQ(0, dmgetblk(b, &w));
  for (int k = 5; k < 9; k++) w[k] = W(0, 0);
  EXPECT_EQ(0, dmsettl(cmp, "U1"));
  got = content(b);
  EXPECT_EQ(hex({W(0x5531, 0), W(0, 0), W(0, 0), W(0, 0)}), hex(std::vector<Pelword>(got.begin() + 5, got.begin() + 9)));
  dbpset(DBPDBTYPE, oldtype);
}

TEST_P(Part, ScalePlacedPart) {
  Pts own({W(0x80a8, 0x0a00), W(10, 20)});
  ASSERT_EQ(0, dmnewpic(6, cmp, 2, own.head, 1));
  int16_t head = -1;
  const int16_t pic9 = hang(&head, 9, def->selfidx, 1, {W(0x80a8, 0x0a00), W(10, 20)});
  const int16_t pic18 = hang(&head, 18, def->selfidx, 1, {W(0x80a8, 0x0a00), W(10, 20)});
  def->firstpic = head;
  Pts parm({W(0x80a3, 0), W(10, 20)});
  ASSERT_EQ(0, dmnewpic(17, cmp, 2, parm.head, 126));
  const int16_t b6 = item(cmp->firstpic).firstblk, b9 = item(pic9).firstblk, b18 = item(pic18).firstblk;
  const int16_t b17 = item(def->parmpic).firstblk;
  ASSERT_EQ(0, dmxfpart(cmp, 2.0, 1, -1));
  EXPECT_EQ(hex({W(0x80a8, 0x0a00), W(20, 40)}), hex({content(b6)[2], content(b6)[3]}));  // no size scaling
  EXPECT_EQ(hex({W(0x80a8, 0x1400), W(20, 40)}), hex({content(b9)[2], content(b9)[3]}));
  EXPECT_EQ(hex({W(0x80a8, 0x0a00), W(10, 20)}), hex({content(b18)[2], content(b18)[3]}));
  EXPECT_EQ(hex({W(0x80a3, 0), W(20, 40)}), hex({content(b17)[2], content(b17)[3]}));
  // Mode 1: the component's own items stay, kind 18 is taken in place of 9.
  ASSERT_EQ(0, dmxfpart(cmp, 0.5, 1, 1));
  EXPECT_WORD(W(20, 40), content(b6)[3]);
  EXPECT_EQ(hex({W(0x80a8, 0x0500), W(5, 10)}), hex({content(b18)[2], content(b18)[3]}));
  EXPECT_WORD(W(20, 40), content(b9)[3]);
  EXPECT_WORD(W(10, 20), content(b17)[3]);
  // Without the definitions only the own items.
  ASSERT_EQ(0, dmxfpart(cmp, 2.0, 0, -1));
  EXPECT_WORD(W(40, 80), content(b6)[3]);
  EXPECT_WORD(W(10, 20), content(b17)[3]);
}

}  // namespace

// The page manager under load: a model-based run of all four paged types
// through the smallest ring, the swap file's life and lock, a full disk, the
// expanded-memory mapping workaround, record pointer lifetimes, a ring with no
// reusable buffer, and the DOS pool.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "vmfixture.h"

namespace {

using namespace vmtest;

constexpr int kSixOff[4] = {28, 14, 2, 24};

// A plain in-memory twin of the paged records: bytes per slot and the free lists.
struct Model {
  std::array<std::vector<std::vector<uint8_t>>, 4> recs;
  std::array<int, 4> freehead{-1, -1, -1, -1};
};

void fill(std::mt19937& rng, uint8_t* rec, int type) {
  const int six = kSixOff[type];
  for (int i = 0; i < dmrecsiz[type]; i++)
    if (i != six && i != six + 1) rec[i] = static_cast<uint8_t>(rng());
}

::testing::AssertionResult sameas(const Model& m, int type, int idx) {
  void* v = nullptr;
  const int rc = dmgetrec(type, idx, &v);
  if (rc != 0) return ::testing::AssertionFailure() << "fetch " << type << "/" << idx << " gave " << rc;
  const auto& want = m.recs[static_cast<size_t>(type)][static_cast<size_t>(idx)];
  if (std::memcmp(v, want.data(), want.size()) != 0)
    return ::testing::AssertionFailure() << "record " << type << "/" << idx << " differs";
  return ::testing::AssertionSuccess();
}

// One random step: allocate (and write), rewrite, free or check a record.
::testing::AssertionResult step(std::mt19937& rng, Model& m) {
  const int t = static_cast<int>(rng() % 4);
  auto& recs = m.recs[static_cast<size_t>(t)];
  const unsigned op = rng() % 100;
  if (op < 55 || recs.empty()) {
    int16_t idx = -1;
    if (dmallrec(t, &idx) != 0) return ::testing::AssertionFailure() << "allocation of type " << t;
    const int expect = m.freehead[static_cast<size_t>(t)] >= 0 ? m.freehead[static_cast<size_t>(t)]
                                                                : static_cast<int>(recs.size());
    if (idx != expect) return ::testing::AssertionFailure() << "got slot " << idx << " not " << expect;
    if (idx == static_cast<int>(recs.size())) recs.emplace_back(static_cast<size_t>(dmrecsiz[t]), 0);
    auto& r = recs[static_cast<size_t>(idx)];
    if (m.freehead[static_cast<size_t>(t)] >= 0) m.freehead[static_cast<size_t>(t)] = get16(r.data(), 0);
    void* v;
    if (dmgetrec(t, idx, &v) != 0) return ::testing::AssertionFailure() << "fetch after allocation";
    fill(rng, static_cast<uint8_t*>(v), t);
    put16(v, kSixOff[t], idx);
    std::memcpy(r.data(), v, r.size());
  } else if (op < 80) {
    const int idx = static_cast<int>(rng() % recs.size());
    void* v;
    if (dmgetrec(t, idx, &v) != 0) return ::testing::AssertionFailure() << "fetch for a rewrite";
    auto& r = recs[static_cast<size_t>(idx)];
    if (get16(r.data(), kSixOff[t]) < 0) return ::testing::AssertionSuccess();  // leave freed ones be
    fill(rng, static_cast<uint8_t*>(v), t);
    std::memcpy(r.data(), v, r.size());
  } else if (op < 85) {
    const int idx = static_cast<int>(rng() % recs.size());
    auto& r = recs[static_cast<size_t>(idx)];
    if (get16(r.data(), kSixOff[t]) < 0) {
      if (dmfrerec(t, idx) != -99) return ::testing::AssertionFailure() << "double free accepted";
      return ::testing::AssertionSuccess();
    }
    if (dmfrerec(t, idx) != 0) return ::testing::AssertionFailure() << "free";
    put16(r.data(), 0, m.freehead[static_cast<size_t>(t)]);
    put16(r.data(), kSixOff[t], idx | 0x8000);
    m.freehead[static_cast<size_t>(t)] = idx;
  } else {
    return sameas(m, t, static_cast<int>(rng() % recs.size()));
  }
  return ::testing::AssertionSuccess();
}

using PageRing = VmMode;

TEST_P(PageRing, ModelRunThroughTheSmallestRing) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  ASSERT_EQ(6, vmstate.nnodes);
  ASSERT_EQ(ems() ? 1 : 0, vmstate.emsmode);
  std::mt19937 rng(20240611);
  Model m;
  int shifts = 0;
  int32_t starts[4] = {0, 0, 0, 0};
  const int steps = ems() ? 60000 : 30000;
  for (int s = 0; s < steps; s++) {
    ASSERT_TRUE(step(rng, m)) << "step " << s;
    for (int t = 1; t < 4; t++) {
      if (dmtctl[t].swpstart > starts[t]) shifts++;
      starts[t] = dmtctl[t].swpstart;
    }
  }
  EXPECT_GE(shifts, 3) << "the swap areas should have moved several times";
  EXPECT_TRUE(swapexists());
  EXPECT_EQ(1, msstatcnt("Wait..."));
  EXPECT_EQ(0, msstatcnt("Disk is full"));
  // Every record, read back in both fetch modes.
  for (int pass = 0; pass < 2; pass++) {
    dmsetmod(pass);
    for (int t = 0; t < 4; t++) {
      ASSERT_GT(m.recs[static_cast<size_t>(t)].size(), static_cast<size_t>(2 * dmtctl[t].perpage));
      for (size_t i = 0; i < m.recs[static_cast<size_t>(t)].size(); i++)
        ASSERT_TRUE(sameas(m, t, static_cast<int>(i)));
    }
  }
  dmsetmod(0);
  vmend();
  EXPECT_FALSE(swapexists());
  EXPECT_EQ(1, msstatcnt("Wait..."));
}

TEST_P(PageRing, ResetDropsTheSwapFileAndTheSlots) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  int16_t idx;
  Cmprec* c;
  ASSERT_EQ(0, dmnewcmp(&c));
  for (int i = 0; i < dmtctl[DMPIN].perpage * 10; i++) ASSERT_EQ(0, dmallpin(&idx));
  ASSERT_TRUE(swapexists());
  uint8_t* arr = dmtctl[DMCMP].array;
  ASSERT_EQ(0, vminit(1));
  EXPECT_FALSE(swapexists());
  EXPECT_EQ(arr, dmtctl[DMCMP].array);
  for (int t = 0; t < 6; t++) {
    EXPECT_EQ(0, dmtctl[t].used);
    EXPECT_EQ(-1, dmtctl[t].freehead);
  }
  // The ring works afresh, the swap file is made again when needed.
  msstatclr();
  std::mt19937 rng(7);
  Model m;
  for (int s = 0; s < 8000; s++) ASSERT_TRUE(step(rng, m)) << s;
  for (int t = 0; t < 4; t++)
    for (size_t i = 0; i < m.recs[static_cast<size_t>(t)].size(); i++) ASSERT_TRUE(sameas(m, t, static_cast<int>(i)));
  EXPECT_EQ(1, msstatcnt("Wait..."));
}

TEST_P(PageRing, DiskFullFailsTheFetchAndLosesNothing) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  const int32_t ps = vmstate.pagesize;
  pftestfilelimit(3LL * ps);
  std::vector<int16_t> vals;
  int16_t idx = -1;
  int failed = -1;
  for (int i = 0; i < dmtctl[DMPIN].perpage * 40; i++) {
    if (dmallpin(&idx) != 0) {
      failed = i;
      break;
    }
    Pinrec* p;
    ASSERT_EQ(0, dmgetpin(idx, &p));
    p->pinx = static_cast<int16_t>(i * 3);
    p->piny = static_cast<int16_t>(-i);
    vals.push_back(static_cast<int16_t>(i));
  }
  ASSERT_GE(failed, 0) << "the file limit was never reached";
  EXPECT_EQ(1, msstatcnt("Disk is full"));
  EXPECT_EQ(-1, idx);
  EXPECT_EQ(failed, dmtctl[DMPIN].used);
  // Still refused while the disk is full, with a null record.
  void* v = &v;
  const int page = static_cast<int>(vals.size() / 2) / dmtctl[DMPIN].perpage;
  const int old = page * dmtctl[DMPIN].perpage;
  int rc = dmgetrec(DMPIN, old, &v);
  if (rc != 0) {
    EXPECT_EQ(-99, rc);
    EXPECT_EQ(nullptr, v);
  }
  pftestfilelimit(-1);
  ASSERT_EQ(0, dmallpin(&idx));
  EXPECT_EQ(failed, idx);
  for (size_t i = 0; i < vals.size(); i++) {
    Pinrec* p;
    ASSERT_EQ(0, dmgetpin(static_cast<int>(i), &p)) << i;
    ASSERT_EQ(static_cast<int16_t>(i * 3), p->pinx) << i;
    ASSERT_EQ(static_cast<int16_t>(-static_cast<int>(i)), p->piny) << i;
  }
}

TEST_P(PageRing, SwapFileInUseByAnotherRunFailsTheFetch) {
  smallring();
  int other = -1;
  ASSERT_EQ(0, pfcreatelocked("WRKFIL_@.WRK", &other));
  size_t put = 0;
  ASSERT_EQ(0, pfwrite(other, "theirs", 6, &put));
  ASSERT_EQ(0, vminit(0));
  int16_t idx;
  int rc = 0;
  for (int i = 0; i < dmtctl[DMPIN].perpage * 8 && rc == 0; i++) rc = dmallpin(&idx);
  EXPECT_EQ(-99, rc);
  EXPECT_EQ(0, msstatcnt("Wait..."));
  vmend();
  // Their file is neither truncated nor deleted.
  uint32_t size = 0;
  ASSERT_EQ(0, pfsize(other, &size));
  EXPECT_EQ(6u, size);
  EXPECT_TRUE(swapexists());
  pfclose(other);
}

TEST_P(PageRing, PointerOfOneTypeSurvivesFetchesOfOthers) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  const int per = dmtctl[DMPIN].perpage;
  int16_t idx;
  for (int i = 0; i < per * 3; i++) ASSERT_EQ(0, dmallpin(&idx));
  for (int t = 1; t < 4; t++)
    for (int i = 0; i < dmtctl[t].perpage * 20; i++) ASSERT_EQ(0, dmallrec(t, &idx));
  Pinrec* a;
  ASSERT_EQ(0, dmgetpin(5, &a));
  a->pinx = 1234;
  // Other types sweep through far more pages than the ring holds.
  for (int t = 1; t < 4; t++)
    for (int i = 0; i < dmtctl[t].used; i += dmtctl[t].perpage) {
      void* v;
      ASSERT_EQ(0, dmgetrec(t, i, &v));
    }
  EXPECT_EQ(1234, a->pinx);
  EXPECT_EQ(5, a->selfidx);
  Netrec* n;
  ASSERT_EQ(0, dmgetnet(3, &n));
  Pinrec* b;
  ASSERT_EQ(0, dmgetpin(per + 1, &b));  // another page of pins
  EXPECT_EQ(3, n->selfidx);
  EXPECT_EQ(per + 1, b->selfidx);
  ASSERT_EQ(0, dmgetpin(5, &a));
  EXPECT_EQ(1234, a->pinx);
}

#if defined(ORVA_POISON) && ORVA_POISON
TEST_P(PageRing, StalePointerSeesPoison) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  const int per = dmtctl[DMPIN].perpage;
  int16_t idx;
  ASSERT_EQ(0, dmallpin(&idx));
  Pinrec* stale;
  ASSERT_EQ(0, dmgetpin(0, &stale));
  stale->pinx = 42;
  // Fresh pages of pins only: the buffer that held page 0 is reused for a
  // page that was never written, so it holds the poison.
  for (int i = 1; i < per * 12; i++) ASSERT_EQ(0, dmallpin(&idx));
  bool poisoned = false;
  Vmpage* n = vmstate.head;
  for (int i = 0; i < vmstate.nnodes; i++, n = n->next)
    if (n->type == DMPIN && n->page != 0) poisoned = true;
  ASSERT_TRUE(poisoned);
  EXPECT_NE(42, stale->pinx);
  Pinrec* fresh;
  ASSERT_EQ(0, dmgetpin(0, &fresh));
  EXPECT_EQ(42, fresh->pinx);
}
#endif

TEST_P(PageRing, NoReusableBufferFailsInsteadOfLooping) {
  // A ring of two nodes: once pins hold one, the other is the last page of
  // the remaining types and nothing may be taken.
  bool made = false;
  for (long k = 0; k < 40 && !made; k++) {
    reset();
    pftestfailalloc(k);
    const int rc = vminit(0);
    pftestfailalloc(-1);
    if (rc == 0 && vmstate.nnodes == 2) made = true;
    else vmend();
  }
  ASSERT_TRUE(made);
  int16_t idx;
  ASSERT_EQ(0, dmallpin(&idx));
  EXPECT_EQ(-99, dmallpic(&idx));
  EXPECT_EQ(-1, idx);
  EXPECT_EQ(0, dmtctl[DMPIC].used);
  void* v;
  EXPECT_EQ(0, dmgetrec(DMPIN, 0, &v));
}

// The ring from the head: (type, page) of each node, most recently used first.
// Each node's first slot is checked on the way, since fetches trust it.
std::vector<std::pair<int, int>> ringorder() {
  std::vector<std::pair<int, int>> r;
  Vmpage* n = vmstate.head;
  for (int i = 0; i < vmstate.nnodes; i++, n = n->next) {
    EXPECT_EQ(n->page >= 0 ? n->page * dmtctl[n->type].perpage : int32_t(VMNOFIRST), n->first)
        << "type " << n->type << " page " << n->page;
    r.emplace_back(n->type, n->page);
  }
  return r;
}

TEST_P(PageRing, FetchesKeepTheRingInUseOrderAndTakeTheLeastRecentlyUsed) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  ASSERT_EQ(6, vmstate.nnodes);
  using P = std::vector<std::pair<int, int>>;
  int16_t idx;
  void* v;
  for (int t = 1; t < 4; t++) ASSERT_EQ(0, dmallrec(t, &idx));
  const int per = dmtctl[DMPIN].perpage;
  auto newpage = [&] {
    for (int i = 0; i < per; i++) ASSERT_EQ(0, dmallpin(&idx));
  };
  for (int p = 0; p < 4; p++) newpage();
  // Pin page 0 went: the last pages of the other types are never taken.
  EXPECT_EQ((P{{0, 3}, {0, 2}, {0, 1}, {3, 0}, {2, 0}, {1, 0}}), ringorder());
  auto get = [&](int type, int index) { ASSERT_EQ(0, dmgetrec(type, index, &v)); };
  get(DMPIN, per + 1);  // a hit in the middle
  EXPECT_EQ((P{{0, 1}, {0, 3}, {0, 2}, {3, 0}, {2, 0}, {1, 0}}), ringorder());
  get(DMPIC, 0);  // a hit on the least recently used node
  EXPECT_EQ((P{{1, 0}, {0, 1}, {0, 3}, {0, 2}, {3, 0}, {2, 0}}), ringorder());
  get(DMPIC, 0);  // and on the head
  get(DMPIN, per);
  EXPECT_EQ((P{{0, 1}, {1, 0}, {0, 3}, {0, 2}, {3, 0}, {2, 0}}), ringorder());
  get(DMBLK, 0);
  EXPECT_EQ((P{{2, 0}, {0, 1}, {1, 0}, {0, 3}, {0, 2}, {3, 0}}), ringorder());
  newpage();  // the nets' last page is passed over
  EXPECT_EQ((P{{0, 4}, {2, 0}, {0, 1}, {1, 0}, {0, 3}, {3, 0}}), ringorder());
  get(DMPIN, 2);  // back from the swap file
  EXPECT_EQ((P{{0, 0}, {0, 4}, {2, 0}, {0, 1}, {1, 0}, {3, 0}}), ringorder());
  for (int i = dmtctl[DMPIN].used - 1; i >= 0; i--) {
    get(DMPIN, i);
    ASSERT_EQ(i, dmgetsix(DMPIN, v));
  }
  for (int t = 1; t < 4; t++) {
    get(t, 0);
    EXPECT_EQ(0, dmgetsix(t, v));
  }
}

TEST_P(PageRing, EverySlotLandsOnItsPageAndPlace) {
  ASSERT_EQ(0, vminit(0));
  for (int t = 0; t < 4; t++) {
    const Typectl& c = dmtctl[t];
    for (int32_t i = 0; i < DMMAXSLOT; i++) ASSERT_EQ(i / c.perpage, dmpgof(c, i)) << t << " " << i;
  }
  // Every slot of a type read back through the ring after a sweep of all of them.
  int16_t idx;
  for (int i = 0; i < dmtctl[DMPIC].perpage * 3 + 7; i++) {
    ASSERT_EQ(0, dmallpic(&idx));
    Picrec* r;
    ASSERT_EQ(0, dmgetpic(idx, &r));
    r->picowner = static_cast<int16_t>(i ^ 0x5a5);
  }
  for (int i = dmtctl[DMPIC].used - 1; i >= 0; i--) {
    Picrec* r;
    ASSERT_EQ(0, dmgetpic(i, &r));
    EXPECT_EQ(i, r->selfidx);
    EXPECT_EQ(i ^ 0x5a5, r->picowner);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PageRing, ::testing::Values(Mode::ems, Mode::conv), modename);

// ---- expanded memory that does not alias its frame slots -------------------

TEST_F(VmDir, EmsWithoutAliasingKeepsASpareAndNeverMapsAPageTwice) {
  setmode(Mode::ems);
  pftestemsnoalias(true);
  config("LIM 96\n");
  ASSERT_EQ(0, vminit(0));
  ASSERT_EQ(1, vmstate.emsmode);
  EXPECT_EQ(1, vmstate.emsnoals);
  EXPECT_EQ(2047, vmstate.emsusable);
  uint16_t unalloc = 0, total = 0;
  ASSERT_EQ(0, ems_counts(&unalloc, &total));
  EXPECT_EQ(total - 7, unalloc);  // six pages and the spare
  auto distinct = [] {
    for (int a = 0; a < 4; a++)
      for (int b = a + 1; b < 4; b++)
        if (vmstate.emsslot[a] > 0 && vmstate.emsslot[a] == vmstate.emsslot[b]) return false;
    return true;
  };
  std::mt19937 rng(99);
  for (int round = 0; round < 24; round++) {
    Model m;
    // Right after an emptying, one type alone sweeps several pages while the
    // other slots still show the pages they held before.
    const int burst = round % 4;
    for (int i = 0; i < dmtctl[burst].perpage * 3; i++) {
      int16_t idx;
      ASSERT_EQ(0, dmallrec(burst, &idx));
      void* v;
      ASSERT_EQ(0, dmgetrec(burst, idx, &v));
      m.recs[static_cast<size_t>(burst)].emplace_back(static_cast<const uint8_t*>(v),
                                                      static_cast<const uint8_t*>(v) + dmrecsiz[burst]);
    }
    for (int s = 0; s < 3000; s++) {
      ASSERT_TRUE(step(rng, m)) << round << "/" << s;
      ASSERT_TRUE(distinct()) << round << "/" << s;
    }
    for (int t = 0; t < 4; t++)
      for (size_t i = 0; i < m.recs[static_cast<size_t>(t)].size(); i++)
        ASSERT_TRUE(sameas(m, t, static_cast<int>(i))) << round;
    ASSERT_EQ(0, vminit(1));  // emptied: stale mappings stay in the slots
  }
}

TEST_F(VmDir, EmsThatAliasesNeedsNoSpare) {
  setmode(Mode::ems);
  config("LIM 96\n");
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(0, vmstate.emsnoals);
  EXPECT_EQ(2048, vmstate.emsusable);
  uint16_t unalloc = 0, total = 0;
  ASSERT_EQ(0, ems_counts(&unalloc, &total));
  EXPECT_EQ(total - 6, unalloc);
}

// ---- DOS pool ---------------------------------------------------------------

TEST_F(VmDir, ConventionalBuffersComeFromHeapThenPoolThenHeap) {
  setmode(Mode::conv);
  ASSERT_EQ(0, vminit(0));
  ASSERT_EQ(72, vmstate.nnodes);
  std::vector<int> src;
  Vmpage* n = vmstate.head;
  for (int i = 0; i < vmstate.nnodes; i++, n = n->next) src.push_back(n->source);
  for (int i = 0; i < 72; i++) EXPECT_EQ(i >= 6 && i < 36 ? VMSRCPOOL : VMSRCHEAP, src[static_cast<size_t>(i)]) << i;
  uint8_t* pool = vmstate.poolblk;
  ASSERT_NE(nullptr, pool);
  // The pool lies at the top of the largest free block: nothing is left above it.
  uint32_t largest = 0;
  EXPECT_EQ(nullptr, pfdosalloc(0xFFFF, &largest));
  void* probe = pfdosalloc(largest, &largest);
  ASSERT_NE(nullptr, probe);
  EXPECT_LT(static_cast<uint8_t*>(probe), pool);
  pfdosfree(probe);
  // Kept across the end and used by the next start.
  vmend();
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(pool, vmstate.poolblk);
  EXPECT_EQ(VMSRCPOOL, vmstate.head->next->next->next->next->next->next->source);
}

TEST_F(VmDir, PoolNeedsRoomForThirtySlices) {
  // Just under the pool and its header: no pool, every buffer from the heap.
  setenv("ORVA_DOS_KB", "60", 1);
  setmode(Mode::conv);
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(nullptr, vmstate.poolblk);
  Vmpage* n = vmstate.head;
  for (int i = 0; i < vmstate.nnodes; i++, n = n->next) EXPECT_EQ(VMSRCHEAP, n->source);
  vmend();
  // Exactly 3841 free paragraphs: the pool takes them without a hold block.
  setenv("ORVA_DOS_KB", "61", 1);
  reset();
  uint32_t largest = 0;
  void* low = pfdosalloc(61 * 64 - 3841 - 1, &largest);
  ASSERT_NE(nullptr, low);
  ASSERT_EQ(nullptr, pfdosalloc(0xFFFF, &largest));
  ASSERT_EQ(3841u, largest);
  ASSERT_EQ(0, vminit(0));
  EXPECT_NE(nullptr, vmstate.poolblk);
  EXPECT_EQ(VMSRCPOOL, vmstate.head->next->next->next->next->next->next->source);
}

TEST_F(VmDir, PoolCanBeGivenBackAndBuffersRemade) {
  setmode(Mode::conv);
  ASSERT_EQ(0, vminit(0));
  std::mt19937 rng(5);
  Model m;
  for (int s = 0; s < 20000; s++) ASSERT_TRUE(step(rng, m)) << s;
  ASSERT_EQ(0, vmpoldrp());
  EXPECT_EQ(nullptr, vmstate.poolblk);
  int none = 0;
  Vmpage* n = vmstate.head;
  for (int i = 0; i < vmstate.nnodes; i++, n = n->next)
    if (n->source == VMSRCNONE) none++;
  EXPECT_EQ(30, none);
  for (int s = 0; s < 3000; s++) ASSERT_TRUE(step(rng, m)) << s;
  ASSERT_EQ(0, vmbufget());
  n = vmstate.head;
  for (int i = 0; i < vmstate.nnodes; i++, n = n->next) EXPECT_NE(nullptr, n->buffer);
  for (int s = 0; s < 3000; s++) ASSERT_TRUE(step(rng, m)) << s;
  for (int t = 0; t < 4; t++)
    for (size_t i = 0; i < m.recs[static_cast<size_t>(t)].size(); i++) ASSERT_TRUE(sameas(m, t, static_cast<int>(i)));
}

}  // namespace

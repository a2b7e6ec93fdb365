// The far heap's failure hook, DOS memory blocks and the simulated LIM
// expanded-memory manager.
#include <cstring>

#include "pftmp.h"

using Pfmem = Pftmp;

TEST_F(Pfmem, AllocationsFailOnDemand) {
  pftestfailalloc(2);
  void* a = pfalloc(10);
  void* b = pfcalloc(3, 4);
  EXPECT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 12; i++) EXPECT_EQ(static_cast<uint8_t*>(b)[i], 0);
  EXPECT_EQ(pfalloc(10), nullptr);
  EXPECT_EQ(pfcalloc(1, 1), nullptr);
  uint32_t largest = 0;
  EXPECT_EQ(pfdosalloc(16, &largest), nullptr);  // DOS blocks count too
  EXPECT_EQ(largest, 38400u);
  pftestfailalloc(-1);
  void* c = pfalloc(0);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(pfcalloc(SIZE_MAX / 2, 4), nullptr);  // the product does not fit
  pffree(a);
  pffree(b);
  pffree(c);
  pffree(nullptr);
}

TEST_F(Pfmem, DosArenaAnswersTheLargestFreeBlock) {
  struct Case {
    const char* kb;     // ORVA_DOS_KB, null for unset
    uint32_t largest;   // paragraphs
  } cases[] = {{nullptr, 38400}, {"600", 38400}, {"60", 3840}, {"0", 0}, {"5000", 1023 * 64}, {"junk", 38400}};
  for (const Case& c : cases) {
    if (c.kb) setenv("ORVA_DOS_KB", c.kb, 1);
    else unsetenv("ORVA_DOS_KB");
    pftestreset();
    uint32_t largest = 1;
    EXPECT_EQ(pfdosalloc(0xFFFF, &largest), nullptr) << (c.kb ? c.kb : "unset");
    EXPECT_EQ(largest, c.largest) << (c.kb ? c.kb : "unset");
    EXPECT_EQ(pferrno(), DOSE_NOMEM);
  }
}

TEST_F(Pfmem, EveryBlockHasAHeaderParagraphAndFreeBlocksJoin) {
  // The page pool's way: a hold block leaves exactly 3840 paragraphs above it.
  uint32_t L = 0, largest = 0;
  ASSERT_EQ(pfdosalloc(0xFFFF, &L), nullptr);
  ASSERT_EQ(L, 38400u);
  uint8_t* hold = static_cast<uint8_t*>(pfdosalloc(L - 3841, &largest));
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(pfdosalloc(0xFFFF, &largest), nullptr);
  EXPECT_EQ(largest, 3840u);
  uint8_t* pool = static_cast<uint8_t*>(pfdosalloc(3840, &largest));
  ASSERT_NE(pool, nullptr);
  EXPECT_GT(pool, hold);  // first fit: the pool lies above the hold block
  EXPECT_EQ(pool - hold, ptrdiff_t(L - 3841 + 1) * 16);
  EXPECT_EQ(pfdosalloc(1, &largest), nullptr);
  EXPECT_EQ(largest, 0u);
  std::memset(pool, 0xA5, 3840 * 16);  // the whole block is ours
  EXPECT_EQ(pfdosfree(hold), DOSE_OK);
  EXPECT_EQ(pfdosalloc(0xFFFF, &largest), nullptr);
  EXPECT_EQ(largest, L - 3841);
  EXPECT_EQ(pfdosfree(hold), DOSE_BADBLOCK);  // freed already
  EXPECT_EQ(pfdosfree(pool + 16), DOSE_BADBLOCK);
  EXPECT_EQ(pfdosfree(pool), DOSE_OK);
  EXPECT_EQ(pfdosalloc(0xFFFF, &largest), nullptr);
  EXPECT_EQ(largest, L);  // joined into one block again

  // Three blocks; freeing the middle one, then its neighbours, joins them all.
  void* a = pfdosalloc(100, &largest);
  void* b = pfdosalloc(200, &largest);
  void* c = pfdosalloc(300, &largest);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(pfdosfree(b), DOSE_OK);
  void* b2 = pfdosalloc(150, &largest);  // first fit reuses the hole
  EXPECT_EQ(b2, b);
  EXPECT_EQ(pfdosfree(b2), DOSE_OK);
  EXPECT_EQ(pfdosfree(a), DOSE_OK);
  EXPECT_EQ(pfdosfree(c), DOSE_OK);
  EXPECT_EQ(pfdosalloc(0xFFFF, &largest), nullptr);
  EXPECT_EQ(largest, L);
}

TEST_F(Pfmem, ExpandedMemoryManagerIsFoundByItsName) {
  struct Case {
    const char* pages;  // ORVA_EMS_PAGES, null for unset
    bool present;
    uint16_t total;
  } cases[] = {{nullptr, true, 2048}, {"100", true, 100}, {"0", false, 0}, {"9999", true, 2048}, {"x", true, 2048}};
  for (const Case& c : cases) {
    if (c.pages) setenv("ORVA_EMS_PAGES", c.pages, 1);
    else unsetenv("ORVA_EMS_PAGES");
    pftestreset();
    const char* label = c.pages ? c.pages : "unset";
    const uint8_t* seg = pfint67seg();
    EXPECT_EQ(std::memcmp(seg + 10, "EMMXXXX0", 8) == 0, c.present) << label;
    uint16_t frame = 0, un = 0, total = 0;
    EXPECT_EQ(ems_status() == 0, c.present) << label;
    EXPECT_EQ(ems_frame(&frame) == 0, c.present) << label;
    EXPECT_EQ(ems_counts(&un, &total) == 0, c.present) << label;
    if (c.present) {
      EXPECT_EQ(frame, 0xE000) << label;
      EXPECT_EQ(total, c.total) << label;
      EXPECT_EQ(un, c.total) << label;
    }
  }
}

TEST_F(Pfmem, ExpandedMemoryAllocationAndErrors) {
  setenv("ORVA_EMS_PAGES", "10", 1);
  pftestreset();
  uint16_t h1 = 0, h2 = 0, un, total;
  EXPECT_EQ(ems_alloc(0, &h1), 0x89);
  EXPECT_EQ(ems_alloc(11, &h1), 0x87);
  ASSERT_EQ(ems_alloc(6, &h1), 0);
  EXPECT_NE(h1, 0);
  EXPECT_EQ(ems_alloc(5, &h2), 0x88);
  ASSERT_EQ(ems_alloc(4, &h2), 0);
  EXPECT_NE(h1, h2);
  ASSERT_EQ(ems_counts(&un, &total), 0);
  EXPECT_EQ(un, 0);
  EXPECT_EQ(total, 10);
  EXPECT_EQ(ems_map(h1, 4, 0), 0x8B);
  EXPECT_EQ(ems_map(h1, 0, 6), 0x8A);
  EXPECT_EQ(ems_map(999, 0, 0), 0x83);
  EXPECT_EQ(ems_map(0, 0, 0), 0x83);
  EXPECT_EQ(ems_map(h2, 3, 3), 0);
  EXPECT_EQ(ems_free(h1), 0);
  EXPECT_EQ(ems_free(h1), 0x83);
  EXPECT_EQ(ems_map(h1, 0, 0), 0x83);
  ASSERT_EQ(ems_counts(&un, &total), 0);
  EXPECT_EQ(un, 6);
  EXPECT_EQ(ems_slot(4), nullptr);
}

// The manager test of the memory library: logical page 0 into each slot in
// turn, the slot number written through each mapping, then read back through
// slot 0. A manager whose slots alias shows 3.
static int probe(uint16_t h) {
  for (uint8_t s = 0; s < 4; s++) {
    EXPECT_EQ(ems_map(h, s, 0), 0);
    ems_slot(s)[0] = s;
  }
  EXPECT_EQ(ems_map(h, 0, 0), 0);
  return ems_slot(0)[0];
}

TEST_F(Pfmem, SlotsShowingOnePageAliasUnlessSwitchedOff) {
  for (bool noalias : {false, true}) {
    pftestreset();
    pftestemsnoalias(noalias);
    uint16_t h;
    ASSERT_EQ(ems_alloc(8, &h), 0);
    EXPECT_EQ(probe(h), noalias ? 0 : 3) << noalias;

    // Two slots on one page: a write through one shows through the other only when aliasing.
    ASSERT_EQ(ems_map(h, 1, 5), 0);
    ASSERT_EQ(ems_map(h, 2, 5), 0);
    ems_slot(1)[100] = 0x5A;
    EXPECT_EQ(ems_slot(2)[100], noalias ? 0 : 0x5A) << noalias;
    EXPECT_EQ(ems_slot(1) == ems_slot(2), !noalias) << noalias;
    ASSERT_EQ(ems_map(h, 2, 7), 0);  // slot 2 lets page 5 go without writing to it

    // Either way, what was written through a slot is in the page when it is mapped again.
    ASSERT_EQ(ems_map(h, 1, 6), 0);
    std::memset(ems_slot(1), 0x11, EMS_PAGE);
    ASSERT_EQ(ems_map(h, 1, 7), 0);
    ASSERT_EQ(ems_map(h, 3, 5), 0);
    EXPECT_EQ(ems_slot(3)[100], 0x5A) << noalias;
    ASSERT_EQ(ems_map(h, 0, 6), 0);
    EXPECT_EQ(ems_slot(0)[0], 0x11) << noalias;
    EXPECT_EQ(ems_slot(0)[EMS_PAGE - 1], 0x11) << noalias;
    EXPECT_EQ(ems_free(h), 0);
  }
}

TEST_F(Pfmem, SwitchingToNoAliasKeepsWhatTheSlotsShow) {
  uint16_t h;
  ASSERT_EQ(ems_alloc(2, &h), 0);
  ASSERT_EQ(ems_map(h, 0, 1), 0);
  ems_slot(0)[7] = 42;
  pftestemsnoalias(true);
  EXPECT_EQ(ems_slot(0)[7], 42);
  ems_slot(0)[8] = 43;
  pftestemsnoalias(false);
  EXPECT_EQ(ems_slot(0)[8], 43);
  ASSERT_EQ(ems_map(h, 1, 1), 0);
  EXPECT_EQ(ems_slot(1)[7], 42);
}

// A handle number given out again maps only the pages of its new allocation,
// each one fresh, and a page already made stops aliasing once the switch is on.
TEST_F(Pfmem, AHandleGivenAgainAndTheSwitchChangeWhatAMappingMayReuse) {
  setenv("ORVA_EMS_PAGES", "10", 1);
  pftestreset();
  uint16_t h = 0, again = 0;
  ASSERT_EQ(ems_alloc(6, &h), 0);
  ASSERT_EQ(ems_map(h, 0, 5), 0);
  ASSERT_EQ(ems_map(h, 0, 1), 0);
  ems_slot(0)[0] = 9;
  ASSERT_EQ(ems_map(h, 1, 1), 0);  // a page already made, mapped again
  EXPECT_EQ(ems_slot(1)[0], 9);
  ASSERT_EQ(ems_free(h), 0);
  ASSERT_EQ(ems_alloc(2, &again), 0);
  ASSERT_EQ(again, h);
  EXPECT_EQ(ems_map(again, 0, 5), 0x8A);
  ASSERT_EQ(ems_map(again, 0, 1), 0);
  EXPECT_EQ(ems_slot(0)[0], 0);

  ASSERT_EQ(ems_map(again, 2, 1), 0);  // slots 0 and 2 alias
  EXPECT_EQ(ems_slot(0), ems_slot(2));
  pftestemsnoalias(true);
  ASSERT_EQ(ems_map(again, 3, 1), 0);
  EXPECT_NE(ems_slot(3), ems_slot(0));
  ems_slot(3)[1] = 7;
  EXPECT_EQ(ems_slot(0)[1], 0);
  ASSERT_EQ(ems_map(again, 0, 0), 0);  // slot 0's copy of page 1 goes back unchanged,
  ASSERT_EQ(ems_map(again, 3, 0), 0);  // then slot 3's with the 7
  ASSERT_EQ(ems_map(again, 1, 1), 0);
  EXPECT_EQ(ems_slot(1)[1], 7);
  EXPECT_EQ(ems_free(again), 0);
}

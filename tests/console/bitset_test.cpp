// Bit sets: layout of the words (bit 0 is the high bit of word 0), the range
// rules of set and clear, and the set operations against a plain twin.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/sys/bitset.h"
#include "platform/dos.h"

namespace {

// The platform's test state is reset before each test. The allocation failure is switched off
// afterwards, so a test that armed it, even one stopped by a failed ASSERT, cannot make a later
// test's bsalloc return null.
struct BitsetTest : ::testing::Test {
  void SetUp() override { pftestreset(); }
  void TearDown() override { pftestfailalloc(-1); }
};

TEST_F(BitsetTest, AllocSizesWordsByBitCount) {
  struct Case { int bits; uint16_t words; };
  // The word count is the bit count divided by 16, rounded up: 17 bits need 2 words. 65535 is the
  // largest count accepted; adding 15 to it in 16 bits would wrap to 14 and give 0 words instead
  // of 4096. A count of 0 still yields a set, one without words.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{33, 3},
                       Case{65535, 4096}}) {
    Bitset* s = bsalloc(c.bits);
    ASSERT_NE(s, nullptr) << c.bits;
    EXPECT_EQ(s->nbits, c.bits);
    EXPECT_EQ(s->nwords, c.words) << c.bits;
    for (int k = 0; k < s->nwords; ++k) EXPECT_EQ(s->words()[k], 0) << "zeroed";
    EXPECT_EQ(bsfree(s), 0);
  }
}

TEST_F(BitsetTest, AllocRefusesBadCountsAndShortMemory) {
  EXPECT_EQ(bsalloc(-1), nullptr);
  EXPECT_EQ(bsalloc(65536), nullptr);
  // With the failure armed, the valid count 8 gets null for want of memory, not for its range.
  pftestfailalloc(0);
  EXPECT_EQ(bsalloc(8), nullptr);
  EXPECT_EQ(bsfree(nullptr), 0);
}

TEST_F(BitsetTest, BitOrderIsHighBitFirst) {
  Bitset* s = bsalloc(17);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bsset(s, 0), 1);
  EXPECT_EQ(s->words()[0], 0x8000);
  EXPECT_EQ(bsset(s, 15), 1);
  EXPECT_EQ(s->words()[0], 0x8001);
  EXPECT_EQ(bsset(s, 16), 1);
  EXPECT_EQ(s->words()[1], 0x8000);

  // Storing the word directly drops bit 15 but leaves bit 16 in word 1, so bstest is checked
  // against a known pattern, not only against what bsset wrote.
  s->words()[0] = 0x8000;
  EXPECT_EQ(bstest(0, s), 1);
  EXPECT_EQ(bstest(1, s), 0);
  EXPECT_EQ(bstest(15, s), 0);
  EXPECT_EQ(bstest(16, s), 1);

  EXPECT_EQ(bsclr(s, 16), 1);
  EXPECT_EQ(s->words()[1], 0);
  EXPECT_EQ(s->words()[0], 0x8000);
  bsfree(s);
}

TEST_F(BitsetTest, IndexOutsideTheSetChangesNothing) {
  Bitset* s = bsalloc(17);
  ASSERT_NE(s, nullptr);
  s->words()[1] = 0x4000;  // bit 17 lies in the word but beyond the count
  // 17 and 31 still fall inside word 1, 32 is the first index past the storage, and the negative
  // ones would reach before it. The planted bit 17 would show a bstest or bsclr that checked only
  // the word.
  for (int i : {17, 31, 32, 1000, -1, -16}) {
    EXPECT_EQ(bsset(s, i), 0) << i;
    EXPECT_EQ(bsclr(s, i), 0) << i;
    EXPECT_EQ(bstest(i, s), 0) << i;
  }
  EXPECT_EQ(s->words()[0], 0);
  EXPECT_EQ(s->words()[1], 0x4000);
  bsfree(s);
}

TEST_F(BitsetTest, CountOrEmptyOn33Bits) {
  Bitset* a = bsalloc(33);
  Bitset* b = bsalloc(33);
  Bitset* d = bsalloc(33);
  ASSERT_TRUE(a && b && d);
  EXPECT_EQ(bsempty(a), 1);
  EXPECT_EQ(bscount(a), 0);
  bsset(a, 0);
  bsset(a, 32);
  bsset(b, 32);
  bsset(b, 17);
  EXPECT_EQ(bsempty(a), 0);
  EXPECT_EQ(bscount(a), 2);
  d->words()[0] = 0xFFFF;  // overwritten, not merged
  // Bit 32 is in both operands and counts once: {0, 32} with {17, 32} gives 3 bits.
  EXPECT_EQ(bsor(d, a, b), 0);
  EXPECT_EQ(d->words()[0], 0x8000);
  EXPECT_EQ(d->words()[1], 0x4000);
  EXPECT_EQ(d->words()[2], 0x8000);
  EXPECT_EQ(bscount(d), 3);
  // The last word alone non-empty still counts as not empty.
  bsclr(a, 0);
  EXPECT_EQ(bsempty(a), 0);
  bsclr(a, 32);
  EXPECT_EQ(bsempty(a), 1);
  // In place: a = a OR b.
  bsor(a, a, b);
  EXPECT_EQ(bscount(a), 2);
  bsfree(a);
  bsfree(b);
  bsfree(d);
}

TEST_F(BitsetTest, OrWithShorterOperandTakesMissingWordsAsZero) {
  Bitset* d = bsalloc(48);
  Bitset* a = bsalloc(48);
  Bitset* b = bsalloc(16);
  ASSERT_TRUE(a && b && d);
  bsset(a, 40);
  bsset(b, 3);
  // Words 1 and 2 come from a alone, as b has one word. Bit 40 is bit 8 of word 2: 0x8000 >> 8 =
  // 0x0080.
  bsor(d, a, b);
  EXPECT_EQ(d->words()[0], 0x1000);
  EXPECT_EQ(d->words()[1], 0);
  EXPECT_EQ(d->words()[2], 0x0080);
  bsfree(a);
  bsfree(b);
  bsfree(d);
}

TEST_F(BitsetTest, AgreesWithPlainTwin) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  for (int n : {1, 15, 16, 17, 100, 257}) {
    Bitset* a = bsalloc(n);
    Bitset* b = bsalloc(n);
    Bitset* d = bsalloc(n);
    ASSERT_TRUE(a && b && d);
    std::vector<bool> ta(n), tb(n);
    for (int step = 0; step < 4 * n; ++step) {
      const int i = static_cast<int>(rng() % n);
      const bool on = rng() & 1;
      std::vector<bool>& t = (step & 1) ? ta : tb;
      Bitset* s = (step & 1) ? a : b;
      // The result is 1 for an index in range even when the bit already had that value, which
      // repeated indexes make common here.
      EXPECT_EQ(on ? bsset(s, i) : bsclr(s, i), 1);
      t[i] = on;
    }
    bsor(d, a, b);
    int ca = 0, cd = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(bstest(i, a), ta[i] ? 1 : 0);
      EXPECT_EQ(bstest(i, d), (ta[i] || tb[i]) ? 1 : 0);
      ca += ta[i];
      cd += ta[i] || tb[i];
    }
    EXPECT_EQ(bscount(a), ca);
    EXPECT_EQ(bscount(d), cd);
    EXPECT_EQ(bsempty(d), cd == 0 ? 1 : 0);
    bsfree(a);
    bsfree(b);
    bsfree(d);
  }
}

}  // namespace

// Bit sets: two count words and the bit words in one far-heap block, bit 0
// the high bit of the first word (see bitset.h).
#include "console/sys/bitset.h"

#include <bit>

#include "console/sys/sys.h"

// Stores bits in 16-bit words behind a small header and tests, changes, merges and counts them.
// bsalloc fixes both counts, and the other routines take their limits from them: single-bit calls
// check the index against nbits, while whole-set calls run over nwords.
Bitset* bsalloc(int n) {
  if (n < 0 || n > 0xFFFF) return nullptr;
  const uint32_t nwords = (static_cast<uint32_t>(n) + 15) / 16;
  auto* set = static_cast<Bitset*>(sycalloc(1, sizeof(Bitset) + nwords * sizeof(uint16_t)));
  if (!set) return nullptr;
  set->nwords = static_cast<uint16_t>(nwords);
  set->nbits = static_cast<uint16_t>(n);
  return set;
}

int bsfree(Bitset* set) {
  if (syfree(set) != 0) return -99;
  return 0;
}

// Bit 18 lies in word 1 under 0x8000 >> 2 = 0x2000.
static inline uint16_t bsmask(int i) { return static_cast<uint16_t>(0x8000u >> (i % 16)); }

int bstest(int i, const Bitset* set) {
  if (i < 0 || i >= set->nbits) return 0;
  return (set->words()[i / 16] & bsmask(i)) ? 1 : 0;
}

int bsset(Bitset* set, int i) {
  if (i < 0 || i + 1 > set->nbits) return 0;
  set->words()[i / 16] |= bsmask(i);
  return 1;
}

int bsclr(Bitset* set, int i) {
  if (i < 0 || i + 1 > set->nbits) return 0;
  set->words()[i / 16] &= static_cast<uint16_t>(~bsmask(i));
  return 1;
}

int bsor(Bitset* destination, const Bitset* a, const Bitset* b) {
  uint16_t* d = destination->words();
  const uint16_t* wa = a->words();
  const uint16_t* wb = b->words();
  for (int k = 0; k < destination->nwords; ++k) {
    // The length checks keep a shorter source from being read past its end. Both source words are
    // read before the store, so the destination may also be a or b.
    const uint16_t x = k < a->nwords ? wa[k] : 0;
    const uint16_t y = k < b->nwords ? wb[k] : 0;
    d[k] = static_cast<uint16_t>(x | y);
  }
  return 0;
}

int bscount(const Bitset* set) {
  int n = 0;
  const uint16_t* w = set->words();
  for (int k = 0; k < set->nwords; ++k) n += std::popcount(w[k]);
  return n;
}

int bsempty(const Bitset* set) {
  const uint16_t* w = set->words();
  for (int k = 0; k < set->nwords; ++k)
    if (w[k] != 0) return 0;
  return 1;
}

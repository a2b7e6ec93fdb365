// Bit sets of a fixed size, allocated zeroed from the far heap and freed by
// their owner. The spanning tree keeps group membership and chosen edges in
// them; the drill sequencing keeps visited holes in them.
//
// Layout in memory: a 16-bit word count, a 16-bit bit count, then the words.
// Bit i lies in word i / 16 under the mask 0x8000 >> (i % 16), so bit 0 is the
// high bit of the first word. The word count is the bit count / 16 rounded up.
#pragma once
#include <cstdint>

struct Bitset {
  uint16_t nwords;  // words that follow the two counts
  uint16_t nbits;   // bits the set holds (0 .. nbits - 1)
  // The words, which follow the two counts in the same block.
  uint16_t* words() { return reinterpret_cast<uint16_t*>(this + 1); }
  const uint16_t* words() const { return reinterpret_cast<const uint16_t*>(this + 1); }
};
static_assert(sizeof(Bitset) == 4, "the words must follow the two counts");

// A zeroed set of n bits; null when memory is short or n is outside 0..65535.
Bitset* bsalloc(int n);
// Frees the set (null is accepted); 0.
int bsfree(Bitset* set);
// 1 when bit i is set, else 0 (also 0 for an index outside the set).
int bstest(int i, const Bitset* set);
// Set or clear bit i: 1 when done, 0 (nothing changed) when i lies outside.
int bsset(Bitset* set, int i);
int bsclr(Bitset* set, int i);
// destination = a OR b, word by word over the destination's words; a word
// beyond the end of a or b counts as 0. Result 0.
int bsor(Bitset* destination, const Bitset* a, const Bitset* b);
// The number of set bits.
int bscount(const Bitset* set);
// 1 when no bit is set, else 0.
int bsempty(const Bitset* set);

// The one cursor over an item's element words that every walk of the check
// engine uses: opcode words are told by one test, an element's size is the
// high byte of its parameter, and no read (data words, packed text) runs past
// the words the item has.
#pragma once
#include <cstdint>

#include "boarddb/elements.h"
#include "boarddb/records.h"

// The clamped store of a wide window sum: values beyond 16 bits are held at
// -32768 or 32767.
inline int16_t drcclamp(int32_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

struct Drccur {
  const Pelword* w;  // the item's element words
  int n;             // how many
  int i;             // position: the opcode word of the element in work

  bool done() const { return i >= n; }
  bool isopc(int k) const { return k < n && dmisopc(w[k].first); }
  int16_t opcode() const { return w[i].first; }
  // The size of a sized opcode: the high byte of the parameter.
  int size() const { return (static_cast<uint16_t>(w[i].second) >> 8) & 0xFF; }
  // Data words of the element at i: up to the next opcode word or the end.
  int ndata() const {
    int k = i + 1;
    while (k < n && !dmisopc(w[k].first)) ++k;
    return k - i - 1;
  }
  // Moves to the next opcode word after position k (or the end).
  void skipto(int k) {
    while (k < n && !dmisopc(w[k].first)) ++k;
    i = k;
  }
  void next() { skipto(i + 1); }
  // Characters of the packed text starting at word k, before the first NUL,
  // counted within the words before `end` (at most n): a text without its
  // NUL ends with them.
  int txtchars(int k, int end) const {
    if (end > n) end = n;
    int c = 0;
    for (; k < end; ++k) {
      const uint16_t h[2] = {static_cast<uint16_t>(w[k].first), static_cast<uint16_t>(w[k].second)};
      for (uint16_t half : h) {
        if (!(half >> 8)) return c;
        ++c;
        if (!(half & 0xFF)) return c;
        ++c;
      }
    }
    return c;
  }
};

// Characters of a packed text before the first NUL (at most `words` words
// are read).
int gettxcnt(const Pelword* text, int words);

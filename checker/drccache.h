// The shape cache of the sweep: one miniboard's shape records, read from its
// work file into blocks of at most 3500 records (18 bytes each, as on disk),
// and sorted by window (xmin, then ymin). The sort's order is part of the
// check's output: it decides which shape of a pair is the first, the order
// of the report and where the error limits fall.
#pragma once
#include <cstdint>

#include "checker/drcrec.h"
#include "checker/drcwin.h"

enum : int { CACHEBLK = 3500 };  // records per block

extern int16_t numblk;   // blocks of the cache
extern int16_t nshpblk;  // records of the block in work
extern int32_t lnbytes;  // its size in bytes

// Next non-empty miniboard into the cache: 0, or -1 when none is left
// (curmini = -1, the cache empty).
int getboard();
// Frees every block and the block array: 0, or -1 when a free failed.
int frecache();
// Address of cache record index.
uint8_t* getcrec(uint32_t index);
// Sorts the cache by window xmin, then ymin (a Shell sort). 0.
int srtboard();
// Exchanges two 18-byte records. 0.
int swpshape(uint8_t* a, uint8_t* b);

// The cached record's fields, read in place.
inline int16_t crxmin(const uint8_t* r) { return drcget16(r + 10); }
inline int16_t crymin(const uint8_t* r) { return drcget16(r + 12); }
inline int16_t crxmax(const uint8_t* r) { return drcget16(r + 14); }
inline int16_t crymax(const uint8_t* r) { return drcget16(r + 16); }
inline uint16_t crwinflg(const uint8_t* r) { return static_cast<uint16_t>(drcget16(r + 4)); }

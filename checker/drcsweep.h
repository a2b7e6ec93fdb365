// The spacing check of one miniboard: the sweep over the sorted cache, the
// pair filters and the exact clearance of each pair that may be closer than
// its rule. Violations become SPACE records through puterror.
#pragma once
#include <cstdint>

#include "checker/drcpgar.h"
#include "checker/drcwin.h"

// Sweeps the current miniboard: 0, or -1 when puterror ended the pass's
// error recording.
int drcboard();
// The spacing rule of two entity types, -1 for a pair the rules leave out.
int16_t getminsp(int t1, int t2);
// Results of chkpair and distfine.
enum : int { PAIROK = 0, PAIRSTOP = -1, PAIRERR = -2, PAIREXEMPT = -3 };
// One pair (A first in the sort): window distance first, then distfine.
int chkpair(const Shpdef& a, const Shpdef& b, int16_t rule);
// The exact clearance of a pair by shape types.
int distfine(const Shpdef& a, const Shpdef& b, int16_t rule);
// Index of the next candidate after j for the first shape A.
uint32_t nxtcand(int16_t aymax, int16_t aymin, int32_t limit, uint32_t j);
// Floor of the square root (n <= 1 gives n).
int32_t lsqrt(int64_t n);
// Clearances of simple shapes (circles with their radius, lines with their
// full width), held at 32767.
int32_t dscccc(const Drccirc& a, const Drccirc& b);
int32_t dsccrc(const Drccirc& c, const Drcwin& r);
int32_t dstrcc(const Drcline& l, const Drccirc& c);
int32_t dstrtr(const Drcline& a, const Drcline& b);
int32_t dstrrc(const Drcline& l, const Drcwin& r);
// Distance between two windows, B never left of A.
int32_t dsrcrc(const Drcwin& a, const Drcwin& b);
// Touch tests of a board-level line: 1 touching, 0 not.
int tchtrtr(const Drcline& l1, const Drcline& l2);
int tchtrcc(const Drcline& l, const Drccirc& c);
int tchtrrc(const Drcline& l, const Drcwin& r);

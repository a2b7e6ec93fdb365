// The shape cache (see drccache.h). The block array and every block are
// far-heap blocks of their own; cache points at the array.
#include "checker/drccache.h"

#include <cstdio>
#include <cstring>

#include "checker/drccrd.h"
#include "checker/drcfile.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "console/sys/sys.h"

// Set before the block array is allocated and put back to 0 when that allocation fails, since
// frecache takes it as the length of the array.
int16_t numblk = 0;
int16_t nshpblk = 0;
int32_t lnbytes = 0;

namespace {

int16_t wrkunt = -1;  // unit of the work file being read (for the trace)

uint8_t** blocks() { return static_cast<uint8_t**>(cache); }

// Record i sits in block i / CACHEBLK at slot i % CACHEBLK: index 7100 is slot 100 of block 2,
// 1800 bytes into it. There is no bounds check, so i must be below cshpcnt and the cache loaded.
inline uint8_t* recat(uint32_t i) { return blocks()[i / CACHEBLK] + (i % CACHEBLK) * SHPDEFSIZE; }

// Key order of two records: window xmin, then ymin.
inline bool greater(const uint8_t* a, const uint8_t* b) {
  const int16_t ax = crxmin(a), bx = crxmin(b);
  // Records equal in both keys count as not greater, so the sort does not exchange them.
  return ax > bx || (ax == bx && crymin(a) > crymin(b));
}

inline void swap18(uint8_t* a, uint8_t* b) {
  uint8_t t[SHPDEFSIZE];
  std::memcpy(t, a, SHPDEFSIZE);
  std::memcpy(a, b, SHPDEFSIZE);
  std::memcpy(b, t, SHPDEFSIZE);
}

// The sort's dump leaves the miniboard mask out; the exchange shows it.
void dumprec(const char* lead, const uint8_t* r, bool winflg = true) {
  const Shpdef s = shpget(r);
  if (winflg)
    dbgprint("%s  Enttype: %d  Shptype: %d  Connect: %d  Winflg: %04x  Pcpair: %ld\n", lead, s.enttype, s.shptype,
             s.connect, s.winflg, static_cast<long>(s.pcpair));
  else
    dbgprint("%s  Enttype: %d  Shptype: %d  Connect: %d  Pcpair: %ld\n", lead, s.enttype, s.shptype, s.connect,
             static_cast<long>(s.pcpair));
  dbgprint("%s  Window : %d %d %d %d\n", lead, s.window.xmin, s.window.ymin, s.window.xmax, s.window.ymax);
}

void dumpgetboard(int16_t flags) {
  if (flags & DBG_OUTPUT) dbgprint("     < No args to this module \n");
  if (!(flags & DBG_GLOBAL)) return;
  dbgprint("      -< Actbrd  : %d\n      -< Cshpcnt : %u\n      -< Lnbytes : %ld\n", actbrd, cshpcnt,
           static_cast<long>(lnbytes));
  dbgprint("      -< Numblk  : %d\n      -< Nshpblk : %d\n      -< Wrkunt  : %d\n", numblk, nshpblk, wrkunt);
}

// The dump function is handed nothing but the trace flags, so the result has to reach it through
// this variable.
int frecres = 0;  // frecache's result, for its exit dump
void dumpfrecache(int16_t flags) {
  if (flags & DBG_GLOBAL)
    dbgprint("      -< Numblk  : %d\n      -< Nshpblk : %d\n      -< Lnbytes : %ld\n", numblk, nshpblk,
             static_cast<long>(lnbytes));
  if (flags & DBG_OUTPUT) dbgprint("     < No args to this module \n     < Fncval : %d \n", frecres);
}

void dumpsrtboard(int16_t flags) {
  if (flags & DBG_OUTPUT) dbgprint("     < No args to this module \n");
  // Without a cache recat would index a null array.
  if (!(flags & DBG_GLOBAL) || !cache) return;
  dbgprint("      -< Cshpcnt : %u\n", cshpcnt);
  for (uint32_t i = 0; i < cshpcnt; ++i) {
    dbgprint("      -< cache[%u]  : \n", i);
    dumprec("      -< ", recat(i), false);
  }
}

}  // namespace

// A failed free does not stop the work: the remaining blocks are still freed and the counters
// cleared, and the failure shows just in the result. curmini is left alone, because getboard calls
// this first and then goes on from it.
int frecache() {
  Dbgscope t("frecache", dumpfrecache);
  if (t.flags & DBG_INPUT) dbgprint("     > No args to this module \n");
  if (t.flags & DBG_GLOBAL) dbgprint("      -> Curmini : %u\n", curmini);
  frecres = 0;
  if (cache) {
    // The blocks go before the array, which holds their addresses. Null entries are passed over,
    // as a load that stopped half-way leaves some.
    for (int b = 0; b < numblk; ++b)
      if (blocks()[b] && freespce(blocks()[b], 0) != 0) frecres = -1;
    if (syfree(cache) != 0) frecres = -1;
  }
  cache = nullptr;
  numblk = 0;
  nshpblk = 0;
  lnbytes = 0;
  cshpcnt = 0;
  return frecres;
}

// Repeated calls walk the miniboards in index order. With curmini 3, miniboard 4 empty and 5
// holding 120 shapes, the call loads 5. At the end curmini goes back to 0xFFFF, so a further call
// would start again at 0.
int getboard() {
  Dbgscope t("getboard", dumpgetboard);
  if (t.flags & DBG_INPUT) dbgprint("     > No args to this module \n");
  if (t.flags & DBG_GLOBAL) dbgprint("      -> Curmini : %u\n", curmini);
  // This has to come before cache is overwritten, or the previous miniboard's blocks could no
  // longer be reached.
  if (frecache() != 0) t.abort("Failed to free heap. ");
  cshpcnt = 0;
  // curmini is -1 (0xFFFF) before the first miniboard: the next one is 0.
  int i = curmini == 0xFFFF ? 0 : curmini + 1;
  while (i < actbrd && minibrd[i].numshape == 0) ++i;
  if (i >= actbrd || i >= DRCMINIS) {
    curmini = 0xFFFF;
    return -1;
  }
  curmini = static_cast<uint16_t>(i);
  cshpcnt = minibrd[i].numshape;
  // Rounds up: 3500 records need 1 block, 3501 need 2. The search passed over empty miniboards, so
  // cshpcnt is not 0 here and the subtraction cannot wrap.
  const uint32_t nb = (cshpcnt - 1) / CACHEBLK + 1;
  numblk = static_cast<int16_t>(nb);
  cache = sycalloc(nb, sizeof(uint8_t*));
  if (!cache) {
    numblk = 0;
    t.abort("Failed to allocate aryshape record. ");
  }
  char name[16];
  std::snprintf(name, sizeof name, "DRCW%02d.TMP", i);
  wrkunt = openfile(name, 1);
  if (wrkunt == -1) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Failed to open workfile: %s", name);
    t.abort(msg);
  }
  // The unit is closed however the reading ends.
  struct Closer {
    ~Closer() {
      closeunt(wrkunt);
      wrkunt = -1;
    }
  } closer;
  uint32_t left = cshpcnt;
  for (uint32_t b = 0; b < nb; ++b) {
    // The last block takes the remainder: 8000 records load as 3500, 3500 and 1000, after which
    // nshpblk is 1000 and lnbytes 18000.
    nshpblk = static_cast<int16_t>(left < uint32_t{CACHEBLK} ? left : uint32_t{CACHEBLK});
    left -= static_cast<uint32_t>(nshpblk);
    lnbytes = static_cast<int32_t>(nshpblk) * SHPDEFSIZE;
    blocks()[b] = static_cast<uint8_t*>(makespce(lnbytes));
    if (!blocks()[b]) t.abort("Failed to allocate heap. ");
    // A short read counts as a failure too, so a truncated work file cannot leave part of a block
    // unfilled and then sorted.
    if (lread(wrkunt, blocks()[b], lnbytes) != lnbytes) {
      char msg[64];
      std::snprintf(msg, sizeof msg, "Failed to read file properly for miniboard: %d", i);
      t.abort(msg);
    }
  }
  return 0;
}

// Gives the same address as recat but leaves a trace, which is why srtboard calls it when tracing
// is asked for.
uint8_t* getcrec(uint32_t index) {
  Dbgscope t("getcrec");
  uint8_t* p = recat(index);
  if (t.flags & DBG_INPUT) dbgprint("     > Index  : %u \n", index);
  if (t.flags & DBG_OUTPUT)
    dbgprint("     < Block  : %u \n     < Record : %u \n     < Address: %p \n", index / CACHEBLK, index % CACHEBLK,
             static_cast<void*>(p));
  return p;
}

int swpshape(uint8_t* a, uint8_t* b) {
  Dbgscope t("swpshape");
  if (t.flags & DBG_INPUT) {
    dumprec("     > ", a);
    dumprec("     > ", b);
  }
  swap18(a, b);
  if (t.flags & DBG_OUTPUT) {
    dumprec("     < ", a);
    dumprec("     < ", b);
  }
  return 0;
}

// Halves the gap down to 1: 10 records are sorted at gaps 5, 2 and 1, and 0 or 1 records are left
// as they are. The order of records with equal keys follows from this gap sequence, so another
// sequence or algorithm could change the check's output.
int srtboard() {
  Dbgscope t("srtboard", dumpsrtboard);
  if (t.flags & DBG_INPUT) dbgprint("     > No args to this module \n");
  if (!cache) t.abort("Cache not allocated. ");
  // The traced forms only when the debugger asks for them: they change no
  // result, and the sort runs them millions of times on a large board.
  const bool trace = dbgwants("getcrec") != 0 || dbgwants("swpshape") != 0;
  // Signed, because j drops below 0 to end the inner loop; an unsigned index would wrap round
  // instead.
  const int64_t n = cshpcnt;
  for (int64_t gap = n / 2; gap > 0; gap /= 2)
    for (int64_t i = gap; i < n; ++i)
      for (int64_t j = i - gap; j >= 0; j -= gap) {
        uint8_t* lo = trace ? getcrec(static_cast<uint32_t>(j)) : recat(static_cast<uint32_t>(j));
        uint8_t* hi = trace ? getcrec(static_cast<uint32_t>(j + gap)) : recat(static_cast<uint32_t>(j + gap));
        // The records further down at this gap are already in order, so the first pair that needs
        // no exchange ends the insertion.
        if (!greater(lo, hi)) break;
        if (trace) swpshape(lo, hi);
        else swap18(lo, hi);
      }
  return 0;
}

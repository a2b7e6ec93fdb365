// The gateway's tables and its slot routines. A routine packs its arguments
// into words in the caller's order and calls the slot's entry.
#include "console/driver/gateway.h"

#include <initializer_list>

// Calls to a driver section are turned into indexed calls through gwtabs, the one state shared
// here. A routine widens its arguments to words, gwcall or gscall checks the table and slot and
// runs the entry, and the routine narrows the result to its own type. The tables start out empty,
// so until a section is set its opens return null and its other calls do nothing.
Gwtables gwtabs = {};

Dvword gwnoop(const Dvword*) { return 0; }

namespace {

// The words live only until the entry returns, so an entry must not keep the args pointer. No
// count is passed on: an entry must read no more words than its routine lists, and none where the
// list is empty.
Dvword gwcall(const Dvtable& t, int slot, std::initializer_list<Dvword> args = {}) {
  if (!t.entry || slot < 0 || slot >= t.count || !t.entry[slot]) return 0;
  return t.entry[slot](args.begin());
}

// Carries an address in an argument word; the entry has to cast it back to the same type.
template <class T>
Dvword w(T* p) {
  return reinterpret_cast<Dvword>(p);
}

}  // namespace

// ---- serial port -----------------------------------------------------------

void* spopen() { return reinterpret_cast<void*>(gwcall(gwtabs.sp, 0)); }
void spclose() { gwcall(gwtabs.sp, 1); }
int16_t spinit(int16_t port, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f, int16_t g) {
  return int16_t(gwcall(gwtabs.sp, 2, {port, a, b, c, d, e, f, g}));
}
// Without a serial table this gives 0, which does not read as a refused byte; the null from spopen
// is what tells that no port serves.
int16_t spputc(int16_t port, int16_t byte) { return int16_t(gwcall(gwtabs.sp, 5, {port, byte})); }
uint16_t spstat(int16_t port) { return uint16_t(gwcall(gwtabs.sp, 7, {port})); }

// ---- graphics screen -------------------------------------------------------

Dvword gscall(int slot, const Dvword* args) {
  // Stands in for null args, so that an entry may still read words 0 to 7 and finds zeros.
  static const Dvword none[8] = {};
  if (!args) args = none;
  const Dvtable* t;
  int n;
  // Slot 20 becomes slot 2 of gsx1 and slot 30 slot 7 of gsx2. A negative slot lands in the first
  // branch and is refused by the n < 0 test below.
  if (slot < 18) {
    t = &gwtabs.gs;
    n = slot;
  } else if (slot < 23) {
    t = &gwtabs.gsx1;
    n = slot - 18;
  } else {
    t = &gwtabs.gsx2;
    n = slot - 23;
  }
  if (!t->entry || n < 0 || n >= t->count || !t->entry[n]) return 0;
  return t->entry[n](args);
}

void* gsopen(int16_t* options) {
  Dvword a[1] = {w(options)};
  return reinterpret_cast<void*>(gscall(0, a));
}
void gsclose() { gscall(1, nullptr); }

// ---- text screen -----------------------------------------------------------

const Tsinfo* tsopen() { return reinterpret_cast<const Tsinfo*>(gwcall(gwtabs.ts, 0)); }
void tsclose() { gwcall(gwtabs.ts, 1); }
void tsinit() { gwcall(gwtabs.ts, 2); }
void tssetcur(int16_t row, int16_t col) { gwcall(gwtabs.ts, 4, {row, col}); }
// The entry writes through the two addresses. When the slot is empty or a no-op nothing is stored,
// so a caller that needs defined values must set them first.
void tsgetcur(int16_t* row, int16_t* col) { gwcall(gwtabs.ts, 5, {w(row), w(col)}); }
int16_t tsmkatr(int16_t a, int16_t intensity, int16_t fg, int16_t bg) {
  return int16_t(gwcall(gwtabs.ts, 6, {a, intensity, fg, bg}));
}
void tssetatr(int16_t attr) { gwcall(gwtabs.ts, 7, {attr}); }
void tscurvis(int16_t shown) { gwcall(gwtabs.ts, 8, {shown}); }
void tsclrn(int16_t n) { gwcall(gwtabs.ts, 9, {n}); }
void tsclreol() { gwcall(gwtabs.ts, 10); }
void tsclreos() { gwcall(gwtabs.ts, 11); }
void tsclrscr() { gwcall(gwtabs.ts, 12); }
void tsclrrgn(int16_t row1, int16_t col1, int16_t row2, int16_t col2) {
  gwcall(gwtabs.ts, 13, {row1, col1, row2, col2});
}
void tsatrrgn(int16_t row1, int16_t col1, int16_t row2, int16_t col2) {
  gwcall(gwtabs.ts, 14, {row1, col1, row2, col2});
}
void tsputstr(const char* text) { gwcall(gwtabs.ts, 16, {w(text)}); }

// ---- graphics input --------------------------------------------------------

void* giopen(void* sphandle, const Dvtable* sptable) {
  return reinterpret_cast<void*>(gwcall(gwtabs.gi, 0, {w(sphandle), w(sptable)}));
}
void giclose() { gwcall(gwtabs.gi, 1); }

// Native tables of the four section kinds and the records their opens
// return. The records are static: a section handle stays valid for the whole
// run, as a loaded driver's would.
#include "console/driver/native.h"

#include <cstring>

#include "platform/screen.h"
#include "platform/serial.h"

namespace {

// ---- text screen -----------------------------------------------------------

Tsinfo tsrec = {PFS_ROWS};  // the text screen's info record

// Takes the low 16 bits of a word with their sign, so a word of 65535 reads as -1.
int16_t a16(const Dvword* a, int i) { return int16_t(a[i]); }

Dvword tsopen_(const Dvword*) {
  pfscropen();
  return reinterpret_cast<Dvword>(&tsrec);
}
Dvword tsclose_(const Dvword*) {
  pfscrclose();
  return 0;
}
// Puts attribute, screen and cursor into a fixed state, whatever earlier calls left behind.
Dvword tsinit_(const Dvword*) {
  pfscrsetatr(0x07);
  pfscrclrscr();
  pfscrcurvis(true);
  return 0;
}
Dvword tssetcur_(const Dvword* a) {
  pfscrsetcur(a16(a, 0), a16(a, 1));
  return 0;
}
Dvword tsgetcur_(const Dvword* a) {
  // The platform reports through int, while the caller's fields are 16 bits wide; going through
  // locals keeps the store within those fields.
  int r, c;
  pfscrgetcur(&r, &c);
  *reinterpret_cast<int16_t*>(a[0]) = int16_t(r);
  *reinterpret_cast<int16_t*>(a[1]) = int16_t(c);
  return 0;
}
// Word 0 is unused, so the attribute parts start at word 1.
Dvword tsmkatr_(const Dvword* a) { return pfscrattr(a16(a, 1), a16(a, 2), a16(a, 3)); }
Dvword tssetatr_(const Dvword* a) {
  pfscrsetatr(uint8_t(a16(a, 0)));
  return 0;
}
Dvword tscurvis_(const Dvword* a) {
  pfscrcurvis(a16(a, 0) != 0);
  return 0;
}
Dvword tsclrn_(const Dvword* a) {
  pfscrclrn(a16(a, 0));
  return 0;
}
Dvword tsclreol_(const Dvword*) {
  pfscrclreol();
  return 0;
}
Dvword tsclreos_(const Dvword*) {
  pfscrclreos();
  return 0;
}
Dvword tsclrscr_(const Dvword*) {
  pfscrclrscr();
  return 0;
}
Dvword tsclrrgn_(const Dvword* a) {
  pfscrclrrgn(a16(a, 0), a16(a, 1), a16(a, 2), a16(a, 3));
  return 0;
}
Dvword tsatrrgn_(const Dvword* a) {
  pfscratrrgn(a16(a, 0), a16(a, 1), a16(a, 2), a16(a, 3));
  return 0;
}
Dvword tsputstr_(const Dvword* a) {
  // A null text arrives as word 0 and is skipped.
  if (a[0]) pfscrputs(reinterpret_cast<const char*>(a[0]));
  return 0;
}

// The position is the slot number that gateway.cpp calls, so an entry may not be moved or left
// out. Slots 3, 15 and 17 to 19 have no function here and hold the no-op.
const Dvfunc tsfuncs[DVV_TS] = {
    tsopen_,  tsclose_,  tsinit_,   gwnoop,    tssetcur_, tsgetcur_, tsmkatr_,
    tssetatr_, tscurvis_, tsclrn_,  tsclreol_, tsclreos_, tsclrscr_, tsclrrgn_,
    tsatrrgn_, gwnoop,    tsputstr_, gwnoop,   gwnoop,    gwnoop,
};

// ---- serial port -----------------------------------------------------------

int16_t sprec = 1;  // the serial port's handle record

// Opening does not touch the port; the platform's port is first set up by spinit_. The non-null
// result tells the caller that a port is there.
Dvword spopen_(const Dvword*) { return reinterpret_cast<Dvword>(&sprec); }
Dvword spclose_(const Dvword*) {
  pfserclose();
  return 0;
}
// Only the port number is used; the seven setup words after it are ignored.
Dvword spinit_(const Dvword* a) { return pfserinit(a16(a, 0)); }
Dvword spputc_(const Dvword* a) { return pfserputc(a16(a, 0), a16(a, 1)); }
Dvword spstat_(const Dvword* a) { return pfserstat(a16(a, 0)); }

// Ordered by slot number like tsfuncs; slots 3, 4 and 6 are no-ops.
const Dvfunc spfuncs[DVV_SP] = {spopen_, spclose_, spinit_, gwnoop, gwnoop, spputc_, gwnoop, spstat_};

// ---- graphics screen and graphics input ------------------------------------

// The graphics open's record: its word at byte offset 68 is the two-headed
// value (0: one screen).
uint8_t gsrec[72] = {};
uint8_t girec[4] = {};

Dvword gsopen_(const Dvword*) { return reinterpret_cast<Dvword>(gsrec); }
Dvword giopen_(const Dvword*) { return reinterpret_cast<Dvword>(girec); }

// Fills every slot with the no-op before placing the open in slot 0, so no entry stays null. The
// graphics close is a no-op too, as the open only hands out a static record.
struct Gsfuncs {
  Dvfunc f[DVV_GSFULL];
  Gsfuncs() {
    for (auto& e : f) e = gwnoop;
    f[0] = gsopen_;
  }
};
const Gsfuncs gsfuncs;

const Dvfunc gifuncs[DVV_GI] = {giopen_, gwnoop, gwnoop, gwnoop, gwnoop};

// Indexed by section kind, so the order must follow DVK_SP, DVK_GS, DVK_TS, DVK_GI.
const Dvtable natives[4] = {
    {spfuncs, DVV_SP}, {gsfuncs.f, DVV_GSFULL}, {tsfuncs, DVV_TS}, {gifuncs, DVV_GI}};
const Dvtable* overrides[4] = {};

}  // namespace

// A kind outside 0-3 is served as the graphics screen, which keeps the index within both arrays.
const Dvtable& dvnative(int kind) {
  if (kind < 0 || kind > 3) kind = DVK_GS;
  return overrides[kind] ? *overrides[kind] : natives[kind];
}

// Only the pointer is kept, so the table must outlive its use. dvsectab copies the entries when it
// makes a section's table, so a hook set afterwards does not change tables already made.
void dvtestnative(int kind, const Dvtable* table) {
  if (kind >= 0 && kind <= 3) overrides[kind] = table;
}

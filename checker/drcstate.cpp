// The check engine's state and its reset (see drcstate.h).
#include "checker/drcstate.h"

#include <cstring>

#include "checker/drctrace.h"

// Holds the check engine's working state as plain globals, with one routine that puts the per-pass
// part back to its start values and one that records the device number. drcstart runs the reset
// before the rules of a pass are read, and drcstop runs it once more at the end. The reset
// overwrites units and pointers without closing or freeing what they refer to, so the caller
// releases them first, as both do for the temporary files with deltmpfi.
int16_t erfunt = -1;
Pfile* rpfptr = nullptr;
Pfile* msfptr = nullptr;
int16_t crdunt = -1;
int16_t abortflg = 0;
int16_t dmdvce = 0;
// 0xFFFF lies outside the DRCMINIS miniboards, so it stands for none in work; drcboard turns it
// into an empty miniboard bit.
uint16_t curmini = 0xFFFF;
uint32_t cshpcnt = 0;
int16_t actbrd = 0, rowbrd = 0, colbrd = 0;
int16_t numwopen = 0;
int16_t drcerr = 0;
int32_t nxcrdid = 0;
int32_t fscrdid = -1, lscrdid = -1;
int16_t drcercnt = 0;
int16_t dbinit = 0;
uint8_t usrerror = 0;
uint8_t maxerror = 0;
int16_t errlay = 0;
void* padinfo = nullptr;
int32_t padnbyte = 0;
void* cache = nullptr;
char bvfname[DRCNAMSIZ] = "";
char erfname[DRCNAMSIZ] = "";
char phylnam[16] = "";
int16_t fsthed = 1;
Drcwin bvboard = {-30000, -30000, 30000, 30000};
Minibrd minibrd[DRCMINIS];
// Spelled out because a zeroed entry would name file unit 0, whereas -1 means no unit. If DRCMINIS
// grows, this list must grow with it.
Workfile workfile[DRCMINIS] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1},
                               {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}};
uint8_t spclayer[DRCLAYERS];
Drcstat drcstat;
char lstref[16] = "";
char lstprt[16] = "";
char lstnet[9] = "";

namespace {

// The whole state, one line per global, then the tables.
void dumpstate(int16_t flags) {
  if (!(flags & DBG_GLOBAL)) return;
  dbgprint("      -< Erfunt  : %d\n", erfunt);
  dbgprint("      -< Rpfptr  : %p\n", static_cast<void*>(rpfptr));
  dbgprint("      -< Msfptr  : %p\n", static_cast<void*>(msfptr));
  dbgprint("      -< Crdunt  : %d\n", crdunt);
  dbgprint("      -< Abort   : %d\n", abortflg);
  dbgprint("      -< Dmdvce  : %d\n", dmdvce);
  dbgprint("      -< Curmini : %u\n", curmini);
  dbgprint("      -< Cshpcnt : %u\n", cshpcnt);
  dbgprint("      -< Actbrd  : %d\n", actbrd);
  dbgprint("      -< Rowbrd  : %d\n", rowbrd);
  dbgprint("      -< Colbrd  : %d\n", colbrd);
  dbgprint("      -< Numwopen: %d\n", numwopen);
  dbgprint("      -< Minsp   : %d\n", minsp);
  dbgprint("      -< Maxsp   : %d\n", maxsp);
  dbgprint("      -< Minpdi  : %d\n", minpdi);
  dbgprint("      -< Minpsz  : %d\n", minpsz);
  dbgprint("      -< Minvdi  : %d\n", minvdi);
  dbgprint("      -< Minvsz  : %d\n", minvsz);
  dbgprint("      -< Mintrz  : %d\n", mintrz);
  dbgprint("      -< Drcerr  : %d\n", drcerr);
  dbgprint("      -< Nxcrdid : %ld\n", static_cast<long>(nxcrdid));
  dbgprint("      -< Fscrdid : %ld\n", static_cast<long>(fscrdid));
  dbgprint("      -< Lscrdid : %ld\n", static_cast<long>(lscrdid));
  dbgprint("      -< Drcercnt: %d\n", drcercnt);
  dbgprint("      -< Dbinit  : %d\n", dbinit);
  dbgprint("      -< Islintrc: %d\n", islintrc);
  dbgprint("      -< Usrerror: %d\n", usrerror);
  dbgprint("      -< Maxerror: %d\n", maxerror);
  dbgprint("      -< Errlay  : %d\n", errlay);
  dbgprint("      -< Rulptr  : %p\n", static_cast<void*>(rulptr));
  dbgprint("      -< Padinfo : %p\n", padinfo);
  dbgprint("      -< Padnbyte: %ld\n", static_cast<long>(padnbyte));
  dbgprint("      -< Cache   : %p\n", cache);
  dbgprint("      -< Bvfname : %s\n", bvfname);
  dbgprint("      -< Erfname : %s\n", erfname);
  dbgprint("      -< Phylnam : %s\n", phylnam);
  dbgprint("      -< Fsthed  : %d\n", fsthed);
  dbgprint("      -< Bvboard : %d %d %d %d\n", bvboard.xmin, bvboard.ymin, bvboard.xmax, bvboard.ymax);
  for (int i = 0; i < DRCMINIS; ++i)
    dbgprint("      -< Minibrd[%2d] : %u  %d %d %d %d\n", i, minibrd[i].numshape, minibrd[i].area.xmin,
             minibrd[i].area.ymin, minibrd[i].area.xmax, minibrd[i].area.ymax);
  for (int i = 0; i < DRCMINIS; ++i)
    dbgprint("      -< Workfile[%2d] : %d  %d\n", i, workfile[i].fstatus, workfile[i].fileunt);
  for (int i = 0; i < DRCLAYERS; ++i) dbgprint("      -< Spclayer[%3d] : %d\n", i, spclayer[i]);
  // Walks the counters as twelve values in a row from padcnt, so names must follow the declaration
  // order of Drcstat: 4 item counts, 3 size errors, 5 spacing errors. A counter added there needs
  // its label and the count changed here.
  const int32_t* c = &drcstat.padcnt;
  static const char* const names[12] = {"Padcnt", "Viacnt", "Trccnt", "Shpcnt", "Zerpad", "Zervia",
                                        "Zertrc", "Serp2p", "Serp2t", "Serp2e", "Sert2t", "Sert2e"};
  for (int i = 0; i < 12; ++i) dbgprint("      -< %-8s: %ld\n", names[i], static_cast<long>(c[i]));
}

}  // namespace

// Must not clear rulptr or phylnam: dodrc sets them just before drcstart calls this. The size
// rules are zeroed here, so getrules has to run afterwards.
int iniglobl() {
  Dbgscope t("iniglobl", dumpstate);
  if (t.flags & DBG_INPUT) dbgprint("     > No args to this module \n");
  erfunt = -1;
  crdunt = -1;
  curmini = 0xFFFF;
  cshpcnt = 0;
  actbrd = rowbrd = colbrd = 0;
  numwopen = 0;
  minsp = maxsp = 0;
  minpdi = minpsz = minvdi = minvsz = mintrz = 0;
  // prcerror picks its closing message by drcerr and usrerror; a value left over from the last
  // pass would misreport a pass without errors.
  drcerr = 0;
  nxcrdid = 0;
  // Ids restart at 0, so a read window of -1 to -1 holds no record.
  fscrdid = lscrdid = -1;
  drcercnt = 0;
  usrerror = 0;
  maxerror = 0;
  padinfo = nullptr;
  padnbyte = 0;
  cache = nullptr;
  bvboard = {-30000, -30000, 30000, 30000};
  for (Minibrd& m : minibrd) m.numshape = 0;
  for (Workfile& w : workfile) w = {0, -1};
  drcstat = Drcstat{};
  return 0;
}

// The number survives iniglobl, so one call ahead of the passes serves the whole check.
int setdev(int16_t dev) {
  Dbgscope t("setdev");
  if (t.flags & DBG_INPUT) dbgprint("     > Dev    : %d \n", dev);
  dmdvce = dev;
  return 0;
}

// Error shapes, error records and their limits (see drcrec.h).
#include "checker/drcrec.h"

#include <cstdio>

#include "checker/drcfile.h"
#include "checker/drcmsg.h"
#include "checker/drctrace.h"

// Packs error records to bytes and back, builds the shapes they carry, and decides which errors
// are kept. A caller fills a shape through one of the mv routines, places it in an Errdef and
// hands that to puterror, which counts the error by class and writes its packed form to erfunt.
// The counters in drcstat, the total drcercnt and the flags drcerr and maxerror are shared with
// the rest of the engine. Classing reads islintrc, so getrules has to run before errors are
// recorded.
void gspput(uint8_t* p, const Gsp& g) {
  p[0] = g.shptyp;
  drcput16(p + 1, g.width);
  drcput16(p + 3, g.sx);
  drcput16(p + 5, g.sy);
  drcput16(p + 7, g.ex);
  drcput16(p + 9, g.ey);
}

Gsp gspget(const uint8_t* p) {
  return {p[0], static_cast<uint16_t>(drcget16(p + 1)), drcget16(p + 3), drcget16(p + 5), drcget16(p + 7),
          drcget16(p + 9)};
}

// Fixed byte offsets keep the record free of compiler padding: the first shape fills 6 to 16, the
// second 18 to 28, and the two ids end at 36. errget must mirror any change made here.
void errput(uint8_t* p, const Errdef& e) {
  drcput16(p + 0, e.count);
  p[2] = e.type;
  drcput16(p + 3, e.value);
  p[5] = e.enttyp1;
  gspput(p + 6, e.shape1);
  p[17] = e.enttyp2;
  gspput(p + 18, e.shape2);
  drcput32(p + 29, e.id1);
  drcput32(p + 33, e.id2);
}

Errdef errget(const uint8_t* p) {
  Errdef e;
  e.count = drcget16(p + 0);
  e.type = p[2];
  e.value = drcget16(p + 3);
  e.enttyp1 = p[5];
  e.shape1 = gspget(p + 6);
  e.enttyp2 = p[17];
  e.shape2 = gspget(p + 18);
  e.id1 = drcget32(p + 29);
  e.id2 = drcget32(p + 33);
  return e;
}

namespace {

// Only the low 8 bits of the width survive. Width 12 with low 1 gives 0x0C01; width 300 would
// leave 44.
uint16_t pen(int w, int low) { return static_cast<uint16_t>(((w & 0xFF) << 8) | low); }

void dumpgsp(const char* lead, const Gsp& g) {
  dbgprint("%sShptyp : %d  Width : %04x  Start : %d %d  End : %d %d\n", lead, g.shptyp, g.width, g.sx, g.sy, g.ex,
           g.ey);
}

void dumperr(const Errdef& e) {
  dbgprint("     > Count  : %d \n     > Type   : %d \n     > Value  : %d \n", e.count, e.type, e.value);
  dbgprint("     > Enttyp1: %d \n", e.enttyp1);
  dumpgsp("     > ", e.shape1);
  dbgprint("     > Enttyp2: %d \n", e.enttyp2);
  dumpgsp("     > ", e.shape2);
  dbgprint("     > Id1    : %ld \n     > Id2    : %ld \n", static_cast<long>(e.id1), static_cast<long>(e.id2));
}

// The kind an entity type counts as: LINE as TRACE or SHAPE by the rules.
int kindof(int t) { return t == DRC_LINE ? (islintrc ? DRC_TRACE : DRC_SHAPE) : t; }
bool padvia(int t) { return t == DRC_PAD || t == DRC_VIA; }
bool trcshp(int t) { return t == DRC_TRACE || t == DRC_SHAPE; }

}  // namespace

int mvcc2gsp(int16_t x, int16_t y, int16_t r, Gsp* g) {
  Dbgscope t("mvcc2gsp");
  *g = {GSP_CIRCLE, 0, x, y, r, 0};
  return 0;
}
// A ring of radius r/2 drawn with a pen r wide covers the whole disc: for r = 20 the pen reaches
// 10 to either side of radius 10, so from 0 to 20. This holds while r fits the pen's 8 bits.
int mvcf2gsp(int16_t x, int16_t y, int16_t r, Gsp* g) {
  Dbgscope t("mvcf2gsp");
  *g = {GSP_CIRCLE, pen(r, 0), x, y, static_cast<int16_t>(r / 2), 0};
  return 0;
}
int mvln2gsp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w, Gsp* g) {
  Dbgscope t("mvln2gsp");
  *g = {GSP_LINE, pen(w, 1), x1, y1, x2, y2};
  return 0;
}
int mvlf2gsp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w, Gsp* g) {
  Dbgscope t("mvlf2gsp");
  *g = {GSP_LINE, pen(w, 0), x1, y1, x2, y2};
  return 0;
}
int mvrc2gsp(const Drcwin& w, Gsp* g) {
  Dbgscope t("mvrc2gsp");
  *g = {GSP_RECT, 0, w.xmin, w.ymin, w.xmax, w.ymax};
  return 0;
}
int mvrf2gsp(const Drcwin& w, Gsp* g) {
  Dbgscope t("mvrf2gsp");
  *g = {GSP_FILLRECT, 0, w.xmin, w.ymin, w.xmax, w.ymax};
  return 0;
}

int puterror(Errdef* e) {
  Dbgscope t("puterror");
  if (t.flags & DBG_INPUT) dumperr(*e);
  // Set ahead of the limits, so an error that is refused still marks the pass as having errors.
  drcerr = 1;
  if (drcercnt >= 400) {
    writemsg(25, "", WM_MSGFILE);
    maxerror = 1;
    return -1;
  }
  const int a = kindof(e->enttyp1), b = kindof(e->enttyp2);
  int32_t* counter = nullptr;
  int limit = 0, msg = 0;
  if (e->type == ERR_SIZE) {
    if (a == DRC_PAD) counter = &drcstat.zerpad, limit = 50, msg = 26;
    else if (a == DRC_VIA) counter = &drcstat.zervia, limit = 50, msg = 27;
    else if (a == DRC_TRACE) counter = &drcstat.zertrc, limit = 100, msg = 28;
  } else {
    // A pair of two shapes matches no branch, so it has no counter and only the overall limit of
    // 400 holds for it.
    limit = 75;
    if (padvia(a) && padvia(b)) counter = &drcstat.serp2p, msg = 29;
    else if ((padvia(a) && trcshp(b)) || (trcshp(a) && padvia(b))) counter = &drcstat.serp2t, msg = 30;
    else if ((padvia(a) && b == DRC_EDGE) || (a == DRC_EDGE && padvia(b))) counter = &drcstat.serp2e, msg = 31;
    else if ((a == DRC_TRACE && trcshp(b)) || (a == DRC_SHAPE && b == DRC_TRACE))
      counter = &drcstat.sert2t, msg = 32;
    else if ((trcshp(a) && b == DRC_EDGE) || (a == DRC_EDGE && trcshp(b))) counter = &drcstat.sert2e, msg = 33;
  }
  if (counter) {
    // Tested before counting, so exactly limit errors of a class are written. The 76th pad to
    // trace error is refused, and serp2t stays at 75.
    if (*counter == limit) {
      writemsg(msg, "", WM_MSGFILE);
      maxerror = 1;
      return -1;
    }
    ++*counter;
  }
  // Numbered only after both limits have passed, so refused errors leave no gaps in the report's
  // numbering.
  ++drcercnt;
  e->count = drcercnt;
  uint8_t rec[ERRDEFSIZE];
  errput(rec, *e);
  if (wrtefile(erfunt, rec, ERRDEFSIZE) != ERRDEFSIZE) t.abort("Failed to write to error file. ");
  return 0;
}

int maxermsg(uint8_t enttype, const Drcwin& w) {
  Dbgscope t("maxermsg");
  // The remainder strips the DRC_IGNORED offset from the type: 26 becomes 6, a LINE, which is then
  // named by islintrc. An edge falls through to SHAPE.
  const int k = kindof(enttype % DRC_IGNORED);
  const char* what = k == DRC_PAD ? "PAD" : k == DRC_VIA ? "VIA" : k == DRC_TRACE ? "TRACE" : "SHAPE";
  char text[96];
  std::snprintf(text, sizeof text, "%s at (%d %d) (%d %d)", what, w.xmin, w.ymin, w.xmax, w.ymax);
  writemsg(36, text, WM_MSGFILE);
  maxerror = 1;
  return 0;
}

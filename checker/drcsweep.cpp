// The sweep of a miniboard and the pairwise clearances (see drcsweep.h).
// The cache is sorted by window xmin, so the candidates of a shape A end at
// the first record at or beyond A.xmax + maxsp; nxtcand jumps over runs of
// records at least maxsp away in y. Window sums are formed in 32 bits.
#include "checker/drcsweep.h"

#include <cstdio>

#include "checker/drccache.h"
#include "checker/drccrd.h"
#include "checker/drcmsg.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"

namespace {

// Finds spacing errors between the cached shapes of one miniboard. drcboard takes each record A in
// turn and walks the records after it, dropping pairs by x distance, miniboard flags, connection
// and missing rule. chkpair then compares the windows, and distfine reads the exact geometry when
// that is not enough. The result code steers the walk: a clear pair lets nxtcand jump ahead, an
// error counts against A, a stop ends the sweep. The cache must be sorted, and curmini, maxsp,
// islintrc and Sprules set, before the sweep starts.
uint32_t winnum = 0;  // bit of the miniboard in work

// A type at or above DRC_IGNORED is a plain type with that offset added; the remainder gives the
// plain type back.
inline int entof(int enttype) { return enttype % DRC_IGNORED; }
inline bool padvia(int ent) { return ent == DRC_PAD || ent == DRC_VIA; }

// Capped at the largest 16-bit value, since a clearance may end up in the 16-bit value field of an
// error record.
int32_t held(int64_t v) { return v > 32767 ? 32767 : static_cast<int32_t>(v); }
// Overlapping shapes give a negative difference, which counts as clearance 0.
int32_t clear0(int64_t v) { return v < 0 ? 0 : held(v); }

// Distance from a point to a rectangle (0 inside, inclusive).
int64_t ptrect(int32_t x, int32_t y, const Drcwin& r) {
  const int64_t dx = x < r.xmin ? r.xmin - x : x > r.xmax ? x - r.xmax : 0;
  const int64_t dy = y < r.ymin ? r.ymin - y : y > r.ymax ? y - r.ymax : 0;
  if (dx == 0) return dy;
  if (dy == 0) return dx;
  // Squares are summed in 64 bits: a difference of 60000 squared is 3600000000, beyond a signed
  // 32-bit value.
  return lsqrt(dx * dx + dy * dy);
}

// Distance between two points as dscccc takes it.
int64_t ptpt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = x1 - x2, dy = y1 - y2;
  if (dy == 0) return dx < 0 ? -dx : dx;
  if (dx == 0) return dy < 0 ? -dy : dy;
  return lsqrt(dx * dx + dy * dy);
}

// The geometry of one shape of a pair, read from the coordinate file.
struct Geo {
  // Just the member that matches the shape type is filled by readgeo; the others keep their zero
  // start. A polygon list in pg belongs to the holder of the Geo and must be released with
  // agfrplls.
  Drccirc c{};
  Drcline l{};
  Drcwin r{};
  Agnode* pg = nullptr;
  uint8_t arc[ARCRECSIZ]{};
};

// A rectangle needs no file read because its window is its exact outline. The one buffer has the
// size of a line record and also takes the circle record.
void readgeo(const Shpdef& s, Geo& g) {
  uint8_t b[LINRECSIZ];
  switch (s.shptype) {
    case SHP_CC:
      getcoord(s.pcpair, b, CIRRECSIZ);
      g.c = {drcget16(b), drcget16(b + 2), drcget16(b + 4)};
      break;
    case SHP_TR:
      getcoord(s.pcpair, b, LINRECSIZ);
      g.l = {drcget16(b), drcget16(b + 2), drcget16(b + 4), drcget16(b + 6), drcget16(b + 8)};
      break;
    case SHP_RC:
      g.r = s.window;
      break;
    case SHP_PG:
      getcrdpg(s.pcpair, &g.pg);
      break;
    case SHP_AR:
      getcoord(s.pcpair, g.arc, ARCRECSIZ);
      break;
    default:
      break;
  }
}

// The error shape of a simple shape.
void shapeof(const Shpdef& s, const Geo& g, Gsp* out, int32_t* id) {
  switch (s.shptype) {
    case SHP_CC: mvcc2gsp(g.c.x, g.c.y, g.c.r, out); break;
    case SHP_TR: mvln2gsp(g.l.x1, g.l.y1, g.l.x2, g.l.y2, g.l.w, out); break;
    case SHP_AR:
      mvrc2gsp(s.window, out);
      // Set after mvrc2gsp so that nothing it writes can replace the arc type. The record id goes
      // along, as the window alone does not describe an arc.
      out->shptyp = GSP_ARC;
      *id = s.pcpair;
      break;
    default: mvrc2gsp(s.window, out); break;
  }
}

// A board-level line L against the other shape of the pair.
bool touches(const Drcline& l, const Shpdef& o, const Geo& g) {
  // Pairs of types not listed here return false, so they go on to be measured like other shapes.
  const int ent = entof(o.enttype);
  switch (o.shptype) {
    case SHP_TR: return (ent == DRC_LINE || ent == DRC_TRACE) && tchtrtr(l, g.l) != 0;
    case SHP_CC: return padvia(ent) && tchtrcc(l, g.c) != 0;
    case SHP_RC: return padvia(ent) && tchtrrc(l, g.r) != 0;
    case SHP_PG: return (padvia(ent) || ent == DRC_TRACE) && tchtrpg(l, g.pg) != 0;
    case SHP_AR: return (padvia(ent) || ent == DRC_TRACE) && tchtrar(l, g.arc) != 0;
    default: return false;
  }
}

// Reports a line whose two ends coincide and takes its pair out of the check. Setting usrerror
// makes prcerror choose message 10 instead of 1 when the pass has no recorded errors.
bool zerolen(const Shpdef& s, const Geo& g) {
  if (s.shptype != SHP_TR || g.l.x1 != g.l.x2 || g.l.y1 != g.l.y2) return false;
  char text[48];
  std::snprintf(text, sizeof text, "  Location:  %d, %d   ", g.l.x1, g.l.y1);
  writemsg(42, text, WM_MSGFILE);
  usrerror = 1;
  return true;
}

void dumprec(const uint8_t* r) {
  const Shpdef s = shpget(r);
  dbgprint("      ->   %d %d %d %04x %ld  %d %d %d %d\n", s.enttype, s.shptype, s.connect, s.winflg,
           static_cast<long>(s.pcpair), s.window.xmin, s.window.ymin, s.window.xmax, s.window.ymax);
}

void dumpdrcboard(int16_t flags) {
  if (flags & DBG_OUTPUT) dbgprint("     < No args to this module \n");
  if (!(flags & DBG_GLOBAL)) return;
  dbgprint("      -< curmini : %u\n", curmini);
  dbgprint("      -< winnum  : %08x\n", winnum);
  dbgprint("      -< cshpcnt : %u\n      -< islintrc: %d\n      -< maxsp   : %d\n      -< drcercnt: %d\n", cshpcnt,
           islintrc, maxsp, drcercnt);
}

// The record address for the sweep; the traced getcrec only when the
// debugger asks for it.
bool tracecrec = false;
// Record i sits in block i / CACHEBLK of the cache's block table; record CACHEBLK + 2 is the third
// one of block 1. There is no range check, so i must be below cshpcnt and the cache present.
inline const uint8_t* at(uint32_t i) {
  if (tracecrec) return getcrec(i);
  return static_cast<uint8_t**>(cache)[i / CACHEBLK] + (i % CACHEBLK) * SHPDEFSIZE;
}

}  // namespace

// Returns the root rounded down, and 0 for negative input. With whole-number rules the rounding
// changes no verdict: a true distance of 4.24 becomes 4, which passes rule 4 and fails rule 5 just
// as 4.24 does.
int32_t lsqrt(int64_t n) {
  if (n <= 1) return static_cast<int32_t>(n < 0 ? 0 : n);
  // Newton from above, from a start found by doubling.
  int64_t g = 1;
  // One doubling for every two bits of n puts the start above the root, which the falling
  // iteration needs. For n = 10 it starts at 4, goes to 3, stays at 3 and stops.
  for (int64_t t = n; t; t >>= 2) g <<= 1;
  int64_t prev;
  do {
    prev = g;
    g = (prev + n / prev) >> 1;
  } while (g < prev);
  return static_cast<int32_t>(prev);
}

// Board-level lines borrow the trace or the shape row, depending on islintrc. The range test comes
// after that swap, and -1 tells drcboard that the pair has no rule.
int16_t getminsp(int t1, int t2) {
  const int line = islintrc ? DRC_TRACE : DRC_SHAPE;
  if (t1 == DRC_LINE) t1 = line;
  if (t2 == DRC_LINE) t2 = line;
  if (t1 < 0 || t1 >= DRC_NTYPES || t2 < 0 || t2 >= DRC_NTYPES) return -1;
  return Sprules[t1][t2];
}

// Centre distance less both radii: centres (0,0) and (30,40) with radii 10 and 15 give 50 - 25 =
// 25.
int32_t dscccc(const Drccirc& a, const Drccirc& b) {
  Dbgscope t("dscccc");
  return clear0(ptpt(a.x, a.y, b.x, b.y) - a.r - b.r);
}

int32_t dsccrc(const Drccirc& c, const Drcwin& r) {
  Dbgscope t("dsccrc");
  return clear0(ptrect(c.x, c.y, r) - c.r);
}

int32_t dstrcc(const Drcline& l, const Drccirc& c) {
  Dbgscope t("dstrcc");
  // agclsci with the diameter 2 r, the half sum formed wide.
  const int64_t d = agdlspt(l.x1, l.y1, l.x2, l.y2, c.x, c.y);
  // The line's width counts by half and the circle's radius in full: distance 50, width 10 and
  // radius 20 give 50 - (10 + 40) / 2 = 25.
  return clear0(d - (static_cast<int64_t>(l.w) + 2 * static_cast<int64_t>(c.r)) / 2);
}

int32_t dstrtr(const Drcline& a, const Drcline& b) {
  Dbgscope t("dstrtr");
  return agclsls(a.x1, a.y1, a.x2, a.y2, a.w, b.x1, b.y1, b.x2, b.y2, b.w);
}

int32_t dstrrc(const Drcline& l, const Drcwin& r) {
  Dbgscope t("dstrrc");
  return agcrtls(r.xmin, r.ymin, r.xmax, r.ymax, l.x1, l.y1, l.x2, l.y2, l.w);
}

// Needs a.xmin <= b.xmin, which the sort order supplies, so a gap in x is looked for just to the
// right of a. Windows 0,0 to 10,10 and 13,14 to 20,20 have gaps 3 and 4 and a distance of 5.
// Touching or overlapping windows give 0.
int32_t dsrcrc(const Drcwin& a, const Drcwin& b) {
  Dbgscope t("dsrcrc");
  int64_t gx = 0, gy = 0;
  if (b.xmin > a.xmax) gx = static_cast<int64_t>(b.xmin) - a.xmax;
  if (a.ymax < b.ymax) {
    if (a.ymax < b.ymin) gy = static_cast<int64_t>(b.ymin) - a.ymax;
  } else if (b.ymax < a.ymin) {
    gy = static_cast<int64_t>(a.ymin) - b.ymax;
  }
  if (gx && gy) return lsqrt(gx * gx + gy * gy);
  return static_cast<int32_t>(gx ? gx : gy);
}

// Tests the four line ends, each against the other line. Two lines that cross midway with all ends
// clear of each other therefore return 0.
int tchtrtr(const Drcline& a, const Drcline& b) {
  Dbgscope t("tchtrtr");
  if (agclsci(b.x1, b.y1, b.x2, b.y2, b.w, a.x1, a.y1, a.w) > 0 && agclsci(b.x1, b.y1, b.x2, b.y2, b.w, a.x2, a.y2, a.w) > 0 &&
      agclsci(a.x1, a.y1, a.x2, a.y2, a.w, b.x1, b.y1, b.w) > 0 && agclsci(a.x1, a.y1, a.x2, a.y2, a.w, b.x2, b.y2, b.w) > 0)
    return 0;
  return 1;
}

// Looks at the line's ends alone and allows the full width, not the half used in dstrcc: with
// width 10 and radius 20 an end 30 from the centre touches, one at 31 does not.
int tchtrcc(const Drcline& l, const Drccirc& c) {
  Dbgscope t("tchtrcc");
  const int64_t w = l.w, r = c.r;
  return ptpt(l.x1, l.y1, c.x, c.y) - w - r <= 0 || ptpt(l.x2, l.y2, c.x, c.y) - w - r <= 0 ? 1 : 0;
}

int tchtrrc(const Drcline& l, const Drcwin& r) {
  Dbgscope t("tchtrrc");
  return ptrect(l.x1, l.y1, r) <= l.w || ptrect(l.x2, l.y2, r) <= l.w ? 1 : 0;
}

// Measures one pair exactly and records its error. Exemptions are settled first; simple shapes
// then yield one clearance to compare with the rule, while polygon routines receive the error
// record and the rule and report through their return code.
int distfine(const Shpdef& a, const Shpdef& b, int16_t rule) {
  Dbgscope t("distfine");
  Geo ga, gb;
  // The polygons read here are freed however the pair ends.
  struct Freer {
    Geo& a;
    Geo& b;
    ~Freer() {
      if (a.pg && agfrplls(a.pg) != 0) dbgprint("[Warning]: Failed to free poly1 (distfine)");
      if (b.pg && agfrplls(b.pg) != 0) dbgprint("[Warning]: Failed to free poly2 (distfine)");
    }
  } freer{ga, gb};
  // The guard above must exist before these reads, so that a stop while reading the second shape
  // still frees a polygon read for the first.
  readgeo(a, ga);
  readgeo(b, gb);
  const int enta = entof(a.enttype), entb = entof(b.enttype);
  Errdef e{};
  e.type = ERR_SPACE;
  e.enttyp1 = static_cast<uint8_t>(enta);
  e.enttyp2 = static_cast<uint8_t>(entb);

  bool exempt = false;
  if (islintrc) {
    // A line touching its partner is connected to it, so no spacing applies. Either side may be
    // the line, hence the second try with the roles swapped.
    if (enta == DRC_LINE && a.shptype == SHP_TR) exempt = touches(ga.l, b, gb);
    if (!exempt && entb == DRC_LINE && b.shptype == SHP_TR) exempt = touches(gb.l, a, ga);
  }
  // Both shapes are tested even when the pair is already exempt, so that each zero-length line
  // gets its message.
  if (zerolen(a, ga)) exempt = true;
  if (zerolen(b, gb)) exempt = true;
  if (exempt) return PAIREXEMPT;

  const int sa = a.shptype, sb = b.shptype;
  int32_t c = 0;
  int r = 0;
  bool simple = true;
  static const char* const name2[7] = {"Unknown shape2 type (CC). ", "Unknown shape2 type (TR). ",
                                       "Unknown shape2 type (RC). ", nullptr,
                                       nullptr, "Unknown shape2 type (PG). ",
                                       "Unknown shape2 type (AR). "};
  const bool known1 = sa == SHP_CC || sa == SHP_TR || sa == SHP_RC || sa == SHP_PG || sa == SHP_AR;
  // Must come before the next test, which uses sa as an index into name2; the null slots of that
  // table belong to no known type.
  if (!known1) t.abort("Unknown shape1 type. ");
  const bool known2 = sb == SHP_CC || sb == SHP_TR || sb == SHP_RC || sb == SHP_PG || sb == SHP_AR;
  if (!known2) t.abort(name2[sa]);
  // The key is unique while type numbers stay below 8: types 1 and 6 give 14, the reverse order
  // 49. Swapped pairs share a routine by exchanging the arguments.
  switch (sa * 8 + sb) {
    case SHP_CC * 8 + SHP_CC: c = dscccc(ga.c, gb.c); break;
    case SHP_CC * 8 + SHP_TR: c = dstrcc(gb.l, ga.c); break;
    case SHP_CC * 8 + SHP_RC: c = dsccrc(ga.c, gb.r); break;
    case SHP_CC * 8 + SHP_AR: c = dsccar(ga.c, gb.arc); break;
    case SHP_TR * 8 + SHP_CC: c = dstrcc(ga.l, gb.c); break;
    case SHP_TR * 8 + SHP_TR: c = dstrtr(ga.l, gb.l); break;
    case SHP_TR * 8 + SHP_RC: c = dstrrc(ga.l, gb.r); break;
    case SHP_TR * 8 + SHP_AR: c = dstrar(ga.l, gb.arc); break;
    case SHP_RC * 8 + SHP_CC: c = dsccrc(gb.c, ga.r); break;
    case SHP_RC * 8 + SHP_TR: c = dstrrc(gb.l, ga.r); break;
    // chkpair settles two rectangles from their windows, so arriving here means it was bypassed.
    case SHP_RC * 8 + SHP_RC: t.abort("Software error: drc2rc previously done. ");
    case SHP_RC * 8 + SHP_AR: c = dsrcar(ga.r, gb.arc); break;
    case SHP_AR * 8 + SHP_CC: c = dsccar(gb.c, ga.arc); break;
    case SHP_AR * 8 + SHP_TR: c = dstrar(gb.l, ga.arc); break;
    case SHP_AR * 8 + SHP_RC: c = dsrcar(gb.r, ga.arc); break;
    case SHP_AR * 8 + SHP_AR: c = dsarar(ga.arc, gb.arc); break;
    default: simple = false; break;
  }
  if (simple) {
    // A clearance equal to the rule passes. Below this point c is less than a 16-bit rule, so the
    // cast cannot cut it.
    if (c >= rule) return PAIROK;
    e.value = static_cast<int16_t>(c);
    shapeof(a, ga, &e.shape1, &e.id1);
    shapeof(b, gb, &e.shape2, &e.id2);
    return puterror(&e) == -1 ? PAIRSTOP : PAIRERR;
  }
  switch (sa * 8 + sb) {
    // The last argument is 1 when the polygon is the second shape of the pair and 0 when it is the
    // first.
    case SHP_CC * 8 + SHP_PG: r = dsccpg(ga.c, gb.pg, &e, rule, 1); break;
    case SHP_TR * 8 + SHP_PG: r = dstrpg(ga.l, gb.pg, &e, rule, 1); break;
    case SHP_RC * 8 + SHP_PG: r = dsrcpg(ga.r, gb.pg, &e, rule, 1); break;
    case SHP_AR * 8 + SHP_PG:
      e.shape1.shptyp = GSP_ARC;
      e.id1 = a.pcpair;
      r = dsarpg(ga.arc, gb.pg, &e, rule, 1);
      break;
    case SHP_PG * 8 + SHP_CC: r = dsccpg(gb.c, ga.pg, &e, rule, 0); break;
    case SHP_PG * 8 + SHP_TR: r = dstrpg(gb.l, ga.pg, &e, rule, 0); break;
    case SHP_PG * 8 + SHP_RC: r = dsrcpg(gb.r, ga.pg, &e, rule, 0); break;
    case SHP_PG * 8 + SHP_PG: r = dspgpg(gb.pg, ga.pg, &e, rule, 0); break;
    case SHP_PG * 8 + SHP_AR:
      e.shape2.shptyp = GSP_ARC;
      e.id2 = b.pcpair;
      r = dsarpg(gb.arc, ga.pg, &e, rule, 0);
      break;
    default: break;
  }
  // From the polygon routines, -1 ends the sweep and -2 stands for an error; other results count
  // as clear.
  if (r == -1) return PAIRSTOP;
  return r == -2 ? PAIRERR : PAIROK;
}

int chkpair(const Shpdef& a, const Shpdef& b, int16_t rule) {
  Dbgscope t("chkpair");
  const int32_t d = dsrcrc(a.window, b.window);
  // The windows enclose the shapes, so the shapes cannot be closer than their windows and the
  // costly file reads are saved.
  if (d >= rule) return PAIROK;
  // For two rectangles the window distance is already the exact clearance.
  if (a.shptype == SHP_RC && b.shptype == SHP_RC) {
    Errdef e{};
    e.type = ERR_SPACE;
    e.value = static_cast<int16_t>(d);
    e.enttyp1 = static_cast<uint8_t>(entof(a.enttype));
    e.enttyp2 = static_cast<uint8_t>(entof(b.enttype));
    mvrc2gsp(a.window, &e.shape1);
    mvrc2gsp(b.window, &e.shape2);
    return puterror(&e) == -1 ? PAIRSTOP : PAIRERR;
  }
  return distfine(a, b, rule);
}

// Returns the next record worth testing after j. If j lies at least maxsp above A, records
// starting no lower than j are just as far and are skipped; below A the same holds for their upper
// edges. With A's top at 100, maxsp 10 and j starting at 150, records starting at 160 and 155 are
// passed and one at 120 is returned.
uint32_t nxtcand(int16_t aymax, int16_t aymin, int32_t limit, uint32_t j) {
  const uint8_t* b = at(j);
  const bool above = crymin(b) > aymax;
  const int32_t gap = above ? static_cast<int32_t>(crymin(b)) - aymax : static_cast<int32_t>(aymin) - crymax(b);
  if (gap < maxsp) return j + 1;
  const int16_t bymin = crymin(b), bymax = crymax(b);
  for (uint32_t k = j + 1; k < cshpcnt; ++k) {
    const uint8_t* r = at(k);
    // Sorted order puts the remaining records out of reach too; returning cshpcnt ends the
    // caller's loop.
    if (crxmin(r) >= limit) return cshpcnt;
    if (above ? crymin(r) < bymin : crymax(r) > bymax) return k;
  }
  return cshpcnt;
}

int drcboard() {
  Dbgscope t("drcboard", dumpdrcboard);
  if (t.flags & DBG_INPUT) dbgprint("     > No args to this module \n");
  if (t.flags & DBG_GLOBAL) {
    dbgprint("      -> curmini : %u\n      -> cshpcnt : %u\n      -> maxsp   : %d\n      -> islintrc: %d\n", curmini,
             cshpcnt, maxsp, islintrc);
    dbgprint("      -> cache   : %p\n", cache);
    for (uint32_t i = 0; i < cshpcnt && cache; ++i) dumprec(getcrec(i));
  }
  // The range test keeps the shift within the word; curmini is 0xFFFF after a reset.
  winnum = curmini < DRCMINIS ? 1u << curmini : 0;
  tracecrec = dbgwants("getcrec") != 0;
  const uint32_t n = cache ? cshpcnt : 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Shpdef a = shpget(at(i));
    const int enta = entof(a.enttype);
    // Formed in 32 bits: 32000 + 1000 would not fit a 16-bit coordinate.
    const int32_t limit = static_cast<int32_t>(a.window.xmax) + maxsp;
    int e = 0;
    uint32_t j = i + 1;
    while (j < n) {
      const uint8_t* rb = at(j);
      if (crxmin(rb) >= limit) break;
      // The flags common to both shapes must be exactly this miniboard's bit. With winnum 4, flags
      // 6 and 12 share 4 and go on; flags 6 and 6 share 6 and are passed over.
      if ((a.winflg & crwinflg(rb)) != winnum) {
        ++j;
        continue;
      }
      const int entb = entof(rb[0]);
      if ((a.enttype >= DRC_IGNORED && entb == DRC_EDGE) || (rb[0] >= DRC_IGNORED && enta == DRC_EDGE)) {
        ++j;
        continue;
      }
      // These pairs are checked even with equal connect values: lines treated as traces, and a
      // board edge against anything that is not an edge.
      const bool forced = (islintrc && (enta == DRC_LINE || entb == DRC_LINE)) || ((enta == DRC_EDGE) != (entb == DRC_EDGE));
      if (!forced && a.connect == drcget16(rb + 2)) {
        ++j;
        continue;
      }
      const int16_t rule = getminsp(enta, entb);
      if (rule == -1) {
        ++j;
        continue;
      }
      // The x gap alone satisfies this pair's rule, but the walk goes on: with xmax 100, rule 8
      // and maxsp 12, a record at 109 is clear while one at 110 may fall under a rule of 12.
      if (static_cast<int32_t>(a.window.xmax) + rule <= crxmin(rb)) {
        j = nxtcand(a.window.ymax, a.window.ymin, limit, j);
        continue;
      }
      const int c = chkpair(a, shpget(rb), rule);
      if (c >= 0) {
        j = nxtcand(a.window.ymax, a.window.ymin, limit, j);
      } else if (c == PAIRSTOP) {
        // dodrc then leaves its miniboard loop and prcerror still reports the errors recorded so
        // far.
        return -1;
      } else if (c == PAIRERR) {
        // The count belongs to A: its fifteenth error writes the limit message and the sweep moves
        // on to the next A.
        if (++e == 15) {
          maxermsg(a.enttype, a.window);
          break;
        }
        ++j;
      } else if (c == PAIREXEMPT) {
        ++j;
      } else {
        t.abort("Stat < -3");
      }
    }
  }
  return 0;
}

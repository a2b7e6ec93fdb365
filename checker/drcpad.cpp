// Pads and vias: the pad list of the pad stacks named by the special symbol
// table, the pad table with the shapes of every pad stack on the pass's
// layers, the aperture table of the inner-plane connectivity, and the
// conversion of board pins, component pins and via runs with their size
// checks and their messages about missing or undefined pad stacks.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "checker/drcconv.h"
#include "checker/drccrd.h"
#include "checker/drcelm.h"
#include "checker/drcmsg.h"
#include "checker/drcrec.h"
#include "checker/drctrace.h"

// Builds a table of pad shapes per pad stack and places those shapes at board pins, component pins
// and vias. prcpdstk must run first: gtpdinfo collects the distinct symbols in padlist, gtaprval
// the aperture values, and getpdshp chains a block per recognised picture element to the table
// entry. getpnpad, putrtpad and putvipad then find an entry through gtpdindx, and padone tests the
// size and files the records. Block flags and reported carry over between calls to keep messages
// from repeating; a result of -1 means an error limit was reached. frepdstk releases the table.
int16_t padlist[PADLSTSIZ];
// Pad stacks in padlist without entry 0, which stands for no pad stack; real ones occupy entries 1
// to numpads.
int16_t numpads = 0;
Drcaprec* drcaprec = nullptr;
int16_t numaper = 0;
Drcpnrec* drcpnrec = nullptr;
// Set by getpnnum and used by allpnrec and frepnrec as the length of drcpnrec, so it must not
// change while the records are held.
int16_t numpins = 0;

namespace {

std::string fmt(const char* f, long a, long b = 0, long c = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// Indexed by the pin or via type; gtpdindx refuses types outside 0 to 255 before the index is
// used.
int16_t reported[256];   // 1: the missing pad stack of this pin or via type was reported
int padtabn = 0;         // entries of the pad table (numpads + 1 once built)
Padblk** padtail = nullptr;  // per entry the last block made, null before its first

// Inside out, so the first shape added sets all four limits; a minimum still above its maximum
// means nothing was added.
constexpr Drcwin emptywin{32767, 32767, -32768, -32768};

void growwin(Drcwin* w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Corners may come in any order: (10, 50) and (-10, 20) add the window from (-10, 20) to (10,
  // 50).
  lrgwin(w, {drcclamp(x1 < x2 ? x1 : x2), drcclamp(y1 < y2 ? y1 : y2), drcclamp(x1 > x2 ? x1 : x2),
             drcclamp(y1 > y2 ? y1 : y2)});
}

// A shape of a pad block placed at a pin or via.
struct Padgeo {
  uint8_t shptype;   // SHP_CC, SHP_RC, SHP_PG or SHP_AR
  Drcwin win;        // its window
  int16_t cx, cy, r; // a circle's centre and radius
  uint8_t arc[ARCRECSIZ];  // an arc's record
  Agnode* poly;      // a polygon's own copy, freed by padput
};

// How a pad's offsets are placed.
struct Padplace {
  int16_t px, py;  // the pin or via position
  int orient;      // orientation code the offsets are turned by
  bool turn;       // component pad turning in force: orientation, then the angle
  int16_t angle;   // fine angle (defkind) when turn is set
  bool ownwin;     // windows as the shapes give them (component pins), else stored window + position
};

void turnpt(const Padplace& p, int16_t* x, int16_t* y) {
  if (!p.turn) return;
  orrotxy(x, y, p.orient);
  // cmrotpt takes no angle; getpnpad sets it with cmsetang before the first shape is placed.
  if (p.angle) cmrotpt(x, y);
}

// The polygon list turned by the orientation (boxes renewed), then moved to
// the position and turned by the angle.
void placepoly(const Padplace& p, Agnode* list) {
  if (!p.turn) {
    cmmvplls(list, p.px, p.py, 0);
    return;
  }
  for (Agnode* n = list; n; n = n->next) {
    const bool circ = n->type == PECIRCLE || n->type == PECIVOID;
    const int pts = circ ? 1 : n->count;
    for (int k = 0; k < pts && n->points; ++k) orrotxy(&n->points[2 * k], &n->points[2 * k + 1], p.orient);
    agbbnode(n);
  }
  cmmvplls(list, p.px, p.py, p.angle != 0);
}

void padgeo(Dbgscope& t, const Padblk* b, const Padplace& p, Padgeo* g) {
  g->poly = nullptr;
  // The sums are made in 32 bits and held at the 16-bit limits: 30000 + 5000 gives 32767, not a
  // wrapped negative.
  const Drcwin stored{drcclamp(int32_t{b->win.xmin} + p.px), drcclamp(int32_t{b->win.ymin} + p.py),
                      drcclamp(int32_t{b->win.xmax} + p.px), drcclamp(int32_t{b->win.ymax} + p.py)};
  // value tells the kind: -3 an arc, -2 a polygon, -1 a box, anything else the radius of a circle.
  if (b->value == -3) {
    int16_t v[6];
    for (int k = 0; k < 3; ++k) {
      // The offsets follow crdarc: the centre at 0, then for k = 1 and 2 the points at 8 and 12,
      // past the zero word and the width.
      v[2 * k] = drcget16(b->arc + (k == 0 ? 0 : 4 + 4 * k));
      v[2 * k + 1] = drcget16(b->arc + (k == 0 ? 2 : 6 + 4 * k));
      turnpt(p, &v[2 * k], &v[2 * k + 1]);
      v[2 * k] = drcclamp(int32_t{v[2 * k]} + p.px);
      v[2 * k + 1] = drcclamp(int32_t{v[2 * k + 1]} + p.py);
    }
    crdarc(g->arc, v[0], v[1], drcget16(b->arc + 6), v[2], v[3], v[4], v[5]);
    g->shptype = SHP_AR;
    if (p.ownwin) arwin(g->arc, &g->win);
    else g->win = stored;
  } else if (b->value == -2 && !b->poly) {
    g->shptype = SHP_PG;  // an invalid polygon: no shape, its window the position
    g->win = stored;
  } else if (b->value == -2) {
    Agnode* copy = nullptr;
    // Placing changes the points, and the stored list has to serve further pins, so each placement
    // works on a copy.
    const int rc = agcpplls(b->poly, &copy);
    if (rc != 0) {
      agfrplls(copy);
      t.abort(fmt("Failed to copy polygons (OUT OF MEMORY) rc:%d", rc).c_str());
    }
    placepoly(p, copy);
    g->poly = copy;
    g->shptype = SHP_PG;
    if (p.ownwin) pgwin(copy, &g->win);
    else g->win = stored;
  } else if (b->value == -1) {
    int16_t x1 = b->win.xmin, y1 = b->win.ymin, x2 = b->win.xmax, y2 = b->win.ymax;
    if (p.turn) {
      orrotxy(&x1, &y1, p.orient);
      orrotxy(&x2, &y2, p.orient);
    }
    // Turning can swap the order of the corners: a quarter turn that takes (-20, -5) to (5, -20)
    // and (20, 5) to (-5, 20) needs them sorted into (-5, -20) and (5, 20).
    const Drcwin rel{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 > x2 ? x1 : x2, y1 > y2 ? y1 : y2};
    // A box at a fine angle is no longer parallel to the axes, so it continues as a four-point
    // polygon.
    if (p.turn && p.angle) {
      Agnode* n = nullptr;
      if (agalnode(PEPOLY, &n) != 0 || agalpnts(4, &n->points) != 0) {
        agfrplls(n);
        t.abort("Failed to copy polygons (OUT OF MEMORY) rc:-99");
      }
      n->count = 4;
      const int16_t c[8] = {rel.xmin, rel.ymin, rel.xmin, rel.ymax, rel.xmax, rel.ymax, rel.xmax, rel.ymin};
      std::memcpy(n->points, c, sizeof c);
      agbbnode(n);
      cmmvplls(n, p.px, p.py, 1);
      g->poly = n;
      g->shptype = SHP_PG;
      pgwin(n, &g->win);
    } else {
      g->shptype = SHP_RC;
      g->win = {drcclamp(int32_t{rel.xmin} + p.px), drcclamp(int32_t{rel.ymin} + p.py),
                drcclamp(int32_t{rel.xmax} + p.px), drcclamp(int32_t{rel.ymax} + p.py)};
      if (!p.ownwin) g->win = stored;
    }
  } else {
    // The centre of the circle's box, also for a circle off the pad origin.
    int16_t x = static_cast<int16_t>((int32_t{b->win.xmin} + b->win.xmax) / 2);
    // Halving drops the fraction toward zero: limits -3 and 4 give 0.
    int16_t y = static_cast<int16_t>((int32_t{b->win.ymin} + b->win.ymax) / 2);
    turnpt(p, &x, &y);
    g->cx = drcclamp(int32_t{x} + p.px);
    g->cy = drcclamp(int32_t{y} + p.py);
    g->r = b->value;
    g->shptype = SHP_CC;
    if (p.ownwin) ccwin(g->cx, g->cy, g->r, &g->win);
    else g->win = stored;
  }
}

// The coordinate record and the shape record of a placed pad shape.
void padput(Dbgscope& t, Padgeo* g, Shpdef shp) {
  shp.shptype = g->shptype;
  shp.window = g->win;
  shp.pcpair = -1;
  if (g->shptype == SHP_CC) {
    uint8_t rec[CIRRECSIZ];
    crdcirc(rec, g->cx, g->cy, g->r);
    putcoord(&shp.pcpair, rec, CIRRECSIZ);
  } else if (g->shptype == SHP_AR) {
    putcoord(&shp.pcpair, g->arc, ARCRECSIZ);
  } else if (g->shptype == SHP_PG) {
    // An invalid polygon ends here without a coordinate or shape record.
    if (!g->poly) return;
    putcrdpg(&shp.pcpair, g->poly);
    const int rc = agfrplls(g->poly);
    g->poly = nullptr;
    if (rc != 0) t.abort(fmt("Failed to free polygon rc:%d", rc).c_str());
  }
  // Comes last because pcpair must already hold the offset of the coordinate record.
  putshape(&shp);
}

void padfree(Padgeo* g) {
  if (g->poly) agfrplls(g->poly);
  g->poly = nullptr;
}

// The SIZE error of a pad block that failed its size check: -1 when a limit
// refused it.
int padsizerr(uint8_t enttype, int16_t value, const Padgeo& g) {
  Errdef e{};
  e.type = ERR_SIZE;
  e.value = value;
  e.enttyp1 = enttype;
  if (g.shptype == SHP_CC) mvcf2gsp(g.cx, g.cy, g.r, &e.shape1);
  else mvrf2gsp(g.win, &e.shape1);
  return puterror(&e);
}

// One placed pad shape: its SIZE error first when check asks for the size
// test (kind 0 pads, 1 vias) and the block fails it, then its records; -1
// when a limit refused the error.
int padone(Dbgscope& t, Padblk* b, const Padplace& place, bool check, int kind, uint8_t enttype, const Shpdef& shp) {
  Padgeo g;
  padgeo(t, b, place, &g);
  int16_t bad = 0;
  if (check && ckpdsize(kind, b, &bad) == -1) {
    // Remembered in the block, so putvipad does not report the same shape at the next via.
    b->flags |= PB_SIZEERR;
    // The error goes out before the shape is filed. When it is refused, padput will not run, so
    // the polygon copy is released here.
    if (padsizerr(enttype, bad, g) == -1) {
      padfree(&g);
      return -1;
    }
  }
  padput(t, &g, shp);
  return 0;
}

void fileaper(Dbgscope& t, int16_t netid, int16_t value) {
  if (netid < 0 || numaper <= 0) return;
  if (chkaper(netid, value) != 0) t.abort(fmt("CHKAPER failed netid:%d, aperval:%d", netid, value).c_str());
}

void pinmsg(int num, const char* loc, int x, int y, int type) {
  char text[96];
  std::snprintf(text, sizeof text, loc, x, y, type);
  writemsg(num, text, WM_MSGFILE);
  usrerror = 1;
}

Padblk* newblk(Dbgscope& t, const char* failmsg) {
  Padblk* b = static_cast<Padblk*>(makespce(sizeof(Padblk)));
  if (!b) t.abort(failmsg);
  // The zeroes matter: frepdstk frees poly and arc whenever they are not null.
  std::memset(b, 0, sizeof *b);
  return b;
}

}  // namespace

Padblk* padblock(int entry) {
  // Null before the table is built, after frepdstk and for an index out of range; the placing
  // functions stop the check on it.
  return padinfo && entry >= 0 && entry < padtabn ? static_cast<Padblk*>(padinfo) + entry : nullptr;
}

int addpdlst(int16_t symbol) {
  Dbgscope t("addpdlst");
  if (symbol == -1 || symbol == 0) return 0;
  for (int k = 0; k < PADLSTSIZ; ++k) {
    if (padlist[k] == symbol) return 0;
    // The list has no gaps, so the first -1 is its end. Symbols 7, 12, 7 leave 7 in entry 1, 12 in
    // entry 2 and numpads at 2.
    if (padlist[k] == -1) {
      padlist[k] = symbol;
      ++numpads;
      return 0;
    }
  }
  t.abort(fmt("Pad list full, pad stack: %d. ", symbol).c_str());
}

int gtpdinfo() {
  Dbgscope t("gtpdinfo");
  for (int16_t& e : padlist) e = -1;
  // Held by symbol 0, which addpdlst refuses, so real pad stacks start at entry 1.
  padlist[0] = 0;
  numpads = 0;
  if (!Ssymtabl) t.abort("Returned from gtssytbl, failed to get ssymtabl. ");
  const int n = dmsstsiz < 256 ? dmsstsiz : 256;
  for (int e = 0; e < n; ++e) {
    // A negative fourth slot marks a type with one pad stack for all cases; only its first slot is
    // used, here and in gtpdindx.
    if (Ssymtabl[e][3] < 0) {
      addpdlst(Ssymtabl[e][0]);
    } else {
      for (int k = 0; k < 4; ++k) addpdlst(Ssymtabl[e][k]);
    }
  }
  return 0;
}

int gtpdindx(int ptype, int comflg, int topflg) {
  Dbgscope t("gtpdindx");
  if (!Ssymtabl || ptype < 0 || ptype > 255 || ptype >= dmsstsiz) return -1;
  const int16_t* e = Ssymtabl[ptype];
  // Slot 0 is for both flags, 1 for topflg alone, 2 for comflg alone and 3 for neither: with
  // symbols 7, 8, 9, 10 and topflg alone the result is 8.
  const int16_t sym = e[3] < 0 ? e[0] : comflg && topflg ? e[0] : topflg ? e[1] : comflg ? e[2] : e[3];
  // Symbol 0 is a valid answer, the entry without a pad stack, whereas -1 makes the placing
  // functions stop the check.
  if (sym == 0) return 0;
  if (sym == -1) return -1;  // the unused entries' mark names no pad stack
  for (int k = 0; k < PADLSTSIZ; ++k) {
    if (padlist[k] == sym) return k;
    if (padlist[k] == -1) return -1;
  }
  return -1;
}

int chkaper(int16_t netid, int16_t value) {
  Dbgscope t("chkaper");
  for (int a = 0; a < numaper; ++a) {
    // A value missing from the aperture table is passed over and still returns 0.
    if (drcaprec[a].value != value) continue;
    // A net is listed once per aperture, however many of its pins use it.
    for (const Drcapnet* n = drcaprec[a].nets; n; n = n->next)
      if (n->netid == netid) return 0;
    Drcapnet* n = new (std::nothrow) Drcapnet{netid, {}, drcaprec[a].nets};
    if (!n) t.abort("Failed to allocate net aperture record (drcapnet)");
    drcaprec[a].nets = n;
    return 0;
  }
  return 0;
}

int gtaprval() {
  Dbgscope t("gtaprval");
  numaper = 0;
  drcaprec = nullptr;
  Pelword* el = nullptr;
  const int rc = cmgtapls(&el);
  if (rc == -99) t.abort("Calling cmgtapls failed. ");
  // Having no aperture list is a normal case and leaves numaper at 0, which makes fileaper skip
  // its work.
  if (rc == -1 || !el) return 0;
  if (el[0].first != PECAPLS) t.abort("Invalid opcode, PECAPLS not found.");
  // The values are read from the element's data words only: an element
  // shorter than its count gives the values it holds (the block's end word
  // is an opcode word, so the scan stays within the block).
  int nd = 0;
  while (!dmisopc(el[1 + nd].first)) ++nd;
  int want = el[0].second;
  // Each word holds two values, so a count of 9 over four data words is cut to 8.
  if (want > 2 * nd) want = 2 * nd;
  if (want <= 0) return 0;
  drcaprec = new (std::nothrow) Drcaprec[want]();
  if (!drcaprec) t.abort("Failed to allocate aperture records. ( drcaprec  )");
  // Even indexes take the first half of a word, odd ones the second: a = 5 reads el[3].second.
  for (int a = 0; a < want; ++a) drcaprec[a].value = a % 2 ? el[1 + a / 2].second : el[1 + a / 2].first;
  numaper = static_cast<int16_t>(want);
  return 0;
}

// One pad-shape picture block of pad stack k, from its element at `start`.
static int getpdshp(int k, const Pelword* w, int count, int start, int orient, const char* name, Drclink* link) {
  Dbgscope t("getpdshp");
  if (start >= count) return 0;
  Drccur c{w, count, start};
  if (!c.isopc(start)) t.abort(fmt("No opcode: %d in PADSTACK picture record. ", w[start].first).c_str());
  Padblk* own = padblock(k);
  while (!c.done()) {
    const int16_t op = c.opcode();
    const int size = c.size();
    // Half the size, rounded up: 5 gives 3.
    const int h = (size + 1) / 2;
    const int nd = c.ndata();
    const Pelword* d = w + c.i + 1;
    int next = c.i + 1 + nd;
    const bool known = op == PEARC3 || op == PEPOLY2 || op == PECIRCLE || op == PEFLASH || op == PETEXT ||
                       op == PEPOLY || op == PEWCIRC || op == PEFRECT || op == PERECTS || op == PEWLINE;
    if (!known) {
      c.skipto(next);
      continue;
    }
    Padblk* b = own;
    // The first shape goes into the table block itself; later ones, also from further pictures of
    // the same stack, are allocated and chained behind the last block.
    if (padtail[k]) {
      b = newblk(t, "Failed to allocate *pstk. ");
      padtail[k]->next = b;
    }
    padtail[k] = b;
    // Taken as a box until the kind says otherwise. Rectangles and lines keep -1 and are handled
    // as one window around all their parts.
    b->value = -1;
    b->poly = nullptr;
    b->arc = nullptr;
    b->next = nullptr;
    Drcwin win = emptywin;
    bool geom = true;
    if (op == PEARC3) {
      b->value = -3;
      b->arc = static_cast<uint8_t*>(makespce(ARCRECSIZ));
      if (!b->arc) t.abort("Failed to allocate arc record.");
      std::memset(b->arc, 0, ARCRECSIZ);
      for (int j = 0; j + 2 < nd; j += 3) {
        crdarc(b->arc, d[j].first, d[j].second, static_cast<int16_t>(size), d[j + 1].first, d[j + 1].second,
               d[j + 2].first, d[j + 2].second);
        Drcwin aw;
        arwin(b->arc, &aw);
        lrgwin(&win, aw);
      }
    } else if (op == PEPOLY2 || op == PECIRCLE || op == PETEXT) {
      if (op == PETEXT) {
        writemsg(40, name, WM_MSGFILE | WM_SAMELINE);
        usrerror = 1;
      }
      // The block stays in the chain, but the placing loops skip it.
      b->flags |= PB_IGNORED;
      geom = false;
    } else if (op == PEFLASH) {
      // The low byte of the parameter is kept as the aperture value that fileaper enters for the
      // net; no outline is known here, so no shape results.
      b->value = static_cast<int16_t>(w[c.i].second & 0xFF);
      b->flags |= PB_FLASH;
      geom = false;
    } else if (op == PEPOLY) {
      b->value = -2;
      Agnode* list = nullptr;
      int used = 0;
      Cmplpos pos{};
      if (cmppl2pl(d, count - c.i, orient, &list, &used, &pos) != 0) {
        agfrplls(list);
        t.abort("Failed cmppl2pl. ");
      }
      if (list && agchkpg(list) == AGPGOK) {
        // The block takes over the list, and frepdstk frees it.
        b->poly = list;
        lrgwin(&win, {list->xmin, list->ymin, list->xmax, list->ymax});
      } else {
        if (list) {
          char box[96];
          std::snprintf(box, sizeof box, " (%d  %d) , (%d  %d)", list->xmin, list->ymin, list->xmax, list->ymax);
          writemsg(39, box, WM_MSGFILE);
          usrerror = 1;
        }
        // A refused list is freed; poly stays null beside value -2, which is how an invalid
        // polygon is recognised later.
        agfrplls(list);
      }
      link->after(pos);
      // With links reported, the rest of this block is left alone and prcpdstk asks link where to
      // start in a following one; otherwise reading goes on after the words used.
      next = pos.links > 0 ? count : c.i + 1 + used;
    } else if (op == PEWCIRC) {
      for (int j = 0; j + 1 < nd; j += 2) {
        int16_t x = d[j].first, y = d[j].second;
        orrotxy(&x, &y, orient);
        // Half the line size is added to reach the outer edge: a radius of 20 with size 5 gives
        // 23.
        const int16_t r = drcclamp(int32_t{d[j + 1].first} + h);
        b->value = r;
        Drcwin cw;
        ccwin(x, y, r, &cw);
        lrgwin(&win, cw);
      }
    } else if (op == PEFRECT || op == PERECTS) {
      // PERECTS is widened by half its size, PEFRECT is not: corners (0, 0) and (10, 20) with size
      // 4 become (-2, -2) and (12, 22).
      const int g = op == PERECTS ? h : 0;
      for (int j = 0; j + 1 < nd; j += 2) {
        int16_t x1 = drcclamp(int32_t{d[j].first} - g), y1 = drcclamp(int32_t{d[j].second} - g);
        int16_t x2 = drcclamp(int32_t{d[j + 1].first} + g), y2 = drcclamp(int32_t{d[j + 1].second} + g);
        orrotxy(&x1, &y1, orient);
        orrotxy(&x2, &y2, orient);
        growwin(&win, x1, y1, x2, y2);
      }
    } else if (op == PEWLINE) {
      // Each point is joined to the next, so three points give two segments and a single point
      // gives none.
      for (int j = 0; j + 1 < nd; ++j) {
        int16_t x1 = d[j].first, y1 = d[j].second, x2 = d[j + 1].first, y2 = d[j + 1].second;
        orrotxy(&x1, &y1, orient);
        orrotxy(&x2, &y2, orient);
        Drcwin lw;
        trwin(x1, y1, x2, y2, static_cast<int16_t>(size), &lw);
        lrgwin(&win, lw);
      }
    }
    // An invalid polygon keeps its kind (its size check fails as a polygon's
    // without a shape list does) but has no extent and makes no shape; any
    // other kind that gave no geometry (no data words) is kept as an ignored
    // block rather than a shape without extent.
    if (b->value == -2 && !b->poly) {
      geom = false;
    } else if (geom && (win.xmin > win.xmax || win.ymin > win.ymax)) {
      b->flags |= PB_IGNORED;
      geom = false;
    }
    if (geom) {
      b->win = win;
      // The size is the shorter side: a window 40 wide and 12 high gives 12. The differences need
      // 32 bits because they can pass 32767.
      const int32_t wd = int32_t{win.xmax} - win.xmin, ht = int32_t{win.ymax} - win.ymin;
      b->size = drcclamp(wd < ht ? wd : ht);
    } else {
      b->win = {0, 0, 0, 0};
      b->size = 0;
    }
    // The pad stack's first shape clears its "undefined" mark for good.
    own->flags = static_cast<uint8_t>(own->flags & ~PB_UNDEF);
    c.skipto(next);
  }
  return 0;
}

int prcpdstk() {
  Dbgscope t("prcpdstk");
  std::memset(reported, 0, sizeof reported);
  gtpdinfo();
  if (gtaprval() != 0) t.abort("Failed to get aperture values. ");
  try {
    const int n = numpads;
    padnbyte = static_cast<int32_t>(n + 1) * PADBLKSIZ;
    Padblk* tab = static_cast<Padblk*>(makespce(static_cast<int32_t>(sizeof(Padblk)) * (n + 1)));
    if (!tab) t.abort("Failed to allocate heap. ");
    std::memset(tab, 0, sizeof(Padblk) * static_cast<size_t>(n + 1));
    padtail = new (std::nothrow) Padblk*[n + 1]();
    if (!padtail) {
      freespce(tab, static_cast<int32_t>(sizeof(Padblk)) * (n + 1));
      t.abort("Failed to allocate heap. ");
    }
    // Set before the pictures are read, because getpdshp reaches its entry through padblock, and
    // so that frepdstk can free a table left half built by a stop.
    padinfo = tab;
    padtabn = n + 1;
    // Entry 0 never gets a shape; this mark makes its users report a missing pad stack.
    tab[0].flags = PB_NOSTACK;
    // getpdshp takes the mark off with the first shape, so a stack without one on the pass's
    // layers keeps it.
    for (int k = 1; k <= n; ++k) tab[k].flags = PB_UNDEF;
    for (int k = 1; k <= n; ++k) {
      Cmprec* holder = nullptr;
      if (dmgetcmp(padlist[k], &holder) != 0) t.abort(fmt("Failed to get pad stack: %d. ", padlist[k]).c_str());
      char name[16] = "";
      if (dmgexnam(holder, name, sizeof name) == -99) t.abort("Failed dmgexnam. ");
      int layer = -1, count = 0;
      Pelword* w = nullptr;
      int rc = dm1scpic(18, holder, DMDIRALL, &layer, &count, &w);
      if (rc == -99) t.abort("Failed DM 1st Cpic. ");
      // One link per pad stack, shared by its pictures, so that a polygon can carry over from one
      // to the next.
      Drclink link;
      while (rc == 0) {
        const int from = drclayer(layer) ? link.start() : -1;
        if (from >= 0) getpdshp(k, w, count, from, holder->orient & 7, name, &link);
        rc = dmnxcpic(18, holder, DMDIRALL, &layer, &count, &w);
        if (rc == -99) t.abort("Failed to DM next Cpic. ");
      }
    }
  } catch (const Drcstop&) {
    // The list is emptied, while padinfo and padtail stay set for frepdstk to release.
    numpads = 0;
    for (int16_t& e : padlist) e = -1;
    throw;
  }
  delete[] padtail;
  padtail = nullptr;
  return 0;
}

int frepdstk() {
  Dbgscope t("frepdstk");
  delete[] padtail;
  padtail = nullptr;
  if (!padinfo) return 0;
  // Taken out of the engine state first: a stop on the way frees nothing twice.
  Padblk* tab = static_cast<Padblk*>(padinfo);
  const int n = padtabn;
  padinfo = nullptr;
  padnbyte = 0;
  padtabn = 0;
  numpads = 0;
  bool failpoly = false;
  for (int k = 0; k < n; ++k) {
    Padblk* b = &tab[k];
    while (b) {
      Padblk* next = b->next;
      if (b->poly && agfrplls(b->poly) != 0) failpoly = true;
      if (b->arc) freespce(b->arc, ARCRECSIZ);
      // The first block of a chain is part of tab and goes with it below.
      if (b != &tab[k] && freespce(b, sizeof(Padblk)) != 0)
        dbgprint("[Warning]:  Failed to free next pad block: %ld\n", static_cast<long>(sizeof(Padblk)));
      b = next;
    }
  }
  if (freespce(tab, static_cast<int32_t>(sizeof(Padblk)) * n) != 0)
    dbgprint("[Warning]:  Failed to free padinfo block: %ld\n", static_cast<long>(padnbyte));
  // Held back to the end, so that a failed polygon does not keep the other blocks from being
  // freed.
  if (failpoly) t.abort("Failed agfrplls. ");
  return 0;
}

int ckpdsize(int type, const Padblk* blk, int16_t* value) {
  Dbgscope t("ckpdsize");
  int16_t mindi, minsz;
  if (type == 0) mindi = minpdi, minsz = minpsz;
  else if (type == 1) mindi = minvdi, minsz = minvsz;
  else t.abort(fmt("Bad pad type passed: %d. ", type).c_str());
  // A valid polygon is measured by its size, as a rectangle is.
  if (blk->value == -1 || (blk->value == -2 && blk->poly)) {
    // A size equal to the limit passes.
    if (blk->size < minsz) {
      *value = blk->size;
      return -1;
    }
    return 0;
  }
  // A circle stores its radius but the limit is a diameter: radius 12 against a limit of 25 fails,
  // and 24 is reported.
  if (2 * int32_t{blk->value} < mindi) {
    *value = static_cast<int16_t>(2 * blk->value);
    return -1;
  }
  return 0;
}

int getpnnum(const Cmprec* cmp) {
  Dbgscope t("getpnnum");
  numpins = 0;
  int16_t idx = -1;
  Pinrec* pin = nullptr;
  int rc = dm1stpin(DMSELCMP, cmp, nullptr, &idx, &pin);
  if (rc == -99) t.abort("Failed dm1stpin. ");
  while (rc == 0) {
    if (numpins < 32767) ++numpins;
    rc = dmnxtpin(DMSELCMP, cmp, nullptr, &idx, &pin);
    if (rc == -99) t.abort("Failed dmnxtpin. ");
  }
  return 0;
}

int allpnrec() {
  Dbgscope t("allpnrec");
  drcpnrec = nullptr;
  // A component without pins leaves drcpnrec null, which getpnpad and putpnpad test before
  // storing.
  if (numpins <= 0) return 0;
  const int32_t n = static_cast<int32_t>(sizeof(Drcpnrec)) * numpins;
  drcpnrec = static_cast<Drcpnrec*>(makespce(n));
  if (!drcpnrec) t.abort("Failed to allocate pin records. ( drcpnrec )");
  std::memset(drcpnrec, 0, static_cast<size_t>(n));
  return 0;
}

int frepnrec() {
  Dbgscope t("frepnrec");
  if (drcpnrec) {
    Drcpnrec* p = drcpnrec;
    drcpnrec = nullptr;
    const int32_t n = static_cast<int32_t>(sizeof(Drcpnrec)) * numpins;
    numpins = 0;
    if (freespce(p, n) != 0) t.abort("Failed to free pin records. ( drcpnrec )");
  }
  numpins = 0;
  return 0;
}

int getpnpad(const Cmprec* cmp, const Pinrec* pin, Shpdef* shp, int pinno) {
  Dbgscope t("getpnpad");
  int defflags = 0, defkind = 0;
  // A missing attribute counts as 0, which selects the top pad stack and lets the messages
  // through.
  if (dmgetatr(cmp, 15, &defflags) != 0) defflags = 0;
  if (dmgetatr(cmp, 14, &defkind) != 0) defkind = 0;
  const int com = pin->pinnet >= 0 ? 1 : 0;
  const int top = defflags & 2 ? 0 : 1;
  const int entry = gtpdindx(pin->pintype, com, top);
  if (entry < 0 || entry > numpads || !padblock(entry))
    t.abort(fmt("Bad pintype: %d  found. index: %d", pin->pintype, entry).c_str());
  const int o = cmp->orient & 7;
  int16_t px = pin->pinx, py = pin->piny;
  orrotxy(&px, &py, o);
  // The turned offset is added to the corner of the component's box that the orientation picks: 0
  // uses cmpx1 and cmpy1, 1 uses cmpx2 and cmpy1, 2 uses cmpx2 and cmpy2, 3 uses cmpx1 and cmpy2.
  const bool x2 = o == 1 || o == 2 || o == 4 || o == 5, y2 = o == 2 || o == 3 || o == 5 || o == 6;
  px = drcclamp(int32_t{px} + (x2 ? cmp->cmpx2 : cmp->cmpx1));
  py = drcclamp(int32_t{py} + (y2 ? cmp->cmpy2 : cmp->cmpy1));
  // Stored before the early returns below, so a pin without a usable pad has its position recorded
  // too.
  if (drcpnrec && pinno >= 0 && pinno < numpins) drcpnrec[pinno] = {pin->pinnet, px, py};
  // Entry 0 is shared by all types without a pad stack, so its message is limited per type and not
  // per block.
  if (entry == 0 && reported[pin->pintype]) return -2;
  Padblk* first = padblock(entry);
  if (first->flags & PB_FLASH) fileaper(t, pin->pinnet, first->value);
  if ((first->flags & PB_CHECKED) && (first->flags & (PB_NOSTACK | PB_UNDEF))) return -2;
  const Padplace place{px, py, o, dbpget(DBPPADROT) != 0, static_cast<int16_t>(defkind), true};
  if (place.turn) cmsetang(place.angle);
  const char* loc = "  Location: %d, %d   Type: %d";
  int result = 0;
  for (Padblk* b = first; b; b = b->next) {
    if (b->flags & PB_IGNORED) continue;
    // Done for each pin, whether or not the block was checked before, because every net has to be
    // entered under its aperture; chkaper ignores repeats.
    if (b->flags & PB_FLASH) fileaper(t, pin->pinnet, b->value);
    bool sizechk = false;
    // The first pin that reaches a block has it tested; later pins only place it, since the size
    // does not depend on the position.
    if (!(b->flags & PB_CHECKED)) {
      if (b->flags & PB_NOSTACK) {
        // Quiet for this component. reported stays 0, so a pin of the same type on another
        // component can still give the message.
        if (defflags & 1) return -2;
        pinmsg(com ? 20 : 12, loc, px, py, pin->pintype);
        reported[pin->pintype] = 1;
        return -2;
      }
      b->flags |= PB_CHECKED;
      if (b->flags & PB_UNDEF) {
        if (defflags & 1) return -2;
        pinmsg(com ? 22 : 21, loc, px, py, pin->pintype);
        return -2;
      }
      if (b->flags & PB_FLASH) {
        pinmsg(com ? 38 : 37, loc, px, py, pin->pintype);
        result = -2;
        // Only this block is passed over; the other shapes of the stack are still placed.
        continue;
      }
      sizechk = true;
    }
    if (b->flags & PB_FLASH) continue;
    if (padone(t, b, place, sizechk, 0, DRC_PAD, *shp) == -1) return -1;
  }
  return result;
}

int putpnpad(const Cmprec* cmp, int ignore) {
  Dbgscope t("putpnpad");
  int16_t idx = -1;
  Pinrec* pin = nullptr;
  int rc = dm1stpin(DMSELCMP, cmp, nullptr, &idx, &pin);
  if (rc == -99) t.abort("Failed dm1stpin. ");
  for (int k = 0; rc == 0; ++k) {
    const Pinrec copy = *pin;
    // Pads of an ignored component are filed under a type raised by DRC_IGNORED, not left out.
    Shpdef shp{static_cast<uint8_t>(ignore ? int{DRC_IGNORED} + int{DRC_PAD} : int{DRC_PAD}), SHP_CC, copy.pinnet, 0, -1,
               {0, 0, 0, 0}};
    if (drcpnrec && k < numpins) drcpnrec[k].net = copy.pinnet;
    // Only -1 ends the walk; after -2, a pin without a usable pad, the next pin follows.
    if (getpnpad(cmp, &copy, &shp, k) == -1) return -1;
    rc = dmnxtpin(DMSELCMP, cmp, nullptr, &idx, &pin);
    if (rc == -99) t.abort("Failed dmnxtpin. ");
  }
  return 0;
}

int putrtpad(const Pinrec* pin) {
  Dbgscope t("putrtpad");
  const int com = pin->pinnet >= 0 ? 1 : 0;
  // topflg is fixed at 1, so a board pin uses only slot 0 or 1 of its type.
  const int entry = gtpdindx(pin->pintype, com, 1);
  if (entry < 0 || entry > numpads || !padblock(entry))
    t.abort(fmt("Bad pintype: %d  found. index: %d ", pin->pintype, entry).c_str());
  if (entry == 0 && reported[pin->pintype]) return 0;
  Padblk* first = padblock(entry);
  if (first->flags & PB_FLASH) fileaper(t, pin->pinnet, first->value);
  if ((first->flags & PB_CHECKED) && (first->flags & (PB_NOSTACK | PB_UNDEF))) return 0;
  // pinx and piny are final coordinates here: nothing is turned, and the window is the stored one
  // moved to the pin.
  const Padplace place{pin->pinx, pin->piny, 0, false, 0, false};
  const Shpdef shp{DRC_PAD, SHP_CC, pin->pinnet, 0, -1, {0, 0, 0, 0}};
  const char* loc = "  Location: %d, %d  Type: %2d";
  for (Padblk* b = first; b; b = b->next) {
    if (b->flags & PB_IGNORED) continue;
    if (b->flags & PB_FLASH) fileaper(t, pin->pinnet, b->value);
    bool sizechk = false;
    if (!(b->flags & PB_CHECKED)) {
      if (b->flags & PB_NOSTACK) {
        pinmsg(com ? 20 : 12, loc, pin->pinx, pin->piny, pin->pintype);
        reported[pin->pintype] = 1;
        return 0;
      }
      // Set at the first use, so a pad stack shared by 200 pins has its size tested once.
      b->flags |= PB_CHECKED;
      if (b->flags & PB_UNDEF) {
        pinmsg(com ? 22 : 21, loc, pin->pinx, pin->piny, pin->pintype);
        return 0;
      }
      if (b->flags & PB_FLASH) {
        pinmsg(com ? 38 : 37, loc, pin->pinx, pin->piny, pin->pintype);
        return 0;
      }
      sizechk = true;
    }
    if (b->flags & PB_FLASH) continue;
    if (padone(t, b, place, sizechk, 0, DRC_PAD, shp) == -1) return -1;
  }
  return 0;
}

int putvipad(const Pelword* w, int16_t netid, int* index, int count) {
  Dbgscope t("putvipad");
  Drccur c{w, count, *index};
  const int vt = w[c.i].second;
  // The data words are the via positions, and the caller's index moves past them before the
  // function can return.
  const int nd = c.ndata();
  const Pelword* d = w + c.i + 1;
  *index = c.i + 1 + nd;
  // With both flags set a via takes the symbol in slot 0 of its type.
  const int entry = gtpdindx(vt, 1, 1);
  if (entry < 0 || entry > numpads || !padblock(entry))
    t.abort(fmt("Bad viatype: %d  found. index: %d", vt, entry).c_str());
  if (nd == 0) return 0;
  const char* loc = "  Location: %d, %d  Type: %2d";
  const Shpdef shp{DRC_VIA, SHP_CC, netid, 0, -1, {0, 0, 0, 0}};
  for (Padblk* b = padblock(entry); b; b = b->next) {
    if (b->flags & PB_IGNORED) continue;
    if (b->flags & PB_FLASH) fileaper(t, netid, b->value);
    if (!(b->flags & PB_CHECKED)) {
      if (b->flags & PB_NOSTACK) {
        // The message gives the position of the run's first via only, and reported limits it to
        // one per via type.
        if (entry == 0 && !reported[vt]) {
          pinmsg(13, loc, d[0].first, d[0].second, vt);
          reported[vt] = 1;
        }
      } else if (b->flags & PB_UNDEF) {
        pinmsg(23, loc, d[0].first, d[0].second, vt);
        b->flags |= PB_CHECKED;
      } else if (b->flags & PB_FLASH) {
        pinmsg(5, loc, d[0].first, d[0].second, vt);
        b->flags |= PB_CHECKED;
      }
    }
    if (b->flags & (PB_NOSTACK | PB_UNDEF | PB_FLASH)) continue;
    for (int k = 0; k < nd; ++k) {
      const Padplace place{d[k].first, d[k].second, 0, false, 0, false};
      // The flag is read again for each via: a run of three undersized vias gives one error and,
      // unless that is refused, three shapes.
      if (padone(t, b, place, !(b->flags & PB_SIZEERR), 1, DRC_VIA, shp) == -1) return -1;
    }
  }
  return 0;
}

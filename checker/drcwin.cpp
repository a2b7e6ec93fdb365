// Miniboards, work files and windows of a pass (see drcwin.h).
#include "checker/drcwin.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "boarddb/records.h"
#include "checker/drccrd.h"
#include "checker/drcelm.h"
#include "checker/drcfile.h"
#include "checker/drcmsg.h"
#include "checker/drcrec.h"
#include "checker/drcrun.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "geometry/agarc.h"
#include "geometry/agpoly.h"
#include "geometry/cmconv.h"

namespace {

// A message with its values; the format's conversions are checked against
// them at compile time.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  char buf[160];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// Widens the four limits just enough to take in the window w.
void grow(int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax, const Drcwin& w) {
  cmextls(xmin, ymin, xmax, ymax, w.xmin, w.ymin, w.xmax, w.ymax);
}

// Exit dump of drccut. It runs when the scope closes, after drccut has stored actbrd, and reads
// nothing but globals.
void dumpminis(int16_t flags) {
  if (!(flags & DBG_GLOBAL)) return;
  dbgprint("      -< Actbrd : %d\n      -< Rowbrd : %d\n      -< Colbrd : %d\n", actbrd, rowbrd, colbrd);
  for (int i = 0; i < actbrd; ++i)
    dbgprint("      -< Minibrd[%d] : (%d, %d) (%d, %d)\n", i, minibrd[i].area.xmin, minibrd[i].area.ymin,
             minibrd[i].area.xmax, minibrd[i].area.ymax);
}

}  // namespace

// Packs a shape into the 18 bytes of a work file record at fixed offsets, free of the struct's
// padding. shpget reads the same offsets, so the two must change together and SHPDEFSIZE with
// them.
void shpput(uint8_t* p, const Shpdef& s) {
  p[0] = s.enttype;
  p[1] = s.shptype;
  drcput16(p + 2, s.connect);
  drcput16(p + 4, s.winflg);
  drcput32(p + 6, s.pcpair);
  drcput16(p + 10, s.window.xmin);
  drcput16(p + 12, s.window.ymin);
  drcput16(p + 14, s.window.xmax);
  drcput16(p + 16, s.window.ymax);
}

Shpdef shpget(const uint8_t* p) {
  Shpdef s;
  s.enttype = p[0];
  s.shptype = p[1];
  s.connect = drcget16(p + 2);
  // winflg is a bit mask of miniboards, so bit 15 must not be taken for a sign.
  s.winflg = static_cast<uint16_t>(drcget16(p + 4));
  s.pcpair = drcget32(p + 6);
  s.window = {drcget16(p + 10), drcget16(p + 12), drcget16(p + 14), drcget16(p + 16)};
  return s;
}

// The comparisons are strict: windows that merely share an edge do not overlap. With a from 0 to
// 100, a window from 100 to 200 gives 0, one from 99 to 200 gives 1. putshape uses this to choose
// the miniboards of a shape.
int ovlwin(const Drcwin& a, const Drcwin& b) {
  Dbgscope t("ovlwin");
  const bool x = b.xmin > a.xmin ? a.xmax > b.xmin : b.xmax > a.xmin;
  const bool y = b.ymax > a.ymax ? a.ymax > b.ymin : b.ymax > a.ymin;
  return x && y ? 1 : 0;
}

int ccwin(int16_t x, int16_t y, int16_t r, Drcwin* out) {
  Dbgscope t("ccwin");
  *out = {drcclamp(int32_t{x} - r), drcclamp(int32_t{y} - r), drcclamp(int32_t{x} + r), drcclamp(int32_t{y} + r)};
  return 0;
}

// The window of a line with its width. Half the width is rounded up, so a width of 7 adds 4 on
// every side and the window is not too small. The result is 3 for a horizontal or vertical line,
// which includes one of zero length, and 1 for a slanting one.
int trwin(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, Drcwin* out) {
  Dbgscope t("trwin");
  const int32_t h = (int32_t{width} + 1) / 2;
  *out = {drcclamp((x1 < x2 ? x1 : x2) - h), drcclamp((y1 < y2 ? y1 : y2) - h), drcclamp((x1 > x2 ? x1 : x2) + h),
          drcclamp((y1 > y2 ? y1 : y2) + h)};
  return x1 == x2 || y1 == y2 ? 3 : 1;
}

// Rebuilds the arc from its coordinate record, because agbbarc works on an Agarc. The limits come
// back in 32 bits and are then held within 16.
int arwin(const uint8_t* rec, Drcwin* out) {
  Dbgscope t("arwin");
  Agarc a{};
  a.cx = drcget16(rec + 0);
  a.cy = drcget16(rec + 2);
  a.width = drcget16(rec + 6);
  a.x2 = drcget16(rec + 8);  // the second point takes the end slot
  a.y2 = drcget16(rec + 10);
  a.x1 = drcget16(rec + 12);  // the third the start slot
  a.y1 = drcget16(rec + 14);
  a.flags = 0;
  int32_t x0, y0, x1, y1;
  agbbarc(&a, &x0, &y0, &x1, &y1);
  *out = {drcclamp(x0), drcclamp(y0), drcclamp(x1), drcclamp(y1)};
  return 0;
}

// Copies the box kept in the node without looking at the points, so the box must be up to date
// after a polygon has been moved or turned.
int pgwin(const Agnode* shape, Drcwin* out) {
  Dbgscope t("pgwin");
  *out = {shape->xmin, shape->ymin, shape->xmax, shape->ymax};
  return 0;
}

int eqlwin(const Drcwin& a, const Drcwin& b) {
  Dbgscope t("eqlwin");
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax ? 1 : 0;
}

int lrgwin(Drcwin* a, const Drcwin& b) {
  Dbgscope t("lrgwin");
  if (b.xmin < a->xmin) a->xmin = b.xmin;
  if (b.ymin < a->ymin) a->ymin = b.ymin;
  if (b.xmax > a->xmax) a->xmax = b.xmax;
  if (b.ymax > a->ymax) a->ymax = b.ymax;
  return 0;
}

// The spclayer entry of a layer; callers take 0 as a layer to pass over. A number outside 0 to 126
// stops the check before the table is read.
int16_t drclayer(int layer) {
  Dbgscope t("drclayer");
  if (layer < 0 || layer > 126) t.abort(fmt("Bad layer number specified: %d. ", layer).c_str());
  return spclayer[layer];
}

int gettxcnt(const Pelword* text, int words) {
  const Drccur c{text, words, 0};
  return c.txtchars(0, words);
}

// Computes the window of a text from its location, orientation, justification, size and number of
// characters. A character is three quarters of the size wide, so 5 characters of size 100 are 375
// long. Half turns and mirrored texts are first brought back to the plain case by exchanging the
// justification code; after that the direction, horizontal or vertical, is all that matters. An
// unknown code stops the check.
int gettxwin(int16_t locx, int16_t locy, int txtorn, int txtjus, int txtsiz, int count, Drcwin* out) {
  Dbgscope t("gettxwin");
  // The length in 32 bits: a long text of a large size keeps its length;
  // only the window's corners are held within 16 bits.
  // (A length beyond any board is held at 2^20, clear of 32-bit sums.)
  const int64_t L64 = std::llabs(int64_t{txtsiz} * count * 3) / 4;
  const int32_t L = static_cast<int32_t>(L64 < (1 << 20) ? L64 : (1 << 20));
  const int32_t half = (L + 1) / 2, hs = (txtsiz + 1) / 2;
  const int q = txtorn & 3;
  const bool vertical = q == 1 || q == 3;
  // In octal the valid codes are 31 to 33, 41 to 43 and 51 to 53: the first digit is the position
  // along the text, the second the position across it.
  auto valid = [](int j) {
    return j == 25 || j == 26 || j == 27 || j == 33 || j == 34 || j == 35 || j == 41 || j == 42 || j == 43;
  };
  int j = txtjus;
  const bool halfturn = txtorn < 4 && (q == 2 || q == 3);
  const bool mirrored = txtorn >= 4 && (q == 0 || q == 1);
  if (halfturn || mirrored) {
    if (!valid(j)) t.abort(fmt("Bad txtjus value: %o  (txtorn=2/3). ", j).c_str());
    // A half turn exchanges start with end and top with bottom, so octal 41 becomes 52; octal 33,
    // centred both ways, has no partner. Mirroring exchanges start with end alone, so octal 41
    // becomes 51.
    static const int turn[][2] = {{25, 26}, {33, 42}, {34, 41}, {35, 43}};
    static const int mirror[][2] = {{33, 41}, {34, 42}, {35, 43}};
    const int(*pairs)[2] = halfturn ? turn : mirror;
    const int npairs = halfturn ? 4 : 3;
    for (int k = 0; k < npairs; ++k) {
      if (j == pairs[k][0]) {
        j = pairs[k][1];
        // Without the break the new code would match the second test and be changed back.
        break;
      }
      if (j == pairs[k][1]) {
        j = pairs[k][0];
        break;
      }
    }
  }
  if (!valid(j)) t.abort(fmt(vertical ? "Bad justify value: %o  (orient=1). " : "Bad justify value: %o  (orient=0). ", j).c_str());
  const int across = j / 8, height = j % 8;  // octal digits
  const int32_t lx = locx, ly = locy;
  int32_t x0, y0;
  if (!vertical) {
    // First digit 3 centres the text on the location, 4 starts it there and 5 ends it there. Size
    // 100 with 5 characters at (1000, 1000) and octal 41 gives (1000, 900) (1375, 1000).
    x0 = across == 3 ? lx - half : across == 4 ? lx : lx - L;
    y0 = height == 1 ? ly - txtsiz : height == 2 ? ly : ly - hs;
    *out = {drcclamp(x0), drcclamp(y0), drcclamp(x0 + L), drcclamp(y0 + txtsiz)};
  } else {
    // The same digits with the axes exchanged: the length now runs along y and the size along x.
    // The text of the example above gives (1000, 1000) (1100, 1375).
    y0 = across == 3 ? ly - half : across == 4 ? ly : ly - L;
    x0 = height == 1 ? lx : height == 2 ? lx - txtsiz : lx - hs;
    *out = {drcclamp(x0), drcclamp(y0), drcclamp(x0 + txtsiz), drcclamp(y0 + L)};
  }
  return 0;
}

// Widens the caller's limits by the board's own pictures on the layers to be checked. The limits
// must hold a start value on entry. The result is the code that ended the picture loop, not 0.
int winrtshp(int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax) {
  Dbgscope t("winrtshp");
  Cmprec* board = nullptr;
  if (dmgetcmp(0, &board) != 0) t.abort("Failed dm1scpic. ");
  int layer = -1, count = 0;
  Pelword* words = nullptr;
  int rc = dm1scpic(10, board, -1, &layer, &count, &words);
  if (rc == -99) t.abort("Failed dm1scpic. ");
  while (rc == 0) {
    if (drclayer(layer)) {
      Drccur c{words, count, 0};
      c.skipto(0);
      while (!c.done()) {
        const int16_t op = c.opcode();
        const int size = c.size();
        const int h = (size + 1) / 2;
        const int nd = c.ndata();
        const Pelword* d = words + c.i + 1;
        if (op == PEARC3) {
          for (int k = 0; k + 2 < nd; k += 3) {
            uint8_t rec[ARCRECSIZ];
            crdarc(rec, d[k].first, d[k].second, static_cast<int16_t>(size), d[k + 1].first, d[k + 1].second,
                   d[k + 2].first, d[k + 2].second);
            Drcwin w;
            arwin(rec, &w);
            grow(xmin, ymin, xmax, ymax, w);
          }
        } else if (op == PEFLASH || op == PEFRECT) {
          // These points count as they stand, with no pen width added.
          for (int k = 0; k < nd; ++k) cmextls(xmin, ymin, xmax, ymax, d[k].first, d[k].second, d[k].first, d[k].second);
        } else if (op == PETEXT) {
          int k = 0;
          while (k + 1 < nd) {
            const Pelword pos = d[k], pl = d[k + 1];
            const int chars = c.txtchars(c.i + 1 + k + 2, c.i + 1 + nd);
            if (chars > 0) {
              Drcwin w;
              gettxwin(pos.first, pos.second, Txtorn(pl), Txtjus(pl), Txtsiz(pl), chars, &w);
              grow(xmin, ymin, xmax, ymax, w);
            } else {
              // An empty text has no window, but its location still counts.
              cmextls(xmin, ymin, xmax, ymax, pos.first, pos.second, pos.first, pos.second);
            }
            // The same step as in gettxbox: two words of placement, then the characters.
            k += 2 + chars / 4 + 1;
          }
        } else if (op == PEPOLY) {
          Agnode* list = nullptr;
          int used = 0;
          if (cmppl2pl(d, count - (c.i + 1) + 1, 0, &list, &used, nullptr) != 0) {
            agfrplls(list);
            t.abort("Failed dardpoly. ");
          }
          if (list) {
            if (agchkpg(list) == AGPGOK) {
              Drcwin w;
              pgwin(list, &w);
              grow(xmin, ymin, xmax, ymax, w);
            } else {
              // A polygon that fails its check is reported and does not widen the limits.
              char box[96];
              std::snprintf(box, sizeof box, " (%d  %d) , (%d  %d)", list->xmin, list->ymin, list->xmax, list->ymax);
              writemsg(39, box, WM_MSGFILE);
              usrerror = 1;
            }
            if (agfrplls(list) != 0) t.abort("Failed dafrpoly. ");
          }
          // A polygon's length is known from cmppl2pl and not from the entry's data count, so
          // c.next is bypassed. With nothing used the cursor still moves one word on, and the loop
          // cannot stand still.
          c.skipto(c.i + 1 + (used > 0 ? used : 0));
          continue;
        } else if (op == PEWCIRC) {
          for (int k = 0; k + 1 < nd; k += 2) {
            Drcwin w;
            ccwin(d[k].first, d[k].second, drcclamp(int32_t{d[k + 1].first} + h), &w);
            grow(xmin, ymin, xmax, ymax, w);
          }
        } else if (op == PERECTS) {
          for (int k = 0; k + 1 < nd; k += 2)
            cmextls(xmin, ymin, xmax, ymax, drcclamp(int32_t{d[k].first} - h), drcclamp(int32_t{d[k].second} - h),
                    drcclamp(int32_t{d[k + 1].first} + h), drcclamp(int32_t{d[k + 1].second} + h));
        } else if (op == PEWLINE) {
          for (int k = 0; k + 1 < nd; ++k) {
            Drcwin w;
            trwin(d[k].first, d[k].second, d[k + 1].first, d[k + 1].second, static_cast<int16_t>(size), &w);
            grow(xmin, ymin, xmax, ymax, w);
          }
        }
        c.next();
      }
    }
    rc = dmnxcpic(10, board, -1, &layer, &count, &words);
    if (rc == -99) t.abort("Failed dmnxcpic. ");
  }
  return rc;
}

// Sets bvboard to the extent of the board's pictures and pins, the components and the nets, plus a
// margin of 500 held within 30000 either way.
int getbdext() {
  Dbgscope t("getbdext");
  if (!dbinit) initbvdb();
  // The limits start inverted, so that the first extent replaces all four.
  int16_t xmin = 30000, ymin = 30000, xmax = -30000, ymax = -30000;
  if (winrtshp(&xmin, &ymin, &xmax, &ymax) == -99) t.abort("Failed winrtshp.");
  Cmprec* board = nullptr;
  if (dmgetcmp(0, &board) != 0) t.abort("Failed dm1stpin.");
  int16_t idx = -1;
  Pinrec* pin = nullptr;
  int rc = dm1stpin(4, board, nullptr, &idx, &pin);
  if (rc == -99) t.abort("Failed dm1stpin.");
  while (rc == 0) {
    // A pin counts as a point, without the size of its pad.
    cmextls(&xmin, &ymin, &xmax, &ymax, pin->pinx, pin->piny, pin->pinx, pin->piny);
    rc = dmnxtpin(4, board, nullptr, &idx, &pin);
    if (rc == -99) t.abort("Failed dmnxtpin. ");
  }
  Cmprec* cmp = nullptr;
  rc = dm1stcmp(&cmp);
  if (rc == -99) t.abort("Failed dm1stcmp. ");
  while (rc == 0) {
    cmextls(&xmin, &ymin, &xmax, &ymax, cmp->cmpx1, cmp->cmpy1, cmp->cmpx2, cmp->cmpy2);
    rc = dmnxtcmp(&cmp);
    if (rc == -99) t.abort("Failed dmnxtcmp. ");
  }
  Netrec* net = nullptr;
  rc = dm1stnet(&net);
  if (rc == -99) t.abort("Failed dm1stnet. ");
  while (rc == 0) {
    // A net without pictures is left out, since its window does not describe copper.
    if (net->firstpic != -1) cmextls(&xmin, &ymin, &xmax, &ymax, net->xmin, net->ymin, net->xmax, net->ymax);
    rc = dmnxtnet(&net);
    if (rc == -99) t.abort("Failed dmnxtnet. ");
  }
  // The sums are formed as int, so they cannot overflow: an xmin of -29800 gives -30300 and is
  // held at -30000.
  bvboard = {static_cast<int16_t>(xmin - 500 < -30000 ? -30000 : xmin - 500),
             static_cast<int16_t>(ymin - 500 < -30000 ? -30000 : ymin - 500),
             static_cast<int16_t>(xmax + 500 > 30000 ? 30000 : xmax + 500),
             static_cast<int16_t>(ymax + 500 > 30000 ? 30000 : ymax + 500)};
  return 0;
}

// Cuts bvboard into overlapping miniboards, row by row from the lower left. Neighbours share a
// strip as wide as maxsp, so two shapes closer than that meet in at least one miniboard. A board
// from (0, 0) to (8000, 4000) with maxsp 100 has winsiz 2000: the first row covers x from -100 to
// 2100, 2000 to 4100, 4000 to 6100 and 6000 to 8100, and a second row makes eight.
int drccut() {
  Dbgscope t("drccut", dumpminis);
  const Drcwin e = bvboard;
  const int32_t sp = maxsp;
  const int32_t winsiz = std::max(std::abs(int32_t{e.xmin}) / 4 + std::abs(int32_t{e.xmax}) / 4,
                                  std::abs(int32_t{e.ymin}) / 4 + std::abs(int32_t{e.ymax}) / 4);
  const int32_t left = e.xmin - sp, right = e.xmax + sp, top = e.ymax + sp;
  // Passes the 32-bit edges through drcclamp into a window.
  auto mk = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return Drcwin{drcclamp(x0), drcclamp(y0), drcclamp(x1), drcclamp(y1)};
  };
  int n = 0;
  minibrd[n++].area = mk(e.xmin - sp, e.ymin - sp, std::min(e.xmin + sp + winsiz, right),
                         std::min(e.ymin + sp + winsiz, top));
  rowbrd = 1;
  colbrd = 1;
  // When a 17th miniboard would be needed, the last one takes the rest of
  // the board: the whole width from its row up to the top.
  auto full = [&]() {
    Drcwin& p = minibrd[n - 1].area;
    p = mk(left, p.ymin, right, top);
  };
  for (;;) {
    bool stop = false;
    // Columns are added until the row reaches the board's right edge; the limit on miniboards also
    // ends the loop when winsiz is very small.
    while (minibrd[n - 1].area.xmax < e.xmax) {
      if (n == DRCMINIS) {
        full();
        stop = true;
        break;
      }
      const Drcwin p = minibrd[n - 1].area;
      minibrd[n++].area = mk(p.xmax - sp, p.ymin, std::min(p.xmax + winsiz, right), p.ymax);
      ++colbrd;
    }
    if (stop) break;
    const Drcwin p = minibrd[n - 1].area;
    if (p.ymax >= e.ymax) break;
    if (n == DRCMINIS) {
      full();
      break;
    }
    // A new row starts at the left again, with the width of the first miniboard, and reaches maxsp
    // down into the row below.
    minibrd[n++].area = mk(left, p.ymax - sp, minibrd[0].area.xmax, std::min(p.ymax + winsiz, top));
    ++rowbrd;
    colbrd = 1;
  }
  actbrd = static_cast<int16_t>(n);
  return 0;
}

// Reads up to four window limits from the first line of kravo.win into v. A missing file or an
// empty line leaves v as it is, and a line that breaks off replaces just the numbers before the
// break: "100,200" changes v[0] and v[1] and keeps the other two.
int drcrdwin(int32_t v[4]) {
  Pfile* f = pffopen("kravo.win", "rt");
  if (!f) return 0;
  char line[80];
  if (pffgets(line, sizeof line, f) && line[0] != '\n' && line[0] != 0) {
    // As "%d,%d,%d,%d" scans: blanks before a number, a comma right after
    // it; a number beyond 32 bits is held at the limit (and refused later
    // as out of range).
    const char* c = line;
    for (int k = 0; k < 4; ++k) {
      while (std::isspace(static_cast<unsigned char>(*c))) ++c;
      const char* d = c + (*c == '-' || *c == '+');
      if (!std::isdigit(static_cast<unsigned char>(*d))) break;
      int64_t x = 0;
      // The limit is applied after each digit, so x stays small enough for 64 bits however long
      // the number is.
      for (; std::isdigit(static_cast<unsigned char>(*d)); ++d) x = std::min<int64_t>(x * 10 + (*d - '0'), INT32_MAX);
      v[k] = static_cast<int32_t>(*c == '-' ? -x : x);
      c = d;
      // k is tested first, so no comma is needed after the fourth number.
      if (k < 3 && *c++ != ',') break;
    }
    pffprintf(pfstdout(), "\n  New Window coordinates (%d, %d) (%d, %d) \n", static_cast<int>(v[0]),
              static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
  }
  pffclose(f);
  return 0;
}

// Fixes the area of the pass and cuts it up. maxsp must be final by now, since drccut builds it
// into the miniboards.
int setupwin() {
  Dbgscope t("setupwin");
  bvboard = {-30000, -30000, 30000, 30000};
  getbdext();
  int32_t v[4] = {bvboard.xmin, bvboard.ymin, bvboard.xmax, bvboard.ymax};
  if (usewin == 1) drcrdwin(v);
  // Edges up to 30000 plus a maxsp up to 2000 stay within 16 bits in drccut. The test is made on
  // the 32-bit values, before the casts below could wrap a number from the window file.
  bool bad = maxsp > 2000;
  for (int32_t x : v) bad = bad || x < -30000 || x > 30000;
  if (bad) t.abort("Maxsp or board edge values overflow window setup. ");
  bvboard = {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
             static_cast<int16_t>(v[3])};
  drccut();
  return 0;
}

// Gives the unit of a miniboard's work file, opening it on first use or after it has been closed.
// Miniboard 3 uses DRCW03.TMP.
int16_t getwrkfi(int i) {
  Dbgscope t("getwrkfi");
  Workfile& w = workfile[i];
  if (w.fstatus == 1) return w.fileunt;
  // When six work files are open, clswrkfi runs before another is opened, so a unit obtained
  // earlier may no longer be valid.
  if (numwopen > 5) clswrkfi();
  char name[16];
  std::snprintf(name, sizeof name, "DRCW%02d.TMP", i);
  const int16_t unit = openfile(name, 3);
  if (unit <= 0) t.abort(fmt("Failed to open work file for board: %d", i).c_str());
  // A reopened file already holds records; writing has to go on after them.
  if (gendfile(unit) != 0) {
    // The unit is not yet entered in workfile, so it must be closed here before the throw.
    closeunt(unit);
    t.abort(fmt("Failed to move file ptr to end for board: %d", i).c_str());
  }
  ++numwopen;
  w.fstatus = 1;
  w.fileunt = unit;
  return unit;
}

// Counts a shape once by its type and appends its record to the work file of each miniboard its
// window overlaps. The window, type, net and coordinate index must be complete on entry; winflg is
// filled in here.
int putshape(Shpdef* s) {
  Dbgscope t("putshape");
  switch (s->enttype % DRC_IGNORED) {
    case 0: ++drcstat.padcnt; break;
    case 1: ++drcstat.viacnt; break;
    case 2:
    case 6: ++drcstat.trccnt; break;
    default: ++drcstat.shpcnt; break;
  }
  uint16_t mask = 0;
  for (int i = 0; i < actbrd; ++i) {
    if (!ovlwin(minibrd[i].area, s->window)) continue;
    mask = static_cast<uint16_t>(mask | (1u << i));
    // Each copy holds the bits of the miniboards up to its own: a shape in miniboards 0, 2 and 3
    // is written with winflg 1, 5 and 13.
    s->winflg = mask;
    ++minibrd[i].numshape;
    uint8_t rec[SHPDEFSIZE];
    shpput(rec, *s);
    // The unit is asked for anew on each pass, because opening one file may close others.
    const int16_t unit = getwrkfi(i);
    const int16_t got = wrtefile(unit, rec, SHPDEFSIZE);
    if (got != SHPDEFSIZE) {
      char msg[96];
      std::snprintf(msg, sizeof msg, "Failed to write miniboard: %d, %d %d, %d", i, unit, SHPDEFSIZE, got);
      t.abort(msg);
    }
  }
  // A shape outside the area of the pass is no error: it reaches no work file, and the trace
  // mentions it under the global flag.
  if (!mask && (t.flags & DBG_GLOBAL)) {
    dbgprint("      - [WARN]: No matching window for: \n");
    dbgprint("                shape: (%d, %d) (%d, %d)\n", s->window.xmin, s->window.ymin, s->window.xmax,
             s->window.ymax);
  }
  return 0;
}

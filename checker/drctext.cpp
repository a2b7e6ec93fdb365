// Component pictures, reference designators, text boxes and net-name
// placements: a component's pictures are placed by its reference corner and
// orientation and take the net of the first of its pins they touch, so that
// copper joined to a pad is not measured against that pad.
#include <cstdio>
#include <cstring>
#include <string>

#include "boarddb/elements.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "checker/drcconv.h"
#include "checker/drccrd.h"
#include "checker/drcelm.h"
#include "checker/drcmsg.h"
#include "checker/drcpgar.h"
#include "checker/drcrec.h"
#include "checker/drctrace.h"
#include "geometry/agarc.h"
#include "geometry/agprim.h"

namespace {

std::string fmt(const char* f, long a) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// The reference corner of a component by its orientation code.
void refcorner(const Cmprec* cmp, int o, int16_t* x, int16_t* y) {
  *x = o == 1 || o == 2 || o == 4 || o == 5 ? cmp->cmpx2 : cmp->cmpx1;
  *y = o == 2 || o == 3 || o == 5 || o == 6 ? cmp->cmpy2 : cmp->cmpy1;
}

// Places a point of a component picture on the board: orrotxy turns it about the origin by the
// code o, then the reference corner is added. The sum is formed in 32 bits and held by drcclamp,
// so a point past the 16-bit range does not wrap round to the far side.
struct Placer {
  int o;
  int16_t rx, ry;
  void at(int16_t x, int16_t y, int16_t* ox, int16_t* oy) const {
    orrotxy(&x, &y, o);
    *ox = drcclamp(int32_t{x} + rx);
    *oy = drcclamp(int32_t{y} + ry);
  }
};

// The net of the first pin of the component's pin table that the shape's
// test accepts, -1 none.
template <class F>
int16_t pinnet(F touches) {
  // The order of the pin table decides: a shape that touches pins of two nets takes the net of the
  // earlier pin. The table has to hold the pins of the component being placed. Without a table, or
  // with no pin touched, the result is -1.
  for (int k = 0; k < numpins && drcpnrec; ++k)
    if (touches(drcpnrec[k].x, drcpnrec[k].y)) return drcpnrec[k].net;
  return -1;
}

}  // namespace

// Boxes one text of a word list and hands it to putshape. On entry *index stands on the location
// word, which the placement word and the characters follow; it is moved past the text before the
// box is built, so that a caller can loop on it. Returns 0 for a written box and -1 for a text
// that is cut off or empty. The caller sets enttype in shp beforehand.
int gettxbox(const Cmprec* owner, const Pelword* w, int* index, int end, Shpdef* shp) {
  Dbgscope t("gettxbox");
  const int i = *index;
  // Fewer than two words cannot hold a location and a placement; moving the index to the end stops
  // the caller's loop.
  if (i + 2 > end) {
    *index = end;
    return -1;
  }
  const Drccur c{w, end, i};
  const int16_t locx = w[i].first, locy = w[i].second;
  const Pelword pl = w[i + 1];
  // Four characters share a word and one more word is added: 3 characters take 1 word, 4 take 2. A
  // text that would run past the list ends at its end.
  const int chars = c.txtchars(i + 2, end);
  *index = i + 2 + chars / 4 + 1;
  if (*index > end) *index = end;
  if (chars == 0) return -1;
  int txtorn = Txtorn(pl);
  const int f = owner->orient;
  const int m = f & 4, q = f & 3;
  int angle = 0;
  if (dmgetatr(owner, 14, &angle) != 0) angle = 0;
  // When bit 4 of the orientation is set, the angle is measured from the other axis and the text
  // goes back a quarter turn: angle 30 with txtorn 0 becomes angle 60 with txtorn 3.
  if (angle != 0 && m) {
    angle = 90 - angle;
    txtorn = (txtorn - 1) & 3;
  }
  Drcwin tw;
  gettxwin(locx, locy, txtorn, Txtjus(pl), Txtsiz(pl), chars, &tw);
  // Component 0 is the board itself, whose texts already stand in board coordinates.
  if (owner->selfidx == 0) {
    shp->window = tw;
  } else {
    const int32_t x1 = owner->cmpx1, y1 = owner->cmpy1, x2 = owner->cmpx2, y2 = owner->cmpy2;
    int32_t a, b, cc, d;
    // Turns the box with its component about the corner that refcorner picks for the same code.
    // The limits are chosen so that the result stays ordered, low before high. For code 1 a point
    // (x, y) goes to (x2 - y, y1 + x): with x2 = 1000 and y1 = 200 the box (10, 20) (110, 50)
    // becomes (950, 210) (980, 310).
    switch ((m ? 4 : 0) + q) {
      case 0: a = x1 + tw.xmin, b = y1 + tw.ymin, cc = x1 + tw.xmax, d = y1 + tw.ymax; break;
      case 1: a = x2 - tw.ymax, b = y1 + tw.xmin, cc = x2 - tw.ymin, d = y1 + tw.xmax; break;
      case 2: a = x2 - tw.xmax, b = y2 - tw.ymax, cc = x2 - tw.xmin, d = y2 - tw.ymin; break;
      case 3: a = x1 + tw.ymin, b = y2 - tw.xmax, cc = x1 + tw.ymax, d = y2 - tw.xmin; break;
      case 4: a = x2 - tw.xmax, b = y1 + tw.ymin, cc = x2 - tw.xmin, d = y1 + tw.ymax; break;
      case 5: a = x2 - tw.ymax, b = y2 - tw.xmax, cc = x2 - tw.ymin, d = y2 - tw.xmin; break;
      case 6: a = x1 + tw.xmin, b = y2 - tw.ymax, cc = x1 + tw.xmax, d = y2 - tw.ymin; break;
      default: a = x1 + tw.ymin, b = y1 + tw.xmin, cc = x1 + tw.ymax, d = y1 + tw.xmax; break;
    }
    shp->window = {drcclamp(a), drcclamp(b), drcclamp(cc), drcclamp(d)};
  }
  shp->shptype = SHP_RC;
  // The window is the whole shape here, so there is no coordinate record to point to.
  shp->pcpair = -1;
  shp->connect = -1;
  if (angle != 0) return putcvbox(shp, static_cast<int16_t>(angle));
  putshape(shp);
  return 0;
}

// Replaces the upright box in shp->window by a polygon turned by the angle about the box's centre,
// and writes that as the shape. On return shp holds the polygon's type, window and coordinate
// index.
int putcvbox(Shpdef* shp, int16_t angle) {
  Dbgscope t("putcvbox");
  const Drcwin b = shp->window;
  // The centre is rounded toward zero: limits 100 and 201 give 150, and the corners below lie at
  // -50 and 51 from it.
  const int16_t cx = static_cast<int16_t>((int32_t{b.xmin} + b.xmax) / 2);
  const int16_t cy = static_cast<int16_t>((int32_t{b.ymin} + b.ymax) / 2);
  Agnode* n = nullptr;
  if (agalnode(PEPOLY, &n) != 0 || agalpnts(4, &n->points) != 0) {
    // abort throws, so the node has to be freed first.
    agfrplls(n);
    t.abort("Failed dardpoly. ");
  }
  n->count = 4;
  // The corners are relative to the centre, because the turn is about the origin; cmmvplls then
  // brings the polygon back to (cx, cy).
  const int16_t v[8] = {drcclamp(int32_t{b.xmin} - cx), drcclamp(int32_t{b.ymin} - cy),
                        drcclamp(int32_t{b.xmin} - cx), drcclamp(int32_t{b.ymax} - cy),
                        drcclamp(int32_t{b.xmax} - cx), drcclamp(int32_t{b.ymax} - cy),
                        drcclamp(int32_t{b.xmax} - cx), drcclamp(int32_t{b.ymin} - cy)};
  std::memcpy(n->points, v, sizeof v);
  agbbnode(n);
  cmsetang(angle);
  cmmvplls(n, cx, cy, 1);
  shp->shptype = SHP_PG;
  // pgwin copies the box kept in the node, so it must follow the move. The window and pcpair must
  // both be set before putshape, which writes the record as it stands at that moment.
  pgwin(n, &shp->window);
  putcrdpg(&shp->pcpair, n);
  putshape(shp);
  agfrplls(n);
  return 0;
}

// Writes one box for each placement of a net's name. The name is not in the list, so its length
// comes from the caller and serves for every placement. The index moves past the entry even when
// the name is empty.
int putnttxt(const Pelword* w, int* index, int count, int namelen) {
  Dbgscope t("putnttxt");
  Drccur c{w, count, *index};
  const int nd = c.ndata();
  const Pelword* d = w + c.i + 1;
  *index = c.i + 1 + nd;
  if (namelen == 0) return 0;
  for (int k = 0; k + 1 < nd; k += 2) {
    Shpdef s{DRC_SHAPE, SHP_RC, -1, 0, -1, {0, 0, 0, 0}};
    gettxwin(d[k].first, d[k].second, Txtorn(d[k + 1]), Txtjus(d[k + 1]), Txtsiz(d[k + 1]), namelen, &s.window);
    putshape(&s);
  }
  return 0;
}

// Writes the designator box and then the pictures of one component, passing each shape to
// putshape. The pin table read by pinnet must already be loaded for this component.
int putcptxt(const Cmprec* cmp, int ignore) {
  Dbgscope t("putcptxt");
  // putshape counts by the type modulo DRC_IGNORED, so an ignored shape is still counted as a
  // shape.
  const uint8_t ent = static_cast<uint8_t>(ignore ? int{DRC_IGNORED} + int{DRC_SHAPE} : int{DRC_SHAPE});
  const Shpdef base{ent, SHP_RC, -1, 0, -1, {0, 0, 0, 0}};
  int layer = -1, count = 0;
  Pelword* w = nullptr;
  int rc = dmgtcnam(cmp, &layer, &count, &w);
  if (rc == -99) t.abort("Failed dmgtcnam. ");
  // The low three bits of orient are the orientation code; a value above 7 means a higher bit is
  // set, and without one the designator gets no box.
  if (rc == 0 && cmp->orient > 7 && drclayer(layer)) {
    if (count < 1 || w[0].first != PEREFDES)
      t.abort(fmt("Bad opcode: %d  from DMGTCNAM. ", count < 1 ? 0 : w[0].first).c_str());
    Drccur c{w, count, 0};
    // Word 0 is the opcode, so the text begins at word 1 and ends after the entry's data words.
    int k = 1;
    Shpdef s = base;
    gettxbox(cmp, w, &k, 1 + c.ndata(), &s);
  }
  const int o = cmp->orient & 7;
  Placer pl{o, 0, 0};
  refcorner(cmp, o, &pl.rx, &pl.ry);
  bool flashmsg = false;
  rc = dm1scpic(9, cmp, DMDIRALL, &layer, &count, &w);
  if (rc == -99) t.abort("Failed DM 1st Cpic. ");
  Drclink link;
  while (rc == 0) {
    const int from = drclayer(layer) ? link.start() : -1;
    // Setting i to count passes over a picture, either because its layer is not checked or because
    // link.start gives no place to begin.
    for (int i = from < 0 ? count : from; i < count;) {
      Drccur c{w, count, i};
      if (!c.isopc(i)) t.abort(fmt("No opcode: %d  in cpic. ", w[i].first).c_str());
      const int16_t op = c.opcode();
      const int size = c.size();
      const int h = (size + 1) / 2;
      const int nd = c.ndata();
      const Pelword* d = w + i + 1;
      int next = i + 1 + nd;
      if (op == PEARC3) {
        for (int k = 0; k + 2 < nd; k += 3) {
          int16_t v[6];
          // The first of the three points is the centre, in the order in which arwin reads the
          // record back.
          for (int j = 0; j < 3; ++j) pl.at(d[k + j].first, d[k + j].second, &v[2 * j], &v[2 * j + 1]);
          Shpdef s = base;
          uint8_t rec[ARCRECSIZ];
          crdarc(rec, v[0], v[1], static_cast<int16_t>(size), v[2], v[3], v[4], v[5]);
          s.shptype = SHP_AR;
          arwin(rec, &s.window);
          Agarc a = drcmkarc(rec);
          s.connect = pinnet([&](int16_t x, int16_t y) { return agoptar(x, y, &a) != 0; });
          putcoord(&s.pcpair, rec, ARCRECSIZ);
          putshape(&s);
        }
      } else if (op == PEFLASH) {
        // One message per component is enough, however many flashes its pictures hold; a flash
        // yields no shape.
        if (!flashmsg) {
          writemsg(5, "", WM_MSGFILE);
          usrerror = 1;
          flashmsg = true;
        }
      } else if (op == PETEXT) {
        for (int k = i + 1; k < next;) {
          Shpdef s = base;
          gettxbox(cmp, w, &k, next, &s);
        }
      } else if (op == PEPOLY) {
        Agnode* list = nullptr;
        int used = 0;
        Cmplpos pos{};
        if (cmppl2pl(d, count - i, o, &list, &used, &pos) != 0) {
          agfrplls(list);
          t.abort("Failed dardpoly. ");
        }
        if (list) {
          if (agchkpg(list) == AGPGOK) {
            // cmppl2pl was given the orientation and has already turned the polygon, so the
            // reference corner is all that remains to be added.
            cmmvplls(list, pl.rx, pl.ry, 0);
            Shpdef s = base;
            s.shptype = SHP_PG;
            pgwin(list, &s.window);
            s.connect = pinnet([&](int16_t x, int16_t y) { return agoptpg(x, y, list) != 0; });
            putcrdpg(&s.pcpair, list);
            putshape(&s);
          } else {
            char box[96];
            std::snprintf(box, sizeof box, " (%d  %d) , (%d  %d)", list->xmin, list->ymin, list->xmax, list->ymax);
            writemsg(39, box, WM_MSGFILE);
            usrerror = 1;
          }
          if (agfrplls(list) != 0) t.abort("Failed dafrpoly. ");
        }
        link.after(pos);
        // With links still open the rest of this picture is left, and link carries the position to
        // the next one. Otherwise reading goes on after the words the polygon used.
        next = pos.links > 0 ? count : i + 1 + used;
      } else if (op == PEWCIRC) {
        for (int k = 0; k + 1 < nd; k += 2) {
          Shpdef s = base;
          int16_t x, y;
          pl.at(d[k].first, d[k].second, &x, &y);
          // The stored radius runs to the middle of the pen, so half the pen width, rounded up, is
          // added: radius 50 with size 9 gives 55.
          const int16_t r = drcclamp(int32_t{d[k + 1].first} + h);
          uint8_t rec[CIRRECSIZ];
          crdcirc(rec, x, y, r);
          s.shptype = SHP_CC;
          ccwin(x, y, r, &s.window);
          const int16_t dia = drcclamp(2 * int32_t{r});
          s.connect = pinnet([&](int16_t px, int16_t py) { return agoptci(px, py, x, y, dia) != 0; });
          putcoord(&s.pcpair, rec, CIRRECSIZ);
          putshape(&s);
        }
      } else if (op == PEFRECT || op == PERECTS) {
        // Outlined rectangles reach half a pen width beyond their corners, filled ones end at
        // them. The growth comes before the turn, while the first corner is still the lower one.
        const int g = op == PERECTS ? h : 0;
        for (int k = 0; k + 1 < nd; k += 2) {
          int16_t x1, y1, x2, y2;
          pl.at(drcclamp(int32_t{d[k].first} - g), drcclamp(int32_t{d[k].second} - g), &x1, &y1);
          pl.at(drcclamp(int32_t{d[k + 1].first} + g), drcclamp(int32_t{d[k + 1].second} + g), &x2, &y2);
          Shpdef s = base;
          // A turn can swap the corners, so the limits are sorted again.
          s.window = {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 > x2 ? x1 : x2, y1 > y2 ? y1 : y2};
          const Drcwin wn = s.window;
          s.connect = pinnet([&](int16_t px, int16_t py) {
            return px >= wn.xmin && px <= wn.xmax && py >= wn.ymin && py <= wn.ymax;
          });
          putshape(&s);
        }
      } else if (op == PEWLINE) {
        // A line of nd points gives nd - 1 segments. Each becomes a shape of its own and looks for
        // its own pin, so segments of one line may carry different nets.
        for (int k = 0; k + 1 < nd; ++k) {
          int16_t x1, y1, x2, y2;
          pl.at(d[k].first, d[k].second, &x1, &y1);
          pl.at(d[k + 1].first, d[k + 1].second, &x2, &y2);
          Shpdef s = base;
          s.shptype = SHP_TR;
          trwin(x1, y1, x2, y2, static_cast<int16_t>(size), &s.window);
          s.connect = pinnet([&](int16_t px, int16_t py) { return agdlspt(x1, y1, x2, y2, px, py) == 0; });
          uint8_t rec[LINRECSIZ];
          crdline(rec, x1, y1, x2, y2, static_cast<int16_t>(size));
          putcoord(&s.pcpair, rec, LINRECSIZ);
          putshape(&s);
        }
      }
      i = next;
    }
    rc = dmnxcpic(9, cmp, DMDIRALL, &layer, &count, &w);
    if (rc == -99) t.abort("Failed dmnxcpic. ");
  }
  return 0;
}

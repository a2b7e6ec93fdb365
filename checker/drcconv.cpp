// The conversion driver of a pass and what it converts itself: the layer
// flags, the board edge, the board's own pictures and the net pictures;
// stopbvdb ends the conversion with the inner-plane table in the report.
#include "checker/drcconv.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "checker/drccrd.h"
#include "checker/drcelm.h"
#include "checker/drcfile.h"
#include "checker/drcmsg.h"
#include "checker/drcrec.h"
#include "checker/drcrun.h"
#include "checker/drctrace.h"
#include "checker/dcignore.h"
#include "checker/rules.h"

namespace {

std::string fmt(const char* f, long a, long b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

bool flashmsg = false;  // message 5 of the board pictures written in this pass

// A SIZE error of a line or an arc: -1 when a limit refused it.
int sizeerr(uint8_t enttype, int16_t width, const Gsp& shape, int32_t id) {
  // The record starts zeroed because a size error concerns one shape; the fields set here are the
  // first shape's.
  Errdef e{};
  e.type = ERR_SIZE;
  e.value = width;
  e.enttyp1 = enttype;
  e.shape1 = shape;
  e.id1 = id;
  return puterror(&e);
}

// One line: its coordinate record and its shape.
void putline1(Shpdef s, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width) {
  uint8_t rec[LINRECSIZ];
  crdline(rec, x1, y1, x2, y2, width);
  // s is the function's own copy, so callers can pass one base record for a whole chain of
  // segments. putcoord comes before putshape because it supplies the pcpair that ties the shape to
  // its coordinates.
  putcoord(&s.pcpair, rec, LINRECSIZ);
  s.shptype = SHP_TR;
  trwin(x1, y1, x2, y2, width, &s.window);
  putshape(&s);
}

// One arc of a triple of data words: its coordinate record and its shape;
// the shape record is left in *s.
void putarc1(Shpdef* s, const Pelword* d, int16_t width) {
  uint8_t rec[ARCRECSIZ];
  // The same record serves twice: putcoord stores it and arwin derives the window from it. The
  // caller gets the finished shape back because putarc needs its window and pcpair for a size
  // error.
  crdarc(rec, d[0].first, d[0].second, width, d[1].first, d[1].second, d[2].first, d[2].second);
  putcoord(&s->pcpair, rec, ARCRECSIZ);
  s->shptype = SHP_AR;
  arwin(rec, &s->window);
  putshape(s);
}

// A polygon of a board or net picture at the element whose opcode word is
// at i; *next receives the index after the words it used.
void putpg1(Dbgscope& t, const Pelword* w, int i, int count, Shpdef s, const char* failconv, const char* failfree,
            int* next, Cmplpos* link) {
  Agnode* list = nullptr;
  int used = 0;
  Cmplpos pos{};
  // A conversion failure ends the program's run through abort, so the partial list is freed first.
  if (cmppl2pl(w + i + 1, count - i, 0, &list, &used, &pos) != 0) {
    agfrplls(list);
    t.abort(failconv);
  }
  if (list) {
    // An invalid polygon is reported with its bounding box and left out, and the conversion goes
    // on. An empty list gives neither a shape nor a message.
    if (agchkpg(list) == AGPGOK) {
      s.shptype = SHP_PG;
      pgwin(list, &s.window);
      putcrdpg(&s.pcpair, list);
      putshape(&s);
    } else {
      char box[96];
      std::snprintf(box, sizeof box, " (%d  %d) , (%d  %d)", list->xmin, list->ymin, list->xmax, list->ymax);
      writemsg(39, box, WM_MSGFILE);
      usrerror = 1;
    }
    // Reached for valid and rejected polygons alike, since the coordinates have been written by
    // now. Afterwards *next is count when the polygon ran into linked blocks, as this block is
    // then used up; otherwise it follows the words used: opcode at 4 with 6 words used gives 11.
    if (agfrplls(list) != 0) t.abort(failfree);
  }
  *link = pos;
  *next = pos.links > 0 ? count : i + 1 + used;
}

}  // namespace

// Returns the index of the first match. The comparison stops at the size of the name field, so the
// length test is needed to refuse a longer name that merely begins like a layer's.
int getlyn2l(const char* name) {
  Dbgscope t("getlyn2l");
  if (t.flags & DBG_INPUT) dbgprint("     > Name   : %s \n", name);
  const int n = dmlaycnt();
  for (int i = 0; i < n; ++i)
    if (std::strncmp(laytab[i].layname, name, sizeof laytab[i].layname) == 0 &&
        std::strlen(name) < sizeof laytab[i].layname)
      return i;
  return -1;
}

// Sets the flags that decide which layers the pass converts. Unknown names are reported but do not
// fail the call as long as one other name is found.
int maplayer(const Layname* layers) {
  Dbgscope t("maplayer");
  if (!layers) {
    writemsg(2, "", WM_SCREEN | WM_MSGFILE);
    usrerror = 1;
    return -1;
  }
  // Cleared first, so that layers of an earlier pass do not stay selected.
  std::memset(spclayer, 0, sizeof spclayer);
  // This entry is set whatever the list holds, and it does not count towards found.
  spclayer[125] = 1;
  bool found = false, unknown = false;
  for (const Layname* l = layers; l; l = l->next) {
    // putbrder looks this layer up by itself, so it is neither flagged nor counted: a list naming
    // just BRDOUT ends with message 16 and -1.
    if (std::strcmp(l->name, "BRDOUT") == 0) continue;
    const int n = getlyn2l(l->name);
    if (n >= 0) {
      spclayer[n] = 1;
      found = true;
      continue;
    }
    // Message 3 is the heading and is written once; the unknown names then follow it, one call
    // each.
    if (!unknown) {
      writemsg(3, "", WM_MSGFILE);
      usrerror = 1;
      unknown = true;
    }
    writemsg(-1, (std::string("  ") + l->name).c_str(), WM_MSGFILE);
  }
  if (!found) {
    writemsg(16, "", WM_SCREEN | WM_MSGFILE);
    usrerror = 1;
    return -1;
  }
  return 0;
}

// A missing edge is a user error, not a stop: message 14 is written, usrerror is set and the
// result is still 0.
int putbrder() {
  Dbgscope t("putbrder");
  bool edge = false;
  const int brd = getlyn2l("BRDOUT");
  if (brd >= 0) {
    Cmprec* board = nullptr;
    if (dmgetcmp(0, &board) != 0) t.abort("Failed dm1scpic. ");
    int layer = brd, count = 0;
    Pelword* w = nullptr;
    int rc = dm1scpic(10, board, DMDIRLYR, &layer, &count, &w);
    if (rc == -99) t.abort("Failed dm1scpic. ");
    // The edge belongs to no net, hence connect -1; pcpair stays -1 until a coordinate record is
    // stored.
    const Shpdef base{DRC_EDGE, SHP_TR, -1, 0, -1, {0, 0, 0, 0}};
    while (rc == 0) {
      Drccur c{w, count, 0};
      while (!c.done()) {
        if (!c.isopc(c.i)) t.abort(fmt("No opcode: %d  in DM 1st Cpic. ", w[c.i].first).c_str());
        const int16_t op = c.opcode();
        const int16_t size = static_cast<int16_t>(c.size());
        const int nd = c.ndata();
        const Pelword* d = w + c.i + 1;
        int next = c.i + 1 + nd;
        if (op == PEARC3) {
          edge = true;
          // Arcs take three data words each, and an incomplete triple at the end is dropped: 7
          // words give arcs at k = 0 and 3.
          for (int k = 0; k + 2 < nd; k += 3) {
            Shpdef s = base;
            putarc1(&s, d + k, size);
          }
        } else if (op == PEWCIRC) {
          // A circle is reported and not converted, but it still counts as an edge, so message 14
          // does not follow message 41.
          edge = true;
          writemsg(41, "", WM_MSGFILE);
          usrerror = 1;
        } else if (op == PERECTS) {
          edge = true;
          if (nd >= 2) {
            const int16_t x1 = d[0].first, y1 = d[0].second, x2 = d[1].first, y2 = d[1].second;
            // The rectangle becomes its four sides, not an area, because the board lies inside it.
            // Corners (0,0) and (100,50) give two vertical lines of 50 and two horizontal ones of
            // 100.
            putline1(base, x1, y1, x1, y2, size);
            putline1(base, x1, y1, x2, y1, size);
            putline1(base, x2, y1, x2, y2, size);
            putline1(base, x1, y2, x2, y2, size);
          }
          next = c.i + 1 + (nd < 2 ? nd : 2);
        } else if (op == PEWLINE) {
          edge = true;
          // n points make n - 1 segments; a single point makes none.
          for (int k = 0; k + 1 < nd; ++k)
            putline1(base, d[k].first, d[k].second, d[k + 1].first, d[k + 1].second, size);
        }
        c.i = next;
      }
      rc = dmnxcpic(10, board, DMDIRLYR, &layer, &count, &w);
      if (rc == -99) t.abort("Failed DM Nxt Cpic. ");
    }
  }
  if (!edge) {
    writemsg(14, "", WM_MSGFILE);
    usrerror = 1;
  }
  return 0;
}

// islintrc decides how board lines count: as DRC_LINE with a minimum width, or as DRC_SHAPE
// without one. *index is moved on before the segments are worked through, so it is right even when
// -1 is returned.
int putrtlin(const Pelword* w, int* index, int count) {
  Dbgscope t("putrtlin");
  Drccur c{w, count, *index};
  const int16_t size = static_cast<int16_t>(c.size());
  const int nd = c.ndata();
  const Pelword* d = w + c.i + 1;
  const uint8_t ent = static_cast<uint8_t>(islintrc ? int{DRC_LINE} : int{DRC_SHAPE});
  const Shpdef base{ent, SHP_TR, -1, 0, -1, {0, 0, 0, 0}};
  *index = c.i + 1 + nd;
  for (int k = 0; k + 1 < nd; ++k) {
    // A width equal to mintrz passes. The test runs for each segment, so a thin line of 4 points
    // reports three errors; when the limit refuses one, that segment is not stored.
    if (islintrc && size < mintrz) {
      Gsp g;
      mvlf2gsp(d[k].first, d[k].second, d[k + 1].first, d[k + 1].second, size, &g);
      if (sizeerr(ent, size, g, 0) == -1) return -1;
    }
    putline1(base, d[k].first, d[k].second, d[k + 1].first, d[k + 1].second, size);
  }
  return 0;
}

// Walks the board's pictures on all layers and converts those of the pass. The -1 can come just
// from putrtlin, whose size check is the one made here.
int putrtshp() {
  Dbgscope t("putrtshp");
  Cmprec* board = nullptr;
  if (dmgetcmp(0, &board) != 0) t.abort("Failed dm1scpic. ");
  int layer = -1, count = 0;
  Pelword* w = nullptr;
  int rc = dm1scpic(10, board, DMDIRALL, &layer, &count, &w);
  if (rc == -99) t.abort("Failed dm1scpic. ");
  const Shpdef base{DRC_SHAPE, SHP_RC, -1, 0, -1, {0, 0, 0, 0}};
  Drclink link;
  while (rc == 0) {
    // start() counts down the linked blocks of the last polygon, so it must be called once per
    // block handed out on a layer of the pass; blocks on other layers do not reach it.
    const int from = drclayer(layer) ? link.start() : -1;
    if (from >= 0) {
      Drccur c{w, count, 0};
      c.skipto(from);
      while (!c.done()) {
        const int16_t op = c.opcode();
        const int size = c.size();
        // Half the pen width, rounded up so that an odd width is never understated: 5 gives 3.
        const int h = (size + 1) / 2;
        const int nd = c.ndata();
        const Pelword* d = w + c.i + 1;
        int next = c.i + 1 + nd;
        if (op == PEARC3) {
          for (int k = 0; k + 2 < nd; k += 3) {
            Shpdef s = base;
            putarc1(&s, d + k, static_cast<int16_t>(size));
          }
        } else if (op == PEFLASH) {
          // However many flashes the board pictures hold, the message appears once in a pass;
          // convrtdb resets the flag.
          if (!flashmsg) {
            writemsg(5, "", WM_MSGFILE);
            usrerror = 1;
            flashmsg = true;
          }
        } else if (op == PETEXT) {
          int k = c.i + 1;
          // One element can hold several texts; gettxbox moves k past the one it has read.
          while (k < next) {
            Shpdef s = base;
            gettxbox(board, w, &k, next, &s);
          }
        } else if (op == PEPOLY) {
          Cmplpos pos{};
          putpg1(t, w, c.i, count, base, "Failed dardpoly. ", "Failed dafrpoly. ", &next, &pos);
          link.after(pos);
        } else if (op == PEWCIRC) {
          for (int k = 0; k + 1 < nd; k += 2) {
            Shpdef s = base;
            // The stored radius runs to the outside of the drawn line: radius 20 with width 5
            // gives 23. The sum is made in 32 bits and then clamped, so a large radius cannot
            // overflow the 16-bit field.
            const int16_t r = drcclamp(int32_t{d[k + 1].first} + h);
            uint8_t rec[CIRRECSIZ];
            crdcirc(rec, d[k].first, d[k].second, r);
            putcoord(&s.pcpair, rec, CIRRECSIZ);
            s.shptype = SHP_CC;
            ccwin(d[k].first, d[k].second, r, &s.window);
            putshape(&s);
          }
        } else if (op == PEFRECT || op == PERECTS) {
          // An outlined rectangle grows by half the pen width and a filled one does not: (10,10)
          // to (30,20) with width 4 becomes (8,8) to (32,22). The window describes the shape
          // completely, so no coordinate record is stored and pcpair stays -1.
          const int g = op == PERECTS ? h : 0;
          for (int k = 0; k + 1 < nd; k += 2) {
            Shpdef s = base;
            s.window = {drcclamp(int32_t{d[k].first} - g), drcclamp(int32_t{d[k].second} - g),
                        drcclamp(int32_t{d[k + 1].first} + g), drcclamp(int32_t{d[k + 1].second} + g)};
            putshape(&s);
          }
        } else if (op == PEWLINE) {
          // putrtlin moves an index of its own; the walk goes on from next, worked out above.
          int k = c.i;
          if (putrtlin(w, &k, count) == -1) return -1;
        }
        c.skipto(next);
      }
    }
    rc = dmnxcpic(10, board, DMDIRALL, &layer, &count, &w);
    if (rc == -99) t.abort("Failed dmnxcpic. ");
  }
  return 0;
}

// The counterpart of putrtlin for nets: the shapes carry the net index, and the width is checked
// whatever islintrc says.
int puttrace(const Pelword* w, int16_t netid, int* index, int count) {
  Dbgscope t("puttrace");
  Drccur c{w, count, *index};
  const int16_t size = static_cast<int16_t>(c.size());
  const int nd = c.ndata();
  const Pelword* d = w + c.i + 1;
  const Shpdef base{DRC_TRACE, SHP_TR, netid, 0, -1, {0, 0, 0, 0}};
  *index = c.i + 1 + nd;
  for (int k = 0; k + 1 < nd; ++k) {
    if (size < mintrz) {
      Gsp g;
      mvlf2gsp(d[k].first, d[k].second, d[k + 1].first, d[k + 1].second, size, &g);
      if (sizeerr(DRC_TRACE, size, g, 0) == -1) return -1;
    }
    putline1(base, d[k].first, d[k].second, d[k + 1].first, d[k + 1].second, size);
  }
  return 0;
}

int putarc(const Pelword* w, int16_t netid, int* index, int count) {
  Dbgscope t("putarc");
  Drccur c{w, count, *index};
  const int16_t size = static_cast<int16_t>(c.size());
  const int nd = c.ndata();
  const Pelword* d = w + c.i + 1;
  *index = c.i + 1 + nd;
  for (int k = 0; k + 2 < nd; k += 3) {
    Shpdef s{DRC_TRACE, SHP_AR, netid, 0, -1, {0, 0, 0, 0}};
    // The arc is stored before its width is checked, the reverse of puttrace, because the error is
    // built from the window and pcpair that putarc1 fills in. A refused arc is therefore already
    // in the work files.
    putarc1(&s, d + k, size);
    if (size < mintrz) {
      Gsp g;
      mvrc2gsp(s.window, &g);
      // mvrc2gsp works from the window rectangle, so the type has to be set to an arc afterwards.
      g.shptyp = GSP_ARC;
      if (sizeerr(DRC_TRACE, size, g, s.pcpair) == -1) return -1;
    }
  }
  return 0;
}

// *index is both the start and the result: putpg1 takes its value first and writes it at the end.
// Polygons get no width check, so no error limit applies.
int putpoly(const Pelword* w, int16_t netid, int* index, int count, Cmplpos* link) {
  Dbgscope t("putpoly");
  const Shpdef base{DRC_TRACE, SHP_PG, netid, 0, -1, {0, 0, 0, 0}};
  putpg1(t, w, *index, count, base, "Failed cmppl2pl. ", "Failed agfrplls. ", index, link);
  return 0;
}

// Converts one net's pictures, giving its index to the shapes as their connection. The first
// element the error limit refuses ends the walk with -1.
int puttrvia(const Netrec* net) {
  Dbgscope t("puttrvia");
  const int16_t netid = net->selfidx;
  // The name field has 8 characters and may be blank-padded without a NUL, so the length is
  // counted by hand: "GND" followed by five blanks gives 3.
  int namelen = 0;
  while (namelen < 8 && net->netname[namelen] != ' ' && net->netname[namelen] != '\0') ++namelen;
  int layer = -1, count = 0;
  Pelword* w = nullptr;
  int rc = dm1snpic(net, DMDIRALL, &layer, &count, &w);
  if (rc == -99) t.abort("Failed dm1snpic. ");
  Drclink link;
  while (rc == 0) {
    const int from = drclayer(layer) ? link.start() : -1;
    if (from >= 0) {
      int i = from;
      while (i < count) {
        const Drccur at{w, count, i};
        // The put functions and the skips below must leave i exactly on the next opcode word;
        // anything else ends up here.
        if (!at.isopc(i)) t.abort(fmt("No opcode: %d in npic. ", w[i].first).c_str());
        const int16_t op = at.opcode();
        if (op == PEARC3) {
          if (putarc(w, netid, &i, count) == -1) return -1;
        } else if (op == PETRACE) {
          if (puttrace(w, netid, &i, count) == -1) return -1;
        } else if (op == PENETTXT) {
          putnttxt(w, &i, count, namelen);
        } else if (op == PEVIAS) {
          const int vt = w[i].second;
          bool skip = false;
          // A via is passed over when neither of the two layers in its table entry is in the pass.
          // Types outside the table, or with -1 in the last column tested, are not filtered and go
          // to putvipad.
          if (Ssymtabl && vt >= 0 && vt < dmsstsiz && Ssymtabl[vt][3] != -1)
            skip = !drclayer(Ssymtabl[vt][1]) && !drclayer(Ssymtabl[vt][2]);
          if (skip) {
            Drccur c{w, count, i};
            c.next();
            i = c.i;
          } else if (putvipad(w, netid, &i, count) == -1) {
            return -1;
          }
        } else if (op == PEPOLY) {
          Cmplpos pos{};
          putpoly(w, netid, &i, count, &pos);
          link.after(pos);
        } else {
          // Other opcodes are stepped over together with their data words.
          Drccur c{w, count, i};
          c.next();
          i = c.i;
        }
      }
    }
    rc = dmnxnpic(net, DMDIRALL, &layer, &count, &w);
    if (rc == -99) t.abort("Failed dmnxnpic. ");
  }
  return 0;
}

// Until this runs the nodes hold just a net index. convrtdb calls it after the last net, and
// stopbvdb prints the names from the nodes without going back to the database.
int adnetnam() {
  Dbgscope t("adnetnam");
  for (int a = 0; a < numaper; ++a)
    for (Drcapnet* n = drcaprec[a].nets; n; n = n->next) {
      Netrec* net = nullptr;
      if (dmgetnet(n->netid, &net) != 0) t.abort(fmt("Failed to get net , netid: %d\n", n->netid).c_str());
      // Eight characters and the NUL fill the 9-byte field exactly.
      dmcpynam(n->name, net->netname, 8);
      n->name[8] = '\0';
    }
  return 0;
}

// Runs the steps in the fixed order the later sort depends on. A step stopped by the error limit
// ends the conversion early, yet the result is still 0 and the shapes written so far stay in the
// work files.
int convrtdb() {
  Dbgscope t("convrtdb");
  lstref[0] = lstprt[0] = lstnet[0] = '\0';
  flashmsg = false;
  if (!dbinit) initbvdb();
  bool complete = false;
  try {
    // The steps run inside a lambda so that an early return leaves the conversion alone and still
    // reaches the common clean-up below.
    [&] {
      putbrder();
      // Has to come before any pad is placed, as the pads of pins and vias are taken from the
      // table it builds.
      prcpdstk();
      Cmprec* board = nullptr;
      if (dmgetcmp(0, &board) != 0) t.abort("Failed dm1stpin.");
      int16_t idx = -1;
      Pinrec* pin = nullptr;
      int rc = dm1stpin(DMSELCMP, board, nullptr, &idx, &pin);
      if (rc == -99) t.abort("Failed dm1stpin.");
      while (rc == 0) {
        // Works on a copy, so that database calls made while the pad is placed cannot change the
        // pin under it.
        const Pinrec copy = *pin;
        if (putrtpad(&copy) != 0) return;
        rc = dmnxtpin(DMSELCMP, board, nullptr, &idx, &pin);
        if (rc == -99) t.abort("Failed dmnxtpin. ");
      }
      if (putrtshp() != 0) return;
      Cmprec* cmp = nullptr;
      rc = dm1stcmp(&cmp);
      if (rc == -99) t.abort("Failed dm1stcmp. ");
      while (rc == 0) {
        lstref[0] = '\0';
        if (dmgacnam(cmp, lstref, sizeof lstref) == -99) t.abort("Failed dmgacnam. ");
        if (dmgexnam(cmp, lstprt, sizeof lstprt) == -99) t.abort("Failed dmgexnam. ");
        // An ignored part is still converted; the flag just goes along to its pads and its
        // pictures.
        const int ign = ignorcmp(lstprt);
        // The pin table lasts for one component: it is counted and filled here, used by putpnpad,
        // and freed before the next component.
        if (getpnnum(cmp) != 0 || allpnrec() != 0) return;
        if (putpnpad(cmp, ign) != 0) return;
        putcptxt(cmp, ign);
        if (frepnrec() != 0) return;
        rc = dmnxtcmp(&cmp);
        if (rc == -99) t.abort("Failed dmnxtcmp. ");
      }
      Netrec* net = nullptr;
      rc = dm1stnet(&net);
      if (rc == -99) t.abort("Failed dm1stnet. ");
      while (rc == 0) {
        dmcpynam(lstnet, net->netname, 8);
        lstnet[8] = '\0';
        // Copied for the same reason as the pin: puttrvia keeps using the record throughout its
        // own walk over the pictures.
        const Netrec copy = *net;
        if (puttrvia(&copy) != 0) return;
        rc = dmnxtnet(&net);
        if (rc == -99) t.abort("Failed dmnxtnet. ");
      }
      if (adnetnam() != 0) t.abort("Failed to add net names to drapnet records. ");
      complete = true;
    }();
  } catch (const Drcstop&) {
    // A stop may leave the pin table of the component in work allocated and the work files open,
    // so both are dealt with before the exception goes on.
    frepnrec();
    clswrkfi();
    throw;
  }
  // Also needed without an exception, since an early return between allpnrec and frepnrec leaves
  // the table behind.
  frepnrec();
  clswrkfi();
  // When the conversion was cut short and the debug output is unset or on the screen, it is
  // switched to a file.
  if (!complete && (!dbgfp || dbgfp == pfstdout())) dbgtofile();
  return 0;
}

// The report section is written just when an inner-plane table exists, and the database is closed
// just when it was opened. Clearing dbinit makes the next convrtdb call initbvdb again.
int stopbvdb() {
  Dbgscope t("stopbvdb");
  frepdstk();
  if (drcaprec) {
    // The table is taken out of the engine state first, so that a stop
    // while the report is written frees it here and nowhere else.
    Drcaprec* tab = drcaprec;
    const int n = numaper;
    drcaprec = nullptr;
    numaper = 0;
    struct Freer {
      Drcaprec* tab;
      int n;
      ~Freer() {
        for (int a = 0; a < n; ++a)
          for (Drcapnet* p = tab[a].nets; p;) {
            // The link is read before the node that holds it is deleted.
            Drcapnet* next = p->next;
            delete p;
            p = next;
          }
        delete[] tab;
      }
    } freer{tab, n};
    opnrptfi();
    putline(rpfptr, erfname, "Inner Plane Connectivity:\n");
    putline(rpfptr, erfname, "-------------------------\n");
    putline(rpfptr, erfname, "Aperture Values      Nets\n");
    putline(rpfptr, erfname, "---------------      ----  ");
    for (int a = 0; a < n; ++a) {
      char line[48];
      // Each row starts with its own line break, because the heading above and the previous row's
      // names end without one; the nets then follow on the same line.
      std::snprintf(line, sizeof line, "\n   %6d            ", tab[a].value);
      putline(rpfptr, erfname, line);
      for (const Drcapnet* p = tab[a].nets; p; p = p->next) {
        char name[16];
        std::snprintf(name, sizeof name, "%s  ", p->name);
        putline(rpfptr, erfname, name);
      }
    }
    putline(rpfptr, erfname, "\n\n\n\n\n");
    clsrptfi();
  }
  if (dbinit) dmend();
  dbinit = 0;
  return 0;
}

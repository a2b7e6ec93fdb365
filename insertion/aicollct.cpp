// TESKAMUN's component collection: the board is loaded and checked for its
// origin, every component gets its location (box centre or pin 1), angle
// and extents, and is filed under its part type in one of four sections;
// parts with a TARGET attribute become targets.
//
// When a part file or a library holds the part, its exact geometry comes
// from placing it into the board as a new component for the calculation;
// it is deleted again before the next component. Box centres and turned
// points are computed in 32 bits, so coordinates near the 16-bit limits
// keep their true centre.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "console/sys/sys.h"
#include "insertion/teskamun.h"

// Turns the components of a loaded board into group and component records kept in aic. ailodbrd
// must run first, because aisetup sizes its tables from the counts found there; aicollct then asks
// aigeom about one component after another, and aifree ends the run. aigeom measures either a copy
// placed from a part file or library, through aigeompart, or the component as it lies on the
// board. Groups and components are linked by index, but component records also hold database
// pointers, so they must not be used once the board is cleared. Failures come back as -1 (message
// not written), -2 (ESC) or -99.
Aicoll aic;

namespace {

// 8-byte pin name up to its first blank or NUL.
void aipinnam(const Pinrec* p, char out[9]) {
  int n = 0;
  // The length test comes first because an eight-character name has no NUL to stop at; n then ends
  // at 8 and the closing NUL takes the ninth byte of out.
  while (n < 8 && p->pinname[n] && p->pinname[n] != ' ') {
    out[n] = p->pinname[n];
    n++;
  }
  out[n] = 0;
}

// A pin name read as "%d" reads it: the value, or false when it does not
// begin with a number.
bool aipinnum(const char* s, long long* v) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  // s stays on the sign while p moves past it, so the sign can still be tested after the digits
  // are read.
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  if (*p < '0' || *p > '9') return false;
  long long n = 0;
  // Digits beyond the limit are passed over without being added, which keeps n below 10^13 and
  // free of overflow. Reading stops at the first other character, so "12A" gives 12.
  for (; *p >= '0' && *p <= '9'; p++)
    if (n < 1000000000000LL) n = n * 10 + (*p - '0');
  *v = *s == '-' ? -n : n;
  return true;
}

int aibyteorder(const char* a, const char* b) {
  const int c = std::strcmp(a, b);  // strcmp compares as unsigned bytes
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The group of the type name in the section of the flags, made when new.
int aigroup(const char* type, bool smd, bool top, int16_t code) {
  // Sections 0 and 1 take parts without the smd flag, 2 and 3 those with it; the odd number of
  // each pair is for parts not on top.
  const int s = smd ? (top ? 2 : 3) : (top ? 0 : 1);
  std::vector<int>& list = aic.sect.groups[s];
  // Binary search over indices sorted by group name; on a miss, lo is the place that keeps the
  // order. With "A" and "C" present, "B" first meets "C" (hi = 1), then "A" (lo = 1), and goes in
  // at 1.
  size_t lo = 0, hi = list.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = aibyteorder(aic.groups[list[mid]].name, type);
    if (c == 0) return list[mid];
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  // A part type not met before needs a definition of its own, so the board's definition count
  // bounds the groups; aisetup has reserved just that many.
  if (static_cast<int>(aic.groups.size()) >= aic.ndef) return aimsg("** Out of memory", 0) ? -1 : -99;
  Aigroup g{};
  std::snprintf(g.name, sizeof g.name, "%s", type);
  g.code = code;
  g.first = -1;
  aic.groups.push_back(g);
  // The group itself stays at the end of aic.groups in order of arrival; just its index is sorted
  // into the section, so indices handed out earlier remain valid.
  list.insert(list.begin() + static_cast<long>(lo), static_cast<int>(aic.groups.size()) - 1);
  return static_cast<int>(aic.groups.size()) - 1;
}

// A target record when the component carries a TARGET attribute.
int aitarget(const Cmprec* cmp, int32_t x, int32_t y) {
  Aitarget t{};
  const int r = aiatrval(cmp, "TARGET", t.name, sizeof t.name);
  if (r != 1) return r;
  t.x = x;
  t.y = y;
  aic.targets.push_back(t);
  return 0;
}

// The no-pin report, for location codes below 5.
int ainopin(const Cmprec* cmp, int code) {
  if (code >= 5) return 0;
  char rd[9];
  if (dmgacnam(cmp, rd, sizeof rd) == 0 && rd[0]) return aimsg(aifmt("** Part %s has no pin", rd), 0);
  return aimsg(aifmt("** Part at (%d,%d) has no pin", cmp->cmpx1, cmp->cmpy1), 0);
}

int aidberr() {
  return aimsg(aifmt("** Error detected in the PCB database %s", ai.inname), 0) ? -1 : -99;
}

// AINOLOC in place of a coordinate tells aicollct that no location was found. The pin 1 fields are
// left as they were.
void ainoloc(Aigeo* g) {
  g->x = g->y = AINOLOC;
  for (auto& e : g->ext) e = AINOLOC;
}

// A point turned by o and then, when f is not 0, by f degrees and rounded.
void aiturn(int32_t* x, int32_t* y, int o, int f) {
  // orrotxy works on 16-bit values, so the point passed in must already fit 16 bits; the result is
  // widened again for the sums that follow.
  int16_t sx = static_cast<int16_t>(*x), sy = static_cast<int16_t>(*y);
  orrotxy(&sx, &sy, o);
  *x = sx;
  *y = sy;
  if (f != 0) {
    float fx = static_cast<float>(sx), fy = static_cast<float>(sy);
    airotdeg(&fx, &fy, f);
    *x = airound(fx);
    *y = airound(fy);
  }
}

// Geometry from a part placed from a file or a library; placed is the
// result of dmplcprt's new component.
int aigeompart(const Cmprec* cmp, Cmprec* p, int base, int o, int f, int32_t ptx, int32_t pty, Aigeo* g) {
  (void)cmp;
  Defrec* pd = nullptr;
  // The definition belongs to the placed copy p, not to the board's component, so its origin and
  // the box and pins of p share one coordinate system.
  if (dmgetdef(p->cmpdef, &pd) != 0) return aidberr();
  int32_t ox = pd->originx, oy = pd->originy;
  const int32_t x1 = p->cmpx1, y1 = p->cmpy1, x2 = p->cmpx2, y2 = p->cmpy2;
  int32_t hx, hy, jx = 0, jy = 0;
  int16_t px, py;
  const bool pin = aipin1(p, &px, &py) == 0;
  if (pin) {
    jx = px;
    jy = py;
  }
  // With centred locations a part without pins is still usable, since the box alone gives the
  // point. Otherwise pin 1 is the location, and without it the part is reported and marked as
  // having none.
  if (aicentrd()) {
    hx = (x1 + x2) / 2;
    hy = (y1 + y2) / 2;
  } else {
    if (!pin) {
      g->code = ailoccod(base, false);
      if (ainopin(cmp, g->code)) return -1;
      g->nopin = true;
      ainoloc(g);
      return dmdelcmp(p) == 0 ? 0 : aidberr();
    }
    hx = jx;
    hy = jy;
  }
  // These distances are taken before the turn, so the extents describe the unturned box moved to
  // the final location. With x1 = 100, x2 = 300 and hx = 200 they are 100 and -100 in x; a final x
  // of 1000 then gives 900 and 1100.
  const int32_t ex1 = hx - x1, ey1 = hy - y2, ex2 = hx - x2, ey2 = hy - y1;
  aiturn(&ox, &oy, o, f);
  aiturn(&hx, &hy, o, f);
  aiturn(&jx, &jy, o, f);
  // The turned origin of the copy is laid on the board's origin point for this component.
  // Unturned, an origin at 100 and a location at 150 put the part 50 to the right of ptx; any
  // offset shared by both cancels out.
  g->x = ptx - ox + hx;
  g->y = pty - oy + hy;
  g->p1x = ptx - ox + jx;
  g->p1y = pty - oy + jy;
  if (aiextyes()) {
    g->ext[0] = g->x - ex1;
    g->ext[2] = g->y - ey1;
    g->ext[1] = g->x - ex2;
    g->ext[3] = g->y - ey2;
  }
  g->code = ailoccod(base, pin);
  return dmdelcmp(p) == 0 ? 0 : aidberr();
}

}  // namespace

int ailodbrd(const char* name) {
  const int r = dmlodall(name);
  if (r != 0) {
    const std::string m = r == -1 ? aifmt("** %s not found", name)
                                  : aifmt("** Error condition detected when loading %s", name);
    return aimsg(m, 0) ? -1 : -99;
  }
  // The counts are read before any part is placed for measuring, so they describe the board alone.
  // aisetup and the limits in aigroup and aicollct depend on them.
  aic.ncmp = dbcget(DBCCMPS);
  aic.ndef = dbcget(DBCDEFS);
  Cmprec* board = nullptr;
  Defrec* def = nullptr;
  // Component 0 is the board itself, and its definition supplies the origin. That is why the
  // component limit elsewhere is ncmp - 1.
  if (dmgetcmp(0, &board) != 0 || board->cmpdef < 0 || dmgetdef(board->cmpdef, &def) != 0)
    return aimsg(aifmt("** The board %s doesn't have any symbol", name), 0) ? -1 : -99;
  aic.originx = def->originx;
  aic.originy = def->originy;
  if (aic.originx == AINOORG || aic.originy == AINOORG)
    return aimsg(aifmt("** The board %s doesn't have origin", name), 0) ? -1 : -99;
  return 0;
}

int aisetup() {
  aic.sect = Aisect{};
  aic.sect.units = dbpget(DBPDBUNIT);
  aic.groups.clear();
  aic.groups.reserve(static_cast<size_t>(aic.ndef > 0 ? aic.ndef : 0));
  aic.comps.clear();
  aic.comps.reserve(static_cast<size_t>(aic.ncmp > 1 ? aic.ncmp - 1 : 0));
  aic.targets.clear();
  aic.partfile.clear();
  aic.libhit.clear();
  ai.errcnt = 0;
  if (ai.ins) pffclose(ai.ins);
  ai.ins = nullptr;
  aikeys.clear();
  // Conversion happens for two pairings: format "E" with units 7 gives output units 2, and "M"
  // with units 2 gives 7. In the other cases the board's own units are kept.
  const int16_t u = aic.sect.units;
  if (std::strcmp(aicfg.format, "E") == 0 && u == 7) {
    aic.convmode = 2;
    aic.outunits = 2;
  } else if (std::strcmp(aicfg.format, "M") == 0 && u == 2) {
    aic.convmode = 1;
    aic.outunits = 7;
  } else {
    aic.convmode = 0;
    aic.outunits = u;
  }
  aic.setup = true;
  return ailibset();
}

int ailibset() {
  // The pointer is dropped without freeing, so a list from an earlier run must have gone through
  // aifree before this point.
  aic.libs = nullptr;
  std::string names, dirs;
  for (const auto& l : aicfg.lib)
    if (std::strcmp(l, ".") != 0) names += std::string(l) + " ";
  if (names.empty()) return 0;
  char d1[80];
  // The comparison uses an upper-case copy, leaving the configured text alone. "CURRENT" as the
  // first directory keeps dirs empty, and a null pointer is then passed instead of a directory
  // list.
  std::snprintf(d1, sizeof d1, "%s", aicfg.dir[0]);
  syupper(d1);
  if (std::strcmp(d1, "CURRENT") != 0)
    for (const auto& d : aicfg.dir)
      if (std::strcmp(d, ".") != 0) dirs += std::string(d) + " ";
  const int r = dmliblst(names.c_str(), dirs.empty() ? nullptr : dirs.c_str(), 1, &aic.libs);
  if (r == -99) {
    aic.libs = nullptr;
    return aimsg("** Out of memory", 0) ? -1 : -99;
  }
  return 0;
}

int aicollct() {
  if (aiprogms(aifmt("Accessing PCB database (%s) ...", ai.inname), 1)) return -1;
  Cmprec* c = nullptr;
  int r = dm1stcmp(&c);
  // A board without components is reported but returns 0, so the run carries on to its output
  // step.
  if (r != 0) return aimsg("No components found in the PCB file", 1) ? -1 : 0;
  while (r == 0) {
    const int e = aiesc();
    if (e) return e;
    Aigeo g;
    r = aigeom(c, &g);
    if (r) return r;
    char rd[9];
    if (dmgacnam(c, rd, sizeof rd) != 0 || rd[0] == 0) {
      // Location codes 5 and 6 are exempt from this report and from the missing-location report
      // below; the part is still filed, under "*".
      if (g.code != 5 && g.code != 6 &&
          aimsg(aifmt("** Part %s at (%d,%d) has no reference designator", g.type, c->cmpx1, c->cmpy1), 0))
        return -1;
      std::snprintf(rd, sizeof rd, "*");
    }
    Defrec* d = nullptr;
    dmgetdef(c->cmpdef, &d);
    const bool smd = d->defflags & 1, top = !(d->defflags & 2);
    // After the first part that fails to load nothing more is filed, as airun won't write a
    // listing. The loop still goes on, so that one run reports the other parts that can't be
    // loaded.
    if (ai.errcnt == 0) {
      const int gi = aigroup(g.type, smd, top, d->defattr);
      if (gi < 0) return gi;
      if (static_cast<int>(aic.comps.size()) >= aic.ncmp - 1) return aimsg("** Out of memory", 0) ? -1 : -99;
      Aicomp a{};
      std::memcpy(a.refdes, rd, sizeof a.refdes);
      a.x = g.x;
      a.y = g.y;
      a.angle = g.angle;
      a.cmp = c;
      // A part without pins has already been reported by aigeom, and nopin prevents a second
      // message about the same part.
      if ((g.x == AINOLOC || g.y == AINOLOC) && g.code != 5 && g.code != 6 && !g.nopin) {
        if (aimsg(aifmt("** Part %s is not found;", g.type), 0)) return -1;
        const std::string m = std::strcmp(rd, "*") == 0
                                  ? aifmt("   The data won't be output for part at (%d,%d)", c->cmpx1, c->cmpy1)
                                  : aifmt("   The suspect data will not be output for part %s", rd);
        if (aimsg(m, 0)) return -1;
      }
      if (aiextyes())
        for (int k = 0; k < 4; k++) a.ext[k] = g.ext[k];
      // New components go to the head of the chain, so a group lists them in reverse board order:
      // components 0, 1 and 2 of one type read 2, 1, 0 and then -1 as the end.
      a.next = aic.groups[static_cast<size_t>(gi)].first;
      aic.comps.push_back(a);
      aic.groups[static_cast<size_t>(gi)].first = static_cast<int>(aic.comps.size()) - 1;
    }
    if (g.code != -1) {
      // For codes 1, 4 and 6 a target sits on pin 1, for the others on the component's origin.
      const bool pin = g.code == 1 || g.code == 4 || g.code == 6;
      aitarget(c, pin ? g.p1x : g.orgx, pin ? g.p1y : g.orgy);
    }
    r = dmnxtcmp(&c);
  }
  return r == -99 ? -99 : 0;
}

int aigeom(const Cmprec* c, Aigeo* g) {
  const int e = aiesc();
  if (e) return e;
  Defrec* d = nullptr;
  if (c->cmpdef < 0 || dmgetdef(c->cmpdef, &d) != 0) return aidberr();
  int f = d->defkind;
  const bool bottom = d->defflags & 2;
  const int mirror = (c->orient & 4) ? 1 : 0;
  int q = c->orient & 3;
  // The origin point, and whether it lies at the centre of the box.
  int16_t ptx = d->originx, pty = d->originy;
  orcmpxy(c->cmpx1, c->cmpy1, c->cmpx2, c->cmpy2, mirror, q, &ptx, &pty);
  g->orgx = ptx;
  g->orgy = pty;
  // Widened before adding, because the sum of two 16-bit edges can pass 32767. The halves drop
  // their fraction: edges 10 and 21 give 15.
  const int32_t cx = (int32_t(c->cmpx1) + c->cmpx2) / 2, cy = (int32_t(c->cmpy1) + c->cmpy2) / 2;
  int base = -1;
  // The later test wins: a definition whose defattr is 0 gets base 4 even when its origin lies at
  // the box centre.
  if (cx == ptx && cy == pty) base = 2;
  if (d->defattr == 0) base = 4;
  // On the bottom the odd angle counts backwards, written as one quarter turn less plus the rest.
  // For q = 1 and f = 30 this gives q = 0, f = 60 and the angle 60; for q = 0 it gives 270 + 60 =
  // 330.
  if (bottom && f != 0) {
    q = q == 0 ? 3 : q - 1;
    f = 90 - (f % 90);
  }
  const int o = 4 * mirror + q;
  g->angle = static_cast<int16_t>(90 * q + f);
  if (dmgexnam(c, g->type, sizeof g->type) != 0) return aidberr();
  // The part's own file or library entry.
  char path[120];
  std::snprintf(path, sizeof path, "%s", g->type);
  const char* lib = nullptr;
  // Misses are stored too, as an empty string, so the directories are searched once per part type
  // and run.
  auto pf = aic.partfile.find(g->type);
  if (pf == aic.partfile.end()) {
    const std::string found = aifndprt(path, sizeof path) == 0 ? path : "";
    pf = aic.partfile.emplace(g->type, found).first;
  }
  bool source = !pf->second.empty();
  if (source) std::snprintf(path, sizeof path, "%s", pf->second.c_str());
  // A file of the part's own takes precedence over the libraries. The lookup result is kept per
  // type, failures included, so its error message appears again for each component of that type.
  if (!source && aic.libs) {
    auto lh = aic.libhit.find(g->type);
    if (lh == aic.libhit.end()) {
      char part[40];
      std::snprintf(part, sizeof part, "%s", g->type);
      const char* found = nullptr;
      const int l = dmlibprt(aic.libs, part, &found);
      lh = aic.libhit.emplace(g->type, std::make_pair(l, found)).first;
    }
    const int l = lh->second.first;
    lib = lh->second.second;
    std::string m;
    if (l == -1) m = aifmt("** library %s could not be opened", lib ? lib : "");
    else if (l == -2) m = aifmt("** library %s has an incompatible database format", lib ? lib : "");
    else if (l == -99) m = aifmt("** Error condition detected when loading %s", g->type);
    if (!m.empty() && aimsg(m, 0)) return -1;
    if (l == -99) return -99;
    source = l == 0;
    if (source) std::snprintf(path, sizeof path, "%s", g->type);
  }
  if (source) {
    Cmprec* p = nullptr;
    const int pr = dmplcprt(lib, path, DMPLCNORM, 100, 100, &p);
    if (pr != 0) {
      const std::string m = pr == -6 ? aifmt("** Pin mismatch loading part %s", g->type)
                                     : aifmt("** Error condition detected when loading %s", g->type);
      if (aimsg(m, 0)) return -1;
      if (pr == -99) return -99;
      // A part that can't be placed is counted and not treated as fatal; the caller goes on and
      // airun decides by errcnt.
      ai.errcnt++;
      return 0;
    }
    return aigeompart(c, p, base, o, f, ptx, pty, g);
  }
  // Without a source part there is just the board's box, and the steps below undo quarter turns
  // and mirroring, not odd angles.
  if (g->angle % 90 != 0) {
    ainoloc(g);
    g->code = ailoccod(base, false);
    return 0;
  }
  int32_t lx, ly;
  bool pin;
  if (aicentrd()) {
    lx = cx;
    ly = cy;
    pin = aipinpos(c, &g->p1x, &g->p1y) == 0;
  } else {
    pin = aipinpos(c, &lx, &ly) == 0;
    if (!pin) {
      g->code = ailoccod(base, false);
      if (ainopin(c, g->code)) return -1;
      g->nopin = true;
      ainoloc(g);
      return 0;
    }
    g->p1x = lx;
    g->p1y = ly;
  }
  g->code = ailoccod(base, pin);
  g->x = lx;
  g->y = ly;
  if (aiextyes()) {
    // The box is turned back about the location: corners and location are unturned about zero,
    // then shifted so that the location returns to its place. For o = 1, box (0,0)-(40,20) and
    // centre (20,10), the shift is (10,30) and the extents become x 10 to 30 and y 30 to -10.
    int32_t ux = lx, uy = ly;
    aiunrot(&ux, &uy, o);
    const int32_t dx = lx - ux, dy = ly - uy;
    const int32_t x1 = c->cmpx1, y1 = c->cmpy1, x2 = c->cmpx2, y2 = c->cmpy2;
    int32_t a[2], b[2];
    // The corner in a is the one that lands at low x and high y after unturning, b its opposite. A
    // different pairing would swap the edges in ext.
    switch (o) {
      case 0: case 5: a[0] = x1, a[1] = y2, b[0] = x2, b[1] = y1; break;
      case 1: case 6: a[0] = x1, a[1] = y1, b[0] = x2, b[1] = y2; break;
      case 2: case 7: a[0] = x2, a[1] = y1, b[0] = x1, b[1] = y2; break;
      default: a[0] = x2, a[1] = y2, b[0] = x1, b[1] = y1; break;
    }
    aiunrot(&a[0], &a[1], o);
    aiunrot(&b[0], &b[1], o);
    g->ext[0] = a[0] + dx;
    g->ext[2] = a[1] + dy;
    g->ext[1] = b[0] + dx;
    g->ext[3] = b[1] + dy;
  }
  return 0;
}

int aipin1(const Cmprec* cmp, int16_t* x, int16_t* y) {
  int16_t idx;
  Pinrec* p = nullptr;
  if (dm1stpin(DMSELCMP, cmp, nullptr, &idx, &p) != 0) return -99;
  char best[9] = {};
  int16_t bx = 0, by = 0;
  bool first = true;
  for (;;) {
    char name[9];
    aipinnam(p, name);
    // A pin named exactly "1" ends the search at once. Failing that, the lowest name in aipincmp's
    // order wins, and of equal names the first one met stays.
    if (std::strcmp(name, "1") == 0) {
      *x = p->pinx;
      *y = p->piny;
      return 0;
    }
    if (first || aipincmp(cmp, best, name) > 0) {
      std::memcpy(best, name, sizeof best);
      bx = p->pinx;
      by = p->piny;
      first = false;
    }
    const int r = dmnxtpin(DMSELCMP, cmp, nullptr, &idx, &p);
    if (r == -1) break;
    if (r != 0) return -99;
  }
  *x = bx;
  *y = by;
  return 0;
}

int aipincmp(const Cmprec* cmp, const char* a, const char* b) {
  int flags = 0;
  dmgetatr(cmp, DMATRFLAGS, &flags);
  // -1 has all bits set and would pass the bit test by itself, so it is excluded first.
  if (flags != -1 && (flags & 4)) {
    const int c = ainatcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Numbers before other names, numbers by value, the others byte by byte.
  long long va = 0, vb = 0;
  // By value "9" comes before "10", and both before "A1". Names are equal when their leading
  // numbers are, so "2" and "2A" give 0.
  const bool na = aipinnum(a, &va), nb = aipinnum(b, &vb);
  if (na && nb) return va > vb ? 1 : (va < vb ? -1 : 0);
  if (na != nb) return na ? -1 : 1;
  return aibyteorder(a, b);
}

int aipinpos(const Cmprec* cmp, int32_t* x, int32_t* y) {
  int16_t px, py;
  if (aipin1(cmp, &px, &py) != 0) return -99;
  const int o = cmp->orient & 7;
  // The pin is turned first and then added to the box corner that is the part's low corner in its
  // unturned state, for instance (x2,y1) for orientation 1. The sum is 32 bits wide.
  orrotxy(&px, &py, o);
  int32_t cx, cy;
  switch (o) {
    case 0: case 7: cx = cmp->cmpx1, cy = cmp->cmpy1; break;
    case 1: case 4: cx = cmp->cmpx2, cy = cmp->cmpy1; break;
    case 2: case 5: cx = cmp->cmpx2, cy = cmp->cmpy2; break;
    default: cx = cmp->cmpx1, cy = cmp->cmpy2; break;
  }
  *x = cx + px;
  *y = cy + py;
  return 0;
}

int aifndprt(char* name, size_t size) {
  auto tryname = [&](const std::string& cand) {
    // The size test leaves room for the NUL, and name changes only on success, so a failed search
    // leaves the caller's text intact.
    if (cand.size() >= size || !syexists(cand.c_str())) return false;
    std::snprintf(name, size, "%s", cand.c_str());
    return true;
  };
  const std::string base = name;
  for (const auto& d : aicfg.dir) {
    if (std::strcmp(d, ".") == 0) continue;
    char path[80];
    std::snprintf(path, sizeof path, "%s", d);
    syupper(path);
    const char* p = path;
    while (*p) {
      char tok[80];
      p = sytoken(p, tok, sizeof tok, "; ,");
      if (*p) p++;
      // Repeated separators yield empty tokens; they are skipped, since t.back() below needs at
      // least one character.
      if (!tok[0]) continue;
      const std::string t = tok;
      if (t == "CURRENT") {
        if (tryname(base)) return 0;
        continue;
      }
      // A directory is tried as written and then with a backslash: "LIB" and part "R1" give
      // "LIBR1", then "LIB\R1".
      if (tryname(t + base)) return 0;
      if (t.back() != '\\' && tryname(t + "\\" + base)) return 0;
    }
  }
  return tryname(base) ? 0 : -99;
}

// Takes back a quarter turn and then the mirroring; codes outside 0 to 7 leave the point alone.
// For o = 5, (3,4) becomes (4,-3) and then (-4,-3).
void aiunrot(int32_t* x, int32_t* y, int o) {
  if (o < 0 || o > 7) o = 0;
  if (o == 0) return;
  const int32_t a = *x, b = *y;
  switch (o % 4) {
    case 1: *x = b, *y = -a; break;
    case 2: *x = -a, *y = -b; break;
    case 3: *x = -b, *y = a; break;
    default: break;
  }
  if (o >= 4) *x = -*x;
}

// Quarter turns are done by swapping and negating, which keeps them exact; other angles go through
// sine and cosine in double. At 30 degrees (100,0) becomes about (86.6,50), which aiturn rounds to
// (87,50).
void airotdeg(float* x, float* y, int degrees) {
  if ((*x == 0 && *y == 0) || degrees == 0 || degrees == 360) return;
  const float a = *x, b = *y;
  if (degrees == 90) {
    *x = -b, *y = a;
  } else if (degrees == 180) {
    *x = -a, *y = -b;
  } else if (degrees == 270) {
    *x = b, *y = -a;
  } else {
    const double r = degrees * 0.017453294444444444;
    *x = static_cast<float>(a * std::cos(r) - b * std::sin(r));
    *y = static_cast<float>(a * std::sin(r) + b * std::cos(r));
  }
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range is tested before the cast,
// which is undefined for values that don't fit; the negated tests also send NaN to INT32_MIN.
int32_t airound(double x) {
  const double r = x >= 0 ? x + 0.5 : x - 0.5;
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

void aifree() {
  aic.groups.clear();
  aic.comps.clear();
  aic.sect = Aisect{};
  aikeys.clear();
  aic.targets.clear();
  aic.partfile.clear();
  aic.libhit.clear();
  // The library list is owned here. Clearing the pointer and the cached lookups with it lets the
  // next ailibset start from nothing.
  if (aic.libs) dmfrelst(aic.libs);
  aic.libs = nullptr;
  aic.setup = false;
}

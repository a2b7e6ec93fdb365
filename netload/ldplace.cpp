// Placement of the new packages of the packaged board: side by side in rows
// inside vertical bands of 4000 beside the board, class by class, clear of
// the preplaced components, their origins snapped to the placement grid;
// then every net's extent and the view that shows everything.
//
// Coordinates are worked in 32 bits and held to 16 where stored. Snapping
// takes the floor remainder, so parts in the bands left of and below the
// origin land on the grid too; a component that finds no room in any band
// of both band sequences ends the placement with a failure.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "boarddb/records.h"
#include "netload/dovri.h"
#include "netload/ldupd.h"

namespace {

struct Ldbox {
  int32_t x1, y1, x2, y2;
};

struct Ldplst {
  int32_t xmin, ymin, xmax, ymax;   // extent of everything placed
  int32_t x, y;                     // current position
  int32_t left, base, right, upper; // current band
  int32_t rowh;                     // height of the current row, -1 empty
  int32_t gx, gy;                   // placement grid
  int bands;                        // band changes for the current component
  std::vector<Ldbox> pre;           // boxes of the preplaced components
  std::unordered_set<std::string> prenames;
};
Ldplst lp;

constexpr int LDMAXBND = 42;  // band changes that visit every band of both sequences

int16_t ldclamp(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
int32_t ldfmod(int32_t a, int32_t g) {
  const int32_t r = a % g;
  return r < 0 ? r + g : r;
}

void ldwiden(const Ldbox& b) {
  lp.xmin = std::min({lp.xmin, b.x1, b.x2});
  lp.xmax = std::max({lp.xmax, b.x1, b.x2});
  lp.ymin = std::min({lp.ymin, b.y1, b.y2});
  lp.ymax = std::max({lp.ymax, b.y1, b.y2});
}

void ldnxtbnd() {
  if (lp.right > 0) {
    if (lp.right + 4000 > 30000) {
      lp.left = -4000;
      lp.right = 0;
    } else {
      lp.left = lp.right;
      lp.right += 4000;
    }
  } else if (lp.left - 4000 > -30000) {
    lp.right = lp.left;
    lp.left -= 4000;
  } else {
    lp.left = 0;
    lp.base = -25000;
    lp.right = 4000;
    lp.upper = 0;
  }
  lp.x = lp.left;
  lp.y = lp.base;
  lp.rowh = -1;
  lp.bands++;
}

void ldnewrow() {
  lp.y = lp.y + 4 * lp.gy + lp.rowh;
  const int32_t r = ldfmod(lp.y, lp.gy);
  if (r > 0) lp.y += lp.gy - r;
  if (lp.y < lp.upper) {
    lp.x = lp.left;
    lp.rowh = -1;
  } else {
    ldnxtbnd();
  }
}

// The standard interval test against every preplaced box, the candidate
// grown by 100 on every side.
bool ldovrlap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 -= 100;
  y1 -= 100;
  x2 += 100;
  y2 += 100;
  for (const Ldbox& p : lp.pre) {
    const int32_t px1 = std::min(p.x1, p.x2), px2 = std::max(p.x1, p.x2);
    const int32_t py1 = std::min(p.y1, p.y2), py2 = std::max(p.y1, p.y2);
    if (x1 <= px2 && px1 <= x2 && y1 <= py2 && py1 <= y2) return true;
  }
  return false;
}

bool ldispre(const Cmprec* c) {
  char ref[LDNAMSZ];
  return dmgacnam(c, ref, sizeof ref) == 0 && lp.prenames.count(ref) != 0;
}

const int kClasses[9] = {12000, 10000, 11000, 11100, 11200, 11300, 11400, 11500, 13000};

int ldclass(const Cmprec* c) {
  int v = -1;
  dmgetatr(c, 13, &v);
  for (int k : kClasses)
    if (v == k) return v;
  return -1;
}

int ldplcls(int cls, const std::vector<int16_t>& comps) {
  bool any = false;
  for (int16_t idx : comps) {
    Cmprec* c = nullptr;
    if (dmgetcmp(idx, &c) != 0) return -99;
    if (ldclass(c) != cls || ldispre(c)) continue;
    const int32_t w = static_cast<int32_t>(c->cmpx2) - c->cmpx1;
    const int32_t h = static_cast<int32_t>(c->cmpy2) - c->cmpy1;
    lp.bands = 0;
    for (;;) {
      if (lp.x + w > lp.right) ldnewrow();
      if (lp.bands > LDMAXBND) return -1;
      if (!ldovrlap(lp.x, lp.y, lp.x + w, lp.y + h)) break;
      ldwiden({lp.x, lp.y, lp.x + w, lp.y + h});
      lp.x += 50;
    }
    if (dmgetcmp(idx, &c) != 0) return -99;
    int32_t x1 = lp.x, y1 = lp.y;
    int32_t ox = 0, oy = 0;
    Defrec* d = nullptr;
    if (c->cmpdef >= 0 && dmgetdef(c->cmpdef, &d) == 0 && d) {
      if (d->originx != -32767) ox = d->originx;
      if (d->originy != -32767) oy = d->originy;
    }
    int32_t r = ldfmod(x1 + ox, lp.gx);
    if (r > 0) x1 += lp.gx - r;
    r = ldfmod(y1 + oy, lp.gy);
    if (r > 0) y1 += lp.gy - r;
    const Ldbox b{x1, y1, x1 + w, y1 + h};
    c->cmpx1 = ldclamp(b.x1);
    c->cmpy1 = ldclamp(b.y1);
    c->cmpx2 = ldclamp(b.x2);
    c->cmpy2 = ldclamp(b.y2);
    dmdircmp(idx);
    lp.x = lp.x + 2 * w;
    lp.rowh = std::max(lp.rowh, h);
    r = ldfmod(lp.x, lp.gx);
    if (r > 0) lp.x += lp.gx - r;
    ldwiden(b);
    any = true;
  }
  if (any) {
    lp.bands = 0;
    ldnewrow();
  }
  return 0;
}

int ldnetext() {
  Netrec* net = nullptr;
  for (int r = dm1stnet(&net); r == 0; r = dmnxtnet(&net)) {
    int32_t xmin = 0x7fff, ymin = net->ymin, xmax = net->xmax, ymax = net->ymax;
    int16_t pi = 0;
    Pinrec* pin = nullptr;
    for (int q = dm1stpin(5, nullptr, net, &pi, &pin); q == 0; q = dmnxtpin(5, nullptr, net, &pi, &pin)) {
      Cmprec* c = nullptr;
      if (dmgetcmp(pin->pincmp, &c) != 0) continue;
      const int32_t px = static_cast<int32_t>(pin->pinx) + c->cmpx1;
      const int32_t py = static_cast<int32_t>(pin->piny) + c->cmpy1;
      xmin = std::min(xmin, px);
      ymin = std::min(ymin, py);
      xmax = std::max(xmax, px);
      ymax = std::max(ymax, py);
    }
    net->xmin = ldclamp(xmin);
    net->ymin = ldclamp(ymin);
    net->xmax = ldclamp(xmax);
    net->ymax = ldclamp(ymax);
    dmdirty(DMNET, net->selfidx & 0x7fff);
  }
  return 0;
}

}  // namespace

int ldplace() {
  lp = Ldplst{};
  lp.gx = dbpget(DBPGRIDX);
  lp.gy = dbpget(DBPGRIDY);
  // The steps divide by the grid: a grid of 0 or below cannot be placed on.
  if (lp.gx <= 0 || lp.gy <= 0) return -1;
  lp.xmin = lp.ymin = 30000;
  lp.xmax = lp.ymax = -30000;
  for (int16_t idx : ld.preplaced) {
    Cmprec* c = nullptr;
    if (dmgetcmp(idx, &c) != 0) continue;
    const Ldbox b{c->cmpx1, c->cmpy1, c->cmpx2, c->cmpy2};
    lp.pre.push_back(b);
    ldwiden(b);
    char ref[LDNAMSZ];
    if (dmgacnam(c, ref, sizeof ref) == 0) lp.prenames.insert(ref);
  }
  lp.left = 0;
  lp.base = 0;
  lp.right = 4000;
  lp.upper = 25000;
  lp.rowh = -1;
  std::vector<int16_t> comps;
  Cmprec* c = nullptr;
  for (int r = dm1stcmp(&c); r == 0; r = dmnxtcmp(&c)) comps.push_back(static_cast<int16_t>(c->selfidx & 0x7fff));
  for (int cls : kClasses)
    if (ldplcls(cls, comps) != 0) return -1;
  if (ldplcls(-1, comps) != 0) return -1;
  ldnetext();
  dbpset(0, 470);
  dbpset(52, 0);
  lp.xmin -= 500;
  lp.ymin -= 500;
  lp.xmax += 500;
  lp.ymax += 500;
  const int32_t width = std::abs(lp.xmax - lp.xmin);
  const int32_t height = std::abs(lp.ymax - lp.ymin);
  const int32_t cx = lp.xmin + (width + 1) / 2;   // x 0.5, halves away from zero
  const int32_t cy = lp.ymin + (height + 1) / 2;
  const int32_t zoom = std::max(width / 263, height / 180);
  dbpset(DBPSCALE, ldclamp(zoom));
  dbpset(DBPCENX, ldclamp(cx));
  dbpset(DBPCENY, ldclamp(cy));
  return 0;
}

// Clearances to polygons with voids and to arcs (see drcpgar.h).
#include "checker/drcpgar.h"

#include <cmath>
#include <cstdio>

#include "checker/drcelm.h"
#include "checker/drctrace.h"
#include "platform/dos.h"

namespace {

// The pair's error record, the rule and the polygon's slot.
struct Ctx {
  Errdef* e;     // record of the pair, type and entity types set
  int16_t rule;  // spacing rule of the pair
  int flag;      // 1 the polygon is the second shape, 0 the first
  // Each test writes the polygon's edge or void through pslot and the other shape through oslot,
  // so the two stay on their own side of the record for both values of flag.
  Gsp& pslot() const { return flag ? e->shape2 : e->shape1; }
  Gsp& oslot() const { return flag ? e->shape1 : e->shape2; }
};

// A ring: the vertices and box of one polygon node.
struct Ring {
  int n;
  const int16_t* v;
  int16_t xmin, ymin, xmax, ymax;
  // The index wraps, so edge k runs from vertex k to k + 1 and edge n - 1 closes the ring at
  // vertex 0. With 4 vertices, x(4) reads v[0]. The ring must have at least one vertex, because n
  // is the divisor.
  int16_t x(int k) const { return v[2 * (k % n)]; }
  int16_t y(int k) const { return v[2 * (k % n) + 1]; }
};
Ring ringof(const Agnode* a) { return {a->count, a->points, a->xmin, a->ymin, a->xmax, a->ymax}; }

// Returns the root rounded down, and 0 for zero or negative input: 99 gives 9, 100 gives 10. A
// double cannot hold each 64-bit integer exactly, so the two loops correct the estimate by whole
// steps.
int64_t isqrt64(int64_t s) {
  if (s <= 0) return 0;
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(s)));
  while (r * r > s) --r;
  while ((r + 1) * (r + 1) <= s) ++r;
  return r;
}
// Saturates instead of wrapping, so a large distance cannot turn into a negative one: 40000
// becomes 32767.
int16_t val16(int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
int16_t diam(int r) { return val16(2 * static_cast<int64_t>(r)); }

// Boxes apart (touching boxes are not apart), wide.
bool apart(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0, int32_t by0, int32_t bx1, int32_t by1) {
  // The strict comparisons let boxes that share only a border through to the exact test: ax1 = 10
  // against bx0 = 10 is not apart.
  return ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0;
}
bool inbox(const Ring& g, int16_t x, int16_t y) { return g.xmin <= x && x <= g.xmax && g.ymin <= y && y <= g.ymax; }

// One record: the error shape written by the caller, the value here.
int offer(Errdef* e, int64_t value) {
  e->value = val16(value);
  return puterror(e) == -1 ? -1 : -2;
}
// Edge k of a ring into a slot, then the record.
int erredge(const Ring& g, int k, Gsp& slot, Errdef* e, int64_t value) {
  mvlf2gsp(g.x(k), g.y(k), g.x(k + 1), g.y(k + 1), 0, &slot);
  return offer(e, value);
}
// A circle void (centre, radius) into the polygon's slot, then the record.
int errcvoid(const Agnode* c, int16_t r, const Ctx& k, int64_t value) {
  mvcc2gsp(c->points[0], c->points[1], r, &k.pslot());
  return offer(k.e, value);
}

// Keeps the result of the records of a walk: the last one, -1 at once.
struct Recorded {
  int last = 0;  // 0 nothing recorded yet
  // True means stop the loop. Callers pass only results of records, which are negative, so a
  // non-zero last proves that something was recorded. Adding a 0 would wipe out an earlier -2.
  bool add(int r) {
    last = r;
    return r == -1;
  }
};

void voidmsg(const char* who, int type, const char* tail) {
  pffprintf(pfstdout(), "In %s: void type %d not supported.\n", who, type);
  pffputs(tail, pfstdout());
}

// ---- touch tests ----------------------------------------------------------
int tchlsrg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Ring& g, Gsp& ringslot, Errdef* e) {
  Dbgscope t("tchlsrg");
  if (!agxrtls(g.xmin, g.ymin, g.xmax, g.ymax, x1, y1, x2, y2)) return 0;
  Recorded rec;
  for (int k = 0; k < g.n; ++k)
    if (agxlsls(g.x(k), g.y(k), g.x(k + 1), g.y(k + 1), x1, y1, x2, y2) && rec.add(erredge(g, k, ringslot, e, 0)))
      return -1;
  if (rec.last) return rec.last;
  // No edge was met, so the line is wholly inside or wholly outside and one end decides. The box
  // checks come first to spare the costlier point test.
  if (inbox(g, x1, y1) && inbox(g, x2, y2) && agptinpy(x1, y1, g.n, g.v, g.xmin, g.ymin, g.xmax, g.ymax)) return 2;
  return 0;
}

int tchcirg(int16_t cx, int16_t cy, int16_t d, const Ring& g, const Ctx& k) {
  Dbgscope t("tchcirg");
  // Rounded up so that the box covers an odd diameter: d = 5 gives 3, where plain halving would
  // give 2 and could drop a contact.
  const int32_t h = (d + 1) >> 1;
  if (apart(g.xmin, g.ymin, g.xmax, g.ymax, cx - h, cy - h, cx + h, cy + h)) return 0;
  Recorded rec;
  for (int j = 0; j < g.n; ++j)
    if (agolsci(g.x(j), g.y(j), g.x(j + 1), g.y(j + 1), cx, cy, d) != 0 && rec.add(erredge(g, j, k.pslot(), k.e, 0)))
      return -1;
  if (rec.last) return rec.last;
  // With no edge touched, the centre stands for the whole circle, and its class goes to walk
  // unchanged.
  return agoptpy(cx, cy, g.n, g.v, g.xmin, g.ymin, g.xmax, g.ymax);
}

int tchrtrg(const Drcwin& r, const Ring& g, const Ctx& k) {
  Dbgscope t("tchrtrg");
  if (apart(g.xmin, g.ymin, g.xmax, g.ymax, r.xmin, r.ymin, r.xmax, r.ymax)) return 0;
  Recorded rec;
  for (int j = 0; j < g.n; ++j)
    if (agxrtls(r.xmin, r.ymin, r.xmax, r.ymax, g.x(j), g.y(j), g.x(j + 1), g.y(j + 1)) &&
        rec.add(erredge(g, j, k.pslot(), k.e, 0)))
      return -1;
  if (rec.last) return rec.last;
  // No edge met the rectangle, so one corner answers for all four.
  if (agoptpy(r.xmin, r.ymin, g.n, g.v, g.xmin, g.ymin, g.xmax, g.ymax) != 0) return 2;
  // The reverse case, the ring inside the rectangle: one vertex is enough for the same reason. The
  // class 1 returned here comes without a record, unlike the negative results.
  if (r.xmin <= g.x(0) && g.x(0) <= r.xmax && r.ymin <= g.y(0) && g.y(0) <= r.ymax) return 1;
  return 0;
}

// The arc's records are kept as in every other touch test, so that an edge
// recorded here is not measured and recorded again by didarrg.
int tcharrg(Agarc* a, const Ring& g, const Ctx& k) {
  Dbgscope t("tcharrg");
  // The box fields of the arc are read only after this call; drcmkarc leaves them at zero.
  agarcrad(a);
  if (apart(g.xmin, g.ymin, g.xmax, g.ymax, a->xmin, a->ymin, a->xmax, a->ymax)) return 0;
  Recorded rec;
  for (int j = 0; j < g.n; ++j)
    if (agolsar(g.x(j), g.y(j), g.x(j + 1), g.y(j + 1), a) && rec.add(erredge(g, j, k.pslot(), k.e, 0))) return -1;
  if (rec.last) return rec.last;
  if (inbox(g, a->x1, a->y1) && inbox(g, a->x2, a->y2) &&
      agptinpy(a->x1, a->y1, g.n, g.v, g.xmin, g.ymin, g.xmax, g.ymax))
    return 2;
  return 0;
}

// Q's outline against ring P (the outline or a void of polygon P).
int tchrgrg(const Ring& q, const Ring& p, const Ctx& k) {
  Dbgscope t("tchrgrg");
  if (apart(q.xmin, q.ymin, q.xmax, q.ymax, p.xmin, p.ymin, p.xmax, p.ymax)) return 0;
  Recorded rec;
  int last = 0;
  for (int j = 0; j < p.n; ++j) {
    // The edge of P must be in its slot before tchlsrg runs, because tchlsrg fills only the slot
    // of Q and writes the record itself.
    mvlf2gsp(p.x(j), p.y(j), p.x(j + 1), p.y(j + 1), 0, &k.pslot());
    last = tchlsrg(p.x(j), p.y(j), p.x(j + 1), p.y(j + 1), q, k.oslot(), k.e);
    if (last < 0 && rec.add(last)) return -1;
  }
  if (rec.last) return rec.last;
  if (last != 0) return last;
  // Reached when no outlines met, so the first vertex of Q tells where the whole of Q lies.
  return agoptpy(q.x(0), q.y(0), p.n, p.v, p.xmin, p.ymin, p.xmax, p.ymax);
}

int tchrgci(const Ring& q, const Agnode* c, int16_t d, const Ctx& k) {
  Dbgscope t("tchrgci");
  const int16_t l = static_cast<int16_t>(d / 2);
  const int32_t cx = c->points[0], cy = c->points[1];
  if (apart(q.xmin, q.ymin, q.xmax, q.ymax, cx - l, cy - l, cx + l, cy + l)) return 0;
  Recorded rec;
  int m = 0;
  for (int j = 0; j < q.n; ++j) {
    m = agolsci(q.x(j), q.y(j), q.x(j + 1), q.y(j + 1), c->points[0], c->points[1], d);
    if (m == 1) {
      mvlf2gsp(q.x(j), q.y(j), q.x(j + 1), q.y(j + 1), 0, &k.oslot());
      if (rec.add(errcvoid(c, l, k, 0))) return -1;
    }
  }
  // If no edge gave 1, the outline never crosses the circle, and as it is connected, its edges
  // share one side. The class of the last edge, 0 outside or 2 inside, then holds for the whole
  // ring.
  return rec.last ? rec.last : m;
}

// ---- distance tests ------------------------------------------------------
int didlsrg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Ring& g, int16_t rule, int16_t hw, Gsp& ringslot,
            Errdef* e) {
  Dbgscope t("didlsrg");
  // The distances run from the centre line, so the limit grows by half the width. Comparing
  // squares saves a root for edges that are far enough away, and the square needs 64 bits: 49150
  // squared no longer fits in 32.
  const int64_t m = static_cast<int64_t>(rule) + hw, m2 = m * m;
  Recorded rec;
  for (int j = 0; j < g.n; ++j) {
    const int16_t ax = g.x(j), ay = g.y(j), bx = g.x(j + 1), by = g.y(j + 1);
    int64_t value;
    const int64_t s1 = agsqlspt(ax, ay, bx, by, x1, y1);
    // With rule 10 and hw 3 the limit is 13, its square 169. s1 = 150 has root 12, giving value 9.
    // s1 = 169 is a gap of exactly 10 and passes. As the root rounds down, a recorded value stays
    // below the rule. A centre line nearer than hw gives a negative value.
    if (s1 < m2) {
      value = isqrt64(s1) - hw;
    } else {
      const int64_t s2 = agsqlspt(ax, ay, bx, by, x2, y2);
      if (s2 < m2) {
        value = isqrt64(s2) - hw;
      } else {
        // Reached only when both ends are far enough from the edge. The first of the three tests
        // that falls below the limit supplies the value, and the later ones are then not run.
        const int64_t u = agdlsls(ax, ay, bx, by, x1, y1, x2, y2);
        if (u >= m) continue;
        value = u - hw;
      }
    }
    if (rec.add(erredge(g, j, ringslot, e, value))) return -1;
  }
  return rec.last;
}

int didcirg(int16_t cx, int16_t cy, int16_t d, const Ring& g, const Ctx& k) {
  Dbgscope t("didcirg");
  const int64_t h = d / 2 + static_cast<int64_t>(k.rule);
  Recorded rec;
  for (int j = 0; j < g.n; ++j) {
    const int64_t s = agsqlspt(g.x(j), g.y(j), g.x(j + 1), g.y(j + 1), cx, cy);
    // The centre distance less the radius is the gap. With d = 10 and rule 4, h is 9; s = 64 is
    // below 81 and gives 8 - 5 = 3.
    if (s < h * h && rec.add(erredge(g, j, k.pslot(), k.e, isqrt64(s) - d / 2))) return -1;
  }
  return rec.last;
}

int didrtrg(const Drcwin& r, const Ring& g, const Ctx& k) {
  Dbgscope t("didrtrg");
  Recorded rec;
  for (int j = 0; j < g.n; ++j) {
    const int16_t u = agcrtls(r.xmin, r.ymin, r.xmax, r.ymax, g.x(j), g.y(j), g.x(j + 1), g.y(j + 1), 0);
    // No half width is involved here, so the distance is compared with the rule and recorded as it
    // stands.
    if (u < k.rule && rec.add(erredge(g, j, k.pslot(), k.e, u))) return -1;
  }
  return rec.last;
}

int didarrg(Agarc* a, const Ring& g, int16_t hw, const Ctx& k) {
  Dbgscope t("didarrg");
  const int64_t m = static_cast<int64_t>(k.rule) + hw;
  Recorded rec;
  for (int j = 0; j < g.n; ++j) {
    const int64_t s = agsqlsar(g.x(j), g.y(j), g.x(j + 1), g.y(j + 1), a);
    // The squared distance is compared with the limit widened by hw, and hw comes off the root
    // again, as in didlsrg.
    if (s < m * m && rec.add(erredge(g, j, k.pslot(), k.e, isqrt64(s) - hw))) return -1;
  }
  return rec.last;
}

int didrgrg(const Ring& q, const Ring& p, const Ctx& k) {
  Dbgscope t("didrgrg");
  Recorded rec;
  for (int j = 0; j < p.n; ++j) {
    mvlf2gsp(p.x(j), p.y(j), p.x(j + 1), p.y(j + 1), 0, &k.pslot());
    const int r = didlsrg(p.x(j), p.y(j), p.x(j + 1), p.y(j + 1), q, k.rule, 0, k.oslot(), k.e);
    // didlsrg returns 0 for an edge with enough clearance. The check on r keeps that 0 from
    // replacing an earlier -2, which would hide the records already made.
    if (r < 0 && rec.add(r)) return -1;
  }
  return rec.last;
}

int didrgci(const Ring& q, const Agnode* c, int16_t d, const Ctx& k) {
  Dbgscope t("didrgci");
  Recorded rec;
  for (int j = 0; j < q.n; ++j) {
    const int16_t m = agdlsci(q.x(j), q.y(j), q.x(j + 1), q.y(j + 1), c->points[0], c->points[1], d);
    if (m < k.rule) {
      // Both slots are filled for each record, since the edge of Q changes with j; errcvoid then
      // writes the circle into the polygon's slot.
      mvlf2gsp(q.x(j), q.y(j), q.x(j + 1), q.y(j + 1), 0, &k.oslot());
      if (rec.add(errcvoid(c, static_cast<int16_t>(d / 2), k, m))) return -1;
    }
  }
  return rec.last;
}

// ---- the walk of one shape against a polygon with voids --------------------
// touch(ring), dist(ring) and cvoid(circle node) are the shape's tests;
// rtnext: a touch class 1 against a void ring goes on to the next void.
template <class Touch, class Dist, class Cvoid>
int walk(const char* who, const Agnode* pg, const Ctx& k, bool rtnext, Touch touch, Dist dist, Cvoid cvoid) {
  const Ring outline = ringof(pg);
  const int tt = touch(outline);
  // The shape is outside the outline, so the voids cannot matter and only the outline is measured.
  if (tt == 0) return dist(outline);
  if (tt != 2) return tt;
  // Class 2: the shape is within the outline, in copper or in a void. The first node is the
  // outline and the nodes after it are the voids, tried in list order until one settles the
  // result.
  for (const Agnode* v = pg->next; v; v = v->next) {
    if (v->type == PEPGVOID) {
      const Ring g = ringof(v);
      const int c = touch(g);
      // The shape is in this void, so the copper around it is the rim of the void. Only this ring
      // is measured, and the result ends the walk.
      if (c == 2) return dist(g);
      // Class 0 means the shape is not in this void. For a rectangle, class 1 means it encloses
      // the void; it still reaches beyond it, so the search goes on.
      if (c == 0 || (rtnext && c == 1)) continue;
      return c;
    }
    if (v->type == PECIVOID) {
      const int c = cvoid(v);
      // 1000 is kept apart from 0, because 0 from cvoid means the shape is inside the circle with
      // enough clearance, and that must end the walk. Treating it as "try the next void" would end
      // in a false record of value 0.
      if (c == 1000) continue;  // the shape lies outside the void circle
      return c;
    }
    // A node of another type is only reported. A shape lying in it is then handled as lying in
    // copper.
    voidmsg(who, v->type, "Void ignored.");
  }
  // The shape lies in copper.
  return erredge(outline, 0, k.pslot(), k.e, 0);
}

int didlspg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t hw, const Agnode* pg, const Ctx& k) {
  Dbgscope t("didlspg");
  return walk(
      "didlspg", pg, k, false, [&](const Ring& g) { return tchlsrg(x1, y1, x2, y2, g, k.pslot(), k.e); },
      [&](const Ring& g) { return didlsrg(x1, y1, x2, y2, g, k.rule, hw, k.pslot(), k.e); },
      [&](const Agnode* v) {
        // In a circle void the count field holds the radius, not a number of vertices, and points
        // starts with the centre.
        const int16_t d = diam(v->count);
        const int c = agolsci(x1, y1, x2, y2, v->points[0], v->points[1], d);
        if (c == 2) {
          const int16_t g = agdlsci(x1, y1, x2, y2, v->points[0], v->points[1], d);
          // The gap is taken from the centre line, so hw is added to the rule and taken off the
          // value: rule 10, hw 3 and g = 12 give 12 < 13 and value 9.
          return g < static_cast<int32_t>(k.rule) + hw ? errcvoid(v, v->count, k, g - hw) : 0;
        }
        return c == 1 ? errcvoid(v, v->count, k, 0) : 1000;
      });
}

int didcipg(int16_t cx, int16_t cy, int16_t d, const Agnode* pg, const Ctx& k) {
  Dbgscope t("didcipg");
  return walk(
      "didcipg", pg, k, false, [&](const Ring& g) { return tchcirg(cx, cy, d, g, k); },
      [&](const Ring& g) { return didcirg(cx, cy, d, g, k); },
      [&](const Agnode* v) {
        const int16_t dv = diam(v->count);
        const int c = agocici(cx, cy, d, v->points[0], v->points[1], dv);
        if (c == 2) {
          const int16_t g = agdcici(cx, cy, d, v->points[0], v->points[1], dv);
          // The circle's own diameter went into agdcici, so nothing is added to the rule or taken
          // off the gap, unlike the line and arc cases.
          return g < k.rule ? errcvoid(v, v->count, k, g) : 0;
        }
        return c == 1 ? errcvoid(v, v->count, k, 0) : 1000;
      });
}

int didrtpg(const Drcwin& r, const Agnode* pg, const Ctx& k) {
  Dbgscope t("didrtpg");
  return walk(
      "didrtpg", pg, k, true, [&](const Ring& g) { return tchrtrg(r, g, k); },
      [&](const Ring& g) { return didrtrg(r, g, k); },
      [&](const Agnode* v) {
        const int16_t dv = diam(v->count);
        const int c = agobxci(r.xmin, r.ymin, r.xmax, r.ymax, v->points[0], v->points[1], dv);
        if (c == 2) {
          const int16_t g = agdrtci(r.xmin, r.ymin, r.xmax, r.ymax, v->points[0], v->points[1], dv);
          return g < k.rule ? errcvoid(v, v->count, k, g) : 0;
        }
        return c == 1 ? errcvoid(v, v->count, k, 0) : 1000;
      });
}

int didarpg(Agarc* a, const Agnode* pg, const Ctx& k) {
  Dbgscope t("didarpg");
  // Integer halving: a width of 7 counts as 3, both in the limit and in the recorded value.
  const int16_t hw = static_cast<int16_t>(a->width / 2);
  return walk(
      "didarpg", pg, k, false, [&](const Ring& g) { return tcharrg(a, g, k); },
      [&](const Ring& g) { return didarrg(a, g, hw, k); },
      [&](const Agnode* v) {
        const int16_t dv = diam(v->count);
        const int c = agoarci(a, v->points[0], v->points[1], dv);
        if (c == 2) {
          const int16_t g = agdarci(a, v->points[0], v->points[1], dv);
          return g < static_cast<int32_t>(k.rule) + hw ? errcvoid(v, v->count, k, g - hw) : 0;
        }
        return c == 1 ? errcvoid(v, v->count, k, 0) : 1000;
      });
}

// This follows the same steps as walk but stays separate, because here each record needs an edge
// of Q in the other slot as well. Only the outline of q takes part; the nodes after it are not
// read.
int didpgpg(const Agnode* q, const Agnode* p, const Ctx& k) {
  Dbgscope t("didpgpg");
  const Ring qr = ringof(q), pr = ringof(p);
  const int tt = tchrgrg(qr, pr, k);
  if (tt == 0) return didrgrg(qr, pr, k);
  if (tt != 2) return tt;
  for (const Agnode* v = p->next; v; v = v->next) {
    if (v->type == PEPGVOID) {
      const Ring g = ringof(v);
      const int c = tchrgrg(qr, g, k);
      if (c == 2) return didrgrg(qr, g, k);
      // Records against a void end the walk as in every other walk, so that
      // no value-0 record on the first edges follows them.
      if (c == 1 || c < 0) return c;
      continue;
    }
    if (v->type == PECIVOID) {
      const int16_t d = diam(v->count);
      const int o = tchrgci(qr, v, d, k);
      // Q lies inside the circle, so this void alone is measured, and a result of 0 means enough
      // clearance and ends the search.
      if (o == 2) return didrgci(qr, v, d, k);
      if (o == 0) continue;
      return o;
    }
    voidmsg("didpgpg", v->type, "Void ignored.\n");
  }
  // Q lies in copper. The tests above may have left edges of a void, or nothing, in the slots, so
  // both are set to the first edges of the two outlines before the record.
  mvlf2gsp(qr.x(0), qr.y(0), qr.x(1), qr.y(1), 0, &k.oslot());
  return erredge(pr, 0, k.pslot(), k.e, 0);
}

}  // namespace

// Reads 16-bit fields at fixed byte offsets and skips bytes 4 and 5. The point at offset 8 becomes
// end 2 and the one at offset 12 becomes end 1, so the ends are swapped against their order in the
// record. Fields not set here start at zero.
Agarc drcmkarc(const uint8_t* rec) {
  Agarc a{};
  a.cx = drcget16(rec + 0);
  a.cy = drcget16(rec + 2);
  a.width = drcget16(rec + 6);
  a.x2 = drcget16(rec + 8);
  a.y2 = drcget16(rec + 10);
  a.x1 = drcget16(rec + 12);
  a.y1 = drcget16(rec + 14);
  a.flags = 0;
  return a;
}

int dstrpg(const Drcline& l, const Agnode* pg, Errdef* e, int16_t rule, int flag) {
  Dbgscope t("dstrpg");
  const Ctx k{e, rule, flag};
  // The line goes into its slot once, with its full width, since the tests below write only the
  // polygon's slot. The tests themselves get the half width.
  mvln2gsp(l.x1, l.y1, l.x2, l.y2, l.w, &k.oslot());
  return didlspg(l.x1, l.y1, l.x2, l.y2, static_cast<int16_t>(l.w / 2), pg, k);
}

int dsccpg(const Drccirc& c, const Agnode* pg, Errdef* e, int16_t rule, int flag) {
  Dbgscope t("dsccpg");
  const Ctx k{e, rule, flag};
  mvcc2gsp(c.x, c.y, c.r, &k.oslot());
  // The slot takes the radius, while the geometry tests take the diameter, limited to 32767 by
  // diam.
  return didcipg(c.x, c.y, diam(c.r), pg, k);
}

int dsrcpg(const Drcwin& r, const Agnode* pg, Errdef* e, int16_t rule, int flag) {
  Dbgscope t("dsrcpg");
  const Ctx k{e, rule, flag};
  mvrc2gsp(r, &k.oslot());
  return didrtpg(r, pg, k);
}

int dspgpg(const Agnode* q, const Agnode* p, Errdef* e, int16_t rule, int flag) {
  Dbgscope t("dspgpg");
  // No slot is filled in advance here, because didpgpg sets both for each record.
  return didpgpg(q, p, Ctx{e, rule, flag});
}

int dsarpg(const uint8_t* arcrec, const Agnode* pg, Errdef* e, int16_t rule, int flag) {
  Dbgscope t("dsarpg");
  const Ctx k{e, rule, flag};
  Agarc a = drcmkarc(arcrec);
  int32_t x0, y0, x1, y1;
  // The box serves only the error record; the clearance is worked out from the arc itself. The
  // corners come back in 32 bits and are clamped to fit the slot.
  agbbarc(&a, &x0, &y0, &x1, &y1);
  // The box of the wide arc, kept marked as an arc.
  mvrc2gsp({drcclamp(x0), drcclamp(y0), drcclamp(x1), drcclamp(y1)}, &k.oslot());
  // Must follow mvrc2gsp, which fills the slot from a rectangle.
  k.oslot().shptyp = GSP_ARC;
  return didarpg(&a, pg, k);
}

// This and the three functions after it return the clearance itself and write no record, so
// comparing it with a rule is left to the caller. The arc is unpacked into a local copy, and the
// raw record stays unchanged.
int16_t dstrar(const Drcline& l, const uint8_t* arcrec) {
  Dbgscope t("dstrar");
  Agarc a = drcmkarc(arcrec);
  return agclsar(l.x1, l.y1, l.x2, l.y2, l.w, &a);
}

int16_t dsccar(const Drccirc& c, const uint8_t* arcrec) {
  Dbgscope t("dsccar");
  Agarc a = drcmkarc(arcrec);
  return agcarci(&a, c.x, c.y, diam(c.r));
}

int16_t dsrcar(const Drcwin& r, const uint8_t* arcrec) {
  Dbgscope t("dsrcar");
  Agarc a = drcmkarc(arcrec);
  return agcrtar(r.xmin, r.ymin, r.xmax, r.ymax, &a);
}

int16_t dsarar(const uint8_t* ra, const uint8_t* rb) {
  Dbgscope t("dsarar");
  Agarc a = drcmkarc(ra), b = drcmkarc(rb);
  return agcarar(&a, &b);
}

int tchtrpg(const Drcline& l, const Agnode* pg) {
  Dbgscope t("tchtrpg");
  // Only the start's class 1 counts by itself; otherwise the end decides.
  if (agocipg(l.x1, l.y1, l.w, pg) == 1) return 1;
  // The class of the end is returned as it is, even if the start gave another non-zero class:
  // start 2 and end 0 give 0.
  return agocipg(l.x2, l.y2, l.w, pg);
}

int tchtrar(const Drcline& l, const uint8_t* arcrec) {
  Dbgscope t("tchtrar");
  const int16_t ax = drcget16(arcrec + 8), ay = drcget16(arcrec + 10);
  const int16_t bx = drcget16(arcrec + 12), by = drcget16(arcrec + 14);
  // Only exactly equal coordinates count, with no tolerance and no regard to width: a line end at
  // (5, 7) does not match an arc end at (5, 8). Both ends of the line are tried against both ends
  // of the arc, so the swapped order in drcmkarc makes no difference here.
  const auto is = [&](int16_t x, int16_t y) { return (x == ax && y == ay) || (x == bx && y == by); };
  return is(l.x1, l.y1) || is(l.x2, l.y2) ? 1 : 0;
}

// The continuity check's subnets: touching items merged, the disjoint test,
// the links between the subnets that stay apart, and the items freed.
#include <algorithm>
#include <new>

#include "checker/nbcont.h"
#include "console/sys/sys.h"
#include "geometry/agprim.h"

namespace {

// Whether a pin or via reaches copper on the layer.
bool reaches(const Nbpt& p, int layer) {
  // A via of mode NBVIA2 matches its two end layers only: with lay1 1 and lay2 4, layer 2 gives
  // false. Through pins and through vias fall to the default and match every layer.
  switch (p.mode) {
    case NBSURF: return layer == p.lay1;
    case NBVIA2: return layer == p.lay1 || layer == p.lay2;
    default: return true;
  }
}

// Cheap box test made before the exact geometry; points on the edge count as inside.
template <class B>
bool holds(const B& b, int32_t x, int32_t y) {
  return b.xmin <= x && x <= b.xmax && b.ymin <= y && y <= b.ymax;
}

// Boxes that merely touch overlap here, since touching copper is connected. The casts bring the
// 16-bit trace boxes and the 32-bit arc boxes to one type.
template <class A, class B>
bool overlap(const A& a, const B& b) {
  return int32_t(a.xmin) <= int32_t(b.xmax) && int32_t(b.xmin) <= int32_t(a.xmax) &&
         int32_t(a.ymin) <= int32_t(b.ymax) && int32_t(b.ymin) <= int32_t(a.ymax);
}

// The segments of a polyline (a single point is a segment of length 0).
int segments(const Nbline& l) { return std::max<int>(1, int(l.pts.size() / 2) - 1); }
// Needs at least one point. The clamp on b serves the single-point line: with n = 1, both a and b
// are 0 and the segment starts and ends at that point.
void segment(const Nbline& l, int s, int16_t* x1, int16_t* y1, int16_t* x2, int16_t* y2) {
  const size_t n = l.pts.size() / 2;
  const size_t a = size_t(s), b = std::min(size_t(s) + 1, n - 1);
  *x1 = l.pts[2 * a], *y1 = l.pts[2 * a + 1], *x2 = l.pts[2 * b], *y2 = l.pts[2 * b + 1];
}

// Stops at the first segment for which f holds. Three points give two segments, 0-1 and 1-2.
template <class F>
bool anyseg(const Nbline& l, F f) {
  for (int s = 0; s < segments(l); ++s) {
    int16_t x1, y1, x2, y2;
    segment(l, s, &x1, &y1, &x2, &y2);
    if (f(x1, y1, x2, y2)) return true;
  }
  return false;
}

}  // namespace

// Rewriting every item at once keeps the ids flat, so comparing two ids is enough to tell whether
// items are joined. The ids must be passed by value: callers pass an item's own id field, which
// changes during these loops.
int nbrelab(int16_t oldid, int16_t newid) {
  for (Nbpt& p : nbst.pts)
    if (p.id == oldid) p.id = newid;
  for (Nbline& l : nbst.lines)
    if (l.id == oldid) l.id = newid;
  for (Nbarc& a : nbst.arcs)
    if (a.id == oldid) a.id = newid;
  for (Nbpoly& g : nbst.polys)
    if (g.id == oldid) g.id = newid;
  return 0;
}

// Each stage skips pairs that already share an id, which saves the costly geometry. A merge
// carries along everything joined earlier: a pin 0 on trace 1 takes id 1, and when trace 1 then
// meets trace 2, both pin and trace become 2. Pins are joined to each other directly only through
// a shared key, otherwise through copper.
int nbmerge() {
  auto& pts = nbst.pts;
  auto& lines = nbst.lines;
  auto& arcs = nbst.arcs;
  auto& polys = nbst.polys;
  // 1. Pins of one joined-pin component.
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      if (pts[i].key != NBNOKEY && pts[i].key == pts[j].key && pts[i].id != pts[j].id)
        nbrelab(pts[i].id, pts[j].id);
  // 2. Pins and vias on copper.
  for (Nbpt& p : pts) {
    for (const Nbline& l : lines)
      if (l.id != p.id && reaches(p, l.layer) && holds(l, p.x, p.y) &&
          anyseg(l, [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
            return agptonls(x1, y1, x2, y2, p.x, p.y) < 5;
          }))
        nbrelab(p.id, l.id);
    for (const Nbpoly& g : polys)
      if (g.id != p.id && reaches(p, g.layer) && agoptpg(p.x, p.y, g.shape) != 0) nbrelab(p.id, g.id);
    for (Nbarc& a : arcs)
      if (a.id != p.id && reaches(p, a.layer) && holds(a, p.x, p.y) && agoptar(p.x, p.y, &a.arc) != 0)
        nbrelab(p.id, a.id);
  }
  // 3. Traces against traces, polygons and arcs.
  for (size_t i = 0; i < lines.size(); ++i) {
    // A reference, not a copy: l.id changes with each merge and the later comparisons need the
    // current value.
    Nbline& l = lines[i];
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const Nbline& m = lines[j];
      if (m.id == l.id || m.layer != l.layer || !overlap(l, m)) continue;
      if (anyseg(l, [&](int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2) {
            // Tries each segment of l against those of m until one pair meets, so traces of 3 and
            // 4 points cost at most 2 * 3 = 6 tests.
            return anyseg(m, [&](int16_t bx1, int16_t by1, int16_t bx2, int16_t by2) {
              return agxlsls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2) != 0;
            });
          }))
        nbrelab(l.id, m.id);
    }
    for (const Nbpoly& g : polys)
      if (g.id != l.id && g.layer == l.layer && overlap(l, *g.shape) &&
          anyseg(l, [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
            return agolspg(x1, y1, x2, y2, g.shape) != 0;
          }))
        nbrelab(l.id, g.id);
    for (Nbarc& a : arcs)
      if (a.id != l.id && a.layer == l.layer && overlap(l, a) &&
          anyseg(l, [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
            return agolsar(x1, y1, x2, y2, &a.arc) != 0;
          }))
        nbrelab(l.id, a.id);
  }
  // 4. Polygons against polygons and arcs.
  for (size_t i = 0; i < polys.size(); ++i) {
    Nbpoly& g = polys[i];
    for (size_t j = i + 1; j < polys.size(); ++j)
      if (polys[j].id != g.id && polys[j].layer == g.layer && agopgpg(g.shape, polys[j].shape) != 0)
        nbrelab(g.id, polys[j].id);
    for (Nbarc& a : arcs)
      if (a.id != g.id && a.layer == g.layer && overlap(*g.shape, a) && agoarpg(&a.arc, g.shape) != 0)
        nbrelab(g.id, a.id);
  }
  // 5. Arcs against arcs.
  for (size_t i = 0; i < arcs.size(); ++i)
    for (size_t j = i + 1; j < arcs.size(); ++j)
      if (arcs[j].id != arcs[i].id && arcs[j].layer == arcs[i].layer && overlap(arcs[i], arcs[j]) &&
          agoarar(&arcs[i].arc, &arcs[j].arc) != 0)
        nbrelab(arcs[i].id, arcs[j].id);
  return 0;
}

int nbnetchk(int* disjoint, std::vector<int16_t>* pincount) {
  *disjoint = 0;
  pincount->clear();
  // A net with at most one id cannot be split; pincount then stays empty.
  if (nbst.idcount <= 1) return NB_OK;
  try {
    pincount->assign(size_t(nbst.idcount), 0);
  } catch (const std::bad_alloc&) {
    return NB_NOMEM;
  }
  // Vias are not counted, so a subnet of copper and vias without a pin does not make the net
  // disjoint.
  for (const Nbpt& p : nbst.pts)
    if ((p.mode == NBTHRU || p.mode == NBSURF) && p.id >= 0 && p.id < nbst.idcount) ++(*pincount)[size_t(p.id)];
  // Counts of {2, 0, 1, 0} have two subnets with pins and set disjoint; {3, 0, 0, 0} does not.
  const auto with = std::count_if(pincount->begin(), pincount->end(), [](int16_t c) { return c > 0; });
  *disjoint = with >= 2;
  return NB_OK;
}

// Expects the counts from nbnetchk with the ids unchanged since, because pincount is indexed by
// id.
int nbminspn(const std::vector<int16_t>& pincount, int limit, Aglinks** links) {
  *links = nullptr;
  // The subnets with pins, numbered 0, 1, ... in the order of their ids.
  int16_t groups = 0;
  // Counts {0, 3, 0, 2} turn id 1 into 0 and id 3 into 1. A new number never exceeds the old one,
  // so it cannot clash with a pin group still to be renumbered. Items without pins keep their ids,
  // so from here on ids tell subnets apart for pins only.
  for (size_t old = 0; old < pincount.size(); ++old)
    if (pincount[old] > 0) nbrelab(int16_t(old), groups++);
  auto ispin = [](const Nbpt& p) { return p.mode == NBTHRU || p.mode == NBSURF; };
  const int n = int(std::count_if(nbst.pts.begin(), nbst.pts.end(), ispin));
  if (n < limit) {
    // Rows of x, y and id, matching the 0, 1, 2 and 3 passed to agminspn. The extra element keeps
    // the request above zero when there are no pins.
    auto* rows = static_cast<int16_t*>(sycalloc(size_t(n) * 3 + 1, sizeof(int16_t)));
    if (!rows) return NB_NOMEM;
    int r = 0;
    for (const Nbpt& p : nbst.pts)
      if (ispin(p)) rows[r++] = p.x, rows[r++] = p.y, rows[r++] = p.id;
    *links = agminspn(rows, n, 0, 1, 2, 3);
    if (syfree(rows) != 0) return NB_FREE;
    return *links ? NB_OK : NB_NOMEM;
  }
  // A chain from the first pin of each subnet to the first pin of the next.
  std::vector<const Nbpt*> first(size_t(groups), nullptr);
  // Every number below groups came from a subnet with a pin, so each slot gets filled and the
  // chain below can use it untested.
  for (const Nbpt& p : nbst.pts)
    if (ispin(p) && p.id >= 0 && p.id < groups && !first[size_t(p.id)]) first[size_t(p.id)] = &p;
  // Allocated with sycalloc because nbfremin releases both blocks with syfree. With fewer than two
  // groups, count and links are not set here and rely on the block being zeroed.
  auto* rec = static_cast<Aglinks*>(sycalloc(1, sizeof(Aglinks)));
  if (!rec) return NB_NOMEM;
  if (groups > 1) {
    rec->links = static_cast<int16_t*>(sycalloc(size_t(groups - 1) * 4, sizeof(int16_t)));
    if (!rec->links) {
      syfree(rec);
      return NB_NOMEM;
    }
    // Four numbers per link, from one first pin to the next: three groups give links 0-1 and 1-2
    // and a count of 2.
    for (int16_t k = 1; k < groups; ++k) {
      int16_t* l = rec->links + 4 * (k - 1);
      l[0] = first[size_t(k - 1)]->x, l[1] = first[size_t(k - 1)]->y;
      l[2] = first[size_t(k)]->x, l[3] = first[size_t(k)]->y;
    }
    rec->count = int16_t(groups - 1);
  }
  *links = rec;
  return NB_OK;
}

int nbfremin(Aglinks* links) {
  if (!links) return NB_OK;
  // The array goes first, as its pointer is read from the record.
  if (links->links && syfree(links->links) != 0) return NB_FREE;
  return syfree(links) != 0 ? NB_FREE : NB_OK;
}

int nbneten() {
  int rc = 0;
  for (Nbpoly& g : nbst.polys) {
    // After a failed free agfrplls is not called again, but the pointers are still dropped and the
    // lists emptied, so the next net starts without old items.
    if (rc == 0 && agfrplls(g.shape) != 0) rc = -99;
    g.shape = nullptr;
  }
  nbst.pts.clear();
  nbst.lines.clear();
  nbst.arcs.clear();
  nbst.polys.clear();
  return rc;
}

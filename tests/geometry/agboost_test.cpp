// Differential tests against an independent geometry and graph library. On
// seeded random integer shapes over the whole 16-bit coordinate range, the
// library's distances, clearances and contact classes must agree with the
// other library's answers, which are exact up to the last bits of a double,
// within the rounding that our routines take on purpose. Each tolerance is
// stated next to the check with the rule that causes it; where the other
// library's answer lies within 1e-6 of a rounding boundary either side is
// accepted. The spanning tree is checked against the graph library's Kruskal,
// once on the lengths alone and once on the heap's order of extraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/kruskal_min_spanning_tree.hpp>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "console/sys/sys.h"
#include "geometry/agarc.h"
#include "geometry/agpoly.h"
#include "geometry/agprim.h"
#include "geometry/agspan.h"

namespace bg = boost::geometry;

namespace {

using BPt = bg::model::d2::point_xy<double>;
using BSeg = bg::model::segment<BPt>;
using BBox = bg::model::box<BPt>;
using BLine = bg::model::linestring<BPt>;
using BMLine = bg::model::multi_linestring<BLine>;
using BPoly = bg::model::polygon<BPt>;

const double kEps = 1e-6;

BPt bpt(int32_t x, int32_t y) { return BPt(x, y); }
BSeg bseg(const int16_t* s) { return BSeg(bpt(s[0], s[1]), bpt(s[2], s[3])); }

// The routine's value must lie in [floor(v) - below, floor(v) + above] for
// some v within kEps of the oracle's value x, both ends held at 32767 (our
// distances saturate there).
bool near(int got, double x, int below, int above) {
  double lo = std::floor(x - kEps) - below, hi = std::floor(x + kEps) + above;
  lo = std::min(std::max(lo, 0.0), 32767.0);
  hi = std::min(std::max(hi, 0.0), 32767.0);
  return got >= lo && got <= hi;
}

// Counts the cases of one family and collects the first disagreements.
struct Tally {
  explicit Tally(const char* n) : name(n) {}
  const char* name;
  int cases = 0, bad = 0, far = 0;
  std::string first;
  void check(bool ok, double oracle, const std::string& what) {
    cases++;
    if (oracle > 20000) far++;
    if (!ok && bad++ < 6) first += std::string(name) + ": " + what + "\n";
  }
  // far: whether the family must reach distances beyond 20000.
  void report(bool wantfar = true) {
    EXPECT_EQ(bad, 0) << bad << " of " << cases << "\n" << first;
    if (wantfar) {
      EXPECT_GT(far, 0) << name << ": no case far across the range";
    }
  }
};

std::string s4(const int16_t* s) {
  return "(" + std::to_string(s[0]) + "," + std::to_string(s[1]) + ")-(" + std::to_string(s[2]) + "," +
         std::to_string(s[3]) + ")";
}
std::string num(double v) { return std::to_string(v); }

// Random shapes: small ones about the origin, ones anywhere in the range and
// far apart, and ones pressed into a corner of the range.
struct Gen {
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  int64_t in(int64_t lo, int64_t hi) { return lo + int64_t(rng() % uint64_t(hi - lo + 1)); }
  int regime() { return int(rng() % 4); }
  void pt(int reg, int16_t* x, int16_t* y) {
    switch (reg) {
      case 0: *x = int16_t(in(-300, 300)), *y = int16_t(in(-300, 300)); break;
      case 1: *x = int16_t(in(-32768, 32767)), *y = int16_t(in(-32768, 32767)); break;
      case 2: *x = int16_t(in(32767 - 600, 32767)), *y = int16_t(in(-32768, -32768 + 600)); break;
      default: *x = int16_t(in(-32768, -32768 + 600)), *y = int16_t(in(32767 - 600, 32767)); break;
    }
  }
  int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }
  void seg(int reg, int16_t* s) {
    pt(reg, &s[0], &s[1]);
    int64_t span = reg == 1 ? 40000 : 400;
    int k = int(rng() % 16);
    if (k == 0) {
      s[2] = s[0], s[3] = s[1];  // a point
    } else if (k < 4) {  // axis-parallel
      s[2] = k == 1 ? s[0] : clamp16(s[0] + in(-span, span));
      s[3] = k == 1 ? clamp16(s[1] + in(-span, span)) : s[1];
    } else {
      s[2] = clamp16(s[0] + in(-span, span));
      s[3] = clamp16(s[1] + in(-span, span));
    }
  }
  int16_t width() { return int16_t(rng() % 4 == 0 ? 0 : in(1, 600)); }
  int16_t diam(int reg) { return int16_t(in(0, reg == 1 ? 30000 : 500)); }
};

// Both segments' regimes: mostly the same, so that near pairs are common.
void pair(Gen& g, int16_t* a, int16_t* b) {
  int ra = g.regime(), rb = g.rng() % 4 ? ra : g.regime();
  g.seg(ra, a);
  g.seg(rb, b);
  if (g.rng() % 4 == 0) {  // b starts on a's line or at a's end: touching cases
    int64_t dx = a[2] - a[0], dy = a[3] - a[1];
    int64_t t = g.in(-2, 2);
    b[0] = g.clamp16(a[0] + t * dx), b[1] = g.clamp16(a[1] + t * dy);
  }
}

// ---- points, segments, rectangles, circles ---------------------------------------

TEST(Agboost, PointsSegmentsAndRectangles) {
  Gen g(101);
  Tally pp{"agdptpt"}, ps{"agdlspt"}, xs{"agxlsls"}, ss{"agdlsls"}, xr{"agxrtls"}, rs{"agdrtls"};
  for (int k = 0; k < 3000; k++) {
    int16_t a[4], b[4];
    pair(g, a, b);
    BSeg sa = bseg(a), sb = bseg(b);
    // Point distances are rounded down (floor of the square root), exactly.
    double dpp = bg::distance(bpt(a[0], a[1]), bpt(b[0], b[1]));
    pp.check(near(agdptpt(a[0], a[1], b[0], b[1]), dpp, 0, 0), dpp, s4(a) + " " + s4(b));
    // Point to segment: the ends' distances are rounded down, the foot on an
    // oblique segment is the perpendicular distance truncated: the floor.
    double dps = bg::distance(bpt(b[0], b[1]), sa);
    ps.check(near(agdlspt(a[0], a[1], a[2], a[3], b[0], b[1]), dps, 0, 0), dps,
             s4(a) + " pt " + num(b[0]) + "," + num(b[1]) + " oracle " + num(dps));
    // Meeting of two segments is decided in exact integers: no tolerance.
    bool meet = bg::intersects(sa, sb);
    xs.check(agxlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]) == int(meet), meet ? 0 : 1, s4(a) + " " + s4(b));
    // Segment distance: 0 when they meet, else the least of four rounded-down
    // point distances, which is the floor of the least.
    double dss = bg::distance(sa, sb);
    ss.check(near(agdlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]), dss, 0, 0), dss,
             s4(a) + " " + s4(b) + " oracle " + num(dss));
    // b's box as a rectangle.
    int16_t x0 = std::min(b[0], b[2]), x1 = std::max(b[0], b[2]), y0 = std::min(b[1], b[3]), y1 = std::max(b[1], b[3]);
    BBox box(bpt(x0, y0), bpt(x1, y1));
    bool hit = bg::intersects(sa, box);
    xr.check(agxrtls(x0, y0, x1, y1, a[0], a[1], a[2], a[3]) == int(hit), hit ? 0 : 1, s4(a) + " box " + s4(b));
    double drs = bg::distance(sa, box);
    rs.check(near(agdrtls(x0, y0, x1, y1, a[0], a[1], a[2], a[3]), drs, 0, 0), drs,
             s4(a) + " box " + s4(b) + " oracle " + num(drs));
  }
  pp.report();
  ps.report();
  xs.report(false);
  ss.report();
  xr.report(false);
  rs.report();
}

TEST(Agboost, ClearancesAndSegmentAgainstCircle) {
  Gen g(202);
  Tally cl{"agclsls"}, cc{"agclsci"}, oc{"agolsci"};
  int classes[3] = {0, 0, 0};
  for (int k = 0; k < 3000; k++) {
    int16_t a[4], b[4];
    pair(g, a, b);
    int16_t wa = g.width(), wb = g.width();
    BSeg sa = bseg(a), sb = bseg(b);
    // Clearance: the rounded-down distance less the sum of the widths halved
    // toward zero. Against the exact max(0, D - (wa + wb) / 2) that is the
    // floor, or 1 above it when the sum is odd (the half unit is dropped). A
    // distance beyond 32767 is held there before the widths come off.
    double d = bg::distance(sa, sb);
    double exact = std::max(0.0, std::min(d, 32767.0) - (wa + wb) / 2.0);
    int odd = (wa + wb) & 1;
    cl.check(near(agclsls(a[0], a[1], a[2], a[3], wa, b[0], b[1], b[2], b[3], wb), exact, 0, odd), d,
             s4(a) + " w" + num(wa) + " " + s4(b) + " w" + num(wb) + " oracle " + num(exact));
    // A wide segment against a circle (centre b's start, diameter wb): the
    // same rule with the diameter as the second width.
    int reg = g.regime();
    int16_t dia = g.diam(reg);
    double dc = bg::distance(bpt(b[0], b[1]), sa);
    exact = std::max(0.0, std::min(dc, 32767.0) - (wa + dia) / 2.0);
    odd = (wa + dia) & 1;
    cc.check(near(agclsci(a[0], a[1], a[2], a[3], wa, b[0], b[1], dia), exact, 0, odd), dc,
             s4(a) + " w" + num(wa) + " c " + num(b[0]) + "," + num(b[1]) + " d" + num(dia));
    // Contact class of a segment and a circle. The circle is the one of
    // squared radius R = (d * d + 3) >> 2 (for an odd d = 2k + 1 that is
    // k * k + k + 1, a little over (d / 2)^2). The segment's squared distance
    // to the centre is truncated, so one whose exact squared distance E lies
    // in (R, R + 1) still touches (1) where the exact class is 0 apart.
    int64_t rr = (int64_t(dia) * dia + 3) >> 2;
    double e = dc * dc;
    auto sq = [&](int16_t x, int16_t y) { return (int64_t(x) - b[0]) * (x - b[0]) + (int64_t(y) - b[1]) * (y - b[1]); };
    int want = e > rr ? 0 : (sq(a[0], a[1]) < rr && sq(a[2], a[3]) < rr) ? 2 : 1;
    int got = agolsci(a[0], a[1], a[2], a[3], b[0], b[1], dia);
    bool ok = got == want || (e > rr - 1e-6 * rr - kEps && e < rr + 1 + 1e-6 * rr && got == 1 && want == 0);
    classes[want]++;
    oc.check(ok, dc, s4(a) + " c " + num(b[0]) + "," + num(b[1]) + " d" + num(dia) + " got " + num(got) + " want " + num(want));
  }
  cl.report();
  cc.report();
  oc.report(false);
  EXPECT_GT(classes[0], 0);
  EXPECT_GT(classes[1], 0);
  EXPECT_GT(classes[2], 0);
}

// ---- arcs ---------------------------------------------------------------------------

// An arc as the oracle sees it: the clockwise piece of the circle about the
// centre through the start, from the start's direction to the end's, as a
// line string fine enough that no point of the arc lies more than kSag from
// it. The end point itself may lie off that circle (the radius is taken from
// the start); `off` is how far.
const double kSag = 0.02;
struct OArc {
  Agarc a;
  BLine line;
  double r, off;
};

bool makearc(Gen& g, int reg, OArc* o) {
  Agarc& a = o->a;
  a = Agarc{};
  g.pt(reg, &a.cx, &a.cy);
  double r = double(g.in(2, reg == 1 ? 20000 : 500));
  double t0 = double(g.rng()) / 4294967296.0 * 2 * M_PI, t1 = double(g.rng()) / 4294967296.0 * 2 * M_PI;
  double sx = std::round(a.cx + r * std::cos(t0)), sy = std::round(a.cy + r * std::sin(t0));
  double ex = std::round(a.cx + r * std::cos(t1)), ey = std::round(a.cy + r * std::sin(t1));
  for (double v : {sx, sy, ex, ey})
    if (v < -32768 || v > 32767) return false;
  a.x1 = int16_t(sx), a.y1 = int16_t(sy);
  bool full = g.rng() % 10 == 0;
  if (full) a.x2 = a.x1, a.y2 = a.y1;
  else a.x2 = int16_t(ex), a.y2 = int16_t(ey);
  if (a.x1 == a.cx && a.y1 == a.cy) return false;
  double dx1 = a.x1 - a.cx, dy1 = a.y1 - a.cy, dx2 = a.x2 - a.cx, dy2 = a.y2 - a.cy;
  // Ends whose directions nearly coincide without being equal make the sweep
  // depend on rounding (nearly nothing or nearly a full turn): left out.
  if (!full && std::fabs(dx1 * dy2 - dx2 * dy1) < 1e-3 * std::hypot(dx1, dy1) * std::hypot(dx2, dy2)) return false;
  a.width = g.width();
  o->r = std::hypot(dx1, dy1);
  o->off = full ? 0 : std::fabs(std::hypot(dx2, dy2) - o->r);
  double a0 = std::atan2(dy1, dx1), sweep = 2 * M_PI;
  if (!full) {
    sweep = a0 - std::atan2(dy2, dx2);
    while (sweep <= 0) sweep += 2 * M_PI;
  }
  double step = 2 * std::acos(1 - kSag / o->r);
  int n = std::max(2, int(std::ceil(sweep / step)) + 1);
  o->line.clear();
  for (int i = 0; i < n; i++) {
    double t = a0 - sweep * i / (n - 1);
    o->line.push_back(BPt(a.cx + o->r * std::cos(t), a.cy + o->r * std::sin(t)));
  }
  return true;
}

TEST(Agboost, SegmentAndArcDistancesAndClearances) {
  Gen g(303);
  Tally da{"agdlsar"}, ca{"agclsar"}, pa{"agdptar"};
  for (int k = 0; k < 1500;) {
    int reg = g.regime();
    OArc o;
    if (!makearc(g, reg, &o)) continue;
    k++;
    int16_t s[4];
    g.seg(g.rng() % 4 ? reg : g.regime(), s);
    if (g.rng() % 3 == 0) {  // a segment through the arc's neighbourhood
      s[0] = g.clamp16(o.a.cx + g.in(-int64_t(o.r) - 50, int64_t(o.r) + 50));
      s[1] = g.clamp16(o.a.cy + g.in(-int64_t(o.r) - 50, int64_t(o.r) + 50));
    }
    BSeg bs = bseg(s);
    // The routine works from the radius rounded down and the centre's
    // distances rounded down, each less than 1 under its exact value, and
    // takes the square root of the square rounded down: it may lie up to 2
    // under the exact distance and 1 over it. An end of the arc is where the
    // record has it, up to `off` from the oracle's circle. The line string
    // stands kSag off the arc.
    int tol = int(std::ceil(o.off + kSag));
    double d = bg::distance(bs, o.line);
    std::string what = s4(s) + " arc (" + num(o.a.x1) + "," + num(o.a.y1) + ")->(" + num(o.a.x2) + "," + num(o.a.y2) +
                       ") c(" + num(o.a.cx) + "," + num(o.a.cy) + ") oracle " + num(d);
    Agarc a = o.a;
    da.check(near(agdlsar(s[0], s[1], s[2], s[3], &a), d, 2 + tol, 1 + tol), d, what);
    // The clearance subtracts (w + arc width) / 2 truncated: 1 more above.
    int16_t w = g.width();
    double exact = std::max(0.0, std::min(d, 32767.0) - (w + a.width) / 2.0);
    ca.check(near(agclsar(s[0], s[1], s[2], s[3], w, &a), exact, 2 + tol, 2 + tol), d, what + " w" + num(w));
    double dp = bg::distance(bpt(s[0], s[1]), o.line);
    pa.check(near(agdptar(s[0], s[1], &a), dp, 2 + tol, 1 + tol), dp, what);
  }
  da.report();
  ca.report();
  pa.report();
}

// ---- polygons with voids ---------------------------------------------------------------

// A polygon with ring voids, as Agnode list and as the oracle's polygon.
struct Pg {
  std::vector<std::vector<int16_t>> rings;  // outline, then voids
  std::vector<Agnode> nodes;
  BPoly poly, outline;  // with its voids, and the outline alone
  BMLine boundary;      // every ring as a closed line string
  const Agnode* list() { return nodes.data(); }
  void build() {
    nodes.assign(rings.size(), Agnode{});
    poly = BPoly();
    outline = BPoly();
    boundary.clear();
    for (size_t k = 0; k < rings.size(); k++) {
      Agnode& n = nodes[k];
      n.type = k ? PEPGVOID : PEPOLY;
      n.count = int16_t(rings[k].size() / 2);
      n.points = rings[k].data();
      if (k + 1 < rings.size()) n.next = &nodes[k + 1];
      agbbnode(&n);
      BLine l;
      bg::model::ring<BPt> r;
      for (size_t i = 0; i <= rings[k].size() / 2; i++) {
        size_t j = i % (rings[k].size() / 2);
        l.push_back(bpt(rings[k][2 * j], rings[k][2 * j + 1]));
        r.push_back(bpt(rings[k][2 * j], rings[k][2 * j + 1]));
      }
      boundary.push_back(l);
      if (k == 0) {
        poly.outer() = r;
        outline.outer() = r;
      } else {
        poly.inners().push_back(r);
      }
    }
    bg::correct(poly);
    bg::correct(outline);
  }
};

// A star-shaped ring of n vertices about (cx, cy) with radii in [r / 3, r].
std::vector<int16_t> starring(Gen& g, int64_t cx, int64_t cy, int64_t r, int n) {
  std::vector<double> ang(n);
  for (double& a : ang) a = double(g.rng()) / 4294967296.0 * 2 * M_PI;
  std::sort(ang.begin(), ang.end());
  std::vector<int16_t> v;
  for (double t : ang) {
    double rr = double(g.in(std::max<int64_t>(1, r / 3), r));
    v.push_back(g.clamp16(std::llround(cx + rr * std::cos(t))));
    v.push_back(g.clamp16(std::llround(cy + rr * std::sin(t))));
  }
  return v;
}

// A random valid polygon (by both libraries' rules) with up to three voids.
void makepg(Gen& g, int reg, int64_t r, Pg* p) {
  for (;;) {
    int16_t cx, cy;
    g.pt(reg, &cx, &cy);
    p->rings.assign(1, starring(g, cx, cy, r, int(g.in(4, 12))));
    int nv = int(g.in(0, 3));
    for (int k = 0; k < nv; k++) {
      int64_t vr = std::max<int64_t>(2, r / int(g.in(5, 12)));
      p->rings.push_back(starring(g, cx + g.in(-r / 2, r / 2), cy + g.in(-r / 2, r / 2), vr, int(g.in(3, 6))));
    }
    p->build();
    if (agchkpg(p->list()) == AGPGOK && bg::is_valid(p->poly)) return;
  }
}

int64_t pgradius(Gen& g, int reg) { return reg == 1 ? g.in(200, 15000) : g.in(10, 250); }

// A point near the polygon: in its box with a margin, on a vertex, or on an
// edge at a lattice point.
void nearpoint(Gen& g, const Pg& p, int16_t* x, int16_t* y) {
  const Agnode* o = &p.nodes[0];
  int k = int(g.rng() % 8);
  const std::vector<int16_t>& ring = p.rings[g.rng() % p.rings.size()];
  size_t n = ring.size() / 2, i = g.rng() % n, j = (i + 1) % n;
  if (k == 0) {
    *x = ring[2 * i], *y = ring[2 * i + 1];
  } else if (k == 1) {
    int64_t dx = ring[2 * j] - ring[2 * i], dy = ring[2 * j + 1] - ring[2 * i + 1];
    int64_t gcd = std::gcd(std::abs(dx), std::abs(dy));
    int64_t t = gcd ? g.in(0, gcd) : 0;
    *x = int16_t(ring[2 * i] + (gcd ? dx / gcd * t : 0));
    *y = int16_t(ring[2 * i + 1] + (gcd ? dy / gcd * t : 0));
  } else {
    int64_t mx = (int64_t(o->xmax) - o->xmin) / 4 + 2, my = (int64_t(o->ymax) - o->ymin) / 4 + 2;
    *x = g.clamp16(g.in(o->xmin - mx, o->xmax + mx));
    *y = g.clamp16(g.in(o->ymin - my, o->ymax + my));
  }
}

TEST(Agboost, PointsSegmentsAndCirclesAgainstPolygonsWithVoids) {
  Gen g(404);
  Tally tp{"agoptpg"}, tl{"agolspg"}, tc{"agocipg"}, dy{"agdpyci"};
  int seen[3][3] = {};
  for (int k = 0; k < 400; k++) {
    int reg = g.regime();
    Pg p;
    makepg(g, reg, pgradius(g, reg), &p);
    for (int m = 0; m < 6; m++) {
      // A point: exact integer decisions, no tolerance.
      int16_t x, y;
      nearpoint(g, p, &x, &y);
      BPt q = bpt(x, y);
      int want = bg::distance(q, p.boundary) == 0 ? 1 : bg::within(q, p.poly) ? 2 : 0;
      int got = agoptpg(x, y, p.list());
      seen[0][want]++;
      tp.check(got == want, 0, "pt " + num(x) + "," + num(y) + " got " + num(got) + " want " + num(want));
      // A segment between two such points: 1 when it meets an outline, else
      // 2 when it lies in copper, 0 when outside or in a void. Exact.
      int16_t s[4] = {x, y, 0, 0};
      nearpoint(g, p, &s[2], &s[3]);
      BSeg bs = bseg(s);
      want = bg::intersects(bs, p.boundary) ? 1 : bg::within(bpt(s[0], s[1]), p.poly) ? 2 : 0;
      got = agolspg(s[0], s[1], s[2], s[3], p.list());
      seen[1][want]++;
      tl.check(got == want, 0, s4(s) + " got " + num(got) + " want " + num(want));
      // A circle about a third point: 1 when an outline comes within its
      // radius, else 2 when its centre lies in copper, else 0. The circle is
      // the one of squared radius R = (d * d + 3) >> 2, and an edge's squared
      // distance to the centre is truncated before it is compared with R, so
      // an outline whose exact squared distance lies in (R, R + 1) touches.
      int16_t cx, cy;
      nearpoint(g, p, &cx, &cy);
      int64_t rx = (int64_t(p.nodes[0].xmax) - p.nodes[0].xmin) / 2;
      int16_t d = int16_t(std::min<int64_t>(32767, g.in(0, 2 * rx / 3 + 4)));
      int64_t rr = (int64_t(d) * d + 3) >> 2;
      double e = bg::distance(bpt(cx, cy), p.boundary);
      e *= e;
      want = e <= rr ? 1 : bg::within(bpt(cx, cy), p.poly) ? 2 : 0;
      got = agocipg(cx, cy, d, p.list());
      seen[2][want]++;
      bool ok = got == want || (got == 1 && e > rr - 1e-6 * rr - kEps && e < rr + 1 + 1e-6 * rr);
      tc.check(ok, 0, "c " + num(cx) + "," + num(cy) + " d" + num(d) + " got " + num(got) + " want " + num(want) +
                          " e " + num(e) + " R " + num(double(rr)));
      // Distance from the outline's edges to the circle's outline: per edge
      // the gap outside the circle (edge distance less the radius), or inside
      // it (the radius less the farther end's distance), or 0 across it; the
      // least over the edges. The routine halves the diameter rounding up and
      // rounds the square roots down, so it lies within 2 of the exact gap.
      const std::vector<int16_t>& v = p.rings[0];
      size_t n = v.size() / 2;
      double rad = d / 2.0, gap = INFINITY;
      for (size_t i = 0; i < n; i++) {
        size_t j = (i + 1) % n;
        int16_t es[4] = {v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1]};
        double dn = bg::distance(bpt(cx, cy), bseg(es));
        double df = std::max(bg::distance(bpt(cx, cy), bpt(es[0], es[1])), bg::distance(bpt(cx, cy), bpt(es[2], es[3])));
        gap = std::min(gap, dn >= rad ? dn - rad : df <= rad ? rad - df : 0.0);
      }
      dy.check(near(agdpyci(int(n), v.data(), cx, cy, d), gap, 2, 2), gap,
               "c " + num(cx) + "," + num(cy) + " d" + num(d) + " oracle " + num(gap));
    }
  }
  tp.report(false);
  tl.report(false);
  tc.report(false);
  dy.report(false);
  for (auto& row : seen)
    for (int c : row) EXPECT_GT(c, 0);
}

TEST(Agboost, PolygonAgainstPolygon) {
  Gen g(505);
  Tally t{"agopgpg"};
  int seen[3] = {0, 0, 0};
  for (int k = 0; k < 600; k++) {
    int reg = g.regime();
    Pg q, p;
    int64_t r = pgradius(g, reg);
    makepg(g, reg, r, &q);
    // P: small, about a point near Q (often inside Q or one of its voids),
    // or large enough to hold Q.
    int16_t x, y;
    nearpoint(g, q, &x, &y);
    int64_t pr = g.rng() % 5 == 0 ? 3 * r : std::max<int64_t>(3, r / int(g.in(2, 20)));
    for (;;) {
      p.rings.assign(1, starring(g, x, y, pr, int(g.in(3, 8))));
      if (g.rng() % 3 == 0)
        p.rings.push_back(starring(g, x + g.in(-pr / 3, pr / 3), y + g.in(-pr / 3, pr / 3), std::max<int64_t>(2, pr / 4), 4));
      p.build();
      if (agchkpg(p.list()) == AGPGOK && bg::is_valid(p.poly)) break;
    }
    // 0 apart (also when one lies in a void of the other), 1 touching or
    // crossing (or Q inside P), 2 P inside Q. "Inside" is P's outline inside
    // Q: P's own voids are not looked at, so P inside Q with one of Q's
    // voids inside a void of P is 1, not 2. Exact decisions throughout.
    int want;
    if (!bg::intersects(p.poly, q.poly)) want = 0;
    else if (bg::intersects(p.boundary, q.boundary)) want = 1;
    else if (bg::within(p.outline, q.poly)) want = 2;
    else want = 1;
    int got = agopgpg(p.list(), q.list());
    seen[want]++;
    t.check(got == want, 0, "round " + num(k) + " got " + num(got) + " want " + num(want));
  }
  t.report(false);
  for (int c : seen) EXPECT_GT(c, 0);
}

// ---- spanning tree -------------------------------------------------------------------------

struct Links {
  Aglinks* r;
  explicit Links(Aglinks* p) : r(p) {}
  ~Links() {
    if (r) {
      if (r->links) syfree(r->links);
      syfree(r);
    }
  }
};

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int64_t>>;
using GEdge = boost::graph_traits<Graph>::edge_descriptor;

// Candidate connection between rows i > j, its length and the extraction
// rank the heap gives it.
struct Cand {
  int i, j;
  int64_t len, rank;
};

// The order in which the heap hands out the candidates: a two-child min-heap
// keyed on the length, built by sifting every position from the last to the
// first, where a child replaces its parent only when strictly shorter (the
// left child tried first); each extraction swaps the root with the last
// position, shrinks the heap and sifts the new root down.
void heaprank(std::vector<Cand>& c) {
  std::vector<int> h(c.size());
  for (size_t k = 0; k < h.size(); k++) h[k] = int(k);
  auto sift = [&](int n, int p) {
    for (;;) {
      int b = p, l = 2 * p + 1, r = 2 * p + 2;
      if (l < n && c[h[l]].len < c[h[b]].len) b = l;
      if (r < n && c[h[r]].len < c[h[b]].len) b = r;
      if (b == p) return;
      std::swap(h[p], h[b]);
      p = b;
    }
  };
  int n = int(h.size());
  for (int p = n - 1; p >= 0; p--) sift(n, p);
  for (int rank = 0; n > 0; rank++) {
    std::swap(h[0], h[n - 1]);
    n--;
    sift(n, 0);
    c[h[n]].rank = rank;
  }
}

TEST(Agboost, SpanningTreeAgainstKruskal) {
  std::mt19937 rng(606);
  int withties = 0;
  for (int round = 0; round < 150; round++) {
    int n = 2 + int(rng() % 70);
    int span = round % 3 == 0 ? 32767 : round % 3 == 1 ? 2000 : 15;  // small spans make many ties
    std::vector<int16_t> rows(3 * size_t(n));
    for (int i = 0; i < n; i++) {
      bool dup;
      do {  // distinct points, so that a link's ends name their rows
        rows[3 * i] = int16_t(int(rng() % (2 * span + 1)) - span);
        rows[3 * i + 1] = int16_t(int(rng() % (2 * span + 1)) - span);
        dup = false;
        for (int j = 0; j < i && !dup; j++) dup = rows[3 * j] == rows[3 * i] && rows[3 * j + 1] == rows[3 * i + 1];
      } while (dup);
    }
    // Numbered groups 0 .. k - 1 without gaps, some rows alone (negative).
    int k = 1 + int(rng() % n);
    std::vector<int> group(n);
    for (int i = 0; i < n; i++) group[i] = i < k ? i : int(rng() % k);
    std::shuffle(group.begin(), group.end(), rng);
    int ngroups = k;
    for (int i = 0; i < n; i++) {
      if (rng() % 8 == 0 && std::count(group.begin(), group.end(), group[i]) > 1) {
        rows[3 * i + 2] = -1;
        group[i] = -1;
      } else {
        rows[3 * i + 2] = int16_t(group[i]);
      }
    }
    // The negative rows take the numbers after the numbered groups, in row order.
    std::vector<int> label(n);
    for (int i = 0; i < n; i++) label[i] = group[i] >= 0 ? group[i] : ngroups++;
    // Candidates in generation order: every pair of rows of different raw
    // groups (or either alone), Manhattan lengths.
    std::vector<Cand> cand;
    for (int i = 1; i < n; i++)
      for (int j = 0; j < i; j++)
        if (group[i] != group[j] || group[i] < 0)
          cand.push_back({i, j, std::abs(rows[3 * i] - rows[3 * j]) + std::abs(rows[3 * i + 1] - rows[3 * j + 1]), 0});
    heaprank(cand);

    Links l(agminspn(rows.data(), n, 0, 1, 2, 3));
    ASSERT_NE(l.r, nullptr) << "round " << round;
    ASSERT_EQ(l.r->count, ngroups - 1) << "round " << round;

    // The oracle's tree on the lengths alone: the same total, and the same
    // lengths one by one (every minimum spanning tree has them).
    Graph glen(ngroups), grank(ngroups);
    for (const Cand& c : cand) {
      boost::add_edge(label[c.i], label[c.j], c.len, glen);
      boost::add_edge(label[c.i], label[c.j], c.rank, grank);
    }
    std::vector<GEdge> tree;
    boost::kruskal_minimum_spanning_tree(glen, std::back_inserter(tree));
    ASSERT_EQ(int(tree.size()), ngroups - 1);
    std::vector<int64_t> want, got;
    for (const GEdge& e : tree) want.push_back(boost::get(boost::edge_weight, glen, e));
    for (int t = 0; t < l.r->count; t++) {
      const int16_t* lk = l.r->links + 4 * t;
      got.push_back(std::abs(lk[0] - lk[2]) + std::abs(lk[1] - lk[3]));
    }
    std::sort(want.begin(), want.end());
    std::vector<int64_t> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, want) << "round " << round;
    withties += std::adjacent_find(want.begin(), want.end()) != want.end();

    // Ties are taken in the heap's order: the oracle's tree over the
    // extraction ranks (all distinct) is the routine's tree, and the links
    // come last-extracted first.
    std::vector<GEdge> ranked;
    boost::kruskal_minimum_spanning_tree(grank, std::back_inserter(ranked));
    std::vector<int64_t> ranks;
    for (const GEdge& e : ranked) ranks.push_back(boost::get(boost::edge_weight, grank, e));
    std::sort(ranks.rbegin(), ranks.rend());
    std::vector<const Cand*> byrank(cand.size());
    for (const Cand& c : cand) byrank[c.rank] = &c;
    ASSERT_EQ(int(ranks.size()), l.r->count);
    for (int t = 0; t < l.r->count; t++) {
      const Cand& c = *byrank[ranks[t]];
      const int16_t* lk = l.r->links + 4 * t;
      EXPECT_EQ(std::vector<int16_t>(lk, lk + 4),
                (std::vector<int16_t>{rows[3 * c.i], rows[3 * c.i + 1], rows[3 * c.j], rows[3 * c.j + 1]}))
          << "round " << round << " link " << t;
    }
  }
  EXPECT_GT(withties, 20);
}

}  // namespace

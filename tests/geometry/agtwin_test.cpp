// Brute-force twins of the distance routines: both shapes are sampled densely
// along their outlines (an arc along its sweep), the closest sample pairs are
// refined by a local search, and the routine's distance must lie within its
// rounding of that minimum -- over random shapes with a fixed seed, small
// ones and ones pressed against both ends of the 16-bit range, where the
// distances saturate at 32767.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "geometry/agarc.h"
#include "geometry/agpoly.h"
#include "geometry/agprim.h"

namespace {

struct P {
  double x, y;
};

// A shape as a curve made of smooth pieces, each over u in [0, 1]: a point,
// a segment, the edges of a ring, a circle, or an arc along its sweep.
struct Curve {
  enum Kind { POINT, SEGMENT, RING, CIRCLE, ARC } kind;
  std::vector<P> v;      // the point, the segment's ends or the ring's vertices
  P c{0, 0};             // circle or arc centre
  double r = 0;          // radius
  double a0 = 0, sweep = 0;  // arc: start angle, clockwise sweep
  int pieces() const { return kind == RING ? int(v.size()) : 1; }
  P at(int piece, double u) const {
    switch (kind) {
      case POINT: return v[0];
      case SEGMENT: return {v[0].x + u * (v[1].x - v[0].x), v[0].y + u * (v[1].y - v[0].y)};
      case RING: {
        const P& a = v[piece];
        const P& b = v[(piece + 1) % v.size()];
        return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
      }
      case CIRCLE: return {c.x + r * std::cos(2 * M_PI * u), c.y + r * std::sin(2 * M_PI * u)};
      case ARC: {
        double a = a0 - u * sweep;
        return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
      }
    }
    return v[0];
  }
  int samples() const { return kind == POINT ? 1 : 33; }
};

double dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Sample points of a curve, piece by piece.
std::vector<P> sample(const Curve& c) {
  std::vector<P> s;
  int k = c.samples();
  for (int p = 0; p < c.pieces(); p++)
    for (int i = 0; i < k; i++) s.push_back(c.at(p, k == 1 ? 0 : double(i) / (k - 1)));
  return s;
}

// Length of one piece of a curve.
double piecelen(const Curve& c, int piece) {
  switch (c.kind) {
    case Curve::POINT: return 0;
    case Curve::SEGMENT: return dist(c.v[0], c.v[1]);
    case Curve::RING: return dist(c.v[piece], c.v[(piece + 1) % c.v.size()]);
    case Curve::CIRCLE: return 2 * M_PI * c.r;
    case Curve::ARC: return c.sweep * c.r;
  }
  return 0;
}

// Least value of a distance f over the curve: f at the samples of every
// piece, then a golden-section search about every local minimum of the
// sampled values (the pieces' ends included) that could still hold a lower
// value -- f changes no faster than the position along the curve, so a
// sample more than half a spacing above the best cannot.
template <class F>
double minover(const Curve& c, const std::vector<P>& pts, F f) {
  const int k = c.samples();
  std::vector<double> val(pts.size());
  double best = INFINITY;
  for (size_t i = 0; i < pts.size(); i++) best = std::min(best, val[i] = f(pts[i]));
  if (k == 1) return best;
  for (int p = 0; p < c.pieces(); p++) {
    const double* v = &val[size_t(p) * k];
    const double half = piecelen(c, p) / (k - 1) / 2;
    for (int i = 0; i < k; i++) {
      if ((i > 0 && v[i - 1] < v[i]) || (i + 1 < k && v[i + 1] < v[i])) continue;
      if (v[i] - half >= best) continue;
      double lo = double(std::max(i - 1, 0)) / (k - 1), hi = double(std::min(i + 1, k - 1)) / (k - 1);
      const double g = 0.6180339887498949;
      double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
      double f1 = f(c.at(p, x1)), f2 = f(c.at(p, x2));
      for (int it = 0; it < 24; it++) {
        if (f1 < f2) {
          hi = x2, x2 = x1, f2 = f1;
          x1 = hi - g * (hi - lo);
          f1 = f(c.at(p, x1));
        } else {
          lo = x1, x1 = x2, f1 = f2;
          x2 = lo + g * (hi - lo);
          f2 = f(c.at(p, x2));
        }
      }
      best = std::min({best, f1, f2});
    }
  }
  return best;
}

// Least distance between two curves: over the samples of A, the least
// distance to B found the same way over B's samples.
double twin(const Curve& a, const Curve& b) {
  std::vector<P> sa = sample(a), sb = sample(b);
  return minover(a, sa, [&](P p) { return minover(b, sb, [&](P q) { return dist(p, q); }); });
}

// Least distance from a curve to a filled shape given by its distance field.
template <class F>
double twinfilled(const Curve& a, F field) {
  return minover(a, sample(a), field);
}

// ---- random shapes ------------------------------------------------------------

struct Gen {
  std::mt19937 rng{20261226};
  int64_t in(int64_t lo, int64_t hi) { return lo + int64_t(rng() % uint64_t(hi - lo + 1)); }
  // Coordinate regimes: small shapes about the origin, shapes pressed into
  // the upper or the lower end of the range, anywhere, and a mixed corner.
  int regime() { return int(rng() % 5); }
  void box(int reg, int64_t* x0, int64_t* x1, int64_t* y0, int64_t* y1) {
    switch (reg) {
      case 0: *x0 = *y0 = -300, *x1 = *y1 = 300; break;
      case 1: *x0 = *y0 = 32767 - 700, *x1 = *y1 = 32767; break;
      case 2: *x0 = *y0 = -32768, *x1 = *y1 = -32768 + 700; break;
      case 3: *x0 = *y0 = -32768, *x1 = *y1 = 32767; break;
      default: *x0 = 32767 - 700, *x1 = 32767, *y0 = -32768, *y1 = -32768 + 700; break;
    }
  }
  void pt(int reg, int16_t* x, int16_t* y) {
    int64_t x0, x1, y0, y1;
    box(reg, &x0, &x1, &y0, &y1);
    *x = int16_t(in(x0, x1));
    *y = int16_t(in(y0, y1));
  }
  int64_t span(int reg) { return reg == 3 ? 30000 : 600; }
  // A point near (x, y), within the range.
  void near(int reg, int16_t x, int16_t y, int16_t* nx, int16_t* ny) {
    int64_t s = span(reg);
    *nx = int16_t(std::clamp<int64_t>(x + in(-s, s), -32768, 32767));
    *ny = int16_t(std::clamp<int64_t>(y + in(-s, s), -32768, 32767));
  }
  void seg(int reg, int16_t* s) {
    pt(reg, &s[0], &s[1]);
    if (rng() % 16 == 0) {
      s[2] = s[0], s[3] = s[1];
    } else {
      near(reg, s[0], s[1], &s[2], &s[3]);
    }
  }
  int16_t diam(int reg) { return int16_t(in(0, reg == 3 ? 20000 : 500)); }
  std::vector<int16_t> ring(int reg) {
    int n = int(in(3, 6));
    std::vector<int16_t> v(2 * n);
    pt(reg, &v[0], &v[1]);
    for (int i = 1; i < n; i++) near(reg, v[0], v[1], &v[2 * i], &v[2 * i + 1]);
    return v;
  }
  Agarc arc(int reg) {
    for (;;) {
      Agarc a{};
      pt(reg, &a.cx, &a.cy);
      double r = double(in(1, reg == 3 ? 25000 : 400));
      double t0 = double(rng()) / 4294967296.0 * 2 * M_PI, t1 = double(rng()) / 4294967296.0 * 2 * M_PI;
      double sx = std::round(a.cx + r * std::cos(t0)), sy = std::round(a.cy + r * std::sin(t0));
      double ex = std::round(a.cx + r * std::cos(t1)), ey = std::round(a.cy + r * std::sin(t1));
      if (std::max({std::fabs(sx), std::fabs(sy), std::fabs(ex), std::fabs(ey)}) > 32767 ||
          sx < -32768 || sy < -32768 || ex < -32768 || ey < -32768)
        continue;
      a.x1 = int16_t(sx), a.y1 = int16_t(sy);
      if (rng() % 10 == 0) a.x2 = a.x1, a.y2 = a.y1;  // full circle
      else a.x2 = int16_t(ex), a.y2 = int16_t(ey);
      if (a.x1 == a.cx && a.y1 == a.cy) continue;
      // Keep ends whose directions differ clearly or coincide exactly, so
      // that the sweep the twin samples is the routine's.
      double dx1 = a.x1 - a.cx, dy1 = a.y1 - a.cy, dx2 = a.x2 - a.cx, dy2 = a.y2 - a.cy;
      double cr = dx1 * dy2 - dx2 * dy1;
      bool same = a.x1 == a.x2 && a.y1 == a.y2;
      if (!same && std::fabs(cr) < 1e-3 * std::hypot(dx1, dy1) * std::hypot(dx2, dy2)) continue;
      a.width = 0;
      a.flags = 0;
      return a;
    }
  }
};

Curve point(int16_t x, int16_t y) { return {Curve::POINT, {{double(x), double(y)}}}; }
Curve segment(const int16_t* s) {
  return {Curve::SEGMENT, {{double(s[0]), double(s[1])}, {double(s[2]), double(s[3])}}};
}
Curve ringc(const std::vector<int16_t>& v) {
  Curve c{Curve::RING, {}};
  for (size_t i = 0; i < v.size(); i += 2) c.v.push_back({double(v[i]), double(v[i + 1])});
  return c;
}
Curve circle(int16_t cx, int16_t cy, int16_t d) {
  Curve c{Curve::CIRCLE, {{0, 0}}};
  c.c = {double(cx), double(cy)};
  c.r = d / 2.0;
  return c;
}
Curve arccurve(const Agarc& a) {
  Curve c{Curve::ARC, {{0, 0}}};
  c.c = {double(a.cx), double(a.cy)};
  double dx1 = a.x1 - a.cx, dy1 = a.y1 - a.cy, dx2 = a.x2 - a.cx, dy2 = a.y2 - a.cy;
  c.r = std::hypot(dx1, dy1);
  c.a0 = std::atan2(dy1, dx1);
  if (a.x1 == a.x2 && a.y1 == a.y2) {
    c.sweep = 2 * M_PI;
  } else {
    double s = c.a0 - std::atan2(dy2, dx2);
    while (s < 0) s += 2 * M_PI;
    while (s >= 2 * M_PI) s -= 2 * M_PI;
    c.sweep = s;
  }
  return c;
}

// Checks a routine's value against the twin's minimum: the routine may lie
// up to `below` under it and `above` over it; both are held at 32767.
struct Tally {
  const char* name;
  int cases = 0, bad = 0, saturated = 0;
  std::string first = "";
  void check(double twinmin, int routine, double below, double above, const std::string& what) {
    cases++;
    double want = std::min(twinmin, 32767.0);
    if (want >= 32767) saturated++;
    if (routine < 0 || routine > 32767 || routine < want - below - 1e-6 || routine > std::min(want + above, 32767.0) + 1e-6) {
      if (bad++ < 5) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s: twin %.3f routine %d: ", name, twinmin, routine);
        first += buf + what + "\n";
      }
    }
  }
  void report() {
    EXPECT_EQ(bad, 0) << first;
    EXPECT_GT(saturated, 0) << name << ": no case reached the saturated range";
    EXPECT_LT(saturated, cases / 2) << name;
  }
};

std::string seg2s(const int16_t* s) {
  return "(" + std::to_string(s[0]) + "," + std::to_string(s[1]) + ")-(" + std::to_string(s[2]) + "," +
         std::to_string(s[3]) + ")";
}
std::string arc2s(const Agarc& a) {
  return "arc (" + std::to_string(a.x1) + "," + std::to_string(a.y1) + ")->(" + std::to_string(a.x2) + "," +
         std::to_string(a.y2) + ") c(" + std::to_string(a.cx) + "," + std::to_string(a.cy) + ")";
}
std::string ring2s(const std::vector<int16_t>& v) {
  std::string s = "ring";
  for (size_t i = 0; i < v.size(); i += 2) s += " " + std::to_string(v[i]) + "," + std::to_string(v[i + 1]);
  return s;
}

const int kCases = 1000;

// Segment families: distances are rounded down, so the routine lies up to
// 1 under the true minimum and never over it.
TEST(Agtwin, PointsAndSegments) {
  Gen g;
  Tally pp{"agdptpt"}, ps{"agdlspt"}, ss{"agdlsls"}, rs{"agdrtls"};
  for (int k = 0; k < kCases; k++) {
    int ra = g.regime(), rb = g.rng() % 10 < 7 ? ra : g.regime();
    int16_t a[4], b[4], px, py;
    g.seg(ra, a);
    g.seg(rb, b);
    g.pt(rb, &px, &py);
    pp.check(dist({double(a[0]), double(a[1])}, {double(px), double(py)}), agdptpt(a[0], a[1], px, py), 1, 0,
             seg2s(a));
    ps.check(twin(segment(a), point(px, py)), agdlspt(a[0], a[1], a[2], a[3], px, py), 1, 0,
             seg2s(a) + " pt " + std::to_string(px) + "," + std::to_string(py));
    ss.check(twin(segment(a), segment(b)), agdlsls(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]), 1, 0,
             seg2s(a) + " " + seg2s(b));
    int16_t x0 = std::min(b[0], b[2]), x1 = std::max(b[0], b[2]), y0 = std::min(b[1], b[3]), y1 = std::max(b[1], b[3]);
    auto field = [&](P p) {
      double dx = std::max({double(x0) - p.x, 0.0, p.x - double(x1)});
      double dy = std::max({double(y0) - p.y, 0.0, p.y - double(y1)});
      return std::hypot(dx, dy);
    };
    rs.check(twinfilled(segment(a), field), agdrtls(x0, y0, x1, y1, a[0], a[1], a[2], a[3]), 1, 0,
             seg2s(a) + " rect " + seg2s(b));
  }
  pp.report();
  ps.report();
  ss.report();
  rs.report();
}

// Circle families: the routines use the radius (d + 1) / 2 and round-down
// square roots, so they may lie 2 either side of the true minimum.
TEST(Agtwin, Circles) {
  Gen g;
  Tally lc{"agdlsci"}, cc{"agdcici"}, pc{"agdpyci"}, rc{"agdrtci"};
  for (int k = 0; k < kCases; k++) {
    int ra = g.regime(), rb = g.rng() % 10 < 7 ? ra : g.regime();
    int16_t s[4], cx, cy, c2x, c2y, r[4];
    g.seg(ra, s);
    g.pt(rb, &cx, &cy);
    g.pt(ra, &c2x, &c2y);
    int16_t d = g.diam(rb), d2 = g.diam(ra);
    lc.check(twin(segment(s), circle(cx, cy, d)), agdlsci(s[0], s[1], s[2], s[3], cx, cy, d), 2, 2,
             seg2s(s) + " c " + std::to_string(cx) + "," + std::to_string(cy) + " d" + std::to_string(d));
    cc.check(twin(circle(c2x, c2y, d2), circle(cx, cy, d)), agdcici(c2x, c2y, d2, cx, cy, d), 2, 2,
             "c " + std::to_string(c2x) + "," + std::to_string(c2y) + " d" + std::to_string(d2));
    std::vector<int16_t> v = g.ring(ra);
    pc.check(twin(ringc(v), circle(cx, cy, d)), agdpyci(int(v.size() / 2), v.data(), cx, cy, d), 2, 2,
             ring2s(v) + " c " + std::to_string(cx) + "," + std::to_string(cy) + " d" + std::to_string(d));
    g.seg(ra, r);
    int16_t x0 = std::min(r[0], r[2]), x1 = std::max(r[0], r[2]), y0 = std::min(r[1], r[3]), y1 = std::max(r[1], r[3]);
    if (x0 == x1 || y0 == y1) continue;
    std::vector<int16_t> rv = {x0, y0, x1, y0, x1, y1, x0, y1};
    rc.check(twin(ringc(rv), circle(cx, cy, d)), agdrtci(x0, y0, x1, y1, cx, cy, d), 2, 2,
             ring2s(rv) + " c " + std::to_string(cx) + "," + std::to_string(cy) + " d" + std::to_string(d));
  }
  lc.report();
  cc.report();
  pc.report();
  rc.report();
}

// Arc families: the radius is the start's rounded-down distance and the end
// may lie up to half a unit off the circle, so 3 either side.
TEST(Agtwin, Arcs) {
  Gen g;
  Tally pa{"agdptar"}, la{"agdlsar"}, aa{"agdarar"}, ca{"agdtarci"}, ya{"agdpyar"};
  for (int k = 0; k < kCases; k++) {
    int ra = g.regime(), rb = g.rng() % 10 < 7 ? ra : g.regime();
    Agarc a = g.arc(ra), b = g.arc(rb);
    int16_t px, py, s[4], cx, cy;
    g.pt(rb, &px, &py);
    g.seg(rb, s);
    g.pt(rb, &cx, &cy);
    int16_t d = g.diam(rb);
    Curve ac = arccurve(a);
    pa.check(twin(ac, point(px, py)), agdptar(px, py, &a), 3, 3,
             arc2s(a) + " pt " + std::to_string(px) + "," + std::to_string(py));
    la.check(twin(ac, segment(s)), agdlsar(s[0], s[1], s[2], s[3], &a), 3, 3, arc2s(a) + " " + seg2s(s));
    aa.check(twin(ac, arccurve(b)), agdarar(&a, &b), 3, 3, arc2s(a) + " " + arc2s(b));
    double h = d / 2.0;
    auto disc = [&](P p) { return std::max(0.0, dist(p, {double(cx), double(cy)}) - h); };
    ca.check(twinfilled(ac, disc), agdtarci(&a, cx, cy, d), 3, 3,
             arc2s(a) + " c " + std::to_string(cx) + "," + std::to_string(cy) + " d" + std::to_string(d));
    std::vector<int16_t> v = g.ring(rb);
    ya.check(twin(ac, ringc(v)), agdpyar(&a, int(v.size() / 2), v.data()), 3, 3, arc2s(a) + " " + ring2s(v));
  }
  pa.report();
  la.report();
  aa.report();
  ca.report();
  ya.report();
}

}  // namespace

// Segment, point and rectangle primitives of the AG library. Axis-parallel
// cases are answered by comparisons and differences; reals appear only in the
// perpendicular distance, the squared distance to a segment's interior and the
// crossing point. See agprim.h for the conventions.
#include "geometry/agprim.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

#include "geometry/agwide.h"

using agw::absv;
using agw::sq;


int16_t agisqrt(int64_t n) {
  if (n < 0 || n > int64_t(32767) * 32767) return -1;
  return static_cast<int16_t>(agw::isqrt(n));
}

int32_t aground(double x) {
  double r = x >= 0 ? x + 0.5 : x - 0.5;
  if (!(r > -2147483648.0)) return INT32_MIN;  // also NaN
  if (r >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

int16_t agdptpt(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
  if (dx == 0) return agw::dist16(absv(dy));
  if (dy == 0) return agw::dist16(absv(dx));
  return agw::sqdist16(dx * dx + dy * dy);
}

int agptonls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py) {
  return agw::ptonls(x1, y1, x2, y2, px, py);
}

int agrange(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int axis, int16_t* lo, int16_t* hi) {
  int16_t a = axis == 'x' ? x1 : y1, b = axis == 'x' ? x2 : y2;
  *lo = a < b ? a : b;
  *hi = a < b ? b : a;
  return 0;
}

int agaxisls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int* run, int* fixed,
             int16_t* lo, int16_t* hi, int16_t* fixc) {
  *run = x1 == x2 ? 'y' : 'x';
  *fixed = *run == 'y' ? 'x' : 'y';
  agrange(x1, y1, x2, y2, *run, lo, hi);
  *fixc = *fixed == 'x' ? x1 : y1;
  return 0;
}

int aglnat(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int axis, int16_t value,
           int32_t* x, int32_t* y) {
  if (axis == 'x') {
    if (x1 == x2) return -1;
    *x = value;
    *y = static_cast<int32_t>(y1 + (int64_t(value) - x1) * (int64_t(y2) - y1) / (int64_t(x2) - x1));
  } else {
    if (y1 == y2) return -1;
    *y = value;
    *x = static_cast<int32_t>(x1 + (int64_t(value) - y1) * (int64_t(x2) - x1) / (int64_t(y2) - y1));
  }
  return 0;
}

int64_t agdotls(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  return (int64_t(x2) - x1) * (int64_t(x3) - x1) + (int64_t(y2) - y1) * (int64_t(y3) - y1);
}

int agfootls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py, int16_t* dist) {
  if (x1 == x2 && y1 == y2) return 1;
  if (x1 == x2 || y1 == y2) {
    int run, fixed;
    int16_t lo, hi, fixc;
    agaxisls(x1, y1, x2, y2, &run, &fixed, &lo, &hi, &fixc);
    int16_t c = run == 'x' ? px : py;
    if (c >= lo && c <= hi) {
      int16_t f = fixed == 'x' ? px : py;
      *dist = agw::dist16(absv(int64_t(f) - fixc));
      return 3;
    }
    int16_t s = run == 'x' ? x1 : y1, e = run == 'x' ? x2 : y2;
    return absv(int64_t(c) - s) >= absv(int64_t(c) - e) ? 2 : 1;
  }
  int64_t dot = agdotls(x1, y1, x2, y2, px, py);
  int64_t len = sq(int64_t(x2) - x1) + sq(int64_t(y2) - y1);
  if (dot < 0) return 1;
  if (dot > len) return 2;
  return 4;
}

int16_t agdprpt(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int64_t a = int64_t(y1) - y2, b = int64_t(x2) - x1;
  if (a == 0 && b == 0) return agdptpt(x1, y1, px, py);
  int64_t c = int64_t(x1) * y2 - int64_t(x2) * y1;
  double num = double(absv(a * px + b * py + c));
  double d = num / std::sqrt(double(a * a + b * b));
  return agw::dist16(static_cast<int64_t>(d));
}

namespace {

// One point-to-segment distance as agdlspt takes it (the nearest point by
// agfootls, then a rounded-down end distance, an axis distance or the
// truncated perpendicular distance), split into a key that orders such
// distances cheaply and the 16-bit value, which costs a square root and is
// taken only where it can matter.
struct Ptls {
  int kind;     // 1 an end (q the squared distance), 3 axis-parallel (q the distance), 4 perpendicular
  int64_t q;
  double num;   // perpendicular: |A px + B py + C|
  double len;   // perpendicular: A * A + B * B
  double key;   // the squared distance, to order candidates (exact but for the perpendicular's rounding)
};

inline void ptls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py, Ptls* c) {
  int64_t ex, ey;  // the end taken, for kind 1
  if (x1 == x2 && y1 == y2) {
    ex = x1, ey = y1;
  } else if (x1 == x2 || y1 == y2) {
    // Axis-parallel: inside the range the fixed coordinates' difference, else
    // the nearer end (a tie goes to the end).
    bool runx = x1 != x2;
    int16_t c0 = runx ? px : py, s = runx ? x1 : y1, e = runx ? x2 : y2;
    int16_t lo = s < e ? s : e, hi = s < e ? e : s;
    if (c0 >= lo && c0 <= hi) {
      c->kind = 3;
      c->q = absv(runx ? int64_t(py) - y1 : int64_t(px) - x1);
      c->key = double(c->q) * double(c->q);
      return;
    }
    if (absv(int64_t(c0) - s) >= absv(int64_t(c0) - e)) ex = x2, ey = y2;
    else ex = x1, ey = y1;
  } else {
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    int64_t dot = dx * (int64_t(px) - x1) + dy * (int64_t(py) - y1);
    int64_t len = dx * dx + dy * dy;
    if (dot < 0) {
      ex = x1, ey = y1;
    } else if (dot > len) {
      ex = x2, ey = y2;
    } else {
      int64_t a = int64_t(y1) - y2, b = int64_t(x2) - x1;
      int64_t cc = int64_t(x1) * y2 - int64_t(x2) * y1;
      c->kind = 4;
      c->num = double(absv(a * px + b * py + cc));
      c->len = double(a * a + b * b);
      c->key = c->num * c->num / c->len;
      return;
    }
  }
  c->kind = 1;
  c->q = sq(int64_t(px) - ex) + sq(int64_t(py) - ey);
  c->key = double(c->q);
}

// The 16-bit value: the same arithmetic as agdptpt, agfootls and agdprpt.
inline int16_t ptlsval(const Ptls& c) {
  if (c.kind == 1) return agw::sqdist16(c.q);
  if (c.kind == 3) return agw::dist16(c.q);
  return agw::dist16(static_cast<int64_t>(c.num / std::sqrt(c.len)));
}

inline int64_t orient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

int16_t agdlspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py) {
  Ptls c;
  ptls(x1, y1, x2, y2, px, py, &c);
  return ptlsval(c);
}

int64_t agsqlspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py) {
  return agw::sqlspt(x1, y1, x2, y2, px, py);
}

int agbblsls(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
             int16_t x3, int16_t y3, int16_t x4, int16_t y4) {
  return agw::bbls(x1, y1, x2, y2, x3, y3, x4, y4);
}

int agcrsls(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
            int16_t x3, int16_t y3, int16_t x4, int16_t y4) {
  return agw::crsls(x1, y1, x2, y2, x3, y3, x4, y4);
}

// (a before b) by x, then y.
static bool before(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
  return ax < bx || (ax == bx && ay < by);
}

int agcrspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
            int16_t x3, int16_t y3, int16_t x4, int16_t y4, int flag, int16_t* x, int16_t* y) {
  // Order each segment's ends, then take first the segment whose first end is
  // smaller, so the crossing point does not depend on how the pair was given.
  if (before(x2, y2, x1, y1)) { int16_t t = x1; x1 = x2; x2 = t; t = y1; y1 = y2; y2 = t; }
  if (before(x4, y4, x3, y3)) { int16_t t = x3; x3 = x4; x4 = t; t = y3; y3 = y4; y4 = t; }
  if (before(x3, y3, x1, y1)) {
    int16_t t;
    t = x1; x1 = x3; x3 = t; t = y1; y1 = y3; y3 = t;
    t = x2; x2 = x4; x4 = t; t = y2; y2 = y4; y4 = t;
  }
  int64_t d, n2;
  if (!agw::crosses(x1, y1, x2, y2, x3, y3, x4, y4, &d, &n2)) return 0;
  if (flag && d != 0) {
    double s = double(n2) / double(d);
    *x = agw::sat16(int64_t(x1) + aground(s * (double(x2) - x1)));
    *y = agw::sat16(int64_t(y1) + aground(s * (double(y2) - y1)));
  }
  return 1;
}

static bool axispar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { return x1 == x2 || y1 == y2; }

int agixlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
             int16_t bx1, int16_t by1, int16_t bx2, int16_t by2,
             int flag, int* which, int16_t* x, int16_t* y) {
  if (!agw::bbls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2)) return AGXNONE;
  int on = agptonls(bx1, by1, bx2, by2, ax1, ay1);
  if (on != 5) {
    *which = on == 1 ? 1 : on == 2 ? 2 : 1;
    *x = ax1;
    *y = ay1;
    return on <= 2 ? AGXEND : on == 3 ? AGXONAX : AGXONOB;
  }
  on = agptonls(bx1, by1, bx2, by2, ax2, ay2);
  if (on != 5) {
    *which = on == 1 ? 3 : on == 2 ? 4 : 2;
    *x = ax2;
    *y = ay2;
    return on <= 2 ? AGXEND : on == 3 ? AGXONAX : AGXONOB;
  }
  on = agptonls(ax1, ay1, ax2, ay2, bx1, by1);
  if (on == 3 || on == 4) {
    *which = 3;
    *x = bx1;
    *y = by1;
    return on == 3 ? AGXONAX : AGXONOB;
  }
  on = agptonls(ax1, ay1, ax2, ay2, bx2, by2);
  if (on == 3 || on == 4) {
    *which = 4;
    *x = bx2;
    *y = by2;
    return on == 3 ? AGXONAX : AGXONOB;
  }
  if ((ax1 == ax2 && ay1 == ay2) || (bx1 == bx2 && by1 == by2)) return AGXNONE;
  bool avert = ax1 == ax2, ahorz = ay1 == ay2, bvert = bx1 == bx2, bhorz = by1 == by2;
  if ((avert && bhorz) || (ahorz && bvert)) {
    int16_t amx = ax1 < ax2 ? ax1 : ax2, bmx = bx1 < bx2 ? bx1 : bx2;
    int16_t amy = ay1 < ay2 ? ay1 : ay2, bmy = by1 < by2 ? by1 : by2;
    *x = amx > bmx ? amx : bmx;
    *y = amy > bmy ? amy : bmy;
    return AGXAXAX;
  }
  bool apar = axispar(ax1, ay1, ax2, ay2), bpar = axispar(bx1, by1, bx2, by2);
  if (apar != bpar) {
    if (!agcrspt(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, flag, x, y)) return AGXNONE;
    *which = apar ? 1 : 2;
    return AGXAXOB;
  }
  if (!apar && !bpar) {
    if (!agcrspt(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, flag, x, y)) return AGXNONE;
    return AGXOBOB;
  }
  return AGXNONE;
}

int agxlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
            int16_t bx1, int16_t by1, int16_t bx2, int16_t by2) {
  // agixlsls gives a kind below 7 exactly when the two closed segments share
  // a point (an end on the other, or a crossing): that test, with no meeting
  // point to find, is four orientations and the ends' boxes, taken without
  // branches (the answers of neighbouring pairs follow no pattern). Either
  // way of meeting implies that the boxes overlap, so no box test comes first.
  int64_t d1 = orient(bx1, by1, bx2, by2, ax1, ay1), d2 = orient(bx1, by1, bx2, by2, ax2, ay2);
  int64_t d3 = orient(ax1, ay1, ax2, ay2, bx1, by1), d4 = orient(ax1, ay1, ax2, ay2, bx2, by2);
  int16_t axl = ax1 < ax2 ? ax1 : ax2, axh = ax1 < ax2 ? ax2 : ax1, ayl = ay1 < ay2 ? ay1 : ay2, ayh = ay1 < ay2 ? ay2 : ay1;
  int16_t bxl = bx1 < bx2 ? bx1 : bx2, bxh = bx1 < bx2 ? bx2 : bx1, byl = by1 < by2 ? by1 : by2, byh = by1 < by2 ? by2 : by1;
  bool across = (((d1 > 0) & (d2 < 0)) | ((d1 < 0) & (d2 > 0))) & (((d3 > 0) & (d4 < 0)) | ((d3 < 0) & (d4 > 0)));
  auto inb = [&](int16_t x, int16_t y) { return (x >= bxl) & (x <= bxh) & (y >= byl) & (y <= byh); };
  auto ina = [&](int16_t x, int16_t y) { return (x >= axl) & (x <= axh) & (y >= ayl) & (y <= ayh); };
  bool ends = ((d1 == 0) & inb(ax1, ay1)) | ((d2 == 0) & inb(ax2, ay2)) | ((d3 == 0) & ina(bx1, by1)) |
              ((d4 == 0) & ina(bx2, by2));
  return across | ends;
}

namespace {
// The squared distance from a point to a segment in reals, without branches:
// a key that orders the end-to-segment distances of agdlsls. d is the
// segment's direction, len its squared length, l the point less the
// segment's start, s1 and s2 the point's squared distances to the two ends.
// Every value is an integer below 2^53 but the last quotient, so the key is
// exact but for that quotient's rounding (sqexact tells when it is exact
// all the same). cr is the orientation of the point against the segment,
// d x l, exact; the dot product d . l goes to *dotout.
inline double sqkey(double dx, double dy, double len, double lx, double ly, double s1, double s2, double cr,
                    double* dotout) {
  double dot = dx * lx + dy * ly;
  double perp = cr * cr / len;
  *dotout = dot;
  bool atstart = dot <= 0, atend = !atstart & (dot >= len);
  // Selected by weights of 0 and 1, which are exact, rather than by branches
  // that neighbouring pairs would mispredict.
  double w1 = atstart, w2 = atend;
  return w1 * s1 + w2 * s2 + (1 - w1 - w2) * perp;
}
// Whether sqkey's key is exact: an end, or the foot on an axis-parallel
// segment (its quotient a square over the square of the segment's length).
inline bool sqexact(double dot, double len, bool axis, double cr) {
  return (dot <= 0) | (dot >= len) | (axis & (std::fabs(cr) < 9e7));
}

// The segment distance from exact keys: any segments, at any distance.
__attribute__((noinline)) int16_t dlslskeys(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
                                            int16_t bx1, int16_t by1, int16_t bx2, int16_t by2) {
  // The four end-to-segment keys also give what agxlsls decides: the
  // segments meet when they cross properly (each one's ends strictly on both
  // sides of the other) or an end lies on the other segment (its key is 0,
  // and only then, as the keys of points off a segment are at least
  // 1 / its squared length).
  const double a1x = ax1, a1y = ay1, a2x = ax2, a2y = ay2, b1x = bx1, b1y = by1, b2x = bx2, b2y = by2;
  const double dax = a2x - a1x, day = a2y - a1y, dbx = b2x - b1x, dby = b2y - b1y;
  const double la = dax * dax + day * day, lb = dbx * dbx + dby * dby;
  const double lah = la > 0 ? la : 1, lbh = lb > 0 ? lb : 1;  // a point's keys take the start's branch
  // The ends' squared distances to each other, shared by the keys.
  const double e11 = (b1x - a1x) * (b1x - a1x) + (b1y - a1y) * (b1y - a1y);
  const double e12 = (b2x - a1x) * (b2x - a1x) + (b2y - a1y) * (b2y - a1y);
  const double e21 = (b1x - a2x) * (b1x - a2x) + (b1y - a2y) * (b1y - a2y);
  const double e22 = (b2x - a2x) * (b2x - a2x) + (b2y - a2y) * (b2y - a2y);
  // The orientations first: segments that cross properly need no keys.
  const double cr[4] = {dax * (b1y - a1y) - day * (b1x - a1x), dax * (b2y - a1y) - day * (b2x - a1x),
                        dbx * (a1y - b1y) - dby * (a1x - b1x), dbx * (a2y - b1y) - dby * (a2x - b1x)};
  bool across = (((cr[0] > 0) & (cr[1] < 0)) | ((cr[0] < 0) & (cr[1] > 0))) &
                (((cr[2] > 0) & (cr[3] < 0)) | ((cr[2] < 0) & (cr[3] > 0)));
  if (across) return 0;
  double dot[4];
  const double k[4] = {
      sqkey(dax, day, lah, b1x - a1x, b1y - a1y, e11, e21, cr[0], &dot[0]),
      sqkey(dax, day, lah, b2x - a1x, b2y - a1y, e12, e22, cr[1], &dot[1]),
      sqkey(dbx, dby, lbh, a1x - b1x, a1y - b1y, e11, e12, cr[2], &dot[2]),
      sqkey(dbx, dby, lbh, a2x - b1x, a2y - b1y, e21, e22, cr[3], &dot[3]),
  };
  const double kmin = std::min(std::min(k[0], k[1]), std::min(k[2], k[3]));
  if (kmin == 0) return 0;
  // Otherwise the least of the four end-to-segment distances of agdlspt.
  // Each is its true distance rounded down, but for the last bits of the
  // reals in a perpendicular, and so is the least of them: away from an
  // integer (by far more than those bits) the least key's square root gives
  // it. On an integer it does when that key is exact and no inexact key lies
  // below the next square (which might round below it).
  double v = std::sqrt(kmin), fl = double(int64_t(v));  // v >= 0: the cast is the floor
  if (v - fl > 1e-7 && v - fl < 1 - 1e-7) return agw::dist16(static_cast<int64_t>(fl));
  if (v == fl) {
    const bool axa = (ax1 == ax2) | (ay1 == ay2), axb = (bx1 == bx2) | (by1 == by2);
    const bool ex[4] = {sqexact(dot[0], lah, axa, cr[0]), sqexact(dot[1], lah, axa, cr[1]),
                        sqexact(dot[2], lbh, axb, cr[2]), sqexact(dot[3], lbh, axb, cr[3])};
    int best = 0;  // the first least key
    while (k[best] != kmin) best++;
    if (ex[best]) {
      double lim = (v + 1) * (v + 1);
      bool clear = true;
      for (int i = 0; i < 4; i++) clear &= ex[i] | (k[i] >= lim);
      if (clear) return agw::dist16(static_cast<int64_t>(fl));
    }
  }
  // Near an integer: the values themselves. Ends (kind 1) rise with their
  // exact squared distance, so only the least one's root is taken; axis
  // distances (kind 3) are exact; a perpendicular (kind 4) is taken only
  // when its key lies below the square of (the least so far + 1).
  Ptls c[4];
  ptls(ax1, ay1, ax2, ay2, bx1, by1, &c[0]);
  ptls(ax1, ay1, ax2, ay2, bx2, by2, &c[1]);
  ptls(bx1, by1, bx2, by2, ax1, ay1, &c[2]);
  ptls(bx1, by1, bx2, by2, ax2, ay2, &c[3]);
  int64_t q1 = -1;
  int16_t m = AGDMAX;
  for (const Ptls& e : c) {
    if (e.kind == 1 && (q1 < 0 || e.q < q1)) q1 = e.q;
    if (e.kind == 3 && agw::dist16(e.q) < m) m = agw::dist16(e.q);
  }
  if (q1 >= 0) {
    int16_t d = agw::sqdist16(q1);
    if (d < m) m = d;
  }
  for (const Ptls& e : c) {
    if (e.kind != 4 || e.key >= (double(m) + 1) * (double(m) + 1)) continue;
    int16_t d = ptlsval(e);
    if (d < m) m = d;
  }
  return m;
}
}  // namespace

namespace {
// Constants of dlsls, a lane for each segment. The second lanes differ by a
// hair (within what the bounds below allow) so that each pair is loaded
// whole rather than built from one value.
alignas(16) const double bias[2] = {1 + 0x1p-49, 1 + 0x1p-49 + 0x1p-52}, margin[2] = {35000, 35001},
                         widest[2] = {0x1p45, 0x1p45 - 0x1p20};

// The distance less half, held within 0 ... 32767, from the exact keys; the
// coordinates come as the 16-bit lanes ax1, ay1, ax2, ay2, bx1, by1, bx2, by2.
__attribute__((noinline)) int16_t dlslswide(__m128i c16, int32_t half) {
  int16_t v[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), c16);
  int32_t c = int32_t(dlslskeys(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])) - half;
  return int16_t(c < 0 ? 0 : c > AGDMAX ? AGDMAX : c);
}

// agdlsls less half (held within 0 ... 32767), inline for agclsls, without
// a branch on the data (neighbouring pairs follow no pattern). For a point P
// and a segment from S with direction d and squared length L, l = P - S, the
// squared distance is (cr^2 + u^2) / L: cr = d x l, and u how far d . l lies
// beyond the segment (-d . l before S, d . l - L past the end, else 0). The
// four end-to-segment numerators are taken in lanes, exact; the lesser of
// each segment's two is multiplied by its 1 / L, and the least of those is
// the key kmin.
//
// While L (kmin + 35000) < 2^45 for both segments, the least numerator is
// an exact integer below 2^45, and the key's square root v is the least
// distance D within 2^-52 of it; the bias of about 2^-49 on 1 / L lifts v
// above D by about 2^-50 more, so an integer D gives a v at or just above
// it. A D below an integer n + 1 has D^2 = N / L with the integer N below
// (n + 1)^2 L, so it lies at least 1 / (2 (n + 1) L) below n + 1, which is
// more than (n + 1) 2^-48 here: v stays below n + 1, and v truncated is
// D's floor. For
// the same reason each perpendicular of agdlspt that could be least is its
// true distance's floor (an integer distance it meets exactly, the squared
// length then a square), so the least of the four is D's floor too. Point
// segments, longer segments farther apart and differences beyond 16 bits
// take dlslskeys.
__attribute__((always_inline)) inline int16_t dlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
                                                    int16_t bx1, int16_t by1, int16_t bx2, int16_t by2, int32_t half) {
  // The coordinates as 16-bit lanes, then in 32-bit lanes the starts S,
  // the ends E and the points P: lanes 0 and 2 the ends of B against A,
  // lanes 1 and 3 the ends of A against B. d = E - S and l = P - S in 16
  // bits, so pmaddwd gives d . l, d x l and d . d exactly, while no
  // difference leaves the 16-bit range (and d holds no -32768).
  const __m128i c16 = _mm_set_epi16(by2, bx2, by1, bx1, ay2, ax2, ay1, ax1);
  const __m128i s = _mm_shuffle_epi32(c16, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128i e = _mm_shuffle_epi32(c16, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i p = _mm_shuffle_epi32(c16, _MM_SHUFFLE(1, 3, 0, 2));
  const __m128i d16 = _mm_subs_epi16(e, s), l16 = _mm_subs_epi16(p, s);
  const __m128i fits = _mm_andnot_si128(_mm_cmpeq_epi16(d16, _mm_set1_epi16(INT16_MIN)),
                                        _mm_cmpeq_epi16(l16, _mm_sub_epi16(p, s)));
  // (-dy, dx): the words of each lane swapped, the first negated.
  const __m128i r16 = _mm_mullo_epi16(
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(d16, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)),
      _mm_set1_epi32(0x1ffff));
  const __m128i dot = _mm_madd_epi16(d16, l16), cr = _mm_madd_epi16(r16, l16);
  const __m128d zero = _mm_setzero_pd();
  // In reals, two lanes each: X the ends (b1 on A, a1 on B), Y (b2 on A, a2 on B).
  const __m128d len = _mm_cvtepi32_pd(_mm_madd_epi16(d16, d16));
  const __m128d inv = _mm_div_pd(_mm_load_pd(bias), len);
  const __m128d dotX = _mm_cvtepi32_pd(dot), dotY = _mm_cvtepi32_pd(_mm_unpackhi_epi64(dot, dot));
  const __m128d crX = _mm_cvtepi32_pd(cr), crY = _mm_cvtepi32_pd(_mm_unpackhi_epi64(cr, cr));
  const __m128d uX = _mm_max_pd(_mm_max_pd(_mm_sub_pd(zero, dotX), _mm_sub_pd(dotX, len)), zero);
  const __m128d uY = _mm_max_pd(_mm_max_pd(_mm_sub_pd(zero, dotY), _mm_sub_pd(dotY, len)), zero);
  const __m128d nX = _mm_add_pd(_mm_mul_pd(crX, crX), _mm_mul_pd(uX, uX));
  const __m128d nY = _mm_add_pd(_mm_mul_pd(crY, crY), _mm_mul_pd(uY, uY));
  const __m128d k = _mm_mul_pd(_mm_min_pd(nX, nY), inv);
  const __m128d km = _mm_min_pd(k, _mm_shuffle_pd(k, k, 1));
  // L (kmin + 35000) for both segments: below 2^45 it also keeps L below
  // 32767^2, so no coordinate of d was held at the bounds of 16 bits. A
  // point segment's key is 0 times 1 / 0, which reaches one lane of km or
  // the other and fails the test there.
  const __m128d wl = _mm_mul_pd(len, _mm_add_pd(km, _mm_load_pd(margin)));
  const int wide = _mm_movemask_pd(_mm_cmpnlt_pd(wl, _mm_load_pd(widest))) | (_mm_movemask_epi8(fits) ^ 0xffff);
  if (__builtin_expect(wide, 0)) return dlslswide(c16, half);
  // The segments cross properly when each one's ends lie on both sides of
  // the other: the answer is 0. That holds too where an end lies on the
  // other's line and the other end on its negative side (such segments
  // meet), so the orientations' sign bits decide. Otherwise the segments
  // meet exactly when an end lies on the other segment, where its key and
  // so the root are 0.
  const int across = (_mm_movemask_ps(_mm_castsi128_ps(_mm_xor_si128(cr, _mm_unpackhi_epi64(cr, cr)))) + 1) >> 2;
  int32_t v = _mm_cvttsd_si32(_mm_sqrt_sd(km, km)) & (across - 1);  // the root's floor (it is >= 0)
  // Held at 32767, less half, held within 0 ... 32767, without branches.
  int32_t over = v - AGDMAX;
  v = v - (over & ~(over >> 31)) - half;
  v &= ~(v >> 31);
  over = v - AGDMAX;
  return int16_t(v - (over & ~(over >> 31)));
}
}  // namespace

int16_t agdlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
                int16_t bx1, int16_t by1, int16_t bx2, int16_t by2) {
  return dlsls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, 0);
}

static bool inrect(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax, int16_t x, int16_t y) {
  return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
}

int agxrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
            int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!agw::bbls(xmin, ymin, xmax, ymax, x1, y1, x2, y2)) return 0;
  if (axispar(x1, y1, x2, y2) || inrect(xmin, ymin, xmax, ymax, x1, y1)) return 1;
  int32_t x = 0, y = 0;  // the segment is oblique here: every aglnat gives a point
  aglnat(x1, y1, x2, y2, 'x', xmin, &x, &y);
  if (y >= ymin && y <= ymax) return 1;
  aglnat(x1, y1, x2, y2, 'y', ymin, &x, &y);
  if (x >= xmin && x <= xmax) return 1;
  aglnat(x1, y1, x2, y2, 'x', xmax, &x, &y);
  if (y >= ymin && y <= ymax) return 1;
  aglnat(x1, y1, x2, y2, 'y', ymax, &x, &y);
  if (x >= xmin && x <= xmax) return 1;
  return 0;
}

int16_t agdrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (inrect(xmin, ymin, xmax, ymax, x1, y1)) return 0;
  int16_t m = agdlsls(x1, y1, x2, y2, xmin, ymin, xmax, ymin), d;
  if ((d = agdlsls(x1, y1, x2, y2, xmax, ymin, xmax, ymax)) < m) m = d;
  if ((d = agdlsls(x1, y1, x2, y2, xmin, ymax, xmax, ymax)) < m) m = d;
  if ((d = agdlsls(x1, y1, x2, y2, xmin, ymin, xmin, ymax)) < m) m = d;
  return m;
}

int16_t agclear(int16_t dist, int16_t w1, int16_t w2) {
  int32_t c = int32_t(dist) - (int32_t(w1) + w2) / 2;
  return agw::dist16(c);
}

int16_t agclsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w,
                int16_t cx, int16_t cy, int16_t d) {
  return agclear(agdlspt(x1, y1, x2, y2, cx, cy), w, d);
}

int16_t agclsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2, int16_t wa,
                int16_t bx1, int16_t by1, int16_t bx2, int16_t by2, int16_t wb) {
  return dlsls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, (int32_t(wa) + wb) / 2);  // as agclear
}

int16_t agcrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w) {
  return agclear(agdrtls(xmin, ymin, xmax, ymax, x1, y1, x2, y2), 0, w);
}

int agolsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d) {
  return agw::olsci(x1, y1, x2, y2, cx, cy, d);
}

// Segment, point and rectangle primitives of the AG library. Axis-parallel
// cases are answered by comparisons and differences; reals appear only in the
// perpendicular distance, the squared distance to a segment's interior and the
// crossing point. See agprim.h for the conventions.
#include "geometry/agprim.h"

#include <cmath>

#include "geometry/agwide.h"

using agw::absv;
using agw::sq;

namespace agw {

int64_t isqrt(int64_t n) {
  if (n <= 0) return 0;
  // Start above the root by doubling, then Newton steps from above.
  int64_t g = 1;
  for (int64_t t = n; t != 0; t >>= 2) g <<= 1;
  int64_t prev;
  do {
    prev = g;
    g = (prev + n / prev) >> 1;
  } while (g < prev);
  return prev;
}

int bbls(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
         int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  int32_t ax0 = x1 < x2 ? x1 : x2, ax1 = x1 < x2 ? x2 : x1;
  int32_t ay0 = y1 < y2 ? y1 : y2, ay1 = y1 < y2 ? y2 : y1;
  int32_t bx0 = x3 < x4 ? x3 : x4, bx1 = x3 < x4 ? x4 : x3;
  int32_t by0 = y3 < y4 ? y3 : y4, by1 = y3 < y4 ? y4 : y3;
  if (ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0) return 0;
  return 1;
}

// D = u x v, N1 = u x w, N2 = v x w with u = P2 - P1, v = P4 - P3, w = P1 - P3.
static int crosses(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                   int64_t* dout, int64_t* n2out) {
  int64_t ux = int64_t(x2) - x1, uy = int64_t(y2) - y1;
  int64_t vx = int64_t(x4) - x3, vy = int64_t(y4) - y3;
  int64_t wx = int64_t(x1) - x3, wy = int64_t(y1) - y3;
  int64_t d = ux * vy - uy * vx;
  int64_t n1 = ux * wy - uy * wx;
  int64_t n2 = vx * wy - vy * wx;
  if (dout) *dout = d;
  if (n2out) *n2out = n2;
  if (d >= 0) return 0 <= n1 && n1 <= d && 0 <= n2 && n2 <= d;
  return d <= n1 && n1 <= 0 && d <= n2 && n2 <= 0;
}

int crsls(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
          int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  if (!bbls(x1, y1, x2, y2, x3, y3, x4, y4)) return 0;
  return crosses(x1, y1, x2, y2, x3, y3, x4, y4, nullptr, nullptr);
}

int64_t sqlspt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  int64_t lx = int64_t(px) - x1, ly = int64_t(py) - y1;
  int64_t len = dx * dx + dy * dy;
  int64_t dot = dx * lx + dy * ly;
  if (len == 0 || dot < 0) return lx * lx + ly * ly;
  if (dot > len) return sq(int64_t(px) - x2) + sq(int64_t(py) - y2);
  double t = double(dot) / double(len);
  double ex = double(lx) - double(dx) * t;
  double ey = double(ly) - double(dy) * t;
  return static_cast<int64_t>(ex * ex + ey * ey);
}

}  // namespace agw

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
  if (px == x1 && py == y1) return 1;
  if (px == x2 && py == y2) return 2;
  if (px < (x1 < x2 ? x1 : x2) || px > (x1 < x2 ? x2 : x1) ||
      py < (y1 < y2 ? y1 : y2) || py > (y1 < y2 ? y2 : y1))
    return 5;
  if (x1 == x2 || y1 == y2) return 3;
  int64_t a = (int64_t(y2) - y1) * (int64_t(px) - x1);
  int64_t b = (int64_t(x2) - x1) * (int64_t(py) - y1);
  return a == b ? 4 : 5;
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

int16_t agdlspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py) {
  int16_t dist = 0;
  switch (agfootls(x1, y1, x2, y2, px, py, &dist)) {
    case 1: return agdptpt(x1, y1, px, py);
    case 2: return agdptpt(x2, y2, px, py);
    case 3: return dist;
    default: return agdprpt(px, py, x1, y1, x2, y2);
  }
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
  int which = 0;
  int16_t x = 0, y = 0;
  return agixlsls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, 0, &which, &x, &y) < AGXNONE;
}

int16_t agdlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
                int16_t bx1, int16_t by1, int16_t bx2, int16_t by2) {
  if (agxlsls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2)) return 0;
  int16_t m = agdlspt(ax1, ay1, ax2, ay2, bx1, by1), d;
  if ((d = agdlspt(ax1, ay1, ax2, ay2, bx2, by2)) < m) m = d;
  if ((d = agdlspt(bx1, by1, bx2, by2, ax1, ay1)) < m) m = d;
  if ((d = agdlspt(bx1, by1, bx2, by2, ax2, ay2)) < m) m = d;
  return m;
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
  return agclear(agdlsls(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2), wa, wb);
}

int16_t agcrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w) {
  return agclear(agdrtls(xmin, ymin, xmax, ymax, x1, y1, x2, y2), 0, w);
}

int agolsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d) {
  int32_t h = (int32_t(d) + 1) >> 1;
  if (!agw::bbls(cx - h, cy - h, cx + h, cy + h, x1, y1, x2, y2)) return 0;
  int64_t s = agw::sqlspt(x1, y1, x2, y2, cx, cy);
  int64_t r = (int64_t(d) * d + 3) >> 2;
  if (s > r) return 0;
  if (s == r) return 1;
  if (sq(int64_t(x1) - cx) + sq(int64_t(y1) - cy) >= r) return 1;
  if (sq(int64_t(x2) - cx) + sq(int64_t(y2) - cy) < r) return 2;
  return 1;
}

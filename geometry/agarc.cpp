// Arc routines of the AG library (see agarc.h). Every test begins with a box
// comparison; the derived values are kept in the record so that a pair of arcs
// compared many times is completed once. Reals appear only in the two
// intersection routines.
#include "geometry/agarc.h"

#include <cmath>

#include "console/sys/sys.h"
#include "geometry/agwide.h"

using agw::absv;
using agw::sq;

// ---- the fatal path ---------------------------------------------------------------

namespace {
int fatalinter = 0;            // 1 in an interactive run
Agkeywait fatalwait = nullptr;  // the program's key wait, or none
}  // namespace

// A null wait, which is also the initial setting, makes agfatal return without pausing even in an
// interactive run.
void agsetfatal(int interactive, Agkeywait wait) {
  fatalinter = interactive;
  fatalwait = wait;
}

// Reports the error and returns instead of ending the program. The result 1 is handed on by
// agociar and agopyarw as a contact, while agarcbox and agoarpg ignore it and carry on.
int agfatal() {
  pffputs("\nFATAL error in AG library.", pfstdout());
  pffflush(pfstdout());
  if (fatalinter && fatalwait) fatalwait();
  return 1;
}

// ---- completing the record --------------------------------------------------------

static void needbox(Agarc* a) {
  // The flag alone decides. Code that changes an arc's points or centre must clear its flags, or
  // the old offsets, box and radius go on being used.
  if (!(a->flags & AGARCBOX)) agarcbox(a);
}
static void needrad(Agarc* a) {
  if (!(a->flags & AGARCRAD)) agarcrad(a);
}

// Starts from the box of the two end points and widens it by each axis extreme the clockwise sweep
// passes. With centre (0,0), start (0,10) and end (0,-10), r is 10, step 0 sets xmax to 10 and
// stops, so the box is x 0..10 and y -10..10.
int agarcbox(Agarc* a) {
  a->dx1 = int32_t(a->x1) - a->cx;
  a->dy1 = int32_t(a->y1) - a->cy;
  a->dx2 = int32_t(a->x2) - a->cx;
  a->dy2 = int32_t(a->y2) - a->cy;
  int32_t dx1 = a->dx1, dy1 = a->dy1, dx2 = a->dx2, dy2 = a->dy2;
  // Quadrant code of the start: 1 +y axis, 2 -y axis, 3 +x axis, 4 first
  // quadrant, 5 fourth, 6 -x axis, 7 second, 8 third, 0 at the centre.
  int code = (dx1 == 0 ? 0 : dx1 > 0 ? 3 : 6) + (dy1 == 0 ? 0 : dy1 > 0 ? 1 : 2);
  a->xmin = a->x1 < a->x2 ? a->x1 : a->x2;
  a->xmax = a->x1 < a->x2 ? a->x2 : a->x1;
  a->ymin = a->y1 < a->y2 ? a->y1 : a->y2;
  a->ymax = a->y1 < a->y2 ? a->y2 : a->y1;
  // Set before the sweep is examined, so an arc starting on its own centre, which has no quadrant,
  // keeps the box of its end points. AGARCRAD is left as it was.
  a->flags |= AGARCBOX;
  // Coinciding ends mean a full circle. It must skip this test, which would otherwise take it for
  // a sweep that never leaves its quadrant.
  if (dx2 != dx1 || dy2 != dy1) {
    bool stays = false;
    switch (code) {
      // The end lies further clockwise in the start's own closed quadrant: x has not shrunk, y has
      // not grown and has not passed below the centre. The other cases are this one turned by
      // quarter circles.
      case 1: case 4: stays = dx2 >= dx1 && dy2 <= dy1 && dy2 >= 0; break;
      case 3: case 5: stays = dy2 <= dy1 && dx2 <= dx1 && dx2 >= 0; break;
      case 2: case 8: stays = dx2 <= dx1 && dy2 >= dy1 && dy2 <= 0; break;
      case 6: case 7: stays = dy2 >= dy1 && dx2 >= dx1 && dx2 <= 0; break;
      default: agfatal(); break;
    }
    if (stays) return 0;
  }
  // Walk the sweep clockwise from the start's quadrant, taking in each axis
  // direction passed, until the end's quadrant (closed) is reached.
  int32_t r = static_cast<int32_t>(agw::isqrt(sq(dx1) + sq(dy1)));
  int step;
  // The step names the next axis direction met going clockwise: 0 is +x, 1 is -y, 2 is -x and 3 is
  // +y.
  switch (code) {
    case 1: case 4: step = 0; break;
    case 3: case 5: step = 1; break;
    case 2: case 8: step = 2; break;
    case 6: case 7: step = 3; break;
    default: agfatal(); return 0;
  }
  // Ends after at most four steps, since the four exit tests together cover the whole plane, axes
  // included.
  for (;;) {
    if (step == 0) {
      a->xmax = int32_t(a->cx) + r;
      if (dx2 >= 0 && dy2 <= 0) break;
    } else if (step == 1) {
      a->ymin = int32_t(a->cy) - r;
      if (dy2 <= 0 && dx2 <= 0) break;
    } else if (step == 2) {
      a->xmin = int32_t(a->cx) - r;
      if (dx2 <= 0 && dy2 >= 0) break;
    } else {
      a->ymax = int32_t(a->cy) + r;
      if (dx2 >= 0 && dy2 >= 0) break;
    }
    step = (step + 1) & 3;
  }
  return 0;
}

// The sign of cross tells the size of the clockwise sweep: negative below half a circle, positive
// above it, 0 for exactly half or a full circle. Start (0,10) and end (10,0) about the origin give
// -100, a quarter.
int32_t agarcrad(Agarc* a) {
  needbox(a);
  a->cross = int64_t(a->dx1) * a->dy2 - int64_t(a->dx2) * a->dy1;
  a->r2 = sq(a->dx1) + sq(a->dy1);
  a->radius = static_cast<int32_t>(agw::isqrt(a->r2));
  a->flags |= AGARCBOX | AGARCRAD;
  return a->radius;
}

// Recomputes the box even when it is flagged as present. The half width is rounded up so that an
// odd width is covered: width 5 adds 3 on each side.
int agbbarc(Agarc* a, int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax) {
  agarcbox(a);
  int32_t h = (int32_t(a->width) + 1) >> 1;
  *xmin = a->xmin - h;
  *ymin = a->ymin - h;
  *xmax = a->xmax + h;
  *ymax = a->ymax + h;
  return 0;
}

// The wide box without recomputing the centre line's box.
static void widebox(Agarc* a, int32_t* b) {
  needbox(a);
  int32_t h = (int32_t(a->width) + 1) >> 1;
  b[0] = a->xmin - h, b[1] = a->ymin - h, b[2] = a->xmax + h, b[3] = a->ymax + h;
}

static int64_t crossp(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// Tells whether a direction from the centre falls within the sweep, its bounds included. The
// vector's length does not matter, and the null vector counts as inside.
int aginswdr(int64_t vx, int64_t vy, Agarc* a) {
  needrad(a);
  if (a->dx1 == a->dx2 && a->dy1 == a->dy2) return 1;
  // From half a circle upward, it is enough to be on the right side of one bounding radius. Below
  // half a circle the direction must be on the right side of both.
  if (a->cross >= 0)
    return crossp(a->dx2, a->dy2, vx, vy) >= 0 || crossp(vx, vy, a->dx1, a->dy1) >= 0;
  return crossp(a->dx1, a->dy1, vx, vy) <= 0 && crossp(vx, vy, a->dx2, a->dy2) <= 0;
}

int aginswpt(int32_t px, int32_t py, Agarc* a) {
  return aginswdr(int64_t(px) - a->cx, int64_t(py) - a->cy, a);
}

// ---- intersections ------------------------------------------------------------------

int agxcici(int32_t x1, int32_t y1, int64_t r1sq, int32_t x2, int32_t y2, int64_t r2sq,
            int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2) {
  // Works from the foot of the common chord on the line of centres, then goes h to either side.
  // Centres (0,0) and (8,0) with both squared radii 25 give k 0.5, foot (4,0), h 3 and the points
  // (4,3) and (4,-3).
  double dx = double(x2) - x1, dy = double(y2) - y1;
  double d2 = dx * dx + dy * dy;
  // Concentric circles have no chord, so both points become the common centre. The return value is
  // 0 here as well, so callers must rule this case out beforehand, as agxarar does with agocicx.
  if (d2 == 0) {
    *px1 = *px2 = x1;
    *py1 = *py2 = y1;
    return 0;
  }
  double dist = std::sqrt(d2);
  double k = (double(r1sq) + d2 - double(r2sq)) / 2 / d2;
  double fx = x1 + k * dx, fy = y1 + k * dy;
  double h2 = double(r1sq) - (k * dx) * (k * dx) - (k * dy) * (k * dy);
  // Circles that miss each other, or a tangency spoiled by rounding, make h2 negative. Taking h as
  // 0 yields the foot twice instead of a NaN.
  double h = h2 < 0 ? 0 : std::sqrt(h2);
  double q = h / dist;
  *px1 = aground(fx + q * -dy);
  *py1 = aground(fy + q * dx);
  *px2 = aground(fx - q * -dy);
  *py2 = aground(fy - q * dx);
  return 0;
}

int agxlnci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t cx, int32_t cy, int64_t rsq,
            int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2) {
  // Treats the segment as an endless line, so the points may lie beyond its ends. Line
  // (0,0)-(10,0) with centre (5,3) and rsq 25 gives foot (5,0), h 4 and the points (1,0) and
  // (9,0).
  double dx = double(x2) - x1, dy = double(y2) - y1;
  double l2 = dx * dx + dy * dy;
  if (l2 == 0) {  // a point: its own foot
    *px1 = *px2 = x1;
    *py1 = *py2 = y1;
    return 0;
  }
  double len = std::sqrt(l2);
  double t = (dx * (double(cx) - x1) + dy * (double(cy) - y1)) / l2;
  double fx = x1 + t * dx, fy = y1 + t * dy;
  double h2 = double(rsq) - ((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy));
  double h = h2 > 0 ? std::sqrt(h2) : 0;
  double q = h / len;
  *px1 = aground(fx - q * dx);
  *py1 = aground(fy - q * dy);
  *px2 = aground(fx + q * dx);
  *py2 = aground(fy + q * dy);
  return 0;
}

// Takes diameters, not radii. Returns 0 for circles apart, 1 for crossing or touching, 2 for the
// first inside the second, 5 for the second inside the first and 6 for the same circle. Diameters
// 10 and 30 with centres 5 apart give q 10, hence 2.
int agocicx(int32_t c1x, int32_t c1y, int64_t d1, int32_t c2x, int32_t c2y, int64_t d2) {
  int64_t h1 = (d1 + 1) >> 1, h2 = (d2 + 1) >> 1;
  if (c1x + h1 < c2x - h2 || c2x + h2 < c1x - h1 || c1y + h1 < c2y - h2 || c2y + h2 < c1y - h1)
    return 0;
  int64_t dist = agw::isqrt(agsqptpt(c1x, c1y, c2x, c2y));
  if ((d1 + d2) >> 1 < dist) return 0;
  int64_t q = (d2 - d1) / 2;
  if (dist < q) return 2;
  if (dist < -q) return 5;
  // Reached with a common centre only when q is 0. The division truncates, so diameters 10 and 11
  // also count as the same circle.
  if (c1x == c2x && c1y == c2y) return 6;
  return 1;
}

// Returns 0 when the segment stays outside the circle, 1 when it meets the circumference and 2
// when it lies wholly inside. An end exactly on the circle counts as meeting it.
int agolscr(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t cx, int32_t cy, int64_t rsq) {
  int64_t s = agw::sqlspt(x1, y1, x2, y2, cx, cy);
  if (s > rsq) return 0;
  if (s == rsq) return 1;
  if (agsqptpt(x1, y1, cx, cy) >= rsq) return 1;
  if (agsqptpt(x2, y2, cx, cy) < rsq) return 2;
  return 1;
}

// Boxes are held as xmin, ymin, xmax, ymax. The comparisons are strict, so boxes that merely touch
// go on to the exact test.
static bool boxapart(const int32_t* a, const int32_t* b) {
  return a[2] < b[0] || b[2] < a[0] || a[3] < b[1] || b[3] < a[1];
}
static void linebox(Agarc* a, int32_t* b) {
  needbox(a);
  b[0] = a->xmin, b[1] = a->ymin, b[2] = a->xmax, b[3] = a->ymax;
}
static void segbox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* b) {
  b[0] = x1 < x2 ? x1 : x2, b[1] = y1 < y2 ? y1 : y2;
  b[2] = x1 < x2 ? x2 : x1, b[3] = y1 < y2 ? y2 : y1;
}

// Records a crossing point p: flag 1 first, a second distinct point as flag 2.
static void addpoint(int* flags, int32_t px, int32_t py,
                     int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2) {
  // The output variables are written only together with a flag. Callers must look at the flags
  // before using either point.
  if (!*flags) {
    *flags = AGXPT1;
    *px1 = px, *py1 = py;
  } else if (!(px == *px1 && py == *py1)) {
    *flags |= AGXPT2;
    *px2 = px, *py2 = py;
  }
}

// Returns flags, 0 for no contact. Crossing circles give one or two points that both sweeps
// contain; arcs of the same circle give the end points that lie within the other arc instead.
int agxarar(Agarc* a, Agarc* b, int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2) {
  int32_t ba[4], bb[4];
  linebox(a, ba);
  linebox(b, bb);
  if (boxapart(ba, bb)) return 0;
  needrad(a);
  needrad(b);
  int c = agocicx(a->cx, a->cy, 2 * int64_t(a->radius), b->cx, b->cy, 2 * int64_t(b->radius));
  int flags = 0;
  if (c == 1) {
    int32_t p[4];
    agxcici(a->cx, a->cy, a->r2, b->cx, b->cy, b->r2, &p[0], &p[1], &p[2], &p[3]);
    for (int k = 0; k < 2; k++) {
      int32_t x = p[2 * k], y = p[2 * k + 1];
      if (aginswpt(x, y, a) && aginswpt(x, y, b)) addpoint(&flags, x, y, px1, py1, px2, py2);
    }
  } else if (c == 6) {
    // Starts go to the first point and ends to the second, with b's replacing a's. If a runs from
    // 12 to 3 o'clock and b from 1 to 5, the points are b's start and a's end, the limits of the
    // overlap.
    if (aginswpt(a->x1, a->y1, b)) flags |= AGXASTART, *px1 = a->x1, *py1 = a->y1;
    if (aginswpt(a->x2, a->y2, b)) flags |= AGXAEND, *px2 = a->x2, *py2 = a->y2;
    if (aginswpt(b->x1, b->y1, a)) flags |= AGXBSTART, *px1 = b->x1, *py1 = b->y1;
    if (aginswpt(b->x2, b->y2, a)) flags |= AGXBEND, *px2 = b->x2, *py2 = b->y2;
  }
  return flags;
}

int agxlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a,
            int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2) {
  int32_t bs[4], ba[4];
  segbox(x1, y1, x2, y2, bs);
  linebox(a, ba);
  if (boxapart(bs, ba)) return 0;
  needrad(a);
  // Only result 1 can touch the arc; a segment wholly inside the circle never reaches the
  // circumference.
  if (agolscr(x1, y1, x2, y2, a->cx, a->cy, a->r2) != 1) return 0;
  int32_t p[4];
  agxlnci(x1, y1, x2, y2, a->cx, a->cy, a->r2, &p[0], &p[1], &p[2], &p[3]);
  int flags = 0;
  for (int k = 0; k < 2; k++) {
    int32_t x = p[2 * k], y = p[2 * k + 1];
    // agxlnci answers for the endless line, so each point must also lie between the segment's
    // ends, where the dot product of the vectors to them is not positive, and within the sweep.
    if (agdotls(x, y, x1, y1, x2, y2) <= 0 && aginswpt(x, y, a))
      addpoint(&flags, x, y, px1, py1, px2, py2);
  }
  return flags;
}

int agtarar(Agarc* a, Agarc* b) {
  int32_t p[4];
  return agxarar(a, b, &p[0], &p[1], &p[2], &p[3]) != 0;
}

int agtlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a) {
  int32_t p[4];
  return agxlsar(x1, y1, x2, y2, a, &p[0], &p[1], &p[2], &p[3]) != 0;
}

// ---- distances ------------------------------------------------------------------------

int64_t agsqptpt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return sq(int64_t(x1) - x2) + sq(int64_t(y1) - y2);
}

// Rounded-down distance between two points, unsaturated.
static int64_t dpp(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return agw::isqrt(agsqptpt(x1, y1, x2, y2));
}

// Returns 1 at the start, 2 at the end, 3 elsewhere on the centre line and 0 off it. Code 3
// compares distances rounded down, so points slightly beyond the true radius also match.
int agptonar(int16_t px, int16_t py, Agarc* a) {
  needrad(a);
  if (px < a->xmin || px > a->xmax || py < a->ymin || py > a->ymax) return 0;
  if (px == a->x1 && py == a->y1) return 1;
  if (px == a->x2 && py == a->y2) return 2;
  if (aginswpt(px, py, a) && dpp(a->cx, a->cy, px, py) == a->radius) return 3;
  return 0;
}

// Inside the sweep the nearest arc point is on the ray through the point; outside it, the nearer
// end decides.
int64_t agsqptar(int32_t px, int32_t py, Agarc* a) {
  needrad(a);
  if (aginswpt(px, py, a)) return sq(a->radius - dpp(a->cx, a->cy, px, py));
  int64_t s1 = agsqptpt(px, py, a->x1, a->y1), s2 = agsqptpt(px, py, a->x2, a->y2);
  return s1 < s2 ? s1 : s2;
}

int64_t agsqlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a) {
  needrad(a);
  // A segment whose ends coincide is a point (its normal would be the null
  // vector, which every sweep takes in).
  if (x1 == x2 && y1 == y2) return agsqptar(x1, y1, a);
  // Both dot products non-negative means that neither angle at the segment's ends is obtuse, so
  // the perpendicular from the centre meets the segment itself.
  if (agdotls(x1, y1, x2, y2, a->cx, a->cy) >= 0 && agdotls(x2, y2, x1, y1, a->cx, a->cy) >= 0) {
    // The centre's foot lies on the segment: v is the segment's normal
    // pointing from the centre toward its line.
    int64_t vx, vy;
    if (crossp(int64_t(a->cx) - x1, int64_t(a->cy) - y1, int64_t(a->cx) - x2, int64_t(a->cy) - y2) >= 0)
      vx = int64_t(y2) - y1, vy = int64_t(x1) - x2;
    else
      vx = int64_t(y1) - y2, vy = int64_t(x2) - x1;
    int64_t s = agw::sqlspt(x1, y1, x2, y2, a->cx, a->cy);
    // The foot is the nearest place only when the line runs outside the circle. For a line inside,
    // it is the place furthest from the circumference, and the end points below decide.
    if (aginswdr(vx, vy, a) && s >= a->r2) return sq(agw::isqrt(s) - a->radius);
  }
  // Must precede the end-point distances, since a crossing in mid-segment leaves all four of them
  // above 0.
  if (agtlsar(x1, y1, x2, y2, a)) return 0;
  int64_t m = agw::sqlspt(x1, y1, x2, y2, a->x1, a->y1), s;
  if ((s = agw::sqlspt(x1, y1, x2, y2, a->x2, a->y2)) < m) m = s;
  if ((s = agsqptar(x1, y1, a)) < m) m = s;
  if ((s = agsqptar(x2, y2, a)) < m) m = s;
  return m;
}

int64_t agsqarar(Agarc* a, Agarc* b) {
  needrad(a);
  needrad(b);
  int c = agocicx(a->cx, a->cy, 2 * int64_t(a->radius), b->cx, b->cy, 2 * int64_t(b->radius));
  int64_t g = dpp(a->cx, a->cy, b->cx, b->cy);
  int64_t abx = int64_t(b->cx) - a->cx, aby = int64_t(b->cy) - a->cy;  // CB - CA
  if (c == 1 || c == 6) {
    if (agtarar(a, b)) return 0;
  } else if (c == 0) {
    // The shortest gap lies on the line of centres, which counts only if both arcs sweep through
    // it. For circles apart, the arcs must face each other, hence the opposite directions.
    if (aginswdr(abx, aby, a) && aginswdr(-abx, -aby, b)) return sq(g - a->radius - b->radius);
  } else if (c == 2) {
    if (aginswdr(-abx, -aby, a) && aginswdr(-abx, -aby, b)) return sq(b->radius - a->radius - g);
  } else if (c == 5) {
    // With b's circle inside a's, both arcs are nearest in the direction from a's centre to b's.
    // Radii 20 and 5 with centres 10 apart leave a gap of 5.
    if (aginswdr(abx, aby, a) && aginswdr(abx, aby, b)) return sq(a->radius - b->radius - g);
  }
  int64_t m = agsqptar(a->x1, a->y1, b), s;
  if ((s = agsqptar(a->x2, a->y2, b)) < m) m = s;
  if ((s = agsqptar(b->x1, b->y1, a)) < m) m = s;
  if ((s = agsqptar(b->x2, b->y2, a)) < m) m = s;
  return m;
}

int16_t agdptar(int16_t px, int16_t py, Agarc* a) { return agw::sqdist16(agsqptar(px, py, a)); }
int16_t agdlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a) {
  return agw::sqdist16(agsqlsar(x1, y1, x2, y2, a));
}
int16_t agdarar(Agarc* a, Agarc* b) { return agw::sqdist16(agsqarar(a, b)); }

// Measures to the circumference of the circle with diameter d, so an arc inside the circle still
// gets a positive distance. agdtarci is the variant that treats the circle as a filled disc.
int16_t agdarci(Agarc* a, int16_t cx, int16_t cy, int16_t d) {
  needrad(a);
  int64_t dist = dpp(a->cx, a->cy, cx, cy);
  int64_t h = (int64_t(d) + 1) >> 1;
  int64_t r = a->radius;
  int c = agocicx(a->cx, a->cy, 2 * r, cx, cy, d);
  int64_t vx = int64_t(cx) - a->cx, vy = int64_t(cy) - a->cy;  // C - centre
  if (c == 0 && aginswdr(vx, vy, a)) return agw::dist16(dist - r - h);
  if (c == 2 && aginswdr(-vx, -vy, a)) return agw::dist16(h - r - dist);
  if (c == 5 && aginswdr(vx, vy, a)) return agw::dist16(r - dist - h);
  if (c == 6) return 0;
  int64_t e1 = absv(dpp(a->x1, a->y1, cx, cy) - h), e2 = absv(dpp(a->x2, a->y2, cx, cy) - h);
  return agw::dist16(e1 < e2 ? e1 : e2);
}

int16_t agdtarci(Agarc* a, int16_t cx, int16_t cy, int16_t d) {
  return agoarci(a, cx, cy, d) != 0 ? 0 : agdarci(a, cx, cy, d);
}

// Measures to the outline only; an arc deep inside the polygon gets its distance to the nearest
// edge. The last vertex is joined to the first.
int16_t agdpyar(Agarc* a, int n, const int16_t* v) {
  int64_t m = INT64_MAX;
  for (int i = 0; i < n; i++) {
    int j = i + 1 == n ? 0 : i + 1;
    int64_t s = agsqlsar(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], a);
    if (s < m) m = s;
  }
  return agw::sqdist16(m);
}

// ---- contact tests -------------------------------------------------------------------

int agoarci(Agarc* a, int16_t cx, int16_t cy, int16_t d) {
  // Contact of the centre line with a filled disc: 0 none, 1 crosses the rim, 2 inside the disc, 6
  // runs along the rim.
  int32_t h = (int32_t(d) + 1) >> 1;
  int32_t bc[4] = {cx - h, cy - h, cx + h, cy + h}, bl[4];
  linebox(a, bl);
  if (boxapart(bc, bl)) return 0;
  needrad(a);
  int c = agocicx(a->cx, a->cy, 2 * int64_t(a->radius), cx, cy, d);
  if (c == 0 || c == 2 || c == 6) return c;
  if (c == 5) return 0;
  int32_t p[4];
  agxcici(cx, cy, sq(h), a->cx, a->cy, a->r2, &p[0], &p[1], &p[2], &p[3]);
  if (aginswpt(p[0], p[1], a) || aginswpt(p[2], p[3], a)) return 1;
  // No crossing lies within the sweep, so the whole arc is on one side of the rim and its start
  // speaks for all of it.
  return agsqptpt(a->x1, a->y1, cx, cy) < sq(h) ? 2 : 0;
}

static bool ringapart(const int32_t* b, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  const int32_t r[4] = {xmin, ymin, xmax, ymax};
  return boxapart(b, r);
}

// Returns 0 outside, 1 when an edge is met and 2 inside. The limits passed must be the box of the
// vertices, since both early rejections rely on them.
int agopyar(Agarc* a, int n, const int16_t* v, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  int32_t bl[4];
  linebox(a, bl);
  if (ringapart(bl, xmin, ymin, xmax, ymax)) return 0;
  for (int i = 0; i < n; i++) {
    int j = i + 1 == n ? 0 : i + 1;
    if (agtlsar(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], a)) return 1;
  }
  bool ends = a->x1 >= xmin && a->x1 <= xmax && a->y1 >= ymin && a->y1 <= ymax &&
              a->x2 >= xmin && a->x2 <= xmax && a->y2 >= ymin && a->y2 <= ymax;
  // With no edge met, the arc is wholly in or wholly out, so testing one end is enough.
  if (ends && agptinpy(a->x1, a->y1, n, v, xmin, ymin, xmax, ymax)) return 2;
  return 0;
}

int agolsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a) {
  int32_t bs[4], bw[4];
  segbox(x1, y1, x2, y2, bs);
  // The wide box rounds the half width up while aginhalf rounds it down, so the box test cannot
  // discard a contact. Width 5 widens the box by 3, but contact needs a distance of 2 or less.
  widebox(a, bw);
  if (boxapart(bs, bw)) return 0;
  return aginhalf(agdlsar(x1, y1, x2, y2, a), a->width);
}

int agoptar(int16_t px, int16_t py, Agarc* a) {
  int32_t bw[4];
  widebox(a, bw);
  if (px < bw[0] || px > bw[2] || py < bw[1] || py > bw[3]) return 0;
  int c = agptonar(px, py, a);
  if (c) return c;
  return aginhalf(agdptar(px, py, a), a->width) ? 3 : 0;
}

int agociar(Agarc* a, int16_t cx, int16_t cy, int16_t d) {
  int32_t h = (int32_t(d) + 1) >> 1;
  int32_t bc[4] = {cx - h, cy - h, cx + h, cy + h}, bw[4];
  widebox(a, bw);
  if (boxapart(bc, bw)) return 0;
  int c = agoarci(a, cx, cy, d);
  // A centre line clear of the rim, outside or inside, still meets it when the rim is within half
  // the arc's width; the result then becomes 1.
  if (c == 0 || c == 2) return aginhalf(agdarci(a, cx, cy, d), a->width) ? 1 : c;
  if (c == 1 || c == 6) return c;
  return agfatal();
}

int agopyarw(Agarc* a, int n, const int16_t* v, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  int32_t bw[4];
  widebox(a, bw);
  if (ringapart(bw, xmin, ymin, xmax, ymax)) return 0;
  int c = agopyar(a, n, v, xmin, ymin, xmax, ymax);
  if (c == 0 || c == 2) return aginhalf(agdpyar(a, n, v), a->width) ? 1 : c;
  if (c == 1) return 1;
  return agfatal();
}

// The first node is the outline and the following ones are its voids. Voids matter only while the
// arc is wholly inside the outline, so the loop stops as soon as r is no longer 2.
int agoarpg(Agarc* a, const Agnode* list) {
  if (!list) return 0;
  int r = agopyarw(a, list->count, list->points, list->xmin, list->ymin, list->xmax, list->ymax);
  for (const Agnode* vd = list->next; r == 2 && vd; vd = vd->next) {
    int c;
    if (vd->type == PEPGVOID) {
      c = agopyarw(a, vd->count, vd->points, vd->xmin, vd->ymin, vd->xmax, vd->ymax);
    } else if (vd->type == PECIVOID) {
      // For a round void, points holds the centre and count the radius, doubled here because
      // agociar takes a diameter.
      c = agociar(a, vd->points[0], vd->points[1], agw::sat16(2 * int32_t(vd->count)));
    } else {
      agfatal();
      continue;
    }
    // An arc wholly within a void does not touch the filled area, whereas one meeting the void's
    // edge does.
    if (c == 2) r = 0;
    else if (c == 1) r = 1;
  }
  return r;
}

int agoarar(Agarc* a, Agarc* b) {
  int32_t ba[4], bb[4];
  widebox(a, ba);
  widebox(b, bb);
  if (boxapart(ba, bb)) return 0;
  return aginsum(agdarar(a, b), a->width, b->width);
}

// ---- half widths and clearances --------------------------------------------------------

int16_t agclhalf(int16_t dist, int16_t w) { return agw::dist16(int32_t(dist) - (w >> 1)); }
int aginhalf(int16_t dist, int16_t w) { return dist <= (w >> 1); }
// Adds the widths before halving, in 32 bits so that the sum cannot overflow. Widths 5 and 5 allow
// a distance of 5, where halving each first would allow only 4.
int aginsum(int16_t dist, int16_t w1, int16_t w2) { return dist <= (int32_t(w1) + w2) / 2; }

int16_t agcarci(Agarc* a, int16_t cx, int16_t cy, int16_t d) {
  return agclhalf(agdtarci(a, cx, cy, d), a->width);
}
int16_t agcarar(Agarc* a, Agarc* b) { return agclear(agdarar(a, b), a->width, b->width); }
int16_t agclsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w, Agarc* a) {
  return agclear(agdlsar(x1, y1, x2, y2, a), w, a->width);
}
// Needs x1 <= x2 and y1 <= y2, because the corners are also passed on as the polygon's box. An arc
// inside the rectangle counts as contact and gives 0.
int16_t agcrtar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a) {
  const int16_t v[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
  if (agopyarw(a, 4, v, x1, y1, x2, y2) != 0) return 0;
  return agclhalf(agdpyar(a, 4, v), a->width);
}

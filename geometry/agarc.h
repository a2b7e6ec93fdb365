// Arcs of the AG library: the arc record `Agarc`, which a caller fills with
// three points and a width and which the routines complete on first need, and
// the box, sweep, intersection, distance, clearance and contact routines of
// wide arcs against points, segments, circles, rectangles, polygons and other
// arcs. Also the library's one fatal path, `agfatal`.
//
// An arc runs clockwise (y growing upward) from its start to its end, both
// included; an end vector equal to the start vector makes a full circle. The
// radius is taken from the start. Values derived from the three points (the
// vectors, the box, the cross product and the radius) are kept 32- and 64-bit
// wide so that any three 16-bit points give a sound record; distances given
// back are 16-bit and saturate at 32767, squared distances are 64-bit.
#pragma once
#include <cstdint>

#include "geometry/agpoly.h"
#include "geometry/agprim.h"

// Flag bits of Agarc.flags.
enum : uint8_t {
  AGARCBOX = 1,  // dx1 .. dy2 and the box are valid
  AGARCRAD = 2,  // cross, r2 and radius are valid
};

struct Agarc {
  int16_t x1, y1;      // start of the centre line
  int16_t x2, y2;      // end of the centre line
  int16_t cx, cy;      // centre of the arc's circle
  int16_t width;       // full width
  uint8_t flags;       // AGARCBOX, AGARCRAD; the caller clears them after setting the points
  int32_t dx1, dy1;    // start - centre
  int32_t dx2, dy2;    // end - centre
  int64_t cross;       // dx1 * dy2 - dx2 * dy1
  int32_t xmin, ymin, xmax, ymax;  // box of the centre line, without the width
  int64_t r2;          // dx1 * dx1 + dy1 * dy1
  int32_t radius;      // floor of the square root of r2
};

// Fills the vectors and the box; sets AGARCBOX. Result 0.
int agarcbox(Agarc* a);
// Fills cross, r2 and radius (completing the box first); returns the radius.
int32_t agarcrad(Agarc* a);
// Box of the wide arc: the centre line's box, always recomputed, grown by
// (width + 1) >> 1. Result 0.
int agbbarc(Agarc* a, int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax);
// 1 when the direction (vx, vy) from the centre lies within the sweep.
int aginswdr(int64_t vx, int64_t vy, Agarc* a);
int aginswpt(int32_t px, int32_t py, Agarc* a);

// The two intersection points of two circles given by centres and squared
// radii, rounded (the circles' centres must differ). Result 0.
int agxcici(int32_t x1, int32_t y1, int64_t r1sq, int32_t x2, int32_t y2, int64_t r2sq,
            int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2);
// The two intersection points of a segment's line with a circle, the first
// toward the segment's start. Result 0.
int agxlnci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t cx, int32_t cy, int64_t rsq,
            int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2);
// Circle classes: 0 apart, 1 crossing or touching, 2 circle 1 inside circle 2,
// 5 circle 2 inside circle 1, 6 same centre and diameters within 1.
int agocicx(int32_t c1x, int32_t c1y, int64_t d1, int32_t c2x, int32_t c2y, int64_t d2);
// A segment against a circle given by its squared radius: 0, 1, 2 as agolsci.
int agolscr(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t cx, int32_t cy, int64_t rsq);

// Flag words of meeting points (agxarar, agxlsar).
enum : int {
  AGXPT1 = 1,      // a crossing point in out-point 1
  AGXPT2 = 2,      // a second crossing point in out-point 2
  AGXASTART = 4,   // same circle: A's start lies on B (out-point 1)
  AGXAEND = 8,     // same circle: A's end lies on B (out-point 2)
  AGXBSTART = 0x10,  // same circle: B's start lies on A (out-point 1)
  AGXBEND = 0x20,    // same circle: B's end lies on A (out-point 2)
};
int agxarar(Agarc* a, Agarc* b, int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2);
int agxlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a,
            int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2);
int agtarar(Agarc* a, Agarc* b);
int agtlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a);

// 1 the start, 2 the end, 3 on the centre line, 0 not on it.
int agptonar(int16_t px, int16_t py, Agarc* a);
int64_t agsqptpt(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Squared distances to the centre line.
int64_t agsqptar(int32_t px, int32_t py, Agarc* a);
int64_t agsqlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a);
int64_t agsqarar(Agarc* a, Agarc* b);
int16_t agdptar(int16_t px, int16_t py, Agarc* a);
int16_t agdlsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a);
int16_t agdarar(Agarc* a, Agarc* b);
// Distance from the centre line to the circle's outline (meant for an arc
// that does not meet the circle; agdtarci gives 0 for one that does).
int16_t agdarci(Agarc* a, int16_t cx, int16_t cy, int16_t d);
int16_t agdtarci(Agarc* a, int16_t cx, int16_t cy, int16_t d);
// Distance from the centre line to the nearest edge of a ring.
int16_t agdpyar(Agarc* a, int n, const int16_t* v);

// Contact classes. Centre line against a circle: 0, 1 crossing, 2 inside, 6
// concentric; against a ring: 0, 1, 2.
int agoarci(Agarc* a, int16_t cx, int16_t cy, int16_t d);
int agopyar(Agarc* a, int n, const int16_t* v, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
// Wide arc: 1 when the segment comes within width >> 1 of the centre line.
int agolsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a);
// Wide arc: 1 the start, 2 the end, 3 on or within width >> 1 of the centre line, 0.
int agoptar(int16_t px, int16_t py, Agarc* a);
int agociar(Agarc* a, int16_t cx, int16_t cy, int16_t d);
int agopyarw(Agarc* a, int n, const int16_t* v, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
int agoarpg(Agarc* a, const Agnode* list);
// 1 when the centre lines come within (wA + wB) / 2.
int agoarar(Agarc* a, Agarc* b);

// max(0, distance - (width >> 1)).
int16_t agclhalf(int16_t dist, int16_t w);
// 1 when distance <= width >> 1.
int aginhalf(int16_t dist, int16_t w);
// 1 when distance <= (w1 + w2) / 2.
int aginsum(int16_t dist, int16_t w1, int16_t w2);
int16_t agcarci(Agarc* a, int16_t cx, int16_t cy, int16_t d);
int16_t agcarar(Agarc* a, Agarc* b);
int16_t agclsar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w, Agarc* a);
int16_t agcrtar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Agarc* a);

// The fatal path: prints "\nFATAL error in AG library." on standard output,
// waits for one key only in an interactive run whose program has installed a
// key wait (agsetfatal), and returns 1, with which the caller carries on.
int agfatal();
// A routine that waits for one key; it must come back at once when no key can
// come any more (the key source is exhausted). Its result is ignored.
using Agkeywait = int (*)();
// Installs the interactive flag and the key wait of agfatal. The default is a
// command-line run without a key wait: agfatal never waits.
void agsetfatal(int interactive, Agkeywait wait);

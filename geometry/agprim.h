// Integer plane geometry on points, segments, rectangles and circles: the
// lowest layer of the AG library. The checker asks three questions about pairs
// of shapes -- do they meet (a contact class: 0 apart, 1 touching or crossing
// an outline, 2 inside), how far apart are they (a distance), and how much room
// is left between two shapes with a width (a clearance) -- and the polygon and
// arc layers are built from these answers.
//
// Coordinates are signed 16-bit board units. A circle is passed as its centre
// and its diameter, a wide segment as its two ends and its full width. Every
// coordinate difference and product is taken wide (32 and 64 bits), so two
// points anywhere in the 16-bit range get their true distance; a 16-bit
// distance that would exceed 32767 is held at 32767. Squared distances are
// 64-bit. Reals are used only for perpendicular distances and crossing points.
// Every routine is a pure function of its arguments.
#pragma once
#include <cstdint>

// Largest value a 16-bit distance holds; longer distances saturate here.
enum : int16_t { AGDMAX = 32767 };

// Floor of the square root of n; -1 when n is negative or above 32767 squared.
int16_t agisqrt(int64_t n);
// Nearest integer, halves away from zero (held within the 32-bit range).
int32_t aground(double x);
// Distance between two points, rounded down.
int16_t agdptpt(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Where a point lies against a segment: 1 the start, 2 the end, 3 inside an
// axis-parallel segment, 4 inside an oblique segment, 5 not on the segment.
int agptonls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py);
// Lesser and greater end coordinate along axis 'x' or 'y'. Result 0.
int agrange(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int axis, int16_t* lo, int16_t* hi);
// For an axis-parallel segment: the running axis ('y' for a vertical segment,
// else 'x'), the fixed axis, the range along the running axis and the fixed
// coordinate (the start's x when the fixed axis is 'x', else its y). Result 0.
int agaxisls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int* run, int* fixed,
             int16_t* lo, int16_t* hi, int16_t* fixc);
// The point of the segment's line at x = value (axis 'x') or y = value (axis
// 'y'), the division truncating. The point may lie outside the 16-bit range,
// so it is given in 32 bits. 0, or -1 (nothing written) when the line runs
// parallel to the line asked for.
int aglnat(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int axis, int16_t value,
           int32_t* x, int32_t* y);
// Dot product (P2 - P1) . (P3 - P1).
int64_t agdotls(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// Where the segment's nearest point to P lies: 1 the start, 2 the end, 3 inside
// an axis-parallel segment (the distance is then in *dist), 4 inside an
// oblique segment.
int agfootls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py, int16_t* dist);
// Perpendicular distance from P to the segment's line, truncated.
int16_t agdprpt(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Distance from P to the segment.
int16_t agdlspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py);
// Squared distance from P to the segment (truncated).
int64_t agsqlspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py);

// 1 when the bounding boxes of two segments overlap (touching counts).
int agbblsls(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
             int16_t x3, int16_t y3, int16_t x4, int16_t y4);
// 1 when the segments cross or touch (collinear ones count), after a box test.
int agcrsls(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
            int16_t x3, int16_t y3, int16_t x4, int16_t y4);
// As agcrsls without the box test; with flag set and a crossing found, the
// crossing point goes to *x, *y (asked for only where the segments are not
// parallel).
int agcrspt(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
            int16_t x3, int16_t y3, int16_t x4, int16_t y4, int flag, int16_t* x, int16_t* y);

// Kinds of meeting of two segments (agixlsls).
enum : int {
  AGXEND = 1,     // an end of A is an end of B
  AGXONAX = 2,    // an end lies inside the other, axis-parallel segment
  AGXONOB = 3,    // an end lies inside the other, oblique segment
  AGXOBOB = 4,    // two oblique segments cross
  AGXAXOB = 5,    // an axis-parallel and an oblique segment cross
  AGXAXAX = 6,    // a vertical and a horizontal segment cross
  AGXNONE = 7,    // they do not meet
};
// How segments A and B meet (the kinds above), with the which-code and the
// meeting point written where the kind gives them: kinds 1-3 and 6 always,
// kinds 4 and 5 only when flag is set.
int agixlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
             int16_t bx1, int16_t by1, int16_t bx2, int16_t by2,
             int flag, int* which, int16_t* x, int16_t* y);
// 1 when the segments meet (a kind below 7).
int agxlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
            int16_t bx1, int16_t by1, int16_t bx2, int16_t by2);
// Distance between two segments (0 when they meet).
int16_t agdlsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2,
                int16_t bx1, int16_t by1, int16_t bx2, int16_t by2);

// 1 when the segment meets the rectangle (touching counts).
int agxrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
            int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Distance between a rectangle and a segment (0 when the start is inside).
int16_t agdrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// max(0, distance - (w1 + w2) / 2), the sum halved toward zero.
int16_t agclear(int16_t dist, int16_t w1, int16_t w2);
// Clearance between a wide segment and a circle.
int16_t agclsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w,
                int16_t cx, int16_t cy, int16_t d);
// Clearance between two wide segments.
int16_t agclsls(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2, int16_t wa,
                int16_t bx1, int16_t by1, int16_t bx2, int16_t by2, int16_t wb);
// Clearance between a rectangle and a wide segment.
int16_t agcrtls(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w);
// Contact class of a segment and a circle: 0 apart, 1 touching or crossing the
// outline, 2 wholly inside.
int agolsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d);

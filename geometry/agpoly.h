// Polygons with voids and circles: the shape list `Agnode`, its node store,
// the contact tests of points, segments, circles and polygons against a
// polygon ring and against a polygon with voids, circle tests and distances,
// and the validity test the checker runs before it accepts a polygon.
//
// A polygon with voids is one list: the outline first (any kind), then its
// voids, each a PEPGVOID ring or a PECIVOID circle. A ring is closed
// implicitly: edge i runs from vertex i to vertex i + 1 and the last edge back
// to vertex 0. Vertex arrays hold (x, y) pairs of 16-bit values, x first.
// Contact classes are 0 apart, 1 touching or crossing, 2 inside.
#pragma once
#include <cstdint>

#include "boarddb/elements.h"
#include "geometry/agprim.h"

// One node of a shape list.
struct Agnode {
  int16_t type;      // shape kind, an element opcode: PEPOLY, PEPOLY2, PEPGVOID, PECIRCLE, PECIVOID
  int16_t count;     // vertices; the radius for the two circle kinds
  int16_t* points;   // count (x, y) pairs, or the centre of a circle kind
  Agnode* next;      // next node of the list, null at the end
  int16_t xmin, ymin, xmax, ymax;  // bounding box, set by agbbnode
  void* reserved;    // null; not read
};

// ---- node store: 0, or -99 when memory runs out ----------------------------
// A zeroed node of the type; *node is null on failure.
int agalnode(int16_t type, Agnode** node);
// A zeroed array of n (x, y) pairs (n may be 0); *pts is null on failure.
int agalpnts(int n, int16_t** pts);
// Sets the node's box: centre +- radius for the circle kinds, else the least
// and greatest coordinates of its vertices. 0.
int agbbnode(Agnode* node);
// Deep copy of a list. On failure -99 with the part already copied linked to
// *out (free it with agfrplls).
int agcpplls(const Agnode* list, Agnode** out);
// Frees every node and its point array, going on after a failed free; 0, or
// -99 when a free failed. A null list gives 0.
int agfrplls(Agnode* list);
// Frees one point array: -3 for null, else 0.
int agfrpnts(int16_t* pts);
// Unlinks a node from a list and frees the node alone: -3 when either is
// null, -2 when it is the list's head, -1 when it is not in the list, else 0.
int agdlnode(Agnode* list, Agnode* node);

// ---- polygon rings without voids -------------------------------------------
// n vertices v; where named, the ring's box xmin, ymin, xmax, ymax.
int agptonpy(int16_t px, int16_t py, int n, const int16_t* v);
int agptinpy(int16_t px, int16_t py, int n, const int16_t* v,
             int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
int agoptpy(int16_t px, int16_t py, int n, const int16_t* v,
            int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
int agolspy(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int n, const int16_t* v,
            int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
int agocipy(int16_t cx, int16_t cy, int16_t d, int n, const int16_t* v,
            int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
// 1 an edge of B meets A's outline or lies inside A; else 2 when A's first
// vertex lies inside B; else 0.
int agopypy(int na, const int16_t* va, int16_t axmin, int16_t aymin, int16_t axmax, int16_t aymax,
            int nb, const int16_t* vb, int16_t bxmin, int16_t bymin, int16_t bxmax, int16_t bymax);
// 0 apart, 1 touching or crossing (or the circle inside the ring), 2 the ring
// lies inside the circle.
int agopyci(int n, const int16_t* v, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
            int16_t cx, int16_t cy, int16_t d);
// Least agdlsci over the ring's edges, starting from 32767.
int16_t agdpyci(int n, const int16_t* v, int16_t cx, int16_t cy, int16_t d);

// ---- polygons with voids (the list's first node is the outline) ------------
int agoptpg(int16_t px, int16_t py, const Agnode* list);
int agolspg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Agnode* list);
int agocipg(int16_t cx, int16_t cy, int16_t d, const Agnode* list);
// 0 apart or one inside a void of the other; 1 touching or crossing, or Q
// inside P; 2 P inside Q.
int agopgpg(const Agnode* p, const Agnode* q);

// ---- circles ----------------------------------------------------------------
int agoptci(int16_t px, int16_t py, int16_t cx, int16_t cy, int16_t d);
// 0 apart, 1 touching or overlapping, 2 circle 1 inside circle 2.
int agocici(int16_t c1x, int16_t c1y, int16_t d1, int16_t c2x, int16_t c2y, int16_t d2);
// Gap between the outlines (also the gap inside the larger circle).
int16_t agdcici(int16_t c1x, int16_t c1y, int16_t d1, int16_t c2x, int16_t c2y, int16_t d2);
// Distance from a segment to the circle's outline (never negative).
int16_t agdlsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d);
// agdpyci over the rectangle's corners (x1, y1), (x1, y2), (x2, y2), (x2, y1).
int16_t agdrtci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d);
// Contact class of a box that may have collapsed to a segment or a point.
int agobxci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d);

// ---- validity ----------------------------------------------------------------
// 1 when the edges at Q fold back onto each other (a repeated vertex too).
int agfoldpt(int16_t px, int16_t py, int16_t qx, int16_t qy, int16_t rx, int16_t ry);
// 1 fewer than 3 vertices, 2 a fold or two non-adjacent edges meet, 0 valid;
// the box of the vertices taken in so far goes to the out-values.
int agchkpy(int n, const int16_t* v, int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax);
// Validity codes of a polygon with voids.
enum : int {
  AGPGOK = 0,       // valid
  AGPGFEW = 1,      // the outline has fewer than 3 vertices
  AGPGFOLD = 2,     // the outline folds back or two non-adjacent edges meet
  AGPGBADVOID = 3,  // a void of another kind, or a void ring that fails agchkpy
  AGPGVOIDS = 4,    // two voids touch, cross or nest
  AGPGVOIDCUT = 5,  // a void touches or crosses the outline
  AGPGVOIDOUT = 6,  // a void lies outside the outline
};
int agchkpg(const Agnode* list);

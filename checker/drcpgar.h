// Clearances to polygons with voids and to arcs. Against a polygon the
// checker walks the outline and the voids and records one SPACE error per
// offending polygon edge or circle void, so that the report and $DRC show
// the edge at fault; against an arc it computes one clearance. Here too the
// touch tests that exempt a board-level line joined to copper.
//
// Slots: every polygon routine takes a flag, 1 when the polygon is the
// second shape of the pair (its edges go into shape2, the other shape into
// shape1), 0 when it is the first. The routines that record return the
// result of the last record (-2, or -1 when a limit refused it; recording
// stops at the first -1), or their own class (0, 1, 2) when they recorded
// nothing.
#pragma once
#include <cstdint>

#include "checker/drcrec.h"
#include "geometry/agarc.h"
#include "geometry/agpoly.h"

// A line with its full width, a circle with its radius, a rectangle.
struct Drcline {
  int16_t x1, y1, x2, y2, w;
};
struct Drccirc {
  int16_t x, y, r;
};

// The arc of a 16-byte arc record: its second point the start, its first
// the end.
Agarc drcmkarc(const uint8_t* arcrec);

int dstrpg(const Drcline& l, const Agnode* pg, Errdef* e, int16_t rule, int flag);
int dsccpg(const Drccirc& c, const Agnode* pg, Errdef* e, int16_t rule, int flag);
int dsrcpg(const Drcwin& r, const Agnode* pg, Errdef* e, int16_t rule, int flag);
// Q's outline against P with its voids; P's slot is the one flag names.
int dspgpg(const Agnode* q, const Agnode* p, Errdef* e, int16_t rule, int flag);
int dsarpg(const uint8_t* arcrec, const Agnode* pg, Errdef* e, int16_t rule, int flag);
// Clearances of lines, circles, rectangles and arcs to an arc.
int16_t dstrar(const Drcline& l, const uint8_t* arcrec);
int16_t dsccar(const Drccirc& c, const uint8_t* arcrec);
int16_t dsrcar(const Drcwin& r, const uint8_t* arcrec);
int16_t dsarar(const uint8_t* a, const uint8_t* b);
// Touching wire: 1 when the board-level line touches the polygon (start
// cap class 1, else the end cap's class) or the arc (an end equal to a
// point of the arc record), else 0.
int tchtrpg(const Drcline& l, const Agnode* pg);
int tchtrar(const Drcline& l, const uint8_t* arcrec);

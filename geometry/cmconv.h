// Conversion of database point lists into shape lists, and the moves, turns
// and extents that go with them (routine prefix cm). The board stores a
// polygon with voids, or circles, as runs of (x, y) element words with marker
// words between them; the checker works on Agnode lists. This is the only
// place where the element words of a polygon are read for the checker.
//
// A point list is read from a pointer to its first record with a bound: the
// records available up to and including the end word of the block that holds
// them. A list that runs to its block's end word PEBLKLNK goes on in the
// linked block (the database splits long element lists between blocks at an
// opcode word), so a shape that spans such a split converts as one shape. A
// list that reaches its bound without an end marker is refused (-99): the
// reader never runs past a block.
#pragma once
#include <cstdint>

#include "boarddb/elements.h"
#include "boarddb/records.h"
#include "geometry/agpoly.h"

// Reading position in a point list.
struct Cmcursor {
  const Pelword* words;  // the block's records from where reading started
  int avail;             // records readable at words, the block's end word included
  int pos;               // index of the next record in words
  int links;             // block links followed so far
};

// Where cmppl2pl stopped, for a caller that walks several shapes stored one
// after another in a block.
struct Cmplpos {
  int16_t links;  // block links followed: 0 when the shape ended in its first block
  int16_t next;   // index of the record that follows the shape: from the
                  // list's start, or after a link from word 2 of the last block
};

// Most block links one point list may follow (a guard against a looped chain).
enum : int { CMMAXLNK = 1024 };

// Converts the point list at `list` (avail records up to and including the
// end word of its block) turned by orientation code `orient` (0-7) into a new
// shape list *out. *count: the records the shape used, markers included,
// except a closing PEBLKEND, and without the block-frame words of a link. 0,
// or -99 (memory, a marker of another kind, a list without an end marker);
// on failure what was built stays in *out (free it with agfrplls). A null
// list gives 0 and an empty list. pos may be null.
int cmppl2pl(const Pelword* list, int avail, int orient, Agnode** out, int* count, Cmplpos* pos);
// Reads one polygon of the kind at the cursor: the records up to the next
// marker, which the cursor is left on. Appends its node to *list. 0 or -99.
int cmrdpoly(Cmcursor* cur, int orient, int16_t kind, Agnode** list, int* count);
// Reads a run of circle voids (centre record, then a record whose x is the
// radius) while the cursor's record is not a marker. 0 or -99.
int cmrdcvds(Cmcursor* cur, int orient, int16_t kind, Agnode** list, int* count);

// Moves every node by (dx, dy), first turning each point by the current angle
// when turn is set; nothing for a null list or dx = dy = turn = 0. 0.
int cmmvplls(Agnode* list, int16_t dx, int16_t dy, int turn);
// Moves one node and recomputes its box; a circle's radius is kept. 0.
int cmmvnode(Agnode* node, int16_t dx, int16_t dy, int turn);

// Makes `degrees` the current rotation angle (its cosine and sine are kept).
// The factor to radians is 3.141593 / 180, slightly above pi / 180. 0.
int cmsetang(int16_t degrees);
// Turns (x, y) about the origin by the current angle, each result truncated
// toward zero (held within the 16-bit range).
void cmrotpt(int16_t* x, int16_t* y);

// Grows the net record's extent by the point; a null record gives 0. The
// caller marks the record's page dirty. 0.
int cmextpt(Netrec* net, int16_t x, int16_t y);
// Grows an extent by two points; returns the new ymax.
int16_t cmextls(int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The board's aperture list element PECAPLS (in the board definition's
// layer-126 parameter items): 0 and *element at its opcode word; -1 when
// there is none or element is null; -99 when the search failed.
int cmgtapls(Pelword** element);
// Removes the aperture list element: 0, -1 none, -99 failure.
int cmdelapl();

// The line-drawing hook of cmdrwrct: two ends and three words passed on.
using Cmlinehook = int (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t a, int16_t b, int16_t c);
// Installs the line hook (null: cmdrwrct draws nothing).
void cmsetlin(Cmlinehook hook);
// Draws the rectangle (x1, y1)-(x2, y2) turned by the current angle and moved
// by (dx, dy) as four lines through the hook. 0.
int cmdrwrct(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dx, int16_t dy,
             int16_t a, int16_t b, int16_t c);

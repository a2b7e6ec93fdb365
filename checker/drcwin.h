// Miniboards and work files of a pass: the board extent, its cut into at
// most 16 overlapping miniboards, the shape record Shpdef that the
// conversion writes for every shape into the work file DRCWnn.TMP of each
// miniboard it overlaps, and the small window routines.
#pragma once
#include <cstdint>

#include "checker/drcstate.h"

struct Agnode;

// Shpdef, the shape record: 18 bytes.
enum : int { SHPDEFSIZE = 18 };
enum : uint8_t { SHP_CC = 0, SHP_TR = 1, SHP_RC = 2, SHP_PG = 5, SHP_AR = 6 };
struct Shpdef {
  uint8_t enttype;   // entity type (+ 20 for an item of an ignored part type)
  uint8_t shptype;   // 0 circle, 1 line, 2 rectangle, 5 polygon, 6 arc
  int16_t connect;   // net record index, -1 none
  uint16_t winflg;   // bits of the miniboards up to this file's that the shape overlaps
  int32_t pcpair;    // id of its coordinate record (-1 for a rectangle)
  Drcwin window;     // its window
};
void shpput(uint8_t* p, const Shpdef& s);
Shpdef shpget(const uint8_t* p);

// ---- window routines ---------------------------------------------------------
int ovlwin(const Drcwin& a, const Drcwin& b);  // 1 when they overlap (touching is not)
int ccwin(int16_t x, int16_t y, int16_t r, Drcwin* out);
int trwin(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, Drcwin* out);  // 3 axis-parallel, else 1
int arwin(const uint8_t* arcrec, Drcwin* out);  // the wide arc of a 16-byte arc record
int pgwin(const Agnode* shape, Drcwin* out);
int eqlwin(const Drcwin& a, const Drcwin& b);
int lrgwin(Drcwin* a, const Drcwin& b);

// ---- miniboards --------------------------------------------------------------
int setupwin();  // the miniboards of the pass from the board extent
int getbdext();  // the board extent (opens the database when it is closed)
// Grows the extent by the board's own pictures on the pass's layers; -99
// when a query failed, else the query's end-of-list result.
int winrtshp(int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax);
// The first line of kravo.win, "xmin,ymin,xmax,ymax", over v (values that
// do not scan keep theirs; a missing file or an empty line changes
// nothing); the values read are shown on standard output. 0.
int drcrdwin(int32_t v[4]);
// Cuts the board extent bvboard into miniboards (maxsp set). 0.
int drccut();
// Counts the shape and appends it to the work file of every miniboard it
// overlaps. 0.
int putshape(Shpdef* s);
int16_t getwrkfi(int i);  // unit of miniboard i's work file, opened for appending when closed

// ---- layers and texts --------------------------------------------------------
int16_t drclayer(int layer);  // the pass's flag of a layer; outside 0..126 the check stops
// The text's window in its own coordinates.
int gettxwin(int16_t locx, int16_t locy, int txtorn, int txtjus, int txtsiz, int count, Drcwin* out);

// The conversion of a board into shape records for one check pass: the layer
// flags of the pass, the board edge, the board's own pictures, the net
// pictures (traces, arcs, polygons, vias, name placements), the pads of pins
// and vias placed from the pad table of the pad stacks, the component
// pictures and texts, and the size checks made on the way. Every shape goes
// through putshape into the work files, in one fixed order (board edge, board
// pins, board pictures, components with their pads and pictures, nets):
// that order feeds the sort and decides which shape of a pair comes first.
#pragma once
#include <cstdint>

#include "boarddb/records.h"
#include "checker/drcwin.h"
#include "geometry/agpoly.h"
#include "geometry/cmconv.h"

struct Layname;

// ---- driver, board edge, board and net pictures ----------------------------
int putbrder();   // the board edge (layer BRDOUT); 0
int putrtshp();   // the board's own pictures; 0, or -1 (error limit)
// One element of a picture at *index (its opcode word); each leaves *index
// at the next opcode word (or count). 0, or -1 (error limit).
int putrtlin(const Pelword* w, int* index, int count);
int puttrvia(const Netrec* net);  // the pictures of one net; 0 or -1
int puttrace(const Pelword* w, int16_t netid, int* index, int count);
int putarc(const Pelword* w, int16_t netid, int* index, int count);
// A net polygon; *link receives where it ended when it ran into linked blocks.
int putpoly(const Pelword* w, int16_t netid, int* index, int count, Cmplpos* link);
int adnetnam();   // the net names of the inner-plane lists; 0

// Where a walk over a picture's blocks resumes after a polygon that ran on
// into linked blocks: the blocks it covers are not walked again.
struct Drclink {
  int blocks = 0;  // linked blocks still covered by the last polygon
  int next = 0;    // where the walk resumes in the last of them
  // The start index in the block now handed out, -1 to pass over it.
  int start() {
    if (blocks == 0) return 0;
    return --blocks == 0 ? next : -1;
  }
  void after(const Cmplpos& p) {
    if (p.links > 0) blocks = p.links, next = p.next;
  }
};

// ---- pads, vias, pad stacks and apertures ----------------------------------
// One pad block of the pad table.
struct Padblk {
  uint8_t flags;    // PB_* marks
  int16_t value;    // -1 rectangle, -2 polygon, -3 arc, else circle radius or aperture
  int16_t size;     // the smaller of width and height (0 for a flash)
  Drcwin win;       // relative to the pad's origin
  Agnode* poly;     // shape list of a valid polygon block, else null
  uint8_t* arc;     // 16-byte arc record of an arc block (relative), else null
  Padblk* next;     // next block of the same pad stack
};
enum : uint8_t { PB_SIZEERR = 1, PB_UNDEF = 2, PB_NOSTACK = 4, PB_CHECKED = 8, PB_FLASH = 0x10, PB_IGNORED = 0x20 };
enum : int { PADLSTSIZ = 1024, PADBLKSIZ = 25 };

// One aperture of the inner-plane table and the nets filed under it.
struct Drcapnet {
  int16_t netid;    // net record index
  char name[9];     // net name, filled by adnetnam
  Drcapnet* next;   // next node
};
struct Drcaprec {
  int16_t value;    // aperture value
  Drcapnet* nets;   // nets flashed with it, the last filed first
};
// One pin of the component in work.
struct Drcpnrec {
  int16_t net;      // net index, -1 none
  int16_t x, y;     // absolute position
};

extern int16_t padlist[PADLSTSIZ];  // entry 0, then the pad-stack symbols, -1 unused
extern int16_t numpads;             // pad stacks in the list
extern Drcaprec* drcaprec;          // the inner-plane table, null when none
extern int16_t numaper;             // its entries
extern Drcpnrec* drcpnrec;          // pin table of the component in work
extern int16_t numpins;             // its entries

int prcpdstk();   // the pad list, the aperture table and the pad table; 0
int gtpdinfo();   // the pad list from Ssymtabl; 0
int addpdlst(int16_t symbol);
int gtpdindx(int ptype, int comflg, int topflg);  // the pad table entry, -1 none
Padblk* padblock(int entry);  // the table's block of an entry (null when no table)
int gtaprval();   // the aperture table; 0 or -99
int chkaper(int16_t netid, int16_t value);  // 0 or -99
int putrtpad(const Pinrec* pin);            // 0 or -1
int putpnpad(const Cmprec* cmp, int ignore);  // 0 or -1
int getpnpad(const Cmprec* cmp, const Pinrec* pin, Shpdef* shp, int pinno);  // 0, -1 or -2
int putvipad(const Pelword* w, int16_t netid, int* index, int count);  // 0 or -1
int ckpdsize(int type, const Padblk* blk, int16_t* value);  // -1 too small, else 0
int getpnnum(const Cmprec* cmp);
int allpnrec();
int frepnrec();
int frepdstk();   // frees the pad table; 0

// ---- component pictures and texts ------------------------------------------
int putcptxt(const Cmprec* cmp, int ignore);  // 0
// The text at *index (its position word) of an element ending before `end`:
// a text box of the owner (component, or component 0 the board). 0, or -1
// for a text without characters.
int gettxbox(const Cmprec* owner, const Pelword* w, int* index, int end, Shpdef* shp);
int putcvbox(Shpdef* shp, int16_t angle);  // 0
int putnttxt(const Pelword* w, int* index, int count, int namelen);  // 0

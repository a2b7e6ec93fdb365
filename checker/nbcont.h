// The continuity check's working state and routines (prefix nb): the items
// of the net under examination in four lists, each item carrying the id of
// the subnet it belongs to; the inner-plane table that joins pads flashed
// with a plane aperture; the merging of touching items; the links between
// the subnets that stay apart, written to the report and drawn on $CONT.
//
// Copper is taken as centre lines: traces and arcs have no width here, pads
// and vias are points. The item lists and the net's tables live from one
// nbnetrd to the following nbneten.
#pragma once
#include <cstdint>
#include <vector>

#include "boarddb/records.h"
#include "geometry/agarc.h"
#include "geometry/agpoly.h"
#include "geometry/agspan.h"
#include "platform/dos.h"

// Result codes of the nb routines.
enum : int {
  NB_OK = 0,
  NB_NETWALK = 1,   // nbclrlay: the net walk failed
  NB_PICWALK = 2,   // a picture walk failed
  NB_PICDEL = 3,    // a picture cannot be removed
  NB_PINWALK = 4,   // a pin walk failed
  NB_NOMEM = 5,     // out of memory
  NB_NOREC = 6,     // a pin's component or a picture block cannot be found
  NB_LAYFULL = 7,   // no room for the layer $CONT
  NB_LAYZAP = 8,    // the layer cannot be emptied
  NB_SAVE = 9,      // the board cannot be saved
  NB_FREE = 10,     // a free failed
  NB_LINKPIC = 11,  // a link picture cannot be added
};

// Layer modes of a pin or via item.
enum : int16_t {
  NBTHRU = 0,    // through pin: every layer
  NBSURF = 1,    // surface pin: its first layer only
  NBVIA = 2,     // through via: every layer
  NBVIA2 = 3,    // via between its first and second layer
};
inline constexpr int16_t NBNOKEY = -17;  // group key of an item in no group

// Where an item was read from.
struct Nbsrc {
  int16_t handle;  // the block's handle, -1 for a pin
  int16_t word;    // index of the element's first record in the block
};

// A pin or via.
struct Nbpt {
  int16_t id;      // subnet id
  int16_t key;     // group key (component of a joined-pin part), NBNOKEY none
  int16_t lay1;    // first layer, -1 all
  int16_t lay2;    // second layer
  int16_t x, y;    // position
  int16_t mode;    // NBTHRU .. NBVIA2
  int16_t pin;     // pin record index, -1 for a via
  Nbsrc src;
};
// A trace polyline.
struct Nbline {
  int16_t id, layer;
  std::vector<int16_t> pts;            // (x, y) pairs
  int16_t xmin, ymin, xmax, ymax;      // box of the points
  Nbsrc src;
};
// An arc (width 0: the centre line).
struct Nbarc {
  int16_t id, layer;
  Agarc arc;
  int32_t xmin, ymin, xmax, ymax;      // box of the centre line
  Nbsrc src;
};
// A polygon with its voids.
struct Nbpoly {
  int16_t id, layer;
  Agnode* shape;  // the shape list, owned
  Nbsrc src;
};

// The net under examination.
struct Nbstate {
  char netname[9];            // name, up to 8 characters
  std::vector<Nbpt> pts;
  std::vector<Nbline> lines;
  std::vector<Nbarc> arcs;
  std::vector<Nbpoly> polys;
  int16_t planeid[127];       // subnet id of each inner-plane layer in this net, -2 none yet
  int16_t nextid;             // next subnet id to issue
  int16_t idcount;            // ids issued for the net
  int16_t complay, soldlay;   // layers COMP and SOLDER, -1 when absent
};
extern Nbstate nbst;
// Inner-plane layer per pad type and side, 126 none.
extern uint8_t nbplanes[256][2];

int nbipcint();
int nbeinit(const char* board, int* layer);
int nblayidx(const char* name);
int nbclrlay(int layer);
int nbclrnet(Netrec* net, int layer);
int nbnetrd(Netrec* net);
int nbpinpos(const Pinrec* pin, int16_t pinidx, int complay, int soldlay, int16_t* x, int16_t* y,
             int16_t* layer, int16_t* mode, int16_t* key, int16_t* side);
int nbpicrd(Pelword* words, int count, int layer, int16_t* nextid);
int nbplane(int type, int side);
int nbmerge();
int nbrelab(int16_t oldid, int16_t newid);
int nbnetchk(int* disjoint, std::vector<int16_t>* pincount);
int nbminspn(const std::vector<int16_t>& pincount, int limit, Aglinks** links);
int nbreport(Pfile* f, const Aglinks* links, int* running);
int cntcmpin(int16_t x, int16_t y, char* cmpname, int size, int* pinno);
int nbgrfrpt(Netrec* net, const Aglinks* links, int layer);
int nbfremin(Aglinks* links);
int nbneten();
int nbdumpln(Pfile* f, const Aglinks* links);

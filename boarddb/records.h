// The record store: a board database is six kinds of fixed-size records in
// numbered slots. Components and definitions live in arrays made at start-up;
// pins, items, data-block pieces and nets live in pages of the page manager
// (boarddb/vmem). Every record access of the suite goes through dmgetrec or
// one of its typed wrappers, which hand out a plain pointer into the array or
// the page buffer.
//
// Pointer lifetimes: a record of an array type stays put until vmend (dmend);
// a record of a paged type stays valid until the next fetch of a record of the
// same type that lands on another page. Fetches of other types never disturb
// it. Code that needs two records of one paged type copies one of them.
//
// The structs below are the records' bytes, both in the page buffers and in
// the database file (version 103 on): packed, little-endian, their sizes and
// every field offset pinned by static_assert. Read packed fields by value;
// never bind a reference or a pointer to one.
//
// Record index: a signed 16-bit slot number, -1 none; a deleted record keeps
// its slot with bit 15 of selfidx set and is on its type's free list, linked
// through its first 16-bit word.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "boarddb/msstatus.h"
#include "boarddb/vmem/vmem.h"

static_assert(std::endian::native == std::endian::little,
              "records are stored as little-endian bytes");

// ---- record types ----------------------------------------------------------
enum : int {
  DMPIN = 0,     // Pinrec, paged
  DMPIC = 1,     // Picrec (item), paged
  DMBLK = 2,     // Blkrec (data-block piece), paged
  DMNET = 3,     // Netrec, paged
  DMCMP = 4,     // Cmprec, array
  DMDEF = 5,     // Defrec, array
  DMNTYPES = 6,
};

enum : int {
  DMNONE = -1,          // no record
  DMDELBIT = 0x8000,    // deletion mark in selfidx
  DMMAXSLOT = 0x7fff,   // slot limit of a paged type: indices 0 to 32766
};

// Capacities of the array types by memory mode, and of the nets.
enum : int {
  DMCMPCON = 700,   // components, conventional memory
  DMCMPEMS = 1500,  // components, expanded memory
  DMDEFCAP = 400,   // definitions, both modes
  DMNETCAP = 2500,  // nets, both modes (enforced when a file is loaded)
};

// Record sizes by type.
inline constexpr int dmrecsiz[DMNTYPES] = {30, 16, 66, 26, 20, 20};
// 1 for the paged types.
inline constexpr int dmpaged[DMNTYPES] = {1, 1, 1, 1, 0, 0};

// ---- element word ----------------------------------------------------------
// A 4-byte picture element: two signed 16-bit halves. A first half below
// -32000 (0x8000 to 0x82FF) makes it an opcode word.
struct [[gnu::packed]] Pelword {
  int16_t first;   // opcode, or x of a point
  int16_t second;  // parameter, or y of a point
};
static_assert(sizeof(Pelword) == 4);

// ---- the six records -------------------------------------------------------
// Pin (type 0).
struct [[gnu::packed]] Pinrec {
  char pinname[8];    // pin number: text, then NUL and blanks
  int16_t pinx;       // x relative to the component's placement, 0x7fff unset
  int16_t piny;       // y likewise
  uint8_t pinflags;   // bit 1: connected by the net-list loader
  uint8_t pinres13;   // carried
  uint8_t pintype;    // index into the special symbol table
  uint8_t pinlayer;   // layer number
  uint8_t pinres16;   // carried
  uint8_t pinres17;   // carried
  int16_t pinnet;     // net, -1 none
  int16_t nxtnpin;    // next pin of the same net, -1 end
  int16_t pincmp;     // owning component
  int16_t nxtcpin;    // next pin of the same component, -1 end
  int16_t pinres26;   // carried, -1 when new
  int16_t selfidx;    // own index (| 0x8000 when deleted)
};
static_assert(sizeof(Pinrec) == 30);
static_assert(offsetof(Pinrec, pinname) == 0 && offsetof(Pinrec, pinx) == 8 &&
              offsetof(Pinrec, piny) == 10 && offsetof(Pinrec, pinflags) == 12 &&
              offsetof(Pinrec, pinres13) == 13 && offsetof(Pinrec, pintype) == 14 &&
              offsetof(Pinrec, pinlayer) == 15 && offsetof(Pinrec, pinres16) == 16 &&
              offsetof(Pinrec, pinres17) == 17 && offsetof(Pinrec, pinnet) == 18 &&
              offsetof(Pinrec, nxtnpin) == 20 && offsetof(Pinrec, pincmp) == 22 &&
              offsetof(Pinrec, nxtcpin) == 24 && offsetof(Pinrec, pinres26) == 26 &&
              offsetof(Pinrec, selfidx) == 28);

// Item (type 1): one chain of data blocks hung on a component, definition or net.
struct [[gnu::packed]] Picrec {
  int16_t firstblk;   // handle of the first data block, -1 none
  int32_t dataoff;    // file offset of the item's data blocks in the database file
  uint8_t piclayer;   // layer number
  uint8_t pickind;    // 6, 9, 10, 11, 12, 16, 17 or 18
  int16_t nblocks;    // data blocks of the item
  int16_t picowner;   // owner index (component, definition or net by kind)
  int16_t nxtpic;     // next item of the owner's chain, -1 end
  int16_t selfidx;    // own index
};
static_assert(sizeof(Picrec) == 16);
static_assert(offsetof(Picrec, firstblk) == 0 && offsetof(Picrec, dataoff) == 2 &&
              offsetof(Picrec, piclayer) == 6 && offsetof(Picrec, pickind) == 7 &&
              offsetof(Picrec, nblocks) == 8 && offsetof(Picrec, picowner) == 10 &&
              offsetof(Picrec, nxtpic) == 12 && offsetof(Picrec, selfidx) == 14);

// Data-block piece (type 2); a block's handle is the index of its first piece.
enum : int { DMBLKWDS = 15 };  // element words per piece
struct [[gnu::packed]] Blkrec {
  int16_t next;              // next piece of the block, -1 last
  int16_t selfidx;           // own index
  int16_t count;             // element words used in this piece, 0 to 15
  Pelword words[DMBLKWDS];   // element words
};
static_assert(sizeof(Blkrec) == 66);
static_assert(offsetof(Blkrec, next) == 0 && offsetof(Blkrec, selfidx) == 2 &&
              offsetof(Blkrec, count) == 4 && offsetof(Blkrec, words) == 6);

// Net (type 3).
struct [[gnu::packed]] Netrec {
  char netname[8];    // net name: text, then NUL and blanks
  uint8_t netres8;    // carried
  uint8_t netres9;    // carried
  int16_t firstpic;   // first net picture item (kind 11), -1 none
  int16_t firstpin;   // first pin of the net, -1 none
  int16_t xmin;       // extent of the net's pictures, 0x7fff when new
  int16_t ymin;       // 0x7fff when new
  int16_t xmax;       // 0x8001 when new
  int16_t ymax;       // 0x8001 when new
  int16_t netres22;   // carried, -1 when new
  int16_t selfidx;    // own index
};
static_assert(sizeof(Netrec) == 26);
static_assert(offsetof(Netrec, netname) == 0 && offsetof(Netrec, netres8) == 8 &&
              offsetof(Netrec, netres9) == 9 && offsetof(Netrec, firstpic) == 10 &&
              offsetof(Netrec, firstpin) == 12 && offsetof(Netrec, xmin) == 14 &&
              offsetof(Netrec, ymin) == 16 && offsetof(Netrec, xmax) == 18 &&
              offsetof(Netrec, ymax) == 20 && offsetof(Netrec, netres22) == 22 &&
              offsetof(Netrec, selfidx) == 24);

// Component (type 4); component 0 is the board itself.
struct [[gnu::packed]] Cmprec {
  int16_t namepic;    // kind-16 item with the reference designator, -1 none
  int16_t cmpdef;     // the component's definition, -1 none
  int16_t cmpx1;      // placement box corner
  int16_t cmpy1;      //
  int16_t cmpx2;      // opposite corner
  int16_t cmpy2;      //
  uint8_t cmpflags;   // 0x80: pad-stack holder component
  uint8_t orient;     // bits 0-1 quarter turns, bit 2 mirror; above 7: name shown
  int16_t firstpin;   // first pin, -1 none
  int16_t firstpic;   // first component item (kind 6), -1 none
  int16_t selfidx;    // own index
};
static_assert(sizeof(Cmprec) == 20);
static_assert(offsetof(Cmprec, namepic) == 0 && offsetof(Cmprec, cmpdef) == 2 &&
              offsetof(Cmprec, cmpx1) == 4 && offsetof(Cmprec, cmpy1) == 6 &&
              offsetof(Cmprec, cmpx2) == 8 && offsetof(Cmprec, cmpy2) == 10 &&
              offsetof(Cmprec, cmpflags) == 12 && offsetof(Cmprec, orient) == 13 &&
              offsetof(Cmprec, firstpin) == 14 && offsetof(Cmprec, firstpic) == 16 &&
              offsetof(Cmprec, selfidx) == 18);

// Part definition (type 5).
struct [[gnu::packed]] Defrec {
  int16_t defattr;    // part-type code, 255 when new
  int16_t xscale;     // x scale in percent
  int16_t yscale;     // y scale in percent
  uint8_t defflags;   // bit 0 surface mount, 1 flipped, 2 alphanumeric pins, 3 0x8091 texts
  uint8_t defkind;    // fine rotation angle in degrees
  int16_t namepic;    // kind-12 item with the name, -1 none
  int16_t firstpic;   // first picture item (kinds 9, 10, 18), -1 none
  int16_t parmpic;    // first parameter item (kind 17), -1 none
  int16_t originx;    // origin, 0x8001 unset
  int16_t originy;    //
  int16_t selfidx;    // own index
};
static_assert(sizeof(Defrec) == 20);
static_assert(offsetof(Defrec, defattr) == 0 && offsetof(Defrec, xscale) == 2 &&
              offsetof(Defrec, yscale) == 4 && offsetof(Defrec, defflags) == 6 &&
              offsetof(Defrec, defkind) == 7 && offsetof(Defrec, namepic) == 8 &&
              offsetof(Defrec, firstpic) == 10 && offsetof(Defrec, parmpic) == 12 &&
              offsetof(Defrec, originx) == 14 && offsetof(Defrec, originy) == 16 &&
              offsetof(Defrec, selfidx) == 18);

static_assert(sizeof(Pinrec) == dmrecsiz[DMPIN] && sizeof(Picrec) == dmrecsiz[DMPIC] &&
              sizeof(Blkrec) == dmrecsiz[DMBLK] && sizeof(Netrec) == dmrecsiz[DMNET] &&
              sizeof(Cmprec) == dmrecsiz[DMCMP] && sizeof(Defrec) == dmrecsiz[DMDEF]);

// ---- the counts block ------------------------------------------------------
// The 62 bytes of Dbcounts as the open database holds them: most bytes are
// carried from a loaded file, so the block is kept as bytes with named offsets.
// In memory the five counts are live counts kept by the record routines; the
// capacities are set by the memory manager.
struct Dbcounts {
  uint8_t b[62];  // the block's bytes, little-endian
};
enum : int {
  DBCCARRY = 20,   // carried word
  DBCWRIT = 24,    // -1 when written
  DBCCMPS = 26,    // components (board included)
  DBCDEFS = 28,    // definitions
  DBCITEMS = 30,   // items
  DBCNETS = 34,    // nets
  DBCPINS = 36,    // pins
  DBCCMPCAP = 40,  // component capacity
  DBCDEFCAP = 42,  // definition capacity
  DBCNETCAP = 44,  // net capacity
  DBCMAX1 = 46,    // 0x7fff
  DBCMAX2 = 50,    // 0x7fff
  DBCMAX3 = 54,    // 0x7fff
};
extern Dbcounts dbcounts;
// A 16-bit word of the counts block at a byte offset (0 to 60).
inline int16_t dbcget(int off) {
  return static_cast<int16_t>(dbcounts.b[off] | (dbcounts.b[off + 1] << 8));
}
inline void dbcset(int off, int value) {
  dbcounts.b[off] = static_cast<uint8_t>(value);
  dbcounts.b[off + 1] = static_cast<uint8_t>(static_cast<unsigned>(value) >> 8);
}
// The live-count offset of a type.
inline constexpr int dbccount[DMNTYPES] = {DBCPINS, DBCITEMS, -1, DBCNETS, DBCCMPS, DBCDEFS};

// ---- per-type control ------------------------------------------------------
// The control of one record type's slots, held between vminit and vmend.
struct Typectl {
  Vmpage* lastpg;     // node of the type's most recently fetched page (paged types)
  uint8_t* array;     // record array of an array type; null for a paged type
  int32_t used;       // slots 0 to used - 1 exist, live or deleted
  int32_t limit;      // slot limit: the capacity of an array type, 0x7fff for a paged one
  int32_t perpage;    // records per page: page size / record size
  uint32_t ppmul;     // 2^32 / perpage + 1: index / perpage as a multiply (dmpgof)
  int32_t swpstart;   // first page of the type's area in the swap file
  int32_t swpsize;    // pages of that area
  int16_t freehead;   // head of the free list, -1 empty
  int16_t bufidx;     // record in the one-record buffer: always -1 (no type needs one)
  uint8_t* recbuf;    // the one-record buffer: always null
  uint64_t onfree[(DMMAXSLOT + 1) / 64];  // bit per slot: on the free list
};
extern Typectl dmtctl[DMNTYPES];

// Whether slot i (0 to DMMAXSLOT) of the type is on its free list.
inline bool dmonfree(const Typectl& t, int i) { return (t.onfree[i >> 6] >> (i & 63)) & 1; }

// The page of a paged type's slot, index / perpage without a division: exact
// for every slot (below 2^15) since perpage is at most 2^14 / 16.
inline int32_t dmpgof(const Typectl& t, int32_t index) {
  return static_cast<int32_t>((static_cast<uint64_t>(static_cast<uint32_t>(index)) * t.ppmul) >> 32);
}

// Fetch mode: 0 mark-on-fetch (a fetched paged record's page is marked
// dirty), 1 read-only.
extern int dmrdonly;

// ---- generic routines (type 0-5) -------------------------------------------
// Results: 0 success, -1 index out of range or end of a walk, -99 failure.

// The fetch path past the resident case (out-of-line).
int dmgetslow(int type, int index, void** rec);
// The record of a slot in use of a paged type on a page other than the
// type's last page (boarddb/vmem), with the page marked dirty when mark is
// set; null when the page cannot be fetched.
uint8_t* vmrecptr(int type, int index, int mark);

// The record's address in *rec (null on failure): 0; -1 for an index outside
// the slots in use; -99 for a page that cannot be fetched or a bad type.
inline int dmgetrec(int type, int index, void** rec) {
  if (static_cast<unsigned>(type) < DMNTYPES) {
    Typectl& t = dmtctl[type];
    if (static_cast<unsigned>(index) < static_cast<unsigned>(t.used)) {
      if (t.array) {
        *rec = t.array + index * dmrecsiz[type];
        return 0;
      }
      // The type's last page at the head of the ring: a run of fetches on one
      // page costs no search and leaves the ring's order as it is. A node
      // holding no page fails the offset test (see VMNOFIRST).
      Vmpage* n = t.lastpg;
      if (n == vmstate.head && n && n->type == type) {
        const unsigned off = static_cast<unsigned>(index - n->first);
        if (off < static_cast<unsigned>(t.perpage)) {
          if (!dmrdonly) n->dirty = 1;
          *rec = n->buffer + off * dmrecsiz[type];
          return 0;
        }
      }
      uint8_t* p = vmrecptr(type, index, !dmrdonly);
      *rec = p;
      return p ? 0 : -99;
    }
  }
  return dmgetslow(type, index, rec);
}

// A free slot in *index with its selfidx set and its page marked dirty; the
// other fields keep what the slot held. 0, or -99 (capacity, page failure).
int dmallrec(int type, int16_t* index);
// Puts the slot on the free list (first word = old head, selfidx | 0x8000).
// -99 for an index outside the slots in use, a slot already free, or a page
// failure. Live counts are the caller's business.
int dmfrerec(int type, int index);
// Marks the record's page dirty. 0, or -99.
int dmdirty(int type, int index);
// 0 selects mark-on-fetch, nonzero read-only; returns nonzero when the
// previous mode was read-only (dmsetmod(dmsetmod(1)) restores the mode).
int dmsetmod(int readonly);
// selfidx of a record of the type; -1 for a null record or a bad type.
int dmgetsix(int type, const void* rec);
// Sets selfidx; 0, or -99 for a null record or a bad type.
int dmsetsix(int type, void* rec, int value);
// The first live record of the type in slot order: 0; -1 and null at the end.
int dm1strec(int type, void** rec);
// The next live record after *rec (after its slot; from slot 0 when *rec is
// null): 0; -1 and null at the end; -99 and null when a page fails.
int dmnxtrec(int type, void** rec);
// Copies one record of the type's size (overlap allowed); -99 bad type or null.
int dmcpyrec(int type, void* dst, const void* src);
// Copies an item record field by field, selfidx included; -99 for null.
int dmcpyitm(Picrec* dst, const Picrec* src);
// Copies a pin record; -99 for null.
int dmcpypin(Pinrec* dst, const Pinrec* src);
// The slot limit of a type: the capacity of an array type, 0x7fff otherwise.
int dmcapcty(int type);

// ---- typed wrappers --------------------------------------------------------
// Fetches: as dmgetrec, and -99 with the pointer still delivered when the
// record is deleted.
template <class R>
inline int dmgettyp(int type, int index, R** rec) {
  void* p = nullptr;
  int rc = dmgetrec(type, index, &p);
  *rec = static_cast<R*>(p);
  if (rc == 0 && (*rec)->selfidx < 0) rc = -99;
  return rc;
}
inline int dmgetpin(int index, Pinrec** rec) { return dmgettyp(DMPIN, index, rec); }
inline int dmgetpic(int index, Picrec** rec) { return dmgettyp(DMPIC, index, rec); }
inline int dmgetnet(int index, Netrec** rec) { return dmgettyp(DMNET, index, rec); }
inline int dmgetcmp(int index, Cmprec** rec) { return dmgettyp(DMCMP, index, rec); }
inline int dmgetdef(int index, Defrec** rec) { return dmgettyp(DMDEF, index, rec); }
// The definition's address alone; null when the index is out of range.
Defrec* dmdefptr(int index);

inline int dmallpin(int16_t* index) { return dmallrec(DMPIN, index); }
inline int dmallpic(int16_t* index) { return dmallrec(DMPIC, index); }
inline int dmallnet(int16_t* index) { return dmallrec(DMNET, index); }
inline int dmallcmp(int16_t* index) { return dmallrec(DMCMP, index); }
inline int dmalldef(int16_t* index) { return dmallrec(DMDEF, index); }
// A new piece: next -1, count 0, the header word's second half 0; page dirty.
int dmallblk(int16_t* index);

inline int dmfrepin(int index) { return dmfrerec(DMPIN, index); }
inline int dmfrepic(int index) { return dmfrerec(DMPIC, index); }
inline int dmfrenet(int index) { return dmfrerec(DMNET, index); }
inline int dmfrecmp(int index) { return dmfrerec(DMCMP, index); }
inline int dmfredef(int index) { return dmfrerec(DMDEF, index); }

inline int dmdirpin(int index) { return dmdirty(DMPIN, index); }
inline int dmdirpic(int index) { return dmdirty(DMPIC, index); }
inline int dmdircmp(int index) { return dmdirty(DMCMP, index); }

// ---- creation --------------------------------------------------------------
// New component with the defaults of a new record; components count + 1.
int dmnewcmp(Cmprec** rec);
// New definition (defattr 255, scales 100, origin unset); definitions count + 1.
int dmnewdef(Defrec** rec);
// New item record, its page dirty; items count + 1; *index -1 on failure.
int dmnewitm(int16_t* index);

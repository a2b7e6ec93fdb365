// The page manager: the ring of page buffers that holds the pages of the paged
// record types (pins, items, data-block pieces, nets), the swap file
// WRKFIL_@.WRK that takes the pages that do not fit, expanded memory (LIM EMS)
// when a manager offers at least six usable pages, and the memory
// configuration file ORVAMEM.$$M that sets the number of buffers.
//
// A page is pagesize bytes (16384 in expanded-memory mode, 2048 otherwise) of
// records of one type; page p of a type holds its records p x perpage to
// (p + 1) x perpage - 1. The ring is kept in most-recently-used order and the
// victim of a miss is the least recently used node that is not another type's
// last page, so a caller can hold one record pointer of each paged type at
// once. In expanded-memory mode each node is one logical page, mapped into
// frame slot `type` (types 0 to 2) or slot 3 (types 3 and up) when used.
#pragma once
#include <cstdint>

#include "platform/dos.h"

struct Pfile;

// One page buffer of the ring (zeroed on allocation).
struct Vmpage {
  Vmpage* prev;     // towards more recently used nodes (the head's prev is the LRU node)
  Vmpage* next;     // towards less recently used nodes (the LRU node's next is the head)
  int16_t page;     // page number within its record type, -1 none
  int16_t dirty;    // 1 when the buffer differs from the swap file
  int16_t source;   // EMS logical page (0 and up), or VMSRCHEAP / VMSRCPOOL / VMSRCNONE
  int16_t type;     // record type the page belongs to
  int32_t first;    // first slot of the page (page x records per page), VMNOFIRST when none
  uint8_t* buffer;  // the page's bytes; in EMS mode the frame slot it was last mapped into
};

// `first` of a node that holds no page: far enough below every slot that
// index - first is never below a page's record count.
enum : int32_t { VMNOFIRST = -0x40000000 };

// Where a conventional node's buffer came from.
enum : int16_t {
  VMSRCHEAP = -1,  // the ordinary heap
  VMSRCPOOL = -2,  // a slice of the DOS pool
  VMSRCNONE = -3,  // no buffer
};

enum : int {
  VMEMSPAGE = 16384,   // page size in expanded-memory mode
  VMCONPAGE = 2048,    // page size in conventional memory
  VMMINBUF = 6,        // fewest buffers a configuration gives
  VMDEFBUF = 72,       // default and largest number of conventional buffers
  VMHEAPFST = 6,       // conventional nodes that take heap buffers before the pool
  VMPOOLPAR = 3840,    // paragraphs of the DOS pool (thirty 2048-byte slices)
  VMPOOLSLC = 30,      // slices in the pool
  VMEMSMIN = 6,        // usable EMS pages needed for expanded-memory mode
};

// The memory manager's library state.
struct Vmstate {
  Vmpage* head;          // the ring head (most recently used), null when no ring
  int32_t nnodes;        // nodes in the ring
  int32_t pagesize;      // VMEMSPAGE or VMCONPAGE
  int emsmode;           // 1 in expanded-memory mode
  int sharefst;          // first record type sharing the last frame slot (3 in EMS mode, else -1)
  int swph;              // swap-file handle, -1 when none
  const char* swpname;   // the swap file's name
  int32_t swpwrit;       // pages of the swap file written
  uint16_t emshnd;       // expanded-memory handle
  int emshave;           // 1 while EMS pages are allocated under emshnd
  int32_t emsusable;     // usable EMS pages (emtest)
  uint16_t emsframe;     // page-frame segment
  int emsframeok;        // 1 once the frame segment was fetched
  int emsnoals;          // mapping workaround: logical page 0 is a spare, pages shift by 1
  int32_t emsslot[4];    // logical page (as given to the manager) each frame slot holds, -1 none
  uint8_t* poolblk;      // the DOS pool block, null when none
  int32_t poolfree;      // first free slice of the pool, -1 none
  int pooltried;         // 1 once the pool was asked for (made or found impossible)
};
extern Vmstate vmstate;

// Starts the memory manager (reset 0): mode, ring, type controls, record
// arrays; 0, or -99 when a record array or every page buffer is missing.
// With reset 1 empties the database: the swap file goes, every node is
// emptied, every type's control is reset except the record arrays.
int vminit(int reset);
// Closes and deletes the swap file, frees the ring, the buffers, the record
// arrays and the EMS pages. 0.
int vmend();
// The node holding page `page` of `type`, its buffer valid; 0, or -99 for a
// negative page, a swap-file failure or when no buffer can be reused.
int vmgetpg(int type, int page, Vmpage** node);
// Writes page `page` of `type` from buffer into the swap file, creating and
// growing it as needed. 0 or -99.
int vmswpout(int type, int page, uint8_t* buffer);
// First creation of the swap file: lays out the per-type areas from the counts.
void vmlayout();
// Grows the type's swap area to at least `needed` pages. 0 or -99.
int vmgrow(int type, int32_t needed, uint8_t* buffer);
// Writes buffer as further pages until file page d exists. 0 or -99.
int vmextend(int32_t d, uint8_t* buffer);
// The number of page buffers from ORVAMEM.$$M; sets the page size and may
// switch expanded-memory mode off.
int vmrdcfg();
// Opens name in the current directory, else in each PATH directory; null
// when it is found nowhere.
Pfile* vmpthopn(const char* name, const char* mode);
// Writes out the pages held in DOS-pool slices and gives the pool back.
int vmpoldrp();
// Gives every node without a buffer a slice or a heap buffer; -99 when a node
// had to be dropped from the ring.
int vmbufget();
// Tests only: forgets the DOS pool after pftestreset() discarded the arena.
void vmtestreset();

// Expanded memory (interrupt 67h); each returns the manager's status, 0 success.
int emcheck();
int emtest(int32_t* usable, int32_t* total);
int emalloc(int32_t n);
int emfree();
// Maps logical page `logical` of the ring into frame slot `slot` (0 to 3)
// and gives the slot's address; every mapping of the library goes through it.
// With the workaround the page is shifted past the spare and no other slot
// keeps it (emmapals).
int emmapals(int slot, int32_t logical, uint8_t** address);
// emmap's common case alone, for a node's logical page: without the
// workaround, a slot in range and the manager's own common case. true when
// it mapped the page (the slot's address is then ems_slot(slot)); false,
// with nothing changed, when only emmap can. A negative page passes to the
// manager as 0x8000 or more, past every handle's pages (LIM allows 2048),
// so emmap then answers it.
inline bool emmapquick(int slot, int16_t logical) {
  if (vmstate.emsnoals || static_cast<unsigned>(slot) >= EMS_SLOTS) return false;
  if (!ems_mapquick(vmstate.emshnd, static_cast<uint8_t>(slot), static_cast<uint16_t>(logical))) return false;
  vmstate.emsslot[slot] = logical;
  return true;
}
inline int emmap(int slot, int32_t logical, uint8_t** address) {
  if (vmstate.emsnoals || static_cast<unsigned>(slot) >= EMS_SLOTS) return emmapals(slot, logical, address);
  if (static_cast<uint32_t>(logical) > 0xFFFE) return 0x8A;
  const int st = ems_map(vmstate.emshnd, static_cast<uint8_t>(slot), static_cast<uint16_t>(logical));
  if (st != 0) return st;
  vmstate.emsslot[slot] = logical;
  if (address) *address = ems_slot(static_cast<uint8_t>(slot));
  return 0;
}

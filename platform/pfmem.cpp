// Memory as the DOS programs met it: the far heap (the host's, failing on
// demand in tests), the DOS memory-block allocator over a simulated arena,
// and a simulated LIM expanded-memory manager with its device name found
// through the interrupt 67h vector.
//
// The DOS arena follows DOS's own bookkeeping: every block has a one-
// paragraph header in front of it, so a block of n paragraphs cut from a free
// block of f leaves a free block of f - n - 1, and two neighbouring free
// blocks join into one of a + b + 1; allocation is first fit from the bottom.
// The arena starts as one free block of ORVA_DOS_KB x 64 paragraphs.
//
// The expanded-memory manager offers ORVA_EMS_PAGES logical pages of 16384
// bytes, kept on the host and made when first mapped. Its frame has four
// slots. By default a slot is a view of the logical page mapped into it
// (ems_slot then gives the page's own storage), so two slots holding one page
// show the same bytes, as on a real manager. Under pftestemsnoalias each slot
// holds a private copy: mapping a page copies it in, and the copy goes back
// to the page when the slot is mapped to another. The common mapping (a page
// already made, into an aliasing frame) is inline in dos.h; it reads the
// table pfemsmap, which only this file writes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pfint.h"

namespace {

long allocleft = -1;  // pftestfailalloc: allocations that may still succeed, -1 no limit
long allocskip = -1;  // pftestfailonce: allocations before the one that fails, -1 none

bool allocok() {
  if (allocskip >= 0) {
    if (allocskip == 0) {
      allocskip = -1;
      pfseterrno(DOSE_NOMEM);
      return false;
    }
    allocskip--;
  }
  if (allocleft < 0) return true;
  if (allocleft == 0) {
    pfseterrno(DOSE_NOMEM);
    return false;
  }
  allocleft--;
  return true;
}

long envnum(const char* name, long dflt, long lo, long hi) {
  const char* v = std::getenv(name);
  if (!v || !*v) return dflt;
  char* end;
  long n = std::strtol(v, &end, 10);
  if (*end || n < lo) return dflt;
  return n > hi ? hi : n;
}

// ---- DOS memory blocks -----------------------------------------------------

// One block of the arena: its header paragraph, then size paragraphs.
struct Mblock {
  uint32_t at;    // paragraph of the block's header within the arena
  uint32_t size;  // paragraphs after the header
  bool used;      // handed out
};

struct Arena {
  std::vector<uint8_t> bytes;   // the arena itself, made on first use
  std::vector<Mblock> blocks;   // every block in address order
  uint32_t total = 0;           // paragraphs of the first free block
};

Arena& arena() {
  static Arena a;
  return a;
}

void arenasetup() {
  Arena& a = arena();
  if (!a.blocks.empty()) return;
  // Paragraph counts are 16-bit in DOS: at most 1023 KB, so that a request
  // for 0xFFFF paragraphs always fails and reports the largest block.
  a.total = uint32_t(envnum("ORVA_DOS_KB", 600, 0, 1023)) * 64;
  a.bytes.assign(size_t(a.total + 1) * 16, 0);
  a.blocks.push_back(Mblock{0, a.total, false});
}

uint32_t largestfree() {
  uint32_t best = 0;
  for (const Mblock& b : arena().blocks)
    if (!b.used && b.size > best) best = b.size;
  return best;
}

// ---- expanded memory -------------------------------------------------------

enum : uint16_t { kFrameSeg = 0xE000, kMaxEmsPages = 2048 };
enum : int { kEmsHandles = EMS_HANDLES - 1 };

// One expanded-memory handle; its pages' storage is pfemsmap.pages[handle].
struct Emhandle {
  bool used = false;    // allocated
  uint16_t npages = 0;  // logical pages of the handle
};

// The manager's state: plain data, set up from ORVA_EMS_PAGES on first use.
// A handle in use implies the setup was made, so the mapping calls test
// their handle and need no setup of their own. What each slot holds and the
// handles' page tables are in pfemsmap (dos.h), which the inline ems_map reads.
struct Ems {
  bool setup = false;             // ORVA_EMS_PAGES was read
  bool present = false;           // a manager is installed
  uint16_t total = 0;             // pages the manager has
  uint16_t unalloc = 0;           // pages not allocated
  bool noalias = false;           // slots hold private copies
  Emhandle handles[kEmsHandles + 1];  // 0 is the system handle, never given out
  uint8_t seg67[32] = {};         // the segment the int 67h vector points to
};

constinit Ems emst;
alignas(64) uint8_t emsframe[EMS_PAGE * EMS_SLOTS];  // the slots' own storage

}  // namespace

// An empty slot shows its own storage.
constinit uint8_t* pfemsview[EMS_SLOTS] = {emsframe, emsframe + EMS_PAGE, emsframe + 2 * EMS_PAGE,
                                           emsframe + 3 * EMS_PAGE};
constinit Pfemsmap pfemsmap = {{}, {}, {-1, -1, -1, -1}, {}};

namespace {

uint8_t* slotbytes(int s) { return emsframe + size_t(s) * EMS_PAGE; }

// The storage of page l of handle h, made when first asked for.
uint8_t* pagestore(int h, int l) {
  uint8_t*& p = pfemsmap.pages[h][l];
  if (!p) p = new uint8_t[EMS_PAGE]();
  return p;
}

// What slot s shows after its mapping or the no-alias switch changed: the
// mapped page's own storage in an aliasing frame, else the slot's storage.
void viewset(int s) {
  const int h = pfemsmap.slothandle[s];
  pfemsview[s] = !emst.noalias && h >= 0 ? pagestore(h, pfemsmap.slotpage[s]) : slotbytes(s);
}

// The pages of handle h the inline ems_map may map: all of them while the
// handle is in use and the frame aliases, else none.
void fastset(int h) { pfemsmap.fastn[h] = emst.handles[h].used && !emst.noalias ? emst.handles[h].npages : 0; }

void slotset(int s, int h, uint16_t l) {
  pfemsmap.slothandle[s] = int16_t(h);
  pfemsmap.slotpage[s] = l;
}

[[gnu::noinline]] void emssetup() {
  Ems& e = emst;
  e.setup = true;
  long n = envnum("ORVA_EMS_PAGES", kMaxEmsPages, 0, kMaxEmsPages);
  e.present = n > 0;
  e.total = e.unalloc = uint16_t(n);
  std::memset(e.seg67, 0, sizeof e.seg67);
  if (e.present) std::memcpy(e.seg67 + 10, "EMMXXXX0", 8);
}

inline Ems& emsget() {
  if (!emst.setup) [[unlikely]] emssetup();
  return emst;
}

// Under no-alias, puts a slot's copy back into its page; then empties the slot.
void slotrelease(Ems& e, int s) {
  const int h = pfemsmap.slothandle[s];
  if (h >= 0 && e.noalias) std::memcpy(pagestore(h, pfemsmap.slotpage[s]), slotbytes(s), EMS_PAGE);
  slotset(s, -1, 0);
  viewset(s);
}

// Gives a handle's pages back to the host.
void handledrop(int h) {
  if (uint8_t** pages = pfemsmap.pages[h]) {
    for (uint16_t l = 0; l < emst.handles[h].npages; l++) delete[] pages[l];
    delete[] pages;
  }
  pfemsmap.pages[h] = nullptr;
  emst.handles[h] = Emhandle();
  fastset(h);
}

}  // namespace

namespace pfi {

void resetmem() {
  allocleft = -1;
  allocskip = -1;
  Arena& a = arena();
  a.blocks.clear();
  a.bytes.clear();
  Ems& e = emst;
  for (int h = 0; h <= kEmsHandles; h++) handledrop(h);
  for (int s = 0; s < int(EMS_SLOTS); s++) slotset(s, -1, 0);
  e.noalias = false;
  for (int s = 0; s < int(EMS_SLOTS); s++) viewset(s);
  std::memset(emsframe, 0, sizeof emsframe);
  e.setup = false;
}

}  // namespace pfi

void* pfalloc(size_t size) {
  if (!allocok()) return nullptr;
  return std::malloc(size ? size : 1);
}

void* pfcalloc(size_t count, size_t size) {
  if (!allocok()) return nullptr;
  if (count == 0 || size == 0) return std::calloc(1, 1);
  if (count > SIZE_MAX / size) return nullptr;
  return std::calloc(count, size);
}

void pffree(void* p) { std::free(p); }

void* pfdosalloc(uint32_t paragraphs, uint32_t* largest) {
  arenasetup();
  Arena& a = arena();
  if (paragraphs <= 0xFFFF && allocok()) {
    for (size_t i = 0; i < a.blocks.size(); i++) {
      Mblock& b = a.blocks[i];
      if (b.used || b.size < paragraphs) continue;
      if (b.size > paragraphs) {
        // The rest needs a header of its own; when exactly one paragraph is
        // left it becomes an empty free block, as DOS makes it.
        Mblock rest{b.at + 1 + paragraphs, b.size - paragraphs - 1, false};
        b.size = paragraphs;
        a.blocks.insert(a.blocks.begin() + long(i) + 1, rest);
      }
      a.blocks[i].used = true;
      return a.bytes.data() + size_t(a.blocks[i].at + 1) * 16;
    }
  }
  if (largest) *largest = largestfree();
  pfseterrno(DOSE_NOMEM);
  return nullptr;
}

int pfdosfree(void* block) {
  Arena& a = arena();
  for (size_t i = 0; i < a.blocks.size(); i++) {
    if (!a.blocks[i].used || a.bytes.data() + size_t(a.blocks[i].at + 1) * 16 != block) continue;
    a.blocks[i].used = false;
    if (i + 1 < a.blocks.size() && !a.blocks[i + 1].used) {
      a.blocks[i].size += a.blocks[i + 1].size + 1;
      a.blocks.erase(a.blocks.begin() + long(i) + 1);
    }
    if (i > 0 && !a.blocks[i - 1].used) {
      a.blocks[i - 1].size += a.blocks[i].size + 1;
      a.blocks.erase(a.blocks.begin() + long(i));
    }
    return DOSE_OK;
  }
  return pfi::fail(DOSE_BADBLOCK);
}

const uint8_t* pfint67seg() { return emsget().seg67; }

uint8_t ems_status() { return emsget().present ? 0 : 0x80; }

uint8_t ems_frame(uint16_t* segment) {
  if (!emsget().present) return 0x80;
  if (segment) *segment = kFrameSeg;
  return 0;
}

uint8_t ems_counts(uint16_t* unallocated, uint16_t* total) {
  Ems& e = emsget();
  if (!e.present) return 0x80;
  if (unallocated) *unallocated = e.unalloc;
  if (total) *total = e.total;
  return 0;
}

uint8_t ems_alloc(uint16_t pages, uint16_t* handle) {
  Ems& e = emsget();
  if (!e.present) return 0x80;
  if (pages == 0) return 0x89;
  if (pages > e.total) return 0x87;
  if (pages > e.unalloc) return 0x88;
  for (int h = 1; h <= kEmsHandles; h++) {
    Emhandle& d = e.handles[h];
    if (d.used) continue;
    pfemsmap.pages[h] = new uint8_t*[pages]();
    d.npages = pages;
    d.used = true;
    fastset(h);
    e.unalloc = uint16_t(e.unalloc - pages);
    if (handle) *handle = uint16_t(h);
    return 0;
  }
  return 0x85;
}

// ems_map past its inline case, with every check in the manager's order.
uint8_t ems_mapall(uint16_t handle, uint8_t slot, uint16_t logical) {
  Ems& e = emsget();
  if (!e.present) return 0x80;
  if (handle == 0 || handle > kEmsHandles || !e.handles[handle].used) return 0x83;
  if (slot >= EMS_SLOTS) return 0x8B;
  if (logical == 0xFFFF) {  // LIM 4.0: unmap the slot
    slotrelease(e, slot);
    return 0;
  }
  if (logical >= e.handles[handle].npages) return 0x8A;
  slotrelease(e, slot);
  uint8_t* page = pagestore(handle, logical);
  if (e.noalias) std::memcpy(slotbytes(slot), page, EMS_PAGE);
  slotset(slot, handle, logical);
  viewset(slot);
  return 0;
}

uint8_t ems_free(uint16_t handle) {
  Ems& e = emsget();
  if (!e.present) return 0x80;
  if (handle == 0 || handle > kEmsHandles || !e.handles[handle].used) return 0x83;
  for (int s = 0; s < int(EMS_SLOTS); s++)
    if (pfemsmap.slothandle[s] == handle) slotset(s, -1, 0), viewset(s);
  e.unalloc = uint16_t(e.unalloc + e.handles[handle].npages);
  handledrop(handle);
  return 0;
}

void pftestfailalloc(long n) { allocleft = n < 0 ? -1 : n; }

void pftestfailonce(long n) { allocskip = n < 0 ? -1 : n; }

void pftestemsnoalias(bool on) {
  Ems& e = emsget();
  if (e.noalias == on) return;
  for (int s = 0; s < int(EMS_SLOTS); s++) {
    const int h = pfemsmap.slothandle[s];
    if (h < 0) continue;
    uint8_t* page = pagestore(h, pfemsmap.slotpage[s]);
    if (on) std::memcpy(slotbytes(s), page, EMS_PAGE);  // the slot takes a copy
    else std::memcpy(page, slotbytes(s), EMS_PAGE);     // its copy goes back
  }
  e.noalias = on;
  for (int h = 0; h <= kEmsHandles; h++) fastset(h);
  for (int s = 0; s < int(EMS_SLOTS); s++) viewset(s);
}

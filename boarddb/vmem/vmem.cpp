// The page ring, the swap file and the DOS memory pool.
//
// The ring is a circular doubly linked list of Vmpage nodes in most-recently-
// used order; a table per type says which node holds each page, so finding a
// page in the ring costs no search. A miss takes the least recently used node
// that is not another type's last page, writes it to the swap file when dirty and reads the wanted
// page in when the swap file holds it. The swap file keeps one area per
// record type (types in order), laid out from the counts when the file is
// first made and grown by at least 16384 bytes at a time, the later areas
// moving up.
//
// Conventional buffers are 2048 bytes: the first six come from the heap, the
// next from a pool of thirty slices cut from one DOS block at the top of the
// largest free block, the rest from the heap again. The pool block, once
// made, is kept for the program's life and serves every later vminit.
#include <cstring>

#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "console/sys/sys.h"

Vmstate vmstate = {
    .head = nullptr,
    .nnodes = 0,
    .pagesize = VMCONPAGE,
    .emsmode = 0,
    .sharefst = -1,
    .swph = -1,
    .swpname = "WRKFIL_@.WRK",
    .swpwrit = 0,
    .emshnd = 0,
    .emshave = 0,
    .emsusable = 0,
    .emsframe = 0,
    .emsframeok = 0,
    .emsnoals = 0,
    .emsslot = {-1, -1, -1, -1},
    .poolblk = nullptr,
    .poolfree = -1,
    .pooltried = 0,
};

namespace {

// Which node holds each page of each type, so a page held in the ring is
// found without a search; kept in step with every node's (type, page).
constexpr int kMaxPages = DMMAXSLOT / 31 + 1;  // pages of the smallest records per page
Vmpage* pgtab[DMNTYPES][kMaxPages];

void pgdrop(Vmpage* n) {
  if (n->page >= 0 && n->page < kMaxPages && n->type >= 0 && n->type < DMNTYPES && pgtab[n->type][n->page] == n)
    pgtab[n->type][n->page] = nullptr;
}

constexpr uint8_t kPoison = 0xA5;  // fills a reused buffer in poisoning builds

// A buffer about to hold other contents: poisoned when the build asks for it,
// so that a record pointer kept past its lifetime reads garbage in tests.
void vmpoison([[maybe_unused]] uint8_t* buf) {
#if defined(ORVA_POISON) && ORVA_POISON
  if (buf) std::memset(buf, kPoison, static_cast<size_t>(vmstate.pagesize));
#endif
}

// Frame slot a type's pages are mapped into.
int vmslot(int type) { return vmstate.sharefst >= 0 && type >= vmstate.sharefst ? vmstate.sharefst : type; }

void vmunlink(Vmpage* n) {
  if (n->next == n) {
    vmstate.head = nullptr;
  } else {
    n->prev->next = n->next;
    n->next->prev = n->prev;
    if (vmstate.head == n) vmstate.head = n->next;
  }
  n->prev = n->next = n;
}

// Puts a node in front of the head (it becomes the head).
void vmpushhd(Vmpage* n) {
  Vmpage* h = vmstate.head;
  if (!h) {
    n->prev = n->next = n;
  } else {
    n->next = h;
    n->prev = h->prev;
    h->prev->next = n;
    h->prev = n;
  }
  vmstate.head = n;
}

// Appends a node behind the least recently used one.
void vmpushtl(Vmpage* n) {
  Vmpage* h = vmstate.head;
  vmpushhd(n);
  if (h) vmstate.head = h;
}

// Makes a node of the ring its head, the rest keeping their order.
inline void vmtohead(Vmpage* n) {
  Vmpage* h = vmstate.head;
  if (h == n) return;
  Vmpage* t = h->prev;  // the least recently used node
  if (t != n) {         // (for that one turning the ring is enough)
    n->prev->next = n->next;
    n->next->prev = n->prev;
    n->next = h;
    n->prev = t;
    t->next = n;
    h->prev = n;
  }
  vmstate.head = n;
}

bool otherlast(const Vmpage* n, int type) {
  for (int u = 0; u < DMNTYPES; u++)
    if (u != type && dmtctl[u].lastpg == n) return true;
  return false;
}

// ---- DOS pool --------------------------------------------------------------

// Makes the pool on the first slice request: a hold block takes all of the
// largest free block but 3841 paragraphs, the pool the 3840 above it.
void polmake() {
  vmstate.pooltried = 1;
  uint32_t largest = 0;
  void* probe = pfdosalloc(0xFFFF, &largest);
  if (probe) {  // a block that large cannot be had under DOS; give it back
    pfdosfree(probe);
    return;
  }
  if (largest < VMPOOLPAR + 1) return;
  void* hold = nullptr;
  if (largest != VMPOOLPAR + 1) {
    uint32_t dummy = 0;
    hold = pfdosalloc(largest - (VMPOOLPAR + 1), &dummy);
    if (!hold) return;
  }
  uint32_t dummy = 0;
  void* pool = pfdosalloc(VMPOOLPAR, &dummy);
  if (hold) pfdosfree(hold);
  if (!pool) return;
  vmstate.poolblk = static_cast<uint8_t*>(pool);
  // Free slices are chained through their first 4 bytes (the next slice's number).
  for (int32_t i = 0; i < VMPOOLSLC; i++) {
    const int32_t next = i + 1 < VMPOOLSLC ? i + 1 : -1;
    std::memcpy(vmstate.poolblk + i * VMCONPAGE, &next, sizeof next);
  }
  vmstate.poolfree = 0;
}

uint8_t* polslice() {
  if (!vmstate.pooltried) polmake();
  if (!vmstate.poolblk || vmstate.poolfree < 0) return nullptr;
  uint8_t* s = vmstate.poolblk + vmstate.poolfree * VMCONPAGE;
  int32_t next;
  std::memcpy(&next, s, sizeof next);
  vmstate.poolfree = next;
  std::memset(s, 0, VMCONPAGE);
  return s;
}

void polback(uint8_t* s) {
  if (!vmstate.poolblk || !s) return;
  const int32_t i = static_cast<int32_t>((s - vmstate.poolblk) / VMCONPAGE);
  std::memcpy(s, &vmstate.poolfree, sizeof vmstate.poolfree);
  vmstate.poolfree = i;
}

// ---- swap file -------------------------------------------------------------

void swpclose() {
  if (vmstate.swph < 0) return;
  syclose(vmstate.swph);
  syunlink(vmstate.swpname);
  vmstate.swph = -1;
  vmstate.swpwrit = 0;
}

bool swpseek(int32_t page) {
  const int32_t off = page * vmstate.pagesize;
  return sylseek(vmstate.swph, off, 0) == off;
}

bool swpwrite(const uint8_t* buf) {
  return sywrite(vmstate.swph, buf, static_cast<unsigned>(vmstate.pagesize)) == vmstate.pagesize;
}

// A page read back; a page past the end of the file reads short, which
// leaves never-written bytes as they were (no record there is in use).
bool swpread(uint8_t* buf) { return syread(vmstate.swph, buf, static_cast<unsigned>(vmstate.pagesize)) >= 0; }

// Resets every type's control; the record arrays stay.
void tcreset() {
  for (int t = 0; t < DMNTYPES; t++) {
    Typectl& c = dmtctl[t];
    c.freehead = DMNONE;
    c.used = 0;
    c.swpstart = 0;
    c.swpsize = 0;
    c.perpage = vmstate.pagesize / dmrecsiz[t];
    c.ppmul = static_cast<uint32_t>((uint64_t(1) << 32) / static_cast<uint32_t>(c.perpage) + 1);
    c.lastpg = dmpaged[t] ? vmstate.head : nullptr;
    c.bufidx = DMNONE;
    c.recbuf = nullptr;
    std::memset(c.onfree, 0, sizeof c.onfree);
  }
}

void freearrays() {
  for (int t = 0; t < DMNTYPES; t++) {
    if (dmtctl[t].array) syfree(dmtctl[t].array);
    dmtctl[t].array = nullptr;
  }
}

void freering() {
  while (vmstate.head) {
    Vmpage* n = vmstate.head;
    vmunlink(n);
    if (n->source == VMSRCPOOL) polback(n->buffer);
    else if (n->source == VMSRCHEAP && n->buffer) syfree(n->buffer);
    syfree(n);
  }
  vmstate.nnodes = 0;
}

// After a failed fetch in expanded-memory mode: the type's frame slot shows
// its last page again, so the resident fast path stays right.
void emrestore(int type) {
  Vmpage* l = dmtctl[type].lastpg;
  if (vmstate.emsmode && l && l->type == type && l->page >= 0) emmap(vmslot(type), l->source, &l->buffer);
}

}  // namespace

int vminit(int reset) {
  if (reset) {
    if (!vmstate.head) return -99;
    swpclose();
    Vmpage* n = vmstate.head;
    std::memset(pgtab, 0, sizeof pgtab);
    for (int32_t i = 0; i < vmstate.nnodes; i++, n = n->next) {
      n->page = -1;
      n->first = VMNOFIRST;
      n->type = 0;
      n->dirty = 0;
      if (!vmstate.emsmode) vmpoison(n->buffer);
    }
    if (vmstate.emsmode)
      for (int s = 0; s < static_cast<int>(EMS_SLOTS); s++)
        if (vmstate.emsslot[s] >= 0) vmpoison(ems_slot(static_cast<uint8_t>(s)));
    tcreset();
    return 0;
  }
  if (vmstate.head) vmend();
  std::memset(pgtab, 0, sizeof pgtab);

  vmstate.emsmode = 0;
  vmstate.emsnoals = 0;
  vmstate.swph = -1;
  vmstate.swpwrit = 0;
  int32_t usable = 0, total = 0;
  if (emcheck() == 0 && ems_status() == 0 && emtest(&usable, &total) == 0 && usable >= VMEMSMIN) {
    vmstate.emsmode = 1;
    vmstate.emsusable = usable;
  }
  int32_t n = vmrdcfg();
  if (vmstate.emsmode && emalloc(n) != 0) {
    vmstate.emsmode = 0;
    n = vmrdcfg();
  }
  vmstate.sharefst = vmstate.emsmode ? DMNET : -1;

  dbcset(DBCCMPCAP, vmstate.emsmode ? DMCMPEMS : DMCMPCON);
  dbcset(DBCDEFCAP, DMDEFCAP);
  dbcset(DBCNETCAP, DMNETCAP);
  for (int t = 0; t < DMNTYPES; t++) {
    dmtctl[t].limit = DMMAXSLOT;
    dmtctl[t].array = nullptr;
  }
  dmtctl[DMCMP].limit = vmstate.emsmode ? DMCMPEMS : DMCMPCON;
  dmtctl[DMDEF].limit = DMDEFCAP;
  for (int t = 0; t < DMNTYPES; t++) {
    if (dmpaged[t]) continue;
    dmtctl[t].array = static_cast<uint8_t*>(sycalloc(static_cast<size_t>(dmtctl[t].limit), dmrecsiz[t]));
    if (!dmtctl[t].array) {
      freearrays();
      emfree();
      vmstate.emsmode = 0;
      tcreset();
      return -99;
    }
  }

  for (int32_t i = 0; i < n; i++) {
    Vmpage* node = static_cast<Vmpage*>(sycalloc(1, sizeof(Vmpage)));
    if (!node) break;
    node->page = -1;
    node->first = VMNOFIRST;
    node->type = 0;
    node->dirty = 0;
    if (vmstate.emsmode) {
      node->source = static_cast<int16_t>(i);
      node->buffer = nullptr;
    } else {
      uint8_t* b = nullptr;
      node->source = VMSRCHEAP;
      if (i >= VMHEAPFST) {
        b = polslice();
        if (b) node->source = VMSRCPOOL;
      }
      if (!b) b = static_cast<uint8_t*>(sycalloc(1, VMCONPAGE));
      if (!b) {
        syfree(node);
        break;
      }
      node->buffer = b;
    }
    vmpushtl(node);
    vmstate.nnodes++;
  }
  if (vmstate.nnodes == 0) {
    freearrays();
    emfree();
    vmstate.emsmode = 0;
    tcreset();
    return -99;
  }
  tcreset();
  return 0;
}

int vmend() {
  swpclose();
  if (vmstate.emsmode)
    for (int s = 0; s < static_cast<int>(EMS_SLOTS); s++)
      if (vmstate.emsslot[s] >= 0) vmpoison(ems_slot(static_cast<uint8_t>(s)));
  freering();
  std::memset(pgtab, 0, sizeof pgtab);
  freearrays();
  emfree();
  vmstate.emsmode = 0;
  vmstate.sharefst = -1;
  tcreset();
  for (Typectl& c : dmtctl) c.limit = 0;
  return 0;
}

namespace {
// A page found in the ring becomes the most recently used and the type's last
// page; in expanded-memory mode it is mapped into the type's frame slot unless
// it is the last page already (which the slot still shows). false when the
// mapping fails.
inline bool vmtouch(Vmpage* hit, Typectl& tc, int type) {
  if (vmstate.emsmode && hit != tc.lastpg && emmap(vmslot(type), hit->source, &hit->buffer) != 0) [[unlikely]] {
    emrestore(type);
    return false;
  }
  vmtohead(hit);
  tc.lastpg = hit;
  return true;
}

// vmrecptr for a page the ring does not hold.
[[gnu::noinline]] uint8_t* vmrecmiss(int type, int index, int32_t page, int mark) {
  Vmpage* n = nullptr;
  if (vmgetpg(type, page, &n) != 0 || !n->buffer) return nullptr;
  if (mark) n->dirty = 1;
  return n->buffer + (index - n->first) * dmrecsiz[type];
}

// vmrecptr for a page the ring holds that is not the type's last page, in
// expanded-memory mode, when the mapping is past emmap's common case: the
// page is mapped into the type's frame slot first (the slot still shows the
// last page; after a failed mapping it shows it again). `at` is the record's
// byte offset in the page.
[[gnu::noinline]] uint8_t* vmrecmap(Vmpage* n, int type, int32_t at, int mark) {
  if (emmap(vmslot(type), n->source, &n->buffer) != 0) [[unlikely]] {
    emrestore(type);
    return nullptr;
  }
  vmtohead(n);
  dmtctl[type].lastpg = n;
  if (mark) n->dirty = 1;
  return n->buffer + at;
}
}  // namespace

uint8_t* vmrecptr(int type, int index, int mark) {
  Typectl& tc = dmtctl[type];
  const int32_t page = dmpgof(tc, index);
  Vmpage* n = page < kMaxPages ? pgtab[type][page] : nullptr;
  if (!n) [[unlikely]]
    return vmrecmiss(type, index, page, mark);
  const int32_t at = (index - n->first) * dmrecsiz[type];
  // In expanded-memory mode a page other than the last one is mapped into
  // the type's frame slot first (the slot still shows the last page). The
  // other paths are tail calls, so the common one saves no registers.
  if (vmstate.emsmode && n != tc.lastpg) {
    const int slot = vmslot(type);
    if (!emmapquick(slot, n->source)) [[unlikely]]
      return vmrecmap(n, type, at, mark);
    n->buffer = ems_slot(static_cast<uint8_t>(slot));
  }
  vmtohead(n);
  tc.lastpg = n;
  if (mark) n->dirty = 1;
  return n->buffer + at;
}

int vmgetpg(int type, int page, Vmpage** node) {
  if (node) *node = nullptr;
  if (page < 0 || type < 0 || type >= DMNTYPES || !vmstate.head) return -99;
  Typectl& tc = dmtctl[type];
  const int slot = vmslot(type);

  if (page >= kMaxPages) return -99;
  Vmpage* hit = pgtab[type][page];

  if (hit) {
    if (!vmtouch(hit, tc, type)) return -99;
    if (node) *node = hit;
    return 0;
  }
  // Least recently used first; another type's last page is never taken, so
  // record pointers of the other types stay valid.
  Vmpage* v = vmstate.head->prev;
  int32_t i = 0;
  for (; i < vmstate.nnodes; i++, v = v->prev)
    if (!otherlast(v, type) && (vmstate.emsmode || v->buffer)) break;
  if (i == vmstate.nnodes) return -99;
  if (vmstate.emsmode && emmap(slot, v->source, &v->buffer) != 0) {
    emrestore(type);
    return -99;
  }
  if (v->dirty) {
    if (vmswpout(v->type, v->page, v->buffer) != 0) {
      emrestore(type);
      return -99;
    }
    v->dirty = 0;
  }
  vmpoison(v->buffer);
  if (page < tc.swpsize && vmstate.swph >= 0) {
    if (!swpseek(tc.swpstart + page) || !swpread(v->buffer)) {
      pgdrop(v);
      v->page = -1;  // its old page is safe in the swap file; it now holds nothing
      v->first = VMNOFIRST;
      emrestore(type);
      return -99;
    }
  }
  pgdrop(v);
  v->type = static_cast<int16_t>(type);
  v->page = static_cast<int16_t>(page);
  v->first = page * tc.perpage;
  pgtab[type][page] = v;
  vmtohead(v);
  tc.lastpg = v;
  if (node) *node = v;
  return 0;
}

int vmswpout(int type, int page, uint8_t* buffer) {
  if (!buffer || page < 0 || type < 0 || type >= DMNTYPES) return -99;
  Typectl& tc = dmtctl[type];
  int32_t d = tc.swpstart + page;
  if (d >= vmstate.swpwrit) {
    if (vmstate.swph < 0) {
      int h = -1;
      if (pfcreatelocked(vmstate.swpname, &h) != 0) return -99;
      vmstate.swph = h;
      vmstate.swpwrit = 0;
      msstatus("Wait...");
      vmlayout();
      d = tc.swpstart + page;
    }
    if (vmextend(d, buffer) != 0) {
      msstatus("Disk is full");
      return -99;
    }
  }
  if (page >= tc.swpsize && vmgrow(type, page + 1, buffer) != 0) {
    msstatus("Disk is full");
    return -99;
  }
  if (!swpseek(tc.swpstart + page) || !swpwrite(buffer)) {
    msstatus("Disk is full");
    return -99;
  }
  return 0;
}

void vmlayout() {
  int32_t start = 0;
  const int32_t items = dbcget(DBCITEMS) > 0 ? dbcget(DBCITEMS) : 0;
  for (int t = 0; t < DMNTYPES; t++) {
    Typectl& c = dmtctl[t];
    c.swpstart = start;
    c.swpsize = 0;
    if (!dmpaged[t]) continue;
    int32_t est = t == DMBLK ? items / 2 * 3 : dbccount[t] >= 0 ? dbcget(dbccount[t]) : 0;
    if (est < c.used) est = c.used;
    const int32_t q = est / c.perpage;
    c.swpsize = q >= 1 ? q + 1 : 0;
    start += c.swpsize;
  }
}

int vmgrow(int type, int32_t needed, uint8_t* buffer) {
  Typectl& tc = dmtctl[type];
  int32_t g = needed - tc.swpsize;
  const int32_t step = VMEMSPAGE / vmstate.pagesize;
  if (g < step) g = step;
  // g + 1 pages at the end; the last of them keeps the buffer while the
  // buffer carries the moving pages.
  if (!swpseek(vmstate.swpwrit)) return -99;
  for (int32_t i = 0; i <= g; i++)
    if (!swpwrite(buffer)) return -99;
  const int32_t areaend = tc.swpstart + tc.swpsize;
  for (int32_t p = vmstate.swpwrit - 1; p >= areaend; p--) {
    if (!swpseek(p) || syread(vmstate.swph, buffer, static_cast<unsigned>(vmstate.pagesize)) != vmstate.pagesize)
      return -99;
    if (!swpseek(p + g) || !swpwrite(buffer)) return -99;
  }
  vmstate.swpwrit += g;
  for (int u = type + 1; u < DMNTYPES; u++) dmtctl[u].swpstart += g;
  tc.swpsize += g;
  if (!swpseek(vmstate.swpwrit) ||
      syread(vmstate.swph, buffer, static_cast<unsigned>(vmstate.pagesize)) != vmstate.pagesize)
    return -99;
  return 0;
}

int vmextend(int32_t d, uint8_t* buffer) {
  if (!swpseek(vmstate.swpwrit)) return -99;
  while (vmstate.swpwrit <= d) {
    if (!swpwrite(buffer)) return -99;
    vmstate.swpwrit++;
  }
  return 0;
}

int vmpoldrp() {
  Vmpage* n = vmstate.head;
  for (int32_t i = 0; i < vmstate.nnodes; i++, n = n->next) {
    if (n->source != VMSRCPOOL) continue;
    if (n->dirty) {
      if (vmswpout(n->type, n->page, n->buffer) != 0) return -99;
      n->dirty = 0;
    }
    vmpoison(n->buffer);
    pgdrop(n);
    n->buffer = nullptr;
    n->source = VMSRCNONE;
    n->page = -1;
    n->first = VMNOFIRST;
  }
  if (vmstate.poolblk) pfdosfree(vmstate.poolblk);
  vmstate.poolblk = nullptr;
  vmstate.poolfree = -1;
  vmstate.pooltried = 0;
  return 0;
}

int vmbufget() {
  int rc = 0;
  if (!vmstate.emsmode) {
    Vmpage* n = vmstate.head;
    const int32_t count = vmstate.nnodes;
    for (int32_t i = 0; i < count && n; i++) {
      Vmpage* next = n->next;
      if (!n->buffer) {
        uint8_t* b = polslice();
        int16_t src = VMSRCPOOL;
        if (!b) {
          b = static_cast<uint8_t*>(sycalloc(1, VMCONPAGE));
          src = VMSRCHEAP;
        }
        if (b) {
          n->buffer = b;
          n->source = src;
        } else {
          for (Typectl& c : dmtctl)
            if (c.lastpg == n) c.lastpg = nullptr;
          pgdrop(n);
          vmunlink(n);
          syfree(n);
          vmstate.nnodes--;
          rc = -99;
        }
      }
      n = next;
    }
  }
  for (int t = 0; t < DMNTYPES; t++) dmtctl[t].lastpg = dmpaged[t] ? vmstate.head : nullptr;
  return rc;
}

void vmtestreset() {
  vmstate.poolblk = nullptr;
  vmstate.poolfree = -1;
  vmstate.pooltried = 0;
  vmstate.emsframeok = 0;
  vmstate.emshave = 0;
}

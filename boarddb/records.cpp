// The record store's routines: the fetch past the resident case, slot
// allocation and freeing with the per-type free lists, dirty marking, the
// fetch mode, walks, copies and the creation of components, definitions,
// items and data-block pieces with their defaults.
//
// A free list is linked through the first 16-bit word of each freed record.
// Beside it each type keeps one bit per slot saying the slot is on the list,
// so a slot freed twice is refused and a damaged link can never hand out a
// slot that is in use.
#include <cstring>

#include "boarddb/records.h"
#include "console/sys/sys.h"

Typectl dmtctl[DMNTYPES];
int dmrdonly = 0;
Dbcounts dbcounts;

namespace {

// Offset of selfidx in each type.
constexpr int kSixOff[DMNTYPES] = {28, 14, 2, 24, 18, 18};

int16_t rd16(const void* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void wr16(void* p, int16_t v) { std::memcpy(p, &v, sizeof v); }

bool validtype(int type) { return type >= 0 && type < DMNTYPES; }

void setfree(Typectl& t, int i, bool on) {
  const uint64_t bit = uint64_t(1) << (i & 63);
  if (on) t.onfree[i >> 6] |= bit;
  else t.onfree[i >> 6] &= ~bit;
}

// The record of a slot in use; its page marked dirty when mark is set.
int recfetch(int type, int index, bool mark, uint8_t** rec) {
  *rec = nullptr;
  Typectl& t = dmtctl[type];
  if (index < 0 || index >= t.used) return -1;
  if (t.array) {
    *rec = t.array + index * dmrecsiz[type];
    return 0;
  }
  if (t.perpage <= 0) return -99;
  *rec = vmrecptr(type, index, mark);
  return *rec ? 0 : -99;
}

void cntadd(int type, int by) {
  const int off = dbccount[type];
  if (off >= 0) dbcset(off, dbcget(off) + by);
}

}  // namespace

int dmgetslow(int type, int index, void** rec) {
  *rec = nullptr;
  if (!validtype(type)) return -99;
  uint8_t* p = nullptr;
  const int rc = recfetch(type, index, !dmrdonly, &p);
  if (rc != 0) return rc == -1 ? -1 : -99;
  *rec = p;
  return 0;
}

int dmallrec(int type, int16_t* index) {
  if (index) *index = DMNONE;
  if (!validtype(type)) return -99;
  Typectl& t = dmtctl[type];
  uint8_t* p = nullptr;
  int idx = t.freehead;
  if (idx != DMNONE && (idx < 0 || idx >= t.used || !dmonfree(t, idx))) {
    // A link that leads off the list (a freed record written over): the
    // slots left on it stay deleted and are not reused.
    t.freehead = DMNONE;
    std::memset(t.onfree, 0, sizeof t.onfree);
    idx = DMNONE;
  }
  if (idx != DMNONE) {
    if (recfetch(type, idx, true, &p) != 0) return -99;
    t.freehead = rd16(p);
    setfree(t, idx, false);
  } else {
    idx = t.used;
    if (idx >= t.limit) return -99;
    t.used++;
    if (recfetch(type, idx, true, &p) != 0) {
      t.used--;
      return -99;
    }
  }
  wr16(p + kSixOff[type], static_cast<int16_t>(idx));
  if (index) *index = static_cast<int16_t>(idx);
  return 0;
}

int dmfrerec(int type, int index) {
  if (!validtype(type)) return -99;
  Typectl& t = dmtctl[type];
  if (index < 0 || index >= t.used || dmonfree(t, index)) return -99;
  uint8_t* p = nullptr;
  if (recfetch(type, index, true, &p) != 0) return -99;
  wr16(p, t.freehead);
  wr16(p + kSixOff[type], static_cast<int16_t>(index | DMDELBIT));
  t.freehead = static_cast<int16_t>(index);
  setfree(t, index, true);
  return 0;
}

int dmdirty(int type, int index) {
  if (!validtype(type)) return -99;
  const Typectl& t = dmtctl[type];
  if (index < 0 || index >= t.used) return -99;
  if (t.array) return 0;
  uint8_t* p = nullptr;
  return recfetch(type, index, true, &p) == 0 ? 0 : -99;
}

int dmsetmod(int readonly) {
  const int prev = dmrdonly;
  dmrdonly = readonly ? 1 : 0;
  return prev;
}

int dmgetsix(int type, const void* rec) {
  if (!rec || !validtype(type)) return -1;
  return rd16(static_cast<const uint8_t*>(rec) + kSixOff[type]);
}

int dmsetsix(int type, void* rec, int value) {
  if (!rec || !validtype(type)) return -99;
  wr16(static_cast<uint8_t*>(rec) + kSixOff[type], static_cast<int16_t>(value));
  return 0;
}

int dm1strec(int type, void** rec) {
  *rec = nullptr;
  return dmnxtrec(type, rec);
}

int dmnxtrec(int type, void** rec) {
  if (!validtype(type)) {
    *rec = nullptr;
    return -99;
  }
  // After a deleted record (freed during the walk) the walk goes on from its slot.
  int i = *rec ? (dmgetsix(type, *rec) & 0x7fff) + 1 : 0;
  for (;; i++) {
    void* p = nullptr;
    const int rc = dmgetrec(type, i, &p);
    if (rc != 0) {
      *rec = nullptr;
      return rc;
    }
    if (dmgetsix(type, p) >= 0) {
      *rec = p;
      return 0;
    }
  }
}

int dmcpyrec(int type, void* dst, const void* src) {
  if (!validtype(type) || !dst || !src) return -99;
  std::memmove(dst, src, static_cast<size_t>(dmrecsiz[type]));
  return 0;
}

int dmcpyitm(Picrec* dst, const Picrec* src) {
  if (!dst || !src) return -99;
  const Picrec s = *src;
  dst->firstblk = s.firstblk;
  dst->dataoff = s.dataoff;
  dst->piclayer = s.piclayer;
  dst->pickind = s.pickind;
  dst->nblocks = s.nblocks;
  dst->picowner = s.picowner;
  dst->nxtpic = s.nxtpic;
  dst->selfidx = s.selfidx;
  return 0;
}

int dmcpypin(Pinrec* dst, const Pinrec* src) {
  if (!dst || !src) return -99;
  std::memmove(dst, src, sizeof(Pinrec));
  return 0;
}

int dmcapcty(int type) { return validtype(type) ? dmtctl[type].limit : 0; }

Defrec* dmdefptr(int index) {
  void* p = nullptr;
  return dmgetrec(DMDEF, index, &p) == 0 ? static_cast<Defrec*>(p) : nullptr;
}

int dmallblk(int16_t* index) {
  int16_t idx;
  if (dmallrec(DMBLK, &idx) != 0) {
    if (index) *index = DMNONE;
    return -99;
  }
  uint8_t* p = nullptr;
  if (recfetch(DMBLK, idx, true, &p) != 0) return -99;
  Blkrec* b = reinterpret_cast<Blkrec*>(p);
  b->next = DMNONE;
  b->count = 0;
  b->words[0].second = 0;
  if (index) *index = idx;
  return 0;
}

int dmnewcmp(Cmprec** rec) {
  *rec = nullptr;
  int16_t idx;
  if (dmallcmp(&idx) != 0) return -99;
  Cmprec* c = nullptr;
  dmgettyp(DMCMP, idx, &c);
  if (!c) return -99;
  c->namepic = DMNONE;
  c->cmpdef = DMNONE;
  c->cmpx1 = c->cmpy1 = c->cmpx2 = c->cmpy2 = 0;
  c->cmpflags = 0;
  c->orient = 0;
  c->firstpin = DMNONE;
  c->firstpic = DMNONE;
  cntadd(DMCMP, 1);
  *rec = c;
  return 0;
}

int dmnewdef(Defrec** rec) {
  *rec = nullptr;
  int16_t idx;
  if (dmalldef(&idx) != 0) return -99;
  Defrec* d = nullptr;
  dmgettyp(DMDEF, idx, &d);
  if (!d) return -99;
  d->defattr = 255;
  d->xscale = 100;
  d->yscale = 100;
  d->defflags = 0;
  d->defkind = 0;
  d->namepic = DMNONE;
  d->firstpic = DMNONE;
  d->parmpic = DMNONE;
  d->originx = static_cast<int16_t>(0x8001);
  d->originy = static_cast<int16_t>(0x8001);
  cntadd(DMDEF, 1);
  *rec = d;
  return 0;
}

int dmnewitm(int16_t* index) {
  *index = DMNONE;
  int16_t idx;
  if (dmallpic(&idx) != 0) return -99;
  uint8_t* p = nullptr;
  if (recfetch(DMPIC, idx, true, &p) != 0) return -99;
  Picrec* r = reinterpret_cast<Picrec*>(p);
  r->firstblk = DMNONE;
  r->dataoff = 0;
  r->piclayer = 0;
  r->pickind = 0;
  r->nblocks = 0;
  r->picowner = DMNONE;
  r->nxtpic = DMNONE;
  cntadd(DMPIC, 1);
  *index = idx;
  return 0;
}

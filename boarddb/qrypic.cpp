// The picture walks and the name and attribute queries: both read items and
// their data blocks, the blocks through the block cache.
//
// A picture walk keeps the item and the block it delivered last. A step
// reloads that block and looks at its end word: PEBLKLNK leads to the item's
// next block, PEBLKEND ends the item, and a walk over all layers then goes on
// with the next item of the chain that it takes.
#include <cstring>

#include "boarddb/blocks.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"

namespace {

// The chain a picture walk follows and how it filters it.
struct Picsel {
  int kind;        // item kind of dmwlkpic
  int owner;       // index dmwlkpic checks the chain's items against
  bool kindonly;   // skip items of another kind (definition pictures)
  Dmpicwlk* cur;   // the walk's cursor
};

bool isdefpic(int kind) { return kind == 9 || kind == 10 || kind == 18; }

void picrst(Dmpicwlk* w) {
  w->item = DMNONE;
  w->handle = DMNONE;
  w->words = nullptr;
  w->steps = 0;
}

// An item the walk delivers: right kind (when filtered), right layer (one
// layer), with a block.
bool takes(const Picsel& s, const Picrec* it, int dir, int layer) {
  if (s.kindonly && it->pickind != s.kind) return false;
  if (dir == DMDIRLYR && it->piclayer != layer) return false;
  return it->firstblk >= 0;
}

// Delivers block `handle` of item `item` (layer `lyr`) and moves the cursor.
int deliver(const Picsel& s, int item, int lyr, int handle, int* layer, int* count, Pelword** words) {
  Pelword* w = nullptr;
  if (dmgetblk(handle, &w) != 0 || w[0].first != PEBLKHD || w[0].second < DMBLKFRM) {
    picrst(s.cur);
    return -99;
  }
  s.cur->item = static_cast<int16_t>(item);
  s.cur->handle = static_cast<int16_t>(handle);
  s.cur->words = w + 2;
  s.cur->steps++;
  *layer = lyr;
  *count = w[0].second - DMBLKFRM;
  *words = w + 2;
  return 0;
}

// From item `from` (its chain position taken by dmwlkpic with cur = from, or
// the head when from is -1) to the first item the walk takes; delivers its
// first block. -1 when the chain holds none.
int nextitem(const Picsel& s, int from, int dir, int* layer, int* count, Pelword** words) {
  int cur = from;
  const int32_t bound = dmtctl[DMPIC].used;
  for (int32_t n = 0; n <= bound; n++) {
    int16_t idx = DMNONE;
    Picrec* it = nullptr;
    const int rc = dmwlkpic(s.kind, s.owner, cur, &idx, &it);
    if (rc != 0) {
      picrst(s.cur);
      return rc;
    }
    if (takes(s, it, dir, *layer)) return deliver(s, idx, it->piclayer, it->firstblk, layer, count, words);
    cur = idx;
  }
  picrst(s.cur);
  return -99;  // longer than the item slots: a cycle
}

int picfirst(const Picsel& s, int dir, int* layer, int* count, Pelword** words) {
  picrst(s.cur);
  if (dir != DMDIRLYR && dir != DMDIRALL) return -99;
  if (s.owner < 0) return -1;
  return nextitem(s, DMNONE, dir, layer, count, words);
}

int picnext(const Picsel& s, int dir, int* layer, int* count, Pelword** words) {
  if (dir != DMDIRLYR && dir != DMDIRALL) return -99;
  Dmpicwlk* c = s.cur;
  if (c->item < 0) return -1;
  Picrec* it = nullptr;
  if (dmgetpic(c->item, &it) != 0 || it->picowner != s.owner || (s.kindonly && it->pickind != s.kind)) {
    picrst(c);
    return -99;
  }
  const int item = c->item;
  const int lyr = it->piclayer;
  Pelword* w = nullptr;
  if (dmgetblk(c->handle, &w) != 0 || w[0].first != PEBLKHD || w[0].second < DMBLKFRM) {
    picrst(c);
    return -99;
  }
  const Pelword last = w[w[0].second - 1];
  if (last.first == PEBLKLNK) {
    if (dir == DMDIRLYR && lyr != *layer) {
      picrst(c);
      return -1;
    }
    if (c->steps > dmtctl[DMBLK].used) {  // more blocks than pieces: a cycle
      picrst(c);
      return -99;
    }
    return deliver(s, item, lyr, last.second, layer, count, words);
  }
  if (last.first != PEBLKEND) {
    picrst(c);
    return -99;
  }
  if (dir == DMDIRLYR) {
    picrst(c);
    return -1;
  }
  if (c->steps > dmtctl[DMBLK].used) {
    picrst(c);
    return -99;
  }
  return nextitem(s, item, dir, layer, count, words);
}

Picsel defsel(int kind, const Cmprec* cmp) { return {kind, cmp->cmpdef, true, &dmcurs.defpic}; }
Picsel netsel(const Netrec* net) { return {11, net->selfidx, false, &dmcurs.netpic}; }

// Component items (6) and definition parameters (17); false for other kinds.
bool ppsel(int kind, const Cmprec* cmp, Picsel* s) {
  if (kind == 6) *s = {6, cmp->selfidx, false, &dmcurs.cmpitm};
  else if (kind == 17) *s = {17, cmp->cmpdef, false, &dmcurs.parms};
  else return false;
  return true;
}

// Copies up to size - 1 bytes of src (at most avail, stopping at a NUL) and
// terminates; nothing when size < 1.
void putcut(char* dst, int size, const char* src, size_t avail) {
  if (size < 1) return;
  size_t n = 0;
  while (n < avail && n + 1 < static_cast<size_t>(size) && src[n]) n++;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

void clearout(char* text, int size) {
  if (size > 0) text[0] = 0;
}

}  // namespace

// ---- pictures --------------------------------------------------------------

int dmwlkpic(int kind, int owner, int cur, int16_t* index, Picrec** item) {
  if (kind == 7 || kind == 8) return -1;
  if (kind != 6 && kind != 11 && kind != 17 && !isdefpic(kind)) return -99;
  int next;
  if (cur < 0) {
    if (kind == 11) {
      Netrec* n = nullptr;
      if (dmgetnet(owner, &n) != 0) return -99;
      next = n->firstpic;
    } else {
      // owner is the component for kind 6, the definition for the others.
      if (kind == 6) {
        Cmprec* c = nullptr;
        if (dmgetcmp(owner, &c) != 0) return -99;
        next = c->firstpic;
      } else {
        Defrec* d = nullptr;
        if (dmgetdef(owner, &d) != 0) return -99;
        next = kind == 17 ? d->parmpic : d->firstpic;
      }
    }
    if (next < 0) return -1;
    Picrec* it = nullptr;
    if (dmgetpic(next, &it) != 0 || it->picowner != owner) return -99;
    *index = static_cast<int16_t>(next);
    *item = it;
    return 0;
  }
  Picrec* it = nullptr;
  if (dmgetpic(cur, &it) != 0) return -99;
  next = it->nxtpic;
  if (next < 0) return -1;
  if (dmgetpic(next, &it) != 0) return -99;
  *index = static_cast<int16_t>(next);
  *item = it;
  return 0;
}

int dm1scpic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words) {
  if (!isdefpic(kind) || !cmp) return -99;
  return picfirst(defsel(kind, cmp), dir, layer, count, words);
}

int dmnxcpic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words) {
  if (!isdefpic(kind) || !cmp) return -99;
  return picnext(defsel(kind, cmp), dir, layer, count, words);
}

int dm1snpic(const Netrec* net, int dir, int* layer, int* count, Pelword** words) {
  if (!net) return -99;
  return picfirst(netsel(net), dir, layer, count, words);
}

int dmnxnpic(const Netrec* net, int dir, int* layer, int* count, Pelword** words) {
  if (!net) return -99;
  return picnext(netsel(net), dir, layer, count, words);
}

int dm1sppic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words) {
  if (kind == 7 || kind == 8) return -1;
  Picsel s;
  if (!cmp || !ppsel(kind, cmp, &s)) return -99;
  return picfirst(s, dir, layer, count, words);
}

int dmnxppic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words) {
  if (kind == 7 || kind == 8) return -1;
  Picsel s;
  if (!cmp || !ppsel(kind, cmp, &s)) return -99;
  return picnext(s, dir, layer, count, words);
}

// ---- names and attributes --------------------------------------------------

int dmgtcnam(const Cmprec* cmp, int* layer, int* count, Pelword** words) {
  if (!cmp) return -99;
  if (cmp->namepic < 0) return -1;
  Picrec* it = nullptr;
  if (dmgetpic(cmp->namepic, &it) != 0) return -99;
  if (it->pickind != 16 || it->nblocks < 1 || it->firstblk < 0 || it->picowner != cmp->selfidx) return -99;
  const int lyr = it->piclayer;
  Pelword* w = nullptr;
  if (dmgetblk(it->firstblk, &w) != 0 || w[0].first != PEBLKHD || w[0].second < DMBLKFRM) return -99;
  *layer = lyr;
  *count = w[0].second - DMBLKFRM;
  *words = w + 2;
  return 0;
}

int dmgacnam(const Cmprec* cmp, char* name, int size) {
  // An empty 8-character name field: NUL, then blanks.
  for (int i = 0; i < size && i < 8; i++) name[i] = i == 0 ? 0 : ' ';
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  const int rc = dmgtcnam(cmp, &layer, &count, &w);
  if (rc != 0) return rc;
  if (size < 1) return 0;
  // PEREFDES: opcode, position, placement, then the packed text.
  int n = 0;
  for (int i = 3; i < count && n + 1 < size; i++) {
    const uint16_t a = static_cast<uint16_t>(w[i].first);
    const uint16_t b = static_cast<uint16_t>(w[i].second);
    const char ch[4] = {static_cast<char>(a >> 8), static_cast<char>(a & 0xff), static_cast<char>(b >> 8),
                        static_cast<char>(b & 0xff)};
    bool end = false;
    for (char c : ch) {
      if (c == 0) {
        end = true;
        break;
      }
      if (n + 1 >= size) break;
      name[n++] = c;
    }
    if (end) break;
  }
  name[n] = 0;
  return 0;
}

int dmgetdnm(int def, char* text, int size) {
  clearout(text, size);
  if (def < 0 || def >= dmcapcty(DMDEF)) return -99;
  Defrec* d = nullptr;
  if (dmgetdef(def, &d) != 0) return -99;
  if (d->namepic < 0) return -1;
  Picrec* it = nullptr;
  if (dmgetpic(d->namepic, &it) != 0 || it->firstblk < 0) return -99;
  Pelword* w = nullptr;
  int count = 0;
  if (dmblkdat(it->firstblk, &w, &count) != 0) return -99;
  if (count < 1 || w[0].first != PENAME) return -99;
  // The name's bytes follow the opcode word as they lie in memory, in the
  // element's own data words only: a name without a NUL ends with them.
  int words = 1;
  while (words < count && !dmisopc(w[words].first)) words++;
  putcut(text, size, reinterpret_cast<const char*>(w + 1), static_cast<size_t>(words - 1) * sizeof(Pelword));
  return 0;
}

int dmgexnam(const Cmprec* cmp, char* text, int size) {
  clearout(text, size);
  if (!cmp) return -99;
  if (cmp->selfidx == 0) {
    const char* f = dmgetfnm();
    if (!f) return -1;
    putcut(text, size, f, std::strlen(f));
    return 0;
  }
  if (cmp->cmpdef < 0) return -1;
  return dmgetdnm(cmp->cmpdef, text, size);
}

int dmgetatr(const Cmprec* cmp, int sel, int* value) {
  if (!cmp || sel < DMATRATTR || sel > DMATRFLAGS) return -99;
  if (cmp->cmpdef < 0) {
    *value = -1;
    return -1;
  }
  Defrec* d = nullptr;
  if (dmgetdef(cmp->cmpdef, &d) != 0) return -99;
  *value = sel == DMATRATTR ? d->defattr : sel == DMATRKIND ? d->defkind : d->defflags;
  return 0;
}

// The block cache and everything that edits data blocks and item contents.
//
// The cache is a ring of three nodes; a load that misses takes the least
// recently used node, writing its buffer back into its block's pieces first
// when it is dirty. The write-back keeps the block's existing pieces, takes
// any extra pieces it needs before it touches a word, and frees surplus
// pieces only after every word is stored, so running out of slots or memory
// leaves the block and the dirty buffer as they were.
//
// Every chain the code follows (pieces of a block, blocks of an item, items
// of an owner) is bounded by the number of slots of its type, so a damaged
// board fails with -99 instead of hanging.
#include "boarddb/blocks.h"

#include <cstring>
#include <vector>

#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "console/sys/sys.h"

Dmbcstate dmbcs = {nullptr, DMNONE};

namespace {

constexpr int16_t kNone = DMNONE;  // -1 as a 16-bit index

// ---- ring ------------------------------------------------------------------

// Runs fn on every node from the head on; stops when fn returns true.
template <class Fn>
Blkcache* eachnode(Fn fn) {
  Blkcache* n = dmbcs.head;
  if (!n) return nullptr;
  do {
    if (fn(n)) return n;
    n = n->next;
  } while (n != dmbcs.head);
  return nullptr;
}

Blkcache* nodeof(int handle) {
  if (handle < 0) return nullptr;
  return eachnode([&](Blkcache* n) { return n->handle == handle; });
}

// The node whose buffer's word 2 is at words (its header PEBLKHD).
Blkcache* nodeat(const Pelword* words) {
  if (!words) return nullptr;
  return eachnode([&](Blkcache* n) {
    return n->handle >= 0 && n->buffer && n->capacity >= 3 && n->buffer + 2 == words &&
           n->buffer[0].first == PEBLKHD;
  });
}

void empty(Blkcache* n) {
  n->handle = DMNONE;
  n->dirty = 0;
}

// Puts node n at the head of the ring.
void tohead(Blkcache* n) {
  Blkcache* h = dmbcs.head;
  if (n == h) return;
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->next = h;
  n->prev = h->prev;
  h->prev->next = n;
  h->prev = n;
  dmbcs.head = n;
}

// The node for a handle: the one holding it, moved to the head; else the
// least recently used node becomes the head.
Blkcache* dmbcfind(int handle) {
  Blkcache* h = dmbcs.head;
  if (h->handle == handle) return h;
  for (Blkcache* n = h->next; n != h; n = n->next) {
    if (n->handle == handle) {
      tohead(n);
      return n;
    }
  }
  dmbcs.head = h->prev;
  return dmbcs.head;
}

void markdirt(Blkcache* n) {
  n->dirty = 1;
  dmbcs.lastdirt = n->handle;
}

// ---- pieces ----------------------------------------------------------------

int pieceslots() { return dmtctl[DMBLK].used; }

bool validhnd(int handle) { return handle >= 0 && handle < pieceslots(); }

// A live piece; null when it cannot be fetched or is deleted. The pointer
// lasts until the next fetch of a piece on another page.
Blkrec* piece(int index) {
  void* p = nullptr;
  if (dmgetrec(DMBLK, index, &p) != 0 || !p) return nullptr;
  Blkrec* b = static_cast<Blkrec*>(p);
  if (b->selfidx < 0 || b->count < 0 || b->count > DMBLKWDS) return nullptr;
  return b;
}

// The pieces of a block in chain order, first piece included; false when a
// piece cannot be fetched or the chain runs in a circle.
bool chainof(int handle, std::vector<int16_t>& out) {
  out.clear();
  const int limit = pieceslots();
  for (int i = handle; i != DMNONE;) {
    if (static_cast<int>(out.size()) >= limit || !validhnd(i)) return false;
    Blkrec* b = piece(i);
    if (!b) return false;
    out.push_back(static_cast<int16_t>(i));
    i = b->next;
  }
  return true;
}

// Gathers the block's pieces into the node's buffer, bounded by its room.
int dmbcgath(int handle, Blkcache* n) {
  int pos = 0;
  const int limit = pieceslots();
  int steps = 0;
  for (int i = handle; i != DMNONE; steps++) {
    if (steps >= limit || !validhnd(i)) return -99;
    Blkrec* b = piece(i);
    if (!b) return -99;
    if (pos + b->count > n->capacity) return -99;
    std::memcpy(n->buffer + pos, b->words, sizeof(Pelword) * static_cast<size_t>(b->count));
    pos += b->count;
    i = b->next;
  }
  if (pos == 0 && n->capacity > 0) n->buffer[0] = Pelword{0, 0};  // an empty block
  return 0;
}

// Writes the node's buffer back into its block's pieces (its header count
// words). The old chain is kept, extra pieces are taken first and surplus
// pieces freed last; on failure nothing of the block has been lost.
int dmbcsave(Blkcache* n) {
  const int handle = n->handle;
  if (!validhnd(handle) || !n->buffer) return -99;
  const int words = n->buffer[0].second;
  if (words < 0 || words > n->capacity) return -99;
  std::vector<int16_t> chain;
  if (!chainof(handle, chain)) return -99;
  const size_t need = words == 0 ? 1 : static_cast<size_t>((words + DMBLKWDS - 1) / DMBLKWDS);
  const size_t had = chain.size();
  while (chain.size() < need) {
    int16_t idx;
    if (dmallblk(&idx) != 0) {
      for (size_t k = had; k < chain.size(); k++) dmfrerec(DMBLK, chain[k]);
      return -99;
    }
    chain.push_back(idx);
  }
  int rem = words;
  for (size_t k = 0; k < need; k++) {
    Blkrec* b = piece(chain[k]);
    if (!b) return -99;
    const int c = rem < DMBLKWDS ? rem : DMBLKWDS;
    std::memcpy(b->words, n->buffer + (words - rem), sizeof(Pelword) * static_cast<size_t>(c));
    b->count = static_cast<int16_t>(c);
    b->next = k + 1 < need ? chain[k + 1] : kNone;
    rem -= c;
    if (dmdirty(DMBLK, chain[k]) != 0) return -99;
  }
  int rc = 0;
  for (size_t k = need; k < chain.size(); k++) {
    if (dmfrerec(DMBLK, chain[k]) != 0) rc = -99;
  }
  return rc;
}

// Gives the node room for at least nw words; the node is emptied when its
// buffer is replaced.
int dmbcgrow(Blkcache* n, int nw) {
  if (n->buffer && n->capacity >= nw) return 0;
  if (nw >= DMBCMAXW || n->dirty) return -99;
  empty(n);
  syfree(n->buffer);
  n->buffer = nullptr;
  const int cap = n->capacity;
  n->capacity = 0;
  const int wide = nw + (nw - cap);
  if (wide > nw && wide < DMBCMAXW)
    n->buffer = static_cast<Pelword*>(sycalloc(static_cast<size_t>(wide), sizeof(Pelword)));
  if (!n->buffer) n->buffer = static_cast<Pelword*>(sycalloc(static_cast<size_t>(nw), sizeof(Pelword)));
  if (!n->buffer) return -99;
  // The capacity recorded is n, also when the wider buffer was obtained.
  n->capacity = static_cast<int16_t>(nw);
  return 0;
}

// The block's last word (PEBLKEND or PEBLKLNK) without loading it into the
// cache: from its buffer when cached, else from its pieces.
int lastword(int handle, Pelword* out) {
  if (Blkcache* n = nodeof(handle)) {
    const int nw = n->buffer[0].second;
    if (n->buffer[0].first != PEBLKHD || nw < 3 || nw > n->capacity) return -99;
    *out = n->buffer[nw - 1];
    return 0;
  }
  if (!validhnd(handle)) return -99;
  Blkrec* b = piece(handle);
  if (!b || b->count < 1 || b->words[0].first != PEBLKHD) return -99;
  const int nw = b->words[0].second;
  if (nw < 3) return -99;
  int at = nw - 1;  // word wanted, counted from this piece's first word
  const int limit = pieceslots();
  for (int steps = 0; steps < limit; steps++) {
    if (at < b->count) {
      *out = b->words[at];
      return 0;
    }
    at -= b->count;
    if (b->next == DMNONE || !validhnd(b->next)) return -99;
    b = piece(b->next);
    if (!b) return -99;
  }
  return -99;
}

// A live item's record copied out; false when it cannot be fetched.
bool getitem(int index, Picrec* out) {
  Picrec* p = nullptr;
  if (dmgetpic(index, &p) != 0 || !p) return false;
  *out = *p;
  return true;
}

// Writes a copy of an item back to its slot, page marked dirty.
bool putitem(int index, const Picrec& rec) {
  Picrec* p = nullptr;
  if (dmgetpic(index, &p) != 0 || !p) return false;
  *p = rec;
  return dmdirpic(index) == 0;
}

void itemgone(int index) {
  dbcset(DBCITEMS, dbcget(DBCITEMS) - 1);
  dmcurdel(index, DMNONE);
}

int listlen(const Dmptnode* list, int atleast) {
  int k = 0;
  for (; list && k < atleast; list = list->next) k++;
  return k;
}

bool removable(int opcode) {
  switch (opcode & 0xffff) {
    case 0x808e: case 0x808f: case 0x8090: case 0x8091: case 0x8092: case 0x8094:
    case 0x816f: case 0x8170:
      return true;
    default:
      return false;
  }
}

// The chain head of an owner's items of kind 6 or 17 and its owner index;
// false when there is none to walk (kind 17 without a definition).
bool itemchain(int kind, const Cmprec* cmp, int16_t* head, int16_t* owner) {
  if (kind == 6) {
    *head = cmp->firstpic;
    *owner = cmp->selfidx;
    return true;
  }
  if (cmp->cmpdef < 0) return false;
  Defrec* d = nullptr;
  if (dmgetdef(cmp->cmpdef, &d) != 0 || !d) return false;
  *head = d->parmpic;
  *owner = cmp->cmpdef;
  return true;
}

}  // namespace

// ---- cache -----------------------------------------------------------------

int dmbcinit() {
  dmbcs.lastdirt = DMNONE;
  if (dmbcs.head) {
    eachnode([](Blkcache* n) {
      empty(n);
      return false;
    });
    return 0;
  }
  for (int k = 0; k < DMBCNODES; k++) {
    auto* n = static_cast<Blkcache*>(sycalloc(1, sizeof(Blkcache)));
    if (!n) break;
    n->buffer = static_cast<Pelword*>(sycalloc(DMBLKWDS, sizeof(Pelword)));
    if (!n->buffer) {
      syfree(n);
      break;
    }
    n->handle = DMNONE;
    n->capacity = DMBLKWDS;
    n->dirty = 0;
    if (!dmbcs.head) {
      n->next = n->prev = n;
      dmbcs.head = n;
    } else {  // behind the last node made
      Blkcache* h = dmbcs.head;
      n->next = h;
      n->prev = h->prev;
      h->prev->next = n;
      h->prev = n;
    }
  }
  return dmbcs.head ? 0 : -99;
}

int dmbcload(int handle, int minimum, Pelword** words) {
  *words = nullptr;
  if (!dmbcs.head || !validhnd(handle)) return -99;
  Blkcache* n = dmbcfind(handle);
  if (n->handle != handle || n->capacity < minimum || !n->buffer) {
    if (n->dirty) {
      if (dmbcsave(n) != 0) return -99;
      n->dirty = 0;
    }
    Blkrec* b = piece(handle);
    if (!b) return -99;
    int m = b->count > 0 ? b->words[0].second : 0;
    if (m < 0) m = 0;
    int need = minimum > m ? minimum : m;
    if (need < 1) need = 1;
    if (dmbcgrow(n, need) != 0) return -99;
#ifdef ORVA_POISON
    if (n->handle != handle) std::memset(n->buffer, 0xa5, sizeof(Pelword) * static_cast<size_t>(n->capacity));
#endif
    n->handle = static_cast<int16_t>(handle);
    if (dmbcgath(handle, n) != 0) {
      empty(n);
      return -99;
    }
  }
  if (!dmrdonly) n->dirty = 1;
  *words = n->buffer;
  return 0;
}

int dmgetblk(int handle, Pelword** words) { return dmbcload(handle, 0, words); }

int dmbcdirt(int handle) {
  Blkcache* n = nodeof(handle);
  if (!n) return -99;
  markdirt(n);
  return 0;
}

int dmdirblk(Pelword* words) {
  Blkcache* n = nodeat(words);
  if (!n) return -99;
  markdirt(n);
  return 0;
}

int dmblkhnd(const Pelword* words) {
  Blkcache* n = words ? eachnode([&](Blkcache* c) { return c->handle >= 0 && c->buffer && c->buffer + 2 == words; })
                      : nullptr;
  return n ? n->handle : kNone;
}

int dmbcfree() {
  Blkcache* h = dmbcs.head;
  if (h) {
    h->prev->next = nullptr;
    for (Blkcache* n = h; n;) {
      Blkcache* nx = n->next;
      syfree(n->buffer);
      syfree(n);
      n = nx;
    }
  }
  dmbcs.head = nullptr;
  return 0;
}

int dmbclast() { return dmbcs.lastdirt; }

// ---- blocks ----------------------------------------------------------------

int dmnewblk(int n, int16_t* handle, Pelword** words) {
  *handle = DMNONE;
  *words = nullptr;
  if (n < 3 || n >= DMBCMAXW) return -99;
  int16_t h;
  if (dmallblk(&h) != 0) return -99;
  Pelword* w = nullptr;
  if (dmbcload(h, n, &w) != 0) {
    dmfrerec(DMBLK, h);
    return -99;
  }
  std::memset(w, 0, sizeof(Pelword) * static_cast<size_t>(n));
  w[0] = Pelword{PEBLKHD, static_cast<int16_t>(n)};
  w[1] = Pelword{PEBLKSEQ, 0};
  w[n - 1] = Pelword{PEBLKEND, DMNONE};
  dmbcdirt(h);
  *handle = h;
  *words = w;
  return 0;
}

int dmblkdat(int handle, Pelword** words, int* count) {
  Pelword* w = nullptr;
  if (dmgetblk(handle, &w) != 0 || w[0].first != PEBLKHD || w[0].second < 3) return -99;
  *words = w + 2;
  *count = w[0].second - 3;
  return 0;
}

int dmcpyblk(int target, int source) {
  if (!validhnd(target) || !piece(target)) return -99;
  Pelword* w = nullptr;
  if (dmgetblk(source, &w) != 0) return -99;
  if (target == source) return 0;
  Blkcache* n = nodeof(source);
  if (n->dirty) {
    if (dmbcsave(n) != 0) return -99;
    n->dirty = 0;
  }
  if (Blkcache* t = nodeof(target)) empty(t);
  n->handle = static_cast<int16_t>(target);
  markdirt(n);
  return 0;
}

int dmfreblk(int handle) {
  if (!validhnd(handle)) return -99;
  if (Blkcache* n = nodeof(handle)) empty(n);
  std::vector<int16_t> chain;
  if (!chainof(handle, chain)) return -99;
  int rc = 0;
  for (size_t k = 1; k < chain.size(); k++) {
    if (dmfrerec(DMBLK, chain[k]) != 0) rc = -99;
  }
  if (dmfrerec(DMBLK, handle) != 0) rc = -99;
  return rc;
}

int dmblkown(Pelword* words, int16_t* owner, int16_t* handle) {
  Blkcache* n = nodeat(words);
  if (!n) return -99;
  const int h = n->handle;
  Pelword last{};
  int b = h;
  const int limit = pieceslots();
  for (int steps = 0;; steps++) {
    if (steps >= limit || lastword(b, &last) != 0) return -99;
    if (last.first == PEBLKEND) break;
    if (last.first != PEBLKLNK) return -99;
    b = last.second;
  }
  *handle = static_cast<int16_t>(h);
  *owner = last.second;
  return 0;
}

// ---- words inside a cached block -------------------------------------------

int dmdelwrd(Pelword* words, int index, int count) {
  if (count == 0) return 0;
  Blkcache* n = nodeat(words);
  if (!n) return -99;
  const int nw = n->buffer[0].second;
  const int data = nw - 3;
  if (nw < 3 || nw > n->capacity || count < 0 || count >= data || index < 0 || index + count > data)
    return -99;
  // The data words after the gap and the end word move down.
  std::memmove(words + index, words + index + count,
               sizeof(Pelword) * static_cast<size_t>(data - index - count + 1));
  n->buffer[0].second = static_cast<int16_t>(nw - count);
  markdirt(n);
  return 0;
}

int dminswrd(Pelword* words, int index, int count, const Dmptnode* list) {
  Blkcache* n = nodeat(words);
  if (!n) return -99;
  const int nw = n->buffer[0].second;
  const int data = nw - 3;
  if (nw < 3 || nw > n->capacity || count < 0 || index < 0 || index > data) return -99;
  if (count == 0) return 0;
  if (nw + count >= DMBCMAXW || listlen(list, count) < count) return -99;
  const int handle = n->handle;
  Pelword* blk = nullptr;
  if (dmbcload(handle, nw + count, &blk) != 0) return -99;
  Pelword* w = blk + 2;
  std::memmove(w + index + count, w + index, sizeof(Pelword) * static_cast<size_t>(data - index + 1));
  for (int k = 0; k < count; k++, list = list->next) w[index + k] = Pelword{list->x, list->y};
  blk[0].second = static_cast<int16_t>(nw + count);
  dmbcdirt(handle);
  return 0;
}

int dmelmext(Pelword* words, int count, int position, Pelword** element, int* length) {
  if (!words || count <= 0 || position <= 0) return -99;
  int i = (position < count ? position : count) - 1;
  while (i >= 0 && !dmisopc(words[i].first)) i--;
  if (i < 0) return -99;
  int j = i + 1;
  while (j < count && !dmisopc(words[j].first)) j++;
  *element = words + i;
  *length = j - i;
  return 0;
}

// ---- items -----------------------------------------------------------------

int dmnewpic(int kind, Cmprec* cmp, int n, const Dmptnode* list, int layer) {
  if (kind == 7 || kind == 8) return 0;
  if ((kind != 6 && kind != 17) || !cmp || n < 1 || !list) return -99;
  if (listlen(list, n) < n || n + 3 >= DMBCMAXW) return -99;
  // An item's layer is a byte of 0 to 126 (126: no layer); another value
  // would be stored as its low byte.
  if (layer < 0 || layer > DMLAYNONE) return -99;
  int16_t owner, head;
  if (kind == 6) {
    owner = cmp->selfidx;
    head = cmp->firstpic;
  } else {
    if (cmp->cmpdef < 0) {
      Defrec* d = nullptr;
      if (dmnewdef(&d) != 0 || !d) return -99;
      cmp->cmpdef = d->selfidx;
    }
    Defrec* d = nullptr;
    if (dmgetdef(cmp->cmpdef, &d) != 0 || !d) return -99;
    owner = cmp->cmpdef;
    head = d->parmpic;
  }
  // The owner's item on the layer, and the chain's last item.
  int16_t found = DMNONE, last = DMNONE;
  const int limit = dmtctl[DMPIC].used;
  int steps = 0;
  for (int16_t i = head; i != DMNONE; steps++) {
    Picrec it;
    if (steps >= limit || !getitem(i, &it)) return -99;
    if (found == DMNONE && it.piclayer == layer) found = i;
    last = i;
    i = it.nxtpic;
  }
  int16_t h;
  Pelword* w = nullptr;
  if (found != DMNONE) {
    Picrec it;
    if (!getitem(found, &it) || it.nblocks >= 0x7fff) return -99;
    if (dmnewblk(n + 3, &h, &w) != 0) return -99;
    w[n + 2] = Pelword{PEBLKLNK, it.firstblk};
    it.firstblk = h;
    it.nblocks = static_cast<int16_t>(it.nblocks + 1);
    w[1].second = it.nblocks;
    if (!putitem(found, it)) return -99;
  } else {
    if (dmnewblk(n + 3, &h, &w) != 0) return -99;
    int16_t item;
    if (dmnewitm(&item) != 0) {
      dmfreblk(h);
      return -99;
    }
    Picrec it;
    if (!getitem(item, &it)) return -99;
    it.piclayer = static_cast<uint8_t>(layer);
    it.picowner = owner;
    it.pickind = static_cast<uint8_t>(kind);
    it.firstblk = h;
    it.nblocks = 1;
    it.nxtpic = DMNONE;
    if (!putitem(item, it)) return -99;
    if (last == DMNONE) {
      if (kind == 6) {
        cmp->firstpic = item;
      } else {
        Defrec* d = nullptr;
        if (dmgetdef(owner, &d) != 0 || !d) return -99;
        d->parmpic = item;
      }
    } else {
      Picrec pr;
      if (!getitem(last, &pr)) return -99;
      pr.nxtpic = item;
      if (!putitem(last, pr)) return -99;
    }
    // The new block is loaded again: the item fetches may not have moved it,
    // but its pointer is taken afresh all the same.
    if (dmgetblk(h, &w) != 0) return -99;
    w[1].second = 1;
    w[n + 2] = Pelword{PEBLKEND, item};
  }
  if (dmgetblk(h, &w) != 0) return -99;
  for (int k = 0; k < n; k++, list = list->next) w[2 + k] = Pelword{list->x, list->y};
  return dmbcdirt(h);
}

int dmdelblk(int kind, Cmprec* cmp, Pelword* words) {
  if (kind == 7 || kind == 8) return 0;
  if ((kind != 6 && kind != 17) || !cmp) return -99;
  if (kind == 17 && cmp->cmpdef < 0) return 0;
  int16_t item, h;
  if (dmblkown(words, &item, &h) != 0) return -99;
  const int16_t owner = kind == 6 ? cmp->selfidx : cmp->cmpdef;
  Picrec it;
  if (!getitem(item, &it) || it.pickind != kind || it.picowner != owner) return -99;
  const int nw = words[-2].second;
  const Pelword last = words[nw - 3];
  const bool first = it.firstblk == h;
  const bool only = first && last.first == PEBLKEND;
  const int limit = pieceslots();
  if (!first) {
    // The block whose end word links to this one takes over its end word.
    int16_t b = it.firstblk;
    for (int steps = 0;; steps++) {
      Pelword lw;
      if (steps >= limit || b == DMNONE || lastword(b, &lw) != 0) return -99;
      if (lw.first == PEBLKLNK && lw.second == h) break;
      if (lw.first != PEBLKLNK) return -99;
      b = lw.second;
    }
    Pelword* pw = nullptr;
    int pc = 0;
    if (dmblkdat(b, &pw, &pc) != 0) return -99;
    pw[pc] = last;
    if (dmbcdirt(b) != 0) return -99;
  } else if (!only) {
    it.firstblk = last.second;
    if (!putitem(item, it)) return -99;
  }
  // For the only block, find the item's place in the owner's chain before
  // anything is freed.
  int16_t head = DMNONE, dummy, pred = DMNONE;
  if (only) {
    if (!itemchain(kind, cmp, &head, &dummy)) return -99;
    const int ilimit = dmtctl[DMPIC].used;
    int steps = 0;
    int16_t i = head;
    for (; i != DMNONE && i != item; steps++) {
      Picrec p;
      if (steps >= ilimit || !getitem(i, &p)) return -99;
      pred = i;
      i = p.nxtpic;
    }
    if (i != item) return -99;
  }
  if (dmfreblk(h) != 0) return -99;
  dmcurdel(DMNONE, h);
  if (!only) return 0;
  if (pred == DMNONE) {
    if (kind == 6) {
      cmp->firstpic = it.nxtpic;
    } else {
      Defrec* d = nullptr;
      if (dmgetdef(cmp->cmpdef, &d) != 0 || !d) return -99;
      d->parmpic = it.nxtpic;
    }
  } else {
    Picrec p;
    if (!getitem(pred, &p)) return -99;
    p.nxtpic = it.nxtpic;
    if (!putitem(pred, p)) return -99;
  }
  if (dmfrepic(item) != 0) return -99;
  itemgone(item);
  return 0;
}

int dmdelitm(int item, int16_t* next) {
  if (item < 0) {
    if (next) *next = DMNONE;
    return 0;
  }
  Picrec it;
  if (!getitem(item, &it)) return -99;
  const int limit = pieceslots();
  int16_t b = it.firstblk;
  for (int steps = 0; b != DMNONE; steps++) {
    Pelword lw;
    if (steps >= limit || lastword(b, &lw) != 0) return -99;
    if (dmfreblk(b) != 0) return -99;
    dmcurdel(DMNONE, b);
    b = lw.first == PEBLKLNK ? lw.second : kNone;
  }
  if (dmfrepic(item) != 0) return -99;
  itemgone(item);
  if (next) *next = it.nxtpic;
  return 0;
}

int dmdelits(int first) {
  const int limit = dmtctl[DMPIC].used;
  int16_t i = static_cast<int16_t>(first);
  for (int steps = 0; i >= 0; steps++) {
    if (steps > limit) return -99;
    int16_t nx;
    if (dmdelitm(i, &nx) != 0) return -99;
    i = nx;
  }
  return 0;
}

int dmfndopc(int kind, const Cmprec* cmp, int opcode, const char* name, int* layer, int* count,
             Pelword** words, int* index) {
  if (name && name[0] != '\0') return -1;
  if (kind == 7 || kind == 8) return -1;
  if ((kind != 6 && kind != 17) || !cmp) return -99;
  int16_t head, owner;
  if (!itemchain(kind, cmp, &head, &owner)) return kind == 17 && cmp->cmpdef < 0 ? -1 : -99;
  const int16_t op = dmopc(static_cast<unsigned>(opcode));
  const int want = *layer;
  const int ilimit = dmtctl[DMPIC].used, blimit = pieceslots();
  int isteps = 0;
  for (int16_t i = head; i != DMNONE; isteps++) {
    Picrec it;
    if (isteps >= ilimit || !getitem(i, &it)) return -99;
    if (i == head && it.picowner != owner) return -99;
    const bool take = want < 0 || it.piclayer == want;
    if (take) {
      int bsteps = 0;
      for (int16_t b = it.firstblk; b != DMNONE; bsteps++) {
        Pelword* w = nullptr;
        int c = 0;
        if (bsteps >= blimit || dmblkdat(b, &w, &c) != 0) return -99;
        for (int k = 0; k < c; k++) {
          if (w[k].first == op) {
            *layer = it.piclayer;
            *count = c;
            *words = w;
            *index = k;
            return 0;
          }
        }
        const Pelword end = w[c];
        b = end.first == PEBLKLNK ? end.second : kNone;
      }
      if (want >= 0) return -1;  // one layer: the first item on it only
    }
    i = it.nxtpic;
  }
  return -1;
}

int dmdelopc(int kind, Cmprec* cmp, int opcode, const char* name, int layer) {
  int lay = layer, count = 0, index = 0;
  Pelword* words = nullptr;
  const int rc = dmfndopc(kind, cmp, opcode, name, &lay, &count, &words, &index);
  if (rc == -99) return -99;
  if (rc != 0 || !removable(opcode)) return -1;
  Pelword* el = nullptr;
  int len = 0;
  if (dmelmext(words, count, index + 1, &el, &len) != 0) return -99;
  if (len >= count) return dmdelblk(kind, cmp, words) == 0 ? 0 : -99;
  return dmdelwrd(words, index, len) == 0 ? 0 : -99;
}

// ---- temporary point lists -------------------------------------------------

int dmaddpt(Dmptnode** head, int x, int y) {
  auto* n = static_cast<Dmptnode*>(sycalloc(1, sizeof(Dmptnode)));
  if (!n) return -99;
  n->x = static_cast<int16_t>(x);
  n->y = static_cast<int16_t>(y);
  if (!*head) {
    *head = n;
    return 0;
  }
  Dmptnode* t = *head;
  while (t->next) t = t->next;
  t->next = n;
  n->prev = t;
  return 0;
}

int dmfrepts(Dmptnode** head) {
  for (Dmptnode* n = *head; n;) {
    Dmptnode* nx = n->next;
    syfree(n);
    n = nx;
  }
  *head = nullptr;
  return 0;
}

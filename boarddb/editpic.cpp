// Edits of names and pictures: the copy of a component's item chain, the name
// items of components and definitions, and the checker's additions to net
// and definition pictures.
//
// A new item is linked into its owner's chain only once it holds a block
// whose frame is complete, so a chain never holds an item without blocks,
// and a copied block's end word is made to name its new item before
// anything else can fail, so that a half-made copy never links into the
// source's blocks.
#include <cstring>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"

namespace {

constexpr int kMaxBlocks = 0x7fff;  // blocks an item can hold

// Nodes of a point list, up to `limit`.
int listlen(const Dmptnode* list, int limit) {
  int n = 0;
  for (; list && n < limit; list = list->next) n++;
  return n;
}

// The frame of a fresh block as an item's only or first block.
void frame(Pelword* w, int seq, int endop, int param) {
  const int n = w[0].second;
  w[1].second = static_cast<int16_t>(seq);
  w[n - 1].first = static_cast<int16_t>(endop);
  w[n - 1].second = static_cast<int16_t>(param);
}

// A new block of n + 3 words with its data from the words or the list.
int mkblock(int n, const Pelword* words, const Dmptnode* list, int16_t* handle, Pelword** w) {
  if (dmnewblk(n + DMBLKFRM, handle, w) != 0) return -99;
  for (int i = 0; i < n; i++) {
    if (words) {
      (*w)[2 + i] = words[i];
    } else {
      (*w)[2 + i].first = list->x;
      (*w)[2 + i].second = list->y;
      list = list->next;
    }
  }
  return 0;
}

// Puts a new block of n data words in front of the blocks of `item`.
int prepend(int item, int n, const Pelword* words, const Dmptnode* list) {
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return -99;
  if (it->nblocks >= kMaxBlocks) return -99;
  const int16_t first = it->firstblk;
  int16_t h;
  Pelword* w = nullptr;
  if (mkblock(n, words, list, &h, &w) != 0) return -99;
  if (dmgetpic(item, &it) != 0) {
    dmfreblk(h);
    return -99;
  }
  it->nblocks = static_cast<int16_t>(it->nblocks + 1);
  frame(w, it->nblocks, PEBLKLNK, first);
  it->firstblk = h;
  dmdirpic(item);
  return dmbcdirt(h);
}

// A new item of kind on layer for owner with one block of n data words; not
// yet linked into any chain.
int newitem(int kind, int layer, int owner, int n, const Pelword* words, const Dmptnode* list, int16_t* item) {
  int16_t idx;
  if (dmnewitm(&idx) != 0) return -99;
  int16_t h;
  Pelword* w = nullptr;
  if (mkblock(n, words, list, &h, &w) != 0) {
    int16_t next;
    dmdelitm(idx, &next);
    return -99;
  }
  frame(w, 1, PEBLKEND, idx);
  dmbcdirt(h);
  Picrec* it = nullptr;
  if (dmgetpic(idx, &it) != 0) {
    dmfreblk(h);
    return -99;
  }
  it->firstblk = h;
  it->piclayer = static_cast<uint8_t>(layer);
  it->pickind = static_cast<uint8_t>(kind);
  it->nblocks = 1;
  it->picowner = static_cast<int16_t>(owner);
  it->nxtpic = DMNONE;
  dmdirpic(idx);
  *item = idx;
  return 0;
}

// Links `item` after the last item of the chain at *head (or makes it the
// head), marking the predecessor dirty.
int append(int16_t* head, int item) {
  if (*head < 0) {
    *head = static_cast<int16_t>(item);
    return 0;
  }
  int cur = *head;
  for (int32_t n = 0; n <= dmtctl[DMPIC].used; n++) {
    Picrec* it = nullptr;
    if (dmgetpic(cur, &it) != 0) return -99;
    if (it->nxtpic < 0) {
      it->nxtpic = static_cast<int16_t>(item);
      return dmdirpic(cur);
    }
    cur = it->nxtpic;
  }
  return -99;
}

// The first item of the chain from head on the layer (and of the kind when
// kind >= 0) that holds a block; -1 none.
int finditem(int head, int layer, int kind, int16_t* found) {
  *found = DMNONE;
  int cur = head;
  for (int32_t n = 0; cur >= 0; n++) {
    Picrec* it = nullptr;
    if (n > dmtctl[DMPIC].used || dmgetpic(cur, &it) != 0) return -99;
    if (it->piclayer == layer && (kind < 0 || it->pickind == kind) && it->firstblk >= 0) {
      *found = static_cast<int16_t>(cur);
      return 0;
    }
    cur = it->nxtpic;
  }
  return -1;
}

// The component's definition, made and linked when it has none.
int owndef(Cmprec* cmp, int16_t* def) {
  if (cmp->cmpdef < 0) {
    Defrec* d = nullptr;
    if (dmnewdef(&d) != 0) return -99;
    cmp->cmpdef = d->selfidx;
    dmdircmp(cmp->selfidx);
  }
  *def = cmp->cmpdef;
  return 0;
}

// Deletes the name item `item` (none when negative). 0 or -99.
int delname(int item) {
  if (item < 0) return 0;
  int16_t next;
  return dmdelitm(item, &next) != 0 ? -99 : 0;
}

// Copies the blocks of source item `src` (first block `sblk`) into new item
// `item`: its firstblk is set to the first copy as soon as that exists.
int cpyblocks(int item, int sblk) {
  Pelword* w = nullptr;
  int16_t prev = DMNONE;  // the copy made last
  for (int32_t k = 0; sblk >= 0; k++) {
    if (k > dmtctl[DMBLK].used) return -99;
    if (dmgetblk(sblk, &w) != 0) return -99;
    const int n = w[0].second;
    int16_t h = DMNONE;
    Pelword* nw = nullptr;
    if (dmnewblk(n, &h, &nw) != 0 || dmcpyblk(h, sblk) != 0) {
      if (h >= 0) dmfreblk(h);
      return -99;
    }
    if (dmgetblk(h, &nw) != 0) return -99;
    const Pelword last = nw[n - 1];
    nw[n - 1].first = PEBLKEND;
    nw[n - 1].second = static_cast<int16_t>(item);
    dmbcdirt(h);
    if (prev < 0) {
      Picrec* it = nullptr;
      if (dmgetpic(item, &it) != 0) {
        dmfreblk(h);
        return -99;
      }
      it->firstblk = h;
      dmdirpic(item);
    } else {
      Pelword* pw = nullptr;
      if (dmgetblk(prev, &pw) != 0) {
        dmfreblk(h);
        return -99;
      }
      pw[pw[0].second - 1].first = PEBLKLNK;
      pw[pw[0].second - 1].second = h;
      dmbcdirt(prev);
    }
    prev = h;
    sblk = last.first == PEBLKLNK ? last.second : static_cast<int16_t>(DMNONE);
  }
  return 0;
}

}  // namespace

int dmcpyits(int kind, Cmprec* target, const Cmprec* source) {
  if (kind == 7 || kind == 8) return 0;
  if (kind != 6 || !target || !source || target->selfidx == source->selfidx) return -99;
  const int16_t tidx = target->selfidx;
  int16_t first = DMNONE;  // the first new item
  int16_t last = DMNONE;   // the new item made last
  // The target takes the copy only when it is whole: a copy that fails is
  // deleted again, and the target keeps the chain it had.
  auto fail = [&] {
    if (first >= 0) dmdelits(first);
    return -99;
  };
  int cur = source->firstpic;
  for (int32_t k = 0; cur >= 0; k++) {
    Picrec* it = nullptr;
    if (k > dmtctl[DMPIC].used || dmgetpic(cur, &it) != 0) return fail();
    const Picrec s = *it;
    int16_t ni;
    if (dmnewitm(&ni) != 0) return fail();
    if (dmgetpic(ni, &it) != 0) {
      int16_t next;
      dmdelitm(ni, &next);
      return fail();
    }
    it->piclayer = s.piclayer;
    it->pickind = s.pickind;
    it->nblocks = s.nblocks;
    it->picowner = tidx;
    dmdirpic(ni);
    // Linked into the new chain first, so that a failure leaves it where
    // the deletion of the new chain finds it.
    if (last < 0) {
      first = ni;
    } else {
      if (dmgetpic(last, &it) != 0) return fail();
      it->nxtpic = ni;
      dmdirpic(last);
    }
    last = ni;
    if (s.firstblk >= 0 && cpyblocks(ni, s.firstblk) != 0) return fail();
    cur = s.nxtpic;
  }
  if (first >= 0) {
    target->firstpic = first;
    dmdircmp(tidx);
  }
  return 0;
}

// ---- names -----------------------------------------------------------------

int dmptcnam(Cmprec* cmp, int layer, int n, const Dmptnode* list) {
  if (!cmp || cmp->selfidx < 0 || n < 1 || listlen(list, n) < n) return -99;
  if (delname(cmp->namepic) != 0) return -99;
  cmp->namepic = DMNONE;
  int16_t item;
  if (newitem(16, layer, cmp->selfidx, n, nullptr, list, &item) != 0) return -99;
  cmp->namepic = item;
  return dmdircmp(cmp->selfidx);
}

int dmputdnm(Cmprec* cmp, const char* text) {
  if (!cmp || !text || !*text) return -99;
  if (cmp->selfidx == 0) {
    dmsetfnm(text);
    return 0;
  }
  const size_t len = std::strlen(text);
  const size_t nw = (4 + len) / 4 + 4;  // frame, PENAME and the text with its NUL
  if (nw >= DMBCMAXW) return -99;
  int16_t def;
  if (owndef(cmp, &def) != 0) return -99;
  Defrec* d = dmdefptr(def);
  if (!d || delname(d->namepic) != 0) return -99;
  d->namepic = DMNONE;
  // The data: PENAME (parameter 0), then the text's bytes as they lie in memory.
  const int ndata = static_cast<int>(nw) - DMBLKFRM;
  Pelword* data = new Pelword[ndata]();
  data[0].first = PENAME;
  data[0].second = 0;
  std::memcpy(reinterpret_cast<char*>(data + 1), text, len);
  int16_t item;
  const int rc = newitem(12, 0, def, ndata, data, nullptr, &item);
  delete[] data;
  if (rc != 0) return -99;
  d->namepic = item;
  return 0;
}

int dmdelnam(Cmprec* cmp, int kind) {
  if (!cmp) return -99;
  if (kind == 16) {
    if (delname(cmp->namepic) != 0) return -99;
    cmp->namepic = DMNONE;
    return dmdircmp(cmp->selfidx);
  }
  if (cmp->selfidx == 0) {
    dmsetfnm(nullptr);
    return 0;
  }
  if (cmp->cmpdef < 0) return 0;
  Defrec* d = nullptr;
  if (dmgetdef(cmp->cmpdef, &d) != 0) return -99;
  if (delname(d->namepic) != 0) return -99;
  d->namepic = DMNONE;
  return 0;
}

// ---- the checker's additions -----------------------------------------------

int dmadnpic(Netrec* net, int n, const Pelword* words, int layer) {
  if (!net || net->selfidx < 0 || n < 1 || !words) return -99;
  const int16_t netidx = net->selfidx;
  int16_t found;
  const int rc = finditem(net->firstpic, layer, -1, &found);
  if (rc == -99) return -99;
  if (found >= 0) return prepend(found, n, words, nullptr);
  int16_t item;
  if (newitem(11, layer, netidx, n, words, nullptr, &item) != 0) return -99;
  Netrec* nr = nullptr;
  if (dmgetnet(netidx, &nr) != 0) return -99;
  const int16_t head = nr->firstpic;
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return -99;
  it->nxtpic = head;
  dmdirpic(item);
  if (dmgetnet(netidx, &nr) != 0) return -99;
  nr->firstpic = item;
  return dmdirty(DMNET, netidx);
}

int dmadcpic(Cmprec* cmp, int kind, int n, const Dmptnode* list, int layer) {
  if (!cmp || cmp->selfidx < 0 || (kind != 9 && kind != 10 && kind != 18)) return -99;
  if (n < 1 || listlen(list, n) < n) return -99;
  int16_t def;
  if (owndef(cmp, &def) != 0) return -99;
  Defrec* d = dmdefptr(def);
  if (!d) return -99;
  int16_t found;
  const int rc = finditem(d->firstpic, layer, kind, &found);
  if (rc == -99) return -99;
  if (found >= 0) return prepend(found, n, nullptr, list);
  int16_t item;
  if (newitem(kind, layer, def, n, nullptr, list, &item) != 0) return -99;
  int16_t head = d->firstpic;
  if (append(&head, item) != 0) {
    int16_t next;
    dmdelitm(item, &next);
    return -99;
  }
  d->firstpic = head;
  return 0;
}

int dmdelnpb(Netrec* net, Pelword* words) {
  if (!net || net->selfidx < 0 || !words) return -99;
  const int16_t netidx = net->selfidx;
  // The block's end word, kept before dmblkown loads the item's later blocks.
  if (dmblkhnd(words) < 0 || words[-2].first != PEBLKHD || words[-2].second < DMBLKFRM) return -99;
  const Pelword last = words[words[-2].second - DMBLKFRM];
  int16_t item, handle;
  if (dmblkown(words, &item, &handle) != 0) return -99;
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0 || it->pickind != 11 || it->picowner != netidx) return -99;
  const int16_t first = it->firstblk;
  const bool only = handle == first && last.first == PEBLKEND;
  if (!only) {
    if (handle == first) {
      it->firstblk = last.second;
      dmdirpic(item);
    } else {
      // The block whose end word links to the one deleted takes its end word.
      int cur = first;
      for (int32_t k = 0;; k++) {
        Pelword* w = nullptr;
        if (cur < 0 || k > dmtctl[DMBLK].used || dmgetblk(cur, &w) != 0) return -99;
        Pelword& end = w[w[0].second - 1];
        if (end.first != PEBLKLNK) return -99;
        if (end.second == handle) {
          end = last;
          dmbcdirt(cur);
          break;
        }
        cur = end.second;
      }
    }
  }
  if (dmfreblk(handle) != 0) return -99;
  dmcurdel(-1, handle);
  if (!only) return 0;
  // The item lost its only block: out of the net's chain, then freed.
  Netrec* nr = nullptr;
  if (dmgetnet(netidx, &nr) != 0) return -99;
  if (dmgetpic(item, &it) != 0) return -99;
  const int16_t next = it->nxtpic;
  it->firstblk = DMNONE;
  dmdirpic(item);
  if (nr->firstpic == item) {
    nr->firstpic = next;
    dmdirty(DMNET, netidx);
  } else {
    int cur = nr->firstpic;
    for (int32_t k = 0;; k++) {
      if (cur < 0 || k > dmtctl[DMPIC].used || dmgetpic(cur, &it) != 0) return -99;
      if (it->nxtpic == item) {
        it->nxtpic = next;
        dmdirpic(cur);
        break;
      }
      cur = it->nxtpic;
    }
  }
  int16_t dummy;
  return dmdelitm(item, &dummy);
}

int dmzaplyr(int layer) {
  Cmprec* board = nullptr;
  if (dmgetcmp(0, &board) != 0) return -99;
  if (board->cmpdef < 0) return -1;
  Defrec* d = nullptr;
  if (dmgetdef(board->cmpdef, &d) != 0) return -99;
  int16_t pred = DMNONE;
  int cur = d->firstpic;
  for (int32_t k = 0; cur >= 0; k++) {
    Picrec* it = nullptr;
    if (k > dmtctl[DMPIC].used || dmgetpic(cur, &it) != 0) return -99;
    const int16_t next = it->nxtpic;
    if (it->piclayer == layer) {
      // Unlinked before it is deleted: a failure then leaves no link to a freed item.
      if (pred < 0) {
        d->firstpic = next;
      } else {
        if (dmgetpic(pred, &it) != 0) return -99;
        it->nxtpic = next;
        dmdirpic(pred);
      }
      int16_t after;
      return dmdelitm(cur, &after);
    }
    pred = static_cast<int16_t>(cur);
    cur = next;
  }
  return -1;
}

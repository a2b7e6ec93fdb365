// Nets and pins: creation, linking into and out of nets, deletion; and the
// deletion and duplication of components. The routines that edit names and
// pictures are in editpic.cpp.
//
// Pins and nets are paged: a pointer to one stays valid only until the next
// fetch of its type on another page, so the routines keep the fields they
// need in locals and fetch again by index before writing.
#include <cstring>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/query.h"

namespace {

void cntadd(int type, int by) { dbcset(dbccount[type], dbcget(dbccount[type]) + by); }

// The pin whose link field (nxtcpin, or nxtnpin when bynet) names `pin`,
// found from `head`: *pred -1 when pin is the head itself. -99 when the chain
// does not reach the pin (or is longer than the pin slots) or a fetch fails.
int pinpred(int head, int pin, bool bynet, int16_t* pred) {
  *pred = DMNONE;
  int cur = head;
  for (int32_t n = 0; n <= dmtctl[DMPIN].used; n++) {
    if (cur < 0) return -99;
    if (cur == pin) return 0;
    Pinrec* p = nullptr;
    if (dmgetpin(cur, &p) != 0) return -99;
    *pred = static_cast<int16_t>(cur);
    cur = bynet ? p->nxtnpin : p->nxtcpin;
  }
  return -99;
}

// Sets the link field of pin `pred` to `next`, marking it dirty.
int setlink(int pred, int next, bool bynet) {
  Pinrec* p = nullptr;
  if (dmgetpin(pred, &p) != 0) return -99;
  if (bynet) p->nxtnpin = static_cast<int16_t>(next);
  else p->nxtcpin = static_cast<int16_t>(next);
  return dmdirpin(pred);
}

// Checks that every pin of the component's chain can be deleted: fetchable,
// owned by it, and found on its net's chain when it is in a net.
int pinsdeletable(const Cmprec* cmp) {
  int cur = cmp->firstpin;
  for (int32_t n = 0; cur >= 0; n++) {
    if (n > dmtctl[DMPIN].used) return -99;
    Pinrec* p = nullptr;
    if (dmgetpin(cur, &p) != 0 || p->pincmp != cmp->selfidx) return -99;
    const int16_t next = p->nxtcpin;
    const int16_t netidx = p->pinnet;
    if (netidx >= 0) {
      Netrec* net = nullptr;
      int16_t pred;
      if (dmgetnet(netidx, &net) != 0 || pinpred(net->firstpin, cur, true, &pred) != 0) return -99;
    }
    cur = next;
  }
  return 0;
}

// Deletes the item chain starting at *head item by item, the head following,
// so that a failure leaves the rest of the chain linked.
int delchain(int16_t* head) {
  for (int32_t n = 0; *head >= 0; n++) {
    if (n > dmtctl[DMPIC].used) return -99;
    int16_t next = DMNONE;
    if (dmdelitm(*head, &next) != 0) return -99;
    *head = next;
  }
  return 0;
}

// Deletes a definition's items and frees it; definitions count - 1.
int deldef(int def) {
  Defrec* d = nullptr;
  if (dmgetdef(def, &d) != 0) return -99;
  if (d->namepic >= 0) {
    int16_t next;
    if (dmdelitm(d->namepic, &next) != 0) return -99;
    d->namepic = DMNONE;
  }
  int16_t head = d->firstpic;
  const int rc = delchain(&head);
  d->firstpic = head;
  if (rc != 0) return -99;
  head = d->parmpic;
  const int rc2 = delchain(&head);
  d->parmpic = head;
  if (rc2 != 0) return -99;
  if (dmfredef(def) != 0) return -99;
  cntadd(DMDEF, -1);
  return 0;
}

}  // namespace

// ---- nets and pins ---------------------------------------------------------

int dmnewnet(Netrec** net) {
  *net = nullptr;
  int16_t idx;
  if (dmallnet(&idx) != 0) return -99;
  Netrec* n = nullptr;
  dmgetnet(idx, &n);
  if (!n) return -99;
  std::memcpy(n->netname, "\0       ", 8);
  n->netres8 = n->netres9 = 0;
  n->firstpic = DMNONE;
  n->firstpin = DMNONE;
  n->xmin = n->ymin = 0x7fff;
  n->xmax = n->ymax = static_cast<int16_t>(0x8001);
  n->netres22 = DMNONE;
  cntadd(DMNET, 1);
  *net = n;
  return 0;
}

namespace {

// A new pin appended to the component after its chain's last pin (last, -1
// for an empty chain).
int newpinafter(Cmprec* cmp, int16_t last, int16_t* index, Pinrec** pin) {
  int16_t idx;
  if (dmallpin(&idx) != 0) return -99;
  Pinrec* p = nullptr;
  dmgetpin(idx, &p);
  if (!p) return -99;
  std::memcpy(p->pinname, "\0       ", 8);
  p->pinx = p->piny = 0x7fff;
  p->pinflags = p->pinres13 = p->pintype = p->pinlayer = p->pinres16 = p->pinres17 = 0;
  p->pinnet = DMNONE;
  p->nxtnpin = DMNONE;
  p->pincmp = cmp->selfidx;
  p->nxtcpin = DMNONE;
  p->pinres26 = DMNONE;
  if (dmdirpin(idx) != 0) return -99;
  if (last < 0) {
    cmp->firstpin = idx;
    dmdircmp(cmp->selfidx);
  } else if (setlink(last, idx, false) != 0) {
    dmfrepin(idx);
    return -99;
  }
  cntadd(DMPIN, 1);
  if (dmgetpin(idx, &p) != 0) return -99;
  *index = idx;
  *pin = p;
  return 0;
}

}  // namespace

int dmnewpin(Cmprec* cmp, int16_t* index, Pinrec** pin) {
  if (!cmp || cmp->selfidx < 0) return -99;
  // The chain's last pin first, so that a damaged chain refuses before any
  // slot is taken.
  int16_t last = DMNONE;
  for (int cur = cmp->firstpin, n = 0; cur >= 0; n++) {
    Pinrec* p = nullptr;
    if (n > dmtctl[DMPIN].used || dmgetpin(cur, &p) != 0) return -99;
    last = static_cast<int16_t>(cur);
    cur = p->nxtcpin;
  }
  return newpinafter(cmp, last, index, pin);
}

int dmlnkpin(Netrec* net, int pin) {
  if (!net || net->selfidx < 0) return -99;
  const int16_t netidx = net->selfidx;
  const int16_t head = net->firstpin;
  Pinrec* p = nullptr;
  if (dmgetpin(pin, &p) != 0) return -99;
  if (p->pinnet >= 0 || p->nxtnpin >= 0) return -99;
  p->pinnet = netidx;
  p->nxtnpin = head;
  if (dmdirpin(pin) != 0) return -99;
  net->firstpin = static_cast<int16_t>(pin);
  return dmdirty(DMNET, netidx);
}

int dmunlpin(int pin) {
  Pinrec* p = nullptr;
  if (dmgetpin(pin, &p) != 0) return -99;
  const int16_t netidx = p->pinnet;
  const int16_t next = p->nxtnpin;
  if (netidx < 0) return 0;
  Netrec* net = nullptr;
  if (dmgetnet(netidx, &net) != 0) return -99;
  int16_t pred;
  if (pinpred(net->firstpin, pin, true, &pred) != 0) return -99;
  if (pred < 0) {
    net->firstpin = next;
    if (dmdirty(DMNET, netidx) != 0) return -99;
  } else if (setlink(pred, next, true) != 0) {
    return -99;
  }
  if (dmgetpin(pin, &p) != 0) return -99;
  p->pinnet = DMNONE;
  p->nxtnpin = DMNONE;
  dmcurpin(pin, DMSELNET);
  return dmdirpin(pin);
}

int dmdelpin(Cmprec* cmp, int pin) {
  if (!cmp) return -99;
  Pinrec* p = nullptr;
  if (dmgetpin(pin, &p) != 0 || p->pincmp != cmp->selfidx) return -99;
  const int16_t next = p->nxtcpin;
  int16_t pred;
  if (pinpred(cmp->firstpin, pin, false, &pred) != 0) return -99;
  if (dmunlpin(pin) != 0) return -99;
  if (pred < 0) {
    cmp->firstpin = next;
    dmdircmp(cmp->selfidx);
  } else if (setlink(pred, next, false) != 0) {
    return -99;
  }
  cntadd(DMPIN, -1);
  dmcurpin(pin, 0);
  return dmfrepin(pin);
}

int dmdelnps(Netrec* net) {
  if (!net || net->selfidx < 0) return -99;
  const int16_t netidx = net->selfidx;
  int16_t head = net->firstpic;
  const int rc = delchain(&head);
  // Fetch the net again: deleting items fetches no net, but keep to the rule.
  Netrec* n = nullptr;
  if (dmgetnet(netidx, &n) != 0) return -99;
  n->firstpic = head;
  dmdirty(DMNET, netidx);
  return rc;
}

int dmdelnet(Netrec* net) {
  if (!net || net->selfidx < 0) return -99;
  const int16_t netidx = net->selfidx;
  if (dmdelnps(net) != 0) return -99;
  Netrec* n = nullptr;
  if (dmgetnet(netidx, &n) != 0) return -99;
  int cur = n->firstpin;
  for (int32_t k = 0; cur >= 0; k++) {
    Pinrec* p = nullptr;
    if (k > dmtctl[DMPIN].used || dmgetpin(cur, &p) != 0) return -99;
    const int16_t next = p->nxtnpin;
    p->pinnet = DMNONE;
    p->nxtnpin = DMNONE;
    if (dmdirpin(cur) != 0) return -99;
    dmcurpin(cur, DMSELNET);
    if (dmgetnet(netidx, &n) != 0) return -99;
    n->firstpin = next;  // the pins left are still the net's, should a fetch fail
    cur = next;
  }
  cntadd(DMNET, -1);
  return dmfrenet(netidx);
}

// ---- components ------------------------------------------------------------

int dmdelcmp(Cmprec* cmp) {
  if (!cmp || cmp->selfidx <= 0) return -99;
  const int16_t idx = cmp->selfidx;
  // Pins first, and only when every one of them can go: a component freed
  // with pins left would leave live pins naming a free slot.
  if (pinsdeletable(cmp) != 0) return -99;
  while (cmp->firstpin >= 0)
    if (dmdelpin(cmp, cmp->firstpin) != 0) return -99;
  if (cmp->namepic >= 0) {
    int16_t next;
    if (dmdelitm(cmp->namepic, &next) != 0) return -99;
    cmp->namepic = DMNONE;
  }
  const int def = cmp->cmpdef;
  if (def >= 0) {
    bool shared = false;
    const int used = dmtctl[DMCMP].used;
    for (int i = 0; i < used && !shared; i++) {
      Cmprec* c = nullptr;
      if (i != idx && dmgetcmp(i, &c) == 0 && c->cmpdef == def) shared = true;
    }
    if (!shared) {
      if (deldef(def) != 0) return -99;
      cmp->cmpdef = DMNONE;
    }
  }
  int16_t head = cmp->firstpic;
  const int rc = delchain(&head);
  cmp->firstpic = head;
  if (rc != 0) return -99;
  if (dmfrecmp(idx) != 0) return -99;
  cntadd(DMCMP, -1);
  return 0;
}

int dmdupcmp(int index, int16_t* newidx) {
  *newidx = DMNONE;
  Cmprec* src = nullptr;
  if (dmgetcmp(index, &src) != 0) return -99;
  const Cmprec old = *src;
  Cmprec* nc = nullptr;
  if (dmnewcmp(&nc) != 0) return -99;
  nc->cmpdef = old.cmpdef;
  nc->cmpx1 = nc->cmpy1 = 0;
  // 16-bit differences, wrapping as the programs' words do.
  nc->cmpx2 = static_cast<int16_t>(old.cmpx2 - old.cmpx1);
  nc->cmpy2 = static_cast<int16_t>(old.cmpy2 - old.cmpy1);
  nc->cmpflags = old.cmpflags;
  nc->orient = old.orient;
  nc->firstpin = DMNONE;
  nc->firstpic = DMNONE;

  bool ok = true;
  int16_t pi;
  Pinrec* sp = nullptr;
  // The copy's chain is built here, so its last pin is known: appending
  // does not walk the chain again for every pin.
  int16_t last = DMNONE;
  int rc = dm1stpin(DMSELCMP, src, nullptr, &pi, &sp);
  while (rc == 0) {
    const Pinrec pin = *sp;
    int16_t ni;
    Pinrec* np = nullptr;
    if (newpinafter(nc, last, &ni, &np) != 0) {
      ok = false;
      break;
    }
    last = ni;
    std::memcpy(np->pinname, pin.pinname, 8);
    np->pinx = pin.pinx;
    np->piny = pin.piny;
    np->pinflags = pin.pinflags;
    np->pinres13 = pin.pinres13;
    np->pintype = pin.pintype;
    np->pinlayer = pin.pinlayer;
    np->pinres16 = pin.pinres16;
    np->pinres17 = pin.pinres17;
    if (dmdirpin(ni) != 0) {
      ok = false;
      break;
    }
    rc = dmnxtpin(DMSELCMP, src, nullptr, &pi, &sp);
  }
  if (rc == -99) ok = false;
  if (ok && src->firstpic >= 0 && dmcpyits(6, nc, src) != 0) ok = false;
  if (!ok) {
    nc->cmpdef = DMNONE;
    dmdelcmp(nc);
    return -99;
  }
  *newidx = nc->selfidx;
  return 0;
}

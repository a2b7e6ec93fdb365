// The walk cursors, the component, net and pin walks, and the current
// database file name. The picture walks and the name queries, which read data
// blocks through the block cache, are in qrypic.cpp.
#include <cstring>
#include <string>

#include "boarddb/query.h"

// Each walk delivers one record per call and leaves its position in dmcurs, so a first call must
// come before the next calls that continue it. Component and net walks scan slots and pass over
// dead records, while pin walks follow links stored in the pins and count their steps against the
// slot total. The picture cursors are only reset here. Code that deletes or relinks records must
// clear matching cursors through dmcurdel or dmcurpin, or a later step would start from a stale
// position.
Dmcursor dmcurs = {
    .cmpcur = DMNONE,
    .cmpprv = DMNONE,
    .netcur = DMNONE,
    .cpin = DMNONE,
    .npin = DMNONE,
    .cpinstp = 0,
    .npinstp = 0,
    .defpic = {DMNONE, DMNONE, nullptr, 0},
    .netpic = {DMNONE, DMNONE, nullptr, 0},
    .cmpitm = {DMNONE, DMNONE, nullptr, 0},
    .parms = {DMNONE, DMNONE, nullptr, 0},
};

namespace {

std::string curfnm;   // current database file name
bool havefnm = false;  // a name is set

void picrst(Dmpicwlk& w) {
  w.item = DMNONE;
  w.handle = DMNONE;
  w.words = nullptr;
  w.steps = 0;
}

// A live component the walks deliver: not deleted, not a pad-stack holder.
bool walkable(const Cmprec* c) { return c->selfidx >= 0 && !(c->cmpflags & 0x80); }

// The first deliverable component from slot `from` on, -1 none.
int cmpfrom(int from, Cmprec** cmp) {
  const int used = dmtctl[DMCMP].used;
  // Slot 0 is the board itself, so the scan never starts below 1. With the cursor on 4, slot 5
  // deleted and slot 6 flagged 0x80, the scan delivers 7.
  for (int i = from < 1 ? 1 : from; i < used; i++) {
    void* p = nullptr;
    if (dmgetrec(DMCMP, i, &p) != 0) break;
    Cmprec* c = static_cast<Cmprec*>(p);
    if (walkable(c)) {
      *cmp = c;
      return i;
    }
  }
  *cmp = nullptr;
  return DMNONE;
}

}  // namespace

void dmrstcur() {
  dmcurs.cmpcur = dmcurs.cmpprv = DMNONE;
  dmcurs.netcur = DMNONE;
  dmcurs.cpin = dmcurs.npin = DMNONE;
  dmcurs.cpinstp = dmcurs.npinstp = 0;
  picrst(dmcurs.defpic);
  picrst(dmcurs.netpic);
  picrst(dmcurs.cmpitm);
  picrst(dmcurs.parms);
}

void dmcurdel(int item, int handle) {
  for (Dmpicwlk* w : {&dmcurs.defpic, &dmcurs.netpic, &dmcurs.cmpitm, &dmcurs.parms}) {
    // An idle walk holds -1 in both fields, so the >= 0 tests keep an argument of -1 from matching
    // it.
    if ((item >= 0 && w->item == item) || (handle >= 0 && w->handle == handle)) picrst(*w);
  }
}

void dmcurpin(int pin, int which) {
  if (pin < 0) return;
  // The step counts can stay as they are: dmnxtpin returns on a negative cursor before it reads
  // them, and dm1stpin sets them anew.
  if (which != DMSELNET && dmcurs.cpin == pin) dmcurs.cpin = DMNONE;
  if (which != DMSELCMP && dmcurs.npin == pin) dmcurs.npin = DMNONE;
}

void dmsetfnm(const char* name) {
  // The flag keeps an empty name distinct from no name, which curfnm alone could not show.
  havefnm = name != nullptr;
  curfnm = name ? name : "";
}

const char* dmgetfnm() { return havefnm ? curfnm.c_str() : nullptr; }

// ---- components ------------------------------------------------------------

int dm1stcmp(Cmprec** cmp) {
  dmcurs.cmpprv = dmcurs.cmpcur;
  dmcurs.cmpcur = DMNONE;
  const int i = cmpfrom(1, cmp);
  if (i < 0) return -1;
  dmcurs.cmpcur = static_cast<int16_t>(i);
  return 0;
}

int dmnxtcmp(Cmprec** cmp) {
  // Unlike the net walk, a finished component walk does not start over, and cmpprv keeps its value
  // however often this is called.
  if (dmcurs.cmpcur < 0) {
    *cmp = nullptr;
    return -1;
  }
  const int i = cmpfrom(dmcurs.cmpcur + 1, cmp);
  dmcurs.cmpprv = dmcurs.cmpcur;
  if (i < 0) {
    dmcurs.cmpcur = DMNONE;
    return -1;
  }
  dmcurs.cmpcur = static_cast<int16_t>(i);
  return 0;
}

int dmsetcmp(const Cmprec* cmp) {
  if (!cmp) return -99;
  dmcurs.cmpprv = dmcurs.cmpcur;
  // A used count of 1 means that only the board's slot exists. The board itself is accepted when
  // there are others, and the next step then begins at slot 1.
  if (dmtctl[DMCMP].used <= 1 || !walkable(cmp)) {
    dmcurs.cmpcur = DMNONE;
    return -1;
  }
  dmcurs.cmpcur = cmp->selfidx;
  return 0;
}

// ---- nets ------------------------------------------------------------------

int dm1stnet(Netrec** net) {
  dmcurs.netcur = DMNONE;
  return dmnxtnet(net);
}

int dmnxtnet(Netrec** net) {
  *net = nullptr;
  // A cursor of -1 makes the scan begin at slot 0, which is how dm1stnet starts it.
  for (int i = dmcurs.netcur + 1;; i++) {
    void* p = nullptr;
    const int rc = dmgetrec(DMNET, i, &p);
    if (rc == -1) break;
    if (rc != 0) {
      dmcurs.netcur = DMNONE;
      return -99;
    }
    Netrec* n = static_cast<Netrec*>(p);
    if (n->selfidx >= 0) {
      dmcurs.netcur = static_cast<int16_t>(i);
      *net = n;
      return 0;
    }
  }
  dmcurs.netcur = DMNONE;
  return -1;
}

// ---- pins ------------------------------------------------------------------

int dm1stpin(int sel, const Cmprec* cmp, const Netrec* net, int16_t* index, Pinrec** pin) {
  int16_t head;
  int16_t* cur;
  int32_t* steps;
  if (sel == DMSELCMP && cmp) {
    head = cmp->firstpin;
    cur = &dmcurs.cpin;
    steps = &dmcurs.cpinstp;
  } else if (sel == DMSELNET && net) {
    head = net->firstpin;
    cur = &dmcurs.npin;
    steps = &dmcurs.npinstp;
  } else {
    return -99;
  }
  *cur = DMNONE;
  *steps = 0;
  *index = DMNONE;
  *pin = nullptr;
  if (head < 0) return -1;
  Pinrec* p = nullptr;
  if (dmgetpin(head, &p) != 0) return -99;
  *cur = head;
  *steps = 1;
  *index = head;
  *pin = p;
  return 0;
}

int dmnxtpin(int sel, const Cmprec* cmp, const Netrec* net, int16_t* index, Pinrec** pin) {
  int16_t* cur;
  int32_t* steps;
  int16_t owner;
  if (sel == DMSELCMP && cmp) {
    cur = &dmcurs.cpin;
    steps = &dmcurs.cpinstp;
    owner = cmp->selfidx;
  } else if (sel == DMSELNET && net) {
    cur = &dmcurs.npin;
    steps = &dmcurs.npinstp;
    owner = net->selfidx;
  } else {
    return -99;
  }
  *index = DMNONE;
  *pin = nullptr;
  if (*cur < 0) return -1;
  Pinrec* p = nullptr;
  if (dmgetpin(*cur, &p) != 0) return -99;
  if ((sel == DMSELCMP ? p->pincmp : p->pinnet) != owner) return -99;
  // The link is copied out now because p is reused for the next pin's fetch.
  const int16_t next = sel == DMSELCMP ? p->nxtcpin : p->nxtnpin;
  if (next < 0) {
    *cur = DMNONE;
    return -1;
  }
  // The head counts as step 1. With 3 slots used, two more pins can follow, and a further link
  // fails. The end test comes first, so a chain filling every slot still ends with -1.
  if (*steps >= dmtctl[DMPIN].used) return -99;  // longer than the slots: a cycle
  if (dmgetpin(next, &p) != 0) return -99;
  *cur = next;
  ++*steps;
  *index = next;
  *pin = p;
  return 0;
}

int dmowncmp(int pin, Cmprec** cmp) {
  Pinrec* p = nullptr;
  if (dmgetpin(pin, &p) != 0) return -99;
  const int16_t owner = p->pincmp;
  if (owner < 0) return -99;
  Cmprec* c = nullptr;
  if (dmgetcmp(owner, &c) != 0) return -99;
  *cmp = c;
  return 0;
}

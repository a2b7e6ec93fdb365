// Version conversion: rewrites a board read from a file of version 3, 100,
// 101 or 102 into the current form, in memory, step by step. The whole-board
// steps (record indices, the layer-pair map, the special symbol table) run
// once; the per-component steps run for every live component and recognise
// what they have converted already.
//
// Everything the steps read comes from an old file and is checked before it
// is used: element lengths and counts are computed in 32 or 64 bits and must
// lie inside their block, walks are bounded, layer numbers index the layer
// table only when they are inside it. New forms are stored before old ones
// are removed, and the old ones are then found by their blocks, so a failure
// to store loses nothing.
#include "boarddb/convert.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "console/sys/sys.h"

namespace {

constexpr int16_t OPPINTAB = dmopc(0x8094);  // pin table of a layout definition
constexpr int16_t OPVALUES = dmopc(0x8091);  // value table of a schematic definition
constexpr int16_t OPGROUPS = dmopc(0x808e);  // group names of a schematic definition
constexpr int KPARM = 17;                    // kind of the parameter items
constexpr int MAXDEL = 4096;                 // removals of one step before it gives up

bool layoutdb() { return dbpget(DBPDBTYPE) != DBTYPSCH; }

// A temporary point list that frees itself and appends at its tail.
struct Ptlist {
  Dmptnode* head = nullptr;  // first node, null when empty
  Dmptnode* tail = nullptr;  // last node
  int n = 0;                 // nodes
  bool bad = false;          // an allocation failed
  Ptlist() = default;
  Ptlist(const Ptlist&) = delete;
  Ptlist& operator=(const Ptlist&) = delete;
  ~Ptlist() { dmfrepts(&head); }
  void add(int x, int y) {
    if (bad) return;
    auto* node = static_cast<Dmptnode*>(sycalloc(1, sizeof(Dmptnode)));
    if (!node) {
      bad = true;
      return;
    }
    node->x = static_cast<int16_t>(x);
    node->y = static_cast<int16_t>(y);
    node->prev = tail;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
    n++;
  }
  void add(Pelword w) { add(w.first, w.second); }
  // Packed text, k characters in k / 4 + 1 words.
  void text(const char* s) {
    const size_t k = std::strlen(s);
    for (size_t w = 0; w <= k / 4; w++) add(dmtxtwrd(s, k, w));
  }
};

// Row and group names: A..Z, then two letters (AA from 27 on).
std::string rowname(int r) {
  std::string s;
  if (r <= 26) {
    s += static_cast<char>(64 + r);
  } else {
    s += static_cast<char>(64 + (r - 1) / 26);
    s += static_cast<char>(65 + (r - 1) % 26);
  }
  return s;
}

// Handles of every block of the definition's parameter items.
std::vector<int16_t> parmblocks(const Cmprec* cmp) {
  std::vector<int16_t> h;
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  int rc = dm1sppic(KPARM, cmp, DMDIRALL, &layer, &count, &w);
  while (rc == 0) {
    h.push_back(dmcurs.parms.handle);
    rc = dmnxppic(KPARM, cmp, DMDIRALL, &layer, &count, &w);
  }
  return h;
}

bool among(const std::vector<int16_t>& v, int16_t h) {
  for (int16_t x : v)
    if (x == h) return true;
  return false;
}

// Removes one element with the opcode from a block of the definition's
// parameter items on the layer (any layer when negative) that is among
// `from`: the whole block when the element is all of its data, else its
// words. 0 removed, -1 none, -99 failure.
int delfrom(Cmprec* cmp, int16_t opcode, int layer, const std::vector<int16_t>& from) {
  int lay = 0, count = 0;
  Pelword* w = nullptr;
  int rc = dm1sppic(KPARM, cmp, DMDIRALL, &lay, &count, &w);
  while (rc == 0) {
    if ((layer < 0 || lay == layer) && among(from, dmcurs.parms.handle)) {
      for (int k = 0; k < count; k++) {
        if (w[k].first != opcode) continue;
        Pelword* el = nullptr;
        int len = 0;
        if (dmelmext(w, count, k + 1, &el, &len) != 0) return -99;
        if (len >= count) return dmdelblk(KPARM, cmp, w) == 0 ? 0 : -99;
        return dmdelwrd(w, k, len) == 0 ? 0 : -99;
      }
    }
    rc = dmnxppic(KPARM, cmp, DMDIRALL, &lay, &count, &w);
  }
  return rc == -1 ? -1 : -99;
}

// Removes every element with the opcode from the blocks in `from`; a
// failure or too many removals end it.
void delall(Cmprec* cmp, int16_t opcode, int layer, const std::vector<int16_t>& from) {
  for (int k = 0; k < MAXDEL; k++)
    if (delfrom(cmp, opcode, layer, from) != 0) return;
}

// Stores the list as a new parameter block on layer 126 and then removes
// every element with the opcode from the blocks that were there before.
int storethendel(Cmprec* cmp, const Ptlist& list, int16_t opcode, int layer) {
  if (list.bad || list.n < 1) return -99;
  const std::vector<int16_t> before = parmblocks(cmp);
  if (dmnewpic(KPARM, cmp, list.n, list.head, DMLAYNONE) != 0) return -99;
  delall(cmp, opcode, layer, before);
  return 0;
}

// ---- whole database --------------------------------------------------------

void cvindices() {
  void* p = nullptr;
  for (int i = 0; i < dmtctl[DMCMP].used; i++) {
    if (dmgetrec(DMCMP, i, &p) != 0) continue;
    Cmprec* c = static_cast<Cmprec*>(p);
    const bool gone = i != 0 && c->cmpx1 == 0 && c->cmpy1 == 0 && c->cmpx2 == 0 && c->cmpy2 == 0;
    c->selfidx = static_cast<int16_t>(gone ? (i | DMDELBIT) : i);
  }
  for (int i = 0; i < dmtctl[DMDEF].used; i++) {
    if (dmgetrec(DMDEF, i, &p) != 0) continue;
    Defrec* d = static_cast<Defrec*>(p);
    const bool gone = d->xscale == 0 && d->yscale == 0;
    d->selfidx = static_cast<int16_t>(gone ? (i | DMDELBIT) : i);
  }
  // Items and pins: -99 marks a deleted record, any other word a live one.
  auto oldmark = [](int16_t s, int) { return s == -99; };
  for (int i = 0; i < dmtctl[DMPIC].used; i++) {
    if (dmgetrec(DMPIC, i, &p) != 0) continue;
    Picrec* it = static_cast<Picrec*>(p);
    it->selfidx = static_cast<int16_t>(oldmark(it->selfidx, i) ? (i | DMDELBIT) : i);
  }
  for (int i = 0; i < dmtctl[DMNET].used; i++) {
    if (dmgetrec(DMNET, i, &p) != 0) continue;
    Netrec* n = static_cast<Netrec*>(p);
    n->selfidx = static_cast<int16_t>(n->xmin == 0x7fff ? (i | DMDELBIT) : i);
  }
  for (int i = 0; i < dmtctl[DMPIN].used; i++) {
    if (dmgetrec(DMPIN, i, &p) != 0) continue;
    Pinrec* pin = static_cast<Pinrec*>(p);
    pin->selfidx = static_cast<int16_t>(oldmark(pin->selfidx, i) ? (i | DMDELBIT) : i);
  }
}

Cmprec* boardcmp() {
  Cmprec* b = nullptr;
  return dmgetcmp(0, &b) == 0 ? b : nullptr;
}

void cvlaypairs(int v) {
  Cmprec* b = boardcmp();
  if (!b) return;
  Pelword* w = nullptr;
  int count = 0;
  const int rc = dmgetlpm(&w, &count);
  // A missing element, or one that cannot be fetched: the map is reset
  // from the layer names, as the symbol table's step does.
  if (rc != 0) {
    dmrstlpm();
    dmputlpm();
    return;
  }
  if (v != 101) return;
  // The old element: one word per layer, as many as its parameter says but
  // never past the map or the element's block.
  int n = w[0].second;
  if (n > DMLAYERS) n = DMLAYERS;
  if (n > count - 1) n = count - 1;
  for (int i = 0; i < n; i++) {
    const uint16_t h = static_cast<uint16_t>(w[1 + i].first);
    laypair[i].partner = static_cast<uint8_t>(h >> 8);
    laypair[i].signal = static_cast<uint8_t>((h & 0xff) == DMLAYNONE ? DMLAYNONE : i);
  }
  const std::vector<int16_t> before = parmblocks(b);
  if (dmputlpm() != 0) return;
  delall(b, PELPAIR, -1, before);
}

// The layer's name, at most 6 characters; empty outside the table.
std::string layname(int layer) {
  if (layer < 0 || layer >= DMLAYERS) return std::string();
  const char* s = laytab[layer].layname;
  return std::string(s, strnlen(s, sizeof laytab[layer].layname));
}

void viaentries() {
  Ssymtabl[0][1] = DMLAYNONE;
  Ssymtabl[0][2] = DMLAYNONE;
  Ssymtabl[0][3] = -1;
}

void cvsymbols(int v) {
  if (!Ssymtabl) return;
  Cmprec* b = boardcmp();
  if (!b) return;
  const bool lay = layoutdb();
  if (v == 100) {
    const int16_t keep = dbpget(DBPSSTHI);
    dmrstsst();
    dbpset(DBPSSTHI, keep);
    int high = 0;
    for (int j = 0; j < 25 && j < dmsstsiz; j++) {
      const int16_t a = dbpget(DBPPADTAB + 4 * j), c = dbpget(DBPPADTAB + 4 * j + 2);
      Ssymtabl[j][1] = a;
      Ssymtabl[j][0] = c;
      if (a != 0 || c != 0) high = j;
    }
    if (lay) {
      viaentries();
      for (int j = 1; j <= 24; j++) dmsstflp(j);
    }
    std::memset(dbparms.b + DBPPADTAB, 0, 100);
    dmsetsthi(high);
    dmputsst();
    return;
  }
  if (v != 101) return;
  Pelword* w = nullptr;
  int count = 0;
  const int rc = dmgetsst(&w, &count);
  std::vector<int16_t> before;
  if (rc != 0) {
    dmrstsst();
  } else {
    dmldsst(w, count);  // a table that does not fit its element is left reset
    before = parmblocks(b);
    if (lay) {
      viaentries();
      for (int j = 51; j <= 99 && j < dmsstsiz; j++) {
        if (Ssymtabl[j][1] == DMLAYNONE) continue;
        const std::string l1 = layname(Ssymtabl[j][1]), l2 = layname(Ssymtabl[j][2]);
        const bool through = (l1 == "COMP" && l2 == "SOLDER") || (l1 == "SOLDER" && l2 == "COMP");
        Ssymtabl[j][3] = static_cast<int16_t>(through ? -1 : -2);
      }
    }
  }
  if (dmputsst() != 0) return;
  if (!before.empty()) delall(b, PESSYM, -1, before);
}

// ---- one component ---------------------------------------------------------

// A point as one key.
uint32_t poskey(int16_t x, int16_t y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}

// Element 0x8094: pin positions become row names and pin ordinals.
void cvpintab(Cmprec* cmp) {
  int layer = DMLAYNONE, count = 0, index = 0;
  Pelword* w = nullptr;
  if (dmfndopc(KPARM, cmp, static_cast<uint16_t>(OPPINTAB), "", &layer, &count, &w, &index) != 0) return;
  Pelword* el = nullptr;
  int len = 0;
  if (dmelmext(w, count, index + 1, &el, &len) != 0) return;
  const int parm = el[0].second;
  const int32_t rows = len >= 2 ? el[1].first : -1, cols = len >= 2 ? el[1].second : -1;
  if (rows < 0 || cols < 0) {
    dmdelopc(KPARM, cmp, static_cast<uint16_t>(OPPINTAB), "", DMLAYNONE);
    return;
  }
  const int64_t oldlen = int64_t{rows} * cols + 2 * int64_t{cols} + 2;
  const int64_t newlen = (int64_t{(cols + 1) / 2} + 1) * rows + 2 * int64_t{cols} + 2;
  if (len == oldlen && parm == 0) {
    // The component's pins by position: the first pin at a point wins.
    std::unordered_map<uint32_t, int> ordinal;
    int16_t pi = DMNONE;
    Pinrec* p = nullptr;
    int n = 0;
    for (int rc = dm1stpin(DMSELCMP, cmp, nullptr, &pi, &p); rc == 0;
         rc = dmnxtpin(DMSELCMP, cmp, nullptr, &pi, &p), n++) {
      ordinal.emplace(poskey(p->pinx, p->piny), n);
    }
    // The element's words are copied out: the block may move while the
    // list is built and stored.
    std::vector<Pelword> old(el, el + len);
    Ptlist list;
    list.add(OPPINTAB, 1);
    list.add(old[1]);
    for (int32_t k = 0; k < 2 * cols; k++) list.add(old[2 + static_cast<size_t>(k)]);
    const size_t cells = 2 + 2 * static_cast<size_t>(cols);
    for (int32_t r = 0; r < rows; r++) {
      list.text(rowname(r + 1).c_str());
      for (int32_t c = 0; c < cols; c += 2) {
        int ord[2] = {0, 0};
        for (int32_t h = 0; h < 2 && c + h < cols; h++) {
          const Pelword cell = old[cells + static_cast<size_t>(r) * cols + c + h];
          const auto f = ordinal.find(poskey(cell.first, cell.second));
          if (f == ordinal.end()) {
            dmdelopc(KPARM, cmp, static_cast<uint16_t>(OPPINTAB), "", DMLAYNONE);
            return;
          }
          ord[h] = f->second;
        }
        list.add(ord[0], ord[1]);
      }
    }
    if (list.n != newlen) return;
    storethendel(cmp, list, OPPINTAB, DMLAYNONE);
    return;
  }
  if (len == newlen) return;  // converted already
  dmdelopc(KPARM, cmp, static_cast<uint16_t>(OPPINTAB), "", DMLAYNONE);
}

// Pin types of layout files below 102 are stored times 4.
void cvpintypes(Cmprec* cmp) {
  int16_t pi = DMNONE;
  Pinrec* p = nullptr;
  for (int rc = dm1stpin(DMSELCMP, cmp, nullptr, &pi, &p); rc == 0;
       rc = dmnxtpin(DMSELCMP, cmp, nullptr, &pi, &p)) {
    p->pintype = static_cast<uint8_t>(p->pintype >> 2);
    dmdirpin(pi);
  }
}

// Element 0x8091 of version 100: numbers become texts of two words.
// -99 when the texts could not be stored (the numbers are then kept).
int cvvalues(Cmprec* cmp) {
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  int at = -1;
  int rc = dm1sppic(KPARM, cmp, DMDIRALL, &layer, &count, &w);
  while (rc == 0 && at < 0) {
    if (layer == DMLAYNONE) {
      for (int k = 0; k < count; k++)
        if (w[k].first == OPVALUES) {
          at = k;
          break;
        }
    }
    if (at < 0) rc = dmnxppic(KPARM, cmp, DMDIRALL, &layer, &count, &w);
  }
  if (at < 0) return 0;
  const int16_t handle = dmcurs.parms.handle;
  Pelword* el = nullptr;
  int len = 0;
  if (dmelmext(w, count, at + 1, &el, &len) != 0) return 0;
  int flags = 0;
  if (dmgetatr(cmp, DMATRFLAGS, &flags) != 0) return 0;
  const int32_t c = len >= 2 ? el[1].first : -1, d = len >= 2 ? el[1].second : -1;
  const int64_t nv = c >= 0 && d >= 0 ? int64_t{c} * d : -1;
  const int64_t oldlen = nv >= 0 ? nv / 2 + nv % 2 + 2 * int64_t{d} + 4 : -1;
  if (nv < 0) return 0;  // negative counts: nothing to convert
  if (len < oldlen) {
    if (len >= count) dmdelblk(KPARM, cmp, w);
    else dmdelwrd(w, at, len);
    return 0;
  }
  if ((flags & 8) || len > oldlen) return 0;
  const int vstart = at + 2 * d + 4;
  const int nwords = static_cast<int>(nv / 2 + nv % 2);
  Ptlist list;
  for (int64_t i = 1; i <= nv; i++) {
    const Pelword vw = w[vstart + (i + 1) / 2 - 1];
    const int value = i % 2 ? vw.first : vw.second;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    list.text(buf);
    if (std::strlen(buf) <= 3) list.add(0, 0);
  }
  if (list.bad || list.n != 2 * nv) return -99;
  // The texts go in behind the numbers first; the numbers go only then.
  Pelword* blk = nullptr;
  if (dmgetblk(handle, &blk) != 0) return -99;
  if (dminswrd(blk + 2, vstart + nwords, list.n, list.head) != 0) return -99;
  if (dmgetblk(handle, &blk) != 0) return -99;
  if (dmdelwrd(blk + 2, vstart, nwords) != 0) return -99;
  dmputatr(cmp, DMATRFLAGS, flags | 8);
  return 0;
}

// Element 0x808e of schematic files below 102: group names, made from 0x8091.
void cvgroups(Cmprec* cmp) {
  int layer = DMLAYNONE, count = 0, index = 0;
  Pelword* w = nullptr;
  if (dmfndopc(KPARM, cmp, static_cast<uint16_t>(OPGROUPS), "", &layer, &count, &w, &index) != -1) return;
  layer = DMLAYNONE;
  if (dmfndopc(KPARM, cmp, static_cast<uint16_t>(OPVALUES), "", &layer, &count, &w, &index) != 0) return;
  Pelword* el = nullptr;
  int len = 0;
  if (dmelmext(w, count, index + 1, &el, &len) != 0) return;
  const int32_t c = len >= 2 ? el[1].first : -1, d = len >= 2 ? el[1].second : -1;
  const int64_t expect = c >= 0 && d >= 0 ? 2 * int64_t{d} * (c + 1) + 4 : -1;
  if (expect < 0) return;  // negative counts: nothing to make
  if (len < expect) {
    dmdelopc(KPARM, cmp, static_cast<uint16_t>(OPVALUES), "", DMLAYNONE);
    return;
  }
  if (len > expect) return;
  char raw[256] = "";
  if (dmgexnam(cmp, raw, sizeof raw) != 0) raw[0] = '\0';
  dmtrim(raw);
  std::string base;
  dmsplpth(raw, &base, nullptr, nullptr);
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  dmtrim(name.data());
  // Four text words hold 15 characters and the NUL.
  if (std::strlen(name.data()) > 15) name[15] = '\0';
  Ptlist list;
  list.add(OPGROUPS, 0);
  list.text(name.data());
  while (!list.bad && list.n < 5) list.add(0, 0);
  for (int32_t g = 1; g <= c; g++) list.text(rowname(g).c_str());
  if (list.bad) return;
  dmnewpic(KPARM, cmp, list.n, list.head, DMLAYNONE);
}

// Old arcs (centre, radius, two angles) become centre and two end points.
void cvarcs(Cmprec* cmp) {
  for (int kind : {10, 9, 18}) {
    int layer = 0, count = 0;
    Pelword* w = nullptr;
    for (int rc = dm1scpic(kind, cmp, DMDIRALL, &layer, &count, &w); rc == 0;
         rc = dmnxcpic(kind, cmp, DMDIRALL, &layer, &count, &w)) {
      bool changed = false;
      for (int k = 0; k < count; k++) {
        if (w[k].first != PEARCOLD) continue;
        w[k].first = PEARC3;
        changed = true;
        // Only whole triples: a short one at the end of the block stays.
        while (k + 3 < count && !dmisopc(w[k + 1].first) && !dmisopc(w[k + 2].first) &&
               !dmisopc(w[k + 3].first)) {
          const int cx = w[k + 1].first, cy = w[k + 1].second;
          const double r = w[k + 2].first;
          const int16_t a1 = w[k + 3].first, a2 = w[k + 3].second;
          auto end = [&](int16_t a, Pelword* out) {
            out->first = static_cast<int16_t>(cx + static_cast<int32_t>(r * dmcosdeg(a)));
            out->second = static_cast<int16_t>(cy + static_cast<int32_t>(r * dmsindeg(a)));
          };
          end(a1, &w[k + 2]);
          end(a2, &w[k + 3]);
          k += 3;
        }
      }
      if (changed) dmdirblk(w);
    }
  }
}

void cvcomponent(int v, int k) {
  Cmprec* cmp = nullptr;
  if (dmgetcmp(k, &cmp) != 0) return;
  if (layoutdb()) {
    if (v <= 101) {
      cvpintab(cmp);
      cvpintypes(cmp);
    }
  } else {
    // Values left as numbers by a failed store would look too short to the
    // group step, which removes short value elements: it waits.
    const bool kept = v == 100 && cvvalues(cmp) != 0;
    if (v <= 101 && !kept) cvgroups(cmp);
  }
  if (v <= 102) cvarcs(cmp);
}

}  // namespace

int dmconvrt(int version, int component) {
  int v = version == 3 ? 100 : version;
  if (v < 100 || v > 102) return 0;
  const int prev = dmsetmod(0);
  if (component == 0) {
    cvindices();
    if (layoutdb()) cvlaypairs(v);
    cvsymbols(v);
    const int n = dmtctl[DMCMP].used;
    for (int k = 0; k < n; k++) cvcomponent(v, k);
  } else {
    cvcomponent(v, component);
  }
  dmsetmod(prev);
  return 0;
}

int dmpicoff(Picrec* item, int32_t datastart) {
  if (!item) return -99;
  uint8_t raw[sizeof(Picrec)];
  std::memcpy(raw, item, sizeof raw);
  const int16_t w4 = dbget16(raw + 4), w2 = dbget16(raw + 2);
  const int32_t index = w4 == static_cast<int16_t>(0x8001) ? 32767 + int32_t{w2} : int32_t{w4};
  item->dataoff = static_cast<int32_t>(static_cast<uint32_t>(datastart) + 4u * static_cast<uint32_t>(index));
  return 0;
}

int dmputatr(Cmprec* cmp, int code, int value) {
  if (!cmp) return -99;
  if (code != DMATRATTR && code != DMATRKIND && code != DMATRFLAGS) return -99;
  if (cmp->cmpdef < 0) return -1;
  Defrec* d = nullptr;
  if (dmgetdef(cmp->cmpdef, &d) != 0) return -99;
  if (code == DMATRATTR) d->defattr = static_cast<int16_t>(value);
  else if (code == DMATRKIND) d->defkind = static_cast<uint8_t>(value);
  else d->defflags = static_cast<uint8_t>(value);
  return 0;
}

int dmaddtxt(Dmptnode** list, const char* text) {
  if (!list) return -99;
  const char* s = text ? text : "";
  const size_t k = std::strlen(s);
  for (size_t w = 0; w <= k / 4; w++) {
    const Pelword pw = dmtxtwrd(s, k, w);
    if (dmaddpt(list, pw.first, pw.second) != 0) return -99;
  }
  return 0;
}

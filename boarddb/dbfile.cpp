// The database's start and end, the database file's load and save, the
// version probes, the Ctrl-Break handler and the file utilities.
//
// A load reads the file in its order (settings, counts, layer table, records,
// data blocks) and checks everything it will later trust: the database type,
// the counts against the capacities, the layer count and names, every
// record's own index, every link between records and that no chain runs in a
// circle, every block frame, the board tables' elements. The first thing
// wrong ends the load with its status and a reason (dmlderr); the database is
// then the empty one.
//
// A save writes the whole file under a temporary name beside the target,
// commits it to the disk, keeps the previous board as the backup by a link
// and renames the new file over the name in one step; the backup it made
// then goes. Whenever the process stops, the name holds a complete board
// (the old or the new one), and at most a stale temporary file is left.
#include "boarddb/dbfile.h"
#include "boarddb/convert.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/msstatus.h"
#include "boarddb/query.h"
#include "boarddb/vmem/bfile.h"
#include "boarddb/vmem/vmem.h"
#include "console/sys/sys.h"

Dbparms dbparms;

namespace {

// ---- library state ---------------------------------------------------------
int dbfh = -1;          // handle of the open database file, -1 none
bool dbfbuf = false;    // the handle was opened through bfopen
int dbfilknd = DBFILKND;  // file kind
int dbver = 0;          // version word of the file opened last
int dbdsk[DMNTYPES] = {30, 16, 66, 26, 20, 20};  // on-disk record sizes of that file
int16_t dbcarry = 0;    // carried word of the counts block, offset 20
std::string dblderr;    // reason of the last refused load
bool blknomem = false;  // dmlodblk failed for want of a block piece or buffer

// The settings of a new database.
void parmdefaults() {
  std::memset(dbparms.b, 0, sizeof dbparms.b);
  const int defaults[][2] = {
      {0, 470}, {2, 23},   {4, 45},  {10, 12}, {12, 50}, {14, 50},  {16, 10},  {18, 10},
      {20, 1},  {22, 1},   {34, 1},  {36, 2},  {40, 10}, {42, 0},   {44, 0},   {46, 140},
      {48, 1},  {50, 20},  {52, 9},  {54, 80}, {56, 2},  {58, 4},   {172, 1},  {174, 1},
      {182, 0}, {186, -1}, {196, 20}, {210, 0},
  };
  for (const auto& d : defaults) dbpset(d[0], d[1]);
}

struct Parmstart {
  Parmstart() { parmdefaults(); }
} parmstart;

// Record types in file order.
constexpr int kFileOrder[5] = {DMCMP, DMDEF, DMPIC, DMNET, DMPIN};
constexpr const char* kTypeName[DMNTYPES] = {"pin", "item", "block piece", "net", "component",
                                             "definition"};

void refuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void refuse(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (dblderr.empty()) dblderr = buf;
}

int16_t selfof(int type, const void* rec) { return static_cast<int16_t>(dmgetsix(type, rec)); }

// The record of slot i, null when it cannot be fetched.
void* slot(int type, int i) {
  void* p = nullptr;
  return dmgetrec(type, i, &p) == 0 ? p : nullptr;
}

bool live(int type, int i) {
  if (i < 0 || i >= dmtctl[type].used) return false;
  void* p = slot(type, i);
  return p && selfof(type, p) >= 0;
}

// ---- Ctrl-Break ------------------------------------------------------------
int (*brkrout)() = nullptr;   // routine the handler stub calls
Pfbreak brksaved = nullptr;   // vector before the first installation
bool brkhave = false;         // a routine is installed

void brkstub() {
  if (brkrout && brkrout() != 0) pfexit(1);
}

int brkexit() { pfexit(1); }

// ---- blocks ----------------------------------------------------------------

// Where a load splits a block of n words: replays the splitting on the words
// as stored (s[0] the header) and reports whether every cut finds an opcode
// word at index 3 or later.
bool splitok(const Pelword* s, int n) {
  int start = 0;  // stored index of memory word 0 (memory word j >= 1 is stored start + j)
  int rem = n;
  while (rem > DBMAXBLK) {
    int g = -1;
    for (int j = DBMAXBLK - 1; j >= 1; j--) {
      if (dmisopc(s[start + j].first)) {
        g = j;
        break;
      }
    }
    if (g < 3) return false;
    rem = rem - g + 2;
    start = start + g - 2;
  }
  return true;
}

// ---- header ----------------------------------------------------------------

void hdrline(uint8_t* out, const std::string& text, int width, bool last) {
  std::memset(out, ' ', 80);
  const size_t n = text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width);
  std::memcpy(out, text.data(), n);
  out[width] = 10;
  out[width + 1] = 13;
  if (last) out[width + 2] = 26;
}

// ---- load ------------------------------------------------------------------

int32_t rdat(int32_t off, void* dst, int32_t count) { return bfread(dbfh, off, dst, count, nullptr); }

// Link checks: -1 or a live record of the type.
bool linkok(int type, int idx) { return idx == DMNONE || live(type, idx); }

// Checks the links of every live record, that the item and pin chains
// neither run in circles nor share records, that every item names the owner
// whose chain holds it, and that every live pin names the net and the
// component whose chains hold it (and is on a component's chain at all). The same checks guard a save, so that no edit can make a
// file the load refuses.
int checklinks() {
  const int nc = dmtctl[DMCMP].used, nd = dmtctl[DMDEF].used, ni = dmtctl[DMPIC].used,
            nn = dmtctl[DMNET].used, np = dmtctl[DMPIN].used;
  std::vector<uint8_t> seen(static_cast<size_t>(ni), 0), cpin(static_cast<size_t>(np), 0),
      npin(static_cast<size_t>(np), 0);
  // Per pin: the net whose pin chain holds it, -1 none.
  std::vector<int16_t> chainnet(static_cast<size_t>(np), DMNONE);
  // Per pin: the component whose pin chain holds it, -1 none.
  std::vector<int16_t> chaincmp(static_cast<size_t>(np), DMNONE);
  auto items = [&](int head, const char* what, int owner) {
    for (int i = head; i != DMNONE;) {
      if (!live(DMPIC, i)) {
        refuse("%s %d: item chain leads to item %d, which is not a live item", what, owner, i);
        return false;
      }
      if (seen[static_cast<size_t>(i)]) {
        refuse("%s %d: item %d is reached twice (cyclic or shared item chain)", what, owner, i);
        return false;
      }
      seen[static_cast<size_t>(i)] = 1;
      Picrec* it = static_cast<Picrec*>(slot(DMPIC, i));
      if (!it) return false;
      // The picture walks refuse an item of another owner: a net walked
      // only once it has lost its pins (pruned at the next save) would
      // then fail that save.
      if (it->picowner != owner) {
        refuse("%s %d: item %d on its chain is owned by %d", what, owner, i, it->picowner);
        return false;
      }
      i = it->nxtpic;
    }
    return true;
  };
  auto pins = [&](int head, bool bycmp, const char* what, int owner) {
    std::vector<uint8_t>& mark = bycmp ? cpin : npin;
    for (int i = head; i != DMNONE;) {
      if (!live(DMPIN, i)) {
        refuse("%s %d: pin chain leads to pin %d, which is not a live pin", what, owner, i);
        return false;
      }
      if (mark[static_cast<size_t>(i)]) {
        refuse("%s %d: pin %d is reached twice (cyclic or shared pin chain)", what, owner, i);
        return false;
      }
      mark[static_cast<size_t>(i)] = 1;
      (bycmp ? chaincmp : chainnet)[static_cast<size_t>(i)] = static_cast<int16_t>(owner);
      Pinrec* p = static_cast<Pinrec*>(slot(DMPIN, i));
      if (!p) return false;
      i = bycmp ? p->nxtcpin : p->nxtnpin;
    }
    return true;
  };
  for (int i = 0; i < nc; i++) {
    Cmprec* c = static_cast<Cmprec*>(slot(DMCMP, i));
    if (!c || c->selfidx < 0) continue;
    const Cmprec r = *c;
    if (!linkok(DMDEF, r.cmpdef)) {
      refuse("component %d: definition %d is not a live definition", i, r.cmpdef);
      return -99;
    }
    if (!items(r.namepic, "component", i) || !items(r.firstpic, "component", i) ||
        !pins(r.firstpin, true, "component", i))
      return -99;
  }
  for (int i = 0; i < nd; i++) {
    Defrec* d = static_cast<Defrec*>(slot(DMDEF, i));
    if (!d || d->selfidx < 0) continue;
    const Defrec r = *d;
    if (!items(r.namepic, "definition", i) || !items(r.firstpic, "definition", i) ||
        !items(r.parmpic, "definition", i))
      return -99;
  }
  for (int i = 0; i < nn; i++) {
    Netrec* n = static_cast<Netrec*>(slot(DMNET, i));
    if (!n || n->selfidx < 0) continue;
    const Netrec r = *n;
    if (!items(r.firstpic, "net", i) || !pins(r.firstpin, false, "net", i)) return -99;
  }
  for (int i = 0; i < ni; i++) {
    Picrec* it = static_cast<Picrec*>(slot(DMPIC, i));
    if (!it || it->selfidx < 0) continue;
    if (it->piclayer >= DMLAYERS) {
      refuse("item %d: layer %d is beyond the layer table", i, it->piclayer);
      return -99;
    }
    if (!linkok(DMPIC, it->nxtpic)) {
      refuse("item %d: next item %d is not a live item", i, it->nxtpic);
      return -99;
    }
  }
  for (int i = 0; i < np; i++) {
    Pinrec* p = static_cast<Pinrec*>(slot(DMPIN, i));
    if (!p || p->selfidx < 0) continue;
    const Pinrec r = *p;
    if (!linkok(DMNET, r.pinnet) || !linkok(DMCMP, r.pincmp) || !linkok(DMPIN, r.nxtnpin) ||
        !linkok(DMPIN, r.nxtcpin)) {
      refuse("pin %d: a link to its net, component or next pin is not a live record", i);
      return -99;
    }
    // A pin's net and the net chains must agree: deleting a net (pruning
    // it, say) clears only the pins on its chain.
    if (r.pinnet != chainnet[static_cast<size_t>(i)]) {
      refuse("pin %d: names net %d but is on the pin chain of net %d", i, r.pinnet,
             chainnet[static_cast<size_t>(i)]);
      return -99;
    }
    // Likewise for the component: deleting a component deletes only the
    // pins on its chain, and a pin on no chain can be reached by no edit.
    if (r.pincmp != chaincmp[static_cast<size_t>(i)]) {
      if (chaincmp[static_cast<size_t>(i)] == DMNONE)
        refuse("pin %d: names component %d but is on no component's pin chain", i, r.pincmp);
      else
        refuse("pin %d: names component %d but is on the pin chain of component %d", i, r.pincmp,
               chaincmp[static_cast<size_t>(i)]);
      return -99;
    }
  }
  return 0;
}

// Files older than the current version are rewritten in memory into the
// current form before their links are checked.
int convert() {
  if (dmconvrt(dbver, 0) != 0) {
    refuse("version %d file cannot be converted", dbver);
    return -99;
  }
  return 0;
}

int loadbody(const char* name, int type) {
  // 2. Version probe, then the file through the buffered access.
  const int orc = dmopnfil(name);
  if (orc == -1) {
    refuse("%s cannot be opened", name ? name : "");
    return -1;
  }
  dmsetfnm(name);  // the file opened: it is the name tried
  if (orc != 0) {
    refuse("%s: version not accepted", name);
    return -99;
  }
  dmclsfil();
  dbfh = bfopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (dbfh < 0) {
    dbfh = -1;
    refuse("%s cannot be opened", name);
    return -1;
  }
  dbfbuf = true;
  dmsetfnm(name);

  // 3. Settings and layer table into scratch blocks.
  Dbparms prm;
  Layrec lay[DMLAYERS];
  uint8_t cnt[DBCNTSIZ];
  if (rdat(DBOFFPRM, prm.b, DBPRMSIZ) != DBPRMSIZ) {
    refuse("%s is too short for its settings", name);
    return -99;
  }
  const int ftype = dbget16(prm.b + DBPDBTYPE);
  if (ftype != type) {
    refuse("%s holds a database of type %d, not %d", name, ftype, type);
    return -2;
  }
  const int laycnt = dbget16(prm.b + DBPLAYCNT);
  if (laycnt < 0 || laycnt > DMLAYERS) {
    refuse("%s: layer count %d is outside 0 to %d", name, laycnt, DMLAYERS);
    return -99;
  }
  // The special symbol count is checked once the board's element had its
  // say (step 11): a valid element's count replaces the stored one, and in
  // versions 100 and 3 the word is part of the pad table.
  const int sstsize = type == DBTYPSCH ? DMSSTSCH : DMSSTLAY;
  // 4. Counts against the capacities.
  if (rdat(DBOFFCNT, cnt, DBCNTSIZ) != DBCNTSIZ) {
    refuse("%s is too short for its counts", name);
    return -99;
  }
  int count[DMNTYPES] = {};
  for (int t : kFileOrder) {
    count[t] = dbget16(cnt + dbccount[t]);
    if (count[t] < 0) {
      refuse("%s: negative %s count %d", name, kTypeName[t], count[t]);
      return -99;
    }
  }
  if (count[DMCMP] > dbcget(DBCCMPCAP) || count[DMDEF] > dbcget(DBCDEFCAP) ||
      count[DMNET] > dbcget(DBCNETCAP)) {
    refuse("%s holds more components, definitions or nets than the capacities %d, %d, %d", name,
           dbcget(DBCCMPCAP), dbcget(DBCDEFCAP), dbcget(DBCNETCAP));
    return -3;
  }
  if (count[DMCMP] < 1) {
    refuse("%s holds no board component", name);
    return -99;
  }
  if (rdat(DBOFFLAY, lay, DBLAYSIZ) != DBLAYSIZ) {
    refuse("%s is too short for its layer table", name);
    return -99;
  }
  for (int i = 0; i < laycnt; i++) {
    if (std::memchr(lay[i].layname, 0, sizeof lay[i].layname) == nullptr) {
      refuse("%s: layer %d has no terminated name", name, i);
      return -99;
    }
  }

  // 5. Counts into memory, capacities kept.
  const int keep[6] = {DBCCMPCAP, DBCDEFCAP, DBCNETCAP, DBCMAX1, DBCMAX2, DBCMAX3};
  int16_t kept[6];
  for (int k = 0; k < 6; k++) kept[k] = dbcget(keep[k]);
  std::memcpy(dbcounts.b, cnt, DBCNTSIZ);
  dbcarry = dbget16(cnt + DBCCARRY);
  for (int k = 0; k < 6; k++) dbcset(keep[k], kept[k]);
  // 6. Settings and layer table into memory.
  std::memcpy(dbparms.b, prm.b, DBPRMSIZ);
  dbpset(DBPDBTYPE, type);
  std::memcpy(laytab, lay, sizeof laytab);

  // 7. Records.
  int32_t pos = DBOFFREC;
  for (int t : kFileOrder) {
    Typectl& tc = dmtctl[t];
    tc.used = 0;
    tc.freehead = DMNONE;
    std::memset(tc.onfree, 0, sizeof tc.onfree);
    if (count[t] > tc.limit) {
      refuse("%s: %d %s records exceed the %d slots", name, count[t], kTypeName[t], tc.limit);
      return -99;
    }
    const int sz = dbdsk[t];
    for (int i = 0; i < count[t]; i++) {
      tc.used = i + 1;
      void* p = nullptr;
      if (dmgetrec(t, i, &p) != 0 || !p) {
        refuse("%s record %d cannot be stored", kTypeName[t], i);
        return -99;
      }
      std::memset(p, 0, static_cast<size_t>(dmrecsiz[t]));
      if (rdat(pos, p, sz) != sz) {
        refuse("%s is cut short in the %s records", name, kTypeName[t]);
        return -99;
      }
      pos += sz;
      // Below the current version components, definitions and nets store
      // no own index, the items' are set in step 8, and a pin's is -99 when
      // deleted and anything else when live: the conversion sets them all.
      if (dbver < DBVERSION) continue;
      const int16_t s = selfof(t, p);
      if (s >= 0 && s != i) {
        refuse("%s record %d claims index %d", kTypeName[t], i, s);
        return -99;
      }
      if (s < 0) dmsetsix(t, p, i | DMDELBIT);
    }
  }
  if (selfof(DMCMP, slot(DMCMP, 0)) < 0) {
    refuse("%s: the board component is deleted", name);
    return -99;
  }

  // 8. Data blocks of the live items.
  for (int i = 0; i < count[DMPIC]; i++) {
    Picrec* it = static_cast<Picrec*>(slot(DMPIC, i));
    if (!it) return -99;
    if (dbver < DBVERSION && it->selfidx != -99) it->selfidx = static_cast<int16_t>(i);
    if (it->selfidx < 0) continue;
    blknomem = false;
    if (dmlodblk(i, 0, &pos) != 0) {
      if (blknomem) refuse("item %d: more block data than memory holds", i);
      else refuse("item %d: its data blocks are damaged or cut short", i);
      return -99;
    }
  }
  // 9. Older versions.
  if (dbver != DBVERSION && convert() != 0) return -99;
  if (checklinks() != 0) return -99;

  // 10. Free lists and live counts, over every slot in use: the conversion
  // of an older file may have made records (twins of pad-stack holders) and
  // freed others already.
  for (int t : kFileOrder) {
    const Typectl& tc = dmtctl[t];
    int live = 0;
    for (int i = 0; i < tc.used; i++) {
      void* p = slot(t, i);
      if (!p) return -99;
      if (selfof(t, p) >= 0) {
        live++;
      } else if (!dmonfree(tc, i)) {
        if (dmfrerec(t, i) != 0) return -99;
      }
    }
    dbcset(dbccount[t], live);
  }

  // 11. The board tables.
  Pelword* w = nullptr;
  int n = 0;
  int rc = dmgetsst(&w, &n);
  if (rc == -99) {
    refuse("%s: the board tables cannot be read", name);
    return -99;
  }
  if (rc == 0 && dmldsst(w, n) != 0) {
    refuse("%s: special symbol count %d is beyond the table or its element", name, w[0].second);
    return -99;
  }
  if (dmssthi() >= sstsize) {
    refuse("%s: special symbol count %d is beyond the table of %d", name, dmssthi(), sstsize);
    return -99;
  }
  rc = dmgetlpm(&w, &n);
  if (rc == -99) {
    refuse("%s: the board tables cannot be read", name);
    return -99;
  }
  if (rc == 0 && dmldlpm(w, n) != 0) {
    refuse("%s: the layer-pair map is short or names a layer beyond 126", name);
    return -99;
  }
  // 12. The file is done with.
  dmclsfil();
  // 13. Definition names.
  dmstrpdn();
  // 14. The board's definition.
  Cmprec* b = static_cast<Cmprec*>(slot(DMCMP, 0));
  if (!b) return -99;
  if (b->cmpdef < 0) {
    Defrec* d = nullptr;
    if (dmnewdef(&d) != 0) {
      refuse("%s: the board has no definition and no room for one", name);
      return -99;
    }
    b->cmpdef = d->selfidx;
  }
  // 15. Nets left with nothing but their name.
  if (dmprnnet() != 0) {
    refuse("%s: the nets cannot be walked", name);
    return -99;
  }
  return 0;
}

// ---- save ------------------------------------------------------------------

int32_t wrat(int32_t off, const void* src, int32_t count) { return bfwrite(dbfh, off, src, count, nullptr); }

// Slots to store of a type: up to its last live record.
int storedslots(int type) {
  for (int i = dmtctl[type].used - 1; i >= 0; i--) {
    void* p = slot(type, i);
    if (p && selfof(type, p) >= 0) return i + 1;
  }
  return 0;
}

// Writes everything after the header into the open file; 0, -2 or -3.
int writebody() {
  int stored[DMNTYPES] = {};
  for (int t : kFileOrder) stored[t] = storedslots(t);
  if (stored[DMNET] > DMNETCAP || stored[DMCMP] > dbcget(DBCCMPCAP) || stored[DMDEF] > DMDEFCAP) return -3;
  // What else a load refuses: the layer count, unterminated layer names, a
  // special symbol count beyond the table, an item beyond the layer table.
  const int laycnt = dbpget(DBPLAYCNT);
  if (laycnt < 0 || laycnt > DMLAYERS) return -3;
  for (int i = 0; i < laycnt; i++)
    if (std::memchr(laytab[i].layname, 0, sizeof laytab[i].layname) == nullptr) return -3;
  if (dmssthi() >= (dbpget(DBPDBTYPE) == DBTYPSCH ? DMSSTSCH : DMSSTLAY)) return -3;
  for (int i = 0; i < stored[DMPIC]; i++) {
    const Picrec* p = static_cast<const Picrec*>(slot(DMPIC, i));
    if (!p) return -2;
    if (p->selfidx >= 0 && p->piclayer >= DMLAYERS) return -3;
  }
  // The links and chains as the load checks them; the reason a refusal
  // finds is not a load's, so the last load's reason is kept.
  {
    const std::string lderr = dblderr;
    dblderr.clear();
    const int lrc = checklinks();
    dblderr = lderr;
    if (lrc != 0) return -3;
  }

  uint8_t ver[2];
  dbput16(ver, DBVERSION);
  uint8_t cnt[DBCNTSIZ];
  std::memcpy(cnt, dbcounts.b, DBCNTSIZ);
  dbput16(cnt + DBCCARRY, dbcarry);
  dbput16(cnt + DBCWRIT, -1);
  for (int t : kFileOrder) dbput16(cnt + dbccount[t], stored[t]);
  if (wrat(DBOFFVER, ver, 2) != 2 || wrat(DBOFFCNT, cnt, DBCNTSIZ) != DBCNTSIZ ||
      wrat(DBOFFPRM, dbparms.b, DBPRMSIZ) != DBPRMSIZ || wrat(DBOFFLAY, laytab, DBLAYSIZ) != DBLAYSIZ)
    return -2;

  // Records; the item records are kept back until their data offsets are known.
  int32_t pos = DBOFFREC;
  int32_t itemsat = 0;
  std::vector<Picrec> items;
  for (int t : kFileOrder) {
    const int sz = dmrecsiz[t];
    if (t == DMPIC) {
      itemsat = pos;
      items.resize(static_cast<size_t>(stored[t]));
      for (int i = 0; i < stored[t]; i++) {
        Picrec* p = static_cast<Picrec*>(slot(t, i));
        if (!p) return -2;
        items[static_cast<size_t>(i)] = *p;
      }
      pos += sz * stored[t];
      continue;
    }
    for (int i = 0; i < stored[t]; i++) {
      void* p = slot(t, i);
      if (!p || wrat(pos, p, sz) != sz) return -2;
      pos += sz;
    }
  }
  // Data blocks of the live items.
  const int limit = dmtctl[DMBLK].used;
  for (Picrec& it : items) {
    if (it.selfidx < 0) continue;
    it.dataoff = pos;
    if (it.firstblk == DMNONE) {
      // A live item without blocks: a load reads blocks for every live
      // item, so it gets an empty block rather than the next item's data.
      const Pelword empty[DMBLKFRM] = {{PEBLKHD, DMBLKFRM}, {PEBLKSEQ, 1}, {PEBLKEND, it.selfidx}};
      if (wrat(pos, empty, sizeof empty) != static_cast<int32_t>(sizeof empty)) return -2;
      pos += sizeof empty;
      continue;
    }
    int steps = 0;
    for (int h = it.firstblk; h != DMNONE; steps++) {
      Pelword* w = nullptr;
      if (steps >= limit || dmgetblk(h, &w) != 0) return -2;
      const int n = w[0].second;
      if (w[0].first != PEBLKHD || n < DMBLKFRM) return -2;
      if (n > DBMAXBLK && !splitok(w, n)) return -3;
      const Pelword end = w[n - 1];
      int32_t bytes = 4 * static_cast<int32_t>(n);
      const uint8_t* src = reinterpret_cast<const uint8_t*>(w);
      while (bytes > 0) {
        const int32_t piece = bytes < DBWRPIECE ? bytes : DBWRPIECE;
        if (wrat(pos, src, piece) != piece) return -2;
        pos += piece;
        src += piece;
        bytes -= piece;
      }
      h = end.first == PEBLKLNK ? static_cast<int>(end.second) : int{DMNONE};
    }
  }
  if (!items.empty()) {
    std::vector<uint8_t> raw(items.size() * sizeof(Picrec));
    std::memcpy(raw.data(), items.data(), raw.size());
    if (wrat(itemsat, raw.data(), static_cast<int32_t>(raw.size())) != static_cast<int32_t>(raw.size()))
      return -2;
  }
  return 0;
}

bool samefile(const std::string& a, const std::string& b) {
  return pfresolve(a.c_str()) == pfresolve(b.c_str());
}

}  // namespace

// ---- start and end ---------------------------------------------------------

int dminit(int type) {
  dbfilknd = DBFILKND;
  dmsetmod(0);
  dbpset(DBPDBTYPE, type == DBTYPSCH ? DBTYPSCH : DBTYPLAY);
  dmclsfil();
  std::memset(dbcounts.b, 0, sizeof dbcounts.b);
  for (int off : {DBCCMPCAP, DBCDEFCAP, DBCNETCAP, DBCMAX1, DBCMAX2, DBCMAX3}) dbcset(off, 0x7fff);
  dbcarry = 0;
  if (vminit(0) != 0) return -99;
  dmrstcur();
  dmsetfnm(nullptr);
  Cmprec* b = nullptr;
  if (dmnewcmp(&b) != 0 || b->selfidx != 0) return -99;
  if (dmbcinit() != 0) return -99;
  Defrec* d = nullptr;
  if (dmnewdef(&d) != 0) return -99;
  b->cmpdef = d->selfidx;
  if (dmalcsst() != 0 || dmputsst() != 0 || dmputlpm() != 0) return -99;
  dmbrkset(dmbrkend);
  return 0;
}

int dmend() {
  dmclsfil();
  if (dmfresst() != 0) return -99;
  vmend();
  dmbcfree();
  msstatus("");
  dmbrkset(brkexit);
  return 0;
}

namespace {

// Clears to the empty database whatever the counts say.
int emptydb() {
  dmsetmod(0);
  dmclsfil();
  if (vminit(1) != 0) return -99;
  if (dmbcinit() != 0) return -99;
  for (int off : {DBCCMPS, DBCDEFS, DBCITEMS, DBCNETS, DBCPINS}) dbcset(off, 0);
  dmrstcur();
  Cmprec* b = nullptr;
  if (dmnewcmp(&b) != 0 || b->selfidx != 0) return -99;
  dbcarry = 0;
  Defrec* d = nullptr;
  if (dmnewdef(&d) != 0) return -99;
  b->cmpdef = d->selfidx;
  return 0;
}

}  // namespace

int dmempty() {
  if (dbcget(DBCCMPS) <= 1 && dbcget(DBCDEFS) == 0 && dbcget(DBCITEMS) == 0 && dbcget(DBCNETS) == 0 &&
      dbcget(DBCPINS) == 0)
    return 0;
  return emptydb();
}

int dmclrall() {
  if (dmempty() != 0) return -99;
  return dmrsttbl() == 0 ? 0 : -99;
}

// ---- load ------------------------------------------------------------------

int dmlodall(const char* name) {
  const int type = dbpget(DBPDBTYPE);
  const int prev = dmsetmod(0);
  dblderr.clear();
  if (dmempty() != 0) {
    refuse("the database cannot be emptied");
    dmsetmod(prev);
    return -99;
  }
  int rc = loadbody(name, type);
  if (rc != 0) {
    // A reason for every refusal, also where no check named one.
    refuse("%s cannot be loaded", name ? name : "");
    // A pad table of an old file stands where the special symbol count
    // goes; it must not reach the count of the tables stored below.
    dmclsfil();
    if (dmssthi() < 0 || dmssthi() >= dmsstsiz) dmsetsthi(0);
    // The counts in memory may be a refused file's, which can make the
    // database look empty while its slots hold that file's records: clear
    // it in any case, then store the board tables as dmclrall does.
    if (emptydb() != 0 || dmrsttbl() != 0) rc = -99;
  }
  dmsetmod(prev);
  return rc;
}

const char* dmlderr() { return dblderr.c_str(); }

void dmdbtestreset() {
  parmdefaults();
  dmlaytestreset();
}

int dmlodblk(int item, int32_t offset, int32_t* position) {
  if (dbfh < 0 || !dbfbuf || !position) return -99;
  int32_t at = *position != 0 ? *position : offset;
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return -99;
  int16_t first;
  if (dmallblk(&first) != 0) {
    blknomem = true;
    return -99;
  }
  int16_t h = first;
  int nblocks = 0;
  // The stored header of the block being read.
  Pelword hdr;
  if (rdat(at, &hdr, 4) != 4) return -99;
  at += 4;
  const int pieces = DMMAXSLOT;
  for (int guard = 0; guard < pieces; guard++) {
    if (hdr.first != PEBLKHD || hdr.second < DMBLKFRM) return -99;
    const int n = hdr.second;
    int m = n > DBMAXBLK ? DBMAXBLK : n;
    Pelword* w = nullptr;
    if (dmbcload(h, m, &w) != 0) {
      blknomem = true;
      return -99;
    }
    w[0] = hdr;
    const int32_t bytes = 4 * (m - 1);
    if (rdat(at, w + 1, bytes) != bytes) return -99;
    int32_t after = at + bytes;  // offset after the words read
    bool split = false;
    int rem = 0;
    if (n > DBMAXBLK) {
      int g = -1;
      for (int j = m - 1; j >= 1; j--) {
        if (dmisopc(w[j].first)) {
          g = j;
          break;
        }
      }
      if (g < 3) return -99;
      rem = n - g + 2;
      // The next block's sequence word covers stored word g - 1.
      after = at + 4 * (g - 2);
      w[g] = Pelword{PEBLKLNK, 0};
      m = g + 1;
      split = true;
    }
    w[0] = Pelword{PEBLKHD, static_cast<int16_t>(m)};
    nblocks++;
    w[1] = Pelword{PEBLKSEQ, static_cast<int16_t>(nblocks)};
    if (w[m - 1].first == PEBLKLNK) {
      int16_t next;
      if (dmallblk(&next) != 0) {
        blknomem = true;
        return -99;
      }
      // The allocation touches no cached block: w still points at the buffer.
      w[m - 1].second = next;
      if (dmbcdirt(h) != 0) return -99;
      h = next;
      at = after;
      if (split) {
        hdr = Pelword{PEBLKHD, static_cast<int16_t>(rem)};
      } else {
        if (rdat(at, &hdr, 4) != 4) return -99;
        at += 4;
      }
      continue;
    }
    w[m - 1] = Pelword{PEBLKEND, static_cast<int16_t>(item)};
    if (dmbcdirt(h) != 0) return -99;
    if (dmgetpic(item, &it) != 0) return -99;
    it->firstblk = first;
    it->nblocks = static_cast<int16_t>(nblocks);
    if (dmdirpic(item) != 0) return -99;
    *position = after;
    return 0;
  }
  return -99;
}

// ---- save ------------------------------------------------------------------

int dmsavall(const char* name) {
  const int rc = dmprnnet();
  if (rc != 0) return rc;
  return dmwrtall(name);
}

int dmwrtall(const char* name) {
  if (!name || !*name) return -1;
  dmclsfil();
  std::string base, dir, ext;
  dmsplpth(name, &base, &dir, &ext);
  const std::string bk = dir + base + ".$BK";
  const std::string tmp = std::string(name) + ".$$$";

  // A temporary file left by a save that was broken off or killed is
  // stale (the name kept its board throughout): it is replaced. Removing it
  // first and creating anew refuses to write through a link planted there.
  syunlink(tmp.c_str());
  const int h = syopen(tmp.c_str(), SY_O_RDWR | SY_O_BINARY | SY_O_CREAT | SY_O_EXCL);
  if (h < 0) return -1;
  dbfh = h;
  dbfbuf = false;
  const int hrc = dmwrthdr(name);
  syclose(h);
  dbfh = -1;
  if (hrc != 0) {
    syunlink(tmp.c_str());
    return -2;
  }
  dbfh = bfopen(tmp.c_str(), SY_O_RDWR | SY_O_BINARY);
  if (dbfh < 0) {
    dbfh = -1;
    syunlink(tmp.c_str());
    return -1;
  }
  dbfbuf = true;
  const int prev = dmsetmod(1);
  int rc = writebody();
  dmsetmod(prev);
  if (bfclose(dbfh) != 0 && rc == 0) rc = -2;
  dbfh = -1;
  dbfbuf = false;
  // The new file reaches the disk before it takes the name.
  if (rc == 0) {
    int ch = -1;
    if (pfopen(tmp.c_str(), PF_READ, &ch) != 0) rc = -2;
    else {
      if (pfcommit(ch) != 0) rc = -2;
      pfclose(ch);
    }
  }
  if (rc != 0) {
    syunlink(tmp.c_str());
    return rc;
  }
  // The new file is complete. The previous board stays under the name until
  // the new one replaces it in one rename; meanwhile it is also kept as the
  // backup by a second name (a link), made only when no backup file is there:
  // a backup this save did not make is never touched. A Ctrl-Break waits
  // until the names are settled.
  pfholdbreak(1);
  bool made = false;
  if (!samefile(bk, name) && syexists(name) && !syexists(bk.c_str())) made = pflink(name, bk.c_str()) == 0;
  const bool replaced = pfreplace(tmp.c_str(), name) == 0;
  if (!replaced) syunlink(tmp.c_str());
  if (made) syunlink(bk.c_str());
  pfholdbreak(0);
  if (!replaced) {
    pfpoll();
    return -2;
  }
  dmsetfnm(name);
  pfpoll();
  return 0;
}

void dmhdrtxt(const char* name, uint8_t out[320]) {
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const bool schem = dbpget(DBPDBTYPE) == DBTYPSCH;
  const char* word = dbfilknd == DBFILKND ? "Database" : "Library ";
  char line[512];
  hdrline(out, "ORVA board database", 78, false);
  std::snprintf(line, sizeof line, "%s %s file version : %4.2f", schem ? "QUENDAL " : "BORVENTA", word,
                DBVERSION / 100.0);
  hdrline(out + 80, line, 78, false);
  std::string saved = std::string(word) + " saved as : " + (name ? name : "");
  hdrline(out + 160, saved, 78, false);
  int month = 1, day = 1, minutes = 0, seconds = 0;
  const int year = sydate(&month, &day);
  const int hour = sytime(&minutes, &seconds);
  const int h12 = hour > 12 ? hour - 12 : hour;
  std::snprintf(line, sizeof line, "%s. %d, %d        %2d:%02d %s", months[(month - 1) % 12], day, year, h12,
                minutes, hour >= 12 ? "p.m." : "a.m.");
  hdrline(out + 240, line, 77, true);
}

int dmwrthdr(const char* name) {
  if (dbfh < 0) return -1;
  uint8_t hdr[DBHDRSIZ];
  dmhdrtxt(name, hdr);
  return sywrite(dbfh, hdr, DBHDRSIZ) == DBHDRSIZ ? 0 : -1;
}

// ---- nets and names --------------------------------------------------------

int dmnamonl(const Pelword* words, int count) {
  if (!words) return count <= 0;
  int i = 0;
  while (i < count) {
    if (words[i].first != PENETTXT) return 0;
    for (i++; i < count && !dmisopc(words[i].first); i++) {
    }
  }
  return 1;
}

int dmprnnet() {
  Netrec* n = nullptr;
  int rc = dm1stnet(&n);
  while (rc == 0) {
    int16_t pi;
    Pinrec* p = nullptr;
    const int prc = dm1stpin(DMSELNET, nullptr, n, &pi, &p);
    if (prc == -99) return -99;
    if (prc == -1) {
      int layer = 0, count = 0;
      Pelword* w = nullptr;
      bool onlyname = true;
      int r = dm1snpic(n, DMDIRALL, &layer, &count, &w);
      while (r == 0) {
        if (!dmnamonl(w, count)) {
          onlyname = false;
          break;
        }
        r = dmnxnpic(n, DMDIRALL, &layer, &count, &w);
      }
      if (r == -99) return -99;
      if (onlyname && dmdelnet(n) != 0) return -99;
    }
    rc = dmnxtnet(&n);
  }
  return rc == -1 ? 0 : -99;
}

int dmstrpdn() {
  std::vector<char> name(65536);
  const int nd = dmtctl[DMDEF].used, nc = dmtctl[DMCMP].used;
  for (int j = 0; j < nd; j++) {
    if (!live(DMDEF, j)) continue;
    if (dmgetdnm(j, name.data(), static_cast<int>(name.size())) != 0) continue;
    const char* s = name.data();
    for (const char* p = name.data(); *p; p++)
      if (*p == '\\' || *p == ':') s = p + 1;
    std::string shortname(s);
    syupper(shortname.data());
    if (shortname == name.data() || shortname.empty()) continue;
    for (int i = 1; i < nc; i++) {
      Cmprec* c = nullptr;
      if (dmgetcmp(i, &c) == 0 && c->cmpdef == j) {
        dmputdnm(c, shortname.c_str());
        break;
      }
    }
  }
  return 0;
}

// ---- probes ----------------------------------------------------------------

void dmclsfil() {
  if (dbfh >= 0) {
    if (dbfbuf) bfclose(dbfh);
    else syclose(dbfh);
  }
  dbfh = -1;
  dbfbuf = false;
}

int dmfilhnd() { return dbfh; }
int dmdsksiz(int type) { return type >= 0 && type < DMNTYPES ? dbdsk[type] : 0; }
int dmfilver() { return dbver; }

int dmopnfil(const char* name) {
  dmclsfil();
  if (!name || !*name) return -1;
  const int h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (h <= 0) return -1;
  uint8_t v[2] = {0, 0};
  int ver = -1;
  if (sylseek(h, DBOFFVER, 0) == DBOFFVER && syread(h, v, 2) == 2) ver = dbget16(v);
  if (ver != 3 && (ver < 100 || ver > DBVERSION)) {
    syclose(h);
    return -2;
  }
  dbfh = h;
  dbfbuf = false;
  dbver = ver;
  for (int t = 0; t < DMNTYPES; t++) dbdsk[t] = dmrecsiz[t];
  if (ver < DBVERSION) {
    dbdsk[DMCMP] -= 2;
    dbdsk[DMDEF] -= 2;
    dbdsk[DMNET] -= 2;
  }
  return 0;
}

int dmgetver(const char* name, int* version) {
  const int rc = dmopnfil(name);
  if (rc == -2 && version) *version = -1;
  if (rc != 0) return rc;
  if (version) *version = dbver;
  dmclsfil();
  return 0;
}

int dmchkfil(const char* name, int* version, int* second) {
  const int rc = dmopnfil(name);
  if (rc != 0) return rc;
  uint8_t cnt[DBCNTSIZ];
  syread(dbfh, cnt, DBCNTSIZ);  // read as the programs did; nothing of it is used
  if (version) *version = dbver;
  if (second) *second = 1000;
  dmclsfil();
  return 0;
}

// ---- Ctrl-Break ------------------------------------------------------------

int dmbrkset(int (*routine)()) {
  if (!routine) {
    if (!brkhave) return -1;
    pfsetbreak(brksaved);
    brkhave = false;
    brkrout = nullptr;
    return 0;
  }
  if (!brkhave) {
    brksaved = pfgetbreak();
    brkhave = true;
  }
  brkrout = routine;
  pfsetbreak(brkstub);
  return 0;
}

int dmbrkend() {
  dmend();
  pfexit(1);
}

// ---- file utilities --------------------------------------------------------

int dmsplpth(const char* path, std::string* base, std::string* dir, std::string* ext) {
  const std::string p = path ? path : "";
  const size_t sep = p.find_last_of("\\/:");
  const std::string d = sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
  const std::string file = sep == std::string::npos ? p : p.substr(sep + 1);
  const size_t dot = file.rfind('.');
  if (dir) *dir = d;
  if (base) *base = dot == std::string::npos ? file : file.substr(0, dot);
  if (ext) *ext = dot == std::string::npos ? std::string() : file.substr(dot);
  return 0;
}

int32_t dmwrbig(int handle, const void* buffer, int32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const int32_t piece = count - done < DBBIGPIECE ? count - done : DBBIGPIECE;
    if (sywrite(handle, p + done, static_cast<unsigned>(piece)) != piece) return -1;
    done += piece;
  }
  return done;
}

int32_t dmrdbig(int handle, void* buffer, int32_t count) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const int32_t piece = count - done < DBBIGPIECE ? count - done : DBBIGPIECE;
    const int got = syread(handle, p + done, static_cast<unsigned>(piece));
    if (got < 0) return -1;
    done += got;
    if (got < piece) break;
  }
  return done;
}

int32_t dmfilsiz() {
  int64_t words = 0;
  const int prev = dmsetmod(1);
  const int limit = dmtctl[DMBLK].used;
  for (int i = 0; i < dmtctl[DMPIC].used; i++) {
    Picrec* it = static_cast<Picrec*>(slot(DMPIC, i));
    if (!it || it->selfidx < 0) continue;
    int steps = 0;
    for (int h = it->firstblk; h != DMNONE && steps < limit; steps++) {
      Pelword* w = nullptr;
      if (dmgetblk(h, &w) != 0 || w[0].first != PEBLKHD || w[0].second < DMBLKFRM) break;
      words += w[0].second;
      const Pelword end = w[w[0].second - 1];
      h = end.first == PEBLKLNK ? static_cast<int>(end.second) : int{DMNONE};
    }
  }
  dmsetmod(prev);
  const int64_t size = DBHDRSIZ + DBPRMSIZ + 2 + DBCNTSIZ + DBLAYSIZ +
                       (int64_t{dbcget(DBCCMPS)} + dbcget(DBCDEFS)) * 20 + int64_t{dbcget(DBCNETS)} * 26 +
                       int64_t{dbcget(DBCPINS)} * 30 + int64_t{dbcget(DBCITEMS)} * 16 + 4 * words;
  return size > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(size);
}

int dmwrtitm(int first, int owner, int* recno) {
  if (dbfh < 0 || !recno) return -1;
  const int limit = dmtctl[DMPIC].used;
  int steps = 0;
  for (int i = first; i != DMNONE; steps++) {
    Picrec* it = nullptr;
    if (steps > limit || dmgetpic(i, &it) != 0) return -1;
    Picrec r = *it;
    const int next = r.nxtpic;
    r.picowner = static_cast<int16_t>(owner);
    if (next != DMNONE) r.nxtpic = static_cast<int16_t>((*recno)++);
    if (sywrite(dbfh, &r, sizeof r) != static_cast<int>(sizeof r)) return -1;
    i = next;
  }
  return 0;
}

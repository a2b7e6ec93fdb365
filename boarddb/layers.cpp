// The layer table, the layer-pair map and the special symbol table, their
// storage in the board, layer renumbering and flipping components.
//
// Every table index that comes from a record or a file (a layer byte, an
// entry number, an element's count) is checked against the table before use:
// the tables are fixed arrays and the values may come from a hostile file.
#include "boarddb/layers.h"

#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "console/sys/sys.h"

namespace {

// Keeps layers, their partners and the special symbols in program-wide tables, and saves the last
// two as opcode words in kind-17 blocks of component 0. Storing runs from a word vector through a
// point list to dmnewpic; loading takes the words the dmget routines find and checks them in the
// dmld routines. Renumbering matches source layers by name in laytab, appends what is missing and
// writes the new count back. Flipping sends items and pins to the partner layers in laypair, after
// dmflpcmp has settled which definition the component uses. dmalcsst must run before symbols are
// stored, loaded or flipped.
struct Laydef {
  const char* name;  // layer name
  int16_t color;     // display colour
  int16_t cls;       // layer class
};

// The layers at program start.
constexpr Laydef kDefault[DMLAYDEF] = {
    {"PADCOM", 7, 0},  {"FLCOMP", 7, 0},  {"PADSLD", 8, 0},  {"FLSOLD", 8, 0},  {"PADINT", 9, 0},
    {"FLINT", 9, 0},   {"GNDCON", 10, 0}, {"FLGCON", 10, 0}, {"CLEAR", 12, 0},  {"FLCLER", 12, 0},
    {"PWRCON", 13, 0}, {"FLPCON", 13, 0}, {"SLDMSK", 14, 0}, {"FLSMSK", 14, 0}, {"DRILL", 15, 0},
    {"FLDRLL", 15, 0}, {"PIN", 4, 1},     {"BRDOUT", 4, 1},  {"FLTARG", 4, 0},  {"SLKSCR", 6, 1},
    {"DEVICE", 5, 1},  {"ATTR", 6, 0},    {"REFDES", 6, 0},  {"COMP", 1, 2},    {"SOLDER", 2, 2},
    {"INT1", 14, 2},   {"INT2", 6, 2},    {"DRLGIN", 5, 0},  {"DRLFIN", 6, 0},  {"PINTOP", 4, 1},
    {"PINBOT", 3, 1},  {"MSKGTP", 13, 0}, {"MSKGBT", 14, 0}, {"MSKFTP", 8, 0},  {"MSKFBT", 9, 0},
    {"PSTGTP", 1, 0},  {"PSTGBT", 2, 0},  {"PSTFTP", 12, 0}, {"PSTFBT", 13, 0}, {"SLKTOP", 6, 1},
    {"SLKBOT", 5, 1},  {"DVCTOP", 1, 1},  {"DVCBOT", 2, 1},  {"REFDTP", 3, 1},  {"REFDBT", 6, 1},
};

// The table is zeroed first and each copy stops one byte short of the field, so every default name
// ends in a NUL. Entries from DMLAYDEF up stay empty.
void deflayers() {
  std::memset(laytab, 0, sizeof laytab);
  for (int i = 0; i < DMLAYDEF; i++) {
    std::strncpy(laytab[i].layname, kDefault[i].name, sizeof laytab[i].layname - 1);
    laytab[i].laycolor = kDefault[i].color;
    laytab[i].layclass = kDefault[i].cls;
  }
}

// Each layer starts as its own partner, and only entries 23 to 26 (COMP, SOLDER, INT1, INT2) carry
// a signal number. These indexes follow the order of kDefault and must change with it.
void defmap() {
  for (int i = 0; i < DMLAYERS; i++) {
    laypair[i].partner = static_cast<uint8_t>(i);
    laypair[i].signal = (i >= 23 && i <= 26) ? static_cast<uint8_t>(i) : DMLAYNONE;
  }
  // Pairs each odd entry with the next even one in both directions: 29 with 30 (PINTOP, PINBOT),
  // up to 43 with 44 (REFDTP, REFDBT). Flipping twice therefore returns to the first layer.
  for (int i = 29; i <= 43; i += 2) {
    laypair[i].partner = static_cast<uint8_t>(i + 1);
    laypair[i + 1].partner = static_cast<uint8_t>(i);
  }
}

// Static initial contents of the program-wide tables.
struct Laystart {
  // Runs during static initialisation and fills only the two arrays. The layer count is a database
  // parameter and is not set here; dmlaytestreset sets it along with the tables.
  Laystart() {
    deflayers();
    defmap();
  }
} laystart;

// A layer entry's name: the bytes up to its NUL, at most 6.
std::string laynm(const Layrec& e) {
  // The bound of 6 is tested before the byte is read, so a name that fills the field without a NUL
  // still ends.
  size_t n = 0;
  while (n < 6 && e.layname[n] != '\0') n++;
  return std::string(e.layname, n);
}

Pelword pw(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

// Component 0 stands for the board itself and owns the stored tables; null tells the callers that
// there is none to be had.
Cmprec* board() {
  Cmprec* c = nullptr;
  return dmgetcmp(0, &c) == 0 ? c : nullptr;
}

// A point list of the words; false when memory runs out.
bool tolist(const std::vector<Pelword>& w, Dmptnode** head) {
  *head = nullptr;
  for (const Pelword& p : w) {
    if (dmaddpt(head, p.first, p.second) != 0) {
      // Nodes already added are released here, so a caller that gets false has nothing to free.
      dmfrepts(head);
      return false;
    }
  }
  return true;
}

// Stores the element words as a new kind-17 block of the board on layer 126.
int putboard(const std::vector<Pelword>& w) {
  Cmprec* b = board();
  if (!b) return -99;
  Dmptnode* list = nullptr;
  if (!tolist(w, &list)) return -99;
  // The item is filed under DMLAYNONE because the tables belong to no drawing layer. The point
  // list is freed after the call whether or not it succeeded.
  const int rc = dmnewpic(17, b, static_cast<int>(w.size()), list, DMLAYNONE);
  dmfrepts(&list);
  return rc == 0 ? 0 : -99;
}

// On success words points at the opcode word itself, not at the data after it, and count runs from
// there to the end of the block's data. With 70 data words and the opcode at index 5, count is 65.
// The search's own nonzero result is passed on, with words null and count 0.
int findboard(int16_t opcode, Pelword** words, int* count) {
  *words = nullptr;
  *count = 0;
  Cmprec* b = board();
  if (!b) return -99;
  int layer = -1, n = 0, index = 0;
  Pelword* w = nullptr;
  const int rc = dmfndopc(17, b, static_cast<uint16_t>(opcode), "", &layer, &n, &w, &index);
  if (rc != 0) return rc;
  *words = w + index;
  *count = n - index;
  return 0;
}

bool layout() { return dbpget(DBPDBTYPE) != DBTYPSCH; }

// The layers of an item chain renumbered into the board's table.
int mapitem(int item, const Layrec* source) {
  // Items on a layer outside the table, or whose source entry has no name, keep their layer and
  // count as success.
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0 || !it) return -99;
  const int layer = it->piclayer;
  if (layer >= DMLAYERS || source[layer].layname[0] == '\0') return 0;
  int16_t cnt = static_cast<int16_t>(dmlaycnt());
  int num = -1;
  if (dmlayidx(&source[layer], laytab, &cnt, &num) != 0) return -99;
  // dmlayidx may have appended a layer and raised cnt. Without storing it, the new entry would lie
  // beyond the count and the next append would overwrite it.
  dbpset(DBPLAYCNT, cnt);
  // The item is fetched again by index, so the write does not rely on the earlier pointer
  // surviving the calls in between.
  if (dmgetpic(item, &it) != 0 || !it) return -99;
  it->piclayer = static_cast<uint8_t>(num);
  return dmdirpic(item) == 0 ? 0 : -99;
}

// A layer byte renumbered into the board's table (kept when its source entry
// has no name).
int mapbyte(int layer, const Layrec* source, int* out) {
  *out = layer;
  if (layer >= DMLAYERS || source[layer].layname[0] == '\0') return 0;
  int16_t cnt = static_cast<int16_t>(dmlaycnt());
  if (dmlayidx(&source[layer], laytab, &cnt, out) != 0) return -99;
  dbpset(DBPLAYCNT, cnt);
  return 0;
}

// Applies fn to every item of a chain, bounded by the item slots.
template <class Fn>
int eachitem(int first, Fn fn) {
  // A chain cannot hold more items than there are slots in use, so a walk that goes on past that
  // number has met a cycle and ends with -99. An empty chain gives 0.
  const int limit = dmtctl[DMPIC].used;
  int steps = 0;
  for (int i = first; i != DMNONE; steps++) {
    Picrec* it = nullptr;
    if (steps > limit || dmgetpic(i, &it) != 0 || !it) return -99;
    // The link is read before fn runs, so fn may change the item or cause other records to be
    // fetched without losing the way.
    const int next = it->nxtpic;
    if (fn(i) != 0) return -99;
    i = next;
  }
  return 0;
}

// The blocks of an item in link order; false on a broken or cyclic chain.
bool itemblocks(int item, std::vector<int16_t>* out) {
  out->clear();
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0 || !it) return false;
  // The number of block slots in use bounds the chain in the same way, which ends a cycle of
  // links.
  const int limit = dmtctl[DMBLK].used;
  for (int h = it->firstblk; h != DMNONE;) {
    if (static_cast<int>(out->size()) >= limit) return false;
    Pelword* w = nullptr;
    // At least three frame words are required, so that word n - 1 read below is a separate end
    // word and not the header or sequence word.
    if (dmgetblk(h, &w) != 0 || w[0].first != PEBLKHD || w[0].second < DMBLKFRM) return false;
    out->push_back(static_cast<int16_t>(h));
    const Pelword end = w[w[0].second - 1];
    h = end.first == PEBLKLNK ? static_cast<int>(end.second) : int{DMNONE};
  }
  return true;
}

// A name that cannot be read counts as different, so dmflpcmp does not take such a definition for
// a twin.
bool samename(int a, int b) {
  char na[256], nb[256];
  const int ra = dmgetdnm(a, na, sizeof na);
  const int rb = dmgetdnm(b, nb, sizeof nb);
  if (ra == -99 || rb == -99) return false;
  return std::strcmp(na, nb) == 0;
}

// Another live component (pad-stack holders included) using the definition.
bool otheruser(int def, int self) {
  // Scans all component slots and passes over those dmgetcmp refuses. The cost grows with the
  // board, and self is skipped so that a component does not count as sharing with itself.
  const int used = dmtctl[DMCMP].used;
  for (int i = 0; i < used; i++) {
    if (i == self) continue;
    Cmprec* c = nullptr;
    if (dmgetcmp(i, &c) == 0 && c->cmpdef == def) return true;
  }
  return false;
}

// The bottom-side twin of one pad-stack holder index (the index itself when
// it needs none); -99 on failure.
int holdtwin(int holder, int16_t* out) {
  *out = static_cast<int16_t>(holder);
  if (holder == -1 || holder == 0) return 0;
  Cmprec* h = nullptr;
  if (dmgetcmp(holder, &h) != 0) return -99;
  Defrec* d = h->cmpdef >= 0 ? dmdefptr(h->cmpdef) : nullptr;
  // Only a holder with a live definition whose flag bit 1 is set gets a twin; others serve both
  // sides unchanged.
  if (!d || d->selfidx < 0 || !(d->defflags & 1)) return 0;
  int16_t copy;
  if (dmdupcmp(holder, &copy) != 0) return -99;
  Cmprec* c = nullptr;
  if (dmgetcmp(copy, &c) != 0) return -99;
  int code = 0;
  dmgetorn(c, &code);
  // The mirror bit is added within the three bits of the code: the twin is
  // the mirror image of the holder (a mirrored holder gives an unmirrored
  // twin), and nothing carries into the bits above the code.
  dmsetorn(c, (code + ORMIRROR) & ORCODE);
  // Only -99 is a failure here: dmflpcmp also returns -1 when it flipped without finding a twin
  // definition. On failure the duplicate is deleted, so no stray component remains.
  if (dmflpcmp(c) == -99) {
    dmdelcmp(c);
    return -99;
  }
  *out = copy;
  return 0;
}

}  // namespace

Layrec laytab[DMLAYERS];
Laypair laypair[DMLAYERS];
Ssyment* Ssymtabl = nullptr;
int dmsstsiz = 0;

void dmlaytestreset() {
  deflayers();
  defmap();
  dbpset(DBPLAYCNT, DMLAYDEF);
}

// The stored count is held within 0 to DMLAYERS, so callers can use it as a loop limit over laytab
// and laypair.
int dmlaycnt() {
  const int n = dbpget(DBPLAYCNT);
  return n < 0 ? 0 : n > DMLAYERS ? DMLAYERS : n;
}

// ---- layer lookup ----------------------------------------------------------

int dmlayidx(const Layrec* entry, Layrec* table, int16_t* count, int* layer) {
  // layer is set to -1 before anything else, so a failed call leaves no usable index behind.
  if (layer) *layer = -1;
  if (!entry || !table || !count || !layer) return -99;
  int n = *count < 0 ? 0 : *count > DMLAYERS ? DMLAYERS : *count;
  const std::string want = laynm(*entry);
  for (int i = 0; i < n; i++) {
    if (laynm(table[i]) == want) {
      *layer = i;
      return 0;
    }
  }
  // A full table fails only after the search, so names already present are still found in it.
  if (n >= DMLAYERS) return -99;
  // The new entry takes colour and class from the source, but its name is rebuilt from the
  // compared characters, so bytes after the NUL are not carried into the table.
  Layrec e = *entry;
  std::memset(e.layname, 0, sizeof e.layname);
  std::memcpy(e.layname, want.data(), want.size());
  e.layzero = 0;
  table[n] = e;
  *layer = n;
  *count = static_cast<int16_t>(n + 1);
  return 0;
}

// Trailing blanks go first, then the rest is moved down with its NUL: "  INT1 " has n = 6 and k =
// 2, so 5 bytes move. An all-blank text is already empty when the second loop starts.
void dmtrim(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  size_t k = 0;
  while (text[k] == ' ') k++;
  if (k) std::memmove(text, text + k, n - k + 1);
}

// Signal layers are told by name alone: COMP, SOLDER, or INT followed by digits only. INT12 gives
// 1, while INT and INTA give 0.
int dmsiglay(int layer) {
  if (layer < 0 || layer >= DMLAYERS) return 0;
  char name[8] = {};
  // Seven bytes go into a zeroed buffer of eight, so the string functions below find a NUL even
  // when the name has none.
  std::memcpy(name, laytab[layer].layname, 7);
  dmtrim(name);
  if (std::strcmp(name, "COMP") == 0 || std::strcmp(name, "SOLDER") == 0) return 1;
  if (std::strncmp(name, "INT", 3) != 0 || name[3] == '\0') return 0;
  for (const char* p = name + 3; *p; p++)
    if (*p < '0' || *p > '9') return 0;
  return 1;
}

// ---- layer-pair map --------------------------------------------------------

void dmrstlpm() {
  const int n = dmlaycnt();
  for (int i = 0; i < n; i++) {
    laypair[i].partner = static_cast<uint8_t>(i);
    laypair[i].signal = dmsiglay(i) ? static_cast<uint8_t>(i) : DMLAYNONE;
  }
}

int dmputlpm() {
  if (!layout()) return 0;
  std::vector<Pelword> w;
  w.reserve(65);
  w.push_back(pw(PELPAIR, 65));
  // One half word holds a layer's partner in the high byte and its signal number in the low byte.
  // Layer 29 with partner 30 and signal 126 gives 30 * 256 + 126 = 7806. Halves past the table are
  // written as 0.
  auto half = [](int i) { return i < DMLAYERS ? laypair[i].partner * 256 + laypair[i].signal : 0; };
  for (int k = 1; k <= 64; k++) w.push_back(pw(half(2 * k - 2), half(2 * k - 1)));
  return putboard(w);
}

int dmgetlpm(Pelword** words, int* count) { return findboard(PELPAIR, words, count); }

int dmldlpm(const Pelword* words, int count) {
  if (!words || count < 65) return -99;
  // The map is decoded into a local copy and replaces laypair only when every value is in range,
  // so a bad block leaves the current map as it was.
  Laypair m[DMLAYERS];
  for (int i = 0; i < DMLAYERS; i++) {
    // Two layers share a word, even ones in the first half: layer 29 is the second half of word 1
    // + 14 = 15, matching the order dmputlpm writes.
    const Pelword e = words[1 + i / 2];
    const uint16_t h = static_cast<uint16_t>(i % 2 == 0 ? e.first : e.second);
    m[i].partner = static_cast<uint8_t>(h >> 8);
    m[i].signal = static_cast<uint8_t>(h & 0xff);
    if (m[i].partner >= DMLAYERS || m[i].signal >= DMLAYERS) return -99;
  }
  std::memcpy(laypair, m, sizeof laypair);
  return 0;
}

int dmdellpm(Cmprec* owner) {
  if (!owner) return -99;
  const int rc = dmdelopc(17, owner, static_cast<uint16_t>(PELPAIR), "", -1);
  // A map that was not there to delete counts as success; only -99 is passed on.
  return rc == -99 ? -99 : 0;
}

// ---- special symbol table --------------------------------------------------

int dmssthi() { return dbpget(DBPSSTHI); }
void dmsetsthi(int n) { dbpset(DBPSSTHI, n); }

// Any earlier table is freed first, so this may be called again after the database type changes.
// The size depends on that type, and dmsstsiz must be set before dmrstsst, which clears by it.
int dmalcsst() {
  dmfresst();
  const int n = layout() ? DMSSTLAY : DMSSTSCH;
  Ssymtabl = static_cast<Ssyment*>(sycalloc(static_cast<size_t>(n), sizeof(Ssyment)));
  if (!Ssymtabl) return -99;
  dmsstsiz = n;
  dmrstsst();
  return 0;
}

void dmrstsst() {
  if (Ssymtabl) std::memset(Ssymtabl, 0, sizeof(Ssyment) * static_cast<size_t>(dmsstsiz));
  if (Ssymtabl && layout() && dmsstsiz >= 100) {
    for (int i = 0; i < 100; i++) {
      // In a layout table, entry 0 and entries 51 to 99 start with word 3 at -1, which dmsstflp
      // reads as nothing to flip. The other entries stay zero.
      if (i != 0 && i < 51) continue;
      Ssymtabl[i][1] = DMLAYNONE;
      Ssymtabl[i][2] = DMLAYNONE;
      Ssymtabl[i][3] = -1;
    }
  }
  dmsetsthi(0);
}

// Softer than dmrstsst: in a layout table, entry 0 and entries 51 to 99 lose only their Padindx
// word and keep the rest. The highest entry number is not touched.
void dmclrsst() {
  if (!Ssymtabl) return;
  if (!layout() || dmsstsiz < 100) {
    std::memset(Ssymtabl, 0, sizeof(Ssyment) * static_cast<size_t>(dmsstsiz));
    return;
  }
  for (int i = 0; i < dmsstsiz; i++) {
    if (i == 0 || (i >= 51 && i <= 99)) Ssymtabl[i][Padindx] = 0;
    else std::memset(Ssymtabl[i], 0, sizeof(Ssyment));
  }
}

int dmputsst() {
  if (!Ssymtabl) return -99;
  // The highest entry used is an index, not a count, and is held inside the table. With n = 3 the
  // list is 1 + 2 * 4 = 9 words; with n = -1 only the opcode word is stored.
  int n = dmssthi();
  if (n >= dmsstsiz) n = dmsstsiz - 1;
  std::vector<Pelword> w;
  w.push_back(pw(PESSYM, n));
  for (int i = 0; i <= n; i++) {
    w.push_back(pw(Ssymtabl[i][0], Ssymtabl[i][1]));
    w.push_back(pw(Ssymtabl[i][2], Ssymtabl[i][3]));
  }
  return putboard(w);
}

int dmgetsst(Pelword** words, int* count) { return findboard(PESSYM, words, count); }

int dmldsst(const Pelword* words, int count) {
  if (!Ssymtabl || !words || count < 1) return -99;
  // The table is reset before the stored number is checked, so after a rejected list it holds the
  // starting contents rather than the previous ones.
  dmrstsst();
  const int n = words[0].second;
  // The entry number must fit the table and its words must fit the list: n = 3 needs count to be
  // at least 9. A negative n is accepted and loads no entries.
  if (n >= dmsstsiz || (n >= 0 && 1 + 2 * (n + 1) > count)) return -99;
  dmsetsthi(n);
  for (int i = 0; i <= n; i++) {
    Ssymtabl[i][0] = words[1 + 2 * i].first;
    Ssymtabl[i][1] = words[1 + 2 * i].second;
    Ssymtabl[i][2] = words[2 + 2 * i].first;
    Ssymtabl[i][3] = words[2 + 2 * i].second;
  }
  return 0;
}

int dmdelsst(Cmprec* owner) {
  if (!owner) return -99;
  const int rc = dmdelopc(17, owner, static_cast<uint16_t>(PESSYM), "", -1);
  return rc == -99 ? -99 : 0;
}

int dmfresst() {
  if (Ssymtabl) syfree(Ssymtabl);
  Ssymtabl = nullptr;
  dmsstsiz = 0;
  return 0;
}

// Needs an allocated symbol table, as dmputsst fails without one. The map is stored as it stands
// and is not reset here.
int dmrsttbl() {
  dmclrsst();
  if (dmputsst() != 0) return -99;
  if (layout() && dmputlpm() != 0) return -99;
  return 0;
}

// ---- layer renumbering -----------------------------------------------------

int dmmapchn(int first, const Layrec* source) {
  if (!source) return -99;
  return eachitem(first, [&](int i) { return mapitem(i, source); });
}

int dmmapcmp(Cmprec* cmp, const Layrec* source) {
  if (!cmp || !source) return -99;
  if (dmmapchn(cmp->namepic, source) != 0) return -99;
  return dmmapchn(cmp->firstpic, source);
}

int dmmapdef(Cmprec* owner, int def, const Layrec* source) {
  if (!owner || !source) return -99;
  Defrec* d = dmdefptr(def);
  if (!d || d->selfidx < 0) return -99;
  // The links are copied out of the definition record first, so the loop does not depend on d
  // while items are fetched and changed.
  const int16_t chains[3] = {d->namepic, d->firstpic, d->parmpic};
  for (int16_t c : chains)
    if (dmmapchn(c, source) != 0) return -99;
  int layer = -1, count = 0, index = 0;
  Pelword* w = nullptr;
  // The search runs over this definition's parameters, whatever the
  // owner's own definition is: the owner stands in with def as its own.
  Cmprec as = *owner;
  as.cmpdef = static_cast<int16_t>(def);
  const int rc = dmfndopc(17, &as, 0x8091, "", &layer, &count, &w, &index);
  if (rc == -99) return -99;
  if (rc != 0) return 0;
  // The parameter packs two layer numbers, each mapped on its own. If 23 becomes 5 and 24 becomes
  // 6, 0x1817 turns into 0x0605. An unchanged pair returns early and the block is not marked
  // dirty.
  const uint16_t parm = static_cast<uint16_t>(w[index].second);
  int lo = 0, hi = 0;
  if (mapbyte(parm & 0xff, source, &lo) != 0 || mapbyte(parm >> 8, source, &hi) != 0) return -99;
  const uint16_t np = static_cast<uint16_t>((hi << 8) | lo);
  if (np == parm) return 0;
  // The lookups touch no block, so the cached block is still where w points.
  w[index].second = static_cast<int16_t>(np);
  return dmdirblk(w) == 0 ? 0 : -99;
}

int dmmappin(int pin, const Layrec* source) {
  if (!source) return -99;
  Pinrec* p = nullptr;
  if (dmgetpin(pin, &p) != 0 || !p) return -99;
  int num = 0;
  if (mapbyte(p->pinlayer, source, &num) != 0) return -99;
  if (dmgetpin(pin, &p) != 0 || !p) return -99;
  p->pinlayer = static_cast<uint8_t>(num);
  return dmdirpin(pin) == 0 ? 0 : -99;
}

// ---- flipping --------------------------------------------------------------

int dmcpyelm(Pelword* dst, const Pelword* src, int count) {
  if (!dst || !src) return -99;
  // memmove allows source and target to overlap, so words can be shifted within one block. A count
  // of 0 or less copies nothing.
  if (count > 0) std::memmove(dst, src, sizeof(Pelword) * static_cast<size_t>(count));
  return 0;
}

int dmflpchn(int first) {
  return eachitem(first, [](int i) {
    Picrec* it = nullptr;
    if (dmgetpic(i, &it) != 0 || !it) return -99;
    if (it->picowner < 0 || it->piclayer >= DMLAYERS) return 0;
    // Items without an owner or off the table were passed over above. A layer that is its own
    // partner, or whose partner is out of range, also stays put, and its item is not marked dirty.
    const uint8_t to = laypair[it->piclayer].partner;
    if (to == it->piclayer || to >= DMLAYERS) return 0;
    it->piclayer = to;
    return dmdirpic(i) == 0 ? 0 : -99;
  });
}

int dmflppin(Cmprec* cmp) {
  if (!cmp) return -99;
  int16_t idx;
  Pinrec* p = nullptr;
  int rc = dm1stpin(DMSELCMP, cmp, nullptr, &idx, &p);
  while (rc == 0) {
    if (p->pinlayer > DMLAYNONE) return 0;
    const uint8_t to = laypair[p->pinlayer].partner;
    if (to < DMLAYERS && to != p->pinlayer) {
      p->pinlayer = to;
      if (dmdirpin(idx) != 0) return -99;
    }
    rc = dmnxtpin(DMSELCMP, cmp, nullptr, &idx, &p);
  }
  return rc == -1 ? 0 : -99;
}

// Copies a chain so that each layer ends up with one new item: the blocks of source items sharing
// a layer are gathered under the first item made for it. Source items without blocks produce
// nothing. newfirst is DMNONE when nothing was copied.
int dmcpychn(int first, int owner, int16_t* newfirst) {
  if (!newfirst) return -99;
  *newfirst = DMNONE;
  // The source items, copied out first: the chain is not touched while the
  // copies are made.
  std::vector<Picrec> src;
  if (eachitem(first, [&](int i) {
        Picrec* it = nullptr;
        if (dmgetpic(i, &it) != 0) return -99;
        src.push_back(*it);
        return 0;
      }) != 0)
    return -99;
  struct Made {
    uint8_t layer;  // layer of the new item
    int16_t item;   // the new item
  };
  std::vector<Made> made;
  int16_t last = DMNONE;
  for (const Picrec& s : src) {
    std::vector<int16_t> sblk;
    if (!itemblocks(s.selfidx, &sblk)) return -99;
    if (sblk.empty()) continue;
    int16_t target = DMNONE;
    for (const Made& m : made)
      if (m.layer == s.piclayer) target = m.item;
    Picrec* it = nullptr;
    if (target == DMNONE) {
      if (dmnewitm(&target) != 0 || dmgetpic(target, &it) != 0) return -99;
      it->piclayer = s.piclayer;
      it->pickind = s.pickind;
      it->picowner = static_cast<int16_t>(owner);
      it->dataoff = 0;
      it->nxtpic = DMNONE;
      it->firstblk = DMNONE;
      it->nblocks = 0;
      if (dmdirpic(target) != 0) return -99;
      if (last == DMNONE) {
        *newfirst = target;
      } else {
        if (dmgetpic(last, &it) != 0) return -99;
        it->nxtpic = target;
        if (dmdirpic(last) != 0) return -99;
      }
      last = target;
      made.push_back({s.piclayer, target});
    }
    if (dmgetpic(target, &it) != 0) return -99;
    const int16_t oldfirst = it->firstblk;
    const int16_t base = it->nblocks;
    std::vector<int16_t> nblk;
    for (size_t k = 0; k < sblk.size(); k++) {
      Pelword* w = nullptr;
      if (dmgetblk(sblk[k], &w) != 0) return -99;
      // The words are copied out before dmnewblk is called, so the copy does not depend on the
      // source block staying in place while a new one is made.
      std::vector<Pelword> copy(w, w + w[0].second);
      int16_t h;
      Pelword* nw = nullptr;
      if (dmnewblk(static_cast<int>(copy.size()), &h, &nw) != 0) return -99;
      std::memcpy(nw, copy.data(), sizeof(Pelword) * copy.size());
      // Sequence numbers go on from the blocks the item already has. Each copy first gets an end
      // word naming its new owner; links wait until all the handles are known.
      nw[1] = pw(PEBLKSEQ, base + static_cast<int>(k) + 1);
      nw[copy.size() - 1] = pw(PEBLKEND, target);
      if (dmbcdirt(h) != 0) return -99;
      nblk.push_back(h);
    }
    for (size_t k = 0; k < nblk.size(); k++) {
      Pelword* w = nullptr;
      if (dmgetblk(nblk[k], &w) != 0) return -99;
      const int n = w[0].second;
      // Later blocks go in front of earlier ones. If a layer's first source item has two blocks
      // and the next has one, the chain runs in sequence order 3, 1, 2, and the block count
      // becomes 3.
      if (k + 1 < nblk.size()) w[n - 1] = pw(PEBLKLNK, nblk[k + 1]);
      else if (oldfirst != DMNONE) w[n - 1] = pw(PEBLKLNK, oldfirst);
      if (dmbcdirt(nblk[k]) != 0) return -99;
    }
    if (dmgetpic(target, &it) != 0) return -99;
    it->firstblk = nblk[0];
    it->nblocks = static_cast<int16_t>(base + static_cast<int>(nblk.size()));
    if (dmdirpic(target) != 0) return -99;
  }
  return 0;
}

// Returns 0 when a ready-made opposite definition was found, -1 when the present one or a copy of
// it was flipped, and -99 on failure. Callers must not treat -1 as an error.
int dmflpcmp(Cmprec* cmp) {
  if (!cmp || cmp->cmpdef < 0) return -99;
  const int self = cmp->selfidx;
  const int olddef = cmp->cmpdef;
  Defrec* d = dmdefptr(olddef);
  if (!d || d->selfidx < 0) return -99;
  Defrec copy = *d;
  // Bit 2 of the flags tells the two sides of a definition apart. The wanted definition has this
  // bit reversed and the same name, scales and kind.
  copy.defflags = static_cast<uint8_t>(copy.defflags ^ 2);

  int twin = -1;
  const int dused = dmtctl[DMDEF].used;
  for (int j = 0; j < dused && twin < 0; j++) {
    if (j == olddef) continue;
    Defrec* t = dmdefptr(j);
    if (!t || t->selfidx < 0) continue;
    if (t->xscale == copy.xscale && t->yscale == copy.yscale && t->defkind == copy.defkind &&
        (t->defflags & 2) == (copy.defflags & 2) && samename(j, olddef))
      twin = j;
  }
  int result = -1;
  if (twin >= 0) {
    // The component leaves the old definition before the check for other users, so when none is
    // left the placeholder is its last holder.
    cmp->cmpdef = static_cast<int16_t>(twin);
    if (!otheruser(olddef, self)) {
      // A placeholder holding the old definition takes it away with itself.
      Cmprec* ph = nullptr;
      if (dmnewcmp(&ph) != 0) return -99;
      ph->cmpdef = static_cast<int16_t>(olddef);
      ph->cmpx1 = static_cast<int16_t>(0x8300);
      if (dmdelcmp(ph) != 0) return -99;
    }
    result = 0;
  } else if (otheruser(olddef, self)) {
    char name[256];
    const int nrc = dmgetdnm(olddef, name, sizeof name);
    if (nrc == -99) return -99;
    Defrec* nd = nullptr;
    if (dmnewdef(&nd) != 0) return -99;
    const int16_t ndi = nd->selfidx;
    int16_t pics = DMNONE, parms = DMNONE;
    // A shared definition must not be flipped in place, as the other components would change with
    // it, so pictures and parameters are duplicated for this one alone.
    if (dmcpychn(copy.firstpic, ndi, &pics) != 0 || dmcpychn(copy.parmpic, ndi, &parms) != 0) return -99;
    nd = dmdefptr(ndi);
    nd->firstpic = pics;
    nd->parmpic = parms;
    nd->defattr = copy.defattr;
    nd->xscale = copy.xscale;
    nd->yscale = copy.yscale;
    nd->defflags = copy.defflags;
    nd->defkind = copy.defkind;
    nd->originx = copy.originx;
    nd->originy = copy.originy;
    cmp->cmpdef = ndi;
    // The name is written through the component, so cmpdef must already point to the new
    // definition.
    if (nrc == 0 && name[0] != '\0' && dmputdnm(cmp, name) != 0) return -99;
  } else {
    d->defattr = copy.defattr;
    d->xscale = copy.xscale;
    d->yscale = copy.yscale;
    d->defflags = copy.defflags;
    d->defkind = copy.defkind;
    d->originx = copy.originx;
    d->originy = copy.originy;
  }
  // A twin already has its pictures on the opposite side, so its layers are left alone. The
  // component's own items and pins are flipped in every case.
  if (result == -1) {
    Defrec* nd = dmdefptr(cmp->cmpdef);
    if (!nd) return -99;
    if (dmflpchn(nd->firstpic) != 0 || dmflpchn(nd->parmpic) != 0) return -99;
  }
  const int r1 = dmflpchn(cmp->namepic);
  const int r2 = dmflpchn(cmp->firstpic);
  if (r1 != 0 || r2 != 0) return -99;
  if (dmflppin(cmp) != 0) return -99;
  return result;
}

int dmsstflp(int entry) {
  if (!Ssymtabl || entry < 0 || entry >= dmsstsiz) return -99;
  // Words 2 and 3 receive the opposite-side counterparts of words 0 and 1; a negative word 3
  // leaves the entry untouched.
  if (Ssymtabl[entry][3] < 0) return 0;
  const int16_t w0 = Ssymtabl[entry][0], w1 = Ssymtabl[entry][1];
  int16_t r0, r1;
  if (holdtwin(w0, &r0) != 0) return -99;
  // Equal holders share one twin instead of each getting a duplicate component. The entry is
  // written only after both lookups succeed, so a failure leaves its words unchanged.
  if (w1 == w0) {
    r1 = r0;
  } else if (holdtwin(w1, &r1) != 0) {
    return -99;
  }
  Ssymtabl[entry][2] = r0;
  Ssymtabl[entry][3] = r1;
  return 0;
}

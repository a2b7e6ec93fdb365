// The test board builder: everything goes through the database's routines.
#include "support/boardbuilder.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "boarddb/vmem/vmem.h"
#include "platform/dos.h"

namespace {

Pelword pw(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

// Packs text four characters to a word, ended by the first word with a NUL.
void packtext(const char* text, Bbblock* out) {
  // The loop runs while i <= len, so a length that is a multiple of four still gets a closing
  // word: "ABC" makes one word, "ABCD" two, the second all zero.
  const size_t len = std::strlen(text);
  for (size_t i = 0; i <= len; i += 4) {
    unsigned char c[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < 4 && i + k < len; k++) c[k] = static_cast<unsigned char>(text[i + k]);
    // The earlier character goes into the high byte of each half, so "R1" starts with 0x5231 on
    // any host.
    out->push_back(pw(static_cast<int16_t>(c[0] << 8 | c[1]), static_cast<int16_t>(c[2] << 8 | c[3])));
  }
}

}  // namespace

bool bbstart() {
  std::memset(dbcounts.b, 0, sizeof dbcounts.b);
  // These come after the memset, which would otherwise wipe them again.
  for (int off : {DBCCMPCAP, DBCDEFCAP, DBCNETCAP}) dbcset(off, 0x7fff);
  dmsetmod(0);
  // A failure returns with nothing undone here; gtest calls the fixture's TearDown even after a
  // failed SetUp, and that calls bbend.
  if (vminit(0) != 0) return false;
  dmrstcur();
  dmsetfnm(nullptr);
  if (dmbcinit() != 0) return false;
  Cmprec* board = nullptr;
  Defrec* bdef = nullptr;
  // The board must be component 0 with definition 0, so both are made before anything else and
  // their indexes are checked.
  if (dmnewcmp(&board) != 0 || board->selfidx != 0) return false;
  if (dmnewdef(&bdef) != 0 || bdef->selfidx != 0) return false;
  board->cmpdef = 0;
  return true;
}

void bbend() {
  // Reverse order of bbstart: the block cache goes before the memory manager it was started on.
  dmbcfree();
  vmend();
}

int16_t bbdef(const char* name) {
  Defrec* d = nullptr;
  if (dmnewdef(&d) != 0) return -1;
  // The index is copied out now because bbitem fetches other records, after which d may no longer
  // point at this one.
  const int16_t idx = d->selfidx;
  if (name) bbitem(12, idx, 0, {bbpename(name)});
  return idx;
}

int16_t bbcmp(int16_t def, int x1, int y1, int x2, int y2, const char* refdes, int flags) {
  Cmprec* c = nullptr;
  if (dmnewcmp(&c) != 0) return -1;
  c->cmpdef = def;
  c->cmpx1 = static_cast<int16_t>(x1);
  c->cmpy1 = static_cast<int16_t>(y1);
  c->cmpx2 = static_cast<int16_t>(x2);
  c->cmpy2 = static_cast<int16_t>(y2);
  c->cmpflags = static_cast<uint8_t>(flags);
  const int16_t idx = c->selfidx;
  if (refdes) bbitem(16, idx, 0, {bbrefdes(refdes)});
  return idx;
}

int16_t bbnet(const char* name) {
  Netrec* n = nullptr;
  if (dmnewnet(&n) != 0) return -1;
  dmcpynam(n->netname, name, 8);
  return n->selfidx;
}

int16_t bbpin(int16_t cmp, const char* name, int x, int y, int16_t net) {
  Cmprec* c = nullptr;
  if (dmgetcmp(cmp, &c) != 0) return -1;
  int16_t idx;
  Pinrec* p = nullptr;
  if (dmnewpin(c, &idx, &p) != 0) return -1;
  dmcpynam(p->pinname, name, 8);
  p->pinx = static_cast<int16_t>(x);
  p->piny = static_cast<int16_t>(y);
  // The pin is marked as changed once its fields are set, and before dmgetnet fetches another
  // record.
  dmdirpin(idx);
  if (net >= 0) {
    Netrec* n = nullptr;
    if (dmgetnet(net, &n) != 0 || dmlnkpin(n, idx) != 0) return -1;
  }
  return idx;
}

int16_t bbitem(int kind, int16_t owner, int layer, const std::vector<Bbblock>& blocks) {
  int16_t item;
  // The item comes first because the last block's end word has to name it. Then the blocks are
  // built, the record is filled in, and the item is hung on its owner's chain.
  if (dmnewitm(&item) != 0) return -1;
  // The blocks, last first, each linking to the one made before it.
  int16_t next = -1;
  // Going backwards means the handle a block must link to is already known when its last word is
  // written. Three blocks are made with k = 2, 1, 0 and get the sequence numbers 3, 2, 1.
  for (size_t k = blocks.size(); k-- > 0;) {
    const Bbblock& b = blocks[k];
    int16_t h;
    Pelword* w = nullptr;
    // The frame takes w[0], w[1] and w[n - 1]; the data lies between, from w[2] on.
    const int n = static_cast<int>(b.size()) + DMBLKFRM;
    if (dmnewblk(n, &h, &w) != 0) return -1;
    for (size_t i = 0; i < b.size(); i++) w[2 + i] = b[i];
    w[1] = pw(PEBLKSEQ, static_cast<int>(k + 1));
    // Only the block made first, the last in link order, has no successor; it closes the chain
    // with the item's index.
    w[n - 1] = next < 0 ? pw(PEBLKEND, item) : pw(PEBLKLNK, next);
    dmbcdirt(h);
    next = h;
  }
  // Fetched only now, since a record pointer should not be held while blocks are being made.
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return -1;
  // This is the handle of the first block in link order, or -1 when no blocks were given.
  it->firstblk = next;
  it->piclayer = static_cast<uint8_t>(layer);
  it->pickind = static_cast<uint8_t>(kind);
  it->nblocks = static_cast<int16_t>(blocks.size());
  it->picowner = owner;
  it->nxtpic = -1;
  dmdirpic(item);

  // The head the kind selects, read and written back by value.
  int16_t head = -1;
  // At most one of these is set below, and the code that fills an empty chain uses that to tell
  // the kind of owner.
  Cmprec* c = nullptr;
  Defrec* d = nullptr;
  Netrec* n = nullptr;
  switch (kind) {
    case 6: case 16:
      if (dmgetcmp(owner, &c) != 0) return -1;
      // A name is a single slot, not a chain, so the new item simply takes the place of what was
      // there.
      if (kind == 16) {
        c->namepic = item;
        return item;
      }
      head = c->firstpic;
      break;
    case 12: case 9: case 10: case 18: case 17:
      if (dmgetdef(owner, &d) != 0) return -1;
      if (kind == 12) {
        d->namepic = item;
        return item;
      }
      head = kind == 17 ? d->parmpic : d->firstpic;
      break;
    case 11:
      if (dmgetnet(owner, &n) != 0) return -1;
      head = n->firstpic;
      break;
    default:
      return -1;
  }
  if (head < 0) {
    if (c) c->firstpic = item;
    else if (d && kind == 17) d->parmpic = item;
    else if (d) d->firstpic = item;
    else {
      n->firstpic = item;
      dmdirty(DMNET, owner);
    }
    return item;
  }
  // Walks to the item without a successor and hangs the new one there, which keeps the chain in
  // the order of the calls.
  for (int cur = head;;) {
    if (dmgetpic(cur, &it) != 0) return -1;
    if (it->nxtpic < 0) {
      it->nxtpic = item;
      dmdirpic(cur);
      return item;
    }
    cur = it->nxtpic;
  }
}

Bbblock bbrefdes(const char* text) {
  // The text starts at the fourth word, after the opcode and two zero words.
  Bbblock b = {pw(PEREFDES, 0), pw(0, 0), pw(0, 0)};
  packtext(text, &b);
  return b;
}

Bbblock bbpename(const char* text) {
  Bbblock b = {pw(PENAME, 0)};
  const size_t len = std::strlen(text);
  // Leaves room for at least one NUL: length 3 needs one word, length 4 needs two. Unlike
  // packtext, the bytes are then copied in memory order, so the halves depend on the host's byte
  // order.
  const size_t nw = (len + 4) / 4;
  std::vector<char> bytes(nw * 4, 0);
  std::memcpy(bytes.data(), text, len);
  for (size_t i = 0; i < nw; i++) {
    Pelword w;
    std::memcpy(&w, bytes.data() + 4 * i, 4);
    b.push_back(w);
  }
  return b;
}

Bbblock bbpoints(int16_t opcode, int n, int base) {
  Bbblock b = {pw(opcode, 0)};
  // With base 10 and n = 3 the words are (10, 10), (11, 9) and (12, 8).
  for (int i = 0; i < n; i++) b.push_back(pw(base + i, base - i));
  return b;
}

bool bbfillpins(int total, int per) {
  // A total of 10 with 4 per component gives components of 4, 4 and 2 pins. per must be positive,
  // or total never falls.
  while (total > 0) {
    const int16_t c = bbcmp(-1, 0, 0, 10, 10);
    if (c < 0) return false;
    for (int k = 0; k < per && total > 0; k++, total--)
      if (bbpin(c, "P", k, 0) < 0) return false;
  }
  return true;
}

std::vector<Bbblock> bbblocks(int item) {
  std::vector<Bbblock> out;
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return out;
  int h = it->firstblk;
  // The limit on k ends the walk should the links form a ring.
  for (int k = 0; h >= 0 && k < 100000; k++) {
    Pelword* w = nullptr;
    if (dmgetblk(h, &w) != 0) break;
    const int n = w[0].second;
    // Copies the data without the frame, n = 8 giving the 5 words w[2] to w[6], before the next
    // fetch can disturb w.
    out.emplace_back(w + 2, w + n - 1);
    h = w[n - 1].first == PEBLKLNK ? w[n - 1].second : -1;
  }
  return out;
}

// ---- the fixture -----------------------------------------------------------

void Bbboard::SetUp() {
  home = std::filesystem::current_path();
  std::random_device rd;
  dir = std::filesystem::temp_directory_path() /
        ("orva-bb-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  // Resolves symbolic links, so that the path agrees with what the system reports as the current
  // directory.
  dir = std::filesystem::canonical(dir);
  std::filesystem::current_path(dir);
  setenv("ORVA_ROOT", dir.c_str(), 1);
  unsetenv("ORVA_CLOCK");
  unsetenv("ORVA_DOS_KB");
  const Bbmem m = mem();
  if (m.ems) unsetenv("ORVA_EMS_PAGES");
  else setenv("ORVA_EMS_PAGES", "0", 1);
  // Must be in place before bbstart starts the memory manager, which takes its buffer settings
  // from it.
  if (m.small) std::ofstream(dir / "ORVAMEM.$$M") << (m.ems ? "LIM 96\n" : "DOS 12\n");
  pftestreset();
  vmtestreset();
  ASSERT_TRUE(bbstart());
  // Without this check a test could pass in the wrong kind of memory.
  ASSERT_EQ(vmstate.emsmode, m.ems);
}

void Bbboard::TearDown() {
  bbend();
  // Leaves the directory before it is deleted.
  std::filesystem::current_path(home);
  std::error_code ec;
  // The error_code form does not throw, so a failed removal cannot break off the two resets below.
  std::filesystem::remove_all(dir, ec);
  pftestreset();
  vmtestreset();
}

std::vector<Bbmem> bbmodes() { return {{0, 0}, {0, 1}, {1, 0}, {1, 1}}; }

std::string bbmodename(const ::testing::TestParamInfo<Bbmem>& info) {
  // gtest needs distinct names of plain letters and digits: {0, 0} gives Conv, {1, 1} gives
  // EmsSmallRing.
  return std::string(info.param.ems ? "Ems" : "Conv") + (info.param.small ? "SmallRing" : "");
}

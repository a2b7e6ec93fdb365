// Fixture writer: assembles board files, part files and libraries from a
// description (layout and readings in fixwriter.h). Nothing here comes from
// boarddb/; every offset is written out by hand below.
#include "support/fixwriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

// Boards are kept as vectors of records that refer to one another by index, and this code builds
// them, links them and turns them into file bytes. Builders append a record and hang it on its
// owner's chain, while the piece model in the board's sim hands out the block handles that the
// chain words carry. The writer works on a copy: it first rewrites elements for older file
// versions, then computes the positions of records and blocks, then emits them in that order and
// checks the size at the area borders. Order matters throughout, since handles depend on earlier
// allocations and item records hold offsets of data written after them.
const char* const fixmaker = "ORVA board database";

namespace {

// Opcodes the writer itself needs.
constexpr int32_t kBlkhd = 0x8003;
// The opcodes are held as positive 32-bit values and pass through h16 before they are stored, so
// 0x8003 becomes -32765. A comparison with a stored word must convert the constant the same way,
// as oldlpairs and oldpads do.
constexpr int32_t kBlklnk = 0x8004;
constexpr int32_t kBlkend = 0x8005;
constexpr int32_t kBlkseq = 0x8006;
constexpr int32_t kSsym = 0x816f;
constexpr int32_t kLpair = 0x8170;

// Fixed offsets of the file.
constexpr size_t kVersion = 320;
constexpr size_t kCounts = 322;
constexpr size_t kParms = 384;
constexpr size_t kLayers = 674;
// This is the layer table start plus 127 entries of 12 bytes: 674 + 1524 = 2198. fixwrite compares
// the buffer size with these offsets as it goes, so a change in one area has to be matched here.
constexpr size_t kRecords = 2198;

// True for the 16-bit patterns 0x8000 to 0x82ff, because -32000 is 0x8300. A data word whose first
// half falls in that range would be taken for the start of a new element.
bool isopcode(int16_t a) { return a < -32000; }

int16_t h16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xffff)); }

// Setting 50 holds the database type that fixbare stores, 10 or 20. Whatever is not 10 counts as
// layout.
bool islayout(const Fixboard& b) { return fixval16(b.parms.data(), 50) != 10; }

// The first half goes out before the second and each half has its low byte first, so the word
// {0x1234, 0x5678} becomes the bytes 34 12 78 56.
void putw(std::vector<uint8_t>& f, Fixword w) {
  size_t o = f.size();
  f.resize(o + 4);
  fixput16(f, o, w.a);
  fixput16(f, o + 2, w.b);
}

void put16(std::vector<uint8_t>& f, int32_t v) {
  size_t o = f.size();
  f.resize(o + 2);
  fixput16(f, o, v);
}

void put8(std::vector<uint8_t>& f, uint8_t v) { f.push_back(v); }

void putname(std::vector<uint8_t>& f, const std::array<uint8_t, 8>& n) {
  f.insert(f.end(), n.begin(), n.end());
}

// Words of a block as stored, before the handle-dependent tail parameter.
int32_t blkwords(const Fixblock& k) {
  // The 3 extra words are the block header, the sequence word and the closing end or link word. A
  // raw block already contains its framing, so its size is taken as it is.
  return k.raw ? static_cast<int32_t>(k.raw->size()) : static_cast<int32_t>(k.elems.size()) + 3;
}

// Handles as a load of the file hands them out: per live item, per block.
std::vector<std::vector<int16_t>> loadhandles(const Fixboard& b, Fixsim* after = nullptr) {
  // The replay starts from a fresh model and must visit blocks in file order, because a handle
  // depends on the sizes of blocks allocated before it.
  Fixsim sim;
  std::vector<std::vector<int16_t>> h(b.items.size());
  for (size_t i = 0; i < b.items.size(); i++) {
    const Fixitem& it = b.items[i];
    // A deleted item gets no handles but keeps its empty row, so the result can be indexed by item
    // number.
    if (it.selfidx < 0) continue;
    for (const Fixblock& k : it.blocks) h[i].push_back(fixsimnew(sim, blkwords(k)));
  }
  if (after) *after = sim;
  return h;
}

// The element starting at word i of a word list: its length (opcode word
// included), up to the next opcode word or the end.
size_t elmlen(const std::vector<Fixword>& w, size_t i) {
  // The word at i is not tested, so the length is at least 1 and the loops that step by it always
  // advance.
  size_t j = i + 1;
  while (j < w.size() && !isopcode(w[j].a)) j++;
  return j - i;
}

// Picks the live items that can hold the symbol and layer-pair elements; fixempty puts both under
// kind 17 on layer 126.
bool istables(const Fixitem& it) { return it.selfidx >= 0 && it.kind == 17 && it.layer == 126; }

// Version 101: the layer-pair elements in the old form.
void oldlpairs(Fixboard& b) {
  // The layer count is read from setting 4, so fixwrite has to store the current number of layers
  // there before it calls this.
  int n = fixval16(b.parms.data(), 4);
  for (Fixitem& it : b.items) {
    if (!istables(it)) continue;
    for (Fixblock& k : it.blocks) {
      if (k.raw) continue;
      std::vector<Fixword> out;
      for (size_t i = 0; i < k.elems.size();) {
        size_t len = elmlen(k.elems, i);
        // An element is converted when it has the exact shape fixlpmelm produces, the opcode word
        // plus 64 data words. One of another length is copied unchanged.
        if (h16(k.elems[i].a) == h16(kLpair) && k.elems[i].b == 65 && len == 65) {
          Fixlpm m{};
          for (int e = 0; e < 127; e++) {
            // Two entries share a word, the even one in half a and the odd one in half b. Entry 5
            // is therefore in half b of the third data word, i + 1 + 2, with its first member in
            // the high byte.
            const Fixword& w = k.elems[i + 1 + e / 2];
            int16_t half = (e % 2) ? w.b : w.a;
            m[e] = {static_cast<uint8_t>((half >> 8) & 0xff), static_cast<uint8_t>(half & 0xff)};
          }
          // The old form has one word per layer, so with 45 layers the element shrinks from 65
          // words to 46. Block sizes change, which is why this runs before offsets and handles are
          // computed.
          std::vector<Fixword> old = fixlpmold(m, n);
          out.insert(out.end(), old.begin(), old.end());
        } else {
          out.insert(out.end(), k.elems.begin() + i, k.elems.begin() + i + len);
        }
        i += len;
      }
      k.elems = out;
    }
  }
}

// Versions 100 and 3: the special symbol elements move into the pad table.
void oldpads(Fixboard& b) {
  for (Fixitem& it : b.items) {
    if (!istables(it)) continue;
    for (Fixblock& k : it.blocks) {
      if (k.raw) continue;
      std::vector<Fixword> out;
      for (size_t i = 0; i < k.elems.size();) {
        size_t len = elmlen(k.elems, i);
        if (h16(k.elems[i].a) == h16(kSsym)) {
          int n = k.elems[i].b;
          // Clears 100 bytes, room for 25 entries of 4 bytes. The range covers settings 182, 186,
          // 196 and 210 that fixbare fills, so their values are replaced when a symbol element is
          // found.
          std::fill(b.parms.begin() + 176, b.parms.begin() + 276, 0);
          for (int j = 0; j <= 24 && j <= n; j++) {
            // A symbol entry takes two words, and the first of them is the one that moves to the
            // table. Entry 2 starts at i + 5 and lands at settings 184 and 186, with half b stored
            // before half a.
            size_t w0 = i + 1 + 2 * j;
            // The parameter may announce more entries than the element has words, so reading stops
            // at the element's end.
            if (w0 >= i + len) break;
            fixset16(b.parms.data(), 176 + 4 * j, k.elems[w0].b);      // word 1
            fixset16(b.parms.data(), 176 + 4 * j + 2, k.elems[w0].a);  // word 0
          }
        } else {
          out.insert(out.end(), k.elems.begin() + i, k.elems.begin() + i + len);
        }
        i += len;
      }
      k.elems = out;
    }
    // Taking out the symbol element can leave a block with no elements. Such blocks are dropped
    // from a longer chain, but one is kept if none has content, so the item still owns a block.
    // Raw blocks do not count as empty.
    if (it.blocks.size() > 1) {
      auto empty = [](const Fixblock& k) { return !k.raw && k.elems.empty(); };
      auto kept = std::count_if(it.blocks.begin(), it.blocks.end(), [&](const Fixblock& k) { return !empty(k); });
      size_t had = it.blocks.size();
      if (kept > 0) it.blocks.erase(std::remove_if(it.blocks.begin(), it.blocks.end(), empty), it.blocks.end());
      else it.blocks.resize(1);
      if (it.blocks.size() != had) {
        // The builders' sequence and link values no longer fit the chain.
        it.nblocks.reset();
        for (Fixblock& k : it.blocks) k.seq.reset(), k.tail.reset();
      }
    }
  }
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void hdrline(std::array<uint8_t, 320>& h, int line, const std::string& text) {
  size_t width = line == 3 ? 77 : 78;
  uint8_t* p = h.data() + 80 * line;
  for (size_t i = 0; i < width; i++) p[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  p[width] = 10;
  p[width + 1] = 13;
  if (line == 3) p[79] = 26;
}

// Owner chain heads the builders link into.
int16_t* chainhead(Fixboard& b, int kind, int owner) {
  switch (kind) {
    case 6: return &b.cmps.at(owner).firstpic;
    case 11: return &b.nets.at(owner).firstpic;
    case 17: return &b.defs.at(owner).parmpic;
    case 9: case 10: case 18: return &b.defs.at(owner).firstpic;
    default: throw std::invalid_argument("fixnewpic: kind");
  }
}

int newitem(Fixboard& b, int kind, int owner, int layer) {
  Fixitem it;
  it.kind = static_cast<uint8_t>(kind);
  it.layer = static_cast<uint8_t>(layer);
  it.owner = static_cast<int16_t>(owner);
  // The size before the push is the index the item will get, so selfidx and the returned index
  // agree. Linking the item to its owner is left to the caller.
  it.selfidx = static_cast<int16_t>(b.items.size());
  it.nblocks = 0;
  b.items.push_back(it);
  return static_cast<int>(b.items.size()) - 1;
}

// Adds a block in front of an item's blocks, as dmnewpic does.
void addblock(Fixboard& b, int item, const std::vector<Fixword>& elems) {
  Fixitem& it = b.items[item];
  Fixblock k;
  k.elems = elems;
  int16_t h = fixsimnew(b.sim, static_cast<int32_t>(elems.size()) + 3);
  int16_t nb = static_cast<int16_t>(it.nblocks.value_or(0) + 1);
  k.seq = nb;
  // The first block ends the chain and names its item; a later one links to the block that was in
  // front. value() throws if the item has blocks but no firstblk, which is the state fixasloaded
  // leaves, so blocks are added to such items before that call.
  k.tail = it.blocks.empty() ? static_cast<int16_t>(item) : it.firstblk.value();
  it.firstblk = h;
  it.nblocks = nb;
  it.blocks.insert(it.blocks.begin(), k);
}

}  // namespace

// ---- bytes ----

void fixput8(std::vector<uint8_t>& f, size_t off, uint8_t v) {
  if (off >= f.size()) f.resize(off + 1);
  f[off] = v;
}

// Grows the buffer with zero bytes if the two bytes do not fit yet. Higher bits of v are dropped,
// so -1 and 0xffff give the same bytes.
void fixput16(std::vector<uint8_t>& f, size_t off, int32_t v) {
  if (off + 2 > f.size()) f.resize(off + 2);
  f[off] = static_cast<uint8_t>(v & 0xff);
  f[off + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

// The 64-bit parameter lets a caller pass the full unsigned 32-bit range as well as negative
// values; the low four bytes are stored, lowest first.
void fixput32(std::vector<uint8_t>& f, size_t off, int64_t v) {
  if (off + 4 > f.size()) f.resize(off + 4);
  for (int i = 0; i < 4; i++) f[off + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}

// Reads low byte first and sign-extends, so the bytes ff ff give -1. at() throws std::out_of_range
// when the value runs past the end.
int16_t fixget16(const std::vector<uint8_t>& f, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(f.at(off) | (f.at(off + 1) << 8)));
}

int32_t fixget32(const std::vector<uint8_t>& f, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = (v << 8) | f.at(off + i);
  return static_cast<int32_t>(v);
}

// A length beyond the buffer returns the whole buffer.
std::vector<uint8_t> fixtrunc(const std::vector<uint8_t>& f, size_t n) {
  return std::vector<uint8_t>(f.begin(), f.begin() + std::min(n, f.size()));
}

// Replaces an existing file. The result is false if the file cannot be opened or the stream
// reports a failed write.
bool fixsave(const std::vector<uint8_t>& f, const std::string& path) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  if (!o) return false;
  o.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  return static_cast<bool>(o);
}

// Works on a bare pointer without a bounds check and cannot grow the block; the caller guarantees
// that off + 1 is inside it. fixput16 is the growing counterpart for vectors.
void fixset16(uint8_t* blk, size_t off, int32_t v) {
  blk[off] = static_cast<uint8_t>(v & 0xff);
  blk[off + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

int16_t fixval16(const uint8_t* blk, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(blk[off] | (blk[off + 1] << 8)));
}

// ---- element words ----

Fixword fixop(int32_t opcode, int32_t parm) { return {h16(opcode), h16(parm)}; }

Fixword fixpt(int32_t x, int32_t y) { return {h16(x), h16(y)}; }

// Packs four characters to a word with the earlier one in the high byte of its half, so "R1" gives
// 0x5231 and 0. The size is length / 4 + 1, which leaves at least one zero byte after the text;
// four characters take two words.
std::vector<Fixword> fixtext(const std::string& text) {
  std::vector<Fixword> w(text.size() / 4 + 1);
  for (size_t i = 0; i < text.size(); i++) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    Fixword& x = w[i / 4];
    int16_t& half = (i % 4) < 2 ? x.a : x.b;
    int shift = (i % 2) == 0 ? 8 : 0;
    half = h16(static_cast<uint16_t>(half) | (c << shift));
  }
  return w;
}

// Packs like fixtext but with the earlier character in the low byte. As halves are written low
// byte first, the text appears in the file in reading order: "R1" is 0x3152 here and comes out as
// the bytes 52 31.
std::vector<Fixword> fixbytes(const std::string& text) {
  std::vector<Fixword> w(text.size() / 4 + 1);
  for (size_t i = 0; i < text.size(); i++) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    Fixword& x = w[i / 4];
    int16_t& half = (i % 4) < 2 ? x.a : x.b;
    int shift = (i % 2) == 0 ? 0 : 8;
    half = h16(static_cast<uint16_t>(half) | (c << shift));
  }
  return w;
}

// The size is split in base 127, with the remainder in the high byte of the first half and the
// quotient in the low byte of the second. Size 300 gives 46 and 2, as 2 * 127 + 46 = 300. For a
// size of zero or more the remainder is at most 126, so the first half stays positive and isopcode
// does not match it.
Fixword fixplace(int orient, int size, int jus) {
  return {h16((orient & 7) | ((size % 127) << 8)), h16(((size / 127) & 0xff) | ((jus & 0xff) << 8))};
}

// A short name gets a zero right after the text and blanks behind it: "R1" is R, 1, 0 and five
// blanks. Eight characters fill the field without a zero, and longer text is cut.
std::array<uint8_t, 8> fixnam8(const std::string& text) {
  std::array<uint8_t, 8> n;
  n.fill(' ');
  size_t k = std::min<size_t>(text.size(), 8);
  for (size_t i = 0; i < k; i++) n[i] = static_cast<uint8_t>(text[i]);
  if (k < 8) n[k] = 0;
  return n;
}

// Rows count from 1: 26 is Z, 27 is AA, 52 is AZ and 53 is BA. Two letters reach up to row 702,
// which is ZZ.
std::string fixrowname(int r) {
  if (r <= 26) return std::string(1, static_cast<char>(64 + r));
  return {static_cast<char>(64 + (r - 1) / 26), static_cast<char>(65 + (r - 1) % 26)};
}

std::vector<Fixword> fixelm(int32_t opcode, int32_t parm, const std::vector<Fixword>& data) {
  std::vector<Fixword> e{fixop(opcode, parm)};
  e.insert(e.end(), data.begin(), data.end());
  return e;
}

// The name is packed with fixbytes, in file reading order, unlike the element texts below that go
// through fixtext.
std::vector<Fixword> fixpename(const std::string& name) { return fixelm(0x80a0, 0, fixbytes(name)); }

// The data is a point word, a placement word and then the text, so the text starts at the fourth
// word counting the opcode. For "R1" the element is four words long.
std::vector<Fixword> fixrefdes(int x, int y, Fixword place, const std::string& text) {
  std::vector<Fixword> d{fixpt(x, y), place};
  std::vector<Fixword> t = fixtext(text);
  d.insert(d.end(), t.begin(), t.end());
  return fixelm(0x8098, 0, d);
}

std::vector<Fixword> fixpetext(int x, int y, Fixword place, const std::string& text) {
  std::vector<Fixword> d{fixpt(x, y), place};
  std::vector<Fixword> t = fixtext(text);
  d.insert(d.end(), t.begin(), t.end());
  return fixelm(0x80a2, 0, d);
}

std::vector<Fixword> fixpeattr(const std::string& key, int x, int y, Fixword place, const std::string& value) {
  std::string k = key.substr(0, 8);
  k.resize(8, ' ');
  // Eight characters give three words from fixtext, the last being zero. The key field is exactly
  // two words, so the third is left out.
  std::vector<Fixword> kw = fixtext(k);
  std::vector<Fixword> d{kw[0], kw[1], fixpt(x, y), place};
  std::vector<Fixword> t = fixtext(value);
  d.insert(d.end(), t.begin(), t.end());
  return fixelm(0x810c, 0, d);
}

std::vector<Fixword> fixcat(std::initializer_list<std::vector<Fixword>> parts) {
  std::vector<Fixword> w;
  for (const auto& p : parts) w.insert(w.end(), p.begin(), p.end());
  return w;
}

// ---- board tables ----

std::vector<Fixlayer> fixdeflayers() {
  return {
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
}

// Blanks around the name are ignored. COMP, SOLDER and INT followed by at least one digit qualify,
// so " INT12 " is accepted while "INT" and "INTA" are not.
bool fixsiglay(const std::string& name) {
  size_t s = name.find_first_not_of(' ');
  if (s == std::string::npos) return false;
  size_t e = name.find_last_not_of(' ');
  std::string t = name.substr(s, e - s + 1);
  if (t == "COMP" || t == "SOLDER") return true;
  if (t.size() < 4 || t.compare(0, 3, "INT") != 0) return false;
  return std::all_of(t.begin() + 3, t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Fixlpm fixlpmstart() {
  Fixlpm m;
  for (int i = 0; i < 127; i++) m[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>((i >= 23 && i <= 26) ? i : 126)};
  // Neighbouring layers from 29 to 44 name each other: entry 39 gets 40 and entry 40 gets 39. The
  // second member stays 126 for them.
  for (int i = 29; i <= 43; i += 2) {
    m[i][0] = static_cast<uint8_t>(i + 1);
    m[i + 1][0] = static_cast<uint8_t>(i);
  }
  return m;
}

// Entries of existing layers are rebuilt from the names, so the swapped pairs of fixlpmstart are
// gone afterwards; entries past the layer list keep the base value. Names are judged by their
// first six characters.
Fixlpm fixrstlpm(const std::vector<Fixlayer>& layers, const Fixlpm& base) {
  Fixlpm m = base;
  for (size_t i = 0; i < layers.size() && i < 127; i++)
    m[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(fixsiglay(layers[i].name.substr(0, 6)) ? i : 126)};
  return m;
}

// The table has 64 entries for type 10 and 256 otherwise. In the larger one, entry 0 and entries
// 51 to 99 get preset values and the rest stay zero.
Fixsst fixrstsst(int16_t dbtype) {
  Fixsst s;
  s.ent.assign(dbtype == 10 ? 64 : 256, {0, 0, 0, 0});
  if (dbtype != 10) {
    s.ent[0] = {0, 126, 126, -1};
    for (int i = 51; i <= 99; i++) s.ent[i] = {0, 126, 126, -1};
  }
  s.high = 0;
  return s;
}

// Writes entries 0 to high, two words apiece, so high = 0 gives three words with the opcode. A
// high beyond the table throws from at(). oldpads depends on this layout.
std::vector<Fixword> fixsstelm(const Fixsst& sst) {
  std::vector<Fixword> w{fixop(kSsym, sst.high)};
  for (int i = 0; i <= sst.high; i++) {
    const auto& e = sst.ent.at(i);
    w.push_back({e[0], e[1]});
    w.push_back({e[2], e[3]});
  }
  return w;
}

std::vector<Fixword> fixlpmelm(const Fixlpm& lpm) {
  std::vector<Fixword> w{fixop(kLpair, 65)};
  // The 64 data words have 128 halves for 127 entries, so the last half has no entry and is zero.
  auto half = [&](int e) -> int16_t { return e >= 127 ? 0 : h16(lpm[e][0] * 256 + lpm[e][1]); };
  for (int k = 1; k <= 64; k++) w.push_back({half(2 * k - 2), half(2 * k - 1)});
  return w;
}

std::vector<Fixword> fixlpmold(const Fixlpm& lpm, int n) {
  std::vector<Fixword> w{fixop(kLpair, n)};
  for (int i = 0; i < n; i++) {
    // Entries beyond the map repeat the last one. The layer limit in fixwrite keeps n at 127 or
    // below there, so this matters for direct calls.
    const auto& e = lpm[std::min(i, 126)];
    w.push_back({h16(e[0] * 256 + e[1]), 0});
  }
  return w;
}

// ---- piece model ----

int16_t fixsimnew(Fixsim& sim, int32_t n) {
  int16_t h = h16(sim.next++);
  int32_t& held = sim.held[sim.turn];
  if (held > 0) sim.next += (held + 14) / 15 - 1;
  held = n;
  sim.turn = (sim.turn + 1) % 3;
  return h;
}

// ---- builders ----

Fixboard fixbare(const Fixhdr& hdr, int16_t dbtype, int16_t cmpcap) {
  Fixboard b;
  b.hdr = hdr;
  if (b.hdr.maker.empty()) b.hdr.maker = fixmaker;
  uint8_t* c = b.counts.data();
  fixset16(c, 24, -1);
  fixset16(c, 40, cmpcap);
  fixset16(c, 42, 400);
  fixset16(c, 44, 2500);
  fixset16(c, 46, 0x7fff);
  fixset16(c, 50, 0x7fff);
  fixset16(c, 54, 0x7fff);
  uint8_t* p = b.parms.data();
  const std::pair<int, int> defaults[] = {
      {0, 470}, {2, 23},  {4, 45},  {10, 12}, {12, 50}, {14, 50},  {16, 10},  {18, 10},
      {20, 1},  {22, 1},  {34, 1},  {36, 2},  {40, 10}, {42, 0},   {44, 0},   {46, 140},
      {48, 1},  {52, 9},  {54, 80}, {56, 2},  {58, 4},  {172, 1},  {174, 1},  {182, 0},
      {186, -1}, {196, 20}, {210, 0},
  };
  for (auto [off, v] : defaults) fixset16(p, off, v);
  // The database type goes to setting 50, where islayout and the header writer look for it.
  fixset16(p, 50, dbtype == 10 ? 10 : 20);
  b.layers = fixdeflayers();
  return b;
}

Fixboard fixempty(const Fixhdr& hdr, int16_t dbtype, int16_t cmpcap, const Fixsst* sst, const Fixlpm* lpm) {
  Fixboard b = fixbare(hdr, dbtype, cmpcap);
  Fixcmp board;
  b.cmps.push_back(board);
  // The definitions are still empty, so this is definition 0, owned by component 0.
  int d = fixnewdef(b);
  b.cmps[0].cmpdef = static_cast<int16_t>(d);
  Fixsst s = sst ? *sst : fixrstsst(dbtype);
  // Both tables go to the same definition, kind and layer, so the second fixnewpic call finds the
  // item made here and adds its block in front. The result is one item with two blocks, the layer
  // pairs first; type 10 has the symbol block alone.
  fixnewpic(b, 17, d, 126, fixsstelm(s));
  // Setting 182 repeats the highest symbol index, which the element also carries as its parameter.
  fixset16(b.parms.data(), 182, s.high);
  if (dbtype != 10) fixnewpic(b, 17, d, 126, fixlpmelm(lpm ? *lpm : fixlpmstart()));
  return b;
}

int fixnewdef(Fixboard& b) {
  Fixdef d;
  d.selfidx = static_cast<int16_t>(b.defs.size());
  b.defs.push_back(d);
  return d.selfidx;
}

int fixnewcmp(Fixboard& b, int def, int x1, int y1, int x2, int y2) {
  Fixcmp c;
  c.cmpdef = static_cast<int16_t>(def);
  c.x1 = h16(x1);
  c.y1 = h16(y1);
  c.x2 = h16(x2);
  c.y2 = h16(y2);
  c.selfidx = static_cast<int16_t>(b.cmps.size());
  b.cmps.push_back(c);
  return c.selfidx;
}

int fixnewnet(Fixboard& b, const std::string& name) {
  Fixnet n;
  n.name = fixnam8(name);
  n.selfidx = static_cast<int16_t>(b.nets.size());
  b.nets.push_back(n);
  return n.selfidx;
}

int fixnewpin(Fixboard& b, int cmp, const std::string& name, int x, int y, int type, int layer) {
  Fixpin p;
  p.name = fixnam8(name);
  p.x = h16(x);
  p.y = h16(y);
  p.type = static_cast<uint8_t>(type);
  p.layer = static_cast<uint8_t>(layer);
  p.cmp = static_cast<int16_t>(cmp);
  p.selfidx = static_cast<int16_t>(b.pins.size());
  b.pins.push_back(p);
  // The link is taken after the push, as pointers into the pins would not survive a reallocation.
  // Walking to the end keeps the component's chain in order of creation.
  int16_t* link = &b.cmps.at(cmp).firstpin;
  while (*link >= 0) link = &b.pins.at(*link).nxtcpin;
  *link = p.selfidx;
  return p.selfidx;
}

// The pin goes to the front, so the chain runs from the last linked pin to the first. It must not
// be on a net yet, because nxtnpin is overwritten and the former chain would lose its
// continuation.
void fixlnkpin(Fixboard& b, int net, int pin) {
  Fixpin& p = b.pins.at(pin);
  Fixnet& n = b.nets.at(net);
  p.net = n.selfidx;
  p.nxtnpin = n.firstpin;
  n.firstpin = static_cast<int16_t>(pin);
}

// Looks for an item of this layer on the owner's chain and adds the elements to it as a new front
// block; a new item is made when there is none. The returned index may therefore belong to an item
// that already existed.
int fixnewpic(Fixboard& b, int kind, int owner, int layer, const std::vector<Fixword>& elems) {
  int16_t* head = chainhead(b, kind, owner);
  // These kinds must match exactly, since 9, 10 and 18 live on one chain. For kinds 6 and 17 the
  // layer alone decides.
  bool bykind = kind == 9 || kind == 10 || kind == 18 || kind == 11;
  int16_t* link = head;
  while (*link >= 0) {
    Fixitem& it = b.items.at(*link);
    if (it.layer == layer && (!bykind || it.kind == kind)) {
      int found = *link;
      addblock(b, found, elems);
      return found;
    }
    link = &it.nxtpic;
  }
  int16_t oldhead = *head;
  int item = newitem(b, kind, owner, layer);
  // newitem may have moved the items; find the chain again.
  head = chainhead(b, kind, owner);
  // Net items are put at the front of their chain, while items of the other owners are appended at
  // the end.
  if (kind == 11) {
    b.items[item].nxtpic = oldhead;
    *head = static_cast<int16_t>(item);
  } else {
    link = head;
    while (*link >= 0) link = &b.items.at(*link).nxtpic;
    *link = static_cast<int16_t>(item);
  }
  addblock(b, item, elems);
  return item;
}

// The name item is not part of a chain; namepic refers to it directly. A second call for the same
// definition overwrites that reference.
int fixputdnm(Fixboard& b, int def, const std::string& name) {
  int item = newitem(b, 12, def, 0);
  b.defs.at(def).namepic = static_cast<int16_t>(item);
  addblock(b, item, fixpename(name));
  return item;
}

int fixptcnam(Fixboard& b, int cmp, int layer, const std::vector<Fixword>& elems) {
  int item = newitem(b, 16, cmp, layer);
  b.cmps.at(cmp).namepic = static_cast<int16_t>(item);
  addblock(b, item, elems);
  return item;
}

// The result is the number of the new layer. fixwrite refuses boards with more than 127 layers.
int fixaddlay(Fixboard& b, const std::string& name, int color, int cls) {
  b.layers.push_back({name, static_cast<int16_t>(color), static_cast<int16_t>(cls)});
  return static_cast<int>(b.layers.size()) - 1;
}

void fixasloaded(Fixboard& b) {
  // This also moves b.sim to the state after a load, so blocks added later get the handles that
  // follow the loaded ones.
  auto h = loadhandles(b, &b.sim);
  for (size_t i = 0; i < b.items.size(); i++) {
    Fixitem& it = b.items[i];
    if (it.selfidx < 0) continue;
    it.firstblk.reset();
    it.nblocks.reset();
    for (Fixblock& k : it.blocks) {
      k.seq.reset();
      k.tail.reset();
    }
  }
  // Free lists rebuilt upwards: each deleted slot's first word takes the
  // previous head of its type's list.
  int16_t head = -1;
  // Component 0 is the board itself and is left out. With slots 2 and 5 deleted, slot 2 receives
  // -1 and slot 5 receives 2.
  for (size_t i = 1; i < b.cmps.size(); i++)
    if (b.cmps[i].selfidx < 0) { b.cmps[i].namepic = head; head = static_cast<int16_t>(i); }
  head = -1;
  for (size_t i = 0; i < b.defs.size(); i++)
    if (b.defs[i].selfidx < 0) { b.defs[i].defattr = head; head = static_cast<int16_t>(i); }
  head = -1;
  for (size_t i = 0; i < b.items.size(); i++)
    if (b.items[i].selfidx < 0) { b.items[i].firstblk = head; head = static_cast<int16_t>(i); }
  head = -1;
  for (size_t i = 0; i < b.nets.size(); i++)
    if (b.nets[i].selfidx < 0) {
      // A net record begins with its name, so the link occupies the first two name bytes, low byte
      // first. Pins are treated the same way below.
      b.nets[i].name[0] = static_cast<uint8_t>(head & 0xff);
      b.nets[i].name[1] = static_cast<uint8_t>((head >> 8) & 0xff);
      head = static_cast<int16_t>(i);
    }
  head = -1;
  for (size_t i = 0; i < b.pins.size(); i++)
    if (b.pins[i].selfidx < 0) {
      b.pins[i].name[0] = static_cast<uint8_t>(head & 0xff);
      b.pins[i].name[1] = static_cast<uint8_t>((head >> 8) & 0xff);
      head = static_cast<int16_t>(i);
    }
}

// ---- parts ----

int fixaddpart(Fixboard& b, const Fixpart& p) {
  int c = static_cast<int>(b.cmps.size());
  int d = static_cast<int>(b.defs.size());
  Fixcmp cmp = p.cmp;
  cmp.namepic = -1;
  cmp.cmpdef = static_cast<int16_t>(d);
  cmp.firstpin = -1;
  cmp.firstpic = -1;
  cmp.selfidx = static_cast<int16_t>(c);
  Fixdef def = p.def;
  def.namepic = -1;
  def.firstpic = -1;
  def.parmpic = -1;
  def.selfidx = static_cast<int16_t>(d);
  // Items are pushed one after another, so the next link is simply the own index plus one and the
  // last gets -1. The calls below fix the numbering: definition items, then parameter items, then
  // component items.
  auto chain = [&](const std::vector<Fixpic>& pics, int owner) -> int16_t {
    if (pics.empty()) return -1;
    int16_t first = static_cast<int16_t>(b.items.size());
    for (size_t i = 0; i < pics.size(); i++) {
      Fixitem it;
      it.kind = pics[i].kind;
      it.layer = pics[i].layer;
      it.owner = static_cast<int16_t>(owner);
      it.selfidx = static_cast<int16_t>(b.items.size());
      it.nxtpic = i + 1 < pics.size() ? static_cast<int16_t>(it.selfidx + 1) : -1;
      it.blocks = pics[i].blocks;
      b.items.push_back(it);
    }
    return first;
  };
  def.firstpic = chain(p.defpics, d);
  def.parmpic = chain(p.parmpics, d);
  cmp.firstpic = chain(p.cmppics, c);
  for (size_t i = 0; i < p.pins.size(); i++) {
    Fixpin pin = p.pins[i];
    pin.selfidx = static_cast<int16_t>(b.pins.size());
    pin.cmp = static_cast<int16_t>(c);
    pin.net = -1;
    pin.nxtnpin = -1;
    pin.nxtcpin = i + 1 < p.pins.size() ? static_cast<int16_t>(pin.selfidx + 1) : -1;
    if (i == 0) cmp.firstpin = pin.selfidx;
    b.pins.push_back(pin);
  }
  // The records are pushed once their chain heads are set. Nothing above adds components or
  // definitions, so the indices c and d taken at the start still hold.
  b.cmps.push_back(cmp);
  b.defs.push_back(def);
  return c;
}

// ---- writers ----

std::array<uint8_t, 320> fixhdrbytes(const Fixhdr& h, int16_t dbtype, int version) {
  // A raw header replaces the composed one entirely, including its type and version text.
  if (h.raw) return *h.raw;
  std::array<uint8_t, 320> out{};
  char buf[256];
  hdrline(out, 0, h.maker);
  std::snprintf(buf, sizeof buf, "%s %s file version : %4.2f", dbtype == 10 ? "QUENDAL " : "BORVENTA",
                h.fileword.c_str(), version / 100.0);
  hdrline(out, 1, buf);
  hdrline(out, 2, h.fileword + " saved as : " + h.path);
  // Hours 13 to 23 become 1 to 11, while 0 and 12 stay as they are. The month index wraps, so 1
  // gives Jan and 12 gives Dec.
  int hour12 = h.hour > 12 ? h.hour - 12 : h.hour;
  std::snprintf(buf, sizeof buf, "%s. %d, %d        %2d:%02d %s", kMonths[(h.month + 11) % 12], h.day, h.year,
                hour12, h.minute, h.hour >= 12 ? "p.m." : "a.m.");
  hdrline(out, 3, buf);
  return out;
}

std::vector<uint8_t> fixwrite(const Fixboard& b0, int version, Fixmap* map) {
  if (version != 103 && version != 102 && version != 101 && version != 100 && version != 3)
    throw std::invalid_argument("fixwrite: version");
  if (b0.layers.size() > 127) throw std::invalid_argument("fixwrite: more than 127 layers");
  // The version changes and the counts go into a copy, so the caller can write one board in
  // several versions.
  Fixboard b = b0;
  bool old = version < 103;
  bool layout = islayout(b);
  // Has to come before oldlpairs, which takes the length of the old element from this setting.
  fixset16(b.parms.data(), 4, static_cast<int32_t>(b.layers.size()));
  if (version == 101 && layout) oldlpairs(b);
  if (version == 100 || version == 3) oldpads(b);

  std::vector<uint8_t> f;
  auto hdr = fixhdrbytes(b.hdr, fixval16(b.parms.data(), 50), version);
  f.insert(f.end(), hdr.begin(), hdr.end());
  if (f.size() != kVersion) throw std::logic_error("fixwrite: header size");
  put16(f, version);
  if (f.size() != kCounts) throw std::logic_error("fixwrite: counts offset");
  uint8_t* c = b.counts.data();
  // The counts are slot counts and include deleted records, since those occupy space in the file
  // too.
  fixset16(c, 26, static_cast<int32_t>(b.cmps.size()));
  fixset16(c, 28, static_cast<int32_t>(b.defs.size()));
  fixset16(c, 30, static_cast<int32_t>(b.items.size()));
  fixset16(c, 34, static_cast<int32_t>(b.nets.size()));
  fixset16(c, 36, static_cast<int32_t>(b.pins.size()));
  f.insert(f.end(), b.counts.begin(), b.counts.end());
  if (f.size() != kParms) throw std::logic_error("fixwrite: settings offset");
  f.insert(f.end(), b.parms.begin(), b.parms.end());
  if (f.size() != kLayers) throw std::logic_error("fixwrite: layer table offset");
  // The table has a fixed 127 entries, with unused ones zero. An entry is 7 name bytes, two 16-bit
  // values at 7 and 9, and a last byte of zero.
  for (size_t i = 0; i < 127; i++) {
    uint8_t e[12] = {};
    if (i < b.layers.size()) {
      const Fixlayer& l = b.layers[i];
      for (size_t k = 0; k < 7 && k < l.name.size(); k++) e[k] = static_cast<uint8_t>(l.name[k]);
      fixset16(e, 7, l.color);
      fixset16(e, 9, l.cls);
    }
    f.insert(f.end(), e, e + 12);
  }

  if (f.size() != kRecords) throw std::logic_error("fixwrite: records offset");
  Fixmap m;
  // Before version 103, component, definition and net records lack the closing self index and are
  // 2 bytes shorter. Item and pin records keep 16 and 30 bytes in every version.
  size_t short2 = old ? 2 : 0;
  m.cmps = kRecords;
  m.defs = m.cmps + static_cast<uint32_t>(b.cmps.size() * (20 - short2));
  m.items = m.defs + static_cast<uint32_t>(b.defs.size() * (20 - short2));
  m.nets = m.items + static_cast<uint32_t>(b.items.size() * 16);
  m.pins = m.nets + static_cast<uint32_t>(b.nets.size() * (26 - short2));
  m.data = m.pins + static_cast<uint32_t>(b.pins.size() * 30);
  uint32_t pos = m.data;
  m.itemdata.assign(b.items.size(), 0);
  m.blocks.assign(b.items.size(), {});
  // Block positions are worked out before anything is written, because item records refer to data
  // that follows them. Deleted items take no room in the data area.
  for (size_t i = 0; i < b.items.size(); i++) {
    if (b.items[i].selfidx < 0) continue;
    m.itemdata[i] = b.items[i].blocks.empty() ? 0 : pos;
    for (const Fixblock& k : b.items[i].blocks) {
      m.blocks[i].push_back(pos);
      pos += static_cast<uint32_t>(blkwords(k)) * 4;
    }
  }
  m.end = pos;
  // Handles depend on block sizes, so they are computed after the conversions above have changed
  // the elements.
  auto handles = loadhandles(b);

  for (size_t i = 0; i < b.cmps.size(); i++) {
    Fixcmp r = b.cmps[i];
    // Old component records have no self index to show a deletion, so a deleted slot gets a zero
    // box instead. Definitions are marked with zero scales and nets with xmin 0x7fff.
    if (old && i != 0 && r.selfidx < 0) r.x1 = r.y1 = r.x2 = r.y2 = 0;
    put16(f, r.namepic); put16(f, r.cmpdef);
    put16(f, r.x1); put16(f, r.y1); put16(f, r.x2); put16(f, r.y2);
    put8(f, r.flags); put8(f, r.orient);
    put16(f, r.firstpin); put16(f, r.firstpic);
    if (!old) put16(f, r.selfidx);
  }
  for (const Fixdef& d0 : b.defs) {
    Fixdef r = d0;
    if (old && r.selfidx < 0) r.xscale = r.yscale = 0;
    put16(f, r.defattr); put16(f, r.xscale); put16(f, r.yscale);
    put8(f, r.defflags); put8(f, r.defkind);
    put16(f, r.namepic); put16(f, r.firstpic); put16(f, r.parmpic);
    put16(f, r.originx); put16(f, r.originy);
    if (!old) put16(f, r.selfidx);
  }
  for (size_t i = 0; i < b.items.size(); i++) {
    const Fixitem& r = b.items[i];
    bool live = r.selfidx >= 0;
    // An explicit value wins; otherwise a live item gets the handle of its first block and the
    // rest get -1. For deleted items the explicit value is the free-list link set by fixasloaded.
    int16_t first = r.firstblk ? *r.firstblk : (live && !handles[i].empty() ? handles[i][0] : int16_t(-1));
    put16(f, first);
    if (!old) {
      size_t o = f.size();
      f.resize(o + 4);
      fixput32(f, o, r.dataoff ? *r.dataoff : static_cast<int32_t>(m.itemdata[i]));
    } else {
      int32_t index = 0;
      if (r.dataoff) index = *r.dataoff;
      else if (live) index = static_cast<int32_t>((m.itemdata[i] - m.data) / 4);
      // The old form stores a word index from the start of the data area in two signed halves. Up
      // to 32767 it fits the second half; beyond that the second half is 0x8001 and the first
      // holds the excess over 32767, so 40000 is stored as 7233 and 0x8001.
      if (index > 32767) { put16(f, index - 32767); put16(f, 0x8001); }
      else { put16(f, 0); put16(f, index); }
    }
    put8(f, r.layer); put8(f, r.kind);
    put16(f, r.nblocks ? *r.nblocks : static_cast<int32_t>(r.blocks.size()));
    put16(f, r.owner); put16(f, r.nxtpic);
    // Old files carry the item's own index or -99 for a deleted one, whereas version 103 writes
    // selfidx unchanged. Pins follow the same rule.
    put16(f, old ? (live ? static_cast<int32_t>(i) : -99) : r.selfidx);
  }
  for (const Fixnet& n0 : b.nets) {
    Fixnet r = n0;
    if (old && r.selfidx < 0) r.xmin = 0x7fff;
    putname(f, r.name); put8(f, r.r8); put8(f, r.r9);
    put16(f, r.firstpic); put16(f, r.firstpin);
    put16(f, r.xmin); put16(f, r.ymin); put16(f, r.xmax); put16(f, r.ymax);
    put16(f, r.r22);
    if (!old) put16(f, r.selfidx);
  }
  for (size_t i = 0; i < b.pins.size(); i++) {
    const Fixpin& r = b.pins[i];
    // In layout files up to version 101 the pin type is stored multiplied by 4, so type 1 appears
    // as 4.
    uint8_t type = (version <= 101 && layout) ? static_cast<uint8_t>(r.type * 4) : r.type;
    putname(f, r.name);
    put16(f, r.x); put16(f, r.y);
    put8(f, r.flags); put8(f, r.r13); put8(f, type); put8(f, r.layer); put8(f, r.r16); put8(f, r.r17);
    put16(f, r.net); put16(f, r.nxtnpin); put16(f, r.cmp); put16(f, r.nxtcpin); put16(f, r.r26);
    put16(f, old ? (r.selfidx >= 0 ? static_cast<int32_t>(i) : -99) : r.selfidx);
  }
  if (f.size() != m.data) throw std::logic_error("fixwrite: record area size");

  for (size_t i = 0; i < b.items.size(); i++) {
    const Fixitem& it = b.items[i];
    if (it.selfidx < 0) continue;
    for (size_t j = 0; j < it.blocks.size(); j++) {
      const Fixblock& k = it.blocks[j];
      // Raw words are written as they are, without header, sequence or end word, which allows
      // blocks with deliberate framing.
      if (k.raw) {
        for (Fixword w : *k.raw) putw(f, w);
        continue;
      }
      int32_t n = blkwords(k);
      bool last = j + 1 == it.blocks.size();
      putw(f, fixop(kBlkhd, n));
      putw(f, fixop(kBlkseq, k.seq ? *k.seq : static_cast<int32_t>(j + 1)));
      for (Fixword w : k.elems) putw(f, w);
      // Without an explicit tail, the last block names its item and the others name the handle of
      // the next block. The opcode below follows the block's position even if the tail was set by
      // hand.
      int32_t tail = k.tail ? *k.tail : (last ? static_cast<int32_t>(i) : handles[i][j + 1]);
      putw(f, fixop(last ? kBlkend : kBlklnk, tail));
    }
  }
  if (f.size() != m.end) throw std::logic_error("fixwrite: data area size");
  f.insert(f.end(), b.trailer.begin(), b.trailer.end());
  if (map) *map = m;
  return f;
}

// Returns the first differing offset at or after from, or -1 if there is none. If one buffer is a
// prefix of the other the shorter length is returned, so equal starts of 10 and 12 bytes give 10.
long fixcmp(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t from) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = from; i < n; i++)
    if (a[i] != b[i]) return static_cast<long>(i);
  if (a.size() != b.size()) return static_cast<long>(std::max(n, from));
  return -1;
}

std::string fixwhere(const Fixmap& m, size_t off, int version) {
  auto at = [](const char* what, size_t base, size_t rec, size_t off) {
    return std::string(what) + " " + std::to_string((off - base) / rec) + "+" + std::to_string((off - base) % rec);
  };
  size_t short2 = version < 103 ? 2 : 0;
  if (off < kVersion) return "header line " + std::to_string(off / 80 + 1) + " column " + std::to_string(off % 80);
  if (off < kCounts) return "version";
  if (off < kParms) return "counts+" + std::to_string(off - kCounts);
  if (off < kLayers) return "settings+" + std::to_string(off - kParms);
  if (off < kRecords) return at("layer", kLayers, 12, off);
  if (off < m.defs) return at("component", m.cmps, 20 - short2, off);
  if (off < m.items) return at("definition", m.defs, 20 - short2, off);
  if (off < m.nets) return at("item", m.items, 16, off);
  if (off < m.pins) return at("net", m.nets, 26 - short2, off);
  if (off < m.data) return at("pin", m.pins, 30, off);
  if (off >= m.end) return "trailer+" + std::to_string(off - m.end);
  for (size_t i = 0; i < m.blocks.size(); i++)
    for (size_t j = 0; j < m.blocks[i].size(); j++) {
      size_t start = m.blocks[i][j];
      size_t stop = j + 1 < m.blocks[i].size() ? m.blocks[i][j + 1] : m.end;
      // The last block of an item ends where the next item that has blocks begins, so items
      // without blocks are skipped. If none follows, the data end remains the limit.
      for (size_t k = i + 1; k < m.blocks.size() && stop == m.end; k++)
        if (!m.blocks[k].empty()) stop = m.blocks[k][0];
      if (off >= start && off < stop)
        return "item " + std::to_string(i) + " block " + std::to_string(j) + " word " +
               std::to_string((off - start) / 4) + ((off - start) % 4 < 2 ? " a" : " b");
    }
  return "data+" + std::to_string(off - m.data);
}

std::vector<uint8_t> fixemptybytes(const Fixhdr& hdr, int16_t dbtype, int16_t cmpcap) {
  return fixwrite103(fixempty(hdr, dbtype, cmpcap));
}

// The base is taken by value, so the added part does not show up in the caller's board.
std::vector<uint8_t> fixwriteprt(Fixboard base, const Fixpart& p, int version, Fixmap* map) {
  fixaddpart(base, p);
  return fixwrite(base, version, map);
}

std::vector<uint8_t> fixwritelib(const Fixboard& body, const std::vector<Fixlibent>& ents) {
  std::vector<uint8_t> f = fixwrite103(body);
  size_t dir = f.size();
  f.resize(dir + 10, 0);
  // This field holds the number of entries minus one, so an empty directory stores -1.
  fixput16(f, dir + 6, static_cast<int32_t>(ents.size()) - 1);
  for (const Fixlibent& e : ents) {
    uint8_t rec[34] = {};
    for (size_t k = 0; k < 12 && k < e.name.size(); k++) rec[k] = static_cast<uint8_t>(e.name[k]);
    for (size_t k = 0; k < 20 && k < e.text.size(); k++) rec[12 + k] = static_cast<uint8_t>(e.text[k]);
    fixset16(rec, 32, e.index);
    f.insert(f.end(), rec, rec + 34);
  }
  size_t o = f.size();
  f.resize(o + 4);
  // The file ends with the directory's offset, which lets a reader find it from the last four
  // bytes. A body of 5000 bytes with two entries has them at 5010 and 5044 and this value at 5078.
  fixput32(f, o, static_cast<int64_t>(dir));
  return f;
}

// ---- samples ----

Fixpart fixsamplepart() {
  Fixpart p;
  p.cmp.x1 = 1000;
  p.cmp.y1 = 2000;
  p.cmp.x2 = 1160;
  p.cmp.y2 = 2060;
  p.def.defattr = 3;
  p.def.originx = 1000;
  p.def.originy = 2000;
  Fixpin a;
  a.name = fixnam8("1");
  a.x = 1020;
  a.y = 2030;
  a.type = 1;
  a.layer = 0;
  Fixpin b2 = a;
  b2.name = fixnam8("2");
  b2.x = 1140;
  p.pins = {a, b2};
  Fixblock pads;
  pads.elems = fixcat({fixelm(0x80a6, 0, {fixpt(1000, 2010), fixpt(1040, 2050), fixpt(1120, 2010), fixpt(1160, 2050)})});
  Fixblock silk;
  silk.elems = fixcat({fixelm(0x80a8, 0x0a00, {fixpt(1000, 2000), fixpt(1160, 2000), fixpt(1160, 2060),
                                               fixpt(1000, 2060), fixpt(1000, 2000)}),
                       fixpetext(1060, 2070, fixplace(0, 50, 0), "R0805")});
  p.defpics = {{9, 0, {pads}}, {9, 39, {silk}}};
  // Pin names as plain 8-byte fields, blank-padded.
  Fixblock parm;
  parm.elems = {fixop(0x808f, 0)};
  for (const char* n : {"1       ", "2       "}) {
    // Eight characters fill two words; the third word from fixbytes is zero and is left out, so
    // the names follow one another without gaps.
    std::vector<Fixword> w = fixbytes(std::string(n, 8));
    parm.elems.push_back(w[0]);
    parm.elems.push_back(w[1]);
  }
  p.parmpics = {{17, 126, {parm}}};
  return p;
}

// The order of the calls fixes the record numbers. Unlike in fixsamplepart, shapes and pins are
// relative to the component, so pin 1 at 20, 30 of a part placed at 1000, 2000 lies at 1020, 2030,
// where the net's line starts.
Fixboard fixsample(const Fixhdr& hdr) {
  Fixboard b = fixempty(hdr);
  int d = fixnewdef(b);
  b.defs[d].defattr = 3;
  b.defs[d].originx = 0;
  b.defs[d].originy = 0;
  fixputdnm(b, d, "R0805");
  fixnewpic(b, 9, d, 0, fixelm(0x80a6, 0, {fixpt(0, 10), fixpt(40, 50), fixpt(120, 10), fixpt(160, 50)}));
  fixnewpic(b, 9, d, 39,
            fixcat({fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}),
                    fixpetext(60, 70, fixplace(0, 50, 0), "R0805")}));
  int r1 = fixnewcmp(b, d, 1000, 2000, 1160, 2060);
  int r2 = fixnewcmp(b, d, 3000, 2000, 3160, 2060);
  fixptcnam(b, r1, 43, fixrefdes(0, 0, fixpt(0, 0), "R1"));
  fixptcnam(b, r2, 43, fixrefdes(0, 0, fixpt(0, 0), "R2"));
  fixnewpic(b, 6, r1, 21, fixpeattr("VALUE", 80, 30, fixplace(0, 50, 0x1b), "10K"));
  int p11 = fixnewpin(b, r1, "1", 20, 30, 1, 0);
  int p12 = fixnewpin(b, r1, "2", 140, 30, 1, 0);
  int p21 = fixnewpin(b, r2, "1", 20, 30, 1, 0);
  int p22 = fixnewpin(b, r2, "2", 140, 30, 1, 0);
  int gone = fixnewnet(b, "OLD");
  int gnd = fixnewnet(b, "GND");
  int vcc = fixnewnet(b, "VCC");
  // fixlnkpin puts pins in front, so this chain runs from p21 to p11.
  fixlnkpin(b, gnd, p11);
  fixlnkpin(b, gnd, p21);
  fixlnkpin(b, vcc, p12);
  fixlnkpin(b, vcc, p22);
  fixnewpic(b, 11, gnd, 23, fixelm(0x809e, 12 << 8, {fixpt(1020, 2030), fixpt(3020, 2030)}));
  b.nets[gnd].xmin = 1020;
  b.nets[gnd].ymin = 2030;
  b.nets[gnd].xmax = 3020;
  b.nets[gnd].ymax = 2030;
  b.nets[vcc].xmin = 1140;
  b.nets[vcc].ymin = 2030;
  b.nets[vcc].xmax = 3140;
  b.nets[vcc].ymax = 2030;
  // Setting the top bit makes selfidx negative, which marks net 0 as deleted while the slot and
  // the numbers of the later nets stay in place.
  b.nets[gone].selfidx = static_cast<int16_t>(gone | 0x8000);
  // The text belongs to the definition of component 0, the board itself, not to one of the placed
  // parts.
  fixnewpic(b, 9, b.cmps[0].cmpdef, 19, fixpetext(500, 500, fixplace(0, 80, 0), "SAMPLE BOARD"));
  return b;
}

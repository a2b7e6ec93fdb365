// Fixture writer: the bytes of board database files, part files and part
// libraries, assembled field by field from a compact description.
//
// It shares no code with boarddb/ on purpose: tests load its files through
// the library and compare the library's saves with its bytes, so the two
// check each other. It has its own little-endian helpers and its own copy of
// every layout table, and it writes what it is told: indices, links and
// sentinels come from the description (the fix* builders below fill them the
// way the library's creation routines do).
//
// File layout as written here (all numbers little-endian, 16-bit signed;
// offsets in bytes):
//
//   0     320  text header, four lines of 80 bytes. Lines 1-3: text padded
//              with blanks to 78, then LF CR. Line 4: padded to 77, then
//              LF CR 0x1A. Each text is cut to its width.
//                1  maker line (Fixhdr::maker)
//                2  "%s %s file version : %4.2f": "BORVENTA" (type 20) or
//                   "QUENDAL " (type 10), the file word ("Database"),
//                   version / 100 (1.03 for 103)
//                3  "%s saved as : %-s": file word, path
//                4  "%-s. %d, %d        %2d:%02d a.m." (p.m. from 12:00;
//                   hours 13-23 less 12, 0 and 12 as they are)
//   320     2  version word: 103, 102, 101, 100 or 3
//   322    62  counts: 24 -1; 26 components, 28 definitions, 30 items,
//              34 nets, 36 pins, each the number of records stored (the
//              writer sets these five); 40 component capacity (700/1500),
//              42 definitions (400), 44 nets (2500); 46, 50, 54 0x7fff;
//              everything else carried (0 in a new database)
//   384   290  settings: 4 laycount (the writer sets it to the number of
//              layers described), 50 database type, 182 highest special
//              symbol in use; defaults in fixbare()
//   674  1524  layer table: 127 entries of 12 bytes: name[7] NUL-terminated
//              (zero-filled), colour at 7, class at 9, 0 at 11
//   2198       records, from slot 0, in this order:
//                components  20: namepic 0, cmpdef 2, box 4..10, flags 12,
//                            orient 13, firstpin 14, firstpic 16, selfidx 18
//                definitions 20: defattr 0, xscale 2, yscale 4, defflags 6,
//                            defkind 7, namepic 8, firstpic 10, parmpic 12,
//                            originx 14, originy 16, selfidx 18
//                items       16: firstblk 0, dataoff 2 (32-bit), layer 6,
//                            kind 7, nblocks 8, owner 10, nxtpic 12, selfidx 14
//                nets        26: name[8] 0, reserved 8, 9, firstpic 10,
//                            firstpin 12, xmin..ymax 14..20, reserved 22,
//                            selfidx 24
//                pins        30: name[8] 0, x 8, y 10, flags 12, reserved 13,
//                            type 14, layer 15, reserved 16, 17, net 18,
//                            nxtnpin 20, cmp 22, nxtcpin 24, reserved 26,
//                            selfidx 28
//              then the data blocks of every live item (selfidx >= 0), items
//              in slot order, each item's blocks in chain order; a block is
//              (0x8003, n) (0x8006, seq) elements... and a last word
//              (0x8004, handle of the next block) or (0x8005, item index).
//              An item's dataoff is the offset of its first block's header.
//
// Older versions (fixwrite with 102, 101, 100 or 3) write the same
// description in the older forms:
//   - components, definitions and nets end before selfidx (18, 18, 24 bytes);
//     a deleted one is marked by its fields instead: a component other than
//     slot 0 gets an all-zero box, a definition scales 0 and 0, a net xmin
//     0x7fff; a deleted item or pin has selfidx -99, a live one its slot.
//     (So a live net with xmin 0x7fff, a live component with a zero box or a
//     live definition with both scales 0 reads back as deleted: the old
//     format cannot say otherwise.) Header line 2 shows version / 100.
//   - an item's data position is the index in element words of its first
//     block header from the start of the data area (the byte after the last
//     pin record), in the word at offset 4; above 32767 the word at 4 is
//     0x8001 and the word at 2 holds index - 32767; otherwise the word at 2
//     is 0 (the format leaves it open; 0 is our reading).
//   - layout boards (type other than 10) of version 101 and below: pin types
//     times 4 (byte wrap).
//   - version 101, layout: every layer-pair element (0x8170, 65) of a kind-17
//     item on layer 126 is written in the old form (0x8170, laycount) with
//     one word per layer, first half partner x 256 + signal byte, second
//     half 0.
//   - versions 100 and 3: every special symbol element (0x816f, n) of a
//     kind-17 item on layer 126 leaves its block and goes into the pad table
//     of settings bytes 176..275: pair j (j = 0..24) at 176 + 4j holds (word 1,
//     word 0) of entry j, zero past n (the whole 100 bytes are overwritten);
//     entries above 24 are lost. A block left without elements is dropped
//     when its item keeps another block, else it stays as an empty block
//     (header, sequence and end word only). A layer-pair element stays in
//     the current form.
//   - arcs, element 0x8094 and the schematic elements are carried as
//     described: put PEARCOLD (0x80a4) triples and the old table forms into
//     the description where an old file should hold them.
//
// Block handles. A handle is the index of a block's first 66-byte piece in
// the library's store, so the stored firstblk and link words depend on the
// order in which the library allocated pieces. Two rules are modelled
// (Fixsim): every block is created (or loaded) into the next of three cache
// buffers in turn; its first piece is allocated first, and then the buffer's
// previous block, when there was one, is scattered, taking
// ceil(n / 15) - 1 further pieces. This is what the library does while it
// only creates blocks (dminit, fixnew* below) and while it loads a version-103
// file whose blocks are at most 1050 words. The builders record the creation
// handles in the description; anything left unset is written as a load of
// that file would leave it (fixasloaded() makes a description match what
// saving it again after a load writes).
//
// Readings taken where the layouts leave a choice:
//   - The two board tables are one kind-17 item on layer 126 owned by
//     definition 0 (dmnewpic stores kind 17 under the component's
//     definition), its blocks in chain order: the layer-pair map (68 words,
//     sequence 2, linked to handle 0) then the special symbol table (6 words
//     for an empty board, sequence 1, end word naming item 0); firstblk 1,
//     nblocks 2. An empty layout board is 2550 bytes.
//   - The maker line is Fixhdr::maker (fixmaker by default); it must equal
//     the library's notice line for a byte-for-byte comparison.
//   - Component capacity 1500 (the stand-in offers expanded memory by
//     default); pass 700 for a conventional-memory run.
//   - PENAME text: plain bytes in memory order, NUL-terminated, zero-filled
//     to whole words: k / 4 + 1 words for k characters.
//   - Library: the directory follows the database image directly; its
//     10-byte header is zero except the last-entry index at 6; names and
//     texts are NUL-padded; the 4-byte directory offset ends the file.
//   - Part file (dmwrtprt's order): component 0, definition 0, the
//     definition's picture items, its parameter items, the component's
//     items, then the pins chained from 0 with no nets. Items are owned by
//     their real owner index (0 in a part file), each chain linked to the
//     next record and ended with -1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One element word: two signed 16-bit halves.
struct Fixword {
  int16_t a = 0;  // first half (opcode, x, or packed characters 1-2)
  int16_t b = 0;  // second half (parameter, y, or packed characters 3-4)
  bool operator==(const Fixword&) const = default;
};

// One stored data block.
struct Fixblock {
  std::vector<Fixword> elems;                // element words between the frame
  std::optional<int16_t> seq;                // PEBLKSEQ parameter; unset: 1, 2, ... in chain order
  std::optional<int16_t> tail;               // parameter of the last word; unset: next handle or the item
  std::optional<std::vector<Fixword>> raw;   // the whole block as stored, frame included (hostile blocks)
};

// Records, field by field; defaults are those of a new record.
struct Fixcmp {
  int16_t namepic = -1;   // kind-16 name item
  int16_t cmpdef = -1;    // definition
  int16_t x1 = 0;         // placement box
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  uint8_t flags = 0;      // 0x80 pad-stack holder
  uint8_t orient = 0;     // orientation code
  int16_t firstpin = -1;  // first pin
  int16_t firstpic = -1;  // first kind-6 item
  int16_t selfidx = 0;    // own index, | 0x8000 when deleted
};

struct Fixdef {
  int16_t defattr = 255;         // part-type code
  int16_t xscale = 100;          // percent
  int16_t yscale = 100;
  uint8_t defflags = 0;          // bit 0 SMD, 1 flipped, 2 alnum pins, 3 texts in 0x8091
  uint8_t defkind = 0;           // fine rotation in degrees
  int16_t namepic = -1;          // kind-12 name item
  int16_t firstpic = -1;         // first picture item (kinds 9, 10, 18)
  int16_t parmpic = -1;          // first parameter item (kind 17)
  int16_t originx = -32767;      // 0x8001: unset
  int16_t originy = -32767;
  int16_t selfidx = 0;
};

struct Fixitem {
  std::optional<int16_t> firstblk;   // unset: the handle after a load (-1 for a deleted item)
  std::optional<int32_t> dataoff;    // unset: offset of the first block (0 for a deleted item)
  uint8_t layer = 0;                 // layer number
  uint8_t kind = 0;                  // 6, 9, 10, 11, 12, 16, 17, 18
  std::optional<int16_t> nblocks;    // unset: number of blocks
  int16_t owner = -1;                // component, definition or net by kind
  int16_t nxtpic = -1;               // next item of the owner's chain
  int16_t selfidx = 0;
  std::vector<Fixblock> blocks;      // in chain order; none for a deleted item
};

struct Fixnet {
  std::array<uint8_t, 8> name{0, ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // net name
  uint8_t r8 = 0;              // reserved bytes 8 and 9
  uint8_t r9 = 0;
  int16_t firstpic = -1;       // first kind-11 item
  int16_t firstpin = -1;       // first pin of the net
  int16_t xmin = 0x7fff;       // extent of the net's pictures
  int16_t ymin = 0x7fff;
  int16_t xmax = -32767;
  int16_t ymax = -32767;
  int16_t r22 = -1;            // reserved word 22
  int16_t selfidx = 0;
};

struct Fixpin {
  std::array<uint8_t, 8> name{0, ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // pin number
  int16_t x = 0x7fff;          // relative to the component
  int16_t y = 0x7fff;
  uint8_t flags = 0;           // bit 1 connected by the net-list loader
  uint8_t r13 = 0;             // reserved byte 13
  uint8_t type = 0;            // special symbol entry (current form; x4 below 102 on write)
  uint8_t layer = 0;           // pin layer
  uint8_t r16 = 0;             // reserved bytes 16 and 17
  uint8_t r17 = 0;
  int16_t net = -1;            // net
  int16_t nxtnpin = -1;        // next pin of the net
  int16_t cmp = -1;            // owning component
  int16_t nxtcpin = -1;        // next pin of the component
  int16_t r26 = -1;            // reserved word 26
  int16_t selfidx = 0;
};

// One layer table entry.
struct Fixlayer {
  std::string name;   // up to 7 bytes written; 7 leaves no NUL (hostile)
  int16_t color = 0;
  int16_t cls = 0;
};

// The text header.
struct Fixhdr {
  std::string maker;                  // line 1
  std::string fileword = "Database";  // "Database" (file kind 201) or "Library "
  std::string path = "BOARD.PCB";     // saved-as name, as passed to the save
  int year = 1991;                    // date and time of line 4
  int month = 3;                      // 1..12
  int day = 14;
  int hour = 9;                       // 0..23
  int minute = 26;
  std::optional<std::array<uint8_t, 320>> raw;  // the 320 bytes as they are
};

// The maker line the fixtures write by default.
extern const char* const fixmaker;

// Piece allocation as the library does it while it only creates or loads
// blocks (see the top of this file).
struct Fixsim {
  int32_t next = 0;                    // next piece index
  std::array<int32_t, 3> held{0, 0, 0};  // words of the block in each cache buffer, 0 none
  int turn = 0;                        // buffer the next block goes into
};
// Handle of a new block of n words; advances the model.
int16_t fixsimnew(Fixsim& sim, int32_t n);

// A whole board file.
struct Fixboard {
  Fixhdr hdr;                          // text header
  std::array<uint8_t, 62> counts{};    // Dbcounts (the five counts are set on write)
  std::array<uint8_t, 290> parms{};    // Dbparms (laycount is set on write)
  std::vector<Fixlayer> layers;        // layer table entries in use, at most 127
  std::vector<Fixcmp> cmps;            // stored slots from 0
  std::vector<Fixdef> defs;
  std::vector<Fixitem> items;
  std::vector<Fixnet> nets;
  std::vector<Fixpin> pins;
  std::vector<uint8_t> trailer;        // bytes appended after the data blocks
  Fixsim sim;                          // pieces handed out so far by the builders
};

// Where things landed in a written file.
struct Fixmap {
  uint32_t cmps = 0;                          // start of each record array
  uint32_t defs = 0;
  uint32_t items = 0;
  uint32_t nets = 0;
  uint32_t pins = 0;
  uint32_t data = 0;                          // start of the data area
  std::vector<uint32_t> itemdata;             // per item slot: first block offset, 0 when deleted
  std::vector<std::vector<uint32_t>> blocks;  // per item slot: offset of each block
  uint32_t end = 0;                           // end of the data blocks (trailer follows)
};

// Special symbol table and layer-pair map.
struct Fixsst {
  std::vector<std::array<int16_t, 4>> ent;  // 256 entries (layout) or 64 (schematic)
  int16_t high = 0;                         // highest entry in use
};
using Fixlpm = std::array<std::array<uint8_t, 2>, 127>;  // per layer: partner, signal

// ---- bytes ----
// The put routines patch a file in place (growing it when needed), which is
// how the hostile variants are made from a good file.
void fixput8(std::vector<uint8_t>& f, size_t off, uint8_t v);
void fixput16(std::vector<uint8_t>& f, size_t off, int32_t v);   // low 16 bits
void fixput32(std::vector<uint8_t>& f, size_t off, int64_t v);   // low 32 bits
int16_t fixget16(const std::vector<uint8_t>& f, size_t off);
int32_t fixget32(const std::vector<uint8_t>& f, size_t off);
// A copy cut to its first n bytes.
std::vector<uint8_t> fixtrunc(const std::vector<uint8_t>& f, size_t n);
// Writes the bytes to a host path; false when that fails.
bool fixsave(const std::vector<uint8_t>& f, const std::string& path);
// 16-bit word at offset off of a settings or counts block.
void fixset16(uint8_t* blk, size_t off, int32_t v);
int16_t fixval16(const uint8_t* blk, size_t off);

// ---- element words ----
Fixword fixop(int32_t opcode, int32_t parm = 0);   // opcode word
Fixword fixpt(int32_t x, int32_t y);               // data word
// Packed text: four characters a word, first in the high byte of the first
// half, ending with the first word holding a NUL (k / 4 + 1 words).
std::vector<Fixword> fixtext(const std::string& text);
// Plain NUL-terminated bytes in memory order (PENAME), k / 4 + 1 words.
std::vector<Fixword> fixbytes(const std::string& text);
// Text placement word of orientation, size and justification.
Fixword fixplace(int orient, int size, int jus);
// 8-byte name field: the text, then, when shorter, a NUL and blanks.
std::array<uint8_t, 8> fixnam8(const std::string& text);
// Row and group names A..Z, AA, AB, ... (r from 1).
std::string fixrowname(int r);
// Elements: an opcode word followed by data words.
std::vector<Fixword> fixelm(int32_t opcode, int32_t parm, const std::vector<Fixword>& data);
std::vector<Fixword> fixpename(const std::string& name);                       // 0x80a0
std::vector<Fixword> fixrefdes(int x, int y, Fixword place, const std::string& text);  // 0x8098
std::vector<Fixword> fixpetext(int x, int y, Fixword place, const std::string& text);  // 0x80a2, one text
// 0x810c with one attribute: keyword (8 characters blank-padded, packed in
// two words), position, placement, value as packed text.
std::vector<Fixword> fixpeattr(const std::string& key, int x, int y, Fixword place, const std::string& value);
// Concatenation of element lists.
std::vector<Fixword> fixcat(std::initializer_list<std::vector<Fixword>> parts);

// ---- board tables ----
std::vector<Fixlayer> fixdeflayers();            // the 45 default layers
bool fixsiglay(const std::string& name);          // signal-layer test by name
Fixlpm fixlpmstart();                             // the map at program start
// The map reset from the layer names: entries below laycount become
// (itself, itself for a signal layer else 126); the others keep base.
Fixlpm fixrstlpm(const std::vector<Fixlayer>& layers, const Fixlpm& base);
Fixsst fixrstsst(int16_t dbtype);                 // the table after a reset
std::vector<Fixword> fixsstelm(const Fixsst& sst);   // (0x816f, high) and its pairs
std::vector<Fixword> fixlpmelm(const Fixlpm& lpm);   // (0x8170, 65) and 64 words
std::vector<Fixword> fixlpmold(const Fixlpm& lpm, int n);  // the version-101 form

// ---- builders (they link records as the library's creation routines do) ----
// Header, counts, settings and default layers; no records.
Fixboard fixbare(const Fixhdr& hdr = {}, int16_t dbtype = 20, int16_t cmpcap = 1500);
// The database as dminit makes it: board component 0, definition 0 and the
// board tables item (the map and table given, else the program-start map and
// a reset table; settings 182 set to the table's highest entry).
Fixboard fixempty(const Fixhdr& hdr = {}, int16_t dbtype = 20, int16_t cmpcap = 1500,
                  const Fixsst* sst = nullptr, const Fixlpm* lpm = nullptr);
int fixnewdef(Fixboard& b);                                    // dmnewdef
int fixnewcmp(Fixboard& b, int def, int x1, int y1, int x2, int y2);  // dmnewcmp, box and definition set
int fixnewnet(Fixboard& b, const std::string& name);           // dmnewnet with a name
// dmnewpin: appended to the component's pin chain.
int fixnewpin(Fixboard& b, int cmp, const std::string& name, int x, int y, int type, int layer);
void fixlnkpin(Fixboard& b, int net, int pin);                 // dmlnkpin: at the head of the net
// A new block of elements for an owner, as dmnewpic (kinds 6, 17), dmadcpic
// (9, 10, 18) and dmadnpic (11) add it: owner is the component (6), the
// definition (9, 10, 17, 18) or the net (11). Returns the item.
int fixnewpic(Fixboard& b, int kind, int owner, int layer, const std::vector<Fixword>& elems);
// Name items: the definition's kind-12 item on layer 0 (dmputdnm) and the
// component's kind-16 item (dmptcnam) with the given elements.
int fixputdnm(Fixboard& b, int def, const std::string& name);
int fixptcnam(Fixboard& b, int cmp, int layer, const std::vector<Fixword>& elems);
// Appends a layer entry.
int fixaddlay(Fixboard& b, const std::string& name, int color, int cls);
// Makes the description what a save right after loading its file writes:
// block handles, sequence numbers and block counts as the load leaves them,
// and the first word of every deleted record as the rebuilt free lists leave
// it (slots freed upwards, components from slot 1).
void fixasloaded(Fixboard& b);

// ---- parts and libraries ----
struct Fixpic {
  uint8_t kind = 9;                  // item kind
  uint8_t layer = 0;                 // layer
  std::vector<Fixblock> blocks;      // chain order
};
struct Fixpart {
  Fixcmp cmp;                        // box and flags; links are set by fixaddpart
  Fixdef def;                        // attributes, scales, flags, origin; links set
  std::vector<Fixpin> pins;          // chain order; links set, nets none
  std::vector<Fixpic> defpics;       // definition pictures (9, 10, 18)
  std::vector<Fixpic> parmpics;      // definition parameter items (17)
  std::vector<Fixpic> cmppics;       // component items (6)
};
// Appends a part's records in the part writer's order; returns its component.
int fixaddpart(Fixboard& b, const Fixpart& p);
// A library directory entry.
struct Fixlibent {
  std::string name;        // up to 12 characters
  std::string text;        // up to 20 characters
  uint16_t index = 0;      // component record number; | 0x8000 alias of entry index
};

// ---- comparing ----
// First offset at or after from where a and b differ (a shorter file differs
// at its end); -1 when they are equal from there on.
long fixcmp(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t from = 0);
// Names the field at a file offset, for failure messages: "counts+26",
// "item 3+14", "item 0 block 1 word 5 b", ...
std::string fixwhere(const Fixmap& m, size_t off, int version = 103);

// ---- writers ----
std::vector<uint8_t> fixwrite(const Fixboard& b, int version, Fixmap* map = nullptr);
inline std::vector<uint8_t> fixwrite103(const Fixboard& b, Fixmap* m = nullptr) { return fixwrite(b, 103, m); }
inline std::vector<uint8_t> fixwrite102(const Fixboard& b, Fixmap* m = nullptr) { return fixwrite(b, 102, m); }
inline std::vector<uint8_t> fixwrite101(const Fixboard& b, Fixmap* m = nullptr) { return fixwrite(b, 101, m); }
inline std::vector<uint8_t> fixwrite100(const Fixboard& b, Fixmap* m = nullptr) { return fixwrite(b, 100, m); }
inline std::vector<uint8_t> fixwrite3(const Fixboard& b, Fixmap* m = nullptr) { return fixwrite(b, 3, m); }
// The 320 header bytes for a database type and version.
std::array<uint8_t, 320> fixhdrbytes(const Fixhdr& h, int16_t dbtype, int version);
// An empty board exactly as dmsavall writes a fresh database.
std::vector<uint8_t> fixemptybytes(const Fixhdr& hdr = {}, int16_t dbtype = 20, int16_t cmpcap = 1500);
// A part file: the part added to base (a bare board), written at a version.
std::vector<uint8_t> fixwriteprt(Fixboard base, const Fixpart& p, int version = 103, Fixmap* map = nullptr);
// A part library: the image of body (version 103), then the directory.
std::vector<uint8_t> fixwritelib(const Fixboard& body, const std::vector<Fixlibent>& ents);

// ---- samples for tests and fuzz seeds ----
// A small layout board: one part R0805 (pad picture) placed as R1 and R2,
// pins joined in nets GND and VCC (GND with a trace), a text on the board,
// a deleted net slot before a live one. Every live net has an extent and
// every component a box, so the older versions read it back alike.
Fixboard fixsample(const Fixhdr& hdr = {});
// The part R0805 as a part file describes it.
Fixpart fixsamplepart();

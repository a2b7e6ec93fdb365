// Tests of the fixture writer itself: the bytes it puts at the file's
// offsets, checked against numbers worked out by hand from the layout
// tables (never against the writer's own helpers), so that tests of the
// library that rest on it rest on checked ground.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fixwriter.h"

namespace {

std::string text(const std::vector<uint8_t>& f, size_t off, size_t n) {
  return std::string(reinterpret_cast<const char*>(f.data()) + off, n);
}

// Expects the element word (a, b) at offset off.
void word(const std::vector<uint8_t>& f, size_t off, int a, int b) {
  EXPECT_EQ(fixget16(f, off), static_cast<int16_t>(a)) << "first half at " << off;
  EXPECT_EQ(fixget16(f, off + 2), static_cast<int16_t>(b)) << "second half at " << off;
}

TEST(Fixwriter, EmptyBoardBytes) {
  std::vector<uint8_t> f = fixemptybytes();
  // 2198 fixed bytes, one component, one definition, one item, and the
  // board tables' two blocks of 68 and 6 words.
  ASSERT_EQ(f.size(), 2198u + 20 + 20 + 16 + 4 * (68 + 6));
  EXPECT_EQ(f.size(), 2550u);
  EXPECT_EQ(fixget16(f, 320), 103);
  // Counts at 322.
  EXPECT_EQ(fixget16(f, 346), -1);
  EXPECT_EQ(fixget16(f, 348), 1);     // components
  EXPECT_EQ(fixget16(f, 350), 1);     // definitions
  EXPECT_EQ(fixget16(f, 352), 1);     // items
  EXPECT_EQ(fixget16(f, 356), 0);     // nets
  EXPECT_EQ(fixget16(f, 358), 0);     // pins
  EXPECT_EQ(fixget16(f, 362), 1500);  // capacities
  EXPECT_EQ(fixget16(f, 364), 400);
  EXPECT_EQ(fixget16(f, 366), 2500);
  EXPECT_EQ(fixget16(f, 368), 0x7fff);
  EXPECT_EQ(fixget16(f, 372), 0x7fff);
  EXPECT_EQ(fixget16(f, 376), 0x7fff);
  EXPECT_EQ(fixget16(f, 322), 0);
  EXPECT_EQ(fixget16(f, 342), 0);  // the carried word
  // Settings at 384.
  EXPECT_EQ(fixget16(f, 384), 470);
  EXPECT_EQ(fixget16(f, 388), 45);   // laycount
  EXPECT_EQ(fixget16(f, 396), 50);   // placement grid
  EXPECT_EQ(fixget16(f, 418), 1);    // database grid
  EXPECT_EQ(fixget16(f, 420), 2);    // units
  EXPECT_EQ(fixget16(f, 430), 140);
  EXPECT_EQ(fixget16(f, 434), 20);   // database type
  EXPECT_EQ(fixget16(f, 442), 4);
  EXPECT_EQ(fixget16(f, 566), 0);    // highest symbol in use
  EXPECT_EQ(fixget16(f, 570), -1);
  EXPECT_EQ(fixget16(f, 580), 20);
  EXPECT_EQ(fixget16(f, 594), 0);
  EXPECT_EQ(fixget16(f, 672), 0);
  // Layer table at 674: entry 23 COMP, colour 1, class 2; entry 44 REFDBT;
  // entry 45 all zero.
  EXPECT_EQ(std::memcmp(f.data() + 950, "COMP\0\0\0", 7), 0);
  EXPECT_EQ(fixget16(f, 957), 1);
  EXPECT_EQ(fixget16(f, 959), 2);
  EXPECT_EQ(f[961], 0);
  EXPECT_EQ(std::memcmp(f.data() + 1202, "REFDBT\0", 7), 0);
  EXPECT_EQ(fixget16(f, 1209), 6);
  EXPECT_EQ(fixget16(f, 1211), 1);
  for (size_t i = 1214; i < 2198; i++) ASSERT_EQ(f[i], 0) << i;
  // Component 0 at 2198.
  const int cmp[] = {-1, 0, 0, 0, 0, 0, 0, -1, -1, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(fixget16(f, 2198 + 2 * i), cmp[i]) << "component word " << i;
  // Definition 0 at 2218: parameter chain 0, origin unset.
  const int def[] = {255, 100, 100, 0, -1, -1, 0, -32767, -32767, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(fixget16(f, 2218 + 2 * i), def[i]) << "definition word " << i;
  // Item 0 at 2238: first block handle 1, data at 2254, layer 126, kind 17,
  // two blocks, owned by definition 0.
  EXPECT_EQ(fixget16(f, 2238), 1);
  EXPECT_EQ(fixget32(f, 2240), 2254);
  EXPECT_EQ(f[2244], 126);
  EXPECT_EQ(f[2245], 17);
  EXPECT_EQ(fixget16(f, 2246), 2);
  EXPECT_EQ(fixget16(f, 2248), 0);
  EXPECT_EQ(fixget16(f, 2250), -1);
  EXPECT_EQ(fixget16(f, 2252), 0);
  // Layer-pair block (made second, so first in the chain).
  word(f, 2254, 0x8003, 68);
  word(f, 2258, 0x8006, 2);
  word(f, 2262, 0x8170, 65);
  word(f, 2262 + 4 * 12, 22 * 256 + 126, 23 * 256 + 23);  // entries 22, 23
  word(f, 2262 + 4 * 15, 28 * 256 + 126, 30 * 256 + 126);  // 28, and 29 paired with 30
  word(f, 2262 + 4 * 22, 41 * 256 + 126, 44 * 256 + 126);  // 42 paired with 41, 43 with 44
  word(f, 2262 + 4 * 64, 126 * 256 + 126, 0);              // entry 126, no entry 127
  word(f, 2522, 0x8004, 0);                                // links to the table block
  // Special symbol block: entry 0 is the plain through via.
  word(f, 2526, 0x8003, 6);
  word(f, 2530, 0x8006, 1);
  word(f, 2534, 0x816f, 0);
  word(f, 2538, 0, 126);
  word(f, 2542, 126, -1);
  word(f, 2546, 0x8005, 0);
}

TEST(Fixwriter, EmptyBoardVariants) {
  // Conventional memory: only the component capacity differs.
  std::vector<uint8_t> a = fixemptybytes({}, 20, 1500), b = fixemptybytes({}, 20, 700);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(fixget16(b, 362), 700);
  b[362] = a[362];
  b[363] = a[363];
  EXPECT_EQ(a, b);
  // Schematic: no layer-pair block; a 64-entry table whose entry 0 is zero.
  std::vector<uint8_t> s = fixemptybytes({}, 10);
  ASSERT_EQ(s.size(), 2254u + 4 * 6);
  EXPECT_EQ(fixget16(s, 434), 10);
  EXPECT_EQ(fixget16(s, 2238), 0);  // one block, handle 0
  EXPECT_EQ(fixget16(s, 2246), 1);
  word(s, 2254, 0x8003, 6);
  word(s, 2262, 0x816f, 0);
  word(s, 2266, 0, 0);
  word(s, 2270, 0, 0);
  word(s, 2274, 0x8005, 0);
  EXPECT_EQ(text(s, 80, 37), "QUENDAL  Database file version : 1.03");
}

TEST(Fixwriter, HeaderLines) {
  struct Case {
    int hour, minute;
    const char* clock;
  } cases[] = {{9, 26, " 9:26 a.m."}, {0, 5, " 0:05 a.m."}, {12, 30, "12:30 p.m."}, {13, 7, " 1:07 p.m."},
               {23, 59, "11:59 p.m."}};
  for (const Case& c : cases) {
    Fixhdr h;
    h.maker = "MAKER";
    h.path = "C:\\BOARDS\\X.PCB";
    h.year = 1991;
    h.month = 12;
    h.day = 3;
    h.hour = c.hour;
    h.minute = c.minute;
    auto b = fixhdrbytes(h, 20, 103);
    std::vector<uint8_t> f(b.begin(), b.end());
    EXPECT_EQ(text(f, 0, 80), "MAKER" + std::string(73, ' ') + "\n\r");
    EXPECT_EQ(text(f, 80, 80), "BORVENTA Database file version : 1.03" + std::string(41, ' ') + "\n\r");
    EXPECT_EQ(text(f, 160, 80), "Database saved as : C:\\BOARDS\\X.PCB" + std::string(43, ' ') + "\n\r");
    std::string l4 = std::string("Dec. 3, 1991        ") + c.clock;
    EXPECT_EQ(text(f, 240, 80), l4 + std::string(77 - l4.size(), ' ') + "\n\r\x1a") << c.clock;
  }
  // A path too long for the line is cut at 78 characters.
  Fixhdr h;
  h.path = std::string(100, 'P');
  auto b = fixhdrbytes(h, 20, 103);
  std::vector<uint8_t> f(b.begin(), b.end());
  EXPECT_EQ(text(f, 160, 80), "Database saved as : " + std::string(58, 'P') + "\n\r");
}

// A board with one live and one deleted record of every type beyond the
// board's own, and a symbol table with an entry past the old pad table.
Fixboard oldboard() {
  Fixsst sst = fixrstsst(20);
  sst.ent[1] = {5, 6, 7, 8};
  sst.ent[30] = {9, 9, 9, 9};
  sst.high = 30;
  Fixboard b = fixempty({}, 20, 1500, &sst);
  int d = fixnewdef(b);                       // definition 1
  int gone = fixnewdef(b);                    // definition 2, deleted
  b.defs[gone].selfidx = static_cast<int16_t>(gone | 0x8000);
  int c = fixnewcmp(b, d, 10, 20, 30, 40);    // component 1
  int c2 = fixnewcmp(b, d, 0, 0, 5, 5);       // component 2, deleted
  b.cmps[c2].selfidx = static_cast<int16_t>(c2 | 0x8000);
  int n0 = fixnewnet(b, "X");                 // net 0, deleted
  b.nets[n0].xmin = 5;
  b.nets[n0].selfidx = static_cast<int16_t>(0x8000);
  int n1 = fixnewnet(b, "GND");               // net 1
  b.nets[n1].xmin = 1;
  fixnewpin(b, c, "1", 1, 2, 3, 0);           // pin 0
  int p1 = fixnewpin(b, c, "2", 3, 4, 0x3f, 0);  // pin 1, deleted
  b.pins[p1].selfidx = static_cast<int16_t>(p1 | 0x8000);
  fixnewpic(b, 6, c, 5, {fixpt(1, 1)});       // item 1
  return b;
}

TEST(Fixwriter, OlderVersions) {
  Fixboard b = oldboard();
  // Symbol block: 3 + 1 + 2 x 31 words.
  std::vector<uint8_t> f103 = fixwrite103(b);
  EXPECT_EQ(f103.size(), 2198u + 3 * 20 + 3 * 20 + 2 * 16 + 2 * 26 + 2 * 30 + 4 * (68 + 66 + 4));

  // Version 102: components at 2198 (18 bytes), definitions at 2252,
  // items at 2306, nets at 2338 (24 bytes), pins at 2386, data at 2446.
  std::vector<uint8_t> f = fixwrite102(b);
  EXPECT_EQ(fixget16(f, 320), 102);
  EXPECT_EQ(f.size(), f103.size() - 2 * (3 + 3 + 2));
  EXPECT_EQ(fixget16(f, 2198 + 18 + 4), 10);     // component 1's box, no selfidx before it
  for (int i = 0; i < 4; i++) EXPECT_EQ(fixget16(f, 2234 + 4 + 2 * i), 0);  // component 2: box cleared
  EXPECT_EQ(fixget16(f, 2252 + 18 + 2), 100);    // definition 1 keeps its scales
  EXPECT_EQ(fixget16(f, 2288 + 2), 0);           // definition 2: scales 0
  EXPECT_EQ(fixget16(f, 2288 + 4), 0);
  EXPECT_EQ(fixget16(f, 2306 + 4), 0);           // item 0: element index 0
  EXPECT_EQ(fixget16(f, 2322 + 2), 0);
  EXPECT_EQ(fixget16(f, 2322 + 4), 68 + 66);     // item 1: after item 0's words
  EXPECT_EQ(fixget16(f, 2322 + 14), 1);          // live item: its slot
  EXPECT_EQ(fixget16(f, 2338 + 14), 0x7fff);     // net 0 deleted: xmin 0x7fff
  EXPECT_EQ(fixget16(f, 2362 + 14), 1);
  EXPECT_EQ(f[2386 + 14], 3);                    // pin type as it is
  EXPECT_EQ(fixget16(f, 2386 + 28), 0);
  EXPECT_EQ(fixget16(f, 2416 + 28), -99);        // deleted pin
  word(f, 2446, 0x8003, 68);                     // the data area

  // Version 101: pin types times 4 (0x3f wraps to 0xfc), and the layer-pair
  // map in its old form, one word per layer.
  f = fixwrite101(b);
  EXPECT_EQ(f[2386 + 14], 12);
  EXPECT_EQ(f[2416 + 14], 0xfc);
  word(f, 2446, 0x8003, 49);
  word(f, 2446 + 8, 0x8170, 45);
  word(f, 2446 + 12 + 4 * 29, 30 * 256 + 126, 0);
  word(f, 2446 + 12 + 4 * 23, 23 * 256 + 23, 0);
  word(f, 2446 + 12 + 4 * 45, 0x8004, 0);
  EXPECT_EQ(fixget16(f, 2322 + 4), 49 + 66);

  // Version 100: the table leaves its block (the empty block is dropped) for
  // the pad table: pair j at settings 176 + 4j is (word 1, word 0).
  f = fixwrite100(b);
  EXPECT_EQ(fixget16(f, 2306 + 8), 1);           // item 0 keeps one block
  EXPECT_EQ(fixget16(f, 2322 + 4), 68);
  word(f, 2446 + 4 * 67, 0x8005, 0);
  EXPECT_EQ(f.size(), 2446u + 4 * (68 + 4));
  EXPECT_EQ(fixget16(f, 560), 126);              // entry 0: (0, 126, ...)
  EXPECT_EQ(fixget16(f, 562), 0);
  EXPECT_EQ(fixget16(f, 564), 6);                // entry 1: (5, 6, ...)
  EXPECT_EQ(fixget16(f, 566), 5);
  EXPECT_EQ(fixget16(f, 570), 0);                // -1 at 186 overwritten
  for (size_t o = 568; o < 660; o++) ASSERT_EQ(f[o], 0) << o;
  // Version 3 is version 100 but for the version word (and the header text).
  std::vector<uint8_t> f3 = fixwrite3(b);
  EXPECT_EQ(fixget16(f3, 320), 3);
  EXPECT_EQ(std::vector<uint8_t>(f3.begin() + 322, f3.end()), std::vector<uint8_t>(f.begin() + 322, f.end()));
}

TEST(Fixwriter, OldDataIndexAbove32767) {
  Fixboard b = fixempty();
  int d = b.cmps[0].cmpdef;
  std::vector<Fixword> big(10996, fixpt(1, 2));
  for (int i = 0; i < 3; i++) fixnewpic(b, 9, d, 5, fixelm(0x80a3, 0, big));  // 3 x 11000 words
  fixnewpic(b, 9, d, 6, {fixpt(0, 0)});
  Fixmap m;
  std::vector<uint8_t> f = fixwrite102(b, &m);
  // Item 2's blocks start after 68 + 6 + 33000 words: index 33074.
  EXPECT_EQ((m.itemdata[2] - m.data) / 4, 33074u);
  EXPECT_EQ(fixget16(f, m.items + 2 * 16 + 4), static_cast<int16_t>(0x8001));
  EXPECT_EQ(fixget16(f, m.items + 2 * 16 + 2), 33074 - 32767);
  EXPECT_EQ(fixget16(f, m.items + 1 * 16 + 4), 74);
}

TEST(Fixwriter, CompareAndWhere) {
  Fixmap m;
  std::vector<uint8_t> a = fixwrite103(fixempty(), &m), b = a;
  EXPECT_EQ(fixcmp(a, b), -1);
  fixput16(b, 2246, 3);
  EXPECT_EQ(fixcmp(a, b), 2246);
  EXPECT_EQ(fixcmp(a, fixtrunc(a, 2300)), 2300);
  const std::pair<size_t, const char*> cases[] = {
      {170, "header line 3 column 10"}, {348, "counts+26"}, {434, "settings+50"},
      {957, "layer 23+7"}, {2236, "definition 0+18"}, {2246, "item 0+8"},
      {2522, "item 0 block 0 word 67 a"}, {2544, "item 0 block 1 word 4 b"}, {2550, "trailer+0"}};
  for (auto [off, name] : cases) EXPECT_EQ(fixwhere(m, off), name);
}

TEST(Fixwriter, BlockHandles) {
  // Three cache buffers in turn; a buffer's old block takes its further
  // pieces when the buffer is reused.
  Fixsim sim;
  const int sizes[] = {68, 6, 20, 5, 40, 1, 1};
  const int handles[] = {0, 1, 2, 3, 8, 9, 11};
  for (int i = 0; i < 7; i++) EXPECT_EQ(fixsimnew(sim, sizes[i]), handles[i]) << i;

  // dminit makes the table block first (handle 0) and puts the map block
  // (handle 1) in front of it; a load hands them out in chain order.
  Fixboard b = fixempty();
  fixasloaded(b);
  std::vector<uint8_t> f = fixwrite103(b);
  EXPECT_EQ(fixget16(f, 2238), 0);
  word(f, 2258, 0x8006, 1);
  word(f, 2522, 0x8004, 1);
  word(f, 2530, 0x8006, 2);

  // Builders: a second block on a layer goes in front of the first, a new
  // layer makes a new item at the end of a component's chain and at the
  // head of a net's; pins go to the end of the component, links to the
  // head of the net.
  b = fixempty();
  int c = fixnewcmp(b, 0, 0, 0, 10, 10);
  int i1 = fixnewpic(b, 6, c, 5, {fixpt(1, 1)});
  int i2 = fixnewpic(b, 6, c, 7, {fixpt(2, 2)});
  EXPECT_EQ(fixnewpic(b, 6, c, 5, {fixpt(3, 3)}), i1);
  EXPECT_EQ(b.cmps[c].firstpic, i1);
  EXPECT_EQ(b.items[i1].nxtpic, i2);
  ASSERT_EQ(b.items[i1].blocks.size(), 2u);
  EXPECT_EQ(b.items[i1].blocks[0].elems[0], fixpt(3, 3));
  EXPECT_EQ(b.items[i1].blocks[0].seq, 2);
  EXPECT_EQ(b.items[i1].blocks[0].tail, 2);  // handle of the first block
  EXPECT_EQ(b.items[i1].firstblk, 4);        // 0, 1 the tables; 2, 3 items 1 and 2
  int n = fixnewnet(b, "N");
  int j1 = fixnewpic(b, 11, n, 23, {fixpt(0, 0)});
  int j2 = fixnewpic(b, 11, n, 24, {fixpt(0, 0)});
  EXPECT_EQ(b.nets[n].firstpic, j2);
  EXPECT_EQ(b.items[j2].nxtpic, j1);
  int p0 = fixnewpin(b, c, "1", 0, 0, 0, 0), p1 = fixnewpin(b, c, "2", 0, 0, 0, 0);
  EXPECT_EQ(b.cmps[c].firstpin, p0);
  EXPECT_EQ(b.pins[p0].nxtcpin, p1);
  fixlnkpin(b, n, p0);
  fixlnkpin(b, n, p1);
  EXPECT_EQ(b.nets[n].firstpin, p1);
  EXPECT_EQ(b.pins[p1].nxtnpin, p0);
}

TEST(Fixwriter, ElementWords) {
  EXPECT_EQ(fixtext("ABC"), (std::vector<Fixword>{{0x4142, 0x4300}}));
  EXPECT_EQ(fixtext("ABCD"), (std::vector<Fixword>{{0x4142, 0x4344}, {0, 0}}));
  EXPECT_EQ(fixtext(""), (std::vector<Fixword>{{0, 0}}));
  // Plain bytes keep memory order: "AB" is the bytes 41 42 00 00.
  EXPECT_EQ(fixbytes("AB"), (std::vector<Fixword>{{0x4241, 0}}));
  EXPECT_EQ(fixplace(0, 50, 0x1b), (Fixword{0x3200, 0x1b00}));
  EXPECT_EQ(fixplace(5, 300, 0), (Fixword{0x2e05, 0x0002}));
  EXPECT_EQ(fixrowname(1), "A");
  EXPECT_EQ(fixrowname(27), "AA");
  EXPECT_EQ(fixrowname(52), "AZ");
  EXPECT_EQ(fixrowname(53), "BA");
  auto n = fixnam8("GND");
  EXPECT_EQ(std::string(n.begin(), n.end()), std::string("GND\0    ", 8));
}

TEST(Fixwriter, PartFileAndLibrary) {
  Fixmap m;
  std::vector<uint8_t> f = fixwriteprt(fixbare(), fixsamplepart(), 103, &m);
  EXPECT_EQ(fixget16(f, 348), 1);
  EXPECT_EQ(fixget16(f, 350), 1);
  EXPECT_EQ(fixget16(f, 352), 3);
  EXPECT_EQ(fixget16(f, 358), 2);
  // Component 0 at 2198: definition 0, box as given, first pin 0.
  const int cmp[] = {-1, 0, 1000, 2000, 1160, 2060, 0, 0, -1, 0};
  for (int i = 0; i < 10; i++) EXPECT_EQ(fixget16(f, 2198 + 2 * i), cmp[i]) << "component word " << i;
  // Definition 0 at 2218: no name item, pictures from item 0, parameters item 2.
  EXPECT_EQ(fixget16(f, 2226), -1);
  EXPECT_EQ(fixget16(f, 2228), 0);
  EXPECT_EQ(fixget16(f, 2230), 2);
  // Items at 2238: 0 and 1 chained, 2 alone; pins at 2286 and 2316.
  EXPECT_EQ(fixget16(f, 2238 + 12), 1);
  EXPECT_EQ(fixget16(f, 2254 + 12), -1);
  EXPECT_EQ(f[2270 + 6], 126);
  EXPECT_EQ(f[2270 + 7], 17);
  EXPECT_EQ(fixget16(f, 2286 + 24), 1);
  EXPECT_EQ(fixget16(f, 2316 + 24), -1);
  EXPECT_EQ(fixget16(f, 2316 + 18), -1);
  EXPECT_EQ(fixget32(f, 2238 + 2), 2346);
  EXPECT_EQ(m.data, 2346u);

  Fixboard body = fixempty();
  fixaddpart(body, fixsamplepart());
  std::vector<uint8_t> image = fixwrite103(body);
  std::vector<uint8_t> lib = fixwritelib(body, {{"R0805", "10K", 1}, {"R0805A", "22K", 0x8000}});
  ASSERT_EQ(lib.size(), image.size() + 10 + 2 * 34 + 4);
  EXPECT_EQ(std::vector<uint8_t>(lib.begin(), lib.begin() + image.size()), image);
  size_t dir = image.size();
  EXPECT_EQ(fixget32(lib, lib.size() - 4), static_cast<int32_t>(dir));
  EXPECT_EQ(fixget16(lib, dir + 6), 1);
  EXPECT_EQ(text(lib, dir + 10, 12), std::string("R0805\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(text(lib, dir + 22, 4), std::string("10K\0", 4));
  EXPECT_EQ(fixget16(lib, dir + 42), 1);
  EXPECT_EQ(fixget16(lib, dir + 44 + 32), static_cast<int16_t>(0x8000));

  // Hostile variants: a cut file and a patched word.
  std::vector<uint8_t> cut = fixtrunc(lib, 2300);
  EXPECT_EQ(cut.size(), 2300u);
  fixput16(lib, dir + 6, 0x7fff);
  EXPECT_EQ(fixget16(lib, dir + 6), 0x7fff);
}

}  // namespace

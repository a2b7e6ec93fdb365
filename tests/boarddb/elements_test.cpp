// Element words, packed texts, placement words, name fields and the block
// transforms. Expected words are written out from the bit layouts: packed
// characters high byte first in each half, halves little-endian in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/elements.h"

namespace {

Pelword W(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

bool same(Pelword a, Pelword b) { return a.first == b.first && a.second == b.second; }

std::string hex(const std::vector<Pelword>& v) {
  std::string s;
  char buf[32];
  for (Pelword w : v) {
    std::snprintf(buf, sizeof buf, "(%04x,%04x)", static_cast<uint16_t>(w.first), static_cast<uint16_t>(w.second));
    s += buf;
  }
  return s;
}

// A block around the given data words: header, sequence word, end word.
std::vector<Pelword> block(std::vector<Pelword> data) {
  std::vector<Pelword> b;
  b.push_back(W(0x8003, static_cast<int>(data.size()) + 3));
  b.push_back(W(0x8006, 1));
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(W(0x8005, 7));
  return b;
}

TEST(ElementWord, HalvesAreLittleEndianInMemory) {
  // The opcode word (0x80a2, 0x1234) and a point (-2, 300), byte for byte.
  const uint8_t bytes[8] = {0xa2, 0x80, 0x34, 0x12, 0xfe, 0xff, 0x2c, 0x01};
  Pelword w[2];
  std::memcpy(w, bytes, sizeof bytes);
  EXPECT_EQ(PETEXT, w[0].first);
  EXPECT_EQ(0x1234, w[0].second);
  EXPECT_EQ(-2, w[1].first);
  EXPECT_EQ(300, w[1].second);
}

TEST(ElementWord, OpcodeRangeIs0x8000To0x82ff) {
  struct Case { unsigned first; bool opc; } cases[] = {
      {0x8000, true}, {0x8003, true}, {0x82ff, true}, {0x8300, false},
      {0x7fff, false}, {0x0000, false}, {0xffff, false}, {0x8301, false},
  };
  for (auto c : cases) EXPECT_EQ(c.opc, dmisopc(dmopc(c.first))) << std::hex << c.first;
  EXPECT_EQ(-32768, dmopc(0x8000));
  EXPECT_EQ(-32001, dmopc(0x82ff));
  EXPECT_EQ(-32000, dmopc(0x8300));
}

TEST(ElementWord, OpcodeValues) {
  struct Case { int16_t op; unsigned code; } cases[] = {
      {PEBLKHD, 0x8003}, {PEBLKLNK, 0x8004}, {PEBLKEND, 0x8005}, {PEBLKSEQ, 0x8006},
      {PEARC3, 0x807a}, {PEPOLY2, 0x807c}, {PECIRCLE, 0x807d}, {PEPGVOID, 0x807e},
      {PECIVOID, 0x807f}, {PESHPEND, 0x8080}, {PECPARM, 0x808f}, {PEFLASH, 0x8095},
      {PEREFDES, 0x8098}, {PETRACE, 0x809e}, {PENETTXT, 0x809f}, {PENAME, 0x80a0},
      {PEVIAS, 0x80a1}, {PETEXT, 0x80a2}, {PEPOLY, 0x80a3}, {PEARCOLD, 0x80a4},
      {PEWCIRC, 0x80a5}, {PEFRECT, 0x80a6}, {PERECTS, 0x80a7}, {PEWLINE, 0x80a8},
      {PECAPLS, 0x8102}, {PEATTR, 0x810c}, {PESSYM, 0x816f}, {PELPAIR, 0x8170},
  };
  for (auto c : cases) EXPECT_EQ(c.code, static_cast<uint16_t>(c.op));
}

TEST(PlacementWord, Fields) {
  // The net-list loader's attribute text: orientation 0, size 50, justification 0x1B.
  EXPECT_EQ(0, Txtorn(W(0x3200, 0x1B00)));
  EXPECT_EQ(50, Txtsiz(W(0x3200, 0x1B00)));
  EXPECT_EQ(0x1B, Txtjus(W(0x3200, 0x1B00)));
  // Size 300 = 2 x 127 + 46, orientation 5, justification 0x42.
  const Pelword p = W((46 << 8) | 5, (0x42 << 8) | 2);
  EXPECT_EQ(5, Txtorn(p));
  EXPECT_EQ(300, Txtsiz(p));
  EXPECT_EQ(0x42, Txtjus(p));
}

// ---- packed text -----------------------------------------------------------

struct PackCase {
  const char* text;
  std::vector<Pelword> words;
};

std::vector<PackCase> packcases() {
  return {
      {"", {W(0, 0)}},
      {"A", {W(0x4100, 0)}},
      {"AB", {W(0x4142, 0)}},
      {"ABC", {W(0x4142, 0x4300)}},
      {"ABCD", {W(0x4142, 0x4344), W(0, 0)}},
      {"ABCDE", {W(0x4142, 0x4344), W(0x4500, 0)}},
      {"ABCDEF", {W(0x4142, 0x4344), W(0x4546, 0)}},
      {"ABCDEFG", {W(0x4142, 0x4344), W(0x4546, 0x4700)}},
      {"ABCDEFGH", {W(0x4142, 0x4344), W(0x4546, 0x4748), W(0, 0)}},
      {"ABCDEFGHI", {W(0x4142, 0x4344), W(0x4546, 0x4748), W(0x4900, 0)}},
      {"ABCDEFGHIJ", {W(0x4142, 0x4344), W(0x4546, 0x4748), W(0x494a, 0)}},
      {"ABCDEFGHIJK", {W(0x4142, 0x4344), W(0x4546, 0x4748), W(0x494a, 0x4b00)}},
      {"ABCDEFGHIJKL", {W(0x4142, 0x4344), W(0x4546, 0x4748), W(0x494a, 0x4b4c), W(0, 0)}},
  };
}

TEST(PackedText, PackZeroToTwelveCharacters) {
  for (const auto& c : packcases()) {
    const size_t k = std::strlen(c.text);
    ASSERT_EQ(k / 4 + 1, c.words.size()) << c.text;
    std::vector<Pelword> out(c.words.size() + 2, W(0x5555, 0x5555));
    ASSERT_EQ(0, dmpktxt(c.text, out.data(), static_cast<int>(out.size())));
    EXPECT_EQ(0, out[0].first);
    EXPECT_EQ(static_cast<int>(c.words.size()), out[0].second) << c.text;
    EXPECT_EQ(hex(c.words), hex(std::vector<Pelword>(out.begin() + 1, out.begin() + 1 + c.words.size())))
        << c.text;
    EXPECT_TRUE(same(W(0x5555, 0x5555), out[c.words.size() + 1])) << "wrote past the list";
  }
}

TEST(PackedText, BytesInMemory) {
  // "ABC": first half 0x4142 is stored 42 41, second half 0x4300 as 00 43.
  Pelword out[2];
  ASSERT_EQ(0, dmpktxt("ABC", out, 2));
  uint8_t b[4];
  std::memcpy(b, &out[1], 4);
  EXPECT_EQ(0x42, b[0]);
  EXPECT_EQ(0x41, b[1]);
  EXPECT_EQ(0x00, b[2]);
  EXPECT_EQ(0x43, b[3]);
}

TEST(PackedText, UnpackZeroToTwelveCharacters) {
  for (const auto& c : packcases()) {
    char buf[40];
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(0, dmunpkst(c.words.data(), buf, 40));
    EXPECT_STREQ(c.text, buf);
    char tx[12];
    const int r = dmunpktx(tx, c.words.data(), 12);
    const int k = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(k == 12 ? 12 : k + 1, r) << c.text;
    EXPECT_EQ(std::string(c.text) + std::string(12 - k, ' '), std::string(tx, 12));
  }
}

TEST(PackedText, TextEndsAtTheFirstNulByteOfAnyPosition) {
  // A NUL in the first byte of the second word ends the text there, whatever follows.
  const Pelword first[] = {W(0x4142, 0x4344), W(0x0045, 0x4647), W(0x4849, 0)};
  char buf[20];
  dmunpkst(first, buf, 20);
  EXPECT_STREQ("ABCD", buf);
  // A NUL in the last byte of the first word.
  const Pelword last[] = {W(0x4142, 0x4300), W(0x4445, 0x4647)};
  dmunpkst(last, buf, 20);
  EXPECT_STREQ("ABC", buf);
  EXPECT_EQ(4, dmunpktx(buf, last, 8));
  EXPECT_EQ("ABC     ", std::string(buf, 8));
}

TEST(PackedText, UnpackIsBoundedByTheBuffer) {
  const Pelword w[] = {W(0x4142, 0x4344), W(0x4546, 0x4748), W(0, 0)};
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  dmunpkst(w, buf, 5);  // room for four characters and the NUL
  EXPECT_STREQ("ABCD", buf);
  EXPECT_EQ('x', buf[5]);
  dmunpkst(w, buf, 1);
  EXPECT_STREQ("", buf);
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(5, dmunpktx(buf, w, 5));  // text filled the buffer
  EXPECT_EQ("ABCDE", std::string(buf, 5));
  EXPECT_EQ('x', buf[5]);
}

TEST(PackedText, PackStrCutsTheCallersText) {
  char t[16] = "ABCDEFGH";
  Pelword w[4];
  std::memset(w, 0x55, sizeof w);
  ASSERT_EQ(0, dmpkstr(t, w, 8));  // 8 characters or more: cut to 7
  EXPECT_STREQ("ABCDEFG", t);
  EXPECT_EQ(hex({W(0x4142, 0x4344), W(0x4546, 0x4700)}), hex({w[0], w[1]}));
  EXPECT_TRUE(same(W(0x5555, 0x5555), w[2]));
  // Shorter text: the bytes after its NUL pack as zeros, never as what the
  // buffer happens to hold.
  char s[8] = {'A', 'B', 'C', '\0', 'x', 'y', 'z', 'w'};
  ASSERT_EQ(0, dmpkstr(s, w, 8));
  EXPECT_EQ(hex({W(0x4142, 0x4300), W(0, 0)}), hex({w[0], w[1]}));
  // Length 6 packs into two words.
  char u[8] = "ABCDE";
  std::memset(w, 0x55, sizeof w);
  dmpkstr(u, w, 6);
  EXPECT_EQ(hex({W(0x4142, 0x4344), W(0x4500, 0)}), hex({w[0], w[1]}));
  EXPECT_TRUE(same(W(0x5555, 0x5555), w[2]));
}

TEST(PackedText, CountedListThatDoesNotFitIsRefused) {
  Pelword out[3];
  std::memset(out, 0x55, sizeof out);
  EXPECT_EQ(-99, dmpktxt("ABCD", out, 2));  // needs 3 words
  EXPECT_TRUE(same(W(0x5555, 0x5555), out[0]));
  EXPECT_EQ(0, dmpktxt("ABCD", out, 3));
}

// ---- names -----------------------------------------------------------------

TEST(Names, Compare) {
  struct Case { const char* a; const char* b; int len; int sign; } cases[] = {
      {"AB      ", "AB\0     ", 8, 0},  // blank against NUL
      {"AB\0     ", "AB      ", 8, 0},
      {"AB", "AC", 8, -1},
      {"AC", "AB", 8, 1},
      {"ab", "AB", 8, 1},
      {"ABCD", "ABCE", 3, 0},           // difference past the limit
      {"AB\0X", "AB\0Y", 8, 0},          // stops after a's NUL
      {"A\xe9", "A\x41", 8, 1},          // unsigned bytes
      {"", "", 8, 0},
  };
  for (auto c : cases) {
    const int r = dmcmpnam(c.a, c.b, c.len);
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " / " << c.b;
  }
  EXPECT_EQ(-1, dmcmpnam("AB", "AC", 8));
  EXPECT_EQ(0xe9 - 0x41, dmcmpnam("A\xe9", "AA", 8));
}

TEST(Names, CopyStopsAtBlankOrNulAndFillsWithBlanks) {
  char f[10];
  std::memset(f, 'x', sizeof f);
  EXPECT_EQ(2, dmcpynam(f, "R1 extra", 8));
  EXPECT_EQ(std::string("R1\0     ", 8), std::string(f, 8));
  EXPECT_EQ('x', f[8]);
  EXPECT_EQ(8, dmcpynam(f, "ABCDEFGHIJ", 8));  // full: no NUL
  EXPECT_EQ("ABCDEFGH", std::string(f, 8));
  EXPECT_EQ('x', f[8]);
  EXPECT_EQ(0, dmcpynam(f, "", 8));
  EXPECT_EQ(std::string("\0       ", 8), std::string(f, 8));
}

// ---- scaling ---------------------------------------------------------------

TEST(Scale, RoundsHalfAwayFromZero) {
  struct Case { int v; double f; int r; } cases[] = {
      {3, 0.5, 2}, {-3, 0.5, -2}, {5, 0.1, 1}, {-5, 0.1, -1}, {0, 7.3, 0},
      {1234, 1.0, 1234}, {-1234, 1.0, -1234}, {10, 2.54, 25}, {25, 1 / 2.54, 10},
      {20000, 2.0, 32767}, {-20000, 2.0, -32768},  // held at the 16-bit range
  };
  for (auto c : cases) EXPECT_EQ(c.r, dmscale(c.v, c.f)) << c.v << " x " << c.f;
  for (int v = -50; v <= 50; v++) {
    for (double f : {0.5, 0.25, 1.5, 2.5}) EXPECT_EQ(static_cast<int>(std::round(v * f)), dmscale(v, f));
  }
}

TEST(Scale, PlacementWordSize) {
  // Size 300 (high 2, low 46) at 0.5 gives 150 (high 1, low 23).
  Pelword p = W((46 << 8) | 5, (0x1b << 8) | 2);
  ASSERT_EQ(0, dmscpack(&p, 0.5));
  EXPECT_EQ((23 << 8) | 5, static_cast<uint16_t>(p.first));
  EXPECT_EQ((0x1b << 8) | 1, static_cast<uint16_t>(p.second));
  // Factor 1 changes nothing, not even a low part above 127.
  Pelword q = W(0xc803, 0x0102);
  dmscpack(&q, 1.0);
  EXPECT_TRUE(same(W(0xc803, 0x0102), q));
  // A low part above 127 counts as 127: 2 x 127 + 127 = 381, x 2 = 762 = 6 x 127.
  dmscpack(&q, 2.0);
  EXPECT_TRUE(same(W(0x0003, 0x0106), q));
  // A size too big for the high byte is held there, never spilling into Txtjus.
  Pelword r = W((100 << 8), (0x1b << 8) | 200);
  dmscpack(&r, 4.0);
  EXPECT_EQ(0x1b, Txtjus(r));
  EXPECT_EQ(255, r.second & 0xff);
}

TEST(Scale, SizedOpcodes) {
  std::vector<Pelword> b = block({W(0x80a8, 0x0A01), W(1, 1), W(0x80a6, 0x0A01), W(1, 1), W(0x8095, 0x0307),
                                  W(0x809e, 0x0200), W(0x80a3, 0x0A01), W(0x80a8, 0xC800)});
  ASSERT_EQ(0, dmscsize(b.data(), 2.0));
  EXPECT_EQ(0x1401, static_cast<uint16_t>(b[2].second));  // PEWLINE
  EXPECT_EQ(0x0A01, static_cast<uint16_t>(b[4].second));  // PEFRECT: not sized
  EXPECT_EQ(0x0607, static_cast<uint16_t>(b[6].second));  // PEFLASH keeps its aperture
  EXPECT_EQ(0x0400, static_cast<uint16_t>(b[7].second));
  EXPECT_EQ(0x0A01, static_cast<uint16_t>(b[8].second));  // PEPOLY: not sized
  EXPECT_EQ(0xFF00, static_cast<uint16_t>(b[9].second));  // 200 x 2 held at 255
}

// ---- transforms ------------------------------------------------------------

TEST(Transform, EveryLayoutByItsOpcode) {
  // dx 10, dy 0, coordinates x 2, sizes x 0.5.
  const Pelword pl = W((40 << 8) | 2, (0x33 << 8) | 0);  // size 40
  std::vector<Pelword> data = {
      W(0x80a3, 0), W(15, 3), W(11, -4),                             // 2: point list
      W(0x807d, 0), W(20, 20), W(7, 99),                             // 5: circle
      W(0x80a2, 0), W(12, 1), pl, W(0x4142, 0x4344), W(0, 0),        // 8: text "ABCD"
      W(13, 2), pl, W(0x5800, 0),                                    // 13: second text "X"
      W(0x810c, 0), W(0x4b45, 0x5921), W(0x2020, 0x2000), W(10, 10), pl, W(0x5600, 0),  // 16: PEATTR
      W(0x80a0, 0), W(0x4142, 0x4300),                               // 22: PENAME
      W(0x8123, 5), W(15, 3),                                        // 24: unknown opcode
      W(0x807a, 0x0500), W(11, 1), W(12, 2), W(13, 3),               // 26: arc of three points
      W(0x809f, 0), W(14, 4), pl,                                    // 30: net name placement
      W(0x80a4, 0), W(15, 5), W(6, 77), W(90, 180),                  // 33: old arc
      W(0x8094, 0), W(0, 1), W(1, 2), W(3, 4), W(16, 6),             // 37: pin table, k = 1
      W(0x8094, 1), W(17, 7),                                        // 42: other form: untouched
      W(0x8091, 0), W(0, 1), W(18, 8), pl, W(19, 9), pl, W(20, 10),  // 44: k - 1 = 1: two pairs
  };
  std::vector<Pelword> b = block(data);
  ASSERT_EQ(0, dmxform(10, 0, b.data(), 2.0, 0.5));
  auto at = [&](int i) { return b[2 + i]; };
  auto pt = [&](int i, int x, int y) {
    EXPECT_EQ(x, at(i).first) << "word " << i;
    EXPECT_EQ(y, at(i).second) << "word " << i;
  };
  const Pelword half = W((20 << 8) | 2, (0x33 << 8) | 0);  // size 20
  pt(1, 10, 6);
  pt(2, 2, -8);
  pt(4, 20, 40);
  pt(5, 14, 99);  // radius x 2, second half untouched
  pt(7, 4, 2);
  EXPECT_TRUE(same(half, at(8)));
  EXPECT_TRUE(same(W(0x4142, 0x4344), at(9)));
  EXPECT_TRUE(same(W(0, 0), at(10)));
  pt(11, 6, 4);  // the second text of the element
  EXPECT_TRUE(same(half, at(12)));
  EXPECT_TRUE(same(W(0x5800, 0), at(13)));
  EXPECT_TRUE(same(W(0x4b45, 0x5921), at(15)));  // keyword untouched
  EXPECT_TRUE(same(W(0x2020, 0x2000), at(16)));
  pt(17, 0, 20);
  EXPECT_TRUE(same(half, at(18)));
  EXPECT_TRUE(same(W(0x4142, 0x4300), at(21)));  // PENAME bytes untouched
  pt(23, 15, 3);                                 // unknown opcode's data untouched
  pt(25, 2, 2);
  pt(26, 4, 4);
  pt(27, 6, 6);
  pt(29, 8, 8);
  EXPECT_TRUE(same(half, at(30)));
  pt(32, 10, 10);
  pt(33, 12, 77);  // radius x 2, the second half kept
  pt(34, 90, 180); // angles untouched
  pt(36, 0, 1);    // count word
  pt(37, 1, 2);    // 2k words untouched
  pt(38, 3, 4);
  pt(39, 12, 12);  // then points
  pt(41, 17, 7);   // parameter 1: untouched
  pt(43, 0, 1);
  pt(44, 16, 16);
  EXPECT_TRUE(same(half, at(45)));
  pt(46, 18, 18);
  EXPECT_TRUE(same(half, at(47)));
  pt(48, 20, 10);  // past the k pairs: untouched
  EXPECT_TRUE(same(W(0x8005, 7), b.back()));
  EXPECT_TRUE(same(W(0x8003, static_cast<int>(data.size()) + 3), b[0]));
}

TEST(Transform, ExampleAndIdentity) {
  std::vector<Pelword> b = block({W(0x80a8, 0x0500), W(15, 3), W(0x80a0, 0), W(0x4142, 0x0000)});
  dmxform(10, 0, b.data(), 2.0, 2.0);
  EXPECT_EQ(10, b[3].first);
  EXPECT_EQ(6, b[3].second);
  EXPECT_TRUE(same(W(0x4142, 0), b[5]));
  // Factor 1 and no offset: nothing changes, even in nonsense.
  std::vector<Pelword> junk = {W(0x8003, 6), W(1, 2), W(0x80a3, 0), W(-32768, 5), W(9, 9), W(0x8003, 1)};
  const auto before = hex(junk);
  dmxform(0, 0, junk.data(), 1.0, 1.0);
  EXPECT_EQ(before, hex(junk));
}

TEST(Transform, OpcodeBoundInsideAPointList) {
  // -32000 (0x8300) is a point; -32001 (0x82ff) is an opcode and ends the list.
  std::vector<Pelword> b = block({W(0x80a3, 0), W(-32000, 0), W(0x82ff, 0), W(4, 4)});
  dmxform(0, 0, b.data(), 0.5, 1.0);
  EXPECT_EQ(-16000, b[3].first);
  EXPECT_EQ(dmopc(0x82ff), b[4].first);
  EXPECT_EQ(4, b[5].first);
}

TEST(Transform, StopsAtTheEndWordAndAtTheHeaderCount) {
  // A PEBLKLNK ends the walk; the words after it are not touched.
  std::vector<Pelword> b = {W(0x8003, 6), W(0x8006, 1), W(0x80a3, 0), W(2, 2), W(0x8004, 9), W(8, 8)};
  dmxform(0, 0, b.data(), 2.0, 1.0);
  EXPECT_EQ(4, b[3].first);
  EXPECT_EQ(8, b[5].first);
  // A block without an end word: the walk keeps within the header's count.
  std::vector<Pelword> c = {W(0x8003, 4), W(0x8006, 1), W(0x80a3, 0), W(3, 3), W(5, 5), W(6, 6)};
  dmxform(0, 0, c.data(), 2.0, 1.0);
  EXPECT_EQ(5, c[4].first);
  // A text without its NUL word does not run past the block.
  std::vector<Pelword> t = {W(0x8003, 7), W(0x8006, 1), W(0x80a2, 0), W(1, 1), W(0x0100, 0x0101),
                            W(0x4142, 0x4344), W(0x8005, 1), W(7, 7)};
  dmxform(0, 0, t.data(), 2.0, 1.0);
  EXPECT_EQ(2, t[3].first);
  EXPECT_TRUE(same(W(0x8005, 1), t[6]));
  EXPECT_EQ(7, t[7].first);
}

}  // namespace

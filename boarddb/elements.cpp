// Element lists: the per-opcode walk that offsets and scales a data block in
// place, the size scaling of placement words and sized elements, packed texts,
// name fields, and the part routines that scale or rename a placed part's
// element lists through the picture walks and the block cache.
#include "boarddb/elements.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/query.h"

namespace {

// 1 when one of the word's four bytes is zero: the end word of a packed text.
inline bool hasnul(Pelword w) {
  const auto a = static_cast<uint16_t>(w.first), b = static_cast<uint16_t>(w.second);
  return (a & 0xff00) == 0 || (a & 0x00ff) == 0 || (b & 0xff00) == 0 || (b & 0x00ff) == 0;
}

// Character i of a packed text (high byte of each half first).
inline char pkchar(const Pelword* w, int i) {
  const auto h = static_cast<uint16_t>((i & 2) ? w[i >> 2].second : w[i >> 2].first);
  return static_cast<char>((i & 1) ? (h & 0xff) : (h >> 8));
}

// The index one past the last data word a walk of the block may touch: the
// header's end word, held within the largest block there can be.
inline int walkend(const Pelword* block) {
  if (block[0].first != PEBLKHD) return 2;
  const int n = block[0].second;
  if (n < 3) return 2;
  return (n < 16382 ? n : 16381) - 1;
}

inline bool isend(Pelword w) { return w.first == PEBLKEND || w.first == PEBLKLNK; }

struct Xform {
  int dx, dy;
  double c, d;
  void point(Pelword& w) const {
    w.first = dmscale(static_cast<int32_t>(w.first) - dx, c);
    w.second = dmscale(static_cast<int32_t>(w.second) - dy, c);
  }
};

}  // namespace

int16_t dmscale(int32_t value, double factor) {
  const double p = static_cast<double>(value) * factor;
  const double r = p >= 0 ? std::trunc(p + 0.5) : std::trunc(p - 0.5);
  if (!(r >= -32768.0)) return r != r ? 0 : -32768;  // NaN gives 0
  if (r > 32767.0) return 32767;
  return static_cast<int16_t>(r);
}

int dmscpack(Pelword* word, double d) {
  if (d == 1.0) return 0;
  const auto f = static_cast<uint16_t>(word->first);
  const auto s2 = static_cast<uint16_t>(word->second);
  int low = f >> 8;
  if (low > 127) low = 127;
  const int high = s2 & 0xff;
  int s = dmscale(high * 127 + low, d);
  // The high part has one byte: a size past 255 x 127 + 126 would spill into
  // the justification byte.
  if (s < 0) s = 0;
  if (s > 255 * 127 + 126) s = 255 * 127 + 126;
  word->first = static_cast<int16_t>((f & 0x00ff) | ((s % 127) << 8));
  word->second = static_cast<int16_t>((s2 & 0xff00) | (s / 127));
  return 0;
}

int dmxform(int dx, int dy, Pelword* block, double c, double d) {
  if (dx == 0 && dy == 0 && c == 1.0 && d == 1.0) return 0;
  const Xform x{dx, dy, c, d};
  const int end = walkend(block);
  int i = 2;
  // Skips a packed text from word i, its NUL word included.
  auto skiptext = [&](int& k) {
    while (k < end) {
      if (hasnul(block[k++])) break;
    }
  };
  while (i < end && !isend(block[i])) {
    if (!dmisopc(block[i].first)) {  // data before any opcode: carried
      i++;
      continue;
    }
    const int16_t op = block[i].first;
    const int16_t parm = block[i].second;
    i++;
    auto data = [&](int k) { return k < end && !dmisopc(block[k].first); };
    switch (static_cast<uint16_t>(op)) {
      case 0x807c: case 0x807e: case 0x8095: case 0x809c: case 0x809d: case 0x809e:
      case 0x80a1: case 0x80a3: case 0x80a6: case 0x80a7: case 0x80a8:
        for (; data(i); i++) x.point(block[i]);
        break;
      case 0x807d: case 0x807f: case 0x80a5:  // centre, radius word
        while (data(i)) {
          x.point(block[i++]);
          if (!data(i)) break;
          block[i].first = dmscale(block[i].first, c);
          i++;
        }
        break;
      case 0x807a:  // three points at a time
        while (data(i)) {
          for (int k = 0; k < 3 && i < end; k++) x.point(block[i++]);
        }
        break;
      case 0x809f:  // position, placement word
        while (data(i)) {
          x.point(block[i++]);
          if (!data(i)) break;
          dmscpack(&block[i++], d);
        }
        break;
      case 0x8091: {  // count word, then exactly k pairs
        if (!data(i)) break;
        const int k = block[i++].second + 1;
        for (int p = 0; p < k && i + 1 < end; p++) {
          x.point(block[i++]);
          dmscpack(&block[i++], d);
        }
        while (data(i)) i++;
        break;
      }
      case 0x80a2:    // position, placement, packed text
      case 0x810c: {  // keyword (two words), then the same
        const int kw = op == PEATTR ? 2 : 0;
        while (data(i)) {
          i += kw;
          if (!data(i)) break;
          x.point(block[i++]);
          if (!data(i)) break;
          dmscpack(&block[i++], d);
          skiptext(i);
        }
        break;
      }
      case 0x80a4:  // centre, radius word, angles word
        while (data(i)) {
          x.point(block[i++]);
          if (!data(i)) break;
          block[i].first = dmscale(block[i].first, c);
          i++;
          if (data(i)) i++;
        }
        break;
      case 0x8094:
        if (parm == 0 && data(i)) {
          const int k = block[i++].second;
          i += 2 * (k > 0 ? k : 0);
          for (; data(i); i++) x.point(block[i]);
        }
        while (data(i)) i++;
        break;
      default:
        while (data(i)) i++;
        break;
    }
  }
  return 0;
}

int dmscsize(Pelword* block, double d) {
  const int end = walkend(block);
  for (int i = 2; i < end && !isend(block[i]); i++) {
    if (!dmisopc(block[i].first)) continue;
    switch (static_cast<uint16_t>(block[i].first)) {
      case 0x8095: case 0x809c: case 0x809d: case 0x809e: case 0x80a5: case 0x80a7: case 0x80a8: {
        const auto p = static_cast<uint16_t>(block[i].second);
        int s = dmscale(p >> 8, d);
        if (s < 0) s = 0;
        if (s > 255) s = 255;
        block[i].second = static_cast<int16_t>((s << 8) | (p & 0xff));
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

int dmpkstr(char* text, Pelword* words, int length) {
  if (length <= 0) return 0;
  size_t len = strnlen(text, static_cast<size_t>(length));
  if (len >= static_cast<size_t>(length)) {
    text[length - 1] = '\0';
    len = static_cast<size_t>(length - 1);
  }
  const int nw = (length + 3) / 4;
  for (int w = 0; w < nw; w++) words[w] = dmtxtwrd(text, len, static_cast<size_t>(w));
  return 0;
}

int dmpktxt(const char* text, Pelword* out, int room) {
  const size_t len = std::strlen(text);
  const size_t nw = len / 4 + 1;
  if (room < 1 || nw + 1 > static_cast<size_t>(room) || nw > 32767) return -99;
  out[0] = Pelword{0, static_cast<int16_t>(nw)};
  for (size_t w = 0; w < nw; w++) out[1 + w] = dmtxtwrd(text, len, w);
  return 0;
}

int dmunpkst(const Pelword* words, char* text, int length) {
  if (length < 1) return 0;
  int i = 0;
  for (; i < length - 1; i++) {
    const char ch = pkchar(words, i);
    if (ch == '\0') break;
    text[i] = ch;
  }
  text[i] = '\0';
  return 0;
}

int dmunpktx(char* buffer, const Pelword* words, int length) {
  if (length <= 0) return 1;
  std::memset(buffer, ' ', static_cast<size_t>(length));
  int i = 0;
  for (; i < length; i++) {
    const char ch = pkchar(words, i);
    if (ch == '\0') break;
    buffer[i] = ch;
  }
  return i == length ? length : i + 1;
}

int dmcpynam(char* field, const char* text, int length) {
  if (length <= 0) return 0;
  std::memset(field, ' ', static_cast<size_t>(length));
  int i = 0;
  for (; i < length && text[i] != '\0' && text[i] != ' '; i++) field[i] = text[i];
  if (i < length) field[i] = '\0';
  return i;
}

int dmcmpnam(const char* a, const char* b, int length) {
  for (int i = 0; i < length; i++) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if ((ca == ' ' && cb == 0) || (ca == 0 && cb == ' ')) return 0;
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    if (ca == 0) return 0;
  }
  return 0;
}

// ---- part routines ---------------------------------------------------------

namespace {

using Walk1 = int (*)(int, const Cmprec*, int, int*, int*, Pelword**);

// Runs fn on every block of a walk (all layers); the walk's -99 or fn's
// failure is the result, the end of the walk 0.
template <class Fn>
int eachblk(Walk1 first, Walk1 next, int kind, Cmprec* cmp, Fn fn) {
  int layer = 0, count = 0;
  Pelword* words = nullptr;
  int rc = first(kind, cmp, DMDIRALL, &layer, &count, &words);
  while (rc == 0) {
    if (fn(words) != 0) return -99;
    rc = next(kind, cmp, DMDIRALL, &layer, &count, &words);
  }
  return rc == -1 ? 0 : rc;
}

}  // namespace

int dmxfpart(Cmprec* cmp, double factor, int withdef, int mode) {
  if (!cmp) return -99;
  auto plain = [&](Pelword* words) {
    dmxform(0, 0, words - 2, factor, factor);
    return dmdirblk(words);
  };
  int rc;
  if (mode != 1) {
    rc = eachblk(dm1sppic, dmnxppic, 6, cmp, plain);
    if (rc != 0) return rc;
  }
  if (withdef == 1) {
    rc = eachblk(dm1scpic, dmnxcpic, mode == 1 ? 18 : 9, cmp, [&](Pelword* words) {
      dmxform(0, 0, words - 2, factor, factor);
      dmscsize(words - 2, factor);
      return dmdirblk(words);
    });
    if (rc != 0) return rc;
    rc = eachblk(dm1sppic, dmnxppic, 17, cmp, plain);
    if (rc != 0) return rc;
  }
  return 0;
}

int dmsettl(Cmprec* cmp, const char* text) {
  if (dbpget(DBPDBTYPE) != DBTYPSCH) return 0;
  if (!cmp || !text) return -99;
  int layer = -1, count = 0, index = 0;
  Pelword* words = nullptr;
  const int rc = dmfndopc(17, cmp, 0x808e, "", &layer, &count, &words, &index);
  if (rc != 0) return rc;
  // Four text words follow the opcode word; an element cut short by the end
  // of its block keeps the words it has.
  const int nw = count - index - 1 < 4 ? count - index - 1 : 4;
  if (nw <= 0 || (static_cast<uint16_t>(words[index + 1].first) >> 8) != 0) return 0;
  const size_t len = strnlen(text, 16);
  for (int w = 0; w < nw; w++) words[index + 1 + w] = dmtxtwrd(text, len, static_cast<size_t>(w));
  return dmdirblk(words) == 0 ? 0 : -99;
}

int dmrentxt(Cmprec* cmp, const char* oldtxt, const char* newtxt) {
  if (!cmp || !oldtxt || !newtxt) return -99;
  std::vector<Pelword> oldw(std::strlen(oldtxt) / 4 + 2), neww(std::strlen(newtxt) / 4 + 2);
  if (dmpktxt(oldtxt, oldw.data(), static_cast<int>(oldw.size())) != 0 ||
      dmpktxt(newtxt, neww.data(), static_cast<int>(neww.size())) != 0)
    return -99;
  const int oldn = oldw[0].second, newn = neww[0].second;
  int layer = 0, count = 0;
  Pelword* words = nullptr;
  int rc = dm1scpic(9, cmp, DMDIRALL, &layer, &count, &words);
  while (rc == 0) {
    for (int e = 0; e < count; e++) {
      if (words[e].first != PETEXT) continue;
      const int t = e + 3;  // the text's first word
      if (t + oldn > count) continue;
      if (std::memcmp(&words[t], &oldw[1], sizeof(Pelword) * static_cast<size_t>(oldn)) != 0) continue;
      const int h = dmblkhnd(words);
      if (h < 0) return -99;
      if (newn < oldn) {
        if (dmdelwrd(words, t, oldn - newn) != 0) return -99;
      } else if (newn > oldn) {
        std::vector<Dmptnode> zeros(static_cast<size_t>(newn - oldn));
        for (size_t k = 0; k + 1 < zeros.size(); k++) {
          zeros[k].next = &zeros[k + 1];
          zeros[k + 1].prev = &zeros[k];
        }
        if (dminswrd(words, t, newn - oldn, zeros.data()) != 0) return -99;
      }
      if (dmblkdat(h, &words, &count) != 0) return -99;
      std::memcpy(&words[t], &neww[1], sizeof(Pelword) * static_cast<size_t>(newn));
      if (dmdirblk(words) != 0) return -99;
      e = t + newn - 1;
    }
    rc = dmnxcpic(9, cmp, DMDIRALL, &layer, &count, &words);
  }
  return rc;
}

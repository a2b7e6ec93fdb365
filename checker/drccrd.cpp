// Coordinate records, the remaining file units and the heap blocks of the
// check engine (see drccrd.h).
#include "checker/drccrd.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/elements.h"
#include "checker/drcfile.h"
#include "checker/drcrec.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "console/sys/sys.h"
#include "geometry/agpoly.h"

namespace {

// Stores the exact geometry of shapes in a byte-addressed file and reads it back, with small file
// and heap helpers alongside. The crd functions lay values out as bytes, putcoord appends them and
// hands back their offset, and getcoord later copies a record out by that offset. Polygon lists
// pass through the same two calls piece by piece. They share crdunt, nxcrdid and the window limits
// fscrdid and lscrdid: putcoord writes at the unit's current position without seeking, so
// appending must not resume after a getcoord has moved it.
uint8_t crdwin[CRDWINSIZ];  // the read window: bytes fscrdid to lscrdid

// wrtefile takes a 16-bit count, so a piece has to stay at or below 32767.
enum : int32_t { WRPIECE = 30000 };  // most bytes of one write

bool circlekind(int16_t type) { return type == PECIRCLE || type == PECIVOID; }

// A message with its values; the format's conversions are checked against
// them at compile time.
std::string msgd(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string msgd(const char* f, ...) {
  char b[96];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(b, sizeof b, f, ap);
  va_end(ap);
  return b;
}

// A read of numbyte bytes at id through the window, in window-sized pieces
// for a record longer than the window.
void crdread(int32_t id, uint8_t* out, int32_t numbyte) {
  while (numbyte > 0) {
    // getcoord delivers at most one window per call, so 8000 bytes are fetched as 5120 and then
    // 2880.
    const int32_t n = numbyte > CRDWINSIZ ? CRDWINSIZ : numbyte;
    getcoord(id, out, n);
    id += n;
    out += n;
    numbyte -= n;
  }
}

}  // namespace

void crdcirc(uint8_t* p, int16_t x, int16_t y, int16_t r) {
  drcput16(p, x);
  drcput16(p + 2, y);
  drcput16(p + 4, r);
}
void crdline(uint8_t* p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w) {
  drcput16(p, x1);
  drcput16(p + 2, y1);
  drcput16(p + 4, x2);
  drcput16(p + 6, y2);
  drcput16(p + 8, w);
}
// The third word is always 0, which puts the width at offset 6 and the two points at 8 and 12;
// code that reads the raw bytes depends on these offsets.
void crdarc(uint8_t* p, int16_t cx, int16_t cy, int16_t w, int16_t x2, int16_t y2, int16_t x3, int16_t y3) {
  drcput16(p, cx);
  drcput16(p + 2, cy);
  drcput16(p + 4, 0);
  drcput16(p + 6, w);
  drcput16(p + 8, x2);
  drcput16(p + 10, y2);
  drcput16(p + 12, x3);
  drcput16(p + 14, y3);
}

int putcoord(int32_t* id, const void* buffer, int32_t numbyte) {
  Dbgscope t("putcoord");
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < numbyte) {
    // 70000 bytes go out as 30000, 30000 and 10000.
    const int32_t n = numbyte - done > WRPIECE ? WRPIECE : numbyte - done;
    const int16_t w = wrtefile(crdunt, p + done, static_cast<int16_t>(n));
    if (w != n) t.abort(msgd("Failed to write to coord file: %d. ", done + (w > 0 ? w : 0)).c_str());
    done += n;
  }
  *id = nxcrdid;
  // Moved on only after every piece is written. With nxcrdid at 100 a 16-byte record gets id 100
  // and the next record 116.
  nxcrdid += numbyte;
  if (t.flags & DBG_OUTPUT) dbgprint("     < Id     : %ld \n", static_cast<long>(*id));
  return 0;
}

int getcoord(int32_t id, void* buffer, int32_t numbyte) {
  Dbgscope t("getcoord");
  // Offset of the last byte wanted, inclusive like lscrdid: id 100 with 10 bytes ends at 109.
  const int32_t endid = id + numbyte - 1;
  if (id < 0) t.abort(msgd("Bad record id: %ld  specified. ", static_cast<long>(id)).c_str());
  if (numbyte <= 0) t.abort("Numbytes must be > 0. ");
  // A record that straddles the window's end is read again from its own start. The test compares
  // offsets only, so a recreated file needs both limits reset.
  if (!(fscrdid <= id && endid <= lscrdid)) {
    if (sylseek(crdunt, id, 0) != id) t.abort(msgd("Failed to position coord file unit : %d. ", crdunt).c_str());
    const int16_t got = readfile(crdunt, crdwin, CRDWINSIZ);
    if (got <= 0) t.abort(msgd("Failed to read coord file: %d. ", got).c_str());
    fscrdid = id;
    lscrdid = id + got - 1;
    // Near the end of the file a short read is normal and fails only when it misses part of this
    // record. A request above CRDWINSIZ ends here too.
    if (lscrdid < endid) t.abort("Not enough bytes in coord file.");
  }
  std::memcpy(buffer, crdwin + (id - fscrdid), static_cast<size_t>(numbyte));
  return 0;
}

int putcrdpg(int32_t* id, const Agnode* list) {
  Dbgscope t("putcrdpg");
  int n = 0;
  for (const Agnode* a = list; a; a = a->next) ++n;
  if (n > 32767) t.abort("Numrec must be > 0. ");
  uint8_t head[12];
  drcput16(head, n);
  // Written first, so the caller's id is the offset of the count. A single four-point polygon
  // takes 2 + 12 + 16 = 30 bytes.
  putcoord(id, head, 2);
  for (const Agnode* a = list; a; a = a->next) {
    drcput16(head, a->type);
    drcput16(head + 2, a->count);
    drcput16(head + 4, a->xmin);
    drcput16(head + 6, a->ymin);
    drcput16(head + 8, a->xmax);
    drcput16(head + 10, a->ymax);
    int32_t at;
    putcoord(&at, head, 12);
    // A circle node has one point, its centre, whatever its count says. getcrdpg derives the
    // number in the same way, and the two must agree or later nodes are read from wrong offsets.
    const int32_t pts = circlekind(a->type) ? 1 : (a->count > 0 ? a->count : 0);
    if (pts == 0 || !a->points) continue;
    std::vector<uint8_t> b(static_cast<size_t>(pts) * 4);
    for (int32_t k = 0; k < 2 * pts; ++k) drcput16(b.data() + 2 * k, a->points[k]);
    putcoord(&at, b.data(), static_cast<int32_t>(b.size()));
  }
  return 0;
}

int getcrdpg(int32_t id, Agnode** list) {
  Dbgscope t("getcrdpg");
  *list = nullptr;
  uint8_t b[12];
  getcoord(id, b, 2);
  const int16_t n = drcget16(b);
  // An empty list, which putcrdpg stores as count 0, cannot be read back and stops the check.
  if (n <= 0) t.abort("Numrec must be > 0. ");
  int32_t at = id + 2;
  Agnode* last = nullptr;
  for (int i = 0; i < n; ++i) {
    getcoord(at, b, 12);
    at += 12;
    Agnode* node = nullptr;
    if (agalnode(drcget16(b), &node) != 0 || !node) {
      t.abort(i == 0 ? "Failed to allocate polygon " : "Failed to allocate void ");
    }
    node->count = drcget16(b + 2);
    node->xmin = drcget16(b + 4);
    node->ymin = drcget16(b + 6);
    node->xmax = drcget16(b + 8);
    node->ymax = drcget16(b + 10);
    node->next = nullptr;
    // Linked before its points are read, so the caller's list already reaches this node if a later
    // step stops.
    if (last) last->next = node;
    else *list = node;
    last = node;
    const bool circle = circlekind(node->type);
    const int32_t pts = circle ? 1 : (node->count > 0 ? node->count : 0);
    if (pts == 0) continue;
    if (agalpnts(pts, &node->points) != 0 || !node->points)
      t.abort(circle ? "Failed to allocate circle vertex " : "Failed to allocate polgon vertex ");
    std::vector<uint8_t> raw(static_cast<size_t>(pts) * 4);
    // A polygon of more than 1280 points is longer than the window, hence crdread.
    crdread(at, raw.data(), static_cast<int32_t>(raw.size()));
    at += static_cast<int32_t>(raw.size());
    for (int32_t k = 0; k < 2 * pts; ++k) node->points[k] = drcget16(raw.data() + 2 * k);
  }
  return 0;
}

int getcrdar(int32_t id, void* buffer, int16_t numbyte) {
  Dbgscope t("getcrdar");
  static uint8_t arbuf[CRDARSIZ];
  // The unit is closed again however the read ends.
  struct Closer {
    // Leaves crdunt at -1 even when the unit was open on entry.
    ~Closer() {
      closeunt(crdunt);
      crdunt = -1;
    }
  };
  if (crdunt == -1) {
    crdunt = openfile("DRCCRD.TMP", 3);
    if (crdunt == -1) t.abort("Failed to open coords temp file. ");
  }
  Closer closer;
  if (id < 0) t.abort(msgd("Bad record id: %ld  specified. ", static_cast<long>(id)).c_str());
  if (numbyte <= 0) t.abort("Numbytes must be > 0. ");
  // A longer request is cut to 512 bytes without notice; the rest of the caller's buffer stays as
  // it was.
  if (numbyte > CRDARSIZ) numbyte = CRDARSIZ;
  if (sylseek(crdunt, id, 0) != id) t.abort(msgd("Failed to position coord file unit : %d. ", crdunt).c_str());
  const int16_t got = readfile(crdunt, arbuf, CRDARSIZ);
  if (got <= 0) t.abort(msgd("Failed to read coord file: %d. ", got).c_str());
  if (got < numbyte) t.abort("Not enough bytes in coord file.");
  std::memcpy(buffer, arbuf, static_cast<size_t>(numbyte));
  return 0;
}

int16_t rwndfile(int16_t unit) {
  Dbgscope t("rwndfile");
  if (unit <= 0) t.abort("Bad file unit.");
  return static_cast<int16_t>(sylseek(unit, 0, 0) == 0 ? 0 : -1);
}

int16_t gendfile(int16_t unit) {
  Dbgscope t("gendfile");
  if (unit <= 0) t.abort("Bad file unit.");
  return static_cast<int16_t>(sylseek(unit, 0, 2) < 0 ? -1 : 0);
}

int16_t exstfile(const char* name) {
  Dbgscope t("exstfile");
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
  // The name must start with a letter or digit, optionally after one backslash; an empty name
  // gives -1 without a disk access. The characters are unsigned because isalnum is undefined for
  // negative values.
  const bool ok = std::isalnum(s[0]) || (s[0] == '\\' && std::isalnum(s[1]));
  if (!ok) return -1;
  const int h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (h < 0 || syclose(h) != 0) {
    dbgprint("[Warning]: Failed to check existence of: %s\n", name);
    dbgprint("     (exstfile) \n");
    return -1;
  }
  return 0;
}

int32_t lread(int16_t unit, void* buffer, int32_t lnbytes) {
  Dbgscope t("readfile");
  if (unit <= 0) t.abort("File unit must be greater than 0.");
  if (lnbytes <= 0) t.abort("Numbytes must be greater than 0.");
  uint8_t* p = static_cast<uint8_t*>(buffer);
  int32_t total = 0;
  // 70000 bytes make two pieces of 32767 and a rest of 4466; an exact multiple leaves a rest of 0,
  // which ends the loop.
  const int32_t full = lnbytes / 32767, rest = lnbytes % 32767;
  for (int32_t i = 0; i <= full; ++i) {
    const int32_t want = i < full ? 32767 : rest;
    if (want == 0) break;
    const int got = syread(unit, p + total, static_cast<unsigned>(want));
    // An error in a later piece gives -1 although earlier bytes are already in the buffer.
    if (got < 0) return -1;
    total += got;
    if (got < want) break;
  }
  return total;
}

void* makespce(int32_t lnbytes) {
  Dbgscope t("makespce");
  if (lnbytes <= 0) t.abort("Number of BYTES must be greater than 0. ");
  return syhalloc(lnbytes);
}

int freespce(void* cp, int32_t) {
  Dbgscope t("freespce");
  return syhfree(cp);
}

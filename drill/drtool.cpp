// The tool table: for each of the 256 pin types the drill tool that makes
// its holes and the hole size, kept for the whole program, and its file.
//
// File (little-endian): three 80-byte text lines (each NUL-terminated,
// blank-padded to byte 77, then CR LF), 0x1A at 240, the format word 200 at
// 241, one byte not used at 243; then 256 records of 14 bytes from 244:
// screen row 0, screen column 2, shares flag 4, reserved 6, tool number 8,
// hole size (IEEE single) 10. 3828 bytes in all.
//
// A loaded table is taken as hostile: the screen places come from the pin
// type, and a tool stands once: the record the file marks as standing for
// it (shares flag other than 1) keeps that place, which decides the order
// of the tool blocks; only a tool with no such record or several has its
// lowest pin type made to stand for it, so no tool is drilled twice or
// never.
#include <algorithm>
#include <cstring>

#include "console/sys/sys.h"
#include "drill/breskan.h"

namespace {

constexpr int kHdr = 244;
constexpr int kRec = 14;
constexpr int kFormat = 200;

void put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}
int16_t get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

void hdrline(uint8_t* p, const std::string& text) {
  std::memset(p, ' ', 80);
  const size_t n = std::min<size_t>(text.size(), 76);
  std::memcpy(p, text.data(), n);
  p[n] = 0;
  p[78] = '\r';
  p[79] = '\n';
}

void placeof(int t, Drtool* r) {
  r->row = static_cast<int16_t>(t % 16 + 5);
  r->col = static_cast<int16_t>(t < 128 ? 10 : 39);
}

}  // namespace

void drrsttab() {
  for (int t = 0; t < DRNTOOLS; t++) {
    dr.tools[t] = Drtool{};
    placeof(t, &dr.tools[t]);
  }
}

int drtblparse(const uint8_t* bytes, size_t n) {
  if (n < kHdr) return -99;
  if (get16(bytes + 241) != kFormat) {
    drrsttab();
    return -2;
  }
  if (n < kHdr + size_t(kRec) * DRNTOOLS) {
    drerrlog("drlodtab", "read table failed", -99);
    return -99;
  }
  for (int t = 0; t < DRNTOOLS; t++) {
    const uint8_t* p = bytes + kHdr + kRec * t;
    Drtool& r = dr.tools[t];
    placeof(t, &r);
    r.shares = get16(p + 4) == 1 ? 1 : 0;
    r.resv = get16(p + 6);
    r.tool = get16(p + 8);
    uint32_t bits = uint32_t(p[10]) | uint32_t(p[11]) << 8 | uint32_t(p[12]) << 16 | uint32_t(p[13]) << 24;
    std::memcpy(&r.size, &bits, 4);
  }
  // A tool with no record standing for it, or several, gets its lowest
  // pin type as the one.
  for (int t = 0; t < DRNTOOLS; t++) {
    Drtool& r = dr.tools[t];
    if (r.tool == 0) {
      r.shares = 0;
      continue;
    }
    int first = -1, stands = 0;
    for (int u = 0; u < DRNTOOLS; u++) {
      if (dr.tools[u].tool != r.tool) continue;
      if (first < 0) first = u;
      if (dr.tools[u].shares == 0) stands++;
    }
    if (first < t) continue;  // the tool was settled at its first record
    if (stands == 1) continue;
    for (int u = t; u < DRNTOOLS; u++)
      if (dr.tools[u].tool == r.tool) dr.tools[u].shares = u == t ? 0 : 1;
  }
  return 0;
}

int drlodtab() {
  const std::string name = dr.toolfile.empty() ? std::string(DRPROG) + ".TBL" : dr.toolfile;
  const int h = syopen(name.c_str(), SY_O_RDONLY | SY_O_BINARY);
  if (h < 0) return -1;
  std::string bytes(kHdr + kRec * DRNTOOLS, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const int n = syread(h, bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  syclose(h);
  return drtblparse(reinterpret_cast<const uint8_t*>(bytes.data()), got);
}

std::string drtblbytes() {
  std::string out(kHdr + kRec * DRNTOOLS, '\0');
  uint8_t* b = reinterpret_cast<uint8_t*>(out.data());
  int month, day, minute, second;
  const int year = sydate(&month, &day);
  const int hour = sytime(&minute, &second);
  hdrline(b, std::string(DRPROG) + " drill tool table: tool number and hole size per pin type");
  hdrline(b + 80, drfmt("%s Tool Table Version : %1.2f", DRPROG, 2.00));
  hdrline(b + 160, drfmt("%02d-%02d-%4d         %02d:%02d", month, day, year, hour, minute));
  b[240] = 0x1A;
  put16(b + 241, kFormat);
  b[243] = 0;
  for (int t = 0; t < DRNTOOLS; t++) {
    uint8_t* p = b + kHdr + kRec * t;
    const Drtool& r = dr.tools[t];
    put16(p, r.row);
    put16(p + 2, r.col);
    put16(p + 4, r.shares);
    put16(p + 6, r.resv);
    put16(p + 8, r.tool);
    uint32_t bits;
    std::memcpy(&bits, &r.size, 4);
    for (int k = 0; k < 4; k++) p[10 + k] = static_cast<uint8_t>(bits >> (8 * k));
  }
  return out;
}

int drtblhdr(int handle) {
  const std::string b = drtblbytes();
  return sywrite(handle, b.data(), kHdr) == kHdr ? 0 : -99;
}

int drsavtab() {
  // The whole table goes into a new file that then replaces BRESKAN.TBL, so
  // a failed save leaves the old table as it was.
  const std::string name = std::string(DRPROG) + ".TBL";
  const std::string temp = std::string(DRPROG) + ".$TB";
  const int h = syopen(temp.c_str(), SY_O_RDWR | SY_O_CREAT | SY_O_TRUNC | SY_O_BINARY);
  if (h < 0) return -1;
  const std::string b = drtblbytes();
  const bool ok = drtblhdr(h) == 0 &&
                  sywrite(h, b.data() + kHdr, kRec * DRNTOOLS) == kRec * DRNTOOLS;
  if (syclose(h) != 0 || !ok) {
    syunlink(temp.c_str());
    return -2;
  }
  // One rename replaces the old file: the name never goes missing.
  if (pfreplace(temp.c_str(), name.c_str()) != 0) {
    syunlink(temp.c_str());
    return -1;
  }
  return 0;
}

int drnxttol(int* index, int* tool) {
  if (*index < -1 || *index > 255) return -99;
  for (int t = *index + 1; t < DRNTOOLS; t++)
    if (dr.tools[t].tool != 0 && dr.tools[t].shares != 1) {
      *index = t;
      *tool = dr.tools[t].tool;
      return 0;
    }
  return -1;
}

int drfnxtol(int tool, int* index) {
  for (int t = *index < -1 ? 0 : *index + 1; t < DRNTOOLS; t++)
    if (dr.tools[t].tool == tool) {
      *index = t;
      return 0;
    }
  return -1;
}

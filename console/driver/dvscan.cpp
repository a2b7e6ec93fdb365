// Value formats of the driver system file; see dvscan.h.
#include "console/driver/dvscan.h"

#include <cctype>
#include <cstdlib>

// The readers share one cursor, p_, so calls must come in the order of the line's fields. Each
// skips blanks, then converts; only a conversion that succeeds stores a value and moves p_ past
// the text it used. A failed call returns false, leaves the caller's value alone and keeps the
// cursor at the text that did not fit.
void Dvscan::blanks() {
  while (*p_ && std::isspace(static_cast<unsigned char>(*p_))) p_++;
}

bool Dvscan::skipword() {
  blanks();
  if (!*p_) return false;
  while (*p_ && !std::isspace(static_cast<unsigned char>(*p_))) p_++;
  return true;
}

bool Dvscan::word(char* out, size_t max) {
  blanks();
  if (!*p_) return false;
  // A longer word is split, not dropped: with max 3, "ABCDE" gives "ABC" and the next call starts
  // at "DE".
  size_t n = 0;
  while (*p_ && !std::isspace(static_cast<unsigned char>(*p_)) && n < max) out[n++] = *p_++;
  out[n] = 0;
  return true;
}

bool Dvscan::hex(uint16_t* out) {
  blanks();
  char* end;
  unsigned long v = std::strtoul(p_, &end, 16);
  if (end == p_) return false;
  p_ = end;
  *out = uint16_t(v & 0xFFFF);
  return true;
}

bool Dvscan::dec(int16_t* out) {
  blanks();
  char* end;
  // Read wide and then cut to 16 bits, so 40000 is stored as -25536.
  long v = std::strtol(p_, &end, 10);
  if (end == p_) return false;
  p_ = end;
  *out = int16_t(uint16_t(static_cast<unsigned long>(v) & 0xFFFF));
  return true;
}

bool Dvscan::real(float* out) {
  blanks();
  char* end;
  float v = std::strtof(p_, &end);
  if (end == p_) return false;
  p_ = end;
  *out = v;
  return true;
}

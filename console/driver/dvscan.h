// A reader of the driver system file's value formats, as the C library's
// scanf reads "%*s", "%Ns", "%x", "%d" and "%f" one after the other from a
// line: each conversion skips blanks first, a word ends at a blank, and a
// number stops at the first character that cannot continue it. Numbers too
// large for their 16-bit field wrap to its width; nothing is ever written
// past a field.
#pragma once
#include <cstddef>
#include <cstdint>

class Dvscan {
 public:
  explicit Dvscan(const char* text) : p_(text) {}
  bool skipword();                     // %*s
  bool word(char* out, size_t max);    // %Ns with N = max; out holds max + 1
  bool hex(uint16_t* out);             // %x
  bool dec(int16_t* out);              // %d
  bool real(float* out);               // %f

 private:
  void blanks();
  const char* p_;  // next character of the line
};

/*
 * Measures the formatted text first, then prints it into a string of that length; a formatting
 * error gives an empty string.
 */
#include "console/sys/sysfmt.h"

#include <cstdio>

std::string syvfmt(const char* fmt, va_list ap) {
  va_list copy;
  // Measuring uses up a va_list, so it gets the copy and ap stays fresh for printing.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
  return out;
}

std::string syfmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = syvfmt(fmt, ap);
  va_end(ap);
  return out;
}

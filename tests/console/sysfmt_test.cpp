/*
 * Checks that printf-style formatting returns the whole text, both through the direct variadic
 * call and through a va_list handed on by a local wrapper.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/sys/sysfmt.h"

namespace {

// The attribute lets the compiler check arguments against fmt.
std::string viafmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string viafmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = syvfmt(fmt, ap);
  va_end(ap);
  return out;
}

TEST(Sysfmt, FormatsTextOfAnyLengthWithoutCuttingIt) {
  EXPECT_EQ(syfmt("%s", ""), "");
  EXPECT_EQ(syfmt("%-6s|%5.2f|%04d", "AB", 3.14159, 7), "AB    | 3.14|0007");
  const std::string longer(5000, 'x');
  EXPECT_EQ(syfmt("<%s>", longer.c_str()), "<" + longer + ">");
  EXPECT_EQ(viafmt("<%s>%d", longer.c_str(), -12), "<" + longer + ">-12");
}

}  // namespace

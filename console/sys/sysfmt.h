// printf-style formatting into a std::string of whatever length the text
// needs.
#pragma once
#include <cstdarg>
#include <string>

std::string syfmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same with the values in a va_list (left for the caller to end).
std::string syvfmt(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));

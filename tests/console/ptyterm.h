// A pseudo-terminal's screen as the tests read it back: a small screen model
// of our own (cursor moves, clearing, colours, UTF-8 glyphs) that replays
// what a program sent to the terminal, and a reader that collects the
// terminal's output until a marker arrives or time runs out, and the start
// every child on a terminal makes.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>

#include "console/driver/driver.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace ptyterm {

// What a terminal shows: one code point and its colours per cell.
struct Term {
  static const int R = 30, C = 80;
  char32_t ch[R][C];
  int fg[R][C], bg[R][C];
  int row = 0, col = 0, curfg = 7, curbg = 0;
  Term() { clear(); }
  void clear() {
    for (int r = 0; r < R; r++)
      for (int c = 0; c < C; c++) ch[r][c] = U' ', fg[r][c] = 7, bg[r][c] = 0;
  }
  void sgr(const std::string& p) {
    size_t i = 0;
    do {
      size_t j = p.find(';', i);
      int v = std::atoi(p.substr(i, j == std::string::npos ? std::string::npos : j - i).c_str());
      if (v == 0) curfg = 7, curbg = 0;
      else if (v >= 30 && v <= 37) curfg = v - 30;
      else if (v >= 90 && v <= 97) curfg = v - 90 + 8;
      else if (v >= 40 && v <= 47) curbg = v - 40;
      i = j == std::string::npos ? j : j + 1;
    } while (i != std::string::npos);
  }
  void feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
        size_t j = i + 2;
        while (j < s.size() && !std::isalpha(static_cast<unsigned char>(s[j]))) j++;
        if (j >= s.size()) break;
        std::string p = s.substr(i + 2, j - i - 2);
        char f = s[j];
        if (f == 'H') {
          size_t semi = p.find(';');
          row = (p.empty() ? 1 : std::atoi(p.c_str())) - 1;
          col = (semi == std::string::npos ? 1 : std::atoi(p.c_str() + semi + 1)) - 1;
        } else if (f == 'J' && p == "2") {
          clear();
        } else if (f == 'm') {
          sgr(p);
        }
        i = j + 1;
        continue;
      }
      if (c < 0x20) {
        if (c == '\r') col = 0;
        else if (c == '\n') row++;
        i++;
        continue;
      }
      char32_t u = c;
      int len = 1;
      if (c >= 0xE0) u = c & 0x0F, len = 3;
      else if (c >= 0xC0) u = c & 0x1F, len = 2;
      for (int k = 1; k < len && i + k < s.size(); k++) u = u << 6 | (s[i + k] & 0x3F);
      if (row >= 0 && row < R && col >= 0 && col < C) ch[row][col] = u, fg[row][col] = curfg, bg[row][col] = curbg;
      col++;
      i += size_t(len);
    }
  }
  std::u32string text(int r, int c, int n) const { return std::u32string(ch[r] + c, size_t(n)); }
};

// Reads what the terminal sends until it holds marker or time runs out.
inline std::string readuntil(int fd, std::string& all, const std::string& marker, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (all.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    all.append(buf, size_t(n));
  }
  return all;
}

// In a child just forked onto the terminal: the test's directory current,
// keys from the terminal and the host's clock, program ends real ones, the
// stand-in's settings read again and the text screen started.
inline void childstart(const char* dir) {
  if (chdir(dir) != 0) _exit(120);
  unsetenv("ORVA_KEYS");
  unsetenv("ORVA_CLOCK");
  pftestexitthrows(false);
  pftestreset();
  pftestkeys(nullptr);
  pftestscrreset();
  dvtxtini();
}

}  // namespace ptyterm

// The text screen drawn on a real terminal: a child runs on a pseudo-
// terminal, draws a box and coloured texts through the driver layer and
// waits for a key; the test reads back what the terminal got, replays it on
// a small screen model of its own (cursor moves, colours, UTF-8 glyphs) and
// checks the cells. It then types an arrow key as the terminal sends it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/driver/driver.h"
#include "console/screen/startup.h"
#include "tests/console/drvfixture.h"

using namespace drvtest;

namespace {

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
std::string readuntil(int fd, std::string& all, const std::string& marker, int ms) {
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

struct Pty : DrvTest {};

TEST_F(Pty, ScreenIsDrawnWithColoursAndBoxGlyphs) {
  file("TS.DRV", tsimage().bytes());
  file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  int master = -1;
  struct winsize ws = {Term::R, Term::C, 0, 0};
  std::fflush(nullptr);
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) GTEST_SKIP() << "no pseudo-terminal";
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    unsetenv("ORVA_KEYS");
    unsetenv("ORVA_CLOCK");
    pftestexitthrows(false);
    pftestreset();
    pftestkeys(nullptr);
    pftestscrreset();
    dvtxtini();
    dvsetatr(0, 1, 6, 1);  // yellow on blue
    tssetcur(2, 10);
    tsputstr("\xC9\xCD\xCD\xBB");
    tssetcur(3, 10);
    tsputstr("\xBA\x18\x19\xBA");
    tssetcur(4, 10);
    tsputstr("\xC8\xCD\xCD\xBC");
    dvsetatr(0, 0, 2, 0);
    tssetcur(6, 0);
    tsputstr("ready");
    tssetcur(7, 0);
    pffputs("(stdout)", pfstdout());  // printed text stays on the terminal
    pffflush(pfstdout());
    int k = uigetkey();
    pfexit(k == 328 ? 42 : 43);
  }
  std::string all;
  readuntil(master, all, "(stdout)", 5000);
  Term t;
  t.feed(all);
  EXPECT_EQ(t.text(2, 10, 4), U"╔══╗");
  EXPECT_EQ(t.text(3, 10, 4), U"║↑↓║");
  EXPECT_EQ(t.text(4, 10, 4), U"╚══╝");
  EXPECT_EQ(t.fg[3][11], 8 + 3);  // PC brown (6) bright is ANSI bright yellow (3)
  EXPECT_EQ(t.bg[3][11], 4);      // PC blue (1) is ANSI blue (4)
  EXPECT_EQ(t.text(6, 0, 5), U"ready");
  EXPECT_EQ(t.fg[6][0], 2);
  EXPECT_EQ(t.text(7, 0, 8), U"(stdout)");
  ASSERT_EQ(write(master, "\x1b[A", 3), 3);  // the up arrow as the terminal sends it
  int st = 0;
  for (int i = 0; i < 100; i++) {
    if (waitpid(pid, &st, WNOHANG) == pid) break;
    readuntil(master, all, "\x01never", 50);
  }
  if (waitpid(pid, &st, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 42);
}

}  // namespace

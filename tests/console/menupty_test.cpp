// The option menu on a real terminal: a child runs the menu on a pseudo-
// terminal, the test types arrow keys, Esc and Return as the terminal sends
// them and reads the screen back after each through the terminal model,
// checking where the marks and the highlight stand, the bell, and that an
// entry's routine ran and the menu came back.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "tests/console/drvfixture.h"
#include "tests/console/ptyterm.h"

using namespace drvtest;
using ptyterm::readuntil;
using ptyterm::Term;

namespace {

// "First", "Second", "Leave": the longest is 6, the entry column 41 - 3 = 38,
// the marks at 34 and 44.
const int C = 38, LONGEST = 6;

int runs = 0;  // calls of the Second entry's routine (in the child)

void second() {
  runs++;
  tsclrscr();
  tssetcur(12, 0);
  tsputstr("second entry ran");
}

struct MenuPty : DrvTest {
  int master = -1;
  pid_t pid = -1;
  std::string all;  // everything the terminal got so far

  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    DrvTest::TearDown();
  }

  // Types keys and collects the terminal's answer until it holds marker.
  // Every key's redraw ends with the closing mark "<<" of the entry lit,
  // so once it has come the cells are final.
  std::string type(const std::string& keys, const std::string& marker) {
    std::string fresh;
    if (!keys.empty()) {
      EXPECT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    readuntil(master, fresh, marker, 5000);
    all += fresh;
    return fresh;
  }

  // The entry whose marks and highlight the terminal shows; -1 unless
  // exactly one.
  int marked() const {
    Term t;
    t.feed(all);
    int found = -1;
    for (int i = 0; i < 3; i++) {
      int r = 5 + 2 * i;
      bool on = t.text(r, C - 4, 2) == U">>" && t.text(r, C + LONGEST + 2, 2) == U"<<" &&
                t.fg[r][C] == 8 + 6;  // bright cyan (PC 3 is ANSI 6)
      bool off = t.text(r, C - 4, 2) == U"  " && t.text(r, C + LONGEST + 2, 2) == U"  " && t.fg[r][C] == 7;
      if (on) {
        if (found >= 0) return -1;
        found = i;
      } else if (!off) {
        return -1;
      }
    }
    return found;
  }
};

TEST_F(MenuPty, ArrowsEscAndReturnFromTheTerminal) {
  file("TS.DRV", tsimage().bytes());
  file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  struct winsize ws = {Term::R, Term::C, 0, 0};
  std::fflush(nullptr);
  pid = forkpty(&master, nullptr, nullptr, &ws);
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
    uimntitl("PTY MENU");
    uimnadd("First", nullptr);
    uimnadd("Second", second);
    uimnlast("Leave");
    uimenu(1);
    pfexit(40 + runs);
  }

  type("", "<<");
  {
    Term t;
    t.feed(all);
    EXPECT_EQ(t.text(0, 36, 8), U"PTY MENU");
    EXPECT_EQ(t.text(3, C - 5, 8), U"Options:");
    EXPECT_EQ(t.text(5, C, 5), U"First");
    EXPECT_EQ(t.text(9, C, 5), U"Leave");
  }
  EXPECT_EQ(marked(), 1);  // the start entry

  type("\x1b[B", "<<");  // down arrow
  EXPECT_EQ(marked(), 2);
  type("\x1b[B", "<<");  // wraps to the first entry
  EXPECT_EQ(marked(), 0);
  type("\x1bOA", "<<");  // up arrow in the application-cursor form
  EXPECT_EQ(marked(), 2);
  type("\x1b[A", "<<");
  EXPECT_EQ(marked(), 1);

  // Esc is no way out of the menu: the bell rings and nothing moves.
  std::string answer = type("\x1b", "<<");
  EXPECT_NE(answer.find('\a'), std::string::npos);
  EXPECT_EQ(marked(), 1);

  // Return runs the entry; the menu is drawn again over its screen.
  type("\r", "<<");
  {
    Term t;
    t.feed(all);
    EXPECT_EQ(t.text(12, 0, 16), std::u32string(16, U' '));
    EXPECT_EQ(t.text(7, C, 6), U"Second");
  }
  EXPECT_EQ(marked(), 1);

  // End and Return on the closing entry: the menu returns.
  ASSERT_EQ(write(master, "\x1b[F\r", 4), 4);
  int st = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; i++) {
    ended = waitpid(pid, &st, WNOHANG) == pid;
    if (!ended) readuntil(master, all, "\x01never", 50);
  }
  ASSERT_TRUE(ended) << "the menu did not return";
  pid = -1;
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 41);  // the Second entry ran once
}

}  // namespace

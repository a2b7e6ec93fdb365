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
#include <functional>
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

  // Starts body in a child on a pseudo-terminal with the text screen up;
  // its result is the child's exit status. False when there is no terminal.
  bool start(int (*body)()) {
    file("TS.DRV", tsimage().bytes());
    file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
    struct winsize ws = {Term::R, Term::C, 0, 0};
    std::fflush(nullptr);
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      ptyterm::childstart(dir.c_str());
      pfexit(body());
    }
    return true;
  }

  // Waits for the child's end: its exit status, -1 when it did not end.
  int finish() {
    int st = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; i++) {
      ended = waitpid(pid, &st, WNOHANG) == pid;
      if (ended) break;
      readuntil(master, all, "\x01never", 10);  // returns at once once the terminal is closed
      usleep(10000);
    }
    if (!ended) return -1;
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  // Reads until the terminal shows what shown says, or time runs out.
  bool until(const std::function<bool(const Term&)>& shown) {
    for (int i = 0; i < 100; i++) {
      Term t;
      t.feed(all);
      if (shown(t)) return true;
      readuntil(master, all, "\x01never", 50);
    }
    return false;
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
  if (!start([] {
        uimntitl("PTY MENU");
        uimnadd("First", nullptr);
        uimnadd("Second", second);
        uimnlast("Leave");
        uimenu(1);
        return 40 + runs;
      }))
    GTEST_SKIP() << "no pseudo-terminal";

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
  int st = finish();
  EXPECT_EQ(st, 41);  // the Second entry ran once
}

TEST_F(MenuPty, NumberFieldEchoAndBellOnTheTerminal) {
  if (!start([] {
        int16_t v = 7;
        tssetcur(6, 0);
        uiint("Count: ", "", "%-6d", 0, 5000, &v);
        return v == 12 ? 50 : 51;
      }))
    GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_TRUE(until([](const Term& t) { return t.text(6, 0, 13) == U"Count: 7     "; }));
  // Typed keys echo at the field; out of range, the bell and the message.
  std::string answer = type("70000\r", "5000");
  EXPECT_NE(answer.find('\a'), std::string::npos);
  ASSERT_TRUE(until([](const Term& t) { return t.text(6, 0, 13) == U"Count: 7     "; }));
  {
    Term t;
    t.feed(all);
    EXPECT_EQ(t.text(23, 22, 37), U"The number must be between 0 and 5000");
    EXPECT_EQ(t.fg[23][22], 8 + 3);  // yellow: PC brown (6) bright is ANSI bright yellow (3)
  }
  ASSERT_EQ(write(master, "1", 1), 1);
  // The first key blanked the field; the echo stands in the edit attribute.
  EXPECT_TRUE(until([](const Term& t) { return t.text(6, 0, 13) == U"Count: 1     " && t.fg[6][7] == 8 + 6; }));
  ASSERT_EQ(write(master, "2\r", 2), 2);
  EXPECT_EQ(finish(), 50);
}

}  // namespace

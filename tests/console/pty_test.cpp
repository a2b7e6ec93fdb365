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
#include "tests/console/ptyterm.h"

using namespace drvtest;
using ptyterm::Term;
using ptyterm::readuntil;

namespace {

struct Pty : DrvTest {
  // The text-screen driver and its ORVADRV.SYS line in the test's directory.
  void tsdriver() {
    file("TS.DRV", tsimage().bytes());
    file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  }
  // A child on a new pseudo-terminal of the model's size: forkpty's answer,
  // the terminal's master side in *master.
  static pid_t ptychild(int* master) {
    struct winsize ws = {Term::R, Term::C, 0, 0};
    std::fflush(nullptr);
    return forkpty(master, nullptr, nullptr, &ws);
  }
};

TEST_F(Pty, ScreenIsDrawnWithColoursAndBoxGlyphs) {
  tsdriver();
  int master = -1;
  pid_t pid = ptychild(&master);
  if (pid < 0) GTEST_SKIP() << "no pseudo-terminal";
  if (pid == 0) {
    ptyterm::childstart(dir.c_str());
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
  // Once the child closes the terminal the reader returns at once, so each
  // step also sleeps: the child gets its full five seconds.
  for (int i = 0; i < 100; i++) {
    if (waitpid(pid, &st, WNOHANG) == pid) break;
    readuntil(master, all, "\x01never", 50);
    usleep(10000);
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

namespace {

int breaks = 0;  // Ctrl-Breaks the child's routine saw

// Ctrl-C typed on the terminal is Ctrl-Break: the program's routine runs
// during the key read, which then goes on with the next key; with no
// routine installed the program ends with status 1.
TEST_F(Pty, CtrlCOnTheTerminalIsCtrlBreak) {
  tsdriver();
  for (bool routine : {true, false}) {
    SCOPED_TRACE(routine);
    int master = -1;
    pid_t pid = ptychild(&master);
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal";
    if (pid == 0) {
      ptyterm::childstart(dir.c_str());
      if (routine)
        pfsetbreak([] {
          breaks++;
          tssetcur(4, 0);
          tsputstr("break-seen");
        });
      tssetcur(2, 0);
      tsputstr("waiting");
      int k = uigetkey();
      pfexit(k == 'q' && breaks == 1 ? 60 : 61);
    }
    std::string all;
    readuntil(master, all, "waiting", 5000);
    ASSERT_NE(all.find("waiting"), std::string::npos);
    ASSERT_EQ(write(master, "\x03", 1), 1);
    if (routine) {
      // The terminal discards what is typed with the interrupt: the next
      // key goes once the routine has shown that it ran.
      readuntil(master, all, "break-seen", 5000);
      EXPECT_NE(all.find("break-seen"), std::string::npos);
      ASSERT_EQ(write(master, "q", 1), 1);
    }
    int st = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; i++) {
      ended = waitpid(pid, &st, WNOHANG) == pid;
      if (!ended) {
        readuntil(master, all, "\x01never", 10);
        usleep(10000);
      }
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
    close(master);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), routine ? 60 : 1);
  }
}

}  // namespace

// The clock, Ctrl-Break and the exit routine.
#include <csignal>
#include <cstdio>

#include "pftmp.h"

using Pfsys = Pftmp;

TEST_F(Pfsys, FixedClockAdvancesOnlyByWaits) {
  setenv("ORVA_CLOCK", "2024-02-28 23:59:59", 1);
  // The reset makes the platform take up the new ORVA_CLOCK value; the setting alone is not
  // enough.
  pftestreset();
  Pftime t;
  pfnow(&t);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.hundredths, 0);
  EXPECT_EQ(t.weekday, 3);  // a Wednesday
  EXPECT_EQ(pfmillis(), 0u);
  // 23:59:59.00 plus 1.5 seconds is 00:00:00.50 on the next day, hence second 0 and 50 hundredths.
  pfwait(1500);
  pfnow(&t);
  EXPECT_EQ(t.day, 29);  // a leap year
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 50);
  EXPECT_EQ(pfmillis(), 1500u);
  // One full day in milliseconds, which moves 29 February to 1 March. Weekdays count from Sunday
  // as 0, so this Friday is 5.
  pfwait(86400000);
  pfnow(&t);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.weekday, 5);
  setenv("ORVA_CLOCK", "1999-12-31 23:59:59", 1);
  pftestreset();
  pfwait(1000);
  pfnow(&t);
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.weekday, 6);
}

TEST_F(Pfsys, MalformedClockSettingMeansTheRealClock) {
  // In turn: no time, month 13, hour 24, and a stray character after a good time.
  for (const char* bad : {"2024-02-28", "2024-13-01 00:00:00", "2024-02-28 24:00:00", "2024-02-28 10:00:00x"}) {
    setenv("ORVA_CLOCK", bad, 1);
    pftestreset();
    Pftime t;
    pfnow(&t);
    // The bad settings all name 2024, so a later year can only come from the host's clock.
    EXPECT_GE(t.year, 2025) << bad;
  }
}

// Shared by the break tests, which set it to zero before they use it.
static int breaks = 0;
static void onbreak() { breaks++; }

TEST_F(Pfsys, CtrlBreakRunsTheRoutineAtTheNextCall) {
  breaks = 0;
  EXPECT_EQ(pfgetbreak(), nullptr);
  pfsetbreak(onbreak);
  EXPECT_EQ(pfgetbreak(), &onbreak);
  // raise returns only after the signal handler has run, so the zero count below is a real check
  // and not a matter of timing.
  std::raise(SIGINT);
  EXPECT_EQ(breaks, 0);  // the signal only raises the flag
  pfpoll();
  EXPECT_EQ(breaks, 1);
  pfpoll();
  // The first poll used up the flag, so one break runs the routine once.
  EXPECT_EQ(breaks, 1);
  std::raise(SIGINT);
  int attr;
  // The file need not exist; the call matters only because it looks for a pending break.
  pfgetattr("NONE", &attr);  // a file call
  EXPECT_EQ(breaks, 2);
  pfraisebreak();
  pfwait(0);  // a wait
  EXPECT_EQ(breaks, 3);
  pfraisebreak();
  Pfile* f = pffopen("X.TXT", "w");
  EXPECT_EQ(breaks, 4);
  pffclose(f);
  pfsetbreak(nullptr);
}

TEST_F(Pfsys, HeldCtrlBreakWaitsForTheLastRelease) {
  breaks = 0;
  pfsetbreak(onbreak);
  // Holds are counted: two of them need two releases.
  pfholdbreak(1);
  pfholdbreak(1);
  // A break that comes during a hold is kept, and runs at the first poll after the last release.
  pfraisebreak();
  int attr;
  pfgetattr("NONE", &attr);
  pfpoll();
  EXPECT_EQ(breaks, 0);
  pfholdbreak(0);
  pfpoll();
  EXPECT_EQ(breaks, 0);  // still held once
  pfholdbreak(0);
  EXPECT_EQ(breaks, 0);  // the release itself runs nothing
  pfpoll();
  EXPECT_EQ(breaks, 1);
  pfholdbreak(0);  // a release too many does not leave the break held
  pfraisebreak();
  pfpoll();
  EXPECT_EQ(breaks, 2);
  pfsetbreak(nullptr);
}

TEST_F(Pfsys, CtrlBreakWithoutARoutineEndsWithStatus1) {
  // pfexit now throws Pfexitstatus instead of ending the process, so the test can look at the
  // status.
  pftestexitthrows(true);
  pfraisebreak();
  try {
    pfpoll();
    ADD_FAILURE() << "no exit";
  } catch (const Pfexitstatus& e) {
    EXPECT_EQ(e.status, 1);
  }
  pftestexitthrows(false);
}

static std::string order;
static void hook1() { order += "1"; }
static void hook2() { order += "2"; }

TEST_F(Pfsys, ExitFlushesStreamsRunsHooksLastFirstAndCanBeIntercepted) {
  order.clear();
  pfatexit(hook1);
  pfatexit(hook2);
  Pfile* f = pffopen("OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  pffputs("kept\n", f);
  EXPECT_EQ(get("OUT.TXT"), "");  // still in the buffer
  pftestexitthrows(true);
  try {
    pfexit(-1);
    ADD_FAILURE() << "no exit";
  } catch (const Pfexitstatus& e) {
    EXPECT_EQ(e.status, 255);  // DOS keeps the low byte
  }
  EXPECT_EQ(order, "21");
  // The stream was never closed, so the exit itself wrote the buffer out, with the text-mode CR.
  EXPECT_EQ(get("OUT.TXT"), "kept\r\n");
  try {
    pfexit(3);
  } catch (const Pfexitstatus& e) {
    EXPECT_EQ(e.status, 3);
  }
  EXPECT_EQ(order, "21");  // each hook runs once
  pftestexitthrows(false);
  pffclose(f);
}

TEST_F(Pfsys, ExitEndsTheProcessWithTheStatus) {
  // EXPECT_EXIT runs its statement in a child process, so neither the real exit nor the signal
  // ends the test program.
  EXPECT_EXIT(
      {
        pffputs("bye\n", pfstdout());
        pfexit(7);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        pfsetbreak(nullptr);
        std::raise(SIGINT);
        pfwait(0);
      },
      testing::ExitedWithCode(1), "");
}

TEST_F(Pfsys, EnvironmentIsReadThrough) {
  setenv("ORVA_TEST_VALUE", "abc", 1);
  EXPECT_STREQ(pfgetenv("ORVA_TEST_VALUE"), "abc");
  unsetenv("ORVA_TEST_VALUE");
  EXPECT_EQ(pfgetenv("ORVA_TEST_VALUE"), nullptr);
  // A null name gives null, like a variable that is not set.
  EXPECT_EQ(pfgetenv(nullptr), nullptr);
}

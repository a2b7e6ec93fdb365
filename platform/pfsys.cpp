// Process-wide services: the Ctrl-Break vector and its deferred handling, the
// clock, the environment, the one exit routine and the test reset.
//
// Ctrl-Break is SIGINT. The signal handler only raises a flag; the routine
// the program installed runs at the next file, key or wait call (pfpoll), so
// that it never runs inside a signal handler. With no routine installed a
// Ctrl-Break ends the program with status 1. A second SIGINT arriving while
// the first is still pending ends the process at once (the program is not
// calling this layer, and the user must not be left with a program that
// cannot be stopped).
//
// The clock is the host's, or under ORVA_CLOCK a fixed start time to which
// only the waits add: a wait then passes at once.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/pfint.h"

static_assert(std::endian::native == std::endian::little, "the suite's file and record layouts assume a little-endian host");

namespace {

volatile sig_atomic_t breakflag = 0;  // a Ctrl-Break is pending
Pfbreak breakrtn = nullptr;           // the installed Ctrl-Break routine (int 23h)
int breakhold = 0;                    // pfholdbreak nesting: a break waits while above 0
bool exitthrows = false;              // pftestexitthrows
std::vector<void (*)()>& hooks() {
  static std::vector<void (*)()> h;   // pfatexit hooks, run last first
  return h;
}

extern "C" void onsigint(int) {
  if (breakflag) {
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    return;
  }
  breakflag = 1;
}

// Installs the handlers once, before main (and again on first use from a
// static constructor of another library, whichever comes first).
bool installsignals() {
  static bool done = [] {
    struct sigaction sa = {};
    sa.sa_handler = onsigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocked read returns so the break is seen
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGXFSZ, SIG_IGN);  // a file-size limit gives EFBIG (disk full), not death
    return true;
  }();
  return done;
}

const bool signalsready = installsignals();

// ---- clock -------------------------------------------------------------------

struct Clock {
  bool fixed = false;        // ORVA_CLOCK is set
  int64_t startsec = 0;      // ORVA_CLOCK as seconds since 1970-01-01 (civil, no zone)
  uint64_t waited = 0;       // milliseconds of waits since the start
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();  // real start
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysfrom(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilfrom(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = int(doy - (153 * mp + 2) / 5 + 1);
  *m = int(mp < 10 ? mp + 3 : mp - 9);
  *y = int(yoe + era * 400 + (*m <= 2));
}

Clock readclock() {
  Clock c;
  const char* v = std::getenv("ORVA_CLOCK");
  int y, mo, d, h, mi, s;
  char tail;
  if (v && std::sscanf(v, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6 && y >= 1980 &&
      y <= 2099 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && s < 60 && h >= 0 &&
      mi >= 0 && s >= 0) {
    c.fixed = true;
    c.startsec = daysfrom(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
  }
  return c;
}

Clock& clk() {
  static Clock c = readclock();
  return c;
}

}  // namespace

namespace pfi {

void resetclock() { clk() = readclock(); }

void resetbreak() {
  breakflag = 0;
  breakrtn = nullptr;
  breakhold = 0;
}

}  // namespace pfi

// ---- Ctrl-Break ----------------------------------------------------------------

Pfbreak pfgetbreak() { return breakrtn; }

void pfsetbreak(Pfbreak handler) {
  installsignals();
  breakrtn = handler;
}

void pfraisebreak() { breakflag = 1; }

void pfholdbreak(int hold) {
  if (hold) breakhold++;
  else if (breakhold > 0) breakhold--;
}

void pfpoll() {
  if (!breakflag || breakhold > 0) return;
  breakflag = 0;
  if (breakrtn) breakrtn();
  else pfexit(1);
}

// ---- clock -----------------------------------------------------------------------

void pfnow(Pftime* t) {
  Clock& c = clk();
  int64_t sec;
  int ms;
  if (c.fixed) {
    sec = c.startsec + int64_t(c.waited / 1000);
    ms = int(c.waited % 1000);
    int y, m, d;
    int64_t days = sec / 86400, rest = sec % 86400;
    civilfrom(days, &y, &m, &d);
    t->year = y;
    t->month = m;
    t->day = d;
    t->hour = int(rest / 3600);
    t->minute = int(rest / 60 % 60);
    t->second = int(rest % 60);
    t->weekday = int((days + 4) % 7);  // 1970-01-01 was a Thursday
  } else {
    auto now = std::chrono::system_clock::now();
    auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    time_t tt = time_t(msec / 1000);
    ms = int(msec % 1000);
    struct tm tm;
    localtime_r(&tt, &tm);
    t->year = tm.tm_year + 1900;
    t->month = tm.tm_mon + 1;
    t->day = tm.tm_mday;
    t->hour = tm.tm_hour;
    t->minute = tm.tm_min;
    t->second = tm.tm_sec;
    t->weekday = tm.tm_wday;
  }
  t->hundredths = ms / 10;
}

void pfwait(uint32_t ms) {
  pfpoll();
  Clock& c = clk();
  if (c.fixed) {
    c.waited += ms;
    return;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!breakflag) {
    auto now = std::chrono::steady_clock::now();
    if (now >= end) break;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - now).count();
    struct timespec ts = {time_t(left / 1000000000), long(left % 1000000000)};
    nanosleep(&ts, nullptr);  // a SIGINT cuts it short
  }
  pfpoll();
}

uint64_t pfmillis() {
  Clock& c = clk();
  if (c.fixed) return c.waited;
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - c.start).count());
}

// ---- environment and exit ----------------------------------------------------------

const char* pfgetenv(const char* name) { return name ? std::getenv(name) : nullptr; }

void pfatexit(void (*hook)()) {
  if (hook) hooks().push_back(hook);
}

void pfexit(int status) {
  pfi::flushstreams();
  // Each hook is taken off before it runs, so a hook that ends the program
  // again does not run twice.
  while (!hooks().empty()) {
    void (*h)() = hooks().back();
    hooks().pop_back();
    h();
  }
  pfi::flushstreams();
  status &= 0xFF;  // DOS keeps the low byte
  if (exitthrows) throw Pfexitstatus{status};
  std::exit(status);
}

void pftestexitthrows(bool on) { exitthrows = on; }

void pftestreset() {
  pfi::resetbreak();
  pfi::resetclock();
  pfi::resetnames();
  pfi::resetmem();
  pftestfilelimit(-1);
  pfseterrno(0);
}

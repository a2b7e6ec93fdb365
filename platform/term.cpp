// The controlling terminal: raw key input and unbuffered drawing output.
// Keeps the input mode found at start so that every way out of the program
// (pfexit, a return from main, a fatal signal of the C library's exit) gives
// the terminal back as it was.
#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos.h"
#include "platform/term.h"

namespace {

struct Termstate {
  bool raw = false;       // standard input is in raw mode
  bool hooked = false;    // the end hooks are registered
  struct termios saved;   // the input mode found before raw mode
};

Termstate& ts() {
  static Termstate s;
  return s;
}

void restorehook() { pftermrestore(); }

}  // namespace

bool pftermout() { return isatty(1) == 1; }

bool pftermin() { return isatty(0) == 1; }

void pftermraw() {
  Termstate& s = ts();
  if (s.raw || !pftermin()) return;
  if (tcgetattr(0, &s.saved) != 0) return;
  struct termios t = s.saved;
  t.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  t.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;  // Ctrl-C stays SIGINT: the platform's Ctrl-Break
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &t) != 0) return;
  s.raw = true;
  if (!s.hooked) {
    s.hooked = true;
    pfatexit(restorehook);
    std::atexit(restorehook);
  }
}

void pftermrestore() {
  Termstate& s = ts();
  if (!s.raw) return;
  tcsetattr(0, TCSANOW, &s.saved);
  s.raw = false;
}

void pftermwrite(const std::string& bytes) {
  pffflush(pfstdout());
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(1, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a terminal that went away: drawing is lost, the program goes on
    }
    p += n;
    left -= size_t(n);
  }
}

int pftermread(uint8_t* buf, size_t max, int timeout_ms) {
  struct pollfd pf = {0, POLLIN, 0};
  int r = poll(&pf, 1, timeout_ms);
  if (r < 0) return 0;  // a signal: the caller polls the break and comes back
  if (r == 0) return 0;
  ssize_t n = read(0, buf, max);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
  if (n == 0) return -1;
  return int(n);
}

// The serial-port stand-in: one descriptor on the ORVA_SERIAL device or file
// and the count of busy answers a test asked for.
#include "platform/serial.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dos.h"

namespace {

int serfd = -1;    // descriptor of the device, -1 until set up
int busyleft = 0;  // refusals still to give (pftestserbusy)

}  // namespace

int pfserinit(int) {
  pfpoll();
  if (serfd >= 0) return 0;
  const char* dev = pfgetenv("ORVA_SERIAL");
  if (!dev || !*dev) dev = "/dev/ttyS0";
  serfd = open(dev, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644);
  return serfd >= 0 ? 0 : -1;
}

int pfserputc(int, int byte) {
  pfpoll();
  if (serfd < 0) return -1;
  if (busyleft > 0) {
    busyleft--;
    return -1;
  }
  unsigned char b = static_cast<unsigned char>(byte);
  for (;;) {
    ssize_t n = write(serfd, &b, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

int pfserstat(int) { return serfd >= 0 ? (PFSER_READY | PFSER_IDLE) : 0; }

void pfserclose() {
  if (serfd >= 0) close(serfd);
  serfd = -1;
}

void pftestserbusy(int n) { busyleft = n < 0 ? 0 : n; }

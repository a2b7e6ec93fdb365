// Fatal stop of the front end (see dcabort.h).
#include "checker/dcabort.h"

#include <cstdio>

#include "console/driver/driver.h"
#include "console/sys/sys.h"

void dcabort(const char* from, const char* offender, int16_t rc) {
  // The screen is cleared only once the text screen is open; a command-line
  // run has none.
  if (dvsetup.handle[DVK_TS]) tsclrscr();
  char line[256];
  std::snprintf(line, sizeof line, "drc ABORT  from: %s  offender: %s  rc=%d\n", from, offender, rc);
  syfputs(line, pfstderr());
  pfexit(255);
}

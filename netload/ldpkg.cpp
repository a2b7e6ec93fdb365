// Database update and package placement of the packaged board.
#include "netload/dovri.h"
#include "netload/ldupd.h"

int ldupddb() {
  ldmsg("** Failed to enter components to data base ", 0);
  return -99;
}

int ldplace() { return -99; }

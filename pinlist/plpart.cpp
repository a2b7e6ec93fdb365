// SOLVIK's open database and the pin names of part files: a part file is
// placed into the database, its component's pins are read and the component
// is deleted again.
//
// NOT YET WIRED: placing a part file (the part-library routines) is not in
// the board-database library yet; until it is, reading a part file's pins
// fails as a database failure (-99, shown as "**** Bad part file"). Tests
// read pins through plsetsrc.
#include "boarddb/dbfile.h"
#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

namespace {
bool pldbopen = false;       // set while the database is open
Plpinsrc plsrc = nullptr;    // test source of part pins
}  // namespace

void plsetsrc(Plpinsrc src) { plsrc = src; }

int plldpins(const char* path, std::vector<std::string>* pins) {
  if (plsrc) return plsrc(path, pins);
  if (!pldbopen) return -99;
  return -99;
}

int pldbenv() {
  pldbopen = dminit(DBTYPLAY) == 0;
  return pldbopen ? 0 : -99;
}

int pldbend() {
  if (!pldbopen) return 0;
  pldbopen = false;
  return dmend();
}

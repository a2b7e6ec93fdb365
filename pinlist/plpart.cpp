// SOLVIK's open database and the pin names of part files: a part file is
// placed into the database, its component's pins are read and the component
// is deleted again.
//
// NOT YET WIRED: the part-library routines (placing a part file) and the
// database start and end are not in the board-database library yet; until
// they are, reading a part file's pins fails as a database failure (-99,
// shown as "**** Bad part file"). Tests read pins through plsetsrc.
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
  pldbopen = false;
  return -99;
}

int pldbend() {
  pldbopen = false;
  return 0;
}

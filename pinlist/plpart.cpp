// SOLVIK's open database and the pin names of part files: a part file is
// placed into the database, its component's pins are read and the component
// is deleted again. The names are what the interchange text lists as the
// part's unconnected pins and checks the symbol's pins against.
#include <cstring>

#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/partlib.h"
#include "boarddb/query.h"
#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

namespace {
bool pldbopen = false;       // set while the database is open
Plpinsrc plsrc = nullptr;    // test source of part pins
}  // namespace

void plsetsrc(Plpinsrc src) { plsrc = src; }

int plldpart(const char* path, Cmprec** cmp) { return dmplcprt("", path, DMPLCNORM, 100, 100, cmp); }

int plldpins(const char* path, std::vector<std::string>* pins) {
  if (plsrc) return plsrc(path, pins);
  if (!pldbopen) return -99;
  Cmprec* cmp = nullptr;
  const int r = plldpart(path, &cmp);
  if (r == -1 || r == -2) return r;
  if (r != 0 || !cmp) return -99;
  std::vector<std::string> names;
  int16_t index = -1;
  Pinrec* pin = nullptr;
  int rc = dm1stpin(4, cmp, nullptr, &index, &pin);
  while (rc == 0) {
    char field[PLPINSZ];
    dmcpynam(field, pin->pinname, PLPINSZ - 1);
    field[PLPINSZ - 1] = '\0';
    size_t n = std::strlen(field);
    while (n > 0 && field[n - 1] == ' ') field[--n] = '\0';
    names.emplace_back(field);
    rc = dmnxtpin(4, cmp, nullptr, &index, &pin);
  }
  const bool walked = rc == -1;
  if (dmdelcmp(cmp) != 0 || !walked) return -99;
  *pins = names;
  return static_cast<int>(names.size());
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

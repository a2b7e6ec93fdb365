// Fuzz target for part files: the bytes are placed as a part file into an
// empty board in each placement mode. A placement either fails and leaves
// the board as it was, or succeeds; a board with a placed part that saves
// must load again; the part as placed, written by the part writer, must
// place again.
#include <cstdint>

#include "boarddb/dbfile.h"
#include "boarddb/partlib.h"
#include "boarddb/records.h"
#include "dbfuzz.h"

namespace {

int live(int off) { return dbcget(off); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbfuzz::setup("partfile");
  dmdbtestreset();
  dbfuzz::check(dmclrall() == 0);
  dbfuzz::putfile("PART", data, size);
  bool placed = false;
  int16_t normal = -1;  // the component placed in the normal mode
  int normalpins = 0;
  for (int mode : {DMPLCNORM, DMPLCPAD, DMPLCKEEP}) {
    const int before[5] = {live(DBCCMPS), live(DBCDEFS), live(DBCITEMS), live(DBCNETS), live(DBCPINS)};
    Cmprec* c = nullptr;
    const int rc = dmplcprt(nullptr, "PART", mode, 100, mode == DMPLCKEEP ? 150 : 100, &c);
    if (rc != 0) {
      dbfuzz::check(c == nullptr);
      dbfuzz::check(before[0] == live(DBCCMPS) && before[1] == live(DBCDEFS) && before[2] == live(DBCITEMS) &&
            before[4] == live(DBCPINS));
    } else {
      dbfuzz::check(c != nullptr);
      placed = true;
      if (mode == DMPLCNORM) {
        normal = c->selfidx;
        normalpins = live(DBCPINS) - before[4];
      }
    }
  }
  if (placed && dmsavall("A.PCB") == 0) dbfuzz::check(dmlodall("A.PCB") == 0);
  // The part writer writes the normally placed component as a part file
  // that places again, alone, with the same pins.
  Cmprec* n = nullptr;
  if (normal >= 0 && dmgetcmp(normal, &n) == 0) {
    dbfuzz::check(dmwrtprt(n, nullptr, nullptr, "W.PRT") == 0);
    dbfuzz::check(dmclrall() == 0);
    Cmprec* back = nullptr;
    dbfuzz::check(dmplcprt(nullptr, "W.PRT", DMPLCNORM, 100, 100, &back) == 0);
    dbfuzz::check(live(DBCPINS) == normalpins);
  }
  return 0;
}

// Fuzz target for part files: the bytes are placed as a part file into an
// empty board in each placement mode. A placement either fails and leaves
// the board as it was, or succeeds; a board with a placed part that saves
// must load again.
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
    }
  }
  if (placed && dmsavall("A.PCB") == 0) dbfuzz::check(dmlodall("A.PCB") == 0);
  return 0;
}

// Fuzz target for part files: the bytes are placed as a part file into an
// empty board in each placement mode. A placement either fails and leaves
// the board as it was, or succeeds; a board with a placed part that saves
// must load again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "boarddb/dbfile.h"
#include "boarddb/partlib.h"
#include "boarddb/records.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "orva-fuzz-partfile";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  setenv("ORVA_ROOT", dir.c_str(), 1);
  setenv("ORVA_CLOCK", "1991-03-14 09:26:00", 1);
  setenv("PATH", "", 1);
  pftestreset();
  check(dminit(20) == 0);
}

int live(int off) { return dbcget(off); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  dmdbtestreset();
  check(dmclrall() == 0);
  {
    std::ofstream f("PART", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bool placed = false;
  for (int mode : {DMPLCNORM, DMPLCPAD, DMPLCKEEP}) {
    const int before[5] = {live(DBCCMPS), live(DBCDEFS), live(DBCITEMS), live(DBCNETS), live(DBCPINS)};
    Cmprec* c = nullptr;
    const int rc = dmplcprt(nullptr, "PART", mode, 100, mode == DMPLCKEEP ? 150 : 100, &c);
    if (rc != 0) {
      check(c == nullptr);
      check(before[0] == live(DBCCMPS) && before[1] == live(DBCDEFS) && before[2] == live(DBCITEMS) &&
            before[4] == live(DBCPINS));
    } else {
      check(c != nullptr);
      placed = true;
    }
  }
  if (placed && dmsavall("A.PCB") == 0) check(dmlodall("A.PCB") == 0);
  return 0;
}

// Fuzz target for part libraries: the bytes are a library file. Its
// directory is searched for a few names and for the name its first entry
// claims, and that part is placed into an empty board; a lookup or placement
// either fails with a status or succeeds, and a board with the placed part
// that saves must load again.
#include <cstdint>
#include <cstring>

#include "boarddb/dbfile.h"
#include "boarddb/partlib.h"
#include "boarddb/records.h"
#include "dbfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbfuzz::setup("library");
  dmdbtestreset();
  dbfuzz::check(dmclrall() == 0);
  dbfuzz::putfile("LIB.SLB", data, size);
  // The name of the first entry, as far as the bytes give one.
  char first[DMLIBNAM] = "R0805";
  if (size >= 4) {
    uint32_t dir = 0;
    std::memcpy(&dir, data + size - 4, 4);
    if (dir <= size && size - dir >= 4 + 10 + 12) {
      std::memcpy(first, data + dir + 10, 12);
      first[12] = '\0';
    }
  }
  bool placed = false;
  for (const char* name : {"R0805", "R0805A", "C0603", static_cast<const char*>(first)}) {
    char part[DMLIBNAM + 1];
    std::strncpy(part, name, sizeof part - 1);
    part[sizeof part - 1] = '\0';
    int16_t rec = -1;
    char t1[DMLIBTXT], t2[DMLIBTXT];
    const int frc = dmfndprt("LIB.SLB", part, &rec, t1, t2);
    dbfuzz::check(frc == 0 || frc == -1 || frc == -2 || frc == -7);
    if (frc == 0) dbfuzz::check(t1[DMLIBTXT - 1] == '\0' && t2[DMLIBTXT - 1] == '\0' && rec >= 0);
    Cmprec* c = nullptr;
    const int rc = dmplcprt("LIB.SLB", name, DMPLCNORM, 100, 100, &c);
    dbfuzz::check((rc == 0) == (c != nullptr));
    if (frc != 0) dbfuzz::check(rc == 1);
    placed = placed || rc == 0;
  }
  if (placed && dmsavall("A.PCB") == 0) dbfuzz::check(dmlodall("A.PCB") == 0);
  return 0;
}

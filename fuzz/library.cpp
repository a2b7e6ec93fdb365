// Fuzz target for part libraries: the bytes are a library file. Its
// directory is searched for a few names and for the name its first entry
// claims, and that part is placed into an empty board; a lookup or placement
// either fails with a status or succeeds, and a board with the placed part
// that saves must load again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "orva-fuzz-library";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  setenv("ORVA_ROOT", dir.c_str(), 1);
  setenv("ORVA_CLOCK", "1991-03-14 09:26:00", 1);
  setenv("PATH", "", 1);
  pftestreset();
  check(dminit(20) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  dmdbtestreset();
  check(dmclrall() == 0);
  {
    std::ofstream f("LIB.SLB", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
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
    check(frc == 0 || frc == -1 || frc == -2 || frc == -7);
    if (frc == 0) check(t1[DMLIBTXT - 1] == '\0' && t2[DMLIBTXT - 1] == '\0' && rec >= 0);
    Cmprec* c = nullptr;
    const int rc = dmplcprt("LIB.SLB", name, DMPLCNORM, 100, 100, &c);
    check((rc == 0) == (c != nullptr));
    if (frc != 0) check(rc == 1);
    placed = placed || rc == 0;
  }
  if (placed && dmsavall("A.PCB") == 0) check(dmlodall("A.PCB") == 0);
  return 0;
}

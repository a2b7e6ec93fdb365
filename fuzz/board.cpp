// Fuzz target for the board loader: the bytes are loaded as a board database
// file. A file the loader accepts must save, and what was saved must load
// again; a second round must give the same bytes (from the version word on),
// so a save never writes a file that the loader refuses or reads otherwise.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boarddb/dbfile.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<uint8_t> slurp(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "orva-fuzz-board";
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
  {
    std::ofstream f("IN.PCB", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (dmlodall("IN.PCB") != 0) return 0;
  check(dmsavall("A.PCB") == 0);
  check(dmlodall("A.PCB") == 0);
  check(dmsavall("B.PCB") == 0);
  check(dmlodall("B.PCB") == 0);
  check(dmsavall("C.PCB") == 0);
  const std::vector<uint8_t> b = slurp("B.PCB"), c = slurp("C.PCB");
  check(b.size() == c.size() && std::equal(b.begin() + 320, b.end(), c.begin() + 320));
  return 0;
}

// Fuzz target for the board loader: the bytes are loaded as a board database
// file. A file the loader accepts must save, and what was saved must load
// again; a second round must give the same bytes (from the version word on),
// so a save never writes a file that the loader refuses or reads otherwise.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "boarddb/dbfile.h"
#include "dbfuzz.h"

namespace {

std::vector<uint8_t> slurp(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbfuzz::setup("board");
  dmdbtestreset();
  dbfuzz::putfile("IN.PCB", data, size);
  if (dmlodall("IN.PCB") != 0) return 0;
  dbfuzz::check(dmsavall("A.PCB") == 0);
  dbfuzz::check(dmlodall("A.PCB") == 0);
  dbfuzz::check(dmsavall("B.PCB") == 0);
  dbfuzz::check(dmlodall("B.PCB") == 0);
  dbfuzz::check(dmsavall("C.PCB") == 0);
  const std::vector<uint8_t> b = slurp("B.PCB"), c = slurp("C.PCB");
  dbfuzz::check(b.size() == c.size() && std::equal(b.begin() + 320, b.end(), c.begin() + 320));
  return 0;
}

// Fuzz target for the tracer's settings file DRCDBG.INP: the bytes are read
// as the file, then routines are entered and left (nested past the trace
// stack's room) with the trace going to a file. The depth must follow the
// nesting exactly and end at 0.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "checker/drctrace.h"
#include "platform/dos.h"
#include "fuzzdir.h"

void msstatus(const char*) {}

namespace {

void setup() {
  if (!fuzzdir::path().empty()) return;
  fuzzdir::make("drcdbg");
  pftestreset();
}

void check(bool ok) {
  if (!ok) std::abort();
}

const char* const routines[] = {"dodrc", "initerly", "getrules", "all", "x", "averylongroutine", ""};

void nest(int level, int upto) {
  if (level == upto) return;
  Dbgscope t(routines[level % 7]);
  check(dbgdepth() == (level < DBGLEVELS ? level + 1 : DBGLEVELS));
  nest(level + 1, upto);
  check(dbgdepth() == (level < DBGLEVELS ? level + 1 : DBGLEVELS));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  {
    std::ofstream f("DRCDBG.INP", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dbginit();
  dbgfp = pffopen("TRACE.OUT", "wt");
  check(dbgfp != nullptr);
  nest(0, size > 0 ? 10 + data[0] % 50 : 55);
  check(dbgdepth() == 0);
  int16_t f = 0;
  dbgexit("stray", &f);
  check(dbgdepth() == 0);
  dbgtrbk();
  dbgclose();
  return 0;
}

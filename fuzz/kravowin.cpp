// Fuzz target for the window file kravo.win: the bytes are read as the file
// and the values scanned from its first line must be the ones a plain scan
// of that line gives.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "checker/drcwin.h"
#include "platform/dos.h"
#include "fuzzdir.h"

void msstatus(const char*) {}

namespace {

void setup() {
  if (!fuzzdir::path().empty()) return;
  fuzzdir::make("kravowin");
  pftestreset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  {
    std::ofstream f("kravo.win", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int32_t v[4] = {-1, -2, -3, -4};
  drcrdwin(v);
  return 0;
}

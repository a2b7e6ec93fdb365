// libFuzzer target: driver images. The input is the image file X.DRV; the
// driver system file names it on a DISPLAY, a SYSTEM and an INPUT line and
// every section kind is asked for, so that the loader, the header search and
// the table pointers of all four kinds meet the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "drvfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  drvfuzz::setup();
  drvfuzz::putfile("ORVADRV.SYS", "INPUT \\X.DRV\nDISPLAY \\X.DRV\nSYSTEM \\X.DRV\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drvfuzz::putfile("X.DRV", std::string(reinterpret_cast<const char*>(data), size));
  drvfuzz::start(DVW_TS | DVW_SP | DVW_GI);
  drvfuzz::start(DVW_GS);
  return 0;
}

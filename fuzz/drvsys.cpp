// libFuzzer target: the driver system file ORVADRV.SYS. The first byte
// chooses the wanted set of sections; the rest is the file, read with the
// stand-in images \TS.DRV (text screen), \ALL.DRV (serial port, text
// screen, graphics input) and \GS.DRV (graphics screen) in the drive root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "drvfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  drvfuzz::setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint16_t sets[4] = {DVW_TS, DVW_TS | DVW_SP, DVW_SP, DVW_TS | DVW_SP | DVW_GS | DVW_GI};
  uint16_t wanted = sets[data[0] & 3];
  drvfuzz::putfile("ORVADRV.SYS", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  drvfuzz::start(wanted);
  return 0;
}

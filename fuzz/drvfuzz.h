// Shared set-up of the driver fuzz targets: a private directory as the
// drive root holding stand-in images, standard output sent nowhere, program
// ends thrown, and one run of the driver start with every fatal stop caught
// and the run's images freed.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/driver/driver.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "tests/console/drvimage.h"

namespace drvfuzz {

inline std::string& root() {
  static std::string r;
  return r;
}

inline void putfile(const std::string& name, const std::string& bytes) {
  std::ofstream(root() + "/" + name, std::ios::binary) << bytes;
}

inline void setup() {
  char tmpl[] = "/tmp/orva-drvfuzz-XXXXXX";
  const char* d = mkdtemp(tmpl);
  if (!d) abort();
  // The current directory is left alone (the fuzzer's corpus paths may be
  // relative to it): images are named from the root, as \TS.DRV.
  root() = d;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(root(), ec);
  });
  setenv("ORVA_ROOT", d, 1);
  unsetenv("ORVA_KEYS");
  unsetenv("ORVA_SCREEN_DUMP");
  setenv("ORVA_SERIAL", (root() + "/serial.out").c_str(), 1);
  if (!std::freopen("/dev/null", "w", stdout)) abort();
  pftestreset();
  pftestexitthrows(true);
  putfile("TS.DRV", drvtest::tsimage().bytes());
  putfile("ALL.DRV", drvtest::allimage().bytes());
  drvtest::Drvimage gs(1);
  gs.section(0, "GS", 23, 32, 23);
  putfile("GS.DRV", gs.bytes());
}

// Reads the system file with the wanted set; a fatal stop ends the run.
inline void start(uint16_t wanted) {
  pftestkeys("x");
  try {
    dvrdsys("\\orvadrv.sys", wanted);
  } catch (const Pfexitstatus&) {
  }
  try {
    dvclose();
  } catch (const Pfexitstatus&) {
  }
  dvtestfree();
  pftestscrreset();
}

}  // namespace drvfuzz

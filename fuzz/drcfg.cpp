// Fuzz target for BRESKAN.CFG: whatever the file holds, the configuration
// read is one the program can run with (every field in its range), and the
// configuration written back reads back unchanged.
#include <cstdint>

#include "drfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drfuzz::setup();
  drreset();
  dr.interactive = 0;
  drfuzz::put("BRESKAN.CFG", data, size);
  const int r = drrdcfg();
  drfuzz::check(r == 0 || r == -2 || r == -99);
  const Drcfg c = dr.cfg;
  drfuzz::check(c.port >= 0 && c.port <= 1 && c.device >= 0 && c.device <= 2 && c.sort >= 0 && c.sort <= 1 &&
                c.clus >= 3 && c.clus <= 8 && c.drill == 0);
  drfuzz::check(drwrcfg() == 0);
  dr.cfg = Drcfg{};
  drfuzz::check(drrdcfg() == 0);
  drfuzz::check(dr.cfg.port == c.port && dr.cfg.device == c.device && dr.cfg.sort == c.sort &&
                dr.cfg.clus == c.clus && dr.cfg.drill == c.drill);
  return 0;
}

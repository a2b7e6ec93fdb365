// Fuzz target for the board conversion of a check pass: the bytes are loaded
// as the board file, and the pass converts it (board extent, miniboards,
// every item into shape and coordinate records, the pad table, the
// inner-plane table into the report). An internal-error stop is a normal
// end; whatever the board holds, the conversion must neither crash nor hang,
// and every work file must hold whole shape records.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "checker/drcconv.h"
#include "checker/drcfile.h"
#include "checker/drcrules.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/drcwin.h"
#include "checker/kravo.h"
#include "platform/dos.h"
#include "fuzzdir.h"

void msstatus(const char*) {}

namespace {

void setup() {
  if (!fuzzdir::path().empty()) return;
  fuzzdir::make("drcconv");
  setenv("ORVA_EMS_PAGES", "0", 1);
  pftestreset();
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  {
    std::ofstream f("BOARD.PCB", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  batchflg = 1;
  try {
    drcstart();
    std::strcpy(bvfname, "BOARD.PCB");
    std::strcpy(erfname, "BOARD.DRC");
    minpdi = minpsz = 60;
    minvdi = minvsz = 50;
    mintrz = 12;
    maxsp = minsp = 10;
    islintrc = 1;
    // Every layer but a few, chosen by the input's first byte.
    std::memset(spclayer, 1, sizeof spclayer);
    if (size > 0) spclayer[data[0] % DRCLAYERS] = 0;
    setupwin();
    convrtdb();
    stopbvdb();
    clstmpfi();
    for (int i = 0; i < DRCMINIS; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "DRCW%02d.TMP", i);
      std::error_code ec;
      const auto n = std::filesystem::file_size(name, ec);
      if (!ec) check(n % SHPDEFSIZE == 0 && n / SHPDEFSIZE == minibrd[i].numshape);
    }
    drcstop();
  } catch (const Drcstop&) {
    try {
      drcstop();
    } catch (const Drcstop&) {
    }
  }
  dbgclose();
  batchflg = 0;
  return 0;
}

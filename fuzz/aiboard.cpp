// libFuzzer target: TESKAMUN's run on a hostile board. The input is loaded
// as the board; a board the loader takes is collected and written twice
// (centroids without extents, pin 1 with extents, attribute values and
// targets looked up), and a finished insertion file must end with "$END".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "aifuzz.h"
#include "boarddb/dbfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  aifuzz::setup();
  if (dminit(20) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  aifuzz::putfile("BOARD.PCB", data, size);
  for (int pass = 0; pass < 2; pass++) {
    aifuzz::reset();
    ai.dbopen = true;
    aidefcfg();
    std::snprintf(aicfg.key[0], sizeof aicfg.key[0], "VALUE+TARGET+");
    std::snprintf(aicfg.key[1], sizeof aicfg.key[1], "PARTNUMB");
    if (pass == 1) {
      std::snprintf(aicfg.xyloc, sizeof aicfg.xyloc, "P");
      std::snprintf(aicfg.extents, sizeof aicfg.extents, "Y");
      std::snprintf(aicfg.format, sizeof aicfg.format, "M");
    }
    std::snprintf(ai.inname, sizeof ai.inname, "BOARD.PCB");
    std::snprintf(ai.outname, sizeof ai.outname, "BOARD.INS");
    std::remove("BOARD.INS");
    int r = -99;
    try {
      if (ailodbrd(ai.inname) == 0) r = airun();
    } catch (const Pfexitstatus&) {
    }
    if (ai.ins) pffclose(ai.ins);
    ai.ins = nullptr;
    aifree();
    dmclrall();
    if (r == 0 && ai.errcnt == 0) {
      std::ifstream in("BOARD.INS", std::ios::binary);
      const std::string ins((std::istreambuf_iterator<char>(in)), {});
      if (ins.size() < 6 || ins.compare(ins.size() - 6, 6, "$END\r\n") != 0) std::abort();
    }
  }
  return 0;
}

// libFuzzer target: the FutureNet pin list. The input is X.PIN, read with a
// small cross-reference file of part entries, common pins, a grid and a
// substitution, then named and written as interchange text and alias list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plfuzz::setup("pinlist");
  plfuzz::putfile("SOLVIK.XRF",
                  "CFG\nCOMMIT\nGRID 100 100\nCHARSUB } >\nENDCFG\n"
                  "PARTS\nCPIN P/G 7,14\n7400 DIP14.PRT\nENDC\nDIP8 *.PRT 4, 8\nENDP\n"
                  "DEFAULTS\nR RES.PRT\nU GATE.PRT\nENDD\n");
  for (const char* f : {"DIP14.PRT", "DIP8.PRT", "RES.PRT", "GATE.PRT"}) plfuzz::putfile(f, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plfuzz::reset();
  plfuzz::putfile("X.PIN", std::string(reinterpret_cast<const char*>(data), size));
  plfuzz::translate();
  return 0;
}

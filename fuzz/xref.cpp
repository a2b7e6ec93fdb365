// libFuzzer target: the cross-reference file. The input is SOLVIK.XRF, read
// for a small pin list whose parts, designator prefixes, power pins, busses
// and reserved characters meet what the file sets up; the result is named
// and written as interchange text and alias list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plfuzz::setup("xref");
  plfuzz::putfile("X.PIN",
                  "(SYM,G\nDATA,2,U1A\nDATA,3,7400\nPIN,ADDRESS,1000,,,,1\nPIN,,GND,,,,7\nPIN,,VCC,,,,14\n)\n"
                  "(SYM,R\nDATA,2,R1\nDATA,3,R10K\nPIN,,{CLK},,,,1\nPIN,B%,[2],,,,2\n)\n"
                  "(SYM,C\nDATA,2,C1\nPIN,,VERYLONGSIGNAL,,,,1\n)\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plfuzz::reset();
  plfuzz::putfile("SOLVIK.XRF", std::string(reinterpret_cast<const char*>(data), size));
  plfuzz::translate();
  return 0;
}

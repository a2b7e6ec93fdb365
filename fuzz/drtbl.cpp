// Fuzz target for BRESKAN.TBL: a table that loads stands for each tool once
// (one record of a tool number not marked as sharing, every other one
// marked) with its screen places from the pin type, and saving and loading
// it again gives the same records bit for bit.
#include <cstdint>
#include <cstring>
#include <set>

#include "drfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drfuzz::setup();
  drreset();
  dr.interactive = 0;
  drfuzz::put("BRESKAN.TBL", data, size);
  const int r = drlodtab();
  drfuzz::check(r == 0 || r == -2 || r == -99);
  if (r != 0) return 0;
  std::set<int> tools, standing;
  for (int t = 0; t < DRNTOOLS; t++) {
    const Drtool& d = dr.tools[t];
    drfuzz::check(d.row == t % 16 + 5 && d.col == (t < 128 ? 10 : 39));
    if (d.tool == 0) continue;
    drfuzz::check(d.shares == 0 || d.shares == 1);
    if (d.shares == 0) drfuzz::check(standing.insert(d.tool).second);
    tools.insert(d.tool);
  }
  drfuzz::check(standing == tools);
  std::set<int> reps;
  for (int i = -1, tool = 0; drnxttol(&i, &tool) == 0;) drfuzz::check(reps.insert(tool).second);
  drfuzz::check(reps == tools);
  Drtool before[DRNTOOLS];
  std::memcpy(before, dr.tools, sizeof before);
  drfuzz::check(drsavtab() == 0);
  drrsttab();
  drfuzz::check(drlodtab() == 0);
  for (int t = 0; t < DRNTOOLS; t++) {
    const Drtool& a = before[t];
    const Drtool& b = dr.tools[t];
    drfuzz::check(a.row == b.row && a.col == b.col && a.shares == b.shares && a.resv == b.resv && a.tool == b.tool &&
                  std::memcmp(&a.size, &b.size, 4) == 0);
  }
  return 0;
}

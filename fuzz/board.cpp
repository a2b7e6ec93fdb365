// Fuzz target for the board loader: the bytes are loaded as a board database
// file. A file the loader accepts must save, and what was saved must load
// again; a second round must give the same bytes (from the version word on),
// so a save never writes a file that the loader refuses or reads otherwise.
// Then the board is edited twice (components, nets and pins deleted,
// pins unlinked), choices drawn from the input's bytes: an accepted board
// must take every edit, and the edited board must save and load again.
// (An edited board's saved bytes differ from those of its next save: the
// load renumbers the blocks.)
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/query.h"
#include "dbfuzz.h"

namespace {

std::vector<uint8_t> slurp(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Choices drawn from the input: a hash of its bytes drives a small generator.
struct Pick {
  uint64_t state;
  explicit Pick(const uint8_t* data, size_t size) : state(1469598103934665603ull) {
    for (size_t i = 0; i < size; i++) state = (state ^ data[i]) * 1099511628211ull;
  }
  unsigned next(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return n ? static_cast<unsigned>((state >> 33) % n) : 0;
  }
  // A live record of the type (components from 1), -1 none.
  int live(int type) {
    std::vector<int> ids;
    for (int i = type == DMCMP ? 1 : 0; i < dmtctl[type].used; i++) {
      void* r = nullptr;
      if (dmgetrec(type, i, &r) == 0 && dmgetsix(type, r) >= 0) ids.push_back(i);
    }
    return ids.empty() ? -1 : ids[next(static_cast<unsigned>(ids.size()))];
  }
};

// A few edits; each must succeed on a board the load accepted.
void edit(Pick& pk) {
  for (int e = 0; e < 4; e++) {
    const unsigned what = pk.next(4);
    if (what == 0) {
      const int i = pk.live(DMCMP);
      Cmprec* c = nullptr;
      if (i > 0 && dmgetcmp(i, &c) == 0) dbfuzz::check(dmdelcmp(c) == 0);
    } else if (what == 1) {
      const int i = pk.live(DMNET);
      Netrec* n = nullptr;
      if (i >= 0 && dmgetnet(i, &n) == 0) dbfuzz::check(dmdelnet(n) == 0);
    } else if (what == 2) {
      const int i = pk.live(DMPIN);
      Pinrec* p = nullptr;
      Cmprec* c = nullptr;
      if (i >= 0 && dmgetpin(i, &p) == 0 && dmgetcmp(p->pincmp, &c) == 0) dbfuzz::check(dmdelpin(c, i) == 0);
    } else {
      const int i = pk.live(DMPIN);
      if (i >= 0) dbfuzz::check(dmunlpin(i) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dbfuzz::setup("board");
  dmdbtestreset();
  dbfuzz::putfile("IN.PCB", data, size);
  if (dmlodall("IN.PCB") != 0) return 0;
  Pick pk(data, size);
  dbfuzz::check(dmsavall("A.PCB") == 0);
  dbfuzz::check(dmlodall("A.PCB") == 0);
  dbfuzz::check(dmsavall("B.PCB") == 0);
  dbfuzz::check(dmlodall("B.PCB") == 0);
  dbfuzz::check(dmsavall("C.PCB") == 0);
  // Both saves followed a load and nothing else: the same bytes.
  const std::vector<uint8_t> b = slurp("B.PCB"), c = slurp("C.PCB");
  dbfuzz::check(b.size() == c.size() && std::equal(b.begin() + 320, b.end(), c.begin() + 320));
  // Two rounds of edits, each saved and loaded again.
  for (const char* name : {"D.PCB", "E.PCB"}) {
    edit(pk);
    dbfuzz::check(dmsavall(name) == 0);
    dbfuzz::check(dmlodall(name) == 0);
  }
  return 0;
}

// A small board builder for the tests: starts the memory manager and the
// block cache in a fresh temporary directory, makes the board (component 0
// and its definition 0), and builds definitions, components, nets, pins and
// items with their blocks through the database's own routines, exactly in
// the order the test asks for, so that walks can be checked against it.
//
// Memory: ems 0 runs in conventional memory (ORVA_EMS_PAGES=0), ems 1 with
// the simulated expanded-memory manager (the default setting); small 1 writes
// an ORVAMEM.$$M that gives the fewest page buffers, so that the swap file is
// used as soon as a few pages of records exist.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "boarddb/records.h"

// Element words compare by their two halves.
inline bool operator==(Pelword a, Pelword b) { return a.first == b.first && a.second == b.second; }

// One data block of an item: its data words (the frame is added).
using Bbblock = std::vector<Pelword>;

// How the memory manager is started.
struct Bbmem {
  int ems;    // 1 simulated expanded memory (default setting), 0 none
  int small;  // 1 the fewest page buffers
};

// Starts an empty board with the memory settings in force (the fixture sets
// them up before pftestreset); false on failure.
bool bbstart();
// Ends it: block cache and memory manager given back.
void bbend();

// A definition named name (no name item when name is null).
int16_t bbdef(const char* name);
// A component of the definition (-1 none), its box, its reference
// designator (no name item when null) and flags.
int16_t bbcmp(int16_t def, int x1, int y1, int x2, int y2, const char* refdes = nullptr, int flags = 0);
// A net named name.
int16_t bbnet(const char* name);
// A pin of the component at (x, y), linked into net (-1 none).
int16_t bbpin(int16_t cmp, const char* name, int x, int y, int16_t net = -1);
// An item of kind on layer appended at the end of the owner's chain that the
// kind selects (component: 6 firstpic, 16 namepic; definition: 9, 10, 18
// firstpic, 17 parmpic, 12 namepic; net: 11 firstpic), with the blocks in
// link order. Returns the item's index.
int16_t bbitem(int kind, int16_t owner, int layer, const std::vector<Bbblock>& blocks);
// The data words of a PEREFDES name element for text.
Bbblock bbrefdes(const char* text);
// The data words of a PENAME element for text.
Bbblock bbpename(const char* text);
// n point words (base + i, base - i).
Bbblock bbpoints(int16_t opcode, int n, int base);

// Adds `total` pins on new components of `per` pins each (no nets, no
// names), for boards that must fill many pages. false on failure.
bool bbfillpins(int total, int per);

// The data words of every block an item holds, in link order (read through
// the block cache).
std::vector<Bbblock> bbblocks(int item);

// A test on a fresh board in its own temporary directory, in conventional
// memory with the default ring unless mem() says otherwise.
class Bbboard : public ::testing::Test {
 protected:
  std::filesystem::path dir;   // the temporary directory, also the drive root
  std::filesystem::path home;  // where the test started

  virtual Bbmem mem() const { return {0, 0}; }
  void SetUp() override;
  void TearDown() override;
};

// The same, the memory setup taken from the test parameter.
class Bbtest : public Bbboard, public ::testing::WithParamInterface<Bbmem> {
 protected:
  Bbmem mem() const override { return GetParam(); }
};

// The four memory setups, for INSTANTIATE_TEST_SUITE_P.
std::vector<Bbmem> bbmodes();
std::string bbmodename(const ::testing::TestParamInfo<Bbmem>& info);

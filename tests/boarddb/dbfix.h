// A fresh temporary directory per test (also the drive root), a fixed clock,
// the stand-in's settings read again, the program-wide board tables as at
// program start, and a database started with dminit(20) in the default
// memory setting (the simulated expanded-memory manager: component capacity
// 1500, as the fixture writer assumes). The database is ended after the test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/layers.h"
#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "platform/dos.h"
#include "tests/support/tmpdir.h"
#include "support/msstatus.h"

namespace dbtest {

namespace fs = std::filesystem;

inline Pelword pw(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

// A point list of the words, for dmnewpic and friends; freed on leaving.
struct Plist {
  Dmptnode* head = nullptr;  // the first point, null for none
  explicit Plist(const std::vector<Pelword>& w) {
    for (const Pelword& p : w) dmaddpt(&head, p.first, p.second);
  }
  ~Plist() { dmfrepts(&head); }
  Plist(const Plist&) = delete;
  Plist& operator=(const Plist&) = delete;
};

inline std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
inline void spit(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline int16_t rd16(const std::vector<uint8_t>& f, size_t off) {
  return static_cast<int16_t>(f[off] | (f[off + 1] << 8));
}
inline void wr16(std::vector<uint8_t>& f, size_t off, int v) {
  f[off] = static_cast<uint8_t>(v);
  f[off + 1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}

struct Dbdir : ::testing::Test {
  std::optional<testdir::Tmpdir> tmp;
  fs::path dir;  // the test's directory
  bool started = false;

  // The clock the header's date line is made from.
  virtual const char* clock() const { return "1991-03-14 09:26:00"; }
  virtual bool startdb() const { return true; }

  void SetUp() override {
    dir = tmp.emplace("orva-db-").dir;
    setenv("ORVA_CLOCK", clock(), 1);
    setenv("PATH", "", 1);
    unsetenv("ORVA_EMS_PAGES");
    unsetenv("ORVA_DOS_KB");
    pftestreset();
    vmtestreset();
    dmdbtestreset();
    msstatclr();
    if (startdb()) {
      ASSERT_EQ(dminit(20), 0);
      started = true;
    }
  }
  void TearDown() override {
    if (started) dmend();
    dmbrkset(nullptr);
    pftestfilelimit(-1);
    pftestfailalloc(-1);
    unsetenv("ORVA_CLOCK");
    tmp.reset();
  }
  // Restarts the database, e.g. after the settings changed.
  void restart() {
    if (started) dmend();
    started = false;
    pftestreset();
    vmtestreset();
    ASSERT_EQ(dminit(20), 0);
    started = true;
  }
};

}  // namespace dbtest

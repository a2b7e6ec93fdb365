// A fresh temporary directory per test (current directory and drive root),
// the stand-in's settings chosen per test and read again, and the memory
// manager ended after the test. The memory mode is a parameter: expanded
// memory (the simulated manager's default 32 MB) or none (ORVA_EMS_PAGES=0).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "platform/dos.h"
#include "tests/support/tmpdir.h"
#include "support/msstatus.h"

namespace vmtest {

namespace fs = std::filesystem;

enum class Mode { ems, conv };
inline const char* modename(const ::testing::TestParamInfo<Mode>& i) {
  return i.param == Mode::ems ? "Ems" : "Conv";
}

struct VmDir : ::testing::Test {
  std::optional<testdir::Tmpdir> tmp;
  fs::path dir;  // the test's own directory, also the drive root
  std::optional<std::string> savedpath;  // PATH before the test

  void SetUp() override {
    dir = tmp.emplace("orva-vm-").dir;
    if (const char* p = std::getenv("PATH")) savedpath = p;
    setenv("PATH", "", 1);
    unsetenv("ORVA_EMS_PAGES");
    unsetenv("ORVA_DOS_KB");
    std::memset(&dbcounts, 0, sizeof dbcounts);
    dmsetmod(0);
    msstatclr();
  }
  void TearDown() override {
    vmend();
    pftestfailalloc(-1);
    pftestfilelimit(-1);
    pftestemsnoalias(false);
    if (savedpath) setenv("PATH", savedpath->c_str(), 1);
    unsetenv("ORVA_EMS_PAGES");
    unsetenv("ORVA_DOS_KB");
    tmp.reset();
  }

  // Settings take effect here: the stand-in and the DOS pool start afresh.
  static void reset() {
    pftestreset();
    vmtestreset();
  }
  static void setmode(Mode m) {
    if (m == Mode::conv) setenv("ORVA_EMS_PAGES", "0", 1);
    else unsetenv("ORVA_EMS_PAGES");
    reset();
  }
  void config(const std::string& text) const { put(dir / "ORVAMEM.$$M", text); }

  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  bool swapexists() const { return fs::exists(dir / "WRKFIL_@.WRK"); }
};

// The same, run once per memory mode.
struct VmMode : VmDir, ::testing::WithParamInterface<Mode> {
  void SetUp() override {
    VmDir::SetUp();
    setmode(GetParam());
  }
  bool ems() const { return GetParam() == Mode::ems; }
  // The smallest page ring of the mode: six buffers.
  void smallring() const { config(ems() ? "LIM 96\n" : "DOS 12\n"); }
};

// Raw little-endian access to record bytes.
inline int16_t get16(const void* p, int off) {
  const auto* b = static_cast<const uint8_t*>(p) + off;
  return static_cast<int16_t>(b[0] | (b[1] << 8));
}
inline void put16(void* p, int off, int v) {
  auto* b = static_cast<uint8_t*>(p) + off;
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}

}  // namespace vmtest

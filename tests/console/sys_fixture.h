// A fresh temporary directory per test, made the current directory and the
// drive root (ORVA_ROOT), with the platform's settings read again; plus raw
// host-side helpers that put bytes on disk and read them back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "tests/support/tmpdir.h"

namespace systest {

namespace fs = std::filesystem;

struct TmpDirTest : ::testing::Test {
  std::optional<testdir::Tmpdir> tmp;
  fs::path dir;  // the test's own directory, also the drive root

  void SetUp() override {
    dir = tmp.emplace("orva-sys-").dir;
    unsetenv("ORVA_CLOCK");
    pftestreset();
  }
  void TearDown() override {
    pftestfailalloc(-1);
    pftestfilelimit(-1);
    tmp.reset();
  }

  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace systest

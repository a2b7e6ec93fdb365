// A fresh directory per test that plays the root of the drive (ORVA_ROOT) and
// is the current directory; the platform state is reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "tests/support/tmpdir.h"

class Pftmp : public ::testing::Test {
 protected:
  std::optional<testdir::Tmpdir> tmp;
  std::filesystem::path root;  // the temporary root

  void SetUp() override {
    root = tmp.emplace("pftest-").dir;
    unsetenv("ORVA_CLOCK");
    unsetenv("ORVA_EMS_PAGES");
    unsetenv("ORVA_DOS_KB");
    pftestreset();
  }

  void TearDown() override {
    tmp.reset();
    pftestreset();
  }

  // Writes a file of the given bytes below the root.
  void put(const std::string& rel, const std::string& bytes) {
    std::filesystem::path p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // The bytes of a file below the root ("<missing>" when there is none).
  std::string get(const std::string& rel) {
    std::ifstream in(root / rel, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

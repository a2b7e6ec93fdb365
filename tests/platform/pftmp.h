// A fresh directory per test that plays the root of the drive (ORVA_ROOT) and
// is the current directory; the platform state is reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"

class Pftmp : public ::testing::Test {
 protected:
  std::filesystem::path root;  // the temporary root
  std::filesystem::path home;  // the current directory before the test

  void SetUp() override {
    home = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "pftest-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = std::filesystem::canonical(tmpl);
    std::filesystem::current_path(root);
    setenv("ORVA_ROOT", root.c_str(), 1);
    unsetenv("ORVA_CLOCK");
    unsetenv("ORVA_EMS_PAGES");
    unsetenv("ORVA_DOS_KB");
    pftestreset();
  }

  void TearDown() override {
    std::filesystem::current_path(home);
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root, ec);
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

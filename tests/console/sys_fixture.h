// A fresh temporary directory per test, made the current directory and the
// drive root (ORVA_ROOT), with the platform's settings read again; plus raw
// host-side helpers that put bytes on disk and read them back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/dos.h"

namespace systest {

namespace fs = std::filesystem;

struct TmpDirTest : ::testing::Test {
  fs::path dir;    // the test's own directory, also the drive root
  fs::path saved;  // the directory to go back to

  void SetUp() override {
    saved = fs::current_path();
    std::random_device rd;
    dir = fs::temp_directory_path() /
          ("orva-sys-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(dir);
    dir = fs::canonical(dir);
    setenv("ORVA_ROOT", dir.c_str(), 1);
    unsetenv("ORVA_CLOCK");
    fs::current_path(dir);
    pftestreset();
  }
  void TearDown() override {
    pftestfailalloc(-1);
    pftestfilelimit(-1);
    fs::current_path(saved);
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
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

// A fresh directory per test, made the current directory and the drive root
// (ORVA_ROOT), with the platform state reset; helpers put bytes on disk, read
// them back and list what the directory holds. The rules-set and pass lists
// are emptied around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <optional>
#include <string>

#include "checker/rules.h"
#include "platform/dos.h"
#include "tests/support/tmpdir.h"

namespace chktest {

namespace fs = std::filesystem;

struct Chktmp : ::testing::Test {
  std::optional<testdir::Tmpdir> tmp;
  fs::path dir;  // the test's own directory

  void SetUp() override {
    dir = tmp.emplace("orva-chk-").dir;
    unsetenv("ORVA_CLOCK");
    pftestreset();
    dcrslfr();
    dclplfr();
  }
  void TearDown() override {
    pftestfailalloc(-1);
    pftestfilelimit(-1);
    dcrslfr();
    dclplfr();
    tmp.reset();
  }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // The bytes of a file, "<missing>" when there is none.
  std::string get(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the directory.
  std::set<std::string> names() {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
    return s;
  }
};

// Text with every "\n" turned into CR LF, as a text-mode file holds it.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace chktest

// Fixtures of KRAVO's whole-program tests: a fresh directory per test, board
// files made by the independent fixture writer, and runs of the built kravo
// program as a subprocess (the build's driver files as the drive root, a
// fixed clock, scripted keys and a screen dump).
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixwriter.h"
#include "tests/support/progrun.h"
#include "tests/support/tmpdir.h"

namespace kvtest {

namespace fs = std::filesystem;

using progrun::crlf;
using progrun::slurp;

// One run of the program.
struct Kvres {
  int status;        // exit status (-1: ended by a signal)
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // screen dump: 25 rows of characters, then attributes
  std::string screenrow(int r) const { return progrun::dumprow(dump, r); }
};

// The banner of every command-line run.
inline const std::string kBanner = "KRAVO: Design Rule Checker\nVersion V4.03\n\n";
// The usage text.
inline const std::string kUsage =
    "\n"
    "Usage   : KRAVO <filename> [-o <outfile>] [-x dc] \n"
    "Example : KRAVO ZELBORN.PCB -o ZELBORN.DRC -x dc \n"
    "\n\n"
    "   <filename>    :  PCB filename \n"
    "   -o <outfile>  :  Output Report filename \n"
    "   -x dc         :  execute (D)RC , (C)ontinuity check \n"
    "                 :         default is   -x dc          \n"
    "   -r            :  skip main menu screen  \n"
    "   -h            :  display help message  \n";

// The layer table entry n of a board file: name, colour.
inline std::pair<std::string, int> layerof(const std::string& file, int n) {
  const size_t off = 674 + 12 * static_cast<size_t>(n);
  if (file.size() < off + 12) return {"<short>", -1};
  std::string name(file.data() + off, 7);
  name.resize(name.find('\0') == std::string::npos ? 7 : name.find('\0'));
  const int colour = static_cast<uint8_t>(file[off + 7]) | (static_cast<uint8_t>(file[off + 8]) << 8);
  return {name, colour};
}
inline int laycountof(const std::string& file) {
  return static_cast<uint8_t>(file[384 + 4]) | (static_cast<uint8_t>(file[384 + 5]) << 8);
}

class Kvrun : public ::testing::Test {
 protected:
  std::optional<testdir::Tmpdir> tmp;
  fs::path dir;   // the run's current directory
  fs::path side;  // files of the harness (keys, dump, outputs), outside dir

  void SetUp() override {
    dir = tmp.emplace("orva-kv-").dir;
    side = dir.parent_path() / (dir.filename().string() + ".side");
    fs::create_directories(side);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(side, ec);
    tmp.reset();
  }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    return fs::exists(dir / name) ? slurp(dir / name) : "<missing>";
  }
  bool has(const std::string& name) { return fs::exists(fs::symlink_status(dir / name)); }
  std::set<std::string> names() {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
    return s;
  }
  // No temporary file of the engine is left.
  void notmp() {
    for (const std::string& n : names()) EXPECT_EQ(n.find(".TMP"), std::string::npos) << n;
  }

  // A board file: the empty layout board, or the description given.
  void board(const std::string& name, const Fixboard& b = fixempty()) {
    const std::vector<uint8_t> v = fixwrite103(b);
    put(name, std::string(v.begin(), v.end()));
  }
  // No passes in kravo.cfg.
  void nopasses() { put("kravo.cfg", "( KravoConfig ( Passes ) )\n"); }

  Kvres run(const std::vector<std::string>& args, const std::string& keys = "",
            const std::map<std::string, std::string>& extra = {}) {
    progrun::Progrun p(std::string(ORVA_BINARY_DIR) + "/kravo", args, dir, side, keys);
    p.env = {{"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"},
             {"ORVA_CLOCK", "2024-01-05 13:07:09"},
             {"ORVA_EMS_PAGES", "0"}};
    for (const auto& [k, v] : extra) p.env[k] = v;
    p.outname = "out";
    p.errname = "err";
    const progrun::Progres pr = progrun::run(p);
    return {pr.status, pr.out, pr.err, pr.dump};
  }
};

}  // namespace kvtest

// Fixtures of BRESKAN's tests: a fresh directory per test, boards written by
// the independent fixture writer, tool tables and configurations assembled
// byte by byte here, and whole runs of the built breskan program as a
// subprocess with the fixed clock.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixwriter.h"
#include "support/progrun.h"

extern char** environ;

namespace drtest {

namespace fs = std::filesystem;

using progrun::crlf;
using progrun::slurp;
using progrun::spit;

// One tool-table assignment: pin type, tool number, hole size.
struct Tblent {
  int ptype;
  int tool;
  float size;
};

inline void le16(std::string& b, size_t off, int v) {
  b[off] = static_cast<char>(v & 0xff);
  b[off + 1] = static_cast<char>((v >> 8) & 0xff);
}

// A tool-table file: the three text lines, 0x1A, the format word, then the
// 256 records of 14 bytes (row, column, shares, reserved, tool, size). The
// shares flag is set for every record after the first of its tool.
inline std::string tblfile(const std::vector<Tblent>& ents, int format = 200) {
  std::string b(244 + 14 * 256, '\0');
  for (int l = 0; l < 3; l++) {
    for (int k = 0; k < 78; k++) b[80 * l + k] = ' ';
    b[80 * l] = 0;
    b[80 * l + 78] = '\r';
    b[80 * l + 79] = '\n';
  }
  b[240] = 0x1A;
  le16(b, 241, format);
  int tools[256] = {};
  for (const Tblent& e : ents) tools[e.ptype] = e.tool;
  for (int t = 0; t < 256; t++) {
    const size_t r = 244 + 14 * static_cast<size_t>(t);
    le16(b, r, t % 16 + 5);
    le16(b, r + 2, t < 128 ? 10 : 39);
    bool later = false;
    for (int u = 0; u < t; u++) later = later || (tools[t] != 0 && tools[u] == tools[t]);
    le16(b, r + 4, later ? 1 : 0);
    le16(b, r + 8, tools[t]);
  }
  for (const Tblent& e : ents) {
    uint32_t bits;
    std::memcpy(&bits, &e.size, 4);
    for (int k = 0; k < 4; k++) b[244 + 14 * static_cast<size_t>(e.ptype) + 10 + k] = static_cast<char>(bits >> (8 * k));
  }
  return b;
}

// A board of the fixture writer with the grid, units code and origin given.
inline Fixboard drboard(int grid, int unit, int ox, int oy, const Fixsst* sst = nullptr) {
  Fixboard b = fixempty({}, 20, 1500, sst);
  fixset16(b.parms.data(), 34, grid);
  fixset16(b.parms.data(), 36, unit);
  b.defs[0].originx = static_cast<int16_t>(ox);
  b.defs[0].originy = static_cast<int16_t>(oy);
  return b;
}

// A via run in a net picture: (0x80a1, type) and the positions.
inline std::vector<Fixword> viarun(int type, const std::vector<std::pair<int, int>>& at) {
  std::vector<Fixword> pts;
  for (auto [x, y] : at) pts.push_back(fixpt(x, y));
  return fixelm(0x80a1, type, pts);
}

struct Runres {
  int status;
  std::string out;
  std::string err;
  std::string dump;
};

// The box lines of the drill files' and the error file's headers.
inline std::string boxline(const std::string& text) {
  std::string s = "/%" + text;
  s.resize(70, ' ');
  return s + "*";
}
inline std::string stars() { return "/%" + std::string(69, '*'); }

// Runs of the built breskan in a fresh directory.
class Breskanrun : public ::testing::Test {
 protected:
  fs::path base() const { return dir_.base(); }
  fs::path work() const { return dir_.work(); }
  void put(const std::string& name, const std::string& bytes) { spit(work() / name, bytes); }
  std::string get(const std::string& name) { return slurp(work() / name); }
  bool has(const std::string& name) { return fs::exists(work() / name); }
  void board(const std::string& name, const Fixboard& b) {
    const std::vector<uint8_t> bytes = fixwrite103(b);
    put(name, std::string(bytes.begin(), bytes.end()));
  }

  Runres run(const std::vector<std::string>& args, const std::string& keys = "",
             const std::map<std::string, std::string>& extra = {}) {
    progrun::Progrun p(std::string(ORVA_BINARY_DIR) + "/breskan", args, work(), base(), keys);
    p.env = {{"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"},
             {"ORVA_CLOCK", "1990-01-05 15:07:09"},
             {"ORVA_EMS_PAGES", "0"}};
    for (const auto& [k, v] : extra) p.env[k] = v;
    const progrun::Progres r = progrun::run(p);
    return {r.status, r.out, r.err, r.dump};
  }

 private:
  progrun::Workdir dir_{"drtest"};
};

}  // namespace drtest

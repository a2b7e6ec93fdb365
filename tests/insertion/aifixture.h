// Fixtures of the insertion tests: a fresh work directory per test, boards
// written there by the independent fixture writer, hand-written settings
// and keyword files, and whole runs of the built teskamun program as a
// subprocess with the fixed clock, a key script and a screen dump.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixwriter.h"
#include "support/progrun.h"

namespace aitest {

namespace fs = std::filesystem;

using progrun::crlf;
using progrun::slurp;
using progrun::spit;

// A line of a banner of the given width: the text padded to width - 1, "*".
inline std::string brow(const std::string& text, size_t width) {
  std::string s = text;
  s.resize(width - 1, ' ');
  return s + "*\n";
}

// TESKAMUN.LOG's banner under the fixed clock, and its empty line.
inline std::string loghead() {
  const std::string top = "** " + std::string(76, '*') + "\n";
  const std::string empty = brow("** *", 79);
  return top + empty + brow("** *" + std::string(31, ' ') + "TESKAMUN.LOG", 79) + empty +
         brow("** *  TESKAMUN Version 4.02", 79) + brow("** *  Date     : JAN 05 1990 ", 79) +
         brow("** *  Time     : 03:07 PM ", 79) + empty + top + "\n";
}

// The insertion file's banner for the two names.
inline std::string inshead(const std::string& in, const std::string& out) {
  const std::string top = "%" + std::string(71, '*') + "\n";
  const std::string empty = brow("%", 72);
  return top + empty + brow("%" + std::string(28, ' ') + "TESKAMUN FILE", 72) + empty +
         brow("%  TESKAMUN Version 4.02", 72) + brow("%  Date     : JAN 05 1990 ", 72) +
         brow("%  Time     : 03:07 PM ", 72) + brow("%  File In  : " + in, 72) +
         brow("%  File Out : " + out, 72) + empty + top;
}

// The standard output of a command-line run up to the database start.
inline std::string outhead() {
  return "TESKAMUN: Auto Insertion Program\nVersion V4.02\n\n\nSetting database environment...\n\n";
}

// The number of a layer of the default table.
inline int layerof(const std::string& name) {
  const std::vector<Fixlayer> l = fixdeflayers();
  for (size_t i = 0; i < l.size(); i++)
    if (l[i].name == name) return static_cast<int>(i);
  return -1;
}

// A board under construction: the empty database with the board's origin.
struct Aiboard {
  Fixboard b = fixempty();
  explicit Aiboard(int ox = 100, int oy = 200, int units = 2) {
    b.defs[0].originx = static_cast<int16_t>(ox);
    b.defs[0].originy = static_cast<int16_t>(oy);
    fixset16(b.parms.data(), 36, units);
  }
  // A definition of the name with its type code, flags, fine angle and origin.
  int def(const std::string& name, int attr, int flags = 0, int kind = 0, int ox = 0, int oy = 0) {
    const int d = fixnewdef(b);
    b.defs[d].defattr = static_cast<int16_t>(attr);
    b.defs[d].defflags = static_cast<uint8_t>(flags);
    b.defs[d].defkind = static_cast<uint8_t>(kind);
    b.defs[d].originx = static_cast<int16_t>(ox);
    b.defs[d].originy = static_cast<int16_t>(oy);
    fixputdnm(b, d, name);
    fixnewpic(b, 9, d, 0, fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(10, 10)}));
    return d;
  }
  // A component of the definition with its box, orientation and designator
  // ("" none).
  int cmp(int d, int x1, int y1, int x2, int y2, int orient, const std::string& refdes) {
    const int c = fixnewcmp(b, d, x1, y1, x2, y2);
    b.cmps[c].orient = static_cast<uint8_t>(orient);
    if (!refdes.empty()) fixptcnam(b, c, layerof("REFDES"), fixrefdes(0, 0, fixpt(0, 0), refdes));
    return c;
  }
  void pin(int c, const std::string& name, int x, int y) { fixnewpin(b, c, name, x, y, 1, 0); }
  // Attributes of a component, one attribute run each.
  void attr(int c, const std::vector<std::pair<std::string, std::string>>& kv) {
    std::vector<Fixword> w;
    for (const auto& [k, v] : kv) {
      const std::vector<Fixword> a = fixpeattr(k, 0, 0, fixplace(0, 50, 0), v);
      w.insert(w.end(), a.begin(), a.end());
    }
    fixnewpic(b, 6, c, layerof("ATTR"), w);
  }
  // A board-outline item on BRDOUT.
  void outline(const std::vector<Fixword>& elems) { fixnewpic(b, 10, b.cmps[0].cmpdef, layerof("BRDOUT"), elems); }
  std::vector<uint8_t> bytes() const { return fixwrite103(b); }
};

// One run of the built program.
struct Airun {
  int status;        // exit status, -1 when it did not exit normally
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // screen dump: 25 rows of characters, then 25 of attributes
  std::string screenrow(int r) const { return progrun::dumprow(dump, r); }
};

class Aiprog : public ::testing::Test {
 protected:
  fs::path work() const { return dir_.work(); }
  void put(const std::string& name, const std::string& text) { spit(work() / name, text); }
  void putboard(const std::string& name, const Aiboard& b) { ASSERT_TRUE(fixsave(b.bytes(), (work() / name).string())); }
  std::string get(const std::string& name) const { return slurp(work() / name); }
  bool has(const std::string& name) const { return fs::exists(fs::symlink_status(work() / name)); }

  Airun run(const std::vector<std::string>& args, const std::string& keys = "") {
    progrun::Progrun p(std::string(ORVA_BINARY_DIR) + "/teskamun", args, work(), dir_.base(), keys);
    p.env = {{"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"}, {"ORVA_CLOCK", "1990-01-05 15:07:00"}};
    const progrun::Progres r = progrun::run(p);
    return {r.status, r.out, r.err, r.dump};
  }

 private:
  progrun::Workdir dir_{"aitest"};
};

}  // namespace aitest

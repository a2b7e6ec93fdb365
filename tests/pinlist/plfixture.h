// Fixtures of the pin-list translator's tests: a fresh temporary directory
// per test (the current directory and ORVA_ROOT point there), the translator
// state reset as at program start, a log to read back, hand-written input
// files, and whole runs of the built solvik program as a subprocess.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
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

#include "pinlist/solvik.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "support/progrun.h"

namespace pltest {

namespace fs = std::filesystem;

using progrun::crlf;
using progrun::slurp;
using progrun::spit;

// A banner line: the text padded with blanks to 78 columns, then the right
// border "*" (the banners' width is 79).
inline std::string row(const std::string& text) {
  std::string s = text;
  s.resize(78, ' ');
  return s + "*\n";
}

// A fresh directory, removed with its contents at the end.
class Tmpdir : public progrun::Workdir {
 public:
  Tmpdir() : Workdir("pltest") {}
};

// In-process tests: the current directory is a fresh one, ORVA_ROOT with it,
// no keys wait, pfexit throws, the translator starts as at program start.
class Pltest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.work());
    setenv("ORVA_ROOT", dir_.work().c_str(), 1);
    setenv("ORVA_CLOCK", "1990-01-05 15:07:00", 1);
    unsetenv("ORVA_KEYS");
    pftestreset();
    pftestkeys("");
    pftestexitthrows(true);
    pl = Plstate{};
    plcmd = Plcmd{};
    plpaths.clear();
    plgridx = plgridy = 0;
    const Plsubst defaults[5] = {{'%', '!'}, {'{', '('}, {'}', ')'}, {'[', '('}, {']', ')'}};
    for (int i = 0; i < 5; i++) plsubtab[i] = defaults[i];
    plsetsrc(nullptr);
    std::snprintf(pl.date, sizeof pl.date, "JAN 05 1990");
    std::snprintf(pl.time, sizeof pl.time, "03:07 PM");
    plreset();
  }
  void TearDown() override {
    plexit(0);
    if (pl.log) pffclose(pl.log);
    pl.log = nullptr;
    plfrecch();
    plsetsrc(nullptr);
    pftestkeys(nullptr);
    pftestexitthrows(false);
    fs::current_path(old_);
  }

  // A log in the work directory, read back by logtext().
  void openlog() { pl.log = pffopen("T.LOG", "wt"); }
  std::string logtext() {
    if (pl.log) pffflush(pl.log);
    return slurp(dir_.work() / "T.LOG");
  }
  void put(const std::string& name, const std::string& text) { spit(dir_.work() / name, text); }
  std::string get(const std::string& name) { return slurp(dir_.work() / name); }
  bool has(const std::string& name) { return fs::exists(dir_.work() / name); }

  // Names of a translation as the shell sets them for pin list X.PIN.
  void names(const std::string& pin = "X.PIN", const std::string& xrf = "SOLVIK.XRF") {
    pl.name[PLN_PIN] = pin;
    pl.name[PLN_XRF] = xrf;
    pl.name[PLN_LAY] = "LAYS.PCB";
    const std::string stem = pin.substr(0, pin.find('.'));
    pl.name[PLN_OUT] = stem + ".VRX";
    pl.name[PLN_ALS] = stem + ".ALS";
    pl.name[PLN_LOG] = "SOLVIK.LOG";
  }

  // Reads a pin-list text with SYM (names() first); its result.
  int readpins(const std::string& text) {
    put(pl.name[PLN_PIN], text);
    pl.pin = pffopen(pl.name[PLN_PIN].c_str(), "rt");
    const int r = SYM();
    pffclose(pl.pin);
    pl.pin = nullptr;
    return r;
  }

  // The exit status of a call that ends the program (-1 when it returned).
  template <class F>
  int exitof(F f) {
    try {
      f();
    } catch (const Pfexitstatus& e) {
      return e.status;
    }
    return -1;
  }

  Tmpdir dir_;
  fs::path old_;
};

// One run of the built program.
struct Runres {
  int status;        // exit status (-1 when it did not exit normally)
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // text-screen dump: 25 rows of characters, 25 of attributes
  // Row r of the screen dump's characters.
  std::string screenrow(int r) const { return progrun::dumprow(dump, r); }
};

// Runs solvik in the work directory with the driver files of the build as
// root, the fixed clock and the key script given.
class Solvikrun : public ::testing::Test {
 protected:
  Runres run(const std::vector<std::string>& args, const std::string& keys = "",
             const std::map<std::string, std::string>& extra = {}) {
    progrun::Progrun p(std::string(ORVA_BINARY_DIR) + "/solvik", args, dir_.work(), dir_.base(), keys);
    p.env = {{"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"}, {"ORVA_CLOCK", "1990-01-05 15:07:00"}};
    for (const auto& [k, v] : extra) p.env[k] = v;
    const progrun::Progres pr = progrun::run(p);
    return {pr.status, pr.out, pr.err, pr.dump};
  }
  void put(const std::string& name, const std::string& text) { spit(dir_.work() / name, text); }
  std::string get(const std::string& name) { return slurp(dir_.work() / name); }
  bool has(const std::string& name) { return fs::exists(dir_.work() / name); }
  fs::path work() const { return dir_.work(); }

  Tmpdir dir_;
};

}  // namespace pltest

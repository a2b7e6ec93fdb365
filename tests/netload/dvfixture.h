// Fixtures of DOVRI's tests: a fresh work directory per test that is also
// the drive root (so the current directory is "\"), hand-written net lists
// in LF and CR LF copies, boards and part files from the fixture writer,
// and whole runs of the built dovri program as a subprocess.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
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

namespace dvtest {

namespace fs = std::filesystem;

using progrun::crlf;
using progrun::slurp;
using progrun::spit;

struct Runres {
  int status;        // exit status (-1 when it did not exit normally)
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // text-screen dump
};

// The head of DOVRI.LOG under the fixed clock, with its two line ends.
inline std::string loghead() {
  return "** ****************************************************************************\n"
         "** *                                                                          *\n"
         "** *                                DOVRI.LOG                                 *\n"
         "** *                                                                          *\n"
         "** *  DOVRI Version 4.00                                                      *\n"
         "** *  Date     : JAN 05 1990                                                  *\n"
         "** *  Time     : 03:07 PM                                                     *\n"
         "** *                                                                          *\n"
         "** ****************************************************************************\n"
         "\n\n";
}

// The banner of every command-line run on standard output.
inline const std::string kBanner = "DOVRI:   ASCII Net_List into BORVENTA\nVersion V4.00\n\n";

class Dovrirun : public ::testing::Test {
 protected:
  fs::path work() const { return base_ / "w"; }
  void put(const std::string& name, const std::string& text) { spit(work() / name, text); }
  std::string get(const std::string& name) { return slurp(work() / name); }
  bool has(const std::string& name) { return fs::exists(fs::symlink_status(work() / name)); }
  // An empty board as the starting board of a BOARD line.
  void putboard(const std::string& name) { fixsave(fixemptybytes(), (work() / name).string()); }
  // The driver files, for runs that start the screen.
  void putdrivers() {
    for (const char* f : {"ORVADRV.SYS", "TS.DRV", "SP.DRV"})
      fs::copy_file(fs::path(ORVA_BINARY_DIR) / "drivers" / f, work() / f, fs::copy_options::overwrite_existing);
  }

  Runres run(const std::vector<std::string>& args, const std::string& keys = "",
             const std::map<std::string, std::string>& extra = {}) {
    return runprog("dovri", args, keys, extra);
  }
  // A run of another program of the build (kravo reads what dovri wrote).
  Runres runprog(const std::string& name, const std::vector<std::string>& args, const std::string& keys = "",
                 const std::map<std::string, std::string>& extra = {}) {
    progrun::Progrun p(std::string(ORVA_BINARY_DIR) + "/" + name, args, work(), base_, keys);
    p.env = {{"ORVA_ROOT", work().string()}, {"ORVA_CLOCK", "1990-01-05 15:07:00"}};
    for (const auto& [k, v] : extra) p.env[k] = v;
    p.fsizemax = fsizemax_;
    const progrun::Progres r = progrun::run(p);
    return {r.status, r.out, r.err, r.dump};
  }

  progrun::Workdir dir_{"dvtest"};
  fs::path base_ = dir_.base();
  long fsizemax_ = 0;  // bytes a file of the run may reach (0: no limit): writes beyond fail as a full disk
};

}  // namespace dvtest

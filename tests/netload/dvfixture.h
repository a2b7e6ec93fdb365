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

namespace dvtest {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Text with every "\n" written as DOS text mode writes it.
inline std::string crlf(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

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
  Dovrirun() {
    char tmpl[] = "/tmp/dvtestXXXXXX";
    base_ = mkdtemp(tmpl);
    fs::create_directory(work());
  }
  ~Dovrirun() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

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
    const fs::path keyf = base_ / "keys";
    const fs::path dumpf = base_ / "dump";
    const fs::path outf = base_ / "stdout";
    const fs::path errf = base_ / "stderr";
    spit(keyf, keys);
    fs::remove(dumpf);
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; e++) {
      std::string kv(*e);
      const size_t eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    env["ORVA_ROOT"] = work().string();
    env["ORVA_CLOCK"] = "1990-01-05 15:07:00";
    env["ORVA_KEYS"] = keyf.string();
    env["ORVA_SCREEN_DUMP"] = dumpf.string();
    for (const auto& [k, v] : extra) env[k] = v;
    std::vector<std::string> envs;
    for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envs) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string prog = std::string(ORVA_BINARY_DIR) + "/" + name;
    std::vector<std::string> argstore{prog};
    argstore.insert(argstore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argstore) argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(work().c_str()) != 0) _exit(120);
      if (fsizemax_ > 0) {
        const rlimit lim{static_cast<rlim_t>(fsizemax_), static_cast<rlim_t>(fsizemax_)};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(122);
      }
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(outf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execve(prog.c_str(), argv.data(), envp.data());
      _exit(121);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Runres r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(outf);
    r.err = slurp(errf);
    r.dump = slurp(dumpf);
    return r;
  }

  fs::path base_;
  long fsizemax_ = 0;  // bytes a file of the run may reach (0: no limit): writes beyond fail as a full disk
};

}  // namespace dvtest

// Runs a piece of a program in a child process, as a whole program runs:
// in the test's directory with the given settings, standard output and
// standard error into files, ended through the platform's exit routine.
// Gives back the exit status and both outputs.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace drvtest {

struct Childrun {
  int status;       // exit status (-1: ended by a signal)
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// env: settings to set in the child (an empty value unsets). The body's
// return value is the exit status when it returns. Standard input is the
// file input names, or empty.
inline Childrun runchild(const std::string& dir, std::vector<std::pair<std::string, std::string>> env,
                         const std::function<int()>& body, const std::string& input = "/dev/null") {
  std::string outp = dir + "/.child.out", errp = dir + "/.child.err";
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int n = open(input.c_str(), O_RDONLY);
    dup2(o, 1);
    dup2(e, 2);
    dup2(n, 0);
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("ORVA_ROOT", dir.c_str(), 1);
    for (auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    pftestexitthrows(false);
    pftestreset();
    pftestkeys(nullptr);
    pftestscrreset();
    int st;
    try {
      st = body();
    } catch (...) {
      st = 121;
    }
    pfexit(st);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Childrun r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = slurp(outp);
  r.err = slurp(errp);
  return r;
}

}  // namespace drvtest

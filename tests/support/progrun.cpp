/*
 * Runs a program under test in a child process and collects what it leaves behind. run writes the
 * keystrokes to a file, passes that path and the dump path through the environment, waits for the
 * child, then reads back its output, errors and screen dump. The other helpers prepare scratch
 * directories and file contents or pick one row out of a dump.
 */
#include "support/progrun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace progrun {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string crlf(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

Workdir::Workdir(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "XXXXXX";
  base_ = mkdtemp(tmpl.data());
  fs::create_directory(work());
}

Workdir::~Workdir() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

std::string dumprow(const std::string& dump, int r) {
  std::istringstream in(dump);
  std::string line;
  for (int i = 0; i <= r && std::getline(in, line); i++) {
  }
  return line;
}

Progres run(const Progrun& r) {
  const fs::path keyf = r.side / "keys", dumpf = r.side / "dump", outf = r.side / r.outname,
                 errf = r.side / r.errname;
  spit(keyf, r.keys);
  // A dump left by an earlier run would otherwise be returned as this run's; with none written,
  // slurp gives an empty string.
  fs::remove(dumpf);
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; e++) {
    const std::string kv(*e);
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  env["ORVA_KEYS"] = keyf.string();
  env["ORVA_SCREEN_DUMP"] = dumpf.string();
  // Applied last, so a test can override inherited variables and the two set above.
  for (const auto& [k, v] : r.env) env[k] = v;
  std::vector<std::string> envs;
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  // The pointers refer into envs, which must not grow from here on.
  std::vector<char*> envp;
  for (auto& s : envs) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argstore{r.prog};
  argstore.insert(argstore.end(), r.args.begin(), r.args.end());
  std::vector<char*> argv;
  for (auto& s : argstore) argv.push_back(s.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Later opens resolve against the new directory, so r.side must be absolute for parent and
    // child to agree.
    if (chdir(r.dir.c_str()) != 0) _exit(120);
    if (r.fsizemax > 0) {
      // The limit survives execve and also covers the redirected output files.
      const rlimit lim{static_cast<rlim_t>(r.fsizemax), static_cast<rlim_t>(r.fsizemax)};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(122);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(r.prog.c_str(), argv.data(), envp.data());
    _exit(121);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  Progres res;
  // A child killed by a signal reports -1; 120 to 122 mark setup failures.
  res.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  res.out = slurp(outf);
  res.err = slurp(errf);
  res.dump = slurp(dumpf);
  return res;
}

}  // namespace progrun

// Whole runs of a built program as a subprocess: its own environment on top
// of the test's, argv, standard input from /dev/null, standard output and
// standard error into files, a key script and a screen dump; and the file
// helpers the program fixtures read and write with.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace progrun {

namespace fs = std::filesystem;

// Bytes of a host file ("" when it is missing).
std::string slurp(const fs::path& p);
void spit(const fs::path& p, const std::string& bytes);
// Text with every "\n" written as DOS text mode writes it.
std::string crlf(const std::string& s);

// A fresh directory under /tmp named from the prefix, with the work
// directory "w" in it; removed with its contents at the end.
class Workdir {
 public:
  explicit Workdir(const std::string& prefix);
  ~Workdir();
  Workdir(const Workdir&) = delete;
  Workdir& operator=(const Workdir&) = delete;
  fs::path base() const { return base_; }
  fs::path work() const { return base_ / "w"; }

 private:
  fs::path base_;
};

// Row r of a screen dump's characters.
std::string dumprow(const std::string& dump, int r);

struct Progrun {
  Progrun(std::string prog_, std::vector<std::string> args_, fs::path dir_, fs::path side_, std::string keys_)
      : prog(std::move(prog_)), args(std::move(args_)), dir(std::move(dir_)), side(std::move(side_)),
        keys(std::move(keys_)) {}
  std::string prog;                        // path of the program
  std::vector<std::string> args;           // arguments after the program's name
  fs::path dir;                            // current directory of the run
  fs::path side;                           // where the key script, dump and outputs go
  std::string keys;                        // written to side/keys, named by ORVA_KEYS
  std::map<std::string, std::string> env;  // settings over the test's own environment
  std::string outname = "stdout";          // file names in side of the two outputs
  std::string errname = "stderr";
  long fsizemax = 0;  // bytes a file of the run may reach (0: no limit)
};

struct Progres {
  int status;        // exit status (-1 when it did not exit normally)
  std::string out;   // standard output
  std::string err;   // standard error
  std::string dump;  // screen dump ("" when none was written)
};

// Runs the program and waits for it. ORVA_KEYS and ORVA_SCREEN_DUMP name
// side/keys and side/dump unless env sets them.
Progres run(const Progrun& r);

}  // namespace progrun

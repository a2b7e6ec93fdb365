// A private working directory for one fuzzing process: made with mkdtemp
// under the temporary directory, made current and the drive root, and
// removed with everything in it when the process ends. Targets started side
// by side (or a fuzzer's parallel workers) thus never see each other's
// files, and a crash reproduces from its input alone.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzdir {

inline std::string& path() {
  static std::string p;
  return p;
}

// Once per process; the directory's name starts with orva-fuzz-<name>-.
// Corpus and artifact paths given to the fuzzer must therefore be absolute.
inline const std::string& make(const char* name) {
  if (!path().empty()) return path();
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string("orva-fuzz-") + name + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) std::abort();
  path() = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(path(), ec);
  });
  std::filesystem::current_path(path());
  setenv("ORVA_ROOT", path().c_str(), 1);
  return path();
}

}  // namespace fuzzdir

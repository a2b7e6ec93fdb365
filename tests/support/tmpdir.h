// A fresh directory of a test's own under the temporary directory, the
// current directory and the drive root (ORVA_ROOT) while it lives. On
// leaving, the old current directory is back and the directory is gone, its
// owner's rights given back first for tests that took them away.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testdir {

struct Tmpdir {
  std::filesystem::path dir;    // the directory, canonical
  std::filesystem::path saved;  // the current directory before

  explicit Tmpdir(const std::string& prefix) : saved(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make " + tmpl);
    dir = std::filesystem::canonical(tmpl);
    std::filesystem::current_path(dir);
    setenv("ORVA_ROOT", dir.c_str(), 1);
  }
  ~Tmpdir() {
    std::error_code ec;
    std::filesystem::current_path(saved, ec);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
  }
  Tmpdir(const Tmpdir&) = delete;
  Tmpdir& operator=(const Tmpdir&) = delete;
};

}  // namespace testdir

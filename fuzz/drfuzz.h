// Common set-up of BRESKAN's fuzz targets: a directory of the process's own
// (mkdtemp), made the current directory and removed when the process ends,
// and the program state as at program start.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "drill/breskan.h"

// The libraries' status hook: nothing to show in a fuzz run.
void msstatus(const char*) {}

namespace drfuzz {

inline std::filesystem::path& dir() {
  static std::filesystem::path d;
  return d;
}

inline void cleanup() {
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(dir(), ec);
}

inline void setup() {
  if (!dir().empty()) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "orva-fuzz-drill-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  dir() = tmpl;
  std::filesystem::current_path(dir());
  std::atexit(cleanup);
}

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The bytes as a file of the directory, written from the bytes themselves.
inline void put(const char* name, const uint8_t* data, size_t size) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  f.close();
  check(static_cast<bool>(f));
}

}  // namespace drfuzz

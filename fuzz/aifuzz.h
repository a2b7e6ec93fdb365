// Shared set-up of TESKAMUN's fuzz targets: a scratch directory of the
// process's own (made with mkdtemp, removed at exit) as the current
// directory and root, the fixed clock, no keys, an end of the program that
// returns to the target, a command-line run's settings before every input.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "insertion/teskamun.h"
#include "platform/dos.h"
#include "platform/keys.h"

// The status-message routine the board database calls; TESKAMUN shows none.
void msstatus(const char*) {}

namespace aifuzz {

inline std::filesystem::path& scratch() {
  static std::filesystem::path dir;
  return dir;
}

inline void setup() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "aifuzzXXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  scratch() = tmpl;
  fs::current_path(scratch());
  std::atexit([] {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(scratch(), ec);
  });
  setenv("ORVA_ROOT", scratch().c_str(), 1);
  setenv("ORVA_CLOCK", "1990-01-05 15:07:00", 1);
  unsetenv("ORVA_KEYS");
  pftestreset();
  pftestkeys("");
  pftestexitthrows(true);
}

inline void putfile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A command-line run's state, without a log.
inline void reset() {
  ai = Aistate{};
  ai.mode = AIBATCH;
  aikeys.clear();
}

// Every setting ends within its field.
inline bool terminated(const Aisetup& s) {
  auto ok = [](const char* f, size_t n) { return std::memchr(f, 0, n) != nullptr; };
  for (const auto& d : s.dir) if (!ok(d, sizeof d)) return false;
  for (const auto& k : s.key) if (!ok(k, sizeof k)) return false;
  for (const auto& l : s.lib) if (!ok(l, sizeof l)) return false;
  return ok(s.xyloc, 3) && ok(s.extents, 3) && ok(s.format, 3);
}

}  // namespace aifuzz

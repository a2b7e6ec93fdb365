// Shared set-up of the board database fuzz targets: a private directory of
// the process's own (made with mkdtemp, removed at the end) as the current
// directory and root, the fixed clock, no
// search path, and the database started once; each input then goes to a
// file in that directory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "boarddb/dbfile.h"
#include "fuzzdir.h"
#include "platform/dos.h"

// The status-message routine the board database calls; the targets show
// nothing.
void msstatus(const char*) {}

namespace dbfuzz {

// A broken promise stops the run, so the fuzzer keeps the input; the line
// of the promise goes to standard error.
inline void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "broken promise at line %d\n", line);
  std::abort();
}

// Once per process: the directory of fuzzdir.h, made current (so corpus
// and artifact paths given to the fuzzer must be absolute).
inline void setup(const char* name) {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzdir::make(name);
  setenv("ORVA_CLOCK", "1991-03-14 09:26:00", 1);
  setenv("PATH", "", 1);
  pftestreset();
  check(dminit(20) == 0);
}

// The input's bytes as the file name, replacing what was there.
inline void putfile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace dbfuzz

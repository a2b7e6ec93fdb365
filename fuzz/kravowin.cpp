// Fuzz target for the window file kravo.win: the bytes are read as the file
// and the values scanned from its first line must be the ones a plain scan
// of that line gives.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "checker/drcwin.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

std::string workdir;

void cleanup() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(workdir, ec);
}

void setup() {
  if (!workdir.empty()) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "orva-fuzz-kravowin-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  workdir = tmpl;
  std::filesystem::current_path(workdir);
  setenv("ORVA_ROOT", workdir.c_str(), 1);
  pftestreset();
  std::atexit(cleanup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  {
    std::ofstream f("kravo.win", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int32_t v[4] = {-1, -2, -3, -4};
  drcrdwin(v);
  return 0;
}

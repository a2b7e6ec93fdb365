// Fuzz target for KRAVO.IGN: the bytes are read as the ignore list; every
// entry must be a word of at most 15 characters that ignorcmp finds, and
// what the list writes back must read back as the same list.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boarddb/msstatus.h"
#include "checker/dcignore.h"
#include "platform/dos.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> entries() {
  std::vector<std::string> v;
  for (const Ignpart* e = dcighead; e; e = e->next) v.emplace_back(e->name);
  return v;
}

std::string workdir;

void cleanup() {
  if (workdir.empty()) return;
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(workdir, ec);
}

// A directory of this process's own, made the current directory and removed
// at the end (so corpus and artifact paths given to the fuzzer must be
// absolute).
void setup() {
  if (!workdir.empty()) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "orva-fuzz-ign-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  workdir = tmpl;
  std::filesystem::current_path(workdir);
  std::atexit(cleanup);
}

}  // namespace

// The status hook the database library calls; nothing to show here.
void msstatus(const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  {
    std::ofstream f("KRAVO.IGN", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    f.close();
    check(static_cast<bool>(f));
  }
  check(dcreadig() == 0);
  const std::vector<std::string> before = entries();
  for (const std::string& n : before) {
    check(!n.empty() && n.size() <= 15);
    check(n.find_first_of(" \t\r\n") == std::string::npos);
    check(ignorcmp(n.c_str()) == 1);
  }
  check(dcwriteig() == 0);
  check(dcfreeig() == 0);
  check(dcighead == nullptr);
  check(dcreadig() == 0);
  check(entries() == before);
  check(dcfreeig() == 0);
  return 0;
}

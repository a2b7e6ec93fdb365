// libFuzzer target: the ASCII net list. The input is NET.ALT, compiled by
// the lexer, the parser and the compile tables as one pass of DOVRI does,
// and, when it compiles cleanly, written into the four reports.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "boarddb/dbfile.h"
#include "netload/dovri.h"
#include "platform/dos.h"
#include "platform/keys.h"

void msstatus(const char*) {}

namespace {

std::string dvdir;
bool dvopen = false;

void dvclean() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  if (!dvdir.empty()) std::filesystem::remove_all(dvdir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/dvfuzzXXXXXX";
  if (!mkdtemp(tmpl)) return 0;
  dvdir = tmpl;
  atexit(dvclean);
  std::filesystem::current_path(dvdir);
  setenv("ORVA_ROOT", dvdir.c_str(), 1);
  setenv("ORVA_CLOCK", "1990-01-05 15:07:00", 1);
  unsetenv("ORVA_KEYS");
  pftestreset();
  pftestkeys("");
  pftestexitthrows(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("NET.ALT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (!dvopen) dvopen = dminit(20) == 0;
  else dmclrall();
  ld = Ldsetup{};
  ld.mode = LDBATCH;
  std::snprintf(ld.inname, sizeof ld.inname, "NET.ALT");
  for (int i = 0; i < 4; i++) std::snprintf(ld.rpname[i], sizeof ld.rpname[i], "X.RP%d", i + 1);
  try {
    ld.log = pffopen("DOVRI.LOG", "wt");
    ld.input = pffopen("NET.ALT", "rt");
    if (ldnewcmp() == 0) {
      ldparse();
      if (ldflatn() == 0 && ld.ok && ld.errcnt == 0) ldreport();
    }
  } catch (const Pfexitstatus&) {
    dvopen = false;  // the exit ended the database
  }
  ldfreall();
  if (ld.input) pffclose(ld.input);
  if (ld.log) pffclose(ld.log);
  ld.input = ld.log = nullptr;
  return 0;
}

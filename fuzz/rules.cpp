// Fuzz target for the settings files: the bytes are read as kravo.rul and as
// kravo.cfg (text mode, fall-back to the built-in text included) and as an
// S-expression in memory. Whatever was read is written back and must read
// back through the parsers unchanged: a file the writer wrote is never one
// the reader rejects.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checker/rules.h"
#include "checker/sexpr.h"
#include "fuzzdir.h"
#include "platform/dos.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The lists as text, names and flags exactly, values to 4 significant digits.
std::vector<std::string> snapshot() {
  std::vector<std::string> out;
  for (const Rulesset* rs = dcrslist.first; rs; rs = rs->next) {
    std::string s = std::string("R") + rs->name + "/" + std::to_string(rs->unitflg);
    out.push_back(s);
  }
  for (const Chkpass* p = dcpllist.first; p; p = p->next) {
    std::string s = std::string("P") + p->name + "/" + p->rsname;
    for (const Layname* l = p->lyfirst; l; l = l->next) s += std::string("|") + l->name;
    out.push_back(s);
  }
  return out;
}

std::vector<float> values() {
  std::vector<float> v;
  for (const Rulesset* rs = dcrslist.first; rs; rs = rs->next)
    for (float r : rs->rules) v.push_back(r);
  return v;
}

bool near(float a, float b) {
  if (a == b) return true;
  if (!(a == a) || !(b == b)) return false;
  const float d = a > b ? a - b : b - a;
  const float m = (a < 0 ? -a : a) > (b < 0 ? -b : b) ? (a < 0 ? -a : a) : (b < 0 ? -b : b);
  return d <= m * 5e-4f;
}

// The files live in a directory of the process's own, made the current
// directory and removed at the end (so corpus and artifact paths given to
// the fuzzer must be absolute).
void setup() { fuzzdir::make("rules"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  // Each file is written from the bytes themselves: a kernel file copy can be
  // cut short by the fuzzer's timer signal.
  for (const char* name : {"kravo.rul", "kravo.cfg"}) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    f.close();
    check(static_cast<bool>(f));
  }

  // In memory, up to the first NUL.
  std::string text(reinterpret_cast<const char*>(data), size);
  Sxnode* t = nullptr;
  const int rc = sxrdstr(&t, text.c_str(), dcsyntax);
  check(rc == SX_OK || rc == SX_NOTLIST || rc == SX_EARLY);
  check(sxfree(t) == 0);

  // As both files.
  check(dcrread("kravo.rul") == 0);
  check(dclread("kravo.cfg") == 0);
  const std::vector<std::string> before = snapshot();
  const std::vector<float> vals = values();

  // Written back, read back through the parsers themselves.
  check(dcrwrite("out.rul") == 0);
  check(dclwrite("out.cfg") == 0);
  dcrslfr();
  dclplfr();
  check(sxrdfile(&t, "out.rul", dcsyntax) == SX_OK);
  check(dcrparse(t) == 0);
  check(sxrdfile(&t, "out.cfg", dcsyntax) == SX_OK);
  check(dclparse(t) == 0);
  check(snapshot() == before);
  const std::vector<float> back = values();
  check(back.size() == vals.size());
  for (size_t k = 0; k < back.size(); ++k) check(near(back[k], vals[k]) || (vals[k] != vals[k]));

  dcrslfr();
  dclplfr();
  return 0;
}

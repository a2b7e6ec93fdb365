// The memory configuration file ORVAMEM.$$M: words separated by white space,
// where "LIM" or "DOS" (any case) followed by a number of kilobytes sets the
// number of page buffers of that memory mode. The file is looked for in the
// current directory, then along PATH. It is text anyone can hand over, so
// numbers are read wide and clamped, never wrapped.
#include <cstdint>
#include <cstring>
#include <string>

#include "boarddb/vmem/vmem.h"
#include "console/sys/sys.h"

namespace {

constexpr int kWordMax = 8;               // longer words are read in pieces of 8
constexpr int64_t kNumCap = 0x7fffffff;   // numbers stop growing here

bool isblank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The next word of at most 8 characters, upper-cased; false at the end.
bool cfgword(Pfile* f, char* w) {
  int c;
  do c = pfgetc(f);
  while (c >= 0 && isblank(c));
  if (c < 0) return false;
  int n = 0;
  while (c >= 0 && !isblank(c)) {
    w[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    if (n == kWordMax) break;
    c = pfgetc(f);
  }
  if (n < kWordMax && c >= 0) pfungetc(c, f);
  w[n] = 0;
  return true;
}

// A decimal number with an optional sign after white space; false when no
// digits follow (the next word then starts there).
bool cfgnum(Pfile* f, int64_t* value) {
  int c;
  do c = pfgetc(f);
  while (c >= 0 && isblank(c));
  bool neg = false;
  if (c == '+' || c == '-') {  // a sign without digits is used up, as scanf does
    neg = c == '-';
    c = pfgetc(f);
  }
  if (c < '0' || c > '9') {
    if (c >= 0) pfungetc(c, f);
    return false;
  }
  int64_t v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    if (v > kNumCap) v = kNumCap;
    c = pfgetc(f);
  }
  if (c >= 0) pfungetc(c, f);
  *value = neg ? -v : v;
  return true;
}

// Default and largest count of the current mode.
int32_t cfgmax() { return vmstate.emsmode ? vmstate.emsusable : VMDEFBUF; }

}  // namespace

int vmrdcfg() {
  vmstate.pagesize = vmstate.emsmode ? VMEMSPAGE : VMCONPAGE;
  int32_t count = cfgmax();
  Pfile* f = vmpthopn("ORVAMEM.$$M", "r");
  if (!f) return count;
  char w[kWordMax + 1];
  while (cfgword(f, w)) {
    const int kw = std::strcmp(w, "LIM") == 0 ? 0 : std::strcmp(w, "DOS") == 0 ? 1 : -1;
    if (kw < 0) continue;
    int64_t k = 0;
    if (!cfgnum(f, &k)) continue;
    if (kw != (vmstate.emsmode ? 0 : 1)) continue;
    if (k < 0) continue;
    if (k == 0) {
      if (kw == 0) {
        // No expanded memory wanted: conventional pages, and the DOS line decides.
        vmstate.emsmode = 0;
        vmstate.pagesize = VMCONPAGE;
        count = cfgmax();
        pffseek(f, 0, 0);
      }
      continue;
    }
    int64_t n = k * 1024 / vmstate.pagesize;
    const int32_t max = cfgmax();
    count = n > 5 ? static_cast<int32_t>(n > max ? max : n) : VMMINBUF;
  }
  syfclose(f);
  return count;
}

Pfile* vmpthopn(const char* name, const char* mode) {
  Pfile* f = syfopen(name, mode);
  if (f) return f;
  const char* path = pfgetenv("PATH");
  if (!path) return nullptr;
  // Directories are separated by ';' (DOS) or ':' (the host); a ':' right after
  // a single letter at the start of an entry is a drive letter.
  std::string dir;
  for (const char* p = path;; p++) {
    const bool drive = *p == ':' && dir.size() == 1 &&
                       ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z'));
    if (*p && *p != ';' && (*p != ':' || drive)) {
      dir += *p;
      continue;
    }
    if (!dir.empty()) {
      std::string full = dir;
      if (full.back() != '\\' && full.back() != '/') full += '\\';
      full += name;
      f = syfopen(full.c_str(), mode);
      if (f) return f;
    }
    dir.clear();
    if (!*p) break;
  }
  return nullptr;
}

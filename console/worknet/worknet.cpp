// Net-list work-file library: the seven tables' work files and caches, the
// library state (started or stopped), the first-start flag that lets the
// first start of a run clear the error log, and the error log itself.
#include "console/worknet/worknet.h"

#include <cstdint>
#include <cstdio>

#include "console/sys/sys.h"

namespace {

// Default cache sizes in records; nlstop puts them back.
constexpr int32_t nldefcnt[7] = {100, 500, 500, 300, 400, 1500, 6500};
// Sizes of the integer and real buffers that do not exist.
constexpr int32_t nldefxcnt = 1000;

// The tables by key - 1.
Nltable nltabs[7] = {
    {"CDEF", "CDEF.WKF", 14, nldefcnt[0], -1, nullptr, -1, -1, 0},
    {"PDEF", "PDEF.WKF", 12, nldefcnt[1], -1, nullptr, -1, -1, 0},
    {"CINV", "CINV.WKF", 18, nldefcnt[2], -1, nullptr, -1, -1, 0},
    {"NODE", "NODE.WKF", 12, nldefcnt[3], -1, nullptr, -1, -1, 0},
    {"PARM", "PARM.WKF", 16, nldefcnt[4], -1, nullptr, -1, -1, 0},
    {"PNOD", "PNOD.WKF", 2, nldefcnt[5], -1, nullptr, -1, -1, 0},
    {"CBUF", "CBUF.WKF", 1, nldefcnt[6], -1, nullptr, -1, -1, 0},
};
int32_t nlintcnt = nldefxcnt;   // records of the integer buffer
int32_t nlrealcnt = nldefxcnt;  // records of the real buffer

int nlstate = NL_STOPPED;  // NL_STARTED or NL_STOPPED
bool nlfirst = true;       // no start of this run has succeeded yet
Pfile* nlerrfp = nullptr;  // the error log while an entry is written

// Keys in the order the work files are opened, the caches allocated and the
// tables flushed at the stop.
constexpr int nlorder[7] = {NL_CDEF, NL_PDEF, NL_NODE, NL_CINV, NL_PARM, NL_PNOD, NL_CBUF};

constexpr char nlerrnam[] = "NLERR.MSG";

// Logs a message with a table's name in place of %s.
void nllogtab(const char* format, const char* name, const char* caller) {
  char text[96];
  std::snprintf(text, sizeof text, format, name);
  nlerrlog(text, caller);
}

}  // namespace

Nltable* nltable(int key) {
  if (key < NL_CDEF || key > NL_CBUF) return nullptr;
  return &nltabs[key - 1];
}

int nlerrlog(const char* message, const char* caller) {
  nlerrfp = syfopen(nlerrnam, "at");
  Pfile* f = nlerrfp ? nlerrfp : pfstdout();
  pffprintf(f, "Message: %s\n", message);
  pffprintf(f, "Caller : %s\n", caller);
  pffprintf(f, "\n");
  if (nlerrfp) {
    syfclose(nlerrfp);
    nlerrfp = nullptr;
  } else {
    pffflush(f);
  }
  return 0;
}

void nlreset() {
  for (Nltable& t : nltabs) {
    t.cache = nullptr;
    t.first = -1;
    t.last = -1;
    t.dirty = 0;
  }
  nlstate = NL_STOPPED;
}

int nlwkopen() {
  for (int key : nlorder) {
    Nltable& t = nltabs[key - 1];
    t.handle = syopen(t.file, SY_O_RDWR | SY_O_BINARY);
    if (t.handle == -1) t.handle = syopen(t.file, SY_O_RDWR | SY_O_BINARY | SY_O_CREAT);
    if (t.handle == -1) {
      nllogtab("Failed to open %s file. ", t.name, "nlwkopen");
      return -99;
    }
  }
  return 0;
}

void* nlalloc(int32_t count, int32_t size) {
  if (count < 0 || size < 0) return nullptr;
  const int64_t bytes = static_cast<int64_t>(count) * size;
  if (bytes > 65000) return nullptr;
  return sycalloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

int nlhpalct() {
  for (int key : nlorder) {
    Nltable& t = nltabs[key - 1];
    t.cache = static_cast<uint8_t*>(nlalloc(t.count, t.size));
    if (!t.cache) {
      nllogtab("Failed to allocate %s heap. ", t.name, "nlhpalct");
      return -99;
    }
  }
  return 0;
}

int nlstart() {
  if (nlstate == NL_STARTED) {
    nlerrlog("NLSTART has already been called. ", "nlstart");
    nlstop();
    return -99;
  }
  nlreset();
  if (nlwkopen() != 0) {
    nlerrlog("Failed to open work files. ", "nlstart");
    nlstop();
    return -99;
  }
  if (nlhpalct() != 0) {
    nlerrlog("Failed to allocate heap. ", "nlstart");
    nlstop();
    return -99;
  }
  if (nlfirst) {
    if (syexists(nlerrnam)) syunlink(nlerrnam);
    nlfirst = false;
  }
  nlstate = NL_STARTED;
  return 0;
}

int32_t nlwrite(int handle, const void* buffer, int32_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int32_t total = 0;
  int32_t left = count;
  while (left > 0) {
    const int32_t piece = left > 0x7FFF ? 0x7FFF : left;
    const int put = sywrite(handle, p, static_cast<unsigned>(piece));
    if (put == -1) return -1;
    total += put;
    p += piece;
    left -= piece;
  }
  return total;
}

int nlflshmm(int key) {
  if (key == NL_INTG) {
    nlerrlog("Not implemented INTG buffer. ", "nlflshmm");
    return -99;
  }
  if (key == NL_REAL) {
    nlerrlog("Not implemented REAL buffer. ", "nlflshmm");
    return -99;
  }
  Nltable* tp = nltable(key);
  if (!tp) {
    nlerrlog("Bad cache key passed in. ", "nlflshmm");
    return -99;
  }
  Nltable& t = *tp;
  if (t.first < 0 || t.last < t.first || !t.dirty) return 0;
  const char* wname = key == NL_CBUF ? "CHAR" : t.name;
  char text[96];
  const int64_t records = static_cast<int64_t>(t.last) - t.first + 1;
  const int64_t offset = static_cast<int64_t>(t.first) * t.size;
  const int64_t bytes = records * t.size;
  // A window larger than the cache would write bytes that are not the table's.
  if (!t.cache || records > t.count || offset > INT32_MAX || bytes > INT32_MAX) {
    std::snprintf(text, sizeof text, "Failed to write to %s file. ", wname);
    nlerrlog(text, "nlflshmm");
    return -99;
  }
  if (sylseek(t.handle, static_cast<int32_t>(offset), 0) != offset) {
    std::snprintf(text, sizeof text, "Failed to position %s file to: %ld. ", t.name,
                  static_cast<long>(offset));
    nlerrlog(text, "nlflshmm");
    return -99;
  }
  if (nlwrite(t.handle, t.cache, static_cast<int32_t>(bytes)) != bytes) {
    std::snprintf(text, sizeof text, "Failed to write to %s file. ", wname);
    nlerrlog(text, "nlflshmm");
    return -99;
  }
  return 0;
}

int nlhpfree() {
  int rc = 0;
  for (Nltable& t : nltabs) {
    if (!t.cache) continue;
    if (syfree(t.cache) != 0) {
      nllogtab("Failed to free %s cache. ", t.name, "nlhpfree");
      rc = -99;
    }
    t.cache = nullptr;
  }
  return rc;
}

int nlwkclos() {
  int rc = 0;
  for (Nltable& t : nltabs) {
    if (t.handle == -1) continue;
    if (syclose(t.handle) != 0) {
      nllogtab("[WARN]:  Failed to close %s file. ", t.name, "nlwkclos");
      rc = -99;
    }
    t.handle = -1;
  }
  return rc;
}

int nlstop() {
  for (int key : nlorder) {
    if (nlflshmm(key) != 0)
      nllogtab("Failed to flush %s cache. ", key == NL_PNOD ? "P2NOD" : nltabs[key - 1].name,
               "nlstop");
  }
  if (nlhpfree() != 0) nlerrlog("Failed to free cache. ", "nlstop");
  if (nlwkclos() != 0) nlerrlog("Failed to close work files. ", "nlstop");
  for (int k = 0; k < 7; ++k) nltabs[k].count = nldefcnt[k];
  nlintcnt = nldefxcnt;
  nlrealcnt = nldefxcnt;
  nlreset();
  nlstate = NL_STOPPED;
  return 0;
}

void nltestfirst() { nlfirst = true; }

// System wrappers over the platform layer: heaps, streams, handles, clock,
// directory search and a few text routines, each with the result convention
// of sys.h. Kept here: the text/append mode of every open handle (the platform
// handles are plain bytes) and the state of the one directory search.
#include "console/sys/sys.h"

#include <cstring>
#include <map>
#include <string>

// ---- heaps -----------------------------------------------------------------

void* sycalloc(size_t count, size_t size) { return pfcalloc(count, size); }

void* symalloc(size_t size) { return pfalloc(size); }

int syfree(void* p) {
  pffree(p);
  return 0;
}

void* syhalloc(int32_t size) {
  if (size < 0) {
    pfseterrno(SYE_INVAL);
    return nullptr;
  }
  return pfalloc(static_cast<size_t>(size));
}

int syhfree(void* p) {
  pffree(p);
  return 0;
}

// ---- streams ---------------------------------------------------------------

Pfile* syfopen(const char* name, const char* mode) { return pffopen(name, mode); }

int syfclose(Pfile* f) {
  if (!f) return -1;
  return pffclose(f) == 0 ? 0 : -1;
}

int syfputs(const char* text, Pfile* f) {
  if (!f) return -1;
  return pffputs(text, f) < 0 ? -1 : 0;
}

int syfseek(Pfile* f, int32_t offset, int origin) {
  if (!f) return -1;
  return pffseek(f, offset, origin) == 0 ? 0 : -1;
}

// ---- handles ---------------------------------------------------------------

namespace {

// How an open handle translates its bytes.
struct Symode {
  bool text;    // CR LF and Ctrl-Z translation
  bool append;  // seek to the end before every write
};

// Modes of the handles opened here; a handle not listed is binary.
std::map<int, Symode>& symodes() {
  static std::map<int, Symode> modes;
  return modes;
}

Symode symodeof(int handle) {
  auto it = symodes().find(handle);
  return it == symodes().end() ? Symode{false, false} : it->second;
}

// Failed platform call: its DOS error becomes the error code.
int syfail(int code) {
  pfseterrno(code);
  return -1;
}

}  // namespace

int syopen(const char* name, int flags) {
  const int access = flags & SY_O_ACCMODE;
  int handle = -1;
  int rc;
  if (flags & SY_O_CREAT) {
    if (flags & SY_O_EXCL) {
      rc = pfcreatenew(name, &handle);
    } else if (flags & SY_O_TRUNC) {
      rc = pfcreate(name, 0, &handle);  // permission SY_PERMRW: a normal file
    } else {
      rc = pfopen(name, access, &handle);
      if (rc == DOSE_NOFILE) rc = pfcreate(name, 0, &handle);
    }
  } else if (flags & SY_O_TRUNC) {
    int attr = 0;
    rc = pfgetattr(name, &attr);
    if (rc == 0) rc = pfcreate(name, 0, &handle);
  } else {
    rc = pfopen(name, access, &handle);
  }
  if (rc != 0) return syfail(rc);
  symodes()[handle] = Symode{(flags & SY_O_BINARY) == 0, (flags & SY_O_APPEND) != 0};
  return handle;
}

int sycreat(const char* name, int flags) {
  int keep = flags & (SY_O_ACCMODE | SY_O_TEXT | SY_O_BINARY);
  if ((keep & SY_O_ACCMODE) == SY_O_RDONLY) keep = (keep & ~SY_O_ACCMODE) | SY_O_RDWR;
  return syopen(name, keep | SY_O_CREAT | SY_O_TRUNC);
}

int syclose(int handle) {
  symodes().erase(handle);
  const int rc = pfclose(handle);
  return rc == 0 ? 0 : syfail(rc);
}

// Text-mode read: CR LF becomes "\n"; a Ctrl-Z ends the data and stays unread,
// so every later read also returns 0.
static int sytextread(int handle, unsigned char* buf, unsigned count) {
  size_t got = 0;
  int rc = pfread(handle, buf, count, &got);
  if (rc != 0) return syfail(rc);
  size_t o = 0;
  for (size_t i = 0; i < got; ++i) {
    const unsigned char c = buf[i];
    if (c == 0x1A) {
      uint32_t pos;
      pfseek(handle, -static_cast<int32_t>(got - i), 1, &pos);
      break;
    }
    if (c == '\r') {
      if (i + 1 < got) {
        if (buf[i + 1] == '\n') ++i;
        buf[o++] = buf[i];
        continue;
      }
      // A CR at the end of the piece: look at the byte after it.
      unsigned char next = 0;
      size_t more = 0;
      rc = pfread(handle, &next, 1, &more);
      if (rc == 0 && more == 1) {
        if (next == '\n') {
          buf[o++] = '\n';
          continue;
        }
        uint32_t pos;
        pfseek(handle, -1, 1, &pos);
      }
      buf[o++] = '\r';
      continue;
    }
    buf[o++] = c;
  }
  return static_cast<int>(o);
}

int syread(int handle, void* buf, unsigned count) {
  if (count == 0) return 0;
  if (symodeof(handle).text) return sytextread(handle, static_cast<unsigned char*>(buf), count);
  size_t got = 0;
  const int rc = pfread(handle, buf, count, &got);
  if (rc != 0) return syfail(rc);
  return static_cast<int>(got);
}

// A short write: the bytes that went out, or -1 when none did.
static int syshort(int rc, size_t done) {
  pfseterrno(rc);
  return done > 0 ? static_cast<int>(done) : -1;
}

int sywrite(int handle, const void* buf, unsigned count) {
  const Symode mode = symodeof(handle);
  if (mode.append) {
    uint32_t pos;
    const int rc = pfseek(handle, 0, 2, &pos);
    if (rc != 0) return syfail(rc);
  }
  const auto* src = static_cast<const unsigned char*>(buf);
  if (!mode.text) {
    size_t put = 0;
    const int rc = pfwrite(handle, src, count, &put);
    if (rc != 0 || put < count) return syshort(rc != 0 ? rc : DOSE_DISKFULL, put);
    return static_cast<int>(put);
  }
  // Text mode: "\n" goes out as CR LF; the count is of the caller's bytes.
  unsigned char out[1024];
  size_t done = 0;
  while (done < count) {
    size_t n = 0, from = done;
    while (done < count && n + 2 <= sizeof out) {
      if (src[done] == '\n') out[n++] = '\r';
      out[n++] = src[done++];
    }
    size_t put = 0;
    const int rc = pfwrite(handle, out, n, &put);
    if (rc != 0 || put < n) {
      // Count the caller's bytes that went out whole.
      size_t bytes = 0;
      while (from < done) {
        const size_t need = src[from] == '\n' ? 2 : 1;
        if (bytes + need > put) break;
        bytes += need;
        ++from;
      }
      return syshort(rc != 0 ? rc : DOSE_DISKFULL, from);
    }
  }
  return static_cast<int>(count);
}

int32_t sylseek(int handle, int32_t offset, int origin) {
  uint32_t pos = 0;
  const int rc = pfseek(handle, offset, origin, &pos);
  if (rc != 0) return syfail(rc);
  return static_cast<int32_t>(pos);
}

int syunlink(const char* name) {
  const int rc = pfdelete(name);
  return rc == 0 ? 0 : syfail(rc);
}

int syrename(const char* oldname, const char* newname) {
  const int rc = pfrename(oldname, newname);
  return rc == 0 ? 0 : syfail(rc);
}

// ---- memory and text -------------------------------------------------------

void* symemmov(void* dst, const void* src, size_t count) { return std::memmove(dst, src, count); }

size_t systrlen(const char* text) { return std::strlen(text); }

int systrncm(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

char* systrncp(char* dst, const char* src, size_t n) { return std::strncpy(dst, src, n); }

char* syupper(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

int sygetint(const char* text, int16_t* value) {
  int used = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    used = 1;
  }
  uint16_t v = 0;  // 16-bit on purpose: larger numbers wrap as they did
  while (text[used] >= '0' && text[used] <= '9') {
    v = static_cast<uint16_t>(v * 10u + static_cast<unsigned>(text[used] - '0'));
    ++used;
  }
  if (negative) v = static_cast<uint16_t>(0u - v);
  *value = static_cast<int16_t>(v);
  return used;
}

const char* sytoken(const char* text, char* buf, int size, const char* delims) {
  if (size < 1) return text;
  const char* p = text;
  int n = 0;
  if (size >= 2) {
    while (*p && n < size - 1 && !std::strchr(delims, *p)) buf[n++] = *p++;
  }
  buf[n] = '\0';
  return p;
}

char* sytoken(char* text, char* buf, int size, const char* delims) {
  const char* p = sytoken(static_cast<const char*>(text), buf, size, delims);
  return text + (p - text);
}

// ---- clock -----------------------------------------------------------------

int sydate(int* month, int* day) {
  Pftime t;
  pfnow(&t);
  *month = t.month;
  *day = t.day;
  return t.year;
}

int sytime(int* minutes, int* seconds) {
  Pftime t;
  pfnow(&t);
  *minutes = t.minute;
  *seconds = t.second;
  return t.hour;
}

// ---- directories -----------------------------------------------------------

int sycurdir(int size, char* buf) {
  if (size < 64) {
    pfseterrno(SYE_RANGE);
    return -99;
  }
  std::string path(4096, '\0');
  const int rc = pfgetcwd(path.data(), path.size());
  if (rc != 0) {
    buf[0] = '\0';
    pfseterrno(rc);
    return -99;
  }
  path.resize(std::strlen(path.c_str()));
  if (path.size() + 2 > static_cast<size_t>(size)) {
    buf[0] = '\0';
    pfseterrno(SYE_RANGE);
    return -99;
  }
  buf[0] = '\\';
  std::memcpy(buf + 1, path.c_str(), path.size() + 1);
  return 0;
}

int syexists(const char* name) {
  int attr = 0;
  const int rc = pfgetattr(name, &attr);
  if (rc != 0) {
    pfseterrno(rc);
    return 0;
  }
  if (attr & PFA_DIR) {
    pfseterrno(SYE_NOENT);
    return 0;
  }
  return 1;
}

namespace {

// The one directory search.
struct Sysearch {
  int attr = 0;            // attribute of the current search; 0 = none active
  bool exhausted = false;  // the last call found nothing: every next call fails with 2
  uint8_t dta[PF_DTA_SIZE] = {};  // private transfer area the matches land in
};

Sysearch& sysearch() {
  static Sysearch s;
  return s;
}

// Runs one DOS find (first or next) in the private area, skipping
// non-directories for a directory search, and hands the name over.
int syfind(bool first, const char* pattern, int size, char* buf) {
  Sysearch& s = sysearch();
  uint8_t* caller = pfgetdta();
  pfsetdta(s.dta);
  int rc = first ? pffindfirst(pattern, s.attr) : pffindnext();
  if (s.attr == SY_FNDDIRS)
    while (rc == 0 && !(s.dta[21] & PFA_DIR)) rc = pffindnext();
  pfsetdta(caller);
  if (rc != 0) {
    s.exhausted = true;
    pfseterrno(rc == DOSE_NOFILE || rc == DOSE_NOMORE ? SYE_NOENT : rc);
    return 0;
  }
  const char* name = reinterpret_cast<const char*>(s.dta + PF_DTA_NAME);
  const size_t len = strnlen(name, PF_DTA_SIZE - PF_DTA_NAME);
  if (size <= 0 || len >= static_cast<size_t>(size)) {
    pfseterrno(SYE_RANGE);
    return 0;
  }
  std::memcpy(buf, name, len);
  buf[len] = '\0';
  return 1;
}

}  // namespace

int syfndfst(const char* pattern, int attr, int size, char* buf) {
  if (attr != SY_FNDFILES && attr != SY_FNDDIRS) {
    pfseterrno(SYE_INVAL);
    return 0;
  }
  Sysearch& s = sysearch();
  s.attr = attr;
  s.exhausted = false;
  return syfind(true, pattern, size, buf);
}

int syfndnxt(int size, char* buf) {
  Sysearch& s = sysearch();
  if (s.attr == 0) {
    pfseterrno(SYE_BADF);
    return 0;
  }
  if (s.exhausted) {
    pfseterrno(SYE_NOENT);
    return 0;
  }
  return syfind(false, nullptr, size, buf);
}

void syfndend() {
  Sysearch& s = sysearch();
  s.attr = 0;
  s.exhausted = false;
}

void sygetdta(uint8_t** dta) { *dta = pfgetdta(); }

void sysetdta(uint8_t* dta) { pfsetdta(dta); }

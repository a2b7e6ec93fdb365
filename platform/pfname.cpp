// DOS names on the host file system: the one resolver that maps a DOS name
// onto a host path, the directory services (current directory, make, remove,
// delete, rename, attributes) and DOS find first / find next.
//
// All drives share one root, ORVA_ROOT. Existing names are matched exactly
// first and then without regard to case (the first match in byte order), so
// that names the programs spell in upper case find the files a user made in
// any case; names that do not exist keep the spelling given.
//
// Attributes are derived from the host: a directory has PFA_DIR, a file
// without the owner's write bit PFA_RDONLY, a name beginning with '.' is
// hidden, anything neither a regular file nor a directory counts as a system
// file, and regular files carry PFA_ARCHIVE.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "platform/pfint.h"
#include "platform/pfretry.h"

namespace {

struct Names {
  std::string root;      // ORVA_ROOT made absolute, without a trailing '/' (except "/")
  std::string realroot;  // the same with symbolic links resolved, for pfgetcwd
};

Names readroot() {
  Names x;
  const char* r = std::getenv("ORVA_ROOT");
  std::string root = (r && *r) ? r : "/";
  if (root[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) root = std::string(cwd) + "/" + root;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  x.root = root;
  char real[PATH_MAX];
  x.realroot = realpath(root.c_str(), real) ? std::string(real) : root;
  return x;
}

Names& names() {
  static Names n = readroot();
  return n;
}

bool exists(const std::string& p) {
  struct stat sb;
  return pfi::again([&] { return lstat(p.c_str(), &sb); }) == 0;
}

bool ieq(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// The entries of a host directory ("" is the current directory), sorted by
// name, without "." and "..". False when it cannot be read.
bool listdir(const std::string& dir, std::vector<std::string>* out) {
  DIR* d = pfi::again([&] { return opendir(dir.empty() ? "." : dir.c_str()); }, static_cast<DIR*>(nullptr));
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    out->push_back(e->d_name);
  }
  closedir(d);
  std::sort(out->begin(), out->end());
  return true;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Splits a DOS name into its start directory ("" for the current one, the
// root for a leading separator) and its components.
void splitdos(const char* dosname, std::string* start, std::vector<std::string>* comps) {
  const char* s = dosname;
  if (((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':') s += 2;
  start->clear();
  if (*s == '\\' || *s == '/') *start = names().root;
  std::string c;
  for (; *s; s++) {
    if (*s == '\\' || *s == '/') {
      if (!c.empty()) comps->push_back(c);
      c.clear();
    } else {
      c += *s;
    }
  }
  if (!c.empty()) comps->push_back(c);
}

// The host attribute bits of an existing path (following links), -1 if none.
int hostattr(const std::string& path, const std::string& name, struct stat* out = nullptr) {
  struct stat sb;
  if (pfi::again([&] { return stat(path.c_str(), &sb); }) != 0) return -1;
  if (out) *out = sb;
  int a = 0;
  if (S_ISDIR(sb.st_mode)) {
    a |= PFA_DIR;
  } else if (S_ISREG(sb.st_mode)) {
    a |= PFA_ARCHIVE;
  } else {
    a |= PFA_SYSTEM;
  }
  if (!(sb.st_mode & S_IWUSR)) a |= PFA_RDONLY;
  if (!name.empty() && name[0] == '.') a |= PFA_HIDDEN;
  return a;
}

std::string lastcomp(const std::string& path) {
  size_t k = path.rfind('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

// ---- find first / find next ----------------------------------------------

// One match of a search, as it goes into the transfer area.
struct Found {
  std::string name;  // host spelling
  int attr;          // DOS attribute bits
  uint32_t size;     // bytes, cut to 32 bits
  uint16_t time;     // DOS packed time of the last change
  uint16_t date;     // DOS packed date of the last change
};

// A search in progress; its number is kept in the reserved bytes of the
// transfer area, so that searches in different areas go on independently.
struct Search {
  std::vector<Found> hits;  // every match, sorted by name
  size_t next = 0;          // the next one to deliver
};

struct Finder {
  uint8_t defdta[PF_DTA_SIZE] = {};  // the transfer area until one is set
  uint8_t* dta = defdta;             // the current transfer area
  std::map<uint32_t, Search> live;   // searches by number
  uint32_t serial = 0;               // number of the last search started
};

Finder& finder() {
  static Finder f;
  return f;
}

enum : size_t { kMaxSearches = 64, kMaxName = PF_DTA_SIZE - PF_DTA_NAME - 1 };

// One part (name or extension) against its pattern: '*' takes the rest of the
// part (anything after it in the pattern is ignored), '?' takes one character
// or nothing once the name part has ended.
bool partmatch(const std::string& pat, const std::string& s) {
  size_t i = 0;
  for (char pc : pat) {
    if (pc == '*') return true;
    if (pc == '?') {
      if (i < s.size()) i++;
      continue;
    }
    if (i >= s.size()) return false;
    unsigned char a = pc, b = s[i];
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return false;
    i++;
  }
  return i == s.size();
}

void splitext(const std::string& s, std::string* base, std::string* ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string::npos) {
    *base = s;
    ext->clear();
  } else {
    *base = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

bool wildmatch(const std::string& pattern, const std::string& name) {
  std::string pb, pe, nb, ne;
  splitext(pattern, &pb, &pe);
  splitext(name, &nb, &ne);
  return partmatch(pb, nb) && partmatch(pe, ne);
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, uint16_t(v));
  put16(p + 2, uint16_t(v >> 16));
}

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void fillfound(Found* f, const struct stat& sb) {
  f->size = sb.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(sb.st_size);
  struct tm tm;
  time_t t = sb.st_mtime;
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {
    f->date = (1 << 5) | 1;  // before DOS time began: 1980-01-01 00:00
    f->time = 0;
    return;
  }
  if (year > 2107) year = 2107;
  f->date = uint16_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  f->time = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

// Writes the next match of a search into the current area.
int deliver(uint32_t id) {
  Finder& fi = finder();
  auto it = fi.live.find(id);
  if (it == fi.live.end()) return pfi::fail(DOSE_NOMORE);
  Search& s = it->second;
  if (s.next >= s.hits.size()) {
    fi.live.erase(it);
    return pfi::fail(DOSE_NOMORE);
  }
  const Found& f = s.hits[s.next++];
  uint8_t* d = fi.dta;
  d[0] = 'P';
  d[1] = 'F';
  put32(d + 2, id);
  d[21] = uint8_t(f.attr);
  put16(d + 22, f.time);
  put16(d + 24, f.date);
  put32(d + 26, f.size);
  std::memcpy(d + PF_DTA_NAME, f.name.c_str(), f.name.size() + 1);
  return DOSE_OK;
}

}  // namespace

namespace pfi {

int doserr(int err, const std::string& hostpath) {
  switch (err) {
    case 0:
      return DOSE_OK;
    case ENOENT: {
      if (hostpath.empty()) return DOSE_NOFILE;
      size_t k = hostpath.rfind('/');
      if (k == std::string::npos) return DOSE_NOFILE;
      std::string dir = k == 0 ? "/" : hostpath.substr(0, k);
      struct stat sb;
      return (pfi::again([&] { return stat(dir.c_str(), &sb); }) == 0 && S_ISDIR(sb.st_mode)) ? DOSE_NOFILE : DOSE_NOPATH;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return DOSE_NOPATH;
    case EMFILE:
    case ENFILE:
      return DOSE_NOHANDLE;
    case EBADF:
      return DOSE_BADHANDLE;
    case ENOMEM:
      return DOSE_NOMEM;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return DOSE_DISKFULL;
    case EEXIST:
      return DOSE_EXISTS;
    default:  // EACCES, EPERM, EISDIR, EROFS, ELOOP, ENOTEMPTY, EBUSY, ...
      return DOSE_ACCESS;
  }
}

void resetnames() {
  names() = readroot();
  Finder& f = finder();
  f.live.clear();
  std::memset(f.defdta, 0, sizeof f.defdta);
  f.dta = f.defdta;
}

}  // namespace pfi

std::string pfroot() { return names().root; }

const char* pfextpos(const char* name) {
  if (!name) return nullptr;
  const char* last = name;
  for (const char* p = name; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
  return std::strrchr(last, '.');
}

std::string pfresolve(const char* dosname) {
  std::string path;
  std::vector<std::string> comps;
  splitdos(dosname ? dosname : "", &path, &comps);
  // The usual case: the name exists as spelled.
  std::string exact = path;
  for (const std::string& c : comps) exact = join(exact, c);
  if (comps.empty() || exists(exact)) return exact;
  bool found = true;  // the directory so far exists, so matches are looked for
  for (const std::string& c : comps) {
    std::string next = join(path, c);
    if (found && c != "." && c != ".." && !exists(next)) {
      std::vector<std::string> ents;
      found = false;
      if (listdir(path, &ents)) {
        for (const std::string& e : ents) {
          if (ieq(e, c.c_str())) {
            next = join(path, e);
            found = true;
            break;
          }
        }
      }
    }
    path = next;
  }
  return path;
}

int pfgetcwd(char* buf, size_t size) {
  pfpoll();
  if (!buf || size == 0) return pfi::fail(DOSE_BADFUNC);
  buf[0] = 0;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return pfi::fail(pfi::doserr(errno));
  std::string c = cwd, r = names().realroot, rel;
  if (r == "/") {
    rel = c.substr(1);
  } else if (c == r) {
    rel.clear();
  } else if (c.size() > r.size() && c.compare(0, r.size(), r) == 0 && c[r.size()] == '/') {
    rel = c.substr(r.size() + 1);
  } else {
    rel = c.substr(1);  // outside the root: the whole host path, as on another drive
  }
  std::replace(rel.begin(), rel.end(), '/', '\\');
  if (rel.size() + 1 > size) return pfi::fail(DOSE_BADFUNC);
  std::memcpy(buf, rel.c_str(), rel.size() + 1);
  return DOSE_OK;
}

namespace {

// A directory call on a DOS name: the host path resolved, the call taken
// (again when a signal cut it short) and its error given in DOS terms, a
// missing file as a missing path; `exists` is the error for EEXIST.
template <class F>
int dircall(const char* name, F call, int exists) {
  pfpoll();
  std::string p = pfresolve(name);
  if (p.empty()) return pfi::fail(DOSE_NOPATH);
  if (pfi::again([&] { return call(p.c_str()); }) != 0) {
    int e = errno == EEXIST && exists ? exists : pfi::doserr(errno, p);
    return pfi::fail(e == DOSE_NOFILE ? DOSE_NOPATH : e);
  }
  return DOSE_OK;
}

}  // namespace

int pfchdir(const char* name) {
  return dircall(name, [](const char* p) { return chdir(p); }, 0);
}

int pfmkdir(const char* name) {
  return dircall(name, [](const char* p) { return mkdir(p, 0777); }, DOSE_ACCESS);
}

int pfrmdir(const char* name) {
  return dircall(name, [](const char* p) { return rmdir(p); }, 0);
}

int pfdelete(const char* name) {
  pfpoll();
  std::string p = pfresolve(name);
  if (p.empty()) return pfi::fail(DOSE_NOFILE);
  struct stat sb;
  if (pfi::again([&] { return lstat(p.c_str(), &sb); }) != 0) return pfi::fail(pfi::doserr(errno, p));
  if (S_ISDIR(sb.st_mode)) return pfi::fail(DOSE_ACCESS);
  if (S_ISREG(sb.st_mode) && !(sb.st_mode & S_IWUSR)) return pfi::fail(DOSE_ACCESS);
  if (pfi::again([&] { return unlink(p.c_str()); }) != 0) return pfi::fail(pfi::doserr(errno, p));
  return DOSE_OK;
}

int pfrename(const char* oldname, const char* newname) {
  pfpoll();
  std::string from = pfresolve(oldname), to = pfresolve(newname);
  if (from.empty() || to.empty()) return pfi::fail(DOSE_NOFILE);
  struct stat a, b;
  if (pfi::again([&] { return lstat(from.c_str(), &a); }) != 0) return pfi::fail(pfi::doserr(errno, from));
  if (pfi::again([&] { return lstat(to.c_str(), &b); }) == 0) {
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return pfi::fail(DOSE_ACCESS);
    // The same file in another case: rename to the spelling given.
    size_t k = to.rfind('/');
    std::string given = newname;
    size_t g = given.find_last_of("\\/:");
    to = (k == std::string::npos ? std::string() : to.substr(0, k + 1)) +
         (g == std::string::npos ? given : given.substr(g + 1));
  }
  if (pfi::again([&] { return rename(from.c_str(), to.c_str()); }) != 0) {
    int e = pfi::doserr(errno, to);
    return pfi::fail(e == DOSE_NOFILE ? DOSE_NOPATH : e);
  }
  return DOSE_OK;
}

int pfgetattr(const char* name, int* attr) {
  pfpoll();
  std::string p = pfresolve(name);
  if (p.empty()) return pfi::fail(DOSE_NOFILE);
  int a = hostattr(p, lastcomp(p));
  if (a < 0) return pfi::fail(pfi::doserr(errno, p));
  if (attr) *attr = a;
  return DOSE_OK;
}

int pfsetattr(const char* name, int attr) {
  pfpoll();
  std::string p = pfresolve(name);
  if (p.empty()) return pfi::fail(DOSE_NOFILE);
  struct stat sb;
  if (hostattr(p, "", &sb) < 0) return pfi::fail(pfi::doserr(errno, p));
  if ((attr & (PFA_DIR | PFA_VOLUME)) || S_ISDIR(sb.st_mode)) return pfi::fail(DOSE_ACCESS);
  // Only read-only has a host form; hidden, system and archive are accepted.
  mode_t m = sb.st_mode & 07777;
  m = (attr & PFA_RDONLY) ? (m & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
  if (pfi::again([&] { return chmod(p.c_str(), m); }) != 0) return pfi::fail(pfi::doserr(errno, p));
  return DOSE_OK;
}

uint8_t* pfgetdta() { return finder().dta; }

void pfsetdta(uint8_t* dta) { finder().dta = dta ? dta : finder().defdta; }

int pffindfirst(const char* pattern, int attr) {
  pfpoll();
  std::string start;
  std::vector<std::string> comps;
  splitdos(pattern ? pattern : "", &start, &comps);
  const char* pt = pattern ? pattern : "";
  size_t plen = std::strlen(pt);
  if (comps.empty() || (plen && (pt[plen - 1] == '\\' || pt[plen - 1] == '/'))) return pfi::fail(DOSE_NOFILE);
  std::string last = comps.back();
  comps.pop_back();
  std::string dir = start;
  for (const std::string& c : comps)
    if (c.find_first_of("*?") != std::string::npos) return pfi::fail(DOSE_NOPATH);
  if (!comps.empty()) {
    std::string dos = (start.empty() ? std::string() : std::string("\\"));
    for (const std::string& c : comps) dos += c + "\\";
    dir = pfresolve(dos.c_str());
  }
  std::vector<std::string> ents;
  if (!listdir(dir, &ents)) return pfi::fail(DOSE_NOPATH);
  Search s;
  if (attr != PFA_VOLUME) {  // no volume labels here
    int allowed = attr & (PFA_HIDDEN | PFA_SYSTEM | PFA_DIR);
    for (const std::string& e : ents) {
      if (e.size() > kMaxName || !wildmatch(last, e)) continue;
      struct stat sb;
      int a = hostattr(join(dir, e), e, &sb);
      if (a < 0 || (a & (PFA_HIDDEN | PFA_SYSTEM | PFA_DIR) & ~allowed)) continue;
      Found f{e, a, 0, 0, 0};
      fillfound(&f, sb);
      if (a & PFA_DIR) f.size = 0;
      s.hits.push_back(f);
    }
  }
  if (s.hits.empty()) return pfi::fail(DOSE_NOFILE);
  Finder& fi = finder();
  if (fi.live.size() >= kMaxSearches) fi.live.erase(fi.live.begin());  // the oldest
  uint32_t id = ++fi.serial;
  fi.live[id] = std::move(s);
  return deliver(id);
}

int pffindnext() {
  pfpoll();
  const uint8_t* d = finder().dta;
  if (d[0] != 'P' || d[1] != 'F') return pfi::fail(DOSE_NOMORE);
  return deliver(get32(d + 2));
}

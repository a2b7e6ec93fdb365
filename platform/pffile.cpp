// DOS file handles over host descriptors. The handle table is our own, so
// that the numbers the programs see follow DOS: 0 to 4 are the standard
// devices (standard input, output, error, auxiliary, printer) and a file
// always gets 5 or above, up to the 255 handles DOS allows a process.
//
// Handles 1 and 2 write through the C library's standard streams, so that
// their text keeps its order with what pfstdout and pfstderr print. Handles 3
// and 4 have no device here and answer DOSE_BADHANDLE.
//
// DOS refuses to write to a read-only file whoever asks, so the owner's write
// bit is checked here rather than left to the host (which lets root write).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/pfint.h"
#include "platform/pfretry.h"

namespace {

enum : int { kFirstFile = 5, kMaxHandles = 255 };

// One open file of the handle table.
struct Hslot {
  int fd = -1;        // host descriptor, -1 when the slot is free
  bool append = false;  // every write goes to the end of the file
};

std::vector<Hslot>& table() {
  static std::vector<Hslot> t(kFirstFile);
  return t;
}

long long filelimit = -1;  // pftestfilelimit: largest file size writes may reach

Hslot* slot(int h) {
  auto& t = table();
  if (h < kFirstFile || h >= int(t.size()) || t[h].fd < 0) return nullptr;
  return &t[h];
}

int newhandle(int fd, bool append) {
  auto& t = table();
  for (int h = kFirstFile; h < int(t.size()); h++) {
    if (t[h].fd < 0) {
      t[h] = Hslot{fd, append};
      return h;
    }
  }
  if (int(t.size()) >= kMaxHandles) return -1;
  t.push_back(Hslot{fd, append});
  return int(t.size()) - 1;
}

bool readonlyfile(const std::string& p) {
  struct stat sb;
  return pfi::again([&] { return stat(p.c_str(), &sb); }) == 0 && S_ISREG(sb.st_mode) && !(sb.st_mode & S_IWUSR);
}

}  // namespace

namespace pfi {

int hostfd(int handle) {
  if (handle >= 0 && handle <= 2) return handle;
  Hslot* s = slot(handle);
  return s ? s->fd : -1;
}

int hopen(const std::string& p, int flags, int perm, bool lockit, int* handle) {
  if (p.empty()) return fail((flags & O_CREAT) ? DOSE_NOPATH : DOSE_NOFILE);
  bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC);
  if (writing && readonlyfile(p)) return fail(DOSE_ACCESS);
  if (lockit) flags |= O_NOFOLLOW;
  bool trunc = lockit && (flags & O_TRUNC);
  if (trunc) flags &= ~O_TRUNC;  // only once the lock is ours
  int fd;
  do {
    fd = open(p.c_str(), flags | O_CLOEXEC, perm);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int e = doserr(errno, p);
    if (e == DOSE_NOFILE && (flags & O_CREAT)) e = DOSE_NOPATH;
    return fail(e);
  }
  struct stat sb;
  if (fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
    close(fd);
    return fail(DOSE_ACCESS);
  }
  if (lockit) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || (trunc && pfi::again([&] { return ftruncate(fd, 0); }) != 0)) {
      close(fd);
      return fail(DOSE_ACCESS);
    }
  }
  int h = newhandle(fd, (flags & O_APPEND) != 0);
  if (h < 0) {
    close(fd);
    return fail(DOSE_NOHANDLE);
  }
  *handle = h;
  return DOSE_OK;
}

int hread(int handle, void* buf, size_t count, size_t* got) {
  size_t dummy;
  if (!got) got = &dummy;
  *got = 0;
  int fd = hostfd(handle);
  if (fd < 0 || handle == 1 || handle == 2) return fail(DOSE_BADHANDLE);
  uint8_t* p = static_cast<uint8_t*>(buf);
  while (*got < count) {
    ssize_t n = read(fd, p + *got, count - *got);
    if (n < 0 && errno == EINTR) {
      pfpoll();
      continue;
    }
    if (n < 0) return fail(errno == EBADF ? DOSE_ACCESS : doserr(errno));  // not open for reading
    if (n == 0) break;
    *got += size_t(n);
    if (handle == 0) break;  // a terminal delivers a line at a time
  }
  return DOSE_OK;
}

int hwrite(int handle, const void* buf, size_t count, size_t* put) {
  size_t dummy;
  if (!put) put = &dummy;
  *put = 0;
  if (handle == 1 || handle == 2) {
    std::FILE* f = handle == 1 ? stdout : stderr;
    *put = std::fwrite(buf, 1, count, f);
    return *put == count ? DOSE_OK : fail(DOSE_DISKFULL);
  }
  Hslot* s = slot(handle);
  if (!s) return fail(DOSE_BADHANDLE);
  size_t want = count;
  bool short_by_limit = false;
  if (filelimit >= 0) {
    off_t at = s->append ? lseek(s->fd, 0, SEEK_END) : lseek(s->fd, 0, SEEK_CUR);
    long long room = at < 0 ? 0 : filelimit - (long long)at;
    if (room < 0) room = 0;
    if ((long long)want > room) {
      want = size_t(room);
      short_by_limit = true;
    }
  }
  const uint8_t* p = static_cast<const uint8_t*>(buf);
  while (*put < want) {
    ssize_t n = write(s->fd, p + *put, want - *put);
    if (n < 0 && errno == EINTR) {
      pfpoll();
      continue;
    }
    if (n < 0) return fail(errno == EBADF ? DOSE_ACCESS : doserr(errno));  // not open for writing
    if (n == 0) return fail(DOSE_DISKFULL);
    *put += size_t(n);
  }
  return short_by_limit ? fail(DOSE_DISKFULL) : DOSE_OK;
}

}  // namespace pfi

int pfcreate(const char* name, int attr, int* handle) {
  pfpoll();
  if (attr & (PFA_DIR | PFA_VOLUME)) return pfi::fail(DOSE_ACCESS);
  int perm = (attr & PFA_RDONLY) ? 0444 : 0666;
  return pfi::hopen(pfresolve(name), O_RDWR | O_CREAT | O_TRUNC, perm, false, handle);
}

int pfcreatenew(const char* name, int* handle) {
  pfpoll();
  return pfi::hopen(pfresolve(name), O_RDWR | O_CREAT | O_EXCL, 0666, false, handle);
}

int pfopen(const char* name, int mode, int* handle) {
  pfpoll();
  static const int acc[] = {O_RDONLY, O_WRONLY, O_RDWR};
  int m = mode & 3;
  if (m > 2) return pfi::fail(DOSE_BADACCESS);
  return pfi::hopen(pfresolve(name), acc[m], 0, false, handle);
}

int pfcreatelocked(const char* name, int* handle) {
  pfpoll();
  return pfi::hopen(pfresolve(name), O_RDWR | O_CREAT | O_TRUNC, 0600, true, handle);
}

int pfclose(int handle) {
  pfpoll();
  if (handle >= 0 && handle < 5) return handle <= 2 ? DOSE_OK : pfi::fail(DOSE_BADHANDLE);
  Hslot* s = slot(handle);
  if (!s) return pfi::fail(DOSE_BADHANDLE);
  int fd = s->fd;
  *s = Hslot();
  if (close(fd) != 0 && errno != EINTR) return pfi::fail(pfi::doserr(errno));
  return DOSE_OK;
}

int pfread(int handle, void* buf, size_t count, size_t* got) {
  pfpoll();
  return pfi::hread(handle, buf, count, got);
}

int pfwrite(int handle, const void* buf, size_t count, size_t* put) {
  pfpoll();
  return pfi::hwrite(handle, buf, count, put);
}

int pfseek(int handle, int32_t offset, int origin, uint32_t* pos) {
  pfpoll();
  Hslot* s = slot(handle);
  if (!s) return pfi::fail(DOSE_BADHANDLE);
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return pfi::fail(DOSE_BADFUNC);
  off_t at = lseek(s->fd, offset, whence[origin]);
  if (at < 0) return pfi::fail(DOSE_BADFUNC);  // before the start of the file
  if (pos) *pos = uint32_t(at);
  return DOSE_OK;
}

int pfsize(int handle, uint32_t* size) {
  pfpoll();
  Hslot* s = slot(handle);
  if (!s) return pfi::fail(DOSE_BADHANDLE);
  struct stat sb;
  if (fstat(s->fd, &sb) != 0) return pfi::fail(pfi::doserr(errno));
  if (size) *size = sb.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(sb.st_size);
  return DOSE_OK;
}

void pftestfilelimit(long long bytes) { filelimit = bytes < 0 ? -1 : bytes; }

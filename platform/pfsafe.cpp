// Safe replacement of a file: a second name for a file (a hard link), an
// atomic rename over an existing name, and committing a file's data to the
// disk. A program that rewrites a file writes the new one under a temporary
// name, commits it, keeps the old one under a second name by a link and then
// renames the new one over the name: at every moment the name holds either
// the old file or the new one, whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/pfint.h"
#include "platform/pfretry.h"

namespace {

// Commits the directory holding a host path, so that a rename or a link in
// it survives a crash. Failures are of no consequence to the caller's files.
void syncdir(const std::string& path) {
  const size_t k = path.rfind('/');
  const std::string dir = k == std::string::npos ? std::string(".") : k == 0 ? std::string("/") : path.substr(0, k);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int pflink(const char* oldname, const char* newname) {
  pfpoll();
  const std::string from = pfresolve(oldname), to = pfresolve(newname);
  if (from.empty() || to.empty()) return pfi::fail(DOSE_NOFILE);
  if (pfi::again([&] { return link(from.c_str(), to.c_str()); }) != 0) {
    if (errno == EEXIST) return pfi::fail(DOSE_EXISTS);
    return pfi::fail(pfi::doserr(errno, from));
  }
  syncdir(to);
  return DOSE_OK;
}

int pfreplace(const char* oldname, const char* newname) {
  pfpoll();
  const std::string from = pfresolve(oldname), to = pfresolve(newname);
  if (from.empty() || to.empty()) return pfi::fail(DOSE_NOFILE);
  struct stat sb;
  if (pfi::again([&] { return lstat(to.c_str(), &sb); }) == 0 && S_ISDIR(sb.st_mode))
    return pfi::fail(DOSE_ACCESS);
  if (pfi::again([&] { return rename(from.c_str(), to.c_str()); }) != 0) {
    const int e = pfi::doserr(errno, from);
    return pfi::fail(e);
  }
  syncdir(to);
  return DOSE_OK;
}

int pfcommit(int handle) {
  pfpoll();
  const int fd = pfi::hostfd(handle);
  if (fd < 0) return pfi::fail(DOSE_BADHANDLE);
  if (pfi::again([&] { return fsync(fd); }) != 0) {
    // A descriptor that cannot be synced (a pipe, a terminal) has nothing
    // to commit.
    if (errno == EINVAL || errno == EROFS) return DOSE_OK;
    return pfi::fail(errno == ENOSPC || errno == EDQUOT ? DOSE_DISKFULL : DOSE_ACCESS);
  }
  return DOSE_OK;
}

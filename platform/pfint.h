// Internals shared by the files of the platform layer: the host side of the
// DOS handle table, the mapping of host errors onto DOS error codes, and the
// per-module resets that pftestreset runs. Nothing outside platform/ includes
// this header.
#pragma once
#include <string>

#include "platform/dos.h"

namespace pfi {

// A DOS error code for a host errno value. For ENOENT the answer depends on
// whether the directory of the host path exists (2 file, 3 path not found).
int doserr(int err, const std::string& hostpath = std::string());

// Records a failure: sets the run-time error code and returns it.
inline int fail(int code) {
  pfseterrno(code);
  return code;
}

// Opens a host path as a new DOS handle with the given open(2) flags.
// With lockit the file is opened without following a symbolic link and
// locked exclusively; truncation then happens only after the lock is held.
int hopen(const std::string& hostpath, int flags, int perm, bool lockit, int* handle);
// Raw handle I/O without the Ctrl-Break poll (the streams poll themselves).
int hread(int handle, void* buf, size_t count, size_t* got);
int hwrite(int handle, const void* buf, size_t count, size_t* put);
// The host descriptor of a handle, -1 when the handle is not open.
int hostfd(int handle);

// Flushes every open stream (pfexit).
void flushstreams();

// Resets of each module to its program-start state (pftestreset).
void resetnames();
void resetmem();
void resetclock();
void resetbreak();

}  // namespace pfi

// System calls taken again when a signal cut them short (EINTR). The
// Ctrl-Break handler is installed without restart, so that a blocked read
// returns and the break is seen; on some file systems even path calls then
// fail with EINTR, which is no answer about the file.
#pragma once
#include <cerrno>

namespace pfi {

// Calls f until it gives something other than `fail` with errno EINTR.
template <class F, class R>
R again(F f, R fail) {
  R r;
  do r = f();
  while (r == fail && errno == EINTR);
  return r;
}
template <class F>
int again(F f) {
  return again(f, -1);
}

}  // namespace pfi

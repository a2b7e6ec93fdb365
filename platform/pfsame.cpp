// Whether two DOS names reach one file, for programs that must not write a
// file over one they read or write under another name.
#include <filesystem>
#include <system_error>

#include "platform/dos.h"

bool pfsamefile(const char* a, const char* b) {
  namespace fs = std::filesystem;
  const fs::path pa = pfresolve(a), pb = pfresolve(b);
  std::error_code ea, eb;
  const bool xa = fs::exists(pa, ea), xb = fs::exists(pb, eb);
  if (xa && xb) {
    std::error_code e;
    return fs::equivalent(pa, pb, e);
  }
  std::error_code e1, e2;
  const fs::path na = fs::absolute(pa, e1).lexically_normal(), nb = fs::absolute(pb, e2).lexically_normal();
  return na == nb;
}

// Whether two DOS names name one file: both resolved, then compared by the
// host file they reach (device and inode) when it exists, else by the
// resolved path with its "." components dropped.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

std::string pfdotless(const std::string& p) {
  std::string out = !p.empty() && p[0] == '/' ? "/" : "";
  size_t i = 0;
  bool first = true;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    const std::string c = p.substr(i, j - i);
    if (!c.empty() && c != ".") {
      if (!first) out += '/';
      out += c;
      first = false;
    }
    i = j + 1;
  }
  return out;
}

}  // namespace

bool pfsamefile(const char* a, const char* b) {
  const std::string pa = pfresolve(a), pb = pfresolve(b);
  struct stat sa, sb;
  if (stat(pa.c_str(), &sa) == 0 && stat(pb.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return pfdotless(pa) == pfdotless(pb);
}

// File-name extension rules and the database-file check. The extension is
// searched in the last path component only, so that a directory such as
// "..\V1.2\" never lends its dot to the name.
#include <cstring>
#include <string>

#include "console/screen/startup.h"
#include "console/sys/sys.h"

namespace {

// Where the extension's dot is, or npos.
size_t extdot(const std::string& name) {
  size_t start = name.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  for (size_t i = start; i < name.size() && i - start < 40; i++)
    if (name[i] == '.') return i;
  return std::string::npos;
}

int intobuf(char* name, size_t size, const std::string& s) {
  if (s.size() + 1 > size) return -1;
  std::memcpy(name, s.c_str(), s.size() + 1);
  return 0;
}

}  // namespace

int uiforext(std::string& name, const char* ext) {
  size_t dot = extdot(name);
  if (dot == std::string::npos) name += ext;
  else if (name.compare(dot, std::string::npos, ext) != 0) name = name.substr(0, dot) + ext;
  return 0;
}

int uidefext(std::string& name, const char* ext) {
  if (extdot(name) == std::string::npos) name += ext;
  return 0;
}

int uiforext(char* name, size_t size, const char* ext) {
  std::string s(name);
  uiforext(s, ext);
  return intobuf(name, size, s);
}

int uidefext(char* name, size_t size, const char* ext) {
  std::string s(name);
  uidefext(s, ext);
  return intobuf(name, size, s);
}

int uiopendb(const char* name) {
  int h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (h < 0) return -1;
  uint8_t b[2];
  int word = 2;  // a word that cannot be read counts as 2
  if (sylseek(h, 320, 0) == 320 && syread(h, b, 2) == 2) word = b[0] | b[1] << 8;
  if (word != 3 && word != 2) {
    syclose(h);
    return -2;
  }
  return h;
}

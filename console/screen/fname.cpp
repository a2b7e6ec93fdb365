// File-name extension rules and the database-file check. The extension is
// searched in the last path component only, so that a directory such as
// "..\V1.2\" never lends its dot to the name.
#include <cstring>
#include <string>

#include "console/screen/extrule.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"

int uiforext(std::string& name, const char* ext) { return uiext::put(name, ext, true, false); }
int uidefext(std::string& name, const char* ext) { return uiext::put(name, ext, false, false); }
int uiforext(char* name, size_t size, const char* ext) { return uiext::put(name, size, ext, true, false); }
int uidefext(char* name, size_t size, const char* ext) { return uiext::put(name, size, ext, false, false); }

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

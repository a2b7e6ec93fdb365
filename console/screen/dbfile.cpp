// The whole file-name screens of the start-up module: the database and log
// file names, and the batch-control file. No program shows them. A name that
// cannot be opened is reported on the first message row and asked for
// again; a handle or stream that failed to open is never used.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"

namespace {

const char* const fileprompt = "Enter the ^filename^; Press ^[Return]^ to accept or ^[Esc]^ to exit";

// A message on the first message row, cleared first.
void row1msg(const std::string& text) {
  tssetcur(msglay.row1, 0);
  tsclreol();
  tssetcur(msglay.row1, msglay.column);
  tsputstr(text.c_str());
}

// Edits a name on a row under a label ("%-18s : ", so the field starts at
// column 21); false after Esc. The name comes back upper-cased.
bool editname(int16_t row, const char* label, std::string& name) {
  char lbl[64];
  std::snprintf(lbl, sizeof lbl, "%-18s : ", label);
  char value[UIEDSIZE];
  std::snprintf(value, sizeof value, "%s", name.c_str());
  tssetcur(row, 0);
  dvsetatr(0, 0, 7, 0);
  int key = uifield(lbl, "", "%-40s", value, sizeof value);
  if (key == KEY_ESC) return false;
  syupper(value);
  name = value;
  return true;
}

void showat21(int16_t row, const std::string& name) {
  char shown[64];
  std::snprintf(shown, sizeof shown, "%-40s", name.c_str());
  tssetcur(row, 21);
  tsputstr(shown);
}

void clearbelow() {
  tssetcur(int16_t(msglay.row3 + 1), 0);
  tsclreos();
}

bool copyout(char* out, size_t size, const std::string& s) {
  if (!out || s.size() + 1 > size) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

int uidbfile(const char* title, const char* dblabel, const char* pre1, const char* pre2, const char* dbext,
             char* dbname, size_t dbsize, const char* loglabel, const char* logext, char* logname,
             size_t logsize) {
  tssetcur(0, 0);
  tsclreos();
  std::string t = std::string("^") + title + "^";
  uihltext(t.c_str(), 0, -1, 0, 6);
  uihltext(fileprompt, msglay.lastrow, -1, 0, 2);

  std::string db = std::string(pre1) + pre2;
  for (;;) {
    if (!editname(5, dblabel, db)) return 1;
    uidefext(db, dbext);
    showat21(5, db);
    int h = uiopendb(db.c_str());
    if (h == -1) {
      row1msg("**** File not found : " + db);
      continue;
    }
    if (h == -2) {
      row1msg("**** Incompatible database format");
      continue;
    }
    syclose(h);
    break;
  }
  std::string log = db;
  uiforext(log, logext);
  if (!editname(6, loglabel, log)) return 1;
  showat21(6, log);
  std::string named = log;
  uiforext(named, ".LOG");
  copyout(dbname, dbsize, db);
  copyout(logname, logsize, named);
  clearbelow();
  return 0;
}

int uibcfile(char* name, size_t size) {
  tssetcur(1, 0);
  tsclreos();
  uihltext(fileprompt, msglay.lastrow, -1, 0, 2);
  std::string bc = std::string("<filename>") + ".BCF";
  for (;;) {
    if (!editname(5, "Batch Control File", bc)) return 1;
    uidefext(bc, ".BCF");
    showat21(5, bc);
    size_t dot = bc.rfind('.');
    if (dot == std::string::npos || bc.compare(dot, std::string::npos, ".BCF") != 0) {
      row1msg("**** File extension must be .BCF");
      continue;
    }
    Pfile* f = syfopen(bc.c_str(), "r");
    if (!f) {
      row1msg("**** File not found : " + bc);
      continue;
    }
    syfclose(f);
    break;
  }
  copyout(name, size, bc);
  clearbelow();
  return 0;
}

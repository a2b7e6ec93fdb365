// The message rows and the highlight writer. Messages go to the screen cut
// to its width and to the program's log whole.
#include <algorithm>
#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "console/screen/startup.h"

namespace {

// Writes the text from the layout's column on a row cleared from there,
// cut so that it ends by column 80.
void rowtext(int16_t row, const char* text, size_t limit) {
  size_t room = msglay.column < 80 ? size_t(80 - msglay.column) : 0;
  std::string cut(text, std::min({std::strlen(text), limit, room}));
  tssetcur(row, msglay.column);
  tsclreol();
  tsputstr(cut.c_str());
}

void logline(Pfile* log, const char* text) {
  if (!log) return;  // the programs always pass their open log; nothing to write to else
  pffputs(text, log);
  pffputs("\n", log);
}

}  // namespace

int msshow1(Pfile* log, const char* text) {
  rowtext(msglay.row1, text, 80);
  tssetcur(msglay.row2, msglay.column);
  tsclreol();
  tssetcur(msglay.row3, msglay.column);
  tsclreol();
  logline(log, text);
  return 0;
}

int msshow2(Pfile* log, const char* line1, const char* line2) {
  rowtext(msglay.row2, line1, 80);
  rowtext(msglay.row3, line2, 80);
  logline(log, line1);
  logline(log, line2);
  return 0;
}

int mserror(Pfile* log, const char* title, const char* detail, void (*exitrtn)(int)) {
  std::string l1 = std::string("**** ") + title;
  std::string l2 = std::string("     ") + detail;
  msshow2(log, l1.c_str(), l2.c_str());
  if (exitrtn) exitrtn(1);
  return 0;
}

int msmemerr(Pfile* log, const char* detail, void (*exitrtn)(int)) {
  return mserror(log, "Memory Allocation Error", detail, exitrtn);
}
int msdberr(Pfile* log, const char* detail, void (*exitrtn)(int)) {
  return mserror(log, "Database Error", detail, exitrtn);
}
int mssyserr(Pfile* log, const char* detail, void (*exitrtn)(int)) {
  return mserror(log, "System Error", detail, exitrtn);
}

int uihltext(const char* text, int16_t row, int16_t column, int16_t first, int16_t colour) {
  tssetcur(row, 0);
  tsclreol();
  int len = int(std::strlen(text));
  if (column < 0) {
    int carets = int(std::count(text, text + len, '^'));
    column = int16_t((80 - (len - carets)) / 2);
  }
  dvsetatr(0, 0, 7, 0);
  tssetcur(row, column);
  bool high = false;
  std::string piece;
  for (int i = 0; i < len && i + column < 80; i++) {
    if (text[i] != '^') {
      piece += text[i];
      continue;
    }
    if (!piece.empty()) tsputstr(piece.c_str());
    piece.clear();
    high = !high;
    if (high) dvsetatr(first, 1, colour, 0);
    else dvsetatr(0, 0, 7, 0);
  }
  if (!piece.empty()) tsputstr(piece.c_str());
  dvsetatr(0, 0, 7, 0);
  return 0;
}

int uienter(const char* what) {
  std::string t = std::string("Enter ^") + what + "^; Press ^[Return]^ to accept, ^[Esc]^ to quit";
  return uihltext(t.c_str(), dvlstrow(), -1, 0, 2);
}

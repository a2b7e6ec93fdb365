// Key reads, the logo screen, the version lines and the screen start with
// its message-row layout. Keeps the quiet flag and the layout.
#include "console/screen/startup.h"

#include <cstring>

#include "console/driver/driver.h"
#include "console/sys/sys.h"
#include "platform/keys.h"

// Folds two-read extended keys into single codes, paints a logo that a key or the clock ends, and
// derives the message rows from the screen's last row. uistart starts the text screen before it
// asks dvlstrow for that row, then passes it to mssetup, which fills the shared layout. msgetlay
// reads the layout back; until a setup runs it holds values for a 25-row screen. stquiet works
// only if called before stlogo.
Msglay msglay = {24, 20, 21, 22, 23};

namespace {

int16_t quiet = 0;  // set by stquiet: no logo screen

// The logo's notice lines (rows 12 to 15).
const char* const notices[4] = {
    "Printed circuit board design and manufacturing software",
    "Licensed material: all rights reserved",
    "Copying or distribution without licence is prohibited",
    "Press any key to continue",
};

}  // namespace

// ---- keys --------------------------------------------------------------------

int uipollk() {
  // A first read of 0 announces an extended key; its scan code must be taken at once, or the next
  // call would return it as a plain key. Up reads 0 then 0x48, giving 328.
  if (!pfkbhit()) return 0;
  int c = pfgetch();
  return c == 0 ? 256 + pfgetch() : c;
}

int uigetkey() {
  int c = pfgetch();
  return c == 0 ? 256 + pfgetch() : c;
}

void uiflushk() {
  while (uipollk() != 0) {
  }
}

// ---- start-up ----------------------------------------------------------------

void stquiet() { quiet = 1; }

void stcentr(const char* text, int16_t row) {
  int len = int(std::strlen(text));
  tssetcur(row, int16_t((80 - len) / 2));
  tsputstr(text);
}

void stlogo(const char* title, const char* release, const char*, const char*, const char* years) {
  if (quiet) return;
  tsclrscr();
  tscurvis(0);
  dvsetatr(0, 0, 7, 7);
  tsclrrgn(0, 0, 24, 79);
  dvsetatr(0, 0, 4, 4);
  tsclrrgn(5, 6, 19, 74);
  // These two strips lie left of and below the panel, shifted one row down and two columns left,
  // so they look like its shadow.
  dvsetatr(0, 1, 7, 0);
  tsclrrgn(6, 4, 20, 5);
  tsclrrgn(20, 4, 20, 72);

  dvsetatr(0, 1, 7, 4);
  stcentr("Tracewright", 7);
  dvsetatr(0, 1, 6, 4);
  stcentr(title, 9);
  dvsetatr(0, 0, 7, 4);
  for (int i = 0; i < 4; i++) stcentr(notices[i], int16_t(12 + i));

  dvsetatr(0, 0, 7, 4);
  tssetcur(18, 9);
  std::string rel = std::string("Release ") + release;
  tsputstr(rel.c_str());
  std::string note = std::string("Copyright (C) ") + (years ? years : "") + " Tracewright";
  // Right-aligns the notice to end at column 71: 30 characters start at column 42.
  tssetcur(18, int16_t(72 - int(note.size())));
  tsputstr(note.c_str());

  // Two seconds of the DOS clock, or a key (consumed, both bytes).
  int minutes, start, now;
  sytime(&minutes, &start);
  for (;;) {
    if (pfkbhit()) {
      if (pfgetch() == 0) pfgetch();
      break;
    }
    sytime(&minutes, &now);
    int passed = now - start;
    // Only the seconds field is compared, so a new minute makes the difference negative: from 59
    // to 1 gives -58, corrected to 2, and the wait ends.
    if (passed < 0) passed += 60;
    if (passed >= 2) break;
    pfwait(20);
  }
  dvsetatr(0, 1, 7, 0);
}

void stverln(const char* name, const char* version, const char*, const char* title) {
  pffprintf(pfstdout(), "%s: %s\n", name, title);
  pffprintf(pfstdout(), "Version V%s\n", version);
}

// ---- screen start and layout -------------------------------------------------

int mssetup(int16_t lastrow, int16_t column, int16_t* row1, int16_t* row2, int16_t* row3) {
  // The layout is stored even when the output pointers are null. A last row of 24 gives message
  // rows 21, 22 and 23.
  msglay.lastrow = lastrow;
  msglay.column = column;
  msglay.row1 = int16_t(lastrow - 3);
  msglay.row2 = int16_t(lastrow - 2);
  msglay.row3 = int16_t(lastrow - 1);
  if (row1) *row1 = msglay.row1;
  if (row2) *row2 = msglay.row2;
  if (row3) *row3 = msglay.row3;
  return 0;
}

int msgetlay(int16_t* lastrow, int16_t* column, int16_t* row1, int16_t* row2, int16_t* row3) {
  if (lastrow) *lastrow = msglay.lastrow;
  if (column) *column = msglay.column;
  if (row1) *row1 = msglay.row1;
  if (row2) *row2 = msglay.row2;
  if (row3) *row3 = msglay.row3;
  return 0;
}

int uistart(int16_t* lastrow, int16_t column, int16_t* row1, int16_t* row2, int16_t* row3, int16_t gsfull) {
  dvtxtini(gsfull);
  int16_t last = dvlstrow();
  if (lastrow) *lastrow = last;
  return mssetup(last, column, row1, row2, row3);
}

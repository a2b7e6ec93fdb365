// The line editor every field runs, its one edit buffer and the display
// attributes. The buffer is shared by all fields: after an edit it holds
// what was typed, and the field routines take the new value from there.
// Echoes, backspaces and the bell go to the console's character output,
// which writes at the text screen's cursor, so the editor moves that cursor
// only where the console does not.
#include <algorithm>
#include <cstring>

#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "platform/keys.h"
#include "platform/screen.h"

Uiattr uiattr = {0, 0, 0, 0};
char uiedbuf[UIEDSIZE];
int16_t uiedpos = 0;

void uiattrs() {
  uiattr.edit = tsmkatr(0, 1, 3, 0);
  uiattr.normal = tsmkatr(0, 0, 7, 0);
  uiattr.key = tsmkatr(0, 1, 2, 0);
  uiattr.title = tsmkatr(0, 1, 6, 0);
}

namespace {

// Writes the editor's text at the field start with the cursor hidden and
// leaves the cursor at the field start.
void showtext(const char* text, int16_t row, int16_t col) {
  tssetcur(row, col);
  tscurvis(0);
  tsputstr(text);
  tscurvis(1);
  tssetcur(row, col);
}

}  // namespace

int uiedline(const char* text) {
  int16_t row, col;
  tsgetcur(&row, &col);
  int w = int(std::min(std::strlen(text), size_t(UIEDSIZE - 1)));
  tssetatr(uiattr.edit);
  if (w > 0) tsatrrgn(row, col, row, int16_t(col + w - 1));
  showtext(text, row, col);
  uiedpos = 0;
  uiedbuf[0] = 0;

  int key = 0;
  bool leave = false;
  while (!leave) {
    int c = pfgetch();
    if (c == KEY_RET || c == 0) {
      key = c;
      break;
    }
    if (c >= 32) {
      if (uiedpos < w) {
        if (uiedpos == 0) tsclrn(int16_t(w));  // the first key blanks the field
        uiedbuf[uiedpos++] = char(c);
        pfconputc(c);
      } else {
        pfconputc(7);
      }
      continue;
    }
    if (c == KEY_BS) {
      if (uiedpos > 0) {
        pfconputc(8);
        tsclrn(1);
        uiedpos--;
      }
    } else if (c == KEY_ESC) {
      if (uiedpos == 0) {
        leave = true;
        key = KEY_ESC;
      } else {
        uiedpos = 0;  // the typed text is dropped
      }
    }
    // Nothing typed any more: the text shows again, and the next printable
    // key blanks the field again.
    if (uiedpos == 0) showtext(text, row, col);
  }
  if (key == 0) key = 256 + pfgetch();

  uiedbuf[uiedpos] = 0;
  tssetatr(uiattr.normal);
  if (w > 0) tsatrrgn(row, col, row, int16_t(col + w - 1));
  tssetcur(row, col);
  return key;
}

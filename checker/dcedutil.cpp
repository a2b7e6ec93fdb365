// Routines shared by the rules-set and check-pass editors and the ignore-list
// screen: row movement, blank tests, the key-help lines, the name field.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "checker/dcedit.h"
#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/sys/sys.h"

// The results outside 0 to count - 1 are left to the caller. With 5 rows, Return on row 4 gives 5,
// the same as Esc, and Down on row 4 gives -1, which one screen uses for its units row and another
// for its new-entry row.
int dckeymov(int key, int count, int* row) {
  switch (key) {
    case KEY_RET: ++*row; break;
    case KEY_ESC: *row = count; break;
    case KEY_HOME: *row = 0; break;
    case KEY_UP: *row = *row > 0 ? *row - 1 : count - 1; break;
    case KEY_END: *row = count - 1; break;
    case KEY_DOWN: *row = *row >= count - 1 ? -1 : *row + 1; break;
    default: break;
  }
  return 0;
}

int dckeywrp(int key, int count, int* row) {
  if (key == KEY_DOWN && *row >= count - 1) {
    *row = 0;
    return 0;
  }
  return dckeymov(key, count, row);
}

// Only the space counts as blank; a tab makes the text non-blank.
int dcblank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ') return 0;
  return 1;
}

void dcrtrim(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

void dcupper(char* text) { syupper(text); }

// The cursor and attribute stay where the text ended, so a caller can continue the line with a
// plain tsputstr.
void dcputat(int16_t row, int16_t col, const char* text, int16_t attr) {
  tssetcur(row, col);
  tssetatr(attr);
  tsputstr(text);
}

void dctitle(int16_t col, const char* name) {
  tsclrscr();
  tssetcur(1, col);
  dvsetatr(0, 1, 6, 0);
  tsputstr("KRAVO");
  tsputstr(" ");
  dvsetatr(0, 1, 7, 0);
  tsputstr(name);
}

namespace {

// Writes pieces in turn, odd ones in the key attribute.
void pieces(int16_t row, int16_t col, std::initializer_list<const char*> texts) {
  int16_t r, c;
  // Callers place the cursor on the input field before asking for the help line, so it must be put
  // back or the field would be edited on the last row.
  tsgetcur(&r, &c);
  tssetcur(row, col);
  int i = 0;
  for (const char* t : texts) {
    tssetatr(i++ % 2 ? uiattr.key : uiattr.normal);
    tsputstr(t);
  }
  tssetatr(uiattr.normal);
  tssetcur(r, c);
}

}  // namespace

void dcprompt(const char* noun) {
  // Half the noun's length is taken off the start column: the 13 letters of "minimum value" give
  // 11 - 6 = 5. A noun too long for this starts at column 0.
  const int col = 11 - int(std::strlen(noun)) / 2;
  pieces(dvlstrow(), int16_t(col < 0 ? 0 : col),
         {"Enter the ", noun, "; Press:  ", "[RETURN]", " to accept or ", "[ESC]", " to exit."});
}

void dcselpmt(const char* noun) {
  const int col = 8 - int(std::strlen(noun)) / 2;
  // The semicolon is a piece of its own so that [RETURN] and [ESC] fall on odd places and get the
  // key attribute.
  pieces(dvlstrow(), int16_t(col < 0 ? 0 : col),
         {"Press: ", "[SPACE]", " for the next  ", noun, ";", " [RETURN] ", "to accept or ", "[ESC]",
          " to exit."});
}

int dcnamfld(const char* cur, char* buf, int size, int16_t row, int16_t col, const char* noun,
             const char* format, int* key) {
  systrncp(buf, cur, size_t(size - 1));
  buf[size - 1] = 0;
  tssetcur(row, col);
  dcprompt(noun);
  *key = uifield("", "", format, buf, size_t(size));
  tsclrrgn(dvlstrow(), 0, dvlstrow(), 79);
  dcupper(buf);
  tssetcur(row, col);
  tssetatr(uiattr.normal);
  char shown[96];
  // Shows the upper-cased name in the field's format, before trimming, so the row matches what is
  // stored.
  std::snprintf(shown, sizeof shown, format, buf);
  tsputstr(shown);
  dcrtrim(buf);
  // With no current name, a blank entry is no change; with one, blanking the field asks for
  // deletion. The caller does the actual list change.
  if (!*cur) return dcblank(buf) ? DCNM_SAME : DCNM_NEW;
  if (dcblank(buf)) return DCNM_DELETE;
  return std::strcmp(buf, cur) ? DCNM_CHANGED : DCNM_SAME;
}

int dcaskyes(int16_t col, const char* question) {
  tssetcur(int16_t(dvlstrow() - 1), col);
  tssetatr(uiattr.normal);
  tsputstr(question);
  // The preset makes a plain Return a refusal.
  char ans[8] = "No";
  uifield("", "", "%-3s", ans);
  return ans[0] == 'y' || ans[0] == 'Y';
}

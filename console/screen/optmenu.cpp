// The option selector and the option menu. Keeps the selector's option list
// (emptied by every selection, so callers add their options again each
// time) and the one menu a program builds at its start. The counts are
// checked before any step or modulo, so an empty list, a full one or an
// index from outside the list never divides by zero or reads past a table.
#include "console/screen/optmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "platform/keys.h"
#include "platform/screen.h"

Optlist optlist = {};
Menu uimnu = {};

namespace {

// An index brought into 0 to n - 1 (n > 0).
int16_t wrapidx(int i, int n) { return int16_t(((i % n) + n) % n); }

std::string formatted(const char* format, const char* text) {
  char buf[UIEDSIZE];
  std::snprintf(buf, sizeof buf, format, text);
  return buf;
}

// A key read without echo; an extended key as 256 + its scan code.
int readkey() {
  int c = pfgetch();
  return c == 0 ? 256 + pfgetch() : c;
}

}  // namespace

// ---- option selector -------------------------------------------------------

int uiopadd(const char* text) {
  if (optlist.count < 0 || optlist.count >= OPTROOM) return -1;
  optlist.text[optlist.count++] = text;
  return 0;
}

int uiselect(const char* label, const char* noun, const char* format, int16_t* index) {
  int n = optlist.count;
  optlist.count = 0;
  if (n <= 0) return KEY_ESC;
  *index = wrapidx(*index, n);

  tssetatr(uiattr.normal);
  tsputstr(label ? label : "");
  int16_t row, col;
  tsgetcur(&row, &col);
  bool hasnoun = noun && *noun;
  if (hasnoun) {
    tssetcur(dvlstrow(), int16_t(15 - int(std::strlen(noun)) / 2));
    tsputstr("Press:  ");
    tssetatr(uiattr.key);
    tsputstr("[SPACE]");
    tssetatr(uiattr.normal);
    tsputstr(" for the next ");
    tsputstr(noun);
    tsputstr("; ");
    tssetatr(uiattr.key);
    tsputstr("[RETURN]");
    tssetatr(uiattr.normal);
    tsputstr(" to accept");
    tssetcur(row, col);
  }

  tssetatr(uiattr.edit);
  int w = int(formatted(format, optlist.text[*index]).size());
  if (w > 0) tsatrrgn(row, col, row, int16_t(col + w - 1));
  int key;
  for (;;) {
    tssetcur(row, col);
    tscurvis(0);
    tsputstr(formatted(format, optlist.text[*index]).c_str());
    tscurvis(1);
    tssetcur(row, col);
    key = readkey();
    if (key == KEY_SPACE) *index = wrapidx(*index + 1, n);
    else if (key == KEY_BS) *index = wrapidx(*index + n - 1, n);
    else if (key == KEY_ESC || key == KEY_RET || key >= 256) break;
    else pfconputc(7);
  }

  tssetatr(uiattr.normal);
  if (hasnoun) tsclrrgn(dvlstrow(), 0, dvlstrow(), 79);
  if (w > 0) tsatrrgn(row, col, row, int16_t(col + w - 1));
  tssetcur(row, col);
  return key;
}

// ---- option menu -----------------------------------------------------------

void uimntitl(const char* title) {
  uimnu.title = title;
  uimnu.count = 0;
}

int uimnadd(const char* text, void (*rtn)()) {
  if (uimnu.count < 0 || uimnu.count >= MENUROOM - 1) return -1;
  uimnu.ent[uimnu.count++] = Menuent{text, rtn};
  return 0;
}

int uimnlast(const char* text) {
  if (uimnu.count < 0 || uimnu.count >= MENUROOM) return -1;
  uimnu.ent[uimnu.count++] = Menuent{text, nullptr};
  return 0;
}

namespace {

// Where the menu stands on the screen.
struct Mnlay {
  int16_t col;      // entry column c
  int16_t longest;  // length of the longest entry
  int16_t last;     // the screen's last row
};

int16_t entrow(int i) { return int16_t(5 + 2 * i); }

void park(const Mnlay& m) { tssetcur(m.last, 20); }

void draw(const Mnlay& m) {
  const char* title = uimnu.title ? uimnu.title : "";
  tsclrscr();
  dvsetatr(0, 1, 6, 0);
  tssetcur(0, int16_t(40 - int(std::strlen(title)) / 2));
  tsputstr(title);
  dvsetatr(0, 0, 7, 0);
  tssetcur(3, int16_t(m.col - 5));
  tsputstr("Options:");
  for (int i = 0; i < uimnu.count; i++) {
    tssetcur(entrow(i), m.col);
    tsputstr(uimnu.ent[i].text ? uimnu.ent[i].text : "");
  }
  tssetcur(m.last, 14);
  tsputstr("Press:  ");
  dvsetatr(0, 1, 2, 0);
  tsputstr("[SPACE]");
  dvsetatr(0, 0, 7, 0);
  tsputstr(" for next option; ");
  dvsetatr(0, 1, 2, 0);
  tsputstr("[RETURN]");
  dvsetatr(0, 0, 7, 0);
  tsputstr(" to accept");
}

void mark(const Mnlay& m, int cur) {
  int16_t r = entrow(cur);
  dvsetatr(0, 1, 3, 0);
  if (m.longest > 0) tsatrrgn(r, m.col, r, int16_t(m.col + m.longest - 1));
  dvsetatr(0, 0, 7, 0);
  tssetcur(r, int16_t(m.col - 4));
  tsputstr(">>  ");
  tssetcur(r, int16_t(m.col + m.longest));
  tsputstr("  <<");
  park(m);
}

void unmark(const Mnlay& m, int cur) {
  int16_t r = entrow(cur);
  dvsetatr(0, 0, 7, 0);
  if (m.longest > 0) tsatrrgn(r, m.col, r, int16_t(m.col + m.longest - 1));
  tssetcur(r, int16_t(m.col - 4));
  tsclrn(4);
  tssetcur(r, int16_t(m.col + m.longest));
  tsclrn(4);
  park(m);
}

}  // namespace

void uimenu(int16_t start) {
  int n = std::min<int>(uimnu.count, MENUROOM);
  if (n <= 0) return;
  Mnlay m;
  size_t longest = 0;
  for (int i = 0; i < n; i++) longest = std::max(longest, std::strlen(uimnu.ent[i].text ? uimnu.ent[i].text : ""));
  m.longest = int16_t(longest);
  m.col = int16_t(41 - m.longest / 2);
  m.last = dvlstrow();
  int cur = wrapidx(start, n);

  for (;;) {
    draw(m);
    mark(m, cur);
    int key;
    for (;;) {
      key = readkey();
      int old = cur;
      if (key == KEY_SPACE || key == KEY_DOWN) cur = (cur + 1) % n;
      else if (key == KEY_UP) cur = (cur + n - 1) % n;
      else if (key == KEY_HOME) cur = 0;
      else if (key == KEY_END) cur = n - 1;
      else if (key != KEY_RET) pfconputc(7);
      unmark(m, old);
      if (key == KEY_RET) break;
      mark(m, cur);
    }
    if (cur == n - 1) return;
    if (uimnu.ent[cur].rtn) uimnu.ent[cur].rtn();
  }
}

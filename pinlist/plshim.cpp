// TEMPORARY SHIM: see plshim.h. Minimal behaviour of the console routines,
// enough for SOLVIK's tests; replaced by the console library's own.
#include "pinlist/plshim.h"

#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "console/driver/gateway.h"
#include "console/sys/sys.h"
#include "platform/keys.h"

namespace {
// Layout shared by the message routines. These values hold until uistart replaces them, so a
// message shown earlier still lands on rows 21 to 23.
int shlast = 24, shcol = 20, shr1 = 21, shr2 = 22, shr3 = 23;
bool shquiet = false;

// Clears from col to the row's end before writing, so a shorter text leaves no tail of a longer
// one; what stands left of col stays. A negative maxlen means no cut.
void shrow(int row, int col, const char* text, int maxlen) {
  tssetcur(static_cast<int16_t>(row), static_cast<int16_t>(col));
  tsclreol();
  std::string t(text);
  if (maxlen >= 0 && static_cast<int>(t.size()) > maxlen) t.resize(static_cast<size_t>(maxlen));
  tsputstr(t.c_str());
}
}  // namespace

// Blanks the second and third rows so that an earlier two-line message does not linger. Only the
// screen text is cut at column 80; the log gets it whole.
int msshow1(Pfile* log, const char* text) {
  shrow(shr1, shcol, text, 80 - shcol);
  shrow(shr2, shcol, "", 0);
  shrow(shr3, shcol, "", 0);
  if (log) pffprintf(log, "%s\n", text);
  return 0;
}

// Leaves the first row alone, so a progress line from msshow1 stays visible above the message.
int msshow2(Pfile* log, const char* line1, const char* line2) {
  shrow(shr2, shcol, line1, 80 - shcol);
  shrow(shr3, shcol, line2, 80 - shcol);
  if (log) pffprintf(log, "%s\n%s\n", line1, line2);
  return 0;
}

int uipollk() {
  if (!pfkbhit()) return 0;
  int c = pfgetch();
  // An extended key arrives as 0 and then a second code; adding 256 keeps it apart from plain
  // characters and from the 0 that means no key. A second code of 59 gives 315.
  if (c == 0) c = 256 + pfgetch();
  return c;
}

int uigetkey() {
  int c = pfgetch();
  if (c == 0) c = 256 + pfgetch();
  return c;
}

void uiflushk() {
  while (uipollk() != 0) {
  }
}

int rpbanner(Pfile* f, const char* title, const char* name, const char* version,
             const char*, const char* date, const char* time, const char* filein,
             const char* fileout, const char* logfile, const char* left, const char* right,
             const char* fill, int indent, int width) {
  if (width < 72) width = 72;
  std::string prefix(static_cast<size_t>(indent > 1 ? indent - 1 : 0), ' ');
  prefix += left;
  // With left "** *", a one-character right and fill, indent 1 and width 79, inner is 79 - 1 - 4 =
  // 74, and the rule is 4 + 74 + 1 = 79 wide.
  const int inner = width - static_cast<int>(std::strlen(right)) - static_cast<int>(prefix.size());
  std::string top = prefix;
  for (int i = 0; i < inner; i++) top += fill;
  top += right;
  std::string empty = prefix + std::string(static_cast<size_t>(inner > 0 ? inner : 0), ' ') + right;
  const int linew = width - static_cast<int>(std::strlen(right));
  // Pads up to the right border's column; a longer text is not cut and pushes the border out.
  auto line = [&](std::string s) {
    while (static_cast<int>(s.size()) < linew) s += ' ';
    pffprintf(f, "%s%s\n", s.c_str(), right);
  };
  pffprintf(f, "%s\n%s\n", top.c_str(), empty.c_str());
  if (title && *title) {
    // Centres the title between the borders: a 15-character title in the 79-wide banner gets (78 -
    // 4 - 15) / 2 = 29 blanks.
    int pad = (linew - static_cast<int>(prefix.size()) - static_cast<int>(std::strlen(title))) / 2;
    line(prefix + std::string(static_cast<size_t>(pad > 0 ? pad : 0), ' ') + title);
    pffprintf(f, "%s\n", empty.c_str());
  }
  line(prefix + "  " + name + " Version " + version);
  if (date && *date) line(prefix + "  Date     : " + date + " ");
  if (time && *time) line(prefix + "  Time     : " + time + " ");
  if (filein && *filein) line(prefix + "  File In  : " + filein);
  if (fileout && *fileout) line(prefix + "  File Out : " + fileout);
  if (logfile && *logfile) line(prefix + "  Log File : " + logfile);
  pffprintf(f, "%s\n%s\n", empty.c_str(), top.c_str());
  return 0;
}

int rpdattim(char* date, char* time) {
  static const char* mon[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int month, day, minutes, seconds;
  const int year = sydate(&month, &day);
  int hour = sytime(&minutes, &seconds);
  // Adding 11 modulo 12 maps month 1 to index 0 and month 12 to index 11. The caller's buffer must
  // hold 16 bytes.
  std::snprintf(date, 16, "%s %02d %04d", mon[(month + 11) % 12], day % 100, year % 10000);
  const char* ampm = "AM";
  if (hour > 12) {
    ampm = "PM";
    hour -= 12;
  } else if (hour == 12 && (minutes || seconds)) {
    ampm = "PM";
  }
  std::snprintf(time, 16, "%02d:%02d %s", hour % 100, minutes % 100, ampm);
  return 0;
}

int rptrim(char* text) {
  // Trailing blanks go first, so n is already the shortened length when the rest, with its
  // terminator, is moved down over the leading blanks.
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  size_t i = 0;
  while (text[i] == ' ') i++;
  if (i) std::memmove(text, text + i, n - i + 1);
  return 0;
}

int rpwait(int seconds) {
  if (seconds >= 1) pfwait(static_cast<uint32_t>(seconds) * 1000u);
  return 0;
}

// Works in place, so the caller's buffer needs room for the name plus ext.
int uiforext(char* name, const char* ext) {
  char* dot = const_cast<char*>(pfextpos(name));
  if (dot) {
    if (std::strcmp(dot, ext) != 0) std::strcpy(dot, ext);
  } else {
    std::strcat(name, ext);
  }
  return 0;
}

int uidefext(char* name, const char* ext) {
  if (!pfextpos(name)) std::strcat(name, ext);
  return 0;
}

void stquiet() { shquiet = true; }

int stverln(const char* name, const char* version, const char*, const char* title) {
  pffprintf(pfstdout(), "%s: %s\n", name, title);
  pffprintf(pfstdout(), "Version V%s\n", version);
  return 0;
}

int stlogo(const char*, const char*, const char*, const char*, const char*) {
  if (shquiet) return 0;
  tsclrscr();
  return 0;
}

int uistart(int* lastrow, int msgcol, int* first, int* second, int* third) {
  // The text driver is started before its last row is asked for. The messages take the three rows
  // above that one, which leaves the last row free for key help.
  dvtxtini();
  shlast = dvlstrow();
  shcol = msgcol;
  shr1 = shlast - 3;
  shr2 = shlast - 2;
  shr3 = shlast - 1;
  *lastrow = shlast;
  *first = shr1;
  *second = shr2;
  *third = shr3;
  return 0;
}

int msgetlay(int* lastrow, int* msgcol, int* first, int* second, int* third) {
  *lastrow = shlast;
  *msgcol = shcol;
  *first = shr1;
  *second = shr2;
  *third = shr3;
  return 0;
}

int uihltext(const char* text, int row, int col, int first, int colour) {
  tssetcur(static_cast<int16_t>(row), 0);
  tsclreol();
  int len = 0, carets = 0;
  // Carets are counted apart because they take no screen column: "Press ^ESC^ to Abort" shows 18
  // characters and is centred at (80 - 18) / 2 = 31.
  for (const char* p = text; *p; p++) (*p == '^' ? carets : len)++;
  if (col < 0) col = (80 - len) / 2;
  const int16_t normal = tsmkatr(0, 0, 7, 0);
  const int16_t high = tsmkatr(static_cast<int16_t>(first), 1, static_cast<int16_t>(colour), 0);
  tssetatr(normal);
  tssetcur(static_cast<int16_t>(row), static_cast<int16_t>(col));
  std::string piece;
  bool hl = false;
  for (const char* p = text; *p; p++) {
    if (*p == '^') {
      // The text gathered so far is written before the attribute switches, so each piece keeps its
      // own colour.
      if (!piece.empty()) tsputstr(piece.c_str());
      piece.clear();
      hl = !hl;
      tssetatr(hl ? high : normal);
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) tsputstr(piece.c_str());
  // Restores the normal attribute even when a caret was left unpaired, so later output is not
  // highlighted.
  tssetatr(normal);
  return 0;
}

int uiputr2(const char* text) {
  shrow(shlast - 1, 17, text, -1);
  return 0;
}

// Key-help lines and row writers: the common prompt line of the fields,
// BRESKAN's variants with the arrow keys and its selector help, its title
// row, and the row writers of the programs' status routines. A line is a
// list of pieces, each normal or in the key attribute, measured as plain
// text and written centred.
#include <cstring>
#include <string>
#include <vector>

#include "console/driver/driver.h"
#include "console/screen/fields.h"

namespace {

// One piece of a key-help line.
struct Piece {
  bool key;          // in the key attribute (0,1,2,0), else normal (0,0,7,0)
  std::string text;  // its characters
};
using Line = std::vector<Piece>;

bool given(const char* s) { return s && *s; }
std::string str(const char* s) { return s ? s : ""; }

size_t width(const Line& line) {
  size_t n = 0;
  for (const Piece& p : line) n += p.text.size();
  return n;
}

// Writes the line centred on the row, which is not cleared here.
void centred(const Line& line, int16_t row) {
  tssetcur(row, int16_t((80 - int(width(line))) / 2));
  for (const Piece& p : line) {
    if (p.key) dvsetatr(0, 1, 2, 0);
    else dvsetatr(0, 0, 7, 0);
    tsputstr(p.text.c_str());
  }
  dvsetatr(0, 0, 7, 0);
}

void clearrow(int16_t row) { tsclrrgn(row, 0, row, 79); }

// The prompt line of uiprompt and uiprmptx: key names and, for two
// different actions, the key text of the Return key.
Line promptline(const char* what, const char* retact, const char* escact, const char* retname,
                const char* escname, const std::string& retpair) {
  Line l = {{false, "Enter the "}, {true, str(what)}};
  bool r = given(retact), e = given(escact);
  if (r && e && std::strcmp(retact, escact) == 0) {
    l.insert(l.end(), {{false, "; Press "}, {true, retname}, {false, " or "}, {true, escname},
                       {false, " to " + str(retact)}});
  } else if (r && e) {
    l.insert(l.end(), {{false, "; Press "}, {true, retpair}, {false, " to " + str(retact) + "; "},
                       {true, escname}, {false, " to " + str(escact)}});
  } else if (r) {
    l.insert(l.end(), {{false, "; Press "}, {true, retname}, {false, " to " + str(retact)}});
  } else if (e) {
    l.insert(l.end(), {{false, "; Press "}, {true, escname}, {false, " to " + str(escact)}});
  }
  l.push_back({false, "."});
  return l;
}

void showprompt(const Line& line) {
  int16_t row, col;
  tsgetcur(&row, &col);
  dvsetatr(0, 0, 7, 0);
  int16_t last = dvlstrow();
  clearrow(last);
  centred(line, last);
  tssetcur(row, col);
}

}  // namespace

void uiprompt(const char* what, const char* retact, const char* escact) {
  showprompt(promptline(what, retact, escact, "[Return]", "[Esc]", "[Return]"));
}

void uiprmptx(const char* what, const char* retact, const char* escact) {
  showprompt(promptline(what, retact, escact, "[RETURN]", "[ESC]", "[\x18 \x19 \x1A \x1B] or [RETURN]"));
}

void uiselhlp(int mode, const char* what, const char* retact, const char* escact) {
  int16_t row, col;
  tsgetcur(&row, &col);
  int16_t last = dvlstrow();
  dvsetatr(0, 0, 7, 0);
  clearrow(last);
  clearrow(int16_t(last - 1));
  Line tail = {{false, "Press "},
               {true, "[\x18 \x19] or [RETURN]"},
               {false, " to " + str(retact) + "; "},
               {true, "[ESC]"},
               {false, " to " + str(escact) + "."}};
  if (mode == 1) {
    centred({{false, "Press "}, {true, "[SPACE]"}, {false, " for next "}, {true, str(what)}, {false, ";"}},
            int16_t(last - 1));
    centred(tail, last);
  } else {
    Line l = {{false, "Enter the "}, {true, str(what)}, {false, "; "}};
    l.insert(l.end(), tail.begin(), tail.end());
    centred(l, last);
  }
  tssetcur(row, col);
}

void uititle(const char* name, const char* version) {
  tsclrscr();
  dvsetatr(0, 1, 6, 0);
  std::string t = str(name);
  if (given(version)) t += " version " + str(version);
  tssetcur(0, int16_t((80 - int(t.size())) / 2));
  tsputstr(t.c_str());
  dvsetatr(0, 0, 7, 0);
}

void uiputat(int16_t row, int16_t col, const char* text) {
  tssetcur(row, col);
  tsclreol();
  tsputstr(text ? text : "");
}

// Rows counted from the screen's row count: rows - 2 and rows - 3.
void uiputr2(const char* text) { uiputat(int16_t(dvlstrow() - 1), 17, text); }
void uiputr3(const char* text) { uiputat(int16_t(dvlstrow() - 2), 17, text); }

// The text screen's cells and their drawing on the terminal. Besides the
// cells it keeps what the terminal was last sent (a shadow of the cells), so
// that each change draws only the cells that differ, and the dump file named
// at start.
#include "platform/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/term.h"

namespace {

// The cells (s) stay current whether or not a terminal is attached: made says they hold a screen,
// drawing only that changes are also sent out. That is why a dump works with output redirected.
struct Screen {
  bool made = false;                  // pfscropen ran
  bool drawing = false;               // the terminal shows the screen
  bool hooked = false;                // the end hooks are registered
  Pfscreen s;                         // the cells
  uint8_t shch[PFS_ROWS][PFS_COLS];   // characters the terminal shows
  uint8_t shat[PFS_ROWS][PFS_COLS];   // attributes the terminal shows
  bool shvalid = false;               // the shadow matches the terminal
  int shcurvis = -1;                  // cursor visibility last sent (-1 none)
  std::string dump;                   // ORVA_SCREEN_DUMP at start
  bool dumpread = false;              // dump has been read from the environment
};

Screen& scr() {
  static Screen s;
  return s;
}

// PC colour number to ANSI colour number (PC 1 is blue, ANSI 1 is red).
const int pc2ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The leading 0 clears the colours set before. Bit 3 picks the bright foreground range and bit 7
// is ignored: attribute 0x1E gives foreground 6, ANSI 3, bright, so 93, and background 1, ANSI 4,
// so 44.
void sgr(std::string& out, uint8_t a) {
  char buf[32];
  int fg = pc2ansi[a & 7], bg = pc2ansi[(a >> 4) & 7];
  std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", (a & 8) ? 90 + fg : 30 + fg, 40 + bg);
  out += buf;
}

void moveto(std::string& out, int row, int col) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
  out += buf;
}

// Sends the cells that differ from what the terminal shows, then the cursor.
void draw() {
  Screen& z = scr();
  if (!z.drawing) return;
  std::string out;
  // No cell matches these -1 values, so the first cell drawn in each call gets a cursor move and
  // its colours; the colours are needed because the previous call ended with a reset.
  int lastattr = -1, atrow = -1, atcol = -1;
  for (int r = 0; r < PFS_ROWS; r++) {
    for (int c = 0; c < PFS_COLS; c++) {
      uint8_t ch = z.s.ch[r][c], at = z.s.at[r][c];
      if (z.shvalid && z.shch[r][c] == ch && z.shat[r][c] == at) continue;
      // A run of neighbouring changed cells needs one move only. After the last column atcol
      // equals PFS_COLS, which no cell has, so a new row gets its own move and nothing depends on
      // how the terminal wraps.
      if (r != atrow || c != atcol) moveto(out, r, c);
      if (at != lastattr) {
        sgr(out, at);
        lastattr = at;
      }
      out += pfcp437(ch);
      z.shch[r][c] = ch;
      z.shat[r][c] = at;
      atrow = r;
      atcol = c + 1;
    }
  }
  z.shvalid = true;
  if (!out.empty()) out += "\x1b[0m";
  if (z.s.curvis != (z.shcurvis == 1)) {
    out += z.s.curvis ? "\x1b[?25h" : "\x1b[?25l";
    z.shcurvis = z.s.curvis ? 1 : 0;
  }
  moveto(out, z.s.row, z.s.col);
  pftermwrite(out);
}

void readdump() {
  Screen& z = scr();
  const char* d = pfgetenv("ORVA_SCREEN_DUMP");
  z.dump = d ? d : "";
  z.dumpread = true;
}

bool ending = false;  // the end hook ran (pfexit and the C library's exit both call it)

void endhook() {
  if (ending) return;
  ending = true;
  Screen& z = scr();
  if (!z.made) return;
  if (!z.dump.empty()) pfscrdump(z.dump.c_str());
  pfscrclose();
}

// Changes the cells only; the caller must call draw() afterwards.
void blank(int r, int c) {
  Screen& z = scr();
  z.s.ch[r][c] = ' ';
  z.s.at[r][c] = z.s.attr;
}

// Linear cell index range [from, to) blanked in the current attribute.
void blankrange(int from, int to) {
  for (int i = from; i < to; i++) blank(i / PFS_COLS, i % PFS_COLS);
}

// The bottom row is filled with attribute 0x07, not the current one as in blank(). The shadow is
// not moved, since the terminal itself has not scrolled; the next draw() sends whatever now
// differs.
void scrollup() {
  Screen& z = scr();
  std::memmove(z.s.ch[0], z.s.ch[1], sizeof z.s.ch[0] * (PFS_ROWS - 1));
  std::memmove(z.s.at[0], z.s.at[1], sizeof z.s.at[0] * (PFS_ROWS - 1));
  std::memset(z.s.ch[PFS_ROWS - 1], ' ', PFS_COLS);
  std::memset(z.s.at[PFS_ROWS - 1], 0x07, PFS_COLS);
}

}  // namespace

// Intensity 1, foreground 6, background 1 give 0x10 | 0x08 | 0x06 = 0x1E.
uint8_t pfscrattr(int intensity, int fg, int bg) {
  return uint8_t(((bg & 7) << 4) | ((intensity & 1) << 3) | (fg & 7));
}

// May be called again after pfscrclose: the cells are then kept and drawn anew, since only the
// first opening or a test reset blanks them.
void pfscropen() {
  Screen& z = scr();
  if (!z.dumpread) readdump();
  if (!z.made) {
    std::memset(z.s.ch, ' ', sizeof z.s.ch);
    std::memset(z.s.at, 0x07, sizeof z.s.at);
    z.s.row = z.s.col = 0;
    z.s.curvis = true;
    z.s.attr = 0x07;
    z.made = true;
  }
  if (!z.hooked) {
    z.hooked = true;
    pfatexit(endhook);
    // Registered after scr() built its static object, so at exit the hook runs before that object
    // is destroyed.
    std::atexit(endhook);
  }
  // Arms the hook again for a screen reopened after it has run.
  ending = false;
  if (!z.drawing && pftermout()) {
    z.drawing = true;
    z.shvalid = false;
    z.shcurvis = -1;
    pftermwrite("\x1b[0m\x1b[2J\x1b[H");
    draw();
  }
}

// The last draw() must come before drawing is cleared, or it would send nothing. The cursor is
// left visible below the last row for whatever prints next.
void pfscrclose() {
  Screen& z = scr();
  if (!z.drawing) return;
  draw();
  z.drawing = false;
  std::string out = "\x1b[0m";
  moveto(out, PFS_ROWS, 0);
  out += "\x1b[?25h";
  pftermwrite(out);
}

// Points at the live cells, not a copy, so later calls show through it.
const Pfscreen* pfscreen() { return scr().made ? &scr().s : nullptr; }

void pfscrsetcur(int row, int col) {
  Screen& z = scr();
  z.s.row = clampi(row, 0, PFS_ROWS - 1);
  z.s.col = clampi(col, 0, PFS_COLS - 1);
  draw();
}

void pfscrgetcur(int* row, int* col) {
  *row = scr().s.row;
  *col = scr().s.col;
}

void pfscrsetatr(uint8_t attr) { scr().s.attr = attr; }

void pfscrcurvis(bool shown) {
  scr().s.curvis = shown;
  draw();
}

// Blanks in reading order, running on into the following rows; the cursor stays put.
void pfscrclrn(int n) {
  Screen& z = scr();
  if (n <= 0) return;
  int from = z.s.row * PFS_COLS + z.s.col;
  int to = from + n;
  if (to > PFS_ROWS * PFS_COLS) to = PFS_ROWS * PFS_COLS;
  blankrange(from, to);
  draw();
}

void pfscrclreol() {
  Screen& z = scr();
  blankrange(z.s.row * PFS_COLS + z.s.col, (z.s.row + 1) * PFS_COLS);
  draw();
}

void pfscrclreos() {
  Screen& z = scr();
  blankrange(z.s.row * PFS_COLS + z.s.col, PFS_ROWS * PFS_COLS);
  draw();
}

void pfscrclrscr() {
  Screen& z = scr();
  blankrange(0, PFS_ROWS * PFS_COLS);
  z.s.row = z.s.col = 0;
  draw();
}

// Both corners are included. If row1 is still above row2 in number after clamping, or col1 above
// col2, no cell changes.
void pfscrclrrgn(int row1, int col1, int row2, int col2) {
  row1 = clampi(row1, 0, PFS_ROWS - 1);
  row2 = clampi(row2, 0, PFS_ROWS - 1);
  col1 = clampi(col1, 0, PFS_COLS - 1);
  col2 = clampi(col2, 0, PFS_COLS - 1);
  for (int r = row1; r <= row2; r++)
    for (int c = col1; c <= col2; c++) blank(r, c);
  draw();
}

void pfscratrrgn(int row1, int col1, int row2, int col2) {
  Screen& z = scr();
  row1 = clampi(row1, 0, PFS_ROWS - 1);
  row2 = clampi(row2, 0, PFS_ROWS - 1);
  col1 = clampi(col1, 0, PFS_COLS - 1);
  col2 = clampi(col2, 0, PFS_COLS - 1);
  for (int r = row1; r <= row2; r++)
    for (int c = col1; c <= col2; c++) z.s.at[r][c] = z.s.attr;
  draw();
}

// Control codes are stored as characters here, unlike in pfconputc. Text past the right edge is
// cut off, and the cursor then rests on the last column.
void pfscrputs(const char* text) {
  Screen& z = scr();
  int r = z.s.row, c = z.s.col;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++, c++) {
    if (c >= PFS_COLS) break;
    z.s.ch[r][c] = *p;
    z.s.at[r][c] = z.s.attr;
  }
  z.s.col = c < PFS_COLS ? c : PFS_COLS - 1;
  draw();
}

void pfconputc(int c) {
  Screen& z = scr();
  if (!z.made) {
    pfputc(c, pfstdout());
    pffflush(pfstdout());
    return;
  }
  c &= 0xFF;
  switch (c) {
    case 7:
      if (z.drawing) pftermwrite("\a");
      return;
    case 8:
      // Backspace moves without erasing and stops at column 0.
      if (z.s.col > 0) z.s.col--;
      break;
    case 13:
      z.s.col = 0;
      break;
    case 10:
      // The column is kept, so a new line needs CR as well as LF.
      if (++z.s.row >= PFS_ROWS) {
        z.s.row = PFS_ROWS - 1;
        scrollup();
      }
      break;
    default:
      z.s.ch[z.s.row][z.s.col] = uint8_t(c);
      // Wraps at once: a character put in the bottom right cell scrolls the screen and leaves the
      // cursor at the start of the last row.
      if (++z.s.col >= PFS_COLS) {
        z.s.col = 0;
        if (++z.s.row >= PFS_ROWS) {
          z.s.row = PFS_ROWS - 1;
          scrollup();
        }
      }
      break;
  }
  draw();
}

void pfconputs(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) pfconputc(*p);
}

int pfscrdump(const char* hostpath) {
  Screen& z = scr();
  std::FILE* f = std::fopen(hostpath, "wb");
  if (!f) return -1;
  for (int r = 0; r < PFS_ROWS; r++) {
    // Bytes go out raw, so a cell may itself hold a 10; rows are found by their fixed length of
    // PFS_COLS + 1 bytes, not by line ends.
    for (int c = 0; c < PFS_COLS; c++) std::fputc(z.s.ch[r][c] ? z.s.ch[r][c] : ' ', f);
    std::fputc('\n', f);
  }
  for (int r = 0; r < PFS_ROWS; r++) {
    for (int c = 0; c < PFS_COLS; c++) std::fprintf(f, "%02X", z.s.at[r][c]);
    std::fputc('\n', f);
  }
  // Buffered bytes may reach the disk only here, so the result of closing counts.
  return std::fclose(f) == 0 ? 0 : -1;
}

// hooked stays set, so the next pfscropen does not register the end hooks twice; clearing made has
// it blank the cells.
void pftestscrreset() {
  Screen& z = scr();
  if (z.drawing) pfscrclose();
  z.made = false;
  z.shvalid = false;
  readdump();
  ending = false;
}

// The PC text screen: 25 rows of 80 cells, each a CP437 character and an
// attribute byte in the PC layout (background << 4 | intensity << 3 |
// foreground, colours 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 white), a cursor with a shown/hidden flag and the current
// attribute that writes and blanks use.
//
// The screen exists from pfscropen on. When standard output is a terminal
// every change is drawn on it at once (ANSI positioning and colours, glyphs
// through our CP437 table, the terminal cursor left at the screen's cursor);
// otherwise the screen is kept headless. When ORVA_SCREEN_DUMP names a file,
// the screen is written there when the program ends (pfscrdump's layout).
//
// Console output (pfconputc) is the DOS console's character output: echoed
// keys, backspaces and the bell of the line editor land in the same cells at
// the same cursor. Before the screen exists it goes to standard output.
//
// Rows and columns are 0-based. Positions outside the screen are clamped;
// a region may name column 80 as its last column. A text written past the
// last column is cut there; the cursor then stays on the last column.
#pragma once
#include <cstdint>

enum : int { PFS_ROWS = 25, PFS_COLS = 80 };

// The screen's state, readable by tests and by the dump.
struct Pfscreen {
  uint8_t ch[PFS_ROWS][PFS_COLS];  // characters (CP437)
  uint8_t at[PFS_ROWS][PFS_COLS];  // attribute bytes
  int row, col;                    // cursor
  bool curvis;                     // cursor shown
  uint8_t attr;                    // current attribute
};

// The PC attribute byte of an intensity (0/1), foreground and background (0-7).
uint8_t pfscrattr(int intensity, int fg, int bg);

// Makes the screen (blank cells of attribute 0x07, cursor home and shown)
// when it does not exist yet, and starts drawing when standard output is a
// terminal. Registers the end-of-program dump.
void pfscropen();
// Ends drawing: the terminal gets its colours and cursor back below the
// screen's rows. The cells are kept (for the dump) and pfscropen draws again.
void pfscrclose();
// The screen, or null before pfscropen.
const Pfscreen* pfscreen();

void pfscrsetcur(int row, int col);
void pfscrgetcur(int* row, int* col);
void pfscrsetatr(uint8_t attr);
void pfscrcurvis(bool shown);
// n cells from the cursor on (running on into the next rows, up to the
// screen's end) blanked in the current attribute; the cursor stays.
void pfscrclrn(int n);
void pfscrclreol();  // cursor to end of row
void pfscrclreos();  // cursor to end of screen
void pfscrclrscr();  // whole screen; cursor home
// Inclusive region blanked in the current attribute / given the current
// attribute with its characters kept.
void pfscrclrrgn(int row1, int col1, int row2, int col2);
void pfscratrrgn(int row1, int col1, int row2, int col2);
// Writes a NUL-terminated text at the cursor in the current attribute; the
// cursor moves after it.
void pfscrputs(const char* text);

// Console character output: a character goes into the cell at the cursor
// (its attribute kept) and the cursor advances, wrapping at the row's end and
// scrolling the screen up at its bottom; 8 moves back one column (not past
// 0), 7 rings the terminal's bell, 13 goes to column 0, 10 down one row.
void pfconputc(int c);
void pfconputs(const char* text);

// Writes the screen to a host file: 25 lines of the 80 characters (bytes as
// held, NUL as blank), then 25 lines of the 80 attributes as two upper-case
// hexadecimal digits each; every line ends with LF. 0, or -1 on failure.
int pfscrdump(const char* hostpath);

// Test hook: forgets the screen (as at program start) and reads
// ORVA_SCREEN_DUMP again.
void pftestscrreset();

// Start-up, message rows and prompts: the key reads every program's screens
// use, the logo screen with its quiet switch, the version lines of
// command-line runs, the screen start of DOVRI, TESKAMUN and SOLVIK with the
// message-row layout, the message routines (screen rows plus the program's
// log), the highlight writer with its caret convention, and the file-name
// extension rules.
//
// Key codes: a plain key is its character (1-255), an extended key 256 + its
// scan code, 0 no key. Rows and columns are 0-based on the 25 x 80 screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/driver/native.h"
#include "platform/dos.h"

// Key codes the programs test.
enum : int {
  KEY_BS = 8,
  KEY_RET = 13,
  KEY_ESC = 27,
  KEY_SPACE = 32,
  KEY_UP = 256 + 0x48,
  KEY_DOWN = 256 + 0x50,
  KEY_LEFT = 256 + 0x4B,
  KEY_RIGHT = 256 + 0x4D,
  KEY_HOME = 256 + 0x47,
  KEY_END = 256 + 0x4F,
  KEY_PGUP = 256 + 0x49,
  KEY_PGDN = 256 + 0x51,
  KEY_INS = 256 + 0x52,
  KEY_DEL = 256 + 0x53,
  KEY_F1 = 256 + 0x3B,  // F2 to F10 follow
};

// ---- keys --------------------------------------------------------------------
int uipollk();   // the key waiting (read without echo), or 0 when none waits
int uigetkey();  // waits for a key
void uiflushk(); // discards every waiting key

// ---- start-up ----------------------------------------------------------------
void stquiet();  // sets the quiet flag: the logo screen does nothing
// The logo screen for 2 seconds or until a key (which it consumes). name and
// firstyear are not used; years goes into the notice line.
void stlogo(const char* title, const char* release, const char* name, const char* firstyear,
            const char* years);
// Writes text centred on row ((80 - length) / 2) in the current attribute.
void stcentr(const char* text, int16_t row);
// "<name>: <title>" and "Version V<version>" on standard output.
void stverln(const char* name, const char* version, const char* years, const char* title);

// The message-row layout.
struct Msglay {
  int16_t lastrow;  // the screen's last row: prompts and key help
  int16_t column;   // where messages start
  int16_t row1;     // first message row (last - 3)
  int16_t row2;     // second message row (last - 2)
  int16_t row3;     // third message row (last - 1)
};
extern Msglay msglay;

// Starts the text screen (dvtxtini with the program's full graphics
// version, see dvgsfull) and sets the layout with the column; 0.
int uistart(int16_t* lastrow, int16_t column, int16_t* row1, int16_t* row2, int16_t* row3,
            int16_t gsfull = DVV_GSFULL);
int mssetup(int16_t lastrow, int16_t column, int16_t* row1, int16_t* row2, int16_t* row3);
int msgetlay(int16_t* lastrow, int16_t* column, int16_t* row1, int16_t* row2, int16_t* row3);

// ---- messages ----------------------------------------------------------------
// The text on the first message row (cut to end by column 80), the second
// and third rows cleared; the whole text and a newline to the log. 0.
int msshow1(Pfile* log, const char* text);
// Line 1 on the second, line 2 on the third message row; both to the log. 0.
int msshow2(Pfile* log, const char* line1, const char* line2);
// "**** <title>" and "     <detail>" with msshow2, then exitrtn(1); 0 if it returns.
int mserror(Pfile* log, const char* title, const char* detail, void (*exitrtn)(int));
int msmemerr(Pfile* log, const char* detail, void (*exitrtn)(int));
int msdberr(Pfile* log, const char* detail, void (*exitrtn)(int));
int mssyserr(Pfile* log, const char* detail, void (*exitrtn)(int));

// A text on a cleared row; each '^' switches between the normal attribute
// (0,0,7,0) and the highlight (first, 1, colour, 0). A negative column
// centres the visible characters. 0.
int uihltext(const char* text, int16_t row, int16_t column, int16_t first, int16_t colour);
// "Enter ^what^; Press ^[Return]^ to accept, ^[Esc]^ to quit" centred on the last row. 0.
int uienter(const char* what);

// ---- file names --------------------------------------------------------------
// The extension (with its dot) forced onto the name / added when it has
// none. Only the last path component is looked at: the first '.' within its
// first 40 characters starts the extension. Return 0.
int uiforext(std::string& name, const char* ext);
int uidefext(std::string& name, const char* ext);
// The same on a caller's buffer of size bytes; -1 (name unchanged) when the
// result would not fit.
int uiforext(char* name, size_t size, const char* ext);
int uidefext(char* name, size_t size, const char* ext);
// Opens a database file read-only: the handle when its word at byte 320 is
// 2 or 3 (or cannot be read); -1 when it cannot be opened, -2 (closed again)
// for another word.
int uiopendb(const char* name);

// The database and log file-name screen (no program shows it): the title
// on row 0, the database name (preset from pre1 and pre2, given dbext when
// it has none) on row 5 until it names a database that opens, then the log
// name (preset from it with logext forced) on row 6. The names go to the
// caller's arrays, the log name with ".LOG" forced. 1 after Esc, else 0.
int uidbfile(const char* title, const char* dblabel, const char* pre1, const char* pre2, const char* dbext,
             char* dbname, size_t dbsize, const char* loglabel, const char* logext, char* logname,
             size_t logsize);
// The batch-control file screen (no program shows it): a name with the
// extension .BCF that can be opened. 1 after Esc, else 0.
int uibcfile(char* name, size_t size);

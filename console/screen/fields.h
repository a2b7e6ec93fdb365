// Fields of the interactive screens: the four display attributes, the line
// editor with its one edit buffer shared by every field, the text, real,
// integer and file-name fields, the key-help prompt lines, the small row
// writers, the path-aware extension rules of file-name fields, and
// TESKAMUN's key reader through the BIOS with its shift states.
//
// A field shows a label, then the value in the edit attribute; the first
// printable key blanks the field, Backspace and Esc work on what was typed,
// and Return, a second Esc or an extended key ends the edit. Echoed keys,
// backspaces and the bell go to the console's character output, which lands
// at the text screen's cursor.
//
// Key codes are those of startup.h (plain key: its character; extended key:
// 256 + scan code). Rows and columns are 0-based on the 25 x 80 screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen/startup.h"

// Codes of the BIOS key reader beyond those of startup.h.
enum : int {
  KEY_KPSTAR = 0x22A,   // keypad '*'
  KEY_KPMINUS = 0x22D,  // keypad '-'
  KEY_KPPLUS = 0x22B,   // keypad '+'
  KEY_SHIFT = 0x8000,   // added while either Shift is down
  KEY_CTRL = 0x4000,    // added while Ctrl is down
  KEY_ALT = 0x2000,     // added while Alt is down
};

// The four display attributes (text-screen attribute values).
struct Uiattr {
  int16_t edit;    // field being edited (0,1,3,0): bright cyan
  int16_t normal;  // (0,0,7,0): white on black
  int16_t key;     // key names and nouns (0,1,2,0): bright green
  int16_t title;   // titles and range messages (0,1,6,0): yellow
};
extern Uiattr uiattr;

// Makes the four attributes; called once the text screen is up.
void uiattrs();

// ---- line editor -----------------------------------------------------------
enum : int { UIEDSIZE = 82 };  // edit buffer: up to 81 typed characters and the NUL
// The shared edit buffer: after an edit it holds the text typed in it
// (possibly empty) until the next edit starts.
extern char uiedbuf[UIEDSIZE];
extern int16_t uiedpos;  // characters typed into uiedbuf

// Edits at the cursor over the text shown there (the field is as wide as the
// text, at most 81 cells). Returns the key that ended the edit: 13, 27 or
// 256 + scan code; the typed text is left in uiedbuf.
int uiedline(const char* text);

// ---- fields ----------------------------------------------------------------
// Text field: the label at the cursor, then the value formatted with format
// (one text argument) and edited. Typed text replaces the value (cut to
// size - 1 characters) whatever key ended the edit. A non-empty noun shows
// "Enter the <noun>; Press:  [RETURN] to accept" on the last row meanwhile.
// Returns the ending key.
int uifield(const char* label, const char* noun, const char* format, char* value, size_t size);
template <size_t N>
int uifield(const char* label, const char* noun, const char* format, char (&value)[N]) {
  return uifield(label, noun, format, value, N);
}
// Real field ("%f"-style format): a number typed within low to high
// (inclusive) is stored; one outside shows "The number must be between ..."
// and the field is edited again; nothing typed or no number leaves the value.
int uireal(const char* label, const char* noun, const char* format, double low, double high,
           float* value);
// Integer field ("%d"-style format), the same with 16-bit values. The typed
// number is read wide, so a value beyond 16 bits is out of range, never
// wrapped into it.
int uiint(const char* label, const char* noun, const char* format, int16_t low, int16_t high,
          int16_t* value);

// File-name field results besides an extended key code.
enum : int { UIFN_ESC = -1, UIFN_SAME = -2, UIFN_NEW = 0 };
// The placeholder name that gets the extension added rather than forced.
inline constexpr const char* UIFN_PLACEHOLDER = "<Filename>";
// File-name entry at the cursor (the label at column 0), edited as "%-40s"
// with the common prompt line on the last row. name is the caller's array of
// size bytes. Esc empties the name: -1. Return: -2 when the name is as it
// was shown, else 0 with the name upper-cased and given the extension when
// it has none. An extended key ends the entry with its code and the name as
// typed. The message rows and the last row are cleared at the end and the
// cursor goes to the start of the next row.
int uifname(const char* label, char* name, size_t size, const char* ext, const char* what,
            const char* retact, const char* escact);
template <size_t N>
int uifname(const char* label, char (&name)[N], const char* ext, const char* what, const char* retact,
            const char* escact) {
  return uifname(label, name, N, ext, what, retact, escact);
}

// ---- prompt lines and rows -------------------------------------------------
// The key-help line on the last row, centred: "Enter the <what>" and the
// [Return] / [Esc] actions given (null or empty: not offered).
void uiprompt(const char* what, const char* retact, const char* escact);
// BRESKAN's form of it: [RETURN] and [ESC], and the arrow keys when the two
// actions differ.
void uiprmptx(const char* what, const char* retact, const char* escact);
// BRESKAN's selector key help: mode 1 on the last two rows ("Press [SPACE]
// for next <what>;" above the key line), other modes on the last row.
void uiselhlp(int mode, const char* what, const char* retact, const char* escact);
// BRESKAN's title row: clears the screen, "<name> version <version>" centred
// on row 0 in yellow.
void uititle(const char* name, const char* version);
// Clears the row from the column to its end and writes the text there.
void uiputat(int16_t row, int16_t col, const char* text);
void uiputr2(const char* text);  // uiputat at column 17 of the third message row
void uiputr3(const char* text);  // uiputat at column 17 of the second message row

// ---- extensions ------------------------------------------------------------
// The extension (with its dot) forced onto a name / added when it has none.
// The extension is the first '.' of the last path component, within its
// first 40 characters, that is not one of a pair of dots. Return 0.
int uisetext(std::string& name, const char* ext);
int uiaddext(std::string& name, const char* ext);
// The same on a caller's buffer of size bytes; -1 (name unchanged) when the
// result would not fit.
int uisetext(char* name, size_t size, const char* ext);
int uiaddext(char* name, size_t size, const char* ext);

// ---- TESKAMUN's key reader -------------------------------------------------
// The next key through the BIOS with its shift state: 256 + scan code for an
// extended key, 0x22A, 0x22D, 0x22B for the keypad '*', '-', '+', else the
// character; plus KEY_SHIFT, KEY_CTRL and KEY_ALT for the shift keys held.
// A value from 0 to 0xFFFF.
int uibiosky();
// uibiosky when a key waits, else 0.
int uipollkb();
// The code of one BIOS key word (scan code << 8 | character) under a BIOS
// shift state (0x01/0x02 Shift, 0x04 Ctrl, 0x08 Alt).
int uibiomap(uint16_t bioskey, int shift);

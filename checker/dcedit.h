// KRAVO's full-screen editors of the rules sets and check passes held in
// memory, entries of the main menu, and the small routines they share with
// the ignore-list screen: cursor movement over a list of rows, blank tests
// and trims, and the two key-help lines on the last row.
//
// Rows and columns are 0-based on the text screen; the third message row is
// the row count less 2 (dvlstrow() - 1).
#pragma once
#include <cstdint>

// "Edit Design Rules". 0.
int dcrledit();
// "Edit Check Passes". 0.
int dcpsedit();

// ---- shared by the editors and the ignore-list screen ----------------------
// Moves *row over count rows by the key: Return next; Esc count (leaves);
// Home 0; Up previous, from 0 to the last; End the last; Down next, or -1
// from the last row. Other keys leave it. 0.
int dckeymov(int key, int count, int* row);
// The same, Down from the last row going to row 0.
int dckeywrp(int key, int count, int* row);
int dcblank(const char* text);  // 1 when empty or all blanks
void dcrtrim(char* text);       // trailing blanks removed in place
void dcupper(char* text);       // letters upper-cased in place
// "Enter the <noun>; Press:  [RETURN] to accept or [ESC] to exit." on the last
// row, centred on the noun; the cursor stays where it was.
void dcprompt(const char* noun);
// "Press: [SPACE] for the next  <noun>; [RETURN] to accept or [ESC] to exit."
// on the last row; the cursor stays where it was.
void dcselpmt(const char* noun);
// Results of dcnamfld.
enum : int { DCNM_NEW = 0, DCNM_DELETE = 1, DCNM_CHANGED = 2, DCNM_SAME = 3 };
// Edits a name at (row, col): the current name (empty on a new-entry row)
// in the field, the prompt for the noun, the field format. The typed name,
// upper-cased and without trailing blanks, is left in buf (size bytes); the
// ending key in *key. Returns a DCNM_ value.
int dcnamfld(const char* cur, char* buf, int size, int16_t row, int16_t col, const char* noun,
             const char* format, int* key);
// Writes a text at (row, col) in the attribute.
void dcputat(int16_t row, int16_t col, const char* text, int16_t attr);
// Clears the screen and writes the title on the first row from the column:
// "KRAVO" highlighted, a blank, then the screen's name.
void dctitle(int16_t col, const char* name);
// Asks a yes/no question on the third message row at the column, the answer
// preset to "No"; 1 when it starts with 'y' or 'Y'. The text stays shown.
int dcaskyes(int16_t col, const char* question);

// KRAVO's list of ignored part types (KRAVO.IGN): components of these part
// types are not checked against the board edge, and the continuity check
// skips the nets whose name followed by "." is on it.
//
// The list is read once at start-up, edited on its screen and written back
// on request; new entries go to the front, so the list runs in the reverse
// of the file order, and the screen and the file show it in file order.
#pragma once

// One ignored part type (allocated zero-filled).
struct Ignpart {
  char name[16];   // part file name, up to 15 characters, NUL-terminated
  Ignpart* next;   // next entry (the one before it in file order)
};
// The first entry (the file's last line), null when the list is empty.
extern Ignpart* dcighead;

enum : int {
  DCIGSHOW = 15,  // entries the screen shows, the list's front ones
};

// Reads KRAVO.IGN from the current directory; a missing file leaves the list
// empty. Each line's first word (at most 15 characters) adds an entry; a line
// without a word adds none. Out of memory ends the program (dcabort). 0.
int dcreadig();
// Writes every entry back to KRAVO.IGN in file order, one name a line. The
// new file replaces the old one only once it is complete, so a failed write
// keeps the old file; the failure is not reported. 0.
int dcwriteig();
// Frees every entry. 0.
int dcfreeig();
// 1 when the part file name is on the list (case counts), else 0.
int ignorcmp(const char* prtname);
// The "Edit Ignore Parts List" screen of the main menu. 0.
int dcignscr();
// Copies name into dst (16 bytes), adding ".PRT" when it has no '.' and is
// shorter than 9 characters. 0.
int dcprtnam(char* dst, const char* name);

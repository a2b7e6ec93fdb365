// The two list choosers of the screens: the option selector, which steps
// through a short list of texts in place inside a form (Space forward,
// Backspace back, wrapping at both ends), and the option menu, the main menu
// of KRAVO, TESKAMUN and BRESKAN: a screen of entries, each running a
// routine of the program, and a closing entry that leaves the menu.
//
// Both lists have a fixed room; an add beyond it is refused. A selection
// takes the options added since the last one and empties the list.
#pragma once
#include <cstdint>

// ---- option selector -------------------------------------------------------
enum : int { OPTROOM = 16 };  // options one selection can offer

// The options of the next selection.
struct Optlist {
  const char* text[OPTROOM];  // option texts, not copied
  int16_t count;              // options added
};
extern Optlist optlist;

// Appends an option text: 0, or -1 when the list is full.
int uiopadd(const char* text);
// Writes the label at the cursor and shows the option at *index (formatted
// with format, one text argument); Space steps to the next option, Backspace
// to the previous one, both wrapping; any other plain key but Return and Esc
// rings the bell. Returns the key that ended it (13, 27 or 256 + scan code),
// with *index on the option last shown. A non-empty noun shows "Press:
// [SPACE] for the next <noun>; [RETURN] to accept" on the last row
// meanwhile. The list is emptied; with no options it returns 27 at once.
int uiselect(const char* label, const char* noun, const char* format, int16_t* index);

// ---- option menu -----------------------------------------------------------
enum : int { MENUROOM = 11 };  // entries of the menu, the closing entry included

// One entry of the option menu.
struct Menuent {
  const char* text;   // entry text, not copied
  void (*rtn)();      // what the entry runs; null for the closing entry
};

// The option menu.
struct Menu {
  const char* title;        // shown on row 0
  int16_t count;            // entries, the closing entry last
  Menuent ent[MENUROOM];    // the entries
};
extern Menu uimnu;

// Sets the title and empties the entry table.
void uimntitl(const char* title);
// Appends an entry: 0, or -1 when only the closing entry's room is left.
int uimnadd(const char* text, void (*rtn)());
// Appends the closing entry: 0, or -1 when the table is full.
int uimnlast(const char* text);
// Runs the menu with the highlight first on entry start: Space or Down moves
// to the next entry, Up to the one before (both wrapping), Home to the first,
// End to the last; Return runs the entry's routine and draws the menu again,
// or on the closing entry returns. Other keys ring the bell. An empty menu
// returns at once.
void uimenu(int16_t start);

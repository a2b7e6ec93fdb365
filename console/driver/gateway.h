// The gateway to the driver sections: one function table per section (SP
// serial port, GS graphics screen with its two extension tables, TS text
// screen, GI graphics input) and one routine per slot that the programs
// call. Each routine passes the caller's arguments on unchanged to its slot
// and returns the slot's result.
//
// The tables are set by the driver layer (driver.h) when it finds a section
// in a driver image. A table not set yet, and a slot beyond a table's end,
// answer like the no-op entry: nothing happens and the result is 0.
//
// Graphics slots 0-17 go through the GS table, 18-22 through the first
// extension table (its slots 0-4), 23 and up through the second (its slots
// 0 onward), so that a graphics driver of an older version answers the
// slots it lacks with no-ops.
#pragma once
#include <cstdint>

// One argument word of a driver entry: a 16-bit value or a far address.
using Dvword = intptr_t;
// A driver entry: the caller's argument words in order; its result (a 16-bit
// value, or for the opens and the graphics slots 0, 15, 16, 39 and 44 a
// 32-bit value or far address).
using Dvfunc = Dvword (*)(const Dvword* args);

// A section's function table.
struct Dvtable {
  const Dvfunc* entry;  // the entries, slot 0 first; null: no table
  int16_t count;        // number of entries
};

// The gateway's table of each section.
struct Gwtables {
  Dvtable sp;    // serial port
  Dvtable gs;    // graphics screen, slots 0-17
  Dvtable gsx1;  // graphics slots 18-22
  Dvtable gsx2;  // graphics slots 23 and up
  Dvtable ts;    // text screen
  Dvtable gi;    // graphics input
};
extern Gwtables gwtabs;

// The no-op entry: returns at once; its result is 0.
Dvword gwnoop(const Dvword* args);

// ---- serial port -----------------------------------------------------------
void* spopen();                        // SP 0: handle, null when the port cannot serve
void spclose();                        // SP 1
// SP 2: sets up the port; callers pass 4, 3, 7, 2, 2, 0 and an eighth word
// after the port number. 0 when the port is ready.
int16_t spinit(int16_t port, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f, int16_t g);
int16_t spputc(int16_t port, int16_t byte);  // SP 5: negative when the byte was not taken
uint16_t spstat(int16_t port);               // SP 7: status; 0x20 ready

// ---- graphics screen -------------------------------------------------------
void* gsopen(int16_t* options);  // GS 0: options of the DISPLAY line or null; handle
void gsclose();                  // GS 1
// Any graphics slot through the tables above; args as the slot takes them.
Dvword gscall(int slot, const Dvword* args);

// ---- text screen -----------------------------------------------------------
// What the text-screen open returns: its first word is the number of rows.
struct Tsinfo {
  int16_t rows;  // number of text rows of the screen
};
const Tsinfo* tsopen();                    // TS 0
void tsclose();                            // TS 1
void tsinit();                             // TS 2: screen ready, once after the open
void tssetcur(int16_t row, int16_t col);   // TS 4: 0-based
void tsgetcur(int16_t* row, int16_t* col); // TS 5
// TS 6: attribute of (unused 0, intensity 0/1, foreground, background 0-7).
int16_t tsmkatr(int16_t a, int16_t intensity, int16_t fg, int16_t bg);
void tssetatr(int16_t attr);               // TS 7: current attribute
void tscurvis(int16_t shown);              // TS 8: 0 hide, 1 show the cursor
void tsclrn(int16_t n);                    // TS 9: n cells from the cursor blanked
void tsclreol();                           // TS 10: to the end of the row
void tsclreos();                           // TS 11: to the end of the screen
void tsclrscr();                           // TS 12: whole screen
// TS 13 / TS 14: inclusive region blanked / given the current attribute;
// the last column may be given as 80.
void tsclrrgn(int16_t row1, int16_t col1, int16_t row2, int16_t col2);
void tsatrrgn(int16_t row1, int16_t col1, int16_t row2, int16_t col2);
void tsputstr(const char* text);           // TS 16: at the cursor, cursor after it

// ---- graphics input --------------------------------------------------------
void* giopen(void* sphandle, const Dvtable* sptable);  // GI 0
void giclose();                                        // GI 1

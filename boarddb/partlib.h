// Part files, part libraries and part placement. A part file is a database
// file holding one component (record 0) with its definition; a part library
// is a database file of version 103 or later holding many, with a directory
// of part names appended:
//
//   last 4 bytes        32-bit file offset of the directory
//   directory + 0   10  header; the 16-bit word at 6 is the index of the
//                       last entry (entries 0 to that index)
//   directory + 10 + 34 i   Libent i: name char[12] (NUL-padded), text
//                       char[20], 16-bit index word: the component's record
//                       number, or with bit 15 set an alias of the entry at
//                       directory position (low 15 bits); an alias places
//                       the part of that entry and renames its text.
//
// A library list names the library files a program searches, in the order
// they were found. Placement copies one part of such a file into the open
// database: a new component with its pins and items, and a new definition
// or an equal one the board has already, scaled, with its layers renumbered
// by name into the board's layer table, converted when the file is older.
//
// Everything read from a part file or a library is checked before it is
// used: counts, record numbers, directory offsets and entry indices, item
// data offsets and block headers stay inside the file, chains are bounded by
// the stored counts.
#pragma once
#include <cstdint>

#include "boarddb/layers.h"
#include "boarddb/records.h"

// One node of a library list.
struct Dmlibnod {
  char* name;       // the library file's name with its directory, upper-cased
  Dmlibnod* next;   // next library, null at the end
};

// Placement modes.
enum : int {
  DMPLCNORM = -1,   // normal placement
  DMPLCPAD = 18,    // pad-stack holder
  DMPLCKEEP = 200,  // library coordinates kept
};

// Sizes of the directory texts with their NUL.
enum : int {
  DMLIBNAM = 13,   // part name: 12 characters
  DMLIBTXT = 21,   // entry text: 20 characters
};

// ---- directory -------------------------------------------------------------
// Looks the part up in the library's directory; upper-cases part in place.
// 0 found: *recno the component's record number, text1 the entry's text,
// text2 the aliased entry's text (or the same), each DMLIBTXT bytes; -1 the
// file cannot be opened; -2 not a database file of an accepted version, a
// library below version 103, or a directory that does not fit the file; -7
// the part is not in the directory. The out-pointers may be null.
int dmfndprt(const char* library, char* part, int16_t* recno, char* text1, char* text2);
// dmfndprt with the outputs discarded.
int dmlibhas(const char* library, char* part);

// ---- library lists ---------------------------------------------------------
// Builds the list of library files that the text names lists (separators
// blank, comma, semicolon, plus; default extension SLB in mode 0, PLB in
// mode 1), each token searched as given and, without a directory, in every
// directory of dirs (same separators; null for none). 0 the list is not
// empty; -1 it is empty; -2 another mode; -99 no memory (the list freed,
// *list null).
int dmliblst(const char* names, const char* dirs, int mode, Dmlibnod** list);
// Asks the libraries in list order; the first answer other than -99 and -7
// ends the search with that answer and *library the library's name (null
// otherwise); -7 when no library has the part.
int dmlibprt(const Dmlibnod* list, char* part, const char** library);
// Frees the names and nodes. 0.
int dmfrelst(Dmlibnod* list);

// ---- placement -------------------------------------------------------------
// Places a part: from the library when library is neither null nor empty
// (part is the name in its directory), else from the part file named part.
// Mode DMPLCNORM, DMPLCPAD or DMPLCKEEP; scales in percent (1 to 10000).
// *newcmp the new component, null on failure. 0 placed; 1 the library lookup
// failed; -1 the file cannot be opened; -2 the file is not of an accepted
// version; -3 the component has no definition or the definition no
// pictures; -4 a scale outside 1 to 10000 or an inverted box; -5 a
// pad-stack holder from a definition without origin; -6 the board's equal
// definition has other pins; -99 a record, memory or copy failure, or a
// damaged file. On failure nothing of the part is left in the board.
int dmplcprt(const char* library, const char* part, int mode, int xscale, int yscale, Cmprec** newcmp);

// The part or library file being read by a placement.
struct Dmprtfil {
  int handle;              // buffered-read handle
  int32_t size;            // file size in bytes
  int version;             // version word
  int32_t start[DMNTYPES]; // file offset of each record array
  int32_t count[DMNTYPES]; // records stored of each type
  int32_t dsksiz[DMNTYPES];// on-disk record size of each type
  int32_t data;            // start of the data area
};

// Copies the owner's item chain of the file, from its first item fileitem,
// as items of the kind (items of other kinds passed over) of the owner in the
// open database (the component for kind 6, else the definition); every block
// offset by (dx, dy) and scaled by xscale / 100 and yscale / 100. *first the
// first copy, which also becomes the owner's chain head (-1 when none). 0 or
// -99 (a scale outside 1 to 10000, a damaged file, a failure).
int dmcpyfpi(int kind, int owner, int xscale, int yscale, int dx, int dy, const Dmprtfil* file, int fileitem,
             int16_t* first);
// 0 when the component's pins have the same offsets, in chain order, as
// those of the first other component of its definition, pad-stack holders
// included (also when there is no other); -1 they differ; -99 a failure.
int dmsamepin(const Cmprec* cmp);
// Reads the file's 127 layer entries; every name is ended within its 7
// bytes. 0 or -99.
int dmrdlay(const Dmprtfil* file, Layrec* buffer);
// Removes the directory of a path in place ('\', '/' and ':' separate).
char* dmbasenm(char* name);
// Upper-cases a text in place.
char* dmupcase(char* text);
// The first live component of the definition (pad-stack holders included):
// 0; -1 the definition is deleted or unused; -99 an index outside the slots.
int dmcmpdef(int def, Cmprec** cmp);

// ---- part writer and definition texts --------------------------------------
// Writes the component as a part file at path: the open database's header,
// counts, settings and layer table, then the component (record 0: no name
// item, definition 0, flags and orientation 0), its definition (record 0: no
// name item, fine rotation 0), the definition's picture and parameter
// chains, the component's pictures and its pins, renumbered from 0 in that
// order (pins chained, in no net, items owned by 0) with every item's data
// blocks, links renumbered; the counts then say 1 component, 1 definition,
// and the items and pins written. With oldname and newname both given and
// different, texts equal to oldname in the definition's kind-9 pictures are
// written as newname (the database keeps its own). 0; -1 no path or the file
// cannot be made; -2 a write failed (the file is deleted); -3 no component,
// or its definition is missing or has no pictures; -99 a record or block
// that cannot be read.
int dmwrtprt(const Cmprec* cmp, const char* oldname, const char* newname, const char* path);
// Replaces oldtxt by newtxt in every PETEXT element of the item's blocks
// whose text equals it. 0 or -99.
int dmrenitm(int item, const char* oldtxt, const char* newtxt);
// dmrenitm over the definition's kind-9 pictures. 0 or -99.
int dmrendef(int def, const char* oldtxt, const char* newtxt);
// The first text of a PETEXT element in the definition's pictures on the
// layer of that name (the board's layer table), into text[size]. 0; -1 no
// layer of that name or no text on it; -99 a failure or a bad argument.
int dmlaytxt(int def, const char* layname, char* text, int size);
// 0 when a PETEXT element of the definition's pictures holds the text; -1
// none does; -99 a failure.
int dmfndtxt(int def, const char* text);

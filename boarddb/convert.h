// Conversion of boards of older file versions (3, 100, 101, 102) into the
// current form (103). A load reads an old file's records and data blocks as
// stored and then hands the whole database to dmconvrt; part placement hands
// it the one component placed from an older part or library file. The rest
// of the suite only ever sees the current form, and a later save writes 103.
//
// What the old versions store differently: record indices and deletion marks
// (102 and below), the layer-pair map as an old element 0x8170 (101), the
// special symbol table in the settings block (100) or with unsettled via
// kinds (101), pin types times 4 (layout, 101 and below), pin tables of
// element 0x8094 holding pin positions (layout, 101 and below), values of
// element 0x8091 as numbers and no element 0x808e (schematic), and arcs as
// centre, radius and angles (0x80a4, 102 and below). Every step recognises
// data it has converted already, so components that share a definition
// convert it once.
//
// Old data is removed only after its new form is stored; a step that cannot
// store the new form leaves the old one in place.
#pragma once
#include <cstdint>

#include "boarddb/records.h"

struct Dmptnode;

// Converts to version 103: version 3, 100, 101 or 102; component 0 the whole
// database (called by dmlodall after every record and data block is read,
// before the free lists are rebuilt and the board tables loaded), any other
// component only that component's own data (called by part placement). The
// fetch mode is mark-on-fetch during the conversion and restored after it.
// Result 0 whatever the steps meet; a step that cannot do its work leaves
// its data unconverted. Other versions: 0, nothing done.
int dmconvrt(int version, int component);

// For an item record read from a file below version 103: sets dataoff to
// datastart + 4 x index, the index taken from the record's word at offset 4
// (signed) or, when that word is 0x8001, 32767 + the word at offset 2.
// datastart is the file offset of the file's data area. 0, -99 for null.
int dmpicoff(Picrec* item, int32_t datastart);

// Sets an attribute of the component's definition: 13 defattr (16-bit), 14
// defkind (byte), 15 defflags (byte). 0; -1 the component has no definition;
// -99 the definition cannot be fetched, or another code.
int dmputatr(Cmprec* cmp, int code, int value);

// Appends the text to the point list as packed-text words, one node a word,
// ending with the word that holds the NUL (k characters add k / 4 + 1
// nodes). 0, or -99 when a node cannot be allocated (the nodes appended so
// far stay on the list).
int dmaddtxt(Dmptnode** list, const char* text);

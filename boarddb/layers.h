// The board's three tables that give layer, pin-type and via-type numbers
// their meaning: the layer table (names, colours, classes), the layer-pair map
// (where an item goes when its component is flipped to the other side, and
// which layers carry signals) and the special symbol table (per pin type and
// via type: pad-stack holders, layers, via kind). The layer table and the map
// live for the whole program with static initial contents; the symbol table
// lives from dminit to dmend. The map and the symbol table travel inside the
// board as the elements PELPAIR and PESSYM of the board definition's kind-17
// items on layer 126; the layer table has its own place in the file.
//
// Here too the routines that renumber a part's layers into the board's table
// and that flip a component to the other side with its mirrored twin
// definition.
//
// Results: 0 success, -1 where stated, -99 failure.
#pragma once
#include <cstdint>

#include "boarddb/records.h"

// ---- layer table -----------------------------------------------------------
inline constexpr int DMLAYERS = 127;   // entries of the layer table and of the layer-pair map
inline constexpr int DMLAYNONE = 126;  // layer of the items that belong to no layer (the board tables)
inline constexpr int DMLAYDEF = 45;    // layers of the table at program start

// One layer, also its 12 bytes in the database file.
struct [[gnu::packed]] Layrec {
  char layname[7];   // name, at most 6 characters, NUL-terminated
  int16_t laycolor;  // display colour 1..15
  int16_t layclass;  // class 0, 1 or 2 (2 for the signal layers of the defaults)
  uint8_t layzero;   // always 0
};
static_assert(sizeof(Layrec) == 12);
static_assert(offsetof(Layrec, layname) == 0 && offsetof(Layrec, laycolor) == 7 &&
              offsetof(Layrec, layclass) == 9 && offsetof(Layrec, layzero) == 11);

// The board's layer table; the settings word laycount counts its entries.
extern Layrec laytab[DMLAYERS];

// ---- layer-pair map --------------------------------------------------------
struct Laypair {
  uint8_t partner;  // layer an item goes to when its component is flipped
  uint8_t signal;   // the layer itself for a signal layer, else 126
};
extern Laypair laypair[DMLAYERS];

// ---- special symbol table --------------------------------------------------
// One entry: four words. Pin types (1..50, 100..255): pad-stack holder with a
// net on top, without a net on top, and the bottom twins of both. Vias (0,
// 51..99): pad-stack holder, first layer, second layer, kind (-1 through,
// -2 interstitial).
using Ssyment = int16_t[4];
inline constexpr int Padindx = 0;      // word of an entry: the pad-stack symbol
inline constexpr int DMSSTLAY = 256;   // entries of a layout database
inline constexpr int DMSSTSCH = 64;    // entries of a schematic database
extern Ssyment* Ssymtabl;   // null outside dminit .. dmend
extern int dmsstsiz;        // entries of Ssymtabl, 0 when none

// ---- layer lookup ----------------------------------------------------------
// Finds the entry's name in the target table (exact, whole name); a missing
// name is appended (the whole 12-byte entry) while the table holds fewer than
// 127 entries. *layer is the number, -1 until found or appended. -99 when the
// table is full or an argument is null.
int dmlayidx(const Layrec* entry, Layrec* table, int16_t* count, int* layer);
// 1 when the layer's name, blanks trimmed, is COMP, SOLDER or INT followed by
// decimal digits; else 0 (also for a number outside the table).
int dmsiglay(int layer);
// Removes trailing and then leading blanks in place.
void dmtrim(char* text);
// The number of layers in use (laycount), held to 0..127.
int dmlaycnt();

// ---- layer-pair map --------------------------------------------------------
// Entries below laycount become (itself, itself for a signal layer else 126).
void dmrstlpm();
// Stores the whole map as the PELPAIR element in a new block of the board's
// kind-17 items on layer 126 (a schematic database stores none: 0).
int dmputlpm();
// The board's PELPAIR element: *words at its opcode word, *count the words
// from there to the end of its block. -1 when the board has none.
int dmgetlpm(Pelword** words, int* count);
// Fills the 127 map entries from an element of count words; -99 (map kept)
// when it is shorter than 65 words or names a layer above 126.
int dmldlpm(const Pelword* words, int count);
// Deletes the PELPAIR element from the owner's kind-17 items.
int dmdellpm(Cmprec* owner);

// ---- special symbol table --------------------------------------------------
// Frees an old table and allocates a zeroed one (256 entries for a layout
// database, 64 for a schematic one), reset. -99 when no memory.
int dmalcsst();
// All entries zero; layout: entries 0 and 51..99 get words 1 and 2 = 126 and
// word 3 = -1. Highest entry in use 0.
void dmrstsst();
// Schematic: all zero; layout: word 0 of entries 0 and 51..99 zero (layers
// and kinds kept), entries 1..50 and 100..255 zero.
void dmclrsst();
// Stores entries 0..highest in use as the PESSYM element (kind 17, layer 126).
int dmputsst();
// The board's PESSYM element, as dmgetlpm.
int dmgetsst(Pelword** words, int* count);
// Resets the table, then copies entries 0..n from an element of count words
// (n its parameter; nothing when negative) and makes n the highest in use.
// -99 (table reset) when n is beyond the table or the element.
int dmldsst(const Pelword* words, int count);
// Deletes the PESSYM element from the owner's kind-17 items.
int dmdelsst(Cmprec* owner);
// Frees the table (forgotten in any case). 0.
int dmfresst();
// dmclrsst, dmputsst, and for a layout database dmputlpm.
int dmrsttbl();
// The highest entry in use (settings word 182) and its setter.
int dmssthi();
void dmsetsthi(int n);

// ---- layer renumbering (part placement) ------------------------------------
// Each item of the chain whose layer has a name in the source table moves to
// that name's number in the board's table (appended when missing).
int dmmapchn(int first, const Layrec* source);
// The component's name item and picture chains.
int dmmapcmp(Cmprec* cmp, const Layrec* source);
// The definition's name, picture and parameter chains, and the two layer
// bytes of an element 0x8091 in its kind-17 items; owner is a component
// using the definition.
int dmmapdef(Cmprec* owner, int def, const Layrec* source);
// The pin's layer.
int dmmappin(int pin, const Layrec* source);

// ---- flipping --------------------------------------------------------------
// Bottom-side twin words of a pin-type entry: a surface-mount pad-stack
// holder in word 0 or 1 is duplicated, mirrored and flipped, and the copy
// used. Via entries (word 3 negative) are left alone. -99 on failure (a copy
// made is deleted again).
int dmsstflp(int entry);
// Flips the component to the other side: its definition becomes the twin of
// the other side (0), or a new or changed definition with the side bit
// toggled (-1); its items and pins move to their partner layers. -99 failure.
int dmflpcmp(Cmprec* cmp);
// Items of the chain with an owner and a layer whose partner differs move to
// the partner layer.
int dmflpchn(int first);
// The component's pins move to the partner layers; a pin layer above 126
// ends the walk.
int dmflppin(Cmprec* cmp);
// Copies an item chain for a new owner (kind of owner as the items'); items
// of a layer already in the new chain are merged into that item. *newfirst
// the new chain's head (-1 when the source is empty).
int dmcpychn(int first, int owner, int16_t* newfirst);
// Copies count element words; -99 when a pointer is null.
int dmcpyelm(Pelword* dst, const Pelword* src, int count);

// Test hook: the layer table, laycount and the map as at program start.
void dmlaytestreset();

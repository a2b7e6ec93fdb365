// Walks and queries over the open board: components and nets in slot order,
// the pins of a component or of a net, the data blocks of the pictures, names
// and parameters hung on a component, its definition or a net, the name
// queries and the definition attributes.
//
// Each walk kind keeps one cursor in library state (dmcurs), so two walks of
// one kind cannot nest; walks of different kinds can. A caller that needs a
// second walk of a kind inside one saves and restores the cursor itself (the
// part placement keeps the component cursor's two values that way).
//
// Results: 0 success, -1 end of a walk or nothing there, -99 failure. A walk
// that has made more steps than its chain has slots is taken as cyclic and
// fails with -99, so a damaged board never hangs a walk.
//
// A block delivered by a picture walk is given as its layer, its count of
// data words (n - 3) and a pointer to its word 2 in the block cache; the
// pointer is valid until another block is loaded into the cache.
#pragma once
#include <cstdint>

#include "boarddb/records.h"

// Position of one picture walk.
struct Dmpicwlk {
  int16_t item;     // item of the block delivered last, -1 none
  int16_t handle;   // that block's handle, -1 none
  Pelword* words;   // its word 2 in the block cache, null none
  int32_t steps;    // blocks delivered since the walk started (cycle guard)
};

// The walk cursors, reset by dmrstcur (database start and emptying).
struct Dmcursor {
  int16_t cmpcur;    // component delivered last, -1 none
  int16_t cmpprv;    // component delivered before it
  int16_t netcur;    // net delivered last, -1 none
  int16_t cpin;      // component pin walk: pin delivered last, -1 none
  int16_t npin;      // net pin walk: pin delivered last, -1 none
  int32_t cpinstp;   // pins delivered by the component pin walk (cycle guard)
  int32_t npinstp;   // pins delivered by the net pin walk (cycle guard)
  Dmpicwlk defpic;   // definition pictures, kinds 9, 10 and 18
  Dmpicwlk netpic;   // net pictures, kind 11
  Dmpicwlk cmpitm;   // component items, kind 6
  Dmpicwlk parms;    // definition parameters, kind 17
};
extern Dmcursor dmcurs;

// Pin walk selectors.
enum : int {
  DMSELCMP = 4,  // the pins of a component
  DMSELNET = 5,  // the pins of a net
};

// Attribute selectors of dmgetatr.
enum : int {
  DMATRATTR = 13,   // defattr
  DMATRKIND = 14,   // defkind (fine rotation)
  DMATRFLAGS = 15,  // defflags
};

// Picture walk directions.
enum : int {
  DMDIRLYR = 1,   // one layer
  DMDIRALL = -1,  // all layers
};

// ---- cursor upkeep ---------------------------------------------------------
// Puts every cursor at -1.
void dmrstcur();
// Resets the picture walks positioned on the item (item >= 0) or on the block
// (handle >= 0); pass -1 for the one not meant. Called when an item or a block
// is deleted.
void dmcurdel(int item, int handle);
// Resets the pin walks standing on the pin: both (which 0), the net walk
// only (which DMSELNET) or the component walk only (DMSELCMP).
void dmcurpin(int pin, int which);

// ---- current database file name -------------------------------------------
// The name of the board's file: set by a load as soon as the file opens, by
// a successful save and by naming the board's definition. Any length.
void dmsetfnm(const char* name);
// The name, or null when none is set.
const char* dmgetfnm();

// ---- components and nets ---------------------------------------------------
// First live component after the board that is not a pad-stack holder.
int dm1stcmp(Cmprec** cmp);
// Next such component after the cursor; -1 at the end (cursor -1).
int dmnxtcmp(Cmprec** cmp);
// Places the component cursor on cmp; -1 (cursor -1) when the board holds no
// other component, or cmp is deleted or a pad-stack holder; -99 for null.
int dmsetcmp(const Cmprec* cmp);
// First live net in slot order.
int dm1stnet(Netrec** net);
// Next live net; -1 at the end (cursor -1, so a further call starts over);
// -99 when a page fails.
int dmnxtnet(Netrec** net);

// ---- pins ------------------------------------------------------------------
// First pin of the component's (selector 4) or the net's (5) chain: -1 when
// empty; -99 for another selector, a missing owner or a pin that cannot be
// fetched.
int dm1stpin(int sel, const Cmprec* cmp, const Netrec* net, int16_t* index, Pinrec** pin);
// Next pin along nxtcpin (4) or nxtnpin (5) from the cursor's pin; -1 at the
// end or with no cursor; -99 when the cursor's pin no longer belongs to the
// owner given or a fetch fails.
int dmnxtpin(int sel, const Cmprec* cmp, const Netrec* net, int16_t* index, Pinrec** pin);
// The pin's owning component; -99 when the pin cannot be fetched or has no
// (live) owner.
int dmowncmp(int pin, Cmprec** cmp);

// ---- pictures --------------------------------------------------------------
// Definition pictures of kind 9, 10 or 18 of the component's definition.
// Direction 1: the blocks of the first item of the kind on *layer; -1: every
// item of the kind, *layer set to each block's layer.
int dm1scpic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words);
int dmnxcpic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words);
// Net pictures (kind 11).
int dm1snpic(const Netrec* net, int dir, int* layer, int* count, Pelword** words);
int dmnxnpic(const Netrec* net, int dir, int* layer, int* count, Pelword** words);
// Component items (kind 6) or the parameters of its definition (kind 17);
// kinds 7 and 8 give -1, other kinds -99.
int dm1sppic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words);
int dmnxppic(int kind, const Cmprec* cmp, int dir, int* layer, int* count, Pelword** words);
// One step along an owner's item chain. owner is the index of the record
// whose chain the kind selects and which the items name as their owner: the
// component (kind 6), the definition (kinds 9, 10, 18: its firstpic; 17: its
// parmpic) or the net (kind 11). With cur -1 the head of that chain, which
// must name the owner; else cur's nxtpic. -1 at the end (kinds 7 and 8 have
// no chain), -99 on failure or another kind.
int dmwlkpic(int kind, int owner, int cur, int16_t* index, Picrec** item);

// ---- names and attributes --------------------------------------------------
// The reference designator into name[size]: never more than size bytes are
// written and, when size > 0, the result is NUL-terminated (cut to size - 1
// characters). -1 when the component has no name item, -99 on failure.
int dmgacnam(const Cmprec* cmp, char* name, int size);
// The component's name item (kind 16, owned by it, with a block): its layer,
// data count and word 2 of its first block; -1 without one, -99 otherwise.
int dmgtcnam(const Cmprec* cmp, int* layer, int* count, Pelword** words);
// The board's file name (component 0; -1 when none is set), else the name of
// the component's definition (-1 when it has none). Sized as dmgacnam.
int dmgexnam(const Cmprec* cmp, char* text, int size);
// The text of the definition's name item into text[size] (sized as dmgacnam);
// the text is empty on failure. -99 for an index outside the definition
// capacity or a failed fetch, -1 without a name item.
int dmgetdnm(int def, char* text, int size);
// defattr (13), defkind (14) or defflags (15) of the component's definition;
// -1 (value -1) when it has none; -99 for another selector or a failed fetch.
int dmgetatr(const Cmprec* cmp, int sel, int* value);

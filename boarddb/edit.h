// Structural edits of the open board: nets and pins made, linked into nets,
// unlinked and deleted; components deleted (with their definition when no
// other component uses it) and duplicated with their pins and items; names of
// components and definitions; and the checker's additions to net and
// definition pictures.
//
// Every routine keeps the chains consistent (a component's pins through
// firstpin / nxtcpin, a net's through firstpin / nxtnpin, the owners' item
// chains) and the live counts of dbcounts. A record of a paged type is copied
// into a local record before another record of its type is fetched, since the
// first pointer may not survive the second fetch.
//
// Results: 0 success, -1 nothing to do or not found where stated, -99
// failure. A routine stops at the first failed fetch or allocation; what it
// changed before stays changed, except where a routine says otherwise.
#pragma once
#include <cstdint>

#include "boarddb/records.h"

// ---- nets and pins ---------------------------------------------------------
// A new net with the defaults of a new record; nets count + 1.
int dmnewnet(Netrec** net);
// A new pin with the defaults of a new record, owned by cmp and appended at
// the end of its pin chain; pins count + 1.
int dmnewpin(Cmprec* cmp, int16_t* index, Pinrec** pin);
// Links a pin that is in no net at the head of the net's pin chain; -99 when
// the pin is in a net already (nothing changed).
int dmlnkpin(Netrec* net, int pin);
// Unlinks the pin from its net (nothing to do when it has none: 0); -99 when
// the pin is not on its net's chain (nothing changed).
int dmunlpin(int pin);
// Deletes a pin of the component: out of its component chain and its net;
// pins count - 1. -99 when the pin is not the component's.
int dmdelpin(Cmprec* cmp, int pin);
// Deletes the net: its picture items, its pins' links to it (they stay on
// their components), its slot; nets count - 1.
int dmdelnet(Netrec* net);
// Deletes the net's picture items; firstpic -1. 0 also when it has none.
int dmdelnps(Netrec* net);

// ---- components ------------------------------------------------------------
// Deletes a component: its pins, then its name item, its definition when no
// other component (live or pad-stack holder) has the same cmpdef, its item
// chain and its slot; components count - 1. The board (component 0) and a
// deleted component are refused with -99. When a pin cannot be deleted the
// routine stops with -99 before anything but the pins already deleted has
// changed: the component stays live with the rest of its pins.
int dmdelcmp(Cmprec* cmp);
// Duplicates component `index` with its box moved to the origin, its pins
// (in no net) and its kind-6 items; *newidx the copy. On failure the half-made
// copy is deleted, *newidx -1, -99.
int dmdupcmp(int index, int16_t* newidx);
// Copies the source component's kind-6 item chain block for block and makes
// the copy the target's chain (its previous chain is not deleted). Kinds 7
// and 8: 0; other kinds and a target equal to the source: -99.
int dmcpyits(int kind, Cmprec* target, const Cmprec* source);

// ---- names -----------------------------------------------------------------
struct Dmptnode;
// Replaces the component's name item by a new kind-16 item on the layer with
// one block whose n data words are the first n nodes of the list (the caller
// builds the PEREFDES element). -99 for n below 1 or a shorter list.
int dmptcnam(Cmprec* cmp, int layer, int n, const Dmptnode* list);
// Names the component's definition (made and linked when it has none) by a
// new kind-12 PENAME item; for the board the text becomes the current
// database file name. -99 for an empty text.
int dmputdnm(Cmprec* cmp, const char* text);
// Kind 16: deletes the component's name item; any other kind: its
// definition's name item, or for the board clears the current database file
// name. 0 also when there is none.
int dmdelnam(Cmprec* cmp, int kind);

// ---- the checker's additions -----------------------------------------------
// Adds n words (an array) as a new block of the net's kind-11 item on the
// layer: in front of that item's blocks, or as a new item at the head of the
// net's chain when it has none on the layer.
int dmadnpic(Netrec* net, int n, const Pelword* words, int layer);
// Adds the first n nodes of the list as a new block of the component's
// definition picture item of kind 9, 10 or 18 on the layer (in front of its
// blocks), or as a new item at the end of the definition's chain; a
// definition is made and linked when the component has none.
int dmadcpic(Cmprec* cmp, int kind, int n, const Dmptnode* list, int layer);
// Deletes one block (pointer to its word 2) of the net's kind-11 items, and
// its item when it was the only block.
int dmdelnpb(Netrec* net, Pelword* words);
// Deletes the first item on the layer from the picture chain of the board's
// definition. -1 when the board has no definition or no item is on the layer.
int dmzaplyr(int layer);

// Data-block storage: a data block (elements.h) is kept in the record store as
// a chain of Blkrec pieces of at most 15 element words; callers never see the
// pieces. They see a block as one contiguous array of words in a cache of
// three buffers kept in most-recently-used order: the block is gathered from
// its pieces when it is loaded, changed in the buffer, and scattered back into
// its pieces when the buffer is taken for another block or the block is copied.
//
// Block handle: the index of the block's first piece, -1 none; the first
// piece's first word is the block's PEBLKHD word with the word count n.
//
// Lifetimes: a buffer pointer stays valid until the next load of another
// block pushes its node out (three distinct blocks can be held at once) or the
// block grows (dminswrd, dmbcload with a larger minimum). Writing a buffer
// back never loses the block: new pieces are secured before any old one is
// overwritten or freed, so a failed write-back leaves both the pieces and the
// dirty buffer as they were.
//
// Results: 0 success, -1 none or not found, -99 failure or refusal.
#pragma once
#include <cstdint>

#include "boarddb/records.h"

// One buffer of the block cache.
struct Blkcache {
  Blkcache* next;    // towards less recently used nodes (the LRU node's next is the head)
  Blkcache* prev;    // towards more recently used nodes (the head's prev is the LRU node)
  int16_t handle;    // block held, -1 none
  int16_t capacity;  // room of the buffer in element words (15 at start)
  int16_t dirty;     // 1 when the buffer holds changes not yet in the block's pieces
  Pelword* buffer;   // the words, word 0 the block's header
};

// The block cache's library state.
struct Dmbcstate {
  Blkcache* head;     // most recently used node; null before dmbcinit and after dmbcfree
  int16_t lastdirt;   // handle of the block last marked dirty, -1 none
};
extern Dmbcstate dmbcs;

enum : int {
  DMBCNODES = 3,      // buffers of the cache
  DMBCMAXW = 16382,   // a block needs fewer words than this
};

// One node of a temporary point list: each node becomes one element word.
struct Dmptnode {
  int16_t x;         // first half of the word
  int16_t y;         // second half
  Dmptnode* prev;    // previous node, null at the head
  Dmptnode* next;    // next node, null at the tail
};

// ---- cache -----------------------------------------------------------------
// Makes the ring on first use (three nodes with zeroed 15-word buffers; the
// nodes made so far when an allocation fails; -99 when none could be made);
// when the ring exists, empties every node (nothing written back). 0.
int dmbcinit();
// The block's words (word 0) in a buffer with room for at least `minimum`
// words and the block's own count; in mark-on-fetch mode the buffer is marked
// dirty. -99 (null out) for a handle outside the pieces in use or any failure.
int dmbcload(int handle, int minimum, Pelword** words);
// dmbcload(handle, 0, words).
int dmgetblk(int handle, Pelword** words);
// Marks the cached block dirty and notes it as the block last marked dirty;
// -99 when the block is not cached.
int dmbcdirt(int handle);
// The same, given a pointer to word 2 of a cached block; -99 otherwise.
int dmdirblk(Pelword* words);
// The handle of the cached block whose word 2 is at words; -1 when none.
int dmblkhnd(const Pelword* words);
// Frees every node and buffer without writing anything back. 0.
int dmbcfree();
// The handle of the block last marked dirty.
int dmbclast();

// ---- blocks ----------------------------------------------------------------
// New block of n words (n >= 3): word 0 (PEBLKHD, n), word 1 (PEBLKSEQ, 0),
// word n - 1 (PEBLKEND, -1), the words between zero and the caller's to
// fill; marked dirty. -99 on failure (handle -1, words null).
int dmnewblk(int n, int16_t* handle, Pelword** words);
// The block's word 2 and its n - 3 data words; -99 when it cannot be loaded
// or does not start with PEBLKHD.
int dmblkdat(int handle, Pelword** words, int* count);
// The source block's words become the target block's content (the target's
// pieces take them at its next write-back); the buffer then holds the target,
// marked dirty. 0 or -99.
int dmcpyblk(int target, int source);
// Frees every piece of the block and drops its cache node. 0 or -99.
int dmfreblk(int handle);
// From a pointer to word 2 of a cached block: its handle and the owning item
// (the PEBLKEND parameter at the end of the item's chain of blocks). -99 when
// the header is not PEBLKHD or the block is not cached.
int dmblkown(Pelword* words, int16_t* owner, int16_t* handle);

// ---- words inside a cached block (words = word 2; indices count data words) -
// Removes count data words at index; the header count drops by count; marked
// dirty. -99 for a pointer that is not word 2 of a cached block, a negative
// count, a count that would remove every data word, or words outside the
// data. count 0: 0 at once.
int dmdelwrd(Pelword* words, int index, int count);
// Opens count data words at index (0 to n - 3) and fills them from the first
// count nodes of the list; the buffer grows as needed, so the block's words
// may move: reload the block afterwards. -99 (nothing changed) on refusal, a
// list shorter than count or a failed growth.
int dminswrd(Pelword* words, int index, int count, const Dmptnode* list);
// The element around a position: from data word position - 1 backward to the
// nearest opcode word (the element whose opcode stands at index i is found
// with position i + 1); its address and its length (the opcode word and its
// data words, counted within the first count words). -99 when no opcode word
// precedes.
int dmelmext(Pelword* words, int count, int position, Pelword** element, int* length);

// ---- items -----------------------------------------------------------------
// Adds the n points of the list as a new block of the component's kind-6
// items or of its definition's kind-17 parameter items on the layer: in front
// of the blocks of the owner's item on that layer, else as a new item at the
// end of the owner's chain. 0; -99 for n below 1, a list shorter than n, a
// kind other than 6, 7, 8 and 17, a layer outside 0 to 126, or a failure;
// kinds 7 and 8: 0, nothing done.
int dmnewpic(int kind, Cmprec* cmp, int n, const Dmptnode* list, int layer);
// Deletes the block (pointer to its word 2) of the component's kind-6 items
// or of its definition's kind-17 items, and its item when it was its only
// block. Kinds 7 and 8, and kind 17 without a definition: 0, nothing done.
// -99 when the block is not one of such an item, or on failure.
int dmdelblk(int kind, Cmprec* cmp, Pelword* words);
// Frees every block of the item and the item, lowers the item count, resets
// the walks that stood on it; *next gets its nxtpic. A negative item: 0.
int dmdelitm(int item, int16_t* next);
// Deletes a whole item chain from its first item. 0 or -99.
int dmdelits(int first);
// The first word with the opcode in the blocks of the component's kind-6 or
// kind-17 items (every layer when *layer is negative, else that layer): the
// layer, the block's data count, its word 2 and the word's index. -1 when not
// found or when name is not an empty text; -99 on failure.
int dmfndopc(int kind, const Cmprec* cmp, int opcode, const char* name, int* layer, int* count,
             Pelword** words, int* index);
// Removes the element found by dmfndopc when its opcode is 0x808e, 0x808f,
// 0x8090, 0x8091, 0x8092, 0x8094, PESSYM or PELPAIR: its whole block when it
// is all of the block's data, else its words. 0 when removed, -1 when no such
// element was found, -99 when the removal failed.
int dmdelopc(int kind, Cmprec* cmp, int opcode, const char* name, int layer);

// ---- temporary point lists -------------------------------------------------
// Appends a zeroed node holding (x, y) at the tail (the first node becomes the
// head). 0, -99 when no memory.
int dmaddpt(Dmptnode** head, int x, int y);
// Frees every node and empties the head. 0.
int dmfrepts(Dmptnode** head);

// S-expression trees for KRAVO's settings files (kravo.rul, kravo.cfg and
// their built-in defaults): a reader that builds a tree from a text file or
// from a text in memory, a writer that prints a tree with indentation, and the
// node operations the settings code needs.
//
// The reader is generic: the six syntax characters (open, close, quote,
// comment start, comment end, escape) are a parameter, and the character
// source is bound as a get routine. Trees are chains of nodes allocated from
// the far heap; the caller owns a tree and frees it with sxfree, also after a
// failed read (the part built so far is handed back).
#pragma once
#include <cstdint>

#include "platform/dos.h"

// Node tags.
enum : uint8_t {
  SX_INT = 0,    // 16-bit signed integer
  SX_REAL = 1,   // 32-bit real
  SX_PTR = 2,    // pointer
  SX_STR = 3,    // string or symbol
  SX_LIST = 4,   // list
  SX_EMPTY = 5,  // a fresh node
  SX_NULL = 6,   // what a null node reads as (sxtag)
};
// Node flag bits.
enum : uint8_t { SX_QUOTED = 0x01 };

// Read results.
enum : int {
  SX_OK = 0,
  SX_NOOPEN = -1,   // the file cannot be opened
  SX_NOCLOSE = -2,  // the file cannot be closed after a successful read
  SX_NOMEM = -3,    // memory ran out
  SX_NOTLIST = 1,   // the input does not start with an open parenthesis
  SX_EARLY = 2,     // the input ended inside a list (or nests too deep)
};

// Lists nest at most this deep; deeper input reads as malformed (SX_EARLY)
// rather than running the reader's recursion off the stack.
enum : int { SX_MAXDEPTH = 100 };

// One node of a tree, allocated zero-filled.
struct Sxnode {
  Sxnode* next;    // next node of the same list, null at the end
  uint8_t tag;     // SX_INT .. SX_EMPTY
  uint8_t flags;   // SX_QUOTED when the string was written in quotes
  union {
    int16_t i;     // SX_INT
    float r;       // SX_REAL
    void* p;       // SX_PTR
    char* s;       // SX_STR: NUL-terminated text in its own heap block
    Sxnode* l;     // SX_LIST: first element, null for an empty list
  } v;
};

// Reader state: the bound source, the syntax characters and the token buffer.
struct Sxreader {
  int (*get)(void* src);  // next raw character (0-255), -1 at the end
  void* src;              // the source's own state
  char syn[6];            // open, close, quote, comment start, comment end, escape
  char tok[80];           // the token read last, at most 79 characters
  int pend;               // a character pushed back after escape and comment rules, -2 none
};

// Indexes of the syntax characters in Sxreader::syn.
enum : int { SXS_OPEN = 0, SXS_CLOSE, SXS_QUOTE, SXS_CMTBEG, SXS_CMTEND, SXS_ESCAPE };

// Token codes of sxtoken.
enum : int { SXT_OPEN = 0, SXT_CLOSE = 1, SXT_ATOM = 2, SXT_QUOTED = 3, SXT_END = 4 };

// The tag of a node, SX_NULL for a null node.
inline uint8_t sxtag(const Sxnode* n) { return n ? n->tag : uint8_t{SX_NULL}; }

// ---- reading ---------------------------------------------------------------
// Reads one S-expression from a text file (opened "rt", closed in every case).
int sxrdfile(Sxnode** tree, const char* name, const char* syntax);
// The same over a NUL-terminated text; stops after the first complete
// S-expression.
int sxrdstr(Sxnode** tree, const char* text, const char* syntax);
// Binds a source and the syntax text to a reader.
void sxsyntax(Sxreader* rd, int (*get)(void*), void* src, const char* syntax);
// The common reader: the first token must open a list, which is read whole.
int sxread(Sxnode** tree, Sxreader* rd);
// One character after the escape and comment rules, -1 at the end.
int sxgetc(Sxreader* rd);
// The next token; its text (atoms and quoted strings) is left in rd->tok.
int sxtoken(Sxreader* rd);
// Classifies an atom's text: SX_INT with *ival, SX_REAL with *rval, or SX_STR.
uint8_t sxnumber(const char* text, int16_t* ival, float* rval);
// A node for an atom's text (integer, real or symbol); null when out of memory.
Sxnode* sxatom(const char* text);
// Fills a list from the reader up to its close token; depth counts the
// lists open around it, the root being 1.
int sxrdlist(Sxreader* rd, Sxnode* list, int depth);

// ---- writing ---------------------------------------------------------------
// Writes a tree into a text file. fmt: open character, close character, then
// the printf format of reals ("()%.3e "). The file is written under a
// temporary name of its own (the name, ".$" and a number; a new file, so
// that no file already there is touched) and takes the place of the old one
// in one rename only when complete. 0; -1 the file cannot be created; -2
// writing, closing or replacing failed (the old file is then left as it was).
int sxwrfile(const char* name, const Sxnode* tree, const char* fmt);
// 1 when a list holds a sub-list.
int sxhassub(const Sxnode* list);
// 1 when a string must be written in quotes to read back as itself.
int sxneedq(const char* text);

// ---- nodes -----------------------------------------------------------------
Sxnode* sxnew();                     // tag SX_EMPTY, null when out of memory
Sxnode* sxnewlst();                  // empty list
Sxnode* sxnewsym(const char* text);  // string node with a copy of text
char* sxstrdup(const char* text);    // copy in a heap block, null when out of memory
// Links node after elem, or first when elem is null. 0; -1 when list is not
// a list or node is null.
int sxlink(Sxnode* list, Sxnode* elem, Sxnode* node);
// Inserts node before elem, or at the end when elem is null. 0; -1 when list
// is not a list or node is null; -2 when elem is not in the list.
int sxinsert(Sxnode* list, Sxnode* elem, Sxnode* node);
// 1 when equal; *caseflag nonzero compares strings without regard to case.
int sxequal(const Sxnode* a, const Sxnode* b, const int16_t* caseflag);
// The node after the key in the first sub-list of the chain that starts with
// the string key; that sub-list is stored through sub. Null (and null
// stored) when there is none.
Sxnode* sxfind(Sxnode* chain, const char* key, const int16_t* caseflag, Sxnode** sub);
// Frees a node, the rest of its chain, its texts and lists. 0, or -1.
int sxfree(Sxnode* node);

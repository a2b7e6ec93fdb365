// KRAVO's rules sets and check passes: the two lists held for the whole run,
// read at start-up from kravo.rul and kravo.cfg (or, when a file is missing
// or not of the expected form, silently from the built-in text), changed by
// the editors and written back. A check pass names its rules set by name
// only; the check engine finds the rules of a pass through dcpsrule.
#pragma once
#include <cstdint>

// Rule values of a rules set, in file and keyword order.
enum : int {
  RL_PADSIZE = 0,   // PadSize: round pad size
  RL_ASYMPAD,       // AsymPadShort: nonround pad size
  RL_VIASIZE,       // ViaSize
  RL_WIREWIDTH,     // WireWidth: trace width
  RL_PADSPACE,      // PadSpace: pad to pad
  RL_PADWIRE,       // PadWireSpace: pad to trace
  RL_WIRESPACE,     // WireSpace: trace to trace
  RL_PADEDGE,       // PadEdgeSpace: pad to board edge
  RL_WIREEDGE,      // WireEdgeSpace: trace to board edge
  RL_COUNT,         // nine values
};

// One rules set (allocated zero-filled).
struct Rulesset {
  char name[16];           // up to 15 characters, NUL-terminated
  float rules[RL_COUNT];   // rules in database units, RL_ order
  int16_t unitflg;         // editor's unit: 0 inches, 1 millimetres (LinesAreWire)
  Rulesset* prev;          // previous rules set
  Rulesset* next;          // next rules set
};

// One layer name of a pass.
struct Layname {
  Layname* prev;   // previous layer name
  Layname* next;   // next layer name
  char name[8];    // up to 6 characters accepted, NUL-terminated
};

// One check pass (allocated zero-filled); the links come first.
struct Chkpass {
  Chkpass* prev;     // previous pass
  Chkpass* next;     // next pass
  char name[16];     // pass name, up to 15 characters
  char rsname[16];   // rules-set name, up to 15 characters
  Layname* lyfirst;  // first layer name
  Layname* lylast;   // last layer name
  int16_t lycount;   // layer names of the pass
};

// The rules-set list.
struct Rslist {
  Rulesset* first;  // first rules set
  Rulesset* last;   // last rules set
  int16_t count;    // rules sets
};
// The pass list.
struct Pslist {
  Chkpass* first;  // first pass
  Chkpass* last;   // last pass
  int16_t count;   // passes
};

extern Rslist dcrslist;  // every rules set, in file order
extern Pslist dcpllist;  // every check pass, in file order

// Rule keywords, RL_ order.
extern const char* const dcrlkeys[RL_COUNT];
// The syntax text of both files: parentheses, double quote, '%' comments, '\' escape.
extern const char dcsyntax[];
// The built-in text: the rules expression, then the pass expression.
extern const char dcdeftxt[];
// Where the pass expression starts in dcdeftxt.
extern const char* const dcdefcfg;

// ---- files -----------------------------------------------------------------
int dcrread(const char* name);   // 0, or -1 when nothing usable could be built
int dclread(const char* name);   // 0, or -1
// Fill the lists from a tree; 0, -1 not of the expected form, -2 out of
// memory. Both free the tree.
struct Sxnode;
int dcrparse(Sxnode* tree);
int dclparse(Sxnode* tree);
// Write the whole list; 0, -1 a node cannot be made or the file cannot be
// created, -2 writing, closing or replacing failed (the old file stays).
int dcrwrite(const char* name);
int dclwrite(const char* name);

// ---- rules sets ------------------------------------------------------------
Rulesset* dcrslcr();               // new zero-filled set at the end, or null
int dcrslde(Rulesset* rs);         // unlinks and frees; 0
Rulesset* dcrslnth(int n);         // n-th set from 0; null when n is not below the count
Rulesset* dcrslfnd(const char* name);  // first set of that exact name, or null
void dcrslfr();                    // deletes every set
// A value typed in the editor (inches for unit 0, millimetres for unit 1)
// as the nearest whole database unit.
float dcrtyped(double number, int16_t unit);

// ---- passes and layer names (out of memory stops the program) --------------
Chkpass* dclplcr();
void dclplde(Chkpass* pass);
Layname* dcldlcr(Chkpass* pass);
void dcldlde(Chkpass* pass, Layname* ly);
void dclplfr();
// The nine values of the pass's rules set, or null.
float* dcpsrule(const Chkpass* pass);

// ---- generic doubly linked lists over nodes with prev and next -------------
template <class T>
void lsappend(T** first, T** last, T* node) {
  node->prev = *last;
  node->next = nullptr;
  if (*last) (*last)->next = node;
  else *first = node;
  *last = node;
}

template <class T>
T* lsunlink(T** first, T** last, T* node) {
  if (!node) return nullptr;
  T* after = node->next;
  if (node->prev) node->prev->next = after;
  else *first = after;
  if (after) after->prev = node->prev;
  else *last = node->prev;
  node->prev = node->next = nullptr;
  return after;
}

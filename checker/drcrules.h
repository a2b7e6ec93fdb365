// The rules of the check pass in work, as the check engine reads them:
// getrules turns the nine values of the pass's rules set (rulptr) into the
// size rules, the five spacing rules, the 5 x 5 spacing table Sprules and its
// least and greatest entry. These are part of the engine state; the engine's
// reset (iniglobl) clears them and getrules fills them at the start of every
// pass.
#pragma once
#include <cstdint>

// Entity types of the spacing table's rows and columns.
enum : int { DRC_PAD = 0, DRC_VIA = 1, DRC_TRACE = 2, DRC_EDGE = 3, DRC_SHAPE = 4, DRC_NTYPES = 5 };

extern float* rulptr;     // the nine values of the pass's rules set (dcpsrule)
extern int16_t minpdi;    // least round pad size
extern int16_t minpsz;    // least nonround pad size
extern int16_t minvdi;    // least via size
extern int16_t minvsz;    // least via size (again)
extern int16_t mintrz;    // least trace width
extern int16_t pad2pad;   // pad to pad spacing
extern int16_t pad2lin;   // pad to trace spacing
extern int16_t lin2lin;   // trace to trace spacing
extern int16_t edg2pad;   // pad to board edge spacing
extern int16_t edg2lin;   // trace to board edge spacing
extern int16_t minsp;     // least of the five spacings
extern int16_t maxsp;     // greatest of the five spacings
extern uint8_t islintrc;  // 1: picture lines count as traces
// Least clearance between two entity types in database units, -1 when such
// pairs are not checked.
extern int16_t Sprules[DRC_NTYPES][DRC_NTYPES];

// Fills the rules above from rulptr; 0, or -1 (nothing changed) when rulptr
// is null.
int getrules();
// A rule value as the engine takes it: truncated toward zero, saturated to
// the 16-bit range (a non-number gives 0).
int16_t dcrltoi(float value);

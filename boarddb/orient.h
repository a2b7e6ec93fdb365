// Orientation transforms and degree trigonometry.
//
// A component's pins, pictures and origin are stored relative to its part
// definition; the orientation code in bits 0-2 of the component's `orient`
// byte turns them onto the board: bits 0-1 count quarter turns, each taking
// (x, y) to (-y, x), and bit 2 mirrors (x is negated before the turns).
// Coordinates are 16-bit and wrap as the programs' 16-bit arithmetic did.
// The sine and cosine of whole degrees come from a table of 90 single-precision
// values folded over the quadrants, so old arc records convert to exactly the
// points the programs computed.
#pragma once
#include <cstdint>

struct Cmprec;

// Orientation code bits.
enum : int {
  ORTURNS = 3,   // quarter turns, 0-3
  ORMIRROR = 4,  // mirror: x negated before turning
  ORCODE = 7,    // the code inside `orient`
};

// sin(k degrees) rounded to single precision, k = 0..89.
extern const float dmsintab[90];

// Turns (x, y) in place by orientation code 0-7; any other code leaves the
// point unchanged. Result 0.
int orrotxy(int16_t* x, int16_t* y, int code);

// Places a definition-relative point into the component's placement box
// (x1, y1)-(x2, y2): mirror is a flag (any non-zero value mirrors), turns 0-3;
// other turns give (0, 0). Result 0.
int orcmpxy(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int mirror, int turns,
            int16_t* x, int16_t* y);

// The orientation code of a component record (`orient` AND 7). Result 0.
int dmgetorn(const Cmprec* cmp, int* code);
// Stores an orientation code 0-7, keeping bits 3-7 of `orient`. Result 0.
int dmsetorn(Cmprec* cmp, int code);

// Sine and cosine of whole degrees, from the table above.
double dmsindeg(int16_t degrees);
double dmcosdeg(int16_t degrees);

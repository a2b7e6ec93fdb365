// The check engine's records on disk, read and written field by field
// through one little-endian codec: the error shape Gsp (11 bytes) and the
// error record Errdef (37 bytes) of DRCERF.TMP, with the routines that make
// error shapes, the error writer puterror with its limits per pass and per
// class, and maxermsg, the notice for a shape with too many errors.
#pragma once
#include <cstdint>

#include "checker/drcstate.h"

// ---- little-endian codec ---------------------------------------------------
inline int16_t drcget16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline int32_t drcget32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void drcput16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}
inline void drcput32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Entity types of the shape records beyond the spacing table's five.
enum : int { DRC_LINE = 6, DRC_IGNORED = 20 };

// Gsp, the error shape.
enum : int { GSPSIZE = 11 };
enum : uint8_t { GSP_CIRCLE = 0, GSP_LINE = 1, GSP_RECT = 2, GSP_FILLRECT = 4, GSP_ARC = 6 };
struct Gsp {
  uint8_t shptyp;   // 0 circle, 1 line, 2 rectangle outline, 4 filled rectangle, 6 arc
  uint16_t width;   // pen word: pen width in the high byte, 1 in the low byte for a spacing line
  int16_t sx, sy;   // start (centre, first end, or lower corner)
  int16_t ex, ey;   // end (radius and 0, second end, or upper corner)
};

// Errdef, the error record.
enum : int { ERRDEFSIZE = 37 };
enum : uint8_t { ERR_SIZE = 0, ERR_SPACE = 1 };
struct Errdef {
  int16_t count;     // running number in the pass, from 1
  uint8_t type;      // 0 SIZE, 1 SPACE
  int16_t value;     // the offending size, or the measured clearance
  uint8_t enttyp1;   // entity type of the first item
  Gsp shape1;        // its error shape
  uint8_t enttyp2;   // entity type of the second item (SPACE)
  Gsp shape2;        // its error shape (SPACE)
  int32_t id1;       // coordinate record of the first shape when it is an arc, else 0
  int32_t id2;       // likewise of the second
};

void gspput(uint8_t* p, const Gsp& g);
Gsp gspget(const uint8_t* p);
void errput(uint8_t* p, const Errdef& e);
Errdef errget(const uint8_t* p);

// ---- error shapes ------------------------------------------------------------
int mvcc2gsp(int16_t x, int16_t y, int16_t r, Gsp* g);  // thin circle
int mvcf2gsp(int16_t x, int16_t y, int16_t r, Gsp* g);  // filled circle
int mvln2gsp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w, Gsp* g);  // spacing line
int mvlf2gsp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w, Gsp* g);  // size line
int mvrc2gsp(const Drcwin& w, Gsp* g);  // rectangle outline
int mvrf2gsp(const Drcwin& w, Gsp* g);  // filled rectangle

// ---- errors --------------------------------------------------------------------
// Writes the record (count set here) to DRCERF.TMP: 0, or -1 when a limit
// refused it (its message into the message file, maxerror set).
int puterror(Errdef* e);
// The notice for a shape with too many spacing errors: its entity type and
// window. 0.
int maxermsg(uint8_t enttype, const Drcwin& window);

// The coordinate file DRCCRD.TMP of a pass: the exact geometry of every
// shape, addressed by byte offset (a record's id), written during the
// conversion and read through a 5120-byte window during the sweep. Records
// carry no kind marker: the shape record pointing at one says what it is.
// All values are signed 16-bit little-endian.
//   circle   6 bytes   centre x, y, radius
//   line    10 bytes   x1, y1, x2, y2, width
//   arc     16 bytes   centre x, y, 0, width, second point x, y, third point x, y
//   polygon            node count; per node type, count, xmin, ymin, xmax, ymax,
//                      then count points (polygon kinds) or the centre (circle kinds)
// Here too the remaining file-unit routines and the heap-block wrappers.
#pragma once
#include <cstdint>

struct Agnode;

enum : int { CIRRECSIZ = 6, LINRECSIZ = 10, ARCRECSIZ = 16, CRDWINSIZ = 5120, CRDARSIZ = 512 };

// ---- record bytes --------------------------------------------------------------
void crdcirc(uint8_t* p, int16_t x, int16_t y, int16_t r);
void crdline(uint8_t* p, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t w);
void crdarc(uint8_t* p, int16_t cx, int16_t cy, int16_t w, int16_t x2, int16_t y2, int16_t x3, int16_t y3);

// ---- records -----------------------------------------------------------------------
// Appends numbyte bytes to DRCCRD.TMP; *id = their offset. A short write
// stops the check. 0.
int putcoord(int32_t* id, const void* buffer, int32_t numbyte);
// numbyte bytes of the record at id, through the read window. 0.
int getcoord(int32_t id, void* buffer, int32_t numbyte);
// A polygon record of the shape list; *id = the offset of its node count. 0.
int putcrdpg(int32_t* id, const Agnode* list);
// The polygon record at id as a new shape list (free it with agfrplls). 0.
int getcrdpg(int32_t id, Agnode** list);
// numbyte bytes (at most 512) at id with DRCCRD.TMP closed: opened and
// closed again here. 0.
int getcrdar(int32_t id, void* buffer, int16_t numbyte);

// ---- file units ------------------------------------------------------------------
int16_t rwndfile(int16_t unit);  // to the start: 0, or -1
int16_t gendfile(int16_t unit);  // to the end: 0, or -1
// 0 when a file of that name exists, else -1.
int16_t exstfile(const char* name);
// Reads a 32-bit count in pieces of at most 32767 bytes: the total read, or -1.
int32_t lread(int16_t unit, void* buffer, int32_t lnbytes);

// ---- heap blocks -------------------------------------------------------------------
void* makespce(int32_t lnbytes);           // null when the heap is exhausted
int freespce(void* cp, int32_t lnbytes);   // the free's result

// The element opcodes that name the kinds of shape-list nodes and of markers
// in a database point list.
#pragma once
#include <cstdint>

enum : uint16_t {
  PEBLKLNK = 0x8004,  // block frame: next block of the item
  PEBLKEND = 0x8005,  // block frame: end of the item's list
  PEPOLY2 = 0x807C,   // polygon outline, second type
  PECIRCLE = 0x807D,  // circle
  PEPGVOID = 0x807E,  // polygon void
  PECIVOID = 0x807F,  // circle void
  PESHPEND = 0x8080,  // end of one shape
  PEPOLY = 0x80A3,    // polygon outline
};

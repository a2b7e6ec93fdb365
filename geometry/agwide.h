// Wide arithmetic shared by the AG library's modules (not for callers).
//
// The routines take 16-bit coordinates, but their differences need 17 bits and
// their products up to 35, so everything between the arguments and the result
// is carried in 32- and 64-bit integers. These helpers keep that in one place:
// the exact integer square root over 64 bits, the saturation of a distance to
// the 16-bit result, and a crossing test on 32-bit points that the ring tests
// need for ray ends that may fall outside the 16-bit range.
#pragma once
#include <cstdint>

namespace agw {

inline int64_t sq(int64_t v) { return v * v; }
inline int64_t absv(int64_t v) { return v < 0 ? -v : v; }

// Floor of the square root of a non-negative 64-bit value (0 for a negative).
int64_t isqrt(int64_t n);

// A non-negative 16-bit distance from a wide value: below 0 gives 0, above
// 32767 gives 32767.
inline int16_t dist16(int64_t v) {
  if (v < 0) return 0;
  if (v > 32767) return 32767;
  return static_cast<int16_t>(v);
}
// A 16-bit value from a wide one, held within the 16-bit range.
inline int16_t sat16(int64_t v) {
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return static_cast<int16_t>(v);
}
// Square root of a squared distance as a 16-bit distance.
inline int16_t sqdist16(int64_t s) { return dist16(isqrt(s)); }

// 1 when the boxes of segments (p1, p2) and (p3, p4) overlap, touching counts.
int bbls(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
         int32_t x3, int32_t y3, int32_t x4, int32_t y4);
// The crossing test of agcrsls (box test first) on 32-bit points.
int crsls(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
          int32_t x3, int32_t y3, int32_t x4, int32_t y4);
// Squared distance from P to segment (p1, p2) as agsqlspt computes it, on
// 32-bit points.
int64_t sqlspt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);

}  // namespace agw

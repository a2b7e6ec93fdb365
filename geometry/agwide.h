// Wide arithmetic shared by the AG library's modules (not for callers).
//
// The routines take 16-bit coordinates, but their differences need 17 bits and
// their products up to 35, so everything between the arguments and the result
// is carried in 32- and 64-bit integers. These helpers keep that in one place:
// the exact integer square root over 64 bits, the saturation of a distance to
// the 16-bit result, and a crossing test on 32-bit points that the ring tests
// need for ray ends that may fall outside the 16-bit range. They are inline,
// with inline forms of agptonls and agolsci, because the ring walks call them
// once per edge.
#pragma once
#include <cmath>
#include <cstdint>

namespace agw {

inline int64_t sq(int64_t v) { return v * v; }
inline int64_t absv(int64_t v) { return v < 0 ? -v : v; }

// Floor of the square root of a non-negative 64-bit value (0 for a negative).
// The double's square root is within one of the floor; the checks in
// unsigned 64 bits make it exact (and cannot overflow below 2^63).
inline int64_t isqrt(int64_t n) {
  if (n <= 0) return 0;
  uint64_t u = uint64_t(n);
  uint64_t r = uint64_t(std::sqrt(double(n)));
  while (r * r > u) r--;
  while ((r + 1) * (r + 1) <= u) r++;
  return int64_t(r);
}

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
inline int bbls(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  int32_t ax0 = x1 < x2 ? x1 : x2, ax1 = x1 < x2 ? x2 : x1;
  int32_t ay0 = y1 < y2 ? y1 : y2, ay1 = y1 < y2 ? y2 : y1;
  int32_t bx0 = x3 < x4 ? x3 : x4, bx1 = x3 < x4 ? x4 : x3;
  int32_t by0 = y3 < y4 ? y3 : y4, by1 = y3 < y4 ? y4 : y3;
  if (ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0) return 0;
  return 1;
}

// The crossing condition of agcrsls and agcrspt: D = u x v, N1 = u x w,
// N2 = v x w with u = P2 - P1, v = P4 - P3, w = P1 - P3; D and N2 go to the
// out-values when asked for.
inline int crosses(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                   int64_t* dout, int64_t* n2out) {
  int64_t ux = int64_t(x2) - x1, uy = int64_t(y2) - y1;
  int64_t vx = int64_t(x4) - x3, vy = int64_t(y4) - y3;
  int64_t wx = int64_t(x1) - x3, wy = int64_t(y1) - y3;
  int64_t d = ux * vy - uy * vx;
  int64_t n1 = ux * wy - uy * wx;
  int64_t n2 = vx * wy - vy * wx;
  if (dout) *dout = d;
  if (n2out) *n2out = n2;
  if (d >= 0) return 0 <= n1 && n1 <= d && 0 <= n2 && n2 <= d;
  return d <= n1 && n1 <= 0 && d <= n2 && n2 <= 0;
}

// The crossing test of agcrsls (box test first) on 32-bit points.
inline int crsls(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  if (!bbls(x1, y1, x2, y2, x3, y3, x4, y4)) return 0;
  return crosses(x1, y1, x2, y2, x3, y3, x4, y4, nullptr, nullptr);
}

// The squared distance from P to its foot on a segment where the foot lies
// inside (len > 0, 0 <= dot <= len), from the segment's differences (dx, dy)
// and P's from its start (lx, ly): in reals, truncated. sqlspt ends here;
// walks that know the foot lies inside call it directly.
[[gnu::always_inline]] inline int64_t sqfoot(int64_t dx, int64_t dy, int64_t lx, int64_t ly) {
  int64_t len = dx * dx + dy * dy;
  int64_t dot = dx * lx + dy * ly;
  double t = double(dot) / double(len);
  double ex = double(lx) - double(dx) * t;
  double ey = double(ly) - double(dy) * t;
  return static_cast<int64_t>(ex * ex + ey * ey);
}

// Squared distance from P to segment (p1, p2) as agsqlspt computes it, on
// 32-bit points: the squared distance to an end, or sqfoot.
inline int64_t sqlspt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  int64_t lx = int64_t(px) - x1, ly = int64_t(py) - y1;
  int64_t len = dx * dx + dy * dy;
  int64_t dot = dx * lx + dy * ly;
  if (len == 0 || dot < 0) return lx * lx + ly * ly;
  if (dot > len) return sq(int64_t(px) - x2) + sq(int64_t(py) - y2);
  return sqfoot(dx, dy, lx, ly);
}

// agptonls, inline for the ring walks: 1 the start, 2 the end, 3 inside an
// axis-parallel segment, 4 inside an oblique one, 5 not on the segment.
inline int ptonls(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t px, int16_t py) {
  if (px == x1 && py == y1) return 1;
  if (px == x2 && py == y2) return 2;
  if (px < (x1 < x2 ? x1 : x2) || px > (x1 < x2 ? x2 : x1) ||
      py < (y1 < y2 ? y1 : y2) || py > (y1 < y2 ? y2 : y1))
    return 5;
  if (x1 == x2 || y1 == y2) return 3;
  int64_t a = (int64_t(y2) - y1) * (int64_t(px) - x1);
  int64_t b = (int64_t(x2) - x1) * (int64_t(py) - y1);
  return a == b ? 4 : 5;
}

// agolsci, inline for the ring walks: the contact class of a segment and a
// circle (centre, diameter).
inline int olsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d) {
  int32_t h = (int32_t(d) + 1) >> 1;
  if (!bbls(cx - h, cy - h, cx + h, cy + h, x1, y1, x2, y2)) return 0;
  int64_t s = sqlspt(x1, y1, x2, y2, cx, cy);
  int64_t r = (int64_t(d) * d + 3) >> 2;
  if (s > r) return 0;
  if (s == r) return 1;
  if (sq(int64_t(x1) - cx) + sq(int64_t(y1) - cy) >= r) return 1;
  if (sq(int64_t(x2) - cx) + sq(int64_t(y2) - cy) < r) return 2;
  return 1;
}

}  // namespace agw

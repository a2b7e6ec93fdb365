// Orientation transforms and degree trigonometry: the point turns used to
// place a definition's points on the board and the table sine of whole degrees.
#include "boarddb/orient.h"

#include "boarddb/records.h"


// Nearest single-precision values of sin(k degrees); entry 30 is exactly 0.5.
const float dmsintab[90] = {
    0.0f,        0.0174524058f, 0.0348994955f, 0.0523359552f, 0.0697564706f, 0.0871557444f,
    0.104528464f, 0.121869341f, 0.139173105f, 0.156434461f, 0.173648179f, 0.190808997f,
    0.207911685f, 0.224951059f, 0.241921902f, 0.258819044f, 0.275637358f, 0.29237169f,
    0.309017003f, 0.325568169f, 0.342020154f, 0.35836795f,  0.37460658f,  0.390731126f,
    0.406736642f, 0.42261827f,  0.438371152f, 0.453990489f, 0.469471574f, 0.484809607f,
    0.5f,         0.515038073f, 0.529919267f, 0.544639051f, 0.559192896f, 0.57357645f,
    0.587785244f, 0.601815045f, 0.615661502f, 0.629320383f, 0.642787635f, 0.656059027f,
    0.669130623f, 0.681998372f, 0.694658399f, 0.707106769f, 0.719339788f, 0.7313537f,
    0.74314481f,  0.754709601f, 0.766044438f, 0.777145982f, 0.788010776f, 0.798635483f,
    0.809017003f, 0.819152057f, 0.829037547f, 0.838670552f, 0.848048091f, 0.857167304f,
    0.866025388f, 0.874619722f, 0.882947564f, 0.891006529f, 0.898794055f, 0.906307817f,
    0.91354543f,  0.920504868f, 0.927183867f, 0.933580399f, 0.939692616f, 0.945518553f,
    0.95105654f,  0.956304729f, 0.96126169f,  0.965925813f, 0.970295727f, 0.974370062f,
    0.978147626f, 0.981627166f, 0.98480773f,  0.987688363f, 0.990268052f, 0.992546141f,
    0.994521916f, 0.99619472f,  0.997564077f, 0.99862951f,  0.999390841f, 0.99984771f,
};

namespace {

// 16-bit wrap of a wide result, as the programs' int arithmetic gave it.
inline int16_t w16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// The table sine of a degree count taken wide, so that folding never
// overflows (the 16-bit entry points pass their values through here).
double sindeg32(int32_t a) {
  int s = a < 0 ? -1 : 1;
  int32_t b = (a < 0 ? -a : a) % 360;
  if (b > 180) s = -s;
  int32_t c = b % 180;
  if (c == 90) return s;
  if (c > 90) c = 180 - c;
  return s * static_cast<double>(dmsintab[c]);
}

}  // namespace

int orrotxy(int16_t* x, int16_t* y, int code) {
  if (code <= 0 || code > 7) return 0;
  int16_t px = *x, py = *y;
  if (code & ORMIRROR) px = w16(-int32_t{px});
  switch (code & ORTURNS) {
    case 1: *x = w16(-int32_t{py}); *y = px; break;
    case 2: *x = w16(-int32_t{px}); *y = w16(-int32_t{py}); break;
    case 3: *x = py; *y = w16(-int32_t{px}); break;
    default: *x = px; *y = py; break;
  }
  return 0;
}

int orcmpxy(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int mirror, int turns,
            int16_t* x, int16_t* y) {
  const int32_t X = *x, Y = *y;
  int32_t rx, ry;
  if (mirror == 0) {
    switch (turns) {
      case 0: rx = x1 + X; ry = y1 + Y; break;
      case 1: rx = x2 - Y; ry = y1 + X; break;
      case 2: rx = x2 - X; ry = y2 - Y; break;
      case 3: rx = x1 + Y; ry = y2 - X; break;
      default: rx = 0; ry = 0; break;
    }
  } else {
    switch (turns) {
      case 0: rx = x2 - X; ry = y1 + Y; break;
      case 1: rx = x2 - Y; ry = y2 - X; break;
      case 2: rx = x1 + X; ry = y2 - Y; break;
      case 3: rx = x1 + Y; ry = y1 + X; break;
      default: rx = 0; ry = 0; break;
    }
  }
  *x = w16(rx);
  *y = w16(ry);
  return 0;
}

int dmgetorn(const Cmprec* cmp, int* code) {
  *code = cmp->orient & ORCODE;
  return 0;
}

// The code is masked to its three bits: adding the mirror bit to a code that
// is already mirrored must not carry into bit 3, the "name shown" mark.
int dmsetorn(Cmprec* cmp, int code) {
  cmp->orient = static_cast<uint8_t>((cmp->orient & 0xF8) | (code & ORCODE));
  return 0;
}

double dmsindeg(int16_t degrees) { return sindeg32(degrees); }

// The 16-bit sum of the programs would wrap for angles above 32677; the wide
// sum keeps the true cosine there and is the same everywhere else.
double dmcosdeg(int16_t degrees) { return sindeg32(int32_t{degrees} + 90); }

// Polygon rings, polygons with voids and circles of the AG library (see
// agpoly.h). Every ring test starts with a box comparison; a test against a
// polygon with voids stops at the first void that decides it. Node kinds the
// library does not know behind an outline are reported on standard output and
// skipped, so a contact test never fails on them; agchkpg rejects such lists.
#include "geometry/agpoly.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/sys/sys.h"
#include "geometry/agwide.h"

using agw::sq;

// ---- node store ---------------------------------------------------------------

int agalnode(int16_t type, Agnode** node) {
  Agnode* n = static_cast<Agnode*>(sycalloc(1, sizeof(Agnode)));
  *node = n;
  if (!n) return -99;
  n->type = type;
  return 0;
}

int agalpnts(int n, int16_t** pts) {
  *pts = nullptr;
  if (n < 0) return -99;
  if (n == 0) return 0;  // nothing to hold: a null array, not a failure
  *pts = static_cast<int16_t*>(sycalloc(size_t(n), 2 * sizeof(int16_t)));
  return *pts ? 0 : -99;
}

static bool iscircle(int16_t type) { return type == PECIRCLE || type == PECIVOID; }

int agbbnode(Agnode* node) {
  const int16_t* p = node->points;
  if (iscircle(node->type)) {
    if (!p) return 0;
    node->xmin = agw::sat16(int32_t(p[0]) - node->count);
    node->xmax = agw::sat16(int32_t(p[0]) + node->count);
    node->ymin = agw::sat16(int32_t(p[1]) - node->count);
    node->ymax = agw::sat16(int32_t(p[1]) + node->count);
    return 0;
  }
  if (!p || node->count <= 0) return 0;
  node->xmin = node->xmax = p[0];
  node->ymin = node->ymax = p[1];
  for (int i = 1; i < node->count; i++) {
    int16_t x = p[2 * i], y = p[2 * i + 1];
    if (x < node->xmin) node->xmin = x;
    if (x > node->xmax) node->xmax = x;
    if (y < node->ymin) node->ymin = y;
    if (y > node->ymax) node->ymax = y;
  }
  return 0;
}

int agcpplls(const Agnode* list, Agnode** out) {
  *out = nullptr;
  Agnode** tail = out;
  for (const Agnode* s = list; s; s = s->next) {
    Agnode* n;
    if (agalnode(s->type, &n)) return -99;
    n->count = s->count;
    n->xmin = s->xmin;
    n->ymin = s->ymin;
    n->xmax = s->xmax;
    n->ymax = s->ymax;
    *tail = n;
    tail = &n->next;
    if (s->points) {
      int np = iscircle(s->type) ? 1 : s->count;
      if (np > 0) {
        if (agalpnts(np, &n->points)) return -99;
        for (int i = 0; i < 2 * np; i++) n->points[i] = s->points[i];
      }
    }
  }
  return 0;
}

int agfrplls(Agnode* list) {
  int rc = 0;
  while (list) {
    Agnode* next = list->next;
    if (list->points && syfree(list->points) != 0) rc = -99;
    if (syfree(list) != 0) rc = -99;
    list = next;
  }
  return rc;
}

int agfrpnts(int16_t* pts) {
  if (!pts) return -3;
  return syfree(pts) != 0 ? -99 : 0;
}

int agdlnode(Agnode* list, Agnode* node) {
  if (!list || !node) return -3;
  if (list == node) return -2;
  for (Agnode* p = list; p->next; p = p->next) {
    if (p->next == node) {
      p->next = node->next;
      return syfree(node) != 0 ? -99 : 0;
    }
  }
  return -1;
}

// ---- rings ----------------------------------------------------------------------

// Edge i of a ring: vertex i to vertex i + 1 (the last back to vertex 0).
// (The wrap is a comparison, not a division: these loops are the hot ones.)
#define NEXTV(n, i) ((i) + 1 == (n) ? 0 : (i) + 1)
#define EDGE(v, n, i) v[2 * (i)], v[2 * (i) + 1], v[2 * NEXTV(n, i)], v[2 * NEXTV(n, i) + 1]

int agptonpy(int16_t px, int16_t py, int n, const int16_t* v) {
  for (int i = 0; i < n; i++)
    if (agw::ptonls(EDGE(v, n, i), px, py) < 5) return 1;
  return 0;
}

int agptinpy(int16_t px, int16_t py, int n, const int16_t* v,
             int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  // The ray leaves the box along its shorter side, toward the origin, with a
  // sideways step of 1: it then passes no integer point besides P, so it can
  // never run through a vertex. Its end may lie outside the 16-bit range.
  int32_t w = int32_t(xmax) - xmin, h = int32_t(ymax) - ymin;
  int32_t rx, ry;
  if (w > h) {
    rx = int32_t(px) + 1;
    ry = py < 0 ? int32_t(py) + (h + 1) : int32_t(py) - (h + 1);
  } else {
    rx = px < 0 ? int32_t(px) + (w + 1) : int32_t(px) - (w + 1);
    ry = int32_t(py) + 1;
  }
  uint8_t hits = 0;  // only the parity matters
  for (int i = 0; i < n; i++)
    if (agw::crsls(px, py, rx, ry, EDGE(v, n, i))) hits++;
  return hits & 1;
}

static bool inbox(int32_t x, int32_t y, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  return x >= xmin && x <= xmax && y >= ymin && y <= ymax;
}

// ---- the circle walks ---------------------------------------------------------------
//
// agocipy and agdpyci place every vertex against a few lines at once, eight
// 16-bit lanes (four vertices' x and y) to a vector, and keep the answers as
// bit masks of up to 32 vertices, two bits a vertex: bit 2k for its x, bit
// 2k + 1 for its y. An edge's answers are those of its two ends (vertex k and
// k + 1, two bits on), and the masks tell without a branch per edge which few
// edges can matter; only those take the exact tests, the same tests the edges
// took one by one.
namespace {

// Sides of a box and a centre. A side beyond the 16-bit range is held at the
// range's end, where no coordinate lies strictly past it.
struct Vbox {
  int16_t xl, xh, yl, yh;  // the box
  int16_t cx, cy;          // the centre
  Vbox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int16_t x, int16_t y)
      : xl(agw::sat16(x0)), xh(agw::sat16(x1)), yl(agw::sat16(y0)), yh(agw::sat16(y1)), cx(x), cy(y) {}
};

// Bits 2k and 2k + 1 for vertex k of a run.
struct Vbits {
  uint64_t lo = 0;  // x < xl, y < yl: left of the box, below it
  uint64_t hi = 0;  // x > xh, y > yh: right of the box, above it
  uint64_t c = 0;   // x > cx, y > cy: right of the centre, above it
};

const uint64_t kEven = 0x5555555555555555u;  // the x bits

// One vertex's (x, y) pair as a 32-bit word.
inline int32_t pairword(const int16_t* v, int i) {
  int32_t w;
  std::memcpy(&w, v + 2 * i, sizeof w);
  return w;
}
inline int32_t pairof(int16_t x, int16_t y) { return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }

// The bits of cnt vertices from v, then of one more vertex given as its
// pair's word: vertices 0 to cnt (cnt below 32). Centre bits when asked.
template <bool Centre>
[[gnu::always_inline]] inline void vbits(const int16_t* v, int cnt, int32_t last, const Vbox& b, Vbits& o) {
#if defined(__SSE2__)
  const __m128i lo = _mm_set1_epi32(pairof(b.xl, b.yl)), hi = _mm_set1_epi32(pairof(b.xh, b.yh));
  const __m128i ce = _mm_set1_epi32(pairof(b.cx, b.cy));
  // Eight vertices from a (four) and e (four) at vertex at.
  auto put = [&](__m128i a, __m128i e, int at) {
    o.lo |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(lo, a), _mm_cmpgt_epi16(lo, e)))))
            << (2 * at);
    o.hi |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(a, hi), _mm_cmpgt_epi16(e, hi)))))
            << (2 * at);
    if constexpr (Centre)
      o.c |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(a, ce), _mm_cmpgt_epi16(e, ce)))))
             << (2 * at);
  };
  auto load = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 2 * at)); };
  int k = 0;
  for (; k + 8 <= cnt; k += 8) put(load(k), load(k + 4), k);
  if (cnt >= 7) {
    // The last seven (some again: their bits do not change) and the last
    // vertex in the top lane.
    put(load(cnt - 7), _mm_or_si128(_mm_srli_si128(load(cnt - 4), 4), _mm_slli_si128(_mm_cvtsi32_si128(last), 12)),
        cnt - 7);
  } else {
    // Fewer: the lanes past the last vertex hold it again.
    auto w = [&](int j) { return j < cnt ? pairword(v, j) : last; };
    put(_mm_set_epi32(w(3), w(2), w(1), w(0)), _mm_set_epi32(w(7), w(6), w(5), w(4)), 0);
    uint64_t keep = (uint64_t(4) << (2 * cnt)) - 1;  // vertices 0 to cnt
    o.lo &= keep, o.hi &= keep, o.c &= keep;
  }
#else
  for (int k = 0; k <= cnt; k++) {
    int16_t p[2];
    if (k < cnt) {
      p[0] = v[2 * k], p[1] = v[2 * k + 1];
    } else {
      std::memcpy(p, &last, sizeof p);
    }
    o.lo |= (uint64_t(p[0] < b.xl) | uint64_t(p[1] < b.yl) << 1) << (2 * k);
    o.hi |= (uint64_t(p[0] > b.xh) | uint64_t(p[1] > b.yh) << 1) << (2 * k);
    if constexpr (Centre) o.c |= (uint64_t(p[0] > b.cx) | uint64_t(p[1] > b.cy) << 1) << (2 * k);
  }
#endif
}

// The ring's edges in runs of up to 31: edge base + k is bit 2k. f(base, m,
// bits) gets each run (m edges, vertices 0 to m, vertex m the end of the
// run's last edge) and returns true to stop the walk.
const int kRun = 31;
template <bool Centre, class F>
bool eachrun(int n, const int16_t* v, const Vbox& b, F f) {
  for (int base = 0; base < n; base += kRun) {
    int m = n - base < kRun ? n - base : kRun;
    Vbits o;
    vbits<Centre>(v + 2 * base, m, pairword(v, base + m == n ? 0 : base + m), b, o);
    if (f(base, m, o)) return true;
  }
  return false;
}

// The x bits of the run's m edges (0 to m - 1).
inline uint64_t edgebits(int m) { return kEven & ((uint64_t(1) << (2 * m)) - 1); }

// An edge's box misses the box exactly when both ends lie beyond one of its
// sides: the run's edges whose boxes meet it (their x bits).
inline uint64_t meetbox(const Vbits& o, int m) {
  uint64_t off = (o.lo & (o.lo >> 2)) | (o.hi & (o.hi >> 2));
  return ~(off | (off >> 1)) & edgebits(m);
}

// The edge of an x bit.
inline int edgeat(uint64_t m) { return std::countr_zero(m) >> 1; }
inline int lowbit(uint64_t m) { return std::countr_zero(m); }

}  // namespace

int agoptpy(int16_t px, int16_t py, int n, const int16_t* v,
            int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  if (!inbox(px, py, xmin, ymin, xmax, ymax)) return 0;
  if (agptonpy(px, py, n, v)) return 1;
  return agptinpy(px, py, n, v, xmin, ymin, xmax, ymax) ? 2 : 0;
}

int agolspy(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int n, const int16_t* v,
            int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  if (!agxrtls(xmin, ymin, xmax, ymax, x1, y1, x2, y2)) return 0;
  for (int i = 0; i < n; i++)
    if (agxlsls(EDGE(v, n, i), x1, y1, x2, y2)) return 1;
  if (inbox(x1, y1, xmin, ymin, xmax, ymax) && inbox(x2, y2, xmin, ymin, xmax, ymax) &&
      agptinpy(x1, y1, n, v, xmin, ymin, xmax, ymax))
    return 2;
  return 0;
}

// Whether one of the edges base + k of the ring (the x bits of near) meets
// the circle. Kept out of line, taking its values whole: the walk calls it
// for few edges, and inline its exact test crowds the walk's registers.
// An edge whose line lies farther from the centre than the radius's square
// plus 3 (its perpendicular's square cross^2 / len, compared without the
// division; the reals' rounding lies far below the margin) is nearer the
// centre nowhere, so agolsci's squared distance exceeds the radius's square
// and the edge is passed over.
[[gnu::noinline]] static bool anymeets(int n, const int16_t* v, int16_t cx, int16_t cy, int16_t d, int base,
                                       uint64_t near) {
  const double far = double((int64_t(d) * d + 3) >> 2) + 3;
  for (; near; near &= near - 1) {
    int i = base + edgeat(near), j = NEXTV(n, i);
    const int64_t x1 = v[2 * i], y1 = v[2 * i + 1], dx = v[2 * j] - x1, dy = v[2 * j + 1] - y1;
    const double cr = double(dx * (cy - y1) - dy * (cx - x1));
    if (far * double(dx * dx + dy * dy) - cr * cr < 0) continue;
    if (agw::olsci(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], cx, cy, d) != 0) return true;
  }
  return false;
}

int agocipy(int16_t cx, int16_t cy, int16_t d, int n, const int16_t* v,
            int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  int32_t h = (int32_t(d) + 1) >> 1;
  if (!agw::bbls(xmin, ymin, xmax, ymax, cx - h, cy - h, cx + h, cy + h)) return 0;
  if (n <= 0) return 0;
  // One walk does both tests: an edge meeting the circle gives 1, else the
  // parity of the edges crossed by a ray from the centre tells whether the
  // centre lies inside. (agoptpy's on-the-outline test is left out: a centre
  // on an edge meets that edge, so the walk answers 1.) The ray of agptinpy
  // passes no integer point but the centre and ends outside the box, so its
  // parity is the even-odd rule, which the walk takes with the ray running
  // in +x, counting an edge that has one end above the centre and the other
  // not (the parity is the same; the centre, not on an edge, never lies on a
  // counted edge's line at the crossing). The answers do not depend on the
  // order of the edges.
  //
  // Only an edge whose box meets the circle's can meet the circle. Of the
  // edges with one end above the centre and the other not, one with both
  // ends right of the centre is crossed and one with neither is not (a
  // centre on such an edge meets it); only the rest take the cross product.
  const int32_t xl = cx - h < cx + h ? cx - h : cx + h, xh = cx - h < cx + h ? cx + h : cx - h;
  const int32_t yl = cy - h < cy + h ? cy - h : cy + h, yh = cy - h < cy + h ? cy + h : cy - h;
  const Vbox box(xl, yl, xh, yh, cx, cy);
  if (!inbox(cx, cy, xmin, ymin, xmax, ymax)) {  // the centre lies outside: the edges alone
    return eachrun<false>(n, v, box, [&](int base, int m, const Vbits& o) {
      const uint64_t near = meetbox(o, m);
      return near && anymeets(n, v, cx, cy, d, base, near);
    }) ? 1 : 0;
  }
  uint64_t odd = 0;  // only the parity matters
  bool met = eachrun<true>(n, v, box, [&](int base, int m, const Vbits& o) {
    const uint64_t near = meetbox(o, m);
    if (near && anymeets(n, v, cx, cy, d, base, near)) return true;
    // x bits: the ends' x bits differ, and both set; their y bits differ
    uint64_t xd = o.c ^ (o.c >> 2), xb = o.c & (o.c >> 2);
    uint64_t cross = (xd >> 1) & edgebits(m);
    odd ^= cross & xb;
    for (uint64_t e = cross & xd; e; e &= e - 1) {
      int i = base + edgeat(e), j = NEXTV(n, i);
      int64_t x1 = v[2 * i], y1 = v[2 * i + 1], x2 = v[2 * j], y2 = v[2 * j + 1];
      int64_t t = (cx - x1) * (y2 - y1) - (x2 - x1) * (cy - y1);
      odd ^= uint64_t((t < 0) == (y2 > y1));
    }
    return false;
  });
  if (met) return 1;
  return std::popcount(odd) & 1 ? 2 : 0;
}

int agopypy(int na, const int16_t* va, int16_t axmin, int16_t aymin, int16_t axmax, int16_t aymax,
            int nb, const int16_t* vb, int16_t bxmin, int16_t bymin, int16_t bxmax, int16_t bymax) {
  if (!agw::bbls(axmin, aymin, axmax, aymax, bxmin, bymin, bxmax, bymax)) return 0;
  for (int i = 0; i < nb; i++)
    if (agolspy(EDGE(vb, nb, i), na, va, axmin, aymin, axmax, aymax) != 0) return 1;
  if (na <= 0) return 0;
  return agoptpy(va[0], va[1], nb, vb, bxmin, bymin, bxmax, bymax);
}

int agopyci(int n, const int16_t* v, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax,
            int16_t cx, int16_t cy, int16_t d) {
  int32_t h = int32_t(d) >> 1;  // halved down here, unlike agocipy
  if (!agw::bbls(cx - h, cy - h, cx + h, cy + h, xmin, ymin, xmax, ymax)) return 0;
  bool out = false, in = false;
  for (int i = 0; i < n && !(out && in); i++) {
    int16_t dist = agdptpt(v[2 * i], v[2 * i + 1], cx, cy);
    if (dist >= h) out = true;
    if (dist <= h) in = true;
  }
  if (out && in) return 1;
  if (in) return 2;
  return agocipy(cx, cy, d, n, v, xmin, ymin, xmax, ymax) != 0 ? 1 : 0;
}

// The least squared distance from (cx, cy) to the ring's vertices. When
// feet is given, a ring of at most 64 vertices whose differences all fit in
// 16 bits also gets bit i of *feet set for each edge i whose nearest point to
// the centre lies inside it (as agw::sqlspt decides), and true is returned.
// The cross products (dx * ly - dy * lx) and squared lengths of those edges
// go to cr[i] and len[i], and the floor of the least's square root to *root.
static bool leastend(int n, const int16_t* v, int16_t cx, int16_t cy, int64_t* least, uint64_t* feet,
                     int32_t* cr, int32_t* len, int64_t* root) {
  int i = 0;
#if defined(__SSE2__)
  // Four edges to a vector: the differences in 16 bits, the dot products
  // and sums of squares in 32 (each at most 2 * 32767^2 in size). The
  // differences are taken saturated; one at an end of the range (perhaps
  // cut short, or -32768) sends the ring to the wide walk below.
  const __m128i c = _mm_set1_epi32(int32_t(uint16_t(cx)) | int32_t(uint32_t(uint16_t(cy)) << 16));
  const __m128i zero = _mm_setzero_si128();
  const __m128i neg = _mm_set1_epi32(int32_t(0xffff0001));
  __m128i lo = _mm_set1_epi32(INT32_MAX), dmin = zero, dmax = zero;
  uint64_t fm = 0;
  const bool marks = n <= 64;
  auto take = [&](__m128i a, __m128i b, int at) {
    __m128i l = _mm_subs_epi16(c, a), e = _mm_subs_epi16(b, a);
    dmin = _mm_min_epi16(dmin, _mm_min_epi16(l, e)), dmax = _mm_max_epi16(dmax, _mm_max_epi16(l, e));
    __m128i s = _mm_madd_epi16(l, l);
    __m128i gt = _mm_cmpgt_epi32(lo, s);
    lo = _mm_or_si128(_mm_and_si128(gt, s), _mm_andnot_si128(gt, lo));
    if (marks) {
      __m128i dot = _mm_madd_epi16(e, l), sq = _mm_madd_epi16(e, e);
      __m128i end = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(zero, dot), _mm_cmpgt_epi32(dot, sq)),
                                 _mm_cmpeq_epi32(sq, zero));
      fm |= uint64_t(~_mm_movemask_ps(_mm_castsi128_ps(end)) & 15) << at;
      // (ly, lx) times (1, -1): dx * ly - dy * lx from one more product
      __m128i r = _mm_mullo_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(l, 0xb1), 0xb1), neg);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + at), _mm_madd_epi16(e, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(len + at), sq);
    }
  };
  for (; i + 5 <= n; i += 4)
    take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 2 * i)),
         _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 2 * i + 2)), i);
  if (n >= 4) {
    // The last four edges, the last back to vertex 0 (those taken already
    // again: the least and the bits do not change).
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 2 * (n - 4)));
    take(a, _mm_or_si128(_mm_srli_si128(a, 4), _mm_slli_si128(_mm_cvtsi32_si128(pairword(v, 0)), 12)), n - 4);
  } else {  // one to three edges; the lanes past them are points at vertex 0
    int32_t w0 = pairword(v, 0);
    auto w = [&](int j) { return j < n ? pairword(v, j) : w0; };
    take(_mm_set_epi32(w(3), w(2), w(1), w(0)), _mm_set_epi32(w(4), w(3), w(2), w(1)), 0);
  }
  if (!_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(_mm_set1_epi16(-32766), dmin),
                                       _mm_cmpgt_epi16(dmax, _mm_set1_epi16(32766))))) {
    // The lanes' roots beside their least: the least of correctly rounded
    // roots is the root of the least, and its integer part is exact (as
    // sqrt36 below).
    __m128d rt = _mm_min_pd(_mm_sqrt_pd(_mm_cvtepi32_pd(lo)),
                            _mm_sqrt_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0x0e))));
    rt = _mm_min_sd(rt, _mm_unpackhi_pd(rt, rt));
    *root = int64_t(_mm_cvtsd_f64(rt));
    __m128i h = _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2));
    __m128i gt = _mm_cmpgt_epi32(lo, h);
    lo = _mm_or_si128(_mm_and_si128(gt, h), _mm_andnot_si128(gt, lo));
    h = _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1));
    gt = _mm_cmpgt_epi32(lo, h);
    lo = _mm_or_si128(_mm_and_si128(gt, h), _mm_andnot_si128(gt, lo));
    *least = _mm_cvtsi128_si32(lo);
    *feet = fm;
    return marks;
  }
  i = 0;
#endif
  (void)feet, (void)cr, (void)len;
  *root = 0;  // (read only for a marked ring)
  int64_t best = INT64_MAX;
  for (; i < n; i++) {
    int64_t s = sq(int64_t(v[2 * i]) - cx) + sq(int64_t(v[2 * i + 1]) - cy);
    if (s < best) best = s;
  }
  *least = best;
  return false;
}

// The floor of the square root of 0 <= s < 2^36 (a squared distance of
// 17-bit differences): the double's square root is rounded correctly and
// lies below the next integer by more than the doubles' spacing there, so
// its integer part is exact.
static int64_t sqrt36(int64_t s) { return int64_t(std::sqrt(double(s))); }

int16_t agdpyci(int n, const int16_t* v, int16_t cx, int16_t cy, int16_t d) {
  // The least agdlsci over the edges without a square root per edge: an edge
  // starting outside gives sqrt(S) - r, rising with its squared distance S,
  // so only the least S counts; an edge with both ends inside gives r -
  // sqrt(M), falling with the farther end's squared distance M, so only the
  // greatest M counts; an edge leaving the circle gives 0, the least there is.
  if (n <= 0) return AGDMAX;
  const int64_t rr = (int64_t(d) * d + 3) >> 2;  // (d^2 + 3) / 4, never negative
  const int64_t r = (int64_t(d) + 1) / 2;
  // First the ends: when some vertex lies inside and some outside, an edge
  // of the ring leaves the circle; else every vertex lies inside (the
  // greatest gives M) or every one outside (the least bounds the least S).
  int64_t least;
  uint64_t feet;
  alignas(16) int32_t crs[64], lens[64];
  int64_t rootleast;
  const bool marked = leastend(n, v, cx, cy, &least, &feet, crs, lens, &rootleast);
  if (least <= rr) {
    int64_t most = 0;
    for (int i = 0; i < n; i++) {
      int64_t s = sq(int64_t(v[2 * i]) - cx) + sq(int64_t(v[2 * i + 1]) - cy);
      if (s > rr) return 0;
      if (s > most) most = s;
    }
    return agw::dist16(r - sqrt36(most));
  }
  // All outside. An edge whose nearest point to the centre is an end gives
  // that end's S, no less than the least; only an edge with its foot inside
  // can give less, and only when its perpendicular's square (cross^2 / len,
  // compared without the division, with a margin of 2 for the reals'
  // rounding) lies below the least found so far plus 1.
  int64_t leastS = least;
  if (marked) {
    // The least end's root was taken beside the least: most often no foot
    // comes nearer.
#if defined(__GNUC__) && defined(__x86_64__)
    asm("" : "+r"(rootleast));  // taken there, not where it is used
#endif
    double lim = double(leastS) + 2;
    for (; feet; feet &= feet - 1) {
      int i = lowbit(feet);
      double cr = crs[i];
      if (lim * double(lens[i]) - cr * cr >= 0) {
        int j = NEXTV(n, i);
        const int64_t x1 = v[2 * i], y1 = v[2 * i + 1];
        int64_t s = agw::sqfoot(v[2 * j] - x1, v[2 * j + 1] - y1, cx - x1, cy - y1);
        if (s < leastS) leastS = s, lim = double(leastS) + 2;
      }
    }
    return agw::dist16((leastS == least ? rootleast : sqrt36(leastS)) - r);
  }
  // Else (a ring of more than 64 vertices, or differences beyond 16 bits)
  // an edge giving less than the least has its nearest point closer than
  // sqrt(least) (plus the reals' rounding, far below 1), inside the box of
  // half side isqrt(least) + 2 round the centre, so only the edges whose
  // boxes meet that box take the exact test.
  const int64_t hb = int64_t(std::sqrt(double(least))) + 2;  // never below isqrt(least) + 2
  const Vbox box(int64_t(cx) - hb, int64_t(cy) - hb, int64_t(cx) + hb, int64_t(cy) + hb, cx, cy);
  eachrun<false>(n, v, box, [&](int base, int m, const Vbits& o) {
    for (uint64_t e = meetbox(o, m); e; e &= e - 1) {
      int i = base + edgeat(e), j = NEXTV(n, i);
      int64_t s = agw::sqlspt(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], cx, cy);
      if (s < leastS) leastS = s;
    }
    return false;
  });
  return agw::dist16(sqrt36(leastS) - r);
}

// ---- polygons with voids -------------------------------------------------------------

static int16_t voiddiam(const Agnode* node) { return agw::sat16(2 * int32_t(node->count)); }

// The two lines printed for a node kind the tests do not know.
static void unknownvoid(const char* who, const Agnode* node, const char* tail) {
  pffprintf(pfstdout(), "In %s: void type %d not supported.\n", who, int(node->type));
  pffputs(tail, pfstdout());
}

int agoptpg(int16_t px, int16_t py, const Agnode* list) {
  if (!list) return 0;
  int r = agoptpy(px, py, list->count, list->points, list->xmin, list->ymin, list->xmax, list->ymax);
  for (const Agnode* vd = list->next; r == 2 && vd; vd = vd->next) {
    int c;
    if (vd->type == PEPGVOID) {
      c = agoptpy(px, py, vd->count, vd->points, vd->xmin, vd->ymin, vd->xmax, vd->ymax);
    } else if (vd->type == PECIVOID) {
      c = agoptci(px, py, vd->points[0], vd->points[1], voiddiam(vd));
    } else {
      unknownvoid("agoptpg", vd, "Void ignored.");
      continue;
    }
    if (c == 2) r = 0;
    else if (c == 1) r = 1;
  }
  return r;
}

int agolspg(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Agnode* list) {
  if (x1 == x2 && y1 == y2) return agoptpg(x1, y1, list);
  if (!list) return 0;
  int r = agolspy(x1, y1, x2, y2, list->count, list->points, list->xmin, list->ymin, list->xmax,
                  list->ymax);
  for (const Agnode* vd = list->next; r == 2 && vd; vd = vd->next) {
    int c;
    if (vd->type == PEPGVOID) {
      c = agolspy(x1, y1, x2, y2, vd->count, vd->points, vd->xmin, vd->ymin, vd->xmax, vd->ymax);
    } else if (vd->type == PECIVOID) {
      c = agolsci(x1, y1, x2, y2, vd->points[0], vd->points[1], voiddiam(vd));
    } else {
      unknownvoid("agolspg", vd, "Void ignored.\n");
      continue;
    }
    if (c == 2) r = 0;
    else if (c == 1) r = 1;
  }
  return r;
}

int agocipg(int16_t cx, int16_t cy, int16_t d, const Agnode* list) {
  if (!list) return 0;
  int r = agocipy(cx, cy, d, list->count, list->points, list->xmin, list->ymin, list->xmax, list->ymax);
  for (const Agnode* vd = list->next; r == 2 && vd; vd = vd->next) {
    int c;
    if (vd->type == PEPGVOID) {
      c = agocipy(cx, cy, d, vd->count, vd->points, vd->xmin, vd->ymin, vd->xmax, vd->ymax);
    } else if (vd->type == PECIVOID) {
      c = agocici(cx, cy, d, vd->points[0], vd->points[1], voiddiam(vd));
    } else {
      unknownvoid("agocipg", vd, "Void ignored.\n");
      continue;
    }
    if (c == 2) r = 0;
    else if (c == 1) r = 1;
  }
  return r;
}

// Walks the voids of `holes` while r stays 2, testing ring `a` against each.
static int walkvoids(int r, const Agnode* a, const Agnode* holes) {
  for (const Agnode* vd = holes->next; r == 2 && vd; vd = vd->next) {
    int c;
    if (vd->type == PEPGVOID) {
      c = agopypy(a->count, a->points, a->xmin, a->ymin, a->xmax, a->ymax,
                  vd->count, vd->points, vd->xmin, vd->ymin, vd->xmax, vd->ymax);
    } else if (vd->type == PECIVOID) {
      c = agopyci(a->count, a->points, a->xmin, a->ymin, a->xmax, a->ymax,
                  vd->points[0], vd->points[1], voiddiam(vd));
    } else {
      unknownvoid("agopgpg", vd, "Void ignored.\n");
      continue;
    }
    if (c == 2) r = 0;
    else if (c == 1) r = 1;
  }
  return r;
}

int agopgpg(const Agnode* p, const Agnode* q) {
  if (!p || !q) return 0;
  int r = agopypy(p->count, p->points, p->xmin, p->ymin, p->xmax, p->ymax,
                  q->count, q->points, q->xmin, q->ymin, q->xmax, q->ymax);
  if (r == 2) return walkvoids(r, p, q);
  if (r == 1) {
    r = agopypy(q->count, q->points, q->xmin, q->ymin, q->xmax, q->ymax,
                p->count, p->points, p->xmin, p->ymin, p->xmax, p->ymax);
    r = walkvoids(r, q, p);
    if (r == 2) r = 1;  // Q inside P, in no void: they touch
  }
  return r;
}

// ---- circles -------------------------------------------------------------------------

int agoptci(int16_t px, int16_t py, int16_t cx, int16_t cy, int16_t d) {
  int64_t s = sq(int64_t(px) - cx) + sq(int64_t(py) - cy);
  int64_t r = (int64_t(d) * d + 3) / 4;
  if (s < r) return 2;
  if (s == r) return 1;
  return 0;
}

// Distance between two centres, unsaturated.
static int64_t centres(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return agw::isqrt(sq(int64_t(x1) - x2) + sq(int64_t(y1) - y2));
}

int agocici(int16_t c1x, int16_t c1y, int16_t d1, int16_t c2x, int16_t c2y, int16_t d2) {
  int32_t h1 = (int32_t(d1) + 1) >> 1, h2 = (int32_t(d2) + 1) >> 1;
  if (!agw::bbls(c1x - h1, c1y - h1, c1x + h1, c1y + h1, c2x - h2, c2y - h2, c2x + h2, c2y + h2))
    return 0;
  int64_t dist = centres(c2x, c2y, c1x, c1y);
  if ((int32_t(d1) + d2) >> 1 < dist) return 0;
  if (dist < (int32_t(d2) - d1) >> 1) return 2;
  return 1;
}

int16_t agdcici(int16_t c1x, int16_t c1y, int16_t d1, int16_t c2x, int16_t c2y, int16_t d2) {
  int64_t dist = centres(c2x, c2y, c1x, c1y);
  int64_t g = dist - (int32_t(d1) + d2) / 2;
  if (g > 0) return agw::dist16(g);
  g = agw::absv(int32_t(d2) - d1) / 2 - dist;
  if (g > 0) return agw::dist16(g);
  return 0;
}

int16_t agdlsci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d) {
  int64_t rr = (int64_t(d) * d + 3) / 4;
  int64_t r = (int64_t(d) + 1) / 2;
  int64_t s1 = sq(int64_t(x1) - cx) + sq(int64_t(y1) - cy);
  int64_t s2 = sq(int64_t(x2) - cx) + sq(int64_t(y2) - cy);
  if (s1 > rr) {
    // A segment that enters the circle crosses its outline: distance 0.
    return agw::dist16(agw::isqrt(agw::sqlspt(x1, y1, x2, y2, cx, cy)) - r);
  }
  if (s2 > rr) return 0;
  return agw::dist16(r - agw::isqrt(s1 > s2 ? s1 : s2));
}

int16_t agdrtci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d) {
  const int16_t v[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
  return agdpyci(4, v, cx, cy, d);
}

int agobxci(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t cx, int16_t cy, int16_t d) {
  int n = (x1 != x2) + (y1 != y2);
  if (n == 0) return agoptci(x1, y1, cx, cy, d);
  if (n == 1) return agolsci(x1, y1, x2, y2, cx, cy, d);
  const int16_t v[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
  return agopyci(4, v, x1, y1, x2, y2, cx, cy, d);
}

// ---- validity ------------------------------------------------------------------------

int agfoldpt(int16_t px, int16_t py, int16_t qx, int16_t qy, int16_t rx, int16_t ry) {
  int64_t ax = int64_t(px) - qx, ay = int64_t(py) - qy;
  int64_t bx = int64_t(rx) - qx, by = int64_t(ry) - qy;
  return ax * by - ay * bx == 0 && ax * bx + ay * by >= 0;
}

int agchkpy(int n, const int16_t* v, int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax) {
  if (n < 3) return 1;
  int16_t x0 = v[0], y0 = v[1], x1 = v[0], y1 = v[1];
  for (int j = 0; j < n; j++) {
    int16_t x = v[2 * j], y = v[2 * j + 1];
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
    int q = (j + 1) % n, r = (j + 2) % n;
    if (agfoldpt(x, y, v[2 * q], v[2 * q + 1], v[2 * r], v[2 * r + 1])) {
      *xmin = x0, *ymin = y0, *xmax = x1, *ymax = y1;
      return 2;
    }
  }
  *xmin = x0, *ymin = y0, *xmax = x1, *ymax = y1;
  for (int k = 0; k <= n - 3; k++)
    for (int m = k + 2; m < n; m++) {
      if (k == 0 && m == n - 1) continue;  // shares vertex 0
      if (agxlsls(EDGE(v, n, k), EDGE(v, n, m))) return 2;
    }
  return 0;
}

namespace {
// One void as agchkpg sees it: a ring with its own box, or a circle.
struct Voidv {
  const Agnode* node;
  int16_t xmin, ymin, xmax, ymax;
};
}  // namespace

static void ringbox(const Agnode* n, Voidv* b) {
  b->node = n;
  b->xmin = b->xmax = n->count > 0 ? n->points[0] : 0;
  b->ymin = b->ymax = n->count > 0 ? n->points[1] : 0;
  for (int i = 1; i < n->count; i++) {
    int16_t x = n->points[2 * i], y = n->points[2 * i + 1];
    if (x < b->xmin) b->xmin = x;
    if (x > b->xmax) b->xmax = x;
    if (y < b->ymin) b->ymin = y;
    if (y > b->ymax) b->ymax = y;
  }
}

// Contact of void a with void b as step 4 of agchkpg tests it.
static int voidpair(const Voidv& a, const Voidv& b) {
  const Agnode* p = a.node;
  const Agnode* q = b.node;
  bool pc = p->type == PECIVOID, qc = q->type == PECIVOID;
  if (!pc && !qc)
    return agopypy(p->count, p->points, a.xmin, a.ymin, a.xmax, a.ymax,
                   q->count, q->points, b.xmin, b.ymin, b.xmax, b.ymax);
  if (!pc && qc)
    return agocipy(q->points[0], q->points[1], voiddiam(q), p->count, p->points,
                   a.xmin, a.ymin, a.xmax, a.ymax);
  if (pc && !qc)
    return agocipy(p->points[0], p->points[1], voiddiam(p), q->count, q->points,
                   b.xmin, b.ymin, b.xmax, b.ymax);
  return agocici(p->points[0], p->points[1], voiddiam(p), q->points[0], q->points[1], voiddiam(q));
}

int agchkpg(const Agnode* list) {
  if (!list) return AGPGFEW;
  Voidv out;
  int rc = agchkpy(list->count, list->points, &out.xmin, &out.ymin, &out.xmax, &out.ymax);
  if (rc) return rc;
  out.node = list;
  // Each void must be a circle or a valid ring.
  for (const Agnode* vd = list->next; vd; vd = vd->next) {
    if (vd->type == PECIVOID) {
      if (!vd->points) return AGPGBADVOID;
      continue;
    }
    int16_t a, b, c, e;
    if (vd->type != PEPGVOID || agchkpy(vd->count, vd->points, &a, &b, &c, &e) != 0)
      return AGPGBADVOID;
  }
  // Each void inside the outline, clear of its edges.
  for (const Agnode* vd = list->next; vd; vd = vd->next) {
    int c;
    if (vd->type == PEPGVOID) {
      Voidv b;
      ringbox(vd, &b);
      c = agopypy(vd->count, vd->points, b.xmin, b.ymin, b.xmax, b.ymax,
                  list->count, list->points, out.xmin, out.ymin, out.xmax, out.ymax);
    } else {
      c = agocipy(vd->points[0], vd->points[1], voiddiam(vd), list->count, list->points,
                  out.xmin, out.ymin, out.xmax, out.ymax);
    }
    if (c == 0) return AGPGVOIDOUT;
    if (c == 1) return AGPGVOIDCUT;
  }
  // Voids clear of each other.
  for (const Agnode* p = list->next; p; p = p->next) {
    Voidv a;
    if (p->type == PEPGVOID) ringbox(p, &a); else a.node = p;
    for (const Agnode* q = p->next; q; q = q->next) {
      Voidv b;
      if (q->type == PEPGVOID) ringbox(q, &b); else b.node = q;
      if (voidpair(a, b) != 0) return AGPGVOIDS;
    }
  }
  return AGPGOK;
}

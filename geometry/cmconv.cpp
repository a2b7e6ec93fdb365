// Point-list conversion, moves, turns, extents and the aperture list (see
// cmconv.h). The reader takes each polygon's points in one pass into a
// growing scratch array, so it never goes back into a block it has left: a
// block loaded to follow a link may push the earlier one out of the cache.
#include "geometry/cmconv.h"

#include <cmath>
#include <cstring>

#include "boarddb/blocks.h"
#include "boarddb/orient.h"
#include "console/sys/sys.h"
#include "geometry/agwide.h"

// ---- reading point lists ---------------------------------------------------------

// The record at the cursor, following block links; -99 past the bound or
// when a linked block cannot be had.
static int peek(Cmcursor* cur, Pelword* rec) {
  for (;;) {
    if (!cur->words || cur->pos >= cur->avail) return -99;
    Pelword w = cur->words[cur->pos];
    if (w.first != PEBLKLNK) {
      *rec = w;
      return 0;
    }
    if (++cur->links > CMMAXLNK) return -99;
    Pelword* next = nullptr;
    int count = 0;
    if (dmblkdat(w.second, &next, &count) != 0 || !next || count < 0) return -99;
    cur->words = next;
    cur->avail = count + 1;  // the new block's end word
    cur->pos = 0;
  }
}

// A record whose x is -32000 or less is a marker (its x an opcode).
static bool ismarker(const Pelword& w) { return w.first <= -32000; }

static void turn(int orient, int16_t* x, int16_t* y) {
  if (orient != 0) orrotxy(x, y, orient);
}

static int append(Agnode** list, Agnode* node) {
  Agnode** tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return 0;
}

int cmrdpoly(Cmcursor* cur, int orient, int16_t kind, Agnode** list, int* count) {
  int16_t* scratch = nullptr;
  int n = 0, room = 0;
  Pelword rec;
  for (;;) {
    if (peek(cur, &rec) != 0) {
      syfree(scratch);
      return -99;
    }
    if (ismarker(rec)) break;
    if (n == 32767) {  // more vertices than a node can count
      syfree(scratch);
      return -99;
    }
    if (n == room) {
      int more = room ? 2 * room : 64;
      if (more > 32767) more = 32767;
      int16_t* bigger = static_cast<int16_t*>(symalloc(size_t(more) * 2 * sizeof(int16_t)));
      if (!bigger) {
        syfree(scratch);
        return -99;
      }
      if (n) std::memcpy(bigger, scratch, size_t(n) * 2 * sizeof(int16_t));
      syfree(scratch);
      scratch = bigger;
      room = more;
    }
    scratch[2 * n] = rec.first;
    scratch[2 * n + 1] = rec.second;
    n++;
    cur->pos++;
  }
  Agnode* node = nullptr;
  int16_t* pts = nullptr;
  if (agalpnts(n, &pts) != 0 || agalnode(kind, &node) != 0) {
    syfree(scratch);
    syfree(pts);
    return -99;
  }
  for (int i = 0; i < n; i++) {
    pts[2 * i] = scratch[2 * i];
    pts[2 * i + 1] = scratch[2 * i + 1];
    turn(orient, &pts[2 * i], &pts[2 * i + 1]);
  }
  syfree(scratch);
  node->count = int16_t(n);
  node->points = pts;
  agbbnode(node);
  append(list, node);
  *count += n;
  return 0;
}

int cmrdcvds(Cmcursor* cur, int orient, int16_t kind, Agnode** list, int* count) {
  Pelword rec;
  for (;;) {
    if (peek(cur, &rec) != 0) return -99;
    if (ismarker(rec)) return 0;
    int16_t cx = rec.first, cy = rec.second;
    cur->pos++;
    if (peek(cur, &rec) != 0 || ismarker(rec)) return -99;
    int16_t radius = rec.first;
    cur->pos++;
    Agnode* node = nullptr;
    if (agalnode(kind, &node) != 0) return -99;
    if (agalpnts(1, &node->points) != 0) {
      syfree(node);
      return -99;
    }
    turn(orient, &cx, &cy);
    node->points[0] = cx;
    node->points[1] = cy;
    node->count = radius;
    agbbnode(node);
    append(list, node);
    *count += 2;
  }
}

int cmppl2pl(const Pelword* list, int avail, int orient, Agnode** out, int* count, Cmplpos* pos) {
  *out = nullptr;
  *count = 0;
  if (pos) pos->links = 0, pos->next = 0;
  if (!list) return 0;
  Cmcursor cur{list, avail, 0, 0};
  int16_t kind = PEPOLY;
  int rc = 0;
  bool readpoly = true;
  for (;;) {
    if (readpoly && (rc = cmrdpoly(&cur, orient, kind, out, count)) != 0) break;
    Pelword m;
    if ((rc = peek(&cur, &m)) != 0) break;
    if (m.first == PEBLKEND) break;  // end of the list, not counted
    bool poly = m.first == PEPOLY || m.first == PEPOLY2 || m.first == PEPGVOID;
    if (!poly && m.first != PECIVOID && m.first != PESHPEND) {
      rc = -99;  // a marker of another kind
      break;
    }
    cur.pos++;
    (*count)++;
    if (m.first == PESHPEND) break;
    if (poly) {
      kind = m.first;
      readpoly = true;
    } else {
      if ((rc = cmrdcvds(&cur, orient, PECIVOID, out, count)) != 0) break;
      readpoly = false;
    }
  }
  if (pos) {
    pos->links = int16_t(cur.links);
    pos->next = int16_t(cur.pos);
  }
  return rc;
}

// ---- moves and turns ----------------------------------------------------------------

namespace {
double angcos = 1, angsin = 0;  // the current rotation angle's cosine and sine
}  // namespace

int cmsetang(int16_t degrees) {
  if (degrees == 0) {
    angcos = 1;
    angsin = 0;
    return 0;
  }
  double rad = degrees * 3.141593 / 180;
  angcos = std::cos(rad);
  angsin = std::sin(rad);
  return 0;
}

void cmrotpt(int16_t* x, int16_t* y) {
  double px = *x, py = *y;
  *x = agw::sat16(static_cast<int64_t>(px * angcos - py * angsin));
  *y = agw::sat16(static_cast<int64_t>(px * angsin + py * angcos));
}

int cmmvnode(Agnode* node, int16_t dx, int16_t dy, int turn) {
  int n = 0;
  if (node->type == PEPOLY2 || node->type == PEPGVOID || node->type == PEPOLY) n = node->count;
  else if (node->type == PECIRCLE || node->type == PECIVOID) n = 1;
  if (!node->points) n = 0;
  for (int i = 0; i < n; i++) {
    int16_t* p = node->points + 2 * i;
    if (turn) cmrotpt(&p[0], &p[1]);
    p[0] = static_cast<int16_t>(p[0] + dx);  // 16-bit moves, as the board's arithmetic
    p[1] = static_cast<int16_t>(p[1] + dy);
  }
  agbbnode(node);
  return 0;
}

int cmmvplls(Agnode* list, int16_t dx, int16_t dy, int turn) {
  if (!list || (dx == 0 && dy == 0 && !turn)) return 0;
  for (Agnode* n = list; n; n = n->next) cmmvnode(n, dx, dy, turn);
  return 0;
}

// ---- extents ---------------------------------------------------------------------------

int cmextpt(Netrec* net, int16_t x, int16_t y) {
  if (!net) return 0;
  if (x < net->xmin) net->xmin = x;
  if (y < net->ymin) net->ymin = y;
  if (x > net->xmax) net->xmax = x;
  if (y > net->ymax) net->ymax = y;
  return 0;
}

int16_t cmextls(int16_t* xmin, int16_t* ymin, int16_t* xmax, int16_t* ymax,
                int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  for (int k = 0; k < 2; k++) {
    int16_t x = k ? x2 : x1, y = k ? y2 : y1;
    if (x < *xmin) *xmin = x;
    if (y < *ymin) *ymin = y;
    if (x > *xmax) *xmax = x;
    if (y > *ymax) *ymax = y;
  }
  return *ymax;
}

// ---- the aperture list --------------------------------------------------------------------

// The board's parameter items: layer 126 of its definition's kind-17 items.
static int findapl(Cmprec** board, Pelword** words, int* count, int* index) {
  if (dmgetcmp(0, board) != 0 || !*board) return -99;
  int layer = 126;
  return dmfndopc(17, *board, PECAPLS, "", &layer, count, words, index);
}

int cmgtapls(Pelword** element) {
  if (!element) return -1;
  Cmprec* board = nullptr;
  Pelword* words = nullptr;
  int count = 0, index = 0;
  int rc = findapl(&board, &words, &count, &index);
  if (rc != 0) return rc;
  *element = words + index;
  return 0;
}

int cmdelapl() {
  Cmprec* board = nullptr;
  Pelword* words = nullptr;
  int count = 0, index = 0;
  int rc = findapl(&board, &words, &count, &index);
  if (rc == -1) return -1;
  if (rc != 0) return -99;
  int n = words[index].second;
  int len = n / 2 + n % 2 + 1;  // two 16-bit values to a word, and the opcode word
  if (len == count) rc = dmdelblk(17, board, words);
  else rc = dmdelwrd(words, index, len);
  return rc == 0 ? 0 : -99;
}

// ---- the rectangle drawer ----------------------------------------------------------------

namespace {
Cmlinehook linehook = nullptr;  // KRAVO's line hook, none by default
}  // namespace

void cmsetlin(Cmlinehook hook) { linehook = hook; }

int cmdrwrct(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dx, int16_t dy,
             int16_t a, int16_t b, int16_t c) {
  int16_t p[4][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
  for (auto& q : p) {
    cmrotpt(&q[0], &q[1]);
    q[0] = static_cast<int16_t>(q[0] + dx);
    q[1] = static_cast<int16_t>(q[1] + dy);
  }
  if (!linehook) return 0;
  for (int k = 0; k < 4; k++) {
    const int16_t* s = p[k];
    const int16_t* e = p[(k + 1) % 4];
    linehook(s[0], s[1], e[0], e[1], a, b, c);
  }
  return 0;
}

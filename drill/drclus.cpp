// Hole clustering: the holes of one tool grouped bottom-up into a tree of
// small clusters. Each pass sorts the nodes along the primary axis, grows
// one cluster at a time from the first remaining node by a window around its
// box, caps every cluster at the clustering constant and replaces it by one
// node at the mean of its members; the window adapts from pass to pass until
// one root remains.
//
// The window, the extents and the distances are 32-bit, so holes spread over
// the whole 16-bit range neither wrap the window negative nor stall a pass.
//
// Nodes come from an arena of blocks (symalloc): a tool's nodes are given
// back together when the next block is read, so a node freed by the walk
// costs nothing and a failed pass leaks nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/sys/sys.h"
#include "drill/breskan.h"

namespace {

constexpr size_t kChunk = 4096;  // nodes per arena block

struct Drarena {
  std::vector<Drpoint*> blocks;  // blocks in use, each kChunk nodes
  size_t used = 0;               // nodes handed out of the last block
};
Drarena arena;

// Primary and secondary key of a node on an axis.
inline int32_t key1(const Drpoint* n, int axis) { return axis ? n->y : n->x; }
inline int32_t key2(const Drpoint* n, int axis) { return axis ? n->x : n->y; }
// a strictly before b in sort order.
inline bool before(const Drpoint* a, const Drpoint* b, int axis) {
  if (key1(a, axis) != key1(b, axis)) return key1(a, axis) < key1(b, axis);
  return key2(a, axis) < key2(b, axis);
}

struct Box {
  int32_t xmin, xmax, ymin, ymax;
  explicit Box(const Drpoint* n) : xmin(n->x), xmax(n->x), ymin(n->y), ymax(n->y) {}
  void grow(const Drpoint* n) {
    xmin = std::min<int32_t>(xmin, n->x);
    xmax = std::max<int32_t>(xmax, n->x);
    ymin = std::min<int32_t>(ymin, n->y);
    ymax = std::max<int32_t>(ymax, n->y);
  }
  int32_t extent() const { return std::max(xmax - xmin, ymax - ymin); }
  int32_t max1(int axis) const { return axis ? ymax : xmax; }
  bool inside(const Drpoint* n, int32_t w) const {
    return n->x >= xmin - w && n->x <= xmax + w && n->y >= ymin - w && n->y <= ymax + w;
  }
};

// A cluster node at the mean of the members (32-bit sums, toward zero).
int drcentr(Drpoint* members, Drpoint** node) {
  int64_t sx = 0, sy = 0, n = 0;
  for (Drpoint* m = members; m; m = m->next) {
    sx += m->x;
    sy += m->y;
    n++;
  }
  if (drcrepnt(static_cast<int16_t>(sx / n), static_cast<int16_t>(sy / n), node) != 0) return -99;
  (*node)->child = members;
  return 0;
}

// Links a vector of nodes into a list in its order.
Drpoint* chain(const std::vector<Drpoint*>& v) {
  for (size_t i = 0; i + 1 < v.size(); i++) v[i]->next = v[i + 1];
  if (v.empty()) return nullptr;
  v.back()->next = nullptr;
  return v.front();
}

int32_t drmindst(const std::vector<Drpoint*>& group, const Drpoint* n) {
  int32_t best = 65534;
  for (const Drpoint* g : group) {
    const int32_t d = std::max(std::abs(int32_t(n->x) - g->x), std::abs(int32_t(n->y) - g->y));
    best = std::min(best, d);
  }
  return best;
}

// Exactly clus members chosen from the collection (list order, seed first);
// the others are left in rest, in their order.
std::vector<Drpoint*> drgrpnn(std::vector<Drpoint*>& coll, int clus, int axis, Box* box) {
  std::vector<Drpoint*> group{coll.front()};
  std::vector<Drpoint*> rest(coll.begin() + 1, coll.end());
  *box = Box(coll.front());
  while (static_cast<int>(group.size()) < clus && !rest.empty()) {
    size_t pick = rest.size();
    int32_t best = 65534;
    for (size_t i = 0; i < rest.size(); i++) {
      const Drpoint* n = rest[i];
      if (key1(n, axis) > box->max1(axis)) break;
      if (!box->inside(n, 0)) continue;
      const int32_t d = drmindst(group, n);
      if (d < best) {
        best = d;
        pick = i;
      }
    }
    if (pick == rest.size()) {
      best = 65534;
      for (size_t i = 0; i < rest.size(); i++) {
        const Drpoint* n = rest[i];
        const int32_t mx = std::min(std::abs(n->x - box->xmax), std::abs(n->x - box->xmin));
        const int32_t my = std::min(std::abs(n->y - box->ymax), std::abs(n->y - box->ymin));
        const int32_t d = std::max(mx, my);
        if (d < best) {
          best = d;
          pick = i;
        }
      }
      // Nothing measures below the cap only across nearly the whole 16-bit
      // range: the first remaining node then joins, so the group fills.
      if (pick == rest.size()) pick = 0;
    }
    Drpoint* n = rest[pick];
    rest.erase(rest.begin() + static_cast<long>(pick));
    group.push_back(n);
    box->grow(n);
  }
  coll = std::move(rest);
  return group;
}

// Puts the nodes (sort order) back into the sorted list; a list node keeps
// its place before a collected node of equal keys.
void drmerge(const std::vector<Drpoint*>& nodes, Drpoint** list, int axis) {
  Drpoint** at = list;
  for (Drpoint* n : nodes) {
    while (*at && !before(n, *at, axis)) at = &(*at)->next;
    n->next = *at;
    *at = n;
    at = &n->next;
  }
}

// One cluster from the head of the sorted list into the front of the new list.
int drmkone(Drpoint** list, Drpoint** newlist, int clus, int32_t window, int axis, int32_t* largest) {
  Drpoint* seed = *list;
  *list = seed->next;
  seed->next = nullptr;
  Box box(seed);
  std::vector<Drpoint*> coll{seed};
  // Window collection: the walk stops past the box on the primary axis.
  for (Drpoint** at = list; *at;) {
    Drpoint* n = *at;
    if (box.inside(n, window)) {
      *at = n->next;
      n->next = nullptr;
      coll.push_back(n);
      box.grow(n);
      continue;
    }
    if (key1(n, axis) > box.max1(axis) + window) break;
    at = &n->next;
  }
  Drpoint* node = nullptr;
  if (coll.size() == 1) {
    node = seed;
  } else if (static_cast<int>(coll.size()) <= clus) {
    if (drcentr(chain(coll), &node) != 0) return -99;
  } else {
    std::vector<Drpoint*> group = drgrpnn(coll, clus, axis, &box);
    if (drcentr(chain(group), &node) != 0) return -99;
    drmerge(coll, list, axis);
  }
  node->next = *newlist;
  *newlist = node;
  *largest = std::max(*largest, box.extent());
  return 0;
}

int count(const Drpoint* l) {
  int n = 0;
  for (; l; l = l->next) n++;
  return n;
}

}  // namespace

// Gives back every node handed out (the nodes of the block read last).
void drarreset() {
  for (Drpoint* b : arena.blocks) syfree(b);
  arena.blocks.clear();
  arena.used = 0;
}

int drcrepnt(int16_t x, int16_t y, Drpoint** node) {
  if (arena.blocks.empty() || arena.used == kChunk) {
    void* b = symalloc(kChunk * sizeof(Drpoint));
    if (!b) {
      drerrlog("drcrepnt", "memory allocation error", -99);
      return -99;
    }
    arena.blocks.push_back(static_cast<Drpoint*>(b));
    arena.used = 0;
  }
  Drpoint* n = arena.blocks.back() + arena.used++;
  *n = Drpoint{x, y, nullptr, nullptr};
  *node = n;
  return 0;
}

int drprepnd(Drpoint* node, Drpoint** list) {
  node->next = *list;
  *list = node;
  return 0;
}

int drrvslst(Drpoint** list) {
  Drpoint* r = nullptr;
  for (Drpoint* n = *list; n;) {
    Drpoint* next = n->next;
    n->next = r;
    r = n;
    n = next;
  }
  *list = r;
  return 0;
}

void drqsort(int dir, int16_t* rows, int first, int last, int words, int nkeys, const int* keys) {
  std::vector<int16_t> pivot(static_cast<size_t>(words)), tmp(static_cast<size_t>(words));
  auto row = [&](int i) { return rows + static_cast<ptrdiff_t>(i) * words; };
  auto cmp = [&](const int16_t* a, const int16_t* b) {
    for (int k = 0; k < nkeys; k++) {
      if (a[keys[k]] != b[keys[k]]) {
        const int c = a[keys[k]] < b[keys[k]] ? -1 : 1;
        return dir == -1 ? -c : c;
      }
    }
    return 0;
  };
  auto swap = [&](int i, int j) {
    std::copy(row(i), row(i) + words, tmp.data());
    std::copy(row(j), row(j) + words, row(i));
    std::copy(tmp.data(), tmp.data() + words, row(j));
  };
  while (last > first) {
    if (last - first == 1) {
      if (cmp(row(first), row(last)) > 0) swap(first, last);
      return;
    }
    const int mid = first + (last - first) / 2;
    if (cmp(row(mid), row(first)) < 0) swap(mid, first);
    if (cmp(row(last), row(first)) < 0) swap(last, first);
    if (cmp(row(last), row(mid)) < 0) swap(last, mid);
    std::copy(row(mid), row(mid) + words, pivot.data());
    int i = first, j = last;
    while (i <= j) {
      while (cmp(row(i), pivot.data()) < 0) i++;
      while (cmp(row(j), pivot.data()) > 0) j--;
      if (i <= j) {
        if (i != j) swap(i, j);
        i++;
        j--;
      }
    }
    // The smaller part first; the larger one by the loop.
    if (j - first < last - i) {
      drqsort(dir, rows, first, j, words, nkeys, keys);
      first = i;
    } else {
      drqsort(dir, rows, i, last, words, nkeys, keys);
      last = j;
    }
  }
}

int drsrtpts(Drpoint** list, int axis) {
  const int n = count(*list);
  if (n > DRMAXROWS) {
    drerrlog("drsrtpts", "memory allocation error", -99);
    return -99;
  }
  std::vector<Drpoint*> nodes;
  nodes.reserve(static_cast<size_t>(n));
  std::vector<int16_t> rows;
  rows.reserve(static_cast<size_t>(n) * 3);
  for (Drpoint* p = *list; p; p = p->next) {
    rows.push_back(p->x);
    rows.push_back(p->y);
    rows.push_back(static_cast<int16_t>(nodes.size()));
    nodes.push_back(p);
  }
  const int keys[2] = {axis ? 1 : 0, axis ? 0 : 1};
  if (n > 1) drqsort(1, rows.data(), 0, n - 1, 3, 2, keys);
  std::vector<Drpoint*> sorted(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) sorted[static_cast<size_t>(i)] = nodes[static_cast<size_t>(rows[3 * i + 2])];
  *list = chain(sorted);
  return 0;
}

int drmkclus(Drpoint** list, int clus, int32_t window, int axis, Drpoint** root) {
  if (!*list || !(*list)->next) {
    *root = *list;
    return 0;
  }
  int32_t largest = window;
  int previous = 0;
  while ((*list)->next) {
    if (drsrtpts(list, axis) != 0) return -99;
    Drpoint* newlist = nullptr;
    while (*list) {
      if (drmkone(list, &newlist, clus, window, axis, &largest) != 0) return -99;
      if (*list && drprogrs() == -2) return -2;
    }
    *list = newlist;
    const int now = count(newlist);
    if (now == previous) window = static_cast<int32_t>(static_cast<double>(window) * 1.1);
    else window = static_cast<int32_t>(static_cast<double>(largest) * 0.6);
    previous = now;
  }
  *root = *list;
  return 0;
}

void DRDMPPTS(const char* title, const Drpoint* first, const Drpoint* end) {
  Pfile* o = pfstdout();
  pffprintf(o, " DRDMPPTS: %s\n", title);
  pffprintf(o, " x    y    primitive \n");
  const Drpoint* p = first;
  for (; p && p != end; p = p->next) pffprintf(o, "   %d %d %d\n", p->x, p->y, p->child ? 0 : 1);
  if (end) pffprintf(o, "   %d %d %d\n", end->x, end->y, end->child ? 0 : 1);
  pffprintf(o, "  \n");
}

// The spanning tree of agspan.h. Group membership, the live groups and the
// chosen edges are bit sets. The candidate edges form a min-heap keyed on the
// length alone, with two children per position and ties kept in place, so the
// choice among equal lengths -- and with it the links drawn and their order
// -- is fixed by the heap's layout. Lengths are kept 32-bit: two far points
// may be more than 32767 apart in Manhattan length.
#include "geometry/agspan.h"

#include "console/sys/sys.h"

namespace {

// A candidate connection between rows i and j (i > j).
struct Edge {
  int32_t len;  // |x_i - x_j| + |y_i - y_j|
  int16_t i, j;
};

void swapedge(Edge* e, int a, int b) {
  Edge t = e[a];
  e[a] = e[b];
  e[b] = t;
}

// Sifts position p down a heap of size n: a child replaces its parent only
// when strictly shorter, the left child tested before the right.
void siftdown(Edge* e, int n, int p) {
  for (;;) {
    int best = p, l = 2 * p + 1, r = 2 * p + 2;
    if (l < n && e[l].len < e[best].len) best = l;
    if (r < n && e[r].len < e[best].len) best = r;
    if (best == p) return;
    swapedge(e, p, best);
    p = best;
  }
}

int32_t iabs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

Aglinks* agminspn(const int16_t* rows, int n, int xcol, int ycol, int gcol, int stride) {
  if (n < 0 || n > AGSPMAXN || (n > 0 && !rows)) return nullptr;
  const int nedges = n * (n - 1) / 2;
  bool fail = false;
  int16_t* label = static_cast<int16_t*>(sycalloc(size_t(n) + 1, sizeof(int16_t)));
  Bitset** members = static_cast<Bitset**>(sycalloc(size_t(n) + 1, sizeof(Bitset*)));
  Edge* edges = static_cast<Edge*>(sycalloc(size_t(nedges) + 1, sizeof(Edge)));
  Bitset* chosen = nullptr;
  Bitset* live = nullptr;
  Aglinks* result = nullptr;
  int ngroups = 0, ne = 0;
  auto at = [&](int row, int col) { return rows[size_t(row) * stride + col]; };
  if (!label || !members || !edges) { fail = true; goto done; }

  // Grouping: numbered groups first, then one new group per negative row.
  for (int i = 0; i < n; i++) {
    int g = at(i, gcol);
    if (g < 0) continue;
    if (g >= n) { fail = true; goto done; }
    label[i] = int16_t(g);
    if (!members[g]) {
      if (!(members[g] = bsalloc(n))) { fail = true; goto done; }
      ngroups++;
    }
    bsset(members[g], i);
  }
  for (int i = 0; i < n; i++) {
    if (at(i, gcol) >= 0) continue;
    int g = ngroups++;
    if (g >= n || members[g]) { fail = true; goto done; }  // numbers left a gap
    if (!(members[g] = bsalloc(n))) { fail = true; goto done; }
    label[i] = int16_t(g);
    bsset(members[g], i);
  }
  chosen = bsalloc(nedges);
  live = bsalloc(ngroups);
  if (!chosen || !live) { fail = true; goto done; }
  for (int g = 0; g < ngroups; g++) bsset(live, g);

  // Candidate edges between rows of different raw groups.
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++) {
      int gi = at(i, gcol), gj = at(j, gcol);
      if (gi == gj && gi >= 0) continue;
      edges[ne].len = iabs(int32_t(at(i, xcol)) - at(j, xcol)) + iabs(int32_t(at(i, ycol)) - at(j, ycol));
      edges[ne].i = int16_t(i);
      edges[ne].j = int16_t(j);
      ne++;
    }
  for (int p = ne - 1; p >= 0; p--) siftdown(edges, ne, p);

  // Take the shortest remaining edge to the end of the heap; keep it when it
  // joins two groups.
  for (int size = ne; bscount(live) > 1;) {
    if (size == 0) { fail = true; goto done; }
    swapedge(edges, 0, size - 1);
    size--;
    siftdown(edges, size, 0);
    const Edge& e = edges[size];
    int gi = label[e.i], gj = label[e.j];
    if (gi == gj) continue;
    if (!bsclr(live, gj)) { fail = true; goto done; }
    for (int r = 0; r < n; r++)
      if (bstest(r, members[gj])) label[r] = int16_t(gi);
    bsor(members[gi], members[gi], members[gj]);
    if (!bsset(chosen, size)) { fail = true; goto done; }
  }

  // The links in ascending edge position.
  {
    result = static_cast<Aglinks*>(sycalloc(1, sizeof(Aglinks)));
    if (!result) { fail = true; goto done; }
    int count = bscount(chosen);
    result->count = int16_t(count);
    if (count > 0) {
      result->links = static_cast<int16_t*>(sycalloc(size_t(count) * 4, sizeof(int16_t)));
      if (!result->links) { fail = true; goto done; }
      int k = 0;
      for (int p = 0; p < ne; p++) {
        if (!bstest(p, chosen)) continue;
        int16_t* l = result->links + 4 * k++;
        l[0] = at(edges[p].i, xcol);
        l[1] = at(edges[p].i, ycol);
        l[2] = at(edges[p].j, xcol);
        l[3] = at(edges[p].j, ycol);
      }
    }
  }

done:
  if (members)
    for (int g = 0; g < n; g++)
      if (members[g] && bsfree(members[g]) != 0) fail = true;
  if (chosen && bsfree(chosen) != 0) fail = true;
  if (live && bsfree(live) != 0) fail = true;
  if (label) syfree(label);
  if (members) syfree(members);
  if (edges) syfree(edges);
  if (fail && result) {
    if (result->links) syfree(result->links);
    syfree(result);
    result = nullptr;
  }
  return result;
}

// Tests of the spanning tree: the cases of its heap order, the failures, and a
// brute-force twin (Prim over all pairs of rows) on random point groups.
#include "geometry/agspan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "console/sys/sys.h"
#include "platform/dos.h"

namespace {

struct Links {
  Aglinks* r;
  explicit Links(Aglinks* p) : r(p) {}
  ~Links() {
    if (r) {
      if (r->links) syfree(r->links);
      syfree(r);
    }
  }
  std::vector<int16_t> at(int k) const { return {r->links + 4 * k, r->links + 4 * k + 4}; }
};

// Rows of (x, y, group) with stride 3.
Aglinks* span(const std::vector<int16_t>& rows) {
  return agminspn(rows.data(), int(rows.size() / 3), 0, 1, 2, 3);
}

TEST(Agminspn, ThreeGroupsLongestFirst) {
  Links l(span({0, 0, 0, 10, 0, 1, 0, 5, 2}));
  ASSERT_NE(l.r, nullptr);
  EXPECT_EQ(l.r->zero, 0);
  ASSERT_EQ(l.r->count, 2);
  EXPECT_EQ(l.at(0), (std::vector<int16_t>{10, 0, 0, 0}));
  EXPECT_EQ(l.at(1), (std::vector<int16_t>{0, 5, 0, 0}));
}

TEST(Agminspn, EqualLengthsFollowTheHeap) {
  // All three pairs are 2 apart: the root of the built heap, (1, 0), is
  // extracted first and so listed last.
  Links l(span({0, 0, -1, 2, 0, -1, 1, 1, -1}));
  ASSERT_NE(l.r, nullptr);
  ASSERT_EQ(l.r->count, 2);
  EXPECT_EQ(l.at(0), (std::vector<int16_t>{1, 1, 2, 0}));
  EXPECT_EQ(l.at(1), (std::vector<int16_t>{2, 0, 0, 0}));
}

TEST(Agminspn, SharedGroupsGetNoEdge) {
  // Two groups of three rows: one link, the shortest cross pair.
  Links l(span({0, 0, 0, 1, 0, 0, 2, 0, 0, 9, 0, 1, 12, 3, 1, 30, 0, 1}));
  ASSERT_NE(l.r, nullptr);
  ASSERT_EQ(l.r->count, 1);
  EXPECT_EQ(l.at(0), (std::vector<int16_t>{9, 0, 2, 0}));
  // One group, one row, no rows: nothing to link.
  Links one(span({0, 0, 0, 5, 5, 0}));
  ASSERT_NE(one.r, nullptr);
  EXPECT_EQ(one.r->count, 0);
  EXPECT_EQ(one.r->links, nullptr);
  Links single(span({4, 4, -1}));
  ASSERT_NE(single.r, nullptr);
  EXPECT_EQ(single.r->count, 0);
  Links empty(agminspn(nullptr, 0, 0, 1, 2, 3));
  ASSERT_NE(empty.r, nullptr);
  EXPECT_EQ(empty.r->count, 0);
}

TEST(Agminspn, OtherStrideAndColumns) {
  // Rows (group, pad, y, x).
  const std::vector<int16_t> rows = {0, 99, 0, 0, 1, 99, 0, 10, 2, 99, 5, 0};
  Links l(agminspn(rows.data(), 3, 3, 2, 0, 4));
  ASSERT_NE(l.r, nullptr);
  ASSERT_EQ(l.r->count, 2);
  EXPECT_EQ(l.at(0), (std::vector<int16_t>{10, 0, 0, 0}));
  EXPECT_EQ(l.at(1), (std::vector<int16_t>{0, 5, 0, 0}));
}

TEST(Agminspn, GroupNumbersWithGapsFail) {
  // Groups 0 and 2 without 1: group 2 cannot die in a live set of two.
  Links gap(span({0, 0, 0, 5, 0, 2, 9, 0, 0}));
  EXPECT_EQ(gap.r, nullptr);
  // The same groups succeed when group 0 dies instead: (1, 0) is taken
  // first, and group 2's live bit was never asked for.
  Links zerodies(span({0, 0, 0, 1, 0, 2, 10, 0, 0}));
  ASSERT_NE(zerodies.r, nullptr);
  ASSERT_EQ(zerodies.r->count, 1);
  EXPECT_EQ(zerodies.at(0), (std::vector<int16_t>{1, 0, 0, 0}));
  // A negative row numbered into an existing group.
  Links clash(span({0, 0, 0, 5, 0, 2, 9, 0, 0, 20, 0, -1}));
  EXPECT_EQ(clash.r, nullptr);
  // A group number beyond the row count.
  Links big(span({0, 0, 0, 5, 0, 7}));
  EXPECT_EQ(big.r, nullptr);
  // More rows than the candidate list can hold.
  std::vector<int16_t> many(3 * (AGSPMAXN + 1), -1);
  Links toomany(span(many));
  EXPECT_EQ(toomany.r, nullptr);
  std::vector<int16_t> most(3 * AGSPMAXN, -1);
  for (int i = 0; i < AGSPMAXN; i++) most[3 * i] = int16_t(i), most[3 * i + 1] = 0;
  Links full(span(most));
  ASSERT_NE(full.r, nullptr);
  EXPECT_EQ(full.r->count, AGSPMAXN - 1);
}

TEST(Agminspn, FarPointsDoNotWrapTheLength) {
  // (0, 0)-(20000, 20000) is 40000 long: kept wide, it sorts last.
  Links l(span({0, 0, 0, 20000, 20000, 1, 100, 0, 2}));
  ASSERT_NE(l.r, nullptr);
  ASSERT_EQ(l.r->count, 2);
  EXPECT_EQ(l.at(0), (std::vector<int16_t>{100, 0, 20000, 20000}));
  EXPECT_EQ(l.at(1), (std::vector<int16_t>{100, 0, 0, 0}));
}

TEST(Agminspn, OutOfMemoryAtEveryStepGivesNull) {
  // Five rows in four groups take eleven allocations: labels, member array,
  // edge list, four member sets, the chosen and live sets, the result and
  // its links. Every run in which one of them fails gives null; from the
  // eleventh on every run gives the whole result.
  const std::vector<int16_t> rows = {0, 0, 0, 10, 0, 1, 0, 5, 2, 7, 7, -1, 3, 9, 1};
  for (long n = 0; n < 16; n++) {
    pftestfailalloc(n);
    Links l(span(rows));
    pftestfailalloc(-1);
    if (n < 11) {
      EXPECT_EQ(l.r, nullptr) << "allocation " << n << " failed";
    } else {
      ASSERT_NE(l.r, nullptr) << n;
      EXPECT_EQ(l.r->count, 3) << n;
    }
  }
}

// A tie between the children in the sift: at the root of the built heap the
// edge (1, 0) of length 10 has children (2, 0) and (2, 1), both of length 5;
// the left one is taken. Worked by hand over the rows (0, 0), (10, 0), (5, 0)
// and (100, 100), each a group of its own: the heap extracts (2, 0), (2, 1),
// (1, 0) (same group by then) and (3, 1), which end at positions 5, 4, 3 and
// 2; the links, in position order, are (3, 1), (2, 1), (2, 0). Taking the
// right child on the tie would list (2, 0) before (2, 1).
TEST(Agminspn, SiftTakesTheLeftChildOnATie) {
  Links l(span({0, 0, -1, 10, 0, -1, 5, 0, -1, 100, 100, -1}));
  ASSERT_NE(l.r, nullptr);
  ASSERT_EQ(l.r->count, 3);
  EXPECT_EQ(l.at(0), (std::vector<int16_t>{100, 100, 10, 0}));
  EXPECT_EQ(l.at(1), (std::vector<int16_t>{5, 0, 10, 0}));
  EXPECT_EQ(l.at(2), (std::vector<int16_t>{5, 0, 0, 0}));
}

int32_t manhattan(const std::vector<int16_t>& rows, int i, int j) {
  return std::abs(rows[3 * i] - rows[3 * j]) + std::abs(rows[3 * i + 1] - rows[3 * j + 1]);
}

// Prim over the rows with in-group pairs free: the least total length.
int64_t primweight(const std::vector<int16_t>& rows, const std::vector<int>& group) {
  int n = int(group.size());
  std::vector<int64_t> best(n, INT64_MAX);
  std::vector<bool> in(n, false);
  best[0] = 0;
  int64_t total = 0;
  for (int step = 0; step < n; step++) {
    int u = -1;
    for (int v = 0; v < n; v++)
      if (!in[v] && (u < 0 || best[v] < best[u])) u = v;
    in[u] = true;
    total += best[u];
    for (int v = 0; v < n; v++) {
      if (in[v]) continue;
      int64_t w = group[u] == group[v] ? 0 : manhattan(rows, u, v);
      if (w < best[v]) best[v] = w;
    }
  }
  return total;
}

TEST(Agminspn, AgreesWithPrimOnRandomGroups) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 300; round++) {
    int n = 2 + int(rng() % 60);
    int ngroups = 1 + int(rng() % n);
    int span16 = round % 3 == 0 ? 32767 : round % 3 == 1 ? 1000 : 20;  // small spans make ties
    std::vector<int16_t> rows(3 * n);
    std::vector<int> group(n);
    // Distinct points, so a link's ends name their rows.
    for (int i = 0; i < n; i++) {
      bool dup;
      do {
        rows[3 * i] = int16_t(int(rng() % (2 * span16 + 1)) - span16);
        rows[3 * i + 1] = int16_t(int(rng() % (2 * span16 + 1)) - span16);
        dup = false;
        for (int j = 0; j < i; j++)
          dup = dup || (rows[3 * j] == rows[3 * i] && rows[3 * j + 1] == rows[3 * i + 1]);
      } while (dup);
    }
    // Groups 0 .. ngroups - 1 each used at least once, some rows alone.
    for (int i = 0; i < n; i++) group[i] = i < ngroups ? i : int(rng() % ngroups);
    std::shuffle(group.begin(), group.end(), rng);
    int alone = 0;
    for (int i = 0; i < n; i++) {
      bool neg = rng() % 7 == 0;
      rows[3 * i + 2] = int16_t(neg ? -1 : group[i]);
    }
    // Renumber the numbered groups without gaps; each negative row alone.
    std::vector<int> renum(n, -1);
    int k = 0;
    for (int i = 0; i < n; i++)
      if (rows[3 * i + 2] >= 0 && renum[rows[3 * i + 2]] < 0) renum[rows[3 * i + 2]] = k++;
    for (int i = 0; i < n; i++) {
      if (rows[3 * i + 2] >= 0) {
        rows[3 * i + 2] = int16_t(renum[rows[3 * i + 2]]);
        group[i] = rows[3 * i + 2];
      } else {
        group[i] = k + alone++;
      }
    }
    int gcount = k + alone;
    Links l(span(rows));
    ASSERT_NE(l.r, nullptr) << "round " << round;
    ASSERT_EQ(l.r->count, gcount - 1) << "round " << round;
    // The links join rows of different groups into one tree, listed in
    // reverse order of extraction: lengths never grow along the list.
    std::vector<int> uf(gcount);
    for (int g = 0; g < gcount; g++) uf[g] = g;
    auto find = [&](int g) { while (uf[g] != g) g = uf[g] = uf[uf[g]]; return g; };
    int64_t total = 0, prev = INT64_MAX;
    for (int t = 0; t < l.r->count; t++) {
      auto lk = l.at(t);
      int gi = -1, gj = -1;
      for (int i = 0; i < n && (gi < 0 || gj < 0); i++) {
        if (gi < 0 && rows[3 * i] == lk[0] && rows[3 * i + 1] == lk[1]) gi = group[i];
        if (gj < 0 && rows[3 * i] == lk[2] && rows[3 * i + 1] == lk[3]) gj = group[i];
      }
      ASSERT_GE(gi, 0);
      ASSERT_GE(gj, 0);
      int64_t len = std::abs(lk[0] - lk[2]) + std::abs(lk[1] - lk[3]);
      EXPECT_LE(len, prev) << "round " << round << " link " << t;
      prev = len;
      total += len;
      uf[find(gi)] = find(gj);
    }
    for (int g = 1; g < gcount; g++) EXPECT_EQ(find(g), find(0)) << "round " << round;
    EXPECT_EQ(total, primweight(rows, group)) << "round " << round;
  }
}

}  // namespace

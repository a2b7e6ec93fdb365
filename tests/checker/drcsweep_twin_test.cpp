// The sweep against its brute-force twin: seeded random shape sets of every
// kind (pads round, square and polygonal, traces, board lines, arcs, copper
// with ring and circle voids, the board edge, ignored parts), spread over
// every miniboard layout from 1 to 16, must give exactly the error records
// that comparing every pair once, with the same filters and the same pair
// routine, gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "swpfix.h"

namespace chktest {
namespace {

class Twin : public Sweep {
 protected:
  std::mt19937 rng;
  int16_t rnd(int lo, int hi) { return static_cast<int16_t>(lo + static_cast<int>(rng() % (hi - lo + 1))); }
  std::set<std::pair<int16_t, int16_t>> keys;  // window (xmin, ymin) of the shapes made

  // Keeps the shape only when its sort key is new, so that the pair order
  // is the key order.
  bool keep() {
    const Shpdef& s = shapes.back();
    if (!keys.insert({s.window.xmin, s.window.ymin}).second) {
      shapes.pop_back();
      return false;
    }
    return true;
  }
  int16_t net() { return rng() % 4 == 0 ? int16_t{-1} : rnd(1, 6); }

  void polygon(uint8_t ent, int16_t cx, int16_t cy) {
    for (;;) {
      const int n = rnd(3, 9);
      const int rmin = rnd(30, 80);
      std::vector<double> ang;
      for (int i = 0; i < n; ++i) ang.push_back((i + (rng() % 1000) / 1400.0) * 2 * M_PI / n);
      Pts out;
      for (int i = 0; i < n; ++i) {
        const double r = rmin + rng() % 60;
        out.push_back(static_cast<int16_t>(std::lround(cx + r * std::cos(ang[i]))));
        out.push_back(static_cast<int16_t>(std::lround(cy + r * std::sin(ang[i]))));
      }
      std::vector<Pts> rings;
      std::vector<std::array<int16_t, 3>> circles;
      const int h = rmin / 3;
      switch (rng() % 3) {
        case 0: rings.push_back({int16_t(cx - h), int16_t(cy - h), int16_t(cx - h), int16_t(cy + h), int16_t(cx + h),
                                 int16_t(cy + h), int16_t(cx + h), int16_t(cy - h)});
          break;
        case 1: circles.push_back({cx, cy, static_cast<int16_t>(h)}); break;
        default: break;
      }
      // Only polygons the conversion accepts reach the sweep.
      Agnode* check = nullptr;
      {
        Shpdef& s = poly(ent, net(), out, rings, circles);
        Agnode* list = nullptr;
        getcrdpg(s.pcpair, &list);
        check = list;
      }
      const bool ok = agchkpg(check) == AGPGOK;
      agfrplls(check);
      if (ok && keep()) return;
      if (!ok) shapes.pop_back();
    }
  }

  void generate(int count) {
    shapes.clear();
    keys.clear();
    while (static_cast<int>(shapes.size()) < count) {
      const int16_t x = rnd(0, 6000), y = rnd(0, 6000);
      const unsigned kind = rng() % 20;
      if (kind < 4) {
        static const uint8_t ents[] = {DRC_PAD, DRC_VIA, DRC_PAD, 20};
        circle(ents[rng() % 4], net(), x, y, rnd(8, 40));
      } else if (kind < 6) {
        const int16_t h = rnd(8, 35);
        rect(rng() % 3 ? uint8_t{DRC_PAD} : uint8_t{20}, net(), {int16_t(x - h), int16_t(y - rnd(8, 35)),
                                                                  int16_t(x + h), int16_t(y + h)});
      } else if (kind < 11) {
        int16_t dx = rnd(-300, 300), dy = rnd(-300, 300);
        if (rng() % 3 == 0) dy = 0;
        else if (rng() % 3 == 0) dx = 0;
        if (rng() % 25 == 0) dx = dy = 0;  // a zero-length trace
        line(DRC_TRACE, net(), x, y, int16_t(x + dx), int16_t(y + dy), rnd(6, 20));
      } else if (kind < 13) {
        line(DRC_LINE, -1, x, y, int16_t(x + rnd(-200, 200)), int16_t(y + rnd(-200, 200)), rnd(4, 12));
      } else if (kind < 14) {
        const bool vertical = rng() % 2;
        line(DRC_EDGE, -1, x, y, vertical ? x : int16_t(x + rnd(100, 600)), vertical ? int16_t(y + rnd(100, 600)) : y,
             rnd(0, 4));
      } else if (kind < 17) {
        const double r = rnd(30, 200), a0 = (rng() % 6283) / 1000.0, sw = 0.3 + (rng() % 5500) / 1000.0;
        const auto px = [&](double a) { return static_cast<int16_t>(std::lround(x + r * std::cos(a))); };
        const auto py = [&](double a) { return static_cast<int16_t>(std::lround(y + r * std::sin(a))); };
        arc(DRC_TRACE, net(), x, y, rnd(6, 16), px(a0 - sw), py(a0 - sw), px(a0), py(a0));
      } else {
        static const uint8_t ents[] = {DRC_SHAPE, DRC_TRACE, DRC_PAD, 24};
        polygon(ents[rng() % 4], x, y);
        continue;
      }
      keep();
    }
  }

  // k miniboards in rows of at most four over the board, neighbours
  // overlapping by maxsp.
  void layout(int k) {
    const int rows = (k + 3) / 4;
    actbrd = static_cast<int16_t>(k);
    int m = 0;
    for (int r = 0; r < rows; ++r) {
      const int cols = k / rows + (r < k % rows ? 1 : 0);
      const int y0 = -200 + r * 6400 / rows, y1 = -200 + (r + 1) * 6400 / rows;
      for (int c = 0; c < cols; ++c) {
        const int x0 = -200 + c * 6400 / cols, x1 = -200 + (c + 1) * 6400 / cols;
        minibrd[m++].area = {static_cast<int16_t>(c ? x0 - maxsp : -2000),
                             static_cast<int16_t>(r ? y0 - maxsp : -2000),
                             static_cast<int16_t>(c + 1 < cols ? x1 : 9000),
                             static_cast<int16_t>(r + 1 < rows ? y1 : 9000)};
      }
    }
    for (int i = 0; i < DRCMINIS; ++i) minibrd[i].numshape = 0;
  }

  // Every pair once, the first by the sort key, through chkpair.
  void allpairs() {
    std::vector<Shpdef> s = shapes;
    std::sort(s.begin(), s.end(), [](const Shpdef& a, const Shpdef& b) {
      return std::tie(a.window.xmin, a.window.ymin) < std::tie(b.window.xmin, b.window.ymin);
    });
    for (size_t i = 0; i < s.size(); ++i)
      for (size_t j = i + 1; j < s.size(); ++j) {
        const Shpdef& a = s[i];
        const Shpdef& b = s[j];
        const int ea = a.enttype % 20, eb = b.enttype % 20;
        if ((a.enttype >= 20 && eb == DRC_EDGE) || (b.enttype >= 20 && ea == DRC_EDGE)) continue;
        const bool forced = ea == DRC_LINE || eb == DRC_LINE || ((ea == DRC_EDGE) != (eb == DRC_EDGE));
        if (!forced && a.connect == b.connect) continue;
        const int16_t rule = getminsp(ea, eb);
        if (rule < 0) continue;
        ASSERT_GE(chkpair(a, b, rule), PAIREXEMPT);
      }
  }

  static std::multiset<std::string> keyed(const std::vector<Errdef>& v) {
    std::multiset<std::string> s;
    for (Errdef e : v) s.insert(pen(e));
    return s;
  }

  // One pass on a seeded shape set over the layout that lay() makes: the
  // sweep's records against the twin's. The number of records.
  template <class Lay>
  size_t onepass(unsigned seed, Lay lay) {
    rng.seed(seed);
    // Fresh files and counters for the pass.
    clstmpfi();
    iniglobl();
    crdunt = openfile("DRCCRD.TMP", 2);
    closeunt(crdunt);
    crdunt = openfile("DRCCRD.TMP", 3);
    erfunt = openfile("DRCERF.TMP", 2);
    for (int i = 0; i < DRCMINIS; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "DRCW%02d.TMP", i);
      delefile(n);
    }
    setrules(rnd(5, 40), rnd(5, 40), rnd(5, 40), rnd(10, 60), rnd(10, 60));
    lay();
    generate(120 + static_cast<int>(rng() % 120));
    distribute();
    const int swept = sweep();
    EXPECT_EQ(swept, 0) << records().size() << " records\n" << get("DRCMSG.TMP");
    EXPECT_EQ(maxerror, 0);
    const std::vector<Errdef> got = records();
    // The twin writes into a fresh error file with fresh counters.
    closeunt(erfunt);
    erfunt = openfile("DRCERF.TMP", 2);
    drcercnt = 0;
    drcstat = Drcstat{};
    allpairs();
    EXPECT_EQ(maxerror, 0);
    const std::vector<Errdef> want = records();
    EXPECT_EQ(keyed(got), keyed(want));
    frecache();
    return got.size();
  }
};

TEST_F(Twin, SweepReportsExactlyThePairsOfTheAllPairsCheck) {
  int withrecords = 0;
  size_t total = 0;
  for (int k = 1; k <= 16; ++k)
    for (unsigned seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << "layout " << k << " seed " << seed);
      const size_t n = onepass(seed * 7919 + static_cast<unsigned>(k), [&] { layout(k); });
      if (HasFailure()) return;
      withrecords += n ? 1 : 0;
      total += n;
    }
  // The boards are dense enough to find errors of every kind.
  EXPECT_GT(withrecords, 60);
  EXPECT_GT(total, 1000u);
}

TEST_F(Twin, SweepOverTheCutOfTheBoardExtent) {
  // Extents that hold every shape: shapes outside all miniboards are never compared.
  const Drcwin extents[] = {{-100, -100, 6700, 6700}, {-600, -600, 6700, 6700}, {-9000, -100, 6700, 6700}, {-100, -15000, 6700, 6700}};
  for (const Drcwin& x : extents)
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "extent " << x.xmin << " " << x.ymin << " seed " << seed);
      onepass(seed * 104729, [&] {
        bvboard = x;
        drccut();
        for (int i = 0; i < DRCMINIS; ++i) minibrd[i].numshape = 0;
      });
      if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace chktest

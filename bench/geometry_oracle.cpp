// The geometry library's clearances next to an independent geometry library
// computing the same pairs in the same run: segment to segment, segment to
// arc and polygon with voids to circle. Each benchmark runs a fixed set of
// 1024 pairs (the same seed every run) of neighbouring shapes, as the
// checker's sweep meets them; at the end the pairs per second of both and
// their ratio are printed (run with --benchmark_repetitions=N for medians),
// and beside it the ratio of the fastest sweeps of the two taken in turn,
// the steadier figure on a busy machine.
//
// The other library has no arcs: an arc is handed to it as a line string on
// the arc's circle, fine enough that no point of the arc lies more than half
// a unit from it (the precision of our integer answer), built once before the
// timing, as our arc records are completed once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/geometry.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/agarc.h"
#include "geometry/agpoly.h"
#include "geometry/agprim.h"
#include "bench/paired.h"

namespace bg = boost::geometry;

namespace {

using BPt = bg::model::d2::point_xy<double>;
using BSeg = bg::model::segment<BPt>;
using BLine = bg::model::linestring<BPt>;
using BPoly = bg::model::polygon<BPt>;

const int kPairs = 1024;

struct Wseg {
  int16_t x1, y1, x2, y2, w;  // ends and full width
};

std::mt19937& rng() {
  static std::mt19937 r(2024);
  return r;
}
int in(int lo, int hi) { return lo + int(rng()() % unsigned(hi - lo + 1)); }

// A trace near (x, y): up to 400 units long, width 0 to 60.
Wseg trace(int x, int y) {
  Wseg s;
  s.x1 = int16_t(x + in(-200, 200)), s.y1 = int16_t(y + in(-200, 200));
  switch (in(0, 3)) {
    case 0: s.x2 = s.x1, s.y2 = int16_t(s.y1 + in(-400, 400)); break;
    case 1: s.x2 = int16_t(s.x1 + in(-400, 400)), s.y2 = s.y1; break;
    default: s.x2 = int16_t(s.x1 + in(-400, 400)), s.y2 = int16_t(s.y1 + in(-400, 400)); break;
  }
  s.w = int16_t(in(0, 60));
  return s;
}

struct SegPairs {
  std::vector<Wseg> a, b;
  std::vector<BSeg> oa, ob;
  SegPairs() {
    for (int k = 0; k < kPairs; k++) {
      int x = in(-20000, 20000), y = in(-20000, 20000);
      a.push_back(trace(x, y));
      b.push_back(trace(x, y));
      oa.emplace_back(BPt(a[k].x1, a[k].y1), BPt(a[k].x2, a[k].y2));
      ob.emplace_back(BPt(b[k].x1, b[k].y1), BPt(b[k].x2, b[k].y2));
    }
  }
};
const SegPairs& segpairs() {
  static SegPairs p;
  return p;
}

// One sweep over the pairs, ours and the oracle's.
void segseg_ours() {
  const SegPairs& p = segpairs();
  for (int k = 0; k < kPairs; k++) {
    const Wseg &a = p.a[k], &b = p.b[k];
    benchmark::DoNotOptimize(agclsls(a.x1, a.y1, a.x2, a.y2, a.w, b.x1, b.y1, b.x2, b.y2, b.w));
  }
}
void segseg_oracle() {
  const SegPairs& p = segpairs();
  for (int k = 0; k < kPairs; k++) {
    double d = bg::distance(p.oa[k], p.ob[k]) - (p.a[k].w + p.b[k].w) / 2.0;
    benchmark::DoNotOptimize(d < 0 ? 0.0 : d);
  }
}

void BM_segseg_ours(benchmark::State& st) {
  for (auto _ : st) segseg_ours();
  st.SetItemsProcessed(st.iterations() * kPairs);
}
BENCHMARK(BM_segseg_ours);

void BM_segseg_oracle(benchmark::State& st) {
  for (auto _ : st) segseg_oracle();
  st.SetItemsProcessed(st.iterations() * kPairs);
}
BENCHMARK(BM_segseg_oracle);

struct ArcPairs {
  std::vector<Wseg> s;
  std::vector<BSeg> os;
  std::vector<Agarc> arcs;
  std::vector<BLine> lines;
  ArcPairs() {
    while (int(arcs.size()) < kPairs) {
      Agarc a{};
      a.cx = int16_t(in(-20000, 20000)), a.cy = int16_t(in(-20000, 20000));
      double r = in(20, 600), t0 = in(0, 6283) / 1000.0, t1 = in(0, 6283) / 1000.0;
      a.x1 = int16_t(std::lround(a.cx + r * std::cos(t0))), a.y1 = int16_t(std::lround(a.cy + r * std::sin(t0)));
      a.x2 = int16_t(std::lround(a.cx + r * std::cos(t1))), a.y2 = int16_t(std::lround(a.cy + r * std::sin(t1)));
      a.width = int16_t(in(0, 40));
      double dx1 = a.x1 - a.cx, dy1 = a.y1 - a.cy, dx2 = a.x2 - a.cx, dy2 = a.y2 - a.cy;
      double rr = std::hypot(dx1, dy1), a0 = std::atan2(dy1, dx1);
      double sweep = a0 - std::atan2(dy2, dx2);
      while (sweep <= 0) sweep += 2 * M_PI;
      double step = 2 * std::acos(1 - 0.5 / rr);
      int n = std::max(2, int(std::ceil(sweep / step)) + 1);
      BLine l;
      for (int i = 0; i < n; i++) {
        double t = a0 - sweep * i / (n - 1);
        l.push_back(BPt(a.cx + rr * std::cos(t), a.cy + rr * std::sin(t)));
      }
      Wseg t = trace(a.cx, a.cy);
      arcs.push_back(a);
      lines.push_back(l);
      s.push_back(t);
      os.emplace_back(BPt(t.x1, t.y1), BPt(t.x2, t.y2));
    }
  }
};
ArcPairs& arcpairs() {
  static ArcPairs p;
  return p;
}

void segarc_ours() {
  ArcPairs& p = arcpairs();
  for (int k = 0; k < kPairs; k++) {
    const Wseg& s = p.s[k];
    benchmark::DoNotOptimize(agclsar(s.x1, s.y1, s.x2, s.y2, s.w, &p.arcs[k]));
  }
}
void segarc_oracle() {
  ArcPairs& p = arcpairs();
  for (int k = 0; k < kPairs; k++) {
    double d = bg::distance(p.os[k], p.lines[k]) - (p.s[k].w + p.arcs[k].width) / 2.0;
    benchmark::DoNotOptimize(d < 0 ? 0.0 : d);
  }
}

void BM_segarc_ours(benchmark::State& st) {
  for (auto _ : st) segarc_ours();
  st.SetItemsProcessed(st.iterations() * kPairs);
}
BENCHMARK(BM_segarc_ours);

void BM_segarc_oracle(benchmark::State& st) {
  for (auto _ : st) segarc_oracle();
  st.SetItemsProcessed(st.iterations() * kPairs);
}
BENCHMARK(BM_segarc_oracle);

// Polygons of 8 to 24 vertices with up to two voids, each against a circle
// (a pad) near it.
struct PolyPairs {
  std::vector<std::vector<std::vector<int16_t>>> rings;  // per polygon: outline, voids
  std::vector<std::vector<Agnode>> nodes;
  std::vector<BPoly> polys;
  std::vector<int16_t> cx, cy, d;
  std::vector<int16_t> star(int x, int y, int r, int n) {
    std::vector<int16_t> v;
    for (int i = 0; i < n; i++) {
      double t = 2 * M_PI * i / n, rr = i % 2 ? r : r * 0.6;
      v.push_back(int16_t(std::lround(x + rr * std::cos(t))));
      v.push_back(int16_t(std::lround(y + rr * std::sin(t))));
    }
    return v;
  }
  PolyPairs() {
    rings.resize(kPairs);
    nodes.resize(kPairs);
    for (int k = 0; k < kPairs; k++) {
      int x = in(-20000, 20000), y = in(-20000, 20000), r = in(100, 800);
      auto& rg = rings[k];
      rg.push_back(star(x, y, r, 2 * in(4, 12)));
      int nv = in(0, 2);
      for (int v = 0; v < nv; v++) rg.push_back(star(x + (v ? r / 5 : -r / 5), y, r / 10, 6));
      auto& nd = nodes[k];
      nd.assign(rg.size(), Agnode{});
      BPoly bp;
      for (size_t i = 0; i < rg.size(); i++) {
        nd[i].type = i ? PEPGVOID : PEPOLY;
        nd[i].count = int16_t(rg[i].size() / 2);
        nd[i].points = rg[i].data();
        if (i + 1 < rg.size()) nd[i].next = &nd[i + 1];
        agbbnode(&nd[i]);
        bg::model::ring<BPt> ring;
        for (size_t j = 0; j <= rg[i].size() / 2; j++) {
          size_t m = j % (rg[i].size() / 2);
          ring.push_back(BPt(rg[i][2 * m], rg[i][2 * m + 1]));
        }
        if (i == 0) bp.outer() = ring; else bp.inners().push_back(ring);
      }
      bg::correct(bp);
      polys.push_back(bp);
      cx.push_back(int16_t(x + in(-r - 100, r + 100)));
      cy.push_back(int16_t(y + in(-r - 100, r + 100)));
      d.push_back(int16_t(in(10, 120)));
    }
  }
};
const PolyPairs& polypairs() {
  static PolyPairs p;
  return p;
}

// Our clearance of a circle to copper: 0 when it touches or lies in copper,
// else the least gap from the outline's and voids' edges to its outline.
int16_t pgciclear(const Agnode* list, int16_t cx, int16_t cy, int16_t d) {
  if (agocipg(cx, cy, d, list) != 0) return 0;
  int16_t m = AGDMAX;
  for (const Agnode* n = list; n; n = n->next) m = std::min(m, agdpyci(n->count, n->points, cx, cy, d));
  return m;
}

void pgci_ours() {
  const PolyPairs& p = polypairs();
  for (int k = 0; k < kPairs; k++) benchmark::DoNotOptimize(pgciclear(p.nodes[k].data(), p.cx[k], p.cy[k], p.d[k]));
}
void pgci_oracle() {
  const PolyPairs& p = polypairs();
  for (int k = 0; k < kPairs; k++) {
    double c = bg::distance(BPt(p.cx[k], p.cy[k]), p.polys[k]) - p.d[k] / 2.0;
    benchmark::DoNotOptimize(c < 0 ? 0.0 : c);
  }
}

void BM_pgci_ours(benchmark::State& st) {
  for (auto _ : st) pgci_ours();
  st.SetItemsProcessed(st.iterations() * kPairs);
}
BENCHMARK(BM_pgci_ours);

void BM_pgci_oracle(benchmark::State& st) {
  for (auto _ : st) pgci_oracle();
  st.SetItemsProcessed(st.iterations() * kPairs);
}
BENCHMARK(BM_pgci_oracle);

// Keeps each run's time per iteration, so the ratios can be printed at the end.
class Ratios : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;  // nanoseconds per iteration, by benchmark name
  // A single run's time, or with repetitions the median's (the machine may
  // be busy with other work; the median of runs taken in turn is the fairer
  // figure).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !ns.count(name + "/median"))
        ns[name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ns[name] = r.GetAdjustedRealTime();
        ns[name + "/median"] = 1;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Ratios rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  // The figures of the runs above, then the paired ratio.
  struct Kind {
    const char *tag, *what;
    void (*ours)();
    void (*oracle)();
  };
  const Kind kinds[] = {{"segseg", "segment to segment", segseg_ours, segseg_oracle},
                        {"segarc", "segment to arc", segarc_ours, segarc_oracle},
                        {"pgci", "polygon to circle", pgci_ours, pgci_oracle}};
  std::printf("\n%-20s %14s %14s %7s %14s\n", "pairs/s", "ours", "oracle", "ratio", "paired ratio");
  for (const Kind& k : kinds) {
    std::string b = std::string("BM_") + k.tag;
    auto o = rep.ns.find(b + "_ours"), r = rep.ns.find(b + "_oracle");
    if (o == rep.ns.end() || r == rep.ns.end()) continue;
    const auto [ours, oracle] = benchrun::paired(k.ours, k.oracle, 2000);
    std::printf("%-20s %14.0f %14.0f %7.2f %14.2f\n", k.what, kPairs * 1e9 / o->second, kPairs * 1e9 / r->second,
                r->second / o->second, oracle / ours);
  }
  benchmark::Shutdown();
  return 0;
}

// KRAVO's design rule check of one pass on generated boards: the board file
// loaded and converted into shapes, the miniboards sorted and swept. Boards
// of n shapes: round pads (70 across) on a 100 grid of board pins, pairs of
// pins of one net joined by a trace, the nets dealt out to at most 2500
// (the net capacity), every 500th pair's second pad moved 25 towards the next
// pair's (5 apart: a spacing error), and a board edge. The last board is filled to the
// format's capacity: 32766 pins (the pin index range) and a trace for each
// pair. Printed: the time per shape of each board and its growth from one
// size to the next against n log n. With ORVA_BENCH_SHAPES set, each board's
// shapes are also written there as text, and one line a board goes to
// standard error, for bench/klayout.sh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/benchrun.h"
#include "boarddb/dbfile.h"
#include "checker/drcrules.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "checker/rules.h"
#include "support/fixwriter.h"

void msstatus(const char*) {}

namespace {

constexpr int kPadcom = 0, kBrdout = 17, kComp = 23;
constexpr int kMaxPins = 32766;

// The board of about `shapes` shapes (pins and traces, 3 shapes per pair)
// or, for shapes 0, the capacity board; written to name. Returns its pins.
int makeboard(int shapes, const char* name) {
  const int pins = shapes ? (2 * shapes / 3) & ~1 : kMaxPins;
  Fixsst sst = fixrstsst(20);
  sst.ent[1] = {1, 1, 1, 1};
  sst.high = 1;
  Fixboard b = fixempty({}, 20, 1500, &sst);
  const int def = fixnewdef(b);
  const int holder = fixnewcmp(b, def, 0, 0, 0, 0);
  b.cmps[holder].flags = 0x80;
  fixnewpic(b, 18, def, kPadcom, {fixop(0x80a5, 0), fixpt(0, 0), fixpt(35, 0)});
  const int cols = 500;  // 50000 wide at most: x from -25000
  const int rows = (pins + cols - 1) / cols;
  const int x0 = -25000, y0 = -rows * 50;
  fixnewpic(b, 10, b.cmps[0].cmpdef, kBrdout,
            fixelm(0x80a7, 10 << 8, {fixpt(x0 - 200, y0 - 200), fixpt(x0 + cols * 100 + 200, y0 + rows * 100 + 200)}));
  const int nets = std::min(2500, pins / 2);
  for (int k = 0; k < nets; ++k) fixnewnet(b, "N" + std::to_string(k));
  int last = -1;  // the pin chain's end
  for (int k = 0; k < pins; ++k) {
    const int pair = k / 2;
    int x = x0 + (k % cols) * 100, y = y0 + (k / cols) * 100;
    if (pair % 500 == 0 && k % 2 == 1) x += 25;
    Fixpin p;
    p.name = fixnam8(std::to_string(k % 10000));
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    p.type = 1;
    p.cmp = 0;
    p.selfidx = static_cast<int16_t>(b.pins.size());
    b.pins.push_back(p);
    (last < 0 ? b.cmps[0].firstpin : b.pins[last].nxtcpin) = p.selfidx;
    last = p.selfidx;
    fixlnkpin(b, pair % nets, p.selfidx);
  }
  // One trace item per net, a segment for each of its pairs.
  std::vector<std::vector<Fixword>> traces(nets);
  for (int k = 0; k + 1 < pins; k += 2) {
    const Fixpin &a = b.pins[k], &c = b.pins[k + 1];
    auto& t = traces[(k / 2) % nets];
    const std::vector<Fixword> e = fixelm(0x809e, 12 << 8, {fixpt(a.x, a.y), fixpt(c.x, c.y)});
    t.insert(t.end(), e.begin(), e.end());
  }
  for (int n = 0; n < nets; ++n) {
    // Blocks of at most 1050 words: an item per 300 segments.
    for (size_t at = 0; at < traces[n].size(); at += 900) {
      const size_t end = std::min(traces[n].size(), at + 900);
      fixnewpic(b, 11, n, kComp, std::vector<Fixword>(traces[n].begin() + at, traces[n].begin() + end));
    }
  }
  fixasloaded(b);
  fixsave(fixwrite103(b), name);
  // The same shapes as text for the comparison with another checker
  // (bench/klayout.sh): C x y r for a pad, P w x1 y1 x2 y2 for a trace or
  // an edge line.
  if (const char* dir = std::getenv("ORVA_BENCH_SHAPES")) {
    std::ofstream out(std::string(dir) + "/" + name + ".txt");
    const int ex1 = x0 - 200, ey1 = y0 - 200, ex2 = x0 + cols * 100 + 200, ey2 = y0 + rows * 100 + 200;
    out << "P 10 " << ex1 << ' ' << ey1 << ' ' << ex2 << ' ' << ey1 << "\n"
        << "P 10 " << ex2 << ' ' << ey1 << ' ' << ex2 << ' ' << ey2 << "\n"
        << "P 10 " << ex2 << ' ' << ey2 << ' ' << ex1 << ' ' << ey2 << "\n"
        << "P 10 " << ex1 << ' ' << ey2 << ' ' << ex1 << ' ' << ey1 << "\n";
    for (const Fixpin& p : b.pins) out << "C " << p.x << ' ' << p.y << " 35\n";
    for (int k = 0; k + 1 < pins; k += 2)
      out << "P 12 " << b.pins[k].x << ' ' << b.pins[k].y << ' ' << b.pins[k + 1].x << ' ' << b.pins[k + 1].y << "\n";
  }
  return pins;
}

const char kRules[] =
    "( KravoRules ( RulesSets ( bench ( LinesAreWire FALSE ) ( PadSize 50.0 ) ( AsymPadShort 50.0 )"
    " ( ViaSize 40.0 ) ( WireWidth 10.0 ) ( PadSpace 10.0 ) ( PadWireSpace 10.0 ) ( WireSpace 8.0 )"
    " ( PadEdgeSpace 50.0 ) ( WireEdgeSpace 40.0 ) ) ) )\n";
const char kPasses[] = "( KravoConfig ( Passes ( TOP ( RulesSet bench ) ( Layers COMP PADCOM ) ) ) )\n";

struct Counts {
  long shapes = 0;  // entities the pass processed
  long errors = 0;  // error records
};

// One pass over the board file, without its report.
bool onepass(const char* board, Counts* c) {
  try {
    std::snprintf(bvfname, sizeof bvfname, "%s", board);
    std::snprintf(erfname, sizeof erfname, "%s", "BENCH.DRC");
    const Chkpass* pass = dcpllist.first;
    rulptr = dcpsrule(pass);
    if (!rulptr) return false;
    drcstart();
    getrules();
    if (maplayer(pass->lyfirst) == -1) return false;
    setupwin();
    convrtdb();
    stopbvdb();
    for (;;) {
      if (getboard() != 0) break;
      srtboard();
      if (drcboard() == -1) break;
    }
    c->shapes = long(drcstat.padcnt) + drcstat.viacnt + drcstat.trccnt + drcstat.shpcnt;
    c->errors = drcercnt;
    drcstop();
  } catch (const Drcstop&) {
    dbgclose();
    std::ifstream in("KRAVO.DBG");
    std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    return false;
  }
  return true;
}

std::map<int, Counts> counted;

void BM_Check(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string name = "B" + std::to_string(n) + ".PCB";
  makeboard(n, name.c_str());
  Counts c;
  for (auto _ : state) {
    if (!onepass(name.c_str(), &c)) {
      state.SkipWithError("the pass stopped (see KRAVO.DBG)");
      return;
    }
  }
  counted[n] = c;
  state.counters["shapes"] = double(c.shapes);
  state.counters["errors"] = double(c.errors);
  state.counters["per_shape"] =
      benchmark::Counter(double(c.shapes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(c.shapes);
}
BENCHMARK(BM_Check)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(0)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  benchrun::Scratch scratch("orva-bench-kravo-");
  std::ofstream("kravo.rul") << kRules;
  std::ofstream("kravo.cfg") << kPasses;
  batchflg = 1;
  if (dcrread("kravo.rul") != 0 || dclread("kravo.cfg") != 0 || !dcpllist.first) {
    std::fprintf(stderr, "rules not read\n");
    return 1;
  }
  dbginit();
  benchrun::Timereporter rep(1.0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  // Time per shape and the growth from each board to the next: the ratio
  // of the times against the ratio of n log n (1.0: n log n exactly).
  std::printf("\n%10s %10s %12s %14s\n", "board", "shapes", "us/shape", "growth/nlogn");
  double t0 = 0, n0 = 0;
  for (int n : {1000, 10000, 30000, 0}) {
    const std::string run = "BM_Check/" + std::to_string(n);
    if (!rep.ns.count(run) || !counted.count(n)) continue;
    const double t = rep.ns[run], shapes = double(counted[n].shapes);
    std::printf("%10s %10.0f %12.3f", n ? std::to_string(n).c_str() : "capacity", shapes, 1000.0 * t / shapes);
    if (n0 > 0) std::printf(" %14.2f", (t / t0) / ((shapes * std::log(shapes)) / (n0 * std::log(n0))));
    std::printf("\n");
    std::fprintf(stderr, "kravo %s shapes %.0f errors %ld seconds %.6f\n", n ? std::to_string(n).c_str() : "0", shapes,
                 counted[n].errors, t / 1e3);
    t0 = t;
    n0 = shapes;
  }
  return 0;
}

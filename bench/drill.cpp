// BRESKAN's hole ordering on generated boards: 1k, 10k and 30k holes of
// uniform density, in tools of at most 5000 holes (the most one clustering
// sort takes), ordered from the unsorted drill file into the drill file as
// a run does (clustering, exhaustive order of the clusters' members). Prints
// the time per run and its growth against n log n, and the drill travel
// (max(|dx|, |dy|), from (0, 0)) against a plain X/Y sort of the same holes.
//
// An LKH-3 comparison on the same holes is made by bench/lkh.sh (optional,
// Python package elkai in a virtual environment of its own): this program
// writes the holes of the 1k board to lkh-holes.txt and their drilling order
// to lkh-ours.txt in the directory named by BRESKAN_LKH_DIR when it is set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "benchrun.h"
#include "drill/breskan.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

constexpr int kPerTool = 5000;
const int kSizes[] = {1000, 10000, 30000};

struct Board {
  std::vector<std::vector<std::pair<int, int>>> tools;  // holes per tool, file order
};

Board make(int n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  // About one hole per 100 x 100 units, as on a populated board.
  const int side = static_cast<int>(100 * std::sqrt(static_cast<double>(n)));
  std::uniform_int_distribution<int> c(0, std::min(side, 32000));
  Board b;
  for (int i = 0; i < n; i++) {
    if (i % kPerTool == 0) b.tools.emplace_back();
    b.tools.back().push_back({c(rng), c(rng)});
  }
  return b;
}

std::string drufile(const Board& b) {
  dr.dbunit = 7;
  std::string s = "\r\n\r\n/% generated\r\n\r\n\r\n/DBGRID 1\r\n/DBUNIT 7\r\nM71\r\n";
  int t = 1;
  for (const auto& tool : b.tools) {
    s += "T" + std::to_string(t++) + "C0.020\r\n";
    for (auto [x, y] : tool) {
      std::string xs, ys;
      drfmtcrd(x, y, &xs, &ys);
      s += "X" + xs + "Y" + ys + "\r\n";
    }
  }
  return s + "M30\r\n";
}

int64_t travel(const std::vector<std::pair<int, int>>& order) {
  int64_t t = 0;
  int px = 0, py = 0;
  for (auto [x, y] : order) {
    t += std::max(std::abs(x - px), std::abs(y - py));
    px = x;
    py = y;
  }
  return t;
}

// The drill file's holes per tool in drilling order.
std::vector<std::vector<std::pair<int, int>>> readdrl(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::pair<int, int>>> out;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l[0] == 'T') out.emplace_back();
    long x, y;
    if (!l.empty() && l[0] == 'X' && std::sscanf(l.c_str(), "X%ldY%ld", &x, &y) == 2)
      out.back().push_back({static_cast<int>(x), static_cast<int>(y)});
  }
  return out;
}

std::map<int, double> seconds;

void BM_order(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Board b = make(n);
  {
    std::ofstream f("B.DRU", std::ios::binary);
    f << drufile(b);
  }
  drreset();
  dr.interactive = 0;
  dr.dbunit = 7;
  for (auto _ : state) {
    int16_t blocks = 0;
    float total = 0;
    const int r = drptordr("B.DRU", "B.DRL", 1, 8, 150, 0, 1, &blocks, &total);
    if (r != 0) state.SkipWithError("ordering failed");
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_order)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

struct Reporter : benchmark::ConsoleReporter {
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      const std::string name = r.benchmark_name();
      const int n = std::stoi(name.substr(name.find('/') + 1));
      seconds[n] = r.GetAdjustedRealTime() / 1000.0;  // milliseconds to seconds
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchrun::Scratch scratch("orva-bench-drill-");
  benchmark::Initialize(&argc, argv);
  Reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n%8s %10s %14s %14s\n", "holes", "seconds", "growth", "n log n growth");
  for (int n : kSizes) {
    if (!seconds.count(n)) continue;
    const double g = seconds[n] / seconds[1000];
    const double nl = (n * std::log(static_cast<double>(n))) / (1000 * std::log(1000.0));
    std::printf("%8d %10.3f %14.2f %14.2f\n", n, seconds[n], g, nl);
  }
  std::printf("\n%8s %14s %14s %8s\n", "holes", "our travel", "X/Y sort", "ratio");
  for (int n : kSizes) {
    const Board b = make(n);
    {
      std::ofstream f("B.DRU", std::ios::binary);
      f << drufile(b);
    }
    drreset();
    dr.interactive = 0;
    dr.dbunit = 7;
    int16_t blocks = 0;
    float total = 0;
    if (drptordr("B.DRU", "B.DRL", 1, 8, 150, 0, 1, &blocks, &total) != 0) continue;
    int64_t ours = 0, plain = 0;
    for (const auto& t : readdrl("B.DRL")) ours += travel(t);
    for (auto t : b.tools) {
      std::sort(t.begin(), t.end());
      plain += travel(t);
    }
    std::printf("%8d %14lld %14lld %8.3f\n", n, static_cast<long long>(ours), static_cast<long long>(plain),
                static_cast<double>(ours) / static_cast<double>(plain));
    if (const char* dir = std::getenv("BRESKAN_LKH_DIR"); dir && *dir && n == 1000) {
      std::ofstream h(std::string(dir) + "/lkh-holes.txt");
      for (auto [x, y] : b.tools[0]) h << x << " " << y << "\n";
      std::ofstream o(std::string(dir) + "/lkh-ours.txt");
      const auto drilled = readdrl("B.DRL");
      for (auto [x, y] : drilled[0]) o << x << " " << y << "\n";
    }
  }
  return 0;
}

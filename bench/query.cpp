// Walks every pin of a board filled to the pin capacity (32767 pins on
// components of 50 pins each) through the component walk and the component
// pin walk, against the same walk over plain arrays holding the same links.
// Runs in expanded-memory and conventional mode, with the default ring and
// with the smallest one (six buffers, so the pins page through the swap
// file). After the runs the time per pin of each setup is printed next to its
// array twin.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "boarddb/edit.h"
#include "boarddb/query.h"
#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "bench/benchrun.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

namespace fs = std::filesystem;

constexpr int kPins = DMMAXSLOT;  // indices 0 to 32766: the pin capacity
constexpr int kPerCmp = 50;

using benchrun::workdir;

// Starts an empty board in the mode and ring asked for and fills it; the
// number of pins made, -1 on failure.
int start(bool ems, bool small) {
  vmend();
  if (ems) unsetenv("ORVA_EMS_PAGES");
  else setenv("ORVA_EMS_PAGES", "0", 1);
  pftestreset();
  vmtestreset();
  const fs::path cfg = workdir() / "ORVAMEM.$$M";
  if (small) std::ofstream(cfg) << (ems ? "LIM 96\n" : "DOS 12\n");
  else fs::remove(cfg);
  std::memset(dbcounts.b, 0, sizeof dbcounts.b);
  dmsetmod(0);
  if (vminit(0) != 0) return -1;
  dmrstcur();
  Cmprec* c = nullptr;
  if (dmnewcmp(&c) != 0) return -1;  // the board
  int made = 0;
  while (made < kPins) {
    if (dmnewcmp(&c) != 0) return -1;
    for (int k = 0; k < kPerCmp && made < kPins; k++, made++) {
      int16_t idx;
      Pinrec* p = nullptr;
      if (dmnewpin(c, &idx, &p) != 0) return -1;
      p->pinx = static_cast<int16_t>(made);
    }
  }
  dmsetmod(1);
  return made;
}

void BM_Walk(benchmark::State& state) {
  const bool ems = state.range(0) != 0;
  const bool small = state.range(1) != 0;
  if (start(ems, small) != kPins) {
    state.SkipWithError("board could not be filled");
    return;
  }
  long sum = 0;
  for (auto _ : state) {
    long n = 0;
    Cmprec* c = nullptr;
    for (int rc = dm1stcmp(&c); rc == 0; rc = dmnxtcmp(&c)) {
      int16_t i;
      Pinrec* p = nullptr;
      for (int r = dm1stpin(DMSELCMP, c, nullptr, &i, &p); r == 0; r = dmnxtpin(DMSELCMP, c, nullptr, &i, &p)) {
        sum += p->pinx;
        n++;
      }
    }
    if (n != kPins) {
      state.SkipWithError("walk missed pins");
      return;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPins);
  vmend();
}

// The same walk over plain arrays holding a copy of the same board: the
// components' first pins and the pin records with their links.
void BM_Array(benchmark::State& state) {
  if (start(false, false) != kPins) {
    state.SkipWithError("board could not be filled");
    return;
  }
  std::vector<int16_t> first;
  for (int i = 1; i < dmtctl[DMCMP].used; i++) {
    Cmprec* c = nullptr;
    if (dmgetcmp(i, &c) == 0) first.push_back(c->firstpin);
  }
  std::vector<Pinrec> pins(static_cast<size_t>(dmtctl[DMPIN].used));
  for (size_t i = 0; i < pins.size(); i++) {
    Pinrec* p = nullptr;
    if (dmgetpin(static_cast<int>(i), &p) != 0) {
      state.SkipWithError("pin fetch failed");
      return;
    }
    pins[i] = *p;
  }
  vmend();
  long sum = 0;
  for (auto _ : state) {
    long n = 0;
    for (int16_t f : first)
      for (int i = f; i >= 0; i = pins[static_cast<size_t>(i)].nxtcpin) {
        const Pinrec* p = &pins[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(p);
        sum += p->pinx;
        n++;
      }
    if (n != kPins) {
      state.SkipWithError("walk missed pins");
      return;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPins);
}

void args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"ems", "small"});
  for (int ems = 1; ems >= 0; ems--)
    for (int small = 0; small < 2; small++) b->Args({ems, small});
}

BENCHMARK(BM_Walk)->Apply(args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Array)->Args({0, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const benchrun::Scratch scratch("orva-bench-query-");

  benchmark::Initialize(&argc, argv);
  benchrun::Timereporter rep(1000.0 / kPins);  // microseconds a run -> ns per pin
  benchmark::RunSpecifiedBenchmarks(&rep);
  vmend();

  double array = 0;
  for (const auto& [name, per] : rep.ns)
    if (name.rfind("BM_Array", 0) == 0) array = per;
  std::printf("\n%-28s %12s %12s %8s\n", "pin walk", "ns per pin", "array ns", "ratio");
  for (const auto& [name, per] : rep.ns) {
    if (name.rfind("BM_Walk/", 0) != 0) continue;
    std::printf("%-28s %12.2f %12.2f %8.1f\n", name.c_str() + 8, per, array, array > 0 ? per / array : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}

// Record fetches through the record store against the same accesses on a
// plain array, in expanded-memory and conventional mode: on resident pages
// (the ring holds all data) and through the smallest ring (six buffers, the
// data many times larger, so most page changes go to the swap file).
// Accesses run in slot order (a walk) and in a fixed random order. After the
// runs the ratio of each fetch to its array twin is printed, and for the
// resident pages also the ratio of the two taken in turn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "bench/benchrun.h"
#include "bench/paired.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

namespace fs = std::filesystem;

enum Setup : int { kResident = 0, kSmall = 1 };
enum Order : int { kWalk = 0, kRandom = 1 };

constexpr int kResPins = 4000;     // fits both rings with room to spare
constexpr int kSmallPins = 30000;  // many times the six-buffer ring
constexpr int kAccesses = 1 << 14;

using benchrun::workdir;

std::vector<int> accesses(int pins, Order order) {
  std::vector<int> a(kAccesses);
  if (order == kWalk) {
    for (int i = 0; i < kAccesses; i++) a[static_cast<size_t>(i)] = i % pins;
  } else {
    std::mt19937 rng(12345);
    for (int& x : a) x = static_cast<int>(rng() % static_cast<unsigned>(pins));
  }
  return a;
}

// Starts the memory manager in the mode with the ring of the setup and fills it.
int start(bool ems, Setup setup) {
  vmend();
  if (ems) unsetenv("ORVA_EMS_PAGES");
  else setenv("ORVA_EMS_PAGES", "0", 1);
  pftestreset();
  vmtestreset();
  const fs::path cfg = workdir() / "ORVAMEM.$$M";
  if (setup == kSmall) std::ofstream(cfg) << (ems ? "LIM 96\n" : "DOS 12\n");
  else fs::remove(cfg);
  if (vminit(0) != 0) return -1;
  const int pins = setup == kSmall ? kSmallPins : kResPins;
  for (int i = 0; i < pins; i++) {
    int16_t idx;
    Pinrec* p;
    if (dmallpin(&idx) != 0 || dmgetpin(idx, &p) != 0) return -1;
    p->pinx = static_cast<int16_t>(i);
  }
  dmsetmod(1);
  return pins;
}

void BM_Fetch(benchmark::State& state) {
  const bool ems = state.range(0) != 0;
  const Setup setup = static_cast<Setup>(state.range(1));
  const Order order = static_cast<Order>(state.range(2));
  const int pins = start(ems, setup);
  if (pins < 0) {
    state.SkipWithError("memory manager did not start");
    return;
  }
  const std::vector<int> a = accesses(pins, order);
  long sum = 0;
  for (auto _ : state) {
    for (int i : a) {
      Pinrec* p;
      if (dmgetpin(i, &p) != 0) {
        state.SkipWithError("fetch failed");
        return;
      }
      sum += p->pinx;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAccesses);
  vmend();
}

void BM_Array(benchmark::State& state) {
  const Setup setup = static_cast<Setup>(state.range(1));
  const Order order = static_cast<Order>(state.range(2));
  const int pins = setup == kSmall ? kSmallPins : kResPins;
  std::vector<Pinrec> arr(static_cast<size_t>(pins));
  for (int i = 0; i < pins; i++) arr[static_cast<size_t>(i)].pinx = static_cast<int16_t>(i);
  const std::vector<int> a = accesses(pins, order);
  long sum = 0;
  for (auto _ : state) {
    for (int i : a) {
      const Pinrec* p = &arr[static_cast<size_t>(i)];
      benchmark::DoNotOptimize(p);
      sum += p->pinx;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAccesses);
}

// The resident fetch and its array twin taken in turn: ns per access of
// each, or negative when the memory manager did not start or a fetch failed.
std::pair<double, double> paired(bool ems, Order order) {
  const int pins = start(ems, kResident);
  if (pins < 0) return {-1, -1};
  std::vector<Pinrec> arr(static_cast<size_t>(pins));
  for (int i = 0; i < pins; i++) arr[static_cast<size_t>(i)].pinx = static_cast<int16_t>(i);
  const std::vector<int> a = accesses(pins, order);
  long sum = 0;
  bool ok = true;
  auto fetch = [&] {
    for (int i : a) {
      Pinrec* p;
      ok &= dmgetpin(i, &p) == 0;
      sum += p ? p->pinx : 0;
    }
    benchmark::DoNotOptimize(sum);
  };
  auto array = [&] {
    for (int i : a) {
      const Pinrec* p = &arr[static_cast<size_t>(i)];
      benchmark::DoNotOptimize(p);
      sum += p->pinx;
    }
    benchmark::DoNotOptimize(sum);
  };
  auto [f, r] = benchrun::paired(fetch, array, 400);
  vmend();
  if (!ok) return {-1, -1};
  return {f / kAccesses, r / kAccesses};
}

void args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"ems", "small", "random"});
  for (int ems = 1; ems >= 0; ems--)
    for (int setup = 0; setup < 2; setup++)
      for (int order = 0; order < 2; order++) b->Args({ems, setup, order});
}

BENCHMARK(BM_Fetch)->Apply(args);
BENCHMARK(BM_Array)->Apply(args);

}  // namespace

int main(int argc, char** argv) {
  const benchrun::Scratch scratch("orva-bench-");

  benchmark::Initialize(&argc, argv);
  benchrun::Timereporter rep(1.0 / kAccesses);  // ns a run -> ns per access
  benchmark::RunSpecifiedBenchmarks(&rep);
  vmend();

  // Each benchmark above ran on its own, so load on the machine between the
  // two runs shows in this ratio; the table taken in turn below does not drift.
  std::printf("\n%-32s %12s %12s %8s\n", "accesses, separate runs", "fetch ns", "array ns", "ratio");
  for (const auto& [key, fetch] : rep.ns) {
    if (key.rfind("BM_Fetch/", 0) != 0) continue;
    const std::string what = key.substr(9);
    const auto it = rep.ns.find("BM_Array/" + what);
    if (it == rep.ns.end()) continue;
    std::printf("%-32s %12.2f %12.2f %8.1f\n", what.c_str(), fetch, it->second, fetch / it->second);
  }
  std::printf("\n%-32s %12s %12s %8s\n", "resident, taken in turn", "fetch ns", "array ns", "ratio");
  for (int ems = 1; ems >= 0; ems--)
    for (int order = 0; order < 2; order++) {
      const auto [f, r] = paired(ems != 0, static_cast<Order>(order));
      const std::string what = std::string(ems ? "ems" : "conventional") + (order ? " random" : " slot order");
      if (f < 0) std::printf("%-32s %12s\n", what.c_str(), "failed");
      else std::printf("%-32s %12.2f %12.2f %8.1f\n", what.c_str(), f, r, f / r);
    }
  benchmark::Shutdown();
  return 0;
}

// Appending elements to an item through the block cache against the same
// words appended to a plain array. Each element is a five-word polyline
// (opcode and four points); elements go to the end of the item's newest
// block with dminswrd until it holds about a thousand words, then a new
// block is put in front with dmnewpic, so the item's chain spans over a
// hundred blocks of many pieces each. Runs in expanded-memory and
// conventional mode; afterwards the time per element word of each is
// printed beside the array's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/elements.h"
#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "bench/benchrun.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

namespace fs = std::filesystem;

constexpr int kElements = 20000;   // elements per run
constexpr int kElemWords = 5;      // words per element
constexpr int kBlockWords = 1000;  // data words a block is filled to
constexpr int kWords = kElements * kElemWords;

using benchrun::workdir;

// Starts the record store and the cache with only the board; null on failure.
Cmprec* start(bool ems) {
  dmbcfree();
  vmend();
  if (ems) unsetenv("ORVA_EMS_PAGES");
  else setenv("ORVA_EMS_PAGES", "0", 1);
  pftestreset();
  vmtestreset();
  std::memset(&dbcounts, 0, sizeof dbcounts);
  dmsetmod(0);
  Cmprec* board = nullptr;
  if (vminit(0) != 0 || dmnewcmp(&board) != 0 || dmbcinit() != 0) return nullptr;
  return board;
}

// Element e as its five words, written into the list's nodes.
void fill(Dmptnode* n, int e) {
  n->x = PEWLINE;
  n->y = 0x0a00;
  n = n->next;
  for (int k = 0; k < 4; k++, n = n->next) {
    n->x = static_cast<int16_t>((e * 7 + k) & 0x3fff);
    n->y = static_cast<int16_t>((e * 3 - k) & 0x3fff);
  }
}

void BM_Blocks(benchmark::State& state) {
  const bool ems = state.range(0) != 0;
  Dmptnode* list = nullptr;
  for (int k = 0; k < kElemWords; k++) dmaddpt(&list, 0, 0);
  int blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Cmprec* board = start(ems);
    state.ResumeTiming();
    if (!board) {
      state.SkipWithError("record store did not start");
      break;
    }
    int16_t h = -1;
    blocks = 0;
    for (int e = 0; e < kElements; e++) {
      fill(list, e);
      Pelword* w = nullptr;
      int count = 0;
      if (h >= 0 && dmblkdat(h, &w, &count) != 0) {
        state.SkipWithError("block lost");
        break;
      }
      if (h < 0 || count + kElemWords > kBlockWords) {
        if (dmnewpic(6, board, kElemWords, list, 1) != 0) {
          state.SkipWithError("dmnewpic failed");
          break;
        }
        Picrec* it = nullptr;
        dmgetpic(board->firstpic, &it);
        h = it->firstblk;
        blocks++;
      } else if (dminswrd(w, count, kElemWords, list) != 0) {
        state.SkipWithError("dminswrd failed");
        break;
      }
    }
  }
  dmfrepts(&list);
  state.counters["blocks"] = blocks;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWords);
  dmbcfree();
  vmend();
}

void BM_Array(benchmark::State& state) {
  Dmptnode* list = nullptr;
  for (int k = 0; k < kElemWords; k++) dmaddpt(&list, 0, 0);
  for (auto _ : state) {
    std::vector<Pelword> arr;
    for (int e = 0; e < kElements; e++) {
      fill(list, e);
      for (const Dmptnode* n = list; n; n = n->next) arr.push_back(Pelword{n->x, n->y});
    }
    benchmark::DoNotOptimize(arr.data());
  }
  dmfrepts(&list);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWords);
}

BENCHMARK(BM_Blocks)->ArgName("ems")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Array)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const benchrun::Scratch scratch("orva-bench-blocks-");

  benchmark::Initialize(&argc, argv);
  benchrun::Timereporter rep(1e6 / kWords);  // ms a run -> ns per element word
  benchmark::RunSpecifiedBenchmarks(&rep);

  const auto arr = rep.ns.find("BM_Array");
  std::printf("\n%-20s %14s %14s %8s\n", "append", "ns per word", "array ns", "ratio");
  for (const char* name : {"BM_Blocks/ems:1", "BM_Blocks/ems:0"}) {
    const auto it = rep.ns.find(name);
    if (it == rep.ns.end() || arr == rep.ns.end()) continue;
    std::printf("%-20s %14.2f %14.2f %8.1f\n", name, it->second, arr->second, it->second / arr->second);
  }
  benchmark::Shutdown();
  return 0;
}

// The continuity check's work on one net: its items read, the touching ones
// merged (every pair compared, a box test before each exact test except
// between polygons) and the subnets linked. Nets of n through pins on a
// trace chain that joins every other pin, so half the pins stay apart: the
// merge grows with n squared; below 100 pins the links come from the
// spanning tree, from 100 on from the chain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/benchrun.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "boarddb/vmem/vmem.h"
#include "checker/nbcont.h"
#include "platform/dos.h"

void msstatus(const char*) {}

namespace {

// A board with one net of n pins; the net's index, -1 on failure.
int16_t board(int n) {
  dmend();
  setenv("ORVA_EMS_PAGES", "0", 1);
  pftestreset();
  vmtestreset();
  dmlaytestreset();
  if (dminit(DBTYPLAY) != 0) return -1;
  Netrec* nr = nullptr;
  Cmprec* c = nullptr;
  if (dmnewnet(&nr) != 0 || dmnewcmp(&c) != 0) return -1;
  const int16_t net = nr->selfidx;
  c->cmpx1 = c->cmpy1 = 0;
  c->cmpx2 = c->cmpy2 = 10;
  auto at = [](int k) { return Pelword{int16_t(k * 100), int16_t((k % 7) * 100)}; };
  for (int k = 0; k < n; ++k) {
    int16_t idx;
    Pinrec* p = nullptr;
    if (dmnewpin(c, &idx, &p) != 0) return -1;
    p->pinx = at(k).first;
    p->piny = at(k).second;
    if (dmgetnet(net, &nr) != 0 || dmlnkpin(nr, idx) != 0) return -1;
  }
  // Traces from pin 2j to pin 2j + 1.
  const int comp = nblayidx("COMP");
  for (int k = 0; k + 1 < n; k += 2) {
    const Pelword w[3] = {{PETRACE, 0}, at(k), at(k + 1)};
    if (dmgetnet(net, &nr) != 0 || dmadnpic(nr, 3, w, comp) != 0) return -1;
  }
  if (nbipcint() != 0) return -1;
  return net;
}

void BM_Net(benchmark::State& state) {
  const int n = int(state.range(0));
  const int16_t net = board(n);
  if (net < 0) {
    state.SkipWithError("no board");
    return;
  }
  for (auto _ : state) {
    Netrec* r = nullptr;
    if (dmgetnet(net, &r) != 0 || nbnetrd(r) != NB_OK) {
      state.SkipWithError("read failed");
      return;
    }
    nbmerge();
    int disjoint = 0;
    std::vector<int16_t> counts;
    nbnetchk(&disjoint, &counts);
    Aglinks* links = nullptr;
    if (disjoint && nbminspn(counts, 100, &links) == NB_OK) nbfremin(links);
    nbneten();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_Net)->Arg(20)->Arg(99)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  benchrun::Scratch scratch("orva-bench-cont-");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dmend();
  return 0;
}

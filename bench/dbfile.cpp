// Load and save of the largest board the capacities allow (1500 components
// in expanded memory, 400 definitions, 2500 nets, about 30000 pins, an item
// with a block per component, net and definition), against reading and
// writing the same number of bytes with plain file calls in 8 KB pieces.
// Prints the ratio of a load plus a save to the plain copy (goal: within 5x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "platform/dos.h"

// One large board file, made once, feeds both the registered benchmarks and a separate timing in
// main. Each user calls setup() first; the first call enters a scratch directory, fills the record
// store and saves BIG.PCB there, and later calls return the same object. The benchmarks report
// through the library, while main takes its own averages over five rounds for the ratio it prints.
// A failure while building or in main's rounds aborts the program.
void msstatus(const char*) {}

namespace {

Pelword pw(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

void block(std::vector<Pelword> w, Dmptnode** list) {
  for (const Pelword& p : w) dmaddpt(list, p.first, p.second);
}

// Fills the started store and gives false at the first call that fails. Nets come first because
// pins are later linked to them by index, and definitions precede the components that refer to
// them.
bool buildlargest() {
  Netrec* n = nullptr;
  for (int i = 0; i < 2500; i++) {
    if (dmnewnet(&n) != 0) return false;
    dmcpynam(n->netname, ("N" + std::to_string(i)).c_str(), 8);
    Pelword tr[20];
    tr[0] = pw(0x809e, 12 << 8);
    for (int k = 1; k < 20; k++) tr[k] = pw(i, k * 10);
    if (dmadnpic(n, 20, tr, 23) != 0) return false;
  }
  std::vector<int16_t> defs;
  for (int i = 1; i < DMDEFCAP; i++) {  // definition 0 is the board's
    Defrec* d = nullptr;
    if (dmnewdef(&d) != 0) return false;
    defs.push_back(d->selfidx);
  }
  const int cap = dbcget(DBCCMPCAP);
  int pin = 0;
  for (int c = 1; c < cap; c++) {
    Cmprec* cmp = nullptr;
    if (dmnewcmp(&cmp) != 0) return false;
    // Definitions are handed out in turn: with 399 in defs, component 1 gets defs[1], component
    // 399 gets defs[0] and component 400 gets defs[1] again.
    cmp->cmpdef = defs[static_cast<size_t>(c) % defs.size()];
    // The pin count runs on across components, so 20 each lasts for 29900 / 20 = 1495 components
    // and later ones get none.
    for (int j = 0; j < 20 && pin < 29900; j++, pin++) {
      int16_t pi;
      Pinrec* p = nullptr;
      if (dmnewpin(cmp, &pi, &p) != 0) return false;
      p->pinx = static_cast<int16_t>(j * 10);
      // Pins are dealt round the nets: 29900 over 2500 gives nets 0 to 2399 twelve pins each and
      // the last hundred eleven.
      if (dmgetnet(pin % 2500, &n) != 0 || dmlnkpin(n, pi) != 0) return false;
    }
    std::vector<Pelword> w = {pw(0x80a8, 0x0a00)};
    for (int k = 0; k < 29; k++) w.push_back(pw(c, k));
    Dmptnode* list = nullptr;
    block(w, &list);
    const int rc = dmnewpic(6, cmp, static_cast<int>(w.size()), list, 19);
    // Freed before the result is tested, so the failing path releases the list too.
    dmfrepts(&list);
    if (rc != 0) return false;
    // For c from 1 to DMDEFCAP - 1 the remainder above meets each entry of defs once, so this
    // second item is added once per definition.
    if (c < DMDEFCAP) {
      Dmptnode* pl = nullptr;
      std::vector<Pelword> pic = {pw(0x80a6, 0)};
      for (int k = 0; k < 16; k++) pic.push_back(pw(k, c));
      block(pic, &pl);
      const int prc = dmadcpic(cmp, 9, static_cast<int>(pic.size()), pl, 29);
      dmfrepts(&pl);
      if (prc != 0) return false;
    }
  }
  return true;
}

void plaincopy(const char* from, const char* to) {
  int in = -1, out = -1;
  if (pfopen(from, PF_READ, &in) != 0 || pfcreate(to, 0, &out) != 0) std::abort();
  std::vector<uint8_t> buf(8192);
  for (;;) {
    size_t got = 0, put = 0;
    pfread(in, buf.data(), buf.size(), &got);
    if (got == 0) break;
    // Writes the count just read, since the last piece is usually shorter than the buffer.
    pfwrite(out, buf.data(), got, &put);
  }
  pfclose(in);
  pfclose(out);
}

struct Setup {
  std::filesystem::path dir;
  Setup() {
    dir = std::filesystem::temp_directory_path() / ("orva-bench-dbfile-" + std::to_string(getpid_like()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    setenv("ORVA_ROOT", dir.c_str(), 1);
    setenv("PATH", "", 1);
    pftestreset();
    // Runs only after the directory is current, because BIG.PCB is a relative name; the chain
    // stops at the first step that fails.
    if (dminit(20) != 0 || !buildlargest() || dmsavall("BIG.PCB") != 0) std::abort();
  }
  ~Setup() {
    dmend();
    // With an error code the removal reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The number comes from the steady clock's tick count, not from the process, and lies between 0
  // and 999999.
  static long getpid_like() { return static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000); }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_LoadSave(benchmark::State& state) {
  // Called before the timed loop, so building the board is not measured.
  setup();
  for (auto _ : state) {
    if (dmlodall("BIG.PCB") != 0 || dmsavall("BIG.PCB") != 0) state.SkipWithError("load or save failed");
  }
  // The file's size is counted once per iteration although it is both read and written;
  // BM_PlainCopy counts the same way, so the two rates compare.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size("BIG.PCB")));
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
  setup();
  for (auto _ : state) plaincopy("BIG.PCB", "COPY.PCB");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size("BIG.PCB")));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// Mean wall time of one call in seconds; rounds must be above zero.
double seconds(void (*fn)(), int rounds) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; i++) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Needed here too, as a benchmark filter may have left both benchmarks out and the board
  // unbuilt.
  setup();
  const double db = seconds([] {
    if (dmlodall("BIG.PCB") != 0 || dmsavall("BIG.PCB") != 0) std::abort();
  }, 5);
  const double plain = seconds([] { plaincopy("BIG.PCB", "COPY.PCB"); }, 5);
  std::printf("board file %ju bytes: load + save %.2f ms, plain read + write %.2f ms, ratio %.1f (goal 5)\n",
              static_cast<uintmax_t>(std::filesystem::file_size("BIG.PCB")), db * 1e3, plain * 1e3, db / plain);
  benchmark::Shutdown();
  return 0;
}

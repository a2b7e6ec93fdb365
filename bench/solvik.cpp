// SOLVIK's translation time against the size of the pin list: generated
// lists of 1k to 64k distinct two-pin parts (designators R1, R2 ..., four
// part types, each part joining its neighbours' nets, every eighth net on a
// bus whose names need aliases, some long signal names) are read with a
// small cross-reference file, named and written as interchange text and
// alias list, in process. Part pins come from a stand-in source (two pins a
// part file) so that only the translator is timed. After the runs the time
// per part of each list is printed, and the 64k list against 64 times the
// 1k list (the goal: within 2x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchrun.h"
#include "pinlist/solvik.h"
#include "platform/dos.h"
#include "platform/keys.h"

void msstatus(const char*) {}

namespace {

constexpr int kFirst = 1 << 10;
constexpr int kLast = 1 << 16;

int twopins(const char*, std::vector<std::string>* pins) {
  *pins = {"1", "2"};
  return 2;
}

std::string pinlist(int parts) {
  static const char* const types[4] = {"RES", "CAP", "DIODE", "FUSE"};
  std::string s;
  s.reserve(static_cast<size_t>(parts) * 80);
  auto net = [](int i) {
    if (i % 8 == 0) return "ADDRESS," + std::to_string(i);
    if (i % 13 == 0) return ",LONGSIGNALNAME" + std::to_string(i);
    return ",N" + std::to_string(i);
  };
  for (int i = 1; i <= parts; i++) {
    s += "(SYM,PART\nDATA,2,R" + std::to_string(i) + "\nDATA,3," + types[i % 4] + "\n";
    s += "PIN," + net(i) + ",,,,1\n";
    s += "PIN," + net(i + 1) + ",,,,2\n)\n";
  }
  return s;
}

void put(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

// One translation as the shell runs it, with the names of X.PIN.
void translate() {
  plreset();
  if (plrdxref() != 0) std::abort();
  pl.pin = pffopen("X.PIN", "rt");
  if (!pl.pin || SYM() != 0 || pldropct != 0) std::abort();
  plwrout();
  plexit(0);
}

void BM_translate(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  put("X.PIN", pinlist(parts));
  for (auto _ : state) translate();
  state.SetItemsProcessed(state.iterations() * parts);
  state.counters["ns_per_part"] =
      benchmark::Counter(static_cast<double>(parts), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_translate)->RangeMultiplier(2)->Range(kFirst, kLast)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const benchrun::Scratch scratch("orva-bench-solvik-");
  setenv("ORVA_CLOCK", "1990-01-05 15:07:00", 1);
  unsetenv("ORVA_KEYS");
  pftestreset();
  pftestkeys("");
  pl = Plstate{};
  pl.name[PLN_PIN] = "X.PIN";
  pl.name[PLN_XRF] = "SOLVIK.XRF";
  pl.name[PLN_LAY] = "LAYS.PCB";
  pl.name[PLN_OUT] = "X.VRX";
  pl.name[PLN_ALS] = "X.ALS";
  pl.name[PLN_LOG] = "SOLVIK.LOG";
  plsetsrc(twopins);
  put("SOLVIK.XRF", "CFG\nGRID 100 100\nENDCFG\nPARTS\nRES RES.PRT 1,2\nCAP\nENDP\nDEFAULTS\nD DIODE.PRT\nENDD\n");

  benchmark::Initialize(&argc, argv);
  benchrun::Timereporter rep(1e6);  // ms a run -> ns
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\ntime per part:\n");
  double first = 0, last = 0;
  for (int n = kFirst; n <= kLast; n *= 2) {
    const auto it = rep.ns.find("BM_translate/" + std::to_string(n));
    if (it == rep.ns.end()) continue;
    const double per = it->second / n;
    std::printf("  %6d parts: %8.1f ns per part\n", n, per);
    if (n == kFirst) first = it->second;
    if (n == kLast) last = it->second;
  }
  if (first > 0 && last > 0)
    std::printf("64k list / (64 x 1k list) = %.2f (goal: at most 2)\n", last / (64.0 * first));
  return 0;
}

// DOVRI's compile of generated net lists: 1k parts and up, each part of one
// of 100 part types with four pins in nets to its neighbours, plus one
// pre-connected ground. Prints the time per part at each size and its growth
// over the 1k size: up to 1500 parts (the component capacity of a board with
// expanded memory) and on to 16000, every lookup going through the hash
// tables or the indexes beside them and every list insert through an index.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "benchrun.h"
#include "boarddb/dbfile.h"
#include "netload/dovri.h"
#include "netload/ldupd.h"
#include "platform/dos.h"
#include "platform/keys.h"

void msstatus(const char*) {}

namespace {

std::map<int, double> perpart;  // microseconds per part by size

std::string netlist(int parts) {
  std::string t = "BOARD START;\nPARTS\n";
  for (int k = 0; k < 100; k++) {
    t += "P" + std::to_string(k) + " 4/GND =";
    for (int i = k; i < parts; i += 100) t += " U" + std::to_string(i);
    t += ";\n";
  }
  t += "NETS\n";
  for (int i = 0; i + 1 < parts; i++)
    t += "N" + std::to_string(i) + " = U" + std::to_string(i) + "/1 U" + std::to_string(i + 1) + "/2;\n";
  for (int i = 0; i + 1 < parts; i += 2) t += "M" + std::to_string(i) + " = U" + std::to_string(i) + "/3 U" + std::to_string(i + 1) + "/3;\n";
  return t;
}

void compile() {
  ld = Ldsetup{};
  ld.mode = LDBATCH;
  ld.log = pffopen("DOVRI.LOG", "wt");
  ld.input = pffopen("NET.ALT", "rt");
  if (ldnewcmp() == 0) {
    ldparse();
    ldflatn();
  }
  if (!ld.ok || ld.errcnt) std::fprintf(stderr, "compile failed\n");
  ldfreall();
  pffclose(ld.input);
  pffclose(ld.log);
}

void BM_Compile(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  {
    std::ofstream out("NET.ALT", std::ios::binary | std::ios::trunc);
    out << netlist(parts);
  }
  for (auto _ : state) compile();
  state.counters["us_per_part"] =
      benchmark::Counter(static_cast<double>(parts) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
// The whole packaged board: compile, update, placement and save, up to the
// component capacity of the board with expanded memory (1499 parts and the
// board itself).
void BM_Package(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  std::string t = "BOARD START;\nPARTS\nRES =";
  for (int i = 0; i < parts; i++) t += " R" + std::to_string(i);
  t += ";\nNETS\n";
  for (int i = 0; i + 1 < parts; i++) t += "N" + std::to_string(i) + " = R" + std::to_string(i) + "/2 R" + std::to_string(i + 1) + "/1;\n";
  {
    std::ofstream out("PKG.ALT", std::ios::binary | std::ios::trunc);
    out << t;
  }
  for (auto _ : state) {
    ld = Ldsetup{};
    ld.mode = LDBATCH;
    std::snprintf(ld.outname, sizeof ld.outname, "OUT.PKG");
    ld.log = pffopen("DOVRI.LOG", "wt");
    ld.input = pffopen("PKG.ALT", "rt");
    int r = ldnewcmp();
    if (r == 0) {
      ldparse();
      ldflatn();
      r = ld.ok && ld.errcnt == 0 ? ldupddb() : -1;
      if (r == 0) r = ldplace();
      if (r == 0) r = ldsave("OUT.PKG");
    }
    if (r != 0) state.SkipWithError("the packaged board failed");
    ldfreall();
    pffclose(ld.input);
    pffclose(ld.log);
    dmclrall();
  }
  state.counters["us_per_part"] =
      benchmark::Counter(static_cast<double>(parts) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_Package)->Arg(250)->Arg(500)->Arg(1000)->Arg(1499)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Compile)->Arg(1000)->Arg(1500)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

class Keep : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.benchmark_name().rfind("BM_Compile", 0) != 0) continue;
      const auto c = r.counters.find("us_per_part");
      if (c == r.counters.end()) continue;
      const std::string name = r.benchmark_name();
      perpart[std::stoi(name.substr(name.find('/') + 1))] = c->second.value;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchrun::Scratch scratch("dvbench");
  setenv("ORVA_CLOCK", "1990-01-05 15:07:00", 1);
  pftestreset();
  pftestkeys("");
  dminit(20);
  {
    // The starting board: an empty database saved by the library; the part
    // file of the shipped sample.
    dmsavall("START.PKG");
    const std::filesystem::path src = std::filesystem::path(__FILE__).parent_path() / ".." / "samples" / "dovri" / "LIB" / "RES.PRT";
    std::error_code ec;
    std::filesystem::copy_file(src, "RES.PRT", ec);
  }
  benchmark::Initialize(&argc, argv);
  Keep rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  if (perpart.count(1000)) {
    const double base = perpart[1000];
    for (const auto& [n, us] : perpart)
      std::printf("parts %6d: %8.3f us per part, %5.2fx of 1k\n", n, us, base > 0 ? us / base : 0.0);
  }
  dmend();
  return 0;
}

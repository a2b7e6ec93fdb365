// Shared frame of the record-store benchmarks: a scratch directory of their
// own as the current directory and root for the whole run, and a console
// reporter that also keeps each run's time per unit of work, so that main
// can print every run beside the one it is compared with.
#pragma once
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace benchrun {

// The scratch directory of this run.
inline std::filesystem::path& workdir() {
  static std::filesystem::path d;
  return d;
}

// While alive: a fresh directory <prefix><random> under the temporary
// directory is current and ORVA_ROOT, and no search path is set; on leaving,
// the old current directory is back and the scratch directory is gone.
struct Scratch {
  std::filesystem::path back;  // the current directory before the run

  explicit Scratch(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::random_device rd;
    workdir() = fs::temp_directory_path() / (prefix + std::to_string(rd()));
    fs::create_directories(workdir());
    back = fs::current_path();
    fs::current_path(workdir());
    setenv("ORVA_ROOT", workdir().c_str(), 1);
    setenv("PATH", "", 1);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::current_path(back, ec);
    std::filesystem::remove_all(workdir(), ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// Reports to the console as usual and keeps, for every run that ran, its
// adjusted real time (in the run's unit) times `scale`: with scale set to
// nanoseconds per unit divided by the units of work, that is ns per unit.
struct Timereporter : benchmark::ConsoleReporter {
  double scale;                       // factor from the run's adjusted time to what is kept
  std::map<std::string, double> ns;   // run name -> time per unit of work

  explicit Timereporter(double s) : scale(s) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      ns[r.benchmark_name()] = r.GetAdjustedRealTime() * scale;
    }
  }
};

}  // namespace benchrun

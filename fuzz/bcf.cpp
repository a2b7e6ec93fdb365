// libFuzzer target: the batch-control file. The input is JOB.BCF; every line
// it yields becomes the names of a translation, which are completed and
// checked as the batch mode does, and the first input names of a line are
// also given as a command line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plfuzz::setup("bcf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const labels[PLN_COUNT] = {"Batch Control File", "Pinlist File", "Cross Reference File",
                                                "Board Outline File", "Alias List File", "Output File",
                                                "Log File"};
  plfuzz::reset();
  plfuzz::putfile("JOB.BCF", std::string(reinterpret_cast<const char*>(data), size));
  Pfile* bcf = pffopen("JOB.BCF", "rt");
  if (!bcf) return 0;
  plcmd.bcf = "JOB.BCF";
  int lines = 0;
  while (plrdbcf(nullptr, bcf) == 0 && lines++ < 1000) {
    std::string names[PLN_COUNT];
    names[PLN_BCF] = plcmd.bcf;
    for (const Plslot& s : plcmd.in)
      if (s.slot >= 1 && s.slot <= 4) names[s.slot == 4 ? PLN_OUT : s.slot] = s.name;
    names[PLN_LOG] = "SOLVIK.LOG";
    plchknam(nullptr, PLN_COUNT, names, labels);
    // The same names as a command line.
    std::vector<std::string> args{"SOLVIK"};
    for (const Plslot& s : plcmd.in) args.push_back(s.name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Plcmd keep = plcmd;
    plcmdlin(nullptr, static_cast<int>(args.size()), argv.data());
    plcmd = keep;
  }
  pffclose(bcf);
  return 0;
}

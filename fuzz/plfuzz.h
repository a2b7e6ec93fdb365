// Shared set-up of the pin-list translator's fuzz targets: a directory of
// the process's own as the current directory and root (removed at the end), the fixed clock (so pauses
// pass at once), no keys, an end of the program that returns to the target,
// and the translator's state as at program start before every input.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzzdir.h"
#include "pinlist/solvik.h"
#include "platform/dos.h"
#include "platform/keys.h"

// The status-message routine the board database calls; the targets show
// nothing.
void msstatus(const char*) {}

namespace plfuzz {

inline void setup(const char* name) {
  fuzzdir::make(name);
  setenv("ORVA_CLOCK", "1990-01-05 15:07:00", 1);
  unsetenv("ORVA_KEYS");
  pftestreset();
  pftestkeys("");
  pftestexitthrows(true);
}

inline void putfile(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Part pins for the writer: every part file has the pins 1 to 16.
inline int fakepins(const char*, std::vector<std::string>* pins) {
  for (int i = 1; i <= 16; i++) pins->push_back(std::to_string(i));
  return 16;
}

// The program's state as at its start, the names of translation X.PIN.
inline void reset() {
  pl = Plstate{};
  plcmd = Plcmd{};
  plpaths.clear();
  plgridx = plgridy = 0;
  const Plsubst defaults[5] = {{'%', '!'}, {'{', '('}, {'}', ')'}, {'[', '('}, {']', ')'}};
  for (int i = 0; i < 5; i++) plsubtab[i] = defaults[i];
  plfrecch();
  plsetsrc(fakepins);
  pl.name[PLN_PIN] = "X.PIN";
  pl.name[PLN_XRF] = "SOLVIK.XRF";
  pl.name[PLN_LAY] = "LAYS.PCB";
  pl.name[PLN_OUT] = "X.VRX";
  pl.name[PLN_ALS] = "X.ALS";
  pl.name[PLN_LOG] = "SOLVIK.LOG";
  plreset();
}

// One translation as the shell runs it; an end of the program returns here.
inline void translate() {
  try {
    plreset();
    if (plrdxref() != 0) return;
    pl.pin = pffopen("X.PIN", "rt");
    if (pl.pin && SYM() == 0 && pldropct == 0) plwrout();
  } catch (const Pfexitstatus&) {
  }
  try {
    plexit(0);
  } catch (const Pfexitstatus&) {
  }
}

}  // namespace plfuzz

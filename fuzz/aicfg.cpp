// libFuzzer target: TESKAMUN.CFG. The input is read as the configuration
// file; whatever it holds, every setting must end within its field, a file
// that was read must read back the same after it is saved, and the keyword
// list built from its keyword settings must hold upper-case keywords of at
// most 8 characters.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "aifuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  aifuzz::setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  aifuzz::reset();
  aifuzz::putfile("TESKAMUN.CFG", data, size);
  const int r = airdcfg();
  if (!aifuzz::terminated(aicfg)) std::abort();
  if (r == 0) {
    const Aisetup read = aicfg;
    if (aiwrcfg() != 0) std::abort();
    aidefcfg();
    if (airdcfg() != 0) std::abort();
    for (int i = 0; i < 3; i++)
      if (std::strcmp(read.dir[i], aicfg.dir[i]) != 0 || std::strcmp(read.lib[i], aicfg.lib[i]) != 0) std::abort();
    for (int i = 0; i < 4; i++)
      if (std::strcmp(read.key[i], aicfg.key[i]) != 0) std::abort();
    if (std::strcmp(read.xyloc, aicfg.xyloc) != 0 || std::strcmp(read.extents, aicfg.extents) != 0)
      std::abort();
    // The older forms keep the default format; the file saved carries it.
    if (std::strcmp(read.format, aicfg.format) != 0) std::abort();
  }
  try {
    aikeywds();
  } catch (const Pfexitstatus&) {
  }
  if (aikeys.size() > AIKEYMAX) std::abort();
  for (const Aikeywd& k : aikeys) {
    const size_t n = strnlen(k.key, sizeof k.key);
    if (n == 0 || n > 8) std::abort();
    for (size_t i = 0; i < n; i++)
      if (k.key[i] >= 'a' && k.key[i] <= 'z') std::abort();
  }
  return 0;
}

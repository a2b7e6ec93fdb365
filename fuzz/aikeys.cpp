// libFuzzer target: the attribute keyword file. The input is the file that
// Attribute Keyword 1 names after its '@'; the keyword list built from it
// must hold at most 200 upper-case keywords of 1 to 8 characters.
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
  aidefcfg();
  std::snprintf(aicfg.key[0], sizeof aicfg.key[0], "@KEYS.TXT");
  aifuzz::putfile("KEYS.TXT", data, size);
  const int r = aikeywds();
  if (r != 0 && r != -99) std::abort();
  if (aikeys.size() > AIKEYMAX || (r == -99 && aikeys.size() != AIKEYMAX)) std::abort();
  for (const Aikeywd& k : aikeys) {
    const size_t n = strnlen(k.key, sizeof k.key);
    if (n == 0 || n > 8 || std::strcmp(k.value, "") != 0) std::abort();
    for (size_t i = 0; i < n; i++)
      if ((k.key[i] >= 'a' && k.key[i] <= 'z') || k.key[i] == '+' || k.key[i] == ' ' || k.key[i] == '\n')
        std::abort();
  }
  return 0;
}

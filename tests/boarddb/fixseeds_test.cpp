// Seed files for the board-file fuzz targets: with ORVA_WRITE_SEEDS=<dir>
// set, writes a few small boards (every version), a part file and a part
// library there; without it the test does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/fixwriter.h"

TEST(Fixseeds, WriteSeeds) {
  const char* dir = std::getenv("ORVA_WRITE_SEEDS");
  if (!dir || !*dir) GTEST_SKIP() << "ORVA_WRITE_SEEDS not set";
  std::string d = dir;
  Fixboard b = fixsample();
  fixasloaded(b);
  const std::pair<const char*, int> boards[] = {
      {"board103.brd", 103}, {"board102.brd", 102}, {"board101.brd", 101}, {"board100.brd", 100}, {"board3.brd", 3}};
  for (auto [name, version] : boards) ASSERT_TRUE(fixsave(fixwrite(b, version), d + "/" + name)) << name;
  ASSERT_TRUE(fixsave(fixemptybytes(), d + "/empty.brd"));
  ASSERT_TRUE(fixsave(fixwriteprt(fixbare(), fixsamplepart()), d + "/part.prt"));
  Fixboard body = fixempty();
  fixaddpart(body, fixsamplepart());
  Fixpart second = fixsamplepart();
  second.def.defattr = 4;
  fixaddpart(body, second);
  ASSERT_TRUE(fixsave(fixwritelib(body, {{"R0805", "10K", 1}, {"C0603", "100N", 2}, {"R0805A", "22K", 0x8000}}),
                      d + "/lib.slb"));
}

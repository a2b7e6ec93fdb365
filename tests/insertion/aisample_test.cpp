// The shipped sample samples/teskamun: its board, part file and part
// library are made by the fixture writer here (with ORVA_WRITE_SAMPLE=<dir>
// set they are written there), the committed files must be those bytes,
// and a run on a copy of the sample gives the insertion file derived by
// hand: a part from the library and a bottom part from a part file at a
// fine angle among board-only parts.
#include <cstdlib>

#include "aifixture.h"

namespace aitest {
namespace {

const fs::path kSample = fs::path(ORVA_SOURCE_DIR) / "samples" / "teskamun";

Aiboard demoboard() {
  Aiboard a(100, 100);
  a.outline(fixelm(0x80a7, 0, {fixpt(0, 0), fixpt(4000, 3000)}));
  const int res = a.def("RES.PRT", 3);
  a.attr(a.cmp(res, 1000, 2000, 1200, 2100, 0, "R1"), {{"VALUE", "10K"}, {"TOL", "5%"}});
  a.attr(a.cmp(res, 1500, 2000, 1600, 2200, 1, "R2"), {{"VALUE", "4K7"}});
  a.cmp(res, 2000, 2000, 2200, 2100, 2, "R10");
  const int cap = a.def("CAP.PRT", 4, 2);
  a.attr(a.cmp(cap, 2500, 500, 2600, 600, 0, "C1"), {{"VALUE", "100N"}});
  // From the library; its pins match the library part's.
  const int r0805 = a.def("R0805", 8, 1);
  const int u1 = a.cmp(r0805, 1000, 1000, 1080, 1200, 1, "U1");
  a.pin(u1, "1", 20, 30);
  a.pin(u1, "2", 140, 30);
  // From PARTS\CHIP.PRT, on the bottom at a fine angle of 30 degrees.
  const int chip = a.def("CHIP.PRT", 9, 3, 30);
  a.cmp(chip, 3000, 1500, 3160, 1560, 0, "K1");
  const int fid = a.def("FIDUCIAL", 0, 0, 0, 10, 10);
  a.attr(a.cmp(fid, 3800, 2800, 3820, 2820, 0, ""), {{"TARGET", "FID1"}});
  a.attr(a.cmp(fid, 100, 100, 120, 120, 0, ""), {{"TARGET", "FID2"}});
  return a;
}

std::vector<uint8_t> demolib() {
  Fixboard body = fixempty();
  const int c = fixaddpart(body, fixsamplepart());
  return fixwritelib(body, {{"R0805", "0805 RESISTOR", static_cast<uint16_t>(c)}});
}

std::vector<uint8_t> demopart() { return fixwriteprt(fixbare(), fixsamplepart()); }

std::vector<uint8_t> bytesof(const fs::path& p) {
  const std::string s = slurp(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Aisample, WriteSample) {
  const char* dir = std::getenv("ORVA_WRITE_SAMPLE");
  if (!dir || !*dir) GTEST_SKIP() << "ORVA_WRITE_SAMPLE not set";
  const fs::path d = dir;
  fs::create_directories(d / "PARTS");
  ASSERT_TRUE(fixsave(demoboard().bytes(), (d / "DEMO.PCB").string()));
  ASSERT_TRUE(fixsave(demolib(), (d / "DEMO.PLB").string()));
  ASSERT_TRUE(fixsave(demopart(), (d / "PARTS" / "CHIP.PRT").string()));
}

TEST(Aisample, CommittedFilesAreTheWritersBytes) {
  EXPECT_EQ(bytesof(kSample / "DEMO.PCB"), demoboard().bytes());
  EXPECT_EQ(bytesof(kSample / "DEMO.PLB"), demolib());
  EXPECT_EQ(bytesof(kSample / "PARTS" / "CHIP.PRT"), demopart());
}

class Aisamplerun : public Aiprog {};

TEST_F(Aisamplerun, RunsOnTheSample) {
  fs::copy(kSample, work(), fs::copy_options::recursive);
  const Airun r = run({"-q", "DEMO"});
  EXPECT_EQ(r.status, 0) << r.out;
  // U1: library origin (0, 0), box centre (80, 30) turned a quarter: (-30, 80)
  // from the origin point (1080, 1000) (the board box alone gives (940, 1000)). K1: bottom, q 0 and f 30 become
  // turn code 3 and 60 degrees: (80, 30) to (30, -80) to (84.28, -14.02),
  // from the origin point (3000, 1500); x mirrored about the board origin.
  EXPECT_EQ(get("DEMO.INS"), crlf(inshead("DEMO.PCB", "DEMO.INS") +
                                  "$FORMAT\n"
                                  "  REFDES   CENTX   CENTY ANGLE      TYPE\n"
                                  "        VALUE\n"
                                  "        TOL\n"
                                  "$UNITS\n"
                                  "     MIL\n"
                                  "$BOARD-EXTENT\n"
                                  "               0    3000    4000       0\n"
                                  "$BOARD-ORIGIN\n"
                                  "             100     100\n"
                                  "$TARGET\n"
                                  "            3710    2710\n"
                                  "              10      10\n"
                                  "$THROUGH-TOP\n"
                                  "      R1    1000    1950     0       RES\n"
                                  "        10K\n"
                                  "        5%\n"
                                  "      R2    1450    2000    90       RES\n"
                                  "        4K7\n"
                                  "        *\n"
                                  "     R10    2000    1950   180       RES\n"
                                  "        *\n"
                                  "        *\n"
                                  "$THROUGH-BOTTOM\n"
                                  "      C1   -2450     450     0       CAP\n"
                                  "        100N\n"
                                  "        *\n"
                                  "$SMD-TOP\n"
                                  "      U1     950     980    90     R0805\n"
                                  "        *\n"
                                  "        *\n"
                                  "$SMD-BOTTOM\n"
                                  "      K1   -2984    1386   330      CHIP\n"
                                  "        *\n"
                                  "        *\n"
                                  "$END\n"));
}

}  // namespace
}  // namespace aitest

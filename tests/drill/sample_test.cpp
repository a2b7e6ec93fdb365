// The shipped sample samples/breskan: its board is written by the fixture
// writer from the description below (ORVA_WRITE_SAMPLE=<dir> writes it
// again), the committed files must equal what the description gives, and
// a run on a copy of the sample writes its drill file, report and plot.
#include "drfixture.h"

namespace drtest {
namespace {

// Two 14-pin packages, three resistors (one turned), a surface-mount part,
// through vias and interstitial vias between INT1 and INT2; origin (100, 100).
Fixboard demoboard() {
  Fixsst sst = fixrstsst(20);
  sst.ent[51] = {0, 25, 26, -2};
  sst.high = 51;
  Fixboard b = drboard(1, 2, 100, 100, &sst);
  const int dip = fixnewdef(b);
  const int res = fixnewdef(b);
  const int smd = fixnewdef(b);
  b.defs[static_cast<size_t>(smd)].defflags = 1;
  for (int u = 0; u < 2; u++) {
    const int x = 300 + 700 * u;
    const int c = fixnewcmp(b, dip, x, 300, x + 300, 900);
    for (int p = 0; p < 14; p++) {
      const int col = p < 7 ? 0 : 300;
      const int row = p < 7 ? 100 * p : 100 * (13 - p);
      fixnewpin(b, c, std::to_string(p + 1), col, row, 1, 0);
    }
  }
  for (int r = 0; r < 3; r++) {
    const int c = fixnewcmp(b, res, 300 + 500 * r, 1200, 700 + 500 * r, 1300);
    if (r == 1) b.cmps[static_cast<size_t>(c)].orient = 1;
    fixnewpin(b, c, "1", 0, 50, 2, 0);
    fixnewpin(b, c, "2", 400, 50, 2, 0);
  }
  const int s = fixnewcmp(b, smd, 1800, 300, 1900, 400);
  fixnewpin(b, s, "1", 0, 0, 1, 0);
  fixnewpin(b, s, "2", 100, 0, 1, 0);
  const int gnd = fixnewnet(b, "GND");
  fixnewpic(b, 11, gnd, 23, viarun(0, {{450, 1000}, {1150, 1000}, {1700, 700}}));
  const int sig = fixnewnet(b, "SIG");
  fixnewpic(b, 11, sig, 25, fixcat({viarun(51, {{800, 500}, {800, 700}}), viarun(0, {{1600, 1100}})}));
  return b;
}

std::string demotable() {
  return tblfile({{0, 3, 0.020f}, {1, 1, 0.032f}, {2, 2, 0.040f}, {51, 3, 0.020f}});
}

const fs::path kSample = fs::path(ORVA_SOURCE_DIR) / "samples" / "breskan";

TEST(BreskanSample, CommittedFilesAreTheDescription) {
  const std::vector<uint8_t> pcb = fixwrite103(demoboard());
  const std::string bytes(pcb.begin(), pcb.end());
  if (const char* dir = std::getenv("ORVA_WRITE_SAMPLE"); dir && *dir) {
    spit(fs::path(dir) / "DEMO.PCB", bytes);
    spit(fs::path(dir) / "BRESKAN.TBL", demotable());
    spit(fs::path(dir) / "BRESKAN.CFG", "0 2 1 8 0");
  }
  EXPECT_EQ(slurp(kSample / "DEMO.PCB"), bytes);
  EXPECT_EQ(slurp(kSample / "BRESKAN.TBL"), demotable());
  EXPECT_EQ(slurp(kSample / "BRESKAN.CFG"), "0 2 1 8 0");
}

class Sample : public Breskanrun {};

TEST_F(Sample, RunWritesDrillFileReportAndPlot) {
  for (const auto& e : fs::directory_iterator(kSample))
    if (e.is_regular_file()) fs::copy_file(e.path(), work() / e.path().filename());
  const Runres r = run({"-q", "demo", "-l", "int1", "int2"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string drl = get("DEMO.DRL");
  EXPECT_NE(drl.find("\r\nT1C0.032\r\n"), std::string::npos);
  EXPECT_NE(drl.find("\r\nT2C0.040\r\n"), std::string::npos);
  EXPECT_NE(drl.find("\r\nT3C0.020\r\n"), std::string::npos);
  EXPECT_EQ(drl.substr(drl.size() - 5), "M30\r\n");
  // 28 package pins, 6 resistor pins, 4 through vias and 2 interstitial ones.
  size_t holes = 0;
  for (size_t p = 0; (p = drl.find("\r\nX", p)) != std::string::npos; p++) holes++;
  EXPECT_EQ(holes, 40u);
  EXPECT_TRUE(has("DEMO.MFG"));
  EXPECT_TRUE(has("DEMO.PLT"));
  EXPECT_FALSE(has("BRESKAN.ERR"));
}

}  // namespace
}  // namespace drtest

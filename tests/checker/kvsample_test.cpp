// The shipped sample samples/kravo: its board is made by the fixture writer
// here (with ORVA_WRITE_SAMPLE=<dir> set it is written there), the committed
// board must be those bytes, and a full check of a copy of the sample gives
// the report worked out by hand.
#include <cstdlib>

#include "kvfixture.h"

namespace kvtest {
namespace {

const fs::path kSample = fs::path(ORVA_SOURCE_DIR) / "samples" / "kravo";

// Layers of the default table.
constexpr int kPadcom = 0, kBrdout = 17, kComp = 23, kSolder = 24;

Fixword sized(int32_t opcode, int width) { return fixop(opcode, width << 8); }

// A pad stack: a definition with its pad picture on PADCOM and the holder
// component that the symbol table names.
int padstack(Fixboard& b, int radius) {
  const int def = fixnewdef(b);
  const int holder = fixnewcmp(b, def, 0, 0, 0, 0);
  b.cmps[holder].flags = 0x80;
  fixnewpic(b, 18, def, kPadcom, {sized(0x80a5, 0), fixpt(0, 0), fixpt(radius, 0)});
  return holder;
}

// A board pin of a pad-stack entry in a net.
void pad(Fixboard& b, const char* name, int x, int y, int type, int net) {
  fixlnkpin(b, net, fixnewpin(b, 0, name, x, y, type, 0));
}

// A 3000 by 2000 board: three pad stacks (round pads of diameter 70 and 40,
// vias of 50), four nets with pads, traces, a via, an arc and a copper area
// with a void, and one error of each kind.
Fixboard demoboard() {
  Fixsst sst = fixrstsst(20);
  sst.ent[1] = {1, 1, 1, 1};  // pad, diameter 70
  sst.ent[2] = {2, 2, 2, 2};  // small pad, diameter 40
  sst.ent[3] = {3, kComp, kSolder, -2};  // via from COMP to SOLDER, diameter 50
  sst.high = 3;
  Fixhdr h;
  h.path = "DEMO.PCB";
  Fixboard b = fixempty(h, 20, 1500, &sst);
  padstack(b, 35);
  padstack(b, 20);
  padstack(b, 25);
  const int board = b.cmps[0].cmpdef;
  fixnewpic(b, 10, board, kBrdout, fixelm(0x80a7, 10 << 8, {fixpt(0, 0), fixpt(3000, 2000)}));
  const int gnd = fixnewnet(b, "GND"), sig = fixnewnet(b, "SIG"), clk = fixnewnet(b, "CLK"),
            pwr = fixnewnet(b, "PWR");
  pad(b, "P1", 500, 500, 1, gnd);
  pad(b, "P2", 580, 500, 1, sig);    // 10 from P1
  pad(b, "P3", 1000, 500, 2, sig);   // too small
  pad(b, "P4", 1500, 500, 1, clk);
  pad(b, "P5", 2400, 1240, 1, sig);  // in the copper's void, 5 from its lower edge
  pad(b, "P6", 1000, 1500, 1, pwr);
  // SIG: P2 to P3, and a trace 7 from P4.
  fixnewpic(b, 11, sig, kComp,
            fixcat({fixelm(0x809e, 12 << 8, {fixpt(580, 500), fixpt(1000, 500)}),
                    fixelm(0x809e, 12 << 8, {fixpt(1400, 548), fixpt(1600, 548)})}));
  // CLK: from P4 through an arc, and a trace 6 from PWR's.
  fixnewpic(b, 11, clk, kComp,
            fixcat({fixelm(0x809e, 12 << 8, {fixpt(1500, 500), fixpt(1900, 500)}),
                    fixelm(0x807a, 12 << 8, {fixpt(1900, 600), fixpt(1900, 500), fixpt(2000, 600)}),
                    fixelm(0x809e, 12 << 8, {fixpt(500, 1000), fixpt(1000, 1000)})}));
  // PWR: a trace along CLK's, and a thin one on to P6.
  fixnewpic(b, 11, pwr, kComp,
            fixcat({fixelm(0x809e, 12 << 8, {fixpt(500, 1018), fixpt(1000, 1018)}),
                    fixelm(0x809e, 6 << 8, {fixpt(1000, 1018), fixpt(1000, 1500)})}));
  // GND: from P1 to a via, a trace 14 from the edge, and the copper area.
  fixnewpic(b, 11, gnd, kComp,
            fixcat({fixelm(0x809e, 12 << 8, {fixpt(500, 500), fixpt(500, 800), fixpt(1200, 800)}),
                    fixelm(0x80a1, 3, {fixpt(1200, 800)}),
                    fixelm(0x809e, 12 << 8, {fixpt(1200, 800), fixpt(2100, 800), fixpt(2100, 1000)}),
                    fixelm(0x809e, 12 << 8, {fixpt(2000, 1980), fixpt(2500, 1980)}),
                    fixelm(0x80a3, 0, {fixpt(2000, 1000), fixpt(2800, 1000), fixpt(2800, 1600), fixpt(2000, 1600)}),
                    fixelm(0x807e, 0, {fixpt(2300, 1200), fixpt(2500, 1200), fixpt(2500, 1400), fixpt(2300, 1400)}),
                    fixelm(0x8080, 0, {})}));
  return b;
}

std::vector<uint8_t> bytesof(const fs::path& p) {
  const std::string s = slurp(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Kvsample, WriteSample) {
  const char* d = std::getenv("ORVA_WRITE_SAMPLE");
  if (!d || !*d) GTEST_SKIP() << "ORVA_WRITE_SAMPLE not set";
  fs::create_directories(d);
  ASSERT_TRUE(fixsave(fixwrite103(demoboard()), (fs::path(d) / "DEMO.PCB").string()));
}

TEST(Kvsample, CommittedBoardIsTheWritersBytes) { EXPECT_EQ(bytesof(kSample / "DEMO.PCB"), fixwrite103(demoboard())); }

class Kvsamplerun : public Kvrun {};

TEST_F(Kvsamplerun, FullCheckOfTheSample) {
  fs::copy(kSample, dir, fs::copy_options::recursive);
  const Kvres r = run({"DEMO", "-x", "dc"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, kBanner +
                       "Preparing for continuity check...\n"
                       "Performing continuity check...\n"
                       "Saving continuity check results...\n"
                       "Setting up database...\n"
                       "Converting TOP layer group to DRC format...\n"
                       "Performing DRC on layer group TOP...\n"
                       "Updating database to include DRC errors...\n");
  // SIG's pads P2 and P3 are joined, P5 is not: one missing link, from the
  // nearer of the two (Manhattan length 2140) to P5, board pins 3 and 5.
  // The errors: the sizes in the order of conversion (P3's 40 against 50,
  // the PWR trace's 6 against 10), then the spacings in the order of the
  // sorted first shapes: the top edge line (half width 5) and the GND trace
  // at 20 - 5 - 6; P1 and P2 at 80 - 35 - 35; the CLK and PWR traces at
  // 18 - 6 - 6 (equal xmin, CLK's lower ymin first); the SIG trace and P4 at
  // 48 - 6 - 35; the copper's void edge and P5 at 40 - 35. The via, the arc
  // and the copper's outline are within the rules.
  EXPECT_EQ(get("DEMO.DRC"), crlf(
      "************************************************************************\n"
      "*                                                                      *\n"
      "*         Program   :   KRAVO      V4.03                               *\n"
      "*         Date      :   Jan 05 2024                                    *\n"
      "*         Time      :   01:07PM                                        *\n"
      "*         Database  :   DEMO.PCB                                       *\n"
      "*         Output    :   DEMO.DRC                                       *\n"
      "*                                                                      *\n"
      "************************************************************************\n"
      "\n"
      "\n"
      "                       Disjoint Subnets \n"
      "\n"
      "NET       COMP      PIN  COORDINATES   COMP      PIN  COORDINATES\n"
      "\n"
      "SIG       unnamed   3    1000   500    unnamed   5    2400   1240   \n"
      "\n"
      "\n"
      "    Total Number of Disjoint Subnets:  1\n"
      "\f\n"
      "***********************************************************************\n"
      "*                                                                     *\n"
      "*      Program  :   KRAVO  V4.03                                      *\n"
      "*      Date     :   Jan 05 2024  1:07:09 PM                           *\n"
      "*      Database :   DEMO.PCB                                          *\n"
      "*      Pass     :   TOP                                               *\n"
      "*                                                                     *\n"
      "***********************************************************************\n"
      "\n"
      "\n"
      "LAYERS GROUPED: \n"
      "--------------- \n"
      "COMP\n"
      "PADCOM\n"
      "\n"
      "\n"
      "DESIGN RULES SET:\n"
      "-----------------\n"
      "Pad size....................................  50\n"
      "Nonround pad size...........................  50\n"
      "Via size....................................  40\n"
      "Trace width.................................  10\n"
      "Pad to pad spacing..........................  12\n"
      "Pad to trace spacing........................  10\n"
      "Trace to trace spacing......................   8\n"
      "Pad to board edge spacing...................  50\n"
      "Trace to board edge spacing.................  40\n"
      "\n"
      "\n"
      "\n"
      "        TYPE     VALUE      ITEM          X1       Y1       X2       Y2\n"
      "        ----     -----      ----          --       --       --       --\n"
      "\n"
      "    1   SIZE        40      PAD         1000      500\n"
      "    2   SIZE         6      TRACE       1000     1018     1000     1500\n"
      "    3   SPACE        9      EDGE           0     2000     3000     2000\n"
      "                            TRACE       2000     1980     2500     1980\n"
      "    4   SPACE       10      PAD          500      500\n"
      "                            PAD          580      500\n"
      "    5   SPACE        6      TRACE        500     1000     1000     1000\n"
      "                            TRACE        500     1018     1000     1018\n"
      "    6   SPACE        7      TRACE       1400      548     1600      548\n"
      "                            PAD         1500      500\n"
      "    7   SPACE        5      TRACE       2300     1200     2500     1200\n"
      "                            PAD         2400     1240\n"
      "\n"
      "\n"
      "\n"
      "STATISTICS: \n"
      "----------- \n"
      "Number of pads processed                          6\n"
      "Number of vias processed                          1\n"
      "Number of traces processed                       13\n"
      "Number of other shapes processed                  4\n"
      "\n"
      "Number of pad size errors                         1\n"
      "Number of via size errors                         0\n"
      "Number of trace width errors                      1\n"
      "\n"
      "Number of pad to pad errors                       1\n"
      "Number of pad to trace or shape errors            2\n"
      "Number of trace to trace or shape errors          1\n"
      "Number of pad to board edge errors                0\n"
      "Number of trace or shape to board edge errors     1\n"
      "\n"
      "\n"
      "Total number of entities processed               24\n"
      "Total number of size violations                   2\n"
      "Total number of spacing violations                5\n"
      "Total number of violations                        7\n"
      "\n"
      "Time finished:  1:07:09 PM\n"));
  notmp();
}

}  // namespace
}  // namespace kvtest

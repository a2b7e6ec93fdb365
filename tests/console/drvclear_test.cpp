// Settings of the driver system file that a later line, or a later read of
// the file, must clear or leave: each case sets a value on one line and
// follows it with a line (or a read) that does not, so a value kept where
// it should go, or lost where it should stay, shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "tests/console/drvfixture.h"

using namespace drvtest;

namespace {

struct Clear : DrvTest {
  void SetUp() override {
    DrvTest::SetUp();
    file("TS.DRV", tsimage().bytes());
    file("SP.DRV", allimage().bytes());
    Drvimage gs(2);
    gs.section(0, "GS", 45, 64, 45);
    gs.section(1, "TS", 20, 260, 20);
    file("GS.DRV", gs.bytes());
  }
  // One read of a system file; ends the test on a stop.
  void read(const std::string& text, uint16_t wanted = DVW_TS) {
    file("ORVADRV.SYS", text);
    auto [st, out] = watch([wanted] { dvrdsys("\\orvadrv.sys", wanted); });
    ASSERT_EQ(st, -1) << out;
  }
};

TEST_F(Clear, LaterLinesOfOneFile) {
  struct Case {
    const char* lines;  // after "DISPLAY TS.DRV"
    void (*check)(const Dvsetup&);
  };
  const Case cases[] = {
      // All 16 colours, then 2: the values are cleared and refilled, the
      // pointer set by the full line stays.
      {"COLORS 1 2 3 4 5 6 7 8 9 a b c d e f 10\nCOLORS 5 6\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.colors[0], 5);
         EXPECT_EQ(s.colors[1], 6);
         for (int i = 2; i < 16; i++) EXPECT_EQ(s.colors[i], 0) << i;
         EXPECT_EQ(s.colorptr, s.colors);
       }},
      {"COLORS 1 2 3 4 5 6 7 8 9 a b c d e f 10\nCOLORS\n",
       [](const Dvsetup& s) {
         for (int i = 0; i < 16; i++) EXPECT_EQ(s.colors[i], 0) << i;
         EXPECT_EQ(s.colorptr, s.colors);
       }},
      {"TWOHEADED YES\nTWOHEADED NO\n", [](const Dvsetup& s) { EXPECT_EQ(s.twohead, 0); }},
      {"TWOHEADED YES\nTWOHEADED\n", [](const Dvsetup& s) { EXPECT_EQ(s.twohead, 1); }},
      {"ROUNDLINES YES\nROUNDLINES\n", [](const Dvsetup& s) { EXPECT_EQ(s.roundlines, 1); }},
      {"ROUNDLINES YES\nROUNDLINES MAYBE\n", [](const Dvsetup& s) { EXPECT_EQ(s.roundlines, 0); }},
      // No word: the gain goes back to 128 and the mode stays.
      {"MOUSEGAIN HIGH 20\nMOUSEGAIN\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.mousegain, 128);
         EXPECT_EQ(s.mousemode, 2);
       }},
      {"MOUSEGAIN HIGH 20\nMOUSEGAIN OTHER 3\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.mousegain, 384);
         EXPECT_EQ(s.mousemode, 2);
       }},
      // The second size's own limits.
      {"TEXTSIZE RELATIVE 1 5\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 1.0f);
         EXPECT_EQ(s.textsize2, 1.0f);
       }},
      {"TEXTSIZE RELATIVE 2 4\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textsize1, 2.0f);
         EXPECT_EQ(s.textsize2, 4.0f);
       }},
      {"TEXTSIZE ABSOLUTE 3 0\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 1.0f);
         EXPECT_EQ(s.textsize2, 1.0f);
       }},
      {"TEXTSIZE ABSOLUTE 12 8\nTEXTSIZE RELATIVE 3 5\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 1.0f);
         EXPECT_EQ(s.textsize2, 1.0f);
       }},
      // Fewer than three values: the sizes read stay, mode and limits untouched.
      {"TEXTSIZE ABSOLUTE 12 8\nTEXTSIZE RELATIVE 9\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 0);
         EXPECT_EQ(s.textsize1, 9.0f);
         EXPECT_EQ(s.textsize2, 8.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    dvsetup = Dvsetup{};
    read(std::string("DISPLAY TS.DRV\n") + c.lines);
    c.check(dvsetup);
    dvclose();
  }
}

TEST_F(Clear, EveryReadResetsItsDefaultsAndKeepsTheRest) {
  read("DISPLAY TS.DRV\nSYSTEM SP.DRV\nTWOHEADED YES\nMOUSEGAIN HIGH 20\nROUNDLINES YES\n"
       "TEXTSIZE ABSOLUTE 12 8\nCOLORS 1 2 3 4 5 6 7 8 9 a b c d e f 10\n",
       DVW_TS | DVW_SP);
  ASSERT_EQ(dvsetup.twohead, 1);
  ASSERT_NE(dvsetup.handle[DVK_SP], nullptr);
  // A second read (no close between, as a second start would do).
  read("DISPLAY TS.DRV\n");
  EXPECT_EQ(dvsetup.twohead, 0);
  EXPECT_EQ(dvsetup.mousegain, 128);
  EXPECT_EQ(dvsetup.mousemode, 0);
  EXPECT_EQ(dvsetup.roundlines, 0);
  EXPECT_EQ(dvsetup.textmode, 1);
  EXPECT_EQ(dvsetup.textsize1, 1.0f);
  EXPECT_EQ(dvsetup.textsize2, 1.0f);
  EXPECT_EQ(dvsetup.colorptr, dvsetup.colors);  // not reset
  EXPECT_EQ(dvsetup.colors[15], 0x10);
  // The handles and headers start null: the serial port is not open now.
  EXPECT_EQ(dvsetup.handle[DVK_SP], nullptr);
  EXPECT_EQ(dvsetup.sect[DVK_SP], nullptr);
  EXPECT_NE(dvsetup.handle[DVK_TS], nullptr);
}

TEST_F(Clear, OptionIntegersOfEachDisplayLine) {
  struct Step {
    const char* line;
    bool passed;          // the option table handed to the open
    int16_t first[4];     // the first four integers after the read
  };
  const Step steps[] = {
      {"DISPLAY GS.DRV OPTION 7 8 9\n", true, {7, 8, 9, 0}},
      {"DISPLAY GS.DRV OTHER 5\n", false, {7, 8, 9, 0}},  // another word: left alone
      {"DISPLAY GS.DRV option 1\n", true, {1, 0, 0, 0}},   // cleared, then one read
      {"DISPLAY GS.DRV OPTION 4 5 6 7\n", true, {4, 5, 6, 7}},
      {"DISPLAY GS.DRV OPTION\n", false, {0, 0, 0, 0}},    // cleared, none read
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    read(s.line, DVW_GS | DVW_TS);
    for (int i = 0; i < 4; i++) EXPECT_EQ(dvsetup.options[i], s.first[i]) << i;
    for (int i = 4; i < 20; i++) EXPECT_EQ(dvsetup.options[i], 0) << i;
    dvclose();
  }
  // What the open was given: through a recording graphics table.
  static int16_t* given;
  static const Dvfunc open = [](const Dvword* a) -> Dvword {
    given = reinterpret_cast<int16_t*>(a[0]);
    static uint8_t rec[72];
    return reinterpret_cast<Dvword>(rec);
  };
  static Dvfunc f[DVV_GSFULL];
  for (auto& e : f) e = gwnoop;
  f[0] = open;
  const Dvtable t{f, DVV_GSFULL};
  dvtestnative(DVK_GS, &t);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    given = reinterpret_cast<int16_t*>(1);
    read(s.line, DVW_GS | DVW_TS);
    EXPECT_EQ(given, s.passed ? dvsetup.options : nullptr);
    dvclose();
  }
  dvtestnative(DVK_GS, nullptr);
}

}  // namespace

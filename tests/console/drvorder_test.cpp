// The order in which the driver layer calls the sections: each open once
// (DISPLAY, SYSTEM and INPUT act in one pass only), the text screen started
// after its open, and the closes of dvclose and of the fatal stop in the
// order graphics input, graphics screen, text screen, serial port.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "console/driver/driver.h"
#include "console/screen/startup.h"
#include "tests/console/drvfixture.h"

using namespace drvtest;

namespace {

const char* const kTag[4] = {"SP", "GS", "TS", "GI"};
std::vector<std::string> calls;  // "<tag>:<slot>" of every call that reached a section
uint8_t record[72];              // what each open returns (word 0: 25 rows for TS)

template <int K, int N>
Dvword rec(const Dvword*) {
  calls.push_back(std::string(kTag[K]) + ":" + std::to_string(N));
  return N == 0 ? reinterpret_cast<Dvword>(record) : 0;
}
template <int K, int... N>
constexpr std::array<Dvfunc, sizeof...(N)> recs(std::integer_sequence<int, N...>) {
  return {rec<K, N>...};
}
const auto spf = recs<DVK_SP>(std::make_integer_sequence<int, DVV_SP>());
const auto gsf = recs<DVK_GS>(std::make_integer_sequence<int, DVV_GSFULL>());
const auto tsf = recs<DVK_TS>(std::make_integer_sequence<int, DVV_TS>());
const auto gif = recs<DVK_GI>(std::make_integer_sequence<int, DVV_GI>());
const Dvtable sptab{spf.data(), DVV_SP}, gstab{gsf.data(), DVV_GSFULL}, tstab{tsf.data(), DVV_TS},
    gitab{gif.data(), DVV_GI};

// One image with all four sections.
Drvimage fourimage() {
  Drvimage d(4);
  d.section(0, "SP", 8, 96, 8);
  d.section(1, "GS", 45, 128, 45);
  d.section(2, "TS", 20, 320, 20);
  d.section(3, "GI", 5, 400, 5);
  return d;
}

struct Order : DrvTest {
  void SetUp() override {
    DrvTest::SetUp();
    dvtestnative(DVK_SP, &sptab);
    dvtestnative(DVK_GS, &gstab);
    dvtestnative(DVK_TS, &tstab);
    dvtestnative(DVK_GI, &gitab);
    record[0] = 25;
    record[1] = 0;
    calls.clear();
    file("ALL.DRV", fourimage().bytes());
  }
  void TearDown() override {
    calls.clear();
    dvclose();
    calls.clear();
    DrvTest::TearDown();
  }
};

TEST_F(Order, EachSectionOpensOnceAcrossTheTwoPasses) {
  struct Case {
    const char* file;
    std::vector<std::string> opens;
  };
  const Case cases[] = {
      {"SYSTEM ALL.DRV\nDISPLAY ALL.DRV\nINPUT ALL.DRV\n", {"SP:0", "GS:0", "TS:0", "GI:0"}},
      // INPUT before SYSTEM: the graphics input opens in the second pass.
      {"INPUT ALL.DRV\nDISPLAY ALL.DRV\nSYSTEM ALL.DRV\n", {"GS:0", "TS:0", "SP:0", "GI:0"}},
      // Lines repeated: only the first of each kind acts.
      {"SYSTEM ALL.DRV\nSYSTEM ALL.DRV\nDISPLAY ALL.DRV\nINPUT ALL.DRV\nDISPLAY ALL.DRV\nINPUT ALL.DRV\n",
       {"SP:0", "GS:0", "TS:0", "GI:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    file("ORVADRV.SYS", c.file);
    calls.clear();
    auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_SP | DVW_GS | DVW_TS | DVW_GI); });
    ASSERT_EQ(st, -1) << out;
    EXPECT_EQ(calls, c.opens);
    calls.clear();
    dvclose();
  }
}

TEST_F(Order, CloseGoesGraphicsInputGraphicsTextSerialAndOnlyOnce) {
  file("ORVADRV.SYS", "SYSTEM ALL.DRV\nDISPLAY ALL.DRV\nINPUT ALL.DRV\n");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_SP | DVW_GS | DVW_TS | DVW_GI); });
  ASSERT_EQ(st, -1) << out;
  calls.clear();
  dvclose();
  EXPECT_EQ(calls, (std::vector<std::string>{"GI:1", "GS:1", "TS:1", "SP:1"}));
  for (void* h : dvsetup.handle) EXPECT_EQ(h, nullptr);
  calls.clear();
  dvclose();
  EXPECT_TRUE(calls.empty());
  // dvend and dvstop close in the same order; sections not open are left.
  file("ORVADRV.SYS", "SYSTEM ALL.DRV\nDISPLAY ALL.DRV\n");
  auto [st2, out2] = watch([] { dvrdsys("\\orvadrv.sys", DVW_SP | DVW_TS); });
  ASSERT_EQ(st2, -1) << out2;
  calls.clear();
  EXPECT_EQ(dvend(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"TS:1", "SP:1"}));
}

TEST_F(Order, FatalStopClosesTheOpenSectionsAfterItsKey) {
  // The graphics input's open fails after the others opened: the stop closes
  // them, graphics screen before text screen before serial port.
  Drvimage d = fourimage();
  d.table(400, 5, {0});
  file("ALL.DRV", d.bytes());
  file("ORVADRV.SYS", "SYSTEM ALL.DRV\nDISPLAY ALL.DRV\nINPUT ALL.DRV\n");
  pftestkeys("x");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_SP | DVW_GS | DVW_TS | DVW_GI); });
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out, "Device Driver failure opening: graphics input functions\nERROR in file ALL.DRV\n"
                 "FATAL ERROR, Strike any key to exit.\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"SP:0", "GS:0", "TS:0", "GS:1", "TS:1", "SP:1"}));
  for (void* h : dvsetup.handle) EXPECT_EQ(h, nullptr);
  EXPECT_EQ(uipollk(), 0);  // its key was taken
}

TEST_F(Order, TextScreenStartsRightAfterItsOpen) {
  // dvtxtini and uistart: the open, then slot 2 (the start), then the
  // attributes; dvstart the same after the serial port.
  file("ORVADRV.SYS", "DISPLAY ALL.DRV\nSYSTEM ALL.DRV\n");
  auto first = [] {
    std::vector<std::string> c(calls.begin(), calls.begin() + (calls.size() < 3 ? calls.size() : 3));
    return c;
  };
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  EXPECT_EQ(first(), (std::vector<std::string>{"TS:0", "TS:2", "TS:6"}));
  dvclose();
  calls.clear();
  auto [st2, out2] = watch([] { uistart(nullptr, 20, nullptr, nullptr, nullptr); });
  ASSERT_EQ(st2, -1) << out2;
  EXPECT_EQ(first(), (std::vector<std::string>{"TS:0", "TS:2", "TS:6"}));
  dvclose();
  calls.clear();
  auto [st3, out3] = watch([] { EXPECT_EQ(dvstart(), 0); });
  ASSERT_EQ(st3, -1) << out3;
  EXPECT_EQ(first(), (std::vector<std::string>{"TS:0", "SP:0", "TS:2"}));
}

}  // namespace

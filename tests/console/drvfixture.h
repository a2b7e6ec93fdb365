// Fixture of the driver and screen tests: a fresh directory as the drive
// root, the screen and keys as at program start, no images loaded, and the
// exit routine throwing so that a fatal stop can be watched in-process.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "console/driver/driver.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "sys_fixture.h"
#include "tests/console/child.h"
#include "tests/console/drvimage.h"

namespace drvtest {

struct DrvTest : systest::TmpDirTest {
  void SetUp() override {
    systest::TmpDirTest::SetUp();
    unsetenv("ORVA_KEYS");
    unsetenv("ORVA_SCREEN_DUMP");
    setenv("ORVA_CLOCK", "1990-01-05 15:07:30", 1);
    pftestreset();
    pftestkeys("");
    pftestscrreset();
    dvtestfree();
    for (int k = 0; k < 4; k++) dvtestnative(k, nullptr);
    dvsetup = Dvsetup{};
    pftestexitthrows(true);
  }
  void TearDown() override {
    dvclose();
    dvtestfree();
    for (int k = 0; k < 4; k++) dvtestnative(k, nullptr);
    pftestkeys("");
    pftestscrreset();
    pftestexitthrows(false);
    unsetenv("ORVA_CLOCK");
    systest::TmpDirTest::TearDown();
  }

  void file(const std::string& name, const std::string& bytes) { put(dir / name, bytes); }

  // Runs f; a program end becomes its status. Returns the status (-1: f
  // returned) and what went to standard output.
  template <class F>
  std::pair<int, std::string> watch(F f) {
    ::testing::internal::CaptureStdout();
    int st = -1;
    try {
      f();
      pffflush(pfstdout());
    } catch (const Pfexitstatus& e) {
      st = e.status;
    }
    return {st, ::testing::internal::GetCapturedStdout()};
  }

  Childrun child(const std::function<int()>& body, const std::string& keys = "x") {
    put(dir / "keys.txt", keys);
    return runchild(dir.string(), {{"ORVA_KEYS", (dir / "keys.txt").string()}}, body);
  }
};

}  // namespace drvtest

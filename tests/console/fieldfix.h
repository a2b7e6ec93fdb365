// Fixture of the field, selector and menu tests: the text screen started
// from a driver file in the test's directory, and scripted runs in a child
// process (keys from an ORVA_KEYS file, the screen dumped through
// ORVA_SCREEN_DUMP when the child ends, also when its script runs out in
// the middle of an edit). The dump is read back cell by cell.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "console/driver/driver.h"
#include "tests/console/drvfixture.h"

namespace fieldtest {

// A screen dump read back: characters and attributes per cell.
struct Dump {
  std::string ch[25];  // 80 characters per row
  int at[25][80];      // attribute bytes
  bool ok = false;     // the dump was there and complete

  // n characters of a row from a column.
  std::string text(int row, int col, int n) const { return ch[row].substr(size_t(col), size_t(n)); }
  // The row with trailing blanks dropped.
  std::string row(int r) const {
    std::string s = ch[r];
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // True when cells col to col + n - 1 of the row all carry attr.
  bool attrs(int r, int col, int n, int attr) const {
    for (int c = col; c < col + n; c++)
      if (at[r][c] != attr) return false;
    return true;
  }
};

inline Dump readdump(const std::string& bytes) {
  Dump d;
  size_t p = 0;
  for (int r = 0; r < 25; r++) {
    if (p + 81 > bytes.size()) return d;
    d.ch[r] = bytes.substr(p, 80);
    p += 81;
  }
  for (int r = 0; r < 25; r++) {
    if (p + 161 > bytes.size()) return d;
    for (int c = 0; c < 80; c++) d.at[r][c] = int(std::strtol(bytes.substr(p + 2 * size_t(c), 2).c_str(), nullptr, 16));
    p += 161;
  }
  d.ok = true;
  return d;
}

// Attribute bytes of the screens (background << 4 | intensity << 3 | foreground).
enum : int { A_NORMAL = 0x07, A_EDIT = 0x0B, A_KEY = 0x0A, A_TITLE = 0x0E };

// What a scripted run left.
struct Scripted {
  int status;       // exit status: the body's result, 3 when the keys ran out
  std::string out;  // standard output (what the body reported)
  std::string err;  // standard error
  Dump screen;      // the screen at the end
};

struct FieldTest : drvtest::DrvTest {
  void SetUp() override {
    DrvTest::SetUp();
    file("TS.DRV", drvtest::tsimage().bytes());
    file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  }

  // Runs body in a child after the text screen has started, with the keys
  // of the script; standard output carries what the body prints.
  Scripted scripted(const std::string& keys, const std::function<int()>& body) {
    put(dir / "keys.txt", keys);
    std::string dumppath = (dir / "screen.dmp").string();
    std::remove(dumppath.c_str());
    drvtest::Childrun r = drvtest::runchild(dir.string(),
                                            {{"ORVA_KEYS", (dir / "keys.txt").string()},
                                             {"ORVA_SCREEN_DUMP", dumppath},
                                             {"ORVA_CLOCK", "1990-01-05 15:07:30"}},
                                            [&] {
                                              dvtxtini();
                                              return body();
                                            });
    Scripted s{r.status, r.out, r.err, readdump(get(dumppath))};
    EXPECT_TRUE(s.screen.ok) << "no screen dump";
    return s;
  }
};

// Prints a report line from inside a child run.
inline void say(const std::string& text) { pffputs(text.c_str(), pfstdout()); }

}  // namespace fieldtest

// Start-up, message rows and prompts: screen dumps checked against the rows
// the screen must show, written out by hand from the layout rules (with the
// clock fixed), the key reads, the version lines and the extension rules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/driver/driver.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"
#include "tests/console/drvfixture.h"

using namespace drvtest;

namespace {

// A dump row of characters: blanks with texts at given columns.
std::string chars(std::initializer_list<std::pair<int, const char*>> texts) {
  // Each text overwrites blanks in place, so the row stays 80 characters plus the newline as long
  // as every text ends by column 79; a longer one would stretch the row.
  std::string r(80, ' ');
  for (auto& [c, t] : texts) r.replace(size_t(c), std::string(t).size(), t);
  return r + "\n";
}

// A dump row of attributes: runs of (first column, last column, attribute)
// over a background attribute.
std::string attrs(int bg, std::initializer_list<std::tuple<int, int, int>> runs) {
  int a[80];
  for (int& x : a) x = bg;
  // Runs are applied in order and both ends count, so a later run wins: {6, 74, 0x44} followed by
  // {34, 44, 0x4F} leaves 4F in columns 34 to 44. A row comes to 160 hex digits and a newline.
  for (auto& [c1, c2, v] : runs)
    for (int c = c1; c <= c2; c++) a[c] = v;
  std::string r;
  char hex[3];
  for (int x : a) {
    std::snprintf(hex, sizeof hex, "%02X", x);
    r += hex;
  }
  return r + "\n";
}

// Puts a text-screen driver and its configuration line into the test's directory before each test.
// Whole screens are checked through dumped(), which runs the code in a child and returns the dump;
// other tests start the screen in this process and look at pfscreen() directly.
struct Startup : DrvTest {
  void SetUp() override {
    DrvTest::SetUp();
    file("TS.DRV", tsimage().bytes());
    file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  }
  // Runs body in a child with the screen dumped at its end; the dump.
  std::string dumped(const std::function<int()>& body, const std::string& keys = "", int* status = nullptr) {
    // The script file is written even when keys is empty: the child then has a script without keys
    // and does not turn to standard input.
    put(dir / "keys.txt", keys);
    std::string path = (dir / "screen.dmp").string();
    Childrun r = runchild(dir.string(),
                          {{"ORVA_SCREEN_DUMP", path},
                           {"ORVA_KEYS", (dir / "keys.txt").string()},
                           {"ORVA_CLOCK", "1990-01-05 15:07:59"}},
                          body);
    if (status) *status = r.status;
    // A child that ran out of keys or failed to start its screen would report it here, so this
    // check explains a wrong dump.
    EXPECT_EQ(r.err, "");
    return get(path);
  }
};

TEST_F(Startup, LogoScreen) {
  int st = 0;
  std::string d = dumped(
      [] {
        int16_t last, r1, r2, r3;
        uistart(&last, 20, &r1, &r2, &r3);
        uint64_t t0 = pfmillis();
        stlogo("Translate FutureNet Schematic To ORVA VRAX Format.", "4.00", "SOLVIK", "1985", "1985-1991");
        // No key: exactly two seconds of the clock passed (across the
        // minute: 59 to 01).
        uint64_t waited = pfmillis() - t0;
        return waited == 2000 ? 0 : 5;
      },
      "", &st);
  EXPECT_EQ(st, 0);
  std::string want;
  // The dump holds all 25 character rows first and then all 25 attribute rows, hence two loops
  // over the same rows.
  for (int r = 0; r < 25; r++) {
    switch (r) {
      case 7: want += chars({{34, "Tracewright"}}); break;
      // Centred texts start at (80 - length) / 2, rounded down: 50 characters give column 15, and
      // the 11 of the row above give 34.
      case 9: want += chars({{15, "Translate FutureNet Schematic To ORVA VRAX Format."}}); break;
      case 12: want += chars({{12, "Printed circuit board design and manufacturing software"}}); break;
      case 13: want += chars({{21, "Licensed material: all rights reserved"}}); break;
      case 14: want += chars({{13, "Copying or distribution without licence is prohibited"}}); break;
      case 15: want += chars({{27, "Press any key to continue"}}); break;
      // The release row shows the range of years; the name SOLVIK and the single year 1985 are not
      // drawn.
      case 18: want += chars({{9, "Release 4.00"}, {37, "Copyright (C) 1985-1991 Tracewright"}}); break;
      default: want += chars({}); break;
    }
  }
  // The box fills rows 5 to 19, columns 6 to 74. A strip in 0x0F lies two columns to the left and
  // one row lower, so it shows in columns 4 and 5 from row 6 and along row 20. Rows with text must
  // be tested before the general r <= 19 branch, which would otherwise take them.
  for (int r = 0; r < 25; r++) {
    if (r < 5) want += attrs(0x77, {});
    else if (r == 5) want += attrs(0x77, {{6, 74, 0x44}});
    else if (r == 7) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {34, 44, 0x4F}});
    else if (r == 9) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {15, 64, 0x4E}});
    else if (r == 12) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {12, 66, 0x47}});
    else if (r == 13) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {21, 58, 0x47}});
    else if (r == 14) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {13, 65, 0x47}});
    else if (r == 15) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {27, 51, 0x47}});
    else if (r == 18) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}, {9, 20, 0x47}, {37, 71, 0x47}});
    else if (r <= 19) want += attrs(0x77, {{4, 5, 0x0F}, {6, 74, 0x44}});
    else if (r == 20) want += attrs(0x77, {{4, 72, 0x0F}});
    else want += attrs(0x77, {});
  }
  EXPECT_EQ(d, want);
}

TEST_F(Startup, LogoWaitsExactlyTwoSecondsOfTheClock) {
  // From second 30, and from 58 and 59 (the seconds wrap to 0 and 1).
  file("none.txt", "");
  // The last start also crosses midnight, so the wait cannot rest on the time of day growing.
  for (const char* start : {"1990-01-05 15:07:30", "1990-01-05 15:07:58", "1990-01-05 15:07:59",
                            "1990-01-05 23:59:59"}) {
    SCOPED_TRACE(start);
    Childrun r = runchild(dir.string(), {{"ORVA_CLOCK", start}, {"ORVA_KEYS", (dir / "none.txt").string()}}, [] {
      uistart(nullptr, 20, nullptr, nullptr, nullptr);
      const uint64_t t0 = pfmillis();
      stlogo("T", "1", "N", "Y", "Y");
      const uint64_t waited = pfmillis() - t0;
      // The wait is printed and not returned, because an exit status keeps just 8 bits and 2000
      // would not fit.
      pffprintf(pfstdout(), "%llu\n", static_cast<unsigned long long>(waited));
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2000\n");
  }
}

TEST_F(Startup, KeyEndsTheLogoAndIsConsumed) {
  file("keys.txt", "<F1>z");
  Childrun r = runchild(dir.string(), {{"ORVA_KEYS", (dir / "keys.txt").string()}}, [] {
    uistart(nullptr, 20, nullptr, nullptr, nullptr);
    uint64_t t0 = pfmillis();
    stlogo("T", "1", "N", "Y", "Y");
    // Each check returns its own number, so the child's status tells which one failed.
    if (pfmillis() != t0) return 5;       // no wait at all
    if (uipollk() != 'z') return 6;        // both bytes of F1 were taken
    if (uipollk() != 0) return 7;
    return 0;
  });
  EXPECT_EQ(r.status, 0);

  // Quiet: nothing drawn, no time passes, the key stays.
  r = runchild(dir.string(), {{"ORVA_KEYS", (dir / "keys.txt").string()}}, [] {
    uistart(nullptr, 20, nullptr, nullptr, nullptr);
    stquiet();
    uint64_t t0 = pfmillis();
    stlogo("T", "1", "N", "Y", "Y");
    if (pfmillis() != t0) return 5;
    // The logo paints this corner 0x77, so 0x07 shows that nothing was drawn.
    if (pfscreen()->at[0][0] != 0x07) return 6;
    return uipollk() == 256 + 0x3B ? 0 : 7;
  });
  EXPECT_EQ(r.status, 0);
}

TEST_F(Startup, MessageRowsAndPrompt) {
  std::string hundred;
  for (int i = 0; i < 10; i++) hundred += "abcdefghi" + std::to_string(i);
  file("hundred.txt", hundred);
  std::string d = dumped([] {
    int16_t last = 0, r1 = 0, r2 = 0, r3 = 0;
    uistart(&last, 20, &r1, &r2, &r3);
    // With 24 as the last row, the three message rows are the ones just above it, 21 to 23.
    if (last != 24 || r1 != 21 || r2 != 22 || r3 != 23) return 5;
    Pfile* log = pffopen("RUN.LOG", "w");
    // The two-line message uses the second and third rows; msshow1 below writes the first, which
    // is why the later msshow2 leaves the long text standing.
    msshow2(log, "old second", "old third");
    std::string h;
    for (int i = 0; i < 10; i++) h += "abcdefghi" + std::to_string(i);
    msshow1(log, h.c_str());  // clears the second and third rows
    tssetcur(10, 0);
    tsputstr("row ten");
    msshow2(log, "**** File not found", "");
    // Column -1 centres the text, and carets switch the highlight without taking a cell: 61
    // visible characters start at column 9. Colour 2 made bright gives 0x0A, first at column 19
    // for "filename".
    uihltext("Enter the ^filename^; Press ^[Return]^ to accept or ^[Esc]^ to exit", 24, -1, 0, 2);
    pffclose(log);
    return 0;
  });
  std::string want;
  for (int r = 0; r < 25; r++) {
    // From column 20 there is room for 60 of the 100 characters. The temporary string lives until
    // the end of the statement, after chars() has copied it.
    if (r == 10) want += chars({{0, "row ten"}});
    else if (r == 21) want += chars({{20, hundred.substr(0, 60).c_str()}});
    else if (r == 22) want += chars({{20, "**** File not found"}});
    else if (r == 24) want += chars({{9, "Enter the filename; Press [Return] to accept or [Esc] to exit"}});
    else want += chars({});
  }
  for (int r = 0; r < 25; r++) {
    if (r == 24) want += attrs(0x07, {{19, 26, 0x0A}, {35, 42, 0x0A}, {57, 61, 0x0A}});
    else want += attrs(0x07, {});
  }
  EXPECT_EQ(d, want);
  // The log gets the long line uncut, and the empty second line still gives a line of its own.
  EXPECT_EQ(get(dir / "RUN.LOG"), "old second\r\nold third\r\n" + hundred + "\r\n**** File not found\r\n\r\n");
}

TEST_F(Startup, MessageRowsClearTheRowsTheyDoNotWrite) {
  // Each message row holds a text left of the message column, which stays,
  // and an old message, which goes.
  auto setup = [] {
    int16_t last = 0, r1 = 0, r2 = 0, r3 = 0;
    uistart(&last, 20, &r1, &r2, &r3);
    for (int16_t row = 21; row <= 23; row++) {
      tssetcur(row, 0);
      tsputstr("left");
      tssetcur(row, 20);
      tsputstr("old message");
    }
  };
  struct Case {
    const char* what;
    int (*body)();
    const char* rows[3];  // rows 21 to 23 from column 20
  };
  // The case table holds plain function pointers, so its lambdas cannot capture; a static variable
  // is how they reach the common set-up.
  static std::function<void()> prepare;
  prepare = setup;
  // msshow1 writes row 21 and clears the two below. msshow2 leaves row 21 alone in both forms, and
  // its empty second line clears row 23.
  const Case cases[] = {
      {"msshow1", [] { prepare(); msshow1(nullptr, "new"); return 0; }, {"new", "", ""}},
      {"msshow2 with an empty second line", [] { prepare(); msshow2(nullptr, "new", ""); return 0; },
       {"old message", "new", ""}},
      {"msshow2", [] { prepare(); msshow2(nullptr, "one", "two"); return 0; }, {"old message", "one", "two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string d = dumped(c.body);
    std::string want;
    for (int r = 0; r < 25; r++) {
      if (r >= 21 && r <= 23) want += chars({{0, "left"}, {20, c.rows[r - 21]}});
      else want += chars({});
    }
    // Compares the first 25 * 81 = 2025 characters, the text half of the dump; the attributes are
    // left out.
    EXPECT_EQ(d.substr(0, want.size()), want);
  }
}

TEST_F(Startup, ErrorTitlesAndTheirDetailLines) {
  struct Case {
    int (*show)(Pfile*, const char*, void (*)(int));
    const char* title;
  };
  const Case cases[] = {{msmemerr, "**** Memory Allocation Error"},
                        {msdberr, "**** Database Error"},
                        {mssyserr, "**** System Error"}};
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  // Sets up the message area without uistart: last row 24, texts from column 20, and no need for
  // the three row numbers.
  mssetup(24, 20, nullptr, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Static, because the exit routine is a plain function pointer and its lambda cannot capture.
    // It is therefore cleared by hand on each round.
    static int code;
    code = 0;
    Pfile* log = pffopen("ERR.LOG", "w");
    c.show(log, "at the table", [](int k) { code = k; });
    pffclose(log);
    // The routine given here returns instead of ending the program, so the test can go on to look
    // at the screen and the log.
    EXPECT_EQ(code, 1);
    const Pfscreen* s = pfscreen();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[22]), 80),
              std::string(20, ' ') + c.title + std::string(60 - std::strlen(c.title), ' '));
    // The detail is indented by five blanks: 20 + 5 + 12 characters leave 43 blanks up to column
    // 79.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[23]), 80),
              std::string(20, ' ') + "     at the table" + std::string(43, ' '));
    EXPECT_EQ(get(dir / "ERR.LOG"), std::string(c.title) + "\r\n     at the table\r\n");
  }
  // Without an exit routine the message is shown and the call returns.
  EXPECT_EQ(mserror(nullptr, "Own Title", "detail", nullptr), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pfscreen()->ch[22]) + 20, 14), "**** Own Title");
}

TEST_F(Startup, PromptLineOfUienterAndLongHighlightStopsAtTheEdge) {
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  {
    uienter("name");
    // "Enter name; Press [Return] to accept, [Esc] to quit": 51 visible, column 14;
    // "name", "[Return]" and "[Esc]" highlighted.
    const Pfscreen* s = pfscreen();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[24]), 80),
              std::string(14, ' ') + "Enter name; Press [Return] to accept, [Esc] to quit" + std::string(15, ' '));
    for (int c = 0; c < 80; c++) {
      // Offsets in the visible text plus the start column 14: "name" is at 6, "[Return]" at 18 and
      // "[Esc]" at 38, giving 20, 32 and 52.
      const bool high = (c >= 20 && c <= 23) || (c >= 32 && c <= 39) || (c >= 52 && c <= 56);
      EXPECT_EQ(s->at[24][c], high ? 0x0A : 0x07) << c;
    }
    // From column 5 the 70 x fill up to column 74. Only four of the 20 y are drawn and column 79
    // stays blank.
    std::string longtext = std::string(70, 'x') + "^" + std::string(20, 'y');
    uihltext(longtext.c_str(), 3, 5, 0, 6);
    // The caret counts towards the edge: x to column 74, y from 75 to 78.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[3]) + 71, 9), "xxxxyyyy ");
    EXPECT_EQ(s->at[3][74], 0x07);
    EXPECT_EQ(s->at[3][75], 0x0E);
    EXPECT_EQ(s->at[3][79], 0x07);
  }
}

TEST_F(Startup, ErrorMessagesCallTheExitRoutine) {
  static int code;
  code = 0;
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  {
    mssetup(24, 20, nullptr, nullptr, nullptr);
    // A null log is allowed: the message then goes to the screen alone.
    msdberr(nullptr, "cannot read", [](int c) { code = c; });
    const Pfscreen* s = pfscreen();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[22]) + 20, 19), "**** Database Error");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[23]) + 20, 16), "     cannot read");
  }
  EXPECT_EQ(code, 1);
}

TEST_F(Startup, VersionLines) {
  auto [st, out] = watch([] {
    stverln("SOLVIK", "4.00", "1985-1991", "Translate FutureNet Schematic To ORVA VRAX Format.");
  });
  // The version gets a "V" in front, and the years passed in are not printed.
  EXPECT_EQ(out, "SOLVIK: Translate FutureNet Schematic To ORVA VRAX Format.\nVersion V4.00\n");
}

TEST_F(Startup, KeyReads) {
  pftestkeys("");
  EXPECT_EQ(uipollk(), 0);
  pftestkeys("<Up>x<Esc>y");
  // Extended keys come as 256 plus their scan code: Up is 256 + 72 = 328.
  EXPECT_EQ(uipollk(), 328);
  EXPECT_EQ(uigetkey(), 'x');
  // Takes both keys left in the script, Esc and y, so the poll that follows finds nothing.
  uiflushk();
  EXPECT_EQ(uipollk(), 0);
}

// One file name with an extension, and what uiforext (forced) and uidefext (defaulted) must each
// make of it.
struct Extcase {
  const char* name;
  const char* ext;
  const char* forced;
  const char* defaulted;
};

TEST_F(Startup, ExtensionRulesLookAtTheLastComponent) {
  // Dots in directories do not count, so "V1.2\\A" has no extension yet. Within the last component
  // the first dot decides: forcing .X on "C:A.B.C" cuts at ".B.C" and gives "C:A.X". The new
  // extension keeps its own case, as in "board.LOG".
  const Extcase cases[] = {
      {"BOARD", ".LOG", "BOARD.LOG", "BOARD.LOG"},
      {"BOARD.TXT", ".LOG", "BOARD.LOG", "BOARD.TXT"},
      {"board.log", ".LOG", "board.LOG", "board.log"},
      {"BOARD.LOG", ".LOG", "BOARD.LOG", "BOARD.LOG"},
      {"..\\X\\A.PIN", ".VRX", "..\\X\\A.VRX", "..\\X\\A.PIN"},
      {"V1.2\\A", ".VRX", "V1.2\\A.VRX", "V1.2\\A.VRX"},
      {"./a.pin", ".ALS", "./a.ALS", "./a.pin"},
      {"../dir.d/a", ".ALS", "../dir.d/a.ALS", "../dir.d/a.ALS"},
      {"C:A.B.C", ".X", "C:A.X", "C:A.B.C"},
      {"A..B", ".LOG", "A.LOG", "A..B"},  // unlike the field editor's rule, a pair of dots is not passed over
      {"", ".X", ".X", ".X"},
  };
  for (const Extcase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both functions change their argument, so each gets its own copy of the name.
    std::string f = c.name, d = c.name;
    EXPECT_EQ(uiforext(f, c.ext), 0);
    EXPECT_EQ(uidefext(d, c.ext), 0);
    EXPECT_EQ(f, c.forced);
    EXPECT_EQ(d, c.defaulted);
  }
  // A dot beyond the component's first 40 characters is not looked at.
  std::string longname = std::string(40, 'A') + ".TXT";
  uiforext(longname, ".LOG");
  EXPECT_EQ(longname, std::string(40, 'A') + ".TXT.LOG");

  // A caller's 40-character field: the result must fit, or nothing changes.
  char field[41];
  std::string n39(39, 'N');
  std::snprintf(field, sizeof field, "%s", n39.c_str());
  // 39 + 4 characters and the closing null need 44 bytes, more than the field's 41 but within the
  // 48 of the next one.
  EXPECT_EQ(uidefext(field, sizeof field, ".PIN"), -1);
  EXPECT_EQ(std::string(field), n39);
  char roomy[48];
  std::snprintf(roomy, sizeof roomy, "%s", n39.c_str());
  EXPECT_EQ(uiforext(roomy, sizeof roomy, ".PIN"), 0);
  EXPECT_EQ(std::string(roomy), n39 + ".PIN");
}

TEST_F(Startup, DatabaseFileCheck) {
  // Builds a 400-byte board file whose format word stands at offset 320, low byte first. Formats 2
  // and 3 are accepted below, 7 is refused with -2.
  auto board = [](uint16_t word) {
    std::string b(400, '\0');
    b[320] = char(word & 0xFF);
    b[321] = char(word >> 8);
    return b;
  };
  file("NEW.PCB", board(3));
  file("OLD.PCB", board(2));
  file("ODD.PCB", board(7));
  file("SHORT.PCB", "abc");
  EXPECT_EQ(uiopendb("NOSUCH.PCB"), -1);
  EXPECT_EQ(uiopendb("ODD.PCB"), -2);
  // SHORT.PCB ends long before offset 320, yet it opens like the good ones: a file without a
  // format word is not refused.
  for (const char* n : {"NEW.PCB", "OLD.PCB", "SHORT.PCB"}) {
    int h = uiopendb(n);
    // DOS handles 0 to 4 belong to the standard devices, so an opened file must lie above them.
    // The caller owns the handle and closes it.
    EXPECT_GT(h, 4) << n;
    EXPECT_EQ(syclose(h), 0);
  }
}

}  // namespace

namespace {

// Reads n characters of the live screen from row r, column c; c + n must stay within the row's 80
// columns.
std::string cells(int r, int c, int n) {
  return std::string(reinterpret_cast<const char*>(pfscreen()->ch[r]) + c, size_t(n));
}

TEST_F(Startup, DatabaseAndLogNameScreen) {
  std::string b(400, '\0');
  b[320] = 3;
  file("BOARD.PCB", b);
  b[320] = 9;
  file("ODD.PCB", b);
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  mssetup(24, 20, nullptr, nullptr, nullptr);
  // Two refused names come first: NOSUCH.PCB does not exist and ODD.PCB has format 9. "board" is
  // then accepted, and the last Enter takes the report name on offer.
  pftestkeys("nosuch<Enter>odd<Enter>board<Enter><Enter>");
  char db[41] = "", log[41] = "";
  EXPECT_EQ(uidbfile("KRAVO FILES", "Database", "<Filename>", "", ".PCB", db, sizeof db, "Report", ".DRC", log,
                     sizeof log),
            0);
  EXPECT_STREQ(db, "BOARD.PCB");
  EXPECT_STREQ(log, "BOARD.LOG");  // preset BOARD.DRC, taken as shown, then .LOG forced
  EXPECT_EQ(cells(0, 34, 11), "KRAVO FILES");
  EXPECT_EQ(cells(5, 0, 30), "Database           : BOARD.PCB");
  EXPECT_EQ(cells(6, 0, 30), "Report             : BOARD.DRC");
  // The message of the second refused name is still on the first message row after the good one
  // was accepted.
  EXPECT_EQ(cells(21, 20, 33), "**** Incompatible database format");
  EXPECT_EQ(pfkbhit(), 0);

  pftestkeys("<Esc>");
  // Esc leaves the screen with 1 where a completed one gives 0.
  EXPECT_EQ(uidbfile("T", "Database", "A", ".PCB", ".PCB", db, sizeof db, "Report", ".DRC", log, sizeof log), 1);
}

TEST_F(Startup, BatchControlFileScreen) {
  file("RUN.BCF", "x\n");
  file("JOB.TXT", "x\n");
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  mssetup(24, 20, nullptr, nullptr, nullptr);
  // "job" gets the extension .BCF, so the existing JOB.TXT does not help. When the keys run out,
  // the program's end reaches this process as an exception and the screen can still be read.
  pftestkeys("job<Enter>");
  char name[41];
  // JOB.BCF does not exist: reported, asked again; the script then runs out.
  EXPECT_THROW(uibcfile(name, sizeof name), Pfexitstatus);
  EXPECT_EQ(cells(21, 20, 29), "**** File not found : JOB.BCF");
  // JOB.TXT exists but is refused for its extension, and the name is asked for again; "run" then
  // becomes RUN.BCF.
  pftestkeys("job.txt<Enter>run<Enter>");
  EXPECT_EQ(uibcfile(name, sizeof name), 0);
  EXPECT_STREQ(name, "RUN.BCF");
  pftestkeys("job.txt<Enter><Esc>");
  EXPECT_EQ(uibcfile(name, sizeof name), 1);
  EXPECT_EQ(cells(21, 20, 32), "**** File extension must be .BCF");
}

}  // namespace

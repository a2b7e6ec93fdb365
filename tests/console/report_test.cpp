// Report headers, dates and text utilities: the banner and header box byte
// for byte (DOS text, CR LF) with the clock fixed, the time rules at noon
// and midnight, trimming, the timed wait, file copying and the column writer.
#include <gtest/gtest.h>

#include <string>

#include "console/report/report.h"
#include "sys_fixture.h"

namespace {

// Fixes the clock at a known afternoon and lets each test print into a file, so that whole outputs
// can be compared byte for byte with texts put together by hand. A test passes a callback to
// written(), which runs it on an open file and gives back the bytes on disk; a test that needs
// another time calls clock() again. The expected rows count their blanks explicitly, so a shift of
// one column fails.
struct Report : systest::TmpDirTest {
  void SetUp() override {
    systest::TmpDirTest::SetUp();
    clock("1990-01-05 15:07:30");
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a time left in it would reach tests that
    // run later.
    unsetenv("ORVA_CLOCK");
    systest::TmpDirTest::TearDown();
  }
  static void clock(const char* when) {
    setenv("ORVA_CLOCK", when, 1);
    // The reset makes the platform layer read its settings again, so it has to follow the setenv;
    // the other way round the old time would stay.
    pftestreset();
  }
  template <class F>
  std::string written(F f) {
    // Opened by its bare name but read back under dir, so the test's directory must be the current
    // one. Mode "w" empties the file, which lets one test call this several times.
    Pfile* out = pffopen("OUT.TXT", "w");
    f(out);
    // The close comes before get(), since text still in the buffer would be missing from the bytes
    // read.
    pffclose(out);
    return get(dir / "OUT.TXT");
  }
};

TEST_F(Report, SolvikLogBanner) {
  char date[RP_DATESZ], time[RP_TIMESZ];
  rpdattim(date, time);
  EXPECT_STREQ(date, "JAN 05 1990");
  EXPECT_STREQ(time, "03:07 PM");
  std::string got = written([&](Pfile* f) {
    rpbanner(f, "SOLVIK LOG FILE", "SOLVIK", "4.00", "1985-1991", date, time, "", "", "", "** *", "*", "*", 1, 79);
  });
  // The width of 79 covers the borders: 4 for the prefix, 74 of fill and 1 on the right.
  const std::string top = "** *" + std::string(74, '*') + "*\r\n";
  const std::string empty = "** *" + std::string(74, ' ') + "*\r\n";
  std::string want = top + empty;
  // The 15-character title leaves 59 of the 74 columns; the odd blank goes to the right, 29 before
  // and 30 after.
  want += "** *" + std::string(29, ' ') + "SOLVIK LOG FILE" + std::string(30, ' ') + "*\r\n";
  want += empty;
  // The "1985-1991" argument appears in no row of the banner.
  want += "** *  SOLVIK Version 4.00" + std::string(53, ' ') + "*\r\n";
  want += "** *  Date     : JAN 05 1990 " + std::string(49, ' ') + "*\r\n";
  want += "** *  Time     : 03:07 PM " + std::string(52, ' ') + "*\r\n";
  want += empty + top;
  EXPECT_EQ(got, want);
}

TEST_F(Report, BannerWidensToSeventyTwoAndLeavesOutEmptyTexts) {
  std::string got = written([](Pfile* f) {
    rpbanner(f, "TITLE", "DOVRI", "2.1", "", "", "", "IN.NET", "", "DOVRI.LOG", "*", "**", "-=", 3, 60);
  });
  // Prefix "  *" (indent 3), right border "**": inner width 72 - 2 - 3 = 67.
  std::string fill;
  // The fill text is put once per inner column and not cut to the width, so this two-character
  // fill gives 134 characters and a longer line than the text rows.
  for (int i = 0; i < 67; i++) fill += "-=";
  const std::string top = "  *" + fill + "**\r\n";
  const std::string empty = "  *" + std::string(67, ' ') + "**\r\n";
  std::string want = top + empty;
  want += "  *" + std::string(31, ' ') + "TITLE" + std::string(31, ' ') + "**\r\n";  // (70 - 3 - 5) / 2
  want += empty;
  want += "  *  DOVRI Version 2.1" + std::string(48, ' ') + "**\r\n";
  want += "  *  File In  : IN.NET" + std::string(48, ' ') + "**\r\n";
  want += "  *  Log File : DOVRI.LOG" + std::string(45, ' ') + "**\r\n";
  want += empty + top;
  EXPECT_EQ(got, want);

  // No title, nothing optional: top, empty, version, empty, top; a long
  // line is not cut.
  got = written([](Pfile* f) {
    rpbanner(f, "", std::string(80, 'N').c_str(), "1", "", "", "", "", "", "", "", "", "#", 0, 72);
  });
  // The version line is 2 + 80 + 10 = 92 characters, past the width of 72, so it gets no padding
  // either.
  want = std::string(72, '#') + "\r\n" + std::string(72, ' ') + "\r\n" + "  " + std::string(80, 'N') +
         " Version 1\r\n" + std::string(72, ' ') + "\r\n" + std::string(72, '#') + "\r\n";
  EXPECT_EQ(got, want);
}

TEST_F(Report, HeaderBoxOfAReportFile) {
  clock("1991-11-30 12:00:00");
  std::string got = written([](Pfile* f) {
    EXPECT_EQ(piprthed(f, "TESKAMUN", "BOARD.PCB", "BOARD.INS", "DYNAPERT", "", ""), 0);
  });
  std::string want = "\r\n\r\n";
  want += std::string(69, '*') + "\r\n";
  want += std::string(68, ' ') + "*\r\n";
  auto row = [](const char* label, const char* v) {
    std::string s = std::string("     ") + label + ":   " + v;
    // Pads to 68 columns so that the star lands in the 69th: "TESKAMUN" uses 5 + 9 + 4 + 8 = 26
    // and gets 42 blanks. The subtraction is unsigned, so a value longer than 50 would ask for a
    // huge string.
    return s + std::string(5 + 9 + 4 + 50 - s.size(), ' ') + "*\r\n";
  };
  want += row("Program  ", "TESKAMUN");
  want += row("Date     ", "Nov 30 1991");
  want += row("Time     ", "12:00:00 PM");  // noon is PM here (unlike rptime)
  want += row("File In  ", "BOARD.PCB");
  want += row("File Out ", "BOARD.INS");
  want += row("Format   ", "DYNAPERT");
  want += std::string(68, ' ') + "*\r\n";
  want += std::string(69, '*') + "\r\n";
  want += "\r\n\r\n";
  EXPECT_EQ(got, want);

  clock("1991-11-30 00:05:09");
  got = written([](Pfile* f) { piprthed(f, "P", "I", "O", "F", "<", ">"); });
  EXPECT_NE(got.find("<     Time     :   00:05:09 AM" + std::string(39, ' ') + "*>\r\n"), std::string::npos);
  // Offset 4 is just behind two CR LF pairs: the blank lines around the box carry neither the "<"
  // nor the ">" text.
  EXPECT_EQ(got.find("<" + std::string(69, '*') + ">\r\n"), 4u);

  ::testing::internal::CaptureStdout();
  int r = piprthed(nullptr, "P", "I", "O", "F", "", "");
  // The message is printed through the platform's own stream, which is flushed before the captured
  // text is taken.
  pffflush(pfstdout());
  EXPECT_EQ(r, -99);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n ** File unit not open for printing the header in piprthed.\n");
}

TEST_F(Report, TimeAndDateTexts) {
  struct Tcase {
    const char* clock;
    const char* h24;
    const char* h12;
    const char* ampm;
  };
  // Noon turns to PM one second late: 12:00:00 is still AM and 12:00:01 is PM. The hour after
  // midnight stays "00" in the 12-hour text too, while 15 becomes 15 - 12 = "03".
  const Tcase cases[] = {
      {"1990-01-05 12:00:00", "12", "12", "AM"}, {"1990-01-05 12:00:01", "12", "12", "PM"},
      {"1990-01-05 00:30:00", "00", "00", "AM"}, {"1990-01-05 15:07:00", "15", "03", "PM"},
      {"1990-01-05 23:59:59", "23", "11", "PM"}, {"1990-01-05 11:59:59", "11", "11", "AM"},
  };
  for (const Tcase& c : cases) {
    SCOPED_TRACE(c.clock);
    clock(c.clock);
    char h[RP_NUMSZ], h12[RP_NUMSZ], m[RP_NUMSZ], s[RP_NUMSZ], ap[RP_AMPMSZ];
    rptime(h, h12, m, s, ap);
    EXPECT_STREQ(h, c.h24);
    EXPECT_STREQ(h12, c.h12);
    EXPECT_STREQ(ap, c.ampm);
  }
  clock("2003-09-07 08:04:03");
  char mn[RP_MONTHSZ], mo[RP_NUMSZ], d[RP_NUMSZ], st[RP_STARSZ], y[RP_YEARSZ];
  rpdate(mn, mo, d, st, y);
  EXPECT_STREQ(mn, "September");
  EXPECT_STREQ(mo, "09");
  EXPECT_STREQ(d, "07");
  EXPECT_STREQ(st, "******");
  EXPECT_STREQ(y, "2003");
  char date[RP_DATESZ], time[RP_TIMESZ];
  rpdattim(date, time);
  EXPECT_STREQ(date, "SEP 07 2003");
  EXPECT_STREQ(time, "08:04 AM");
}

TEST_F(Report, TrimAndUnquote) {
  // Blanks go from both ends but tabs stay, so "\tab\t " loses just its last character.
  const std::pair<const char*, const char*> trims[] = {
      {"  ab c  ", "ab c"}, {"\tab\t ", "\tab\t"}, {"", ""}, {"   ", ""}, {"x", "x"}};
  for (auto& [in, out] : trims) {
    char b[32];
    // rptrim changes the text in place, so the literal is first copied into a writable buffer.
    std::snprintf(b, sizeof b, "%s", in);
    rptrim(b);
    EXPECT_STREQ(b, out) << in;
  }
  // A quote at one end is taken off even without its partner, and a lone quote leaves an empty
  // text.
  const std::pair<const char*, const char*> unq[] = {
      {"  \"AB C\"  ", "AB C"}, {"AB\"", "AB"}, {"\"AB", "AB"}, {"", ""}, {"\"", ""}, {"\"\"", ""}};
  for (auto& [in, out] : unq) {
    char b[32];
    std::snprintf(b, sizeof b, "%s", in);
    rpunquot(b);
    EXPECT_STREQ(b, out) << in;
  }
}

TEST_F(Report, WaitEndsForEveryCount) {
  auto now = [] {
    Pftime t;
    pfnow(&t);
    return t;
  };
  clock("1990-01-05 15:07:58");
  // 58 + 3 seconds carries into the next minute, giving 15:08:01.
  rpwait(3);
  Pftime t = now();
  EXPECT_EQ(t.minute, 8);
  EXPECT_EQ(t.second, 1);
  uint64_t before = pfmillis();
  rpwait(0);
  rpwait(-5);
  EXPECT_EQ(pfmillis(), before);
  // Counts of a minute and more end too, also across midnight.
  clock("1990-01-05 23:59:30");
  rpwait(90);
  t = now();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 0);
}

TEST_F(Report, CopyAndAppendTextFiles) {
  put(dir / "A.TXT", "one\r\n");
  put(dir / "B.TXT", "two\nthree\r\n");
  // The count is of bytes written, not read: the source has 11, and its bare LF grows to CR LF.
  std::string got = written([](Pfile* f) { EXPECT_EQ(rpcopy(f, "B.TXT"), 12); });  // 3 + 2 + 5 + 2
  EXPECT_EQ(got, "two\r\nthree\r\n");
  EXPECT_EQ(written([](Pfile* f) { EXPECT_EQ(rpcopy(f, "NONE.TXT"), -2); }), "");
  // A missing target gives -1 and a missing source -2. Both failures must leave the files alone,
  // as the append that follows still needs them.
  EXPECT_EQ(rpappend("NONE.TXT", "B.TXT"), -1);
  EXPECT_EQ(rpappend("A.TXT", "NONE.TXT"), -2);
  EXPECT_EQ(rpappend("A.TXT", "B.TXT"), 12);
  EXPECT_EQ(get(dir / "A.TXT"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "B.TXT"));
  // A.TXT now holds 5 + 12 = 17 bytes, and the copy deletes its source.
  written([](Pfile* f) { EXPECT_EQ(rpcopydl(f, "A.TXT"), 17); });
  EXPECT_FALSE(std::filesystem::exists(dir / "A.TXT"));
}

TEST_F(Report, ColumnWriter) {
  EXPECT_EQ(rpcolset(0, 80, 0, 10), 1);
  EXPECT_EQ(rpcolset(1, 80, -1, 10), 1);
  EXPECT_EQ(rpcolset(1, 80, 0, 0), 1);
  EXPECT_EQ(rpcolset(1, 30, 2, 10), 1);  // 1 + 10 + 20 > 30
  ASSERT_EQ(rpcolset(1, 30, 1, 10), 0);
  std::string got = written([](Pfile* f) {
    // rpcolput keeps its place on the line here between calls, so the variable must outlive the
    // loop and start at 0 on a fresh line.
    int16_t col = 0;
    for (const char* w : {"alpha", "beta", "gamma", "delta"}) rpcolput(f, w, &col);
    pffputs("|", f);
  });
  // Tab stops at 1, 11, 21; from column 21 fewer than 10 columns remain, so
  // "gamma" and "delta" each start a new line indented by one tab.
  EXPECT_EQ(got, "alpha     beta      \r\n          gamma     \r\n          delta     |");
  // The layout is kept from call to call, so the narrow 30-column one is replaced before the test
  // ends.
  ASSERT_EQ(rpcolset(1, 80, 0, 10), 0);
}

}  // namespace

// The platform's text screen, console output, screen dump, key source and
// serial port, as the driver sections and the screen routines use them.
#include <gtest/gtest.h>

#include <string>

#include "console/driver/driver.h"
#include "console/screen/startup.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "tests/console/drvfixture.h"

using namespace drvtest;

namespace {

struct Screen : DrvTest {
  void SetUp() override {
    DrvTest::SetUp();
    pfscropen();
  }
  static std::string row(int r) {
    const Pfscreen* s = pfscreen();
    return std::string(reinterpret_cast<const char*>(s->ch[r]), PFS_COLS);
  }
  static int at(int r, int c) { return pfscreen()->at[r][c]; }
  // Runs a child whose standard input holds `bytes` (no key script): its
  // status is 0 when uigetkey gives exactly `want` and then no key is
  // waiting, else the 1-based place of the first key that differs, or 99 for
  // keys left over.
  Childrun keysfrom(const std::string& bytes, std::vector<int> want) {
    put(dir / "in.txt", bytes);
    return runchild(dir.string(), {{"ORVA_KEYS", ""}}, [want] {
      int i = 0;
      for (int w : want) {
        i++;
        if (uigetkey() != w) return i;
      }
      return uipollk() == 0 ? 0 : 99;
    }, (dir / "in.txt").string());
  }
};

TEST_F(Screen, WritesClipAndRegionsTakeColumnEighty) {
  pfscrsetatr(0x1E);
  pfscrsetcur(24, 75);
  pfscrputs("0123456789");
  EXPECT_EQ(row(24).substr(75), "01234");  // cut at the last column
  int r, c;
  pfscrgetcur(&r, &c);
  EXPECT_EQ(r, 24);
  EXPECT_EQ(c, 79);
  EXPECT_EQ(row(23), std::string(80, ' '));  // nothing ran onto another row

  pfscrsetcur(2, 0);
  pfscrputs("keep these characters");
  pfscrsetatr(0x70);
  pfscrclrrgn(3, 0, 4, 80);
  EXPECT_EQ(at(3, 79), 0x70);
  EXPECT_EQ(at(4, 0), 0x70);
  EXPECT_EQ(at(5, 0), 0x07);
  pfscrsetatr(0x4F);
  pfscratrrgn(2, 5, 2, 80);
  EXPECT_EQ(row(2).substr(0, 21), "keep these characters");
  EXPECT_EQ(at(2, 4), 0x1E);  // as written
  EXPECT_EQ(at(2, 5), 0x4F);
  EXPECT_EQ(at(2, 79), 0x4F);

  // Clearing n cells runs on into the next row; the cursor stays.
  pfscrsetatr(0x07);
  pfscrsetcur(2, 78);
  pfscrclrn(4);
  EXPECT_EQ(row(2).substr(0, 4), "keep");
  EXPECT_EQ(row(2).substr(78), "  ");
  pfscrgetcur(&r, &c);
  EXPECT_EQ(c, 78);
  pfscrsetcur(2, 2);
  pfscrclreol();
  EXPECT_EQ(row(2), "ke" + std::string(78, ' '));
}

TEST_F(Screen, ConsoleOutputLandsAtTheCursorKeepingAttributes) {
  pfscrsetatr(0x3B);
  pfscrclrrgn(10, 20, 10, 29);  // a field in the edit attribute
  pfscrsetatr(0x07);
  pfscrsetcur(10, 20);
  pfconputs("abc\b\bX\a");
  EXPECT_EQ(row(10).substr(20, 4), "aXc ");
  EXPECT_EQ(at(10, 21), 0x3B);
  int r, c;
  pfscrgetcur(&r, &c);
  EXPECT_EQ(c, 22);
  // Backspace stops at column 0; the last column wraps; the bottom scrolls.
  pfscrsetcur(24, 0);
  pfconputc(8);
  pfscrgetcur(&r, &c);
  EXPECT_EQ(c, 0);
  pfscrsetcur(24, 79);
  pfconputs("YZ");
  EXPECT_EQ(row(23)[79], 'Y');
  EXPECT_EQ(row(24)[0], 'Z');
  EXPECT_EQ(row(9).substr(20, 3), "aXc");
}

TEST_F(Screen, DumpHoldsCharactersThenAttributes) {
  pfscrsetatr(0x4E);
  pfscrsetcur(0, 0);
  pfscrputs("\xC9\xCD\xBB");
  pfscrsetcur(24, 77);
  pfscrputs("end");
  std::string path = (dir / "screen.dmp").string();
  ASSERT_EQ(pfscrdump(path.c_str()), 0);
  std::string want = "\xC9\xCD\xBB" + std::string(77, ' ') + "\n";
  for (int r = 1; r < 24; r++) want += std::string(80, ' ') + "\n";
  want += std::string(77, ' ') + "end\n";
  std::string a07;
  for (int c = 0; c < 80; c++) a07 += "07";
  want += "4E4E4E" + a07.substr(6) + "\n";
  for (int r = 1; r < 24; r++) want += a07 + "\n";
  want += a07.substr(0, 154) + "4E4E4E\n";
  EXPECT_EQ(get(path), want);
}

TEST_F(Screen, DumpIsWrittenWhenTheProgramEnds) {
  std::string path = (dir / "end.dmp").string();
  Childrun r = runchild(dir.string(), {{"ORVA_SCREEN_DUMP", path}}, [] {
    pfscropen();
    pfscrsetcur(1, 1);
    pfscrputs("bye");
    return 4;
  });
  EXPECT_EQ(r.status, 4);
  std::string d = get(path);
  ASSERT_EQ(d.size(), 25u * 81 + 25u * 161);
  EXPECT_EQ(d.substr(81, 5), " bye ");
}

// ---- keys --------------------------------------------------------------------

TEST_F(Screen, ScriptKeysGiveThePcCodes) {
  pftestkeys("aZ<Enter><esc><Up><F1><F10><f12><Del><C-Left><lt><Bksp><C-A>\n<Tab><S-Tab><Space><PgDn><LF>\r\n");
  const int want[] = {'a', 'Z', 13, 27, 328, 315, 324, 256 + 0x86, 256 + 0x53, 256 + 0x73,
                      '<', 8, 1, 9, 256 + 0x0F, ' ', 256 + 0x51, 10};
  for (int w : want) EXPECT_EQ(uipollk(), w);
  EXPECT_EQ(uipollk(), 0);
  EXPECT_EQ(pfkbhit(), 0);

  // The DOS read gives an extended key in two bytes; the BIOS read whole.
  pftestkeys("<Up>A<C-B>");
  EXPECT_EQ(pfgetch(), 0);
  EXPECT_EQ(pfgetch(), 0x48);
  EXPECT_EQ(pfbioskey(), 0x1E41);
  EXPECT_EQ(pfbioshift(), 0x02);
  EXPECT_EQ(pfbioskey(), 0x3002);
  EXPECT_EQ(pfbioshift(), 0x04);
}

int breaks = 0;
void onbreak() { breaks++; }

TEST_F(Screen, BreakInAScriptRunsTheBreakRoutine) {
  pfsetbreak(onbreak);
  breaks = 0;
  pftestkeys("<Break>q\x03r");
  EXPECT_EQ(uigetkey(), 'q');
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(uigetkey(), 'r');
  EXPECT_EQ(breaks, 2);
  pfsetbreak(nullptr);
}

TEST_F(Screen, ScriptsThatRunOutOrAreWrongEndTheProgram) {
  put(dir / "k.txt", "ab");
  Childrun r = runchild(dir.string(), {{"ORVA_KEYS", (dir / "k.txt").string()}}, [] {
    uiflushk();
    pfputc('!', pfstdout());
    return uigetkey();
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "!");
  EXPECT_EQ(r.err, "key script " + (dir / "k.txt").string() + " (ORVA_KEYS) has no more keys\n");

  put(dir / "k.txt", "a<Nokey>");
  r = runchild(dir.string(), {{"ORVA_KEYS", (dir / "k.txt").string()}}, [] { return uigetkey(); });
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("unknown key name <Nokey>"), std::string::npos);

  // Standard input that is not a terminal, here at its end at once.
  r = runchild(dir.string(), {{"ORVA_KEYS", ""}}, [] { return uipollk() == 0 ? uigetkey() : 9; });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "no more keys on standard input\n");
}

TEST_F(Screen, InputBytesDecodeLikeATerminal) {
  // Escape sequences of xterm and the Linux console, DEL, CR LF, a lone Esc
  // at the end, UTF-8 of a box-drawing character.
  Childrun r = keysfrom("\x1b[A\x1bOP\x1b[15~\x1b[1;5Cx\x7f\r\n\n\xe2\x95\x94\x1b[[B\x1b[99~q\x1b",
                        {328, 315, 256 + 0x3F, 256 + 0x74, 'x', 8, 13, 13, 0xC9, 256 + 0x3C, 'q', 27});
  EXPECT_EQ(r.status, 0);
}

TEST_F(Screen, UnknownSequencesFromATerminalAreDroppedWhole) {
  // A number too long for any key, a terminal's answer with '?' and an
  // intermediate byte, a mouse report: none leaves bytes behind as keys.
  Childrun r = keysfrom("\x1b[99999999999999999999~a\x1b[?1;2cb\x1b[2 qc\x1b[<0;12;5Md\x1b[1;5D",
                        {'a', 'b', 'c', 'd', 256 + 0x73});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// ---- serial port ---------------------------------------------------------------

TEST_F(Screen, SerialPortThroughTheGateway) {
  setenv("ORVA_SERIAL", (dir / "port.out").c_str(), 1);
  file("SP.DRV", allimage().bytes());
  file("ORVADRV.SYS", "DISPLAY SP.DRV\nSYSTEM SP.DRV\n");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_SP | DVW_TS); });
  ASSERT_EQ(st, -1) << out;
  EXPECT_EQ(spstat(0) & 0x20, 0);  // not set up yet
  EXPECT_EQ(spinit(0, 4, 3, 7, 2, 2, 0, 0), 0);
  EXPECT_EQ(spstat(0) & 0x20, 0x20);
  pftestserbusy(2);
  int tries = 0;
  for (char ch : std::string("OK")) {
    while (spputc(0, ch) < 0) tries++;
  }
  EXPECT_EQ(tries, 2);
  dvclose();
  EXPECT_EQ(get(dir / "port.out"), "OK");
  unsetenv("ORVA_SERIAL");

  setenv("ORVA_SERIAL", (dir / "no" / "such" / "dir").c_str(), 1);
  EXPECT_EQ(pfserinit(0), -1);
  EXPECT_EQ(pfserputc(0, 'x'), -1);
  unsetenv("ORVA_SERIAL");
}

}  // namespace

namespace {

TEST_F(Screen, WaitMarkKeepsKeysFromAFlush) {
  pftestkeys("ab<Wait>cd<Wait><Wait>e");
  uiflushk();                 // takes a and b, stops at the mark
  EXPECT_EQ(uigetkey(), 'c');
  EXPECT_EQ(uipollk(), 'd');
  EXPECT_EQ(uipollk(), 0);    // the first mark
  EXPECT_EQ(uigetkey(), 'e'); // a read passes over the second
  EXPECT_EQ(pfkbhit(), 0);
}

}  // namespace

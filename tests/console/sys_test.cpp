// System wrappers: result conventions and error codes of the handle, stream
// and directory routines, text-mode handles, the directory search rules, and
// the small text routines.
#include "console/sys/sys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/console/sys_fixture.h"

namespace {

using systest::TmpDirTest;
namespace fs = std::filesystem;

// ---- text routines ---------------------------------------------------------

TEST(SysText, GetintReadsSignAndDigitsIn16Bits) {
  // used is the expected return value, the count of characters consumed. A lone sign consumes 1
  // and gives 0; 40000 wraps to 40000 - 65536 = -25536 with its 5 digits still consumed.
  struct Case { const char* text; int16_t value; int used; };
  const Case cases[] = {
      {"-12x", -12, 3}, {"+", 0, 1},        {"-", 0, 1},        {"", 0, 0},
      {"x12", 0, 0},    {"123", 123, 3},    {"+7 8", 7, 2},     {"40000", -25536, 5},
      {"65536", 0, 5},  {"-32768", -32768, 6}, {"32767", 32767, 5}, {" 5", 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so the rows that expect 0 also prove that sygetint stores a value when it
    // finds no digits.
    int16_t v = 99;
    EXPECT_EQ(sygetint(c.text, &v), c.used) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(SysText, TokenStopsAtDelimiterEndOrSize) {
  // stop is the offset of the returned pointer: at the delimiter, at the end of the text or at the
  // first character that did not fit. Size includes the NUL, so "AB,CD" with size 2 gives "A" and
  // stop 1.
  struct Case { const char* text; int size; const char* delims; const char* token; int stop; };
  const Case cases[] = {
      {"AB,CD", 10, ",", "AB", 2}, {"AB,CD", 2, ",", "A", 1}, {"AB,CD", 1, ",", "", 0},
      {"AB,CD", 3, ",", "AB", 2},  {"ABC", 10, ",", "ABC", 3}, {",X", 10, ",", "", 0},
      {"A B;C", 10, "; ", "A", 1}, {"", 10, ",", "", 0},
  };
  for (const Case& c : cases) {
    char buf[16];
    // The fill holds no NUL, so the token compares equal only if sytoken terminates it itself.
    std::memset(buf, 'z', sizeof buf);
    const char* p = sytoken(c.text, buf, c.size, c.delims);
    EXPECT_STREQ(buf, c.token) << c.text << " size " << c.size;
    EXPECT_EQ(p - c.text, c.stop) << c.text << " size " << c.size;
  }
  // Size 0 has no room even for the NUL: the buffer must stay unwritten and the returned pointer
  // must still be at the start of the text.
  char untouched[2] = {'q', 'q'};
  EXPECT_STREQ(sytoken("AB", untouched, 0, ","), "AB");
  EXPECT_EQ(untouched[0], 'q');
}

TEST(SysText, UpperChangesOnlyAsciiLetters) {
  // The characters { and ` lie just outside a..z and catch an off-by-one in the range test; \xe9
  // is a byte above 127 that must pass unchanged. The m ends the hex escape, as it is no hex
  // digit.
  char text[] = "abz{`AZ09_\xe9m";
  EXPECT_EQ(syupper(text), text);
  EXPECT_STREQ(text, "ABZ{`AZ09_\xe9M");
}

TEST(SysText, MemoryAndStringWrappersKeepLibraryRules) {
  char buf[8] = "abcdefg";
  // Source and destination overlap by 4 bytes. A plain forward byte copy would spread the first
  // letter and give "aaaaaag".
  EXPECT_EQ(symemmov(buf + 1, buf, 5), buf + 1);
  EXPECT_STREQ(buf, "aabcdeg");

  char dst[6];
  std::memset(dst, 'x', sizeof dst);
  EXPECT_EQ(systrncp(dst, "ab", 5), dst);
  // The explicit length 6 makes the comparison include the embedded NULs and the byte after the 5
  // that may be written.
  EXPECT_EQ(std::string(dst, 6), std::string("ab\0\0\0x", 6));  // NUL padded
  systrncp(dst, "abcdefgh", 5);
  EXPECT_EQ(std::string(dst, 6), "abcdex");  // no terminator at the cut
  EXPECT_EQ(systrlen("abc"), 3u);
  EXPECT_EQ(systrncm("abcX", "abcY", 3), 0);
  EXPECT_LT(systrncm("abcX", "abcY", 4), 0);
  EXPECT_GT(systrncm("b", "a", 4), 0);
}

// ---- heaps -----------------------------------------------------------------

TEST_F(TmpDirTest, HeapWrappers) {
  // 100 items of 3 bytes are 300 bytes, and each must be zero.
  auto* p = static_cast<unsigned char*>(sycalloc(100, 3));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(syfree(p), 0);
  void* h = syhalloc(200000);
  ASSERT_NE(h, nullptr);
  std::memset(h, 1, 200000);
  EXPECT_EQ(syhfree(h), 0);
  // A negative size must give null and not turn into a huge unsigned request.
  EXPECT_EQ(syhalloc(-1), nullptr);
  // The argument is the number of allocations that may still succeed. With 0 the failure persists
  // over all three calls below; TearDown lifts it with -1.
  pftestfailalloc(0);
  EXPECT_EQ(symalloc(10), nullptr);
  EXPECT_EQ(sycalloc(1, 10), nullptr);
  EXPECT_EQ(syhalloc(70000), nullptr);
}

// ---- clock -----------------------------------------------------------------

TEST_F(TmpDirTest, DateAndTimeFromTheClock) {
  setenv("ORVA_CLOCK", "1991-03-07 13:45:09", 1);
  // The reset has to follow setenv, because it is what makes the platform read the variable again.
  pftestreset();
  int month = 0, day = 0, minutes = 0, seconds = 0;
  // The largest unit is the return value, here the year and below the hour; the smaller units come
  // back through the pointers.
  EXPECT_EQ(sydate(&month, &day), 1991);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 7);
  EXPECT_EQ(sytime(&minutes, &seconds), 13);
  EXPECT_EQ(minutes, 45);
  EXPECT_EQ(seconds, 9);
  unsetenv("ORVA_CLOCK");
}

// ---- handles ---------------------------------------------------------------

TEST_F(TmpDirTest, OpenMissingFileFailsWithDosError) {
  // Clearing the error first proves that the 2 comes from this call and is not left over.
  pfseterrno(0);
  EXPECT_EQ(syopen("NOFILE.DAT", SY_O_RDONLY | SY_O_BINARY), -1);
  EXPECT_EQ(pferrno(), 2);
  // Truncate without create must not bring the file into being, which the check on disk confirms.
  EXPECT_EQ(syopen("NOFILE.DAT", SY_O_RDWR | SY_O_TRUNC | SY_O_BINARY), -1);
  EXPECT_FALSE(fs::exists(dir / "NOFILE.DAT"));
}

TEST_F(TmpDirTest, BinaryHandleRoundTripAndSeek) {
  const int h = syopen("DATA.BIN", SY_O_RDWR | SY_O_CREAT | SY_O_BINARY);
  ASSERT_GE(h, 0);
  // Newline, CR LF and 0x1A are the bytes that text mode treats specially; a binary handle must
  // store and return them unchanged.
  const char bytes[] = {'a', '\n', '\r', '\n', 0x1A, 'z'};
  EXPECT_EQ(sywrite(h, bytes, 6), 6);
  // The third argument is the origin, 0 for the start and 2 for the end, and the result is the new
  // absolute position.
  EXPECT_EQ(sylseek(h, 0, 2), 6);
  EXPECT_EQ(sylseek(h, 2, 0), 2);
  char back[8] = {};
  // From position 2 of 6 only 4 bytes remain, so a request for 8 returns 4, and the next read
  // returns 0 for end of file.
  EXPECT_EQ(syread(h, back, 8), 4);
  EXPECT_EQ(std::string(back, 4), std::string("\r\n\x1Az"));
  EXPECT_EQ(syread(h, back, 8), 0);
  EXPECT_EQ(syclose(h), 0);
  EXPECT_EQ(get(dir / "DATA.BIN"), std::string(bytes, 6));
}

TEST_F(TmpDirTest, CreateOpenExistingKeepsOrExcludes) {
  put(dir / "OLD.DAT", "12345");
  // Create without truncate opens the existing file as it is.
  int h = syopen("OLD.DAT", SY_O_RDWR | SY_O_CREAT | SY_O_BINARY);
  ASSERT_GE(h, 0);
  // The write covers 2 of the 5 bytes; the surviving "345" shows that the open did not truncate.
  EXPECT_EQ(sywrite(h, "ab", 2), 2);
  syclose(h);
  EXPECT_EQ(get(dir / "OLD.DAT"), "ab345");
  // Exclusive create refuses it.
  EXPECT_EQ(syopen("OLD.DAT", SY_O_RDWR | SY_O_CREAT | SY_O_EXCL | SY_O_BINARY), -1);
  // Only a nonzero error is required here; the exact code is left open.
  EXPECT_NE(pferrno(), 0);
  EXPECT_EQ(get(dir / "OLD.DAT"), "ab345");
  // Truncate without create empties an existing file.
  h = syopen("OLD.DAT", SY_O_WRONLY | SY_O_TRUNC | SY_O_BINARY);
  ASSERT_GE(h, 0);
  syclose(h);
  EXPECT_EQ(get(dir / "OLD.DAT"), "");
}

TEST_F(TmpDirTest, CreatTruncatesAndMakesReadOnlyReadWrite) {
  put(dir / "OUT.DAT", "old contents");
  // These flags are ones that sycreat must override: EXCL would otherwise refuse the existing
  // OUT.DAT, and RDONLY would make the write below fail.
  const int h = sycreat("OUT.DAT", SY_O_RDONLY | SY_O_BINARY | SY_O_APPEND | SY_O_EXCL);
  ASSERT_GE(h, 0);
  EXPECT_EQ(get(dir / "OUT.DAT"), "");
  EXPECT_EQ(sywrite(h, "new", 3), 3);  // read-only became read-write
  EXPECT_EQ(sylseek(h, 0, 0), 0);
  EXPECT_EQ(sywrite(h, "N", 1), 1);    // append was dropped: written at 0
  EXPECT_EQ(sylseek(h, 0, 0), 0);
  char back[4] = {};
  EXPECT_EQ(syread(h, back, 4), 3);
  EXPECT_EQ(std::string(back, 3), "New");
  syclose(h);
  // A new file is created as well.
  const int g = sycreat("FRESH.DAT", SY_O_WRONLY | SY_O_BINARY);
  ASSERT_GE(g, 0);
  syclose(g);
  EXPECT_TRUE(fs::exists(dir / "FRESH.DAT"));
}

TEST_F(TmpDirTest, AppendWritesAtTheEnd) {
  put(dir / "LOG.DAT", "abc");
  const int h = syopen("LOG.DAT", SY_O_RDWR | SY_O_APPEND | SY_O_BINARY);
  ASSERT_GE(h, 0);
  // Append mode moves each write to the end whatever the seek did. Without it the two writes would
  // land at 0 and 1 and leave "dfc".
  sylseek(h, 0, 0);
  EXPECT_EQ(sywrite(h, "de", 2), 2);
  sylseek(h, 1, 0);
  EXPECT_EQ(sywrite(h, "f", 1), 1);
  syclose(h);
  EXPECT_EQ(get(dir / "LOG.DAT"), "abcdef");
}

TEST_F(TmpDirTest, TextHandleWritesCrLf) {
  const int h = sycreat("T.TXT", SY_O_WRONLY);  // text mode by default
  ASSERT_GE(h, 0);
  // The result counts the caller's 5 bytes, not the 8 that reach the disk after three newlines
  // become CR LF.
  EXPECT_EQ(sywrite(h, "a\nb\n\n", 5), 5);
  syclose(h);
  EXPECT_EQ(get(dir / "T.TXT"), "a\r\nb\r\n\r\n");
  // A long text crosses the translation pieces.
  std::string big;
  // Every seventh byte is a newline, 429 in all, so the file grows to 3429 bytes while sywrite
  // must still report 3000.
  for (int i = 0; i < 3000; ++i) big += (i % 7 == 0) ? '\n' : 'x';
  const int g = sycreat("BIG.TXT", SY_O_WRONLY | SY_O_TEXT);
  ASSERT_GE(g, 0);
  EXPECT_EQ(sywrite(g, big.data(), static_cast<unsigned>(big.size())), 3000);
  syclose(g);
  std::string want;
  for (char c : big) want += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(get(dir / "BIG.TXT"), want);
}

TEST_F(TmpDirTest, TextHandleReadsCrLfAndStopsAtCtrlZ) {
  put(dir / "IN.TXT", "a\r\nb\rc\nd\r\n\x1Atail");
  // Only a CR directly before LF is dropped, so the one before c stays. The 0x1A and the tail
  // after it are never returned.
  const std::string want = "a\nb\rc\nd\n";
  // Every piece size, so that a CR falls at the end of a piece.
  for (unsigned piece = 1; piece <= 12; ++piece) {
    // No text flag is given: syopen, like sycreat, falls back to text mode.
    const int h = syopen("IN.TXT", SY_O_RDONLY);
    ASSERT_GE(h, 0);
    std::string got;
    char buf[16];
    // The text has 8 bytes after translation, so even pieces of 1 finish well within 100 reads;
    // the bound keeps a read that never returns 0 from hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
      const int n = syread(h, buf, piece);
      ASSERT_GE(n, 0);
      if (n == 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, want) << "piece " << piece;
    EXPECT_EQ(syread(h, buf, 16), 0) << "Ctrl-Z stays the end";
    syclose(h);
  }
  // A CR as the very last byte is kept.
  put(dir / "CR.TXT", "x\r");
  const int h = syopen("CR.TXT", SY_O_RDONLY | SY_O_TEXT);
  ASSERT_GE(h, 0);
  char buf[4];
  EXPECT_EQ(syread(h, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "x\r");
  syclose(h);
}

TEST_F(TmpDirTest, ShortWriteReportsBytesThenMinusOne) {
  pftestfilelimit(5);
  int h = sycreat("FULL.BIN", SY_O_WRONLY | SY_O_BINARY);
  ASSERT_GE(h, 0);
  pfseterrno(0);
  // The limit of 5 bytes cuts the write: the call reports what fitted and already sets the error.
  // Only the next call, where nothing fits, returns -1.
  EXPECT_EQ(sywrite(h, "0123456789", 10), 5);
  EXPECT_EQ(pferrno(), 28);
  pfseterrno(0);
  EXPECT_EQ(sywrite(h, "x", 1), -1);
  EXPECT_EQ(pferrno(), 28);
  syclose(h);
  // In text mode the count is of the caller's bytes that went out whole.
  h = sycreat("FULL.TXT", SY_O_WRONLY);
  ASSERT_GE(h, 0);
  // Each newline needs 2 bytes, so 5 bytes hold two pairs and one byte over. The third newline is
  // not whole and is not counted.
  EXPECT_EQ(sywrite(h, "\n\n\n", 3), 2);
  EXPECT_EQ(pferrno(), 28);
  syclose(h);
}

TEST_F(TmpDirTest, UnlinkAndRename) {
  put(dir / "A.DAT", "a");
  EXPECT_EQ(syrename("A.DAT", "B.DAT"), 0);
  EXPECT_TRUE(fs::exists(dir / "B.DAT"));
  EXPECT_FALSE(fs::exists(dir / "A.DAT"));
  // The first rename moved A.DAT away, so the same source is now missing.
  EXPECT_EQ(syrename("A.DAT", "C.DAT"), -1);
  EXPECT_EQ(pferrno(), 2);
  EXPECT_EQ(syunlink("B.DAT"), 0);
  EXPECT_FALSE(fs::exists(dir / "B.DAT"));
  EXPECT_EQ(syunlink("B.DAT"), -1);
  EXPECT_EQ(pferrno(), 2);
  EXPECT_EQ(syclose(12345), -1);
}

// ---- streams ---------------------------------------------------------------

TEST_F(TmpDirTest, StreamWrappers) {
  Pfile* f = syfopen("S.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(syfputs("one\ntwo\n", f), 0);
  // syfseek returns 0 for success, unlike sylseek, which returns the position.
  EXPECT_EQ(syfseek(f, 0, 2), 0);
  EXPECT_EQ(syfclose(f), 0);
  EXPECT_EQ(get(dir / "S.TXT"), "one\r\ntwo\r\n");
  Pfile* r = syfopen("S.TXT", "rb");
  ASSERT_NE(r, nullptr);
  // "one" and its CR LF take 5 bytes on disk, so offset 5 in the binary stream is the t of "two".
  EXPECT_EQ(syfseek(r, 5, 0), 0);
  EXPECT_EQ(pfgetc(r), 't');
  syfclose(r);
  EXPECT_EQ(syfopen("NONE.TXT", "r"), nullptr);
  EXPECT_EQ(pferrno(), 2);
  // A null stream is a reported failure for both close and write, not a crash.
  EXPECT_EQ(syfclose(nullptr), -1);
  EXPECT_EQ(syfputs("x", nullptr), -1);
}

// ---- directories -----------------------------------------------------------

TEST_F(TmpDirTest, CurdirIsBackslashAndDosPath) {
  char buf[80];
  EXPECT_EQ(sycurdir(64, buf), 0);
  EXPECT_STREQ(buf, "\\");
  fs::create_directories(dir / "DIR" / "SUB");
  fs::current_path(dir / "DIR" / "SUB");
  EXPECT_EQ(sycurdir(80, buf), 0);
  EXPECT_STREQ(buf, "\\DIR\\SUB");
  pfseterrno(0);
  // The path needs only 9 bytes with its NUL, yet size 63 is refused where 64 was accepted above:
  // the minimum applies to the buffer size, not to the path length.
  EXPECT_EQ(sycurdir(63, buf), -99);
  EXPECT_EQ(pferrno(), 34);
}

TEST_F(TmpDirTest, CurdirTooLongForBufferIsRefused) {
  const std::string deep(62, 'D');
  fs::create_directories(dir / deep / "E");
  fs::current_path(dir / deep / "E");
  char buf[64];
  std::memset(buf, 'z', sizeof buf);
  pfseterrno(0);
  EXPECT_EQ(sycurdir(64, buf), -99);  // "\" + 64 characters + NUL needs 66
  EXPECT_EQ(pferrno(), 34);
  // A refusal still writes: the z fill is replaced by an empty string, so the caller never sees a
  // partial path.
  EXPECT_EQ(buf[0], '\0');
}

TEST_F(TmpDirTest, ExistsOnlyForFiles) {
  put(dir / "HERE.TXT", "x");
  fs::create_directories(dir / "SUBDIR");
  EXPECT_EQ(syexists("HERE.TXT"), 1);
  // The lookup ignores case, although the file was created in upper case on the host.
  EXPECT_EQ(syexists("here.txt"), 1);
  pfseterrno(0);
  // A directory is answered just like a missing name, with 0 and error 2.
  EXPECT_EQ(syexists("SUBDIR"), 0);
  EXPECT_EQ(pferrno(), 2);
  pfseterrno(0);
  EXPECT_EQ(syexists("MISSING.TXT"), 0);
  EXPECT_EQ(pferrno(), 2);
}

// syfndnxt takes no search handle, so the current search is state shared between calls. Ending it
// before and after each test keeps one test's search out of the next.
struct SysSearch : TmpDirTest {
  void SetUp() override {
    // The base goes first because it sets dir, which the files below are created in.
    TmpDirTest::SetUp();
    syfndend();
    // Files and directories interleave in sorted order.
    put(dir / "A.TXT", "a");
    fs::create_directories(dir / "BDIR");
    put(dir / "C.TXT", "c");
    put(dir / "D.TXT", "d");
    fs::create_directories(dir / "EDIR");
    put(dir / "F.DAT", "f");
  }
  void TearDown() override {
    // The search ends before the base gives up the directory being searched.
    syfndend();
    TmpDirTest::TearDown();
  }
  // Every name of one search, first then next until 0.
  static std::vector<std::string> all(const char* pattern, int attr) {
    std::vector<std::string> names;
    char buf[64];
    // syfndfst delivers the first name itself, so the loop stores a name before it asks for the
    // next one.
    for (int r = syfndfst(pattern, attr, sizeof buf, buf); r == 1;
         r = syfndnxt(sizeof buf, buf))
      names.push_back(buf);
    // This also holds for an empty listing, but a search that fails with another code would trip
    // it; tests of such errors call the routines directly.
    EXPECT_EQ(pferrno(), 2) << "a finished search leaves error 2";
    return names;
  }
};

TEST_F(SysSearch, FilesAttributeListsFilesOnly) {
  std::vector<std::string> names = all("*.*", SY_FNDFILES);
  // Comparing as a set leaves the order of the names open.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"A.TXT", "C.TXT", "D.TXT", "F.DAT"}));
  names = all("*.TXT", SY_FNDFILES);
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(SysSearch, FilesAttributeTakesHiddenSystemAndReadOnlyFiles) {
  // Hidden: a name beginning with a dot; system: neither a file nor a
  // directory (a pipe); read-only: no owner write bit.
  put(dir / ".HID", "h");
  ASSERT_EQ(mkfifo((dir / "SYS.FIF").c_str(), 0644), 0);
  put(dir / "RO.TXT", "r");
  fs::permissions(dir / "RO.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int attr = 0;
  // These checks are preconditions: if the platform did not report the three attributes, the
  // listing below would prove nothing about them.
  ASSERT_EQ(pfgetattr("RO.TXT", &attr), 0);
  ASSERT_TRUE(attr & PFA_RDONLY);
  ASSERT_EQ(pfgetattr(".HID", &attr), 0);
  ASSERT_TRUE(attr & PFA_HIDDEN);
  ASSERT_EQ(pfgetattr("SYS.FIF", &attr), 0);
  ASSERT_TRUE(attr & PFA_SYSTEM);
  std::vector<std::string> names = all("*.*", SY_FNDFILES);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{".HID", "A.TXT", "C.TXT", "D.TXT", "F.DAT", "RO.TXT", "SYS.FIF"}));
}

TEST_F(SysSearch, OtherDosErrorsKeepTheirCode) {
  // A missing directory is error 3, not the 2 of no match.
  char buf[64];
  for (int attr : {int(SY_FNDFILES), int(SY_FNDDIRS)}) {
    pfseterrno(0);
    EXPECT_EQ(syfndfst("NODIR\\*.*", attr, sizeof buf, buf), 0) << attr;
    EXPECT_EQ(pferrno(), 3) << attr;
    // Each round starts without a search left from the previous attribute.
    syfndend();
  }
  pfseterrno(0);
  // A file used as a directory in the path gives the same error as a missing directory.
  EXPECT_EQ(syfndfst("A.TXT\\*.*", SY_FNDFILES, sizeof buf, buf), 0);
  EXPECT_EQ(pferrno(), 3);
}

TEST_F(SysSearch, DirectoryAttributeSkipsFiles) {
  std::vector<std::string> names = all("*.*", SY_FNDDIRS);
  std::set<std::string> got(names.begin(), names.end());
  // Both dot entries are erased if present, so the test accepts a listing with or without them.
  got.erase(".");
  got.erase("..");
  EXPECT_EQ(got, (std::set<std::string>{"BDIR", "EDIR"}));
  for (const std::string& n : names) EXPECT_TRUE(fs::is_directory(dir / n)) << n;
}

TEST_F(SysSearch, OtherAttributesAreRefused) {
  char buf[64] = "keep";
  // Each value is refused with 22 before the buffer is touched, so "keep" must survive all five
  // calls.
  for (int attr : {0, 6, 16, 23, 0x37}) {
    pfseterrno(0);
    EXPECT_EQ(syfndfst("*.*", attr, sizeof buf, buf), 0) << attr;
    EXPECT_EQ(pferrno(), 22) << attr;
  }
  EXPECT_STREQ(buf, "keep");
}

TEST_F(SysSearch, NextWithoutSearchAndAfterEnd) {
  char buf[64];
  pfseterrno(0);
  EXPECT_EQ(syfndnxt(sizeof buf, buf), 0);
  EXPECT_EQ(pferrno(), 9);
  ASSERT_EQ(syfndfst("*.*", SY_FNDFILES, sizeof buf, buf), 1);
  // An explicit end returns to the state of no search at all: next gives 9, not the 2 of an
  // exhausted search.
  syfndend();
  pfseterrno(0);
  EXPECT_EQ(syfndnxt(sizeof buf, buf), 0);
  EXPECT_EQ(pferrno(), 9);
}

TEST_F(SysSearch, NoMatchAndExhaustedGiveTwo) {
  char buf[64];
  pfseterrno(0);
  EXPECT_EQ(syfndfst("*.XYZ", SY_FNDFILES, sizeof buf, buf), 0);
  EXPECT_EQ(pferrno(), 2);
  pfseterrno(0);
  // A first call without a match still leaves a search that counts as exhausted, so next gives 2
  // here and not 9.
  EXPECT_EQ(syfndnxt(sizeof buf, buf), 0);
  EXPECT_EQ(pferrno(), 2);
  ASSERT_EQ(syfndfst("F.DAT", SY_FNDFILES, sizeof buf, buf), 1);
  EXPECT_STREQ(buf, "F.DAT");
  // Asking twice shows that exhaustion is stable and does not turn into another error.
  for (int again = 0; again < 2; ++again) {
    pfseterrno(0);
    EXPECT_EQ(syfndnxt(sizeof buf, buf), 0);
    EXPECT_EQ(pferrno(), 2);
  }
}

TEST_F(SysSearch, NameMustBeShorterThanBuffer) {
  char buf[8];
  pfseterrno(0);
  // "A.TXT" needs 6 bytes with its NUL, so size 5 fails with 34 and 6 is the smallest that works,
  // even directly after the refusal.
  EXPECT_EQ(syfndfst("A.TXT", SY_FNDFILES, 5, buf), 0);  // 5 characters, size 5
  EXPECT_EQ(pferrno(), 34);
  EXPECT_EQ(syfndfst("A.TXT", SY_FNDFILES, 6, buf), 1);
  EXPECT_STREQ(buf, "A.TXT");
  EXPECT_EQ(syfndfst("A.TXT", SY_FNDFILES, 0, buf), 0);
  EXPECT_EQ(pferrno(), 34);
}

TEST_F(SysSearch, CallersTransferAreaIsKept) {
  uint8_t mine[PF_DTA_SIZE];
  // The pattern exposes any byte that a search writes into the caller's area.
  std::memset(mine, 0xA5, sizeof mine);
  uint8_t* before = nullptr;
  sygetdta(&before);
  sysetdta(mine);
  uint8_t* now = nullptr;
  sygetdta(&now);
  EXPECT_EQ(now, mine);
  char buf[64];
  ASSERT_EQ(syfndfst("*.*", SY_FNDDIRS, sizeof buf, buf), 1);
  // Running to the end covers the next calls and the final failing one; after all of them the
  // caller's area must still be the current one.
  while (syfndnxt(sizeof buf, buf) == 1) {
  }
  sygetdta(&now);
  EXPECT_EQ(now, mine);
  for (uint8_t b : mine) ASSERT_EQ(b, 0xA5);
  // mine is a local array, so the earlier area has to be set again before it goes out of scope.
  sysetdta(before);
}

}  // namespace

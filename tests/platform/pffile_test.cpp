// DOS file handles: numbering, read, write, seek, errors, the disk-full
// answer and the locked swap-file open.
#include <set>
#include <vector>

#include "pftmp.h"

namespace fs = std::filesystem;

using Pffile = Pftmp;

// Six creates without a close must give six different numbers. Closing the third and opening F2
// again must bring that same number back, because the two below it are still taken.
TEST_F(Pffile, HandlesStartAtFiveAndAreReused) {
  std::vector<int> hs;
  for (int i = 0; i < 6; i++) {
    int h = -1;
    ASSERT_EQ(pfcreate(("F" + std::to_string(i)).c_str(), 0, &h), DOSE_OK);
    EXPECT_GE(h, 5);
    hs.push_back(h);
  }
  EXPECT_EQ(std::set<int>(hs.begin(), hs.end()).size(), hs.size());
  EXPECT_EQ(pfclose(hs[2]), DOSE_OK);
  // The second close has to come before F2 is opened again, since after that the number is valid
  // once more.
  EXPECT_EQ(pfclose(hs[2]), DOSE_BADHANDLE);
  int h;
  ASSERT_EQ(pfopen("F2", PF_READ, &h), DOSE_OK);
  EXPECT_EQ(h, hs[2]);  // the lowest free number, as DOS gives it
  hs[2] = h;
  for (int x : hs) EXPECT_EQ(pfclose(x), DOSE_OK);
  size_t n;
  char b;
  // All six files are closed by now. 3 and 4 lie below the first number given out, 99 was not
  // given out here, and -1 checks a negative index.
  for (int bad : {3, 4, 99, -1}) EXPECT_EQ(pfread(bad, &b, 1, &n), DOSE_BADHANDLE) << bad;
}

TEST_F(Pffile, TooManyOpenFilesGivesError4) {
  std::vector<int> hs;
  int h, rc;
  // The first open fails because X does not exist yet. hs.empty() keeps the loop going so that the
  // body can create it. Later passes open the same file again and again until an open fails with
  // hs filled.
  while ((rc = pfopen("\\X", PF_READ, &h)) == DOSE_OK || hs.empty()) {
    if (rc == DOSE_NOFILE) {
      put("X", "");
      continue;
    }
    hs.push_back(h);
    // Bounds the loop, so that a table without a limit fails the test and does not run on.
    ASSERT_LT(hs.size(), 1000u);
  }
  EXPECT_EQ(rc, DOSE_NOHANDLE);
  // The highest number is 254, so counting up from 5 gives 250 handles open at once.
  EXPECT_EQ(hs.back(), 254);
  for (int x : hs) pfclose(x);
}

TEST_F(Pffile, ReadWriteSeekAndSize) {
  int h;
  ASSERT_EQ(pfcreate("DATA.BIN", 0, &h), DOSE_OK);
  size_t put = 0, got = 0;
  ASSERT_EQ(pfwrite(h, "0123456789", 10, &put), DOSE_OK);
  EXPECT_EQ(put, 10u);
  uint32_t pos = 0, size = 0;
  // Origin 2 counts from the end: 10 - 4 = 6. The read then asks for 16 bytes and gets the 4 that
  // are left, which is a success and not an error.
  ASSERT_EQ(pfseek(h, -4, 2, &pos), DOSE_OK);
  EXPECT_EQ(pos, 6u);
  char buf[16] = {};
  ASSERT_EQ(pfread(h, buf, sizeof buf, &got), DOSE_OK);
  EXPECT_EQ(got, 4u);
  EXPECT_STREQ(buf, "6789");
  ASSERT_EQ(pfread(h, buf, sizeof buf, &got), DOSE_OK);
  EXPECT_EQ(got, 0u);  // end of file
  ASSERT_EQ(pfseek(h, 2, 0, &pos), DOSE_OK);
  // Origin 1 counts from the current position: 2 + 3 = 5, so "ab" goes over the bytes 5 and 6.
  ASSERT_EQ(pfseek(h, 3, 1, &pos), DOSE_OK);
  EXPECT_EQ(pos, 5u);
  ASSERT_EQ(pfwrite(h, "ab", 2, &put), DOSE_OK);
  ASSERT_EQ(pfseek(h, 20, 0, &pos), DOSE_OK);  // beyond the end is allowed
  // 20 - 30 would lie before the start of the file, and 3 is no origin. The seek to 20 wrote
  // nothing, so the size below is still 10.
  EXPECT_EQ(pfseek(h, -30, 1, &pos), DOSE_BADFUNC);
  EXPECT_EQ(pfseek(h, 0, 3, &pos), DOSE_BADFUNC);
  ASSERT_EQ(pfsize(h, &size), DOSE_OK);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(pfclose(h), DOSE_OK);
  EXPECT_EQ(get("DATA.BIN"), "01234ab789");

  ASSERT_EQ(pfopen("data.bin", PF_READ, &h), DOSE_OK);
  EXPECT_EQ(pfwrite(h, "x", 1, &put), DOSE_ACCESS);  // opened for reading
  EXPECT_EQ(pfclose(h), DOSE_OK);
}

TEST_F(Pffile, OpenErrors) {
  fs::create_directory(root / "Dir");
  int h = -7;
  EXPECT_EQ(pfopen("NONE.TXT", PF_READ, &h), DOSE_NOFILE);
  EXPECT_EQ(pferrno(), DOSE_NOFILE);
  EXPECT_EQ(pfopen("\\NODIR\\NONE.TXT", PF_READ, &h), DOSE_NOPATH);
  EXPECT_EQ(pfopen("\\DIR", PF_READ, &h), DOSE_ACCESS);
  EXPECT_EQ(pfopen("", PF_READ, &h), DOSE_NOFILE);
  // X does not exist in Dir, so this answer shows that the access mode is judged before the file
  // is looked for.
  EXPECT_EQ(pfopen("\\DIR\\X", 3, &h), DOSE_BADACCESS);
  EXPECT_EQ(pfcreate("\\NODIR\\X", 0, &h), DOSE_NOPATH);
  EXPECT_EQ(pfcreate("\\DIR", 0, &h), DOSE_ACCESS);
  EXPECT_EQ(pfcreate("\\DIR\\X", PFA_DIR, &h), DOSE_ACCESS);
  EXPECT_EQ(h, -7);  // untouched on failure
}

// The attribute binds later opens and not the handle that the create returns, so a program can
// still fill the file it has just made.
TEST_F(Pffile, ReadOnlyCreateGivesAWritableHandleToAReadOnlyFile) {
  int h, attr;
  ASSERT_EQ(pfcreate("RO.DAT", PFA_RDONLY, &h), DOSE_OK);
  size_t put;
  EXPECT_EQ(pfwrite(h, "abc", 3, &put), DOSE_OK);
  EXPECT_EQ(pfclose(h), DOSE_OK);
  ASSERT_EQ(pfgetattr("RO.DAT", &attr), DOSE_OK);
  EXPECT_TRUE(attr & PFA_RDONLY);
  EXPECT_EQ(get("RO.DAT"), "abc");
}

TEST_F(Pffile, AFullDiskGivesError28AndThePartThatFitted) {
  int h;
  ASSERT_EQ(pfcreate("BIG", 0, &h), DOSE_OK);
  pftestfilelimit(10);
  size_t put = 99;
  ASSERT_EQ(pfwrite(h, "0123456", 7, &put), DOSE_OK);
  EXPECT_EQ(put, 7u);
  // The limit is 10 bytes and 7 are used, so 3 of the 6 fit. The count is set even though the call
  // fails, and the next write finds no room at all.
  EXPECT_EQ(pfwrite(h, "abcdef", 6, &put), DOSE_DISKFULL);
  EXPECT_EQ(put, 3u);
  EXPECT_EQ(pferrno(), DOSE_DISKFULL);
  EXPECT_EQ(pfwrite(h, "z", 1, &put), DOSE_DISKFULL);
  EXPECT_EQ(put, 0u);
  uint32_t pos;
  ASSERT_EQ(pfseek(h, 0, 0, &pos), DOSE_OK);
  EXPECT_EQ(pfwrite(h, "XY", 2, &put), DOSE_OK);  // overwriting does not grow the file
  pftestfilelimit(-1);
  // Writing goes on at position 2: "more" covers the bytes 2 to 5 of "XY23456abc" and leaves
  // "6abc" behind it.
  EXPECT_EQ(pfwrite(h, "more", 4, &put), DOSE_OK);
  EXPECT_EQ(pfclose(h), DOSE_OK);
  EXPECT_EQ(get("BIG"), "XYmore6abc");
}

TEST_F(Pffile, ALinkToDevFullGivesError28) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device answers each write with a real "no space" error from the system, so this checks the
  // translation of that error without the test limit.
  fs::create_symlink("/dev/full", root / "FULL.TXT");
  int h;
  ASSERT_EQ(pfopen("FULL.TXT", PF_WRITE, &h), DOSE_OK);
  size_t put = 99;
  EXPECT_EQ(pfwrite(h, "abc", 3, &put), DOSE_DISKFULL);
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(pfclose(h), DOSE_OK);
}

TEST_F(Pffile, LockedCreateRefusesASecondHolderAndALink) {
  int a, b;
  ASSERT_EQ(pfcreatelocked("WRKFIL_@.WRK", &a), DOSE_OK);
  size_t n;
  // The content is there so that a truncation by the refused second open would show.
  ASSERT_EQ(pfwrite(a, "page", 4, &n), DOSE_OK);
  EXPECT_EQ(pfcreatelocked("wrkfil_@.wrk", &b), DOSE_ACCESS);
  EXPECT_EQ(get("WRKFIL_@.WRK"), "page");  // the holder's file is not truncated
  EXPECT_EQ(pfclose(a), DOSE_OK);
  ASSERT_EQ(pfcreatelocked("WRKFIL_@.WRK", &b), DOSE_OK);  // free again, and truncated
  EXPECT_EQ(get("WRKFIL_@.WRK"), "");
  EXPECT_EQ(pfclose(b), DOSE_OK);

  put("victim", "keep");
  // An open that followed the link would empty the victim, so its content is checked as well as
  // the error.
  fs::create_symlink(root / "victim", root / "LINK.WRK");
  EXPECT_EQ(pfcreatelocked("LINK.WRK", &a), DOSE_ACCESS);
  EXPECT_EQ(get("victim"), "keep");
}

// The DOS name resolver, the directory services and find first / find next.
#include <cstring>
#include <vector>

#include "pftmp.h"

namespace fs = std::filesystem;

using Pfname = Pftmp;

TEST_F(Pfname, ResolvesDosNamesOntoTheRoot) {
  put("Data/Sub/File.TXT", "x");
  put("Ab.txt", "1");
  put("aB.TXT", "2");
  put("x.dat", "3");
  put("X.DAT", "4");
  const std::string r = root.string();
  // A name that starts at the root comes back as an absolute host path, while a relative one stays
  // relative and leans on the host's current directory. Components that exist take the spelling on
  // disk, and those that do not keep the one given.
  struct Case {
    const char* dos;   // name as a program gives it
    std::string host;  // expected host path
  } cases[] = {
      {"\\DATA\\SUB\\FILE.TXT", r + "/Data/Sub/File.TXT"},   // case-insensitive, every component
      {"C:\\data/sub\\file.txt", r + "/Data/Sub/File.TXT"},  // drive dropped, both separators
      {"/Data/Sub/File.TXT", r + "/Data/Sub/File.TXT"},      // exact
      {"DATA\\SUB\\FILE.TXT", "Data/Sub/File.TXT"},          // relative to the current directory
      {"c:data\\sub\\file.txt", "Data/Sub/File.TXT"},        // drive-relative
      {"AB.TXT", "Ab.txt"},                                  // first in sorted order of two matches
      {"x.dat", "x.dat"},                                    // exact spelling before a case match
      {"X.DAT", "X.DAT"},
      {"\\DATA\\New.Txt", r + "/Data/New.Txt"},              // new file keeps its spelling
      {"\\NODIR\\Sub\\f", r + "/NODIR/Sub/f"},               // missing directory keeps its spelling
      {"\\", r},
      {"\\data\\\\sub\\", r + "/Data/Sub"},                  // doubled and trailing separators
  };
  for (const Case& c : cases) EXPECT_EQ(pfresolve(c.dos), c.host) << c.dos;
  EXPECT_EQ(pfroot(), r);
}

TEST_F(Pfname, RelativeNamesFollowTheCurrentDirectory) {
  put("Data/Sub/File.TXT", "x");
  ASSERT_EQ(pfchdir("\\DATA"), DOSE_OK);
  // The change of directory moves the whole process, which is what makes the relative paths from
  // pfresolve usable in host calls.
  EXPECT_EQ(fs::current_path(), root / "Data");
  EXPECT_EQ(pfresolve("SUB\\FILE.TXT"), "Sub/File.TXT");
  // The ".." is passed through as it is, and the components after it are matched in the parent
  // directory.
  EXPECT_EQ(pfresolve("..\\DATA\\SUB"), "../Data/Sub");
  char cwd[64];
  ASSERT_EQ(pfgetcwd(cwd, sizeof cwd), DOSE_OK);
  // The answer has the spelling on disk, not the one given to pfchdir, and carries no drive and no
  // leading separator. At the root it is therefore an empty string.
  EXPECT_STREQ(cwd, "Data");
  ASSERT_EQ(pfchdir("sub"), DOSE_OK);
  ASSERT_EQ(pfgetcwd(cwd, sizeof cwd), DOSE_OK);
  EXPECT_STREQ(cwd, "Data\\Sub");
  EXPECT_EQ(pfgetcwd(cwd, 5), DOSE_BADFUNC);  // "Data\Sub" does not fit
  ASSERT_EQ(pfchdir("\\"), DOSE_OK);
  ASSERT_EQ(pfgetcwd(cwd, sizeof cwd), DOSE_OK);
  EXPECT_STREQ(cwd, "");
  EXPECT_EQ(pfchdir("\\NOPE"), DOSE_NOPATH);
  EXPECT_EQ(pferrno(), DOSE_NOPATH);
}

TEST_F(Pfname, CreateUsesAnExistingFileInAnyCaseElseTheGivenSpelling) {
  put("Data/Old.Txt", "old");
  int h;
  ASSERT_EQ(pfcreate("\\DATA\\OLD.TXT", 0, &h), DOSE_OK);  // truncates the existing file
  EXPECT_EQ(pfclose(h), DOSE_OK);
  // Reading under the old spelling proves that the existing file was emptied and that no second
  // OLD.TXT was made beside it.
  EXPECT_EQ(get("Data/Old.Txt"), "");
  ASSERT_EQ(pfcreate("\\data\\NEW.TXT", 0, &h), DOSE_OK);
  EXPECT_EQ(pfclose(h), DOSE_OK);
  EXPECT_TRUE(fs::exists(root / "Data/NEW.TXT"));
  // NEW.TXT was made just above and counts as the same name in another case. pfcreate would have
  // truncated it, but pfcreatenew must refuse.
  EXPECT_EQ(pfcreatenew("\\DATA\\new.txt", &h), DOSE_EXISTS);
}

TEST_F(Pfname, LinkReplaceAndCommit) {
  put("Work/A.TXT", "a");
  put("Work/B.TXT", "b");
  EXPECT_EQ(pflink("\\WORK\\A.TXT", "\\WORK\\B.TXT"), DOSE_EXISTS);  // the name is taken
  EXPECT_EQ(get("Work/B.TXT"), "b");
  EXPECT_EQ(pflink("\\WORK\\Z.TXT", "\\WORK\\C.TXT"), DOSE_NOFILE);
  ASSERT_EQ(pflink("\\work\\a.txt", "\\WORK\\A2.TXT"), DOSE_OK);
  EXPECT_EQ(get("Work/A2.TXT"), "a");
  EXPECT_TRUE(fs::equivalent(root / "Work/A.TXT", root / "Work/A2.TXT"));  // one file, two names
  // Replacing: the target's old content is gone at once, the source name too;
  // the link keeps the old file.
  ASSERT_EQ(pfreplace("\\WORK\\B.TXT", "\\WORK\\A.TXT"), DOSE_OK);
  EXPECT_EQ(get("Work/A.TXT"), "b");
  EXPECT_FALSE(fs::exists(root / "Work/B.TXT"));
  EXPECT_EQ(get("Work/A2.TXT"), "a");
  EXPECT_EQ(pfreplace("\\WORK\\B.TXT", "\\WORK\\A.TXT"), DOSE_NOFILE);
  ASSERT_EQ(pfmkdir("\\WORK\\D"), DOSE_OK);
  // A directory cannot be replaced. The refused call must leave A2.TXT in place, because the next
  // step moves it.
  EXPECT_EQ(pfreplace("\\WORK\\A2.TXT", "\\WORK\\D"), DOSE_ACCESS);
  ASSERT_EQ(pfreplace("\\WORK\\A2.TXT", "\\WORK\\NEW.TXT"), DOSE_OK);  // onto a free name
  EXPECT_EQ(get("Work/NEW.TXT"), "a");
  int h = -1;
  ASSERT_EQ(pfopen("\\WORK\\NEW.TXT", PF_RDWR, &h), DOSE_OK);
  EXPECT_EQ(pfcommit(h), DOSE_OK);
  EXPECT_EQ(pfclose(h), DOSE_OK);
  // The number was valid until the close, so the commit has to look at the handle table and not
  // only at the range of the number.
  EXPECT_EQ(pfcommit(h), DOSE_BADHANDLE);
}

TEST_F(Pfname, DirectoriesDeleteRenameAndAttributes) {
  EXPECT_EQ(pfmkdir("\\Work"), DOSE_OK);
  EXPECT_EQ(pfmkdir("\\WORK"), DOSE_ACCESS);  // exists
  EXPECT_EQ(pfmkdir("\\NO\\WORK"), DOSE_NOPATH);
  put("Work/A.TXT", "a");
  put("Work/B.TXT", "b");
  EXPECT_EQ(pfrmdir("\\WORK"), DOSE_ACCESS);  // not empty
  // Unlike pfreplace, a rename does not overwrite: B.TXT must be moved out of the way or deleted
  // first.
  EXPECT_EQ(pfrename("\\WORK\\A.TXT", "\\WORK\\B.TXT"), DOSE_ACCESS);  // target exists
  EXPECT_EQ(pfrename("\\WORK\\A.TXT", "\\NO\\C.TXT"), DOSE_NOPATH);
  EXPECT_EQ(pfrename("\\WORK\\Z.TXT", "\\WORK\\C.TXT"), DOSE_NOFILE);
  EXPECT_EQ(pfrename("\\work\\a.txt", "\\work\\c.txt"), DOSE_OK);
  EXPECT_EQ(get("Work/c.txt"), "a");
  // Looked up without regard to case, the target is the source itself, and this must not count as
  // a target that exists.
  EXPECT_EQ(pfrename("\\work\\c.txt", "\\work\\C.TXT"), DOSE_OK);  // only the case changes
  EXPECT_EQ(get("Work/C.TXT"), "a");
  EXPECT_FALSE(fs::exists(root / "Work/c.txt"));

  int attr = -1;
  EXPECT_EQ(pfgetattr("\\WORK", &attr), DOSE_OK);
  EXPECT_EQ(attr, PFA_DIR);
  EXPECT_EQ(pfgetattr("\\WORK\\B.TXT", &attr), DOSE_OK);
  EXPECT_EQ(attr, PFA_ARCHIVE);
  // Only the read-only bit is passed, yet the archive bit is still there when the attributes are
  // read back, as it is for the untouched file above.
  EXPECT_EQ(pfsetattr("\\WORK\\B.TXT", PFA_RDONLY), DOSE_OK);
  EXPECT_EQ(pfgetattr("\\WORK\\B.TXT", &attr), DOSE_OK);
  EXPECT_EQ(attr, PFA_RDONLY | PFA_ARCHIVE);
  int h;
  EXPECT_EQ(pfopen("\\WORK\\B.TXT", PF_WRITE, &h), DOSE_ACCESS);  // read-only, whoever runs it
  EXPECT_EQ(pfcreate("\\WORK\\B.TXT", 0, &h), DOSE_ACCESS);
  // A POSIX host asks for write permission on the directory, not on the file, before it removes a
  // name. The refusal therefore has to come from a look at the read-only attribute.
  EXPECT_EQ(pfdelete("\\WORK\\B.TXT"), DOSE_ACCESS);
  EXPECT_EQ(pfsetattr("\\WORK\\B.TXT", 0), DOSE_OK);
  EXPECT_EQ(pfdelete("\\WORK\\B.TXT"), DOSE_OK);
  EXPECT_EQ(pfdelete("\\WORK\\B.TXT"), DOSE_NOFILE);
  EXPECT_EQ(pfdelete("\\NO\\B.TXT"), DOSE_NOPATH);
  EXPECT_EQ(pfdelete("\\WORK"), DOSE_ACCESS);
  EXPECT_EQ(pfsetattr("\\WORK", 0), DOSE_ACCESS);
  EXPECT_EQ(pfgetattr("\\WORK\\NONE", &attr), DOSE_NOFILE);
  EXPECT_EQ(pfgetattr("\\NONE\\NONE", &attr), DOSE_NOPATH);
  // The last file has to go first, as pfrmdir takes only an empty directory.
  EXPECT_EQ(pfdelete("\\WORK\\C.TXT"), DOSE_OK);
  EXPECT_EQ(pfrmdir("\\work"), DOSE_OK);
  EXPECT_FALSE(fs::exists(root / "Work"));
}

// Every name a search delivers, in order.
static std::vector<std::string> findall(const char* pattern, int attr, int* first = nullptr) {
  std::vector<std::string> out;
  // The first return code goes to the caller, who can tell "no match" from "no such directory" by
  // it when the list is empty.
  int rc = pffindfirst(pattern, attr);
  if (first) *first = rc;
  while (rc == DOSE_OK) {
    // The name is copied out before the next call, because pffindnext puts the following name in
    // the same transfer area.
    out.push_back(reinterpret_cast<const char*>(pfgetdta() + PF_DTA_NAME));
    rc = pffindnext();
  }
  // Once a name has been delivered, the search may end only with "no more files". An empty list is
  // left to the caller to judge.
  if (!out.empty()) {
    EXPECT_EQ(rc, DOSE_NOMORE);
  }
  return out;
}

TEST_F(Pfname, FindFollowsDosWildcardsInSortedOrder) {
  // The expected order goes by byte value, so README comes before b.txt and .hid before A.TXT.
  for (const char* n : {"b.txt", "A.TXT", "C.DAT", "README", "ro.txt", ".hid", "LONG.NAME.LST", "AB.TX"}) put(n, "data");
  fs::create_directory(root / "sub");
  // With no write bit left the file counts as read-only. It still turns up in searches with
  // attribute 0, while hidden files and directories must be asked for.
  fs::permissions(root / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    int attr;
    V names;
  } cases[] = {
      {"*.*", 0, {"A.TXT", "AB.TX", "C.DAT", "LONG.NAME.LST", "README", "b.txt", "ro.txt"}},
      {"*.TXT", 0, {"A.TXT", "b.txt", "ro.txt"}},
      {"*", 0, {"README"}},                              // no extension in the pattern: none in the name
      {"*.", 0, {"README"}},
      {"?.TXT", 0, {"A.TXT", "b.txt"}},                  // '?' takes one character or none
      {"??.TX?", 0, {"A.TXT", "AB.TX", "b.txt", "ro.txt"}},
      {"R*", 0, {"README"}},
      {"R*.*", 0, {"README", "ro.txt"}},
      {"A*X.*", 0, {"A.TXT", "AB.TX"}},                  // after '*' the rest of a part is ignored
      {"*.LST", 0, {"LONG.NAME.LST"}},                   // the extension follows the last dot
      {"readme", 0, {"README"}},
      {"*.*", PFA_DIR, {"A.TXT", "AB.TX", "C.DAT", "LONG.NAME.LST", "README", "b.txt", "ro.txt", "sub"}},
      {"*.*", PFA_HIDDEN, {".hid", "A.TXT", "AB.TX", "C.DAT", "LONG.NAME.LST", "README", "b.txt", "ro.txt"}},
      {"S*", PFA_HIDDEN | PFA_SYSTEM | PFA_DIR, {"sub"}},
      {"C:\\*.DAT", 0, {"C.DAT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(findall(c.pattern, c.attr), c.names) << c.pattern << " attr " << c.attr;

  int rc;
  EXPECT_TRUE(findall("*.XYZ", 0, &rc).empty());
  EXPECT_EQ(rc, DOSE_NOFILE);
  EXPECT_TRUE(findall("\\NODIR\\*.*", 0, &rc).empty());
  EXPECT_EQ(rc, DOSE_NOPATH);
  // A search for the volume label delivers no files, although the pattern fits them all.
  EXPECT_TRUE(findall("*.*", PFA_VOLUME, &rc).empty());
  EXPECT_EQ(rc, DOSE_NOFILE);
}

TEST_F(Pfname, FindFillsTheTransferAreaInDosLayout) {
  put("Sub/Ro.Txt", std::string(1234, 'x'));
  fs::permissions(root / "Sub/Ro.Txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  uint8_t dta[PF_DTA_SIZE];
  pfsetdta(dta);
  ASSERT_EQ(pfgetdta(), dta);
  ASSERT_EQ(pffindfirst("\\SUB\\*.TXT", 0), DOSE_OK);
  EXPECT_EQ(dta[21], PFA_RDONLY | PFA_ARCHIVE);
  // The size is stored low byte first: 1234 is 0x04D2, so the four bytes are D2, 04, 00 and 00.
  EXPECT_EQ(dta[26] | dta[27] << 8 | dta[28] << 16 | dta[29] << 24, 1234);
  EXPECT_STREQ(reinterpret_cast<char*>(dta + 30), "Ro.Txt");
  // Both words are packed. The date holds the years since 1980 from bit 9 up and the month in bits
  // 5 to 8, and the time holds the hour from bit 11 up. A year field of 40 therefore means 2020.
  int date = dta[24] | dta[25] << 8, time = dta[22] | dta[23] << 8;
  EXPECT_GE(date >> 9, 2020 - 1980);  // the file was just written
  EXPECT_LE((date >> 5) & 15, 12);
  EXPECT_LT(time >> 11, 24);
  EXPECT_EQ(pffindnext(), DOSE_NOMORE);
  // The area is a local array, so it must be given up before the test returns, or a later search
  // would write into a dead stack frame.
  pfsetdta(nullptr);  // back to the default area
  EXPECT_NE(pfgetdta(), dta);
}

// The two searches take turns, so a position kept in one place for the whole program would skip
// names or mix the A and B files.
TEST_F(Pfname, SearchesInDifferentAreasGoOnIndependently) {
  for (const char* n : {"A1", "A2", "A3", "B1", "B2"}) put(n, "");
  uint8_t a[PF_DTA_SIZE], b[PF_DTA_SIZE];
  auto name = [](uint8_t* d) { return std::string(reinterpret_cast<char*>(d + PF_DTA_NAME)); };
  pfsetdta(a);
  ASSERT_EQ(pffindfirst("A*", 0), DOSE_OK);
  EXPECT_EQ(name(a), "A1");
  pfsetdta(b);
  ASSERT_EQ(pffindfirst("B*", 0), DOSE_OK);
  EXPECT_EQ(name(b), "B1");
  pfsetdta(a);
  ASSERT_EQ(pffindnext(), DOSE_OK);
  EXPECT_EQ(name(a), "A2");
  pfsetdta(b);
  ASSERT_EQ(pffindnext(), DOSE_OK);
  EXPECT_EQ(name(b), "B2");
  EXPECT_EQ(pffindnext(), DOSE_NOMORE);
  // The B search has run out by now, and this must not end the A search, which still owes A3.
  pfsetdta(a);
  ASSERT_EQ(pffindnext(), DOSE_OK);
  EXPECT_EQ(name(a), "A3");
  EXPECT_EQ(pffindnext(), DOSE_NOMORE);
  // An ended search stays ended: asking again neither starts over nor gives the last name twice.
  EXPECT_EQ(pffindnext(), DOSE_NOMORE);
  uint8_t fresh[PF_DTA_SIZE] = {};
  pfsetdta(fresh);
  EXPECT_EQ(pffindnext(), DOSE_NOMORE);  // never searched in this area
}

// Backslash, slash and colon each end a component, and within the last one the last dot counts. In
// "DIR.X/BOARD.PCB" the component starts at 6 and its dot is at 11. With a trailing separator the
// last component is empty and has no extension.
TEST(Pfext, ExtensionIsLookedForInTheLastComponentOnly) {
  struct Case {
    const char* name;
    int at;  // offset of the extension's dot, -1 none
  } cases[] = {{"BOARD.PCB", 5}, {"BOARD", -1}, {"DIR.X\\BOARD", -1}, {"DIR.X/BOARD.PCB", 11},
               {"C:BOARD", -1}, {"A.B.C", 3}, {"C:\\X.Y\\", -1}, {"", -1}};
  for (const Case& c : cases) {
    const char* p = pfextpos(c.name);
    // The result points into the string passed in, so the difference of the two pointers is the
    // offset.
    EXPECT_EQ(p ? int(p - c.name) : -1, c.at) << c.name;
  }
  EXPECT_EQ(pfextpos(nullptr), nullptr);
}

// DOS itself takes CON, PRN and NUL as devices, even with an extension, and cuts long names to
// eight and three characters. Here neither happens.
TEST_F(Pfname, LongNamesAndDeviceNamesAreOrdinaryFiles) {
  int h;
  for (const char* n : {"CON", "NUL.TXT", "PRN", "AVERYLONGFILENAME.EXTENSION"}) {
    ASSERT_EQ(pfcreate(n, 0, &h), DOSE_OK) << n;
    EXPECT_GE(h, 5);
    EXPECT_EQ(pfclose(h), DOSE_OK);
    // The path is built from the name as given, so this also shows that it reached the disk whole
    // and in the same spelling.
    EXPECT_TRUE(fs::is_regular_file(root / n)) << n;
  }
}

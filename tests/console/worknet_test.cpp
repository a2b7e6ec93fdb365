// Net-list work-file library: start, flush and stop over the seven work
// files, the bytes a flush puts at each table's offsets, the error-log texts,
// and the failures of open, allocation, seek and write.
#include "console/worknet/worknet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sys/sys.h"
#include "tests/console/sys_fixture.h"

namespace {

namespace fs = std::filesystem;

// One log entry as it lies in NLERR.MSG (text mode: CR LF).
std::string entry(const std::string& message, const std::string& caller) {
  return "Message: " + message + "\r\nCaller : " + caller + "\r\n\r\n";
}

struct Worknet : systest::TmpDirTest {
  void SetUp() override {
    TmpDirTest::SetUp();
    nltestfirst();
  }
  void TearDown() override {
    nlstop();
    TmpDirTest::TearDown();
  }
  std::string log() { return get(dir / "NLERR.MSG"); }
  // Marks records first..last of a table dirty, the cache filled with a
  // pattern that differs per table.
  static void fill(int key, int32_t first, int32_t last) {
    Nltable* t = nltable(key);
    t->first = first;
    t->last = last;
    t->dirty = 1;
    for (int32_t i = 0; i < (last - first + 1) * t->size; ++i)
      t->cache[i] = static_cast<uint8_t>(key * 16 + i);
  }
};

struct Tabinfo { int key; const char* name; const char* file; int size; int count; };
const Tabinfo kTables[] = {
    {NL_CDEF, "CDEF", "CDEF.WKF", 14, 100},  {NL_PDEF, "PDEF", "PDEF.WKF", 12, 500},
    {NL_CINV, "CINV", "CINV.WKF", 18, 500},  {NL_NODE, "NODE", "NODE.WKF", 12, 300},
    {NL_PARM, "PARM", "PARM.WKF", 16, 400},  {NL_PNOD, "PNOD", "PNOD.WKF", 2, 1500},
    {NL_CBUF, "CBUF", "CBUF.WKF", 1, 6500},
};

TEST_F(Worknet, StartCreatesEmptyWorkFilesAndCaches) {
  ASSERT_EQ(nlstart(), 0);
  for (const Tabinfo& c : kTables) {
    EXPECT_TRUE(fs::exists(dir / c.file)) << c.file;
    EXPECT_EQ(fs::file_size(dir / c.file), 0u) << c.file;
    const Nltable* t = nltable(c.key);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, c.name);
    EXPECT_EQ(t->size, c.size);
    EXPECT_EQ(t->count, c.count);
    EXPECT_GE(t->handle, 0);
    ASSERT_NE(t->cache, nullptr);
    for (int i = 0; i < c.count * c.size; ++i) ASSERT_EQ(t->cache[i], 0) << c.name;
    EXPECT_EQ(t->first, -1);
    EXPECT_EQ(t->last, -1);
    EXPECT_EQ(t->dirty, 0);
  }
  EXPECT_EQ(nltable(0), nullptr);
  EXPECT_EQ(nltable(8), nullptr);
  EXPECT_FALSE(fs::exists(dir / "NLERR.MSG"));
  EXPECT_EQ(nlstop(), 0);
  for (const Tabinfo& c : kTables) {
    EXPECT_EQ(nltable(c.key)->handle, -1);
    EXPECT_EQ(nltable(c.key)->cache, nullptr);
    EXPECT_EQ(fs::file_size(dir / c.file), 0u) << "nothing dirty, nothing written";
  }
}

TEST_F(Worknet, FlushWritesWindowAtRecordOffsets) {
  ASSERT_EQ(nlstart(), 0);
  for (const Tabinfo& c : kTables) fill(c.key, 2, 4);
  for (const Tabinfo& c : kTables) EXPECT_EQ(nlflshmm(c.key), 0) << c.name;
  for (const Tabinfo& c : kTables) {
    // Records 0 and 1 never written (zeros), then records 2..4 from the cache.
    std::string want(static_cast<size_t>(2 * c.size), '\0');
    for (int i = 0; i < 3 * c.size; ++i) want += static_cast<char>(c.key * 16 + i);
    EXPECT_EQ(get(dir / c.file), want) << c.name;
    const Nltable* t = nltable(c.key);
    EXPECT_EQ(t->first, 2);
    EXPECT_EQ(t->last, 4);
    EXPECT_EQ(t->dirty, 1) << "the flush leaves window and flag";
  }
  EXPECT_FALSE(fs::exists(dir / "NLERR.MSG"));
}

TEST_F(Worknet, CdefWindowTwoToFourIs42BytesAt28) {
  ASSERT_EQ(nlstart(), 0);
  put(dir / "CDEF.WKF", "");  // (already empty; explicit for the count below)
  Nltable* t = nltable(NL_CDEF);
  t->first = 2;
  t->last = 4;
  t->dirty = 1;
  for (int i = 0; i < 42; ++i) t->cache[i] = static_cast<uint8_t>(0xA0 + i);
  t->cache[42] = 0xEE;  // beyond the window: not written
  ASSERT_EQ(nlflshmm(NL_CDEF), 0);
  std::string want(28, '\0');
  for (int i = 0; i < 42; ++i) want += static_cast<char>(0xA0 + i);
  EXPECT_EQ(get(dir / "CDEF.WKF"), want);
  // A later window overwrites in place and keeps the rest of the file.
  t->first = 0;
  t->last = 0;
  for (int i = 0; i < 14; ++i) t->cache[i] = 0x11;
  ASSERT_EQ(nlflshmm(NL_CDEF), 0);
  want.replace(0, 14, std::string(14, '\x11'));
  EXPECT_EQ(get(dir / "CDEF.WKF"), want);
}

TEST_F(Worknet, FlushSkipsEmptyOrCleanWindow) {
  ASSERT_EQ(nlstart(), 0);
  Nltable* t = nltable(NL_PARM);
  t->dirty = 1;  // window (-1, -1)
  EXPECT_EQ(nlflshmm(NL_PARM), 0);
  t->first = 0;
  t->last = 3;
  t->dirty = 0;
  EXPECT_EQ(nlflshmm(NL_PARM), 0);
  EXPECT_EQ(fs::file_size(dir / "PARM.WKF"), 0u);
  EXPECT_FALSE(fs::exists(dir / "NLERR.MSG"));
}

TEST_F(Worknet, BadKeysAreLogged) {
  struct Case { int key; const char* message; };
  const Case cases[] = {
      {8, "Not implemented INTG buffer. "},
      {9, "Not implemented REAL buffer. "},
      {0, "Bad cache key passed in. "},
      {10, "Bad cache key passed in. "},
      {-1, "Bad cache key passed in. "},
  };
  std::string want;
  for (const Case& c : cases) {
    EXPECT_EQ(nlflshmm(c.key), -99) << c.key;
    want += entry(c.message, "nlflshmm");
    EXPECT_EQ(log(), want) << c.key;
  }
}

TEST_F(Worknet, SecondStartLogsAndStops) {
  ASSERT_EQ(nlstart(), 0);
  fill(NL_NODE, 0, 1);
  EXPECT_EQ(nlstart(), -99);
  EXPECT_EQ(log(), entry("NLSTART has already been called. ", "nlstart"));
  // Stopped: the dirty window went out, caches and files are released.
  EXPECT_EQ(fs::file_size(dir / "NODE.WKF"), 24u);
  for (const Tabinfo& c : kTables) {
    EXPECT_EQ(nltable(c.key)->handle, -1);
    EXPECT_EQ(nltable(c.key)->cache, nullptr);
    EXPECT_EQ(nltable(c.key)->first, -1);
  }
  // A start after that succeeds, and the log of this run stays.
  EXPECT_EQ(nlstart(), 0);
  EXPECT_EQ(log(), entry("NLSTART has already been called. ", "nlstart"));
}

TEST_F(Worknet, FirstStartOfRunDeletesOldLogOnly) {
  put(dir / "NLERR.MSG", "left over from an earlier run\r\n");
  ASSERT_EQ(nlstart(), 0);
  EXPECT_FALSE(fs::exists(dir / "NLERR.MSG"));
  nlerrlog("one", "tester");
  nlstop();
  ASSERT_EQ(nlstart(), 0);
  EXPECT_EQ(log(), entry("one", "tester"));
}

TEST_F(Worknet, FailedFirstStartKeepsDeletingForTheFirstSuccess) {
  put(dir / "NLERR.MSG", "old\r\n");
  fs::create_directory(dir / "PDEF.WKF");  // cannot be opened as a file
  EXPECT_EQ(nlstart(), -99);
  EXPECT_EQ(log(), "old\r\n" + entry("Failed to open PDEF file. ", "nlwkopen") +
                       entry("Failed to open work files. ", "nlstart"));
  fs::remove(dir / "PDEF.WKF");
  ASSERT_EQ(nlstart(), 0);
  EXPECT_FALSE(fs::exists(dir / "NLERR.MSG"));
}

TEST_F(Worknet, OpenFailureNamesTheTableAndStopsInOrder) {
  fs::create_directory(dir / "NODE.WKF");
  EXPECT_EQ(nlstart(), -99);
  EXPECT_EQ(log(), entry("Failed to open NODE file. ", "nlwkopen") +
                       entry("Failed to open work files. ", "nlstart"));
  // CDEF and PDEF come before NODE; CINV and the rest after it.
  EXPECT_TRUE(fs::exists(dir / "CDEF.WKF"));
  EXPECT_TRUE(fs::exists(dir / "PDEF.WKF"));
  EXPECT_FALSE(fs::exists(dir / "CINV.WKF"));
  for (const Tabinfo& c : kTables) EXPECT_EQ(nltable(c.key)->handle, -1) << c.name;
}

TEST_F(Worknet, ExistingWorkFilesAreKept) {
  put(dir / "CINV.WKF", "previous");
  ASSERT_EQ(nlstart(), 0);
  nlstop();
  EXPECT_EQ(get(dir / "CINV.WKF"), "previous");
}

TEST_F(Worknet, AllocationLimitAndFailure) {
  struct Case { int32_t count, size; bool ok; };
  for (const Case c : {Case{65000, 1, true}, Case{65001, 1, false}, Case{4642, 14, true},
                       Case{4643, 14, false}, Case{32768, 2, false}, Case{4682, 14, false},
                       Case{-1, 4, false}}) {
    void* p = nlalloc(c.count, c.size);
    EXPECT_EQ(p != nullptr, c.ok) << c.count << " x " << c.size;
    if (p) {
      for (int32_t i = 0; i < c.count * c.size; ++i)
        ASSERT_EQ(static_cast<uint8_t*>(p)[i], 0);
      syfree(p);
    }
  }
  // A table whose cache would exceed 65000 bytes fails the start ...
  nltable(NL_CINV)->count = 3612;  // 3612 x 18 = 65016
  EXPECT_EQ(nlstart(), -99);
  EXPECT_EQ(log(), entry("Failed to allocate CINV heap. ", "nlhpalct") +
                       entry("Failed to allocate heap. ", "nlstart"));
  // ... and the stop puts the default count back.
  EXPECT_EQ(nltable(NL_CINV)->count, 500);
  for (const Tabinfo& c : kTables) EXPECT_EQ(nltable(c.key)->cache, nullptr);
  fs::remove(dir / "NLERR.MSG");
  // Out of memory on the third cache (NODE in the allocation order).
  pftestfailalloc(2);
  EXPECT_EQ(nlstart(), -99);
  pftestfailalloc(-1);
  EXPECT_EQ(log(), entry("Failed to allocate NODE heap. ", "nlhpalct") +
                       entry("Failed to allocate heap. ", "nlstart"));
}

TEST_F(Worknet, ChunkedWriteCoversTheWholeBuffer) {
  std::vector<uint8_t> buf(70000);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 7 + i / 251);
  int h = sycreat("BIG.WKF", SY_O_RDWR | SY_O_BINARY);
  ASSERT_GE(h, 0);
  EXPECT_EQ(nlwrite(h, buf.data(), 70000), 70000);
  EXPECT_EQ(nlwrite(h, buf.data(), 0), 0);
  syclose(h);
  EXPECT_EQ(get(dir / "BIG.WKF"), std::string(buf.begin(), buf.end()));
  // Two full pieces of 32767 fit; the third piece (4466 bytes) finds no room.
  pftestfilelimit(2 * 32767);
  h = sycreat("LIM.WKF", SY_O_RDWR | SY_O_BINARY);
  ASSERT_GE(h, 0);
  EXPECT_EQ(nlwrite(h, buf.data(), 70000), -1);
  syclose(h);
  EXPECT_EQ(fs::file_size(dir / "LIM.WKF"), 65534u);
  // A short piece counts what went out.
  pftestfilelimit(40000);
  h = sycreat("SHORT.WKF", SY_O_RDWR | SY_O_BINARY);
  ASSERT_GE(h, 0);
  EXPECT_EQ(nlwrite(h, buf.data(), 45000), 40000);
  syclose(h);
}

TEST_F(Worknet, ShortFlushWriteIsLoggedWithTableText) {
  ASSERT_EQ(nlstart(), 0);
  fill(NL_CBUF, 0, 1999);
  fill(NL_PDEF, 0, 199);
  pftestfilelimit(1000);
  EXPECT_EQ(nlflshmm(NL_CBUF), -99);
  EXPECT_EQ(nlflshmm(NL_PDEF), -99);
  EXPECT_EQ(log(), entry("Failed to write to CHAR file. ", "nlflshmm") +
                       entry("Failed to write to PDEF file. ", "nlflshmm"));
}

TEST_F(Worknet, StopLogsFailedFlushesAndGoesOn) {
  ASSERT_EQ(nlstart(), 0);
  fill(NL_CDEF, 0, 0);
  fill(NL_PNOD, 0, 999);  // 2000 bytes: too many for the limit
  fill(NL_CBUF, 0, 9);
  pftestfilelimit(1000);
  EXPECT_EQ(nlstop(), 0);
  EXPECT_EQ(log(), entry("Failed to write to PNOD file. ", "nlflshmm") +
                       entry("Failed to flush P2NOD cache. ", "nlstop"));
  EXPECT_EQ(fs::file_size(dir / "CDEF.WKF"), 14u);
  EXPECT_EQ(fs::file_size(dir / "CBUF.WKF"), 10u);
  EXPECT_EQ(nltable(NL_PNOD)->cache, nullptr);
}

TEST_F(Worknet, WindowBeyondTheCacheIsRefused) {
  ASSERT_EQ(nlstart(), 0);
  Nltable* t = nltable(NL_CDEF);
  t->first = 10;
  t->last = 10 + 100;  // 101 records; the cache holds 100
  t->dirty = 1;
  EXPECT_EQ(nlflshmm(NL_CDEF), -99);
  EXPECT_EQ(log(), entry("Failed to write to CDEF file. ", "nlflshmm"));
  EXPECT_EQ(fs::file_size(dir / "CDEF.WKF"), 0u);
  t->first = -1;
  t->last = -1;
}

TEST_F(Worknet, FlushOfClosedFileLogsThePosition) {
  ASSERT_EQ(nlstart(), 0);
  fill(NL_PARM, 3, 3);
  Nltable* t = nltable(NL_PARM);
  syclose(t->handle);
  const int saved = t->handle;
  t->handle = 9999;  // no such handle
  EXPECT_EQ(nlflshmm(NL_PARM), -99);
  EXPECT_EQ(log(), entry("Failed to position PARM file to: 48. ", "nlflshmm"));
  (void)saved;  // already closed above
  t->handle = -1;
  t->dirty = 0;
}

TEST_F(Worknet, LogGoesToStandardOutputWhenFileCannotOpen) {
  fs::create_directory(dir / "NLERR.MSG");
  testing::internal::CaptureStdout();
  nlerrlog("text", "who");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Message: text\nCaller : who\n\n");
}

}  // namespace

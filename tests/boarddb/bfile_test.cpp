// Buffered file access: block-aligned write-back buffers shared by every file
// opened through bfopen. Files are checked byte for byte on disk.
#include "boarddb/vmem/bfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/sys/sys.h"
#include "platform/dos.h"
#include "tests/support/tmpdir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const int RW = SY_O_RDWR | SY_O_BINARY;
const int NEWRW = SY_O_RDWR | SY_O_BINARY | SY_O_CREAT | SY_O_TRUNC;

// Test allocator: blocks above a size limit fail, and every call is counted.
size_t alloclimit = SIZE_MAX;
long alloccalls = 0;
long allocfailat = -1;  // the call number (from 1) that fails, -1 none
void* testalloc(size_t size) {
  ++alloccalls;
  if (alloccalls == allocfailat || size > alloclimit) return nullptr;
  return symalloc(size);
}

class Bfile : public ::testing::Test {
 protected:
  void SetUp() override {
    pftestreset();
    tmp_.emplace("orva-bfile-");
    alloclimit = SIZE_MAX;
    alloccalls = 0;
    allocfailat = -1;
    bftestalloc(testalloc);
  }
  void TearDown() override {
    bftestalloc(nullptr);
    pftestfilelimit(-1);
    tmp_.reset();
  }

  static Bytes disk(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void put(const char* name, const Bytes& b) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static uintmax_t size(const char* name) { return fs::file_size(name); }
  static Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
  }

  std::optional<testdir::Tmpdir> tmp_;  // the test's directory, current while it runs
};

TEST_F(Bfile, WriteAcrossABufferBoundaryGoesToBothBlocks) {
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  const uint8_t src[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int32_t off = 0;
  EXPECT_EQ(bfwrite(h, 8190, src, 10, &off), 10);
  EXPECT_EQ(off, 8200);
  // Both blocks are held dirty: nothing has reached the file yet.
  EXPECT_EQ(size("T.DAT"), 0u);
  uint8_t back[10] = {};
  EXPECT_EQ(bfread(h, 8190, back, 10, &off), 10);
  EXPECT_EQ(Bytes(back, back + 10), Bytes(src, src + 10));
  EXPECT_EQ(bfclose(h), 0);

  Bytes want(8200, 0);
  for (int i = 0; i < 10; ++i) want[8190 + i] = src[i];
  EXPECT_EQ(disk("T.DAT"), want);
}

TEST_F(Bfile, WriteBackCoversOnlyTheBytesHeld) {
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  Bytes b = pattern(300, 3);
  EXPECT_EQ(bfwrite(h, 0, b.data(), 300, nullptr), 300);
  EXPECT_EQ(bfclose(h), 0);
  EXPECT_EQ(disk("T.DAT"), b);
}

TEST_F(Bfile, GapsInsideABufferAreWrittenAsZeros) {
  // A second file keeps the ring alive and fills both buffers with 0xAA, so
  // any gap that is not cleared would carry its bytes into the new file.
  put("KEEP.DAT", Bytes(16384, 0xAA));
  int k = bfopen("KEEP.DAT", RW);
  ASSERT_GE(k, 0);
  Bytes junk(16384);
  ASSERT_EQ(bfread(k, 0, junk.data(), 16384, nullptr), 16384);

  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[2] = {9, 9};
  EXPECT_EQ(bfwrite(h, 100, a, 4, nullptr), 4);
  EXPECT_EQ(bfwrite(h, 200, b, 4, nullptr), 4);
  EXPECT_EQ(bfwrite(h, 9000, c, 2, nullptr), 2);  // into the block at 8192
  // Read back through the buffers: the gaps read as zeros too.
  Bytes mid(96, 0xEE);
  EXPECT_EQ(bfread(h, 104, mid.data(), 96, nullptr), 96);
  EXPECT_EQ(mid, Bytes(96, 0));
  EXPECT_EQ(bfclose(h), 0);
  EXPECT_EQ(bfclose(k), 0);

  Bytes want(9002, 0);
  for (int i = 0; i < 4; ++i) want[100 + i] = a[i], want[200 + i] = b[i];
  want[9000] = want[9001] = 9;
  EXPECT_EQ(disk("T.DAT"), want);
  EXPECT_EQ(disk("KEEP.DAT"), Bytes(16384, 0xAA));
}

TEST_F(Bfile, ReadingAtAndPastTheEndOfTheData) {
  Bytes b = pattern(100, 11);
  put("T.DAT", b);
  int h = bfopen("T.DAT", SY_O_RDONLY | SY_O_BINARY);
  ASSERT_GE(h, 0);
  Bytes dst(62, 0x5A);
  int32_t off = 0;
  EXPECT_LE(bfread(h, 200, dst.data(), 62, &off), 0);
  EXPECT_EQ(off, 262);
  EXPECT_EQ(dst, Bytes(62, 0x5A));
  EXPECT_LE(bfread(h, 100, dst.data(), 62, &off), 0);
  EXPECT_EQ(dst, Bytes(62, 0x5A));
  // A read over the end delivers what there is; the out offset still moves
  // by the full count.
  EXPECT_EQ(bfread(h, 90, dst.data(), 20, &off), 10);
  EXPECT_EQ(off, 110);
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 10), Bytes(b.begin() + 90, b.end()));
  EXPECT_EQ(dst[10], 0x5A);
  // Far past the end, in a block of its own.
  EXPECT_LE(bfread(h, 100000, dst.data(), 62, &off), 0);
  EXPECT_EQ(dst[0], b[90]);
  EXPECT_EQ(bfclose(h), 0);
  EXPECT_EQ(disk("T.DAT"), b);
}

TEST_F(Bfile, ReadsAcrossBlocksInSmallPiecesAndLargeSpans) {
  Bytes b = pattern(20000, 1);
  put("T.DAT", b);
  int h = bfopen("T.DAT", SY_O_RDONLY | SY_O_BINARY);
  ASSERT_GE(h, 0);
  // Record by record, as the loader reads: 62-byte pieces, some straddling.
  Bytes got;
  int32_t off = 0;
  while (off < 20000) {
    uint8_t piece[62];
    int32_t want = std::min<int32_t>(62, 20000 - off);
    int32_t at = off;
    ASSERT_EQ(bfread(h, at, piece, 62, &off), want) << at;
    got.insert(got.end(), piece, piece + want);
    off = at + want;
  }
  EXPECT_EQ(got, b);
  // One span over three blocks with only two buffers.
  Bytes span(12000);
  EXPECT_EQ(bfread(h, 7000, span.data(), 12000, nullptr), 12000);
  EXPECT_EQ(span, Bytes(b.begin() + 7000, b.begin() + 19000));
  // A span that runs off the end.
  Bytes tail(5000);
  EXPECT_EQ(bfread(h, 16000, tail.data(), 5000, nullptr), 4000);
  EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 4000), Bytes(b.begin() + 16000, b.end()));
  EXPECT_EQ(bfclose(h), 0);
}

TEST_F(Bfile, AReadLoadsTheWholeAlignedBlockOnce) {
  Bytes old = pattern(20000, 1);
  put("T.DAT", old);
  int h = bfopen("T.DAT", SY_O_RDONLY | SY_O_BINARY);
  ASSERT_GE(h, 0);
  uint8_t r = 0;
  ASSERT_EQ(bfread(h, 9000, &r, 1, nullptr), 1);
  // Change the file behind the cache: the block 8192..16383 is served from
  // the buffer, the blocks beside it come from the file.
  put("T.DAT", Bytes(20000, 0x99));
  for (int32_t at : {8192, 12000, 16383}) {
    ASSERT_EQ(bfread(h, at, &r, 1, nullptr), 1);
    EXPECT_EQ(r, old[static_cast<size_t>(at)]) << at;
  }
  ASSERT_EQ(bfread(h, 8191, &r, 1, nullptr), 1);
  EXPECT_EQ(r, 0x99);
  ASSERT_EQ(bfread(h, 16384, &r, 1, nullptr), 1);
  EXPECT_EQ(r, 0x99);
  EXPECT_EQ(bfclose(h), 0);
}

TEST_F(Bfile, ReplacingTheLeastRecentlyUsedBufferWritesItBack) {
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  const uint8_t x = 0x11, y = 0x22, z = 0x33;
  bfwrite(h, 0, &x, 1, nullptr);
  bfwrite(h, 8192, &y, 1, nullptr);
  EXPECT_EQ(size("T.DAT"), 0u);
  // Touch block 0 again: block 8192 is now the least recently used.
  uint8_t r = 0;
  EXPECT_EQ(bfread(h, 0, &r, 1, nullptr), 1);
  EXPECT_EQ(r, 0x11);
  bfwrite(h, 16384, &z, 1, nullptr);
  // Block 8192 went out, only up to the byte held; block 0 stayed buffered.
  Bytes want(8193, 0);
  want[8192] = 0x22;
  EXPECT_EQ(disk("T.DAT"), want);
  // Reading it back loads it from the file again.
  EXPECT_EQ(bfread(h, 8192, &r, 1, nullptr), 1);
  EXPECT_EQ(r, 0x22);
  EXPECT_EQ(bfclose(h), 0);
  want.resize(16385, 0);
  want[0] = 0x11;
  want[16384] = 0x33;
  EXPECT_EQ(disk("T.DAT"), want);
}

// The buffer size shows in when a write-back happens: writes at 0, L and 2L
// with buffers of L bytes put the block at 0 out at the third write.
void expectbuffersize(int h, int32_t L, const char* name) {
  const uint8_t v[3] = {0x41, 0x42, 0x43};
  ASSERT_EQ(bfwrite(h, 0, &v[0], 1, nullptr), 1);
  ASSERT_EQ(bfwrite(h, L, &v[1], 1, nullptr), 1);
  EXPECT_EQ(fs::file_size(name), 0u) << L;
  ASSERT_EQ(bfwrite(h, 2 * L, &v[2], 1, nullptr), 1);
  EXPECT_EQ(fs::file_size(name), 1u) << L;
}

TEST_F(Bfile, BuffersShrinkWhenMemoryIsShort) {
  for (int32_t L : {8192, 4096, 2048, 1024, 512}) {
    alloclimit = static_cast<size_t>(L);
    int h = bfopen("T.DAT", NEWRW);
    ASSERT_GE(h, 0) << L;
    expectbuffersize(h, L, "T.DAT");
    EXPECT_EQ(bfclose(h), 0);
    EXPECT_EQ(fs::file_size("T.DAT"), static_cast<uintmax_t>(2 * L + 1));
  }
}

TEST_F(Bfile, NoFileIsOpenedWhenNoBufferCanBeHad) {
  alloclimit = 256;
  EXPECT_EQ(bfopen("T.DAT", NEWRW), -1);
  EXPECT_FALSE(fs::exists("T.DAT"));
  alloclimit = SIZE_MAX;
  allocfailat = 1;  // not even a node
  alloccalls = 0;
  EXPECT_EQ(bfopen("T.DAT", NEWRW), -1);
  EXPECT_FALSE(fs::exists("T.DAT"));
  // Memory back: buffers are made afresh and the open works.
  allocfailat = -1;
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  EXPECT_EQ(bfclose(h), 0);
}

TEST_F(Bfile, ASecondBufferThatFailsStartsOverAtHalfTheSize) {
  allocfailat = 4;  // node, buffer, node, then the second 8192-byte buffer fails
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  EXPECT_EQ(alloccalls, 8);  // four failed-over calls, then four at 4096
  expectbuffersize(h, 4096, "T.DAT");
  EXPECT_EQ(bfclose(h), 0);
}

TEST_F(Bfile, ASecondNodeThatFailsLeavesOneBuffer) {
  allocfailat = 3;
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  // With one buffer the second block already replaces the first.
  const uint8_t v[2] = {7, 8};
  bfwrite(h, 0, &v[0], 1, nullptr);
  EXPECT_EQ(size("T.DAT"), 0u);
  bfwrite(h, 8192, &v[1], 1, nullptr);
  EXPECT_EQ(size("T.DAT"), 1u);
  uint8_t r[2] = {};
  EXPECT_EQ(bfread(h, 0, &r[0], 1, nullptr), 1);
  EXPECT_EQ(bfread(h, 8192, &r[1], 1, nullptr), 1);
  EXPECT_EQ(r[0], 7);
  EXPECT_EQ(r[1], 8);
  EXPECT_EQ(bfclose(h), 0);
  EXPECT_EQ(size("T.DAT"), 8193u);
}

TEST_F(Bfile, BuffersLiveUntilTheLastFileCloses) {
  int a = bfopen("A.DAT", NEWRW);
  int b = bfopen("B.DAT", NEWRW);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(alloccalls, 4);
  Bytes pb = pattern(500, 9);
  EXPECT_EQ(bfwrite(b, 0, pb.data(), 500, nullptr), 500);
  EXPECT_EQ(bfclose(a), 0);
  // B's dirty buffer survived A's close and nothing new was allocated.
  EXPECT_EQ(size("B.DAT"), 0u);
  int c = bfopen("C.DAT", NEWRW);
  ASSERT_GE(c, 0);
  EXPECT_EQ(alloccalls, 4);
  EXPECT_EQ(bfclose(c), 0);
  EXPECT_EQ(bfclose(b), 0);
  EXPECT_EQ(disk("B.DAT"), pb);
  // All closed: the next open makes the buffers again.
  int d = bfopen("D.DAT", NEWRW);
  ASSERT_GE(d, 0);
  EXPECT_EQ(alloccalls, 8);
  EXPECT_EQ(bfclose(d), 0);
}

TEST_F(Bfile, AStrayOrRepeatedCloseKeepsOtherFilesBuffers) {
  int a = bfopen("A.DAT", NEWRW);
  int b = bfopen("B.DAT", NEWRW);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  Bytes pb = pattern(700, 5);
  EXPECT_EQ(bfwrite(b, 0, pb.data(), 700, nullptr), 700);
  EXPECT_EQ(bfclose(a), 0);
  bfclose(a);  // again: must not count as the last file
  EXPECT_EQ(bfclose(-1), -99);
  Bytes more = pattern(100, 77);
  EXPECT_EQ(bfwrite(b, 700, more.data(), 100, nullptr), 100);
  EXPECT_EQ(bfclose(b), 0);
  pb.insert(pb.end(), more.begin(), more.end());
  EXPECT_EQ(disk("B.DAT"), pb);
}

TEST_F(Bfile, AFailedFlushKeepsTheBuffersForARetry) {
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  Bytes b = pattern(300, 21);
  EXPECT_EQ(bfwrite(h, 0, b.data(), 300, nullptr), 300);
  pftestfilelimit(100);
  EXPECT_EQ(bfflush(h), -99);
  pftestfilelimit(-1);
  EXPECT_EQ(bfflush(h), 0);
  EXPECT_EQ(disk("T.DAT"), b);
  // A flush empties the buffers: a later read comes from the file.
  uint8_t r = 0;
  EXPECT_EQ(bfread(h, 299, &r, 1, nullptr), 1);
  EXPECT_EQ(r, b[299]);
  EXPECT_EQ(bfclose(h), 0);
}

TEST_F(Bfile, AFailedCloseLeavesNothingForTheNextFileWithTheSameHandle) {
  // A file kept open keeps the ring alive across the failed close.
  put("KEEP.DAT", pattern(50, 1));
  int k = bfopen("KEEP.DAT", RW);
  ASSERT_GE(k, 0);

  int a = bfopen("A.DAT", NEWRW);
  ASSERT_GE(a, 0);
  Bytes pa = pattern(300, 40);
  EXPECT_EQ(bfwrite(a, 0, pa.data(), 300, nullptr), 300);
  Bytes pa2 = pattern(50, 90);
  EXPECT_EQ(bfwrite(a, 8192, pa2.data(), 50, nullptr), 50);
  pftestfilelimit(100);
  EXPECT_EQ(bfclose(a), -99);
  pftestfilelimit(-1);
  const uintmax_t asize = size("A.DAT");

  // The next file gets the handle number back.
  put("B.DAT", pattern(20, 200));
  int b = bfopen("B.DAT", RW);
  ASSERT_EQ(b, a);
  Bytes got(300, 0xEE);
  EXPECT_EQ(bfread(b, 0, got.data(), 300, nullptr), 20);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 20), pattern(20, 200));
  EXPECT_LE(bfread(b, 8192, got.data(), 50, nullptr), 0);
  // Churn the ring so that any stale buffer would be replaced and written.
  Bytes kk(50);
  EXPECT_EQ(bfread(k, 0, kk.data(), 50, nullptr), 50);
  const uint8_t v = 0x77;
  EXPECT_EQ(bfwrite(b, 16384 + 5, &v, 1, nullptr), 1);
  EXPECT_EQ(bfwrite(b, 20, &v, 1, nullptr), 1);
  EXPECT_EQ(bfclose(b), 0);
  EXPECT_EQ(bfclose(k), 0);

  Bytes want = pattern(20, 200);
  want.push_back(0x77);
  want.resize(16384 + 6, 0);
  want[16384 + 5] = 0x77;
  EXPECT_EQ(disk("B.DAT"), want);
  EXPECT_EQ(size("A.DAT"), asize);
  EXPECT_EQ(disk("KEEP.DAT"), pattern(50, 1));
}

TEST_F(Bfile, ReplacementThatCannotBeWrittenFails) {
  int h = bfopen("T.DAT", NEWRW);
  ASSERT_GE(h, 0);
  Bytes b = pattern(8192, 2);
  EXPECT_EQ(bfwrite(h, 0, b.data(), 8192, nullptr), 8192);
  EXPECT_EQ(bfwrite(h, 8192, b.data(), 8192, nullptr), 8192);
  pftestfilelimit(4000);
  uint8_t r = 0;
  // Block 16384 needs the buffer of block 0, which cannot go out.
  EXPECT_EQ(bfwrite(h, 16384, b.data(), 10, nullptr), -99);
  EXPECT_EQ(bfread(h, 20000, &r, 1, nullptr), -99);
  pftestfilelimit(-1);
  EXPECT_EQ(bfclose(h), 0);
  Bytes want = b;
  want.insert(want.end(), b.begin(), b.end());
  EXPECT_EQ(disk("T.DAT"), want);
}

// Random reads and writes on two files against a shadow copy of each.
TEST_F(Bfile, RandomTrafficOnTwoFilesMatchesAShadow) {
  std::mt19937 rng(4711);
  const char* names[2] = {"A.DAT", "B.DAT"};
  Bytes shadow[2] = {pattern(30000, 13), pattern(17000, 99)};
  put(names[0], shadow[0]);
  put(names[1], shadow[1]);
  int h[2] = {bfopen(names[0], RW), bfopen(names[1], RW)};
  ASSERT_GE(h[0], 0);
  ASSERT_GE(h[1], 0);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int op = 0; op < 4000; ++op) {
    const int f = pick(0, 1);
    Bytes& s = shadow[f];
    const int kind = pick(0, 9);
    const int count = pick(0, 9) == 0 ? pick(1, 20000) : pick(1, 70);
    if (kind < 4) {
      // Write at or before the end: the file never has holes.
      const int off = pick(0, static_cast<int>(s.size()));
      Bytes src(static_cast<size_t>(count));
      for (auto& c : src) c = static_cast<uint8_t>(rng());
      int32_t nx = 0;
      ASSERT_EQ(bfwrite(h[f], off, src.data(), count, &nx), count) << op;
      ASSERT_EQ(nx, off + count);
      if (s.size() < static_cast<size_t>(off + count)) s.resize(static_cast<size_t>(off + count));
      std::copy(src.begin(), src.end(), s.begin() + off);
    } else if (kind < 9) {
      const int off = pick(0, static_cast<int>(s.size()) + 100);
      Bytes dst(static_cast<size_t>(count), 0xEE);
      const int32_t got = bfread(h[f], off, dst.data(), count, nullptr);
      const int64_t have = static_cast<int64_t>(s.size()) - off;
      if (have <= 0) {
        ASSERT_LE(got, 0) << op;
      } else {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(count, have));
        ASSERT_EQ(got, want) << op;
        ASSERT_TRUE(std::equal(dst.begin(), dst.begin() + want, s.begin() + off)) << op;
      }
    } else {
      ASSERT_EQ(bfflush(h[f]), 0);
    }
  }
  EXPECT_EQ(bfclose(h[0]), 0);
  EXPECT_EQ(bfclose(h[1]), 0);
  EXPECT_EQ(disk(names[0]), shadow[0]);
  EXPECT_EQ(disk(names[1]), shadow[1]);
}

TEST_F(Bfile, NothingToReadOrWriteWithoutAnOpenFile) {
  uint8_t r = 0;
  EXPECT_EQ(bfread(3, 0, &r, 1, nullptr), -99);
  EXPECT_EQ(bfwrite(3, 0, &r, 1, nullptr), -99);
  EXPECT_EQ(bfopen("NONE.DAT", RW), -1);
  EXPECT_EQ(bfread(3, 0, &r, 1, nullptr), -99);  // the failed open kept no buffers
}

}  // namespace

// The memory configuration file against both memory modes: buffer counts,
// page sizes and the records per page that follow, and where the file is found.
#include <gtest/gtest.h>

#include <string>

#include "boarddb/records.h"
#include "boarddb/vmem/vmem.h"
#include "vmfixture.h"

namespace {

using namespace vmtest;

struct Cfgcase {
  const char* name;     // test label
  const char* content;  // ORVAMEM.$$M, null for no file
  const char* emspages; // ORVA_EMS_PAGES, null for the default (32 MB)
  int buffers;          // ring nodes
  int pagesize;         // bytes
  int emsmode;          // 1 expanded memory
};

const Cfgcase kCases[] = {
    {"Dos96", "DOS 96\n", "0", 48, 2048, 0},
    {"Dos200IsTheMaximum", "DOS 200\n", "0", 72, 2048, 0},
    {"Dos8IsRaisedToSix", "DOS 8\n", "0", 6, 2048, 0},
    {"Dos12", "DOS 12\n", "0", 6, 2048, 0},
    {"NoFile", nullptr, "0", 72, 2048, 0},
    {"LowerCaseKeyword", "dos 96", "0", 48, 2048, 0},
    {"NegativeIgnored", "DOS -5\n", "0", 72, 2048, 0},
    {"ZeroIgnored", "DOS 0\n", "0", 72, 2048, 0},
    {"HugeNumberClamped", "DOS 99999999999999999999\n", "0", 72, 2048, 0},
    {"WrapOf32BitsClamped", "DOS 4194304\n", "0", 72, 2048, 0},
    {"WrapOf16BitsClamped", "DOS 65536\n", "0", 72, 2048, 0},
    {"LastLineCounts", "DOS 96\nDOS 20\n", "0", 10, 2048, 0},
    {"LimIgnoredWithoutEms", "LIM 512\nDOS 96\n", "0", 48, 2048, 0},
    {"KeywordWithoutNumber", "DOS abc 96\n", "0", 72, 2048, 0},
    {"WordsAreEightCharacters", "XXXXXXXXDOS 96\n", "0", 48, 2048, 0},
    {"OtherWordsSkipped", "# set DOS 40 here\n", "0", 20, 2048, 0},
    {"Lim256Of100", "LIM 256\n", "100", 16, 16384, 1},
    {"Lim256Default", "LIM 256\n", nullptr, 16, 16384, 1},
    {"EmsNoFileTakesAllUsable", nullptr, "100", 100, 16384, 1},
    {"EmsDefaultTakesAll", nullptr, nullptr, 2048, 16384, 1},
    {"LimBeyondUsable", "LIM 4096\n", "100", 100, 16384, 1},
    {"Lim32IsRaisedToSix", "LIM 32\n", "100", 6, 16384, 1},
    {"DosIgnoredWithEms", "LIM 512\nDOS 96\n", "100", 32, 16384, 1},
    {"Lim0MeansConventional", "LIM 0\nDOS 96\n", "100", 48, 2048, 0},
    {"Lim0AfterDosReadsAgain", "DOS 96\nLIM 0\n", "100", 48, 2048, 0},
    {"Lim0WithoutDos", "LIM 0\n", "100", 72, 2048, 0},
    {"FivePagesAreTooFew", "LIM 256\nDOS 96\n", "5", 48, 2048, 0},
    {"SixPagesAreEnough", nullptr, "6", 6, 16384, 1},
};

struct MemConfig : VmDir, ::testing::WithParamInterface<Cfgcase> {};

TEST_P(MemConfig, GivesTheBuffersAndPageSize) {
  const Cfgcase& c = GetParam();
  if (c.emspages) setenv("ORVA_EMS_PAGES", c.emspages, 1);
  else unsetenv("ORVA_EMS_PAGES");
  reset();
  if (c.content) config(c.content);
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(c.buffers, vmstate.nnodes);
  EXPECT_EQ(c.pagesize, vmstate.pagesize);
  EXPECT_EQ(c.emsmode, vmstate.emsmode);
  EXPECT_EQ(c.emsmode ? 1500 : 700, dmcapcty(DMCMP));
  const int per16k[4] = {546, 1024, 248, 630};
  const int per2k[4] = {68, 128, 31, 78};
  for (int t = 0; t < 4; t++) EXPECT_EQ(c.emsmode ? per16k[t] : per2k[t], dmtctl[t].perpage) << t;
  // Expanded-memory mode holds as many logical pages as it has nodes.
  if (c.emsmode) {
    uint16_t unalloc = 0, total = 0;
    ASSERT_EQ(0, ems_counts(&unalloc, &total));
    EXPECT_EQ(total - c.buffers, unalloc);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MemConfig, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Cfgcase>& i) { return std::string(i.param.name); });

TEST_F(VmDir, ConfigIsFoundAlongPath) {
  setmode(Mode::conv);
  fs::create_directories(dir / "ONE");
  fs::create_directories(dir / "TWO");
  put(dir / "TWO" / "ORVAMEM.$$M", "DOS 40\n");
  // Host form: ':' between directories (absolute names start at the drive root).
  setenv("PATH", "/ONE:/TWO", 1);
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(20, vmstate.nnodes);
  vmend();
  // DOS form: ';' between directories, a drive letter, a trailing backslash.
  setenv("PATH", "C:\\ONE;C:\\TWO\\", 1);
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(20, vmstate.nnodes);
  vmend();
  // The first directory that has it wins.
  put(dir / "ONE" / "ORVAMEM.$$M", "DOS 30\n");
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(15, vmstate.nnodes);
  vmend();
  // The current directory's file wins over PATH.
  config("DOS 12\n");
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(6, vmstate.nnodes);
}

}  // namespace

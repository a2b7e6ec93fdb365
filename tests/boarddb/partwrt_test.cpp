// The part writer, byte for byte against the fixture writer's part file and
// through placing what it wrote; the renaming, finding and reading of the
// texts of a definition's pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/partlib.h"
#include "boarddb/query.h"
#include "dbdump.h"
#include "dbfix.h"
#include "support/boardbuilder.h"
#include "support/chaincheck.h"
#include "support/fixwriter.h"

using namespace dbtest;

namespace {

struct Partwrt : Dbdir {};

// The sample part with a second block on its first picture and a picture
// of the component's own.
Fixpart richpart() {
  Fixpart p = fixsamplepart();
  Fixblock more;
  more.elems = fixelm(0x80a6, 0, {fixpt(1000, 2000), fixpt(1010, 2010)});
  p.defpics[0].blocks.push_back(more);
  Fixblock own;
  own.elems = fixpeattr("VALUE", 1080, 2030, fixplace(0, 50, 0x1b), "10K");
  p.cmppics = {{6, 21, {own}}};
  p.pins[0].flags = 2;
  p.pins[1].r13 = 7;
  p.pins[1].layer = 29;
  return p;
}

Cmprec* place(const char* path, int mode = DMPLCNORM) {
  Cmprec* c = nullptr;
  EXPECT_EQ(dmplcprt(nullptr, path, mode, 100, 100, &c), 0) << path;
  return c;
}

// A part placed keeping the library coordinates is written back as the
// fixture writer writes the part: every record and block at its offset.
// Block handles are numbered in file order.
TEST_F(Partwrt, WrittenPartFileIsTheFixtureWritersByteForByte) {
  const Fixpart part = richpart();
  spit(dir / "IN.PRT", fixwriteprt(fixbare(), part));
  Cmprec* c = place("IN.PRT", DMPLCKEEP);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(dmwrtprt(c, nullptr, nullptr, "OUT.PRT"), 0);

  Fixhdr h;
  h.path = "OUT.PRT";
  Fixboard want = fixbare(h);
  fixaddpart(want, part);
  int16_t handle = 0;
  for (Fixitem& it : want.items) {
    it.firstblk = handle;
    for (size_t b = 0; b < it.blocks.size(); b++, handle++)
      if (b + 1 < it.blocks.size()) it.blocks[b].tail = static_cast<int16_t>(handle + 1);
  }
  Fixmap m;
  const std::vector<uint8_t> wantb = fixwrite103(want, &m);
  const std::vector<uint8_t> got = slurp(dir / "OUT.PRT");
  ASSERT_GT(wantb.size(), 2198u + 40 + 5 * 16 + 60);
  const long at = fixcmp(got, wantb);
  EXPECT_EQ(at, -1) << fixwhere(m, static_cast<size_t>(at < 0 ? 0 : at));
  // The database is unchanged by the writing.
  EXPECT_TRUE(ccclean());
}

// What the writer wrote places back as the part it came from: a board with
// the part placed from the written file equals one with the original placed.
TEST_F(Partwrt, WrittenPartPlacesBackEqual) {
  fs::create_directories(dir / "A");
  fs::create_directories(dir / "B");
  spit(dir / "A" / "R0805", fixwriteprt(fixbare(), richpart()));
  Cmprec* c = place("A\\R0805");
  ASSERT_NE(c, nullptr);
  // A second component of the part, moved, so the one written is not the first.
  ASSERT_NE(place("A\\R0805"), nullptr);
  const std::vector<std::string> orig = dumpdb();
  ASSERT_EQ(dmgetcmp(1, &c), 0);
  ASSERT_EQ(dmwrtprt(c, nullptr, nullptr, "B\\R0805"), 0);
  EXPECT_EQ(dumpdb(), orig);
  ASSERT_EQ(dmclrall(), 0);
  ASSERT_NE(place("B\\R0805"), nullptr);
  ASSERT_NE(place("B\\R0805"), nullptr);
  const std::vector<std::string> back = dumpdb();
  EXPECT_TRUE(back == orig) << dumpdiff(back, orig);
  EXPECT_TRUE(ccclean());
  // The written file also loads as a board and keeps its chains.
  ASSERT_EQ(dmlodall("B\\R0805"), 0) << dmlderr();
  EXPECT_EQ(dbcget(DBCPINS), 2);
  EXPECT_TRUE(ccclean());
}

// With two names the written definition pictures carry the new name where
// they held the old one; the board keeps its texts.
TEST_F(Partwrt, TextsEqualToTheOldNameAreWrittenAsTheNewOne) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* c = place("R0805");
  ASSERT_NE(c, nullptr);
  const auto before = defpics(c, 9);
  ASSERT_EQ(dmwrtprt(c, "R0805", "RES0805W", "N.PRT"), 0);
  EXPECT_EQ(defpics(c, 9), before);
  ASSERT_EQ(dmclrall(), 0);
  Cmprec* n = place("N.PRT");
  ASSERT_NE(n, nullptr);
  const auto pics = defpics(n, 9);
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0], before[0]);
  EXPECT_EQ(pics[1], pws(fixcat({fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}),
                                 fixpetext(60, 70, fixplace(0, 50, 0), "RES0805W")})));
  // Equal names rename nothing.
  ASSERT_EQ(dmwrtprt(n, "N.PRT", "N.PRT", "M.PRT"), 0);
  EXPECT_EQ(fixcmp(slurp(dir / "M.PRT"), slurp(dir / "N.PRT"), 320), -1);
}

TEST_F(Partwrt, RefusalsAndFailuresLeaveNoFile) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* c = place("R0805");
  ASSERT_NE(c, nullptr);
  Cmprec* bare = nullptr;
  ASSERT_EQ(dmnewcmp(&bare), 0);
  EXPECT_EQ(dmwrtprt(bare, nullptr, nullptr, "X.PRT"), -3);  // no definition
  Defrec* d = nullptr;
  ASSERT_EQ(dmnewdef(&d), 0);
  bare->cmpdef = d->selfidx;
  EXPECT_EQ(dmwrtprt(bare, nullptr, nullptr, "X.PRT"), -3);  // a definition without pictures
  EXPECT_EQ(dmwrtprt(nullptr, nullptr, nullptr, "X.PRT"), -3);
  EXPECT_FALSE(fs::exists(dir / "X.PRT"));
  ASSERT_EQ(dmgetcmp(1, &c), 0);
  EXPECT_EQ(dmwrtprt(c, nullptr, nullptr, ""), -1);
  EXPECT_EQ(dmwrtprt(c, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(dmwrtprt(c, nullptr, nullptr, "NODIR\\X.PRT"), -1);
  pftestfilelimit(1000);
  EXPECT_EQ(dmwrtprt(c, nullptr, nullptr, "X.PRT"), -2);
  pftestfilelimit(-1);
  EXPECT_FALSE(fs::exists(dir / "X.PRT"));
}

// ---- texts of a definition's pictures ----------------------------------------

TEST_F(Partwrt, RenamingGrowsAndShrinksTheBlockAndKeepsWhatFollows) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* c = place("R0805");
  ASSERT_NE(c, nullptr);
  const int16_t def = c->cmpdef;
  const auto silk = pws(fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}));
  // Two texts in one block, a line after them.
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(def, &d), 0);
  Picrec* it = nullptr;
  ASSERT_EQ(dmgetpic(d->firstpic, &it), 0);
  const int16_t silkitem = it->nxtpic;
  ASSERT_EQ(dmrendef(def, "R0805", "A-MUCH-LONGER-NAME"), 0);  // 2 words to 5
  auto pics = defpics(c, 9);
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[1], pws(fixcat({fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}),
                                 fixpetext(60, 70, fixplace(0, 50, 0), "A-MUCH-LONGER-NAME")})));
  EXPECT_EQ(dmfndtxt(def, "A-MUCH-LONGER-NAME"), 0);
  EXPECT_EQ(dmfndtxt(def, "R0805"), -1);
  EXPECT_EQ(dmfndtxt(def, "A-MUCH"), -1);  // whole texts only
  ASSERT_EQ(dmrenitm(silkitem, "A-MUCH-LONGER-NAME", "R"), 0);  // 5 words to 1
  pics = defpics(c, 9);
  EXPECT_EQ(pics[1], pws(fixcat({fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}),
                                 fixpetext(60, 70, fixplace(0, 50, 0), "R")})));
  EXPECT_EQ(std::vector<Pelword>(pics[1].begin(), pics[1].begin() + static_cast<long>(silk.size())), silk);
  // A text that matches nothing changes nothing.
  ASSERT_EQ(dmrendef(def, "NONE", "OTHER"), 0);
  EXPECT_EQ(defpics(c, 9), pics);
  EXPECT_EQ(dmrendef(-1, "R", "S"), -99);
  EXPECT_EQ(dmrenitm(-1, "R", "S"), -99);
  EXPECT_EQ(dmfndtxt(DMDEFCAP, "R"), -99);
  EXPECT_TRUE(ccclean());
  // The changed blocks reach the file.
  ASSERT_EQ(dmsavall("T.PCB"), 0);
  ASSERT_EQ(dmlodall("T.PCB"), 0) << dmlderr();
  ASSERT_EQ(dmgetcmp(1, &c), 0);
  EXPECT_EQ(defpics(c, 9), pics);
}

TEST_F(Partwrt, TextOfALayerByItsName) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* c = place("R0805");
  ASSERT_NE(c, nullptr);
  const int16_t def = c->cmpdef;
  const std::string silk = laytab[39].layname, pads = laytab[0].layname;
  char text[32];
  ASSERT_EQ(dmlaytxt(def, silk.c_str(), text, sizeof text), 0);
  EXPECT_STREQ(text, "R0805");
  ASSERT_EQ(dmlaytxt(def, silk.c_str(), text, 4), 0);
  EXPECT_STREQ(text, "R08");
  EXPECT_EQ(dmlaytxt(def, pads.c_str(), text, sizeof text), -1);  // a layer without texts
  EXPECT_STREQ(text, "");
  EXPECT_EQ(dmlaytxt(def, "NOSUCH", text, sizeof text), -1);
  EXPECT_EQ(dmlaytxt(def, "LONGERTHANSEVEN", text, sizeof text), -1);
  EXPECT_EQ(dmlaytxt(def, nullptr, text, sizeof text), -99);
  EXPECT_EQ(dmlaytxt(-1, silk.c_str(), text, sizeof text), -99);
}

}  // namespace

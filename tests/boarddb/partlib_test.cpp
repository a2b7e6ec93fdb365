// Part libraries and part placement: directory lookups byte for byte against
// libraries assembled by the fixture writer, hostile directories and part
// files, library lists and their search order, placement in every mode with
// scales, units, reuse of definitions, alias texts and layer renumbering,
// older part files, and boards with placed parts through save and load.
#include "boarddb/partlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "dbdump.h"
#include "dbfix.h"
#include "support/boardbuilder.h"
#include "support/chaincheck.h"
#include "support/fixwriter.h"

using namespace dbtest;

namespace {

// Tests write with spit(dir / name) and then open by the bare name, so relative names are looked
// up in the fixture's directory.
struct Partlib : Dbdir {};

// The five live counts.
std::vector<int> counts() {
  // The order is components, definitions, items, nets, pins. Comparing the whole vector before and
  // after a failed call shows whether it left a record behind.
  return {dbcget(DBCCMPS), dbcget(DBCDEFS), dbcget(DBCITEMS), dbcget(DBCNETS), dbcget(DBCPINS)};
}

// A library of the sample part twice (records 1 and 2) with the entries.
std::vector<uint8_t> samplelib(const std::vector<Fixlibent>& ents, Fixmap* map = nullptr) {
  // The empty board takes component record 0, so the two parts become records 1 and 2, the numbers
  // the directory entries use.
  Fixboard body = fixempty();
  fixaddpart(body, fixsamplepart());
  Fixpart second = fixsamplepart();
  // The sample part has attribute 3. Giving the second one 4 lets a test read back which record
  // was placed.
  second.def.defattr = 4;
  fixaddpart(body, second);
  // This write serves to fill the map; its bytes are dropped.
  if (map) fixwrite103(body, map);
  return fixwritelib(body, ents);
}

// The third field is a record number, or with the top bit set the directory position of an alias's
// target. 0x8000 therefore points at entry 0, R0805, and not at a record 0.
const std::vector<Fixlibent> kEnts = {{"R0805", "10K", 1}, {"C0603", "100N", 2}, {"R0805A", "22K", 0x8000}};

// Pin positions come out in chain order, so comparing the list checks order and count as well as
// coordinates. The walk ends at the first non-zero status, which means a chain that breaks off
// early shows up as a shorter list.
std::vector<std::pair<int, int>> pinxy(Cmprec* c) {
  std::vector<std::pair<int, int>> out;
  int16_t pi = -1;
  Pinrec* p = nullptr;
  for (int rc = dm1stpin(DMSELCMP, c, nullptr, &pi, &p); rc == 0; rc = dmnxtpin(DMSELCMP, c, nullptr, &pi, &p))
    out.emplace_back(int{p->pinx}, int{p->piny});
  return out;
}

// ---- directory -------------------------------------------------------------

TEST_F(Partlib, DirectoryLookupGivesRecordAndTexts) {
  spit(dir / "LIB.SLB", samplelib(kEnts));
  // The name has to sit in a writable buffer because the lookup upper-cases it in place; a string
  // literal would not do.
  char name[16] = "r0805";
  int16_t rec = -5;
  char t1[DMLIBTXT], t2[DMLIBTXT];
  ASSERT_EQ(dmfndprt("LIB.SLB", name, &rec, t1, t2), 0);
  EXPECT_STREQ(name, "R0805");  // upper-cased in place
  EXPECT_EQ(rec, 1);
  EXPECT_STREQ(t1, "10K");
  EXPECT_STREQ(t2, "10K");

  // An alias names the directory position of its target: it places the
  // target's record and carries the target's text as text 2.
  std::strcpy(name, "R0805A");
  ASSERT_EQ(dmfndprt("LIB.SLB", name, &rec, t1, t2), 0);
  EXPECT_EQ(rec, 1);
  EXPECT_STREQ(t1, "22K");
  EXPECT_STREQ(t2, "10K");

  std::strcpy(name, "C0603");
  ASSERT_EQ(dmfndprt("LIB.SLB", name, &rec, t1, t2), 0);
  EXPECT_EQ(rec, 2);
  std::strcpy(name, "NONE");
  // A library that opens but lacks the part gives -7, while one that cannot be found gives -1.
  EXPECT_EQ(dmlibhas("LIB.SLB", name), -7);
  EXPECT_EQ(dmlibhas("MISSING.SLB", name), -1);

  // Full-length names and texts: 12 and 20 characters without NUL.
  spit(dir / "FULL.SLB", samplelib({{"ABCDEFGHIJKL", "01234567890123456789", 1}}));
  char full[16] = "abcdefghijkl";
  ASSERT_EQ(dmfndprt("FULL.SLB", full, &rec, t1, t2), 0);
  EXPECT_STREQ(t1, "01234567890123456789");
  // Thirteen characters must not match an entry whose twelve are all equal to the beginning of the
  // name.
  char longer[16] = "ABCDEFGHIJKLM";
  EXPECT_EQ(dmlibhas("FULL.SLB", longer), -7);
}

TEST_F(Partlib, LibraryBelowVersion103IsRefused) {
  std::vector<uint8_t> f = samplelib(kEnts);
  // The word at 320 is the version. Lowering it alone leaves a file that is otherwise well formed,
  // so the refusal can come from nothing else.
  wr16(f, 320, 102);
  spit(dir / "OLD.SLB", f);
  char name[16] = "R0805";
  EXPECT_EQ(dmlibhas("OLD.SLB", name), -2);
  // The odd start value proves that a failed placement writes a null pointer instead of leaving
  // the caller's old one. A failed lookup is reported as 1, not with the lookup's own -2.
  Cmprec* c = reinterpret_cast<Cmprec*>(1);
  EXPECT_EQ(dmplcprt("OLD.SLB", "R0805", DMPLCNORM, 100, 100, &c), 1);
  EXPECT_EQ(c, nullptr);
  wr16(f, 320, 99);
  spit(dir / "BAD.SLB", f);
  EXPECT_EQ(dmlibhas("BAD.SLB", name), -2);
}

// One way of damaging a library. Lookup and placement have separate expected results because the
// lookup does not hold the record number against the component count: record 40 is found with 0,
// and the placement then answers -99.
struct Hostdir {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> patch;
  int find;   // dmfndprt result for R0805A
  int place = 1;  // dmplcprt result: 1 the lookup failed, -99 a bad record number
};

// TEST_P needs the parameter interface in the fixture, so it is added to Dbdir here.
class Partdir : public Dbdir, public ::testing::WithParamInterface<Hostdir> {};

TEST_P(Partdir, DamagedDirectoryGivesAFailureStatus) {
  std::vector<uint8_t> f = samplelib(kEnts);
  GetParam().patch(f);
  spit(dir / "H.SLB", f);
  // Taken after the file is written but before the lookup, so the comparison covers both calls.
  const std::vector<int> before = counts();
  char name[16] = "R0805A";
  int16_t rec = 0;
  char t1[DMLIBTXT], t2[DMLIBTXT];
  EXPECT_EQ(dmfndprt("H.SLB", name, &rec, t1, t2), GetParam().find);
  Cmprec* c = nullptr;
  const int rc = dmplcprt("H.SLB", "R0805A", DMPLCNORM, 100, 100, &c);
  EXPECT_EQ(rc, GetParam().place);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(counts(), before);
  EXPECT_TRUE(ccclean());
}

std::vector<Hostdir> hostdirs() {
  // The last four bytes of a library hold the offset of its directory, and the patches start from
  // there. The word at +6 is the last entry's index, -1 for an empty directory. Entries start at
  // +10 and take 34 bytes, with the record word at +32 behind the name and text, so +10 + 68 + 32
  // is the record word of the third entry, R0805A. Writing 0x8002 there makes that alias point at
  // itself.
  auto dirat = [](const std::vector<uint8_t>& f) { return static_cast<size_t>(fixget32(f, f.size() - 4)); };
  return {
      {"OffsetPastTheEnd", [](std::vector<uint8_t>& f) { fixput32(f, f.size() - 4, 0x7ffffff0); }, -2},
      {"OffsetNegative", [](std::vector<uint8_t>& f) { fixput32(f, f.size() - 4, -8); }, -2},
      {"OffsetIntoTheHeader", [](std::vector<uint8_t>& f) { fixput32(f, f.size() - 4, 4); }, -2},
      {"OffsetOnTheOffsetWord", [](std::vector<uint8_t>& f) { fixput32(f, f.size() - 4, static_cast<int64_t>(f.size()) - 4); },
       -2},
      {"LastIndexBeyondTheFile", [dirat](std::vector<uint8_t>& f) { fixput16(f, dirat(f) + 6, 0x7fff); }, -2},
      {"NoEntries", [dirat](std::vector<uint8_t>& f) { fixput16(f, dirat(f) + 6, -1); }, -7},
      {"AliasIndexBeyondTheDirectory", [dirat](std::vector<uint8_t>& f) { fixput16(f, dirat(f) + 10 + 68 + 32, 0x8000 | 500); },
       -2},
      {"AliasOfAnAlias", [dirat](std::vector<uint8_t>& f) { fixput16(f, dirat(f) + 10 + 68 + 32, 0x8002); }, -2},
      {"RecordBeyondTheComponents",
       [dirat](std::vector<uint8_t>& f) { fixput16(f, dirat(f) + 10 + 32, 40); }, 0, -99},
      {"FileCutInsideTheDirectory", [](std::vector<uint8_t>& f) {
         // The offset is read before the resize drops it and then put back at the new end, so the
         // offset word itself stays right. Forty bytes cover the 10-byte directory head and 30 of
         // the first entry's 34, while the head still announces three entries.
         const int32_t d = fixget32(f, f.size() - 4);
         f.resize(static_cast<size_t>(d) + 40);
         fixput32(f, f.size(), d);
       }, -2},
  };
}

// The what text becomes the test name, so it must be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Partdir, ::testing::ValuesIn(hostdirs()),
                         [](const ::testing::TestParamInfo<Hostdir>& i) { return std::string(i.param.what); });

// ---- library lists ---------------------------------------------------------

TEST_F(Partlib, LibraryListInSpecificationAndDirectoryOrder) {
  fs::create_directories(dir / "D1");
  // Three arbitrary bytes are enough: building the list goes by file names and does not need a
  // readable library.
  for (const char* f : {"LIB1.PLB", "D1/LIB1.PLB", "D1/LIB2.PLB", "LIB1.SLB", "OTHER.PLB"}) spit(dir / f, {1, 2, 3});
  Dmlibnod* list = nullptr;
  // LIB1.PLB exists in both places. The one without a directory comes first and the copy in D1 is
  // left out, so a later search cannot meet the same library name twice. LIB2 exists in D1 alone
  // and is listed with its path.
  ASSERT_EQ(dmliblst("LIB1;LIB2", "D1", 1, &list), 0);
  std::vector<std::string> names;
  for (Dmlibnod* n = list; n; n = n->next) names.push_back(n->name);
  EXPECT_EQ(names, (std::vector<std::string>{"LIB1.PLB", "D1\\LIB2.PLB"}));
  // The caller owns the nodes and frees the list before the pointer is used for the next one.
  dmfrelst(list);

  // Every separator; mode 0 looks for SLB; an extension given is kept.
  ASSERT_EQ(dmliblst(" lib1,other.plb+d1\\lib2.plb ", nullptr, 0, &list), 0);
  // The second name shows the extension rule: other.plb stays a PLB although mode 0 looks for SLB,
  // and lib1 without an extension becomes LIB1.SLB. Names come back in upper case.
  names.clear();
  for (Dmlibnod* n = list; n; n = n->next) names.push_back(n->name);
  EXPECT_EQ(names, (std::vector<std::string>{"LIB1.SLB", "OTHER.PLB", "D1\\LIB2.PLB"}));
  dmfrelst(list);

  // Wildcards list every match once.
  ASSERT_EQ(dmliblst("*", "D1", 1, &list), 0);
  names.clear();
  for (Dmlibnod* n = list; n; n = n->next) names.push_back(n->name);
  EXPECT_EQ(names, (std::vector<std::string>{"LIB1.PLB", "OTHER.PLB", "D1\\LIB2.PLB"}));
  dmfrelst(list);

  // An unknown mode gives -2; a list that would be empty gives -1, whether no file matched or the
  // specification was blank. The pointer becomes null, so there is nothing to free.
  EXPECT_EQ(dmliblst("LIB1", nullptr, 2, &list), -2);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(dmliblst("NOTHERE", "D1", 1, &list), -1);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(dmliblst("", nullptr, 1, &list), -1);
}

TEST_F(Partlib, LibraryListSkipsPathsOf40CharactersOrMore) {
  const std::string deep = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
  // The directory name is sized to put the two files on either side of the limit once the
  // separator and file name are joined to it.
  fs::create_directories(dir / deep);
  spit(dir / deep / "L.PLB", {1});
  spit(dir / deep / "LONGNAME.PLB", {1});
  Dmlibnod* list = nullptr;
  // 30 + 1 + 5 = 36 characters: listed; 30 + 1 + 12 = 43: skipped.
  ASSERT_EQ(dmliblst("L LONGNAME", deep.c_str(), 1, &list), 0);
  std::vector<std::string> names;
  for (Dmlibnod* n = list; n; n = n->next) names.push_back(n->name);
  EXPECT_EQ(names, (std::vector<std::string>{deep + "\\L.PLB"}));
  dmfrelst(list);
}

TEST_F(Partlib, LibraryListThatRunsOutOfMemoryIsFreed) {
  for (const char* f : {"A.PLB", "B.PLB", "C.PLB"}) spit(dir / f, {1});
  // Each pass makes a later allocation fail, so the call is broken off with no node, then with
  // some nodes already linked. The loop ends at the first count that lets the whole list through.
  for (long n = 0; n < 6; n++) {
    // A non-null start value makes the null check below meaningful.
    Dmlibnod* list = reinterpret_cast<Dmlibnod*>(8);
    pftestfailalloc(n);
    const int rc = dmliblst("A B C", nullptr, 1, &list);
    // The failure is switched off before the checks, which allocate memory themselves.
    pftestfailalloc(-1);
    if (rc == 0) {
      int k = 0;
      for (Dmlibnod* p = list; p; p = p->next) k++;
      EXPECT_EQ(k, 3);
      dmfrelst(list);
      break;
    }
    EXPECT_EQ(rc, -99) << n;
    EXPECT_EQ(list, nullptr);
  }
}

TEST_F(Partlib, FirstLibraryInListOrderThatHasThePartIsTaken) {
  // B and C both hold R0805, but under different records, while A lacks it. The answer therefore
  // depends on list order alone, and a skipped library is part of the path too.
  spit(dir / "A.PLB", samplelib({{"C0603", "A", 2}}));
  spit(dir / "B.PLB", samplelib({{"R0805", "FROMB", 1}}));
  spit(dir / "C.PLB", samplelib({{"R0805", "FROMC", 2}}));
  Dmlibnod* list = nullptr;
  ASSERT_EQ(dmliblst("C B A", nullptr, 1, &list), 0);
  char part[16] = "R0805";
  const char* lib = nullptr;
  // The search follows the order of the specification, not the alphabet: C was named first and
  // wins over B.
  EXPECT_EQ(dmlibprt(list, part, &lib), 0);
  EXPECT_STREQ(lib, "C.PLB");
  dmfrelst(list);

  ASSERT_EQ(dmliblst("A B C", nullptr, 1, &list), 0);
  EXPECT_EQ(dmlibprt(list, part, &lib), 0);
  ASSERT_NE(lib, nullptr);
  EXPECT_STREQ(lib, "B.PLB");
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(lib, part, DMPLCNORM, 100, 100, &c), 0);
  int attr = 0;
  ASSERT_EQ(dmgetatr(c, DMATRATTR, &attr), 0);
  // In C the entry R0805 leads to record 2 with attribute 4, so a 3 proves that B's copy was
  // placed.
  EXPECT_EQ(attr, 3);  // record 1 of B
  char none[16] = "NOPART";
  // Running through the list without a match gives -7 and clears lib, which still held B.PLB from
  // the call before.
  EXPECT_EQ(dmlibprt(list, none, &lib), -7);
  EXPECT_EQ(lib, nullptr);
  dmfrelst(list);

  // A library older than 103 ends the search with its answer.
  std::vector<uint8_t> old = samplelib({{"X", "", 1}});
  // AOLD stands between A, which lacks the part, and B, which has it. The search passes A, stops
  // at AOLD with -2 and never reaches B; lib names the library that ended it.
  wr16(old, 320, 102);
  spit(dir / "AOLD.PLB", old);
  ASSERT_EQ(dmliblst("A AOLD B", nullptr, 1, &list), 0);
  EXPECT_EQ(dmlibprt(list, part, &lib), -2);
  EXPECT_STREQ(lib, "AOLD.PLB");
  dmfrelst(list);
}

// ---- placement -------------------------------------------------------------

TEST_F(Partlib, PartFilePlacesComponentPinsPicturesAndParameters) {
  // The sample part's box is (1000, 2000)-(1160, 2060) and its pins lie at (1020, 2030) and (1140,
  // 2030). Normal placement subtracts the first corner, which gives the box (0, 0)-(160, 60) and
  // the pins (20, 30) and (140, 30).
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &c), 0);
  ASSERT_NE(c, nullptr);
  // Component 0 is the board, so the first placed part has index 1 and the component count below
  // is 2.
  EXPECT_EQ(c->selfidx, 1);
  EXPECT_EQ(std::vector<int>({c->cmpx1, c->cmpy1, c->cmpx2, c->cmpy2}), std::vector<int>({0, 0, 160, 60}));
  EXPECT_EQ(c->cmpflags, 0);
  EXPECT_EQ(c->namepic, -1);
  EXPECT_EQ(pinxy(c), (std::vector<std::pair<int, int>>{{20, 30}, {140, 30}}));
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(c->cmpdef, &d), 0);
  EXPECT_EQ(d->defattr, 3);
  EXPECT_EQ(d->originx, 0);
  EXPECT_EQ(d->originy, 0);
  char name[32];
  ASSERT_EQ(dmgetdnm(c->cmpdef, name, sizeof name), 0);
  EXPECT_STREQ(name, "R0805");
  // The pictures moved by the first corner, kept in their order and layers.
  const auto pics = defpics(c, 9);
  // defpics gathers the pictures of one kind, here 9. The second is a single picture holding the
  // outline and the name text one after the other, hence the joined element list.
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0], pws(fixelm(0x80a6, 0, {fixpt(0, 10), fixpt(40, 50), fixpt(120, 10), fixpt(160, 50)})));
  EXPECT_EQ(pics[1], pws(fixcat({fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}),
                                 fixpetext(60, 70, fixplace(0, 50, 0), "R0805")})));
  int layer = -1, n = 0, index = 0;
  Pelword* w = nullptr;
  // The parameters are pictures of kind 17 on the definition, and their layer 126 comes through
  // the renumbering unchanged.
  ASSERT_EQ(dmfndopc(17, c, 0x808f, "", &layer, &n, &w, &index), 0);
  EXPECT_EQ(layer, 126);
  EXPECT_EQ(dbcget(DBCCMPS), 2);
  EXPECT_EQ(dbcget(DBCDEFS), 2);
  EXPECT_EQ(dbcget(DBCPINS), 2);
  EXPECT_TRUE(ccclean());
}

TEST_F(Partlib, EqualScalesReuseTheDefinitionOtherScalesMakeAnother) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &a), 0);
  // The lower-case name must find the definition made under the upper-case one, so the count stays
  // at the board's plus one.
  ASSERT_EQ(dmplcprt(nullptr, "r0805", DMPLCNORM, 100, 100, &b), 0);
  EXPECT_EQ(a->cmpdef, b->cmpdef);
  EXPECT_EQ(dbcget(DBCDEFS), 2);
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 200, 50, &c), 0);
  EXPECT_NE(c->cmpdef, a->cmpdef);
  EXPECT_EQ(dbcget(DBCDEFS), 3);
  // Box and pins scale per axis: 160 * 2 = 320 and 60 / 2 = 30, and the pin (20, 30) becomes (40,
  // 15).
  EXPECT_EQ(std::vector<int>({c->cmpx1, c->cmpy1, c->cmpx2, c->cmpy2}), std::vector<int>({0, 0, 320, 30}));
  EXPECT_EQ(pinxy(c), (std::vector<std::pair<int, int>>{{40, 15}, {280, 15}}));
  const auto pics = defpics(c, 9);
  ASSERT_EQ(pics.size(), 2u);
  // The points of this picture take the x scale in both coordinates, unlike box and pins: (40, 50)
  // becomes (80, 100), not (80, 25).
  EXPECT_EQ(pics[0], pws(fixelm(0x80a6, 0, {fixpt(0, 20), fixpt(80, 100), fixpt(240, 20), fixpt(320, 100)})));
  EXPECT_TRUE(ccclean());
}

// Every byte a placed pin carries from the file: name, flags, the reserved
// bytes and word, type; its layer renumbered, its position moved and its
// links made anew.
TEST_F(Partlib, PlacedPinsCarryTheirNamesFlagsAndReservedBytes) {
  Fixpart p = fixsamplepart();
  p.pins[0].name = fixnam8("A1");
  // The values differ from field to field, so two fields swapped in the copy would be noticed. The
  // second pin keeps the defaults in the reserved fields, among them -1 in the last one.
  p.pins[0].flags = 2;
  p.pins[0].r13 = 0x13;
  p.pins[0].r16 = 0x16;
  p.pins[0].r17 = 0x17;
  p.pins[0].r26 = 0x2626;
  p.pins[0].type = 9;
  p.pins[1].name = fixnam8("B22");
  p.pins[1].flags = 0x81;
  p.pins[1].layer = 29;
  spit(dir / "PINS", fixwriteprt(fixbare(), p));
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "PINS", DMPLCNORM, 100, 100, &c), 0);
  const int16_t ci = c->selfidx;
  struct Want {
    const char* name;
    int x, y, flags, r13, type, layer, r16, r17, r26;
  } want[2] = {{"A1", 20, 30, 2, 0x13, 9, 0, 0x16, 0x17, 0x2626}, {"B22", 140, 30, 0x81, 0, 1, 29, 0, 0, -1}};
  int16_t pi = -1;
  Pinrec* pin = nullptr;
  int k = 0;
  // The counter advances together with the pin, and the check inside keeps a chain that is too
  // long from reading past want.
  for (int rc = dm1stpin(DMSELCMP, c, nullptr, &pi, &pin); rc == 0; rc = dmnxtpin(DMSELCMP, c, nullptr, &pi, &pin), k++) {
    ASSERT_LT(k, 2);
    const Want& w = want[k];
    // The full eight bytes are compared, padding included, because a name that fills the field
    // need have no ending NUL.
    EXPECT_EQ(std::string(pin->pinname, 8), std::string(reinterpret_cast<const char*>(fixnam8(w.name).data()), 8)) << k;
    EXPECT_EQ(pin->pinx, w.x) << k;
    EXPECT_EQ(pin->piny, w.y) << k;
    EXPECT_EQ(pin->pinflags, w.flags) << k;
    EXPECT_EQ(pin->pinres13, w.r13) << k;
    EXPECT_EQ(pin->pintype, w.type) << k;
    EXPECT_EQ(pin->pinlayer, w.layer) << k;
    EXPECT_EQ(pin->pinres16, w.r16) << k;
    EXPECT_EQ(pin->pinres17, w.r17) << k;
    EXPECT_EQ(pin->pinres26, w.r26) << k;
    // Net membership and net links are not taken from the file: a fresh pin belongs to no net, and
    // its owner is the new component's index.
    EXPECT_EQ(pin->pinnet, -1) << k;
    EXPECT_EQ(pin->nxtnpin, -1) << k;
    EXPECT_EQ(pin->pincmp, ci) << k;
  }
  // Without this count a chain that ended after one pin would pass.
  EXPECT_EQ(k, 2);
  EXPECT_TRUE(ccclean());
}

// An equal definition is reused only with the same y scale as well, the
// fine rotation 0 and the side bit clear.
TEST_F(Partlib, DefinitionReuseNeedsYScaleKindAndSide) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* a = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &a), 0);
  const int16_t da = a->cmpdef;
  Cmprec* b = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 50, &b), 0);
  EXPECT_NE(b->cmpdef, da);  // the y scale differs
  const int16_t db = b->cmpdef;
  // Both definitions flipped or turned: none is taken.
  for (const int16_t d : {da, db}) ASSERT_NE(dmdefptr(d), nullptr);
  // Only the first definition is flipped. The second is ruled out by its y scale of 50 already, so
  // the placement has to make a third.
  dmdefptr(da)->defflags |= 2;
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &c), 0);
  EXPECT_NE(c->cmpdef, da);
  const int16_t dc = c->cmpdef;
  // The third gets a fine rotation, which rules it out as well, and the next placement makes a
  // fourth.
  dmdefptr(dc)->defkind = 45;
  Cmprec* e = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &e), 0);
  EXPECT_NE(e->cmpdef, da);
  EXPECT_NE(e->cmpdef, dc);
  // A plain one again is taken.
  const int16_t de = e->cmpdef;
  Cmprec* f = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &f), 0);
  EXPECT_EQ(f->cmpdef, de);
  // The board's definition, the two scales, the one made after the flip and the one made after the
  // turn: five. The last placement added none.
  EXPECT_EQ(dbcget(DBCDEFS), 5);
}

// A scale outside 1 to 10000 in y alone, and a box inverted in y alone,
// give -4 and leave nothing.
TEST_F(Partlib, YScaleAndYBoxFailuresGiveMinusFour) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Fixpart inv = fixsamplepart();
  // The first corner is at y = 2000, so 1990 turns the box over in y while x stays in order.
  inv.cmp.y2 = 1990;
  spit(dir / "INVY", fixwriteprt(fixbare(), inv));
  // The full dump catches changes that leave the record counts alone.
  const std::vector<std::string> before = dumpdb();
  struct Case {
    const char* part;
    int xs, ys;
  } cases[] = {{"R0805", 100, 0}, {"R0805", 100, -5}, {"R0805", 100, 10001}, {"INVY", 100, 100}};
  for (const Case& k : cases) {
    Cmprec* c = reinterpret_cast<Cmprec*>(1);
    EXPECT_EQ(dmplcprt(nullptr, k.part, DMPLCNORM, k.xs, k.ys, &c), -4) << k.part << " " << k.ys;
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(dumpdb() == before) << k.part << " " << k.ys;
  }
  EXPECT_TRUE(ccclean());
}

TEST_F(Partlib, UnitsFactorsAreSinglePrecision) {
  // Corner and origin at 0 leave the unit factor as the sole thing that changes a coordinate.
  Fixpart p;
  p.cmp.x2 = 254;
  p.cmp.y2 = 127;
  p.def.originx = 0;
  p.def.originy = 0;
  Fixpin pin;
  pin.name = fixnam8("1");
  pin.x = 127;
  pin.y = 25;
  p.pins = {pin};
  Fixblock blk;
  blk.elems = fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(25, 127)});
  p.defpics = {{9, 0, {blk}}};
  Fixboard metric = fixbare();
  // The word at 36 of the parameters gets the value 7, the same that dbpset gives the board's
  // DBPDBUNIT further down. The first part is thus converted in one direction and the second in
  // the other.
  fixset16(metric.parms.data(), 36, 7);
  spit(dir / "MET", fixwriteprt(metric, p));
  spit(dir / "ENG", fixwriteprt(fixbare(), p));

  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "MET", DMPLCNORM, 100, 100, &c), 0);
  // Converted down, 127 / 2.54 = 50 and 25 / 2.54 = 9.84, rounded to 10.
  EXPECT_EQ(pinxy(c), (std::vector<std::pair<int, int>>{{50, 10}}));
  EXPECT_EQ(c->cmpx2, 100);
  EXPECT_EQ(c->cmpy2, 50);
  EXPECT_EQ(defpics(c, 9)[0], pws(fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(10, 50)})));

  // From here the board uses the other unit, so the unconverted file is multiplied: 127 * 2.54 =
  // 322.58 gives 323.
  dbpset(DBPDBUNIT, 7);
  ASSERT_EQ(dmplcprt(nullptr, "ENG", DMPLCNORM, 100, 100, &c), 0);
  // 25 x 2.54f is just below 63.5: a double 2.54 would give 64.
  EXPECT_EQ(pinxy(c), (std::vector<std::pair<int, int>>{{323, 63}}));
  EXPECT_EQ(defpics(c, 9)[0], pws(fixelm(0x80a6, 0, {fixpt(0, 0), fixpt(63, 323)})));
  EXPECT_TRUE(ccclean());
}

TEST_F(Partlib, PadStackHolderAndKeptCoordinates) {
  Fixpart p = fixsamplepart();
  // The first picture becomes the pad-stack kind and the second stays kind 9, which lets the test
  // show that the holder takes one and drops the other.
  p.defpics[0].kind = 18;
  spit(dir / "PAD", fixwriteprt(fixbare(), p));
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "PAD", DMPLCPAD, 100, 100, &c), 0);
  EXPECT_EQ(c->cmpflags, 0x80);
  EXPECT_EQ(c->firstpin, -1);  // no pins for a holder
  Defrec* d = nullptr;
  ASSERT_EQ(dmgetdef(c->cmpdef, &d), 0);
  EXPECT_EQ(d->originx, 0);
  // The parameter pictures of the file are not taken over for a holder.
  EXPECT_EQ(d->parmpic, -1);
  // The box relative to the origin (1000, 2000): the pictures were moved by it.
  EXPECT_EQ(std::vector<int>({c->cmpx1, c->cmpy1, c->cmpx2, c->cmpy2}), std::vector<int>({0, 0, 160, 60}));
  const auto pics = defpics(c, 18);
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0], pws(fixelm(0x80a6, 0, {fixpt(0, 10), fixpt(40, 50), fixpt(120, 10), fixpt(160, 50)})));
  EXPECT_TRUE(defpics(c, 9).empty());

  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Cmprec* k = nullptr;
  // This mode leaves the file's coordinates as they are, so the definition's origin is 1000 here
  // where normal placement stores 0.
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCKEEP, 100, 100, &k), 0);
  EXPECT_EQ(std::vector<int>({k->cmpx1, k->cmpy1, k->cmpx2, k->cmpy2}), std::vector<int>({1000, 2000, 1160, 2060}));
  EXPECT_EQ(pinxy(k), (std::vector<std::pair<int, int>>{{1020, 2030}, {1140, 2030}}));
  ASSERT_EQ(dmgetdef(k->cmpdef, &d), 0);
  EXPECT_EQ(d->originx, 1000);
  EXPECT_EQ(d->namepic, -1);  // no name in this mode
  EXPECT_EQ(defpics(k, 9)[0], pws(fixelm(0x80a6, 0, {fixpt(1000, 2010), fixpt(1040, 2050), fixpt(1120, 2010), fixpt(1160, 2050)})));
  // Never reused in this mode.
  Cmprec* k2 = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCKEEP, 100, 100, &k2), 0);
  EXPECT_NE(k2->cmpdef, k->cmpdef);
  EXPECT_TRUE(ccclean());
}

TEST_F(Partlib, FailuresLeaveNothingOfThePart) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Fixpart nopic = fixsamplepart();
  // Two ways to the same answer -3: a part without definition pictures, and one whose pictures are
  // all of kind 10, which normal mode does not accept on their own.
  nopic.defpics.clear();
  spit(dir / "NOPIC", fixwriteprt(fixbare(), nopic));
  Fixpart onlyten = fixsamplepart();
  for (Fixpic& q : onlyten.defpics) q.kind = 10;
  spit(dir / "TEN", fixwriteprt(fixbare(), onlyten));
  Fixpart noorigin = fixsamplepart();
  // A definition with -32767 in both origin words is refused in pad mode with -5, since that mode
  // moves the pictures by the origin.
  noorigin.def.originx = noorigin.def.originy = -32767;
  spit(dir / "NOORG", fixwriteprt(fixbare(), noorigin));
  Fixpart nodef = fixsamplepart();
  spit(dir / "LIB.SLB", samplelib(kEnts));
  Fixpart inverted = fixsamplepart();
  inverted.cmp.x2 = 900;
  spit(dir / "INV", fixwriteprt(fixbare(), inverted));
  Fixpart otherpins = fixsamplepart();
  // The file in O has the same name and scales but its second pin at 1150 instead of 1140. The
  // directory is no part of the definition's name, so the existing definition would be reused, and
  // the pin comparison answers -6.
  otherpins.pins[1].x = 1150;
  fs::create_directories(dir / "O");
  spit(dir / "O" / "R0805", fixwriteprt(fixbare(), otherpins));
  std::vector<uint8_t> undefined = fixwriteprt(fixbare(), nodef);
  // The first write gave no map, so the same part is written once more to learn the offsets; equal
  // input puts the records at equal places.
  Fixmap m;
  {
    Fixboard b = fixbare();
    fixaddpart(b, nodef);
    fixwrite103(b, &m);
  }
  // The word at +2 of a component record is its definition index; -1 leaves the part without one.
  fixput16(undefined, m.cmps + 2, -1);
  spit(dir / "UNDEF", undefined);
  spit(dir / "JUNK", {1, 2, 3});

  Cmprec* first = nullptr;
  // The -6 case needs a definition named R0805 to be on the board already. It also gives the other
  // failures a part they could damage.
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &first), 0);
  const std::vector<std::string> before = dumpdb();
  struct Case {
    const char* lib;
    const char* part;
    int mode, xs, ys, want;
  };
  // Failures of a library lookup give 1, while a part file that is missing or unreadable gives -1
  // or -2 directly.
  const Case cases[] = {
      {nullptr, "R0805", DMPLCNORM, 0, 100, -4},     {nullptr, "R0805", DMPLCNORM, 100, 10001, -4},
      {"LIB.SLB", "NOPART", DMPLCNORM, 100, 100, 1}, {"MISSING.SLB", "R0805", DMPLCNORM, 100, 100, 1},
      {nullptr, "MISSING", DMPLCNORM, 100, 100, -1}, {nullptr, "JUNK", DMPLCNORM, 100, 100, -2},
      {nullptr, "NOPIC", DMPLCNORM, 100, 100, -3},   {nullptr, "TEN", DMPLCNORM, 100, 100, -3},
      {nullptr, "UNDEF", DMPLCNORM, 100, 100, -3},   {nullptr, "NOORG", DMPLCPAD, 100, 100, -5},
      {nullptr, "INV", DMPLCNORM, 100, 100, -4},     {nullptr, "O\\R0805", DMPLCNORM, 100, 100, -6},
  };
  for (const Case& k : cases) {
    Cmprec* c = reinterpret_cast<Cmprec*>(1);
    EXPECT_EQ(dmplcprt(k.lib, k.part, k.mode, k.xs, k.ys, &c), k.want) << k.part;
    EXPECT_EQ(c, nullptr) << k.part;
    const std::vector<std::string> after = dumpdb();
    // The text difference is printed because a bare mismatch of two dumps would not say which
    // record was left or changed.
    EXPECT_TRUE(after == before) << k.part << "\n" << dumpdiff(after, before);
    EXPECT_TRUE(ccclean()) << k.part;
  }
  // The same pins again are fine.
  Cmprec* again = nullptr;
  // The failed tries, the one with other pins among them, must not stop the definition from being
  // reused.
  EXPECT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &again), 0);
}

TEST_F(Partlib, AliasPlacesItsTargetAndRenamesTheTargetsText) {
  // The entry texts equal the part names here, so text 2 of the alias is R0805, the very text
  // drawn in the picture. That match is what lets the placement replace it with the alias's own
  // text.
  spit(dir / "LIB.SLB", samplelib({{"R0805", "R0805", 1}, {"C0603", "C0603", 2}, {"R0805W", "R0805W", 0x8000}}));
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt("LIB.SLB", "r0805w", DMPLCNORM, 100, 100, &c), 0);
  int attr = 0;
  ASSERT_EQ(dmgetatr(c, DMATRATTR, &attr), 0);
  EXPECT_EQ(attr, 3);
  char name[32];
  ASSERT_EQ(dmgetdnm(c->cmpdef, name, sizeof name), 0);
  // The definition is named after the alias that was asked for, although its content comes from
  // record 1.
  EXPECT_STREQ(name, "R0805W");
  const auto pics = defpics(c, 9);
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[1], pws(fixcat({fixelm(0x80a8, 0x0a00, {fixpt(0, 0), fixpt(160, 0), fixpt(160, 60), fixpt(0, 60), fixpt(0, 0)}),
                                 fixpetext(60, 70, fixplace(0, 50, 0), "R0805W")})));
  // The entry itself keeps the text.
  Cmprec* d = nullptr;
  ASSERT_EQ(dmplcprt("LIB.SLB", "C0603", DMPLCNORM, 100, 100, &d), 0);
  ASSERT_EQ(dmgetatr(d, DMATRATTR, &attr), 0);
  EXPECT_EQ(attr, 4);
  // C0603 is no alias, so nothing is replaced: the picture of record 2 still says R0805, as the
  // sample part was drawn.
  EXPECT_EQ(defpics(d, 9)[1].back(), pws(fixtext("R0805")).back());
  EXPECT_TRUE(ccclean());
}

// A schematic library part whose definition carries a group element with an
// empty title: the entry's text fills the title's four words and nothing
// after them (the group names, or the block's end word when there are none).
TEST_F(Partlib, SchematicTitleFillsOnlyItsFourWords) {
  for (int groups : {2, 0}) {
    // The fixture's database is closed first because the schematic kind, 10, is chosen when the
    // database is opened. Doing it per pass also keeps the second from reusing SYM's definition.
    dmend();
    ASSERT_EQ(dminit(10), 0);
    Fixpart p = fixsamplepart();
    Fixblock title;
    // One operation word and four empty words for the title. Group names follow as further words,
    // 0x4100 and 0x4200 for two groups.
    title.elems = {fixop(0x808e, 0), fixpt(0, 0), fixpt(0, 0), fixpt(0, 0), fixpt(0, 0)};
    for (int g = 1; g <= groups; g++) title.elems.push_back(fixpt((64 + g) << 8, 0));
    p.parmpics.push_back({17, 126, {title}});
    Fixboard body = fixempty({}, 10);
    fixaddpart(body, p);
    // The text has 19 characters but four words hold 16, so GHI must be cut off instead of running
    // into the first group word.
    spit(dir / "SCH.SLB", fixwritelib(body, {{"SYM", "0123456789ABCDEFGHI", 1}}));
    Cmprec* c = nullptr;
    ASSERT_EQ(dmplcprt("SCH.SLB", "SYM", DMPLCNORM, 100, 100, &c), 0) << groups;
    std::vector<Pelword> got;
    int layer = 0, n = 0;
    Pelword* w = nullptr;
    // The definition has several pictures of kind 17. The one that starts with 0x808e is copied
    // out during the walk.
    for (int rc = dm1sppic(17, c, DMDIRALL, &layer, &n, &w); rc == 0; rc = dmnxppic(17, c, DMDIRALL, &layer, &n, &w))
      if (n > 0 && w[0].first == static_cast<int16_t>(0x808e)) got.assign(w, w + n);
    std::vector<Fixword> want = {fixop(0x808e, 0)};
    for (Fixword t : fixtext("0123456789ABCDEF")) want.push_back(t);
    // Cutting to the operation and four words drops whatever fixtext adds beyond them, before the
    // expected group words go on.
    want.resize(5);
    for (int g = 1; g <= groups; g++) want.push_back(fixpt((64 + g) << 8, 0));
    EXPECT_EQ(got, pws(want)) << groups;
    EXPECT_TRUE(ccclean()) << groups;
  }
}

TEST_F(Partlib, LayersAreRenumberedByName) {
  Fixpart p = fixsamplepart();
  p.pins[0].layer = 44;  // REFDBT in the board
  Fixboard base = fixbare();
  // Layer numbers in a part file mean something only through its own name table. Here number 0 is
  // NEWLAY, unknown to the board, and 44 is COMP, which the board has as 23.
  base.layers[0].name = "NEWLAY";
  base.layers[44].name = "COMP";
  spit(dir / "MAP", fixwriteprt(base, p));
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "MAP", DMPLCNORM, 100, 100, &c), 0);
  // The board starts with 45 layers, 0 to 44, so the unknown name is appended as 45. The second
  // pin and the first picture, both on 0 in the file, move there.
  EXPECT_EQ(dmlaycnt(), 46);
  EXPECT_STREQ(laytab[45].layname, "NEWLAY");
  int16_t pi = -1;
  Pinrec* pin = nullptr;
  ASSERT_EQ(dm1stpin(DMSELCMP, c, nullptr, &pi, &pin), 0);
  // Keeping the number 44 would have put the pin on the board's REFDBT.
  EXPECT_EQ(pin->pinlayer, 23);  // COMP
  ASSERT_EQ(dmnxtpin(DMSELCMP, c, nullptr, &pi, &pin), 0);
  EXPECT_EQ(pin->pinlayer, 45);
  int layer = 0, n = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dm1scpic(9, c, DMDIRALL, &layer, &n, &w), 0);
  EXPECT_EQ(layer, 45);
  EXPECT_TRUE(ccclean());
}

// A placement that fails after its pins' layers were renumbered (an
// inverted box, found last) takes the layer names it appended out again;
// the one that succeeds keeps them.
TEST_F(Partlib, FailedPlacementRemovesTheLayersItAppended) {
  Fixpart p = fixsamplepart();
  p.pins[1].layer = 0;
  p.cmp.x2 = 900;  // inverted: -4 after the pins are placed
  Fixboard base = fixbare();
  base.layers[0].name = "NEWLAY";
  spit(dir / "INV", fixwriteprt(base, p));
  p.cmp.x2 = 1160;
  spit(dir / "OK", fixwriteprt(base, p));
  // The whole record behind the last layer is saved, because undoing the append has to restore its
  // bytes and not just lower the count.
  const Layrec before45 = laytab[45];
  Cmprec* c = reinterpret_cast<Cmprec*>(1);
  EXPECT_EQ(dmplcprt(nullptr, "INV", DMPLCNORM, 100, 100, &c), -4);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(dmlaycnt(), 45);
  EXPECT_EQ(std::memcmp(&laytab[45], &before45, sizeof before45), 0);
  EXPECT_TRUE(ccclean());
  ASSERT_EQ(dmplcprt(nullptr, "OK", DMPLCNORM, 100, 100, &c), 0);
  EXPECT_EQ(dmlaycnt(), 46);
  EXPECT_STREQ(laytab[45].layname, "NEWLAY");
  // A failure after that appends nothing and removes nothing.
  EXPECT_EQ(dmplcprt(nullptr, "INV", DMPLCNORM, 200, 100, &c), -4);
  // NEWLAY was on the board before this try, so undoing the failure must not take it away from the
  // part that uses it.
  EXPECT_EQ(dmlaycnt(), 46);
  EXPECT_STREQ(laytab[45].layname, "NEWLAY");
}

// A pattern of 40 characters or more in a directory of the list is still
// searched: a wildcard may match a shorter name, whose joined path is what
// must stay below 40 characters.
TEST_F(Partlib, LibraryListSearchesLongPatternsForShortMatches) {
  const std::string deep = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
  // The pattern has the length of LMNOPQRS.PLB, the longer of the two matches. A length test on
  // the pattern itself would skip the directory and lose L.PLB.
  fs::create_directories(dir / deep);
  spit(dir / deep / "L.PLB", {1});
  spit(dir / deep / "LMNOPQRS.PLB", {1});
  Dmlibnod* list = nullptr;
  // 30 + 1 + 12 = 43 characters of pattern; L.PLB joins to 36, LMNOPQRS.PLB to 43.
  ASSERT_EQ(dmliblst("L???????", deep.c_str(), 1, &list), 0);
  std::vector<std::string> names;
  for (Dmlibnod* n = list; n; n = n->next) names.push_back(n->name);
  EXPECT_EQ(names, (std::vector<std::string>{deep + "\\L.PLB"}));
  dmfrelst(list);
}

// The reused definition's pins are compared with its first other
// component, a pad-stack holder included: a holder has no pins, so a part
// with pins that would take the holder's definition is refused (-6) and
// leaves nothing behind; another holder takes it.
TEST_F(Partlib, SamePinsAreComparedWithTheFirstOtherComponentHoldersIncluded) {
  Fixpart p = fixsamplepart();
  // The second picture keeps kind 9, so the same file can be placed as a holder and asked for in
  // normal mode.
  p.defpics[0].kind = 18;
  spit(dir / "R0805", fixwriteprt(fixbare(), p));
  Cmprec* h = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCPAD, 100, 100, &h), 0);
  const int16_t hd = h->cmpdef;
  const std::vector<std::string> before = dumpdb();
  Cmprec* c = reinterpret_cast<Cmprec*>(1);
  // Name and scales match the holder's definition, but the holder has no pins to set against the
  // part's two.
  EXPECT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &c), -6);
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(dumpdb() == before) << dumpdiff(dumpdb(), before);
  Cmprec* h2 = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCPAD, 100, 100, &h2), 0);
  EXPECT_EQ(h2->cmpdef, hd);
  // Two holders both have zero pins, which counts as the same.
  EXPECT_EQ(dmsamepin(h2), 0);
  EXPECT_TRUE(ccclean());
}

// ---- hostile part files ----------------------------------------------------

struct Hostprt {
  const char* what;
  std::function<void(std::vector<uint8_t>&, const Fixmap&)> patch;
};

class Parthost : public Dbdir, public ::testing::WithParamInterface<Hostprt> {};

TEST_P(Parthost, DamagedPartFileFailsAndLeavesTheBoard) {
  Fixmap m;
  Fixboard b = fixbare();
  fixaddpart(b, fixsamplepart());
  // The bare board plus one part makes the part component 0 of the file, so m.cmps points straight
  // at its record.
  std::vector<uint8_t> f = fixwrite103(b, &m);
  GetParam().patch(f, m);
  spit(dir / "H", f);
  const std::vector<std::string> before = dumpdb();
  Cmprec* c = reinterpret_cast<Cmprec*>(1);
  const int rc = dmplcprt(nullptr, "H", DMPLCNORM, 100, 100, &c);
  EXPECT_EQ(rc, -99);  // every damage of a part file is a damaged file
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(dumpdb() == before) << dumpdiff(dumpdb(), before);
  EXPECT_TRUE(ccclean());
}

// A pin record takes 30 bytes with its next pin at +24 and a word at +28 whose top bit marks it
// deleted. An item takes 16, with its data offset at +2, layer at +6 and next item at +12. A
// component has its definition at +2 and its first pin at +14. So 0 at m.pins + 30 + 24 sends the
// second pin back to the first. The counts lie in the area from 322 on, and a block's length word
// is 2 bytes into its data.
std::vector<Hostprt> hostprts() {
  // Items of the part file: 0, 1 definition pictures, 2 parameters.
  return {
      {"PinChainLoops", [](auto& f, const Fixmap& m) { fixput16(f, m.pins + 30 + 24, 0); }},
      {"PinChainLoopsOnItself", [](auto& f, const Fixmap& m) { fixput16(f, m.pins + 24, 0); }},
      {"PinBeyondThePins", [](auto& f, const Fixmap& m) { fixput16(f, m.pins + 24, 500); }},
      {"FirstPinNegative", [](auto& f, const Fixmap& m) { fixput16(f, m.cmps + 14, -7); }},
      {"DeletedPinInTheChain", [](auto& f, const Fixmap& m) { fixput16(f, m.pins + 30 + 28, 1 | 0x8000); }},
      {"ItemChainLoops", [](auto& f, const Fixmap& m) { fixput16(f, m.items + 16 + 12, 0); }},
      {"ItemBeyondTheItems", [](auto& f, const Fixmap& m) { fixput16(f, m.items + 12, 300); }},
      {"ItemDataPastTheEnd", [](auto& f, const Fixmap& m) { fixput32(f, m.items + 16 + 2, 0x7fff0000); }},
      {"ItemDataBeforeTheDataArea", [](auto& f, const Fixmap& m) { fixput32(f, m.items + 16 + 2, 700); }},
      {"ItemLayerBeyondTheTable", [](auto& f, const Fixmap& m) { fixput8(f, m.items + 6, 200); }},
      {"BlockHeaderTooShort", [](auto& f, const Fixmap& m) { fixput16(f, m.itemdata[1] + 2, 2); }},
      {"BlockHeaderTooLong", [](auto& f, const Fixmap& m) { fixput16(f, m.itemdata[1] + 2, 20000); }},
      {"BlockHeaderPastTheEnd", [](auto& f, const Fixmap& m) { fixput16(f, m.itemdata[2] + 2, 3000); }},
      {"NotABlockHeader", [](auto& f, const Fixmap& m) { fixput16(f, m.itemdata[0], 0x1234); }},
      {"LinkWordOnTheLastBlock", [](auto& f, const Fixmap&) { fixput16(f, f.size() - 4, 0x8004); }},
      {"DefinitionBeyondTheDefinitions", [](auto& f, const Fixmap& m) { fixput16(f, m.cmps + 2, 9); }},
      {"CountsBeyondTheFile", [](auto& f, const Fixmap&) { fixput16(f, 322 + 36, 30000); }},
      {"NegativeCount", [](auto& f, const Fixmap&) { fixput16(f, 322 + 30, -3); }},
      {"NoComponent", [](auto& f, const Fixmap&) { fixput16(f, 322 + 26, 0); }},
      {"CutInTheRecords", [](auto& f, const Fixmap& m) { f.resize(m.pins + 10); }},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, Parthost, ::testing::ValuesIn(hostprts()),
                         [](const ::testing::TestParamInfo<Hostprt>& i) { return std::string(i.param.what); });

TEST_F(Partlib, PlacementThatRunsOutOfMemoryLeavesTheBoard) {
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  const std::vector<std::string> before = dumpdb();
  int placed = 0;
  // Failing one allocation after another stops the placement at its successive stages; the dump
  // must be the same after each. The loop runs until a placement gets through.
  for (long n = 0; n < 200 && !placed; n++) {
    Cmprec* c = nullptr;
    pftestfailalloc(n);
    const int rc = dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &c);
    // Switched off before the dump and the chain check, which must not run into the failure
    // themselves.
    pftestfailalloc(-1);
    if (rc == 0) {
      placed = 1;
      break;
    }
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(dumpdb() == before) << n << "\n" << dumpdiff(dumpdb(), before);
    EXPECT_TRUE(ccclean()) << n;
  }
  // If 200 counts were not enough, the later stages would have gone untested, so that is an error
  // too.
  EXPECT_EQ(placed, 1);
}

// ---- older part files ------------------------------------------------------

TEST_F(Partlib, OlderPartFilesArePlacedAndConverted) {
  Fixpart p = fixsamplepart();
  // A type other than the default shows that the pin type is read from the right place in each
  // older version.
  p.pins[0].type = 3;
  Fixblock arc;
  // The older arc has a centre, a radius of 50 and the angles 0 and 90. After conversion it is
  // operation 0x807a with three points: the centre (100, 100), the start (150, 100) and the end
  // (100, 150). The style word 0x0500 is kept.
  arc.elems = fixelm(0x80a4, 0x0500, {fixpt(1100, 2100), fixpt(50, 0), fixpt(0, 90)});
  p.defpics.push_back({9, 19, {arc}});
  for (int v : {102, 101, 100, 3}) {
    // A file name per version gives each its own definition; with one name the later versions
    // would reuse the first, and their pictures would not be checked.
    const std::string file = "OLD" + std::to_string(v);
    spit(dir / file, fixwriteprt(fixbare(), p, v));
    Cmprec* c = nullptr;
    ASSERT_EQ(dmplcprt(nullptr, file.c_str(), DMPLCNORM, 100, 100, &c), 0) << v;
    const auto pics = defpics(c, 9);
    ASSERT_EQ(pics.size(), 3u) << v;
    EXPECT_EQ(pics[0], pws(fixelm(0x80a6, 0, {fixpt(0, 10), fixpt(40, 50), fixpt(120, 10), fixpt(160, 50)}))) << v;
    EXPECT_EQ(pics[2], pws(fixelm(0x807a, 0x0500, {fixpt(100, 100), fixpt(150, 100), fixpt(100, 150)}))) << v;
    int16_t pi = -1;
    Pinrec* pin = nullptr;
    ASSERT_EQ(dm1stpin(DMSELCMP, c, nullptr, &pi, &pin), 0);
    EXPECT_EQ(pin->pintype, 3) << v;
    EXPECT_TRUE(ccclean()) << v;
  }
  // Four files, four names: four definitions besides the board's.
  EXPECT_EQ(dbcget(DBCDEFS), 5);
}

// In files below version 103 only -99 marks a deleted item or pin; a live
// record's index word may hold anything else, negative words included.
TEST_F(Partlib, OldPartFileRecordsLiveUnlessMarkedMinus99) {
  // In version 103 a set top bit means deleted, so a reader applying that rule here would lose
  // these records. -100 lies next to the real mark -99.
  for (int32_t word : {-1, 0x8001, -100}) {
    Fixmap m;
    std::vector<uint8_t> f = fixwriteprt(fixbare(), fixsamplepart(), 102, &m);
    // Both loops overwrite the index word of each record in their area, at +14 of 16 bytes for
    // items and +28 of 30 for pins.
    for (uint32_t at = m.items; at < m.nets; at += 16) fixput16(f, at + 14, word);
    for (uint32_t at = m.pins; at < m.data; at += 30) fixput16(f, at + 28, word);
    // Masking turns the negative words into distinct file names such as W65535, so no pass reuses
    // the definition of another.
    const std::string file = "W" + std::to_string(word & 0xffff);
    spit(dir / file, f);
    Cmprec* c = nullptr;
    ASSERT_EQ(dmplcprt(nullptr, file.c_str(), DMPLCNORM, 100, 100, &c), 0) << word;
    EXPECT_EQ(pinxy(c), (std::vector<std::pair<int, int>>{{20, 30}, {140, 30}})) << word;
    EXPECT_EQ(defpics(c, 9).size(), 2u) << word;
    EXPECT_TRUE(ccclean()) << word;
  }
  // A pin marked -99 in the component's chain is a damaged file.
  Fixmap m;
  std::vector<uint8_t> f = fixwriteprt(fixbare(), fixsamplepart(), 102, &m);
  // The second pin is marked but still linked from the first, so the chain leads to a deleted
  // record.
  fixput16(f, m.pins + 30 + 28, -99);
  spit(dir / "GONE", f);
  const std::vector<int> before = counts();
  Cmprec* c = nullptr;
  EXPECT_EQ(dmplcprt(nullptr, "GONE", DMPLCNORM, 100, 100, &c), -99);
  EXPECT_EQ(counts(), before);
}

TEST_F(Partlib, ItemDataAboveIndex32767IsFoundInOldFiles) {
  // A parameter item long enough to push the next item's data past element
  // word 32767 of the data area.
  Fixpart p = fixsamplepart();
  Fixblock big;
  big.elems.push_back(fixop(0x810c, 0));
  // With the operation a block has 1041 element words, and 33 of them make 34353, past 32767
  // before block headers are counted.
  for (int i = 0; i < 1040; i++) big.elems.push_back(fixpt(i, -i));
  Fixpic parm = p.parmpics[0];
  for (int k = 0; k < 33; k++) parm.blocks.push_back(big);
  p.parmpics = {parm};
  Fixblock last;
  last.elems = fixelm(0x80a6, 0, {fixpt(1001, 2001), fixpt(1002, 2002)});
  // The component's own picture is the fourth item, behind two definition pictures and the
  // parameters, so its data comes after the long item.
  p.cmppics = {{6, 21, {last}}};
  Fixmap m;
  const std::vector<uint8_t> f = fixwriteprt(fixbare(), p, 102, &m);
  // These two checks are about the fixture: if the long item shrank, the placement below would
  // pass without touching the case it is meant for.
  ASSERT_GT((m.itemdata[3] - m.data) / 4, 32767u);
  ASSERT_EQ(fixget16(f, m.items + 3 * 16 + 4), static_cast<int16_t>(0x8001));
  spit(dir / "BIG", f);
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "BIG", DMPLCNORM, 100, 100, &c), 0);
  int layer = 0, n = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dm1sppic(6, c, DMDIRALL, &layer, &n, &w), 0);
  // (1001, 2001) less the corner (1000, 2000) is (1, 1). Data read from a wrongly extended index
  // would give other words.
  EXPECT_EQ(std::vector<Pelword>(w, w + n), pws(fixelm(0x80a6, 0, {fixpt(1, 1), fixpt(2, 2)})));
  EXPECT_TRUE(ccclean());
}

// ---- save and load ---------------------------------------------------------

TEST_F(Partlib, BoardWithPlacedPartsSavesAndLoadsBack) {
  spit(dir / "LIB.SLB", samplelib(kEnts));
  spit(dir / "R0805", fixwriteprt(fixbare(), fixsamplepart()));
  Fixpart p = fixsamplepart();
  Fixblock arc;
  // The older arc makes the board hold a converted element when it is saved, so the result of the
  // conversion has to survive the round trip too.
  arc.elems = fixelm(0x80a4, 0, {fixpt(1100, 2100), fixpt(100, 0), fixpt(45, 300)});
  p.defpics.push_back({10, 19, {arc}});
  spit(dir / "OLD", fixwriteprt(fixbare(), p, 101));
  Cmprec* c = nullptr;
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &c), 0);
  ASSERT_EQ(dmplcprt("LIB.SLB", "C0603", DMPLCNORM, 100, 100, &c), 0);
  // The scale of 150 and the alias name give this part a definition of its own, while the last
  // placement reuses the first one's.
  ASSERT_EQ(dmplcprt("LIB.SLB", "R0805A", DMPLCNORM, 150, 100, &c), 0);
  ASSERT_EQ(dmplcprt(nullptr, "OLD", DMPLCNORM, 100, 100, &c), 0);
  ASSERT_EQ(dmplcprt(nullptr, "R0805", DMPLCNORM, 100, 100, &c), 0);
  EXPECT_TRUE(ccclean());
  // The dump is taken before the save, so a save that altered the board in memory would also show
  // in the comparison.
  const std::vector<std::string> before = dumpdb();
  ASSERT_EQ(dmsavall("B.PCB"), 0);
  // Loading replaces the board in memory, so the pointers from the placements are not used after
  // this line.
  ASSERT_EQ(dmlodall("B.PCB"), 0) << dmlderr();
  const std::vector<std::string> after = dumpdb();
  EXPECT_TRUE(after == before) << dumpdiff(after, before);
  EXPECT_TRUE(ccclean());
}

}  // namespace

// Seed files for the part-file and library fuzz targets: with
// ORVA_WRITE_SEEDS=<dir> set, writes them into <dir>/partfile and
// <dir>/library; without it the test does nothing.
TEST(Partseeds, WriteSeeds) {
  const char* out = std::getenv("ORVA_WRITE_SEEDS");
  // An empty value counts as unset; otherwise the seeds would land in the current directory.
  if (!out || !*out) GTEST_SKIP() << "ORVA_WRITE_SEEDS not set";
  const fs::path d = out;
  fs::create_directories(d / "partfile");
  fs::create_directories(d / "library");
  Fixpart p = fixsamplepart();
  Fixblock arc;
  arc.elems = fixelm(0x80a4, 0, {fixpt(1100, 2100), fixpt(50, 0), fixpt(0, 90)});
  p.defpics.push_back({10, 19, {arc}});
  // The arc in its older form goes into the files below 103, and the 103 seed gets the plain
  // sample part.
  for (int v : {103, 102, 101, 100})
    ASSERT_TRUE(fixsave(fixwriteprt(fixbare(), v == 103 ? fixsamplepart() : p, v),
                        (d / "partfile" / ("v" + std::to_string(v) + ".prt")).string()));
  Fixpart pad = fixsamplepart();
  // Kind 18 on the first picture gives a seed with a pad stack in it.
  pad.defpics[0].kind = 18;
  ASSERT_TRUE(fixsave(fixwriteprt(fixbare(), pad), (d / "partfile" / "pad.prt").string()));
  Fixboard metric = fixbare();
  // The same unit word as in the units test, so this seed needs its coordinates converted on a
  // board with the default unit.
  fixset16(metric.parms.data(), 36, 7);
  ASSERT_TRUE(fixsave(fixwriteprt(metric, fixsamplepart()), (d / "partfile" / "metric.prt").string()));
  ASSERT_TRUE(fixsave(samplelib(kEnts), (d / "library" / "lib.slb").string()));
  // This library has an alias whose target's text equals the name drawn in the picture, the
  // condition for the text to be replaced.
  ASSERT_TRUE(fixsave(samplelib({{"R0805", "R0805", 1}, {"R0805W", "R0805W", 0x8000}}),
                      (d / "library" / "alias.slb").string()));
}

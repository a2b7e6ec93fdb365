// The layer table, the layer-pair map and the special symbol table: defaults,
// lookup, the signal test, storage in the board and through a file, layer
// renumbering and flipping components with their twin definitions.
#include "boarddb/layers.h"

#include <gtest/gtest.h>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "dbfix.h"
#include "support/chaincheck.h"
#include "support/fixwriter.h"

using namespace dbtest;

namespace {

// Builds a zeroed record, so unused name bytes are NUL and whole records can be compared. At most
// seven bytes are copied, which means a seven-character name fills layname and leaves no
// terminator; the lookup test depends on that.
Layrec lay(const char* name, int color, int cls) {
  Layrec e{};
  std::memcpy(e.layname, name, strnlen(name, 7));
  e.laycolor = static_cast<int16_t>(color);
  e.layclass = static_cast<int16_t>(cls);
  return e;
}

// Gives -1 when the item can't be fetched, so a bad index shows up as a failed comparison with the
// expected layer instead of a null dereference.
int itemlayer(int item) {
  Picrec* it = nullptr;
  return dmgetpic(item, &it) == 0 ? it->piclayer : -1;
}

struct Layers : Dbdir {};

TEST_F(Layers, TablesAtProgramStart) {
  const std::vector<Fixlayer> want = fixdeflayers();
  ASSERT_EQ(want.size(), 45u);
  EXPECT_EQ(dmlaycnt(), 45);
  // Walks all 127 slots, not just the 45 filled ones: from slot 45 on the whole record must be
  // zero bytes, colour and class included.
  for (int i = 0; i < 127; i++) {
    if (i < 45) {
      EXPECT_STREQ(laytab[i].layname, want[static_cast<size_t>(i)].name.c_str()) << i;
      EXPECT_EQ(laytab[i].laycolor, want[static_cast<size_t>(i)].color) << i;
      EXPECT_EQ(laytab[i].layclass, want[static_cast<size_t>(i)].cls) << i;
    } else {
      const Layrec zero{};
      EXPECT_EQ(std::memcmp(&laytab[i], &zero, sizeof zero), 0) << i;
    }
  }
  // Each fixture row holds the partner in column 0 and the signal value in column 1.
  const Fixlpm m = fixlpmstart();
  for (int i = 0; i < 127; i++) {
    EXPECT_EQ(laypair[i].partner, m[static_cast<size_t>(i)][0]) << i;
    EXPECT_EQ(laypair[i].signal, m[static_cast<size_t>(i)][1]) << i;
  }
  // Spot checks with literal numbers, independent of the fixture table. Layers 29 and 30 are a
  // pair, 44 points back to 43, and 23 is its own partner. A signal layer carries its own number
  // as signal, any other carries 126.
  EXPECT_EQ(laypair[29].partner, 30);
  EXPECT_EQ(laypair[44].partner, 43);
  EXPECT_EQ(laypair[23].partner, 23);
  EXPECT_EQ(laypair[23].signal, 23);
  EXPECT_EQ(laypair[27].signal, 126);
}

TEST_F(Layers, LayerLookupFindsAppendsAndRefusesAFullTable) {
  int16_t cnt = static_cast<int16_t>(dmlaycnt());
  // Starts at a value that is not the answer, so the 0 expected below shows that the lookup really
  // wrote the index.
  int num = 7;
  const Layrec padcom = lay("PADCOM", 3, 1);
  EXPECT_EQ(dmlayidx(&padcom, laytab, &cnt, &num), 0);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(cnt, 45);
  // A name not yet in the table goes into the slot at the old count: 45 becomes its index and the
  // count rises to 46. The count that moves is the caller's variable, passed by pointer.
  const Layrec drc = lay("$DRC", 11, 1);
  EXPECT_EQ(dmlayidx(&drc, laytab, &cnt, &num), 0);
  EXPECT_EQ(num, 45);
  EXPECT_EQ(cnt, 46);
  EXPECT_STREQ(laytab[45].layname, "$DRC");
  EXPECT_EQ(laytab[45].laycolor, 11);
  EXPECT_EQ(laytab[45].layclass, 1);
  // Case matters.
  const Layrec lower = lay("padcom", 7, 0);
  EXPECT_EQ(dmlayidx(&lower, laytab, &cnt, &num), 0);
  EXPECT_EQ(num, 46);
  // A seven-character name without its NUL is kept to six.
  const Layrec seven = lay("ABCDEFG", 1, 0);
  EXPECT_EQ(dmlayidx(&seven, laytab, &cnt, &num), 0);
  EXPECT_STREQ(laytab[num].layname, "ABCDEF");
  // The count is 48 here after three appends, so the loop adds L48 to L126 and each new name must
  // land at the index equal to its loop number. i takes its start from cnt once; cnt then grows
  // inside the call.
  for (int i = cnt; i < 127; i++) {
    const Layrec e = lay(("L" + std::to_string(i)).c_str(), 1, 0);
    ASSERT_EQ(dmlayidx(&e, laytab, &cnt, &num), 0);
    EXPECT_EQ(num, i);
  }
  EXPECT_EQ(cnt, 127);
  // With all 127 slots taken a new name is refused with -99 and the index set to -1. Names already
  // present must still be found, as the PADCOM lookup after it shows.
  const Layrec extra = lay("EXTRA", 1, 0);
  EXPECT_EQ(dmlayidx(&extra, laytab, &cnt, &num), -99);
  EXPECT_EQ(num, -1);
  EXPECT_EQ(dmlayidx(&padcom, laytab, &cnt, &num), 0);
  EXPECT_EQ(num, 0);
}

TEST_F(Layers, SignalLayersByName) {
  // SOLDER, COMP and INT followed by digits count as signal layers, with spaces around the name
  // ignored. A bare INT, a letter after INT or after its digits, or a longer word such as COMPON
  // does not.
  const std::pair<const char*, int> cases[] = {
      {"INT12", 1}, {"SOLDER", 1}, {" COMP ", 1}, {"INT1 ", 1}, {"INT", 0},
      {"INTA", 0},  {"COMPON", 0},   {"INT1X", 0}, {"", 0},     {"SOLDR", 0},
  };
  for (auto [name, sig] : cases) {
    // Slot 50 lies above the 45 layers in use, so the answer comes from the slot's name and not
    // from the layer count. Clearing all seven bytes and copying at most six keeps the name
    // terminated and free of leftovers from the previous case.
    std::memset(laytab[50].layname, 0, 7);
    std::memcpy(laytab[50].layname, name, strnlen(name, 6));
    EXPECT_EQ(dmsiglay(50), sig) << '"' << name << '"';
  }
  EXPECT_EQ(dmsiglay(23), 1);
  EXPECT_EQ(dmsiglay(0), 0);
  // Layer numbers run from 0 to 126; one below and one above must give 0.
  EXPECT_EQ(dmsiglay(-1), 0);
  EXPECT_EQ(dmsiglay(127), 0);
  // Trimming happens in place, so the text has to be a writable array. Outer spaces go, the inner
  // one stays, and a string of spaces becomes empty.
  char t[] = "  AB C  ";
  dmtrim(t);
  EXPECT_STREQ(t, "AB C");
  char e[] = "   ";
  dmtrim(e);
  EXPECT_STREQ(e, "");
}

TEST_F(Layers, ResetMapFollowsTheLayerNames) {
  laytab[45] = lay("INT7", 3, 2);
  // The reset covers entries below the stored layer count, so the count must go up to 46 before
  // slot 45 is taken in.
  dbpset(DBPLAYCNT, 46);
  // A mark outside the counted range, which the reset must not touch.
  laypair[100].partner = 5;
  dmrstlpm();
  EXPECT_EQ(laypair[45].partner, 45);
  EXPECT_EQ(laypair[45].signal, 45);
  EXPECT_EQ(laypair[29].partner, 29);  // every entry below laycount is its own partner
  EXPECT_EQ(laypair[24].signal, 24);
  EXPECT_EQ(laypair[0].signal, 126);
  EXPECT_EQ(laypair[100].partner, 5);  // entries above laycount are kept
}

TEST_F(Layers, SymbolTableResetAndClear) {
  ASSERT_NE(Ssymtabl, nullptr);
  EXPECT_EQ(dmsstsiz, 256);
  // The comparisons below take 8 bytes, one entry of four 16-bit words. Via entries start as 0,
  // 126, 126, -1 and all others as zeros.
  const int16_t via[4] = {0, 126, 126, -1}, zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(Ssymtabl[75], via, 8), 0);
  EXPECT_EQ(std::memcmp(Ssymtabl[0], via, 8), 0);
  EXPECT_EQ(std::memcmp(Ssymtabl[10], zero, 8), 0);
  EXPECT_EQ(std::memcmp(Ssymtabl[100], zero, 8), 0);
  // Entry 60 is a via entry and entry 10 is not. Clearing zeroes just the first word of a via
  // entry, so 23 and -2 survive along with the 126 from the reset, while entry 10 loses
  // everything.
  Ssymtabl[60][0] = 9;
  Ssymtabl[60][1] = 23;
  Ssymtabl[60][3] = -2;
  Ssymtabl[10][0] = 4;
  Ssymtabl[10][2] = 4;
  dmclrsst();
  const int16_t keep[4] = {0, 23, 126, -2};
  EXPECT_EQ(std::memcmp(Ssymtabl[60], keep, 8), 0);
  EXPECT_EQ(std::memcmp(Ssymtabl[10], zero, 8), 0);
  // A schematic database has 64 entries, all zero.
  dmend();
  // The flag stays false from the shutdown until dminit has succeeded, so it matches the real
  // state if the assertion in between ends the test.
  started = false;
  ASSERT_EQ(dminit(10), 0);
  started = true;
  EXPECT_EQ(dmsstsiz, 64);
  for (int i = 0; i < 64; i++) EXPECT_EQ(std::memcmp(Ssymtabl[i], zero, 8), 0) << i;
  Pelword* w = nullptr;
  int n = 0;
  EXPECT_EQ(dmgetlpm(&w, &n), -1);  // a schematic board stores no map
  EXPECT_EQ(dmgetsst(&w, &n), 0);
}

// Every entry after a reset and after a clear: the via entries 0 and 51 to
// 99 against their neighbours 1, 50, 100 and the rest.
TEST_F(Layers, SymbolResetAndClearCoverTheWholeViaRange) {
  ASSERT_EQ(dmsstsiz, 256);
  // Gives every word a nonzero value that depends on the entry, so a word that was skipped or
  // wrongly cleared can be told apart. Within the via range the values reach 102 at most and can't
  // pass for the default 126.
  auto fill = [] {
    for (int j = 0; j < 256; j++) {
      Ssymtabl[j][0] = static_cast<int16_t>(j + 1);
      Ssymtabl[j][1] = static_cast<int16_t>(j + 2);
      Ssymtabl[j][2] = static_cast<int16_t>(j + 3);
      Ssymtabl[j][3] = -3;
    }
  };
  auto via = [](int j) { return j == 0 || (j >= 51 && j <= 99); };
  fill();
  // A nonzero high mark, so the 0 expected after the reset shows that the reset lowers it too.
  dmsetsthi(200);
  dmrstsst();
  EXPECT_EQ(dmssthi(), 0);
  for (int j = 0; j < 256; j++) {
    const std::vector<int> got = {Ssymtabl[j][0], Ssymtabl[j][1], Ssymtabl[j][2], Ssymtabl[j][3]};
    EXPECT_EQ(got, (via(j) ? std::vector<int>{0, 126, 126, -1} : std::vector<int>{0, 0, 0, 0})) << j;
  }
  // The table is filled again because the reset has just overwritten it. After the clear, entry 51
  // for example must read 0, 53, 54, -3.
  fill();
  dmclrsst();
  for (int j = 0; j < 256; j++) {
    const std::vector<int> got = {Ssymtabl[j][0], Ssymtabl[j][1], Ssymtabl[j][2], Ssymtabl[j][3]};
    EXPECT_EQ(got, (via(j) ? std::vector<int>{0, j + 2, j + 3, -3} : std::vector<int>{0, 0, 0, 0})) << j;
  }
}

// The reset map stops at laycount: the entry at laycount keeps its value.
TEST_F(Layers, ResetMapStopsAtTheLayerCount) {
  // No layer below the count has 7 as both values after a reset, so any 7 left shows an entry that
  // was not written.
  for (int i = 0; i < DMLAYERS; i++) laypair[i] = Laypair{7, 7};
  ASSERT_EQ(dmlaycnt(), 45);
  dmrstlpm();
  EXPECT_EQ(laypair[44].partner, 44);
  EXPECT_EQ(laypair[44].signal, dmsiglay(44) ? 44 : 126);
  EXPECT_EQ(laypair[45].partner, 7);
  EXPECT_EQ(laypair[45].signal, 7);
  EXPECT_EQ(laypair[126].partner, 7);
}

// Flipping a chain passes over items without an owner; flipping pins takes
// layer 126 to its partner and ends the walk at a layer above 126.
TEST_F(Layers, FlipPassesOverOwnerlessItemsAndEndsAtPinLayersAbove126) {
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  const int16_t ci = c->selfidx;
  // Both layers have a partner, 30 and 40, so the owner alone decides which of the two items
  // moves.
  for (int layer : {29, 39}) {
    Plist l(std::vector<Pelword>{pw(0x80a6, 0), pw(0, 0), pw(1, 1)});
    ASSERT_EQ(dmnewpic(6, c, 3, l.head, layer), 0);
  }
  const int16_t first = c->firstpic;
  Picrec* it = nullptr;
  ASSERT_EQ(dmgetpic(first, &it), 0);
  const int16_t second = it->nxtpic;
  // Cuts the first item loose from its owner while it stays linked in the chain; the walk has to
  // step over it and still reach the second.
  it->picowner = -1;
  ASSERT_EQ(dmflpchn(first), 0);
  EXPECT_EQ(itemlayer(first), 29);   // no owner: kept
  EXPECT_EQ(itemlayer(second), 40);  // flipped
  ASSERT_EQ(dmgetpic(first, &it), 0);
  // Gives the item its owner back so that the component's chain is whole again before the pins are
  // added.
  it->picowner = ci;

  laypair[126].partner = 5;
  // The order matters: 127 stands before 39, so a walk that merely skipped 127 would turn the last
  // pin's 39 into 40.
  const int layers[4] = {29, 126, 127, 39};
  int16_t pins[4];
  for (int k = 0; k < 4; k++) {
    ASSERT_EQ(dmgetcmp(ci, &c), 0);
    Pinrec* p = nullptr;
    ASSERT_EQ(dmnewpin(c, &pins[k], &p), 0);
    p->pinlayer = static_cast<uint8_t>(layers[k]);
  }
  ASSERT_EQ(dmgetcmp(ci, &c), 0);
  ASSERT_EQ(dmflppin(c), 0);
  const int want[4] = {30, 5, 127, 39};  // the walk ends at 127: 39 stays
  for (int k = 0; k < 4; k++) {
    Pinrec* p = nullptr;
    ASSERT_EQ(dmgetpin(pins[k], &p), 0);
    EXPECT_EQ(p->pinlayer, want[k]) << k;
  }
}

TEST_F(Layers, BoardElementsHoldTheTables) {
  Pelword* w = nullptr;
  int n = 0;
  ASSERT_EQ(dmgetsst(&w, &n), 0);
  // One header element plus two elements for each entry up to the high mark. With the mark at 0
  // that makes 1 + 2 * 1 = 3, and the four words of entry 0 fill w[1] and w[2].
  ASSERT_EQ(n, 3);
  EXPECT_EQ(w[0].first, PESSYM);
  EXPECT_EQ(w[0].second, 0);
  EXPECT_EQ(w[1].second, 126);
  EXPECT_EQ(w[2].second, -1);
  ASSERT_EQ(dmgetlpm(&w, &n), 0);
  // One header and 64 elements with two map entries each, packed as partner * 256 + signal. That
  // gives room for 128 entries; with 127 layers the last word has no entry and is 0.
  ASSERT_EQ(n, 65);
  EXPECT_EQ(w[0].first, PELPAIR);
  EXPECT_EQ(w[0].second, 65);
  EXPECT_EQ(w[15].first, 28 * 256 + 126);  // element k holds entries 2k - 2 and 2k - 1
  EXPECT_EQ(w[15].second, 30 * 256 + 126);
  EXPECT_EQ(w[64].second, 0);

  // Loading back, hostile elements refused with the tables kept sane.
  std::vector<Pelword> e(w, w + 65);
  // Element 15 holds entries 28 and 29, so its second word gives layer 29 the partner 31. The
  // change is made in the copy, not in the element w points to.
  e[15].second = 31 * 256 + 126;
  EXPECT_EQ(dmldlpm(e.data(), 65), 0);
  EXPECT_EQ(laypair[29].partner, 31);
  // Element 20 starts with entry 38. Partner 127 is one past the last layer number, so the load is
  // refused and layer 38 must still read partner 37.
  e[20].first = static_cast<int16_t>(127 * 256 + 126);
  EXPECT_EQ(dmldlpm(e.data(), 65), -99);
  EXPECT_EQ(laypair[38].partner, 37);
  // The map has a fixed size: one element short of 65 is refused.
  EXPECT_EQ(dmldlpm(e.data(), 64), -99);
  // High mark 1 means entries 0 and 1, so 1 + 2 * 2 = 5 elements are needed. Entry 1 is 5, 6, 7,
  // 8.
  std::vector<Pelword> s = {pw(PESSYM, 1), pw(1, 2), pw(3, 4), pw(5, 6), pw(7, 8)};
  EXPECT_EQ(dmldsst(s.data(), 5), 0);
  EXPECT_EQ(dmssthi(), 1);
  EXPECT_EQ(Ssymtabl[1][3], 8);
  EXPECT_EQ(dmldsst(s.data(), 4), -99);  // entry 1 is not all there
  // The table ends at entry 255, so a high mark of 256 is refused.
  s[0].second = 256;
  EXPECT_EQ(dmldsst(s.data(), 5), -99);
  // A high mark of -1 is accepted and stands for no stored entries; the 8 loaded into entry 1
  // before must be gone.
  s[0].second = -1;
  EXPECT_EQ(dmldsst(s.data(), 5), 0);
  EXPECT_EQ(Ssymtabl[1][3], 0);
}

TEST_F(Layers, ChangedTablesTravelThroughTheFile) {
  Cmprec* b = nullptr;
  ASSERT_EQ(dmgetcmp(0, &b), 0);
  laypair[29].partner = 31;
  Ssymtabl[120][0] = 5;
  Ssymtabl[120][1] = 6;
  Ssymtabl[120][2] = 7;
  Ssymtabl[120][3] = 8;
  // The stored element reaches only as far as the high mark, so entry 120 would not be written
  // without this.
  dmsetsthi(120);
  // The old elements are deleted before the new ones are put. The two failing lookups prove they
  // are gone, so what gets saved can only come from the changed tables.
  ASSERT_EQ(dmdelsst(b), 0);
  ASSERT_EQ(dmdellpm(b), 0);
  Pelword* w = nullptr;
  int n = 0;
  EXPECT_EQ(dmgetsst(&w, &n), -1);
  EXPECT_EQ(dmgetlpm(&w, &n), -1);
  ASSERT_EQ(dmputsst(), 0);
  ASSERT_EQ(dmputlpm(), 0);
  EXPECT_TRUE(ccclean());
  ASSERT_EQ(dmsavall("T.PCB"), 0);

  dmdbtestreset();
  // Brings the defaults back before loading. The check for partner 30 right after shows that the
  // 31 found later comes from the file and not from memory.
  dmrstsst();
  EXPECT_EQ(laypair[29].partner, 30);
  ASSERT_EQ(dmlodall("T.PCB"), 0) << dmlderr();
  EXPECT_EQ(laypair[29].partner, 31);
  EXPECT_EQ(dmssthi(), 120);
  const int16_t want[4] = {5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(Ssymtabl[120], want, 8), 0);
  EXPECT_EQ(Ssymtabl[75][1], 126);

  // The same file as the fixture writer makes it.
  Fixsst s = fixrstsst(20);
  // The same changes as above, but written without dmsavall. A mistake shared by the saving and
  // loading code would cancel out in the round trip and show here.
  s.ent[120] = {5, 6, 7, 8};
  s.high = 120;
  Fixlpm m = fixlpmstart();
  m[29][0] = 31;
  Fixhdr h;
  h.path = "T.PCB";
  Fixboard fb = fixempty(h, 20, 1500, &s, &m);
  dmdbtestreset();
  spit(dir / "F.PCB", fixwrite103(fb));
  ASSERT_EQ(dmlodall("F.PCB"), 0) << dmlderr();
  EXPECT_EQ(laypair[29].partner, 31);
  EXPECT_EQ(Ssymtabl[120][2], 7);
}

TEST_F(Layers, RenumberingTakesTheNamesOfThePartsTable) {
  // The layer table of the parts being brought in. Their numbers mean something only through these
  // names: FOO is new to the board and gets 45, PADCOM is layer 0 there and COMP is layer 23.
  Layrec src[127] = {};
  src[3] = lay("FOO", 9, 1);
  src[5] = lay("PADCOM", 1, 1);
  src[6] = lay("COMP", 1, 2);
  Defrec* d = nullptr;
  ASSERT_EQ(dmnewdef(&d), 0);
  const int16_t def = d->selfidx;
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  c->cmpdef = def;
  const std::vector<Pelword> pts = {pw(0x80a6, 0), pw(0, 0), pw(5, 5)};
  // Layer 7 has no name in src, so it must keep its number, while 3 and 5 become 45 and 0.
  for (int layer : {3, 5, 7}) {
    Plist l(pts);
    ASSERT_EQ(dmnewpic(6, c, 3, l.head, layer), 0);
  }
  // The second word packs two layer numbers, 5 in the high byte and 3 in the low one. Both must be
  // mapped, each in its own byte, giving 0 and 45.
  Plist lp(std::vector<Pelword>{pw(0x8091, 5 << 8 | 3), pw(1, 1)});
  ASSERT_EQ(dmnewpic(17, c, 2, lp.head, 3), 0);
  int16_t pin;
  Pinrec* p = nullptr;
  ASSERT_EQ(dmnewpin(c, &pin, &p), 0);
  p->pinlayer = 6;
  const int16_t first = c->firstpic;

  ASSERT_EQ(dmmapcmp(c, src), 0);
  int16_t it = first;
  std::vector<int> layers;
  for (; it != -1;) {
    Picrec* r = nullptr;
    ASSERT_EQ(dmgetpic(it, &r), 0);
    layers.push_back(r->piclayer);
    it = r->nxtpic;
  }
  EXPECT_EQ(layers, (std::vector<int>{45, 0, 7}));
  EXPECT_EQ(dmlaycnt(), 46);
  EXPECT_STREQ(laytab[45].layname, "FOO");
  EXPECT_EQ(laytab[45].laycolor, 9);
  ASSERT_EQ(dmmappin(pin, src), 0);
  ASSERT_EQ(dmgetpin(pin, &p), 0);
  EXPECT_EQ(p->pinlayer, 23);
  ASSERT_EQ(dmmapdef(c, def, src), 0);
  // layer goes in as -1 and comes back as the layer of the item where the element was found.
  int layer = -1, count = 0, index = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dmfndopc(17, c, 0x8091, "", &layer, &count, &w, &index), 0);
  EXPECT_EQ(static_cast<uint16_t>(w[index].second), 0 << 8 | 45);
  EXPECT_EQ(layer, 45);  // the item's own layer moved too
  EXPECT_TRUE(ccclean());
}

// The definition's layer pair in its 0x8091 element is renumbered in the
// definition given, not in the owner's own definition.
TEST_F(Layers, DefinitionRenumberingSearchesTheGivenDefinition) {
  Layrec src[127] = {};
  src[3] = lay("FOO", 9, 1);
  src[5] = lay("PADCOM", 1, 1);
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  const int16_t ci = c->selfidx;
  // The two definitions hold the same layers in opposite order, so the results tell which one was
  // changed: 5, 3 stays here, and 3, 5 becomes 45, 0 in the other.
  Plist own(std::vector<Pelword>{pw(0x8091, 5 << 8 | 3), pw(1, 1)});
  ASSERT_EQ(dmnewpic(17, c, 2, own.head, 126), 0);  // makes c's definition
  const int16_t mine = c->cmpdef;
  // A second definition with its own element, held by another component.
  Cmprec* o = nullptr;
  ASSERT_EQ(dmnewcmp(&o), 0);
  Plist other(std::vector<Pelword>{pw(0x8091, 3 << 8 | 5), pw(2, 2)});
  ASSERT_EQ(dmnewpic(17, o, 2, other.head, 126), 0);
  const int16_t theirs = o->cmpdef, oi = o->selfidx;
  ASSERT_NE(mine, theirs);
  ASSERT_EQ(dmgetcmp(ci, &c), 0);
  // The component and the definition deliberately don't belong together: c has its own definition,
  // yet the search must go to the one passed in.
  ASSERT_EQ(dmmapdef(c, theirs, src), 0);
  int layer = -1, count = 0, index = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dmgetcmp(oi, &o), 0);
  ASSERT_EQ(dmfndopc(17, o, 0x8091, "", &layer, &count, &w, &index), 0);
  EXPECT_EQ(static_cast<uint16_t>(w[index].second), 45 << 8 | 0);
  layer = -1;
  ASSERT_EQ(dmgetcmp(ci, &c), 0);
  ASSERT_EQ(dmfndopc(17, c, 0x8091, "", &layer, &count, &w, &index), 0);
  EXPECT_EQ(static_cast<uint16_t>(w[index].second), 5 << 8 | 3);  // untouched
  EXPECT_TRUE(ccclean());
}

// ---- flipping ------------------------------------------------------------------

struct Flipboard {
  // Indices, not pointers, so that each test fetches the records itself: the shared definition,
  // its two components, A's pin and item, and the definition's picture.
  int16_t d, a, b, apin, aitem, dpic;
};

// Definition "R0805" with a picture on PINTOP, shared by components A and B;
// A has a pin on PINTOP, an item on SLKTOP and its name on REFDTP.
Flipboard flipboard() {
  // The checks here are EXPECT ones because the ASSERT macros return without a value, which a
  // function returning a struct can't do.
  Flipboard f{};
  Defrec* d = nullptr;
  EXPECT_EQ(dmnewdef(&d), 0);
  f.d = d->selfidx;
  Cmprec* a = nullptr;
  EXPECT_EQ(dmnewcmp(&a), 0);
  // The definition is assigned first, so the name and the picture added through A below end up on
  // the shared definition and B has them too.
  a->cmpdef = f.d;
  f.a = a->selfidx;
  EXPECT_EQ(dmputdnm(a, "R0805"), 0);
  Cmprec* b = nullptr;
  EXPECT_EQ(dmnewcmp(&b), 0);
  b->cmpdef = f.d;
  f.b = b->selfidx;
  Plist pic(std::vector<Pelword>{pw(0x80a6, 0), pw(0, 0), pw(10, 10)});
  EXPECT_EQ(dmadcpic(a, 9, 3, pic.head, 29), 0);
  f.dpic = dmdefptr(f.d)->firstpic;
  Pinrec* p = nullptr;
  EXPECT_EQ(dmnewpin(a, &f.apin, &p), 0);
  p->pinlayer = 29;
  dmdirpin(f.apin);
  Plist it(std::vector<Pelword>{pw(0x80a8, 0x0100), pw(0, 0), pw(10, 0)});
  EXPECT_EQ(dmnewpic(6, a, 3, it.head, 39), 0);
  f.aitem = a->firstpic;
  Plist nm(std::vector<Pelword>{pw(0x8098, 0), pw(0, 0), pw(0, 0), pw(0x5231, 0)});
  EXPECT_EQ(dmptcnam(a, 43, 4, nm.head), 0);
  return f;
}

TEST_F(Layers, FlipMakesATwinAndFlippingBackFindsIt) {
  const Flipboard f = flipboard();
  ASSERT_TRUE(ccclean());
  Cmprec* a = nullptr;
  ASSERT_EQ(dmgetcmp(f.a, &a), 0);
  // The result is the new side, not an error: -1 once the component is flipped, 0 when it is back.
  EXPECT_EQ(dmflpcmp(a), -1);
  const int16_t nd = a->cmpdef;
  // B still uses the old definition, so A has to get a second one under the same name. Bit 2 in
  // defflags marks the flipped one, and its picture is a new item on layer 30.
  EXPECT_NE(nd, f.d);
  Defrec* n = dmdefptr(nd);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->defflags & 2, 2);
  char name[32];
  EXPECT_EQ(dmgetdnm(nd, name, sizeof name), 0);
  EXPECT_STREQ(name, "R0805");
  EXPECT_EQ(itemlayer(n->firstpic), 30);
  EXPECT_NE(n->firstpic, f.dpic);
  EXPECT_EQ(itemlayer(f.aitem), 40);
  EXPECT_EQ(itemlayer(a->namepic), 44);
  Pinrec* p = nullptr;
  ASSERT_EQ(dmgetpin(f.apin, &p), 0);
  EXPECT_EQ(p->pinlayer, 30);
  // B and its definition are untouched.
  Cmprec* b = nullptr;
  ASSERT_EQ(dmgetcmp(f.b, &b), 0);
  EXPECT_EQ(b->cmpdef, f.d);
  EXPECT_EQ(dmdefptr(f.d)->defflags & 2, 0);
  EXPECT_EQ(itemlayer(f.dpic), 29);
  EXPECT_TRUE(ccclean());

  // Back: the twin is the original definition; the flipped one goes.
  EXPECT_EQ(dmflpcmp(a), 0);
  EXPECT_EQ(a->cmpdef, f.d);
  Defrec* gone = nullptr;
  // A was the last user of the flipped definition, so it is deleted when A returns to the first
  // one.
  EXPECT_NE(dmgetdef(nd, &gone), 0);
  ASSERT_EQ(dmgetpin(f.apin, &p), 0);
  EXPECT_EQ(p->pinlayer, 29);
  EXPECT_EQ(itemlayer(f.aitem), 39);
  // Component 0 plus A and B: flipping makes and removes definitions, not components.
  EXPECT_EQ(dbcget(DBCCMPS), 3);
  EXPECT_TRUE(ccclean());
}

TEST_F(Layers, FlipOfTheOnlyUserChangesTheDefinitionItself) {
  const Flipboard f = flipboard();
  Cmprec* b = nullptr;
  ASSERT_EQ(dmgetcmp(f.b, &b), 0);
  // With B gone, A is the only user and no copy is needed. The definition keeps its number, the
  // count of definitions stays the same and the picture item itself moves from 29 to 30.
  ASSERT_EQ(dmdelcmp(b), 0);
  Cmprec* a = nullptr;
  ASSERT_EQ(dmgetcmp(f.a, &a), 0);
  const int defs = dbcget(DBCDEFS);
  EXPECT_EQ(dmflpcmp(a), -1);
  EXPECT_EQ(a->cmpdef, f.d);
  EXPECT_EQ(dbcget(DBCDEFS), defs);
  EXPECT_EQ(dmdefptr(f.d)->defflags & 2, 2);
  EXPECT_EQ(itemlayer(f.dpic), 30);
  EXPECT_TRUE(ccclean());
}

TEST_F(Layers, SymbolTwinsMirrorWithoutCarryingIntoTheNameBit) {
  // Holder H of a surface-mount definition, mirrored and with its name shown
  // (orient bit 3); holder T of a through-hole definition.
  Defrec* smd = nullptr;
  ASSERT_EQ(dmnewdef(&smd), 0);
  smd->defflags = 1;
  const int16_t smdi = smd->selfidx;
  Defrec* th = nullptr;
  ASSERT_EQ(dmnewdef(&th), 0);
  const int16_t thi = th->selfidx;
  Cmprec* h = nullptr;
  ASSERT_EQ(dmnewcmp(&h), 0);
  h->cmpdef = smdi;
  h->cmpflags = 0x80;
  // Code 5 in the low three bits plus bit 3. Mirroring adds 4 modulo 8, so 5 becomes 1 and the
  // result is 0x09; a plain addition would give 0x11 and lose bit 3.
  h->orient = 0x0d;
  const int16_t hi = h->selfidx;
  Cmprec* h0 = nullptr;
  ASSERT_EQ(dmnewcmp(&h0), 0);
  h0->cmpdef = smdi;
  h0->cmpflags = 0x80;
  const int16_t h0i = h0->selfidx;
  Cmprec* t = nullptr;
  ASSERT_EQ(dmnewcmp(&t), 0);
  t->cmpdef = thi;
  t->cmpflags = 0x80;
  const int16_t ti = t->selfidx;

  // Words 0 and 1 name the holders, and dmsstflp puts their flipped twins into words 2 and 3. The
  // same holder in both words must lead to one shared twin.
  Ssymtabl[5][0] = hi;
  Ssymtabl[5][1] = hi;
  Ssymtabl[6][0] = ti;
  // Entry 6 mixes the kinds: the through-hole holder serves as its own twin, the surface-mount one
  // needs a copy, whose orient goes from 0 to 4.
  Ssymtabl[6][1] = h0i;
  Ssymtabl[60][0] = hi;
  const int before = dbcget(DBCCMPS);
  ASSERT_EQ(dmsstflp(5), 0);
  EXPECT_EQ(dbcget(DBCCMPS), before + 1);  // one copy for both words
  EXPECT_NE(Ssymtabl[5][2], hi);
  EXPECT_EQ(Ssymtabl[5][3], Ssymtabl[5][2]);
  Cmprec* copy = nullptr;
  ASSERT_EQ(dmgetcmp(Ssymtabl[5][2], &copy), 0);
  EXPECT_EQ(copy->orient, 0x09);  // code 5 plus the mirror: 1; bit 3 untouched
  EXPECT_EQ(dmdefptr(copy->cmpdef)->defflags & 2, 2);
  ASSERT_EQ(dmsstflp(6), 0);
  EXPECT_EQ(Ssymtabl[6][2], ti);  // through hole: itself
  ASSERT_EQ(dmgetcmp(Ssymtabl[6][3], &copy), 0);
  EXPECT_NE(Ssymtabl[6][3], h0i);
  EXPECT_EQ(copy->orient, 4);
  // A via entry is left alone.
  ASSERT_EQ(dmsstflp(60), 0);
  EXPECT_EQ(Ssymtabl[60][1], 126);
  EXPECT_EQ(Ssymtabl[60][3], -1);
  EXPECT_EQ(dmsstflp(256), -99);
  EXPECT_TRUE(ccclean());
}

TEST_F(Layers, CopiedChainMergesItemsOfOneLayer) {
  Defrec* d = nullptr;
  ASSERT_EQ(dmnewdef(&d), 0);
  Cmprec* c = nullptr;
  ASSERT_EQ(dmnewcmp(&c), 0);
  c->cmpdef = d->selfidx;
  for (int layer : {19, 20}) {
    Plist l(std::vector<Pelword>{pw(0x80a6, 0), pw(layer, 0), pw(1, 1)});
    ASSERT_EQ(dmadcpic(c, 9, 3, l.head, layer), 0);
  }
  // A second item on layer 19 at the end of the chain (made by hand).
  const int16_t first = dmdefptr(c->cmpdef)->firstpic;
  Plist l(std::vector<Pelword>{pw(0x80a6, 0), pw(99, 0), pw(1, 1)});
  int16_t extra;
  ASSERT_EQ(dmnewitm(&extra), 0);
  int16_t h;
  Pelword* w = nullptr;
  // Six elements: w[0] is left as dmnewblk made it, w[1] holds the sequence number, three carry
  // the data and w[5] closes the block with the number of the item it belongs to.
  ASSERT_EQ(dmnewblk(6, &h, &w), 0);
  w[1] = pw(PEBLKSEQ, 1);
  w[2] = pw(0x80a6, 0);
  w[3] = pw(99, 0);
  w[4] = pw(1, 1);
  w[5] = pw(PEBLKEND, extra);
  dmbcdirt(h);
  Picrec* it = nullptr;
  ASSERT_EQ(dmgetpic(extra, &it), 0);
  it->firstblk = h;
  it->nblocks = 1;
  it->piclayer = 19;
  it->pickind = 9;
  it->picowner = c->cmpdef;
  int16_t last = first;
  // Leaves the loop with both last and it on the tail, so the assignment after it links the extra
  // item behind the final one.
  for (;;) {
    ASSERT_EQ(dmgetpic(last, &it), 0);
    if (it->nxtpic == -1) break;
    last = it->nxtpic;
  }
  it->nxtpic = extra;
  dmdirpic(last);
  ASSERT_TRUE(ccclean());

  Defrec* nd = nullptr;
  ASSERT_EQ(dmnewdef(&nd), 0);
  const int16_t ndi = nd->selfidx;
  int16_t head = -1;
  ASSERT_EQ(dmcpychn(first, ndi, &head), 0);
  // Fetched again by index, since the copy has made new items in the meantime. dmcpychn hands back
  // only the head of the new chain; hooking it into the definition is up to the caller.
  nd = dmdefptr(ndi);
  nd->firstpic = head;
  // Two items: layer 19 with two blocks (the later item's first), layer 20.
  ASSERT_EQ(dmgetpic(head, &it), 0);
  // The source chain has three items on layers 19, 20 and 19. The copy has two: both blocks of
  // layer 19 are gathered in one item, which belongs to the new definition.
  EXPECT_EQ(it->piclayer, 19);
  EXPECT_EQ(it->nblocks, 2);
  EXPECT_EQ(it->picowner, ndi);
  const int16_t second = it->nxtpic;
  ASSERT_EQ(dmgetpic(second, &it), 0);
  EXPECT_EQ(it->piclayer, 20);
  EXPECT_EQ(it->nxtpic, -1);
  EXPECT_TRUE(ccclean());
}

}  // namespace

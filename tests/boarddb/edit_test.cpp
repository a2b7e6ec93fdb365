// Edits of nets, pins, components, names and pictures. The chain checker runs
// after every operation; the copy and delete tests run in every memory setup,
// the small rings with enough records that the swap file is used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "boarddb/vmem/vmem.h"
#include "support/boardbuilder.h"
#include "support/chaincheck.h"

namespace {

Pelword pw(int a, int b) { return Pelword{static_cast<int16_t>(a), static_cast<int16_t>(b)}; }

Cmprec* cmp(int i) {
  Cmprec* c = nullptr;
  dmgetcmp(i, &c);
  return c;
}

Netrec* net(int i) {
  Netrec* n = nullptr;
  dmgetnet(i, &n);
  return n;
}

Pinrec pin(int i) {
  Pinrec* p = nullptr;
  dmgetpin(i, &p);
  Pinrec r{};
  if (p) r = *p;
  return r;
}

Picrec item(int i) {
  Picrec* p = nullptr;
  dmgetpic(i, &p);
  Picrec r{};
  if (p) r = *p;
  return r;
}

// The bytes of one record.
std::string bytes(int type, int i) {
  void* p = nullptr;
  if (dmgetrec(type, i, &p) != 0) return "<none>";
  return std::string(static_cast<const char*>(p), dmrecsiz[type]);
}

// Every slot of every type and the counts block: a test that an operation
// changed nothing compares two of these.
std::vector<std::string> snapshot() {
  const int mode = dmsetmod(1);
  std::vector<std::string> s;
  for (int t = 0; t < DMNTYPES; t++)
    for (int i = 0; i < dmtctl[t].used; i++) s.push_back(bytes(t, i));
  s.emplace_back(reinterpret_cast<const char*>(dbcounts.b), sizeof dbcounts.b);
  dmsetmod(mode);
  return s;
}

std::vector<int> cmppins(int c) {
  std::vector<int> out;
  for (int p = cmp(c)->firstpin; p >= 0 && out.size() < 1000; p = pin(p).nxtcpin) out.push_back(p);
  return out;
}

std::vector<int> netpins(int n) {
  std::vector<int> out;
  for (int p = net(n)->firstpin; p >= 0 && out.size() < 1000; p = pin(p).nxtnpin) out.push_back(p);
  return out;
}

std::vector<int> chain(int head) {
  std::vector<int> out;
  for (int i = head; i >= 0 && out.size() < 1000; i = item(i).nxtpic) out.push_back(i);
  return out;
}

// Nets with a picture each and components full of pins: enough pages that a
// small ring writes some of them to the swap file.
void bulk() {
  for (int i = 0; i < 700; i++) {
    const int16_t n = bbnet(("B" + std::to_string(i)).c_str());
    ASSERT_GE(n, 0);
    ASSERT_GE(bbitem(11, n, 1 + i % 3, {bbpoints(PETRACE, 2, i)}), 0);
  }
  ASSERT_TRUE(bbfillpins(1250, 50));
}

int count(int off) { return dbcget(off); }

// ---- copy and delete of components, in every memory setup -------------------

// The copy and delete tests rely on reused page buffers being poisoned, so
// that a record pointer kept past its page shows up as garbage.
TEST(EditBuild, PagePoisoningIsOn) {
#if defined(ORVA_POISON) && ORVA_POISON
  SUCCEED();
#else
  FAIL() << "build with ORVA_POISON=ON to run the editing tests as meant";
#endif
}

using EditCopyDelete = Bbtest;

TEST_P(EditCopyDelete, DuplicateThenDeleteBothCopies) {
  const int16_t d = bbdef("DIP14");
  bbitem(9, d, 1, {bbpoints(PEWLINE, 6, 5)});
  bbitem(17, d, 126, {bbpoints(PECPARM, 2, 7)});
  const int16_t n1 = bbnet("N1"), n2 = bbnet("N2");
  const int16_t a = bbcmp(d, 100, 200, 160, 240, "U1", 0x01);
  cmp(a)->orient = 5;
  const int16_t p1 = bbpin(a, "1", 5, 6, n1);
  const int16_t p2 = bbpin(a, "2", 7, 8);
  const int16_t p3 = bbpin(a, "A3", 9, 10, n2);
  {
    Pinrec* p = nullptr;
    ASSERT_EQ(dmgetpin(p3, &p), 0);
    p->pinflags = 2;
    p->pinres13 = 0x13;
    p->pintype = 51;
    p->pinlayer = 2;
    p->pinres16 = 0x16;
    p->pinres17 = 0x17;
  }
  const Bbblock big = bbpoints(PEATTR, 40, 1), small = bbpoints(PEATTR, 3, 2), other = bbpoints(PETEXT, 5, 3);
  const int16_t i1 = bbitem(6, a, 126, {big, small});
  const int16_t i2 = bbitem(6, a, 4, {other});
  bulk();
  ASSERT_TRUE(ccclean());
  if (GetParam().small) {
    EXPECT_GE(vmstate.swph, 0) << "the swap file should be in use";
  }
  const int ncmp = count(DBCCMPS), npin = count(DBCPINS), nitm = count(DBCITEMS), ndef = count(DBCDEFS);

  int16_t b = -1;
  ASSERT_EQ(dmdupcmp(a, &b), 0);
  ASSERT_GT(b, 0);
  EXPECT_TRUE(ccclean());
  const Cmprec nc = *cmp(b);
  EXPECT_EQ(nc.cmpdef, d);
  EXPECT_EQ(nc.cmpx1, 0);
  EXPECT_EQ(nc.cmpy1, 0);
  EXPECT_EQ(nc.cmpx2, 60);
  EXPECT_EQ(nc.cmpy2, 40);
  EXPECT_EQ(nc.cmpflags, 0x01);
  EXPECT_EQ(nc.orient, 5);
  EXPECT_EQ(nc.namepic, -1);  // the name is the caller's to give
  EXPECT_EQ(count(DBCCMPS), ncmp + 1);
  EXPECT_EQ(count(DBCPINS), npin + 3);
  EXPECT_EQ(count(DBCITEMS), nitm + 2);
  EXPECT_EQ(count(DBCDEFS), ndef);

  const std::vector<int> src = {p1, p2, p3}, dst = cmppins(b);
  ASSERT_EQ(dst.size(), 3u);
  for (size_t k = 0; k < 3; k++) {
    const Pinrec s = pin(src[k]), t = pin(dst[k]);
    EXPECT_EQ(std::memcmp(s.pinname, t.pinname, 8), 0);
    EXPECT_EQ(t.pinx, s.pinx);
    EXPECT_EQ(t.piny, s.piny);
    EXPECT_EQ(std::memcmp(&s.pinflags, &t.pinflags, 6), 0) << "bytes 12 to 17 of pin " << k;
    EXPECT_EQ(t.pinnet, -1);
    EXPECT_EQ(t.nxtnpin, -1);
    EXPECT_EQ(t.pincmp, b);
    EXPECT_EQ(t.pinres26, -1);
  }

  const std::vector<int> items = chain(nc.firstpic);
  ASSERT_EQ(items.size(), 2u);
  const int olds[] = {i1, i2};
  for (int k = 0; k < 2; k++) {
    const Picrec s = item(olds[k]), t = item(items[k]);
    EXPECT_NE(items[k], olds[k]);
    EXPECT_EQ(t.piclayer, s.piclayer);
    EXPECT_EQ(t.pickind, 6);
    EXPECT_EQ(t.nblocks, s.nblocks);
    EXPECT_EQ(t.picowner, b);
    EXPECT_EQ(bbblocks(items[k]), bbblocks(olds[k]));
    EXPECT_NE(t.firstblk, s.firstblk);
  }
  // The source is untouched: its pins keep their nets.
  EXPECT_EQ(pin(p1).pinnet, n1);
  EXPECT_EQ(pin(p3).pinnet, n2);

  // Deleting the copy keeps the shared definition; deleting the original then
  // deletes it with its items.
  ASSERT_EQ(dmdelcmp(cmp(b)), 0);
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(count(DBCCMPS), ncmp);
  EXPECT_EQ(count(DBCPINS), npin);
  EXPECT_EQ(count(DBCITEMS), nitm);
  EXPECT_EQ(count(DBCDEFS), ndef);
  ASSERT_EQ(dmdelcmp(cmp(a)), 0);
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(count(DBCCMPS), ncmp - 1);
  EXPECT_EQ(count(DBCPINS), npin - 3);
  EXPECT_EQ(count(DBCITEMS), nitm - 6);  // name, two items, definition name, picture, parameters
  EXPECT_EQ(count(DBCDEFS), ndef - 1);
  EXPECT_TRUE(netpins(n1).empty());
  EXPECT_TRUE(netpins(n2).empty());
  Cmprec* gone = nullptr;
  EXPECT_EQ(dmgetcmp(a, &gone), -99);
  EXPECT_EQ(dmdelcmp(gone), -99);  // already deleted
}

TEST_P(EditCopyDelete, DeleteKeepsASharedDefinitionUntilItsLastUser) {
  const int16_t d = bbdef("R0805");
  bbitem(10, d, 2, {bbpoints(PEPOLY, 4, 1)});
  const int16_t a = bbcmp(d, 0, 0, 1, 1, "R1");
  const int16_t h = bbcmp(d, 0, 0, 1, 1, nullptr, 0x80);  // a pad-stack holder counts as a user
  const int16_t b = bbcmp(d, 0, 0, 1, 1, "R2");
  bulk();
  const int ndef = count(DBCDEFS);
  for (int16_t c : {a, b}) {
    ASSERT_EQ(dmdelcmp(cmp(c)), 0);
    EXPECT_TRUE(ccclean());
    EXPECT_EQ(count(DBCDEFS), ndef);
  }
  ASSERT_EQ(dmdelcmp(cmp(h)), 0);
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(count(DBCDEFS), ndef - 1);
  EXPECT_EQ(dmdefptr(d)->selfidx, static_cast<int16_t>(d | DMDELBIT));
}

// A pin that cannot be deleted stops the deletion before anything changes:
// no live record is left naming a freed slot.
TEST_P(EditCopyDelete, DeleteWithAnUndeletablePinChangesNothing) {
  const int16_t d = bbdef("SOT23");
  bbitem(9, d, 1, {bbpoints(PEWLINE, 3, 5)});
  const int16_t n = bbnet("N");
  const int16_t a = bbcmp(d, 0, 0, 1, 1, "Q1");
  bbitem(6, a, 126, {bbpoints(PEATTR, 3, 1)});
  bbpin(a, "1", 0, 0, n);
  bbpin(a, "2", 0, 0);
  const int16_t p3 = bbpin(a, "3", 0, 0, n);
  bulk();
  // Damage: pin 3 names the net, but the net's chain no longer holds it.
  net(n)->firstpin = pin(p3).nxtnpin;
  const std::vector<std::string> before = snapshot();
  EXPECT_EQ(dmdelcmp(cmp(a)), -99);
  EXPECT_EQ(snapshot(), before);

  // Damage: a pin of another component on this component's chain.
  net(n)->firstpin = p3;
  ASSERT_TRUE(ccclean());
  const int16_t b = bbcmp(d, 0, 0, 1, 1);
  const int16_t q = bbpin(b, "9", 0, 0);
  Pinrec* p = nullptr;
  ASSERT_EQ(dmgetpin(p3, &p), 0);
  p->nxtcpin = q;
  const std::vector<std::string> before2 = snapshot();
  EXPECT_EQ(dmdelcmp(cmp(a)), -99);
  EXPECT_EQ(snapshot(), before2);
  ASSERT_EQ(dmgetpin(p3, &p), 0);
  p->nxtcpin = -1;
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(dmdelcmp(cmp(0)), -99);  // the board itself
}

INSTANTIATE_TEST_SUITE_P(Modes, EditCopyDelete, ::testing::ValuesIn(bbmodes()), bbmodename);

// A copy that fails half-way (no pin slot left for its second pin) is deleted
// again: counts and chains as before.
using EditCopyLimits = Bbboard;

TEST_F(EditCopyLimits, HalfMadeCopyIsDeleted) {
  const int16_t a = bbcmp(bbdef("X"), 10, 10, 20, 20, "U9");
  bbpin(a, "1", 0, 0);
  bbpin(a, "2", 0, 0);
  bbpin(a, "3", 0, 0);
  bbitem(6, a, 126, {bbpoints(PEATTR, 3, 1)});
  ASSERT_TRUE(bbfillpins(DMMAXSLOT - 1 - 3, 100));  // one pin slot (32766) left
  ASSERT_EQ(dmtctl[DMPIN].used, DMMAXSLOT - 1);
  const int ncmp = count(DBCCMPS), npin = count(DBCPINS), nitm = count(DBCITEMS);
  int16_t b = 123;
  EXPECT_EQ(dmdupcmp(a, &b), -99);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(count(DBCCMPS), ncmp);
  EXPECT_EQ(count(DBCPINS), npin);
  EXPECT_EQ(count(DBCITEMS), nitm);
  EXPECT_TRUE(ccclean());
}

TEST_F(EditCopyLimits, BoxDifferencesWrapInSixteenBits) {
  const int16_t a = bbcmp(-1, -30000, -20000, 30000, 20000);
  int16_t b;
  ASSERT_EQ(dmdupcmp(a, &b), 0);
  EXPECT_EQ(cmp(b)->cmpx2, static_cast<int16_t>(60000 - 65536));
  EXPECT_EQ(cmp(b)->cmpy2, static_cast<int16_t>(40000 - 65536));
  EXPECT_EQ(cmp(b)->cmpdef, -1);
  EXPECT_TRUE(ccclean());
}

// ---- nets and pins ---------------------------------------------------------

using EditNets = Bbtest;

TEST_P(EditNets, NewNetAndPinHoldTheirDefaults) {
  const int16_t a = bbcmp(-1, 0, 0, 1, 1);
  Netrec* n = nullptr;
  ASSERT_EQ(dmnewnet(&n), 0);
  const int16_t ni = n->selfidx;
  std::string want("\0       ", 8);
  want += std::string("\0\0", 2);               // reserved bytes 8, 9
  want += std::string("\xff\xff\xff\xff", 4);   // firstpic, firstpin
  want += std::string("\xff\x7f\xff\x7f", 4);   // xmin, ymin
  want += std::string("\x01\x80\x01\x80", 4);   // xmax, ymax
  want += std::string("\xff\xff", 2);           // reserved word 22
  want += std::string(1, static_cast<char>(ni)) + std::string(1, static_cast<char>(ni >> 8));
  EXPECT_EQ(bytes(DMNET, ni), want);
  EXPECT_EQ(count(DBCNETS), 1);

  int16_t pi;
  Pinrec* p = nullptr;
  ASSERT_EQ(dmnewpin(cmp(a), &pi, &p), 0);
  std::string pwant("\0       ", 8);
  pwant += std::string("\xff\x7f\xff\x7f", 4);             // pinx, piny
  pwant += std::string(6, '\0');                           // flags to reserved 17
  pwant += std::string("\xff\xff\xff\xff", 4);             // pinnet, nxtnpin
  pwant += std::string(1, static_cast<char>(a)) + std::string(1, '\0');  // pincmp
  pwant += std::string("\xff\xff\xff\xff", 4);             // nxtcpin, reserved 26
  pwant += std::string(1, static_cast<char>(pi)) + std::string(1, static_cast<char>(pi >> 8));
  EXPECT_EQ(bytes(DMPIN, pi), pwant);
  EXPECT_EQ(count(DBCPINS), 1);
  EXPECT_EQ(cmp(a)->firstpin, pi);
  EXPECT_TRUE(ccclean());
}

TEST_P(EditNets, UnlinkFirstMiddleOrLastPin) {
  bulk();
  for (int which = 0; which < 3; which++) {
    const int16_t c = bbcmp(-1, 0, 0, 1, 1);
    const int16_t n = bbnet("T");
    const int16_t x = bbpin(c, "1", 0, 0, n), y = bbpin(c, "2", 0, 0, n), z = bbpin(c, "3", 0, 0, n);
    const std::vector<int> order = {z, y, x};  // linked at the head
    ASSERT_EQ(netpins(n), order);
    ASSERT_EQ(dmunlpin(order[which]), 0);
    std::vector<int> rest = order;
    rest.erase(rest.begin() + which);
    EXPECT_EQ(netpins(n), rest) << which;
    EXPECT_EQ(pin(order[which]).pinnet, -1);
    EXPECT_EQ(pin(order[which]).nxtnpin, -1);
    EXPECT_EQ(cmppins(c), (std::vector<int>{x, y, z}));
    EXPECT_TRUE(ccclean());
    EXPECT_EQ(dmunlpin(order[which]), 0);  // in no net: nothing to do
  }
}

TEST_P(EditNets, LinkRefusesAPinAlreadyInANet) {
  const int16_t c = bbcmp(-1, 0, 0, 1, 1);
  const int16_t n = bbnet("A"), m = bbnet("B");
  const int16_t p = bbpin(c, "1", 0, 0, n);
  const std::vector<std::string> before = snapshot();
  EXPECT_EQ(dmlnkpin(net(m), p), -99);
  EXPECT_EQ(snapshot(), before);
  // A pin with only nxtnpin set counts as linked too.
  const int16_t q = bbpin(c, "2", 0, 0);
  Pinrec* r = nullptr;
  ASSERT_EQ(dmgetpin(q, &r), 0);
  r->nxtnpin = p;
  EXPECT_EQ(dmlnkpin(net(m), q), -99);
  r->nxtnpin = -1;
  ASSERT_EQ(dmlnkpin(net(m), q), 0);
  EXPECT_EQ(netpins(m), (std::vector<int>{q}));
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(dmlnkpin(net(m), 999), -99);
}

TEST_P(EditNets, DeletePinFromComponentAndNet) {
  bulk();
  const int16_t c = bbcmp(-1, 0, 0, 1, 1), o = bbcmp(-1, 0, 0, 1, 1);
  const int16_t n = bbnet("A");
  const int16_t x = bbpin(c, "1", 0, 0, n), y = bbpin(c, "2", 0, 0, n), z = bbpin(c, "3", 0, 0);
  const int npin = count(DBCPINS);
  EXPECT_EQ(dmdelpin(cmp(o), y), -99);  // not the component's
  EXPECT_TRUE(ccclean());

  // Walks standing on the pin are reset.
  int16_t i;
  Pinrec* p = nullptr;
  ASSERT_EQ(dm1stpin(DMSELCMP, cmp(c), nullptr, &i, &p), 0);
  ASSERT_EQ(dmnxtpin(DMSELCMP, cmp(c), nullptr, &i, &p), 0);
  ASSERT_EQ(i, y);
  ASSERT_EQ(dm1stpin(DMSELNET, nullptr, net(n), &i, &p), 0);
  ASSERT_EQ(i, y);
  ASSERT_EQ(dmdelpin(cmp(c), y), 0);
  EXPECT_EQ(dmcurs.cpin, -1);
  EXPECT_EQ(dmcurs.npin, -1);
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(cmppins(c), (std::vector<int>{x, z}));
  EXPECT_EQ(netpins(n), (std::vector<int>{x}));
  EXPECT_EQ(count(DBCPINS), npin - 1);
  ASSERT_EQ(dmdelpin(cmp(c), z), 0);
  ASSERT_EQ(dmdelpin(cmp(c), x), 0);
  EXPECT_EQ(cmp(c)->firstpin, -1);
  EXPECT_EQ(net(n)->firstpin, -1);
  EXPECT_TRUE(ccclean());
}

TEST_P(EditNets, DeleteNetLeavesItsPinsOnTheirComponents) {
  bulk();
  const int16_t c = bbcmp(-1, 0, 0, 1, 1), e = bbcmp(-1, 0, 0, 1, 1);
  const int16_t n = bbnet("GND"), keep = bbnet("VCC");
  const int16_t x = bbpin(c, "1", 0, 0, n), y = bbpin(e, "1", 0, 0, n), z = bbpin(c, "2", 0, 0, keep);
  bbitem(11, n, 3, {bbpoints(PETRACE, 4, 1), bbpoints(PETRACE, 30, 2)});
  bbitem(11, n, 5, {bbpoints(PEVIAS, 2, 3)});
  const int nnet = count(DBCNETS), nitm = count(DBCITEMS);
  ASSERT_EQ(dmdelnet(net(n)), 0);
  EXPECT_TRUE(ccclean());
  EXPECT_EQ(count(DBCNETS), nnet - 1);
  EXPECT_EQ(count(DBCITEMS), nitm - 2);
  for (int16_t p : {x, y}) {
    EXPECT_EQ(pin(p).pinnet, -1);
    EXPECT_EQ(pin(p).nxtnpin, -1);
  }
  EXPECT_EQ(cmppins(c), (std::vector<int>{x, z}));
  EXPECT_EQ(cmppins(e), (std::vector<int>{y}));
  EXPECT_EQ(pin(z).pinnet, keep);
  Netrec* gone = nullptr;
  EXPECT_EQ(dmgetnet(n, &gone), -99);
  EXPECT_EQ(dmdelnet(gone), -99);  // already deleted
  EXPECT_EQ(dmdelnps(net(keep)), 0);  // no pictures: nothing to do
}

// Unlinking a pin resets the net-pin walk standing on it and leaves the
// component-pin walk alone; deleting its net resets the net-pin walk too.
TEST_P(EditNets, UnlinkingAndNetDeletionResetOnlyTheNetPinWalk) {
  const int16_t c = bbcmp(-1, 0, 0, 1, 1);
  const int16_t n = bbnet("A");
  const int16_t x = bbpin(c, "1", 0, 0, n), y = bbpin(c, "2", 0, 0, n);
  int16_t i;
  Pinrec* p = nullptr;
  ASSERT_EQ(dm1stpin(DMSELCMP, cmp(c), nullptr, &i, &p), 0);
  ASSERT_EQ(i, x);
  ASSERT_EQ(dm1stpin(DMSELNET, nullptr, net(n), &i, &p), 0);
  ASSERT_EQ(i, y);
  ASSERT_EQ(dmunlpin(x), 0);  // the net walk stands on y: kept
  EXPECT_EQ(dmcurs.npin, y);
  EXPECT_EQ(dmcurs.cpin, x);
  ASSERT_EQ(dmnxtpin(DMSELCMP, cmp(c), nullptr, &i, &p), 0);
  ASSERT_EQ(i, y);  // the component walk now stands on y as well
  ASSERT_EQ(dmunlpin(y), 0);
  EXPECT_EQ(dmcurs.npin, -1);
  EXPECT_EQ(dmcurs.cpin, y);
  ASSERT_EQ(dmlnkpin(net(n), y), 0);
  ASSERT_EQ(dm1stpin(DMSELNET, nullptr, net(n), &i, &p), 0);
  ASSERT_EQ(i, y);
  ASSERT_EQ(dmdelnet(net(n)), 0);
  EXPECT_EQ(dmcurs.npin, -1);
  EXPECT_EQ(dmcurs.cpin, y);
  EXPECT_TRUE(ccclean());
}

INSTANTIATE_TEST_SUITE_P(Modes, EditNets, ::testing::ValuesIn(bbmodes()), bbmodename);

// ---- names -----------------------------------------------------------------

using EditNames = Bbboard;

TEST_F(EditNames, DefinitionNameItemLayout) {
  const int16_t a = bbcmp(-1, 0, 0, 1, 1);
  const int ndef = count(DBCDEFS);
  ASSERT_EQ(dmputdnm(cmp(a), "R1206"), 0);  // makes and links a definition
  EXPECT_EQ(count(DBCDEFS), ndef + 1);
  const int16_t d = cmp(a)->cmpdef;
  ASSERT_GT(d, 0);
  const Picrec it = item(dmdefptr(d)->namepic);
  EXPECT_EQ(it.pickind, 12);
  EXPECT_EQ(it.piclayer, 0);
  EXPECT_EQ(it.nblocks, 1);
  EXPECT_EQ(it.picowner, d);
  Pelword* w = nullptr;
  ASSERT_EQ(dmgetblk(it.firstblk, &w), 0);
  // (4 + 5) / 4 + 4 = 6 words: header, sequence 1, PENAME 0, "R120", "6\0\0\0", end.
  const Pelword want[] = {pw(PEBLKHD, 6), pw(PEBLKSEQ, 1), pw(PENAME, 0),
                          pw('R' | '1' << 8, '2' | '0' << 8), pw('6', 0), pw(PEBLKEND, dmdefptr(d)->namepic)};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(w[i].first, want[i].first) << i;
    EXPECT_EQ(w[i].second, want[i].second) << i;
  }
  char text[16];
  ASSERT_EQ(dmgetdnm(d, text, sizeof text), 0);
  EXPECT_STREQ(text, "R1206");
  EXPECT_TRUE(ccclean());

  // Renaming replaces the item; an empty text is refused.
  const int nitm = count(DBCITEMS);
  ASSERT_EQ(dmputdnm(cmp(a), "C0402X"), 0);
  EXPECT_EQ(count(DBCITEMS), nitm);
  ASSERT_EQ(dmgexnam(cmp(a), text, sizeof text), 0);
  EXPECT_STREQ(text, "C0402X");
  EXPECT_EQ(dmputdnm(cmp(a), ""), -99);
  EXPECT_TRUE(ccclean());

  ASSERT_EQ(dmdelnam(cmp(a), 12), 0);
  EXPECT_EQ(dmdefptr(d)->namepic, -1);
  EXPECT_EQ(dmgetdnm(d, text, sizeof text), -1);
  EXPECT_EQ(dmdelnam(cmp(a), 12), 0);  // none left
  EXPECT_EQ(count(DBCITEMS), nitm - 1);
  EXPECT_TRUE(ccclean());
}

TEST_F(EditNames, BoardNameIsTheFileName) {
  char text[64];
  ASSERT_EQ(dmputdnm(cmp(0), "x.pcb"), 0);
  ASSERT_EQ(dmgexnam(cmp(0), text, sizeof text), 0);
  EXPECT_STREQ(text, "x.pcb");
  EXPECT_EQ(dmdefptr(0)->namepic, -1);  // the board's definition is not named
  ASSERT_EQ(dmdelnam(cmp(0), 12), 0);
  EXPECT_EQ(dmgexnam(cmp(0), text, sizeof text), -1);
  EXPECT_TRUE(ccclean());
}

TEST_F(EditNames, ReferenceDesignatorItem) {
  const int16_t a = bbcmp(-1, 0, 0, 1, 1, "OLD");
  const int nitm = count(DBCITEMS);
  // PEREFDES, position (3, 4), placement, "R7" packed.
  Dmptnode* list = nullptr;
  for (Pelword w : {pw(PEREFDES, 0), pw(3, 4), pw(0x3200, 0x1b00), pw('R' << 8 | '7', 0)})
    ASSERT_EQ(dmaddpt(&list, w.first, w.second), 0);
  EXPECT_EQ(dmptcnam(cmp(a), 9, 5, list), -99);  // the list is shorter
  ASSERT_EQ(dmptcnam(cmp(a), 9, 4, list), 0);
  dmfrepts(&list);
  EXPECT_EQ(count(DBCITEMS), nitm);  // the old item went
  const Picrec it = item(cmp(a)->namepic);
  EXPECT_EQ(it.pickind, 16);
  EXPECT_EQ(it.piclayer, 9);
  EXPECT_EQ(it.picowner, a);
  EXPECT_EQ(it.nblocks, 1);
  char name[9];
  ASSERT_EQ(dmgacnam(cmp(a), name, sizeof name), 0);
  EXPECT_STREQ(name, "R7");
  int layer = 0, cnt = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dmgtcnam(cmp(a), &layer, &cnt, &w), 0);
  EXPECT_EQ(layer, 9);
  EXPECT_EQ(cnt, 4);
  EXPECT_EQ(w[-1].first, PEBLKSEQ);
  EXPECT_EQ(w[-1].second, 1);
  EXPECT_EQ(w[4].first, PEBLKEND);
  EXPECT_EQ(w[4].second, cmp(a)->namepic);
  EXPECT_TRUE(ccclean());
  ASSERT_EQ(dmdelnam(cmp(a), 16), 0);
  EXPECT_EQ(dmgacnam(cmp(a), name, sizeof name), -1);
  EXPECT_EQ(count(DBCITEMS), nitm - 1);
  EXPECT_TRUE(ccclean());
}

// ---- pictures --------------------------------------------------------------

using EditPictures = Bbtest;

TEST_P(EditPictures, NetPictureAdditionsAndBlockDeletion) {
  bulk();
  const int16_t n = bbnet("SIG");
  const Pelword a[] = {pw(PETRACE, 0x0a00), pw(1, 2), pw(3, 4)};
  // Layer 0 on a net without items: one well-formed item and block.
  ASSERT_EQ(dmadnpic(net(n), 3, a, 0), 0);
  EXPECT_TRUE(ccclean());
  const int16_t first = net(n)->firstpic;
  ASSERT_GE(first, 0);
  EXPECT_EQ(item(first).piclayer, 0);
  EXPECT_EQ(item(first).pickind, 11);
  EXPECT_EQ(item(first).picowner, n);
  EXPECT_EQ(bbblocks(first), (std::vector<Bbblock>{Bbblock(a, a + 3)}));

  // A second block on layer 0 goes in front of the first.
  const Pelword b[] = {pw(PEVIAS, 0), pw(9, 9)};
  ASSERT_EQ(dmadnpic(net(n), 2, b, 0), 0);
  EXPECT_EQ(net(n)->firstpic, first);
  EXPECT_EQ(item(first).nblocks, 2);
  EXPECT_EQ(bbblocks(first), (std::vector<Bbblock>{Bbblock(b, b + 2), Bbblock(a, a + 3)}));
  EXPECT_TRUE(ccclean());
  {
    Pelword* w = nullptr;
    ASSERT_EQ(dmgetblk(item(first).firstblk, &w), 0);
    EXPECT_EQ(w[1].second, 2);  // sequence: the item's block count
  }

  // A layer the net has no item on: a new item at the head of the chain.
  ASSERT_EQ(dmadnpic(net(n), 3, a, 5), 0);
  const int16_t head = net(n)->firstpic;
  EXPECT_NE(head, first);
  EXPECT_EQ(chain(head), (std::vector<int>{head, first}));
  EXPECT_EQ(item(head).piclayer, 5);
  EXPECT_TRUE(ccclean());

  // An item that already holds 0x7fff blocks refuses before anything changes.
  {
    Picrec* it = nullptr;
    ASSERT_EQ(dmgetpic(head, &it), 0);
    it->nblocks = 0x7fff;
    const std::vector<std::string> before = snapshot();
    EXPECT_EQ(dmadnpic(net(n), 3, a, 5), -99);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(dmgetpic(head, &it), 0);
    it->nblocks = 1;
  }
  EXPECT_EQ(dmadnpic(net(n), 0, a, 5), -99);

  // Deleting blocks: the first of two, then the only block with its item.
  int layer = 0, cnt = 0;
  Pelword* w = nullptr;
  const int16_t m = bbnet("OTHER");
  layer = 0;
  ASSERT_EQ(dm1snpic(net(n), DMDIRLYR, &layer, &cnt, &w), 0);
  EXPECT_EQ(dmdelnpb(net(m), w), -99);  // another net's block
  ASSERT_EQ(dmdelnpb(net(n), w), 0);
  EXPECT_EQ(dmcurs.netpic.item, -1);
  EXPECT_EQ(bbblocks(first), (std::vector<Bbblock>{Bbblock(a, a + 3)}));
  EXPECT_TRUE(ccclean());
  const int nitm = count(DBCITEMS);
  layer = 0;
  ASSERT_EQ(dm1snpic(net(n), DMDIRLYR, &layer, &cnt, &w), 0);
  ASSERT_EQ(dmdelnpb(net(n), w), 0);
  EXPECT_EQ(count(DBCITEMS), nitm - 1);
  EXPECT_EQ(chain(net(n)->firstpic), (std::vector<int>{head}));
  EXPECT_TRUE(ccclean());
}

TEST_P(EditPictures, DeleteTheMiddleBlockOfThree) {
  const int16_t n = bbnet("SIG");
  const Bbblock x = bbpoints(PETRACE, 3, 1), y = bbpoints(PETRACE, 20, 2), z = bbpoints(PETRACE, 5, 3);
  const int16_t it = bbitem(11, n, 2, {x, y, z});
  int layer = 0, cnt = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dm1snpic(net(n), DMDIRALL, &layer, &cnt, &w), 0);
  ASSERT_EQ(dmnxnpic(net(n), DMDIRALL, &layer, &cnt, &w), 0);
  ASSERT_EQ(cnt, static_cast<int>(y.size()));
  ASSERT_EQ(dmdelnpb(net(n), w), 0);
  EXPECT_EQ(bbblocks(it), (std::vector<Bbblock>{x, z}));
  EXPECT_TRUE(ccclean());
  ASSERT_EQ(dm1snpic(net(n), DMDIRALL, &layer, &cnt, &w), 0);  // the last block now
  ASSERT_EQ(dmnxnpic(net(n), DMDIRALL, &layer, &cnt, &w), 0);
  ASSERT_EQ(dmdelnpb(net(n), w), 0);
  EXPECT_EQ(bbblocks(it), (std::vector<Bbblock>{x}));
  EXPECT_TRUE(ccclean());
}

TEST_P(EditPictures, DefinitionPictureAdditions) {
  bulk();
  const int16_t a = bbcmp(-1, 0, 0, 1, 1);
  Dmptnode* list = nullptr;
  for (int i = 0; i < 20; i++) ASSERT_EQ(dmaddpt(&list, i, -i), 0);
  list->x = PEPOLY;  // the first node is the opcode word
  const int ndef = count(DBCDEFS);
  // No definition yet, layer 0, no items: a definition and one well-formed item.
  ASSERT_EQ(dmadcpic(cmp(a), 9, 20, list, 0), 0);
  EXPECT_EQ(count(DBCDEFS), ndef + 1);
  const int16_t d = cmp(a)->cmpdef;
  ASSERT_GT(d, 0);
  EXPECT_TRUE(ccclean());
  const int16_t i9 = dmdefptr(d)->firstpic;
  EXPECT_EQ(item(i9).pickind, 9);
  EXPECT_EQ(item(i9).picowner, d);
  ASSERT_EQ(bbblocks(i9).size(), 1u);
  EXPECT_EQ(bbblocks(i9)[0].size(), 20u);
  EXPECT_EQ(bbblocks(i9)[0][5].first, 5);

  // Another kind on the same layer: a new item, appended at the end.
  ASSERT_EQ(dmadcpic(cmp(a), 18, 3, list, 0), 0);
  // The same kind and layer again: a block in front of the item's blocks.
  ASSERT_EQ(dmadcpic(cmp(a), 9, 2, list, 0), 0);
  const std::vector<int> items = chain(dmdefptr(d)->firstpic);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], i9);
  EXPECT_EQ(item(items[1]).pickind, 18);
  ASSERT_EQ(bbblocks(i9).size(), 2u);
  EXPECT_EQ(bbblocks(i9)[0].size(), 2u);
  EXPECT_TRUE(ccclean());

  EXPECT_EQ(dmadcpic(cmp(a), 6, 2, list, 0), -99);
  EXPECT_EQ(dmadcpic(cmp(a), 9, 21, list, 0), -99);  // the list is shorter
  dmfrepts(&list);
}

TEST_P(EditPictures, ZapLayerDeletesTheFirstItemOnTheLayer) {
  bbitem(9, 0, 3, {bbpoints(PEWLINE, 2, 1)});
  const int16_t second = bbitem(10, 0, 7, {bbpoints(PEPOLY, 3, 2)});
  bbitem(18, 0, 3, {bbpoints(PEPOLY, 4, 3), bbpoints(PEPOLY, 30, 3)});
  const int16_t last = chain(dmdefptr(0)->firstpic).back();
  const int nitm = count(DBCITEMS);
  ASSERT_EQ(dmzaplyr(3), 0);
  EXPECT_EQ(chain(dmdefptr(0)->firstpic), (std::vector<int>{second, last}));
  EXPECT_TRUE(ccclean());
  ASSERT_EQ(dmzaplyr(3), 0);
  EXPECT_EQ(chain(dmdefptr(0)->firstpic), (std::vector<int>{second}));
  EXPECT_EQ(dmzaplyr(3), -1);
  EXPECT_EQ(count(DBCITEMS), nitm - 2);
  EXPECT_TRUE(ccclean());
  cmp(0)->cmpdef = -1;
  EXPECT_EQ(dmzaplyr(7), -1);
  cmp(0)->cmpdef = 0;
}

TEST_P(EditPictures, CopyItemsRefusals) {
  const int16_t a = bbcmp(-1, 0, 0, 1, 1), b = bbcmp(-1, 0, 0, 1, 1);
  bbitem(6, a, 126, {bbpoints(PEATTR, 3, 1)});
  EXPECT_EQ(dmcpyits(7, cmp(b), cmp(a)), 0);
  EXPECT_EQ(dmcpyits(8, cmp(b), cmp(a)), 0);
  EXPECT_EQ(cmp(b)->firstpic, -1);
  EXPECT_EQ(dmcpyits(9, cmp(b), cmp(a)), -99);
  EXPECT_EQ(dmcpyits(6, cmp(a), cmp(a)), -99);
  ASSERT_EQ(dmcpyits(6, cmp(b), cmp(a)), 0);
  EXPECT_EQ(bbblocks(cmp(b)->firstpic), bbblocks(cmp(a)->firstpic));
  EXPECT_TRUE(ccclean());
}

// A copy that fails part-way (the source's second item leads to no block)
// leaves the target's own chain in place and nothing of the copy behind.
TEST_P(EditPictures, FailedItemCopyKeepsTheTargetsChain) {
  const int16_t a = bbcmp(-1, 0, 0, 1, 1), b = bbcmp(-1, 0, 0, 1, 1);
  bbitem(6, a, 126, {bbpoints(PEATTR, 3, 1)});
  const int16_t second = bbitem(6, a, 21, {bbpoints(PEATTR, 4, 2), bbpoints(PEATTR, 2, 3)});
  const int16_t own = bbitem(6, b, 19, {bbpoints(PEATTR, 2, 9)});
  const int nitm = count(DBCITEMS);
  Picrec* it = nullptr;
  ASSERT_EQ(dmgetpic(second, &it), 0);
  const int16_t keep = it->firstblk;
  it->firstblk = 30000;
  EXPECT_EQ(dmcpyits(6, cmp(b), cmp(a)), -99);
  EXPECT_EQ(cmp(b)->firstpic, own);
  EXPECT_EQ(count(DBCITEMS), nitm);
  ASSERT_EQ(dmgetpic(second, &it), 0);
  it->firstblk = keep;
  EXPECT_TRUE(ccclean());
}

INSTANTIATE_TEST_SUITE_P(Modes, EditPictures, ::testing::ValuesIn(bbmodes()), bbmodename);

}  // namespace

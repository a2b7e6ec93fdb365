// The record store: record layouts against bytes assembled at the documented
// offsets, defaults of new records, free lists, capacities per memory mode,
// walks, fetch modes and the selfidx accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boarddb/records.h"
#include "vmfixture.h"

namespace {

using namespace vmtest;

// ---- layouts: bytes at the documented offsets read back through the structs

TEST(RecordLayout, PinBytes) {
  uint8_t b[30];
  // The literal gives U, 1, 2, a NUL and four blanks. These are exactly the 8 bytes copied, so the
  // compiler's closing NUL stays out.
  std::memcpy(b, "U12\0    ", 8);
  put16(b, 8, -120);
  put16(b, 10, 0x7fff);
  // Values above 0x7F, such as 0xA1, would read back negative from a signed byte field and fail
  // the comparisons below.
  b[12] = 0x02; b[13] = 0xA1; b[14] = 7; b[15] = 3; b[16] = 0xB2; b[17] = 0xC3;
  put16(b, 18, 41);
  put16(b, 20, -1);
  put16(b, 22, 5);
  put16(b, 24, 300);
  put16(b, 26, -1);
  // Index 9 with the top bit set, the form a deleted record has. As int16_t it is -32759.
  put16(b, 28, 0x8009);
  Pinrec r;
  // The copy takes sizeof r bytes from a 30-byte array, so the struct must carry no padding. Going
  // through memcpy also avoids reading an unaligned buffer through a struct pointer.
  std::memcpy(&r, b, sizeof r);
  // memcmp also compares the blanks after the NUL, where a string compare would stop.
  EXPECT_EQ(0, std::memcmp(r.pinname, "U12\0    ", 8));
  EXPECT_EQ(-120, r.pinx);
  EXPECT_EQ(0x7fff, r.piny);
  EXPECT_EQ(0x02, r.pinflags);
  EXPECT_EQ(0xA1, r.pinres13);
  EXPECT_EQ(7, r.pintype);
  EXPECT_EQ(3, r.pinlayer);
  EXPECT_EQ(0xB2, r.pinres16);
  EXPECT_EQ(0xC3, r.pinres17);
  EXPECT_EQ(41, r.pinnet);
  EXPECT_EQ(-1, r.nxtnpin);
  EXPECT_EQ(5, r.pincmp);
  EXPECT_EQ(300, r.nxtcpin);
  EXPECT_EQ(-1, r.pinres26);
  EXPECT_EQ(static_cast<int16_t>(0x8009), r.selfidx);
}

TEST(RecordLayout, ItemBytes) {
  uint8_t b[16];
  put16(b, 0, 77);
  // The low byte comes first, so these read as 0x92345678, a negative int32_t. Default alignment
  // would move the field from offset 2 to 4; the 16-byte layout therefore holds only for a packed
  // struct.
  b[2] = 0x78; b[3] = 0x56; b[4] = 0x34; b[5] = 0x92;  // dataoff, unaligned
  b[6] = 12; b[7] = 16;
  put16(b, 8, 3);
  put16(b, 10, 699);
  put16(b, 12, -1);
  put16(b, 14, 4);
  Picrec r;
  std::memcpy(&r, b, sizeof r);
  EXPECT_EQ(77, r.firstblk);
  EXPECT_EQ(static_cast<int32_t>(0x92345678), r.dataoff);
  EXPECT_EQ(12, r.piclayer);
  EXPECT_EQ(16, r.pickind);
  EXPECT_EQ(3, r.nblocks);
  EXPECT_EQ(699, r.picowner);
  EXPECT_EQ(-1, r.nxtpic);
  EXPECT_EQ(4, r.selfidx);
}

TEST(RecordLayout, PieceBytes) {
  uint8_t b[66];
  put16(b, 0, -1);
  put16(b, 2, 31);
  put16(b, 4, 15);
  // Pair w lies at 6 + 4w and 8 + 4w. The last one, w = 14, takes offsets 62 and 64 and ends
  // exactly at byte 66.
  for (int w = 0; w < 15; w++) {
    put16(b, 6 + 4 * w, 0x8003 + w);
    put16(b, 8 + 4 * w, -w);
  }
  Blkrec r;
  std::memcpy(&r, b, sizeof r);
  EXPECT_EQ(-1, r.next);
  EXPECT_EQ(31, r.selfidx);
  EXPECT_EQ(15, r.count);
  for (int w = 0; w < 15; w++) {
    EXPECT_EQ(static_cast<int16_t>(0x8003 + w), r.words[w].first);
    EXPECT_EQ(-w, r.words[w].second);
  }
}

TEST(RecordLayout, NetBytes) {
  uint8_t b[26];
  std::memcpy(b, "GND\0    ", 8);
  b[8] = 0x11; b[9] = 0x22;
  put16(b, 10, 9);
  put16(b, 12, 10);
  put16(b, 14, -500);
  put16(b, 16, -600);
  put16(b, 18, 700);
  put16(b, 20, 800);
  put16(b, 22, -1);
  put16(b, 24, 2499);
  Netrec r;
  std::memcpy(&r, b, sizeof r);
  EXPECT_EQ(0, std::memcmp(r.netname, "GND\0    ", 8));
  EXPECT_EQ(0x11, r.netres8);
  EXPECT_EQ(0x22, r.netres9);
  EXPECT_EQ(9, r.firstpic);
  EXPECT_EQ(10, r.firstpin);
  EXPECT_EQ(-500, r.xmin);
  EXPECT_EQ(-600, r.ymin);
  EXPECT_EQ(700, r.xmax);
  EXPECT_EQ(800, r.ymax);
  EXPECT_EQ(-1, r.netres22);
  EXPECT_EQ(2499, r.selfidx);
}

TEST(RecordLayout, ComponentAndDefinitionBytes) {
  uint8_t b[20];
  // Six words at offsets 0 to 10 get -1, 99, 199, 299, 399 and 499, so two swapped fields cannot
  // both match.
  for (int i = 0; i < 6; i++) put16(b, 2 * i, 100 * i - 1);
  b[12] = 0x80; b[13] = 9;
  put16(b, 14, 14);
  put16(b, 16, 16);
  put16(b, 18, 18);
  Cmprec c;
  std::memcpy(&c, b, sizeof c);
  EXPECT_EQ(-1, c.namepic);
  EXPECT_EQ(99, c.cmpdef);
  EXPECT_EQ(199, c.cmpx1);
  EXPECT_EQ(299, c.cmpy1);
  EXPECT_EQ(399, c.cmpx2);
  EXPECT_EQ(499, c.cmpy2);
  EXPECT_EQ(0x80, c.cmpflags);
  EXPECT_EQ(9, c.orient);
  EXPECT_EQ(14, c.firstpin);
  EXPECT_EQ(16, c.firstpic);
  EXPECT_EQ(18, c.selfidx);

  // Definitions are 20 bytes too, so the buffer is used again. The writes below cover all 20 bytes
  // and nothing of the component remains.
  put16(b, 0, 255);
  put16(b, 2, 150);
  put16(b, 4, 50);
  b[6] = 0x0B; b[7] = 45;
  put16(b, 8, 8);
  put16(b, 10, 10);
  put16(b, 12, 12);
  put16(b, 14, 0x8001);
  put16(b, 16, -7);
  put16(b, 18, 3);
  Defrec d;
  std::memcpy(&d, b, sizeof d);
  EXPECT_EQ(255, d.defattr);
  EXPECT_EQ(150, d.xscale);
  EXPECT_EQ(50, d.yscale);
  EXPECT_EQ(0x0B, d.defflags);
  EXPECT_EQ(45, d.defkind);
  EXPECT_EQ(8, d.namepic);
  EXPECT_EQ(10, d.firstpic);
  EXPECT_EQ(12, d.parmpic);
  EXPECT_EQ(static_cast<int16_t>(0x8001), d.originx);
  EXPECT_EQ(-7, d.originy);
  EXPECT_EQ(3, d.selfidx);
}

TEST(RecordLayout, SelfIndexAtEachTypesOffset) {
  const int off[6] = {28, 14, 2, 24, 18, 18};
  for (int t = 0; t < 6; t++) {
    SCOPED_TRACE(t);
    // The 0xEE filler shows up a setter that touches a byte outside the two of the index.
    std::vector<uint8_t> b(static_cast<size_t>(dmrecsiz[t]), 0xEE);
    ASSERT_EQ(0, dmsetsix(t, b.data(), 0x1234));
    for (int i = 0; i < dmrecsiz[t]; i++) {
      const uint8_t want = i == off[t] ? 0x34 : i == off[t] + 1 ? 0x12 : 0xEE;
      EXPECT_EQ(want, b[static_cast<size_t>(i)]) << "byte " << i;
    }
    EXPECT_EQ(0x1234, dmgetsix(t, b.data()));
    // The marked index is written past the setter to show that the getter hands it back as stored,
    // negative, and does not strip the mark to give 5.
    put16(b.data(), off[t], 0x8005);
    EXPECT_EQ(static_cast<int16_t>(0x8005), dmgetsix(t, b.data()));
    EXPECT_EQ(-1, dmgetsix(t, nullptr));
  }
  // Type 6 is one past the last type. The getter has only -1 to report a bad type or a null
  // record, while the setter returns -99.
  uint8_t b[66] = {};
  EXPECT_EQ(-1, dmgetsix(6, b));
  EXPECT_EQ(-99, dmsetsix(6, b, 1));
  EXPECT_EQ(-1, dmgetsix(-1, b));
  EXPECT_EQ(-99, dmsetsix(0, nullptr, 1));
}

TEST(RecordLayout, CopiesCarryEveryByte) {
  uint8_t src[80], dst[80];
  // The factor 7 is odd, so the 80 values are all different modulo 256 and a copy shifted by some
  // bytes cannot pass.
  for (int i = 0; i < 80; i++) src[i] = static_cast<uint8_t>(i * 7 + 1);
  for (int t = 0; t < 6; t++) {
    std::memset(dst, 0, sizeof dst);
    ASSERT_EQ(0, dmcpyrec(t, dst, src));
    EXPECT_EQ(0, std::memcmp(dst, src, static_cast<size_t>(dmrecsiz[t])));
    // The byte just after the record must still be 0, or the copy ran past the record's size.
    EXPECT_EQ(0, dst[dmrecsiz[t]]);
  }
  // Overlapping copy.
  uint8_t ov[40];
  for (int i = 0; i < 40; i++) ov[i] = static_cast<uint8_t>(i);
  // The target starts 4 bytes above the source. A plain ascending byte copy would overwrite ov[4]
  // before reading it and repeat the first four bytes.
  ASSERT_EQ(0, dmcpyrec(DMPIN, ov + 4, ov));
  for (int i = 0; i < 30; i++) EXPECT_EQ(i, ov[4 + i]);
  EXPECT_EQ(-99, dmcpyrec(6, dst, src));

  Picrec a, b;
  std::memcpy(&a, src, sizeof a);
  std::memset(&b, 0, sizeof b);
  ASSERT_EQ(0, dmcpyitm(&b, &a));
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
  Pinrec p, q;
  std::memcpy(&p, src, sizeof p);
  std::memset(&q, 0, sizeof q);
  ASSERT_EQ(0, dmcpypin(&q, &p));
  EXPECT_EQ(0, std::memcmp(&p, &q, sizeof p));
  EXPECT_EQ(-99, dmcpyitm(nullptr, &a));
  EXPECT_EQ(-99, dmcpyitm(&b, nullptr));
  EXPECT_EQ(-99, dmcpypin(nullptr, &p));
}

TEST(RecordMode, SetModeReturnsThePreviousMode) {
  EXPECT_EQ(0, dmsetmod(1));
  // The inner call returns the read-only mode it found, and the outer call sets that value again.
  // A returned mode can thus be passed straight back to restore it.
  EXPECT_NE(0, dmsetmod(dmsetmod(1)));  // restores read-only and reports it
  EXPECT_NE(0, dmsetmod(0));
  // Ends in mode 0. The mode outlives a single call, so leaving it at 1 could reach code that runs
  // later.
  EXPECT_EQ(0, dmsetmod(0));
}

// ---- the store, in both memory modes ---------------------------------------

using RecordStore = VmMode;

TEST_P(RecordStore, NewRecordsCarryTheirDefaults) {
  ASSERT_EQ(0, vminit(0));
  Cmprec* c = nullptr;
  ASSERT_EQ(0, dmnewcmp(&c));
  ASSERT_NE(nullptr, c);
  // In field order: namepic and cmpdef -1, four coordinates 0, flags and orient 0, firstpin and
  // firstpic -1, selfidx 0.
  const uint8_t cmp[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(0, std::memcmp(c, cmp, 20));
  Defrec* d = nullptr;
  ASSERT_EQ(0, dmnewdef(&d));
  // defattr is 255, both scales are 100, the three item links are -1, and both origin words are
  // 0x8001, which is -32767.
  const uint8_t def[20] = {255, 0, 100, 0, 100, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x80, 0x01, 0x80, 0, 0};
  EXPECT_EQ(0, std::memcmp(d, def, 20));
  ASSERT_EQ(0, dmnewcmp(&c));
  EXPECT_EQ(1, c->selfidx);
  EXPECT_EQ(2, dbcget(DBCCMPS));
  EXPECT_EQ(1, dbcget(DBCDEFS));

  // The start value -5 shows that the 0 expected below was really stored by the call.
  int16_t it = -5;
  ASSERT_EQ(0, dmnewitm(&it));
  EXPECT_EQ(0, it);
  Picrec* p = nullptr;
  ASSERT_EQ(0, dmgetpic(it, &p));
  // The links firstblk, picowner and nxtpic start at -1, and the rest, including slot number 0, is
  // zero.
  const uint8_t itm[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(0, std::memcmp(p, itm, 16));
  EXPECT_EQ(1, dbcget(DBCITEMS));

  // A piece reads as a block of 0 words; pieces are not counted.
  int16_t blk = -5;
  ASSERT_EQ(0, dmallblk(&blk));
  void* v = nullptr;
  ASSERT_EQ(0, dmgetrec(DMBLK, blk, &v));
  EXPECT_EQ(-1, get16(v, 0));
  EXPECT_EQ(0, get16(v, 2));
  EXPECT_EQ(0, get16(v, 4));
  EXPECT_EQ(0, get16(v, 8));
  EXPECT_EQ(0, dbcget(DBCPINS));
}

TEST_P(RecordStore, FreeListIsLastFreedFirstAndLinksThroughTheFirstWord) {
  ASSERT_EQ(0, vminit(0));
  for (int i = 0; i < 10; i++) {
    int16_t idx;
    ASSERT_EQ(0, dmallpin(&idx));
    ASSERT_EQ(i, idx);
    Pinrec* p;
    ASSERT_EQ(0, dmgetpin(idx, &p));
    // Fills the bytes that the free list will use for its link, so the checks below can tell how
    // much of the record freeing overwrites.
    std::memcpy(p->pinname, "ABCDEFGH", 8);
  }
  ASSERT_EQ(0, dmfrepin(3));
  ASSERT_EQ(0, dmfrepin(7));
  void* v;
  ASSERT_EQ(0, dmgetrec(DMPIN, 3, &v));
  EXPECT_EQ(-1, get16(v, 0));  // the head before it: none
  // Only "AB" gave way to the link word; the remainder of the name is untouched.
  EXPECT_EQ(0, std::memcmp(static_cast<char*>(v) + 2, "CDEFGH", 6));
  // Freeing sets the top bit of the self index and keeps the slot number: 3 becomes 0x8003.
  EXPECT_EQ(static_cast<int16_t>(0x8003), get16(v, 28));
  ASSERT_EQ(0, dmgetrec(DMPIN, 7, &v));
  EXPECT_EQ(3, get16(v, 0));
  EXPECT_EQ(static_cast<int16_t>(0x8007), get16(v, 28));

  // A deleted record: the generic fetch delivers it, the typed one says -99
  // and still hands over the pointer.
  Pinrec* p = nullptr;
  EXPECT_EQ(-99, dmgetpin(7, &p));
  EXPECT_EQ(v, p);

  int16_t a, b, c;
  // The list runs 7, 3, end. Two allocations empty it and the third takes the first slot never
  // used, 10.
  ASSERT_EQ(0, dmallpin(&a));
  ASSERT_EQ(0, dmallpin(&b));
  ASSERT_EQ(0, dmallpin(&c));
  EXPECT_EQ(7, a);
  EXPECT_EQ(3, b);
  EXPECT_EQ(10, c);
  // The typed fetch succeeds again, so allocation has cleared the deleted mark.
  ASSERT_EQ(0, dmgetpin(3, &p));
  EXPECT_EQ(3, p->selfidx);
}

TEST_P(RecordStore, FreeingAFreeSlotIsRefusedAndNoSlotIsHandedOutTwice) {
  ASSERT_EQ(0, vminit(0));
  for (int t = 0; t < 6; t++) {
    SCOPED_TRACE(t);
    int16_t idx;
    for (int i = 0; i < 4; i++) ASSERT_EQ(0, dmallrec(t, &idx));
    ASSERT_EQ(0, dmfrerec(t, 2));
    // Had the second free put slot 2 on the list again, both x and y below would be 2.
    EXPECT_EQ(-99, dmfrerec(t, 2));
    EXPECT_EQ(-99, dmfrerec(t, 4));   // beyond the slots in use
    EXPECT_EQ(-99, dmfrerec(t, -1));
    int16_t x, y;
    ASSERT_EQ(0, dmallrec(t, &x));
    ASSERT_EQ(0, dmallrec(t, &y));
    EXPECT_EQ(2, x);
    EXPECT_EQ(4, y);
  }
  // A freed record whose link was written over: the damaged list is dropped
  // rather than followed into a live slot.
  ASSERT_EQ(0, dmfrepin(1));
  void* v;
  ASSERT_EQ(0, dmgetrec(DMPIN, 1, &v));
  put16(v, 0, 0);  // now "links" to live pin 0
  int16_t x, y;
  ASSERT_EQ(0, dmallpin(&x));
  EXPECT_EQ(1, x);
  // Following the overwritten link would hand out live pin 0. The store goes on with the first
  // unused slot, 5.
  ASSERT_EQ(0, dmallpin(&y));
  EXPECT_EQ(5, y);
}

TEST_P(RecordStore, ArrayCapacitiesFollowTheMemoryMode) {
  ASSERT_EQ(0, vminit(0));
  const int cmps = ems() ? 1500 : 700;
  EXPECT_EQ(cmps, dbcget(DBCCMPCAP));
  EXPECT_EQ(400, dbcget(DBCDEFCAP));
  EXPECT_EQ(2500, dbcget(DBCNETCAP));
  int16_t idx;
  for (int i = 0; i < cmps; i++) ASSERT_EQ(0, dmallcmp(&idx));
  EXPECT_EQ(cmps - 1, idx);
  EXPECT_EQ(-99, dmallcmp(&idx));
  // A refused allocation also sets the index to -1, so the caller does not keep the last good one.
  EXPECT_EQ(-1, idx);
  EXPECT_EQ(cmps, dmtctl[DMCMP].used);
  for (int i = 0; i < 400; i++) ASSERT_EQ(0, dmalldef(&idx));
  EXPECT_EQ(-99, dmalldef(&idx));
  EXPECT_EQ(400, dmtctl[DMDEF].used);
  // A freed slot can still be had at the limit.
  ASSERT_EQ(0, dmfrecmp(5));
  ASSERT_EQ(0, dmallcmp(&idx));
  EXPECT_EQ(5, idx);
}

TEST_P(RecordStore, PagedTypesStopAtIndex32766) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  for (int t = 0; t < 4; t++) {
    SCOPED_TRACE(t);
    int16_t idx = -1;
    // Slots 0 to 32766 are allowed. Slot 32767 with the deleted mark would be 0xFFFF, the same as
    // -1 for no record.
    for (int i = 0; i < 32767; i++) {
      ASSERT_EQ(0, dmallrec(t, &idx)) << i;
      // Scatter a mark across the pages so the swap file must carry them.
      if (i % 97 == 0) {
        void* v;
        ASSERT_EQ(0, dmgetrec(t, i, &v));
        // The first word is the self index in none of the four paged types, so the mark and the
        // index can both be checked on the way back.
        put16(v, 0, i);
      }
    }
    EXPECT_EQ(32766, idx);
    EXPECT_EQ(-99, dmallrec(t, &idx));
    EXPECT_EQ(32767, dmtctl[t].used);
    for (int i = 0; i < 32767; i += 97) {
      void* v;
      ASSERT_EQ(0, dmgetrec(t, i, &v));
      ASSERT_EQ(i, get16(v, 0));
      ASSERT_EQ(i, dmgetsix(t, v));
    }
  }
}

TEST_P(RecordStore, FetchOutsideTheSlotsInUse) {
  ASSERT_EQ(0, vminit(0));
  for (int t = 0; t < 6; t++) {
    SCOPED_TRACE(t);
    // A non-null start value proves that the failed fetch itself clears the pointer.
    void* v = &v;
    EXPECT_EQ(-1, dmgetrec(t, 0, &v));
    EXPECT_EQ(nullptr, v);
    int16_t idx;
    ASSERT_EQ(0, dmallrec(t, &idx));
    ASSERT_EQ(0, dmallrec(t, &idx));
    v = &v;
    EXPECT_EQ(-1, dmgetrec(t, 2, &v));
    EXPECT_EQ(nullptr, v);
    EXPECT_EQ(-1, dmgetrec(t, -1, &v));
    EXPECT_EQ(-1, dmgetrec(t, 40000, &v));
    // An index out of range gives -99 here, but -1 from the fetch.
    EXPECT_EQ(-99, dmdirty(t, 2));
    EXPECT_EQ(0, dmdirty(t, 1));
    ASSERT_EQ(0, dmfrerec(t, 1));
    // Slot 1 is freed but still below used, and the generic fetch tests only the range.
    EXPECT_EQ(0, dmgetrec(t, 1, &v));
    EXPECT_NE(nullptr, v);
  }
  Cmprec* c = nullptr;
  // The loop above left component slot 1 deleted and slot 0 live; definitions are in the same
  // state.
  EXPECT_EQ(-99, dmgetcmp(1, &c));
  EXPECT_NE(nullptr, c);
  EXPECT_EQ(nullptr, dmdefptr(2));
  EXPECT_NE(nullptr, dmdefptr(0));
  void* v = &v;
  // A bad type is an error, -99, unlike the -1 for a bad index.
  EXPECT_EQ(-99, dmgetrec(6, 0, &v));
  EXPECT_EQ(nullptr, v);
}

TEST_P(RecordStore, WalksSkipDeletedSlots) {
  ASSERT_EQ(0, vminit(0));
  for (int t = 0; t < 6; t++) {
    SCOPED_TRACE(t);
    int16_t idx;
    for (int i = 0; i < 6; i++) ASSERT_EQ(0, dmallrec(t, &idx));
    // Leaves only 1 and 4 live, with gaps at the start, in the middle and at the end of the slots.
    ASSERT_EQ(0, dmfrerec(t, 0));
    ASSERT_EQ(0, dmfrerec(t, 2));
    ASSERT_EQ(0, dmfrerec(t, 3));
    ASSERT_EQ(0, dmfrerec(t, 5));
    std::vector<int> seen;
    void* v = nullptr;
    // The walk keeps no cursor on the caller's side: v is both the record just delivered and the
    // place to go on from.
    for (int rc = dm1strec(t, &v); rc == 0; rc = dmnxtrec(t, &v)) seen.push_back(dmgetsix(t, v));
    EXPECT_EQ((std::vector<int>{1, 4}), seen);
    EXPECT_EQ(nullptr, v);
    // From the last live record: the end.
    ASSERT_EQ(0, dmgetrec(t, 4, &v));
    EXPECT_EQ(-1, dmnxtrec(t, &v));
    EXPECT_EQ(nullptr, v);
    // A record deleted during the walk: the walk goes on after its slot.
    ASSERT_EQ(0, dmgetrec(t, 1, &v));
    ASSERT_EQ(0, dmfrerec(t, 1));
    // The record at v now carries 0x8001 as its index, and the walk must still take it as slot 1
    // to reach 4.
    ASSERT_EQ(0, dmnxtrec(t, &v));
    EXPECT_EQ(4, dmgetsix(t, v));
    ASSERT_EQ(0, dmfrerec(t, 4));
    EXPECT_EQ(-1, dm1strec(t, &v));
    EXPECT_EQ(nullptr, v);
  }
}

TEST_P(RecordStore, ReadOnlyFetchesLeaveThePageClean) {
  smallring();
  ASSERT_EQ(0, vminit(0));
  const int per = dmtctl[DMPIN].perpage;
  const int n = per * 12;  // twice the ring
  int16_t idx;
  for (int i = 0; i < n; i++) ASSERT_EQ(0, dmallpin(&idx));
  // Touches one pin on each of pages 1 to 11. That is more pages than the ring has buffers, so
  // page 0 is pushed out.
  auto pushout = [&] {
    for (int i = per; i < n; i += per) {
      Pinrec* q;
      ASSERT_EQ(0, dmgetpin(i, &q));
    }
  };
  auto pinxof = [&](int i) {
    pushout();
    Pinrec* q;
    // EXPECT is needed here because ASSERT returns without a value, which a lambda returning pinx
    // cannot do.
    EXPECT_EQ(0, dmgetpin(i, &q));
    return q->pinx;
  };
  Pinrec* p;
  ASSERT_EQ(0, dmgetpin(0, &p));
  // No explicit mark is needed: in the normal mode the fetch itself marks the page dirty.
  p->pinx = 11;
  EXPECT_EQ(11, pinxof(0));

  EXPECT_EQ(0, dmsetmod(1));
  pushout();  // page 0 leaves memory while still dirty from the fetch above
  ASSERT_EQ(0, dmgetpin(0, &p));
  p->pinx = 22;  // not marked: lost when the page leaves memory
  EXPECT_EQ(11, pinxof(0));
  ASSERT_EQ(0, dmgetpin(0, &p));
  p->pinx = 33;
  // The mark must come while the page is still in memory, before another pin fetch can push it out
  // and lose the 33.
  ASSERT_EQ(0, dmdirpin(0));
  EXPECT_EQ(33, pinxof(0));
  // Allocation and freeing mark the page even in read-only mode.
  ASSERT_EQ(0, dmfrepin(1));
  pushout();
  void* v;
  ASSERT_EQ(0, dmgetrec(DMPIN, 1, &v));
  EXPECT_EQ(static_cast<int16_t>(0x8001), dmgetsix(DMPIN, v));
  ASSERT_EQ(0, dmallpin(&idx));
  EXPECT_EQ(1, idx);
  pushout();
  ASSERT_EQ(0, dmgetrec(DMPIN, 1, &v));
  EXPECT_EQ(1, dmgetsix(DMPIN, v));
  // Back to the normal mode; the nonzero result confirms that read-only was on until now.
  EXPECT_NE(0, dmsetmod(0));
}

TEST_P(RecordStore, ArraysCannotBeMadeMeansNoStart) {
  pftestfailalloc(0);
  EXPECT_EQ(-99, vminit(0));
  pftestfailalloc(-1);
  int16_t idx;
  // Without a successful start both array and paged types refuse to allocate.
  EXPECT_EQ(-99, dmallcmp(&idx));
  EXPECT_EQ(-99, dmallpin(&idx));
  // The failed start leaves nothing behind that hinders a second one.
  ASSERT_EQ(0, vminit(0));
  EXPECT_EQ(0, dmallcmp(&idx));
}

// Runs the store tests once per memory mode. Tests that depend on the mode ask ems() for the
// values to expect.
INSTANTIATE_TEST_SUITE_P(Modes, RecordStore, ::testing::Values(Mode::ems, Mode::conv), modename);

}  // namespace

// Tests of the point-list conversion: marker handling and record counts on
// lists assembled word by word, the bound on a list without its end marker,
// shapes that run across linked blocks of a real board, the rotation factor
// and its truncation, moves, extents and the aperture list.
#include "geometry/cmconv.h"

#include <gtest/gtest.h>

#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/orient.h"
#include "boarddb/records.h"
#include "support/boardbuilder.h"
#include "support/msstatus.h"

namespace {

Pelword W(int a, int b) { return {int16_t(a), int16_t(b)}; }
Pelword M(int16_t opc, int parm = 0) { return {opc, int16_t(parm)}; }

struct Conv {
  Agnode* list = nullptr;
  int count = -1;
  Cmplpos pos{};
  int rc = 0;
  Conv(const std::vector<Pelword>& w, int orient = 0) {
    rc = cmppl2pl(w.data(), int(w.size()), orient, &list, &count, &pos);
  }
  ~Conv() { agfrplls(list); }
  std::vector<const Agnode*> nodes() const {
    std::vector<const Agnode*> v;
    for (const Agnode* n = list; n; n = n->next) v.push_back(n);
    return v;
  }
};

std::vector<int16_t> pts(const Agnode* n) {
  int k = n->type == PECIVOID || n->type == PECIRCLE ? 1 : n->count;
  return std::vector<int16_t>(n->points, n->points + 2 * k);
}

TEST(Cmppl2pl, OnePolygonClosedByShapeEnd) {
  Conv c({W(0, 0), W(10, 0), W(10, 10), W(0, 10), M(PESHPEND), W(99, 99)});
  ASSERT_EQ(c.rc, 0);
  ASSERT_EQ(c.nodes().size(), 1u);
  EXPECT_EQ(c.list->type, PEPOLY);
  EXPECT_EQ(c.list->count, 4);
  EXPECT_EQ(pts(c.list), (std::vector<int16_t>{0, 0, 10, 0, 10, 10, 0, 10}));
  EXPECT_EQ(c.list->xmax, 10);
  EXPECT_EQ(c.list->ymax, 10);
  EXPECT_EQ(c.count, 5);
  EXPECT_EQ(c.pos.links, 0);
  EXPECT_EQ(c.pos.next, 5);
}

TEST(Cmppl2pl, OutlineWithVoidsCountsEveryMarker) {
  Conv c({W(0, 0), W(100, 0), W(100, 100), W(0, 100),
          M(PEPGVOID), W(10, 10), W(20, 10), W(15, 20),
          M(PECIVOID), W(50, 50), W(5, 777), W(70, 70), W(8, -1),
          M(PESHPEND)});
  ASSERT_EQ(c.rc, 0);
  auto n = c.nodes();
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0]->type, PEPOLY);
  EXPECT_EQ(n[1]->type, PEPGVOID);
  EXPECT_EQ(n[1]->count, 3);
  EXPECT_EQ(n[2]->type, PECIVOID);
  EXPECT_EQ(n[2]->count, 5);
  EXPECT_EQ(pts(n[2]), (std::vector<int16_t>{50, 50}));
  EXPECT_EQ(n[2]->xmin, 45);
  EXPECT_EQ(n[3]->count, 8);
  EXPECT_EQ(n[3]->ymax, 78);
  EXPECT_EQ(c.count, 4 + 1 + 3 + 1 + 4 + 1);
  EXPECT_EQ(agchkpg(c.list), 0);
}

TEST(Cmppl2pl, MarkerKindsAndEnds) {
  {  // the list's end is not counted
    Conv c({W(0, 0), W(5, 0), W(5, 5), M(PEBLKEND, 12)});
    EXPECT_EQ(c.rc, 0);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.pos.next, 3);
  }
  {  // the second polygon type, then circle voids, then another void ring
    Conv c({W(0, 0), W(9, 0), W(9, 9), M(PEPOLY2), W(1, 1), W(2, 1), W(2, 2),
            M(PECIVOID), W(5, 5), W(1, 0), M(PEPGVOID), W(3, 3), W(4, 3), W(4, 4), M(PESHPEND)});
    ASSERT_EQ(c.rc, 0);
    auto n = c.nodes();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[1]->type, PEPOLY2);
    EXPECT_EQ(n[2]->type, PECIVOID);
    EXPECT_EQ(n[3]->type, PEPGVOID);
    EXPECT_EQ(c.count, 3 + 1 + 3 + 1 + 2 + 1 + 3 + 1);
  }
  {  // a marker straight away gives a node with no points
    Conv c({M(PEPGVOID), W(1, 1), W(2, 1), W(2, 2), M(PESHPEND)});
    ASSERT_EQ(c.rc, 0);
    auto n = c.nodes();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0]->type, PEPOLY);
    EXPECT_EQ(n[0]->count, 0);
    EXPECT_EQ(n[0]->points, nullptr);
    EXPECT_EQ(c.count, 5);
  }
  {  // an unknown marker
    Conv c({W(0, 0), W(5, 0), M(dmopc(0x8001)), M(PESHPEND)});
    EXPECT_EQ(c.rc, -99);
    EXPECT_EQ(c.nodes().size(), 1u);  // what was built is handed back
  }
  {  // x = -32000 is a marker already; -31999 is a vertex
    Conv bad({W(0, 0), W(-32000, 5), M(PESHPEND)});
    EXPECT_EQ(bad.rc, -99);
    Conv ok({W(0, 0), W(-31999, 5), W(3, 3), M(PESHPEND)});
    EXPECT_EQ(ok.rc, 0);
    EXPECT_EQ(ok.list->xmin, -31999);
  }
  {  // a radius record that is a marker
    Conv c({W(0, 0), W(9, 0), W(9, 9), M(PECIVOID), W(5, 5), M(PESHPEND)});
    EXPECT_EQ(c.rc, -99);
  }
  {  // a null list
    Agnode* out = reinterpret_cast<Agnode*>(1);
    int count = -1;
    EXPECT_EQ(cmppl2pl(nullptr, 0, 0, &out, &count, nullptr), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0);
  }
}

TEST(Cmppl2pl, ListWithoutEndMarkerStopsAtItsBound) {
  // Exactly the records given: reading one more would leave the block.
  std::vector<std::vector<Pelword>> lists = {
      {W(0, 0), W(10, 0), W(10, 10)},
      {W(0, 0), W(10, 0), W(10, 10), M(PEPGVOID), W(1, 1)},
      {W(0, 0), W(10, 0), W(10, 10), M(PECIVOID), W(5, 5)},
      {W(0, 0), W(10, 0), W(10, 10), M(PECIVOID), W(5, 5), W(2, 0)},
      {},
  };
  for (auto& l : lists) {
    auto* heap = new Pelword[l.size() ? l.size() : 1];
    std::copy(l.begin(), l.end(), heap);
    Agnode* out = nullptr;
    int count = 0;
    EXPECT_EQ(cmppl2pl(heap, int(l.size()), 0, &out, &count, nullptr), -99) << l.size();
    agfrplls(out);
    delete[] heap;
  }
}

TEST(Cmppl2pl, OrientationTurnsVerticesAndCentres) {
  const std::vector<Pelword> w = {W(3, 1), W(7, 1), W(7, 4), M(PECIVOID), W(5, 2), W(9, 0), M(PESHPEND)};
  for (int o = 0; o < 8; o++) {
    Conv c(w, o);
    ASSERT_EQ(c.rc, 0);
    auto n = c.nodes();
    ASSERT_EQ(n.size(), 2u);
    const int16_t raw[4][2] = {{3, 1}, {7, 1}, {7, 4}, {5, 2}};
    for (int k = 0; k < 4; k++) {
      int16_t x = raw[k][0], y = raw[k][1];
      orrotxy(&x, &y, o);
      const int16_t* p = k < 3 ? n[0]->points + 2 * k : n[1]->points;
      EXPECT_EQ(p[0], x) << "code " << o;
      EXPECT_EQ(p[1], y) << "code " << o;
    }
    EXPECT_EQ(n[1]->count, 9);  // the radius is not turned
    EXPECT_EQ(c.count, 7);
  }
}

TEST(Cmrot, FactorAboveHalfTurnAndTruncation) {
  int16_t x = 10, y = 0;
  cmsetang(90);
  cmrotpt(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 9);
  x = 10, y = 0;
  cmsetang(180);
  cmrotpt(&x, &y);
  EXPECT_EQ(x, -9);
  EXPECT_EQ(y, 0);
  x = 10, y = 0;
  EXPECT_EQ(cmsetang(0), 0);
  cmrotpt(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  x = 100, y = 0;
  cmsetang(45);
  cmrotpt(&x, &y);
  EXPECT_EQ(x, 70);  // 70.71 truncated
  EXPECT_EQ(y, 70);
  x = 30000, y = 30000;
  cmrotpt(&x, &y);  // y = 42426 does not fit: held at 32767
  EXPECT_EQ(y, 32767);
  cmsetang(0);
}

TEST(Cmmove, MovesTurnsAndBoxes) {
  Conv c({W(0, 0), W(10, 0), W(10, 10), M(PECIVOID), W(5, 5), W(2, 0), M(PESHPEND)});
  ASSERT_EQ(c.rc, 0);
  c.list->xmin = 1234;  // a stale box stays when nothing moves
  EXPECT_EQ(cmmvplls(c.list, 0, 0, 0), 0);
  EXPECT_EQ(c.list->xmin, 1234);
  EXPECT_EQ(cmmvplls(nullptr, 3, 3, 1), 0);
  cmmvplls(c.list, 5, -2, 0);
  EXPECT_EQ(pts(c.list), (std::vector<int16_t>{5, -2, 15, -2, 15, 8}));
  EXPECT_EQ(c.list->xmin, 5);
  EXPECT_EQ(c.list->ymax, 8);
  const Agnode* civ = c.list->next;
  EXPECT_EQ(pts(civ), (std::vector<int16_t>{10, 3}));
  EXPECT_EQ(civ->count, 2);
  EXPECT_EQ(civ->xmin, 8);
  cmsetang(90);
  cmmvplls(c.list, 0, 0, 1);  // turned only
  // x' = x cos - y sin with cos just below 0 and sin just below 1, truncated:
  // (5, -2) gives 1.9999991 and 5.0000003.
  EXPECT_EQ(pts(c.list), (std::vector<int16_t>{1, 5, 1, 15, -8, 14}));
  EXPECT_EQ(c.list->xmin, -8);
  cmsetang(0);
  Agnode other{};
  other.type = PEFLASH;  // another kind: no points moved
  EXPECT_EQ(cmmvnode(&other, 4, 4, 0), 0);
}

TEST(Cmext, Extents) {
  EXPECT_EQ(cmextpt(nullptr, 1, 1), 0);
  Netrec n{};
  n.xmin = 0x7fff, n.ymin = 0x7fff, n.xmax = int16_t(0x8001), n.ymax = int16_t(0x8001);
  cmextpt(&n, 5, -3);
  EXPECT_EQ(n.xmin, 5);
  EXPECT_EQ(n.ymin, -3);
  EXPECT_EQ(n.xmax, 5);
  EXPECT_EQ(n.ymax, -3);
  cmextpt(&n, -1, 8);
  EXPECT_EQ(n.xmin, -1);
  EXPECT_EQ(n.ymax, 8);
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_EQ(cmextls(&x0, &y0, &x1, &y1, -4, 9, 7, -2), 9);
  EXPECT_EQ(x0, -4);
  EXPECT_EQ(y0, -2);
  EXPECT_EQ(x1, 7);
}

TEST(Cmdraw, RectangleGoesToTheLineHook) {
  static std::vector<std::vector<int16_t>> lines;
  lines.clear();
  EXPECT_EQ(cmdrwrct(0, 0, 10, 5, 100, 200, 1, 2, 3), 0);  // no hook: nothing drawn
  cmsetlin([](int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t a, int16_t b, int16_t c) {
    lines.push_back({x1, y1, x2, y2, a, b, c});
    return 0;
  });
  cmsetang(0);
  cmdrwrct(0, 0, 10, 5, 100, 200, 1, 2, 3);
  cmsetlin(nullptr);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (std::vector<int16_t>{100, 200, 100, 205, 1, 2, 3}));
  EXPECT_EQ(lines[1], (std::vector<int16_t>{100, 205, 110, 205, 1, 2, 3}));
  EXPECT_EQ(lines[2], (std::vector<int16_t>{110, 205, 110, 200, 1, 2, 3}));
  EXPECT_EQ(lines[3], (std::vector<int16_t>{110, 200, 100, 200, 1, 2, 3}));
}

// ---- on a board ---------------------------------------------------------------

class Cmboard : public Bbboard {
 protected:
  void SetUp() override {
    Bbboard::SetUp();
    msstatclr();
  }
  // Word 2 and the data count of an item's first block.
  Pelword* firstblock(int16_t item, int* count) {
    Picrec* pic = nullptr;
    EXPECT_EQ(dmgetpic(item, &pic), 0);
    Pelword* w = nullptr;
    EXPECT_EQ(dmblkdat(pic->firstblk, &w, count), 0);
    return w;
  }
};

TEST_F(Cmboard, ShapeAcrossLinkedBlocksConvertsAsOne) {
  // The board's copper item holds a shape split between two blocks at its
  // void's opcode word, and a second shape after it.
  int16_t item = bbitem(6, 0, 1,
                        {{M(PEPOLY), W(0, 0), W(100, 0), W(100, 100), W(0, 100)},
                         {M(PEPGVOID), W(10, 10), W(20, 10), W(15, 20), M(PESHPEND),
                          M(PEPOLY), W(200, 0), W(210, 0), W(205, 5), M(PESHPEND)}});
  ASSERT_GE(item, 0);
  int count = 0;
  Pelword* w = firstblock(item, &count);
  ASSERT_EQ(count, 5);
  ASSERT_EQ(w[count].first, PEBLKLNK);  // the block's end word links on
  ASSERT_EQ(w[0].first, PEPOLY);
  Agnode* list = nullptr;
  int used = 0;
  Cmplpos pos{};
  ASSERT_EQ(cmppl2pl(w + 1, count - 1 + 1, 0, &list, &used, &pos), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->count, 4);
  EXPECT_EQ(list->next->type, PEPGVOID);
  EXPECT_EQ(list->next->count, 3);
  EXPECT_EQ(list->next->next, nullptr);
  EXPECT_EQ(agchkpg(list), 0);
  EXPECT_EQ(used, 4 + 1 + 3 + 1);
  EXPECT_EQ(pos.links, 1);
  EXPECT_EQ(pos.next, 5);  // the second shape's opcode word in the second block
  agfrplls(list);
}

TEST_F(Cmboard, SplitInsideTheVerticesAndAcrossThreeBlocks) {
  int16_t item = bbitem(6, 0, 1, {{M(PEPOLY), W(0, 0), W(9, 0)}, {W(9, 9)}, {W(0, 9), M(PESHPEND)}});
  int count = 0;
  Pelword* w = firstblock(item, &count);
  Agnode* list = nullptr;
  int used = 0;
  Cmplpos pos{};
  ASSERT_EQ(cmppl2pl(w + 1, count, 0, &list, &used, &pos), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 4);
  EXPECT_EQ(list->points[4], 9);
  EXPECT_EQ(list->points[7], 9);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(used, 5);
  EXPECT_EQ(pos.links, 2);
  EXPECT_EQ(pos.next, 2);
  agfrplls(list);
  // A list that runs to the item's end without its shape end stops there.
  int16_t open = bbitem(6, 0, 2, {{M(PEPOLY), W(0, 0), W(9, 0)}, {W(9, 9), W(0, 9)}});
  w = firstblock(open, &count);
  list = nullptr;
  ASSERT_EQ(cmppl2pl(w + 1, count, 0, &list, &used, &pos), 0);
  EXPECT_EQ(list->count, 4);
  EXPECT_EQ(used, 4);  // the closing PEBLKEND is not counted
  agfrplls(list);
}

TEST_F(Cmboard, ApertureListAsAWholeBlock) {
  Pelword* e = nullptr;
  EXPECT_EQ(cmgtapls(nullptr), -1);
  EXPECT_EQ(cmgtapls(&e), -1);
  EXPECT_EQ(cmdelapl(), -1);
  // On another layer it is not the board's list.
  bbitem(17, 0, 5, {{M(PECAPLS, 1), W(7, 0)}});
  EXPECT_EQ(cmgtapls(&e), -1);
  bbitem(17, 0, 126, {{M(PENAME), W(0x4142, 0)}, {M(PECAPLS, 3), W(10, 20), W(30, 0)}});
  ASSERT_EQ(cmgtapls(&e), 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[0].first, PECAPLS);
  EXPECT_EQ(e[0].second, 3);
  EXPECT_EQ(e[1].first, 10);
  EXPECT_EQ(e[2].first, 30);
  // 3 values take 3 / 2 + 3 % 2 + 1 = 3 words: the whole block goes.
  EXPECT_EQ(cmdelapl(), 0);
  EXPECT_EQ(cmgtapls(&e), -1);
  Cmprec* board = nullptr;
  ASSERT_EQ(dmgetcmp(0, &board), 0);
  int layer = 126, count = 0, index = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dmfndopc(17, board, PENAME, "", &layer, &count, &w, &index), 0);
  EXPECT_EQ(count, 2);  // the name block is left
}

TEST_F(Cmboard, ApertureListSharingItsBlock) {
  bbitem(17, 0, 126, {{M(PECAPLS, 2), W(4, 6), M(PENAME), W(0x4100, 0)}});
  Pelword* e = nullptr;
  ASSERT_EQ(cmgtapls(&e), 0);
  EXPECT_EQ(e[1].first, 4);
  // 2 values take 2 words: only they go, the name stays.
  EXPECT_EQ(cmdelapl(), 0);
  EXPECT_EQ(cmgtapls(&e), -1);
  Cmprec* board = nullptr;
  ASSERT_EQ(dmgetcmp(0, &board), 0);
  int layer = 126, count = 0, index = 0;
  Pelword* w = nullptr;
  ASSERT_EQ(dmfndopc(17, board, PENAME, "", &layer, &count, &w, &index), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(index, 0);
}

}  // namespace

// Fixture of the sweep's tests: a pass's engine state with its coordinate
// and error files open, shapes written as the conversion writes them
// (coordinate record, then putshape into the miniboards), the miniboard
// loop of the pass, and the error records read back.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checker/drccache.h"
#include "checker/drccrd.h"
#include "checker/drcfile.h"
#include "checker/drcrec.h"
#include "checker/drcrules.h"
#include "checker/drcstate.h"
#include "checker/drcsweep.h"
#include "checker/drctrace.h"
#include "checker/drcwin.h"
#include "checker/rules.h"
#include "chktmp.h"
#include "geometry/agpoly.h"

namespace chktest {

// One vertex list: x, y pairs.
using Pts = std::vector<int16_t>;

class Sweep : public Chktmp {
 protected:
  std::vector<Shpdef> shapes;  // every shape given, in the order written
  float rules[RL_COUNT] = {};

  void SetUp() override {
    Chktmp::SetUp();
    iniglobl();
    setrules(10, 10, 10, 20, 20);
    crdunt = openfile("DRCCRD.TMP", 3);
    erfunt = openfile("DRCERF.TMP", 2);
    ASSERT_GT(crdunt, 0);
    ASSERT_GT(erfunt, 0);
    actbrd = 1;
    minibrd[0].area = {-32000, -32000, 32000, 32000};
  }
  void TearDown() override {
    frecache();
    clstmpfi();
    dbgclose();
    abortflg = 0;
    Chktmp::TearDown();
  }
  // Pad to pad, pad to trace, trace to trace, pad to edge, trace to edge.
  void setrules(int pp, int pt, int tt, int pe, int te) {
    rules[RL_PADSPACE] = static_cast<float>(pp);
    rules[RL_PADWIRE] = static_cast<float>(pt);
    rules[RL_WIRESPACE] = static_cast<float>(tt);
    rules[RL_PADEDGE] = static_cast<float>(pe);
    rules[RL_WIREEDGE] = static_cast<float>(te);
    rulptr = rules;
    getrules();
  }

  Shpdef& add(uint8_t ent, uint8_t shp, int16_t net, int32_t id, Drcwin w) {
    shapes.push_back(Shpdef{ent, shp, net, 0, id, w});
    return shapes.back();
  }
  Shpdef& circle(uint8_t ent, int16_t net, int16_t x, int16_t y, int16_t r) {
    uint8_t b[CIRRECSIZ];
    crdcirc(b, x, y, r);
    int32_t id;
    putcoord(&id, b, CIRRECSIZ);
    Drcwin w;
    ccwin(x, y, r, &w);
    return add(ent, SHP_CC, net, id, w);
  }
  Shpdef& line(uint8_t ent, int16_t net, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t wd) {
    uint8_t b[LINRECSIZ];
    crdline(b, x1, y1, x2, y2, wd);
    int32_t id;
    putcoord(&id, b, LINRECSIZ);
    Drcwin w;
    trwin(x1, y1, x2, y2, wd, &w);
    return add(ent, SHP_TR, net, id, w);
  }
  Shpdef& rect(uint8_t ent, int16_t net, Drcwin w) { return add(ent, SHP_RC, net, -1, w); }
  // An arc record: centre, width, the end point, then the start point.
  Shpdef& arc(uint8_t ent, int16_t net, int16_t cx, int16_t cy, int16_t wd, int16_t ex, int16_t ey, int16_t sx,
              int16_t sy) {
    uint8_t b[ARCRECSIZ];
    crdarc(b, cx, cy, wd, ex, ey, sx, sy);
    int32_t id;
    putcoord(&id, b, ARCRECSIZ);
    Drcwin w;
    arwin(b, &w);
    return add(ent, SHP_AR, net, id, w);
  }
  // A polygon: the outline, ring voids and circle voids (x, y, radius).
  Shpdef& poly(uint8_t ent, int16_t net, const Pts& outline, const std::vector<Pts>& rings = {},
               const std::vector<std::array<int16_t, 3>>& circles = {}) {
    auto node = [](int16_t type, const Pts& p) {
      Agnode* n = nullptr;
      agalnode(type, &n);
      n->count = static_cast<int16_t>(p.size() / 2);
      agalpnts(n->count, &n->points);
      std::copy(p.begin(), p.end(), n->points);
      agbbnode(n);
      return n;
    };
    Agnode* head = node(PEPOLY, outline);
    Agnode* last = head;
    for (const Pts& r : rings) last = last->next = node(PEPGVOID, r);
    for (const auto& c : circles) {
      Agnode* n = nullptr;
      agalnode(PECIVOID, &n);
      n->count = c[2];
      agalpnts(1, &n->points);
      n->points[0] = c[0];
      n->points[1] = c[1];
      agbbnode(n);
      last = last->next = n;
    }
    int32_t id;
    putcrdpg(&id, head);
    Drcwin w;
    pgwin(head, &w);
    agfrplls(head);
    return add(ent, SHP_PG, net, id, w);
  }

  // Every shape into the miniboards of the layout.
  void distribute() {
    for (Shpdef& s : shapes) {
      Shpdef c = s;
      putshape(&c);
    }
    clswrkfi();
  }
  // The miniboard loop of a pass; the last drcboard result.
  int sweep() {
    int r = 0;
    while (getboard() == 0) {
      srtboard();
      r = drcboard();
      if (r == -1) break;
    }
    return r;
  }
  // The error records written so far (the unit stays open for appending).
  std::vector<Errdef> records() {
    std::vector<Errdef> out;
    const std::string b = get("DRCERF.TMP");
    for (size_t i = 0; i + ERRDEFSIZE <= b.size(); i += ERRDEFSIZE)
      out.push_back(errget(reinterpret_cast<const uint8_t*>(b.data()) + i));
    return out;
  }
  // distribute, sweep, records.
  std::vector<Errdef> run() {
    distribute();
    sweep();
    return records();
  }
};

// One record as the report would list it, for messages of failed checks.
inline std::string show(const Errdef& e) {
  char b[200];
  std::snprintf(b, sizeof b, "%d v%d %d:(%d %d %d %d %d) %d:(%d %d %d %d %d) %d %d", e.type, e.value, e.enttyp1,
                e.shape1.shptyp, e.shape1.sx, e.shape1.sy, e.shape1.ex, e.shape1.ey, e.enttyp2, e.shape2.shptyp,
                e.shape2.sx, e.shape2.sy, e.shape2.ex, e.shape2.ey, e.id1, e.id2);
  return b;
}
inline std::string pen(const Errdef& e) {
  return show(e) + " w" + std::to_string(e.shape1.width) + "/" + std::to_string(e.shape2.width);
}

}  // namespace chktest

// The packaged board has no traces: KRAVO's continuity check (kravo -x c)
// on what dovri saved finds every pin of every net a subnet of its own and
// lists the missing connections the check makes for them. The expected lines
// are worked out here from an independent reading of the saved board: per
// net (in record order) its pins along the net's chain at their absolute
// positions; below 100 pins the shortest tree of Manhattan links (the
// fixture keeps every length of a net distinct, so the tree and its order,
// longest link first, are unique), from 100 pins on a chain of the pins in
// chain order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "dvfixture.h"
#include "pinlist/plparts.h"
#include "pkgread.h"

namespace dvtest {
namespace {

class Continuity : public Dovrirun {
 protected:
  void putpart(const std::string& name, int pins) {
    std::vector<std::string> names;
    for (int i = 1; i <= pins; i++) names.push_back(std::to_string(i));
    Fixpart p = pltest::plpart(names);
    p.def.defflags = 0;  // through pins, no pins joined by their part
    const std::vector<uint8_t> b = fixwriteprt(fixbare(), p);
    put(name, std::string(b.begin(), b.end()));
  }
};

struct Cpin {
  std::string ref;
  int num;   // place in its component's pin chain, from 1
  int x, y;  // absolute position
};

std::string cend(const Cpin& p) {
  char b[64];
  std::snprintf(b, sizeof b, "%-10s%-5d%-7d%-7d", p.ref.c_str(), p.num, p.x, p.y);
  return b;
}

std::string cline(const std::string& net, const Cpin& a, const Cpin& b) {
  char n[16];
  std::snprintf(n, sizeof n, "%-10s", net.c_str());
  return n + cend(a) + cend(b) + "\n";
}

TEST_F(Continuity, KravoFindsEveryPinOfThePackagedBoardADisjointSubnet) {
  putboard("START.PKG");
  putpart("DIP14.PRT", 14);
  putpart("RES.PRT", 2);
  putpart("DIP20.PRT", 20);
  std::string bus = "BUS =";
  for (const char* j : {"J1", "J2", "J3", "J4", "J5"})
    for (int k = 1; k <= 20; k++) bus += " " + std::string(j) + "/" + std::to_string(k);
  put("NET.ALT",
      "BOARD START;\nPARTS\nDIP14 = U1 U2;\nRES = R1 R2;\nDIP20 = J1 J2 J3 J4 J5;\nNETS\n"
      "CLK = U1/1 U2/3 R1/1;\n"
      "DATA = U1/2 U2/9 R2/2 R1/2;\n"
      "U1/5 U1/7;\n"
      "U2/14 R2/1;\n"
      "VCC = U1/14;\n" +
          bus + ";\n");
  const Runres d = run({"net", "-o", "out"});
  ASSERT_NE(d.out.find("...database saved as OUT.PKG\n"), std::string::npos) << d.out << get("DOVRI.LOG");

  // The nets of the saved board with their pins, read from its bytes.
  const Pkboard b(get("OUT.PKG"));
  auto pinnum = [&](const Pkpin& q) {
    const Pkcmp& c = b.cmps[static_cast<size_t>(q.cmp)];
    int k = 1;
    for (int p = c.firstpin; p >= 0 && p < static_cast<int>(b.pins.size()); p = b.pins[static_cast<size_t>(p)].nxtcpin, k++)
      if (p == q.self) return k;
    return -1;
  };
  std::string lines;
  int links = 0;
  int nets = 0;
  for (const Pknet& n : b.nets) {
    if (n.self < 0) continue;
    nets++;
    std::vector<Cpin> pins;
    for (int p = n.firstpin; p >= 0 && p < static_cast<int>(b.pins.size()) && pins.size() < b.pins.size();
         p = b.pins[static_cast<size_t>(p)].nxtnpin) {
      const Pkpin& q = b.pins[static_cast<size_t>(p)];
      const size_t ci = static_cast<size_t>(q.cmp);
      const Pkcmp& c = b.cmps[ci];
      ASSERT_EQ(b.f[2198 + 20 * ci + 13] & 7, 0) << c.ref << ": placed packages are not turned";
      pins.push_back({c.ref, pinnum(q), q.x + c.x1, q.y + c.y1});
    }
    const size_t np = pins.size();
    if (np < 2) continue;  // a single pin is no disjoint net
    if (np >= 100) {
      ASSERT_EQ(n.name, "BUS");
      for (size_t k = 1; k < np; k++) lines += cline(n.name, pins[k - 1], pins[k]);
      links += static_cast<int>(np) - 1;
      continue;
    }
    // Every pair (i, j), i > j, with its Manhattan length; the lengths of a
    // net must differ for the expectation to be the only one.
    struct Edge {
      int len;
      size_t i, j;
    };
    std::vector<Edge> edges;
    for (size_t i = 1; i < np; i++)
      for (size_t j = 0; j < i; j++)
        edges.push_back({std::abs(pins[i].x - pins[j].x) + std::abs(pins[i].y - pins[j].y), i, j});
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& e) { return a.len < e.len; });
    for (size_t k = 1; k < edges.size(); k++)
      ASSERT_NE(edges[k - 1].len, edges[k].len) << "net " << n.name << ": the fixture has two links of one length";
    std::vector<size_t> group(np);
    std::iota(group.begin(), group.end(), size_t{0});
    std::vector<Edge> tree;
    for (const Edge& e : edges) {
      const size_t gi = group[e.i], gj = group[e.j];
      if (gi == gj) continue;
      for (size_t& g : group)
        if (g == gj) g = gi;
      tree.push_back(e);
    }
    ASSERT_EQ(tree.size(), np - 1);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) lines += cline(n.name, pins[it->i], pins[it->j]);
    links += static_cast<int>(np) - 1;
  }
  EXPECT_EQ(nets, 6);
  // 2 + 3 + 1 + 1 links below 100 pins, 99 along the bus.
  EXPECT_EQ(links, 106);

  const Runres k = runprog("kravo", {"OUT.PKG", "-x", "c"});
  EXPECT_EQ(k.status, 0) << k.out << k.err;
  EXPECT_EQ(k.out, "KRAVO: Design Rule Checker\nVersion V4.03\n\nPreparing for continuity check...\n"
                   "Performing continuity check...\nSaving continuity check results...\n");
  const std::string rep = get("OUT.DRC");
  const std::string head = crlf("\n\n                       Disjoint Subnets \n\n"
                                "NET       COMP      PIN  COORDINATES   COMP      PIN  COORDINATES\n\n");
  const size_t at = rep.find(head);
  ASSERT_NE(at, std::string::npos) << rep;
  EXPECT_EQ(rep.substr(at),
            head + crlf(lines + "\n\n    Total Number of Disjoint Subnets:  " + std::to_string(links) + "\n"));
}

}  // namespace
}  // namespace dvtest

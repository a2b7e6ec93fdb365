// BRESKAN's routines in the test process: the exhaustive order against a
// brute-force twin, nearest neighbour, the clustering's cases, the sort, the
// ordering's keeping of every hole, the configuration and tool-table files.
#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

#include "drfixture.h"
#include "drill/breskan.h"
#include "platform/dos.h"

namespace drtest {
namespace {

class Drtest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dralgoXXXXXX";
    dir_ = mkdtemp(tmpl);
    old_ = fs::current_path();
    fs::current_path(dir_);
    setenv("ORVA_ROOT", dir_.c_str(), 1);
    setenv("ORVA_CLOCK", "1990-01-05 15:07:09", 1);
    pftestreset();
    drreset();
    dr.interactive = 0;
  }
  void TearDown() override {
    drarreset();
    if (dr.errfile >= 0) pfclose(dr.errfile);
    dr.errfile = -1;
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void openerr() {
    dr.errfile = -1;
    pfcreate("BRESKAN.ERR", 0, &dr.errfile);
  }
  std::string errtext() { return slurp(dir_ / "BRESKAN.ERR"); }
  fs::path dir_, old_;
};

Drpoint pt(int x, int y) { return Drpoint{static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr, nullptr}; }

// The length of an order from start through the members to end.
int64_t length(const Drpoint& s, const std::vector<Drpoint>& m, const std::vector<int>& o, const Drpoint& e) {
  int64_t l = 0;
  const Drpoint* prev = &s;
  for (int i : o) {
    l += drdist(prev, &m[static_cast<size_t>(i)]);
    prev = &m[static_cast<size_t>(i)];
  }
  return l + drdist(prev, &e);
}

// The enumeration as written, without any pruning: depth k swaps each of
// positions k..n-1 into k on a copy; the first strictly shorter order wins.
void twin(const Drpoint& s, const std::vector<Drpoint>& m, const Drpoint& e, std::vector<int> o, size_t k,
          int64_t* best, std::vector<int>* win) {
  if (k + 1 >= o.size()) {
    const int64_t l = length(s, m, o, e);
    if (l < *best) {
      *best = l;
      *win = o;
    }
    return;
  }
  for (size_t i = k; i < o.size(); i++) {
    std::vector<int> c = o;
    std::swap(c[k], c[i]);
    twin(s, m, e, c, k + 1, best, win);
  }
}

TEST_F(Drtest, ExhaustiveOrderTakesTheFirstShortest) {
  std::vector<Drpoint> m = {pt(30, 0), pt(10, 0), pt(20, 0)};
  const Drpoint s = pt(0, 0), e = pt(0, 0);
  std::vector<Drpoint*> mp = {&m[0], &m[1], &m[2]};
  int32_t best = 2000000000;
  int order[8];
  drpermut(mp.data(), &s, &e, 3, &best, order);
  EXPECT_EQ(best, 60);
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{0, 2, 1}));
}

TEST_F(Drtest, ExhaustiveOrderAgreesWithItsBruteForceTwin) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; round++) {
    const int n = 2 + round % 7;
    // Small coordinates make ties common, so the tie rule is exercised.
    const int span = round % 3 == 0 ? 4 : (round % 3 == 1 ? 40 : 30000);
    std::uniform_int_distribution<int> c(-span, span);
    std::vector<Drpoint> m;
    for (int i = 0; i < n; i++) m.push_back(pt(c(rng), c(rng)));
    const Drpoint s = pt(c(rng), c(rng)), e = pt(c(rng), c(rng));
    std::vector<Drpoint*> mp;
    for (auto& p : m) mp.push_back(&p);
    int32_t best = 2000000000;
    int order[8];
    drpermut(mp.data(), &s, &e, n, &best, order);
    std::vector<int> id(static_cast<size_t>(n)), win;
    std::iota(id.begin(), id.end(), 0);
    int64_t tb = 2000000000;
    twin(s, m, e, id, 0, &tb, &win);
    ASSERT_EQ(best, tb) << round;
    ASSERT_EQ(std::vector<int>(order, order + n), win) << round;
  }
}

// Links nodes into a level start -> members -> end.
Drpoint* level(Drpoint* s, std::vector<Drpoint>& m, Drpoint* e) {
  Drpoint* at = s;
  for (auto& p : m) {
    at->next = &p;
    at = &p;
  }
  at->next = e;
  return s;
}

TEST_F(Drtest, NearestNeighbourTakesTheEarlierOfEqualDistances) {
  Drpoint s = pt(0, 0), e = pt(500, 500);
  std::vector<Drpoint> m = {pt(100, 0), pt(-10, 3), pt(10, -3), pt(-200, 0)};
  level(&s, m, &e);
  ASSERT_EQ(drordkid(0, &s, &e, 8), 0);
  std::vector<int> xs;
  for (Drpoint* p = s.next; p != &e; p = p->next) xs.push_back(p->x);
  EXPECT_EQ(xs, (std::vector<int>{-10, 10, 100, -200}));
}

void leaves(const Drpoint* n, std::vector<std::pair<int, int>>* out) {
  if (!n->child) {
    out->push_back({n->x, n->y});
    return;
  }
  for (const Drpoint* c = n->child; c; c = c->next) leaves(c, out);
}

int members(const Drpoint* n) {
  int k = 0;
  for (const Drpoint* c = n->child; c; c = c->next) k++;
  return k;
}

Drpoint* holes(const std::vector<std::pair<int, int>>& at) {
  Drpoint* list = nullptr;
  for (auto [x, y] : at) {
    Drpoint* n;
    EXPECT_EQ(drcrepnt(static_cast<int16_t>(x), static_cast<int16_t>(y), &n), 0);
    drprepnd(n, &list);
  }
  return list;
}

TEST_F(Drtest, ClusteringCases) {
  // One hole is its own root.
  Drpoint* list = holes({{5, 5}});
  Drpoint* root = nullptr;
  ASSERT_EQ(drmkclus(&list, 8, 150, 0, &root), 0);
  EXPECT_EQ(root, list);
  EXPECT_EQ(root->child, nullptr);
  // Constant 3 and five holes close together: a cluster of three and one of two.
  list = holes({{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 10}});
  ASSERT_EQ(drmkclus(&list, 3, 150, 0, &root), 0);
  ASSERT_NE(root->child, nullptr);
  ASSERT_EQ(members(root), 2);
  std::vector<int> sizes = {members(root->child), members(root->child->next)};
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{2, 3}));
  std::vector<std::pair<int, int>> got;
  leaves(root, &got);
  EXPECT_EQ(got.size(), 5u);
  // The seed (0, 0) takes its two nearest by the constant-size rule.
  const Drpoint* three = members(root->child) == 3 ? root->child : root->child->next;
  std::vector<std::pair<int, int>> first;
  leaves(three, &first);
  EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {20, 5}}));
  // Two holes at one position both stay, also across the whole 16-bit range.
  list = holes({{7, 7}, {7, 7}, {-32768, -32768}, {32767, 32767}, {0, 32767}});
  ASSERT_EQ(drmkclus(&list, 3, 150, 1, &root), 0);
  got.clear();
  leaves(root, &got);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{-32768, -32768}, {0, 32767}, {7, 7}, {7, 7}, {32767, 32767}}));
}

TEST_F(Drtest, MoreThanTheSortsRowsIsLogged) {
  openerr();
  std::vector<std::pair<int, int>> at;
  for (int i = 0; i < 5001; i++) at.push_back({i % 100, i / 100});
  Drpoint* list = holes(at);
  Drpoint* root;
  EXPECT_EQ(drmkclus(&list, 8, 150, 0, &root), -99);
  EXPECT_EQ(errtext(), crlf("error message    : >> MEMORY ALLOCATION ERROR \nfailure location : >> DRSRTPTS \n\n"));
}

TEST_F(Drtest, QuicksortOrdersRowsByTheirKeyColumns) {
  std::mt19937 rng(3);
  for (int n : {1, 2, 3, 4, 17, 500}) {
    for (int dir : {1, -1}) {
      std::vector<int16_t> rows;
      std::uniform_int_distribution<int> v(-5, 5);
      for (int i = 0; i < n; i++) {
        rows.push_back(static_cast<int16_t>(v(rng)));
        rows.push_back(static_cast<int16_t>(v(rng)));
        rows.push_back(static_cast<int16_t>(i));
      }
      const int keys[2] = {1, 0};
      drqsort(dir, rows.data(), 0, n - 1, 3, 2, keys);
      std::vector<bool> seen(static_cast<size_t>(n));
      for (int i = 0; i < n; i++) seen[static_cast<size_t>(rows[3 * i + 2])] = true;
      EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
      for (int i = 1; i < n; i++) {
        const auto a = std::make_pair(rows[3 * i - 2], rows[3 * i - 3]);
        const auto b = std::make_pair(rows[3 * i + 1], rows[3 * i]);
        EXPECT_TRUE(dir == 1 ? a <= b : a >= b) << n << " " << i;
      }
    }
  }
}

// A handwritten unsorted drill file of random holes in two blocks: every
// hole of a block reaches the drill file once, for every constant and sort.
TEST_F(Drtest, OrderingKeepsEveryHoleOfEveryBlock) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> c(-3000, 3000);
  std::string dru = "\n\n/% head\n/% box\n\n\n/DBGRID 1\n/DBUNIT 7\nM71\n";
  std::vector<std::vector<std::string>> blocks(2);
  for (int b = 0; b < 2; b++) {
    dru += "T" + std::to_string(b + 1) + "C0.020\n";
    for (int i = 0; i < 150 + 77 * b; i++) {
      std::string xs, ys;
      dr.dbunit = 7;
      drfmtcrd(c(rng) / (b + 1), c(rng), &xs, &ys);
      blocks[static_cast<size_t>(b)].push_back("X" + xs + "Y" + ys);
      dru += blocks[static_cast<size_t>(b)].back() + "\n";
    }
  }
  dru += "M30\n";
  spit(dir_ / "T.DRU", crlf(dru));
  for (int sort : {0, 1}) {
    for (int k = 3; k <= 8; k++) {
      int16_t n = 0;
      float travel = 0;
      ASSERT_EQ(drptordr("T.DRU", "T.DRL", sort, k, 150, k % 2, 1, &n, &travel), 0);
      EXPECT_EQ(n, 2);
      std::istringstream in(slurp(dir_ / "T.DRL"));
      std::string l;
      std::vector<std::vector<std::string>> got(2);
      int cur = -1;
      std::vector<std::string> head;
      while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("T", 0) == 0) cur++;
        else if (l.rfind("X", 0) == 0) got[static_cast<size_t>(cur)].push_back(l);
        else head.push_back(l);
      }
      EXPECT_EQ(head, (std::vector<std::string>{"", "", "/% head", "/% box", "", "", "/DBGRID 1", "/DBUNIT 7", "M71",
                                                "M30"}));
      for (int b = 0; b < 2; b++) {
        std::vector<std::string> want = blocks[static_cast<size_t>(b)], have = got[static_cast<size_t>(b)];
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, want) << sort << " " << k << " " << b;
      }
    }
  }
  // Without clustering a block comes out in the reverse of its file order.
  int16_t n = 0;
  float travel = 0;
  ASSERT_EQ(drptordr("T.DRU", "T.DRL", 1, 8, 150, 0, 0, &n, &travel), 0);
  const std::string drl = slurp(dir_ / "T.DRL");
  const std::string first = blocks[0].back() + "\r\n" + blocks[0][blocks[0].size() - 2] + "\r\n";
  EXPECT_NE(drl.find("T1C0.020\r\n" + first), std::string::npos);
}

TEST_F(Drtest, ConfigurationFileCases) {
  openerr();
  struct Case {
    const char* text;  // null: no file
    int result;
    Drcfg cfg;
  } cases[] = {
      {"1 2 1 5 0", 0, {1, 2, 1, 5, 0}},
      {"0 0 1 8 0 7", -2, {0, 1, 0, 8, 0}},
      {"1 2", 0, {1, 2, 1, 8, 0}},
      {nullptr, -1, {0, 0, 1, 8, 0}},
      {"", -99, {0, 0, 1, 8, 0}},
      {"0 0 1 9 0", -2, {0, 1, 0, 8, 0}},
      {"0 0 1 1 0", -2, {0, 1, 0, 8, 0}},
      {"0 3 1 8 0", -2, {0, 1, 0, 8, 0}},
      {"-1 0 1 8 0", -2, {0, 1, 0, 8, 0}},
      {"0 0 1 99999999999999999999 0", -2, {0, 1, 0, 8, 0}},
  };
  for (const Case& k : cases) {
    dr.cfg = Drcfg{};
    fs::remove(dir_ / "BRESKAN.CFG");
    if (k.text) spit(dir_ / "BRESKAN.CFG", k.text);
    EXPECT_EQ(drrdcfg(), k.result) << (k.text ? k.text : "none");
    EXPECT_EQ(dr.cfg.port, k.cfg.port);
    EXPECT_EQ(dr.cfg.device, k.cfg.device);
    EXPECT_EQ(dr.cfg.sort, k.cfg.sort);
    EXPECT_EQ(dr.cfg.clus, k.cfg.clus) << (k.text ? k.text : "none");
    EXPECT_EQ(dr.cfg.drill, k.cfg.drill);
  }
  EXPECT_EQ(errtext(), crlf("error message    : >> NO DATA EXISTS IN THE CONFIGURATION FILE \n"
                            "failure location : >> DRCONFIG \n\n"));
  // Saving after -c named another file still writes BRESKAN.CFG.
  dr.cfgfile = "OTHER.CFG";
  dr.cfg = Drcfg{1, 2, 0, 4, 0};
  EXPECT_EQ(drwrcfg(), 0);
  EXPECT_EQ(slurp(dir_ / "BRESKAN.CFG"), "1 2 0 4 0");
  EXPECT_FALSE(fs::exists(dir_ / "OTHER.CFG"));
}

// A Ctrl-Break pending at every call into the platform: its routine checks
// that the settings file and the tool table are under their names at each
// step of their saves (the new file replaces the old one in one rename).
struct Namewatch {
  static inline const char* name = nullptr;
  static inline bool active = false;
  static inline int calls = 0, missing = 0;
  static void routine() {
    if (!active) return;
    calls++;
    if (!fs::exists(name)) missing++;
    pfraisebreak();
  }
};

TEST_F(Drtest, SavesNeverLeaveTheNameMissing) {
  dr.cfg = Drcfg{1, 2, 0, 4, 0};
  drrsttab();
  ASSERT_EQ(drwrcfg(), 0);
  ASSERT_EQ(drsavtab(), 0);
  dr.cfg.port = 2;
  dr.tools[3].tool = 5;
  const Pfbreak prev = pfgetbreak();
  for (const char* name : {"BRESKAN.CFG", "BRESKAN.TBL"}) {
    Namewatch::name = name;
    Namewatch::calls = Namewatch::missing = 0;
    pfsetbreak(Namewatch::routine);
    Namewatch::active = true;
    pfraisebreak();
    const int rc = name[8] == 'C' ? drwrcfg() : drsavtab();
    Namewatch::active = false;
    pfpoll();
    pfsetbreak(prev);
    EXPECT_EQ(rc, 0) << name;
    EXPECT_GT(Namewatch::calls, 2) << name;
    EXPECT_EQ(Namewatch::missing, 0) << name;
  }
  EXPECT_EQ(slurp(dir_ / "BRESKAN.CFG"), "2 2 0 4 0");
  for (const char* f : {"BRESKAN.$CF", "BRESKAN.$TB"}) EXPECT_FALSE(fs::exists(dir_ / f)) << f;
}

TEST_F(Drtest, ToolTableFileRoundTripAndHostileRecords) {
  drrsttab();
  dr.tools[3].tool = 5;
  dr.tools[3].size = 0.035f;
  dr.tools[7].tool = 5;
  dr.tools[7].shares = 1;
  dr.tools[7].size = 0.035f;
  dr.tools[200].tool = 999;
  dr.tools[200].size = 9.999f;
  ASSERT_EQ(drsavtab(), 0);
  const std::string b = slurp(dir_ / "BRESKAN.TBL");
  ASSERT_EQ(b.size(), 3828u);
  EXPECT_EQ(b.substr(80, 32), std::string("BRESKAN Tool Table Version : 2.00") .substr(0, 32));
  EXPECT_EQ(b.substr(160, 29), "01-05-1990         15:07" + std::string(1, '\0') + "    ");
  EXPECT_EQ(static_cast<uint8_t>(b[240]), 0x1A);
  EXPECT_EQ(static_cast<uint8_t>(b[241]), 200);
  EXPECT_EQ(static_cast<uint8_t>(b[242]), 0);
  EXPECT_EQ(b.substr(78, 2), "\r\n");
  // Record 7: row 12, column 10, shares 1, tool 5, 0.035 as a single.
  const size_t r7 = 244 + 14 * 7;
  EXPECT_EQ(b.substr(r7, 10), std::string("\x0c\0\x0a\0\x01\0\0\0\x05\0", 10));
  float f;
  std::memcpy(&f, b.data() + r7 + 10, 4);
  EXPECT_EQ(f, 0.035f);
  EXPECT_EQ(b.substr(244 + 14 * 200, 4), std::string("\x0d\0\x27\0", 4));
  drrsttab();
  ASSERT_EQ(drlodtab(), 0);
  EXPECT_EQ(dr.tools[7].tool, 5);
  EXPECT_EQ(dr.tools[7].shares, 1);
  EXPECT_EQ(dr.tools[200].size, 9.999f);
  // Two representatives of one tool and screen places from the file: the
  // tool stands once, the places come from the pin type.
  std::string h = tblfile({{3, 5, 0.035f}, {9, 5, 0.035f}});
  le16(h, 244 + 14 * 9 + 4, 0);
  le16(h, 244 + 14 * 9, 999);
  spit(dir_ / "BRESKAN.TBL", h);
  ASSERT_EQ(drlodtab(), 0);
  EXPECT_EQ(dr.tools[9].shares, 1);
  EXPECT_EQ(dr.tools[9].row, 14);
  int idx = -1, tool = 0, reps = 0;
  while (drnxttol(&idx, &tool) == 0) reps++;
  EXPECT_EQ(reps, 1);
  // A wrong format word resets the table; a file cut after the header is
  // logged; one shorter than the header is not.
  openerr();
  spit(dir_ / "BRESKAN.TBL", tblfile({{3, 5, 0.035f}}, 199));
  EXPECT_EQ(drlodtab(), -2);
  EXPECT_EQ(dr.tools[3].tool, 0);
  spit(dir_ / "BRESKAN.TBL", tblfile({{3, 5, 0.035f}}).substr(0, 244));
  EXPECT_EQ(drlodtab(), -99);
  spit(dir_ / "BRESKAN.TBL", tblfile({{3, 5, 0.035f}}).substr(0, 243));
  EXPECT_EQ(drlodtab(), -99);
  EXPECT_EQ(errtext(), crlf("error message    : >> READ TABLE FAILED \nfailure location : >> DRLODTAB \n\n"));
}

// The record a table file marks as standing for its tool keeps its place,
// also when a lower pin type shares the tool (the editor makes such tables
// when a tool is given to a higher pin type first): it decides the order of
// the tool blocks. A tool with no standing record or several stands at its
// lowest pin type.
TEST_F(Drtest, ToolTableKeepsTheRecordStandingForEachTool) {
  struct Case {
    std::vector<std::pair<int, int>> shares;      // (pin type, shares flag in the file)
    std::vector<std::pair<int, int>> standing;    // drnxttol's walk: (index, tool)
  } cases[] = {
      {{{3, 1}, {5, 0}, {7, 0}}, {{5, 6}, {7, 5}}},
      {{{3, 1}, {5, 0}, {7, 1}}, {{3, 5}, {5, 6}}},
      {{{3, 0}, {5, 0}, {7, 0}, {9, 0}}, {{3, 5}, {5, 6}}},
      {{{3, 1}, {5, 0}, {7, 2}, {9, 1}}, {{5, 6}, {7, 5}}},
  };
  for (const Case& k : cases) {
    std::string t = tblfile({{3, 5, 0.05f}, {5, 6, 0.06f}, {7, 5, 0.05f}, {9, 5, 0.05f}});
    for (auto [ptype, flag] : k.shares) le16(t, 244 + 14 * static_cast<size_t>(ptype) + 4, flag);
    spit(dir_ / "BRESKAN.TBL", t);
    ASSERT_EQ(drlodtab(), 0);
    std::vector<std::pair<int, int>> got;
    for (int idx = -1, tool = 0; drnxttol(&idx, &tool) == 0;) got.push_back({idx, tool});
    EXPECT_EQ(got, k.standing) << k.shares.front().second << k.shares.back().second;
    for (int p : {3, 5, 7, 9}) EXPECT_TRUE(dr.tools[p].shares == 0 || dr.tools[p].shares == 1);
  }
}

}  // namespace
}  // namespace drtest

// TESKAMUN's routines in the test process: the natural comparison and the
// quicksort, rounding and turning, TESKAMUN.CFG in its forms, the keyword
// splitting and the packed-text reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "aifixture.h"
#include "boarddb/orient.h"
#include "insertion/teskamun.h"
#include "platform/dos.h"
#include "support/tmpdir.h"

namespace aitest {
namespace {

std::vector<std::string> sorted(std::vector<std::string> v) {
  Aisortv a;
  for (size_t i = 0; i < v.size(); i++) a.emplace_back(v[i].c_str(), static_cast<int>(i));
  aisort(a, 0, static_cast<int>(a.size()) - 1);
  std::vector<std::string> out;
  for (const auto& e : a) out.push_back(v[static_cast<size_t>(e.second)]);
  return out;
}

TEST(Ainatcmp, Table) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"R2", "R10", -1}, {"R10", "R2", 1}, {"R10", "R10", 0}, {"R010", "R10", 0}, {"U1", "U1A", -1},
      {"*", "R1", 1},    {"R1", "*", -1},  {"*", "*", 0},     {"C2", "R1", -1},   {"AB1", "A2", 1},
      {"1", "2", -1},    {"", "A", -1},    {"\xe9", "z", 1},
  };
  for (const Case& c : cases) {
    const int r = ainatcmp(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
  }
}

TEST(Aisort, OrdersAsTheProgramsDid) {
  EXPECT_EQ(sorted({"R10", "R2", "R1", "*"}), (std::vector<std::string>{"R1", "R2", "R10", "*"}));
  EXPECT_EQ(sorted({"*", "*", "B", "A"}), (std::vector<std::string>{"A", "B", "*", "*"}));
  EXPECT_EQ(sorted({"X"}), (std::vector<std::string>{"X"}));
  EXPECT_EQ(sorted({}), (std::vector<std::string>{}));
  // Not a transitive order: it still ends, with every key kept.
  std::vector<std::string> odd = sorted({"R1A", "R10", "R2", "R1A", "R2"});
  std::vector<std::string> want{"R10", "R1A", "R1A", "R2", "R2"};
  std::sort(odd.begin(), odd.end());
  EXPECT_EQ(odd, want);
}

TEST(Aisort, AgreesWithAnOrderedSortOnTransitiveKeys) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; round++) {
    std::vector<std::string> keys;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; i++) {
      // Designators of one prefix, or without digits: a total order.
      if (round % 2) keys.push_back("U" + std::to_string(rng() % 60));
      else keys.push_back(std::string(1, char('A' + rng() % 5)) + char('a' + rng() % 5));
      if (rng() % 9 == 0) keys.push_back("*");
    }
    std::vector<std::string> want = keys;
    std::stable_sort(want.begin(), want.end(),
                     [](const std::string& a, const std::string& b) { return ainatcmp(a.c_str(), b.c_str()) < 0; });
    std::vector<std::string> got = sorted(keys);
    // Equal keys may come in any order: compare the keys, not the records.
    EXPECT_EQ(got, want) << round;
  }
}

TEST(Aisort, KeysInReverseOrder) {
  std::vector<std::string> keys, want;
  for (int i = 3000; i >= 1; i--) keys.push_back("U" + std::to_string(i));
  for (int i = 1; i <= 3000; i++) want.push_back("U" + std::to_string(i));
  EXPECT_EQ(sorted(keys), want);
}

TEST(Airound, HalvesAwayFromZero) {
  EXPECT_EQ(airound(2.5), 3);
  EXPECT_EQ(airound(-2.5), -3);
  EXPECT_EQ(airound(2.49), 2);
  EXPECT_EQ(airound(-2.49), -2);
  EXPECT_EQ(airound(0.0), 0);
  EXPECT_EQ(airound(1e12), INT32_MAX);
}

TEST(Airotdeg, ExactQuarterTurnsAndAFineAngle) {
  struct Case {
    int deg;
    float x, y;
  };
  const Case cases[] = {{0, 3, 4}, {360, 3, 4}, {90, -4, 3}, {180, -3, -4}, {270, 4, -3}};
  for (const Case& c : cases) {
    float x = 3, y = 4;
    airotdeg(&x, &y, c.deg);
    EXPECT_EQ(x, c.x) << c.deg;
    EXPECT_EQ(y, c.y) << c.deg;
  }
  float x = 0, y = 0;
  airotdeg(&x, &y, 30);
  EXPECT_EQ(x, 0.0f);
  x = 80, y = 30;
  airotdeg(&x, &y, 30);
  EXPECT_EQ(airound(x), 54);
  EXPECT_EQ(airound(y), 66);
}

TEST(Aiunrot, UndoesEveryOrientation) {
  for (int o = 0; o < 8; o++) {
    int16_t x = 17, y = -5;
    orrotxy(&x, &y, o);
    int32_t ux = x, uy = y;
    aiunrot(&ux, &uy, o);
    EXPECT_EQ(ux, 17) << o;
    EXPECT_EQ(uy, -5) << o;
  }
  int32_t x = 3, y = 4;
  aiunrot(&x, &y, 9);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(Aiunpack, StopsAtTheNulOrTheEndOfTheWords) {
  auto word = [](const char* four) {
    return Pelword{static_cast<int16_t>((uint8_t(four[0]) << 8) | uint8_t(four[1])),
                   static_cast<int16_t>((uint8_t(four[2]) << 8) | uint8_t(four[3]))};
  };
  const Pelword w[3] = {word("CR-0"), word("805\0"), word("XYZW")};
  char out[41];
  int pos = 0;
  aiunpack(w, 3, &pos, out, sizeof out);
  EXPECT_STREQ(out, "CR-0805");
  EXPECT_EQ(pos, 2);
  // No NUL before the end: the text ends with the words, cut to the room.
  pos = 2;
  aiunpack(w, 3, &pos, out, 3);
  EXPECT_STREQ(out, "XY");
  EXPECT_EQ(pos, 3);
  char key[9];
  const Pelword k[2] = {word("TOL "), word("    ")};
  aikeynam(k, key);
  EXPECT_STREQ(key, "TOL");
}

class Aiconfig : public ::testing::Test {
 protected:
  void SetUp() override {
    pftestreset();
    ai = Aistate{};
    ai.mode = AIBATCH;
    aikeys.clear();
  }
  void put(const std::string& name, const std::string& text) { spit(dir_.dir / name, text); }
  static std::string settings() {
    const Aisetup& s = aicfg;
    std::string r;
    for (const auto& d : s.dir) r += std::string(d) + " ";
    r += std::string(s.xyloc) + " " + s.extents + " " + s.format + " ";
    for (const auto& k : s.key) r += std::string(k) + " ";
    for (const auto& l : s.lib) r += std::string(l) + " ";
    return r;
  }
  testdir::Tmpdir dir_{"aicfg"};
};

TEST_F(Aiconfig, ReadsEveryForm) {
  struct Case {
    const char* file;  // null: no file
    int result;
    const char* settings;
    size_t len = 0;    // bytes of file when it holds a NUL
  };
  const std::string dflt = "Current . . C N D . . . . . . . ";
  const std::string l79(79, 'L'), l80(80, 'L');
  const Case cases[] = {
      {nullptr, 0, dflt.c_str()},
      {"A B C P Y K1+ K2 K3 K4", 0, "A B C P Y D K1+ K2 K3 K4 . . . "},
      {"TESKAMUN-CFG 300\nA B C P Y M\nK1 . . .\nL1 L2 L3", 0, "A B C P Y M K1 . . . . . . "},
      {"TESKAMUN-CFG 400\nA B C P Y E\nK1 . . .\nL1 L2 L3", 0, "A B C P Y E K1 . . . L1 L2 L3 "},
      {"TESKAMUN-CFG 400\nA B C P Y E\nK1 . . .\nL1 L2", -99, dflt.c_str()},
      {"A B C P Y K1 K2 K3", -99, dflt.c_str()},
      {"", -99, dflt.c_str()},
      {"\0 B", -99, dflt.c_str(), 3},
      {"TESKAMUN-CFG", -99, dflt.c_str()},
      // Words longer than their settings are refused, never cut.
      {"TESKAMUN-CFG 400\nA B C PP Y E\nK1 . . .\nL1 L2 L3", 0, "A B C PP Y E K1 . . . L1 L2 L3 "},
      {"TESKAMUN-CFG 400\nA B C PPP Y E\nK1 . . .\nL1 L2 L3", -99, dflt.c_str()},
  };
  for (const Case& c : cases) {
    std::remove("TESKAMUN.CFG");
    if (c.file) put("TESKAMUN.CFG", std::string(c.file, c.len ? c.len : std::strlen(c.file)));
    EXPECT_EQ(airdcfg(), c.result) << (c.file ? c.file : "(none)");
    EXPECT_EQ(settings(), c.settings) << (c.file ? c.file : "(none)");
  }
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400 " + l79 + " . . C N D . . . . . . .");
  EXPECT_EQ(airdcfg(), 0);
  EXPECT_EQ(std::string(aicfg.dir[0]), l79);
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400 " + l80 + " . . C N D . . . . . . .");
  EXPECT_EQ(airdcfg(), -99);
  EXPECT_EQ(settings(), dflt);
}

// A Ctrl-Break pending at every call into the platform: its routine checks
// that the settings file is under its name at each step of a save over it.
struct Cfgwatch {
  static inline bool active = false;
  static inline int calls = 0, missing = 0;
  static void routine() {
    if (!active) return;
    calls++;
    if (!std::filesystem::exists("TESKAMUN.CFG")) missing++;
    pfraisebreak();
  }
};

TEST_F(Aiconfig, SaveOverTheSettingsNeverLeavesTheNameMissing) {
  aidefcfg();
  ASSERT_EQ(aiwrcfg(), 0);
  std::snprintf(aicfg.lib[1], 80, "MYLIB");
  const Pfbreak prev = pfgetbreak();
  pfsetbreak(Cfgwatch::routine);
  Cfgwatch::active = true;
  pfraisebreak();
  const int rc = aiwrcfg();
  Cfgwatch::active = false;
  pfpoll();
  pfsetbreak(prev);
  EXPECT_EQ(rc, 0);
  EXPECT_GT(Cfgwatch::calls, 2);
  EXPECT_EQ(Cfgwatch::missing, 0);
  EXPECT_NE(slurp(dir_.dir / "TESKAMUN.CFG").find("MYLIB"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.dir / "TESKAMUN.$$C"));
}

TEST_F(Aiconfig, SavesTheCurrentFormAndReadsItBack) {
  aidefcfg();
  std::snprintf(aicfg.dir[0], 80, "C:\\PARTS;");
  std::snprintf(aicfg.xyloc, 3, "P");
  std::snprintf(aicfg.key[0], 80, "value+tol");
  std::snprintf(aicfg.lib[1], 80, "MYLIB");
  ASSERT_EQ(aiwrcfg(), 0);
  EXPECT_EQ(slurp(dir_.dir / "TESKAMUN.CFG"),
            "TESKAMUN-CFG 400\r\nC:\\PARTS; . . P N D\r\nvalue+tol . . .\r\n. MYLIB .");
  const std::string saved = settings();
  aidefcfg();
  EXPECT_EQ(airdcfg(), 0);
  EXPECT_EQ(settings(), saved);
  EXPECT_FALSE(std::filesystem::exists(dir_.dir / "TESKAMUN.$$C"));
}

TEST_F(Aiconfig, SplitsKeywords) {
  struct Case {
    const char* text;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"value+tol", {"VALUE", "TOL"}},
      {"value tol", {"VALUE"}},
      {"  value +tol+", {"VALUE", "TOL"}},
      {"partnumber+x", {"PARTNUMB", "X"}},
      {"partnumberlong junk+x\n", {"PARTNUMB", "X"}},
      {"a++b", {"A", "B"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    aikeys.clear();
    EXPECT_EQ(aikeywd(c.text), 0) << c.text;
    std::vector<std::string> got;
    for (const Aikeywd& k : aikeys) got.push_back(k.key);
    EXPECT_EQ(got, c.keys) << c.text;
  }
  // The 201st keyword is refused.
  aikeys.clear();
  std::string many;
  for (int i = 0; i < 201; i++) many += "K" + std::to_string(i) + "+";
  EXPECT_EQ(aikeywd(many.c_str()), -99);
  EXPECT_EQ(aikeys.size(), 200u);
}

}  // namespace
}  // namespace aitest

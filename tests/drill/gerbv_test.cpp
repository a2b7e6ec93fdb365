// Cross-check of the NC drill file with gerbv (Debian package gerbv, used
// by the tests only): a wrapper hands gerbv the drill file with the header
// it needs ("M48" and "%" in front, the "/" comment lines left out; the file
// itself stays as written) and has it export the holes again; per tool, by
// hole size, gerbv's hole list must equal ours.
#include <sys/wait.h>

#include <cmath>
#include <random>

#include "drfixture.h"

namespace drtest {
namespace {

const char* const kGerbv = "/usr/bin/gerbv";

struct Hole {
  long x, y;
  bool operator==(const Hole&) const = default;
};
// Holes per tool size (thousandths of an inch, or of the file's unit).
using Holes = std::map<long, std::vector<Hole>>;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Tools defined by "TnCd" lines, then "Tn" selecting, then X..Y.. holes.
Holes holesof(const std::string& text, double scale) {
  std::map<int, long> size;
  Holes h;
  long cur = -1;
  for (const std::string& l : lines(text)) {
    if (l.empty() || l[0] == '/') continue;
    if (l[0] == 'T') {
      int n = 0;
      double d = 0;
      const int got = std::sscanf(l.c_str(), "T%dC%lf", &n, &d);
      if (got == 2) size[n] = std::lround(d * 1000);
      cur = size.count(n) ? size[n] : -1;
      continue;
    }
    long x, y;
    if (l[0] == 'X' && std::sscanf(l.c_str(), "X%ldY%ld", &x, &y) == 2)
      h[cur].push_back({std::lround(static_cast<double>(x) * scale), std::lround(static_cast<double>(y) * scale)});
  }
  return h;
}

class Gerbv : public Breskanrun {
 protected:
  // gerbv's export of our drill file, or "" when gerbv fails.
  std::string exported(const std::string& drl) {
    std::string in = "M48\n%\n";
    for (const std::string& l : lines(get(drl)))
      if (l.empty() || l[0] != '/') in += l + "\n";
    put("G.DRL", in);
    const std::string cmd = std::string(kGerbv) + " -x drill -o '" + (work() / "OUT.DRL").string() + "' '" +
                            (work() / "G.DRL").string() + "' >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    if (st == -1 || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return "";
    return get("OUT.DRL");
  }
};

Fixboard scattered(int unit, int n, unsigned seed) {
  Fixboard b = drboard(1, unit, -500, 300);
  const int d = fixnewdef(b);
  const int c = fixnewcmp(b, d, 0, 0, 0, 0);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> v(-3000, 3000);
  for (int i = 0; i < n; i++) fixnewpin(b, c, "P", v(rng), v(rng), 1 + i % 3, 0);
  return b;
}

TEST_F(Gerbv, EnglishHolesEqualOurs) {
  if (access(kGerbv, X_OK) != 0) GTEST_SKIP() << "gerbv is not installed (Debian package gerbv; scripts/test.sh installs it)";
  board("B.PCB", scattered(2, 300, 5));
  put("BRESKAN.TBL", tblfile({{1, 1, 0.032f}, {2, 2, 0.040f}, {3, 7, 0.125f}}));
  ASSERT_EQ(run({"b"}).status, 0);
  const std::string g = exported("B.DRL");
  ASSERT_FALSE(g.empty()) << "gerbv could not read the drill file";
  ASSERT_NE(g.find("INCH"), std::string::npos) << g;
  // Ours: six digits of 1/10000 inch (M72); gerbv's export: the same unit.
  const Holes ours = holesof(get("B.DRL"), 1.0), theirs = holesof(g, 1.0);
  ASSERT_EQ(ours.size(), 3u);
  EXPECT_EQ(theirs, ours);
}

TEST_F(Gerbv, MetricHolesEqualOursInTheExportsUnit) {
  if (access(kGerbv, X_OK) != 0) GTEST_SKIP() << "gerbv is not installed (Debian package gerbv; scripts/test.sh installs it)";
  board("B.PCB", scattered(7, 120, 9));
  put("BRESKAN.TBL", tblfile({{1, 1, 0.8f}, {2, 2, 1.0f}, {3, 3, 1.2f}}));
  ASSERT_EQ(run({"b"}).status, 0);
  const std::string g = exported("B.DRL");
  ASSERT_FALSE(g.empty()) << "gerbv could not read the drill file";
  // gerbv reads M71 six-digit values as thousandths of a millimetre and
  // exports in 1/10000 inch: compare ours converted, within a unit.
  const Holes ours = holesof(get("B.DRL"), 10.0 / 25.4), theirs = holesof(g, 1.0);
  ASSERT_EQ(ours.size(), theirs.size());
  for (const auto& [size, list] : ours) {
    const long inch = std::lround(static_cast<double>(size) / 25.4);
    ASSERT_TRUE(theirs.count(inch)) << size;
    const auto& other = theirs.at(inch);
    ASSERT_EQ(other.size(), list.size());
    for (size_t i = 0; i < list.size(); i++) {
      EXPECT_LE(std::labs(other[i].x - list[i].x), 1) << i;
      EXPECT_LE(std::labs(other[i].y - list[i].y), 1) << i;
    }
  }
}

}  // namespace
}  // namespace drtest

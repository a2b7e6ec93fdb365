// The parser tables: the checked-in table file is what the generator makes
// from the grammar, and bison, run on the same grammar, finds the same
// number of LALR(1) states and no conflicts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dvfixture.h"
#include "netload/alttab.h"

namespace dvtest {
namespace {

class Alttab : public Dovrirun {
 protected:
  const std::string src = ORVA_SOURCE_DIR;
  int sh(const std::string& cmd) { return std::system((cmd + " >" + (base_ / "sh.out").string() + " 2>&1").c_str()); }
  std::string shout() { return slurp(base_ / "sh.out"); }
};

TEST_F(Alttab, CheckedInTablesAreWhatTheGeneratorMakesFromTheGrammar) {
  const std::string out = (base_ / "alttab.cpp").string();
  ASSERT_EQ(sh("python3 " + src + "/scripts/lalrgen.py " + src + "/netload/alt.grammar " + out), 0) << shout();
  EXPECT_EQ(slurp(out), slurp(src + "/netload/alttab.cpp"))
      << "netload/alttab.cpp is stale: run scripts/lalrgen.py netload/alt.grammar netload/alttab.cpp";
}

TEST_F(Alttab, BisonFindsTheSameStatesAndNoConflicts) {
  if (std::system("command -v bison >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "bison is not installed (scripts/test.sh installs it); the state count is not cross-checked";
  const std::string y = (base_ / "alt.y").string();
  ASSERT_EQ(sh("python3 " + src + "/scripts/lalrgen.py --bison " + src + "/netload/alt.grammar " + y), 0) << shout();
  ASSERT_EQ(sh("cd " + base_.string() + " && bison -Wall --report=state -o alt.tab.c alt.y"), 0) << shout();
  EXPECT_EQ(shout(), "") << "bison reports warnings or conflicts";
  const std::string report = slurp(base_ / "alt.output");
  EXPECT_EQ(report.find("onflict"), std::string::npos);
  int states = 0;
  for (size_t p = report.find("\nState "); p != std::string::npos; p = report.find("\nState ", p + 1)) states++;
  // Bison counts one state more: the one after the end of input is shifted.
  EXPECT_EQ(states, ldnstate + 1);
  EXPECT_EQ(ldnstate, 112);
}

TEST(Alttabshape, EveryStateHasASituationIndexAndTheDefaultsAreRules) {
  for (int s = 0; s < ldnstate; s++) {
    EXPECT_GE(ldsit[s], 0);
    EXPECT_LT(ldsit[s], ldnsit);
    EXPECT_TRUE(lddef[s] == -2 || (lddef[s] >= 0 && lddef[s] <= 66)) << s;
  }
  // The exception lists: (-1, state), pairs, (-2, default) each.
  int k = 0;
  while (k < ldnexca) {
    ASSERT_EQ(ldexca[k], -1);
    EXPECT_EQ(lddef[ldexca[k + 1]], -2);
    k += 2;
    while (k < ldnexca && ldexca[k] != -2) k += 2;
    ASSERT_LT(k, ldnexca);
    k += 2;
  }
  EXPECT_EQ(k, ldnexca);
}

}  // namespace
}  // namespace dvtest

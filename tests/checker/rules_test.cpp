// Rules sets and check passes: reading kravo.rul and kravo.cfg with the
// silent fall-back to the built-in text, the files written back (byte for
// byte against hand-written expected files), names that survive a save and a
// reload, failed saves, the list routines, and the rules as the engine reads
// them.
#include "checker/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "checker/dcabort.h"
#include "checker/drcrules.h"
#include "checker/sexpr.h"
#include "chktmp.h"
#include "console/driver/driver.h"
#include "platform/screen.h"
#include "tests/console/drvimage.h"

namespace {

using chktest::crlf;

// The rules-set list as text: name:nine values/flag word, sets joined by ';'.
std::string rules() {
  // An empty list gives an empty string. In the tables below an expected "" therefore means that
  // the file was accepted with no sets in it, which is a different result from the built-in text.
  std::string s;
  for (const Rulesset* rs = dcrslist.first; rs; rs = rs->next) {
    if (!s.empty()) s += ";";
    s += rs->name;
    for (int k = 0; k < RL_COUNT; ++k) {
      // %g prints six significant digits and drops trailing zeros, so 60.0f comes out as 60 and
      // -10.9f as -10.9, although the float nearest to -10.9 is not exactly that value. The
      // expected strings can then be written as plain decimals.
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%g", k ? "," : ":", static_cast<double>(rs->rules[k]));
      s += buf;
    }
    s += "/" + std::to_string(rs->unitflg);
  }
  return s;
}

// The pass list as text: name=rules set:layers, passes joined by ';'.
std::string passes() {
  // Each call also compares the layers it walks over with the pass's own lycount, so a test that
  // only compares the text still notices a count that was not kept up to date.
  std::string s;
  for (const Chkpass* p = dcpllist.first; p; p = p->next) {
    if (!s.empty()) s += ";";
    s += std::string(p->name) + "=" + p->rsname + ":";
    int n = 0;
    for (const Layname* l = p->lyfirst; l; l = l->next, ++n) s += std::string(n ? "," : "") + l->name;
    EXPECT_EQ(n, p->lycount) << p->name;
  }
  return s;
}

// Checks the links and counts of both lists both ways.
void checklinks() {
  // prev trails one record behind the walk. After the loop it is the last record, or null for an
  // empty list, which is just what the list's last pointer must be.
  int n = 0;
  const Rulesset* prev = nullptr;
  for (const Rulesset* rs = dcrslist.first; rs; prev = rs, rs = rs->next, ++n) EXPECT_EQ(rs->prev, prev);
  EXPECT_EQ(dcrslist.last, prev);
  EXPECT_EQ(dcrslist.count, n);
  n = 0;
  const Chkpass* pp = nullptr;
  for (const Chkpass* p = dcpllist.first; p; pp = p, p = p->next, ++n) EXPECT_EQ(p->prev, pp);
  EXPECT_EQ(dcpllist.last, pp);
  EXPECT_EQ(dcpllist.count, n);
}

// A file that cannot be opened gives an empty string and no error, so callers must check for empty
// before they compare. Binary mode keeps the line ends as they are on disk.
std::string golden(const char* name) {
  std::ifstream in(std::string(ORVA_SOURCE_DIR) + "/tests/checker/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The nine values stand in the order of the RL_ indexes, which is also the order in the written
// file: PadSize, AsymPadShort, ViaSize, WireWidth, PadSpace, PadWireSpace, WireSpace,
// PadEdgeSpace, WireEdgeSpace.
const char* const kBuiltinRules = "orva:60,60,50,12,10,10,10,125,125/0";
// Both passes refer to the set by its name orva, so this text and the built-in rules must keep the
// same name for dcpsrule to find a set.
const char* const kBuiltinPasses = "PASS_1=orva:COMP,PADCOM;PASS_2=orva:SOLDER,PADSLD";

// Several tests of this fixture count on both lists being empty when they start, for example
// RulesSetListRoutines, which expects no set at index 0 before it creates one.
struct Rules : chktest::Chktmp {};

// Both readers return 0 here: falling back to the built-in text is not reported to the caller.
// Reading must not write the defaults to disk either, so the directory stays empty.
TEST_F(Rules, MissingFilesGiveTheBuiltInsAndCreateNothing) {
  EXPECT_EQ(dcrread("kravo.rul"), 0);
  EXPECT_EQ(dclread("kravo.cfg"), 0);
  EXPECT_EQ(rules(), kBuiltinRules);
  EXPECT_EQ(passes(), kBuiltinPasses);
  checklinks();
  EXPECT_TRUE(names().empty());
}

// Null and "" differ in both fields. An empty text is a file of zero bytes, and an empty want is a
// list without entries, as for a file that has its header but no sets or passes.
struct Filecase {
  const char* text;  // file contents, null for no file
  const char* want;  // the list afterwards; null for the built-ins
};

// Fifteen characters are the longest name a set may have. With one more, as in n16 below, the
// whole file is rejected and the built-ins are used.
const char* const kLong15 = "ABCDEFGHIJKLMNO";

TEST_F(Rules, RulesFileVariants) {
  // These strings need names of their own because the cases keep only their c_str() pointers,
  // which would dangle if they came from temporaries.
  const std::string n15 = std::string("( KravoRules ( RulesSets ( ") + kLong15 + " ) ) )";
  const std::string n16 = std::string("( KravoRules ( RulesSets ( ") + kLong15 + "P ) ) )";
  const std::string z15 = std::string(kLong15) + ":0,0,0,0,0,0,0,0,0/0";
  // An item with an unusable value is passed over, but a fault in the structure or in a name
  // rejects the whole file, even when a good set came before it. A size must be written as a real:
  // 60 leaves PadSize at 0, while 6.0e1 sets it to 60. Of repeated items the first counts, so 1.0
  // then 2.0 gives 1. A bare 12 is a number and no name, but "12" in quotes is a name. Text after
  // the closing parenthesis is ignored.
  const std::vector<Filecase> cases = {
      {nullptr, nullptr},
      {"", nullptr},
      {"   \n", nullptr},
      {"( KravoRules )", ""},
      {"( KravoRules ( Other ) )", ""},
      {"( KravoRules ( RulesSets ) )", ""},
      {"( KravoRules ( RulesSets ( a ( PadSize 60 ) ) ) )", "a:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( PadSize 6.0e1 ) ( WireWidth 12.5 ) ( ViaSize x ) ) ) )",
       "a:60,0,0,12.5,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( PadSize 1.0 ) ( PadSize 2.0 ) ( PadSize ) ) ) )",
       "a:1,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( LinesAreWire true ) ) ) )", "a:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( LinesAreWire TRUE ) ) ) )", "a:0,0,0,0,0,0,0,0,0/1"},
      {"( KravoRules ( RulesSets ( a ( LinesAreWire TRUEX ) ) ) )", "a:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( LinesAreWire TRU ) ) ) )", "a:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( LinesAreWire \"TRUE\" ) ) ) )", "a:0,0,0,0,0,0,0,0,0/1"},
      {"( KravoRules ( RulesSets ( a ( LinesAreWire 1 ) ) ) )", "a:0,0,0,0,0,0,0,0,0/0"},
      {n15.c_str(), z15.c_str()},
      {n16.c_str(), nullptr},
      {"( Other ( RulesSets ( a ) ) )", nullptr},
      {"( ( RulesSets ( a ) ) KravoRules )", nullptr},
      {"( kravorules ( RulesSets ( a ) ) )", nullptr},
      {"( KravoRules ( RulesSets ( a", nullptr},
      {"( KravoRules ( RulesSets a ) )", nullptr},
      {"( KravoRules ( RulesSets ( 12 ) ) )", nullptr},
      {"( KravoRules ( RulesSets ( ) ) )", nullptr},
      {"( KravoRules ( RulesSets ( a ) ( 1 ) ) )", nullptr},
      {"( KravoRules ( RulesSets ( \"12\" ) ) )", "12:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( \"5\\%\" ) ) )", "5%:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules junk 5 ( RulesSets ( a ) ) ( RulesSets ( b ) ) )", "a:0,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ( PadSize 1.0 ) ) ( a ( PadSize 2.0 ) ) ) )",
       "a:1,0,0,0,0,0,0,0,0/0;a:2,0,0,0,0,0,0,0,0/0"},
      {"(KravoRules(RulesSets(a(PadSize 1.0))))", "a:1,0,0,0,0,0,0,0,0/0"},
      {"( KravoRules ( RulesSets ( a ) ) ) trailing ( garbage", "a:0,0,0,0,0,0,0,0,0/0"},
      {"% a comment %( KravoRules\r\n ( RulesSets ( a ( PadSize -10.9 ) ) ) )\r\n",
       "a:-10.9,0,0,0,0,0,0,0,0/0"},
  };
  for (const Filecase& c : cases) {
    // The list is emptied and the old file removed before each case, so whatever is found
    // afterwards can only come from this case's text or from the built-ins.
    dcrslfr();
    std::error_code ec;
    std::filesystem::remove(dir / "kravo.rul", ec);
    if (c.text) put("kravo.rul", c.text);
    const std::string want = c.want ? c.want : kBuiltinRules;
    EXPECT_EQ(dcrread("kravo.rul"), 0) << (c.text ? c.text : "<none>");
    EXPECT_EQ(rules(), want) << (c.text ? c.text : "<none>");
    checklinks();
    // The file is left as it was, and nothing else is made.
    EXPECT_EQ(get("kravo.rul"), c.text ? c.text : "<missing>");
    EXPECT_EQ(names().size(), c.text ? 1u : 0u);
  }
}

TEST_F(Rules, PassFileVariants) {
  // A pass must have a RulesSet, while Layers may be absent or empty, and the two may come in
  // either order. A layer name may have six characters (SOLDER) but not seven (SOLDERS); pass and
  // set names may have fifteen. One bad pass discards the good ones before it. The set r exists in
  // no list here: the reader does not look it up, that is left to dcpsrule.
  const std::vector<Filecase> cases = {
      {nullptr, nullptr},
      {"", nullptr},
      {"( KravoConfig )", ""},
      {"( KravoConfig ( Passes ) )", ""},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers A B ) ) ) )", "P=r:A,B"},
      {"( KravoConfig ( Passes ( P ( Layers A B ) ( RulesSet r ) ) ) )", "P=r:A,B"},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ) ) )", "P=r:"},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers ) ) ) )", "P=r:"},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers SOLDER ) ) ) )", "P=r:SOLDER"},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers SOLDERS ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( Layers A ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet 12 ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet ABCDEFGHIJKLMNOP ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet ABCDEFGHIJKLMNO ) ) ) )", "P=ABCDEFGHIJKLMNO:"},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers 1 ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers \"1\" ) ) ) )", "P=r:1"},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers A ( B ) ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( ABCDEFGHIJKLMNOP ( RulesSet r ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( Q ( RulesSet r ) ) P ) )", nullptr},
      {"( KravoRules ( Passes ( P ( RulesSet r ) ) ) )", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ( Layers A", nullptr},
      {"( KravoConfig ( Passes ( P ( RulesSet r ) ) ( Q ( RulesSet s ) ( Layers X Y Z ) ) ) )",
       "P=r:;Q=s:X,Y,Z"},
  };
  for (const Filecase& c : cases) {
    dclplfr();
    std::error_code ec;
    std::filesystem::remove(dir / "kravo.cfg", ec);
    if (c.text) put("kravo.cfg", c.text);
    const std::string want = c.want ? c.want : kBuiltinPasses;
    EXPECT_EQ(dclread("kravo.cfg"), 0) << (c.text ? c.text : "<none>");
    EXPECT_EQ(passes(), want) << (c.text ? c.text : "<none>");
    checklinks();
    EXPECT_EQ(get("kravo.cfg"), c.text ? c.text : "<missing>");
    EXPECT_EQ(names().size(), c.text ? 1u : 0u);
  }
}

TEST_F(Rules, FilesAreFoundInAnyCase) {
  // The names on disk differ in case from the ones asked for. The set is called up and not orva,
  // so a reader that missed the files and fell back to the built-ins would be noticed.
  put("KRAVO.RUL", "( KravoRules ( RulesSets ( up ) ) )");
  put("Kravo.Cfg", "( KravoConfig ( Passes ( UP ( RulesSet up ) ) ) )");
  EXPECT_EQ(dcrread("kravo.rul"), 0);
  EXPECT_EQ(dclread("kravo.cfg"), 0);
  EXPECT_EQ(rules(), "up:0,0,0,0,0,0,0,0,0/0");
  EXPECT_EQ(passes(), "UP=up:");
}

TEST_F(Rules, WrittenBuiltInsMatchTheExpectedFiles) {
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  ASSERT_EQ(dclread("kravo.cfg"), 0);
  ASSERT_EQ(dcrwrite("kravo.rul"), 0);
  ASSERT_EQ(dclwrite("kravo.cfg"), 0);
  const std::string rul = golden("kravo.rul"), cfg = golden("kravo.cfg");
  // golden() gives an empty string for a file it cannot open. Stopping here tells a missing
  // expected file apart from a wrong save.
  ASSERT_FALSE(rul.empty());
  ASSERT_FALSE(cfg.empty());
  EXPECT_EQ(get("kravo.rul"), rul);
  EXPECT_EQ(get("kravo.cfg"), cfg);
  // The exact set of names also shows that saving leaves no temporary file behind.
  EXPECT_EQ(names(), (std::set<std::string>{"kravo.cfg", "kravo.rul"}));
  // The written files are taken as they are, not through the fall-back.
  dcrslfr();
  dclplfr();
  Sxnode* t = nullptr;
  // The saved content equals the built-ins, so dcrread would give the same lists even if it
  // rejected these files. Calling the parser on the tree makes a rejection visible as a non-zero
  // result.
  ASSERT_EQ(sxrdfile(&t, "kravo.rul", dcsyntax), 0);
  ASSERT_EQ(dcrparse(t), 0);
  ASSERT_EQ(sxrdfile(&t, "kravo.cfg", dcsyntax), 0);
  ASSERT_EQ(dclparse(t), 0);
  EXPECT_EQ(rules(), kBuiltinRules);
  EXPECT_EQ(passes(), kBuiltinPasses);
}

TEST_F(Rules, PassValuesUseTheirFormat) {
  Rulesset* rs = dcrslcr();
  std::strcpy(rs->name, "r");
  rs->unitflg = 1;
  // Values are written with three decimals and an exponent, 251 as 2.510e+02 and 0.5 as 5.000e-01.
  // The form matters, because the reader does not take a plain integer such as 60 as a size.
  rs->rules[RL_PADSIZE] = 251.0f;
  rs->rules[RL_WIREEDGE] = 0.5f;
  ASSERT_EQ(dcrwrite("kravo.rul"), 0);
  EXPECT_EQ(get("kravo.rul"), crlf("( KravoRules \n"
                                   "   ( RulesSets \n"
                                   "      ( r \n"
                                   "         ( LinesAreWire TRUE )\n"
                                   "         ( PadSize 2.510e+02 )\n"
                                   "         ( AsymPadShort 0.000e+00 )\n"
                                   "         ( ViaSize 0.000e+00 )\n"
                                   "         ( WireWidth 0.000e+00 )\n"
                                   "         ( PadSpace 0.000e+00 )\n"
                                   "         ( PadWireSpace 0.000e+00 )\n"
                                   "         ( WireSpace 0.000e+00 )\n"
                                   "         ( PadEdgeSpace 0.000e+00 )\n"
                                   "         ( WireEdgeSpace 5.000e-01 )\n"
                                   "      )\n"
                                   "   )\n"
                                   ")"));
  // Empty lists write their headers only.
  dcrslfr();
  // A saved empty list stays empty when it is read again: RulesFileVariants shows that a RulesSets
  // list without members is accepted and does not bring the built-ins back.
  ASSERT_EQ(dcrwrite("kravo.rul"), 0);
  EXPECT_EQ(get("kravo.rul"), crlf("( KravoRules \n   ( RulesSets )\n)"));
  ASSERT_EQ(dclwrite("kravo.cfg"), 0);
  EXPECT_EQ(get("kravo.cfg"), crlf("( KravoConfig \n   ( Passes )\n)"));
  // A pass without layers keeps its Layers list.
  Chkpass* p = dclplcr();
  std::strcpy(p->name, "P");
  std::strcpy(p->rsname, "r");
  ASSERT_EQ(dclwrite("kravo.cfg"), 0);
  EXPECT_EQ(get("kravo.cfg"), crlf("( KravoConfig \n"
                                   "   ( Passes \n"
                                   "      ( P \n"
                                   "         ( RulesSet r )\n"
                                   "         ( Layers )\n"
                                   "      )\n"
                                   "   )\n"
                                   ")"));
}

TEST_F(Rules, AnyNameSurvivesSaveAndReload) {
  // Nearly all of these would be misread if written bare: 12, 1E5 and 0.5 as numbers, "a b" as two
  // words, % as the start of a comment, and quotes, parentheses and backslashes as syntax. The
  // name %c%d would also show up a name being used as a printf format.
  const std::vector<std::string> setnames = {"12", "1E5", "0.5", "a b", "50%", "x\"y",
                                             "(p)", "back\\slash", "", "orva", "%c%d"};
  const float values[RL_COUNT] = {251.0f, 0.5f, -10.9f, 1e4f, 0.0f, 33.3333f, 9000.0f, 1.0f, 2.0f};
  // The flag alternates 0, 1, 0 and so on from set to set, so a flag that ended up with the
  // neighbouring set would be noticed. The check below starts again from 0 and follows the same
  // pattern.
  int16_t flag = 0;
  for (const std::string& n : setnames) {
    Rulesset* rs = dcrslcr();
    std::strcpy(rs->name, n.c_str());
    std::memcpy(rs->rules, values, sizeof values);
    rs->unitflg = flag;
    flag = static_cast<int16_t>(1 - flag);
  }
  const std::vector<std::string> lynames = {"1", "A B", "%", "\"", "(", "", "-2.5", "TOP\\"};
  for (const char* pn : {"1E5", "pass one", "P%"}) {
    Chkpass* p = dclplcr();
    std::strcpy(p->name, pn);
    // The reference to a set goes through the same quoting as the names. Written bare, 12 would be
    // read as a number and the pass rejected.
    std::strcpy(p->rsname, "12");
    for (const std::string& l : lynames) std::strcpy(dcldlcr(p)->name, l.c_str());
  }
  // The passes hold only names, so their text can be compared exactly after the reload. The rules
  // lose digits in the file (33.3333 comes back as 33.33) and are compared one by one with a
  // tolerance.
  const std::string wantp = passes();
  ASSERT_EQ(dcrwrite("kravo.rul"), 0);
  ASSERT_EQ(dclwrite("kravo.cfg"), 0);
  dcrslfr();
  dclplfr();
  // Read through the parsers directly, so that a rejected file cannot hide
  // behind the fall-back.
  Sxnode* t = nullptr;
  ASSERT_EQ(sxrdfile(&t, "kravo.rul", dcsyntax), 0);
  ASSERT_EQ(dcrparse(t), 0) << get("kravo.rul");
  ASSERT_EQ(sxrdfile(&t, "kravo.cfg", dcsyntax), 0);
  ASSERT_EQ(dclparse(t), 0) << get("kravo.cfg");
  EXPECT_EQ(passes(), wantp);
  // This stops the test if a set was lost or added, which also keeps the index into setnames
  // within range in the loop below.
  ASSERT_EQ(dcrslist.count, static_cast<int16_t>(setnames.size()));
  flag = 0;
  size_t i = 0;
  for (const Rulesset* rs = dcrslist.first; rs; rs = rs->next, ++i) {
    EXPECT_EQ(std::string(rs->name), setnames[i]);
    EXPECT_EQ(rs->unitflg, flag);
    flag = static_cast<int16_t>(1 - flag);
    // Four significant digits give a relative error of at most 5e-4. For 33.3333 the file holds
    // 3.333e+01, which is off by 0.0033 against an allowed 0.0167. For 0 the tolerance is 0, so it
    // must come back exactly.
    for (int k = 0; k < RL_COUNT; ++k)
      EXPECT_NEAR(rs->rules[k], values[k], std::fabs(values[k]) * 5e-4) << rs->name << " " << k;
  }
  // And through the readers, which take the files as they are.
  dcrslfr();
  dclplfr();
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  ASSERT_EQ(dclread("kravo.cfg"), 0);
  EXPECT_EQ(dcrslist.count, static_cast<int16_t>(setnames.size()));
  EXPECT_EQ(passes(), wantp);
}

TEST_F(Rules, FailedSaveIsReportedAndKeepsTheOldFile) {
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  ASSERT_EQ(dclread("kravo.cfg"), 0);
  // The files get contents that no save could produce, so it is certain afterwards that the old
  // bytes survived.
  put("kravo.rul", "old rules");
  put("kravo.cfg", "old passes");
  pftestfilelimit(40);
  // The two results differ in kind: -2 is a write that the file limit stopped, and -1 is a save
  // that never got that far, because the directory is not there or the tree could not be built.
  EXPECT_EQ(dcrwrite("kravo.rul"), -2);
  EXPECT_EQ(dclwrite("kravo.cfg"), -2);
  pftestfilelimit(-1);
  EXPECT_EQ(get("kravo.rul"), "old rules");
  EXPECT_EQ(get("kravo.cfg"), "old passes");
  EXPECT_EQ(names(), (std::set<std::string>{"kravo.cfg", "kravo.rul"}));
  EXPECT_EQ(dcrwrite("nodir\\kravo.rul"), -1);
  EXPECT_EQ(dclwrite("nodir\\kravo.cfg"), -1);
  // Out of memory while building the tree: nothing is written.
  for (long n = 0; n < 8; ++n) {
    pftestfailalloc(n);
    EXPECT_EQ(dcrwrite("kravo.rul"), -1) << n;
    EXPECT_EQ(dclwrite("kravo.cfg"), -1) << n;
    pftestfailalloc(-1);
  }
  EXPECT_EQ(get("kravo.rul"), "old rules");
  EXPECT_EQ(get("kravo.cfg"), "old passes");
  EXPECT_EQ(names(), (std::set<std::string>{"kravo.cfg", "kravo.rul"}));
}

TEST_F(Rules, OutOfMemoryWhileReadingNeverCrashes) {
  put("kravo.rul", "( KravoRules ( RulesSets ( a ( PadSize 1.0 ) ) ( b ) ) )");
  // n grows until the read gets all the memory it needs. The failure lasts from that allocation
  // on, so the built-in text cannot be loaded either, and a result of 0 must mean the file's own
  // two sets. The bound of 200 ends the loop if the read never succeeds.
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 200);
    dcrslfr();
    pftestfailalloc(n);
    const int rc = dcrread("kravo.rul");
    pftestfailalloc(-1);
    ASSERT_TRUE(rc == 0 || rc == -1) << n;
    if (rc == 0) {
      EXPECT_EQ(rules(), "a:1,0,0,0,0,0,0,0,0/0;b:0,0,0,0,0,0,0,0,0/0");
      break;
    }
  }
  checklinks();
}

// One allocation failing while the file is read: a failure while the tree
// becomes records gives -1 at once, without the built-in text; a failure
// while the tree is read makes the file unreadable, and the built-in text
// (whose allocations then succeed) takes its place.
TEST_F(Rules, OutOfMemoryInTheRecordsGivesMinusOneWithoutFallBack) {
  put("kravo.rul", "( KravoRules ( RulesSets ( a ( PadSize 1.0 ) ) ( b ) ) )");
  const std::string file = "a:1,0,0,0,0,0,0,0,0/0;b:0,0,0,0,0,0,0,0,0/0";
  int minus1 = 0, fallback = 0;
  // Each round lets a later allocation fail, first those of the tree and then those of the
  // records, until n lies beyond the last one and the file's sets are read undisturbed.
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 400);
    dcrslfr();
    pftestfailonce(n);
    const int rc = dcrread("kravo.rul");
    pftestfailonce(-1);
    if (rc == -1) {
      minus1++;
      // The sets made before the failure may still be in the list, so only the absence of the
      // built-in text is checked. The next round clears the list before it reads.
      EXPECT_NE(rules(), kBuiltinRules) << n;
      continue;
    }
    ASSERT_EQ(rc, 0) << n;
    const std::string got = rules();
    if (got == kBuiltinRules) {
      fallback++;
      continue;
    }
    EXPECT_EQ(got, file) << n;
    break;  // no allocation failed any more
  }
  // Both outcomes must have occurred at least once. Otherwise the loop could pass without having
  // reached one of the two failure paths.
  EXPECT_GT(minus1, 0);
  EXPECT_GT(fallback, 0);
  checklinks();
}

// Any non-zero flag word is written as TRUE.
TEST_F(Rules, AnyNonZeroUnitFlagIsWrittenTrue) {
  dcrslfr();
  for (const int16_t flag : {1, 2, -1, 0}) {
    Rulesset* rs = dcrslcr();
    ASSERT_NE(rs, nullptr);
    // Adding 1 keeps the minus sign out of the names: the flags 1, 2, -1 and 0 give f2, f3, f0 and
    // f1. After the reload the first three all have flag 1, so the original 2 and -1 are not kept.
    std::snprintf(rs->name, sizeof rs->name, "f%d", flag + 1);
    rs->unitflg = flag;
  }
  ASSERT_EQ(dcrwrite("kravo.rul"), 0);
  dcrslfr();
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  EXPECT_EQ(rules(), "f2:0,0,0,0,0,0,0,0,0/1;f3:0,0,0,0,0,0,0,0,0/1;f0:0,0,0,0,0,0,0,0,0/1;f1:0,0,0,0,0,0,0,0,0/0");
}

TEST_F(Rules, RulesSetListRoutines) {
  EXPECT_EQ(dcrslnth(0), nullptr);
  Rulesset* a = dcrslcr();
  Rulesset* b = dcrslcr();
  Rulesset* c = dcrslcr();
  ASSERT_TRUE(a && b && c);
  // Two sets share the name a, which the list allows. The search has to give the first of them,
  // and c only after a is deleted. It also tells upper from lower case.
  std::strcpy(a->name, "a");
  std::strcpy(b->name, "b");
  std::strcpy(c->name, "a");
  for (int k = 0; k < RL_COUNT; ++k) EXPECT_EQ(b->rules[k], 0.0f);
  EXPECT_EQ(b->unitflg, 0);
  checklinks();
  EXPECT_EQ(dcrslnth(0), a);
  EXPECT_EQ(dcrslnth(2), c);
  EXPECT_EQ(dcrslnth(3), nullptr);
  EXPECT_EQ(dcrslnth(7), nullptr);
  EXPECT_EQ(dcrslnth(-1), nullptr);
  EXPECT_EQ(dcrslfnd("a"), a);  // the first of two
  EXPECT_EQ(dcrslfnd("A"), nullptr);
  EXPECT_EQ(dcrslfnd("b"), b);
  EXPECT_EQ(dcrslde(b), 0);
  EXPECT_EQ(dcrslde(nullptr), 0);
  checklinks();
  // With b gone, c moves up from index 2 to index 1. Indexes change with each deletion, while
  // pointers to the remaining sets stay good.
  EXPECT_EQ(dcrslnth(1), c);
  EXPECT_EQ(dcrslde(a), 0);
  EXPECT_EQ(dcrslfnd("a"), c);
  EXPECT_EQ(dcrslde(c), 0);
  checklinks();
  EXPECT_EQ(dcrslist.first, nullptr);
  // dcrslcr reports a lack of memory with null and leaves the count alone, so its callers must
  // check. The creating routines for passes and layers do not return in that case but stop the
  // program, as RulesAbort shows.
  pftestfailalloc(0);
  EXPECT_EQ(dcrslcr(), nullptr);
  pftestfailalloc(-1);
  EXPECT_EQ(dcrslist.count, 0);
}

TEST_F(Rules, PassListRoutines) {
  Chkpass* p = dclplcr();
  Chkpass* q = dclplcr();
  std::strcpy(p->name, "P");
  std::strcpy(q->name, "Q");
  Layname* l1 = dcldlcr(p);
  Layname* l2 = dcldlcr(p);
  Layname* l3 = dcldlcr(p);
  std::strcpy(l1->name, "A");
  std::strcpy(l2->name, "B");
  std::strcpy(l3->name, "C");
  EXPECT_EQ(passes(), "P=:A,B,C;Q=:");
  // This deletes from the middle and the deletion of l3 from the end. The first must join the
  // neighbours in both directions, the second must move lylast back to l1.
  dcldlde(p, l2);
  EXPECT_EQ(passes(), "P=:A,C;Q=:");
  EXPECT_EQ(l1->next, l3);
  EXPECT_EQ(l3->prev, l1);
  dcldlde(p, l3);
  EXPECT_EQ(p->lylast, l1);
  // P still has its layer A at this point: a pass can be deleted without emptying its layer list
  // first.
  dclplde(p);
  EXPECT_EQ(passes(), "Q=:");
  checklinks();
  dclplde(nullptr);
  dclplfr();
  EXPECT_EQ(dcpllist.count, 0);
  EXPECT_EQ(dcpllist.first, nullptr);
  EXPECT_EQ(dcpllist.last, nullptr);
}

TEST(RulesLists, UnlinkReturnsTheFollower) {
  // The list routines need no more of a node than its prev and next pointers. They do not free
  // what they unlink, so nodes on the stack will do.
  struct N { N* prev; N* next; };
  N a{}, b{}, c{};
  N *first = nullptr, *last = nullptr;
  lsappend(&first, &last, &a);
  lsappend(&first, &last, &b);
  lsappend(&first, &last, &c);
  EXPECT_EQ(first, &a);
  EXPECT_EQ(last, &c);
  EXPECT_EQ(b.prev, &a);
  // Unlinking returns the node that followed, or null at the end of the list, so a loop can go on
  // from there without touching the removed node.
  EXPECT_EQ(lsunlink(&first, &last, &b), &c);
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(c.prev, &a);
  EXPECT_EQ(lsunlink(&first, &last, &c), nullptr);
  EXPECT_EQ(last, &a);
  // The cast gives the null pointer the node type, which a bare nullptr does not carry. Unlinking
  // null returns null and leaves the list unchanged.
  EXPECT_EQ(lsunlink(&first, &last, static_cast<N*>(nullptr)), nullptr);
  EXPECT_EQ(lsunlink(&first, &last, &a), nullptr);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(last, nullptr);
}

TEST_F(Rules, PassRulesByName) {
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  ASSERT_EQ(dclread("kravo.cfg"), 0);
  EXPECT_EQ(dcpsrule(nullptr), nullptr);
  // The result points at the rules inside the set itself and is no copy. The lookup goes by name
  // on each call, so a rename takes effect at once, and of two sets with the same name the first
  // is used.
  EXPECT_EQ(dcpsrule(dcpllist.first), dcrslist.first->rules);
  // Renaming the set leaves the passes that name it without rules.
  std::strcpy(dcrslist.first->name, "other");
  EXPECT_EQ(dcpsrule(dcpllist.first), nullptr);
  std::strcpy(dcrslist.first->name, "orva");
  Rulesset* dup = dcrslcr();
  std::strcpy(dup->name, "orva");
  EXPECT_EQ(dcpsrule(dcpllist.last), dcrslist.first->rules);
}

TEST(RulesAbort, OutOfMemoryInPassRoutinesStops) {
  // The block runs in a child process, so neither the failing allocator nor the exit reaches the
  // tests that follow.
  EXPECT_EXIT(
      {
        pftestreset();
        pftestfailalloc(0);
        dclplcr();
      },
      ::testing::ExitedWithCode(255), "drc ABORT  from: dclplcr  offender: calloc  rc=0\n");
  // The pass is created before allocations start to fail, so the stop must come from dcldlcr and
  // not from dclplcr.
  EXPECT_EXIT(
      {
        pftestreset();
        Chkpass* p = dclplcr();
        pftestfailalloc(0);
        dcldlcr(p);
      },
      ::testing::ExitedWithCode(255), "drc ABORT  from: dcldlcr  offender: calloc  rc=0\n");
  // The pattern is anchored at both ends, so nothing but this one line may appear on standard
  // error.
  EXPECT_EXIT(dcabort("dcinit", "dclread", -1), ::testing::ExitedWithCode(255),
              "^drc ABORT  from: dcinit  offender: dclread  rc=-1\n$");
}

struct RulesAbortScreen : chktest::Chktmp {};

// Reports on standard error, at the very end, whether the screen still
// shows what was written on it.
void reportscreen() {
  const Pfscreen* s = pfscreen();
  // Row 3, column 10 is where the test below starts its text, so a blank there means that the text
  // was cleared away. If there is no screen at all the answer is "screen kept", which fails that
  // test.
  const bool blank = s && s->ch[3][10] == ' ' && s->ch[0][0] == ' ';
  std::fputs(blank ? "screen blank\n" : "screen kept\n", stderr);
}

TEST_F(RulesAbortScreen, StartedTextScreenIsClearedFirst) {
  // dvtxtini needs a display driver to start the text screen, so the driver image and the
  // ORVADRV.SYS entry naming it are put in place first.
  put("TS.DRV", drvtest::tsimage().bytes());
  put("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  EXPECT_EXIT(
      {
        pftestscrreset();
        dvtxtini();
        tssetcur(3, 10);
        tsputstr("Checking...");
        pfatexit(reportscreen);
        dcabort("dcdonb", "dmlodall", -99);
      },
      ::testing::ExitedWithCode(255),
      "^drc ABORT  from: dcdonb  offender: dmlodall  rc=-99\nscreen blank\n$");
}

// A command-line run has no text screen: a fatal stop writes its line and
// leaves the screen buffer as it is.
TEST_F(RulesAbortScreen, CommandLineRunLeavesTheScreenAlone) {
  // pfscropen provides the buffer but dvtxtini is never called, so no text screen counts as
  // started. The X is set directly in the buffer and has to be there still when the program ends.
  EXPECT_EXIT(
      {
        pftestscrreset();
        pfscropen();
        const_cast<Pfscreen*>(pfscreen())->ch[3][10] = 'X';
        pfatexit([] {
          const Pfscreen* t = pfscreen();
          std::fputs(t && t->ch[3][10] == 'X' ? "screen kept\n" : "screen changed\n", stderr);
        });
        dcabort("dcinit", "dcrread", -1);
      },
      ::testing::ExitedWithCode(255), "^drc ABORT  from: dcinit  offender: dcrread  rc=-1\nscreen kept\n$");
}

// ---- the rules as the engine reads them ------------------------------------

TEST_F(Rules, GetrulesFillsTheSpacingTable) {
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  ASSERT_EQ(dclread("kravo.cfg"), 0);
  rulptr = dcpsrule(dcpllist.first);
  ASSERT_NE(rulptr, nullptr);
  // This is cleared by hand so that the 1 expected below can only have been set by getrules.
  islintrc = 0;
  ASSERT_EQ(getrules(), 0);
  // The table is symmetric. The fourth type is the board edge, with 125 against the others, and -1
  // marks the pairs that have no spacing rule: edge with edge, and shape with shape.
  const int16_t want[DRC_NTYPES][DRC_NTYPES] = {
      {10, 10, 10, 125, 10},
      {10, 10, 10, 125, 10},
      {10, 10, 10, 125, 10},
      {125, 125, 125, -1, 125},
      {10, 10, 10, 125, -1},
  };
  for (int i = 0; i < DRC_NTYPES; ++i)
    for (int j = 0; j < DRC_NTYPES; ++j) EXPECT_EQ(Sprules[i][j], want[i][j]) << i << "," << j;
  EXPECT_EQ(minpdi, 60);
  EXPECT_EQ(minpsz, 60);
  EXPECT_EQ(minvdi, 50);
  EXPECT_EQ(minvsz, 50);
  EXPECT_EQ(mintrz, 12);
  EXPECT_EQ(minsp, 10);
  EXPECT_EQ(maxsp, 125);
  EXPECT_EQ(islintrc, 1);
  // rulptr points into a set of the list, so it must not be left set for tests that run after that
  // set is gone.
  rulptr = nullptr;
}

TEST(RulesEngine, TableFollowsEachSpacingRule) {
  // Five distinct spacings show which rule lands in which entry.
  float r[RL_COUNT] = {61.9f, 62.5f, 50.2f, 12.7f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  rulptr = r;
  ASSERT_EQ(getrules(), 0);
  const int16_t want[DRC_NTYPES][DRC_NTYPES] = {
      {1, 1, 2, 4, 2}, {1, 1, 2, 4, 2}, {2, 2, 3, 5, 3}, {4, 4, 5, -1, 5}, {2, 2, 3, 5, -1},
  };
  for (int i = 0; i < DRC_NTYPES; ++i)
    for (int j = 0; j < DRC_NTYPES; ++j) EXPECT_EQ(Sprules[i][j], want[i][j]) << i << "," << j;
  EXPECT_EQ(pad2pad, 1);
  EXPECT_EQ(pad2lin, 2);
  EXPECT_EQ(lin2lin, 3);
  EXPECT_EQ(edg2pad, 4);
  EXPECT_EQ(edg2lin, 5);
  EXPECT_EQ(minpdi, 61);
  EXPECT_EQ(minpsz, 62);
  EXPECT_EQ(minvdi, 50);
  EXPECT_EQ(minvsz, 50);
  EXPECT_EQ(mintrz, 12);
  rulptr = nullptr;
  // Without rules getrules returns -1 before it changes anything, so the values of the previous
  // call stay in force. Callers must look at the result.
  EXPECT_EQ(getrules(), -1);
  EXPECT_EQ(minpdi, 61);  // unchanged
}

TEST(RulesEngine, MinAndMaxSpacing) {
  struct Case { float sp[5]; int16_t mn, mx; };
  for (const Case& c : {
           Case{{10, 10, 10, 125, 125}, 10, 125},
           Case{{5, 4, 3, 2, 1}, 1, 5},
           Case{{7, 7, 7, 7, 7}, 7, 7},
           Case{{0, 30, 20, 10, 40}, 0, 40},
           Case{{8, -1.5f, 3, 2000, 9}, -1, 2000},
           Case{{10.9f, 10.2f, 11.0f, 10.99f, 10.5f}, 10, 11},
       }) {
    // The four sizes are 0 and must not count: the first case still has a minimum of 10. Nor do
    // the -1 marks of the table. The comparison is made on whole numbers, so -1.5 gives a minimum
    // of -1, and 10.2 to 11.0 gives 10 and 11.
    float r[RL_COUNT] = {0, 0, 0, 0, c.sp[0], c.sp[1], c.sp[2], c.sp[3], c.sp[4]};
    rulptr = r;
    ASSERT_EQ(getrules(), 0);
    EXPECT_EQ(minsp, c.mn) << c.sp[0];
    EXPECT_EQ(maxsp, c.mx) << c.sp[0];
    EXPECT_EQ(Sprules[DRC_EDGE][DRC_EDGE], -1);
    EXPECT_EQ(Sprules[DRC_SHAPE][DRC_SHAPE], -1);
  }
  rulptr = nullptr;
}

TEST(RulesEngine, ValuesTruncateAndSaturate) {
  struct Case { float v; int16_t want; };
  const float inf = std::numeric_limits<float>::infinity();
  // Fractions are cut towards zero on both sides, so -10.9 gives -10 and 250.99998 gives 250.
  // Values beyond 16 bits stop at 32767 or -32768, and not-a-number gives 0. A plain cast would be
  // undefined for those.
  for (const Case c : {Case{10.9f, 10}, Case{-10.9f, -10}, Case{0.99999f, 0}, Case{-0.5f, 0},
                       Case{250.99998f, 250}, Case{32767.0f, 32767}, Case{40000.0f, 32767},
                       Case{-32768.0f, -32768}, Case{-40000.0f, -32768}, Case{1e30f, 32767},
                       Case{inf, 32767}, Case{-inf, -32768},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    EXPECT_EQ(dcrltoi(c.v), c.want) << c.v;
  }
}

TEST_F(Rules, LargeValuesInTheFileSaturateInTheEngine) {
  put("kravo.rul",
      "( KravoRules ( RulesSets ( big ( PadSpace 40000.0 ) ( PadWireSpace -40000.0 )"
      " ( WireSpace 4.000e+04 ) ( PadEdgeSpace 32767.9 ) ( WireEdgeSpace -32768.0 ) ) ) )");
  ASSERT_EQ(dcrread("kravo.rul"), 0);
  // The list keeps the values as they were read, 40000 included, so a save would not lose them.
  // The limits apply only when getrules takes them over, and minsp and maxsp are formed from the
  // limited values.
  ASSERT_EQ(rules(), "big:0,0,0,0,40000,-40000,40000,32767.9,-32768/0");
  rulptr = dcrslist.first->rules;
  ASSERT_EQ(getrules(), 0);
  EXPECT_EQ(pad2pad, 32767);
  EXPECT_EQ(pad2lin, -32768);
  EXPECT_EQ(lin2lin, 32767);
  EXPECT_EQ(edg2pad, 32767);
  EXPECT_EQ(edg2lin, -32768);
  EXPECT_EQ(minsp, -32768);
  EXPECT_EQ(maxsp, 32767);
  rulptr = nullptr;
}

TEST(RulesEngine, TypedValuesBecomeTheNearestUnit) {
  // Stored as a product in 32-bit reals these came out one unit low.
  struct Case { double typed; int16_t unit; int16_t want; };
  // Unit 0 multiplies by 1000 and unit 1 by 100, and the product is then rounded to the nearest
  // whole number: 0.0604 is 60.4 and gives 60, 0.0606 is 60.6 and gives 61, and 1.05 in unit 1
  // gives 105.
  for (const Case c : {Case{0.251, 0, 251}, Case{0.253, 0, 253}, Case{0.502, 0, 502},
                       Case{0.506, 0, 506}, Case{0.511, 0, 511}, Case{0.060, 0, 60},
                       Case{9.0, 0, 9000}, Case{0.0, 0, 0}, Case{0.53, 1, 53}, Case{0.59, 1, 59},
                       Case{1.05, 1, 105}, Case{1.06, 1, 106}, Case{1.17, 1, 117},
                       Case{1.18, 1, 118}, Case{2.09, 1, 209}, Case{2.10, 1, 210},
                       Case{2.11, 1, 211}, Case{2.12, 1, 212}, Case{2.34, 1, 234},
                       Case{2.35, 1, 235}, Case{2.36, 1, 236}, Case{2.37, 1, 237},
                       Case{0.0604, 0, 60}, Case{0.0606, 0, 61}}) {
    // The editor hands over the 32-bit real it read.
    const float v = dcrtyped(static_cast<float>(c.typed), c.unit);
    EXPECT_EQ(v, static_cast<float>(c.want)) << c.typed;
    // The value goes in the first slot, the pad size, and the others are filled with 0. Since
    // getrules cuts off fractions, a value even slightly below the whole number would show here as
    // one unit less.
    float r[RL_COUNT] = {v};
    rulptr = r;
    getrules();
    EXPECT_EQ(minpdi, c.want) << c.typed;
  }
  // Every value the editor accepts, in both units, survives a save as well.
  for (int k = 0; k <= 9000; ++k) {
    const float v = dcrtyped(k / 1000.0, 0);
    ASSERT_EQ(v, static_cast<float>(k));
    char text[32];
    // This is the format of the saved file. Its four significant digits hold each whole number up
    // to 9000 exactly: 1234 becomes 1.234e+03. The text must be recognised as a real, since the
    // reader takes no other number as a size.
    std::snprintf(text, sizeof text, "%.3e", static_cast<double>(v));
    int16_t i;
    float back;
    ASSERT_EQ(sxnumber(text, &i, &back), SX_REAL);
    ASSERT_EQ(dcrltoi(back), k) << text;
  }
  rulptr = nullptr;
}

}  // namespace

// The rules-set and check-pass editors in scripted sessions (a child with
// the text screen started): what was typed ends up in the lists and, after
// the save question, in kravo.rul and kravo.cfg, read back here through the
// readers; the screens as the dump shows them; and the row moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "checker/dcedit.h"
#include "checker/rules.h"
#include "console/screen/startup.h"
#include "tests/console/fieldfix.h"

namespace {

// The lists as text: sets with unit and values, passes with rules set and layers.
std::string lists() {
  std::string s;
  for (const Rulesset* rs = dcrslist.first; rs; rs = rs->next) {
    s += std::string("R ") + rs->name + " u" + std::to_string(rs->unitflg);
    for (float v : rs->rules) s += " " + std::to_string(int(v));
    s += "\n";
  }
  for (const Chkpass* p = dcpllist.first; p; p = p->next) {
    s += std::string("P ") + p->name + " [" + p->rsname + "]";
    for (const Layname* l = p->lyfirst; l; l = l->next) s += std::string(" ") + l->name;
    s += "\n";
  }
  return s;
}

const char ORVA[] = "R orva u0 60 60 50 12 10 10 10 125 125\n";
const char PASSES[] = "P PASS_1 [orva] COMP PADCOM\nP PASS_2 [orva] SOLDER PADSLD\n";

struct Editors : fieldtest::FieldTest {
  void SetUp() override {
    FieldTest::SetUp();
    dcrslfr();
    dclplfr();
  }
  void TearDown() override {
    dcrslfr();
    dclplfr();
    FieldTest::TearDown();
  }
  // Reads both files (or the built-in text), runs the editor, reports the lists.
  fieldtest::Scripted session(const std::string& keys, int (*editor)(), long filelimit = -1) {
    return scripted(keys, [editor, filelimit] {
      dcrread("kravo.rul");
      dclread("kravo.cfg");
      pftestfilelimit(filelimit);
      editor();
      pftestfilelimit(-1);
      fieldtest::say(lists());
      return 0;
    });
  }
  // The lists as the files on disk give them.
  std::string ondisk() {
    dcrslfr();
    dclplfr();
    EXPECT_EQ(dcrread("kravo.rul"), 0);
    EXPECT_EQ(dclread("kravo.cfg"), 0);
    std::string s = lists();
    dcrslfr();
    dclplfr();
    return s;
  }
};

TEST(Rowmoves, KeymovAndKeywrp) {
  struct Case {
    int key, count, row, mov, wrp;
  };
  const Case cases[] = {
      {KEY_RET, 3, 1, 2, 2},  {KEY_RET, 3, 2, 3, 3},   {KEY_ESC, 3, 1, 3, 3},  {KEY_HOME, 3, 2, 0, 0},
      {KEY_UP, 3, 1, 0, 0},   {KEY_UP, 3, 0, 2, 2},    {KEY_END, 3, 0, 2, 2},  {KEY_DOWN, 3, 0, 1, 1},
      {KEY_DOWN, 3, 2, -1, 0}, {'x', 3, 1, 1, 1},      {KEY_LEFT, 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    int a = c.row, b = c.row;
    dckeymov(c.key, c.count, &a);
    dckeywrp(c.key, c.count, &b);
    EXPECT_EQ(a, c.mov) << c.key << " from " << c.row;
    EXPECT_EQ(b, c.wrp) << c.key << " from " << c.row;
  }
}

TEST(Rowmoves, BlankTrimUpper) {
  EXPECT_EQ(dcblank(""), 1);
  EXPECT_EQ(dcblank("   "), 1);
  EXPECT_EQ(dcblank(" a "), 0);
  char t[] = "ab c   ";
  dcrtrim(t);
  EXPECT_STREQ(t, "ab c");
  dcupper(t);
  EXPECT_STREQ(t, "AB C");
}

TEST_F(Editors, RulesValueChangedAndSetAdded) {
  // orva: Return opens its values; 0.070 for the round pad size; Esc back to
  // the list; Down to the empty row, a new set "Fine"; Esc leaves; y saves.
  fieldtest::Scripted r = session("<Ret>0.070<Ret><Esc><Down>Fine  <Ret><Esc>y<Ret>", dcrledit);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string want = std::string("R orva u0 70 60 50 12 10 10 10 125 125\n") +
                           "R Fine u0 0 0 0 0 0 0 0 0 0\n" + PASSES;
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(ondisk(), want);
  // The list screen with its heading, the save question answered.
  EXPECT_EQ(r.screen.text(1, 28, 18), "KRAVO Design Rules");
  EXPECT_TRUE(r.screen.attrs(1, 28, 6, fieldtest::A_TITLE));
  EXPECT_EQ(r.screen.text(3, 26, 23), "Edit Design Rules Set: ");
  EXPECT_EQ(r.screen.text(5, 30, 4), "orva");
  EXPECT_EQ(r.screen.text(6, 30, 4), "Fine");
  EXPECT_EQ(r.screen.text(23, 30, 21), "Save these rules? Yes");
  EXPECT_EQ(r.screen.text(24, 28, 22), "Saving design rules...");
}

TEST_F(Editors, ValuesScreen) {
  // The keys run out on the second value: the dump shows the values screen.
  fieldtest::Scripted r = session("<Ret><Down>", dcrledit);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.text(3, 26, 27), "Edit Design Rules Set: orva");
  const char* labels[9] = {"Round pad size", "Nonround pad size", "Via size", "Trace width",
                           "Pad to pad spacing", "Pad to trace spacing", "Trace to trace spacing",
                           "Pad to board edge spacing", "Trace to board edge spacing"};
  const char* values[9] = {"0.060", "0.060", "0.050", "0.012", "0.010", "0.010", "0.010", "0.125", "0.125"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(r.screen.text(5 + i, 20, int(std::strlen(labels[i]))), labels[i]);
    EXPECT_EQ(r.screen.text(5 + i, 60, 5), values[i]);
  }
  EXPECT_EQ(r.screen.text(16, 50, 13), "Units: Inches");
  EXPECT_EQ(r.screen.text(24, 5, 23), "Enter the minimum value");
}

TEST_F(Editors, UnitsSwitchShowsMillimetres) {
  // End goes to the last value, Down from it to the units selector; Space
  // picks MM. The keys run out on the last value, edited next.
  fieldtest::Scripted r = session("<Ret><End><Down><Space><Ret>", dcrledit);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.text(5, 60, 5), " 0.60");
  EXPECT_EQ(r.screen.text(8, 60, 5), " 0.12");
  EXPECT_EQ(r.screen.text(16, 50, 13), "Units: MM    ");
}

TEST_F(Editors, NewSetShowsDashes) {
  fieldtest::Scripted r = session("<Down>x<Ret><Ret>", dcrledit);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.text(3, 26, 24), "Edit Design Rules Set: x");
  // The first value is in its field; the others show no value.
  EXPECT_EQ(r.screen.text(5, 60, 5), "0.000");
  for (int i = 1; i < 9; ++i) EXPECT_EQ(r.screen.text(5 + i, 60, 5), "-----");
}

TEST_F(Editors, RulesSetRenamedAndDeleted) {
  // Row 0 renamed (case kept, trailing blanks dropped), then blanked and its
  // deletion confirmed; Return on the empty row leaves; y saves no sets.
  fieldtest::Scripted r = session("Big One  <Up><Up> <Ret>y<Ret><Ret>y<Ret>", dcrledit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, PASSES);
  EXPECT_EQ(ondisk(), PASSES);
}

TEST_F(Editors, DeleteAnsweredNoAndNoChangeAsksNothing) {
  fieldtest::Scripted r = session(" <Ret><Ret><Down><Ret>", dcrledit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(ORVA) + PASSES);
  EXPECT_EQ(get(dir / "kravo.rul"), "");  // nothing written
}

TEST_F(Editors, FailedSaveKeepsTheOldFile) {
  const std::string old =
      "( KravoRules ( RulesSets ( keep ( PadSize 61.0 ) ) ) )\n";
  file("kravo.rul", old);
  fieldtest::Scripted r = session("other<Ret><Esc>y<Ret>", dcrledit, 20);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get(dir / "kravo.rul"), old);
  EXPECT_EQ(get(dir / "kravo.$$N"), "");
}

TEST_F(Editors, PassesLayersAndRulesSetChosen) {
  // PASS_1: Return opens its view; the rules set kept; Down twice to the
  // empty layer row, int1 added; Esc back to the list. Down twice to the
  // empty row: pass_3 added, then opened: the selector takes orva. Esc back,
  // Esc leaves, y saves.
  const std::string keys =
      "<Ret>"               // open PASS_1
      "<Ret>"               // rules set row: orva kept
      "<Down><Down>int1<Ret>"  // row 3: a new layer, same row
      "<Esc>"               // back to the list
      "<Down><Down>pass_3<Ret>"  // a new pass on the empty row
      "<Ret>"               // open it
      "<Ret>"               // no set found: the first one, orva, is taken
      "<Esc>"               // back from its empty layer row
      "<Esc>y<Ret>";
  fieldtest::Scripted r = session(keys, dcpsedit);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string want =
      std::string(ORVA) + "P PASS_1 [orva] COMP PADCOM INT1\nP PASS_2 [orva] SOLDER PADSLD\nP PASS_3 [orva]\n";
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(ondisk(), want);
  EXPECT_EQ(r.screen.text(23, 28, 28), "Save this configuration? Yes");
  EXPECT_EQ(r.screen.text(24, 31, 23), "Saving configuration...");
}

TEST_F(Editors, PassViewScreen) {
  fieldtest::Scripted r = session("<Ret>", dcpsedit);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.text(1, 30, 18), "KRAVO Check Passes");
  EXPECT_EQ(r.screen.text(3, 28, 23), "Edit Check Pass: PASS_1");
  EXPECT_EQ(r.screen.text(5, 30, 15), "Rules Set: orva");
  EXPECT_EQ(r.screen.text(7, 36, 8), "layers: ");
  EXPECT_EQ(r.screen.text(9, 37, 4), "COMP");
  EXPECT_EQ(r.screen.text(10, 37, 6), "PADCOM");
  EXPECT_EQ(r.screen.text(24, 0, 30).find("[SPACE]") != std::string::npos, true);
}

TEST_F(Editors, LayerDeletedWithoutQuestionAndPassDeleted) {
  // PASS_1's first layer blanked: gone at once. Back in the list PASS_2 is
  // blanked and its deletion confirmed with Y.
  const std::string keys = "<Ret><Down> <Ret><Esc><Down> <Ret>Y<Ret><Esc>y<Ret>";
  fieldtest::Scripted r = session(keys, dcpsedit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(ORVA) + "P PASS_1 [orva] PADCOM\n");
  EXPECT_EQ(ondisk(), std::string(ORVA) + "P PASS_1 [orva] PADCOM\n");
}

TEST_F(Editors, FullListsHaveNoEmptyRow) {
  // 15 sets: Up from the first row reaches the 15th set, not an empty row;
  // it is renamed, and Return there leaves the list.
  std::string rul = "( KravoRules ( RulesSets ";
  for (int k = 1; k <= 15; ++k) rul += "( S" + std::to_string(k) + " ) ";
  rul += ") )\n";
  file("kravo.rul", rul);
  // A pass of 10 layers: Up from the rules-set row reaches the 10th layer.
  std::string cfg = "( KravoConfig ( Passes ( P1 ( RulesSet S1 ) ( Layers";
  for (int k = 1; k <= 10; ++k) cfg += " L" + std::to_string(k);
  cfg += " ) ) ) )\n";
  file("kravo.cfg", cfg);
  fieldtest::Scripted r = session("<Up>last<Ret>y<Ret>", dcrledit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("R S14 u0 0 0 0 0 0 0 0 0 0\nR last u0"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("S15"), std::string::npos);
  fieldtest::Scripted v = session("<Ret><Up>zz<Ret><Esc>n<Ret>", dcpsedit);
  EXPECT_EQ(v.status, 0) << v.err;
  EXPECT_NE(v.out.find("L8 L9 ZZ\n"), std::string::npos) << v.out;
}

TEST_F(Editors, MoreRulesSetsThanTheSelectorHolds) {
  // 17 sets; the pass's set is the first. Backspace steps back from the
  // first option to the last one offered, the 16th, and it is taken.
  std::string rul = "( KravoRules ( RulesSets ";
  for (int k = 1; k <= 17; ++k) rul += "( S" + std::to_string(k) + " ) ";
  rul += ") )\n";
  file("kravo.rul", rul);
  file("kravo.cfg", "( KravoConfig ( Passes ( P1 ( RulesSet S1 ) ( Layers COMP ) ) ) )\n");
  fieldtest::Scripted r = session("<Ret><Bksp><Ret><Esc><Esc>n<Ret>", dcpsedit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("P P1 [S16] COMP\n"), std::string::npos) << r.out;
  // The selector says what it cannot hold while it runs.
  fieldtest::Scripted s = session("<Ret>", dcpsedit);
  EXPECT_EQ(s.status, 3);
  EXPECT_EQ(s.screen.text(23, 17, 39), "Only 16 of 17 Rules Sets can be offered");
}

TEST_F(Editors, PassSetBeyondTheSelectorIsOfferedAndKept) {
  // The pass's set is the 17th: it takes the last place of the options, the
  // selector starts on it, and Return keeps it without a change; Space from
  // it goes round to the first set.
  std::string rul = "( KravoRules ( RulesSets ";
  for (int k = 1; k <= 17; ++k) rul += "( S" + std::to_string(k) + " ) ";
  rul += ") )\n";
  file("kravo.rul", rul);
  file("kravo.cfg", "( KravoConfig ( Passes ( P1 ( RulesSet S17 ) ( Layers COMP ) ) ) )\n");
  fieldtest::Scripted r = session("<Ret><Ret><Esc><Esc>", dcpsedit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("P P1 [S17] COMP\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.screen.row(23), "");  // nothing changed, nothing asked
  fieldtest::Scripted s = session("<Ret><Space><Ret><Esc><Esc>n<Ret>", dcpsedit);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_NE(s.out.find("P P1 [S1] COMP\n"), std::string::npos) << s.out;
  fieldtest::Scripted t = session("<Ret><Bksp><Ret><Esc><Esc>n<Ret>", dcpsedit);
  EXPECT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("P P1 [S15] COMP\n"), std::string::npos) << t.out;
}

}  // namespace

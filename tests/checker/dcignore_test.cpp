// The ignored-part-type list: KRAVO.IGN read into the list and answered by
// ignorcmp, written back in file order, the name completion, and scripted
// sessions of its screen (in a child with the text screen started).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/dcignore.h"
#include "console/sys/sys.h"
#include "tests/checker/chktmp.h"
#include "tests/console/fieldfix.h"

namespace {

using chktest::crlf;

// The list in file order.
std::vector<std::string> listed() {
  std::vector<std::string> v;
  for (const Ignpart* e = dcighead; e; e = e->next) v.insert(v.begin(), e->name);
  return v;
}

struct Ignfile : chktest::Chktmp {
  void SetUp() override {
    Chktmp::SetUp();
    dcfreeig();
  }
  void TearDown() override {
    dcfreeig();
    Chktmp::TearDown();
  }
};

struct Igcase {
  const char* what;
  std::string file;                 // KRAVO.IGN's bytes
  std::vector<std::string> list;    // the entries in file order
  std::vector<std::string> yes;     // names ignorcmp answers 1
  std::vector<std::string> no;      // names it answers 0
};

TEST_F(Ignfile, ReadTable) {
  const std::string long79(79, 'L');
  const Igcase cases[] = {
      {"plain lines", "DIP14.PRT\nCONN.ABC extra words\n", {"DIP14.PRT", "CONN.ABC"},
       {"DIP14.PRT", "CONN.ABC"}, {"dip14.prt", "DIP14", "CONN.ABC extra words", ""}},
      {"CR LF and no last line end", "DIP14.PRT\r\nSO8.PRT", {"DIP14.PRT", "SO8.PRT"}, {"SO8.PRT"}, {"SO8.PRT\r"}},
      {"blank lines add nothing", "\n   \n\t\nA.PRT\n\n", {"A.PRT"}, {"A.PRT"}, {""}},
      {"leading blanks skipped", "   \tB.PRT  C.PRT\n", {"B.PRT"}, {"B.PRT"}, {"C.PRT"}},
      {"16 characters read as 15", "SIXTEENCHARSXXXX\n", {"SIXTEENCHARSXXX"}, {"SIXTEENCHARSXXX"},
       {"SIXTEENCHARSXXXX"}},
      {"the net form", "GND.\nVCC\n", {"GND.", "VCC"}, {"GND.", "VCC"}, {"GND", "VCC."}},
      {"duplicates both kept", "X.PRT\nX.PRT\nY.PRT\n", {"X.PRT", "X.PRT", "Y.PRT"}, {"X.PRT"}, {}},
      {"a line over 79 characters is one line", long79 + "TAIL.PRT\nNEXT.PRT\n",
       {std::string(15, 'L'), "NEXT.PRT"}, {"NEXT.PRT"}, {"TAIL.PRT"}},
      {"Ctrl-Z ends the text", "A.PRT\n\x1a" "B.PRT\n", {"A.PRT"}, {"A.PRT"}, {"B.PRT"}},
      {"empty file", "", {}, {}, {"A.PRT"}},
  };
  for (const Igcase& c : cases) {
    SCOPED_TRACE(c.what);
    put("KRAVO.IGN", c.file);
    ASSERT_EQ(dcreadig(), 0);
    EXPECT_EQ(listed(), c.list);
    for (const std::string& n : c.yes) EXPECT_EQ(ignorcmp(n.c_str()), 1) << n;
    for (const std::string& n : c.no) EXPECT_EQ(ignorcmp(n.c_str()), 0) << n;
    EXPECT_EQ(dcfreeig(), 0);
    EXPECT_EQ(dcighead, nullptr);
  }
}

TEST_F(Ignfile, MissingFileGivesEmptyListAndNoFile) {
  EXPECT_EQ(dcreadig(), 0);
  EXPECT_EQ(dcighead, nullptr);
  EXPECT_EQ(names().count("KRAVO.IGN"), 0u);
}

TEST_F(Ignfile, FoundInAnyCase) {
  put("kravo.ign", "A.PRT\n");
  dcreadig();
  EXPECT_EQ(listed(), std::vector<std::string>{"A.PRT"});
}

TEST_F(Ignfile, WriteKeepsEveryNameInFileOrder) {
  // More names than the screen shows: all of them go back to the file.
  std::string file;
  for (int k = 0; k < 20; ++k) file += "P" + std::to_string(k) + ".PRT\n";
  put("KRAVO.IGN", file);
  dcreadig();
  ASSERT_EQ(listed().size(), 20u);
  EXPECT_EQ(dcwriteig(), 0);
  EXPECT_EQ(get("KRAVO.IGN"), crlf(file));
  EXPECT_EQ(names(), (std::set<std::string>{"KRAVO.IGN"}));  // no temporary left
  dcfreeig();
  EXPECT_EQ(dcwriteig(), 0);
  EXPECT_EQ(get("KRAVO.IGN"), "");
}

TEST_F(Ignfile, WriteReplacesTheFileInOneStepAndLeavesOtherFilesAlone) {
  put("KRAVO.IGN", "OLD.PRT\n");
  put("KRAVO.$$O", "user\n");
  dcreadig();
  EXPECT_EQ(dcwriteig(), 0);
  EXPECT_EQ(get("KRAVO.IGN"), crlf("OLD.PRT\n"));
  EXPECT_EQ(get("KRAVO.$$O"), "user\n");
  EXPECT_EQ(names(), (std::set<std::string>{"KRAVO.IGN", "KRAVO.$$O"}));
}

TEST_F(Ignfile, FailedWriteKeepsTheOldFile) {
  put("KRAVO.IGN", "OLD.PRT\n");
  dcreadig();
  for (int k = 0; k < 200; ++k) {
    auto* e = static_cast<Ignpart*>(sycalloc(1, sizeof(Ignpart)));
    std::snprintf(e->name, sizeof e->name, "NAME%04d.PRT", k);
    e->next = dcighead;
    dcighead = e;
  }
  pftestfilelimit(100);
  EXPECT_EQ(dcwriteig(), 0);
  pftestfilelimit(-1);
  EXPECT_EQ(get("KRAVO.IGN"), "OLD.PRT\n");
  EXPECT_EQ(names(), (std::set<std::string>{"KRAVO.IGN"}));
}

TEST(Ignname, Completion) {
  const std::pair<const char*, const char*> cases[] = {
      {"DIP14", "DIP14.PRT"},       {"CONN.ABC", "CONN.ABC"}, {"ABCDEFGH", "ABCDEFGH.PRT"},
      {"ABCDEFGHI", "ABCDEFGHI"},   {"X.", "X."},             {"", ".PRT"},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNO"},
  };
  for (auto [in, out] : cases) {
    char dst[16];
    EXPECT_EQ(dcprtnam(dst, in), 0);
    EXPECT_STREQ(dst, out) << in;
  }
}

// ---- the screen -------------------------------------------------------------

struct Ignscreen : fieldtest::FieldTest {
  void SetUp() override {
    FieldTest::SetUp();
    dcfreeig();
  }
  void TearDown() override {
    dcfreeig();
    FieldTest::TearDown();
  }
  // Reads the file, runs the screen with the keys, reports the list after.
  fieldtest::Scripted session(const std::string& keys) {
    return scripted(keys, [] {
      dcreadig();
      dcignscr();
      std::string s;
      for (const std::string& n : listed()) s += n + "|";
      fieldtest::say(s);
      return 0;
    });
  }
  std::string ign() { return get(dir / "KRAVO.IGN"); }
};

TEST_F(Ignscreen, HeadingAndNamesInFileOrder) {
  file("KRAVO.IGN", "A.PRT\nB.PRT\nC.PRT\n");
  fieldtest::Scripted r = session("<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A.PRT|B.PRT|C.PRT|");
  EXPECT_EQ(r.screen.text(1, 28, 28), "KRAVO Edit Ignore Parts List");
  EXPECT_TRUE(r.screen.attrs(1, 28, 6, fieldtest::A_TITLE));
  EXPECT_TRUE(r.screen.attrs(1, 34, 22, 0x0F));
  EXPECT_EQ(r.screen.row(3), std::string(26, ' ') + "The Following Part Types Will Not");
  EXPECT_EQ(r.screen.row(4), std::string(26, ' ') + "Be Checked For Board Edge Spacing:");
  EXPECT_EQ(r.screen.text(6, 35, 5), "A.PRT");
  EXPECT_EQ(r.screen.text(7, 35, 5), "B.PRT");
  EXPECT_EQ(r.screen.text(8, 35, 5), "C.PRT");
  // Esc on the first row left at once: nothing asked, nothing written.
  EXPECT_EQ(r.screen.row(23), "");
  EXPECT_EQ(ign(), "A.PRT\nB.PRT\nC.PRT\n");
}

TEST_F(Ignscreen, AddNamesToEmptyListAndSave) {
  // No KRAVO.IGN: the new-entry row is row 0. Each added name is edited
  // again on its row; Return on the empty new-entry row leaves, y saves.
  fieldtest::Scripted r = session("dip14<Ret><Ret>conn.abc<Ret><Ret><Ret>y<Ret>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "DIP14.PRT|CONN.ABC|");
  EXPECT_EQ(ign(), crlf("DIP14.PRT\nCONN.ABC\n"));
}

TEST_F(Ignscreen, AddRenameDeleteSave) {
  file("KRAVO.IGN", "A.PRT\nB.PRT\n");
  const std::string keys =
      "<Ret>"                 // row 0 A.PRT kept
      "ic7<Ret>"              // row 1 renamed IC7.PRT, same row again
      "<Ret>"                 // row 1 kept, to the new-entry row 2
      "dip14<Ret>"            // added at row 2, same row again
      "<Ret>"                 // row 2 kept, to the new-entry row 3
      "conn.abc<Ret><Ret>"    // added at row 3, then on to row 4 (new)
      "<Home>"                // row 0
      " <Ret>y<Ret>"          // A.PRT blanked, deletion confirmed; same row
      "<Esc>"                 // leave
      "y<Ret>";               // save
  fieldtest::Scripted r = session(keys);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "IC7.PRT|DIP14.PRT|CONN.ABC|");
  EXPECT_EQ(ign(), crlf("IC7.PRT\nDIP14.PRT\nCONN.ABC\n"));
  EXPECT_EQ(r.screen.text(23, 30, 18), "Saving List...    ");
}

TEST_F(Ignscreen, DeleteAnsweredNoKeepsTheName) {
  file("KRAVO.IGN", "A.PRT\n");
  fieldtest::Scripted r = session(" <Ret><Ret><Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A.PRT|");
  EXPECT_EQ(ign(), "A.PRT\n");  // no change, so no save question
}

TEST_F(Ignscreen, DeleteQuestionText) {
  file("KRAVO.IGN", "A.PRT\n");
  // The keys run out while the question is asked: the dump shows it.
  fieldtest::Scripted r = session(" <Ret>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.text(23, 20, 30), "Delete Part Filename \"A.PRT\"? ");
}

TEST_F(Ignscreen, MovesOfThisScreen) {
  file("KRAVO.IGN", "A.PRT\nB.PRT\n");
  // Down from the last name goes to the new-entry row, Down there to the
  // first name, Up from the first name to the last one; the name typed
  // there shows where the moves ended. Answering n saves nothing.
  fieldtest::Scripted r = session("<Down><Down><Down><Up>q<Ret><Esc>n<Ret>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A.PRT|Q.PRT|");
  EXPECT_EQ(ign(), "A.PRT\nB.PRT\n");
}

TEST_F(Ignscreen, FifteenShownNoNewRow) {
  std::string file15;
  for (int k = 0; k < 17; ++k) file15 += "N" + std::to_string(k) + ".PRT\n";
  file("KRAVO.IGN", file15);
  // The screen shows the last 15 lines; Return from the last one goes round to
  // the first row (no new-entry row); renaming the first shown name and saving
  // keeps the two names the screen does not show.
  std::string keys;
  for (int k = 0; k < 15; ++k) keys += "<Ret>";
  keys += "x<Ret><Esc>y<Ret>";
  fieldtest::Scripted r = session(keys);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.screen.text(6, 35, 5), "X.PRT");
  EXPECT_EQ(r.screen.text(20, 35, 7), "N16.PRT");
  std::string want;
  for (int k = 0; k < 17; ++k) want += (k == 2 ? std::string("X.PRT") : "N" + std::to_string(k) + ".PRT") + "\n";
  EXPECT_EQ(ign(), crlf(want));
}

TEST_F(Ignscreen, OutOfMemoryStops) {
  file("KRAVO.IGN", "A.PRT\n");
  drvtest::Childrun r = drvtest::runchild(dir.string(), {}, [] {
    pftestfailalloc(0);
    dcreadig();
    return 0;
  });
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "drc ABORT  from: dcreadig  offender: calloc  rc=0\n");
}

}  // namespace

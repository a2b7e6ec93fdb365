// The file-name questions on standard output with their answers from
// standard input, and the routines on tables of 40-byte names.
#include <cstring>

#include "console/child.h"
#include "console/driver/driver.h"
#include "plfixture.h"

namespace pltest {
namespace {

// Checks the questions for file names by running plasknam in a child with its standard input taken
// from a file, then the slot routines plslteq and plsltset on a small table, and last the start of
// the program with its help option. The child turns its result and list into text on the same
// output as the questions, so one comparison covers the dialogue, its order and the outcome. The
// slot routines are called directly and share nothing with the child runs.
const char kSeq[] = "Enter file sequence number (0 if done)\n";
std::string named(int n) { return "Enter file #" + std::to_string(n) + " name  ( Q to quit )\n"; }
const char kOne[] = "Enter file name  ( Q to quit )\n";
const char kAbort[] = "**** Aborted on user request\n";

TEST(Plasknam, AsksOnStandardOutputAndReadsStandardInput) {
  struct Case {
    const char* what;
    // With 1 the questions ask for a slot number before each name; with 0 a single name is asked
    // for and goes to slot 1.
    int seq;
    std::string input;
    std::string out;  // the questions and messages, then the result and the slots
  };
  const std::string longname(45, 'n');
  // In the first case slot 2 is named, then slot 1, then slot 2 again. The new name replaces the
  // old one in place, so the list reads 2:C 1:A.PIN, in the order of first naming. Names come back
  // in upper case, without blanks or the CR. One operand of each sum is made a std::string because
  // two char arrays cannot be added.
  const Case cases[] = {
      {"numbered names; a slot named again takes the new name", 1, "2\nb.xrf\n1\r\n  a.pin  \n2\nc\n0\n",
       kSeq + named(2) + kSeq + named(1) + kSeq + named(2) + kSeq + "=0 2:C 1:A.PIN\n"},
      {"0 on an empty list", 1, "0\n", kSeq + std::string(kAbort) + "=-1\n"},
      {"not a number and a negative number are asked again; Q as the name", 1, "x\n-1\n3\nQ\n",
       kSeq + std::string(kSeq) + kSeq + named(3) + kAbort + "=-1\n"},
      {"Q as the number", 1, "q\n", kSeq + std::string(kAbort) + "=-1\n"},
      {"end of the input", 1, "4\nd\n", kSeq + named(4) + kSeq + kAbort + "=-1\n"},
      {"one name; an empty answer is asked again; 39 characters kept", 0, "\n" + longname + "\n",
       kOne + std::string(kOne) + "=0 1:" + std::string(39, 'N') + "\n"},
      {"one name, q", 0, "q\n", kOne + std::string(kAbort) + "=-1\n"},
      {"one name, no input", 0, "", kOne + std::string(kAbort) + "=-1\n"},
  };
  const Tmpdir dir;
  for (const Case& c : cases) {
    const std::string in = (dir.base() / "answers").string();
    // The answers lie outside the work directory in which the child runs.
    spit(dir.base() / "answers", c.input);
    const int seq = c.seq;
    const drvtest::Childrun r = drvtest::runchild(
        dir.work().string(), {},
        [seq] {
          Pllist list;
          const int rc = plasknam(&list, seq);
          std::string s = "=" + std::to_string(rc);
          // The list exists only in the child, so it is written out after the questions for the
          // parent to compare.
          for (const Plslot& n : list) s += " " + std::to_string(n.slot) + ":" + n.name;
          pffputs((s + "\n").c_str(), pfstdout());
          return 0;
        },
        in);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
  }
}

TEST(Plslot, CompareWithAndFillSlotsOfANameTable) {
  char table[3][PLSYMSZ] = {"A.PIN", "", ""};
  const std::string longname(45, 'X');
  // Slots are numbered from 1, so slot 1 is table[0]. Numbers 0 and 4 lie outside a table of three
  // and give 0, even where the text compared is empty.
  EXPECT_EQ(plslteq(table, 3, 1, "A.PIN"), 1);
  EXPECT_EQ(plslteq(table, 3, 1, "A.PI"), 0);
  EXPECT_EQ(plslteq(table, 3, 2, ""), 1);
  EXPECT_EQ(plslteq(table, 3, 0, "A.PIN"), 0);
  EXPECT_EQ(plslteq(table, 3, 4, ""), 0);
  // Filled only when empty.
  EXPECT_EQ(plsltset(table, 3, 1, "B.PIN"), 0);
  EXPECT_STREQ(table[0], "A.PIN");
  EXPECT_EQ(plsltset(table, 3, 2, "B.XRF"), 1);
  EXPECT_STREQ(table[1], "B.XRF");
  EXPECT_EQ(plsltset(table, 3, 3, longname.c_str()), 1);
  // 45 characters are cut to 39, which leaves the last of the 40 bytes for the null. The
  // comparison below cuts its argument likewise, so the full name still matches.
  EXPECT_EQ(std::strlen(table[2]), 39u);
  EXPECT_EQ(plslteq(table, 3, 3, longname.c_str()), 1);  // as stored
  EXPECT_EQ(plsltset(table, 3, 4, "C"), 0);
  EXPECT_EQ(plsltset(table, 3, 0, "C"), 0);
  // Cleared again.
  plzero(table, sizeof table);
  for (const auto& slot : table)
    for (char ch : slot) EXPECT_EQ(ch, '\0');
  // Slot 1 refused B.PIN while it was in use; once zeroed it takes a name again.
  EXPECT_EQ(plsltset(table, 3, 1, "D"), 1);
}

}  // namespace
}  // namespace pltest

namespace pltest {
namespace {

TEST(Plstart, TheDriversStartWithTheFullGraphicsVersionFortyTwo) {
  // The start reads the build's driver file; the end hook reports the
  // version the layer was given (help and the end of the program follow).
  const Tmpdir dir;
  const drvtest::Childrun r = drvtest::runchild(
      dir.work().string(), {{"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"}, {"ORVA_KEYS", ""}},
      [] {
        // The hook is registered before plmain but runs at the end of the child, so it sees the
        // version the start has set. It writes to the error output, apart from the help text.
        pfatexit([] { pffprintf(pfstderr(), "gsfull %d\n", dvgsfull); });
        // argv needs writable text, so the arguments are strings of their own and not literals.
        std::string a0 = "SOLVIK", a1 = "-H";
        char* argv[] = {a0.data(), a1.data(), nullptr};
        return plmain(2, argv);
      });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "gsfull 42\n");
  EXPECT_NE(r.out.find("SOLVIK: Translate FutureNet Schematic To ORVA VRAX Format."), std::string::npos);
}

}  // namespace
}  // namespace pltest

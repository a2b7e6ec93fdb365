// The checks of the compile tables and the name rules of the net list:
// each net list gives exactly its log lines and fails (or, for warnings,
// passes) the compile.
#include "dvfixture.h"

namespace dvtest {
namespace {

// One net list and what its compile must log. The log text is written with plain newlines and
// converted before the comparison; an empty one demands that the compile logs nothing. The flag is
// separate from the text because warnings fill the log and still let the compile pass.
struct Cmpcase {
  const char* name;
  const char* text;  // the net list
  const char* log;   // the log between the compile's start and its outcome
  bool clean;        // the compile has no error
};

const Cmpcase kCases[] = {
    {"reference listed twice in a sheet", "BOARD START;\nPARTS\nDIP14 = U1;\nDIP14 = U1;\nNETS\nU1/1;\n",
     "** Line 4 : Reference designator U1 is listed more than\n             once in sheet 01.\n", false},
    {"reference on another part type", "BOARD START;\nPARTS\nDIP14 = U1;\nDIP16 = U1;\nNETS\nU1/1;\n",
     "** Line 4 : Reference designator U1 was used on different part type.\n", false},
    {"pre-connections differ across sheets",
     "BOARD START;\nSHEET A;\nPARTS\nDIP14 7/GND = U1;\nNETS\nU1/1;\nENDSHEET;\n"
     "SHEET B;\nPARTS\nDIP14 7/VCC = U1;\nNETS\nU1/2;\nENDSHEET;\n",
     "** Line 10 : Pre-connected pins of U1 are not consistent across sheets.\n", false},
    // U1 of sheet A is listed again with the same pre-connection: the line
    // shares U1's list, and U5, made before U1 on that line, keeps its own.
    {"shared pre-connected list",
     "BOARD START;\nSHEET A;\nPARTS\nU 7/GND = U1;\nNETS\nU1/1;\nENDSHEET;\n"
     "SHEET B;\nPARTS\nU 7/GND = U5 U1 U6;\nNETS\nU5/7 U6/7;\nENDSHEET;\n",
     "** Line 12 : Pre-connected pin U5/7 is listed in net section.\n"
     "** Line 12 : Pre-connected pin U6/7 is listed in net section.\n",
     false},
    {"shared pre-connected list, clean",
     "BOARD START;\nSHEET A;\nPARTS\nU 7/GND = U1;\nNETS\nU1/1;\nENDSHEET;\n"
     "SHEET B;\nPARTS\nU 7/GND = U5 U1 U6;\nNETS\nU5/1 U6/1;\nENDSHEET;\n",
     "", true},
    {"pin of another sheet",
     "BOARD START;\nSHEET A;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\nENDSHEET;\n"
     "SHEET B;\nPARTS\nDIP14 = U2;\nNETS\nU1/3 U2/3;\nENDSHEET;\n",
     "** line 12 : Illegal pin reference U1/3 \n             Reference designator U1 not in PARTS section.\n",
     false},
    {"pre-connected pin in a net", "BOARD START;\nPARTS\nDIP14 7/GND = U1;\nNETS\nU1/7;\n",
     "** Line 5 : Pre-connected pin U1/7 is listed in net section.\n", false},
    {"pin in two nets", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nA = U1/3;\nB = U1/3;\n",
     "** Line 6 : Pin U1/3 of net B already listed in net A.\n", false},
    {"unknown reference", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U9/1;\n",
     "** Line 5 : Invalid reference designator U9 \n", false},
    {"inconsistent paths", "BOARD START;\nPARTS\nU = U1;\nLIB\\U = U2;\nNETS\nU1/1;\n",
     "** Line 4 : Inconsistent paths: part U.PRT is specified in both\n"
     "             directory \\ and directory LIB\\\n",
     false},
    {"repeated sheet and path are warnings",
     "PATH C:; C:;\nBOARD START;\nSHEET X;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\nENDSHEET;\n"
     "SHEET X;\nPARTS\nDIP14 = U2;\nNETS\nU2/1;\nENDSHEET;\n",
     "** Line 1 : Warning Path name C: already listed.\n** Line 9 : Warning sheet name X already listed.\n", true},
    {"reference of 9 characters", "BOARD START;\nPARTS\nDIP14 = ABCDEFGHI;\nNETS\nU1/1;\n",
     "** Line 3 : Reference designator ABCDEFGHI is too long.\n", false},
    {"reference of 8 characters", "BOARD START;\nPARTS\nDIP14 = ABCDEFGH;\nNETS\nABCDEFGH/1;\n", "", true},
    {"pin name of 8 characters", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/ABCDEFGH;\n",
     "** Line 5 : Pin name ABCDEFGH must be numeric. \n", false},
    {"pin name of 7 characters", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/ABCDEFG;\n", "", true},
    {"pin number above 32767", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/40000;\n",
     "** Line 5 : Pin name 40000 must be numeric. \n", false},
    {"pin number 32767", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/32767 U1/007;\n", "", true},
    {"net name of 9 characters", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nABCDEFGHI = U1/1;\n",
     "** Line 5 : Net name ABCDEFGHI is too long.\n", false},
    {"pre-connected net of 9 characters", "BOARD START;\nPARTS\nDIP14 7/ABCDEFGHI = U1;\nNETS\nU1/1;\n",
     "** Line 3 : Reference designator ABCDEFGHI is too long.\n", false},
    {"sheet name of 9 characters is only counted",
     "BOARD START;\nSHEET ABCDEFGHI;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\nENDSHEET;\n",
     "** Line 2 : Sheet name ABCDEFGHI is too long.\n", false},
    {"part base name of 37 characters",
     "BOARD START;\nPARTS\nABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG = U1;\nNETS\nU1/1;\n",
     "** Line 3 : File name ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG is too long.\n", false},
    {"name and extension of 39 characters",
     "BOARD START;\nPARTS\nABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDE.PRTX = U1;\nNETS\nU1/1;\n", "", true},
    {"part base name of 36 characters",
     "BOARD START;\nPARTS\nABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEF = U1;\nNETS\nU1/1;\n", "", true},
    {"name and extension of 40 characters",
     "BOARD START;\nPARTS\nABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEF.PRTX = U1;\nNETS\nU1/1;\n",
     "** Line 3 : File name ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEF.PRTX is too long.\n", false},
    {"part file name of 41 characters",
     "BOARD START;\nPARTS\nLIB\\ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEF = U1;\nNETS\nU1/1;\n",
     "** Line 3 : Part file name LIB\\ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEF.PRT is too long.\n", false},
    {"starting board missing", "BOARD NONE;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\n",
     "** Starting data base NONE.PKG is not found.\n", false},
    {"backslash alone as a path", "PATH \\;\nBOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\n",
     "** Line 1 : Invalid path name.\n", false},
    {"user net named like an unnamed net",
     "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\nUN001000 = U1/2;\n",
     "** Line 6 : Net name UN001000 is already used by an unnamed net.\n", false},
    {"unnamed net named like a user net",
     "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nUN001000 = U1/2;\nU1/1;\n",
     "** Line 6 : Unnamed net UN001000 is already used as a net name.\n", false},
    {"keywords in any case", "board start;\nparts\ndip14 = u1;\nnets\nu1/1;\n", "", true},
};

// The parameter interface is added to the ordinary fixture, so GoogleTest makes a new fixture
// object for each table entry and reports each as a test of its own.
class Compile : public Dovrirun, public ::testing::WithParamInterface<Cmpcase> {};

TEST_P(Compile, LogsItsChecks) {
  const Cmpcase& c = GetParam();
  // The board is put there for all entries, so the missing-board case has to name another one,
  // NONE.
  putboard("START.PKG");
  put("NET.ALT", c.text);
  // The board output is starred and one report is asked for. The run thus needs no part files, and
  // A.RP1 serves as the sign that the compile was passed.
  const Runres r = run({"net", "-o", "*", "a.rp1"});
  const std::string log = get("DOVRI.LOG");
  const std::string start = crlf("Compiling the ASCII Net List...\n");
  const size_t at = log.find(start);
  // Stops here if the marker is absent, since the positions below are computed from it and would
  // be meaningless.
  ASSERT_NE(at, std::string::npos) << log;
  // The closing marker depends on the expected outcome. A net list that passes when it should
  // fail, or the reverse, lacks that marker, and the test stops at the assertion on stop with the
  // log shown.
  const std::string end = c.clean ? crlf("Generating report files ...\n")
                                  : crlf("** Error detected in ASCII net list file NET.ALT\n");
  const size_t stop = log.find(end, at);
  ASSERT_NE(stop, std::string::npos) << log;
  // Cuts out what lies strictly between the two markers and compares it whole, so an extra message
  // fails as surely as a missing one. When nothing is logged, stop equals at + start.size() and
  // the length is 0.
  EXPECT_EQ(log.substr(at + start.size(), stop - at - start.size()), crlf(c.log));
  // Ties the report to the outcome: an error must prevent it, while a warning, as for a repeated
  // sheet name, must not.
  EXPECT_EQ(has("A.RP1"), c.clean) << r.out;
}

// The last argument makes the test names from the table's descriptions, so a failure shows which
// rule broke instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, Compile, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // GoogleTest accepts letters, digits and underscores in these names, so other characters become
  // underscores: "pin in two nets" gives pin_in_two_nets. The names must stay distinct after this,
  // so two descriptions may not differ in punctuation alone. The cast is needed because isalnum is
  // undefined for negative char values.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace dvtest

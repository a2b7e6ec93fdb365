// Malformed net lists: each gives the syntax message of the parser state
// in which its error is found, with the line the parser is on (its
// look-ahead included), and the compile fails.
#include "dvfixture.h"

namespace dvtest {
namespace {

// Runs a table of broken net lists through the net compile and checks the first message of the
// log, the error summary on the output and the absence of the report. A Syncase carries one net
// list with its expected message, both written with plain LF; the test body turns them into CR LF
// where needed. Every case is run twice, once per line ending, and must give the same message and
// line number both times. A new case needs only a row in kCases, with a name that is still unique
// once its punctuation is replaced.
struct Syncase {
  const char* name;
  const char* text;   // the net list
  const char* first;  // the first message of the log after the compile starts
};

// A clean frame: the board line, parts and nets around one changed line.
const Syncase kCases[] = {
    {"parts first", "PARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\n", "** Line 1 :  Board section expected.\n"},
    {"board without semicolon", "BOARD START\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\n",
     "** Line 2 :  Semi-colon expected.\n"},
    {"pin without slash", "BOARD START;\nPARTS\nDIP14 = U1 U2;\nNETS\nU1/3 U2;\n", "** Line 5 :  Expected '/'.\n"},
    {"net name without equals", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1 3;\n",
     "** Line 5 :  Expected '=' or '/'.\n"},
    {"no pin after slash", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/;\n", "** Line 5 :  Pin number expected.\n"},
    {"no net of a pre-connection", "BOARD START;\nPARTS\nDIP14 7/ = U1;\nNETS\nU1/1 U1/2;\n",
     "** Line 3 :  Net name expected.\n"},
    {"no extension", "BOARD START;\nPARTS\nDIP14. = U1;\nNETS\nU1/1 U1/2;\n",
     "** Line 3 :  file extension expected.\n"},
    // A word after the part file is the start of a pre-connected pin.
    {"no equals in parts", "BOARD START;\nPARTS\nDIP14 U1;\nNETS\nU1/1 U1/2;\n", "** Line 3 :  Expected '/'.\n"},
    {"pre-connection without equals", "BOARD START;\nPARTS\nDIP14 7/GND U1;\nNETS\nU1/1 U1/2;\n",
     "** Line 3 :  Expected '/'.\n"},
    {"pre-connection then end", "BOARD START;\nPARTS\nDIP14 7/GND ;\nNETS\nU1/1 U1/2;\n",
     "** Line 3 :  Expected '=' or pin number.\n"},
    {"no reference after equals", "BOARD START;\nPARTS\nDIP14 = ;\nNETS\nU1/1 U1/2;\n",
     "** Line 3 :  Reference designator expected.\n"},
    {"nets without entries", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\n;\n",
     "** Line 5 :  Reference designator or net name expected.\n"},
    // The end of the parts reduces by default towards another part file.
    {"no nets section", "BOARD START;\nPARTS\nDIP14 = U1;\n", "** Line 3 :  Expected path name or file name.\n"},
    {"sheet without parts", "BOARD START;\nSHEET A;\nNETS\nU1/1;\nENDSHEET;\n", "** Line 3 :  PARTS expected.\n"},
    {"sheet without name", "BOARD START;\nSHEET = /;\n", "** Line 2 :  Sheet name or semi-colon expected.\n"},
    {"sheet name without semicolon", "BOARD START;\nSHEET A\nPARTS\n", "** Line 3 :  Semi-colon expected.\n"},
    {"last sheet without endsheet",
     "BOARD START;\nSHEET A;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\n\n% end\n",
     "** Line 8 :  ENDSHEET expected.\n"},
    {"invalid word in nets", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2;\nU#1/3;\n",
     "** Line 6 :  ENDSHEET expected.\n"},
    {"after the end", "BOARD START;\nSHEET A;\nPARTS\nDIP14 = U1;\nNETS\nU1/1;\nENDSHEET;\nPARTS\n",
     "** Line 8 :  Unexpected end of file.\n"},
    {"no sheet after board", "BOARD START;\n;\n", "** Line 2 :  Sheet section expected.\n"},
    {"no sheet after path and board", "PATH A;\nBOARD START;\n;\n", "** Line 3 :  SHEET or PARTS expected.\n"},
    {"dotdot without backslash", "BOARD START;\nPARTS\n..X = U1;\nNETS\nU1/1;\n", "** Line 3 :  Invalid path name.\n"},
    {"drive without name", "BOARD START;\nPARTS\nC: = U1;\nNETS\nU1/1;\n",
     "** Line 3 :  Expected path name or file name.\n"},
    {"pins without semicolon", "BOARD START;\nPARTS\nDIP14 = U1;\nNETS\nU1/1 U1/2 =\n",
     "** Line 5 :  Semi-colon or reference designator expected.\n"},
    {"board entry without board", "BOARD ;\n", "** Line 1 :  Expected path name or file name.\n"},
};

// Dovrirun already brings the test base, so only the parameter interface is added; TestWithParam
// would bring in a second one.
class Syntax : public Dovrirun, public ::testing::WithParamInterface<Syncase> {};

TEST_P(Syntax, GivesTheMessageOfItsStateAndFailsTheCompile) {
  const Syncase& c = GetParam();
  putboard("START.PKG");
  for (const bool dos : {false, true}) {
    SCOPED_TRACE(dos ? "CR LF" : "LF");
    // The second pass overwrites NET.ALT with the CR LF form of the same text. The expected line
    // number stays the same, so a CR must not count as a line of its own.
    put("NET.ALT", dos ? crlf(c.text) : c.text);
    const Runres r = run({"net", "-o", "*", "a.rp1"});
    const std::string log = get("DOVRI.LOG");
    const std::string start = crlf("Compiling the ASCII Net List...\n");
    const size_t at = log.find(start);
    // This has to stop the test: with at equal to npos, the sum below would wrap round to a small
    // offset and compare unrelated text.
    ASSERT_NE(at, std::string::npos) << log;
    // Only as many characters as the expected message has are compared, right after the start
    // line. A different message in front of it therefore fails the case, while further messages
    // after it are not looked at.
    EXPECT_EQ(log.substr(at + start.size(), crlf(c.first).size()), crlf(c.first)) << log;
    // The output is compared with plain LF, unlike the log, whose lines end in CR LF.
    EXPECT_NE(r.out.find("** Error detected in ASCII net list file NET.ALT\n** Check DOVRI.LOG file.\n"),
              std::string::npos)
        << r.out;
    // The report was asked for as a.rp1 and would be written under the upper-case name; a failed
    // compile must not leave one.
    EXPECT_FALSE(has("A.RP1"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Syntax, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // Test names may hold only letters, digits and underscores, and must differ within the suite:
  // "parts first" becomes "parts_first". The cast below is needed because isalnum is undefined for
  // negative char values.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace dvtest

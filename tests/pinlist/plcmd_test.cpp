// Command line, batch-control lines and the check of a translation's names.
#include "plfixture.h"

namespace pltest {
namespace {

// "slot:name" of every node.
std::vector<std::string> slots(const Pllist& l) {
  std::vector<std::string> out;
  // The order of the list is kept, so the comparisons check the order of the slots as well as
  // their names.
  for (const Plslot& s : l) out.push_back(std::to_string(s.slot) + ":" + s.name);
  return out;
}

// Hands plcmdlin an argument list as a program would get it and leaves the result in the global
// plcmd and pl.mode. A test may parse several times; each parse has to replace the lists of the
// one before.
class Plcmdline : public Pltest {
 protected:
  void SetUp() override {
    Pltest::SetUp();
    openlog();
  }
  int parse(std::vector<std::string> args) {
    // The program name takes argv[0], so the arguments of a case start at 1.
    args.insert(args.begin(), "SOLVIK");
    store_ = args;
    argv_.clear();
    // The pointers lead into the strings of store_, so store_ must be complete before they are
    // taken and must not change while argv_ is in use.
    for (auto& s : store_) argv_.push_back(s.data());
    // The closing null is not counted: argc comes from the size of store_.
    argv_.push_back(nullptr);
    return plcmdlin(pl.log, static_cast<int>(store_.size()), argv_.data());
  }
  std::vector<std::string> store_;
  std::vector<char*> argv_;
};

TEST_F(Plcmdline, NamesFillSlotsByPositionWithTheirExtensions) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  // Position decides the default extension: .PIN, .XRF, .PCB, .VRX. In "a.pin,,c" the empty second
  // position is skipped but still counts, so C lands in slot 3, while a comma standing between
  // blanks is one separator and C follows in slot 2. The output list takes the first name present
  // with .VRX, which for ",b" is B.
  const Case cases[] = {
      {{"a.pin", "b", "c", "d"}, {"1:A.PIN", "2:B.XRF", "3:C.PCB", "4:D.VRX"}, {"1:A.VRX"}},
      {{"a.pin,,c"}, {"1:A.PIN", "3:C.PCB"}, {"1:A.VRX"}},
      {{"a", ",", "c"}, {"1:A.PIN", "2:C.XRF"}, {"1:A.VRX"}},
      {{"abc.pin", "*", "*", "out"}, {"1:ABC.PIN", "2:*.XRF", "3:*.PCB", "4:OUT.VRX"}, {"1:ABC.VRX"}},
      {{" x.lst ", "-q", "-R"}, {"1:X.LST"}, {"1:X.VRX"}},
      {{"a.pin", "@job"}, {"1:A.PIN", "2:@JOB.XRF"}, {"1:A.VRX"}},  // '@' within the names is a name
      // Blanks and commas mixed: every name still takes its own position.
      {{"a.pin", "b,c"}, {"1:A.PIN", "2:B.XRF", "3:C.PCB"}, {"1:A.VRX"}},
      {{"a.pin,b", "c"}, {"1:A.PIN", "2:B.XRF", "3:C.PCB"}, {"1:A.VRX"}},
      {{"a.pin,,c", "d"}, {"1:A.PIN", "3:C.PCB", "4:D.VRX"}, {"1:A.VRX"}},
      {{",b"}, {"2:B.XRF"}, {"1:B.VRX"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(parse(c.args), 0) << c.args[0];
    // Mode 3 means names were given on the command line, 1 that there were none, 2 that a batch
    // control file was named.
    EXPECT_EQ(pl.mode, 3);
    EXPECT_EQ(slots(plcmd.in), c.in) << c.args[0];
    EXPECT_EQ(slots(plcmd.out), c.out) << c.args[0];
  }
}

TEST_F(Plcmdline, LongestNameKeepsItsDefaultExtensionWhole) {
  const std::string n39(39, 'N');
  ASSERT_EQ(parse({n39}), 0);
  // The limit of 39 applies to the name without its extension, so an entry of the list may hold 43
  // characters.
  EXPECT_EQ(slots(plcmd.in), (std::vector<std::string>{"1:" + n39 + ".PIN"}));
  EXPECT_EQ(slots(plcmd.out), (std::vector<std::string>{"1:" + n39 + ".VRX"}));
  ASSERT_EQ(parse({n39 + "XYZ", n39}), 0);  // a longer name keeps 39 characters
  EXPECT_EQ(slots(plcmd.in), (std::vector<std::string>{"1:" + n39 + ".PIN", "2:" + n39 + ".XRF"}));
}

TEST_F(Plcmdline, ModesWithoutNames) {
  EXPECT_EQ(parse({}), 0);
  EXPECT_EQ(pl.mode, 1);
  EXPECT_EQ(parse({"-q"}), 0);
  EXPECT_EQ(pl.mode, 1);
  // A blank may stand between '@' and the file name, and the words after the name are ignored. The
  // extension .BCF is added only when none is given, as the next case shows.
  EXPECT_EQ(parse({"@", "job", "ignored"}), 0);
  EXPECT_EQ(pl.mode, 2);
  EXPECT_EQ(plcmd.bcf, "JOB.BCF");
  EXPECT_EQ(parse({"@Job.lst"}), 0);
  EXPECT_EQ(plcmd.bcf, "JOB.LST");
  EXPECT_EQ(logtext(), "");
}

TEST_F(Plcmdline, RefusedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    int result;
    const char* log;
  };
  // The result tells the kinds apart: -3 for too many names, -2 for the other errors, -1 for help,
  // which logs nothing. Names are counted by position, so "a,,,,e" is refused with only two names,
  // because E stands fifth.
  const Case cases[] = {
      {{"a", "b", "c", "d", "e"}, -3, "**** Error: Syntax error\n            A B C D E \n"},
      {{"a,,,,e"}, -3, "**** Error: Syntax error\n            A,,,,E \n"},
      {{"@"}, -2, "**** Error: Batch control file name missing:\n"},
      {{"-x"}, -2, "**** Error: Syntax error in command line\n"},
      {{"a.pin", "-q", "b.pin"}, -2, "**** Error: Syntax error in command line\n"},
      {{"a.pin", "-q", "@job"}, -2, "**** Error: Syntax error in command line\n"},
      {{" ,"}, -2, "**** Error: Input file names missing:\n"},
      {{"a.pin", "-h"}, -1, ""},
  };
  for (const Case& c : cases) {
    // The log is closed and opened anew so that each comparison sees the lines of its own case
    // only.
    if (pl.log) pffclose(pl.log);
    openlog();
    EXPECT_EQ(parse(c.args), c.result) << c.args[0];
    EXPECT_EQ(logtext(), crlf(c.log)) << c.args[0];
    if (c.result == -3) {
      // The names read before the limit was passed must not stay behind in the list.
      EXPECT_TRUE(plcmd.in.empty());
    }
  }
}

// Writes a batch control file and reads it back through plrdbcf, which fills plcmd for one
// translation per call. The log is open because refused lines show up only there.
class Plbatch : public Pltest {
 protected:
  void SetUp() override {
    Pltest::SetUp();
    openlog();
  }
  // The slot lists of every translation line, "-1" at the end.
  std::vector<std::string> lines(const std::string& text) {
    put("JOB.BCF", text);
    Pfile* f = pffopen("JOB.BCF", "rt");
    std::vector<std::string> out;
    // A result of 0 means plcmd holds the next translation. Comments, blank lines and refused
    // lines are passed over inside the call, so they add nothing to the result.
    while (plrdbcf(pl.log, f) == 0) {
      std::string s;
      for (const auto& v : slots(plcmd.in)) s += v + " ";
      s += "|";
      for (const auto& v : slots(plcmd.out)) s += " " + v;
      // The back annotation and configuration names are added only when present, so one left over
      // from an earlier line would show up in the text of a later one.
      if (!plcmd.back.empty()) s += " |B " + slots(plcmd.back)[0];
      if (!plcmd.cfg.empty()) s += " |C " + plcmd.cfg;
      out.push_back(s);
    }
    pffclose(f);
    return out;
  }
};

TEST_F(Plbatch, LinesBecomeTranslations) {
  // The third line's conf.txt becomes CONF.CFG: its extension is replaced, not kept. With -b the
  // output's default extension changes from .VRX to .BKA, and of two -o options the last one
  // holds. The last line has no newline and still counts.
  EXPECT_EQ(lines("% a comment\n"
                  "\n"
                  "  \tx.pin -O y\n"
                  "a.pin b.xrf -c conf.txt\n"
                  "a.pin,,c -b back\n"
                  "a.pin -o first -o second\n"
                  "last.pin"),
            (std::vector<std::string>{"1:X.PIN | 1:Y.VRX", "1:A.PIN 2:B.XRF | 1:A.VRX |C CONF.CFG",
                                      "1:A.PIN 3:C.PCB | 1:A.BKA |B 1:BACK.BKF", "1:A.PIN | 1:SECOND.VRX",
                                      "1:LAST.PIN | 1:LAST.VRX"}));
  EXPECT_EQ(logtext(), "");
}

TEST_F(Plbatch, RefusedLinesAreLoggedAndSkipped) {
  // The options -b and -o take one name each, so "x y" after either is one too many. Reading goes
  // on after each refusal, which the last line proves.
  EXPECT_EQ(lines("@other\n"
                  " -o y\n"
                  "a b c d e\n"
                  "a -b x y\n"
                  "a -o x y\n"
                  "good\n"),
            (std::vector<std::string>{"1:GOOD.PIN | 1:GOOD.VRX"}));
  // The refused line is logged in upper case and without its leading blank. The wording and indent
  // of the line that quotes it differ between the kinds of error.
  EXPECT_EQ(logtext(), crlf("**** Error: Call for Batch Control mode\n"
                            "            Command line: @OTHER\n"
                            "**** Error: No input file names specified\n"
                            "            Command line: -O Y\n"
                            "**** Error: Input files exceeds the maximum\n"
                            "     Command Line:A B C D E\n"
                            "**** Error: Back annotation files exceeds the maximum\n"
                            "     Command Line:A -B X Y\n"
                            "**** Error: Output files exceeds the maximum\n"
                            "     Command Line:A -O X Y\n"));
}

// Checks the names of a translation as plain text: no files are created, so plchknam has to judge
// by the names alone.
class Plchk : public Pltest {
 protected:
  void SetUp() override {
    Pltest::SetUp();
    openlog();
  }
};

TEST_F(Plchk, IllegalExtensionAndNamesUsedTwice) {
  // The labels stand in the order of the names, so the same index gives a file's name and its
  // label in a message.
  const char* const labels[PLN_COUNT] = {"Batch Control File", "Pinlist File", "Cross Reference File",
                                         "Board Outline File", "Alias List File", "Output File", "Log File"};
  struct Case {
    std::vector<std::string> names;
    int result;
    const char* log;
  };
  // An empty batch control name is accepted. For a name used twice the message gives both labels,
  // the lower index first: JOB.BCF at 0 and 2 is reported as Batch Control File, then Cross
  // Reference File.
  const Case cases[] = {
      {{"", "A.PIN", "SOLVIK.XRF", "LAYS.PCB", "A.ALS", "A.VRX", "SOLVIK.LOG"}, 0, ""},
      {{"", "A.WKF", "SOLVIK.XRF", "LAYS.PCB", "A.ALS", "A.VRX", "SOLVIK.LOG"},
       1,
       "**** (A.WKF) Using Illegal File Extension\n     Pinlist File\n"},
      // The extension is what follows the first '.' of the name's last part.
      {{"", "A.B.WKF", "..\\DIR.X\\C.PIN", "LAYS.PCB", "A.ALS", "A.VRX", "SOLVIK.LOG"}, 0, ""},
      {{"", "A.PIN", "..\\DIR.X\\C.WKF", "LAYS.PCB", "A.ALS", "A.VRX", "SOLVIK.LOG"},
       1,
       "**** (..\\DIR.X\\C.WKF) Using Illegal File Extension\n     Cross Reference File\n"},
      {{"", "A.PIN", "SOLVIK.XRF", "LAYS.PCB", "A.ALS", "A.PIN", "SOLVIK.LOG"},
       1,
       "**** Error : (A.PIN) used more than once\n     Pinlist File : Output File\n"},
      {{"JOB.BCF", "A.PIN", "JOB.BCF", "LAYS.PCB", "A.ALS", "A.VRX", "SOLVIK.LOG"},
       1,
       "**** Error : (JOB.BCF) used more than once\n     Batch Control File : Cross Reference File\n"},
  };
  for (const Case& c : cases) {
    // A new log for each case, so that the accepted names can be checked against an empty one.
    if (pl.log) pffclose(pl.log);
    openlog();
    EXPECT_EQ(plchknam(pl.log, PLN_COUNT, c.names.data(), labels), c.result) << c.names[1];
    EXPECT_EQ(logtext(), crlf(c.log));
  }
}

}  // namespace
}  // namespace pltest

// The command line of dovri: help, its refusals with the usage or syntax
// message, a missing net list, ESC at the checkpoints, a full disk, and
// what is deleted afterwards.
#include "dvfixture.h"

namespace dvtest {
namespace {

// The tests compare this text whole, so the blanks before some line ends, as after "program
// name.", count as much as the words. It follows kBanner directly for -h, and comes after the "**
// Invalid syntax" line in the syntax refusals.
const std::string kHelp =
    "The program is invoked using the command line arguments:\n\n"
    "DOVRI [<infile> [-o <pcbfile> <rp1> <rp2> <rp3> <rp4>]] [-h] [-r]\n"
    "Where:\n"
    "       DOVRI     is the program name. \n"
    "       <infile>  is the name of the ASCII net list.\n"
    "       -o        is the optional parameter used to describe the\n"
    "                 output files.\n"
    "       <pcbfile> is the name of the output PCB file.\n"
    "       <rp1>     is the name of the part report by reference \n"
    "                 designator.\n"
    "       <rp2>     is the name of the part report by part type.\n"
    "       <rp3>     is the name of the net report by net name.\n"
    "       <rp4>     is the name of the net report by sheet.\n"
    "       -h        displays help message.\n"
    "       -r        skips display of main menu screen.\n\n"
    "The asterisk (*) can be used to indicate that a output file name\n"
    "is omitted. For example, the command \"DOVRI abc.alt -o * * list.rp2\"\n"
    "calls for a single output report <rp2> to be produced.\n";

// The name refusals end with this one line instead of the full help.
const std::string kUsage = "Usage is : DOVRI [<infile> [-o <pcbfile> <rp1> <rp2> <rp3> <rp4>]] [-h]\n";
// A net list that compiles without errors: one named net, GND, and one unnamed net, both joining
// U1 and U2. It uses pins 1, 2 and 7, which matters where a part file with fewer pins is supplied.
const std::string kNet = "BOARD START;\nPARTS\nDIP14 = U1 U2;\nNETS\nGND = U1/7 U2/7;\nU1/1 U2/2;\n";

class Cmdline : public Dovrirun {};

TEST_F(Cmdline, HelpPrintsTheBannerAndTheHelpAndMakesNoLog) {
  const Runres r = run({"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kHelp);
  EXPECT_FALSE(has("DOVRI.LOG"));
}

TEST_F(Cmdline, SyntaxRefusalsPrintTheHelpAndMakeNoLog) {
  // Arguments as they follow the program name: an option before the net list, an unknown option, a
  // bare dash, -o without a usable name, and a second name without -o. The last name has 39
  // characters, so ".ALT" would bring it to 43.
  const std::vector<std::vector<std::string>> cases = {
      {"-o", "a", "net"}, {"-r", "net"},       {"net", "-p", "x"}, {"net", "-"},
      {"net", "-o"},      {"net", "-o", "-x"}, {"net", "other"},
      // a name that cannot take its default extension within 40 characters
      {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHI"},
  };
  for (const auto& args : cases) {
    // The last case has a single argument, so args[1] may be read only after the size check.
    SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
    const Runres r = run(args);
    // A refusal also exits with 0, so the printed text is what tells it from a successful run.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "** Invalid syntax\n\n" + kHelp);
    EXPECT_FALSE(has("DOVRI.LOG"));
  }
}

TEST_F(Cmdline, NameRefusalsGiveTheirMessageAndTheUsageLine) {
  putboard("START.PKG");
  put("NET.ALT", kNet);
  // A bystander that no case names. Together with NET.ALT it shows that a refusal leaves existing
  // files as they were.
  put("X.RP1", "not ours");
  struct Case {
    std::vector<std::string> args;
    std::string msg;
  };
  // Arguments are given in lower case and the messages answer in upper case. The first "*" stands
  // for the board file, so in the dovri.log case the name falls on <rp1>. The last case shows that
  // a leading ".\" does not hide that the output is the net list itself.
  const std::vector<Case> cases = {
      {{"net.alt", "-o", "net.alt"}, "** Input and output file names are the same"},
      {{"net", "-o", "a.pkg", "a.pkg"}, "** Duplicate output file name A.PKG "},
      {{"net", "-o", "x.wkf"}, "**** Extension \".WKF\" is not allowed on filename"},
      {{"x.wkf"}, "**** Extension \".WKF\" is not allowed on filename"},
      {{"missing"}, "** MISSING.ALT not found."},
      // a report may not take the log's name, nor the net list's
      {{"net", "-o", "*", "dovri.log"}, "** Duplicate output file name DOVRI.LOG "},
      {{"net", "-o", "*", "*", ".\\net.alt"}, "** Input and output file names are the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 2 ? c.args[2] : ""));
    const Runres r = run(c.args);
    EXPECT_EQ(r.status, 0);
    // The same lines are expected on the screen after the banner and in the log after its heading.
    // Since the whole log is compared after each run in the same directory, a run has to start the
    // log afresh and not append to the previous one.
    const std::string steps = "Setting database environment.\n" + c.msg + "\n" + kUsage;
    EXPECT_EQ(r.out, kBanner + steps);
    EXPECT_EQ(get("DOVRI.LOG"), crlf(loghead() + steps));
    EXPECT_EQ(get("X.RP1"), "not ours");
    EXPECT_EQ(get("NET.ALT"), kNet);
  }
}

TEST_F(Cmdline, AsterisksLeaveOutputsOutAndNamesTakeTheirExtensions) {
  putboard("START.PKG");
  put("NET.ALT", kNet);
  // The two asterisks take the places of <pcbfile> and <rp1>, so list.rp2 lands on <rp2>; <rp3>
  // and <rp4> are simply not given.
  const Runres r = run({"net", "-o", "*", "*", "list.rp2"});
  EXPECT_EQ(r.out, kBanner +
                       "Setting database environment.\n\nCompiling the ASCII Net List...\n"
                       "Generating report files ...\n\nNo errors in ASCII net list ...\n");
  EXPECT_TRUE(has("LIST.RP2"));
  // An output left out, by asterisk or by a short list, must not fall back to a name made from the
  // net list's.
  for (const char* f : {"NET.PKG", "NET.RP1", "NET.RP3", "NET.RP4"}) EXPECT_FALSE(has(f)) << f;
  // More than five names: the sixth is ignored; a trailing dot takes none.
  const Runres s = run({"net.", "-o", "*", "a", "b", "c", "d", "e"});
  // NET.ALT is present, yet "net." must look for plain NET, so the run fails until that file is
  // put there.
  EXPECT_NE(s.out.find("** NET not found."), std::string::npos) << s.out;
  put("NET", kNet);
  run({"net.", "-o", "*", "a", "b", "c", "d", "e"});
  for (const char* f : {"A.RP1", "B.RP2", "C.RP3", "D.RP4"}) EXPECT_TRUE(has(f)) << f;
  // The five output places are taken by "*", a, b, c and d. The extra e must make no file, neither
  // with the last report's extension nor without one.
  EXPECT_FALSE(has("E.RP4"));
  EXPECT_FALSE(has("E"));
}

TEST_F(Cmdline, LongLinesAreReadWhole) {
  putboard("START.PKG");
  // A reference designator that straddles character 160 stays one word,
  // and the lines after the long one keep their numbers.
  const std::string pad(157, ' ');
  put("NET.ALT", "BOARD START;\nPARTS\nDIP14 =" + pad + "U123;\nNETS\nU123/1;\nU9/1;\n");
  run({"net", "-o", "*", "a.rp1"});
  const std::string log = get("DOVRI.LOG");
  EXPECT_NE(log.find(crlf("** Line 6 : Invalid reference designator U9 \n")), std::string::npos) << log;
  EXPECT_EQ(log.find("Invalid reference designator U1"), std::string::npos) << log;
}

TEST_F(Cmdline, UnnamedNetsStopAtAThousand) {
  putboard("START.PKG");
  std::string text = "BOARD START;\nPARTS\nDIP = U1;\nNETS\n";
  for (int i = 1; i <= 1001; i++) text += "U1/" + std::to_string(i) + ";\n";
  put("NET.ALT", text);
  run({"net", "-o", "*", "*", "*", "a.rp3"});
  const std::string log = get("DOVRI.LOG");
  EXPECT_NE(log.find(crlf("** Line 1005 : Too many unnamed nets.\n")), std::string::npos) << log;
  EXPECT_FALSE(has("A.RP3"));
  // 1000 of them are fine, the last one UN001999.
  text.resize(text.rfind("U1/1001;\n"));
  put("NET.ALT", text);
  run({"net", "-o", "*", "*", "*", "a.rp3"});
  // Unnamed nets are numbered from UN001000, so the thousandth is 1000 + 999 = 1999.
  EXPECT_NE(get("A.RP3").find("UN001999"), std::string::npos);
}

TEST_F(Cmdline, EscDuringTheCompileKeepsTheLogAndFilesItDidNotWrite) {
  putboard("START.PKG");
  put("NET.ALT", kNet);
  // This file has the name of a requested report but was there before the run. The abort comes
  // before the reports are begun, so it must keep its content.
  put("A.RP1", "before");
  const Runres r = run({"net", "-o", "a.pkg", "a.rp1", "a.rp2"}, "<Esc>");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner +
                       "Setting database environment.\n\nCompiling the ASCII Net List...\n"
                       "**** Program Aborted by User\n");
  EXPECT_EQ(get("DOVRI.LOG"), crlf(loghead() +
                                   "Setting database environment.\n\nCompiling the ASCII Net List...\n"
                                   "**** Program Aborted by User\n"));
  EXPECT_EQ(get("A.RP1"), "before");
  EXPECT_FALSE(has("A.RP2"));
  EXPECT_TRUE(has("START.PKG"));
}

TEST_F(Cmdline, EscAtEveryLaterCheckpointDeletesTheReportsWritten) {
  putboard("START.PKG");
  put("NET.ALT", kNet);
  {
    const std::vector<uint8_t> b = fixwriteprt(fixbare(), fixsamplepart());
    // Built from the iterators so that zero bytes in the binary part file are kept.
    put("DIP14.PRT", std::string(b.begin(), b.end()));
  }
  const std::string start = get("START.PKG");
  put("OUT.PKG", "an older board of that name");
  // Each checkpoint takes one waiting key: k other keys, then ESC, reach
  // the k-th checkpoint. Walk until the run gets through.
  bool sawreports = false, sawupdate = false;
  // The previous test covers ESC with no key before it, so this walk starts at one. The limit of
  // 400 merely bounds the loop; it normally ends at the break, when a run is no longer aborted.
  for (int k = 1; k < 400; k++) {
    const Runres r = run({"net", "-o", "out", "a.rp1", "a.rp2", "a.rp3", "a.rp4"}, std::string(k, 'x') + "<Esc>");
    if (r.out.find("**** Program Aborted by User") == std::string::npos) {
      // The part has pins 1 and 2 only: the update fails, the run ends.
      EXPECT_NE(r.out.find("** Failed to update the data base OUT.PKG"), std::string::npos) << r.out;
      break;
    }
    // These flags record how far the aborted runs got. Without the checks on them after the loop,
    // a walk that was aborted during the compile alone would pass.
    if (r.out.find("Generating report files ...") != std::string::npos) sawreports = true;
    if (r.out.find("Updating data base...") != std::string::npos) sawupdate = true;
    for (const char* f : {"A.RP1", "A.RP2", "A.RP3", "A.RP4"}) EXPECT_FALSE(has(f)) << k << " " << f;
    EXPECT_TRUE(has("DOVRI.LOG"));
    // An abort during the update must also leave the older board of the output name untouched, not
    // half replaced or deleted.
    EXPECT_EQ(get("OUT.PKG"), "an older board of that name") << k;
    EXPECT_EQ(get("START.PKG"), start) << k;
  }
  EXPECT_TRUE(sawreports);
  EXPECT_TRUE(sawupdate);
}

TEST_F(Cmdline, MorePartsThanTheBoardHoldsInEachMemoryMode) {
  putboard("START.PKG");
  {
    const std::vector<uint8_t> b = fixwriteprt(fixbare(), fixsamplepart());
    put("R0805.PRT", std::string(b.begin(), b.end()));
  }
  // The board itself is component 0: 1500 components with expanded
  // memory, 700 without.
  struct Mode {
    const char* ems;
    int fits;
  };
  // Each mode is run at its limit and one above it: 1500 - 1 = 1499 and 1500 parts, then 700 - 1 =
  // 699 and 700.
  for (const Mode m : {Mode{"2048", 1499}, Mode{"0", 699}}) {
    for (const int parts : {m.fits, m.fits + 1}) {
      SCOPED_TRACE(std::string(m.ems) + " " + std::to_string(parts));
      std::string text = "BOARD START;\nPARTS\nR0805 =";
      for (int i = 1; i <= parts; i++) text += " R" + std::to_string(i);
      text += ";\nNETS\nR1/1 R2/1;\n";
      put("NET.ALT", text);
      // A run that fits leaves OUT.PKG behind. Unless it is removed, the next run, with one part
      // too many, would seem to have made a board.
      std::filesystem::remove(work() / "OUT.PKG");
      const Runres r = run({"net", "-o", "out"}, "", {{"ORVA_EMS_PAGES", m.ems}});
      const bool toomany = get("DOVRI.LOG").find(crlf("** Too many parts in netlist.\n")) != std::string::npos;
      EXPECT_EQ(toomany, parts > m.fits) << r.out;
      EXPECT_EQ(has("OUT.PKG"), parts <= m.fits) << r.out;
    }
  }
}

TEST_F(Cmdline, AFullDiskStopsAndDeletesTheLogAndTheReports) {
  putboard("START.PKG");
  put("NET.ALT", kNet);
  // The log on the full device.
  std::filesystem::create_symlink("/dev/full", work() / "DOVRI.LOG");
  // Writes to /dev/full fail with "no space left". The output stops right after the banner, so the
  // run ends before its first step is announced.
  Runres r = run({"net", "-o", "*", "a.rp1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "**** Disk is Full -- Program Terminated \n");
  // The link in the work directory is what must be gone, which also lets the second run make an
  // ordinary log.
  EXPECT_FALSE(has("DOVRI.LOG"));
  EXPECT_FALSE(has("A.RP1"));
  // A report on the full device: the log and the reports are deleted.
  std::filesystem::create_symlink("/dev/full", work() / "A.RP2");
  // Here the log and A.RP1 can be written and the second report fails. Unlike after ESC, the log
  // is deleted too, while the net list and the starting board stay.
  r = run({"net", "-o", "*", "a.rp1", "a.rp2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Generating report files ...\n\n**** Disk is Full -- Program Terminated \n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(has("DOVRI.LOG"));
  EXPECT_FALSE(has("A.RP1"));
  EXPECT_TRUE(has("NET.ALT"));
  EXPECT_TRUE(has("START.PKG"));
}

TEST_F(Cmdline, AReportThatCannotBeMadeFailsTheReportStep) {
  putboard("START.PKG");
  put("NET.ALT", kNet);
  // A directory of that name makes opening the report for writing fail whatever the user's rights,
  // which a read-only file would not do for root.
  std::filesystem::create_directory(work() / "A.RP1");
  const Runres r = run({"net", "-o", "*", "a.rp1"});
  EXPECT_EQ(r.out, kBanner +
                       "Setting database environment.\n\nCompiling the ASCII Net List...\n"
                       "Generating report files ...\n\n"
                       "** Failed to generate the report files\n** Check DOVRI.LOG file.\n");
  // The screen gives the general failure and points to the log; the name of the report is looked
  // for in the log.
  EXPECT_NE(get("DOVRI.LOG").find(crlf("** Failed to open report file A.RP1\n")), std::string::npos);
}

}  // namespace
}  // namespace dvtest

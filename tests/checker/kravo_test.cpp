// Whole runs of the kravo program: the command line with its refusals and
// usage text, the check selection, the design rule check's preparation of
// $DRC, its stops (internal error, disk full) and the interactive screens.
#include "kvfixture.h"

namespace kvtest {
namespace {

// Adds nothing to Kvrun; it only gives these tests their own suite name.
class Kravo : public Kvrun {};

// A board whose version word the probe refuses.
std::string oldversion() {
  std::vector<uint8_t> v = fixwrite103(fixempty());
  // The version word is stored low byte first at offsets 320 and 321, so the file reads as version
  // 99 while the rest stays a valid board.
  v[320] = 99;
  v[321] = 0;
  return std::string(v.begin(), v.end());
}

// Each refusal prints banner, messages and usage and still exits with status 0, so a caller can't
// tell it from success by the status. Names are shown as the program uses them: "nope" becomes
// NOPE.PCB. Two faults can be reported in one run, as the nope.pcb case shows.
TEST_F(Kravo, CommandLineRefusalsPrintTheirMessagesAndTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string messages;  // between the banner and the usage text
  };
  // 80 characters are refused both as board name and as report name. The case with 77 fails only
  // once the extension is added: 77 + 4 = 81.
  const std::string longname(80, 'L');
  const Case cases[] = {
      {{"-h"}, ""},
      {{"-h", "board"}, ""},
      {{"a", "b"}, "\n** ILLEGAL ARGUMENT.\n"},
      {{"-z", "board", "-h"}, "\n** ILLEGAL ARGUMENT.\n"},
      {{"-o", "x.drc"}, "\n** INPUT DATABASE NAME MISSING.\n"},
      {{"-q", "-r", "-o", "x.drc"}, "\n** INPUT DATABASE NAME MISSING.\n"},
      {{"nope"}, "\n**  Database: NOPE.PCB Not Found  **\n"},
      {{"old"}, "\n**  Database: OLD.PCB Format Not Compatible  **\n"},
      {{"board.pcb", "-o", "board.pcb"}, "\n***   Report File Name must be different than Input File\n"},
      {{"nope.pcb", "-o", "NOPE.PCB"},
       "\n**  Database: NOPE.PCB Not Found  **\n\n***   Report File Name must be different than Input File\n"},
      // The same file under another spelling is refused too.
      {{"board", "-o", "./Board.Pcb"}, "\n***   Report File Name must be different than Input File\n"},
      {{"board", "-o", "C:board.PCB"}, "\n***   Report File Name must be different than Input File\n"},
      {{"board", "-o", "sub/../board.pcb"}, "\n***   Report File Name must be different than Input File\n"},
      {{"board", "-o", "link.drc"}, "\n***   Report File Name must be different than Input File\n"},
      // A value missing after -o or -x, or a name beyond the buffers.
      {{"board", "-o"}, "\n** ILLEGAL ARGUMENT.\n"},
      {{"board", "-x"}, "\n** ILLEGAL ARGUMENT.\n"},
      {{longname}, "\n** ILLEGAL ARGUMENT.\n"},
      {{"board", "-o", longname}, "\n** ILLEGAL ARGUMENT.\n"},
      {{std::string(77, 'M')}, "\n** ILLEGAL ARGUMENT.\n"},  // no room for ".PCB"
  };
  board("BOARD.PCB");
  put("OLD.PCB", oldversion());
  fs::create_directory(dir / "sub");
  // The link has a different name from the board but leads to the same file, so comparing names as
  // text wouldn't catch it.
  fs::create_symlink("BOARD.PCB", dir / "link.drc");
  // Opening the report for writing would destroy the board when both are one file, so its bytes
  // are compared after each case.
  const std::string before = get("BOARD.PCB");
  for (const Case& c : cases) {
    const Kvres r = run(c.args);
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out, kBanner + c.messages + kUsage) << what;
    EXPECT_EQ(r.err, "") << what;
    EXPECT_EQ(get("BOARD.PCB"), before) << what;
    // No report, work file or debug file may be left behind by a refused command line.
    EXPECT_EQ(names(), (std::set<std::string>{"BOARD.PCB", "OLD.PCB", "sub", "link.drc"})) << what;
  }
}

TEST_F(Kravo, XWithNeitherCheckMakesNoReport) {
  board("BOARD.PCB");
  // Letters other than those of the two checks are ignored, not refused, and an empty value is
  // accepted too. With nothing selected, the run ends after the banner and the report isn't even
  // created.
  for (const char* x : {"q", "Q", "", "zz"}) {
    const Kvres r = run({"board", "-x", x});
    EXPECT_EQ(r.status, 0) << x;
    EXPECT_EQ(r.out, kBanner) << x;
    EXPECT_FALSE(has("BOARD.DRC")) << x;
  }
}

TEST_F(Kravo, DrcWithoutPassesAddsTheErrorLayerAndSaysSo) {
  board("BOARD.PCB");
  nopasses();
  for (const char* x : {"d", "D", "qd", "dq"}) {
    // A fresh board for each spelling, so that each run has to add the layer itself: 45 layers
    // become 46, and the new one has index 45.
    board("BOARD.PCB");
    const Kvres r = run({"board", "-x", x});
    EXPECT_EQ(r.status, 0) << x;
    EXPECT_EQ(r.out, kBanner + "Setting up database...\n  No Check Passes found\n") << x;
    EXPECT_EQ(get("BOARD.DRC"), crlf("  No Check Passes found\n")) << x;
    const std::string b = get("BOARD.PCB");
    EXPECT_EQ(laycountof(b), 46) << x;
    EXPECT_EQ(layerof(b, 45), (std::pair<std::string, int>{"$DRC", 3})) << x;
    notmp();
  }
  // The report named on the command line; a second check keeps $DRC's number.
  const Kvres r = run({"-x", "d", "-o", "out.rpt", "board"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(get("OUT.RPT"), crlf("  No Check Passes found\n"));
  EXPECT_EQ(laycountof(get("BOARD.PCB")), 46);
}

// $DRC stands before another layer here, so removing and appending it would show: it must stay at
// index 45 and AFTER at 46. Its colour goes from 9 to 3, while AFTER keeps 4.
TEST_F(Kravo, ExistingErrorLayerIsEmptiedAndRecoloured) {
  Fixboard b = fixempty();
  fixaddlay(b, "$DRC", 9, 0);
  fixaddlay(b, "AFTER", 4, 0);
  // One picture on layer 45, the old error layer. The cast is needed because 0x80A8 is beyond the
  // positive 16-bit range.
  fixnewpic(b, 10, 0, 45, {{static_cast<int16_t>(0x80A8), 5}, {1, 2}, {3, 4}});
  board("BOARD.PCB", b);
  nopasses();
  // The size with the picture in place is the yardstick: the saved file must be smaller, although
  // the layer itself remains.
  const size_t withpic = get("BOARD.PCB").size();
  const Kvres r = run({"board", "-x", "d"});
  EXPECT_EQ(r.status, 0);
  const std::string saved = get("BOARD.PCB");
  EXPECT_EQ(laycountof(saved), 47);
  EXPECT_EQ(layerof(saved, 45), (std::pair<std::string, int>{"$DRC", 3}));
  EXPECT_EQ(layerof(saved, 46), (std::pair<std::string, int>{"AFTER", 4}));
  EXPECT_LT(saved.size(), withpic);  // the old error picture is gone
}

// Index 125 is the last one $DRC may take. A board with 125 layers still gets it; with 126 or 127
// the next free index is too high, so the check stops and the board file stays as it was, byte for
// byte.
TEST_F(Kravo, ErrorLayerNeverTakesTheBoardTablesLayer) {
  nopasses();
  for (int layers : {125, 126, 127}) {
    Fixboard b = fixempty();
    while (static_cast<int>(b.layers.size()) < layers) fixaddlay(b, "L" + std::to_string(b.layers.size()), 1, 0);
    board("BOARD.PCB", b);
    // Removes the dump of the previous count, so that finding KRAVO.DBG says something about this
    // run; removing a file that isn't there is no error.
    fs::remove(dir / "KRAVO.DBG");
    const std::string before = get("BOARD.PCB");
    const Kvres r = run({"board", "-x", "d"});
    EXPECT_EQ(r.status, 0) << layers;
    if (layers == 125) {
      EXPECT_EQ(layerof(get("BOARD.PCB"), 125), (std::pair<std::string, int>{"$DRC", 3}));
      EXPECT_FALSE(has("KRAVO.DBG"));
      continue;
    }
    // An internal stop is reported on the output and in the report file, yet the exit status stays
    // 0.
    EXPECT_EQ(r.out, kBanner + "Setting up database...\n*** DRC ABORTED DUE TO INTERNAL ERROR ***\n") << layers;
    EXPECT_EQ(get("BOARD.DRC"), crlf("*** DRC ABORTED DUE TO INTERNAL ERROR ***\n")) << layers;
    EXPECT_EQ(get("BOARD.PCB"), before) << layers;
    // The traceback lists the innermost routine first: initerly at level 1, called from dodrc at
    // level 0. The last component and net are blank because the stop comes during preparation.
    EXPECT_EQ(get("KRAVO.DBG"), crlf(" \n"
                                     "***** DRC PROGRAM ABORTED ***** \n\n"
                                     "Message: Failed to create error layer.  \n"
                                     "Caller : initerly \n"
                                     " \n"
                                     "Traceback:  Modules      Levels \n"
                                     "            -------      ------ \n"
                                     "            initerly        1 \n"
                                     "            dodrc           0 \n"
                                     " \n"
                                     "Exiting parameters: \n"
                                     "      -< Errlay : 0\n"
                                     "\nLast Component Processed <   : \n"
                                     "Last Net Processed       <       \n"))
        << layers;
    notmp();
  }
}

// A rule set that can't be found costs only its own pass. The message goes to the output and the
// report, and the run moves on to PASS_Y.
TEST_F(Kravo, PassWithoutRulesIsSkippedAndTheNextPassRuns) {
  board("BOARD.PCB");
  put("kravo.cfg",
      "( KravoConfig ( Passes ( PASS_X ( RulesSet nosuch ) ( Layers COMP ) )"
      " ( PASS_Y ( RulesSet orva ) ( Layers COMP ) ) ) )\n");
  const Kvres r = run({"board", "-x", "d"});
  EXPECT_EQ(r.status, 0);
  // 66 characters are the 23 of the setup line and the 43 of the message, newlines included; what
  // PASS_Y prints afterwards isn't compared.
  EXPECT_EQ(r.out.substr(0, kBanner.size() + 66),
            kBanner + "Setting up database...\n  No DRC Rules found for Check Pass PASS_X\n");
  // The second pass runs: its header follows the first pass's message.
  const std::string rep = get("BOARD.DRC");
  // In the report the line ends take two bytes: 44 for the message, 2 for the blank line and 1 for
  // the first star of the next header make 47.
  EXPECT_EQ(rep.substr(0, 47), crlf("  No DRC Rules found for Check Pass PASS_X\n\n*"));
  EXPECT_NE(rep.find("*      Pass     :   PASS_Y "), std::string::npos);
  // The trailing space matters: the message ends its line right after PASS_X, so only a header for
  // the skipped pass could match.
  EXPECT_EQ(rep.find("PASS_X "), std::string::npos);
  notmp();
}

TEST_F(Kravo, FullDiskOnTheReportStopsTheCheck) {
  board("BOARD.PCB");
  nopasses();
  // /dev/full can be opened but refuses written data with "no space left", so the failure comes
  // from writing, not from creating the report.
  fs::create_symlink("/dev/full", dir / "BOARD.DRC");
  const Kvres r = run({"board", "-x", "d"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner +
                       "Setting up database...\n  No Check Passes found\n"
                       "*** DRC ABORTED DUE TO INTERNAL ERROR ***\n");
  // This dump has neither a caller nor a traceback, unlike that of the failed error layer.
  EXPECT_EQ(get("KRAVO.DBG"), crlf(" \n"
                                   "***** DRC PROGRAM ABORTED ***** \n\n"
                                   "Message: Error writing file BOARD.DRC.  Disk full. \n"
                                   " \n"
                                   "\nLast Component Processed <   : \n"
                                   "Last Net Processed       <       \n"));
  // The stop also removes the report, here the link itself.
  EXPECT_FALSE(has("BOARD.DRC"));
  notmp();
}

// The directory doesn't exist, so the report can't be opened. This happens before the database is
// set up, and it ends with status 255 and a line on the error stream, where the full disk gave
// status 0.
TEST_F(Kravo, ReportThatCannotBeCreatedIsAFatalStop) {
  board("BOARD.PCB");
  nopasses();
  const Kvres r = run({"board", "-x", "d", "-o", "nodir/x.drc"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "drc ABORT  from: main  offender: Pfopen  rc=0\n");
}

// An unreadable rules file doesn't end the run: status and report are the same as without one.
TEST_F(Kravo, BrokenRulesFileFallsBackToTheBuiltInRules) {
  board("BOARD.PCB");
  put("kravo.rul", "(((( not rules");
  nopasses();
  const Kvres r = run({"board", "-x", "d"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(get("BOARD.DRC"), crlf("  No Check Passes found\n"));
}

TEST_F(Kravo, ContinuityRunsWriteTheStarBoxFirst) {
  board("BOARD.PCB");
  nopasses();
  // The date and time are literal, so the run has to see a fixed clock for the box to match.
  const std::string box =
      "************************************************************************\n"
      "*                                                                      *\n"
      "*         Program   :   KRAVO      V4.03                               *\n"
      "*         Date      :   Jan 05 2024                                    *\n"
      "*         Time      :   01:07PM                                        *\n"
      "*         Database  :   BOARD.PCB                                      *\n"
      "*         Output    :   BOARD.DRC                                      *\n"
      "*                                                                      *\n"
      "************************************************************************\n";
  const Kvres c = run({"board", "-x", "c"});
  EXPECT_EQ(c.status, 0);
  const std::string rc = get("BOARD.DRC");
  EXPECT_EQ(rc.substr(0, crlf(box).size()), crlf(box));
  // With continuity alone there is no form feed; it appears only where the design rule check
  // follows in the same report.
  EXPECT_EQ(rc.find('\f'), std::string::npos);
  // The order of the letters doesn't matter: the box comes first even for "dc", and a form feed
  // separates the second check's part.
  for (const char* x : {"dc", "cd", "CD"}) {
    const Kvres r = run({"board", "-x", x});
    EXPECT_EQ(r.status, 0) << x;
    const std::string rep = get("BOARD.DRC");
    EXPECT_EQ(rep.substr(0, crlf(box).size()), crlf(box)) << x;
    EXPECT_NE(rep.find("\f  No Check Passes found\r\n"), std::string::npos) << x;
  }
  // Without -x both checks run, as with "dc".
  const Kvres d = run({"board"});
  EXPECT_EQ(d.status, 0);
  EXPECT_NE(get("BOARD.DRC").find("\f  No Check Passes found\r\n"), std::string::npos);
}

// ---- interactive runs ---------------------------------------------------------

TEST_F(Kravo, WithoutTheDriverFileTheInteractiveRunStops) {
  // ORVA_ROOT points to the test directory, which holds no driver file, so the run ends before a
  // screen is shown.
  const Kvres r = run({"-q"}, "", {{"ORVA_ROOT", dir.string()}});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "\n** ORVADRV.SYS file not found **\n");
}

TEST_F(Kravo, MainMenuShowsItsEntries) {
  // The script runs out in the menu: the dump shows it.
  const Kvres r = run({"-q"});
  EXPECT_EQ(r.status, 3);
  const std::string all = r.dump.substr(0, r.dump.size() / 2);
  for (const char* t : {"KRAVO version 4.03", "Edit Design Rules", "Edit Check Passes", "Edit Ignore Parts List",
                        "Run KRAVO", "Exit KRAVO"})
    EXPECT_NE(all.find(t), std::string::npos) << t;
  // Leaving through the closing entry.
  const Kvres e = run({"-q"}, "<End><Enter>");
  EXPECT_EQ(e.status, 0);
}

TEST_F(Kravo, RunScreenTitleAndEsc) {
  const Kvres r = run({"-q", "-r"}, "<Esc><Esc>");
  EXPECT_EQ(r.status, 0);
  // The screen is cleared at the end; the run screen shows while a key is awaited.
  const Kvres w = run({"-q", "-r"});
  EXPECT_EQ(w.status, 3);
  // The title is centred in 80 columns: 30 + 18 + 32.
  EXPECT_EQ(w.screenrow(0), std::string(30, ' ') + "KRAVO version 4.03" + std::string(32, ' '));
  EXPECT_EQ(w.screenrow(3).substr(0, 18), "PCB filename    : ");
}

TEST_F(Kravo, RunScreenMissingBoardAndSameNames) {
  board("B.PCB");
  // The missing board doesn't end the run: the message stands on row 22 and the screen waits for
  // more input, hence status 3. The 24 characters start at column 17 and blanks fill the rest of
  // the row.
  const Kvres miss = run({"-q", "-r"}, "nope<Enter>");
  EXPECT_EQ(miss.status, 3);
  EXPECT_EQ(miss.screenrow(22).substr(17), "** NOPE.PCB NOT FOUND **" + std::string(80 - 17 - 24, ' '));
  // "b" is completed to B.PCB and the typed "b.pcb" becomes the same name, so the refusal compares
  // finished names. It comes before the report is created.
  const Kvres same = run({"-q", "-r"}, "b<Enter>b.pcb<Enter>");
  EXPECT_EQ(same.status, 3);
  EXPECT_EQ(same.screenrow(23).substr(17, 44), "** Input and output files must be different.");
  EXPECT_FALSE(has("B.DRC"));
}

TEST_F(Kravo, RunScreenAnswersNoAndNoLeaveAnEmptyReport) {
  board("B.PCB");
  const std::string before = get("B.PCB");
  // The bare Enter accepts the offered report name, B.DRC. Each Space then turns a question from
  // yes to no. Unlike -x without a check, the report is created here and stays empty.
  const Kvres r = run({"-q", "-r"}, "b<Enter><Enter><Space><Enter><Space><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("B.DRC"), "");
  EXPECT_EQ(get("B.PCB"), before);
}

TEST_F(Kravo, RunScreenDrcOnly) {
  board("B.PCB");
  nopasses();
  // The first question is for continuity and the second for the design rules: Space turns off the
  // first, and the last Enter leaves the second at yes. "out" gets the extension .DRC.
  const Kvres r = run({"-q", "-r"}, "b<Enter>out<Enter><Space><Enter><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("OUT.DRC"), crlf("  No Check Passes found\n"));
  EXPECT_EQ(r.out.find("No Check"), std::string::npos);  // messages go to the screen
  EXPECT_EQ(layerof(get("B.PCB"), 45), (std::pair<std::string, int>{"$DRC", 3}));
}

}  // namespace
}  // namespace kvtest

// Whole runs of the solvik program: command-line, batch-control and
// interactive runs with their outputs, log, screen, messages and exit status.
#include "plfixture.h"

namespace pltest {
namespace {

const std::string kXref = "% cross-reference of the tests\nPARTS\nENDP\nDEFAULTS\nENDD\n";

// Logs are compared as a whole, so the date and time must be the fixed ones the runs are given.
// The text has plain newlines and goes through crlf() before a comparison.
const std::string kLogHead =
    "** ****************************************************************************\n"
    "** *                                                                          *\n"
    "** *                             SOLVIK LOG FILE                              *\n"
    "** *                                                                          *\n"
    "** *  SOLVIK Version 4.00                                                     *\n"
    "** *  Date     : JAN 05 1990                                                  *\n"
    "** *  Time     : 03:07 PM                                                     *\n"
    "** *                                                                          *\n"
    "** ****************************************************************************\n";

// Gives the netlist up to the point where the first instance follows, again with plain newlines.
// The two lines with file names go through row(), since their length varies inside the frame.
std::string vrxhead(const std::string& in, const std::string& out, const std::string& comp,
                    const std::string& layer) {
  return "%******************************************************************************\n"
         "%                                                                             *\n"
         "%                            SOLVIK ASCII NETLIST                             *\n"
         "%                                                                             *\n"
         "%  SOLVIK Version 4.00                                                        *\n"
         "%  Date     : JAN 05 1990                                                     *\n"
         "%  Time     : 03:07 PM                                                        *\n" +
         row("%  File In  : " + in) + row("%  File Out : " + out) +
         "%                                                                             *\n"
         "%******************************************************************************\n"
         "\n"
         "{COMPONENT " +
         comp + "\n {ENVIRONMENT " + layer + " {VRAXvrev 3.00} } {DETAIL {SUBCOMP\n\n";
}

class Solvik : public Solvikrun {};

TEST_F(Solvik, CommandLineRunWritesTextAliasListAndLog) {
  put("SOLVIK.XRF", kXref);
  // Each pin takes another path: bus ADDR with signal 12 becomes ADDR$12, RESETSIGNAL is too long
  // and gets the alias SS000000, and {CLK} has its reserved braces replaced. The gate letter of
  // U1A is dropped, leaving part U1.
  put("X.PIN",
      "(SYM,GATE\n"
      "DATA,2,U1A\n"
      "PIN,ADDR,12,,,,1\n"
      "PIN,,RESETSIGNAL,,,,2\n"
      "PIN,,{CLK},,,,3\n"
      ")\n");
  const Runres r = run({"-q", "x.pin"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("X.VRX"), crlf(vrxhead("X.PIN", "X.VRX", "X.PCB", "LAYS.PCB") +
                               "  {I ???? U1\n"
                               "     {CN 1 ADDR$12 2 SS000000 3 (CLK) }\n"
                               "  }\n"
                               "}}}\n"));
  // The alias for the long name comes before the replaced braces, because long names are dealt
  // with while the pin list is read and special characters only while the netlist is written.
  EXPECT_EQ(get("X.ALS"), crlf("** ****************************************************************************\n"
                               "** *                                                                          *\n"
                               "** *                            SOLVIK ALIAS LIST                             *\n"
                               "** *                                                                          *\n"
                               "** *  SOLVIK Version 4.00                                                     *\n"
                               "** *  Date     : JAN 05 1990                                                  *\n"
                               "** *  Time     : 03:07 PM                                                     *\n"
                               "** *  File In  : X.PIN                                                        *\n"
                               "** *  File Out : X.VRX                                                        *\n"
                               "** *                                                                          *\n"
                               "** ****************************************************************************\n"
                               "SIGNAL = RESETSIGNAL   ALIAS = SS000000\n"
                               "SIGNAL = {CLK}  ALIASNAME = (CLK)\n"));
  // The order of the messages shows the same two steps, one on each side of the "Generating" line.
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead +
                                    "Processing X.PIN . . .\n"
                                    "**** BUS/SIGNAL ALIASING\n"
                                    "    See X.ALS for changes\n"
                                    "**** No part type for symbol\n"
                                    "U1\n"
                                    "Generating X.VRX . . .\n"
                                    "**** SPECIAL CHARACTER ALIASING\n"
                                    "     See X.ALS for changes\n"
                                    "Finishing ...\n"
                                    "Exiting SOLVIK ...\n"));
  EXPECT_EQ(r.out, "");
  // The run screen: title, the four names, the message row of the end.
  EXPECT_EQ(r.screenrow(0), std::string(30, ' ') + "SOLVIK version 4.00" + std::string(31, ' '));
  // The name rows are compared only as far as the name reaches: 21 columns of label and 5 of
  // "X.PIN" make 26.
  EXPECT_EQ(r.screenrow(5).substr(0, 26), "Pin List Filename  : X.PIN");
  EXPECT_EQ(r.screenrow(7).substr(0, 31), "Cross-Ref Filename : SOLVIK.XRF");
  EXPECT_EQ(r.screenrow(9).substr(0, 29), "Layer Filename     : LAYS.PCB");
  EXPECT_EQ(r.screenrow(11).substr(0, 26), "Output Filename    : X.VRX");
  // Rows are 80 columns wide, here 20 blanks, 18 characters of text and 42 blanks, so the full
  // comparison also proves that no older message is left on the row.
  EXPECT_EQ(r.screenrow(21), std::string(20, ' ') + "Exiting SOLVIK ..." + std::string(42, ' '));
}

TEST_F(Solvik, RunWithoutChangedNamesWritesNoAliasList) {
  put("SOLVIK.XRF", kXref);
  put("X.PIN", "(SYM,R\nDATA,2,R1\nPIN,,CLK,,,,1\nPIN,DB,7,,,,2\n)\n");
  const Runres r = run({"-q", "X.PIN"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has("X.VRX"));
  // The list is made only when a name had to change. CLK and DB$7 go into the netlist as they are.
  EXPECT_FALSE(has("X.ALS"));
  EXPECT_NE(get("X.VRX").find(crlf("  {I ???? R1\n     {CN 1 CLK 2 DB$7 }\n  }\n}}}\n")), std::string::npos);
}

TEST_F(Solvik, DefaultNamesAndAsterisks) {
  put("SOLVIK.XRF", kXref);
  put("ABC.PIN", "(SYM,R\nDATA,2,R1\nPIN,,VERYLONGNAME,,,,1\n)\n");
  // Extensions are added by position, so "out" becomes OUT.VRX. The component takes its name from
  // the output, OUT.PCB, while the alias list keeps the name of the pin list, ABC.ALS.
  const Runres r = run({"-q", "abc.pin", "*", "*", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has("OUT.VRX"));
  EXPECT_TRUE(has("ABC.ALS"));
  EXPECT_FALSE(has("ABC.VRX"));
  EXPECT_NE(get("OUT.VRX").find(crlf(vrxhead("ABC.PIN", "OUT.VRX", "OUT.PCB", "LAYS.PCB"))), std::string::npos);
  // Empty fields keep their slots: a,,c names the layer file.
  const Runres r2 = run({"-q", "abc.pin,,board"});
  EXPECT_EQ(r2.status, 0);
  // With no output given, netlist and component both go back to the name of the pin list, and
  // "board" gets the layer file's extension.
  EXPECT_NE(get("ABC.VRX").find(crlf(vrxhead("ABC.PIN", "ABC.VRX", "ABC.PCB", "BOARD.PCB"))), std::string::npos);
  // An asterisk for the output stands for the default output too.
  fs::remove(work() / "ABC.VRX");
  // The netlist of the run before had the same name and is removed, so the one found below was
  // written by this run.
  const Runres r3 = run({"-q", "abc.pin", "*", "*", "*"});
  EXPECT_EQ(r3.status, 0);
  EXPECT_FALSE(has("*.VRX"));
  EXPECT_NE(get("ABC.VRX").find(crlf(vrxhead("ABC.PIN", "ABC.VRX", "ABC.PCB", "LAYS.PCB"))), std::string::npos);
}

TEST_F(Solvik, MissingInputsAreReported) {
  struct Case {
    std::vector<std::string> args;
    bool xref;
    const char* log;
  };
  // In each case one input is absent and the others are there. The batch case stops before a
  // translation begins, so it has no "Processing" line.
  const Case cases[] = {
      {{"-q", "none.pin"}, true, "Processing NONE.PIN . . .\n**** Cannot open NONE.PIN\n\nExiting SOLVIK ...\n"},
      {{"-q", "x.pin"}, false, "Processing X.PIN . . .\n**** Cannot open SOLVIK.XRF\n\nExiting SOLVIK ...\n"},
      {{"-q", "@job"}, true, "**** Batch control file does not exist\n     Execution terminated\nExiting SOLVIK ...\n"},
  };
  for (const Case& c : cases) {
    // Removed first in every round, so that a file put there for one case cannot serve the next.
    fs::remove(work() / "SOLVIK.XRF");
    if (c.xref) put("SOLVIK.XRF", kXref);
    put("X.PIN", "(SYM,R\nDATA,2,R1\nPIN,,A,,,,1\n)\n");
    const Runres r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1];
    // The log is started afresh by each run. Comparing all of it also shows that nothing was done
    // after the message.
    EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + c.log)) << c.args[1];
    EXPECT_FALSE(has("X.VRX"));
    EXPECT_FALSE(has("NONE.VRX"));
  }
}

TEST_F(Solvik, BatchLineNamingAFileTwiceIsSkipped) {
  put("SOLVIK.XRF", kXref);
  for (const char* n : {"A.PIN", "B.PIN", "C.PIN"}) put(n, "(SYM,R\nDATA,2,R1\nPIN,,S,,,,1\n)\n");
  // The comment line is passed over. The second line names B.PIN as both pin list and output,
  // which would overwrite the input, so that line is refused and the batch goes on with the third.
  put("JOB.BCF", "% three translations\na.pin -o y\nb.pin * * b.pin\nc.pin\n");
  const Runres r = run({"-q", "@", "job"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has("A.VRX"));
  EXPECT_FALSE(has("Y.VRX"));  // output names are read and checked, not used
  EXPECT_FALSE(has("B.VRX"));
  EXPECT_TRUE(has("C.VRX"));
  // The refused line has no "Processing" entry: the names are compared before its translation
  // starts.
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead +
                                    "Processing A.PIN . . .\n**** No part type for symbol\nR1\n"
                                    "Generating A.VRX . . .\nFinishing ...\n"
                                    "**** Error : (B.PIN) used more than once\n     Pinlist File : Output File\n"
                                    "Processing C.PIN . . .\n**** No part type for symbol\nR1\n"
                                    "Generating C.VRX . . .\nFinishing ...\n"
                                    "Exiting SOLVIK ...\n"));
  EXPECT_EQ(r.screenrow(5).substr(0, 21), "Batch file  : JOB.BCF");
  // The name rows are redrawn for each line, so the last one translated is what remains.
  EXPECT_EQ(r.screenrow(7).substr(0, 26), "Pin List Filename  : C.PIN");
}

TEST_F(Solvik, BatchNameRowsLeaveTheKeyHelpOnTheLastRow) {
  put("SOLVIK.XRF", kXref);
  put("A.PIN", "(SYM,R\nDATA,2,R1\nPIN,,S,,,,1\n)\n");
  put("JOB.BCF", "a.pin\n");
  // Writing to /dev/full fails with "no space left", which makes the disk-full stop repeatable.
  // The link has the name of the output, so the program opens the device through it.
  fs::create_symlink("/dev/full", work() / "A.VRX");
  // The disk-full stop waits for a key that never comes: the screen of the
  // running line is what the dump shows.
  const Runres r = run({"-q", "@job"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screenrow(5).substr(0, 21), "Batch file  : JOB.BCF");
  // The batch file takes row 5 and moves the name rows down by two: the pin list from 5 to 7, the
  // output from 11 to 13.
  EXPECT_EQ(r.screenrow(7).substr(0, 26), "Pin List Filename  : A.PIN");
  EXPECT_EQ(r.screenrow(13).substr(0, 26), "Output Filename    : A.VRX");
  EXPECT_EQ(r.screenrow(22).substr(20, 39), "**** Disk is full -- Program Terminated");
  EXPECT_EQ(r.screenrow(24), std::string(31, ' ') + "Press ESC to Abort" + std::string(31, ' '));
}

TEST_F(Solvik, EscWaitingAtTheFirstCheckpointEndsTheProgram) {
  put("SOLVIK.XRF", kXref);
  put("X.PIN", "(SYM,R\nDATA,2,R1\nPIN,,A,,,,1\n)\n");
  // The key is already waiting when the run begins. It is taken at a checkpoint after the
  // "Processing" line, before any output exists, and the status is that of an orderly end.
  const Runres r = run({"-q", "x.pin"}, "<Esc>");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(get("SOLVIK.LOG"),
            crlf(kLogHead + "Processing X.PIN . . .\n**** Program Aborted by User\nExiting SOLVIK ...\n"));
  EXPECT_FALSE(has("X.VRX"));
}

TEST_F(Solvik, EscBeforeABatchLineEndsTheProgram) {
  put("SOLVIK.XRF", kXref);
  put("A.PIN", "(SYM,R\nDATA,2,R1\nPIN,,A,,,,1\n)\n");
  put("JOB.BCF", "a.pin\n");
  const Runres r = run({"-q", "@job"}, "<Esc>");
  EXPECT_EQ(r.status, 0);
  // Between batch lines the message has no leading asterisks and no "Processing" line stands
  // before it, which tells this stop from one inside a translation.
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + "Program Aborted by User\nExiting SOLVIK ...\n"));
  EXPECT_FALSE(has("A.VRX"));
}

// ESC at any checkpoint, or a Ctrl-Break: the outputs of a translation cut
// short are gone. Some of the runs stop while the interchange text and the
// alias list are being written (one checkpoint per part bucket).
TEST_F(Solvik, AbortWhileTheOutputsAreWrittenLeavesNoHalfFile) {
  put("SOLVIK.XRF", kXref);
  std::string pins;
  // Twenty parts spread over the buckets give several checkpoints during writing, and the long
  // signal names make sure that an alias list is written as well.
  for (int i = 1; i <= 20; i++) {
    const std::string n = std::to_string(i);
    pins += "(SYM,R\nDATA,2,R" + n + "\nDATA,3,P" + n + "\nPIN,,LONGSIGNAL" + n + ",,,,1\n)\n";
  }
  put("X.PIN", pins);
  for (const std::string key : {"<Esc>", "<Break>"}) {
    SCOPED_TRACE(key);
    int writing = 0;
    // Each x is used up by a checkpoint, so a larger n lets the run get further before the key
    // stops it. The search ends after three stops during writing; 400 is only a bound on the runs.
    for (int n = 0; n < 400 && writing < 3; n++) {
      // Leftovers of the round before must go, or the checks below could not tell which run wrote
      // them.
      for (const char* f : {"X.VRX", "X.ALS"}) fs::remove(work() / f);
      const Runres r = run({"-q", "x.pin"}, std::string(static_cast<size_t>(n), 'x') + key);
      const std::string log = get("SOLVIK.LOG");
      // ESC gives status 0 just as a complete run does, so only the log tells them apart.
      // Ctrl-Break is known by its status 1. Once a run gets through without being stopped, larger
      // values of n add nothing.
      if (key == "<Esc>") {
        ASSERT_EQ(r.status, 0) << n << r.err;
        if (log.find("**** Program Aborted by User") == std::string::npos) break;
      } else if (r.status != 1) {
        break;
      }
      if (log.find("Generating X.VRX") != std::string::npos) writing++;
      EXPECT_FALSE(has("X.VRX")) << n;
      EXPECT_FALSE(has("X.ALS")) << n;
    }
    // Fails when the runs finished before three stops fell into the writing, since the test would
    // then not have reached the case it is for.
    EXPECT_EQ(writing, 3);
  }
}

TEST_F(Solvik, CtrlBreakWhileTheDatabaseIsOpenEndsWithStatusOne) {
  put("SOLVIK.XRF", kXref);
  put("X.PIN", "(SYM,R\nDATA,2,R1\nPIN,,A,,,,1\n)\n");
  const Runres r = run({"-q", "x.pin"}, "<Break>");
  // Ctrl-Break is told from ESC by the status, 1 against 0.
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(has("X.VRX"));
}

TEST_F(Solvik, LogThatCannotBeCreatedLeavesTheMessagesOnTheScreen) {
  put("SOLVIK.XRF", kXref);
  put("X.PIN", "(SYM,R\nDATA,2,R1\nPIN,,A,,,,1\n)\n");
  // A directory of that name makes creating the log fail, whatever rights the tests run with. The
  // translation is expected to go on without it.
  fs::create_directory(work() / "SOLVIK.LOG");
  const Runres r = run({"-q", "x.pin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has("X.VRX"));
  EXPECT_EQ(r.screenrow(21), std::string(20, ' ') + "Exiting SOLVIK ..." + std::string(42, ' '));
}

TEST_F(Solvik, DroppedComponentWritesNoText) {
  put("SOLVIK.XRF", kXref);
  // The last field of the PIN line, the pin number, is empty. That drops the component, and as it
  // is the only one, the log goes from the message to "Finishing" without a "Generating" line.
  put("X.PIN", "(SYM,R\nDATA,2,R1\nDATA,3,RES\nPIN,,A,,,,\n)\n");
  const Runres r = run({"-q", "x.pin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(has("X.VRX"));
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead +
                                    "Processing X.PIN . . .\n**** Illegal pin name for (RES)\n"
                                    "     Component not processed\nFinishing ...\nExiting SOLVIK ...\n"));
}

TEST_F(Solvik, FullDiskStopsAndDeletesTheOutputs) {
  put("SOLVIK.XRF", kXref);
  std::string pins;
  // Sixty names over the length limit give an alias list and a netlist of some size, so both
  // outputs are in play when the writing fails.
  for (int i = 1; i <= 60; i++) pins += "(SYM,R\nDATA,2,R" + std::to_string(i) + "\nPIN,,LONGSIGNAL" + std::to_string(i) + ",,,,1\n)\n";
  put("X.PIN", pins);
  // The alias list is complete on the disk when the text's first write
  // fails. No key to answer (every scripted run): the wait for a key ends
  // the run, showing the message, and the outputs are already gone. Keys
  // typed ahead: the run ends in order with status 0.
  struct Case {
    const char* keys;
    int status;
    const char* logtail;
  };
  const std::string ahead(400, 'x');
  // Without keys the wait ends the run with status 3 and the log stops at the message. The 400
  // keys outlast the checkpoints, so one is left to answer the wait and the exit line follows.
  const Case cases[] = {{"", 3, ""}, {ahead.c_str(), 0, "Exiting SOLVIK ...\n"}};
  for (const Case& c : cases) {
    // Removing a name that is not there is no error, so this works before the first round and
    // after a run that deleted the link.
    fs::remove(work() / "X.VRX");
    fs::create_symlink("/dev/full", work() / "X.VRX");
    const Runres r = run({"-q", "x.pin"}, c.keys);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 3) {  // the screen of the key wait
      EXPECT_EQ(r.screenrow(22).substr(20, 39), "**** Disk is full -- Program Terminated");
      EXPECT_EQ(r.screenrow(23).substr(20, 26), "     Press Any Key To Exit");
    }
    // Looks at the link itself. Asking whether the file exists would follow the link to the
    // device.
    EXPECT_FALSE(fs::is_symlink(work() / "X.VRX")) << c.status;
    EXPECT_FALSE(has("X.ALS")) << c.status;
    const std::string log = get("SOLVIK.LOG");
    EXPECT_NE(log.find(crlf(std::string("Generating X.VRX . . .\n**** Disk is full -- Program Terminated\n") +
                            c.logtail)),
              std::string::npos)
        << log;
    // The log must end with a complete line also when the run is cut off at the key wait, so what
    // was logged has reached the disk by then.
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n") << c.status;
  }
}

TEST_F(Solvik, FullDiskStopsAtTheWriteThatFailed) {
  // The banner alone fills a buffer, so the stop comes before anything
  // further is read, written or shown.
  struct Case {
    const char* full;  // the output on the full device
    const char* log;   // the log after the banner
  };
  // With X.ALS on the full device the stop comes while the pin list is read, before the aliasing
  // message. With X.VRX that message is already logged and the failure follows the "Generating"
  // line.
  const Case cases[] = {
      {"X.VRX",
       "Processing X.PIN . . .\n**** BUS/SIGNAL ALIASING\n    See X.ALS for changes\n"
       "Generating X.VRX . . .\n**** Disk is full -- Program Terminated\nExiting SOLVIK ...\n"},
      {"X.ALS", "Processing X.PIN . . .\n**** Disk is full -- Program Terminated\nExiting SOLVIK ...\n"},
  };
  for (const Case& c : cases) {
    // Clears links as well as files: remove() takes away the link and leaves the device alone.
    for (const char* f : {"X.VRX", "X.ALS"}) fs::remove(work() / f);
    put("SOLVIK.XRF", kXref);
    // A missing part file would be reported for every instance written.
    put("X.PIN",
        "(SYM,R\nDATA,2,R1\nDATA,3,NOPART\nPIN,,A,,,,1\n)\n"
        "(SYM,R\nDATA,2,R2\nDATA,3,NOPART\nPIN,,LONGSIGNALNAME,,,,1\n)\n");
    // LONGSIGNALNAME in the pin list forces an alias list, so in the second case there is a write
    // that can fail.
    fs::create_symlink("/dev/full", work() / c.full);
    // Keys typed ahead: the checkpoints read some, the stop waits for one.
    const Runres r = run({"-q", "x.pin"}, std::string(100, 'x'));
    EXPECT_EQ(r.status, 0) << c.full << r.err;
    // The whole log is compared, so a report about NOPART after the failed write would show up
    // here.
    EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + c.log)) << c.full;
    EXPECT_FALSE(fs::is_symlink(work() / c.full)) << c.full;
    // The output that was not on the full device is deleted too: in the first case the alias list
    // had been written without error.
    EXPECT_FALSE(has("X.VRX"));
    EXPECT_FALSE(has("X.ALS"));
  }
}

TEST_F(Solvik, HelpAndRefusedCommandLines) {
  // "%s" marks the row for the error message. For plain help the row stays empty.
  const std::string help =
      "SOLVIK: Translate FutureNet Schematic To ORVA VRAX Format.\n"
      "Version V4.00\n"
      "\n"
      "%s\n"
      "\n"
      "This program is run using the command . . .\n"
      "  SOLVIK [ <pinlist> [<xrf>] [<layer>] [<outfile>] ]   [@<batch>]  [-h]\n"
      "where :\n"
      "  <pinlist> : Input pin list file name.\n"
      "  <xrf>     : Input cross-reference file name;  default SOLVIK.XRF \n"
      "  <layer>   : Input layer structure file name;  default LAYS.PCB \n"
      "  <outfile> : Output VRAX file name;            default <pinlist>.VRX\n"
      "  <batch>   : Batch control file name.\n"
      "  -h        : displays help message.\n"
      "An asterisk (*) can be used to indicate that a file name is omitted\n"
      "and the default file name is to be used. For example, the command\n"
      "\"SOLVIK abc.pin * * list.vrx\" calls for the default cross-reference\n"
      "and layer structure file names to be used.\n";
  auto with = [&](const std::string& msg) {
    std::string h = help;
    h.replace(h.find("%s"), 2, msg);
    return h;
  };
  // The help option wins over the pin list named before it: nothing is translated, and the log
  // holds only its head, without an exit line.
  Runres r = run({"a.pin", "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, with(""));
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead));
  // An unknown option prints the help with the message in it, and the same message goes to the
  // log.
  r = run({"-x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, with("**** Error: Syntax error in command line"));
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + "**** Error: Syntax error in command line\n"));
  // Four names are the most a command line can have. With five, the words are logged in upper case
  // and no help is printed.
  r = run({"a", "b", "c", "d", "e"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + "**** Error: Syntax error\n            A B C D E \n"));
  // The sign alone, with no word after it, is told apart from a batch file that does not exist.
  r = run({"@"});
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + "**** Error: Batch control file name missing:\n"));
}

TEST_F(Solvik, InteractiveEscAtTheFirstPrompt) {
  const Runres r = run({"-q"}, "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  // Leaving at a prompt is a normal end, so the log has the exit line but no message about an
  // abort.
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + "Exiting SOLVIK ...\n"));
  // The field still shows its placeholder: 35 characters of text and 45 blanks fill the 80
  // columns.
  EXPECT_EQ(r.screenrow(5), "Pin List Filename  : <filename>.PIN" + std::string(45, ' '));
}

TEST_F(Solvik, InteractiveMissingPinListIsAskedAgain) {
  // The typed name is folded and gets its extension like one from the command line. The file is
  // looked for as soon as the field is left, before the other names are asked.
  const Runres r = run({"-q"}, "nope<Ret><Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead + "**** Cannot open NOPE.PIN\n\nExiting SOLVIK ...\n"));
  // The refused name is gone from the row and the placeholder is back, which shows that the first
  // prompt was reached again.
  EXPECT_EQ(r.screenrow(5), "Pin List Filename  : <filename>.PIN" + std::string(45, ' '));
}

TEST_F(Solvik, InteractiveRoundsTranslateUntilEsc) {
  put("SOLVIK.XRF", kXref);
  put("X.PIN", "(SYM,R\nDATA,2,R1\nPIN,,A,,,,1\n)\n");
  // The keys answer the four prompts in turn: x for the pin list, other for this file, an empty
  // answer that keeps the default layer file, and y for the output.
  put("OTHER.XRF", kXref);
  // Keys typed ahead are read by the checkpoints of the run; what is left
  // goes into the next round's first field, which two ESCs leave.
  const Runres r = run({"-q"}, "x<Ret>other<Ret><Ret>y<Ret>" + std::string(30, 'z') + "<Esc><Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has("Y.VRX"));
  // The typed output name also names the component, Y.PCB, and the empty answer shows up as
  // LAYS.PCB.
  EXPECT_NE(get("Y.VRX").find(crlf(vrxhead("X.PIN", "Y.VRX", "Y.PCB", "LAYS.PCB"))), std::string::npos);
  // One "Processing" line in all: the leftover z's were typed into a field but started no second
  // translation.
  EXPECT_EQ(get("SOLVIK.LOG"), crlf(kLogHead +
                                    "Processing X.PIN . . .\n**** No part type for symbol\nR1\n"
                                    "Generating Y.VRX . . .\nFinishing ...\nExiting SOLVIK ...\n"));
}

TEST_F(Solvik, MissingDriverFileIsAFatalDriverError) {
  // The work directory is given as the root and has no driver file in it. The single key answers
  // the "Strike any key" wait.
  const Runres r = run({"-q", "x.pin"}, "x", {{"ORVA_ROOT", work().string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Device Driver System File not found: \\orvadrv.sys\nFATAL ERROR, Strike any key to exit.\n");
  // The driver is loaded before the log is created, so the message can only go to standard output.
  EXPECT_FALSE(has("SOLVIK.LOG"));
}

}  // namespace
}  // namespace pltest

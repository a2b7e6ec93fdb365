// Interactive runs of breskan with scripted keys: the main menu, whole runs
// with the sorting's abort question answered both ways, several outputs in
// one run, the layer-pair prompt, the tool-table editor and the
// configuration screen saving what was typed, and the paper tape through
// the serial stand-in.
#include <tuple>

#include "../console/child.h"
#include "drfixture.h"
#include "drill/breskan.h"
#include "console/driver/driver.h"
#include "console/driver/gateway.h"
#include "platform/serial.h"

namespace drtest {
namespace {

// Keys after a run's last prompt: the sorting's key polls each find no key
// (one mark each), and the next key read passes over the marks left.
std::string waits(int n = 3000) {
  std::string s;
  for (int i = 0; i < n; i++) s += "<Wait>";
  return s;
}

std::string row(const Runres& r, int n) {
  std::istringstream in(r.dump);
  std::string line;
  for (int i = 0; i <= n && std::getline(in, line); i++) {
  }
  return line;
}

std::string trimr(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The drill file after its header box (the box's time moves with the waits).
std::string body(const std::string& drl) {
  const size_t p = drl.find("/DBGRID");
  return p == std::string::npos ? "" : drl.substr(p);
}

class Interactive : public Breskanrun {
 protected:
  void sample() {
    for (const char* f : {"DEMO.PCB", "BRESKAN.TBL"})
      fs::copy_file(fs::path(ORVA_SOURCE_DIR) / "samples" / "breskan" / f, work() / f);
  }
};

TEST_F(Interactive, MainMenu) {
  sample();
  const Runres r = run({"-q"}, "<End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(trimr(row(r, 0)), std::string(30, ' ') + "BRESKAN version 4.01");
  EXPECT_EQ(trimr(row(r, 5)), std::string(33, ' ') + "Configure BRESKAN");
  EXPECT_EQ(trimr(row(r, 7)), std::string(33, ' ') + "Edit Tool Table");
  EXPECT_EQ(trimr(row(r, 9)), std::string(33, ' ') + "Run BRESKAN");
  EXPECT_EQ(trimr(row(r, 11)), std::string(33, ' ') + "Exit BRESKAN");
  EXPECT_FALSE(has("BRESKAN.ERR"));
}

TEST_F(Interactive, WholeRunFromTheMenuEqualsTheCommandLinesDrillFile) {
  sample();
  Runres r = run({"demo"});
  ASSERT_EQ(r.status, 0);
  const std::string want = body(get("DEMO.DRL"));
  fs::remove(work() / "DEMO.DRL");
  r = run({"-q"}, "<Enter>demo<Enter><Enter><Enter>" + waits() + "<Esc><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(body(get("DEMO.DRL")), want);
  EXPECT_NE(get("DEMO.MFG").find("TOTAL"), std::string::npos);
  EXPECT_FALSE(has("DEMO.DRU"));
}

TEST_F(Interactive, AbortTheSortingAnsweredBothWays) {
  sample();
  // Esc while sorting, Space to "YES", Return: the drill file stops short.
  Runres r = run({"-q", "-r"}, "demo<Enter><Enter><Enter><Esc><Space><Enter>" + waits() + "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string drl = get("DEMO.DRL");
  EXPECT_EQ(drl.find("M30"), std::string::npos);
  EXPECT_EQ(drl.substr(drl.size() - 5), "M72\r\n");
  // The question on the run screen (the script ends while it is asked).
  r = run({"-q", "-r"}, "demo<Enter><Enter><Enter><Esc>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 6)), "Input PCB File       : DEMO.PCB");
  EXPECT_EQ(trimr(row(r, 7)), "Output NC Drill File : DEMO.DRL");
  EXPECT_EQ(trimr(row(r, 8)), "Layer Pair           : <ALL>");
  EXPECT_EQ(trimr(row(r, 23)), std::string(17, ' ') + "Abort The Sorting?  NO");
  EXPECT_EQ(trimr(row(r, 24)), std::string(12, ' ') + "Press:  [SPACE] for the next option; [RETURN] to accept");
  // Return on "NO ": the sorting goes on to the end.
  r = run({"-q", "-r"}, "demo<Enter><Enter><Enter><Esc><Enter>" + waits() + "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  drl = get("DEMO.DRL");
  EXPECT_EQ(drl.substr(drl.size() - 5), "M30\r\n");
}

TEST_F(Interactive, OutputsOfOneRunTakeTheirExtensionsInTurn) {
  sample();
  std::string keys = "demo<Enter>";
  for (int i = 0; i < 4; i++) keys += "<Enter><Enter>" + waits();
  const Runres r = run({"-q", "-r"}, keys + "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string drl = body(get("DEMO.DRL"));
  ASSERT_FALSE(drl.empty());
  for (const char* f : {"DEMO.DR1", "DEMO.DR2", "DEMO.DR3"}) EXPECT_EQ(body(get(f)), drl) << f;
}

TEST_F(Interactive, LayerPairPromptAndNamesThatMustDiffer) {
  sample();
  // "COMP" alone is refused; the output prompt comes back (the script ends there).
  Runres r = run({"-q", "-r"}, "demo<Enter><Enter>comp<Enter>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 23)), std::string(17, ' ') + "** Two layer names must be entered.");
  EXPECT_EQ(trimr(row(r, 7)).substr(0, 31), "Output NC Drill File : DEMO.DRL");
  // An output named like the input.
  r = run({"-q", "-r"}, "demo<Enter>demo.pcb<Enter>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 23)), std::string(17, ' ') + "** Input and output filenames must be different.");
  // With the plot file: a plot named like the report.
  put("BRESKAN.CFG", "0 2 1 8 0");
  r = run({"-q", "-r"}, "demo<Enter><Enter><Enter>demo.mfg<Enter>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 23)), std::string(17, ' ') + "** DEMO.MFG and DEMO.MFG must be different files.");
  EXPECT_FALSE(has("DEMO.MFG"));
}

TEST_F(Interactive, ToolTableEditorSavesWhatWasTyped) {
  // Pin type 0 to tool 5 with 0.035, then pin type 1 to tool 5: it takes
  // the tool's size; pin type 2 (row 7) to tool 6 with 1.25.
  const Runres r = run({"-q"}, "<Up><Enter>5<Enter>0.035<Enter>5<Enter><Enter><Down>6<Enter>1.25<Enter><Esc><Enter>"
                               "<End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string t = get("BRESKAN.TBL");
  ASSERT_EQ(t.size(), 3828u);
  auto rec = [&](int p, int off) {
    const size_t o = 244 + 14 * static_cast<size_t>(p) + static_cast<size_t>(off);
    return static_cast<int>(static_cast<uint8_t>(t[o]) | static_cast<uint8_t>(t[o + 1]) << 8);
  };
  auto size = [&](int p) {
    float f;
    std::memcpy(&f, t.data() + 244 + 14 * p + 10, 4);
    return f;
  };
  EXPECT_EQ(rec(0, 8), 5);
  EXPECT_EQ(rec(0, 4), 0);
  EXPECT_EQ(size(0), 0.035f);
  EXPECT_EQ(rec(1, 8), 5);
  EXPECT_EQ(rec(1, 4), 1);
  EXPECT_EQ(size(1), 0.035f);
  EXPECT_EQ(rec(3, 8), 6);
  EXPECT_EQ(size(3), 1.25f);
  for (int p = 4; p < 256; p++) EXPECT_EQ(rec(p, 8), 0) << p;
}

// A pin type whose tool is taken away looks up the first record without a
// tool like any other tool number: it is marked as sharing and takes that
// record's size.
TEST_F(Interactive, ToolTableEditorTakingAToolAwayLooksUpToolZero) {
  // Pin type 0 keeps no tool with the size 0.25; pin type 1 gets tool 5 with
  // 0.5, then tool 0 again.
  const Runres r = run({"-q"}, "<Up><Enter><Enter>0.25<Enter>5<Enter>0.5<Enter><Up>0<Enter><Esc><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string t = get("BRESKAN.TBL");
  ASSERT_EQ(t.size(), 3828u);
  auto rec = [&](int p) {
    float f;
    std::memcpy(&f, t.data() + 244 + 14 * p + 10, 4);
    const size_t o = 244 + 14 * static_cast<size_t>(p);
    return std::make_tuple(static_cast<int>(t[o + 8]), static_cast<int>(t[o + 4]), f);
  };
  EXPECT_EQ(rec(0), std::make_tuple(0, 0, 0.25f));
  EXPECT_EQ(rec(1), std::make_tuple(0, 1, 0.25f));
}

TEST_F(Interactive, ToolTableEditorScreen) {
  put("BRESKAN.TBL", tblfile({{3, 5, 0.035f}, {130, 7, 1.5f}}));
  const Runres r = run({"-q"}, "<Up><Enter>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 0)), std::string(23, ' ') + "BRESKAN   Tool  Table");
  EXPECT_EQ(trimr(row(r, 2)), std::string(10, ' ') + "Pin     Tool    Hole         Pin     Tool    Hole");
  // Pin type "%2d" at 10 and 39, tool "%4d" 8 columns on, size "%5.3f" 16 on.
  EXPECT_EQ(trimr(row(r, 8)), std::string(10, ' ') + " 3         5    0.035        131     ----    -----");
  EXPECT_EQ(trimr(row(r, 7)), std::string(10, ' ') + " 2      ----    -----        130        7    1.500");
}

TEST_F(Interactive, ConfigurationScreenSavesWhatWasChosen) {
  // Port2, Plotter, sorting off (the clustering line hides), drill code.
  Runres r = run({"-q"}, "<Up><Up><Enter><Space><Enter><Space><Space><Enter><Space><Enter><Enter><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("BRESKAN.CFG"), "1 2 0 8 0");
  // The screen as it opens.
  r = run({"-q"}, "<Up><Up><Enter>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 0)), std::string(28, ' ') + "BRESKAN Configuration");
  EXPECT_EQ(trimr(row(r, 3)), "        Output port .........................................  Port2");
  EXPECT_EQ(trimr(row(r, 4)), "        Output device .......................................  Plotter");
  EXPECT_EQ(trimr(row(r, 5)), "        Sort drill holes ....................................  No");
  EXPECT_EQ(trimr(row(r, 6)), "");
  EXPECT_EQ(trimr(row(r, 7)), "        Default Drill .......................................  Excellon");
}

TEST_F(Interactive, ToolTablePagesStopAtTheirEnds) {
  put("BRESKAN.TBL", tblfile({{112, 2, 0.5f}, {255, 9, 0.25f}}));
  const Runres r = run({"-q"}, "<Up><Enter><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgUp><PgDn>");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(trimr(row(r, 5)), std::string(10, ' ') + "112        2    0.500        240     ----    -----");
  EXPECT_EQ(trimr(row(r, 20)), std::string(10, ' ') + "127     ----    -----        255        9    0.250");
}

TEST_F(Interactive, FailedSavesKeepTheOldFiles) {
  put("BRESKAN.TBL", tblfile({{3, 5, 0.035f}}));
  put("BRESKAN.CFG", "0 0 1 8 0");
  // The new files cannot be made: a directory holds their names.
  fs::create_directory(work() / "BRESKAN.$TB");
  fs::create_directory(work() / "BRESKAN.$CF");
  const std::string tbl = get("BRESKAN.TBL");
  const Runres r = run({"-q"}, "<Up><Enter>7<Enter><Esc><Enter><Up><Enter><Space><Enter><Esc><Enter><End><Enter>");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(get("BRESKAN.TBL"), tbl);
  EXPECT_EQ(get("BRESKAN.CFG"), "0 0 1 8 0");
  const std::string err = get("BRESKAN.ERR");
  EXPECT_NE(err.find(crlf("error message    : >> FAILED TO SAVE TOOL TABLE \nfailure location : >> DRTLTBLE \n")),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(crlf("error message    : >> FAILED TO SAVE CONFIGURATION FILE. \n"
                          "failure location : >> DRCONFIG \n")),
            std::string::npos);
}

// The elapsed time beside the abort help, across a minute's borrow and an hour.
TEST_F(Interactive, ElapsedTimeOfTheSorting) {
  const std::string dump = (base() / "tdump").string();
  const drvtest::Childrun c = drvtest::runchild(work().string(),
                                                {{"ORVA_SCREEN_DUMP", dump},
                                                 {"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"},
                                                 {"ORVA_CLOCK", "1990-01-05 15:07:50"}},
                                                [] {
                                                  drreset();
                                                  if (dvstart() != 0) return 9;
                                                  drshwtim();
                                                  pfwait(20000);
                                                  drabthlp();
                                                  drshwtim();
                                                  tssetcur(5, 0);
                                                  pfwait(3600000);
                                                  drshwtim();
                                                  return 0;
                                                });
  ASSERT_EQ(c.status, 0) << c.out;
  Runres r;
  r.dump = slurp(dump);
  EXPECT_EQ(trimr(row(r, 23)), std::string(17, ' ') + "Press [ESC] To Abort:" + std::string(2, ' ') + "(01:00:20)");
}

// The drill file's text as the punch gets it: lines without "/", LF only.
std::string tape(const std::string& drl) {
  std::string out, line;
  std::istringstream in(drl);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '/') continue;
    out += line + "\n";
  }
  return out;
}

TEST_F(Interactive, PaperTapeGetsTheDrillFileWithoutItsCommentLines) {
  sample();
  put("BRESKAN.CFG", "1 1 1 8 0");
  const std::string sink = (base() / "punch").string();
  const Runres r = run({"demo"}, "", {{"ORVA_SERIAL", sink}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nWriting to Paper Tape Punch...\n"), std::string::npos);
  const std::string drl = get("DEMO.DRL");
  ASSERT_NE(drl.find("M30"), std::string::npos);
  EXPECT_EQ(slurp(sink), tape(drl));
  EXPECT_EQ(tape(drl).substr(0, 5), "\n\n\n\nM");
}

TEST_F(Interactive, PaperTapeResendsWhatTheBusyPortRefused) {
  sample();
  put("BRESKAN.CFG", "0 1 1 8 0");
  const std::string sink = (base() / "punch").string();
  const drvtest::Childrun c = drvtest::runchild(work().string(),
                                                {{"ORVA_SERIAL", sink},
                                                 {"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"},
                                                 {"ORVA_CLOCK", "1990-01-05 15:07:09"}},
                                                [] {
                                                  pftestserbusy(5);
                                                  char a0[] = "breskan", a1[] = "demo";
                                                  char* argv[] = {a0, a1, nullptr};
                                                  drreset();
                                                  return drmain(2, argv);
                                                });
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(slurp(sink), tape(get("DEMO.DRL")));
}

// A port that stays busy: an interactive run offers the byte until it is
// taken (the user may abort); a command-line run, which no key can stop,
// gives up after its bound of refusals.
TEST_F(Interactive, PaperTapeWaitsForABusyPortOnlyWhereAKeyCanStopIt) {
  put("T.DRL", crlf("/% head\n\nM71\nT1C0.020\nX000001Y000002\nM30\n"));
  const std::string sink = (base() / "punch").string();
  for (int interactive : {1, 0}) {
    fs::remove(sink);
    const drvtest::Childrun c = drvtest::runchild(work().string(),
                                                  {{"ORVA_SERIAL", sink},
                                                   {"ORVA_ROOT", std::string(ORVA_BINARY_DIR) + "/drivers"},
                                                   {"ORVA_CLOCK", "1990-01-05 15:07:09"}},
                                                  [interactive] {
                                                    drreset();
                                                    dr.interactive = static_cast<int16_t>(interactive);
                                                    if (interactive && dvstart() != 0) return 9;
                                                    pftestserbusy(4000);
                                                    return pt_trans("T.DRL", 0) + 100;
                                                  });
    if (interactive) {
      EXPECT_EQ(c.status, 100) << c.out;
      EXPECT_EQ(slurp(sink), "\nM71\nT1C0.020\nX000001Y000002\nM30\n");
    } else {
      EXPECT_EQ(c.status, 1) << c.out;
      EXPECT_NE(c.out.find("\nWriting to Paper Tape Punch...\n"), std::string::npos) << c.out;
      EXPECT_EQ(slurp(sink), "");
    }
  }
}

TEST_F(Interactive, PaperTapeWithoutDriverFileIsIncomplete) {
  sample();
  put("BRESKAN.CFG", "0 1 1 8 0");
  const Runres r = run({"demo"}, "", {{"ORVA_ROOT", work().string()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n** ORVADRV.SYS file not found **\n\n** BRESKAN Drill File is incomplete.\n\n"
                       "** Check BRESKAN.ERR file.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Interactive, AbortThisPlotStopsTheTape) {
  sample();
  put("BRESKAN.CFG", "0 1 1 8 0");
  const std::string sink = (base() / "punch").string();
  // The Esc is found while the tape runs; "y" answers the question.
  const Runres r = run({"-q", "-r"}, "demo<Enter><Enter><Enter>" + waits(400) + "<Esc>y<Enter>" + waits() + "<Esc>",
                       {{"ORVA_SERIAL", sink}});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string full = tape(get("DEMO.DRL")), got = slurp(sink);
  EXPECT_LT(got.size(), full.size());
  EXPECT_GT(got.size(), 0u);
  EXPECT_EQ(full.substr(0, got.size()), got);
}

}  // namespace
}  // namespace drtest

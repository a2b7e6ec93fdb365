// Interactive runs of teskamun with scripted keys: the configuration editor
// saves exactly what was typed, its fields open and close with their
// continuation characters, the screen it draws, and the run loop's prompts.
#include "aifixture.h"

namespace aitest {
namespace {

class Aimenu : public Aiprog {
 protected:
  // The board of the run-loop tests: one resistor, origin (0, 0).
  void oneboard() {
    Aiboard b(0, 0);
    const int d = b.def("RES", 3);
    b.cmp(d, 0, 0, 10, 20, 0, "R1");
    putboard("BOARD.PCB", b);
  }
};

const char* const kBody1 =
    "$FORMAT\n"
    "  REFDES   CENTX   CENTY ANGLE      TYPE\n"
    "$UNITS\n     MIL\n$BOARD-EXTENT\n$BOARD-ORIGIN\n               0       0\n$TARGET\n$THROUGH-TOP\n"
    "      R1       5      10     0       RES\n"
    "$THROUGH-BOTTOM\n$SMD-TOP\n$SMD-BOTTOM\n$END\n";

TEST_F(Aimenu, EditorSavesWhatWasTyped) {
  // Configure (Up from the run entry), then: two words in Directory Path 1
  // keep the first, whose ';' opens Directory Path 2; without a ';' there,
  // Directory Path 3 is passed over; the three options stepped with Space;
  // "value+" opens Attribute Keyword 2; Return on the last field offered
  // ends; YES saves; End and Return leave the menu.
  const Airun r = run({"-q"},
                      "<Up><Enter>C:\\PARTS; extra<Enter>D:\\X<Enter>MYLIB<Enter><Space><Enter><Space><Enter>"
                      "<Space><Space><Enter>value+<Enter>tol<Enter><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("TESKAMUN.CFG"), "TESKAMUN-CFG 400\r\nC:\\PARTS; D:\\X . P Y M\r\nvalue+ tol . .\r\nMYLIB . .");
}

TEST_F(Aimenu, ClosingAGroupClearsItsLaterFields) {
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nA; B; C C N D\nK1+ K2+ K3+ K4\nL1; L2 .");
  // Directory Path 1 retyped without its ';': 2 and 3 become "."; Up from
  // field 0 goes to Attribute Keyword 4; Return there ends the editor.
  const Airun r = run({"-q"}, "<Up><Enter>NEW<Up>K9<Enter><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("TESKAMUN.CFG"), "TESKAMUN-CFG 400\r\nNEW . . C N D\r\nK1+ K2+ K3+ K9\r\nL1; L2 .");
}

TEST_F(Aimenu, UpFromTheFirstFieldFindsTheLastKeywordOffered) {
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . C N D\nA+ B . .\n. . .");
  const Airun r = run({"-q"}, "<Up><Enter><Up>C<Enter><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("TESKAMUN.CFG"), "TESKAMUN-CFG 400\r\nCurrent . . C N D\r\nA+ C . .\r\n. . .");
}

TEST_F(Aimenu, NothingSavedWithoutAChangeOrAfterNo) {
  // Esc in the first field without a change: no question, no file.
  Airun r = run({"-q"}, "<Up><Enter><Esc><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has("TESKAMUN.CFG"));
  // A change answered with NO: not saved.
  r = run({"-q"}, "<Up><Enter>X<Enter><Esc><Space><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has("TESKAMUN.CFG"));
  // A key that does not end a field rings the bell and the field goes on.
  r = run({"-q"}, "<Up><Enter><F1>Y<Enter><Esc><Enter><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("TESKAMUN.CFG"), "TESKAMUN-CFG 400\r\nY . . C N D\r\n. . . .\r\n. . .");
}

TEST_F(Aimenu, ConfigurationScreen) {
  put("TESKAMUN.CFG", "TESKAMUN-CFG 400\nCurrent . . P Y E\nVALUE . . .\nLIB1 . .");
  // The key script runs out in Directory Path 2: the dump shows the screen.
  const Airun r = run({"-q"}, "<Up><Enter>C:\\PARTS;<Enter>");
  EXPECT_EQ(r.status, 3);
  auto row = [&](int k) {
    std::string s = r.screenrow(k);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  EXPECT_EQ(row(0), std::string(28, ' ') + "TESKAMUN Configuration");
  EXPECT_EQ(row(3), "        Directory Path    :");
  EXPECT_EQ(row(4), "          C:\\PARTS;");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(7), "        Library Name      :");
  EXPECT_EQ(row(8), "          LIB1");
  EXPECT_EQ(row(12), "        X-Y Location      : PIN1");
  EXPECT_EQ(row(13), "        Report Extents    : YES");
  EXPECT_EQ(row(14), "        Output Format     : ENGLISH");
  EXPECT_EQ(row(15), "        Attribute Keyword :");
  EXPECT_EQ(row(16), "          VALUE");
  EXPECT_EQ(row(24), "                   Enter the path; Press:  [RETURN] to accept");
  // The title in yellow, " Configuration" in bright white.
  EXPECT_EQ(r.screenrow(25).substr(56, 18), "0E0E0E0E0E0E0E0E0F");
}

TEST_F(Aimenu, MainMenu) {
  // The key script runs out in the menu: the dump shows it.
  const Airun r = run({"-q"}, "");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.screenrow(0).find("TESKAMUN version 4.02"), std::string::npos) << r.dump;
  EXPECT_NE(r.dump.find("Configure TESKAMUN"), std::string::npos) << r.dump;
  EXPECT_NE(r.dump.find("Run TESKAMUN"), std::string::npos) << r.dump;
  EXPECT_NE(r.dump.find("Exit TESKAMUN"), std::string::npos) << r.dump;
}

TEST_F(Aimenu, EscapeAtTheBoardPromptGoesBackToTheMenu) {
  // Run (the entry highlighted at start), Esc at the board's prompt, then
  // the menu's last entry: status 0 and nothing written.
  oneboard();
  const Airun r = run({"-q"}, "<Enter><Wait><Esc><End><Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has("BOARD.INS"));
}

TEST_F(Aimenu, RunLoopPromptsAndWrites) {
  oneboard();
  // The board's own name is refused as the output; OUT is taken as OUT.INS. The loop then asks for the next board and the key
  // script ends the program there. (The title row flushes the keyboard:
  // <Wait> keeps the keys after it.)
  const Airun r = run({"-q", "-r"}, "<Wait>board<Enter>board.pcb<Enter>out<Enter>");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(get("OUT.INS"), crlf(inshead("BOARD.PCB", "OUT.INS") + kBody1));
  const std::string log = get("TESKAMUN.LOG");
  EXPECT_NE(log.find(crlf("** Input and output file names are the same\n\n")), std::string::npos) << log;
  EXPECT_NE(log.find(crlf("\nAccessing PCB database (BOARD.PCB) ...\n")), std::string::npos) << log;
  EXPECT_NE(r.screenrow(4).find("PCB Filename           : "), std::string::npos) << r.dump;
}

TEST_F(Aimenu, RunLoopOffersTheBoardsNameWithTheInsertionExtension) {
  oneboard();
  const Airun r = run({"-q", "-r"}, "<Wait>board<Enter><Enter>");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(get("BOARD.INS"), crlf(inshead("BOARD.PCB", "BOARD.INS") + kBody1));
}

TEST_F(Aimenu, RunLoopRefusesWorkFilesAndEndsAtEsc) {
  oneboard();
  // A .WKF board name is refused; Esc at the output prompt asks for the
  // board again; Esc there leaves the loop with status 0 under -r.
  const Airun r = run({"-q", "-r"}, "<Wait>X.WKF<Enter>board<Enter><Esc><Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(get("TESKAMUN.LOG").find(crlf("**** Extension \".WKF\" is not allowed on filename\n")),
            std::string::npos);
  EXPECT_FALSE(has("BOARD.INS"));
}

TEST_F(Aimenu, EscapeWhileTheFileIsWrittenDeletesIt) {
  oneboard();
  // Five checkpoints pass (before the run, the run, the component and its
  // geometry, before the file is opened); the sixth, before the first
  // section, meets the Esc. The old file was replaced by this run's, so it goes.
  put("BOARD.INS", "old");
  const Airun r = run({"board"}, "<Wait><Wait><Wait><Wait><Wait><Esc>");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("Generating ASCII output file (BOARD.INS) ...\n**** Program Aborted by User\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(has("BOARD.INS"));
}

}  // namespace
}  // namespace aitest

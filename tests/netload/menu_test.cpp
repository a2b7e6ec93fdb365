// The interactive run of dovri: the file-name menu, a compile from it, the
// next pass, and ESC.
#include <algorithm>

#include "dvfixture.h"
#include "pinlist/plparts.h"
#include "pkgread.h"

namespace dvtest {
namespace {

class Menu : public Dovrirun {};

TEST_F(Menu, NamesFromTheMenuCompileAndTheMenuComesAgain) {
  putdrivers();
  putboard("START.PKG");
  put("NET.ALT", "BOARD START;\nPARTS\nDIP14 = U1 U2;\nNETS\nGND = U1/7 U2/7;\n");
  // The compile's ESC checkpoints poll the keyboard; each <Wait> answers one
  // poll with "no key", so the last ESC reaches the menu of the next pass.
  std::string wait;
  for (int i = 0; i < 300; i++) wait += "<Wait>";
  const Runres r = run({"-q"}, "net<Enter><Esc><Esc><Enter><Esc><Esc><Enter>" + wait + "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has("NET.RP1"));
  EXPECT_FALSE(has("NET.RP2"));
  EXPECT_FALSE(has("NET.RP3"));
  EXPECT_TRUE(has("NET.RP4"));
  EXPECT_FALSE(has("NET.PKG"));
  EXPECT_EQ(get("DOVRI.LOG"), crlf(loghead() +
                                   "Setting database environment.\n"
                                   "\n\n"
                                   "Compiling the ASCII Net List...\n"
                                   "Generating report files ...\n"
                                   "\n\n"
                                   "No errors in ASCII net list ...\n"));
  // The screen is cleared at the end.
  EXPECT_EQ(r.dump.substr(0, 80), std::string(80, ' '));
}

TEST_F(Menu, AStartingBoardWithNetsIsRefusedUnlessTheyMayBeDeleted) {
  putdrivers();
  fixsave(fixwrite103(fixsample()), (work() / "SAMPLE.PKG").string());
  put("NET.ALT", "BOARD SAMPLE;\nPARTS\nR0805 = R3;\nNETS\nR1/1 R3/1;\n");
  std::string wait;
  for (int i = 0; i < 300; i++) wait += "<Wait>";
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // The selector starts on "No"; Space steps to "Yes".
    const Runres r = run({"-q"}, "net<Enter><Esc><Esc><Esc><Esc><Esc>a<Enter>" + wait.substr(0, 60) +
                                     (yes ? "<Space><Enter>" : "<Enter>") + wait + "<Esc>");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = get("DOVRI.LOG");
    EXPECT_EQ(log.find("** Error detected in ASCII net list file NET.ALT") != std::string::npos, !yes) << log;
    EXPECT_EQ(has("A.RP4"), yes);
  }
}

TEST_F(Menu, APartNotFoundAsAFileComesFromAPartLibrary) {
  putdrivers();
  putboard("START.PKG");
  Fixboard body = fixempty();
  fixaddpart(body, pltest::plpart({"A", "B", "C"}));
  fixsave(fixwritelib(body, {{"TRIO", "three pins", 1}}), (work() / "PARTS.PLB").string());
  put("NET.ALT", "BOARD START;\nPARTS\nTRIO = U1 U2;\nNETS\nU1/A U2/C;\n");
  std::string wait;
  for (int i = 0; i < 300; i++) wait += "<Wait>";
  const Runres r =
      run({"-q"}, "net<Enter>parts<Enter>out<Enter><Esc><Esc><Esc><Esc>" + wait + "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = get("DOVRI.LOG");
  EXPECT_NE(log.find(crlf("...database saved as OUT.PKG\n")), std::string::npos) << log;
  const Pkboard b(get("OUT.PKG"));
  ASSERT_NE(b.byref("U1"), nullptr);
  ASSERT_NE(b.byref("U2"), nullptr);
  ASSERT_EQ(b.nets.size(), 1u);
  std::vector<std::string> pins = b.netpins(b.nets[0]);
  std::sort(pins.begin(), pins.end());
  EXPECT_EQ(pins, (std::vector<std::string>{"U1/A", "U2/C"}));
}

TEST_F(Menu, EscInALaterPassKeepsOutputsThatPassDidNotWrite) {
  putdrivers();
  putboard("START.PKG");
  const std::string net = "BOARD START;\nPARTS\nDIP14 = U1 U2;\nNETS\nGND = U1/7 U2/7;\n";
  put("A.ALT", net);
  put("B.ALT", net);
  put("B.RP1", "the user's own report\n");
  std::string wait;
  for (int i = 0; i < 300; i++) wait += "<Wait>";
  // Pass 1 writes A.RP1; pass 2 names B.RP1 and is stopped by ESC before
  // its reports: neither A.RP1 nor the user's B.RP1 is deleted.
  const Runres r = run({"-q"}, "a<Enter><Esc><Esc><Enter><Esc><Esc><Esc>" + wait +
                                   "b<Enter><Esc><Esc><Enter><Esc><Esc><Esc><Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(get("DOVRI.LOG").find(crlf("**** Program Aborted by User\n")), std::string::npos) << get("DOVRI.LOG");
  EXPECT_TRUE(has("A.RP1"));
  EXPECT_EQ(get("B.RP1"), "the user's own report\n");
}

TEST_F(Menu, EscAtTheFirstPromptEndsTheProgram) {
  putdrivers();
  const Runres r = run({"-q"}, "<Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(get("DOVRI.LOG"), crlf(loghead() + "Setting database environment.\n"));
}

TEST_F(Menu, AMissingDriverFileIsAFatalDriverError) {
  const Runres r = run({"-q"}, "x");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace dvtest

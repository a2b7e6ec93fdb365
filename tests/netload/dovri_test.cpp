// Whole runs of the dovri program: the command line and its refusals, the
// compile of hand-written net lists into DOVRI.LOG and the four reports,
// syntax and rule errors with their lines, ESC at the checkpoints and a
// full disk.
#include "dvfixture.h"

namespace dvtest {
namespace {

// The asterisk header box of a report.
std::string rphead(const std::string& in, const std::string& out, const std::string& format) {
  // The label column is 13 wide after a 7-character margin, so a value starts at offset 20.
  auto line = [](const std::string& label, const std::string& value) {
    std::string s = "**     " + label + value;
    // The resize pads a short row with blanks to 70 and would cut a longer one there, so the
    // closing asterisk lands in column 71 like that of the star and empty rows; a value has room
    // for 50 characters.
    s.resize(70, ' ');
    return s + "*\n";
  };
  const std::string stars = "**" + std::string(68, '*') + "*\n";
  const std::string empty = "**" + std::string(68, ' ') + "*\n";
  // Date and time are the fixture's ORVA_CLOCK, 1990-01-05 15:07:00, in the report's format;
  // changing the clock means changing these and loghead() together.
  return "\n\n" + stars + empty + line("Program  :   ", "DOVRI  VERSION 4.00") +
         line("Date     :   ", "Jan 05 1990") + line("Time     :   ", "03:07:00 PM") +
         line("File In  :   ", in) + line("File Out :   ", out) + line("Format   :   ", format) + empty + stars +
         "\n\n";
}

// The order is deliberately unsorted (U2 before U1, U2/10 before U2/2), so the reports show their
// own sorting. The 7/GND after the part type puts pin 7 of both components on GND without a NETS
// line, and the last net has no name, so it is reported as UN001000.
const std::string kNet =
    "BOARD START;\n"
    "PARTS\n"
    "DIP14 7/GND = U2 U1;\n"
    "NETS\n"
    "CLK = U1/3 U2/10 U2/2;\n"
    "U1/1 U2/1;\n";

class Dovri : public Dovrirun {};

TEST_F(Dovri, CompilesANetListIntoTheLogAndTheFourReports) {
  for (const bool dos : {false, true}) {
    SCOPED_TRACE(dos ? "CR LF" : "LF");
    putboard("START.PKG");
    // The CR LF copy also ends in the DOS end-of-file byte 0x1A; the text behind it is no valid
    // net list, so a reader that went past the mark could not give the same reports as the LF
    // copy.
    put("NET.ALT", dos ? crlf(kNet) + "\x1A" + "garbage after the end" : kNet);
    // The "*" in the place of the output board means none is made, which is why no DIP14.PRT is
    // needed here; each "a" names one report, A.RP1 to A.RP4 by position.
    const Runres r = run({"net", "-o", "*", "a", "a", "a", "a"});
    EXPECT_EQ(r.status, 0);
    const std::string steps =
        "Setting database environment.\n"
        "\n"
        "Compiling the ASCII Net List...\n"
        "Generating report files ...\n"
        "\n"
        "No errors in ASCII net list ...\n";
    EXPECT_EQ(r.out, kBanner + steps);
    EXPECT_EQ(get("DOVRI.LOG"), crlf(loghead() + steps));
    // Pins sort by number within a component: 10 comes after 7, not after 1.
    EXPECT_EQ(get("A.RP1"), crlf(rphead("NET.ALT", "A.RP1", "PART REPORT BY REFERENCE DESIGNATOR") +
                                 "\n\n  U1          DIP14.PRT\n\n"
                                 "         1    UN001000      01  \n"
                                 "         3    CLK           01  \n"
                                 "         7    GND           01  \n"
                                 "\n\n  U2          DIP14.PRT\n\n"
                                 "         1    UN001000      01  \n"
                                 "         2    CLK           01  \n"
                                 "         7    GND           01  \n"
                                 "        10    CLK           01  \n"));
    EXPECT_EQ(get("A.RP2"), crlf(rphead("NET.ALT", "A.RP2", "PART REPORT BY PART TYPE") +
                                 "\n\n   DIP14.PRT\n\n"
                                 "\n        U1\n\n"
                                 "               1    UN001000      01  \n"
                                 "               3    CLK           01  \n"
                                 "               7    GND           01  \n"
                                 "\n        U2\n\n"
                                 "               1    UN001000      01  \n"
                                 "               2    CLK           01  \n"
                                 "               7    GND           01  \n"
                                 "              10    CLK           01  \n"));
    // Here pins sort as text, so U2/10 comes before U2/2, unlike in the part reports.
    EXPECT_EQ(get("A.RP3"), crlf(rphead("NET.ALT", "A.RP3", "NET REPORT BY NET NAME") +
                                 "\n\n  CLK                 01\n\n"
                                 "       U1/3\n"
                                 "       U2/10\n"
                                 "       U2/2\n"
                                 "\n\n  GND                 01\n\n"
                                 "       U1/7\n"
                                 "       U2/7\n"
                                 "\n\n  UN001000            01\n\n"
                                 "       U1/1\n"
                                 "       U2/1\n"));
    // The net list has no SHEET line, so everything falls under the single sheet 01.
    EXPECT_EQ(get("A.RP4"), crlf(rphead("NET.ALT", "A.RP4", "NET REPORT BY SHEET") +
                                 "\n\n  01\n\n"
                                 "       CLK \n\n"
                                 "           U1/3\n"
                                 "           U2/10\n"
                                 "           U2/2\n"
                                 "\n"
                                 "       GND \n\n"
                                 "           U1/7\n"
                                 "           U2/7\n"
                                 "\n"
                                 "       UN001000 \n\n"
                                 "           U1/1\n"
                                 "           U2/1\n"
                                 "\n"));
  }
}


// Only R3 is declared under PARTS; R1 and R2 come from the starting board, can still be used in
// nets, and are listed without .PRT and marked as preplaced.
TEST_F(Dovri, ComponentsOfTheStartingBoardArePreplacedAndItsNetsDeleted) {
  fixsave(fixwrite103(fixsample()), (work() / "SAMPLE.PKG").string());
  put("NET.ALT",
      "BOARD SAMPLE;\n"
      "PARTS\n"
      "R0805 = R3;\n"
      "NETS\n"
      "GND = R1/1 R3/1;\n"
      "R2/2 R3/2;\n");
  // A report name that already has its extension is taken as it is, and only the first report is
  // requested.
  const Runres r = run({"net", "-o", "*", "a.rp1"});
  // The deleted nets give a notice, not an error: the run still ends with "No errors".
  EXPECT_EQ(r.out, kBanner +
                       "Setting database environment.\n\nCompiling the ASCII Net List...\n"
                       "\n** SAMPLE.PKG already has nets! Nets are deleted.\n\n"
                       "Generating report files ...\n\nNo errors in ASCII net list ...\n");
  const std::string rp1 = get("A.RP1");
  // The comparison starts at the first component and runs to the end of the file, leaving out the
  // header box. If R1 were missing, find would return npos and substr would throw, failing the
  // test.
  EXPECT_EQ(rp1.substr(rp1.find("\r\n\r\n  R1")), crlf("\n\n  R1          R0805       ( preplaced )\n\n"
                                                      "         1    GND           01  \n"
                                                      "\n\n  R2          R0805       ( preplaced )\n\n"
                                                      "         2    UN001000      01  \n"
                                                      "\n\n  R3          R0805.PRT\n\n"
                                                      "         1    GND           01  \n"
                                                      "         2    UN001000      01  \n"));
}

TEST_F(Dovri, SheetListsWrapAtColumn79) {
  putboard("START.PKG");
  std::string text = "BOARD START;\n";
  for (int i = 1; i <= 7; i++) {
    const std::string n = std::to_string(i);
    // Each sheet declares its own component but reuses the name CLK, and the seven uses become one
    // net that lists all seven sheets.
    text += "SHEET SHEET00" + n + ";\nPARTS\nDIP = U" + n + ";\nNETS\nCLK = U" + n + "/1;\nENDSHEET;\n";
  }
  put("NET.ALT", text);
  // The second "*" skips the report by part type, so the last "a" names A.RP3.
  run({"net", "-o", "*", "a", "*", "a"});
  const std::string rp3 = get("A.RP3");
  // The list starts at column 22 and each name with its comma and blank takes 10, so five names
  // reach 72; a sixth would end at 80, past the limit, and goes to a new line indented by 22.
  EXPECT_EQ(rp3.substr(rp3.find("\r\n\r\n  CLK")),
            crlf("\n\n  CLK                 SHEET001, SHEET002, SHEET003, SHEET004, SHEET005, \n" +
                 std::string(22, ' ') + "SHEET006, SHEET007\n\n" +
                 "       U1/1\n       U2/1\n       U3/1\n       U4/1\n       U5/1\n       U6/1\n       U7/1\n"));
  const std::string rp1 = get("A.RP1");
  // In this report the list starts at 28, so five entries of 10 reach 78 and the sixth wraps
  // again.
  const std::string u1 = crlf("\n\n  U1          DIP.PRT\n\n"
                              "         1    CLK           SHEET001  SHEET002  SHEET003  SHEET004  SHEET005  \n" +
                              std::string(28, ' ') + "SHEET006  SHEET007  \n");
  // Only U1's block is compared, by its length, since those of U2 to U7 follow it.
  EXPECT_EQ(rp1.substr(rp1.find("\r\n\r\n  U1"), u1.size()), u1);
}

}  // namespace
}  // namespace dvtest

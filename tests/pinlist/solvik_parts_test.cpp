// Whole runs of solvik on real part files: the shipped sample, parts found
// through PATH directories, and part files that do not fit the symbols.
#include <fstream>

#include "plfixture.h"
#include "plparts.h"

namespace pltest {
namespace {

// The program runs in a work directory that holds a pin list, a cross-reference and real part
// files, and the tests compare the netlist and the log it leaves there. With a part file present,
// the pins of a symbol are checked against those of the part.
class Solvikparts : public Solvikrun {
 protected:
  void putpart(const std::string& name, int pins) {
    // The string is built from the byte range and not from a pointer, so zero bytes in the binary
    // file do not end it early.
    const std::vector<uint8_t> bytes = plpartfile(pins);
    put(name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(Solvikparts, ShippedSampleTranslates) {
  fs::copy(fs::path(ORVA_SOURCE_DIR) / "samples" / "solvik", work(), fs::copy_options::recursive);
  const Runres r = run({"-q", "DEMO.PIN"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string vrx = get("DEMO.VRX");
  // Comparison starts behind this mark, because the head before it carries the file names, date
  // and time.
  const std::string mark = crlf("{DETAIL {SUBCOMP\n\n");
  ASSERT_NE(vrx.find(mark), std::string::npos) << get("SOLVIK.LOG");
  // Pins with a signal come first and the remaining pins of the part follow as "?": U1 uses 1 to 7
  // and 14, so 8 to 13 are filled in. Placements advance by 100 in the order of writing, from R2
  // at 0 to J1 at 300.
  EXPECT_EQ(vrx.substr(vrx.find(mark) + mark.size()),
            crlf("  {I RES.PRT R2\n"
                 "     {CN 1 SS000000 2 LED }\n"
                 "     {ATR  {IN  {Pl  0 0} } }\n"
                 "  }\n"
                 "  {I RES.PRT R1\n"
                 "     {CN 1 VCC 2 (RESET) }\n"
                 "     {ATR  {IN  {Pl  100 0} } }\n"
                 "  }\n"
                 "  {I DIP14.PRT U1\n"
                 "     {CN 1 CLKIN 2 CLKIN 3 CLKBAR 7 GND \n"
                 "         14 VCC 4 CLKBAR 5 (RESET) 6 SS000000 8 ? \n"
                 "         9 ? 10 ? 11 ? 12 ? 13 ? }\n"
                 "     {ATR  {IN  {Pl  200 0} } }\n"
                 "  }\n"
                 "  {I CONN8.PRT J1\n"
                 "     {CN 1 DATA$0 2 DATA$1 3 BB000000 4 BB000001 \n"
                 "         5 CLKIN 8 GND 6 ? 7 ? }\n"
                 "     {ATR  {IN  {Pl  300 0} } }\n"
                 "  }\n"
                 "}}}\n"));
  const std::string als = get("DEMO.ALS");
  // {RESET} is listed twice because it is replaced at two pins, R1 pin 2 and U1 pin 5. A long name
  // such as DIVIDED_CLOCK gets one line although two parts use its alias.
  const std::string lines = crlf("SIGNAL = DIVIDED_CLOCK   ALIAS = SS000000\n"
                                 "BUSS = ADDRESS   SIGNAL = 1000   ALIAS = BB000000\n"
                                 "BUSS = ADDRESS   SIGNAL = 1001   ALIAS = BB000001\n"
                                 "SIGNAL = {RESET}  ALIASNAME = (RESET)\n"
                                 "SIGNAL = {RESET}  ALIASNAME = (RESET)\n");
  // A shorter list has to stop the test here: the subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(als.size(), lines.size());
  EXPECT_EQ(als.substr(als.size() - lines.size()), lines);
}

TEST_F(Solvikparts, PartFilesInPathDirectoriesAndTheirPins) {
  // The part file lies only in LIB, so the run can find it through the PATH block alone.
  fs::create_directory(work() / "LIB");
  const std::vector<uint8_t> bytes = plpartfile(4);
  spit(work() / "LIB" / "DIP4.PRT", std::string(bytes.begin(), bytes.end()));
  put("SOLVIK.XRF", "PATH\nLIB\nENDPATH\nPARTS\nENDP\n");
  put("X.PIN", "(SYM,A\nDATA,2,U1\nDATA,3,DIP4\nPIN,,A,,,,3\nPIN,,B,,,,1\n)\n");
  const Runres r = run({"-q", "x.pin"});
  ASSERT_EQ(r.status, 0);
  // Pins keep the order of the pin list, 3 before 1, and the unused 2 and 4 of the four-pin part
  // follow.
  EXPECT_NE(get("X.VRX").find(crlf("  {I DIP4.PRT U1\n     {CN 3 A 1 B 2 ? 4 ? }\n  }\n}}}\n")), std::string::npos)
      << get("SOLVIK.LOG");
}

TEST_F(Solvikparts, PinThePartLacksDeletesTheOutput) {
  putpart("DIP4.PRT", 4);
  put("SOLVIK.XRF", "PARTS\nENDP\n");
  // Pin 5 is one more than the part has. The mismatch shows up only in the log and in the missing
  // output, as the exit status stays 0.
  put("X.PIN", "(SYM,A\nDATA,2,U1\nDATA,3,DIP4\nPIN,,A,,,,5\n)\n");
  const Runres r = run({"-q", "x.pin"});
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(has("X.VRX"));
  EXPECT_NE(get("SOLVIK.LOG").find(crlf("**** Illegal reference to pin number part: U1 type: DIP4.PRT\n"
                                        "Symbol pins do not match part pins\n"
                                        "*** Errors found\nNo output file generated\n")),
            std::string::npos);
}

TEST_F(Solvikparts, FileThatIsNoPartFileIsBad) {
  // The name is right and the file exists, so the lookup succeeds and it is the content that gets
  // refused.
  put("DIP4.PRT", "not a database file");
  put("SOLVIK.XRF", "PARTS\nENDP\n");
  put("X.PIN", "(SYM,A\nDATA,2,U1\nDATA,3,DIP4\nPIN,,A,,,,1\n)\n");
  const Runres r = run({"-q", "x.pin"});
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(has("X.VRX"));
  EXPECT_NE(get("SOLVIK.LOG").find(crlf("**** Bad part file\nDIP4.PRT\n")), std::string::npos);
}

// Calls the pin lookup directly in the test process, without running the program.
class Plpartpins : public Pltest {};

TEST_F(Plpartpins, PinNamesOfAPartFileInChainOrderReadOnce) {
  const std::vector<uint8_t> bytes = fixwriteprt(fixbare(), plpart({"A1", "B2", "VCC", "12345678"}));
  put("ODD.PRT", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(pldbenv(), 0);
  const std::vector<std::string>* pins = nullptr;
  // The return value is the number of pins, and the pointer is set to a list the caller does not
  // own or free. The lower-case name finds ODD.PRT.
  ASSERT_EQ(plprtpin("odd.prt", &pins), 4);
  EXPECT_EQ(*pins, (std::vector<std::string>{"A1", "B2", "VCC", "12345678"}));
  // With the file gone, a second answer of 4 can only come from memory. It also shows that
  // "odd.prt" and "ODD.PRT" share one cached entry.
  fs::remove(dir_.work() / "ODD.PRT");
  EXPECT_EQ(plprtpin("ODD.PRT", &pins), 4);  // from the cache
  EXPECT_EQ(plprtpin("NONE.PRT", &pins), -1);
  EXPECT_EQ(plfrecch(), 0);
}

}  // namespace
}  // namespace pltest

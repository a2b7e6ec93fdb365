// The interchange text: its head, instances with connected and unconnected
// pins, the part-pin checks, grid placement and the part-pin cache. Part
// pins come from a fake source keyed by the path the search found.
#include <map>

#include "plfixture.h"
#include "support/msstatus.h"

namespace pltest {
namespace {

// Runs whole translations and compares the interchange text, or the log when the text is withheld.
// translate() resets the tables, reads the cross-reference and the pin list, and lets plwrout()
// write X.VRX; body() then strips the banner and head. Part pins normally come from fakesrc(),
// which answers from fakeres and fakepins and notes each request in fakecalls, so tests can also
// see how often a part was asked for. A part needs both a file on disk, for the path search, and
// an entry in one of the maps, for its pins.
std::map<std::string, int> fakeres;                       // path -> result when negative
std::map<std::string, std::vector<std::string>> fakepins;  // path -> pins
std::vector<std::string> fakecalls;                        // paths asked for

// Stands in for the reader of part files. A result set in fakeres wins over pins, a path in
// neither map fails with -99, and otherwise the number of pins is returned. The request is
// recorded first, so failed ones count too.
int fakesrc(const char* path, std::vector<std::string>* pins) {
  fakecalls.emplace_back(path);
  auto r = fakeres.find(path);
  if (r != fakeres.end()) return r->second;
  auto p = fakepins.find(path);
  if (p == fakepins.end()) return -99;
  *pins = p->second;
  return static_cast<int>(p->second.size());
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; i++) v.push_back(std::to_string(i));
  return v;
}

class Plwrite : public Pltest {
 protected:
  // The base SetUp clears the pin source and the file names, so both are set after it. The maps
  // are globals and would otherwise carry over from the test before.
  void SetUp() override {
    Pltest::SetUp();
    fakeres.clear();
    fakepins.clear();
    fakecalls.clear();
    plsetsrc(fakesrc);
    names();
    openlog();
  }
  // One translation's tables and output.
  void translate(const std::string& xrf, const std::string& pins) {
    // Resetting here lets one test run several translations with empty tables each time. The
    // part-pin cache and the file names outlast this reset, and some tests depend on that.
    plreset();
    put("SOLVIK.XRF", xrf);
    // A failed ASSERT leaves only this helper, not the calling test, whose later checks then run
    // on incomplete output.
    ASSERT_EQ(plrdxref(), 0);
    ASSERT_EQ(readpins(pins), 0);
    plwrout();
    // The writer can leave the alias file open, so it is closed here before a test reads it or
    // starts another translation.
    if (pl.als) pffclose(pl.als);
    pl.als = nullptr;
  }
  // The output after its banner and head, "" when it is missing.
  std::string body() {
    const std::string all = get("X.VRX");
    const std::string mark = crlf("{DETAIL {SUBCOMP\n\n");
    const size_t pos = all.find(mark);
    return pos == std::string::npos ? "" : all.substr(pos + mark.size());
  }
  // A symbol block of one instance with pins "pin,signal" pairs.
  static std::string block(const std::string& ref, const std::string& type,
                           const std::vector<std::pair<std::string, std::string>>& pins) {
    // DATA,2 carries the designator and DATA,3 the part type. An empty type leaves the DATA,3 line
    // out, which gives an instance without a part file.
    std::string s = "(SYM,S\nDATA,2," + ref + "\n";
    if (!type.empty()) s += "DATA,3," + type + "\n";
    for (const auto& [pin, sig] : pins) s += "PIN,," + sig + ",,,," + pin + "\n";
    return s + ")\n";
  }
};

TEST_F(Plwrite, WholeTextOfInstancesWithoutPartFiles) {
  translate("PARTS\nENDP\n", block("U1A", "", {{"1", "CLK"}, {"2", "LONGSIGNAL12"}}) + block("R1", "", {{"1", "CLK"}}));
  const std::string expect =
      "%******************************************************************************\n"
      "%                                                                             *\n"
      "%                            SOLVIK ASCII NETLIST                             *\n"
      "%                                                                             *\n" +
      row("%  SOLVIK Version 4.00") + row("%  Date     : JAN 05 1990 ") + row("%  Time     : 03:07 PM ") +
      row("%  File In  : X.PIN") + row("%  File Out : X.VRX") +
      "%                                                                             *\n"
      "%******************************************************************************\n"
      "\n"
      "{COMPONENT X.PCB\n"
      " {ENVIRONMENT LAYS.PCB {VRAXvrev 3.00} } {DETAIL {SUBCOMP\n"
      "\n"
      "  {I ???? R1\n"
      "     {CN 1 CLK }\n"
      "  }\n"
      "  {I ???? U1\n"
      "     {CN 1 CLK 2 SS000000 }\n"
      "  }\n"
      "}}}\n";
  EXPECT_EQ(get("X.VRX"), crlf(expect));
  // Without a part name there is nothing to look up, so the source must not be asked.
  EXPECT_TRUE(fakecalls.empty());
}

TEST_F(Plwrite, UnconnectedPartPinsFollowOnTheItemLines) {
  put("DIP14.PRT", "");
  fakepins["DIP14.PRT"] = numbered(14);
  std::vector<std::pair<std::string, std::string>> pins;
  // Twelve of the fourteen pins get a signal. The first item line holds four pins and the next
  // ones five, and the unconnected pins 13 and 14 fill up the third line instead of starting their
  // own.
  for (int i = 1; i <= 12; i++) pins.emplace_back(std::to_string(i), "N" + std::to_string(i));
  translate("PARTS\nENDP\n", block("U1", "DIP14", pins));
  EXPECT_EQ(body(), crlf("  {I DIP14.PRT U1\n"
                         "     {CN 1 N1 2 N2 3 N3 4 N4 \n"
                         "         5 N5 6 N6 7 N7 8 N8 9 N9 \n"
                         "         10 N10 11 N11 12 N12 13 ? 14 ? }\n"
                         "  }\n"
                         "}}}\n"));
}

TEST_F(Plwrite, PinsTheSymbolAndPartDoNotShareDeleteTheOutput) {
  put("DIP14.PRT", "");
  fakepins["DIP14.PRT"] = numbered(14);
  struct Case {
    std::vector<std::pair<std::string, std::string>> pins;
  };
  // Two ways to mismatch a part of 14 pins: one pin whose name the part lacks, and 15 pins, one
  // more than the part has. Both give the same message.
  const std::vector<std::pair<std::string, std::string>> fifteen = {{"15", "A"}};
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 1; i <= 15; i++) many.emplace_back(std::to_string(i), "S" + std::to_string(i));
  for (const auto& pins : {fifteen, many}) {
    if (pl.log) pffclose(pl.log);
    openlog();
    // An alias file from an earlier run must survive a translation that ends in errors, although
    // the output file is removed.
    put("X.ALS", "kept");
    // U2 is correct, yet one bad instance is enough to lose the whole output.
    translate("PARTS\nENDP\n", block("U1", "DIP14", pins) + block("U2", "DIP14", {{"1", "B"}}));
    EXPECT_FALSE(has("X.VRX"));
    EXPECT_EQ(get("X.ALS"), "kept");
    const std::string log = logtext();
    EXPECT_NE(log.find(crlf("**** Illegal reference to pin number part: U1 type: DIP14.PRT\n"
                            "Symbol pins do not match part pins\n")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(crlf("*** Errors found\nNo output file generated\n")), std::string::npos);
  }
}

TEST_F(Plwrite, MissingAndBadPartFiles) {
  put("BAD.PRT", "");
  put("WORSE.PRT", "");
  fakeres["BAD.PRT"] = -2;
  fakeres["WORSE.PRT"] = -5;
  // NONE has no file on disk and fails in the search, while the other two are found and fail in
  // the source, where -2 and -5 lead to the same message. All three are expected in one log, so an
  // error must not stop the check of the remaining parts.
  translate("PARTS\nENDP\n", block("U1", "NONE", {{"1", "A"}}) + block("U2", "BAD", {{"1", "A"}}) +
                                 block("U3", "WORSE", {{"1", "A"}}));
  EXPECT_FALSE(has("X.VRX"));
  const std::string log = logtext();
  for (const char* m : {"**** File not found\nNONE.PRT\n", "**** Bad part file\nBAD.PRT\n", "**** Bad part file\nWORSE.PRT\n",
                        "*** Errors found\nNo output file generated\n"})
    EXPECT_NE(log.find(crlf(m)), std::string::npos) << m;
}

TEST_F(Plwrite, PartFilesAreSearchedInPathDirectories) {
  fs::create_directory(dir_.work() / "LIB");
  put("LIB/DIP8.PRT", "");
  fakepins["LIB\\DIP8.PRT"] = {"1", "2"};
  // The first directory does not exist and is passed over. The second is upper-cased and joined
  // with a backslash, which gives the path the source is asked for; the output names the file
  // without its directory.
  translate("PATH\nNOWHERE;lib\nENDPATH\nPARTS\nENDP\n", block("U1", "DIP8", {{"1", "A"}}));
  EXPECT_EQ(fakecalls, (std::vector<std::string>{"LIB\\DIP8.PRT"}));
  EXPECT_EQ(body(), crlf("  {I DIP8.PRT U1\n     {CN 1 A 2 ? }\n  }\n}}}\n"));
}

TEST_F(Plwrite, PartPinsAreReadOncePerProgram) {
  put("DIP8.PRT", "");
  fakepins["DIP8.PRT"] = {"1", "2"};
  // The second type differs only in case and must share the cached pins of the first.
  const std::string pins = block("U1", "DIP8", {{"1", "A"}}) + block("U2", "dip8", {{"2", "B"}});
  translate("PARTS\nENDP\n", pins);
  translate("PARTS\nENDP\n", pins);
  // Two instances in two translations make one request, so the cache has to survive plreset().
  // Changing fakepins between translations of one test would therefore have no effect on a part
  // already read.
  EXPECT_EQ(fakecalls.size(), 1u);
  EXPECT_TRUE(has("X.VRX"));
}

TEST_F(Plwrite, GridPlacesEightInstancesARow) {
  std::string pins;
  for (int i = 1; i <= 10; i++) pins += block("R" + std::to_string(i), "", {{"1", "A"}});
  translate("CFG\nGRID 100 100\nENDCFG\nPARTS\nENDP\n", pins);
  std::vector<std::string> at;
  const std::string b = body();
  for (size_t p = b.find("{Pl  "); p != std::string::npos; p = b.find("{Pl  ", p + 1))
    at.push_back(b.substr(p + 5, b.find('}', p) - p - 5));
  // Instances are written newest first, so R10 stands at 0 0. Each step adds 100 to x; after the
  // eighth, x returns to 0 and y grows by 100, which leaves R2 and R1 in the second row.
  EXPECT_EQ(at, (std::vector<std::string>{"0 0", "100 0", "200 0", "300 0", "400 0", "500 0", "600 0", "700 0",
                                          "0 100", "100 100"}));
  EXPECT_NE(b.find(crlf("     {CN 1 A }\n     {ATR  {IN  {Pl  0 0} } }\n  }\n")), std::string::npos);
}

TEST_F(Plwrite, NoGridNoPlacement) {
  // One step of zero is enough to turn placement off, even with the other one set.
  translate("CFG\nGRID 100 0\nENDCFG\nPARTS\nENDP\n", block("R1", "", {{"1", "A"}}));
  EXPECT_EQ(body().find("ATR"), std::string::npos);
}

TEST_F(Plwrite, LargeGridStepsTurnWithoutWrapping) {
  std::string pins;
  // Eight instances fill exactly one row, so the step in y is taken once, after the last of them.
  for (int i = 1; i <= 8; i++) pins += block("R" + std::to_string(i), "", {{"1", "A"}});
  translate("CFG\nGRID 20000 -32768\nENDCFG\nPARTS\nENDP\n", pins);
  std::vector<std::string> at;
  const std::string b = body();
  for (size_t p = b.find("{Pl  "); p != std::string::npos; p = b.find("{Pl  ", p + 1))
    at.push_back(b.substr(p + 5, b.find('}', p) - p - 5));
  // x: 0, 20000, then 40000 turns the step: -20000, then -40000 turns it back.
  EXPECT_EQ(at, (std::vector<std::string>{"0 0", "20000 0", "-20000 0", "20000 0", "-20000 0", "20000 0",
                                          "-20000 0", "20000 0"}));
  // After the row y = -32768 exceeds 30000 in size: the step turns to 32767.
  EXPECT_EQ(plgridy, 32767);
}

TEST_F(Plwrite, OutputThatCannotBeCreatedIsReported) {
  // Changed after SetUp has set the names; the directory does not exist, so creating the file
  // fails.
  pl.name[PLN_OUT] = "NODIR/X.VRX";
  translate("PARTS\nENDP\n", block("R1", "", {{"1", "A"}}));
  EXPECT_NE(logtext().find(crlf("**** Cannot open NODIR/X.VRX\n\n")), std::string::npos);
}

TEST_F(Plwrite, UncommittedPowerPinsAreWrittenUnconnected) {
  put("DIP14.PRT", "");
  fakepins["DIP14.PRT"] = {"1", "7", "14"};
  translate("CFG\nUNCOMMIT\nENDCFG\nPARTS\nCPIN P/G 7,14\nDIP14\nENDC\nENDP\n",
            block("U1", "DIP14", {{"1", "A"}, {"7", "GND"}, {"14", "VCC"}}));
  // The symbol does give signals for 7 and 14, but the reader emptied them, and the writer shows
  // an empty net with the same question mark as a pin the symbol never named.
  EXPECT_EQ(body(), crlf("  {I DIP14.PRT U1\n     {CN 1 A 7 ? 14 ? }\n  }\n}}}\n"));
}

TEST_F(Plwrite, DatabaseThatCannotStartMakesEveryPartFileBad) {
  plsetsrc(nullptr);
  // The real source is back in place, and its database start fails on the first allocation.
  // Allocation is restored before the translation, so that the tables can be built.
  pftestfailalloc(0);
  EXPECT_EQ(pldbenv(), -99);
  pftestfailalloc(-1);
  put("RES.PRT", "");
  translate("PARTS\nENDP\n", block("R1", "RES", {{"1", "A"}}));
  EXPECT_FALSE(has("X.VRX"));
  EXPECT_NE(logtext().find(crlf("**** Bad part file\nRES.PRT\n")), std::string::npos);
  // Freeing the cache also succeeds when the database never started.
  EXPECT_EQ(plfrecch(), 0);
}

TEST_F(Plwrite, DatabaseOpensOnceAndEndsWithTheCache) {
  EXPECT_EQ(pldbenv(), 0);
  // Cleared after the start, so that only statuses shown by the ending are counted.
  msstatclr();
  EXPECT_EQ(plfrecch(), 0);
  EXPECT_EQ(msstatcnt(""), 1);  // the database's end shows its empty status
  EXPECT_EQ(plfrecch(), 0);     // ended once only
  EXPECT_EQ(msstatcnt(""), 1);
}

}  // namespace
}  // namespace pltest

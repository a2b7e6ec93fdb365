// Net naming: names that stand, shortened and aliased names, reserved
// characters, the alias list and the bus table's limit.
#include <cstring>

#include "plfixture.h"

namespace pltest {
namespace {

// Drives net naming in its two steps, plalias to register a bus and signal and plnetnam to give
// the name that is written, and checks the names with the alias list and the log. Registration
// must come first, since a bus that is not in the table is named "?". The bus table, the counters
// behind the aliases and the open list pl.als are shared state that carries on from call to call
// within a test, so the expected numbers depend on the order of the calls. plreset empties the bus
// table where a test needs a fresh start.
class Plalias : public Pltest {
 protected:
  void SetUp() override {
    Pltest::SetUp();
    names();
    openlog();
  }
  // Registers a bus and signal as the reader does, then names them as the
  // writer does (on copies of the names, which the naming may change).
  std::string net(const std::string& bus, const std::string& sig) {
    // The strcpy calls do not check lengths: a name passed in must fit PLSYMSZ with its closing
    // null. Tests of longer names use buffers of their own.
    char b[PLSYMSZ], s[PLSYMSZ];
    std::strcpy(b, bus.c_str());
    std::strcpy(s, sig.c_str());
    plalias(b, s);  // trims the names in place, as the pins then carry them
    std::string n;
    plnetnam(b, s, &n);
    return n;
  }
  // Registers without naming, so that a test can tell the lines written by registration from those
  // written by plnetnam.
  void reg(const std::string& bus, const std::string& sig) {
    char b[PLSYMSZ], s[PLSYMSZ];
    std::strcpy(b, bus.c_str());
    std::strcpy(s, sig.c_str());
    plalias(b, s);
  }
  // The alias list without its banner (11 lines).
  std::string aliases() {
    // The list is still open while a test runs, so buffered lines have to reach the file before it
    // is read. pl.als is null until a first alias has been needed.
    if (pl.als) pffflush(pl.als);
    const std::string all = get("X.ALS");
    size_t pos = 0;
    for (int i = 0; i < 11 && pos != std::string::npos; i++) pos = all.find('\n', pos) + 1;
    return pos == std::string::npos ? "" : all.substr(pos);
  }
};

TEST_F(Plalias, NamesThatFitStandAndMakeNoAliasList) {
  EXPECT_EQ(net("ADDR", "12"), "ADDR$12");
  EXPECT_EQ(net("", "CLK"), "CLK");
  // Eight characters is the longest signal without a bus that stands as it is.
  EXPECT_EQ(net("", "EIGHTCHR"), "EIGHTCHR");
  EXPECT_EQ(net(" AB ", " 1 "), "AB$1");  // blanks trimmed
  // The list is created on the first alias and not at the start, so names that stand leave neither
  // a handle nor a file.
  EXPECT_EQ(pl.als, nullptr);
  EXPECT_FALSE(has("X.ALS"));
  EXPECT_EQ(logtext(), "");
}

TEST_F(Plalias, BusAliasesAndTheAliasListWithItsBanner) {
  // ADDRESS$12 would be 10 characters, so the bus becomes BB00 and the signal is padded to three:
  // BB00$012. A signal of four characters no longer fits behind the '$' and takes a four-digit
  // count instead, so 1000 gives BB00 and 0000.
  EXPECT_EQ(net("ADDRESS", "12"), "BB00$012");
  EXPECT_EQ(net("ADDRESS", "1000"), "BB000000");
  EXPECT_EQ(net("ADDRESS", "1001"), "BB000001");
  EXPECT_EQ(net("ADDRESS", "1000"), "BB000000");  // registered once
  EXPECT_EQ(net("DATABUS", "7"), "BB01$007");
  // The count belongs to the bus: DATABUS starts again at 0000 although ADDRESS has already used
  // 0000 and 0001.
  EXPECT_EQ(net("DATABUS", "LONG"), "BB010000");
  // Closing writes out the buffered lines; the handle is then cleared so that nothing uses it
  // after the close.
  pffclose(pl.als);
  pl.als = nullptr;
  const std::string expect =
      "** ****************************************************************************\n"
      "** *                                                                          *\n"
      "** *                            SOLVIK ALIAS LIST                             *\n"
      "** *                                                                          *\n" +
      row("** *  SOLVIK Version 4.00") + row("** *  Date     : JAN 05 1990 ") + row("** *  Time     : 03:07 PM ") +
      row("** *  File In  : X.PIN") + row("** *  File Out : X.VRX") +
      "** *                                                                          *\n"
      "** ****************************************************************************\n"
      "BUSS = ADDRESS   SIGNAL = 12   ALIAS = BB00$012\n"
      "BUSS = ADDRESS   SIGNAL = 1000   ALIAS = BB000000\n"
      "BUSS = ADDRESS   SIGNAL = 1001   ALIAS = BB000001\n"
      "BUSS = DATABUS   SIGNAL = 7   ALIAS = BB01$007\n"
      "BUSS = DATABUS   SIGNAL = LONG   ALIAS = BB010000\n";
  EXPECT_EQ(get("X.ALS"), crlf(expect));
  // Five aliases give a single notice in the log.
  EXPECT_EQ(logtext(), crlf("**** BUS/SIGNAL ALIASING\n     See X.ALS for changes\n"));
}

TEST_F(Plalias, LongSignalsWithoutBus) {
  EXPECT_EQ(net("", "TWELVECHARS1"), "SS000000");
  EXPECT_EQ(net("", "TWELVECHARS2"), "SS000001");
  // Nine characters starting with stars lose one star and fit in eight, without an alias line or a
  // count. The ten characters of the next name would still be nine after that, so it takes the
  // next number, SS000002.
  EXPECT_EQ(net("", "***ABCDEF"), "**ABCDEF");
  EXPECT_EQ(net("", "****ABCDEF"), "SS000002");
  EXPECT_EQ(aliases(), crlf("SIGNAL = TWELVECHARS1   ALIAS = SS000000\nSIGNAL = TWELVECHARS2   ALIAS = SS000001\n"
                            "SIGNAL = ****ABCDEF   ALIAS = SS000002\n"));
  // The second line of this notice is indented by four blanks, while the notice for names with a
  // bus has five; the comparison is exact.
  EXPECT_EQ(logtext(), crlf("**** BUS/SIGNAL ALIASING\n    See X.ALS for changes\n"));
}

TEST_F(Plalias, ReservedCharactersAreReplacedEveryTimeANameIsWritten) {
  EXPECT_EQ(net("", "{CLK}"), "(CLK)");
  EXPECT_EQ(net("", "{CLK}"), "(CLK)");
  EXPECT_EQ(net("A{B", "1"), "A(B$1");
  EXPECT_EQ(net("", "100%"), "100!");
  // The list gets a line for each writing, so {CLK} appears twice, while the log below has one
  // notice for the whole test.
  EXPECT_EQ(aliases(), crlf("SIGNAL = {CLK}  ALIASNAME = (CLK)\nSIGNAL = {CLK}  ALIASNAME = (CLK)\n"
                            "BUSNAME = A{B  ALIASNAME = A(B\nSIGNAL = 100%  ALIASNAME = 100!\n"));
  EXPECT_EQ(logtext(), crlf("**** SPECIAL CHARACTER ALIASING\n     See X.ALS for changes\n"));
}

TEST_F(Plalias, NoReservedCharacterInAnyNamingForm) {
  const std::string reserved = "%{}[]";
  const char* const sigs[] = {"{1}", "[5", "%", "***{ABCD}", "{A}", "[A]B%C{D}E"};
  for (const char* bus : {"", "B", "ADDRESS"})
    for (const char* sig : sigs) {
      // State is kept across the 18 combinations. Bus B is aliased at "***{ABCD}", since 1 + 1 + 9
      // characters exceed eight, and takes BB00 before ADDRESS is reached.
      const std::string n = net(bus, sig);
      EXPECT_EQ(n.find_first_of(reserved), std::string::npos) << bus << "/" << sig << " -> " << n;
      EXPECT_EQ(n.find(' '), std::string::npos) << n;
    }
  EXPECT_EQ(net("ADDRESS", "{1}"), "BB01$(1)");  // bus B was aliased first
  EXPECT_EQ(net("ADDRESS", "[5"), "BB01$0(5");
  EXPECT_EQ(net("", "***{ABCD}"), "**(ABCD)");
}

TEST_F(Plalias, BusPlusSignalOfEightStandsOfNineIsAliased) {
  EXPECT_EQ(net("ABC", "WXYZ"), "ABC$WXYZ");   // 3 + 1 + 4 = 8
  EXPECT_EQ(net("ABCD", "WXYZ"), "BB000000");  // 9
  EXPECT_EQ(net("ABCDEF", "X"), "ABCDEF$X");   // 8
  // ABCD already holds bus number 00, so this bus gets 01, and X is padded to 00X.
  EXPECT_EQ(net("ABCDEFG", "X"), "BB01$00X");  // 9, a short signal
  EXPECT_EQ(aliases(), crlf("BUSS = ABCD   SIGNAL = WXYZ   ALIAS = BB000000\n"
                            "BUSS = ABCDEFG   SIGNAL = X   ALIAS = BB01$00X\n"));
}

TEST_F(Plalias, BusAndSignalBothWithReservedCharacters) {
  // Each pin carrying the names gives its lines, the bus's first.
  EXPECT_EQ(net("A{", "}1"), "A($)1");
  EXPECT_EQ(net("A{", "}1"), "A($)1");
  EXPECT_EQ(aliases(), crlf("BUSNAME = A{  ALIASNAME = A(\nSIGNAL = }1  ALIASNAME = )1\n"
                            "BUSNAME = A{  ALIASNAME = A(\nSIGNAL = }1  ALIASNAME = )1\n"));
  EXPECT_EQ(logtext(), crlf("**** SPECIAL CHARACTER ALIASING\n     See X.ALS for changes\n"));
}

TEST_F(Plalias, ShortenedBusNameRecordsItsSubstitutionOncePerPin) {
  // Registration writes the alias line with the substituted name and no
  // substitution line; the writer's naming of each pin then gives one.
  reg("ADDRESS", "{1}");
  EXPECT_EQ(aliases(), crlf("BUSS = ADDRESS   SIGNAL = {1}   ALIAS = BB00$(1)\n"));
  for (int pin = 0; pin < 2; pin++) {
    // Fresh arrays on each turn, because plnetnam may change the names it is given.
    char b[] = "ADDRESS", sg[] = "{1}";
    std::string n;
    plnetnam(b, sg, &n);
    EXPECT_EQ(n, "BB00$(1)");
  }
  EXPECT_EQ(aliases(), crlf("BUSS = ADDRESS   SIGNAL = {1}   ALIAS = BB00$(1)\n"
                            "SIGNAL = {1}  ALIASNAME = (1)\nSIGNAL = {1}  ALIASNAME = (1)\n"));
  // The two kinds of notice are logged independently, each once: shortening at registration,
  // substitution at the first naming.
  EXPECT_EQ(logtext(), crlf("**** BUS/SIGNAL ALIASING\n     See X.ALS for changes\n"
                            "**** SPECIAL CHARACTER ALIASING\n     See X.ALS for changes\n"));
}

TEST_F(Plalias, BusNameOfFortyOrMoreIsNotRegistered) {
  // 39 characters fit a bus slot; 40 and more are refused and name no net.
  for (size_t len : {39u, 40u, 60u}) {
    // An empty table for every length makes the bus number 00 again and lets the slots in use be
    // counted from zero.
    plreset();
    // Larger than PLSYMSZ on purpose: the 60 characters and their null must fit here so that the
    // refusal comes from plalias.
    char b[64], sg[] = "1";
    std::memset(b, 'B', len);
    b[len] = '\0';
    plalias(b, sg);
    std::string n;
    plnetnam(b, sg, &n);
    EXPECT_EQ(n, len < 40 ? "BB00$001" : "?") << len;
    int used = 0;
    // A slot is in use when its name is not empty.
    for (const Plbus& bus : plbuses) used += bus.name[0] ? 1 : 0;
    EXPECT_EQ(used, len < 40 ? 1 : 0) << len;
  }
}

TEST_F(Plalias, ChangedSubstituteHoldsForTheProgram) {
  plsubtab[plsubidx('}')].subst = '>';
  EXPECT_EQ(net("", "{X}"), "(X>");
  // plreset clears the registered names but not the substitution table, so '}' still becomes '>'.
  plreset();
  EXPECT_EQ(net("", "{Y}"), "(Y>");
}

TEST_F(Plalias, BusTableProbesLinearlyAndHoldsOneHundred) {
  // "AB" and "BA" differ in hash; names of equal hash take the next slots.
  const int h = plhash("C0", 100);
  // The hash is passed in by the caller, so giving X the hash of C0 forces a collision. The
  // expected slot is taken modulo 100 because a hash of 99 goes on at slot 0.
  EXPECT_EQ(plbusadd(plbuses, "C0", h, 100), h);
  EXPECT_EQ(plbusadd(plbuses, "X", h, 100), (h + 1) % 100);
  EXPECT_EQ(plbusfnd(plbuses, "X", h, 100), (h + 1) % 100);
  // The search for Y starts at the same slot, passes the two names in use and ends without a
  // match.
  EXPECT_EQ(plbusfnd(plbuses, "Y", h, 100), -1);
  // C0 and X would otherwise take two of the hundred slots that the loop below fills.
  plreset();
  for (int i = 0; i < 100; i++) reg("B" + std::to_string(i), "1");
  // The hundredth bus still fits; the message comes only with the 101st, EXTRA.
  EXPECT_EQ(logtext(), "");
  EXPECT_EQ(net("B99", "1"), "B99$1");
  reg("EXTRA", "1");
  EXPECT_EQ(logtext(), crlf("**** Maximum # of busses (100) exceeded\n     EXTRA bus cannot be processed\n"));
  char b[] = "EXTRA", s[] = "1";
  std::string n;
  plnetnam(b, s, &n);
  EXPECT_EQ(n, "?");
}

TEST_F(Plalias, AliasListThatCannotBeCreatedIsReported) {
  // The directory does not exist, so the file cannot be created. The alias is given all the same,
  // and the usual notice follows the open error.
  pl.name[PLN_ALS] = "NODIR/X.ALS";
  EXPECT_EQ(net("", "TWELVECHARS1"), "SS000000");
  EXPECT_EQ(logtext(), crlf("**** Cannot open NODIR/X.ALS\n\n**** BUS/SIGNAL ALIASING\n    See NODIR/X.ALS for changes\n"));
}

}  // namespace
}  // namespace pltest

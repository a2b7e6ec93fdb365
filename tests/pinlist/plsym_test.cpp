// The pin-list reader: symbol blocks, DATA and PIN statements, gates sharing
// an instance, dropped components and the format errors.
#include "plfixture.h"

namespace pltest {
namespace {

// Feeds short pin-list texts to SYM through readpins() and checks the tables and the log it
// leaves. The result is nested: a bucket of plparts chains part entries, each entry chains its
// instances, and each instance chains its pins. find() and pins() walk those chains and turn one
// instance into strings, so a test can compare contents and order at once. Tests that need a
// cross-reference file run plrdxref() before readpins(), because the reader looks part types up in
// the entries already made. Many tests compare the whole log, so an unexpected message fails them
// too.
class Plsym : public Pltest {
 protected:
  // The base SetUp must run first: it enters the fresh directory and overwrites pl, which would
  // wipe the file names and the log handle set after it.
  void SetUp() override {
    Pltest::SetUp();
    names();
    openlog();
  }
  static const Plpart* find(const std::string& sym) {
    // The walk starts at the head of the bucket and stops at the first match, so of two entries
    // with the same name it returns the one nearer the head. The 100 must be the table size the
    // reader hashes with, or the wrong bucket is searched.
    for (const Plpart* p = plparts[plhash(sym.c_str(), 100)]; p; p = p->next)
      if (sym == p->sym) return p;
    return nullptr;
  }
  // The pins of an instance as "pin:bus:signal", or {"none"} without it.
  static std::vector<std::string> pins(const Plpart* part, const std::string& ref) {
    // A missing part gives a different answer from a missing instance, so a failed comparison
    // tells which lookup went wrong.
    if (!part) return {"no part"};
    for (const Plinst* in = part->inst; in; in = in->next) {
      // Only the first instance with this designator is rendered. A second one of the same name
      // would stay unseen here, so tests that care also check the next pointers.
      if (ref != in->ref) continue;
      std::vector<std::string> out;
      for (const Plpin* p = in->first; p; p = p->next)
        out.push_back(std::string(p->name) + ":" + p->bus + ":" + p->sig);
      return out;
    }
    return {"none"};
  }
};

TEST_F(Plsym, GatesOfOnePackageShareOneInstance) {
  // Both blocks end in one instance U12: the designator is upper-cased and its gate letter cut, so
  // u12b and U12A meet. In a PIN line the second field is the bus, the third the signal and the
  // seventh the pin, so PIN,ADDR,12,,,,4 becomes 4:ADDR:12. An empty bus field is stored as an
  // empty string, although the line reader delivers it as one blank.
  ASSERT_EQ(readpins("(SYM,NAND\n"
                     "DATA,2,u12b\n"
                     "DATA,3,7400\n"
                     "PIN,ADDR,12,,,,4\n"
                     "PIN,, CLK ,,,,5\n"
                     ")\n"
                     "(SYM,NAND\n"
                     "DATA,2,U12A\n"
                     "DATA,3,7400\n"
                     "PIN,,D,,,,1\n"
                     ")\n"),
            0);
  const Plpart* p = find("7400");
  ASSERT_NE(p, nullptr);
  // No cross-reference was read, so the reader made this entry itself and built the file name from
  // the part type.
  EXPECT_STREQ(p->prt, "7400.PRT");
  EXPECT_EQ(p->section, 1);
  EXPECT_EQ(pins(p, "U12"), (std::vector<std::string>{"4:ADDR:12", "5::CLK", "1::D"}));
  ASSERT_NE(p->inst, nullptr);
  // The second gate must not have made an instance of its own; pins() alone would not show that.
  EXPECT_EQ(p->inst->next, nullptr);
  EXPECT_EQ(pldropct, 0);
}

TEST_F(Plsym, LaterGateWithoutPinsKeepsThePinsOfEarlierGates) {
  // Gate B brings no pins but finds U1 already filled by gate A, so the check for an empty
  // instance has to look at the whole instance and not at the current block. U2 has no pins from
  // any block and goes without a message.
  ASSERT_EQ(readpins("(SYM,NAND\nDATA,2,U1A\nDATA,3,7400\nPIN,,A,,,,1\nPIN,,B,,,,2\n)\n"
                     "(SYM,NAND\nDATA,2,U1B\nDATA,3,7400\n)\n"
                     "(SYM,NAND\nDATA,2,U2A\nDATA,3,7400\n)\n"),
            0);
  const Plpart* p = find("7400");
  EXPECT_EQ(pins(p, "U1"), (std::vector<std::string>{"1::A", "2::B"}));
  EXPECT_EQ(pins(p, "U2"), (std::vector<std::string>{"none"}));  // empty: dropped silently
  EXPECT_EQ(logtext(), "");
}

TEST_F(Plsym, NoDigitInTheDesignatorMeansNoDesignator) {
  // The block has two good pins, yet without a digit in R it yields no instance.
  ASSERT_EQ(readpins("(SYM,RES\nDATA,2,R\nDATA,3,R10K\nPIN,,A,,,,1\nPIN,,B,,,,2\n)\n"), 0);
  EXPECT_EQ(logtext(), crlf("**** No reference designator for R10K\n     Component not processed\n"));
  // The test accepts either outcome for the part entry, absent or present without instances.
  const Plpart* p = find("R10K");
  EXPECT_TRUE(p == nullptr || p->inst == nullptr);
}

TEST_F(Plsym, IllegalPinNameDropsTheComponent) {
  // The blank seventh field of the second PIN line is the illegal name. It takes the whole of U1
  // with it, including pin 1 read before and pin 3 read after, and is reported once. U2 uses the
  // same part entry and must come through unharmed.
  ASSERT_EQ(readpins("(SYM,G\nDATA,2,U1\nDATA,3,7400\nPIN,,A,,,,1\nPIN,,B,,,, \nPIN,,C,,,,3\n)\n"
                     "(SYM,G\nDATA,2,U2\nDATA,3,7400\nPIN,,A,,,,1\n)\n"),
            0);
  EXPECT_EQ(logtext(), crlf("**** Illegal pin name for (7400)\n     Component not processed\n"));
  EXPECT_EQ(pldropct, 1);
  EXPECT_EQ(pins(find("7400"), "U1"), (std::vector<std::string>{"none"}));
  EXPECT_EQ(pins(find("7400"), "U2"), (std::vector<std::string>{"1::A"}));
}

TEST_F(Plsym, ADroppedInstanceIsMadeAnewByALaterGate) {
  // U1's instance, filled by gate A, goes with gate B's illegal pin; gate C
  // makes a new U1 whose pins repeat none of the dropped ones.
  ASSERT_EQ(readpins("(SYM,G\nDATA,2,U1A\nDATA,3,7400\nPIN,,A,,,,1\nPIN,,B,,,,2\n)\n"
                     "(SYM,G\nDATA,2,U1B\nDATA,3,7400\nPIN,,C,,,, \n)\n"
                     "(SYM,G\nDATA,2,U1C\nDATA,3,7400\nPIN,,D,,,,1\nPIN,,E,,,,2\nPIN,,F,,,,1\n)\n"),
            0);
  EXPECT_EQ(pldropct, 1);
  const Plpart* p = find("7400");
  // F repeats pin 1 of the new U1, so D stays and F is reported. Had pins of the dropped instance
  // survived, D and E would have been taken for repeats of A and B.
  EXPECT_EQ(pins(p, "U1"), (std::vector<std::string>{"1::D", "2::E"}));
  ASSERT_NE(p->inst, nullptr);
  EXPECT_EQ(p->inst->next, nullptr);
  EXPECT_EQ(logtext(), crlf("**** Illegal pin name for (7400)\n     Component not processed\n"
                            "**** Invalid common pin (1) for U1\n\n"));
  // Instances dropped from the tail, the middle and the head of the part's
  // list; the others keep their order (newest first).
  ASSERT_EQ(readpins("(SYM,G\nDATA,2,R1\nDATA,3,7400\nPIN,,A,,,,1\n)\n"
                     "(SYM,G\nDATA,2,R2\nDATA,3,7400\nPIN,,A,,,,1\n)\n"
                     "(SYM,G\nDATA,2,R3\nDATA,3,7400\nPIN,,A,,,,1\n)\n"
                     "(SYM,G\nDATA,2,R4\nDATA,3,7400\nPIN,,A,,,,1\n)\n"
                     "(SYM,G\nDATA,2,R1\nDATA,3,7400\nPIN,,B,,,,\n)\n"
                     "(SYM,G\nDATA,2,R3\nDATA,3,7400\nPIN,,B,,,,\n)\n"
                     "(SYM,G\nDATA,2,R4\nDATA,3,7400\nPIN,,B,,,,\n)\n"
                     "(SYM,G\nDATA,2,R5\nDATA,3,7400\nPIN,,A,,,,1\n)\n"),
            0);
  // The second text was read without a reset, so U1 is still in the list. New instances go to the
  // head: R4, R3, R2, R1, U1. Dropping R1, R3 and R4 leaves R2, U1, and R5 then goes in front.
  std::vector<std::string> refs;
  for (const Plinst* in = find("7400")->inst; in; in = in->next) {
    refs.push_back(in->ref);
    // For an instance with a successor this checks that the successor points back to it; for the
    // last one both sides are null and the check passes.
    EXPECT_EQ(in->next ? in->next->prev : nullptr, in->next ? in : nullptr);
  }
  EXPECT_EQ(refs, (std::vector<std::string>{"R5", "R2", "U1"}));
  EXPECT_EQ(find("7400")->inst->prev, nullptr);
  // A new translation finds nothing of the last one.
  plreset();
  // Pin 2 alone must appear: a U1 left from before the reset would still carry pins 1 and 2.
  ASSERT_EQ(readpins("(SYM,G\nDATA,2,U1A\nDATA,3,7400\nPIN,,G,,,,2\n)\n"), 0);
  EXPECT_EQ(pins(find("7400"), "U1"), (std::vector<std::string>{"2::G"}));
}

TEST_F(Plsym, APartTypeFindsItsNewestEntry) {
  // PARTS and DEFAULTS both name RES: the DEFAULTS entry, made last, is the
  // one a walk of the bucket meets first.
  put("SOLVIK.XRF", "PARTS\nRES A.PRT\nENDP\nDEFAULTS\nRES B.PRT\nENDD\n");
  ASSERT_EQ(plrdxref(), 0);
  ASSERT_EQ(readpins("(SYM,R\nDATA,2,R1\nDATA,3,RES\nPIN,,A,,,,1\n)\n"), 0);
  const Plpart* p = find("RES");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->prt, "B.PRT");
  EXPECT_EQ(pins(p, "R1"), (std::vector<std::string>{"1::A"}));
  ASSERT_NE(p->next, nullptr);
  // The instance hangs on the newer entry only; the older one remains in the bucket behind it,
  // unused by this pin list.
  EXPECT_EQ(p->next->inst, nullptr);
}

TEST_F(Plsym, RepeatedPinIsKeptOnceAndReportedUnlessCommon) {
  // The 7 after the file pattern makes pin 7 a common pin of DIP14, the kind that several gates
  // may name.
  put("SOLVIK.XRF", "PARTS\nDIP14 *.PRT 7\nENDP\n");
  ASSERT_EQ(plrdxref(), 0);
  ASSERT_EQ(readpins("(SYM,G\nDATA,2,U1\nDATA,3,DIP14\nPIN,,GND,,,,7\nPIN,,GND,,,,7\nPIN,,A,,,,1\nPIN,,B,,,,1\n)\n"),
            0);
  // Both repeated pins are stored once and the first signal wins, so B is lost for pin 1. Only pin
  // 1 is logged, since pin 7 is on the common list.
  EXPECT_EQ(pins(find("DIP14"), "U1"), (std::vector<std::string>{"7::GND", "1::A"}));
  EXPECT_EQ(logtext(), crlf("**** Invalid common pin (1) for U1\n\n"));
}

TEST_F(Plsym, UncommittedPowerPinsLoseTheirNets) {
  put("SOLVIK.XRF", "CFG\nUNCOMMIT\nENDCFG\nPARTS\nCPIN P/G 7,14\nDIP14\nENDC\nENDP\n");
  ASSERT_EQ(plrdxref(), 0);
  ASSERT_EQ(plcommit, 0);
  ASSERT_EQ(readpins("(SYM,G\nDATA,2,U1\nDATA,3,DIP14\nPIN,,GND,,,,7\nPIN,,VCC,,,,14\nPIN,,A,,,,1\n)\n"), 0);
  // Pins 7 and 14 stay in the instance with bus and signal emptied, so the writer still knows the
  // symbol named them; pin 1 is not in the P/G list and keeps its net.
  EXPECT_EQ(pins(find("DIP14"), "U1"), (std::vector<std::string>{"7::", "14::", "1::A"}));
}

TEST_F(Plsym, PartEntryByTypeThenDesignatorPrefixThenNew) {
  put("SOLVIK.XRF", "PARTS\n7400 DIP14.PRT\nENDP\nDEFAULTS\nR RES.PRT\nENDD\n");
  ASSERT_EQ(plrdxref(), 0);
  // Each block takes another route. U1 finds its type 7400. R5 has the unknown type 4K7 and falls
  // back to the entry for its prefix R. C1 has no DATA,3, so the first DATA,4 gives the type, the
  // second is ignored, and the extension of CAP.X is replaced to give CAP.PRT. J1 has no type at
  // all: it is logged but kept under an entry with an empty name.
  ASSERT_EQ(readpins("(SYM,A\nDATA,2,U1\nDATA,3,7400\nPIN,,A,,,,1\n)\n"
                     "(SYM,B\nDATA,2,R5\nDATA,3,4K7\nPIN,,A,,,,1\n)\n"
                     "(SYM,C\nDATA,2,C1\nDATA,4,CAP.X\nDATA,4,IGNORED\nPIN,,A,,,,1\n)\n"
                     "(SYM,D\nDATA,2,J1\nPIN,,A,,,,1\n)\n"),
            0);
  EXPECT_EQ(pins(find("7400"), "U1"), (std::vector<std::string>{"1::A"}));
  EXPECT_EQ(pins(find("R"), "R5"), (std::vector<std::string>{"1::A"}));
  ASSERT_NE(find("CAP.X"), nullptr);
  EXPECT_STREQ(find("CAP.X")->prt, "CAP.PRT");
  ASSERT_NE(find(""), nullptr);
  EXPECT_STREQ(find("")->prt, "");
  EXPECT_EQ(pins(find(""), "J1"), (std::vector<std::string>{"1::A"}));
  EXPECT_EQ(logtext(), crlf("**** No part type for symbol\nJ1\n"));
}

TEST_F(Plsym, EmbeddedBlankInPartType) {
  // The blank is reported but does not stop the reader, whose result is still 0.
  ASSERT_EQ(readpins("(SYM,A\nDATA,2,U1\nDATA,3,74 LS00\nPIN,,A,,,,1\n)\n"), 0);
  EXPECT_EQ(logtext(), crlf("**** Embedded blank in part type\n74 LS00 for symbol U1\n"));
}

TEST_F(Plsym, LongPinNamesKeepEightCharacters) {
  ASSERT_EQ(readpins("(SYM,A\nDATA,2,U1\nDATA,3,X\nPIN,,A,,,,abcdefghij\n)\n"), 0);
  EXPECT_EQ(pins(find("X"), "U1"), (std::vector<std::string>{"ABCDEFGH::A"}));
}

TEST_F(Plsym, FormatErrors) {
  struct Case {
    const char* text;
    const char* log;
  };
  // The first case has a PIN line before any DATA line; its echo in the log is rebuilt from the
  // tokens, which is why empty fields show as blanks. A PATH line marks a hierarchical design. The
  // last two cases never meet an upper-case (SYM, so an empty file and a lower-case one fail
  // alike.
  const Case cases[] = {
      {"(SYM,A\nPIN,,CLK,,,,1\n)\n",
       "**** Incompatible pinlist format (X.PIN)\n     DATA statement expected : See LOG file\nPIN, ,CLK, , , ,1\n"},
      {"PATH,SHEET1\n(SYM,A\nDATA,2,U1\n)\n", "**** Hierarchical design detected (X.PIN)\n     Execution terminated\n"},
      {"", "**** Incompatible pinlist format (X.PIN)\n     (SYM not found\n"},
      {"(sym,A\ndata,2,U1\npin,,A,,,,1\n)\n", "**** Incompatible pinlist format (X.PIN)\n     (SYM not found\n"},
  };
  for (const Case& c : cases) {
    plreset();
    if (pl.log) pffclose(pl.log);
    // Reopening for writing empties T.LOG, so each case is compared with its own messages only.
    openlog();
    EXPECT_EQ(readpins(c.text), -1) << c.text;
    EXPECT_EQ(logtext(), crlf(c.log)) << c.text;
  }
}

TEST_F(Plsym, EscAfterALineEndsTheProgram) {
  // The x waits ahead of Esc, so the check must read past other keys to find it. The abort leaves
  // through pfexit, which throws in these tests, and exitof() turns that into the status 0.
  pftestkeys("x<Esc>");
  EXPECT_EQ(exitof([this] { readpins("(SYM,A\nDATA,2,U1\nDATA,3,X\nPIN,,A,,,,1\n)\n"); }), 0);
  EXPECT_EQ(logtext(), crlf("**** Program Aborted by User\nExiting SOLVIK ...\n"));
}

}  // namespace
}  // namespace pltest

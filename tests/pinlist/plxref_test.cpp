// The cross-reference file: part entries, common pins, PATH and CFG blocks.
#include "plfixture.h"

namespace pltest {
namespace {

// Each test writes a cross-reference text, lets plrdxref read it and then looks at the tables it
// filled: plparts, plpaths, plsubtab, the grid steps and plcommit. These are globals, so a test
// that reads twice starts its second reading from what the first one left.
class Plxref : public Pltest {
 protected:
  void SetUp() override {
    Pltest::SetUp();
    names();
    openlog();
  }
  // The status is that of plrdxref: 0 once the text was read, even with reported lines in it, and
  // -1 when the file cannot be opened.
  int readxref(const std::string& text) {
    put("SOLVIK.XRF", text);
    return plrdxref();
  }
  // Symbols are stored in upper case, so an entry written as "conn" is found only as "CONN". The
  // first match in the bucket wins, and the older entry of the same name is reached through next.
  static const Plpart* find(const std::string& sym) {
    for (const Plpart* p = plparts[plhash(sym.c_str(), 100)]; p; p = p->next)
      if (sym == p->sym) return p;
    return nullptr;
  }
  // "name/flag" of each common pin, in list order.
  static std::vector<std::string> cpins(const Plpart* p) {
    // A null entry gives an empty list, just as an entry without common pins does.
    std::vector<std::string> out;
    for (const Plcpin* c = p ? p->cpin : nullptr; c; c = c->next)
      out.push_back(std::string(c->name) + "/" + std::to_string(c->flag));
    return out;
  }
};

TEST_F(Plxref, EntryLinesMakePartEntries) {
  // Lower case is folded and a part name without an extension gets ".PRT". A symbol standing alone
  // names its own part file, and "*.PRT" takes the symbol as the base, so DIP14 gives DIP14.PRT.
  ASSERT_EQ(readxref("PARTS\n"
                     "R10K RES.PRT\n"
                     "74LS00\n"
                     "DIP14 *.PRT 7, 14\n"
                     "conn edge\n"
                     "DIP16 DIP16.PRT P/G 8,16\n"
                     "SIP 1,2\n"
                     "ENDP\n"
                     "DEFAULTS\n"
                     "R RESISTOR.PRT\n"
                     "ENDD\n"),
            0);
  struct Case {
    const char* sym;
    const char* prt;
    int section;
    std::vector<std::string> pins;
  };
  // Pins are expected last one first: "7, 14" is listed as 14, 7. P/G before the numbers turns the
  // flag of each from 0 to 1. Section is 0 for PARTS and 1 for DEFAULTS.
  const Case cases[] = {
      {"R10K", "RES.PRT", 0, {}},
      {"74LS00", "74LS00.PRT", 0, {}},
      {"DIP14", "DIP14.PRT", 0, {"14/0", "7/0"}},
      {"CONN", "EDGE.PRT", 0, {}},
      {"DIP16", "DIP16.PRT", 0, {"16/1", "8/1"}},
      {"SIP", "1,2.PRT", 0, {}},  // the second token is always the part file
      {"R", "RESISTOR.PRT", 1, {}},
  };
  for (const Case& c : cases) {
    const Plpart* p = find(c.sym);
    ASSERT_NE(p, nullptr) << c.sym;
    EXPECT_STREQ(p->prt, c.prt) << c.sym;
    EXPECT_EQ(p->section, c.section) << c.sym;
    EXPECT_EQ(cpins(p), c.pins) << c.sym;
  }
  EXPECT_EQ(pl.xrf, nullptr);
}

TEST_F(Plxref, LongestNamesKeepTheirExtension) {
  // Names are cut at 39 characters. The 40-character symbol loses its X and so falls together with
  // the second entry, and the 45 P's become 39 plus ".PRT", 43 characters in all.
  const std::string s39(39, 'S'), p45(45, 'P');
  ASSERT_EQ(readxref("PARTS\n" + s39 + "X " + p45 + "\n" + s39 + "\nENDP\n"), 0);
  const Plpart* p = find(s39);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->prt), s39 + ".PRT");  // the later entry of the two is found first
  ASSERT_NE(p->next, nullptr);
  EXPECT_EQ(std::string(p->next->prt), std::string(39, 'P') + ".PRT");
}

TEST_F(Plxref, CpinListAppliesUntilEndc) {
  // The list needs no ENDC before ENDP: the second CPIN is still open when the section closes, and
  // B1 has its pins.
  ASSERT_EQ(readxref("PARTS\n"
                     "CPIN P/G 7, 14\n"
                     "A7400\n"
                     "A7402 *.PRT 3\n"
                     "A7404\n"
                     "ENDC\n"
                     "A7408\n"
                     "CPIN 5,6\n"
                     "B1\n"
                     "ENDP\n"
                     "C1\n"),
            0);
  for (const char* s : {"A7400", "A7404"}) EXPECT_EQ(cpins(find(s)), (std::vector<std::string>{"14/1", "7/1"})) << s;
  // An entry's own pins are kept beside those of the list, each with its own flag: 14 and 7 carry
  // the P/G mark, the 3 from the entry line does not.
  EXPECT_EQ(cpins(find("A7402")), (std::vector<std::string>{"14/1", "7/1", "3/0"}));
  EXPECT_TRUE(cpins(find("A7408")).empty());
  EXPECT_EQ(cpins(find("B1")), (std::vector<std::string>{"6/0", "5/0"}));
  EXPECT_EQ(find("C1"), nullptr);  // after ENDP, outside any section
}

TEST_F(Plxref, CpinWithoutPinsIsReported) {
  // A bare CPIN is only logged. The reading goes on and still returns 0.
  ASSERT_EQ(readxref("PARTS\nCPIN\nA1\nENDP\n"), 0);
  EXPECT_NE(logtext().find(crlf("**** No common pin after keyword CPIN\n\n")), std::string::npos);
  EXPECT_TRUE(cpins(find("A1")).empty());
}

TEST_F(Plxref, DefaultsBeforePartsAreFoundBySecondPassFromTheStart) {
  // With the sections in this order, a reader that looked for DEFAULTS only behind ENDP would miss
  // the entry for U.
  ASSERT_EQ(readxref("DEFAULTS\nU GATE.PRT\nENDD\nPARTS\nR10K RES.PRT\nENDP\n"), 0);
  ASSERT_NE(find("U"), nullptr);
  EXPECT_EQ(find("U")->section, 1);
  ASSERT_NE(find("R10K"), nullptr);
  EXPECT_EQ(find("R10K")->section, 0);
}

TEST_F(Plxref, ContinuationLinesAndComments) {
  ASSERT_EQ(readxref("% head comment\n"
                     "PAR#\n"
                     "TS\n"  // '#' continues in a head: "PAR" and "TS" are two tokens
                     "PARTS % the section\n"
                     "DIP14 *.PRT 1, +\n"
                     " 2 % cut here, 3\n"
                     "ENDP\n"),
            0);
  // The comma and '+' join the next line to the list, and '%' cuts that line before the 3, so pins
  // 1 and 2 are left.
  EXPECT_EQ(cpins(find("DIP14")), (std::vector<std::string>{"2/0", "1/0"}));
}

TEST_F(Plxref, CfgLinesInTheirOrder) {
  // The commit line comes first, then the grid, then the substitutions. The second GRID and the
  // late UNCOMMIT have no effect, while CHARSUB may be repeated.
  ASSERT_EQ(readxref("CFG\n"
                     "  commit\n"
                     "GRID 200 100\n"
                     "GRID 5 5\n"
                     "CHARSUB } >\n"
                     "CHARSUB % &\n"
                     "UNCOMMIT\n"
                     "ENDCFG\n"
                     "PARTS\nENDP\n"),
            0);
  EXPECT_EQ(plcommit, 1);
  EXPECT_EQ(plgridx, 200);
  EXPECT_EQ(plgridy, 100);
  EXPECT_EQ(plsubtab[2].subst, '>');
  EXPECT_EQ(plsubtab[0].subst, '&');  // '%' is no comment in a CFG block
}

TEST_F(Plxref, GridBeforeCommitMakesCommitIgnored) {
  // NOGRID sets the step to 0 and also closes the place for a commit line, so the UNCOMMIT after
  // it leaves plcommit at 1.
  ASSERT_EQ(readxref("CFG\nNOGRID\nUNCOMMIT\nENDCFG\n"), 0);
  EXPECT_EQ(plcommit, 1);
  EXPECT_EQ(plgridx, 0);
  // Set again so that the 0 expected below can only come from the second reading.
  plcommit = 1;
  ASSERT_EQ(readxref("CFG\nUNCOMMIT\nGRID\nENDCFG\n"), 0);
  EXPECT_EQ(plcommit, 0);
  EXPECT_EQ(plgridx, 0);  // GRID without numbers leaves the steps
}

TEST_F(Plxref, CharsubOfAReservedSubstituteOrTooFewWordsIsIgnored) {
  // Three lines name a substitute that is itself reserved and one has no substitute. The
  // expectations below show the default of each of the four characters still in place.
  ASSERT_EQ(readxref("CFG\nCHARSUB { }\nCHARSUB [\nCHARSUB ] [\nCHARSUB } ]\nENDCFG\n"), 0);
  EXPECT_EQ(plsubtab[1].subst, '(');
  EXPECT_EQ(plsubtab[3].subst, '(');
  EXPECT_EQ(plsubtab[4].subst, ')');
  EXPECT_EQ(plsubtab[2].subst, ')');
  // No substitute may be a reserved character, or replacing one would put another into the output.
  for (const Plsubst& s : plsubtab)
    for (const Plsubst& r : plsubtab) EXPECT_NE(s.subst, r.reserved);
}

TEST_F(Plxref, PathDirectoriesInOrderOnceEach) {
  const std::string longdir(45, 'D');
  ASSERT_EQ(readxref("PATH\n"
                     "c:\\parts; d:\\lib%x\n"
                     "\n" +
                     longdir + ";E:\\LAST ENDPATH F:\\NOT\n"
                     "PARTS\nENDP\n"),
            0);
  // Directories are folded to upper case and cut to 39 characters, and '%' is part of a name here.
  // ENDPATH counts in the middle of a line too, so F:\NOT is left out.
  EXPECT_EQ(plpaths, (std::vector<std::string>{"C:\\PARTS", "D:\\LIB%X", std::string(39, 'D'), "E:\\LAST"}));
  // A second translation reading the same file adds nothing.
  TABUTL();
  ASSERT_EQ(plrdxref(), 0);
  // Appending the same four directories again would make this 8.
  EXPECT_EQ(plpaths.size(), 4u);
}

TEST_F(Plxref, MissingFileIsReportedAndNothingRead) {
  names("X.PIN", "NONE.XRF");
  EXPECT_EQ(plrdxref(), -1);
  EXPECT_EQ(logtext(), crlf("**** Cannot open NONE.XRF\n\n"));
}

TEST_F(Plxref, FileWithoutSectionsGivesNoEntries) {
  ASSERT_EQ(readxref("R10K RES.PRT\nSOMETHING ELSE\n"), 0);
  for (const Plpart* p : plparts) EXPECT_EQ(p, nullptr);
}

TEST_F(Plxref, EscWaitingEndsTheProgram) {
  // The key has to be waiting before the reading starts. plrdxref then ends the program instead of
  // returning, which is why the call goes through exitof.
  pftestkeys("<Esc>");
  put("SOLVIK.XRF", "PARTS\nR1 R.PRT\nENDP\n");
  EXPECT_EQ(exitof([] { plrdxref(); }), 0);
  EXPECT_EQ(logtext(), crlf("**** Program Aborted by User\nExiting SOLVIK ...\n"));
}

}  // namespace
}  // namespace pltest

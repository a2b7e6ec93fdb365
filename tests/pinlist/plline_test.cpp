// The logical-line reader: tokens, comments, continuations, line ends.
#include "plfixture.h"

namespace pltest {
namespace {

using Lines = std::vector<std::vector<std::string>>;

class Plline : public Pltest {
 protected:
  // Every logical line of a text, read with the given characters; the last
  // entry is what the end of the file handed back (often empty).
  Lines readall(const std::string& text, char comment, char cont, char sep, std::vector<int>* results = nullptr) {
    put("L.TXT", text);
    Pfile* f = pffopen("L.TXT", "rt");
    Lines out;
    for (;;) {
      Pltok* toks = nullptr;
      int n = 0;
      const int r = plrdline(f, &toks, &n, comment, cont, sep);
      if (results) results->push_back(r);
      std::vector<std::string> t = pltokens(toks);
      EXPECT_EQ(static_cast<int>(t.size()), n);
      plfretok(toks);
      out.push_back(t);
      if (r != 1) break;
    }
    pffclose(f);
    return out;
  }
};

TEST_F(Plline, TokensAreTrimmedAndAnEmptyTokenIsOneBlank) {
  const Lines l = readall("PIN, ADDR ,12,,,,7\n", '@', '#', ',');
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], (std::vector<std::string>{"PIN", "ADDR", "12", " ", " ", " ", "7"}));
  EXPECT_TRUE(l[1].empty());
}

TEST_F(Plline, CommentsBlankLinesAndBlankSeparators) {
  const Lines l = readall("   \n% all comment\nR10K   RES.PRT % the rest\n\n74LS00\n", '%', '+', ' ');
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], (std::vector<std::string>{"R10K", "RES.PRT"}));
  EXPECT_EQ(l[1], (std::vector<std::string>{"74LS00"}));
}

TEST_F(Plline, ContinuationJoinsPhysicalLines) {
  // Blank separator: "+" at the end goes on with the next line.
  Lines l = readall("DIP14 *.PRT 1, +\n   2, 3\nNEXT\n", '%', '+', ' ');
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], (std::vector<std::string>{"DIP14", "*.PRT", "1,", "2,", "3"}));
  EXPECT_EQ(l[1], (std::vector<std::string>{"NEXT"}));
  // Comma separator: the continuation becomes a separator; a comma before it
  // leaves an empty field.
  l = readall("PIN,A#\nB,C\nPIN,D,#\nE\n", '@', '#', ',');
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], (std::vector<std::string>{"PIN", "A", "B", "C"}));
  EXPECT_EQ(l[1], (std::vector<std::string>{"PIN", "D", " ", "E"}));
}

TEST_F(Plline, ContinuationInsideALineIsAnOrdinaryCharacter) {
  const Lines l = readall("PIN,,RESET#,,,,1\n", '@', '#', ',');
  EXPECT_EQ(l[0], (std::vector<std::string>{"PIN", " ", "RESET#", " ", " ", " ", "1"}));
}

TEST_F(Plline, LastLineWithoutLineEndKeepsAllItsCharacters) {
  std::vector<int> results;
  const Lines l = readall("PARTS\nENDD", '%', '+', ' ', &results);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], (std::vector<std::string>{"ENDD"}));
  EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
}

TEST_F(Plline, CrLfAndLfReadAlike) {
  const std::string text = "A B\nC + \nD\n";
  EXPECT_EQ(readall(text, '%', '+', ' '), readall(crlf(text), '%', '+', ' '));
}

TEST_F(Plline, LongLinesAndLongTokensLoseNothing) {
  std::string longtok(150, 'Q');
  std::string line;
  for (int i = 0; i < 40; i++) line += "T" + std::to_string(i) + " ";
  line += longtok + " END";
  const Lines l = readall(line + "\n", '%', '+', ' ');
  ASSERT_EQ(l[0].size(), 42u);
  EXPECT_EQ(l[0][0], "T0");
  EXPECT_EQ(l[0][39], "T39");
  EXPECT_EQ(l[0][40], longtok);
  EXPECT_EQ(l[0][41], "END");
}

TEST_F(Plline, TokensFillChainedBlocksOfOneHundredBytes) {
  // 30 tokens of 9 characters (10 bytes each with the NUL): 9 fit a block
  // beside its end mark, so the line takes four blocks.
  std::string line;
  for (int i = 0; i < 30; i++) line += "ABCDEFGH" + std::string(1, static_cast<char>('A' + i % 26)) + " ";
  put("L.TXT", line + "\n");
  Pfile* f = pffopen("L.TXT", "rt");
  Pltok* toks = nullptr;
  int n = 0;
  ASSERT_EQ(plrdline(f, &toks, &n, '%', '+', ' '), 1);
  EXPECT_EQ(n, 30);
  int blocks = 0;
  for (const Pltok* b = toks; b; b = b->next) {
    blocks++;
    EXPECT_EQ(b->size, 100u);
    EXPECT_LT(b->used, b->size);
  }
  EXPECT_EQ(blocks, 4);
  EXPECT_EQ(plfretok(toks), 1);
  pffclose(f);
}

TEST_F(Plline, EndOfFileInAContinuedLineHandsBackItsTokens) {
  std::vector<int> results;
  const Lines l = readall("A B +\n", '%', '+', ' ', &results);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0], (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(results, (std::vector<int>{0}));
}

TEST_F(Plline, AllocationFailureGivesMinusOne) {
  put("L.TXT", "A B C\n");
  Pfile* f = pffopen("L.TXT", "rt");
  Pltok* toks = nullptr;
  int n = 0;
  pftestfailalloc(0);
  EXPECT_EQ(plrdline(f, &toks, &n, '%', '+', ' '), -1);
  pftestfailalloc(-1);
  EXPECT_EQ(toks, nullptr);
  pffclose(f);
}

}  // namespace
}  // namespace pltest

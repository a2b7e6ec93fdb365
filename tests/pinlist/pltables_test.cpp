// Hash, bounded copies, designator prefixes, numbers and common-pin flags.
#include <cstring>

#include "plfixture.h"

namespace pltest {
namespace {

// Checks the small helpers under the reader and the writer: hashing, bounded copies, designator
// splitting, number parsing, common-pin lists and the string pool. The helpers that depend only on
// their arguments, or on the default substitution order, are tested without a fixture, mostly from
// tables of inputs and results. The Pltables tests use the fixture, because they change the part
// table, the pool or the log and need these reset.
TEST(Plhash, SumsPositionTimesByteUnsigned) {
  struct Case {
    std::string name;
    int bucket;
  };
  // Positions count from 0, so a single character always hashes to 0 and AB gives 66 * 1. For R10K
  // the sum is 49 * 1 + 48 * 2 + 75 * 3 = 370, bucket 70. The sum keeps 16 unsigned bits before
  // the remainder is taken.
  const Case cases[] = {
      {"", 0},        {"A", 0},         {"AB", 66},   {"ABC", 0},   {"R10K", 70},
      {"74LS00", 85}, {"DIP14", 88},
      {std::string(30, 'Z'), 50},                  // 39150: negative as a signed 16-bit sum
      {std::string(40, '\xFF'), 92},               // 198900 wraps to 2292; bytes count unsigned
  };
  for (const Case& c : cases) EXPECT_EQ(plhash(c.name.c_str(), 100), c.bucket) << c.name;
  // Never negative, whatever the bytes.
  for (int len = 1; len < 80; len++) {
    const std::string s(static_cast<size_t>(len), static_cast<char>(0x80 + len));
    const int b = plhash(s.c_str(), 100);
    EXPECT_GE(b, 0);
    EXPECT_LT(b, 100);
  }
}

TEST(Plstrncp, CopiesAtMostNMinusOneAndTerminates) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // The result counts the terminating NUL: four characters and the NUL make 5. The x at index 5
  // shows that nothing is written past the limit.
  EXPECT_EQ(plstrncp(buf, "ABCDEFGHIJ", 5), 5);
  EXPECT_STREQ(buf, "ABCD");
  EXPECT_EQ(buf[5], 'x');
  EXPECT_EQ(plstrncp(buf, "AB", 5), 3);
  EXPECT_STREQ(buf, "AB");
  EXPECT_EQ(plstrncp(buf, "AB", 1), 1);
  EXPECT_STREQ(buf, "");
}

TEST(Plrefpfx, LetterPrefixOfAtMostThreeAndTheNumber) {
  struct Case {
    const char* ref;
    const char* prefix;
    int number;
  };
  // ABCD7 shows that the cut to three letters affects the prefix only: the fourth letter is
  // skipped and the number is still 7.
  const Case cases[] = {{"U12", "U", 12}, {"R1", "R", 1}, {"ABCD7", "ABC", 7}, {"SW3", "SW", 3}, {"7", "", 7}};
  for (const Case& c : cases) {
    char pfx[4];
    int n = -1;
    plrefpfx(c.ref, pfx, &n);
    EXPECT_STREQ(pfx, c.prefix) << c.ref;
    EXPECT_EQ(n, c.number) << c.ref;
  }
}

TEST(Platoi, ResultsAndValues) {
  struct Case {
    const char* text;
    int result;
    int value;
  };
  // Result 0 is success, -1 a value outside 16 signed bits, -2 a character that is no digit, and
  // -3 an empty or blank text. The value is compared only on success.
  const Case cases[] = {{"  -12", 0, -12}, {"\t7", 0, 7},      {"32767", 0, 32767}, {"-32768", 0, -32768},
                        {"32768", -1, 0},  {"99999", -1, 0},   {"1x", -2, 0},       {"", -3, 0},
                        {"   ", -3, 0}};
  for (const Case& c : cases) {
    int16_t v = 0;
    EXPECT_EQ(platoi(c.text, &v), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Plisnum, DigitsOnly) {
  EXPECT_TRUE(plisnum("0123"));
  EXPECT_FALSE(plisnum(""));
  EXPECT_FALSE(plisnum("12A"));
}

TEST(Plsubidx, ReservedCharactersAndTheRest) {
  EXPECT_EQ(plsubidx('%'), 0);
  EXPECT_EQ(plsubidx('{'), 1);
  EXPECT_EQ(plsubidx('}'), 2);
  EXPECT_EQ(plsubidx('['), 3);
  EXPECT_EQ(plsubidx(']'), 4);
  // Any other character gets 4 as well, the same index as the closing bracket, so a result of 4
  // alone does not prove that the character is reserved.
  EXPECT_EQ(plsubidx('X'), 4);
}

class Pltables : public Pltest {};

TEST_F(Pltables, CommonPinsGoToTheHeadUpperCasedAndCut) {
  Plpart* part = plnewprt("DIP14", "DIP14.PRT", 0);
  // The empty field between the two commas is skipped. Each name goes to the head, so the list
  // runs opposite to the text.
  plcpins(part, "7,,14,vcc,ABCDEFGHIJ", 1);
  std::vector<std::string> names;
  for (const Plcpin* c = part->cpin; c; c = c->next) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"ABCDEFGH", "VCC", "14", "7"}));
  EXPECT_EQ(plcpflag(part->cpin, "14"), 1);
  // A pin not on the list gives -1, which keeps it apart from a listed pin whose flag is 0.
  EXPECT_EQ(plcpflag(part->cpin, "15"), -1);
  plcpins(part, "1", 0);
  EXPECT_EQ(plcpflag(part->cpin, "1"), 0);
  EXPECT_EQ(plparts[plhash("DIP14", 100)], part);
}

TEST_F(Pltables, PoolPiecesHaveEvenLengthAndFillBlocks) {
  char* a = plpool(3);
  char* b = plpool(4);
  // The 3 bytes are rounded up to 4, so the two pieces take 8 bytes of the block.
  EXPECT_EQ(b - a, 4);
  char* c = plpool(994);  // does not fit the 992 bytes left of the block
  EXPECT_NE(c, b + 4);
  c[993] = 'x';
  TABUTL();
}

TEST_F(Pltables, AllocationFailureEndsTheProgramWithItsMessage) {
  openlog();
  pftestfailalloc(0);
  // The program ends with status 0 even on this abort, so only the log tells the failure.
  EXPECT_EQ(exitof([] { plnewprt("A", "A.PRT", 0); }), 0);
  pftestfailalloc(-1);
  const std::string log = logtext();
  EXPECT_NE(log.find(crlf("**** Memory allocation error\n     Program aborted\n")), std::string::npos);
  EXPECT_NE(log.find(crlf("Exiting SOLVIK ...\n")), std::string::npos);
}

}  // namespace
}  // namespace pltest

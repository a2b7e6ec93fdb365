// S-expression reader and writer: the token rules against a table of texts
// and trees, the writer's exact layout on disk, quoting that makes every
// written string read back as itself, the nesting cap, file results and the
// node operations.
#include "checker/sexpr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "checker/rules.h"
#include "chktmp.h"

namespace {

using chktest::crlf;

// The position in this string gives the role: list open, list close, quote, comment start, comment
// end, escape. It is not a printf format, so the two percent signs are two separate entries, and a
// comment both starts and ends with one.
const char* const kSyn = "()\"%%\\";

// A tree as compact text: lists in parentheses, i<int>, r<real>, s:<symbol>,
// q:<quoted string>, elements separated by one blank.
std::string show(const Sxnode* n) {
  // Both number cases share the buffer. Returning it builds a std::string, so no pointer to the
  // local array gets out.
  char buf[64];
  switch (sxtag(n)) {
    case SX_INT: std::snprintf(buf, sizeof buf, "i%d", n->v.i); return buf;
    case SX_REAL: std::snprintf(buf, sizeof buf, "r%.7g", static_cast<double>(n->v.r)); return buf;
    case SX_STR: return std::string(n->flags & SX_QUOTED ? "q:" : "s:") + n->v.s;
    case SX_LIST: {
      std::string s = "(";
      // The blank goes before an element unless it is the first, so an empty list shows as () and
      // no list ends in a stray blank.
      for (const Sxnode* e = n->v.l; e; e = e->next) s += (e == n->v.l ? "" : " ") + show(e);
      return s + ")";
    }
    case SX_NULL: return "<null>";
    default: return "?";
  }
}

// Holds bare pointers, so any std::string whose text is used in the table must outlive the loop
// over it.
struct Readcase {
  const char* text;  // input
  int rc;            // sxrdstr's result
  const char* tree;  // tree as show() prints it
};

// The result code and the tree are checked together, since a read that ends early (2) still hands
// back the part built so far, while a text with no list (1) gives a null tree.
TEST(SexprRead, TokenRulesTable) {
  const std::string a100(100, 'a');
  const std::string a79(79, 'a');
  // An atom keeps 79 characters and the rest of it is dropped, not turned into a second atom: 100
  // a's followed by next must give exactly two elements.
  const std::string long_atom = "(" + a100 + " next)";
  const std::string long_quoted = "(\"" + a100 + "\" next)";
  const std::string long_want = "(s:" + a79 + " s:next)";
  const std::string longq_want = "(q:" + a79 + " s:next)";
  // Two groups need arithmetic or care. Integers are kept in 16 bits, so 70000 becomes 70000 -
  // 65536 = 4464 and 32768 becomes -32768. A comment counts as one blank, so a%c%b splits into two
  // atoms, and inside quotes the comment %""% leaves a string of a single blank.
  const std::vector<Readcase> cases = {
      // structure
      {"", 1, "<null>"},
      {"   \n ", 1, "<null>"},
      {"x", 1, "<null>"},
      {")", 1, "<null>"},
      {"\"(a)\"", 1, "<null>"},
      {"(", 2, "()"},
      {"(a (b", 2, "(s:a (s:b))"},
      {"()", 0, "()"},
      {"(a)", 0, "(s:a)"},
      {"( a ( b ( c ) ) d )", 0, "(s:a (s:b (s:c)) s:d)"},
      {"(a)(b)", 0, "(s:a)"},
      {"(a\tb\rc\vd\fe\nf)", 0, "(s:a s:b s:c s:d s:e s:f)"},
      // comments and escapes
      {"(a %comment% b)", 0, "(s:a s:b)"},
      {"(a%c%b)", 0, "(s:a s:b)"},
      {"%lead% (a)", 0, "(s:a)"},
      {"(a %unterminated", 2, "(s:a)"},
      {"(a\\%b)", 0, "(s:a%b)"},
      {"(a\\\\b)", 0, "(s:a\\b)"},
      {"(a\\xb)", 0, "(s:axb)"},
      {"(a\\nb)", 0, "(s:a s:b)"},  // an escaped n is a newline, which ends an atom
      {"(\"a\\nb\")", 0, "(q:a\nb)"},
      {"(\\( a ))", 0, "((s:a))"},  // an escaped parenthesis still opens
      {"(a\\ b)", 0, "(s:a s:b)"},
      {"(\"x\"\\%y)", 0, "(q:x s:%y)"},  // pushed back after the escape rule
      // quoted strings
      {"(\"a b\")", 0, "(q:a b)"},
      {"(\"a\"\"b\")", 0, "(q:a\"b)"},
      {"(\"\"x\"\")", 0, "(q: s:x\"\")"},
      {"(\"\")", 0, "(q:)"},
      {"(\"%\"\"%\")", 0, "(q: )"},  // a comment inside quotes is still a comment
      {"(\"a\\%\")", 0, "(q:a%)"},
      {"(\"60\")", 0, "(q:60)"},
      {"(\"abc)", 2, "(q:abc))"},
      {"(\"a\"b)", 0, "(q:a s:b)"},
      // numbers
      {"(60)", 0, "(i60)"},
      {"(+7 -0 -12)", 0, "(i7 i0 i-12)"},
      {"(60.0 6.000e+01 6.0e1)", 0, "(r60 r60 r60)"},
      {"(.5 -0.25 1.5e-2)", 0, "(r0.5 r-0.25 r0.015)"},
      {"(1E5 1e5)", 0, "(r100000 r100000)"},
      {"(70000 -70000 32768 65536)", 0, "(i4464 i-4464 i-32768 i0)"},
      {"(0.99999 12.34567)", 0, "(r0.99999 r12.34567)"},
      {"(0.0000000001)", 0, "(r1e-10)"},
      {"(1. + - . 1e 1e+ .e5 E5 12ab 1.5x 0x10 1e5e)", 0,
       "(s:1. s:+ s:- s:. s:1e s:1e+ s:.e5 s:E5 s:12ab s:1.5x s:0x10 s:1e5e)"},
      // the 79-character cut
      {long_atom.c_str(), 0, long_want.c_str()},
      {long_quoted.c_str(), 0, longq_want.c_str()},
  };
  for (const Readcase& c : cases) {
    // A pointer that is neither null nor valid, so the <null> rows pass only if the reader itself
    // stores null.
    Sxnode* t = reinterpret_cast<Sxnode*>(1);
    EXPECT_EQ(sxrdstr(&t, c.text, kSyn), c.rc) << c.text;
    EXPECT_EQ(show(t), c.tree) << c.text;
    // Runs for failed reads too: partial trees belong to the caller, and freeing a null tree also
    // returns 0.
    EXPECT_EQ(sxfree(t), 0);
  }
}

TEST(SexprRead, FlagsAndTagsOfAtoms) {
  Sxnode* t = nullptr;
  ASSERT_EQ(sxrdstr(&t, "(a \"a\" 1 1.0)", kSyn), 0);
  const Sxnode* e = t->v.l;
  EXPECT_EQ(e->tag, SX_STR);
  EXPECT_EQ(e->flags, 0);
  EXPECT_EQ(e->next->tag, SX_STR);
  // The whole flags field is compared, so a quoted atom must carry this flag and no other. The tag
  // alone cannot tell a from "a", as both are SX_STR.
  EXPECT_EQ(e->next->flags, SX_QUOTED);
  EXPECT_EQ(e->next->next->tag, SX_INT);
  EXPECT_EQ(e->next->next->next->tag, SX_REAL);
  EXPECT_EQ(e->next->next->next->next, nullptr);
  sxfree(t);
}

TEST(SexprRead, FractionsKeepAllTheirDigits) {
  // A fraction gathered in 16 bits would wrap: 0.99999 came out as -0.31073.
  struct Case { const char* text; double want; };
  // The wrapped value in the comment above comes from 99999 - 2 * 65536 = -31073. The case
  // 2.5000000001 has ten fraction digits, more than 32 bits can hold as a whole number, and must
  // still round to 2.5.
  for (const Case c : {Case{"0.99999", 0.99999}, Case{"12.34567", 12.34567},
                       Case{"2.5000000001", 2.5}, Case{"5.300e+01", 53.0},
                       Case{"-1.234567e+03", -1234.567}}) {
    int16_t i;
    float r;
    ASSERT_EQ(sxnumber(c.text, &i, &r), SX_REAL) << c.text;
    // Compared without tolerance: the result must be the very float that the double value rounds
    // to.
    EXPECT_EQ(r, static_cast<float>(c.want)) << c.text;
  }
}

TEST(SexprRead, RealsDoNotWrapAtSixteenBits) {
  // Only integers wrap; a real's integer part and exponent are taken whole
  // (in 16 bits "40000.0" read as -25536 and "-32768.0" as +32768).
  const float fmax = std::numeric_limits<float>::max();
  struct Case { const char* text; float want; };
  // The exponents are picked for where 16 bits would mislead: 1e65536 would wrap to 1e0 and read
  // as 1, and 1e32768 would turn negative and read as 0. Too large a value is held at the largest
  // float with its sign kept, and too small a one becomes 0.
  for (const Case c : {Case{"40000.0", 40000.0f}, Case{"-32768.0", -32768.0f},
                       Case{"-40000.5", -40000.5f}, Case{"70000.5", 70000.5f},
                       Case{"123456789.0", 123456789.0f}, Case{"65536e0", 65536.0f},
                       Case{"1e32768", fmax}, Case{"1e40000", fmax}, Case{"1e65536", fmax},
                       Case{"-1e99999999", -fmax}, Case{"1e-40000", 0.0f},
                       Case{"1e-65536", 0.0f}}) {
    int16_t i;
    float r;
    ASSERT_EQ(sxnumber(c.text, &i, &r), SX_REAL) << c.text;
    EXPECT_EQ(r, c.want) << c.text;
  }
}

TEST(SexprRead, WrittenRulesValuesReadBackExactly) {
  // Every whole value the editor can store, written as the rules file writes
  // it, reads back as the same whole number.
  for (int v = 0; v <= 9000; ++v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", static_cast<double>(static_cast<float>(v)));
    int16_t i;
    float r;
    ASSERT_EQ(sxnumber(text, &i, &r), SX_REAL) << text;
    ASSERT_EQ(r, static_cast<float>(v)) << text;
  }
}

TEST(SexprRead, HugeNumbersStayDefined) {
  int16_t i;
  float r;
  const float fmax = std::numeric_limits<float>::max();
  ASSERT_EQ(sxnumber("1e300", &i, &r), SX_REAL);
  EXPECT_EQ(r, fmax);
  // Just past the float range, which ends near 3.4e38, so this tests the limit itself where 1e300
  // is far beyond it.
  ASSERT_EQ(sxnumber("-1e39", &i, &r), SX_REAL);
  EXPECT_EQ(r, -fmax);
  // The largest real as the writer puts it out reads back as itself.
  char text[32];
  // Rounding to four digits gives 3.403e+38, slightly more than the largest float, so it reads
  // back right only because the reader holds large values at that limit.
  std::snprintf(text, sizeof text, "%.3e", static_cast<double>(fmax));
  ASSERT_EQ(sxnumber(text, &i, &r), SX_REAL);
  EXPECT_EQ(r, fmax);
  // Zero must win over the huge exponent. Scaling by an infinite power of ten would give
  // not-a-number instead.
  ASSERT_EQ(sxnumber("0e99999", &i, &r), SX_REAL);
  EXPECT_EQ(r, 0.0f);
  ASSERT_EQ(sxnumber("1e-400", &i, &r), SX_REAL);
  EXPECT_EQ(r, 0.0f);
  // Far more digits than any built-in integer type can hold. The nearest float to the value is
  // 1.0. The 79-character cut does not come into it, as sxnumber is called directly.
  const std::string digits(78, '9');
  ASSERT_EQ(sxnumber(("0." + digits).c_str(), &i, &r), SX_REAL);
  EXPECT_EQ(r, 1.0f);
}

TEST(SexprRead, NestingIsCapped) {
  // Thousands of open parentheses read as malformed, without deep recursion.
  const std::string deep(100000, '(');
  Sxnode* t = nullptr;
  EXPECT_EQ(sxrdstr(&t, deep.c_str(), kSyn), SX_EARLY);
  EXPECT_EQ(sxfree(t), 0);
  // Every parenthesis is closed here, so the result can only come from the depth, not from text
  // that ran out.
  const std::string closed = std::string(5000, '(') + std::string(5000, ')');
  EXPECT_EQ(sxrdstr(&t, closed.c_str(), kSyn), SX_EARLY);
  sxfree(t);
  // 101 levels are one too many.
  const std::string over = std::string(101, '(') + "x" + std::string(101, ')');
  EXPECT_EQ(sxrdstr(&t, over.c_str(), kSyn), SX_EARLY);
  sxfree(t);
  // The deepest tree the cap allows, 100 levels, still reads.
  ASSERT_EQ(SX_MAXDEPTH, 100);
  const std::string ok = std::string(SX_MAXDEPTH, '(') + "x" + std::string(SX_MAXDEPTH, ')');
  ASSERT_EQ(sxrdstr(&t, ok.c_str(), kSyn), SX_OK);
  int depth = 0;
  // Follows the first element downwards and stops at the atom x, so it counts list levels only.
  for (const Sxnode* n = t; sxtag(n) == SX_LIST; n = n->v.l) ++depth;
  EXPECT_EQ(depth, SX_MAXDEPTH);
  sxfree(t);
}

TEST(SexprRead, OtherSyntaxCharacters) {
  Sxnode* t = nullptr;
  // The same six roles as in kSyn with other characters: square brackets for lists, ' for quotes,
  // # at both ends of a comment, ! for the escape. The comment #x# vanishes, while !# gives an
  // atom made of a plain #.
  ASSERT_EQ(sxrdstr(&t, "[a 'b c' #x# !#]", "[]'##!"), 0);
  EXPECT_EQ(show(t), "(s:a q:b c s:#)");
  sxfree(t);
}

TEST(SexprRead, OutOfMemoryGivesMinusThree) {
  const char* text = "(a (b 1 2.5) \"q\")";
  bool sawnomem = false;
  // Lets n allocations through and fails from there on, one more each round, so every allocation
  // the read makes gets its turn to fail. The loop ends at the first round that succeeds; 40 is
  // only a bound against never getting there.
  for (long n = 0; n < 40; ++n) {
    pftestfailalloc(n);
    Sxnode* t = nullptr;
    const int rc = sxrdstr(&t, text, kSyn);
    // Switched off at once so the forced failure covers the read alone and not the checks, the
    // freeing or other tests.
    pftestfailalloc(-1);
    ASSERT_TRUE(rc == SX_OK || rc == SX_NOMEM) << n;
    if (rc == SX_NOMEM) sawnomem = true;
    if (rc == SX_OK) {
      EXPECT_EQ(show(t), "(s:a (s:b i1 r2.5) q:q)");
      // Guards the test itself: if the failure hook did nothing, the first round would succeed and
      // no failure would ever have been tried.
      EXPECT_TRUE(sawnomem);
      sxfree(t);
      return;
    }
    EXPECT_EQ(sxfree(t), 0);  // the part built so far
  }
  FAIL() << "never succeeded";
}

struct SexprFile : chktest::Chktmp {};

TEST_F(SexprFile, ResultsOfTheFileReader) {
  Sxnode* t = nullptr;
  EXPECT_EQ(sxrdfile(&t, "none.rul", kSyn), SX_NOOPEN);
  EXPECT_EQ(t, nullptr);
  put("empty.rul", "");
  // Nothing is freed after this result, because a text without a list leaves no tree.
  EXPECT_EQ(sxrdfile(&t, "empty.rul", kSyn), SX_NOTLIST);
  put("open.rul", "(");
  EXPECT_EQ(sxrdfile(&t, "open.rul", kSyn), SX_EARLY);
  sxfree(t);
  put("crlf.rul", "( a\r\n  ( b 1 )\r\n)\r\n");
  ASSERT_EQ(sxrdfile(&t, "crlf.rul", kSyn), SX_OK);
  EXPECT_EQ(show(t), "(s:a (s:b i1))");
  sxfree(t);
  put("quoted.rul", "(\"a\r\nb\")");  // text mode turns CR LF into one newline
  ASSERT_EQ(sxrdfile(&t, "quoted.rul", kSyn), SX_OK);
  EXPECT_EQ(show(t), "(q:a\nb)");
  sxfree(t);
  put("ctrlz.rul", "(a)\x1a(b");  // Ctrl-Z ends a text file
  // This is the file that proves the cut: the list is still open at Ctrl-Z. The one before would
  // read well anyway, as reading stops after the first complete list. The blank after \x1a is
  // needed, since b is a hex digit and would join the escape.
  put("ctrlz2.rul", "(a\x1a b)");
  ASSERT_EQ(sxrdfile(&t, "ctrlz.rul", kSyn), SX_OK);
  sxfree(t);
  EXPECT_EQ(sxrdfile(&t, "ctrlz2.rul", kSyn), SX_EARLY);
  sxfree(t);
  // The file is stored in capitals and opened in small letters, so the lookup of names must ignore
  // case.
  put("UPPER.RUL", "(u)");
  ASSERT_EQ(sxrdfile(&t, "upper.rul", kSyn), SX_OK);
  EXPECT_EQ(show(t), "(s:u)");
  sxfree(t);
}

TEST_F(SexprFile, WriterLayoutIsExact) {
  Sxnode* t = nullptr;
  ASSERT_EQ(sxrdstr(&t,
                    "(KravoRules (RulesSets (orva (LinesAreWire FALSE) (PadSize 60.0))))",
                    kSyn),
            0);
  // The first two characters of the format are the parentheses to write. All that follows is the
  // printf format for reals, including its last blank, which is what separates a real from the
  // next item.
  ASSERT_EQ(sxwrfile("out.rul", t, "()%.3e "), 0);
  sxfree(t);
  // Compared byte for byte after crlf turns the line ends into CR LF. A sub-list after an atom
  // starts a new line, three blanks deeper; a list holding sub-lists closes on a line of its own,
  // and nothing follows the last parenthesis.
  EXPECT_EQ(get("out.rul"), crlf("( KravoRules \n"
                                 "   ( RulesSets \n"
                                 "      ( orva \n"
                                 "         ( LinesAreWire FALSE )\n"
                                 "         ( PadSize 6.000e+01 )\n"
                                 "      )\n"
                                 "   )\n"
                                 ")"));
}

TEST_F(SexprFile, WriterAtomForms) {
  struct Case { const char* text; const char* fmt; const char* out; };
  // The [ 2.5|] case shows that the tail of the format is printed with the real. In ((())) a
  // sub-list that comes first stays on its parent's line, and in (a (b) c) an atom after a
  // sub-list gets its own indented line.
  for (const Case c : {
           Case{"()", "()%.3e ", "( )"},
           Case{"(a 1 -2 2.5 \"q\")", "()%.3e ", "( a 1 -2 2.500e+00 \"q\" )"},
           Case{"(2.5)", "()%.2e ", "( 2.50e+00 )"},
           Case{"(2.5)", "[]%g|", "[ 2.5|]"},
           Case{"(a (b) c)", "()%.3e ", "( a \n   ( b )\n   c \n)"},
           Case{"((()))", "()%.3e ", "( ( ( )\n   )\n)"},
       }) {
    Sxnode* t = nullptr;
    ASSERT_EQ(sxrdstr(&t, c.text, kSyn), 0) << c.text;
    ASSERT_EQ(sxwrfile("f.txt", t, c.fmt), 0);
    EXPECT_EQ(get("f.txt"), crlf(c.out)) << c.text;
    sxfree(t);
  }
  // A pointer, an empty node and an unknown tag.
  Sxnode* l = sxnewlst();
  Sxnode* p = sxnew();
  p->tag = SX_PTR;
  p->v.p = reinterpret_cast<void*>(uintptr_t{1234});
  Sxnode* e = sxnew();
  Sxnode* u = sxnew();
  u->tag = 9;
  sxinsert(l, nullptr, p);
  sxinsert(l, nullptr, e);
  sxinsert(l, nullptr, u);
  ASSERT_EQ(sxwrfile("f.txt", l, "()%.3e "), 0);
  EXPECT_EQ(get("f.txt"), "( **POINTER:1234** **UNKNOWN-TAG:5** **UNKNOWN-TAG:9** )");
  // The made-up tag is taken back before freeing, so sxfree meets only tags that exist.
  u->tag = SX_EMPTY;
  sxfree(l);
}

TEST_F(SexprFile, WrittenStringsReadBackAsThemselves) {
  // Each text would change if written bare or with too little quoting: 12 would come back as an
  // integer, a b as two atoms, 50% would open a comment, and the empty string would vanish.
  const std::vector<std::string> texts = {
      "plain", "12",  "1E5",  "0.5",    "-3",    ".5",     "+",       "1.",     "a b",
      "50%",   "%",   "a\\b", "\\",     "say \"hi\"", "\"", "(x)", ")",       "(",
      "",      "a\nb", "tab\there", "cr\rx", "\"\"x\"\"", "%c%", "a\\%b", "n\\n",
  };
  Sxnode* l = sxnewlst();
  Sxnode* last = nullptr;
  for (const std::string& s : texts) {
    Sxnode* n = sxnewsym(s.c_str());
    // Passing the previous node appends after it. On the first round last is null, which links at
    // the front of the still empty list.
    sxlink(l, last, n);
    last = n;
  }
  ASSERT_EQ(sxwrfile("names.txt", l, "()%.3e "), 0);
  Sxnode* back = nullptr;
  ASSERT_EQ(sxrdfile(&back, "names.txt", kSyn), 0) << get("names.txt");
  const int16_t exact = 0;
  // Equality ignores whether a string was quoted, so the quotes added by the writer do not count
  // as a difference. The walk below then checks every tag and text against the source table.
  EXPECT_TRUE(sxequal(l, back, &exact)) << get("names.txt");
  const Sxnode* e = back->v.l;
  for (const std::string& s : texts) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tag, SX_STR) << s;
    EXPECT_EQ(std::string(e->v.s), s);
    e = e->next;
  }
  EXPECT_EQ(e, nullptr);
  sxfree(l);
  sxfree(back);
}

TEST_F(SexprFile, QuotingOnlyWhereNeeded) {
  struct Case { const char* name; const char* out; };
  // A quote is doubled, while a percent sign and a backslash get an escape, because both keep
  // their meaning inside quotes. A newline is written as the two characters \n, so the string
  // stays on one line.
  for (const Case c : {Case{"orva", "( orva )"}, Case{"PASS_1", "( PASS_1 )"},
                       Case{"a\"b", "( \"a\"\"b\" )"}, Case{"50%", "( \"50\\%\" )"},
                       Case{"a\\b", "( \"a\\\\b\" )"}, Case{"12", "( \"12\" )"},
                       Case{"a b", "( \"a b\" )"}, Case{"", "( \"\" )"},
                       Case{"x\ny", "( \"x\\ny\" )"}}) {
    Sxnode* l = sxnewlst();
    sxlink(l, nullptr, sxnewsym(c.name));
    ASSERT_EQ(sxwrfile("q.txt", l, "()%.3e "), 0);
    EXPECT_EQ(get("q.txt"), c.out) << c.name;
    sxfree(l);
  }
}

TEST_F(SexprFile, FailedWriteKeepsTheOldFile) {
  Sxnode* t = nullptr;
  ASSERT_EQ(sxrdstr(&t, "(KravoRules (RulesSets (orva (PadSize 60.0))))", kSyn), 0);
  put("kravo.rul", "old contents");
  // The first line, "( KravoRules " with CR LF, takes 15 bytes, so a limit of 20 bytes lets the
  // write start and fails it in the second line.
  pftestfilelimit(20);  // the disk fills up part-way
  EXPECT_EQ(sxwrfile("kravo.rul", t, "()%.3e "), -2);
  pftestfilelimit(-1);
  EXPECT_EQ(get("kravo.rul"), "old contents");
  // The exact set of names also shows that the unfinished temporary file was removed.
  EXPECT_EQ(names(), std::set<std::string>{"kravo.rul"});

  // The folder does not exist, so the failure comes before any byte is written and has its own
  // code, -1 rather than -2.
  EXPECT_EQ(sxwrfile("nodir\\kravo.rul", t, "()%.3e "), -1);
  EXPECT_EQ(names(), std::set<std::string>{"kravo.rul"});

  // A complete write replaces the old file and leaves nothing else behind.
  ASSERT_EQ(sxwrfile("kravo.rul", t, "()%.3e "), 0);
  // Fourteen characters are the 13 of "( KravoRules " and the CR, enough to tell the new contents
  // from the old.
  EXPECT_EQ(get("kravo.rul").substr(0, 14), "( KravoRules \r");
  EXPECT_EQ(names(), std::set<std::string>{"kravo.rul"});
  // Also a new file, and one found in another case.
  put("OTHER.CFG", "x");
  ASSERT_EQ(sxwrfile("other.cfg", t, "()%.3e "), 0);
  ASSERT_EQ(sxwrfile("fresh.cfg", t, "()%.3e "), 0);
  EXPECT_EQ(get("fresh.cfg"), get("kravo.rul"));
  const auto left = names();
  // Three names mean that writing other.cfg replaced OTHER.CFG instead of adding a second file.
  // Which spelling is left is not checked.
  EXPECT_EQ(left.size(), 3u);
  EXPECT_TRUE(left.count("fresh.cfg"));
  sxfree(t);
}

// The rules file and the pass file are written under temporary names of
// their own; files of a user that carry such names, or the names the
// writer once used, are left as they are.
TEST_F(SexprFile, TemporaryNamesAreTheFilesOwnAndTouchNoUsersFile) {
  Sxnode* t = nullptr;
  ASSERT_EQ(sxrdstr(&t, "(KravoRules (RulesSets (orva (PadSize 60.0))))", kSyn), 0);
  const std::set<std::string> users = {"kravo.$$N", "kravo.$$O", "kravo.rul.$0", "kravo.cfg.$0"};
  for (const std::string& u : users) put(u, "user " + u);
  put("kravo.rul", "old rules");
  put("kravo.cfg", "old passes");
  ASSERT_EQ(sxwrfile("kravo.rul", t, "()%.3e "), 0);
  ASSERT_EQ(sxwrfile("kravo.cfg", t, "()%.2e "), 0);
  for (const std::string& u : users) EXPECT_EQ(get(u), "user " + u) << u;
  EXPECT_EQ(get("kravo.rul").substr(0, 14), "( KravoRules \r");
  EXPECT_EQ(get("kravo.cfg").substr(0, 14), "( KravoRules \r");
  // The user's files plus the two targets: comparing the full set catches both a lost file and a
  // temporary one left behind.
  std::set<std::string> want = users;
  want.insert("kravo.rul");
  want.insert("kravo.cfg");
  EXPECT_EQ(names(), want);
  // A failed write removes only its own temporary file.
  pftestfilelimit(20);
  EXPECT_EQ(sxwrfile("kravo.rul", t, "()%.3e "), -2);
  pftestfilelimit(-1);
  for (const std::string& u : users) EXPECT_EQ(get(u), "user " + u) << u;
  EXPECT_EQ(names(), want);
  sxfree(t);
}

TEST_F(SexprFile, BuiltInTextRoundTrips) {
  for (const char* text : {static_cast<const char*>(dcdeftxt), dcdefcfg}) {
    Sxnode* a = nullptr;
    ASSERT_EQ(sxrdstr(&a, text, kSyn), 0);
    ASSERT_EQ(sxwrfile("rt.txt", a, "()%.3e "), 0);
    Sxnode* b = nullptr;
    ASSERT_EQ(sxrdfile(&b, "rt.txt", kSyn), 0);
    const int16_t exact = 0;
    // The writer keeps four significant digits of a real, so this also requires that no real in
    // the built-in texts needs more.
    EXPECT_TRUE(sxequal(a, b, &exact)) << text;
    // and a second write gives the same bytes
    const std::string first = get("rt.txt");
    // Written over the file that b was read from, which is why its bytes are taken into first
    // beforehand.
    ASSERT_EQ(sxwrfile("rt.txt", b, "()%.3e "), 0);
    EXPECT_EQ(get("rt.txt"), first);
    sxfree(a);
    sxfree(b);
  }
}

TEST(SexprNodes, EqualCompares) {
  struct Case { const char* a; const char* b; int16_t ci; int eq; };
  // An integer and a real never match, even at the same value, as with 60 and 60.0. Quoting makes
  // no difference. Lists of unequal length differ whichever side is longer, so both orders are
  // tried.
  for (const Case c : {
           Case{"(a 1 2.5 (b))", "(a 1 2.5 (b))", 0, 1},
           Case{"(60)", "(60.0)", 0, 0},
           Case{"(a)", "(A)", 0, 0},
           Case{"(a)", "(A)", 1, 1},
           Case{"(a)", "(\"a\")", 0, 1},
           Case{"(a b)", "(a)", 0, 0},
           Case{"(a)", "(a b)", 0, 0},
           Case{"()", "()", 0, 1},
           Case{"(1)", "(2)", 0, 0},
           Case{"(2.5)", "(2.75)", 0, 0},
           Case{"(2.5)", "(2.5)", 0, 1},
           Case{"((a))", "((b))", 0, 0},
       }) {
    Sxnode *a = nullptr, *b = nullptr;
    ASSERT_EQ(sxrdstr(&a, c.a, kSyn), 0);
    ASSERT_EQ(sxrdstr(&b, c.b, kSyn), 0);
    EXPECT_EQ(sxequal(a, b, &c.ci), c.eq) << c.a << " " << c.b;
    sxfree(a);
    sxfree(b);
  }
  const int16_t exact = 0;
  EXPECT_EQ(sxequal(nullptr, nullptr, &exact), 1);
  Sxnode* e1 = sxnew();
  Sxnode* e2 = sxnew();
  EXPECT_EQ(sxequal(e1, e2, &exact), 1);
  EXPECT_EQ(sxequal(e1, nullptr, &exact), 0);
  // Pointers compare by value.
  int x = 0, y = 0;
  e1->tag = e2->tag = SX_PTR;
  e1->v.p = &x;
  e2->v.p = &y;
  EXPECT_EQ(sxequal(e1, e2, &exact), 0);
  e2->v.p = &x;
  EXPECT_EQ(sxequal(e1, e2, &exact), 1);
  // The nodes still hold addresses of local variables, so they are marked empty before being
  // freed.
  e1->tag = e2->tag = SX_EMPTY;
  sxfree(e1);
  sxfree(e2);
}

TEST(SexprNodes, FindTakesTheFirstMatchingSubList) {
  Sxnode* t = nullptr;
  ASSERT_EQ(sxrdstr(&t, "(set (x 1) key (k 2) (k 3) (Key 4) (k))", kSyn), 0);
  const int16_t exact = 0, nocase = 1;
  Sxnode* sub = reinterpret_cast<Sxnode*>(1);
  // The search starts from the first element, not from the list node. It returns the node after
  // the key and stores the whole sub-list in sub, so for k it gives 2 from (k 2) and never gets to
  // (k 3).
  Sxnode* v = sxfind(t->v.l, "k", &exact, &sub);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->v.i, 2);
  EXPECT_EQ(show(sub), "(s:k i2)");
  v = sxfind(t->v.l, "Key", &exact, &sub);
  EXPECT_EQ(v->v.i, 4);
  v = sxfind(t->v.l, "KEY", &nocase, &sub);
  EXPECT_EQ(v->v.i, 4);
  EXPECT_EQ(sxfind(t->v.l, "key", &exact, &sub), nullptr);  // the atom key is no sub-list
  EXPECT_EQ(sub, nullptr);
  // The 1 in (x 1) is no match, since only the first element of a sub-list counts as its key.
  EXPECT_EQ(sxfind(t->v.l, "1", &exact, &sub), nullptr);
  sxfree(t);
  ASSERT_EQ(sxrdstr(&t, "((k))", kSyn), 0);
  EXPECT_EQ(sxfind(t->v.l, "k", &exact, &sub), nullptr);  // found, nothing after the key
  // A null result has two meanings, and sub tells them apart: set when the key was found without a
  // value, null when it was not found.
  EXPECT_EQ(sub, t->v.l);
  sxfree(t);
  // A sub-list whose first element is a number is no match, not even for
  // its digits, and is passed over.
  ASSERT_EQ(sxrdstr(&t, "((5 a) (2.5 b) (k 7))", kSyn), 0);
  EXPECT_EQ(sxfind(t->v.l, "5", &exact, &sub), nullptr);
  EXPECT_EQ(sub, nullptr);
  v = sxfind(t->v.l, "k", &exact, &sub);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->v.i, 7);
  sxfree(t);
}

TEST(SexprNodes, LinkAndInsert) {
  Sxnode* l = sxnewlst();
  Sxnode* a = sxnewsym("a");
  Sxnode* b = sxnewsym("b");
  Sxnode* c = sxnewsym("c");
  Sxnode* d = sxnewsym("d");
  Sxnode* notlist = sxnewsym("x");
  // A refused link leaves the node with the caller, so a can be linked for real a few lines down.
  EXPECT_EQ(sxlink(notlist, nullptr, a), -1);
  EXPECT_EQ(sxlink(l, nullptr, nullptr), -1);
  EXPECT_EQ(sxlink(nullptr, nullptr, a), -1);
  // sxlink puts a node after the given one and treats null as the front. sxinsert below works the
  // other way round: before the given node, with null meaning the end.
  EXPECT_EQ(sxlink(l, nullptr, c), 0);  // (c)
  EXPECT_EQ(sxlink(l, nullptr, a), 0);  // (a c)
  EXPECT_EQ(sxlink(l, a, b), 0);        // (a b c)
  EXPECT_EQ(show(l), "(s:a s:b s:c)");
  EXPECT_EQ(sxinsert(l, nullptr, d), 0);  // at the end
  EXPECT_EQ(show(l), "(s:a s:b s:c s:d)");
  Sxnode* e = sxnewsym("e");
  EXPECT_EQ(sxinsert(l, a, e), 0);  // before the first
  EXPECT_EQ(show(l), "(s:e s:a s:b s:c s:d)");
  Sxnode* f = sxnewsym("f");
  EXPECT_EQ(sxinsert(l, c, f), 0);
  EXPECT_EQ(show(l), "(s:e s:a s:b s:f s:c s:d)");
  Sxnode* g = sxnewsym("g");
  // The node to insert before is not in this list, which is told apart from bad arguments by -2. g
  // stays unowned and goes into another list below.
  EXPECT_EQ(sxinsert(l, notlist, g), -2);
  EXPECT_EQ(sxinsert(notlist, nullptr, g), -1);
  EXPECT_EQ(sxinsert(l, nullptr, nullptr), -1);
  Sxnode* empty = sxnewlst();
  EXPECT_EQ(sxinsert(empty, nullptr, g), 0);
  EXPECT_EQ(show(empty), "(s:g)");
  // Frees the six linked nodes along with the list, so a to f must not be freed one by one.
  EXPECT_EQ(sxfree(l), 0);
  EXPECT_EQ(sxfree(notlist), 0);
  EXPECT_EQ(sxfree(empty), 0);
  EXPECT_EQ(sxfree(nullptr), 0);
}

TEST(SexprNodes, MakersAndAllocationFailure) {
  Sxnode* n = sxnew();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->tag, SX_EMPTY);
  EXPECT_EQ(n->flags, 0);
  EXPECT_EQ(n->next, nullptr);
  EXPECT_EQ(n->v.p, nullptr);
  sxfree(n);
  Sxnode* s = sxnewsym("abc");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s->v.s), "abc");
  sxfree(s);
  // With no allocation allowed, the failure stays in force over both calls and does not end after
  // the first.
  pftestfailalloc(0);
  EXPECT_EQ(sxnew(), nullptr);
  EXPECT_EQ(sxnewlst(), nullptr);
  pftestfailalloc(1);  // the node, but not its text
  EXPECT_EQ(sxnewsym("abc"), nullptr);
  // Must be reset, or allocations in tests that run later would fail too.
  pftestfailalloc(-1);
}

}  // namespace

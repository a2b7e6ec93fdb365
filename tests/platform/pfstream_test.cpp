// Streams in DOS text and binary mode.
#include <string>

#include "pftmp.h"
#include "tests/console/child.h"

using Pfstream = Pftmp;

TEST_F(Pfstream, TextModeWritesCrLfAndBinaryModeDoesNot) {
  Pfile* f = pffopen("T.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pffputs("one\ntwo\n", f), 0);
  // The result counts characters as the caller gave them: "3\n" is 2, although three bytes reach
  // the file once the CR is added.
  EXPECT_EQ(pffprintf(f, "%d\n", 3), 2);
  EXPECT_EQ(pfputc('\n', f), '\n');
  EXPECT_EQ(pffclose(f), 0);
  // The last empty line comes from pfputc, so single characters are translated like strings.
  EXPECT_EQ(get("T.TXT"), "one\r\ntwo\r\n3\r\n\r\n");

  f = pffopen("B.BIN", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pffwrite("a\nb\r\n", 1, 5, f), 5u);
  EXPECT_EQ(pffclose(f), 0);
  EXPECT_EQ(get("B.BIN"), "a\nb\r\n");
}

TEST_F(Pfstream, TextModeReadsLfOrCrLfAndStopsAtCtrlZ) {
  put("IN.TXT", std::string("l1\r\nl2\nl3\rx\r\n\x1Atail\n", 19));
  // The file was made as IN.TXT, so this open also needs the name lookup to ignore case.
  Pfile* f = pffopen("in.txt", "rt");
  ASSERT_NE(f, nullptr);
  char line[32];
  const char* want[] = {"l1\n", "l2\n", "l3\rx\n"};  // a lone CR is kept
  for (const char* w : want) {
    ASSERT_NE(pffgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, w);
  }
  EXPECT_EQ(pffgets(line, sizeof line, f), nullptr);
  EXPECT_TRUE(pffeof(f));
  EXPECT_FALSE(pfferror(f));
  // The position counts file bytes, not characters delivered: 4 + 3 + 6 = 13, while the three
  // lines returned hold only 11 characters.
  EXPECT_EQ(pfftell(f), 13);  // on the Ctrl-Z
  EXPECT_EQ(pfgetc(f), -1);
  EXPECT_EQ(pffclose(f), 0);

  f = pffopen("IN.TXT", "rb");  // binary mode sees everything
  ASSERT_NE(f, nullptr);
  char all[32];
  // Asking for 32 bytes gives the 19 there are, and this short read is what sets the end-of-file
  // state.
  EXPECT_EQ(pffread(all, 1, sizeof all, f), 19u);
  EXPECT_EQ(std::string(all, 19), std::string("l1\r\nl2\nl3\rx\r\n\x1Atail\n", 19));
  EXPECT_TRUE(pffeof(f));
  EXPECT_EQ(pffclose(f), 0);
}

TEST_F(Pfstream, CrLfAcrossTheBufferEdgeAndLongLines) {
  // 511 bytes, then CR LF: the pair is split between two buffer fills.
  std::string text = std::string(511, 'x') + "\r\n" + std::string(1500, 'y') + "\r\nend";
  put("EDGE.TXT", text);
  Pfile* f = pffopen("EDGE.TXT", "r");
  ASSERT_NE(f, nullptr);
  std::string back;
  // c stays an int until it is tested, so the -1 at the end cannot be confused with a byte value.
  for (int c; (c = pfgetc(f)) >= 0;) back += char(c);
  // The unterminated "end" comes back as it is, with no newline added.
  EXPECT_EQ(back, std::string(511, 'x') + "\n" + std::string(1500, 'y') + "\nend");
  EXPECT_EQ(pffclose(f), 0);

  f = pffopen("LONG.TXT", "w");
  ASSERT_NE(f, nullptr);
  std::string big(2000, 'z');
  // 2000 letters and the newline make 2001, again without the CR. The formatted text is far longer
  // than the 512 bytes of one buffer and must not be cut.
  EXPECT_EQ(pffprintf(f, "%s\n", big.c_str()), 2001);
  EXPECT_EQ(pffclose(f), 0);
  EXPECT_EQ(get("LONG.TXT"), big + "\r\n");
}

TEST_F(Pfstream, RoundTripThroughTextMode) {
  const std::string lines = "first\n\nthird line\nlast\n";
  Pfile* f = pffopen("RT.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pffputs(lines.c_str(), f), 0);
  EXPECT_EQ(pffclose(f), 0);
  f = pffopen("RT.TXT", "r");
  ASSERT_NE(f, nullptr);
  std::string back;
  char buf[8];  // short buffer: lines come in pieces
  while (pffgets(buf, sizeof buf, f)) back += buf;
  // Each call takes at most 7 characters, so "third line\n" arrives as "third l" and "ine\n".
  // Joining the pieces must neither lose nor double a newline.
  EXPECT_EQ(back, lines);
  EXPECT_EQ(pffclose(f), 0);
}

TEST_F(Pfstream, AppendUpdateSeekTellAndUnget) {
  // With no line end after the 5, the appended 6 continues the same line.
  put("A.TXT", "12345");
  Pfile* f = pffopen("A.TXT", "a");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pffputs("6\n", f), 0);
  EXPECT_EQ(pffclose(f), 0);
  EXPECT_EQ(get("A.TXT"), "123456\r\n");

  f = pffopen("A.TXT", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pfgetc(f), '1');
  EXPECT_EQ(pfgetc(f), '2');
  EXPECT_EQ(pfftell(f), 2);
  // Pushing a character back also moves the reported position back, from 2 to 1.
  EXPECT_EQ(pfungetc('2', f), '2');
  EXPECT_EQ(pfftell(f), 1);
  EXPECT_EQ(pfgetc(f), '2');
  // Standard C wants a seek between reading and writing an update stream; here none is made. The X
  // replaces the '3' at offset 2, and the next read goes on with '4' at offset 3.
  EXPECT_EQ(pfputc('X', f), 'X');  // writing after reading goes at the read position
  EXPECT_EQ(pfftell(f), 3);
  EXPECT_EQ(pfgetc(f), '4');
  // Origin 2 counts from the end: the file has 8 bytes, so -1 lands on offset 7, the LF of the CR
  // LF pair.
  EXPECT_EQ(pffseek(f, -1, 2), 0);
  EXPECT_EQ(pfgetc(f), '\n');
  EXPECT_EQ(pfgetc(f), -1);
  EXPECT_TRUE(pffeof(f));
  // A successful seek clears the end-of-file state.
  EXPECT_EQ(pffseek(f, 0, 0), 0);
  EXPECT_FALSE(pffeof(f));
  EXPECT_EQ(pffseek(f, -1, 0), -1);
  EXPECT_EQ(pffclose(f), 0);
  EXPECT_EQ(get("A.TXT"), "12X456\r\n");

  f = pffopen("A.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pfputc('x', f), -1);  // not open for writing
  EXPECT_TRUE(pfferror(f));
  pfclearerr(f);
  EXPECT_FALSE(pfferror(f));
  EXPECT_EQ(pffclose(f), 0);
}

TEST_F(Pfstream, OpenFailures) {
  EXPECT_EQ(pffopen("NONE.TXT", "r"), nullptr);
  EXPECT_EQ(pferrno(), DOSE_NOFILE);
  EXPECT_EQ(pffopen("\\NODIR\\X.TXT", "w"), nullptr);
  EXPECT_EQ(pferrno(), DOSE_NOPATH);
  EXPECT_EQ(pffopen("X.TXT", "x"), nullptr);
  EXPECT_EQ(pferrno(), DOSE_BADACCESS);
  // The file does not exist either, so the access error shows that the mode is checked before the
  // name is looked up.
  EXPECT_EQ(pffopen("X.TXT", "rq"), nullptr);
  EXPECT_EQ(pferrno(), DOSE_BADACCESS);
}

TEST_F(Pfstream, AFullDiskFailsTheWriteThatFillsTheBufferAndTheClose) {
  pftestfilelimit(100);
  Pfile* f = pffopen("FULL.TXT", "w");
  ASSERT_NE(f, nullptr);
  int first_fail = -1;
  // Each line is 11 characters but 12 bytes in the file. The calls succeed while the text only
  // goes to the buffer, so the limit of 100 bytes shows up when the buffer is written out, at
  // index 50 (600 / 12) at the latest.
  for (int i = 0; i < 200 && first_fail < 0; i++)
    if (pffputs("0123456789\n", f) != 0) first_fail = i;
  EXPECT_GE(first_fail, 0);
  EXPECT_LE(first_fail, 600 / 12);  // within one buffer's worth
  EXPECT_TRUE(pfferror(f));
  EXPECT_EQ(pferrno(), DOSE_DISKFULL);
  EXPECT_EQ(pffputs("x\n", f), 0);  // buffered again
  EXPECT_EQ(pffclose(f), -1);       // and the close cannot write it
  // The part that fitted stays in the file.
  EXPECT_EQ(get("FULL.TXT").size(), 100u);
}

TEST_F(Pfstream, StandardStreamsKeepHostLineEnds) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(pffputs("a\n", pfstdout()), 0);
  EXPECT_EQ(pffprintf(pfstdout(), "%s\n", "b"), 2);
  EXPECT_EQ(pffflush(pfstdout()), 0);
  size_t put;
  EXPECT_EQ(pfwrite(1, "c\n", 2, &put), DOSE_OK);  // handle 1 shares the stream
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\nc\n");
  EXPECT_EQ(pfgetc(pfstdout()), -1);
}

TEST_F(Pfstream, StandardInputIsATextStreamReadOnlyAsFarAsAsked) {
  // CR LF and LF lines, Ctrl-Z ends the stream; a line read leaves what
  // follows it on the host's standard input.
  put("IN.TXT", std::string("ab\r\ncd\nrest\x1Atail", 16));
  const drvtest::Childrun r = drvtest::runchild(
      root.string(), {},
      [] {
        char line[16];
        if (!pffgets(line, sizeof line, pfstdin()) || std::string(line) != "ab\n") return 5;
        // The fourth byte stays zero and ends the string after a three-byte read.
        char raw[4] = {};
        // This reads the descriptor directly, past the stream. It finds "cd\n" only if the pffgets
        // before it took nothing beyond its own line.
        if (read(0, raw, 3) != 3 || std::string(raw) != "cd\n") return 6;
        // Ctrl-Z ends a line that has no newline; the partial line is still returned, and only the
        // next call reports the end.
        if (!pffgets(line, sizeof line, pfstdin()) || std::string(line) != "rest") return 7;
        if (pffgets(line, sizeof line, pfstdin()) || !pffeof(pfstdin())) return 8;
        return pfputc('x', pfstdin()) == -1 ? 0 : 9;
      },
      (root / "IN.TXT").string());
  // The lambda's result arrives as the status, so a value from 5 to 9 tells which step failed.
  EXPECT_EQ(r.status, 0) << r.err;
}

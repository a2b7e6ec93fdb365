// The controlling terminal as the screen and key layers see it: whether
// standard output and standard input are terminals, raw mode for key reads
// (restored when the program ends), unbuffered writes of drawing sequences,
// timed byte reads, and the CP437 glyph table used to draw the text screen.
//
// Drawing goes straight to the standard-output descriptor; pftermwrite first
// flushes the standard-output stream so that what a program printed and what
// the screen drew reach the terminal in the order they were made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// True when standard output is a terminal: the text screen is drawn on it.
bool pftermout();
// True when standard input is a terminal: keys are read from it in raw mode.
bool pftermin();
// Puts standard input in raw mode (no echo, no line buffering, signals kept
// so that Ctrl-C still raises Ctrl-Break). Once; undone by pftermrestore and
// at program end.
void pftermraw();
// Gives the terminal back as it was found (input mode, colours, cursor).
void pftermrestore();
// Writes drawing bytes to standard output after flushing the stream.
void pftermwrite(const std::string& bytes);
// Reads up to max bytes of standard input, waiting at most timeout_ms
// (-1: no limit). Returns the count, 0 when the time ran out or a signal cut
// the wait short, -1 at end of input.
int pftermread(uint8_t* buf, size_t max, int timeout_ms);

// UTF-8 text of the glyph that code-page 437 shows for a byte (0x00 shows blank).
const char* pfcp437(uint8_t c);
// The code-page 437 byte of a Unicode code point, or -1 when it has none.
int pfuni437(uint32_t cp);

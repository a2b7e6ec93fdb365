// Report headers, dates and text utilities: the boxed banner that opens the
// programs' logs, the asterisk header box of report files, the date and time
// texts from the DOS clock, trimming and unquoting in place, a timed wait,
// text-file copying and appending, and a column writer. Everything is
// written through the caller's buffered text streams.
#pragma once
#include <cstdint>

#include "platform/dos.h"

// Sizes the out-texts of rpdate, rptime and rpdattim need, NUL included.
enum : int {
  RP_MONTHSZ = 10,  // "September"
  RP_NUMSZ = 3,     // "%02d"
  RP_STARSZ = 7,    // "******"
  RP_YEARSZ = 5,    // "%04d"
  RP_AMPMSZ = 3,    // "AM", "PM"
  RP_DATESZ = 12,   // "JAN 05 1990"
  RP_TIMESZ = 9,    // "03:07 PM"
};

// The boxed banner; empty date, time and file texts are left out, years is
// not written. Width at least 72. 0.
int rpbanner(Pfile* f, const char* title, const char* name, const char* version, const char* years,
             const char* date, const char* time, const char* filein, const char* fileout,
             const char* logfile, const char* lborder, const char* rborder, const char* fill,
             int16_t indent, int16_t width);
// The asterisk header box of a report file, each line framed by prefix and
// suffix. 0; -99 (with a message on standard output) when f is null.
int piprthed(Pfile* f, const char* program, const char* filein, const char* fileout, const char* format,
             const char* prefix, const char* suffix);
// Full month name, "%02d" month and day, "******", "%04d" year. 0.
int rpdate(char* monthname, char* month, char* day, char* placeholder, char* year);
// "%02d" hour 0-23, hour on the 12-hour clock, minutes, seconds; "AM"/"PM". 0.
int rptime(char* hour, char* hour12, char* minutes, char* seconds, char* ampm);
// "JAN 05 1990" and "03:07 PM". 0.
int rpdattim(char* date, char* time);
// Trailing blanks cut, leading blanks shifted out (blanks only, not tabs). 0.
int rptrim(char* text);
// rptrim, then a closing and an opening double quote removed, each alone. 0.
int rpunquot(char* text);
// Waits until the DOS clock has advanced by the seconds; nothing below 1. 0.
int rpwait(int16_t seconds);
// Copies a text file into the stream: bytes written (a newline counts 2,
// CR and LF on disk), -2 when the file cannot be opened for reading.
long rpcopy(Pfile* f, const char* file);
// rpcopy, then the file is deleted.
long rpcopydl(Pfile* f, const char* file);
// Appends file b to file a and deletes b: the count as rpcopy; -1 when a
// cannot be opened for reading, -2 when b cannot.
long rpappend(const char* a, const char* b);
// Column writer settings (left and right margin, indent in tabs, tab width);
// 1 when refused.
int rpcolset(int16_t left, int16_t right, int16_t indent, int16_t tab);
// Writes one word at *column (from 1; 0 starts a line), wrapping at the
// right margin and moving on to the next tab stop. 0.
int rpcolput(Pfile* f, const char* word, int16_t* column);

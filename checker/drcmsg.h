// The check engine's numbered messages and its report streams: writemsg
// sends a message to the screen (standard output in a command-line run), to
// the pass's message file DRCMSG.TMP and to the report; putline is the one
// checked write of report and message lines, whose failure is the disk-full
// stop.
#pragma once
#include <cstdint>

#include "platform/dos.h"

// Output bits of writemsg.
enum : int16_t { WM_SCREEN = 1, WM_MSGFILE = 2, WM_REPORT = 4, WM_SAMELINE = 8 };

// Message num with the extra text (may be empty or null) to the outputs of
// bits. Numbers the table does not list behave as -1 (the extra text alone).
// 0.
int writemsg(int num, const char* extra, int16_t bits);
// Writes text to the stream of the file named; a failed write is the
// disk-full stop (KRAVO.DBG, the file deleted, the check stopped).
int putline(Pfile* f, const char* fname, const char* text);
// Opens the report for appending unless it is open; failure stops the check.
int opnrptfi();
// Closes the report when it is open. 0.
int clsrptfi();

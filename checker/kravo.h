// KRAVO's front end: the command line, the start-up, the interactive main
// menu and run screen, and the two checks both kinds of run end in (the
// continuity check, then the design rule check) writing one report.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/dos.h"

inline constexpr const char* KVPROG = "KRAVO";
inline constexpr const char* KVTITLE = "Design Rule Checker";
inline constexpr const char* KVVERS = "4.03";
enum : int { KVNAMSIZ = 80 };  // name buffers: at most 79 characters

extern int16_t batchflg;  // 1 in a command-line run
extern int16_t usewin;    // 1: the board window comes from kravo.win (-w)

// The program: argument scan, start-up, command-line or interactive run.
// The process status.
int kvmain(int argc, char** argv);
// Reads the rules sets, check passes and ignored part types. 0.
int dcinit();
// The run screen. 0.
int dc_chkdes();
// The report name for a board name: the name up to the '.' of its last
// path component (or its end), then ".drc"; cut to fit the buffer. 0.
int dcrptnam(const char* dbname, char* rptname, size_t size = KVNAMSIZ);
// The star box on a stream. 0.
int dcbanner(Pfile* f, const char* prefix, const char* suffix, const char* name, const char* version,
             int count, const char* const* labels, const char* const* values);
// Date "Mon DD YYYY" and time "HH:MMAM" of the clock. 0.
int dcdattim(char* date, size_t dsize, char* time, size_t tsize);
// The geometry library's line-drawing hook: draws nothing. 0.
int dcdrwlin(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t a, int16_t b, int16_t c);

// KRAVO's continuity check: for every net of the board, the groups of its
// pins that the copper does not join, the shortest links between them in the
// report and as line pictures on $CONT, the board saved. Runs once per
// checker run, before the design rule passes; it opens, saves and closes the
// board database itself.
#pragma once
#include <cstdint>

// Board file name, report file name (created with its star box by the front
// end), device word (not used). 0; any failure ends the program (dcabort).
int dcdonb(const char* board, const char* report, int16_t dev);

// 1 in a command-line run: the check's progress lines go to standard output
// instead of the status row. The program's front end owns it.
extern int16_t batchflg;

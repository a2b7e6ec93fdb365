// The fatal stop of KRAVO's front end, editors, ignore list and continuity
// check: the text screen, when it has been started, is cleared; then one
// line on standard error naming the routine that stopped, the
// routine or library call that failed and its code, then the process ends
// with status 255. Open driver sections are not closed.
#pragma once
#include <cstdint>

[[noreturn]] void dcabort(const char* from, const char* offender, int16_t rc);

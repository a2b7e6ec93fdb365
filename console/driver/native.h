// The native sections: since the 16-bit code of a driver image cannot run
// here, a section found in an image is served by the native table of its
// kind. The text screen is the platform's cell screen (platform/screen.h),
// the serial port the platform's port (platform/serial.h); the graphics
// screen and graphics input open and close and do nothing else.
#pragma once
#include <cstdint>

#include "console/driver/gateway.h"

// Section kinds, in the layer's numbering.
enum : int { DVK_SP = 0, DVK_GS = 1, DVK_TS = 2, DVK_GI = 3 };

// Versions (entry counts) of the native tables; the graphics screen's is the
// full version the layer knows.
enum : int { DVV_SP = 8, DVV_GSFULL = 45, DVV_TS = 20, DVV_GI = 5 };

// The native table of a kind (0-3).
const Dvtable& dvnative(int kind);

// Test hook: a table that serves a kind in place of the native one (it must
// hold at least the kind's version of entries); null restores the native.
void dvtestnative(int kind, const Dvtable* table);

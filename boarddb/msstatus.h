// The status-message routine every program supplies (and the test support
// defines for the test programs). The board database calls it by name from two
// places only: dmend with an empty text, and the swap-file writer with
// "Wait..." when it creates the swap file and "Disk is full" when a page cannot
// be written.
#pragma once

void msstatus(const char* text);

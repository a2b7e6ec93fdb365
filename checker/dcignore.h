// KRAVO's list of ignored part types (KRAVO.IGN): components of these part
// types are not checked against the board edge, and the continuity check
// skips them.
#pragma once

// Reads KRAVO.IGN from the current directory; a missing file leaves the list
// empty. 0.
int dcreadig();
// Writes the shown names back to KRAVO.IGN. 0.
int dcwriteig();
// Frees every entry. 0.
int dcfreeig();
// 1 when the part file name is on the list (case counts), else 0.
int ignorcmp(const char* prtname);
// The "Edit Ignore Parts List" screen of the main menu. 0.
int dcignscr();

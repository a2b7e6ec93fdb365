// KRAVO's full-screen editors of the rules sets and check passes held in
// memory, entries of the main menu.
#pragma once

// "Edit Design Rules". 0.
int dcrledit();
// "Edit Check Passes". 0.
int dcpsedit();

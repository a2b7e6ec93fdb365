// DOVRI's packaged board: the database update from the compiled net list,
// the placement of the new packages, and the board step of a pass.
#pragma once
#include <cstdint>

struct Cmprec;
struct Dmptnode;

int ldfixatt(Cmprec* cmp);
int ldpushel(Dmptnode** list, int half1, int half2);
// The board step of a pass: update, placement and save with their messages.
void ldbrdstp();
int ldupddb();
int ldplace();

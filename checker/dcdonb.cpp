// Placeholder until the continuity check is built: it refuses, so that no
// run pretends to have checked continuity.
#include "checker/dcdonb.h"

#include "checker/dcabort.h"

int dcdonb(const char*, const char*, int16_t) { dcabort("dcdonb", "not built", -1); }

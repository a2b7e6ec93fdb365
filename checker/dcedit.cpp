// Placeholder until the editors are built: the entries change nothing.
#include "checker/dcedit.h"

int dcrledit() { return 0; }
int dcpsedit() { return 0; }

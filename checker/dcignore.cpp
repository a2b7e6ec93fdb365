// Placeholder until the ignore list is built: the list stays empty.
#include "checker/dcignore.h"

int dcreadig() { return 0; }
int dcwriteig() { return 0; }
int dcfreeig() { return 0; }
int ignorcmp(const char*) { return 0; }
int dcignscr() { return 0; }

// TESKAMUN, the auto-insertion output program: program entry and its
// status-message routine.
#include "insertion/teskamun.h"

// Status messages of the libraries: TESKAMUN shows none.
void msstatus(const char*) {}

int main(int argc, char** argv) { return aimain(argc, argv); }

// DOVRI, the net-list loader: program entry and its status-message routine.
#include "netload/dovri.h"

// Status messages of the libraries: DOVRI shows none.
void msstatus(const char*) {}

int main(int argc, char** argv) { return ldmain(argc, argv); }

// SOLVIK, the pin-list translator: program entry and its status-message
// routine.
#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

int plmain(int argc, char** argv);

// Status messages of the libraries: on the third message row, in every mode.
void msstatus(const char* text) { uiputr2(text ? text : ""); }

int main(int argc, char** argv) { return plmain(argc, argv); }

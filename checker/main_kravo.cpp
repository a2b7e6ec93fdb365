// KRAVO, the design rule and continuity checker: program entry and its
// status-message routine.
#include "boarddb/msstatus.h"
#include "checker/kravo.h"
#include "console/screen/fields.h"

// Status messages of the libraries: at column 17 of the second message row
// in an interactive run, nothing in a command-line run.
void msstatus(const char* text) {
  if (batchflg == 0) uiputr3(text ? text : "");
}

int main(int argc, char** argv) { return kvmain(argc, argv); }

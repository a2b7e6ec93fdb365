// BRESKAN, the NC drill output program: program entry and its status-message
// routine.
#include "drill/breskan.h"

// Status messages of the libraries: on the second message row with a pause,
// in interactive runs only.
void msstatus(const char* text) {
  if (dr.interactive) drstsmsg(text ? text : "");
}

int main(int argc, char** argv) {
  drreset();
  return drmain(argc, argv);
}

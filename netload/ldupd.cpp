// The board step of a pass: the packaged board is updated from the
// compiled net list, its new packages placed, and it is saved.
#include <string>

#include "netload/dovri.h"
#include "netload/ldupd.h"

void ldbrdstp() {
  const std::string check = ldfmt("** Check %s file.", ld.logname);
  ldmsg("Updating data base...", 1);
  if (ldupddb() != 0) {
    ldmsg(ldfmt("** Failed to update the data base %s", ld.outname), 0);
    ldrowmsg(check, ld.row1);
    ld.errcnt++;
    return;
  }
  ldmsg(ldfmt("Data base %s is updated...", ld.outname), 1);
  ldmsg("", 0);
  ldmsg("Placing packages...", 1);
  if (ldplace() != 0) {
    ldmsg("** Failed to place packages.", 0);
    ldrowmsg(check, ld.row1);
    ld.errcnt++;
    return;
  }
  ldmsg("", 0);
  ldmsg("Saving database...", 1);
  const int r = ldsave(ld.outname);
  // A failed save leaves the file under the name as it was.
  if (r == 0) ld.made[0] = true;
  if (r != 0) {
    // A failed save is reported as such; the log and the reports are kept.
    ldmsg(ldfmt("** Failed to save the data base %s", ld.outname), 0);
    ldrowmsg(check, ld.row1);
    ld.errcnt++;
    return;
  }
  ldmsg(ldfmt("...database saved as %s", ld.outname), 1);
}

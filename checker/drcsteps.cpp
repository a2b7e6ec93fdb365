// Steps of a check pass whose engine parts are not in this build. Each one
// stops the check as an internal error naming itself, so that no pass ever
// reports a check that was not made. The end-of-check steps that must run
// in every check (ending the conversion) do their part:
// with no conversion made there is nothing of theirs to free.
#include <cstring>

#include "boarddb/dbfile.h"
#include "boarddb/layers.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"

namespace {

[[noreturn]] void notbuilt(Dbgscope& t) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "Check step %s is not built. ", t.name);
  t.abort(msg);
}

}  // namespace

int maplayer(const Layname*) {
  Dbgscope t("maplayer");
  notbuilt(t);
}
int convrtdb() {
  Dbgscope t("convrtdb");
  notbuilt(t);
}

int stopbvdb() {
  Dbgscope t("stopbvdb");
  if (dbinit) dmend();
  dbinit = 0;
  return 0;
}

int getlyn2l(const char* name) {
  Dbgscope t("getlyn2l");
  if (t.flags & DBG_INPUT) dbgprint("     > Name   : %s \n", name);
  const int n = dmlaycnt();
  for (int i = 0; i < n; ++i)
    if (std::strncmp(laytab[i].layname, name, sizeof laytab[i].layname) == 0 &&
        std::strlen(name) < sizeof laytab[i].layname)
      return i;
  return -1;
}

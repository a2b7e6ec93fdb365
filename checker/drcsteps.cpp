// Steps of a check pass whose engine parts are not in this build. Each one
// stops the check as an internal error naming itself, so that no pass ever
// reports a check that was not made. The end-of-check step that must run
// in every check (freeing the cache) does its part: with no sweep made there
// is nothing of its own to free.
#include <cstdio>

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

int getboard() {
  Dbgscope t("getboard");
  notbuilt(t);
}
int srtboard() {
  Dbgscope t("srtboard");
  notbuilt(t);
}
int drcboard() {
  Dbgscope t("drcboard");
  notbuilt(t);
}

int frecache() {
  Dbgscope t("frecache");
  cache = nullptr;
  cshpcnt = 0;
  return 0;
}


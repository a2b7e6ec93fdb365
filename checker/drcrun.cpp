// Run control of the design rule check (see drcrun.h). The board database
// is opened once by initerly and stays open through the first pass's
// conversion; stopbvdb closes it after each conversion, setupwin and
// prcerror open it again when they need it, and drcstop ends it.
#include "checker/drcrun.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/layers.h"
#include "checker/drcfile.h"
#include "checker/drcmsg.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/rules.h"

namespace {

enum : int { ERFRECSIZ = 37 };  // one Errdef record of DRCERF.TMP

// A message with its values; the format's conversions are checked against
// them at compile time.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  char buf[160];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// Copies a name into an engine name buffer, cut to fit.
void setname(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

void dumperrlay(int16_t flags) {
  if (flags & DBG_GLOBAL) dbgprint("      -< Errlay : %d\n", errlay);
}
void dumpdbinit(int16_t flags) {
  if (flags & DBG_GLOBAL) dbgprint("      -< Dbinit : %d\n", dbinit);
}
void dumpunits(int16_t flags) {
  if (flags & DBG_GLOBAL) dbgprint("      -< Crdunt : %d\n      -< Erfunt : %d\n", crdunt, erfunt);
}
void dumpdrc(int16_t flags) {
  if (flags & DBG_OUTPUT) dbgprint("     < Fncval : %d \n", 0);
  if (flags & DBG_GLOBAL)
    dbgprint("      -< Bvfname: %s\n      -< Erfname: %s\n      -< Dmdvce : %d\n      -< Phylnam: %s\n", bvfname,
             erfname, dmdvce, phylnam);
}

void noargs(const Dbgscope& t) {
  if (t.flags & DBG_INPUT) dbgprint("     > No args to this module \n");
}

}  // namespace

int initbvdb() {
  Dbgscope t("initbvdb", dumpdbinit);
  noargs(t);
  if (dbinit) return 0;
  if (frecache() == -1) t.abort("Failed free DRC cache");
  int rc = dminit(DBTYPLAY);
  if (rc != 0) t.abort(fmt("Failed DMINIT  Code: %d. ", rc).c_str());
  rc = dmlodall(bvfname);
  if (rc != 0) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "Failed DMLODALL  File: %s  Code: %d", bvfname, rc);
    dmend();
    t.abort(msg);
  }
  dbinit = 1;
  return 0;
}

int savebvdb() {
  Dbgscope t("savebvdb", dumperrlay);
  noargs(t);
  if (!dbinit) return 0;
  const int rc = dmsavall(bvfname);
  if (rc != 0) t.abort(fmt("Failed dmsavall: %d. ", rc).c_str());
  return 0;
}

int initerly() {
  Dbgscope t("initerly", dumperrlay);
  noargs(t);
  writemsg(6, "", WM_SCREEN);
  initbvdb();
  int lay = getlyn2l("$DRC");
  if (lay < 0) {
    // Number 126 is the board tables' own layer: $DRC never takes it.
    lay = dmlaycnt();
    if (lay >= DMLAYNONE) t.abort("Failed to create error layer. ");
    std::memset(laytab[lay].layname, 0, sizeof laytab[lay].layname);
    std::memcpy(laytab[lay].layname, "$DRC", 4);
    dbpset(DBPLAYCNT, lay + 1);
    laytab[lay].laycolor = 3;
    errlay = static_cast<int16_t>(lay);
    savebvdb();
  } else {
    const int rc = dmzaplyr(lay);
    if (rc == -99) t.abort(fmt("Failed to zap error layer: %d. ", rc).c_str());
    laytab[lay].laycolor = 3;
    errlay = static_cast<int16_t>(lay);
    savebvdb();
  }
  return 0;
}

int drcstart() {
  Dbgscope t("drcstart", dumpunits);
  noargs(t);
  // The last pass's files are closed and deleted before the reset forgets
  // their units (a pass whose layers could not be mapped leaves them open).
  deltmpfi();
  iniglobl();
  crdunt = openfile("DRCCRD.TMP", 3);
  if (crdunt == -1) t.abort("Failed to open coords temp file. ");
  erfunt = openfile("DRCERF.TMP", 2);
  if (erfunt == -1) t.abort("Failed to open temporary error file. ");
  return 0;
}

int prcerror() {
  Dbgscope t("prcerror");
  noargs(t);
  clstmpfi();
  if (drcerr == 0) {
    if (usrerror == 0) writemsg(1, "", WM_SCREEN | WM_REPORT);
    else writemsg(10, "", WM_REPORT);
  } else {
    writemsg(9, "", WM_SCREEN);
    initbvdb();
    opnrptfi();
    erfunt = openfile("DRCERF.TMP", 1);
    if (erfunt == -1) t.abort("Failed to reopen temporary error file.");
    writemsg(4, "", WM_REPORT);
    uint8_t rec[ERFRECSIZ];
    while (readfile(erfunt, rec, ERFRECSIZ) == ERFRECSIZ) rpterror(rec);
    savebvdb();
  }
  closeunt(erfunt);
  erfunt = -1;
  tmsg2rpt();
  putstats();
  clsrptfi();
  return 0;
}

int drcstop() {
  Dbgscope t("drcstop");
  noargs(t);
  if (abortflg == 1) {
    if (!dbgfp || dbgfp == pfstdout()) dbgtofile();
    dbgprint("\nLast Component Processed <  %s : %s\n", lstref, lstprt);
    dbgprint("Last Net Processed       <  %s     \n", lstnet);
  }
  abortflg = 0;
  frecache();
  stopbvdb();
  clsrptfi();
  deltmpfi();
  fsthed = 1;
  iniglobl();
  return 0;
}

int dodrc(const char* pdbname, const char* prpname, int16_t dev) {
  dbginit();
  try {
    Dbgscope t("dodrc", dumpdrc);
    if (t.flags & DBG_INPUT)
      dbgprint("     > Pdbname: %s \n     > Prpname: %s \n     > Dev    : %d \n", pdbname, prpname, dev);
    setname(bvfname, sizeof bvfname, pdbname);
    setname(erfname, sizeof erfname, prpname);
    setdev(dev);
    initerly();
    if (!dcpllist.first) writemsg(-1, "No Check Passes found", WM_SCREEN | WM_REPORT | WM_SAMELINE);
    for (const Chkpass* pass = dcpllist.first; pass; pass = pass->next) {
      setname(phylnam, sizeof phylnam, pass->name);
      rulptr = dcpsrule(pass);
      if (!rulptr) {
        const std::string m = std::string("No DRC Rules found for Check Pass ") + pass->name;
        writemsg(-1, m.c_str(), WM_SCREEN | WM_REPORT | WM_SAMELINE);
        continue;
      }
      drcstart();
      getrules();
      putphead(pass->lyfirst);
      if (maplayer(pass->lyfirst) == -1) {
        tmsg2rpt();
        continue;
      }
      setupwin();
      writemsg(7, "", WM_SCREEN);
      convrtdb();
      stopbvdb();
      writemsg(8, "", WM_SCREEN);
      for (;;) {
        if (getboard() != 0) break;
        srtboard();
        if (drcboard() == -1) break;
      }
      prcerror();
    }
    drcstop();
  } catch (const Drcstop&) {
    // An internal-error or disk-full stop: the scopes have written their
    // exits; everything is freed and deleted, then the process ends.
    try {
      drcstop();
    } catch (const Drcstop&) {
    }
    dbgclose();
    pfexit(0);
  }
  dbgclose();
  return 0;
}

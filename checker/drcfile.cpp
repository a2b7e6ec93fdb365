// File units and temporary files of the check engine (see drcfile.h).
#include "checker/drcfile.h"

#include <cstdio>

#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "console/sys/sys.h"

// Opens, closes, deletes, reads and writes files by 16-bit unit number and clears away a pass's
// temporary files. Plain failures come back as -1, while a bad mode, unit or count stops the check
// through t.abort. deltmpfi builds on clstmpfi and that on clswrkfi; they share the units and
// streams of the engine state and reset them, so a second call finds nothing open.
int16_t openfile(const char* name, int16_t rwmode) {
  Dbgscope t("openfile");
  if (t.flags & DBG_INPUT) dbgprint("     > Name   : %s \n     > Rwmode : %d \n", name, rwmode);
  int h = -1;
  switch (rwmode) {
    case 1:
      h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
      break;
    case 2:
      h = sycreat(name, SY_O_WRONLY | SY_O_BINARY);
      break;
    case 3:
      h = syopen(name, SY_O_RDWR | SY_O_BINARY);
      // Opening is tried first so that an existing file keeps its contents.
      if (h < 0) h = sycreat(name, SY_O_RDWR | SY_O_BINARY);
      break;
    default:
      t.abort("Bad parameter. ");
  }
  if (t.flags & DBG_OUTPUT) dbgprint("     < Unit   : %d \n", h);
  return static_cast<int16_t>(h < 0 ? -1 : h);
}

int16_t closeunt(int16_t unit) {
  Dbgscope t("closeunt");
  if (t.flags & DBG_INPUT) dbgprint("     > Unit   : %d \n", unit);
  // A unit of 0 or below counts as closed, so the cleanup calls may pass -1.
  if (unit <= 0) return 0;
  if (syclose(unit) != 0) {
    dbgprint("[Warning]: Failed to close unit: %d\n", unit);
    dbgprint("     (closeunt) \n");
    return -1;
  }
  return 0;
}

int16_t delefile(const char* name) {
  Dbgscope t("delefile");
  if (t.flags & DBG_INPUT) dbgprint("     > Name   : %s \n", name);
  const int h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
  // A file that cannot be opened counts as already gone.
  if (h < 0) return 0;
  if (syclose(h) != 0 || syunlink(name) != 0) {
    dbgprint("[Warning]: Failed to delete: %s\n", name);
    dbgprint("     (delefile) \n");
    return -1;
  }
  return 0;
}

int16_t readfile(int16_t unit, void* buffer, int16_t numbytes) {
  Dbgscope t("readfile");
  if (unit <= 0) t.abort("File unit must be greater than 0.");
  if (numbytes <= 0) t.abort("Numbytes must be greater than 0.");
  return static_cast<int16_t>(syread(unit, buffer, static_cast<unsigned>(numbytes)));
}

int16_t wrtefile(int16_t unit, const void* buffer, int16_t numbytes) {
  Dbgscope t("wrtefile");
  if (unit <= 0) t.abort("File unit must be greater than 0.");
  if (numbytes <= 0) t.abort("Numbytes must be greater than 0.");
  return static_cast<int16_t>(sywrite(unit, buffer, static_cast<unsigned>(numbytes)));
}

int clswrkfi() {
  Dbgscope t("clswrkfi");
  for (Workfile& w : workfile) {
    if (w.fstatus) closeunt(w.fileunt);
    w = {0, -1};
  }
  numwopen = 0;
  return 0;
}

int clstmpfi() {
  Dbgscope t("clstmpfi");
  clswrkfi();
  closeunt(crdunt);
  closeunt(erfunt);
  crdunt = -1;
  erfunt = -1;
  if (msfptr) pffclose(msfptr);
  if (rpfptr) pffclose(rpfptr);
  // Cleared so that later message output finds no stream instead of a closed one.
  msfptr = nullptr;
  rpfptr = nullptr;
  return 0;
}

int deltmpfi() {
  Dbgscope t("deltmpfi");
  // Closing comes first, so that no file is removed while a unit of the pass still holds it.
  clstmpfi();
  char name[16];
  for (int i = 0; i < DRCMINIS; ++i) {
    std::snprintf(name, sizeof name, "DRCW%02d.TMP", i);
    delefile(name);
  }
  delefile("DRCCRD.TMP");
  delefile("DRCERF.TMP");
  delefile("DRCMSG.TMP");
  return 0;
}

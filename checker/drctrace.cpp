// The check engine's tracer and internal-error stop (see drctrace.h).
#include "checker/drctrace.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "checker/drcmsg.h"
#include "checker/drcstate.h"

Pfile* dbgfp = nullptr;
void (*drctesthk)(Dbgscope* scope) = nullptr;

namespace {

struct Dbgent {
  char name[DBGNAMLEN + 1];  // first 9 characters, lower-cased
  int16_t flags;             // flag word
};

Dbgent dbgtab[DBGENTRIES];   // settings of DRCDBG.INP
int dbgcount = 0;            // entries read
int dbgall = 0;              // 1: the first entry is "all"
int16_t dbgallfl = 0;        // flag word of every routine in all mode
int dbgfirst = 0;            // first entry searched by name
char dbgstack[DBGLEVELS][DBGNAMLEN + 1];  // open routine names
int dbglevel = 0;            // open levels

Pfile* tracefp() { return dbgfp ? dbgfp : pfstdout(); }

// The next blank-separated word, at most DBGNAMLEN characters kept (the rest
// of a longer word is read past); false at the end of the file.
bool readword(Pfile* f, char* out) {
  int c;
  do c = pfgetc(f);
  while (c != -1 && std::isspace(c));
  if (c == -1) return false;
  int n = 0;
  while (c != -1 && !std::isspace(c)) {
    if (n < DBGNAMLEN) out[n++] = static_cast<char>(std::tolower(c));
    c = pfgetc(f);
  }
  out[n] = 0;
  if (c != -1) pfungetc(c, f);
  return true;
}

// A decimal number after blanks (optional sign); false, nothing consumed of
// the next word, when none is there.
bool readnum(Pfile* f, int16_t* value) {
  int c;
  do c = pfgetc(f);
  while (c != -1 && std::isspace(c));
  if (c == -1) return false;
  int sign = 1;
  int c2 = c;
  if (c == '-' || c == '+') {
    c2 = pfgetc(f);
    if (c2 == -1 || !std::isdigit(c2)) {
      if (c2 != -1) pfungetc(c2, f);
      pfungetc(c, f);
      return false;
    }
    sign = c == '-' ? -1 : 1;
  } else if (!std::isdigit(c)) {
    pfungetc(c, f);
    return false;
  }
  long v = 0;
  while (c2 != -1 && std::isdigit(c2)) {
    if (v < 1000000) v = v * 10 + (c2 - '0');
    c2 = pfgetc(f);
  }
  if (c2 != -1) pfungetc(c2, f);
  *value = static_cast<int16_t>(static_cast<uint16_t>(sign * v));
  return true;
}

}  // namespace

void dbgprint(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  pfvfprintf(tracefp(), fmt, ap);
  va_end(ap);
}

int dbginit() {
  dbgfp = pfstdout();
  Pfile* f = pffopen("DRCDBG.INP", "rt");
  if (!f) return 0;
  pffputs("[Warning] Debugger is turned on.\n", pfstdout());
  dbgcount = 0;
  while (dbgcount < DBGENTRIES) {
    Dbgent& e = dbgtab[dbgcount];
    if (!readword(f, e.name)) break;
    e.flags = 0;
    readnum(f, &e.flags);  // a word that is no number stays for the next name
    ++dbgcount;
  }
  pffclose(f);
  dbgall = dbgcount > 0 && std::strcmp(dbgtab[0].name, "all") == 0;
  dbgallfl = dbgall ? dbgtab[0].flags : 0;
  dbgfirst = dbgall ? 1 : 0;
  return 0;
}

int dbgenter(const char* name, int16_t* flags) {
  *flags = 0;
  if (dbglevel >= DBGLEVELS) {
    pffprintf(tracefp(), "No room in tracelist for: %s [%d].\n", name, dbglevel);
    *flags = DBG_NOPUSH;
    return 0;
  }
  std::snprintf(dbgstack[dbglevel], sizeof dbgstack[dbglevel], "%s", name);
  if (dbgcount > 0) {
    if (dbgall) *flags = dbgallfl;
    for (int i = dbgfirst; i < dbgcount; ++i)
      if (std::strcmp(dbgtab[i].name, name) == 0) {
        *flags = dbgtab[i].flags;
        break;
      }
    *flags &= ~DBG_NOPUSH;
  }
  if (*flags & DBG_ENTRY) pffprintf(tracefp(), "%02d>> %s \n", dbglevel, name);
  ++dbglevel;
  return 0;
}

int dbgexit(const char* name, int16_t* flags) {
  // A level that was never opened is not closed: the depth stays true to the
  // stack and never goes below 0.
  if (!(*flags & DBG_NOPUSH) && dbglevel > 0) {
    --dbglevel;
    if (*flags & DBG_EXIT) pffprintf(tracefp(), "%02d<< %s\n", dbglevel, name);
  }
  *flags = 0;
  return 0;
}

int dbgtrbk() {
  Pfile* f = tracefp();
  pffputs("Traceback:  Modules      Levels \n", f);
  pffputs("            -------      ------ \n", f);
  for (int i = dbglevel - 1; i >= 0; --i) pffprintf(f, "            %-13s  %2d \n", dbgstack[i], i);
  return 0;
}

int dbgclose() {
  if (dbgfp && dbgfp != pfstdout() && dbgfp != pfstderr()) pffclose(dbgfp);
  dbgfp = pfstdout();
  dbgcount = 0;
  dbgall = 0;
  dbgallfl = 0;
  dbgfirst = 0;
  dbglevel = 0;
  return 0;
}

int dbgdepth() { return dbglevel; }

int16_t dbgwants(const char* name) {
  if (dbgcount == 0) return 0;
  int16_t f = dbgall ? dbgallfl : 0;
  for (int i = dbgfirst; i < dbgcount; ++i)
    if (std::strcmp(dbgtab[i].name, name) == 0) {
      f = dbgtab[i].flags;
      break;
    }
  return static_cast<int16_t>(f & ~DBG_NOPUSH);
}

void dbgtofile() {
  if (dbgfp && dbgfp != pfstdout() && dbgfp != pfstderr()) pffclose(dbgfp);
  dbgfp = pffopen("KRAVO.DBG", "wt");
  if (!dbgfp) dbgfp = pfstdout();
}

void drcabort(const char* msg, const char* name, int16_t* flags) {
  writemsg(11, "", 5);
  dbgtofile();
  Pfile* f = tracefp();
  pffputs(" \n", f);
  pffputs("***** DRC PROGRAM ABORTED ***** \n\n", f);
  pffprintf(f, "Message: %s \n", msg);
  pffprintf(f, "Caller : %s \n", name);
  pffputs(" \n", f);
  dbgtrbk();
  pffputs(" \n", f);
  pffputs("Exiting parameters: \n", f);
  *flags = static_cast<int16_t>(DBG_OUTPUT | DBG_GLOBAL | (*flags & DBG_NOPUSH));
  abortflg = 1;
  throw Drcstop{};
}

Dbgscope::Dbgscope(const char* n, void (*dump)(int16_t)) : name(n), flags(0), exitdump(dump) {
  dbgenter(name, &flags);
  if (drctesthk) {
    try {
      drctesthk(this);
    } catch (...) {
      // The scope is not yet constructed: its exit is written here.
      if (exitdump && (flags & (DBG_OUTPUT | DBG_GLOBAL))) exitdump(flags);
      dbgexit(name, &flags);
      throw;
    }
  }
}

Dbgscope::~Dbgscope() {
  if (exitdump && (flags & (DBG_OUTPUT | DBG_GLOBAL))) exitdump(flags);
  dbgexit(name, &flags);
}

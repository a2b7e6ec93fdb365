// The check engine's tracer and its internal-error stop. Every engine routine
// opens a Dbgscope under its own name: the entry, on leaving the exit, and
// under the flags that DRCDBG.INP gives the routine its input, output and
// global dumps. A stack of the open names feeds the traceback.
//
// drcabort reports an internal error into KRAVO.DBG and throws Drcstop; the
// scopes on the way out write their exits (the caller's with its outputs and
// globals, flags 24), and dodrc catches it and ends the check with drcstop.
// No engine routine ends the process itself.
#pragma once
#include <cstdint>

#include "platform/dos.h"

// Flag bits of a routine's flag word.
enum : int16_t {
  DBG_ENTRY = 1,     // entry line
  DBG_EXIT = 2,      // exit line
  DBG_INPUT = 4,     // input dump
  DBG_OUTPUT = 8,    // output dump
  DBG_GLOBAL = 16,   // global dumps
  DBG_NOPUSH = 0x4000,  // the entry found the stack full: the exit pops nothing
};
enum : int { DBGLEVELS = 50, DBGENTRIES = 50, DBGNAMLEN = 9 };

// The engine-stop exception: thrown by drcabort and the disk-full stop,
// caught by dodrc.
struct Drcstop {};

extern Pfile* dbgfp;  // trace stream: standard output, or KRAVO.DBG after a stop

// Reads DRCDBG.INP from the current directory (nothing when it is missing).
int dbginit();
// Opens a level for the routine and sets *flags from the settings.
int dbgenter(const char* name, int16_t* flags);
// Closes the routine's level; *flags is cleared.
int dbgexit(const char* name, int16_t* flags);
// The traceback of the open levels into the trace stream.
int dbgtrbk();
// Closes a trace file, back to standard output, settings and depth cleared.
int dbgclose();
// The depth of the trace stack (open levels).
int dbgdepth();
// The flag word dbgenter would give the routine now (0 when tracing is off):
// lets an inner loop skip the scope of a routine that would trace nothing.
int16_t dbgwants(const char* name);
// Reports an internal error of the caller (message, name, its flag word)
// into KRAVO.DBG, raises the abort flag and throws Drcstop.
[[noreturn]] void drcabort(const char* msg, const char* name, int16_t* flags);
// Makes KRAVO.DBG the trace stream, created afresh (standard output when it
// cannot be created).
void dbgtofile();

// One traced routine: the entry in the constructor, the exit (after the
// routine's exit dump under flags 8 and 16) in the destructor, on a normal
// return and on a stop alike. The exit dump may read only what outlives the
// routine's own locals (its arguments and the engine state).
struct Dbgscope {
  const char* name;             // routine name
  int16_t flags;                // the routine's flag word
  void (*exitdump)(int16_t);    // dump of outputs and globals at the exit, or null
  explicit Dbgscope(const char* n, void (*dump)(int16_t) = nullptr);
  ~Dbgscope();
  Dbgscope(const Dbgscope&) = delete;
  Dbgscope& operator=(const Dbgscope&) = delete;
  [[noreturn]] void abort(const char* msg) { drcabort(msg, name, &flags); }
};

// Test hook: called by every engine routine right after its entry with its
// scope (it may call drcabort through the scope). Null in the program.
extern void (*drctesthk)(Dbgscope* scope);

// printf into the trace stream.
void dbgprint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

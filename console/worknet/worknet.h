// Net-list work-file library: seven net-list tables kept in binary work files
// (CDEF.WKF ... CBUF.WKF) in the current directory, each with an in-memory
// cache window, and an error log NLERR.MSG of its own. Only its start, flush
// and stop exist; a cache holds the records first .. last of its window,
// record first at the start of the cache, and a flush writes them back to the
// work file at first x record size.
#pragma once
#include <cstdint>

// Cache keys, in the order the flush routine knows them.
enum : int {
  NL_CDEF = 1, NL_PDEF = 2, NL_CINV = 3, NL_NODE = 4,
  NL_PARM = 5, NL_PNOD = 6, NL_CBUF = 7,
  NL_INTG = 8,  // integer buffer: reserved, does not exist
  NL_REAL = 9,  // real buffer: reserved, does not exist
};

// Library states.
enum : int { NL_STARTED = 123, NL_STOPPED = -123 };

// One table: its work file and its cache window.
struct Nltable {
  const char* name;  // table name used in the messages ("CDEF")
  const char* file;  // work file in the current directory ("CDEF.WKF")
  int16_t size;      // record size in bytes
  int32_t count;     // records the cache holds
  int handle;        // work file handle; -1 closed
  uint8_t* cache;    // count x size bytes; null when none
  int32_t first;     // first record of the window; -1 nothing cached
  int32_t last;      // last record of the window; -1 nothing cached
  uint8_t dirty;     // 1 when the window differs from the work file
};

// The table of a cache key 1-7, null for any other key. The state is the
// library's own; routines that fill caches set the window and the flag here.
Nltable* nltable(int key);

int nlstart();                  // 0, or -99 after logging the reason
int nlstop();                   // flushes, frees and closes everything; 0
int nlflshmm(int key);          // writes the dirty window of one table; 0 or -99
// Appends "Message: ...", "Caller : ..." and an empty line to NLERR.MSG
// (standard output when it cannot be opened); 0.
int nlerrlog(const char* message, const char* caller);

// The steps of start and stop.
void nlreset();    // caches null, windows (-1, -1), flags 0, state stopped
int nlwkopen();    // opens or creates the seven work files; 0 or -99
int nlhpalct();    // allocates the seven caches; 0 or -99
int nlhpfree();    // frees every cache; 0 or -99
int nlwkclos();    // closes every open work file; 0 or -99
// A zeroed block of count x size bytes when that is at most 65000; else null.
void* nlalloc(int32_t count, int32_t size);
// Writes count bytes in pieces of 32767; the total written, or -1 as soon as a
// piece fails.
int32_t nlwrite(int handle, const void* buffer, int32_t count);

// Tests: makes the next nlstart the first of the run (the one that deletes a
// left-over NLERR.MSG).
void nltestfirst();

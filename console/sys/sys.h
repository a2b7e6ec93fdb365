// System wrappers: every file, heap and clock access of the libraries and the
// programs goes through one of these routines, so that each has one named
// entry and one result convention, whatever the platform below does.
//
// Result conventions: wrappers that report success return 0 or -1 (-99 where
// noted); allocation wrappers return a pointer or null; the directory routines
// return 1 (found) or 0. The reason of a failure is left in the run-time
// library's error code (pferrno): 2 no such file, 9 no search active,
// 22 invalid argument, 34 result too large, or the DOS error number.
//
// Handles follow the DOS run-time library: a handle opened without SY_O_BINARY
// is in text mode (a "\n" written goes out as CR LF; a read turns CR LF into
// "\n" and ends at Ctrl-Z). Pass SY_O_BINARY for bytes as they are.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/sys/bitset.h"
#include "platform/dos.h"

// ---- error codes left in pferrno besides the DOS error numbers -------------
enum : int {
  SYE_NOENT = 2,    // no such file (also "no more files")
  SYE_BADF = 9,     // no directory search active
  SYE_INVAL = 22,   // invalid argument (search attribute)
  SYE_NOSPC = 28,   // disk full
  SYE_RANGE = 34,   // result too large for the caller's buffer
};

// ---- open flags of syopen / sycreat (the DOS run-time library's values) ----
enum : int {
  SY_O_RDONLY = 0x0000,  // read only
  SY_O_WRONLY = 0x0001,  // write only
  SY_O_RDWR = 0x0002,    // read and write
  SY_O_ACCMODE = 0x0003, // mask of the access mode
  SY_O_APPEND = 0x0008,  // every write goes to the end of the file
  SY_O_CREAT = 0x0100,   // create the file when it does not exist
  SY_O_TRUNC = 0x0200,   // truncate an existing file
  SY_O_EXCL = 0x0400,    // with SY_O_CREAT: fail when the file exists
  SY_O_TEXT = 0x4000,    // text mode (the default)
  SY_O_BINARY = 0x8000,  // binary mode, no translation
};
// Permission given to a file that syopen or sycreat creates: read and write.
enum : int { SY_PERMRW = 0x180 };

// Directory search attributes accepted by syfndfst.
enum : int {
  SY_FNDFILES = 7,   // files, hidden, system and read-only ones included
  SY_FNDDIRS = 22,   // directories only
};

// ---- heaps -----------------------------------------------------------------
void* sycalloc(size_t count, size_t size);  // zeroed far-heap block, or null
void* symalloc(size_t size);                // far-heap block, or null
int syfree(void* p);                        // frees a far-heap block; 0
void* syhalloc(int32_t size);               // huge block of a 32-bit byte count, or null
int syhfree(void* p);                       // frees a huge block; 0

// ---- streams ---------------------------------------------------------------
Pfile* syfopen(const char* name, const char* mode);  // stream or null
int syfclose(Pfile* f);                              // 0, or -1
int syfputs(const char* text, Pfile* f);             // 0, or -1 on a write error
int syfseek(Pfile* f, int32_t offset, int origin);   // 0, or -1

// ---- handles ---------------------------------------------------------------
// Opens a file handle with the SY_O_ flags; a file it creates gets SY_PERMRW.
// Handle, or -1.
int syopen(const char* name, int flags);
// syopen with create and truncate added; of the flags only the access mode
// and the text/binary bits are kept, and read-only becomes read-write.
int sycreat(const char* name, int flags);
int syclose(int handle);                                // 0, or -1
int syread(int handle, void* buf, unsigned count);      // bytes read, or -1
int sywrite(int handle, const void* buf, unsigned count);  // bytes written, or -1
int32_t sylseek(int handle, int32_t offset, int origin);   // new position, or -1
int syunlink(const char* name);                         // 0, or -1
int syrename(const char* oldname, const char* newname); // 0, or -1

// ---- memory and text -------------------------------------------------------
void* symemmov(void* dst, const void* src, size_t count);    // overlapping copy; dst
size_t systrlen(const char* text);
int systrncm(const char* a, const char* b, size_t n);        // <0, 0, >0
// Bounded copy with the C library's rules: at most n characters, the rest of
// the n filled with NULs, no terminator when the source has n or more. dst.
char* systrncp(char* dst, const char* src, size_t n);
// Upper-cases the letters a-z in place; returns the text.
char* syupper(char* text);
// Reads an optional '+' or '-' and the decimal digits after it into *value
// (16-bit, wrapping without a check; 0 without digits). Returns the
// characters used, the sign included.
int sygetint(const char* text, int16_t* value);
// Copies characters of text into buf until the end of the text, a character
// of delims (not copied) or size - 1 characters, terminates buf and returns
// where copying stopped in text. A size below 2 copies nothing (below 1 the
// buffer is not touched).
const char* sytoken(const char* text, char* buf, int size, const char* delims);
char* sytoken(char* text, char* buf, int size, const char* delims);

// ---- clock -----------------------------------------------------------------
int sydate(int* month, int* day);      // the year; month 1-12 and day 1-31
int sytime(int* minutes, int* seconds); // the hour 0-23; minutes and seconds

// ---- directories -----------------------------------------------------------
// The current directory: a backslash and the DOS path ("\" at the root,
// "\DIR\SUB" below it). 0; -99 with error 34 for a size below 64 or a path
// that does not fit; -99 with an empty buffer and the DOS error otherwise.
int sycurdir(int size, char* buf);
// 1 when name is an existing file; 0 with the DOS error when it cannot be
// found, 0 with error 2 when it is a directory.
int syexists(const char* name);
// Directory search (DOS find first / find next through a private transfer
// area). attr must be SY_FNDFILES or SY_FNDDIRS (else error 22 and 0); with
// SY_FNDDIRS only directories are returned. 1 with the name in buf, or 0:
// error 2 when nothing (more) matches, 34 when the name is not shorter than
// size, 9 (syfndnxt) when no search is active, else the DOS error.
int syfndfst(const char* pattern, int attr, int size, char* buf);
int syfndnxt(int size, char* buf);
void syfndend();  // ends the search: no search active
// The DOS disk transfer area. On DOS a segment and an offset; here the
// platform's pointer to the area, read into *dta or set.
void sygetdta(uint8_t** dta);
void sysetdta(uint8_t* dta);

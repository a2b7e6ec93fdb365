// Stand-ins for the DOS services the suite calls: file handles, streams in
// DOS text mode, directories and searches, the memory-block allocator, the
// interrupt vectors it reads or sets, the clock, and the one exit routine.
//
// Every other folder reaches the operating system only through this layer.
// DOS names are mapped by one resolver (see pfresolve): '\' and '/' both
// separate, a drive letter is dropped, a leading separator starts at ORVA_ROOT,
// an existing file is matched exact spelling first, then case-insensitively.
//
// Results follow DOS: routines return 0 or a DOS error code (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 6 invalid handle,
// 8 not enough memory, 9 bad memory block, 18 no more files, 28 disk full,
// 80 file exists); out-values are written
// through pointers.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// ---- DOS error codes -------------------------------------------------------
enum : int {
  DOSE_OK = 0,
  DOSE_BADFUNC = 1,
  DOSE_NOFILE = 2,
  DOSE_NOPATH = 3,
  DOSE_NOHANDLE = 4,
  DOSE_ACCESS = 5,
  DOSE_BADHANDLE = 6,
  DOSE_NOMEM = 8,
  DOSE_BADBLOCK = 9,
  DOSE_BADACCESS = 12,
  DOSE_NOMORE = 18,
  DOSE_DISKFULL = 28,
  DOSE_EXISTS = 80,
};

// ---- name resolution -------------------------------------------------------
// The host path for a DOS name. An existing file or directory is found
// component by component (exact spelling, then the first case-insensitive
// match in sorted order); components that do not exist keep their spelling.
std::string pfresolve(const char* dosname);
// The directory that plays the root of the current drive (ORVA_ROOT, default "/").
std::string pfroot();
// The '.' that begins the extension of a name's last component (after the
// last '\', '/' or ':'), or null when that component has none; extension
// rules (adding a default, replacing one) look only there.
const char* pfextpos(const char* name);
// Whether two DOS names reach one file: the same existing file (through any
// spelling, link or path), or, when either does not exist yet, the same
// resolved path once "." and ".." are taken out.
bool pfsamefile(const char* a, const char* b);

// ---- file handles ----------------------------------------------------------
// Access modes of pfopen (the low two bits of the DOS open mode).
enum : int { PF_READ = 0, PF_WRITE = 1, PF_RDWR = 2 };
// Attribute bits.
enum : int {
  PFA_RDONLY = 0x01, PFA_HIDDEN = 0x02, PFA_SYSTEM = 0x04,
  PFA_VOLUME = 0x08, PFA_DIR = 0x10, PFA_ARCHIVE = 0x20,
};
// Handles 0 to 4 are the standard devices and never name a file.
int pfcreate(const char* name, int attr, int* handle);   // create or truncate, read-write
int pfcreatenew(const char* name, int* handle);          // fails with DOSE_EXISTS if present
int pfopen(const char* name, int mode, int* handle);     // existing file only
// Opens without following a symbolic link and takes an exclusive lock
// (the swap file); DOSE_ACCESS when another holder has the lock.
int pfcreatelocked(const char* name, int* handle);
int pfclose(int handle);
// Reads up to count bytes; *got receives the number read (0 at end of file).
int pfread(int handle, void* buf, size_t count, size_t* got);
// Writes count bytes; *put receives the number written. A write short for
// lack of room returns DOSE_DISKFULL with *put the bytes that did fit.
int pfwrite(int handle, const void* buf, size_t count, size_t* put);
// origin 0 start, 1 current, 2 end; *pos receives the new position.
int pfseek(int handle, int32_t offset, int origin, uint32_t* pos);
int pfdelete(const char* name);
int pfrename(const char* oldname, const char* newname);
int pfgetattr(const char* name, int* attr);
int pfsetattr(const char* name, int attr);
int pfsize(int handle, uint32_t* size);
// Safe replacement (DOS 68h commits a file; the link and the replacing
// rename have no DOS twin): pflink gives an existing file a second name
// (DOSE_EXISTS when that name is taken); pfreplace renames a file onto a
// name in one step, replacing what the name held (the name never goes
// missing); pfcommit writes a handle's data through to the disk.
int pflink(const char* oldname, const char* newname);
int pfreplace(const char* oldname, const char* newname);
int pfcommit(int handle);

// ---- directories -----------------------------------------------------------
// The current directory as a DOS path without drive and leading backslash
// ("" at the root, "DIR\SUB" below it).
int pfgetcwd(char* buf, size_t size);
int pfchdir(const char* name);
int pfmkdir(const char* name);
int pfrmdir(const char* name);

// Disk transfer area of a directory search: DOS layout (attribute at offset
// 21, time 22, date 24, size 26, name at 30), with room for long host names.
enum : size_t { PF_DTA_NAME = 30, PF_DTA_SIZE = 30 + 256 };
// The current disk transfer area (a default one until set; null sets it back).
uint8_t* pfgetdta();
void pfsetdta(uint8_t* dta);
// DOS find first / find next over the current transfer area: DOS wildcard
// rules ('*' and '?' over name and extension), matches in sorted name order,
// attribute as DOS (plain files always; hidden, system and directories when
// asked). 0 with a match written to the area, DOSE_NOFILE, DOSE_NOPATH or
// DOSE_NOMORE.
int pffindfirst(const char* pattern, int attr);
int pffindnext();

// ---- streams in DOS text or binary mode ------------------------------------
// A stream of the C library as DOS programs saw it: in text mode every "\n"
// written becomes CR LF; reading accepts LF or CR LF alike and stops at Ctrl-Z.
struct Pfile;
// mode as fopen: "r", "w", "a", "r+", "w+", "a+", with "b" for binary ("t" or
// nothing for text). Null on failure; pferrno() then holds the DOS error.
Pfile* pffopen(const char* name, const char* mode);
int pffclose(Pfile* f);                         // 0, or -1 on failure
int pfgetc(Pfile* f);                           // a byte, or -1 at end
int pfungetc(int c, Pfile* f);
char* pffgets(char* buf, int size, Pfile* f);   // as fgets, null at end
int pfputc(int c, Pfile* f);                    // c, or -1 on a write error
int pffputs(const char* s, Pfile* f);           // 0, or -1 on a write error
int pffprintf(Pfile* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int pfvfprintf(Pfile* f, const char* fmt, va_list ap);
size_t pffread(void* buf, size_t size, size_t n, Pfile* f);
size_t pffwrite(const void* buf, size_t size, size_t n, Pfile* f);
int pffseek(Pfile* f, long offset, int origin);  // 0, or -1
long pfftell(Pfile* f);
int pffeof(Pfile* f);
int pfferror(Pfile* f);
void pfclearerr(Pfile* f);
int pffflush(Pfile* f);                          // 0, or -1 (disk full)
// The standard streams. Standard output keeps host line ends (LF).
Pfile* pfstdout();
Pfile* pfstderr();
// Standard input as a DOS text stream (CR LF or LF; Ctrl-Z ends it), read
// through handle 0. Keys read from standard input (no ORVA_KEYS) take bytes
// of their own; a program uses one or the other.
Pfile* pfstdin();
// The DOS error of the last failed call (the run-time library's error code).
int pferrno();
void pfseterrno(int code);

// ---- environment -----------------------------------------------------------
// A variable of the environment (PATH and the ORVA_ settings), null when unset.
const char* pfgetenv(const char* name);

// ---- memory ----------------------------------------------------------------
// The far heap: malloc-like, failing on demand in tests (pftestfailalloc).
void* pfalloc(size_t size);
void* pfcalloc(size_t count, size_t size);
void pffree(void* p);
// DOS memory blocks (int 21h functions 48h and 49h) in paragraphs of 16 bytes,
// from a simulated arena of ORVA_DOS_KB kilobytes. On failure returns null and
// *largest receives the largest block that could be had.
void* pfdosalloc(uint32_t paragraphs, uint32_t* largest);
int pfdosfree(void* block);

// ---- interrupt vectors -----------------------------------------------------
// The bytes at the segment the interrupt 67h vector points to: with an
// expanded-memory manager present they carry its device name "EMMXXXX0" at
// offset 10. Always at least 18 readable bytes.
const uint8_t* pfint67seg();
// The Ctrl-Break vector (interrupt 23h as set through function 25h). SIGINT only
// raises a flag; the installed routine runs at the next call into this layer.
using Pfbreak = void (*)();
Pfbreak pfgetbreak();
void pfsetbreak(Pfbreak handler);
// Runs a pending Ctrl-Break, if any (every file, key and wait call does this).
// With no routine installed a Ctrl-Break ends the program with status 1.
void pfpoll();
// Raises Ctrl-Break as SIGINT does (the key reader, for Ctrl-C in raw mode).
void pfraisebreak();
// Holds a Ctrl-Break back: while held (calls nest), pfpoll leaves a break
// pending; it runs at the first pfpoll after the last release.
void pfholdbreak(int hold);

// ---- LIM expanded memory (interrupt 67h, functions 40h to 45h) ------------
// Each returns the manager's status byte (0 success; 0x80 internal error,
// 0x83 bad handle, 0x87/0x88 not enough pages, 0x8A page out of range,
// 0x8B bad physical page).
enum : uint32_t { EMS_PAGE = 16384, EMS_SLOTS = 4 };
uint8_t ems_status();                                        // 40h
uint8_t ems_frame(uint16_t* segment);                        // 41h
uint8_t ems_counts(uint16_t* unallocated, uint16_t* total);  // 42h
uint8_t ems_alloc(uint16_t pages, uint16_t* handle);         // 43h
uint8_t ems_free(uint16_t handle);                           // 45h
// Host address of frame slot 0 to 3 (the frame segment plus slot x 16384):
// the 16384 bytes of the page mapped there. Ask again after every ems_map of
// the slot; an address is good until the slot is mapped again or its handle
// freed. Two slots holding one logical page show the same bytes (unless
// pftestemsnoalias is on).
// The host address each slot shows, kept by the manager (read through ems_slot).
extern uint8_t* pfemsview[EMS_SLOTS];
inline uint8_t* ems_slot(uint8_t slot) { return slot < EMS_SLOTS ? pfemsview[slot] : nullptr; }

// The manager's mapping state, kept here so that the common case of ems_map
// is inline (the record store maps a page on nearly every change of page).
// Only the manager writes it.
enum : uint32_t { EMS_HANDLES = 256 };  // handles 1 to 255; 0 is the system's
struct Pfemsmap {
  // Pages of each handle that the inline case may map: the handle's page
  // count while it is in use and the frame aliases, else 0.
  uint16_t fastn[EMS_HANDLES];
  uint8_t** pages[EMS_HANDLES];        // each handle's page storage, an entry null until first mapped
  int16_t slothandle[EMS_SLOTS];       // the handle each frame slot holds a page of, -1 none
  uint16_t slotpage[EMS_SLOTS];        // and that logical page
};
extern Pfemsmap pfemsmap;
// ems_map for every case: the checks in the manager's order, unmapping (0xFFFF),
// a page's first mapping, the no-alias copies.
uint8_t ems_mapall(uint16_t handle, uint8_t slot, uint16_t logical);
// The common case of ems_map alone: a page already made, of a handle in use,
// into a slot of an aliasing frame. true when it mapped the page; false
// (nothing changed) when only ems_mapall can.
inline bool ems_mapquick(uint16_t handle, uint8_t slot, uint16_t logical) {
  if (handle >= EMS_HANDLES || slot >= EMS_SLOTS || logical >= pfemsmap.fastn[handle]) return false;
  uint8_t* page = pfemsmap.pages[handle][logical];
  if (!page) [[unlikely]] return false;
  pfemsmap.slothandle[slot] = static_cast<int16_t>(handle);
  pfemsmap.slotpage[slot] = logical;
  pfemsview[slot] = page;
  return true;
}
// 44h: maps a logical page of the handle into a frame slot.
inline uint8_t ems_map(uint16_t handle, uint8_t slot, uint16_t logical) {
  return ems_mapquick(handle, slot, logical) ? 0 : ems_mapall(handle, slot, logical);
}

// ---- clock -----------------------------------------------------------------
struct Pftime {
  int year, month, day;          // 1980.., 1-12, 1-31
  int hour, minute, second, hundredths;
  int weekday;                   // 0 Sunday
};
// The time now: the real clock, or the ORVA_CLOCK start time plus the waits
// that have passed since.
void pfnow(Pftime* t);
// Waits the given milliseconds (at once under ORVA_CLOCK, advancing its time).
void pfwait(uint32_t ms);
// Milliseconds since the program started, by the same clock.
uint64_t pfmillis();

// ---- program end -----------------------------------------------------------
// Every end of a program comes here: flushes the streams, runs the end hooks
// (the screen dump), then ends the process with the status.
[[noreturn]] void pfexit(int status);
// Hooks run by pfexit before the process ends, last added first.
void pfatexit(void (*hook)());

// ---- test hooks ------------------------------------------------------------
// The next n allocations (pfalloc, pfcalloc, pfdosalloc) succeed, then every
// one fails until reset with -1.
void pftestfailalloc(long n);
// The next n allocations succeed, the one after them fails, and the ones
// after that succeed again (-1 cancels).
void pftestfailonce(long n);
// Limit on a file's size in bytes: a write that would grow a file past it
// writes what fits and reports DOSE_DISKFULL. -1 lifts the limit.
void pftestfilelimit(long long bytes);
// When set, pfexit throws Pfexitstatus instead of ending the process.
struct Pfexitstatus { int status; };
void pftestexitthrows(bool on);
// Makes the simulated expanded-memory manager's frame slots not alias: two
// slots mapped to one logical page then hold separate copies.
void pftestemsnoalias(bool on);
// Re-reads the ORVA_ settings (tests change the environment between cases)
// and resets the simulated memory, vectors and expanded-memory state, the
// searches and transfer area, the clock and the run-time error code; lifts
// pftestfailalloc, pftestfailonce, pftestfilelimit and pftestemsnoalias. Keeps
// pftestexitthrows, the pfatexit hooks and open files. Earlier DOS blocks and
// expanded-memory addresses are void afterwards.
void pftestreset();

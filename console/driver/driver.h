// The device-driver layer: reads the driver system file ORVADRV.SYS (two
// passes over its lines; keys COLORS, DISPLAY, INPUT, MOUSEGAIN, ROUNDLINES,
// SYSTEM, TEXTSIZE, TWOHEADED) into the static Dvsetup, loads the driver
// images it names (MZ executables, checked and relocated as bytes), finds in
// each the section header of the kind wanted, points the gateway at the
// section's function table and opens the section. Whenever the drivers
// cannot be brought up it prints a fixed message on standard output and ends
// the program through dvfatal with exit status 1 after one key.
//
// Sections are kinds 0 SP serial port, 1 GS graphics screen, 2 TS text
// screen, 3 GI graphics input; a wanted set is a word of section bits:
// 1 SP, 8 GS, 16 TS, 32 GI.
#pragma once
#include <cstdint>

#include "console/driver/gateway.h"
#include "console/driver/native.h"
#include "platform/dos.h"

// Section bits of a wanted set.
enum : uint16_t { DVW_SP = 1, DVW_GS = 8, DVW_TS = 16, DVW_GI = 32 };

// Dvsect, the 24-byte section header at the start of a driver image.
enum : int {
  DVS_SIZE = 24,     // one header
  DVS_MAGIC = 0,     // "ORVA"
  DVS_TAG = 4,       // kind tag: "SP", "GS", "TS", "GI"
  DVS_VERSION = 6,   // unsigned 16-bit; for GS the number of entries
  DVS_TABLE = 8,     // far pointer to the function table: offset, then segment
  DVS_MAXHDRS = 8,   // headers examined
};

// Offsets in the 28-byte MZ header.
enum : int {
  MZ_MAGIC = 0,      // 0x5A4D
  MZ_LASTPAGE = 2,   // bytes in the last 512-byte page (0: a full page)
  MZ_PAGES = 4,      // 512-byte pages of the file, header included
  MZ_NRELOC = 6,     // relocation entries
  MZ_HDRPARAS = 8,   // header size in 16-byte paragraphs
  MZ_RELOCTAB = 24,  // byte offset of the relocation table
  MZ_HDRSIZE = 28,
};

// Segment at which images are taken to be loaded: relocated segment words
// carry it, and a far pointer into the image is read back against it.
enum : uint16_t { DVLOADSEG = 0x1000 };

// A driver image loaded into memory. Images are never freed.
struct Dvimage {
  uint8_t* bytes;   // the load image (after the MZ header), relocated
  uint32_t size;    // its length in bytes (below 64 KB)
  uint16_t seg;     // load segment (DVLOADSEG)
};

// The driver system file's settings and the state of the sections.
struct Dvsetup {
  Pfile* sysfile;            // system-file stream, open only while it is read
  char line[160];            // line being read (up to 159 characters)
  char key[21];              // key word, up to 20 characters
  char drvname[81];          // driver file name (or word) as written, up to 80
  char optword[21];          // second word of a DISPLAY line, up to 20
  const Dvimage* lastimg;    // image loaded last
  const uint8_t* sect[4];    // section header found for SP, GS, TS, GI
  void* handle[4];           // what the open of SP, GS, TS, GI returned; null: closed
  const Dvtable* sptable;    // the SP section's function table, handed to the GI open
  uint16_t colors[16];       // colour table
  const uint16_t* colorptr;  // the colour table once a COLORS line gave all 16, else null
  int16_t dispmode;          // graphics entries the GS driver supplies: 1, 2 or 3
  int16_t options[20];       // OPTION integers of the DISPLAY line
  int16_t mousemode;         // 0 LOW, 1 MEDIUM, 2 HIGH
  int16_t mousegain;         // factor x 128
  int16_t roundlines;        // 0 or 1
  int16_t textmode;          // 0 ABSOLUTE, 1 RELATIVE
  float textsize1;           // first text size
  float textsize2;           // second text size
  int16_t twohead;           // two-headed flag
};
extern Dvsetup dvsetup;

// The full graphics-screen version the program knows: the entries of the
// graphics table it can call (45 KRAVO and TESKAMUN, 44 BRESKAN, 42 DOVRI
// and SOLVIK). A graphics section must be of version 18, 23 or this one;
// the extension tables are sized from it. Set by each read of the system
// file from its gsfull argument (DVV_GSFULL until one ran).
extern int16_t dvgsfull;

// Reads the system file at the DOS path and brings up the sections of the
// wanted set; returns when all are open, else ends the program (dvfatal).
// gsfull: the program's full graphics version (24 or more; another value
// counts as DVV_GSFULL).
void dvrdsys(const char* path, uint16_t wanted, int16_t gsfull = DVV_GSFULL);
// KRAVO's and BRESKAN's start: -99 (after a message) when "\orvadrv.sys"
// cannot be opened; else the text screen and serial port, tsinit, uiattrs; 0.
int dvstart(int16_t gsfull = DVV_GSFULL);
// The text screen only (DOVRI, TESKAMUN, SOLVIK); 0.
int dvtxtini(int16_t gsfull = DVV_GSFULL);
void dvstop();  // dvclose
int dvend();    // dvclose; 0
// Closes the open sections in the order GI, GS, TS, SP.
void dvclose();
// The last text row (rows of Tsinfo minus 1; 24 before the text screen is open).
int16_t dvlstrow();
// Makes an attribute of the four values (TS slot 6) and makes it current; 0.
int dvsetatr(int16_t a, int16_t b, int16_t c, int16_t d);
// "FATAL ERROR, Strike any key to exit.", one key, dvclose, exit status 1.
[[noreturn]] void dvfatal();

// ---- internals, open to tests ----------------------------------------------
// Loads, checks and relocates an image; ends the program on failure.
const Dvimage* dvldimg(const char* name);
// The section header of a kind in an image; ends the program when none fits.
const uint8_t* dvfndsec(const Dvimage* image, int kind);
// The function table a found header serves: the native table of the kind,
// with a no-op for every entry the image's table leaves null (a null open
// entry thus makes the open fail). Ends the program when the table's far
// pointer leads outside the image.
const Dvtable* dvsectab(const Dvimage* image, const uint8_t* header, int kind);
// Stops the program when an open returned null.
void dvchkopn(const void* handle, int kind);
// A table of n entries that all name gwnoop; ends the program without room.
const Dvtable* dvnoptbl(int n);
// When word, upper-cased, is "OPTION": clears the count integers of table and
// reads up to count integers after the line's third word into it. Returns
// how many were read (0 for another word).
int dvoption(int count, const char* line, char* word, int16_t* table);
// Key handlers; each takes the current line.
void dvcolors(const char* line);
void dvdisply(const char* line, uint16_t* wanted);
void dvinput(const char* line, uint16_t* wanted);
void dvmgain(const char* line);
void dvrndlin(const char* line);
void dvsystem(const char* line, uint16_t* wanted);
void dvtxtsiz(const char* line);
void dvtwohd(const char* line);

// Test hook: frees every image and table loaded so far and clears the
// gateway (the run's images are otherwise kept until it ends).
void dvtestfree();

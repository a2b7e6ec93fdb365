// The open board database as a whole: its start and end, the database file
// it is loaded from and saved to, the settings block, the version probes that
// run before the database is started, the Ctrl-Break handler that ends the
// database on a break, and a few file utilities.
//
// Database file (little-endian, offsets in bytes):
//   0     320  text header, four lines of 80 bytes (no reader looks at it)
//   320     2  version word: 103 written; 103 read (older ones need converting)
//   322    62  counts block (Dbcounts, records.h): numbers of records stored
//   384   290  settings block (Dbparms below)
//   674  1524  layer table: 127 Layrec of 12 bytes (layers.h)
//   2198       component, definition, item, net and pin records, each type
//              from slot 0 up to its last live record, then the data blocks of
//              every live item in slot order, each exactly as held in memory.
//
// One database is open at a time. A save writes a temporary file beside the
// target and only then renames it over the name, so a failed or killed save
// leaves the previous board under its name. A load checks the file as
// hostile input: every count, index, chain and block frame is checked before
// it is trusted, and a refused file leaves the empty database behind with the
// reason in dmlderr().
//
// Results: 0 success; the negative statuses listed per routine.
#pragma once
#include <cstdint>
#include <string>

#include "boarddb/records.h"

// ---- settings block --------------------------------------------------------
// The 290 bytes of Dbparms as the open database holds them; bytes without a
// use here are carried from a loaded file to a saved one.
struct Dbparms {
  uint8_t b[290];  // the block's bytes, little-endian
};
inline constexpr int DBPLAYCNT = 4;    // laycount: layers in the layer table
inline constexpr int DBPGRIDX = 12;    // placement grid in x
inline constexpr int DBPGRIDY = 14;    // placement grid in y
inline constexpr int DBPDBGRID = 34;   // dbgrid: database grid
inline constexpr int DBPDBUNIT = 36;   // dbunit: 2 English, 7 metric
inline constexpr int DBPSCALE = 40;    // board scale
inline constexpr int DBPCENX = 42;     // board centre x
inline constexpr int DBPCENY = 44;     // board centre y
inline constexpr int DBPDBTYPE = 50;   // dbtype: 10 schematic, 20 layout
inline constexpr int DBPPADTAB = 176;  // pad table of version-100 files (100 bytes)
inline constexpr int DBPSSTHI = 182;   // highest entry in use of the special symbol table
inline constexpr int DBPPADROT = 210;  // nonzero: pad shapes turn with their component
extern Dbparms dbparms;
inline int16_t dbpget(int off) {
  return static_cast<int16_t>(dbparms.b[off] | (dbparms.b[off + 1] << 8));
}
inline void dbpset(int off, int value) {
  dbparms.b[off] = static_cast<uint8_t>(value);
  dbparms.b[off + 1] = static_cast<uint8_t>(static_cast<unsigned>(value) >> 8);
}

// ---- file layout -----------------------------------------------------------
inline constexpr int DBVERSION = 103;    // version written
inline constexpr int DBFILKND = 201;     // file kind of every program of the suite ("Database")
inline constexpr int DBTYPSCH = 10;      // schematic database
inline constexpr int DBTYPLAY = 20;      // layout database
inline constexpr int DBOFFVER = 320;     // version word
inline constexpr int DBOFFCNT = 322;     // counts block
inline constexpr int DBOFFPRM = 384;     // settings block
inline constexpr int DBOFFLAY = 674;     // layer table
inline constexpr int DBOFFREC = 2198;    // first record
inline constexpr int DBHDRSIZ = 320;     // text header
inline constexpr int DBCNTSIZ = 62;      // counts block
inline constexpr int DBPRMSIZ = 290;     // settings block
inline constexpr int DBLAYSIZ = 1524;    // layer table
inline constexpr int DBMAXBLK = 1050;    // longest data block a load makes; longer ones are split
inline constexpr int DBWRPIECE = 0x7000; // most bytes of a block one write carries
inline constexpr int DBBIGPIECE = 0x7fff; // most bytes of one piece of dmwrbig / dmrdbig
// The file's words are little-endian.
inline int16_t dbget16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline int32_t dbget32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void dbput16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}

// ---- start and end ---------------------------------------------------------
// Starts a database: type 10 schematic, anything else layout (20). The board
// component and definition, the special symbol table and the layer-pair map
// stored in the board, the Ctrl-Break handler dmbrkend. 0 or -99.
int dminit(int type);
// Ends the database and gives everything back (swap file deleted); the
// Ctrl-Break handler then exits with status 1 at once. 0, or -99 when the
// special symbol table cannot be released.
int dmend();
// Clears to the empty database (nothing done when it is empty already).
int dmempty();
// dmempty, then the board tables reset and stored in the board (dmrsttbl).
int dmclrall();

// ---- load and save ---------------------------------------------------------
// Replaces the database with a file: 0; -1 the file cannot be opened; -2 its
// database type is not the one dminit set; -3 more components, definitions
// or nets than the capacities; -99 any other failure (refused version, short
// or damaged file). On failure the database is the empty one.
int dmlodall(const char* name);
// dmprnnet, then dmwrtall; the first nonzero result.
int dmsavall(const char* name);
// Writes the database to the file: the new file is written under the name
// plus ".$$$" (a stale one is replaced), committed to the disk and renamed
// over the name in one step; meanwhile the previous file is also kept as
// .$BK by a link, made only when no .$BK exists and removed again, so a
// .$BK the save did not make is never touched. A Ctrl-Break waits while the
// names change. 0; -1 empty name or the file cannot be made; -2 a write
// failed (nothing of the new file is left); -3 the board holds what a load
// refuses (beyond the net capacity, a block a load cannot split, an item
// beyond the layer table, a layer count or name or special symbol count the
// load refuses, a link or chain the load refuses). A live item without
// blocks is stored with an empty block.
// A failure leaves the previous file under its name and any backup as they were.
int dmwrtall(const char* name);
// Writes the 320-byte text header for name through the open database file
// (at its current position); -1 when no file is open or a write fails.
int dmwrthdr(const char* name);
// The 320 header bytes for name at the current date and time.
void dmhdrtxt(const char* name, uint8_t out[320]);
// Deletes every net without pins whose pictures hold only net-name
// placements or nothing. 0 or -99.
int dmprnnet();
// 1 when an element list (count words) holds only PENETTXT elements.
int dmnamonl(const Pelword* words, int count);
// Shortens the live definitions' names to their upper-cased base name when
// some component uses them. 0 or -99.
int dmstrpdn();
// The reason of the last refused load, "" after a successful one.
const char* dmlderr();

// ---- probes (before dminit too) --------------------------------------------
// Opens the file read-only as the database file and checks its version: 0
// (left open, record sizes set); -1 empty name or cannot open; -2 version not
// accepted (closed).
int dmopnfil(const char* name);
// 0 with the version when accepted; -1 empty name or cannot open; -2 other
// version (*version -1). The file is closed again.
int dmgetver(const char* name, int* version);
// KRAVO's probe: -1 empty name or cannot open; -2 version not accepted (out
// values untouched); 0 with the version and *second 1000.
int dmchkfil(const char* name, int* version, int* second);
// Closes the database file when one is open.
void dmclsfil();
// The handle of the open database file, -1 none.
int dmfilhnd();
// The on-disk record size of a type for the file being read.
int dmdsksiz(int type);
// The version word of the file opened last.
int dmfilver();

// ---- item data -------------------------------------------------------------
// Reads one item's stored data blocks from the open database file into new
// data blocks, splitting blocks longer than 1050 words. *position is the
// offset to read from (offset used when it is 0); on return the offset after
// the item's data. 0 or -99.
int dmlodblk(int item, int32_t offset, int32_t* position);

// ---- Ctrl-Break ------------------------------------------------------------
// Installs routine as the Ctrl-Break handler (the first installation saves
// the previous vector); a routine returning nonzero ends the program with
// status 1. Null puts the saved vector back (0), or gives -1 when nothing is
// installed.
int dmbrkset(int (*routine)());
// The handler dminit installs: dmend, then exit with status 1.
int dmbrkend();

// ---- file utilities --------------------------------------------------------
// Splits a path into base name, directory (with its trailing separator) and
// extension (with its dot); '\', '/' and ':' separate. 0.
int dmsplpth(const char* path, std::string* base, std::string* dir, std::string* ext);
// Writes or reads count bytes in pieces of at most 0x7fff: the total, or -1
// when a piece fails.
int32_t dmwrbig(int handle, const void* buffer, int32_t count);
int32_t dmrdbig(int handle, void* buffer, int32_t count);
// The bytes the database would take as a file.
int32_t dmfilsiz();
// Writes the item records of the chain from first at the database file's
// current position for the part writer: owner value in picowner, successors
// numbered from *recno on. 0, or -1 when a write fails.
int dmwrtitm(int first, int owner, int* recno);

// Test hook: the settings block, the layer table and the layer-pair map as at
// program start (they otherwise live on from one database to the next).
void dmdbtestreset();

// SOLVIK, the pin-list translator: the state one program run keeps and the
// routines of its modules. A translation reads the cross-reference file into
// the part hash (plxref.cpp), reads the FutureNet pin list into instances and
// pins (plsym.cpp, pltables.cpp), names every bus and signal (plalias.cpp) and
// writes the interchange text (plwrite.cpp); the shell (plshell.cpp) takes
// the names of a translation from the command line, a batch-control file
// (plcmd.cpp) or the prompts, and keeps the log SOLVIK.LOG.
//
// Text fields keep the lengths of the stored formats (a symbol 39 characters,
// a pin 8); a file name completed with a default extension is held in a field
// large enough for the cut name and the extension together.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

// ---- program constants -----------------------------------------------------
inline constexpr const char* PLPROG = "SOLVIK";   // program name
inline constexpr const char* PLVERS = "4.00";     // version text
inline constexpr const char* PLVRAX = "3.00";     // VRAX revision written
inline constexpr const char* PLTITLE = "Translate FutureNet Schematic To ORVA VRAX Format.";
inline constexpr const char* PLYEARS = "1988-1991";
inline constexpr int16_t PLGSFULL = 42;          // the full graphics version it knows
inline constexpr const char* PLNOTICE = "Copyright (C) Tracewright. All rights reserved.";

enum : int {
  PLNAMLEN = 39,   // characters kept of a file name or symbol
  PLFLDSZ = 48,    // a file-name field: 39 characters, an extension, the NUL
  PLPINSZ = 9,     // a pin name: 8 characters and the NUL
  PLREFSZ = 10,    // a designator: 9 characters and the NUL
  PLSYMSZ = 40,    // a symbol or part type: 39 characters and the NUL
  PLHASHSZ = 100,  // buckets of the part hash, the signal buckets, bus slots
};

// ---- streams and names of the program --------------------------------------
// The seven names of a translation, in the order plchknam checks them.
enum : int { PLN_BCF, PLN_PIN, PLN_XRF, PLN_LAY, PLN_ALS, PLN_OUT, PLN_LOG, PLN_COUNT };

struct Plstate {
  Pfile* log;       // SOLVIK.LOG; null when it could not be created
  Pfile* bcf;       // batch-control file
  Pfile* xrf;       // cross-reference file
  Pfile* pin;       // pin list
  Pfile* out;       // interchange text
  Pfile* als;       // alias list
  int16_t mode;     // 1 interactive, 2 batch-control file, 3 command line
  std::string name[PLN_COUNT];  // the names of the current translation
  char date[16];    // "JAN 05 1990" of the program start
  char time[16];    // "03:07 PM" of the program start
};
extern Plstate pl;

// ---- token lists (line reader) ---------------------------------------------
// One block of a logical line's tokens: NUL-terminated tokens one after the
// other, an empty token (a NUL in first place) after the last. A block holds
// 100 bytes, or more when one token alone needs more.
struct Pltok {
  Pltok* next;      // next block of the line
  uint32_t size;    // bytes of text, which follow the header
  uint32_t used;    // bytes taken by tokens
  char* text() { return reinterpret_cast<char*>(this + 1); }
  const char* text() const { return reinterpret_cast<const char*>(this + 1); }
};
// Reads one logical line; 1 read, 0 end of file (tokens of an unfinished
// continued line handed back), -1 when a block cannot be allocated.
int plrdline(Pfile* f, Pltok** list, int* count, char comment, char cont, char sep);
// Reads a physical line of any length; false at the end of the file with
// nothing read. Only a real line end is removed.
bool plphys(Pfile* f, std::string* line);
Pltok* plnewblk(size_t need);
int plfretok(Pltok* list);  // 1 done, 0 when a block cannot be freed
// The tokens of a list in order (a test and reader convenience).
std::vector<std::string> pltokens(const Pltok* list);

// ---- part hash (pin-list tables) -------------------------------------------
struct Plcpin {     // common pin of a part
  char name[PLPINSZ];  // pin name, upper case
  int16_t flag;        // 1 power or ground (P/G), else 0
  Plcpin* next;
};
struct Plpin {      // connected pin of an instance
  char name[PLPINSZ];  // pin name, upper case
  char* bus;           // bus name in the string pool (or the shared empty text)
  char* sig;           // signal name, likewise
  Plpin* next;
};
struct Plinst {     // component instance
  char ref[PLREFSZ];   // reference designator
  Plpin* first;        // its pins in the order read
  Plpin* last;         // the last of them, where the next is appended
  Plinst* next;        // next instance of the part
  Plinst* prev;        // the one before it (null for the first), to unlink it at once
};
struct Plpart {     // part entry
  int16_t section;     // 0 PARTS, 1 DEFAULTS or made for a part type
  char sym[PLSYMSZ];   // symbol name
  char prt[PLFLDSZ];   // part file name
  Plcpin* cpin;        // common pins, newest first
  Plinst* inst;        // instances, newest first
  Plpart* next;        // next entry of the bucket
};
extern Plpart* plparts[PLHASHSZ];
extern int16_t plcommit;   // 1: power and ground pins are connected
extern int16_t pldropct;   // components dropped for an illegal pin name
extern int16_t plgridx, plgridy;  // grid steps of the placement (program-wide)
extern std::vector<std::string> plpaths;  // PATH directories, in file order

// Indexes beside the tables' lists (plindex.cpp): each finds what a walk
// of its list would find first, without the walk. Emptied with the tables.
void plidxprt(Plpart* part);                         // a new entry, newest of its symbol
Plpart* plprtfnd(const char* sym);                   // the newest entry of a symbol, or null
void plidxins(const Plpart* part, Plinst* inst);     // a new instance of the part
Plinst* plinsfnd(const Plpart* part, const char* ref);
void plunxins(const Plpart* part, const Plinst* inst);  // the instance and its pins leave
void plidxpin(const Plinst* inst, Plpin* pin);       // a new pin of the instance
Plpin* plpinfnd(const Plinst* inst, const char* name);
void plidxclr();

// Pieces handed out from blocks of at least 1000 bytes and freed all at
// once: the string pool and the signal-record pool.
struct Plarena {
  struct Blk {
    Blk* prev;    // block taken before this one
    size_t used;  // bytes handed out
    size_t size;  // bytes of pieces, which follow the header
  };
  Blk* top = nullptr;  // newest block
  // len bytes (the caller rounds len to its pieces' alignment); running out
  // of memory ends the program.
  void* take(size_t len);
  void drop();
};

// Bucket of a name: sum of position x byte, 16-bit unsigned, modulo size.
int plhash(const char* name, int size);
void plreset();
int TABUTL();
char* plpool(size_t len);
int plstrncp(char* dst, const char* src, int n);
void plrefpfx(const char* ref, char* prefix, int* number);
int plisnum(const char* text);
int plcpflag(const Plcpin* list, const char* pin);
Plpart* plnewprt(const char* sym, const char* prt, int16_t section);
void plcpins(Plpart* part, const char* pins, int16_t flag);
int plsubidx(int c);
void pldumptb();
// Slot k (from 1) of a table of n 40-byte names. plslteq: 1 when the slot
// holds the name (cut to 39 characters as stored), else 0. plsltset: puts
// the name (39 characters kept) into the slot when it is empty: 1, else 0
// (slot taken, or k outside 1..n).
int plslteq(const char (*table)[PLSYMSZ], int n, int k, const char* name);
int plsltset(char (*table)[PLSYMSZ], int n, int k, const char* name);
// Clears n bytes of a buffer.
void plzero(void* buf, size_t n);

// ---- cross-reference file ---------------------------------------------------
int plrdxref();
void plxrpath(Pfile* f);
void plxrcfg(Pfile* f);

// ---- pin list ---------------------------------------------------------------
int SYM();
void pldrop(Plpart* part, Plinst* inst);

// ---- net naming ------------------------------------------------------------
struct Plsig {      // a registered signal; its name (text and NUL) follows
  Plsig* next;         // next signal of the bus or bucket
  int16_t code;        // -1 as it stands, -2 shortened, 0.. alias number
  char* name() { return reinterpret_cast<char*>(this + 1); }
};
struct Plbus {      // a bus slot
  char name[PLSYMSZ];  // bus name; empty: free slot
  int16_t counter;     // running signal counter of the bus
  int16_t number;      // bus number; -1 until its first alias
  Plsig* first;        // its signals, newest first
};
extern Plbus plbuses[PLHASHSZ];
extern Plsig* plsigs[PLHASHSZ];
// Reserved characters of net names and their substitutes.
struct Plsubst {
  char reserved;       // '%', '{', '}', '[', ']'
  char subst;          // its substitute
};
extern Plsubst plsubtab[5];
extern int16_t plbusctr, plsigctr;  // next bus number, next signal alias number
extern int16_t plsubhdr;            // 1 until the first substitution of a translation

void plalias(char* bus, char* sig);
void plnetnam(char* bus, char* sig, std::string* net);
void plchrsub(char* bus, char* sig);
int plbusfnd(const Plbus* table, const char* name, int start, int size);
int plbusadd(Plbus* table, const char* name, int start, int size);
void* plpool2(size_t len);
void plfrepol();
int plopnals();  // opens the alias list with its banner; 0, or -1

// ---- interchange text and part pins ----------------------------------------
void plwrout();
int plwrinst(const char* prt, const Plinst* inst, int x, int y);
int plprtpin(const char* name, const std::vector<std::string>** pins);
int pldbenv();
int plfrecch();
int pldbend();  // ends the database when it is open: dmend's result, or 0
// The pin names of a part file (placed into the open database, read, deleted
// again): the number of pins with their names, or -1 (not found), -2, -99.
using Plpinsrc = int (*)(const char* path, std::vector<std::string>* pins);
int plldpins(const char* path, std::vector<std::string>* pins);
// Test hook: reads part pins through src (null: the database again).
void plsetsrc(Plpinsrc src);

// ---- command line and batch-control file -----------------------------------
struct Plslot {     // a file-slot node
  int16_t slot;        // slot number, from 1
  std::string name;    // the name: 39 characters kept, then its extension
};
using Pllist = std::vector<Plslot>;
struct Plcmd {      // what a command line or a batch line names
  Pllist in;           // input names: pin list, cross-reference, layer, output
  Pllist out;          // -O output names
  Pllist back;         // -B back-annotation names
  std::string bcf;     // batch-control file name
  std::string cfg;     // -C configuration name
  int16_t backflag;    // set when a back-annotation list is present
};
extern Plcmd plcmd;

int plcmdlin(Pfile* log, int argc, char** argv);
int plparse(Pfile* log, int argc, char** argv);
int plnames(char** argv, int argc, int first, Pllist* list);
void plsplit(const char* text, Pllist* list);
int plrdbcf(Pfile* log, Pfile* bcf);
int plchknam(Pfile* log, int n, const std::string* names, const char* const* labels);
void plhelp(const char* msg);
int plfrelst(Pllist* list);
int platoi(const char* text, int16_t* value);
std::string plchkmsg(const char* const* labels, int i, int j);
// Asks on standard output for file names, the answers read from standard
// input (trimmed, upper-cased, 39 characters kept). With seq: a sequence
// number, then the name of that slot (a slot named again takes the new
// name), until the number 0; without: one name, for slot 1. 0, or -1 with
// "**** Aborted on user request" (the list freed) for the answer Q, a 0
// while the list is empty, or the end of the input.
int plasknam(Pllist* list, int seq);

// ---- shell -----------------------------------------------------------------
int plmenu();
void plcmdrun();
void plbatrun();
int plrun();
int plexit(int code);
void pldskful();
void plstart();
// The program: start, the runs of its mode, the end.
int plmain(int argc, char** argv);
// ESC checkpoint: a waiting ESC ends the program with "**** Program Aborted
// by User".
void plesc();
// Formats a message text.
std::string plfmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Shows a one-line or two-line message on the message rows and in the log.
void plshow1(const std::string& text);
void plshow2(const std::string& line1, const std::string& line2);
// Writes a line to the log, when it is open.
void pllogln(const std::string& text);
// Fatal memory failure: "**** Memory allocation error" and the end.
[[noreturn]] void plnomem();

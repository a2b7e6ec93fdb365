// TESKAMUN, the auto-insertion output program: its state and routines.
//
// A run loads a board, turns every component into an insertion record
// (designator, location, angle, optional extents) filed under its part type
// in one of four sections, collects the target parts, builds the attribute
// keyword list and writes the insertion file (.INS). The settings come from
// TESKAMUN.CFG and its editor.
//
// Results of the routines: 0 success, -1 a message or a piece of output
// could not be written (disk full), -2 ESC, -99 any other failure.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "boarddb/partlib.h"
#include "boarddb/records.h"
#include "platform/dos.h"

inline constexpr const char* AIPROG = "TESKAMUN";
inline constexpr const char* AITITLE = "Auto Insertion Program";
inline constexpr const char* AIVERS = "4.02";
inline constexpr const char* AINOTICE = "Auto insertion output of the ORVA board family";

enum : int {
  AIINTER = 1,   // run mode: interactive
  AIBATCH = 3,   // run mode: command line
  AINAMSZ = 40,  // input and output name fields: 39 characters
  AINOLOC = -32001,  // X or Y of a record without location
  AINOORG = -32767,  // a board origin coordinate that is unknown
};

// ---- program shell ---------------------------------------------------------
struct Aistate {
  int16_t mode = AIINTER;    // AIINTER or AIBATCH
  int16_t skipmenu = 0;      // -r given
  int16_t applog = 0;        // -l given
  Pfile* log = nullptr;      // TESKAMUN.LOG, open from ailogopn to aiexit
  Pfile* ins = nullptr;      // the insertion file while it is written
  std::string insmade;       // the insertion file this run created, "" none
  char inname[AINAMSZ] = {}; // board database name
  char outname[AINAMSZ] = {};// insertion file name
  int16_t excode = 0;        // exit-code word of the last run loop
  int16_t lastrow = 24;      // screen rows as uistart gives them
  int16_t row1 = 21;
  int16_t row2 = 22;
  int16_t row3 = 23;
  int16_t errcnt = 0;        // parts that failed to load during the collection
  bool screen = false;       // the text screen was started
  bool dbopen = false;       // dminit ran
};
extern Aistate ai;

std::string aifmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void aireset();
int aicmdlin(int argc, char** argv);
int ailogopn();
int aimsg(const std::string& text, int first);
int aiprogms(const std::string& text, int first);
void aiputtxt(const char* text);
int aiputs(Pfile* f, const std::string& text);
int aiesc();
int aidskful();
int aidbenv();
int aiprompt();
int aibatnam();
int airun();
int airunone();
void airunlp();
int aimenu();
int aiexcode(int result);
int aiexit(int code);
void airowmsg(int16_t row, const char* text);
int aichkext(char* name);
bool aisamenm(const char* a, const char* b);
int aimain(int argc, char** argv);

// ---- configuration and keywords -------------------------------------------
// The settings, each a NUL-terminated word; "." means not set.
struct Aisetup {
  char dir[3][80];   // Directory Path 1 to 3
  char xyloc[3];     // "C" centroid, "P" pin 1
  char extents[3];   // "N" or "Y"
  char format[3];    // "D" board units, "E" English, "M" metric
  char key[4][80];   // Attribute Keyword 1 to 4
  char lib[3][80];   // Library Name 1 to 3
};
extern Aisetup aicfg;

// One attribute keyword of a run.
struct Aikeywd {
  char key[9];     // at most 8 characters, upper case
  char value[41];  // value on the current component, at most 40 characters
};
enum : int { AIKEYMAX = 200 };
extern std::vector<Aikeywd> aikeys;  // the run's keyword list in reading order

void aidefcfg();
int airdcfg();
int aiwrcfg();
void aiconfig();
void aicfgscr();
int aicfgedt();
int aikeywds();
int aikeyfil(const char* key1);
int aikeywd(const char* text);
int aigetatr(Aikeywd* key, const Cmprec* cmp);
// The value of the component's attribute of that keyword (all 8 characters
// compared) into out[cap]: 1 found, 0 not found, -99 when the first block
// cannot be read.
int aiatrval(const Cmprec* cmp, const char* key, char* out, int cap);
// Extents are stored and written only under this one test.
inline bool aiextyes() { return aicfg.extents[0] == 'Y' && aicfg.extents[1] == 0; }
inline bool aicentrd() { return aicfg.xyloc[0] == 'C' && aicfg.xyloc[1] == 0; }

// The text of packed words from words[*pos] on, two characters to a half,
// the first in the high byte, up to the first NUL or the end of the words;
// at most cap - 1 characters kept. *pos moves past the words the text used.
void aiunpack(const Pelword* words, int count, int* pos, char* out, int cap);
// The 8-character keyword of two packed words, ended at a NUL and cut of
// trailing blanks.
void aikeynam(const Pelword* words, char out[9]);

// ---- collection ------------------------------------------------------------
struct Aicomp {
  char refdes[9];     // designator, "*" none
  int32_t x, y;       // location, AINOLOC none
  int16_t angle;      // degrees
  int32_t ext[4];     // first x, second x, first y, second y (extents "Y")
  const Cmprec* cmp;  // the board's component
  int next;           // next record of the group, -1 end
};
struct Aigroup {
  char name[40];      // type name
  int16_t code;       // defattr; 0: not written
  int first;          // first record, -1 none
};
struct Aitarget {
  char name[41];      // TARGET value
  int32_t x, y;       // target point
};
struct Aisect {
  int16_t units = 0;               // the board's units code
  std::vector<int> groups[4];      // group indices of each section by name order
};

struct Aicoll {
  int16_t originx = AINOORG;       // board origin
  int16_t originy = AINOORG;
  int ncmp = 0;                    // components of the board, the board included
  int ndef = 0;                    // definitions of the board
  bool setup = false;              // the run's tables are taken
  Aisect sect;                     // section header
  std::vector<Aigroup> groups;     // group table (capacity ndef)
  std::vector<Aicomp> comps;       // component table (capacity ncmp - 1)
  std::vector<Aitarget> targets;   // targets in collection order
  int16_t convmode = 0;            // 0 none, 1 mil to cmm, 2 cmm to mil
  int16_t outunits = 0;            // units code written
  Dmlibnod* libs = nullptr;        // library list of the run
  // Where each type name's part was found this run, so that the directory
  // paths and libraries are searched once per part type, not per component.
  std::map<std::string, std::string> partfile;  // type name -> path found, "" none
  std::map<std::string, std::pair<int, const char*>> libhit;  // type name -> dmlibprt's answer
};
extern Aicoll aic;

// Location codes: a base of -1, 2 (origin at the box centre) or 4 (type
// code 0, which wins), plus 1 without and 2 with a pin 1.
inline int ailoccod(int base, bool pin1) { return base + (pin1 ? 2 : 1); }

// One component's geometry.
struct Aigeo {
  int32_t x = 0, y = 0;      // location
  int16_t angle = 0;
  int32_t ext[4] = {0, 0, 0, 0};
  bool nopin = false;        // the no-pin message was given
  int32_t orgx = 0, orgy = 0;  // origin point on the board
  int32_t p1x = 0, p1y = 0;    // pin 1 on the board
  int code = -1;             // location code
  char type[40] = {};        // part type name
};

int ailodbrd(const char* name);
int aisetup();
int ailibset();
int aicollct();
int aigeom(const Cmprec* cmp, Aigeo* g);
int aipin1(const Cmprec* cmp, int16_t* x, int16_t* y);
int aipincmp(const Cmprec* cmp, const char* a, const char* b);
int aipinpos(const Cmprec* cmp, int32_t* x, int32_t* y);
int aifndprt(char* name, size_t size);
void aiunrot(int32_t* x, int32_t* y, int o);
void airotdeg(float* x, float* y, int degrees);
int32_t airound(double x);
void aifree();

// ---- insertion file --------------------------------------------------------
int aiwrins();
int ainatcmp(const char* a, const char* b);
int32_t aicvunit(int16_t v);
int32_t aicvunlg(int32_t v);
int aibrdext(int16_t ext[4]);
// Sorts the references from i to j by their text as the programs did: the
// larger of the first two distinct keys is the pivot.
// Each entry: the key text and the record it stands for.
using Aisortv = std::vector<std::pair<const char*, int>>;
void aisort(Aisortv& a, int i, int j);

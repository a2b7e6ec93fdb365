// DOVRI, the net-list loader: the program's one settings record, the
// compile records of one pass, and the routines the shell, the parser, the
// compile tables and the reports share.
//
// Every routine returns a status: 0, -1 for a refusal or nothing found, -99
// for a failure already reported. Names are kept in their DOS form,
// upper-cased, within the 40-character fields of the net list.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"

inline constexpr const char* LDPROG = "DOVRI";
inline constexpr const char* LDVERS = "4.00";
inline constexpr int16_t LDGSFULL = 42;  // the full graphics version it knows
inline constexpr const char* LDTITLE = "  ASCII Net_List into BORVENTA";
inline constexpr const char* LDUSAGE =
    "Usage is : DOVRI [<infile> [-o <pcbfile> <rp1> <rp2> <rp3> <rp4>]] [-h]";
inline constexpr int LDNAMSZ = 41;   // name fields: 40 characters and the NUL
inline constexpr int LDMENU = 1;     // modes
inline constexpr int LDBATCH = 3;

struct Ldsheet;
struct Ldptype;
struct Ldcomp;
struct Ldpin;
struct Ldpcpin;
struct Ldnet;

// A name-list node: the sheets of a net, the nets of a sheet.
struct Ldshtnd {
  Ldsheet* sheet;   // the sheet it names
  Ldshtnd* next;
};
struct Ldnetnd {
  Ldnet* net;       // the net it names
  Ldnetnd* next;
};
struct Ldsheet {
  char name[9];     // at most 8 characters
  Ldsheet* next;    // the sheet made before it
  Ldnetnd* nets;    // its nets, ascending by name
  std::map<std::string, Ldnetnd*> netidx;  // the same nodes by name, to insert in order
};
// A search path, a part directory or the current directory.
struct Ldpath {
  char dir[LDNAMSZ];  // ends in '\', or ':' for a drive alone
  Ldpath* next;
};
struct Ldptype {
  char name[LDNAMSZ];  // part file name without its directory
  int16_t refcnt;      // references of the net list (not of the starting board)
  Ldpath* dir;         // part directory, null when known only from the board
  Ldptype* next;       // next in its bucket, later in the flattened list
  Ldcomp* refs;        // its components, ascending by reference designator
  std::map<std::string, Ldcomp*> refidx;  // the same components by name, to insert in order
  int16_t dbcmp;       // database component placed from it (-1 none)
};
struct Ldcomp {
  char ref[9];         // reference designator
  Ldsheet* sheet;      // null until listed in a sheet
  Ldcomp* next;        // next in the part type's reference list
  Ldpcpin* pcl;        // its pre-connected pins
  Ldptype* type;
  Ldpin* pins;         // ascending by pin (numeric pins by value)
  int16_t preplaced;   // 1: entered from the starting board
};
struct Ldrefnd {
  char ref[9];
  Ldcomp* cmp;
  Ldrefnd* next;       // next in its bucket
};
struct Ldpin {
  int16_t alpha;       // 0 numeric, 1 a name with a letter; the database pin index after placement
  char name[8];
  Ldcomp* cmp;
  Ldpin* nnext;        // next in the net's pins
  Ldpin* cnext;        // next in the component's pins
  Ldnet* net;
  Ldsheet* sheet;
};
struct Ldpcpin {
  char pin[8];
  Ldnet* net;
  Ldpcpin* next;       // next in the same list
};
struct Ldnet {
  char name[9];
  Ldnet* next;         // next in its bucket, later in the flattened list
  Ldpin* pins;         // ascending by reference designator, then pin text
  Ldshtnd* sheets;     // ascending by sheet name
  std::map<std::string, Ldpin*> pinidx;  // the same pins by reference designator and pin
  int16_t unnamed;     // 1: a name made for a net without one
};

// The value of a token and of a parser stack entry.
struct Ldvalue {
  char text[LDNAMSZ];  // upper-cased, at most 40 characters
  int32_t number;      // NUMBER only
  int16_t kind;
};

// Records of one compile, given back together at the end of the pass.
struct Ldpool {
  std::deque<Ldsheet> sheets;
  std::deque<Ldpath> paths;
  std::deque<Ldptype> types;
  std::deque<Ldcomp> comps;
  std::deque<Ldrefnd> refnds;
  std::deque<Ldpin> pins;
  std::deque<Ldpcpin> pcpins;
  std::deque<Ldnet> nets;
  std::deque<Ldshtnd> shtnds;
  std::deque<Ldnetnd> netnds;
};

struct Ldsetup {
  std::vector<std::string> outargs;  // names after -o
  bool haveout = false;              // -o was given
  char outname[LDNAMSZ] = "";        // packaged board, "" none
  int16_t row1 = 0, row2 = 0, row3 = 0, lastrow = 24;
  Pfile* input = nullptr;            // the net list during a pass
  int16_t ok = 1;                    // cleared by syntax and rule errors
  char inname[LDNAMSZ] = "";
  char rpname[4][LDNAMSZ] = {"", "", "", ""};
  int16_t mode = LDMENU;
  Pfile* log = nullptr;
  char libline[3][80] = {"", "", ""};
  int16_t errcnt = 0;
  char logname[16] = "DOVRI.LOG";
  // Outputs this pass wrote (only these are deleted after ESC or a full disk).
  bool made[5] = {false, false, false, false, false};
  bool logmade = false;

  // ---- compile state -------------------------------------------------------
  Ldpool* pool = nullptr;
  Ldsheet* sheet = nullptr;          // current sheet, head of the sheet list
  Ldnet* net = nullptr;              // current net; after flattening the net list
  Ldptype* ptype = nullptr;          // current part type; after flattening the list
  Ldpcpin* pcl = nullptr;            // current pre-connected list
  Ldpcpin* pctail = nullptr;
  int16_t pccnt = 0;
  int16_t pcshared = 0;
  Ldpath* paths = nullptr;           // search paths, last given first
  Ldpath* dirs = nullptr;            // part directories, the current directory first
  Ldpath* curdir = nullptr;
  std::vector<int16_t> preplaced;    // components of the starting board, newest first
  int32_t sheetcnt = 0;
  int32_t uncnt = -1;                // unnamed-net counter
  int32_t ntypes = 0, ncomps = 0, nnets = 0, npcpins = 0;
  int16_t nosheet = 1;
  int16_t newnet = 1;
  char startdb[LDNAMSZ] = "";
  char startfile[LDNAMSZ] = "";      // the file it was loaded from (search path included)
  std::vector<Ldrefnd*> reftab;      // 100 buckets
  std::vector<Ldptype*> typtab;      // 1300
  std::vector<Ldnet*> nettab;        // 2500
  // Indexes beside the tables: the first record of each name, so a lookup
  // never walks a long bucket; the buckets keep the order of the lists.
  std::unordered_map<std::string, Ldrefnd*> refidx;
  std::unordered_map<std::string, Ldptype*> typidx;
  std::unordered_map<std::string, Ldnet*> netidx;
  bool flat = false;
};
extern Ldsetup ld;

// ---- shell (ldshell.cpp) -------------------------------------------------------
int ldmain(int argc, char** argv);
std::string ldfmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ldmsg(const std::string& text, int kind);
void ldmsgall(const std::string& text);
void ldrowmsg(const std::string& text, int16_t row);
void ldshow(const std::string& text, int16_t row);
void ldwrite(Pfile* f, const std::string& text);
int lddskful();
int ldesc();
[[noreturn]] void ldexit(int reason);
int ldcmdlin(int argc, char** argv);
int lddefext(char* name, const char* ext);
int ldiswkf(char* name);
int lddupnam(char names[5][LDNAMSZ], int last);
int ldbatnam();

// ---- lexer and parser (ldlex.cpp, ldparse.cpp) ---------------------------------
// The lexer reads from a text source: the net-list stream in the program,
// a string in tests and the fuzz target.
struct Ldsource {
  Pfile* file = nullptr;
  const std::string* text = nullptr;
  size_t pos = 0;
};
void ldlexrst(Pfile* file);
void ldlexstr(const std::string* text);
int ldlex(Ldvalue* value);
int ldlineno();
int ldparse();
int ldaction(int rule);
void ldsynerr(int state);

// ---- compile tables (ldtables.cpp) ---------------------------------------------
int ldnewcmp();
void lderror(const std::string& text, int flag);
int ldhash(const char* name, int size);
int ldnewsht(const char* name);
int ldaddpth(const char* name);
int ldaddtyp(const char* name, int fromboard);
int ldaddref(const char* name, int preplaced);
int ldprecon(const char* pin, const char* net);
int ldnetnam(const char* name);
int ldunnet();
int ldaddpin(int alpha, const char* pin, const char* ref, int frompc);
int ldlodbrd(const char* name);
int ldflatn();
int ldfreepc();
int ldfreall();
int ldsave(const char* name);

// ---- starting board (ldboard.cpp) ----------------------------------------------
int ldprepdb();

// ---- reports (ldreport.cpp) ----------------------------------------------------
int ldreport();

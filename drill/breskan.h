// BRESKAN, the NC drill output program: its program state and the routines
// every part of the program shares.
//
// One output is: the board's holes gathered per drill tool into the unsorted
// drill file (.DRU), each tool block clustered and ordered into the NC drill
// file (.DRL), one line per tool in the manufacturing report (.MFG), then a
// plot file (.PLT) or a paper-tape transfer when configured. Failures go into
// the error file BRESKAN.ERR as upper-cased message / location pairs. Every
// text line of the drill files and the error file ends with CR LF.
//
// Results follow the program's convention: 0 success, -1 end or absent,
// -2 aborted by the user or refused format, -99 failure already logged.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos.h"

inline constexpr const char* DRPROG = "BRESKAN";
inline constexpr const char* DRVERS = "4.01";
inline constexpr int16_t DRGSFULL = 44;  // the full graphics version it knows
inline constexpr int DRNAMSZ = 79;   // characters kept of a file name
inline constexpr int DRLAYSZ = 6;    // characters kept of a layer name
inline constexpr int DRNTOOLS = 256; // tool-table records, one per pin type
inline constexpr int DRMAXROWS = 5000;  // nodes one clustering sort takes
inline constexpr int DRMAXMEM = 8;      // members an exhaustive order takes

// ---- configuration ---------------------------------------------------------
struct Drcfg {
  int16_t port = 0;     // serial port 0 or 1 (shown Port1, Port2)
  int16_t device = 0;   // 0 disk only, 1 paper tape, 2 plot file
  int16_t sort = 1;     // 1 exhaustive ordering of clusters, 0 nearest neighbour
  int16_t clus = 8;     // clustering constant, 3..8 members
  int16_t drill = 0;    // drill code: 0 Excellon
};

// ---- tool table ------------------------------------------------------------
// One record per pin type; 14 bytes in the file (see drtool.cpp).
struct Drtool {
  int16_t row;     // screen row: pin type mod 16 + 5
  int16_t col;     // screen column: 10 (pin types 0..127) or 39
  int16_t shares;  // 1: a lower pin type stands for this tool
  int16_t resv;    // 0
  int16_t tool;    // tool number, 0 none
  float size;      // hole size, 0.0 none
};

// ---- report list -----------------------------------------------------------
struct Drmfgent {
  int16_t ptype;   // the tool's representative pin type, -1 unused
  int32_t count;   // holes of the tool (more than 16 bits hold), -1 unused
};

// ---- hole and cluster node -------------------------------------------------
// A hole (child null) or a cluster at the mean of its members (child = the
// first member). Nodes come from symalloc and are freed as they are written.
struct Drpoint {
  int16_t x;        // position in database units relative to the board origin
  int16_t y;
  Drpoint* next;    // list order
  Drpoint* child;   // first member of a cluster, null for a hole
};

// ---- program state ---------------------------------------------------------
struct Drstate {
  std::string input;           // board database name
  std::string output;          // NC drill file name
  std::string toolfile;        // from -t; empty: BRESKAN.TBL
  std::string cfgfile;         // from -c; empty: BRESKAN.CFG
  std::string plotname;        // plot file of the output, empty none
  std::string errname;         // BRESKAN.ERR
  char lay1[DRLAYSZ + 1] = ""; // layer pair whose interstitial vias are drilled
  char lay2[DRLAYSZ + 1] = "";
  int16_t tbloffs = 0;         // first pin type the tool-table editor shows
  int drufile = -1;            // handle of the .DRU while it is written
  int errfile = -1;            // handle of BRESKAN.ERR
  int errcount = 0;            // entries written to the error file
  Pfile* report = nullptr;     // the open .MFG
  int16_t mfgcount = 0;        // report entries, then tool blocks of the output
  int16_t orgx = -32767;       // board origin (0x8001 not read yet)
  int16_t orgy = -32767;
  int16_t firsthole = 0;       // 1 while the tool-select line is still due
  int16_t tblsaved = 1;        // 0 after an edit of the tool table
  int16_t diskok = 1;          // 0 after a short write
  int16_t interactive = 1;     // 1 interactive run, 0 command line
  int16_t skipmenu = 0;        // 1 after -R
  int16_t dbgrid = 1;          // database grid of the board gathered last
  int16_t dbunit = 2;          // units code: 2 English, 7 metric
  bool failed = false;         // an error message was shown (exit status 1)
  bool timeset = false;        // the elapsed-time start is stored
  int t0h = 0, t0m = 0, t0s = 0;
  Drcfg cfg;
  Drtool tools[DRNTOOLS];
  Drmfgent mfg[DRNTOOLS];
  int mfgwrite = 0;            // write position of the report list
  int mfgread = 0;             // read position
  std::string mfgpend;         // report lines of the ordering pass under way
};
extern Drstate dr;

// Resets the program state as at program start (tests run many programs).
void drreset();

// ---- text helpers ----------------------------------------------------------
std::string drfmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string drupper(std::string s);
std::string drforext(const std::string& name, const char* ext);
std::string drdefext(const std::string& name, const char* ext);

// ---- shell (drshell.cpp) -----------------------------------------------------
int drmain(int argc, char** argv);
int drargs(int argc, char** argv);
int drusage();
int drrun();
int DRGETINP();
int DRBATINP();
int DRCHKDSK();
int drerrmsg(const std::string& text);
int drstsmsg(const std::string& text);
int drpause(int seconds);
int drprogrs();
int drshwtim();
int drabthlp();
int drabtask();
// The output steps O1 to O12 with the names set; loc is the caller's name.
int droutput(const char* loc);
// Whether two names reach one file (any spelling).
bool drsame(const std::string& a, const std::string& b);
// The names of the output set are all different files; false after the message.
bool drnames();
// Set by droutput when the output prompt comes back with the same extension.
extern bool drretry;
int drdminit();
void drdmend();
void drdelete(const std::string& name);
void drclsrpt();
void drmenu();

// ---- configuration screen and tool-table editor (drinter.cpp) ---------------
int drconfig();
void drshwcfg();
int dredtcfg();
int drtltble();
int dredtlop();
int dredttol(int ptype, int tool);
int drsetsiz(int ptype, float size);

// ---- configuration, error file, report (drcfg.cpp) -------------------------
int drrdcfg();
int drwrcfg();
int drerrhed();
int drerrlog(const char* location, const char* message, int code);
int drputlin(int handle, const std::string& text);
int drputstr(int handle, const std::string& text);
// Counts one plain line of the error file as an error entry.
int drerrlin(const std::string& text);
int drprthed(int handle, const std::string& program, const std::string& filein, const std::string& fileout,
             const std::string& format, const char* lay1, const char* lay2, const char* prefix,
             const char* suffix);
int drrstmfg();
int drputmfg(int ptype, int count, int tool);
int DRGETMFG(float travel);
int drmfghed(Pfile* f);
int drmfgtot(Pfile* f, float travel);
// "Jan 05 1990" and "03:07:00 PM" of the clock now.
std::string drdate();
std::string drtime();

// ---- tool table (drtool.cpp) -------------------------------------------------
int drlodtab();
int drsavtab();
int drtblhdr(int handle);
void drrsttab();
int drnxttol(int* index, int* tool);
int drfnxtol(int tool, int* index);
// The 3828 bytes of the table file for the state's table (tests and the
// safe writer).
std::string drtblbytes();
// Reads a table file's bytes into the state's table: drlodtab's results.
int drtblparse(const uint8_t* bytes, size_t n);

// ---- hole gathering (drgather.cpp) -----------------------------------------
int drdrillm(const std::string& input, const std::string& dru, int* holes);
int drfmtcrd(int32_t x, int32_t y, std::string* xs, std::string* ys);
int DRDEFDIR(int* axis);

// ---- clustering (drclus.cpp) -------------------------------------------------
int drcrepnt(int16_t x, int16_t y, Drpoint** node);
int drprepnd(Drpoint* node, Drpoint** list);
int drrvslst(Drpoint** list);
int drsrtpts(Drpoint** list, int axis);
void drqsort(int dir, int16_t* rows, int first, int last, int words, int nkeys, const int* keys);
void drarreset();
int drmkclus(Drpoint** list, int clus, int32_t window, int axis, Drpoint** root);
void DRDMPPTS(const char* title, const Drpoint* first, const Drpoint* end);

// ---- sequencing (drseq.cpp) --------------------------------------------------
int drptordr(const std::string& dru, const std::string& drl, int sort, int clus, int32_t window, int axis,
             int clusflag, int16_t* blocks, float* travel);
// Block reader of the drill files; also the plot's.
struct Drreader {
  Pfile* in = nullptr;     // the drill file being read
  int out = -1;            // the .DRL being written, -1 none
  std::string kept;        // token that ends the block read last
  int16_t grid = 1;        // from "/DBGRID"
  int16_t unit = 2;        // from "/DBUNIT"
};
int drrddru(int first, const std::string& dru, const std::string* drl, Drpoint** holes, Drreader* rd,
            std::string* toolline);
void drrdclose(Drreader* rd);
int drordkid(int sort, Drpoint* start, Drpoint* end, int clus);
int drpermut(Drpoint** members, const Drpoint* start, const Drpoint* end, int n, int32_t* best, int* order);
int32_t drdist(const Drpoint* a, const Drpoint* b);
int drdltree(Drpoint* tree);

// ---- plot and paper tape (drplot.cpp) --------------------------------------
int drplot(const std::string& drl, const std::string& plot, int path, int count);
int pt_trans(const std::string& drl, int port);

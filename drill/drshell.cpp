// BRESKAN's spine: the program entry, the command line, the error file's
// life, one output from the board to the drill file, the report and the
// plot or tape, the fallbacks when ordering fails, the disk-full test, and
// the message, pause and progress routines.
//
// Exit status: 0 after a run that ended normally, 1 after one that showed an
// error message, 255 after -h, a refused command line or a failed header of
// the error file.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "boarddb/dbfile.h"
#include "console/driver/driver.h"
#include "console/report/report.h"
#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"
#include "console/sys/sysfmt.h"
#include "drill/breskan.h"
#include "platform/keys.h"

// Carries one run from the command line to the finished files, with everything the steps share
// held in the global dr. drmain reads the arguments, opens the error file, loads the configuration
// and tool table, then hands over to the menu or drrun. For each output droutput gathers the
// board's holes into the .DRU, has drptordr order them into the .DRL, and only then plots or
// punches, since both read the .DRL. Steps return 0, -99 for failure or -2 for a user's abort,
// while the exit status comes from dr.failed, which drerrmsg sets.
Drstate dr;
bool drretry = false;

namespace {
bool dbopen = false;  // a database is started (dminit without dmend yet)
}  // namespace

// Callable any number of times: droutput ends the database before sorting and DRBATINP calls this
// again on its way out, when the cleared flag makes it do nothing.
void drdmend() {
  if (dbopen) dmend();
  dbopen = false;
}

int drdminit() {
  if (dminit(20) != 0) return -99;
  dbopen = true;
  return 0;
}

// An empty name or a missing file is passed over, so cleanup paths can call this without knowing
// how far the output got.
void drdelete(const std::string& name) {
  if (!name.empty() && syexists(name.c_str())) syunlink(name.c_str());
}

// Clearing the pointer makes a second call harmless and tells droutput that there is no report
// left to total.
void drclsrpt() {
  if (dr.report) syfclose(dr.report);
  dr.report = nullptr;
}

namespace {

void drbanner() {
  stverln(DRPROG, DRVERS, "", "NC Drill Output");
  pffputs("\n", pfstdout());
}

// The -1 travels back through drargs and makes drmain leave with 255 before the error file is
// created.
int drrefuse(const std::string& text) {
  drbanner();
  pffputs(text.c_str(), pfstdout());
  drusage();
  return -1;
}

// File arguments are cut before drdefext sees them, so an added extension comes on top of the
// limit.
std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// "** Press Any Key : " and a key, in interactive runs.
void drpresky() {
  if (!dr.interactive) return;
  drstsmsg("** Press Any Key : ");
  uigetkey();
}

std::string drchkmsg() { return drfmt("** Check %s file.", dr.errname.c_str()); }

}  // namespace

// The names of one output must name different files; false after the message.
bool drnames() {
  if (dr.output == dr.input || drsame(dr.output, dr.input)) {
    drerrmsg("** Input and output filenames must be different.");
    return false;
  }
  // Both names are derived just as droutput derives them: output A.DRL gives A.DRU and A.MFG. An
  // input called A.MFG would be emptied when the report is opened, before the board is read.
  const std::string dru = drforext(dr.output, ".DRU"), mfg = drforext(dr.output, ".MFG");
  for (const std::string* n : {&dr.input, &dr.output}) {
    for (const std::string* d : {&dru, &mfg}) {
      if (drsame(*n, *d)) {
        drerrmsg(drfmt("** %s and %s must be different files.", n->c_str(), d->c_str()));
        return false;
      }
    }
  }
  // The plot name must be set before this check runs; empty means that no plot is wanted.
  if (!dr.plotname.empty()) {
    if (dr.plotname == dr.input || drsame(dr.plotname, dr.input)) {
      drerrmsg("** Input and plot filenames must be different.");
      return false;
    }
    if (dr.plotname == dr.output || drsame(dr.plotname, dr.output)) {
      drerrmsg("** Output and plot filenames must be different.");
      return false;
    }
    for (const std::string* d : {&dru, &mfg}) {
      if (drsame(dr.plotname, *d)) {
        drerrmsg(drfmt("** %s and %s must be different files.", dr.plotname.c_str(), d->c_str()));
        return false;
      }
    }
  }
  return true;
}

// ---- text helpers ----------------------------------------------------------

std::string drfmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = syvfmt(fmt, ap);
  va_end(ap);
  return out;
}

std::string drupper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string drforext(const std::string& name, const char* ext) {
  std::string s = name;
  uisetext(s, ext);
  return s;
}

std::string drdefext(const std::string& name, const char* ext) {
  std::string s = name;
  uiaddext(s, ext);
  return s;
}

bool drsame(const std::string& a, const std::string& b) { return pfsamefile(a.c_str(), b.c_str()); }

// Handles and the database flag are overwritten, not closed, so an open report, error file or
// database has to be ended before this call.
void drreset() {
  dr = Drstate{};
  drrsttab();
  drrstmfg();
  dbopen = false;
}

// ---- messages ----------------------------------------------------------------

int drerrmsg(const std::string& text) {
  // An empty text does not count as an error; droutput passes one ahead of its closing message.
  // Any other text makes drmain return 1, even if later steps succeed.
  if (!text.empty()) dr.failed = true;
  if (dr.interactive) {
    uiputr2(text.c_str());
    drpause(3);
  } else {
    pffprintf(pfstdout(), "\n%s\n", text.c_str());
  }
  return 0;
}

// Leaves dr.failed alone, so a text shown only through here does not change the exit status.
int drstsmsg(const std::string& text) {
  if (dr.interactive) {
    uiputr3(text.c_str());
    drpause(3);
  } else {
    pffprintf(pfstdout(), "\n%s\n", text.c_str());
  }
  return 0;
}

int drpause(int seconds) {
  // Only the second of the minute is compared below, so a wait must stay well under 60.
  if (seconds > 4) seconds = 4;
  int m, s0;
  sytime(&m, &s0);
  for (;;) {
    int s;
    sytime(&m, &s);
    // Carries the count over a minute's end: started at 58 with 3 seconds to wait, a reading of 1
    // becomes 61 and ends it. Whole ticks are counted, so the real wait can be almost a second
    // shorter.
    if (s < s0) s += 60;
    if (s - s0 >= seconds) return 0;
    pfwait(100);
  }
}

int drshwtim() {
  int h, m, s;
  h = sytime(&m, &s);
  // The first call sets the zero point, in command-line runs too, because the interactive test
  // comes later.
  if (!dr.timeset) {
    dr.timeset = true;
    dr.t0h = h;
    dr.t0m = m;
    dr.t0s = s;
  }
  // Borrows as in written subtraction. From 10:59:50 to 11:01:05 the seconds become 65 and the
  // minutes 0, then the minutes become 60 and the hour 10, which leaves 00:01:15.
  if (s < dr.t0s) {
    s += 60;
    if (m == 0) {
      m = 60;
      h--;
    }
    m--;
  }
  if (m < dr.t0m) {
    m += 60;
    h--;
  }
  // A start hour above 12 can only come from a 24-hour clock, so 24 is added: 23 to 0 gives 1
  // hour. Otherwise a 12-hour wrap is assumed: 11 to 1 gives 2.
  if (h < dr.t0h) h += dr.t0h > 12 ? 24 : 12;
  if (!dr.interactive) return 0;
  dvsetatr(0, 1, 2, 0);
  uiputat(static_cast<int16_t>(dvlstrow() - 1), 40,
          drfmt("(%02d:%02d:%02d)", h - dr.t0h, m - dr.t0m, s - dr.t0s).c_str());
  dvsetatr(0, 0, 7, 0);
  return 0;
}

// The prompt fills columns 17 to 39 and drshwtim writes its clock from column 40 of the same row.
// Clearing the row wipes the clock, so this goes first and drshwtim after it.
int drabthlp() {
  if (!dr.interactive) return 0;
  const int16_t row = static_cast<int16_t>(dvlstrow() - 1);
  tssetcur(row, 0);
  tsclreol();
  tssetcur(row, 17);
  dvsetatr(0, 0, 7, 0);
  tsputstr("Press ");
  dvsetatr(0, 1, 2, 0);
  tsputstr("[ESC]");
  dvsetatr(0, 0, 7, 0);
  tsputstr(" To Abort:  ");
  return 0;
}

int drabtask() {
  const int key = uipollk();
  if (key != KEY_ESC) return 0;
  const int16_t row2 = static_cast<int16_t>(dvlstrow() - 2), row3 = static_cast<int16_t>(dvlstrow() - 1);
  tssetcur(row2, 0);
  tsclreol();
  // The option list is shared, so entries left by an earlier menu must be dropped first.
  optlist.count = 0;
  uiopadd("YES");
  uiopadd("NO ");
  // Starts on NO, so a hasty Return does not throw the sorting away.
  int16_t index = 1;
  tssetcur(row3, 17);
  tsclreol();
  const int r = uiselect("Abort The Sorting?  ", "option", "%-3s", &index);
  tssetcur(row2, 0);
  tsclreol();
  // Only Return on YES aborts; leaving the question with another key carries on.
  return r == KEY_RET && index == 0 ? -2 : 0;
}

// drsequn1 calls this on each round of its walk; a -2 passes up through drptordr to droutput.
// Command-line runs never look at the keyboard here.
int drprogrs() {
  if (!dr.interactive) return 0;
  drshwtim();
  if (!pfkbhit()) return 0;
  if (drabtask() == -2) return -2;
  // The question may have overwritten the prompts, so they are drawn again. uiputr3 is called
  // directly because drstsmsg would hold up the sorting with its three-second pause.
  uiputr3(drfmt(dr.cfg.sort == 1 ? "Sorting %s ASCII File..." : "Generating %s preliminary ASCII File...", DRPROG)
              .c_str());
  drabthlp();
  return 0;
}

// ---- command line ----------------------------------------------------------

int drusage() {
  static const char* const lines[] = {
      "\nUSAGE IS  : BRESKAN <pcb_in> [-h] [-r] [drl_out]",
      "\n            [-t <tool_tbl_in>] [-c <cfg_file>] [-l <layer-name> <layer-name>]\n",
      "\n",
      "\n-H        : Prints this usage message.",
      "\n-R        : Skips the selection menu in interactive mode.",
      "\n<pcb_in>  : Input PCB filename                     (.PCB)",
      "\n<drl_out> : Output Drill filename                  (.DRL)",
      "\n-T        : Specifies Input Tool-Table filename    (.TBL)",
      "\n-C        : Specifies Input Configuration filename (.CFG)",
      "\n-L        : Specifies two layer names for an Interstitial vias.",
      "\n\n"};
  for (const char* l : lines) pffputs(l, pfstdout());
  return 0;
}

int drargs(int argc, char** argv) {
  // The option letter still waiting for its value. One name uses it up, but an option in between
  // does not: in "-C -R X", X is still the configuration file.
  char pending = 0;
  int names = 0;
  for (int i = 1; i < argc; i++) {
    // Changes argv in place, so options work in either case and file and layer names are stored in
    // capitals.
    syupper(argv[i]);
    const std::string a = argv[i];
    if (a[0] == '-') {
      const char o = a.size() > 1 ? a[1] : 0;
      if (o == 'C' || o == 'L' || o == 'T') {
        pending = o;
        // Options that take a value switch to a command-line run, as an input name does; -R does
        // not.
        dr.interactive = 0;
      } else if (o == 'H') {
        drbanner();
        drusage();
        return -1;
      } else if (o == 'Q') {
        stquiet();
      } else if (o == 'R') {
        dr.skipmenu = 1;
      } else {
        return drrefuse(drfmt("\nIllegal option %s\n", a.c_str()));
      }
      continue;
    }
    if (pending == 'C') {
      dr.cfgfile = drdefext(cut(a, DRNAMSZ), ".CFG");
    } else if (pending == 'T') {
      dr.toolfile = drdefext(cut(a, DRNAMSZ), ".TBL");
    } else if (pending == 'L') {
      std::snprintf(dr.lay1, sizeof dr.lay1, "%s", a.c_str());
      // The second layer name must follow at once and may not begin with a dash. It is taken here,
      // so the loop never sees it as a file name.
      if (i + 1 >= argc || argv[i + 1][0] == '-') {
        if (i + 1 < argc) syupper(argv[i + 1]);
        return drrefuse(drfmt("\nIncomplete layer pair option %s\n", i + 1 < argc ? argv[i + 1] : a.c_str()));
      }
      syupper(argv[++i]);
      std::snprintf(dr.lay2, sizeof dr.lay2, "%s", argv[i]);
    } else if (names == 0) {
      dr.input = drdefext(cut(a, DRNAMSZ), ".PCB");
      dr.interactive = 0;
      names++;
    } else if (names == 1) {
      dr.output = drdefext(cut(a, DRNAMSZ), ".DRL");
      names++;
    } else {
      return drrefuse(drfmt("\nIllegal argument %s\n", a.c_str()));
    }
    pending = 0;
  }
  if (dr.input.empty() && !dr.interactive && !dr.skipmenu)
    return drrefuse("\nNo input filename is specified.\n");
  // With only BOARD given, the input is BOARD.PCB and the output BOARD.DRL.
  if (!dr.input.empty() && dr.output.empty()) dr.output = drforext(dr.input, ".DRL");
  return 0;
}

// ---- runs --------------------------------------------------------------------

int DRCHKDSK() {
  // A full disk shows either in the error number or in dr.diskok, which writers such as drpltrec
  // clear. Only the error number is reset below; while dr.diskok stays 0, every later check fails
  // too.
  if (pferrno() == SYE_NOSPC || dr.diskok == 0) {
    const char* t = "** Insufficient disk space, execution aborted.";
    drerrmsg(t);
    drerrlog("DRCHKDSK", t, -99);
    pfseterrno(0);
    return -99;
  }
  return 0;
}

// Expects a started database and names that drnames has accepted, since it overwrites and deletes
// files by name. Early failures leave the database open for the caller to end.
int droutput(const char* loc) {
  const std::string rptname = drforext(dr.output, ".MFG");
  const std::string dru = drforext(dr.output, ".DRU");
  // O1, O2: the report and its heads.
  drretry = false;
  dr.report = syfopen(rptname.c_str(), "w");
  if (!dr.report) {
    drerrmsg(drfmt("** Failed to open %s.", rptname.c_str()));
    drretry = true;
    return -99;
  }
  drrstmfg();
  piprthed(dr.report, drfmt("%s VERSION %s", DRPROG, DRVERS).c_str(), dr.input.c_str(), rptname.c_str(),
           drfmt("%s MANUFACTURING REPORT", DRPROG).c_str(), "/%", "");
  drmfghed(dr.report);
  // O3 to O5: the holes gathered.
  drstsmsg(drfmt("Generating %s preliminary ASCII File...", DRPROG));
  int holes = 0;
  // A board without holes counts as a failure even when drdrillm itself reports none.
  if (drdrillm(dr.input, dru, &holes) != 0 || holes <= 0) {
    drpresky();
    drerrmsg(drfmt("** %s Unsorted Output File is incomplete.", DRPROG));
    if (dr.errcount > 0) drstsmsg(drchkmsg());
    if (DRCHKDSK() != 0) {
      drclsrpt();
      drdelete(dru);
      drdelete(rptname);
    }
    drclsrpt();
    // The unsorted file is this output's own temporary file.
    if (dr.interactive) drdelete(dru);
    drretry = true;
    return -99;
  }
  if (DRCHKDSK() != 0) {
    drclsrpt();
    drdelete(dru);
    drdelete(rptname);
    return -99;
  }
  // O6, O7: the axis, then the board is no longer needed.
  int axis = 0;
  if (DRDEFDIR(&axis) == -99) {
    drerrlog(loc, "DRDEFDIR failed", -99);
    drerrmsg(drfmt("** %s Unsorted Output File is incomplete.", DRPROG));
    drstsmsg(drchkmsg());
    drclsrpt();
    return -99;
  }
  drdmend();
  // O8 to O10: ordering, once more without clustering, the fallback.
  if (dr.cfg.sort == 1) drstsmsg(drfmt("Sorting %s ASCII File...", DRPROG));
  else dr.cfg.clus = 8;
  if (dr.interactive) {
    drabthlp();
    drshwtim();
  }
  float travel = 0;
  // The 1 asks for clustering. If that fails, the call below tries again with 0, and drptordr
  // truncates the output on opening, so nothing of the first attempt remains.
  int result = drptordr(dru, dr.output, dr.cfg.sort, dr.cfg.clus, 150, axis, 1, &dr.mfgcount, &travel);
  if (result == -99) {
    result = drptordr(dru, dr.output, dr.cfg.sort, dr.cfg.clus, 150, axis, 0, &dr.mfgcount, &travel);
    drpresky();
    if (result == -99) {
      drerrmsg(drfmt(dr.interactive ? "** %s Unsorted Output File is incomplete." : "** %s Output File is unsorted.",
                     DRPROG));
      drstsmsg(drfmt("** Warning: Check %s file.", dr.errname.c_str()));
      drerrmsg(dr.interactive ? "** Manufacturing File is not generated." : "** Manufacturing report is not generated.");
      drerrlog(loc, "DRPTORDR failed >>renamed DRU to DRL", -99);
      drdelete(dr.output);
      drclsrpt();
      drdelete(rptname);
      travel = 0;
    } else {
      drerrmsg(drfmt(dr.interactive ? "** %s Unsorted Output File is incomplete."
                                    : "** %s Unsorted Output File is unsorted.",
                     DRPROG));
      drstsmsg(drfmt("** Warning: Check %s file.", dr.errname.c_str()));
      drerrlog(loc, "DRPTORDR failed >>renamed DRU to DRL", -99);
      drdelete(dr.output);
    }
    // A failed ordering may have left the disk marked as full. Without this reset the next
    // DRCHKDSK would delete the file that is about to be renamed.
    dr.diskok = 1;
    pfseterrno(0);
    // Both branches above have deleted the output, so its name is free for the unsorted file.
    syrename(dru.c_str(), dr.output.c_str());
  }
  // O11: the result.
  if (result == 0) {
    if (DRCHKDSK() != 0) {
      drdelete(dr.output);
      drclsrpt();
      return -99;
    }
    if (dr.interactive) drerrmsg("");
    drstsmsg(drfmt("%s Output File saved as %s.", DRPROG, dr.output.c_str()));
  } else if (result == -2) {
    // An abort is reported as status, not as an error, so by itself it leaves the exit status at
    // 0.
    if (dr.interactive) drerrmsg("");
    drstsmsg(drfmt("%s Is Aborted.", DRPROG));
    drclsrpt();
    return -2;
  }
  // O12: the total, then the plot file or the paper tape.
  if (dr.report) {
    // Skipped when the fallback has already discarded the report.
    drmfgtot(dr.report, travel);
    // Pushes buffered text out first, so that a full disk shows up in the check that follows.
    pffflush(dr.report);
    if (DRCHKDSK() != 0) {
      drclsrpt();
      drdelete(rptname);
      return -99;
    }
    if (syfclose(dr.report) != 0) {
      // The stream is gone even when closing it fails, so the pointer is dropped to keep drclsrpt
      // from closing it twice.
      dr.report = nullptr;
      if (DRCHKDSK() != 0) drdelete(rptname);
      return -99;
    }
    dr.report = nullptr;
  }
  if (dr.cfg.device == 2 && !dr.plotname.empty()) {
    drstsmsg(drfmt("Generating %s Plot File...", DRPROG));
    // The block count from drptordr becomes the number of tool names in the plot header, so it
    // must belong to this same drill file.
    if (drplot(dr.output, dr.plotname, 1, dr.mfgcount) == -99) {
      drerrmsg(drfmt("** %s Plot File is incomplete.", DRPROG));
      drstsmsg(drchkmsg());
      if (DRCHKDSK() != 0) drdelete(dr.plotname);
    }
  } else if (dr.cfg.device == 1) {
    if (pt_trans(dr.output, dr.cfg.port) == -99) {
      drerrmsg(drfmt("** %s Drill File is incomplete.", DRPROG));
      drstsmsg(drchkmsg());
    } else if (dr.interactive) {
      drerrmsg("");
    }
  }
  // A failed plot or tape does not alter the result, because the drill file itself stands; the
  // exit status still shows the error.
  return result;
}

int DRBATINP() {
  int result = -99;
  int version = 0;
  const std::string dru = drforext(dr.output, ".DRU");
  if (drdminit() != 0) {
    drerrmsg("** Not enough memory.");
  } else if (const int v = dmgetver(dr.input.c_str(), &version); v == -1) {
    drerrmsg(drfmt("** %s does not exist...or", dr.input.c_str()));
    drerrmsg("** CONFIG.SYS does not have FILE=20.");
  } else if (v == -2) {
    drerrmsg(drfmt("** %s format is incompatible.", dr.input.c_str()));
  } else {
    if (dr.lay1[0] == 0) std::snprintf(dr.lay1, sizeof dr.lay1, "<ALL>");
    // Has to come before drnames, which checks the plot name against the other files.
    dr.plotname = dr.cfg.device == 2 ? drforext(dr.output, ".PLT") : "";
    if (drnames()) {
      result = droutput("DRBATINP");
      drdmend();
      drclsrpt();
      // Runs whatever droutput returned. After the fallback the .DRU has already been renamed and
      // there is nothing to delete.
      drdelete(dru);
    }
  }
  drdmend();
  drclsrpt();
  return result;
}



int drrun() {
  if (dr.interactive) {
    uititle(DRPROG, DRVERS);
    return DRGETINP();
  }
  stverln(DRPROG, DRVERS, "", "NC Drill Output");
  return DRBATINP();
}

int drmain(int argc, char** argv) {
  // Comes before the screen drivers are started, because the arguments decide whether the run is
  // interactive.
  if (argc > 1 && drargs(argc, argv) != 0) return 255;
  bool drivers = false;
  if (dr.interactive) {
    if (dvstart(DRGSFULL) != 0) return 1;
    drivers = true;
    stlogo(DRPROG, DRVERS, DRPROG, "", "");
  }
  dr.errname = std::string(DRPROG) + ".ERR";
  dr.errfile = syopen(dr.errname.c_str(), SY_O_RDWR | SY_O_CREAT | SY_O_TRUNC | SY_O_BINARY);
  if (dr.errfile < 0) {
    drerrmsg(drfmt("** Failed to open %s.", dr.errname.c_str()));
  } else {
    if (drerrhed() != 0) return 255;
    const int c = drrdcfg();
    // Unusable configuration data is reported but does not stop the run.
    if (c == -99 || c == -2) drstsmsg("** Configuration data is incompatible.");
    const int t = drlodtab();
    bool go = true;
    // A missing tool table ends only a command-line run; an interactive one goes on to the menu.
    if (t == -1 && !dr.interactive) {
      drerrmsg("** Tool table does not exist.");
      go = false;
    } else if (t == -2) {
      drerrmsg("** Tool table format is not compatible.");
    } else if (t == -99) {
      drerrmsg("** Failed to load tool table.");
      go = false;
    }
    if (go) {
      if (!dr.interactive || dr.skipmenu) drrun();
      else drmenu();
    }
    if (syclose(dr.errfile) != 0) drerrmsg("** Failed to close the error file.");
    dr.errfile = -1;
    // The error file is kept only if something was logged, and is closed before it is removed.
    if (dr.errcount < 1) syunlink(dr.errname.c_str());
  }
  if (drivers) dvstop();
  return dr.failed ? 1 : 0;
}

// DOVRI's shell: main with its pass loop, the command line and the names of
// a command-line run, the file-name menu, the log DOVRI.LOG, the message
// routines, the ESC checkpoint, the disk-full test and the exit with its
// deletions.
//
// The exit deletes only outputs this run created itself, so an ESC or a
// full disk never removes a board or report that was there before.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "boarddb/dbfile.h"
#include "console/driver/driver.h"
#include "console/report/report.h"
#include "console/screen/fields.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"
#include "console/sys/sysfmt.h"
#include "netload/dovri.h"
#include "netload/ldupd.h"

Ldsetup ld;

namespace {

char lddate[RP_DATESZ];
char ldtime[RP_TIMESZ];

const char* const ldhelptx[] = {
    "The program is invoked using the command line arguments:\n\n",
    "DOVRI [<infile> [-o <pcbfile> <rp1> <rp2> <rp3> <rp4>]] ",
    "[-h] [-r]\n",
    "Where:\n",
    "       DOVRI     is the program name. \n",
    "       <infile>  is the name of the ASCII net list.\n",
    "       -o        is the optional parameter used to describe the\n",
    "                 output files.\n",
    "       <pcbfile> is the name of the output PCB file.\n",
    "       <rp1>     is the name of the part report by reference \n",
    "                 designator.\n",
    "       <rp2>     is the name of the part report by part type.\n",
    "       <rp3>     is the name of the net report by net name.\n",
    "       <rp4>     is the name of the net report by sheet.\n",
    "       -h        displays help message.\n",
    "       -r        skips display of main menu screen.\n\n",
    "The asterisk (*) can be used to indicate that a output file name\n",
    "is omitted. For example, the command \"DOVRI abc.alt -o * * list.rp2\"\n",
    "calls for a single output report <rp2> to be produced.\n",
};

const char* const ldwkfmsg = "**** Extension \".WKF\" is not allowed on filename";
// Index 0 is the board and 1 to 4 the reports, the order also kept by ld.made, ld.outargs and the
// names arrays.
const char* const ldexts[5] = {".PKG", ".RP1", ".RP2", ".RP3", ".RP4"};

void ldout(const std::string& text) {
  Pfile* o = pfstdout();
  pffputs(text.c_str(), o);
  pffflush(o);
}

void ldhelp() {
  for (const char* l : ldhelptx) ldout(l);
}

int ldsyntax() {
  ldout("** Invalid syntax\n\n");
  ldhelp();
  return -1;
}

void ldbanner() { stverln(LDPROG, LDVERS, "", LDTITLE); }

void ldtitle() {
  stlogo(LDPROG, LDVERS, LDPROG, "1988", "1988-1990");
  tsclrscr();
  uihltext(ldfmt("^%s version %s^", LDPROG, LDVERS).c_str(), 0, -1, 0, 6);
}

// Text written to the log, flushed so that a full disk shows at once.
void ldlogput(const std::string& text) {
  if (!ld.log) return;
  pffputs(text.c_str(), ld.log);
  pffflush(ld.log);
}

void lddbenv() {
  ldmsg("Setting database environment.", 1);
  if (dminit(20) != 0) {
    ldmsg("** Insufficient memory.", 0);
    ldexit(0);
  }
}

// A name of up to 40 characters from an argument (longer ones are cut).
void ldcpynam(char* dst, const std::string& src) {
  std::snprintf(dst, LDNAMSZ, "%s", src.c_str());
}

// True when the name with its default extension would not fit its field.
bool ldtoolong(const std::string& name) {
  std::string s = name.substr(0, LDNAMSZ - 1);
  const size_t dot = s.find('.');
  return dot == std::string::npos && s.size() + 4 > LDNAMSZ - 1;
}

// True when two names name the same file (as written, or on the host).
bool ldsame(const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  return pfsamefile(a, b);
}

int ldrelout() {
  ld.outargs.clear();
  ld.haveout = false;
  return 0;
}

// One output prompt of the menu.
int ldaskout(int16_t* row, const char* label, char* name, const char* ext) {
  for (;;) {
    (*row)++;
    std::snprintf(name, LDNAMSZ, "%s", ld.inname);
    tsclrrgn(*row, 0, 10, 79);
    tssetcur(*row, 0);
    const int r = uifname(label, name, LDNAMSZ, ext, "output filename", "accept", "skip");
    if (r == -1) name[0] = '\0';
    if (r != -1 && ldiswkf(name) != 0) {
      ldrowmsg(ldwkfmsg, ld.row2);
      (*row)--;
      continue;
    }
    break;
  }
  msshow1(nullptr, "");
  ldrowmsg("", ld.row2);
  ldrowmsg("", ld.row3);
  return 0;
}

void ldclrmsg() {
  ldrowmsg("", ld.row1);
  ldrowmsg("", ld.row2);
  ldrowmsg("", ld.row3);
}

// The file-name menu: sets *havenames, or *done after ESC.
void ldmenu(bool* havenames, bool* done) {
  while (!*havenames && !*done) {
    for (auto& l : ld.libline) l[0] = '\0';
    int16_t row = 4;
    tsclrrgn(4, 0, 10, 79);
    std::snprintf(ld.inname, LDNAMSZ, "%s", UIFN_PLACEHOLDER);
    tssetcur(row, 0);
    int r = uifname("ASCII netlist                       : ", ld.inname, LDNAMSZ, ".ALT", "input filename",
                    "exit", "exit");
    if (r != 0) {
      *done = true;
      uiflushk();
      return;
    }
    if (ldiswkf(ld.inname) != 0) {
      ldrowmsg(ldwkfmsg, ld.row2);
      continue;
    }
    // Stays open for the compile; the end of the pass in ldmain, or ldexit, closes it.
    ld.input = syfopen(ld.inname, "rt");
    if (!ld.input) {
      ldrowmsg(ldfmt("** %s not found.", ld.inname), ld.row2);
      continue;
    }
    // Part libraries, continued on the next line after a trailing ';'.
    for (int i = 0; i < 3; i++) {
      row++;
      ldclrmsg();
      tsclrrgn(row, 0, 10, 79);
      tssetcur(row, 0);
      r = uifname(i == 0 ? "Part Library Filenames              : " : "                                      ",
                  ld.libline[i], sizeof ld.libline[i], "", "library file names", "accept", "reject");
      if (r == -1) {
        ld.libline[i][0] = '\0';
        break;
      }
      const size_t n = std::strlen(ld.libline[i]);
      // Up to three lines are asked for: A.LIB; leads to a second prompt, A.LIB without the
      // semicolon ends them.
      if (n == 0 || ld.libline[i][n - 1] != ';') break;
    }
    // The packaged board.
    row++;
    for (;;) {
      ldclrmsg();
      std::snprintf(ld.outname, LDNAMSZ, "%s", ld.inname);
      tsclrrgn(row, 0, 10, 79);
      tssetcur(row, 0);
      r = uifname("Packaged PCB                        : ", ld.outname, LDNAMSZ, ".PKG", "output filename",
                  "accept", "reject");
      if (r == -1) {
        ld.outname[0] = '\0';
        break;
      }
      if (ldiswkf(ld.outname) != 0) {
        ldrowmsg(ldwkfmsg, ld.row2);
        continue;
      }
      if (r == 0 || r == -2) break;
    }
    ldclrmsg();
    const char* labels[4] = {"Part report by reference designator : ", "Part report by part type            : ",
                             "Net report by net name              : ", "Net report by sheet                 : "};
    for (int i = 0; i < 4; i++) ldaskout(&row, labels[i], ld.rpname[i], ldexts[i + 1]);
    char names[5][LDNAMSZ];
    std::snprintf(names[0], LDNAMSZ, "%s", ld.outname);
    for (int i = 0; i < 4; i++) std::snprintf(names[i + 1], LDNAMSZ, "%s", ld.rpname[i]);
    // The copies put board and reports in one array, so that one call compares the five outputs
    // with the input, the log and each other. The input is closed on failure because the next turn
    // opens one again.
    if (lddupnam(names, 4) != 0) {
      syfclose(ld.input);
      ld.input = nullptr;
      continue;
    }
    *havenames = true;
  }
}

// The files of this run removed after ESC or a full disk.
void lddelout(int reason) {
  if (reason == 1 && ld.logmade) syunlink(ld.logname);
  if (reason == 1 || reason == 2) {
    // A board saved over the starting board is kept: the starting board is
    // never deleted.
    if (ld.made[0] && ld.outname[0] && !(ld.startfile[0] && ldsame(ld.outname, ld.startfile)))
      syunlink(ld.outname);
    for (int i = 0; i < 4; i++)
      if (ld.made[i + 1] && ld.rpname[i][0]) syunlink(ld.rpname[i]);
  }
}

}  // namespace

std::string ldfmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = syvfmt(fmt, ap);
  va_end(ap);
  return out;
}

// Shows a message and logs it. In batch the kind makes no difference; in the menu 1 is a progress
// line, and other kinds go through msshow2 and add a blank line to the log. The disk test at the
// end means that this call may not return.
void ldmsg(const std::string& text, int kind) {
  if (ld.mode == LDBATCH) {
    ldout(text + "\n");
    ldlogput(text + "\n");
  } else if (kind == 1) {
    msshow1(nullptr, text.c_str());
    ldlogput(text + "\n");
  } else {
    msshow2(nullptr, text.c_str(), "");
    ldlogput(text + "\n");
    ldlogput("\n");
  }
  if (lddskful()) ldexit(1);
}

void ldmsgall(const std::string& text) {
  ldout(text + "\n");
  ldlogput(text + "\n");
  if (lddskful()) ldexit(1);
}

// The text does not reach the log, so callers that need a lasting trace call ldmsg as well. In
// batch the row is ignored.
void ldrowmsg(const std::string& text, int16_t row) {
  if (ld.mode == LDBATCH) {
    ldout(text + "\n");
    return;
  }
  ldshow(text, row);
}

// The row is cleared from column 20 on before the text is put, so an empty text erases the old
// message.
void ldshow(const std::string& text, int16_t row) {
  tssetcur(row, 20);
  tsclreol();
  tsputstr(text.c_str());
}

void ldwrite(Pfile* f, const std::string& text) {
  if (!f) return;
  pffputs(text.c_str(), f);
  pffflush(f);
  // ldexit closes only the log and the input, so another file is closed here, ahead of its
  // deletion. The log pointer is cleared so that ldexit does not close the log a second time.
  if (lddskful()) {
    pffclose(f);
    if (f == ld.log) ld.log = nullptr;
    ldexit(1);
  }
}

// Tells of a full disk once: the error number is cleared on the way out, so a second call gives 0
// until another write fails. Callers flush or close first, since buffered text can fail only when
// it is written.
int lddskful() {
  if (pferrno() != DOSE_DISKFULL) return 0;
  if (ld.mode == LDMENU) {
    ldshow("**** Disk is Full -- Program Terminated", ld.row1);
    ldshow("     Press Any Key To Exit", ld.row3);
    uigetkey();
    uiflushk();
  } else {
    ldout("**** Disk is Full -- Program Terminated \n");
  }
  pfseterrno(0);
  return 1;
}

// Gives 0 when no ESC is waiting and otherwise does not return. The message goes out before
// ldexit, which closes the log.
int ldesc() {
  const int k = uipollk();
  if (k != KEY_ESC) return 0;
  ldmsg("**** Program Aborted by User", 0);
  uiflushk();
  ldexit(2);
}

// The way out once the log is open. The order matters: a late write error turns a normal end into
// reason 1, and the log and the input are closed before lddelout deletes. The process status is 0
// for each reason.
void ldexit(int reason) {
  if (reason == 0 && lddskful()) reason = 1;
  if (ld.log) pffclose(ld.log);
  ld.log = nullptr;
  if (ld.input) syfclose(ld.input);
  ld.input = nullptr;
  lddelout(reason);
  dmend();
  if (ld.mode == LDMENU) {
    tsclrscr();
    tssetcur(0, 0);
  }
  pfexit(0);
}

// Adds ext when the name has no dot and returns 0, or -2 with the name unchanged when it would not
// fit. ABC with .ALT gives ABC.ALT; ABC. loses its dot, gets no extension and also returns 0;
// ABC.X stays and returns -1. The buffer must hold LDNAMSZ characters.
int lddefext(char* name, const char* ext) {
  char* dot = std::strchr(name, '.');
  if (!dot) {
    if (std::strlen(name) + std::strlen(ext) >= static_cast<size_t>(LDNAMSZ)) return -2;
    std::strcat(name, ext);
    return 0;
  }
  if (dot[1] != '\0') return -1;
  if (dot != name) *dot = '\0';
  return 0;
}

// Puts the name in capitals as a side effect, also when it is accepted. A.WKF gives -1; .WKF alone
// and A..WKF give 0, since a character other than a dot must stand before the extension.
int ldiswkf(char* name) {
  syupper(name);
  const size_t n = std::strlen(name);
  if (n >= 5 && std::strcmp(name + n - 4, ".WKF") == 0 && name[n - 5] != '.') return -1;
  return 0;
}

// last is the highest index in use, not a count: the menu passes 4, a command line with three
// outputs 2. Empty names are left out of the comparisons.
int lddupnam(char names[5][LDNAMSZ], int last) {
  for (int i = 0; i <= last; i++) {
    if (names[i][0] && ldsame(ld.inname, names[i])) {
      ldmsg("** Input and output file names are the same", 1);
      return -1;
    }
    if (!names[i][0]) continue;
    // The log is an output of every run as well.
    if (ldsame(names[i], ld.logname)) {
      ldmsg(ldfmt("** Duplicate output file name %s ", names[i]), 1);
      return -1;
    }
    for (int j = i + 1; j <= last; j++) {
      if (names[j][0] && ldsame(names[i], names[j])) {
        ldmsg(ldfmt("** Duplicate output file name %s ", names[i]), 1);
        return -1;
      }
    }
  }
  return 0;
}

// Returns 0 to go on, -1 after a syntax error and -2 after the help. A first pass picks the mode:
// no arguments, or only -R and -Q, open the menu, anything else means batch. The second pass
// checks the syntax and takes the names.
int ldcmdlin(int argc, char** argv) {
  std::vector<std::string> a;
  for (int i = 1; i < argc; i++) {
    char* s = argv[i];
    rptrim(s);
    syupper(s);
    a.emplace_back(s);
  }
  bool batch = false;
  for (const std::string& s : a) {
    if (s.empty() || s[0] != '-') {
      batch = true;
      break;
    }
    if (s == "-H") {
      batch = true;
    } else if (s == "-Q") {
      stquiet();
    } else if (s == "-R") {
    } else {
      batch = true;
      break;
    }
  }
  if (!batch) {
    ld.mode = LDMENU;
    return 0;
  }
  ld.mode = LDBATCH;
  ldbanner();
  ldout("\n");
  bool havename = false;
  size_t i = 0;
  while (i < a.size()) {
    const std::string& s = a[i];
    if (s.empty() || s[0] != '-') {
      // The input name has to be the very first argument, so -R ABC is refused and ABC -R is
      // taken.
      if (i != 0 || havename) return ldsyntax();
      if (ldtoolong(s)) return ldsyntax();
      ldcpynam(ld.inname, s);
      havename = true;
      i++;
      continue;
    }
    if (s.size() == 1 || s[1] == ' ') return ldsyntax();
    if (s == "-R" || s == "-Q") {
      i++;
      continue;
    }
    if (s == "-H") {
      ldhelp();
      return -2;
    }
    const char letter = s[1];
    if (std::strchr("HRQO", letter) == nullptr) return ldsyntax();
    // An option that gets this far needs at least one value: j runs over the arguments up to the
    // next one with a dash, and an empty argument counts as a value.
    size_t j = i + 1;
    if (j >= a.size() || (!a[j].empty() && a[j][0] == '-')) return ldsyntax();
    while (j < a.size() && (a[j].empty() || a[j][0] != '-')) j++;
    if (letter == 'O' && havename) {
      ld.outargs.assign(a.begin() + static_cast<long>(i) + 1, a.begin() + static_cast<long>(j));
      ld.haveout = true;
      for (size_t k = 0; k < ld.outargs.size() && k < 5; k++)
        if (ld.outargs[k] != "*" && ldtoolong(ld.outargs[k])) return ldsyntax();
    }
    i = j;
  }
  if (!havename) return ldsyntax();
  return 0;
}

int ldbatnam() {
  lddefext(ld.inname, ".ALT");
  if (ldiswkf(ld.inname) != 0) {
    ldmsgall(ldwkfmsg);
    return -99;
  }
  ld.input = syfopen(ld.inname, "rt");
  if (!ld.input) {
    ldmsgall(ldfmt("** %s not found.", ld.inname));
    return -99;
  }
  char names[5][LDNAMSZ] = {"", "", "", "", ""};
  int last = -1;
  // The place of an output decides its use, and * leaves its name empty. For * * LIST.RP2, last
  // ends at 2 and names[2] becomes ld.rpname[1], the report by part type.
  for (size_t k = 0; k < ld.outargs.size() && k < 5; k++) {
    last = static_cast<int>(k);
    if (ld.outargs[k] == "*") continue;
    ldcpynam(names[k], ld.outargs[k]);
    // -1 means that the name came with its own extension, the case in which it can be .WKF.
    if (lddefext(names[k], ldexts[k]) == -1 && ldiswkf(names[k]) != 0) {
      ldmsgall(ldwkfmsg);
      return -99;
    }
  }
  // Without outputs last is still -1 and the check is left out; the pass then only compiles and
  // logs.
  if (last >= 0 && lddupnam(names, last) != 0) return -99;
  std::snprintf(ld.outname, LDNAMSZ, "%s", names[0]);
  for (int k = 0; k < 4; k++) std::snprintf(ld.rpname[k], LDNAMSZ, "%s", names[k + 1]);
  ldrelout();
  return 0;
}

int ldmain(int argc, char** argv) {
  ld.log = nullptr;
  std::snprintf(ld.logname, sizeof ld.logname, "%s.LOG", LDPROG);
  rpdattim(lddate, ldtime);
  if (ldcmdlin(argc, argv) != 0) pfexit(0);
  // The screen comes up before the log is opened, so that a failure to open it can be shown there.
  if (ld.mode == LDMENU) uistart(&ld.lastrow, 20, &ld.row1, &ld.row2, &ld.row3, LDGSFULL);
  ld.log = syfopen(ld.logname, "wt");
  if (!ld.log) {
    if (ld.mode == LDMENU) {
      ldshow("** Failed to open Log File.", ld.row1);
      ldshow("   Press Any Key To Exit", ld.row2);
      uigetkey();
      uiflushk();
    } else {
      ldout("** Failed to open Log File.\n");
      ldrelout();
    }
    pfexit(0);
  }
  ld.logmade = true;
  rpbanner(ld.log, "DOVRI.LOG", LDPROG, LDVERS, "", lddate, ldtime, "", "", "", "** *", "*", "*", 1, 79);
  ldlogput("\n\n");
  if (lddskful()) ldexit(1);
  if (ld.mode == LDMENU) ldtitle();
  lddbenv();
  bool havenames = false, done = false;
  if (ld.mode == LDBATCH) {
    havenames = true;
    if (ldbatnam() != 0) {
      ldmsgall(LDUSAGE);
      ldexit(0);
    }
  }
  while (!done) {
    if (!havenames) {
      ldmenu(&havenames, &done);
      if (done) break;
    }
    // Outputs are deleted after ESC or a full disk only when this pass
    // wrote them: a file kept from an earlier pass, or the user's own file
    // under a name of this pass, stays.
    for (bool& m : ld.made) m = false;
    bool counted = false;  // the pass got to the reports or the board
    if (ldnewcmp() == 0) {
      ldmsg("", 0);
      ldmsg("Compiling the ASCII Net List...", 1);
      if (ld.mode == LDMENU) {
        tssetcur(ld.lastrow, 0);
        tsclreol();
        uihltext("Press ^ESC^ to abort", ld.lastrow, -1, 0, 2);
      }
      // No result is taken from the parser: errors are left in ld.ok and ld.errcnt, which are
      // tested once the tables are flattened.
      ldparse();
      int r = ldflatn();
      if (r == 0) r = ldfreepc();
      if (r != 0) {
        ld.errcnt++;
        ldmsg(ldfmt("%s \n", "** Failed to free memory "), 0);
        ldrowmsg(ldfmt("** Check %s file.", ld.logname), ld.row1);
      } else if (ld.ok == 0 || ld.errcnt != 0) {
        ldmsg(ldfmt("** Error detected in ASCII net list file %s", ld.inname), 0);
        ldrowmsg(ldfmt("** Check %s file.", ld.logname), ld.row1);
      } else {
        counted = true;
        bool anyrp = false;
        for (auto& n : ld.rpname) anyrp = anyrp || n[0];
        int rr = 0;
        if (anyrp) {
          ldmsg("Generating report files ...", 1);
          ldmsg("", 0);
          rr = ldreport();
          if (rr != 0) {
            ld.errcnt++;
            if (rr == -99) ldmsg("** Failed to generate the report files", 0);
            ldrowmsg(ldfmt("** Check %s file.", ld.logname), ld.row1);
          }
        }
        // The board is updated only when the reports went well. The menu clears the database here
        // because the next pass works in the same environment.
        if (rr == 0) {
          if (ld.outname[0]) ldbrdstp();
          if (ld.mode == LDMENU) dmclrall();
        }
      }
      if (counted && ld.errcnt == 0) ldmsg("No errors in ASCII net list ...", 1);
    }
    if (ld.input) syfclose(ld.input);
    ld.input = nullptr;
    // Batch makes one pass. In the menu the names are asked for again, and ldnewcmp sets the
    // tables up afresh.
    if (ldfreall() != 0 || ld.mode == LDBATCH) done = true;
    else havenames = false;
  }
  ldexit(0);
}

// KRAVO's front end (see kravo.h).
#include "checker/kravo.h"

#include <cctype>
#include <cstring>
#include <string>

#include "boarddb/dbfile.h"
#include "checker/dcabort.h"
#include "checker/dcdonb.h"
#include "checker/dcedit.h"
#include "checker/dcignore.h"
#include "checker/drcrun.h"
#include "checker/rules.h"
#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "console/sys/sys.h"

// Scans the arguments, loads the rule files and then takes one of two paths: a command-line run
// that checks its names and runs the checks at once, or a screen run whose menu leads to
// dc_chkdes, which asks for the same inputs. Both paths prepare the report through newreport and
// hand it to runchecks. batchflg, settled during the scan, picks the path and also silences
// msstatus. The report helpers each open and close the file themselves, so no stream is held open
// here while a check works on the report by name.
int16_t batchflg = 0;
int16_t usewin = 0;

namespace {

const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void say(const char* text) { pffputs(text, pfstdout()); }

// Copies an argument into a name buffer; false when it does not fit.
bool setname(char* dst, const char* src) {
  // The length must stay below 80 to leave a byte for the terminator: 79 characters fit, 80 are
  // refused and dst is left untouched.
  if (std::strlen(src) >= KVNAMSIZ) return false;
  std::strcpy(dst, src);
  return true;
}

// Creates the report afresh (empty).
void newreport(const char* from, const char* rptname) {
  Pfile* f = pffopen(rptname, "wt");
  // f is used below without another test, so this counts on dcabort not returning; the same holds
  // in boxreport and formfeed.
  if (!f) dcabort(from, "Pfopen", 0);
  const int rc = pffclose(f);
  if (rc != 0) dcabort(from, "fclose", static_cast<int16_t>(rc));
}

// The star box heading the continuity report, written afresh.
void boxreport(const char* from, const char* dbname, const char* rptname) {
  // Mode "wt" discards whatever the report held, so the box has to be written before a check adds
  // its lines.
  Pfile* f = pffopen(rptname, "wt");
  if (!f) dcabort(from, "Pfopen", 0);
  const char* labels[2] = {"Database", "Output"};
  const char* values[2] = {dbname, rptname};
  dcbanner(f, "*", "*", KVPROG, KVVERS, 2, labels, values);
  const int rc = pffclose(f);
  if (rc != 0) dcabort(from, "fclose", static_cast<int16_t>(rc));
}

void formfeed(const char* from, const char* rptname) {
  // Append mode keeps the continuity report written so far.
  Pfile* f = pffopen(rptname, "at");
  if (!f) dcabort(from, "Pfopen", 0);
  pffputs("\f", f);
  const int rc = pffclose(f);
  if (rc != 0) dcabort(from, "fclose", static_cast<int16_t>(rc));
}

// Both checks of a run on one report.
void runchecks(const char* from, char* dbname, char* rptname, int cont, int drc, int16_t dev) {
  // The continuity check goes first because boxreport truncates the file. The form feed is added
  // only when a second report follows the first. With drc alone, the design rule check starts on
  // the empty file left by newreport.
  if (cont) {
    boxreport(from, dbname, rptname);
    dcdonb(dbname, rptname, dev);
  }
  if (cont && drc) formfeed(from, rptname);
  if (drc) dodrc(dbname, rptname, dev);
}

// The report is never the board: equal names, or two names of one file.
bool samefile(const char* dbname, const char* rptname) {
  // Equal spellings are settled by strcmp; pfsamefile is asked only about differing names. This
  // test has to precede newreport, which would otherwise empty the board file.
  return std::strcmp(dbname, rptname) == 0 || pfsamefile(dbname, rptname);
}

void usage() {
  say("\n");
  say("Usage   : KRAVO <filename> [-o <outfile>]");
  say(" [-x dc] \n");
  say("Example : KRAVO ZELBORN.PCB -o ZELBORN.DRC -x dc \n");
  say("\n\n");
  say("   <filename>    :  PCB filename \n");
  say("   -o <outfile>  :  Output Report filename \n");
  say("   -x dc         :  execute (D)RC , (C)ontinuity check \n");
  say("                 :         default is   -x dc          \n");
  say("   -r            :  skip main menu screen  \n");
  say("   -h            :  display help message  \n");
}

// Main-menu entries.
void mnrules() { dcrledit(); }
void mnpasses() { dcpsedit(); }
void mnignore() { dcignscr(); }
void mnrun() { dc_chkdes(); }

// One yes/no question of the run screen at the third message row,
// column 30; true for "Yes".
bool askyes(const char* question) {
  // Both questions use the same row, so it is cleared after each answer. idx counts in the order
  // of the uiopadd calls: "Yes" must stay the first option for 0 to mean yes.
  const int16_t row = static_cast<int16_t>(dvlstrow() - 1);
  tssetcur(row, 30);
  uiopadd("Yes");
  uiopadd("No");
  int16_t idx = 0;
  uiselect(question, "", "%-3s", &idx);
  tssetcur(row, 30);
  tsclreol();
  return idx == 0;
}

}  // namespace

int dcrptnam(const char* dbname, char* rptname, size_t size) {
  // For ZELBORN.PCB the '.' is at offset 7, so the stem is "ZELBORN" and the result "ZELBORN.drc".
  // Without an extension ext is null and the whole name is the stem.
  const char* ext = pfextpos(dbname);
  const size_t stem = ext ? static_cast<size_t>(ext - dbname) : std::strlen(dbname);
  std::string s(dbname, stem);
  s += ".drc";
  std::snprintf(rptname, size, "%s", s.c_str());
  return 0;
}

int dcbanner(Pfile* f, const char* prefix, const char* suffix, const char* name, const char* version, int count,
             const char* const* labels, const char* const* values) {
  char date[32], time[16];
  dcdattim(date, sizeof date, time, sizeof time);
  const char* p = prefix;
  const char* s = suffix;
  // Rows are 70 characters wide between prefix and suffix: a label row has 9 blanks, 10 for the
  // label, 4 for the colon and its gap, 45 for the value and 2 blanks. A value longer than 45 is
  // not cut and pushes the right edge out.
  pffprintf(f, "%s**********************************************************************%s\n", p, s);
  pffprintf(f, "%s                                                                      %s\n", p, s);
  pffprintf(f, "%s         %-10s:   %-10s V%-15s                    %s\n", p, "Program", name, version, s);
  pffprintf(f, "%s         %-10s:   %-45s  %s\n", p, "Date", date, s);
  pffprintf(f, "%s         %-10s:   %-20s                           %s\n", p, "Time", time, s);
  for (int i = 0; i < count; ++i) pffprintf(f, "%s         %-10s:   %-45s  %s\n", p, labels[i], values[i], s);
  pffprintf(f, "%s                                                                      %s\n", p, s);
  pffprintf(f, "%s**********************************************************************%s\n", p, s);
  return 0;
}

int dcdattim(char* date, size_t dsize, char* time, size_t tsize) {
  int month = 1, day = 1, minutes = 0, seconds = 0;
  const int year = sydate(&month, &day);
  int hour = sytime(&minutes, &seconds);
  // The month indexes a table of 12, so a value outside 1..12 falls back to January instead of
  // reading beyond it.
  if (month < 1 || month > 12) month = 1;
  std::snprintf(date, dsize, "%s %02d %d", months[month - 1], day, year);
  // AM or PM is chosen before the hour is reduced: 15:07 becomes "03:07PM", while 12:07 keeps its
  // hour and becomes "12:07PM".
  const char* ampm = hour >= 12 ? "PM" : "AM";
  if (hour > 12) hour -= 12;
  std::snprintf(time, tsize, "%02d:%02d%s", hour, minutes, ampm);
  return 0;
}

int dcdrwlin(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }

int dcinit() {
  // Only a negative result stops the program; zero and positive ones are accepted.
  int rc = dcrread("kravo.rul");
  if (rc < 0) dcabort("dcinit", "dcrread", static_cast<int16_t>(rc));
  rc = dclread("kravo.cfg");
  if (rc < 0) dcabort("dcinit", "dclread", static_cast<int16_t>(rc));
  dcreadig();
  return 0;
}

int dc_chkdes() {
  char dbname[KVNAMSIZ];
  char rptname[KVNAMSIZ];
  tsclrscr();
  tssetcur(0, 30);
  dvsetatr(0, 1, 6, 0);
  tsputstr(KVPROG);
  tsputstr(" version ");
  tsputstr(KVVERS);
  dvsetatr(0, 0, 7, 0);
  const int16_t last = dvlstrow();
  for (;;) {
    // Both names are reset on each round, so nothing of a refused entry carries over to the next
    // prompt.
    std::strcpy(dbname, UIFN_PLACEHOLDER);
    rptname[0] = 0;
    tssetcur(3, 0);
    const int r = uifname("PCB filename    : ", dbname, ".PCB", "filename", "exit", "exit");
    tsclrrgn(4, 0, last, 79);
    if (r != 0) return 0;
    int version = 0, dev = 0;
    // Besides testing the file, the probe fills dev, which is later passed to both checks.
    const int probe = dmchkfil(dbname, &version, &dev);
    if (probe == -2 || probe == -1) {
      std::string m = std::string("** ") + dbname + (probe == -2 ? " FORMAT NOT COMPATIBLE **" : " NOT FOUND **");
      uiputr3(m.c_str());
      continue;
    }
    // The proposed report name is the board name with its extension replaced by .DRC; the prompt
    // then lets the user change it.
    std::strcpy(rptname, dbname);
    uisetext(rptname, sizeof rptname, ".DRC");
    uifname("Report filename : ", rptname, ".DRC", "filename", "accept", "reject");
    // An empty report name leads back to the board prompt.
    if (!rptname[0]) continue;
    if (samefile(dbname, rptname)) {
      uiputr2("** Input and output files must be different.");
      continue;
    }
    const bool cont = askyes("Perform Continuity Check? ");
    const bool drc = askyes("Perform Design Rule Check? ");
    // The report is emptied only now, after the names were found to differ and both questions were
    // answered.
    newreport("dc_chkdes", rptname);
    runchecks("dc_chkdes", dbname, rptname, cont, drc, static_cast<int16_t>(dev));
    return 0;
  }
}

int kvmain(int argc, char** argv) {
  char dbname[KVNAMSIZ] = "";
  char rptname[KVNAMSIZ] = "";
  int rundrc = 1, runcont = 1, showmenu = 1, showlogo = 1, printuse = 0, refused = 0, firstname = 1;
  int version = 0, dev = 0;
  dcfreeig();

  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    bool bad = false;
    if (a[0] != '-') {
      batchflg = 1;
      // A second name, or one beyond the buffer, is refused.
      bad = !firstname || !setname(dbname, a) || uiaddext(dbname, sizeof dbname, ".PCB") != 0;
      // Cleared after the first plain argument, so a second one makes the scan fail.
      firstname = 0;
    } else {
      switch (std::tolower(static_cast<unsigned char>(a[1]))) {
        case 'h':
          batchflg = 1;
          printuse = 1;
          break;
        case 'o':
          batchflg = 1;
          // A missing or over-long value is refused.
          bad = i + 1 >= argc || !setname(rptname, argv[i + 1]);
          ++i;
          break;
        case 'x': {
          batchflg = 1;
          // Both checks are switched off first, then the letters switch them on again: "-x c"
          // gives continuity only, "-x cd" both. Just the first two characters count, in either
          // case, and a later -x replaces an earlier one.
          rundrc = runcont = 0;
          if (i + 1 >= argc) {
            bad = true;
            break;
          }
          const char* v = argv[++i];
          for (int k = 0; k < 2 && v[k]; ++k) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[k])));
            if (c == 'd') rundrc = 1;
            if (c == 'c') runcont = 1;
          }
          break;
        }
        // This option and the next two do not set batchflg, so given alone they still lead to the
        // interactive run.
        case 'q':
          showlogo = 0;
          break;
        case 'r':
          showmenu = 0;
          break;
        case 'w':
          usewin = 1;
          break;
        default:
          bad = true;
          break;
      }
    }
    // The first bad argument ends the scan and forces command-line mode, so the message and the
    // usage text go to standard output, not to a screen.
    if (bad) {
      batchflg = 1;
      printuse = 1;
      refused = 1;
      break;
    }
  }

  // Runs after the scan so that batchflg is already final should a library report through
  // msstatus.
  dcinit();

  if (batchflg == 1) {
    stverln(KVPROG, KVVERS, "", KVTITLE);
    say("\n");
    if (refused) say("\n** ILLEGAL ARGUMENT.\n");
    if (!printuse) {
      if (!dbname[0]) {
        say("\n** INPUT DATABASE NAME MISSING.\n");
        printuse = 1;
      } else {
        // The default name is built before the upper-casing, so its ".drc" becomes ".DRC" as well.
        // The probe and the comparison below then see the names in their final form.
        if (!rptname[0]) dcrptnam(dbname, rptname);
        syupper(dbname);
        syupper(rptname);
        const int probe = dmchkfil(dbname, &version, &dev);
        if (probe == -2 || probe == -1) {
          pffprintf(pfstdout(), probe == -2 ? "\n**  Database: %s Format Not Compatible  **\n"
                                            : "\n**  Database: %s Not Found  **\n",
                    dbname);
          printuse = 1;
        }
        // Tested even when the probe failed, so both messages can appear in one run.
        if (samefile(dbname, rptname)) {
          say("\n");
          say("***   Report File Name must be different than Input File\n");
          printuse = 1;
        }
      }
    }
    if (printuse) {
      usage();
      // pfexit must not return, or the checks below would start with names that were just refused.
      pfexit(0);
    }
    // With "-x" naming neither check, an existing report is left as it is.
    if (rundrc || runcont) newreport("main", rptname);
    runchecks("main", dbname, rptname, runcont, rundrc, static_cast<int16_t>(dev));
    dcfreeig();
    return 0;
  }

  if (dvstart() != 0) pfexit(255);
  char exittext[32], runtext[32], title[48];
  std::snprintf(exittext, sizeof exittext, "Exit %s", KVPROG);
  std::snprintf(runtext, sizeof runtext, "Run %s", KVPROG);
  if (!showlogo) stquiet();
  stlogo(KVPROG, KVVERS, KVPROG, "1989", "1989, 1990");
  tsclrscr();
  if (showmenu) {
    std::snprintf(title, sizeof title, "%s version %s ", KVPROG, KVVERS);
    uimntitl(title);
    uimnadd("Edit Design Rules", mnrules);
    uimnadd("Edit Check Passes", mnpasses);
    uimnadd("Edit Ignore Parts List", mnignore);
    uimnadd(runtext, mnrun);
    uimnlast(exittext);
    uimenu(3);
  } else {
    // With -r there is no menu to return to: the program ends after one run screen.
    dc_chkdes();
  }
  tsclrscr();
  dvstop();
  dcfreeig();
  return 0;
}

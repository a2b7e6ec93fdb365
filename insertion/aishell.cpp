// TESKAMUN's shell: the command line, the log TESKAMUN.LOG, the messages of
// both kinds of run, the ESC checkpoint, the disk-full test, the file
// prompts and the main menu, one run and the end routine with its exit code.
//
// The exit status is the mapped code of the run (0 success, 1 full disk,
// 2 abort, 255 failure). An insertion file is deleted after an abort or a
// full disk only when this run created it.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "boarddb/dbfile.h"
#include "console/driver/driver.h"
#include "console/driver/gateway.h"
#include "console/report/report.h"
#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"
#include "console/sys/sysfmt.h"
#include "insertion/teskamun.h"

// Drives the program from the command line to its exit status, either through screen prompts and a
// menu or as one batch run. aimain reads the arguments, opens the log, starts the screen if
// needed, loads the configuration and opens the database; then airunone or airunlp gets a board
// and hands it to airun. Steps report 0, -1 for a full disk, -2 for ESC or -99 for failure, which
// aiexcode maps to the program's code. The full-disk test reads a shared error number, so writers
// clear it before they write. aiexit must come last, as it closes what the others opened.
Aistate ai;

namespace {

int ailoopres = 0;  // result of the last run loop, for aimenu with -r

void aicopy(char* dst, const char* src, size_t size) {
  std::snprintf(dst, size, "%s", src);
}

// Writes text to the log and flushes it, so that a full disk shows at once.
void ailogw(const std::string& text) {
  if (!ai.log) return;
  // Cleared so that a later aidskful sees an error from this write and not from an earlier one.
  pfseterrno(0);
  pffputs(text.c_str(), ai.log);
  pffflush(ai.log);
}

void aiout(const std::string& text) {
  pffputs(text.c_str(), pfstdout());
  pffflush(pfstdout());
}

void aibanner() {
  stverln(AIPROG, AIVERS, "", AITITLE);
  aiout("\n");
}

void aiechocl(int argc, char** argv) {
  // A refused command line ends before aimain opens the log, so it is opened here to record what
  // was typed.
  ailogopn();
  std::string line = AIPROG;
  for (int i = 1; i < argc; i++) line += aifmt(" %s", argv[i]);
  ailogw(line + "\n");
}

int aiusage() {
  ailogopn();
  static const char* const lines[] = {
      "The program is invoked using the following command line",
      " arguments:\n\n",
      "TESKAMUN  <infile> [<outfile>] [-h] [-r] [-l] \n",
      "\nWhere:\n",
      "       TESKAMUN   is the program name. \n",
      "       <infile>   is the name of the input PCB file. The file \n",
      "                  extension is optional and is defaulted to \".PCB\"\n",
      "       <outfile>  is the name of the output file.\n",
      "                  The default file extension is \".INS\".\n",
      "       -h         option is used to display help message.\n",
      "       -r         option is used in skip main menu screen.\n",
      "       -l         option is used in DOS batch files when successive\n",
      "                  executions of TESKAMUN are made. It causes the \n",
      "                  log file not to be erased. Each sessions' messages\n",
  };
  for (const char* l : lines) aiputtxt(l);
  // The last line goes through aimsg because that call tests for a full disk; aiputtxt does not.
  return aimsg("                  are appended to the existing log file.\n", 1);
}

// ".WKF" refused with its message on the second message row (interactive)
// or through aimsg; -1 when the message could not be written, else 1.
int aiwkfmsg() {
  const char* m = "**** Extension \".WKF\" is not allowed on filename";
  if (ai.mode == AIINTER) {
    airowmsg(ai.row2, m);
    ailogw(std::string(m) + "\n");
    return aidskful() ? -1 : 1;
  }
  return aimsg(m, 0) ? -1 : 1;
}

void aititle() {
  tssetcur(0, 0);
  tsclreos();
  uihltext(aifmt("^%s version %s^", AIPROG, AIVERS).c_str(), 0, -1, 0, 6);
  uiflushk();
}

void aiclrmsg() {
  airowmsg(ai.row1, "");
  airowmsg(ai.row2, "");
  airowmsg(ai.row3, "");
}

// Closes the insertion file and deletes it when this run created it.
void aidelins() {
  if (ai.ins) {
    pffclose(ai.ins);
    ai.ins = nullptr;
  }
  // The name is set only while an unfinished output of this run exists. The comparison with the
  // input protects the board, and clearing the name prevents a second deletion.
  if (!ai.insmade.empty()) {
    if (!aisamenm(ai.insmade.c_str(), ai.inname)) syunlink(ai.insmade.c_str());
    ai.insmade.clear();
  }
}

void airunlpm() {
  ailoopres = 0;
  airunlp();
}

}  // namespace

// The arguments are variadic, so a std::string must be passed as c_str().
std::string aifmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = syvfmt(fmt, ap);
  va_end(ap);
  return out;
}

void aireset() {
  ai.inname[0] = ai.outname[0] = 0;
  ai.skipmenu = ai.applog = 0;
  ai.excode = 0;
  for (auto& d : aicfg.dir) d[0] = 0;
  aicfg.xyloc[0] = aicfg.extents[0] = aicfg.format[0] = 0;
  // Until ailodbrd has read a board, the origin counts as missing.
  aic.originx = aic.originy = AINOORG;
}

// Clearing to the end of the line removes a longer old message, so an empty text simply wipes the
// row. Before the screen is started nothing is written.
void airowmsg(int16_t row, const char* text) {
  if (!ai.screen) return;
  tssetcur(row, 20);
  tsclreol();
  tsputstr(text);
}

int aidskful() {
  // The error number is not cleared here, so the condition can be reported again until some writer
  // resets it. The notice goes to the screen or standard output, not to the log.
  if (pferrno() != SYE_NOSPC) return 0;
  const char* m = "**** Disk is Full -- Program Terminated";
  if (ai.mode == AIINTER && ai.screen) {
    airowmsg(ai.row1, m);
    airowmsg(ai.row2, "   Press Any Key To Exit");
    uigetkey();
    uiflushk();
  } else {
    aiout(aifmt("%s \n", m));
  }
  return 1;
}

int aimsg(const std::string& text, int first) {
  // Interactive runs also take this path before the screen exists. The log is written and tested
  // first; first matters only for the screen calls below.
  if (ai.mode == AIBATCH || !ai.screen) {
    ailogw(text + "\n");
    if (aidskful()) return -1;
    aiout(text + "\n");
    return 0;
  }
  pfseterrno(0);
  if (first) msshow1(ai.log, text.c_str());
  else msshow2(ai.log, text.c_str(), "");
  if (ai.log) pffflush(ai.log);
  return aidskful() ? -1 : 0;
}

int aiprogms(const std::string& text, int first) {
  if (ai.mode == AIBATCH) aiout("\n");
  ailogw("\n");
  // Tested before the message, because aimsg clears the error number and would hide a failure of
  // the blank line.
  if (aidskful()) return -1;
  return aimsg(text, first);
}

void aiputtxt(const char* text) {
  aiout(text);
  if (ai.log) {
    pffputs(text, ai.log);
    pffflush(ai.log);
  }
}

int aiputs(Pfile* f, const std::string& text) {
  pfseterrno(0);
  pffputs(text.c_str(), f);
  pffflush(f);
  return aidskful() ? -1 : 0;
}

int aiesc() {
  if (uipollkb() != KEY_ESC) return 0;
  if (aimsg("**** Program Aborted by User", 0)) return -1;
  // Leftover keys are dropped so that they don't answer the next prompt. The result is -2 for an
  // abort, or -1 when the abort message itself met a full disk.
  uiflushk();
  return -2;
}

int aicmdlin(int argc, char** argv) {
  // Interactive mode survives only without file names, -h or an unknown option; -l, -q and -r
  // don't change it. Just the letter after the dash is read.
  ai.mode = AIINTER;
  bool refused = false, help = false;
  int names = 0;
  for (int i = 1; i < argc && !refused; i++) {
    const char* a = argv[i];
    if (a[0] == '-') {
      switch (a[1]) {
        case 'h': case 'H': ai.mode = AIBATCH; help = true; break;
        case 'l': case 'L': ai.applog = 1; break;
        case 'q': case 'Q': stquiet(); break;
        case 'r': case 'R': ai.skipmenu = 1; break;
        default: ai.mode = AIBATCH; refused = true; break;
      }
    } else if (names == 0) {
      ai.mode = AIBATCH;
      aicopy(ai.inname, a, sizeof ai.inname);
      names++;
    } else if (names == 1) {
      ai.mode = AIBATCH;
      aicopy(ai.outname, a, sizeof ai.outname);
      names++;
    } else {
      refused = true;
    }
  }
  if (ai.mode == AIINTER) return 0;
  aibanner();
  int r;
  // A refusal outranks help: "-h -x" ends as invalid syntax with -1, while "-h" alone gives -2.
  // Both print the usage text, and -3 replaces either result on a full disk.
  if (refused || (!help && ai.inname[0] == 0)) {
    aiechocl(argc, argv);
    if (!refused && aimsg("** No PCB file specified", 1)) return -3;
    if (aimsg("** Invalid syntax", 1)) return -3;
    aiout("\n");
    r = -1;
  } else if (help) {
    r = -2;
  } else {
    return 0;
  }
  return aiusage() ? -3 : r;
}

int ailogopn() {
  // Repeated calls are harmless once the log is open, so paths that may log early can call this
  // freely.
  if (ai.log) return 0;
  const std::string name = aifmt("%s.LOG", AIPROG);
  ai.log = syfopen(name.c_str(), ai.applog ? "at" : "wt");
  if (!ai.log) {
    aiout("** Failed to open Log File\n");
    aiout("   Press Any Key To Exit\n");
    if (ai.mode == AIINTER) {
      uigetkey();
      uiflushk();
    }
    // The callers don't look at the result, so a log that can't be opened ends the program here,
    // with status 255.
    pfexit(aiexit(-1));
  }
  pfseterrno(0);
  if (ai.applog) {
    pffputs("\n\n", ai.log);
  } else {
    char date[RP_DATESZ], time[RP_TIMESZ];
    rpdattim(date, time);
    rpbanner(ai.log, name.c_str(), AIPROG, AIVERS, AINOTICE, date, time, "", "", "", "** *", "*", "*", 1, 79);
    pffputs("\n", ai.log);
  }
  pffflush(ai.log);
  if (aidskful()) pfexit(aiexit(1));
  return 0;
}

int aidbenv() {
  const char* text = "\nSetting database environment...\n";
  if (ai.mode == AIINTER) {
    if (ai.log && aiputs(ai.log, text)) return -1;
  } else if (aimsg(text, 1)) {
    return -1;
  }
  if (dminit(20) != 0) return aimsg("** Insufficient memory", 0) ? -1 : -99;
  // Set only after dminit succeeds, so that aiexit calls dmend for a database that was really
  // started.
  ai.dbopen = true;
  return 0;
}

int aichkext(char* name) {
  // The name is changed to upper case in place, which makes the test independent of case but also
  // alters the caller's buffer.
  syupper(name);
  const char* e = pfextpos(name);
  return e && std::strcmp(e, ".WKF") == 0 ? -1 : 0;
}

bool aisamenm(const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  namespace fs = std::filesystem;
  const fs::path pa = pfresolve(a), pb = pfresolve(b);
  // One file under two names ("..\\DIR\\B.PCB", a full path, a link).
  std::error_code ec;
  if (fs::equivalent(pa, pb, ec)) return true;
  // An output that doesn't exist yet can't be matched as a file, so the full paths are compared as
  // text with "." and ".." resolved.
  return fs::absolute(pa, ec).lexically_normal() == fs::absolute(pb, ec).lexically_normal();
}

int aiprompt() {
  for (;;) {
    // The board's name.
    aicopy(ai.inname, UIFN_PLACEHOLDER, sizeof ai.inname);
    tssetcur(4, 0);
    const int r = uifname("PCB Filename           : ", ai.inname, ".PCB", "input filename", "exit", "exit");
    if (r == UIFN_ESC) return -3;
    if (r != UIFN_NEW) continue;
    airowmsg(ai.row1, "");
    airowmsg(ai.row2, "");
    if (aichkext(ai.inname)) {
      if (aiwkfmsg() < 0) return -1;
      continue;
    }
    // The former board is cleared before loading. A load that fails with -99 has shown its
    // message, so the prompt comes back; -1 ends the prompting.
    dmclrall();
    const int l = ailodbrd(ai.inname);
    if (l == -1) return -1;
    if (l != 0) continue;
    // The output's name, until one is taken or ESC asks for the board again.
    aiclrmsg();
    aicopy(ai.outname, ai.inname, sizeof ai.outname);
    for (int16_t row = 5; row <= 10; row++) {
      tssetcur(row, 0);
      tsclreol();
    }
    bool again = false;
    for (;;) {
      tssetcur(5, 0);
      const int o = uifname("Output Filename        : ", ai.outname, ".INS", "output filename", "accept", "skip");
      if (o == UIFN_ESC) {
        again = true;
        break;
      }
      // The suggested output name may be accepted unchanged, whereas the board prompt above
      // insists on a newly entered name.
      if (o != UIFN_NEW && o != UIFN_SAME) continue;
      if (aisamenm(ai.outname, ai.inname)) {
        if (aimsg("** Input and output file names are the same", 0)) return -1;
        continue;
      }
      if (aichkext(ai.outname)) {
        if (aiwkfmsg() < 0) return -1;
        continue;
      }
      break;
    }
    // ESC at the output prompt gives up the loaded board too, so the next round starts without
    // one.
    if (again) {
      dmclrall();
      continue;
    }
    aiclrmsg();
    uiflushk();
    return 0;
  }
}

int aibatnam() {
  // Names are settled before the board is loaded, so a bad output name is refused early. "B"
  // becomes "B.PCB", and without a second argument the output is "B.INS".
  if (uiaddext(ai.inname, sizeof ai.inname, ".PCB") != 0)
    return aimsg(aifmt("** File name %s is too long", ai.inname), 0) ? -1 : -99;
  if (aichkext(ai.inname)) return aiwkfmsg() < 0 ? -1 : -99;
  if (ai.outname[0] == 0) {
    aicopy(ai.outname, ai.inname, sizeof ai.outname);
    if (uisetext(ai.outname, sizeof ai.outname, ".INS") != 0)
      return aimsg(aifmt("** File name %s is too long", ai.inname), 0) ? -1 : -99;
  } else {
    if (uiaddext(ai.outname, sizeof ai.outname, ".INS") != 0)
      return aimsg(aifmt("** File name %s is too long", ai.outname), 0) ? -1 : -99;
    if (aichkext(ai.outname)) return aiwkfmsg() < 0 ? -1 : -99;
    if (aisamenm(ai.outname, ai.inname))
      return aimsg("** Input and output file names are the same", 0) ? -1 : -99;
  }
  const int r = ailodbrd(ai.inname);
  return r == 0 ? 0 : (r == -1 ? -1 : -99);
}

int airun() {
  ai.insmade.clear();
  ai.errcnt = 0;
  int r = aiesc();
  if (r) return r;
  // A board must be loaded by now. Any failure skips the remaining steps, but aifree below still
  // runs and releases what aisetup built.
  r = aisetup();
  if (r == 0 && aikeywds() != 0) r = -99;
  if (r == 0) r = aicollct();
  if (r == 0) {
    // Parts that failed to load suppress the listing, yet r stays 0: the prompt loop can go on to
    // another board, while airunone turns the same case into -99.
    if (ai.errcnt == 0) {
      r = aiwrins();
    } else if (aiprogms("** Failed to generate ASCII listing", 0)) {
      r = -1;
    } else if (ai.mode == AIBATCH) {
      aiout("** Check TESKAMUN.LOG file\n");
    } else {
      airowmsg(ai.row1, "** Check TESKAMUN.LOG file");
    }
  }
  aifree();
  // A finished file is kept whatever the next run does.
  if (r == 0) ai.insmade.clear();
  return r;
}

int airunone() {
  int r = aiesc();
  if (r) return r;
  r = aibatnam();
  if (r == 0) {
    r = airun();
    // No listing written for the parts that failed to load: a failure to
    // the caller of a command-line run.
    if (r == 0 && ai.errcnt != 0) r = -99;
  }
  // The board goes after airun has finished, since the component records point into it.
  dmclrall();
  return r;
}

void airunlp() {
  tsclrscr();
  aititle();
  int result = 0;
  while (result == 0) {
    const int p = aiprompt();
    // -3 is ESC at the board prompt, a normal end that leaves result at 0; other nonzero values
    // are kept as the result.
    if (p == -3) break;
    if (p != 0) {
      result = p;
      break;
    }
    tssetcur(ai.lastrow, 0);
    tsclreol();
    uihltext("Press ^ESC^ to abort", ai.lastrow, -1, 0, 2);
    const int e = aiesc();
    if (e == -2) {
      ailoopres = -2;
      return;
    }
    result = e ? e : airun();
    dmclrall();
  }
  ailoopres = result;
  // With -r the result goes back through ailoopres and aimain maps it. From the menu it is handled
  // here: a full disk ends the program, an abort deletes the unfinished file and returns to the
  // menu.
  if (ai.skipmenu) return;
  const int code = aiexcode(result);
  if (code == 1) pfexit(aiexit(1));
  if (code == 2) aidelins();
  tsclrscr();
}

int aimenu() {
  stlogo(AIPROG, AIVERS, AIPROG, "1988", "1988-1991");
  tsclrscr();
  if (ai.skipmenu) {
    ailoopres = 0;
    airunlp();
    return ailoopres;
  }
  static std::string title;
  // Static storage keeps the title text alive beyond this call.
  title = aifmt("%s version %s", AIPROG, AIVERS);
  uimntitl(title.c_str());
  uimnadd("Configure TESKAMUN", aiconfig);
  uimnadd("Run TESKAMUN", airunlpm);
  uimnlast("Exit TESKAMUN");
  uimenu(1);
  return 0;
}

// Maps -99 to -1, -1 to 1, 0 to 0 and the rest, such as -2, to 2. The code is also stored, so
// leaving the menu exits with the code stored last.
int aiexcode(int result) {
  int code;
  switch (result) {
    case 0: code = 0; break;
    case -99: code = -1; break;
    case -1: code = 1; break;
    default: code = 2; break;
  }
  ai.excode = static_cast<int16_t>(code);
  return code;
}

int aiexit(int code) {
  // A success becomes 1 if the disk is found full at the end. This has to precede the closing of
  // the files.
  if (code == 0 && aidskful()) code = 1;
  if (ai.log) {
    pffclose(ai.log);
    ai.log = nullptr;
  }
  // Codes 1 and 2 delete the unfinished output; 0 and -1 just close it.
  if (code > 0) aidelins();
  else if (ai.ins) {
    pffclose(ai.ins);
    ai.ins = nullptr;
  }
  if (ai.dbopen) {
    dmend();
    ai.dbopen = false;
  }
  if (ai.screen) tsclrscr();
  // The mask turns -1 into 255. This routine only returns the status; ending the process is left
  // to the caller.
  return code & 0xff;
}

int aimain(int argc, char** argv) {
  ai = Aistate{};
  aireset();
  const int c = aicmdlin(argc, argv);
  // The command-line results have their own meaning: -3 is a full disk, -2 help shown, which
  // counts as success, and -1 bad syntax, which exits with 255.
  if (c == -3) return aiexit(1);
  if (c == -2) return aiexit(0);
  if (c != 0) return aiexit(-1);
  ailogopn();
  if (ai.mode == AIINTER) {
    uistart(&ai.lastrow, 20, &ai.row1, &ai.row2, &ai.row3);
    // From here on messages go to the screen rows; the log was opened earlier, so its own failures
    // appear on standard output.
    ai.screen = true;
  }
  if (airdcfg() == -1) return aiexit(1);
  const int d = aidbenv();
  if (d != 0) return aiexit(d == -1 ? 1 : -1);
  if (ai.mode == AIINTER) {
    const int r = aimenu();
    // In menu mode the code was stored by aiexcode during the runs; with -r it is worked out here
    // from the loop's result.
    if (!ai.skipmenu) return aiexit(ai.excode);
    return aiexit(aiexcode(r));
  }
  return aiexit(aiexcode(airunone()));
}

// SOLVIK's shell: the log SOLVIK.LOG, the three modes (prompts, a
// batch-control file with one translation per line, one translation from
// the command line), one translation, the ESC checkpoints, the disk-full
// stop and the end routine. SOLVIK starts the screen and opens its log
// before it reads its command line and shows its messages on the message
// rows in every mode.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

Plstate pl;

namespace {

const char* const pllabels[PLN_COUNT] = {"Batch Control File", "Pinlist File",     "Cross Reference File",
                                         "Board Outline File", "Alias List File",  "Output File",
                                         "Log File"};

// Text with an extension forced in place of its own.
std::string plforext(const std::string& name, const char* ext) {
  std::string s = name;
  uiforext(s, ext);
  return s;
}

const Plslot* plslot(const Pllist& list, int slot) {
  for (const Plslot& s : list)
    if (s.slot == slot) return &s;
  return nullptr;
}

// The names of a translation from the input slots.
void plrunnam(const Pllist& in) {
  const Plslot* pin = plslot(in, 1);
  const Plslot* xrf = plslot(in, 2);
  const Plslot* lay = plslot(in, 3);
  const Plslot* out = plslot(in, 4);
  pl.name[PLN_PIN] = pin ? pin->name : "";
  pl.name[PLN_XRF] = xrf && xrf->name != "*.XRF" ? xrf->name : plfmt("%s.XRF", PLPROG);
  pl.name[PLN_LAY] = lay && lay->name != "*.PCB" ? lay->name : "LAYS.PCB";
  // An asterisk for the output stands for its default, as for the others.
  pl.name[PLN_OUT] = out && out->name != "*.VRX" ? out->name : plforext(pl.name[PLN_PIN], ".VRX");
  pl.name[PLN_ALS] = plforext(pl.name[PLN_PIN], ".ALS");
  pl.name[PLN_LOG] = plfmt("%s.LOG", PLPROG);
}

void pltitle() {
  tssetcur(0, 0);
  tsclreos();
  uihltext(plfmt("^%s version %s^", PLPROG, PLVERS).c_str(), 0, -1, 0, 6);
}

// A line of the run screen: from the start of its row to the end of the
// screen cleared first, or (rowonly) only its row.
void plrowput(int row, const std::string& text, bool rowonly = false) {
  tssetcur(static_cast<int16_t>(row), 0);
  if (rowonly) tsclreol();
  else tsclreos();
  tsputstr(text.c_str());
}

// The four names of a translation from row first on. The batch mode clears
// only their rows, so the key help on the last row stays for every line.
void plnamrows(int first, bool rowonly) {
  plrowput(first, plfmt("Pin List Filename  : %s", pl.name[PLN_PIN].c_str()), rowonly);
  plrowput(first + 2, plfmt("Cross-Ref Filename : %s", pl.name[PLN_XRF].c_str()), rowonly);
  plrowput(first + 4, plfmt("Layer Filename     : %s", pl.name[PLN_LAY].c_str()), rowonly);
  plrowput(first + 6, plfmt("Output Filename    : %s", pl.name[PLN_OUT].c_str()), rowonly);
}

void plescrow() {
  tssetcur(24, 0);
  tsclreol();
  uihltext("Press ^ESC^ to Abort", 24, -1, 0, 2);
}

void plclose(Pfile** f) {
  if (*f) syfclose(*f);
  *f = nullptr;
}

}  // namespace

std::string plfmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char small[256];
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  std::string out;
  if (n < static_cast<int>(sizeof small)) {
    out = small;
  } else {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap);
  return out;
}

void plshow1(const std::string& text) { msshow1(pl.log, text.c_str()); }

void plshow2(const std::string& line1, const std::string& line2) {
  msshow2(pl.log, line1.c_str(), line2.c_str());
}

void pllogln(const std::string& text) {
  if (pl.log) pffprintf(pl.log, "%s\n", text.c_str());
}

void plnomem() {
  plshow2("**** Memory allocation error", "     Program aborted");
  plexit(1);
  pfexit(0);
}

void plesc() {
  if (uipollk() == KEY_ESC) {
    plshow1("**** Program Aborted by User");
    plexit(1);
  }
}

// The half-written outputs of the translation go first, before the key wait
// (which ends the program when no key can come) or anything else that may
// end the process, so that no end of it leaves a half file behind.
static void pldelout() {
  plclose(&pl.out);
  plclose(&pl.als);
  for (int k : {PLN_OUT, PLN_ALS})
    if (!pl.name[k].empty() && syexists(pl.name[k].c_str())) syunlink(pl.name[k].c_str());
}

// An output still open when the program ends otherwise than at the end of
// its translation (an abort by the user, a Ctrl-Break) is cut short: it
// goes, so that no such end leaves a half file. Also run at every exit.
static void pldelhalf() {
  for (Pfile** f : {&pl.out, &pl.als}) {
    if (!*f) continue;
    plclose(f);
    const std::string& n = pl.name[f == &pl.out ? PLN_OUT : PLN_ALS];
    if (!n.empty()) syunlink(n.c_str());
  }
}

void pldskful() {
  if (pferrno() != DOSE_DISKFULL) return;
  pldelout();
  pllogln("**** Disk is full -- Program Terminated");
  if (pl.log) pffflush(pl.log);
  int16_t last, col, r1, r2, r3;
  msgetlay(&last, &col, &r1, &r2, &r3);
  tssetcur(r2, col);
  tsclreol();
  tsputstr("**** Disk is full -- Program Terminated");
  tssetcur(r3, col);
  tsclreol();
  tsputstr("     Press Any Key To Exit");
  uigetkey();
  uiflushk();
  pfseterrno(0);
  plexit(2);
}

int plexit(int code) {
  if (code == 1) pldelhalf();
  plclose(&pl.pin);
  plclose(&pl.out);
  plclose(&pl.xrf);
  plclose(&pl.als);
  TABUTL();
  plfrepol();
  plfrelst(&plcmd.in);
  plfrelst(&plcmd.out);
  plfrelst(&plcmd.back);
  if (code == 0) return 0;
  int16_t last, col, r1, r2, r3;
  msgetlay(&last, &col, &r1, &r2, &r3);
  tssetcur(r1, 0);
  tsclreos();
  plshow1(plfmt("Exiting %s ...", PLPROG));
  plclose(&pl.bcf);
  plclose(&pl.log);
  if (code == 2) pldelout();
  plfrecch();
  dvend();
  pfexit(0);
}

int plrun() {
  plshow1(plfmt("Processing %s . . .", pl.name[PLN_PIN].c_str()));
  plesc();
  plreset();
  if (plrdxref() != 0) return plexit(0);
  plesc();
  pl.pin = syfopen(pl.name[PLN_PIN].c_str(), "rt");
  if (!pl.pin) {
    plshow2(plfmt("**** Cannot open %s", pl.name[PLN_PIN].c_str()), "");
    return plexit(0);
  }
  if (SYM() == -1) return plexit(0);
  plesc();
  if (pldropct == 0) plwrout();
  plclose(&pl.pin);
  plclose(&pl.als);
  pldskful();
  TABUTL();
  plshow1("Finishing ...");
  plfrepol();
  return 0;
}

void plcmdrun() {
  pltitle();
  plrunnam(plcmd.in);
  plnamrows(5, false);
  plescrow();
  pl.name[PLN_BCF].clear();
  if (plchknam(pl.log, PLN_COUNT, pl.name, pllabels) == 0) plrun();
}

void plbatrun() {
  pltitle();
  plrowput(5, plfmt("Batch file  : %s", plcmd.bcf.c_str()));
  pl.bcf = syfopen(plcmd.bcf.c_str(), "rt");
  if (!pl.bcf) {
    plshow2("**** Batch control file does not exist", "     Execution terminated");
    plexit(1);
  }
  plescrow();
  while (plrdbcf(pl.log, pl.bcf) == 0) {
    plrunnam(plcmd.in);
    pl.name[PLN_BCF] = plcmd.bcf;
    plnamrows(7, true);
    if (plchknam(pl.log, PLN_COUNT, pl.name, pllabels) != 0) {
      plfrelst(&plcmd.in);
      plfrelst(&plcmd.out);
      plfrelst(&plcmd.back);
      continue;
    }
    if (uipollk() == KEY_ESC) {
      plshow1("Program Aborted by User");
      plexit(1);
    }
    plrun();
  }
  plclose(&pl.bcf);
}

void plstart() {
  stlogo(PLTITLE, PLVERS, PLPROG, "1988", PLYEARS);
  tsclrscr();
}

namespace {

// One file prompt of the interactive mode on its row: the name edited in a
// field preset with deflt, trimmed, upper-cased and given ext when it has
// none, then shown after the label. With mustopen the file must open for
// reading, else the prompt is shown again with again as its text. False on
// ESC.
bool plask(int16_t row, const char* label, std::string deflt, const char* ext, bool mustopen,
           const std::string& again, std::string* name) {
  int16_t last, col, r1, r2, r3;
  msgetlay(&last, &col, &r1, &r2, &r3);
  for (;;) {
    uihltext("Enter the ^filename^; Press ^[Return]^ to accept or ^[Esc]^ to exit", last, -1, 0, 2);
    char value[41];
    plstrncp(value, deflt.c_str(), sizeof value);
    tssetcur(row, 0);
    if (uifield(plfmt("%-18s : ", label).c_str(), "", "%-40s", value) == KEY_ESC) return false;
    rptrim(value);
    syupper(value);
    std::string n = value;
    uidefext(n, ext);
    tssetcur(row, 21);
    tsclreos();
    tsputstr(n.c_str());
    if (mustopen) {
      Pfile* f = syfopen(n.c_str(), "rt");
      if (!f) {
        plshow2(plfmt("**** Cannot open %s", n.c_str()), "");
        deflt = again;
        continue;
      }
      syfclose(f);
    }
    *name = n;
    return true;
  }
}

}  // namespace

int plmenu() {
  for (;;) {
    pl.name[PLN_BCF].clear();
    pltitle();
    const std::string xrf = plfmt("%s.XRF", PLPROG);
    if (!plask(5, "Pin List Filename", "<filename>.PIN", ".PIN", true, "<filename>.PIN", &pl.name[PLN_PIN]) ||
        !plask(7, "Cross-Ref Filename", xrf, ".XRF", true, xrf, &pl.name[PLN_XRF]) ||
        !plask(9, "Layer Filename", "LAYS.PCB", ".PCB", false, "", &pl.name[PLN_LAY]) ||
        !plask(11, "Output Filename", plforext(pl.name[PLN_PIN], ".VRX"), ".VRX", false, "", &pl.name[PLN_OUT]))
      return 1;
    plescrow();
    pl.name[PLN_ALS] = plforext(pl.name[PLN_PIN], ".ALS");
    pl.name[PLN_LOG] = plfmt("%s.LOG", PLPROG);
    if (plchknam(pl.log, PLN_COUNT, pl.name, pllabels) != 0) continue;
    plrun();
    return 0;
  }
}

int plmain(int argc, char** argv) {
  pl = Plstate{};
  pfatexit(pldelhalf);
  rpdattim(pl.date, pl.time);
  int16_t last, r1, r2, r3;
  uistart(&last, 20, &r1, &r2, &r3, PLGSFULL);
  pl.name[PLN_LOG] = plfmt("%s.LOG", PLPROG);
  pl.log = syfopen(pl.name[PLN_LOG].c_str(), "wt");
  if (!pl.log) {
    plshow2(plfmt("**** Cannot open %s", pl.name[PLN_LOG].c_str()), "");
  } else {
    rpbanner(pl.log, plfmt("%s LOG FILE", PLPROG).c_str(), PLPROG, PLVERS, PLNOTICE, pl.date, pl.time, "",
             "", "", "** *", "*", "*", 1, 79);
  }
  pldskful();
  if (plcmdlin(pl.log, argc, argv) != 0) {
    plclose(&pl.log);
    pfexit(0);
  }
  plstart();
  pldbenv();
  if (pl.mode == 1) {
    while (plmenu() == 0) {
    }
  } else if (pl.mode == 2) {
    plbatrun();
  } else {
    plcmdrun();
  }
  plexit(1);
  return 0;
}

// The names of a translation from the command line or from one line of a
// batch-control file: split into file-slot lists (a name's slot is its
// position, empty fields between commas kept), completed with each slot's
// default extension and checked as a set (no .WKF file, no name twice).
#include <cstdio>
#include <cstring>
#include <string>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

// One shared record holds the names of one translation at a time, and both the program arguments
// and each batch line overwrite it, so a caller must use the result before it reads the next line.
// The argument parser also sets pl.mode: 1 when no names are given, 2 for a batch file, 3 for
// names given directly. In both paths a text is split into slots, the slots are checked against a
// table, and only then are extensions added, because the table is indexed by slot. The prompts and
// the duplicate check work on a list or array passed in by their caller instead.
Plcmd plcmd;

namespace {

// A slot table: the largest slot and the default extension of every slot.
struct Plsltab {
  // Must not exceed the four entries of ext; entries past it are left null, so a slot has to be
  // compared with this before it is used as an index.
  int16_t largest;          // largest slot number
  const char* ext[4];       // default extension of slots 1..largest
};
// The slot alone decides the extension: "A B C D" becomes A.PIN, B.XRF, C.PCB and D.VRX, and
// "A,,C" gives C the .PCB of slot 3.
const Plsltab plintab = {4, {".PIN", ".XRF", ".PCB", ".VRX"}};
const Plsltab ploutab = {1, {".VRX"}};
const Plsltab plbcktab = {1, {".BKF"}};
const Plsltab plbkotab = {1, {".BKA"}};

// Changes only a to z, whatever the locale; other bytes pass through unchanged.
std::string plupper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string pltrim(const std::string& s) {
  // Only blanks are trimmed, not tabs. A text of nothing but blanks has no first character to find
  // and is returned empty here, so the search from the end below always succeeds.
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A name with ext added when it has none (or forced in its place).
std::string plwithext(const std::string& name, const char* ext, bool force) {
  std::string s = name;
  if (force) uiforext(s, ext);
  else uidefext(s, ext);
  return s;
}

// Tests slot numbers, not the count of names: a single name after four commas sits in slot 5 and
// is too far for a table of four.
bool plover(const Pllist& list, const Plsltab& tab) {
  for (const Plslot& s : list)
    if (s.slot > tab.largest) return true;
  return false;
}

// The range test guards the index into ext; names outside the table are left as they are.
void pldefext(Pllist* list, const Plsltab& tab) {
  for (Plslot& s : *list)
    if (s.slot >= 1 && s.slot <= tab.largest) s.name = plwithext(s.name, tab.ext[s.slot - 1], false);
}

// Without output names: the first input name with the output extension.
void pldefout() {
  // Runs after the input names have their extensions, so the new one has to be forced: A.PIN gives
  // A.VRX, or A.BKA with the back flag set. The first name in the list is taken, whatever its
  // slot.
  if (!plcmd.out.empty() || plcmd.in.empty()) return;
  plcmd.out.push_back(Plslot{1, plwithext(plcmd.in.front().name, plcmd.backflag ? ".BKA" : ".VRX", true)});
}

// The screen gets the full help text under the message, the log only the message; log may be null.
void plsyntax(Pfile* log) {
  plhelp("**** Error: Syntax error in command line");
  if (log) pffputs("**** Error: Syntax error in command line\n", log);
}

void pllogs(Pfile* log, const std::string& text) {
  if (log) pffputs(text.c_str(), log);
}

}  // namespace

// A name's slot is its position: the separators between two names (blanks,
// commas or both) move on by one slot, and every comma beyond the first of
// them by one more, so "a,,c" puts c in slot 3 and "a b,c" puts c in slot 3
// as "a,b,c" does; commas before the first name skip slots as well.
void plsplit(const char* text, Pllist* list) {
  // A comma is counted after the name before it has been stored, so it always belongs to the gap
  // before the next name. Commas after the last name have no effect.
  int run = 0;        // commas since the last name
  int16_t slot = 0;   // slot of the last name
  std::string tok;
  auto put = [&]() {
    if (tok.empty()) return;
    // Before the first name every comma skips a slot, so ",B" gives 1 + 1 = slot 2. Between names
    // the first comma is only the separator: "A,B" steps by 1, "A,,C" by 2.
    const int step = slot == 0 ? 1 + run : (run > 1 ? run : 1);
    // Held at the largest int16_t so that a long run of commas cannot wrap to a small slot number;
    // the held value is still beyond every slot table here.
    slot = static_cast<int16_t>(slot + step > INT16_MAX ? INT16_MAX : slot + step);
    list->push_back(Plslot{slot, tok.size() > PLNAMLEN ? tok.substr(0, PLNAMLEN) : tok});
    tok.clear();
    run = 0;
  };
  // The terminating zero passes through the same branch as a separator, so the last name is stored
  // before the loop ends.
  for (const char* p = text;; p++) {
    if (!*p || *p == ' ' || *p == ',') {
      put();
      if (!*p) break;
      if (*p == ',') run++;
    } else {
      tok.push_back(*p);
    }
  }
}

// Joining the arguments with blanks lets commas count across them as they do in a batch line.
// Stops at the first argument that starts with '-' and returns its index, or argc.
int plnames(char** argv, int argc, int first, Pllist* list) {
  std::string joined;
  int i = first;
  for (; i < argc && argv[i][0] != '-'; i++) {
    if (!joined.empty()) joined += ' ';
    joined += argv[i];
  }
  plsplit(joined.c_str(), list);
  return i;
}

// Returns 0 when the arguments are accepted, -1 after help was asked for and -2 for an error. It
// fills plcmd but adds no extensions; plcmdlin does that.
int plparse(Pfile* log, int argc, char** argv) {
  if (argc < 2) {
    pl.mode = 1;
    return 0;
  }
  for (int i = 1; i < argc; i++) {
    // The arguments are changed in place, so options can be compared in upper case and the error
    // line in plcmdlin shows the changed text.
    rptrim(argv[i]);
    syupper(argv[i]);
  }
  bool names = false;
  int i = 1;
  while (i < argc) {
    const char* a = argv[i];
    if (a[0] == '-') {
      if (std::strcmp(a, "-H") == 0) {
        plhelp("");
        return -1;
      }
      if (std::strcmp(a, "-Q") == 0) stquiet();
      else if (std::strcmp(a, "-R") != 0) {
        // -R is accepted and has no effect in this loop; an option other than -H, -Q and -R ends
        // the parse.
        plsyntax(log);
        return -2;
      }
      i++;
      continue;
    }
    // Names must stand together: "A -Q B" is refused, because B would start a second group.
    if (names) {
      plsyntax(log);
      return -2;
    }
    if (a[0] == '@') {
      // The name may follow the '@' directly or be the next argument. The parse ends with it, so
      // later arguments are not examined.
      const char* name = a[1] ? a + 1 : (i + 1 < argc ? argv[i + 1] : "");
      if (!*name) {
        plshow1("**** Error: Batch control file name missing:");
        return -2;
      }
      plcmd.bcf = std::string(name).substr(0, PLNAMLEN);
      pl.mode = 2;
      return 0;
    }
    names = true;
    pl.mode = 3;
    const size_t before = plcmd.in.size();
    i = plnames(argv, argc, i, &plcmd.in);
    // Arguments made up only of commas or blanks add no entry, which counts as missing names.
    if (plcmd.in.size() == before) {
      plshow1("**** Error: Input file names missing:");
      return -2;
    }
  }
  return 0;
}

// Starts from an empty record, so a batch file name from an earlier call is lost. Returns the code
// of plparse when that is not 0, or -3 when a name lies beyond its slot table; the lists are then
// empty.
int plcmdlin(Pfile* log, int argc, char** argv) {
  plcmd = Plcmd{};
  pl.mode = 1;
  const int r = plparse(log, argc, argv);
  if (r != 0) {
    plfrelst(&plcmd.in);
    return r;
  }
  if (!plcmd.bcf.empty()) plcmd.bcf = plwithext(plcmd.bcf, ".BCF", false);
  if (!plcmd.cfg.empty()) plcmd.cfg = plwithext(plcmd.cfg, ".CFG", true);
  const Plsltab& otab = plcmd.backflag ? plbkotab : ploutab;
  if (plover(plcmd.in, plintab) || plover(plcmd.out, otab) || plover(plcmd.back, plbcktab)) {
    plfrelst(&plcmd.in);
    plfrelst(&plcmd.out);
    plfrelst(&plcmd.back);
    std::string line = "**** Error: Syntax error\n            ";
    for (int i = 1; i < argc; i++) line += plfmt("%s ", argv[i]);
    pllogs(log, line + "\n");
    return -3;
  }
  pldefext(&plcmd.in, plintab);
  pldefext(&plcmd.out, otab);
  pldefext(&plcmd.back, plbcktab);
  // In modes 1 and 2 there are no input names yet to derive an output name from.
  if (pl.mode == 3) pldefout();
  return 0;
}

// Reads on until a line gives a usable set of names and returns 0, or -1 at the end of the file.
// Faulty lines are logged and passed over, so one bad line does not end the batch.
int plrdbcf(Pfile* log, Pfile* bcf) {
  std::string raw;
  for (;;) {
    raw.clear();
    int c;
    bool any = false;
    while ((c = pfgetc(bcf)) != -1) {
      any = true;
      if (c == '\n') break;
      raw.push_back(static_cast<char>(c));
    }
    // Tells the end of the file from an empty line, which has read its newline. A last line
    // without a newline is still used.
    if (!any) return -1;
    size_t b = 0;
    while (b < raw.size() && (raw[b] == ' ' || raw[b] == '\t')) b++;
    std::string line = plupper(raw.substr(b));
    if (line.size() > 799) line.resize(799);
    if (line.empty() || line[0] == '%') continue;
    if (line[0] == '@') {
      pllogs(log, "**** Error: Call for Batch Control mode\n" + plfmt("            Command line: %s\n", line.c_str()));
      continue;
    }
    if (line[0] == '-') {
      pllogs(log, "**** Error: No input file names specified\n" +
                      plfmt("            Command line: %s\n", line.c_str()));
      continue;
    }
    // Parts of the line: the input names, then one part after every '-'.
    enum { KIN, KOUT, KBACK, KCFG };
    // For "A,B -O C -B D" the input part is "A,B ", the output part " C " and the back part " D".
    // The option letter is dropped, and a repeated option replaces the earlier text.
    std::string text[4];
    bool back = false;
    int kind = KIN;
    size_t start = 0;
    bool firstpart = true;
    for (;;) {
      const size_t dash = line.find('-', start);
      std::string part = line.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
      if (firstpart) {
        text[KIN] = part;
        firstpart = false;
      } else {
        const char letter = part.empty() ? '\0' : part[0];
        if (letter == 'O') kind = KOUT;
        else if (letter == 'B') kind = KBACK, back = true;
        else if (letter == 'C') kind = KCFG;
        text[kind] = part.empty() ? "" : part.substr(1);
      }
      if (dash == std::string::npos) break;
      start = dash + 1;
    }
    // The batch file name belongs to the whole run and has to survive the reset; everything else
    // starts afresh, so no name carries over from the line before.
    const std::string keep = plcmd.bcf;
    plcmd = Plcmd{};
    plcmd.bcf = keep;
    plcmd.backflag = back ? 1 : 0;
    plsplit(pltrim(text[KIN]).c_str(), &plcmd.in);
    plsplit(pltrim(text[KOUT]).c_str(), &plcmd.out);
    plsplit(pltrim(text[KBACK]).c_str(), &plcmd.back);
    const std::string cfg = pltrim(text[KCFG]).substr(0, PLNAMLEN);
    if (!cfg.empty()) plcmd.cfg = plwithext(cfg, ".CFG", true);
    const Plsltab& otab = plcmd.backflag ? plbkotab : ploutab;
    const char* over = nullptr;
    if (plover(plcmd.in, plintab)) over = "**** Error: Input files exceeds the maximum";
    else if (plover(plcmd.back, plbcktab)) over = "**** Error: Back annotation files exceeds the maximum";
    else if (plover(plcmd.out, otab)) over = "**** Error: Output files exceeds the maximum";
    // The lists are emptied so that names of the refused line are not left behind if the file ends
    // here.
    if (over) {
      pllogs(log, std::string(over) + "\n" + plfmt("     Command Line:%s\n", line.c_str()));
      plfrelst(&plcmd.in);
      plfrelst(&plcmd.out);
      plfrelst(&plcmd.back);
      continue;
    }
    pldefext(&plcmd.in, plintab);
    pldefext(&plcmd.out, otab);
    pldefext(&plcmd.back, plbcktab);
    pldefout();
    return 0;
  }
}

// The second label is left out when j is negative or its text is empty.
std::string plchkmsg(const char* const* labels, int i, int j) {
  std::string s = plfmt("     %s", labels[i]);
  if (j >= 0 && labels[j][0]) s += plfmt(" : %s", labels[j]);
  return s;
}

// Returns 1 at the first problem and 0 when there is none. Names are compared as plain text, so
// case and different spellings of a path count as differences.
int plchknam(Pfile* log, int n, const std::string* names, const char* const* labels) {
  for (int i = 0; i < n; i++) {
    if (names[i].empty()) continue;
    // The name from the first '.' of its last path component on.
    const char* base = names[i].c_str();
    for (const char* p = base; *p; p++)
      if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    // Since the extension starts at the first dot, A.WKF is refused while A.B.WKF gives ".B.WKF"
    // and passes. Dots in directory names are not looked at.
    const char* ext = std::strchr(base, '.');
    if (ext && std::strcmp(ext, ".WKF") == 0) {
      msshow2(log, plfmt("**** (%s) Using Illegal File Extension", names[i].c_str()).c_str(),
              plchkmsg(labels, i, -1).c_str());
      rpwait(3);
      return 1;
    }
    // Starting after i compares each pair once; empty names never match, as names[i] is not empty
    // here.
    for (int j = i + 1; j < n; j++) {
      if (names[j] != names[i]) continue;
      msshow2(log, plfmt("**** Error : (%s) used more than once", names[i].c_str()).c_str(),
              plchkmsg(labels, i, j).c_str());
      rpwait(3);
      return 1;
    }
  }
  return 0;
}

void plhelp(const char* msg) {
  Pfile* o = pfstdout();
  stverln(PLPROG, PLVERS, PLYEARS, PLTITLE);
  pffputs("\n", o);
  pffprintf(o, "%s\n\n", msg);
  pffputs("This program is run using the command . . .\n", o);
  pffprintf(o, "  %s [ <pinlist> [<xrf>] [<layer>] [<outfile>] ]   [@<batch>]  [-h]\n", PLPROG);
  pffputs("where :\n", o);
  pffputs("  <pinlist> : Input pin list file name.\n", o);
  pffputs("  <xrf>     : Input cross-reference file name;  default SOLVIK.XRF \n", o);
  pffputs("  <layer>   : Input layer structure file name;  default LAYS.PCB \n", o);
  pffputs("  <outfile> : Output VRAX file name;            default <pinlist>.VRX\n", o);
  pffputs("  <batch>   : Batch control file name.\n", o);
  pffputs("  -h        : displays help message.\n", o);
  pffputs("An asterisk (*) can be used to indicate that a file name is omitted\n", o);
  pffputs("and the default file name is to be used. For example, the command\n", o);
  pffputs("\"SOLVIK abc.pin * * list.vrx\" calls for the default cross-reference\n", o);
  pffputs("and layer structure file names to be used.\n", o);
}

namespace {

// One answer from standard input, trimmed and upper-cased; false at its end.
bool planswer(std::string* text) {
  Pfile* in = pfstdin();
  std::string s;
  int c;
  bool any = false;
  while ((c = pfgetc(in)) != -1) {
    any = true;
    if (c == '\n') break;
    s.push_back(static_cast<char>(c));
  }
  // An empty line is an answer and returns true with an empty text; only input that ends before
  // any character returns false.
  if (!any) return false;
  *text = plupper(pltrim(s));
  return true;
}

// An abort frees the names given so far.
int plaborted(Pllist* list) {
  plfrelst(list);
  pffputs("**** Aborted on user request\n", pfstdout());
  pffflush(pfstdout());
  return -1;
}

// Asks for a name until one is given; false for Q or the end of the input.
bool plaskone(const std::string& prompt, std::string* name) {
  for (;;) {
    pffputs(prompt.c_str(), pfstdout());
    pffflush(pfstdout());
    // Only Q by itself quits, in either case since answers are upper-cased; Q.PIN is taken as a
    // name.
    if (!planswer(name) || *name == "Q") return false;
    if (!name->empty()) {
      if (name->size() > PLNAMLEN) name->resize(PLNAMLEN);
      return true;
    }
  }
}

}  // namespace

// With seq zero one name goes into slot 1; otherwise number and name are asked for in turn until 0
// is entered. Returns 0, or -1 after an abort, which also empties what the list held before the
// call.
int plasknam(Pllist* list, int seq) {
  std::string name;
  if (!seq) {
    if (!plaskone("Enter file name  ( Q to quit )\n", &name)) return plaborted(list);
    list->push_back(Plslot{1, name});
    return 0;
  }
  for (;;) {
    pffputs("Enter file sequence number (0 if done)\n", pfstdout());
    pffflush(pfstdout());
    std::string answer;
    if (!planswer(&answer) || answer == "Q") return plaborted(list);
    int16_t n = 0;
    // Text that is not a number, a negative number or an empty line just brings the question
    // again.
    if (platoi(answer.c_str(), &n) != 0 || n < 0) continue;
    if (n == 0) return list->empty() ? plaborted(list) : 0;
    if (!plaskone(plfmt("Enter file #%d name  ( Q to quit )\n", n), &name)) return plaborted(list);
    bool named = false;
    // A number entered twice replaces the earlier name, so this loop adds no second entry for a
    // slot.
    for (Plslot& s : *list)
      if (s.slot == n) s.name = name, named = true;
    if (!named) list->push_back(Plslot{n, name});
  }
}

int plfrelst(Pllist* list) {
  list->clear();
  return 0;
}

// Returns 0, -1 when out of range, -2 for a character that is not a digit and -3 when no text is
// left after the blanks and sign. A '+' or a trailing blank counts as -2. The value is written
// only on success.
int platoi(const char* text, int16_t* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    p++;
  }
  if (!*p) return -3;
  long v = 0;
  for (; *p; p++) {
    if (*p < '0' || *p > '9') return -2;
    v = v * 10 + (*p - '0');
    // Stopping here keeps v small enough never to overflow. 32768 itself must pass, because
    // "-32768" is valid; without the sign it is refused after the loop.
    if (v > 32768) return -1;
  }
  if (neg) v = -v;
  if (v > 32767 || v < -32768) return -1;
  *value = static_cast<int16_t>(v);
  return 0;
}

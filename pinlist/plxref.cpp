// The cross-reference file: which part file each schematic symbol becomes,
// the common (power and ground) pins of parts, the directories searched for
// part files, and the switches of a translation (COMMIT, GRID, CHARSUB). It
// is read in two passes from its start, the PARTS section and then the
// DEFAULTS section; the PATH and CFG blocks may stand in the head of either.
// The directory list, the grid steps and the substitution table live for
// the whole program, the part entries for one translation.
#include <cstdio>
#include <cstring>
#include <string>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

int16_t plgridx = 0;
int16_t plgridy = 0;
std::vector<std::string> plpaths;

namespace {

// One section pass: its keyword, end keyword and section word.
struct Plpass {
  const char* keyword;  // PARTS or DEFAULTS
  const char* endkey;   // ENDP or ENDD
  int16_t section;      // section word of its entries
};

std::string plupper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string plcut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Reads a logical line; a block that cannot be had ends the program.
int plxrread(Pfile* f, Pltok** toks, int* n, char cont) {
  const int r = plrdline(f, toks, n, '%', cont, ' ');
  if (r < 0) plnomem();
  return r;
}

// The pin lists of an entry or CPIN line from token k on: the tokens are
// joined while the one before ended with ','; "P/G" sends the rest to the
// power and ground pins.
void plpinlst(const std::vector<std::string>& t, size_t k, std::string* plain, std::string* pg,
              bool* sawpg) {
  std::string* dst = plain;
  bool more = true;  // the token before ended with ',' (or was P/G)
  for (; k < t.size() && more; k++) {
    if (t[k] == "P/G") {
      dst = pg;
      *sawpg = true;
      continue;  // the list goes on after P/G
    }
    *dst += t[k];
    more = !t[k].empty() && t[k].back() == ',';
  }
  for (std::string* s : {plain, pg})
    if (!s->empty() && s->back() == ',') s->pop_back();
}

// One line of a section body: CPIN, ENDC or a part entry.
void plxrbody(const std::vector<std::string>& t, const Plpass& pass, std::string* cpin,
              int16_t* cpflag) {
  if (t[0] == "CPIN") {
    cpin->clear();
    *cpflag = 0;
    if (t.size() < 2) {
      plshow2("**** No common pin after keyword CPIN", "");
      return;
    }
    std::string plain, pg;
    bool sawpg = false;
    plpinlst(t, 1, &plain, &pg, &sawpg);
    *cpin = plain;
    if (!pg.empty()) *cpin += (cpin->empty() ? "" : ",") + pg;
    *cpflag = sawpg ? 1 : 0;
    return;
  }
  if (t[0] == "ENDC") {
    cpin->clear();
    *cpflag = 0;
    return;
  }
  const std::string sym = plupper(plcut(t[0], PLNAMLEN));
  std::string prt;
  if (t.size() < 2) {
    prt = sym;
    uiforext(prt, ".PRT");
  } else if (plupper(t[1]) == "*.PRT") {
    prt = sym + ".PRT";
  } else {
    prt = plupper(plcut(t[1], PLNAMLEN));
    uidefext(prt, ".PRT");
  }
  Plpart* part = plnewprt(sym.c_str(), prt.c_str(), pass.section);
  std::string plain, pg;
  bool sawpg = false;
  if (t.size() > 2) plpinlst(t, 2, &plain, &pg, &sawpg);
  plcpins(part, plain.c_str(), 0);
  plcpins(part, cpin->c_str(), *cpflag);
  plcpins(part, pg.c_str(), 1);
}

}  // namespace

int plrdxref() {
  const std::string& name = pl.name[PLN_XRF];
  pl.xrf = syfopen(name.c_str(), "rt");
  if (!pl.xrf) {
    plshow2(plfmt("**** Cannot open %s", name.c_str()), "");
    return -1;
  }
  static const Plpass passes[2] = {{"PARTS", "ENDP", 0}, {"DEFAULTS", "ENDD", 1}};
  for (const Plpass& pass : passes) {
    if (syfseek(pl.xrf, 0, 0) != 0) break;
    Pltok* toks = nullptr;
    int n = 0;
    // Head of the pass: up to the section keyword.
    bool body = false;
    for (;;) {
      const int r = plxrread(pl.xrf, &toks, &n, '#');
      if (n > 0) {
        const std::vector<std::string> t = pltokens(toks);
        const std::string key = plcut(t[0], 9);
        if (key == pass.keyword) body = true;
        else if (key == "PATH") plxrpath(pl.xrf);
        else if (key == "CFG") plxrcfg(pl.xrf);
      }
      plfretok(toks);
      toks = nullptr;
      plesc();
      if (body || r == 0) break;
    }
    if (!body) continue;
    // Body of the pass: up to its end keyword.
    std::string cpin;
    int16_t cpflag = 0;
    for (;;) {
      const int r = plxrread(pl.xrf, &toks, &n, '+');
      bool end = false;
      if (n > 0) {
        const std::vector<std::string> t = pltokens(toks);
        if (t[0] == pass.endkey) end = true;
        else plxrbody(t, pass, &cpin, &cpflag);
      }
      plfretok(toks);
      toks = nullptr;
      plesc();
      if (end || r == 0) break;
    }
  }
  syfclose(pl.xrf);
  pl.xrf = nullptr;
  return 0;
}

void plxrpath(Pfile* f) {
  std::string line;
  while (plphys(f, &line)) {
    line = plupper(line);
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ';' || line[i] == ' ')) i++;
      if (i >= line.size()) break;
      std::string dir;
      while (i < line.size() && line[i] != ';' && line[i] != ' ') {
        if (dir.size() < PLNAMLEN) {
          dir.push_back(line[i++]);
        } else {
          while (i < line.size() && line[i] != ';') i++;  // the rest of a long name
        }
      }
      if (dir == "ENDPATH") return;
      bool known = false;
      for (const std::string& p : plpaths) known = known || p == dir;
      if (!known) plpaths.push_back(dir);
    }
  }
}

void plxrcfg(Pfile* f) {
  // Order of the lines accepted: 0 nothing yet, 1 after COMMIT/UNCOMMIT,
  // 2 after GRID/NOGRID, 3 among the CHARSUB lines.
  int stage = 0;
  std::string line;
  while (plphys(f, &line)) {
    line = plupper(line);
    char word[21] = "", a[6] = "", b[6] = "";
    if (std::sscanf(line.c_str(), "%20s", word) != 1) continue;
    const std::string w(word);
    if (w == "ENDCFG") return;
    if ((w == "COMMIT" || w == "UNCOMMIT") && stage == 0) {
      plcommit = w == "COMMIT" ? 1 : 0;
      stage = 1;
    } else if (w == "GRID" && stage <= 1) {
      // %d into the steps: a missing number leaves its step as it was.
      long gx = 0, gy = 0;
      const int got = std::sscanf(line.c_str(), "%*20s %ld %ld", &gx, &gy);
      if (got >= 1) plgridx = static_cast<int16_t>(static_cast<uint16_t>(gx));
      if (got >= 2) plgridy = static_cast<int16_t>(static_cast<uint16_t>(gy));
      stage = 2;
    } else if (w == "NOGRID" && stage <= 1) {
      plgridx = 0;
      plgridy = 0;
      stage = 2;
    } else if (w == "CHARSUB" && stage <= 3) {
      if (std::sscanf(line.c_str(), "%*20s %5s %5s", a, b) != 2) continue;
      // A reserved character as a substitute could make replacing cycle and
      // would leave a reserved character in a net name: such a line is ignored.
      bool reserved = false;
      for (const Plsubst& s : plsubtab) reserved = reserved || s.reserved == b[0];
      if (reserved) continue;
      plsubtab[plsubidx(static_cast<unsigned char>(a[0]))].subst = b[0];
      stage = 3;
    }
  }
}

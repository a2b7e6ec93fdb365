// The interchange text (VRAX) of a translation: one component block listing
// every instance with its part file, designator, the net of each connected
// pin and the part's unconnected pins, optionally placed on a grid. The pin
// names of each part file are read once per program and kept in a cache.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

namespace {

// Part pins of one part file name met in the program's life.
struct Plpcache {
  std::string name;                // part file name, upper case (59 characters kept)
  int16_t result;                  // number of pins, or -1 not found, -2, -99
  std::vector<std::string> pins;   // the pin names, 8 characters each
};
std::deque<Plpcache>& plcache() {
  static std::deque<Plpcache> cache;
  return cache;
}
// The cache's records by name (a deque keeps them where they are).
std::unordered_map<std::string, Plpcache*>& plcacheidx() {
  static std::unordered_map<std::string, Plpcache*> idx;
  return idx;
}

// Writes to the interchange text; a full disk stops the program at once.
void plvrx(const std::string& text) {
  pffputs(text.c_str(), pl.out);
  pldskful();
}

// The item-line rule of a {CN list: four items on the first line, five on
// every further line.
void plitem(int* items) {
  if (++*items == 5) {
    plvrx("\n         ");
    *items = 0;
  }
}

// A grid step turned round: a step of -32768 becomes 32767.
int16_t plflip(int16_t step) { return step == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-step); }

}  // namespace

void plwrout() {
  const std::string& out = pl.name[PLN_OUT];
  pl.out = syfopen(out.c_str(), "wt");
  if (!pl.out) {
    plshow2(plfmt("**** Cannot open %s", out.c_str()), "");
    return;
  }
  plshow1(plfmt("Generating %s . . .", out.c_str()));
  rpbanner(pl.out, plfmt("%s ASCII NETLIST", PLPROG).c_str(), PLPROG, PLVERS, PLNOTICE, pl.date,
           pl.time, pl.name[PLN_PIN].c_str(), out.c_str(), "", "%", "*", "*", 1, 79);
  pldskful();
  std::string comp = out.substr(0, 79);
  uiforext(comp, ".PCB");
  plvrx(plfmt("\n{COMPONENT %s\n", comp.c_str()));
  plvrx(plfmt(" {ENVIRONMENT %s {VRAXvrev %s} } {DETAIL {SUBCOMP\n\n", pl.name[PLN_LAY].c_str(), PLVRAX));
  // Positions are summed wide, so a step never wraps them; the rule keeps
  // them within 16 bits.
  int32_t x = 0, y = 0;
  int row = 0;
  bool failed = false;
  for (int b = 0; b < PLHASHSZ; b++) {
    if (!plparts[b]) continue;
    plesc();
    for (const Plpart* part = plparts[b]; part; part = part->next) {
      for (const Plinst* in = part->inst; in; in = in->next) {
        if (plwrinst(part->prt, in, x, y) == 1) failed = true;
        x += plgridx;
        if (x > 30000 || x < -30000) {
          plgridx = plflip(plgridx);
          x = plgridx;
        }
        if (++row == 8) {
          row = 0;
          x = 0;
          y += plgridy;
          if (y > 30000 || y < -30000) {
            plgridy = plflip(plgridy);
            y = plgridy;
          }
        }
      }
    }
  }
  plvrx("}}}\n");
  syfclose(pl.out);
  pl.out = nullptr;
  pldskful();
  if (failed) {
    syunlink(out.c_str());
    plshow2("*** Errors found", "No output file generated");
  }
}

int plwrinst(const char* prt, const Plinst* inst, int x, int y) {
  const char* pf = *prt ? prt : "????";
  plvrx(plfmt("  {I %s %s\n", pf, inst->ref));
  plvrx("     {CN ");
  int items = 0, npins = 0;
  for (const Plpin* p = inst->first; p; p = p->next) {
    npins++;
    plitem(&items);
    if (!p->name[0]) continue;
    std::string net = "?";
    if (p->bus[0] || p->sig[0]) plnetnam(p->bus, p->sig, &net);
    plvrx(plfmt("%s %s ", p->name, net.c_str()));
  }
  if (std::strcmp(pf, "????") != 0) {
    const std::vector<std::string>* pins = nullptr;
    const int r = plprtpin(pf, &pins);
    if (r < 0) {
      plshow2(r == -1 ? "**** File not found" : "**** Bad part file", pf);
      return 1;
    }
    const std::string bad = plfmt("**** Illegal reference to pin number part: %s type: %s", inst->ref, pf);
    if (r < npins) {
      plshow2(bad, "Symbol pins do not match part pins");
      return 1;
    }
    int loose = 0;
    for (const std::string& name : *pins) {
      bool named = false;
      for (const Plpin* p = inst->first; p && !named; p = p->next) named = name == p->name;
      if (named) continue;
      if (npins + ++loose > r) {
        plshow2(bad, "Symbol pins do not match part pins");
        return 1;
      }
      plitem(&items);
      plvrx(plfmt("%s ? ", name.c_str()));
    }
  }
  plvrx("}\n");
  if (plgridx != 0 && plgridy != 0) plvrx(plfmt("     {ATR  {IN  {Pl  %d %d} } }\n", x, y));
  plvrx("  }\n");
  return 0;
}

int plprtpin(const char* name, const std::vector<std::string>** pins) {
  char key[60];
  plstrncp(key, name, sizeof key);
  syupper(key);
  const auto hit = plcacheidx().find(key);
  if (hit != plcacheidx().end()) {
    *pins = &hit->second->pins;
    return hit->second->result;
  }
  plcache().push_back(Plpcache{key, -1, {}});
  Plpcache& rec = plcache().back();
  plcacheidx().emplace(rec.name, &rec);
  *pins = &rec.pins;
  std::string path;
  if (syexists(key)) {
    path = key;
  } else {
    for (const std::string& dir : plpaths) {
      std::string p = dir;
      if (p.empty() || p.back() != '\\') p += '\\';
      p += key;
      if (syexists(p.c_str())) {
        path = p;
        break;
      }
    }
  }
  if (path.empty()) return rec.result = -1;
  std::vector<std::string> found;
  const int r = plldpins(path.c_str(), &found);
  if (r < 0) return rec.result = static_cast<int16_t>(r == -1 || r == -2 ? r : -99);
  for (std::string& s : found) {
    if (s.size() > PLPINSZ - 1) s.resize(PLPINSZ - 1);
    rec.pins.push_back(s);
  }
  return rec.result = static_cast<int16_t>(rec.pins.size());
}

int plfrecch() {
  plcacheidx().clear();
  plcache().clear();
  return pldbend();
}

// Net naming. Every bus and signal of a translation is registered while the
// pins are read; a name that does not fit the interchange text's 8
// characters gets an alias (BBnnmmmm, BBnn$sss, SSnnnnnn), the reserved
// characters % { } [ ] get their substitutes, and every change goes into the
// alias list <pinlist>.ALS, which the first change of a translation creates.
// The bus table and signal buckets are emptied per translation; the
// substitution table lives for the program.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

Plbus plbuses[PLHASHSZ];
Plsig* plsigs[PLHASHSZ];
Plsubst plsubtab[5] = {{'%', '!'}, {'{', '('}, {'}', ')'}, {'[', '('}, {']', ')'}};
int16_t plbusctr = 0;
int16_t plsigctr = 0;
int16_t plsubhdr = 1;

namespace {

Plarena plsigpol;  // the signal-record pool
bool plsubquiet = false;  // set: plchrsub replaces without recording
static_assert(sizeof(Plarena::Blk) % alignof(Plsig) == 0, "records follow the header aligned");

void pltrimc(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
  size_t i = 0;
  while (s[i] == ' ') i++;
  if (i) std::memmove(s, s + i, n - i + 1);
}

Plsig** plsiglst(const char* bus, const char* sig, bool add) {
  if (!*bus) return &plsigs[plhash(sig, PLHASHSZ)];
  const int start = plhash(bus, PLHASHSZ);
  int slot = plbusfnd(plbuses, bus, start, PLHASHSZ);
  if (slot < 0 && add) slot = plbusadd(plbuses, bus, start, PLHASHSZ);
  return slot < 0 ? nullptr : &plbuses[slot].first;
}

// The signals registered, by bus (empty for none) and name: the record a
// walk of the bus's or bucket's list would find.
std::unordered_map<std::string, Plsig*>& plsigidx() {
  static auto* x = new std::unordered_map<std::string, Plsig*>;
  return *x;
}
std::string plsigkey(const char* bus, const char* sig) {
  std::string k(bus);
  k.push_back('\0');
  k += sig;
  return k;
}
Plsig* plsigfnd(const char* bus, const char* sig) {
  const auto it = plsigidx().find(plsigkey(bus, sig));
  return it == plsigidx().end() ? nullptr : it->second;
}

// Writes a line to the alias list; a full disk stops the program at once.
void plalsput(const std::string& line) {
  if (!pl.als) return;
  pffputs(line.c_str(), pl.als);
  pldskful();
}

// The first alias of a translation opens the alias list and says so.
void plfirstal(const char* seeline) {
  if (plbusctr != 0 || plsigctr != 0) return;
  if (!pl.als) plopnals();
  plshow2("**** BUS/SIGNAL ALIASING", plfmt(seeline, pl.name[PLN_ALS].c_str()));
}

// Replaces the reserved characters of a text; true when any was replaced.
bool plsubst(char* s) {
  bool changed = false;
  for (char* p = s; *p; p++)
    for (const Plsubst& t : plsubtab)
      if (*p == t.reserved) {
        *p = t.subst;
        changed = true;
        break;
      }
  return changed;
}

// Zero-padded to three characters: the signal field of a shortened bus name.
std::string plpad3(const char* s) {
  std::string r(s);
  while (r.size() < 3) r.insert(r.begin(), '0');
  return r;
}

}  // namespace

int plopnals() {
  const std::string& name = pl.name[PLN_ALS];
  pl.als = syfopen(name.c_str(), "wt");
  if (!pl.als) {
    plshow2(plfmt("**** Cannot open %s", name.c_str()), "");
    return -1;
  }
  rpbanner(pl.als, plfmt("%s ALIAS LIST", PLPROG).c_str(), PLPROG, PLVERS, PLNOTICE, pl.date,
           pl.time, pl.name[PLN_PIN].c_str(), pl.name[PLN_OUT].c_str(), "", "** *", "*", "*", 1, 79);
  pldskful();
  return 0;
}

int plbusfnd(const Plbus* table, const char* name, int start, int size) {
  int slot = start;
  do {
    if (std::strcmp(table[slot].name, name) == 0 && table[slot].name[0]) return slot;
    slot = (slot + 1) % size;
  } while (slot != start);
  return -1;
}

int plbusadd(Plbus* table, const char* name, int start, int size) {
  int slot = start;
  do {
    if (!table[slot].name[0]) {
      plstrncp(table[slot].name, name, PLSYMSZ);
      table[slot].counter = 0;
      table[slot].number = -1;
      table[slot].first = nullptr;
      return slot;
    }
    slot = (slot + 1) % size;
  } while (slot != start);
  return -1;
}

void* plpool2(size_t len) {
  const size_t al = alignof(Plsig);  // pieces keep the records aligned
  return plsigpol.take((len + al - 1) & ~(al - 1));
}

void plfrepol() {
  plsigpol.drop();
  plsigidx().clear();
  for (auto& s : plsigs) s = nullptr;
  for (auto& b : plbuses) b.first = nullptr;
}

void plalias(char* bus, char* sig) {
  pltrimc(bus);
  pltrimc(sig);
  // A bus slot holds 39 characters: a longer name could never be found in
  // it again, so it is not registered (the reader cuts its names to 39).
  if (std::strlen(bus) >= PLSYMSZ) return;
  Plsig** list = plsiglst(bus, sig, true);
  if (!list) {
    plshow2("**** Maximum # of busses (100) exceeded", plfmt("     %s bus cannot be processed", bus));
    return;
  }
  if (plsigfnd(bus, sig)) return;
  const size_t len = std::strlen(sig);
  auto* s = static_cast<Plsig*>(plpool2(sizeof(Plsig) + len + 1));
  std::memcpy(s->name(), sig, len + 1);
  s->code = -1;
  s->next = *list;
  *list = s;
  plsigidx().emplace(plsigkey(bus, sig), s);
  std::string net;
  if (*bus) {
    if (std::strlen(bus) + 1 + len <= 8) return;
    plfirstal("     See %s for changes");
    Plbus& b = plbuses[plbusfnd(plbuses, bus, plhash(bus, PLHASHSZ), PLHASHSZ)];
    if (len > 3) s->code = b.counter++;
    else s->code = -2;
    if (b.number < 0) b.number = plbusctr++;
    // The alias line's name: its reserved characters are replaced, but the
    // substitution is recorded per pin when the pins are written.
    plsubquiet = true;
    plnetnam(bus, sig, &net);
    plsubquiet = false;
    plalsput(plfmt("BUSS = %s   SIGNAL = %s   ALIAS = %s\n", bus, sig, net.c_str()));
    return;
  }
  if (len <= 8) return;
  if (len == 9 && std::strncmp(sig, "***", 3) == 0) {
    s->code = -2;
    return;
  }
  plfirstal("    See %s for changes");
  s->code = plsigctr++;
  plnetnam(bus, sig, &net);
  plalsput(plfmt("SIGNAL = %s   ALIAS = %s\n", sig, net.c_str()));
}

void plnetnam(char* bus, char* sig, std::string* net) {
  Plsig** list = plsiglst(bus, sig, false);
  const Plsig* s = list ? plsigfnd(bus, sig) : nullptr;
  if (!s) {
    *net = "?";  // a bus that could not be registered
    return;
  }
  if (*bus) {
    const Plbus& b = plbuses[plbusfnd(plbuses, bus, plhash(bus, PLHASHSZ), PLHASHSZ)];
    if (s->code == -1) {
      plchrsub(bus, sig);
      *net = plfmt("%s$%s", bus, sig);
    } else if (s->code == -2) {
      char copy[PLSYMSZ];
      plstrncp(copy, sig, PLSYMSZ);
      char nobus[1] = "";
      plchrsub(nobus, copy);
      *net = plfmt("BB%02d$%s", b.number, plpad3(copy).c_str());
    } else {
      *net = plfmt("BB%02d%04d", b.number, s->code);
    }
    return;
  }
  if (s->code == -1) {
    char nobus[1] = "";
    plchrsub(nobus, sig);
    *net = sig;
  } else if (s->code == -2) {
    char copy[PLSYMSZ];
    plstrncp(copy, sig, PLSYMSZ);
    char nobus[1] = "";
    plchrsub(nobus, copy);
    *net = copy + 1;
  } else {
    *net = plfmt("SS%06d", s->code);
  }
}

void plchrsub(char* bus, char* sig) {
  char oldbus[PLSYMSZ], oldsig[PLSYMSZ];
  plstrncp(oldbus, bus, PLSYMSZ);
  plstrncp(oldsig, sig, PLSYMSZ);
  const bool cbus = plsubst(bus);
  const bool csig = plsubst(sig);
  if ((!cbus && !csig) || plsubquiet) return;
  if (plsubhdr) {
    plsubhdr = 0;
    if (!pl.als) plopnals();
    plshow2("**** SPECIAL CHARACTER ALIASING", plfmt("     See %s for changes", pl.name[PLN_ALS].c_str()));
  }
  if (cbus) plalsput(plfmt("BUSNAME = %s  ALIASNAME = %s\n", oldbus, bus));
  if (csig) plalsput(plfmt("SIGNAL = %s  ALIASNAME = %s\n", oldsig, sig));
}

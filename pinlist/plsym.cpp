// The FutureNet pin-list reader. A symbol block opens with "(SYM", names its
// designator and part type in DATA statements, lists its pins in PIN
// statements and closes with ")". Gates of one package (U1A, U1B) share one
// instance of their part; a component with an illegal pin name is dropped
// and counted, and while any is dropped no interchange text is written.
#include <cstdio>
#include <cstring>
#include <string>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

namespace {

// Block state of the reader.
enum Plblk { PLB_OUT, PLB_HEAD, PLB_PINS };
// Statement state within a block.
enum Plstm { PLS_DATAEXP, PLS_DATA, PLS_PIN };

// What the reader keeps for the symbol block it is in.
struct Plrdst {
  char sym[PLSYMSZ];     // symbol name of "(SYM", later the designator
  char ref[PLREFSZ];     // reference designator
  char ptype[PLSYMSZ];   // part type
  Plpart* part;          // part entry of the block
  Plinst* inst;          // instance of the block; null once dropped
  bool noref;            // the block has no designator
  bool norefmsg;         // its message was shown
  int illegal;           // illegal pins met in the block
  Plblk block;           // block state
  Plstm stm;             // statement state
};

std::string plfield(const std::vector<std::string>& t, size_t i) { return i < t.size() ? t[i] : ""; }

void pltrims(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
  size_t i = 0;
  while (s[i] == ' ') i++;
  if (i) std::memmove(s, s + i, n - i + 1);
}

// DATA statement: 2 the designator, 3 (and 4 while none) the part type.
void pldata(Plrdst* st, const std::vector<std::string>& t) {
  int n = 0;
  if (std::sscanf(plfield(t, 1).c_str(), "%d", &n) != 1) return;
  const std::string value = plfield(t, 2);
  if (n == 2) {
    plstrncp(st->ref, value.c_str(), PLREFSZ);
    if (std::strpbrk(st->ref, "0123456789")) {
      pltrims(st->ref);
      syupper(st->ref);
    } else {
      st->ref[0] = '\0';
    }
  } else if (n == 3 || (n == 4 && !st->ptype[0])) {
    plstrncp(st->ptype, value.c_str(), PLSYMSZ);
    pltrims(st->ptype);
    syupper(st->ptype);
  }
}

// The part entry of the block: by part type, by designator prefix, or new.
Plpart* plfndprt(const Plrdst* st) {
  if (Plpart* p = plprtfnd(st->ptype)) return p;
  char pfx[4];
  int num = 0;
  plrefpfx(st->ref, pfx, &num);
  if (Plpart* p = plprtfnd(pfx)) return p;
  std::string prt;
  if (st->ptype[0]) {
    prt = st->ptype;
    uiforext(prt, ".PRT");
  }
  return plnewprt(st->ptype, prt.c_str(), 1);
}

// The instance of the designator in the part (found or made).
Plinst* plnewins(Plpart* part, const char* ref) {
  char key[PLREFSZ];
  plstrncp(key, ref, PLREFSZ);
  if (Plinst* in = plinsfnd(part, key)) return in;
  auto* in = static_cast<Plinst*>(sycalloc(1, sizeof(Plinst)));
  if (!in) plnomem();
  plstrncp(in->ref, ref, PLREFSZ);
  in->next = part->inst;
  if (in->next) in->next->prev = in;
  part->inst = in;
  plidxins(part, in);
  return in;
}

char plempty[1] = "";  // the empty text pins without bus or signal share

char* plpoolcpy(const char* s) {
  if (!*s) return plempty;
  const size_t n = std::strlen(s) + 1;
  char* p = plpool(n);
  std::memcpy(p, s, n);
  return p;
}

// Adds a pin to the instance: registered with the net naming, blanked when it
// is an uncommitted power or ground pin, a repeated name kept once.
void pladdpin(Plpart* part, Plinst* inst, const char* pin, char* bus, char* sig) {
  plalias(bus, sig);
  auto* p = static_cast<Plpin*>(sycalloc(1, sizeof(Plpin)));
  if (!p) plnomem();
  plstrncp(p->name, pin, PLPINSZ);
  p->bus = plpoolcpy(bus);
  p->sig = plpoolcpy(sig);
  const int flag = plcpflag(part->cpin, p->name);
  if (flag == 1 && !plcommit) {
    p->bus = plempty;
    p->sig = plempty;
  }
  if (p->name[0] && plpinfnd(inst, p->name)) {
    syfree(p);
    if (flag == -1) plshow2(plfmt("**** Invalid common pin (%s) for %s", pin, inst->ref), "");
    return;
  }
  if (inst->first) inst->last->next = p;
  else inst->first = p;
  inst->last = p;
  if (p->name[0]) plidxpin(inst, p);
}

// The line text for messages: the fields joined by "," while they fit in 80.
std::string pllintxt(const std::vector<std::string>& t) {
  std::string s;
  for (size_t i = 0; i < t.size(); i++) {
    const size_t add = t[i].size() + (i ? 1 : 0);
    if (s.size() + add > 80) break;
    if (i) s += ",";
    s += t[i];
  }
  return s;
}

// Frees a line's tokens; a block that cannot be freed ends the program.
void plsymfre(Pltok* toks, const char* tag) {
  if (!plfretok(toks)) {
    plshow2(plfmt("**** Memory deallocation error : %s", tag), "     Program aborted");
    plexit(1);
  }
}

}  // namespace

void pldrop(Plpart* part, Plinst* inst) {
  if (!inst || (inst->prev ? inst->prev->next != inst : part->inst != inst)) return;  // not of this part
  if (inst->prev) inst->prev->next = inst->next;
  else part->inst = inst->next;
  if (inst->next) inst->next->prev = inst->prev;
  plunxins(part, inst);
  for (Plpin* p = inst->first; p;) {
    Plpin* n = p->next;
    syfree(p);
    p = n;
  }
  syfree(inst);
}

int SYM() {
  Plrdst st{};
  st.block = PLB_OUT;
  bool sawsym = false;
  const char* pinname = pl.name[PLN_PIN].c_str();
  for (;;) {
    Pltok* toks = nullptr;
    int n = 0;
    const int r = plrdline(pl.pin, &toks, &n, '@', '#', ',');
    if (r < 0) plnomem();
    if (n == 0) {
      plsymfre(toks, "SYM:2");
      break;
    }
    const std::vector<std::string> t = pltokens(toks);
    std::string kw = t[0];
    {
      size_t b = kw.find_first_not_of(' ');
      size_t e = kw.find_last_not_of(' ');
      kw = b == std::string::npos ? "" : kw.substr(b, e - b + 1);
    }
    if (kw == "PATH") {
      plsymfre(toks, "SYM:1");
      plshow2(plfmt("**** Hierarchical design detected (%s)", pinname), "     Execution terminated");
      return -1;
    }
    plsymfre(toks, "SYM:2");
    if (st.block == PLB_OUT) {
      if (kw == "(SYM") {
        st = Plrdst{};
        plstrncp(st.sym, plfield(t, 1).c_str(), PLSYMSZ);
        st.block = PLB_HEAD;
        st.stm = PLS_DATAEXP;
        sawsym = true;
      }
    } else if (st.block == PLB_HEAD && kw == "DATA") {
      pldata(&st, t);
      st.stm = PLS_DATA;
    } else {
      if (st.block == PLB_HEAD) {
        if (st.stm == PLS_DATAEXP) {
          plshow2(plfmt("**** Incompatible pinlist format (%s)", pinname),
                  "     DATA statement expected : See LOG file");
          pllogln(pllintxt(t));
          return -1;
        }
        if (st.ref[0]) {
          const size_t len = std::strlen(st.ref);
          if (st.ref[len - 1] >= 'A' && st.ref[len - 1] <= 'Z') {
            st.ref[len - 1] = ' ';
            pltrims(st.ref);
          }
          st.part = plfndprt(&st);
          st.inst = plnewins(st.part, st.ref);
        } else {
          st.noref = true;
        }
        st.block = PLB_PINS;
      }
      if (kw == "PIN") {
        if (st.noref) {
          if (!st.norefmsg)
            plshow2(plfmt("**** No reference designator for %s", st.ptype), "     Component not processed");
          st.norefmsg = true;
        } else if (st.illegal == 0) {
          char bus[PLSYMSZ], sig[PLSYMSZ], pin[PLSYMSZ];
          plstrncp(bus, plfield(t, 1).c_str(), PLSYMSZ);
          plstrncp(sig, plfield(t, 2).c_str(), PLSYMSZ);
          plstrncp(pin, plfield(t, 6).c_str(), PLSYMSZ);
          pltrims(pin);
          syupper(pin);
          if (!pin[0]) {
            plshow2(plfmt("**** Illegal pin name for (%s)", st.ptype), "     Component not processed");
            st.illegal++;
            pldropct++;
            if (st.inst) pldrop(st.part, st.inst);
            st.inst = nullptr;
          } else {
            // A block whose empty instance was dropped before its first PIN
            // takes the instance again.
            if (!st.inst) st.inst = plnewins(st.part, st.ref);
            pladdpin(st.part, st.inst, pin, bus, sig);
          }
        }
        st.stm = PLS_PIN;
      } else {
        // A designator's block without PIN lines leaves nothing behind; an
        // instance that earlier gates filled keeps their pins.
        if (st.ref[0] && st.stm != PLS_PIN && st.inst && !st.inst->first) {
          pldrop(st.part, st.inst);
          st.inst = nullptr;
        }
        if (kw == ")") {
          if (st.ref[0]) plstrncp(st.sym, st.ref, PLSYMSZ);
          if (!st.ptype[0]) plshow2("**** No part type for symbol", st.sym);
          else if (std::strchr(st.ptype, ' '))
            plshow2("**** Embedded blank in part type", plfmt("%s for symbol %s", st.ptype, st.sym));
          st.block = PLB_OUT;
        }
      }
    }
    plesc();
    if (r == 0) break;
  }
  if (!sawsym) {
    plshow2(plfmt("**** Incompatible pinlist format (%s)", pinname), "     (SYM not found");
    return -1;
  }
  return 0;
}

// Rules sets and check passes: lists, files and the built-in text (see rules.h).
//
// Both files are one S-expression each: ( KravoRules ( RulesSets set... ) )
// and ( KravoConfig ( Passes pass... ) ). A file that cannot be read or is
// not of that form is replaced, silently, by the built-in text; only running
// out of memory while turning a rules file into records is an error.
#include "checker/rules.h"

#include <cmath>
#include <cstring>

#include "checker/dcabort.h"
#include "checker/sexpr.h"
#include "console/sys/sys.h"

// Keeps the rules sets and check passes in two linked lists and moves them to and from text files.
// Reading goes through readwith, which builds a node tree, lets dcrparse or dclparse copy it into
// records, and falls back to the built-in text. Writing goes the other way: Builder turns a list
// into a tree and writetree puts it out and frees it. A pass holds just the name of its rules set,
// and dcpsrule looks that name up at each call, so a renamed or deleted set shows at once.
Rslist dcrslist = {nullptr, nullptr, 0};
Pslist dcpllist = {nullptr, nullptr, 0};

// The order must match the RL_ values, because reading and writing both use one index for the
// keyword and for the rules array.
const char* const dcrlkeys[RL_COUNT] = {
    "PadSize",  "AsymPadShort", "ViaSize",      "WireWidth",    "PadSpace",
    "PadWireSpace", "WireSpace", "PadEdgeSpace", "WireEdgeSpace",
};

// The position of each character matters, as sxsyntax copies the text as a block. The two '%' are
// the start and end marks, so a comment runs to the next '%' and may span lines.
const char dcsyntax[] = "()\"%%\\";

// The values are database units, so 60.0 is what dcrtyped makes of 0.06 inch. Numbers need a
// decimal point or exponent here, since dcrparse takes reals only.
#define DCDEFRUL                             \
  "( KravoRules \n"                          \
  "   ( RulesSets \n"                        \
  "      ( orva\n"                           \
  "         ( LinesAreWire FALSE )\n"        \
  "         ( PadSize 60.0 )\n"              \
  "         ( AsymPadShort 60.0 )\n"         \
  "         ( ViaSize 50.0 )\n"              \
  "         ( WireWidth 12.0 )\n"            \
  "         ( PadSpace 10.0 )\n"             \
  "         ( PadWireSpace 10.0 )\n"         \
  "         ( WireSpace 10.0 )\n"            \
  "         ( PadEdgeSpace 125.0 )\n"        \
  "         ( WireEdgeSpace 125.0 )\n"       \
  "      )\n"                                \
  "   )\n"                                   \
  ")\n"
// Both passes refer to the built-in rules set by name, so renaming the set above means changing it
// here too.
#define DCDEFCFG                             \
  "( KravoConfig \n"                         \
  "   ( Passes \n"                           \
  "      ( PASS_1 \n"                        \
  "         ( RulesSet orva )\n"             \
  "         ( Layers COMP PADCOM )\n"        \
  "      )\n"                                \
  "      ( PASS_2 \n"                        \
  "         ( RulesSet orva )\n"             \
  "         ( Layers SOLDER PADSLD )\n"      \
  "      )\n"                                \
  "   )\n"                                   \
  ")\n"

const char dcdeftxt[] = DCDEFRUL DCDEFCFG;
// The -1 leaves out the terminating NUL of the first text, which is not present where the two
// literals join, so this points exactly at the second opening parenthesis.
const char* const dcdefcfg = dcdeftxt + sizeof(DCDEFRUL) - 1;

namespace {

const int16_t kExact = 0;  // symbols compare exactly, case included

// A string node's text when it is a string of at most max characters.
const char* symbol(const Sxnode* n, size_t max) {
  // A longer text is refused, not cut. Callers copy the result with strcpy, so max must stay below
  // the size of the target: 15 for a 16-byte name.
  if (sxtag(n) != SX_STR || !n->v.s || std::strlen(n->v.s) > max) return nullptr;
  return n->v.s;
}

// The root's first element is the symbol key.
bool rootis(const Sxnode* tree, const char* key) {
  if (sxtag(tree) != SX_LIST) return false;
  const char* s = symbol(tree->v.l, 79);
  return s && std::strcmp(s, key) == 0;
}

}  // namespace

// ---- rules sets ------------------------------------------------------------

Rulesset* dcrslcr() {
  // The zero fill matters: a rule whose keyword is absent from the file stays 0.
  Rulesset* rs = static_cast<Rulesset*>(sycalloc(1, sizeof(Rulesset)));
  if (!rs) return nullptr;
  lsappend(&dcrslist.first, &dcrslist.last, rs);
  dcrslist.count++;
  return rs;
}

int dcrslde(Rulesset* rs) {
  if (!rs) return 0;
  lsunlink(&dcrslist.first, &dcrslist.last, rs);
  syfree(rs);
  dcrslist.count--;
  return 0;
}

Rulesset* dcrslnth(int n) {
  if (n < 0) return nullptr;
  Rulesset* rs = dcrslist.first;
  for (; rs && n > 0; --n) rs = rs->next;
  return rs;
}

Rulesset* dcrslfnd(const char* name) {
  // When two sets share a name the later one is not reachable by name, and passes naming it get
  // the first.
  for (Rulesset* rs = dcrslist.first; rs; rs = rs->next)
    if (std::strcmp(rs->name, name) == 0) return rs;
  return nullptr;
}

void dcrslfr() {
  while (dcrslist.first) dcrslde(dcrslist.first);
}

float dcrtyped(double number, int16_t unit) {
  // One database unit is 0.001 inch or 0.01 mm. So 0.25 mm gives 25, and 0.0126 inch gives 12.6,
  // rounded to 13.
  const double units = number * (unit ? 100.0 : 1000.0);
  return static_cast<float>(std::nearbyint(units));
}

// ---- passes and layer names ------------------------------------------------

Chkpass* dclplcr() {
  Chkpass* p = static_cast<Chkpass*>(sycalloc(1, sizeof(Chkpass)));
  if (!p) dcabort("dclplcr", "calloc", 0);
  lsappend(&dcpllist.first, &dcpllist.last, p);
  dcpllist.count++;
  return p;
}

// The layer names go first, because the pass holds the only links to them.
void dclplde(Chkpass* pass) {
  if (!pass) return;
  while (pass->lyfirst) dcldlde(pass, pass->lyfirst);
  lsunlink(&dcpllist.first, &dcpllist.last, pass);
  const int rc = syfree(pass);
  if (rc != 0) dcabort("dclplde", "free", static_cast<int16_t>(rc));
  dcpllist.count--;
}

Layname* dcldlcr(Chkpass* pass) {
  Layname* ly = static_cast<Layname*>(sycalloc(1, sizeof(Layname)));
  if (!ly) dcabort("dcldlcr", "calloc", 0);
  lsappend(&pass->lyfirst, &pass->lylast, ly);
  pass->lycount++;
  return ly;
}

void dcldlde(Chkpass* pass, Layname* ly) {
  if (!pass || !ly) return;
  // The name must belong to this pass, as the ends and the count being changed are the pass's own.
  lsunlink(&pass->lyfirst, &pass->lylast, ly);
  const int rc = syfree(ly);
  if (rc != 0) dcabort("dcldlde", "free", static_cast<int16_t>(rc));
  pass->lycount--;
}

void dclplfr() {
  while (dcpllist.first) dclplde(dcpllist.first);
}

float* dcpsrule(const Chkpass* pass) {
  if (!pass) return nullptr;
  Rulesset* rs = dcrslfnd(pass->rsname);
  // Points into the set itself, not to a copy, so it is valid only until that set is deleted.
  return rs ? rs->rules : nullptr;
}

// ---- parsing ---------------------------------------------------------------

int dcrparse(Sxnode* tree) {
  // On failure the records made so far stay in the list, the last one perhaps half filled;
  // readwith clears them before it uses the built-in text.
  int rc = 0;
  Sxnode* sub = nullptr;
  if (!rootis(tree, "KravoRules")) {
    rc = -1;
  } else {
    // sub is used rather than the returned chain, because a null chain could mean either a missing
    // or an empty list. A missing one is treated as having no sets.
    sxfind(tree->v.l, "RulesSets", &kExact, &sub);
    for (Sxnode* e = sub ? sub->v.l->next : nullptr; e; e = e->next) {
      Rulesset* rs = dcrslcr();
      if (!rs) {
        rc = -2;
        break;
      }
      const char* name = sxtag(e) == SX_LIST ? symbol(e->v.l, 15) : nullptr;
      if (!name) {
        rc = -1;
        break;
      }
      std::strcpy(rs->name, name);
      Sxnode* s;
      for (int k = 0; k < RL_COUNT; ++k) {
        const Sxnode* v = sxfind(e->v.l, dcrlkeys[k], &kExact, &s);
        // An integer is passed over: 60.0 is taken, while 60 leaves the rule at 0. dcrwrite puts
        // out exponent form, which reads back as a real.
        if (sxtag(v) == SX_REAL) rs->rules[k] = v->v.r;
      }
      const char* lw = symbol(sxfind(e->v.l, "LinesAreWire", &kExact, &s), 79);
      rs->unitflg = lw && std::strcmp(lw, "TRUE") == 0 ? 1 : 0;
    }
  }
  // Freed on success and failure alike, so a caller must not touch the tree afterwards. The names
  // were copied into the records.
  sxfree(tree);
  return rc;
}

int dclparse(Sxnode* tree) {
  int rc = 0;
  Sxnode* sub = nullptr;
  if (!rootis(tree, "KravoConfig")) {
    rc = -1;
  } else {
    sxfind(tree->v.l, "Passes", &kExact, &sub);
    // The rc test is needed because a bad layer name breaks out of the inner loop only.
    for (Sxnode* e = sub ? sub->v.l->next : nullptr; e && rc == 0; e = e->next) {
      Chkpass* p = dclplcr();
      const char* name = sxtag(e) == SX_LIST ? symbol(e->v.l, 15) : nullptr;
      if (!name) {
        rc = -1;
        break;
      }
      std::strcpy(p->name, name);
      Sxnode* s;
      const char* rsname = symbol(sxfind(e->v.l, "RulesSet", &kExact, &s), 15);
      // The rules set must be named, but whether it exists is not checked here; dcpsrule gives
      // null if it does not.
      if (!rsname) {
        rc = -1;
        break;
      }
      std::strcpy(p->rsname, rsname);
      for (Sxnode* ly = sxfind(e->v.l, "Layers", &kExact, &s); ly; ly = ly->next) {
        // One name over 6 characters rejects the file as a whole. An absent or empty Layers list
        // gives a pass without layers.
        const char* lname = symbol(ly, 6);
        if (!lname) {
          rc = -1;
          break;
        }
        std::strcpy(dcldlcr(p)->name, lname);
      }
    }
  }
  sxfree(tree);
  return rc;
}

// ---- reading ---------------------------------------------------------------

namespace {

// Reads a file with the parser, falling back to the built-in expression.
int readwith(const char* name, int (*parse)(Sxnode*), void (*clear)(), const char* builtin) {
  Sxnode* tree = nullptr;
  if (sxrdfile(&tree, name, dcsyntax) == SX_OK) {
    const int rc = parse(tree);
    if (rc == 0) return 0;
    // Out of memory ends the attempt, since building the default records would need memory as
    // well.
    if (rc == -2) return -1;
  } else {
    // A read that fails midway leaves a partial tree. In the other branch the parser has already
    // freed it.
    sxfree(tree);
  }
  // Without this, records from a file rejected halfway would stay in front of the built-in ones.
  clear();
  if (sxrdstr(&tree, builtin, dcsyntax) != SX_OK) {
    sxfree(tree);
    return -1;
  }
  return parse(tree) == 0 ? 0 : -1;
}

}  // namespace

// The built-in text holds both expressions, but sxread stops at the parenthesis that closes the
// first, so the pass text is not reached.
int dcrread(const char* name) { return readwith(name, dcrparse, dcrslfr, dcdeftxt); }

int dclread(const char* name) { return readwith(name, dclparse, dclplfr, dcdefcfg); }

// ---- writing ---------------------------------------------------------------

namespace {

// Tree building that remembers the first allocation failure.
struct Builder {
  bool failed = false;  // a node could not be made

  // Takes over n in every case: it is linked into the list or freed. A null list means an earlier
  // step failed, so callers can go on without testing each result and look at failed at the end.
  Sxnode* add(Sxnode* list, Sxnode** last, Sxnode* n) {
    if (!n) {
      failed = true;
      return nullptr;
    }
    if (!list) {
      sxfree(n);
      return nullptr;
    }
    sxlink(list, *last, n);
    *last = n;
    return n;
  }
  Sxnode* sym(Sxnode* list, Sxnode** last, const char* text) { return add(list, last, sxnewsym(text)); }
  Sxnode* real(Sxnode* list, Sxnode** last, float value) {
    Sxnode* n = sxnew();
    if (n) {
      n->tag = SX_REAL;
      n->v.r = value;
    }
    return add(list, last, n);
  }
  // A new sub-list of list whose first element is the symbol key.
  Sxnode* keyed(Sxnode* list, Sxnode** last, const char* key, Sxnode** sublast) {
    *sublast = nullptr;
    // If the sub-list could not be made, l is null and the sym call just frees its own node.
    Sxnode* l = add(list, last, sxnewlst());
    sym(l, sublast, key);
    return l;
  }
};

int writetree(const char* name, Sxnode* root, bool failed, const char* fmt) {
  // An incomplete tree is dropped before any file is opened, so the existing file stays as it was.
  if (failed || !root) {
    sxfree(root);
    return -1;
  }
  const int rc = sxwrfile(name, root, fmt);
  sxfree(root);
  return rc;
}

}  // namespace

int dcrwrite(const char* name) {
  Builder b;
  Sxnode* root = sxnewlst();
  Sxnode *rl = nullptr, *sl = nullptr;
  b.failed = !root;
  b.sym(root, &rl, "KravoRules");
  Sxnode* sets = b.keyed(root, &rl, "RulesSets", &sl);
  for (const Rulesset* rs = dcrslist.first; rs && !b.failed; rs = rs->next) {
    Sxnode *el = nullptr, *kl = nullptr;
    Sxnode* one = b.add(sets, &sl, sxnewlst());
    b.sym(one, &el, rs->name);
    Sxnode* lw = b.keyed(one, &el, "LinesAreWire", &kl);
    b.sym(lw, &kl, rs->unitflg ? "TRUE" : "FALSE");
    for (int k = 0; k < RL_COUNT; ++k) {
      Sxnode* kv = b.keyed(one, &el, dcrlkeys[k], &kl);
      b.real(kv, &kl, rs->rules[k]);
    }
  }
  // The first two characters are the parentheses and the rest formats reals. 60 is written as
  // 6.000e+01; with four significant digits, 12346 reads back as 12350.
  return writetree(name, root, b.failed, "()%.3e ");
}

int dclwrite(const char* name) {
  Builder b;
  Sxnode* root = sxnewlst();
  Sxnode *rl = nullptr, *pl = nullptr;
  b.failed = !root;
  b.sym(root, &rl, "KravoConfig");
  Sxnode* passes = b.keyed(root, &rl, "Passes", &pl);
  for (const Chkpass* p = dcpllist.first; p && !b.failed; p = p->next) {
    // Both tails start at null for each pass; a tail left from the last pass would link new nodes
    // into that pass's list.
    Sxnode *el = nullptr, *kl = nullptr;
    Sxnode* one = b.add(passes, &pl, sxnewlst());
    b.sym(one, &el, p->name);
    Sxnode* rs = b.keyed(one, &el, "RulesSet", &kl);
    b.sym(rs, &kl, p->rsname);
    Sxnode* lys = b.keyed(one, &el, "Layers", &kl);
    for (const Layname* ly = p->lyfirst; ly; ly = ly->next) b.sym(lys, &kl, ly->name);
  }
  // This tree holds no reals, so only the parentheses of the format come into use.
  return writetree(name, root, b.failed, "()%.2e ");
}

// The compile tables of one net list: sheets, search paths, part types with
// their directories and reference designators, pre-connected pins, nets and
// their pins, with the hash tables that find them while the parser runs,
// the checks made as each entry arrives, the starting board of the BOARD
// line, and the flattening into plain lists after the parse.
//
// Records live in one pool per compile and go back together in ldfreall, so
// a pre-connected list that several components share is never freed under
// one of them. List orders are exact: the reports, the placement and the
// saved board depend on them.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "boarddb/dbfile.h"
#include "console/sys/sys.h"
#include "netload/dovri.h"

namespace {

// The bucket counts shape the output: ldflatn joins the type and net buckets in index order, so
// other sizes would change the order of both lists and of what is built from them.
enum : int { LDREFTAB = 100, LDTYPTAB = 1300, LDNETTAB = 2500 };

std::string ldlinepfx() { return ldfmt("** Line %d : ", ldlineno()); }

std::string ldup(const char* s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

void ldcpy(char* dst, size_t size, const std::string& s) { std::snprintf(dst, size, "%s", s.c_str()); }

bool ldhasltr(const char* s) {
  for (; *s; s++)
    if (std::isalpha(static_cast<unsigned char>(*s))) return true;
  return false;
}

// The first record of a name in its bucket: the newest, as the index keeps it.
Ldrefnd* ldfndref(const char* ref) {
  const auto it = ld.refidx.find(ref);
  return it == ld.refidx.end() ? nullptr : it->second;
}

Ldnet* ldfndnet(const char* name) {
  const auto it = ld.netidx.find(name);
  return it == ld.netidx.end() ? nullptr : it->second;
}

// The current sheet into the current net's sheets and the net into the
// sheet's nets, each once, ascending by name. The two are always added
// together, so the net's short sheet list tells whether both are there.
void ldnetsht() {
  Ldnet* net = ld.net;
  Ldsheet* sh = ld.sheet;
  if (!net || !sh) return;
  for (Ldshtnd* n = net->sheets; n; n = n->next)
    if (n->sheet == sh) return;
  Ldshtnd** sp = &net->sheets;
  while (*sp && std::strcmp((*sp)->sheet->name, sh->name) <= 0) sp = &(*sp)->next;
  // The address of a pool record is kept in links and indexes, so the pool's containers must not
  // move their elements when they grow.
  ld.pool->shtnds.push_back(Ldshtnd{sh, *sp});
  *sp = &ld.pool->shtnds.back();
  // The sheet's nets through their index: after the greatest name below.
  ld.pool->netnds.push_back(Ldnetnd{net, nullptr});
  Ldnetnd* nd = &ld.pool->netnds.back();
  auto at = sh->netidx.lower_bound(net->name);
  // With nets A and C on the sheet, B finds C as its lower bound and is linked through A's next;
  // with nothing lower it becomes the head.
  Ldnetnd** np = at == sh->netidx.begin() ? &sh->nets : &std::prev(at)->second->next;
  nd->next = *np;
  *np = nd;
  sh->netidx.emplace_hint(at, net->name, nd);
}

// Does not look for the name first; ldnetnam and ldunnet do that before they call. The net goes to
// the front of its bucket.
Ldnet* ldnewnet(const std::string& name, bool unnamed) {
  const size_t b = static_cast<size_t>(ldhash(name.c_str(), LDNETTAB));
  Ldnet n{};
  ldcpy(n.name, sizeof n.name, name);
  n.next = ld.nettab[b];
  n.unnamed = unnamed ? 1 : 0;
  ld.pool->nets.push_back(n);
  ld.nettab[b] = &ld.pool->nets.back();
  ld.netidx[ld.nettab[b]->name] = ld.nettab[b];
  ld.nnets++;
  return ld.nettab[b];
}

Ldpath* ldfnddir(const std::string& dir) {
  for (Ldpath* p = ld.dirs; p; p = p->next)
    if (dir == p->dir) return p;
  return nullptr;
}

// Keeps one record per directory, which lets ldaddtyp compare directories by pointer. New ones go
// to the end of the list.
Ldpath* ldadddir(const std::string& dir) {
  if (Ldpath* p = ldfnddir(dir)) return p;
  Ldpath rec{};
  ldcpy(rec.dir, sizeof rec.dir, dir);
  ld.pool->paths.push_back(rec);
  Ldpath* p = &ld.pool->paths.back();
  Ldpath** t = &ld.dirs;
  while (*t) t = &(*t)->next;
  *t = p;
  return p;
}

// Pre-connected pins of the current list against a component's list.
void ldpcchk(Ldcomp* c) {
  int n = 0;
  for (Ldpcpin* p = c->pcl; p; p = p->next) n++;
  // The counts must agree, then each current pin must be in the component's list with the same
  // net. The order of the pins does not matter.
  bool same = n == ld.pccnt;
  for (Ldpcpin* p = ld.pcl; p && same; p = p->next) {
    bool found = false;
    for (Ldpcpin* q = c->pcl; q && !found; q = q->next)
      found = std::strcmp(p->pin, q->pin) == 0 && std::strcmp(p->net->name, q->net->name) == 0;
    same = found;
  }
  if (!same) {
    lderror(ldlinepfx() + ldfmt("Pre-connected pins of %s are not consistent across sheets.\n", c->ref), 0);
    return;
  }
  if (!ld.pcshared) {
    // The rest of the line shares the component's list; components made
    // earlier on the line keep theirs, which holds the same pins.
    ld.pcl = c->pcl;
    ld.pctail = nullptr;
    for (Ldpcpin* p = ld.pcl; p; p = p->next) ld.pctail = p;
    ld.pcshared = 1;
  }
}

// Joins the pins of the current pre-connected list to their nets for one component. The last
// argument 1 turns off the check in ldaddpin that would refuse them, since the component already
// names this list. The current net changes on the way.
void ldconnpc(Ldcomp* c) {
  for (Ldpcpin* p = ld.pcl; p; p = p->next) {
    if (ldnetnam(p->net->name) != 0) continue;
    ldaddpin(ldhasltr(p->pin) ? 1 : 0, p->pin, c->ref, 1);
  }
}

// A pin's place in a component's pins: before the first greater one.
bool ldpingt(const Ldpin* a, const char* name, int alpha) {
  // Two plain numbers are compared by value, so 2 comes before 10; as soon as one has a letter the
  // text decides, and A1 comes after 10.
  if (a->alpha == 0 && alpha == 0) return std::atol(a->name) > std::atol(name);
  return std::strcmp(a->name, name) > 0;
}

}  // namespace

// Weights each character by its place, counted from 1, so that AB (65 + 132 = 197) and BA (66 +
// 130 = 196) differ; with 100 buckets they fall in 97 and 96. The result also fixes the order of
// the flattened lists.
int ldhash(const char* name, int size) {
  uint32_t sum = 0;
  for (int i = 0; name[i]; i++)
    sum += static_cast<uint16_t>(static_cast<unsigned char>(name[i]) * static_cast<unsigned>(i + 1));
  return static_cast<int>(sum % static_cast<uint32_t>(size));
}

// Writes to the log only. Flag 1 clears ld.ok, any other value adds to ld.errcnt; either one makes
// ldmain leave out the reports and the board.
void lderror(const std::string& text, int flag) {
  ldwrite(ld.log, text);
  if (flag == 1) ld.ok = 0;
  else ld.errcnt++;
}

// Starts a pass: the old records go, and the pointers to them are reset. ld.input must be open, as
// the lexer is set to it here. After -1, for a current directory that cannot be used, ldmain skips
// the compile.
int ldnewcmp() {
  delete ld.pool;
  ld.pool = new Ldpool;
  ld.preplaced.clear();
  ld.sheet = nullptr;
  ld.net = nullptr;
  ld.ptype = nullptr;
  ld.pcl = ld.pctail = nullptr;
  ld.pccnt = 0;
  ld.pcshared = 0;
  ld.paths = ld.dirs = ld.curdir = nullptr;
  ld.sheetcnt = 0;
  // ldunnet counts up before use, so the first number is 0.
  ld.uncnt = -1;
  ld.ntypes = ld.ncomps = ld.nnets = ld.npcpins = 0;
  ld.startdb[0] = '\0';
  ld.startfile[0] = '\0';
  ld.flat = false;
  ldlexrst(ld.input);
  ld.ok = 1;
  ld.errcnt = 0;
  ld.nosheet = 1;
  ld.newnet = 1;
  char cwd[80];
  if (sycurdir(sizeof cwd, cwd) != 0) {
    ldmsg("** Failed to get the current directory path name.", 0);
    return -1;
  }
  std::string dir = cwd;
  if (dir.size() > 40) {
    ldmsg(ldfmt("** Current path directory too long %s\n", cwd), 0);
    return -1;
  }
  if (dir != "\\") dir += "\\";
  ld.curdir = ldadddir(dir.substr(0, 40));
  ld.refidx.clear();
  ld.typidx.clear();
  ld.netidx.clear();
  // The sizes must be those given to ldhash, whose result is used as an index without a test.
  ld.reftab.assign(LDREFTAB, nullptr);
  ld.typtab.assign(LDTYPTAB, nullptr);
  ld.nettab.assign(LDNETTAB, nullptr);
  return 0;
}

// The new sheet goes to the front, so ld.sheet is the current sheet and the head of the list at
// once. A name used before brings a warning and still gets a record of its own; tests for the same
// sheet compare pointers, not names.
int ldnewsht(const char* name) {
  ld.nosheet = 0;
  for (Ldsheet* s = ld.sheet; s; s = s->next) {
    if (std::strcmp(s->name, name) == 0) {
      ldwrite(ld.log, ldlinepfx() + ldfmt("Warning sheet name %s already listed.\n", name));
      break;
    }
  }
  Ldsheet s{};
  ldcpy(s.name, sizeof s.name, name);
  s.next = ld.sheet;
  ld.pool->sheets.push_back(s);
  ld.sheet = &ld.pool->sheets.back();
  return 0;
}

int ldaddpth(const char* name) {
  std::string p = ldup(name);
  for (Ldpath* q = ld.paths; q; q = q->next) {
    if (p == q->dir) {
      ldwrite(ld.log, ldlinepfx() + ldfmt("Warning Path name %s already listed.\n", p.c_str()));
      return 0;
    }
  }
  // LIB gets a backslash while C: stays as it is, so that ldlodbrd can append a name directly. The
  // newest path goes to the front and is searched first.
  if (p.empty() || (p.back() != '\\' && p.back() != ':')) p += "\\";
  Ldpath rec{};
  ldcpy(rec.dir, sizeof rec.dir, p);
  rec.next = ld.paths;
  ld.pool->paths.push_back(rec);
  ld.paths = &ld.pool->paths.back();
  return 0;
}

int ldaddtyp(const char* name, int fromboard) {
  const std::string up = ldup(name);
  std::string dir, file = up;
  const size_t cut = up.substr(0, 41).find_last_of("\\:");
  if (cut != std::string::npos) {
    dir = up.substr(0, cut + 1);
    file = up.substr(cut + 1);
  }
  std::string key = file.substr(0, 40);
  const size_t b = static_cast<size_t>(ldhash(key.c_str(), LDTYPTAB));
  const auto found = ld.typidx.find(key);
  if (found != ld.typidx.end()) {
    Ldptype* t = found->second;
    ld.ptype = t;
    // refcnt leaves out preplaced parts, so 0 means that no other part uses the type yet and its
    // directory may still be set.
    if (t->refcnt == 0) {
      if (fromboard) return 0;
      t->dir = dir.empty() ? ld.curdir : ldadddir(dir);
      return 0;
    }
    // Looked up, not added: an unknown directory gives null, which differs from the type's own and
    // is reported.
    Ldpath* given = dir.empty() ? ld.curdir : ldfnddir(dir);
    if (given != t->dir) {
      lderror(ldlinepfx() + ldfmt("Inconsistent paths: part %s is specified in both\n", t->name), 0);
      ldwrite(ld.log, ldfmt("             directory %s and directory %s\n", t->dir ? t->dir->dir : "",
                            dir.empty() ? ld.curdir->dir : dir.c_str()));
    }
    return 0;
  }
  Ldptype t{};
  ldcpy(t.name, sizeof t.name, key);
  t.dir = !dir.empty() ? ldadddir(dir) : fromboard ? nullptr : ld.curdir;
  t.next = ld.typtab[b];
  t.dbcmp = -1;
  ld.pool->types.push_back(t);
  ld.typtab[b] = &ld.pool->types.back();
  ld.ptype = ld.typtab[b];
  ld.typidx[key] = ld.ptype;
  ld.ntypes++;
  return 0;
}

// Adds a part of the current type, or checks a designator met before. Names are cut to 8
// characters, so two that differ only after that are one part here.
int ldaddref(const char* name, int preplaced) {
  const std::string ref = ldup(name).substr(0, 8);
  Ldptype* pt = ld.ptype;
  if (!pt) return -1;
  if (Ldrefnd* n = ldfndref(ref.c_str())) {
    Ldcomp* c = n->cmp;
    if (std::strcmp(c->type->name, pt->name) != 0) {
      lderror(ldlinepfx() + ldfmt("Reference designator %s was used on different part type.\n", ref.c_str()), 0);
    } else if (c->sheet) {
      if (c->sheet == ld.sheet) {
        lderror(ldlinepfx() + ldfmt("Reference designator %s is listed more than\n", ref.c_str()), 0);
        lderror(ldfmt("             once in sheet %s.\n", ld.sheet ? ld.sheet->name : ""), 0);
      } else {
        // The part moves to the current sheet, because ldaddpin takes the pins of a part that is
        // not preplaced only on the part's own sheet.
        c->sheet = ld.sheet;
        ldpcchk(c);
      }
    } else {
      c->sheet = ld.sheet;
      if (ld.pcl) {
        c->pcl = ld.pcl;
        ldconnpc(c);
      }
    }
    return 0;
  }
  Ldcomp c{};
  ldcpy(c.ref, sizeof c.ref, ref);
  c.sheet = ld.sheet;
  c.pcl = ld.pcl;
  c.type = pt;
  c.preplaced = static_cast<int16_t>(preplaced);
  ld.pool->comps.push_back(c);
  Ldcomp* cp = &ld.pool->comps.back();
  // Into the reference list after the greatest name below (names are unique).
  auto ix = pt->refidx.lower_bound(cp->ref);
  Ldcomp** at = ix == pt->refidx.begin() ? &pt->refs : &std::prev(ix)->second->next;
  cp->next = *at;
  *at = cp;
  pt->refidx.emplace_hint(ix, cp->ref, cp);
  if (!preplaced) pt->refcnt++;
  const size_t b = static_cast<size_t>(ldhash(cp->ref, LDREFTAB));
  ld.pool->refnds.push_back(Ldrefnd{{}, cp, ld.reftab[b]});
  Ldrefnd* rn = &ld.pool->refnds.back();
  ldcpy(rn->ref, sizeof rn->ref, cp->ref);
  ld.reftab[b] = rn;
  ld.refidx[rn->ref] = rn;
  ld.ncomps++;
  // Comes last, because ldaddpin finds the part through ld.refidx.
  ldconnpc(cp);
  return 0;
}

// The net is found or made first, so a refused name leaves the list as it was. The new pin goes
// behind ld.pctail, which keeps the order of entry.
int ldprecon(const char* pin, const char* net) {
  Ldpcpin rec{};
  ldcpy(rec.pin, sizeof rec.pin, pin);
  if (ldnetnam(net) != 0) return -1;
  rec.net = ld.net;
  ld.pool->pcpins.push_back(rec);
  Ldpcpin* p = &ld.pool->pcpins.back();
  if (ld.pctail) ld.pctail->next = p;
  else ld.pcl = p;
  ld.pctail = p;
  ld.pccnt++;
  ld.npcpins++;
  return 0;
}

int ldnetnam(const char* name) {
  const std::string up = ldup(name);
  Ldnet* n = ldfndnet(up.c_str());
  if (n && n->unnamed) {
    // A generated name is never taken over by a net of the user's.
    lderror(ldlinepfx() + ldfmt("Net name %s is already used by an unnamed net.\n", up.c_str()), 1);
    return -1;
  }
  // The net becomes the current one, also when it exists already, and ldnetsht then adds the
  // current sheet to it. After the error above ld.net is unchanged.
  ld.net = n ? n : ldnewnet(up, false);
  ldnetsht();
  return 0;
}

int ldunnet() {
  ld.uncnt++;
  // Both counts stay within three digits, so the names have a fixed width and no two pairs share
  // one: 2 and 4 give UN002004.
  if (ld.sheetcnt > 999 || ld.uncnt > 999) {
    lderror(ldlinepfx() + "Too many unnamed nets.\n", 1);
    return -1;
  }
  const std::string name =
      ldfmt("UN%03u%03u", static_cast<unsigned>(ld.sheetcnt), static_cast<unsigned>(ld.uncnt));
  if (ldfndnet(name.c_str())) {
    lderror(ldlinepfx() + ldfmt("Unnamed net %s is already used as a net name.\n", name.c_str()), 1);
    return -1;
  }
  ld.net = ldnewnet(name, true);
  ldnetsht();
  return 0;
}

// Joins a pin to its part and to the current net. The checks run before anything is stored, so a
// refused pin (-1) leaves both lists as they were.
int ldaddpin(int alpha, const char* pin, const char* ref, int frompc) {
  const std::string r = ldup(ref);
  Ldrefnd* n = ldfndref(r.c_str());
  if (!n) {
    lderror(ldlinepfx() + ldfmt("Invalid reference designator %s \n", r.c_str()), 0);
    return -1;
  }
  Ldcomp* c = n->cmp;
  if (c->sheet != ld.sheet && !c->preplaced) {
    lderror(ldfmt("** line %d : Illegal pin reference %s/%s \n", ldlineno(), r.c_str(), pin), 0);
    ldwrite(ld.log, ldfmt("             Reference designator %s not in PARTS section.\n", r.c_str()));
    return -1;
  }
  if (!frompc) {
    for (Ldpcpin* p = c->pcl; p; p = p->next) {
      if (std::strcmp(p->pin, pin) == 0) {
        lderror(ldlinepfx() + ldfmt("Pre-connected pin %s/%s is listed in net section.\n", r.c_str(), pin), 0);
        return -1;
      }
    }
  }
  for (Ldpin* p = c->pins; p; p = p->cnext) {
    if (std::strcmp(p->name, pin) == 0) {
      lderror(ldlinepfx() + ldfmt("Pin %s/%s of net %s already listed in net %s.\n", r.c_str(), pin,
                                  ld.net ? ld.net->name : "", p->net->name),
              0);
      return -1;
    }
  }
  Ldpin rec{};
  rec.alpha = static_cast<int16_t>(alpha);
  ldcpy(rec.name, sizeof rec.name, pin);
  rec.cmp = c;
  rec.net = ld.net;
  rec.sheet = ld.sheet;
  ld.pool->pins.push_back(rec);
  Ldpin* p = &ld.pool->pins.back();
  Ldpin** at = &c->pins;
  while (*at && !ldpingt(*at, p->name, alpha)) at = &(*at)->cnext;
  p->cnext = *at;
  *at = p;
  if (ld.net) {
    // By reference designator, then pin; the key orders as the pair does.
    const std::string key = std::string(c->ref) + '\0' + p->name;
    // The zero byte in the key sorts below other characters, so the pins of U1 come before those
    // of U10. Pins go by text here, 10 before 2, unlike in the part's own list.
    auto ix = ld.net->pinidx.lower_bound(key);
    Ldpin** nat = ix == ld.net->pinidx.begin() ? &ld.net->pins : &std::prev(ix)->second->nnext;
    p->nnext = *nat;
    *nat = p;
    ld.net->pinidx.emplace_hint(ix, key, p);
  }
  return 0;
}

// The name is tried as given; only when it is not found and has no drive or directory are the
// search paths tried. A file of the wrong format (-2) ends the search too and is reported below.
int ldlodbrd(const char* name) {
  std::string found = name;
  int ver = 0;
  int r = dmgetver(name, &ver);
  if (r == -1 && std::strpbrk(name, "\\:") == nullptr) {
    for (Ldpath* p = ld.paths; p; p = p->next) {
      const std::string cand = std::string(p->dir) + name;
      if (cand.size() > 40) {
        lderror(ldfmt("** Path name %s%s is too long.\n", p->dir, name), 0);
        continue;
      }
      const int q = dmgetver(cand.c_str(), &ver);
      if (q != -1) {
        found = cand;
        r = q;
        break;
      }
    }
  }
  if (r == -1) {
    lderror(ldfmt("** Starting data base %s is not found.\n", name), 1);
    return -1;
  }
  if (r == -2) {
    lderror(ldfmt("** %s format is not compatible.\n", found.c_str()), 1);
    return -1;
  }
  // Kept before the load, since lddelout spares a board saved under this name.
  std::snprintf(ld.startfile, sizeof ld.startfile, "%s", found.c_str());
  r = dmlodall(found.c_str());
  if (r != 0) {
    const char* f = r == -1   ? "** %s is not data base file.\n"
                    : r == -2 ? "** %s format is not compatible.\n"
                    : r == -3 ? "** %s data base size not compatible.\n"
                              : "** Error condition detected when loading %s.\n";
    lderror(ldfmt(f, found.c_str()), 1);
    return -1;
  }
  // Clears ld.ok but returns 0, so the caller goes on while the reports and the board are held
  // back at the end.
  if (ldprepdb() != 0) ld.ok = 0;
  return 0;
}

// After this ld.ptype and ld.net are the heads of complete lists, no longer the current entries,
// and names cannot be looked up any more. A second call does nothing.
int ldflatn() {
  if (ld.flat || ld.typtab.empty()) return 0;
  ld.reftab.clear();
  ld.reftab.shrink_to_fit();
  ld.refidx.clear();
  ld.typidx.clear();
  ld.netidx.clear();
  Ldptype* thead = nullptr;
  Ldptype** tt = &thead;
  // tt stays on the last empty next, which the following bucket's head fills; within a bucket the
  // newest type comes first.
  for (Ldptype* b : ld.typtab) {
    if (!b) continue;
    *tt = b;
    while (*tt) tt = &(*tt)->next;
  }
  ld.ptype = thead;
  ld.typtab.clear();
  ld.typtab.shrink_to_fit();
  Ldnet* nhead = nullptr;
  Ldnet** nt = &nhead;
  for (Ldnet* b : ld.nettab) {
    if (!b) continue;
    *nt = b;
    while (*nt) nt = &(*nt)->next;
  }
  ld.net = nhead;
  ld.nettab.clear();
  ld.nettab.shrink_to_fit();
  ld.flat = true;
  return 0;
}

int ldfreepc() {
  // The pre-connected records stay in the pool until the end of the pass:
  // components of the board update still name their lists.
  return 0;
}

int ldfreall() {
  // Frees the records in one go, so the pointers into the pool have to be cleared with it.
  delete ld.pool;
  ld.pool = nullptr;
  ld.preplaced.clear();
  ld.sheet = nullptr;
  ld.net = nullptr;
  ld.ptype = nullptr;
  ld.pcl = ld.pctail = nullptr;
  ld.paths = ld.dirs = ld.curdir = nullptr;
  ld.reftab.clear();
  ld.typtab.clear();
  ld.nettab.clear();
  ld.refidx.clear();
  ld.typidx.clear();
  ld.netidx.clear();
  return 0;
}

int ldsave(const char* name) { return dmsavall(name); }

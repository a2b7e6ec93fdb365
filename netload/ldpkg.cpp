// The database update of the packaged board: every part type of the net
// list is found (its directory, the PATH directories, the part libraries)
// and placed once, copied for its further references and each copy named;
// the pins of the net list are mapped onto the placed pins by name; every
// net becomes a database net with its pins.
//
// Net pins find their components through an index of the board's reference
// designators made once, in the board's record order, so that the messages
// are those of a walk of the components in that order.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/partlib.h"
#include "boarddb/query.h"
#include "boarddb/records.h"
#include "console/sys/sys.h"
#include "netload/dovri.h"
#include "netload/ldupd.h"

namespace {

// Brings the compiled net list into the database in two passes, parts before nets. In the first,
// each part type is placed or found on the board, and ldalpins or ldnumpin replaces every pin's
// alpha, until then a mark for number or name, by the pin's place in the component's pin walk. In
// the second, ldputnet finds components by the designators now on the board, steps to that place
// and links the pin. Components and nets are kept by record number and fetched again after calls
// that may touch other records. Bad pin names are collected over the types, while other failures
// end the work at once.
int16_t ldcmpidx(const Cmprec* c) { return static_cast<int16_t>(c->selfidx & 0x7fff); }

// Clears bits 0x02 and 0x04 and leaves the others, so 0x07 becomes 0x01. ldlodprt does this before
// it makes copies, and ldputnet later sets 0x02 on the pins it links.
void ldclrflg(Cmprec* cmp) {
  int16_t pi = 0;
  Pinrec* pin = nullptr;
  for (int r = dm1stpin(4, cmp, nullptr, &pi, &pin); r == 0; r = dmnxtpin(4, cmp, nullptr, &pi, &pin)) {
    pin->pinflags = static_cast<uint8_t>(pin->pinflags & ~0x06);
    dmdirpin(pi);
  }
}

int ldpincnt(const Cmprec* cmp) {
  int n = 0;
  int16_t pi = 0;
  Pinrec* pin = nullptr;
  for (int r = dm1stpin(4, cmp, nullptr, &pi, &pin); r == 0; r = dmnxtpin(4, cmp, nullptr, &pi, &pin)) n++;
  return n;
}

// The reference designator's name item: a PEREFDES element with the text
// packed four characters a word, first character in the high byte.
int ldrefatt(Cmprec* cmp, const char* ref) {
  std::string text;
  for (const char* p = ref; *p && *p != ' '; p++) text += *p;
  Dmptnode* list = nullptr;
  int r = ldpushel(&list, static_cast<int16_t>(0x8098), 0);
  if (r == 0) r = ldpushel(&list, 0, 0);
  if (r == 0) r = ldpushel(&list, 0, 0);
  // Counts the three pairs already pushed; dmptcnam is given the total together with the list.
  int n = 3;
  // The upper limit includes the length itself, so that a zero always follows the text. "U12"
  // gives the single pair 0x5531, 0x3200, while "IC10" fills one pair and gets a second of zeros.
  for (size_t i = 0; r == 0 && i <= text.size(); i += 4) {
    if (i == text.size() && text.size() % 4 != 0) break;
    auto ch = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    r = ldpushel(&list, static_cast<int16_t>(ch(i) << 8 | ch(i + 1)), static_cast<int16_t>(ch(i + 2) << 8 | ch(i + 3)));
    n++;
  }
  if (r == 0) r = dmptcnam(cmp, 126, n, list);
  dmfrepts(&list);
  return r;
}

// Pins of the part type's components by number (a part without names).
int ldnumpin(Ldptype* t) {
  int res = 0;
  for (Ldcomp* c = t->refs; c; c = c->next) {
    for (Ldpin* p = c->pins; p; p = p->cnext) {
      // A nonzero alpha marks a pin given by name, which a part without names cannot resolve. The
      // loop goes on after it, so all such pins are reported before -1 is returned.
      if (p->alpha != 0) {
        lderror(ldfmt("** Illegal pin reference %s/%s. No such pin in part %s\n", c->ref, p->name, c->ref), 0);
        res = -1;
      } else {
        p->alpha = static_cast<int16_t>(std::atoi(p->name));
      }
    }
  }
  return res;
}

// Returns 0 when every pin was resolved, -1 when some pin names were refused and reported, and -99
// when the definition could not be used. Callers go on to other part types after -1 but stop at
// -99.
int ldalpins(Ldptype* t, Cmprec* cmp) {
  // The parameter block of the part's definition.
  int layer = 0, count = 0;
  Pelword* words = nullptr;
  std::vector<Pelword> names;
  bool found = false;
  int r = dm1sppic(17, cmp, -1, &layer, &count, &words);
  while (r == 0 && !found) {
    for (int i = 0; i < count && !found; i++) {
      if (words[i].first != PECPARM) continue;
      found = true;
      // The names are the words between the parameter opcode and the next opcode or the end of the
      // block.
      for (int k = i + 1; k < count && !dmisopc(words[k].first); k++) names.push_back(words[k]);
    }
    if (!found) r = dmnxppic(17, cmp, -1, &layer, &count, &words);
  }
  // Only -99 is a read failure; another nonzero result means that the blocks ran out, and the pins
  // are then taken as numbers.
  if (r == -99) {
    lderror(ldfmt("** Failed to get the component parameter block of %s\n", t->name), 0);
    return -99;
  }
  if (!found) return ldnumpin(t);
  // The names are matched to pins by position alone, so the block must cover them all: 14 pins
  // need at least 28 words.
  const int npins = ldpincnt(cmp);
  // One name of 8 bytes (two words) per pin; a shorter element is refused.
  if (npins == 0 || static_cast<int>(names.size()) < 2 * npins) {
    lderror(ldfmt("** Failed to get alphanumeric pin numbers of %s\n", t->name), 0);
    return -99;
  }
  std::unordered_map<std::string, int> hash;
  for (int i = 0; i < npins; i++) {
    char b[9] = {};
    for (int h = 0; h < 2; h++) {
      const Pelword w = names[static_cast<size_t>(2 * i + h)];
      // The low byte comes first here, the reverse of the packing in ldrefatt: 0x3141 gives "A1".
      b[4 * h] = static_cast<char>(w.first & 0xff);
      b[4 * h + 1] = static_cast<char>((w.first >> 8) & 0xff);
      b[4 * h + 2] = static_cast<char>(w.second & 0xff);
      b[4 * h + 3] = static_cast<char>((w.second >> 8) & 0xff);
    }
    // Leaves at most 7 characters, the same limit that the parser sets for a pin name.
    b[7] = '\0';
    std::string name = b;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) {
      lderror(ldfmt("** Failed to get alphanumeric pin numbers of %s\n", t->name), 0);
      return -99;
    }
    hash[name] = i + 1;  // a later equal name wins, as the newest node of a bucket does
  }
  int res = 0;
  // One component of the type is enough to resolve the pins of all its references, since they
  // share the definition.
  for (Ldcomp* c = t->refs; c; c = c->next) {
    for (Ldpin* p = c->pins; p; p = p->cnext) {
      const auto it = hash.find(p->name);
      if (it == hash.end()) {
        lderror(ldfmt("** Illegal pin reference %s/%s. No such pin in part %s\n", c->ref, p->name, c->ref), 0);
        res = -1;
      } else {
        p->alpha = static_cast<int16_t>(it->second);
      }
    }
  }
  return res;
}

// Places the part once and duplicates it until there is one component for each new reference. A
// pin error, reported through err, still returns 0 so that the search can go on to the next type.
int ldlodprt(const std::string& path, Ldptype* t, bool* err, const char* library) {
  Cmprec* cmp = nullptr;
  int r = dmplcprt(library, path.c_str(), DMPLCNORM, 100, 100, &cmp);
  if (r != 0 || !cmp) {
    lderror(ldfmt("** Error in part file %s\n", path.c_str()), 0);
    return r != 0 ? r : -99;
  }
  const int16_t first = ldcmpidx(cmp);
  t->dbcmp = first;
  r = ldalpins(t, cmp);
  if (r == -1) *err = true;
  else if (r != 0) return -99;
  // err also holds errors of earlier types. Once it is set, later parts are still placed and their
  // pins checked, but no copies or designators are made, because ldfndprt will fail in the end.
  if (*err) return 0;
  if (dmgetcmp(first, &cmp) != 0) return -99;
  ldclrflg(cmp);
  Ldcomp* next = t->refs;
  // Yields the references in list order without the preplaced ones, which already have a
  // component, and null when none is left.
  auto nextref = [&]() -> Ldcomp* {
    while (next && next->preplaced) next = next->next;
    Ldcomp* c = next;
    if (next) next = next->next;
    return c;
  };
  // The copies take the first names and the placed original takes the last. With references A, B
  // and C, two copies become A and B and the original becomes C. If refcnt exceeds the references
  // that are not preplaced, nextref gives null and the load fails.
  for (int k = 1; k < t->refcnt; k++) {
    int16_t copy = -1;
    if (dmdupcmp(first, &copy) != 0) {
      lderror("** Too many parts in netlist.\n", 0);
      return -99;
    }
    Cmprec* cc = nullptr;
    Ldcomp* c = nextref();
    if (dmgetcmp(copy, &cc) != 0 || !c || ldrefatt(cc, c->ref) != 0) return -99;
  }
  Ldcomp* c = nextref();
  if (dmgetcmp(first, &cmp) != 0 || !c || ldrefatt(cmp, c->ref) != 0) return -99;
  return 0;
}

// Serves types with no new references, whose components are on the board already. The first
// component with the type's external name supplies the pin names; nothing is placed.
int ldbrdtyp(Ldptype* t, bool* err) {
  Cmprec* cmp = nullptr;
  for (int r = dm1stcmp(&cmp); r == 0; r = dmnxtcmp(&cmp)) {
    char name[LDNAMSZ];
    const int q = dmgexnam(cmp, name, sizeof name);
    if (q == -99) {
      lderror("** Dmgexnam fuction failed.\n", 0);
      return -99;
    }
    if (q != 0 || std::strcmp(name, t->name) != 0) continue;
    const int a = ldalpins(t, cmp);
    if (a == -1) *err = true;
    return a == -1 ? 0 : a;
  }
  lderror(ldfmt("** Part %s not found in data base.\n", t->name), 0);
  return -99;
}

// The part's name in a library's directory: its file name without extension.
std::string ldlibnam(const char* file) {
  std::string s = file;
  const size_t dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(0, dot);
}

int ldfndprt() {
  const std::string libs = std::string(ld.libline[0]) + ld.libline[1] + ld.libline[2];
  std::vector<const Ldpath*> order;  // PATH entries in net-list order
  for (const Ldpath* p = ld.paths; p; p = p->next) order.insert(order.begin(), p);
  std::string dirs;
  for (const Ldpath* p : order) dirs += std::string(p->dir) + ";";
  Dmlibnod* list = nullptr;
  if (!libs.empty()) dmliblst(libs.c_str(), dirs.c_str(), 1, &list);
  bool err = false;
  int res = 0;
  for (Ldptype* t = ld.ptype; t && res == 0; t = t->next) {
    ldesc();
    if (t->refcnt == 0) {
      res = ldbrdtyp(t, &err);
      continue;
    }
    std::string file = std::string(t->dir ? t->dir->dir : "") + t->name;
    bool have = syexists(file.c_str()) == 1;
    // Only a part in the current directory is looked for along the paths; one given with a
    // directory of its own is tried there and then in the libraries.
    if (!have && t->dir == ld.curdir) {
      for (const Ldpath* p = ld.paths; p && !have; p = p->next) {
        const std::string cand = std::string(p->dir) + t->name;
        if (cand.size() > 40) {
          lderror(ldfmt("** Path name %s is too long.\n", cand.c_str()), 0);
          continue;
        }
        if (syexists(cand.c_str()) == 1) {
          file = cand;
          have = true;
        } else if (cand.size() < 40 && !std::string(p->dir).empty() && std::string(p->dir).back() != '\\') {
          // A PATH entry may lack its final backslash: "C:\LIB" first gives "C:\LIB7400.PRT", then
          // "C:\LIB\7400.PRT". The test for fewer than 40 characters leaves room for the added
          // one.
          const std::string alt = std::string(p->dir) + "\\" + t->name;
          if (syexists(alt.c_str()) == 1) {
            file = alt;
            have = true;
          }
        }
      }
    }
    if (have) {
      res = ldlodprt(file, t, &err, "");
      continue;
    }
    std::string part = ldlibnam(t->name);
    const char* lib = nullptr;
    if (list && dmlibprt(list, part.data(), &lib) == 0 && lib) {
      res = ldlodprt(part, t, &err, lib);
      continue;
    }
    lderror(ldfmt("** Part %s is not found.\n", t->name), 0);
    res = -99;
  }
  dmfrelst(list);
  if (res != 0) return res;
  // Pin errors count only here, after every type had its turn, so one run reports them all.
  return err ? -99 : 0;
}

// The board's components by reference designator, in record order.
struct Ldrefpos {
  int16_t idx;  // record number
  int pos;      // place in the walk
};

int ldputnet() {
  std::unordered_map<std::string, Ldrefpos> byref;
  int unnamed = -1;           // first component without a reference designator
  int16_t ux = 0, uy = 0;     // and its first corner
  Cmprec* cmp = nullptr;
  int pos = 0;
  for (int r = dm1stcmp(&cmp); r == 0; r = dmnxtcmp(&cmp), pos++) {
    char ref[LDNAMSZ];
    if (dmgacnam(cmp, ref, sizeof ref) != 0) {
      if (unnamed < 0) {
        unnamed = pos;
        ux = cmp->cmpx1;
        uy = cmp->cmpy1;
      }
      continue;
    }
    // emplace keeps the first entry of a repeated designator, as a walk that stops at the first
    // match would.
    byref.emplace(ref, Ldrefpos{ldcmpidx(cmp), pos});
  }
  for (Ldnet* n = ld.net; n; n = n->next) {
    ldesc();
    Netrec* net = nullptr;
    if (dmnewnet(&net) != 0 || !net) {
      lderror("** Too many nets in netlist.\n", 0);
      return -99;
    }
    const int16_t netidx = static_cast<int16_t>(net->selfidx & 0x7fff);
    char buf[9];
    dmcpynam(buf, n->name, 9);
    std::memcpy(net->netname, buf, 8);
    net->netres8 = static_cast<uint8_t>(buf[8]);
    net->xmin = 0;
    for (Ldpin* p = n->pins; p; p = p->nnext) {
      const auto it = byref.find(p->cmp->ref);
      // A walk would meet the unnamed component before any later match. With the unnamed one at
      // place 3, a designator found at 5 or not at all gives this message, while one found at 1 is
      // accepted.
      if (unnamed >= 0 && (it == byref.end() || it->second.pos > unnamed)) {
        lderror(ldfmt("** Pre-placed part at (%d,%d) has no reference designator.\n", ux, uy), 0);
        return -99;
      }
      if (it == byref.end()) {
        lderror(ldfmt("** Component %s not found in data base.\n", p->cmp->ref), 0);
        return -99;
      }
      Cmprec* c = nullptr;
      if (dmgetcmp(it->second.idx, &c) != 0) return -99;
      int16_t pi = -1;
      Pinrec* pin = nullptr;
      int k = 1;
      int r = dm1stpin(4, c, nullptr, &pi, &pin);
      // Places count from 1, so alpha 3 takes two steps past the first pin. A number beyond the
      // last pin ends the walk with r nonzero, and "0" is caught by the test below; ldnumpin
      // checks neither.
      while (r == 0 && k < p->alpha) {
        r = dmnxtpin(4, c, nullptr, &pi, &pin);
        k++;
      }
      if (r != 0 || p->alpha < 1) {
        lderror(ldfmt("** Illegal pin reference %s/%s. No such pin in part %s\n", p->cmp->ref, p->name,
                      p->cmp->ref),
                0);
        return -99;
      }
      // The net is fetched again by number, because component and pin records were read since it
      // was made or last used.
      if (dmgetnet(netidx, &net) != 0 || dmlnkpin(net, pi) != 0) {
        lderror(ldfmt("** Failed to add pin %s/%s to net %s.\n", p->cmp->ref, p->name, n->name), 0);
        return -99;
      }
      if (dmgetpin(pi, &pin) == 0) {
        // Marks the pin as linked: 0x02 is set and 0x04 cleared, so 0x05 becomes 0x03.
        pin->pinflags = static_cast<uint8_t>((pin->pinflags & ~0x04) | 0x02);
        dmdirpin(pi);
      }
    }
  }
  return 0;
}

}  // namespace

// The order is fixed: ldputnet needs the designators written and the pin places worked out by
// ldfndprt.
int ldupddb() {
  if (ldfndprt() != 0) {
    ldmsg("** Failed to enter components to data base ", 0);
    return -99;
  }
  if (ldputnet() != 0) {
    ldmsg("** Failed to enter nets to data base ", 0);
    return -99;
  }
  return 0;
}

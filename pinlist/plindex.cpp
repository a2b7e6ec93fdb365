// Indexes beside the translator's lists. The part hash's buckets, a part's
// instances, an instance's pins, the signal lists and the part-pin cache
// keep their order (which fixes the order of the interchange text and the
// alias list); what is looked up by name in them is found through a hash
// map instead of a walk, so a translation's time grows with the pin list,
// not with its square. Each map names exactly the first element a walk of
// its list would find.
#include <cstring>
#include <string>
#include <unordered_map>

#include "pinlist/solvik.h"

namespace {

// The key of a name within one owner (a part, an instance): the owner's
// address, then the name.
std::string plkey(const void* owner, const char* name) {
  std::string k(reinterpret_cast<const char*>(&owner), sizeof owner);
  k += name;
  return k;
}

struct Plindex {
  std::unordered_map<std::string, Plpart*> parts;  // symbol -> newest entry
  std::unordered_map<std::string, Plinst*> insts;  // part, designator -> instance
  std::unordered_map<std::string, Plpin*> pins;    // instance, pin name -> pin
};
Plindex& plidx() {
  static Plindex* x = new Plindex;  // kept for exit hooks that free the tables
  return *x;
}

}  // namespace

void plidxprt(Plpart* part) { plidx().parts[part->sym] = part; }

Plpart* plprtfnd(const char* sym) {
  const auto it = plidx().parts.find(sym);
  return it == plidx().parts.end() ? nullptr : it->second;
}

void plidxins(const Plpart* part, Plinst* inst) { plidx().insts.emplace(plkey(part, inst->ref), inst); }

Plinst* plinsfnd(const Plpart* part, const char* ref) {
  const auto it = plidx().insts.find(plkey(part, ref));
  return it == plidx().insts.end() ? nullptr : it->second;
}

void plunxins(const Plpart* part, const Plinst* inst) {
  plidx().insts.erase(plkey(part, inst->ref));
  for (const Plpin* p = inst->first; p; p = p->next) plidx().pins.erase(plkey(inst, p->name));
}

void plidxpin(const Plinst* inst, Plpin* pin) { plidx().pins.emplace(plkey(inst, pin->name), pin); }

Plpin* plpinfnd(const Plinst* inst, const char* name) {
  const auto it = plidx().pins.find(plkey(inst, name));
  return it == plidx().pins.end() ? nullptr : it->second;
}

void plidxclr() {
  Plindex& x = plidx();
  x.parts.clear();
  x.insts.clear();
  x.pins.clear();
}

// A dump of the open database as the query routines see it, one line per
// record or block, for comparing two databases record by record and block
// by block: every live component with its box, flags, definition and pins,
// the blocks of its items, name and definition pictures and parameters, every
// live net with its pins and pictures, and the board tables. Indices of
// components, definitions, nets and pins appear as they are; item and block
// handles do not (they depend on how the blocks came to be).
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "boarddb/records.h"
#include "support/fixwriter.h"

namespace dbtest {

inline std::string words(const Pelword* w, int n) {
  std::string s;
  char b[32];
  for (int i = 0; i < n; i++) {
    std::snprintf(b, sizeof b, " %d,%d", w[i].first, w[i].second);
    s += b;
  }
  return s;
}

// Blocks of a picture walk: "tag layer L: words".
template <class First, class Next>
void dumpwalk(std::vector<std::string>& out, const std::string& tag, First first, Next next, bool sorted = false) {
  std::vector<std::string> lines;
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  int rc = first(&layer, &count, &w);
  int guard = 0;
  while (rc == 0 && guard++ < 100000) {
    lines.push_back(tag + " layer " + std::to_string(layer) + ":" + words(w, count));
    rc = next(&layer, &count, &w);
  }
  if (rc != -1) lines.push_back(tag + " walk ended with " + std::to_string(rc));
  if (sorted) std::sort(lines.begin(), lines.end());
  out.insert(out.end(), lines.begin(), lines.end());
}

inline std::vector<std::string> dumpdb() {
  std::vector<std::string> out;
  const int prev = dmsetmod(1);
  char b[512];
  for (int off : {DBCCMPS, DBCDEFS, DBCITEMS, DBCNETS, DBCPINS})
    out.push_back("count " + std::to_string(off) + " = " + std::to_string(dbcget(off)));
  for (int i = 0; i < dmtctl[DMCMP].used; i++) {
    Cmprec* c = nullptr;
    if (dmgetcmp(i, &c) != 0) continue;
    std::snprintf(b, sizeof b, "cmp %d def %d box %d %d %d %d flags %d orient %d", i, c->cmpdef, c->cmpx1, c->cmpy1,
                  c->cmpx2, c->cmpy2, c->cmpflags, c->orient);
    out.push_back(b);
    char name[64];
    if (dmgacnam(c, name, sizeof name) == 0) out.push_back(std::string("  refdes ") + name);
    int16_t pi = -1;
    Pinrec* p = nullptr;
    for (int rc = dm1stpin(DMSELCMP, c, nullptr, &pi, &p); rc == 0; rc = dmnxtpin(DMSELCMP, c, nullptr, &pi, &p)) {
      std::snprintf(b, sizeof b, "  pin %d '%.8s' %d %d flags %d type %d layer %d net %d", pi, p->pinname, p->pinx,
                    p->piny, p->pinflags, p->pintype, p->pinlayer, p->pinnet);
      out.push_back(b);
    }
    dumpwalk(
        out, "  item", [&](int* l, int* n, Pelword** w) { return dm1sppic(6, c, DMDIRALL, l, n, w); },
        [&](int* l, int* n, Pelword** w) { return dmnxppic(6, c, DMDIRALL, l, n, w); });
    if (c->cmpdef < 0) continue;
    Defrec* d = nullptr;
    if (dmgetdef(c->cmpdef, &d) != 0) {
      out.push_back("  definition cannot be fetched");
      continue;
    }
    std::snprintf(b, sizeof b, "  def attr %d scale %d %d flags %d kind %d origin %d %d", d->defattr, d->xscale,
                  d->yscale, d->defflags, d->defkind, d->originx, d->originy);
    out.push_back(b);
    if (dmgexnam(c, name, sizeof name) == 0 && i != 0) out.push_back(std::string("  defname ") + name);
    for (int kind : {9, 10, 18})
      dumpwalk(
          out, "  pic " + std::to_string(kind),
          [&](int* l, int* n, Pelword** w) { return dm1scpic(kind, c, DMDIRALL, l, n, w); },
          [&](int* l, int* n, Pelword** w) { return dmnxcpic(kind, c, DMDIRALL, l, n, w); });
    // The board tables' blocks may come in either order.
    dumpwalk(
        out, "  parm", [&](int* l, int* n, Pelword** w) { return dm1sppic(17, c, DMDIRALL, l, n, w); },
        [&](int* l, int* n, Pelword** w) { return dmnxppic(17, c, DMDIRALL, l, n, w); }, i == 0);
  }
  Netrec* n = nullptr;
  for (int rc = dm1stnet(&n); rc == 0; rc = dmnxtnet(&n)) {
    std::snprintf(b, sizeof b, "net %d '%.8s' %d %d %d %d", n->selfidx, n->netname, n->xmin, n->ymin, n->xmax,
                  n->ymax);
    out.push_back(b);
    const Netrec net = *n;
    int16_t pi = -1;
    Pinrec* p = nullptr;
    for (int r = dm1stpin(DMSELNET, nullptr, &net, &pi, &p); r == 0; r = dmnxtpin(DMSELNET, nullptr, &net, &pi, &p))
      out.push_back("  pin " + std::to_string(pi));
    dumpwalk(
        out, "  pic", [&](int* l, int* c, Pelword** w) { return dm1snpic(&net, DMDIRALL, l, c, w); },
        [&](int* l, int* c, Pelword** w) { return dmnxnpic(&net, DMDIRALL, l, c, w); });
  }
  for (int i = 0; i < dmsstsiz; i++)
    if (Ssymtabl[i][0] || Ssymtabl[i][1] || Ssymtabl[i][2] || Ssymtabl[i][3]) {
      std::snprintf(b, sizeof b, "sst %d: %d %d %d %d", i, Ssymtabl[i][0], Ssymtabl[i][1], Ssymtabl[i][2],
                    Ssymtabl[i][3]);
      out.push_back(b);
    }
  for (int i = 0; i < DMLAYERS; i++) {
    std::snprintf(b, sizeof b, "layer %d '%.7s' %d %d pair %d %d", i, laytab[i].layname, laytab[i].laycolor,
                  laytab[i].layclass, laypair[i].partner, laypair[i].signal);
    out.push_back(b);
  }
  std::string parms = "parms";
  for (int i = 0; i < DBPRMSIZ; i += 2) parms += " " + std::to_string(dbpget(i));
  out.push_back(parms);
  dmsetmod(prev);
  return out;
}

// The first line where two dumps differ, for failure messages.
inline std::string dumpdiff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); i++) {
    const std::string x = i < a.size() ? a[i] : "<end>", y = i < b.size() ? b[i] : "<end>";
    if (x != y) return "line " + std::to_string(i) + ":\n  got  " + x + "\n  want " + y;
  }
  return "";
}

// The data words of the blocks of a definition walk, one vector a block.
inline std::vector<std::vector<Pelword>> defpics(Cmprec* c, int kind) {
  std::vector<std::vector<Pelword>> out;
  int layer = 0, n = 0;
  Pelword* w = nullptr;
  for (int rc = dm1scpic(kind, c, DMDIRALL, &layer, &n, &w); rc == 0; rc = dmnxcpic(kind, c, DMDIRALL, &layer, &n, &w))
    out.emplace_back(w, w + n);
  return out;
}

// Fixture-writer words as element words.
inline std::vector<Pelword> pws(const std::vector<Fixword>& f) {
  std::vector<Pelword> out;
  for (const Fixword& w : f) out.push_back(Pelword{w.a, w.b});
  return out;
}

}  // namespace dbtest

// The starting board of the BOARD line, prepared as soon as it is loaded:
// its components enter the compile tables as preplaced parts, each gets a
// FIXED attribute item, nets it already has are deleted (after asking, in a
// menu run), and the net-list loader's bits of every pin flag are cleared.
#include <cstdio>
#include <string>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/query.h"
#include "boarddb/records.h"
#include "console/driver/driver.h"
#include "console/screen/optmenu.h"
#include "console/screen/startup.h"
#include "netload/dovri.h"
#include "netload/ldupd.h"

namespace {

// Turns the components of a loaded board into entries of the compile tables, so that later stages
// can treat them like parts of the net list. ldprepdb first gathers the record numbers, then takes
// each component through ldprepl for the tables and ldfixatt for its attribute item. Nets are
// dealt with after that, and pin flags last. Every step returns 0 or -99, and the first -99 ends
// the preparation.
int ldprepl(Cmprec* cmp) {
  char ref[LDNAMSZ];
  char part[LDNAMSZ];
  int r = dmgacnam(cmp, ref, sizeof ref);
  if (r == -1) {
    lderror(ldfmt("** Pre-placed part at (%d,%d) has no reference designator.\n", cmp->cmpx1, cmp->cmpy1), 0);
    return -99;
  }
  if (r != 0) {
    lderror("** Dmgacnam function failed.\n", 1);
    return -99;
  }
  r = dmgexnam(cmp, part, sizeof part);
  if (r == -1) {
    lderror(ldfmt("** Found component without external name in %s.\n", ld.startdb), 0);
    return -99;
  }
  if (r != 0) {
    lderror("** Dmgexnam fuction failed.\n", 1);
    return -99;
  }
  // ldaction clears the same fields before it calls ldaddtyp for a PARTS entry, so a preplaced
  // part also starts with an empty list.
  ld.pcl = ld.pctail = nullptr;
  ld.pccnt = 0;
  ldaddtyp(part, 1);
  ldaddref(ref, 1);
  if (!ld.ok) return -99;
  ld.preplaced.insert(ld.preplaced.begin(), cmp->selfidx);
  return 0;
}

}  // namespace

int ldpushel(Dmptnode** list, int half1, int half2) { return dmaddpt(list, half1, half2) == 0 ? 0 : -99; }

int ldfixatt(Cmprec* cmp) {
  Dmptnode* list = nullptr;
  const int words[6][2] = {{0x810C, 0x0000}, {0x4649, 0x5845}, {0x4400, 0x0000},
                           {50, 50},         {0x3200, 0x1B00}, {0x3100, 0x0000}};
  int r = 0;
  // After a failed push the remaining pairs are skipped and r keeps the failure. The list is freed
  // on either path, because some pairs may already be in it.
  for (const auto& w : words)
    if (r == 0) r = ldpushel(&list, static_cast<int16_t>(w[0]), static_cast<int16_t>(w[1]));
  if (r == 0) r = dmnewpic(6, cmp, 6, list, 126);
  dmfrepts(&list);
  return r;
}

int ldprepdb() {
  // The components first: the attribute items are added after the walk.
  std::vector<int16_t> comps;
  Cmprec* cmp = nullptr;
  for (int r = dm1stcmp(&cmp); r == 0; r = dmnxtcmp(&cmp)) comps.push_back(cmp->selfidx);
  for (int16_t idx : comps) {
    if (dmgetcmp(idx, &cmp) != 0) return -99;
    if (ldprepl(cmp) != 0) return -99;
    // Fetched again by number, so that ldfixatt does not depend on a pointer obtained before the
    // calls made in ldprepl.
    if (dmgetcmp(idx, &cmp) != 0) return -99;
    if (ldfixatt(cmp) != 0) return -99;
  }
  Netrec* net = nullptr;
  if (dm1stnet(&net) == 0) {
    bool yes = true;
    if (ld.mode == LDMENU) {
      ldrowmsg("** Error detected ...", ld.row1);
      ldrowmsg("", ld.row2);
      uiopadd("No");
      uiopadd("Yes");
      // Index 0 is "No", so the nets go only if the selection sets 1. Outside menu mode yes stays
      // true and nothing is asked.
      int16_t idx = 0;
      tssetcur(ld.row2, 0);
      uiselect(ldfmt("%s already has nets! Delete nets and continue: ", ld.startdb).c_str(), "option", "%-5s",
               &idx);
      ldrowmsg("", ld.row1);
      yes = idx == 1;
    } else {
      ldmsgall(ldfmt("\n** %s already has nets! Nets are deleted.\n", ld.startdb));
    }
    if (!yes) return -99;
    if (ld.mode == LDMENU) {
      ldrowmsg("", ld.row2);
      ldrowmsg("", ld.row1);
      tssetcur(ld.lastrow, 0);
      tsclreol();
      uihltext("Press ^ESC^ to abort", ld.lastrow, -1, 0, 2);
    }
    // Each round asks for the first net again, since the record just deleted cannot serve to step
    // onward.
    for (int r = dm1stnet(&net); r == 0; r = dm1stnet(&net)) {
      if (dmdelnet(net) != 0) {
        ldrowmsg("", ld.row1);
        ldrowmsg("** Dmdelnet function failed.", ld.row2);
        return -99;
      }
    }
  }
  for (int16_t idx : comps) {
    if (dmgetcmp(idx, &cmp) != 0) return -99;
    int16_t pi = 0;
    Pinrec* pin = nullptr;
    for (int r = dm1stpin(4, cmp, nullptr, &pi, &pin); r == 0; r = dmnxtpin(4, cmp, nullptr, &pi, &pin))
    {
      pin->pinflags = static_cast<uint8_t>(pin->pinflags & ~0x06);
      dmdirpin(pi);
    }
  }
  return 0;
}

// The rules-set editor ("Edit Design Rules") and the check-pass editor
// ("Edit Check Passes"): list screens of names, one row per entry and an
// empty row for a new one, and the detail screens of one entry. Changes go
// into the lists in place; a modified list is offered for saving on leaving.
#include "checker/dcedit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "checker/rules.h"
#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "console/sys/sys.h"

namespace {

const char RULFILE[] = "kravo.rul";
const char CFGFILE[] = "kravo.cfg";

enum : int {
  DCROWS = 15,    // rows of a list screen
  DCLAYROWS = 10, // layer rows of the pass view
};
// What one visit of a list screen asks for.
enum Visit : int { V_LEAVE, V_REDRAW, V_OPEN };

int rlmod;  // the rules sets were modified during this visit of the editor
int psmod;  // the passes were modified

int16_t thirdrow() { return int16_t(dvlstrow() - 1); }
void clearlast() { tsclrrgn(dvlstrow(), 0, dvlstrow(), 79); }
void clearthird() { tsclrrgn(thirdrow(), 0, thirdrow(), 79); }

void copyname(char* dst, size_t size, const char* src) {
  systrncp(dst, src, size - 1);
  dst[size - 1] = 0;
}

// The save question on leaving an editor; 1 when answered yes, with "Yes"
// shown over the answer.
int asksave(int16_t col, const char* question) {
  const int yes = dcaskyes(col, question);
  if (yes) dcputat(thirdrow(), int16_t(col + std::strlen(question)), "Yes", uiattr.normal);
  return yes;
}

// ---- rules sets ----------------------------------------------------------------

const char* const rllabels[RL_COUNT] = {
    "Round pad size",     "Nonround pad size ",      "Via size",
    "Trace width",        "Pad to pad spacing",      "Pad to trace spacing",
    "Trace to trace spacing", "Pad to board edge spacing", "Trace to board edge spacing",
};

void dcrshead() {
  dctitle(28, "Design Rules");
  tssetcur(3, 26);
  tsputstr("Edit Design Rules Set: ");
  tssetatr(uiattr.normal);
}

int rowcount(int entries) { return entries + 1 < DCROWS ? entries + 1 : DCROWS; }

void dcrsdraw() {
  dcrshead();
  int i = 0;
  for (const Rulesset* rs = dcrslist.first; rs && i < DCROWS; rs = rs->next, ++i)
    dcputat(int16_t(5 + i), 30, rs->name, uiattr.normal);
}

// The value as shown in the set's unit.
double shownval(const Rulesset* rs, int i) { return rs->rules[i] / (rs->unitflg ? 100.0 : 1000.0); }
const char* unitfmt(const Rulesset* rs) { return rs->unitflg ? "%5.2f" : "%5.3f"; }

void showval(const Rulesset* rs, int i) {
  char v[32] = "-----";
  if (rs->rules[i] != 0) std::snprintf(v, sizeof v, unitfmt(rs), shownval(rs, i));
  char cell[40];
  std::snprintf(cell, sizeof cell, "%-8s", v);
  dcputat(int16_t(5 + i), 60, cell, uiattr.normal);
}

void showunit(const Rulesset* rs) {
  dcputat(16, 50, rs->unitflg ? "Units: MM    " : "Units: Inches", uiattr.normal);
}

void dcrsvals(Rulesset* rs) {
  dcrshead();
  tsputstr(rs->name);
  for (int i = 0; i < RL_COUNT; ++i) {
    dcputat(int16_t(5 + i), 20, rllabels[i], uiattr.normal);
    showval(rs, i);
  }
  showunit(rs);
  int row = 0;
  while (row < RL_COUNT) {
    if (row == -1) {
      uiopadd("Inches");
      uiopadd("MM    ");
      int16_t idx = rs->unitflg ? 1 : 0;
      tssetcur(16, 57);
      const int key = uiselect("", "Units", "%s", &idx);
      clearlast();
      if (key == KEY_ESC) break;
      if (idx != (rs->unitflg ? 1 : 0)) {
        rs->unitflg = idx;
        rlmod = 1;
        for (int i = 0; i < RL_COUNT; ++i) showval(rs, i);
      }
      showunit(rs);
      row = RL_COUNT - 1;
    }
    tssetcur(int16_t(5 + row), 60);
    dcprompt("minimum value");
    const float before = float(shownval(rs, row));
    float v = before;
    const int key = uireal("", "", unitfmt(rs), 0.0, 9.0, &v);
    clearlast();
    if (v != before) {
      rs->rules[row] = dcrtyped(v, rs->unitflg);
      rlmod = 1;
    }
    showval(rs, row);
    dckeymov(key, RL_COUNT, &row);
    if (key == KEY_RET && row == RL_COUNT) row = 0;
  }
}

// One row of the rules-set list.
Visit dcrsrow(int row, int* key) {
  Rulesset* rs = row < dcrslist.count ? dcrslnth(row) : nullptr;
  char name[16];
  copyname(name, sizeof name, rs ? rs->name : "");
  tssetcur(int16_t(5 + row), 30);
  dcprompt("design rules set");
  *key = uifield("", "", "%-14s", name);
  clearlast();
  dcrtrim(name);
  if (!rs) {
    if (!*name) return V_LEAVE;
    Rulesset* n = dcrslcr();
    if (!n) return V_LEAVE;
    copyname(n->name, sizeof n->name, name);
    rlmod = 1;
    return V_REDRAW;
  }
  if (!dcblank(name)) {
    if (std::strcmp(name, rs->name) != 0) {
      copyname(rs->name, sizeof rs->name, name);
      rlmod = 1;
    } else if (*key == KEY_RET) {
      return V_OPEN;
    }
    return V_LEAVE;
  }
  const std::string q = std::string("Delete Rules Set \"") + rs->name + "\"? ";
  if (dcaskyes(20, q.c_str())) {
    dcrslde(rs);
    rlmod = 1;
  }
  clearthird();
  return V_REDRAW;
}

// One visit of the list; V_LEAVE when the rows are left.
Visit dcrlist(int* row) {
  const int count = rowcount(dcrslist.count);
  if (*row >= count) *row = count - 1;
  if (*row < 0) *row = 0;
  dcrsdraw();
  for (;;) {
    int key = 0;
    const Visit v = dcrsrow(*row, &key);
    if (v != V_LEAVE) return v;
    dckeymov(key, count, row);
    if (*row == -1) *row = 0;
    if (*row >= count) return V_LEAVE;
  }
}

// ---- check passes -----------------------------------------------------------------

void dcpshead() {
  dctitle(30, "Check Passes");
  tssetcur(3, 28);
  tsputstr("Edit Check Pass: ");
  tssetatr(uiattr.normal);
}

Chkpass* passat(int row) {
  Chkpass* p = dcpllist.first;
  for (int k = 0; p && k < row; ++k) p = p->next;
  return p;
}

Layname* layerat(Chkpass* pass, int idx) {
  Layname* l = pass->lyfirst;
  for (int k = 0; l && k < idx; ++k) l = l->next;
  return l;
}

void dcpsdraw() {
  dcpshead();
  int i = 0;
  for (const Chkpass* p = dcpllist.first; p && i < DCROWS; p = p->next, ++i)
    dcputat(int16_t(5 + i), 33, p->name, uiattr.normal);
}

void dcpsvdrw(const Chkpass* pass) {
  dcpshead();
  tsputstr(pass->name);
  dcputat(5, 30, "Rules Set: ", uiattr.normal);
  tsputstr(pass->rsname);
  dcputat(7, 36, "layers: ", uiattr.normal);
  int i = 0;
  for (const Layname* l = pass->lyfirst; l && i < DCLAYROWS; l = l->next, ++i)
    dcputat(int16_t(9 + i), 37, l->name, uiattr.normal);
}

// The rules-set row of the pass view; the ending key.
int dcpsrsel(Chkpass* pass) {
  if (dcrslist.count == 0) return KEY_RET;  // nothing to choose
  // The selector holds OPTROOM options: the first sets, with the pass's own
  // set in the last place when it lies beyond them, so that the selector
  // still starts on it.
  const Rulesset* offer[OPTROOM];
  int16_t found = -1;
  int offered = 0;
  for (const Rulesset* rs = dcrslist.first; rs; rs = rs->next) {
    const bool own = found < 0 && std::strcmp(rs->name, pass->rsname) == 0;
    if (offered < OPTROOM) offer[offered++] = rs;
    else if (own) offer[OPTROOM - 1] = rs;
    else continue;
    if (own) found = int16_t(offered - 1);
  }
  for (int k = 0; k < offered; ++k) uiopadd(offer[k]->name);
  if (offered < dcrslist.count) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Only %d of %d Rules Sets can be offered", offered, int(dcrslist.count));
    uiputr2(msg);
  }
  int16_t idx = found < 0 ? 0 : found;
  tssetcur(5, 41);
  dcselpmt("Rules Set");
  const int key = uiselect("", "", "%-14s", &idx);
  clearlast();
  if (offered < dcrslist.count) clearthird();
  if (key != KEY_ESC && idx != found) {
    copyname(pass->rsname, sizeof pass->rsname, offer[idx]->name);
    psmod = 1;
  }
  return key;
}

void dcpsview(Chkpass* pass) {
  int row = 0;
  dcpsvdrw(pass);
  for (;;) {
    const int count = pass->lycount + 2 < DCLAYROWS + 1 ? pass->lycount + 2 : DCLAYROWS + 1;
    if (row >= count) row = count - 1;
    int key;
    if (row == 0) {
      key = dcpsrsel(pass);
      if (key == KEY_ESC) return;
    } else {
      Layname* ly = layerat(pass, row - 1);
      char name[8];
      const int16_t r = int16_t(9 + row - 1);
      const int res = dcnamfld(ly ? ly->name : "", name, sizeof name, r, 37, "layer name", "%-6s", &key);
      if (res == DCNM_NEW) {
        Layname* n = dcldlcr(pass);
        copyname(n->name, sizeof n->name, name);
        psmod = 1;
        dcpsvdrw(pass);
      } else if (res == DCNM_DELETE) {
        dcldlde(pass, ly);
        psmod = 1;
        dcpsvdrw(pass);
      } else if (res == DCNM_CHANGED) {
        copyname(ly->name, sizeof ly->name, name);
        psmod = 1;
      }
      if (key == KEY_ESC) return;
    }
    // The rows as they are now: an added layer brings a new empty row.
    const int now = pass->lycount + 2 < DCLAYROWS + 1 ? pass->lycount + 2 : DCLAYROWS + 1;
    dckeywrp(key, now, &row);
    if (row >= now) return;
  }
}

// One row of the pass list.
Visit dcpsrow(int row, int* key, Chkpass** open) {
  Chkpass* p = row < dcpllist.count ? passat(row) : nullptr;
  char name[16];
  const int res = dcnamfld(p ? p->name : "", name, sizeof name, int16_t(5 + row), 33, "name", "%-14s", key);
  switch (res) {
    case DCNM_NEW: {
      Chkpass* n = dclplcr();
      copyname(n->name, sizeof n->name, name);
      psmod = 1;
      return V_REDRAW;
    }
    case DCNM_DELETE: {
      const std::string q = std::string("Delete Check Pass \"") + p->name + "\"? ";
      if (dcaskyes(18, q.c_str())) {
        dclplde(p);
        psmod = 1;
      }
      clearthird();
      return V_REDRAW;
    }
    case DCNM_CHANGED:
      copyname(p->name, sizeof p->name, name);
      psmod = 1;
      return V_LEAVE;
    default:
      if (*key == KEY_RET) {
        *open = p;
        return V_OPEN;  // on the empty row: leave the editor
      }
      return V_LEAVE;
  }
}

// One visit of the pass list: V_OPEN with the pass to view, or V_LEAVE.
Visit dcpslist(int* row, Chkpass** open) {
  for (;;) {
    const int count = rowcount(dcpllist.count);
    if (*row >= count) *row = count - 1;
    if (*row < 0) *row = 0;
    dcpsdraw();
    for (;;) {
      int key = 0;
      *open = nullptr;
      const Visit v = dcpsrow(*row, &key, open);
      if (v == V_REDRAW) break;
      if (v == V_OPEN) return *open ? V_OPEN : V_LEAVE;
      dckeywrp(key, count, row);
      if (*row >= count) return V_LEAVE;
    }
  }
}

}  // namespace

int dcrledit() {
  rlmod = 0;
  int row = 0;
  for (;;) {
    const Visit v = dcrlist(&row);
    if (v == V_LEAVE) break;
    if (v == V_OPEN) dcrsvals(dcrslnth(row));
  }
  if (rlmod && asksave(30, "Save these rules? ")) {
    dcputat(dvlstrow(), 28, "Saving design rules...", uiattr.normal);
    dcrwrite(RULFILE);
  }
  return 0;
}

int dcpsedit() {
  psmod = 0;
  int row = 0;
  for (;;) {
    Chkpass* p = nullptr;
    if (dcpslist(&row, &p) != V_OPEN) break;
    dcpsview(p);
  }
  if (psmod) {
    // Only the first letter counts, in either case.
    const int16_t col = 28;
    const char q[] = "Save this configuration? ";
    if (asksave(col, q)) {
      dcputat(dvlstrow(), 31, "Saving configuration...", uiattr.normal);
      dclwrite(CFGFILE);
    }
  }
  return 0;
}

// The ignored-part-type list, its file KRAVO.IGN and its screen.
#include "checker/dcignore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/layers.h"
#include "checker/dcabort.h"
#include "checker/dcedit.h"
#include "checker/drctrace.h"
#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/sys/sys.h"

// Entries are added at the front, so the list runs newest first, the reverse of the file and of
// the screen.
Ignpart* dcighead = nullptr;

namespace {

const char IGNFILE[] = "KRAVO.IGN";

// The screen's state for one visit.
int igcount;     // entries shown, at most DCIGSHOW
int igchanged;   // the list was modified

// The entry shown at screen row pos (file order over the shown entries), or
// null on the new-entry row.
Ignpart* shown(int pos) {
  // Row 0 is the oldest shown entry, so the walk from the head goes igcount - 1 - pos steps: with
  // 3 shown, row 0 is two steps on and row 2 is the head itself.
  if (pos < 0 || pos >= igcount) return nullptr;
  Ignpart* e = dcighead;
  for (int k = igcount - 1 - pos; k > 0 && e; --k) e = e->next;
  return e;
}

Ignpart* newentry(const char* from) {
  auto* e = static_cast<Ignpart*>(sycalloc(1, sizeof(Ignpart)));
  // Running out of memory ends the program, so callers use the result without a test.
  if (!e) dcabort(from, "calloc", 0);
  return e;
}

// Replaces the name's extension with ".$$" and the letter.
std::string tmpname(const char* name, char ch) {
  std::string s = name;
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos) s.resize(dot);
  return s + ".$$" + ch;
}

void dcignhd() {
  dctitle(28, "Edit Ignore Parts List");
  tssetcur(3, 26);
  tsputstr("The Following Part Types Will Not ");
  tssetcur(4, 26);
  tsputstr("Be Checked For Board Edge Spacing:");
  tssetatr(uiattr.normal);
}

void dcignlst() {
  tsclrrgn(6, 0, dvlstrow(), 79);
  igcount = 0;
  // Counted afresh at every redraw and capped at the rows available. In a longer list the entries
  // nearest the head, the newest, are the ones shown.
  for (Ignpart* e = dcighead; e && igcount < DCIGSHOW; e = e->next) ++igcount;
  tssetatr(uiattr.normal);
  for (int pos = 0; pos < igcount; ++pos) {
    tssetcur(int16_t(6 + pos), 35);
    tsputstr(shown(pos)->name);
  }
}

// Edits the entry at the row; *chg 0 no change, 1 deleted, 2 added, 3 renamed.
int dcgetprt(int* key, int pos, int* chg) {
  *chg = 0;
  Ignpart* e = shown(pos);
  char text[16];
  systrncp(text, e ? e->name : "", sizeof text - 1);
  text[sizeof text - 1] = 0;
  const int16_t row = int16_t(6 + pos);
  tssetcur(row, 35);
  dcprompt("part filename");
  *key = uifield("", "", "%-12s", text);
  tsclrrgn(dvlstrow(), 0, dvlstrow(), 79);
  dmtrim(text);
  syupper(text);

  if (!e) {
    if (!*text) return 0;
    Ignpart* n = newentry("dcgetprt");
    dcprtnam(n->name, text);
    // Adding at the head puts the new name on the row where it was typed, since shown() gives the
    // head as the last shown entry.
    n->next = dcighead;
    dcighead = n;
    ++igcount;
    igchanged = 1;
    *chg = 2;
    return 0;
  }
  if (*text) {
    if (std::strcmp(text, e->name) == 0) return 0;
    dcprtnam(e->name, text);
    igchanged = 1;
    *chg = 3;
    return 0;
  }
  std::string q = std::string("Delete Part Filename \"") + e->name + "\"? ";
  const int yes = dcaskyes(20, q.c_str());
  tssetcur(int16_t(dvlstrow() - 1), 20);
  tsclrn(52);
  if (yes) {
    // Walks the links rather than the entries, so removing the head needs no case of its own. e is
    // in the list because shown() found it there.
    Ignpart** link = &dcighead;
    while (*link != e) link = &(*link)->next;
    *link = e->next;
    syfree(e);
    --igcount;
    igchanged = 1;
    *chg = 1;
  }
  return 0;
}

}  // namespace

int dcprtnam(char* dst, const char* name) {
  systrncp(dst, name, 15);
  dst[15] = 0;
  const size_t n = std::strlen(dst);
  // Only a name without a dot and of at most 8 characters gets the extension: "ABCDEFGH" becomes
  // "ABCDEFGH.PRT", while "GND." stays as it is. The 5 bytes copied include the terminating zero.
  if (!std::strchr(dst, '.') && n < 9) std::memcpy(dst + n, ".PRT", 5);
  return 0;
}

int dcreadig() {
  Pfile* f = syfopen(IGNFILE, "rt");
  // A missing file simply means that nothing is added to the list.
  if (!f) return 0;
  char line[80];
  bool midline = false;  // the rest of a line longer than the buffer
  while (pffgets(line, sizeof line, f)) {
    const size_t n = std::strlen(line);
    const bool whole = n > 0 && line[n - 1] == '\n';
    const bool skip = midline;
    // A piece without a newline, unless it ends the file, means the next read continues the same
    // line. That piece is skipped, so only a line's first word becomes an entry. A 100-character
    // line arrives as 79 characters and a remainder, and the remainder is ignored.
    midline = !whole && !pffeof(f);
    if (skip) continue;
    char word[16];
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    sytoken(p, word, sizeof word, " \t\r\n\f\v");
    if (!*word) continue;
    Ignpart* e = newentry("dcreadig");
    std::memcpy(e->name, word, sizeof word);
    e->next = dcighead;
    dcighead = e;
  }
  syfclose(f);
  return 0;
}

int dcwriteig() {
  // Collected first and then written from the back, which restores file order; writing from the
  // head would reverse the file at each save.
  std::vector<const Ignpart*> order;
  for (const Ignpart* e = dcighead; e; e = e->next) order.push_back(e);
  const std::string fresh = tmpname(IGNFILE, 'N');
  syunlink(fresh.c_str());
  Pfile* f = syfopen(fresh.c_str(), "wt");
  if (!f) return 0;
  bool ok = true;
  for (size_t k = order.size(); k-- > 0;) {
    // After the first failed write the remaining ones are skipped, and the old list is kept.
    ok = ok && syfputs(order[k]->name, f) == 0;
    ok = ok && syfputs("\n", f) == 0;
  }
  // The close stands first in the test so that it runs even after a failed write, and its own
  // failure counts too.
  ok = syfclose(f) == 0 && ok;
  if (!ok) {
    syunlink(fresh.c_str());
    return 0;
  }
  // The new list takes the name in one step: the old one stays until then,
  // and the name never goes missing.
  if (pfreplace(fresh.c_str(), IGNFILE) != 0) syunlink(fresh.c_str());
  return 0;
}

int dcfreeig() {
  while (dcighead) {
    Ignpart* n = dcighead->next;
    syfree(dcighead);
    dcighead = n;
  }
  return 0;
}

// The match is exact, including letter case and extension. Names typed on the screen are
// upper-cased before they are stored.
int ignorcmp(const char* prtname) {
  Dbgscope t("ignorcmp");
  for (const Ignpart* e = dcighead; e; e = e->next)
    if (std::strcmp(e->name, prtname) == 0) return 1;
  return 0;
}

int dcignscr() {
  igchanged = 0;
  dcignhd();
  // The loop's first test turns -1 into row 0.
  int pos = -1;
  int key = KEY_RET;
  while (pos <= igcount && key != KEY_ESC) {
    // With the screen full, the new-entry row would lie past the last row, so the cursor goes back
    // to the top.
    if (pos < 0 || pos > DCIGSHOW - 1) pos = 0;
    dcignlst();
    int chg = 0;
    dcgetprt(&key, pos, &chg);
    // After a change the list is redrawn with the cursor on the same row, and the key is not used
    // to move.
    if (chg) continue;
    // The new-entry row is row igcount, one past the rows given to dckeymov. Down from the last
    // entry returns -1, which becomes igcount here; Down from the new-entry row goes to 0. Return
    // there gives igcount + 1, which ends the loop.
    if (key == KEY_DOWN && pos == igcount) pos = 0;
    else if (key == KEY_UP && igcount == 0) {
    } else {
      dckeymov(key, igcount, &pos);
      if (pos == -1) pos = igcount;
    }
  }
  if (igchanged) {
    const int16_t row = int16_t(dvlstrow() - 1);
    // Refusing skips only the file; the edits stay in the list in memory.
    if (dcaskyes(30, "Save This List? ")) {
      tssetcur(row, 30);
      tssetatr(uiattr.normal);
      tsputstr("Saving List...    ");
      dcwriteig();
    }
  }
  return 0;
}

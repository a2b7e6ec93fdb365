// The four reports of a compiled net list: parts by reference designator
// (.RP1), parts by part type (.RP2), nets by net name (.RP3) and nets by
// sheet (.RP4), each under the asterisk header box, its records ordered by
// the quicksort below (not stable: equal names keep the order it leaves).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/report/report.h"
#include "console/sys/sys.h"
#include "netload/dovri.h"

namespace {

const char* const ldrptitl[4] = {"part report by reference designator", "part report by part type",
                                 "net report by net name", "net report by sheet"};

// The records of one report with their names.
struct Ldent {
  const char* name;
  const void* rec;
};
std::vector<Ldent> ldtab;

// Gives the index of the greater of the first two unequal names, or -1 when the names in the range
// are all the same. The pivot is thus greater than at least one entry, which keeps both parts of
// the partition non-empty. For B, B, A the third name is lower, so i is returned and the pivot is
// B.
int ldpivot(int i, int j) {
  const char* first = ldtab[static_cast<size_t>(i)].name;
  for (int k = i + 1; k <= j; k++) {
    const int c = std::strcmp(ldtab[static_cast<size_t>(k)].name, first);
    if (c > 0) return k;
    if (c < 0) return i;
  }
  return -1;
}

// Moves names below the pivot to the left, the rest to the right, and returns where the right part
// starts. The scans test no bounds: they stop because ldpivot's choice leaves an entry for each
// side. B, A, C with pivot B becomes C, A, B, then A, C, B, and 1 is returned.
int ldpartn(int l, int r, const char* pivot) {
  do {
    std::swap(ldtab[static_cast<size_t>(l)], ldtab[static_cast<size_t>(r)]);
    while (std::strcmp(ldtab[static_cast<size_t>(l)].name, pivot) < 0) l++;
    while (std::strcmp(ldtab[static_cast<size_t>(r)].name, pivot) >= 0) r--;
  } while (l < r);
  return l;
}

void ldqsort(int i, int j) {
  ldesc();
  const int p = ldpivot(i, j);
  if (p < 0) return;
  // The pivot's text is copied: the partition moves the entries.
  const std::string pivot = ldtab[static_cast<size_t>(p)].name;
  const int k = ldpartn(i, j, pivot.c_str());
  ldqsort(i, k - 1);
  ldqsort(k, j);
}

// Walking from ld.ptype and ld.net through next reaches the whole set only after ldflatn has
// joined the hash buckets.
int ldsorttb(int rpt) {
  ldesc();
  ldtab.clear();
  switch (rpt) {
    case 1:
      for (Ldptype* t = ld.ptype; t; t = t->next)
        for (Ldcomp* c = t->refs; c; c = c->next) ldtab.push_back({c->ref, c});
      break;
    case 2:
      for (Ldptype* t = ld.ptype; t; t = t->next) ldtab.push_back({t->name, t});
      break;
    case 3:
      for (Ldnet* n = ld.net; n; n = n->next) ldtab.push_back({n->name, n});
      break;
    default:
      for (Ldsheet* s = ld.sheet; s; s = s->next) ldtab.push_back({s->name, s});
      break;
  }
  if (ldtab.size() > 1) ldqsort(0, static_cast<int>(ldtab.size()) - 1);
  return 0;
}

int ldopnrpt(Pfile** f, const char* path, int rpt) {
  ldesc();
  *f = syfopen(path, "wt");
  if (!*f) {
    ldwrite(ld.log, ldfmt("** Failed to open report file %s\n", path));
    return -99;
  }
  // Set as soon as the file is open, so that an exit from here on deletes it. Slot 0 belongs to
  // the board, hence rpt without the - 1.
  ld.made[rpt] = true;
  std::string fmt = ldrptitl[rpt - 1];
  syupper(fmt.data());
  piprthed(*f, ldfmt("%s  VERSION %s", LDPROG, LDVERS).c_str(), ld.inname, path, fmt.c_str(), "**", "");
  pffflush(*f);
  if (lddskful()) {
    pffclose(*f);
    *f = nullptr;
    ldexit(1);
  }
  if (ldsorttb(rpt) != 0) {
    ldwrite(ld.log, ldfmt("** Failed to list the %s\n", ldrptitl[rpt - 1]));
    return -99;
  }
  return 0;
}

// indent is the column where the sheet names start and must agree with the two formats: 3 + 7 + 4
// + 14 gives the 28 of report 1, 9 + 7 + 4 + 14 the 34 of report 2.
void ldpinlns(Pfile* f, const char* pinfmt, const char* netfmt, const Ldcomp* c, int indent) {
  for (const Ldpin* p = c->pins; p; p = p->cnext) {
    ldesc();
    std::string line = ldfmt(pinfmt, p->name) + ldfmt(netfmt, p->net->name);
    int col = indent;
    for (const Ldshtnd* s = p->net->sheets; s; s = s->next) {
      const int w = static_cast<int>(std::strlen(s->sheet->name)) + 2;
      // A name takes its length plus two blanks: at column 70 a six-letter name reaches 78 and
      // stays, a seven-letter one reaches 79 and moves to a new line.
      if (col + w >= 79) {
        line += ldfmt("\n%*s%s  ", indent, " ", s->sheet->name);
        col = indent;
      } else {
        line += ldfmt("%s  ", s->sheet->name);
        col += w;
      }
    }
    ldwrite(f, line + "\n");
  }
}

// With a null sheet the net's pins are all listed, otherwise just those on that sheet, in the
// order ldaddpin linked them.
void ldnetpns(Pfile* f, const char* fmt, const Ldnet* n, const Ldsheet* sheet) {
  for (const Ldpin* p = n->pins; p; p = p->nnext) {
    if (sheet && p->sheet != sheet) continue;
    ldesc();
    ldwrite(f, ldfmt(fmt, p->cmp->ref, p->name));
  }
}

// The casts hold only when rpt is the number ldsorttb was last called with, since an entry does
// not carry its record's type.
void ldwrtrpt(Pfile* f, int rpt) {
  for (const Ldent& e : ldtab) {
    switch (rpt) {
      case 1: {
        const Ldcomp* c = static_cast<const Ldcomp*>(e.rec);
        ldesc();
        ldwrite(f, ldfmt(c->preplaced ? "\n\n  %-12s%s       ( preplaced )\n\n" : "\n\n  %-12s%s\n\n", c->ref,
                         c->type->name));
        ldpinlns(f, "   %7s    ", "%-14s", c, 28);
        break;
      }
      case 2: {
        const Ldptype* t = static_cast<const Ldptype*>(e.rec);
        ldwrite(f, ldfmt("\n\n   %s\n\n", t->name));
        for (const Ldcomp* c = t->refs; c; c = c->next) {
          ldesc();
          ldwrite(f, ldfmt(c->preplaced ? "\n        %s       ( preplaced )\n\n" : "\n        %s\n\n", c->ref));
          ldpinlns(f, "         %7s    ", "%-14.8s", c, 34);
        }
        break;
      }
      case 3: {
        const Ldnet* n = static_cast<const Ldnet*>(e.rec);
        std::string line = ldfmt("\n\n  %-20s", n->name);
        int col = 22;
        for (const Ldshtnd* s = n->sheets; s; s = s->next) {
          col += static_cast<int>(std::strlen(s->sheet->name)) + (s->next ? 2 : 0);
          if (col >= 79) {
            line += ldfmt("\n%22s%s", " ", s->sheet->name);
            col = 22;
          } else {
            line += s->sheet->name;
          }
          if (s->next) line += ", ";
        }
        ldwrite(f, line + "\n\n");
        ldnetpns(f, "       %s/%-s\n", n, nullptr);
        break;
      }
      default: {
        const Ldsheet* s = static_cast<const Ldsheet*>(e.rec);
        ldesc();
        ldwrite(f, ldfmt("\n\n  %s\n\n", s->name));
        for (const Ldnetnd* nn = s->nets; nn; nn = nn->next) {
          ldwrite(f, ldfmt("       %s \n\n", nn->net->name));
          ldnetpns(f, "           %s/%-s\n", nn->net, s);
          ldwrite(f, "\n");
        }
        break;
      }
    }
  }
}

}  // namespace

int ldreport() {
  ldesc();
  for (int rpt = 1; rpt <= 4; rpt++) {
    const char* path = ld.rpname[rpt - 1];
    if (!path[0]) continue;
    Pfile* f = nullptr;
    // After -99 the file may be open (listing failed) or null (open failed), hence the test before
    // the close.
    if (ldopnrpt(&f, path, rpt) != 0) {
      if (f) pffclose(f);
      return -99;
    }
    ldwrtrpt(f, rpt);
    pffclose(f);
    // Tested after the close, which can still write buffered text.
    if (lddskful()) ldexit(1);
    ldtab.clear();
  }
  return 0;
}

// TESKAMUN's insertion file: banner, column description, units, board
// extent from the BRDOUT layer, board origin, targets and the four sections
// of part-type groups with one line per component and one per attribute
// keyword. Every piece goes through aiputs, which tests for a full disk.
//
// Records and targets are ordered by aisort, the programs' own quicksort,
// with the natural comparison ainatcmp. That comparison is not transitive
// (R1A < R2 < R10 < R1A), so a library sort would not be safe with it; this
// one only ever compares against its pivot.
#include <cstdio>
#include <cstring>
#include <string>

#include "boarddb/layers.h"
#include "boarddb/query.h"
#include "console/report/report.h"
#include "console/sys/sys.h"
#include "insertion/teskamun.h"

namespace {

// Units names by units code, each in a 7-byte slot.
const char kUnits[8][7] = {"", "INCH", "MIL", "MICRON", "CMETER", "METER", "FOOT", "CMM"};

// An unknown code and code 0 both give an empty name, so the $UNITS line is then eight blanks
// instead of an out-of-range read.
const char* aiunitnm(int code) { return code >= 0 && code < 8 ? kUnits[code] : ""; }

int aiput(const std::string& text) { return aiputs(ai.ins, text); }

int aihdr() {
  char date[RP_DATESZ], time[RP_TIMESZ];
  rpdattim(date, time);
  // rpbanner writes to the stream itself, not through aiput, so errno is cleared first and the
  // flush and disk test below cover the whole banner.
  pfseterrno(0);
  rpbanner(ai.ins, aifmt("%s FILE", AIPROG).c_str(), AIPROG, AIVERS, AINOTICE, date, time, ai.inname, ai.outname,
           "", "%", "*", "*", 1, 72);
  pffflush(ai.ins);
  return aidskful() ? -1 : 0;
}

int aiattrln(const Aicomp& rec) {
  if (aikeys.empty()) return 0;
  // All values are fetched before the first one is written, so a failed read leaves no partial
  // attribute lines. The values stay in the shared aikeys until the next component overwrites
  // them.
  for (Aikeywd& k : aikeys)
    if (aigetatr(&k, rec.cmp) != 0) return -99;
  for (const Aikeywd& k : aikeys)
    if (aiput(aifmt("%8s%-s\n", " ", k.value))) return -1;
  return 0;
}

std::string aiputcmp(const Aicomp& rec, const char* type, bool bottom) {
  const bool ext = aiextyes();
  if (rec.x == AINOLOC) {
    if (ext)
      return aifmt("%8s%8s%8s%6s%10s%8s%8s%8s%8s\n", rec.refdes, "**", "**", "**", type, "**", "**", "**", "**");
    return aifmt("%8s%8s%8s%6s%10s\n", rec.refdes, "**", "**", "**", type);
  }
  // Bottom-side X is mirrored about the origin: with origin 100, an X of 350 gives 250 on top and
  // -250 on the bottom. The offset is taken in board units and converted afterwards, so each value
  // is rounded once.
  auto mx = [&](int32_t x) { return bottom ? int32_t(aic.originx) - x : x - aic.originx; };
  auto my = [&](int32_t y) { return y - aic.originy; };
  const long x = aicvunlg(mx(rec.x)), y = aicvunlg(my(rec.y));
  // ext holds both X values and then both Y values, while the columns run X, Y, X, Y; hence the
  // index order 0, 2, 1, 3.
  if (ext)
    return aifmt("%8s%8ld%8ld%6d%10s%8ld%8ld%8ld%8ld\n", rec.refdes, x, y, rec.angle, type,
                 static_cast<long>(aicvunlg(mx(rec.ext[0]))), static_cast<long>(aicvunlg(my(rec.ext[2]))),
                 static_cast<long>(aicvunlg(mx(rec.ext[1]))), static_cast<long>(aicvunlg(my(rec.ext[3]))));
  return aifmt("%8s%8ld%8ld%6d%10s\n", rec.refdes, x, y, rec.angle, type);
}

int aiwrgrp(int first, const char* name, bool bottom) {
  const int e = aiesc();
  if (e) return e;
  char type[40];
  std::snprintf(type, sizeof type, "%s", name);
  // The type is printed up to its first dot, so DIP14.PRT appears as DIP14.
  if (char* dot = std::strchr(type, '.')) *dot = 0;
  Aisortv refs;
  // The sort entries point at the refdes text inside aic.comps, so that table must not grow while
  // refs is in use.
  for (int k = first; k >= 0; k = aic.comps[static_cast<size_t>(k)].next)
    refs.emplace_back(aic.comps[static_cast<size_t>(k)].refdes, k);
  if (refs.size() > 1) {
    const int s = aiesc();
    if (s) return s;
    aisort(refs, 0, static_cast<int>(refs.size()) - 1);
  }
  for (const auto& [key, k] : refs) {
    const Aicomp& rec = aic.comps[static_cast<size_t>(k)];
    if (aiput(aiputcmp(rec, type, bottom))) return -1;
    const int r = aiattrln(rec);
    if (r) return r;
  }
  return 0;
}

int aisectn(const std::vector<int>& groups, bool bottom) {
  const int e = aiesc();
  if (e) return e;
  for (int gi : groups) {
    const Aigroup& g = aic.groups[static_cast<size_t>(gi)];
    // Groups with code 0 are left out without a trace in the file.
    if (g.code == 0) continue;
    const int r = aiwrgrp(g.first, g.name, bottom);
    if (r) return r;
  }
  return 0;
}

int aiwrtgt() {
  const int e = aiesc();
  if (e) return e;
  Aisortv refs;
  // The name only decides the order; the line written for a target has eight blanks in its place.
  for (size_t k = 0; k < aic.targets.size(); k++) refs.emplace_back(aic.targets[k].name, static_cast<int>(k));
  aisort(refs, 0, static_cast<int>(refs.size()) - 1);
  for (const auto& [key, k] : refs) {
    const Aitarget& t = aic.targets[static_cast<size_t>(k)];
    if (aiput(aifmt("%8s%8ld%8ld\n", " ", static_cast<long>(aicvunlg(t.x - aic.originx)),
                    static_cast<long>(aicvunlg(t.y - aic.originy)))))
      return -1;
  }
  return 0;
}

// Tells coordinate words from operation words, whose codes are strongly negative as int16_t:
// 0x80a7 is -32601, below the -31999 limit.
bool aidata(const Pelword& w) { return w.first >= -31999; }

}  // namespace

int aibrdext(int16_t ext[4]) {
  int16_t& left = ext[0];
  int16_t& top = ext[1];
  int16_t& right = ext[2];
  int16_t& bottom = ext[3];
  // The extent starts inside out so that the first point replaces all four sides. A left of 32000
  // or a right of -32000 afterwards tells aiwrins that no outline was found.
  left = 32000, top = -32000, right = -32000, bottom = 32000;
  Cmprec* board = nullptr;
  if (dmgetcmp(0, &board) != 0) return aimsg("** Database error", 0) ? -1 : -99;
  int layer = 0, count = 0;
  Pelword* w = nullptr;
  int r = dm1scpic(10, board, DMDIRALL, &layer, &count, &w);
  while (r == 0) {
    // Seven characters take in the terminating NUL, so a layer named BRDOUT2 does not match.
    if (layer >= 0 && layer < DMLAYERS && std::strncmp(laytab[layer].layname, "BRDOUT", 7) == 0) {
      int k = 0;
      while (k < count) {
        const int16_t op = w[k].first;
        k++;
        if (op == static_cast<int16_t>(0x80a7)) {
          while (k + 1 < count && aidata(w[k]) && aidata(w[k + 1])) {
            left = w[k].first, bottom = w[k].second;
            right = w[k + 1].first, top = w[k + 1].second;
            k += 2;
          }
        } else if (op == static_cast<int16_t>(0x80a8)) {
          for (; k < count && aidata(w[k]); k++) {
            if (w[k].first < left) left = w[k].first;
            if (w[k].first > right) right = w[k].first;
            if (w[k].second > top) top = w[k].second;
            if (w[k].second < bottom) bottom = w[k].second;
          }
        }
        while (k < count && aidata(w[k])) k++;
      }
    }
    r = dmnxcpic(10, board, DMDIRALL, &layer, &count, &w);
  }
  // Any nonzero result ends the scan, but only -99 is an error. It becomes -1 when the message
  // itself cannot be written.
  if (r == -99) return aimsg("** Database error", 0) ? -1 : -99;
  return 0;
}

int32_t aicvunlg(int32_t v) {
  double x = v;
  // Mode 1 turns 1000 into 2540 and mode 2 turns 2540 back into 1000.
  if (aic.convmode == 1) x = x * 254.0 / 100.0;
  else if (aic.convmode == 2) x = x / 254.0 * 100.0;
  return airound(x);
}

int32_t aicvunit(int16_t v) { return aicvunlg(v); }

// Names with the same letters before a pure number compare by value, so R2 precedes R10 and R007
// equals R7. Others compare as text, except that "*" goes after every other name.
int ainatcmp(const char* a, const char* b) {
  // Letters followed by digits and nothing else: the letter count, else 0.
  auto form = [](const char* s) -> size_t {
    size_t n = 0;
    while ((s[n] >= 'A' && s[n] <= 'Z') || (s[n] >= 'a' && s[n] <= 'z')) n++;
    if (n == 0 || !(s[n] >= '0' && s[n] <= '9')) return 0;
    for (size_t k = n; s[k]; k++)
      if (!(s[k] >= '0' && s[k] <= '9')) return 0;
    return n;
  };
  const size_t la = form(a), lb = form(b);
  if (la && la == lb && std::strncmp(a, b, la) == 0) {
    long long na = 0, nb = 0;
    // Digits stop counting once the value reaches 1000000000000, which keeps it far from overflow;
    // longer numbers compare by their first 13 significant digits.
    for (const char* p = a + la; *p; p++)
      if (na < 1000000000000LL) na = na * 10 + (*p - '0');
    for (const char* p = b + lb; *p; p++)
      if (nb < 1000000000000LL) nb = nb * 10 + (*p - '0');
    return na > nb ? 1 : (na < nb ? -1 : 0);
  }
  const int c = std::strcmp(a, b);
  if (c == 0) return 0;
  if (std::strcmp(a, "*") == 0) return 1;
  if (std::strcmp(b, "*") == 0) return -1;
  return c < 0 ? -1 : 1;
}

void aisort(Aisortv& a, int i, int j) {
  while (i < j) {
    // The pivot: the larger of the first two distinct keys.
    int p = -1;
    for (int k = i + 1; k <= j; k++) {
      const int c = ainatcmp(a[static_cast<size_t>(k)].first, a[static_cast<size_t>(i)].first);
      if (c > 0) {
        p = k;
        break;
      }
      if (c < 0) {
        p = i;
        break;
      }
    }
    // No key differs from the first, so the range needs no sorting.
    if (p < 0) return;
    // The pivot is kept as text because the swaps move entries and index p may soon hold another
    // key.
    const std::string pivot = a[static_cast<size_t>(p)].first;
    int l = i, r = j;
    // Afterwards i to l-1 is below the pivot and l to j is not. For R2, R10, R1 the pivot is R10
    // and the result R1, R2 | R10. As the pivot is the larger of two distinct keys, neither part
    // is empty and the loop ends.
    do {
      std::swap(a[static_cast<size_t>(l)], a[static_cast<size_t>(r)]);
      while (l <= j && ainatcmp(a[static_cast<size_t>(l)].first, pivot.c_str()) < 0) l++;
      while (r >= i && ainatcmp(a[static_cast<size_t>(r)].first, pivot.c_str()) >= 0) r--;
    } while (l <= r);
    // The smaller part by recursion, the larger by the loop: the stack stays
    // shallow whatever the order of the keys, and the result is the same.
    if (l - 1 - i < j - l) {
      aisort(a, i, l - 1);
      i = l;
    } else {
      aisort(a, l, j);
      j = l - 1;
    }
  }
}

int aiwrins() {
  if (aiprogms(aifmt("Generating ASCII output file (%s) ...", ai.outname), 1)) return -1;
  int r = aiesc();
  if (r) return r;
  ai.ins = syfopen(ai.outname, "wt");
  if (!ai.ins) return aimsg(aifmt("** Failed to open output file %s", ai.outname), 0) ? -1 : -99;
  // Set only once the open has succeeded, so it never names a file this run failed to create.
  ai.insmade = ai.outname;
  if (aihdr()) return -1;
  // These widths repeat those in aiputcmp; change both together or the headings no longer stand
  // over their columns.
  std::string cols = aicentrd() ? aifmt("%8s%8s%8s", "REFDES", "CENTX", "CENTY")
                                : aifmt("%8s%8s%8s", "REFDES", "PIN1X", "PIN1Y");
  cols += aiextyes() ? aifmt("%6s%10s%8s%8s%8s%8s\n", "ANGLE", "TYPE", "EXT1X", "EXT1Y", "EXT2X", "EXT2Y")
                     : aifmt("%6s%10s\n", "ANGLE", "TYPE");
  if (aiput("$FORMAT\n") || aiput(cols)) return -1;
  for (const Aikeywd& k : aikeys)
    if (aiput(aifmt("%8s%-s\n", " ", k.key))) return -1;
  if (aiput("$UNITS\n") || aiput(aifmt("%8s\n", aiunitnm(aic.outunits)))) return -1;
  if (aiput("$BOARD-EXTENT\n")) return -1;
  int16_t ext[4];
  r = aibrdext(ext);
  if (r) return r;
  // Without an outline the heading stands alone. The extent and the origin are written in absolute
  // board coordinates, unlike targets and components, which are relative to the origin.
  if (ext[0] != 32000 && ext[2] != -32000 &&
      aiput(aifmt("%8s%8ld%8ld%8ld%8ld\n", " ", static_cast<long>(aicvunit(ext[0])),
                  static_cast<long>(aicvunit(ext[1])), static_cast<long>(aicvunit(ext[2])),
                  static_cast<long>(aicvunit(ext[3])))))
    return -1;
  if (aiput("$BOARD-ORIGIN\n") ||
      aiput(aifmt("%8s%8ld%8ld\n", " ", static_cast<long>(aicvunit(aic.originx)),
                  static_cast<long>(aicvunit(aic.originy)))))
    return -1;
  if (aiput("$TARGET\n")) return -1;
  if (!aic.targets.empty() && (r = aiwrtgt()) != 0) return r;
  static const char* const heads[4] = {"$THROUGH-TOP\n", "$THROUGH-BOTTOM\n", "$SMD-TOP\n", "$SMD-BOTTOM\n"};
  // Odd sections are the bottom ones and get mirrored X. A heading is written even when its
  // section has no groups.
  for (int s = 0; s < 4; s++) {
    if (aiput(heads[s])) return -1;
    r = aisectn(aic.sect.groups[s], s == 1 || s == 3);
    if (r) return r;
  }
  r = aiput("$END\n");
  // Returns between the open and this point leave ai.ins open and set; here it is closed even if
  // $END could not be written.
  pffclose(ai.ins);
  ai.ins = nullptr;
  return r;
}

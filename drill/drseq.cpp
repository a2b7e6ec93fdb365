// Hole sequencing: the unsorted drill file (.DRU) rewritten into the NC
// drill file (.DRL) one tool block at a time, each block's holes in an order
// that keeps the drill table's travel short.
//
// A block's holes are clustered (drclus.cpp) and the tree walked depth
// first; at every level the members are put in order either by trying every
// order (exhaustive, at most 8 members) or by nearest neighbour, and the
// rest of a level is ordered again from the drill's new position each time
// a cluster is finished. Travel is max(|dx|, |dy|), the time of a table
// that moves both axes at once, computed in 32 bits.
//
// The block reader also serves the plot file, which reads the .DRL.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "console/sys/sys.h"
#include "drill/breskan.h"

void drarreset();

namespace {

// The next whitespace-separated token; empty at the end of the file.
std::string token(Pfile* f) {
  int c;
  while ((c = pfgetc(f)) != -1 && std::isspace(c)) {
  }
  std::string t;
  while (c != -1 && !std::isspace(c)) {
    t.push_back(static_cast<char>(c));
    c = pfgetc(f);
  }
  return t;
}

// A whole line without its end; false at the end of the file.
bool line(Pfile* f, std::string* s) {
  s->clear();
  int c = pfgetc(f);
  if (c == -1) return false;
  while (c != -1 && c != '\n') {
    s->push_back(static_cast<char>(c));
    c = pfgetc(f);
  }
  return true;
}

// A decimal with an optional sign from p, as the scanner's %ld takes it.
bool number(const std::string& s, size_t* p, long long* v) {
  size_t q = *p;
  bool neg = false;
  if (q < s.size() && (s[q] == '+' || s[q] == '-')) neg = s[q++] == '-';
  if (q >= s.size() || !std::isdigit(static_cast<unsigned char>(s[q]))) return false;
  long long n = 0;
  while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
    if (n < 10000000000LL) n = n * 10 + (s[q] - '0');
    q++;
  }
  *v = neg ? -n : n;
  *p = q;
  return true;
}

// "X%ldY%ld" of a hole token into a 16-bit position.
bool holeof(const std::string& t, int unit, int16_t* x, int16_t* y) {
  size_t p = 0;
  long long a, b;
  if (t.empty() || t[p++] != 'X' || !number(t, &p, &a) || p >= t.size() || t[p++] != 'Y' || !number(t, &p, &b))
    return false;
  if (unit == 2) {
    a /= 10;
    b /= 10;
  }
  if (a < -32768 || a > 32767 || b < -32768 || b > 32767) return false;
  *x = static_cast<int16_t>(a);
  *y = static_cast<int16_t>(b);
  return true;
}

bool ends(const std::string& t) { return !t.empty() && (t[0] == 't' || t[0] == 'T' || t[0] == 'M'); }

int drhdrcpy(Drreader* rd) {
  std::string s;
  auto put = [&](const std::string& l) { return rd->out < 0 || drputlin(rd->out, l) == 0; };
  bool more;
  while ((more = line(rd->in, &s))) {
    if (!put(s)) return -99;
    if (!s.empty()) break;
  }
  while (more && (more = line(rd->in, &s))) {
    if (!put(s)) return -99;
    if (s.empty() || s[0] != '/') break;
  }
  if (!put("")) return -99;
  std::string words[3];
  long long vals[2] = {0, 0};
  for (int i = 0; i < 3; i++) {
    words[i] = token(rd->in);
    if (words[i].empty()) return -99;
    if (i < 2) {
      const std::string n = token(rd->in);
      size_t p = 0;
      if (!number(n, &p, &vals[i]) || vals[i] < -32768 || vals[i] > 32767) return -99;
    }
  }
  rd->grid = static_cast<int16_t>(vals[0]);
  rd->unit = static_cast<int16_t>(vals[1]);
  if (!put(drfmt("%s %lld", words[0].c_str(), vals[0])) || !put(drfmt("%s %lld", words[1].c_str(), vals[1])) ||
      !put(words[2]))
    return -99;
  rd->kept = token(rd->in);
  if (rd->kept.empty() || (rd->kept[0] != 't' && rd->kept[0] != 'T')) return -99;
  return 0;
}

struct Walk {
  int16_t lastx = 0, lasty = 0;  // the drill's position
  float travel = 0;              // of the tool
};

int drsequn1(int sort, Drpoint* start, Drpoint* end, int out, int clus, int clusflag, Walk* w) {
  std::vector<Drpoint*> stack;  // saved end nodes, one per cluster being visited
  Drpoint* cur = start->next;
  for (;;) {
    if (cur == end) {
      while (!stack.empty() && cur == end) {
        end = stack.back();
        stack.pop_back();
      }
      if (cur == end) return 0;
    }
    if (drprogrs() == -2) return -2;
    if (clusflag && drordkid(sort, start, end, clus) != 0) return -99;
    cur = start->next;
    while (cur != end) {
      if (!cur->child) {
        std::string xs, ys;
        drfmtcrd(cur->x, cur->y, &xs, &ys);
        if (drputlin(out, "X" + xs + "Y" + ys) != 0) return -99;
        w->travel += static_cast<float>(std::max(std::abs(int32_t(cur->x) - w->lastx),
                                                 std::abs(int32_t(cur->y) - w->lasty)));
        w->lastx = cur->x;
        w->lasty = cur->y;
        start = cur;
        cur = cur->next;
        continue;
      }
      // A cluster: its members take its place, the walk descends.
      Drpoint* follow = cur->next;
      Drpoint* last = cur->child;
      while (last->next) last = last->next;
      start->next = cur->child;
      last->next = follow;
      stack.push_back(end);
      end = follow;
      cur = start->next;
      break;
    }
  }
}

}  // namespace

int32_t drdist(const Drpoint* a, const Drpoint* b) {
  return std::max(std::abs(int32_t(a->x) - b->x), std::abs(int32_t(a->y) - b->y));
}

int drpermut(Drpoint** members, const Drpoint* start, const Drpoint* end, int n, int32_t* best, int* order) {
  if (n > DRMAXMEM) return -99;
  // Points: 0 start, 1..n the members in list order, n + 1 end.
  int32_t d[DRMAXMEM + 2][DRMAXMEM + 2];
  const Drpoint* pt[DRMAXMEM + 2];
  pt[0] = start;
  for (int i = 0; i < n; i++) pt[i + 1] = members[i];
  pt[n + 1] = end;
  for (int a = 0; a < n + 2; a++)
    for (int b = 0; b < n + 2; b++) d[a][b] = drdist(pt[a], pt[b]);
  // Depth k swaps each of positions k..n-1 into position k (no swap first);
  // a leaf replaces the best only when strictly shorter, so the first
  // shortest order wins. A branch whose partial length plus the direct way
  // to the end is not below the best cannot give a shorter order (the
  // distance is a metric), so it is passed over: the winner is the same.
  int ord[DRMAXMEM + 1][DRMAXMEM];
  int32_t part[DRMAXMEM + 1];
  int next[DRMAXMEM + 1];
  for (int i = 0; i < n; i++) {
    ord[0][i] = i;
    order[i] = i;
  }
  part[0] = 0;
  next[0] = 0;
  int k = 0;
  while (k >= 0) {
    if (next[k] >= n) {
      k--;
      continue;
    }
    const int i = next[k]++;
    int* o = ord[k + 1];
    std::copy(ord[k], ord[k] + n, o);
    std::swap(o[k], o[i]);
    const int prev = k == 0 ? 0 : o[k - 1] + 1;
    const int32_t p = part[k] + d[prev][o[k] + 1];
    if (k == n - 1) {
      const int32_t full = p + d[o[k] + 1][n + 1];
      if (full < *best) {
        *best = full;
        std::copy(o, o + n, order);
      }
      continue;
    }
    if (p + d[o[k] + 1][n + 1] >= *best) continue;
    part[k + 1] = p;
    next[k + 1] = k + 1;
    k++;
  }
  return 0;
}

int drordkid(int sort, Drpoint* start, Drpoint* end, int clus) {
  std::vector<Drpoint*> m;
  for (Drpoint* p = start->next; p && p != end; p = p->next) m.push_back(p);
  const int n = static_cast<int>(m.size());
  if (n <= 1) return 0;
  std::vector<Drpoint*> placed;
  if (sort == 1) {
    if (n > DRMAXMEM) {
      drerrlog("drordkid", "too many cluster members", -99);
      return -99;
    }
    int32_t best = 2000000000;
    int order[DRMAXMEM];
    drpermut(m.data(), start, end, n, &best, order);
    for (int i = 0; i < n; i++) placed.push_back(m[static_cast<size_t>(order[i])]);
  } else {
    (void)clus;
    std::vector<bool> done(static_cast<size_t>(n), false);
    const Drpoint* last = start;
    for (int k = 0; k < n; k++) {
      int pick = -1;
      int32_t bestd = 0;
      for (int i = 0; i < n; i++) {
        if (done[static_cast<size_t>(i)]) continue;
        const int32_t dd = drdist(last, m[static_cast<size_t>(i)]);
        if (pick < 0 || dd < bestd) {
          pick = i;
          bestd = dd;
        }
      }
      done[static_cast<size_t>(pick)] = true;
      last = m[static_cast<size_t>(pick)];
      placed.push_back(m[static_cast<size_t>(pick)]);
    }
  }
  Drpoint* at = start;
  for (Drpoint* p : placed) {
    at->next = p;
    at = p;
  }
  at->next = end;
  return 0;
}

int drdltree(Drpoint*) { return 0; }

void drrdclose(Drreader* rd) {
  if (rd->in) syfclose(rd->in);
  rd->in = nullptr;
  if (rd->out >= 0) syclose(rd->out);
  rd->out = -1;
}

int drrddru(int first, const std::string& dru, const std::string* drl, Drpoint** holes, Drreader* rd,
            std::string* toolline) {
  *holes = nullptr;
  drarreset();
  if (first) {
    rd->in = syfopen(dru.c_str(), "r");
    if (!rd->in) return -99;
    if (drl) {
      rd->out = syopen(drl->c_str(), SY_O_RDWR | SY_O_CREAT | SY_O_TRUNC | SY_O_BINARY);
      if (rd->out < 0) {
        dr.diskok = 0;
        return -99;
      }
    }
    if (drhdrcpy(rd) != 0) return -99;
  }
  *toolline = rd->kept;
  for (;;) {
    const std::string t = token(rd->in);
    if (t.empty() || ends(t)) {
      rd->kept = t;
      break;
    }
    Drpoint* n;
    int16_t x, y;
    if (!holeof(t, rd->unit, &x, &y) || drcrepnt(x, y, &n) != 0) return -99;
    drprepnd(n, holes);
  }
  return rd->kept.empty() ? -1 : 0;
}

int drptordr(const std::string& dru, const std::string& drl, int sort, int clus, int32_t window, int axis,
             int clusflag, int16_t* blocks, float* travel) {
  *blocks = 0;
  *travel = 0;
  dr.mfgread = 0;
  dr.mfgpend.clear();
  Drreader rd;
  int result = 0;
  std::string toolline;
  for (int first = 1;; first = 0) {
    Drpoint* list;
    const int r = drrddru(first, dru, &drl, &list, &rd, &toolline);
    if (r != 0 && r != -1) {
      result = r;
      break;
    }
    if (!list) break;
    (*blocks)++;
    Drpoint *start, *end, *top = list;
    if (clusflag) {
      const int c = drmkclus(&list, clus, window, axis, &top);
      if (c == -2) {
        result = -2;
        break;
      }
      if (c != 0) {
        drerrlog("drptordr", " clustering error ", -99);
        result = -99;
        break;
      }
      top->next = nullptr;
    }
    if (drcrepnt(0, 0, &start) != 0 || drcrepnt(0, 0, &end) != 0) {
      drerrlog("drptordr", " cluster init error ", -99);
      result = -99;
      break;
    }
    start->next = top;
    Drpoint* last = top;
    while (last->next) last = last->next;
    last->next = end;
    Walk w;
    int s = drputlin(rd.out, toolline) == 0 ? drsequn1(sort, start, end, rd.out, clus, clusflag, &w) : -99;
    if (s == -2) {
      result = -2;
      break;
    }
    if (s != 0) {
      drerrlog("drptordr", " sequencing error ", -99);
      result = -99;
      break;
    }
    *travel += w.travel;
    DRGETMFG(w.travel);
    if (r == -1) break;
  }
  drarreset();
  if (result == 0 && !toolline.empty() && drputlin(rd.out, toolline) != 0) result = -99;
  if (rd.in && syfclose(rd.in) != 0 && result == 0) result = -99;
  rd.in = nullptr;
  if (rd.out >= 0 && syclose(rd.out) != 0 && result == 0) result = -99;
  rd.out = -1;
  if (result != -99 && dr.report) syfputs(dr.mfgpend.c_str(), dr.report);
  dr.mfgpend.clear();
  return result;
}

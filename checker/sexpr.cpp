// S-expression reader, writer and node operations (see sexpr.h).
//
// Characters pass three levels: the raw source, sxgetc (escape and comment
// rules) and sxtoken. A character that ends a token is pushed back at the
// sxgetc level, so an escaped '%' or '\' that ends a token is read again as
// the plain character it was, not as a comment or escape.
//
// Integers keep the old 16-bit gathering (70000 wraps to 4464). A real's
// digits and exponent are gathered wide, so "0.99999" reads as 0.99999 and
// "40000.0" as 40000 (a 16-bit integer part would make it -25536), and the
// value is then kept as a 32-bit real (saturated at the largest one).
//
// The writer quotes and escapes every string that would not read back as
// itself (a number-like text, blanks, parentheses, '%', '\', '"'), for the
// reader's syntax of KRAVO's files: '"' quotes and is doubled inside quotes,
// '%' and '\' are escaped with '\', a newline is written as "\n".
#include "checker/sexpr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "console/sys/sys.h"
#include "platform/dos.h"

namespace {

enum : int { kNopend = -2 };

int isblank6(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Source over a file stream.
int filegetc(void* src) { return pfgetc(static_cast<Pfile*>(src)); }

// Source over a text in memory.
struct Strsrc {
  const char* text;  // the text
  size_t at;         // index of the next character
};
int strgetc(void* src) {
  Strsrc* s = static_cast<Strsrc*>(src);
  const unsigned char c = static_cast<unsigned char>(s->text[s->at]);
  if (c == 0) return -1;
  s->at++;
  return c;
}

int rawc(Sxreader* rd) { return rd->get(rd->src); }

}  // namespace

// ---- reading ---------------------------------------------------------------

void sxsyntax(Sxreader* rd, int (*get)(void*), void* src, const char* syntax) {
  rd->get = get;
  rd->src = src;
  std::memcpy(rd->syn, syntax, sizeof rd->syn);
  rd->tok[0] = 0;
  rd->pend = kNopend;
}

int sxgetc(Sxreader* rd) {
  if (rd->pend != kNopend) {
    const int c = rd->pend;
    rd->pend = kNopend;
    return c;
  }
  int c = rawc(rd);
  if (c < 0) return -1;
  if (c == static_cast<unsigned char>(rd->syn[SXS_ESCAPE])) {
    c = rawc(rd);
    return c == 'n' ? '\n' : c;
  }
  if (c == static_cast<unsigned char>(rd->syn[SXS_CMTBEG])) {
    const int end = static_cast<unsigned char>(rd->syn[SXS_CMTEND]);
    do {
      c = rawc(rd);
      if (c < 0) return -1;
    } while (c != end);
    return ' ';
  }
  return c;
}

int sxtoken(Sxreader* rd) {
  const int open = static_cast<unsigned char>(rd->syn[SXS_OPEN]);
  const int close = static_cast<unsigned char>(rd->syn[SXS_CLOSE]);
  const int quote = static_cast<unsigned char>(rd->syn[SXS_QUOTE]);
  int c;
  do c = sxgetc(rd);
  while (isblank6(c));
  rd->tok[0] = 0;
  if (c < 0) return SXT_END;
  if (c == open) return SXT_OPEN;
  if (c == close) return SXT_CLOSE;

  size_t n = 0;
  auto put = [&](int ch) {
    if (n < sizeof rd->tok - 1) rd->tok[n++] = static_cast<char>(ch);
  };
  if (c == quote) {
    for (;;) {
      c = sxgetc(rd);
      if (c < 0) break;
      if (c == quote) {
        const int c2 = sxgetc(rd);
        if (c2 == quote) {
          put(quote);
          continue;
        }
        rd->pend = c2;
        break;
      }
      put(c);
    }
    rd->tok[n] = 0;
    return SXT_QUOTED;
  }
  put(c);
  for (;;) {
    c = sxgetc(rd);
    if (c < 0 || isblank6(c) || c == open || c == close) {
      rd->pend = c;
      break;
    }
    put(c);
  }
  rd->tok[n] = 0;
  return SXT_ATOM;
}

uint8_t sxnumber(const char* text, int16_t* ival, float* rval) {
  const char* p = text;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  uint16_t ipart = 0;  // wraps on purpose, as an integer always did
  double dpart = 0.0;  // the same digits for a real, which does not wrap
  int ndig = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++ndig) {
    ipart = static_cast<uint16_t>(ipart * 10u + (*p - '0'));
    dpart = dpart * 10.0 + (*p - '0');
  }
  bool real = false;
  double frac = 0.0, div = 1.0;
  if (*p == '.') {
    ++p;
    int nfrac = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++nfrac) {
      frac = frac * 10.0 + (*p - '0');
      div *= 10.0;
    }
    if (nfrac == 0) return SX_STR;
    ndig += nfrac;
    real = true;
  }
  if (ndig == 0) return SX_STR;
  int expo = 0;
  if (*p == 'E' || *p == 'e') {
    ++p;
    bool eneg = false;
    if (*p == '+' || *p == '-') eneg = *p++ == '-';
    int e = 0;  // held below 100000: far beyond any real either way
    int nexp = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++nexp) e = e < 10000 ? e * 10 + (*p - '0') : 99999;
    if (nexp == 0) return SX_STR;
    expo = eneg ? -e : e;
    real = true;
  }
  if (*p != 0) return SX_STR;
  if (!real) {
    *ival = static_cast<int16_t>(neg ? static_cast<uint16_t>(0u - ipart) : ipart);
    return SX_INT;
  }
  double m = dpart + frac / div;
  double v = m == 0.0 ? 0.0 : m * std::pow(10.0, expo);
  if (neg) v = -v;
  // Beyond the 32-bit real's range the value saturates at its largest
  // magnitude, which the writer puts out as a number that reads back the same
  // (an infinity would be written as "inf", a symbol).
  constexpr double fmax = std::numeric_limits<float>::max();
  if (v > fmax) *rval = std::numeric_limits<float>::max();
  else if (v < -fmax) *rval = -std::numeric_limits<float>::max();
  else *rval = static_cast<float>(v);
  return SX_REAL;
}

Sxnode* sxatom(const char* text) {
  int16_t i = 0;
  float r = 0.0f;
  const uint8_t kind = sxnumber(text, &i, &r);
  if (kind == SX_STR) return sxnewsym(text);
  Sxnode* n = sxnew();
  if (!n) return nullptr;
  n->tag = kind;
  if (kind == SX_INT) n->v.i = i;
  else n->v.r = r;
  return n;
}

int sxrdlist(Sxreader* rd, Sxnode* list, int depth) {
  Sxnode* last = nullptr;
  for (;;) {
    const int t = sxtoken(rd);
    Sxnode* n = nullptr;
    switch (t) {
      case SXT_CLOSE:
        return SX_OK;
      case SXT_END:
        return SX_EARLY;
      case SXT_OPEN:
        if (depth >= SX_MAXDEPTH) return SX_EARLY;
        n = sxnewlst();
        break;
      case SXT_ATOM:
        n = sxatom(rd->tok);
        break;
      default:  // SXT_QUOTED
        n = sxnewsym(rd->tok);
        if (n) n->flags |= SX_QUOTED;
        break;
    }
    if (!n) return SX_NOMEM;
    sxlink(list, last, n);
    last = n;
    if (t == SXT_OPEN) {
      const int rc = sxrdlist(rd, n, depth + 1);
      if (rc != SX_OK) return rc;
    }
  }
}

int sxread(Sxnode** tree, Sxreader* rd) {
  *tree = nullptr;
  if (sxtoken(rd) != SXT_OPEN) return SX_NOTLIST;
  Sxnode* root = sxnewlst();
  if (!root) return SX_NOMEM;
  *tree = root;
  return sxrdlist(rd, root, 1);
}

int sxrdfile(Sxnode** tree, const char* name, const char* syntax) {
  *tree = nullptr;
  Pfile* f = syfopen(name, "rt");
  if (!f) return SX_NOOPEN;
  Sxreader rd;
  sxsyntax(&rd, filegetc, f, syntax);
  int rc = sxread(tree, &rd);
  if (syfclose(f) != 0 && rc == SX_OK) rc = SX_NOCLOSE;
  return rc;
}

int sxrdstr(Sxnode** tree, const char* text, const char* syntax) {
  Strsrc s{text, 0};
  Sxreader rd;
  sxsyntax(&rd, strgetc, &s, syntax);
  return sxread(tree, &rd);
}

// ---- writing ---------------------------------------------------------------

namespace {

// Writer state.
struct Sxwriter {
  Pfile* f;         // the open stream
  const char* fmt;  // open, close, real format
  int level;        // nesting level
  bool err;         // a write failed
};

void wput(Sxwriter* w, const char* text) {
  if (!w->err && syfputs(text, w->f) != 0) w->err = true;
}

void wnewline(Sxwriter* w) {
  wput(w, "\n");
  for (int k = 0; k < w->level; ++k) wput(w, "   ");
}

void wstring(Sxwriter* w, const Sxnode* n) {
  const char* s = n->v.s ? n->v.s : "";
  if (!(n->flags & SX_QUOTED) && !sxneedq(s)) {
    wput(w, s);
    wput(w, " ");
    return;
  }
  std::string q = "\"";
  for (const char* p = s; *p; ++p) {
    switch (*p) {
      case '"': q += "\"\""; break;
      case '%': q += "\\%"; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      default: q += *p; break;
    }
  }
  q += "\" ";
  wput(w, q.c_str());
}

void sxwrnode(Sxwriter* w, const Sxnode* n) {
  char buf[96];
  switch (n->tag) {
    case SX_LIST: {
      const char open[3] = {w->fmt[0], ' ', 0};
      const char close[2] = {w->fmt[1], 0};
      const int sub = sxhassub(n);
      wput(w, open);
      w->level++;
      for (const Sxnode* e = n->v.l; e; e = e->next) {
        sxwrnode(w, e);
        if (sub && e->next) wnewline(w);
      }
      w->level--;
      if (sub) wnewline(w);
      wput(w, close);
      return;
    }
    case SX_INT:
      std::snprintf(buf, sizeof buf, "%d ", n->v.i);
      break;
    case SX_REAL:
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
      std::snprintf(buf, sizeof buf, w->fmt + 2, static_cast<double>(n->v.r));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
      break;
    case SX_PTR:
      std::snprintf(buf, sizeof buf, "**POINTER:%lu** ",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(n->v.p)));
      break;
    case SX_STR:
      wstring(w, n);
      return;
    default:
      std::snprintf(buf, sizeof buf, "**UNKNOWN-TAG:%d** ", n->tag);
      break;
  }
  wput(w, buf);
}

// A temporary name of the file's own beside it (the whole name, then ".$"
// and a number), made as a new empty file: a file that already carries the
// name is never opened, truncated or deleted. false when none can be made.
bool newtemp(const char* name, std::string* tmp) {
  for (int k = 0; k < 100; k++) {
    const std::string t = std::string(name) + ".$" + std::to_string(k);
    const int h = syopen(t.c_str(), SY_O_WRONLY | SY_O_BINARY | SY_O_CREAT | SY_O_EXCL);
    if (h >= 0) {
      syclose(h);
      *tmp = t;
      return true;
    }
    if (!syexists(t.c_str())) return false;  // refused for another reason than being there
  }
  return false;
}

}  // namespace

int sxhassub(const Sxnode* list) {
  if (sxtag(list) != SX_LIST) return 0;
  for (const Sxnode* e = list->v.l; e; e = e->next)
    if (e->tag == SX_LIST) return 1;
  return 0;
}

int sxneedq(const char* text) {
  if (!*text) return 1;
  for (const char* p = text; *p; ++p)
    if (isblank6(static_cast<unsigned char>(*p)) || std::strchr("()\"%\\", *p)) return 1;
  int16_t i;
  float r;
  return sxnumber(text, &i, &r) != SX_STR;
}

int sxwrfile(const char* name, const Sxnode* tree, const char* fmt) {
  std::string fresh;
  if (!name || !*name || !newtemp(name, &fresh)) return -1;
  Pfile* f = syfopen(fresh.c_str(), "wt");
  if (!f) {
    syunlink(fresh.c_str());
    return -1;
  }
  Sxwriter w{f, fmt, 0, false};
  if (tree) sxwrnode(&w, tree);
  const bool closed = syfclose(f) == 0;
  if (w.err || !closed) {
    syunlink(fresh.c_str());
    return -2;
  }
  // The new file takes the name in one step; the old one stays until then.
  if (pfreplace(fresh.c_str(), name) != 0) {
    syunlink(fresh.c_str());
    return -2;
  }
  return 0;
}

// ---- nodes -----------------------------------------------------------------

Sxnode* sxnew() {
  Sxnode* n = static_cast<Sxnode*>(sycalloc(1, sizeof(Sxnode)));
  if (n) n->tag = SX_EMPTY;
  return n;
}

Sxnode* sxnewlst() {
  Sxnode* n = sxnew();
  if (n) n->tag = SX_LIST;
  return n;
}

char* sxstrdup(const char* text) {
  const size_t len = std::strlen(text);
  char* s = static_cast<char*>(sycalloc(len + 1, 1));
  if (s) std::memcpy(s, text, len + 1);
  return s;
}

Sxnode* sxnewsym(const char* text) {
  Sxnode* n = sxnew();
  if (!n) return nullptr;
  n->v.s = sxstrdup(text);
  if (!n->v.s) {
    syfree(n);
    return nullptr;
  }
  n->tag = SX_STR;
  return n;
}

int sxlink(Sxnode* list, Sxnode* elem, Sxnode* node) {
  if (sxtag(list) != SX_LIST || !node) return -1;
  if (elem) {
    node->next = elem->next;
    elem->next = node;
  } else {
    node->next = list->v.l;
    list->v.l = node;
  }
  return 0;
}

int sxinsert(Sxnode* list, Sxnode* elem, Sxnode* node) {
  if (sxtag(list) != SX_LIST || !node) return -1;
  Sxnode** at = &list->v.l;
  while (*at != elem) {
    if (!*at) return -2;
    at = &(*at)->next;
  }
  node->next = elem;
  *at = node;
  return 0;
}

namespace {

int streq(const char* a, const char* b, const int16_t* caseflag) {
  if (!caseflag || !*caseflag) return std::strcmp(a, b) == 0;
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca -= 32;
    if (cb >= 'a' && cb <= 'z') cb -= 32;
    if (ca != cb) return 0;
    if (!ca) return 1;
  }
}

}  // namespace

int sxequal(const Sxnode* a, const Sxnode* b, const int16_t* caseflag) {
  if (sxtag(a) != sxtag(b)) return 0;
  switch (sxtag(a)) {
    case SX_INT: return a->v.i == b->v.i;
    case SX_REAL: return a->v.r == b->v.r;
    case SX_PTR: return a->v.p == b->v.p;
    case SX_STR: return streq(a->v.s ? a->v.s : "", b->v.s ? b->v.s : "", caseflag);
    case SX_LIST: {
      const Sxnode *x = a->v.l, *y = b->v.l;
      for (; x && y; x = x->next, y = y->next)
        if (!sxequal(x, y, caseflag)) return 0;
      return !x && !y;
    }
    default: return 1;  // empty nodes, null nodes
  }
}

Sxnode* sxfind(Sxnode* chain, const char* key, const int16_t* caseflag, Sxnode** sub) {
  for (Sxnode* n = chain; n; n = n->next) {
    if (n->tag != SX_LIST) continue;
    const Sxnode* first = n->v.l;
    if (sxtag(first) == SX_STR && streq(first->v.s ? first->v.s : "", key, caseflag)) {
      *sub = n;
      return first->next;
    }
  }
  *sub = nullptr;
  return nullptr;
}

int sxfree(Sxnode* node) {
  int rc = 0;
  while (node) {
    Sxnode* next = node->next;
    if (node->tag == SX_LIST && node->v.l && sxfree(node->v.l) != 0) rc = -1;
    if (node->tag == SX_STR && node->v.s && syfree(node->v.s) != 0) rc = -1;
    if (syfree(node) != 0) rc = -1;
    node = next;
  }
  return rc;
}

// The translator tables of one translation: the part hash with each part's
// common pins and instances, the instances' pins, and the string pool that
// holds the pins' bus and signal names. Everything here lives from plreset
// at the start of a translation to TABUTL at its end; entries, instances and
// common pins are put at the head of their lists, pins at the tail, so the
// order of the interchange text follows from the order of reading.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pinlist/plcons.h"
#include "pinlist/solvik.h"

// Builds, empties and prints the linked tables that the rest of a translation works on. A part
// entry is hashed by its symbol into a bucket and owns its common pins and instances, and each
// instance owns its pins. Pin texts point into the pool, so they are never freed singly. plreset
// puts the tables and counters in their starting state, plnewprt and plcpins fill them from the
// cross-reference file, and TABUTL takes them down. The remaining functions are small text, slot
// and lookup helpers.
Plpart* plparts[PLHASHSZ];
int16_t plcommit = 1;
int16_t pldropct = 0;

namespace {
Plarena plstrpol;  // the string pool
}  // namespace

void* Plarena::take(size_t len) {
  // What is left of the old block is given up: with 990 of 1000 bytes used, a request for 20 opens
  // a new block and the last 10 stay unused. Since used never exceeds size, the subtraction cannot
  // wrap.
  if (!top || top->size - top->used < len) {
    const size_t size = len > 1000 ? len : 1000;
    auto* blk = static_cast<Blk*>(symalloc(sizeof(Blk) + size));
    if (!blk) plnomem();
    blk->prev = top;
    blk->used = 0;
    blk->size = size;
    top = blk;
  }
  // top + 1 steps over the header to the first byte of the pieces.
  void* p = reinterpret_cast<unsigned char*>(top + 1) + top->used;
  top->used += len;
  return p;
}

void Plarena::drop() {
  while (top) {
    // The link sits in the block being freed, so it is read first. The loop ends with top null,
    // which lets take start afresh.
    Blk* prev = top->prev;
    syfree(top);
    top = prev;
  }
}

// Positions count from 0, so the first character adds nothing: "R12" gives 0*82 + 1*49 + 2*50 =
// 149, bucket 49 of 100. The unsigned cast keeps bytes above 127 from counting as negative.
int plhash(const char* name, int size) {
  uint16_t sum = 0;
  for (int i = 0; name[i]; i++)
    sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(i) * static_cast<unsigned char>(name[i]));
  return size > 0 ? sum % size : 0;
}

void plreset() {
  plcommit = 1;
  plbusctr = 0;
  plsigctr = 0;
  plsubhdr = 1;
  pldropct = 0;
  // Must come before plparts is cleared, because TABUTL reaches the old entries through the bucket
  // heads.
  TABUTL();
  plfrepol();
  for (auto& p : plparts) p = nullptr;
  for (auto& s : plsigs) s = nullptr;
  for (auto& b : plbuses) {
    b.name[0] = '\0';
    b.counter = 0;
    b.number = -1;
    b.first = nullptr;
  }
}

char* plpool(size_t len) {
  len = (len + 1) & ~static_cast<size_t>(1);  // pieces of even length
  return static_cast<char*>(plstrpol.take(len));
}

// The string pool goes with the tables.
static void plfrestr() { plstrpol.drop(); }

// A block of the tables that could not be freed ends the program.
static void plfreechk(void* p, const char* tag) {
  if (syfree(p) != 0) {
    plshow2(plfmt("**** Memory deallocation error : %s", tag), "     Program aborted");
    plexit(1);
  }
}

// Frees from the inside out, pins before their instance and instances before their part, since
// each owner holds the head of the list below it.
int TABUTL() {
  for (auto& bucket : plparts) {
    Plpart* part = bucket;
    while (part) {
      Plpart* nextpart = part->next;
      for (Plcpin* c = part->cpin; c;) {
        Plcpin* n = c->next;
        plfreechk(c, "TABUTL:1");
        c = n;
      }
      for (Plinst* in = part->inst; in;) {
        Plinst* n = in->next;
        for (Plpin* p = in->first; p;) {
          Plpin* pn = p->next;
          plfreechk(p, "TABUTL:2");
          p = pn;
        }
        plfreechk(in, "TABUTL:3");
        in = n;
      }
      plfreechk(part, "TABUTL:4");
      part = nextpart;
    }
    // An emptied bucket lets TABUTL run again without touching freed entries, as when plreset
    // follows an earlier TABUTL.
    bucket = nullptr;
  }
  plidxclr();
  plfrestr();
  return 0;
}

// n is the full size of dst with its NUL, and the result counts the NUL too: "ABCDE" with n = 4
// stores "ABC" and returns 4.
int plstrncp(char* dst, const char* src, int n) {
  if (n <= 0) return 0;
  int i = 0;
  for (; i < n - 1 && src[i]; i++) dst[i] = src[i];
  dst[i] = '\0';
  return i + 1;
}

// The prefix stops at the first digit or after three characters, so it needs room for four bytes.
// The number is sought separately from the start: "CONN12" gives "CON" and 12, and a text without
// digits gives 0.
void plrefpfx(const char* ref, char* prefix, int* number) {
  int i = 0;
  while (i < 3 && ref[i] && !(ref[i] >= '0' && ref[i] <= '9')) {
    prefix[i] = ref[i];
    i++;
  }
  prefix[i] = '\0';
  const char* p = ref;
  while (*p && !(*p >= '0' && *p <= '9')) p++;
  int value = 0;
  if (std::sscanf(p, "%d", &value) != 1) value = 0;
  *number = value;
}

int plisnum(const char* text) {
  if (!*text) return 0;
  for (const char* p = text; *p; p++)
    if (*p < '0' || *p > '9') return 0;
  return 1;
}

// The match is exact and stored names are upper case, so pin must be too. For a name listed twice
// the entry added last decides, as plcpins inserts at the head; -1 means not listed.
int plcpflag(const Plcpin* list, const char* pin) {
  for (const Plcpin* c = list; c; c = c->next)
    if (std::strcmp(c->name, pin) == 0) return c->flag;
  return -1;
}

Plpart* plnewprt(const char* sym, const char* prt, int16_t section) {
  auto* part = static_cast<Plpart*>(sycalloc(1, sizeof(Plpart)));
  if (!part) plnomem();
  part->section = section;
  plstrncp(part->sym, sym, PLNAMLEN + 1);
  plstrncp(part->prt, prt, PLFLDSZ);
  // Hashes the stored, cut symbol rather than the argument, so the bucket agrees with the name
  // kept in the entry.
  const int b = plhash(part->sym, PLHASHSZ);
  part->next = plparts[b];
  plparts[b] = part;
  plidxprt(part);
  return part;
}

// Empty pieces are skipped and names are cut to 8 characters: "vcc,,gnd" adds two pins, and the
// list then starts GND, VCC.
void plcpins(Plpart* part, const char* pins, int16_t flag) {
  const char* p = pins;
  while (*p) {
    const char* e = std::strchr(p, ',');
    const size_t len = e ? static_cast<size_t>(e - p) : std::strlen(p);
    if (len > 0) {
      auto* c = static_cast<Plcpin*>(sycalloc(1, sizeof(Plcpin)));
      if (!c) plnomem();
      const size_t keep = len < PLPINSZ - 1 ? len : PLPINSZ - 1;
      std::memcpy(c->name, p, keep);
      c->name[keep] = '\0';
      syupper(c->name);
      c->flag = flag;
      c->next = part->cpin;
      part->cpin = c;
    }
    if (!e) break;
    p = e + 1;
  }
}

// The result is always 0 to 4, so plxrcfg can index the five entries of plsubtab with it directly.
int plsubidx(int c) {
  switch (c) {
    case '%': return 0;
    case '{': return 1;
    case '}': return 2;
    case '[': return 3;
    default: return 4;
  }
}

// Walks buckets and lists in the same order as plwrout, so the dump shows parts and instances as
// they would be written.
void pldumptb() {
  Pfile* o = pfstdout();
  for (int b = 0; b < PLHASHSZ; b++) {
    if (!plparts[b]) continue;
    pffprintf(o, "***** INDEX = %d\n ", b);
    for (const Plpart* part = plparts[b]; part; part = part->next) {
      pffprintf(o, "%d : %s : %s : ( ", part->section, part->sym, part->prt);
      for (const Plcpin* c = part->cpin; c; c = c->next) pffprintf(o, "%s (%d) : ", c->name, c->flag);
      pffprintf(o, ")\n");
      for (const Plinst* in = part->inst; in; in = in->next) {
        pffprintf(o, "** refdes = %s\n", in->ref);
        for (const Plpin* p = in->first; p; p = p->next)
          pffprintf(o, "** %s : %s : %s\n", p->name, p->bus, p->sig);
      }
    }
  }
  pffprintf(o, "X : Y = %d : %d\n", plgridx, plgridy);
  for (const Plsubst& s : plsubtab) pffprintf(o, "CHAR = %c : %c\n", s.reserved, s.subst);
}

int plslteq(const char (*table)[PLSYMSZ], int n, int k, const char* name) {
  if (k < 1 || k > n) return 0;
  // The name is cut as plsltset cuts it; otherwise a name over 39 characters would never match its
  // own slot.
  char cut[PLSYMSZ];
  plstrncp(cut, name, PLSYMSZ);
  return std::strcmp(table[k - 1], cut) == 0 ? 1 : 0;
}

int plsltset(char (*table)[PLSYMSZ], int n, int k, const char* name) {
  // The range test stands first, so the table is not read outside 1..n.
  if (k < 1 || k > n || table[k - 1][0]) return 0;
  plstrncp(table[k - 1], name, PLSYMSZ);
  return 1;
}

void plzero(void* buf, size_t n) {
  if (buf && n) std::memset(buf, 0, n);
}

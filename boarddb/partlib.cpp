// Part files, part libraries, library lists and part placement.
//
// A placement reads the part's records straight out of its file at offsets
// computed from the file's counts and on-disk record sizes, while the board
// stays open in memory. The file is hostile input: every record number is
// checked against its stored count, every chain is walked at most as many
// steps as its type has records, item data must lie inside the data area,
// and a block header must give a sane length that fits the file.
#include "boarddb/partlib.h"

#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/convert.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/query.h"
#include "boarddb/vmem/bfile.h"
#include "console/sys/sys.h"

namespace {

constexpr int kFileOrder[5] = {DMCMP, DMDEF, DMPIC, DMNET, DMPIN};
constexpr int kMaxPath = 40;          // tokens and joined paths stay below this
constexpr float kToInch = 1.0f / 2.54f;  // metric file into an English board
constexpr float kToMm = 2.54f;           // English file into a metric board

// File size of a name, -1 when it cannot be opened.
int32_t filesize(const char* name) {
  const int h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (h < 0) return -1;
  const int32_t n = sylseek(h, 0, 2);
  syclose(h);
  return n;
}

bool rd(const Dmprtfil* f, int32_t off, void* dst, int32_t count) {
  if (off < 0 || count < 0 || int64_t{off} + count > f->size) return false;
  return bfread(f->handle, off, dst, count, nullptr) == count;
}

// Opens a part or library file for reading its records: version checked,
// counts read, arrays placed. 0; -1 cannot open; -2 version; -99 damaged.
int openprt(const char* name, Dmprtfil* f, uint8_t* parms) {
  f->handle = -1;
  const int rc = dmopnfil(name);
  if (rc != 0) return rc;
  f->version = dmfilver();
  for (int t = 0; t < DMNTYPES; t++) f->dsksiz[t] = dmdsksiz(t);
  dmclsfil();
  f->size = filesize(name);
  if (f->size < DBOFFREC) return f->size < 0 ? -1 : -99;
  f->handle = bfopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (f->handle < 0) {
    f->handle = -1;
    return -1;
  }
  uint8_t cnt[DBCNTSIZ];
  if (!rd(f, DBOFFCNT, cnt, DBCNTSIZ) || !rd(f, DBOFFPRM, parms, DBPRMSIZ)) return -99;
  int64_t pos = DBOFFREC;
  for (int t : kFileOrder) {
    const int n = dbget16(cnt + dbccount[t]);
    if (n < 0) return -99;
    f->count[t] = n;
    f->start[t] = static_cast<int32_t>(pos);
    pos += int64_t{n} * f->dsksiz[t];
  }
  f->count[DMBLK] = 0;
  f->start[DMBLK] = 0;
  if (pos > f->size) return -99;
  f->data = static_cast<int32_t>(pos);
  return 0;
}

void closeprt(Dmprtfil* f) {
  if (f->handle >= 0) bfclose(f->handle);
  f->handle = -1;
}

// A record of the file into rec (zeroed to the memory size first); its own
// index set for the types that store none. false outside the stored records.
bool rdrec(const Dmprtfil* f, int type, int index, void* rec) {
  if (index < 0 || index >= f->count[type]) return false;
  std::memset(rec, 0, static_cast<size_t>(dmrecsiz[type]));
  if (!rd(f, f->start[type] + index * f->dsksiz[type], rec, f->dsksiz[type])) return false;
  if (f->dsksiz[type] < dmrecsiz[type]) dmsetsix(type, rec, index);
  return true;
}

// Deleted records of a file: bit 15 of the own index; below version 103 an
// item or pin is deleted when its index word is -99, live with any other.
bool recgone(const Dmprtfil* f, int type, const void* rec) {
  const int16_t s = dmgetsix(type, rec);
  if (f->version < DBVERSION && (type == DMPIC || type == DMPIN)) return s == -99;
  return s < 0;
}

// ---- directory -------------------------------------------------------------

struct Libent {
  char name[DMLIBNAM];  // upper-cased, NUL-terminated
  char text[DMLIBTXT];  // NUL-terminated
  uint16_t index;       // index word
};

bool rdent(const Dmprtfil* f, int32_t at, Libent* e) {
  uint8_t raw[34];
  if (!rd(f, at, raw, 34)) return false;
  std::memcpy(e->name, raw, 12);
  e->name[12] = '\0';
  syupper(e->name);
  std::memcpy(e->text, raw + 12, 20);
  e->text[20] = '\0';
  e->index = static_cast<uint16_t>(dbget16(raw + 32));
  return true;
}

// ---- library lists ---------------------------------------------------------

void freelist(Dmlibnod** list) {
  for (Dmlibnod* n = *list; n;) {
    Dmlibnod* nx = n->next;
    syfree(n->name);
    syfree(n);
    n = nx;
  }
  *list = nullptr;
}

const char* lastcomp(const char* s) {
  const char* p = s;
  for (const char* q = s; *q; q++)
    if (*q == ':' || *q == '\\') p = q + 1;
  return p;
}

// The file name part of a listed path, for the once-only rule.
bool listed(const Dmlibnod* list, const char* path) {
  const char* f = lastcomp(path);
  for (const Dmlibnod* n = list; n; n = n->next)
    if (std::strcmp(lastcomp(n->name), f) == 0) return true;
  return false;
}

// The next token of a list into tok (size bytes): a token too long for it
// is cut and the rest of it skipped; *s moves past the token and its separator.
void nexttoken(const char** s, char* tok, size_t size, const char* sep) {
  const char* after = sytoken(*s, tok, static_cast<int>(size), sep);
  while (*after && !std::strchr(sep, *after)) after++;
  *s = *after ? after + 1 : after;
}

std::string joined(const std::string& dir, const char* name) {
  std::string s = dir;
  if (!s.empty() && s.back() != ':' && s.back() != '\\') s += '\\';
  return s + name;
}

// Searches the pattern (whose directory is dir) and appends the matches.
// false when memory runs out.
bool searchadd(const std::string& dir, const std::string& pattern, Dmlibnod** list, Dmlibnod** tail) {
  char found[256];
  int ok = syfndfst(pattern.c_str(), SY_FNDFILES, sizeof found, found);
  while (ok) {
    std::string path = joined(dir, found);
    if (static_cast<int>(path.size()) < kMaxPath) {
      syupper(path.data());
      if (!listed(*list, path.c_str())) {
        auto* n = static_cast<Dmlibnod*>(sycalloc(1, sizeof(Dmlibnod)));
        char* name = static_cast<char*>(symalloc(path.size() + 1));
        if (!n || !name) {
          if (n) syfree(n);
          if (name) syfree(name);
          syfndend();
          return false;
        }
        std::memcpy(name, path.c_str(), path.size() + 1);
        n->name = name;
        if (*tail) (*tail)->next = n;
        else *list = n;
        *tail = n;
      }
    }
    ok = syfndnxt(sizeof found, found);
  }
  syfndend();
  return true;
}

// ---- placement helpers -----------------------------------------------------

// Sets the chain head of an owner for a kind; false when the owner is gone.
bool sethead(int kind, int owner, int16_t item) {
  if (kind == 6) {
    Cmprec* c = nullptr;
    if (dmgetcmp(owner, &c) != 0) return false;
    c->firstpic = item;
    return true;
  }
  Defrec* d = nullptr;
  if (dmgetdef(owner, &d) != 0) return false;
  if (kind == 17) d->parmpic = item;
  else d->firstpic = item;
  return true;
}

// Copies the data blocks of one file item, from offset at, to the new item.
int cpyblocks(const Dmprtfil* f, int32_t at, int item, int dx, int dy, double c, double d) {
  int16_t prev = DMNONE, first = DMNONE;
  int nblocks = 0;
  for (int guard = 0; guard < DMMAXSLOT; guard++) {
    Pelword hdr;
    if (at < f->data || !rd(f, at, &hdr, 4)) return -99;
    const int n = hdr.second;
    if (hdr.first != PEBLKHD || n < DMBLKFRM || n >= DMBCMAXW) return -99;
    if (int64_t{at} + 4 * int64_t{n} > f->size) return -99;
    int16_t h = DMNONE;
    Pelword* w = nullptr;
    if (dmnewblk(n, &h, &w) != 0) return -99;
    if (first == DMNONE) first = h;
    if (!rd(f, at, w, 4 * n)) {
      dmfreblk(h);
      return -99;
    }
    const bool more = w[n - 1].first == PEBLKLNK;
    nblocks++;
    w[0] = Pelword{PEBLKHD, static_cast<int16_t>(n)};
    w[1] = Pelword{PEBLKSEQ, static_cast<int16_t>(nblocks)};
    w[n - 1] = Pelword{PEBLKEND, static_cast<int16_t>(item)};
    // Frame words inside the data would end a walk early: the data stays as
    // read, only its points move.
    dmxform(dx, dy, w, c, d);
    if (dmbcdirt(h) != 0) return -99;
    if (prev != DMNONE) {
      Pelword* pw = nullptr;
      if (dmgetblk(prev, &pw) != 0) return -99;
      pw[pw[0].second - 1] = Pelword{PEBLKLNK, h};
      if (dmbcdirt(prev) != 0) return -99;
    } else {
      Picrec* it = nullptr;
      if (dmgetpic(item, &it) != 0) return -99;
      it->firstblk = first;
    }
    Picrec* it = nullptr;
    if (dmgetpic(item, &it) != 0) return -99;
    it->nblocks = static_cast<int16_t>(nblocks);
    dmdirpic(item);
    prev = h;
    at += 4 * n;
    if (!more) return 0;
  }
  return -99;
}

}  // namespace

// ---- directory -------------------------------------------------------------

int dmfndprt(const char* library, char* part, int16_t* recno, char* text1, char* text2) {
  if (!library || !*library || !part) return -1;
  int rc = dmopnfil(library);
  if (rc != 0) return rc;
  const int version = dmfilver();
  dmclsfil();
  if (version <= 102) return -2;
  Dmprtfil f{};
  f.size = filesize(library);
  if (f.size < DBOFFREC + 4) return f.size < 0 ? -1 : -2;
  f.handle = bfopen(library, SY_O_RDONLY | SY_O_BINARY);
  if (f.handle < 0) return -1;
  rc = -7;
  uint8_t tail[4], head[10];
  const int32_t end = f.size - 4;
  int32_t dir = 0;
  if (!rd(&f, end, tail, 4)) {
    rc = -2;
  } else {
    dir = dbget32(tail);
    if (dir < DBOFFREC || int64_t{dir} + 10 > end || !rd(&f, dir, head, 10)) rc = -2;
  }
  if (rc == -7) {
    const int last = dbget16(head + 6);
    // Every entry up to the last must lie before the offset word.
    if (int64_t{dir} + 10 + 34 * (int64_t{last} + 1) > end) rc = -2;
    syupper(part);
    Libent e{};
    for (int i = 0; rc == -7 && i <= last; i++) {
      if (!rdent(&f, dir + 10 + 34 * i, &e)) {
        rc = -2;
        break;
      }
      if (std::strcmp(e.name, part) != 0) continue;
      Libent target = e;
      if (e.index & 0x8000) {
        const int at = e.index & 0x7fff;
        if (at > last || !rdent(&f, dir + 10 + 34 * at, &target) || (target.index & 0x8000)) {
          rc = -2;
          break;
        }
      }
      if (recno) *recno = static_cast<int16_t>(target.index & 0x7fff);
      if (text1) std::memcpy(text1, e.text, DMLIBTXT);
      if (text2) std::memcpy(text2, target.text, DMLIBTXT);
      rc = 0;
    }
  }
  bfclose(f.handle);
  return rc;
}

int dmlibhas(const char* library, char* part) { return dmfndprt(library, part, nullptr, nullptr, nullptr); }

// ---- library lists ---------------------------------------------------------

int dmliblst(const char* names, const char* dirs, int mode, Dmlibnod** list) {
  if (!list) return -99;
  *list = nullptr;
  if (mode != 0 && mode != 1) return -2;
  const char* ext = mode == 0 ? "SLB" : "PLB";
  const char* sep = " ,;+";
  Dmlibnod* tail = nullptr;
  const char* s = names ? names : "";
  while (*s) {
    char tok[kMaxPath + 1];  // a token longer than 40 characters is cut
    nexttoken(&s, tok, sizeof tok, sep);
    if (!tok[0]) continue;
    std::string token = tok;
    if (!std::strchr(lastcomp(tok), '.') && token.size() + 4 < static_cast<size_t>(kMaxPath))
      token += std::string(".") + ext;
    const size_t cut = token.size() - std::strlen(lastcomp(token.c_str()));
    const std::string dir = token.substr(0, cut);
    const std::string file = token.substr(cut);
    if (!searchadd(dir, token, list, &tail)) {
      freelist(list);
      return -99;
    }
    if (!dir.empty() || !dirs) continue;
    const char* d = dirs;
    while (*d) {
      char dtok[256];
      nexttoken(&d, dtok, sizeof dtok, sep);
      if (!dtok[0]) continue;
      // Only a joined match of 40 characters or more is skipped (searchadd),
      // not the pattern for its own length: wildcards may match less.
      const std::string pattern = joined(dtok, file.c_str());
      if (!searchadd(dtok, pattern, list, &tail)) {
        freelist(list);
        return -99;
      }
    }
  }
  return *list ? 0 : -1;
}

int dmlibprt(const Dmlibnod* list, char* part, const char** library) {
  if (library) *library = nullptr;
  for (const Dmlibnod* n = list; n; n = n->next) {
    const int rc = dmlibhas(n->name, part);
    if (rc == -99 || rc == -7) continue;
    if (library) *library = n->name;
    return rc;
  }
  return -7;
}

int dmfrelst(Dmlibnod* list) {
  freelist(&list);
  return 0;
}

// ---- helpers ---------------------------------------------------------------

char* dmbasenm(char* name) {
  if (!name) return name;
  const char* b = name;
  for (const char* p = name; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') b = p + 1;
  std::memmove(name, b, std::strlen(b) + 1);
  return name;
}

char* dmupcase(char* text) { return text ? syupper(text) : text; }

int dmcmpdef(int def, Cmprec** cmp) {
  if (cmp) *cmp = nullptr;
  if (def < 0 || def >= dmtctl[DMDEF].used) return -99;
  Defrec* d = nullptr;
  if (dmgetdef(def, &d) != 0) return -1;
  for (int i = 0; i < dmtctl[DMCMP].used; i++) {
    Cmprec* c = nullptr;
    if (dmgetcmp(i, &c) == 0 && c->cmpdef == def) {
      if (cmp) *cmp = c;
      return 0;
    }
  }
  return -1;
}

int dmrdlay(const Dmprtfil* file, Layrec* buffer) {
  if (!file || !buffer) return -99;
  if (!rd(file, DBOFFLAY, buffer, DBLAYSIZ)) return -99;
  for (int i = 0; i < DMLAYERS; i++) buffer[i].layname[sizeof buffer[i].layname - 1] = '\0';
  return 0;
}

int dmsamepin(const Cmprec* cmp) {
  if (!cmp) return -99;
  const int self = cmp->selfidx, def = cmp->cmpdef;
  const int16_t mine = cmp->firstpin;
  int16_t theirs = DMNONE;
  bool found = false;
  for (int i = 1; i < dmtctl[DMCMP].used && !found; i++) {
    Cmprec* c = nullptr;
    // The first other component of the definition, pad-stack holders
    // included: a holder's definition taken by a part with pins is refused.
    if (i == self || dmgetcmp(i, &c) != 0 || c->cmpdef != def) continue;
    theirs = c->firstpin;
    found = true;
  }
  if (!found) return 0;
  const int limit = dmtctl[DMPIN].used;
  int16_t a = mine, b = theirs;
  for (int steps = 0; a != DMNONE && b != DMNONE; steps++) {
    Pinrec* p = nullptr;
    if (steps > limit || dmgetpin(a, &p) != 0) return -99;
    const Pinrec pa = *p;
    if (dmgetpin(b, &p) != 0) return -99;
    const Pinrec pb = *p;
    if (pa.pinx != pb.pinx || pa.piny != pb.piny) return -1;
    a = pa.nxtcpin;
    b = pb.nxtcpin;
  }
  return a == DMNONE && b == DMNONE ? 0 : -1;
}

int dmcpyfpi(int kind, int owner, int xscale, int yscale, int dx, int dy, const Dmprtfil* file, int fileitem,
             int16_t* first) {
  if (first) *first = DMNONE;
  if (!file || !first || xscale < 1 || xscale > 10000 || yscale < 1 || yscale > 10000) return -99;
  {
    Cmprec* oc = nullptr;
    Defrec* od = nullptr;
    if (kind == 6 ? dmgetcmp(owner, &oc) != 0 : dmgetdef(owner, &od) != 0) return -99;
  }
  const double c = xscale / 100.0, d = yscale / 100.0;
  int16_t prev = DMNONE;
  int steps = 0;
  for (int i = fileitem; i != DMNONE; steps++) {
    Picrec src;
    if (steps >= file->count[DMPIC] || !rdrec(file, DMPIC, i, &src) || recgone(file, DMPIC, &src)) return -99;
    const int next = src.nxtpic;
    if (src.pickind != kind) {
      i = next;
      continue;
    }
    if (src.piclayer >= DMLAYERS) return -99;
    if (file->version < DBVERSION) dmpicoff(&src, file->data);
    int16_t idx = DMNONE;
    if (dmnewitm(&idx) != 0) return -99;
    Picrec* it = nullptr;
    if (dmgetpic(idx, &it) != 0) return -99;
    it->firstblk = DMNONE;
    it->dataoff = 0;
    it->piclayer = src.piclayer;
    it->pickind = static_cast<uint8_t>(kind);
    it->nblocks = 0;
    it->picowner = static_cast<int16_t>(owner);
    it->nxtpic = DMNONE;
    dmdirpic(idx);
    // Linked before its blocks are read, so a failure leaves it on the
    // owner's chain, where deleting the owner finds it.
    if (prev == DMNONE) {
      if (!sethead(kind, owner, idx)) return -99;
      *first = idx;
    } else {
      if (dmgetpic(prev, &it) != 0) return -99;
      it->nxtpic = idx;
      dmdirpic(prev);
    }
    prev = idx;
    if (cpyblocks(file, src.dataoff, idx, dx, dy, c, d) != 0) return -99;
    i = next;
  }
  return 0;
}

// ---- placement -------------------------------------------------------------

int dmplcprt(const char* library, const char* part, int mode, int xscale, int yscale, Cmprec** newcmp) {
  if (newcmp) *newcmp = nullptr;
  if (!part) return -1;
  const bool fromlib = library && *library;
  char text1[DMLIBTXT] = "", text2[DMLIBTXT] = "";
  int16_t recno = 0;
  std::vector<char> name(part, part + std::strlen(part) + 1);
  if (fromlib && dmfndprt(library, name.data(), &recno, text1, text2) != 0) return 1;
  const char* path = fromlib ? library : part;

  Dmprtfil f{};
  uint8_t parms[DBPRMSIZ];
  Layrec* lay = nullptr;
  Cmprec* cmp = nullptr;
  const int prev = dmsetmod(0);
  // Layers the renumbering appends to the board's table are taken out again
  // when the placement fails.
  const int laykeep = dmlaycnt();
  int rc = openprt(path, &f, parms);
  auto finish = [&](int result) {
    if (result != 0 && cmp) dmdelcmp(cmp);
    if (result != 0) {
      cmp = nullptr;
      for (int i = laykeep; i < dmlaycnt(); i++) laytab[i] = Layrec{};
      if (dmlaycnt() > laykeep) dbpset(DBPLAYCNT, laykeep);
    }
    closeprt(&f);
    if (lay) syfree(lay);
    dmsetmod(prev);
    if (newcmp) *newcmp = cmp;
    return result;
  };
  if (rc != 0) return finish(rc);
  if (xscale < 1 || xscale > 10000 || yscale < 1 || yscale > 10000) return finish(-4);
  const int funit = dbget16(parms + DBPDBUNIT), bunit = dbpget(DBPDBUNIT);
  double uf = 1.0;
  if (funit != bunit) {
    if (funit == 7) uf = kToInch;
    else if (funit == 2) uf = kToMm;
  }
  const double sx = xscale / 100.0 * uf, sy = yscale / 100.0 * uf;

  // 3. The component.
  Cmprec fc;
  if (!rdrec(&f, DMCMP, recno, &fc) || recgone(&f, DMCMP, &fc)) return finish(-99);
  if (fc.cmpdef < 0) return finish(-3);
  Defrec fd;
  if (!rdrec(&f, DMDEF, fc.cmpdef, &fd)) return finish(-99);
  lay = static_cast<Layrec*>(sycalloc(DMLAYERS, sizeof(Layrec)));
  if (!lay || dmrdlay(&f, lay) != 0) return finish(-99);
  if (dmnewcmp(&cmp) != 0) {
    cmp = nullptr;
    return finish(-99);
  }
  const int ci = cmp->selfidx;
  cmp->namepic = DMNONE;
  cmp->cmpdef = DMNONE;
  cmp->cmpx1 = fc.cmpx1;
  cmp->cmpy1 = fc.cmpy1;
  cmp->cmpx2 = fc.cmpx2;
  cmp->cmpy2 = fc.cmpy2;
  cmp->cmpflags = 0;
  cmp->orient = 0;
  cmp->firstpin = DMNONE;
  cmp->firstpic = DMNONE;
  const int ox = mode == DMPLCKEEP ? 0 : fc.cmpx1, oy = mode == DMPLCKEEP ? 0 : fc.cmpy1;

  // 4. Pins.
  if (mode != DMPLCPAD) {
    int steps = 0;
    for (int i = fc.firstpin; i != DMNONE; steps++) {
      Pinrec fp;
      if (steps >= f.count[DMPIN] || !rdrec(&f, DMPIN, i, &fp) || recgone(&f, DMPIN, &fp)) return finish(-99);
      int16_t pi = DMNONE;
      Pinrec* p = nullptr;
      if (dmnewpin(cmp, &pi, &p) != 0) return finish(-99);
      std::memcpy(p->pinname, fp.pinname, sizeof p->pinname);
      p->pinx = static_cast<int16_t>(fp.pinx - ox);
      p->piny = static_cast<int16_t>(fp.piny - oy);
      p->pinflags = fp.pinflags;
      p->pinres13 = fp.pinres13;
      p->pintype = fp.pintype;
      p->pinlayer = fp.pinlayer;
      p->pinres16 = fp.pinres16;
      p->pinres17 = fp.pinres17;
      p->pinnet = DMNONE;
      p->nxtnpin = DMNONE;
      p->pinres26 = fp.pinres26;
      dmdirpin(pi);
      if (dmmappin(pi, lay) != 0) return finish(-99);
      i = fp.nxtcpin;
    }
  }
  // 5. The component's own items.
  int16_t first = DMNONE;
  if (fc.firstpic != DMNONE && dmcpyfpi(6, ci, xscale, yscale, ox, oy, &f, fc.firstpic, &first) != 0)
    return finish(-99);

  // 6. An equal definition of the board.
  dmupcase(dmbasenm(name.data()));
  bool newdef = true;
  if (mode != DMPLCKEEP) {
    for (int j = 0; j < dmtctl[DMDEF].used; j++) {
      Defrec* d = nullptr;
      if (dmgetdef(j, &d) != 0) continue;
      if (d->xscale != xscale || d->yscale != yscale || d->defkind != 0 || (d->defflags & 2)) continue;
      char dn[256];
      if (dmgetdnm(j, dn, sizeof dn) != 0 || std::strcmp(dn, name.data()) != 0) continue;
      cmp->cmpdef = static_cast<int16_t>(j);
      newdef = false;
      break;
    }
  }
  // 7. A new definition.
  if (newdef) {
    Defrec* d = nullptr;
    if (dmnewdef(&d) != 0) return finish(-99);
    const int di = d->selfidx;
    d->defattr = fd.defattr;
    d->xscale = static_cast<int16_t>(xscale);
    d->yscale = static_cast<int16_t>(yscale);
    d->defflags = fd.defflags;
    d->defkind = fd.defkind;
    d->namepic = DMNONE;
    d->firstpic = DMNONE;
    d->parmpic = DMNONE;
    d->originx = fd.originx;
    d->originy = fd.originy;
    cmp->cmpdef = static_cast<int16_t>(di);
    if (fd.originx == -32767 && fd.originy == -32767) {
      d->originx = 0;
      d->originy = 0;
      if (mode == DMPLCPAD) return finish(-5);
    } else if (mode != DMPLCPAD && mode != DMPLCKEEP) {
      d->originx = dmscale(int32_t{fd.originx} - fc.cmpx1, sx);
      d->originy = dmscale(int32_t{fd.originy} - fc.cmpy1, sy);
    }
    const int pdx = mode == DMPLCPAD ? d->originx : ox, pdy = mode == DMPLCPAD ? d->originy : oy;
    const int pkind = mode == DMPLCPAD ? 18 : 9;
    if (fd.firstpic == DMNONE) return finish(-3);
    if (dmcpyfpi(pkind, di, xscale, yscale, pdx, pdy, &f, fd.firstpic, &first) != 0) return finish(-99);
    if (first == DMNONE) return finish(-3);
    if (mode != DMPLCPAD && fd.parmpic != DMNONE &&
        dmcpyfpi(17, di, xscale, yscale, ox, oy, &f, fd.parmpic, &first) != 0)
      return finish(-99);
    if (mode != DMPLCKEEP && dmputdnm(cmp, name.data()) != 0) return finish(-99);
    if (dmmapdef(cmp, di, lay) != 0) return finish(-99);
    if (dmdelsst(cmp) != 0 || dmdellpm(cmp) != 0) return finish(-99);
  }

  // 8. Finishing.
  if (f.version != DBVERSION) dmconvrt(f.version, ci);
  {
    const int limit = dmtctl[DMPIN].used;
    int steps = 0;
    for (int i = cmp->firstpin; i != DMNONE; steps++) {
      Pinrec* p = nullptr;
      if (steps > limit || dmgetpin(i, &p) != 0) return finish(-99);
      p->pinx = dmscale(p->pinx, sx);
      p->piny = dmscale(p->piny, sy);
      dmdirpin(i);
      i = p->nxtcpin;
    }
  }
  if (mode == DMPLCPAD) {
    if (uf != 1.0 && newdef && dmxfpart(cmp, uf, 1, 1) != 0) return finish(-99);
    Defrec* d = nullptr;
    if (dmgetdef(cmp->cmpdef, &d) != 0) return finish(-99);
    cmp->cmpx1 = static_cast<int16_t>(cmp->cmpx1 - d->originx);
    cmp->cmpy1 = static_cast<int16_t>(cmp->cmpy1 - d->originy);
    cmp->cmpx2 = static_cast<int16_t>(cmp->cmpx2 - d->originx);
    cmp->cmpy2 = static_cast<int16_t>(cmp->cmpy2 - d->originy);
    d->originx = 0;
    d->originy = 0;
    cmp->cmpflags |= 0x80;
  } else {
    if (uf != 1.0 && dmxfpart(cmp, uf, newdef ? 1 : 0, 0) != 0) return finish(-99);
    if (mode != DMPLCKEEP) {
      const int16_t w = dmscale(int32_t{cmp->cmpx2} - cmp->cmpx1, sx);
      const int16_t h = dmscale(int32_t{cmp->cmpy2} - cmp->cmpy1, sy);
      cmp->cmpx1 = 0;
      cmp->cmpy1 = 0;
      cmp->cmpx2 = w;
      cmp->cmpy2 = h;
    }
  }
  // 9. Alias texts and the schematic title.
  if (fromlib) {
    if (std::strcmp(text1, text2) != 0 && dmrentxt(cmp, text2, text1) == -99) return finish(-99);
    dmsettl(cmp, text1);
  }
  // 10. A reused definition must have the same pins.
  if (!newdef) {
    const int s = dmsamepin(cmp);
    if (s != 0) return finish(s == -1 ? -6 : -99);
  }
  // 11. Box and layers.
  if (cmp->cmpx2 < cmp->cmpx1 || cmp->cmpy2 < cmp->cmpy1) return finish(-4);
  return finish(dmmapcmp(cmp, lay));
}

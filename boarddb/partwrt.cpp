// The part writer and the text routines of a definition's pictures.
//
// dmwrtprt writes one component of the open database as a part file: the
// database file layout with one component (record 0), its definition
// (record 0), the definition's picture and parameter chains, the
// component's pictures and its pins, every record renumbered from 0 and
// every block's links renumbered to the blocks' order in the file. The
// file is assembled in memory and written in one go, so a failure leaves
// nothing half-written; the database is not changed.
//
// Texts are compared packed, word for word, from a PETEXT element's fourth
// word (after its position and placement words), as the part placement's
// renaming does; a text that would run past its block never matches.
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/partlib.h"
#include "boarddb/records.h"
#include "console/sys/sys.h"

namespace {

// A text packed as dmpktxt packs it: the words, the NUL word included.
bool packed(const char* text, std::vector<Pelword>* out) {
  std::vector<Pelword> w(std::strlen(text) / 4 + 2);
  if (dmpktxt(text, w.data(), static_cast<int>(w.size())) != 0) return false;
  out->assign(w.begin() + 1, w.begin() + 1 + w[0].second);
  return true;
}

// Where the PETEXT element at index e of the data words (count of them)
// holds the text: its first text word's index, or -1.
int textat(const Pelword* words, int count, int e, const std::vector<Pelword>& text) {
  if (words[e].first != PETEXT) return -1;
  const int t = e + 3;
  const int n = static_cast<int>(text.size());
  if (t + n > count) return -1;
  return std::memcmp(&words[t], text.data(), sizeof(Pelword) * static_cast<size_t>(n)) == 0 ? t : -1;
}

// Replaces the old text by the new one in a copy of a whole block (frame
// included); the header count follows. Whether anything changed.
bool renwords(std::vector<Pelword>& blk, const std::vector<Pelword>& oldw, const std::vector<Pelword>& neww) {
  bool changed = false;
  for (int e = 2; e + 1 < static_cast<int>(blk.size()); e++) {
    const int t = textat(blk.data() + 2, static_cast<int>(blk.size()) - 3, e - 2, oldw);
    if (t < 0) continue;
    const auto at = blk.begin() + 2 + t;
    blk.erase(at, at + static_cast<long>(oldw.size()));
    blk.insert(blk.begin() + 2 + t, neww.begin(), neww.end());
    blk[0].second = static_cast<int16_t>(blk.size());
    e = 2 + t + static_cast<int>(neww.size()) - 1;
    changed = true;
  }
  return changed;
}

// The handles of an item's blocks in chain order; false when the chain
// cannot be read or runs longer than the pieces in use.
bool blockchain(int item, std::vector<int16_t>* handles) {
  handles->clear();
  Picrec* it = nullptr;
  if (dmgetpic(item, &it) != 0) return false;
  const int limit = dmtctl[DMBLK].used;
  for (int h = it->firstblk; h != DMNONE;) {
    if (static_cast<int>(handles->size()) >= limit) return false;
    Pelword* w = nullptr;
    if (dmgetblk(h, &w) != 0 || w[0].first != PEBLKHD || w[0].second < DMBLKFRM) return false;
    handles->push_back(static_cast<int16_t>(h));
    const Pelword end = w[w[0].second - 1];
    h = end.first == PEBLKLNK ? static_cast<int>(end.second) : int{DMNONE};
  }
  return true;
}

// The items of a chain in order; false when a link is not a live item or
// the chain runs longer than the items in use.
bool itemchain(int first, std::vector<int16_t>* items) {
  const int limit = dmtctl[DMPIC].used;
  for (int i = first; i != DMNONE;) {
    if (static_cast<int>(items->size()) >= limit) return false;
    Picrec* it = nullptr;
    if (dmgetpic(i, &it) != 0) return false;
    items->push_back(static_cast<int16_t>(i));
    i = it->nxtpic;
  }
  return true;
}

void put16(std::vector<uint8_t>& f, size_t off, int v) { dbput16(f.data() + off, v); }

}  // namespace

// ---- texts of a definition's pictures ------------------------------------------

int dmrenitm(int item, const char* oldtxt, const char* newtxt) {
  std::vector<Pelword> oldw, neww;
  if (!oldtxt || !newtxt || !packed(oldtxt, &oldw) || !packed(newtxt, &neww)) return -99;
  std::vector<int16_t> handles;
  if (!blockchain(item, &handles)) return -99;
  for (const int16_t h : handles) {
    Pelword* w = nullptr;
    if (dmgetblk(h, &w) != 0) return -99;
    std::vector<Pelword> blk(w, w + w[0].second);
    if (!renwords(blk, oldw, neww)) continue;
    // The block takes the new size, then the new words.
    const int grow = static_cast<int>(blk.size()) - w[0].second;
    Pelword* data = w + 2;
    if (grow < 0 && dmdelwrd(data, 0, -grow) != 0) return -99;
    if (grow > 0) {
      std::vector<Dmptnode> zeros(static_cast<size_t>(grow));
      for (size_t k = 0; k + 1 < zeros.size(); k++) {
        zeros[k].next = &zeros[k + 1];
        zeros[k + 1].prev = &zeros[k];
      }
      if (dminswrd(data, 0, grow, zeros.data()) != 0) return -99;
    }
    int count = 0;
    if (dmblkdat(h, &data, &count) != 0 || count + DMBLKFRM != static_cast<int>(blk.size())) return -99;
    std::memcpy(data, blk.data() + 2, sizeof(Pelword) * static_cast<size_t>(count));
    if (dmdirblk(data) != 0) return -99;
  }
  return 0;
}

int dmrendef(int def, const char* oldtxt, const char* newtxt) {
  if (!oldtxt || !newtxt) return -99;
  Defrec* d = nullptr;
  if (dmgetdef(def, &d) != 0) return -99;
  std::vector<int16_t> items;
  if (!itemchain(d->firstpic, &items)) return -99;
  for (const int16_t i : items) {
    Picrec* it = nullptr;
    if (dmgetpic(i, &it) != 0) return -99;
    if (it->pickind == 9 && dmrenitm(i, oldtxt, newtxt) != 0) return -99;
  }
  return 0;
}

int dmfndtxt(int def, const char* text) {
  std::vector<Pelword> want;
  if (!text || !packed(text, &want)) return -99;
  Defrec* d = nullptr;
  if (dmgetdef(def, &d) != 0) return -99;
  std::vector<int16_t> items, handles;
  if (!itemchain(d->firstpic, &items)) return -99;
  for (const int16_t i : items) {
    if (!blockchain(i, &handles)) return -99;
    for (const int16_t h : handles) {
      Pelword* w = nullptr;
      int count = 0;
      if (dmblkdat(h, &w, &count) != 0) return -99;
      for (int e = 0; e < count; e++)
        if (textat(w, count, e, want) >= 0) return 0;
    }
  }
  return -1;
}

int dmlaytxt(int def, const char* layname, char* text, int size) {
  if (text && size > 0) text[0] = 0;
  if (!layname || !text || size < 1) return -99;
  Defrec* d = nullptr;
  if (dmgetdef(def, &d) != 0) return -99;
  int layer = -1;
  for (int i = 0; i < dmlaycnt() && layer < 0; i++)
    if (std::strncmp(laytab[i].layname, layname, sizeof laytab[i].layname) == 0 &&
        std::strlen(layname) < sizeof laytab[i].layname)
      layer = i;
  if (layer < 0) return -1;
  std::vector<int16_t> items, handles;
  if (!itemchain(d->firstpic, &items)) return -99;
  for (const int16_t i : items) {
    Picrec* it = nullptr;
    if (dmgetpic(i, &it) != 0) return -99;
    if (it->piclayer != layer) continue;
    if (!blockchain(i, &handles)) return -99;
    for (const int16_t h : handles) {
      Pelword* w = nullptr;
      int count = 0;
      if (dmblkdat(h, &w, &count) != 0) return -99;
      for (int e = 0; e < count; e++) {
        if (w[e].first != PETEXT || e + 3 >= count) continue;
        // The text's words up to the element's end, then a NUL word, so
        // that a text without its NUL ends with its element.
        int end = e + 3;
        while (end < count && !dmisopc(w[end].first)) end++;
        std::vector<Pelword> words(w + e + 3, w + end);
        words.push_back(Pelword{0, 0});
        std::vector<char> buf(4 * words.size() + 1);
        dmunpkst(words.data(), buf.data(), static_cast<int>(buf.size()));
        const size_t n = std::min(std::strlen(buf.data()), static_cast<size_t>(size - 1));
        std::memcpy(text, buf.data(), n);
        text[n] = 0;
        return 0;
      }
    }
  }
  return -1;
}

// ---- part writer ---------------------------------------------------------------

int dmwrtprt(const Cmprec* cmp, const char* oldname, const char* newname, const char* path) {
  if (!cmp || cmp->selfidx < 0) return -3;
  const Cmprec c = *cmp;
  Defrec* dp = nullptr;
  if (c.cmpdef < 0 || dmgetdef(c.cmpdef, &dp) != 0 || dp->firstpic < 0) return -3;
  if (!path || !*path) return -1;
  const Defrec d = *dp;
  const bool rename = oldname && newname && *oldname && *newname && std::strcmp(oldname, newname) != 0;
  std::vector<Pelword> oldw, neww;
  if (rename && (!packed(oldname, &oldw) || !packed(newname, &neww))) return -99;

  // The items in file order: definition pictures, parameters, the
  // component's pictures; the first record of each chain.
  std::vector<int16_t> items;
  int heads[3] = {DMNONE, DMNONE, DMNONE};
  size_t ends[3] = {0, 0, 0};
  const int firsts[3] = {d.firstpic, d.parmpic, c.firstpic};
  for (int k = 0; k < 3; k++) {
    if (firsts[k] != DMNONE) heads[k] = static_cast<int>(items.size());
    if (!itemchain(firsts[k], &items)) return -99;
    ends[k] = items.size();
  }
  std::vector<Pinrec> pins;
  for (int p = c.firstpin; p != DMNONE;) {
    Pinrec* pr = nullptr;
    if (static_cast<int>(pins.size()) >= dmtctl[DMPIN].used || dmgetpin(p, &pr) != 0) return -99;
    pins.push_back(*pr);
    p = pr->nxtcpin;
  }

  // The blocks of every item, renumbered in file order.
  std::vector<Picrec> recs(items.size());
  std::vector<std::vector<Pelword>> blocks;
  std::vector<size_t> firstblock(items.size());
  for (size_t r = 0; r < items.size(); r++) {
    Picrec* it = nullptr;
    std::vector<int16_t> handles;
    if (dmgetpic(items[r], &it) != 0) return -99;
    recs[r] = *it;
    const bool renpic = rename && r < ends[0] && it->pickind == 9;
    if (!blockchain(items[r], &handles)) return -99;
    firstblock[r] = blocks.size();
    if (handles.empty()) {
      // A live item without blocks gets an empty one, as a save gives it.
      blocks.push_back({{PEBLKHD, DMBLKFRM}, {PEBLKSEQ, 1}, {PEBLKEND, 0}});
    }
    for (const int16_t h : handles) {
      Pelword* w = nullptr;
      if (dmgetblk(h, &w) != 0) return -99;
      blocks.emplace_back(w, w + w[0].second);
      if (renpic) renwords(blocks.back(), oldw, neww);
    }
    const size_t nb = blocks.size() - firstblock[r];
    for (size_t b = 0; b < nb; b++) {
      std::vector<Pelword>& blk = blocks[firstblock[r] + b];
      blk[1] = Pelword{PEBLKSEQ, static_cast<int16_t>(b + 1)};
      blk.back() = b + 1 < nb ? Pelword{PEBLKLNK, static_cast<int16_t>(firstblock[r] + b + 1)}
                              : Pelword{PEBLKEND, static_cast<int16_t>(r)};
    }
    Picrec& out = recs[r];
    out.firstblk = static_cast<int16_t>(firstblock[r]);
    out.nblocks = static_cast<int16_t>(nb);
    out.picowner = 0;
    out.selfidx = static_cast<int16_t>(r);
    const size_t chainend = r < ends[0] ? ends[0] : r < ends[1] ? ends[1] : ends[2];
    out.nxtpic = r + 1 < chainend ? static_cast<int16_t>(r + 1) : int16_t{DMNONE};
  }

  // The file's bytes.
  std::vector<uint8_t> f(DBOFFREC, 0);
  dmhdrtxt(path, f.data());
  put16(f, DBOFFVER, DBVERSION);
  std::memcpy(f.data() + DBOFFCNT, dbcounts.b, DBCNTSIZ);
  put16(f, DBOFFCNT + DBCWRIT, -1);
  std::memcpy(f.data() + DBOFFPRM, dbparms.b, DBPRMSIZ);
  std::memcpy(f.data() + DBOFFLAY, laytab, DBLAYSIZ);
  auto append = [&](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    f.insert(f.end(), b, b + n);
  };
  Cmprec oc = c;
  oc.namepic = DMNONE;
  oc.cmpdef = 0;
  oc.cmpflags = 0;
  oc.orient = 0;
  oc.firstpin = pins.empty() ? int16_t{DMNONE} : int16_t{0};
  oc.firstpic = static_cast<int16_t>(heads[2]);
  oc.selfidx = 0;
  append(&oc, sizeof oc);
  Defrec od = d;
  od.defkind = 0;
  od.namepic = DMNONE;
  od.firstpic = static_cast<int16_t>(heads[0]);
  od.parmpic = static_cast<int16_t>(heads[1]);
  od.selfidx = 0;
  append(&od, sizeof od);
  const size_t itemsat = f.size();
  f.resize(f.size() + sizeof(Picrec) * recs.size());
  for (size_t i = 0; i < pins.size(); i++) {
    Pinrec p = pins[i];
    p.pinnet = DMNONE;
    p.nxtnpin = DMNONE;
    p.pincmp = 0;
    p.nxtcpin = i + 1 < pins.size() ? static_cast<int16_t>(i + 1) : int16_t{DMNONE};
    p.selfidx = static_cast<int16_t>(i);
    append(&p, sizeof p);
  }
  for (size_t r = 0; r < recs.size(); r++) {
    recs[r].dataoff = static_cast<int32_t>(f.size());
    const size_t nb = static_cast<size_t>(recs[r].nblocks);
    for (size_t b = 0; b < nb; b++) {
      const std::vector<Pelword>& blk = blocks[firstblock[r] + b];
      append(blk.data(), sizeof(Pelword) * blk.size());
    }
    std::memcpy(f.data() + itemsat + sizeof(Picrec) * r, &recs[r], sizeof(Picrec));
  }
  if (f.size() > 0x7fffffff) return -2;
  // The counts of what was written.
  put16(f, DBOFFCNT + DBCCMPS, 1);
  put16(f, DBOFFCNT + DBCDEFS, 1);
  put16(f, DBOFFCNT + DBCITEMS, static_cast<int>(recs.size()));
  put16(f, DBOFFCNT + DBCNETS, 0);
  put16(f, DBOFFCNT + DBCPINS, static_cast<int>(pins.size()));

  const int h = sycreat(path, SY_O_WRONLY | SY_O_BINARY);
  if (h < 0) return -1;
  const bool ok = dmwrbig(h, f.data(), static_cast<int32_t>(f.size())) == static_cast<int32_t>(f.size());
  const bool closed = syclose(h) == 0;
  if (!ok || !closed) {
    syunlink(path);
    return -2;
  }
  return 0;
}

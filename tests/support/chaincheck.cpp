// The chain checker. Every record of every type is copied out first, so the
// walks below never hold a record pointer across another fetch; blocks are
// read through the cache, and the pieces copied again afterwards, since
// loading blocks may write cached blocks back into new pieces.
#include "support/chaincheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "boarddb/blocks.h"
#include "boarddb/elements.h"
#include "boarddb/records.h"

namespace {

// Collects findings instead of stopping at the first one. load fills raw and live, which the other
// checks read; pins and items follow the chains from their owners and mark what they reach, then
// look for live records left unmarked. items also fills blocks, which pieces needs.
struct Checker {
  std::vector<std::string> out;                 // findings
  // Freed slots are kept too, because the free list is threaded through their bytes.
  std::vector<uint8_t> raw[DMNTYPES];           // every slot's bytes by type
  std::vector<char> live[DMNTYPES];             // 1 for a live slot
  // This and the three marks below double as visited marks: a second visit means a ring or a
  // record shared by two chains.
  std::vector<int> pinon;                       // component chain that reached a pin, -1
  std::vector<int> pinnetof;                    // net chain that reached a pin, -1
  std::vector<int> itemon;                      // 1 once an item was reached
  std::vector<int> blockof;                     // item whose chain reached a block, -1
  std::vector<std::pair<int, int>> blocks;      // (item, handle) of every block reached

  // The format is argument 2 for the attribute because the hidden this counts as argument 1.
  void say(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out.emplace_back(buf);
  }

  // The number of slots copied by load, live and freed together, and so the bound for indexing the
  // vectors of that type.
  int used(int t) const { return static_cast<int>(live[t].size()); }
  bool islive(int t, int i) const { return i >= 0 && i < used(t) && live[t][i]; }

  template <class R>
  R rec(int t, int i) const {
    // Copying into a local puts no alignment demand on the byte vector. R must be the record of
    // type t, as the offset uses sizeof(R) while load spaced the slots by dmrecsiz[t].
    R r;
    std::memcpy(&r, raw[t].data() + static_cast<size_t>(i) * sizeof(R), sizeof(R));
    return r;
  }

  void load(int t) {
    // Everything of this type is replaced, so a second call gives a fresh picture.
    const int n = dmtctl[t].used;
    raw[t].assign(static_cast<size_t>(n) * dmrecsiz[t], 0);
    live[t].assign(n, 0);
    for (int i = 0; i < n; i++) {
      void* p = nullptr;
      // A slot that cannot be fetched stays zeroed and not live, and the remaining slots are still
      // read.
      if (dmgetrec(t, i, &p) != 0) {
        say("type %d slot %d: cannot be fetched", t, i);
        continue;
      }
      std::memcpy(raw[t].data() + static_cast<size_t>(i) * dmrecsiz[t], p, dmrecsiz[t]);
      // The mask turns a negative 16-bit index into its unsigned form for comparing. A live slot
      // holds its own number, a freed one the same number with DMDELBIT set; anything else is
      // reported and treated as not live.
      const int six = dmgetsix(t, p) & 0xffff;
      if (six == i) live[t][i] = 1;
      else if (six != (i | DMDELBIT)) say("type %d slot %d: selfidx 0x%04x", t, i, six);
    }
  }

  // The free list of a type: freed slots only, each once, all of them.
  void freelist(int t) {
    std::vector<char> seen(used(t), 0);
    int n = 0;
    int cur = dmtctl[t].freehead;
    for (int k = 0; cur >= 0; k++) {
      // The range test has to come first, since it guards the two lookups after it. seen also
      // stops a list that runs in a ring.
      if (cur >= used(t) || live[t][cur] || seen[cur]) {
        say("type %d: free list reaches %s slot %d", t, cur >= used(t) ? "unused" : live[t][cur] ? "live" : "twice the", cur);
        return;
      }
      seen[cur] = 1;
      n++;
      int16_t next;
      // The first two bytes of a freed slot hold the index of the next one; a negative value ends
      // the list.
      std::memcpy(&next, raw[t].data() + static_cast<size_t>(cur) * dmrecsiz[t], 2);
      cur = next;
    }
    int freed = 0;
    for (int i = 0; i < used(t); i++) freed += !live[t][i];
    // The walk accepted only freed slots, each once, so equal numbers mean that no freed slot is
    // absent from the list.
    if (freed != n) say("type %d: %d freed slots, %d on the free list", t, freed, n);
  }

  void count(int t, const char* what) {
    int n = 0;
    for (int i = 0; i < used(t); i++) n += live[t][i];
    // Compares the count the database keeps with the live slots really found.
    if (dbcget(dbccount[t]) != n) say("count of %s is %d, %d live", what, dbcget(dbccount[t]), n);
  }

  // Blocks of one item: frame words and end words; handles noted for the
  // piece walk.
  void blockchain(int item, const Picrec& it) {
    int h = it.firstblk;
    if (h < 0) {
      say("item %d: no block", item);
      return;
    }
    int k = 0;
    for (;; k++) {
      // h is not negative here: the tests before the loop and after each link see to that, so only
      // the upper bound is left to check.
      if (h >= used(DMBLK) || !live[DMBLK][h]) {
        say("item %d: block %d is %s", item, h, h >= used(DMBLK) ? "out of range" : "a freed piece");
        return;
      }
      // The earlier visitor may be this same item, in which case its blocks form a ring.
      if (blockof[h] >= 0) {
        say("item %d: block %d reached again (by item %d)", item, h, blockof[h]);
        return;
      }
      blockof[h] = item;
      // Noted before the block is loaded, so its pieces are checked even if loading fails.
      blocks.emplace_back(item, h);
      Pelword* w = nullptr;
      if (dmgetblk(h, &w) != 0) {
        say("item %d: block %d cannot be loaded", item, h);
        return;
      }
      const int n = w[0].second;
      // A length below the frame size would make w[n - 1] below meaningless, so the walk stops
      // here.
      if (w[0].first != PEBLKHD || n < DMBLKFRM) {
        say("item %d: block %d has header (%d, %d)", item, h, w[0].first, n);
        return;
      }
      // A missing sequence word or a wrong item in the end word is reported without giving up the
      // chain, because the links can still be followed.
      if (w[1].first != PEBLKSEQ) say("item %d: block %d has no sequence word", item, h);
      const Pelword last = w[n - 1];
      if (last.first == PEBLKEND) {
        if (last.second != item) say("item %d: block %d ends naming item %d", item, h, last.second);
        break;
      }
      if (last.first != PEBLKLNK) {
        say("item %d: block %d has no end word", item, h);
        return;
      }
      h = last.second;
      if (h < 0) {
        say("item %d: block links to %d", item, h);
        return;
      }
    }
    // k is the index of the last block. With three blocks k + 1 is 3, so nblocks 2 is a finding
    // while 4 is accepted. The early returns above skip this, as the chain's length is then
    // unknown.
    if (it.nblocks < k + 1) say("item %d: nblocks %d, %d blocks in its chain", item, it.nblocks, k + 1);
  }

  // An item chain from head: each item live, of an allowed kind, owned by
  // owner, reached once.
  void itemchain(int head, std::initializer_list<int> kinds, int owner, const char* who, int whoidx) {
    // A negative head is an empty chain and gives no finding.
    for (int cur = head, k = 0; cur >= 0; k++) {
      if (cur >= used(DMPIC) || !live[DMPIC][cur]) {
        say("%s %d: item link to %s %d", who, whoidx, cur >= used(DMPIC) ? "unused slot" : "freed item", cur);
        return;
      }
      // The marks are shared by all owners, so an item hung on two chains is found as well as a
      // ring.
      if (itemon[cur]) {
        say("%s %d: item %d reached again", who, whoidx, cur);
        return;
      }
      itemon[cur] = 1;
      const Picrec it = rec<Picrec>(DMPIC, cur);
      bool kindok = false;
      for (int kd : kinds) kindok |= it.pickind == kd;
      // A wrong kind or owner does not stop the walk, since the item's blocks and its successor
      // can still be checked.
      if (!kindok) say("%s %d: item %d of kind %d", who, whoidx, cur, it.pickind);
      if (it.picowner != owner) say("%s %d: item %d owned by %d", who, whoidx, cur, it.picowner);
      blockchain(cur, it);
      cur = it.nxtpic;
    }
  }

  void onename(int item, int kind, int owner, const char* who) {
    if (item < 0) return;
    // The name goes through the chain walk too, which marks it as reached; otherwise items would
    // report it as being on no chain.
    itemchain(item, {kind}, owner, who, owner);
    if (islive(DMPIC, item) && rec<Picrec>(DMPIC, item).nxtpic >= 0)
      say("%s %d: name item %d has a successor", who, owner, item);
  }

  void pins() {
    pinon.assign(used(DMPIN), -1);
    pinnetof.assign(used(DMPIN), -1);
    // First pass: from each live component along its pins, checking that each pin names that
    // component back.
    for (int c = 0; c < used(DMCMP); c++) {
      if (!live[DMCMP][c]) continue;
      const Cmprec cr = rec<Cmprec>(DMCMP, c);
      for (int p = cr.firstpin; p >= 0;) {
        if (p >= used(DMPIN) || !live[DMPIN][p]) {
          say("component %d: pin link to %s %d", c, p >= used(DMPIN) ? "unused slot" : "freed pin", p);
          break;
        }
        if (pinon[p] >= 0) {
          say("component %d: pin %d reached again (by component %d)", c, p, pinon[p]);
          break;
        }
        pinon[p] = c;
        const Pinrec pr = rec<Pinrec>(DMPIN, p);
        if (pr.pincmp != c) say("component %d: pin %d names component %d", c, p, pr.pincmp);
        p = pr.nxtcpin;
      }
    }
    // Second pass: the same for nets, with marks of its own, since a pin may be on one component
    // chain and one net chain.
    for (int n = 0; n < used(DMNET); n++) {
      if (!live[DMNET][n]) continue;
      const Netrec nr = rec<Netrec>(DMNET, n);
      for (int p = nr.firstpin; p >= 0;) {
        if (p >= used(DMPIN) || !live[DMPIN][p]) {
          say("net %d: pin link to %s %d", n, p >= used(DMPIN) ? "unused slot" : "freed pin", p);
          break;
        }
        if (pinnetof[p] >= 0) {
          say("net %d: pin %d reached again (by net %d)", n, p, pinnetof[p]);
          break;
        }
        pinnetof[p] = n;
        const Pinrec pr = rec<Pinrec>(DMPIN, p);
        if (pr.pinnet != n) say("net %d: pin %d names net %d", n, p, pr.pinnet);
        p = pr.nxtnpin;
      }
    }
    // Last pass, from the pin's side: it finds pins that no chain reached. A component chain is
    // required; a net is optional, but a pin that names one must be on that net's chain, and one
    // that names none must have no net link.
    for (int p = 0; p < used(DMPIN); p++) {
      if (!live[DMPIN][p]) continue;
      const Pinrec pr = rec<Pinrec>(DMPIN, p);
      if (pinon[p] < 0) say("pin %d: on no component chain (pincmp %d)", p, pr.pincmp);
      if (pr.pinnet >= 0) {
        if (!islive(DMNET, pr.pinnet)) say("pin %d: names %s net %d", p, pr.pinnet >= used(DMNET) ? "unused" : "freed", pr.pinnet);
        else if (pinnetof[p] != pr.pinnet) say("pin %d: not on the chain of its net %d", p, pr.pinnet);
      } else {
        if (pr.nxtnpin >= 0) say("pin %d: in no net but nxtnpin %d", p, pr.nxtnpin);
        if (pinnetof[p] >= 0) say("pin %d: on the chain of net %d but pinnet -1", p, pinnetof[p]);
      }
    }
  }

  void items() {
    itemon.assign(used(DMPIC), 0);
    blockof.assign(used(DMBLK), -1);
    for (int c = 0; c < used(DMCMP); c++) {
      if (!live[DMCMP][c]) continue;
      const Cmprec cr = rec<Cmprec>(DMCMP, c);
      // A negative cmpdef means no definition and is accepted.
      if (cr.cmpdef >= 0 && !islive(DMDEF, cr.cmpdef))
        say("component %d: cmpdef %d is %s", c, cr.cmpdef, cr.cmpdef >= used(DMDEF) ? "unused" : "freed");
      onename(cr.namepic, 16, c, "component");
      itemchain(cr.firstpic, {6}, c, "component", c);
    }
    for (int d = 0; d < used(DMDEF); d++) {
      if (!live[DMDEF][d]) continue;
      const Defrec dr = rec<Defrec>(DMDEF, d);
      onename(dr.namepic, 12, d, "definition");
      // The kinds are listed per head, so a kind 17 item on firstpic, or a kind 9 one on parmpic,
      // is a finding.
      itemchain(dr.firstpic, {9, 10, 18}, d, "definition", d);
      itemchain(dr.parmpic, {17}, d, "definition", d);
    }
    for (int n = 0; n < used(DMNET); n++) {
      if (!live[DMNET][n]) continue;
      itemchain(rec<Netrec>(DMNET, n).firstpic, {11}, n, "net", n);
    }
    for (int i = 0; i < used(DMPIC); i++)
      if (live[DMPIC][i] && !itemon[i]) say("item %d: on no chain (kind %d, owner %d)", i, rec<Picrec>(DMPIC, i).pickind, rec<Picrec>(DMPIC, i).picowner);
  }

  bool cacheddirty(int h) const {
    Blkcache* n = dmbcs.head;
    // The node limit keeps a damaged cache list from holding the walk forever.
    for (int k = 0; n && k < DMBCNODES; k++, n = n->next)
      if (n->handle == h && n->dirty) return true;
    return false;
  }

  // The pieces, copied again now that no more blocks are loaded.
  void pieces() {
    // Refreshes only the block type. The handles noted in blocks stay usable, each being the
    // number of its block's first piece.
    load(DMBLK);
    std::vector<int> pieceof(used(DMBLK), -1);
    for (auto [item, h] : blocks) {
      int words = 0;
      int hdr = -1;
      for (int p = h; p >= 0;) {
        if (p >= used(DMBLK) || !live[DMBLK][p]) {
          say("block %d of item %d: piece link to %s %d", h, item, p >= used(DMBLK) ? "unused slot" : "freed piece", p);
          break;
        }
        if (pieceof[p] >= 0) {
          say("block %d of item %d: piece %d reached again (by block %d)", h, item, p, pieceof[p]);
          break;
        }
        pieceof[p] = h;
        const Blkrec b = rec<Blkrec>(DMBLK, p);
        // The block's total length stands in the first word of its first piece only; the other
        // pieces just add to the sum.
        if (p == h) hdr = b.words[0].second;
        if (b.count < 0 || b.count > DMBLKWDS) say("piece %d: count %d", p, b.count);
        words += b.count;
        p = b.next;
      }
      // A changed block still in the cache has not reached its pieces, so the stored length and
      // words may be out of date and are not compared. If even the first piece was bad, hdr is -1
      // against 0 words and is reported here too.
      if (!cacheddirty(h) && hdr != words) say("block %d of item %d: header %d, %d words in its pieces", h, item, hdr, words);
    }
    for (int p = 0; p < used(DMBLK); p++)
      if (live[DMBLK][p] && pieceof[p] < 0) say("piece %d: in no block of any item", p);
  }

  void run() {
    // All types are loaded before the first check, because the walks cross from one type to
    // another.
    for (int t = 0; t < DMNTYPES; t++) load(t);
    for (int t = 0; t < DMNTYPES; t++) freelist(t);
    count(DMPIN, "pins");
    count(DMPIC, "items");
    count(DMNET, "nets");
    count(DMCMP, "components");
    count(DMDEF, "definitions");
    pins();
    items();
    // Must follow items, which loads the blocks and notes their handles.
    pieces();
  }
};

}  // namespace

std::vector<std::string> ccfind() {
  // The mode in force before is kept and put back after the run, so a check in the middle of a
  // test leaves the caller's mode as it was.
  const int mode = dmsetmod(1);
  Checker c;
  c.run();
  dmsetmod(mode);
  return c.out;
}

::testing::AssertionResult ccclean() {
  const std::vector<std::string> f = ccfind();
  if (f.empty()) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure();
  // All findings go into one message, so a single failed assertion shows the whole damage.
  r << f.size() << " chain finding(s):";
  for (const auto& s : f) r << "\n  " << s;
  return r;
}

// The continuity check's reading side: the inner-plane table, the layer
// $CONT made or emptied, and the items of one net read from its pins and
// picture blocks.
#include <algorithm>
#include <cstring>
#include <new>

#include "boarddb/blocks.h"
#include "boarddb/dbfile.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "checker/nbcont.h"
#include "geometry/cmconv.h"

// Reads one net at a time into lists of points, arcs, lines and polygons, each item carrying an id
// that groups what is already known to be joined. nbipcint fills the plane table and has to run
// before any net is read. nbnetrd then resets the per-net state in nbst and carry, turns pins into
// points through nbpinpos, and passes each picture block in walk order to nbpicrd. Both steps draw
// ids from the one counter nbst.nextid, and items tied to the same plane share an id through
// planeid. nbeinit stands apart: it makes or empties the $CONT layer.
Nbstate nbst;
// Indexed by symbol type and side; holds a layer number or DMLAYNONE. Static storage starts as
// zero, which is itself a layer number, so before nbipcint has run each type would seem tied to
// layer 0.
uint8_t nbplanes[256][2];

namespace {

// A 32-bit coordinate held within the 16-bit range.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// The subnet id of an inner-plane layer in this net, issued on its first use.
int16_t planeid(int plane) {
  // -2 means no id issued yet in this net; nbnetrd puts it back for the next one. Pins and vias on
  // one plane get the same id here, so they count as joined without any drawn copper between them.
  if (nbst.planeid[plane] == -2) nbst.planeid[plane] = nbst.nextid++;
  return nbst.planeid[plane];
}

// Whether a picture of the definition holds a flash of one of the apertures.
bool flashes(const Pelword* words, int count, const std::vector<int16_t>& apertures) {
  for (int k = 0; k < count; ++k) {
    if (words[k].first != PEFLASH) continue;
    // The low byte alone is the aperture number; the high byte must be masked off or the search
    // would miss.
    const int16_t ap = int16_t(words[k].second & 0xff);
    if (std::find(apertures.begin(), apertures.end(), ap) != apertures.end()) return true;
  }
  return false;
}

// Block links still to pass over after a polygon that ran on into the next
// block, and where to start in the last of them.
struct Nbcarry {
  // Counts blocks, not elements. With links 2 and next 5, nbpicrd passes over the following block
  // whole and starts the one after it at word 5.
  int links = 0;
  int next = 0;
} carry;

}  // namespace

// An out-of-range type gets the same answer as a type without a plane, so a type read from a
// record needs no check first.
int nbplane(int type, int side) {
  if (type < 0 || type > 255 || side < 0 || side > 1) return DMLAYNONE;
  return nbplanes[type][side];
}

int nbipcint() {
  // Filled before the early returns, so a board without symbols or plane apertures still leaves a
  // valid table that ties nothing to a plane.
  std::memset(nbplanes, DMLAYNONE, sizeof nbplanes);
  if (!Ssymtabl || dmsstsiz <= 0) return 0;
  Cmprec* board = nullptr;
  if (dmgetcmp(0, &board) != 0 || !board) return 0;
  int layer = DMLAYNONE, count = 0, index = 0;
  Pelword* words = nullptr;
  if (dmfndopc(17, board, PECAPLS, "", &layer, &count, &words, &index) != 0) return 0;
  // The values, two to a data word, as far as the element's block holds them.
  const int n = std::max<int>(0, words[index].second);
  // The stored count may exceed what the block holds, so the loop stops at the smaller of the two.
  // With 3 values, the first data word gives values 0 and 1, and the second gives value 2 from its
  // first half.
  const int room = 2 * std::max(0, count - index - 1);
  std::vector<int16_t> apertures;
  try {
    for (int k = 0; k < std::min(n, room); ++k) {
      const Pelword w = words[index + 1 + k / 2];
      apertures.push_back(k % 2 ? w.second : w.first);
    }
  } catch (const std::bad_alloc&) {
    return -99;
  }
  if (apertures.empty()) return 0;
  const int types = std::min(dmsstsiz, 256);
  for (int i = 0; i < types; ++i) {
    const int16_t* e = Ssymtabl[i];
    // The second side has its own definition only when e[3] is not negative; otherwise -1 makes
    // the loop below skip it.
    const int16_t def[2] = {e[0], e[3] >= 0 ? e[2] : int16_t(-1)};
    for (int side = 0; side < 2; ++side) {
      // Record 0 is the board itself, as fetched above, so 0 cannot name a pad definition.
      if (def[side] == 0 || def[side] == -1) continue;
      Cmprec* holder = nullptr;
      if (dmgetcmp(def[side], &holder) != 0 || !holder) continue;
      int lay = 0, cnt = 0;
      Pelword* w = nullptr;
      for (int rc = dm1scpic(18, holder, DMDIRALL, &lay, &cnt, &w); rc == 0;
           rc = dmnxcpic(18, holder, DMDIRALL, &lay, &cnt, &w)) {
        if (flashes(w, cnt, apertures)) {
          // The first layer with a matching flash wins; later pictures of the definition are not
          // looked at.
          nbplanes[i][side] = uint8_t(lay);
          break;
        }
      }
    }
  }
  return 0;
}

int nblayidx(const char* name) {
  const int n = dmlaycnt();
  for (int i = 0; i < n; ++i)
    if (std::strncmp(laytab[i].layname, name, sizeof laytab[i].layname) == 0) return i;
  return -1;
}

int nbclrnet(Netrec* net, int layer) {
  // Each round removes one block, so there are never more rounds than blocks.
  for (int32_t round = 0; round <= dmtctl[DMBLK].used; ++round) {
    // The walk starts afresh after each deletion, because the block it would step on from is gone.
    // A result of -1 is the normal end: nothing is left on the layer.
    int lay = layer, count = 0;
    Pelword* words = nullptr;
    const int rc = dm1snpic(net, DMDIRLYR, &lay, &count, &words);
    if (rc == -1) return NB_OK;
    if (rc != 0) return NB_PICWALK;
    if (dmdelnpb(net, words) != 0) return NB_PICDEL;
  }
  return NB_PICDEL;
}

int nbclrlay(int layer) {
  Netrec* net = nullptr;
  int rc = dm1stnet(&net);
  for (; rc == 0; rc = dmnxtnet(&net)) {
    // The first failure ends the walk, and nets handled before it stay cleared.
    const int r = nbclrnet(net, layer);
    if (r != NB_OK) return r;
  }
  return rc == -1 ? NB_OK : NB_NETWALK;
}

int nbeinit(const char* board, int* layer) {
  int i = nblayidx("$CONT");
  if (i < 0) {
    // Layer 126 stands for "no layer", so the last number a new layer can
    // take is 125.
    i = dmlaycnt();
    if (i >= DMLAYNONE) return NB_LAYFULL;
    std::memset(&laytab[i], 0, sizeof laytab[i]);
    std::strcpy(laytab[i].layname, "$CONT");
    // The count is raised only once the new entry is zeroed and named, since nblayidx looks no
    // further than the count.
    dbpset(DBPLAYCNT, i + 1);
  } else {
    if (dmzaplyr(i) == -99) return NB_LAYZAP;
    const int rc = nbclrlay(i);
    if (rc != NB_OK) return rc;
  }
  if (dmsavall(board) != 0) return NB_SAVE;
  // Set after dmsavall, so that save ran with the layer's earlier colour.
  laytab[i].laycolor = 3;
  *layer = i;
  return NB_OK;
}

int nbpinpos(const Pinrec* pin, int16_t pinidx, int complay, int soldlay, int16_t* x, int16_t* y,
             int16_t* layer, int16_t* mode, int16_t* key, int16_t* side) {
  Cmprec* cmp = nullptr;
  if (dmowncmp(pinidx, &cmp) != 0 || !cmp) return NB_NOREC;
  int flags = 0;
  // Only -99 is a failure. Other negative results become 0 below, which gives a through pin on the
  // component side with no key.
  if (dmgetatr(cmp, DMATRFLAGS, &flags) == -99) return NB_NOREC;
  if (flags < 0) flags = 0;
  // The side is kept even for a through pin, whose layer is replaced by -1 just below, because
  // nbnetrd needs it to pick the column of the plane table.
  if (flags & 2) *layer = int16_t(soldlay), *side = 1;
  else *layer = int16_t(complay), *side = 0;
  if (flags & 1) *mode = NBSURF;
  else *mode = NBTHRU, *layer = -1;
  *key = (flags & 8) ? cmp->selfidx : NBNOKEY;

  const int code = cmp->orient & ORCODE;
  int32_t px = pin->pinx, py = pin->piny;
  // The mirror has to come before the turn; the corner choice below relies on that order.
  if (code & ORMIRROR) px = -px;
  const int16_t deg = int16_t((code & ORTURNS) * 90);
  const double c = dmcosdeg(deg), s = dmsindeg(deg);
  const int32_t rx = int32_t(px * c - py * s), ry = int32_t(px * s + py * c);
  int32_t bx, by;
  // Turning or mirroring can make the offsets negative, so the base corner changes with the
  // orientation. For one turn without mirror, a pin at (30, 10) becomes (-10, 30) and is added to
  // cmpx2 and cmpy1, the default case.
  switch (code) {
    case 0: case 7: bx = cmp->cmpx1, by = cmp->cmpy1; break;
    case 2: case 5: bx = cmp->cmpx2, by = cmp->cmpy2; break;
    case 3: case 6: bx = cmp->cmpx1, by = cmp->cmpy2; break;
    default: bx = cmp->cmpx2, by = cmp->cmpy1; break;
  }
  *x = clamp16(rx + bx);
  *y = clamp16(ry + by);
  return NB_OK;
}

int nbpicrd(Pelword* words, int count, int layer, int16_t* nextid) {
  // Stored in each item with the word index of its element, so that an item can be traced back to
  // its picture.
  const int16_t handle = int16_t(dmblkhnd(words));
  if (handle == -1) return NB_NOREC;
  int k = 0;
  // This counts calls and does not compare handles, so the caller must pass linked blocks directly
  // after the one where the polygon began.
  if (carry.links > 0) {
    // The rest of a polygon read with the block before.
    if (--carry.links > 0) return NB_OK;
    k = std::min(carry.next, count);
  }
  auto isop = [&](int i) { return dmisopc(words[i].first); };
  try {
    while (k < count) {
      if (!isop(k)) {  // records before the first element
        ++k;
        continue;
      }
      const int16_t op = words[k].first;
      const int16_t parm = words[k].second;
      const int at = k++;
      const Nbsrc src{handle, int16_t(at)};
      // An element's data runs up to the next opcode word or the end of the block.
      int end = k;
      while (end < count && !isop(end)) ++end;
      if (op == PEARC3) {
        const int16_t id = (*nextid)++;
        // Each arc takes three words: centre, second end, first end. Seven data words give two
        // arcs and the odd word is dropped. The arcs of one element share an id.
        for (; k + 3 <= end; k += 3) {
          Nbarc a{};
          a.id = id;
          a.layer = int16_t(layer);
          a.arc.cx = words[k].first, a.arc.cy = words[k].second;
          a.arc.x2 = words[k + 1].first, a.arc.y2 = words[k + 1].second;
          a.arc.x1 = words[k + 2].first, a.arc.y1 = words[k + 2].second;
          a.arc.width = 0;
          a.arc.flags = 0;
          agarcbox(&a.arc);
          a.xmin = a.arc.xmin, a.ymin = a.arc.ymin, a.xmax = a.arc.xmax, a.ymax = a.arc.ymax;
          a.src = src;
          nbst.arcs.push_back(a);
        }
        k = end;
      } else if (op == PETRACE) {
        Nbline l{};
        l.id = (*nextid)++;
        l.layer = int16_t(layer);
        // The box starts inside out, so the first point within these limits sets all four sides.
        l.xmin = 30000, l.ymin = 30000, l.xmax = -30000, l.ymax = -30000;
        l.src = src;
        for (; k < end; ++k) {
          const int16_t x = words[k].first, y = words[k].second;
          l.pts.push_back(x);
          l.pts.push_back(y);
          l.xmin = std::min(l.xmin, x), l.ymin = std::min(l.ymin, y);
          l.xmax = std::max(l.xmax, x), l.ymax = std::max(l.ymax, y);
        }
        if (!l.pts.empty()) nbst.lines.push_back(std::move(l));
      } else if (op == PEVIAS) {
        // Vias are looked up under side 0. On a plane they share its id; otherwise each via gets
        // its own, even within one element.
        const int plane = nbplane(parm, 0);
        const bool known = Ssymtabl && parm >= 0 && parm < dmsstsiz;
        // A type outside the symbol table is treated as a through via, which also keeps the layer
        // lookups below within the table.
        const bool thru = !known || Ssymtabl[parm][3] == -1;
        for (; k < end; ++k) {
          Nbpt v{};
          v.id = plane != DMLAYNONE ? planeid(plane) : (*nextid)++;
          v.key = NBNOKEY;
          v.lay1 = thru ? -1 : Ssymtabl[parm][1];
          v.lay2 = thru ? -1 : Ssymtabl[parm][2];
          v.x = words[k].first, v.y = words[k].second;
          v.mode = thru ? NBVIA : NBVIA2;
          v.pin = -1;
          v.src = src;
          nbst.pts.push_back(v);
        }
      } else if (op == PEPOLY) {
        Agnode* shape = nullptr;
        int used = 0;
        Cmplpos pos{};
        const int rc = cmppl2pl(words + k, count - k + 1, 0, &shape, &used, &pos);
        if (rc != 0) {
          // A failed conversion may leave part of a shape behind; it is released here because it
          // has not been handed to nbst.polys.
          agfrplls(shape);
          return NB_NOMEM;
        }
        if (shape) nbst.polys.push_back(Nbpoly{(*nextid)++, int16_t(layer), shape, src});
        if (pos.links > 0) {
          // The shape went on into the linked block(s): this block is done.
          carry.links = pos.links;
          carry.next = pos.next;
          return NB_OK;
        }
        k += used;
      } else {
        k = end;
      }
    }
  } catch (const std::bad_alloc&) {
    return NB_NOMEM;
  }
  return NB_OK;
}

int nbnetrd(Netrec* net) {
  nbneten();
  dmcpynam(nbst.netname, net->netname, 8);
  nbst.netname[8] = 0;
  nbst.complay = int16_t(nblayidx("COMP"));
  nbst.soldlay = int16_t(nblayidx("SOLDER"));
  // Ids restart with each net, so both the plane ids and the counter must be reset together.
  std::fill(std::begin(nbst.planeid), std::end(nbst.planeid), int16_t(-2));
  nbst.nextid = 0;
  // A count left over from a net that ended early would make nbpicrd skip blocks of this one.
  carry = Nbcarry{};

  int16_t pinidx = -1;
  Pinrec* pin = nullptr;
  int rc = dm1stpin(DMSELNET, nullptr, net, &pinidx, &pin);
  try {
    for (; rc == 0; rc = dmnxtpin(DMSELNET, nullptr, net, &pinidx, &pin)) {
      // A copy, so the record calls inside nbpinpos cannot change the pin while it is in use.
      const Pinrec p = *pin;
      Nbpt t{};
      int16_t side = 0;
      if (nbpinpos(&p, pinidx, nbst.complay, nbst.soldlay, &t.x, &t.y, &t.lay1, &t.mode, &t.key, &side) !=
          NB_OK)
        return NB_NOREC;
      const int plane = nbplane(p.pintype, side);
      t.id = plane != DMLAYNONE ? planeid(plane) : nbst.nextid++;
      t.lay2 = 0;
      t.pin = pinidx;
      // Pins have no source picture, while vias have a source and pin -1.
      t.src = Nbsrc{-1, -1};
      nbst.pts.push_back(t);
    }
  } catch (const std::bad_alloc&) {
    return NB_NOMEM;
  }
  if (rc != -1) return NB_PINWALK;

  int layer = 0, count = 0;
  Pelword* words = nullptr;
  for (rc = dm1snpic(net, DMDIRALL, &layer, &count, &words); rc == 0;
       rc = dmnxnpic(net, DMDIRALL, &layer, &count, &words)) {
    const int r = nbpicrd(words, count, layer, &nbst.nextid);
    if (r != NB_OK) return r;
  }
  if (rc != -1) return NB_PICWALK;
  // Ids run from 0 to idcount - 1. This is set only after both walks have ended normally.
  nbst.idcount = nbst.nextid;
  return NB_OK;
}

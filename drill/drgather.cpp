// Hole gathering: the board's holes written tool by tool, in the order of
// the tool table, into the unsorted drill file (.DRU).
//
// A hole is a pin whose pin type is assigned to the tool, a through via
// (via type 0) or a via of a via type 51..99 assigned to the tool;
// interstitial vias only for the layer pair chosen. Vias are written when
// the pin walk first meets a pin while their tool is processed, so pins and
// vias of one tool come out in the order of the walk; each via type once
// per file (the done flags).
//
// Coordinates are (position - origin) x grid computed in 32 bits; a hole
// whose coordinate does not fit the 16 bits the drill file's readers keep
// gets an error entry and is left out rather than written wrong.
#include <cstring>

#include "boarddb/dbfile.h"
#include "boarddb/elements.h"
#include "boarddb/layers.h"
#include "boarddb/orient.h"
#include "boarddb/query.h"
#include "console/sys/sys.h"
#include "drill/breskan.h"

namespace {

constexpr int kFirstVia = 51;
constexpr int kLastVia = 99;
constexpr int kViaFlags = kLastVia - kFirstVia + 1;

struct Done {
  int16_t flag[kViaFlags];  // 1: via type i + 51 not yet written in this file
  int16_t thru;             // 1: through vias not yet written
};

int drrstdon(Done* d) {
  for (int16_t& f : d->flag) f = 1;
  d->thru = 1;
  return 0;
}

int drviadon(int t, const Done* d) { return t < kFirstVia || t > kLastVia ? 1 : d->flag[t - kFirstVia]; }

int drviaset(int t, Done* d) {
  if (t >= kFirstVia && t <= kLastVia) d->flag[t - kFirstVia] = 0;
  return 0;
}

int sstword(int t, int w) {
  if (!Ssymtabl || t < 0 || t >= dmsstsiz) return 0;
  return Ssymtabl[t][w];
}

std::string layname(int layer) {
  if (layer < 0 || layer >= DMLAYERS) return "";
  char n[8];
  std::memcpy(n, laytab[layer].layname, 7);
  n[7] = 0;
  n[DRLAYSZ] = 0;
  return n;
}

int drviaflt(int t, Done* d) {
  if (sstword(t, 3) == -2) {
    if (dr.lay1[0] == 0 || std::strcmp(dr.lay1, "<ALL>") == 0) return 1;
    const std::string a = layname(sstword(t, 1)), b = layname(sstword(t, 2));
    const bool pair = (a == dr.lay1 && b == dr.lay2) || (a == dr.lay2 && b == dr.lay1);
    if (!pair) return 1;
  }
  if (drviadon(t, d) == 1) {
    drviaset(t, d);
    return 0;
  }
  return 1;
}

int drgentol(int t, int tool) {
  return drputlin(dr.drufile, drfmt("T%dC%5.3f", tool, static_cast<double>(dr.tools[t].size)));
}

// One hole at a position relative to the origin, in database units: 0
// written, 1 left out (out of range, logged), -98 the tool-select line
// failed (logged), -99 the hole line failed.
int drputhol(int32_t x, int32_t y, int t, int tool, bool via) {
  const char* where = via ? "drputvia" : "drputpin";
  const int64_t gx = int64_t(x) * dr.dbgrid, gy = int64_t(y) * dr.dbgrid;
  if (gx < -32768 || gx > 32767 || gy < -32768 || gy > 32767) {
    const std::string msg = drfmt("hole out of range at x %lld y %lld", static_cast<long long>(gx),
                                  static_cast<long long>(gy));
    drerrlog(where, msg.c_str(), -99);
    return 1;
  }
  if (dr.firsthole == 1) {
    if (drgentol(t, tool) != 0) {
      if (via) drerrlog("drputvia", "drgntool failed", -99);
      else drerrlog("drdrillm", "drgentol failed", -99);
      return -98;
    }
    dr.firsthole = 0;
  }
  std::string xs, ys;
  drfmtcrd(static_cast<int32_t>(gx), static_cast<int32_t>(gy), &xs, &ys);
  return drputlin(dr.drufile, "X" + xs + "Y" + ys) == 0 ? 0 : -99;
}

int drpinpos(const Cmprec* cmp, int32_t* x, int32_t* y) {
  int16_t px = static_cast<int16_t>(*x), py = static_cast<int16_t>(*y);
  orcmpxy(cmp->cmpx1, cmp->cmpy1, cmp->cmpx2, cmp->cmpy2, cmp->orient & ORMIRROR, cmp->orient & ORTURNS, &px, &py);
  *x = int32_t(px) - dr.orgx;
  *y = int32_t(py) - dr.orgy;
  return 0;
}

int drgetvia(int vt, int count, const Pelword* words, int* holes) {
  int run = -99;
  for (int i = 0; i < count; i++) {
    const Pelword w = words[i];
    if (w.first < -32000) {
      run = w.first == PEVIAS ? w.second : -99;
      continue;
    }
    if (run != vt) continue;
    const int r = drputhol(int32_t(w.first) - dr.orgx, int32_t(w.second) - dr.orgy, vt, dr.tools[vt].tool, true);
    if (r < 0) {
      drerrlog("drgetvia", "drputvia failed", -99);
      return -99;
    }
    if (r == 0) (*holes)++;
  }
  return 0;
}

int drgenvia(int vt, int* holes) {
  Netrec* net;
  int r = dm1stnet(&net);
  if (r == -99) {
    drerrlog("drgenvia", "dm1stnet failed", -99);
    return -99;
  }
  while (r == 0) {
    if (net->firstpic != -1) {
      int layer, count;
      Pelword* words;
      int p = dm1snpic(net, DMDIRALL, &layer, &count, &words);
      if (p == -99) {
        drerrlog("drgenvia", "dm1snpic failed", -99);
        return -99;
      }
      while (p == 0) {
        if (drgetvia(vt, count, words, holes) != 0) {
          drerrlog("drgenvia", "drgetvia failed", -99);
          return -99;
        }
        p = dmnxnpic(net, DMDIRALL, &layer, &count, &words);
        if (p == -99) {
          drerrlog("drgenvia", "dmnxnpic failed", -99);
          return -99;
        }
      }
    }
    r = dmnxtnet(&net);
    if (r == -99) {
      drerrlog("drgenvia", "dmnxtnet failed", -99);
      return -99;
    }
  }
  return -1;
}

int drdovias(int tool, Done* d, int* holes) {
  for (int t = -1; drfnxtol(tool, &t) == 0;) {
    if (t == 0 && d->thru == 1) {
      d->thru = 0;
      if (drgenvia(0, holes) == -99) {
        drerrlog("drdovias", "drgenvia failed(THRUVIA)", -99);
        return -99;
      }
    } else if (t >= kFirstVia && t <= kLastVia && drviaflt(t, d) == 0) {
      if (drgenvia(t, holes) == -99) {
        drerrlog("drdovias", "drgenvia failed(I-VIA)", -99);
        return -99;
      }
    }
  }
  return -1;
}

int drgnpins(int tool, Done* d, int* holes) {
  dr.firsthole = 1;
  *holes = 0;
  Cmprec* cmp;
  int r = dm1stcmp(&cmp);
  if (r == -99) {
    drerrlog("drgnpins", "dm1stcmp failed", -99);
    return -99;
  }
  while (r == 0) {
    Defrec* def = nullptr;
    const bool smd = cmp->cmpdef >= 0 && dmgetdef(cmp->cmpdef, &def) == 0 && def && (def->defflags & 1);
    if (!smd) {
      int16_t idx;
      Pinrec* pin;
      int p = dm1stpin(DMSELCMP, cmp, nullptr, &idx, &pin);
      if (p == -99) {
        drerrlog("drgnpins", "dm1stpin failed", -99);
        return -99;
      }
      int guard = 0;
      while (p == 0) {
        // The pin record may move with the next fetch: keep what is needed.
        const int16_t px = pin->pinx, py = pin->piny, next = pin->nxtcpin;
        const int ptype = pin->pintype;
        for (int t = -1; drfnxtol(tool, &t) == 0;) {
          if (t == 0 && d->thru == 1) {
            d->thru = 0;
            if (drgenvia(0, holes) == -99) {
              drerrlog("drdrillm", "drgenvia failed(THRUVIA)", -99);
              return -99;
            }
          } else if (t != 0 && (sstword(t, 3) == -1 || sstword(t, 3) == -2)) {
            if (drviaflt(t, d) == 0 && drgenvia(t, holes) == -99) {
              drerrlog("drdrillm", "drgenvia failed(I-VIA)", -99);
              return -99;
            }
          } else if (ptype == t) {
            int32_t x = px, y = py;
            drpinpos(cmp, &x, &y);
            const int w = drputhol(x, y, t, tool, false);
            if (w == -99) drerrlog("drgnpins", "drputpin failed", -99);
            if (w < 0) break;
            if (w == 0) (*holes)++;
          }
        }
        if (next < 0) break;
        if (++guard > DMMAXSLOT || dmgetpin(next, &pin) != 0 || !pin) {
          drerrlog("drgnpins", "dmgetpin failed", -99);
          return -99;
        }
      }
    }
    r = dmnxtcmp(&cmp);
    if (r == -99) {
      drerrlog("drgnpins", "dmnxtcmp failed", -99);
      return -99;
    }
  }
  if (drdovias(tool, d, holes) == -99) {
    drerrlog("drdrillm", "drdovias failed", -99);
    return -99;
  }
  return 0;
}

// The board tests and the drill file's body after the header.
int drbody(const std::string& input, int* holes) {
  if (dmlodall(input.c_str()) == -99) {
    drerrmsg(drfmt("** Failed to load the entire %s data base.", input.c_str()));
    return -99;
  }
  Cmprec* board = nullptr;
  Defrec* def = nullptr;
  if (dmgetcmp(0, &board) != 0 || !board || board->cmpdef < 0 || dmgetdef(board->cmpdef, &def) != 0 || !def) {
    const char* t = "** The board does not have any symbol.";
    drerrlin(t);
    drerrmsg(t);
    return -99;
  }
  dr.orgx = def->originx;
  dr.orgy = def->originy;
  if (dr.orgx == -32767 || dr.orgy == -32767) {
    const char* t = "** The board does not have origin.";
    drerrlin(t);
    drerrmsg(t);
    return -99;
  }
  dr.dbgrid = dbpget(DBPDBGRID);
  dr.dbunit = dbpget(DBPDBUNIT);
  if (drputlin(dr.drufile, drfmt("/DBGRID %d", dr.dbgrid)) != 0 ||
      drputlin(dr.drufile, drfmt("/DBUNIT %d", dr.dbunit)) != 0 ||
      drputlin(dr.drufile, dr.dbunit == 2 ? "M72" : "M71") != 0)
    return -99;
  Done done;
  drrstdon(&done);
  int rep = -1, tool = 0;
  if (drnxttol(&rep, &tool) != 0) {
    const char* t = "** No tool table data is specified.";
    drerrmsg(t);
    drerrlin(t);
    drerrlog("drdrillm", "drnxttol failed (DRFRST)", -99);
    return -99;
  }
  for (;;) {
    int n = 0;
    if (drgnpins(tool, &done, &n) != 0) {
      drerrlog("drdrillm", "drgnpins failed", -99);
      return -99;
    }
    *holes += n;
    if (drputmfg(rep, n, tool) != 0) {
      drerrlog("drdrillm", "drputmfg failed", -99);
      return -99;
    }
    const int r = drnxttol(&rep, &tool);
    if (r == -1) break;
    if (r != 0) {
      drerrlog("drdrillm", "drnxttol failed", -99);
      return -99;
    }
  }
  return drputlin(dr.drufile, "M30") == 0 ? 0 : -99;
}

}  // namespace

int drfmtcrd(int32_t x, int32_t y, std::string* xs, std::string* ys) {
  auto one = [](int32_t v) {
    int64_t w = dr.dbunit == 2 ? int64_t(v) * 10 : v;
    const bool neg = w < 0;
    if (neg) w = -w;
    return (neg ? "-" : "") + drfmt("%06lld", static_cast<long long>(w));
  };
  *xs = one(x);
  *ys = one(y);
  return 0;
}

int drdrillm(const std::string& input, const std::string& dru, int* holes) {
  dr.drufile = syopen(dru.c_str(), SY_O_RDWR | SY_O_CREAT | SY_O_TRUNC | SY_O_BINARY);
  if (dr.drufile < 0) {
    drerrmsg(drfmt("Failed to open %s.", dru.c_str()));
    return -99;
  }
  int r = drprthed(dr.drufile, drfmt("%s VERSION %s", DRPROG, DRVERS), input, dr.output,
                   drfmt("%s OUTPUT LIST", DRPROG), dr.lay1, dr.lay2, "/%", "");
  if (r == 0) {
    // Heads this output's entries; not itself an error.
    if (dr.errfile >= 0) drputlin(dr.errfile, drfmt("**** %s Database Errors ****", dr.output.c_str()));
    r = drbody(input, holes);
  }
  if (syclose(dr.drufile) != 0) r = -99;
  dr.drufile = -1;
  return r == -99 ? -99 : 0;
}

int DRDEFDIR(int* axis) {
  int odd = 0, even = 0;
  Cmprec* cmp;
  int r = dm1stcmp(&cmp);
  if (r == -99) {
    drerrlog("DRDEFDIR", "DM1STCMP failed", -99);
    return -99;
  }
  while (r == 0) {
    if (cmp->orient & 1) odd++;
    else even++;
    r = dmnxtcmp(&cmp);
    if (r == -99) {
      drerrlog("DRDEFDIR", "DMNXTCMP failed", -99);
      return -99;
    }
  }
  *axis = odd > even ? 1 : 0;
  return -1;
}

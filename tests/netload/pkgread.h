// An independent reading of a saved board file, from the byte layout
// alone (no code of the board library): components with their reference
// designators and boxes, definitions, nets with their pins and extents, and
// pins with their flags.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dvtest {

struct Pkcmp {
  int16_t namepic, def, x1, y1, x2, y2, firstpin, firstpic, self;
  std::string ref;            // text of the PEREFDES element of its name item
  std::vector<std::vector<int16_t>> items;  // words (halves) of each kind-6 item's first block
};
struct Pkdef {
  int16_t attr, originx, originy, self;
};
struct Pkitem {
  int32_t dataoff;
  uint8_t layer, kind;
  int16_t owner, nxtpic, self;
};
struct Pknet {
  std::string name;
  uint8_t r8;
  int16_t firstpin, xmin, ymin, xmax, ymax, self;
};
struct Pkpin {
  std::string name;
  int16_t x, y;
  uint8_t flags;
  int16_t net, nxtnpin, cmp, nxtcpin, self;
};
struct Pkboard {
  std::vector<Pkcmp> cmps;
  std::vector<Pkdef> defs;
  std::vector<Pkitem> items;
  std::vector<Pknet> nets;
  std::vector<Pkpin> pins;
  int16_t parm(int off) const { return w16(384 + off); }
  std::vector<uint8_t> f;

  int16_t w16(size_t o) const { return o + 1 < f.size() ? static_cast<int16_t>(f[o] | f[o + 1] << 8) : 0; }
  int32_t w32(size_t o) const {
    return static_cast<int32_t>(static_cast<uint16_t>(w16(o)) | static_cast<uint32_t>(static_cast<uint16_t>(w16(o + 2))) << 16);
  }
  std::string name8(size_t o) const {
    std::string s;
    for (size_t i = 0; i < 8 && f[o + i] && f[o + i] != ' '; i++) s += static_cast<char>(f[o + i]);
    return s;
  }
  // The element words of an item's first block, after its two frame words
  // up to the closing word; halves in order.
  std::vector<int16_t> blockwords(int item) const {
    std::vector<int16_t> out;
    if (item < 0 || item >= static_cast<int>(items.size())) return out;
    size_t o = static_cast<size_t>(items[static_cast<size_t>(item)].dataoff);
    const int n = w16(o + 2);  // words of the block after its header
    o += 8;
    for (int k = 0; k + 2 < n && o + 3 < f.size(); k++, o += 4) {
      const int16_t a = w16(o);
      if (a == static_cast<int16_t>(0x8004) || a == static_cast<int16_t>(0x8005)) break;
      out.push_back(a);
      out.push_back(w16(o + 2));
    }
    return out;
  }

  explicit Pkboard(const std::string& bytes) : f(bytes.begin(), bytes.end()) {
    if (f.size() < 2198) return;
    const int nc = w16(322 + 26), nd = w16(322 + 28), ni = w16(322 + 30), nn = w16(322 + 34), np = w16(322 + 36);
    size_t o = 2198;
    for (int i = 0; i < nc; i++, o += 20)
      cmps.push_back({w16(o), w16(o + 2), w16(o + 4), w16(o + 6), w16(o + 8), w16(o + 10), w16(o + 14), w16(o + 16),
                      w16(o + 18), "", {}});
    for (int i = 0; i < nd; i++, o += 20) defs.push_back({w16(o), w16(o + 14), w16(o + 16), w16(o + 18)});
    for (int i = 0; i < ni; i++, o += 16)
      items.push_back({w32(o + 2), f[o + 6], f[o + 7], w16(o + 10), w16(o + 12), w16(o + 14)});
    for (int i = 0; i < nn; i++, o += 26)
      nets.push_back({name8(o), f[o + 8], w16(o + 12), w16(o + 14), w16(o + 16), w16(o + 18), w16(o + 20), w16(o + 24)});
    for (int i = 0; i < np; i++, o += 30)
      pins.push_back({name8(o), w16(o + 8), w16(o + 10), f[o + 12], w16(o + 18), w16(o + 20), w16(o + 22),
                      w16(o + 24), w16(o + 28)});
    for (Pkcmp& c : cmps) {
      const std::vector<int16_t> w = blockwords(c.namepic);
      for (size_t k = 6; k + 1 < w.size(); k += 2) {
        bool end = false;
        for (int16_t h : {w[k], w[k + 1]}) {
          for (int sh : {8, 0}) {
            const char ch = static_cast<char>((static_cast<uint16_t>(h) >> sh) & 0xff);
            if (!ch) end = true;
            if (!end) c.ref += ch;
          }
        }
        if (end) break;
      }
      for (int it = c.firstpic; it >= 0 && it < static_cast<int>(items.size()); it = items[static_cast<size_t>(it)].nxtpic)
        if (items[static_cast<size_t>(it)].kind == 6) c.items.push_back(blockwords(it));
    }
  }
  const Pkcmp* byref(const std::string& r) const {
    for (const Pkcmp& c : cmps)
      if (c.self >= 0 && c.ref == r) return &c;
    return nullptr;
  }
  // The pins of a net along its chain, as "REF/PIN".
  std::vector<std::string> netpins(const Pknet& n) const {
    std::vector<std::string> out;
    for (int p = n.firstpin; p >= 0 && p < static_cast<int>(pins.size()) && out.size() < pins.size();
         p = pins[static_cast<size_t>(p)].nxtnpin) {
      const Pkpin& q = pins[static_cast<size_t>(p)];
      out.push_back(cmps[static_cast<size_t>(q.cmp)].ref + "/" + q.name);
    }
    return out;
  }
};

}  // namespace dvtest

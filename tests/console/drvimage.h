// Builder of driver images for tests: an MZ executable whose load image
// starts with section headers (magic, kind tag, version, far pointer to a
// function table), the function tables, and the relocation entries that fix
// the tables' segment words. Every header field can be overridden to make a
// damaged image.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drvtest {

class Drvimage {
 public:
  std::vector<uint8_t> img;                            // the load image
  std::vector<std::pair<uint16_t, uint16_t>> relocs;   // (offset, segment) of words to fix
  uint16_t hdrparas = 4;                               // header paragraphs (64 bytes)
  std::optional<uint16_t> lastpage, pages, nreloc, reltab, magic;  // overrides

  // Room for n headers; a header slot not filled stays zero.
  explicit Drvimage(int nheaders = 1) : img(size_t(24 * nheaders), 0) {}

  void put16(size_t at, uint16_t v) {
    if (img.size() < at + 2) img.resize(at + 2, 0);
    img[at] = uint8_t(v);
    img[at + 1] = uint8_t(v >> 8);
  }

  // Header i: magic, tag, version and a far pointer to byte tblat of the
  // image (paragraph tblat / 16 with a relocation of its segment word when
  // reloc, else the bare paragraph); a table of count entries is written
  // there, every entry a far pointer into the image except those listed null.
  void section(int i, const char* tag, uint16_t version, uint32_t tblat, int count,
               std::vector<int> nulls = {}, bool reloc = true) {
    size_t h = size_t(24 * i);
    const char* m = "ORVA";
    for (int k = 0; k < 4; k++) img[h + k] = uint8_t(m[k]);
    img[h + 4] = uint8_t(tag[0]);
    img[h + 5] = uint8_t(tag[1]);
    put16(h + 6, version);
    put16(h + 8, uint16_t(tblat % 16));
    put16(h + 10, uint16_t(tblat / 16));
    if (reloc) relocs.push_back({uint16_t(h + 10), 0});
    table(tblat, count, nulls);
  }

  void table(uint32_t at, int count, std::vector<int> nulls = {}) {
    for (int k = 0; k < count; k++) {
      bool null = false;
      for (int n : nulls) null |= n == k;
      put16(at + 4 * k, null ? 0 : uint16_t(0x100 + k));  // offset of the entry's code
      put16(at + 4 * k + 2, 0);
    }
  }

  void pad(size_t size) {
    if (img.size() < size) img.resize(size, 0x90);
  }

  // The whole file.
  std::string bytes() const {
    std::string f(size_t(hdrparas) * 16, '\0');
    auto set16 = [&f](size_t at, uint16_t v) {
      if (f.size() < at + 2) f.resize(at + 2, '\0');
      f[at] = char(v & 0xFF);
      f[at + 1] = char(v >> 8);
    };
    uint32_t total = uint32_t(f.size() + img.size());
    set16(0, magic.value_or(0x5A4D));
    set16(2, lastpage.value_or(uint16_t(total % 512)));
    set16(4, pages.value_or(uint16_t((total + 511) / 512)));
    set16(6, nreloc.value_or(uint16_t(relocs.size())));
    set16(8, hdrparas);
    uint16_t rt = reltab.value_or(0x1C);
    set16(24, rt);
    for (size_t k = 0; k < relocs.size(); k++) {
      set16(rt + 4 * k, relocs[k].first);
      set16(rt + 4 * k + 2, relocs[k].second);
    }
    f.resize(size_t(hdrparas) * 16, '\0');
    f.append(reinterpret_cast<const char*>(img.data()), img.size());
    return f;
  }
};

// A text-screen image: one TS header of version 20 with its table after it.
inline Drvimage tsimage(std::vector<int> nulls = {}, uint16_t version = 20) {
  Drvimage d(1);
  d.section(0, "TS", version, 32, 20, nulls);
  return d;
}

// An image with SP (8 entries), TS (20), GI (5) sections.
inline Drvimage allimage() {
  Drvimage d(3);
  d.section(0, "SP", 8, 80, 8);
  d.section(1, "TS", 20, 128, 20);
  d.section(2, "GI", 5, 224, 5);
  return d;
}

}  // namespace drvtest

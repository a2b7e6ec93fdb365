// mkdrivers: makes the stand-in driver images TS.DRV (text screen) and
// SP.DRV (serial port) and a sample driver system file ORVADRV.SYS naming
// them, in the current directory. The images are real MZ executables: a
// section header ("ORVA", kind tag, version, far pointer to the function
// table) at the start of the load image, the table after it, relocation
// entries for the segment words of the pointer and of the entries, and one
// far-return instruction that every table entry points at. The programs
// serve such a section natively.
//
//   mkdrivers [directory]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2, 0);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// One image with a single section of the given tag and number of entries.
// Relocations fix the segment word of the table pointer and of every entry.
std::vector<uint8_t> image(const char* tag, uint16_t version, int entries) {
  const uint32_t table = 32;  // the table at paragraph 2 of the load image
  const uint32_t code = table + 4 * uint32_t(entries);
  std::vector<uint8_t> img(code + 1, 0);
  std::vector<uint16_t> relocs = {10};
  for (int k = 0; k < 4; k++) img[k] = uint8_t("ORVA"[k]);
  img[4] = uint8_t(tag[0]);
  img[5] = uint8_t(tag[1]);
  put16(img, 6, version);
  put16(img, 8, uint16_t(table % 16));
  put16(img, 10, uint16_t(table / 16));
  for (int k = 0; k < entries; k++) {
    put16(img, table + 4 * k, uint16_t(code));  // every entry: the far return below
    put16(img, table + 4 * k + 2, 0);
    relocs.push_back(uint16_t(table + 4 * k + 2));
  }
  img[code] = 0xCB;  // RETF

  const uint32_t hdr = (28 + 4 * uint32_t(relocs.size()) + 15) / 16 * 16;
  std::vector<uint8_t> f(hdr, 0);
  uint32_t total = hdr + uint32_t(img.size());
  put16(f, 0, 0x5A4D);
  put16(f, 2, uint16_t(total % 512));
  put16(f, 4, uint16_t((total + 511) / 512));
  put16(f, 6, uint16_t(relocs.size()));
  put16(f, 8, uint16_t(hdr / 16));
  put16(f, 10, 0);       // minimum extra paragraphs
  put16(f, 12, 0xFFFF);  // maximum extra paragraphs
  put16(f, 24, 28);      // relocation table
  for (size_t k = 0; k < relocs.size(); k++) {
    put16(f, 28 + 4 * k, relocs[k]);  // offset, then segment 0
    put16(f, 30 + 4 * k, 0);
  }
  f.insert(f.end(), img.begin(), img.end());
  return f;
}

bool write(const std::string& name, const std::vector<uint8_t>& bytes) {
  Pfile* f = pffopen(name.c_str(), "wb");
  if (!f) return false;
  bool ok = pffwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return pffclose(f) == 0 && ok;
}

bool writetext(const std::string& name, const char* text) {
  Pfile* f = pffopen(name.c_str(), "w");  // DOS text: CR LF line ends
  if (!f) return false;
  bool ok = pffputs(text, f) == 0;
  return pffclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && pfchdir(argv[1]) != 0) {
    std::fprintf(stderr, "mkdrivers: cannot enter %s\n", argv[1]);
    return 2;
  }
  const char* sample =
      "COLORS 0 1 2 3 4 5 6 7 8 9 a b c d e f\n"
      "DISPLAY \\TS.DRV\n"
      "SYSTEM \\SP.DRV\n";
  if (!write("TS.DRV", image("TS", 20, 20)) || !write("SP.DRV", image("SP", 8, 8)) ||
      !writetext("ORVADRV.SYS", sample)) {
    std::fprintf(stderr, "mkdrivers: cannot write the driver files\n");
    return 1;
  }
  return 0;
}

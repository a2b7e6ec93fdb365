// Driver images: the MZ loader, the section-header search and the tables a
// found section is served by. Every size and offset an image gives is
// checked against the file's real length and the image's bounds before it
// is used, so that a damaged or hostile file ends in the load-error message,
// never in a read or write outside the image. Loaded images and their tables
// stay for the whole run (the gateway keeps pointing into them).
#include <cstring>
#include <memory>
#include <vector>

#include "console/driver/driver.h"
#include "console/sys/sys.h"

namespace {

const char* const sectname[4] = {"serial port functions", "graphics screen functions",
                                 "text screen functions", "graphics input functions"};
const char tags[4][3] = {"SP", "GS", "TS", "GI"};

// What the run loaded: images, their byte blocks and the tables made.
struct Loaded {
  std::vector<std::unique_ptr<Dvimage>> images;
  std::vector<std::unique_ptr<Dvtable>> tables;
  std::vector<void*> blocks;  // far-heap blocks of images and tables
};
// Never destroyed: images stay resident until the process ends, as loaded
// drivers do, and stay reachable while exit hooks still call into them.
Loaded& loaded() {
  static Loaded* l = new Loaded;
  return *l;
}

uint16_t w16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

enum { R_READ = 1, R_NOTDRV = 2, R_NOMEM = 3 };

[[noreturn]] void loaderr(const char* name, int reason, int handle, void* block1, void* block2) {
  static const char* const why[4] = {"", "DOS error reading file", "File not a valid driver.",
                                     "Memory allocation error in file"};
  if (handle >= 0) syclose(handle);
  if (block1) syfree(block1);
  if (block2) syfree(block2);
  pffprintf(pfstdout(), "\nDEVICE DRIVER LOAD ERROR in file  %s\n%s\n", name, why[reason]);
  dvfatal();
}

[[noreturn]] void compaterr(int kind) {
  pffprintf(pfstdout(), "Device Driver compatibility error in %s\nERROR in file %s\n",
            kind >= 0 && kind <= 3 ? sectname[kind] : "", dvsetup.drvname);
  dvfatal();
}

bool readall(int handle, uint8_t* buf, uint32_t n) {
  while (n > 0) {
    int got = syread(handle, buf, n > 0x8000 ? 0x8000u : unsigned(n));
    if (got <= 0) return false;
    buf += got;
    n -= uint32_t(got);
  }
  return true;
}

}  // namespace

const Dvimage* dvldimg(const char* name) {
  int h = syopen(name, SY_O_RDONLY | SY_O_BINARY);
  if (h < 0) loaderr(name, R_READ, -1, nullptr, nullptr);
  uint8_t mz[MZ_HDRSIZE];
  if (!readall(h, mz, MZ_HDRSIZE)) loaderr(name, R_READ, h, nullptr, nullptr);
  if (w16(mz + MZ_MAGIC) != 0x5A4D) loaderr(name, R_NOTDRV, h, nullptr, nullptr);
  int32_t fsize = sylseek(h, 0, 2);
  if (fsize < 0) loaderr(name, R_READ, h, nullptr, nullptr);

  // Sizes are computed wide: a page count of 0, a last page of more than
  // 512 bytes, a header larger than the file it describes or an image of
  // 64 KB or more is not a driver (the 16-bit sums would wrap). A file
  // shorter than its header says cannot be read whole: a read error.
  uint32_t pages = w16(mz + MZ_PAGES), last = w16(mz + MZ_LASTPAGE);
  uint32_t hsize = uint32_t(w16(mz + MZ_HDRPARAS)) * 16;
  uint32_t nreloc = w16(mz + MZ_NRELOC), reltab = w16(mz + MZ_RELOCTAB);
  if (last == 0) last = 512;
  if (pages == 0 || last > 512) loaderr(name, R_NOTDRV, h, nullptr, nullptr);
  uint32_t total = (pages - 1) * 512 + last;
  if (hsize > total || total - hsize > 0xFFFF) loaderr(name, R_NOTDRV, h, nullptr, nullptr);
  if (nreloc > 0 && reltab + 4 * nreloc > hsize) loaderr(name, R_NOTDRV, h, nullptr, nullptr);
  if (total > uint32_t(fsize)) loaderr(name, R_READ, h, nullptr, nullptr);
  uint32_t isize = total - hsize;

  if (sylseek(h, int32_t(hsize), 0) != int32_t(hsize)) loaderr(name, R_READ, h, nullptr, nullptr);
  uint8_t* block = static_cast<uint8_t*>(symalloc(isize + 15));
  if (!block) loaderr(name, R_NOMEM, h, nullptr, nullptr);
  if (!readall(h, block, isize)) loaderr(name, R_READ, h, block, nullptr);
  if (sylseek(h, 0, 0) != 0) loaderr(name, R_READ, h, block, nullptr);
  uint8_t* hdr = static_cast<uint8_t*>(symalloc(hsize ? hsize : 1));
  if (!hdr) loaderr(name, R_NOMEM, h, block, nullptr);
  if (!readall(h, hdr, hsize)) loaderr(name, R_READ, h, block, hdr);

  for (uint32_t i = 0; i < nreloc; i++) {
    const uint8_t* e = hdr + reltab + 4 * i;
    uint32_t at = uint32_t(w16(e + 2)) * 16 + w16(e);
    if (at + 2 > isize) loaderr(name, R_NOTDRV, h, block, hdr);
    uint16_t v = uint16_t(w16(block + at) + DVLOADSEG);  // wraps as the 16-bit add does
    block[at] = uint8_t(v);
    block[at + 1] = uint8_t(v >> 8);
  }
  syfree(hdr);
  if (syclose(h) != 0) loaderr(name, R_READ, -1, block, nullptr);

  auto img = std::make_unique<Dvimage>(Dvimage{block, isize, DVLOADSEG});
  dvsetup.lastimg = img.get();
  loaded().blocks.push_back(block);
  loaded().images.push_back(std::move(img));
  return dvsetup.lastimg;
}

const uint8_t* dvfndsec(const Dvimage* image, int kind) {
  if (kind < 0 || kind > 3) compaterr(kind);
  for (uint32_t i = 0; i < DVS_MAXHDRS; i++) {
    uint32_t off = i * DVS_SIZE;
    // A header must hold what is read of it: magic, tag, version, pointer.
    if (off + DVS_TABLE + 4 > image->size) compaterr(kind);
    const uint8_t* h = image->bytes + off;
    if (std::memcmp(h + DVS_MAGIC, "ORVA", 4) != 0) compaterr(kind);
    if (std::memcmp(h + DVS_TAG, tags[kind], 2) != 0) continue;
    uint16_t v = w16(h + DVS_VERSION);
    bool ok = kind == DVK_SP   ? v == DVV_SP
              : kind == DVK_GS ? v == 18 || v == 23 || v == uint16_t(dvgsfull)
              : kind == DVK_TS ? v == DVV_TS
                               : v == DVV_GI;
    if (!ok) compaterr(kind);
    return h;
  }
  compaterr(kind);
}

const Dvtable* dvsectab(const Dvimage* image, const uint8_t* header, int kind) {
  uint32_t count = kind == DVK_GS ? w16(header + DVS_VERSION)
                   : kind == DVK_SP ? uint32_t(DVV_SP)
                   : kind == DVK_TS ? uint32_t(DVV_TS)
                                    : uint32_t(DVV_GI);
  uint16_t off = w16(header + DVS_TABLE), seg = w16(header + DVS_TABLE + 2);
  uint64_t at = uint64_t(uint16_t(seg - image->seg)) * 16 + off;
  if (at + 4 * uint64_t(count) > image->size) {
    static const char* const why = "File not a valid driver.";
    pffprintf(pfstdout(), "\nDEVICE DRIVER LOAD ERROR in file  %s\n%s\n", dvsetup.drvname, why);
    dvfatal();
  }
  const Dvtable& nat = dvnative(kind);
  Dvfunc* f = static_cast<Dvfunc*>(symalloc(count * sizeof(Dvfunc)));
  if (!f) {
    pffputs("Memory allocation error.\n", pfstdout());
    dvfatal();
  }
  const uint8_t* e = image->bytes + at;
  for (uint32_t i = 0; i < count; i++, e += 4) {
    bool null = w16(e) == 0 && w16(e + 2) == 0;
    f[i] = null || int(i) >= nat.count ? gwnoop : nat.entry[i];
  }
  loaded().blocks.push_back(f);
  loaded().tables.push_back(std::make_unique<Dvtable>(Dvtable{f, int16_t(count)}));
  return loaded().tables.back().get();
}

const Dvtable* dvnoptbl(int n) {
  Dvfunc* f = static_cast<Dvfunc*>(symalloc(size_t(n > 0 ? n : 1) * sizeof(Dvfunc)));
  if (!f) {
    pffputs("Memory allocation error.\n", pfstdout());
    dvfatal();
  }
  for (int i = 0; i < n; i++) f[i] = gwnoop;
  loaded().blocks.push_back(f);
  loaded().tables.push_back(std::make_unique<Dvtable>(Dvtable{f, int16_t(n)}));
  return loaded().tables.back().get();
}

void dvtestfree() {
  Loaded& l = loaded();
  for (void* b : l.blocks) syfree(b);
  l.blocks.clear();
  l.images.clear();
  l.tables.clear();
  dvsetup.lastimg = nullptr;
  gwtabs = Gwtables{};
}

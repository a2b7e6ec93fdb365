// The driver layer: the settings the driver system file gives, the start
// routines and every fatal stop (in a child process, as whole programs meet
// them), the MZ loader against damaged images, and the gateway's routing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "console/driver/driver.h"
#include "tests/console/drvfixture.h"

using namespace drvtest;

namespace {

const char* const kFatal = "FATAL ERROR, Strike any key to exit.\n";

struct Driver : DrvTest {
  void SetUp() override {
    DrvTest::SetUp();
    file("TS.DRV", tsimage().bytes());
  }
};

// ---- settings ------------------------------------------------------------------

struct Setcase {
  const char* lines;  // lines of the system file besides "DISPLAY TS.DRV"
  void (*check)(const Dvsetup&);
};

TEST_F(Driver, SettingsOfTheSystemFile) {
  const Setcase cases[] = {
      {"COLORS 1 2 3 4 5 6 7 8 9 a b c d e f 10\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.colorptr, s.colors);
         EXPECT_EQ(s.colors[0], 1);
         EXPECT_EQ(s.colors[15], 0x10);
       }},
      {"COLORS 1 2 3 4 5 6 7 8 9 a b c d e f\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.colorptr, nullptr);
         EXPECT_EQ(s.colors[14], 0xF);
         EXPECT_EQ(s.colors[15], 0);  // cleared, not filled
       }},
      {"colors 12345 ffff\n",  // a value too wide for its word wraps to 16 bits
       [](const Dvsetup& s) {
         EXPECT_EQ(s.colors[0], 0x2345);
         EXPECT_EQ(s.colors[1], 0xFFFF);
         EXPECT_EQ(s.colorptr, nullptr);
       }},
      {"MOUSEGAIN HIGH 20\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 1280); EXPECT_EQ(s.mousemode, 2); }},
      {"MOUSEGAIN LOW -1\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 128); EXPECT_EQ(s.mousemode, 0); }},
      {"MOUSEGAIN MEDIUM\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 128); EXPECT_EQ(s.mousemode, 1); }},
      {"mousegain medium 2.5\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 320); EXPECT_EQ(s.mousemode, 1); }},
      {"MOUSEGAIN HIGH nan\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 128); }},
      {"MOUSEGAIN\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 128); EXPECT_EQ(s.mousemode, 0); }},
      {"TEXTSIZE RELATIVE 5 1\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 1.0f);
         EXPECT_EQ(s.textsize2, 1.0f);
       }},
      {"TEXTSIZE ABSOLUTE 12 8\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 0);
         EXPECT_EQ(s.textsize1, 12.0f);
         EXPECT_EQ(s.textsize2, 8.0f);
       }},
      {"TEXTSIZE ABSOLUTE 0 5\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 1.0f);
         EXPECT_EQ(s.textsize2, 1.0f);
       }},
      {"TEXTSIZE OTHER 2 3\n",
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 1.0f);
       }},
      {"TEXTSIZE ABSOLUTE 3\n",  // fewer than three values: the size is read, nothing else
       [](const Dvsetup& s) {
         EXPECT_EQ(s.textmode, 1);
         EXPECT_EQ(s.textsize1, 3.0f);
         EXPECT_EQ(s.textsize2, 1.0f);
       }},
      {"TWOHEADED yes\nROUNDLINES Yes\n", [](const Dvsetup& s) { EXPECT_EQ(s.twohead, 1); EXPECT_EQ(s.roundlines, 1); }},
      {"TWOHEADED no\nROUNDLINES\n", [](const Dvsetup& s) { EXPECT_EQ(s.twohead, 0); EXPECT_EQ(s.roundlines, 0); }},
      {"\n   \nFOO bar 1 2\nrem COLORS 1\n", [](const Dvsetup& s) { EXPECT_EQ(s.mousegain, 128); }},
  };
  for (const Setcase& c : cases) {
    SCOPED_TRACE(c.lines);
    dvsetup = Dvsetup{};  // as at program start: the colour-table pointer is never reset
    file("ORVADRV.SYS", std::string("DISPLAY TS.DRV\n") + c.lines);
    auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
    EXPECT_EQ(st, -1);
    EXPECT_EQ(out, "");
    EXPECT_NE(dvsetup.handle[DVK_TS], nullptr);
    c.check(dvsetup);
    EXPECT_EQ(dvsetup.sysfile, nullptr);
    dvclose();
  }
}

TEST_F(Driver, LongLinesAndWordsStayInTheirFields) {
  // A line of more than 159 characters is read in pieces; the piece after
  // the cut is a line of its own, whose first word is its key.
  std::string longname(200, 'N');
  std::string pad(159 - 6, ' ');
  file("ORVADRV.SYS", "DISPLAY TS.DRV " + longname + "\n" + "COLORS" + pad + "MOUSEGAIN HIGH 2\n" +
                          std::string(40, 'K') + " x\n");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
  EXPECT_EQ(st, -1);
  EXPECT_EQ(std::strlen(dvsetup.optword), 20u);
  EXPECT_EQ(std::strlen(dvsetup.key), 20u);
  EXPECT_EQ(dvsetup.mousegain, 256);  // the tail after the cut was dispatched
  EXPECT_EQ(dvsetup.mousemode, 2);

  // A file name of more than 80 characters is cut at 80 and named so.
  file("ORVADRV.SYS", "DISPLAY " + std::string(90, 'A') + "\n");
  pftestkeys("x");
  auto [st2, out2] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
  EXPECT_EQ(st2, 1);
  EXPECT_EQ(out2, "\nDEVICE DRIVER LOAD ERROR in file  " + std::string(80, 'A') + "\nDOS error reading file\n" + kFatal);
}

TEST_F(Driver, KeysInAnyCaseAndTheTwoPasses) {
  file("SP.DRV", allimage().bytes());
  file("GI.DRV", allimage().bytes());
  // INPUT before SYSTEM takes effect in the second pass; the second DISPLAY
  // line names a file that does not exist and is never loaded.
  file("ORVADRV.SYS", "input GI.DRV\nDisplay TS.DRV\ndisplay NOSUCH.DRV\nsystem SP.DRV\n");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS | DVW_SP | DVW_GI); });
  EXPECT_EQ(st, -1) << out;
  EXPECT_NE(dvsetup.handle[DVK_TS], nullptr);
  EXPECT_NE(dvsetup.handle[DVK_SP], nullptr);
  EXPECT_NE(dvsetup.handle[DVK_GI], nullptr);
  EXPECT_EQ(dvsetup.sptable->count, 8);
  EXPECT_EQ(dvlstrow(), 24);

  dvclose();
  for (void* h : dvsetup.handle) EXPECT_EQ(h, nullptr);

  // INPUT without SYSTEM leaves its bit: not complete.
  file("ORVADRV.SYS", "DISPLAY TS.DRV\nINPUT GI.DRV\n");
  pftestkeys("x");
  auto [st2, out2] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS | DVW_GI); });
  EXPECT_EQ(st2, 1);
  EXPECT_EQ(out2, std::string("Device Driver System File not complete: \\orvadrv.sys\n") + kFatal);
}

// ---- whole start-up runs --------------------------------------------------------

struct Startcase {
  const char* what;
  const char* sysfile;  // null: no system file
  std::string image;    // TS.DRV
  bool start;           // dvstart, else dvtxtini
  std::string out;
};

TEST_F(Driver, FatalStartsPrintTheirLinesAndEndWithOneAfterOneKey) {
  Drvimage nomagic = tsimage();
  nomagic.img[0] = 'X';
  Drvimage later(2);  // a valid TS header behind a first header without the magic
  later.section(1, "TS", 20, 64, 20);
  std::string notmz = tsimage().bytes();
  notmz[0] = 'Z';
  const Startcase cases[] = {
      {"no system file", nullptr, tsimage().bytes(), false,
       std::string("Device Driver System File not found: \\orvadrv.sys\n") + kFatal},
      {"display but no system", "DISPLAY TS.DRV\n", tsimage().bytes(), true,
       std::string("Device Driver System File not complete: \\orvadrv.sys\n") + kFatal},
      {"not an MZ file", "DISPLAY TS.DRV\n", notmz, false,
       std::string("\nDEVICE DRIVER LOAD ERROR in file  TS.DRV\nFile not a valid driver.\n") + kFatal},
      {"first header without the magic", "DISPLAY TS.DRV\n", nomagic.bytes(), false,
       std::string("Device Driver compatibility error in text screen functions\nERROR in file TS.DRV\n") + kFatal},
      {"valid header after one without the magic", "DISPLAY TS.DRV\n", later.bytes(), false,
       std::string("Device Driver compatibility error in text screen functions\nERROR in file TS.DRV\n") + kFatal},
      {"wrong text-screen version", "DISPLAY TS.DRV\n", tsimage({}, 19).bytes(), false,
       std::string("Device Driver compatibility error in text screen functions\nERROR in file TS.DRV\n") + kFatal},
      {"open fails", "DISPLAY TS.DRV\n", tsimage({0}).bytes(), false,
       std::string("Device Driver failure opening: text screen functions\nERROR in file TS.DRV\n") + kFatal},
      {"missing image", "DISPLAY NONE.DRV\n", tsimage().bytes(), false,
       std::string("\nDEVICE DRIVER LOAD ERROR in file  NONE.DRV\nDOS error reading file\n") + kFatal},
  };
  for (const Startcase& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    std::filesystem::remove(dir / "ORVADRV.SYS", ec);
    if (c.sysfile) file("ORVADRV.SYS", c.sysfile);
    file("TS.DRV", c.image);
    bool start = c.start;
    auto body = [start] { return start ? dvstart() : dvtxtini(); };
    Childrun one = child(body, "x");
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out, c.out);
    EXPECT_EQ(one.err, "");
    // The stop waits for its key: with none to come the key source gives up.
    Childrun none = child(body, "");
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.out, c.out);
    EXPECT_NE(none.err.find("no more keys"), std::string::npos);
  }
}

TEST_F(Driver, StartWithoutSystemFileReturnsAndStartsWithOne) {
  Childrun r = child([] { return dvstart() == -99 ? 7 : 0; });
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, "\n** ORVADRV.SYS file not found **\n");

  file("SP.DRV", allimage().bytes());
  file("ORVADRV.SYS", "DISPLAY TS.DRV\nSYSTEM \\SP.DRV\n");
  Childrun ok = child([] {
    if (dvstart() != 0) return 9;
    return dvsetup.handle[DVK_TS] && dvsetup.handle[DVK_SP] ? 0 : 8;
  });
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "");
}

// ---- the loader -----------------------------------------------------------------

struct Badcase {
  const char* what;
  std::string bytes;
  const char* reason;
};

TEST_F(Driver, DamagedImagesAreRefusedBeforeAnyByteIsUsed) {
  auto with = [](auto change) {
    Drvimage d = tsimage();
    change(d);
    return d.bytes();
  };
  std::string truncated = tsimage().bytes();
  truncated.resize(truncated.size() - 10);
  const Badcase cases[] = {
      {"page count 0", with([](Drvimage& d) { d.pages = 0; }), "File not a valid driver."},
      {"last page over 512", with([](Drvimage& d) { d.lastpage = 513; }), "File not a valid driver."},
      // A file shorter than its header says comes up short when read.
      {"more pages than the file", with([](Drvimage& d) { d.pages = 3; }), "DOS error reading file"},
      {"shorter than its pages", truncated, "DOS error reading file"},
      {"cut inside its header", tsimage().bytes().substr(0, 40), "DOS error reading file"},
      {"header larger than the file", with([](Drvimage& d) { d.hdrparas = 200; d.pages = 1; d.lastpage = 200; }),
       "File not a valid driver."},
      {"relocation table past the header", with([](Drvimage& d) { d.reltab = 62; }), "File not a valid driver."},
      {"relocation count past the header", with([](Drvimage& d) { d.nreloc = 20; }), "File not a valid driver."},
      {"relocation entry past the image", with([](Drvimage& d) { d.relocs.push_back({0xFFF0, 0x0FFF}); }),
       "File not a valid driver."},
      {"relocation of the image's last byte", with([](Drvimage& d) { d.relocs.push_back({uint16_t(d.img.size() - 1), 0}); }),
       "File not a valid driver."},
      {"table pointer past the image", with([](Drvimage& d) { d.put16(8, 0xFFF0); }), "File not a valid driver."},
      {"table ends past the image", with([](Drvimage& d) { d.img.resize(32 + 79); }), "File not a valid driver."},
      {"segment not relocated", with([](Drvimage& d) { d.relocs.clear(); }), "File not a valid driver."},
      {"shorter than the MZ header", std::string("MZ\x10\x00", 4), "DOS error reading file"},
  };
  file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  for (const Badcase& c : cases) {
    SCOPED_TRACE(c.what);
    file("TS.DRV", c.bytes);
    pftestkeys("x");
    auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
    EXPECT_EQ(st, 1);
    EXPECT_EQ(out, std::string("\nDEVICE DRIVER LOAD ERROR in file  TS.DRV\n") + c.reason + "\n" + kFatal);
  }
  // No room for the image: the third reason.
  file("TS.DRV", tsimage().bytes());
  pftestkeys("x");
  pftestfailalloc(0);
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
  pftestfailalloc(-1);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out, std::string("\nDEVICE DRIVER LOAD ERROR in file  TS.DRV\nMemory allocation error in file\n") + kFatal);
}

TEST_F(Driver, ImageAssembledByHandLoadsAndRelocates) {
  // 32-byte header (2 paragraphs), one relocation entry at 0x1C; load image
  // of 24 + 80 bytes: the TS header, its table at image offset 0x20 reached
  // through paragraph 2, offset 0; the open entry (slot 0) is null.
  std::string f(32 + 24 + 8 + 80, '\0');
  auto set = [&f](size_t at, uint16_t v) {
    f[at] = char(v & 0xFF);
    f[at + 1] = char(v >> 8);
  };
  set(0, 0x5A4D);
  set(2, uint16_t(f.size()));  // one page, all of it used
  set(4, 1);
  set(6, 1);
  set(8, 2);
  set(24, 0x1C);
  set(0x1C, 10);  // the word at image offset 10: the table's segment
  set(0x1E, 0);
  std::memcpy(&f[32], "ORVATS", 6);
  set(32 + 6, 20);
  set(32 + 8, 0);
  set(32 + 10, 2);
  for (int k = 1; k < 20; k++) set(32 + 32 + 4 * k, uint16_t(0x200 + k));
  file("HAND.DRV", f);
  auto [st, out] = watch([] {
    const Dvimage* img = dvldimg("HAND.DRV");
    ASSERT_EQ(img->size, 24u + 8 + 80);
    EXPECT_EQ(img->bytes[10] | img->bytes[11] << 8, 0x1002);
    const uint8_t* h = dvfndsec(img, DVK_TS);
    EXPECT_EQ(h, img->bytes);
    const Dvtable* t = dvsectab(img, h, DVK_TS);
    ASSERT_EQ(t->count, 20);
    EXPECT_EQ(t->entry[0], gwnoop);
    EXPECT_EQ(t->entry[16], dvnative(DVK_TS).entry[16]);
  });
  EXPECT_EQ(st, -1) << out;
}

TEST_F(Driver, LastPageCountZeroLoadsAFullPage) {
  // 64-byte header + 960 bytes = 1024 bytes: two full pages, last-page
  // count 0; the table lies in the last 512 bytes.
  Drvimage d(1);
  d.section(0, "TS", 20, 880, 20);
  d.pad(960);
  d.lastpage = 0;
  d.pages = 2;
  ASSERT_EQ(d.bytes().size(), 1024u);
  file("TS.DRV", d.bytes());
  file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
  EXPECT_EQ(st, -1) << out;
  EXPECT_EQ(dvsetup.lastimg->size, 960u);
  EXPECT_NE(dvsetup.handle[DVK_TS], nullptr);
}

TEST_F(Driver, RelocatedSegmentLeadsToTheTable) {
  // The far pointer names paragraph 0x30 + 4: only relocated does it point
  // at the table whose open entry is null; read bare it leaves the image.
  Drvimage d(1);
  d.section(0, "TS", 20, 0x304, 20, {0});
  file("TS.DRV", d.bytes());
  file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  pftestkeys("x");
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out, std::string("Device Driver failure opening: text screen functions\nERROR in file TS.DRV\n") + kFatal);
  const uint8_t* h = dvsetup.sect[DVK_TS];
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h[10] | h[11] << 8, 0x30 + DVLOADSEG);
}

TEST_F(Driver, RelocationEntriesWithASegmentAndATableAnywhereInTheHeader) {
  // The TS header is the second (image offset 24); its segment word at 34 is
  // named paragraph 2, offset 2. A loader that dropped the segment would
  // patch offset 2, the first header's magic.
  Drvimage seg(2);
  seg.section(0, "SP", 8, 64, 8, {}, false);
  seg.section(1, "TS", 20, 128, 20, {}, false);
  seg.put16(10, 64 / 16 + DVLOADSEG);  // the SP table's segment, already as loaded
  seg.relocs.push_back({2, 2});
  // The relocation table at 0x30 instead of 0x1C (0x1C..0x2F hold zeros,
  // which read as entries would patch the magic at image offset 0).
  Drvimage moved = tsimage();
  moved.reltab = 0x30;
  for (const Drvimage* d : {&seg, &moved}) {
    file("TS.DRV", d->bytes());
    file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
    auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_TS); });
    EXPECT_EQ(st, -1) << out;
    ASSERT_NE(dvsetup.handle[DVK_TS], nullptr);
    const uint8_t* h = dvsetup.sect[DVK_TS];
    EXPECT_EQ(std::memcmp(dvsetup.lastimg->bytes, "ORVA", 4), 0);
    EXPECT_EQ(h[10] | h[11] << 8, (d == &seg ? 128 : 32) / 16 + DVLOADSEG);
    dvclose();
  }
}

TEST_F(Driver, SectionKindAboveThreeIsACompatibilityError) {
  file("TS.DRV", allimage().bytes());
  for (int kind : {4, 5, -1}) {
    SCOPED_TRACE(kind);
    pftestkeys("x");
    auto [st, out] = watch([kind] {
      const Dvimage* img = dvldimg("TS.DRV");
      dvfndsec(img, kind);
    });
    EXPECT_EQ(st, 1);
    EXPECT_EQ(out.rfind("Device Driver compatibility error in ", 0), 0u) << out;
    EXPECT_NE(out.find(kFatal), std::string::npos);
  }
}

// ---- the gateway ----------------------------------------------------------------

std::vector<int> hits;
uint8_t gsrecord[72];
int16_t* gsoptions;

template <int N>
Dvword fake(const Dvword* a) {
  hits.push_back(N);
  if (N == 0) {
    gsoptions = reinterpret_cast<int16_t*>(a[0]);
    return reinterpret_cast<Dvword>(gsrecord);
  }
  return 0;
}

template <int... N>
constexpr std::array<Dvfunc, sizeof...(N)> fakes(std::integer_sequence<int, N...>) {
  return {fake<N>...};
}
const auto fakegs = fakes(std::make_integer_sequence<int, DVV_GSFULL>());

TEST_F(Driver, GraphicsSlotsReachTheDriverBelowItsVersion) {
  // The full version is the program's: 45 (the default), 44 or 42.
  Dvtable t{fakegs.data(), DVV_GSFULL};
  dvtestnative(DVK_GS, &t);
  struct Case {
    int full, v;
  };
  const Case cases[] = {{45, 18}, {45, 23}, {45, 45}, {44, 44}, {42, 18}, {42, 23}, {42, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.full) + "/" + std::to_string(c.v));
    Drvimage d(1);
    d.section(0, "GS", uint16_t(c.v), 32, c.v);
    file("GS.DRV", d.bytes());
    file("ORVADRV.SYS", "DISPLAY GS.DRV\n");
    std::memset(gsrecord, 0, sizeof gsrecord);
    gsrecord[68] = 5;
    hits.clear();
    const int16_t full = int16_t(c.full);
    auto [st, out] = watch([full] {
      if (full == DVV_GSFULL) dvrdsys("\\orvadrv.sys", DVW_GS);
      else dvrdsys("\\orvadrv.sys", DVW_GS, full);
    });
    ASSERT_EQ(st, -1) << out;
    EXPECT_EQ(dvgsfull, c.full);
    EXPECT_EQ(gsoptions, nullptr);
    EXPECT_EQ(dvsetup.dispmode, c.v == 18 ? 1 : c.v == 23 ? 2 : 3);
    EXPECT_EQ(dvsetup.twohead, c.v == 18 ? 0 : 5);
    EXPECT_EQ(gwtabs.gsx2.count, c.v == 18 ? c.full - 18 : c.full - 23);
    hits.clear();
    Dvword args[4] = {};
    for (int s = 1; s < DVV_GSFULL + 3; s++) gscall(s, args);
    std::vector<int> want;
    for (int s = 1; s < c.v; s++) want.push_back(s);
    EXPECT_EQ(hits, want);
    dvclose();
  }
}

TEST_F(Driver, GraphicsVersionOtherThanTheProgramsIsRefused) {
  // 45 is no version for a program that knows 42, nor 42 for one that
  // knows 45; below 18, between and above: refused alike.
  struct Case {
    int full, v;
  };
  const Case cases[] = {{42, 45}, {42, 44}, {45, 42}, {44, 45}, {45, 17}, {45, 22}, {45, 46}, {42, 0}};
  file("ORVADRV.SYS", "DISPLAY GS.DRV\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.full) + "/" + std::to_string(c.v));
    Drvimage d(1);
    d.section(0, "GS", uint16_t(c.v), 32, c.v > 0 ? c.v : 1);
    file("GS.DRV", d.bytes());
    pftestkeys("x");
    const int16_t full = int16_t(c.full);
    auto [st, out] = watch([full] { dvrdsys("\\orvadrv.sys", DVW_GS, full); });
    EXPECT_EQ(st, 1);
    EXPECT_EQ(out, std::string("Device Driver compatibility error in graphics screen functions\nERROR in file GS.DRV\n") +
                       kFatal);
  }
}

TEST_F(Driver, DisplayOptionsAndTwoHeadedOverride) {
  Dvtable t{fakegs.data(), DVV_GSFULL};
  dvtestnative(DVK_GS, &t);
  Drvimage d(2);
  d.section(0, "GS", 23, 64, 23);
  d.section(1, "TS", 20, 200, 20);
  file("GT.DRV", d.bytes());
  file("ORVADRV.SYS", "TWOHEADED no\nDISPLAY GT.DRV option 3 -4 70000\n");
  std::memset(gsrecord, 0, sizeof gsrecord);
  gsrecord[68] = 1;
  auto [st, out] = watch([] { dvrdsys("\\orvadrv.sys", DVW_GS | DVW_TS); });
  ASSERT_EQ(st, -1) << out;
  ASSERT_EQ(gsoptions, dvsetup.options);
  EXPECT_EQ(dvsetup.options[0], 3);
  EXPECT_EQ(dvsetup.options[1], -4);
  EXPECT_EQ(dvsetup.options[2], int16_t(70000 - 65536));
  EXPECT_EQ(dvsetup.options[3], 0);
  // The TWOHEADED line is read again in the second pass and wins.
  EXPECT_EQ(dvsetup.twohead, 0);
  EXPECT_NE(dvsetup.handle[DVK_TS], nullptr);
}

TEST_F(Driver, TextScreenSlotsThroughTheGateway) {
  file("ORVADRV.SYS", "DISPLAY TS.DRV\n");
  auto [st, out] = watch([] { dvtxtini(); });
  ASSERT_EQ(st, -1) << out;
  // The ten attributes the programs make are ten distinct values.
  const int16_t tuples[10][4] = {{0, 0, 7, 0}, {0, 1, 3, 0}, {0, 1, 2, 0}, {0, 1, 6, 0}, {0, 0, 7, 7},
                                 {0, 0, 4, 4}, {0, 1, 7, 0}, {0, 1, 7, 4}, {0, 1, 6, 4}, {0, 0, 7, 4}};
  std::set<int16_t> seen;
  for (auto& a : tuples) seen.insert(tsmkatr(a[0], a[1], a[2], a[3]));
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(tsmkatr(0, 1, 6, 4), 0x4E);
  tssetcur(3, 7);
  int16_t r = -1, c = -1;
  tsgetcur(&r, &c);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 7);
  dvsetatr(0, 1, 2, 0);
  tsputstr("AB");
  tsgetcur(&r, &c);
  EXPECT_EQ(c, 9);
  const Pfscreen* s = pfscreen();
  EXPECT_EQ(s->ch[3][7], 'A');
  EXPECT_EQ(s->at[3][8], 0x0A);
  // Unset slots and slots without a caller answer 0.
  EXPECT_EQ(gscall(3, nullptr), 0);
  EXPECT_EQ(spstat(0), 0);
}

TEST_F(Driver, NoopTableAndItsAllocationFailure) {
  const Dvtable* t = dvnoptbl(27);
  ASSERT_EQ(t->count, 27);
  for (int i = 0; i < 27; i++) EXPECT_EQ(t->entry[i], gwnoop);
  pftestkeys("x");
  pftestfailalloc(0);
  auto [st, out] = watch([] { dvnoptbl(5); });
  pftestfailalloc(-1);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out, std::string("Memory allocation error.\n") + kFatal);
}

}  // namespace

namespace {

// The images the build makes are accepted by the loader.
TEST_F(Driver, BuildToolImagesStartTheDrivers) {
  std::string tool = std::string(ORVA_BINARY_DIR) + "/mkdrivers";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "mkdrivers not built";
  std::string cmd = "cd '" + dir.string() + "' && '" + tool + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  pftestreset();
  auto [st, out] = watch([] { EXPECT_EQ(dvstart(), 0); });
  EXPECT_EQ(st, -1) << out;
  EXPECT_NE(dvsetup.handle[DVK_TS], nullptr);
  EXPECT_NE(dvsetup.handle[DVK_SP], nullptr);
  EXPECT_EQ(dvsetup.colorptr, dvsetup.colors);
  EXPECT_EQ(dvsetup.colors[15], 0xF);
}

}  // namespace

// Reading the driver system file and bringing the sections up: the two
// passes over ORVADRV.SYS, the key handlers, the start routines, the closers
// and the fatal stop. Dvsetup is the one record of it all; the loaded images
// and the tables made for them live in image.cpp.
#include "console/driver/driver.h"

#include <cstring>

#include "console/driver/dvscan.h"
#include "console/screen/fields.h"
#include "console/sys/sys.h"
#include "platform/keys.h"

// Turns the lines of the system file into open driver sections and stored settings. dvstart and
// dvtxtini call dvrdsys, which hands each line to the handler for its key. A handler that opens a
// section loads the image, fills the gateway table, calls the open, stores the handle and clears
// the section's bit in the wanted set; a bit still set after both passes ends the program. dvrdsys
// nulls the handles without closing them, so sections opened by an earlier read must go through
// dvclose first.
Dvsetup dvsetup = {};
int16_t dvgsfull = DVV_GSFULL;

namespace {

// Indexed by section kind, so the order must stay SP, GS, TS, GI.
const char* const sectname[4] = {"serial port functions", "graphics screen functions",
                                 "text screen functions", "graphics input functions"};

void say(const char* text) { pffputs(text, pfstdout()); }

// Reads the word after the key into the driver-name field; false without one.
bool keyword(Dvscan& sc) {
  // The field is shared by all handlers that take a word, not only those naming a driver, so its
  // text lasts only until the next such line.
  sc.skipword();
  return sc.word(dvsetup.drvname, 80);
}

bool upis(char* word, const char* what) { return std::strcmp(syupper(word), what) == 0; }

}  // namespace

[[noreturn]] void dvfatal() {
  // The stop can come in the middle of a read, with the stream still open, or before the stream
  // was ever opened.
  if (dvsetup.sysfile) {
    syfclose(dvsetup.sysfile);
    dvsetup.sysfile = nullptr;
  }
  say("FATAL ERROR, Strike any key to exit.\n");
  pffflush(pfstdout());
  pfgetch();
  // Closes whatever had been opened by then; sections not yet open have null handles and are
  // passed over.
  dvclose();
  pfexit(1);
}

void dvchkopn(const void* handle, int kind) {
  if (handle) return;
  // The name printed is right because each handler reads drvname just before its open.
  pffprintf(pfstdout(), "Device Driver failure opening: %s\nERROR in file %s\n", sectname[kind & 3],
            dvsetup.drvname);
  dvfatal();
}

int dvoption(int count, const char* line, char* word, int16_t* table) {
  if (!upis(word, "OPTION")) return 0;
  for (int i = 0; i < count; i++) table[i] = 0;
  Dvscan sc(line);
  // Skips the key, the driver name and the word OPTION. "DISPLAY X OPTION 3 7" thus gives table[0]
  // = 3, table[1] = 7, zeros after them and a result of 2.
  sc.skipword();
  sc.skipword();
  sc.skipword();
  int n = 0;
  while (n < count && sc.dec(&table[n])) n++;
  return n;
}

// ---- key handlers ------------------------------------------------------------

void dvcolors(const char* line) {
  Dvscan sc(line);
  for (auto& c : dvsetup.colors) c = 0;
  sc.skipword();
  int n = 0;
  while (n < 16 && sc.hex(&dvsetup.colors[n])) n++;
  if (n == 16) dvsetup.colorptr = dvsetup.colors;
}

void dvdisply(const char* line, uint16_t* wanted) {
  // Once both bits are clear the line is ignored, so the second pass does not load or open the
  // display again.
  if (!(*wanted & (DVW_GS | DVW_TS))) return;
  Dvscan sc(line);
  if (!keyword(sc)) return;
  bool hasopt = sc.word(dvsetup.optword, 20);
  const Dvimage* img = dvldimg(dvsetup.drvname);
  if (*wanted & DVW_GS) {
    const uint8_t* hdr = dvfndsec(img, DVK_GS);
    dvsetup.sect[DVK_GS] = hdr;
    const Dvtable* t = dvsectab(img, hdr, DVK_GS);
    int v = hdr[DVS_VERSION] | hdr[DVS_VERSION + 1] << 8;
    // The graphics entries are split over three tables: 0 to 17 here, 18 to 22 in gsx1 and the
    // rest in gsx2. With dvgsfull 45 that makes 18 + 5 + 22. Entries the driver's version lacks
    // are filled with no-ops, so calls to them still have a target.
    gwtabs.gs = Dvtable{t->entry, int16_t(v < 18 ? v : 18)};
    if (v == 18) {
      const Dvtable* nop = dvnoptbl(dvgsfull - 18);
      gwtabs.gsx1 = *nop;
      gwtabs.gsx2 = *nop;
      dvsetup.dispmode = 1;
    } else if (v == 23) {
      gwtabs.gsx1 = Dvtable{t->entry + 18, 5};
      gwtabs.gsx2 = *dvnoptbl(dvgsfull - 23);
      dvsetup.dispmode = 2;
    } else {
      gwtabs.gsx1 = Dvtable{t->entry + 18, 5};
      gwtabs.gsx2 = Dvtable{t->entry + 23, int16_t(dvgsfull - 23)};
      dvsetup.dispmode = 3;
    }
    int16_t* opts = nullptr;
    // OPTION with no integer after it counts as no options, and the open gets null.
    if (hasopt && dvoption(20, line, dvsetup.optword, dvsetup.options) > 0) opts = dvsetup.options;
    void* h = gsopen(opts);
    dvsetup.handle[DVK_GS] = h;
    dvchkopn(h, DVK_GS);
    // The driver's own flag, a low-byte-first word at offset 68 of the opened record, is taken
    // only while the setting is 0. A TWOHEADED line with a word still decides in the end, even
    // when it stands before DISPLAY, because the second pass applies it again after the display is
    // open.
    if (dvsetup.dispmode >= 2 && dvsetup.twohead == 0) {
      const uint8_t* r = static_cast<const uint8_t*>(h);
      dvsetup.twohead = int16_t(r[68] | r[69] << 8);
    }
    *wanted &= uint16_t(~DVW_GS);
  }
  if (*wanted & DVW_TS) {
    const uint8_t* hdr = dvfndsec(img, DVK_TS);
    dvsetup.sect[DVK_TS] = hdr;
    gwtabs.ts = *dvsectab(img, hdr, DVK_TS);
    const Tsinfo* h = tsopen();
    dvsetup.handle[DVK_TS] = const_cast<Tsinfo*>(h);
    dvchkopn(h, DVK_TS);
    *wanted &= uint16_t(~DVW_TS);
  }
}

void dvinput(const char* line, uint16_t* wanted) {
  // Graphics input is opened on top of the serial port. An INPUT line standing before the SYSTEM
  // line is passed over in the first pass and served in the second.
  if (!(*wanted & DVW_GI) || !dvsetup.handle[DVK_SP]) return;
  Dvscan sc(line);
  if (!keyword(sc)) return;
  const Dvimage* img = dvldimg(dvsetup.drvname);
  const uint8_t* hdr = dvfndsec(img, DVK_GI);
  dvsetup.sect[DVK_GI] = hdr;
  gwtabs.gi = *dvsectab(img, hdr, DVK_GI);
  void* h = giopen(dvsetup.handle[DVK_SP], dvsetup.sptable);
  dvsetup.handle[DVK_GI] = h;
  dvchkopn(h, DVK_GI);
  *wanted &= uint16_t(~DVW_GI);
}

void dvmgain(const char* line) {
  Dvscan sc(line);
  if (!keyword(sc)) {
    // 128 is a factor of 1.0.
    dvsetup.mousegain = 128;
    return;
  }
  char* w = syupper(dvsetup.drvname);
  if (!std::strcmp(w, "LOW")) dvsetup.mousemode = 0;
  else if (!std::strcmp(w, "MEDIUM")) dvsetup.mousemode = 1;
  else if (!std::strcmp(w, "HIGH")) dvsetup.mousemode = 2;
  float f = 0.0f;
  sc.real(&f);
  // The limit keeps the product within 16 bits: 12 becomes 10 and is stored as 1280, while 2.5 is
  // stored as 320. Zero or a negative factor becomes 1.0, stored as 128.
  if (f > 10.0f) f = 10.0f;
  else if (!(f > 0.0f)) f = 1.0f;  // a factor that is not a number counts as not above 0
  dvsetup.mousegain = int16_t(f * 128.0f);
}

void dvrndlin(const char* line) {
  Dvscan sc(line);
  if (!keyword(sc)) return;
  dvsetup.roundlines = upis(dvsetup.drvname, "YES") ? 1 : 0;
}

void dvsystem(const char* line, uint16_t* wanted) {
  if (!(*wanted & DVW_SP)) return;
  Dvscan sc(line);
  if (!keyword(sc)) return;
  const Dvimage* img = dvldimg(dvsetup.drvname);
  const uint8_t* hdr = dvfndsec(img, DVK_SP);
  dvsetup.sect[DVK_SP] = hdr;
  const Dvtable* t = dvsectab(img, hdr, DVK_SP);
  gwtabs.sp = *t;
  void* h = spopen();
  dvsetup.handle[DVK_SP] = h;
  dvchkopn(h, DVK_SP);
  // Set only after the open succeeded, so a non-null SP handle means dvinput also has this table.
  dvsetup.sptable = t;
  *wanted &= uint16_t(~DVW_SP);
}

void dvtxtsiz(const char* line) {
  Dvscan sc(line);
  int n = 0;
  if (keyword(sc)) {
    n++;
    if (sc.real(&dvsetup.textsize1)) {
      n++;
      if (sc.real(&dvsetup.textsize2)) n++;
    }
  }
  if (n < 3) return;
  char* w = syupper(dvsetup.drvname);
  if (!std::strcmp(w, "ABSOLUTE")) {
    dvsetup.textmode = 0;
  } else if (!std::strcmp(w, "RELATIVE")) {
    dvsetup.textmode = 1;
  } else {
    dvsetup.textmode = 1;
    dvsetup.textsize1 = dvsetup.textsize2 = 1.0f;
  }
  // Written as negations so that a size that is not a number is caught too. "ABSOLUTE 0 8" ends as
  // RELATIVE with both sizes 1.0.
  if (!(dvsetup.textsize1 > 0.0f) || !(dvsetup.textsize2 > 0.0f)) {
    dvsetup.textmode = 1;
    dvsetup.textsize1 = dvsetup.textsize2 = 1.0f;
  }
  // Relative sizes stop at 4: "RELATIVE 2 5" resets both to 1.0, not just the second. Absolute
  // sizes have no upper limit here.
  if (dvsetup.textmode == 1 && (dvsetup.textsize1 > 4.0f || dvsetup.textsize2 > 4.0f))
    dvsetup.textsize1 = dvsetup.textsize2 = 1.0f;
}

void dvtwohd(const char* line) {
  Dvscan sc(line);
  if (!keyword(sc)) return;
  dvsetup.twohead = upis(dvsetup.drvname, "YES") ? 1 : 0;
}

// ---- reading the system file -------------------------------------------------

void dvrdsys(const char* path, uint16_t wanted, int16_t gsfull) {
  // Must exceed 23 so that the last extension table, sized dvgsfull - 23, has at least one entry.
  dvgsfull = gsfull > 23 ? gsfull : int16_t(DVV_GSFULL);
  for (auto& s : dvsetup.sect) s = nullptr;
  for (auto& h : dvsetup.handle) h = nullptr;
  dvsetup.mousemode = 0;
  dvsetup.mousegain = 128;
  dvsetup.roundlines = 0;
  dvsetup.textmode = 1;
  dvsetup.textsize1 = dvsetup.textsize2 = 1.0f;
  dvsetup.twohead = 0;

  dvsetup.sysfile = syfopen(path, "r");
  if (!dvsetup.sysfile) {
    pffprintf(pfstdout(), "Device Driver System File not found: %s\n", path);
    dvfatal();
  }
  // Two passes let a line depend on one further down. Setting lines are simply applied twice, with
  // the same values.
  for (int pass = 0; pass < 2; pass++) {
    while (pffgets(dvsetup.line, sizeof dvsetup.line, dvsetup.sysfile)) {
      Dvscan sc(dvsetup.line);
      if (!sc.word(dvsetup.key, 20)) continue;
      const char* k = syupper(dvsetup.key);
      const char* line = dvsetup.line;
      if (!std::strcmp(k, "COLORS")) dvcolors(line);
      else if (!std::strcmp(k, "DISPLAY")) dvdisply(line, &wanted);
      else if (!std::strcmp(k, "INPUT")) dvinput(line, &wanted);
      else if (!std::strcmp(k, "MOUSEGAIN")) dvmgain(line);
      else if (!std::strcmp(k, "ROUNDLINES")) dvrndlin(line);
      else if (!std::strcmp(k, "SYSTEM")) dvsystem(line, &wanted);
      else if (!std::strcmp(k, "TEXTSIZE")) dvtxtsiz(line);
      else if (!std::strcmp(k, "TWOHEADED")) dvtwohd(line);
    }
    syfseek(dvsetup.sysfile, 0, 0);
  }
  // For dvstart the set begins as 17 (TS 16 + SP 1); without a usable SYSTEM line, 1 is left.
  if (wanted) {
    pffprintf(pfstdout(), "Device Driver System File not complete: %s\n", path);
    dvfatal();
  }
  syfclose(dvsetup.sysfile);
  dvsetup.sysfile = nullptr;
}

// ---- start and end -------------------------------------------------------------

int dvstart(int16_t gsfull) {
  // Probing first lets a missing file come back as -99; inside dvrdsys it would end the program,
  // as it does for dvtxtini.
  int h = syopen("\\orvadrv.sys", SY_O_RDONLY);
  if (h < 0) {
    say("\n** ORVADRV.SYS file not found **\n");
    return -99;
  }
  syclose(h);
  dvrdsys("\\orvadrv.sys", DVW_TS | DVW_SP, gsfull);
  tsinit();
  uiattrs();
  return 0;
}

int dvtxtini(int16_t gsfull) {
  dvrdsys("\\orvadrv.sys", DVW_TS, gsfull);
  tsinit();
  uiattrs();
  return 0;
}

// GI goes before SP because it was opened with the SP handle. Each handle is nulled once closed,
// so a second call does nothing.
void dvclose() {
  if (dvsetup.handle[DVK_GI]) {
    giclose();
    dvsetup.handle[DVK_GI] = nullptr;
  }
  if (dvsetup.handle[DVK_GS]) {
    gsclose();
    dvsetup.handle[DVK_GS] = nullptr;
  }
  if (dvsetup.handle[DVK_TS]) {
    tsclose();
    dvsetup.handle[DVK_TS] = nullptr;
  }
  if (dvsetup.handle[DVK_SP]) {
    spclose();
    dvsetup.handle[DVK_SP] = nullptr;
  }
}

void dvstop() { dvclose(); }

int dvend() {
  dvclose();
  return 0;
}

int16_t dvlstrow() {
  const Tsinfo* t = static_cast<const Tsinfo*>(dvsetup.handle[DVK_TS]);
  // With no text screen open, 25 rows are assumed, giving 24.
  return int16_t((t ? t->rows : 25) - 1);
}

int dvsetatr(int16_t a, int16_t b, int16_t c, int16_t d) {
  tssetatr(tsmkatr(a, b, c, d));
  return 0;
}

// The configuration file, the line writer of the drill files and the error
// file, the boxed headers of both, the error-file entries and the
// manufacturing report's list and lines.
//
// Lines are written whole with their CR LF in one write, also when longer
// than the 77 characters a line usually holds (long file names in a header
// box or an entry): nothing is cut and nothing overruns.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/report/report.h"
#include "console/sys/sys.h"
#include "drill/breskan.h"

namespace {

const char* const kmonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One "%d" of the C library's scanner: blanks skipped, a sign, digits. The
// value is false when there are no digits; out of the int range counts as a
// value that no field accepts.
bool scanint(const std::string& s, size_t* pos, long long* v) {
  size_t p = *pos;
  while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) p++;
  size_t q = p;
  bool neg = false;
  if (q < s.size() && (s[q] == '+' || s[q] == '-')) neg = s[q++] == '-';
  if (q >= s.size() || !std::isdigit(static_cast<unsigned char>(s[q]))) return false;
  long long n = 0;
  while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
    if (n < 100000000000LL) n = n * 10 + (s[q] - '0');
    q++;
  }
  *v = neg ? -n : n;
  *pos = q;
  return true;
}

std::string slurp(Pfile* f) {
  std::string s;
  for (int c; (c = pfgetc(f)) != -1;) s.push_back(static_cast<char>(c));
  return s;
}

}  // namespace

std::string drdate() {
  int month, day;
  const int year = sydate(&month, &day);
  return drfmt("%-s %02d %d", kmonths[(month + 11) % 12], day, year);
}

std::string drtime() {
  int minutes, seconds;
  int hour = sytime(&minutes, &seconds);
  const char* ampm = hour < 12 ? "AM" : "PM";
  if (hour > 12) hour -= 12;
  return drfmt("%02d:%02d:%02d %s", hour, minutes, seconds, ampm);
}

// ---- configuration ---------------------------------------------------------

int drrdcfg() {
  const std::string name = dr.cfgfile.empty() ? std::string(DRPROG) + ".CFG" : dr.cfgfile;
  Pfile* f = syfopen(name.c_str(), "r");
  if (!f) return -1;
  const std::string text = slurp(f);
  syfclose(f);
  int16_t* fields[5] = {&dr.cfg.port, &dr.cfg.device, &dr.cfg.sort, &dr.cfg.clus, &dr.cfg.drill};
  // The ranges each field accepts: a value outside makes the file malformed.
  static const int lo[5] = {0, 0, 0, 3, 0}, hi[5] = {1, 2, 1, 8, 0};
  size_t pos = 0;
  int got = 0;
  bool bad = false;
  for (; got < 5; got++) {
    long long v;
    if (!scanint(text, &pos, &v)) break;
    if (v < lo[got] || v > hi[got]) bad = true;
    else *fields[got] = static_cast<int16_t>(v);
  }
  if (got == 0) {
    drerrlog("drconfig", "No Data exists in the configuration file", -99);
    return -99;
  }
  long long extra;
  if (bad || (got == 5 && scanint(text, &pos, &extra))) {
    dr.cfg = Drcfg{0, 1, 0, 8, 0};
    return -2;
  }
  return 0;
}

int drwrcfg() {
  // Written whole beside the old file first, so a failed save keeps it.
  const std::string name = std::string(DRPROG) + ".CFG";
  const std::string temp = std::string(DRPROG) + ".$CF";
  Pfile* f = syfopen(temp.c_str(), "w");
  if (!f) return -99;
  const std::string line = drfmt("%d %d %d %d %d", dr.cfg.port, dr.cfg.device, dr.cfg.sort, dr.cfg.clus,
                                 dr.cfg.drill);
  const bool ok = syfputs(line.c_str(), f) == 0;
  if (syfclose(f) != 0 || !ok) {
    syunlink(temp.c_str());
    return -99;
  }
  // One rename replaces the old file: the name never goes missing.
  if (pfreplace(temp.c_str(), name.c_str()) != 0) {
    syunlink(temp.c_str());
    return -99;
  }
  return 0;
}

// ---- lines -----------------------------------------------------------------

int drputstr(int handle, const std::string& text) {
  const int n = sywrite(handle, text.data(), static_cast<unsigned>(text.size()));
  if (n != static_cast<int>(text.size())) {
    drerrmsg("DISK IS FULL!!!");
    dr.diskok = 0;
    return -99;
  }
  return 0;
}

int drputlin(int handle, const std::string& text) { return drputstr(handle, text + "\r\n"); }

int drerrlin(const std::string& text) {
  if (dr.errfile < 0 || drputlin(dr.errfile, text) != 0) return -99;
  dr.errcount++;
  return 0;
}

int drerrhed() {
  if (dr.errfile < 0) {
    pffputs("\n ** File unit not open for printing the header in drerrhed.\n", pfstdout());
    return -99;
  }
  const std::string stars = "/%" + std::string(69, '*');
  const std::string blank = "/%" + std::string(68, ' ') + "*";
  const std::string lines[] = {
      "",
      "",
      stars,
      blank,
      blank,
      drfmt("/%%     Program     :   %-47s*", (std::string(DRPROG) + " VERSION " + DRVERS).c_str()),
      drfmt("/%%     Date        :   %-47s*", drdate().c_str()),
      drfmt("/%%     Time        :   %-47s*", drtime().c_str()),
      drfmt("/%%     Format      :   %-47s*", (std::string(DRPROG) + " ERROR FILE").c_str()),
      blank,
      stars,
      "",
      ""};
  for (const std::string& l : lines)
    if (drputlin(dr.errfile, l) != 0) return -99;
  return 0;
}

int drerrlog(const char* location, const char* message, int) {
  if (dr.errfile < 0) return -99;
  const std::string text = "error message    : >> " + drupper(message) + " \r\nfailure location : >> " +
                           drupper(location) + " \r\n\r\n";
  if (drputstr(dr.errfile, text) != 0) return -99;
  dr.errcount++;
  return 0;
}

int drprthed(int handle, const std::string& program, const std::string& filein, const std::string& fileout,
             const std::string& format, const char* lay1, const char* lay2, const char* prefix,
             const char* suffix) {
  if (handle < 0) {
    pffputs("\n ** File unit not open for printing the header in drprthed.\n", pfstdout());
    return -99;
  }
  const std::string p = prefix, s = suffix;
  const std::string stars = p + std::string(69, '*') + s;
  const std::string blank = p + std::string(68, ' ') + "*" + s;
  auto field = [&](const char* label, const std::string& v) {
    return p + drfmt("     %-12s:   %-47s*", label, v.c_str()) + s;
  };
  const std::string lines[] = {"",
                               "",
                               stars,
                               blank,
                               blank,
                               field("Program", program),
                               field("Date", drdate()),
                               field("Time", drtime()),
                               field("File In", filein),
                               field("File Out", fileout),
                               field("Format", format),
                               p + drfmt("     Layer Names :   %-7s%-40s*", lay1, lay2) + s,
                               blank,
                               stars,
                               "",
                               ""};
  for (const std::string& l : lines)
    if (drputlin(handle, l) != 0) return -99;
  return 0;
}

// ---- report list and report ------------------------------------------------

int drrstmfg() {
  for (Drmfgent& e : dr.mfg) e = {-1, -1};
  dr.mfgcount = 0;
  dr.mfgwrite = 0;
  dr.mfgread = 0;
  return 0;
}

int drputmfg(int ptype, int count, int tool) {
  if (count == 0) {
    if (drerrlin(drfmt("** No pins of type %d were found for tool %d.", ptype, tool)) != 0) return -99;
  } else {
    if (dr.mfgwrite >= DRNTOOLS) return -99;
    dr.mfg[dr.mfgwrite++] = {static_cast<int16_t>(ptype), count};
  }
  dr.mfgcount++;
  return 0;
}

int DRGETMFG(float travel) {
  if (dr.mfgread >= DRNTOOLS) return 0;
  const Drmfgent e = dr.mfg[dr.mfgread++];
  if (e.ptype < 0) return 0;
  const Drtool& t = dr.tools[e.ptype];
  // Kept until the ordering pass ends: a pass that fails leaves no lines.
  // The fraction is dropped; a travel beyond 32 bits is given as it is.
  dr.mfgpend += drfmt("%4d    %5d    %5.3f    %11lld\n", t.tool, e.count, static_cast<double>(t.size),
                      static_cast<long long>(travel));
  return 0;
}

int drmfghed(Pfile* f) { return syfputs("TOOL    COUNT    SIZE     PATH LENGTH\n\n", f) == 0 ? 0 : -99; }

int drmfgtot(Pfile* f, float travel) {
  const std::string t = drfmt("\n\nTOTAL                     %11lld\n", static_cast<long long>(travel));
  return syfputs(t.c_str(), f) == 0 ? 0 : -99;
}

// After the NC drill file is complete: the plot file (.PLT) that draws every
// hole as a small cross and each tool's drill path in drilling order, or the
// drill file's text sent to a paper-tape punch on a serial port.
//
// Plot file (little-endian 16-bit words): header 0x804E, 2, the window of
// all holes widened by 1000 on each side (x min, y min, x max, y max),
// database unit, database grid, tool-name count, 0; the tool names, 8 bytes
// each ("DR%03d", NUL, (n + 1) mod 256, n mod 256); per tool block a tool
// record (0x80A9, ordinal in the high byte) and its line records (0x80A8,
// 0x0100, x1, y1, x2, y2): the path from the previous hole, then the two
// arms of the hole's cross, each as long as the grid on either side.
// A record is written whole or the plot fails.
#include <algorithm>
#include <vector>

#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/screen/startup.h"
#include "platform/keys.h"
#include "platform/screen.h"

#include "console/sys/sys.h"
#include "drill/breskan.h"

namespace {

void put16(std::string& b, int v) {
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>((static_cast<unsigned>(v) >> 8) & 0xff));
}

int drpltrec(int handle, const std::string& rec) {
  if (sywrite(handle, rec.data(), static_cast<unsigned>(rec.size())) != static_cast<int>(rec.size())) {
    dr.diskok = 0;
    return -99;
  }
  return 0;
}

int drpltlin(int handle, int x1, int y1, int x2, int y2) {
  std::string r;
  for (int v : {0x80A8, 0x0100, x1, y1, x2, y2}) put16(r, v);
  return drpltrec(handle, r);
}

int drpltpnt(int handle, const Drpoint* prev, const Drpoint* hole, int g, int path) {
  if (prev && path && drpltlin(handle, prev->x, prev->y, hole->x, hole->y) != 0) return -99;
  if (drpltlin(handle, hole->x - g, hole->y, hole->x + g, hole->y) != 0) return -99;
  return drpltlin(handle, hole->x, hole->y - g, hole->x, hole->y + g);
}

// The holes of a block in drilling order (the reader gives them reversed).
std::vector<const Drpoint*> drilling(const Drpoint* list) {
  std::vector<const Drpoint*> v;
  for (; list; list = list->next) v.push_back(list);
  std::reverse(v.begin(), v.end());
  return v;
}

int drplttol(const Drpoint* holes, int ordinal, int grid, int path, int handle) {
  std::string r;
  put16(r, 0x80A9);
  put16(r, (ordinal & 0xff) << 8);
  if (drpltrec(handle, r) != 0) return -99;
  const Drpoint* prev = nullptr;
  for (const Drpoint* h : drilling(holes)) {
    if (drpltpnt(handle, prev, h, grid, path) != 0) return -99;
    prev = h;
  }
  return 0;
}

void drbbox(const Drpoint* list, int* xmin, int* ymin, int* xmax, int* ymax) {
  for (; list; list = list->next) {
    *xmin = std::min<int>(*xmin, list->x);
    *ymin = std::min<int>(*ymin, list->y);
    *xmax = std::max<int>(*xmax, list->x);
    *ymax = std::max<int>(*ymax, list->y);
  }
}

int drgtplwn(const std::string& drl, int* grid, int* unit, int* xmin, int* ymin, int* xmax, int* ymax) {
  *xmin = *ymin = 0x7FFF;
  *xmax = *ymax = -32767;
  Drreader rd;
  std::string tool;
  int r;
  for (int first = 1;; first = 0) {
    Drpoint* list;
    r = drrddru(first, drl, nullptr, &list, &rd, &tool);
    if (r != 0 && r != -1) break;
    drbbox(list, xmin, ymin, xmax, ymax);
    if (r == -1 || !list) {
      r = 0;
      break;
    }
  }
  *grid = rd.grid;
  *unit = rd.unit;
  drrdclose(&rd);
  if (r != 0) {
    drerrlog("drgtplwn", "File access error. Disk full. ", -99);
    return -99;
  }
  return 0;
}

int drplthdr(int handle, int count, int grid, int unit, int xmin, int ymin, int xmax, int ymax) {
  std::string h;
  for (int v : {0x804E, 2, xmin - 1000, ymin - 1000, xmax + 1000, ymax + 1000, unit, grid, count, 0}) put16(h, v);
  for (int n = 0; n < count; n++) {
    const std::string name = drfmt("DR%03d", n % 1000);
    h += name;
    h.push_back('\0');
    h.push_back(static_cast<char>((n + 1) & 0xff));
    h.push_back(static_cast<char>(n & 0xff));
  }
  return drpltrec(handle, h);
}

}  // namespace

int drplot(const std::string& drl, const std::string& plot, int path, int count) {
  if (syexists(plot.c_str())) syunlink(plot.c_str());
  const int h = syopen(plot.c_str(), SY_O_WRONLY | SY_O_CREAT | SY_O_TRUNC | SY_O_BINARY);
  if (h < 0) {
    drerrlog("drpltopn", " Couldn't open plot file ", -99);
    dr.diskok = 0;
    return -99;
  }
  int grid, unit, xmin, ymin, xmax, ymax;
  int result = drgtplwn(drl, &grid, &unit, &xmin, &ymin, &xmax, &ymax);
  if (result == 0 && drplthdr(h, count, grid, unit, xmin, ymin, xmax, ymax) != 0) {
    drerrlog("drplot   ", "point plotting error", -99);
    result = -99;
  }
  Drreader rd;
  std::string tool;
  for (int first = 1, ordinal = 1; result == 0; first = 0, ordinal++) {
    Drpoint* list;
    const int r = drrddru(first, drl, nullptr, &list, &rd, &tool);
    if (r != 0 && r != -1) {
      drerrlog("drplot   ", "File access error. Disk full. ", -99);
      dr.diskok = 0;
      result = -99;
      break;
    }
    if (!list) break;
    if (drplttol(list, ordinal, grid, path, h) != 0) {
      drerrlog("drplot   ", "point plotting error", -99);
      result = -99;
      break;
    }
    drdltree(list);
    if (r == -1) break;
  }
  drrdclose(&rd);
  if (syclose(h) != 0 && result == 0) {
    dr.diskok = 0;
    result = -99;
  }
  return result;
}

// ---- paper tape ------------------------------------------------------------
//
// The drill file's lines, all but the "/" comment lines, go to the punch on
// the serial port byte by byte; a byte the port does not take is offered
// again. Lines are read whole, so a long comment line (a long file name in
// the header) is left out whole and never punched in part. In a
// command-line run, where no key can stop it, a port that takes nothing for
// a long time ends the transfer instead of hanging it; an interactive run
// offers the byte until it is taken or the user aborts.

namespace {

constexpr int kRefusals = 3000;  // offers of one byte, 10 ms apart, before giving up

void pt_status() {
  const int16_t last = dvlstrow();
  tssetcur(static_cast<int16_t>(last - 1), 0);
  tsclreol();
  tssetcur(static_cast<int16_t>(last - 1), 25);
  tsputstr("Writing to Paper Tape Punch...");
  tssetcur(last, 0);
  tsclreol();
  tssetcur(last, 29);
  dvsetatr(0, 0, 7, 0);
  tsputstr("Press:  ");
  dvsetatr(0, 1, 2, 0);
  tsputstr("[ESC]");
  dvsetatr(0, 0, 7, 0);
  tsputstr(" to abort");
  tssetcur(last, 35);
}

int pt_abort() {
  if (!dr.interactive) return 0;
  if (uipollk() != KEY_ESC) return 0;
  const int16_t last = dvlstrow();
  tssetcur(static_cast<int16_t>(last - 1), 0);
  tsclreos();
  char answer[4] = "No ";
  tssetcur(static_cast<int16_t>(last - 1), 29);
  uifield("Abort this plot?  ", "", "%-3s", answer);
  const bool yes = answer[0] == 'y' || answer[0] == 'Y';
  tssetcur(static_cast<int16_t>(last - 1), 47);
  tsputstr(yes ? "Yes" : "No");
  if (yes) return 1;
  pt_status();
  return 0;
}

int pt_send(const std::string& text, int port) {
  for (unsigned char c : text) {
    for (int tries = 0;; tries++) {
      const int16_t r = spputc(static_cast<int16_t>(port), c);
      if (pfkbhit()) {
        const int a = pt_abort();
        if (a) return a;
      }
      if (!(static_cast<uint16_t>(r) & 0x8000)) break;
      if (!dr.interactive && tries >= kRefusals) {
        drerrlog("pt_send", "The punch does not take the data", -99);
        return -99;
      }
      pfwait(10);
    }
  }
  return 0;
}

int pt_drvld() {
  for (const char* name : {"\\orvadrv.sys", "\\ZOZ\\EXE\\orvadrv.sys"}) {
    const int h = syopen(name, SY_O_RDONLY);
    if (h < 0) continue;
    syclose(h);
    dvrdsys(name, DVW_SP, DRGSFULL);
    return 0;
  }
  pffputs("\n** ORVADRV.SYS file not found **\n", pfstdout());
  return -99;
}

int ptsetup(int port) {
  if (spinit(static_cast<int16_t>(port), 4, 3, 7, 2, 2, 0, 0) != 0) return -99;
  return spstat(static_cast<int16_t>(port)) & 0x20 ? 0 : -99;
}

int pt_rddrl(const std::string& drl, int port) {
  Pfile* f = syfopen(drl.c_str(), "r");
  if (!f) {
    drerrlog("pt_rddrl", drfmt("Error Openning The %s", drl.c_str()).c_str(), -99);
    return -99;
  }
  const std::string notice = drfmt(" Opened %s file with fopen in ASCI mode.", drl.c_str());
  if (dr.interactive) {
    uiputr2(notice.c_str());
    drpause(2);
    pt_status();
  } else {
    pffprintf(pfstdout(), "\n%s\n", notice.c_str());
    pffputs("\nWriting to Paper Tape Punch...\n", pfstdout());
  }
  int result = 0;
  if (pfkbhit()) result = pt_abort();
  std::string line;
  for (int c; result == 0;) {
    line.clear();
    while ((c = pfgetc(f)) != -1) {
      line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (line.empty()) break;
    if (line[0] == '/') continue;
    result = pt_send(line, port);
  }
  if (syfclose(f) != 0) {
    drerrlog("pt_rddrl", drfmt("Error Closing The %s", drl.c_str()).c_str(), -99);
    return -99;
  }
  return result;
}

}  // namespace

int pt_trans(const std::string& drl, int port) {
  const bool cmdline = !dr.interactive;
  if (cmdline && pt_drvld() != 0) return -99;
  int r;
  if (ptsetup(port) != 0) {
    drerrlog("pt_trans", "Failed To Initialize The RS232 Interface", -99);
    r = -99;
  } else {
    r = pt_rddrl(drl, port);
  }
  // The sections started for this transfer are closed on every path.
  if (cmdline) dvend();
  return r > 0 ? -2 : r;
}

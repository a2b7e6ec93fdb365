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

int pt_trans(const std::string& drl, int port) {
  (void)drl;
  (void)port;
  return -99;
}

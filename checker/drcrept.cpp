// The report's parts of one pass: the pass header, the error table with the
// drawing of each error on $DRC, the messages section and the statistics.
// Every line goes through putline, so a full disk anywhere in the report
// takes the disk-full stop.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boarddb/blocks.h"
#include "boarddb/edit.h"
#include "boarddb/elements.h"
#include "boarddb/records.h"
#include "checker/dcignore.h"
#include "checker/drccrd.h"
#include "checker/drcmsg.h"
#include "checker/drcrec.h"
#include "checker/drcrun.h"
#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "checker/rules.h"
#include "console/sys/sys.h"
#include "console/sys/sysfmt.h"

namespace {

// Writes the text of one pass's report and draws its errors into the board. rpterror unpacks a
// stored record, prints one or two lines and passes the record to drawshpe, which turns each shape
// into picture words and adds them on errlay. Text goes through rpt to the shared handle rpfptr,
// which must be open by then; an Rptgroup at the head of each writing routine sees to that. The
// header shows the rules getrules stored, and the statistics show the counters kept in drcstat, so
// both depend on that state still belonging to the pass being reported.
const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  va_list ap;
  va_start(ap, f);
  std::string out = syvfmt(f, ap);
  va_end(ap);
  return out;
}

void rpt(const std::string& text) { putline(rpfptr, erfname, text.c_str()); }

// The clock on a 12-hour face: hours 12 to 23 are PM, above 12 lose 12,
// hour 0 shows 0.
std::string clocktext(int hour, int minutes, int seconds) {
  // Chosen before the hour is reduced; 15 becomes 3 on the next line and would then read as AM.
  const char* ampm = hour >= 12 ? " PM" : " AM";
  if (hour > 12) hour -= 12;
  return fmt("%d:%02d:%02d", hour, minutes, seconds) + ampm;
}

// Each name is padded to ten characters so that the coordinates after it start in the same column.
const char* itemname(int ent) {
  switch (ent) {
    case 0: return "PAD       ";
    case 1: return "VIA       ";
    case 2: return "TRACE     ";
    case 3: return "EDGE      ";
    case 6: return islintrc ? "LINE      " : "SHAPE     ";
    default: return "SHAPE     ";
  }
}

// A circle prints its centre only, since ex holds its radius and not a second point.
std::string coords(const Gsp& g) {
  if (g.shptyp == GSP_CIRCLE) return fmt("%6d   %6d\n", g.sx, g.sy);
  return fmt("%6d   %6d   %6d   %6d\n", g.sx, g.sy, g.ex, g.ey);
}

// Opens the report for a group of lines when it is not open; closes it
// again at the end when it was opened here.
struct Rptgroup {
  // True only when this group opened the file. A group made while the report is already open
  // leaves closing to the outer one.
  bool mine;
  bool ok;
  // With mustopen the opening is left to opnrptfi and ok stays true. Without it the file is opened
  // for appending, and a failure clears ok so that the caller can skip its part.
  explicit Rptgroup(bool mustopen) : mine(false), ok(true) {
    if (rpfptr) return;
    if (mustopen) {
      opnrptfi();
    } else {
      rpfptr = pffopen(erfname, "at");
      ok = rpfptr != nullptr;
    }
    mine = rpfptr != nullptr;
  }
  ~Rptgroup() {
    if (mine && rpfptr) {
      pffclose(rpfptr);
      // Cleared so that the next group sees the report as closed and opens it again, instead of
      // writing through a dead handle.
      rpfptr = nullptr;
    }
  }
};

// One error shape as picture words on $DRC.
void addshape(std::vector<Pelword>& w, const Gsp& g, int32_t id, int which, Dbgscope& t) {
  switch (g.shptyp) {
    case GSP_CIRCLE:
      // Each shape starts with a word holding its code and pen, followed by its coordinate pairs.
      // For a circle the last pair is the radius and 0, just as the Gsp stores them.
      w.push_back({PEWCIRC, static_cast<int16_t>(g.width)});
      w.push_back({g.sx, g.sy});
      w.push_back({g.ex, 0});
      break;
    case GSP_LINE:
      w.push_back({PEWLINE, static_cast<int16_t>(g.width)});
      w.push_back({g.sx, g.sy});
      w.push_back({g.ex, g.ey});
      break;
    case GSP_RECT:
    case GSP_FILLRECT:
      w.push_back({g.shptyp == GSP_RECT ? PERECTS : PEFRECT, static_cast<int16_t>(g.width)});
      w.push_back({g.sx, g.sy});
      w.push_back({g.ex, g.ey});
      break;
    case GSP_ARC: {
      uint8_t rec[ARCRECSIZ];
      // A Gsp has room for two points only, so an arc is read back from its coordinate record by
      // id. The low byte of the word at offset 6 is moved to the high byte to form the pen word:
      // 12 becomes 0x0C00.
      getcrdar(id, rec, ARCRECSIZ);
      // Centre, second and third point in the record's order.
      w.push_back({PEARC3, static_cast<int16_t>((drcget16(rec + 6) & 0xFF) << 8)});
      w.push_back({drcget16(rec + 0), drcget16(rec + 2)});
      w.push_back({drcget16(rec + 8), drcget16(rec + 10)});
      w.push_back({drcget16(rec + 12), drcget16(rec + 14)});
      break;
    }
    default:
      t.abort(which == 1 ? "Bad first shape type. " : "Bad second shape type. ");
  }
}

void putpic(const std::vector<Pelword>& w, int which, Dbgscope& t) {
  // Sized in full before linking, because the nodes point at one another and a vector that grew
  // would move them. The first node has no predecessor and the last no successor.
  std::vector<Dmptnode> nodes(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    nodes[i] = {w[i].first, w[i].second, i ? &nodes[i - 1] : nullptr, i + 1 < w.size() ? &nodes[i + 1] : nullptr};
  }
  Cmprec* board = nullptr;
  int rc = dmgetcmp(0, &board);
  // Runs only when the board was found, so rc holds the first failure and the abort text reports
  // that code.
  if (rc == 0) rc = dmadcpic(board, 10, static_cast<int>(w.size()), nodes.data(), errlay);
  if (rc != 0) t.abort(fmt(which == 1 ? "Failed to put 1st pic: %d. " : "Failed to put 2nd pic: %d. ", rc).c_str());
}

}  // namespace

int drawshpe(const Errdef& e) {
  Dbgscope t("drawshpe");
  std::vector<Pelword> w;
  addshape(w, e.shape1, e.id1, 1, t);
  putpic(w, 1, t);
  // A size error describes one item, so its second shape is not read.
  if (e.type == ERR_SPACE) {
    w.clear();
    addshape(w, e.shape2, e.id2, 2, t);
    putpic(w, 2, t);
  }
  return 0;
}

int putphead(const Layname* layers) {
  Dbgscope t("putphead");
  Rptgroup g(false);
  if (!g.ok) return 0;
  // The first header of a report starts with a blank line, later ones with a form feed so that
  // each pass begins on a new page.
  if (fsthed) {
    rpt("\n");
    fsthed = 0;
  } else {
    rpt("\f\n");
  }
  int month = 1, day = 1, minutes = 0, seconds = 0;
  const int year = sydate(&month, &day);
  const int hour = sytime(&minutes, &seconds);
  // Keeps the index into months within 0 to 11 whatever the clock returns.
  if (month < 1 || month > 12) month = 1;
  const std::string when = fmt("%s %02d %d  ", months[month - 1], day, year) + clocktext(hour, minutes, seconds);
  rpt("***********************************************************************\n");
  rpt("*                                                                     *\n");
  // The fixed text before the version takes 8 of the 50 columns that the other rows give their
  // value, which leaves 42 and keeps the right border in line. A longer value would push the
  // border out.
  rpt(fmt("*      Program  :   KRAVO  V%-42s*\n", KVVERS));
  rpt(fmt("*      Date     :   %-50s*\n", when.c_str()));
  rpt(fmt("*      Database :   %-50s*\n", bvfname));
  rpt(fmt("*      Pass     :   %-50s*\n", phylnam));
  rpt("*                                                                     *\n");
  rpt("***********************************************************************\n");
  rpt("\n\n");
  rpt("LAYERS GROUPED: \n");
  rpt("--------------- \n");
  for (const Layname* l = layers; l; l = l->next) rpt(fmt("%s\n", l->name));
  rpt("\n\n");
  rpt("DESIGN RULES SET:\n");
  rpt("-----------------\n");
  // These are the converted values the checks compare with, not the floats of the rules set: a
  // rule of 8.7 prints as 8.
  rpt(fmt("Pad size....................................%4d\n", minpdi));
  rpt(fmt("Nonround pad size...........................%4d\n", minpsz));
  rpt(fmt("Via size....................................%4d\n", minvdi));
  rpt(fmt("Trace width.................................%4d\n", mintrz));
  rpt(fmt("Pad to pad spacing..........................%4d\n", pad2pad));
  rpt(fmt("Pad to trace spacing........................%4d\n", pad2lin));
  rpt(fmt("Trace to trace spacing......................%4d\n", lin2lin));
  rpt(fmt("Pad to board edge spacing...................%4d\n", edg2pad));
  rpt(fmt("Trace to board edge spacing.................%4d\n", edg2lin));
  if (dcighead) {
    // In list order: the file's last line first.
    rpt("\n\n");
    rpt("IGNORED PART TYPES:\n");
    rpt("-------------------\n");
    for (const Ignpart* e = dcighead; e; e = e->next) rpt(fmt("%s\n", e->name));
  }
  rpt("\n\n\n");
  return 0;
}

int rpterror(const uint8_t* rec) {
  Dbgscope t("rpterror");
  const Errdef e = errget(rec);
  // Stays in force until the return, so the report remains open while the error is drawn.
  Rptgroup g(true);
  std::string line = fmt("%5d   ", e.count) + (e.type == ERR_SIZE ? "SIZE     " : "SPACE    ") +
                     fmt("%5d      ", e.value) + itemname(e.enttyp1) + coords(e.shape1);
  rpt(line);
  // The 28 blanks match what precedes the first item's name: 8 for the number, 9 for the kind and
  // 11 for the value. The second item therefore lines up beneath the first.
  if (e.type == ERR_SPACE) rpt(std::string(28, ' ') + itemname(e.enttyp2) + coords(e.shape2));
  drawshpe(e);
  return 0;
}

int tmsg2rpt() {
  Dbgscope t("tmsg2rpt");
  // Without a user error or a limit reached nothing is copied, but the message file is still
  // closed and deleted below.
  if (usrerror || maxerror) {
    Rptgroup g(false);
    // Any handle still open is given up first, so that reading starts at the top of the file
    // through a new one.
    if (msfptr) pffclose(msfptr);
    msfptr = pffopen("DRCMSG.TMP", "rt");
    if (rpfptr && msfptr) {
      writemsg(maxerror ? 25 : 17, "", WM_SCREEN);
      writemsg(18, "", WM_REPORT);
      char line[80];
      int num = 0;
      while (pffgets(line, sizeof line, msfptr)) {
        if (line[0] == 0 || line[0] == '\n' || line[0] == '\t') continue;
        // A line that starts with two blanks continues the message above it: it is indented
        // further and takes no number. Other lines are numbered from 1.
        if (line[0] == ' ' && line[1] == ' ') rpt(std::string("   ") + line);
        else rpt(fmt("%3d. ", ++num) + line);
      }
    }
  }
  if (msfptr) pffclose(msfptr);
  msfptr = nullptr;
  // maxerror is left as it is, since putstats tests it for its warning.
  usrerror = 0;
  syunlink("DRCMSG.TMP");
  return 0;
}

int putstats() {
  Dbgscope t("putstats");
  Rptgroup g(false);
  if (!g.ok) return 0;
  writemsg(34, "", WM_REPORT);
  const Drcstat& s = drcstat;
  // The counters are int32_t, which need not be long, so each is widened to match the %ld in the
  // formats.
  auto n = [](int32_t v) { return static_cast<long>(v); };
  rpt(fmt("Number of pads processed                      %5ld\n", n(s.padcnt)));
  rpt(fmt("Number of vias processed                      %5ld\n", n(s.viacnt)));
  rpt(fmt("Number of traces processed                    %5ld\n", n(s.trccnt)));
  rpt(fmt("Number of other shapes processed              %5ld\n\n", n(s.shpcnt)));
  rpt(fmt("Number of pad size errors                     %5ld\n", n(s.zerpad)));
  rpt(fmt("Number of via size errors                     %5ld\n", n(s.zervia)));
  rpt(fmt("Number of trace width errors                  %5ld\n\n", n(s.zertrc)));
  rpt(fmt("Number of pad to pad errors                   %5ld\n", n(s.serp2p)));
  rpt(fmt("Number of pad to trace or shape errors        %5ld\n", n(s.serp2t)));
  rpt(fmt("Number of trace to trace or shape errors      %5ld\n", n(s.sert2t)));
  rpt(fmt("Number of pad to board edge errors            %5ld\n", n(s.serp2e)));
  rpt(fmt("Number of trace or shape to board edge errors %5ld\n\n\n", n(s.sert2e)));
  const long items = n(s.padcnt) + n(s.viacnt) + n(s.trccnt) + n(s.shpcnt);
  // The counters hold recorded errors only. Once a limit has refused one, these sums are a lower
  // bound, which is what the warning below tells the reader.
  const long sizes = n(s.zerpad) + n(s.zervia) + n(s.zertrc);
  const long spaces = n(s.serp2p) + n(s.serp2t) + n(s.sert2t) + n(s.serp2e) + n(s.sert2e);
  rpt(fmt("Total number of entities processed            %5ld\n", items));
  rpt(fmt("Total number of size violations               %5ld\n", sizes));
  rpt(fmt("Total number of spacing violations            %5ld\n", spaces));
  rpt(fmt("Total number of violations                    %5ld\n\n", sizes + spaces));
  if (maxerror) rpt("Warning: Check is incomplete (too many errors).\n");
  int minutes = 0, seconds = 0;
  const int hour = sytime(&minutes, &seconds);
  rpt("Time finished:  " + clocktext(hour, minutes, seconds) + "\n");
  return 0;
}

// BRESKAN's interactive screens: the run with its file prompts (any number
// of outputs), the main menu, the configuration screen and the tool-table
// editor.
//
// Saves of the configuration and the tool table write a new file that then
// replaces the old one; a save that fails keeps the old file and says so.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "boarddb/dbfile.h"
#include "console/driver/driver.h"
#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "console/screen/startup.h"
#include "console/sys/sys.h"
#include "drill/breskan.h"
#include "platform/screen.h"

namespace {

int16_t lastrow() { return dvlstrow(); }

// Both rows are inclusive, over columns 0 to 79. An empty range is dropped here, so callers may
// work out the last row from the screen height without testing it first.
void clearrows(int first, int last) {
  if (last < first) return;
  tsclrrgn(static_cast<int16_t>(first), 0, static_cast<int16_t>(last), 79);
}

void putat(int row, int col, const char* text) {
  tssetcur(static_cast<int16_t>(row), static_cast<int16_t>(col));
  tsputstr(text);
}

// A YES / NO question on the third message row: true for YES.
bool askyes(const char* prompt) {
  // With a last row of 24 the prompt uses rows 22 and 23, and both are blanked again before the
  // answer is returned.
  const int16_t row2 = static_cast<int16_t>(lastrow() - 2), row3 = static_cast<int16_t>(lastrow() - 1);
  tssetcur(row2, 0);
  tsclreol();
  // optlist is shared by the option prompts, so it has to be emptied before the two answers are
  // added.
  optlist.count = 0;
  uiopadd("YES");
  uiopadd("NO ");
  int16_t index = 0;
  tssetcur(row3, 17);
  tsclreol();
  const int key = uiselect(prompt, "option", "%-6s", &index);
  tssetcur(row2, 0);
  tsclreol();
  tssetcur(row3, 0);
  tsclreol();
  // YES is preselected at index 0, but only Return accepts it; leaving with another key counts as
  // NO.
  return key == KEY_RET && index == 0;
}

// A negative col2 lets text2 follow directly where text1 ended, for titles whose first part has no
// fixed width. The last dvsetatr sets the attribute for the text drawn afterwards.
void drawtitle(int col1, const char* text1, int col2, const char* text2) {
  tsclrscr();
  dvsetatr(0, 1, 6, 0);
  putat(0, col1, text1);
  dvsetatr(0, 1, 7, 0);
  if (col2 >= 0) tssetcur(0, static_cast<int16_t>(col2));
  tsputstr(text2);
  dvsetatr(0, 0, 7, 0);
}

}  // namespace

// ---- the interactive run -----------------------------------------------------

int DRGETINP() {
  // Counts finished outputs over the whole call and picks the default extension: .DRL for the
  // first, then .DR1, .DR2 and so on. Outputs that are refused or retried do not advance it.
  int counter = 0;
  // Status of the latest droutput call, or 0 while none has run; every way out of the function
  // returns it.
  int result = 0;
  const int last = lastrow();
  char buf[DRNAMSZ + 1];
  for (;;) {
    // 1 to 3: the input board.
    dr.diskok = 1;
    drdmend();
    clearrows(6, last - 2);
    tssetcur(6, 0);
    std::snprintf(buf, sizeof buf, "%s", UIFN_PLACEHOLDER);
    const int in = uifname("Input PCB File       : ", buf, ".PCB", "filename", "exit", "exit");
    clearrows(7, last);
    if (in != 0) return result;
    dr.input = buf;
    if (drdminit() != 0) {
      drerrmsg("** Not enough memory.");
      return result;
    }
    int version = 0;
    const int v = dmgetver(dr.input.c_str(), &version);
    if (v == -1) {
      drerrmsg(drfmt("** %s does not exist... or", dr.input.c_str()));
      drerrmsg("** CONFIG.SYS does not have FILE=20.");
      continue;
    }
    if (v == -2) {
      drerrmsg(drfmt("** %s format is incompatible.", dr.input.c_str()));
      continue;
    }
    // 4 to 9: outputs of this board, one after another.
    bool first = true;
    // This loop has no break: once a board is accepted, the function stays with it until an empty
    // output name or a failed drdminit returns. The outer loop therefore repeats only for input
    // files that were refused.
    for (;;) {
      // The first output uses the drdminit done before the version check. Each later pass,
      // including one after a refused answer, ends and restarts the database first, so nothing
      // loaded for the previous output carries over.
      if (!first) {
        drdmend();
        if (drdminit() != 0) {
          drerrmsg("** Not enough memory.");
          return result;
        }
      }
      first = false;
      dr.output.clear();
      dr.plotname.clear();
      clearrows(7, last - 2);
      std::snprintf(buf, sizeof buf, "%s", dr.input.c_str());
      tssetcur(7, 0);
      const std::string ext = counter == 0 ? std::string(".DRL") : drfmt(".DR%d", counter);
      uifname("Output NC Drill File : ", buf, ext.c_str(), "filename", "accept", "exit");
      clearrows(8, last);
      // The result of uifname is not looked at here; an empty name is the signal to leave.
      if (buf[0] == 0) {
        drdmend();
        return result;
      }
      dr.output = buf;
      // The prompt starts from the input's own name, so this stops the drill output from being
      // written over the board.
      if (dr.output == dr.input) {
        drerrmsg("** Input and output filenames must be different.");
        continue;
      }
      char pair[DRNAMSZ + 1] = "<ALL>";
      tssetcur(8, 0);
      const int lp = uifname("Layer Pair           : ", pair, "", "layer names", "accept", "skip");
      if (lp == UIFN_ESC) continue;
      char a[DRNAMSZ + 1] = "", b[DRNAMSZ + 1] = "";
      const int got = std::sscanf(pair, "%79s %79s", a, b);
      // Cuts a layer name to DRLAYSZ characters, the same length to which drgather.cpp cuts the
      // board's layer names before comparing them.
      auto keep = [](char* to, const char* from) {
        const size_t n = std::min<size_t>(std::strlen(from), DRLAYSZ);
        std::memcpy(to, from, n);
        to[n] = 0;
      };
      if (got >= 1) keep(dr.lay1, a);
      if (got >= 2) keep(dr.lay2, b);
      // A single word is enough only when it is <ALL>; a real layer pair needs both names.
      if (got < 2 && std::strcmp(dr.lay1, "<ALL>") != 0) {
        drerrmsg("** Two layer names must be entered.");
        continue;
      }
      // Device 2 is the plotter entry of kDevices. An empty plot name goes back to the output
      // prompt rather than running without a plot file.
      if (dr.cfg.device == 2) {
        std::snprintf(buf, sizeof buf, "%s", dr.output.c_str());
        tssetcur(9, 0);
        uifname("Plot Filename        : ", buf, ".PLT", "filename", "accept", "reject");
        if (buf[0] == 0) continue;
        dr.plotname = buf;
      }
      if (!drnames()) continue;
      result = droutput("DRGETINP");
      // A retry asks for the output again with the same default extension, and skips the clean-up
      // below, so the .DRU file is not deleted here.
      if (drretry) continue;
      drclsrpt();
      drdelete(drforext(dr.output, ".DRU"));
      counter++;
    }
  }
}

namespace {
// The menu entries are plain void functions, so these wrappers drop the status; drconfig and
// drtltble report their failures themselves.
void drrunent() { drrun(); }
void drcfgent() { drconfig(); }
void drtblent() { drtltble(); }
}  // namespace

void drmenu() {
  // Static, so the c_str pointers given to the menu calls stay valid after this function returns.
  static std::string title, conf, run, quit;
  title = drfmt("%s version %s", DRPROG, DRVERS);
  conf = drfmt("Configure %s", DRPROG);
  run = drfmt("Run %s", DRPROG);
  quit = drfmt("Exit %s", DRPROG);
  uimntitl(title.c_str());
  uimnadd(conf.c_str(), drcfgent);
  uimnadd("Edit Tool Table", drtblent);
  uimnadd(run.c_str(), drrunent);
  uimnlast(quit.c_str());
  uimenu(2);
}

// ---- configuration screen ----------------------------------------------------

namespace {

const char* const kPorts[] = {"Port1", "Port2"};
const char* const kDevices[] = {"Disk Only", "Paper    ", "Plotter  "};
const char* const kSorts[] = {"No ", "Yes"};

// The row is blanked before the test, so switching the sort off also removes the line from the
// screen.
void clusline() {
  tssetcur(6, 0);
  tsclreol();
  if (dr.cfg.sort == 1) putat(6, 8, drfmt("Clustering Constant .................................  %d", dr.cfg.clus).c_str());
}

}  // namespace

// Fields 0 to 4 of dredtcfg sit on rows 3 to 7 in this order; moving a row here means changing the
// cursor position there. The device and sort values index their text tables directly and must be
// within them.
void drshwcfg() {
  drawtitle(28, DRPROG, -1, " Configuration");
  putat(3, 8, drfmt("Output port .........................................  Port%1d", dr.cfg.port + 1).c_str());
  putat(4, 8, (std::string("Output device .......................................  ") + kDevices[dr.cfg.device]).c_str());
  putat(5, 8, (std::string("Sort drill holes ....................................  ") + kSorts[dr.cfg.sort]).c_str());
  clusline();
  putat(7, 8, "Default Drill .......................................  Excellon");
}

// Edits dr.cfg in place and returns 1 if it differs from the copy taken on entry, so a value
// changed and changed back gives 0. Esc ends the editing but does not restore the copy.
int dredtcfg() {
  const Drcfg before = dr.cfg;
  clearrows(lastrow() - 1, lastrow());
  int field = 0;
  for (;;) {
    tssetcur(static_cast<int16_t>(field + 3), 63);
    int key;
    if (field == 3) {
      int16_t v = dr.cfg.clus;
      key = uiint("", "clustering const", "%1d", 3, 8, &v);
      dr.cfg.clus = v;
    } else {
      const char* const* texts = field == 0 ? kPorts : field == 1 ? kDevices : field == 2 ? kSorts : nullptr;
      const int n = field == 0 ? 2 : field == 1 ? 3 : field == 2 ? 2 : 1;
      const char* noun = field == 0 ? "port" : field == 1 ? "device" : field == 2 ? "option" : "code";
      optlist.count = 0;
      for (int i = 0; i < n; i++) uiopadd(texts ? texts[i] : "Excellon");
      int16_t* value = field == 0 ? &dr.cfg.port : field == 1 ? &dr.cfg.device : field == 2 ? &dr.cfg.sort : &dr.cfg.drill;
      int16_t index = *value;
      uiselhlp(1, noun, "accept", "exit");
      key = uiselect("", "", field == 2 ? "%-10s" : "%s", &index);
      *value = index;
      if (field == 2) clusline();
    }
    // Taken after the edit above, so setting the sort to No hides the clustering field for the
    // very next move.
    const bool hidden = dr.cfg.sort != 1;
    // Adding 5 keeps the remainder positive: up from field 0 gives (0 - 1 + 5) % 5 = 4. A hidden
    // field 3 is passed in the direction of travel, so down from 2 lands on 4 and up from 4 lands
    // on 2.
    auto step = [&](int f, int d) {
      f = (f + d + 5) % 5;
      if (f == 3 && hidden) f = (f + d + 5) % 5;
      return f;
    };
    if (key == KEY_ESC) break;
    if (key == KEY_RET) {
      if (field == 4) break;
      field = step(field, 1);
    } else if (key == KEY_DOWN) {
      field = step(field, 1);
    } else if (key == KEY_UP) {
      field = step(field, -1);
    } else if (key == KEY_HOME) {
      field = 0;
    } else if (key == KEY_END) {
      field = 4;
    } else {
      pfconputc(7);
    }
  }
  clearrows(lastrow() - 1, lastrow());
  const Drcfg& a = dr.cfg;
  return a.port != before.port || a.device != before.device || a.sort != before.sort || a.clus != before.clus ||
                 a.drill != before.drill
             ? 1
             : 0;
}

int drconfig() {
  const int r = drrdcfg();
  if (r == -99) {
    drerrlog("drconfig", "** Failed to load configuration file", -99);
    return -99;
  }
  // Incompatible data is not fatal: the screen opens with whatever dr.cfg holds.
  if (r == -2) drstsmsg("** Configuration data is incompatible.");
  drshwcfg();
  // The question is asked only when something changed, as the && skips it otherwise.
  if (dredtcfg() && askyes("Save Configuration : ")) {
    uiputr3("Saving configuration file...");
    if (drwrcfg() != 0) {
      drerrlog("drconfig", "Failed to save configuration file.", -99);
      drerrmsg(drfmt("** Failed to save configuration file. %s.CFG is kept as it was.", DRPROG));
      return -99;
    }
  }
  tsclrscr();
  return 0;
}

// ---- tool-table editor -------------------------------------------------------

namespace {

constexpr int kToolL = 18, kSizeL = 26, kToolR = 47, kSizeR = 55;

// Each screen row shows two pin types 128 apart. With tbloffs 16, row 7 in the right half is 128 +
// 16 + 7 - 5 = 146.
int ptypeat(int row, int col) { return (col >= kToolR ? 128 : 0) + dr.tbloffs + row - 5; }

void drawrow(int row) {
  for (int half = 0; half < 2; half++) {
    const int t = (half ? 128 : 0) + dr.tbloffs + row - 5;
    // The offsets 8 and 16 from these columns must give kToolL, kSizeL, kToolR and kSizeR, where
    // the editor puts its cursor. The dashes for zero are as wide as the numbers they replace.
    const int c = half ? 39 : 10;
    const Drtool& d = dr.tools[t];
    putat(row, c, drfmt("%2d", t).c_str());
    putat(row, c + 8, d.tool == 0 ? "----" : drfmt("%4d", d.tool).c_str());
    putat(row, c + 16, d.size == 0.0f ? "-----" : drfmt("%5.3f", static_cast<double>(d.size)).c_str());
  }
}

void drawpage() {
  clearrows(5, 20);
  for (int r = 5; r <= 20; r++) drawrow(r);
}

// Inverse of ptypeat: type 146 at tbloffs 16 gives 18 - 16 + 5 = row 7. Types scrolled off the
// page are skipped.
void drawrowof(int ptype) {
  const int r = (ptype % 128) - dr.tbloffs + 5;
  if (r >= 5 && r <= 20) drawrow(r);
}

}  // namespace

int dredttol(int ptype, int tool) {
  Drtool& d = dr.tools[ptype];
  if (d.tool == tool) return 0;
  // A record with shares 0 is the one the others of its tool share with. When it leaves, another
  // record of the old tool takes over that role: if types 3 and 7 use tool 5 and type 3 moves
  // away, type 7 gets shares 0.
  if (d.tool != 0 && d.shares == 0) {
    int i = -1;
    if (drfnxtol(d.tool, &i) == 0 && i == ptype && drfnxtol(d.tool, &i) != 0) i = -1;
    if (i >= 0 && i != ptype) dr.tools[i].shares = 0;
  }
  // Also for tool 0: the first record without a tool lends its flag and size.
  int first = -1;
  // The search must come before d.tool is set, or the record could find itself. A tool not yet in
  // the table starts with size 0, shown as dashes.
  if (drfnxtol(tool, &first) == 0) {
    d.shares = 1;
    d.size = dr.tools[first].size;
  } else {
    d.shares = 0;
    d.size = 0.0f;
  }
  d.tool = static_cast<int16_t>(tool);
  drawrowof(ptype);
  return 0;
}

int drsetsiz(int ptype, float size) {
  Drtool& d = dr.tools[ptype];
  if (d.size == size) return 0;
  if (d.tool == 0) {
    d.size = size;
    drawrowof(ptype);
    return 0;
  }
  // A tool has one hole size, so the new size goes to every record with this tool number, ptype
  // among them. Records without a tool are independent and were handled above.
  for (int i = -1; drfnxtol(d.tool, &i) == 0;) {
    dr.tools[i].size = size;
    drawrowof(i);
  }
  return 0;
}

int dredtlop() {
  static const int cells[4] = {kToolL, kSizeL, kToolR, kSizeR};
  int row = 5, cell = 0;
  auto scroll = [&](int offs) {
    // 112 is the last offset that fills the page: its 16 rows then end at type 127, and at 255 on
    // the right. Page down from 104 therefore stops at 112, not 120.
    offs = offs < 0 ? 0 : offs > 112 ? 112 : offs;
    if (offs == dr.tbloffs) return;
    dr.tbloffs = static_cast<int16_t>(offs);
    drawpage();
  };
  for (;;) {
    const int col = cells[cell];
    const int t = ptypeat(row, col);
    tssetcur(static_cast<int16_t>(row), static_cast<int16_t>(col));
    int key;
    if (cell % 2 == 0) {
      int16_t v = dr.tools[t].tool;
      uiprmptx("tool-no", "accept", "exit");
      key = uiint("", "", "%4d", 0, 999, &v);
      // Esc drops the value typed in this cell, while cells changed earlier keep theirs. An
      // unchanged value must not mark the table as unsaved.
      if (key != KEY_ESC && v != dr.tools[t].tool) {
        dr.tblsaved = 0;
        dredttol(t, v);
      }
    } else {
      float v = dr.tools[t].size;
      uiprmptx("hole size", "accept", "exit");
      key = uireal("", "", "%5.3f", 0.0, 9.999, &v);
      if (key != KEY_ESC && v != dr.tools[t].size) {
        dr.tblsaved = 0;
        drsetsiz(t, v);
      }
    }
    // Puts the table's own format back over the edited field, such as dashes for zero; it has to
    // run before the switch moves row.
    drawrow(row);
    switch (key) {
      case KEY_ESC:
        return 0;
      case KEY_RET:
        // Return goes from tool number to size, then to the tool number one row down in the same
        // half. Left and right instead run through all four cells of a row.
        if (cell % 2 == 0) cell++;
        else {
          cell--;
          if (row < 20) row++;
        }
        break;
      case KEY_RIGHT:
        if (cell < 3) cell++;
        else if (row < 20) {
          cell = 0;
          row++;
        }
        break;
      case KEY_LEFT:
        if (cell > 0) cell--;
        else if (row > 5) {
          cell = 3;
          row--;
        }
        break;
      case KEY_UP:
        // At the edge of the page the cursor stays and the table scrolls by one type beneath it.
        if (row > 5) row--;
        else scroll(dr.tbloffs - 1);
        break;
      case KEY_DOWN:
        if (row < 20) row++;
        else scroll(dr.tbloffs + 1);
        break;
      case KEY_PGUP:
        scroll(dr.tbloffs - 16);
        break;
      case KEY_PGDN:
        scroll(dr.tbloffs + 16);
        break;
      case KEY_HOME:
        row = 5;
        cell = 0;
        break;
      default:
        pfconputc(7);
        break;
    }
  }
}

int drtltble() {
  drrsttab();
  // The offset outlives a visit to the editor, so it is reset before the first page is drawn.
  dr.tbloffs = 0;
  const int r = drlodtab();
  if (r == -99) {
    drerrlog("drtltble", "Failed to load tool table", -99);
    tsclrscr();
    return -99;
  }
  if (r == -2) drerrmsg("** Tool table format is not compatible");
  drawtitle(23, drfmt("%s  ", DRPROG).c_str(), 33, "Tool  Table");
  putat(2, 10, "Pin     Tool    Hole         Pin     Tool    Hole");
  putat(3, 10, "Type    No.     Size         Type    No.     Size");
  putat(4, 10, "---------------------        ---------------------");
  drawpage();
  dredtlop();
  if (dr.tblsaved == 0) {
    tssetcur(lastrow(), 0);
    tsclreol();
    if (askyes("Save Table : ")) {
      uiputr3("Saving Tool Table...");
      if (drsavtab() != 0) {
        drerrlog("drtltble", "Failed to save tool table", -99);
        drerrmsg(drfmt("** Failed to save tool table. %s.TBL is kept as it was.", DRPROG));
        return -99;
      }
    }
    // Also reached after a NO, so declined edits no longer count as unsaved. A failed save returns
    // earlier and leaves the flag at 0.
    dr.tblsaved = 1;
  }
  tsclrscr();
  return 0;
}

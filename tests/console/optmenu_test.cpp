// The option selector and the option menu driven by key scripts: where the
// highlight and the marks stand after each key (the script runs out there
// and the screen dump shows it), which entry routines ran, the full menu
// screen, and the refusals of empty and overfull lists.
#include <gtest/gtest.h>

#include <string>

#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "tests/console/fieldfix.h"

using namespace fieldtest;

namespace {

struct Optmenu : FieldTest {};

// ---- option menu -------------------------------------------------------------

// Three entries and the closing one; the longest is 17 characters, so the
// entry column is 41 - 8 = 33 and the marks stand at 29 and 50.
const char* const ENTRIES[] = {"Edit Design Rules", "Edit Check Passes", "Run The Check", "Exit"};
const int C = 33, LONGEST = 17;

void routine(int i) {
  say("ran " + std::to_string(i) + "\n");
  tsclrscr();  // an entry draws its own screen
  tssetcur(12, 0);
  tsputstr("ROUTINE SCREEN");
}
void rtn0() { routine(0); }
void rtn1() { routine(1); }
void rtn2() { routine(2); }

void buildmenu() {
  uimntitl("TESTPROG version 1.00 ");
  uimnadd(ENTRIES[0], rtn0);
  uimnadd(ENTRIES[1], rtn1);
  uimnadd(ENTRIES[2], rtn2);
  uimnlast(ENTRIES[3]);
}

int menurun(int16_t start) {
  buildmenu();
  uimenu(start);
  say("back\n");
  return 0;
}

// The entry that carries the marks and the highlight; -1 when none or more
// than one does, or the cells are not as they must be.
int markedentry(const Dump& d) {
  int found = -1;
  for (int i = 0; i < 4; i++) {
    int r = 5 + 2 * i;
    bool marks = d.text(r, C - 4, 4) == ">>  " && d.text(r, C + LONGEST, 4) == "  <<";
    bool blank = d.text(r, C - 4, 4) == "    " && d.text(r, C + LONGEST, 4) == "    ";
    bool high = d.attrs(r, C, LONGEST, A_EDIT);
    bool normal = d.attrs(r, 0, 80, A_NORMAL);
    if (marks && high && d.attrs(r, 0, C, A_NORMAL) && d.attrs(r, C + LONGEST, 80 - C - LONGEST, A_NORMAL)) {
      if (found >= 0) return -1;
      found = i;
    } else if (!(blank && normal)) {
      return -1;
    }
  }
  return found;
}

struct Movecase {
  int16_t start;
  const char* keys;
  int entry;  // where the highlight stands after the keys
};

TEST_F(Optmenu, MenuMovesAndWraps) {
  const Movecase cases[] = {
      {2, "", 2},                  // starts on the run entry given
      {2, "<Space>", 3},
      {2, "<Space><Space>", 0},    // from the closing entry to the first
      {0, "<Up>", 3},              // and back
      {2, "<Down>", 3},
      {3, "<Down><Down>", 1},
      {1, "<Up><Up>", 3},
      {1, "<Home>", 0},
      {1, "<End>", 3},
      {1, "<Esc>x<Left><Tab>", 1},  // other keys only ring the bell
      {9, "", 1},                  // a start beyond the table wraps into it
      {-1, "", 3},
  };
  for (const Movecase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + c.keys);
    int16_t start = c.start;
    Scripted r = scripted(c.keys, [start] { return menurun(start); });
    EXPECT_EQ(r.status, 3);  // still in the menu when the keys ran out
    EXPECT_EQ(r.out, "");    // no entry ran
    EXPECT_EQ(markedentry(r.screen), c.entry);
  }
}

TEST_F(Optmenu, MenuScreen) {
  Scripted r = scripted("", [] { return menurun(2); });
  const Dump& d = r.screen;
  // Title at 40 - 22 / 2 = 29 in the title attribute.
  EXPECT_EQ(d.row(0), std::string(29, ' ') + "TESTPROG version 1.00");
  EXPECT_TRUE(d.attrs(0, 29, 22, A_TITLE));
  EXPECT_EQ(d.row(3), std::string(C - 5, ' ') + "Options:");
  for (int i = 0; i < 4; i++) {
    std::string t = ENTRIES[i];
    if (i == 2) EXPECT_EQ(d.row(5 + 2 * i), std::string(C - 4, ' ') + ">>  " + t + std::string(size_t(LONGEST) - t.size() + 2, ' ') + "<<");
    else EXPECT_EQ(d.row(5 + 2 * i), std::string(C, ' ') + t);
  }
  for (int r2 : {1, 2, 4, 6, 8, 10, 12, 13, 20, 23}) EXPECT_EQ(d.row(r2), "") << r2;
  EXPECT_EQ(d.row(24), std::string(14, ' ') + "Press:  [SPACE] for next option; [RETURN] to accept");
  EXPECT_TRUE(d.attrs(24, 14, 8, A_NORMAL));
  EXPECT_TRUE(d.attrs(24, 22, 7, A_KEY));
  EXPECT_TRUE(d.attrs(24, 29, 18, A_NORMAL));
  EXPECT_TRUE(d.attrs(24, 47, 8, A_KEY));
  EXPECT_TRUE(d.attrs(24, 55, 25, A_NORMAL));
  EXPECT_EQ(markedentry(d), 2);
}

TEST_F(Optmenu, ReturnRunsTheEntryAndDrawsTheMenuAgain) {
  // Entry 1 runs once; its screen is replaced by the menu with entry 1 still lit.
  Scripted r = scripted("<Down><Ret>", [] { return menurun(0); });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "ran 1\n");
  EXPECT_EQ(r.screen.row(12), "");
  EXPECT_EQ(r.screen.row(3), std::string(C - 5, ' ') + "Options:");
  EXPECT_EQ(markedentry(r.screen), 1);

  // Return on the closing entry leaves without running anything.
  r = scripted("<End><Ret>", [] { return menurun(0); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "back\n");

  // A whole session.
  r = scripted("<Ret><Ret><Up><Ret><Home><Ret><Up><Ret>", [] { return menurun(2); });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ran 2\nran 2\nran 1\nran 0\nback\n");
}

TEST_F(Optmenu, EmptyAndOverfullMenus) {
  // No entries: nothing to run, no key read.
  Scripted r = scripted("", [] {
    uimntitl("EMPTY");
    uimenu(0);
    say("back");
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "back");

  // The closing entry alone.
  r = scripted("<Space><Ret>", [] {
    uimntitl("ONE");
    uimnlast("Exit");
    uimenu(0);
    say("back");
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "back");

  // Ten entries fill the table but for the closing one.
  uimntitl("FULL");
  for (int i = 0; i < MENUROOM - 1; i++) EXPECT_EQ(uimnadd("entry", rtn0), 0);
  EXPECT_EQ(uimnadd("one too many", rtn0), -1);
  EXPECT_EQ(uimnlast("Exit"), 0);
  EXPECT_EQ(uimnlast("Exit again"), -1);
  EXPECT_EQ(uimnu.count, MENUROOM);
  EXPECT_STREQ(uimnu.ent[MENUROOM - 1].text, "Exit");
  uimntitl("AGAIN");  // the title empties the table
  EXPECT_EQ(uimnu.count, 0);
}

// ---- option selector ---------------------------------------------------------

struct Selcase {
  int nopts;      // the first two or all three of YES, NO, ASK
  int16_t index;
  const char* keys;
  int key;        // the ending key
  int16_t after;  // the index after
};

TEST_F(Optmenu, SelectorSteps) {
  const Selcase cases[] = {
      {2, 1, "<Space><Ret>", 13, 0},             // NO, then YES
      {2, 1, "<Space><Bksp><Ret>", 13, 1},       // and back to NO
      {2, 0, "<Bksp><Ret>", 13, 1},              // back past the first wraps
      {2, 1, "<Space><Space><Ret>", 13, 1},      // forward past the last wraps
      {2, 0, "<Esc>", 27, 0},
      {2, 0, "<Space><Up>", 328, 1},             // an arrow ends it on the option shown
      {2, 1, "<F1>", 256 + 0x3B, 1},
      {2, 0, "x<Tab><Space><Ret>", 13, 1},       // other keys ring the bell
      {2, 5, "<Ret>", 13, 1},                    // an index outside the list wraps into it
      {2, -1, "<Ret>", 13, 1},
      {3, 0, "<Bksp><Ret>", 13, 2},
      {3, 1, "<Bksp><Bksp><Ret>", 13, 2},
      {3, 2, "<Space><Ret>", 13, 0},
      {3, 0, "<Space><Space><Bksp><Ret>", 13, 1},
  };
  for (const Selcase& c : cases) {
    SCOPED_TRACE(c.keys);
    int16_t index = c.index;
    int nopts = c.nopts;
    Scripted r = scripted(c.keys, [index, nopts] {
      int16_t i = index;
      uiopadd("YES");
      uiopadd("NO ");
      if (nopts == 3) uiopadd("ASK");
      tssetcur(10, 5);
      int k = uiselect("Answer: ", "", "%-3s", &i);
      int16_t row, col;
      tsgetcur(&row, &col);
      say(std::to_string(k) + " " + std::to_string(i) + " " + std::to_string(optlist.count) + " " +
          std::to_string(row) + "," + std::to_string(col));
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(c.key) + " " + std::to_string(c.after) + " 0 10,13");
    EXPECT_EQ(r.screen.row(10), std::string("     Answer: ") + (c.after == 0 ? "YES" : c.after == 1 ? "NO" : "ASK"));
    EXPECT_TRUE(r.screen.attrs(10, 0, 80, A_NORMAL));
  }
}

TEST_F(Optmenu, SelectorWhileChoosing) {
  // The noun line at 15 - 6 / 2 = 12; the field in the edit attribute, as
  // wide as the option first shown.
  Scripted r = scripted("<Space>", [] {
    int16_t i = 1;
    uiopadd("YES");
    uiopadd("NO ");
    tssetcur(10, 5);
    return uiselect("Answer: ", "option", "%-3s", &i);
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.row(10), "     Answer: YES");
  EXPECT_TRUE(r.screen.attrs(10, 13, 3, A_EDIT));
  EXPECT_TRUE(r.screen.attrs(10, 16, 64, A_NORMAL));
  EXPECT_EQ(r.screen.row(24), std::string(12, ' ') + "Press:  [SPACE] for the next option; [RETURN] to accept");
  EXPECT_TRUE(r.screen.attrs(24, 12, 8, A_NORMAL));
  EXPECT_TRUE(r.screen.attrs(24, 20, 7, A_KEY));
  EXPECT_TRUE(r.screen.attrs(24, 27, 22, A_NORMAL));
  EXPECT_TRUE(r.screen.attrs(24, 49, 8, A_KEY));
  EXPECT_TRUE(r.screen.attrs(24, 57, 10, A_NORMAL));

  // A shorter option under a fixed-width format overwrites a longer one.
  r = scripted("<Space><Ret>", [] {
    int16_t i = 0;
    uiopadd("THREE");
    uiopadd("ONE");
    tssetcur(4, 0);
    uiselect("", "option", "%-5s", &i);
    return i == 1 ? 0 : 9;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.screen.text(4, 0, 6), "ONE   ");
  EXPECT_EQ(r.screen.row(24), "");  // the noun line is cleared at the end
}

TEST_F(Optmenu, SelectorWithoutOptionsAndFullList) {
  // A second selection without adding again: refused at once, nothing drawn.
  Scripted r = scripted("<Ret>", [] {
    int16_t i = 0;
    uiopadd("YES");
    uiopadd("NO ");
    tssetcur(3, 0);
    int k1 = uiselect("First: ", "", "%-3s", &i);
    tssetcur(4, 0);
    int16_t j = 7;
    int k2 = uiselect("Second: ", "", "%-3s", &j);
    say(std::to_string(k1) + " " + std::to_string(k2) + " " + std::to_string(j));
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "13 27 7");
  EXPECT_EQ(r.screen.row(4), "");

  // The list's room: every option beyond it is refused.
  optlist.count = 0;
  for (int n = 0; n < OPTROOM; n++) EXPECT_EQ(uiopadd("opt"), 0);
  EXPECT_EQ(uiopadd("one too many"), -1);
  EXPECT_EQ(optlist.count, OPTROOM);
  optlist.count = 0;
}

}  // namespace

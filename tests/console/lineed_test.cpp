// The line editor and the fields over it, driven by key scripts: the value
// and key each edit ends with, the screen after it, and the screen in the
// middle of an edit (the script runs out there and the dump shows it).
// Expected rows are written out by hand from the layout rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/screen/fields.h"
#include "tests/console/fieldfix.h"

using namespace fieldtest;

namespace {

struct Lineed : FieldTest {};

std::string pad(const std::string& s, size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); }

// ---- text field --------------------------------------------------------------

struct Textcase {
  const char* keys;   // the script
  const char* value;  // value after the edit
  int key;            // key that ended it
  const char* typed;  // what the edit buffer holds after it
};

// The field "Name: " at row 5, column 0, "%-10s", showing OLD.
int textfield(const char* noun) {
  char value[11] = "OLD";
  tssetcur(5, 0);
  int k = uifield("Name: ", noun, "%-10s", value);
  say("key=" + std::to_string(k) + " value=[" + value + "] buf=[" + uiedbuf + "]");
  return 0;
}

TEST_F(Lineed, TextFieldKeys) {
  const Textcase cases[] = {
      {"new<Ret>", "new", 13, "new"},
      {"ab<Bksp>c<Ret>", "ac", 13, "ac"},
      {"ab<Bksp><Bksp><Ret>", "OLD", 13, ""},    // back to the original text
      {"ab<Bksp><Bksp>x<Ret>", "x", 13, "x"},   // the field blanks again
      {"<Bksp><Ret>", "OLD", 13, ""},
      {"1<Esc><Esc>", "OLD", 27, ""},            // first Esc drops the typing
      {"1<Esc>2<Ret>", "2", 13, "2"},
      {"<Esc>", "OLD", 27, ""},
      {"ab<Up>", "ab", 328, "ab"},               // an arrow still stores the text
      {"<Down>", "OLD", 336, ""},
      {"z<F1>", "z", 256 + 0x3B, "z"},
      {"abcdefghijkl<Ret>", "abcdefghij", 13, "abcdefghij"},  // full: the rest dropped
      {"a^b<Ret>", "a^b", 13, "a^b"},            // a caret is a character like others
      {"<Tab><C-A>x<Ret>", "x", 13, "x"},        // control keys do nothing
  };
  for (const Textcase& c : cases) {
    SCOPED_TRACE(c.keys);
    Scripted r = scripted(c.keys, [] { return textfield(""); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "key=" + std::to_string(c.key) + " value=[" + c.value + "] buf=[" + c.typed + "]");
    // The value shown again after the label, back in the normal attribute.
    EXPECT_EQ(r.screen.text(5, 0, 16), "Name: " + pad(c.value, 10));
    EXPECT_TRUE(r.screen.attrs(5, 0, 80, A_NORMAL));
  }
}

struct Midcase {
  const char* keys;   // the script, which runs out in the middle of the edit
  const char* shown;  // the field's ten cells then
};

TEST_F(Lineed, TextFieldWhileEditing) {
  const Midcase cases[] = {
      {"", "OLD       "},
      {"ab", "ab        "},           // the first key blanked the whole field
      {"ab<Bksp>", "a         "},     // Backspace blanks one cell
      {"ab<Bksp><Bksp>", "OLD       "},  // nothing typed: the text shows again
      {"ab<Bksp><Bksp>q", "q         "},
      {"1<Esc>", "OLD       "},
      {"a^b", "a^b       "},          // no switch of the highlight at the caret
      {"abcdefghijk", "abcdefghij"},  // the eleventh key rang the bell and was dropped
  };
  for (const Midcase& c : cases) {
    SCOPED_TRACE(c.keys);
    Scripted r = scripted(c.keys, [] { return textfield(""); });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.screen.text(5, 0, 17), std::string("Name: ") + c.shown + " ");
    EXPECT_TRUE(r.screen.attrs(5, 0, 6, A_NORMAL));
    EXPECT_TRUE(r.screen.attrs(5, 6, 10, A_EDIT));  // the whole field, typed or not
    EXPECT_TRUE(r.screen.attrs(5, 16, 64, A_NORMAL));
  }
}

TEST_F(Lineed, NounLineOnTheLastRowWhileEditing) {
  // Column 21 - 4 / 2 = 19.
  Scripted r = scripted("x", [] { return textfield("name"); });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.row(24), std::string(19, ' ') + "Enter the name; Press:  [RETURN] to accept");
  EXPECT_TRUE(r.screen.attrs(24, 19, 10, A_NORMAL));
  EXPECT_TRUE(r.screen.attrs(24, 29, 4, A_KEY));
  EXPECT_TRUE(r.screen.attrs(24, 33, 10, A_NORMAL));
  EXPECT_TRUE(r.screen.attrs(24, 43, 8, A_KEY));
  EXPECT_TRUE(r.screen.attrs(24, 51, 10, A_NORMAL));

  // Cleared when the field ends.
  r = scripted("x<Ret>", [] { return textfield("name"); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.screen.row(24), "");
}

TEST_F(Lineed, TypedTextIsCutToTheCallersArray) {
  // A caller whose array is narrower than its formatted field.
  Scripted r = scripted("abcdefghij<Ret>", [] {
    char value[5] = "OLD";
    tssetcur(2, 0);
    int k = uifield("", "", "%-10s", value, sizeof value);
    say(std::string(value) + " " + std::to_string(k));
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "abcd 13");
  // A format wider than the edit buffer is cut to its 81 cells.
  r = scripted("<Ret>", [] {
    char value[4] = "A";
    tssetcur(3, 0);
    int k = uifield("", "", "%-200s", value);
    say(std::to_string(k) + " " + std::to_string(std::strlen(value)));
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "13 1");
  EXPECT_EQ(r.screen.text(3, 0, 2), "A ");
}

// ---- real field --------------------------------------------------------------

struct Numcase {
  const char* keys;
  double low, high;
  const char* value;  // value after the field, printed with %g
  int key;
};

TEST_F(Lineed, RealField) {
  const Numcase cases[] = {
      {"3<Ret>", 0, 100, "3", 13},
      {"x<Ret>", 0, 100, "12.5", 13},        // no number: the value stays
      {"<Esc>", 0, 100, "12.5", 27},
      {"11<Ret>5<Ret>", 0, 10, "5", 13},     // out of range: edited again
      {"11<Ret><Esc>", 0, 10, "12.5", 27},
      {"10<Ret>", 0, 10, "10", 13},          // the bounds are inclusive
      {"-0.5<Ret>0<Ret>", 0, 10, "0", 13},
      {"2.5<Up>", 0, 10, "2.5", 328},
      {"5<Bksp><Ret>", 0, 10, "12.5", 13},   // back to the original: nothing typed
      {"5<Bksp>7<Ret>", 0, 10, "7", 13},
      {"1^<Ret>", 0, 10, "1", 13},           // the number read stops at the caret
      {"3<Ret><Esc>", 5, 1, "12.5", 27},     // low above high accepts nothing
  };
  for (const Numcase& c : cases) {
    SCOPED_TRACE(c.keys);
    double low = c.low, high = c.high;
    Scripted r = scripted(c.keys, [low, high] {
      float v = 12.5f;
      tssetcur(5, 0);
      int k = uireal("Width: ", "", "%f", low, high, &v);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g %d", double(v), k);
      say(buf);
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.value) + " " + std::to_string(c.key));
    char shown[32];
    std::snprintf(shown, sizeof shown, "Width: %f", std::strtod(c.value, nullptr));
    EXPECT_EQ(r.screen.row(5), shown);
    EXPECT_TRUE(r.screen.attrs(5, 0, 80, A_NORMAL));  // the field is lit only while edited
    EXPECT_EQ(r.screen.row(23), "");  // the range message row is cleared
    EXPECT_TRUE(r.screen.attrs(23, 0, 80, A_NORMAL));
  }
}

TEST_F(Lineed, RealFieldRangeMessage) {
  // 12.5 shown; "3" blanks the whole field first.
  Scripted r = scripted("3", [] {
    float v = 12.5f;
    tssetcur(5, 0);
    return uireal("Width: ", "", "%f", 0.0, 10.0, &v);
  });
  EXPECT_EQ(r.screen.text(5, 0, 17), "Width: 3         ");

  // "11": the message at column 39 - 49 / 2 = 15 in the title attribute, and
  // the field edited again over the stored value.
  r = scripted("11<Ret>", [] {
    float v = 12.5f;
    tssetcur(5, 0);
    return uireal("Width: ", "width", "%f", 0.0, 10.0, &v);
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.row(23), std::string(15, ' ') + "The number must be between 0.000000 and 10.000000");
  EXPECT_TRUE(r.screen.attrs(23, 0, 80, A_TITLE));
  EXPECT_EQ(r.screen.text(5, 0, 16), "Width: 12.500000");
  EXPECT_TRUE(r.screen.attrs(5, 7, 9, A_EDIT));
  EXPECT_EQ(r.screen.row(24), std::string(19, ' ') + "Enter the width; Press:  [RETURN] to accept");

  // The bounds' first words under a padded format.
  r = scripted("20<Ret>", [] {
    float v = 1.0f;
    tssetcur(5, 0);
    return uireal("", "", "%9.2f", -1.5, 9.25, &v);
  });
  std::string msg = "The number must be between -1.50 and 9.25";
  EXPECT_EQ(r.screen.row(23), std::string(size_t(39 - int(msg.size()) / 2), ' ') + msg);
}

// ---- integer field -----------------------------------------------------------

TEST_F(Lineed, IntegerFieldReadsWide) {
  const Numcase cases[] = {
      {"4464<Ret>", 0, 5000, "4464", 13},
      {"70000<Ret><Esc>", 0, 5000, "7", 27},   // 70000 is not taken as 4464
      {"70000<Ret>12<Ret>", 0, 5000, "12", 13},
      {"-5<Ret><Esc>", 0, 5000, "7", 27},
      {"+<Ret>", 0, 5000, "7", 13},             // no number: the value stays
      {"12ab<Ret>", 0, 5000, "12", 13},
      {"5000<Ret>", 0, 5000, "5000", 13},
      {"32768<Ret><Esc>", -32768, 32767, "7", 27},
      {"-32768<Ret>", -32768, 32767, "-32768", 13},
      {"<Down>", 0, 5000, "7", 336},
      {"9<Bksp><Bksp><Ret>", 0, 5000, "7", 13},
      {"9<Esc><Esc>", 0, 5000, "7", 27},
  };
  for (const Numcase& c : cases) {
    SCOPED_TRACE(c.keys);
    int16_t low = int16_t(c.low), high = int16_t(c.high);
    Scripted r = scripted(c.keys, [low, high] {
      int16_t v = 7;
      tssetcur(6, 0);
      int k = uiint("Count: ", "", "%-6d", low, high, &v);
      say(std::to_string(v) + " " + std::to_string(k));
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.value) + " " + std::to_string(c.key));
    EXPECT_EQ(r.screen.row(6), std::string("Count: ") + c.value);
    EXPECT_TRUE(r.screen.attrs(6, 0, 80, A_NORMAL));
    EXPECT_EQ(r.screen.row(23), "");
  }
}

TEST_F(Lineed, IntegerFieldRangeMessage) {
  // Column 40 - 37 / 2 = 22; the padded bounds give their first words.
  Scripted r = scripted("70000<Ret>", [] {
    int16_t v = 7;
    tssetcur(6, 0);
    return uiint("Count: ", "", "%-6d", 0, 5000, &v);
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.row(23), std::string(22, ' ') + "The number must be between 0 and 5000");
  EXPECT_TRUE(r.screen.attrs(23, 0, 80, A_TITLE));
  EXPECT_EQ(r.screen.text(6, 0, 14), "Count: 7      ");
  EXPECT_TRUE(r.screen.attrs(6, 7, 6, A_EDIT));

  // A number far beyond any integer width is out of range too.
  r = scripted("999999999999999999999999<Ret><Esc>", [] {
    int16_t v = 7;
    tssetcur(6, 0);
    int k = uiint("", "", "%-30d", -32768, 32767, &v);
    say(std::to_string(v) + " " + std::to_string(k));
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "7 27");
}

// ---- file-name field ---------------------------------------------------------

struct Fncase {
  const char* initial;  // the name before
  const char* keys;
  int result;
  const char* name;     // the name after
  const char* shown;    // row 5 after the label
};

const char* const FNLABEL = "Board file : ";  // 13 characters

TEST_F(Lineed, FileNameField) {
  const Fncase cases[] = {
      {"<Filename>", "<Ret>", -2, "<Filename>.PCB", "<Filename>.PCB"},
      {"<Filename>", "board<Ret>", 0, "BOARD.PCB", "BOARD.PCB"},
      {"<Filename>", "<Esc>", -1, "", ""},
      {"<Filename>", "x<Esc><Esc>", -1, "", ""},
      {"<Filename>", " x<Ret><Ret>", -2, "<Filename>.PCB", "<Filename>.PCB"},  // blank: restored
      {"<Filename>", " x<Ret>new<Ret>", 0, "NEW.PCB", "NEW.PCB"},
      {"BOARD.DRC", "<Ret>", -2, "BOARD.PCB", "BOARD.PCB"},  // forced on a real name
      {"BOARD.DRC", "other.brd<Ret>", 0, "OTHER.BRD", "OTHER.BRD"},
      {"BOARD", "BOARD.PCB<Ret>", -2, "BOARD.PCB", "BOARD.PCB"},
      {"x", "..\\sub.d\\brd<Ret>", 0, "..\\SUB.D\\BRD.PCB", "..\\SUB.D\\BRD.PCB"},
      {"<Filename>", "ab<Down>", 336, "ab", "ab"},     // as typed, no extension
      {"<Filename>", "<Up>", 328, "<Filename>.PCB", "<Filename>.PCB"},
      {"<Filename>", "ab<Bksp><Bksp><Ret>", -2, "<Filename>.PCB", "<Filename>.PCB"},
      {"<Filename>", "a^b<Ret>", 0, "A^B.PCB", "A^B.PCB"},
  };
  for (const Fncase& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " " + c.keys);
    std::string initial = c.initial;
    Scripted r = scripted(c.keys, [initial] {
      char name[48];
      std::snprintf(name, sizeof name, "%s", initial.c_str());
      tssetcur(22, 0);
      tsputstr("second message row text");
      tssetcur(23, 0);
      tsputstr("third message row text!");
      tssetcur(5, 0);
      int res = uifname(FNLABEL, name, ".PCB", "filename", "accept", "exit");
      int16_t row, col;
      tsgetcur(&row, &col);
      say(std::to_string(res) + " [" + name + "] " + std::to_string(row) + "," + std::to_string(col));
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(c.result) + " [" + c.name + "] 6,0");
    std::string row5 = std::string(FNLABEL) + c.shown;
    row5.erase(row5.find_last_not_of(' ') + 1);
    EXPECT_EQ(r.screen.row(5), row5);
    EXPECT_TRUE(r.screen.attrs(5, 0, 80, A_NORMAL));
    // Message rows cleared from column 17, the prompt row cleared.
    EXPECT_EQ(r.screen.row(22), "second message ro");
    EXPECT_EQ(r.screen.row(23), "third message row");
    EXPECT_EQ(r.screen.row(24), "");
  }
}

TEST_F(Lineed, FileNameFieldWhileEditing) {
  Scripted r = scripted("", [] {
    char name[48] = "<Filename>";
    tssetcur(5, 0);
    return uifname(FNLABEL, name, ".PCB", "filename", "accept", "exit");
  });
  EXPECT_EQ(r.status, 3);
  // The placeholder with the extension added, in a 40-cell field.
  EXPECT_EQ(r.screen.text(5, 0, 54), std::string(FNLABEL) + pad("<Filename>.PCB", 40) + " ");
  EXPECT_TRUE(r.screen.attrs(5, 13, 40, A_EDIT));
  // The common prompt line, 60 characters at column 10.
  EXPECT_EQ(r.screen.row(24), std::string(10, ' ') + "Enter the filename; Press [Return] to accept; [Esc] to exit.");
  EXPECT_TRUE(r.screen.attrs(24, 20, 8, A_KEY));
  EXPECT_TRUE(r.screen.attrs(24, 36, 8, A_KEY));
  EXPECT_TRUE(r.screen.attrs(24, 56, 5, A_KEY));

  // A name that begins with a blank: the previous name is back in the field.
  r = scripted("  <Ret>", [] {
    char name[48] = "BOARD.PCB";
    tssetcur(5, 0);
    return uifname(FNLABEL, name, ".PCB", "filename", "accept", "exit");
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.screen.text(5, 13, 10), "BOARD.PCB ");
  EXPECT_TRUE(r.screen.attrs(5, 13, 40, A_EDIT));
}

// ---- extensions --------------------------------------------------------------

struct Extcase {
  const char* name;
  const char* set;  // after uisetext(".PCB")
  const char* add;  // after uiaddext(".PCB")
};

TEST_F(Lineed, ExtensionsSkipPairsOfDotsAndDirectories) {
  const Extcase cases[] = {
      {"..\\DIR\\BOARD", "..\\DIR\\BOARD.PCB", "..\\DIR\\BOARD.PCB"},
      {"BOARD.DRC", "BOARD.PCB", "BOARD.DRC"},
      {"BOARD.PCB", "BOARD.PCB", "BOARD.PCB"},
      {"board.pcb", "board.PCB", "board.pcb"},  // compared exactly
      {".\\A", ".\\A.PCB", ".\\A.PCB"},          // a directory's dot is no extension
      {"V1.2\\A", "V1.2\\A.PCB", "V1.2\\A.PCB"},
      {"../up/a.b", "../up/a.PCB", "../up/a.b"},
      {"A..B", "A..B.PCB", "A..B.PCB"},          // a pair of dots is passed over
      {"<Filename>", "<Filename>.PCB", "<Filename>.PCB"},
      {"", ".PCB", ".PCB"},
  };
  for (const Extcase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = c.name, a = c.name;
    EXPECT_EQ(uisetext(s, ".PCB"), 0);
    EXPECT_EQ(uiaddext(a, ".PCB"), 0);
    EXPECT_EQ(s, c.set);
    EXPECT_EQ(a, c.add);
  }
  // Only the component's first 40 characters are searched.
  std::string longname = std::string(40, 'A') + ".TXT";
  uisetext(longname, ".PCB");
  EXPECT_EQ(longname, std::string(40, 'A') + ".TXT.PCB");
  // A caller's buffer: the result fits, or the name stays as it was.
  char small[9] = "BOARD";
  EXPECT_EQ(uiaddext(small, sizeof small, ".PCB"), -1);
  EXPECT_STREQ(small, "BOARD");
  char room[10] = "BOARD";
  EXPECT_EQ(uiaddext(room, sizeof room, ".PCB"), 0);
  EXPECT_STREQ(room, "BOARD.PCB");
  EXPECT_EQ(uisetext(room, sizeof room, ".X"), 0);
  EXPECT_STREQ(room, "BOARD.X");
}

// ---- TESKAMUN's key reader ---------------------------------------------------

TEST_F(Lineed, BiosKeyCodes) {
  struct Bcase {
    uint16_t bios;  // scan code << 8 | character
    int shift;      // BIOS shift flags
    int code;
  };
  const Bcase cases[] = {
      {0x1E41, 0x02, 0x8041},          // Shift+A
      {0x1E41, 0x01, 0x8041},          // with the right Shift
      {0x1E61, 0x00, 'a'},
      {0x372A, 0x00, 0x22A},           // keypad '*'
      {0x4A2D, 0x00, 0x22D},           // keypad '-'
      {0x4E2B, 0x00, 0x22B},           // keypad '+'
      {0x092A, 0x02, 0x802A},          // Shift+8 gives '*', not the keypad's
      {0x0C2D, 0x00, '-'},
      {0x011B, 0x02, 0x801B},          // Shift+Esc is not 27
      {0x011B, 0x00, 27},
      {0x3B00, 0x00, 0x13B},           // F1
      {0x1E01, 0x04, 0x4001},          // Ctrl+A
      {0x1E00, 0x08, 0x2000 + 0x11E},  // Alt+A
      {0x4800, 0x03, 0x8000 + 0x148},  // both Shifts count once
      {0x372A, 0x0C, 0x622A},          // Ctrl+Alt on the keypad '*'
  };
  for (const Bcase& c : cases) {
    SCOPED_TRACE(c.bios);
    EXPECT_EQ(uibiomap(c.bios, c.shift), c.code);
  }

  // From a key script: Shift is held for a capital, Ctrl for a control key.
  pftestkeys("A<F1><Esc>a<C-Left><C-B><Ret>");
  EXPECT_EQ(uipollkb(), 0x8041);
  EXPECT_EQ(uibiosky(), 0x13B);
  EXPECT_EQ(uipollkb(), 27);
  EXPECT_EQ(uipollkb(), 'a');
  EXPECT_EQ(uipollkb(), 0x4000 + 256 + 0x73);
  EXPECT_EQ(uipollkb(), 0x4002);
  EXPECT_EQ(uipollkb(), 13);
  EXPECT_EQ(uipollkb(), 0);  // nothing waits
}

TEST_F(Lineed, BiosKeyReaderOnKeypadAltAndShiftEscFromAScript) {
  // The keys TESKAMUN tells apart only through the BIOS, typed in a key
  // script: the BIOS reader gives their own codes, DOS console input the
  // plain characters (and Alt as an extended key).
  const char* keys = "<KP*><KP-><KP+><A-x><A-Q><A-1><A-0><S-Esc>*-+<Esc>";
  Scripted r = scripted(keys, [] {
    std::string got;
    for (int i = 0; i < 11; i++) {
      char b[16];
      std::snprintf(b, sizeof b, "%X ", unsigned(i % 2 ? uipollkb() : uibiosky()));
      got += b;
    }
    say(got);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  // The typed '*' and '+' need Shift on the main keyboard; '-' does not.
  EXPECT_EQ(r.out, "22A 22D 22B 212D 2110 2178 2181 801B 802A 2D 802B ");
  EXPECT_NE(0x801B, KEY_ESC);

  r = scripted(keys, [] {
    std::string got;
    for (int i = 0; i < 11; i++) got += std::to_string(uigetkey()) + " ";
    say(got);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "42 45 43 301 272 376 385 27 42 45 43 ");

  // A name beyond the letters and digits is no key: the script is refused.
  r = scripted("<A-%>", [] { return uibiosky() == 0 ? 0 : 9; });
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("unknown key name <A-%>"), std::string::npos);
}

// ---- prompt lines and rows ---------------------------------------------------

// A line written with carets around the key-attribute pieces: the text the
// row must show and the attribute of each of its cells.
struct Marked {
  std::string text;
  std::vector<int> attr;
};
Marked marked(const std::string& s) {
  Marked m;
  bool key = false;
  for (char c : s) {
    if (c == '^') {
      key = !key;
      continue;
    }
    m.text += c;
    m.attr.push_back(key ? A_KEY : A_NORMAL);
  }
  return m;
}

// Checks a screen row against a caret-marked line centred on it.
void centredrow(int row, const std::string& line) {
  Marked m = marked(line);
  const Pfscreen* s = pfscreen();
  int col = (80 - int(m.text.size())) / 2;
  std::string got(reinterpret_cast<const char*>(s->ch[row]), 80);
  EXPECT_EQ(got, std::string(size_t(col), ' ') + m.text + std::string(80 - col - m.text.size(), ' '));
  for (int c = 0; c < 80; c++) {
    int want = c >= col && c < col + int(m.text.size()) ? m.attr[size_t(c - col)] : A_NORMAL;
    EXPECT_EQ(s->at[row][c], want) << "column " << c;
  }
}

struct Prompts : Lineed {
  void SetUp() override {
    Lineed::SetUp();
    auto [st, out] = watch([] { dvtxtini(); });
    ASSERT_EQ(st, -1) << out;
  }
};

TEST_F(Prompts, CommonPromptLine) {
  struct Pcase {
    const char* ret;
    const char* esc;
    const char* line;
  };
  const Pcase cases[] = {
      {"", "", "Enter the ^filename^."},
      {"accept", "", "Enter the ^filename^; Press ^[Return]^ to accept."},
      {nullptr, "exit", "Enter the ^filename^; Press ^[Esc]^ to exit."},
      {"exit", "exit", "Enter the ^filename^; Press ^[Return]^ or ^[Esc]^ to exit."},
      {"accept", "exit", "Enter the ^filename^; Press ^[Return]^ to accept; ^[Esc]^ to exit."},
  };
  for (const Pcase& c : cases) {
    SCOPED_TRACE(c.line);
    tssetcur(24, 0);
    tsputstr("old text on the last row");
    tssetcur(7, 33);
    uiprompt("filename", c.ret, c.esc);
    centredrow(24, c.line);
    int16_t row, col;
    tsgetcur(&row, &col);
    EXPECT_EQ(row, 7);  // the cursor is put back
    EXPECT_EQ(col, 33);
  }
}

TEST_F(Prompts, ArrowPromptLineAndSelectorHelp) {
  uiprmptx("tool", "accept", "exit");
  centredrow(24, "Enter the ^tool^; Press ^[\x18 \x19 \x1A \x1B] or [RETURN]^ to accept; ^[ESC]^ to exit.");
  uiprmptx("tool", "exit", "exit");
  centredrow(24, "Enter the ^tool^; Press ^[RETURN]^ or ^[ESC]^ to exit.");
  uiprmptx("tool", "accept", "");
  centredrow(24, "Enter the ^tool^; Press ^[RETURN]^ to accept.");

  tssetcur(5, 6);
  uiselhlp(1, "hole", "accept", "exit");
  centredrow(23, "Press ^[SPACE]^ for next ^hole^;");
  centredrow(24, "Press ^[\x18 \x19] or [RETURN]^ to accept; ^[ESC]^ to exit.");
  uiselhlp(2, "hole", "accept", "exit");
  centredrow(23, "");
  centredrow(24, "Enter the ^hole^; Press ^[\x18 \x19] or [RETURN]^ to accept; ^[ESC]^ to exit.");
  int16_t row, col;
  tsgetcur(&row, &col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 6);
}

TEST_F(Prompts, TitleRowAndRowWriters) {
  tssetcur(10, 0);
  tsputstr("left over");
  uititle("BRESKAN", "4.00");
  const Pfscreen* s = pfscreen();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[0]), 80),
            std::string(30, ' ') + "BRESKAN version 4.00" + std::string(30, ' '));
  EXPECT_EQ(s->at[0][30], A_TITLE);
  EXPECT_EQ(s->at[0][49], A_TITLE);
  EXPECT_EQ(s->ch[10][0], ' ');
  EXPECT_EQ(s->attr, A_NORMAL);
  uititle("BRESKAN", "");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[0]) + 36, 8), "BRESKAN ");

  for (int r : {21, 22, 23}) {
    tssetcur(int16_t(r), 0);
    tsputstr(std::string(80, 'z').c_str());
  }
  uiputr2("third");
  uiputr3("second");
  uiputat(21, 70, "x");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[23]), 80), std::string(17, 'z') + pad("third", 63));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[22]), 80), std::string(17, 'z') + pad("second", 63));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->ch[21]), 80), std::string(70, 'z') + pad("x", 10));
}

TEST_F(Prompts, AttributesAreMadeAtScreenStart) {
  EXPECT_EQ(uiattr.edit, A_EDIT);
  EXPECT_EQ(uiattr.normal, A_NORMAL);
  EXPECT_EQ(uiattr.key, A_KEY);
  EXPECT_EQ(uiattr.title, A_TITLE);
}

}  // namespace

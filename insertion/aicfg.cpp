// TESKAMUN's settings: TESKAMUN.CFG in its three forms, the configuration
// screen with its 13-field editor and the save question, and the attribute
// keywords of a run with their values on a component.
//
// TESKAMUN.CFG is read as blank-separated words. A word longer than its
// setting's field (79 characters, 2 for the three letters) makes the file
// an error like a missing word: the defaults stay. The file is written to a
// temporary name first and put in place only when every write went through.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "console/driver/gateway.h"
#include "console/report/report.h"
#include "console/screen/fields.h"
#include "console/screen/optmenu.h"
#include "console/sys/sys.h"
#include "platform/screen.h"
#include "boarddb/query.h"
#include "insertion/teskamun.h"

// These routines share two globals: aicfg, the settings as texts, and aikeys, the keywords made
// from them. airdcfg fills aicfg, aiconfig shows it, edits it in place and may write it back, and
// aikeywds then parses its key texts into aikeys, whose values aigetatr looks up on one component
// at a time. An unused setting is held as ".", because the file is read as blank-separated words
// and an empty text would shift every later setting by one place. A path or library ending in ';',
// or a keyword ending in '+', goes on in the next field.
Aisetup aicfg;
std::vector<Aikeywd> aikeys;

namespace {

const char* const kCfgName = "TESKAMUN.CFG";
const char* const kCfgTemp = "TESKAMUN.$$C";

template <size_t N>
void aiset(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

// One blank-separated word of the stream (scanf's "%s"): false at the end.
// *fits is false when the word is longer than max characters or holds a NUL.
bool aiword(Pfile* f, std::string* word, size_t max, bool* fits) {
  word->clear();
  *fits = true;
  int c;
  while ((c = pfgetc(f)) != -1 && (c == ' ' || (c >= '\t' && c <= '\r'))) {
  }
  if (c == -1) return false;
  do {
    if (c == 0) *fits = false;
    // An overlong word is still read to its end, so the stream stands past it and only *fits tells
    // of the loss.
    if (word->size() < max) *word += static_cast<char>(c);
    else *fits = false;
  } while ((c = pfgetc(f)) != -1 && !(c == ' ' || (c >= '\t' && c <= '\r')));
  return true;
}

// Reads n words into the fields; false when fewer were there or one did not fit.
bool aiwords(Pfile* f, char* const* fields, const size_t* sizes, int n) {
  for (int i = 0; i < n; i++) {
    std::string w;
    bool fits;
    // One less than the field size leaves room for the closing NUL: 79 characters for a field of
    // 80, 2 for a field of 3.
    if (!aiword(f, &w, sizes[i] - 1, &fits) || !fits) return false;
    std::snprintf(fields[i], sizes[i], "%s", w.c_str());
  }
  return true;
}

// The first word picks the form. Without the heading word there are nine settings and no format;
// with it there are ten, and the version word "400" adds the three library names. What a form
// lacks keeps the value aicfg already had, so the defaults must be set before the call. A false
// return may leave some fields overwritten.
bool aicfgrd(Pfile* f) {
  const int c0 = pfgetc(f);
  if (c0 == -1 || c0 == 0) return false;
  if (pffseek(f, 0, 0) != 0) return false;
  std::string w1, w2;
  bool fit1, fit2;
  const bool got1 = aiword(f, &w1, 80, &fit1);
  const bool got2 = got1 && aiword(f, &w2, 80, &fit2);
  Aisetup& s = aicfg;
  if (!got1 || w1 != "TESKAMUN-CFG") {
    // Without a heading the first word is already the first path, so reading starts again from the
    // beginning.
    if (pffseek(f, 0, 0) != 0) return false;
    char* fl[9] = {s.dir[0], s.dir[1], s.dir[2], s.xyloc, s.extents, s.key[0], s.key[1], s.key[2], s.key[3]};
    const size_t sz[9] = {80, 80, 80, 3, 3, 80, 80, 80, 80};
    return aiwords(f, fl, sz, 9);
  }
  if (!got2) return false;
  char* fl[10] = {s.dir[0], s.dir[1], s.dir[2], s.xyloc, s.extents, s.format,
                  s.key[0], s.key[1], s.key[2], s.key[3]};
  const size_t sz[10] = {80, 80, 80, 3, 3, 3, 80, 80, 80, 80};
  if (!aiwords(f, fl, sz, 10)) return false;
  if (w2 == "400") {
    char* lb[3] = {s.lib[0], s.lib[1], s.lib[2]};
    const size_t lz[3] = {80, 80, 80};
    return aiwords(f, lb, lz, 3);
  }
  return true;
}

// ---- the configuration screen ----------------------------------------------

struct Aifield {
  char* value;       // the setting
  int16_t row, col;  // where it is edited
  const char* noun;  // key-help noun
  int group;         // 0 paths, 1 libraries, 2 keywords, -1 an option
};

// Indexed by field number: 0-2 paths, 3-5 libraries, 6-8 options, 9-12 keywords. The value
// pointers lead into aicfg, so an edit changes the live settings at once. aioffered, aitextfld and
// aioptfld rely on this numbering.
Aifield aifields[13];
int16_t aiopt[3];  // indices of the three option fields

// The rows and columns must agree with those aicfgscr draws at. The options stand at column 28
// because their labels start at column 8 and are 20 characters long.
void aifldtab() {
  Aisetup& s = aicfg;
  for (int i = 0; i < 3; i++) aifields[i] = {s.dir[i], int16_t(4 + i), 10, "path", 0};
  for (int i = 0; i < 3; i++) aifields[3 + i] = {s.lib[i], int16_t(8 + i), 10, "library name", 1};
  aifields[6] = {s.xyloc, 12, 28, "option", -1};
  aifields[7] = {s.extents, 13, 28, "option", -1};
  aifields[8] = {s.format, 14, 28, "option", -1};
  for (int i = 0; i < 4; i++)
    aifields[9 + i] = {s.key[i], int16_t(16 + i), 10, i == 0 ? "keyword or @filename" : "keyword", 2};
}

bool aiendswith(const char* text, char c) {
  const size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == c;
}

char aicontch(int group) { return group == 2 ? '+' : ';'; }

// The follow-on fields of a group open only when the field before ends in the group's continuation
// character: field 1 is offered after "LIBA;" but not after "LIBA". The first field of each group
// and the options are always offered.
bool aioffered(int field) {
  if (field == 1 || field == 2 || field == 4 || field == 5 || field >= 10)
    return aiendswith(aifields[field - 1].value, aicontch(aifields[field].group));
  return true;
}

// The letters stand in the order in which aioptfld adds its choices; the index is the only link
// between the two, so both must change together.
void aiputopt() {
  static const char* const xy[2] = {"C", "P"};
  static const char* const ex[2] = {"N", "Y"};
  static const char* const fm[3] = {"D", "E", "M"};
  aiset(aicfg.xyloc, xy[aiopt[0]]);
  aiset(aicfg.extents, ex[aiopt[1]]);
  aiset(aicfg.format, fm[aiopt[2]]);
}

int aitextfld(int field) {
  Aifield& f = aifields[field];
  tssetcur(f.row, f.col);
  // The placeholder is edited as an empty field. Field 0 is left out because its empty value is
  // stored as "Current".
  if (field != 0 && std::strcmp(f.value, ".") == 0) f.value[0] = 0;
  char value[80];
  aiset(value, f.value);
  const int key = uifield("", f.noun, "%-58s", value);
  if (f.group == 2) rptrim(value);
  char word[80] = {};
  // Only the first word is kept, since a blank inside a value would split it in two when the file
  // is read back: "MY LIB" becomes "MY".
  std::sscanf(value, "%79s", word);
  if (word[0]) {
    std::snprintf(f.value, 80, "%s", word);
  } else if (field == 0) {
    std::snprintf(f.value, 80, "%s", "Current");
  } else {
    std::snprintf(f.value, 80, "%s", ".");
    tssetcur(f.row, f.col);
    tsclreol();
  }
  if (word[0] || field == 0) {
    tssetcur(f.row, f.col);
    tsputstr(aifmt("%-58s", f.value).c_str());
  }
  // A value that does not continue ends its group, so the later fields are reset and wiped from
  // the screen. Changing field 0 from "A;" to "A" clears fields 1 and 2. This happens whichever
  // key ended the edit.
  if (!aiendswith(f.value, aicontch(f.group))) {
    const int last = f.group == 2 ? 12 : (f.group == 1 ? 5 : 2);
    for (int k = field + 1; k <= last; k++) {
      std::snprintf(aifields[k].value, 80, "%s", ".");
      tssetcur(aifields[k].row, 10);
      tsclreol();
    }
  }
  return key;
}

int aioptfld(int field) {
  Aifield& f = aifields[field];
  const char* fmt = "%3s";
  int16_t* idx = &aiopt[field - 6];
  if (field == 6) {
    uiopadd("CENTROID");
    uiopadd("PIN1    ");
    fmt = "%8s";
  } else if (field == 7) {
    uiopadd("NO ");
    uiopadd("YES");
  } else {
    uiopadd("DEFAULT");
    uiopadd("ENGLISH");
    uiopadd("METRIC ");
  }
  tssetcur(f.row, f.col);
  return uiselect("", "option", fmt, idx);
}

// The 13 settings compared as texts.
bool aicfgeq(const Aisetup& a, const Aisetup& b) {
  // Texts are compared rather than whole records, because bytes left behind a shorter text's NUL
  // would otherwise count as a change.
  for (int i = 0; i < 3; i++)
    if (std::strcmp(a.dir[i], b.dir[i]) != 0 || std::strcmp(a.lib[i], b.lib[i]) != 0) return false;
  for (int i = 0; i < 4; i++)
    if (std::strcmp(a.key[i], b.key[i]) != 0) return false;
  return std::strcmp(a.xyloc, b.xyloc) == 0 && std::strcmp(a.extents, b.extents) == 0 &&
         std::strcmp(a.format, b.format) == 0;
}

}  // namespace

void aidefcfg() {
  Aisetup& s = aicfg;
  aiset(s.dir[0], "Current");
  aiset(s.dir[1], ".");
  aiset(s.dir[2], ".");
  aiset(s.xyloc, "C");
  aiset(s.extents, "N");
  aiset(s.format, "D");
  for (auto& k : s.key) aiset(k, ".");
  for (auto& l : s.lib) aiset(l, ".");
}

int airdcfg() {
  // The defaults go in first: a missing file is no error and leaves them in force, and the shorter
  // file forms do not set every field.
  aidefcfg();
  Pfile* f = syfopen(kCfgName, "rt");
  if (!f) return 0;
  const bool ok = aicfgrd(f);
  syfclose(f);
  if (ok) return 0;
  if (aimsg("** Configuration file error; using default value", 0)) return -1;
  // The failed read may have filled some fields already, so all of them are set back.
  aidefcfg();
  return -99;
}

int aiwrcfg() {
  Pfile* f = syfopen(kCfgTemp, "wt");
  if (!f) return -99;
  const Aisetup& s = aicfg;
  pffprintf(f, "%s %s\n", "TESKAMUN-CFG", "400");
  pffprintf(f, "%s %s %s %s %s %s\n", s.dir[0], s.dir[1], s.dir[2], s.xyloc, s.extents, s.format);
  pffprintf(f, "%s %s %s %s\n", s.key[0], s.key[1], s.key[2], s.key[3]);
  pffprintf(f, "%s %s %s", s.lib[0], s.lib[1], s.lib[2]);
  // Buffered output may fail only when it is flushed, so the flush comes before the error test.
  const bool ok = pffflush(f) == 0 && pfferror(f) == 0;
  // The close stands first in the condition so that it runs even when a write has failed.
  if (syfclose(f) != 0 || !ok) {
    syunlink(kCfgTemp);
    return -99;
  }
  // One rename replaces the old file: the name never goes missing.
  if (pfreplace(kCfgTemp, kCfgName) != 0) {
    syunlink(kCfgTemp);
    return -99;
  }
  return 0;
}

void aicfgscr() {
  tsclrscr();
  tssetcur(0, 28);
  dvsetatr(0, 1, 6, 0);
  tsputstr(AIPROG);
  dvsetatr(0, 1, 7, 0);
  tsputstr(" Configuration");
  dvsetatr(0, 0, 7, 0);
  const Aisetup& s = aicfg;
  auto group = [](int16_t row, const char* label, const char (*vals)[80], int n) {
    uiputat(row, 8, label);
    for (int i = 0; i < n; i++)
      if (vals[i][0] && std::strcmp(vals[i], ".") != 0) uiputat(int16_t(row + 1 + i), 10, vals[i]);
  };
  group(3, "Directory Path    : ", s.dir, 3);
  group(7, "Library Name      : ", s.lib, 3);
  uiputat(12, 8, "X-Y Location      : ");
  tsputstr(std::strcmp(s.xyloc, "C") == 0 ? "CENTROID" : "PIN1");
  uiputat(13, 8, "Report Extents    : ");
  tsputstr(std::strcmp(s.extents, "N") == 0 ? "NO" : "YES");
  uiputat(14, 8, "Output Format     : ");
  tsputstr(std::strcmp(s.format, "E") == 0 ? "ENGLISH" : (std::strcmp(s.format, "M") == 0 ? "METRIC" : "DEFAULT"));
  group(15, "Attribute Keyword : ", s.key, 4);
}

int aicfgedt() {
  aifldtab();
  aiopt[0] = std::strcmp(aicfg.xyloc, "P") == 0 ? 1 : 0;
  aiopt[1] = std::strcmp(aicfg.extents, "Y") == 0 ? 1 : 0;
  aiopt[2] = std::strcmp(aicfg.format, "E") == 0 ? 1 : (std::strcmp(aicfg.format, "M") == 0 ? 2 : 0);
  // Taken before the first edit, as the fields write straight into aicfg. It serves only for the
  // comparison at the end; ESC does not bring the old values back.
  const Aisetup copy = aicfg;
  auto clrlast = [] {
    for (int16_t row : {int16_t(ai.lastrow - 1), ai.lastrow}) {
      tssetcur(row, 0);
      tsclreol();
    }
  };
  clrlast();
  int field = 0;
  int lastkey = KEY_RET;
  while (field < 13) {
    int key;
    if (!aioffered(field)) {
      // A field that is not offered repeats the last key, so the cursor passes over it in the same
      // direction. UP from field 3 with no continued path goes through 2 and 1 to 0.
      key = lastkey;
    } else {
      key = aifields[field].group < 0 ? aioptfld(field) : aitextfld(field);
      aiputopt();
    }
    if (key == KEY_RET) {
      // RETURN on field 12 makes this 13 and ends the editor, while UP and DOWN wrap around
      // between 0 and 12.
      field++;
    } else if (key == KEY_ESC) {
      break;
    } else if (key == KEY_UP) {
      field = field == 0 ? 12 : field - 1;
    } else if (key == KEY_DOWN) {
      field = field == 12 ? 0 : field + 1;
    } else {
      pfconputc(7);
      continue;
    }
    lastkey = key;
  }
  clrlast();
  return aicfgeq(copy, aicfg) ? 0 : 1;
}

void aiconfig() {
  aicfgscr();
  bool failed = false;
  if (aicfgedt()) {
    airowmsg(ai.row1, "");
    tssetcur(ai.row1, 20);
    uiopadd("YES");
    uiopadd("NO ");
    int16_t idx = 0;
    uiselect("Save Configuration : ", "option", "%-6s", &idx);
    airowmsg(ai.row1, "");
    // Answering NO leaves only the file as it was; the edited settings stay in aicfg for this run.
    if (idx == 0) {
      airowmsg(ai.row1, "Saving configuration file ...");
      if (aiwrcfg() == -99 && aimsg("** Failed to save configuration file", 0)) failed = true;
    }
  }
  tsclrscr();
  if (failed) pfexit(aiexit(1));
}

// ---- attribute keywords ----------------------------------------------------

void aiunpack(const Pelword* words, int count, int* pos, char* out, int cap) {
  // Characters are packed four to an element word, high byte first, so 0x4142 holds "AB". A NUL
  // ends the text, but the word holding it is used up whole and *pos ends on the next word. Text
  // beyond cap - 1 characters is dropped while *pos still advances, which lets a caller walk on
  // correctly after a cut value.
  int n = 0;
  while (*pos < count) {
    const Pelword w = words[(*pos)++];
    const uint16_t h[2] = {static_cast<uint16_t>(w.first), static_cast<uint16_t>(w.second)};
    const char c[4] = {char(h[0] >> 8), char(h[0] & 0xff), char(h[1] >> 8), char(h[1] & 0xff)};
    bool end = false;
    for (char ch : c) {
      if (ch == 0) {
        end = true;
        break;
      }
      if (n < cap - 1) out[n++] = ch;
    }
    if (end) break;
  }
  if (cap > 0) out[n] = 0;
}

void aikeynam(const Pelword* words, char out[9]) {
  int pos = 0;
  char buf[9];
  aiunpack(words, 2, &pos, buf, 9);
  // Two words hold at most eight characters. Trailing blanks are removed so that the name can be
  // compared with the keywords typed by the user.
  int n = static_cast<int>(std::strlen(buf));
  while (n > 0 && buf[n - 1] == ' ') n--;
  buf[n] = 0;
  std::memcpy(out, buf, 9);
}

int aikeywd(const char* text) {
  const char* p = text;
  while (*p == ' ') p++;
  while (*p) {
    char key[10];
    int n = 0;
    // Up to nine characters are taken; the ninth only shows that the keyword is too long.
    // "COMPONENTS+VALUE" gives COMPONEN with a warning, then VALUE.
    while (n < 9 && p[n] && p[n] != '+' && p[n] != ' ' && p[n] != '\n') {
      key[n] = p[n];
      n++;
    }
    const bool cut = n == 9;
    if (cut) n = 8;
    key[n] = 0;
    p += n;
    if (n > 0) {
      syupper(key);
      if (cut) {
        if (aimsg(aifmt("** Warning: Keyword %s is truncated to 8 chars", key), 0)) return -1;
        if (ai.mode == AIINTER) {
          rpwait(2);
          airowmsg(ai.row2, "");
        }
      }
      if (aikeys.size() >= AIKEYMAX) return aimsg("** Out of memory", 0) ? -1 : -99;
      Aikeywd k{};
      std::memcpy(k.key, key, sizeof k.key);
      aikeys.push_back(k);
    }
    while (*p && *p != '+') p++;
    // Whatever follows the keyword up to the next '+' has been skipped, so "ABC DEF+G" yields ABC
    // and G.
    if (*p == '+') p++;
    while (*p == ' ') p++;
  }
  return 0;
}

int aikeyfil(const char* key1) {
  // Steps over the leading '@' to the file name.
  const char* name = key1 + 1;
  Pfile* f = syfopen(name, "rt");
  if (!f) {
    if (aimsg(aifmt("** Failed to open %s. Attribute(s) will not be listed", name), 0)) return -1;
    if (ai.mode == AIINTER) {
      rpwait(2);
      airowmsg(ai.row2, "");
    }
    return 0;
  }
  char line[80];
  int r = 0;
  while (r == 0 && pffgets(line, sizeof line, f)) r = aikeywd(line);
  syfclose(f);
  return r;
}

int aikeywds() {
  aikeys.clear();
  // An unused first keyword means there are none, without looking at the other three. Likewise a
  // first keyword starting with '@' makes the named file the only source.
  if (std::strcmp(aicfg.key[0], ".") == 0) return 0;
  aikeys.reserve(AIKEYMAX);
  if (aicfg.key[0][0] == '@') return aikeyfil(aicfg.key[0]);
  for (const auto& k : aicfg.key) {
    if (std::strcmp(k, ".") == 0) continue;
    const int r = aikeywd(k);
    if (r) return r;
  }
  return 0;
}

int aiatrval(const Cmprec* cmp, const char* key, char* out, int cap) {
  int layer = 0, count = 0;
  Pelword* words = nullptr;
  int r = dm1sppic(6, cmp, DMDIRALL, &layer, &count, &words);
  if (r == -99) return -99;
  while (r == 0) {
    int k = 0;
    while (k < count) {
      // As a signed value this opcode is -32500, below the -32000 bound that ends the attribute
      // run further down.
      if (words[k].first != static_cast<int16_t>(0x810c)) {
        k++;
        continue;
      }
      k++;
      // A run of attributes: keyword (two words), position, placement, value.
      while (k < count && words[k].first >= -32000) {
        // An attribute needs four words before its value; a shorter remainder ends the scan of
        // this item.
        if (count - k < 4) {
          k = count;
          break;
        }
        char name[9];
        aikeynam(words + k, name);
        int pos = k + 4;
        char value[80];
        aiunpack(words, count, &pos, value, sizeof value);
        // aiunpack has left pos behind the value's last word, which is where the next attribute or
        // marker starts.
        k = pos;
        if (std::strcmp(name, key) == 0) {
          std::snprintf(out, static_cast<size_t>(cap), "%s", value);
          return 1;
        }
      }
    }
    r = dmnxppic(6, cmp, DMDIRALL, &layer, &count, &words);
  }
  return 0;
}

int aigetatr(Aikeywd* key, const Cmprec* cmp) {
  // aiatrval writes its output only on a match, so the "*" remains when the component lacks the
  // attribute or the search fails.
  aiset(key->value, "*");
  const int r = aiatrval(cmp, key->key, key->value, sizeof key->value);
  return r == -99 ? -99 : 0;
}

// The net-list lexer: whole lines (of any length, LF or CR LF, ending at
// Ctrl-Z) cut into words of at most 40 characters and single-character
// tokens. At the end of a net list without SHEET and ENDSHEET lines it
// supplies the closing "ENDSHEET ;" itself.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "netload/dovri.h"

namespace {

enum : int {
  TK_PATH = 257, TK_BOARD, TK_SHEET, TK_PARTS, TK_NETS, TK_DRIVE, TK_NAME, TK_NUMBER, TK_DOTDOT, TK_ENDSHEET,
  TK_INVALID = 201,
};

struct Ldkeywd {
  const char* name;
  int kind;
};
const Ldkeywd ldkeytab[6] = {{"PATH", TK_PATH},   {"BOARD", TK_BOARD}, {"SHEET", TK_SHEET},
                             {"PARTS", TK_PARTS}, {"NETS", TK_NETS},   {"ENDSHEET", TK_ENDSHEET}};

struct Ldlexst {
  Ldsource src;
  std::string line;   // the current line without its line end
  size_t pos = 0;     // next character of the line
  int lineno = 0;     // lines read, empty and comment lines too
  bool used = true;   // the line is used up
  int endst = 0;      // 0 no SHEET/ENDSHEET yet, 3 one seen, 1 ENDSHEET supplied, 2 ';' supplied
  bool atend = false; // Ctrl-Z or the end of the text was met
};
Ldlexst lx;

// The next line of the source; false at its end.
bool ldgetln() {
  if (lx.atend) return false;
  lx.line.clear();
  bool any = false;
  for (;;) {
    int c;
    if (lx.src.file) {
      c = pfgetc(lx.src.file);
    } else if (lx.src.text && lx.src.pos < lx.src.text->size()) {
      c = static_cast<unsigned char>((*lx.src.text)[lx.src.pos++]);
    } else {
      c = -1;
    }
    if (c == 0x1A || c < 0) {
      lx.atend = true;
      break;
    }
    any = true;
    if (c == '\n') break;
    lx.line += static_cast<char>(c);
  }
  if (!any) return false;
  if (!lx.line.empty() && lx.line.back() == '\r') lx.line.pop_back();
  return true;
}

bool lddelim(char c) { return std::strchr("%;/:.=\\, \t", c) != nullptr; }

bool ldnamch(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '_' || c == '\'';
}

void ldskipsep() {
  while (lx.pos < lx.line.size() &&
         (lx.line[lx.pos] == ' ' || lx.line[lx.pos] == ',' || lx.line[lx.pos] == '\t'))
    lx.pos++;
  if (lx.pos >= lx.line.size()) lx.used = true;
}

// One token of the current line into v; 0 when the line gave none.
int ldscan(Ldvalue* v) {
  for (;;) {
    std::string word;
    while (lx.pos < lx.line.size() && !lddelim(lx.line[lx.pos]) && word.size() < 40)
      word += lx.line[lx.pos++];
    if (!word.empty()) {
      int kind;
      if (word.size() == 1 && lx.pos < lx.line.size() && lx.line[lx.pos] == ':') {
        lx.pos++;
        if (std::isalpha(static_cast<unsigned char>(word[0]))) {
          word += ':';
          kind = TK_DRIVE;
        } else {
          kind = TK_INVALID;
        }
      } else {
        kind = 0;
        std::string up = word;
        for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const Ldkeywd& k : ldkeytab)
          if (up == k.name) kind = k.kind;
        if (kind == 0) {
          bool letter = false, other = false;
          for (char c : word) {
            if (ldnamch(c)) letter = true;
            else if (!std::isdigit(static_cast<unsigned char>(c))) other = true;
          }
          kind = other ? TK_INVALID : letter ? TK_NAME : TK_NUMBER;
        }
      }
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::snprintf(v->text, sizeof v->text, "%s", word.c_str());
      v->kind = static_cast<int16_t>(kind);
      v->number = 0;
      if (kind == TK_NUMBER) {
        // Kept beyond 16 bits so that a pin number above 32767 can be refused.
        int32_t n = 0;
        for (char c : word) n = n > 100000 ? n : n * 10 + (c - '0');
        v->number = n;
      }
      ldskipsep();
      return kind;
    }
    if (lx.pos >= lx.line.size()) return 0;
    const char c = lx.line[lx.pos];
    if (c == '\t' || c == ',') {
      ldskipsep();
      if (lx.used) return 0;
      continue;
    }
    if (c == '%' || c == ' ') return 0;
    int kind = static_cast<unsigned char>(c);
    lx.pos++;
    if (c == '.' && lx.pos < lx.line.size() && lx.line[lx.pos] == '.') {
      lx.pos++;
      kind = TK_DOTDOT;
      std::snprintf(v->text, sizeof v->text, "..");
    } else {
      v->text[0] = c;
      v->text[1] = '\0';
    }
    v->kind = static_cast<int16_t>(kind);
    v->number = 0;
    ldskipsep();
    return kind;
  }
}

}  // namespace

void ldlexrst(Pfile* file) {
  lx = Ldlexst{};
  lx.src.file = file;
}

void ldlexstr(const std::string* text) {
  lx = Ldlexst{};
  lx.src.text = text;
}

int ldlineno() { return lx.lineno; }

int ldlex(Ldvalue* v) {
  if (lx.endst == 1) {
    lx.endst = 2;
    v->text[0] = ';';
    v->text[1] = '\0';
    v->kind = ';';
    return ';';
  }
  if (lx.endst == 2) return 0;
  for (;;) {
    if (lx.used) {
      for (;;) {
        if (!ldgetln()) {
          if (lx.endst == 0) {
            lx.endst = 1;
            std::snprintf(v->text, sizeof v->text, "ENDSHEET");
            v->kind = TK_ENDSHEET;
            return TK_ENDSHEET;
          }
          v->text[0] = '\0';
          v->kind = 0;
          return 0;
        }
        lx.lineno++;
        size_t a = lx.line.find_first_not_of(' ');
        if (a == std::string::npos) continue;
        const size_t b = lx.line.find_last_not_of(' ');
        lx.line = lx.line.substr(a, b - a + 1);
        break;
      }
      lx.pos = 0;
      lx.used = false;
    }
    const int kind = ldscan(v);
    if (kind == 0) {
      lx.used = true;
      continue;
    }
    if (kind == TK_SHEET || kind == TK_ENDSHEET) lx.endst = 3;
    return kind;
  }
}

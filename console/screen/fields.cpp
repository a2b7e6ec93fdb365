// Text, real, integer and file-name fields over the line editor, and the
// extension rules of file names. Values are formatted into bounded buffers
// of the edit buffer's size, and typed text is copied into the caller's
// array only as far as it holds, so no format or typed line can overrun.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/driver/driver.h"
#include "console/screen/extrule.h"
#include "console/screen/fields.h"
#include "console/sys/sys.h"
#include "platform/screen.h"

namespace {

// The value formatted with the caller's format, cut to the edit buffer.
template <class T>
std::string formatted(const char* format, T value) {
  char buf[UIEDSIZE];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Writes a text with the cursor hidden and puts the cursor at (row, col).
void rewrite(const std::string& text, int16_t row, int16_t col) {
  tssetcur(row, col);
  tscurvis(0);
  tsputstr(text.c_str());
  tscurvis(1);
  tssetcur(row, col);
}

// Clears a whole row in the current attribute; the cursor stays.
void clearrow(int16_t row) { tsclrrgn(row, 0, row, 79); }

// The label in the normal attribute at the cursor; the field start after it.
void label(const char* text, int16_t* row, int16_t* col) {
  tssetatr(uiattr.normal);
  tsputstr(text ? text : "");
  tsgetcur(row, col);
}

void piece(int16_t attr, const char* text) {
  tssetatr(attr);
  tsputstr(text);
}

// "Enter the <noun>; Press:  [RETURN] to accept" on the last row from
// column 21 - noun length / 2, not cleared first; cursor back to the field.
void nounline(const char* noun, int16_t row, int16_t col) {
  if (!noun || !*noun) return;
  tssetcur(dvlstrow(), int16_t(21 - int(std::strlen(noun)) / 2));
  piece(uiattr.normal, "Enter the ");
  piece(uiattr.key, noun);
  piece(uiattr.normal, "; Press:  ");
  piece(uiattr.key, "[RETURN]");
  piece(uiattr.normal, " to accept");
  tssetatr(uiattr.normal);
  tssetcur(row, col);
}

// The first blank-separated word of a text.
std::string firstword(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find(' ', a);
  return s.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// The range message on row rows - 2 in the title attribute, centred on
// centre, with the bell; cursor back to the field.
void rangemsg(const std::string& low, const std::string& high, int centre, int16_t row, int16_t col) {
  std::string msg = "The number must be between " + firstword(low) + " and " + firstword(high);
  int16_t mrow = int16_t(dvlstrow() - 1);
  tssetatr(uiattr.title);
  tsclrrgn(mrow, 0, mrow, 79);
  tssetcur(mrow, int16_t(centre - int(msg.size()) / 2));
  pfconputc(7);
  tscurvis(0);
  tsputstr(msg.c_str());
  tscurvis(1);
  tssetcur(row, col);
}

// The end of a number field: message row and prompt row cleared, the value
// shown again.
void numberend(const char* noun, const std::string& shown, int16_t row, int16_t col) {
  tssetatr(uiattr.normal);
  clearrow(int16_t(dvlstrow() - 1));
  if (noun && *noun) clearrow(dvlstrow());
  rewrite(shown, row, col);
}

// Copies text into the caller's array of size bytes, cut to fit.
void putvalue(char* value, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(value, text, n);
  value[n] = 0;
}

}  // namespace

// ---- fields ----------------------------------------------------------------

int uifield(const char* lbl, const char* noun, const char* format, char* value, size_t size) {
  int16_t row, col;
  label(lbl, &row, &col);
  nounline(noun, row, col);
  int key = uiedline(formatted(format, value).c_str());
  if (uiedpos > 0) putvalue(value, size, uiedbuf);
  if (noun && *noun) clearrow(dvlstrow());
  rewrite(formatted(format, value), row, col);
  return key;
}

int uireal(const char* lbl, const char* noun, const char* format, double low, double high, float* value) {
  int16_t row, col;
  label(lbl, &row, &col);
  nounline(noun, row, col);
  int key;
  for (;;) {
    tssetcur(row, col);
    key = uiedline(formatted(format, double(*value)).c_str());
    if (uiedpos == 0) break;
    std::string typed = std::string(uiedbuf) + " ";
    float v;
    if (std::sscanf(typed.c_str(), "%f", &v) != 1) break;
    if (v >= low && v <= high) {
      *value = v;
      break;
    }
    rangemsg(formatted(format, low), formatted(format, high), 39, row, col);
  }
  numberend(noun, formatted(format, double(*value)), row, col);
  return key;
}

int uiint(const char* lbl, const char* noun, const char* format, int16_t low, int16_t high, int16_t* value) {
  int16_t row, col;
  label(lbl, &row, &col);
  nounline(noun, row, col);
  int key;
  for (;;) {
    tssetcur(row, col);
    key = uiedline(formatted(format, int(*value)).c_str());
    if (uiedpos == 0) break;
    // Read wide: "70000" must not wrap into a 16-bit value inside the range.
    std::string typed = std::string(uiedbuf) + " ";
    char* end;
    errno = 0;
    long long v = std::strtoll(typed.c_str(), &end, 10);
    if (end == typed.c_str()) break;
    if (v >= low && v <= high) {
      *value = int16_t(v);
      break;
    }
    rangemsg(formatted(format, int(low)), formatted(format, int(high)), 40, row, col);
  }
  numberend(noun, formatted(format, int(*value)), row, col);
  return key;
}

int uifname(const char* lbl, char* name, size_t size, const char* ext, const char* what, const char* retact,
            const char* escact) {
  if (size == 0) return UIFN_ESC;
  int16_t row, col;
  tsgetcur(&row, &col);
  int16_t lblen = int16_t(std::strlen(lbl ? lbl : ""));
  if (std::strcmp(name, UIFN_PLACEHOLDER) == 0) uiaddext(name, size, ext);
  else uisetext(name, size, ext);
  std::string kept = name;

  int result;
  for (;;) {
    uiprompt(what, retact, escact);
    int key = uifield(lbl, "", "%-40s", name, size);
    if (key == KEY_ESC) {
      name[0] = 0;
      tssetcur(row, lblen);
      tsclreol();
      result = UIFN_ESC;
      break;
    }
    if (key != KEY_RET) {
      result = key;
      break;
    }
    if (name[0] == ' ') {
      putvalue(name, size, kept.c_str());
      tssetcur(row, 0);
      continue;
    }
    if (kept == name) {
      result = UIFN_SAME;
    } else {
      syupper(name);
      uiaddext(name, size, ext);
      result = UIFN_NEW;
    }
    uiputat(row, lblen, name);
    break;
  }
  uiputr3("");
  uiputr2("");
  tssetatr(uiattr.normal);
  clearrow(dvlstrow());
  tssetcur(int16_t(row + 1), 0);
  return result;
}

// ---- extensions ------------------------------------------------------------

int uisetext(std::string& name, const char* ext) { return uiext::put(name, ext, true, true); }
int uiaddext(std::string& name, const char* ext) { return uiext::put(name, ext, false, true); }
int uisetext(char* name, size_t size, const char* ext) { return uiext::put(name, size, ext, true, true); }
int uiaddext(char* name, size_t size, const char* ext) { return uiext::put(name, size, ext, false, true); }

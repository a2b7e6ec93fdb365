// The key source behind the DOS and BIOS key calls. Keeps a queue of key
// events (character, scan code, shift state), the second byte of an extended
// key that a DOS read still owes, and where more keys come from: a parsed
// script, or standard input with the decoder of terminal escape sequences.
#include "platform/keys.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/term.h"

namespace {

// One key as the BIOS keeps it.
struct Kevent {
  uint8_t ch;     // character, 0 for an extended key
  uint8_t scan;   // scan code
  uint8_t shift;  // BIOS shift flags while pressed
  bool brk;       // Ctrl-Break, not a key
  bool pause;     // <Wait> of a script: the next status call finds no key
};

enum Source { SRC_NONE, SRC_SCRIPT, SRC_INPUT };

struct Keys {
  Source src = SRC_NONE;           // where keys come from; NONE until first use
  std::deque<Kevent> queue;        // keys read but not yet taken
  int owed = -1;                   // scan code a DOS read still owes, or -1
  bool ended = false;              // the source has no more keys
  std::string what;                // the source's name for the run-out message
  std::string inbuf;               // bytes of standard input not yet decoded
  bool lastcr = false;             // the last input byte was CR (CR LF is one Enter)
  int shift = 0;                   // shift state of the last BIOS read
  std::optional<std::string> testscript;  // pftestkeys
};

Keys& kz() {
  static Keys k;
  return k;
}

// Scan codes of the US keyboard for the printable characters, and whether
// the character needs Shift.
const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
const char* const shrows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
const int rowscan[] = {0x02, 0x10, 0x1E, 0x2B};

Kevent plain(uint8_t c) {
  Kevent e{c, 0, 0, false, false};
  if (c == ' ') e.scan = 0x39;
  else if (c == 13) e.scan = 0x1C;
  else if (c == 27) e.scan = 0x01;
  else if (c == 8) e.scan = 0x0E;
  else if (c == 9) e.scan = 0x0F;
  else if (c >= 1 && c <= 26) {
    e.scan = plain(uint8_t('a' + c - 1)).scan;
    e.shift = 0x04;
  } else {
    for (int r = 0; r < 4; r++) {
      if (const char* p = std::strchr(rows[r], c); p && c) e.scan = uint8_t(rowscan[r] + (p - rows[r]));
      if (const char* p = std::strchr(shrows[r], c); p && c) {
        e.scan = uint8_t(rowscan[r] + (p - shrows[r]));
        e.shift = 0x02;
      }
    }
  }
  return e;
}

Kevent ext(uint8_t scan, uint8_t shift = 0) { return Kevent{0, scan, shift, false, false}; }

Kevent brk() { return Kevent{0, 0, 0, true, false}; }

Kevent pause() { return Kevent{0, 0, 0, false, true}; }

// Named keys of the script.
std::optional<Kevent> named(std::string n) {
  for (auto& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  struct Name {
    const char* name;
    Kevent key;
  };
  static const Name names[] = {
      {"enter", plain(13)}, {"return", plain(13)}, {"ret", plain(13)}, {"cr", plain(13)},
      {"esc", plain(27)}, {"tab", plain(9)}, {"s-tab", ext(0x0F, 0x02)}, {"bksp", plain(8)},
      {"bs", plain(8)}, {"backspace", plain(8)}, {"space", plain(' ')}, {"up", ext(0x48)},
      {"down", ext(0x50)}, {"left", ext(0x4B)}, {"right", ext(0x4D)}, {"home", ext(0x47)},
      {"end", ext(0x4F)}, {"pgup", ext(0x49)}, {"pgdn", ext(0x51)}, {"ins", ext(0x52)},
      {"del", ext(0x53)}, {"c-left", ext(0x73, 0x04)}, {"c-right", ext(0x74, 0x04)},
      {"f11", ext(0x85)}, {"f12", ext(0x86)}, {"break", brk()}, {"lt", plain('<')},
      {"lf", Kevent{10, 0x1C, 0x04, false, false}}, {"wait", pause()},
      // The keypad's '*', '-' and '+' carry their own scan codes; Shift+Esc
      // is Esc with Shift held.
      {"kp*", Kevent{'*', 0x37, 0, false, false}}, {"kp-", Kevent{'-', 0x4A, 0, false, false}},
      {"kp+", Kevent{'+', 0x4E, 0, false, false}}, {"s-esc", Kevent{27, 0x01, 0x02, false, false}},
  };
  for (const Name& e : names)
    if (n == e.name) return e.key;
  if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    int k = std::atoi(n.c_str() + 1);
    if (k >= 1 && k <= 10 && n == "f" + std::to_string(k)) return ext(uint8_t(0x3A + k));
  }
  if (n.size() == 3 && n[0] == 'c' && n[1] == '-' && n[2] >= 'a' && n[2] <= 'z') {
    if (n[2] == 'c') return brk();
    return plain(uint8_t(n[2] - 'a' + 1));
  }
  // Alt with a letter or a digit: the BIOS gives character 0 and the key's
  // scan code (the digits' Alt codes run from 0x78 for 1 to 0x81 for 0).
  if (n.size() == 3 && n[0] == 'a' && n[1] == '-') {
    char k = n[2];
    if (k >= 'a' && k <= 'z') return ext(plain(uint8_t(k)).scan, 0x08);
    if (k >= '1' && k <= '9') return ext(uint8_t(0x78 + (k - '1')), 0x08);
    if (k == '0') return ext(0x81, 0x08);
  }
  return std::nullopt;
}

[[noreturn]] void giveup(const std::string& why) {
  pffputs(why.c_str(), pfstderr());
  pffputs("\n", pfstderr());
  pfexit(3);
}

void parsescript(const std::string& text) {
  Keys& k = kz();
  for (size_t i = 0; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r') continue;
    if (c == '<') {
      size_t end = text.find('>', i + 1);
      std::optional<Kevent> e;
      if (end != std::string::npos) e = named(text.substr(i + 1, end - i - 1));
      if (!e) {
        std::string bad = text.substr(i, end == std::string::npos ? 12 : end - i + 1);
        giveup("key script " + k.what + ": unknown key name " + bad);
      }
      k.queue.push_back(*e);
      i = end;
      continue;
    }
    k.queue.push_back(c == 3 ? brk() : plain(c));
  }
  k.ended = true;  // everything the script holds is queued
}

void choose() {
  Keys& k = kz();
  if (k.src != SRC_NONE) return;
  if (k.testscript) {
    k.src = SRC_SCRIPT;
    k.what = "(test)";
    parsescript(*k.testscript);
    return;
  }
  const char* path = pfgetenv("ORVA_KEYS");
  if (path && *path) {
    k.src = SRC_SCRIPT;
    k.what = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) giveup(std::string("key script ") + path + " (ORVA_KEYS) cannot be read");
    parsescript(std::string(std::istreambuf_iterator<char>(in), {}));
    return;
  }
  k.src = SRC_INPUT;
  k.what = "standard input";
  pftermraw();
}

// Decodes one escape sequence at the front of the input (after ESC); returns
// the bytes used (0: incomplete).
size_t decodeesc(const std::string& b, std::deque<Kevent>& out) {
  if (b.size() < 2) return 0;
  if (b[1] == 'O') {
    if (b.size() < 3) return 0;
    switch (b[2]) {
      case 'P': out.push_back(ext(0x3B)); break;
      case 'Q': out.push_back(ext(0x3C)); break;
      case 'R': out.push_back(ext(0x3D)); break;
      case 'S': out.push_back(ext(0x3E)); break;
      case 'A': out.push_back(ext(0x48)); break;
      case 'B': out.push_back(ext(0x50)); break;
      case 'C': out.push_back(ext(0x4D)); break;
      case 'D': out.push_back(ext(0x4B)); break;
      case 'H': out.push_back(ext(0x47)); break;
      case 'F': out.push_back(ext(0x4F)); break;
      case 'M': out.push_back(plain(13)); break;
      default: break;
    }
    return 3;
  }
  if (b[1] != '[') {  // Esc followed by another key
    out.push_back(plain(27));
    return 1;
  }
  if (b.size() >= 4 && b[2] == '[') {  // Linux console F1 to F5
    if (b[3] >= 'A' && b[3] <= 'E') out.push_back(ext(uint8_t(0x3B + b[3] - 'A')));
    return 4;
  }
  size_t i = 2;
  int p1 = -1, p2 = -1, *p = &p1;
  while (i < b.size() && (std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == ';')) {
    if (b[i] == ';') p = &p2;
    else if (*p < 10000) *p = (*p < 0 ? 0 : *p * 10) + (b[i] - '0');  // longer numbers name no key
    i++;
  }
  // Other parameter bytes ('<' to '?', ':') and intermediate bytes (blank
  // to '/') belong to sequences we do not know: read on to the final byte.
  bool other = false;
  while (i < b.size() && ((b[i] >= 0x20 && b[i] <= 0x2F) || (b[i] >= 0x30 && b[i] <= 0x3F))) {
    other = true;
    i++;
  }
  if (i >= b.size()) return 0;
  char fin = other ? '\0' : b[i];
  bool ctrl = p2 == 5;
  switch (fin) {
    case 'A': out.push_back(ext(0x48)); break;
    case 'B': out.push_back(ext(0x50)); break;
    case 'C': out.push_back(ctrl ? ext(0x74, 0x04) : ext(0x4D)); break;
    case 'D': out.push_back(ctrl ? ext(0x73, 0x04) : ext(0x4B)); break;
    case 'H': out.push_back(ext(0x47)); break;
    case 'F': out.push_back(ext(0x4F)); break;
    case 'Z': out.push_back(ext(0x0F, 0x02)); break;
    case '~': {
      static const struct { int n; uint8_t scan; } tilde[] = {
          {1, 0x47}, {7, 0x47}, {2, 0x52}, {3, 0x53}, {4, 0x4F}, {8, 0x4F}, {5, 0x49}, {6, 0x51},
          {11, 0x3B}, {12, 0x3C}, {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40}, {18, 0x41},
          {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x85}, {24, 0x86}};
      for (auto& t : tilde)
        if (t.n == p1) out.push_back(ext(t.scan));
      break;
    }
    default: break;  // a sequence we do not know is dropped
  }
  return i + 1;
}

// Turns the input bytes into keys; a sequence cut short stays for the next
// read unless final (no more bytes are coming soon).
void decode(bool final) {
  Keys& k = kz();
  std::string& b = k.inbuf;
  size_t i = 0;
  while (i < b.size()) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    bool wascr = k.lastcr;
    k.lastcr = c == 13;
    if (c == 27) {
      size_t used = decodeesc(b.substr(i), k.queue);
      if (used == 0) {
        if (!final) break;
        k.queue.push_back(plain(27));
        used = 1;
      }
      i += used;
      continue;
    }
    if (c >= 0x80) {  // UTF-8 from the terminal, shown as the CP437 character
      int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (i + len > b.size() && !final) break;
      uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
      for (int j = 1; j < len && i + j < b.size(); j++) cp = cp << 6 | (b[i + j] & 0x3F);
      int pc = pfuni437(cp);
      if (pc > 0) k.queue.push_back(plain(uint8_t(pc)));
      i += len;
      continue;
    }
    if (c == 10 && wascr) {
      i++;
      continue;
    }
    if (c == 3) k.queue.push_back(brk());
    else if (c == 0x7F) k.queue.push_back(plain(8));
    else if (c == 10) k.queue.push_back(plain(13));
    else k.queue.push_back(plain(c));
    i++;
  }
  b.erase(0, i);
}

// Reads what standard input has within the wait; false at its end.
bool fill(int timeout_ms) {
  Keys& k = kz();
  uint8_t buf[256];
  int n = pftermread(buf, sizeof buf, timeout_ms);
  if (n < 0) {
    decode(true);
    k.ended = true;
    return false;
  }
  if (n > 0) {
    k.inbuf.append(reinterpret_cast<char*>(buf), size_t(n));
    // An escape sequence arrives in one burst; a part still missing gets a
    // moment to come, else what is there is taken as it stands.
    for (decode(false); !k.inbuf.empty();) {
      int m = pftermread(buf, sizeof buf, 30);
      if (m <= 0) {
        decode(true);
        break;
      }
      k.inbuf.append(reinterpret_cast<char*>(buf), size_t(m));
      decode(false);
    }
  }
  return true;
}

// Takes Ctrl-Breaks off the front of the queue, running the break routine,
// and the pauses: a status call stops at one (no key waits), a key read
// passes over them. False when a pause answered the status call.
bool takebreaks(bool reading) {
  Keys& k = kz();
  while (!k.queue.empty() && (k.queue.front().brk || k.queue.front().pause)) {
    bool p = k.queue.front().pause;
    k.queue.pop_front();
    if (p) {
      if (!reading) return false;
      continue;
    }
    pfraisebreak();
    pfpoll();
  }
  return true;
}

bool waiting(bool reading) {
  Keys& k = kz();
  choose();
  pfpoll();
  if (!takebreaks(reading)) return false;
  if (!k.queue.empty()) return true;
  if (k.src == SRC_INPUT && !k.ended) {
    fill(0);
    if (!takebreaks(reading)) return false;
  }
  return !k.queue.empty();
}

Kevent next() {
  Keys& k = kz();
  for (;;) {
    if (waiting(true)) {
      Kevent e = k.queue.front();
      k.queue.pop_front();
      return e;
    }
    if (k.ended) {
      if (k.src == SRC_SCRIPT) giveup("key script " + k.what + " (ORVA_KEYS) has no more keys");
      giveup("no more keys on standard input");
    }
    fill(100);
  }
}

}  // namespace

int pfkbhit() {
  if (kz().owed >= 0) return 1;
  return waiting(false) ? 1 : 0;
}

int pfgetch() {
  Keys& k = kz();
  pfpoll();
  if (k.owed >= 0) {
    int s = k.owed;
    k.owed = -1;
    return s;
  }
  Kevent e = next();
  if (e.ch == 0) {
    k.owed = e.scan;
    return 0;
  }
  return e.ch;
}

uint16_t pfbioskey() {
  Keys& k = kz();
  pfpoll();
  if (k.owed >= 0) {  // a DOS read took the first byte; the BIOS gives the rest whole
    uint16_t v = uint16_t(k.owed << 8);
    k.owed = -1;
    return v;
  }
  Kevent e = next();
  k.shift = e.shift;
  return uint16_t(e.scan << 8 | e.ch);
}

int pfbioshift() { return kz().shift; }

void pftestkeys(const char* script) {
  Keys& k = kz();
  k = Keys();
  if (script) k.testscript = script;
}

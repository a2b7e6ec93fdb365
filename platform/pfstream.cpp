// Streams of the C library as the DOS programs had them, over our own DOS
// handles. A stream keeps one buffer of 512 bytes (the DOS run-time's
// BUFSIZ) used for reading or for writing, whichever it last did, so a write
// error from a full disk shows at the call that fills the buffer, as it did.
//
// Text mode: "\n" is written as CR LF; on reading CR LF and a lone LF both
// give "\n", a CR not followed by LF is kept, and Ctrl-Z ends the file
// (the position stays on the Ctrl-Z). Positions are byte offsets in the file.
//
// The standard streams write through the C library's stdout and stderr with
// host line ends, so that they mix with anything else printed there.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pfint.h"

enum : size_t { kBufsiz = 512 };

struct Pfile {
  int handle = -1;         // DOS handle of the file, -1 for a standard stream
  std::FILE* host = nullptr;  // the C library stream of a standard stream
  bool text = true;        // DOS text mode
  bool canread = false;    // opened for reading
  bool canwrite = false;   // opened for writing
  bool eof = false;        // end of file met
  bool err = false;        // a read or write failed
  int unget = -1;          // a byte pushed back, -1 none
  int state = 0;           // 0 idle, 1 buffer holds read bytes, 2 bytes to write
  size_t pos = 0;          // next byte of the buffer to deliver (reading)
  size_t len = 0;          // bytes in the buffer
  Pfile* prev = nullptr;   // list of open streams, for pfexit
  Pfile* next = nullptr;
  uint8_t buf[kBufsiz];    // the stream's buffer
};

namespace {

Pfile* openlist = nullptr;  // every stream opened by pffopen
int lasterr = 0;            // pferrno

// Writes the bytes waiting in the buffer; false (and the error flag) on a
// failure, the bytes that could not be written being dropped.
bool flushw(Pfile* f) {
  if (f->state != 2) return true;
  size_t put = 0;
  int rc = pfi::hwrite(f->handle, f->buf, f->len, &put);
  f->len = 0;
  f->state = 0;
  if (rc != DOSE_OK) {
    f->err = true;
    return false;
  }
  return true;
}

// Leaves reading: moves the file position back over the unread bytes.
void dropread(Pfile* f) {
  if (f->state == 1) {
    off_t back = off_t(f->len - f->pos) + (f->unget >= 0 ? 1 : 0);
    if (back) lseek(pfi::hostfd(f->handle), -back, SEEK_CUR);
  }
  f->state = 0;
  f->pos = f->len = 0;
  f->unget = -1;
}

// The next raw byte of the file, -1 at the end or on an error.
int rawget(Pfile* f) {
  if (f->state == 2 && !flushw(f)) return -1;
  if (f->state != 1 || f->pos >= f->len) {
    size_t got = 0;
    // Standard input is read a byte at a time: a read returns with the line
    // typed, and what follows it stays unread for whoever reads next.
    const size_t want = f->handle == 0 ? size_t(1) : size_t(kBufsiz);
    if (pfi::hread(f->handle, f->buf, want, &got) != DOSE_OK) {
      f->err = true;
      return -1;
    }
    f->state = 1;
    f->pos = 0;
    f->len = got;
    if (got == 0) return -1;
  }
  return f->buf[f->pos++];
}

int rawput(Pfile* f, uint8_t c) {
  if (f->state == 1) dropread(f);
  if (f->state == 2 && f->len == kBufsiz && !flushw(f)) return -1;
  f->state = 2;
  f->buf[f->len++] = c;
  return c;
}

int getc1(Pfile* f) {
  if (!f || !f->canread) {
    if (f) f->err = true;
    return -1;
  }
  if (f->unget >= 0) {
    int c = f->unget;
    f->unget = -1;
    return c;
  }
  if (f->eof) return -1;
  int c = rawget(f);
  if (c < 0) {
    if (!f->err) f->eof = true;
    return -1;
  }
  if (!f->text) return c;
  if (c == 0x1A) {
    f->pos--;  // stays on the Ctrl-Z
    f->eof = true;
    return -1;
  }
  if (c == '\r') {
    int d = rawget(f);
    if (d == '\n') return '\n';
    if (d >= 0) f->pos--;
  }
  return c;
}

int putc1(int c, Pfile* f) {
  if (!f || !f->canwrite) {
    if (f) f->err = true;
    return -1;
  }
  uint8_t b = uint8_t(c);
  if (f->host) {
    if (std::fputc(b, f->host) == EOF) {
      f->err = true;
      return -1;
    }
    return b;
  }
  if (f->text && b == '\n' && rawput(f, '\r') < 0) return -1;
  return rawput(f, b) < 0 ? -1 : b;
}

Pfile* stdstream(std::FILE* host) {
  Pfile* f = new Pfile;
  f->host = host;
  f->text = false;
  f->canwrite = true;
  return f;
}

}  // namespace

namespace pfi {

void flushstreams() {
  for (Pfile* f = openlist; f; f = f->next) flushw(f);
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace pfi

int pferrno() { return lasterr; }
void pfseterrno(int code) { lasterr = code; }

Pfile* pffopen(const char* name, const char* mode) {
  pfpoll();
  if (!mode) {
    pfseterrno(DOSE_BADACCESS);
    return nullptr;
  }
  bool plus = false, bin = false;
  for (const char* m = mode + 1; *m; m++) {
    if (*m == '+') plus = true;
    else if (*m == 'b') bin = true;
    else if (*m != 't') {
      pfseterrno(DOSE_BADACCESS);
      return nullptr;
    }
  }
  int flags;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: pfseterrno(DOSE_BADACCESS); return nullptr;
  }
  int h;
  if (pfi::hopen(pfresolve(name), flags, 0666, false, &h) != DOSE_OK) return nullptr;
  Pfile* f = new Pfile;
  f->handle = h;
  f->text = !bin;
  f->canread = mode[0] == 'r' || plus;
  f->canwrite = mode[0] != 'r' || plus;
  f->next = openlist;
  if (openlist) openlist->prev = f;
  openlist = f;
  return f;
}

int pffclose(Pfile* f) {
  pfpoll();
  if (!f || f->host) return f ? pffflush(f) : -1;
  bool ok = flushw(f);
  ok = pfclose(f->handle) == DOSE_OK && ok;
  if (f->prev) f->prev->next = f->next;
  else openlist = f->next;
  if (f->next) f->next->prev = f->prev;
  delete f;
  return ok ? 0 : -1;
}

int pfgetc(Pfile* f) {
  pfpoll();
  return getc1(f);
}

int pfungetc(int c, Pfile* f) {
  if (!f || c < 0 || f->unget >= 0) return -1;
  f->unget = c & 0xFF;
  f->eof = false;
  return f->unget;
}

char* pffgets(char* buf, int size, Pfile* f) {
  pfpoll();
  if (!buf || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = getc1(f);
    if (c < 0) break;
    buf[n++] = char(c);
    if (c == '\n') break;
  }
  buf[n] = 0;
  if (n == 0 && size > 1) return nullptr;
  return buf;
}

int pfputc(int c, Pfile* f) {
  pfpoll();
  return putc1(c, f);
}

int pffputs(const char* s, Pfile* f) {
  pfpoll();
  return pffwrite(s, 1, std::strlen(s), f) == std::strlen(s) ? 0 : -1;
}

int pfvfprintf(Pfile* f, const char* fmt, va_list ap) {
  pfpoll();
  char small[512];
  va_list aq;
  va_copy(aq, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, aq);
  va_end(aq);
  if (n < 0) return -1;
  std::string big;
  const char* text = small;
  if (size_t(n) >= sizeof small) {
    big.resize(size_t(n) + 1);
    std::vsnprintf(&big[0], big.size(), fmt, ap);
    text = big.c_str();
  }
  return pffwrite(text, 1, size_t(n), f) == size_t(n) ? n : -1;
}

int pffprintf(Pfile* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = pfvfprintf(f, fmt, ap);
  va_end(ap);
  return n;
}

size_t pffread(void* buf, size_t size, size_t n, Pfile* f) {
  pfpoll();
  if (!f || size == 0 || n == 0) return 0;
  if (n > SIZE_MAX / size) n = SIZE_MAX / size;
  uint8_t* p = static_cast<uint8_t*>(buf);
  size_t want = size * n, got = 0;
  while (got < want) {
    int c = getc1(f);
    if (c < 0) break;
    p[got++] = uint8_t(c);
  }
  return got / size;
}

size_t pffwrite(const void* buf, size_t size, size_t n, Pfile* f) {
  pfpoll();
  if (!f || size == 0 || n == 0) return 0;
  if (n > SIZE_MAX / size) n = SIZE_MAX / size;
  const uint8_t* p = static_cast<const uint8_t*>(buf);
  size_t want = size * n, put = 0;
  if (f->host) {
    if (!f->canwrite) return 0;
    put = std::fwrite(p, 1, want, f->host);
    if (put < want) f->err = true;
    return put / size;
  }
  while (put < want && putc1(p[put], f) >= 0) put++;
  return put / size;
}

int pffseek(Pfile* f, long offset, int origin) {
  pfpoll();
  if (!f || f->host || origin < 0 || origin > 2) return -1;
  if (!flushw(f)) return -1;
  dropread(f);
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (lseek(pfi::hostfd(f->handle), off_t(offset), whence[origin]) < 0) {
    pfseterrno(DOSE_BADFUNC);
    return -1;
  }
  f->eof = false;
  return 0;
}

long pfftell(Pfile* f) {
  pfpoll();
  if (!f || f->host) return -1;
  off_t at = lseek(pfi::hostfd(f->handle), 0, SEEK_CUR);
  if (at < 0) return -1;
  if (f->state == 1) at -= off_t(f->len - f->pos);
  if (f->state == 2) at += off_t(f->len);
  if (f->unget >= 0 && at > 0) at--;
  return long(at);
}

int pffeof(Pfile* f) { return f && f->eof ? 1 : 0; }
int pfferror(Pfile* f) { return f && f->err ? 1 : 0; }

void pfclearerr(Pfile* f) {
  if (f) f->eof = f->err = false;
}

int pffflush(Pfile* f) {
  pfpoll();
  if (!f) return -1;
  if (f->host) return std::fflush(f->host) == 0 ? 0 : -1;
  return flushw(f) ? 0 : -1;
}

Pfile* pfstdout() {
  static Pfile* f = stdstream(stdout);
  return f;
}

Pfile* pfstderr() {
  static Pfile* f = stdstream(stderr);
  return f;
}

Pfile* pfstdin() {
  static Pfile* f = [] {
    Pfile* s = new Pfile;
    s->handle = 0;  // DOS handle 0: the host's standard input
    s->canread = true;
    return s;
  }();
  return f;
}

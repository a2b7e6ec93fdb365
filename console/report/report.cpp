// The banner, the report header box, dates, times and the text utilities.
// Keeps only the column writer's settings.
#include "console/report/report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/sys/sys.h"

namespace {

const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
const char* const mon3[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Column writer settings.
struct Colset {
  int left = 1;    // left margin (first column 1)
  int right = 80;  // right margin
  int indent = 0;  // indent width: indent x tab
  int tab = 10;    // tab width
};
Colset colset;

// A count below 0 gives an empty text; callers rely on this when an indent of 0 or a long title
// makes their sum negative.
std::string blanks(int n) { return std::string(size_t(n > 0 ? n : 0), ' '); }

// The width leaves out the right border. Text longer than the width is not cut and pushes the
// border to the right.
void line(Pfile* f, std::string text, int width, const char* rborder) {
  if (int(text.size()) < width) text += blanks(width - int(text.size()));
  text += rborder;
  text += '\n';
  pffputs(text.c_str(), f);
}

int16_t clock24(int* minutes, int* seconds) { return int16_t(sytime(minutes, seconds)); }

// "%02d" of a clock value 0-99.
void two(char* out, int v) {
  // The remainder keeps the result at two digits, so three bytes are enough: 7 gives "07", 123
  // gives "23".
  unsigned u = unsigned(v) % 100u;
  out[0] = char('0' + u / 10);
  out[1] = char('0' + u % 10);
  out[2] = 0;
}

}  // namespace

int rpbanner(Pfile* f, const char* title, const char* name, const char* version, const char*,
             const char* date, const char* time, const char* filein, const char* fileout,
             const char* logfile, const char* lborder, const char* rborder, const char* fill,
             int16_t indent, int16_t width) {
  int w = width < 72 ? 72 : width;
  // The indent counts columns from 1, so 3 puts two blanks before the left border. These blanks
  // are part of the banner's width.
  std::string prefix = blanks(indent - 1) + lborder;
  int rlen = int(std::strlen(rborder));
  // With width 72, indent 1 and borders of one character, 70 columns are left. The fill is
  // repeated that many times, so it must be a single character for the top row to line up with the
  // others.
  int inner = w - rlen - int(prefix.size());
  std::string top = prefix;
  for (int i = 0; i < inner; i++) top += fill;
  top += rborder;
  top += '\n';
  std::string empty = prefix + blanks(inner) + rborder + "\n";
  int lw = w - rlen;
  pffputs(top.c_str(), f);
  pffputs(empty.c_str(), f);
  // The optional texts are tested by their first character, so a caller leaves one out with an
  // empty string, not with null.
  if (*title) {
    // Centres the title between the borders: with 70 inner columns, a title of 10 characters gets
    // 30 blanks before it.
    int pad = (lw - int(prefix.size()) - int(std::strlen(title))) / 2;
    line(f, prefix + blanks(pad) + title, lw, rborder);
    pffputs(empty.c_str(), f);
  }
  line(f, prefix + "  " + name + " Version " + version, lw, rborder);
  if (*date) line(f, prefix + "  Date     : " + date + " ", lw, rborder);
  if (*time) line(f, prefix + "  Time     : " + time + " ", lw, rborder);
  if (*filein) line(f, prefix + "  File In  : " + filein, lw, rborder);
  if (*fileout) line(f, prefix + "  File Out : " + fileout, lw, rborder);
  if (*logfile) line(f, prefix + "  Log File : " + logfile, lw, rborder);
  pffputs(empty.c_str(), f);
  pffputs(top.c_str(), f);
  return 0;
}

int piprthed(Pfile* f, const char* program, const char* filein, const char* fileout, const char* format,
             const char* prefix, const char* suffix) {
  if (!f) {
    pffputs("\n ** File unit not open for printing the header in piprthed.\n", pfstdout());
    return -99;
  }
  int minutes, seconds, month, day;
  int hour = clock24(&minutes, &seconds);
  const char* ampm = hour >= 12 ? "PM" : "AM";
  // Hour 15 becomes 03 PM; hour 0 is not changed and prints as 00 AM.
  if (hour > 12) hour -= 12;
  char time[16], date[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d %s", hour, minutes, seconds, ampm);
  int year = sydate(&month, &day);
  std::snprintf(date, sizeof date, "%-s %02d %d", mon3[(month - 1) % 12], day, year);
  // 69 matches the other rows: 18 columns of label, 50 of text and the closing asterisk. A text
  // longer than 50 is not cut and moves its asterisk out.
  std::string stars(69, '*');
  pffputs("\n\n", f);
  pffprintf(f, "%s%s%s\n", prefix, stars.c_str(), suffix);
  pffprintf(f, "%s%68s*%s\n", prefix, "", suffix);
  pffprintf(f, "%s     Program  :   %-50s*%s\n", prefix, program, suffix);
  pffprintf(f, "%s     Date     :   %-50s*%s\n", prefix, date, suffix);
  pffprintf(f, "%s     Time     :   %-50s*%s\n", prefix, time, suffix);
  pffprintf(f, "%s     File In  :   %-50s*%s\n", prefix, filein, suffix);
  pffprintf(f, "%s     File Out :   %-50s*%s\n", prefix, fileout, suffix);
  pffprintf(f, "%s     Format   :   %-50s*%s\n", prefix, format, suffix);
  pffprintf(f, "%s%68s*%s\n", prefix, "", suffix);
  pffprintf(f, "%s%s%s\n", prefix, stars.c_str(), suffix);
  pffputs("\n\n", f);
  return 0;
}

// The pointers carry no sizes, so each buffer must have the RP_ size meant for it; the writes rely
// on those constants.
int rpdate(char* monthname, char* month, char* day, char* placeholder, char* year) {
  int m, d;
  int y = sydate(&m, &d);
  std::snprintf(monthname, RP_MONTHSZ, "%s", months[(m - 1) % 12]);
  two(month, m);
  two(day, d);
  std::snprintf(placeholder, RP_STARSZ, "******");
  std::snprintf(year, RP_YEARSZ, "%04u", unsigned(y) % 10000u);
  return 0;
}

// The clock is read once and all fields come from that reading, so they belong together: 15:07:09
// gives "15", "03", "07", "09" and "PM".
int rptime(char* hour, char* hour12, char* minutes, char* seconds, char* ampm) {
  int m, s;
  int h = clock24(&m, &s);
  two(hour, h);
  const char* half = "AM";
  if (h > 12) {
    half = "PM";
    h -= 12;
  } else if (h == 12 && (m != 0 || s != 0)) {
    half = "PM";
  }
  two(hour12, h);
  two(minutes, m);
  two(seconds, s);
  std::snprintf(ampm, RP_AMPMSZ, "%s", half);
  return 0;
}

int rpdattim(char* date, char* time) {
  char mname[RP_MONTHSZ], mon[RP_NUMSZ], day[RP_NUMSZ], stars[RP_STARSZ], year[RP_YEARSZ];
  char h24[RP_NUMSZ], h12[RP_NUMSZ], mins[RP_NUMSZ], secs[RP_NUMSZ], ampm[RP_AMPMSZ];
  rpdate(mname, mon, day, stars, year);
  rptime(h24, h12, mins, secs, ampm);
  // The abbreviation is cut from the full name, so "September" gives "SEP" once it is upper-cased.
  char m3[4] = {mname[0], mname[1], mname[2], 0};
  syupper(m3);
  std::snprintf(date, RP_DATESZ, "%s %s %s", m3, day, year);
  std::snprintf(time, RP_TIMESZ, "%s:%s %s", h12, mins, ampm);
  return 0;
}

int rptrim(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  size_t lead = 0;
  while (text[lead] == ' ') lead++;
  // The count includes the closing NUL: "  ab" has n 4 and lead 2, so 3 bytes move. A text of
  // blanks alone was already emptied by the first loop, which leaves lead at 0.
  if (lead) std::memmove(text, text + lead, n - lead + 1);
  return 0;
}

int rpunquot(char* text) {
  // Trimming comes first so that the quotes stand at the ends; blanks inside the quotes are kept.
  rptrim(text);
  size_t n = std::strlen(text);
  if (n > 0 && text[n - 1] == '"') text[--n] = 0;
  // By now n no longer counts a removed closing quote, so n bytes are the rest of the text and its
  // NUL. A single quote character was already removed as the closing one and leaves an empty text.
  if (text[0] == '"') std::memmove(text, text + 1, n);
  return 0;
}

int rpwait(int16_t seconds) {
  if (seconds < 1) return 0;
  // The advance is counted over the whole day, not modulo one minute, so
  // that every count ends (a count of 60 or more never would otherwise).
  int m, s;
  int h = clock24(&m, &s);
  long start = h * 3600L + m * 60 + s;
  for (;;) {
    h = clock24(&m, &s);
    // Adding a day before the remainder carries the wait over midnight: from 86398 to 3 seconds
    // gives 5. The longest wait an int16_t can ask for is well below one day, so the count can
    // reach it.
    long passed = (h * 3600L + m * 60 + s - start + 86400) % 86400;
    if (passed >= seconds) break;
    pfwait(50);
  }
  return 0;
}

long rpcopy(Pfile* f, const char* file) {
  Pfile* in = syfopen(file, "r");
  if (!in) return -2;
  long count = 0;
  for (int c; (c = pfgetc(in)) != -1;) {
    pfputc(c, f);
    // The stream delivers a line end as one character, but it is counted as the two bytes it takes
    // on disk: "ab" and a newline count 4.
    count += c == '\n' ? 2 : 1;
  }
  syfclose(in);
  return count;
}

long rpcopydl(Pfile* f, const char* file) {
  long n = rpcopy(f, file);
  // A file that could not be opened gives -2 and is not deleted; an empty file counts 0 and is.
  if (n >= 0) syunlink(file);
  return n;
}

long rpappend(const char* a, const char* b) {
  // Append mode would create a missing file, so a is first opened for reading to prove that it
  // exists.
  Pfile* fa = syfopen(a, "r");
  if (!fa) return -1;
  syfclose(fa);
  fa = syfopen(a, "a");
  if (!fa) return -1;
  // Tests b before anything is written to a. The stream is closed again because rpcopy opens b by
  // name itself.
  Pfile* fb = syfopen(b, "r");
  if (!fb) {
    syfclose(fa);
    return -2;
  }
  syfclose(fb);
  long n = rpcopy(fa, b);
  syfclose(fa);
  syunlink(b);
  return n;
}

int rpcolset(int16_t left, int16_t right, int16_t indent, int16_t tab) {
  // Every continuation line must have room for one tab width after its indent: left 1, tab 10 and
  // indent 2 need a right margin of at least 31. rpcolput relies on this to make progress after
  // each wrap. A refused call leaves the old settings in force.
  if (left < 1 || indent < 0 || tab < 1 || long(left) + tab + long(indent) * tab > right) return 1;
  colset.left = left;
  colset.right = right;
  colset.indent = indent * tab;
  colset.tab = tab;
  return 0;
}

// The caller keeps the column between calls; it is the column where the next character goes, not
// the last one written.
int rpcolput(Pfile* f, const char* word, int16_t* column) {
  const Colset& k = colset;
  int col = *column;
  int len = int(std::strlen(word));
  auto newline = [&](int to) {
    pffputs("\n", f);
    pffputs(blanks(to - 1).c_str(), f);
    col = to;
  };
  if (col == 0) {
    pffputs(blanks(k.left - 1).c_str(), f);
    col = k.left;
  }
  // Both margins belong to the line, so 1 and 80 give 80 columns. A word at least this long cannot
  // be kept whole and is split.
  int linewidth = k.right - k.left + 1;
  if (len >= linewidth) {
    // Written in pieces, each up to the right margin; the further ones
    // start after the indent.
    const char* p = word;
    int left = len;
    for (;;) {
      // Counts the right margin itself: at column 75 with margin 80, 6 characters fit. It is 0
      // when the last word ended exactly on the margin, and then a new line starts first.
      int room = k.right + 1 - col;
      if (room < 1) {
        newline(k.left + k.indent);
        continue;
      }
      int n = left < room ? left : room;
      pffwrite(p, 1, size_t(n), f);
      p += n;
      left -= n;
      col += n;
      if (left == 0) break;
      newline(k.left + k.indent);
    }
  } else {
    // Wraps when the word would pass the margin, and also when less than a tab width is left: with
    // margin 80 and tab 10, a word at column 71 moves down however short it is.
    if (col + len - 1 > k.right || k.right - col < k.tab) newline(k.left + k.indent);
    pffputs(word, f);
    col += len;
  }
  // Tab stops count from the left margin: with left 1 and tab 10 they are 11, 21 and so on, so
  // "abc" written at column 1 is padded from 4 to 11. A column already on a stop gets no blanks.
  // Close to the right margin the padding is left out, as a word that is not split will wrap there
  // by the test above.
  if (k.right - col >= k.tab) {
    while (col % k.tab != k.left % k.tab) {
      pfputc(' ', f);
      col++;
    }
  }
  *column = int16_t(col);
  return 0;
}

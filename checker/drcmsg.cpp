// The check engine's messages and report streams (see drcmsg.h).
#include "checker/drcmsg.h"

#include <cstdio>
#include <string>

#include "checker/drcstate.h"
#include "checker/drctrace.h"
#include "checker/kravo.h"
#include "console/screen/fields.h"
#include "console/sys/sys.h"

namespace {

// Turns message numbers into text and sends it to the screen, the message file and the report.
// writemsg picks or builds the text, tomsgfile and toreport drop it when their stream is not open,
// and putline does the file writes. A stream that writemsg had to open is closed on return, while
// opnrptfi leaves the report open until clsrptfi. A failed write clears the shared stream pointer,
// deletes the file and throws Drcstop, so callers of writemsg must expect it to unwind.
const char* const drcmsgfn = "DRCMSG.TMP";

// Texts of the plain messages 1 to 42 (null: a number with output of its
// own, filled in by writemsg).
const char* const msgtext[43] = {
    nullptr,
    "No DRC errors were found on this pass.",
    "No names specified in the layer group.",
    "Layers not found:",
    nullptr,
    "FLASH not implemented.",
    "Setting up database...",
    "Converting %s layer group to DRC format...",
    "Performing DRC on layer group %s...",
    "Updating database to include DRC errors...",
    "No SIZE and SPACE errors were found on this pass.",
    "*** DRC ABORTED DUE TO INTERNAL ERROR ***",
    "No special symbol found - (uncommitted pin):",
    "No special symbol for via found.",
    "No board edge defined. (Use layer: %s)",
    "Use only lines or rectangle to define board edge.",
    "None of the layers in the group were found.",
    "Check report file %s for messages...",
    nullptr,
    "Failed to save database.",
    "No special symbol found - (committed pin):",
    "Pad undefined on layer group - (uncommitted pin):",
    "Pad undefined on layer group - (committed pin):",
    "Via undefined on layer group.",
    "Do not mix lines and rectangle to define board edge.",
    "Too many errors (see report for messages)",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Flash not implemented - (uncommitted pin):",
    "Flash not implemented - (committed pin):",
    "Illegal Polygon at Location: ",
    "Text Found in Padstack:",
    "Cirles are not checked in board edge spacing.",
    "A zero length line/trace was found.",
};

// The "Too many" messages 26 to 33: the first line, the rule and the limit.
struct Toomany {
  const char* what;
  const char* rule;
  // Goes into the message text only; the limit that the error counting enforces has to be kept in
  // step with it.
  int limit;
};
// Indexed by num - 26: message 28 takes entry 2, trace width with limit 100.
const Toomany toomany[8] = {
    {"pad size", "PAD SIZE", 50},
    {"via size", "VIA SIZE", 50},
    {"trace width", "TRACE WIDTH", 100},
    {"pad to pad spacing", "PAD TO PAD SPACING", 75},
    {"pad to trace or shape spacing", "PAD TO TRACE SPACING", 75},
    {"pad to board edge spacing", "PAD TO BOARD EDGE SPACING", 75},
    {"trace to trace or shape spacing", "TRACE TO TRACE SPACING", 75},
    {"trace to board edge spacing", "TRACE TO BOARD EDGE SPACING", 75},
};

// A message with one %s filled in, built whole.
std::string fill(const char* fmt, const char* arg) {
  std::string s(fmt);
  const size_t at = s.find("%s");
  // A format without %s comes back unchanged.
  if (at != std::string::npos) s.replace(at, 2, arg);
  return s;
}

void tomsgfile(const std::string& text) {
  if (msfptr) putline(msfptr, drcmsgfn, text.c_str());
}
void toreport(const std::string& text) {
  if (rpfptr) putline(rpfptr, erfname, text.c_str());
}

}  // namespace

int putline(Pfile* f, const char* fname, const char* text) {
  // Each line is flushed, so a full disk shows at the line that meets it
  // rather than at the close.
  if (pffputs(text, f) == 0 && pffflush(f) == 0) return 0;
  // Disk-full stop.
  std::string name(fname);
  // The pointer is cleared before the close, so neither writemsg below nor a Closer on the
  // unwinding path touches the closed stream.
  if (f == rpfptr) rpfptr = nullptr;
  if (f == msfptr) msfptr = nullptr;
  pffclose(f);
  dbgtofile();
  // Screen only: a file output here could fail again and re-enter putline.
  writemsg(11, "", WM_SCREEN);
  dbgprint(" \n");
  dbgprint("***** DRC PROGRAM ABORTED ***** \n\n");
  dbgprint("Message: Error writing file %s.  Disk full. \n", name.c_str());
  dbgprint(" \n");
  syunlink(name.c_str());
  abortflg = 1;
  throw Drcstop{};
}

int writemsg(int num, const char* extra, int16_t bits) {
  const std::string ext = extra ? extra : "";
  bool myrpt = false, mymsg = false;
  if ((bits & WM_REPORT) && !rpfptr) {
    rpfptr = pffopen(erfname, "at");
    myrpt = rpfptr != nullptr;
    // Without the report nothing is output, not even to the screen.
    if (!rpfptr) return 0;
  }
  if ((bits & WM_MSGFILE) && !msfptr) {
    msfptr = pffopen(drcmsgfn, "at");
    mymsg = msfptr != nullptr;
    if (!msfptr) {
      // Undoes the opening made above, because the Closer does not exist yet.
      if (myrpt) clsrptfi();
      return 0;
    }
  }
  // The files opened here are closed again however the call ends.
  struct Closer {
    bool rpt, msg;
    ~Closer() {
      // putline may already have closed the stream and cleared its pointer.
      if (msg && msfptr) {
        pffclose(msfptr);
        msfptr = nullptr;
      }
      if (rpt && rpfptr) {
        pffclose(rpfptr);
        rpfptr = nullptr;
      }
    }
  } closer{myrpt, mymsg};

  // An unlisted number keeps only the extra text, and msgtext is never indexed out of range.
  if (num < -1 || num > 42) num = -1;
  std::string text;
  switch (num) {
    case -1:
      break;
    case 0:
      if (batchflg) pffputs(" ", pfstdout());
      else uiputr3("");
      return 0;
    case 4:
      // Headings like this one go through toreport whatever bits says, and are lost unless the
      // report is open.
      toreport("        TYPE     VALUE      ITEM          X1       Y1       X2       Y2\n");
      toreport("        ----     -----      ----          --       --       --       --\n");
      toreport("\n");
      return 0;
    case 7:
    case 8:
      text = fill(msgtext[num], phylnam);
      break;
    case 14:
      text = fill(msgtext[num], "BRDOUT");
      break;
    case 17:
      text = fill(msgtext[num], erfname);
      break;
    case 18:
      toreport("\n\n\nMESSAGES: \n--------- \n");
      return 0;
    case 34:
      toreport("\n\n\nSTATISTICS: \n----------- \n");
      return 0;
    case 35:
      toreport("\f\n");
      return 0;
    case 36:
      tomsgfile("Too many spacing errors caused by this shape:\n");
      tomsgfile("  " + ext + "\n");
      tomsgfile("  Maximum allowed: 15  (Correct listed errors first).\n");
      return 0;
    default:
      if (num >= 26 && num <= 33) {
        const Toomany& m = toomany[num - 26];
        tomsgfile(std::string("Too many ") + m.what + " errors:\n");
        tomsgfile("  Maximum allowed: " + std::to_string(m.limit) + "  (Question " + m.rule + " rule).\n");
        return 0;
      }
      // The numbers whose table entry is null are all handled above. A new null entry needs its
      // own case, because a std::string must not be assigned a null pointer.
      text = msgtext[num];
      break;
  }
  // Joined by two spaces, the extra text reaches the screen as well; on a line of its own it goes
  // only to the files.
  if ((bits & WM_SAMELINE) && !ext.empty()) text += "  " + ext;
  if (!text.empty()) {
    if (bits & WM_SCREEN) {
      if (batchflg) pffprintf(pfstdout(), "%s\n", text.c_str());
      else uiputr3(text.c_str());
    }
    if (bits & WM_MSGFILE) tomsgfile(text + "\n");
    if (bits & WM_REPORT) toreport(text + "\n");
  }
  if (!ext.empty() && !(bits & WM_SAMELINE)) {
    if (bits & WM_MSGFILE) tomsgfile(ext + "\n");
    if (bits & WM_REPORT) toreport(ext + "\n");
  }
  return 0;
}

int opnrptfi() {
  Dbgscope t("opnrptfi");
  if (!rpfptr) {
    rpfptr = pffopen(erfname, "at");
    if (!rpfptr) t.abort(fill("Failed to open report file: %s. ", erfname).c_str());
  }
  return 0;
}

int clsrptfi() {
  Dbgscope t("clsrptfi");
  if (rpfptr) pffclose(rpfptr);
  rpfptr = nullptr;
  return 0;
}

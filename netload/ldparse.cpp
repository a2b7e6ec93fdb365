// The table-driven LALR(1) parser of the net list, its rule actions (which
// feed the compile tables) and the syntax messages of its states. The
// tables come from netload/alttab.cpp.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "netload/alttab.h"
#include "netload/dovri.h"

namespace {

// Drives the parse with a stack of states and a parallel stack of token values. ldparse shifts
// tokens from ldlex, and on each reduction it points ldpv at the popped values and calls ldaction.
// A file name is gathered piece by piece over several reductions in shared strings, and the
// section last entered decides whether it becomes a path, the starting board or a part type. After
// an error parsing goes on to find more of them, while the actions that test ld.ok stop filling
// the tables.
enum : int { LDSTACK = 150, TK_NUMBER = 264 };
enum : int { SEC_NONE, SEC_PATH, SEC_BOARD, SEC_PARTS };

// State of the rule actions, kept from one compile to the next.
int ldsect = SEC_NONE;
// Rule 45 joins these in this order: "C:", "\", "LIB\" and "7400.PRT" give "C:\LIB\7400.PRT". An
// absent drive or root must be cleared by its own rule, or the piece of an earlier name would
// remain.
std::string lddrive, ldroot, lddirs, ldbase;

Ldvalue ldtok;            // the current token's value
const Ldvalue* ldpv;      // the popped values of a reduction: ldpv[0] is $1

std::string ldlinepfx() { return ldfmt("** Line %d : ", ldlineno()); }

// A pin of a pre-connection or net: NUMBER gives its value, a NAME its
// text; false (error logged) when it cannot be a pin name.
bool ldpinnam(const Ldvalue& v, std::string* pin, int* alpha) {
  // The number is printed afresh, so "007" becomes "7" and equal numbers compare equal as text.
  // alpha is 0 for a number and 1 for a name, which ldnumpin in the database update relies on.
  if (v.kind == TK_NUMBER) {
    if (v.number > 32767) {
      lderror(ldlinepfx() + ldfmt("Pin name %s must be numeric. \n", v.text), 1);
      return false;
    }
    *pin = ldfmt("%d", static_cast<int>(v.number));
    *alpha = 0;
    return true;
  }
  if (std::strlen(v.text) > 7) {
    lderror(ldlinepfx() + ldfmt("Pin name %s must be numeric. \n", v.text), 1);
    return false;
  }
  *pin = v.text;
  *alpha = 1;
  return true;
}

bool ldrefok(const char* ref) {
  if (std::strlen(ref) > 8) {
    lderror(ldlinepfx() + ldfmt("Reference designator %s is too long.\n", ref), 1);
    return false;
  }
  return true;
}

// A name that is too long is reported but still used, cut to 8 characters: "POWERSUPPLY" becomes
// "POWERSUP". The sheet is counted either way.
void ldsheetnm(const char* ident) {
  ld.sheetcnt++;
  std::string name = ident;
  if (name.size() > 8) {
    lderror(ldlinepfx() + ldfmt("Sheet name %s is too long.\n", ident), 0);
    name.resize(8);
  }
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ldnewsht(name.c_str());
}

}  // namespace

int ldaction(int rule) {
  ldesc();
  const Ldvalue* v = ldpv;
  switch (rule) {
    case 7: case 17: case 23: case 34: case 40:
      ld.ok = 0;
      break;
    case 13:
      ldsheetnm(v[2].text);
      break;
    case 14:
      ldsheetnm(v[1].text);
      break;
    // A sheet without a name is called after its running count, so the third sheet becomes "03".
    case 15: case 16:
      ld.sheetcnt++;
      ldnewsht(ldfmt("%02u", static_cast<unsigned>(ld.sheetcnt)).c_str());
      break;
    // The designator is the first value of rule 24 but the second of rule 25.
    case 24: case 25: {
      const char* ref = v[rule == 24 ? 0 : 1].text;
      if (ldrefok(ref) && ld.ok) ldaddref(ref, 0);
      break;
    }
    case 28: {
      std::string pin;
      int alpha = 0;
      // Both checks run before either result is tested, so one pass reports a bad pin and a bad
      // designator together.
      const bool pinok = ldpinnam(v[0], &pin, &alpha);
      const bool netok = ldrefok(v[2].text);
      if (pinok && netok && ld.ok) ldprecon(pin.c_str(), v[2].text);
      break;
    }
    case 32: case 33:
      ld.newnet = 1;
      break;
    case 37: {
      // Rules 32 and 33 only raise the flag; the unnamed net is made when its first pin arrives. A
      // net name lowers the flag again in rule 62, so ldunnet is not called for a named net.
      if (ld.ok && ld.newnet) {
        ldunnet();
        ld.newnet = 0;
      }
      const bool refok = ldrefok(v[0].text);
      std::string pin;
      int alpha = 0;
      const bool pinok = ldpinnam(v[2], &pin, &alpha);
      if (refok && pinok && ld.ok) ldaddpin(alpha, pin.c_str(), v[0].text, 0);
      break;
    }
    case 42:
      if (lddrive.empty()) lderror(ldlinepfx() + "Invalid path name.\n", 1);
      else ldaddpth((lddrive + ldroot).c_str());
      break;
    case 45: {
      const std::string name = lddrive + ldroot + lddirs + ldbase;
      if (ldsect == SEC_PATH) {
        if (name.size() > 39) lderror(ldlinepfx() + ldfmt("Path name %s is too long.\n", name.c_str()), 1);
        else ldaddpth(name.c_str());
      } else if (ldsect == SEC_BOARD) {
        if (name.size() > 40) {
          lderror(ldlinepfx() + ldfmt("Initial database file name %s is too long.\n", name.c_str()), 1);
        } else if (ld.ok) {
          std::snprintf(ld.startdb, sizeof ld.startdb, "%s", name.c_str());
          ldlodbrd(ld.startdb);
        }
      } else if (ldsect == SEC_PARTS) {
        if (name.size() > 40) {
          lderror(ldlinepfx() + ldfmt("Part file name %s is too long.\n", name.c_str()), 1);
        } else if (ld.ok) {
          // Pre-connections belong to one part type, so the list is emptied before the next type
          // is added.
          ld.pcl = ld.pctail = nullptr;
          ld.pccnt = 0;
          ld.pcshared = 0;
          ldaddtyp(name.c_str(), 0);
        }
      }
      break;
    }
    case 47: lddrive = v[0].text; break;
    case 48: lddrive.clear(); break;
    case 49: ldroot = "\\"; break;
    case 50: ldroot.clear(); break;
    case 51: lddirs.clear(); break;
    case 52: lddirs += std::string(v[1].text) + "\\"; break;
    case 55:
      ldbase = v[0].text;
      // 36 characters plus a four-character extension make 40, the most that rule 45 accepts for a
      // board or part file. In the PATH section no extension is added.
      if (ldbase.size() > 36) {
        lderror(ldlinepfx() + ldfmt("File name %s is too long.\n", v[0].text), 1);
      } else if (ldsect == SEC_PARTS) {
        ldbase += ".PRT";
      } else if (ldsect == SEC_BOARD) {
        ldbase += ".PKG";
      }
      break;
    case 56:
      ldbase = v[0].text;
      if (std::strlen(v[0].text) + std::strlen(v[2].text) > 39)
        lderror(ldlinepfx() + ldfmt("File name %s.%s is too long.\n", v[0].text, v[2].text), 1);
      else
        ldbase = std::string(v[0].text) + "." + v[2].text;
      break;
    case 57: ldsect = SEC_PATH; break;
    case 58: ldsect = SEC_BOARD; break;
    case 60:
      ldsect = SEC_PARTS;
      // Without SHEET lines the parts still need a sheet to belong to, so "01" is opened here.
      if (ld.nosheet) {
        ld.sheetcnt = 1;
        ldnewsht("01");
      }
      break;
    case 62:
      ld.newnet = 0;
      if (std::strlen(v[0].text) > 8) lderror(ldlinepfx() + ldfmt("Net name %s is too long.\n", v[0].text), 1);
      else if (ld.ok) ldnetnam(v[0].text);
      break;
    default:
      break;
  }
  return 0;
}

void ldsynerr(int state) {
  const char* text = state < 0 ? " Yacc stack overflow.\n" : ldsittxt[ldsit[state]];
  lderror(ldlinepfx() + text, 1);
}

// Returns 0 when the input is accepted, and 1 on stack overflow, when no state can take the error
// token, or at the end of input during recovery. Errors recovered from do not change the 0, so
// ld.ok has to be looked at as well.
int ldparse() {
  std::vector<int16_t> states(LDSTACK);
  std::vector<Ldvalue> vals(LDSTACK);
  int sp = -1;
  int state = 0;
  int look = -1;
  int errflag = 0;
  Ldvalue yyval{};
  auto lookahead = [&]() {
    // -1 means that no token is held. The end of input is token 0, which is kept until the parse
    // ends.
    if (look < 0) {
      look = ldlex(&ldtok);
      if (look < 0) look = 0;
    }
  };
  for (;;) {
    // Push the state and the reduction value.
    if (++sp >= LDSTACK) {
      ldsynerr(-1);
      return 1;
    }
    states[sp] = static_cast<int16_t>(state);
    vals[sp] = yyval;
    for (;;) {
      const int base = ldpact[state];
      if (base > LDNOBASE) {
        lookahead();
        // The rows of the tables overlap, so the entry counts only if ldchk confirms that its
        // state is entered on this very token. Otherwise the default rule applies.
        const int idx = base + look;
        if (idx >= 0 && idx < ldlast && ldchk[ldact[idx]] == look) {
          state = ldact[idx];
          look = -1;
          yyval = ldtok;
          if (errflag > 0) errflag--;
          break;  // to the push
        }
      }
      int n = lddef[state];
      if (n == -2) {
        lookahead();
        int k = 0;
        while (k + 1 < ldnexca && !(ldexca[k] == -1 && ldexca[k + 1] == state)) k += 2;
        // The exceptions of a state follow its (-1, state) header as pairs of token and rule. A
        // negative token ends them and carries the default; a negative rule means accept.
        for (k += 2; k + 1 < ldnexca && ldexca[k] >= 0 && ldexca[k] != look; k += 2) {
        }
        n = ldexca[k + 1];
        if (n < 0) return 0;
      }
      if (n == 0) {
        if (errflag == 0) ldsynerr(state);
        if (errflag < 3) {
          // The count falls by one with each shifted token, so a new message appears only after
          // three good ones. This keeps one mistake from causing a string of reports.
          errflag = 3;
          bool shifted = false;
          while (sp >= 0) {
            const int b = ldpact[states[sp]] + LDERRTOK;
            if (ldpact[states[sp]] > LDNOBASE && b >= 0 && b < ldlast && ldchk[ldact[b]] == LDERRTOK) {
              state = ldact[b];
              shifted = true;
              break;
            }
            sp--;
          }
          if (!shifted) return 1;
          break;  // push the error state
        }
        // The flag is still 3, so nothing was shifted since the last error: the token is dropped
        // and the same state tries the next one.
        if (look == 0) return 1;
        look = -1;
        continue;
      }
      // Reduce by rule n.
      sp -= ldr2[n];
      // Popping only lowers sp, so the values remain above it for ldaction to read until the next
      // push. The first of them becomes the value of the result by default.
      yyval = vals[sp + 1];
      ldpv = &vals[sp + 1];
      const int nt = ldr1[n];
      const int g = ldpgo[nt];
      // The exposed state selects the goto entry of the nonterminal; when ldchk does not confirm
      // it, the default at ldact[g] is taken.
      const int j = g + states[sp] + 1;
      if (j < ldlast && ldchk[ldact[j]] == -nt) state = ldact[j];
      else state = ldact[g];
      ldaction(n);
      break;  // to the push
    }
  }
}

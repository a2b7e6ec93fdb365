#!/usr/bin/env python3
"""LALR(1) table maker for DOVRI's net-list grammar.

Reads netload/alt.grammar and writes the parser tables in the packed layout
the driver in netload/ldparse.cpp walks (exception list, action table with a
base per state, goto bases, rule sides and lengths, accessing symbols,
default actions) and the state-to-situation table of the syntax messages.

Default reductions: a state without shifts reduces without a look-ahead when
it has one reduction; otherwise a state with exactly one reduction takes it
as its default; a state with more (or the accept) lists its look-aheads in
the exception table and closes the list with its most frequent reduction.

  lalrgen.py [grammar] [out.cpp]      write the table file (default: stdout)
  lalrgen.py --bison grammar out.y    write the same grammar for bison
  lalrgen.py --stats grammar          print "states N conflicts C"
"""
import sys
import re

EOF_TOK = 0
ERROR_TOK = 256
NO_BASE = -1000


def parse_grammar(path):
    tokens = {}          # name -> kind
    nonterms = []        # in number order (1..)
    rules = {}           # number -> (lhs, [rhs])
    situations = []      # (text, [(rule, dot)])
    section = None
    with open(path, encoding="ascii") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("%token"):
                _, name, kind = line.split()
                tokens[name] = int(kind)
            elif line.startswith("%nonterm"):
                nonterms.extend(line.split()[1:])
            elif line.startswith("%rules"):
                section = "rules"
            elif line.startswith("%situations"):
                section = "sit"
            elif section == "rules":
                m = re.match(r"\s*(\d+)\s+(\w+)\s*:(.*)$", line)
                if not m:
                    raise SystemExit("bad rule line: " + line)
                rules[int(m.group(1))] = (m.group(2), m.group(3).split())
            elif section == "sit":
                m = re.match(r'\s*"((?:[^"\\]|\\.)*)"\s*(.*)$', line)
                if not m:
                    raise SystemExit("bad situation line: " + line)
                items = []
                for it in m.group(2).split():
                    r, d = it.split(".")
                    items.append((int(r), int(d)))
                situations.append((m.group(1), items))
    n = len(rules)
    if sorted(rules) != list(range(1, n + 1)):
        raise SystemExit("rules must be numbered 1.." + str(n))
    start = rules[1][0]
    prods = [("$accept", [start, "$end"])] + [rules[i] for i in range(1, n + 1)]
    for lhs, rhs in prods[1:]:
        if lhs not in nonterms:
            raise SystemExit("unknown nonterminal " + lhs)
        for s in rhs:
            if s not in nonterms and s not in tokens:
                raise SystemExit("unknown symbol " + s)
    return tokens, nonterms, prods, situations


class Lalr:
    def __init__(self, tokens, nonterms, prods):
        self.tokens = dict(tokens)
        self.tokens["$end"] = EOF_TOK
        self.nonterms = nonterms
        self.nset = set(nonterms)
        self.prods = prods
        self.by_lhs = {}
        for i, (lhs, rhs) in enumerate(prods):
            self.by_lhs.setdefault(lhs, []).append(i)
        self._first()
        self._build()

    def _first(self):
        self.nullable = set()
        self.firsts = {nt: set() for nt in self.nonterms}
        self.firsts["$accept"] = set()
        changed = True
        while changed:
            changed = False
            for lhs, rhs in self.prods:
                f = self.firsts[lhs]
                before = len(f)
                allnull = True
                for s in rhs:
                    if s in self.nset:
                        f |= self.firsts[s]
                        if s not in self.nullable:
                            allnull = False
                            break
                    else:
                        f.add(s)
                        allnull = False
                        break
                if allnull and lhs not in self.nullable:
                    self.nullable.add(lhs)
                    changed = True
                if len(f) != before:
                    changed = True

    def first_seq(self, seq, la):
        out = set()
        for s in seq:
            if s in self.nset:
                out |= self.firsts[s]
                if s not in self.nullable:
                    return out
            else:
                out.add(s)
                return out
        out.add(la)
        return out

    def closure(self, items):
        result = set(items)
        work = list(items)
        while work:
            r, d, la = work.pop()
            rhs = self.prods[r][1]
            if d < len(rhs) and rhs[d] in self.nset:
                las = self.first_seq(rhs[d + 1:], la)
                for p in self.by_lhs[rhs[d]]:
                    for a in las:
                        it = (p, 0, a)
                        if it not in result:
                            result.add(it)
                            work.append(it)
        return frozenset(result)

    def _build(self):
        # Canonical LR(1) sets, then merged by their LR(0) cores; states are
        # numbered in the order their cores first appear.
        start = self.closure({(0, 0, "$end")})
        lr1 = [start]
        index = {start: 0}
        trans = {}
        i = 0
        while i < len(lr1):
            st = lr1[i]
            syms = []
            for r, d, la in sorted(st, key=lambda t: (t[0], t[1], t[2])):
                rhs = self.prods[r][1]
                if d < len(rhs) and rhs[d] != "$end" and rhs[d] not in syms:
                    syms.append(rhs[d])
            for s in syms:
                kern = {(r, d + 1, la) for r, d, la in st
                        if d < len(self.prods[r][1]) and self.prods[r][1][d] == s}
                nxt = self.closure(kern)
                if nxt not in index:
                    index[nxt] = len(lr1)
                    lr1.append(nxt)
                trans[(i, s)] = index[nxt]
            i += 1

        def core(st):
            return frozenset((r, d) for r, d, _ in st)

        core_num = {}
        merged_of = []
        for st in lr1:
            c = core(st)
            if c not in core_num:
                core_num[c] = len(core_num)
            merged_of.append(core_num[c])
        n = len(core_num)
        self.items = [set() for _ in range(n)]
        for k, st in enumerate(lr1):
            self.items[merged_of[k]] |= st
        self.goto = [dict() for _ in range(n)]
        for (k, s), t in trans.items():
            a, b = merged_of[k], merged_of[t]
            if self.goto[a].get(s, b) != b:
                raise SystemExit("inconsistent merge")
            self.goto[a][s] = b
        self.nstates = n
        # Actions per state.
        self.conflicts = []
        self.shifts = []
        self.reduces = []
        self.accept = []
        for s in range(n):
            sh = {self.tokens[x]: t for x, t in self.goto[s].items() if x not in self.nset}
            red = {}
            acc = False
            for r, d, la in self.items[s]:
                rhs = self.prods[r][1]
                if r == 0 and d == 1:
                    acc = True
                if d == len(rhs) and r != 0:
                    tok = self.tokens[la]
                    if tok in sh:
                        self.conflicts.append((s, "shift/reduce", la, r))
                    elif red.get(tok, r) != r:
                        self.conflicts.append((s, "reduce/reduce", la, r))
                    else:
                        red[tok] = r
            self.shifts.append(sh)
            self.reduces.append(red)
            self.accept.append(acc)

    def kernel(self, s):
        return {(r, d) for r, d, _ in self.items[s] if d > 0 or r == 0}

    def access(self, s):
        for (k, sym), t in self.goto_items():
            if t == s:
                return sym
        return None

    def goto_items(self):
        for k in range(self.nstates):
            for sym, t in self.goto[k].items():
                yield (k, sym), t


def pack(rows, forbid_same_base):
    """rows: list of (key, {offset: value}, min_base). Places each row at the
    lowest base where its offsets are free; returns bases and the table."""
    table = {}
    bases = {}
    used_bases = set()
    order = sorted(rows, key=lambda r: (-len(r[1]), r[0]))
    for key, entries, min_base in order:
        lo = min_base
        base = lo
        while True:
            if (not forbid_same_base or base not in used_bases) and \
               all((base + off) not in table for off in entries):
                break
            base += 1
        for off, v in entries.items():
            table[base + off] = v
        bases[key] = base
        used_bases.add(base)
    return bases, table


def make_tables(g, nonterms):
    ntnum = {nt: i + 1 for i, nt in enumerate(nonterms)}
    n = g.nstates
    chk = [NO_BASE] * n
    for (k, sym), t in g.goto_items():
        chk[t] = -ntnum[sym] if sym in g.nset else g.tokens[sym]
    # Default actions and exception lists.
    dflt = [0] * n
    exca = []
    for s in range(n):
        red = g.reduces[s]
        rules = sorted(set(red.values()))
        if g.accept[s] or len(rules) > 1:
            count = {}
            for tok, r in red.items():
                count[r] = count.get(r, 0) + 1
            common = 0
            if count:
                common = min(count, key=lambda r: (-count[r], r))
            exca += [-1, s]
            if g.accept[s]:
                exca += [EOF_TOK, -1]
            for tok in sorted(red):
                if red[tok] != common:
                    exca += [tok, red[tok]]
            exca += [-2, common]
            dflt[s] = -2
        elif len(rules) == 1:
            dflt[s] = rules[0]
    # Shift rows (tokens) and goto rows (nonterminals) share one table. An
    # action lookup matches only a target whose accessing symbol is the
    # token, so shift rows need distinct bases; goto entries are told apart
    # by their negative accessing symbols.
    rows = []
    for s in range(n):
        if g.shifts[s]:
            rows.append((("s", s), dict(g.shifts[s]), -min(g.shifts[s])))
    for nt in nonterms:
        targets = {}
        for (k, sym), t in g.goto_items():
            if sym == nt:
                targets[k] = t
        if not targets:
            raise SystemExit("nonterminal without goto: " + nt)
        cnt = {}
        for t in targets.values():
            cnt[t] = cnt.get(t, 0) + 1
        default = min(cnt, key=lambda t: (-cnt[t], t))
        entries = {0: default}
        for k, t in targets.items():
            if t != default:
                entries[k + 1] = t
        rows.append((("g", ntnum[nt]), entries, 0))
    # Goto rows must never share a base with a shift row's entries, which
    # the slot test alone ensures; shift bases stay distinct among themselves.
    shift_rows = [r for r in rows if r[0][0] == "s"]
    goto_rows = [r for r in rows if r[0][0] == "g"]
    bases, table = pack(shift_rows, True)
    gb, table2 = pack_into(goto_rows, table)
    bases.update(gb)
    last = max(table2) + 1
    act = [0] * last
    for i, v in table2.items():
        if i < 0:
            raise SystemExit("negative action index")
        act[i] = v
    pact = [bases.get(("s", s), NO_BASE) for s in range(n)]
    pgo = [0] + [bases[("g", i + 1)] for i in range(len(nonterms))]
    r1 = [0] + [ntnum[g.prods[r][0]] for r in range(1, len(g.prods))]
    r2 = [len(g.prods[r][1]) for r in range(len(g.prods))]
    r1[0] = 0
    r2[0] = 2
    return dict(chk=chk, dflt=dflt, exca=exca, act=act, pact=pact, pgo=pgo, r1=r1, r2=r2)


def pack_into(rows, table):
    table = dict(table)
    bases = {}
    for key, entries, min_base in sorted(rows, key=lambda r: (-len(r[1]), r[0])):
        base = min_base
        while not all((base + off) not in table for off in entries):
            base += 1
        for off, v in entries.items():
            table[base + off] = v
        bases[key] = base
    return bases, table


def situations_of(g, situations):
    sit = []
    for s in range(g.nstates):
        kern = g.kernel(s)
        idx = 0
        for i, (text, items) in enumerate(situations):
            if any(it in kern for it in items):
                idx = i + 1
                break
        sit.append(idx)
    used = set(sit)
    for i in range(len(situations)):
        if i + 1 not in used:
            raise SystemExit("situation names no state: " + situations[i][0])
    return sit


def fmt_array(name, values, per=12):
    out = ["const int16_t %s[] = {" % name]
    for i in range(0, len(values), per):
        out.append("    " + ", ".join(str(v) for v in values[i:i + per]) + ",")
    out.append("};")
    return "\n".join(out)


def cstr(text):
    return '"' + text.replace('"', '\\"') + '"'


def write_cpp(g, nonterms, situations, out):
    t = make_tables(g, nonterms)
    sit = situations_of(g, situations)
    lines = [
        "// Parser tables of the net-list grammar netload/alt.grammar, made by",
        "// scripts/lalrgen.py; regenerate them rather than editing by hand.",
        "// %d states, %d rules, %d nonterminals." % (g.nstates, len(g.prods), len(nonterms)),
        '#include "netload/alttab.h"',
        "",
        "const int ldnstate = %d;" % g.nstates,
        "const int ldlast = %d;" % len(t["act"]),
        "const int ldnexca = %d;" % len(t["exca"]),
        "",
        fmt_array("ldexca", t["exca"]),
        fmt_array("ldact", t["act"]),
        fmt_array("ldpact", t["pact"]),
        fmt_array("ldpgo", t["pgo"]),
        fmt_array("ldr1", t["r1"]),
        fmt_array("ldr2", t["r2"]),
        fmt_array("ldchk", t["chk"]),
        fmt_array("lddef", t["dflt"]),
        "// Situation of each state: an index into ldsittxt (0: no text).",
        fmt_array("ldsit", sit),
        "const char* const ldsittxt[] = {",
        '    "",',
    ]
    for text, _ in situations:
        lines.append("    " + cstr(text) + ",")
    lines.append("};")
    lines.append("const int ldnsit = %d;" % (len(situations) + 1))
    out.write("\n".join(lines) + "\n")


def write_bison(tokens, nonterms, prods, out):
    names = {}
    decl = []
    for name, kind in tokens.items():
        if name == "error":
            continue
        if name.startswith("'"):
            names[name] = name if name != "'\\'" else "'\\\\'"
        else:
            names[name] = name
            decl.append("%%token %s %d" % (name, kind))
    out.write("\n".join(decl) + "\n%start " + prods[0][1][0] + "\n%%\n")
    for lhs, rhs in prods[1:]:
        out.write("%s : %s ;\n" % (lhs, " ".join(names.get(s, s) for s in rhs) or "%empty"))
    out.write("%%\n")


def main(argv):
    if len(argv) >= 2 and argv[1] == "--bison":
        tokens, nonterms, prods, _ = parse_grammar(argv[2])
        with open(argv[3], "w") as f:
            write_bison(tokens, nonterms, prods, f)
        return 0
    if len(argv) >= 2 and argv[1] == "--stats":
        tokens, nonterms, prods, _ = parse_grammar(argv[2])
        g = Lalr(tokens, nonterms, prods)
        print("states %d conflicts %d" % (g.nstates, len(g.conflicts)))
        return 0
    path = argv[1] if len(argv) > 1 else "netload/alt.grammar"
    tokens, nonterms, prods, situations = parse_grammar(path)
    g = Lalr(tokens, nonterms, prods)
    if g.conflicts:
        for c in g.conflicts:
            sys.stderr.write("conflict: state %d %s on %s rule %d\n" % c)
        return 1
    if len(argv) > 2:
        with open(argv[2], "w") as f:
            write_cpp(g, nonterms, situations, f)
    else:
        write_cpp(g, nonterms, situations, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

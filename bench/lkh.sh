#!/usr/bin/env bash
# Optional: BRESKAN's drill travel on the generated 1k-hole board against
# LKH-3 (the Python package elkai, installed into a virtual environment this
# script makes under the build directory; nothing else uses it). Both are
# measured as closed tours from (0, 0) back to (0, 0) with max(|dx|, |dy|).
#   bash bench/lkh.sh [build-dir]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)" --target bench_drill >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
BRESKAN_LKH_DIR="$out" "$build/bench/bench_drill" --benchmark_filter=NONE >/dev/null
venv="$build/lkh-venv"
if [ ! -x "$venv/bin/python" ]; then
  python3 -m venv "$venv"
fi
if ! "$venv/bin/python" -c "import elkai" 2>/dev/null; then
  if ! "$venv/bin/pip" install -q elkai; then
    echo "LKH-3 comparison skipped: elkai could not be installed (is the Python registry reachable?)"
    exit 0
  fi
fi
"$venv/bin/python" - "$out" <<'PY'
import sys, elkai
d = sys.argv[1]
pts = [(0, 0)] + [tuple(map(int, l.split())) for l in open(d + "/lkh-holes.txt")]
def cheb(a, b): return max(abs(a[0] - b[0]), abs(a[1] - b[1]))
# The drill file's order of the same holes, closed back to the origin.
order = [(0, 0)] + [tuple(map(int, l.split())) for l in open(d + "/lkh-ours.txt")]
ours = sum(cheb(order[i], order[(i + 1) % len(order)]) for i in range(len(order)))
n = len(pts)
m = [[cheb(pts[i], pts[j]) for j in range(n)] for i in range(n)]
tour = elkai.DistanceMatrix(m).solve_tsp()
if tour[0] == tour[-1]: tour = tour[:-1]
lkh = sum(m[tour[i]][tour[(i + 1) % len(tour)]] for i in range(len(tour)))
print("holes %d  LKH-3 closed tour %d  ours %d  ratio %.3f" % (n - 1, lkh, ours, ours / lkh))
PY

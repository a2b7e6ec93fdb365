#!/usr/bin/env bash
# KRAVO's spacing check against KLayout's on the same generated boards: runs
# bench_kravo with its shapes written as text, then KLayout's batch mode
# (Debian's klayout package, installed here when missing; benchmark-only)
# on each board's shapes with the pad spacing rule (10), and prints both
# times, their ratio and both violation counts. The two count differently:
# KRAVO one record per offending pair of shapes (pads and traces of one net
# included), KLayout one edge pair per spacing violation of the merged layer.
#   bash bench/klayout.sh [build-dir]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
if ! command -v klayout >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq klayout
fi
cmake -S "$top" -B "$build" -DORVA_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_kravo >/dev/null
shapes="$(mktemp -d)"
trap 'rm -rf "$shapes"' EXIT
ORVA_BENCH_SHAPES="$shapes" "$build/bench/bench_kravo" --benchmark_filter='BM_Check/(1000|10000|30000)$' \
  2>"$shapes/kravo.txt" >/dev/null
printf "%8s %8s %12s %12s %8s %12s %12s\n" board shapes kravo_s klayout_s ratio kravo_err klayout_err
while read -r _ n _ s _ e _ t; do
  [ "$n" = 0 ] && continue
  read -r _ _ _ _ ke _ kt < <(klayout -b -rd shapes="$shapes/B$n.PCB.txt" -rd rule=10 -r "$top/bench/klayout_space.py")
  printf "%8s %8s %12s %12s %8.1f %12s %12s\n" "$n" "$s" "$t" "$kt" "$(awk -v a="$kt" -v b="$t" 'BEGIN { print a / b }')" "$e" "$ke"
done < <(grep '^kravo ' "$shapes/kravo.txt")

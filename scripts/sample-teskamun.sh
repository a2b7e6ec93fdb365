#!/usr/bin/env bash
# Runs TESKAMUN on the shipped sample: installs what a fresh Debian machine
# lacks, builds the program and the driver files, then runs TESKAMUN from
# the command line on a copy of samples/teskamun and prints what it wrote.
#   bash scripts/sample-teskamun.sh [work-dir]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
work="${1:-$(mktemp -d)}"

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 4)"
cmake -S "$top" -B "$build" -DORVA_TESTS=OFF -DORVA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target teskamun drivers >/dev/null

mkdir -p "$work"
cp -r "$top/samples/teskamun/." "$work/"
cd "$work"
ORVA_ROOT="$build/drivers" "$build/teskamun" -q DEMO < /dev/null
for f in DEMO.INS TESKAMUN.LOG; do
  [ -f "$f" ] && { echo "==== $work/$f"; tr -d '\r' < "$f"; }
done

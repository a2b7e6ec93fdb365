#!/usr/bin/env bash
# Compiles the shipped DOVRI sample: installs what a fresh Debian machine
# lacks, builds the program, then runs DOVRI from the command line on a copy
# of samples/dovri and prints the log and the reports it wrote; the packaged
# board DEMO.PKG is left in the work directory.
#   bash scripts/sample-dovri.sh [work-dir]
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
# The cache keeps its settings, so a build directory the tests use stays one.
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target dovri >/dev/null

mkdir -p "$work"
cp -r "$top/samples/dovri/." "$work/"
cd "$work"
ORVA_ROOT="$work" "$build/dovri" demo -o demo demo demo demo demo
for f in DOVRI.LOG DEMO.RP1 DEMO.RP2 DEMO.RP3 DEMO.RP4; do
  [ -f "$f" ] && { echo "==== $work/$f"; tr -d '\r' < "$f"; }
done
[ -f DEMO.PKG ] && echo "==== $work/DEMO.PKG: $(wc -c < DEMO.PKG) bytes (packaged board)"
true

#!/usr/bin/env bash
# Runs one program on its shipped sample: installs what a fresh Debian
# machine lacks, builds the program and the driver files, copies
# samples/<program> into a fresh work directory, runs the program there from
# the command line and prints the files it wrote.
#   bash scripts/sample.sh [kravo|solvik|dovri|breskan|teskamun] [work-dir]
# KRAVO, the default, checks samples/kravo/DEMO.PCB and prints its report.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
prog="${1:-kravo}"
work="${2:-$(mktemp -d)}"

case "$prog" in
  kravo|solvik|dovri|breskan|teskamun) ;;
  *) echo "usage: bash scripts/sample.sh [kravo|solvik|dovri|breskan|teskamun] [work-dir]" >&2; exit 2 ;;
esac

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
# Only the targets are built; the build directory keeps the settings it has,
# so one that the tests use stays one.
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target "$prog" drivers >/dev/null

mkdir -p "$work"
cp -r "$top/samples/$prog/." "$work/"
cd "$work"
export ORVA_ROOT="$build/drivers"
status=0
case "$prog" in
  kravo)
    "$build/kravo" DEMO -x dc < /dev/null || status=$?
    files=(DEMO.DRC) ;;
  solvik)
    "$build/solvik" -q DEMO.PIN < /dev/null || status=$?
    files=(DEMO.VRX DEMO.ALS SOLVIK.LOG) ;;
  dovri)
    ORVA_ROOT="$work" "$build/dovri" demo -o demo demo demo demo demo < /dev/null || status=$?
    files=(DOVRI.LOG DEMO.RP1 DEMO.RP2 DEMO.RP3 DEMO.RP4) ;;
  breskan)
    "$build/breskan" DEMO -l INT1 INT2 < /dev/null || status=$?
    files=(DEMO.DRL DEMO.MFG BRESKAN.ERR) ;;
  teskamun)
    "$build/teskamun" -q DEMO < /dev/null || status=$?
    files=(DEMO.INS TESKAMUN.LOG) ;;
esac
for f in "${files[@]}"; do
  [ -f "$f" ] && { echo "==== $work/$f"; tr -d '\r' < "$f"; }
done
for f in DEMO.PKG DEMO.PLT; do
  [ -f "$f" ] && echo "==== $work/$f: $(wc -c < "$f") bytes"
done
exit $status
